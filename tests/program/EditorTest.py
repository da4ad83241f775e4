# SPDX-FileCopyrightText: 2026 Lorvane developers
# SPDX-License-Identifier: MIT
"""The settings-file editor: typed text written with CR LF line ends, and text pasted from
the clipboard, dropped from another program or moved within the box, at and over its size limit.

Usage: /usr/bin/python3 EditorTest.py <lorvane binary> <screenshot directory> <test name>
"""

import os
import sys
import time

sys.dont_write_bytecode = True  # nothing of the run lands in the source tree

from Harness import (APPLICATION_TITLE, EDITOR_TITLE, FRESH_SETTINGS, SETUP_ROWS, check, choose,
                     read, run_tests, start_and_show, wait_until)
from SourceFacts import SETTINGS_FILE
from XdndSource import drop_text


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


TESTS = {
    "SettingsEditor": settings_editor,
    "OneShotClipboardPaste": clipboard_paste(20000, 1, True),
    "OneShotClipboardPasteTooLarge": clipboard_paste(40500, 1, False),
    "PasteOverTheSizeLimit": clipboard_paste(40500, 50, False),
    "OneShotDrop": one_shot_drop(20000, True),
    "OneShotDropTooLarge": one_shot_drop(40500, False),
    "MoveAtTheSizeLimit": move_at_the_limit,
}

if __name__ == "__main__":
    sys.exit(run_tests(TESTS, sys.argv))
