#!/usr/bin/env python3
"""Writes brick.1.rgb, a wall of red bricks, on standard output.

    python3 Data/generators/brick.1.py > Data/models/brick.1.rgb

A 256 x 256 SGI RGB image: twelve courses of bricks laid in running bond,
four bricks to a course, each course shifted by half a brick against the
one below, with light grey mortar joints between them. The pattern closes
on itself at every edge (an even number of courses, whole bricks across),
so the image tiles without a seam when a texture repeats it. Each brick
has a shade of its own and a fine grain; the output is fixed: running the
generator again gives the same bytes.
"""
import math

from _sgi_image import to_bytes, write_rgb

SIZE = 256
COURSES = 12          # rows of bricks, an even number so the bond tiles
BRICKS = 4            # bricks to a course
MORTAR = 2.5          # width of a joint, in pixels
COURSE = SIZE / COURSES
BRICK = SIZE / BRICKS

MORTAR_COLOUR = (0.78, 0.76, 0.72)
BRICK_COLOURS = [     # the fired clay's range, from dark red to orange
    (0.62, 0.20, 0.14), (0.70, 0.26, 0.16), (0.56, 0.18, 0.13),
    (0.74, 0.33, 0.20), (0.66, 0.23, 0.17), (0.60, 0.27, 0.18),
]


def noise(*key):
    """A fixed pseudo-random number from 0 to 1 for a key of integers."""
    h = 2166136261
    for k in key:
        h = ((h ^ (k & 0xffffffff)) * 16777619) & 0xffffffff
    h ^= h >> 13
    h = (h * 1274126177) & 0xffffffff
    return (h >> 8) / float(1 << 24)


def pixel(x, y):
    course = int(y // COURSE)
    # Every other course starts half a brick along.
    shifted = x + (BRICK / 2 if course % 2 else 0)
    column = int(shifted // BRICK) % BRICKS
    # Distance from the nearest joint, in pixels, across and along.
    down = min(y - course * COURSE, (course + 1) * COURSE - y)
    along = min(shifted % BRICK, BRICK - shifted % BRICK)
    edge = min(down, along)
    grain = noise(x, y) - 0.5
    if edge < MORTAR:
        m = 1.0 + 0.08 * grain
        return tuple(c * m for c in MORTAR_COLOUR)
    base = BRICK_COLOURS[int(noise(course, column) * len(BRICK_COLOURS))]
    # Fine grain in the clay, a few darker flecks, and edges a little
    # darker where the brick turns into the joint.
    m = 1.0 + 0.10 * grain
    if noise(y, x, 7) < 0.03:
        m *= 0.75
    m *= 1.0 - 0.18 * math.exp(-(edge - MORTAR) / 1.5)
    return tuple(c * m for c in base)


if __name__ == "__main__":
    # Rows from the top of the picture down, as write_rgb takes them;
    # pixel() counts rows from the bottom, as texture coordinates do.
    write_rgb("brick.1", [[to_bytes(255 * c for c in pixel(x, y)) for x in range(SIZE)]
                         for y in reversed(range(SIZE))])
