#!/usr/bin/env python3
"""Draws the program icon: a page with a table on it and a small globe, the
web page a table becomes. Writes veltrano-16.png and veltrano-32.png beside
this script as 4-bit indexed PNGs: 15 colours of the classic 16-colour
palette and one fully transparent entry, the counterpart of a 16-colour icon
with a transparency mask.

Run it again after changing the drawing; the PNGs are kept in git."""

import math
import struct
import zlib
from pathlib import Path

# Index 0 is the transparent entry; the rest are classic palette colours.
PALETTE = [
    (0, 0, 0),        # 0 transparent
    (0, 0, 0),        # 1 black
    (128, 0, 0),      # 2 maroon
    (0, 128, 0),      # 3 green
    (128, 128, 0),    # 4 olive
    (0, 0, 128),      # 5 navy
    (128, 0, 128),    # 6 purple
    (0, 128, 128),    # 7 teal
    (192, 192, 192),  # 8 silver
    (128, 128, 128),  # 9 grey
    (255, 0, 0),      # 10 red
    (0, 255, 0),      # 11 lime
    (255, 255, 0),    # 12 yellow
    (0, 0, 255),      # 13 blue
    (0, 255, 255),    # 14 aqua
    (255, 255, 255),  # 15 white
]
CLEAR, BLACK, GREEN, NAVY, TEAL, SILVER, GREY, LIME, BLUE, AQUA, WHITE = 0, 1, 3, 5, 7, 8, 9, 11, 13, 14, 15


def draw(n):
    """The picture at n x n pixels (16 or 32), as rows of palette indices."""
    k = n // 16
    img = [[CLEAR] * n for _ in range(n)]

    def put(x, y, c):
        if 0 <= x < n and 0 <= y < n:
            img[y][x] = c

    # The page, with its top right corner folded down.
    left, top, right, bottom = 2 * k, k, 12 * k + (k - 1), 14 * k + (k - 1)
    fold = 3 * k
    for y in range(top, bottom + 1):
        for x in range(left, right + 1):
            dx, dy = x - (right - fold), y - top
            if dx > dy:
                continue  # cut off by the fold
            edge = x in (left, right) or y in (top, bottom) or dx == dy
            put(x, y, GREY if edge else WHITE)
    for y in range(top + 1, top + fold):
        for x in range(right - fold + 1, right):
            if x - (right - fold) < y - top:
                put(x, y, SILVER)
    for x in range(right - fold, right + 1):
        put(x, top + fold, GREY)

    # The table: a navy frame, a header row, and grid lines.
    tl, tt, tr, tb = 3 * k + (k - 1), 5 * k, 11 * k, 13 * k
    header = tt + 2 * k
    row_height = 2 * k
    middle = (tl + tr) // 2
    for y in range(tt, tb + 1):
        for x in range(tl, tr + 1):
            if y <= header:
                put(x, y, NAVY)
            elif x in (tl, tr, middle) or y == tb or (y - header) % row_height == 0:
                put(x, y, TEAL)
            elif ((y - header - 1) // row_height) % 2 == 1:
                put(x, y, AQUA)

    # The globe at the bottom right: blue sea, green land, a navy rim.
    cx, cy, r = 12.5 * k - 0.5, 12.5 * k - 0.5, 3.2 * k
    for y in range(n):
        for x in range(n):
            d = math.hypot(x - cx, y - cy)
            if d > r + 0.5:
                continue
            if d > r - 0.6:
                put(x, y, NAVY)
            else:
                u, v = (x - cx) / r, (y - cy) / r
                land = (u + 0.2) ** 2 + (v + 0.35) ** 2 < 0.18 or (u - 0.35) ** 2 + (v - 0.4) ** 2 < 0.1
                put(x, y, GREEN if land else BLUE)
    return img


def png_chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def write_png(path, img):
    n = len(img)
    raw = bytearray()
    for row in img:
        raw.append(0)  # no filter
        for x in range(0, n, 2):
            raw.append(row[x] << 4 | row[x + 1])
    header = struct.pack(">IIBBBBB", n, n, 4, 3, 0, 0, 0)  # 4-bit indexed
    palette = b"".join(bytes(c) for c in PALETTE)
    transparency = bytes([0])  # only entry 0 is clear; the rest stay opaque
    data = (b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", header) + png_chunk(b"PLTE", palette)
            + png_chunk(b"tRNS", transparency) + png_chunk(b"IDAT", zlib.compress(bytes(raw), 9))
            + png_chunk(b"IEND", b""))
    Path(path).write_bytes(data)


if __name__ == "__main__":
    here = Path(__file__).resolve().parent
    for size in (16, 32):
        write_png(here / f"veltrano-{size}.png", draw(size))
