# SPDX-FileCopyrightText: 2026 Lorvane developers
# SPDX-License-Identifier: MIT
"""Runs the real program under a private Xvfb server and looks at what it shows.

Each test gets its own world: a throwaway directory, its own X server, its own 0700 runtime
directory for the instance lock, and program processes in sessions of their own, so that nothing a
test starts can outlive it or meet another test's program. Windows are found through python3-xlib
by their titles; the mouse and keyboard are driven with xdotool; screenshots come from ImageMagick's
import, both as PNG files for people and as pixels for the checks.
"""

import contextlib
import ctypes
import os
import secrets
import select
import shutil
import signal
import stat
import subprocess
import sys
import tempfile
import time

from Xlib import X, Xatom, display, error, protocol

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from LittleEndian import bitmap  # noqa: E402

APPLICATION_TITLE = "Lorvane (главное меню)"
ABOUT_TITLE = "Краткая информация"
EDITOR_TITLE = "Настройка INI-файла"

# The longest that any single step may take before the test gives up on it.
STEP_TIMEOUT = 10.0

_PR_SET_PDEATHSIG = 1
_CLONE_NEWNS = 0x00020000
_MS_REC = 0x4000
_MS_PRIVATE = 1 << 18


class TestFailure(Exception):
    pass


class TestSkipped(Exception):
    """The test needs what this run does not have (root, to make another user)."""


# What ctest takes for a skipped test (SKIP_RETURN_CODE).
SKIPPED = 77


def check(condition, message):
    if not condition:
        raise TestFailure(message)


def die_with_parent():
    # Should the harness itself be killed (a runner's timeout sends SIGKILL), its children go too,
    # and a program left without its X server ends on the broken connection.
    libc = ctypes.CDLL(None, use_errno=True)
    libc.prctl(_PR_SET_PDEATHSIG, signal.SIGKILL, 0, 0, 0)


def mount_namespace_of_its_own():
    """Puts this process in a mount namespace of its own: from here on the mounts that it and its
    children make are seen by them alone, and go with the last of them."""
    libc = ctypes.CDLL(None, use_errno=True)
    if libc.unshare(_CLONE_NEWNS) != 0:
        raise TestSkipped(f"no mount namespace of our own: {os.strerror(ctypes.get_errno())}")
    if libc.mount(b"none", b"/", None, _MS_REC | _MS_PRIVATE, None) != 0:
        raise TestSkipped(f"mounts cannot be made private: {os.strerror(ctypes.get_errno())}")


def wait_until(predicate, timeout=STEP_TIMEOUT, interval=0.05):
    """The predicate's first true value within the timeout, else None."""
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() >= deadline:
            return None
        time.sleep(interval)


def snapshot(top, skip=()):
    """Names, kinds, sizes and modification times of everything under top."""
    skip = {os.path.realpath(p) for p in skip}
    seen = {}
    for here, dirs, files in os.walk(top):
        dirs[:] = [d for d in dirs if os.path.realpath(os.path.join(here, d)) not in skip]
        for name in dirs + files:
            path = os.path.join(here, name)
            if os.path.realpath(path) in skip:
                continue
            st = os.lstat(path)
            size = 0 if stat.S_ISDIR(st.st_mode) else st.st_size
            seen[os.path.relpath(path, top)] = (stat.S_IFMT(st.st_mode), size, st.st_mtime_ns)
    return seen


def describe_difference(before, after):
    lines = []
    for name in sorted(set(before) | set(after)):
        if before.get(name) != after.get(name):
            lines.append(f"  {name}: {before.get(name)} -> {after.get(name)}")
    return "\n".join(lines)


def write_bmp(path, width, height, rgb):
    """A 24-bit Windows bitmap of one colour."""
    row = bytes((rgb[2], rgb[1], rgb[0])) * width
    row += b"\0" * ((4 - len(row) % 4) % 4)
    with open(path, "wb") as f:
        f.write(bitmap(width, height, 24, row * height))


