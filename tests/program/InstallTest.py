# SPDX-FileCopyrightText: 2026 Lorvane developers
# SPDX-License-Identifier: MIT
"""The installed form: `cmake --install` into a throwaway prefix, then the bin/lorvane command.

Usage: /usr/bin/python3 InstallTest.py <build directory> <screenshot directory> <test name>

The command must lay out the per-user program directory, private to the user, run the installed
executable where it lies with that directory as its program directory, write nothing anywhere
else, and on an upgrade refresh what the user has not touched while keeping what they have. Each
run has a session bus of its own: where dbus-x11 is installed and no bus runs, libdbus would
start one and write ~/.dbus under the test's home.
"""

import os
import shutil
import subprocess
import sys

sys.dont_write_bytecode = True  # nothing of the run lands in the source tree

from Harness import (APPLICATION_TITLE, FRESH_SETTINGS, WORK_ROWS, TestFailure, check, choose,
                     describe_difference, mount_namespace_of_its_own, read, run_tests, snapshot,
                     wait_until, write_bmp)
from SourceFacts import SETTINGS_FILE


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

    def executable(self):
        return os.path.realpath(os.path.join(self.program_dir, "lorvane"))

    def start(self):
        return self.world.start(["dbus-run-session", "--", self.command], env=self.env)

    def run(self, shot, then=None):
        """Starts the command, checks what runs, and closes it politely."""
        program = self.start()
        window = self.world.wait_for_main_window(program)
        running = programs_below(program.process.pid, self.executable())
        check(len(running) == 1, f"not one program {self.executable()} under the command, "
                                 f"but {running}")
        if then is not None:
            then(program, window)
        self.world.screenshot(shot)
        self.world.close_and_expect_exit(program, window)

    def ask(self, *args):
        """Runs the command with arguments and no display; returns its code and output."""
        env = {k: v for k, v in self.env.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        done = subprocess.run([self.command, *args], env=env, cwd=self.world.root,
                              stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, timeout=10)
        return done.returncode, done.stdout.decode(), done.stderr.decode()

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


def programs_below(pid, exe):
    """The processes under pid (itself included) that run the executable exe."""
    found = []
    todo = [pid]
    while todo:
        here = todo.pop()
        try:
            if os.path.realpath(f"/proc/{here}/exe") == exe:
                found.append(here)
            with open(f"/proc/{here}/task/{here}/children") as f:
                todo += [int(c) for c in f.read().split()]
        except OSError:
            continue
    return found


def mode(path):
    return os.stat(path).st_mode & 0o777


SIBLING = """#!/bin/sh
{{ echo "$0"; echo "${{LORVANE_PROGRAM_DIR-unset}}"; }} > '{marker}'
"""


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
    app_id = application_id(build)
    desktop = os.path.join(installed.prefix, "share", "applications", app_id + ".desktop")
    check(b"Exec=lorvane\n" in read(desktop), "the desktop entry does not run lorvane")
    share = os.path.join(installed.prefix, "share")
    icons = [os.path.join("icons", "hicolor", f"{size}x{size}", "apps", app_id + ".png")
             for size in (16, 22, 24, 32, 48, 64, 128, 256)]
    for name in icons + [os.path.join("icons", "hicolor", "scalable", "apps", app_id + ".svg"),
                         os.path.join("metainfo", app_id + ".metainfo.xml"),
                         os.path.join("man", "man1", "lorvane.1.gz"),
                         os.path.join("man", "ru", "man1", "lorvane.1.gz"),
                         os.path.join("doc", "lorvane", "copyright"),
                         os.path.join("doc", "lorvane", "changelog.gz")]:
        check(os.path.isfile(os.path.join(share, name)), f"share/{name} is not installed")
    check(read(os.path.join(share, icons[3])) == read(os.path.join(source_dir(build), "assets",
                                                                   "MainIcon.png")),
          "the 32-pixel icon is not the program's own")
    # The shipped content, as far as the test needs it, whatever the build holds: two pictures.
    for name in ("S01.BMP", "S02.BMP", "S03.BMP"):
        write_bmp(os.path.join(shipped, name), 8, 8, (10, 20, 30))

    # First run: the per-user directory is laid out, private to the user, with the shipped
    # pictures and sounds but not the executable, and nothing else is written.
    before = installed.outside_user_dir()
    user = installed.user_dir
    marker = os.path.join(world.root, "artlist-ran")

    def sibling_sees_program_dir(program, window):
        artlist = os.path.join(user, "Artlist.exe")
        with open(artlist, "w") as f:
            f.write(SIBLING.format(marker=marker))
        os.chmod(artlist, 0o755)
        choose(world, window, "Работа", "Список  по исполнителям", WORK_ROWS)
        check(wait_until(lambda: os.path.exists(marker) and read(marker).count(b"\n") == 2,
                         timeout=5), "Artlist.exe did not run")
        os.remove(artlist)

    installed.run("first", then=sibling_sees_program_dir)
    # The sibling lay in the per-user directory and did not inherit the variable.
    check(read(marker).decode().splitlines()
          == [os.path.join(os.path.realpath(user), "Artlist.exe"), "unset"],
          f"Artlist.exe was started as {read(marker).decode().splitlines()}")
    os.remove(marker)
    after = installed.outside_user_dir()
    check(after == before, "the first run wrote outside the per-user directory:\n"
          + describe_difference(before, after))
    for path in (os.path.join(installed.home, ".local"), os.path.dirname(user), user):
        check(mode(path) == 0o700, f"{path} was made with mode {mode(path):o}, not 700")
    check(not os.path.exists(os.path.join(user, "lorvane")), "the executable was copied")
    for name in shipped_files(shipped):
        if name != "lorvane":
            check(read(os.path.join(user, name)) == read(os.path.join(shipped, name)),
                  f"{name} in the per-user directory is not the shipped one")
    check(read(os.path.join(user, SETTINGS_FILE)) == FRESH_SETTINGS, f"no fresh {SETTINGS_FILE}")
    for name in ("MIDI", "PHOTO", "TEXT"):
        check(os.path.isdir(os.path.join(user, name)), f"no {name} directory")

    # The user makes the directory their own.
    settings = FRESH_SETTINGS + b"[Mine]\r\nKeep=1\r\n"
    with open(os.path.join(user, SETTINGS_FILE), "wb") as f:
        f.write(settings)
    with open(os.path.join(user, "MIDI", "song.mid"), "wb") as f:
        f.write(b"MThd")
    write_bmp(os.path.join(user, "S02.BMP"), 8, 8, (200, 0, 0))  # their own picture for the 2nd
    os.remove(os.path.join(user, "S03.BMP"))  # and no picture for the 3rd
    users_picture = read(os.path.join(user, "S02.BMP"))

    # A run without an upgrade copies nothing again.
    copy = os.stat(os.path.join(user, "S01.BMP")).st_mtime_ns
    installed.run("again")
    check(os.stat(os.path.join(user, "S01.BMP")).st_mtime_ns == copy,
          "a run without an upgrade copied a shipped picture again")

    # The upgrade: a new executable, and new versions of the three pictures. The new executable
    # is the one that runs (run() checks it), at once, with nothing copied.
    with open(os.path.join(shipped, "lorvane"), "ab") as f:
        f.write(b"\0" * 64)  # trailing bytes change the file and still run
    for name in ("S01.BMP", "S02.BMP", "S03.BMP"):
        write_bmp(os.path.join(shipped, name), 8, 8, (40, 50, 60))
    before = installed.outside_user_dir()
    installed.run("upgraded")
    after = installed.outside_user_dir()
    check(after == before, "the upgraded run wrote outside the per-user directory:\n"
          + describe_difference(before, after))
    check(not os.path.exists(os.path.join(user, "lorvane")), "the upgrade copied the executable")
    check(read(os.path.join(user, "S01.BMP")) == read(os.path.join(shipped, "S01.BMP")),
          "the upgrade did not refresh a shipped picture that the user left alone")
    check(read(os.path.join(user, "S02.BMP")) == users_picture,
          "the upgrade replaced the user's own picture")
    check(not os.path.exists(os.path.join(user, "S03.BMP")),
          "the upgrade brought back a picture that the user had removed")
    check(read(os.path.join(user, SETTINGS_FILE)) == settings, "the user's settings changed")
    check(read(os.path.join(user, "MIDI", "song.mid")) == b"MThd", "the user's MIDI file changed")


def cksum(path):
    done = subprocess.run(["cksum"], stdin=open(path, "rb"), stdout=subprocess.PIPE, check=True)
    crc, size = done.stdout.split()
    return f"{crc.decode()}-{size.decode()}"


def copy_of_earlier_version(world):
    """A per-user directory that an earlier version ran a copy of the executable from: the copy
    goes, a copy that the user replaced stays, and the installed executable runs."""
    installed = Installed(world, world.subject)
    user = installed.user_dir
    os.makedirs(user)
    copy = os.path.join(user, "lorvane")
    with open(copy, "wb") as f:
        f.write(read(os.path.join(installed.program_dir, "lorvane")))
    os.chmod(copy, 0o755)
    with open(os.path.join(user, ".shipped"), "w") as f:
        f.write(f"{cksum(copy)} lorvane\n")
    was = mode(user)
    installed.run("migrated")
    check(not os.path.exists(copy), "the copy of an earlier version's executable stayed")
    check(mode(user) == was, "an existing program directory had its mode changed")

    with open(copy, "wb") as f:
        f.write(b"#!/bin/sh\n")  # the user's own file of that name is theirs
    with open(os.path.join(user, ".shipped"), "w") as f:
        f.write("1-1 lorvane\n")
    installed.run("kept")
    check(read(copy) == b"#!/bin/sh\n", "a file of the user's was removed")


def help_and_version(world):
    """--help and --version answer on the terminal, need no display and write no file; any
    other argument is refused the same way."""
    installed = Installed(world, world.subject)
    before = snapshot(world.root, skip=[world.own])
    code, out, err = installed.ask("--version")
    check((code, out, err) == (0, f"lorvane {project_version(world.subject)}\n", ""),
          f"--version gave {code} {out!r} {err!r}")
    # LC_ALL wins over LANG, and a packager's build runs its tests with LC_ALL set.
    installed.env["LC_ALL"] = "C.UTF-8"
    code, out, err = installed.ask("--help")
    check(code == 0 and out.startswith("Usage: lorvane") and err == "",
          f"--help gave {code} {out!r} {err!r}")
    installed.env["LC_ALL"] = "ru_RU.UTF-8"
    code, out, err = installed.ask("--help")
    check(code == 0 and out.startswith("Использование: lorvane"), f"--help in Russian gave {out!r}")
    code, out, err = installed.ask("--bogus")
    check(code == 2 and out == "" and "--bogus" in err, f"--bogus gave {code} {out!r} {err!r}")
    # Of two arguments the one named is the wrong one: the unknown one, else the second question;
    # in the locale's language.
    for arguments, english, russian in (
            (("--help", "--version"), "one argument too many: --version ",
             "лишний аргумент: --version "),
            (("--version", "--bogus"), "unknown argument: --bogus ",
             "неизвестный аргумент: --bogus "),
            (("--bogus", "--help"), "unknown argument: --bogus ",
             "неизвестный аргумент: --bogus ")):
        for locale, says in (("C.UTF-8", english), ("ru_RU.UTF-8", russian)):
            installed.env["LC_ALL"] = locale
            code, out, err = installed.ask(*arguments)
            check(code == 2 and out == "" and says in err,
                  f"{' '.join(arguments)} under {locale} gave {code} {out!r} {err!r}")
    after = snapshot(world.root, skip=[world.own])
    check(after == before, "asking the command wrote files:\n" + describe_difference(before, after))


def no_display(world):
    """A start that cannot open its window, with no display set or with one that no X server
    answers at, ends with code 1 and the program's own line in the locale's language, as --help
    speaks it, before the per-user program directory or anything else is made."""
    installed = Installed(world, world.subject)
    before = snapshot(world.root, skip=[world.own])
    cases = (
        ({}, "neither DISPLAY nor WAYLAND_DISPLAY is set", "не заданы ни DISPLAY, ни WAYLAND_DISPLAY"),
        # A display number that no server of the tests takes.
        ({"DISPLAY": ":9973", "QT_QPA_PLATFORM": "xcb"}, 'no X server answers at DISPLAY ":9973"',
         "по DISPLAY «:9973» не отвечает X-сервер"),
    )
    for extra, english, russian in cases:
        for locale, says, unsaid in (("C.UTF-8", english, russian), ("ru_RU.UTF-8", russian, english)):
            env = {k: v for k, v in installed.env.items()
                   if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
            env.update(extra, LC_ALL=locale)
            done = subprocess.run(["dbus-run-session", "--", installed.command], env=env,
                                  cwd=world.root, stdin=subprocess.DEVNULL,
                                  stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=30)
            log = done.stdout.decode()
            ours = [line for line in log.splitlines() if line.startswith("lorvane:")]
            check(done.returncode == 1 and len(ours) == 1 and says in ours[0]
                  and unsaid not in ours[0],
                  f"with {extra} under {locale} the start gave {done.returncode}:\n{log}")
            check(not os.path.lexists(installed.user_dir),
                  f"with {extra} under {locale} the per-user program directory was made")
    after = snapshot(world.root, skip=[world.own])
    check(after == before, "a start without a display wrote files:\n"
          + describe_difference(before, after))


def unusable_program_directory(world):
    """A program directory named in LORVANE_PROGRAM_DIR that is no directory is refused with a
    box, and nothing is written, neither there nor beside the executable."""
    program_dir = os.path.join(world.root, "program")
    os.mkdir(program_dir)
    shutil.copy2(os.path.join(world.subject, "program", "lorvane"), program_dir)
    with open(os.path.join(world.root, "file"), "w") as f:
        f.write("x")
    for value in ("relative", os.path.join(world.root, "missing"), os.path.join(world.root, "file")):
        before = snapshot(world.root, skip=[world.own])
        env = world.environment(LORVANE_PROGRAM_DIR=value)
        program = world.start(["dbus-run-session", "--", os.path.join(program_dir, "lorvane")],
                              env=env)
        box = world.wait_for_window(APPLICATION_TITLE, dialog=True, program=program)
        world.screenshot(os.path.basename(value))
        box.close_politely()
        code = program.wait(timeout=5)
        check(code == 1, f"the refused start with {value} ended with {code}")
        after = snapshot(world.root, skip=[world.own])
        check(after == before, f"the refused start with {value} wrote:\n"
              + describe_difference(before, after))


def refused_per_user_directory(world):
    """A program directory that another user could change, by XDG_DATA_HOME, HOME or
    LORVANE_PROGRAM_DIR, one whose path Windows-1251 cannot spell, and a data home that is no
    directory: each is refused with a box a desktop user sees, code 1, before anything is written
    anywhere. And a ".shipped" line naming a file outside the directory removes nothing."""
    installed = Installed(world, world.subject)
    top = os.path.join(world.root, "places")
    os.makedirs(top)
    shared = os.path.join(top, "shared")
    os.makedirs(os.path.join(shared, "lorvane"))
    os.chmod(os.path.join(shared, "lorvane"), 0o777)
    os.makedirs(installed.user_dir)
    os.chmod(installed.user_dir, 0o770)
    if os.geteuid() == 0:
        # A group that others are in: root's own group holds root alone, as a user's private one.
        os.chown(installed.user_dir, -1, 65534)
    named = os.path.join(top, "named")
    os.mkdir(named)
    os.chmod(named, 0o757)
    unspellable = os.path.join(top, "музыка-音楽")
    os.mkdir(unspellable)
    not_a_directory = os.path.join(top, "file")
    with open(not_a_directory, "w") as f:
        f.write("x")
    command = ["dbus-run-session", "--", installed.command]
    executable = ["dbus-run-session", "--", os.path.join(installed.program_dir, "lorvane")]
    without_xdg = {k: v for k, v in installed.env.items() if k != "XDG_DATA_HOME"}
    cases = [
        ("xdg", command, dict(installed.env, XDG_DATA_HOME=shared)),
        ("home", command, without_xdg),
        ("named", executable, dict(installed.env, LORVANE_PROGRAM_DIR=named)),
        ("unspellable", command, dict(installed.env, XDG_DATA_HOME=unspellable)),
        ("file", command, dict(installed.env, XDG_DATA_HOME=not_a_directory)),
    ]
    # Fontconfig keeps its cache of the fonts the box needs in XDG_CACHE_HOME, for a user who
    # may not write the system's.
    unchecked = [world.own, installed.env["XDG_CACHE_HOME"]]
    for name, start, env in cases:
        before = snapshot(world.root, skip=unchecked)
        program = world.start(start, env=env)
        box = world.wait_for_window(APPLICATION_TITLE, dialog=True, program=program)
        world.screenshot(f"refused-{name}")
        box.close_politely()
        code = program.wait(timeout=5)
        check(code == 1, f"the refused start ({name}) ended with {code}")
        after = snapshot(world.root, skip=unchecked)
        check(after == before, f"the refused start ({name}) wrote:\n"
              + describe_difference(before, after))

    os.chmod(installed.user_dir, 0o700)
    victim = os.path.join(world.root, "victim")
    with open(victim, "w") as f:
        f.write("x")
    with open(os.path.join(installed.user_dir, ".shipped"), "w") as f:
        f.write(f"{cksum(victim)} ../../../../victim\n")
    installed.run("manifest")
    check(os.path.exists(victim), "a .shipped line removed a file outside the directory")


def refusal_says_why(world):
    """The box of a refused program directory, read over at-spi as a screen reader reads it,
    names the rule the directory breaks and what to do: a directory open to all, as on a Windows
    partition or a USB stick that ntfs-3g mounts with every mode 0777; one in a directory open to
    all; one of another user's. A directory that only the user's own group may write starts."""
    from ScreenReaderTest import accessibility_bus, tree, window_of

    installed = Installed(world, world.subject)
    bus, Atspi = accessibility_bus(world)
    top = os.path.join(world.root, "places")
    os.mkdir(top)
    ntfs = os.path.join(top, "ntfs")
    os.mkdir(ntfs)
    os.chmod(ntfs, 0o777)
    inside = os.path.join(top, "open", "suite")
    os.makedirs(inside)
    os.chmod(os.path.dirname(inside), 0o777)
    others = os.path.join(top, "others")
    os.mkdir(others)
    os.chown(others, 65534, 65534)
    fix = ("закройте его командой chmod go-w", "umask=022 или dmask=022")
    cases = [
        ("open-to-all", ntfs, ("Каталог программы открыт для записи всем (права 0777",) + fix),
        ("inside-open", inside,
         ("Каталог над каталогом программы открыт для записи всем (права 0777", "chmod +t")
         + fix),
        ("another-user", others,
         ("Каталог программы принадлежит другому пользователю, nobody", "uid=")),
    ]
    executable = os.path.join(installed.program_dir, "lorvane")

    def box_labels():
        desktop = Atspi.get_desktop(0)
        for i in range(desktop.get_child_count()):
            app = desktop.get_child_at_index(i)
            box = app is not None and window_of(app, APPLICATION_TITLE)
            if box:
                labels = [line.strip()[len("label "):] for line in tree(box)
                          if line.strip().startswith("label ")]
                if labels:
                    return labels
        return None

    for name, directory, says in cases:
        env = dict(installed.env, LORVANE_PROGRAM_DIR=directory, DBUS_SESSION_BUS_ADDRESS=bus)
        program = world.start([executable], env=env)
        box = world.wait_for_window(APPLICATION_TITLE, dialog=True, program=program)
        labels = wait_until(box_labels, interval=0.2)
        world.screenshot(f"says-why-{name}")
        text = " ".join(labels or [])
        shown = os.path.dirname(inside) if name == "inside-open" else directory
        check(all(part in text for part in says) and text.endswith(f": {shown}."),
              f"the box for {name} reads {labels!r}")
        box.close_politely()
        code = program.wait(timeout=5)
        check(code == 1, f"the refused start ({name}) ended with {code}")

    if os.geteuid() == 0:
        # Root's group "root" holds root alone, as a user-private group holds its user.
        own_group = os.path.join(top, "own-group")
        os.mkdir(own_group)
        os.chmod(own_group, 0o770)
        env = dict(installed.env, LORVANE_PROGRAM_DIR=own_group, DBUS_SESSION_BUS_ADDRESS=bus)
        program = world.start([executable], env=env)
        window = world.wait_for_main_window(program)
        world.close_and_expect_exit(program, window)


def full_disk(world):
    """The first start on a file system with room for one of the two shipped pictures: the
    platform error box names the other before the main window shows, the program runs, and once
    there is room the next start copies it, with no box."""
    installed = Installed(world, world.subject)
    shipped = installed.program_dir
    for name in shipped_files(shipped):
        if name != "lorvane":
            os.remove(os.path.join(shipped, name))
    write_bmp(os.path.join(shipped, "S01.BMP"), 8, 8, (10, 20, 30))
    write_bmp(os.path.join(shipped, "S02.BMP"), 300, 300, (40, 50, 60))  # 270 kB
    data = os.path.dirname(installed.user_dir)
    os.makedirs(data, mode=0o700)
    os.chmod(os.path.dirname(data), 0o700)
    mount_namespace_of_its_own()
    subprocess.run(["mount", "-t", "tmpfs", "-o", "size=128k,mode=0700", "lorvane-full", data],
                   check=True)
    try:
        program = installed.start()
        box = world.wait_for_window(APPLICATION_TITLE, dialog=True, program=program)
        world.screenshot("full-disk")
        box.close_politely()
        window = world.wait_for_main_window(program)
        world.close_and_expect_exit(program, window)
        user = installed.user_dir
        check(read(os.path.join(user, "S01.BMP")) == read(os.path.join(shipped, "S01.BMP")),
              "the picture that fits was not copied")
        check(not os.path.exists(os.path.join(user, "S02.BMP")), "a cut S02.BMP was left")
        check(read(os.path.join(user, ".shipped")) == f"{cksum(os.path.join(shipped, 'S01.BMP'))}"
              f" S01.BMP\n".encode(), "the manifest records what was not copied")

        subprocess.run(["mount", "-o", "remount,size=1m", data], check=True)

        def no_box(program, window):
            check(not [w for w in world.titled(APPLICATION_TITLE) if w.is_dialog()],
                  "a box came up at the start with room")
        installed.run("room", then=no_box)
        check(read(os.path.join(user, "S02.BMP")) == read(os.path.join(shipped, "S02.BMP")),
              "the picture that did not fit was not copied once there was room")
    finally:
        subprocess.run(["umount", "--lazy", data])


def application_id(build):
    """The id that the build gave the desktop entry, which it names after it."""
    entries = [n for n in os.listdir(os.path.join(build, "configured")) if n.endswith(".desktop")]
    check(len(entries) == 1, f"the build configured the desktop entries {entries}")
    return entries[0][:-len(".desktop")]


def project_version(build):
    with open(os.path.join(build, "CMakeCache.txt")) as f:
        for line in f:
            if line.startswith("CMAKE_PROJECT_VERSION:"):
                return line.split("=", 1)[1].strip()
    raise TestFailure("no project version in the build's cache")


TESTS = {
    "InstalledPerUser": installed_per_user,
    "CopyOfEarlierVersion": copy_of_earlier_version,
    "HelpAndVersion": help_and_version,
    "NoDisplay": no_display,
    "UnusableProgramDirectoryRefused": unusable_program_directory,
    "RefusedPerUserDirectory": refused_per_user_directory,
    "RefusalSaysWhy": refusal_says_why,
    "FullDisk": full_disk,
}

if __name__ == "__main__":
    sys.exit(run_tests(TESTS, sys.argv))
