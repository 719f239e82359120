/*
 * Lets a test advance time by hand: frames run only when frames() or seconds() asks for them, each
 * 1/60 s long.
 */
#pragma once
#include <gtest/gtest.h>

#include <memory>

#include "platform/device/Clock.h"
#include "platform/device/Log.h"
#include "platform/scene/FrameLoop.h"
#include "platform/scene/Scene.h"

namespace gb::test {

// A fresh scene and frame loop on the virtual clock, with the framework services reset.
class SceneFixture : public ::testing::Test {
 protected:
  static constexpr double kStep = 1.0 / 60.0;

  void SetUp() override {
    resetFrameworkServices();
    Log::clear();
    Log::setEcho(false);
    scene = std::make_unique<Scene>("test");
    loop = std::make_unique<FrameLoop>(*scene);
  }
  void TearDown() override {
    // The loop was built on *scene, so it must go first.
    loop.reset();
    scene.reset();
    resetFrameworkServices();
    Log::setEcho(true);
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) loop->frame(kStep);
  }
  void seconds(double s) {
    // Rounds to the nearest frame, so a quotient just under 21 still gives 21.
    int n = int(s / kStep + 0.5);
    frames(n);
  }

  std::unique_ptr<Scene> scene;
  std::unique_ptr<FrameLoop> loop;
};

}  // namespace gb::test
