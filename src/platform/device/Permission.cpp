#include "platform/device/Permission.h"

#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/device/DataFolder.h"
#include "platform/device/Log.h"
#include "platform/device/PermissionPrompt.h"
#include "platform/rx/MainLoopQueue.h"

namespace gb {
namespace {
constexpr const char* kFile = "permissions.json";
constexpr const char* kKey = "record_audio";

struct Pending {
  std::function<void()> onGranted, onDenied;
};

// Main loop only, like the requests that reach it.
struct State {
  Permission::Mode mode = Permission::Mode::Granted;
  bool askGranted = false;
  std::optional<bool> remembered;  // Window mode: the user's answer, once loaded or given
  bool loaded = false;
  PermissionPrompt* prompt = nullptr;
  std::vector<Pending> waiting;  // requests made while the prompt is up
  int asked = 0;
  uint64_t generation = 0;  // answers of a prompt from before setMode are dropped
};
State gState;

std::optional<bool> loadRemembered() {
  try {
    auto path = DataFolder::path() / kFile;
    auto bytes = DataFolder::readFile(path);
    if (!bytes) return std::nullopt;
    auto json = nlohmann::json::parse(bytes->begin(), bytes->end(), nullptr, false);
    if (json.is_discarded() || !json.is_object()) {
      Log::error(path.string() + ": not a permissions file, asking again");
      return std::nullopt;
    }
    auto it = json.find(kKey);
    if (it == json.end() || !it->is_string()) return std::nullopt;
    if (*it == "granted") return true;
    if (*it == "denied") return false;
  } catch (const std::exception& e) {
    Log::error(std::string("cannot read the stored permission answer: ") + e.what());
  }
  return std::nullopt;
}

void remember(bool granted) {
  gState.remembered = granted;
  try {
    nlohmann::json json = {{kKey, granted ? "granted" : "denied"}};
    DataFolder::writeFileAtomic(DataFolder::path() / kFile, json.dump() + "\n");
  } catch (const std::exception& e) {
    Log::error(std::string("cannot store the permission answer: ") + e.what());
  }
}

std::optional<bool> windowAnswer() {
  if (!gState.loaded) {
    gState.remembered = loadRemembered();
    gState.loaded = true;
  }
  return gState.remembered;
}

void deliver(bool granted, Pending p) {
  auto& reaction = granted ? p.onGranted : p.onDenied;
  if (reaction) MainLoopQueue::post(std::move(reaction));
}

void answerAll(bool granted) {
  std::vector<Pending> waiting;
  waiting.swap(gState.waiting);
  for (auto& p : waiting) deliver(granted, std::move(p));
}

void askUser() {
  ++gState.asked;
  if (!gState.prompt) {
    Log::error("record audio permission: no prompt to ask with, treating it as denied");
    answerAll(false);
    return;
  }
  uint64_t generation = gState.generation;
  auto answered = std::make_shared<bool>(false);
  gState.prompt->show(Permission::kQuestion, Permission::kAllow, Permission::kDeny,
                      [generation, answered](bool allowed) {
                        if (*answered || generation != gState.generation) return;
                        *answered = true;
                        remember(allowed);
                        answerAll(allowed);
                      });
}
}  // namespace

bool Permission::isGranted() {
  switch (gState.mode) {
    case Mode::Granted:
      return true;
    case Mode::Denied:
      return false;
    case Mode::AskGrant:
      return gState.askGranted;
    case Mode::AskDeny:
      return false;
    case Mode::Window:
      return windowAnswer().value_or(false);
  }
  return false;
}

void Permission::request(std::function<void()> onGranted, std::function<void()> onDenied) {
  Pending p{std::move(onGranted), std::move(onDenied)};
  switch (gState.mode) {
    case Mode::Granted:
      return deliver(true, std::move(p));
    case Mode::Denied:
      return deliver(false, std::move(p));
    case Mode::AskGrant:
      if (!gState.askGranted) ++gState.asked;
      gState.askGranted = true;
      return deliver(true, std::move(p));
    case Mode::AskDeny:
      ++gState.asked;
      return deliver(false, std::move(p));
    case Mode::Window:
      if (auto known = windowAnswer()) return deliver(*known, std::move(p));
      gState.waiting.push_back(std::move(p));
      if (gState.waiting.size() == 1) askUser();  // one prompt answers every waiting request
      return;
  }
}

void Permission::setMode(Mode mode) {
  gState.mode = mode;
  gState.askGranted = false;
  gState.loaded = false;
  gState.remembered.reset();
  gState.waiting.clear();
  gState.asked = 0;
  ++gState.generation;
}

Permission::Mode Permission::mode() { return gState.mode; }
void Permission::setPrompt(PermissionPrompt* prompt) { gState.prompt = prompt; }
int Permission::timesAsked() { return gState.asked; }

}  // namespace gb
