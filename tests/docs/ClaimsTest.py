# SPDX-FileCopyrightText: 2026 Lorvane developers
# SPDX-License-Identifier: MIT
"""What the README and the notes in docs/ claim about the tree, checked against the tree: the
mutation example's count of changes, the folder tables, the files, presets and tests they name,
and the floors of platform/system.

Usage: /usr/bin/python3 ClaimsTest.py <source directory> <test name> [build directory]
"""

import importlib.util
import json
import os
import re
import subprocess
import sys

sys.dont_write_bytecode = True

DOCUMENTS = ["README.md", "docs/architecture.md", "bench/README.md"]


def read(source, relative):
    with open(os.path.join(source, relative), encoding="utf-8") as f:
        return f.read()


def table(text, heading):
    """The rows of the first Markdown table whose heading row begins with heading, as cells."""
    lines = text.splitlines()
    start = next(i for i, line in enumerate(lines) if line.startswith(heading))
    rows = []
    for line in lines[start + 2:]:
        if not line.startswith("|"):
            break
        rows.append([cell.strip() for cell in line.strip("|").split(" | ")])
    return rows


def mutation_count(source):
    """The README's mutation example prints as many changes as it says."""
    text = read(source, "README.md")
    found = re.findall(r"^(scripts/mutate\.py [^#\n]+?)\s+# (\d+) changes", text, re.M)
    if len(found) != 1:
        return [f"README.md has {len(found)} mutation examples with a count, not one"]
    command, claimed = found[0]
    # Run from the top of the tree, as the README runs it.
    listing = subprocess.run([sys.executable] + command.split() + ["--list"], cwd=source,
                             capture_output=True, text=True, check=False)
    counted = re.search(r"^mutate: (\d+) changes", listing.stdout, re.M)
    if listing.returncode != 0 or counted is None:
        return [f"{command} --list printed no count of changes: {listing.stderr}"]
    if counted.group(1) != claimed:
        return [f"README.md says {command} tries {claimed} changes; it tries {counted.group(1)}"]
    return []


def folder_table(source):
    """Every folder of the README's folder table exists, and it has a row for every folder that
    builds (a CMakeLists.txt at the top) and every folder of platform/ and platform/system/."""
    rows = table(read(source, "README.md"), "| folder | holds |")
    listed = {folder.rstrip("/") for cell, _ in rows for folder in re.findall(r"`([^`]+)`", cell)}
    problems = [f"README.md's folder table lists {folder}/, which is no folder"
                for folder in sorted(listed) if not os.path.isdir(os.path.join(source, folder))]
    expected = {name for name in os.listdir(source)
                if os.path.isfile(os.path.join(source, name, "CMakeLists.txt"))}
    for parent in ("platform", "platform/system"):
        expected |= {f"{parent}/{name}" for name in os.listdir(os.path.join(source, parent))
                     if os.path.isdir(os.path.join(source, parent, name))}
    # A folder whose subfolders have rows of their own needs none.
    covered = listed | {os.path.dirname(folder) for folder in listed}
    problems += [f"README.md's folder table has no row for {folder}/"
                 for folder in sorted(expected - covered)]
    return problems


def system_units(source):
    """The architecture notes' table names every unit of platform/system in the part of its row
    for the unit's folder, and names no unit of another folder there."""
    rows = table(read(source, "docs/architecture.md"), "| folder | library |")
    folders = {row[0].strip("`").rstrip("/") for row in rows}
    problems = [f"docs/architecture.md's table lists {folder}/, which is no folder"
                for folder in sorted(folders) if not os.path.isdir(os.path.join(source, folder))]
    holds = next(row[3] for row in rows if row[0] == "`platform/system/`")
    # "at the top: ... `files/`: ... `names/`: ...": the top folder's part comes first.
    parts = re.split(r"`(\w+)/`:", holds)
    named = {"": parts[0]} | dict(zip(parts[1::2], parts[2::2]))
    system = os.path.join(source, "platform", "system")
    units = {folder: {name[:-2] for name in os.listdir(os.path.join(system, folder))
                      if name.endswith(".h")}
             for folder in [""] + sorted(name for name in os.listdir(system)
                                         if os.path.isdir(os.path.join(system, name)))}
    folder_of = {unit: folder for folder, names in units.items() for unit in names}
    for folder, names in units.items():
        where = f"platform/system/{folder}" if folder else "platform/system (the top)"
        if folder not in named:
            problems.append(f"docs/architecture.md's row of platform/system has no part for "
                            f"{where}")
            continue
        mentioned = set(re.findall(r"`(\w+)`", named[folder]))
        problems += [f"docs/architecture.md does not name {unit} in the part for {where}"
                     for unit in sorted(names - mentioned)]
        problems += [f"docs/architecture.md names {unit} in the part for {where}, "
                     f"but it lies in platform/system/{folder_of[unit]}"
                     for unit in sorted(mentioned & set(folder_of)) if folder_of[unit] != folder]
    return problems


