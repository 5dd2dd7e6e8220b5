#!/usr/bin/env python3
"""Writes parkbench.iv, a park bench with a slatted wooden seat and back on
cast-iron sides, on standard output.

    python3 Data/generators/parkbench.py > Data/models/parkbench.iv

Every part is a box. The two iron sides and the iron support under the
middle of the seat are the same frame, defined once and used three times:
a front leg, a rear leg that bends back at the seat and rises to carry the
back, a rail under the seat and, at the two ends, an arm rest on its post.
The slats run the length of the bench, four in the seat and three in the
back, which leans back at the angle of the rear legs.

The measures are in centimetres, as a bench is drawn: 180 long, the seat
45 above the ground. It stands a little to the right of the origin, as in a
plan of the park it belongs to, not centred on it. The wood sets no material, so it shows in whatever
material is current where the bench is used; the iron has its own. The
output is fixed: running the generator again gives the same bytes.
"""
import math

from _inventor_text import num, vec

LENGTH = 180.0   # along x
LEFT = -50.0     # x of the left end
SEAT = 45.0      # height of the top of the seat
IRON = 4.0       # the cast-iron members are IRON x IRON thick
IRON_COLOUR = (0.1, 0.11, 0.1)

FRONT = 20.0     # z of the front legs; the bench faces +z
BACK = -20.0     # z of the rear legs at the ground
BEND = (SEAT - 3.0, -16.0)         # where the rear leg bends back (y, z)
TOP = (88.0, -30.0)                # the top of the back support (y, z)
ARM = 66.0                          # height of the arm rests

SLAT_WIDTH = 8.0
SLAT_THICK = 2.5
SEAT_SLATS = 4
BACK_SLATS = 3
SLAT_GAP = 2.5


def bar(w, indent, name, start, end, across=IRON):
    """A straight member of square section from start to end, both (y, z)
    points in the frame's plane."""
    (y0, z0), (y1, z1) = start, end
    dy, dz = y1 - y0, z1 - z0
    length = math.hypot(dy, dz)
    # A cube's height runs along y; turning it about x by this angle lays
    # that height along the member.
    angle = math.atan2(dz, dy)
    w(f"{indent}Separator {{  # {name}")
    w(f"{indent}  Translation {{ translation {vec(0, (y0 + y1) / 2, (z0 + z1) / 2)} }}")
    if abs(angle) > 1e-9:
        w(f"{indent}  RotationXYZ {{ axis X angle {num(angle)} }}")
    w(f"{indent}  Cube {{ width {num(across)} height {num(length)} depth {num(across)} }}")
    w(f"{indent}}}")


def slat(w, indent, name, centre, angle):
    """A board the length of the bench, centred on (y, z), its broad face
    turned by `angle` about x from lying flat."""
    y, z = centre
    w(f"{indent}Separator {{  # {name}")
    w(f"{indent}  Translation {{ translation {vec(LEFT + LENGTH / 2, y, z)} }}")
    if abs(angle) > 1e-9:
        w(f"{indent}  RotationXYZ {{ axis X angle {num(angle)} }}")
    w(f"{indent}  Cube {{ width {num(LENGTH - 2)} height {num(SLAT_THICK)} depth {num(SLAT_WIDTH)} }}")
    w(f"{indent}}}")


def main():
    out = []
    w = out.append
    w("#Inventor V2.1 ascii")
    w("")
    w("# parkbench.iv - a park bench: a slatted wooden seat and back on cast-iron sides.")
    w("# Made by Data/generators/parkbench.py; change the generator, not this file.")
    w(f"# In centimetres: {num(LENGTH)} long, from x = {num(LEFT)} to {num(LEFT + LENGTH)}, the seat {num(SEAT)} above")
    w("# the ground at y = 0, facing +z. The wood sets no material and shows in the")
    w("# material current where the bench is used; the iron is its own dark grey.")
    w("")
    w("Separator {")
    w("  Separator {")
    w("    # The iron: one frame for each end and one under the middle of the seat.")
    w(f"    Material {{ diffuseColor {vec(*IRON_COLOUR)} specularColor 0.35 0.35 0.35 shininess 0.4 }}")
    ends = [("the left end", LEFT + IRON / 2), ("the middle", LEFT + LENGTH / 2),
            ("the right end", LEFT + LENGTH - IRON / 2)]
    for k, (name, x) in enumerate(ends):
        step = x if k == 0 else x - ends[k - 1][1]
        w(f"    Translation {{ translation {num(step)} 0 0 }}  # {name}")
        if k == 0:
            w("    DEF SideFrame Separator {")
            w("      # the legs and the rails, in the plane of the frame")
            bar(w, "      ", "front leg", (0, FRONT), (SEAT - SLAT_THICK, FRONT))
            bar(w, "      ", "rear leg", (0, BACK), BEND)
            bar(w, "      ", "back support", BEND, TOP)
            rail = SEAT - SLAT_THICK - IRON / 2
            bar(w, "      ", "seat rail", (rail, BEND[1]), (rail, FRONT + 2))
            bar(w, "      ", "foot rail", (6, BACK + 1), (6, FRONT - 1))
            w("    }")
            w("    DEF ArmRest Group {")
            bar(w, "      ", "arm post", (SEAT - SLAT_THICK, FRONT - 2), (ARM, FRONT - 2))
            bar(w, "      ", "arm rest", (ARM + 1, FRONT + 3), (ARM + 6, BEND[1] - 5), across=5.0)
            w("    }")
        elif k == 1:
            w("    USE SideFrame")
        else:
            w("    USE SideFrame")
            w("    USE ArmRest")
    w("  }")
    w("  Separator {")
    w("    # The wood: seat slats front to back, then the back slats bottom to top.")
    pitch = SLAT_WIDTH + SLAT_GAP
    first = FRONT + 1 - SLAT_WIDTH / 2
    for k in range(SEAT_SLATS):
        slat(w, "    ", f"seat slat {k + 1}", (SEAT - SLAT_THICK / 2, first - k * pitch), 0)
    # The back slats lie on the front face of the back supports.
    (y0, z0), (y1, z1) = BEND, TOP
    length = math.hypot(y1 - y0, z1 - z0)
    uy, uz = (y1 - y0) / length, (z1 - z0) / length   # up the support
    ny, nz = -uz, uy                                   # out of its front face
    # The board stands upright when turned a quarter turn about x; the back
    # leans back by the support's angle from upright.
    lean = math.atan2(z1 - z0, y1 - y0)
    angle = math.pi / 2 + lean
    for k in range(BACK_SLATS):
        along = length - 4 - SLAT_WIDTH / 2 - (BACK_SLATS - 1 - k) * pitch
        offset = (IRON + SLAT_THICK) / 2
        centre = (y0 + uy * along + ny * offset, z0 + uz * along + nz * offset)
        slat(w, "    ", f"back slat {k + 1}", centre, angle)
    w("  }")
    w("}")
    print("\n".join(out))


if __name__ == "__main__":
    main()
