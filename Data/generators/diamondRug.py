#!/usr/bin/env python3
"""Writes diamondRug.rgb, a woven rug with a diamond pattern, on standard output.

    python3 Data/generators/diamondRug.py > Data/models/diamondRug.rgb

A square rug, 256 x 256 pixels: a crimson field with four by five navy
diamonds, each outlined in cream around a gold centre; around the field a
border of a cream line, a navy band with a row of cream teeth, and a dark
edge. The
programs stretch it once over a NURBS patch, corner to corner, so the whole
rug, border and all, shows on the patch.

The output is fixed: running the generator again gives the same bytes.
"""
from _sgi_image import mix, to_bytes, write_rgb

SIZE = 256
CRIMSON = (158, 28, 38)
NAVY = (28, 38, 96)
CREAM = (236, 222, 178)
GOLD = (222, 168, 48)
EDGE = (60, 18, 22)

BORDER = 0.12        # the border's width, as a share of the side
ACROSS, ALONG = 4, 5  # diamonds in the field, across and along


def border(x, y, edge):
    """The border's colour, `edge` from the outside of the rug (0 to BORDER)."""
    if edge < 0.015:
        return EDGE
    if edge < 0.03:
        return CREAM
    if edge > BORDER - 0.015:
        return CREAM
    # The navy band, with a row of cream teeth pointing outwards:
    # 12 teeth on each side, measured along that side.
    along = x if min(y, 1 - y) == edge else y
    tooth = abs((along * 12) % 1.0 - 0.5) * 2          # 0 at a tooth's tip, 1 between
    depth = (edge - 0.03) / (BORDER - 0.045)            # 0 outside, 1 at the field
    return CREAM if depth > 0.25 and depth < 0.75 and tooth < (depth - 0.25) * 2 else NAVY


def field(x, y):
    """The field's colour at x, y, both 0 to 1 across the field."""
    # Distance from the nearest lattice point in the "diamond" measure:
    # |dx| + |dy| is constant along a diamond's outline.
    dx = abs((x * ACROSS) % 1.0 - 0.5)
    dy = abs((y * ALONG) % 1.0 - 0.5)
    d = dx + dy
    if d < 0.12:
        return GOLD
    if d < 0.16:
        return CREAM
    if d < 0.34:
        return NAVY
    if d < 0.39:
        return CREAM
    return CRIMSON


def colour(x, y):
    """The rug's colour at x, y, both 0 to 1 (y from the top)."""
    edge = min(x, y, 1 - x, 1 - y)
    if edge < BORDER:
        return border(x, y, edge)
    inner = 1 - 2 * BORDER
    return field((x - BORDER) / inner, (y - BORDER) / inner)


def main():
    samples = 3  # per pixel in each direction, for smooth edges
    pixels = []
    for row in range(SIZE):
        line = []
        for column in range(SIZE):
            total = (0.0, 0.0, 0.0)
            for i in range(samples):
                for j in range(samples):
                    c = colour((column + (i + 0.5) / samples) / SIZE, (row + (j + 0.5) / samples) / SIZE)
                    total = tuple(t + v for t, v in zip(total, c))
            line.append(to_bytes(mix((0, 0, 0), total, 1 / samples ** 2)))
        pixels.append(line)
    write_rgb("diamondRug", pixels)


if __name__ == "__main__":
    main()
