#!/usr/bin/env python3
"""Writes flowerPath.iv, the five-petalled rose r = 5 cos(5 theta), on standard output.

    python3 Data/generators/flowerPath.py > Data/models/flowerPath.iv

The curve lies in the plane y = 0: the point for the angle theta is
(r cos theta, 0, r sin theta), the point flower-path's calculator gives
its flower. Because 5 is odd, theta and theta + 180 degrees give the same
point, so half a round of theta draws all five petals; one point per
degree, from 0 to 180, closes the line. Every point the flower reaches (a
multiple of 4 degrees) is one of the points written.

The output is fixed: running the generator again gives the same bytes.
"""
import math

from _inventor_text import vec

RADIUS = 5.0
PETALS = 5


def point(degrees):
    theta = math.radians(degrees)
    r = RADIUS * math.cos(PETALS * theta)
    return (r * math.cos(theta), 0.0, r * math.sin(theta))


def main():
    points = [point(d) for d in range(0, 181)]
    out = []
    w = out.append
    w("#Inventor V2.1 ascii")
    w("")
    w("# flowerPath.iv - a golden line tracing the rose r = 5 cos(5 theta), five petals")
    w("# 5 units long, in the plane y = 0; the point for theta is (r cos theta, 0, r sin theta).")
    w("# Made by Data/generators/flowerPath.py; change the generator, not this file.")
    w("")
    w("Separator {")
    w("  # A line drawn in its own colour: lines carry no normals to light.")
    w("  LightModel { model BASE_COLOR }")
    w("  BaseColor { rgb 1 0.8 0.3 }")
    w("  DrawStyle { lineWidth 3 }")
    w("  Coordinate3 {")
    w("    point [")
    for k, p in enumerate(points):
        w("      " + vec(*p) + ("," if k + 1 < len(points) else ""))
    w("    ]")
    w("  }")
    w(f"  LineSet {{ numVertices {len(points)} }}")
    w("}")
    print("\n".join(out))


if __name__ == "__main__":
    main()
