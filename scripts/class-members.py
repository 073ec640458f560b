#!/usr/bin/env python3
"""Counts the members declared in the body of each class of the sources.

A member is a method (a constructor, the destructor, a deleted or defaulted
one, an overload: each declaration counts) or a data member (each name of a
declaration counts: `QPoint a, b;` is two). Not counted: types declared
inside the class (a nested class is counted as a class of its own, under
Outer::Inner, whether defined inside its outer class or out of line as
`class Outer::Inner {`; a specialization is named with its arguments,
Box<int>), using and typedef lines, friends, static_assert, Qt's macros
(Q_OBJECT ...) and static constants (`static constexpr` or `static const`
data). Two totals are printed: every member, and the members without the
special ones (constructors, destructor, assignment operators), which is how
the other count of a class is often given.

The reading is lexical, not a compiler's: comments, strings and the
preprocessor's lines are dropped (so both sides of an #if are counted), and
template arguments, decltype(...) and alignas(...) are read past; a pointer
to a function is data. Code written as this program's sources are written
is read right; a class made by a macro, or one whose name follows a macro
(`class EXPORT_API Name {`), is not seen, and class names carry no
namespace.

usage: class-members.py [--top N] [--min M] [--class NAME ...] [PATH ...]
  PATH: files or folders to read (by default src/ of this checkout);
  --top N: the N largest classes (10 by default; 0: all);
  --min M: only classes of at least M members;
  --class NAME: only these classes (the name as printed, or its last part).
"""
import argparse
import os
import re
import sys

ENDINGS = ('.h', '.hh', '.hpp', '.inl', '.cpp', '.cc', '.cxx')
# The name may be qualified (`class Outer::Inner {`, a nested class defined
# out of line) and follow attributes or alignas.
CLASS_HEAD = re.compile(r'\b(class|struct|union)\s+(?:(?:alignas\s*\([^)]*\)|\[\[.*?\]\])\s*)*'
                        r'([A-Za-z_]\w*(?:\s*::\s*[A-Za-z_]\w*)*)')
ACCESS = re.compile(r'^\s*(?:public|protected|private|signals|Q_SIGNALS)\s*(?:slots|Q_SLOTS)?\s*:(?!:)')
QT_MACRO = re.compile(r'\bQ_(?:OBJECT|GADGET|NAMESPACE|INTERFACES|PROPERTY|ENUM|ENUMS|FLAG|FLAGS|'
                      r'DISABLE_COPY|DISABLE_COPY_MOVE|DISABLE_MOVE|DECLARE_PRIVATE|DECLARE_PUBLIC|'
                      r'CLASSINFO|PLUGIN_METADATA)\b(\s*\((?:[^()]|\([^()]*\))*\))?')
SKIP_START = re.compile(r'^(?:using|typedef|friend|static_assert|template\s*<[^>]*>\s*friend)\b')
TYPE_START = re.compile(r'^(?:template\s*<.*?>\s*)?(?:class|struct|union|enum)\b')
STATIC_CONST = re.compile(r'^(?:inline\s+)?static\s+(?:inline\s+)?(?:constexpr|const)\b')


