/*
 * Parses JSON text into Value trees, then checks the values found, the text that toJson writes
 * back, and the one-line errors for malformed or too deeply nested input.
 */
#include "platform/scene/Value.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/Error.h"

namespace gb {
namespace {

// nested(3) gives "[[[]]]".
std::string nested(int depth) { return std::string(size_t(depth), '[') + std::string(size_t(depth), ']'); }

TEST(ValueTest, ParsesEveryKindOfJsonValue) {
  Value v = parseJson(R"({"n": -2.5e1, "i": 7, "big": 18446744073709551615, "s": "a\"\u00e9\n", "t": true,
                          "f": false, "z": null, "list": [1, [], {}, "x"], "o": {"k": {"deep": [0]}}})");
  ASSERT_TRUE(v.isObject());
  EXPECT_EQ(v.find("n")->asNumber(), -25);
  EXPECT_EQ(v.find("i")->asNumber(), 7);
  // This is 2^64 - 1, more digits than a double holds. The literal rounds to 2^64, and the parsed
  // number must round the same way.
  EXPECT_EQ(v.find("big")->asNumber(), 18446744073709551615.0);
  EXPECT_EQ(v.find("s")->asString(), "a\"\xc3\xa9\n");
  EXPECT_TRUE(v.find("t")->asBool());
  EXPECT_FALSE(v.find("f")->asBool());
  EXPECT_TRUE(v.find("z")->isNull());
  const Value::Array& list = v.find("list")->asArray();
  ASSERT_EQ(list.size(), 4u);
  EXPECT_TRUE(list[1].isArray() && list[1].asArray().empty());
  EXPECT_TRUE(list[2].isObject() && list[2].asObject().empty());
  EXPECT_EQ(list[3].asString(), "x");
  EXPECT_EQ(v.find("o")->find("k")->find("deep")->asArray().at(0).asNumber(), 0);
  // Compares two written texts, not the input, because spelling such as -2.5e1 need not survive
  // the first writing.
  EXPECT_EQ(toJson(parseJson(toJson(v))), toJson(v));
  for (const char* top : {"3", "\"text\"", "null", "[]"}) EXPECT_EQ(toJson(parseJson(top)), top) << top;
}

TEST(ValueTest, ARepeatedKeyKeepsItsLastValue) {
  EXPECT_EQ(parseJson(R"({"a": 1, "b": 2, "a": [3]})").find("a")->asArray().at(0).asNumber(), 3);
}

TEST(ValueTest, BadTextAndDeepNestingAreErrors) {
  // The limit itself must parse; the first row below goes one level past it.
  EXPECT_NO_THROW(parseJson(nested(kMaxJsonDepth)));
  struct Case {
    std::string text, says;
  };
  for (const Case& c : {Case{nested(kMaxJsonDepth + 1), "nest more than 200 deep"}, Case{"{\"a\": 1,\n tru}", "line 2"},
                        Case{"[1, 2", "invalid JSON"}, Case{"{} {}", "invalid JSON"}, Case{"", "invalid JSON"}}) {
    try {
      parseJson(c.text);
      ADD_FAILURE() << "parsed: " << c.text.substr(0, 40);
    } catch (const Error& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
      EXPECT_EQ(std::string(e.what()).find('\n'), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace gb
