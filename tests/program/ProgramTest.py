# Lorvane — the suite's main menu.
"""Whole-program runs of the real binary under Xvfb, one test per name.

Usage: /usr/bin/python3 ProgramTest.py <lorvane binary> <screenshot directory> <test name>
"""

import os
import stat
import sys
import time

sys.dont_write_bytecode = True  # nothing of the run lands in the source tree

from Harness import (ABOUT_TITLE, APPLICATION_TITLE, EDITOR_TITLE, check, describe_difference,
                     menu_bar_items, menu_rows, run_tests, snapshot, wait_until, write_bmp)

FRESH_SETTINGS = b"[DIR]\r\nFullNameMPlayer=MPlayer.exe\r\n"
DATA_DIRECTORIES = ("MIDI", "PHOTO", "TEXT")

# The menu bar from left to right, and the visible rows of the two menus that the tests open.
BAR = {"Работа": 0, "Справочники": 1, "Настройка": 2, "?": 3}
WORK_ROWS = {"Список  по исполнителям": 0, "Фильтрация": 1, "Выходные формы (принтер,экран)": 2}
SETUP_ROWS = {"Список обработчиков": 0, "INI-файл": 1}


def start_and_show(world, program_dir, faketime=None):
    program = world.start(os.path.join(program_dir, "lorvane"), faketime=faketime)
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
    settings = os.path.join(directory, "Lorvane.INI")
    check(read(settings) == FRESH_SETTINGS, f"Lorvane.INI holds {read(settings)!r}")
    for name in DATA_DIRECTORIES:
        check(os.path.isdir(os.path.join(directory, name)), f"no {name} directory")
    left = sorted(os.listdir(directory))
    check(left == sorted(["lorvane", "Lorvane.INI", *DATA_DIRECTORIES]),
          f"the program directory holds {left}")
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
    settings = os.path.join(directory, "Lorvane.INI")
    with open(settings, "wb") as f:
        f.write(before)
    os.chmod(settings, 0o640)
    program, window = start_and_show(world, directory)
    world.screenshot()
    after = read(settings)
    check(after == expected, f"Lorvane.INI became\n{after!r}\nexpected\n{expected!r}")
    mode = stat.S_IMODE(os.stat(settings).st_mode)
    check(mode == 0o640, f"the settings file's mode became {mode:o}")
    world.close_and_expect_exit(program, window)


def second_start(world):
    """A second start while the first runs ends at once, silently, and touches nothing."""
    directory = world.program_dir()
    first, window = start_and_show(world, directory)
    before = snapshot(directory)
    windows_before = {w.id for w in world.windows()}
    started = time.monotonic()
    second = world.start(os.path.join(directory, "lorvane"))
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
    settings = os.path.join(directory, "Lorvane.INI")
    content = b"[DIR]\r\nFullNameMPlayer=  Foo.exe  \r\n"
    with open(settings, "wb") as f:
        f.write(content)
    os.chmod(settings, 0o444)
    program = world.start(os.path.join(directory, "lorvane"))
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
        program = world.start(os.path.join(directory, "lorvane"))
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
    """"Работа" → "Фильтрация" starts Sieve.exe from the program directory by its full path."""
    directory = world.program_dir()
    marker = os.path.join(world.root, "sieve-ran")
    sieve = os.path.join(directory, "Sieve.exe")
    with open(sieve, "w") as f:
        f.write(SIBLING.format(marker=marker))
    os.chmod(sieve, 0o755)
    program, window = start_and_show(world, directory)
    world.screenshot("before")
    choose(world, window, "Работа", "Фильтрация", WORK_ROWS)
    check(wait_until(lambda: os.path.exists(marker) and read(marker).count(b"\n") == 2,
                     timeout=5), "Sieve.exe did not run")
    lines = read(marker).decode().splitlines()
    check(lines == [sieve, "0"], f"Sieve.exe was started as {lines}, not by its full path alone")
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
    settings = os.path.join(directory, "Lorvane.INI")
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


TESTS = {
    "FirstStart": first_start,
    "SettingsKept": settings_kept,
    "SecondStart": second_start,
    "PoliteClose": polite_close,
    "ReadOnlySettings": read_only_settings,
    "UnspellableDirectoryRefused": refused_directory("unspellable"),
    "TooLongDirectoryRefused": refused_directory("too long"),
    "SiblingStarted": sibling_started,
    "MissingSibling": missing_sibling,
    "AboutBox": about_box,
    "SettingsEditor": settings_editor,
    "ReminderOn25November": reminder("2026-11-25", True),
    "NoReminderOn24November": reminder("2026-11-24", False),
    "DayPictureOn5March": day_picture("2026-03-05", "S05.BMP", True),
    "BuiltInPictureOn26January": day_picture("2026-01-26", "S26.BMP", False),
    "DayPictureOf2GiB": huge_day_picture((2 << 30) + 54),
    "DayPictureOf4GiB": huge_day_picture((4 << 30) + 54),
    "LargeDayPictureOn5March": day_picture("2026-03-05", "S05.BMP", True, size=(7000, 7000)),
}

if __name__ == "__main__":
    sys.exit(run_tests(TESTS, sys.argv))
