#!/usr/bin/env python3
"""Makes Glimmerbox's sound clips for the resource store.

    make_sounds.py --list                     names of every clip, one a line; a
                                              spoken clip's line ends in " spoken"
    make_sounds.py NAME OUT.wav [--speech F]  build one clip

Tonal clips come from the small synthesiser below (oscillators with pitch and
level envelopes, vibrato, a swept resonant filter), written at full resolution
and then shaped by sox effects; the spoken clips come from espeak-ng, with a
short sox jingle before the scan verdicts. Every spoken clip is a row of
assets/speech.txt and is made twice: NAME in English and ru/NAME in Russian.

Every clip ends as a 44100 Hz mono 16-bit WAV whose loudness is evened out: each
of its parts (the jingle and the speech of a verdict, the whole of any other
clip) is brought to TARGET_LUFS (BS.1770, tools/assets/loudness.py) with its
peak at most PEAK_DB (sox's limiter takes the peaks off a part too peaky to get
there), so that none clips and every sound and every voice is as loud as the
next. The result is checked (format, length, ends at
silence, and for loops the seam) before it replaces OUT; its loudness, part by
part, is printed and, with --report FILE, kept for the table:

    make_sounds.py --table DIR                every clip's loudness from the
                                              reports in DIR, checked against
                                              its bounds
"""

import argparse
import array
import glob
import math
import os
import random
import shutil
import struct
import subprocess
import sys
import tempfile
import wave

import loudness

RATE = 44100
BLOCK = 32
TWO_PI = 2.0 * math.pi
PEAK_DB = -1.0
TARGET_LUFS = -21.0  # every part of every clip; the peakiest clips (the drum) reach no higher
TOLERANCE_LU = 1.0   # how far a part may stay from TARGET_LUFS
SPREAD_LU = 3.0      # how far the parts of one clip may be apart

SOX = "sox"
ESPEAK = "espeak-ng"


class BuildError(Exception):
    pass


# ---------------------------------------------------------------- synthesis


def interp(points, t, log=False):
    """Value of a breakpoint envelope [(time, value), ...] at time t."""
    if t <= points[0][0]:
        return points[0][1]
    for (t0, v0), (t1, v1) in zip(points, points[1:]):
        if t <= t1:
            a = (t - t0) / (t1 - t0) if t1 > t0 else 1.0
            if log:
                return v0 * (v1 / v0) ** a
            return v0 + (v1 - v0) * a
    return points[-1][1]


def _blep(t, dt):
    # polyBLEP residual: removes most aliasing from the jumps of saw and square
    if t < dt:
        t /= dt
        return t + t - t * t - 1.0
    if t > 1.0 - dt:
        t = (t - 1.0) / dt
        return t * t + t + t + 1.0
    return 0.0


def wave_sample(shape, ph, dt):
    if shape == "sine":
        return math.sin(2.0 * math.pi * ph)
    if shape == "triangle":
        return 1.0 - 4.0 * abs(ph - 0.5)
    if shape == "saw":
        return 2.0 * ph - 1.0 - _blep(ph, dt)
    if shape == "square":
        return (1.0 if ph < 0.5 else -1.0) + _blep(ph, dt) - _blep((ph + 0.5) % 1.0, dt)
    raise BuildError(f"unknown wave shape {shape!r}")


