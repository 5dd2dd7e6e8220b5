#!/usr/bin/env python3
"""Writes luxo.iv, an articulated desk lamp, on standard output.

    python3 Data/generators/luxo.py > Data/models/luxo.iv

A heavy round base with a short post carries the lamp. A lower arm leans
back from the shoulder hinge on the post, an upper arm reaches forward from
the elbow hinge, and the head hinge at its end holds a conical shade that
looks down and forwards, with a bulb glowing in its mouth. Each arm is a
pair of parallel rods, as on a real spring-balanced lamp; the hinges are
short dark pins across the arms. The lamp stands on y = 0 and faces +x, so
it shows its profile to a camera on the +z axis.

Only the base, the hinges and the bulb have materials of their own: the
arms and the shade take whatever material is current where the lamp is
used. The output is fixed: running the generator again gives the same
bytes.
"""
import math

from _inventor_text import num, vec

BASE = (0.75, 0.18)          # radius, height
POST = (0.09, 0.22)          # radius, height, on top of the base
SHOULDER = (0.0, 0.45)
ELBOW = (-0.6, 1.9)
HEAD = (0.85, 2.45)
ROD_RADIUS = 0.035
ROD_GAP = 0.07               # each rod of a pair this far from the middle (z)
HINGE = (0.09, 0.26)         # radius, length across the arms
SHADE_DOWN = math.radians(35)  # the shade's axis, turned from straight down towards +x
SHADE = (0.8, 0.45)          # height, radius of its mouth
BULB = 0.19

BASE_COLOUR = (0.18, 0.18, 0.22)
HINGE_COLOUR = (0.3, 0.3, 0.33)
BULB_COLOUR = (1, 0.95, 0.6)


def place(w, indent, centre, up):
    """A translation to `centre` and a turn about z that takes the +y axis
    to the direction `up` (in the xy plane)."""
    w(f"{indent}Translation {{ translation {vec(centre[0], centre[1], 0)} }}")
    angle = math.atan2(-up[0], up[1])
    if abs(angle) > 1e-9:
        w(f"{indent}RotationXYZ {{ axis Z angle {num(angle)} }}")


def arm(w, name, rod, start, end):
    dx, dy = end[0] - start[0], end[1] - start[1]
    length = math.hypot(dx, dy)
    w(f"  Separator {{  # the {name}: two rods, {num(length)} long")
    place(w, "    ", ((start[0] + end[0]) / 2, (start[1] + end[1]) / 2), (dx / length, dy / length))
    w(f"    Translation {{ translation 0 0 {num(-ROD_GAP)} }}")
    w(f"    DEF {rod} Cylinder {{ radius {num(ROD_RADIUS)} height {num(length)} }}")
    w(f"    Translation {{ translation 0 0 {num(2 * ROD_GAP)} }}")
    w(f"    USE {rod}")
    w("  }")


def hinge(w, name, at, first):
    w(f"  Separator {{  # the {name} hinge: a pin across the arms")
    w(f"    Translation {{ translation {vec(at[0], at[1], 0)} }}")
    w("    RotationXYZ { axis X angle 1.5708 }")
    if first:
        w(f"    DEF Hinge Cylinder {{ radius {num(HINGE[0])} height {num(HINGE[1])} }}")
    else:
        w("    USE Hinge")
    w("  }")


def main():
    out = []
    w = out.append
    w("#Inventor V2.1 ascii")
    w("")
    w("# luxo.iv - an articulated desk lamp: a round base, two arms with hinges, a shade with a bulb.")
    w("# Made by Data/generators/luxo.py; change the generator, not this file.")
    w(f"# It stands on y = 0, about {num(HEAD[1] + 0.2)} high, and faces +x: a camera on +z sees its profile.")
    w("# The arms and the shade set no material, so they show in the one current where")
    w("# the lamp is used; the base, the hinges and the bulb have colours of their own.")
    w("")
    w("Separator {")
    w("  Separator {  # the base: a heavy disc and a short post")
    w(f"    Material {{ diffuseColor {vec(*BASE_COLOUR)} specularColor 0.4 0.4 0.4 shininess 0.5 }}")
    w(f"    Translation {{ translation 0 {num(BASE[1] / 2)} 0 }}")
    w(f"    Cylinder {{ radius {num(BASE[0])} height {num(BASE[1])} }}")
    w(f"    Translation {{ translation 0 {num((BASE[1] + POST[1]) / 2)} 0 }}")
    w(f"    Cylinder {{ radius {num(POST[0])} height {num(POST[1])} }}")
    w("  }")
    arm(w, "lower arm", "LowerRod", SHOULDER, ELBOW)
    arm(w, "upper arm", "UpperRod", ELBOW, HEAD)

    down = (math.sin(SHADE_DOWN), -math.cos(SHADE_DOWN))
    height, mouth = SHADE
    neck = 0.1
    w("  Separator {  # the shade: an open cone, its tip at the head hinge")
    w("    # Its inside shows through the mouth: light both sides of its surface.")
    w("    ShapeHints { vertexOrdering COUNTERCLOCKWISE }")
    centre = (HEAD[0] + down[0] * (neck + height / 2), HEAD[1] + down[1] * (neck + height / 2))
    place(w, "    ", centre, (-down[0], -down[1]))
    w(f"    Cone {{ parts SIDES bottomRadius {num(mouth)} height {num(height)} }}")
    w(f"    Translation {{ translation 0 {num(height / 2)} 0 }}")
    w(f"    Cylinder {{ radius {num(0.08)} height {num(2 * neck)} }}")
    w("  }")
    bulb = (HEAD[0] + down[0] * (neck + height * 0.8), HEAD[1] + down[1] * (neck + height * 0.8))
    w("  Separator {  # the bulb, glowing in the shade's mouth")
    w(f"    Material {{ diffuseColor {vec(*BULB_COLOUR)} emissiveColor {vec(0.6, 0.55, 0.3)} }}")
    w(f"    Translation {{ translation {vec(bulb[0], bulb[1], 0)} }}")
    w(f"    Sphere {{ radius {num(BULB)} }}")
    w("  }")
    w("  Separator {  # the hinges")
    w(f"    Material {{ diffuseColor {vec(*HINGE_COLOUR)} }}")
    for k, (name, at) in enumerate([("shoulder", SHOULDER), ("elbow", ELBOW), ("head", HEAD)]):
        sub = []
        hinge(sub.append, name, at, k == 0)
        for line in sub:
            w("  " + line)
    w("  }")
    w("}")
    print("\n".join(out))


if __name__ == "__main__":
    main()
