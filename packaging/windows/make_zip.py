#!/usr/bin/env python3
"""make_zip.py: completes the Windows package's folder and packs it.

Writes README.txt, LICENSE.txt (the program's licence, then the notices of
what the program is built from) and notices/*.txt into the stage folder with
Windows line ends, then packs the folder as a zip under one top folder. The
zip is the same bytes for the same files: members in name order, each
stamped with the given time, one mode for every file.
"""
import argparse
import os
import time
import zipfile


def crlf(text):
    return text.replace("\r\n", "\n").replace("\n", "\r\n")


def write_text(path, text):
    with open(path, "w", encoding="utf-8", newline="") as f:
        f.write(crlf(text))


def main():
    ap = argparse.ArgumentParser()
    for name in ("stage", "readme", "license", "copyright", "notices", "top", "zip"):
        ap.add_argument("--" + name, required=True)
    ap.add_argument("--epoch", type=int, required=True)
    a = ap.parse_args()

    def read(path):
        with open(path, encoding="utf-8") as f:
            return f.read()

    write_text(os.path.join(a.stage, "README.txt"), read(a.readme))
    write_text(os.path.join(a.stage, "LICENSE.txt"),
               read(a.license) + "\n\nThe fonts built into the program and every file's licence:\n\n"
               + read(a.copyright))
    notices = os.path.join(a.stage, "notices")
    os.makedirs(notices, exist_ok=True)
    for name in sorted(os.listdir(a.notices)):
        if name.endswith(".txt"):
            write_text(os.path.join(notices, name), read(os.path.join(a.notices, name)))

    # Zip times are local calendar fields from 1980 on; the epoch's UTC
    # fields are used as they are.
    stamp = time.gmtime(max(a.epoch, 315532800))[:6]
    files = []
    for root, dirs, names in os.walk(a.stage):
        dirs.sort()
        for name in names:
            full = os.path.join(root, name)
            files.append(os.path.relpath(full, a.stage).replace(os.sep, "/"))
    tmp = a.zip + ".part"
    with zipfile.ZipFile(tmp, "w") as z:
        for rel in sorted(files, key=lambda p: p.lower()):
            info = zipfile.ZipInfo(a.top + "/" + rel, date_time=stamp)
            info.compress_type = zipfile.ZIP_DEFLATED
            info.create_system = 0  # MS-DOS: no Unix owner or mode
            info.external_attr = 0x20  # archive
            with open(os.path.join(a.stage, rel), "rb") as f:
                z.writestr(info, f.read(), compresslevel=9)
    os.replace(tmp, a.zip)


if __name__ == "__main__":
    main()
