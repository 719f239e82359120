#!/usr/bin/env python3
"""The browser build's page in headless Chromium, as a phone user meets it.

    page_test.py CASE --page DIR --native PROGRAM --source DIR --work DIR

PROGRAM is the desktop build's glimmerbox: its headless runs give the screenshots the page must
match and the places of the elements to tap. Cases:
  tour      the tour run in the page by its URL parameter: every screenshot within the tolerance
            below of the desktop's
  reload    the accepted policy and a switched-off sound survive a reload
  audio     a tap starts the sound, and the sound reaches the page's audio output
  offline   served without isolation headers (a plain static host), the page isolates itself
            through its service worker, and after one visit starts with the server gone
  size      all the page's files together, compressed, fit in the size budget
Every case also fails on an exception or an error in the page's console.
"""
import argparse
import base64
import gzip
import json
import os
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import chromium  # noqa: E402

# Screenshots of the page against the desktop's: the decoders and the text shaping differ (no
# harfbuzz in the page), so a picture may be off by a few levels overall, and a few of its
# pixels (glyph edges) by more.
TOUR_MEAN_LEVELS = 1.0  # mean absolute difference per colour channel, of 255
TOUR_FAR_LEVELS = 24    # a pixel is "far" when a channel differs by more than this
TOUR_FAR_SHARE = 0.01   # at most this share of a picture's pixels may be far
FIRST_FRAME_SECONDS = 10  # from navigation to the first frame, on a 2-core machine
SIZE_BUDGET = 8 * 1000 * 1000  # bytes, gzip -9 of every file of the page

WIDTH, HEIGHT = 540, 960  # a phone's portrait viewport: half the desktop's 1080 x 1920 frame

# In the page: two PNGs (base64) compared as the tolerance above says.
COMPARE_JS = """
async function glimmerboxPixels(b64) {
  const bytes = Uint8Array.from(atob(b64), c => c.charCodeAt(0));
  const bitmap = await createImageBitmap(new Blob([bytes], {type: 'image/png'}));
  const c = new OffscreenCanvas(bitmap.width, bitmap.height);
  const g = c.getContext('2d');
  g.drawImage(bitmap, 0, 0);
  return {w: bitmap.width, h: bitmap.height, d: g.getImageData(0, 0, bitmap.width, bitmap.height).data};
}
async function glimmerboxCompare(a64, b64, far, size) {
  let a = await glimmerboxPixels(a64), b = await glimmerboxPixels(b64);
  if (size) {  // both drawn at one size first
    const scale = async (p, src) => {
      const bitmap = await createImageBitmap(new Blob([Uint8Array.from(atob(src), c => c.charCodeAt(0))], {type: 'image/png'}),
                                             {resizeWidth: size[0], resizeHeight: size[1], resizeQuality: 'high'});
      const c = new OffscreenCanvas(size[0], size[1]);
      const g = c.getContext('2d');
      g.drawImage(bitmap, 0, 0);
      return {w: size[0], h: size[1], d: g.getImageData(0, 0, size[0], size[1]).data};
    };
    a = await scale(a, a64); b = await scale(b, b64);
  }
  if (a.w !== b.w || a.h !== b.h) return {error: `sizes differ: ${a.w}x${a.h} and ${b.w}x${b.h}`};
  let total = 0, farCount = 0;
  for (let i = 0; i < a.d.length; i += 4) {
    const r = Math.abs(a.d[i] - b.d[i]), g = Math.abs(a.d[i + 1] - b.d[i + 1]), bl = Math.abs(a.d[i + 2] - b.d[i + 2]);
    total += r + g + bl;
    if (Math.max(r, g, bl) > far) ++farCount;
  }
  const pixels = a.d.length / 4;
  return {mean: total / (3 * pixels), far: farCount / pixels};
}
"""


class Failure(AssertionError):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


