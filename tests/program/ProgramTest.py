# SPDX-FileCopyrightText: 2026 Lorvane developers
# SPDX-License-Identifier: MIT
"""Whole-program runs of the real binary under Xvfb, one test per name.

Usage: /usr/bin/python3 ProgramTest.py <lorvane binary> <screenshot directory> <test name>
"""

import glob
import os
import pwd
import random
import re
import shlex
import shutil
import stat
import subprocess
import sys
import time

sys.dont_write_bytecode = True  # nothing of the run lands in the source tree

from Xlib import X, Xatom

from Harness import (ABOUT_TITLE, APPLICATION_TITLE, EDITOR_TITLE, STEP_TIMEOUT, TestSkipped,
                     Window, check, describe_difference, menu_bar_items, menu_rows, run_tests,
                     snapshot, wait_until, write_bmp)
from SourceFacts import LAUNCH_COMMANDS, MENU_ROWS, SETTINGS_FILE
from XdndSource import drop_text

FRESH_SETTINGS = b"[DIR]\r\nFullNameMPlayer=MPlayer.exe\r\n"
DATA_DIRECTORIES = ("MIDI", "PHOTO", "TEXT")

# The menu bar from left to right, and the visible rows of the two menus that the tests open.
BAR = {"Работа": 0, "Справочники": 1, "Настройка": 2, "?": 3}
WORK_ROWS = {"Список  по исполнителям": 0, "Фильтрация": 1, "Выходные формы (принтер,экран)": 2}
SETUP_ROWS = {"Список обработчиков": 0, "INI-файл": 1}


def start_and_show(world, program_dir, faketime=None):
    program = world.start(os.path.join(program_dir, "lorvane"), faketime=faketime,
                          session_bus=True)
    window = world.wait_for_main_window(program)
    program.shown = time.monotonic()
    return program, window


def choose(world, window, top_item, row=None, rows=None):
    """Picks a menu command with the mouse, as a user does."""
    def bar_drawn():
        items, _ = menu_bar_items(world, window)
        return items if len(items) == len(BAR) else None

    # The window is mapped before it is painted; the bar is read once its captions are drawn.
    items = wait_until(bar_drawn, timeout=3)
    check(items, f"the menu bar shows {menu_bar_items(world, window)[0]}, not {len(BAR)} items")
    before = world.windows()
    window.click(*items[BAR[top_item]])
    if row is None:
        return
    popup = world.wait_for_new_window(before)

    def drawn():
        found = menu_rows(world, popup)
        return found if len(found) == len(rows) else None

    # The menu is mapped before it is painted; its rows are read once they are drawn.
    found = wait_until(drawn, timeout=3)
    check(found, f"the {top_item} menu shows rows {menu_rows(world, popup)}, "
                 f"expected {len(rows)}")
    world.screenshot("menu")
    popup.click(*found[rows[row]])
    world.wait_gone(popup)


def read(path):
    with open(path, "rb") as f:
        return f.read()


# --- start-up and settings ------------------------------------------------------------------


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


def window_icon(world):
    """The main window carries the icon at every size that the package installs, for a task
    switcher or a scaled title bar to choose from: pixel for pixel the installed files, and at 32
    pixels the program's own main icon."""
    directory = world.program_dir()
    program, window = start_and_show(world, directory)
    prop = window.xwindow.get_full_property(world.dpy.intern_atom("_NET_WM_ICON"),
                                            Xatom.CARDINAL)
    check(prop is not None, "the main window has no _NET_WM_ICON")
    values, images = list(prop.value), {}
    while len(values) >= 2:
        width, height = values[0], values[1]
        images[(width, height)] = [v & 0xFFFFFFFF for v in values[2:2 + width * height]]
        values = values[2 + width * height:]
    sizes = sorted(int(n[len("lorvane-"):-len(".png")]) for n in os.listdir(ICONS)
                   if n.endswith(".png"))
    check(sorted(images) == [(n, n) for n in sizes],
          f"the window's icon comes at {sorted(images)}, the package's at {sizes}")
    for n in sizes:
        # At 32 pixels the window keeps the program's own 16-colour main icon.
        name = os.path.join("..", "MainIcon.ico") if n == 32 else f"lorvane-{n}.png"
        shown, wanted = images[(n, n)], icon_pixels(os.path.join(ICONS, name))
        check(len(shown) == len(wanted) and all(same_pixel(a, b) for a, b in zip(shown, wanted)),
              f"the window's {n}-pixel icon is not {name}")
    world.close_and_expect_exit(program, window)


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


