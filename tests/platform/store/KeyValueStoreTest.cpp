/*
 * Runs the key-value store on real SQLite files in scratch folders and checks what survives
 * reopening, killed writers, damaged files, competing processes and refused writes. Tests that
 * need a second process fork one, which reports through a pipe or its exit status and leaves by
 * _exit or a signal, so it does not run the rest of the test. The log is shared state: the fixture
 * clears it before each test, and several tests count its lines, because one spell of trouble must
 * give one line.
 */
#include "platform/store/KeyValueStore.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

#include <fstream>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "helpers/ScratchFolder.h"
#include "platform/Error.h"
#include "platform/device/Log.h"

namespace gb {
namespace {

using test::ScratchFolder;

// Reads in binary so that files compare byte for byte. A file that can't be opened gives an empty
// string, not an error.
std::string slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Lists the files that the store moved aside. SQLite's -wal and -shm companions are skipped, so
// one moved store counts once.
std::vector<std::filesystem::path> brokenFiles(const std::filesystem::path& dir) {
  std::vector<std::filesystem::path> out;
  for (auto& e : std::filesystem::directory_iterator(dir))
    if (e.path().filename().string().starts_with("settings.db.broken-") &&
        !e.path().string().ends_with("-wal") && !e.path().string().ends_with("-shm"))
      out.push_back(e.path());
  return out;
}

class KeyValueStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::clear();
    Log::setEcho(false);
  }
  void TearDown() override { Log::setEcho(true); }
  ScratchFolder dir;
  // Built from dir, so it must stay declared after it.
  std::filesystem::path file = dir / "settings.db";
};

TEST_F(KeyValueStoreTest, KeepsEveryKindAcrossReopening) {
  // Serves as a value and as a key, so a quote pasted into SQL text unescaped would break either
  // use.
  const std::string awkward = "it's \"quoted\"; DROP TABLE entries; --";
  {
    auto s = KeyValueStore::open(file);
    s->setInt("SoundEnabled", 1);
    s->setInt("min", std::numeric_limits<int>::min());
    s->setFloat("soundvolume", 0.35f);
    s->setString("name", awkward);
    // The explicit length, 3 + 1 + 6 = 10, keeps the nul byte and what follows it.
    s->setString(awkward, std::string("nul\0inside", 10));
    s->setInt("gone", 7);
    s->deleteKey("gone");
    s->setInt("SoundEnabled", 0);  // overwrite
  }
  auto s = KeyValueStore::open(file);
  EXPECT_TRUE(s->integrityCheck());
  EXPECT_EQ(s->getInt("SoundEnabled", 5), 0);
  EXPECT_EQ(s->getInt("min"), std::numeric_limits<int>::min());
  EXPECT_EQ(s->getFloat("soundvolume", 1), 0.35f);
  EXPECT_EQ(s->getString("name"), awkward);
  EXPECT_EQ(s->getString(awkward), std::string("nul\0inside", 10));
  EXPECT_FALSE(s->hasKey("gone"));
  EXPECT_TRUE(s->hasKey("name"));

  auto entries = s->keys();
  // SoundEnabled counts once although it was written twice, and the deleted key is gone.
  ASSERT_EQ(entries.size(), 5u);
  // Capitals sort before small letters here; an order that ignored case would put the key starting
  // with "it's" first.
  EXPECT_EQ(entries[0].key, "SoundEnabled");  // ordered by key
  EXPECT_EQ(std::get<int>(entries[0].value), 0);
  for (auto& e : entries) {
    if (e.key == "soundvolume") {
      EXPECT_EQ(std::get<float>(e.value), 0.35f);
    }
  }
}

// Kinds are not converted into each other: the text "12" is not read as an int, nor the int 3 as a
// float.
TEST_F(KeyValueStoreTest, MissingKeysAndOtherKindsGiveTheDefault) {
  auto s = KeyValueStore::inMemory();
  s->setString("text", "12");
  s->setInt("int", 3);
  s->setFloat("float", 2.5f);
  EXPECT_EQ(s->getInt("absent", 42), 42);
  EXPECT_EQ(s->getInt("text", -1), -1);
  EXPECT_EQ(s->getInt("float", -1), -1);
  EXPECT_EQ(s->getFloat("int", 9.0f), 9.0f);
  EXPECT_EQ(s->getString("int", "dflt"), "dflt");
  s->setFloat("int", 1.5f);  // a write of another kind replaces the kind too
  EXPECT_EQ(s->getFloat("int"), 1.5f);
  EXPECT_EQ(s->getInt("int", -1), -1);
  EXPECT_TRUE(s->file().empty());
}

