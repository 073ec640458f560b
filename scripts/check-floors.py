#!/usr/bin/env python3
"""Fails when an include, a link or a compiled file runs up a floor.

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

Includes are read in every file of src/, tests/ and tools/, whatever its
name ends in (a header may end in anything). They are found as the compiler
finds them: a quoted include in the including file's own folder first, then
(quoted or angle-bracket) along the include path that the CMake files give
(include_directories first, then every target_include_directories, the
include folder properties and the base folders of file sets, in the order
the files are read), then src/ and the checkout itself, where the program's
sources include from. A file reached that way lies in a floor when it is
under src/ or tests/ as above; an include that reaches no file of the
checkout (a system or Qt header) is not ours. A file that lies in no floor
(tests/fakes/, the tests' own helpers, tools/) is also read as part of the
file that includes it, so a helper cannot carry an include up a floor for a
test. An include folder the check cannot read fails.

Links are read from target_link_libraries, from the LIBS of vidarc_add_test
(tests/CMakeLists.txt) and from the link properties of a target
(set_property(TARGET ...) and set_target_properties: LINK_LIBRARIES,
INTERFACE_LINK_LIBRARIES and the others of TARGET_PROPERTIES below), in
every CMake file of the checkout: a target lies in the floor of the folder
whose CMake file adds it; a target of no floor (tools/) is read through to
what it links and compiles, and so is an ALIAS, wherever it is declared, to
the target it names. A link item is a target of the checkout, an imported
target of a package that the CMake files find (find_package(NAME): NAME::)
or the system's library by its variable; a target of src/, tests/ or
tools/ that links anything else (a library's file, a flag) fails. A link
that the check cannot read fails too: a target or an item that is a
variable or a generator expression, and link_libraries, which links every
target of its folder.

Compiled files: a file compiled into a target links the floor it lies in.
They are read from add_library, add_executable, target_sources, the SOURCES
of vidarc_add_test and the source properties, through the variables that
set() and list() write; $<TARGET_OBJECTS:x> links x, and a file that
configure_file makes is read as the file it is made from. A CMake file of
src/, tests/ or tools/ names only files of its own folder, and a target of
theirs compiles only files of its own: a folder builds its own files and
links what another builds. (fuzz/ and bench/ lie in no floor and nothing of
a floor links them: they compile and link what they test.) A compiled file
the check cannot read fails.

tests/data holds data (among it the trees this check is tested on) and is
not read.

Every include, link and compiled file that runs up a floor, leaves its
folder or cannot be read is printed; the exit code is then 1.

usage: check-floors.py [ROOT]   (ROOT: the checkout, by default this
                                  script's parent folder)
"""
import collections
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*(?:"([^"]+)"|<([^>]+)>)')
SUBDIR = re.compile(r'^\s*add_subdirectory\s*\(\s*([^\s)]+)')
COMMAND = re.compile(r'([A-Za-z_][A-Za-z0-9_]*)\s*\(')
KEYWORD = re.compile(r'^[A-Z][A-Z_]*$')
VARIABLE = re.compile(r'\$\{([A-Za-z_][A-Za-z0-9_]*)\}')
ANY_VARIABLE = re.compile(r'\$[A-Z]*\{')
TARGET_OBJECTS = re.compile(r'^\$<TARGET_OBJECTS:([^$<>]+)>$')
CMAKE_FILES = ('CMakeLists.txt',)
CMAKE_ENDINGS = ('.cmake',)
# The folders whose files and CMake files are held to the floors; the tools
# lie beside the floors of src/ and tests/.
TOOLS = 'tools'
HELD = ('src', 'tests', TOOLS)
# Words of target_link_libraries and target_include_directories that are
# not items.
KEYWORDS = {'PUBLIC', 'PRIVATE', 'INTERFACE', 'SYSTEM', 'BEFORE', 'AFTER',
            'LINK_PUBLIC', 'LINK_PRIVATE', 'LINK_INTERFACE_LIBRARIES',
            'debug', 'optimized', 'general'}
