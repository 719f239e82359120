// The script parser on arbitrary text: it gives commands that a run can carry out, or throws one
// gb::Error naming the file and line.
#include <cmath>
#include <cstdlib>
#include <string>

#include "platform/Error.h"
#include "platform/driver/Script.h"

namespace {

// Every number a run turns into frames or a point must be finite and of a size it can count:
// seconds up to a million (a billion frames at the fastest virtual rate), frames up to a billion.
void checkNumbers(const gb::ScriptCommand& c) {
  auto within = [&](size_t i, double bound) {
    if (i >= c.args.size()) std::abort();
    double v = std::stod(c.args[i]);
    if (!std::isfinite(v) || std::fabs(v) > bound) std::abort();
  };
  if (c.name == "wait" || c.name == "hold") within(c.name == "wait" ? 0 : 1, 1e6);
  if (c.name == "frames") within(0, 1e9);
  if (c.name == "drag")
    for (size_t i = 1; i <= 5; ++i) within(i, 1e6);  // four fractions of the element, then seconds
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<gb::ScriptCommand> script;
  try {
    script = gb::parseScript(text, "fuzz.gbs");
  } catch (const gb::Error& e) {
    if (std::string(e.what()).rfind("fuzz.gbs:", 0) != 0) std::abort();  // the message names the place
    return 0;
  }
  int last = 0;
  for (auto& c : script) {
    if (c.name.empty() || c.line <= last) std::abort();
    last = c.line;
    checkNumbers(c);
  }
  return 0;
}
