/*
 * Checks a message record that carries a sender, a numeric id and a pointer to a payload. Create
 * and the constructor give records with equal contents. The record refers to its payload without
 * copying it and follows its sender weakly, so the sender reads as null once its node is
 * destroyed.
 */
#include <gtest/gtest.h>

#include "helpers/SceneFixture.h"
#include "support/MsgBase.h"
#include "support/VShareData.h"

namespace gb {
namespace {

using MsgBaseTest = test::SceneFixture;

TEST_F(MsgBaseTest, CreateKeepsSenderIdAndAnEmptyPayload) {
  auto* sender = scene->createNode("sender")->addComponent<VShareData>();
  MsgBase msg = MsgBase::Create(sender, VShareData::MSG_MOUSE_DOWN, nullptr);
  EXPECT_EQ(msg.sender(), sender);
  EXPECT_EQ(msg.id(), 1001);
  EXPECT_EQ(msg.data(), nullptr);
}

TEST_F(MsgBaseTest, RecordsFromTheSameArgumentsAreDistinctWithEqualContents) {
  auto* sender = scene->createNode("sender")->addComponent<VShareData>();
  int payload = 7;
  MsgBase a = MsgBase::Create(sender, VShareData::MSG_SET_COLOR, &payload);
  MsgBase b(sender, VShareData::MSG_SET_COLOR, &payload);
  EXPECT_NE(&a, &b);
  EXPECT_EQ(a.sender(), b.sender());
  EXPECT_EQ(a.id(), b.id());
  EXPECT_EQ(a.data(), &payload);  // refers to the payload, no copy of it
  EXPECT_EQ(b.data(), &payload);
}

TEST_F(MsgBaseTest, SenderReadsAsNoneOnceDestroyed) {
  Node* n = scene->createNode("sender");
  MsgBase msg(n->addComponent<VShareData>(), VShareData::MSG_MOUSE_UP, nullptr);
  scene->destroy(n);
  // Destruction is carried out as the frame ends, so one frame has to run before the sender is
  // read.
  frames(1);
  EXPECT_EQ(msg.sender(), nullptr);
  // The id is held in the record itself and outlives the sender.
  EXPECT_EQ(msg.id(), VShareData::MSG_MOUSE_UP);
}

TEST(VShareDataTest, MessageIds) {
  EXPECT_EQ(VShareData::MSG_SET_COLOR, 9001);
  EXPECT_EQ(VShareData::MSG_SHOW_RATE_US, 9002);
  EXPECT_EQ(VShareData::MSG_MOUSE_DOWN, 1001);
  EXPECT_EQ(VShareData::MSG_MOUSE_DRAG, 1002);
  EXPECT_EQ(VShareData::MSG_MOUSE_UP, 1003);
}

}  // namespace
}  // namespace gb