class Picture:
    """A screenshot as pixels: ImageMagick's PPM output, parsed."""

    def __init__(self, ppm):
        fields = []
        pos = 0
        while len(fields) < 4:
            while ppm[pos : pos + 1].isspace():
                pos += 1
            if ppm[pos : pos + 1] == b"#":
                pos = ppm.index(b"\n", pos)
                continue
            end = pos
            while not ppm[end : end + 1].isspace():
                end += 1
            fields.append(ppm[pos:end])
            pos = end
        check(fields[0] == b"P6", f"unexpected screenshot format {fields[0]!r}")
        self.width, self.height, maxval = int(fields[1]), int(fields[2]), int(fields[3])
        check(maxval == 255, f"unexpected screenshot depth {maxval}")
        self.pixels = ppm[pos + 1 :]

    def rgb(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.pixels[i : i + 3])

    def dark(self, x, y):
        r, g, b = self.rgb(x, y)
        return 0.299 * r + 0.587 * g + 0.114 * b < 110


def runs(flags):
    """The [start, end) runs of true values in a list of booleans, allowing gaps of up to 3."""
    found = []
    start = last = None
    for i, flag in enumerate(flags):
        if not flag:
            continue
        if start is None:
            start = i
        elif i - last > 4:
            found.append((start, last + 1))
            start = i
        last = i
    if start is not None:
        found.append((start, last + 1))
    return found


class Window:
    def __init__(self, world, xwindow):
        self.world = world
        self.xwindow = xwindow
        self.id = xwindow.id

    def title(self):
        return self.world.title_of(self.xwindow)

    def geometry(self):
        """Left, top, width and height of the window on the screen."""
        dpy = self.world.dpy
        g = self.xwindow.get_geometry()
        origin = self.xwindow.translate_coords(dpy.screen().root, 0, 0)
        return -origin.x, -origin.y, g.width, g.height

    def types(self):
        """The window's types; None for a window that has gone since it was listed."""
        dpy = self.world.dpy
        try:
            prop = self.xwindow.get_full_property(dpy.intern_atom("_NET_WM_WINDOW_TYPE"),
                                                  Xatom.ATOM)
        except error.BadWindow:
            return None
        if prop is None:
            return []
        return [dpy.get_atom_name(a) for a in prop.value]

    def is_dialog(self):
        """Whether the window is a dialog; None, neither yes nor no, once it has gone."""
        types = self.types()
        return None if types is None else "_NET_WM_WINDOW_TYPE_DIALOG" in types

    def viewable(self):
        try:
            return self.xwindow.get_attributes().map_state == X.IsViewable
        except error.BadWindow:
            return False

    def close_politely(self):
        """Asks the window to close, as a window manager's close button does."""
        dpy = self.world.dpy
        protocols = dpy.intern_atom("WM_PROTOCOLS")
        delete = dpy.intern_atom("WM_DELETE_WINDOW")
        event = protocol.event.ClientMessage(
            window=self.xwindow,
            client_type=protocols,
            data=(32, [delete, X.CurrentTime, 0, 0, 0]),
        )
        self.xwindow.send_event(event, event_mask=X.NoEventMask)
        dpy.flush()

    def click(self, x, y, button=1):
        """A click at a position relative to the window's top left corner."""
        left, top, _, _ = self.geometry()
        self.world.xdotool("mousemove", "--sync", str(left + x), str(top + y))
        self.world.xdotool("click", str(button))

    def __repr__(self):
        return f"<window {self.id:#x} {self.title()!r}>"


class Program:
    def __init__(self, world, process, log_path):
        self.world = world
        self.process = process
        self.log_path = log_path
        self.started = time.monotonic()
        self.shown = None  # when its main window was first seen

    def wait(self, timeout):
        try:
            return self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            return None

    def running(self):
        return self.process.poll() is None

    def log(self):
        try:
            with open(self.log_path, errors="replace") as f:
                return f.read()
        except OSError:
            return ""


