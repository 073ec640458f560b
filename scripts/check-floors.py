#!/usr/bin/env python3
"""Fails when an include or a link runs up a floor.

The folders of src/ are floors: each may include and link only itself and
the floors below it. Their order is the order in which src/CMakeLists.txt
adds them, each add_subdirectory line a floor of its own, so that the
sub-floors of one folder (setup/frame, setup/record, setup/system) are
ordered among themselves as the build orders them; the build and this
check read the order from one place. A file lies in the floor whose folder
holds it; a file in a folder that holds floors but lies in none of them
(src/setup/, tests/setup/) may reach all of them and none above.

tests/ mirrors src/: tests/FLOOR/ tests the code of FLOOR and may include
and link only up to FLOOR. tools/ (the simulated recorder and the stream
generators) lies beside the floors: each folder of tools/ may include the
floors that its own targets link and none above, and tests/tools/ as much
as the tools it tests.

Includes are found as the compiler finds them: a quoted include in the
including file's own folder first, then (quoted or angle-bracket) along the
include path that the CMake files give (include_directories first, then
every target_include_directories, in the order the files are read), then
src/ and the checkout itself, where the program's sources include from. A
file reached that way lies in a floor when it is under src/ or tests/ as
above; an include that reaches no file of the checkout (a system or Qt
header) is not ours. A file that lies in no floor (tests/fakes/, the tests'
own helpers, tools/) is also read as part of the file that includes it, so
a helper cannot carry an include up a floor for a test.

Links are read from target_link_libraries and from the LIBS of
vidarc_add_test (tests/CMakeLists.txt), in every CMake file of the
checkout: a target lies in the floor of the folder whose CMake file adds it;
a target of no floor (tools/) is read through to what it links. A link that
the check cannot read fails too: a target or an item that is a variable (but
CMAKE_DL_LIBS, the system's library) or a generator expression, and
link_libraries, which links every target of its folder.

tests/data holds data (among it the trees this check is tested on) and is
not read.

Every include and link that runs up a floor or cannot be read is printed;
the exit code is then 1.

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
# after the keyword given, up to the next keyword (a word of capitals). The
# body of such a command's function is read at its calls, not by itself.
LINKING_WRAPPERS = {'vidarc_add_test': 'LIBS'}
# Variables of a link item that name a system library, never a target of
# the checkout.
SYSTEM_LINK_VARIABLES = {'CMAKE_DL_LIBS'}
# The folder of the tools, beside src/ and tests/.
TOOLS = 'tools'


def floor_order(root):
    order = []
    with open(os.path.join(root, 'src', 'CMakeLists.txt'), encoding='utf-8') as f:
        for line in f:
            m = SUBDIR.match(line)
            if m:
                floor = m.group(1).strip('/')
                if floor not in order:
                    order.append(floor)
    return order


class Place:
    """Where a file or a target lies: its name (a floor, a folder of floors
    or a tool's folder) and the highest floor it may reach (-1: none)."""

    def __init__(self, name, rank):
        self.name, self.rank = name, rank


class Tree:
    def __init__(self, root, order):
        self.root = os.path.abspath(root)
        self.order = order
        self.rank = {floor: i for i, floor in enumerate(order)}
        self.tools = {}  # folder of tools/: Place, once the links are read

    def rel(self, path):
        return os.path.relpath(path, self.root)

    def floor_place(self, folder):
        """The place of a folder of src/ or tests/ (relative, '/'-joined):
        the floor that holds it, else the highest floor of the nearest
        folder that holds floors; None outside them."""
        held = [f for f in self.order if folder == f or folder.startswith(f + '/')]
        if held:
            floor = max(held, key=len)
            return Place(floor, self.rank[floor])
        parts = folder.split('/')
        for n in range(len(parts), 0, -1):
            d = '/'.join(parts[:n])
            under = [self.rank[f] for f in self.order if f.startswith(d + '/')]
            if under:
                return Place(d, max(under))
        return None

    def place_of(self, path):
        """The place of a file of the checkout, or None."""
        parts = self.rel(path).split(os.sep)
        if len(parts) < 3:
            return None
        if parts[0] == TOOLS:
            return self.tools.get(parts[1])
        if parts[0] == 'tests' and parts[1] == TOOLS:
            return self.tests_of_tools()
        if parts[0] in ('src', 'tests'):
            return self.floor_place('/'.join(parts[1:-1]))
        return None

    def floor_of(self, path):
        """The floor a file or target of the checkout lies in, as a file
        that includes it or a target that links it reads it: None for the
        files and targets of tools/ and, in tests/, of a folder that holds
        floors but lies in none of them (helpers that the tests of several
        sub-floors share), which are read through."""
        parts = self.rel(path).split(os.sep)
        if parts[0] == TOOLS:
            return None
        place = self.place_of(path)
        if place is not None and parts[0] == 'tests' and place.name not in self.rank:
            return None
        return place

    def tests_of_tools(self):
        if not self.tools:
            return None
        return Place(TOOLS, max(p.rank for p in self.tools.values()))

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
    comments dropped, arguments split at white space outside quotes (a
    quoted argument is one, its quotes kept)."""
    with open(path, encoding='utf-8', errors='replace') as f:
        text = f.read()
    found = []
    i, line, n = 0, 1, len(text)
    while i < n:
        c = text[i]
        if c == '#':
            while i < n and text[i] != '\n':
                i += 1
            continue
        m = COMMAND.match(text, i)
        if not m or (i > 0 and (text[i - 1].isalnum() or text[i - 1] == '_')):
            line += c == '\n'
            i += 1
            continue
        start_line = line + text.count('\n', i, m.end())
        line = start_line
        i = m.end()
        args, word, depth = [], '', 1
        while i < n and depth:
            c = text[i]
            if c == '"':
                j = i + 1
                while j < n and text[j] != '"':
                    j += 2 if text[j] == '\\' else 1
                word += text[i:j + 1]
                line += text.count('\n', i, j + 1)
                i = j + 1
                continue
            if c == '#':
                while i < n and text[i] != '\n':
                    i += 1
                continue
            if c == '(':
                depth += 1
            elif c == ')':
                depth -= 1
            if c.isspace() or depth == 0:
                if word:
                    args.append(word)
                word = ''
                line += c == '\n'
            else:
                word += c
            i += 1
        found.append((m.group(1), args, start_line))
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


def unreadable(word):
    """Why a target or link item cannot be read, or None: a generator
    expression, or a variable other than a system library's."""
    if '$<' in word:
        return 'a generator expression'
    left = VARIABLE.sub(lambda m: '' if m.group(1) in SYSTEM_LINK_VARIABLES else m.group(0), word)
    if '${' in left:
        return 'a variable'
    return None


class Build:
    """What the CMake files say: the include path, each target's CMake file
    and its links, and the links the check cannot read."""

    def __init__(self, tree):
        self.include_path = []
        self.target_file = {}    # target: the CMake file that adds it
        self.links = []          # (CMake file, line, target, linked target)
        self.unread = []         # (CMake file, line, text)
        target_dirs = []
        for path in tree.walk(tree.root, lambda n: n in CMAKE_FILES or n.endswith(CMAKE_ENDINGS)):
            folder = os.path.dirname(path)
            wrapper = None  # the wrapper function whose body is being read
            for command, args, line in cmake_commands(path):
                command = command.lower()
                if command == 'function' and args and args[0] in LINKING_WRAPPERS:
                    wrapper = args[0]
                elif command == 'endfunction':
                    wrapper = None
                elif wrapper:
                    continue
                elif command == 'include_directories':
                    self.add_dirs(self.include_path, args, tree, folder)
                elif command == 'target_include_directories':
                    self.add_dirs(target_dirs, args[1:], tree, folder)
                elif command in ('add_library', 'add_executable') and args:
                    self.target_file[args[0]] = os.path.join(folder, 'CMakeLists.txt')
                elif command == 'link_libraries':
                    self.unread.append((path, line, 'link_libraries links every target of its folder, which this '
                                                    'check cannot read: link each target by target_link_libraries'))
                elif command == 'target_link_libraries' and args:
                    self.add_links(path, line, args[0], [item for item in args[1:] if item not in KEYWORDS])
                elif command in LINKING_WRAPPERS and args:
                    self.target_file[args[0]] = os.path.join(folder, 'CMakeLists.txt')
                    keyword, taking, items = LINKING_WRAPPERS[command], False, []
                    for item in args[1:]:
                        if KEYWORD.match(item):
                            taking = item == keyword
                        elif taking:
                            items.append(item)
                    self.add_links(path, line, args[0], items)
        for d in target_dirs + [os.path.join(tree.root, 'src'), tree.root]:
            if d not in self.include_path:
                self.include_path.append(d)

    def add_links(self, path, line, target, items):
        why = unreadable(target)
        if why:
            self.unread.append((path, line, f'the target {target} is {why}, which this check cannot read: '
                                             'name the target'))
            return
        for item in items:
            why = unreadable(item)
            if why:
                self.unread.append((path, line, f'{target} links {item}, {why} this check cannot read: '
                                                 'name the library'))
            elif not VARIABLE.search(item):
                self.links.append((path, line, target, item))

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

    def linked(self):
        out = {}
        for _, _, target, item in self.links:
            out.setdefault(target, []).append(item)
        return out

    def floors_through(self, tree, item, seen):
        """(chain of targets, Place) for the floor of target ITEM, or, for a
        target of no floor, for every floor it links through targets of
        none."""
        if item not in self.target_file or item in seen:
            return []
        place = tree.floor_of(self.target_file[item])
        if place is not None:
            return [([item], place)]
        seen.add(item)
        return [([item] + chain, reached) for sub in self.linked().get(item, [])
                for chain, reached in self.floors_through(tree, sub, seen)]


def place_tools(tree, build):
    """Each folder of tools/ reaches the highest floor its own targets link
    (none: -1)."""
    for target, path in build.target_file.items():
        parts = tree.rel(path).split(os.sep)
        if len(parts) >= 3 and parts[0] == TOOLS:
            ranks = [reached.rank for chain, reached in build.floors_through(tree, target, set())]
            rank = max(ranks + [tree.tools[parts[1]].rank if parts[1] in tree.tools else -1])
            tree.tools[parts[1]] = Place(f'{TOOLS}/{parts[1]}', rank)


def up_to(tree, place):
    """How a place is named in a report: a floor by its name, another place
    with the highest floor it may reach."""
    if place.name in tree.rank:
        return place.name
    if place.rank < 0:
        return f'{place.name} (which links no floor)'
    return f'{place.name} (up to {tree.order[place.rank]})'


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
    """(file, line, text) for every include in a file of a place (src/,
    tests/ and tools/) that reaches a floor above the place, directly or
    through files of no floor."""
    found = []
    for top in ('src', 'tests', TOOLS):
        for path in tree.walk(os.path.join(tree.root, top), lambda n: n.endswith(SOURCE_ENDINGS)):
            place = tree.place_of(path)
            if place is None:
                continue
            for number, include, quoted, spelled in includes(path):
                target = resolve(tree, build, path, include, quoted)
                if target is None:
                    continue
                for chain, reached in reach(tree, build, target, set()):
                    if reached.rank > place.rank:
                        via = ''.join(f', which includes {step}' for step in chain[:-1])
                        found.append((tree.rel(path), number,
                                      f'{up_to(tree, place)} includes {spelled}{via} from {reached.name}, '
                                      'a floor above it'))
    return found


def reach(tree, build, path, seen):
    """(chain of includes, Place) for the floor of PATH, or, for a file of
    no floor, for every floor its includes reach through files of no floor;
    the chain starts with PATH's own include text when PATH has no floor."""
    place = tree.floor_of(path)
    if place is not None:
        return [([None], place)]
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
    """(CMake file, line, text) for every link of a target of a place to a
    target of a floor above it, directly or through targets of no floor."""
    found = []
    for path, line, target, item in build.links:
        if target not in build.target_file or tree.rel(build.target_file[target]).split(os.sep)[0] == TOOLS:
            continue  # a tool's links say where it lies
        place = tree.place_of(build.target_file[target])
        if place is None:
            continue
        for chain, reached in build.floors_through(tree, item, set()):
            if reached.rank > place.rank:
                via = ''.join(f', which links {step}' for step in chain[1:])
                found.append((tree.rel(path), line,
                              f'{up_to(tree, place)} links {item}{via} from {reached.name}, a floor above it'))
    return found


def main(argv):
    root = argv[1] if len(argv) > 1 else os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    order = floor_order(root)
    if not order:
        print(f'check-floors: no floors in {root}/src/CMakeLists.txt', file=sys.stderr)
        return 2
    tree = Tree(root, order)
    build = Build(tree)
    place_tools(tree, build)
    unread = [(tree.rel(path), line, text) for path, line, text in build.unread]
    found = include_violations(tree, build) + link_violations(tree, build) + unread
    for path, number, text in found:
        print(f'{path}:{number}: {text}')
    if found:
        print(f'check-floors: {len(found)} include(s) or link(s) run up a floor or cannot be read '
              f'(order: {", ".join(order)})', file=sys.stderr)
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
