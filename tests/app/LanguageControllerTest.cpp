/*
 * Checks text lookup by key under several device languages, with one override set before each
 * lookup.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/LanguageController.h"
#include "platform/device/Language.h"

namespace gb {
namespace {

class LanguageControllerTest : public ::testing::Test {
 protected:
  // The override is global, so it is removed for the tests that follow.
  void TearDown() override { Language::clearOverride(); }
};

TEST_F(LanguageControllerTest, GetStringFollowsTheDeviceLanguageAtEachCall) {
  struct Case {
    const char *language, *key, *text;
  };
  // Only the language part of a locale such as "ru_RU.UTF-8" matters, and German, which has no
  // texts of its own here, gets the English one.
  const Case cases[] = {
      {"en", "app_name", "Glimmerbox"},
      {"ru", "app_name", "Глиммербокс"},
      {"de_DE.UTF-8", "app_name", "Glimmerbox"},
      {"ru_RU.UTF-8", "record_failed", "Не удалось определить голос"},
      {"en", "vidnet_failed", "Failed to load the video. Check internet connection"},
      {"ru", "saved", "Сохранено"},
      {"en", "Record_failed", "Record_failed"},  // keys are case-sensitive: a miss gives the key
      {"ru", "Record_failed", "Record_failed"},
      {"ru", "", ""},
  };
  for (const Case& c : cases) {
    Language::setOverride(c.language);
    EXPECT_EQ(LanguageController::GetString(c.key), c.text) << c.language << " " << c.key;
  }
}

}  // namespace
}  // namespace gb
