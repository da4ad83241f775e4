#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 Lorvane developers
# SPDX-License-Identifier: MIT
"""Puts the licence header on every project file that lacks one.

    spdx-headers.py [FILE...]    adds the header to the files named, or to every file in git
    spdx-headers.py --check      lists the files without a header and fails if there are any

The header is two SPDX lines in the file's own comment syntax. It replaces the old one-line
banner where a file still has it, and otherwise goes first, after a "#!" line or an XML
declaration. Files that .reuse/dep5 covers (pictures, sounds, fuzzing seeds) and the licence
texts are left alone, and a file that already has a header is not touched, so a second run
changes nothing."""

import argparse
import datetime
import fnmatch
import os
import subprocess
import sys

# Split so that this file's own text is never read as a second header by the licence tools.
TAG = "SPDX-" + "License-Identifier"
COPYRIGHT_TAG = "SPDX-" + "FileCopyrightText"
HOLDER = "Lorvane developers"
LICENCE = "MIT"
BANNER = "Lorvane — the suite's main menu."

LINE = "line"  # one prefix per line
BLOCK = "block"  # one comment around each line

# Comment syntax by file name: suffixes first, then whole names.
STYLES = [
    ((".cpp", ".h", ".c", ".cc", ".hpp"), (LINE, "// ")),
    ((".py", ".sh", ".cmake", ".in", ".txt", ".desktop", ".supp", ".yml", ".yaml", ".toml",
      ".cfg", ".ini"), (LINE, "# ")),
    ((".ui", ".xml", ".svg", ".md", ".html"), (BLOCK, ("<!-- ", " -->"))),
    ((".1",), (LINE, '.\\" ')),
]
NAMES = {
    ".clang-format": (LINE, "# "),
    ".clang-tidy": (LINE, "# "),
    ".editorconfig": (LINE, "# "),
    ".gitignore": (LINE, "# "),
}


def top():
    here = os.path.dirname(os.path.abspath(__file__))
    return os.path.dirname(here)


def dep5_patterns(root):
    path = os.path.join(root, ".reuse", "dep5")
    if not os.path.exists(path):
        return []
    patterns = []
    collecting = False
    with open(path, encoding="utf-8") as f:
        for line in f:
            if line.startswith("Files:"):
                patterns += line[len("Files:"):].split()
                collecting = True
            elif collecting and line.startswith((" ", "\t")):
                patterns += line.split()
            else:
                collecting = False
    return patterns


def covered_elsewhere(name, patterns):
    if name in ("LICENSE", "COPYING") or name.startswith(("LICENSES/", ".reuse/")):
        return True
    # In Debian's copyright format "*" matches "/" too, as fnmatch's does.
    return any(fnmatch.fnmatchcase(name, p) for p in patterns)


def style_of(path, first_line):
    base = os.path.basename(path)
    if base in NAMES:
        return NAMES[base]
    for suffixes, style in STYLES:
        if base.endswith(suffixes):
            return style
    if first_line.startswith("#!"):
        return (LINE, "# ")
    return None


def header_lines(style, year):
    kind, marks = style
    texts = [f"{COPYRIGHT_TAG}: {year} {HOLDER}", f"{TAG}: {LICENCE}"]
    if kind == LINE:
        return [marks + t + "\n" for t in texts]
    return [marks[0] + t + marks[1] + "\n" for t in texts]


def has_header(text):
    return TAG in text[:2000]


def with_header(text, style, year):
    lines = text.splitlines(keepends=True)
    header = header_lines(style, year)
    for i, line in enumerate(lines[:5]):
        if BANNER in line:
            return "".join(lines[:i] + header + lines[i + 1:])
    at = 0
    if lines and (lines[0].startswith("#!") or lines[0].startswith("<?xml")):
        at = 1
    return "".join(lines[:at] + header + lines[at:])


def project_files(root):
    done = subprocess.run(["git", "ls-files", "--cached", "--others", "--exclude-standard", "-z"],
                          cwd=root, check=True, stdout=subprocess.PIPE)
    return [n for n in done.stdout.decode().split("\0") if n]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--check", action="store_true", help="list files without a header")
    parser.add_argument("files", nargs="*", help="only these files (default: every git file)")
    args = parser.parse_args()
    root = top()
    patterns = dep5_patterns(root)
    names = [os.path.relpath(os.path.abspath(f), root) for f in args.files] or project_files(root)
    year = datetime.date.today().year
    missing = []
    unknown = []
    for name in sorted(names):
        path = os.path.join(root, name)
        if covered_elsewhere(name, patterns) or not os.path.isfile(path) or os.path.islink(path):
            continue
        try:
            with open(path, encoding="utf-8", newline="") as f:
                text = f.read()
        except UnicodeDecodeError:
            unknown.append(name)  # a binary file: it belongs in .reuse/dep5
            continue
        if has_header(text):
            continue
        style = style_of(name, text.split("\n", 1)[0])
        if style is None:
            unknown.append(name)
            continue
        missing.append(name)
        if not args.check:
            # The file keeps its permissions: only its content is rewritten.
            with open(path, "w", encoding="utf-8", newline="") as f:
                f.write(with_header(text, style, year))
    for name in unknown:
        print(f"{name}: no comment syntax known; cover it in .reuse/dep5", file=sys.stderr)
    if args.check:
        for name in missing:
            print(f"{name}: no licence header")
        return 1 if missing or unknown else 0
    for name in missing:
        print(f"header added: {name}")
    return 1 if unknown else 0


if __name__ == "__main__":
    sys.exit(main())
