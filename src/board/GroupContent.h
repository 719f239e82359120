#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioSource.h"
#include "platform/scene/Reflect.h"
#include "platform/ui/Sprite.h"

namespace gb {

// One sound group of the board: its clips in display order, one picture per clip (icon groups),
// and its captions as "|"-separated lists in both languages (the phrase group, squeak presets).
struct GroupContent {
  std::vector<std::shared_ptr<AudioClip>> clipL;
  std::vector<SpritePtr> spriteL;
  std::string enPhrase;
  std::string ruPhrase;

  static void describe(TypeBuilder<GroupContent>& t) {
    t.field("clipL", &GroupContent::clipL);
    t.field("spriteL", &GroupContent::spriteL);
    t.field("enPhrase", &GroupContent::enPhrase);
    t.field("ruPhrase", &GroupContent::ruPhrase);
  }
};

}  // namespace gb
