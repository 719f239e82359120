#pragma once
#include <string>
#include <vector>

#include "platform/driver/DriverHost.h"
#include "platform/driver/Script.h"

namespace gb {

struct ScriptOutcome {
  int exitCode = 0;     // 0 normal end (also when the app ended itself), 1 a failed check
  std::string message;  // for a failure: one line naming the script line, expected and actual
};

// Runs a parsed script against the app. A failing check, a selector that matches nothing, or a
// press on an element that is hidden or would not receive it ends the run with exit code 1.
ScriptOutcome runScript(const std::vector<ScriptCommand>& script, const std::string& fileName, DriverHost& host);

// Compares an expected and an actual value as a script does: numbers within 0.001, else text.
bool valuesMatch(const std::string& expected, const std::string& actual);

}  // namespace gb
