#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Turns the PNG renderings of the program icon into the two other forms the build needs:

    icon_formats.py ico OUTPUT.ico IMAGE.png...     the Windows icon group
    icon_formats.py xpm OUTPUT.xpm NAME IMAGE.png   an XPM image as C source, NAME[]

The icon group holds every image given, in that order: those below 256 pixels as 32-bit
bitmaps with their alpha channel and an AND mask (what every Windows draws), a 256-pixel
one as the PNG itself (what Windows Vista and later expect at that size, a tenth of the
bitmap's bytes).

The XPM is what the dialog's window icon is compiled from on Linux. XPM knows no partial
transparency, so a pixel at least half opaque keeps its colour and the others become
"None".

Only the standard library is used, so the build needs nothing beyond Python. The output
depends on the pixels alone: the same renderings give the same bytes.
"""
import struct
import sys
import zlib

PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"


def read_png(path):
    """The PNG's bytes, width, height and rows of (r, g, b, a) pixels.

    Takes what rsvg-convert writes: 8-bit RGBA, not interlaced. Anything else is refused
    rather than misread."""
    with open(path, "rb") as f:
        data = f.read()
    if not data.startswith(PNG_SIGNATURE):
        sys.exit(f"{path}: not a PNG file")
    pos = len(PNG_SIGNATURE)
    header = None
    compressed = b""
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            compressed += body
        elif kind == b"IEND":
            break
    if header is None:
        sys.exit(f"{path}: no IHDR chunk")
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour != 6 or interlace != 0:
        sys.exit(f"{path}: not an 8-bit RGBA PNG without interlacing "
                 f"(depth {depth}, colour type {colour}, interlace {interlace})")
    raw = zlib.decompress(compressed)
    stride = width * 4
    rows = []
    previous = bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        row = unfilter(raw[start], bytearray(raw[start + 1:start + 1 + stride]), previous)
        rows.append([tuple(row[x:x + 4]) for x in range(0, stride, 4)])
        previous = row
    return data, width, height, rows


def unfilter(kind, row, previous):
    """Undoes the PNG filter of one row (4 bytes a pixel)."""
    for i in range(len(row)):
        left = row[i - 4] if i >= 4 else 0
        up = previous[i]
        up_left = previous[i - 4] if i >= 4 else 0
        if kind == 1:
            row[i] = (row[i] + left) & 0xFF
        elif kind == 2:
            row[i] = (row[i] + up) & 0xFF
        elif kind == 3:
            row[i] = (row[i] + (left + up) // 2) & 0xFF
        elif kind == 4:
            row[i] = (row[i] + paeth(left, up, up_left)) & 0xFF
        elif kind != 0:
            sys.exit(f"unknown PNG filter {kind}")
    return row


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def padded(row_bytes):
    return row_bytes + b"\0" * (-len(row_bytes) % 4)


def bitmap_entry(width, height, rows):
    """BITMAPINFOHEADER, 32-bit BGRA pixels and the AND mask of one icon image."""
    header = struct.pack("<IiiHHIIiiII", 40, width, height * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    colour = b""
    mask = b""
    for row in reversed(rows):  # bottom-up, as bitmaps are stored
        colour += b"".join(struct.pack("<BBBB", b, g, r, a) for r, g, b, a in row)
        bits = [1 if a == 0 else 0 for _, _, _, a in row] + [0] * (-width % 8)
        mask += padded(bytes(sum(bits[i + b] << (7 - b) for b in range(8))
                             for i in range(0, len(bits), 8)))
    return header + colour + mask


def write_ico(output, paths):
    images = [read_png(path) for path in paths]
    entries = []
    for png, width, height, rows in images:
        if width != height or width > 256:
            sys.exit(f"an icon image must be square and at most 256 pixels: {width}x{height}")
        entries.append(png if width == 256 else bitmap_entry(width, height, rows))
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for (_, width, height, _), data in zip(images, entries):
        # A width or height of 256 is written as 0.
        out += struct.pack("<BBBBHHII", width % 256, height % 256, 0, 0, 1, 32, len(data),
                           offset)
        offset += len(data)
    with open(output, "wb") as f:
        f.write(out + b"".join(entries))


# Characters that may stand for a colour in an XPM string: no quote, no backslash.
XPM_CHARS = (" .+@#$%&*=-;>,')!~{]^/(_:<[}|1234567890abcdefghijklmnopqrstuvwxyz"
             "ABCDEFGHIJKLMNOPQRSTUVWXYZ`")


def write_xpm(output, name, path):
    _, width, height, rows = read_png(path)
    pixels = [[None if a < 128 else f"#{r:02X}{g:02X}{b:02X}" for r, g, b, a in row]
              for row in rows]
    colours = []
    for row in pixels:
        for pixel in row:
            if pixel not in colours:
                colours.append(pixel)
    per_pixel = 1 if len(colours) <= len(XPM_CHARS) else 2
    keys = {}
    for i, colour in enumerate(colours):
        if per_pixel == 1:
            keys[colour] = XPM_CHARS[i]
        else:
            keys[colour] = XPM_CHARS[i // len(XPM_CHARS)] + XPM_CHARS[i % len(XPM_CHARS)]
    lines = [f"{width} {height} {len(colours)} {per_pixel}"]
    lines += [f"{keys[c]} c {'None' if c is None else c}" for c in colours]
    lines += ["".join(keys[p] for p in row) for row in pixels]
    with open(output, "w", encoding="ascii", newline="\n") as f:
        f.write("/* XPM */\n")
        f.write("/* Made by icons/icon_formats.py from a rendering of the icon. */\n")
        f.write(f"static const char* const {name}[] = {{\n")
        f.write(",\n".join(f'    "{line}"' for line in lines))
        f.write("\n};\n")


def main(argv):
    if len(argv) >= 4 and argv[1] == "ico":
        write_ico(argv[2], argv[3:])
    elif len(argv) == 5 and argv[1] == "xpm":
        write_xpm(argv[2], argv[3], argv[4])
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv)
