#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 Lorvane developers
# SPDX-License-Identifier: MIT
"""Fails when an #include breaks the layering of the program's code.

Three rules, over every C++ source and header of the program's folders:
- a unit (X.h with X.cpp) includes headers of its own layer or of layers below it only:
  platform/system < platform/sound < platform/widgets < common < dialogs < mainmenu < app;
  and platform/system and common include no Qt, SDL or POSIX header of their own;
- inside platform/system, a unit includes headers of its own folder or of the floors below it
  only: the top folder < files < names < module < processes, services (the two on one floor
  include nothing of each other's);
- no circle of includes between units, inside a layer as well;
- every header X.h has its source X.cpp beside it. A header that declares what other sources
  define hides a call circle: two sources that call each other through it include nothing of each
  other's, so the circle shows in no include. With one header per source, a call is an include
  of the callee's own header, and the circle above catches it.
The build enforces much of the first rule through each library's include path; this check also
catches what a system include path lets through (<SDL2/SDL.h>, a POSIX header in common/).
"""
import pathlib
import re
import sys

LAYERS = ["platform/system", "platform/sound", "platform/widgets", "common", "dialogs",
          "mainmenu", "app"]
# The floors of platform/system's folders, lowest first; the folders of one floor are siblings.
FLOORS = {"platform/system": [[""], ["files"], ["names"], ["module"], ["processes", "services"]]}
# Headers that a layer may not include directly, by the start of their name.
FORBIDDEN = {
    "platform/system": ("Q", "SDL", "qt"),
    "common": ("Q", "SDL", "qt", "unistd.h", "sys/", "fcntl.h", "dirent.h", "spawn.h"),
}
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)


def main() -> int:
    top = pathlib.Path(__file__).resolve().parent.parent
    units = {}  # unit name -> (layer index, [files])
    folder_of = {}  # unit name -> its folder below the layer's, "" for the layer's own
    header_unit = {}  # header file name -> unit name
    for index, layer in enumerate(LAYERS):
        for path in sorted((top / layer).rglob("*")):
            if path.suffix not in (".cpp", ".h"):
                continue
            unit = f"{layer}/{path.stem}"
            folder = path.parent.relative_to(top / layer).as_posix()
            folder_of[unit] = "" if folder == "." else folder
            units.setdefault(unit, (index, []))[1].append(path)
            if path.suffix == ".h":
                header_unit[path.name] = unit

    problems = []
    for unit, (index, files) in units.items():
        names = {path.suffix for path in files}
        if ".h" in names and ".cpp" not in names:
            problems.append(f"{unit}.h: a header without its source {pathlib.PurePath(unit).name}.cpp"
                            " (declare each function in the header of the source that defines it)")
    edges = {unit: set() for unit in units}
    for unit, (index, files) in units.items():
        layer = LAYERS[index]
        for path in files:
            for kind, name in INCLUDE.findall(path.read_text(encoding="utf-8")):
                close = ">" if kind == "<" else '"'
                where = f"{path.relative_to(top)}: #include {kind}{name}{close}"
                if kind == "<" and name.startswith(FORBIDDEN.get(layer, ())):
                    problems.append(f"{where}: {layer} may not use this library")
                target = header_unit.get(pathlib.PurePath(name).name) if kind == '"' else None
                if target is None or target == unit:
                    continue
                if units[target][0] > index:
                    problems.append(f"{where}: {layer} may not include {LAYERS[units[target][0]]}")
                elif units[target][0] == index and layer in FLOORS:
                    problem = floor_problem(FLOORS[layer], folder_of[unit], folder_of[target])
                    if problem:
                        problems.append(f"{where}: {problem}")
                edges[unit].add(target)

    for circle in circles(edges):
        problems.append("circle of includes: " + " -> ".join(circle + [circle[0]]))
    for problem in problems:
        print(problem, file=sys.stderr)
    if not problems:
        print(f"includes: {len(units)} units in {len(LAYERS)} layers, no circle")
    return 1 if problems else 0


def floor_problem(floors, source, target):
    """Why a unit in folder source may not include one in folder target, or None."""
    floor = {folder: level for level, folders in enumerate(floors) for folder in folders}
    for folder in (source, target):
        if folder not in floor:
            return f"the folder '{folder}' is on no floor of the layer (see FLOORS)"
    if source == target or floor[target] < floor[source]:
        return None
    return (f"'{source or '.'}' may not include '{target}': on its own floor or above")


def circles(edges):
    """The strongly connected components with more than one unit (Tarjan), each as a list."""
    index, low, stack, on_stack, found, counter = {}, {}, [], set(), [], [0]

    def visit(node):
        index[node] = low[node] = counter[0]
        counter[0] += 1
        stack.append(node)
        on_stack.add(node)
        for nxt in sorted(edges[node]):
            if nxt not in index:
                visit(nxt)
                low[node] = min(low[node], low[nxt])
            elif nxt in on_stack:
                low[node] = min(low[node], index[nxt])
        if low[node] == index[node]:
            component = []
            while True:
                top = stack.pop()
                on_stack.discard(top)
                component.append(top)
                if top == node:
                    break
            if len(component) > 1:
                found.append(sorted(component))

    for node in sorted(edges):
        if node not in index:
            visit(node)
    return found


if __name__ == "__main__":
    sys.exit(main())
