#!/usr/bin/env python3
"""Runs the cases of docs/reliability.md's "Refused writes, hostile assets and growth" against a
built program, each in a scratch folder of its own, and prints per case what was tried and what
happened: the program's one line and exit code, the monkey's verdict, what was left on disk.

usage: tools/reliability/cases.py [--build DIR] [CASE...]   (default: every case; --list names them)

The full disk needs root (it mounts a 1 MB tmpfs); as root the read-only store is one that user
nobody may not write, so nobody must be able to reach the program (not so under /root).
"""
import argparse
import hashlib
import os
import pathlib
import shutil
import sqlite3
import struct
import subprocess
import sys
import tempfile
import threading
import time
import zlib

NOBODY = 65534
POLICY = "--store", "policy_accept=1"
# A scan of an animal, then the result saved to the gallery (the album Pictures/Glimmerbox).
SAVE = POLICY + ("--ads", "nofill", "--permission", "granted", "--mic", "tone:0.3", "--lang", "en")
SAVE_SCRIPT = ("wait 0.5\ntap /Canvas/Menu/Play\nwait 0.5\ntap /Canvas/Choose/Modes/Animal\nwait 0.5\n"
               "hold @GameMode.recordBtnImage 0.8\nwait 2.1\ntap ~Game.btnSaveImage\nwait 1\n")


class Run:
    """One child's exit code, output, time and peak memory."""

    def __init__(self, code, out, err, seconds=0.0, peak_mb=0):
        self.code, self.out, self.err, self.seconds, self.peak_mb = code, out, err, seconds, peak_mb

    def messages(self):
        return [l for l in self.err.splitlines() if l.startswith("glimmerbox: ")]

    def monkey(self):
        """The monkey's verdict: its line after the seed line."""
        lines = [l for l in self.out.splitlines() if l.startswith("monkey: ") and not l.startswith("monkey:   ")]
        return lines[-1] if lines else "(no verdict)"


class Case:
    def __init__(self, program, scratch):
        self.program, self.scratch = program, pathlib.Path(scratch)
        self.data = pathlib.Path(program).parent / "data"

    def run(self, *args, data_dir=None, preexec=None):
        env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy",
                   XDG_PICTURES_DIR=str(self.scratch / "Pictures"))
        cmd = [self.program, "--headless", "--data-dir", str(data_dir or self.scratch / "d"), *args]
        start = time.monotonic()
        with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
            p = subprocess.Popen(cmd, env=env, stdout=out, stderr=err, preexec_fn=preexec)
            _, status, usage = os.wait4(p.pid, 0)  # this child's own peak, not the largest so far
            p.returncode = os.waitstatus_to_exitcode(status)
            seconds = time.monotonic() - start
            out.seek(0)
            err.seek(0)
            return Run(p.returncode, out.read().decode(errors="replace"), err.read().decode(errors="replace"),
                       seconds, usage.ru_maxrss // 1024)

    def script(self, name, text):
        path = self.scratch / name
        path.write_text(text)
        return str(path)

    def scene_copy(self):
        shutil.copytree(self.data / "scene", self.scratch / "scene")
        return self.scratch / "scene"

    def data_copy(self):
        shutil.copytree(self.data, self.scratch / "data")
        return self.scratch / "data"


def edit(file, old, new):
    text = file.read_text()
    if old not in text:
        sys.exit(f"cases: {file.name} no longer holds {old!r}")
    file.write_text(text.replace(old, new, 1))


def one_line(r):
    got = r.messages()
    shown = got[0] if len(got) == 1 else f"{len(got)} lines: {' | '.join(got)}"
    return f"exit {r.code} in {r.seconds:.2f} s: {shown}"


def digest(path):
    return hashlib.sha256(path.read_bytes()).hexdigest()[:12]


def stored(db, key):
    with sqlite3.connect(f"file:{db}?mode=ro", uri=True) as c:
        row = c.execute("select value from entries where key = ?", (key,)).fetchone()
    return "missing" if row is None else row[0]


def as_nobody():
    os.setgroups([])
    os.setgid(NOBODY)
    os.setuid(NOBODY)


def nobody_reaches(path):
    """Whether user nobody may run the program: every folder above it must let others in."""
    p = pathlib.Path(path).resolve()
    return all(os.stat(d).st_mode & 0o001 for d in p.parents) and os.stat(p).st_mode & 0o001


def png(width, height):
    """A black picture of the given size, as a PNG."""
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    rows = (b"\0" + bytes(width * 4)) * height
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(rows, 1)) + chunk(b"IEND", b""))


