#!/usr/bin/env python3
"""Turns the interface's text pictures into 8-bit RGBA PNG files for the pack
tool, as many as it is given in one run. A text picture is readable and
diffable: a "size W H" line, one "colour KEY RRGGBBAA" line per character
used, then "rows" and H rows of W characters. Lines starting with "#" are
comments.

usage: text_picture.py SOURCE.txt OUT.png [SOURCE.txt OUT.png]..."""
import os
import struct
import sys
import zlib


def fail(source, line, message):
    sys.stderr.write(f"{source}:{line}: {message}\n")
    sys.exit(1)


def read_picture(source):
    width = height = None
    colours = {}
    rows = []
    in_rows = False
    with open(source, encoding="utf-8") as text:
        for number, raw in enumerate(text, 1):
            line = raw.rstrip("\n")
            if in_rows:
                if len(rows) == height:
                    if line.strip():
                        fail(source, number, f"more than {height} rows")
                    continue
                if len(line) != width:
                    fail(source, number, f"a row of {len(line)} characters, not {width}")
                for key in line:
                    if key not in colours:
                        fail(source, number, f"no colour for {key!r}")
                rows.append(line)
                continue
            if not line.strip() or line.startswith("#"):
                continue
            words = line.split()
            if words[0] == "size" and len(words) == 3:
                width, height = int(words[1]), int(words[2])
                if not (0 < width <= 1024 and 0 < height <= 1024):
                    fail(source, number, "a side outside 1 to 1024")
            elif words[0] == "colour" and len(words) == 3 and len(words[1]) == 1 and len(words[2]) == 8:
                colours[words[1]] = bytes.fromhex(words[2])
            elif words[0] == "rows" and len(words) == 1 and width:
                in_rows = True
            else:
                fail(source, number, f"not understood: {line!r}")
    if len(rows) != (height or -1):
        fail(source, 0, f"{len(rows)} rows, not {height}")
    return width, height, [b"".join(colours[key] for key in row) for row in rows]


def png_chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def write_png(path, width, height, rows):
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    raw = b"".join(b"\x00" + row for row in rows)
    data = (b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", header) + png_chunk(b"IDAT", zlib.compress(raw, 9)) +
            png_chunk(b"IEND", b""))
    temporary = path + ".part"
    with open(temporary, "wb") as out:
        out.write(data)
    os.replace(temporary, path)


def main():
    pairs = sys.argv[1:]
    if not pairs or len(pairs) % 2 != 0:
        sys.stderr.write(__doc__.split("\n\n")[-1] + "\n")
        return 2
    # Every picture is read before any is written: a bad one writes nothing.
    pictures = [(read_picture(source), out) for source, out in zip(pairs[0::2], pairs[1::2])]
    for (width, height, rows), out in pictures:
        write_png(out, width, height, rows)
    return 0


if __name__ == "__main__":
    sys.exit(main())