# Words of add_library and add_executable that are no file.
TARGET_KINDS = {'STATIC', 'SHARED', 'MODULE', 'OBJECT', 'INTERFACE', 'UNKNOWN', 'IMPORTED', 'GLOBAL',
                'EXCLUDE_FROM_ALL', 'WIN32', 'MACOSX_BUNDLE'}
# What the words of target_sources are, after the target: files, but for
# these keywords, each of which says what follows it ('name': one word that
# is no file; 'includes': include folders).
SOURCE_KEYWORDS = {'PRIVATE': None, 'PUBLIC': None, 'INTERFACE': None, 'FILES': None,
                   'FILE_SET': 'name', 'TYPE': 'name', 'BASE_DIRS': 'includes'}
# What each property of a target holds, by its name (a regular expression):
# links, compiled files or include folders. A property of none of these is
# not read.
TARGET_PROPERTIES = (
    (re.compile(r'(INTERFACE_)?LINK_LIBRARIES(_DIRECT)?'), 'links'),
    (re.compile(r'(IMPORTED_)?LINK_INTERFACE_LIBRARIES(_[A-Z0-9_]+)?'), 'links'),
    (re.compile(r'IMPORTED_(LOCATION|IMPLIB|OBJECTS|LINK_DEPENDENT_LIBRARIES)(_[A-Z0-9_]+)?'), 'links'),
    (re.compile(r'(INTERFACE_)?SOURCES'), 'sources'),
    (re.compile(r'(INTERFACE_)?(SYSTEM_)?INCLUDE_DIRECTORIES'), 'includes'),
)
# Commands of the checkout's own that make a target of their first word:
# what the words after each keyword are, up to the next keyword (a word of
# capitals). The body of such a command's function is read at its calls,
# not by itself.
WRAPPERS = {'vidarc_add_test': {'SOURCES': 'sources', 'LIBS': 'links'}}
# Variables of a link item that name a system library, never a target of
# the checkout.
SYSTEM_LINK_VARIABLES = {'CMAKE_DL_LIBS'}
# Where the build folder stands in the paths the check reads; nothing of
# the checkout lies there.
BUILD = '(build)'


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

    def top(self, path):
        """The first folder of a path of the checkout."""
        return self.rel(path).split(os.sep)[0]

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


def inside(path, folder):
    return path == folder or path.startswith(folder + os.sep)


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


def unquoted(word):
    """The words of one argument: a quoted argument is one list, its items
    parted by semicolons."""
    if len(word) >= 2 and word[0] == word[-1] == '"':
        return [w for w in word[1:-1].split(';') if w]
    return [word]


def unreadable(word):
    """Why a target or link item cannot be read, or None: a generator
    expression, or a variable other than a system library's."""
    if '$<' in word:
        return 'a generator expression'
    left = VARIABLE.sub(lambda m: '' if m.group(1) in SYSTEM_LINK_VARIABLES else m.group(0), word)
    if ANY_VARIABLE.search(left):
        return 'a variable'
    return None


class Unreadable(Exception):
    """A word the check cannot read; its text says why."""


# A command of a CMake file as the check keeps it.
Where = collections.namedtuple('Where', 'path line folder')
# What a target uses: a target (ITEM) or a floor that a compiled file lies
# in (PLACE, None for a file of no floor), as the report says it (TEXT).
Edge = collections.namedtuple('Edge', 'where target item place text')
# Files or include folders (WORDS) that a command gives a target, read
# once every CMake file is.
Given = collections.namedtuple('Given', 'where target words kind')
# The words a set() or list() command writes to a variable, each between a
# head and a tail that list(TRANSFORM) adds.
Write = collections.namedtuple('Write', 'where words head tail')


