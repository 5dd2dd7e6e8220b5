#!/usr/bin/env python3
"""Writes sillyFace.rgb, a winking cartoon face, on standard output.

    python3 Data/generators/sillyFace.py > Data/models/sillyFace.rgb

A 256 x 256 SGI RGB image: a round yellow face on a pale blue ground, with
a tuft of hair on top, one open eye under a raised eyebrow (on the left),
one eye shut in a wink (on the right) and a crooked smile that climbs to
the right, where the tongue pokes out. Nothing in it is mirror-symmetric and
it has a clear top, so a picture of it shows at once whether it is upright,
turned or mirrored, and how often it repeats. The face keeps inside the
circle that touches the image's edges; only the ground reaches the corners.

Each pixel is the mean of 3 x 3 samples, so the edges are smooth. The
output is fixed: running the generator again gives the same bytes.
"""
from _sgi_image import to_bytes, write_rgb

SIZE = 256
SAMPLES = 3

GROUND = (0.62, 0.82, 0.96)
SKIN = (1.0, 0.84, 0.22)
CHEEK = (1.0, 0.55, 0.40)
INK = (0.12, 0.08, 0.06)
WHITE = (1.0, 1.0, 1.0)
HAIR = (0.45, 0.24, 0.08)
MOUTH = (0.55, 0.05, 0.08)
TONGUE = (0.95, 0.35, 0.45)
NOSE = (0.95, 0.55, 0.15)

# Everything in image units: u from left to right, v from bottom to top,
# both from -0.5 to 0.5, centre of the image at (0, 0).
FACE_R = 0.36
FACE_Y = -0.04
OUTLINE = 0.014


def inside_ellipse(u, v, cu, cv, ru, rv):
    du, dv = (u - cu) / ru, (v - cv) / rv
    return du * du + dv * dv <= 1.0


def along_curve(u, v, u0, u1, curve, half_width):
    """On a thick curve v = curve(u) for u from u0 to u1."""
    return u0 <= u <= u1 and abs(v - curve(u)) <= half_width


def hair(u, v):
    """Three spikes leaning to the left, rising from the top of the head."""
    for base, lean, height in ((-0.10, -0.07, 0.12), (-0.01, -0.05, 0.14), (0.08, -0.03, 0.10)):
        top_v = FACE_Y + FACE_R - 0.03 + height
        if v < FACE_Y + FACE_R - 0.04 or v > top_v:
            continue
        t = (v - (FACE_Y + FACE_R - 0.04)) / (top_v - (FACE_Y + FACE_R - 0.04))
        centre = base + lean * t
        if abs(u - centre) <= 0.065 * (1.0 - t):
            return True
    return False


def smile(u):
    # Low on the left, rising to the right: crooked.
    return -0.17 + 0.9 * (u - 0.0) ** 2 + 0.22 * u


def colour(u, v):
    r = ((u) ** 2 + (v - FACE_Y) ** 2) ** 0.5
    if r > FACE_R + OUTLINE:
        return HAIR if hair(u, v) else GROUND
    if r > FACE_R:
        return INK

    # The open eye, on the left, looking up and to the right.
    if inside_ellipse(u, v, -0.13, 0.06, 0.075, 0.095):
        if inside_ellipse(u, v, -0.105, 0.08, 0.038, 0.042):
            return INK
        if not inside_ellipse(u, v, -0.13, 0.06, 0.062, 0.082):
            return INK
        return WHITE
    # Its eyebrow, raised high and tilted.
    if along_curve(u, v, -0.22, -0.05, lambda x: 0.20 - 4.0 * (x + 0.14) ** 2 + 0.15 * (x + 0.14), 0.014):
        return INK
    # The wink, on the right: a shut eye drawn as an arch, with a flat brow.
    if along_curve(u, v, 0.06, 0.22, lambda x: 0.08 - 5.0 * (x - 0.14) ** 2, 0.014):
        return INK
    if along_curve(u, v, 0.07, 0.22, lambda x: 0.14 - 0.15 * (x - 0.07), 0.011):
        return INK
    # The nose, a little off centre.
    if inside_ellipse(u, v, 0.025, -0.03, 0.035, 0.03):
        return NOSE
    # The tongue pokes out below the right end of the smile.
    if inside_ellipse(u, v, 0.14, -0.145, 0.05, 0.055) and v < smile(u):
        return TONGUE
    # The smile itself, thick and crooked.
    if along_curve(u, v, -0.20, 0.21, smile, 0.018):
        return MOUTH
    # One rosy cheek, under the open eye.
    if inside_ellipse(u, v, -0.21, -0.08, 0.06, 0.04):
        return CHEEK
    return SKIN


def pixel(x, y):
    total = [0.0, 0.0, 0.0]
    for i in range(SAMPLES):
        for j in range(SAMPLES):
            u = (x + (i + 0.5) / SAMPLES) / SIZE - 0.5
            v = (y + (j + 0.5) / SAMPLES) / SIZE - 0.5
            c = colour(u, v)
            for k in range(3):
                total[k] += c[k]
    n = SAMPLES * SAMPLES
    return (total[0] / n, total[1] / n, total[2] / n)


if __name__ == "__main__":
    # Rows from the top of the picture down, as write_rgb takes them;
    # pixel() counts rows from the bottom, as texture coordinates do.
    write_rgb("sillyFace", [[to_bytes(255 * c for c in pixel(x, y)) for x in range(SIZE)]
                         for y in reversed(range(SIZE))])
