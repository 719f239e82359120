#pragma once
#include <string>
#include <vector>

namespace gb {

// One line of a headless script, already split into its words. The text of `expect ... text`
// and of `expect-toast`/`expect-log` keeps the rest of the line verbatim in `rest`.
struct ScriptCommand {
  int line = 0;
  std::string name;               // "tap", "wait", "expect", ...
  std::vector<std::string> args;  // the words after the name
  std::string rest;               // everything after the name (and selector/property where relevant)
  std::string language;           // "en" or "ru" from a leading "en:"/"ru:": runs only in that language
};

// Parses a script: one command a line, "#" starts a comment, blank lines are skipped. A line
// may start with "en:" or "ru:" to run only while the app speaks that language, so that one
// script checks the texts of both ("ru: expect-toast Сохранено"). An
// unknown command or a wrong number or kind of arguments throws gb::Error "FILE:LINE: ...".
std::vector<ScriptCommand> parseScript(const std::string& text, const std::string& fileName);

}  // namespace gb
