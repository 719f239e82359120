/*
 * Decides each permission request by the current mode and posts the matching reaction to the main
 * loop queue. In Window mode a request first looks for a stored answer; without one it waits in
 * its permission's list while the prompt is up, and the user's choice is stored and then delivered
 * to the whole list. All state sits in one unlocked object, so every call belongs on the main
 * loop. setMode clears that state except the prompt pointer.
 */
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
using Kind = Permission::Kind;
constexpr const char* kFile = "permissions.json";

struct Pending {
  std::function<void()> onGranted, onDenied;
};

// One permission's grant, answer and waiting requests.
struct Grant {
  bool askGranted = false;
  std::optional<bool> remembered;  // Window mode: the user's answer, once loaded or given
  // Kept apart from the answer, since an empty answer after loading means that the file held none.
  bool loaded = false;
  std::vector<Pending> waiting;  // requests made while the prompt is up
  int asked = 0;
};

// Main loop only, like the requests that reach it.
struct State {
  Permission::Mode mode = Permission::Mode::Granted;
  PermissionPrompt* prompt = nullptr;
  Grant grants[2];          // by Kind
  uint64_t generation = 0;  // answers of a prompt from before setMode are dropped
};
State gState;

Grant& grant(Kind kind) { return gState.grants[int(kind)]; }
const char* keyOf(Kind kind) { return kind == Kind::RecordAudio ? "record_audio" : "write_storage"; }
const char* questionOf(Kind kind) {
  return kind == Kind::RecordAudio ? Permission::kQuestion : Permission::kStorageQuestion;
}

nlohmann::json readAnswers() {
  auto path = DataFolder::path() / kFile;
  auto bytes = DataFolder::readFile(path);
  if (!bytes) return nlohmann::json::object();
  // The last argument turns exceptions off: malformed text yields a discarded value, which the
  // next check catches.
  auto json = nlohmann::json::parse(bytes->begin(), bytes->end(), nullptr, false);
  if (json.is_discarded() || !json.is_object()) {
    Log::error(path.string() + ": not a permissions file, asking again");
    return nlohmann::json::object();
  }
  return json;
}

std::optional<bool> loadRemembered(Kind kind) {
  try {
    auto json = readAnswers();
    auto it = json.find(keyOf(kind));
    // A missing key, a value that is no string or an unknown word all count as no answer, so the
    // user is asked.
    if (it == json.end() || !it->is_string()) return std::nullopt;
    if (*it == "granted") return true;
    if (*it == "denied") return false;
  } catch (const std::exception& e) {
    Log::error(std::string("cannot read the stored permission answer: ") + e.what());
  }
  return std::nullopt;
}

void remember(Kind kind, bool granted) {
  // Set before the file is written: if storing fails, the answer still holds until setMode resets
  // the grant.
  grant(kind).remembered = granted;
  try {
    nlohmann::json json = readAnswers();  // the other permissions' answers stay
    json[keyOf(kind)] = granted ? "granted" : "denied";
    DataFolder::writeFileAtomic(DataFolder::path() / kFile, json.dump() + "\n");
  } catch (const std::exception& e) {
    Log::error(std::string("cannot store the permission answer: ") + e.what());
  }
}

std::optional<bool> windowAnswer(Kind kind) {
  Grant& g = grant(kind);
  if (!g.loaded) {
    g.remembered = loadRemembered(kind);
    g.loaded = true;
  }
  return g.remembered;
}

void deliver(bool granted, Pending p) {
  auto& reaction = granted ? p.onGranted : p.onDenied;
  // A caller may leave either reaction empty; nothing is queued for it then.
  if (reaction) MainLoopQueue::post(std::move(reaction));
}

void answerAll(Kind kind, bool granted) {
  std::vector<Pending> waiting;
  // Emptying the list first lets a later request start again at size one, which is what triggers a
  // prompt.
  waiting.swap(grant(kind).waiting);
  for (auto& p : waiting) deliver(granted, std::move(p));
}

void askUser(Kind kind) {
  ++grant(kind).asked;
  if (!gState.prompt) {
    Log::error(std::string(keyOf(kind)) + " permission: no prompt to ask with, treating it as denied");
    // This denial is not remembered, so the next request tries again and may find a prompt by
    // then.
    answerAll(kind, false);
    return;
  }
  uint64_t generation = gState.generation;
  // Shared because std::function may be copied: every copy of the callback must see the same flag,
  // so that a second call does nothing.
  auto answered = std::make_shared<bool>(false);
  gState.prompt->show(questionOf(kind), Permission::kAllow, Permission::kDeny,
                      [kind, generation, answered](bool allowed) {
                        // If setMode ran while the prompt was up, the numbers differ, and the late
                        // answer is neither stored nor given to requests made since.
                        if (*answered || generation != gState.generation) return;
                        *answered = true;
                        // Before the delivery, so that isGranted already agrees with the answer
                        // when a reaction runs.
                        remember(kind, allowed);
                        answerAll(kind, allowed);
                      });
}
}  // namespace

bool Permission::isGranted(Kind kind) {
  switch (gState.mode) {
    case Mode::Granted:
      return true;
    case Mode::Denied:
      return false;
    case Mode::AskGrant:
      return grant(kind).askGranted;
    case Mode::AskDeny:
      return false;
    case Mode::Window:
      // A question still open reads as not granted; checking never brings up the prompt.
      return windowAnswer(kind).value_or(false);
  }
  return false;
}

void Permission::request(std::function<void()> onGranted, std::function<void()> onDenied, Kind kind) {
  Pending p{std::move(onGranted), std::move(onDenied)};
  Grant& g = grant(kind);
  switch (gState.mode) {
    case Mode::Granted:
      return deliver(true, std::move(p));
    case Mode::Denied:
      return deliver(false, std::move(p));
    case Mode::AskGrant:
      // Only the request that obtains the grant counts: three requests in a row leave the count at
      // 1, where AskDeny would reach 3.
      if (!g.askGranted) ++g.asked;
      g.askGranted = true;
      return deliver(true, std::move(p));
    case Mode::AskDeny:
      ++g.asked;
      return deliver(false, std::move(p));
    case Mode::Window:
      if (auto known = windowAnswer(kind)) return deliver(*known, std::move(p));
      g.waiting.push_back(std::move(p));
      // The request must be in the list before this call, because askUser answers the list at once
      // when there is no prompt.
      if (g.waiting.size() == 1) askUser(kind);  // one prompt answers every waiting request
      return;
  }
}

void Permission::setMode(Mode mode) {
  gState.mode = mode;
  // Waiting requests are discarded without either reaction. The loaded flag goes too, so Window
  // mode reads the file again; the file itself stays.
  for (Grant& g : gState.grants) g = Grant{};
  ++gState.generation;
}

Permission::Mode Permission::mode() { return gState.mode; }
void Permission::setPrompt(PermissionPrompt* prompt) { gState.prompt = prompt; }
int Permission::timesAsked(Kind kind) { return grant(kind).asked; }

}  // namespace gb
