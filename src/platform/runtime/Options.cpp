/*
 * Turns the argument list into an Options value in one pass from left to right. parse checks each
 * value as it meets it and stops at the first bad argument, returning a message beside the options
 * read so far. A repeated flag overwrites its earlier value, except --store, which appends.
 * Nothing is acted on here: --help and --version only set fields for the caller.
 */
#include "platform/runtime/Options.h"

#include <charconv>

#include "platform/math/NumberText.h"

namespace gb {
namespace {

// The whole string must be used up: "60x" converts to 60 but leaves p at the "x" and fails. out
// may already be written by then, so a caller must not use it after false.
template <class T>
bool toNumber(const std::string& s, T& out) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size();
}

// Chosen over the template for double, so that it goes through parseDouble, which also works where
// the library lacks floating-point from_chars. out is left alone on failure.
bool toNumber(const std::string& s, double& out) {
  auto v = parseDouble(s);
  if (v) out = *v;
  return v.has_value();
}

// Checks only the form of the value; a named WAV file is not opened here. The range test also
// refuses "tone:nan", because comparisons with NaN are false.
bool validMic(const std::string& m) {
  if (m == "silence") return true;
  if (m.rfind("tone:", 0) == 0) {
    double a;
    return toNumber(m.substr(5), a) && a >= 0 && a <= 1;
  }
  // The size test comes first: it demands a name before ".wav" and keeps the subtraction from
  // wrapping on shorter text.
  return m.size() > 4 && m.substr(m.size() - 4) == ".wav";
}

}  // namespace

// Nothing ties this text to parse or to the defaults in Options, so a flag changed there must be
// changed here too.
std::string Options::usage() {
  return R"(usage: glimmerbox [options]
  --headless                 run without a window, on the virtual clock
  --script FILE              run a script of commands (headless, or in a window at normal speed)
  --screenshots DIR          folder for the script's screenshots
  --size WxH                 screen size in pixels (headless default 1080x1920; a window fits the display)
  --fps N                    the virtual frame rate (default 60)
  --seed N                   seed of the random source (default 1 headless, the clock in a window)
  --lang CODE                the system language (default: from the locale)
  --data-dir DIR             the persistent data folder (default: $XDG_DATA_HOME/glimmerbox)
  --assets DIR               the folder of pictures, sounds, fonts and the scene
  --scene FILE               the scene file (default: scene/glimmerbox.json among the assets)
  --permission MODE          granted, denied, ask-grant (default) or ask-deny, headless
  --ads MODE                 fill (default), nofill or second-only
  --mic SOURCE               silence (default), tone:AMPLITUDE or FILE.wav, headless
  --store KEY=VALUE          write a key before the scene starts (repeatable)
  --record-audio FILE.wav    write everything played to a WAV file, headless
  --draw-every-frame         draw every headless frame, not only those whose pixels are read
  --editor-run               share and save only log what they would do
  --monkey N                 send N random events and check the app's invariants, headless
  --version                  print the version
  --help                     print this text
)";
}

std::pair<Options, std::optional<std::string>> Options::parse(const std::vector<std::string>& args) {
  Options o;
  auto bad = [&](std::string msg) { return std::pair{o, std::optional<std::string>(std::move(msg))}; };
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Advances the loop's own i, so the argument taken as a value is not read again as a flag. It
    // is taken as it stands, even when it starts with a dash.
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) return false;
      out = args[++i];
      return true;
    };
    std::string v;
    if (a == "--headless") o.headless = true;
    else if (a == "--help" || a == "-h") o.help = true;
    else if (a == "--version") o.version = true;
    else if (a == "--draw-every-frame") o.drawEveryFrame = true;
    else if (a == "--editor-run") o.editorRun = true;
    else if (a == "--script" || a == "--screenshots" || a == "--lang" || a == "--data-dir" || a == "--assets" ||
             a == "--scene" || a == "--record-audio") {
      // An empty value is refused because an empty field is how an option that was not given
      // looks. The chain below ends in recordAudio without a test, so a flag added to this branch
      // needs its own arm there.
      if (!value(v) || v.empty()) return bad(a + " needs a value");
      (a == "--script" ? o.script : a == "--screenshots" ? o.screenshots : a == "--lang" ? o.lang
       : a == "--data-dir" ? o.dataDir : a == "--assets" ? o.assetsDir : a == "--scene" ? o.scene : o.recordAudio) = v;
    } else if (a == "--size") {
      if (!value(v)) return bad("--size needs WxH");
      // Splits at the first "x": "1080x1920x2" leaves "1920x2" for the height, which toNumber
      // refuses.
      auto x = v.find('x');
      if (x == std::string::npos || !toNumber(v.substr(0, x), o.width) || !toNumber(v.substr(x + 1), o.height) ||
          o.width < 16 || o.height < 16 || o.width > 8192 || o.height > 8192)
        return bad("--size needs WxH between 16 and 8192, found \"" + v + "\"");
      // width and height have defaults, so their values alone cannot show whether --size was
      // given; seedGiven does the same for the seed.
      o.sizeGiven = true;
    } else if (a == "--fps") {
      if (!value(v) || !toNumber(v, o.fps) || o.fps < 1 || o.fps > 1000) return bad("--fps needs a number from 1 to 1000");
    } else if (a == "--seed") {
      if (!value(v) || !toNumber(v, o.seed)) return bad("--seed needs a whole number");
      o.seedGiven = true;
    } else if (a == "--monkey") {
      // toNumber accepts a minus sign for this signed field, hence the separate test.
      if (!value(v) || !toNumber(v, o.monkey) || o.monkey < 0) return bad("--monkey needs a count of events");
    } else if (a == "--permission") {
      if (!value(v) || (v != "granted" && v != "denied" && v != "ask-grant" && v != "ask-deny"))
        return bad("--permission needs granted, denied, ask-grant or ask-deny");
      o.permission = v;
    } else if (a == "--ads") {
      if (!value(v) || (v != "fill" && v != "nofill" && v != "second-only"))
        return bad("--ads needs fill, nofill or second-only");
      o.ads = v;
    } else if (a == "--mic") {
      if (!value(v) || !validMic(v)) return bad("--mic needs silence, tone:AMPLITUDE (0 to 1) or FILE.wav");
      o.mic = v;
    } else if (a == "--store") {
      // A missing value and a value without "=" both end as npos and share one message. "k=a=b"
      // stores "a=b" under "k", and "k=" stores an empty value; only an empty key is refused.
      auto eq = value(v) ? v.find('=') : std::string::npos;
      if (eq == std::string::npos || eq == 0) return bad("--store needs KEY=VALUE");
      o.store.emplace_back(v.substr(0, eq), v.substr(eq + 1));
    } else {
      return bad("unknown option \"" + a + "\" (see --help)");
    }
  }
  // Each option has been checked only by itself: a headless-only one such as --mic is accepted
  // without --headless.
  return {o, std::nullopt};
}

}  // namespace gb
