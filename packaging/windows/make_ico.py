#!/usr/bin/env python3
"""make_ico.py ICO PNG...: the PNG pictures (square, 1 to 256 pixels) as one
Windows icon file, each image stored as the PNG it is, in the order given."""
import struct
import sys


def png_size(data, name):
    if data[:8] != b"\x89PNG\r\n\x1a\n" or data[12:16] != b"IHDR":
        sys.exit("%s: not a PNG file" % name)
    w, h = struct.unpack(">II", data[16:24])
    if w != h or not 1 <= w <= 256:
        sys.exit("%s: %d x %d, not a square of 1 to 256 pixels" % (name, w, h))
    return w


def main():
    if len(sys.argv) < 3:
        sys.exit("usage: make_ico.py ICO PNG...")
    images = []
    for name in sys.argv[2:]:
        with open(name, "rb") as f:
            data = f.read()
        images.append((png_size(data, name), data))
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, data in images:
        side = size if size < 256 else 0
        out += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    out += b"".join(data for _, data in images)
    with open(sys.argv[1], "wb") as f:
        f.write(out)


if __name__ == "__main__":
    main()