class Voice:
    """One sound event: a wave or noise with envelopes, optionally filtered.

    pitch: [(s, Hz)] interpolated in log frequency; level: [(s, 0..1)] linear;
    vibrato: (Hz, semitones) or a callable t -> semitones;
    filt: ("band" | "low" | "high", [(s, Hz)], Q), a swept state-variable filter.
    """

    def __init__(self, start, length, shape="sine", pitch=((0, 440),), level=((0, 1),),
                 vibrato=None, filt=None, gain=1.0, harmonics=None, seed=1):
        self.start, self.length, self.shape = start, length, shape
        self.pitch, self.level = list(pitch), list(level)
        self.vibrato, self.filt, self.gain = vibrato, filt, gain
        self.harmonics = harmonics
        self.rng = random.Random(seed)

    def render(self, out):
        first = int(round(self.start * RATE))
        count = int(round(self.length * RATE))
        if first + count > len(out):
            raise BuildError("voice runs past the end of its clip")
        ph = 0.0
        low = band = 0.0
        kind = self.filt[0] if self.filt else None
        nyquist_safe = RATE / 6.0
        # envelopes move at a control rate of one value per BLOCK samples and are
        # interpolated in between; the waves and the filter run per sample
        prev = self._control(0.0)
        for b0 in range(0, count, BLOCK):
            n = min(BLOCK, count - b0)
            nxt = self._control((b0 + n) / RATE)
            f, lev, fc = prev
            df, dlev, dfc = ((nxt[0] - f) / n, (nxt[1] - lev) / n, (nxt[2] - fc) / n)
            for i in range(b0, b0 + n):
                if self.shape == "noise":
                    x = self.rng.uniform(-1.0, 1.0)
                else:
                    dt = f / RATE
                    if self.harmonics:
                        x = 0.0
                        for k, wgt in enumerate(self.harmonics, 1):
                            x += wgt * math.sin(TWO_PI * ((ph * k) % 1.0))
                    else:
                        x = wave_sample(self.shape, ph, dt)
                    ph = (ph + dt) % 1.0
                if kind:
                    k = 2.0 * math.sin(math.pi * min(fc, nyquist_safe) / RATE)
                    low += k * band
                    high = x - low - band / self.filt[2]
                    band += k * high
                    x = band if kind == "band" else low if kind == "low" else high
                out[first + i] += x * lev * self.gain
                f += df
                lev += dlev
                fc += dfc
            prev = nxt

    def _control(self, t):
        f = 0.0
        if self.shape != "noise":
            f = interp(self.pitch, t, log=True)
            if self.vibrato:
                semis = self.vibrato(t) if callable(self.vibrato) else \
                    self.vibrato[1] * math.sin(TWO_PI * self.vibrato[0] * t)
                f *= 2.0 ** (semis / 12.0)
        fc = interp(self.filt[1], t, log=True) if self.filt else 0.0
        return (f, interp(self.level, t), fc)


def synth(length, voices):
    out = [0.0] * int(round(length * RATE))
    for v in voices:
        v.render(out)
    return out


def write_wav32(path, samples):
    """Writes floats as 32-bit PCM scaled to a 0.5 peak, leaving room for effects."""
    peak = max((abs(s) for s in samples), default=0.0)
    if peak == 0.0:
        raise BuildError("synthesised clip is silent")
    scale = 0.5 * 2147483647 / peak
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(4)
        w.setframerate(RATE)
        w.writeframes(struct.pack(f"<{len(samples)}i", *(int(s * scale) for s in samples)))


def env_ad(attack, length, curve=3.0, steps=24):
    """Fast attack, then a decay that falls like exp(-curve) over the rest."""
    pts = [(0.0, 0.0), (attack, 1.0)]
    for n in range(1, steps + 1):
        t = attack + (length - attack) * n / steps
        pts.append((t, math.exp(-curve * n / steps) * (1.0 - n / steps) ** 0.5))
    return pts


def env_asr(attack, length, release, sustain=1.0):
    return [(0.0, 0.0), (attack, 1.0), (length - release, sustain), (length, 0.0)]


# ------------------------------------------------------------- tool helpers


def run(cmd):
    try:
        res = subprocess.run(cmd, capture_output=True, text=True)
    except OSError as e:
        raise BuildError(f"cannot run {cmd[0]}: {e.strerror}")
    if res.returncode != 0:
        raise BuildError(f"{' '.join(cmd)} failed: {res.stderr.strip() or res.returncode}")
    return res


class Work:
    """Scratch folder with numbered intermediate files at RATE, mono, 32-bit float."""

    def __init__(self, folder):
        self.folder, self.n = folder, 0

    def path(self):
        self.n += 1
        return os.path.join(self.folder, f"part{self.n}.wav")

    def synth(self, length, voices, *effects):
        dry = self.path()
        write_wav32(dry, synth(length, voices))
        return self.sox(dry, *effects) if effects else dry

    def sox(self, src, *effects):
        dst = self.path()
        run([SOX, "-D", src, "-e", "floating-point", "-b", "32", "-r", str(RATE), "-c", "1",
             dst, *effects])
        return dst

    def tone(self, *synth_args):
        """A clip straight from sox's own generator (synth ... plus effects)."""
        dst = self.path()
        run([SOX, "-D", "-R", "-n", "-e", "floating-point", "-b", "32", "-r", str(RATE), "-c", "1",
             dst, "synth", *synth_args])
        return dst

    def silence(self, seconds):
        return self.tone(f"{seconds}", "sine", "0", "vol", "0")

    def cat(self, *parts, effects=()):
        dst = self.path()
        run([SOX, "-D", *parts, dst, *effects])
        return dst

    def speak(self, text, voice="en", pitch=50, speed=160):
        raw = self.path()
        run([ESPEAK, "-v", voice, "-p", str(pitch), "-s", str(speed), "-w", raw, text])
        # espeak pads both ends with silence; trim it so clips start at once, and fade the cut
        # ends so that they start and end at silence
        trimmed = self.sox(raw, "silence", "1", "0.01", "0.5%", "reverse",
                           "silence", "1", "0.01", "0.5%", "reverse")
        return self.sox(trimmed, "fade", "q", "0.005", "-0", "0.02", "pad", "0", "0.05")