TEST_F(KeyValueStoreTest, CurrentStoreIsInMemoryUntilReplaced) {
  KeyValueStore::setCurrent(nullptr);
  KeyValueStore::current().setInt("a", 1);
  EXPECT_TRUE(KeyValueStore::current().file().empty());
  KeyValueStore::setCurrent(KeyValueStore::open(file));
  EXPECT_EQ(KeyValueStore::current().file(), file);
  EXPECT_FALSE(KeyValueStore::current().hasKey("a"));
  // Also drops the store on the scratch file, so that it doesn't stay current after this test.
  KeyValueStore::setCurrent(nullptr);
  EXPECT_FALSE(KeyValueStore::current().hasKey("a"));  // a fresh one again
}

// A writer killed at any moment loses nothing that it was told had been written.
TEST_F(KeyValueStoreTest, WriterKilledWithSigkillKeepsEveryReturnedWrite) {
  // Kept across the rounds, so each round checks the writes of the earlier ones again.
  std::vector<int> reported;
  for (int round = 0; round < 12; ++round) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    // The parent's store closes at the end of each round, so no SQLite connection is open across
    // the fork, which SQLite does not support.
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(fds[0]);
      try {
        auto s = KeyValueStore::open(file);
        // Goes on from the stored counter. The text is written before the counter, so a stored
        // counter of 9 means that k9 is stored too.
        for (int i = s->getInt("counter") + 1;; ++i) {
          s->setString("k" + std::to_string(i), std::to_string(i));
          s->setInt("counter", i);
          // Sent only after both writes have returned, so the parent holds the store to nothing it
          // had not confirmed. So small a pipe write is not split, and a kill can't leave half a
          // number.
          if (::write(fds[1], &i, sizeof i) != sizeof i) ::_exit(2);
        }
      } catch (...) {
        ::_exit(3);
      }
    }
    ::close(fds[1]);
    // Round 0 waits for 5 more numbers, round 11 for 5 + 33 = 38, so the kills fall at different
    // points and on a growing file.
    const size_t target = reported.size() + 5 + size_t(round) * 3;
    int value;
    // After the kill a second loop drains what is still in the pipe. Both loops can only see its
    // end because the parent has closed its own write end.
    while (reported.size() < target && ::read(fds[0], &value, sizeof value) == sizeof value)
      reported.push_back(value);
    ::kill(pid, SIGKILL);
    while (::read(fds[0], &value, sizeof value) == sizeof value) reported.push_back(value);
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // The writer loops until killed, so an exit of its own is a failure: status 2 for the pipe, 3
    // for an exception.
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer ended by itself with status " << WEXITSTATUS(status);

    auto s = KeyValueStore::open(file);
    ASSERT_TRUE(s->integrityCheck()) << "round " << round;
    ASSERT_FALSE(reported.empty());
    // The counter may be ahead of the last report: a kill after storing 9 but before sending it
    // leaves 8 as the last number read.
    EXPECT_GE(s->getInt("counter"), reported.back()) << "round " << round;
    for (int i : reported)
      ASSERT_EQ(s->getString("k" + std::to_string(i)), std::to_string(i)) << "round " << round;
  }
  // What a kill leaves behind must be recovered in place, not taken for damage and replaced by an
  // empty store.
  EXPECT_TRUE(brokenFiles(dir.path()).empty());
  EXPECT_FALSE(Log::contains("broken"));
}

// Makes a sound SQLite file with someone else's table, so it can only be told apart by its
// contents.
void makeForeignDatabase(const std::filesystem::path& file) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(
      sqlite3_exec(db, "CREATE TABLE notes (id INTEGER PRIMARY KEY, body TEXT)", nullptr, nullptr, nullptr),
      SQLITE_OK);
  sqlite3_close(db);
}