def _remove_stale_faketime_files():
    """libfaketime's wrapper names a semaphore and a shared-memory file after its own process and
    removes them when it ends; one killed at the end of a test leaves them, and a later wrapper
    that gets the same process number fails with "sem_open: File exists". A file whose process
    is gone belongs to no one."""
    with contextlib.suppress(OSError):
        for name in os.listdir("/dev/shm"):
            for prefix in ("sem.faketime_sem_", "faketime_shm_"):
                pid = name[len(prefix):] if name.startswith(prefix) else ""
                if pid.isdigit() and not os.path.exists(f"/proc/{pid}"):
                    with contextlib.suppress(OSError):
                        os.unlink(os.path.join("/dev/shm", name))


class World:
    """One test's throwaway directory, X server and program processes."""

    def __init__(self, name, subject, shots):
        self.name = name
        # The program binary, or for the install test the build directory.
        self.subject = subject
        self.shots = shots
        base = tempfile.gettempdir()
        # The program upper-cases its data directory and finds the host names again without
        # regard to case; a name of lower-case letters and digits only can never meet a sibling
        # that differs from it in case alone.
        self.root = os.path.join(base, f"lorvane-test-{os.getpid()}-{secrets.token_hex(4)}")
        os.mkdir(self.root, 0o700)
        # The harness's own files (logs, the runtime directory) lie apart from what it tests.
        self.own = os.path.join(self.root, "harness")
        os.mkdir(self.own)
        self.runtime = os.path.join(self.own, "runtime")
        os.mkdir(self.runtime, 0o700)
        # A home of the test's own, so that what a run leaves in a user's home can be seen.
        self.home = os.path.join(self.own, "home")
        os.mkdir(self.home, 0o700)
        # Where program_dir makes program directories: the throwaway directory, or a file system
        # mounted for the test.
        self.program_parent = self.root
        self.programs = []
        self.xvfb = None
        self.earlier_xvfbs = []
        self.dpy = None
        self.display_name = None
        self._known_windows = set()

    # --- set-up and tear-down -------------------------------------------------------------------

    def __enter__(self):
        _remove_stale_faketime_files()
        # The screenshots of this test show its last run only.
        if os.path.isdir(self.shots):
            for old in os.listdir(self.shots):
                if old == self.name + ".png" or old.startswith(self.name + "-"):
                    os.remove(os.path.join(self.shots, old))
        self._start_xvfb()
        return self

    def __exit__(self, kind, value, tb):
        # libdbus starts a bus through dbus-launch when the session has none (where dbus-x11 is
        # installed), records it under ~/.dbus, and leaves it running after the program.
        stray_bus = os.path.exists(os.path.join(self.home, ".dbus"))
        if kind is not None:
            with contextlib.suppress(Exception):
                self.screenshot("failed")
            for program in self.programs:
                text = program.log()
                if text:
                    sys.stderr.write(f"--- program output ---\n{text}\n")
        self.end_programs()
        if self.dpy is not None:
            with contextlib.suppress(Exception):
                self.dpy.close()
        for xvfb in [self.xvfb] + self.earlier_xvfbs:
            if xvfb is not None:
                self._end(xvfb)
        self._make_removable(self.root)
        shutil.rmtree(self.root, ignore_errors=True)
        if kind is None:
            check(not stray_bus, "a session bus was started for the program: ~/.dbus was written")
        return False

    def end_programs(self):
        """Ends every program the world started that still runs."""
        for program in self.programs:
            self._end(program.process)

    @staticmethod
    def _end(process):
        if process.poll() is not None:
            return
        with contextlib.suppress(ProcessLookupError):
            os.killpg(process.pid, signal.SIGTERM)
        try:
            process.wait(timeout=2)
        except subprocess.TimeoutExpired:
            with contextlib.suppress(ProcessLookupError):
                os.killpg(process.pid, signal.SIGKILL)
            process.wait(timeout=5)

    @staticmethod
    def _make_removable(top):
        # os.walk lists a link to a directory among the directories, and chmod follows links: a
        # link to / would take the permissions of the whole machine's root.
        for here, dirs, _ in os.walk(top):
            for d in dirs:
                path = os.path.join(here, d)
                if not os.path.islink(path):
                    with contextlib.suppress(OSError):
                        os.chmod(path, 0o700)

    def use_screen(self, size):
        """Moves the world to a new X server whose screen is `size` ("800x600"). The old one
        runs on until the world ends: the accessibility bus that a session bus started for a
        program on it lives only as long as its X server."""
        if self.dpy is not None:
            self.dpy.close()
        self.earlier_xvfbs.append(self.xvfb)
        self._start_xvfb(size)

    def _start_xvfb(self, size="1024x768"):
        reader, writer = os.pipe()
        log = open(os.path.join(self.own, "xvfb.log"), "wb")
        try:
            self.xvfb = subprocess.Popen(
                ["Xvfb", "-displayfd", str(writer), "-screen", "0", f"{size}x24",
                 "-nolisten", "tcp", "-noreset"],
                pass_fds=[writer], stdin=subprocess.DEVNULL, stdout=log, stderr=log,
                start_new_session=True, preexec_fn=die_with_parent)
        finally:
            os.close(writer)
            log.close()
        text = b""
        deadline = time.monotonic() + STEP_TIMEOUT
        while not text.endswith(b"\n"):
            left = deadline - time.monotonic()
            ready, _, _ = select.select([reader], [], [], max(left, 0))
            if not ready:
                break
            chunk = os.read(reader, 64)
            if not chunk:
                break
            text += chunk
        os.close(reader)
        check(text.strip().isdigit(), "Xvfb did not start:\n" + self._xvfb_log())
        self.display_name = ":" + text.strip().decode()
        self.dpy = display.Display(self.display_name)

    def _xvfb_log(self):
        with open(os.path.join(self.own, "xvfb.log"), errors="replace") as f:
            return f.read()

    # --- files ----------------------------------------------------------------------------------

    def program_dir(self, name="program"):
        """A fresh program directory holding a copy of the program and nothing else."""
        check(os.path.isfile(self.subject), f"no program {self.subject}: build the target lorvane")
        path = os.path.join(self.program_parent, name)
        os.mkdir(path)
        shutil.copy2(self.subject, os.path.join(path, "lorvane"))
        return path

    def environment(self, **extra):
        env = {k: v for k, v in os.environ.items()
               if not k.startswith(("WAYLAND_", "SDL_", "QT_", "FAKETIME", "LD_PRELOAD"))}
        # A run not given a bus of its own (start's session_bus) has none: where dbus-x11 is
        # installed, libdbus would otherwise start one through dbus-launch under the test's home.
        env.update(DISPLAY=self.display_name, XDG_RUNTIME_DIR=self.runtime, HOME=self.home,
                   QT_QPA_PLATFORM="xcb", SDL_AUDIODRIVER="dummy",
                   DBUS_SESSION_BUS_ADDRESS="disabled:")
        env.update(extra)
        return env

    # --- programs -------------------------------------------------------------------------------

    def start(self, command, env=None, faketime=None, session_bus=False):
        """Starts a command in a session of its own; faketime moves its clock and keeps it going.
        With session_bus the command runs under a session bus of its own, as on a desktop, which
        ends with it."""
        if isinstance(command, str):
            command = [command]
        if faketime is not None:
            command = ["faketime", faketime] + command
        if session_bus:
            command = ["dbus-run-session", "--"] + command
        log_path = os.path.join(self.own, f"program-{len(self.programs)}.log")
        with open(log_path, "wb") as log:
            process = subprocess.Popen(
                command, env=env or self.environment(), cwd=self.root,
                stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT,
                start_new_session=True, preexec_fn=die_with_parent)
        program = Program(self, process, log_path)
        self.programs.append(program)
        return program

    def xdotool(self, *args):
        subprocess.run(["xdotool", *args], env=self.environment(), check=True,
                       stdout=subprocess.DEVNULL, timeout=STEP_TIMEOUT)

    # --- windows --------------------------------------------------------------------------------

    def title_of(self, xwindow):
        try:
            prop = xwindow.get_full_property(self.dpy.intern_atom("_NET_WM_NAME"),
                                             self.dpy.intern_atom("UTF8_STRING"))
            if prop is not None and prop.value:
                value = prop.value
                return value.decode("utf-8") if isinstance(value, bytes) else value
            prop = xwindow.get_full_property(Xatom.WM_NAME, X.AnyPropertyType)
        except error.BadWindow:
            return None
        if prop is None:
            return None
        value = prop.value
        if isinstance(value, bytes):
            return value.decode("utf-8", errors="replace")
        return value

    def windows(self):
        """The viewable top-level windows: without a manager Qt maps them straight on the root."""
        found = []
        for child in self.dpy.screen().root.query_tree().children:
            try:
                if child.get_attributes().map_state == X.IsViewable:
                    found.append(Window(self, child))
            except error.BadWindow:
                continue
        return found

    def titled(self, title):
        return [w for w in self.windows() if w.title() == title]

    def wait_for_window(self, title, timeout=STEP_TIMEOUT, dialog=None, program=None):
        """The viewable window with this title (and, if asked, of the dialog kind or not)."""

        def look():
            if program is not None and not program.running():
                raise TestFailure(f"the program ended (code {program.process.returncode}) "
                                  f"while waiting for the window {title!r}")
            for w in self.titled(title):
                if dialog is None or w.is_dialog() == dialog:
                    return w
            return None

        window = wait_until(look, timeout)
        check(window is not None,
              f"no window titled {title!r} within {timeout} s; windows: {self.windows()}")
        return window

    def wait_for_main_window(self, program, timeout=STEP_TIMEOUT):
        return self.wait_for_window(APPLICATION_TITLE, timeout, dialog=False, program=program)

    def wait_for_new_window(self, known, timeout=STEP_TIMEOUT):
        known_ids = {w.id for w in known}

        def look():
            for w in self.windows():
                if w.id not in known_ids:
                    return w
            return None

        window = wait_until(look, timeout)
        check(window is not None, f"no new window within {timeout} s")
        return window

    def wait_gone(self, window, timeout=STEP_TIMEOUT):
        check(wait_until(lambda: not window.viewable(), timeout),
              f"{window} still on screen after {timeout} s")

    def close_and_expect_exit(self, program, window, timeout=STEP_TIMEOUT):
        window.close_politely()
        code = program.wait(timeout)
        check(code is not None, f"the program still runs {timeout} s after a polite close")
        check(code == 0, f"the program ended with code {code}\n{program.log()}")

    # --- screenshots ----------------------------------------------------------------------------

    def screenshot(self, suffix=None):
        """Saves the screen for people to look at, and returns it as pixels."""
        os.makedirs(self.shots, exist_ok=True)
        name = self.name if suffix is None else f"{self.name}-{suffix}"
        png = os.path.join(self.shots, name + ".png")
        env = self.environment()
        subprocess.run(["import", "-window", "root", png], env=env, check=True,
                       timeout=STEP_TIMEOUT)
        return self.grab()

    def grab(self):
        done = subprocess.run(["import", "-window", "root", "-depth", "8", "ppm:-"],
                              env=self.environment(), check=True, stdout=subprocess.PIPE,
                              timeout=STEP_TIMEOUT)
        return Picture(done.stdout)


