/*
 * Checks how the interface language is derived from the locale variables, and that an override
 * takes precedence over them. The parameterised test covers the order of the variables and the
 * parsing of their values; the last test covers switching between override and environment within
 * one process.
 */
#include "platform/device/Language.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "helpers/ScratchFolder.h"

namespace gb {
namespace {

using test::ScopedEnv;
using Env = std::optional<std::string>;

// Variables in order of precedence. An unset one and an empty one are separate inputs, yet both
// pass the choice on to the next.
struct LocaleCase {
  Env language, lcAll, lcMessages, lang;
  const char* expected;
};

class LanguageTest : public ::testing::TestWithParam<LocaleCase> {
 protected:
  void TearDown() override { Language::clearOverride(); }
};

TEST_P(LanguageTest, FollowsTheFirstNonEmptyLocaleVariable) {
  const LocaleCase& c = GetParam();
  // All four are set or unset in every case, so the locale of the machine running the tests cannot
  // leak in.
  ScopedEnv a("LANGUAGE", c.language), b("LC_ALL", c.lcAll), m("LC_MESSAGES", c.lcMessages),
      l("LANG", c.lang);
  EXPECT_EQ(Language::systemLanguage(), c.expected);
  EXPECT_EQ(Language::isRussian(), std::string(c.expected) == "ru");
}

const Env none = std::nullopt;
// The first non-empty variable decides even when it names no language: LC_ALL=C.UTF-8 gives "en"
// although LANG is Russian. From "ru:en" the first entry counts, "RU_ru@cyrillic" is lowered and
// cut to "ru", and "123" falls back to "en".
INSTANTIATE_TEST_SUITE_P(Locales, LanguageTest,
                         ::testing::Values(LocaleCase{none, none, none, "ru", "ru"},
                                           LocaleCase{none, none, none, "ru_RU.UTF-8", "ru"},
                                           LocaleCase{none, none, none, "de_DE.UTF-8", "de"},
                                           LocaleCase{none, none, none, "C", "en"},
                                           LocaleCase{none, none, none, "POSIX", "en"},
                                           LocaleCase{none, "C.UTF-8", none, "ru_RU.UTF-8", "en"},
                                           LocaleCase{none, none, none, none, "en"},
                                           LocaleCase{"", "", "", "", "en"},
                                           LocaleCase{"ru:en", none, none, "de_DE.UTF-8", "ru"},
                                           LocaleCase{"", "", "ru_RU", "en_US.UTF-8", "ru"},
                                           LocaleCase{none, "RU_ru@cyrillic", none, "en", "ru"},
                                           LocaleCase{none, none, none, "123", "en"}));

TEST(LanguageOverrideTest, BeatsTheEnvironmentUntilClearedAndTheEnvironmentIsReadAfresh) {
  ScopedEnv a("LANGUAGE", std::nullopt), b("LC_ALL", std::nullopt), m("LC_MESSAGES", std::nullopt);
  ScopedEnv l("LANG", "de_DE.UTF-8");
  Language::setOverride("ru_RU.UTF-8");
  EXPECT_EQ(Language::systemLanguage(), "ru");
  Language::clearOverride();
  EXPECT_EQ(Language::systemLanguage(), "de");
  ::setenv("LANG", "ru_RU.UTF-8", 1);
  // LANG changed after "de" had already been read from it, so a language remembered from the
  // earlier call would fail here.
  EXPECT_TRUE(Language::isRussian());
}

}  // namespace
}  // namespace gb
