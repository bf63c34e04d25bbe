#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Finds the program step that an error report's ERL= number names.

Usage: scripts/where_erl.py ERL      (for example: scripts/where_erl.py 4380137)

A location is FFF * 10000 + LLLL: FFF (100 to 999) a hash of the source file's
base name, LLLL its line. A failure of the C++ library inside a command
handler has the handler's name in place of the file and line 0. Several
files may share a hash; the line tells them apart. See docs/ERRORS.md.
"""
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
FOLDERS = ["runtime", "platform", "morse", "sentences", "lessons", "shell"]


def name_part(name):
    """The hash of runtime/failure.cpp: FNV-1a, then 100 + hash % 900."""
    h = 2166136261
    for byte in name.encode():
        h = ((h ^ byte) * 16777619) & 0xFFFFFFFF
    return h % 900 + 100


def main():
    if len(sys.argv) != 2 or not sys.argv[1].strip().isdigit():
        print(__doc__.strip(), file=sys.stderr)
        return 2
    location = int(sys.argv[1])
    wanted, line = divmod(location, 10000)
    found = False
    sources = sorted(p for folder in FOLDERS for p in (ROOT / folder).rglob("*") if p.suffix in (".cpp", ".h"))
    for path in sources:
        if name_part(path.name) != wanted:
            continue
        lines = path.read_text(encoding="utf-8", errors="replace").splitlines()
        if line == 0 or line > len(lines):
            continue
        found = True
        print(f"{path.relative_to(ROOT)}:{line}: {lines[line - 1].strip()}")
    if line == 0:
        handlers = set()
        for path in sources:
            # The layout and menu tables name each handler: ON(BUTTON1_ON), weight<...>("LEX0_ON").
            for found in re.findall(r'ON\(([A-Za-z0-9_]+_ON)\)|\("([A-Za-z0-9_]+_ON)"\)', path.read_text(encoding="utf-8", errors="replace")):
                handlers.update(name for name in found if name)
        for handler in sorted(h.upper() for h in handlers):
            if name_part(handler) == wanted:
                found = True
                print(f"a C++ library failure inside the command handler {handler}")
    if not found:
        print("no step of this source tree has that location", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
