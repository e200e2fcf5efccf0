#!/usr/bin/env python3
"""Checks that every path a Markdown note names exists in the repository.

Usage: note_paths.py NOTE ROOT

The names checked are the spans in backticks and the words of fenced blocks that look like paths:
they hold a "/" or end in a source file's extension. They are read as follows:
  - "@/x" is ui/src/x (the page's import alias);
  - a path whose first part is an entry of ROOT is read from ROOT, one whose first part is a
    folder of src/ from src/ (so "ipc/..." is the backend's ipc folder, never the page's);
  - a path whose first part is a package of ui/node_modules names that package's module;
  - anything else (a bare file name, or a path relative to a folder the text has just named)
    must be the end of some path in the tree.
"<name>" and "*" match any one part. Outputs of the build (build/, build-asan/, ui/dist) and
addresses ("/invoke/...", "scheme://...") are not checked. Prints each missing name and exits 1
when there is one.
"""
import fnmatch
import os
import re
import sys

EXTENSIONS = ("cpp", "hpp", "h", "ts", "tsx", "mjs", "js", "py", "sh", "cmake", "in", "css")
SKIPPED_DIRS = {".git", "node_modules", "dist"}
BUILD_OUTPUTS = ("build/", "build-asan/", "ui/dist")


def named_paths(text):
    names = re.findall(r"`([^`\n]+)`", text)
    for block in re.findall(r"^```[^\n]*\n(.*?)^```", text, re.S | re.M):
        names.extend(block.split())
    seen = []
    for name in names:
        name = name.strip(",;:()")
        if not re.fullmatch(r"[\w.@/*<>+-]+", name) or name.startswith("/"):
            continue
        looks_like_file = re.search(r"[^/.]\.(%s)$" % "|".join(EXTENSIONS), name)
        if ("/" in name or looks_like_file) and name not in seen:
            seen.append(name)
    return seen


def tree_paths(root):
    """Every file and folder under root, relative, with "/" as separator."""
    paths = []
    for here, dirs, files in os.walk(root):
        dirs[:] = [d for d in dirs if d not in SKIPPED_DIRS and not d.startswith("build")]
        rel = os.path.relpath(here, root)
        prefix = "" if rel == "." else rel.replace(os.sep, "/") + "/"
        paths.extend(prefix + entry for entry in dirs + files)
    return paths


def matches(path, pattern):
    parts, wanted = path.split("/"), pattern.split("/")
    return len(parts) == len(wanted) and all(fnmatch.fnmatchcase(p, w) for p, w in zip(parts, wanted))


def exists(root, all_paths, name):
    pattern = re.sub(r"<[^>]*>", "*", name)
    if name.startswith("@/"):
        pattern = ("ui/src/" + pattern[2:]).rstrip("/")
        anchored = True
    else:
        pattern = pattern.rstrip("/")
        first = pattern.split("/")[0]
        anchored = "/" in pattern and os.path.exists(os.path.join(root, first))
        if "/" in pattern and not anchored and os.path.isdir(os.path.join(root, "src", first)):
            pattern = "src/" + pattern
            anchored = True
        modules = os.path.join(root, "ui", "node_modules")
        if "/" in pattern and not anchored and os.path.isdir(os.path.join(modules, first)):
            return any(os.path.exists(os.path.join(modules, pattern + ext)) for ext in ("", ".js"))
    if not pattern:
        return True
    if anchored:
        return any(matches(p, pattern) for p in all_paths)
    depth = pattern.count("/") + 1
    return any(matches("/".join(p.split("/")[-depth:]), pattern) for p in all_paths
               if p.count("/") + 1 >= depth)


def main():
    if len(sys.argv) != 3:
        print(__doc__.strip().splitlines()[2], file=sys.stderr)
        return 2
    note, root = sys.argv[1], sys.argv[2]
    with open(note, encoding="utf-8") as f:
        names = named_paths(f.read())
    all_paths = tree_paths(root)
    missing = [n for n in names
               if not n.startswith(BUILD_OUTPUTS) and not exists(root, all_paths, n)]
    for name in missing:
        print(f"missing: {name}")
    print(f"{len(names)} paths named, {len(missing)} missing")
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main())
