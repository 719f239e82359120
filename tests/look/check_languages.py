#!/usr/bin/env python3
"""Walks the tour in English and in Russian and fails on any visible label left in English.

    check_languages.py PROGRAM TOUR WORK_DIR [extra program flags...]

The tour is copied with a state dump after each screenshot; checks that compare texts of one
language (expect-toast, expect ... text) are left out of the copy. At every step, each visible
text of the English dump that holds a Latin word must, at the same node path of the Russian dump,
hold a Cyrillic letter. The toast counts as a label of its own.
"""

import json
import os
import re
import shutil
import subprocess
import sys

LATIN_WORD = re.compile(r"[A-Za-z]{2,}")
CYRILLIC = re.compile(r"[\u0400-\u04FF]")
LANGUAGE_BOUND = re.compile(r"^\s*(expect-toast\s|expect\s+\S+\s+text\s)")


def tour_copy(tour, dumps):
    """The tour's lines with a dump after each screenshot, and the step names in order."""
    lines, steps = [], []
    with open(tour, encoding="utf-8") as f:
        for line in f:
            if LANGUAGE_BOUND.match(line):
                continue
            lines.append(line.rstrip("\n"))
            words = line.split()
            if len(words) == 2 and words[0] == "screenshot":
                steps.append(words[1])
                lines.append(f"dump {os.path.join(dumps, words[1])}.json")
    return "\n".join(lines) + "\n", steps


def run(program, script, work, lang, flags, steps):
    out = os.path.join(work, lang)
    shutil.rmtree(out, ignore_errors=True)
    for step in steps:  # a step may name a subfolder
        os.makedirs(os.path.dirname(os.path.join(out, "dumps", step)), exist_ok=True)
    env = dict(os.environ, XDG_PICTURES_DIR=os.path.join(out, "Pictures"),
               SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy")
    cmd = [program, "--headless", "--script", script, "--lang", lang,
           "--screenshots", os.path.join(out, "shots"), "--data-dir", os.path.join(out, "data")] + flags
    done = subprocess.run(cmd, env=env, capture_output=True, text=True)
    if done.returncode != 0:
        sys.exit(f"the {lang} tour failed ({done.returncode}):\n{done.stdout}{done.stderr}")
    return os.path.join(out, "dumps")


def labels(dump):
    """Visible, non-empty texts by node path (a repeated path keeps its order)."""
    out = {}
    for node in dump["nodes"]:
        text = node.get("text")
        if text and node["visible"] and node["alpha"] > 0:
            key = node["path"]
            while key in out:
                key += "'"
            out[key] = text
    if dump.get("toast"):
        out["(toast)"] = dump["toast"]
    return out


def compare(step, en, ru):
    problems = []
    for path, text in en.items():
        if not LATIN_WORD.search(text):
            continue
        other = ru.get(path)
        if other is None:
            problems.append(f"{step}: {path} shows \"{text}\" in English but nothing in Russian")
        elif not CYRILLIC.search(other):
            problems.append(f"{step}: {path} shows \"{other}\" in Russian (English \"{text}\")")
    return problems


def main():
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    program, tour, work, flags = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4:]
    os.makedirs(work, exist_ok=True)
    problems, steps = [], []
    dumps = {}
    for lang in ("en", "ru"):
        folder = os.path.join(os.path.abspath(work), lang, "dumps")
        text, steps = tour_copy(tour, folder)
        script = os.path.join(work, f"tour-{lang}.gbs")
        with open(script, "w", encoding="utf-8") as f:
            f.write(text)
        dumps[lang] = run(program, script, os.path.abspath(work), lang, flags, steps)
    if not steps:
        sys.exit(f"{tour} has no screenshot steps to compare")
    for step in steps:
        en, ru = ({}, {})
        for lang in ("en", "ru"):
            with open(os.path.join(dumps[lang], step + ".json"), encoding="utf-8") as f:
                (en if lang == "en" else ru).update(labels(json.load(f)))
        problems += compare(step, en, ru)
    if problems:
        sys.exit("labels without their Russian text:\n  " + "\n  ".join(problems))
    print(f"check_languages: {len(steps)} steps of {os.path.basename(tour)} speak Russian")


if __name__ == "__main__":
    main()
