# SPDX-FileCopyrightText: 2026 Lorvane developers
# SPDX-License-Identifier: MIT
"""The README and the manual pages list the launch commands and name the settings file as the
program's sources have them (mainmenu/LaunchCommands.def, TForm1.ui, common/Settings.h).

Usage: /usr/bin/python3 CommandListTest.py <source directory> <test name>
"""

import glob
import os
import re
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "program"))

from SourceFacts import LAUNCH_COMMANDS, SETTINGS_FILE  # noqa: E402


def read(path):
    with open(path, encoding="utf-8") as f:
        return f.read()


def readme(source):
    """The README's menu table lists every launch command, in the table's order, and names the
    settings file."""
    text = read(os.path.join(source, "README.md"))
    rows = re.findall(r"^\| ([^|]+?) \| ([^|]+?) \| `([^`]+\.exe)` \|$", text, re.M)
    problems = []
    if rows != LAUNCH_COMMANDS:
        problems.append(f"README.md lists the launch commands\n  {rows}\nthe program has\n"
                        f"  {LAUNCH_COMMANDS}")
    if f"`{SETTINGS_FILE}`" not in text:
        problems.append(f"README.md does not name the settings file {SETTINGS_FILE}")
    return problems


def manual_pages(source):
    """Each manual page lists the launch commands' program files, in the table's order, as one
    entry of FILES, and names the settings file there."""
    pages = sorted(glob.glob(os.path.join(source, "packaging", "lorvane*.1*")))
    problems = [] if pages else ["no manual page in packaging/"]
    programs = [program for _, _, program in LAUNCH_COMMANDS]
    for page in pages:
        # An entry's tag: a ".IR" line, with the lines it continues with a trailing backslash.
        text = read(page).replace("\\\n", " ")
        tags = [re.findall(r"[\w.]+\.exe", line) for line in text.splitlines()
                if line.startswith(".IR ") and ".exe" in line]
        if programs not in tags:
            problems.append(f"{os.path.basename(page)} lists the programs {tags}, "
                            f"the program has {programs}")
        if not re.search(rf"^\.I {re.escape(SETTINGS_FILE)}$", text, re.M):
            problems.append(f"{os.path.basename(page)} has no entry for {SETTINGS_FILE}")
    return problems


TESTS = {"Readme": readme, "ManualPages": manual_pages}


def main(argv):
    source, name = argv[1], argv[2]
    problems = TESTS[name](source)
    for problem in problems:
        print(problem, file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
