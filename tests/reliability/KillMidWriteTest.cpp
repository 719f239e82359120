// A writer process killed with SIGKILL at random moments, again and again: what it wrote through
// the store, the gallery and the atomic file write is whole afterwards, and every write that had
// returned before the kill is there.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <random>
#include <set>
#include <sstream>

#include "helpers/ScratchFolder.h"
#include "platform/device/DataFolder.h"
#include "platform/device/Log.h"
#include "platform/java/Gallery.h"
#include "platform/store/KeyValueStore.h"

namespace gb::test {
namespace {

namespace fs = std::filesystem;
constexpr int kRounds = 12;

// The bytes of write number i: its number up front, then a pattern of it, long enough that a
// kill often lands inside the write.
std::vector<uint8_t> payload(long i) {
  std::vector<uint8_t> bytes(1024 * 1024);
  std::memcpy(bytes.data(), &i, sizeof i);
  for (size_t k = sizeof i; k < bytes.size(); ++k) bytes[k] = uint8_t((k * 31 + size_t(i) * 7) >> 3);
  return bytes;
}

std::vector<uint8_t> readBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The write number a file's bytes stand for, or -1 when they are no whole payload.
long payloadIndex(const std::vector<uint8_t>& bytes) {
  long i = -1;
  if (bytes.size() < sizeof i) return -1;
  std::memcpy(&i, bytes.data(), sizeof i);
  return bytes == payload(i) ? i : -1;
}

using Writer = std::function<void(long)>;

std::string key(const char* prefix, long i) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%s%ld", prefix, i);
  return buf;
}

// In a child, opens a writer and runs write(first), write(first + 1), ..., reporting each number
// once its write has returned; kills the child with SIGKILL after a random number of reports and
// returns the last number reported (first - 1 when none was).
long killMidWrite(const std::function<Writer()>& open, long first, std::mt19937& rng) {
  int fds[2];
  if (::pipe(fds) != 0) throw std::runtime_error("pipe failed");
  pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    try {
      Writer write = open();
      for (long i = first;; ++i) {
        write(i);
        std::string ack = std::to_string(i) + "\n";
        if (::write(fds[1], ack.data(), ack.size()) != ssize_t(ack.size())) ::_exit(4);
      }
    } catch (const std::exception& e) {
      std::string msg = std::string("E ") + e.what() + "\n";
      (void)!::write(fds[1], msg.data(), msg.size());
    }
    ::_exit(3);
  }
  ::close(fds[1]);
  int wanted = 1 + int(rng() % 12);
  std::string text;
  auto acks = [&] { return int(std::count(text.begin(), text.end(), '\n')); };
  bool killed = false;
  for (;;) {
    if (!killed && acks() >= wanted) {
      // A random moment into the next write, not only its start.
      auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(rng() % 1500);
      while (std::chrono::steady_clock::now() < until) {
      }
      ::kill(pid, SIGKILL);
      killed = true;
    }
    pollfd p{fds[0], POLLIN, 0};
    if (::poll(&p, 1, 30000) <= 0) {  // a writer that hangs: end it and fail below
      ::kill(pid, SIGKILL);
      killed = true;
      break;
    }
    char buf[256];
    ssize_t n = ::read(fds[0], buf, sizeof buf);
    if (n <= 0) break;  // the child is gone
    text.append(buf, size_t(n));
  }
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the writer ended by itself: " << text;
  long last = first - 1;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    EXPECT_NE(line[0], 'E') << line;
    if (line[0] != 'E') last = std::stol(line);
  }
  return last;
}

class KillMidWriteTest : public ::testing::Test {
 protected:
  void SetUp() override { Log::setEcho(false); }
  void TearDown() override { Log::setEcho(true); }
  ScratchFolder dir;
  std::mt19937 rng{20240611};
};

TEST_F(KillMidWriteTest, StoreKeepsEveryReturnedWrite) {
  fs::path file = dir / "settings.db";
  std::vector<long> acked;
  long next = 1;
  for (int round = 0; round < kRounds; ++round) {
    long last = killMidWrite(
        [&]() -> Writer {
          std::shared_ptr<KeyValueStore> store = KeyValueStore::open(file);
          return [store](long i) {
            store->setInt(key("w", i), int(i));                           // a setting
            store->setString(key("unlock_", i % 7), std::to_string(i));  // an unlock, written over
            store->setInt("counter", int(i));
          };
        },
        next, rng);
    ASSERT_GE(last, next) << "round " << round << ": no write returned";
    for (long i = next; i <= last; ++i) acked.push_back(i);
    next = last + 2;  // last + 1 may or may not have landed

    auto store = KeyValueStore::open(file);
    ASSERT_TRUE(store->integrityCheck()) << "round " << round;
    for (long i : acked) ASSERT_EQ(store->getInt(key("w", i), -1), int(i)) << "round " << round;
    int counter = store->getInt("counter", -1);
    EXPECT_TRUE(counter == last || counter == last + 1) << "counter " << counter << ", last returned " << last;
    for (int k = 0; k < 7; ++k) {
      std::string v = store->getString(key("unlock_", k), "none");
      EXPECT_TRUE(v == "none" || std::stol(v) % 7 == k) << v;
    }
  }
  for (auto& e : fs::directory_iterator(dir.path()))
    EXPECT_EQ(e.path().filename().string().find(".broken-"), std::string::npos) << "the store was found damaged";
}

TEST_F(KillMidWriteTest, GalleryHoldsOnlyWholePictures) {
  fs::path album = dir / "Pictures/Glimmerbox";
  std::set<long> acked, found;
  std::set<std::string> checked;
  long next = 1;
  for (int round = 0; round < kRounds; ++round) {
    long last = killMidWrite(
        [&]() -> Writer {
          auto gallery = std::make_shared<Gallery>(album);
          return [gallery](long i) { gallery->store("img", payload(i)); };
        },
        next, rng);
    ASSERT_GE(last, next);
    for (long i = next; i <= last; ++i) acked.insert(i);
    next = last + 2;

    for (auto& e : fs::directory_iterator(album)) {
      std::string name = e.path().filename().string();
      if (name[0] == '.' || checked.count(name)) continue;  // a write's own unfinished file, or seen whole
      long i = payloadIndex(readBytes(e.path()));
      ASSERT_GE(i, 1) << e.path() << " is torn";
      EXPECT_TRUE(found.insert(i).second) << "write " << i << " twice";
      checked.insert(name);
    }
    for (long i : acked) EXPECT_TRUE(found.count(i)) << "round " << round << ": write " << i << " returned but is gone";
  }
}

TEST_F(KillMidWriteTest, AtomicWriteLeavesOldOrNewPicture) {
  fs::path file = dir / "share.png";
  long next = 1;
  for (int round = 0; round < kRounds; ++round) {
    long last = killMidWrite(
        [&]() -> Writer { return [&](long i) { DataFolder::writeFileAtomic(file, payload(i)); }; }, next, rng);
    ASSERT_GE(last, next);
    long i = payloadIndex(readBytes(file));
    EXPECT_TRUE(i == last || i == last + 1) << "round " << round << ": holds write " << i << ", last returned " << last;
    next = last + 2;
  }
}

}  // namespace
}  // namespace gb::test
