#!/usr/bin/env python3
"""Fails when units of the host's sources include each other in a loop.

A unit is a header with its sources: foo.h, foo.cc, foo_posix.cc and
foo_windows.cc. Unit A points at unit B when a file of A includes "B.h". A
loop (A -> B -> ... -> A) means neither can be read, built or tested without
the other, so the tree keeps none. Tests (*_test.cc) are left out: a test may
include what it needs.

usage: include_graph_test.py FOLDER...
"""

import pathlib
import re
import sys
import tempfile

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)
PER_SYSTEM = re.compile(r"_(posix|windows)$")


def unit_of(path):
    return PER_SYSTEM.sub("", path.stem)


def include_graph(folders):
    files = [p for folder in folders for p in pathlib.Path(folder).rglob("*")
             if p.suffix in (".h", ".cc") and not p.stem.endswith("_test")]
    units = {p.stem for p in files if p.suffix == ".h"}
    graph = {}
    for path in files:
        unit = unit_of(path)
        edges = graph.setdefault(unit, set())
        for name in INCLUDE.findall(path.read_text(encoding="utf-8")):
            target = pathlib.PurePosixPath(name).stem
            if name.endswith(".h") and target in units and target != unit:
                edges.add(target)
    return graph


def loops(graph):
    """Each strongly connected set of more than one unit, as a sorted list."""
    index, low, stack, on_stack, found = {}, {}, [], set(), []
    counter = [0]

    def visit(unit):
        index[unit] = low[unit] = counter[0]
        counter[0] += 1
        stack.append(unit)
        on_stack.add(unit)
        for nxt in sorted(graph.get(unit, ())):
            if nxt not in index:
                visit(nxt)
                low[unit] = min(low[unit], low[nxt])
            elif nxt in on_stack:
                low[unit] = min(low[unit], index[nxt])
        if low[unit] == index[unit]:
            members = []
            while True:
                member = stack.pop()
                on_stack.discard(member)
                members.append(member)
                if member == unit:
                    break
            if len(members) > 1:
                found.append(sorted(members))

    sys.setrecursionlimit(10000)
    for unit in sorted(graph):
        if unit not in index:
            visit(unit)
    return found


def detector_sees_a_known_loop():
    """The check itself: framing.h including message.h while message.cc
    includes framing.h, as the tree once had it, is a loop."""
    with tempfile.TemporaryDirectory() as folder:
        root = pathlib.Path(folder)
        (root / "framing.h").write_text('#include "message.h"\n')
        (root / "framing.cc").write_text('#include "framing.h"\n')
        (root / "message.h").write_text("")
        (root / "message_posix.cc").write_text('#include "message.h"\n#include "framing.h"\n')
        (root / "message_test.cc").write_text('#include "framing.h"\n')
        return loops(include_graph([root])) == [["framing", "message"]]


def main(folders):
    if not detector_sees_a_known_loop():
        print("include_graph_test: the loop check missed a known loop")
        return 1
    found = loops(include_graph(folders))
    for members in found:
        print("units that include each other in a loop: " + ", ".join(members))
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