def second_start(world):
    """A second start while the first runs ends at once, silently, and touches nothing."""
    directory = world.program_dir()
    first, window = start_and_show(world, directory)
    before = snapshot(directory)
    windows_before = {w.id for w in world.windows()}
    started = time.monotonic()
    second = world.start(os.path.join(directory, "lorvane"), session_bus=True)
    code = second.wait(1.0)
    took = time.monotonic() - started
    check(code is not None, "the second start still runs after a second")
    check(code == 0, f"the second start ended with code {code}\n{second.log()}")
    check(snapshot(directory) == before,
          "the second start changed the program directory:\n"
          + describe_difference(before, snapshot(directory)))
    check({w.id for w in world.windows()} == windows_before, "the second start showed a window")
    world.screenshot()
    check(first.running(), "the first instance ended")
    print(f"second start ended after {took:.3f} s")
    world.close_and_expect_exit(first, window)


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
    box = world.wait_for_window(APPLICATION_TITLE, dialog=True, program=program)
    world.screenshot()
    box.close_politely()
    world.wait_gone(box)
    window = world.wait_for_main_window(program)
    check(program.running(), "the program ended after the error box")
    check(read(settings) == content, f"the read-only file changed to {read(settings)!r}")
    # The rest of start-up after the failed write is skipped: no data directories.
    for name in DATA_DIRECTORIES:
        check(not os.path.exists(os.path.join(directory, name)), f"{name} was created")
    world.close_and_expect_exit(program, window)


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


# --- menu commands --------------------------------------------------------------------------

SIBLING = """#!/bin/sh
printf '%s\\n' "$0" "$#" > '{marker}'
"""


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


def settings_editor(world):
    """"Настройка" → "INI-файл": typed text and OK write the file, with CR LF line ends."""
    directory = world.program_dir()
    settings = os.path.join(directory, SETTINGS_FILE)
    program, window = start_and_show(world, directory)
    choose(world, window, "Настройка", "INI-файл", SETUP_ROWS)
    editor = world.wait_for_window(EDITOR_TITLE, program=program)
    _, _, width, height = editor.geometry()
    # The memo and the OK button where the dialog's layout puts them, in proportion.
    editor.click(round(width * (8 + 337 / 2) / 359), round(height * (32 + 225 / 2) / 310))
    world.xdotool("key", "--clearmodifiers", "ctrl+End")
    # xdotool types a newline as Linefeed, which is no Enter key; Return is pressed by name.
    world.xdotool("type", "--delay", "20", "[Notes]")
    world.xdotool("key", "Return")
    world.xdotool("type", "--delay", "20", "Seen=yes")
    time.sleep(0.2)
    world.screenshot()
    editor.click(round(width * (88 + 77 / 2) / 359), round(height * (268 + 27 / 2) / 310))
    world.wait_gone(editor)
    # The dialog is hidden first and the text written after it.
    wait_until(lambda: b"Seen=yes" in read(settings), timeout=3)
    written = read(settings)
    check(written.startswith(FRESH_SETTINGS) and b"[Notes]\r\nSeen=yes" in written,
          f"after OK the file holds {written!r}")
    check(b"\n" not in written.replace(b"\r\n", b""), f"a line end without CR in {written!r}")
    check(program.running() and window.viewable(), "the editor's OK ended the program")
    world.close_and_expect_exit(program, window)


# --- the editor's clipboard and size limit ---------------------------------------------------

EDITOR_LIMIT = 32758  # bytes of the saved file that the editor opens


def open_editor(world, program, window):
    choose(world, window, "Настройка", "INI-файл", SETUP_ROWS)
    return world.wait_for_window(EDITOR_TITLE, program=program)


def click_in_editor(editor, x, y, w, h):
    """A click on the centre of a control of the dialog's layout, in proportion."""
    _, _, width, height = editor.geometry()
    editor.click(round(width * (x + w / 2) / 359), round(height * (y + h / 2) / 310))


