#!/usr/bin/env python3
"""Draws the program icon: a page with a table on it and a small globe, the
web page a table becomes.

Two drawings of one picture, kept in git beside this script:
- veltrano-16.png and veltrano-32.png, pixel by pixel, as 4-bit indexed PNGs:
  15 colours of the classic 16-colour palette and one fully transparent
  entry, the counterpart of a 16-colour icon with a transparency mask. The
  window shows these.
- veltrano.svg, the same shapes as a vector master for the desktop, and
  veltrano-24.png ... veltrano-256.png rendered from those shapes here
  (sampled 4 x 4 times per pixel), so no drawing program is needed.

Run it again after changing the drawing."""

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


# The vector master, on a 16 x 16 grid: filled shapes painted in order.
# Outlines are a darker shape under a slightly smaller lighter one.
GLOBE_X, GLOBE_Y, GLOBE_R = 12.5, 12.5, 3.2
LANDS = [(GLOBE_X - 0.2 * GLOBE_R, GLOBE_Y - 0.35 * GLOBE_R, math.sqrt(0.18) * GLOBE_R),
         (GLOBE_X + 0.35 * GLOBE_R, GLOBE_Y + 0.4 * GLOBE_R, math.sqrt(0.1) * GLOBE_R)]
SEA_R = GLOBE_R - 0.5


def hex_colour(index):
    return "#%02x%02x%02x" % PALETTE[index]


def table_shapes():
    shapes = [("rect", (4, 5, 11, 7.5), NAVY), ("rect", (4, 7.5, 11, 14), TEAL)]
    for row, top in enumerate((7.5, 9.5, 11.5)):
        fill = AQUA if row % 2 == 1 else WHITE
        shapes.append(("rect", (4.5, top + 0.5, 7.25, top + 2), fill))
        shapes.append(("rect", (7.75, top + 0.5, 10.5, top + 2), fill))
    return shapes


SHAPES = (
    [("polygon", [(2, 1), (10, 1), (13, 4), (13, 15), (2, 15)], GREY),
     ("polygon", [(2.5, 1.5), (9.8, 1.5), (12.5, 4.2), (12.5, 14.5), (2.5, 14.5)], WHITE),
     ("polygon", [(10, 1), (13, 4), (10, 4)], GREY),
     ("polygon", [(10.5, 2.2), (11.8, 3.5), (10.5, 3.5)], SILVER)]
    + table_shapes()
    + [("circle", (GLOBE_X, GLOBE_Y, GLOBE_R), NAVY), ("circle", (GLOBE_X, GLOBE_Y, SEA_R), BLUE)]
    + [("land", land, GREEN) for land in LANDS]
)


def inside(shape, x, y):
    kind, geometry, _ = shape
    if kind == "rect":
        left, top, right, bottom = geometry
        return left <= x < right and top <= y < bottom
    if kind == "polygon":  # convex, listed clockwise on screen
        points = geometry
        for (ax, ay), (bx, by) in zip(points, points[1:] + points[:1]):
            if (bx - ax) * (y - ay) - (by - ay) * (x - ax) < 0:
                return False
        return True
    cx, cy, r = geometry
    if math.hypot(x - cx, y - cy) >= r:
        return False
    return kind == "circle" or math.hypot(x - GLOBE_X, y - GLOBE_Y) < SEA_R  # land stays on the globe


def svg():
    parts = ['<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 16 16">',
             '<clipPath id="sea"><circle cx="%g" cy="%g" r="%g"/></clipPath>' % (GLOBE_X, GLOBE_Y, SEA_R)]
    for kind, geometry, colour in SHAPES:
        fill = hex_colour(colour)
        if kind == "rect":
            left, top, right, bottom = geometry
            parts.append('<rect x="%g" y="%g" width="%g" height="%g" fill="%s"/>'
                         % (left, top, right - left, bottom - top, fill))
        elif kind == "polygon":
            points = " ".join("%g,%g" % p for p in geometry)
            parts.append('<polygon points="%s" fill="%s"/>' % (points, fill))
        else:
            clip = ' clip-path="url(#sea)"' if kind == "land" else ""
            parts.append('<circle cx="%g" cy="%g" r="%g" fill="%s"%s/>' % (geometry + (fill, clip)))
    parts.append("</svg>")
    return "\n".join(parts) + "\n"


def render(n, samples=4):
    """The vector master at n x n pixels, as rows of RGBA tuples."""
    rows = []
    for py in range(n):
        row = []
        for px in range(n):
            r = g = b = a = 0
            for sy in range(samples):
                for sx in range(samples):
                    x = (px + (sx + 0.5) / samples) * 16 / n
                    y = (py + (sy + 0.5) / samples) * 16 / n
                    colour = None
                    for shape in SHAPES:
                        if inside(shape, x, y):
                            colour = shape[2]
                    if colour is not None:
                        cr, cg, cb = PALETTE[colour]
                        r, g, b, a = r + cr, g + cg, b + cb, a + 1
            row.append((r // a, g // a, b // a, 255 * a // (samples * samples)) if a else (0, 0, 0, 0))
        rows.append(row)
    return rows


def write_rgba_png(path, rows):
    n = len(rows)
    raw = bytearray()
    for row in rows:
        raw.append(0)  # no filter
        for pixel in row:
            raw.extend(pixel)
    header = struct.pack(">IIBBBBB", n, n, 8, 6, 0, 0, 0)  # 8-bit RGBA
    data = (b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", header)
            + png_chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + png_chunk(b"IEND", b""))
    Path(path).write_bytes(data)


if __name__ == "__main__":
    here = Path(__file__).resolve().parent
    for size in (16, 32):
        write_png(here / f"veltrano-{size}.png", draw(size))
    (here / "veltrano.svg").write_text(svg())
    for size in (24, 48, 64, 128, 256):
        write_rgba_png(here / f"veltrano-{size}.png", render(size))
