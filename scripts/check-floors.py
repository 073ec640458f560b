#!/usr/bin/env python3
"""Fails when an include or a link runs up a floor.

The folders of src/ are floors: each may include and link only itself and
the floors below it. Their order is the order in which src/CMakeLists.txt
adds them (the first folder of each add_subdirectory line), so the build and
this check read it from one place. tests/ mirrors src/: tests/FLOOR/ tests
the code of FLOOR and may include and link only up to FLOOR.

Includes are found as the compiler finds them: a quoted include in the
including file's own folder first, then (quoted or angle-bracket) along the
include path that the CMake files give (include_directories first, then
every target_include_directories, in the order the files are read), then
src/ and the checkout itself, where the program's sources include from. A
file reached that way lies in a floor when it is under src/FLOOR/ or
tests/FLOOR/; an include that reaches no file of the checkout (a system or
Qt header) is not ours. A file that lies in no floor (tests/fakes/, the
tests' own helpers, tools/) is read as part of the file that includes it,
so a helper cannot carry an include up a floor for a test.

Links are read from target_link_libraries and from the LIBS of
vidarc_add_test (tests/CMakeLists.txt), in every CMake file of the
checkout: a target lies in the floor of the folder whose CMake file adds it;
a target of no floor (tools/) is read through to what it links.

tests/data holds data (among it the trees this check is tested on) and is
not read.

Every include and link that runs up a floor is printed; the exit code is
then 1.

usage: check-floors.py [ROOT]   (ROOT: the checkout, by default this
                                  script's parent folder)
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*(?:"([^"]+)"|<([^>]+)>)')
SUBDIR = re.compile(r'^\s*add_subdirectory\s*\(\s*([^\s)]+)')
COMMAND = re.compile(r'([A-Za-z_][A-Za-z0-9_]*)\s*\(')
KEYWORD = re.compile(r'^[A-Z][A-Z_]*$')
VARIABLE = re.compile(r'\$\{([A-Za-z_][A-Za-z0-9_]*)\}')
SOURCE_ENDINGS = ('.h', '.hpp', '.cpp', '.cc', '.c', '.inc')
CMAKE_FILES = ('CMakeLists.txt',)
CMAKE_ENDINGS = ('.cmake',)
# Words of target_link_libraries and target_include_directories that are
# not items.
KEYWORDS = {'PUBLIC', 'PRIVATE', 'INTERFACE', 'SYSTEM', 'BEFORE', 'AFTER',
            'LINK_PUBLIC', 'LINK_PRIVATE', 'LINK_INTERFACE_LIBRARIES',
            'debug', 'optimized', 'general'}
# Commands that make a target of their first word and link it to the items
# after the keyword given, up to the next keyword (a word of capitals).
LINKING_WRAPPERS = {'vidarc_add_test': 'LIBS'}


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


class Tree:
    def __init__(self, root, order):
        self.root = os.path.abspath(root)
        self.rank = {floor: i for i, floor in enumerate(order)}

    def rel(self, path):
        return os.path.relpath(path, self.root)

    def floor_of(self, path):
        """The floor a file or folder of the checkout lies in, or None."""
        parts = self.rel(path).split(os.sep)
        if len(parts) >= 3 and parts[0] in ('src', 'tests') and parts[1] in self.rank:
            return parts[1]
        return None

    def above(self, target, floor):
        return self.rank[target] > self.rank[floor]

    def walk(self, top, wanted):
        """Files under TOP (sorted) that WANTED accepts, leaving out build
        folders, hidden folders and tests/data."""
        data = os.path.join(self.root, 'tests', 'data')
        for folder, dirs, files in os.walk(top):
            dirs[:] = sorted(d for d in dirs
                             if not d.startswith(('.', 'build')) and os.path.join(folder, d) != data)
            for name in sorted(files):
                if wanted(name):
                    yield os.path.join(folder, name)


# ---- The CMake files --------------------------------------------------------

def cmake_commands(path):
    """(command, arguments, line number) of each command in a CMake file;
    comments dropped, arguments split at white space."""
    with open(path, encoding='utf-8', errors='replace') as f:
        text = f.read()
    lines = [re.sub(r'#.*', '', line) for line in text.split('\n')]
    text = '\n'.join(lines)
    found = []
    pos = 0
    while True:
        m = COMMAND.search(text, pos)
        if not m:
            break
        depth, i = 1, m.end()
        while i < len(text) and depth:
            depth += {'(': 1, ')': -1}.get(text[i], 0)
            i += 1
        args = text[m.end():i - 1].split()
        found.append((m.group(1), args, text.count('\n', 0, m.start()) + 1))
        pos = i
    return found


def expand(word, tree, folder):
    """WORD with the source folder variables filled in; None when another
    variable or a generator expression is left."""
    names = {'CMAKE_SOURCE_DIR': tree.root, 'PROJECT_SOURCE_DIR': tree.root,
             'CMAKE_CURRENT_SOURCE_DIR': folder, 'CMAKE_CURRENT_LIST_DIR': folder}
    word = VARIABLE.sub(lambda m: names.get(m.group(1), m.group(0)), word.strip('"'))
    if '${' in word or '$<' in word:
        return None
    return word


class Build:
    """What the CMake files say: the include path, each target's floor and
    its links."""

    def __init__(self, tree):
        self.include_path = []
        self.target_floor = {}   # target: floor or None
        self.links = []          # (CMake file, line, target, linked target)
        target_dirs = []
        for path in tree.walk(tree.root, lambda n: n in CMAKE_FILES or n.endswith(CMAKE_ENDINGS)):
            folder = os.path.dirname(path)
            for command, args, line in cmake_commands(path):
                command = command.lower()
                if command == 'include_directories':
                    self.add_dirs(self.include_path, args, tree, folder)
                elif command == 'target_include_directories':
                    self.add_dirs(target_dirs, args[1:], tree, folder)
                elif command in ('add_library', 'add_executable') and args:
                    self.target_floor[args[0]] = tree.floor_of(os.path.join(folder, 'CMakeLists.txt'))
                elif command == 'target_link_libraries' and args:
                    self.links += [(path, line, args[0], item) for item in args[1:] if item not in KEYWORDS]
                elif command in LINKING_WRAPPERS and args:
                    self.target_floor[args[0]] = tree.floor_of(os.path.join(folder, 'CMakeLists.txt'))
                    keyword, taking = LINKING_WRAPPERS[command], False
                    for item in args[1:]:
                        if KEYWORD.match(item):
                            taking = item == keyword
                        elif taking:
                            self.links.append((path, line, args[0], item))
        for d in target_dirs + [os.path.join(tree.root, 'src'), tree.root]:
            if d not in self.include_path:
                self.include_path.append(d)

    @staticmethod
    def add_dirs(into, args, tree, folder):
        for word in args:
            if word in KEYWORDS:
                continue
            d = expand(word, tree, folder)
            if d is None:
                continue
            d = os.path.normpath(os.path.join(folder, d))
            if d not in into:
                into.append(d)


# ---- Includes ---------------------------------------------------------------

def resolve(tree, build, path, include, quoted):
    """The file of the checkout that the include reaches, or None."""
    places = ([os.path.dirname(path)] if quoted else []) + build.include_path
    for place in places:
        candidate = os.path.normpath(os.path.join(place, include))
        if os.path.isfile(candidate):
            if tree.rel(candidate).startswith('..'):
                return None
            return candidate
    return None


def includes(path):
    with open(path, encoding='utf-8', errors='replace') as f:
        for number, line in enumerate(f, 1):
            m = INCLUDE.match(line)
            if m:
                quoted = m.group(1) is not None
                name = m.group(1) if quoted else m.group(2)
                yield number, name, quoted, f'"{name}"' if quoted else f'<{name}>'


def include_violations(tree, build):
    """(file, line, text) for every include in src/FLOOR/ and tests/FLOOR/
    that reaches a floor above FLOOR, directly or through files of no
    floor."""
    found = []
    for top in ('src', 'tests'):
        for path in tree.walk(os.path.join(tree.root, top), lambda n: n.endswith(SOURCE_ENDINGS)):
            floor = tree.floor_of(path)
            if floor is None:
                continue
            for number, include, quoted, spelled in includes(path):
                target = resolve(tree, build, path, include, quoted)
                if target is None:
                    continue
                for chain, reached in reach(tree, build, target, set()):
                    if tree.above(reached, floor):
                        via = ''.join(f', which includes {step}' for step in chain[:-1])
                        found.append((tree.rel(path), number,
                                      f'{floor} includes {spelled}{via} from {reached}, a floor above it'))
    return found


def reach(tree, build, path, seen):
    """(chain of includes, floor) for the floor of PATH, or, for a file of
    no floor, for every floor its includes reach through files of no floor;
    the chain starts with PATH's own include text when PATH has no floor."""
    floor = tree.floor_of(path)
    if floor is not None:
        return [([None], floor)]
    if path in seen:
        return []
    seen.add(path)
    out = []
    for _, include, quoted, spelled in includes(path):
        target = resolve(tree, build, path, include, quoted)
        if target is None:
            continue
        for chain, reached in reach(tree, build, target, seen):
            out.append(([spelled] + chain, reached))
    return out


