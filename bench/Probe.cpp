// The figures that are not frame times. Each command prints table rows, tab-separated:
// figure, value, budget, verdict (ok / over / -).
//   glimmerbox_probe tap-to-sound
//   glimmerbox_probe audio-buffer
//   glimmerbox_probe mixer
//   glimmerbox_probe startup PROGRAM BARE_PROGRAM RUNS
//   glimmerbox_probe idle PROGRAM SECONDS
//   glimmerbox_probe rest SECONDS            (every screen in a window, silent and with a sound)
//   glimmerbox_probe renderers SECONDS       (CPU per frame in a window on five screens, GL against the default)
//   glimmerbox_probe rss PROGRAM TOUR_SCRIPT
//   glimmerbox_probe footprint PROGRAM BARE_PROGRAM   (a window on the menu against bare SDL's)
//   glimmerbox_probe frames SCREEN COUNT     (for callgrind: the three phases of COUNT frames)
//   glimmerbox_probe share-frames            (the frames of a share and of a save, every frame drawn;
//                                             under callgrind --collect-atstart=no, a dump of each
//                                             of the first frames at rest and after each tap)
#include <sys/resource.h>
#include <unistd.h>
#include <valgrind/callgrind.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "ChildRun.h"
#include "harness/BenchApp.h"
#include "harness/FrameMeter.h"
#include "harness/Screens.h"
#include "platform/Error.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/Mixer.h"
#include "platform/backend/headless/OfflineAudio.h"
#include "platform/backend/sdl/SdlAudioOutput.h"
#include "platform/device/Application.h"
#include "platform/device/Clock.h"
#include "platform/rx/MainLoopQueue.h"
#include "platform/driver/Selector.h"

