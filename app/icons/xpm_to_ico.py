#!/usr/bin/env python3
"""Writes the Windows icon group of the program from its XPM images:

    xpm_to_ico.py OUTPUT.ico IMAGE.xpm...

Each image becomes one 16-colour entry (4 bits per pixel, the standard 16-colour
palette, an AND mask for the transparent "None" pixels), in the order given. The
images use only colours of that palette; any other colour is refused, so that the
icon never differs from the pictures the Linux desktop shows.
"""
import re
import struct
import sys

PALETTE = [
    0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
    0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
]


def read_xpm(path):
    """The image's width, height and rows of palette indexes (None: transparent)."""
    with open(path, encoding="ascii") as f:
        strings = re.findall(r'"([^"]*)"', f.read())
    width, height, ncolors, cpp = (int(v) for v in strings[0].split()[:4])
    colours = {}
    for line in strings[1:1 + ncolors]:
        key, rest = line[:cpp], line[cpp:].split()
        value = rest[rest.index("c") + 1]
        if value.lower() == "none":
            colours[key] = None
            continue
        rgb = int(value.lstrip("#"), 16)
        if rgb not in PALETTE:
            sys.exit(f"{path}: colour {value} is not in the 16-colour palette")
        colours[key] = PALETTE.index(rgb)
    rows = []
    for line in strings[1 + ncolors:1 + ncolors + height]:
        rows.append([colours[line[i:i + cpp]] for i in range(0, width * cpp, cpp)])
    return width, height, rows


def padded(row_bytes):
    return row_bytes + b"\0" * (-len(row_bytes) % 4)


def image_entry(width, height, rows):
    """The BITMAPINFOHEADER, palette, colour bits and mask of one icon image."""
    header = struct.pack("<IiiHHIIiiII", 40, width, height * 2, 1, 4, 0, 0, 0, 0, 16, 0)
    palette = b"".join(struct.pack("<BBBB", c & 0xFF, (c >> 8) & 0xFF, c >> 16, 0)
                       for c in PALETTE)
    colour = b""
    mask = b""
    for row in reversed(rows):  # bottom-up, as bitmaps are stored
        indexes = [0 if p is None else p for p in row]
        colour += padded(bytes((indexes[i] << 4) | indexes[i + 1]
                               for i in range(0, width, 2)))
        bits = [1 if p is None else 0 for p in row]
        mask += padded(bytes(sum(bits[i + b] << (7 - b) for b in range(8))
                             for i in range(0, width, 8)))
    return header + palette + colour + mask


def main(argv):
    if len(argv) < 3:
        sys.exit("usage: xpm_to_ico.py OUTPUT.ico IMAGE.xpm...")
    images = [read_xpm(path) for path in argv[2:]]
    datas = [image_entry(*image) for image in images]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for (width, height, _), data in zip(images, datas):
        out += struct.pack("<BBBBHHII", width % 256, height % 256, 16, 0, 1, 4, len(data),
                           offset)
        offset += len(data)
    with open(argv[1], "wb") as f:
        f.write(out + b"".join(datas))


if __name__ == "__main__":
    main(sys.argv)
