# SPDX-FileCopyrightText: 2026 Lorvane developers
# SPDX-License-Identifier: MIT
"""The program directory as the start finds it: a name that Windows-1251 cannot spell, one too
long or with a colon, a start through the dynamic loader, a case sibling beside it, and a
directory renamed away while the program runs, with planted programs waiting beside it.

Usage: /usr/bin/python3 DirectoryTest.py <lorvane binary> <screenshot directory> <test name>
"""

import glob
import os
import shutil
import sys

sys.dont_write_bytecode = True  # nothing of the run lands in the source tree

from Harness import (APPLICATION_TITLE, DATA_DIRECTORIES, FRESH_SETTINGS, SIBLING, WORK_ROWS, check,
                     choose, describe_difference, read, run_tests, snapshot, start_and_show)
from SourceFacts import SETTINGS_FILE


def refused_directory(kind):
    """A program directory that the program's names cannot spell is refused with a box, and
    nothing is written there."""
    def test(world):
        if kind == "unspellable":
            name = "музыка-音楽"  # Cyrillic is fine, the Japanese cannot be spelled in Windows-1251
        else:
            name = os.path.join(*(["длинный-каталог-программы"] * 10))
        os.makedirs(os.path.join(world.root, os.path.dirname(name)), exist_ok=True)
        directory = world.program_dir(name)
        before = snapshot(directory)
        program = world.start(os.path.join(directory, "lorvane"), session_bus=True)
        box = world.wait_for_window(APPLICATION_TITLE, dialog=True, program=program)
        world.screenshot()
        box.close_politely()
        code = program.wait(timeout=5)
        check(code == 1, f"the refused start ended with {code}")
        check(snapshot(directory) == before,
              describe_difference(before, snapshot(directory)))

    return test


def colon_in_program_path_refused(world):
    """A program file or directory named with a colon, which no DOS name can hold: a box, code 1,
    and nothing written beside it."""
    cases = []
    colon_file = world.program_dir("colonfile")
    os.rename(os.path.join(colon_file, "lorvane"), os.path.join(colon_file, "lor:vane"))
    cases.append((colon_file, os.path.join(colon_file, "lor:vane")))
    colon_dir = world.program_dir("lor:vane")
    cases.append((colon_dir, os.path.join(colon_dir, "lorvane")))
    for directory, program_path in cases:
        before = snapshot(directory)
        program = world.start(program_path)
        box = world.wait_for_window(APPLICATION_TITLE, dialog=True, program=program)
        world.screenshot(os.path.basename(program_path).replace(":", "_"))
        box.close_politely()
        code = program.wait(timeout=5)
        check(code == 1, f"the refused start of {program_path} ended with {code}")
        check(snapshot(directory) == before, describe_difference(before, snapshot(directory)))


def started_through_the_loader(world):
    """"ld-linux... program/lorvane": the program directory is the program's, not the loader's.
    The loader runs from a copy, so that a wrong program directory shows there and nowhere else."""
    found = [p for p in ["/lib64/ld-linux-x86-64.so.2", *glob.glob("/lib/ld-linux*.so.*")]
             if os.path.exists(p)]
    check(found, "no dynamic loader found")
    loader_dir = os.path.join(world.root, "loader")
    os.mkdir(loader_dir)
    loader = os.path.join(loader_dir, "ld.so")
    shutil.copy2(os.path.realpath(found[0]), loader)
    loader_before = snapshot(loader_dir)
    directory = world.program_dir()
    program = world.start([loader, os.path.relpath(os.path.join(directory, "lorvane"),
                                                   world.root)])
    window = world.wait_for_main_window(program)
    world.screenshot()
    check(snapshot(loader_dir) == loader_before,
          "the loader's directory changed:\n" + describe_difference(loader_before,
                                                                    snapshot(loader_dir)))
    check(read(os.path.join(directory, SETTINGS_FILE)) == FRESH_SETTINGS,
          "no settings file in the program directory")
    for name in DATA_DIRECTORIES:
        check(os.path.isdir(os.path.join(directory, name)), f"no {name} directory")
    world.close_and_expect_exit(program, window)


def case_sibling_of_program_directory(world):
    """An empty "PROG" beside the program directory "prog": the upper-cased data directory still
    means "prog", so the data directories go there and "PROG" stays empty."""
    parent = os.path.join(world.root, "a")
    os.mkdir(parent)
    sibling = os.path.join(parent, "PROG")
    os.mkdir(sibling, 0o777)
    directory = world.program_dir(os.path.join("a", "prog"))
    program, window = start_and_show(world, directory)
    check(os.listdir(sibling) == [], f"PROG/ got {sorted(os.listdir(sibling))}")
    for name in DATA_DIRECTORIES:
        check(os.path.isdir(os.path.join(directory, name)), f"no {name} in prog/")
    check(read(os.path.join(directory, SETTINGS_FILE)) == FRESH_SETTINGS, "no settings in prog/")
    world.close_and_expect_exit(program, window)


def planted_beside_removed_directory(world):
    """A program directory with a blank in its name is renamed while the program runs (a temp
    cleaner does this), and "My" and "my.exe" wait beside it: "Работа" → "Фильтрация" shows the
    start-failure box and starts neither."""
    directory = world.program_dir("My Programs")
    markers = []
    for name in ("My", "my.exe"):
        marker = os.path.join(world.root, name + "-ran")
        planted = os.path.join(world.root, name)
        with open(planted, "w") as f:
            f.write(SIBLING.format(marker=marker))
        os.chmod(planted, 0o755)
        markers.append(marker)
    program, window = start_and_show(world, directory)
    os.rename(directory, directory + ".old")
    choose(world, window, "Работа", "Фильтрация", WORK_ROWS)
    box = world.wait_for_window("Error", program=program)
    world.screenshot()
    box.close_politely()
    world.wait_gone(box)
    ran = [m for m in markers if os.path.exists(m)]
    check(ran == [], f"a planted program ran: {ran}")
    world.close_and_expect_exit(program, window)


TESTS = {
    "UnspellableDirectoryRefused": refused_directory("unspellable"),
    "TooLongDirectoryRefused": refused_directory("too long"),
    "PlantedBesideRemovedDirectory": planted_beside_removed_directory,
    "CaseSiblingOfProgramDirectory": case_sibling_of_program_directory,
    "ColonInProgramPathRefused": colon_in_program_path_refused,
    "StartedThroughTheLoader": started_through_the_loader,
}

if __name__ == "__main__":
    sys.exit(run_tests(TESTS, sys.argv))