namespace gb::bench {
namespace {

void row(const std::string& figure, const std::string& value, const std::string& budget, const char* verdict) {
  std::printf("%s\t%s\t%s\t%s\n", figure.c_str(), value.c_str(), budget.c_str(), verdict);
  std::fflush(stdout);
}

std::string fmt(const char* f, double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, f, v);
  return buf;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// A folder that goes away with the probe.
struct Scratch {
  std::filesystem::path path;
  Scratch() {
    std::string p = (std::filesystem::temp_directory_path() / "glimmerbox-probe-XXXXXX").string();
    if (!mkdtemp(p.data())) throw Error("no scratch folder");
    path = p;
  }
  ~Scratch() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
};

// A board button's pointer-up to the first sample of its clip in the output, less the clip's own
// silence before its first sample.
int tapToSound() {
  BenchApp bench(screenNamed("board").flags);
  App& app = bench.app();
  bench.run(screenNamed("board").setup);
  OfflineAudio* out = app.offlineAudio();
  if (!out) throw Error("the headless app has no offline output");
  out->keepPlayed();
  const double step = 1.0 / 60;
  const int frameSamples = int(std::lround(AudioClip::kRate * step));
  const int budget = SdlAudioOutput::kFrames + frameSamples;
  std::vector<std::pair<std::string, std::string>> taps{
      {"", "@GameMode.groupTransL[0]/#0"}, {"", "@GameMode.groupTransL[0]/#3"},
      {"@GameMode.groupBtnL[1]", "@GameMode.groupTransL[1]/#0"}, {"@GameMode.groupBtnL[2]", "@GameMode.groupTransL[2]/#2"},
      {"@GameMode.groupBtnL[3]", "@GameMode.groupTransL[3]/List/#0"}};
  long worst = 0;
  for (auto& [tab, button] : taps) {
    if (!tab.empty()) bench.run("tap " + tab + "\nwait 0.3\n");
    bench.run("wait 2.5\n");  // what played before has ended
    Node* el = resolveSelector(app.scene(), button);
    Vec2 p = app.pointInElement(*el, {0.5f, 0.5f});
    app.pointerDown(p);
    app.runFrames(1);
    uint64_t up = out->totalFrames();
    app.pointerUp(p);
    std::optional<uint64_t> first;
    for (int i = 0; i < 30 && !(first = out->firstNonZeroAfter(up)); ++i) app.runFrames(1);
    if (!first) throw Error("no sound after a tap on " + button);
    long lead = 0;
    for (AudioSource* s : app.scene().findAll<AudioSource>())
      if (s->isPlaying() && s->clip()) {
        std::vector<float> samples = s->clip()->samples().floats();
        auto nz = std::find_if(samples.begin(), samples.end(), [](float v) { return v != 0.0f; });
        lead = long(nz - samples.begin());
      }
    long latency = long(*first - up) - lead;
    worst = std::max(worst, latency);
    row("tap to sound: " + button, std::to_string(latency) + " samples", "", "-");
  }
  row("tap to sound, worst of " + std::to_string(taps.size()) + " board buttons",
      std::to_string(worst) + " samples (" + fmt("%.1f", worst * 1000.0 / AudioClip::kRate) + " ms)",
      "<= " + std::to_string(budget) + " (one buffer of " + std::to_string(SdlAudioOutput::kFrames) + " + one frame)",
      worst <= budget ? "ok" : "over");
  return 0;
}

// The mixer's cost of one playing channel, at the clip's own pitch and shifted, in the sound
// device's pulls: CPU time per second of sound.
int mixerCost() {
  constexpr int kChannels = 16, kSeconds = 20;
  // In 16-bit steps, as the stored sounds are: the clip is held as they are.
  std::vector<float> tone(AudioClip::kRate);
  for (size_t i = 0; i < tone.size(); ++i)
    tone[i] = float(std::round(0.5 * 32767 * std::sin(2 * M_PI * 441.0 * double(i) / AudioClip::kRate))) / 32768.0f;
  auto clip = AudioClip::fromSamples("tone", tone);
  for (float pitch : {1.0f, 2.75f}) {
    Mixer mixer;
    std::vector<std::unique_ptr<SoundChannel>> channels;
    for (int i = 0; i < kChannels; ++i) {
      channels.push_back(mixer.createChannel());
      channels.back()->setClip(clip);
      channels.back()->setLoop(true);
      channels.back()->setPitch(pitch);
      channels.back()->play();
    }
    std::vector<float> buf(size_t(SdlAudioOutput::kFrames));
    std::vector<double> perSecond;
    for (int s = 0; s < kSeconds; ++s) {
      auto t0 = std::chrono::steady_clock::now();
      for (int done = 0; done < AudioClip::kRate; done += int(buf.size())) mixer.mix(buf.data(), buf.size());
      perSecond.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    double perChannel = median(perSecond) / kChannels;
    row("mixer, one playing channel at pitch " + fmt("%g", pitch) + " (median of " + std::to_string(kSeconds) + " s of " +
            std::to_string(kChannels) + " channels)",
        fmt("%.0f us per s of sound", perChannel * 1e6) + fmt(" (%.2f %% of a core)", perChannel * 100), "< 1 %",
        perChannel < 0.01 ? "ok" : "over");
  }
  return 0;
}

int audioBuffer() {
  SdlAudioOutput out(Mixer::shared());
  int frames = out.bufferFrames();
  row("sound device buffer (" + out.driver() + " driver)", std::to_string(frames) + " frames", "<= 512",
      out.isOpen() && frames <= 512 ? "ok" : "over");
  return 0;
}

// A window on the video driver the environment names (an X server's, say), else on "dummy".
std::string videoDriver() {
  const char* d = std::getenv("SDL_VIDEODRIVER");
  return d && *d ? d : "dummy";
}
std::vector<std::string> windowEnv() { return {"SDL_VIDEODRIVER=" + videoDriver(), "SDL_AUDIODRIVER=dummy"}; }

// From the start of each program to its first present (the marker it writes then), and to its
// end, which is what a start-up figure meant before: the app's against the bare SDL program's.
int startup(const std::string& program, const std::string& bare, int runs) {
  Scratch scratch;
  std::filesystem::path script = scratch.path / "first-frame.gbs";
  std::ofstream(script) << "frames 1\nquit\n";
  std::vector<std::string> app{program, "--script", script.string(), "--data-dir", (scratch.path / "data").string(),
                               "--assets", BenchApp::dataDir().string(), "--store", "policy_accept=1"};
  std::vector<double> appPresent, barePresent, appTimes, bareTimes;
  auto run = [](const std::vector<std::string>& argv, const char* who, std::vector<double>& present,
                std::vector<double>& whole) {
    ChildResult r = runChild(argv, windowEnv(), true);
    if (r.exitCode != 0) throw Error(std::string(who) + " ended with code " + std::to_string(r.exitCode));
    if (r.firstPresentSeconds < 0) throw Error(std::string(who) + " ended without presenting a frame");
    present.push_back(r.firstPresentSeconds);
    whole.push_back(r.wallSeconds);
  };
  for (int i = 0; i < runs; ++i) {
    run(app, "the app", appPresent, appTimes);
    run({bare}, "the bare SDL program", barePresent, bareTimes);
  }
  double budget = videoDriver() == "dummy" ? 2 : 1.2;
  double p = median(appPresent), pb = median(barePresent);
  std::string runsText = " driver, median of " + std::to_string(runs) + ")";
  row("start-up to the first present, window (" + videoDriver() + runsText,
      fmt("%.1f ms", p * 1e3) + " vs bare SDL " + fmt("%.1f ms", pb * 1e3) + " = " + fmt("%.2f x", p / pb),
      fmt("<= %g x", budget), p <= budget * pb ? "ok" : "over");
  double a = median(appTimes), b = median(bareTimes);
  row("start-up, start to end of the program, window (" + videoDriver() + runsText,
      fmt("%.1f ms", a * 1e3) + " vs bare SDL " + fmt("%.1f ms", b * 1e3) + " = " + fmt("%.2f x", a / b), "", "-");
  return 0;
}

int idle(const std::string& program, double seconds) {
  Scratch scratch;
  Child app({program, "--data-dir", (scratch.path / "data").string(), "--assets", BenchApp::dataDir().string(),
             "--store", "policy_accept=1"},
            windowEnv());
  std::this_thread::sleep_for(std::chrono::milliseconds(2000));  // start-up and the menu's fade-in
  double c0 = app.cpuSecondsSoFar();
  auto t0 = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  double c1 = app.cpuSecondsSoFar();
  double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  app.terminate();
  ChildResult r = app.wait();
  double perSecond = (c1 - c0) / wall;
  row("CPU at rest on the menu, window (" + videoDriver() + " driver, " + fmt("%.0f s", seconds) + ")",
      fmt("%.1f ms per s", perSecond * 1e3) + fmt(" (%.1f %% of a core)", perSecond * 100), "waits for input",
      r.exitCode == 0 && perSecond < 0.05 ? "ok" : "over");
  return 0;
}

double processCpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  auto s = [](timeval t) { return double(t.tv_sec) + double(t.tv_usec) * 1e-6; };
  return s(u.ru_utime) + s(u.ru_stime);
}

// The window's own loop on a screen for `seconds`: CPU seconds per second of this process (the
// main loop, the sound device's thread, the ad networks' workers).
double cpuAtRest(BenchApp& bench, double seconds) {
  std::thread quit([seconds] {
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    MainLoopQueue::post([] { Application::requestQuit(); });
  });
  double c0 = processCpuSeconds();
  auto t0 = std::chrono::steady_clock::now();
  bench.app().run();
  double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  quit.join();
  return (processCpuSeconds() - c0) / wall;
}

// Every screen in a window, once silent and once with a looping sound started on top of it
// (the squeak screen plays its own loop in both): a sound must not make the window redraw.
int rest(double seconds) {
  for (const Screen& screen : screens()) {
    std::string figure = "CPU at rest, " + screen.name + ", window (" + videoDriver() + " driver)";
    // Recording draws the curve as the microphone hears, and only headless can it hear a script.
    if (std::find(screen.flags.begin(), screen.flags.end(), "--mic") != screen.flags.end()) continue;
    try {
      double silent = 0, sounding = 0;
      for (bool withSound : {false, true}) {
        BenchApp bench(screen.flags, true);
        bench.run(screen.setup);
        std::unique_ptr<SoundChannel> loop;
        if (withSound) {
          loop = Mixer::shared().createChannel();
          loop->setClip(AudioClip::fromSamples("bench-loop", std::vector<float>(AudioClip::kRate, 0.1f)));
          loop->setLoop(true);
          loop->play();
        }
        (withSound ? sounding : silent) = cpuAtRest(bench, seconds);
      }
      double ratio = silent > 0 ? sounding / silent : 0;
      row(figure, fmt("%.1f ms per s silent, ", silent * 1e3) + fmt("%.1f ms per s with a sound looping", sounding * 1e3) +
                      fmt(" (%.2f x)", ratio),
          "with a sound <= 1.5 x silent", ratio <= 1.5 ? "ok" : "over");
    } catch (const std::exception& e) {
      row(figure, std::string("failed: ") + e.what(), "", "over");
    }
  }
  return 0;
}

// CPU per drawn frame in a window, with the renderer the window chooses and with GL asked for:
// on a GL that rasterises on the CPU the window chooses SDL's software renderer. The frames are
// run one after the other (as a script runs them, paced by the window), so that every frame is
// drawn and presented whatever the screen's frame demand; an animated screen is measured in
// rounds, over its animation's frames only.
int renderers(double seconds) {
  for (const char* name : {"menu", "menu-fade", "board", "popup", "rewarded-video"}) {
    const Screen& screen = screenNamed(name);
    std::vector<double> perFrame;
    for (const char* driver : {"", "opengl"}) {
      std::string figure = std::string("CPU per frame in a window, ") + screen.name + " (" + videoDriver() + " driver, " +
                           (*driver ? "GL asked for" : "the window's choice") + ")";
      try {
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, driver);
        BenchApp bench(screen.flags, true);
        bench.run(screen.setup);
        App& app = bench.app();
        double cpu = 0, wall = 0;
        int frames = 0;
        while (wall < seconds) {
          int round = screen.roundFrames > 0 ? screen.roundFrames - 1 : 30;
          if (screen.roundFrames > 0) bench.run(screen.roundStart);  // the round's first frame, unmeasured
          double c0 = processCpuSeconds();
          auto t0 = std::chrono::steady_clock::now();
          app.runFrames(round);
          wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
          cpu += processCpuSeconds() - c0;
          frames += round;
          if (screen.roundFrames > 0) bench.run(screen.roundEnd);
        }
        perFrame.push_back(cpu / frames);
        row(figure, fmt("%.2f ms per frame", cpu * 1e3 / frames) + fmt(" at %.0f frames per s", frames / wall), "", "-");
      } catch (const std::exception& e) {
        row(figure, std::string("failed: ") + e.what(), "", "over");
      }
    }
    if (perFrame.size() == 2 && perFrame[0] > 0)
      row("CPU per frame in a window, " + screen.name + ": GL / the window's choice", fmt("%.2f", perFrame[1] / perFrame[0]),
          "", "-");
  }
  SDL_SetHint(SDL_HINT_RENDER_DRIVER, "");
  return 0;
}

int rss(const std::string& program, const std::string& tour) {
  Scratch scratch;
  ChildResult r = runChild({program, "--headless", "--script", tour, "--data-dir", (scratch.path / "data").string(),
                            "--assets", BenchApp::dataDir().string(), "--screenshots", (scratch.path / "shots").string()},
                           {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy", "LANG=en_US.UTF-8",
                            "XDG_PICTURES_DIR=" + (scratch.path / "Pictures").string()});
  // A tour that stops early still shows the memory up to there; the row says so.
  std::string note = r.exitCode == 0 ? "" : " (the tour failed with code " + std::to_string(r.exitCode) + ")";
  row("peak resident memory during the tour", fmt("%.1f MiB", r.peakKiB / 1024.0) + fmt(" (%.1f s of CPU)", r.cpuSeconds) + note,
      "", r.exitCode == 0 ? "-" : "over");
  return 0;
}

// Resident memory of a window on the menu once it settled (start-up, the fade-in, the pictures
// decoded), on SDL's software renderer, against the bare SDL program's window after its frame.
int footprint(const std::string& program, const std::string& bare) {
  Scratch scratch;
  std::vector<std::string> env = windowEnv();
  env.push_back("SDL_RENDER_DRIVER=software");
  auto settled = [&](const std::vector<std::string>& argv) {
    Child child(argv, env);
    std::this_thread::sleep_for(std::chrono::milliseconds(3000));
    long kib = child.residentKiB();
    child.terminate();
    ChildResult r = child.wait();
    if (r.exitCode != 0) throw Error(argv[0] + " ended with code " + std::to_string(r.exitCode));
    return kib;
  };
  long app = settled({program, "--data-dir", (scratch.path / "data").string(), "--assets", BenchApp::dataDir().string(),
                      "--store", "policy_accept=1"});
  long ref = settled({bare, "--stay"});
  double ratio = double(app) / double(ref);
  row("resident memory, window on the menu (" + videoDriver() + " driver, software renderer)",
      fmt("%.1f MiB", app / 1024.0) + fmt(" vs bare SDL %.1f MiB", ref / 1024.0) + fmt(" = %.1f x", ratio), "<= 2 x bare SDL",
      ratio <= 2 ? "ok" : "over");
  return 0;
}

int frames(const std::string& screen, int count) {
  FrameMeter meter(screenNamed(screen), 2);
  for (int i = 0; i < count; ++i) meter.measure();
  return 0;
}

int usage() {
  std::fputs(
      "usage: glimmerbox_probe tap-to-sound | audio-buffer | mixer | startup PROGRAM BARE RUNS |\n"
      "       idle PROGRAM SECONDS | rest SECONDS | renderers SECONDS | rss PROGRAM TOUR | footprint PROGRAM BARE |\n"
      "       frames SCREEN COUNT | share-frames\n",
      stderr);
  return 2;
}

// A share and a save of the person scan's result: each frame from the tap until the picture is
// out (a second and a half), against the median frame of the same screen at rest. Every frame
// is drawn and paced, as in a window; the pictures go to a scratch pictures folder.
int shareFrames() {
  std::string pictures = (std::filesystem::temp_directory_path() / "glimmerbox-bench-pictures-XXXXXX").string();
  if (!mkdtemp(pictures.data())) throw Error("no scratch folder can be made in " + pictures);
  setenv("XDG_PICTURES_DIR", pictures.c_str(), 1);
  using Clock = std::chrono::steady_clock;
  for (auto [flow, button] : {std::pair{"share", "~Game.btnShare"}, std::pair{"save", "~Game.btnSaveImage"}}) {
    BenchApp bench({"--store", "policy_accept=1", "--ads", "nofill", "--permission", "granted", "--mic", "tone:0.3",
                    "--draw-every-frame"});
    App& app = bench.app();
    bench.run("wait 1\ntap /Canvas/Menu/Play\nwait 0.6\ntap /Canvas/Choose/Modes/Person\nwait 0.6\n"
              "hold @GameMode.recordBtnImage 0.8\nwait 2.5\nexpect @GameMode.playBtn visible true\n");
    // Paced at 60 frames a second as a window is, so that the picture's thread has the real time
    // that the frames stand for.
    // Under callgrind a frame with a name is counted alone, in a dump of that name.
    auto frame = [&app](const std::string& name = {}) {
      auto t0 = Clock::now();
      if (!name.empty()) CALLGRIND_TOGGLE_COLLECT;
      app.runFrames(1);
      if (!name.empty()) {
        CALLGRIND_TOGGLE_COLLECT;
        if (RUNNING_ON_VALGRIND) CALLGRIND_DUMP_STATS_AT(name.c_str());
      }
      double cost = std::chrono::duration<double>(Clock::now() - t0).count();
      std::this_thread::sleep_until(t0 + std::chrono::microseconds(16667));
      return cost;
    };
    std::vector<double> rest;
    for (int i = 0; i < 90; ++i) rest.push_back(frame(i < 20 ? std::string(flow) + " rest " + std::to_string(i + 1) : ""));
    // The dearest of the frames after a tap on `selector`, the tap's own frames included.
    auto afterTap = [&](const std::string& selector, const char* name) {
      Node* el = resolveSelector(app.scene(), selector);
      Vec2 p = app.pointInElement(*el, {0.5f, 0.5f});
      app.pointerDown(p);
      app.runFrames(1);
      app.pointerUp(p);
      std::vector<double> after;
      for (int i = 0; i < 90; ++i) after.push_back(frame(i < 30 ? std::string(flow) + " " + name + " " + std::to_string(i + 1) : ""));
      auto worst = std::max_element(after.begin(), after.end());
      if (std::getenv("GB_BENCH_SHARE_FRAMES"))
        for (size_t i = 0; i < after.size(); ++i) std::fprintf(stderr, "%s frame %zu: %.2f ms\n", selector.c_str(), i + 1, after[i] * 1e3);
      return std::pair{*worst, int(worst - after.begin() + 1)};
    };
    // Any tap that changes what the screen shows draws a whole frame, which the frames at rest
    // skip: the play button's press, tinted while held, is that reference.
    auto [press, pressFrame] = afterTap("@GameMode.playBtn", "tap");
    for (int i = 0; i < 150; ++i) frame();  // its sound ends
    auto [worst, worstFrame] = afterTap(button, "request");
    double m = median(rest);
    row(std::string("frames of a ") + flow + " on the person result, dearest / a plain tap's dearest",
        fmt("%.2f", press > 0 ? worst / press : 0) + fmt(" (%.1f ms", worst * 1e3) +
            fmt(" in frame %.0f after the tap", double(worstFrame)) + fmt(" against %.1f ms", press * 1e3) +
            fmt(" in frame %.0f of a tap on the play button)", double(pressFrame)),
        "<= 1.5", press > 0 && worst / press <= 1.5 ? "ok" : "over");
    row(std::string("frames of a ") + flow + " on the person result, dearest / median at rest",
        fmt("%.2f", m > 0 ? worst / m : 0) + fmt(" (median %.1f ms, a frame whose picture is kept)", m * 1e3), "", "-");
  }
  std::filesystem::remove_all(pictures);
  return 0;
}


}  // namespace
}  // namespace gb::bench

