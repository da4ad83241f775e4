# SPDX-FileCopyrightText: 2026 Lorvane developers
# SPDX-License-Identifier: MIT
"""A Windows program of the suite started from the menu through Wine.

Usage: /usr/bin/python3 WineTest.py <lorvane binary> <screenshot directory> <test name>

The probe ShowStateProbe.c is built with mingw-w64 as a 64-bit Windows program (16- and 32-bit
ones need Debian's i386 wine32, which not every machine can install), put beside the program as
Artlist.exe and started with "Работа" → "Список  по исполнителям". It reports how it was started.
Wine runs in a prefix of the test's own, with a home and a session bus of the test's own, so that
nothing lands in the user's ~/.wine, ~/.dbus or desktop menus.
"""

import os
import signal
import subprocess
import sys
import time

sys.dont_write_bytecode = True  # nothing of the run lands in the source tree

from Harness import check, run_tests, wait_until
from ProgramTest import WORK_ROWS, choose

HERE = os.path.dirname(os.path.abspath(__file__))
SW_SHOWMAXIMIZED = 3

# Wine's first start makes its prefix, which takes far longer than any step of the program.
PREFIX_TIMEOUT = 120


def dos_name(host):
    """The name Wine gives a host path: the host's root is drive Z:."""
    return "Z:" + host.replace("/", "\\")


def build_probe(target):
    done = subprocess.run(["x86_64-w64-mingw32-gcc", "-mwindows", "-O2", "-Wall", "-Wextra",
                           "-Werror", "-o", target, os.path.join(HERE, "ShowStateProbe.c")],
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=60)
    check(done.returncode == 0, "the probe did not build:\n" + done.stdout.decode())


def wine_environment(world):
    home = os.path.join(world.root, "home")
    os.makedirs(home, exist_ok=True)
    return world.environment(
        HOME=home,
        XDG_DATA_HOME=os.path.join(home, ".local", "share"),
        XDG_CONFIG_HOME=os.path.join(home, ".config"),
        XDG_CACHE_HOME=os.path.join(home, ".cache"),
        WINEPREFIX=os.path.join(world.own, "wineprefix"),
        WINEDEBUG="-all",
        # No offer to download Mono or Gecko into the new prefix (a dialog that waits for a
        # person), and no menu entries made for the user's desktop.
        WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe=d")


def end_wine(env):
    subprocess.run(["wineserver", "-k"], env=env, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, timeout=30)
    subprocess.run(["wineserver", "-w"], env=env, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, timeout=30)


def windows_sibling_maximised(world):
    """The Windows program runs from the program directory, maximised, with no arguments."""
    signal.alarm(PREFIX_TIMEOUT + 60)  # beyond the harness's usual guard, for the new prefix
    directory = os.path.realpath(world.program_dir())
    artlist = os.path.join(directory, "Artlist.exe")
    build_probe(artlist)
    report = os.path.join(world.root, "report.txt")
    env = wine_environment(world)
    env["SHOW_STATE_REPORT"] = dos_name(report)
    try:
        program = world.start(["dbus-run-session", "--", os.path.join(directory, "lorvane")],
                              env=env)
        window = world.wait_for_main_window(program)
        chosen = time.monotonic()
        choose(world, window, "Работа", "Список  по исполнителям", WORK_ROWS)
        check(wait_until(lambda: os.path.exists(report), timeout=PREFIX_TIMEOUT),
              f"Artlist.exe did not report within {PREFIX_TIMEOUT} s")
        print(f"Artlist.exe reported {time.monotonic() - chosen:.1f} s after the menu command")
        with open(report, encoding="utf-8") as f:
            lines = f.read().splitlines()
        check(lines == [f"nCmdShow={SW_SHOWMAXIMIZED}", f"wShowWindow={SW_SHOWMAXIMIZED}",
                        dos_name(directory), dos_name(artlist), "arguments="],
              f"Artlist.exe reported {lines}")
        world.screenshot()
        check(world.titled("Error") == [], "an error box came up for a program that started")
        check(window.viewable() and program.running(), "the main window did not stay")
        world.close_and_expect_exit(program, window)
    finally:
        end_wine(env)


TESTS = {"WindowsSiblingMaximised": windows_sibling_maximised}

if __name__ == "__main__":
    sys.exit(run_tests(TESTS, sys.argv))
