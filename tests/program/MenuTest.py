# SPDX-FileCopyrightText: 2026 Lorvane developers
# SPDX-License-Identifier: MIT
"""The main window's menu commands: each launch command starts its program from the program
directory, a missing one shows the start-failure box, and "?" shows the About box.

Usage: /usr/bin/python3 MenuTest.py <lorvane binary> <screenshot directory> <test name>
"""

import os
import sys
import time

sys.dont_write_bytecode = True  # nothing of the run lands in the source tree

from Harness import (ABOUT_TITLE, SIBLING, WORK_ROWS, check, choose, read, run_tests,
                     start_and_show, wait_until)
from SourceFacts import LAUNCH_COMMANDS, MENU_ROWS


def sibling_started(world):
    """Each launch command starts its program from the program directory by its full path."""
    directory = world.program_dir()
    started = []
    for _, _, name in LAUNCH_COMMANDS:
        path = os.path.join(directory, name)
        with open(path, "w") as f:
            f.write(SIBLING.format(marker=os.path.join(world.root, name + ".ran")))
        os.chmod(path, 0o755)
        started.append((name, path))
    program, window = start_and_show(world, directory)
    world.screenshot("before")
    for (menu, caption, _), (name, path) in zip(LAUNCH_COMMANDS, started):
        marker = os.path.join(world.root, name + ".ran")
        choose(world, window, menu, caption, MENU_ROWS[menu])
        check(wait_until(lambda: os.path.exists(marker) and read(marker).count(b"\n") == 2,
                         timeout=5), f"{name} did not run")
        lines = read(marker).decode().splitlines()
        check(lines == [path, "0"], f"{name} was started as {lines}, not by its full path alone")
    world.screenshot()
    check(window.viewable() and program.running(), "the main window did not stay")
    check(world.titled("Error") == [], "an error box came up for a program that started")
    world.close_and_expect_exit(program, window)


def missing_sibling(world):
    """"Работа" → "Список  по исполнителям" with no Artlist.exe: the "Error" box, then nothing."""
    directory = world.program_dir()
    program, window = start_and_show(world, directory)
    choose(world, window, "Работа", "Список  по исполнителям", WORK_ROWS)
    box = world.wait_for_window("Error", program=program)
    world.screenshot()
    box.close_politely()
    world.wait_gone(box)
    check(program.running() and window.viewable(), "the main window did not stay")
    world.close_and_expect_exit(program, window)


def about_box(world):
    """"?" acts at the first click: the About box, whose closing leaves the program running."""
    directory = world.program_dir()
    program, window = start_and_show(world, directory)
    choose(world, window, "?")
    box = world.wait_for_window(ABOUT_TITLE, program=program)
    time.sleep(0.3)
    world.screenshot()
    box.close_politely()
    world.wait_gone(box)
    check(program.running() and window.viewable(), "closing the About box ended the program")
    world.close_and_expect_exit(program, window)


TESTS = {
    "SiblingStarted": sibling_started,
    "MissingSibling": missing_sibling,
    "AboutBox": about_box,
}

if __name__ == "__main__":
    sys.exit(run_tests(TESTS, sys.argv))