class Build:
    """What the CMake files say: the include path, each target's CMake file,
    what it links and compiles, and what the check cannot read."""

    def __init__(self, tree):
        self.tree = tree
        self.include_path = []
        self.target_file = {}    # target: the CMake file that adds it
        self.aliases = {}        # alias: the target it names
        self.packages = set()    # the names of the packages found
        self.edges = []          # Edge, in the order read
        self.given = []          # Given, read once the variables are
        self.writes = {}         # variable: [Write]
        self.made = {}           # a file configure_file makes: the file it is made from
        self.unread = []         # (CMake file, line, text)
        self.outside = []        # (Edge of a compiled file, the folder it leaves)
        target_dirs = []
        for path in tree.walk(tree.root, lambda n: n in CMAKE_FILES or n.endswith(CMAKE_ENDINGS)):
            wrapper = None  # the wrapper function whose body is being read
            for command, args, line in cmake_commands(path):
                command = command.lower()
                where = Where(path, line, os.path.dirname(path))
                if command == 'function' and args and args[0] in WRAPPERS:
                    wrapper = args[0]
                elif command == 'endfunction':
                    wrapper = None
                elif not wrapper:
                    self.read(command, args, where)
        for given in self.given:
            if given.kind == 'includes':
                self.add_dirs(self.include_path if given.target is None else target_dirs, given)
        for d in target_dirs + [os.path.join(tree.root, 'src'), tree.root]:
            if d not in self.include_path:
                self.include_path.append(d)
        for given in self.given:
            if given.kind == 'sources':
                self.add_sources(given)
        self.edges_from = {}     # target: [Edge]
        for edge in self.edges:
            self.edges_from.setdefault(edge.target, []).append(edge)

    def read(self, command, args, where):
        """Keeps what one command says."""
        if command == 'include_directories':
            self.given.append(Given(where, None, args, 'includes'))
        elif command == 'target_include_directories' and args:
            self.given.append(Given(where, args[0], args[1:], 'includes'))
        elif command in ('add_library', 'add_executable') and args:
            self.add_target(args, where)
        elif command == 'target_sources' and args:
            self.read_target_sources(args, where)
        elif command == 'link_libraries':
            self.unread.append((where.path, where.line, 'link_libraries links every target of its folder, which this '
                                                        'check cannot read: link each target by target_link_libraries'))
        elif command == 'target_link_libraries' and args:
            self.add_links(where, args[0], [item for item in args[1:] if item not in KEYWORDS])
        elif command == 'set_property' and args and args[0] == 'TARGET' and 'PROPERTY' in args:
            at = args.index('PROPERTY')
            targets = [t for t in args[1:at] if t not in ('APPEND', 'APPEND_STRING')]
            if at + 1 < len(args):
                self.set_properties(where, targets, [(args[at + 1], args[at + 2:])])
        elif command == 'set_target_properties' and 'PROPERTIES' in args:
            at = args.index('PROPERTIES')
            pairs = args[at + 1:]
            self.set_properties(where, args[:at], [(pairs[i], pairs[i + 1:i + 2]) for i in range(0, len(pairs), 2)])
        elif command in WRAPPERS and args:
            self.target_file[args[0]] = os.path.join(where.folder, 'CMakeLists.txt')
            kinds, kind, words = WRAPPERS[command], None, {}
            for word in args[1:]:
                if KEYWORD.match(word):
                    kind = kinds.get(word)
                elif kind:
                    words.setdefault(kind, []).append(word)
            self.add_links(where, args[0], words.get('links', []))
            self.given.append(Given(where, args[0], words.get('sources', []), 'sources'))
        elif command == 'find_package' and args:
            self.packages.add(args[0])
        elif command in ('set', 'list'):
            self.write(command, args, where)
        elif command == 'configure_file' and len(args) >= 2:
            try:
                made_from = self.one_path(args[0], where.folder, where.folder)
                made = self.one_path(args[1], where.folder, self.build_folder(where.folder))
            except Unreadable:
                return  # a file made of what cannot be read cannot be read either
            self.made[made] = made_from

    def add_target(self, args, where):
        target = args[0]
        self.target_file[target] = os.path.join(where.folder, 'CMakeLists.txt')
        if len(args) >= 3 and args[1] == 'ALIAS':
            self.aliases[target] = args[2]
            self.edges.append(Edge(where, target, args[2], None, f'is an alias of {args[2]}'))
        elif 'IMPORTED' not in args:
            self.given.append(Given(where, target, [w for w in args[1:] if w not in TARGET_KINDS], 'sources'))

    def read_target_sources(self, args, where):
        sources, includes, kind = [], [], None
        for word in args[1:]:
            if word in SOURCE_KEYWORDS:
                kind = SOURCE_KEYWORDS[word]
            elif kind == 'name':
                kind = None
            elif kind == 'includes':
                includes.append(word)
            else:
                sources.append(word)
        self.given.append(Given(where, args[0], sources, 'sources'))
        self.given.append(Given(where, args[0], includes, 'includes'))

    def set_properties(self, where, targets, properties):
        """Reads the properties (name, [values]) of TARGETS that link, give
        files or give include folders."""
        for name, values in properties:
            kind = next((k for pattern, k in TARGET_PROPERTIES if pattern.fullmatch(name)), None)
            words = [w for value in values for w in unquoted(value)]
            for target in targets:
                if kind == 'links':
                    self.add_links(where, target, words)
                elif kind:
                    self.given.append(Given(where, target, words, kind))

    def add_links(self, where, target, items):
        why = unreadable(target)
        if why:
            self.unread.append((where.path, where.line, f'the target {target} is {why}, which this check cannot '
                                                        'read: name the target'))
            return
        for item in [w for word in items for w in unquoted(word)]:
            why = unreadable(item)
            if why:
                self.unread.append((where.path, where.line, f'{target} links {item}, {why} this check cannot read: '
                                                            'name the library'))
            elif not VARIABLE.search(item):
                self.edges.append(Edge(where, target, item, None, f'links {item}'))

    # -- Variables and paths

    def write(self, command, args, where):
        """Keeps the words that set() or list() writes to a variable (a list
        that only loses words or changes order is read as it was)."""
        if command == 'set' and args:
            words = [w for a in args[1:] for w in unquoted(a)]
            for end in ('PARENT_SCOPE', 'CACHE'):
                if end in words:
                    words = words[:words.index(end)]
            self.writes.setdefault(args[0], []).append(Write(where, words, '', ''))
        elif command == 'list' and len(args) >= 2 and args[0] in ('APPEND', 'PREPEND', 'INSERT'):
            words = [w for a in args[3 if args[0] == 'INSERT' else 2:] for w in unquoted(a)]
            self.writes.setdefault(args[1], []).append(Write(where, words, '', ''))
        elif command == 'list' and len(args) >= 4 and args[0] == 'TRANSFORM' and args[2] in ('PREPEND', 'APPEND'):
            # The transform is read on the writes of its own file, the way a
            # file lists its names and then puts its folder before them.
            writes = self.writes.get(args[1], [])
            for i, w in enumerate(writes):
                if w.where.path == where.path:
                    head, tail = (args[3] + w.head, w.tail) if args[2] == 'PREPEND' else (w.head, w.tail + args[3])
                    writes[i] = w._replace(head=head, tail=tail)

    def build_folder(self, folder):
        return os.path.join(self.tree.root, BUILD, self.tree.rel(folder))

    def values(self, word, folder, seen=frozenset()):
        """The words that WORD of a CMake file of FOLDER stands for: the
        folders' own variables filled in, another variable read from what
        set() and list() write to it. Raises Unreadable."""
        word = word.strip('"')
        if '$<' in word:
            raise Unreadable('a generator expression')
        whole = VARIABLE.fullmatch(word)
        if whole and whole.group(1) not in self.folder_variables(folder):
            return self.variable(whole.group(1), seen)

        def fill(m):
            name = m.group(1)
            if name in self.folder_variables(folder):
                return self.folder_variables(folder)[name]
            words = self.variable(name, seen)
            if len(words) != 1:
                raise Unreadable(f'a variable of {len(words)} words within a word')
            return words[0]
        filled = VARIABLE.sub(fill, word)
        if ANY_VARIABLE.search(filled):
            raise Unreadable('a variable')
        return [filled]

    def folder_variables(self, folder):
        root, build = self.tree.root, os.path.join(self.tree.root, BUILD)
        return {'CMAKE_SOURCE_DIR': root, 'PROJECT_SOURCE_DIR': root,
                'CMAKE_CURRENT_SOURCE_DIR': folder, 'CMAKE_CURRENT_LIST_DIR': folder,
                'CMAKE_BINARY_DIR': build, 'PROJECT_BINARY_DIR': build,
                'CMAKE_CURRENT_BINARY_DIR': self.build_folder(folder)}

    def variable(self, name, seen):
        if name in seen:
            return []  # set(X ${X} more): what X held is read at its own writes
        writes = self.writes.get(name)
        if not writes:
            raise Unreadable('a variable that no set() or list() of the checkout writes')
        out, seen = [], seen | {name}
        for w in writes:
            head, tail = (self.one_value(end, w.where.folder, seen) for end in (w.head, w.tail))
            for word in w.words:
                out += [head + v + tail for v in self.values(word, w.where.folder, seen)]
        return out

    def one_value(self, word, folder, seen):
        values = self.values(word, folder, seen) if word else ['']
        if len(values) != 1:
            raise Unreadable(f'{len(values)} words where one belongs')
        return values[0]

    def paths(self, word, folder, base):
        """The paths that WORD of a CMake file of FOLDER names, relative ones
        read from BASE. Raises Unreadable."""
        return [os.path.normpath(os.path.join(base, v)) for v in self.values(word, folder)]

    def one_path(self, word, folder, base):
        return os.path.normpath(os.path.join(base, self.one_value(word, folder, frozenset())))

    # -- Include folders and compiled files

    def add_dirs(self, into, given):
        for word in given.words:
            if word in KEYWORDS:
                continue
            try:
                dirs = self.paths(word, given.where.folder, given.where.folder)
            except Unreadable as e:
                self.unread.append((given.where.path, given.where.line,
                                    f'{given.target or "the folder"} takes its includes from {word}, {e}, which this '
                                    'check cannot read: name the folder'))
                continue
            for d in dirs:
                if d not in into:
                    into.append(d)

    def add_sources(self, given):
        """An edge for each file that GIVEN compiles into its target, and the
        files that leave their folders."""
        where, target, tree = given.where, given.target, self.tree
        edges, files = [], []  # files: (Edge, the file it compiles)
        for word in [w for word in given.words for w in unquoted(word)]:
            objects = TARGET_OBJECTS.match(word)
            if objects:
                edges.append(Edge(where, target, objects.group(1), None, f'compiles the objects of {objects.group(1)}'))
                continue
            try:
                paths = [self.made_from(p) for p in self.paths(word, where.folder, where.folder)]
            except Unreadable as e:
                if self.held(where.path) or self.held(self.target_file.get(target)):
                    self.unread.append((where.path, where.line, f'{target} compiles {word}, {e}, which this check '
                                                                'cannot read: name the file'))
                continue
            files += [(Edge(where, target, None, tree.floor_of(path),
                            f'compiles {tree.rel(path)}' + (f' (of {word})' if VARIABLE.fullmatch(word) else '')), path)
                      for path in paths]
        edges += [edge for edge, _ in files]
        why = unreadable(target)
        if why:
            # Files of no floor given to a target of a CMake file beside the
            # floors (the fuzzers' own) reach no floor, whichever it is.
            if self.held(where.path) or any(edge.item or edge.place for edge in edges):
                self.unread.append((where.path, where.line, f'the target {target} is {why}, which this check '
                                                            'cannot read: name the target'))
            return
        self.edges += edges
        for edge, path in files:
            left = [f for f in self.folders_of(where.path, target) if not inside(path, f)]
            if left:
                self.outside.append((edge, left[0]))

    def made_from(self, path):
        """The file of the checkout that a compiled file is, following the
        files that configure_file makes. Raises Unreadable."""
        made = set()
        while path in self.made and path not in made:
            made.add(path)
            path = self.made[path]
        if inside(path, os.path.join(self.tree.root, BUILD)):
            raise Unreadable('a file of the build folder that no configure_file of the checkout makes')
        return path

    def held(self, cmake_file):
        """Whether a CMake file lies in a folder held to the floors."""
        return cmake_file is not None and self.tree.top(cmake_file) in HELD

    def folders_of(self, cmake_file, target):
        """The folders whose files alone a command of CMAKE_FILE may give
        TARGET: its own, and the target's."""
        files = [cmake_file, self.target_file.get(target)]
        return [os.path.dirname(f) for f in files if self.held(f)]

    # -- What a target reaches

    def reached(self, edge, seen):
        """(how, Place) for each floor that EDGE reaches: its file's floor,
        or its target's, through targets of no floor."""
        if edge.item is None:
            return [('', edge.place)] if edge.place is not None else []
        return self.floors_through(edge.item, seen)

    def floors_through(self, item, seen):
        """(how, Place) for the floor of target ITEM, or, for a target of no
        floor or an alias, for every floor that it links and compiles; HOW
        tells the way from ITEM."""
        if item not in self.target_file or item in seen:
            return []
        place = None if item in self.aliases else self.tree.floor_of(self.target_file[item])
        if place is not None:
            return [('', place)]
        seen.add(item)
        return [(f', which {edge.text}{how}', reached) for edge in self.edges_from.get(item, [])
                for how, reached in self.reached(edge, seen)]

    def known(self, item):
        """Whether a link item is a target of the checkout or of a package
        that the CMake files find."""
        return item in self.target_file or ('::' in item and item.split('::')[0] in self.packages)


