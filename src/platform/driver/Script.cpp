/*
 * Turns the text of a script into a list of commands and rejects a bad line before anything runs.
 * parseScript takes a line at a time, splits off a language prefix, looks the command up in
 * kShapes for its argument count and numeric positions, then applies the checks that belong to
 * single commands. The first bad line throws, so a caller gets either the whole script or an
 * Error. The order of the checks matters: counts come before indexing, and number checks before
 * the range checks that convert the text.
 */
#include "platform/driver/Script.h"

#include <cmath>
#include <sstream>

#include "platform/Error.h"
#include "platform/math/NumberText.h"

namespace gb {
namespace {

struct Shape {
  const char* name;
  int minArgs, maxArgs;  // -1: any number
  // Each character is one position, as the loop in parseScript subtracts '0' from it: "12345"
  // means args[1] to args[5]. So only positions 0 to 9 can be named.
  const char* numbers;   // which argument positions must be numbers, e.g. "0" or "1,2,3,4,5"
  const char* usage;
};

// "expect" accepts two arguments because an expected text may be empty. "mic" lists no numeric
// position because that depends on its first argument, which is checked separately.
constexpr Shape kShapes[] = {
    {"wait", 1, 1, "0", "wait SECONDS"},
    {"frames", 1, 1, "0", "frames N"},
    {"tap", 1, 1, "", "tap SELECTOR"},
    {"down", 1, 1, "", "down SELECTOR"},
    {"up", 1, 1, "", "up SELECTOR"},
    {"hold", 2, 2, "1", "hold SELECTOR SECONDS"},
    {"drag", 6, 6, "12345", "drag SELECTOR FX FY TX TY SECONDS"},
    {"back", 0, 0, "", "back"},
    {"lang", 1, 1, "", "lang CODE"},
    {"mic", 1, 2, "", "mic silence|tone AMPLITUDE|file PATH"},
    {"permission", 1, 1, "", "permission granted|denied"},
    {"ads", 1, 1, "", "ads fill|nofill|second-only"},
    {"ad-close", 0, 0, "", "ad-close"},
    {"ad-finish", 0, 0, "", "ad-finish"},
    {"screenshot", 1, 1, "", "screenshot FILE"},
    {"dump", 1, 1, "", "dump FILE|-"},
    {"expect", 2, -1, "", "expect SELECTOR PROPERTY VALUE"},
    {"expect-toast", 1, -1, "", "expect-toast TEXT|none"},
    {"expect-log", 1, -1, "", "expect-log TEXT"},
    {"expect-store", 2, 2, "", "expect-store KEY VALUE|missing"},
    {"expect-playing", 2, 2, "", "expect-playing CLIP yes|no"},
    {"expect-dump", 2, -1, "", "expect-dump PATH VALUE|none"},
    {"quit", 0, 0, "", "quit"},
};

// A finite number; scripts never need infinities or NaN, and a run could not count them.
bool isNumber(const std::string& s) {
  auto d = parseDouble(s);
  return d && std::isfinite(*d);
}

constexpr double kMaxSeconds = 1e6;  // longer than any run; keeps frame counts within an int
constexpr double kMaxFrames = 1e9;
constexpr double kMaxFraction = 100;  // drag points may lie outside the element, not far off

// The text after the first `skip` words of `line`, with its leading blanks removed.
std::string after(const std::string& line, int skip) {
  // Each round skips blanks and then one word. after("expect A text  two words", 3) gives "two
  // words"; blanks inside and at the end are kept. With fewer words than `skip`, or nothing after
  // them, the result is empty.
  size_t pos = 0;
  for (int i = 0; i < skip; ++i) {
    pos = line.find_first_not_of(" \t", pos);
    if (pos == std::string::npos) return "";
    pos = line.find_first_of(" \t", pos);
    if (pos == std::string::npos) return "";
  }
  pos = line.find_first_not_of(" \t", pos);
  return pos == std::string::npos ? "" : line.substr(pos);
}

}  // namespace

std::vector<ScriptCommand> parseScript(const std::string& text, const std::string& fileName) {
  std::vector<ScriptCommand> out;
  std::istringstream in(text);
  std::string raw;
  int lineNo = 0;
  while (std::getline(in, raw)) {
    ++lineNo;
    // getline cuts at the newline only, so a line ending of CR LF would otherwise leave the CR in
    // the verbatim text.
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    std::string line = raw;
    size_t first = line.find_first_not_of(" \t");
    // Only a "#" that comes first on the line starts a comment; later ones belong to the
    // arguments. Skipped lines have already been counted, so error messages keep the real line
    // number.
    if (first == std::string::npos || line[first] == '#') continue;
    auto where = [&] { return fileName + ":" + std::to_string(lineNo) + ": "; };

    ScriptCommand c;
    c.line = lineNo;
    std::istringstream words(line);
    words >> c.name;
    // The prefix must be a word of its own: "ru: tap X" works, while "ru:tap" is looked up as a
    // command name.
    if (c.name.size() > 1 && c.name.back() == ':') {
      c.language = c.name.substr(0, c.name.size() - 1);
      if (c.language != "en" && c.language != "ru") throw Error(where() + "a line may start with en: or ru: only");
      // Cutting the prefix off lets the word counts given to after() below hold with and without
      // it. `words` still reads the uncut line but is already past the prefix.
      line = after(line, 1);
      c.name.clear();
      words >> c.name;
      if (c.name.empty()) throw Error(where() + "a command must follow " + c.language + ":");
    }
    for (std::string w; words >> w;) c.args.push_back(w);
    const Shape* shape = nullptr;
    for (auto& s : kShapes)
      if (c.name == s.name) shape = &s;
    if (!shape) throw Error(where() + "unknown command \"" + c.name + "\"");
    int n = int(c.args.size());
    if (n < shape->minArgs || (shape->maxArgs >= 0 && n > shape->maxArgs))
      throw Error(where() + "usage: " + shape->usage);
    for (const char* p = shape->numbers; *p; ++p) {
      int i = *p - '0';
      if (i < n && !isNumber(c.args[i])) throw Error(where() + "\"" + c.args[i] + "\" is not a number; usage: " + shape->usage);
    }
    if (c.name == "expect") {
      // Only "text" may go without a value, which then means an empty text.
      if (n < 3 && c.args[1] != "text") throw Error(where() + "usage: " + shape->usage);
      c.rest = after(line, 3);  // the value, verbatim (texts may hold blanks)
    } else if (c.name == "expect-toast" || c.name == "expect-log") {
      c.rest = after(line, 1);
    } else if (c.name == "expect-dump") {
      c.rest = after(line, 2);
    } else if (c.name == "mic") {
      const std::string& kind = c.args[0];
      bool ok = (kind == "silence" && n == 1) || (kind == "tone" && n == 2 && isNumber(c.args[1])) ||
                (kind == "file" && n == 2);
      if (!ok) throw Error(where() + "usage: " + shape->usage);
    } else if (c.name == "permission" && c.args[0] != "granted" && c.args[0] != "denied") {
      throw Error(where() + "usage: " + shape->usage);
    } else if (c.name == "ads" && c.args[0] != "fill" && c.args[0] != "nofill" && c.args[0] != "second-only") {
      throw Error(where() + "usage: " + shape->usage);
    } else if (c.name == "expect-playing" && c.args[1] != "yes" && c.args[1] != "no") {
      throw Error(where() + "usage: " + shape->usage);
    }
    // Converts without a test, so it may be called only for an argument that has already passed
    // isNumber. The name tests before each call see to that.
    auto outside = [&](size_t i, double lo, double hi) {
      double v = std::stod(c.args[i]);
      return v < lo || v > hi;
    };
    if ((c.name == "wait" && outside(0, 0, kMaxSeconds)) || (c.name == "hold" && outside(1, 0, kMaxSeconds)) ||
        (c.name == "drag" && outside(5, 0, kMaxSeconds)))
      throw Error(where() + "a time from 0 to " + std::to_string(int(kMaxSeconds)) + " seconds; usage: " + shape->usage);
    if (c.name == "frames" && outside(0, 0, kMaxFrames))
      throw Error(where() + "a frame count from 0 to " + std::to_string(int(kMaxFrames)) + "; usage: " + shape->usage);
    // 2.5 differs from its floor, 2, and is refused; a value that passes fits an int, as the limit
    // above is 1e9.
    if (c.name == "frames" && std::stod(c.args[0]) != std::floor(std::stod(c.args[0])))
      throw Error(where() + "a whole number of frames; usage: " + shape->usage);
    if (c.name == "drag")
      for (size_t i = 1; i <= 4; ++i)
        if (outside(i, -kMaxFraction, kMaxFraction)) throw Error(where() + "a drag point too far off; usage: " + shape->usage);
    if (c.name == "mic" && c.args[0] == "tone" && outside(1, 0, 1))
      throw Error(where() + "a tone's amplitude is from 0 to 1; usage: " + shape->usage);
    out.push_back(std::move(c));
  }
  return out;
}

}  // namespace gb
