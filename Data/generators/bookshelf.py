#!/usr/bin/env python3
"""Writes bookshelf.iv, a wooden bookcase with books on its shelves, on
standard output.

    python3 Data/generators/bookshelf.py > Data/models/bookshelf.iv

The case is built from boxes: two sides, a top, a bottom board, two shelves
and a back. The books are boxes too, each its own height, thickness and
colour, some with gilt bands round the spine; on each shelf a row of books
stands upright, one leans on its neighbour and, on the middle shelf, a few
lie in a stack. A small linear congruential generator picks the sizes and
colours, so the output is fixed: running the generator again gives the same
bytes.
"""
import math

from _inventor_text import num, vec

WIDTH = 3.0       # outside measures of the case
HEIGHT = 3.3
DEPTH = 0.9
BOARD = 0.08      # thickness of its boards
SHELVES = 3       # compartments, bottom to top

COLOURS = [
    (0.55, 0.08, 0.08),   # oxblood
    (0.1, 0.16, 0.42),    # navy
    (0.12, 0.36, 0.18),   # green
    (0.72, 0.52, 0.16),   # ochre
    (0.4, 0.1, 0.3),      # plum
    (0.1, 0.4, 0.42),     # teal
    (0.85, 0.8, 0.66),    # cream
    (0.12, 0.12, 0.12),   # black
    (0.75, 0.3, 0.1),     # rust
]
GILT = (0.85, 0.68, 0.22)
WOOD = (0.5, 0.3, 0.14)


class Numbers:
    """The same sequence of numbers in [0, 1) on every run."""

    def __init__(self, seed):
        self.seed = seed

    def next(self):
        self.seed = (self.seed * 1103515245 + 12345) % 2**31
        return self.seed / 2**31


def box(w, indent, name, size, centre, colour=None):
    w(f"{indent}Separator {{  # {name}")
    if colour:
        w(f"{indent}  Material {{ diffuseColor {vec(*colour)} }}")
    w(f"{indent}  Translation {{ translation {vec(*centre)} }}")
    w(f"{indent}  Cube {{ width {num(size[0])} height {num(size[1])} depth {num(size[2])} }}")
    w(f"{indent}}}")


def book(w, numbers, x, floor, room, lean=None):
    """One book standing on `floor` with its left edge at x; returns its
    thickness and height. A leaning book, lean = (angle, neighbour's right
    side, neighbour's height), stands on its lower left edge and rests its
    upper left edge against the neighbour."""
    thick = 0.07 + 0.1 * numbers.next()
    tall = room * (0.62 + 0.3 * numbers.next())
    deep = DEPTH * (0.62 + 0.18 * numbers.next())
    colour = COLOURS[int(numbers.next() * len(COLOURS))]
    bands = numbers.next() < 0.45
    front = DEPTH / 2 - deep / 2 - 0.04
    w("    Separator {")
    w(f"      Material {{ diffuseColor {vec(*colour)} }}")
    if lean:
        angle, against, height = lean
        touch = min(tall, height / math.cos(angle)) * 0.97
        x = against + touch * math.sin(angle)
        w(f"      Translation {{ translation {vec(x, floor, front)} }}")
        w(f"      RotationXYZ {{ axis Z angle {num(angle)} }}")
        w(f"      Translation {{ translation {vec(thick / 2, tall / 2, 0)} }}")
    else:
        w(f"      Translation {{ translation {vec(x + thick / 2, floor + tall / 2, front)} }}")
    w(f"      Cube {{ width {num(thick)} height {num(tall)} depth {num(deep)} }}")
    if bands:
        # Two gilt bands round the spine near its head, a little proud of the cover.
        w(f"      Material {{ diffuseColor {vec(*GILT)} specularColor 0.5 0.45 0.3 shininess 0.5 }}")
        w(f"      Translation {{ translation 0 {num(tall * 0.38)} 0 }}")
        w(f"      DEF Band Cube {{ width {num(thick + 0.006)} height 0.035 depth {num(deep + 0.006)} }}")
        w(f"      Translation {{ translation 0 {num(-tall * 0.08)} 0 }}")
        w("      USE Band")
    w("    }")
    return thick, tall


def shelf_row(w, numbers, shelf, floor, room):
    left = -WIDTH / 2 + BOARD + 0.03
    right = WIDTH / 2 - BOARD - 0.03
    x = left
    if shelf == 1:
        w("    # a stack lying flat at the left end")
        height = floor
        for k in range(3):
            colour = COLOURS[(k * 4 + 2) % len(COLOURS)]
            thick = 0.08 + 0.03 * k
            length = 0.72 - 0.06 * k
            box(w, "    ", "a book lying flat", (length, thick, DEPTH * 0.62),
                (left + 0.4, height + thick / 2, 0.03), colour)
            height += thick
        x = left + 0.85
    w("    # a row standing upright")
    # Leave room at the right end for one more book, leaning on the last.
    stop = right - 0.5 - 0.25 * shelf
    tall = room
    while x < stop:
        thick, tall = book(w, numbers, x, floor, room)
        x += thick + 0.004
    w("    # and one leaning on the row")
    book(w, numbers, x, floor, room, lean=(0.3 - 0.08 * shelf, x, tall))


def main():
    numbers = Numbers(11)
    out = []
    w = out.append
    w("#Inventor V2.1 ascii")
    w("")
    w("# bookshelf.iv - a wooden bookcase with three shelves of books.")
    w("# Made by Data/generators/bookshelf.py; change the generator, not this file.")
    w(f"# The case is {num(WIDTH)} units wide and {num(HEIGHT)} high, standing on y = 0, open towards +z.")
    w("")
    w("Separator {")
    w("  Separator {")
    w("    # The case: boards of one wood.")
    w(f"    Material {{ diffuseColor {vec(*WOOD)} specularColor 0.15 0.1 0.05 shininess 0.2 }}")
    inner = HEIGHT - 2 * BOARD
    box(w, "    ", "left side", (BOARD, HEIGHT, DEPTH), (-WIDTH / 2 + BOARD / 2, HEIGHT / 2, 0))
    box(w, "    ", "right side", (BOARD, HEIGHT, DEPTH), (WIDTH / 2 - BOARD / 2, HEIGHT / 2, 0))
    box(w, "    ", "top", (WIDTH, BOARD, DEPTH), (0, HEIGHT - BOARD / 2, 0))
    box(w, "    ", "back", (WIDTH - 2 * BOARD, inner, BOARD), (0, HEIGHT / 2, -DEPTH / 2 + BOARD / 2))
    room = (inner - (SHELVES - 1) * BOARD) / SHELVES
    floors = []
    for k in range(SHELVES):
        bottom = BOARD + k * (room + BOARD)
        name = "bottom board" if k == 0 else "shelf"
        box(w, "    ", name, (WIDTH - 2 * BOARD, BOARD, DEPTH - 0.02), (0, bottom - BOARD / 2, 0.01))
        floors.append(bottom)
    w("  }")
    for k, floor in enumerate(floors):
        w("  Separator {")
        w(f"    # The books on the {['bottom', 'middle', 'top'][k]} shelf.")
        shelf_row(w, numbers, k, floor, room)
        w("  }")
    w("}")
    print("\n".join(out))


if __name__ == "__main__":
    main()
