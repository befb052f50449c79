#!/usr/bin/env python3
"""Checks the difference ids of docs/differences.md against the tree: every
listed id is cited in the code (a comment "D-id: ..." at the place the
difference is made), every id the code or the README names is listed, and
no id is listed twice.

    python3 tests/differences.py SOURCE_DIR
"""

import os
import re
import sys

ID = r"D-[a-z0-9]+(?:-[a-z0-9]+)*"
LISTED = re.compile(r"^\|\s*`(%s)`\s*\|" % ID)
CITED = re.compile(r"(?://|#|/\*|<!--)\s*(%s):" % ID)
NAMED = re.compile(r"\b(%s)\b" % ID)
CODE_SUFFIXES = (".cpp", ".h", ".cc", ".hpp", ".py", ".js", ".mjs", ".sh", ".cmake", ".html", ".txt")
SELF = os.path.join("tests", "differences.py")


def code_files(root):
    for folder, dirs, files in os.walk(root):
        dirs[:] = sorted(d for d in dirs
                         if not d.startswith((".", "build")) and d not in ("node_modules", "docs"))
        for name in sorted(files):
            path = os.path.relpath(os.path.join(folder, name), root)
            if (name.endswith(CODE_SUFFIXES) or name in ("run", "CMakeLists.txt")) and path != SELF:
                yield path


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    faults, listed = [], {}
    with open(os.path.join(root, "docs", "differences.md"), encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            m = LISTED.match(line)
            if m:
                if m.group(1) in listed:
                    faults.append("docs/differences.md:%d: %s listed twice" % (number, m.group(1)))
                listed[m.group(1)] = 0
    if not listed:
        faults.append("docs/differences.md: no ids listed")
    for path in code_files(root):
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
            for number, line in enumerate(f, 1):
                for name in NAMED.findall(line):
                    if name not in listed:
                        faults.append("%s:%d: %s is not listed in docs/differences.md" % (path, number, name))
                for name in CITED.findall(line):
                    if name in listed:
                        listed[name] += 1
    with open(os.path.join(root, "README.md"), encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            for name in NAMED.findall(line):
                if name not in listed:
                    faults.append("README.md:%d: %s is not listed in docs/differences.md" % (number, name))
    for name, count in listed.items():
        if count == 0:
            faults.append("%s: listed in docs/differences.md, cited nowhere in the code (// %s: ...)" % (name, name))
    for fault in faults:
        print(fault)
    if faults:
        sys.exit(1)
    print("%d differences, each cited in the code" % len(listed))


if __name__ == "__main__":
    main()
