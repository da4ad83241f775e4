# SPDX-FileCopyrightText: 2026 Lorvane developers
# SPDX-License-Identifier: MIT
"""The settings file shared with a Windows program of the suite that writes it at the same time.

Usage: /usr/bin/python3 WineProfileTest.py <lorvane binary> <screenshot directory> <test name>

The probe ProfileWriterProbe.c, built with mingw-w64 as a 64-bit Windows program, runs under Wine
in a prefix of the test's own and keeps 300 keys in [Other] of the program directory's
Lorvane.INI through WritePrivateProfileStringA, rewriting one of them every 2 ms. Wine's profile
writer opens the file for each write, truncates it and writes it back in place, one section per
write; it reads the file again whenever its modification time moved, so a short copy put in its
place becomes what it writes from then on. The program starts beside it again and again, each
time with its entry taken out first, so that each start writes the file.
"""

import os
import re
import signal
import subprocess
import sys

sys.dont_write_bytecode = True  # nothing of the run lands in the source tree

from Harness import (APPLICATION_TITLE, check, dos_name, end_wine, read, run_tests,
                     wait_until, wine_environment)
from SourceFacts import SETTINGS_FILE

HERE = os.path.dirname(os.path.abspath(__file__))
ENTRY = b"FullNameMPlayer=MPlayer.exe"
KEYS = 300

# Wine's first start makes its prefix, which takes far longer than any step of the program.
PREFIX_TIMEOUT = 120
STARTS = 12


def build_probe(target):
    done = subprocess.run(["x86_64-w64-mingw32-gcc", "-O2", "-Wall", "-Wextra", "-Werror",
                           "-o", target, os.path.join(HERE, "ProfileWriterProbe.c")],
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=60)
    check(done.returncode == 0, "the probe did not build:\n" + done.stdout.decode())


def sections(text):
    """The file's sections in order, as (name, [lines]); lines before the first header under ""."""
    found = [("", [])]
    for line in text.split(b"\r\n"):
        header = re.fullmatch(rb"\[([^\]]*)\]", line)
        if header:
            found.append((header.group(1).decode("cp1251"), []))
        elif line:
            found[-1][1].append(line)
    return found


def lost_keys(text, last):
    """The probe's keys that [Other] no longer holds as it wrote them: Key001..Key299 with their
    first values, Key300 with the last tick that Wine wrote (its first value before any)."""
    other = [line for name, lines in sections(text) if name == "Other" for line in lines]
    lost = []
    for k in range(1, KEYS + 1):
        value = f"tick {last}" if k == KEYS and last else f"value {k}"
        if f"Key{k:03d}={value}".encode() not in other:
            lost.append(f"Key{k:03d}")
    return lost


def has_entry(text):
    return any(name == "DIR" and ENTRY in lines for name, lines in sections(text))


def without_entry(text):
    """The file with the program's entry taken out, and [DIR] with it once it holds nothing."""
    out = []
    for name, lines in sections(text):
        if name == "DIR":
            lines = [line for line in lines if not line.startswith(b"FullNameMPlayer=")]
            if not lines:
                continue
        if name:
            out.append(b"[" + name.encode("cp1251") + b"]")
        out.extend(lines)
    return b"".join(line + b"\r\n" for line in out)


class Writer:
    """The probe under Wine, paused and let go through the files of its control directory."""

    def __init__(self, world, settings, env):
        self.control = os.path.join(world.root, "control")
        os.mkdir(self.control)
        probe = os.path.join(world.own, "ProfileWriterProbe.exe")
        build_probe(probe)
        self.settings = settings
        # Paused from the start: it reports once its keys are in.
        self._touch("hold")
        self.program = world.start(["wine", probe, dos_name(settings), dos_name(self.control)],
                                   env=env)
        self.report = self._wait_held(PREFIX_TIMEOUT)

    def _path(self, name):
        return os.path.join(self.control, name)

    def _touch(self, name):
        with open(self._path(name), "w"):
            pass

    def _wait_held(self, timeout):
        def held():
            check(self.program.running(),
                  f"the writer ended (code {self.program.process.returncode}):\n"
                  + self.program.log())
            try:
                return read(self._path("held")).decode()
            except FileNotFoundError:
                return None

        report = wait_until(held, timeout=timeout, interval=0.01)
        check(report, f"the writer did not pause within {timeout} s")
        fields = dict(field.split("=") for field in report.split())
        self.refused, self.error = int(fields["failures"]), int(fields["error"])
        self.last = int(fields["last"])
        return int(fields["ticks"])

    def go(self):
        """Lets the writer go on, and returns once it has rewritten the file twice."""
        os.unlink(self._path("held"))
        os.unlink(self._path("hold"))

        def rewritten():
            ticks = re.search(rb"\r\nKey300=tick (\d+)\r\n", read(self.settings))
            return ticks and int(ticks.group(1)) >= self.report + 2

        check(wait_until(rewritten, interval=0.002), "the writer did not go on")

    def pause(self):
        """Returns once the writer is between writes with the file closed, and will stay so."""
        self._touch("hold")
        self.report = self._wait_held(10)

    def stop(self):
        self._touch("stop")
        code = self.program.wait(10)
        check(code == 0, f"the writer ended with {code}:\n{self.program.log()}")


def starts_beside_a_wine_profile_writer(world):
    """Twelve starts of the program, each with its entry taken out first, beside a Windows program
    under Wine that keeps 300 keys in the same file and rewrites it every 2 ms or so: each start puts its
    entry in, and none of the other program's keys is ever lost or set back."""
    signal.alarm(PREFIX_TIMEOUT + 120)  # beyond the harness's usual guard, for the new prefix
    directory = os.path.realpath(world.program_dir())
    settings = os.path.join(directory, SETTINGS_FILE)
    env = wine_environment(world)
    try:
        writer = Writer(world, settings, env)
        text = read(settings)
        check(lost_keys(text, writer.last) == [], f"the writer alone left keys out:\n{text!r}")
        for start in range(STARTS):
            if start > 0:
                with open(settings, "wb") as f:
                    f.write(without_entry(text))
            writer.go()
            program = world.start(os.path.join(directory, "lorvane"))
            # The box of a failed write comes before the main window.
            window = world.wait_for_window(APPLICATION_TITLE, program=program)
            check(not window.is_dialog(), f"start {start + 1} showed a box (see the screenshot "
                                          f"{world.name}-failed.png):\n{program.log()}")
            world.close_and_expect_exit(program, window)
            writer.pause()
            text = read(settings)
            lost = lost_keys(text, writer.last)
            check(lost == [], f"after start {start + 1} of {STARTS}, {len(lost)} of the writer's "
                              f"{KEYS} keys are lost or not as it last wrote them "
                              f"({' '.join(lost[:5])} …; its last tick {writer.last}); "
                              f"the file:\n{text!r}")
            check(has_entry(text), f"start {start + 1} left no entry:\n{text!r}")
        writer.stop()
        print(f"{STARTS} starts beside {writer.report} rewrites by the writer: all {KEYS} keys "
              f"and the entry kept; {writer.refused} of its writes refused"
              + (f" (error {writer.error})" if writer.refused else ""))
    finally:
        end_wine(env)


TESTS = {
    "StartsBesideAWineProfileWriter": starts_beside_a_wine_profile_writer,
}

if __name__ == "__main__":
    sys.exit(run_tests(TESTS, sys.argv))