# --- the cases -----------------------------------------------------------------------------------

def nested_json(c):
    """JSON nested 100,000 deep in the main scene file."""
    scene = c.scene_copy()
    edit(scene / "glimmerbox.json", '"nodes"', '"deep": ' + "[" * 100000 + "]" * 100000 + ', "nodes"')
    return one_line(c.run("--scene", str(scene / "glimmerbox.json")))


def nested_nodes(c):
    """Nodes nested 65 deep in the menu."""
    scene = c.scene_copy()
    deep = '{"name": "n", "children": [' * 65 + "]}" * 65
    edit(scene / "menu.json", '"children": [', '"children": [' + deep + ", ")
    return one_line(c.run("--scene", str(scene / "glimmerbox.json")))


def self_template(c):
    """The policy template given a PolicyAccept that makes copies of that template."""
    scene = c.scene_copy()
    edit(scene / "templates/policy.json", '{"type": "Image", "color": "#12062bd9"}',
         '{"type": "Image", "color": "#12062bd9"}, {"type": "PolicyAccept", "policyPrefab": "Policy"}')
    return one_line(c.run("--scene", str(scene / "glimmerbox.json")))


def include_paths(c):
    """The menu included as ../scene/menu.json and by its absolute path."""
    out = []
    for name, path in (("../", "../scene/menu.json"), ("absolute", str(c.scratch / "scene/menu.json"))):
        scene = c.scene_copy()
        edit(scene / "glimmerbox.json", '"menu.json"', f'"{path}"')
        out.append(f"{name}: " + one_line(c.run("--scene", str(scene / "glimmerbox.json"))))
        shutil.rmtree(scene)
    return "\n".join(out)


def huge_png(c):
    """pictures/play.png with a header claiming 100,000 x 100,000 pixels."""
    data = c.data_copy()
    p = data / "pictures/play.png"
    b = bytearray(p.read_bytes())
    b[16:24] = struct.pack(">II", 100000, 100000)
    p.write_bytes(bytes(b))
    return one_line(c.run("--assets", str(data)))


def decoded_total(c):
    """Five pictures of the scene made 4096 x 4096 (64 MB each decoded)."""
    data = c.data_copy()
    big = png(4096, 4096)
    names = ("play", "back", "policy", "sound_on", "vibro_on")
    for name in names:
        (data / "pictures" / f"{name}.png").write_bytes(big)
    r = c.run("--assets", str(data), "--script", c.script("run.gbs", "wait 1\n"))
    past = [l for l in r.err.splitlines() if "would take the decoded pictures past" in l]
    return f"exit {r.code} in {r.seconds:.2f} s; {len(past)} refused: " + (past[0] if past else "none")


def mic_folder(c):
    """A folder given as --mic."""
    (c.scratch / "folder.wav").mkdir()
    return one_line(c.run("--mic", str(c.scratch / "folder.wav")))


def damaged_store(c):
    """settings.db with its table's page garbled."""
    made = c.run("--store", "a=1", "--script", c.script("quit.gbs", "wait 0.2\n"))
    db = c.scratch / "d/settings.db"
    with sqlite3.connect(db) as conn:
        conn.execute("pragma wal_checkpoint(TRUNCATE)")
    b = bytearray(db.read_bytes())
    for i in range(4096 + 8, 8192, 3):
        b[i] ^= 0x5A
    db.write_bytes(bytes(b))
    r = c.run("--script", c.script("run.gbs", "wait 0.2\n"))
    line = next((l for l in r.err.splitlines() if "settings store" in l), "(nothing logged)")
    kept = sorted(p.name.split("-")[0] for p in (c.scratch / "d").iterdir() if ".broken-" in p.name)
    return f"made: exit {made.code}; then exit {r.code}; in one line: {line}; set aside: {kept}"


def hold_lock(db, seconds, held):
    with sqlite3.connect(db, timeout=0, isolation_level=None) as conn:
        conn.execute("BEGIN IMMEDIATE")
        held.set()
        time.sleep(seconds)
        conn.execute("ROLLBACK")


