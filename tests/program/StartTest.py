# SPDX-FileCopyrightText: 2026 Lorvane developers
# SPDX-License-Identifier: MIT
"""A start of the program and its settings file: what the first start lays out, what a start
keeps of the file and how it treats one it may not write, the window's icon and its close.

Usage: /usr/bin/python3 StartTest.py <lorvane binary> <screenshot directory> <test name>
"""

import os
import re
import stat
import subprocess
import sys

sys.dont_write_bytecode = True  # nothing of the run lands in the source tree

from Xlib import Xatom

from Harness import (ABOUT_TITLE, COPYRIGHT_CAPTION, DATA_DIRECTORIES, EDITOR_TITLE,
                     FRESH_SETTINGS, SETUP_ROWS, check, choose, dismiss_error_box, read, run_tests,
                     start_and_show)
from PropertyWrites import PropertyWrites
from SourceFacts import SETTINGS_FILE


def first_start(world):
    """A program directory with nothing but the program: settings file and data directories."""
    directory = world.program_dir()
    program, window = start_and_show(world, directory)
    world.screenshot()
    settings = os.path.join(directory, SETTINGS_FILE)
    check(read(settings) == FRESH_SETTINGS, f"{SETTINGS_FILE} holds {read(settings)!r}")
    for name in DATA_DIRECTORIES:
        check(os.path.isdir(os.path.join(directory, name)), f"no {name} directory")
    left = sorted(os.listdir(directory))
    check(left == sorted(["lorvane", SETTINGS_FILE, *DATA_DIRECTORIES]),
          f"the program directory holds {left}")
    world.close_and_expect_exit(program, window)


# Preloaded into the program, it writes the time of the first frame (QBackingStore::flush) to a
# descriptor, where strace sees it among the program's system calls.
FIRST_FLUSH_PROBE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "bench",
                                 "floor", "FirstFlush.cpp")


def settings_synced_around_first_frame(world):
    """A first start's settings file reaches the disk and takes its name before the window's first
    frame, so that a kill or a power cut at any moment leaves it missing or whole; the sync of its
    directory, which makes the name last through a power cut, follows the frame, and comes."""
    probe = os.path.join(world.own, "first_flush.so")
    built = subprocess.run(["g++", "-shared", "-fPIC", "-O2", "-o", probe, FIRST_FLUSH_PROBE,
                            "-ldl"], stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=60)
    check(built.returncode == 0, "the probe did not build:\n" + built.stdout.decode())
    directory = world.program_dir()
    trace = os.path.join(world.own, "trace")
    env = world.environment(LD_PRELOAD=probe, LORVANE_FIRST_FLUSH_FD="2")
    # LeakSanitizer cannot run under ptrace; the other runs of the program look for leaks.
    if "ASAN_OPTIONS" in env:
        env["ASAN_OPTIONS"] += ":detect_leaks=0"
    program = world.start(
        ["strace", "-f", "-y", "-qq", "--seccomp-bpf", "-e", "trace=fsync,renameat2,write",
         "-o", trace, os.path.join(directory, "lorvane")], env=env)
    window = world.wait_for_main_window(program)
    world.close_and_expect_exit(program, window)
    check(read(os.path.join(directory, SETTINGS_FILE)) == FRESH_SETTINGS,
          f"{SETTINGS_FILE} holds {read(os.path.join(directory, SETTINGS_FILE))!r}")

    # Each event in the order of the trace; a call another thread interrupts is split in two
    # lines, the first of which names it with its arguments.
    home = os.path.realpath(directory)
    temporary = f"{home}/.{SETTINGS_FILE}."
    place, name = re.escape(home), re.escape(SETTINGS_FILE)
    renamed = re.compile(rf'\d+ +renameat2\(\d+<{place}>, "\.{name}\.\w+", \d+<{place}>, '
                         rf'"{name}", RENAME_NOREPLACE\) = 0')
    events = []
    with open(trace, errors="replace") as f:
        for line in f:
            synced = re.match(r"\d+ +fsync\(\d+<([^>]*)>", line)
            if synced and synced.group(1).startswith(temporary):
                events.append("file synced")
            elif synced and synced.group(1) == home:
                events.append("directory synced")
            elif renamed.match(line):
                events.append("renamed")
            elif re.match(r'\d+ +write\(2<[^>]*>, "\d+\.\d{9}\\n"', line):
                events.append("first frame")
    check(events == ["file synced", "renamed", "first frame", "directory synced"],
          f"the start went {events}")


