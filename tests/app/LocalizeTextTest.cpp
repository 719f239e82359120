/*
 * Checks a label that swaps its text for the Russian one on Russian devices. Each case builds a
 * small scene from JSON and reads the label right after loading.
 */
#include <gtest/gtest.h>

#include "app/LocalizeText.h"
#include "app/ShellFixture.h"
#include "platform/ui/Text.h"

namespace gb {
namespace {

class LocalizeTextTest : public test::ShellFixture {
 protected:
  // The text is pasted into the JSON as it is, so it must not contain quotes or backslashes.
  void loadLabel(const std::string& textRu) {
    load(R"({"name": "labels", "nodes": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
      {"name": "Label", "components": [{"type": "Text", "text": "Sound board"},
                                       {"type": "LocalizeText", "text_ru": ")" + textRu + R"("}]}]}]})");
  }
  const std::string& label() { return at<Text>("/Canvas/Label").text; }
};

TEST_F(LocalizeTextTest, RussianDevicesGetTheRussianTextWithLineBreaks) {
  struct Case {
    const char *language, *textRu, *shown;
  };
  // Each complete "[enter]" becomes one line break, also at the ends and when doubled; an unclosed
  // "[enter" stays as plain text.
  const Case cases[] = {
      {"ru", "Доска[enter]звуков", "Доска\nзвуков"},
      {"ru", "[enter]а[enter][enter]б[enter]", "\nа\n\nб\n"},
      {"ru", "[enter", "[enter"},
      {"ru", "", ""},
      {"en", "Доска[enter]звуков", "Sound board"},
      {"de", "Доска[enter]звуков", "Sound board"},
  };
  for (const Case& c : cases) {
    Language::setOverride(c.language);
    loadLabel(c.textRu);
    EXPECT_EQ(label(), c.shown) << c.language << " " << c.textRu;
  }
}

TEST_F(LocalizeTextTest, ALabelKeepsItsTextWhenTheLanguageChangesLater) {
  Language::setOverride("ru");
  loadLabel("Звуки");
  Language::setOverride("en");
  // These frames would give the component the chance to react to the new language, which it must
  // not do.
  frames(2);
  EXPECT_EQ(label(), "Звуки");
}

}  // namespace
}  // namespace gb
