#!/usr/bin/env python3
"""Writes eatAtZorvas.iv, a neon sign reading EAT AT / ZORVA'S in a frame, on standard output.

    python3 Data/generators/eatAtZorvas.py > Data/models/eatAtZorvas.iv

The letters are bent tubes: each is a few strokes (polylines) on a grid one
unit high, drawn as thick lines. Every tube is drawn twice, a wide dim line
just behind a narrow bright one, which gives the glow round a lit tube.
The sign lies in the plane z = 0, facing +z, centred on the origin.

It holds three separators side by side, none inside another, named for the
programs that take them out by name: EatAt (the top line), Zorvas (the
bottom line) and Frame (the rounded frame round both).

The output is fixed: running the generator again gives the same bytes.
"""
import math

from _inventor_text import num, vec

ADVANCE_GAP = 0.25   # between letters
SPACE = 0.6          # the width of a space


def arc(cx, cy, rx, ry, start, end, steps):
    """Points of an elliptic arc from angle `start` to `end` (degrees)."""
    return [(cx + rx * math.cos(math.radians(start + (end - start) * k / steps)),
             cy + ry * math.sin(math.radians(start + (end - start) * k / steps))) for k in range(steps + 1)]


# Each letter: its width and its strokes, in a cell one unit high.
LETTERS = {
    "E": (0.55, [[(0.55, 1), (0, 1), (0, 0), (0.55, 0)], [(0, 0.5), (0.42, 0.5)]]),
    "A": (0.64, [[(0, 0), (0.32, 1), (0.64, 0)], [(0.11, 0.34), (0.53, 0.34)]]),
    "T": (0.64, [[(0, 1), (0.64, 1)], [(0.32, 1), (0.32, 0)]]),
    "Z": (0.6, [[(0, 1), (0.6, 1), (0, 0), (0.6, 0)]]),
    "O": (0.66, [arc(0.33, 0.5, 0.33, 0.5, 90, 450, 32)]),
    "R": (0.6, [[(0, 0), (0, 1), (0.32, 1)] + arc(0.32, 0.75, 0.25, 0.25, 90, -90, 12) + [(0, 0.5)],
                [(0.28, 0.5), (0.6, 0)]]),
    "V": (0.64, [[(0, 1), (0.32, 0), (0.64, 1)]]),
    "'": (0.12, [[(0.09, 1), (0.03, 0.72)]]),
    "S": (0.58, [arc(0.29, 0.75, 0.29, 0.25, 20, 270, 14)[:-1] + arc(0.29, 0.25, 0.29, 0.25, 90, -160, 14)]),
}


def text_strokes(text, y):
    """The strokes of a line of text, centred on x = 0, its foot at y."""
    width = sum(SPACE if c == " " else LETTERS[c][0] for c in text) + ADVANCE_GAP * (len(text) - 1)
    x = -width / 2
    strokes = []
    for c in text:
        if c == " ":
            x += SPACE + ADVANCE_GAP
            continue
        advance, letter = LETTERS[c]
        strokes += [[(x + px, y + py) for px, py in stroke] for stroke in letter]
        x += advance + ADVANCE_GAP
    return strokes


def rounded_rectangle(half_width, half_height, radius):
    corners = [(half_width - radius, half_height - radius, 0), (-half_width + radius, half_height - radius, 90),
               (-half_width + radius, -half_height + radius, 180), (half_width - radius, -half_height + radius, 270)]
    points = []
    for cx, cy, start in corners:
        points += arc(cx, cy, radius, radius, start, start + 90, 6)
    return [points + [points[0]]]


def tube(w, name, comment, colour, strokes):
    """One part of the sign: its strokes as a lit tube of `colour`, in a
    separator named `name`. The tube's core is paler than its colour, as a
    lit tube is, and the glow round it is the colour, dimmed."""
    core = tuple(c + 0.5 * (1 - c) for c in colour)
    glow = tuple(0.6 * c for c in colour)
    w(f"  # {comment}")
    w(f"  DEF {name} Separator {{")
    w(f"    # Each part is shown on its own: it brings all it needs. Lines carry no")
    w(f"    # normals to light and are drawn in their own colour.")
    w(f"    LightModel {{ model BASE_COLOR }}")
    w(f"    Coordinate3 {{")
    w(f"      point [")
    points = [p for stroke in strokes for p in stroke]
    for k, (x, y) in enumerate(points):
        w("        " + vec(x, y, 0) + ("," if k + 1 < len(points) else ""))
    w(f"      ]")
    w(f"    }}")
    counts = ", ".join(str(len(s)) for s in strokes)
    w(f"    # The glow, a little behind the tube so that the tube is drawn over it.")
    w(f"    Separator {{")
    w(f"      Material {{ diffuseColor {vec(*glow)} emissiveColor {vec(*glow)} }}")
    w(f"      DrawStyle {{ lineWidth 8 }}")
    w(f"      Translation {{ translation 0 0 -0.02 }}")
    w(f"      LineSet {{ numVertices [ {counts} ] }}")
    w(f"    }}")
    w(f"    Material {{ diffuseColor {vec(*core)} emissiveColor {vec(*core)} }}")
    w(f"    DrawStyle {{ lineWidth 3 }}")
    w(f"    LineSet {{ numVertices [ {counts} ] }}")
    w(f"  }}")


def main():
    out = []
    w = out.append
    w("#Inventor V2.1 ascii")
    w("")
    w("# eatAtZorvas.iv - a neon sign: EAT AT in pink over ZORVA'S in blue, in a yellow")
    w("# rounded frame, 7.6 by 4.2 units, facing +z and centred on the origin.")
    w("# Its three parts are separators named EatAt, Zorvas and Frame, none inside another.")
    w("# Made by Data/generators/eatAtZorvas.py; change the generator, not this file.")
    w("")
    w("Separator {")
    tube(w, "EatAt", "The top line.", (1, 0.2, 0.5), text_strokes("EAT AT", 0.35))
    tube(w, "Zorvas", "The bottom line.", (0.1, 0.7, 1), text_strokes("ZORVA'S", -1.35))
    tube(w, "Frame", "The frame round both lines.", (1, 0.7, 0.05), rounded_rectangle(3.8, 2.1, 0.5))
    w("}")
    print("\n".join(out))


if __name__ == "__main__":
    main()
