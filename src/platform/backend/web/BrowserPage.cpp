/*
 * Carries calls between the program and the script of its page. Outward, each BrowserPage method
 * hands plain pointers and sizes to a script function, which copies strings and bytes before it
 * uses them. Inward, the page calls the exported gb_web_ functions, which run a stored function
 * pointer or find a waiting microphone answer by its number. The page's listeners go in once, at
 * the first onInput() or onBack(), and an event whose handler is not set is ignored.
 */
#include "platform/backend/web/BrowserPage.h"

#include <emscripten.h>

#include <map>
#include <utility>

#include "platform/rx/MainLoopQueue.h"

// The page's side. Bytes are copied out of the shared heap: a Blob takes no shared memory.
// clang-format off
EM_JS(void, gbjs_listen, (), {
  var wake = function() { Module['_gb_web_input'](); };
  ['pointerdown', 'pointermove', 'pointerup', 'touchstart', 'touchmove', 'touchend', 'keydown', 'keyup',
   'wheel', 'resize', 'focus', 'visibilitychange'].forEach(function(t) {
    // The capture phase sees an event before a handler further down can stop it; passive promises
    // not to cancel it, so scrolling need not wait for this listener.
    window.addEventListener(t, wake, {capture: true, passive: true});
  });
  // The browser's back button is the app's back key: a history entry of our own catches it.
  history.pushState({glimmerbox: true}, "");
  window.addEventListener('popstate', function() {
    // Going back used up our entry. Without a new one the next press would leave the page.
    history.pushState({glimmerbox: true}, "");
    Module['_gb_web_back']();
  });
});

EM_JS(void, gbjs_open, (const char* url), {
  window.open(UTF8ToString(url), '_blank', 'noopener');
});

// The click only starts the download, so the blob's address is kept for ten seconds before it is
// revoked.
EM_JS(void, gbjs_download, (const uint8_t* bytes, int size, const char* name, const char* type), {
  var blob = new Blob([new Uint8Array(wasmMemory.buffer, bytes, size).slice()], {type: UTF8ToString(type)});
  var a = document.createElement('a');
  a.href = URL.createObjectURL(blob);
  a.download = UTF8ToString(name);
  document.body.appendChild(a);
  a.click();
  a.remove();
  setTimeout(function() { URL.revokeObjectURL(a.href); }, 10000);
});

// Text and picture go into one share when the browser accepts both. Without a usable share
// function, or when sharing fails, the fallback handles each on its own.
EM_JS(void, gbjs_share, (const char* textPtr, const uint8_t* bytes, int size, const char* namePtr), {
  var text = UTF8ToString(textPtr);
  var name = UTF8ToString(namePtr);
  var png = size > 0 ? new Uint8Array(wasmMemory.buffer, bytes, size).slice() : null;
  var fallback = function() {
    if (text && navigator.clipboard) navigator.clipboard.writeText(text).catch(function() {});
    if (png) {
      var blob = new Blob([png], {type: 'image/png'});
      var a = document.createElement('a');
      a.href = URL.createObjectURL(blob);
      a.download = name;
      document.body.appendChild(a);
      a.click();
      a.remove();
    }
    if (Module['gbShared']) Module['gbShared']('fallback');
  };
  var data = {text: text};
  if (png && typeof File === 'function') data.files = [new File([png], name, {type: 'image/png'})];
  if (navigator.share && (!navigator.canShare || navigator.canShare(data))) {
    // An AbortError means that the user closed the sheet, so nothing is copied or downloaded then.
    navigator.share(data).then(function() {
      if (Module['gbShared']) Module['gbShared']('share');
    }, function(e) { if (e && e.name !== 'AbortError') fallback(); });
  } else {
    fallback();
  }
});

EM_JS(void, gbjs_vibrate, (const double* pattern, int count), {
  if (!navigator.vibrate) return;
  var p = [];
  for (var i = 0; i < count; ++i) p.push(new Float64Array(wasmMemory.buffer, pattern, count)[i]);
  navigator.vibrate(p);
});