# ------------------------------------------------------------------ recipes


def r_click(w):
    # two short pitched blips: a soft wooden tick
    return w.synth(0.06, [
        Voice(0, 0.06, "sine", pitch=[(0, 2300), (0.06, 1500)], level=env_ad(0.001, 0.06, 5)),
        Voice(0, 0.03, "triangle", pitch=[(0, 1150), (0.03, 900)], level=env_ad(0.001, 0.03, 4), gain=0.5),
    ])


def r_pop(w):
    # a bubble: a quick upward chirp with a tiny burst of air
    return w.synth(0.14, [
        Voice(0, 0.12, "sine", pitch=[(0, 280), (0.04, 900), (0.12, 1300)], level=env_ad(0.003, 0.12, 4)),
        Voice(0, 0.02, "noise", level=env_ad(0.001, 0.02, 3), filt=("band", [(0, 2500)], 1.5), gain=0.3),
    ])


SQUEAK_HARMONICS = [1.0, 0.55, 0.35, 0.22, 0.12, 0.07]


def r_squeak(w):
    # a squeezed rubber toy: the pitch jumps up, trembles, and sags as the air runs out
    return w.synth(0.42, [
        Voice(0, 0.42, pitch=[(0, 1250), (0.07, 2300), (0.3, 2150), (0.42, 1600)],
              level=env_asr(0.015, 0.42, 0.08), harmonics=SQUEAK_HARMONICS,
              vibrato=lambda t: 0.6 * math.sin(2 * math.pi * 27 * t)),
        Voice(0, 0.42, "noise", level=env_asr(0.01, 0.42, 0.1), filt=("band", [(0, 3000)], 2.0), gain=0.02),
    ], "highpass", "300")


def loop_squeak():
    """One second that repeats without a seam: every periodic part fits a whole number
    of times, the carrier is tuned to end on a whole cycle, and nothing filters it."""
    n = RATE
    base = 2000.0

    def semis(i):
        t = i / RATE
        return 0.8 * math.sin(2 * math.pi * 5 * t) + 0.3 * math.sin(2 * math.pi * 27 * t)

    freqs = [base * 2.0 ** (semis(i) / 12.0) for i in range(n)]
    cycles = sum(freqs) / RATE
    tune = round(cycles) / cycles
    out, ph = [], 0.0
    for i in range(n):
        t = i / RATE
        x = sum(wgt * math.sin(2 * math.pi * ((ph * (k + 1)) % 1.0)) for k, wgt in enumerate(SQUEAK_HARMONICS))
        out.append(x * (0.85 + 0.15 * math.sin(2 * math.pi * 4 * t)))
        ph = (ph + freqs[i] * tune / RATE) % 1.0
    return out


def r_squeak_loop(w):
    dry = w.path()
    write_wav32(dry, loop_squeak())
    return dry


def r_drum(w):
    # a punchy tom: falling sine body, a second skin tone and a snare rattle
    return w.synth(0.6, [
        Voice(0, 0.6, "sine", pitch=[(0, 170), (0.08, 75), (0.6, 55)], level=env_ad(0.002, 0.6, 4)),
        Voice(0, 0.25, "triangle", pitch=[(0, 320), (0.25, 190)], level=env_ad(0.001, 0.25, 5), gain=0.4),
        Voice(0, 0.18, "noise", level=env_ad(0.001, 0.18, 5), filt=("high", [(0, 1800)], 0.8), gain=0.35),
    ], "reverb", "20", "50", "40")


def brass_note(start, length, hz, gain=1.0):
    return Voice(start, length, "saw", pitch=[(0, hz * 0.97), (0.03, hz)], level=env_asr(0.02, length, 0.05, 0.85),
                 vibrato=lambda t: 0.15 * math.sin(2 * math.pi * 6 * t) * min(1.0, t / 0.2),
                 filt=("low", [(0, 1200), (0.05, 3500), (length, 2500)], 0.9), gain=gain)


