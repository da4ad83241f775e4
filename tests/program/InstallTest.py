# Lorvane — the suite's main menu.
"""The installed form: `cmake --install` into a throwaway prefix, then the bin/lorvane command.

Usage: /usr/bin/python3 InstallTest.py <build directory> <screenshot directory> <test name>

The command must lay out the per-user program directory, start the program from it, write
nothing anywhere else, and on an upgrade refresh what the user has not touched while keeping what
they have.
"""

import os
import subprocess
import sys

sys.dont_write_bytecode = True  # nothing of the run lands in the source tree

from Harness import (TestFailure, check, describe_difference, run_tests, snapshot,
                     write_bmp)

FRESH_SETTINGS = b"[DIR]\r\nFullNameMPlayer=MPlayer.exe\r\n"


def read(path):
    with open(path, "rb") as f:
        return f.read()


def source_dir(build):
    with open(os.path.join(build, "CMakeCache.txt")) as f:
        for line in f:
            if line.startswith("CMAKE_HOME_DIRECTORY:"):
                return line.split("=", 1)[1].strip()
    raise TestFailure("no source directory in the build's cache")


def shipped_files(directory):
    return sorted(n for n in os.listdir(directory) if os.path.isfile(os.path.join(directory, n)))


class Installed:
    def __init__(self, world, build):
        self.world = world
        self.prefix = os.path.join(world.root, "usr")
        done = subprocess.run(["cmake", "--install", build, "--prefix", self.prefix],
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=60)
        check(done.returncode == 0, "cmake --install failed:\n" + done.stdout.decode())
        self.command = os.path.join(self.prefix, "bin", "lorvane")
        self.program_dir = os.path.join(self.prefix, "lib", "lorvane")
        home = os.path.join(world.root, "home")
        os.mkdir(home)
        self.home = home
        self.user_dir = os.path.join(home, ".local", "share", "lorvane")
        self.env = world.environment(
            HOME=home,
            XDG_DATA_HOME=os.path.join(home, ".local", "share"),
            XDG_CONFIG_HOME=os.path.join(home, ".config"),
            XDG_CACHE_HOME=os.path.join(home, ".cache"),
            XDG_STATE_HOME=os.path.join(home, ".local", "state"),
            PATH=os.path.join(self.prefix, "bin") + os.pathsep + os.environ.get("PATH", ""),
            # The shipped cues would play in real time at every start and close; a driver that
            # does not exist leaves the program without a wave output device, and silent.
            SDL_AUDIODRIVER="none")

    def run(self, shot):
        """Starts the command, checks where the program runs from, and closes it politely."""
        program = self.world.start(self.command, env=self.env)
        window = self.world.wait_for_main_window(program)
        # The launcher replaces itself with the program, so the process is the program itself.
        exe = os.readlink(f"/proc/{program.process.pid}/exe")
        check(exe == os.path.join(os.path.realpath(self.user_dir), "lorvane"),
              f"the program runs from {exe}")
        self.world.screenshot(shot)
        self.world.close_and_expect_exit(program, window)

    def outside_user_dir(self):
        """Everything under the test's directory but the per-user program directory itself."""
        seen = snapshot(self.world.root, skip=[self.user_dir, self.world.own])
        # Making the per-user directory makes its parents; they may appear, and nothing else.
        parents = set()
        path = os.path.relpath(self.user_dir, self.world.root)
        while True:
            path = os.path.dirname(path)
            if not path:
                break
            parents.add(path)
        return {name: value for name, value in seen.items() if name not in parents}