int main(int argc, char** argv) {
  using namespace gb::bench;
  std::vector<std::string> a(argv + 1, argv + argc);
  try {
    if (a.size() == 1 && a[0] == "tap-to-sound") return tapToSound();
    if (a.size() == 1 && a[0] == "audio-buffer") return audioBuffer();
    if (a.size() == 1 && a[0] == "mixer") return mixerCost();
    if (a.size() == 4 && a[0] == "startup") return startup(a[1], a[2], std::max(1, std::atoi(a[3].c_str())));
    if (a.size() == 3 && a[0] == "idle") return idle(a[1], std::max(1.0, std::atof(a[2].c_str())));
    if (a.size() == 3 && a[0] == "rss") return rss(a[1], a[2]);
    if (a.size() == 3 && a[0] == "footprint") return footprint(a[1], a[2]);
    if (a.size() == 2 && a[0] == "rest") return rest(std::max(0.5, std::atof(a[1].c_str())));
    if (a.size() == 2 && a[0] == "renderers") return renderers(std::max(0.5, std::atof(a[1].c_str())));
    if (a.size() == 3 && a[0] == "frames") return frames(a[1], std::max(1, std::atoi(a[2].c_str())));
    if (a.size() == 1 && a[0] == "share-frames") return shareFrames();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "glimmerbox_probe: %s\n", e.what());
    return 1;
  }
  return usage();
}
