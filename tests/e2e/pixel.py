#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Prints the colour of one pixel of an X window dump (xwd's format) read from
standard input, as "R G B".

Usage: xwd -id WINDOW -silent | pixel.py X Y
Only the true-colour dumps an X server of 24 or 32 bits per pixel gives.
"""
import struct
import sys


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    x, y = int(sys.argv[1]), int(sys.argv[2])
    data = sys.stdin.buffer.read()
    header = struct.unpack(">25I", data[:100])
    (header_size, _version, _format, _depth, width, height, _xoffset, byte_order,
     _unit, _bit_order, _pad, bits_per_pixel, bytes_per_line, _visual, red_mask,
     green_mask, blue_mask, _bits_per_rgb, _entries, ncolors) = header[:20]
    if bits_per_pixel not in (24, 32):
        sys.exit("pixel.py: %d bits per pixel" % bits_per_pixel)
    if not (0 <= x < width and 0 <= y < height):
        sys.exit("pixel.py: (%d, %d) is outside %dx%d" % (x, y, width, height))
    pixels = header_size + 12 * ncolors
    size = bits_per_pixel // 8
    start = pixels + y * bytes_per_line + x * size
    raw = data[start:start + size]
    value = int.from_bytes(raw, "little" if byte_order == 0 else "big")

    def channel(mask):
        shift = (mask & -mask).bit_length() - 1
        return (value & mask) >> shift

    print(channel(red_mask), channel(green_mask), channel(blue_mask))


if __name__ == "__main__":
    main()
