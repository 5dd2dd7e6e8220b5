#!/usr/bin/env python3
"""Writes dogDish.iv, a dog's food bowl, on standard output.

    python3 Data/generators/dogDish.py > Data/models/dogDish.iv

The bowl is a surface of revolution: one profile line (base, flared outer
wall, rolled rim, inner wall, floor) swept round the y axis and stored as a
quad mesh, rows around the bowl, one column per profile point. A name in 3D
letters sits on the outer wall and a handful of kibble lies on the floor.
The output is fixed: running the generator again gives the same bytes.
"""
import math

from _inventor_text import num, vec

SEGMENTS = 48

# Profile of the bowl as (radius, height), from the centre of the underside,
# out and up the outer wall, over the rim and down the inside to the centre
# of the floor.
PROFILE = [
    (0.00, 0.00), (0.80, 0.00), (1.60, 0.00), (1.72, 0.04), (1.78, 0.14),
    (1.95, 0.40), (2.15, 0.70), (2.35, 1.00), (2.46, 1.12), (2.56, 1.18),
    (2.62, 1.26), (2.58, 1.35), (2.48, 1.38), (2.36, 1.33), (2.22, 1.18),
    (2.00, 0.88), (1.78, 0.58), (1.58, 0.36), (1.40, 0.28), (0.70, 0.26),
    (0.00, 0.26),
]

NAME = "REX"


def bowl_points():
    rows = []
    for i in range(SEGMENTS + 1):
        angle = 2 * math.pi * (i % SEGMENTS) / SEGMENTS
        c, s = math.cos(angle), math.sin(angle)
        rows.append([(r * s, y, r * c) for r, y in PROFILE])
    return rows


def kibble():
    """Fixed, scattered pieces on the floor: a small linear congruential
    generator keeps them the same on every run."""
    seed = 7
    pieces = []
    while len(pieces) < 16:
        seed = (seed * 1103515245 + 12345) % 2**31
        a = seed / 2**31 * 2 * math.pi
        seed = (seed * 1103515245 + 12345) % 2**31
        r = math.sqrt(seed / 2**31) * 1.15
        seed = (seed * 1103515245 + 12345) % 2**31
        turn = seed / 2**31 * math.pi
        pieces.append((r * math.sin(a), 0.33 + 0.04 * (len(pieces) % 3), r * math.cos(a), turn))
    return pieces


def main():
    out = []
    w = out.append
    w("#Inventor V2.1 ascii")
    w("")
    w("# dogDish.iv - a dog's food bowl with its name on the side and kibble inside.")
    w("# Made by Data/generators/dogDish.py; change the generator, not this file.")
    w("# The bowl is about 5.2 units across; it stands on the plane y = 0, tipped towards +z.")
    w("")
    w("Separator {")
    w("  # Tipped towards the viewer, so that a camera looking down -z sees into the bowl.")
    w("  RotationXYZ { axis X angle 0.35 }")
    w("  Separator {")
    w("    # The bowl: smooth round the sweep, creased where the profile bends sharply.")
    w("    ShapeHints { vertexOrdering COUNTERCLOCKWISE shapeType SOLID creaseAngle 0.6 }")
    w("    Material { diffuseColor 0.12 0.3 0.75 specularColor 0.6 0.6 0.6 shininess 0.6 }")
    w("    Coordinate3 {")
    w("      point [")
    rows = bowl_points()
    flat = [p for row in rows for p in row]
    for k, p in enumerate(flat):
        w("        " + vec(*p) + ("," if k + 1 < len(flat) else ""))
    w("      ]")
    w("    }")
    w(f"    QuadMesh {{ verticesPerRow {len(PROFILE)} verticesPerColumn {SEGMENTS + 1} }}")
    w("  }")
    w("  Separator {")
    w("    # The name, one letter at a time, lying on the flared outer wall.")
    w("    Material { diffuseColor 0.95 0.95 0.9 }")
    w("    Font { name \"Helvetica-Bold\" size 0.42 }")
    wall_tilt = math.atan2(2.15 - 1.95, 0.70 - 0.40)
    for k, letter in enumerate(NAME):
        angle = (k - (len(NAME) - 1) / 2) * 0.17
        radius = 1.95 + (0.42 - 0.40) / (0.70 - 0.40) * (2.15 - 1.95) + 0.03
        w("    Separator {")
        w(f"      Translation {{ translation {vec(radius * math.sin(angle), 0.42, radius * math.cos(angle))} }}")
        w(f"      RotationXYZ {{ axis Y angle {num(angle)} }}")
        w(f"      RotationXYZ {{ axis X angle {num(wall_tilt)} }}")
        w(f"      Text3 {{ string \"{letter}\" justification CENTER }}")
        w("    }")
    w("  }")
    w("  Separator {")
    w("    # Kibble: one flattened sphere, used again for every piece.")
    w("    Material { diffuseColor 0.5 0.3 0.12 specularColor 0.2 0.15 0.1 shininess 0.2 }")
    for k, (x, y, z, turn) in enumerate(kibble()):
        w("    Separator {")
        w(f"      Transform {{ translation {vec(x, y, z)} rotation 0 1 0 {num(turn)} scaleFactor 1 0.55 0.8 }}")
        w("      DEF Kibble Sphere { radius 0.16 }" if k == 0 else "      USE Kibble")
        w("    }")
    w("  }")
    w("}")
    print("\n".join(out))


if __name__ == "__main__":
    main()
