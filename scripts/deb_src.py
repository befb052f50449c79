#!/usr/bin/env python3
"""Prints a deb822 sources list of the system's Debian entries as deb-src.

Reads /etc/apt/sources.list and /etc/apt/sources.list.d/*.{list,sources}
(only reads them) and keeps the entries of Debian's own archive (signed by
the Debian archive keyring, or at a debian.org address), their type made
deb-src. Without any, the codename's main archive at deb.debian.org.
"""
import glob
import re
import sys

KEYRING = "/usr/share/keyrings/debian-archive-keyring.gpg"


def codename():
    try:
        with open("/etc/os-release", encoding="utf-8") as f:
            for line in f:
                if line.startswith("VERSION_CODENAME="):
                    return line.split("=", 1)[1].strip().strip('"')
    except OSError:
        pass
    return "bookworm"


def stanzas(text):
    """The stanzas of a deb822 file, comments dropped, as dicts."""
    out, cur, key = [], {}, None
    for line in text.splitlines():
        if line.startswith("#"):
            continue
        if not line.strip():
            if cur:
                out.append(cur)
            cur, key = {}, None
            continue
        if line[0] in " \t" and key:
            cur[key] += "\n" + line
            continue
        if ":" in line:
            key, value = line.split(":", 1)
            key = key.strip().lower()
            cur[key] = value.strip()
    if cur:
        out.append(cur)
    return out


def one_line(text):
    """The deb lines of a sources.list as stanzas."""
    out = []
    for line in text.splitlines():
        line = line.split("#", 1)[0].strip()
        m = re.match(r"^deb\s+(\[[^\]]*\]\s+)?(\S+)\s+(\S+)\s*(.*)$", line)
        if not m:
            continue
        opts = m.group(1) or ""
        st = {"uris": m.group(2), "suites": m.group(3), "components": m.group(4) or "main"}
        signed = re.search(r"signed-by=(\S+)", opts)
        if signed:
            st["signed-by"] = signed.group(1).rstrip("]")
        out.append(st)
    return out


def debian(st):
    uris = st.get("uris", "")
    return KEYRING in st.get("signed-by", "") or re.search(r"://[^/ ]*debian\.org/", uris)


def main():
    found = []
    for path in ["/etc/apt/sources.list"] + sorted(glob.glob("/etc/apt/sources.list.d/*.list")):
        try:
            with open(path, encoding="utf-8") as f:
                found += one_line(f.read())
        except OSError:
            pass
    for path in sorted(glob.glob("/etc/apt/sources.list.d/*.sources")):
        with open(path, encoding="utf-8") as f:
            for st in stanzas(f.read()):
                if "deb" in st.get("types", "").split() and st.get("enabled", "yes").lower() != "no":
                    found.append(st)
    found = [st for st in found if debian(st)]
    if not found:
        found = [{"uris": "http://deb.debian.org/debian", "suites": codename(), "components": "main"}]
    seen = set()
    for st in found:
        entry = (st["uris"], st["suites"], st.get("components", "main"))
        if entry in seen:
            continue
        seen.add(entry)
        sys.stdout.write("Types: deb-src\nURIs: %s\nSuites: %s\nComponents: %s\nSigned-By: %s\n\n"
                         % (st["uris"], st["suites"], st.get("components", "main"),
                            st.get("signed-by") or KEYRING))


if __name__ == "__main__":
    main()