def r_trumpet(w):
    # ta-ta-ta-taaa: a little fanfare up a major chord
    g4, c5, e5, g5 = 392.0, 523.25, 659.25, 783.99
    notes = [(0.0, 0.12, g4), (0.15, 0.12, c5), (0.3, 0.12, e5), (0.45, 0.6, g5)]
    return w.synth(1.15, [brass_note(s, l, f) for s, l, f in notes],
                   "overdrive", "4", "reverb", "30", "50", "60")


def r_bell(w):
    # a struck bell: inharmonic partials, the higher ones dying sooner
    f = 880.0
    partials = [(1.0, 1.0, 1.45), (2.0, 0.5, 1.0), (2.76, 0.35, 0.7), (5.4, 0.2, 0.35), (8.93, 0.1, 0.18)]
    voices = [Voice(0, d, "sine", pitch=[(0, f * r)], level=env_ad(0.002, d, 3.5), gain=a) for r, a, d in partials]
    voices.append(Voice(0, 0.01, "noise", level=env_ad(0.0005, 0.01, 3), filt=("band", [(0, 4000)], 1.0), gain=0.3))
    return w.synth(1.5, voices, "reverb", "40", "50", "70")


def r_meow(w):
    # "mee-ow": a rising then sinking cry whose vowel opens and closes
    return w.synth(0.8, [
        Voice(0, 0.8, "saw", pitch=[(0, 480), (0.18, 780), (0.45, 720), (0.8, 400)],
              level=[(0, 0), (0.06, 0.8), (0.2, 1.0), (0.6, 0.8), (0.8, 0)],
              vibrato=(7, 0.25), filt=("band", [(0, 900), (0.2, 1900), (0.5, 1500), (0.8, 700)], 3.0)),
    ], "highpass", "250", "reverb", "15")


def woof(start):
    return [Voice(start, 0.2, "saw", pitch=[(0, 420), (0.05, 380), (0.2, 230)], level=env_ad(0.004, 0.2, 2.5),
                  filt=("band", [(0, 1100), (0.2, 600)], 1.6)),
            Voice(start, 0.12, "noise", level=env_ad(0.002, 0.12, 3), filt=("band", [(0, 900)], 1.2), gain=0.5)]


def r_bark(w):
    # woof-woof
    return w.synth(0.55, woof(0.0) + woof(0.3), "overdrive", "12", "highpass", "120")


def r_moo(w):
    # a long low moo, the mouth opening from "mmm" to "ooo"
    return w.synth(1.3, [
        Voice(0, 1.3, "saw", pitch=[(0, 135), (0.3, 160), (0.9, 140), (1.3, 105)],
              level=env_asr(0.15, 1.3, 0.35), vibrato=(5, 0.2),
              filt=("low", [(0, 350), (0.35, 1000), (0.9, 800), (1.3, 300)], 1.8)),
    ], "overdrive", "3", "reverb", "20")


def quack(start):
    return [Voice(start, 0.17, "square", pitch=[(0, 600), (0.04, 560), (0.17, 420)], level=env_asr(0.008, 0.17, 0.07),
                  filt=("band", [(0, 1200), (0.17, 900)], 4.0)),
            Voice(start, 0.17, "saw", pitch=[(0, 1210), (0.17, 850)], level=env_asr(0.008, 0.17, 0.07),
                  filt=("band", [(0, 2400)], 3.0), gain=0.3)]


def r_quack(w):
    return w.synth(0.5, quack(0.0) + quack(0.26), "overdrive", "6")


def croak(start, length, hz):
    return Voice(start, length, "square", pitch=[(0, hz), (length, hz * 0.92)], level=env_asr(0.01, length, 0.04),
                 vibrato=lambda t: 3.0 * (1 if math.sin(2 * math.pi * 38 * t) > 0 else -1),
                 filt=("band", [(0, 650)], 2.5))


def r_ribbit(w):
    # "rib-bit": two throaty, rattling croaks
    return w.synth(0.55, [croak(0.0, 0.16, 120), croak(0.24, 0.24, 150)], "overdrive", "5", "reverb", "10")


def r_laser(w):
    # pew: a bright sweep falling three octaves and more
    return w.synth(0.45, [
        Voice(0, 0.45, "square", pitch=[(0, 2800), (0.42, 170)], level=env_ad(0.002, 0.45, 2.5),
              vibrato=(45, 1.0), filt=("low", [(0, 5000), (0.45, 1200)], 1.2)),
        Voice(0, 0.45, "sine", pitch=[(0, 1400), (0.42, 85)], level=env_ad(0.002, 0.45, 2), gain=0.5),
    ], "phaser", "0.8", "0.74", "3", "0.4", "0.5", "-t", "echo", "0.8", "0.7", "60", "0.3")


