# SPDX-FileCopyrightText: 2026 Lorvane developers
# SPDX-License-Identifier: MIT
"""Message boxes on a real X server, with and without a window manager: each in the middle of
the screen, its caption drawn whole, its text plain, whole and on as few lines as it needs, as a
screen reader and the screen show it.

Usage: /usr/bin/python3 MessageBoxTest.py <lorvane binary> <screenshot directory> <test name>
"""

import os
import shlex
import sys
import time

sys.dont_write_bytecode = True  # nothing of the run lands in the source tree

from Xlib import Xatom

from Harness import (APPLICATION_TITLE, COPYRIGHT_CAPTION, FRESH_SETTINGS, REMINDER_CAPTION,
                     SETUP_ROWS, START_FAILURE_CAPTION, STEP_TIMEOUT, WORK_ROWS, Window,
                     alert_labels, alert_texts, check, choose, run_tests, start_session_bus,
                     wait_until)
from SourceFacts import SETTINGS_FILE


SCREEN_CENTRE = (512, 384)  # of the harness's 1024 × 768 screen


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
    "BoxesCentred": boxes_centred(manager=False),
    "BoxesCentredUnderOpenbox": boxes_centred(manager=True),
    "StartFailureTextPlain": start_failure_text_plain,
    "LongPathShownWhole100": long_path_shown_whole(100),
    "LongPathShownWhole200": long_path_shown_whole(200),
    "LongPathShownWhole255": long_path_shown_whole(255),
    "ReminderOnOneLine": reminder_on_one_line,
    "CaptionWhole": caption_whole,
}

if __name__ == "__main__":
    sys.exit(run_tests(TESTS, sys.argv))