ICONS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets", "icons")


def icon_pixels(path):
    """A PNG's pixels as 32-bit ARGB values, as _NET_WM_ICON holds them."""
    rgba = subprocess.run(["convert", path, "-depth", "8", "RGBA:-"], check=True,
                          stdout=subprocess.PIPE).stdout
    return [rgba[i + 3] << 24 | rgba[i] << 16 | rgba[i + 1] << 8 | rgba[i + 2]
            for i in range(0, len(rgba), 4)]


def same_pixel(a, b):
    """The same ARGB pixel, but for Qt's keeping it with its colour premultiplied by its alpha,
    which rounds the colour of a pixel that is nearly transparent."""
    alpha = a >> 24
    return alpha == b >> 24 and all(
        abs(((a >> shift) & 255) * alpha - ((b >> shift) & 255) * alpha) <= 255
        for shift in (0, 8, 16))


# The sizes that the windows carry (the build's LORVANE_WINDOW_ICON_SIZES).
WINDOW_ICON_SIZES = [int(n) for n in os.environ["LORVANE_WINDOW_ICON_SIZES"].split(",")]


def icon_images(world, window):
    """The images of a window's _NET_WM_ICON by their sizes, or None without one."""
    prop = window.xwindow.get_full_property(world.dpy.intern_atom("_NET_WM_ICON"),
                                            Xatom.CARDINAL)
    if prop is None:
        return None
    values, images = list(prop.value), {}
    while len(values) >= 2:
        width, height = values[0], values[1]
        images[(width, height)] = [v & 0xFFFFFFFF for v in values[2:2 + width * height]]
        values = values[2 + width * height:]
    return images


def window_icon(world):
    """The main window carries the icon at the sizes that window managers read, for a title bar,
    a task list or a window switcher to choose from: pixel for pixel the installed files, and at
    32 pixels the program's own main icon. The package's other sizes are for the icon theme."""
    directory = world.program_dir()
    program, window = start_and_show(world, directory)
    images = icon_images(world, window)
    check(images is not None, "the main window has no _NET_WM_ICON")
    check(sorted(images) == [(n, n) for n in WINDOW_ICON_SIZES],
          f"the window's icon comes at {sorted(images)}, not at {WINDOW_ICON_SIZES}")
    for n in WINDOW_ICON_SIZES:
        # At 32 pixels the window keeps the program's own 16-colour main icon.
        name = os.path.join("..", "MainIcon.ico") if n == 32 else f"lorvane-{n}.png"
        shown, wanted = images[(n, n)], icon_pixels(os.path.join(ICONS, name))
        check(len(shown) == len(wanted) and all(same_pixel(a, b) for a, b in zip(shown, wanted)),
              f"the window's {n}-pixel icon is not {name}")
    world.close_and_expect_exit(program, window)


def icon_sent_once(world):
    """Every window that a window manager frames carries the icon, and the X server is sent it
    once for each: the main window, the About box (shown twice), the settings editor and a
    message box. The drop-down menus, which no window manager shows an icon for, are sent
    none."""
    atom = world.dpy.intern_atom("_NET_WM_ICON")
    writes = PropertyWrites(world.display_name, atom)
    try:
        program = world.start(os.path.join(world.program_dir(), "lorvane"), session_bus=True,
                              env=world.environment(DISPLAY=writes.display))
        window = world.wait_for_main_window(program)
        framed, carried = {}, {}

        def seen(name, shown):
            framed[f"{name} {shown.id:#x}"] = shown.id
            images = icon_images(world, shown)
            carried[name] = images and sorted(images)

        seen("main window", window)
        for name, title, call_up in (
                ("About box", ABOUT_TITLE, lambda: choose(world, window, "?")),
                ("settings editor", EDITOR_TITLE,
                 lambda: choose(world, window, "Настройка", "INI-файл", SETUP_ROWS)),
                ("About box again", ABOUT_TITLE, lambda: choose(world, window, "?")),
                ("message box", COPYRIGHT_CAPTION, lambda: window.click(213, 150, button=3))):
            call_up()
            shown = world.wait_for_window(title, program=program)
            seen(name, shown)
            shown.close_politely()
            world.wait_gone(shown)
        wanted = [(n, n) for n in WINDOW_ICON_SIZES]
        check(all(sizes == wanted for sizes in carried.values()),
              f"the windows carry the icon at {carried}, not at {wanted}")
        sent = {name: writes.sent(wid) for name, wid in framed.items()}
        check(all(n == 1 for n in sent.values()), f"the icon was sent {sent} times")
        others = writes.windows() - set(framed.values())
        check(not others, f"the icon was also sent for the windows {sorted(others)}")
        world.close_and_expect_exit(program, window)
    finally:
        writes.close()