def strip_code(text):
    """Comments, strings and character literals blanked; preprocessor lines
    dropped (with their continuations). Line breaks are kept."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if c == '/' and text.startswith('//', i):
            j = text.find('\n', i)
            i = n if j < 0 else j
        elif c == '/' and text.startswith('/*', i):
            j = text.find('*/', i + 2)
            j = n if j < 0 else j + 2
            out.append('\n' * text.count('\n', i, j))
            i = j
        elif c == 'R' and text.startswith('R"', i) and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == '_')):
            k = text.find('(', i + 2)
            delim = ')' + text[i + 2:k] + '"'
            j = text.find(delim, k)
            j = n if j < 0 else j + len(delim)
            out.append('""' + '\n' * text.count('\n', i, j))
            i = j
        elif c in '"\'':
            if c == "'" and i > 0 and text[i - 1].isalnum() and i + 1 < n and text[i + 1].isalnum():
                out.append(c)  # a digit separator: 1'000
                i += 1
                continue
            j = i + 1
            while j < n and text[j] != c and text[j] != '\n':
                j += 2 if text[j] == '\\' else 1
            out.append(c + c)
            i = j + 1
        else:
            out.append(c)
            i += 1
    lines = []
    cont = False
    for line in ''.join(out).split('\n'):
        pre = cont or line.lstrip().startswith('#')
        cont = pre and line.rstrip().endswith('\\')
        lines.append('' if pre else line)
    return '\n'.join(lines)


def match_brace(text, i):
    """The index after the brace that closes the one at i."""
    depth = 0
    for j in range(i, len(text)):
        if text[j] == '{':
            depth += 1
        elif text[j] == '}':
            depth -= 1
            if depth == 0:
                return j + 1
    return len(text)


def drop_templates(s):
    # decltype(...) and alignas(...) are read as the type they name.
    s = re.sub(r'\b(?:decltype|alignas)\s*\((?:[^()]|\([^()]*\))*\)', 'T', s)
    s = re.sub(r'\boperator\s*(?:<=>|<<=|>>=|<<|>>|<=|>=|<|>|\(\s*\)|\[\s*\]|[^\s(]+)\s*\(', 'operator_(', s)
    prev = None
    while prev != s:
        prev = s
        s = re.sub(r'<[^<>;{}]*>', '', s)
    return s


def top_level(s, chars):
    """Positions of chars in s outside (), [] and {}."""
    depth = 0
    found = []
    for k, ch in enumerate(s):
        if ch in '([{':
            depth += 1
        elif ch in ')]}':
            depth -= 1
        elif depth == 0 and ch in chars:
            found.append(k)
    return found


def is_function(decl):
    d = drop_templates(decl)
    paren = d.find('(')
    if paren < 0:
        return False
    # `void (*release)(void*)`: a pointer to a function is data.
    if re.match(r'\s*[*&]', d[paren + 1:]):
        return False
    eq = top_level(d[:paren], '=')
    return not eq


def declarators(decl):
    d = drop_templates(decl)
    return len(top_level(d, ',')) + 1


def method_name(decl):
    d = drop_templates(decl)
    head = d[:d.find('(')].strip()
    m = re.search(r'(~?\s*[A-Za-z_]\w*)\s*$', head)
    return m.group(1).replace(' ', '') if m else ''


def read_class(name, body):
    """(methods, data, special) of one class body."""
    body = QT_MACRO.sub(' ', body)
    methods = data = special = 0
    text = ''
    i, n = 0, len(body)

    def finish(decl):
        nonlocal methods, data, special
        decl = decl.strip()
        while True:
            m = ACCESS.match(decl)
            if not m:
                break
            decl = decl[m.end():].strip()
        if not decl or SKIP_START.match(decl) or TYPE_START.match(decl):
            return
        if is_function(decl):
            methods += 1
            fn = method_name(decl)
            if fn in (name, '~' + name) or fn == 'operator_' and re.search(r'\boperator\s*=(?!=)', decl):
                special += 1
        elif STATIC_CONST.match(decl):
            return
        else:
            data += declarators(decl)

    while i < n:
        c = body[i]
        if c == '{':
            head = text.strip()
            while True:
                m = ACCESS.match(head)
                if not m:
                    break
                head = head[m.end():].strip()
            end = match_brace(body, i)
            if TYPE_START.match(head):
                # A nested type: read past its body and any declarator.
                j = body.find(';', end)
                rest = body[end:j if j >= 0 else n].strip()
                if rest:
                    data += declarators(rest)
                text = ''
                i = n if j < 0 else j + 1
            elif is_function(head):
                finish(head)
                text = ''
                i = end
                # `{ ... };` is still one method.
                while i < n and body[i] in ' \t\n':
                    i += 1
                if i < n and body[i] == ';':
                    i += 1
            else:
                text += body[i:end]
                i = end
        elif c == ';':
            finish(text)
            text = ''
            i += 1
        elif c == '(':
            # Parentheses may hold braces (a lambda as a default argument).
            depth = 0
            j = i
            while j < n:
                if body[j] == '(':
                    depth += 1
                elif body[j] == ')':
                    depth -= 1
                    if depth == 0:
                        break
                j += 1
            text += body[i:j + 1]
            i = j + 1
        else:
            text += c
            i += 1
    return methods, data, special


def classes_of(path, root):
    with open(path, encoding='utf-8', errors='replace') as f:
        raw = f.read()
    text = strip_code(raw)
    found = []
    spans = []  # (start, end, qualified name) of class bodies, to name nested ones
    for m in CLASS_HEAD.finditer(text):
        if re.search(r'\benum\s*$', text[max(0, m.start() - 10):m.start()]):
            continue
        name = re.sub(r'\s+', '', m.group(2))
        j = m.end()
        rest = text[j:]
        k = re.match(r'\s*', rest).end()
        if rest.startswith('<', k):
            # A specialization: its arguments are part of its name.
            depth = 0
            for e in range(k, len(rest)):
                depth += {'<': 1, '>': -1}.get(rest[e], 0)
                if depth == 0 or rest[e] in ';{':
                    break
            if depth:
                continue
            name += re.sub(r'\s+', '', rest[k:e + 1])
            k = e + 1
        k += re.match(r'\s*(?:final\b\s*)?', rest[k:]).end()
        if k < len(rest) and rest[k] == ':' and not rest.startswith('::', k):
            stop = re.search(r'[;{)]', rest[k:])
            if not stop or rest[k + stop.start()] != '{':
                continue
            k += stop.start()
        if k >= len(rest) or rest[k] != '{':
            continue
        start = j + k
        end = match_brace(text, start)
        outer = [s for s in spans if s[0] < start < s[1]]
        qual = (max(outer, key=lambda s: s[0])[2] + '::' if outer else '') + name
        spans.append((start, end, qual))
        methods, data, special = read_class(re.sub(r'<.*', '', name).split('::')[-1], text[start + 1:end - 1])
        line = text.count('\n', 0, m.start()) + 1
        found.append({'name': qual, 'file': os.path.relpath(path, root), 'line': line,
                      'methods': methods, 'data': data, 'special': special})
    return found


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    ap = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    ap.add_argument('paths', nargs='*')
    ap.add_argument('--top', type=int, default=10)
    ap.add_argument('--min', type=int, default=0)
    ap.add_argument('--class', dest='names', action='append', default=[])
    args = ap.parse_args()
    paths = args.paths or [os.path.join(root, 'src')]
    files = []
    for p in paths:
        if os.path.isdir(p):
            for d, dirs, names in os.walk(p):
                dirs.sort()
                files += [os.path.join(d, x) for x in sorted(names) if x.endswith(ENDINGS)]
        else:
            files.append(p)
    rows = []
    for f in files:
        rows += classes_of(f, os.getcwd())
    if args.names:
        rows = [r for r in rows if r['name'] in args.names or r['name'].split('::')[-1] in args.names]
    rows = [r for r in rows if r['methods'] + r['data'] >= args.min]
    rows.sort(key=lambda r: (-(r['methods'] + r['data']), r['name']))
    if args.top > 0:
        rows = rows[:args.top]
    print(f"{'class':36} {'all':>4} {'-spec':>5} {'meth':>5} {'data':>5}  where")
    for r in rows:
        total = r['methods'] + r['data']
        print(f"{r['name']:36} {total:4} {total - r['special']:5} {r['methods']:5} {r['data']:5}  "
              f"{r['file']}:{r['line']}")
    return 0


if __name__ == '__main__':
    sys.exit(main())
