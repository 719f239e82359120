/*
 * Swaps the label's text once at creation, so a later language change leaves it alone.
 */
#include "app/LocalizeText.h"

#include "platform/device/Language.h"
#include "platform/ui/Text.h"

namespace gb {

GB_REGISTER_COMPONENT(LocalizeText, Component) { t.field("text_ru", &LocalizeText::text_ru); }

std::string LocalizeText::withLineBreaks(std::string text) {
  static constexpr std::string_view marker = "[enter]";
  // The search resumes just past the inserted break: in "a[enter][enter]b" the markers are found
  // at 1, then at 2.
  for (size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, at + 1))
    text.replace(at, marker.size(), "\n");
  return text;
}

void LocalizeText::onCreate() {
  if (!Language::isRussian()) return;
  Text* label = getComponent<Text>();
  if (!label) throw Error("LocalizeText on " + node().path() + " has no text label on its node");
  label->setText(withLineBreaks(text_ru));
}

}  // namespace gb
