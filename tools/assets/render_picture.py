#!/usr/bin/env python3
"""Renders one drawing of assets/pictures into an RGBA PNG of the resource store.

    render_picture.py [--rsvg rsvg-convert] IN.svg OUT.png

rsvg-convert renders at the drawing's own width and height. Its PNG writer drops
the alpha channel of fully opaque pictures (pictures/white); those are widened
back to RGBA here so that every picture in the store has the same layout. The
result is checked against the drawing's declared size before it replaces OUT.
"""

import argparse
import os
import struct
import subprocess
import sys
import xml.etree.ElementTree as ET
import zlib

PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"
RGB, RGBA = 2, 6


class RenderError(Exception):
    pass


def declared_size(svg):
    try:
        root = ET.parse(svg).getroot()
        return int(root.get("width", "")), int(root.get("height", ""))
    except (OSError, ET.ParseError) as e:
        raise RenderError(f"{svg}: cannot read the drawing: {e}")
    except ValueError:
        raise RenderError(f"{svg}: width and height must be whole pixel numbers")


def chunks(data):
    if data[:8] != PNG_SIGNATURE:
        raise RenderError("not a PNG file")
    pos = 8
    while pos + 12 <= len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        yield kind, data[pos + 8:pos + 8 + length]
        pos += 12 + length


def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))


def unfilter(raw, width, height, bpp):
    stride = width * bpp
    rows, prev, i = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[i], bytearray(raw[i + 1:i + 1 + stride])
        i += 1 + stride
        for x in range(stride):
            a = line[x - bpp] if x >= bpp else 0
            b = prev[x]
            c = prev[x - bpp] if x >= bpp else 0
            if kind == 1:
                line[x] = (line[x] + a) & 255
            elif kind == 2:
                line[x] = (line[x] + b) & 255
            elif kind == 3:
                line[x] = (line[x] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
            elif kind != 0:
                raise RenderError(f"unknown PNG row filter {kind}")
        rows.append(line)
        prev = line
    return rows


def to_rgba(data):
    """The PNG with an opaque alpha channel added, or unchanged when it has one."""
    parts = list(chunks(data))
    head = parts[0][1]
    width, height, depth, colour = struct.unpack(">IIBB", head[:10])
    if depth != 8 or colour not in (RGB, RGBA):
        raise RenderError(f"unexpected PNG layout: depth {depth}, colour type {colour}")
    if colour == RGBA:
        return data, (width, height)
    rows = unfilter(zlib.decompress(b"".join(b for k, b in parts if k == b"IDAT")), width, height, 3)
    raw = bytearray()
    for line in rows:
        raw.append(0)
        for x in range(width):
            raw += line[3 * x:3 * x + 3] + b"\xff"
    ihdr = struct.pack(">IIBBBBB", width, height, 8, RGBA, 0, 0, 0)
    out = PNG_SIGNATURE + chunk(b"IHDR", ihdr) + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b"")
    return out, (width, height)


def render(rsvg, svg, out):
    want = declared_size(svg)
    part = out + ".part"
    try:
        res = subprocess.run([rsvg, "--format=png", "-o", part, svg], capture_output=True, text=True)
    except OSError as e:
        raise RenderError(f"cannot run {rsvg}: {e.strerror}")
    if res.returncode != 0:
        raise RenderError(f"rsvg-convert failed on {svg}: {res.stderr.strip()}")
    with open(part, "rb") as f:
        data, size = to_rgba(f.read())
    if size != want:
        raise RenderError(f"{svg}: rendered {size[0]}x{size[1]}, the drawing says {want[0]}x{want[1]}")
    with open(part, "wb") as f:
        f.write(data)
    os.replace(part, out)


def main():
    ap = argparse.ArgumentParser(description="Render one Glimmerbox picture.")
    ap.add_argument("--rsvg", default="rsvg-convert")
    ap.add_argument("svg")
    ap.add_argument("out")
    args = ap.parse_args()
    try:
        os.makedirs(os.path.dirname(os.path.abspath(args.out)), exist_ok=True)
        render(args.rsvg, args.svg, args.out)
        return 0
    except (RenderError, OSError, zlib.error, struct.error) as e:
        print(f"render_picture: {e}", file=sys.stderr)
        return 1


if __name__ == "__main__":
    sys.exit(main())
