#!/usr/bin/env python3
"""Checks the sprite table and writes it into the resource store.

    copy_sprites.py SPRITES.json PICTURES_DIR OUT.json

SPRITES.json maps every picture's resource path ("pictures/button") to its
nine-slice border in pixels, [left, bottom, right, top]. The table must name
exactly the drawings in PICTURES_DIR (*.svg), and each border must leave a
centre to stretch inside the drawing's pixel size (its width and height).
"""

import json
import os
import sys
import xml.etree.ElementTree as ET


class TableError(Exception):
    pass


def svg_size(path):
    try:
        root = ET.parse(path).getroot()
    except (OSError, ET.ParseError) as e:
        raise TableError(f"{path}: cannot read the drawing: {e}")
    try:
        return int(root.get("width", "")), int(root.get("height", ""))
    except ValueError:
        raise TableError(f"{path}: width and height must be whole pixel numbers")


def load_table(path):
    try:
        with open(path, encoding="utf-8") as f:
            table = json.load(f)
    except OSError as e:
        raise TableError(f"{path}: {e.strerror}")
    except json.JSONDecodeError as e:
        raise TableError(f"{path}:{e.lineno}: {e.msg}")
    if not isinstance(table, dict):
        raise TableError(f"{path}: expected an object of resource paths")
    return table


def check(table, pictures_dir, table_path):
    drawings = {f"pictures/{f[:-4]}": os.path.join(pictures_dir, f)
                for f in os.listdir(pictures_dir) if f.endswith(".svg")}
    missing = sorted(set(drawings) - set(table))
    if missing:
        raise TableError(f"{table_path}: no border for {', '.join(missing)}")
    stray = sorted(set(table) - set(drawings))
    if stray:
        raise TableError(f"{table_path}: no drawing for {', '.join(stray)}")
    for name, border in table.items():
        if (not isinstance(border, list) or len(border) != 4
                or not all(isinstance(v, int) and not isinstance(v, bool) and v >= 0 for v in border)):
            raise TableError(f"{table_path}: {name}: border must be four whole numbers >= 0")
        left, bottom, right, top = border
        width, height = svg_size(drawings[name])
        if left + right >= width or bottom + top >= height:
            raise TableError(f"{table_path}: {name}: border {border} leaves no centre in {width}x{height}")


def main(argv):
    if len(argv) != 4:
        print("usage: copy_sprites.py SPRITES.json PICTURES_DIR OUT.json", file=sys.stderr)
        return 2
    table_path, pictures_dir, out = argv[1:]
    try:
        table = load_table(table_path)
        check(table, pictures_dir, table_path)
    except TableError as e:
        print(f"copy_sprites: {e}", file=sys.stderr)
        return 1
    os.makedirs(os.path.dirname(os.path.abspath(out)), exist_ok=True)
    with open(out + ".part", "w", encoding="utf-8") as f:
        json.dump(table, f, indent=2, sort_keys=True)
        f.write("\n")
    os.replace(out + ".part", out)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
