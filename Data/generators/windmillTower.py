#!/usr/bin/env python3
"""Writes windmillTower.iv, the tower of a windmill without its vanes, on standard output.

    python3 Data/generators/windmillTower.py > Data/models/windmillTower.iv

The tower is an eight-sided body, narrowing upwards, with a pointed cap on
top, standing on a round patch of grass. It stands behind and below the
origin, where the hub of the vanes turns (windmillVanes.iv): its axis is
the line x = 0, z = -1.8, and a shaft comes out of the cap along +z to the
hub. One flat side faces +z, with a door at the bottom and two windows
above it.

The output is fixed: running the generator again gives the same bytes.
"""
import math

from _inventor_text import num, vec

SIDES = 8
AXIS_Z = -1.8          # the tower's axis stands at x = 0, z = AXIS_Z
GROUND = -7.0          # where it stands
TOP = -0.8             # where the cap sits on it
BOTTOM_RADIUS = 1.7    # of the circle through the corners
TOP_RADIUS = 1.0
CAP_HEIGHT = 1.8     # the cap's point is at y = TOP + CAP_HEIGHT


def corner(k, radius, y):
    """Corner k of the ring at height y; the side between the last corner and
    corner 0 faces +z."""
    angle = 2 * math.pi * (k + 0.5) / SIDES
    return (radius * math.sin(angle), y, AXIS_Z + radius * math.cos(angle))


def on_front(u, y, out=0.01):
    """A point on the side facing +z: u across it (from its middle), at height y,
    raised `out` off the surface so that it is drawn in front of it."""
    half = math.pi / SIDES
    t = (y - GROUND) / (TOP - GROUND)
    radius = BOTTOM_RADIUS + t * (TOP_RADIUS - BOTTOM_RADIUS)
    z = AXIS_Z + radius * math.cos(half)
    # The side leans back as it rises; its normal leans up by the same angle.
    lean = math.atan((BOTTOM_RADIUS - TOP_RADIUS) * math.cos(half) / (TOP - GROUND))
    return (u, y + out * math.sin(lean), z + out * math.cos(lean))


def main():
    out = []
    w = out.append
    w("#Inventor V2.1 ascii")
    w("")
    w("# windmillTower.iv - a windmill's whitewashed eight-sided tower with a red pointed cap,")
    w("# a door and two windows, on a patch of grass; the vanes are not part of it.")
    w(f"# It stands {num(TOP + CAP_HEIGHT - GROUND)} units high, below and behind the origin: its axis is x = 0,")
    w(f"# z = {num(AXIS_Z)}, its foot at y = {num(GROUND)}; a shaft leaves the cap along +z and ends at the origin,")
    w("# where windmillVanes.iv puts the hub of the vanes.")
    w("# Made by Data/generators/windmillTower.py; change the generator, not this file.")
    w("")
    w("Separator {")
    w("  # The grass.")
    w("  Separator {")
    w("    Material { diffuseColor 0.25 0.55 0.2 }")
    w(f"    Translation {{ translation {vec(0, GROUND - 0.05, AXIS_Z)} }}")
    w("    Cylinder { radius 3.2 height 0.1 }")
    w("  }")

    w("  # The body: eight sides between a ring of corners at the foot and a smaller")
    w("  # ring at the top; the ends are hidden under the grass and the cap.")
    w("  Separator {")
    w("    Material { diffuseColor 0.9 0.87 0.78 }")
    w("    ShapeHints { vertexOrdering COUNTERCLOCKWISE shapeType SOLID creaseAngle 0 }")
    w("    Coordinate3 {")
    w("      point [")
    ring = [corner(k, BOTTOM_RADIUS, GROUND) for k in range(SIDES)] + \
           [corner(k, TOP_RADIUS, TOP) for k in range(SIDES)]
    for k, p in enumerate(ring):
        w("        " + vec(*p) + ("," if k + 1 < len(ring) else ""))
    w("      ]")
    w("    }")
    w("    IndexedFaceSet {")
    w("      coordIndex [")
    for k in range(SIDES):
        nxt = (k + 1) % SIDES
        # Anticlockwise seen from outside: up the left edge, across, down the right.
        w(f"        {nxt}, {nxt + SIDES}, {k + SIDES}, {k}, -1" + ("," if k + 1 < SIDES else ""))
    w("      ]")
    w("    }")
    w("  }")

    w("  # The door and the windows, on the side that faces +z.")
    w("  Separator {")
    w("    Material { diffuseColor 0.35 0.2 0.1 }")
    openings = [(-0.35, 0.35, GROUND, GROUND + 1.5),     # the door
                (-0.25, 0.25, -4.4, -3.7),               # a window above it
                (-0.2, 0.2, -2.4, -1.8)]                 # and one higher up
    points = []
    for left, right, low, high in openings:
        points += [on_front(left, low), on_front(right, low), on_front(right, high), on_front(left, high)]
    w("    Coordinate3 {")
    w("      point [")
    for k, p in enumerate(points):
        w("        " + vec(*p) + ("," if k + 1 < len(points) else ""))
    w("      ]")
    w("    }")
    w(f"    FaceSet {{ numVertices [ {', '.join('4' for _ in openings)} ] }}")
    w("  }")

    w("  # The cap: a cone on the top of the body.")
    w("  Separator {")
    w("    Material { diffuseColor 0.6 0.15 0.1 }")
    w(f"    Translation {{ translation {vec(0, TOP + CAP_HEIGHT / 2, AXIS_Z)} }}")
    w(f"    Cone {{ bottomRadius 1.2 height {num(CAP_HEIGHT)} }}")
    w("  }")

    w("  # The shaft, from inside the cap along +z to the hub at the origin.")
    w("  Separator {")
    w("    Material { diffuseColor 0.3 0.3 0.3 }")
    w(f"    Translation {{ translation {vec(0, 0, AXIS_Z / 2)} }}")
    w("    RotationXYZ { axis X angle 1.5708 }")
    w(f"    Cylinder {{ radius 0.12 height {num(-AXIS_Z)} }}")
    w("  }")
    w("}")
    print("\n".join(out))


if __name__ == "__main__":
    main()
