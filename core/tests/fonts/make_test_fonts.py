#!/usr/bin/env python3
"""Writes the tiny TrueType fonts the font tests measure: 1000 units per em,
rectangular glyphs with known advances and boxes, and two damaged variants
(no character map; a character map of format 12 only)."""
import sys
from pathlib import Path

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib.tables._c_m_a_p import CmapSubtable

# name: (code point, advance, rectangles (xMin, yMin, xMax, yMax))
GLYPHS = {
    ".notdef": (None, 500, []),
    "space": (0x20, 250, []),
    "A": (0x41, 600, [(50, 0, 550, 700)]),
    "B": (0x42, 500, [(0, -200, 400, 600)]),
    # A bar over a stem: upright only when rows are placed the right way up.
    "T": (0x54, 600, [(0, 600, 600, 700), (250, 0, 350, 600)]),
}


def rect_glyph(rects):
    pen = TTGlyphPen(None)
    for x0, y0, x1, y1 in rects:
        pen.moveTo((x0, y0))
        pen.lineTo((x0, y1))
        pen.lineTo((x1, y1))
        pen.lineTo((x1, y0))
        pen.closePath()
    return pen.glyph()


def build(cmap_kind):
    order = list(GLYPHS)
    cmap = {code: name for name, (code, _, _) in GLYPHS.items() if code is not None}
    fb = FontBuilder(1000, isTTF=True)
    fb.setupGlyphOrder(order)
    fb.setupCharacterMap(cmap)
    fb.setupGlyf({name: rect_glyph(rects) for name, (_, _, rects) in GLYPHS.items()})
    metrics = {}
    for name, (_, advance, rects) in GLYPHS.items():
        metrics[name] = (advance, min((r[0] for r in rects), default=0))
    fb.setupHorizontalMetrics(metrics)
    fb.setupHorizontalHeader(ascent=800, descent=-200, lineGap=100)
    fb.setupNameTable({"familyName": "ZtTest", "styleName": "Regular", "fullName": "ZtTest Regular"})
    fb.setupOS2(sTypoAscender=800, sTypoDescender=-200, sTypoLineGap=100, usWinAscent=800, usWinDescent=200)
    fb.setupPost()
    if cmap_kind == "none":
        del fb.font["cmap"]
    elif cmap_kind == "format12":
        table = fb.font["cmap"]
        sub = CmapSubtable.newSubtable(12)
        sub.platformID, sub.platEncID, sub.language = 3, 10, 0
        sub.cmap = dict(cmap)
        table.tables = [sub]
    return fb.font


def main():
    out = Path(sys.argv[1])
    out.mkdir(parents=True, exist_ok=True)
    for file_name, kind in (("ZtTest.ttf", "format4"), ("ZtTestNoCmap.ttf", "none"),
                            ("ZtTestFormat12.ttf", "format12")):
        build(kind).save(str(out / file_name))


if __name__ == "__main__":
    main()
