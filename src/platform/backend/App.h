#pragma once
#include <memory>
#include <string>

#include "platform/driver/DriverHost.h"
#include "platform/runtime/Options.h"

namespace gb {

class FrameLoop;
class OfflineAudio;

// The running program: services set up from the command line, the scene loaded, the backends
// chosen (a window, or headless on the virtual clock), and the frame loop between them. It is
// also what a script drives.
class App : public DriverHost {
 public:
  // Sets everything up; throws gb::Error with one clear line when the scene or a service cannot
  // be started (the program then exits with code 2).
  explicit App(const Options& options);
  ~App() override;

  // Runs until the app ends, the window closes or the script is done. Returns the exit code.
  int run();

  // For measuring the app (bench/): its frame loop, and the headless sound output (null in a
  // window).
  FrameLoop& frameLoop();
  OfflineAudio* offlineAudio();

  // DriverHost
  Scene& scene() override;
  void runFrames(int frames) override;
  int framesFor(double seconds) const override;
  bool ended() const override;
  Vec2 pointInElement(Node& element, Vec2 fraction) override;
  std::optional<std::string> tapProblem(Node& element, Vec2 point) override;
  void pointerDown(Vec2 point) override;
  void pointerMove(Vec2 point) override;
  void pointerUp(Vec2 point) override;
  void pressBack() override;
  void setLanguage(const std::string& code) override;
  void setMicrophone(const std::string& kind, const std::string& arg) override;
  void setPermission(bool granted) override;
  void setAds(const std::string& fill) override;
  void adClose() override;
  void adFinish() override;
  void screenshot(const std::string& file) override;
  Value dump() override;
  std::optional<std::string> toastText() override;
  std::optional<std::string> property(Node& node, const std::string& name) override;
  bool isPlaying(const std::string& clip) override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace gb