class Server:
    def __init__(self, source, page, plain=False):
        cmd = [sys.executable, os.path.join(source, "tools/web/serve.py"), page, "--port", "0"]
        if plain:
            cmd.append("--plain")
        self.proc = subprocess.Popen(cmd, stdout=subprocess.PIPE, text=True)
        self.url = self.proc.stdout.readline().strip()
        check(self.url.startswith("http://127.0.0.1:"), "the server did not start")

    def stop(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            self.proc.wait()


def native_run(program, script_text, work, name, extra=()):
    """Runs the desktop program headless on a fresh data folder; returns its screenshots folder."""
    base = os.path.join(work, name)
    shutil.rmtree(base, ignore_errors=True)
    shots, data = os.path.join(base, "shots"), os.path.join(base, "data")
    os.makedirs(shots)
    script = os.path.join(base, "script.gbs")
    with open(script, "w") as f:
        f.write(script_text)
    env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy", LANG="en_US.UTF-8", LANGUAGE="",
               LC_ALL="", LC_MESSAGES="")
    r = subprocess.run([program, "--headless", "--script", script, "--screenshots", shots, "--data-dir", data, *extra],
                       env=env, capture_output=True, text=True, timeout=300)
    check(r.returncode == 0, f"the desktop program failed on {name}: {r.stderr.strip()}")
    return shots


AGREE = "/Canvas/PolicyPrompt/Policy/Window/Agree"
ACCEPT = "/Canvas/PolicyPrompt/Policy/Window/AcceptButton"
SOUND = "/Canvas/Menu/Sound"
VIBRATION = "/Canvas/Menu/Vibration"


def element_centres(program, work):
    """Where the elements sit, as fractions of the screen from its top-left: the policy prompt's
    at the start, the menu's once the policy is accepted."""
    start, menu = os.path.join(work, "start-dump.json"), os.path.join(work, "menu-dump.json")
    native_run(program, f"wait 0.5\ndump {start}\ntap {AGREE}\ntap {ACCEPT}\nwait 1\ndump {menu}\n", work,
               "positions")
    out = {}
    for dump, paths in ((start, [AGREE, ACCEPT]), (menu, [SOUND, VIBRATION])):
        with open(dump) as f:
            nodes = {n["path"]: n["rect"] for n in json.load(f)["nodes"]}
        screen = nodes["/Canvas"]
        for p in paths:
            x, y, w, h = nodes[p]
            out[p] = ((x + w / 2) / screen[2], 1 - (y + h / 2) / screen[3])  # screen y runs upwards
    return out


def accept_policy(page, where):
    time.sleep(0.7)  # the prompt comes in
    tap_element(page, where, AGREE)
    time.sleep(0.5)
    tap_element(page, where, ACCEPT)
    time.sleep(1.2)  # the menu comes in


