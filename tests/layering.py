#!/usr/bin/env python3
"""Checks every #include of the source tree against the layer table of
docs/design.md (the table whose header starts "| Folder | Role |").

    python3 tests/layering.py [SOURCE_DIR]

The table has one row per folder; a source file takes the row of the folder
it lies in (its own folder, not a parent's). Each include must be a C++
standard header, a project header (named from the source root) of a role,
or a header, the row's "May include" lists (a folder's own headers always), or a `<...>` header the row
allows: a library's headers (a `<...>` pattern some row names) only where
named, the system's other headers where the row says `system`; `any`
allows all. The files are those git lists (a build folder of any name is
never looked at); a tree without git history is walked, leaving out every
folder that holds a CMakeCache.txt. Exits 1 with one line per fault. Then
checks itself on a small fixture tree with a planted fault for each rule.
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile

SOURCE_SUFFIXES = (".cpp", ".h", ".cc", ".hpp")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
HEADER = re.compile(r"\|\s*Folder\s*\|\s*Role\s*\|")


def glob_regex(pattern):
    return re.compile("".join("[^/]*" if c == "*" else re.escape(c) for c in pattern) + r"\Z")


class Row:
    def __init__(self, folder, role, allows):
        self.folder = folder
        self.role = role
        self.allows = allows  # roles, header paths, `<patterns>`, system, any


def read_table(design_path):
    """The rows of the layer table, by folder."""
    with open(design_path, encoding="utf-8") as f:
        lines = f.read().splitlines()
    try:
        at = next(i for i, line in enumerate(lines) if HEADER.match(line))
    except StopIteration:
        raise SystemExit("%s: no layer table (| Folder | Role | ...)" % design_path)
    rows = {}
    for line in lines[at + 2:]:
        if not line.startswith("|"):
            break
        cells = [c.strip() for c in line.strip().strip("|").split("|")]
        if len(cells) != 4:
            raise SystemExit("%s: a row of the layer table without 4 cells: %s" % (design_path, line))
        folder, role, _, allows = cells
        folders = re.findall(r"`([^`]+)`", folder)
        if len(folders) != 1 or "*" in folders[0]:
            raise SystemExit("%s: a row must name one folder: %s" % (design_path, line))
        allows = re.sub(r"\([^)]*\)", "", allows)
        items = [a.strip() for a in allows.split(",") if a.strip()]
        rows[folders[0].rstrip("/")] = Row(folders[0].rstrip("/"), role,
                                           [a.strip("`") if a.startswith("`") else a for a in items])
    return rows


def listed_files(root):
    """The tree's files: what git lists, else a walk without build folders."""
    try:
        top = subprocess.run(["git", "-C", root, "rev-parse", "--show-toplevel"], capture_output=True,
                             text=True, check=True).stdout.strip()
        if os.path.realpath(top) == os.path.realpath(root):
            out = subprocess.run(["git", "-C", root, "-c", "core.quotePath=off", "ls-files"],
                                 capture_output=True, text=True, check=True).stdout
            return [p for p in out.splitlines() if os.path.isfile(os.path.join(root, p))]
    except (OSError, subprocess.CalledProcessError):
        pass
    files = []
    for folder, dirs, names in os.walk(root):
        dirs[:] = sorted(d for d in dirs if not d.startswith(".") and d != "node_modules"
                         and not os.path.exists(os.path.join(folder, d, "CMakeCache.txt")))
        rel = os.path.relpath(folder, root)
        files += [os.path.normpath(os.path.join(rel, n)).replace(os.sep, "/") for n in sorted(names)]
    return files


def is_standard(header):
    """A C++ standard library header: <vector>, <cstdio>."""
    return "." not in header and "/" not in header


def check(root, design_path, files):
    rows = read_table(design_path)
    roles = {r.role for r in rows.values()}
    words = roles | {"system", "any"}
    faults = []
    for row in rows.values():
        if not os.path.isdir(os.path.join(root, row.folder)):
            faults.append("layer table: folder %s does not exist" % row.folder)
        for item in row.allows:
            if not item.startswith("<") and "/" not in item and item not in words:
                faults.append("layer table: row %s allows %r, which is no role" % (row.folder, item))
    libraries = [glob_regex(item[1:-1]) for row in rows.values() for item in row.allows
                 if item.startswith("<")]

    def row_of(path):
        return rows.get(os.path.dirname(path))

    def allowed(row, quote, header):
        if "any" in row.allows:
            return True
        if quote == "<":
            if is_standard(header):
                return True
            if any(item.startswith("<") and glob_regex(item[1:-1]).match(header) for item in row.allows):
                return True
            return "system" in row.allows and not any(lib.match(header) for lib in libraries)
        if header in row.allows:
            return True
        target = row_of(header)
        return target is not None and (target is row or target.role in row.allows)

    for path in files:
        if not path.endswith(SOURCE_SUFFIXES):
            continue
        row = row_of(path)
        if row is None:
            faults.append("%s: no row of the layer table names its folder" % path)
            continue
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
            for number, line in enumerate(f, 1):
                m = INCLUDE.match(line)
                if not m:
                    continue
                quote, header = m.groups()
                if quote == '"' and not os.path.isfile(os.path.join(root, header)):
                    faults.append('%s:%d: "%s" is no file of the tree (name headers from the source root)'
                                  % (path, number, header))
                elif not allowed(row, quote, header):
                    target = row_of(header) if quote == '"' else None
                    faults.append("%s:%d: %s (%s) may not include %s%s" % (
                        path, number, path, row.role, quote + header + ('"' if quote == '"' else ">"),
                        " (%s)" % target.role if target else ""))
    return faults


