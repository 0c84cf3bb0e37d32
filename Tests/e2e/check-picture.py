#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Checks screenshots of the game view by their properties.

check-picture.py maze SHOT X Y W H
    the region shows the white box and tracks in several hues of the maze
check-picture.py same A B X Y W H / differ A B X Y W H
    the region of two shots is (nearly) identical / clearly different
"""
import colorsys
import sys

from PIL import Image

def region(aPath, x, y, w, h):
    return Image.open(aPath).convert("RGB").crop((x, y, x + w, y + h))

def check_maze(anImage):
    thePixels = list(anImage.getdata())
    theWhite = sum(1 for r, g, b in thePixels if r > 200 and g > 200 and b > 200)
    theHues = set()
    for r, g, b in thePixels:
        hue, light, sat = colorsys.rgb_to_hls(r / 255, g / 255, b / 255)
        if sat > 0.5 and 0.2 < light < 0.8:
            theHues.add(int(hue * 12) % 12)  # twelve hue bins
    print(f"white pixels {theWhite} of {len(thePixels)}, hue bins {sorted(theHues)}")
    return theWhite > len(thePixels) // 20 and 0 in theHues and len(theHues) >= 3

def changed_fraction(a, b):
    theChanged = sum(1 for p, q in zip(a.getdata(), b.getdata())
                     if max(abs(p[i] - q[i]) for i in range(3)) > 24)
    return theChanged / (a.width * a.height)

def main():
    kind = sys.argv[1]
    if kind == "maze":
        ok = check_maze(region(sys.argv[2], *map(int, sys.argv[3:7])))
    else:
        box = list(map(int, sys.argv[4:8]))
        fraction = changed_fraction(region(sys.argv[2], *box), region(sys.argv[3], *box))
        print(f"changed fraction {fraction:.4f}")
        # The first maze's ball pulses, so a still picture may differ a little there.
        ok = fraction < 0.01 if kind == "same" else fraction > 0.05
    sys.exit(0 if ok else 1)

if __name__ == "__main__":
    main()