def open_page(browser, url):
    page = browser.page()
    page.send("Emulation.setDeviceMetricsOverride", {"width": WIDTH, "height": HEIGHT, "deviceScaleFactor": 1,
                                                     "mobile": True})
    page.send("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 1})
    page.on_new_document(COMPARE_JS)
    started = time.monotonic()
    page.navigate(url)
    return page, started


def wait_first_frame(page, started, timeout=60):
    page.wait_for("window.Module && Module.gbFrames > 0", timeout, "the first frame")
    return time.monotonic() - started


def tap_element(page, where, path):
    fx, fy = where[path]
    rect = page.evaluate("(r => [r.left, r.top, r.width, r.height])(Module.canvas.getBoundingClientRect())")
    page.tap(rect[0] + fx * rect[2], rect[1] + fy * rect[3])


def compare(page, a_png, b_png, size=None):
    a64, b64 = base64.b64encode(a_png).decode(), base64.b64encode(b_png).decode()
    r = page.evaluate(f"glimmerboxCompare('{a64}', '{b64}', {TOUR_FAR_LEVELS}, {json.dumps(size)})", timeout=120)
    check("error" not in r, r.get("error", ""))
    return r


def no_problems(page):
    problems = page.problems()
    check(not problems, "the page reported: " + " | ".join(problems))


def case_tour(a):
    with open(os.path.join(a.source, "tour/tour.gbs")) as f:
        native = native_run(a.native, f.read(), a.work, "tour")
    server = Server(a.source, a.page)
    try:
        with chromium.Chromium(WIDTH, HEIGHT) as browser:
            page, _ = open_page(browser, server.url + "?tour")
            page.wait_for("window.glimmerboxExitCode !== undefined", 300, "the end of the tour")
            check(page.evaluate("glimmerboxExitCode") == 0, "the tour failed in the page")
            names = sorted(n for n in os.listdir(native) if n.endswith(".png"))
            check(names, "the desktop tour wrote no screenshots")
            worst = (0, 0, "")
            for name in names:
                got = page.evaluate(f"(() => {{ try {{ const b = Module.FS.readFile('/tour/{name}'); let s = '';"
                                    " for (let i = 0; i < b.length; i += 8192) s += String.fromCharCode.apply(null, b.subarray(i, i + 8192));"
                                    " return btoa(s); } catch (e) { return null; } })()")
                check(got is not None, f"the page's tour has no {name}")
                with open(os.path.join(native, name), "rb") as f:
                    r = compare(page, base64.b64decode(got), f.read())
                check(r["mean"] <= TOUR_MEAN_LEVELS and r["far"] <= TOUR_FAR_SHARE,
                      f"{name}: mean difference {r['mean']:.2f} levels, {100 * r['far']:.2f} % of pixels off by "
                      f"more than {TOUR_FAR_LEVELS} (allowed {TOUR_MEAN_LEVELS}, {100 * TOUR_FAR_SHARE} %)")
                worst = max(worst, (r["far"], r["mean"], name))
            no_problems(page)
            print(f"tour: {len(names)} screenshots match; the most distant, {worst[2]}: mean {worst[1]:.2f} levels, "
                  f"{100 * worst[0]:.3f} % of pixels off by more than {TOUR_FAR_LEVELS}")
    finally:
        server.stop()


def case_reload(a):
    where = element_centres(a.native, a.work)
    with open(os.path.join(a.source, "tour/tour.gbs")) as f:
        native = native_run(a.native, f.read(), a.work, "tour-for-reload")
    server = Server(a.source, a.page)
    try:
        with chromium.Chromium(WIDTH, HEIGHT) as browser:
            page, started = open_page(browser, server.url)
            wait_first_frame(page, started)
            accept_policy(page, where)
            saves = page.evaluate("window.glimmerboxSaves || 0")
            tap_element(page, where, SOUND)
            page.wait_for(f"(window.glimmerboxSaves || 0) > {saves}", 10, "saving the sound switch")
            page.reload()
            time.sleep(0.2)
            page.wait_for("window.Module && Module.gbFrames > 0", 60, "the first frame after the reload")
            time.sleep(1.5)
            shot = page.screenshot()
            distances = {}
            for name in ("policy-01-popup", "shell-01-menu", "shell-02-sound-off"):
                with open(os.path.join(native, name + ".png"), "rb") as f:
                    distances[name] = compare(page, shot, f.read(), [WIDTH, HEIGHT])["mean"]
            nearest = min(distances, key=distances.get)
            check(nearest == "shell-02-sound-off",
                  f"after the reload the page looks most like {nearest} (mean differences {distances})")
            no_problems(page)
            print(f"reload: the menu with the sound off came back (mean differences {distances})")
    finally:
        server.stop()


# Measures what SDL's audio hands the page's output: the peak of every buffer it fills.
AUDIO_PROBE_JS = """
(() => {
  window.glimmerboxPeak = 0;
  const make = AudioContext.prototype.createScriptProcessor;
  AudioContext.prototype.createScriptProcessor = function (...args) {
    const node = make.apply(this, args);
    let handler = null;
    Object.defineProperty(node, 'onaudioprocess', {
      get: () => handler,
      set: (h) => {
        handler = h;
        node.addEventListener('audioprocess', (e) => {
          if (handler) handler(e);  // SDL fills the buffer, then it is measured
          if (!e.outputBuffer.numberOfChannels) return;
          const d = e.outputBuffer.getChannelData(0);
          for (let i = 0; i < d.length; ++i) window.glimmerboxPeak = Math.max(window.glimmerboxPeak, Math.abs(d[i]));
        });
      },
    });
    return node;
  };
})();
"""


def case_audio(a):
    where = element_centres(a.native, a.work)
    server = Server(a.source, a.page)
    try:
        with chromium.Chromium(WIDTH, HEIGHT) as browser:
            page = browser.page()
            page.on_new_document(AUDIO_PROBE_JS)
            page.send("Emulation.setDeviceMetricsOverride", {"width": WIDTH, "height": HEIGHT, "deviceScaleFactor": 1,
                                                             "mobile": True})
            page.send("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 1})
            started = time.monotonic()
            page.navigate(server.url)
            wait_first_frame(page, started)
            accept_policy(page, where)
            tap_element(page, where, VIBRATION)  # a button's click
            page.wait_for("Module.SDL2 && Module.SDL2.audioContext && Module.SDL2.audioContext.state === 'running'", 10,
                          "the audio starting after the tap")
            page.wait_for("window.glimmerboxPeak > 0.01", 10, "the click reaching the output")
            peak = page.evaluate("window.glimmerboxPeak")
            no_problems(page)
            print(f"audio: running after the tap, peak {peak:.3f} at the output")
    finally:
        server.stop()


def case_offline(a):
    server = Server(a.source, a.page, plain=True)
    try:
        with chromium.Chromium(WIDTH, HEIGHT) as browser:
            page, started = open_page(browser, server.url)
            first = wait_first_frame(page, started, 60)
            check(page.evaluate("self.crossOriginIsolated"), "the page is not isolated")
            page.wait_for("navigator.serviceWorker.controller !== null", 30, "the service worker taking the page")
            page.wait_for("caches.keys().then(k => k.length > 0)", 30, "the page's files cached")
            server.stop()
            page.evaluate("Module.gbFrames = 0")
            started = time.monotonic()
            page.reload()
            offline = wait_first_frame(page, started, 60)
            check(offline <= FIRST_FRAME_SECONDS, f"offline, the first frame took {offline:.1f} s "
                                                  f"(allowed {FIRST_FRAME_SECONDS})")
            no_problems(page)
            print(f"offline: first frame {first:.1f} s on the first visit (through the worker's reload), "
                  f"{offline:.1f} s with the server gone")
    finally:
        server.stop()


def case_start(a):
    server = Server(a.source, a.page)
    try:
        with chromium.Chromium(WIDTH, HEIGHT) as browser:
            page, started = open_page(browser, server.url)
            seconds = wait_first_frame(page, started)
            in_page = page.evaluate("Module.gbFirstFrameMs") / 1000
            check(seconds <= FIRST_FRAME_SECONDS, f"the first frame took {seconds:.1f} s "
                                                  f"(allowed {FIRST_FRAME_SECONDS})")
            time.sleep(1)
            no_problems(page)
            print(f"start: first frame {seconds:.2f} s after navigating ({in_page:.2f} s by the page's clock)")
    finally:
        server.stop()


def case_size(a):
    total = 0
    lines = []
    for name in sorted(os.listdir(a.page)):
        path = os.path.join(a.page, name)
        if not os.path.isfile(path):
            continue
        with open(path, "rb") as f:
            raw = f.read()
        packed = len(gzip.compress(raw, 9))
        total += packed
        lines.append(f"  {name}: {len(raw)} bytes, {packed} compressed")
    print("\n".join(lines))
    print(f"size: {total} bytes compressed in all (budget {SIZE_BUDGET})")
    check(total <= SIZE_BUDGET, f"the page's files take {total} bytes compressed, over the budget of {SIZE_BUDGET}")


CASES = {"tour": case_tour, "reload": case_reload, "audio": case_audio, "offline": case_offline,
         "start": case_start, "size": case_size}


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("case", choices=sorted(CASES))
    p.add_argument("--page", required=True)
    p.add_argument("--native", required=True)
    p.add_argument("--source", required=True)
    p.add_argument("--work", required=True)
    a = p.parse_args()
    os.makedirs(a.work, exist_ok=True)
    try:
        CASES[a.case](a)
    except (Failure, AssertionError, chromium.ProtocolError) as e:
        print(f"{a.case}: {e}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
