#!/usr/bin/env python3
"""Writes the package's machine-readable copyright file: Kelmora's own part, then one paragraph
for each npm package of the page that the program embeds, with its copyright lines and its
licence text as the package ships them.
    copyright.py UI_DIR OUTPUT

The page's packages are those the page depends on when it runs: the lock file's packages that
are not development packages, less type declarations (nothing of them reaches the bundle). Two
development packages reach it all the same: Tailwind CSS writes its base styles into the page's
stylesheet, and the icon font of the list rows holds glyphs cut from Lucide's font."""
import json
import os
import re
import sys

BUNDLED_DEVELOPMENT_PACKAGES = {"tailwindcss", "lucide-static"}
LICENSE_FILE = re.compile(r"^(licen[cs]e|copying)([.-].*)?$", re.IGNORECASE)
# "Copyright (c) 2020 Name", "(c) Name", "© Name"; not "copyright notice and ..." of the text.
COPYRIGHT_LINE = re.compile(
    r"^\s*(copyright\b(?!\s+(notice|holders?|owners?|law|and|or|statement|licen[cs]e|permission))"
    r"|\(c\)\s|©)", re.IGNORECASE)

HEADER = """\
Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: Kelmora
Comment: The program embeds its web page, built from the npm packages listed below
 (their folders under ui/node_modules of the source); the paragraphs after the
 first give their copyright and licences as the packages state them.

Files: *
Copyright: the Kelmora developers
License: none
 The Kelmora source states no licence. No licence is granted: copying,
 changing or passing on the program and its source is not permitted beyond
 what the law allows without one.
"""


def spdx_to_dep5(expression):
    """An SPDX expression ("(MIT OR Apache-2.0)") in the copyright format's syntax."""
    text = expression.strip()
    if text.startswith("(") and text.endswith(")"):
        text = text[1:-1]
    return re.sub(r"\s+OR\s+", " or ", re.sub(r"\s+AND\s+", " and ", text))


def person(value):
    if isinstance(value, dict):
        return value.get("name", "")
    return re.sub(r"\s*[<(].*$", "", value or "").strip()


def as_field_text(text):
    """Text as the continuation lines of a field: each line indented, empty lines as "."."""
    lines = [line.rstrip().replace("\t", "    ") for line in text.strip("\n").splitlines()]
    return "\n".join(" " + line if line.strip() else " ." for line in lines)


def paragraph(folder, lock_entry, ui):
    """The paragraph of the package in `folder` (as the lock file names it) below `ui`."""
    name = folder.rsplit("node_modules/", 1)[1]
    path = os.path.join(ui, folder)
    with open(os.path.join(path, "package.json"), encoding="utf-8") as f:
        manifest = json.load(f)
    license_name = lock_entry.get("license") or manifest.get("license")
    if isinstance(license_name, dict):
        license_name = license_name.get("type")
    if not license_name:
        sys.exit(f"{name} states no licence")
    files = sorted(n for n in os.listdir(path) if LICENSE_FILE.match(n)
                   and os.path.isfile(os.path.join(path, n)))
    text = ""
    if files:
        with open(os.path.join(path, files[0]), encoding="utf-8", errors="replace") as f:
            text = f.read()
    holders = [line.strip() for line in text.splitlines() if COPYRIGHT_LINE.match(line)]
    if not holders:
        authors = [person(manifest.get("author"))]
        authors += [person(c) for c in manifest.get("contributors", [])]
        authors = [a for a in authors if a]
        holders = authors or [f"the authors of {name}"]
    if not text.strip():
        text = (f"The package {name} {manifest.get('version', '')} states the licence "
                f"{license_name} in its package.json and ships no licence text.")
    version = lock_entry.get("version") or manifest.get("version", "")
    holders_field = "\n".join(" " + h for h in dict.fromkeys(holders))
    return (f"Files: ui/{folder}/*\n"
            f"Copyright:\n{holders_field}\n"
            f"License: {spdx_to_dep5(license_name)}\n"
            f"{as_field_text(text)}\n"
            f"Comment: {name} {version}\n")


def main():
    ui, output = sys.argv[1:3]
    with open(os.path.join(ui, "package-lock.json"), encoding="utf-8") as f:
        packages = json.load(f)["packages"]
    chosen = []
    for folder, entry in sorted(packages.items()):
        if not folder.startswith("node_modules/"):
            continue
        name = folder.rsplit("node_modules/", 1)[1]
        if name.startswith("@types/"):
            continue
        if entry.get("dev") and name not in BUNDLED_DEVELOPMENT_PACKAGES:
            continue
        chosen.append(paragraph(folder, entry, ui))
    with open(output, "w", encoding="utf-8") as f:
        f.write(HEADER + "".join("\n" + p for p in chosen))


main()