def locked_store(c):
    """Another connection holds the store's write lock while the sound switch is pressed."""
    script = c.script("run.gbs", "wait 0.5\ntap /Canvas/Menu/Sound\nexpect-store SoundEnabled 0\nwait 0.5\n")
    out = []
    for seconds in (1, 10):
        data = c.scratch / f"d{seconds}"
        c.run(*POLICY, "--script", c.script("quit.gbs", "wait 0.1\n"), data_dir=data)
        held = threading.Event()
        t = threading.Thread(target=hold_lock, args=(data / "settings.db", seconds, held))
        t.start()
        held.wait()
        r = c.run("--script", script, data_dir=data)
        t.join()
        logged = [l for l in r.err.splitlines() if "settings store" in l or "cannot be saved" in l]
        out.append(f"lock held {seconds} s: exit {r.code} in {r.seconds:.1f} s; stored SoundEnabled "
                   f"{stored(data / 'settings.db', 'SoundEnabled')}; " + (" | ".join(logged) or "nothing logged"))
    return "\n".join(out)


def read_only_store(c):
    """settings.db (SoundEnabled=0) that the program may read but not write, then the sound switch."""
    d = c.scratch / "d"
    c.run(*POLICY, "--store", "SoundEnabled=0", "--script", c.script("quit.gbs", "wait 0.1\n"))
    preexec = None
    if os.geteuid() == 0:
        if not nobody_reaches(c.program):
            return f"skipped: user nobody cannot reach {c.program}"
        os.chmod(c.scratch, 0o755)
        for p in (c.scratch, d, *d.iterdir()):
            if p.name != "settings.db":
                os.chown(p, NOBODY, NOBODY)
        preexec = as_nobody
    else:
        os.chmod(d / "settings.db", 0o444)
    before = digest(d / "settings.db")
    script = c.script("run.gbs", "wait 0.5\nexpect-store SoundEnabled 0\n"
                      "expect-toast Settings cannot be saved: changes last until the app is closed\n"
                      "tap /Canvas/Menu/Sound\nexpect-store SoundEnabled 1\n")
    r = c.run("--script", script, preexec=preexec)
    logged = [l for l in r.err.splitlines() if "settings store" in l]
    unchanged = "unchanged" if digest(d / "settings.db") == before else "CHANGED"
    m = c.run("--monkey", "300", "--seed", "1", "--size", "270x480", preexec=preexec)
    return (f"script: exit {r.code}; {' | '.join(logged) or 'nothing logged'}; the file {unchanged}\n"
            f"monkey 300 events: exit {m.code}: {m.monkey()}")


def two_copies(c):
    """Two monkeys of 3,000 events, seeds 1 and 2, at once on one data folder."""
    env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy")
    procs = [subprocess.Popen([c.program, "--headless", "--monkey", "3000", "--seed", str(s), "--size", "270x480",
                               "--data-dir", str(c.scratch / "d")],
                              env=dict(env, XDG_PICTURES_DIR=str(c.scratch / f"Pictures{s}")),
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True) for s in (1, 2)]
    out = [Run(0, p.communicate()[0], "").monkey() for p in procs]
    with sqlite3.connect(c.scratch / "d/settings.db") as conn:
        check = conn.execute("pragma integrity_check").fetchone()[0]
    return "\n".join(out + [f"integrity check: {check}"])


def long_run(c, events="20000"):
    """20,000 monkey events, seed 1: what stays in shared/, the album and the data folder."""
    r = c.run("--monkey", events, "--seed", "1", "--size", "270x480")
    shared = list((c.scratch / "d/shared").iterdir())
    album = [p for p in (c.scratch / "Pictures").rglob("*") if p.is_file()]
    hidden = [p for p in (c.scratch).rglob(".*") if p.is_file()]
    return (f"exit {r.code} in {r.seconds:.1f} s, peak {r.peak_mb} MB: {r.monkey()}\n"
            f"{len(shared)} files in shared/, {len(album)} pictures in the album, {len(hidden)} temporaries left")


