/*
 * Drives permission requests through each mode, with a fake prompt standing in for the window's
 * question. A request only queues its answer: callbacks run when MainLoopQueue is drained, so each
 * test asks, drains and then reads the collected answers. Mode, prompt, queue, log and data folder
 * override are static state shared by the tests, which the fixture sets up and puts back. In
 * window mode the answer is kept in permissions.json in the data folder, here a scratch one.
 */
#include "platform/device/Permission.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "helpers/ScratchFolder.h"
#include "platform/device/DataFolder.h"
#include "platform/device/Log.h"
#include "platform/device/PermissionPrompt.h"
#include "platform/rx/MainLoopQueue.h"

namespace gb {
namespace {

// Keeps the question open until the test answers it.
class FakePrompt : public PermissionPrompt {
 public:
  void show(const std::string& question, const std::string& allow, const std::string& deny,
            std::function<void(bool)> answer) override {
    texts = {question, allow, deny};
    ++shown;
    pending = std::move(answer);
  }
  std::vector<std::string> texts;
  int shown = 0;
  // Held so that the test decides when to answer, and can call it more than once.
  std::function<void(bool)> pending;
};

class PermissionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MainLoopQueue::clear();
    Log::clear();
    Log::setEcho(false);
    DataFolder::setOverride(dir.path());
  }
  void TearDown() override {
    // The prompt is a local of the test body and already destroyed here, so the pointer to it must
    // not stay registered.
    Permission::setPrompt(nullptr);
    Permission::setMode(Permission::Mode::Granted);
    DataFolder::setOverride(std::nullopt);
    MainLoopQueue::clear();
    Log::setEcho(true);
  }
  // Requests once; returns "granted"/"denied" as delivered by the main loop, "" before it ran.
  void ask() {
    Permission::request([this] { answers.push_back("granted"); }, [this] { answers.push_back("denied"); });
  }
  test::ScratchFolder dir;
  std::vector<std::string> answers;
};

TEST_F(PermissionTest, HeadlessModesAnswerThroughTheMainLoop) {
  struct Case {
    Permission::Mode mode;
    bool grantedBefore;
    const char* answer;
    bool grantedAfter;
    int asked;
  };
  // The first two modes have their answer from the start and ask nothing. The Ask modes begin
  // ungranted and count one question each; the last row expects 1 and not 2, so the count does not
  // carry over between modes.
  for (const Case& c : {Case{Permission::Mode::Granted, true, "granted", true, 0},
                        Case{Permission::Mode::Denied, false, "denied", false, 0},
                        Case{Permission::Mode::AskGrant, false, "granted", true, 1},
                        Case{Permission::Mode::AskDeny, false, "denied", false, 1}}) {
    SCOPED_TRACE(int(c.mode));
    Permission::setMode(c.mode);
    answers.clear();
    EXPECT_EQ(Permission::isGranted(), c.grantedBefore);
    ask();
    // Callers may rely on request() returning before either callback runs.
    EXPECT_TRUE(answers.empty()) << "answered inside request()";
    MainLoopQueue::drain();
    EXPECT_EQ(answers, std::vector<std::string>{c.answer});
    EXPECT_EQ(Permission::isGranted(), c.grantedAfter);
    EXPECT_EQ(Permission::timesAsked(), c.asked);
  }
}

TEST_F(PermissionTest, WindowPromptAsksOnceAndRemembersTheAnswer) {
  for (bool allow : {true, false}) {
    SCOPED_TRACE(allow ? "allow" : "deny");
    // Forgets the answer saved by the previous round; otherwise the second round would start out
    // granted and show no prompt.
    std::filesystem::remove(dir / "permissions.json");
    FakePrompt prompt;
    Permission::setPrompt(&prompt);
    Permission::setMode(Permission::Mode::Window);
    answers.clear();
    EXPECT_FALSE(Permission::isGranted());
    ask();
    ask();  // while the question is up: the same prompt answers both
    ASSERT_EQ(prompt.shown, 1);
    EXPECT_EQ(prompt.texts,
              (std::vector<std::string>{"Allow Glimmerbox to record audio?", "Allow", "Don't allow"}));
    prompt.pending(allow);
    // The opposite value is sent on purpose: if it counted, it would add answers or flip the saved
    // one.
    prompt.pending(!allow);  // a second answer from the same prompt counts for nothing
    EXPECT_TRUE(answers.empty());
    MainLoopQueue::drain();
    const char* expected = allow ? "granted" : "denied";
    // One entry for each of the two requests that shared the prompt.
    EXPECT_EQ(answers, (std::vector<std::string>{expected, expected}));
    EXPECT_EQ(Permission::isGranted(), allow);

    // A later run reads the answer back and does not ask again.
    Permission::setMode(Permission::Mode::Window);
    answers.clear();
    EXPECT_EQ(Permission::isGranted(), allow);
    ask();
    MainLoopQueue::drain();
    // Still the one showing from before: the saved answer served this request, a refusal as well
    // as a grant.
    EXPECT_EQ(prompt.shown, 1);
    EXPECT_EQ(answers, std::vector<std::string>{expected});
  }
}

// Neither failure may leave a caller waiting: a file that does not parse counts as no answer yet,
// and with no prompt to ask, the request is denied. Both are logged.
TEST_F(PermissionTest, WindowWithoutPromptOrWithDamagedFileStillAnswers) {
  dir.write("permissions.json", "{not json");
  Permission::setMode(Permission::Mode::Window);
  EXPECT_FALSE(Permission::isGranted());
  EXPECT_TRUE(Log::contains("not a permissions file"));
  ask();
  MainLoopQueue::drain();
  EXPECT_EQ(answers, std::vector<std::string>{"denied"});
  EXPECT_TRUE(Log::contains("no prompt"));
}

}  // namespace
}  // namespace gb
