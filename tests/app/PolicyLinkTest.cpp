/*
 * Checks that the policy button opens the address held by the scene's Game component and throws
 * when there is none.
 */
#include <gtest/gtest.h>

#include "app/Game.h"
#include "app/PolicyLink.h"
#include "helpers/SceneFixture.h"
#include "platform/device/UrlOpener.h"

namespace gb {
namespace {

class PolicyLinkTest : public test::SceneFixture {
 protected:
  void SetUp() override {
    SceneFixture::SetUp();
    // An empty launcher keeps the test from opening a real browser, and the list of opened
    // addresses is global, so it is cleared before and after.
    UrlOpener::setLauncher({});
    UrlOpener::clearOpened();
    link = scene->createNode("Link")->addComponent<PolicyLink>();
  }
  void TearDown() override {
    UrlOpener::clearOpened();
    UrlOpener::useSystemLauncher();
    SceneFixture::TearDown();
  }
  PolicyLink* link = nullptr;
};

TEST_F(PolicyLinkTest, OpensThePolicyAddressThatGameCarries) {
  EXPECT_THROW(link->btnPolicy(), Error) << "no Game in the scene";
  // The same link works once a Game exists, so Game is looked up at each press and not kept from
  // the start.
  scene->createNode("Game")->addComponent<Game>()->urlPolicy = "https://example.org/privacy";
  link->btnPolicy();
  EXPECT_EQ(UrlOpener::openedUrls(), (std::vector<std::string>{"https://example.org/privacy"}));
}

}  // namespace
}  // namespace gb