// Fills a store with 400 values of 100 bytes, enough for many pages, and closes it before touching
// the bytes.
void makeDamagedStore(const std::filesystem::path& file) {
  {
    auto s = KeyValueStore::open(file);
    for (int i = 0; i < 400; ++i)
      s->setString("key" + std::to_string(i), std::string(100, char('a' + i % 26)));
  }
  std::string bytes = slurp(file);
  ASSERT_GT(bytes.size(), 8192u);
  // The first 4096 bytes stay as they are, so the file still starts as an SQLite database and the
  // damage lies deeper in.
  for (size_t i = 4096; i < bytes.size(); i += 97) bytes[i] = char(0xa5);  // scribble over the tree pages
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

TEST_F(KeyValueStoreTest, UnusableFileIsMovedAsideAndAFreshStoreUsed) {
  struct Case {
    const char* what;
    std::function<void(const std::filesystem::path&)> make;
  };
  // The cut-off header is 18 bytes long: SQLite's 16-byte opening string and two more, where a
  // full header has 100.
  std::vector<Case> cases = {
      {"text file", [](auto& f) { std::ofstream(f) << "SoundEnabled=1\nthis is not a database\n"; }},
      {"foreign database", makeForeignDatabase},
      {"damaged pages", makeDamagedStore},
      {"cut-off header",
       [](auto& f) { std::ofstream(f, std::ios::binary) << std::string("SQLite format 3\0\x10", 18); }},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchFolder here;
    auto f = here / "settings.db";
    c.make(f);
    // Taken before the store sees the file, to show that moving it aside changes nothing in it.
    std::string original = slurp(f);
    Log::clear();

    auto s = KeyValueStore::open(f);
    EXPECT_TRUE(s->integrityCheck());
    EXPECT_TRUE(s->keys().empty());
    s->setInt("SoundEnabled", 1);

    auto moved = brokenFiles(here.path());
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(slurp(moved[0]), original);
    ASSERT_EQ(Log::lines().size(), 1u);
    EXPECT_TRUE(Log::contains(moved[0].string()));
    // SQLite's integrity report of scribbled pages runs to many lines; the log takes one.
    EXPECT_EQ(Log::lines()[0].find('\n'), std::string::npos) << Log::lines()[0];
    s.reset();
    EXPECT_EQ(KeyValueStore::open(f)->getInt("SoundEnabled"), 1);  // the fresh one is kept
  }
}

// Here there is no file to move aside and nowhere to put a fresh one, so open throws and does not
// fall back to memory.
TEST_F(KeyValueStoreTest, UnopenableLocationThrowsWithThePath) {
  auto f = dir / "missing-folder" / "settings.db";
  try {
    KeyValueStore::open(f);
    FAIL() << "opened a store in a folder that does not exist";
  } catch (const Error& e) {
    EXPECT_NE(std::string(e.what()).find(f.string()), std::string::npos) << e.what();
  }
}

// Runs `fn` in a child process and gives back what it reports (empty: all well). `fn` must not
// use gtest's assertions: they would fail the child, not the test.
std::string inChild(const std::function<std::string()>& fn) {
  int fds[2];
  if (::pipe(fds) != 0) return "pipe failed";
  pid_t pid = ::fork();
  if (pid < 0) return "fork failed";
  // The child must not return from here, or it would run the rest of the test a second time. For
  // this reason exceptions become text, and _exit skips destructors and exit handlers.
  if (pid == 0) {
    ::close(fds[0]);
    std::string out;
    try {
      out = fn();
    } catch (const std::exception& e) {
      out = std::string("threw: ") + e.what();
    }
    ssize_t ignored = ::write(fds[1], out.data(), out.size());
    (void)ignored;
    ::_exit(0);
  }
  ::close(fds[1]);
  std::string out;
  char buf[512];
  // Reads to the end before waiting for the child; waiting first could hang both if a long report
  // filled the pipe.
  for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, size_t(n));
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  // Keeps a crash with no report from looking like the empty string that means success.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) out += " (the child did not end well)";
  return out;
}

