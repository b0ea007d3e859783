#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Packs one folder into a zip that depends on nothing but the files' names and bytes:

    reproducible_zip.py OUTPUT.zip EPOCH BASE FOLDER

FOLDER (a path relative to BASE) and everything in it go into the zip under their
relative names, in name order, each stamped with the time EPOCH (seconds since 1970,
UTC), with no owner, permission or extra time fields, compressed at one fixed level.
The same files thus give the same zip, whoever packs them, wherever and whenever.
"""
import os
import sys
import time
import zipfile


def entries(base, folder):
    """The folder and everything under it, relative to base, in name order."""
    found = [folder + "/"]
    for root, dirs, files in os.walk(os.path.join(base, folder)):
        dirs.sort()
        relative = os.path.relpath(root, base).replace(os.sep, "/")
        found += [f"{relative}/{d}/" for d in dirs]
        found += [f"{relative}/{f}" for f in sorted(files)]
    return sorted(found)


def main(argv):
    if len(argv) != 5:
        sys.exit(__doc__)
    output, epoch, base, folder = argv[1], int(argv[2]), argv[3], argv[4].strip("/")
    # A zip's times are local times of day in two-second steps, from 1980 on.
    stamp = time.gmtime(max(epoch, 315532800))[:6]
    with zipfile.ZipFile(output, "w") as archive:
        for name in entries(base, folder):
            info = zipfile.ZipInfo(name, date_time=stamp)
            info.create_system = 0  # MS-DOS: no Unix owner or mode
            if name.endswith("/"):
                info.external_attr = 0x10  # a directory
                archive.writestr(info, b"")
                continue
            info.external_attr = 0x20  # an ordinary file ("archive")
            info.compress_type = zipfile.ZIP_DEFLATED
            with open(os.path.join(base, name), "rb") as f:
                archive.writestr(info, f.read(), compresslevel=9)


if __name__ == "__main__":
    main(sys.argv)
