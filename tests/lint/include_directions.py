#!/usr/bin/env python3
"""Fails on an #include that points up or across the layers of src/.

The folders stand in layers; a file includes headers of its own folder and of lower layers, never
of a layer above it or of another folder in its own layer. The files of src/ itself each have a
place too (ROOT): the entry files stand above every folder, and each shared header sits in the
lowest layer that fits what it includes, so that a folder includes only the shared headers at or
below its own layer and a root file only what lies below it. A folder missing from LAYERS or a
root file missing from ROOT fails too, so that a new one gets its place. Usage:
include_directions.py SRC_FOLDER ; prints each include as file:line: from -> to."""
import pathlib
import re
import sys

# Lowest first.
LAYERS = [
    ["base"],
    ["json", "sqlite", "net"],
    ["ipc", "db", "update", "analytics"],
    ["shell"],
    ["backup", "ai", "page_extension", "reminders"],
    ["commands"],
]
RANK = {folder: rank for rank, folders in enumerate(LAYERS) for folder in folders}
TOP = len(LAYERS)


def above(folder):
    return RANK[folder] + 1


# The files of src/ and the layer each sits in (what includes them, what they may include).
ROOT = {
    # The entry files: they put the program together from every layer.
    "main.cpp": TOP,
    "app.hpp": TOP,
    "app.cpp": TOP,
    "command_table.hpp": TOP,
    "command_table.cpp": TOP,
    # The run time every coroutine and pool job runs on (base/on_pool.hpp hands work to it).
    "runtime.hpp": RANK["base"],
    "runtime.cpp": RANK["base"],
    # Small headers every layer shares.
    "util.hpp": RANK["base"],
    "log.hpp": RANK["base"],
    "log.cpp": RANK["base"],
    "record.hpp": RANK["base"],
    "record_families.hpp": RANK["base"],
    "data_paths.hpp": RANK["base"],
    "app_handle.hpp": RANK["base"],
    "app_handle.cpp": above("shell"),  # the handle's calls reach the shell
    "error.hpp": above("sqlite"),
    "error.cpp": above("sqlite"),
    "state.hpp": above("db"),
    "store_command.hpp": above("db"),
    # Every event the page hears, with its payload type; it writes them through json/.
    "event_table.hpp": above("json"),
}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def place(rel):
    """The layer of a file of src/ (its folder's or its ROOT entry), or None."""
    if len(rel.parts) > 1:
        return RANK.get(rel.parts[0])
    return ROOT.get(rel.name)


def main(src):
    root = pathlib.Path(src)
    faults = []
    for path in sorted(root.rglob("*")):
        if path.suffix not in (".cpp", ".hpp"):
            continue
        rel = path.relative_to(root)
        in_folder = len(rel.parts) > 1
        here = rel.parts[0] if in_folder else rel.name
        rank = place(rel)
        if rank is None:
            faults.append(f"{rel}: {'folder ' + here + '/' if in_folder else 'root file'} has no layer")
            continue
        text = path.read_text(encoding="utf-8")
        for m in INCLUDE.finditer(text):
            target = m.group(1)
            if "/" in target:
                there = target.split("/", 1)[0]
                if there == here or not (root / there).is_dir():
                    continue
                # A folder's own layer holds no other folder it may include; a root file stands
                # beside no folder, so anything below its place is open to it.
                limit = RANK.get(there, TOP)
                fine = limit < rank
            else:
                # Generated headers (from the build folder) are not files of src/.
                if not (root / target).is_file():
                    continue
                there = target
                fine = ROOT.get(target, TOP + 1) <= rank and target.endswith(".hpp")
            if not fine:
                line = text.count("\n", 0, m.start()) + 1
                faults.append(f"{rel}:{line}: {here} -> {there}")
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