def clipboard_paste(characters, loops, taken):
    """Ctrl+V of a text offered by xclip, which serves `loops` requests and exits; then OK, and a
    second opening of the file, which must succeed."""

    def test(world):
        directory = world.program_dir()
        settings = os.path.join(directory, SETTINGS_FILE)
        line = "Строка текста для вставки\n"
        text = (line * (characters // len(line) + 1))[:characters]
        offered = os.path.join(world.root, "clipboard.txt")
        with open(offered, "w", encoding="utf-8") as f:
            f.write(text)
        program, window = start_and_show(world, directory)
        # -quiet keeps xclip in the foreground, so that its end shows the request it served.
        owner = world.start(["xclip", "-quiet", "-selection", "clipboard", "-loops", str(loops),
                             offered])
        check(wait_until(lambda: b"Waiting for" in read(owner.log_path), timeout=5),
              f"xclip did not take the clipboard:\n{owner.log()}")
        editor = open_editor(world, program, window)
        click_in_editor(editor, 8, 32, 337, 225)
        world.xdotool("key", "--clearmodifiers", "ctrl+End")
        world.xdotool("key", "--clearmodifiers", "ctrl+v")
        if loops == 1:
            check(owner.wait(5) is not None, "the one-shot clipboard owner was never asked")
        time.sleep(0.5)
        check(program.running(), f"the paste ended the program (code {program.process.returncode})"
                                 f"\n{program.log()}")
        world.screenshot("pasted")
        click_in_editor(editor, 88, 268, 77, 27)
        world.wait_gone(editor)
        pasted = FRESH_SETTINGS + text.replace("\n", "\r\n").encode("cp1251")
        expected = pasted if taken else FRESH_SETTINGS
        check((len(pasted) <= EDITOR_LIMIT) == taken, "the row's text does not fit its outcome")
        wait_until(lambda: read(settings) == expected, timeout=3)
        written = read(settings)
        check(written == expected,
              f"after OK the file holds {len(written)} bytes, expected {len(expected)}")

        choose(world, window, "Настройка", "INI-файл", SETUP_ROWS)

        def opened():
            boxes = [w for w in world.titled(APPLICATION_TITLE) if w.is_dialog()]
            return boxes or world.titled(EDITOR_TITLE)

        shown = wait_until(opened)
        world.screenshot()
        check(shown and shown[0].title() == EDITOR_TITLE,
              f"the second opening showed {shown} instead of the editor")
        editor = shown[0]
        editor.close_politely()
        world.wait_gone(editor)
        check(read(settings) == expected, "closing the second opening changed the file")
        world.close_and_expect_exit(program, window)

    return test


def one_shot_drop(characters, taken):
    """A text dragged from another program whose data serves one request, dropped on the box;
    then OK, and a second opening of the file."""

    def test(world):
        directory = world.program_dir()
        settings = os.path.join(directory, SETTINGS_FILE)
        text = ("Перетащено\n" * (characters // 11 + 1))[:characters]
        program, window = start_and_show(world, directory)
        editor = open_editor(world, program, window)
        left, top, width, height = editor.geometry()
        # Below the file's two lines, so that the drop lands at the end of the text.
        x = left + round(width * (8 + 337 / 2) / 359)
        y = top + round(height * (32 + 225 * 0.8) / 310)
        dropped = drop_text(world.display_name, editor.id, x, y, text, serve=1)
        time.sleep(0.3)
        check(program.running(), f"the drop ended the program (code {program.process.returncode})"
                                 f"\n{program.log()}")
        check(dropped.status, "the box did not take the drag")
        check(dropped.requests == 1, f"the drop asked for the text {dropped.requests} times")
        check(dropped.finished == taken,
              f"the drop was reported {'taken' if dropped.finished else 'refused'}")
        world.screenshot("dropped")
        click_in_editor(editor, 88, 268, 77, 27)
        world.wait_gone(editor)
        pasted = FRESH_SETTINGS + text.replace("\n", "\r\n").encode("cp1251")
        check((len(pasted) <= EDITOR_LIMIT) == taken, "the row's text does not fit its outcome")
        expected = pasted if taken else FRESH_SETTINGS
        wait_until(lambda: read(settings) == expected, timeout=3)
        written = read(settings)
        check(written == expected,
              f"after OK the file holds {len(written)} bytes, expected {len(expected)}")
        editor = open_editor(world, program, window)
        editor.close_politely()
        world.wait_gone(editor)
        world.close_and_expect_exit(program, window)

    return test


def move_at_the_limit(world):
    """A word dragged to another place inside a box at the size limit moves: the text does not
    grow."""
    directory = world.program_dir()
    settings = os.path.join(directory, SETTINGS_FILE)
    head = b"Alpha Beta\r\n"
    body = (b"x" * 78 + b"\r\n") * (EDITOR_LIMIT // 80 + 1)
    before = head + body[: EDITOR_LIMIT - len(head) - 1] + b"x"
    check(len(before) == EDITOR_LIMIT, "the test's file is not at the limit")
    with open(settings, "wb") as f:
        f.write(before)
    program, window = start_and_show(world, directory)
    with open(settings, "wb") as f:
        f.write(before)  # the start added its entry; the file is put back at the limit
    editor = open_editor(world, program, window)
    left, top, _, _ = editor.geometry()
    # "Alpha" on the box's first line, then the end of that line.
    word = (left + 8 + 16, top + 32 + 8)
    line_end = (left + 8 + 200, top + 32 + 8)
    world.xdotool("mousemove", "--sync", *map(str, word))
    world.xdotool("click", "--repeat", "2", "--delay", "80", "1")
    time.sleep(1.0)  # past the double-click time, so that the press is no third click
    world.xdotool("mousedown", "1")
    for step in range(1, 11):
        x = word[0] + (line_end[0] - word[0]) * step // 10
        world.xdotool("mousemove", "--sync", str(x), str(word[1]))
        time.sleep(0.05)
    world.xdotool("mouseup", "1")
    time.sleep(0.3)
    world.screenshot("moved")
    click_in_editor(editor, 88, 268, 77, 27)
    world.wait_gone(editor)
    expected = b" BetaAlpha\r\n" + before[len(head):]
    wait_until(lambda: read(settings) == expected, timeout=3)
    written = read(settings)
    check(written == expected, f"after the move and OK the file begins {written[:24]!r}")
    world.close_and_expect_exit(program, window)


# --- dates ----------------------------------------------------------------------------------

REMINDER_CAPTION = "lorvane"  # the executable's file name


def reminder(date, expected):
    def test(world):
        directory = world.program_dir()
        program, window = start_and_show(world, directory, faketime=f"{date} 10:00:00")
        if expected:
            box = world.wait_for_window(REMINDER_CAPTION, timeout=6, program=program)
            came = time.monotonic()
            world.screenshot()
            # The one-shot timer of 2000 ms is armed at the end of start-up, just before the
            # window is shown: not before two seconds from the start, not long after the showing.
            since_start, since_shown = came - program.started, came - program.shown
            check(since_start >= 1.9, f"the reminder came {since_start:.2f} s after the start")
            check(since_shown <= 2.6, f"the reminder came {since_shown:.2f} s after the showing")
            box.close_politely()
            world.wait_gone(box)
        else:
            time.sleep(4)
            world.screenshot()
            check(world.titled(REMINDER_CAPTION) == [], "a reminder came")
            check(len(world.windows()) == 1, f"windows on screen: {world.windows()}")
        world.close_and_expect_exit(program, window)

    return test


DAY_COLOUR = (13, 201, 87)


def day_picture(date, file_name, expected, size=(40, 30)):
    """The picture of the day fills the window below the menu bar, or the built-in one stays."""

    def test(world):
        directory = world.program_dir()
        write_bmp(os.path.join(directory, file_name), *size, DAY_COLOUR)
        program, window = start_and_show(world, directory, faketime=f"{date} 10:00:00")
        left, top, width, height = window.geometry()
        scale = width / 427
        bar = height - 252 * scale
        points = [(left + round(width * fx), top + round(bar + 252 * scale * fy))
                  for fx in (0.05, 0.3, 0.5, 0.7, 0.95) for fy in (0.05, 0.5, 0.95)]

        def matching():
            picture = world.grab()
            return [p for p in points
                    if all(abs(a - b) <= 8 for a, b in zip(picture.rgb(*p), DAY_COLOUR))]

        # Once the window is painted: all of it at once when the picture is there.
        wait_until(lambda: len(matching()) == len(points), timeout=1.5 if expected else 0.5)
        world.screenshot()
        found = matching()
        if expected:
            check(len(found) == len(points),
                  f"the day picture is not shown at {sorted(set(points) - set(found))}")
        else:
            check(len(found) < len(points) // 2,
                  f"{file_name} is shown on {date}, where the built-in picture belongs")
        world.close_and_expect_exit(program, window)

    return test


# --- message boxes: placement, size and plain text ----------------------------------------------

SCREEN_CENTRE = (512, 384)  # of the harness's 1024 × 768 screen
START_FAILURE_CAPTION = "Error"
COPYRIGHT_CAPTION = "Information"


def start_openbox(world):
    """Debian's openbox as the plain window manager of the world's screen, up and managing."""
    config = os.path.join(world.own, "openbox")
    os.makedirs(config, exist_ok=True)
    # Debian's own configuration, read from where the package puts it.
    rc_path = "/etc/xdg/openbox/rc.xml"
    env = world.environment(HOME=world.own, XDG_CONFIG_HOME=config, XDG_CACHE_HOME=config,
                            XDG_DATA_HOME=config)
    # Openbox names itself on the root window (_NET_SUPPORTING_WM_CHECK) while it is still
    # starting; a window mapped then can stay unmanaged and unmapped, its map request read into
    # openbox's own queue before its main loop watches it. The startup command runs only once the
    # windows already there are managed and the loop is about to run.
    ready = os.path.join(world.own, "openbox-ready")
    world.start(["openbox", "--sm-disable", "--config-file", rc_path,
                 "--startup", "touch " + shlex.quote(ready)], env=env)
    check(wait_until(lambda: os.path.exists(ready), timeout=3 * STEP_TIMEOUT),
          "openbox did not start")


def clients(world):
    """The program's top-level windows: the manager's client list, or the mapped root children."""
    root = world.dpy.screen().root
    listed = root.get_full_property(world.dpy.intern_atom("_NET_CLIENT_LIST"), Xatom.WINDOW)
    if listed is None:
        return world.windows()
    found = []
    for wid in listed.value:
        window = Window(world, world.dpy.create_resource_object("window", wid))
        if window.viewable():
            found.append(window)
    return found


def wait_for_client(world, title, program, timeout=3 * STEP_TIMEOUT):
    # A window manager starting beside a loaded machine's other tests can take a while to frame
    # the first window; only a window that never comes fails.
    def look():
        check(program.running(), f"the program ended while waiting for {title!r}")
        return next((w for w in clients(world) if w.title() == title), None)

    window = wait_until(look, timeout)
    check(window is not None, f"no window titled {title!r}; windows: {clients(world)}, "
                              f"on the screen: {world.windows()}")
    return window


def frame_of(world, window):
    """Left, top, width and height of a window with the frame its manager gave it, if any."""
    left, top, width, height = window.geometry()
    extents = window.xwindow.get_full_property(world.dpy.intern_atom("_NET_FRAME_EXTENTS"),
                                               Xatom.CARDINAL)
    if extents is None:
        return left, top, width, height
    el, er, et, eb = extents.value
    return left - el, top - et, width + el + er, height + et + eb


def settled_frame(world, window):
    """The frame once the window has stopped moving (a manager places and decorates it late)."""
    last = [None]

    def still():
        now = frame_of(world, window)
        same = now == last[0]
        last[0] = now
        return same

    wait_until(still, timeout=3, interval=0.2)
    return last[0]


def open_boxes(world, directory):
    """The main window, then the reminder, the copyright box and the start-failure box one after
    the other, each closed once measured: yields the caption, the window and the frame of each."""
    program = world.start(os.path.join(directory, "lorvane"), faketime="2026-11-25 10:00:00",
                            session_bus=True)
    window = wait_for_client(world, APPLICATION_TITLE, program)
    yield "main window", window, settled_frame(world, window)
    for caption, call_up in (
            (REMINDER_CAPTION, lambda: None),
            (COPYRIGHT_CAPTION, lambda: window.click(213, 150, button=3)),
            (START_FAILURE_CAPTION,
             lambda: choose(world, window, "Работа", "Список  по исполнителям", WORK_ROWS))):
        call_up()
        box = wait_for_client(world, caption, program)
        frame = settled_frame(world, box)
        yield caption, box, frame
        box.close_politely()
        world.wait_gone(box)
    world.close_and_expect_exit(program, window)


def boxes_centred(manager):
    """Every message box stands in the middle of the screen, its frame included, as the main
    window does."""

    def test(world):
        if manager:
            start_openbox(world)
        directory = world.program_dir()
        off = []
        for caption, _, (left, top, width, height) in open_boxes(world, directory):
            world.screenshot(caption.replace(" ", "-"))
            centre = (left + width / 2, top + height / 2)
            print(f"{caption!r}: frame {width} x {height} at {left}, {top}, centre {centre}")
            if any(abs(c - s) > 1 for c, s in zip(centre, SCREEN_CENTRE)):
                off.append(f"{caption!r} centred at {centre}")
        check(not off, "boxes off the screen's centre " + f"{SCREEN_CENTRE}: " + "; ".join(off))

    return test


# --- files of gigabytes -----------------------------------------------------------------------

def huge_day_picture(size):
    """A day picture of gigabytes (sparse): the error box, no crash, the program runs on."""

    def test(world):
        directory = world.program_dir()
        picture = os.path.join(directory, "S05.BMP")
        write_bmp(picture, 40, 30, DAY_COLOUR)
        os.truncate(picture, size)
        program = world.start(os.path.join(directory, "lorvane"), faketime="2026-03-05 10:00:00")
        box = world.wait_for_window(APPLICATION_TITLE, dialog=True, program=program)
        world.screenshot()
        box.close_politely()
        world.wait_gone(box)
        window = world.wait_for_main_window(program)
        check(program.running(), "the program ended after the error box")
        world.close_and_expect_exit(program, window)

    return test


def start_session_bus(world):
    """A private session bus, through which the accessibility bus starts when asked for."""
    path = os.path.join(world.own, "session-bus")
    world.start(["dbus-daemon", "--session", "--nofork", "--nopidfile",
                 f"--address=unix:path={path}"])
    check(wait_until(lambda: os.path.exists(path)), "the session bus did not start")
    return f"unix:path={path}"


def alert_labels(world, address, caption):
    """The texts of the program's alert boxes with this caption, as a screen reader reads them,
    each with the left, top, width and height of its label on the screen."""
    os.environ.update(DBUS_SESSION_BUS_ADDRESS=address, DISPLAY=world.display_name)
    import gi
    gi.require_version("Atspi", "2.0")
    from gi.repository import Atspi
    Atspi.init()
    desktop = Atspi.get_desktop(0)
    found = []
    for a in range(desktop.get_child_count()):
        application = desktop.get_child_at_index(a)
        for w in range(application.get_child_count() if application else 0):
            box = application.get_child_at_index(w)
            if box is None or box.get_role() != Atspi.Role.ALERT or box.get_name() != caption:
                continue
            for c in range(box.get_child_count()):
                child = box.get_child_at_index(c)
                if (child is not None and child.get_role() == Atspi.Role.LABEL
                        and child.get_name()):
                    e = child.get_extents(Atspi.CoordType.SCREEN)
                    found.append((child.get_name(), (e.x, e.y, e.width, e.height)))
    return found


def alert_texts(world, address, caption):
    return [text for text, _ in alert_labels(world, address, caption)]


def inked_rows(picture, left, top, width, height):
    """How many rows from the first to the last that holds a dark pixel within the rectangle."""
    rows = [y for y in range(top, top + height)
            if any(picture.dark(x, y) for x in range(left, left + width))]
    return rows[-1] - rows[0] + 1 if rows else 0


def reminder_on_one_line(world):
    """The reminder's text stands on one line, as the copyright notice's does."""
    address = start_session_bus(world)
    directory = world.program_dir()
    env = world.environment(DBUS_SESSION_BUS_ADDRESS=address, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
    program = world.start(["faketime", "2026-11-25 10:00:00", os.path.join(directory, "lorvane")],
                          env=env)
    window = world.wait_for_main_window(program)
    heights = {}
    for caption, call_up in ((REMINDER_CAPTION, lambda: None),
                             (COPYRIGHT_CAPTION, lambda: window.click(213, 150, button=3))):
        call_up()
        box = world.wait_for_window(caption, program=program)
        labels = wait_until(lambda: alert_labels(world, address, caption))
        check(labels and len(labels) == 1, f"the {caption!r} box has the labels {labels}")
        time.sleep(0.3)
        picture = world.screenshot(caption)
        heights[caption] = inked_rows(picture, *labels[0][1])
        box.close_politely()
        world.wait_gone(box)
    print(f"inked rows of the texts: {heights}")
    check(heights[REMINDER_CAPTION] <= heights[COPYRIGHT_CAPTION] + 3,
          f"the reminder's text takes {heights[REMINDER_CAPTION]} rows, the one line of the "
          f"copyright notice {heights[COPYRIGHT_CAPTION]}")
    world.close_and_expect_exit(program, window)


def start_failure_text_plain(world):
    """From a directory whose name looks like markup, the start-failure box shows it as it is."""
    address = start_session_bus(world)
    directory = world.program_dir("g<i>x")
    env = world.environment(DBUS_SESSION_BUS_ADDRESS=address, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
    program = world.start(os.path.join(directory, "lorvane"), env=env)
    window = world.wait_for_main_window(program)
    choose(world, window, "Работа", "Список  по исполнителям", WORK_ROWS)
    box = world.wait_for_window(START_FAILURE_CAPTION, program=program)
    world.screenshot()
    expected = ("ОШИБКА ЗАПУСКА : Z:" + directory.replace("/", "\\")
                + "\\Artlist.exe  (КодОшибки=2)")
    texts = wait_until(lambda: alert_texts(world, address, START_FAILURE_CAPTION))
    check(texts == [expected], f"the box reads {texts}, not [{expected!r}]")
    box.close_politely()
    world.wait_gone(box)
    world.close_and_expect_exit(program, window)


def text_ink(picture, left, top, width, height):
    """The darkness below the paper (the commonest colour) summed over a rectangle of the
    screen: a text broken into lines leaves about the ink it leaves on one line, one cut off
    less."""
    def grey(rgb):
        return 0.299 * rgb[0] + 0.587 * rgb[1] + 0.114 * rgb[2]

    greys = [grey(picture.rgb(x, y)) for y in range(top, top + height)
             for x in range(left, left + width)]
    paper = max(set(greys), key=greys.count)
    return sum(max(0.0, paper - g) for g in greys)


def long_path_shown_whole(length):
    """The start-failure box from a program directory whose box text is `length` characters
    long (255: the text cut there), one run without blanks: on a 1024 × 768 and an 800 × 600
    screen the box stands in the middle of the screen, its text reads whole and leaves the ink
    that it leaves on one line on a screen wide enough for one."""

    def test(world):
        # The text: "ОШИБКА ЗАПУСКА : ", "Z:", the directory, "\Artlist.exe", "  (КодОшибки=2)".
        size = (230 if length == 255 else length - 46) - len(world.root) - 1
        name = ("очень_длинный_каталог/" * 20)[:size]
        name = name[:-1] + "x" if name.endswith("/") else name
        os.makedirs(os.path.join(world.root, os.path.dirname(name)), exist_ok=True)
        directory = world.program_dir(name)
        expected = ("ОШИБКА ЗАПУСКА : Z:" + directory.replace("/", "\\")
                    + "\\Artlist.exe  (КодОшибки=2)")[:255]
        check(len(expected) == length, f"a text of {len(expected)} characters, not {length}")
        inks = {}
        address = None
        for screen in ("2400x768", "1024x768", "800x600"):
            world.use_screen(screen)
            # One session bus, and with it one accessibility bus, for the whole test: the
            # reader's end of it is made once for the test process.
            address = address or start_session_bus(world)
            env = world.environment(DBUS_SESSION_BUS_ADDRESS=address,
                                    QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
            program = world.start(os.path.join(directory, "lorvane"), env=env)
            window = world.wait_for_main_window(program)
            choose(world, window, "Работа", "Список  по исполнителям", WORK_ROWS)
            box = world.wait_for_window(START_FAILURE_CAPTION, program=program)
            labels = wait_until(lambda: alert_labels(world, address, START_FAILURE_CAPTION))
            check(labels and len(labels) == 1, f"the box has the labels {labels}")
            text, (left, top, width, height) = labels[0]
            check(text == expected, f"the box reads {text!r}, not {expected!r}")
            time.sleep(0.3)
            picture = world.screenshot(screen)
            screen_width, screen_height = (int(v) for v in screen.split("x"))
            bx, by, bw, bh = box.geometry()
            print(f"{screen}: box {bw} x {bh} at {bx}, {by}; text {width} x {height}")
            check(0 <= left and left + width <= screen_width and 0 <= top
                  and top + height <= screen_height, f"the text stands off the {screen} screen")
            check(abs(bx + bw / 2 - screen_width / 2) <= 1
                  and abs(by + bh / 2 - screen_height / 2) <= 1,
                  f"the box is not in the middle of the {screen} screen")
            inks[screen] = text_ink(picture, left, top, width, height)
            box.close_politely()
            world.wait_gone(box)
            world.close_and_expect_exit(program, window)
        whole = inks["2400x768"]
        print("ink against one line: "
              + ", ".join(f"{s} {ink / whole:.4f}" for s, ink in inks.items()))
        for screen in ("1024x768", "800x600"):
            check(abs(inks[screen] / whole - 1) <= 0.02,
                  f"on the {screen} screen the text leaves {inks[screen] / whole:.1%} of the ink "
                  "it leaves on one line: letters are cut off")

    return test


# --- program directory, launch and instance lock under a hostile neighbour ------------------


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


def expect_refused_second_start(world, first, directory, command, env):
    """A start of the same program directory beside a running first one: code 0 at once, no
    window, nothing changed."""
    before = snapshot(directory)
    windows_before = {w.id for w in world.windows()}
    second = world.start(command, env=env)
    code = second.wait(2.0)
    check(code is not None, f"a second start ({' '.join(command)}) still runs after 2 s")
    check(code == 0, f"the second start ended with code {code}\n{second.log()}")
    check(snapshot(directory) == before,
          "the second start changed the program directory:\n"
          + describe_difference(before, snapshot(directory)))
    check({w.id for w in world.windows()} == windows_before, "the second start showed a window")
    check(first.running(), "the first instance ended")


def one_instance_whatever_the_environment(world):
    """Started again with another XDG_RUNTIME_DIR, and without one: each start ends at once."""
    directory = world.program_dir()
    first, window = start_and_show(world, directory)
    other_runtime = os.path.join(world.own, "runtime-other")
    os.mkdir(other_runtime, 0o700)
    without = world.environment()
    del without["XDG_RUNTIME_DIR"]
    for env in (world.environment(XDG_RUNTIME_DIR=other_runtime), without):
        expect_refused_second_start(world, first, directory, [os.path.join(directory, "lorvane")],
                                    env)
    world.close_and_expect_exit(first, window)


class OtherUser:
    """An unprivileged user of this machine, made up for one test: a uid that no account has,
    with a home and a runtime directory of its own.

    The machine's root directory may be closed to other users (on the test machines it is 0700),
    so the user keeps CAP_DAC_READ_SEARCH alone: it reads and lists as a user of an ordinary
    machine with world-readable system directories does, and writes only where the mode bits let
    it. Qt tests its plug-in directory with access(), which ignores that capability, so it is
    named; and the test's own X server lets any local user in.
    """

    def __init__(self, world):
        if os.geteuid() != 0:
            raise TestSkipped("another user can only be made by root")
        while True:
            self.uid = random.randrange(50000, 60000)
            try:
                pwd.getpwuid(self.uid)
                continue
            except KeyError:
                pass
            if not os.path.lexists(self.lock_directory()):
                break
        # The world is private to root; the other user must reach what is shared with it.
        os.chmod(world.root, 0o755)
        self.world = world
        self.home = os.path.join(world.root, f"home-{self.uid}")
        self.runtime = os.path.join(self.home, "runtime")
        os.makedirs(self.runtime)
        os.chmod(self.runtime, 0o700)
        for path in (self.home, self.runtime):
            os.chown(path, self.uid, self.uid)
        self.plugins = sorted(glob.glob("/usr/lib/*/qt6/plugins"))
        world.dpy.set_access_control(X.DisableAccess)
        world.dpy.sync()

    def lock_directory(self):
        """Where older builds kept the user's instance locks when no runtime directory was set."""
        return f"/tmp/lorvane-{self.uid}"

    def command(self, program):
        return ["setpriv", f"--reuid={self.uid}", f"--regid={self.uid}", "--clear-groups",
                "--inh-caps=+dac_read_search", "--ambient-caps=+dac_read_search", "--", program]

    def environment(self, runtime=True):
        env = self.world.environment(HOME=self.home, XDG_RUNTIME_DIR=self.runtime,
                                     QT_PLUGIN_PATH=":".join(self.plugins))
        if not runtime:
            del env["XDG_RUNTIME_DIR"]
        return env

    def own(self, top):
        for here, dirs, files in os.walk(top):
            for name in [here] + [os.path.join(here, n) for n in dirs + files]:
                os.chown(name, self.uid, self.uid)


def lock_not_planted_by_another_user(world):
    """Another user makes /tmp/lorvane-<uid> a link before the user's first start: the user's
    second start still ends at once."""
    user = OtherUser(world)
    planted = user.lock_directory()
    # Qt makes a runtime directory of its own when the environment names none; for a uid without
    # an account it is this one.
    qt_runtime = "/tmp/runtime-"
    qt_runtime_was_there = os.path.lexists(qt_runtime)
    os.symlink(world.own, planted)
    try:
        directory = world.program_dir()
        user.own(directory)
        program = os.path.join(directory, "lorvane")
        first = world.start(user.command(program), env=user.environment(runtime=False))
        window = world.wait_for_main_window(first)
        expect_refused_second_start(world, first, directory, user.command(program),
                                    user.environment(runtime=False))
        world.close_and_expect_exit(first, window)
    finally:
        os.remove(planted)
        if not qt_runtime_was_there and os.path.isdir(qt_runtime):
            shutil.rmtree(qt_runtime, ignore_errors=True)


def two_users_one_directory(world):
    """One program directory, two users: whoever starts second ends at once, either way round."""
    user = OtherUser(world)
    directory = world.program_dir()
    user.own(directory)
    program = os.path.join(directory, "lorvane")
    as_user = (user.command(program), user.environment())
    as_root = ([program], world.environment())
    for first_start, second_start in ((as_user, as_root), (as_root, as_user)):
        first = world.start(first_start[0], env=first_start[1])
        # Root is held to the mode bits of the user's settings file and so shows "Unable to write
        # to" first: the instance runs all the same.
        world.wait_for_window(APPLICATION_TITLE, program=first)
        expect_refused_second_start(world, first, directory, *second_start)
        for box in [w for w in world.titled(APPLICATION_TITLE) if w.is_dialog()]:
            box.close_politely()
            world.wait_gone(box)
        world.close_and_expect_exit(first, world.wait_for_main_window(first))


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


def caption_ink(picture, frame, inner):
    """The first and last column of a frame's title bar where its caption is drawn. Columns with
    a colour apart from the bar's own (the commonest one of its row) in any row of the bar are
    inked; they group into the icon at the left, the caption, and the buttons at the right."""
    left, top, width, _ = frame
    inked = [False] * width
    for y in range(top + 2, inner[1] - 2):
        row = [picture.rgb(x, y) for x in range(left, left + width)]
        background = max(set(row), key=row.count)
        for i, rgb in enumerate(row):
            inked[i] = inked[i] or sum(abs(a - b) for a, b in zip(rgb, background)) > 90
    groups = []
    for i, flag in enumerate(inked):
        if not flag:
            continue
        if groups and i - groups[-1][1] <= 6:
            groups[-1][1] = i
        else:
            groups.append([i, i])
    check(len(groups) >= 3, f"no icon, caption and buttons in the title bar: {groups}")
    return groups[1][0], groups[-2][1]


def caption_whole(world):
    """A box with a short text is still as wide as its caption needs in the title bar: openbox
    draws it as whole as in the main window's, not cut in the middle."""
    start_openbox(world)
    directory = world.program_dir()
    with open(os.path.join(directory, SETTINGS_FILE), "wb") as f:
        f.write(FRESH_SETTINGS + b"; " + b"x" * 40000 + b"\r\n")
    program = world.start(os.path.join(directory, "lorvane"))
    window = wait_for_client(world, APPLICATION_TITLE, program)
    settled_frame(world, window)  # the manager places it, then it is centred with its frame
    choose(world, window, "Настройка", "INI-файл", SETUP_ROWS)

    def error_box():
        return next((w for w in clients(world)
                     if w.title() == APPLICATION_TITLE and w.id != window.id), None)

    box = wait_until(error_box)
    check(box is not None, f"no error box; windows: {clients(world)}\n{program.log()}")
    frame = settled_frame(world, box)
    time.sleep(0.3)
    picture = world.screenshot()
    first, last = caption_ink(picture, frame, box.geometry())
    main_first, main_last = caption_ink(picture, frame_of(world, window), window.geometry())
    print(f"caption drawn {last - first + 1} px wide in the box ({frame[2]} px), "
          f"{main_last - main_first + 1} px in the main window")
    check(last > first and abs((last - first) - (main_last - main_first)) <= 2,
          f"the box's title bar shows its caption cut: {last - first + 1} px of the "
          f"{main_last - main_first + 1} px it takes in the main window")
    box.close_politely()
    world.wait_gone(box)
    world.close_and_expect_exit(program, window)


TESTS = {
    "FirstStart": first_start,
    "SettingsSyncedAroundFirstFrame": settings_synced_around_first_frame,
    "SettingsKept": settings_kept,
    "SecondStart": second_start,
    "PoliteClose": polite_close,
    "WindowIcon": window_icon,
    "ReadOnlySettings": read_only_settings,
    "UnspellableDirectoryRefused": refused_directory("unspellable"),
    "TooLongDirectoryRefused": refused_directory("too long"),
    "SiblingStarted": sibling_started,
    "MissingSibling": missing_sibling,
    "AboutBox": about_box,
    "SettingsEditor": settings_editor,
    "OneShotClipboardPaste": clipboard_paste(20000, 1, True),
    "OneShotClipboardPasteTooLarge": clipboard_paste(40500, 1, False),
    "PasteOverTheSizeLimit": clipboard_paste(40500, 50, False),
    "OneShotDrop": one_shot_drop(20000, True),
    "OneShotDropTooLarge": one_shot_drop(40500, False),
    "MoveAtTheSizeLimit": move_at_the_limit,
    "ReminderOn25November": reminder("2026-11-25", True),
    "NoReminderOn24November": reminder("2026-11-24", False),
    "DayPictureOn5March": day_picture("2026-03-05", "S05.BMP", True),
    "BuiltInPictureOn26January": day_picture("2026-01-26", "S26.BMP", False),
    "BoxesCentred": boxes_centred(manager=False),
    "BoxesCentredUnderOpenbox": boxes_centred(manager=True),
    "StartFailureTextPlain": start_failure_text_plain,
    "LongPathShownWhole100": long_path_shown_whole(100),
    "LongPathShownWhole200": long_path_shown_whole(200),
    "LongPathShownWhole255": long_path_shown_whole(255),
    "PlantedBesideRemovedDirectory": planted_beside_removed_directory,
    "CaseSiblingOfProgramDirectory": case_sibling_of_program_directory,
    "OneInstanceWhateverTheEnvironment": one_instance_whatever_the_environment,
    "LockNotPlantedByAnotherUser": lock_not_planted_by_another_user,
    "TwoUsersOneDirectory": two_users_one_directory,
    "ColonInProgramPathRefused": colon_in_program_path_refused,
    "StartedThroughTheLoader": started_through_the_loader,
    "DayPictureOf2GiB": huge_day_picture((2 << 30) + 54),
    "DayPictureOf4GiB": huge_day_picture((4 << 30) + 54),
    "LargeDayPictureOn5March": day_picture("2026-03-05", "S05.BMP", True, size=(7000, 7000)),
    "ReminderOnOneLine": reminder_on_one_line,
    "CaptionWhole": caption_whole,
}

if __name__ == "__main__":
    sys.exit(run_tests(TESTS, sys.argv))