def place_tools(tree, build):
    """Each folder of tools/ reaches the highest floor its own targets link
    (none: -1)."""
    for target, path in build.target_file.items():
        parts = tree.rel(path).split(os.sep)
        if len(parts) >= 3 and parts[0] == TOOLS:
            ranks = [reached.rank for how, reached in build.floors_through(target, set())]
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
    for top in HELD:
        for path in tree.walk(os.path.join(tree.root, top), lambda n: True):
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


# ---- Links and compiled files -----------------------------------------------

def link_violations(tree, build):
    """(CMake file, line, text) for every link and compiled file of a
    target of a place that reaches a floor above it, directly or through
    targets of no floor, every link item that is no target, and every
    compiled file that leaves its folder but for those that run up a floor,
    said already."""
    found, up = [], set()
    for edge in build.edges:
        target = edge.target
        if target not in build.target_file or target in build.aliases:
            continue  # an alias is read where it is linked
        where = (tree.rel(edge.where.path), edge.where.line)
        if edge.item is not None and build.held(build.target_file[target]) and not build.known(edge.item):
            found.append(where + (f'{target} {edge.text}, which is no target of this checkout nor of a package that '
                                  'its CMake files find: link the target',))
        place = tree.place_of(build.target_file[target])
        if place is None or tree.top(build.target_file[target]) == TOOLS:
            continue  # a tool's links say where it lies
        for how, reached in build.reached(edge, set()):
            if reached.rank > place.rank:
                up.add(edge)
                found.append(where + (f'{up_to(tree, place)} {edge.text}{how} from {reached.name}, '
                                      'a floor above it',))
    for edge, folder in build.outside:
        if edge not in up:
            found.append((tree.rel(edge.where.path), edge.where.line,
                          f'{edge.target} {edge.text}, which lies outside {tree.rel(folder)}: a folder compiles '
                          'only its own files and links what another builds'))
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
        print(f'check-floors: {len(found)} include(s), link(s) or compiled file(s) run up a floor, leave their '
              f'folder or cannot be read (order: {", ".join(order)})', file=sys.stderr)
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
