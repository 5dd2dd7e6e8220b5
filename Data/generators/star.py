#!/usr/bin/env python3
"""Writes star.iv, a five-pointed star with faceted faces, on standard output.

    python3 Data/generators/star.py > Data/models/star.iv

The star's outline (five outer points and the five notches between them)
lies in the plane y = 0; every outline edge meets a peak above the centre
and a peak below it in a flat triangle, so the star has ten facets on each
face and catches the light like a cut ornament. It lies flat, its top point
towards -z: a quarter turn about the x axis stands it up facing +z.

The file sets no material, so the star takes whatever material is current
where it is used. The output is fixed: running the generator again gives
the same bytes.
"""
import math

from _inventor_text import num, vec

POINTS = 5
OUTER = 1.0     # radius of the points
INNER = 0.42    # radius of the notches between them
PEAK = 0.28     # height of the two peaks above and below the outline


def outline():
    """Points and notches in turn, anticlockwise seen from +y, starting at
    the top point (towards -z)."""
    corners = []
    for k in range(2 * POINTS):
        angle = math.pi * k / POINTS
        radius = OUTER if k % 2 == 0 else INNER
        corners.append((-radius * math.sin(angle), 0.0, -radius * math.cos(angle)))
    return corners


def main():
    corners = outline()
    n = len(corners)
    top, bottom = n, n + 1
    out = []
    w = out.append
    w("#Inventor V2.1 ascii")
    w("")
    w("# star.iv - a five-pointed star, faceted like a cut ornament, 2 units across.")
    w("# Made by Data/generators/star.py; change the generator, not this file.")
    w("# It lies flat in the plane y = 0 with its top point towards -z; a quarter turn")
    w("# about x stands it up facing +z. It sets no material of its own: it shows in")
    w("# the material current where it is used (the default grey, or a program's own).")
    w("")
    w("Separator {")
    w("  # Closed and flat-faceted: a crease angle of 0 keeps every facet its own shade.")
    w("  ShapeHints { vertexOrdering COUNTERCLOCKWISE shapeType SOLID faceType CONVEX creaseAngle 0 }")
    w("  Coordinate3 {")
    w("    point [")
    w("      # the outline: points and notches in turn")
    points = corners + [(0.0, PEAK, 0.0), (0.0, -PEAK, 0.0)]
    for k, p in enumerate(points):
        if k == top:
            w("      # the peak above the centre, and the one below it")
        w("      " + vec(*p) + ("," if k + 1 < len(points) else ""))
    w("    ]")
    w("  }")
    w("  IndexedFaceSet {")
    w("    coordIndex [")
    w("      # the upper face: each outline edge up to the upper peak")
    for k in range(n):
        w(f"      {k}, {(k + 1) % n}, {top}, -1,")
    w("      # the lower face: the same edges down to the lower peak")
    for k in range(n):
        w(f"      {(k + 1) % n}, {k}, {bottom}, -1" + ("," if k + 1 < n else ""))
    w("    ]")
    w("  }")
    w("}")
    print("\n".join(out))


if __name__ == "__main__":
    main()
