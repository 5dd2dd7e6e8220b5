#!/usr/bin/env python3
"""Writes temple.iv, a small classical temple, on standard output.

    python3 Data/generators/temple.py > Data/models/temple.iv

The temple stands on three steps. A walled inner room (the cella) fills
the back two thirds, with a dark doorway in its front wall; four columns
carry the roof over the porch in front of it, and two more stand on each
side of the cella. Over the columns lie a flat beam and a pitched
terracotta roof with a triangular gable at each end. Front and back differ
(columns in front, a bare wall behind), and so do top and bottom, so a
turn or a mirror shows in its picture.

It is built upright, and then laid on its back by one rotation at the top
of the file: its roof points towards -z and its front towards +y, so that
a quarter turn about x stands it up facing +z. The output is fixed:
running the generator again gives the same bytes.
"""
from _inventor_text import num, vec

STEP_HEIGHT = 0.04
STEPS = [(0.8, 1.2), (0.72, 1.12), (0.64, 1.04)]  # width (x) and depth (z), bottom up
FLOOR = STEP_HEIGHT * len(STEPS)
COLUMN_HEIGHT = 0.4
COLUMN_RADIUS = 0.028
BEAM = 0.06
RIDGE = 0.16
EAVE = (0.68, 1.08)  # the roof's width and depth

MARBLE = (0.93, 0.91, 0.85)
STONE = (0.7, 0.69, 0.66)
TERRACOTTA = (0.72, 0.3, 0.18)
DOORWAY = (0.16, 0.12, 0.09)

FRONT_Z = 0.44                  # the porch columns
SIDE_Z = [0.18, -0.1, -0.38]    # the columns beside the cella
COLUMN_X = [-0.27, -0.09, 0.09, 0.27]
CELLA = (0.4, 0.68, -0.1)       # width, depth, centre z


def box(w, indent, name, size, centre):
    w(f"{indent}Separator {{  # {name}")
    w(f"{indent}  Translation {{ translation {vec(*centre)} }}")
    w(f"{indent}  Cube {{ width {num(size[0])} height {num(size[1])} depth {num(size[2])} }}")
    w(f"{indent}}}")


def main():
    out = []
    w = out.append
    w("#Inventor V2.1 ascii")
    w("")
    w("# temple.iv - a small classical temple: three steps, columns, a walled room, a pitched roof.")
    w("# Made by Data/generators/temple.py; change the generator, not this file.")
    w(f"# Upright it is {num(STEPS[0][0])} wide (x), {num(STEPS[0][1])} deep (z) and "
      f"{num(FLOOR + COLUMN_HEIGHT + BEAM + RIDGE)} high, porch and columns in front (+z).")
    w("# It lies on its back, roof towards -z and front towards +y: a quarter turn")
    w("# about x stands it up facing +z.")
    w("")
    w("Separator {")
    w("  # Lay the upright temple on its back, base in the plane z = 0.")
    w("  RotationXYZ { axis X angle -1.5708 }")
    w("  Separator {")
    w("    # The steps, each a little smaller than the one below.")
    w(f"    Material {{ diffuseColor {vec(*STONE)} }}")
    for k, (width, depth) in enumerate(STEPS):
        box(w, "    ", f"step {k + 1}", (width, STEP_HEIGHT, depth), (0, STEP_HEIGHT * (k + 0.5), 0))
    w("  }")
    w("  Separator {")
    w(f"    Material {{ diffuseColor {vec(*MARBLE)} specularColor 0.2 0.2 0.2 shininess 0.3 }}")
    width, depth, centre = CELLA
    box(w, "    ", "the cella, the walled room", (width, COLUMN_HEIGHT, depth),
        (0, FLOOR + COLUMN_HEIGHT / 2, centre))
    w("    # The columns: four across the porch, two along each side of the cella.")
    w("    Separator {")
    w(f"      Translation {{ translation 0 {num(FLOOR + COLUMN_HEIGHT / 2)} 0 }}")
    places = [(x, FRONT_Z) for x in COLUMN_X] + [(x, z) for z in SIDE_Z for x in (COLUMN_X[0], COLUMN_X[-1])]
    at = (0.0, 0.0)
    for k, (x, z) in enumerate(places):
        w(f"      Translation {{ translation {vec(x - at[0], 0, z - at[1])} }}")
        if k == 0:
            w(f"      DEF Column Cylinder {{ radius {num(COLUMN_RADIUS)} height {num(COLUMN_HEIGHT)} }}")
        else:
            w("      USE Column")
        at = (x, z)
    w("    }")
    top = FLOOR + COLUMN_HEIGHT
    box(w, "    ", "the beam over the columns", (EAVE[0] - 0.02, BEAM, EAVE[1] - 0.02), (0, top + BEAM / 2, 0))
    w("  }")
    # The roof: a ridge along z over the middle, eaves at both sides.
    base = top + BEAM
    hx, hz = EAVE[0] / 2, EAVE[1] / 2
    w("  Separator {")
    w("    # The gables at the front and the back.")
    w(f"    Material {{ diffuseColor {vec(*MARBLE)} }}")
    w("    Coordinate3 {")
    w("      point [")
    w(f"        {vec(-hx, base, hz)}, {vec(hx, base, hz)}, {vec(0, base + RIDGE, hz)},")
    w(f"        {vec(-hx, base, -hz)}, {vec(hx, base, -hz)}, {vec(0, base + RIDGE, -hz)}")
    w("      ]")
    w("    }")
    w("    ShapeHints { vertexOrdering COUNTERCLOCKWISE shapeType SOLID faceType CONVEX creaseAngle 0 }")
    w("    IndexedFaceSet { coordIndex [ 0, 1, 2, -1, 4, 3, 5, -1 ] }")
    w("    # The two slopes of the roof, and the ceiling under them.")
    w(f"    Material {{ diffuseColor {vec(*TERRACOTTA)} }}")
    w("    IndexedFaceSet { coordIndex [ 1, 4, 5, 2, -1, 3, 0, 2, 5, -1, 0, 3, 4, 1, -1 ] }")
    w("  }")
    w("  Separator {")
    w("    # The doorway in the cella's front wall, a shade proud of the marble.")
    w(f"    Material {{ diffuseColor {vec(*DOORWAY)} }}")
    box(w, "    ", "doorway", (0.14, 0.28, 0.004), (0, FLOOR + 0.14, centre + depth / 2 + 0.002))
    w("  }")
    w("}")
    print("\n".join(out))


if __name__ == "__main__":
    main()
