#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 Lorvane developers
# SPDX-License-Identifier: MIT
"""Whether two outputs of bench/run.py agree on what they judge: for every row both print, the
comparison with an interval ("median [low, high]": a ratio or a difference taken round by round,
and the added peak memory of the growth table), whether each run's median lies within the other
run's interval. The absolute times beside them follow the machine's load and are not compared.
Prints the rows that differ, and a count.

Usage: bench/compare.py FIRST.md SECOND.md
"""
import re, sys

FIGURE = re.compile(r"([-+]?[\d.]+)[^\[|]*\[([-+]?[\d.]+), ([-+]?[\d.]+)\]")


def rows(path):
    found = {}
    with open(path) as f:
        for line in f:
            cells = [c.strip() for c in line.strip().strip("|").split("|")]
            if len(cells) < 3 or cells[0] in ("figure", "axis") or cells[0].startswith("---"):
                continue
            key = f"{cells[0]} {cells[1]}" if cells[0] in ("settings", "entries", "depth",
                                                           "picture") else cells[0]
            growth = cells[0] in ("settings", "entries", "depth", "picture")
            columns = (3, 4) if growth else (3,)
            figures = [(i, tuple(float(x) for x in m.groups()))
                       for i in columns if i < len(cells) for m in [FIGURE.search(cells[i])] if m]
            found[key] = figures
    return found


def main():
    a, b = rows(sys.argv[1]), rows(sys.argv[2])
    compared = differing = 0
    for key in a:
        if key not in b:
            continue
        for (i, (ma, loa, hia)), (j, (mb, lob, hib)) in zip(a[key], b[key]):
            compared += 1
            if not (lob <= ma <= hib and loa <= mb <= hia):
                differing += 1
                print(f"| {key} | column {i}: {ma} [{loa}, {hia}] against {mb} [{lob}, {hib}] |")
    print(f"\n{compared - differing} of {compared} comparisons agree (each median within the "
          "other run's interval).")


if __name__ == "__main__":
    main()