// A browser without microphone access answers no at once, through the same route as a refusal.
EM_JS(void, gbjs_ask_microphone, (int id), {
  var answer = function(yes) { Module['_gb_web_microphone_answer'](id, yes ? 1 : 0); };
  if (!navigator.mediaDevices || !navigator.mediaDevices.getUserMedia) return answer(false);
  navigator.mediaDevices.getUserMedia({audio: true}).then(function(stream) {
    // The stream was opened only to bring up the prompt; stopping its tracks releases the
    // microphone again.
    stream.getTracks().forEach(function(t) { t.stop(); });
    answer(true);
  }, function() { answer(false); });
});

EM_JS(void, gbjs_frame_shown, (), {
  Module['gbFrames'] = (Module['gbFrames'] || 0) + 1;
  if (Module['gbFrames'] === 1) {
    Module['gbFirstFrameMs'] = performance.now();
    if (Module['gbFirstFrame']) Module['gbFirstFrame']();
  }
});

EM_JS(void, gbjs_ended, (), {
  if (Module['gbEnded']) Module['gbEnded']();
});
// clang-format on

namespace gb {
namespace {
void (*gWake)() = nullptr;
void (*gBack)() = nullptr;
bool gListening = false;

// Installing twice would run each handler twice per event and push a second history entry.
void listen() {
  if (!gListening) gbjs_listen();
  gListening = true;
}
int gNextAsk = 0;
// Answers still awaited, by number: the script can carry a number through its promise, but not a
// C++ function.
std::map<int, std::function<void(bool)>> gAsks;
}  // namespace
}  // namespace gb


extern "C" {
EMSCRIPTEN_KEEPALIVE void gb_web_input() {
  if (gb::gWake) gb::gWake();
}
// A back press is no input event in the list above, so it wakes the loop itself; a paused loop
// would not notice it.
EMSCRIPTEN_KEEPALIVE void gb_web_back() {
  if (gb::gBack) gb::gBack();
  gb_web_input();
}
EMSCRIPTEN_KEEPALIVE void gb_web_microphone_answer(int id, int allowed) {
  auto it = gb::gAsks.find(id);
  if (it == gb::gAsks.end()) return;
  // Taken out of the map before it is posted, so a second answer with the same number finds
  // nothing. The queue runs it later, outside the promise's callback.
  auto answer = std::move(it->second);
  gb::gAsks.erase(it);
  gb::MainLoopQueue::post([answer = std::move(answer), allowed] { answer(allowed != 0); });
}
}

namespace gb {

void BrowserPage::onInput(void (*wake)()) {
  gWake = wake;
  listen();
}

void BrowserPage::onBack(void (*back)()) {
  gBack = back;
  listen();
}

void BrowserPage::openInNewTab(const std::string& url) { gbjs_open(url.c_str()); }

void BrowserPage::share(const std::string& text, std::span<const uint8_t> png, const std::string& fileName) {
  gbjs_share(text.c_str(), png.data(), int(png.size()), fileName.c_str());
}

void BrowserPage::download(std::span<const uint8_t> bytes, const std::string& fileName, const std::string& type) {
  gbjs_download(bytes.data(), int(bytes.size()), fileName.c_str(), type.c_str());
}

void BrowserPage::vibrate(const std::vector<int64_t>& pattern) {
  // The script reads the pattern as 64-bit floats, so the integers are converted first.
  std::vector<double> ms(pattern.begin(), pattern.end());
  if (ms.empty()) ms.push_back(0);  // 0 stops a vibration
  gbjs_vibrate(ms.data(), int(ms.size()));
}

void BrowserPage::askMicrophone(std::function<void(bool allowed)> answer) {
  int id = ++gNextAsk;
  gAsks.emplace(id, std::move(answer));
  gbjs_ask_microphone(id);
}

void BrowserPage::frameShown() { gbjs_frame_shown(); }

void BrowserPage::ended() { gbjs_ended(); }

}  // namespace gb