def menu_bar_items(world, window, picture=None):
    """Centres of the menu bar's items, relative to the window, found from the drawn captions.

    The window's client area is the 427 × 252 panel in proportion below the menu bar, so the bar is
    what is left above; the captions are the clusters of dark pixels along it, left to right.
    """
    left, top, width, height = window.geometry()
    scale = width / 427
    bar = round(height - 252 * scale)
    check(bar > 8, f"no room for a menu bar in a window of {width} x {height}")
    picture = picture or world.grab()
    columns = [any(picture.dark(left + x, top + y) for y in range(2, bar - 2))
               for x in range(width)]
    return [((a + b) // 2, bar // 2) for a, b in runs(columns)], bar


def menu_rows(world, popup):
    """Centres of a drop-down menu's text rows, relative to the menu; separators are too thin."""
    left, top, width, height = popup.geometry()
    picture = world.grab()
    rows = [any(picture.dark(left + x, top + y) for x in range(4, width - 4))
            for y in range(height)]
    found = []
    for a, b in runs(rows):
        if b - a >= 5:
            found.append((width // 2, (a + b) // 2))
    return found


# --- the program as the tests use it: its files, its menu, its boxes over at-spi ------------

FRESH_SETTINGS = b"[DIR]\r\nFullNameMPlayer=MPlayer.exe\r\n"
DATA_DIRECTORIES = ("MIDI", "PHOTO", "TEXT")

# The menu bar from left to right, and the visible rows of the two menus that the tests open.
BAR = {"Работа": 0, "Справочники": 1, "Настройка": 2, "?": 3}
WORK_ROWS = {"Список  по исполнителям": 0, "Фильтрация": 1, "Выходные формы (принтер,экран)": 2}
SETUP_ROWS = {"Список обработчиков": 0, "INI-файл": 1}

# A program of the suite that writes the path it was started by and its count of arguments.
SIBLING = """#!/bin/sh
printf '%s\\n' "$0" "$#" > '{marker}'
"""

REMINDER_CAPTION = "lorvane"  # the executable's file name
START_FAILURE_CAPTION = "Error"
COPYRIGHT_CAPTION = "Information"


def start_and_show(world, program_dir, faketime=None):
    program = world.start(os.path.join(program_dir, "lorvane"), faketime=faketime,
                          session_bus=True)
    window = world.wait_for_main_window(program)
    program.shown = time.monotonic()
    return program, window


def dismiss_error_box(world, program):
    """The error box that a start shows before its main window, shot and closed: the main window,
    which the program goes on with."""
    box = world.wait_for_window(APPLICATION_TITLE, dialog=True, program=program)
    world.screenshot()
    box.close_politely()
    world.wait_gone(box)
    window = world.wait_for_main_window(program)
    check(program.running(), "the program ended after the error box")
    return window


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


def dos_name(host):
    """The name Wine gives a host path: the host's root is drive Z:."""
    return "Z:" + host.replace("/", "\\")


def wine_environment(world, **extra):
    """The world's environment for Wine, in a prefix of the test's own and with a home of the
    test's own, so that nothing lands in the user's ~/.wine or desktop menus."""
    home = os.path.join(world.root, "home")
    os.makedirs(home, exist_ok=True)
    return world.environment(
        HOME=home,
        XDG_DATA_HOME=os.path.join(home, ".local", "share"),
        XDG_CONFIG_HOME=os.path.join(home, ".config"),
        XDG_CACHE_HOME=os.path.join(home, ".cache"),
        WINEPREFIX=os.path.join(world.own, "wineprefix"),
        WINEDEBUG="-all",
        # No offer to download Mono or Gecko into the new prefix (a dialog that waits for a
        # person), and no menu entries made for the user's desktop.
        WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe=d",
        **extra)


def end_wine(env):
    """Ends the wineserver of env's prefix and every Windows program under it."""
    for option in ("-k", "-w"):
        subprocess.run(["wineserver", option], env=env, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=30)


def run_tests(tests, argv):
    """Runs the named test of a table: argv is [binary, screenshot directory, name]."""
    subject, shots, name = argv[1:4]
    test = tests.get(name)
    if test is None:
        sys.stderr.write(f"unknown test {name}; known: {', '.join(sorted(tests))}\n")
        return 2

    def interrupted(signum, _frame):
        raise TestFailure(f"interrupted by signal {signum}")

    signal.signal(signal.SIGTERM, interrupted)
    signal.signal(signal.SIGALRM, interrupted)
    # Each test takes a few seconds; this is only the last guard against a hang.
    signal.alarm(60)
    try:
        with World(name, subject, shots) as world:
            test(world)
    except TestFailure as failure:
        sys.stderr.write(f"FAILED {name}: {failure}\n")
        return 1
    except TestSkipped as why:
        print(f"skipped {name}: {why}")
        return SKIPPED
    finally:
        signal.alarm(0)
    print(f"passed {name}")
    return 0
