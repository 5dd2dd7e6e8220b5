"""Writing SGI RGB images, shared by the image generators (this file writes no image).

The toolkit's texture nodes read SGI RGB files. This writes the plainest
kind: 8 bits per channel, three channels (red, green, blue), stored
uncompressed ("verbatim"), on standard output.
"""
import struct
import sys


def write_rgb(name, pixels):
    """Writes `pixels` as an SGI RGB file on standard output.

    `pixels` is a list of rows, top row first as the picture is seen, each
    row a list of (red, green, blue) tuples of 0 to 255. `name` goes into
    the header's image name field.
    """
    height = len(pixels)
    width = len(pixels[0])
    header = struct.pack(
        ">hBBHHHHii4s80si",
        474,        # magic number
        0,          # storage: verbatim
        1,          # bytes per channel
        3,          # dimension: several channels
        width, height, 3,
        0, 255,     # smallest and largest channel value
        b"",
        name.encode("ascii")[:79],
        0,          # colour map: none, plain pixels
    )
    header += bytes(512 - len(header))
    # The file holds one whole plane per channel, and each plane's rows
    # from the bottom of the picture up: texture coordinate t = 0 is the
    # first row stored.
    planes = bytearray()
    for channel in range(3):
        for row in reversed(pixels):
            planes.extend(pixel[channel] for pixel in row)
    out = sys.stdout.buffer
    out.write(header)
    out.write(planes)
    out.flush()


def mix(a, b, amount):
    """The colour `amount` (0 to 1) of the way from colour a to colour b."""
    return tuple(x + (y - x) * amount for x, y in zip(a, b))


def to_bytes(colour):
    """A colour of floats 0 to 255 as a tuple of rounded channel values."""
    return tuple(max(0, min(255, int(round(c)))) for c in colour)
