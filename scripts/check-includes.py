#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 Lorvane developers
# SPDX-License-Identifier: MIT
"""Fails when an #include breaks the layering of the program's code.

Three rules, over every C++ source and header of the program's folders:
- a unit (X.h with X.cpp) includes headers of its own layer or of layers below it only:
  platform/system < platform/sound < platform/widgets < common < dialogs < mainmenu < app;
  platform/system includes no Qt or SDL header, and common only the C++ library's headers
  (STANDARD) besides the program's own;
- inside platform/system, a unit includes headers of its own folder or of the floors below it
  only: the top folder < files < names < module < processes, services (the two on one floor
  include nothing of each other's);
- no circle of includes between units, inside a layer as well;
- every header X.h has its source X.cpp beside it. A header that declares what other sources
  define hides a call circle: two sources that call each other through it include nothing of each
  other's, so the circle shows in no include. With one header per source, a call is an include
  of the callee's own header, and the circle above catches it.
The build enforces much of the first rule through each library's include path; this check also
catches what a system include path lets through (<SDL2/SDL.h>, a POSIX header in common/). A
quoted include is found as the compiler finds it here: beside the including file, else by its
name among the program's headers, every folder being on the include path; a name that two
headers share is refused, since the include path's order would pick one.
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
}
# The C++ library's headers (C++23), without the C library's <name.h> forms, which a POSIX
# system extends with its own declarations.
STANDARD = frozenset("""
    algorithm any array atomic barrier bit bitset cassert cctype cerrno cfenv cfloat charconv
    chrono cinttypes climits clocale cmath codecvt compare complex concepts condition_variable
    coroutine csetjmp csignal cstdarg cstddef cstdint cstdio cstdlib cstring ctime cuchar cwchar
    cwctype deque exception execution expected filesystem flat_map flat_set format forward_list
    fstream functional future generator initializer_list iomanip ios iosfwd iostream istream
    iterator latch limits list locale map mdspan memory memory_resource mutex new numbers numeric
    optional ostream print queue random ranges ratio regex scoped_allocator semaphore set
    shared_mutex source_location span spanstream sstream stack stacktrace stdexcept stdfloat
    stop_token streambuf string string_view syncstream system_error thread tuple type_traits
    typeindex typeinfo unordered_map unordered_set utility valarray variant vector version
""".split())
# The only <...> headers that a layer may include: common/ is plain C++, and whatever it needs of
# the host goes through the platform's headers.
ALLOWED = {"common": STANDARD}
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)


def main() -> int:
    top = pathlib.Path(__file__).resolve().parent.parent
    units = {}  # unit (its path without the suffix) -> (layer index, [files])
    folder_of = {}  # unit -> its folder below the layer's, "" for the layer's own
    header_unit = {}  # header path -> unit
    headers_named = {}  # header file name -> the header paths of that name
    for index, layer in enumerate(LAYERS):
        for path in sorted((top / layer).rglob("*")):
            if path.suffix not in (".cpp", ".h"):
                continue
            unit = path.relative_to(top).with_suffix("").as_posix()
            folder = path.parent.relative_to(top / layer).as_posix()
            folder_of[unit] = "" if folder == "." else folder
            units.setdefault(unit, (index, []))[1].append(path)
            if path.suffix == ".h":
                header_unit[path] = unit
                headers_named.setdefault(path.name, []).append(path)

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
                if kind == "<" and layer in ALLOWED and name not in ALLOWED[layer]:
                    problems.append(f"{where}: {layer} includes only the C++ library's headers "
                                    "and the program's own (ALLOWED in the script)")
                if kind == "<":
                    continue
                found, problem = resolve(top, path, name, headers_named)
                if problem:
                    problems.append(f"{where}: {problem}")
                    continue
                if found is None and layer in ALLOWED:
                    problems.append(f"{where}: no file of the program, and {layer} includes "
                                    "only the C++ library's headers and the program's own")
                target = header_unit.get(found)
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


def resolve(top, including, name, headers_named):
    """The file a quoted include names and None, None where it names no file of the program
    (a generated header, or one on a system include path), or None and why it is refused."""
    beside = including.parent / name
    if beside.is_file():
        return beside, None
    candidates = headers_named.get(name, []) if "/" not in name else []
    if len(candidates) > 1:
        named = ", ".join(c.relative_to(top).as_posix() for c in candidates)
        return None, f"names {named}: the include path's order picks one"
    return (candidates[0] if candidates else None), None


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