def leftovers(c):
    """Temporaries of killed writes, a minute old and fresh, then a start and a save."""
    d = c.scratch / "d"
    album = c.scratch / "Pictures/Glimmerbox"
    for folder in (d, d / "shared", album):
        folder.mkdir(parents=True, exist_ok=True)
    old = time.time() - 120
    files = [d / ".settings.db.tmp-abcdef", d / "shared/.img_1.png.tmp-abcdef", album / ".incoming-abcdef",
             d / ".fresh.tmp-abcdef", album / ".incoming-fresh1"]
    for i, f in enumerate(files):
        f.write_bytes(b"half a write")
        if i < 3:
            os.utime(f, (old, old))
    r = c.run(*SAVE, "--script", c.script("save.gbs", SAVE_SCRIPT))
    left = sorted(str(f.relative_to(c.scratch)) for f in files if f.exists())
    return f"exit {r.code}; of 3 old and 2 fresh temporaries left: {left}"


def gallery_sync(c):
    """A save to the gallery under strace: what is synced after the new picture's name."""
    if not shutil.which("strace"):
        return "skipped: no strace"
    trace = c.scratch / "trace"
    env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy",
               XDG_PICTURES_DIR=str(c.scratch / "Pictures"))
    subprocess.run(["strace", "-f", "-y", "-e", "trace=fsync,link,rename", "-o", str(trace), c.program, "--headless",
                    "--data-dir", str(c.scratch / "d"), *SAVE, "--script", c.script("save.gbs", SAVE_SCRIPT)],
                   env=env, capture_output=True, check=False)
    album = str(c.scratch / "Pictures")
    calls = [l.split(" ", 1)[1].replace(album, "Pictures") for l in trace.read_text().splitlines() if album in l]
    return "\n".join(calls) or "no call on the album"


def full_disk(c):
    """20,000 monkey events, seed 1, on a 1 MB tmpfs (root: it mounts one)."""
    if os.geteuid() != 0:
        return "skipped: needs root to mount a tmpfs"
    mount = c.scratch / "full"
    mount.mkdir()
    subprocess.run(["mount", "-t", "tmpfs", "-o", "size=1m", "tmpfs", str(mount)], check=True)
    try:
        (mount / "d").mkdir()
        env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy", XDG_PICTURES_DIR=str(mount / "P"))
        p = subprocess.run([c.program, "--headless", "--monkey", "20000", "--seed", "1", "--size", "270x480",
                            "--data-dir", str(mount / "d")], env=env, capture_output=True, text=True)
        r = Run(p.returncode, p.stdout, p.stderr)
        hidden = [f for f in mount.rglob(".*") if f.is_file()]
        return f"exit {r.code}: {r.monkey()}\n{len(hidden)} temporaries left"
    finally:
        subprocess.run(["umount", str(mount)], check=False)



CASES = {
    "nested-json": nested_json, "nested-nodes": nested_nodes, "self-template": self_template,
    "include-paths": include_paths, "huge-png": huge_png, "decoded-total": decoded_total, "mic-folder": mic_folder,
    "damaged-store": damaged_store, "locked-store": locked_store, "read-only-store": read_only_store,
    "two-copies": two_copies, "full-disk": full_disk, "long-run": long_run, "leftovers": leftovers,
    "gallery-sync": gallery_sync,
}




def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--build", default="build", help="the build folder holding glimmerbox and data/")
    ap.add_argument("--list", action="store_true", help="name the cases and what each tries")
    ap.add_argument("cases", nargs="*", metavar="CASE")
    a = ap.parse_args()
    if a.list:
        for name, f in CASES.items():
            print(f"{name:16} {f.__doc__}")
        return 0
    unknown = [n for n in a.cases if n not in CASES]
    if unknown:
        ap.error(f"unknown case {unknown[0]!r} (--list names them)")
    program = str(pathlib.Path(a.build, "glimmerbox").resolve())
    if not os.access(program, os.X_OK):
        ap.error(f"no program at {program}: build it first")
    for name in a.cases or CASES:
        with tempfile.TemporaryDirectory(prefix=f"glimmerbox-{name}-") as scratch:
            result = CASES[name](Case(program, scratch))
        print(f"== {name}: {CASES[name].__doc__}")
        print(result)
        sys.stdout.flush()
    return 0


if __name__ == "__main__":
    sys.exit(main())