def installed_per_user(world):
    build = world.subject
    installed = Installed(world, build)
    shipped = installed.program_dir
    check(os.access(installed.command, os.X_OK), "no bin/lorvane command")
    check(os.access(os.path.join(shipped, "lorvane"), os.X_OK), "no lib/lorvane/lorvane")
    content = [n for n in shipped_files(os.path.join(build, "program"))
               if n.endswith((".wav", ".BMP"))]
    check(shipped_files(shipped) == sorted(["lorvane", *content]),
          f"lib/lorvane holds {shipped_files(shipped)}, the build's program directory "
          f"{content} besides the executable")
    desktop = os.path.join(installed.prefix, "share", "applications", "lorvane.desktop")
    check(b"Exec=lorvane\n" in read(desktop), "the desktop entry does not run lorvane")
    if os.path.exists(os.path.join(source_dir(build), "assets", "MainIcon.png")):
        icon = os.path.join(installed.prefix, "share", "icons", "hicolor", "32x32", "apps",
                            "lorvane.png")
        check(os.path.isfile(icon), "the icon is not installed")
    # The shipped content, as far as the test needs it, whatever the build holds: two pictures.
    for name in ("S01.BMP", "S02.BMP", "S03.BMP"):
        write_bmp(os.path.join(shipped, name), 8, 8, (10, 20, 30))

    # First run: the per-user directory is laid out, and nothing else is written.
    before = installed.outside_user_dir()
    installed.run("first")
    after = installed.outside_user_dir()
    check(after == before, "the first run wrote outside the per-user directory:\n"
          + describe_difference(before, after))
    user = installed.user_dir
    for name in shipped_files(shipped):
        check(read(os.path.join(user, name)) == read(os.path.join(shipped, name)),
              f"{name} in the per-user directory is not the shipped one")
    check(read(os.path.join(user, "Lorvane.INI")) == FRESH_SETTINGS, "no fresh Lorvane.INI")
    for name in ("MIDI", "PHOTO", "TEXT"):
        check(os.path.isdir(os.path.join(user, name)), f"no {name} directory")

    # The user makes the directory their own.
    settings = FRESH_SETTINGS + b"[Mine]\r\nKeep=1\r\n"
    with open(os.path.join(user, "Lorvane.INI"), "wb") as f:
        f.write(settings)
    with open(os.path.join(user, "MIDI", "song.mid"), "wb") as f:
        f.write(b"MThd")
    write_bmp(os.path.join(user, "S02.BMP"), 8, 8, (200, 0, 0))  # their own picture for the 2nd
    os.remove(os.path.join(user, "S03.BMP"))  # and no picture for the 3rd
    users_picture = read(os.path.join(user, "S02.BMP"))

    # A run without an upgrade copies nothing again.
    copy = os.stat(os.path.join(user, "lorvane")).st_mtime_ns
    installed.run("again")
    check(os.stat(os.path.join(user, "lorvane")).st_mtime_ns == copy,
          "a run without an upgrade copied the executable again")

    # The upgrade: a new executable, and new versions of the three pictures.
    with open(os.path.join(shipped, "lorvane"), "ab") as f:
        f.write(b"\0" * 64)  # trailing bytes change the file and still run
    for name in ("S01.BMP", "S02.BMP", "S03.BMP"):
        write_bmp(os.path.join(shipped, name), 8, 8, (40, 50, 60))
    before = installed.outside_user_dir()
    installed.run("upgraded")
    after = installed.outside_user_dir()
    check(after == before, "the upgraded run wrote outside the per-user directory:\n"
          + describe_difference(before, after))
    check(read(os.path.join(user, "lorvane")) == read(os.path.join(shipped, "lorvane")),
          "the upgrade did not refresh the executable")
    check(read(os.path.join(user, "S01.BMP")) == read(os.path.join(shipped, "S01.BMP")),
          "the upgrade did not refresh a shipped picture that the user left alone")
    check(read(os.path.join(user, "S02.BMP")) == users_picture,
          "the upgrade replaced the user's own picture")
    check(not os.path.exists(os.path.join(user, "S03.BMP")),
          "the upgrade brought back a picture that the user had removed")
    check(read(os.path.join(user, "Lorvane.INI")) == settings, "the user's settings changed")
    check(read(os.path.join(user, "MIDI", "song.mid")) == b"MThd", "the user's MIDI file changed")


if __name__ == "__main__":
    sys.exit(run_tests({"InstalledPerUser": installed_per_user}, sys.argv))
