// The monkey against the real program: a long run that must keep every invariant, the same
// events for the same seed, and a planted fault reported with an event that replays it.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>

#include "helpers/ScratchFolder.h"
#include "reliability/ChildProcess.h"

namespace gb::test {
namespace {

std::string envOr(const char* name, const char* fallback) {
  const char* v = std::getenv(name);
  return v && *v ? v : fallback;
}

// A small screen: the monkey checks logic, and shared pictures encode sixteen times faster.
std::vector<std::string> monkey(const ScratchFolder& data, const std::string& events, const std::string& seed,
                                std::vector<std::string> more = {}) {
  std::vector<std::string> flags{"--size", "270x480", "--monkey", events, "--seed", seed};
  flags.insert(flags.end(), more.begin(), more.end());
  return glimmerbox(data.path(), flags);
}

// GB_MONKEY_EVENTS and GB_MONKEY_SEED tune the run (see docs/reliability.md).
TEST(MonkeyRunTest, LongRunKeepsEveryInvariant) {
  ScratchFolder data;
  std::string events = envOr("GB_MONKEY_EVENTS", "20000"), seed = envOr("GB_MONKEY_SEED", "1");
  ChildResult r = runChild(monkey(data, events, seed), headlessEnv(data.path()), 280);
  ASSERT_FALSE(r.timedOut);
  EXPECT_EQ(r.signal, 0) << r.err.substr(r.err.size() > 4000 ? r.err.size() - 4000 : 0);
  EXPECT_EQ(r.exitCode, 0) << r.out;
  EXPECT_NE(r.out.find("monkey: seed " + seed + ", " + events + " events"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("every invariant held"), std::string::npos) << r.out;
}

TEST(MonkeyRunTest, SameSeedSendsTheSameEvents) {
  auto trace = [](const std::string& seed) {
    ScratchFolder data;
    auto env = headlessEnv(data.path());
    env.emplace_back("GB_MONKEY_TRACE", "1");
    ChildResult r = runChild(monkey(data, "300", seed), env);
    EXPECT_EQ(r.exitCode, 0) << r.out;
    return r.out;
  };
  std::string first = trace("7");
  EXPECT_NE(first.find("monkey: #300 "), std::string::npos) << first;
  EXPECT_EQ(trace("7"), first);
  EXPECT_NE(trace("8"), first);
}

// A scene whose choose panel sits inside the game panel: the first press on play fades the
// menu out with nothing shown in its place.
TEST(MonkeyRunTest, PlantedFaultIsReportedWithItsReplay) {
  ScratchFolder data;
  std::filesystem::copy(builtData() / "scene", data / "scene", std::filesystem::copy_options::recursive);
  std::string text;
  {
    std::ifstream in(data / "scene/glimmerbox.json");
    std::stringstream ss;
    ss << in.rdbuf();
    text = ss.str();
  }
  const std::string choose = "\"chooseCanvasGroup\": \"/Canvas/Choose\"";
  ASSERT_NE(text.find(choose), std::string::npos);
  text.replace(text.find(choose), choose.size(), "\"chooseCanvasGroup\": \"/Canvas/Game/Share\"");
  data.write("scene/glimmerbox.json", text);
  std::vector<std::string> flags{"--scene", (data / "scene/glimmerbox.json").string(), "--store", "policy_accept=1"};

  ChildResult r = runChild(monkey(data, "3000", "3", flags), headlessEnv(data.path()));
  ASSERT_EQ(r.exitCode, 1) << r.all();
  std::smatch m;
  ASSERT_TRUE(std::regex_search(r.out, m, std::regex("event #(\\d+) .* broke an invariant: 0 screens shown at rest"))) << r.out;
  std::string index = m[1];
  EXPECT_NE(r.out.find("replay: --monkey " + index + " --seed 3"), std::string::npos) << r.out;

  ScratchFolder again;
  ChildResult replay = runChild(monkey(again, index, "3", flags), headlessEnv(again.path()));
  EXPECT_EQ(replay.exitCode, 1);
  EXPECT_NE(replay.out.find("event #" + index + " "), std::string::npos) << replay.out;
}

// The monkey must notice a run that loses what the user did: a store it may only read, and a
// disk that fills up. The kernel's file size limit stands in for the full disk (no mount
// needed): every file stops growing at 64 KB, the store's log among them.
TEST(MonkeyRunTest, ARunThatLosesWritesFails) {
  constexpr uid_t kNobody = 65534;  // a user who may not write what root owns
  struct Case {
    const char* what;
    std::function<void(const ScratchFolder&)> prepare;
    std::function<void()> inChild;
    const char* where;
  };
  const Case cases[] = {
      {"a read-only store",
       [](const ScratchFolder& data) {
         ChildResult made = runChild(glimmerbox(data.path(), {"--store", "SoundEnabled=0"}), headlessEnv(data.path()));
         ASSERT_EQ(made.exitCode, 0) << made.all();
         ::chmod(data.path().c_str(), 0755);
         if (::geteuid() == 0) {
           for (auto& e : std::filesystem::recursive_directory_iterator(data.path()))
             if (e.path().filename() != "settings.db") (void)::chown(e.path().c_str(), kNobody, kNobody);
           (void)::chown(data.path().c_str(), kNobody, kNobody);
         } else {
           ::chmod((data / "settings.db").c_str(), 0444);
         }
       },
       [] {
         if (::geteuid() == 0 && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) ::_exit(120);
       },
       "at the start"},
      {"a full disk", [](const ScratchFolder&) {},
       [] {
         ::signal(SIGXFSZ, SIG_IGN);  // a full disk fails the write; it sends no signal
         rlimit limit{64 * 1024, 64 * 1024};
         ::setrlimit(RLIMIT_FSIZE, &limit);
       },
       "event #"},
  };
  // As root the read-only store is a store that user nobody may not write, so nobody must be able
  // to run the program: not so when the build lies under a folder only root may enter (/root).
  auto nobodyCanRunTheProgram = [&] {
    if (::geteuid() != 0) return true;
    if (::setegid(kNobody) != 0 || ::seteuid(kNobody) != 0) return false;
    bool can = ::faccessat(AT_FDCWD, GB_BINARY_DIR "/glimmerbox", X_OK, AT_EACCESS) == 0;
    (void)::seteuid(0);
    (void)::setegid(0);
    return can;
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (std::string(c.what) == "a read-only store" && !nobodyCanRunTheProgram()) {
      std::printf("a read-only store: skipped, user nobody cannot reach %s\n", GB_BINARY_DIR);
      continue;
    }
    ScratchFolder data;
    c.prepare(data);
    ChildResult r = runChild(monkey(data, "2000", "1"), headlessEnv(data.path()), 120, c.inChild);
    EXPECT_EQ(r.signal, 0) << r.err.substr(r.err.size() > 4000 ? r.err.size() - 4000 : 0);
    ASSERT_EQ(r.exitCode, 1) << r.out;
    std::smatch m;
    EXPECT_TRUE(std::regex_search(r.out, m, std::regex("monkey: seed 1, " + std::string(c.where) +
                                                       ".* broke an invariant: the app logged an error: .*(settings store|cannot)")))
        << r.out;
  }
}

}  // namespace
}  // namespace gb::test