// Two copies of the app on one data folder, writing as fast as they can.
TEST_F(KeyValueStoreTest, TwoCopiesWritingAtOnceLoseNoWrite) {
  // Creates the file beforehand, so the copies compete over writes and not over making the store,
  // and closes it before the forks.
  KeyValueStore::open(file).reset();
  constexpr int kWrites = 150;
  std::vector<pid_t> copies;
  for (int copy = 0; copy < 2; ++copy) {
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // Travels back as the exit status, which holds only 8 bits: 256 would read as 0. It is
      // therefore capped at 99, and 100 is left for an exception.
      int refused = 0;
      try {
        auto s = KeyValueStore::open(file);
        auto sub = KeyValueStore::writeRefused().subscribe([&](const std::string&) { ++refused; });
        // The copy number is part of the key, so neither copy overwrites the other and 2 * 150 =
        // 300 keys must remain.
        for (int i = 0; i < kWrites; ++i) s->setInt("copy" + std::to_string(copy) + "-" + std::to_string(i), i);
      } catch (...) {
        ::_exit(100);
      }
      ::_exit(refused > 99 ? 99 : refused);
    }
    copies.push_back(pid);
  }
  for (pid_t pid : copies) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "refused writes, or 100: the copy threw";
  }
  auto s = KeyValueStore::open(file);
  EXPECT_EQ(s->keys().size(), size_t(2 * kWrites));
  EXPECT_TRUE(s->integrityCheck());
}

// The ways a file takes no more writes, each undone by `allow`.
struct Refusal {
  const char* what;
  std::function<void()> refuse, allow;
};

TEST_F(KeyValueStoreTest, RefusedWritesAreKeptReportedAndSavedByTheNextWriteThatTheFileTakes) {
  sqlite3* other = nullptr;
  rlimit fileSize{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &fileSize), 0);
  const Refusal refusals[] = {
      {"another copy holds the write lock beyond the busy timeout",
       [&] {
         ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
         // Takes the write lock at once without changing anything; others can still read.
         ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
       },
       [&] {
         sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
         sqlite3_close(other);
       }},
      // The kernel's file size limit stands in for a full disk: every write that extends or
      // rewrites a file fails as it would there, and no mount is needed.
      {"the disk is full",
       [&] {
         ::signal(SIGXFSZ, SIG_IGN);
         rlimit none = fileSize;
         // Only the soft limit drops, so allow can raise it again without privileges. SIGXFSZ is
         // ignored because it would otherwise end the process, where the test needs the write to
         // fail with an error.
         none.rlim_cur = 0;
         ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &none), 0);
       },
       [&] {
         ::setrlimit(RLIMIT_FSIZE, &fileSize);
         ::signal(SIGXFSZ, SIG_DFL);
       }},
  };
  for (auto& r : refusals) {
    SCOPED_TRACE(r.what);
    ScratchFolder here;
    // The lambdas above read this member when they run, so it must name the new file before refuse
    // is called.
    file = here / "settings.db";
    Log::clear();
    auto s = KeyValueStore::open(file, std::chrono::milliseconds(50));
    s->setInt("before", 1);
    s->setInt("kept", 1);
    std::vector<std::string> reasons;
    auto sub = KeyValueStore::writeRefused().subscribe([&](const std::string& why) { reasons.push_back(why); });

    r.refuse();
    s->setInt("unlock", 1);
    s->deleteKey("before");
    s->setString("name", "x");
    // Held in a variable and checked after allow, so that no check runs, or has to print, while
    // the file size limit is 0.
    const bool savedWhileRefused = s->saved();
    r.allow();

    EXPECT_FALSE(savedWhileRefused);
    // Subscribers hear of each of the three refused changes, while the log gets a single line.
    EXPECT_EQ(reasons.size(), 3u);
    EXPECT_EQ(s->getInt("unlock"), 1);  // the run goes on with what the user did
    EXPECT_FALSE(s->hasKey("before"));
    EXPECT_EQ(s->getString("name"), "x");
    EXPECT_EQ(s->getInt("name", -1), -1);
    // Left are kept, name and unlock, in that order, which puts unlock at index 2.
    ASSERT_EQ(s->keys().size(), 3u);
    EXPECT_EQ(s->keys()[2].key, "unlock");
    ASSERT_EQ(Log::lines().size(), 1u) << "one line for the whole spell";
    EXPECT_NE(Log::lines()[0].find(file.string()), std::string::npos) << Log::lines()[0];
    EXPECT_TRUE(KeyValueStore::open(file)->hasKey("before")) << "nothing reached the file meanwhile";

    // This write must carry the three held-back changes into the file with it, the deletion
    // included.
    s->setInt("after", 2);
    EXPECT_TRUE(s->saved());
    s.reset();
    auto reopened = KeyValueStore::open(file);
    EXPECT_EQ(reopened->getInt("unlock"), 1);
    EXPECT_EQ(reopened->getInt("after"), 2);
    EXPECT_EQ(reopened->getString("name"), "x");
    EXPECT_FALSE(reopened->hasKey("before"));
    EXPECT_TRUE(reopened->integrityCheck());
  }
}