def r_boing(w):
    # a plucked spring: a wobble that slows and settles while the pitch climbs
    def wobble(t):
        return 4.5 * math.exp(-3.0 * t) * math.sin(2 * math.pi * (18 - 6 * t) * t)
    return w.synth(0.9, [
        Voice(0, 0.9, "triangle", pitch=[(0, 180), (0.9, 300)], level=env_ad(0.003, 0.9, 2.2), vibrato=wobble),
        Voice(0, 0.9, "sine", pitch=[(0, 90), (0.9, 150)], level=env_ad(0.003, 0.9, 3), vibrato=wobble, gain=0.6),
    ], "reverb", "15")


def r_whistle(w):
    # a slide whistle: up, a wavering hold, and down again
    return w.synth(1.0, [
        Voice(0, 1.0, "sine", pitch=[(0, 800), (0.4, 2200), (0.55, 2200), (1.0, 1100)],
              level=env_asr(0.03, 1.0, 0.12), vibrato=lambda t: 0.35 * math.sin(2 * math.pi * 6.5 * t) * (0.4 < t < 0.6)),
        Voice(0, 1.0, "noise", level=env_asr(0.03, 1.0, 0.12), filt=("band", [(0, 1600), (0.4, 4400), (1.0, 2200)], 4.0),
              gain=0.03),
    ], "reverb", "20")


def honk(start, length):
    return [Voice(start, length, "square", pitch=[(0, 440), (length, 395)], level=env_asr(0.012, length, 0.05),
                  filt=("band", [(0, 1100)], 2.0)),
            Voice(start, length, "saw", pitch=[(0, 556), (length, 500)], level=env_asr(0.012, length, 0.05),
                  filt=("band", [(0, 1400)], 2.0), gain=0.6)]


def r_horn(w):
    # honk-honk of a bulb horn
    return w.synth(0.75, honk(0.0, 0.26) + honk(0.36, 0.36), "overdrive", "8", "reverb", "15")


def r_ufo(w):
    # a flying saucer: a warbling tone that swoops up and drifts away
    return w.synth(1.1, [
        Voice(0, 1.1, "sine", pitch=[(0, 420), (0.35, 900), (1.1, 650)], level=env_asr(0.05, 1.1, 0.35),
              vibrato=(11, 1.6)),
        Voice(0, 1.1, "triangle", pitch=[(0, 843), (0.35, 1805), (1.1, 1302)], level=env_asr(0.05, 1.1, 0.35),
              vibrato=(11, 1.6), gain=0.35),
    ], "phaser", "0.8", "0.74", "3", "0.4", "0.5", "-t", "reverb", "30")


def r_magic(w):
    # a wand: a fast harp run up a bright scale, then a shimmering bell
    notes = [523.25, 659.25, 783.99, 1046.5, 1318.5, 1568.0, 2093.0]
    run_notes = [Voice(i * 0.055, 0.6, "sine", pitch=[(0, f)], level=env_ad(0.003, 0.6, 4),
                       harmonics=[1, 0.4, 0.15], gain=0.6) for i, f in enumerate(notes)]
    bell = Voice(0.42, 0.9, "sine", pitch=[(0, 2637)], level=env_ad(0.002, 0.9, 3.5), vibrato=(7, 0.15),
                 harmonics=[1, 0, 0.3, 0, 0.1], gain=0.5)
    return w.synth(1.35, run_notes + [bell], "reverb", "40")


def r_rocket(w):
    # a rocket: a rumble that builds into a rising roar and whooshes off
    return w.synth(1.3, [
        Voice(0, 1.3, "noise", level=[(0, 0), (0.25, 0.6), (0.9, 1.0), (1.3, 0)],
              filt=("band", [(0, 180), (0.6, 700), (1.3, 3500)], 1.4)),
        Voice(0, 1.3, "saw", pitch=[(0, 55), (1.3, 220)], level=[(0, 0), (0.3, 0.5), (1.0, 0.4), (1.3, 0)],
              filt=("low", [(0, 300), (1.3, 1200)], 1.0), gain=0.4),
    ], "overdrive", "4", "reverb", "20")


def cuckoo(start):
    return [Voice(start, 0.2, "sine", pitch=[(0, 740)], level=env_asr(0.01, 0.2, 0.06), harmonics=[1, 0.25]),
            Voice(start + 0.24, 0.3, "sine", pitch=[(0, 587)], level=env_asr(0.01, 0.3, 0.1), harmonics=[1, 0.25])]


