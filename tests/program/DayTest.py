# SPDX-FileCopyrightText: 2026 Lorvane developers
# SPDX-License-Identifier: MIT
"""What the date brings: the reminder on 25 November, and the day's picture in place of the
built-in one, a large one too, or a box for one too large to read.

Usage: /usr/bin/python3 DayTest.py <lorvane binary> <screenshot directory> <test name>
"""

import os
import sys
import time

sys.dont_write_bytecode = True  # nothing of the run lands in the source tree

from Harness import (REMINDER_CAPTION, check, dismiss_error_box, run_tests, start_and_show,
                     wait_until, write_bmp)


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


def huge_day_picture(size):
    """A day picture of gigabytes (sparse): the error box, no crash, the program runs on."""

    def test(world):
        directory = world.program_dir()
        picture = os.path.join(directory, "S05.BMP")
        write_bmp(picture, 40, 30, DAY_COLOUR)
        os.truncate(picture, size)
        program = world.start(os.path.join(directory, "lorvane"), faketime="2026-03-05 10:00:00")
        window = dismiss_error_box(world, program)
        world.close_and_expect_exit(program, window)

    return test


TESTS = {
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