// A database browser holding the write lock: the first change waits out the busy timeout (and
// its retry), the changes after it in the same spell must not wait again, or a tap on a switch
// that writes five keys holds the app up for half a minute.
TEST_F(KeyValueStoreTest, ChangesWhileTheLockIsHeldWaitOutTheTimeoutOnlyOnce) {
  using Clock = std::chrono::steady_clock;
  // Serves as the lower bound for the first change and the upper bound for the next five together.
  // Were each of them to wait, they would take 5 * 400 = 2000 ms.
  constexpr std::chrono::milliseconds kTimeout{400};
  auto s = KeyValueStore::open(file, kTimeout);
  s->setInt("before", 1);
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

  auto start = Clock::now();
  s->setInt("first", 1);
  auto firstDone = Clock::now();
  for (int i = 0; i < 5; ++i) s->setInt("switch" + std::to_string(i), i);
  auto spellDone = Clock::now();
  EXPECT_FALSE(s->saved());
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);

  EXPECT_GE(firstDone - start, kTimeout) << "the first change gave up without waiting";
  EXPECT_LT(spellDone - firstDone, kTimeout) << "five changes in the spell waited on the lock again";
  s->setInt("after", 1);
  EXPECT_TRUE(s->saved());
  // before, first, five switches and after make 8, so the last write saved the whole spell.
  EXPECT_EQ(KeyValueStore::open(file)->keys().size(), 8u);
}

// A user who may not write what root owns, for the child of a test run as root; permission
// bits bind everyone else.
constexpr uid_t kNobody = 65534;

TEST_F(KeyValueStoreTest, FileThatCannotBeWrittenIsReadAndLeftAsItIs) {
  const bool root = ::geteuid() == 0;
  struct Case {
    const char* what;
    bool folderWritable;
  };
  // The folder matters as well as the file, because SQLite may need to create files beside a
  // database in order to use it.
  for (Case c : {Case{"the file read-only", true}, Case{"the folder read-only too", false}}) {
    SCOPED_TRACE(c.what);
    ScratchFolder here;
    auto f = here / "settings.db";
    {
      auto s = KeyValueStore::open(f);
      s->setInt("SoundEnabled", 0);
      s->setInt("item_a", 1);
    }
    std::string original = slurp(f);
    ::chmod(here.path().c_str(), c.folderWritable ? 0777 : 0755);
    ::chmod(f.c_str(), root ? 0644 : 0444);
    // Without root the child runs as the owner, so the owner's write bits must go too. With root
    // it becomes another user, whom 0644 and 0755 already keep from writing.
    if (!root && !c.folderWritable) ::chmod(here.path().c_str(), 0555);

    // Runs in a child because giving up root can't be undone in the test's own process.
    std::string problems = inChild([&]() -> std::string {
      // The group goes first: once the user id is dropped, the process may no longer change its
      // group.
      if (root && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) return "cannot become nobody";
      Log::clear();
      auto s = KeyValueStore::open(f);
      std::string out;
      if (!s->readOnly()) out += "not read-only; ";
      if (s->getInt("SoundEnabled", 1) != 0 || s->getInt("item_a") != 1) out += "the stored values are not served; ";
      s->setInt("SoundEnabled", 1);
      if (s->getInt("SoundEnabled") != 1) out += "a change is not kept for the run; ";
      if (s->saved()) out += "claims to have saved; ";
      if (Log::lines().size() != 1 || !Log::contains(f.string())) out += "not one line naming the file; ";
      return out;
    });
    ::chmod(here.path().c_str(), 0700);
    EXPECT_EQ(problems, "");
    // A file that only can't be written is not a broken one: its bytes stay the same and it is not
    // moved aside.
    EXPECT_EQ(slurp(f), original);
    EXPECT_TRUE(brokenFiles(here.path()).empty());
  }
}

}  // namespace
}  // namespace gb