def settings_kept(world):
    """Every other line of a settings file stays byte for byte; only the entry is cleaned."""
    directory = world.program_dir()
    before = ("; Настройки Лорвейна\r\n"
              "[Paths]\r\n"
              "Music=C:\\MUSIC\\\r\n"
              "\r\n"
              "[DIR]\r\n"
              "; плеер\r\n"
              "Other=1\r\n"
              "FullNameMPlayer=  C:\\ПЛЕЕР\\play.exe  \r\n"
              "Last=2\r\n"
              "[Other]\r\n"
              "FullNameMPlayer=ignored.exe\r\n").encode("cp1251")
    expected = before.replace("=  C:\\ПЛЕЕР\\play.exe  \r\n".encode("cp1251"),
                              "=C:\\ПЛЕЕР\\play.exe\r\n".encode("cp1251"))
    settings = os.path.join(directory, SETTINGS_FILE)
    with open(settings, "wb") as f:
        f.write(before)
    os.chmod(settings, 0o640)
    # A file system without modes of its own (FAT, NTFS without a user mapping) shows one mode for
    # every file: what it shows is what the new file must show.
    given = stat.S_IMODE(os.stat(settings).st_mode)
    program, window = start_and_show(world, directory)
    world.screenshot()
    after = read(settings)
    check(after == expected, f"{SETTINGS_FILE} became\n{after!r}\nexpected\n{expected!r}")
    mode = stat.S_IMODE(os.stat(settings).st_mode)
    check(mode == given, f"the settings file's mode became {mode:o}, not {given:o}")
    world.close_and_expect_exit(program, window)


def polite_close(world):
    """WM_DELETE_WINDOW, as a window manager's close button sends it, ends the program with 0."""
    directory = world.program_dir()
    program, window = start_and_show(world, directory)
    world.screenshot()
    world.close_and_expect_exit(program, window)
    check(not window.viewable(), "the main window is still on screen")


def read_only_settings(world):
    """A settings file that may not be written: the error box, then the program runs on."""
    directory = world.program_dir()
    settings = os.path.join(directory, SETTINGS_FILE)
    content = b"[DIR]\r\nFullNameMPlayer=  Foo.exe  \r\n"
    with open(settings, "wb") as f:
        f.write(content)
    os.chmod(settings, 0o444)
    program = world.start(os.path.join(directory, "lorvane"), session_bus=True)
    window = dismiss_error_box(world, program)
    check(read(settings) == content, f"the read-only file changed to {read(settings)!r}")
    # The rest of start-up after the failed write is skipped: no data directories.
    for name in DATA_DIRECTORIES:
        check(not os.path.exists(os.path.join(directory, name)), f"{name} was created")
    world.close_and_expect_exit(program, window)


TESTS = {
    "FirstStart": first_start,
    "SettingsSyncedAroundFirstFrame": settings_synced_around_first_frame,
    "SettingsKept": settings_kept,
    "PoliteClose": polite_close,
    "WindowIcon": window_icon,
    "IconSentOnce": icon_sent_once,
    "ReadOnlySettings": read_only_settings,
}

if __name__ == "__main__":
    sys.exit(run_tests(TESTS, sys.argv))
