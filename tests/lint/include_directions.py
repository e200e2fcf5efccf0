#!/usr/bin/env python3
"""Fails on an #include that points up or across the folders of src/.

The folders stand in layers; a file includes headers of its own folder, of a lower layer and of
src/ itself (the program's entry files and the small headers every layer shares), never of a
layer above it or of another folder in its own layer. A folder missing from LAYERS fails too, so
that a new one gets its place. Usage: include_directions.py SRC_FOLDER ; prints each include as
file:line: from -> to."""
import pathlib
import re
import sys

# Lowest first.
LAYERS = [
    ["base"],
    ["json", "sqlite", "net"],
    ["ipc", "db", "update", "analytics"],
    ["shell"],
    ["backup", "ai", "page_extension"],
    ["commands"],
]
RANK = {folder: rank for rank, folders in enumerate(LAYERS) for folder in folders}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"/]+)/[^"]+"', re.M)


def main(src):
    root = pathlib.Path(src)
    faults = []
    for path in sorted(root.rglob("*")):
        if path.suffix not in (".cpp", ".hpp") or len(path.relative_to(root).parts) < 2:
            continue
        here = path.relative_to(root).parts[0]
        if here not in RANK:
            faults.append(f"{path.relative_to(root)}: folder {here}/ has no layer")
            continue
        text = path.read_text(encoding="utf-8")
        for m in INCLUDE.finditer(text):
            there = m.group(1)
            if there == here or not (root / there).is_dir():
                continue
            if there not in RANK or RANK[there] >= RANK[here]:
                line = text.count("\n", 0, m.start()) + 1
                faults.append(f"{path.relative_to(root)}:{line}: {here} -> {there}")
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
