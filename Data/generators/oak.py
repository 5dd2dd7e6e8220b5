#!/usr/bin/env python3
"""Writes oak.rgb, the grain of oak floor boards, on standard output.

    python3 Data/generators/oak.py > Data/models/oak.rgb

A square of light oak, 128 x 128 pixels, crossed from top to bottom by
three darker growth rings that wave a little, with fine pores along them. The
floor repeats the image many times along each board and four times across
it, so it is seamless: every wave and streak has a whole number of periods
across the square, and the right edge runs on into the left, the top into
the bottom. The grain runs along the image's t direction, which the floor's
texture coordinates lay along the length of each board.

The output is fixed: running the generator again gives the same bytes.
"""
import math

from _sgi_image import mix, to_bytes, write_rgb

SIZE = 128
LIGHT = (214, 172, 118)   # early wood, pale
DARK = (138, 92, 50)      # late wood, the dark line of a ring
PORE = (110, 70, 38)      # the open pores of oak, streaks along the grain
TAU = 2 * math.pi


def grain(x, y):
    """The colour at x, y in 0 to 1 (y from the top)."""
    # Three rings across the square, their lines waving gently along y, so
    # the rings drift like a real board's instead of running ruler-straight.
    ring = 3 * x + 0.09 * math.sin(TAU * y + TAU * x) + 0.04 * math.sin(TAU * 2 * y - TAU * 2 * x)
    phase = ring % 1.0
    # Each ring: pale early wood darkening into a narrow band of late wood,
    # which ends sharply where the next year's pale wood begins.
    darkness = phase ** 6
    colour = mix(LIGHT, DARK, darkness)
    # Fine pores: short dark streaks along the grain.
    streak = math.sin(TAU * (23 * x + 0.5 * math.sin(TAU * 2 * y))) * math.sin(TAU * 5 * y + TAU * 7 * x)
    if streak > 0.75:
        colour = mix(colour, PORE, (streak - 0.75) * 2.4)
    # A slow lengthwise shimmer of the surface.
    shade = 1.0 + 0.05 * math.sin(TAU * (x + 2 * y))
    return tuple(c * shade for c in colour)


def main():
    samples = 3  # per pixel in each direction, to smooth the sharp ring edges
    pixels = []
    for row in range(SIZE):
        line = []
        for column in range(SIZE):
            total = [0.0, 0.0, 0.0]
            for i in range(samples):
                for j in range(samples):
                    c = grain((column + (i + 0.5) / samples) / SIZE, (row + (j + 0.5) / samples) / SIZE)
                    total = [t + v for t, v in zip(total, c)]
            line.append(to_bytes([t / samples ** 2 for t in total]))
        pixels.append(line)
    write_rgb("oak", pixels)


if __name__ == "__main__":
    main()
