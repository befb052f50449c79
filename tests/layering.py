#!/usr/bin/env python3
"""Checks every #include of the source tree against the layer table of
docs/design.md (the table whose header starts "| Role | Files |").

    python3 tests/layering.py SOURCE_DIR

A file takes the row whose Files pattern names it most closely (most literal
characters; `*` stays within one folder). Each include must be a C++
standard header, a project header (named from the source root) of a role or
pattern the row's "May include" lists, or a `<...>` header the row allows:
a library's headers (a `<...>` pattern some row names) only where named,
the system's other headers where the row says `system`; `any` allows all.
Exits 1 with one line per fault. Then checks itself on a small fixture tree.
"""

import os
import re
import shutil
import sys
import tempfile

SOURCE_SUFFIXES = (".cpp", ".h", ".cc", ".hpp")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def glob_regex(pattern):
    return re.compile("".join("[^/]*" if c == "*" else re.escape(c) for c in pattern) + r"\Z")


class Rule:
    def __init__(self, role, files, allows):
        self.role = role
        self.files = [(glob_regex(p), len(p.replace("*", ""))) for p in files]
        self.allows = allows  # words and `patterns`


def read_table(design_path):
    """The rules of the layer table, in order."""
    with open(design_path, encoding="utf-8") as f:
        lines = f.read().splitlines()
    try:
        at = next(i for i, line in enumerate(lines) if re.match(r"\|\s*Role\s*\|\s*Files\s*\|", line))
    except StopIteration:
        raise SystemExit("%s: no layer table (| Role | Files | ...)" % design_path)
    rules = []
    for line in lines[at + 2:]:
        if not line.startswith("|"):
            break
        cells = [c.strip() for c in line.strip().strip("|").split("|")]
        if len(cells) != 4:
            raise SystemExit("%s: a row of the layer table without 4 cells: %s" % (design_path, line))
        role, files, _, allows = cells
        files = re.findall(r"`([^`]+)`", files)
        allows = re.sub(r"\([^)]*\)", "", allows)
        items = [a.strip() for a in allows.split(",") if a.strip()]
        rules.append(Rule(role, files, [a.strip("`") if a.startswith("`") else a for a in items]))
    return rules


def rule_of(rules, path):
    best, best_len = None, -1
    for rule in rules:
        for regex, literal in rule.files:
            if regex.match(path) and literal > best_len:
                best, best_len = rule, literal
    return best


def sources(root):
    for folder, dirs, files in os.walk(root):
        rel = os.path.relpath(folder, root)
        dirs[:] = sorted(d for d in dirs
                         if not d.startswith((".", "build")) and d != "node_modules")
        for name in sorted(files):
            if name.endswith(SOURCE_SUFFIXES):
                yield os.path.normpath(os.path.join(rel, name)).replace(os.sep, "/")


def is_standard(header):
    """A C++ standard library header: <vector>, <cstdio>."""
    return "." not in header and "/" not in header


def check(root, design_path):
    rules = read_table(design_path)
    roles = {r.role: r for r in rules}
    words = set(roles) | {"system", "any"}
    faults = []
    for rule in rules:
        for item in rule.allows:
            if not item.startswith("<") and "/" not in item and item not in words:
                faults.append("layer table: row %s allows %r, which is no role" % (rule.role, item))
    libraries = [glob_regex(item[1:-1]) for rule in rules for item in rule.allows if item.startswith("<")]

    def allowed(rule, quote, header):
        if "any" in rule.allows:
            return True
        if quote == "<":
            if is_standard(header):
                return True
            if any(item.startswith("<") and glob_regex(item[1:-1]).match(header) for item in rule.allows):
                return True
            return "system" in rule.allows and not any(lib.match(header) for lib in libraries)
        if any(not item.startswith("<") and "/" in item and glob_regex(item).match(header)
               for item in rule.allows):
            return True
        target = rule_of(rules, header)
        return target is not None and target.role in rule.allows

    for path in sources(root):
        rule = rule_of(rules, path)
        if rule is None:
            faults.append("%s: no row of the layer table names this file" % path)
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
                elif not allowed(rule, quote, header):
                    target = rule_of(rules, header) if quote == '"' else None
                    faults.append("%s:%d: %s (%s) may not include %s%s" % (
                        path, number, path, rule.role, quote + header + ('"' if quote == '"' else ">"),
                        " (%s)" % target.role if target else ""))
    return faults


# The fixture: files of a small tree under the real table, and whether each
# one's include is a fault.
FIXTURE = [
    ("menu/fx_ok.cpp", '#include "game/game.h"', False),
    ("game/fx_highs.cpp", '#include "menu/highs.h"', False),
    ("game/fx_menu.cpp", '#include "menu/menu.h"', True),
    ("board/fx_frame.cpp", '#include "app/frame.h"', True),
    ("board/fx_machine.cpp", '#include "platform/machine.h"', True),
    ("hiiri/fx_posix.cpp", "#include <unistd.h>", True),
    ("hiiri/fx_std.cpp", "#include <vector>", False),
    ("platform/fx_core.cpp", "#include <SDL.h>", True),
    ("platform/fx_backend.cpp", '#include "platform/sdl_backend.h"', True),
    ("platform/sdl_fx.cpp", "#include <SDL.h>", False),
    ("app/fx_shared.cpp", '#include "hiiri/hiiri.h"', True),
    ("game/fx_relative.cpp", '#include "hiiri.h"', True),
    ("newfolder/fx.cpp", "#include <vector>", True),
]


def self_test(root, design_path):
    work = tempfile.mkdtemp(prefix="qv-layering-")
    try:
        for header in ("game/game.h", "menu/highs.h", "menu/menu.h", "app/frame.h", "platform/machine.h",
                       "platform/sdl_backend.h", "hiiri/hiiri.h"):
            os.makedirs(os.path.dirname(os.path.join(work, header)), exist_ok=True)
            shutil.copy(os.path.join(root, header), os.path.join(work, header))
        bad = []
        for path, line, fault in FIXTURE:
            os.makedirs(os.path.dirname(os.path.join(work, path)), exist_ok=True)
            with open(os.path.join(work, path), "w") as f:
                f.write(line + "\n")
        faulty = {fault.split(":")[0] for fault in check(work, design_path)}
        for path, line, fault in FIXTURE:
            if (path in faulty) != fault:
                bad.append("self-test: %s with %s %s" % (path, line, "passed" if fault else "was refused"))
        return bad
    finally:
        shutil.rmtree(work, ignore_errors=True)


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    design = os.path.join(root, "docs", "design.md")
    faults = check(root, design)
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
