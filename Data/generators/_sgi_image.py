"""Writing SGI RGB images, shared by the image generators (this file writes
no image itself).

The files are what the toolkit's texture nodes read: the SGI image format
with 8 bits per channel, three channels (red, green, blue), stored
uncompressed ("verbatim"): a 512-byte header, then every row of the red
channel from the bottom row up, then those of green, then those of blue.
"""
import struct
import sys


def clamp(value):
    """A channel value from 0 to 1 as a byte."""
    return max(0, min(255, int(round(value * 255))))


def rgb_file(width, height, pixel, name=""):
    """The bytes of a width x height image. pixel(x, y) gives the colour
    (r, g, b, each 0 to 1) of the pixel x columns from the left and y rows
    from the bottom, the way the toolkit's texture coordinates run."""
    header = struct.pack(
        ">hbbHHHHii4s80si",
        474,       # the SGI image magic number
        0,         # storage: verbatim
        1,         # bytes per channel
        3,         # dimension: several channels
        width, height, 3,
        0, 255,    # smallest and largest channel value
        b"",
        name.encode("ascii")[:79],
        0)         # colour map: normal
    header += bytes(512 - len(header))
    rows = [[pixel(x, y) for x in range(width)] for y in range(height)]
    planes = bytearray()
    for channel in range(3):
        for row in rows:
            planes.extend(clamp(colour[channel]) for colour in row)
    return header + bytes(planes)


def write(width, height, pixel, name=""):
    """Writes the image on standard output, as the generators do."""
    sys.stdout.buffer.write(rgb_file(width, height, pixel, name))
