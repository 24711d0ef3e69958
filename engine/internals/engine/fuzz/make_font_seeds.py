#!/usr/bin/env python3
# Writes the font fuzzer's seeds: a font description and a tiny TrueType face
# of its own (a box, a triangle, a bar and an empty space), joined as the
# fuzzer splits its input: two bytes of description length, the description,
# then the face.
#   python3 make_font_seeds.py font_corpus
import os
import struct
import sys


def checksum(data):
    data += b"\0" * (-len(data) % 4)
    return sum(struct.unpack(">%dI" % (len(data) // 4), data)) & 0xFFFFFFFF


def glyph(contours):
    """A simple glyph of on-curve points, contours as lists of (x, y)."""
    if not contours:
        return b""
    points = [p for c in contours for p in c]
    xs = [p[0] for p in points]
    ys = [p[1] for p in points]
    out = struct.pack(">hhhhh", len(contours), min(xs), min(ys), max(xs), max(ys))
    end = -1
    for c in contours:
        end += len(c)
        out += struct.pack(">H", end)
    out += struct.pack(">H", 0)  # no instructions
    out += bytes([1]) * len(points)  # on curve, 16-bit deltas
    x = y = 0
    for px, _ in points:
        out += struct.pack(">h", px - x)
        x = px
    for _, py in points:
        out += struct.pack(">h", py - y)
        y = py
    return out + b"\0" * (len(out) % 2)


def face():
    units = 1000
    glyphs = [
        (500, glyph([[(50, 0), (50, 700), (450, 700), (450, 0)]])),  # .notdef: a box
        (300, glyph([])),  # space
        (550, glyph([[(50, 0), (275, 700), (500, 0)]])),  # 'a': a triangle
        (250, glyph([[(100, -200), (100, 750), (150, 750), (150, -200)]])),  # '|'
    ]
    cmap_chars = [(0x20, 1), (0x61, 2), (0x7C, 3)]

    glyf = b""
    loca = []
    for _, data in glyphs:
        loca.append(len(glyf) // 2)
        glyf += data
    loca.append(len(glyf) // 2)

    tables = {}
    tables[b"head"] = struct.pack(">IIIIHHqqhhhhHHhhh", 0x00010000, 0x00010000, 0, 0x5F0F3CF5, 0, units, 0, 0,
                                  0, -200, 500, 750, 0, 8, 2, 0, 0)
    tables[b"hhea"] = struct.pack(">IhhhHhhhhhhhhhhhH", 0x00010000, 800, -200, 100, 550, 0, 0, 500, 1, 0, 0,
                                  0, 0, 0, 0, 0, len(glyphs))
    tables[b"maxp"] = struct.pack(">IHHHHHHHHHHHHHH", 0x00010000, len(glyphs), 4, 1, 0, 0, 2, 0, 0, 0, 0, 0, 0,
                                  0, 0)
    tables[b"hmtx"] = b"".join(struct.pack(">Hh", advance, 50) for advance, _ in glyphs)
    tables[b"loca"] = b"".join(struct.pack(">H", offset) for offset in loca)
    tables[b"glyf"] = glyf

    # cmap format 4: one segment per character and the closing segment.
    segments = [(c, c, g - c) for c, g in cmap_chars] + [(0xFFFF, 0xFFFF, 1)]
    count = len(segments)
    sub = struct.pack(">HHHHHHH", 4, 0, 0, count * 2, 2, 0, 0)
    sub += b"".join(struct.pack(">H", end) for _, end, _ in segments) + b"\0\0"
    sub += b"".join(struct.pack(">H", start) for start, _, _ in segments)
    sub += b"".join(struct.pack(">h", delta if delta < 0x8000 else delta - 0x10000) for _, _, delta in segments)
    sub += b"\0\0" * count
    sub = sub[:2] + struct.pack(">H", len(sub)) + sub[4:]
    tables[b"cmap"] = struct.pack(">HHHHI", 0, 1, 3, 1, 12) + sub
    tables[b"name"] = struct.pack(">HHH", 0, 0, 6)
    tables[b"post"] = struct.pack(">IIhhIIIII", 0x00030000, 0, -100, 50, 0, 0, 0, 0, 0)

    tags = sorted(tables)
    out = struct.pack(">IHHHH", 0x00010000, len(tags), 64, 2, len(tags) * 16 - 64)
    offset = 12 + 16 * len(tags)
    body = b""
    for tag in tags:
        data = tables[tag]
        out += struct.pack(">4sIII", tag, checksum(data), offset + len(body), len(data))
        body += data + b"\0" * (-len(data) % 4)
    return out + body


def seed(description, ttf):
    return struct.pack("<H", len(description)) + description + ttf


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else "."
    os.makedirs(folder, exist_ok=True)
    ttf = face()
    seeds = {
        "plain": b'<font><ttf src="fuzz.ttf" size="24"/></font>',
        "bordered": b'<font><ttf src="fuzz.ttf" size="40" border="3"/><interval_muls char="1.5" line="0.8"/></font>',
        "tiny": b'<font><ttf src="fuzz.ttf" size="1" border="0.5"/></font>',
    }
    for name, description in seeds.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(seed(description, ttf))


if __name__ == "__main__":
    main()