def r_cuckoo(w):
    # a cuckoo clock calling twice
    return w.synth(1.25, cuckoo(0.0) + cuckoo(0.66), "reverb", "25")


def r_unlock(w):
    # something opens: a quick rising sparkle and a warm chord under it
    sparkle = [Voice(i * 0.045, 0.35, "sine", pitch=[(0, f)], level=env_ad(0.002, 0.35, 4), gain=0.5)
               for i, f in enumerate([1046.5, 1318.5, 1568.0, 2093.0, 2637.0])]
    chord = [Voice(0.18, 0.5, "triangle", pitch=[(0, f)], level=env_ad(0.01, 0.5, 3), gain=0.35)
             for f in (523.25, 659.25, 783.99)]
    return w.synth(0.7, sparkle + chord, "reverb", "35")


def jingle(w, notes, step=0.09, last=0.35):
    parts = [w.tone(f"{step if i < len(notes) - 1 else last}", "pluck", n, "vol", "0.8") for i, n in enumerate(notes)]
    # room for the reverb's tail, which then fades out instead of stopping short
    tune = w.cat(*parts, effects=("pad", "0", "0.15", "reverb", "30"))
    return w.sox(tune, "fade", "q", "0", "-0", "0.12")


# the tune before the speech of a scan's verdict
JINGLES = {
    "result_0": ["C5", "E5", "G5", "C6"],
    "result_1": ["G4", "C5", "E5", "G5", "C6"],
    "result_2": ["E5", "C5", "G4", "C4"],
    "result_3": ["C5", "G5", "E5", "C6"],
    "result_4": ["C6", "G5", "C6", "E6"],
}

LANGUAGES = {"": ("en", 1), "ru/": ("ru", 2)}  # clip prefix -> espeak-ng voice, column of the text


def read_speech(path):
    """Rows of speech.txt as {name: (voice, English, Russian)}; '#' starts a comment."""
    rows = {}
    try:
        with open(path, encoding="utf-8") as f:
            for n, line in enumerate(f, 1):
                line = line.rstrip("\n")
                if not line.strip() or line.startswith("#"):
                    continue
                cols = line.split("\t")
                if len(cols) != 4 or not all(c.strip() for c in cols):
                    raise BuildError(f"{path}:{n}: expected name, voice, English and Russian separated by tabs")
                name, voice, en, ru = cols
                parts = voice.split()
                if len(parts) != 3 or not all(p.isdigit() for p in parts[1:]):
                    raise BuildError(f"{path}:{n}: the voice is \"variant pitch speed\", not {voice!r}")
                if name in rows:
                    raise BuildError(f"{path}:{n}: {name} is there twice")
                rows[name] = ((parts[0], int(parts[1]), int(parts[2])), en, ru)
    except OSError as e:
        raise BuildError(f"cannot read {path}: {e.strerror}")
    return rows


def r_spoken(name, prefix, speech_path):
    def build(w):
        row = read_speech(speech_path).get(name)
        if row is None:
            raise BuildError(f"{speech_path} has no row for {name}")
        (variant, pitch, speed), texts = row[0], row[1:]
        language, column = LANGUAGES[prefix]
        voice = language if variant == "-" else f"{language}+{variant}"
        speech = w.speak(texts[column - 1], voice=voice, pitch=pitch, speed=speed)
        if name in JINGLES:
            return [("jingle", jingle(w, JINGLES[name])), ("gap", w.silence(0.08)), ("speech", speech)]
        return speech
    return build


BOARD = [r_drum, r_trumpet, r_bell, r_meow, r_bark, r_moo, r_quack, r_ribbit, r_laser, r_boing, r_whistle, r_horn,
         r_ufo, r_magic, r_rocket, r_cuckoo]

# name -> (recipe, shortest and longest allowed length in seconds, loops?, spoken?)
def recipes(speech_path):
    table = {
        "click": (r_click, 0.04, 0.1, False, False),
        "pop": (r_pop, 0.08, 0.2, False, False),
        "squeak": (r_squeak, 0.3, 0.5, False, False),
        "squeak_loop": (r_squeak_loop, 1.0, 1.0, True, False),
        "unlock": (r_unlock, 0.5, 1.0, False, False),
    }
    for i, r in enumerate(BOARD):
        table[f"board_{i}"] = (r, 0.3, 1.5, False, False)
    for prefix in LANGUAGES:
        for name in read_speech(speech_path):
            longest = 7.0 if name in JINGLES else 3.5
            table[prefix + name] = (r_spoken(name, prefix, speech_path), 0.3, longest, False, True)
    return table


# ----------------------------------------------------------- finish, check


