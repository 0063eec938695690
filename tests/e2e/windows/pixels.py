# SPDX-License-Identifier: GPL-3.0-or-later
"""Reads pixels of a binary PPM (P6) image, as `convert xwd:- ppm:-` writes it.

    pixels.py IMAGE.ppm X,Y ...      prints RRGGBB for each point, one a line
    pixels.py IMAGE.ppm --box X,Y,W,H  prints the box's distinct colours' count,
                                       then its commonest colour as RRGGBB
"""
import collections
import sys


def read_ppm(name):
    with open(name, "rb") as f:
        data = f.read()
    fields = []
    position = 0
    while len(fields) < 4:
        while data[position:position + 1].isspace():
            position += 1
        if data[position:position + 1] == b"#":
            position = data.index(b"\n", position)
            continue
        end = position
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[position:end])
        position = end
    if fields[0] != b"P6" or fields[3] != b"255":
        sys.exit("pixels: not an 8-bit P6 image: " + name)
    width, height = int(fields[1]), int(fields[2])
    return width, height, data[position + 1:]


def pixel(image, x, y):
    width, height, data = image
    if not (0 <= x < width and 0 <= y < height):
        sys.exit("pixels: (%d, %d) is outside the %dx%d image" % (x, y, width, height))
    offset = (y * width + x) * 3
    return data[offset:offset + 3].hex()


image = read_ppm(sys.argv[1])
if sys.argv[2] == "--box":
    x, y, w, h = (int(v) for v in sys.argv[3].split(","))
    counts = collections.Counter(pixel(image, x + i, y + j) for i in range(w) for j in range(h))
    print(len(counts))
    print(counts.most_common(1)[0][0])
else:
    for point in sys.argv[2:]:
        x, y = (int(v) for v in point.split(","))
        print(pixel(image, x, y))
