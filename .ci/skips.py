#!/usr/bin/env python3
"""Lists the tests the JUnit XML files of ctest (build*/junit/*.xml) report
as skipped, and fails when one is not named in the allowed list.
    skips.py ALLOWED_LIST XML..."""
import sys
import xml.etree.ElementTree as ET


def main(allowed_file, *reports):
    with open(allowed_file) as f:
        allowed = {line.strip() for line in f if line.strip() and not line.lstrip().startswith("#")}
    if not reports:
        print("skips: no JUnit report to read", file=sys.stderr)
        return 1
    bad = []
    for report in reports:
        for case in ET.parse(report).getroot().iter("testcase"):
            skipped = case.find("skipped")
            if skipped is None:
                continue
            name = case.get("name")
            why = skipped.get("message", "")
            if name in allowed:
                print("skipped, as allowed: %s (%s)" % (name, report))
            else:
                bad.append("%s: %s (%s)" % (name, why, report))
    for line in bad:
        print("skipped, not allowed in CI: " + line, file=sys.stderr)
    return 1 if bad else 0


if __name__ == "__main__":
    if len(sys.argv) < 2:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    sys.exit(main(*sys.argv[1:]))
