#!/usr/bin/env python3
"""Counts the tests the test programs ran, from the result files their
shards write (gtest's XML): how many ran, passed, were skipped and failed,
and in how many programs. ctest counts shards, not tests.

usage: test-summary.py RESULTS_DIR
Exit code 1 when there are no results at all or a test failed (a program
that crashed before writing its results has already failed its ctest entry)."""
import glob
import os
import sys
import xml.etree.ElementTree as ET


def main():
    folder = sys.argv[1]
    files = sorted(glob.glob(os.path.join(folder, "*.xml")))
    if not files:
        print(f"no test results in {folder}", file=sys.stderr)
        return 1
    ran = passed = skipped = 0
    failed = []
    programs = set()
    for path in files:
        programs.add(os.path.basename(path).rsplit("-", 1)[0])
        for case in ET.parse(path).getroot().iter("testcase"):
            if case.get("status") == "notrun":
                continue
            ran += 1
            if case.find("failure") is not None:
                failed.append(f"{case.get('classname')}.{case.get('name')}")
            elif case.get("result") == "skipped" or case.find("skipped") is not None:
                skipped += 1
            else:
                passed += 1
    print(f"{ran} tests in {len(programs)} programs: {passed} passed, {skipped} skipped, {len(failed)} failed")
    for name in failed:
        print(f"  failed: {name}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
