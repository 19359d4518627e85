#!/usr/bin/env python3
"""Writes the launch image from its text picture (see text_picture.py). The
picture is drawn as the player sees it on the landscape screen; the platform
keeps launch images in the device's portrait orientation and turns them back
a quarter counter-clockwise for a landscape interface, so the picture is
turned a quarter clockwise here. Each pixel becomes a SCALE x SCALE block, so
the splash's stretching keeps the pixels' edges.

usage: launch_image.py SOURCE.txt OUT.png SCALE"""
import os
import sys

# No byte-code beside the sources: the build never writes into the source tree.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import text_picture  # noqa: E402


def main():
    if len(sys.argv) != 4 or not sys.argv[3].isdigit() or not 1 <= int(sys.argv[3]) <= 32:
        sys.stderr.write(__doc__.split("\n\n")[-1] + "\n")
        return 2
    source, out, scale = sys.argv[1], sys.argv[2], int(sys.argv[3])
    width, height, rows = text_picture.read_picture(source)
    pixels = [[row[4 * x:4 * x + 4] for x in range(width)] for row in rows]
    # Turned a quarter clockwise: the picture's left column becomes the top row.
    turned = [[pixels[height - 1 - x][y] for x in range(height)] for y in range(width)]
    scaled = []
    for row in turned:
        line = b"".join(pixel * scale for pixel in row)
        scaled.extend([line] * scale)
    text_picture.write_png(out, height * scale, width * scale, scaled)
    return 0


if __name__ == "__main__":
    sys.exit(main())