# ---- Links ------------------------------------------------------------------

def link_violations(tree, build):
    """(CMake file, line, text) for every link of a target of FLOOR to a
    target of a floor above it, directly or through targets of no floor."""
    linked = {}
    for _, _, target, item in build.links:
        linked.setdefault(target, []).append(item)

    def floors_through(item, seen):
        if item not in build.target_floor or item in seen:
            return []
        if build.target_floor[item] is not None:
            return [([item], build.target_floor[item])]
        seen.add(item)
        return [([item] + chain, floor) for sub in linked.get(item, [])
                for chain, floor in floors_through(sub, seen)]

    found = []
    for path, line, target, item in build.links:
        floor = build.target_floor.get(target)
        if floor is None:
            continue
        for chain, reached in floors_through(item, set()):
            if tree.above(reached, floor):
                via = ''.join(f', which links {step}' for step in chain[1:])
                found.append((tree.rel(path), line, f'{floor} links {item}{via} from {reached}, a floor above it'))
    return found


def main(argv):
    root = argv[1] if len(argv) > 1 else os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    order = floor_order(root)
    if not order:
        print(f'check-floors: no floors in {root}/src/CMakeLists.txt', file=sys.stderr)
        return 2
    tree = Tree(root, order)
    build = Build(tree)
    found = include_violations(tree, build) + link_violations(tree, build)
    for path, number, text in found:
        print(f'{path}:{number}: {text}')
    if found:
        print(f'check-floors: {len(found)} include(s) or link(s) run up a floor (order: {", ".join(order)})',
              file=sys.stderr)
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
