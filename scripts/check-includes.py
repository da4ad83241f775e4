#!/usr/bin/python3
# Lorvane — the suite's main menu.
"""Fails when the project's own #include lines make a circle.

A header and the source of the same name are one unit: Application.cpp including ErrorGuard.h
makes the unit Application depend on the unit ErrorGuard. A circle of such dependencies means
that no unit of it can be understood, built or tested without the others.
"""

import os
import re
import subprocess
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.MULTILINE)


def unit_of(path):
    return os.path.splitext(path)[0]


def resolve(including, name, by_base):
    """The project file that an #include names: beside the includer first, then by file name."""
    beside = os.path.normpath(os.path.join(os.path.dirname(including), name))
    if beside in by_base.get(os.path.basename(name), []):
        return beside
    candidates = by_base.get(os.path.basename(name), [])
    if not candidates:
        return None  # a generated header (ui_*.h) or a system one
    # Of two headers with one name, the include path of the includer's own folder wins.
    return max(candidates, key=lambda c: len(os.path.commonpath([c, including])))


def circles(graph):
    """The strongly connected groups of more than one unit (Tarjan's algorithm)."""
    index, low, stack, on_stack, found = {}, {}, [], set(), []
    counter = [0]

    def visit(node):
        index[node] = low[node] = counter[0]
        counter[0] += 1
        stack.append(node)
        on_stack.add(node)
        for nxt in sorted(graph.get(node, ())):
            if nxt not in index:
                visit(nxt)
                low[node] = min(low[node], low[nxt])
            elif nxt in on_stack:
                low[node] = min(low[node], index[nxt])
        if low[node] == index[node]:
            group = []
            while True:
                member = stack.pop()
                on_stack.discard(member)
                group.append(member)
                if member == node:
                    break
            if len(group) > 1:
                found.append(sorted(group))

    sys.setrecursionlimit(10000)
    for node in sorted(graph):
        if node not in index:
            visit(node)
    return found


def main():
    top = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    files = subprocess.run(["git", "-C", top, "ls-files", "--cached", "--others",
                            "--exclude-standard", "*.cpp", "*.h"], check=True,
                           capture_output=True, text=True).stdout.split()
    by_base = {}
    for f in files:
        by_base.setdefault(os.path.basename(f), []).append(f)
    graph = {}
    why = {}
    for f in files:
        with open(os.path.join(top, f), encoding="utf-8") as source:
            text = source.read()
        here = unit_of(f)
        graph.setdefault(here, set())
        for name in INCLUDE.findall(text):
            target = resolve(f, name, by_base)
            if target is None or unit_of(target) == here:
                continue
            graph[here].add(unit_of(target))
            why.setdefault((here, unit_of(target)), f"{f} includes {name}")
    found = circles(graph)
    for group in found:
        print("circle of includes: " + " ".join(group))
        for a in group:
            for b in sorted(graph[a] & set(group)):
                print(f"  {why[(a, b)]}")
    if found:
        return 1
    print(f"no circle of includes among {len(graph)} units")
    return 0


if __name__ == "__main__":
    sys.exit(main())
