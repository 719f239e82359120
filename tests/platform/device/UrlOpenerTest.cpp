/*
 * Checks that opening an address is recorded apart from launching it, and that xdg-open is started
 * directly with the address as one argument. The launcher, the list of opened addresses and the
 * log are static state shared by the tests, so the fixture resets them around each one. The tests
 * of the system launcher point PATH at a scratch folder, so no real browser is started.
 */
#include "platform/device/UrlOpener.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <fstream>
#include <sstream>

#include "helpers/ScratchFolder.h"
#include "platform/RecordLimit.h"
#include "platform/device/Log.h"

namespace gb {
namespace {

using test::ScopedEnv;
using test::ScratchFolder;

class UrlOpenerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UrlOpener::clearOpened();
    Log::clear();
    Log::setEcho(false);
  }
  void TearDown() override {
    // A test's launcher may hold references to its locals, so it must not stay installed once the
    // test has returned.
    UrlOpener::useSystemLauncher();
    UrlOpener::clearOpened();
    Log::setEcho(true);
  }
  ScratchFolder dir;
};

TEST_F(UrlOpenerTest, RecordsEveryAddressWhateverTheLauncher) {
  std::vector<std::string> launched;
  UrlOpener::setLauncher([&](const std::string& u) { launched.push_back(u); });
  UrlOpener::open("https://example.org/games");
  UrlOpener::setLauncher(nullptr);  // headless: record only
  UrlOpener::open("https://example.org/privacy");
  EXPECT_EQ(UrlOpener::openedUrls(),
            (std::vector<std::string>{"https://example.org/games", "https://example.org/privacy"}));
  EXPECT_EQ(launched, (std::vector<std::string>{"https://example.org/games"}));
}

TEST_F(UrlOpenerTest, XdgOpenGetsTheAddressAsOneArgumentWithoutAShell) {
  // The script writes its argument count and first argument on separate lines, so an address split
  // at its space would give a count above 1.
  auto script = dir.write("bin/xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > \"$GB_URL_OUT\"\n");
  ::chmod(script.c_str(), 0755);
  ScopedEnv path("PATH", (dir / "bin").string() + ":/usr/bin:/bin");
  ScopedEnv out("GB_URL_OUT", (dir / "args.txt").string());
  // A shell would act on the space, &, $( ) and ;. The touch would then create the file whose
  // absence is checked at the end.
  const std::string url = "https://example.org/a b?x=1&y=$(touch " + (dir / "pwned").string() + ");ls";

  pid_t pid = UrlOpener::spawnXdgOpen(url);
  ASSERT_GT(pid, 0);
  int status = 0;
  // The child must have exited before args.txt is read, or the file could still be empty.
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  std::ifstream in(dir / "args.txt");
  std::stringstream got;
  got << in.rdbuf();
  EXPECT_EQ(got.str(), "1\n" + url + "\n");
  EXPECT_FALSE(std::filesystem::exists(dir / "pwned"));
}

TEST_F(UrlOpenerTest, MissingXdgOpenLogsOneLineAndStartsNothing) {
  ScopedEnv path("PATH", (dir / "empty").string());
  EXPECT_EQ(UrlOpener::spawnXdgOpen("https://example.org"), -1);
  UrlOpener::open("https://example.org/again");  // the system launcher says the same and goes on
  // One line comes from the direct call and one from open, but only open adds to the recorded
  // addresses.
  ASSERT_EQ(Log::lines().size(), 2u);
  EXPECT_TRUE(Log::contains("xdg-open is not on PATH"));
  EXPECT_EQ(UrlOpener::openedUrls().size(), 1u);
}


// ".", "bin" or an empty entry name the working folder, where anyone may have put a program.
TEST_F(UrlOpenerTest, OnlyAbsolutePathEntriesAreTried) {
  for (const char* at : {"xdg-open", "bin/xdg-open"}) {
    auto script = dir.write(at, "#!/bin/sh\ntouch ran\n");
    ::chmod(script.c_str(), 0755);
  }
  // Relative entries resolve against the working folder, so the scripts are reachable only from
  // inside the scratch folder. The old folder is put back before the checks.
  auto before = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  ScopedEnv path("PATH", ".:bin::" + (dir / "empty").string());
  pid_t pid = UrlOpener::spawnXdgOpen("https://example.org");
  std::filesystem::current_path(before);
  EXPECT_EQ(pid, -1);
  EXPECT_TRUE(Log::contains("xdg-open is not on PATH"));
}

TEST_F(UrlOpenerTest, ALongRunKeepsOnlyTheNewestAddresses) {
  UrlOpener::setLauncher(nullptr);
  for (int i = 0; i < 25000; ++i) UrlOpener::open("https://example.org/" + std::to_string(i));
  auto opened = UrlOpener::openedUrls();
  EXPECT_LE(opened.size(), kMaxRecords);
  // The lower bound leaves room for dropping old entries in blocks, but not for emptying the list
  // when it is full.
  EXPECT_GE(opened.size(), kMaxRecords / 2);
  EXPECT_EQ(opened.back(), "https://example.org/24999");
}

}  // namespace
}  // namespace gb
