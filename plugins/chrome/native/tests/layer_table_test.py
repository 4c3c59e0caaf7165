#!/usr/bin/env python3
"""Fails when the layer table of docs/architecture.md leaves out a unit.

Each row of the table names a layer's folder (`src/base/`, `programs/`) and
the units it holds. A unit is a header with its sources (foo.h, foo.cc,
foo_posix.cc, foo_windows.cc), or a source without a header (host_main.cc);
tests (*_test.cc) are left out. Every unit in a folder, or in a folder below
it, must be named in backquotes in that folder's row: `foo`, `foo.h`,
`foo_windows.cc`. So a new unit is not added without a word on it.

usage: layer_table_test.py ARCHITECTURE_MD NATIVE_FOLDER
"""

import pathlib
import re
import sys

PER_SYSTEM = re.compile(r"_(posix|windows)$")
FOLDER = re.compile(r"^`([\w/]+/)`$")


def layer_rows(markdown):
    """{folder: the row's text} for each row whose second cell is a folder."""
    rows = {}
    for line in markdown.splitlines():
        cells = [cell.strip() for cell in line.split("|")]
        if len(cells) >= 4 and (match := FOLDER.match(cells[2])):
            rows[match.group(1)] = "|".join(cells[3:])
    return rows


def units_in(folder):
    return sorted({PER_SYSTEM.sub("", p.stem) for p in folder.rglob("*")
                   if p.suffix in (".h", ".cc") and not p.stem.endswith("_test")})


def named(unit, row):
    return any(re.search(r"\b%s(_posix|_windows)?(\.h|\.cc)?\b" % re.escape(unit), quoted)
               for quoted in re.findall(r"`([^`]+)`", row))


def main(markdown_path, native):
    rows = layer_rows(pathlib.Path(markdown_path).read_text(encoding="utf-8"))
    if not rows:
        print("layer_table_test: no layer table found in " + markdown_path)
        return 1
    failures = []
    for folder, row in sorted(rows.items()):
        path = pathlib.Path(native) / folder
        if not path.is_dir():
            failures.append("the table names %s, which is not a folder" % folder)
            continue
        failures += ["%s: %s is not in the layer table" % (folder, unit)
                     for unit in units_in(path) if not named(unit, row)]
    for layer in sorted(p for p in (pathlib.Path(native) / "src").iterdir() if p.is_dir()):
        if "src/%s/" % layer.name not in rows:
            failures.append("src/%s/ has no row in the layer table" % layer.name)
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
