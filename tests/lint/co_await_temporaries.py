#!/usr/bin/env python3
"""Fails on a lambda or a braced temporary written inside a co_await expression.

g++ 12 destroys such a temporary twice when the expression suspends (a closure holding a shared
pointer drops one reference too many each time). Make it a named local and pass that instead.
Usage: co_await_temporaries.py FILE_OR_FOLDER... ; prints each place as file:line."""
import pathlib
import re
import sys


def blank_comments_and_literals(text):
    """Comments, string and character literals become spaces; line breaks are kept."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            out.append(" " * (j - i))
            i = j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append(re.sub(r"[^\n]", " ", text[i:j]))
            i = j
        elif c == 'R' and text.startswith('R"', i):
            m = re.match(r'R"([^(\s]*)\(', text[i:])
            end = text.find(")" + m.group(1) + '"', i) if m else -1
            j = n if end < 0 else end + len(m.group(1)) + 2
            out.append(re.sub(r"[^\n]", " ", text[i:j]))
            i = j
        elif c in "\"'" and not (c == "'" and i > 0 and text[i - 1].isalnum()):
            j = i + 1
            while j < n and text[j] != c:
                j += 2 if text[j] == "\\" else 1
            j = min(j + 1, n)
            out.append(c + " " * (j - i - 2) + c if j - i >= 2 else text[i:j])
            i = j
        else:
            out.append(c)
            i += 1
    return "".join(out)


def expression_after(code, start):
    """The text from `start` to the end of the enclosing full expression."""
    depth = 0
    for k in range(start, len(code)):
        ch = code[k]
        if ch in "([{":
            depth += 1
        elif ch in ")]}":
            if depth == 0:
                return code[start:k]
            depth -= 1
        elif ch == ";" and depth == 0:
            return code[start:k]
    return code[start:]


# A braced temporary: "Type{" or "Type<Args>{".
BRACED = re.compile(r"\b[A-Za-z_][\w:]*(?:<[^;]*?>)?\{")


# A lambda introducer: "[captures]" not after a name or a closing bracket (that is an index),
# followed by its parameters, its body or "mutable".
def first_lambda(expr):
    for m in re.finditer(r"\[", expr):
        before = expr[: m.start()].rstrip()
        if before and (before[-1].isalnum() or before[-1] in "_)]"):
            continue
        if re.match(r"\[[^\[\]]*\]\s*(?:\(|\{|mutable\b)", expr[m.start():]):
            return m.start()
    return None


def first_braced(expr):
    m = BRACED.search(expr)
    return m.start() if m else None


def places(path):
    code = blank_comments_and_literals(path.read_text())
    for m in re.finditer(r"\bco_await\b", code):
        expr = expression_after(code, m.end())
        for find, what in ((first_lambda, "a lambda"), (first_braced, "a braced temporary")):
            at = find(expr)
            if at is not None:
                line = code.count("\n", 0, m.end() + at) + 1
                yield f"{path}:{line}: {what} inside a co_await expression; name it first"


def main(args):
    files = []
    for a in args:
        p = pathlib.Path(a)
        files += sorted(p.rglob("*.[ch]pp")) if p.is_dir() else [p]
    found = [place for f in files for place in places(f)]
    for place in found:
        print(place)
    print(f"co_await temporaries: {len(files)} files, {len(found)} places")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
