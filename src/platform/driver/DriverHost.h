#pragma once
#include <optional>
#include <string>

#include "platform/math/Vec.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Value.h"

namespace gb {

// What a script may do to the running app and ask of it: the program implements it over its
// real backends; tests of the driver implement it over a bare scene.
class DriverHost {
 public:
  virtual ~DriverHost() = default;

  virtual Scene& scene() = 0;
  virtual void runFrames(int frames) = 0;
  virtual int framesFor(double seconds) const = 0;  // whole frames of the virtual step, rounded
  virtual bool ended() const = 0;                   // the app has ended itself

  // Pointer, in screen pixels with the origin at the bottom left.
  virtual Vec2 pointInElement(Node& element, Vec2 fraction) = 0;  // fraction of its rectangle
  // Why a press at `point` would not reach `element` (hidden, covered, not a touch target), or
  // nothing when it would.
  virtual std::optional<std::string> tapProblem(Node& element, Vec2 point) = 0;
  virtual void pointerDown(Vec2 point) = 0;
  virtual void pointerMove(Vec2 point) = 0;
  virtual void pointerUp(Vec2 point) = 0;

  virtual void pressBack() = 0;
  virtual void setLanguage(const std::string& code) = 0;
  virtual void setMicrophone(const std::string& kind, const std::string& arg) = 0;  // silence | tone A | file PATH
  virtual void setPermission(bool granted) = 0;
  virtual void setAds(const std::string& fill) = 0;  // fill | nofill | second-only
  virtual void adClose() = 0;                        // throws gb::Error when no ad is on screen
  virtual void adFinish() = 0;

  virtual void screenshot(const std::string& file) = 0;  // relative names go to the screenshot folder
  virtual Value dump() = 0;
  virtual std::optional<std::string> toastText() = 0;
  // The value of a checkable property as text ("true", "0.5", the label's text), or nothing
  // when the node has no such property.
  virtual std::optional<std::string> property(Node& node, const std::string& name) = 0;
  virtual bool isPlaying(const std::string& clip) = 0;
};

}  // namespace gb
