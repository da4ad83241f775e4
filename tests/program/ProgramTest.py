# Lorvane — the suite's main menu.
"""Whole-program runs of the real binary under Xvfb, one test per name.

Usage: /usr/bin/python3 ProgramTest.py <lorvane binary> <screenshot directory> <test name>
"""

import os
import stat
import sys
import time

sys.dont_write_bytecode = True  # nothing of the run lands in the source tree

from Xlib import X, Xatom

from Harness import (ABOUT_TITLE, APPLICATION_TITLE, EDITOR_TITLE, STEP_TIMEOUT, Window, check,
                     describe_difference, menu_bar_items, menu_rows, run_tests, snapshot, wait_until,
                     write_bmp)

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


def day_picture(date, file_name, expected):
    """The picture of the day fills the window below the menu bar, or the built-in one stays."""

    def test(world):
        directory = world.program_dir()
        write_bmp(os.path.join(directory, file_name), 40, 30, DAY_COLOUR)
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
    world.start(["openbox", "--config-file", rc_path], env=env)
    root = world.dpy.screen().root
    check_atom = world.dpy.intern_atom("_NET_SUPPORTING_WM_CHECK")
    check(wait_until(lambda: root.get_full_property(check_atom, X.AnyPropertyType) is not None),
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


def wait_for_client(world, title, program, timeout=STEP_TIMEOUT):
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
    program = world.start(os.path.join(directory, "lorvane"), faketime="2026-11-25 10:00:00")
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
    with open(os.path.join(directory, "Lorvane.INI"), "wb") as f:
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
    "BoxesCentred": boxes_centred(manager=False),
    "BoxesCentredUnderOpenbox": boxes_centred(manager=True),
    "StartFailureTextPlain": start_failure_text_plain,
    "ReminderOnOneLine": reminder_on_one_line,
    "CaptionWhole": caption_whole,
}

if __name__ == "__main__":
    sys.exit(run_tests(TESTS, sys.argv))
