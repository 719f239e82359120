#pragma once
#include <string>

#include "platform/scene/Reflect.h"

namespace gb {

// Puts the Russian text on the text label of its node when the label is created on a Russian
// device; elsewhere the label keeps its scene text (the English one). Acts once.
class LocalizeText : public Component {
  GB_COMPONENT(LocalizeText)
 public:
  std::string text_ru;  // "[enter]" stands for a line break

  static std::string withLineBreaks(std::string text);  // every "[enter]" as "\n"

 protected:
  void onCreate() override;  // a node without a text label throws gb::Error
};

}  // namespace gb
