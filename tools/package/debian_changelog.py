#!/usr/bin/env python3
"""Writes the release notes (CHANGELOG.md) as a Debian changelog, the form the package's
/usr/share/doc/kelmora/changelog.gz must have: one entry per dated version, newest first, its
items as bullets under their section's name, signed by the maintainer on the release's date.
    debian_changelog.py CHANGELOG.md "NAME <ADDRESS>" OUTPUT"""
import datetime
import re
import sys
import textwrap

HEADER = re.compile(r"^## \[(.+?)\] - (\d{4}-\d{2}-\d{2})")
SECTION = re.compile(r"^### (.+)")
ITEM = re.compile(r"^- (.+)")


def entries(text):
    """[(version, date, [(section, [items])])] with the patterns the program reads."""
    out = []
    for line in text.splitlines():
        if m := HEADER.match(line):
            out.append((m[1], m[2], []))
        elif (m := SECTION.match(line)) and out:
            out[-1][2].append((m[1], []))
        elif (m := ITEM.match(line)) and out and out[-1][2]:
            out[-1][2][-1][1].append(m[1])
    return out


def main():
    source, maintainer, output = sys.argv[1:4]
    with open(source, encoding="utf-8") as f:
        found = entries(f.read())
    if not found:
        sys.exit(f"{source} holds no dated version")
    lines = []
    for version, date, sections in found:
        lines += [f"kelmora ({version}) unstable; urgency=medium", ""]
        for section, items in sections:
            for item in items:
                lines += textwrap.wrap(f"{section}: {item}", width=76,
                                       initial_indent="  * ", subsequent_indent="    ")
        if not any(items for _, items in sections):
            lines.append("  * Release.")
        day = datetime.datetime.strptime(date, "%Y-%m-%d").replace(tzinfo=datetime.timezone.utc)
        lines += ["", f" -- {maintainer}  {day.strftime('%a, %d %b %Y %H:%M:%S +0000')}", ""]
    with open(output, "w", encoding="utf-8") as f:
        f.write("\n".join(lines))


main()