def read_floats(path):
    raw = run_bytes([SOX, "-D", path, "-t", "f32", "-r", str(RATE), "-c", "1", "-"])
    samples = array.array("f")
    samples.frombytes(raw)
    return samples.tolist()


def run_bytes(cmd):
    try:
        res = subprocess.run(cmd, capture_output=True)
    except OSError as e:
        raise BuildError(f"cannot run {cmd[0]}: {e.strerror}")
    if res.returncode != 0:
        raise BuildError(f"{' '.join(cmd)} failed: {res.stderr.decode(errors='replace').strip() or res.returncode}")
    return res.stdout


def finish(parts, dst, loops, work):
    """Brings each (kind, file) part to the target loudness, joins them and writes dst as
    16-bit; returns [(kind, first sample, end)] of the parts that sound."""
    out, spans = [], []
    for kind, path in parts:
        samples = read_floats(path)
        if kind != "gap":
            lufs, peak = loudness.integrated(samples, RATE), loudness.peak_db(samples)
            if lufs == float("-inf"):
                raise BuildError(f"{kind} part is silent")
            if PEAK_DB - peak < TARGET_LUFS - lufs - 0.5:
                # too peaky to reach the target under PEAK_DB: sox's limiter takes the peaks off
                path = work.sox(path, "gain", "-l", f"{TARGET_LUFS - lufs - PEAK_DB:.2f}", "gain", f"{PEAK_DB:.2f}")
                samples = read_floats(path)
                lufs, peak = loudness.integrated(samples, RATE), loudness.peak_db(samples)
            gain = 10.0 ** (min(TARGET_LUFS - lufs, PEAK_DB - peak) / 20.0)
            samples = [v * gain for v in samples]
            spans.append((kind, len(out), len(out) + len(samples)))
        out.extend(samples)
    if not loops:
        # a clip that ends begins and ends at silence, so that playing it whole never clicks
        fade_in, fade_out = int(0.001 * RATE), int(0.005 * RATE)
        for i in range(min(fade_in, len(out))):
            out[i] *= i / fade_in
        for i in range(min(fade_out, len(out))):
            out[-1 - i] *= i / fade_out
    ints = [max(-32768, min(32767, int(round(v * 32768.0)))) for v in out]
    with wave.open(dst, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(struct.pack(f"<{len(ints)}h", *ints))
    return spans


def measure(path, spans):
    """[(kind, LUFS, peak dBFS)] of the finished clip, part by part."""
    with wave.open(path, "rb") as w:
        n = w.getnframes()
        samples = [v / 32768.0 for v in struct.unpack(f"<{n}h", w.readframes(n))]
    return [(kind, loudness.integrated(samples[a:b], RATE), loudness.peak_db(samples[a:b])) for kind, a, b in spans]


def report_line(name, figures):
    return "\t".join([name] + [f"{kind} {lufs:.1f} {peak:.1f}" for kind, lufs, peak in figures])


def problems(figures):
    """What keeps a clip's figures out of their bounds; empty when they are within."""
    out = []
    for kind, lufs, peak in figures:
        if abs(lufs - TARGET_LUFS) > TOLERANCE_LU:
            out.append(f"{kind} at {lufs:.1f} LUFS, not within {TOLERANCE_LU:g} LU of {TARGET_LUFS:g}")
        if peak > PEAK_DB + 0.05:
            out.append(f"{kind} peaks at {peak:.1f} dBFS, above {PEAK_DB:g}")
    levels = [lufs for _, lufs, _ in figures]
    if max(levels) - min(levels) > SPREAD_LU:
        out.append(f"its parts are {max(levels) - min(levels):.1f} LU apart, more than {SPREAD_LU:g}")
    return out


def table(folder, names):
    """Prints the loudness of the clips `names` from their reports under folder; returns the clips
    out of bounds or without a report."""
    rows = []
    for path in sorted(glob.glob(os.path.join(folder, "**", "*.tsv"), recursive=True)):
        with open(path, encoding="utf-8") as f:
            for line in f:
                cols = line.rstrip("\n").split("\t")
                figures = []
                for col in cols[1:]:
                    kind, lufs, peak = col.split()
                    figures.append((kind, float(lufs), float(peak)))
                if cols[0] in names:  # not one left over from a clip since removed
                    rows.append((cols[0], figures))
    print(f"{'clip':18} {'part':8} {'LUFS':>6} {'peak dBFS':>10}  bound: {TARGET_LUFS:g} +- {TOLERANCE_LU:g} LU, "
          f"parts within {SPREAD_LU:g} LU, peak <= {PEAK_DB:g}")
    bad = []
    for name, figures in sorted(rows):
        issues = problems(figures)
        for i, (kind, lufs, peak) in enumerate(figures):
            verdict = ("over: " + "; ".join(issues) if issues else "ok") if i == len(figures) - 1 else ""
            print(f"{name if i == 0 else '':18} {kind:8} {lufs:6.1f} {peak:10.1f}  {verdict}")
        if issues:
            bad.append(name)
    reported = {name for name, _ in rows}
    return bad + [f"{name} (no report)" for name in names if name not in reported]


def check(path, shortest, longest, loops):
    with wave.open(path, "rb") as w:
        if (w.getframerate(), w.getnchannels(), w.getsampwidth()) != (RATE, 1, 2):
            raise BuildError(f"{path}: not {RATE} Hz mono 16-bit")
        frames = w.getnframes()
        data = struct.unpack(f"<{frames}h", w.readframes(frames))
    seconds = frames / RATE
    if not shortest - 0.001 <= seconds <= longest + 0.001:
        raise BuildError(f"{path}: {seconds:.3f} s, expected {shortest} to {longest} s")
    peak = max(abs(s) for s in data) / 32768.0
    if peak == 0.0 or 20 * math.log10(peak) > PEAK_DB + 0.05:
        raise BuildError(f"{path}: peak {peak:.3f} is silent or above {PEAK_DB} dBFS")
    edge = max(abs(data[0]), abs(data[-1])) / 32768.0
    if not loops and edge > 0.005:
        raise BuildError(f"{path}: starts or ends at {edge:.3f}, not at silence")
    if loops:
        steps = [abs(b - a) for a, b in zip(data, data[1:])]
        seam = abs(data[0] - data[-1])
        if seam > max(steps) * 1.05:
            raise BuildError(f"{path}: the loop seam jumps by {seam}, more than any step inside")


def build(name, out, speech_path, report=None):
    clips = recipes(speech_path)
    if name not in clips:
        raise BuildError(f"unknown clip {name!r}; known: {', '.join(clips)}")
    recipe, shortest, longest, loops, spoken = clips[name]
    with tempfile.TemporaryDirectory(prefix="gb-sound-") as tmp:
        work = Work(tmp)
        parts = recipe(work)
        if isinstance(parts, str):
            parts = [("speech" if spoken else "sound", parts)]
        final = os.path.join(tmp, "final.wav")
        spans = finish(parts, final, loops, work)
        check(final, shortest, longest, loops)
        figures = measure(final, spans)
        issues = problems(figures)
        if issues:
            raise BuildError(f"{name}: " + "; ".join(issues))
        line = report_line(name, figures)
        print("sound/" + line.replace("\t", "  "))
        os.makedirs(os.path.dirname(os.path.abspath(out)), exist_ok=True)
        shutil.move(final, out + ".part")
        os.replace(out + ".part", out)
        if report:
            os.makedirs(os.path.dirname(os.path.abspath(report)), exist_ok=True)
            with open(report + ".part", "w", encoding="utf-8") as f:
                f.write(line + "\n")
            os.replace(report + ".part", report)


def main():
    global SOX, ESPEAK
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser(description="Build one Glimmerbox sound clip.")
    ap.add_argument("--list", action="store_true", help="print the names of all clips")
    ap.add_argument("--speech", default=os.path.join(here, "..", "..", "assets", "speech.txt"))
    ap.add_argument("--sox", default=SOX)
    ap.add_argument("--espeak", default=ESPEAK)
    ap.add_argument("--report", help="keep the clip's loudness in this file, for --table")
    ap.add_argument("--table", metavar="DIR", help="print the loudness of the clips reported under DIR")
    ap.add_argument("name", nargs="?")
    ap.add_argument("out", nargs="?")
    args = ap.parse_args()
    SOX, ESPEAK = args.sox, args.espeak
    try:
        if args.table:
            bad = table(args.table, set(recipes(args.speech)))
            if bad:
                print(f"make_sounds: out of bounds: {', '.join(bad)}", file=sys.stderr)
                return 1
            return 0
        if args.list:
            for name, entry in recipes(args.speech).items():
                print(name + (" spoken" if entry[4] else ""))
            return 0
        if not args.name or not args.out:
            ap.error("give a clip name and an output file, or --list")
        build(args.name, args.out, args.speech, args.report)
        return 0
    except BuildError as e:
        print(f"make_sounds: {e}", file=sys.stderr)
        return 1


if __name__ == "__main__":
    sys.exit(main())
