#!/usr/bin/env python3
"""Fails when an include runs up a floor.

The folders of src/ are floors: each may include only itself and the floors
below it. Their order is the order in which src/CMakeLists.txt adds them
(the first folder of each add_subdirectory line), so the build and this
check read it from one place. Every `#include "folder/..."` in src/ whose
folder is a floor above the including file's own is printed, and so is
every such include in tests/FLOOR/ that reaches above FLOOR; the exit code
is then 1.

usage: check-floors.py [ROOT]   (ROOT: the checkout, by default this
                                  script's parent folder)
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
SUBDIR = re.compile(r'^\s*add_subdirectory\s*\(\s*([^\s)]+)')
SOURCE_ENDINGS = ('.h', '.hpp', '.cpp', '.cc', '.c', '.inc')


def floor_order(root):
    order = []
    with open(os.path.join(root, 'src', 'CMakeLists.txt'), encoding='utf-8') as f:
        for line in f:
            m = SUBDIR.match(line)
            if m:
                floor = m.group(1).split('/')[0]
                if floor not in order:
                    order.append(floor)
    return order


def violations(root, tree, rank):
    """(file, line number, include, own floor, included floor) for every
    include in ROOT/TREE/FLOOR/... that names a floor above FLOOR."""
    found = []
    base = os.path.join(root, tree)
    for floor in rank:
        top = os.path.join(base, floor)
        for folder, dirs, files in os.walk(top):
            dirs.sort()
            for name in sorted(files):
                if not name.endswith(SOURCE_ENDINGS):
                    continue
                path = os.path.join(folder, name)
                with open(path, encoding='utf-8', errors='replace') as f:
                    for number, line in enumerate(f, 1):
                        m = INCLUDE.match(line)
                        if not m:
                            continue
                        target = m.group(1).split('/')[0]
                        if target in rank and rank[target] > rank[floor]:
                            found.append((os.path.relpath(path, root), number, m.group(1), floor, target))
    return found


def main(argv):
    root = argv[1] if len(argv) > 1 else os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    order = floor_order(root)
    if not order:
        print(f'check-floors: no floors in {root}/src/CMakeLists.txt', file=sys.stderr)
        return 2
    rank = {floor: i for i, floor in enumerate(order)}
    found = violations(root, "src", rank)
    for path, number, include, floor, target in found:
        print(f'{path}:{number}: {floor} includes "{include}" from {target}, a floor above it')
    if found:
        print(f'check-floors: {len(found)} include(s) run up a floor (order: {", ".join(order)})', file=sys.stderr)
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