# The fixture: files of a small tree under the real table, and whether each
# one's include is a fault. The first four are the layers' one-way rules.
FIXTURE = [
    ("board/fx_machine.cpp", '#include "platform/machine/machine.h"', True),
    ("platform/machine/fx_service.cpp", '#include "platform/services/graphics.h"', True),
    ("platform/backends/window/fx_other.cpp", '#include "platform/backends/headless/headless.h"', True),
    ("platform/hosts/posix/fx_backend.cpp", '#include "platform/backends/window/sdl_backend.h"', True),
    ("menu/fx_ok.cpp", '#include "game/game.h"', False),
    ("game/fx_highs.cpp", '#include "menu/highs.h"', False),
    ("game/fx_menu.cpp", '#include "menu/menu.h"', True),
    ("board/fx_frame.cpp", '#include "app/frame/frame.h"', True),
    ("board/fx_services.cpp", '#include "platform/services/graphics.h"', False),
    ("hiiri/fx_posix.cpp", "#include <unistd.h>", True),
    ("hiiri/fx_std.cpp", "#include <vector>", False),
    ("platform/services/fx_machine.cpp", '#include "platform/machine/machine.h"', False),
    ("platform/machine/fx_sdl.cpp", "#include <SDL.h>", True),
    ("platform/machine/fx_host.cpp", '#include "platform/hosts/host.h"', False),
    ("platform/backends/window/fx_sdl.cpp", "#include <SDL.h>", False),
    ("platform/backends/window/fx_machine.cpp", '#include "platform/machine/machine.h"', False),
    ("app/state/fx_hiiri.cpp", '#include "hiiri/hiiri.h"', True),
    ("game/fx_relative.cpp", '#include "hiiri.h"', True),
    ("newfolder/fx.cpp", "#include <vector>", True),
    ("build-any/fx.cpp", "#include <vector>", None),  # not listed: never looked at
]

FIXTURE_HEADERS = ("game/game.h", "menu/highs.h", "menu/menu.h", "app/frame/frame.h",
                   "platform/machine/machine.h", "platform/services/graphics.h",
                   "platform/hosts/host.h", "platform/backends/headless/headless.h",
                   "platform/backends/window/sdl_backend.h", "hiiri/hiiri.h")


def self_test(root, design_path):
    work = tempfile.mkdtemp(prefix="qv-layering-")
    try:
        for header in FIXTURE_HEADERS:
            os.makedirs(os.path.dirname(os.path.join(work, header)), exist_ok=True)
            shutil.copy(os.path.join(root, header), os.path.join(work, header))
        for folder in read_table(design_path):
            os.makedirs(os.path.join(work, folder), exist_ok=True)
        for path, line, _ in FIXTURE:
            os.makedirs(os.path.dirname(os.path.join(work, path)), exist_ok=True)
            with open(os.path.join(work, path), "w") as f:
                f.write(line + "\n")
        # The headers are there to be included; the planted files are checked.
        listed = [path for path, _, fault in FIXTURE if fault is not None]
        faulty = {fault.split(":")[0] for fault in check(work, design_path, listed)}
        bad = []
        for path, line, fault in FIXTURE:
            if (path in faulty) != bool(fault):
                bad.append("self-test: %s with %s %s" % (path, line, "passed" if fault else "was refused"))
        return bad
    finally:
        shutil.rmtree(work, ignore_errors=True)


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    design = os.path.join(root, "docs", "design.md")
    faults = check(root, design, listed_files(root))
    for fault in faults:
        print(fault)
    bad = self_test(root, design)
    for line in bad:
        print(line)
    if faults or bad:
        sys.exit(1)
    print("every include follows the layer table of docs/design.md")


if __name__ == "__main__":
    main()