def named_paths(source):
    """Every file and folder of the tree that the documents name in backticks exists: the scripts
    they tell one to run, the tests, tools and files they point to."""
    tops = {name for name in os.listdir(source) if name != "build"}
    problems = []
    for document in DOCUMENTS:
        for quoted in re.findall(r"`([^`\n]+)`", read(source, document)):
            path = quoted.split()[0]
            first = path.split("/")[0]
            if ("/" not in path or first not in tops
                    or re.search(r"[<>{}*$]", path)):
                continue
            if not os.path.exists(os.path.join(source, path)):
                problems.append(f"{document} names {path}, which is not in the tree")
    return problems


def presets(source):
    """Every preset the documents name is one of CMakePresets.json: ctest's among its test
    presets, every other among its configure presets."""
    with open(os.path.join(source, "CMakePresets.json"), encoding="utf-8") as f:
        defined = json.load(f)
    kinds = {kind: {preset["name"] for preset in defined.get(kind, [])}
             for kind in ("configurePresets", "testPresets")}
    problems = []
    for document in DOCUMENTS:
        text = read(source, document)
        named = [("testPresets", name) for name in re.findall(r"ctest --preset[ =](\w+)", text)]
        named += [("configurePresets", name) for name in
                  re.findall(r"(?<!ctest )--preset[ =](\w+)|scripts/build\.sh (\w+)"
                             r"|preset `(\w+)`|`(\w+)` preset", text)]
        for kind, name in named:
            name = "".join(name)
            if name not in kinds[kind]:
                problems.append(f"{document} names the preset {name}, which CMakePresets.json "
                                f"has not among its {kind}")
    return problems


def include_floors(source):
    """The README and the architecture notes give platform/system's floors as
    scripts/check-includes.py keeps them (FLOORS)."""
    spec = importlib.util.spec_from_file_location(
        "check_includes", os.path.join(source, "scripts", "check-includes.py"))
    script = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(script)
    kept = [sorted(floor) for floor in script.FLOORS["platform/system"]]

    def floors(text, separator):
        return [sorted("" if folder == "the top folder" else folder.strip("`")
                       for folder in floor.split(", "))
                for floor in text.split(separator)]

    problems = []
    architecture = re.search(r"\((the top folder <\s[^:]+): `FLOORS`",
                             read(source, "docs/architecture.md"))
    readme = re.search(r"down the floors ([^;]+?) → the top folder;", read(source, "README.md"),
                       re.S)
    if architecture is None or readme is None:
        return ["the README or docs/architecture.md no longer gives platform/system's floors "
                "in the sentence that this test reads"]
    if floors(re.sub(r"\s+", " ", architecture.group(1)), " < ") != kept:
        problems.append(f"docs/architecture.md gives the floors {architecture.group(1)}, "
                        f"check-includes.py keeps {kept}")
    told = floors(re.sub(r"\s+", " ", readme.group(1)), " → ") + [[""]]
    if told[::-1] != kept:
        problems.append(f"README.md gives the floors {readme.group(1)}, check-includes.py keeps "
                        f"{kept}")
    return problems


def test_names(source, build):
    """Every test the documents name by its ctest name (program.FirstStart, TForm1Test.x, a
    pattern such as program.Ntfs*) is one of the build's tests."""
    listing = subprocess.run(["ctest", "-N", "--test-dir", build], capture_output=True, text=True,
                             check=True).stdout
    defined = re.findall(r"^\s*Test\s+#\d+: (\S+)", listing, re.M)
    if not defined:
        return [f"ctest -N lists no test in {build}"]
    problems = []
    for document in DOCUMENTS:
        for name in re.findall(r"`((?:program|package|docs|[A-Z]\w*Test)\.(?!py`)[\w*]+)`",
                               read(source, document)):
            pattern = re.compile(re.escape(name).replace(r"\*", ".*"))
            if not any(pattern.fullmatch(test) for test in defined):
                problems.append(f"{document} names the test {name}, which the build has not")
    return problems


TESTS = {"MutationCount": mutation_count, "FolderTable": folder_table,
         "SystemUnits": system_units, "NamedPaths": named_paths, "Presets": presets,
         "IncludeFloors": include_floors, "TestNames": test_names}


def main(argv):
    source, name = argv[1], argv[2]
    problems = TESTS[name](source, *argv[3:])
    for problem in problems:
        print(problem, file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
