# SPDX-FileCopyrightText: 2026 Lorvane developers
# SPDX-License-Identifier: MIT
"""Whole-program runs on Wayland, under Debian's weston, and without any usable platform plugin.

Usage: /usr/bin/python3 WaylandTest.py <lorvane binary> <screenshot directory> <test name>

Weston's headless back end has no seat, so nothing can press a key or a button there: it shows
that the program starts and draws its window with only WAYLAND_DISPLAY set. The polite close
needs a pointer, which weston's X11 back end has, nested in the test's own Xvfb server; on
Wayland the window's title bar and its close button are drawn by Qt itself.
"""

import glob
import os
import shutil
import socket
import subprocess
import sys
import threading

sys.dont_write_bytecode = True  # nothing of the run lands in the source tree

from Harness import FRESH_SETTINGS, Picture, STEP_TIMEOUT, check, read, snapshot, wait_until
from SourceFacts import SETTINGS_FILE

PICTURE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets",
                       "Picture.bmp")
SOCKET = "lorvane-test-wayland"
OUTPUT = (1000, 700)  # weston's output, within the 1024 × 768 Xvfb screen


def built_in_picture():
    """The main window's built-in picture as rows of RGB bytes, top row first."""
    data = read(PICTURE)
    offset = int.from_bytes(data[10:14], "little")
    width = int.from_bytes(data[18:22], "little")
    height = int.from_bytes(data[22:26], "little")
    palette = [bytes((data[54 + 4 * i + 2], data[54 + 4 * i + 1], data[54 + 4 * i]))
               for i in range(256)]
    stride = (width + 3) // 4 * 4
    rows = []
    for y in range(height - 1, -1, -1):
        row = data[offset + y * stride: offset + y * stride + width]
        rows.append(b"".join(palette[i] for i in row))
    return width, rows


def find_picture(shot):
    """Top left corner of the built-in picture, drawn pixel for pixel, in the screenshot."""
    width, rows = built_in_picture()
    stride = shot.width * 3
    start = 0
    while True:
        at = shot.pixels.find(rows[0], start)
        if at < 0:
            return None
        start = at + 1
        if at % 3 != 0:
            continue
        x, y = (at % stride) // 3, at // stride
        if x + width > shot.width or y + len(rows) > shot.height:
            continue
        if all(shot.pixels[(y + r) * stride + x * 3:(y + r) * stride + (x + width) * 3] == rows[r]
               for r in range(0, len(rows), 7)):
            return x, y


class Weston:
    """A weston compositor of the test's own, its socket in the test's runtime directory."""

    def __init__(self, world, backend):
        self.world = world
        self.socket = os.path.join(world.runtime, SOCKET)
        # --debug lets weston-screenshooter take pictures; pixman renders without a GPU.
        command = ["weston", f"--backend={backend}", "--use-pixman", f"--socket={SOCKET}",
                   "--no-config", "--idle-time=0", "--debug", f"--width={OUTPUT[0]}",
                   f"--height={OUTPUT[1]}"]
        self.process = world.start(command)
        check(wait_until(lambda: os.path.exists(self.socket) or not self.process.running()),
              "weston made no socket")
        check(self.process.running(), f"weston did not start:\n{self.process.log()}")

    def stop(self):
        self.world._end(self.process.process)

    def environment(self):
        """The program's environment in a Wayland session: WAYLAND_DISPLAY and nothing else."""
        env = self.world.environment(WAYLAND_DISPLAY=SOCKET)
        for name in ("DISPLAY", "QT_QPA_PLATFORM", "XAUTHORITY"):
            env.pop(name, None)
        return env

    def screenshot(self, suffix=None):
        """The compositor's output, saved for people and returned as pixels."""
        here = os.path.join(self.world.own, "screenshooter")
        shutil.rmtree(here, ignore_errors=True)
        os.mkdir(here)
        subprocess.run(["weston-screenshooter"], env=self.environment(), cwd=here, check=True,
                       timeout=STEP_TIMEOUT, stdout=subprocess.DEVNULL)
        taken = glob.glob(os.path.join(here, "*.png"))
        check(len(taken) == 1, f"weston-screenshooter left {taken}")
        os.makedirs(self.world.shots, exist_ok=True)
        name = self.world.name if suffix is None else f"{self.world.name}-{suffix}"
        shutil.copy(taken[0], os.path.join(self.world.shots, name + ".png"))
        # ImageMagick's, by the path Debian gives it.
        done = subprocess.run(["/usr/bin/convert", taken[0], "-depth", "8", "ppm:-"], check=True,
                              stdout=subprocess.PIPE, timeout=STEP_TIMEOUT)
        return Picture(done.stdout)


def start_on_wayland(world, backend):
    weston = Weston(world, backend)
    directory = world.program_dir()
    program = world.start(os.path.join(directory, "lorvane"), env=weston.environment())
    settings = os.path.join(directory, SETTINGS_FILE)
    check(wait_until(lambda: os.path.exists(settings) or not program.running()),
          "the program wrote no settings file")
    check(program.running(), f"the program ended (code {program.process.returncode}):\n"
                             f"{program.log()}")
    # The window is on the compositor's output once its picture is drawn there, unscaled.
    found = wait_until(lambda: find_picture(weston.screenshot()), timeout=STEP_TIMEOUT,
                       interval=0.3)
    check(found, f"the main window's picture is not on weston's output\n{program.log()}")
    check(read(settings) == FRESH_SETTINGS, f"{SETTINGS_FILE} holds {read(settings)!r}")
    for name in ("MIDI", "PHOTO", "TEXT"):
        check(os.path.isdir(os.path.join(directory, name)), f"no {name} directory")
    return weston, program, found


def headless(world):
    """With only WAYLAND_DISPLAY set, the program runs on Wayland and shows its window."""
    weston, program, _ = start_on_wayland(world, "headless-backend.so")
    check(program.running(), "the program ended on its own")
    # No seat, so no close button can be pressed: the compositor goes, and the program with it.
    weston.stop()
    check(program.wait(STEP_TIMEOUT) is not None, "the program outlived its compositor")


def luminance(shot, x, y):
    r, g, b = shot.rgb(x, y)
    return 0.299 * r + 0.587 * g + 0.114 * b


def title_glyph(shot, x, y):
    """A pixel of a title bar's glyph: dark while the window is active, grey (some 200 against a
    ground of some 236) while it is not, which a loaded machine can leave it for a while; either
    way with the bar's light ground close by on both sides, which the desktop around the window
    has not."""
    if luminance(shot, x, y) >= 215:
        return False
    light = [dx for dx in range(-6, 7)
             if 0 <= x + dx < shot.width and luminance(shot, x + dx, y) >= 225]
    return any(dx < 0 for dx in light) and any(dx > 0 for dx in light)


def close_button(shot, picture_left, picture_top):
    """Centre of the close button, the rightmost glyph of the title bar above the menu, or None
    while the title bar is not drawn."""
    right = picture_left + 425
    dark = [(x, y) for y in range(max(picture_top - 70, 0), picture_top - 28)
            for x in range(right - 40, min(right + 8, shot.width)) if title_glyph(shot, x, y)]
    if not dark:
        return None
    rightmost = max(x for x, _ in dark)
    glyph = [(x, y) for x, y in dark if x > rightmost - 14]
    xs, ys = [x for x, _ in glyph], [y for _, y in glyph]
    return (min(xs) + max(xs)) // 2, (min(ys) + max(ys)) // 2


def polite_close(world):
    """The window's close button on Wayland ends the program with code 0, as on X11."""
    weston, program, (left, top) = start_on_wayland(world, "x11-backend.so")
    # The title bar is drawn apart from the window's content, and may come a frame later.
    button = wait_until(lambda: close_button(weston.screenshot("before"), left, top),
                        interval=0.3)
    check(button, "no close button in the window's title bar")
    x, y = button
    # Without a window manager weston's own window lies at the corner of the X screen, so its
    # output's coordinates are the screen's.
    # Weston's X11 back end moves its pointer by the X pointer's motion since the last motion it
    # saw, so where it ends depends on every motion before; but where the X pointer enters its
    # window, it puts its pointer at that place. So the pointer leaves the window and comes back
    # in on the button.
    world.xdotool("mousemove", "--sync", str(OUTPUT[0] + 10), str(OUTPUT[1] + 10))
    world.xdotool("mousemove", "--sync", str(x), str(y))
    world.xdotool("click", "1")
    code = program.wait(STEP_TIMEOUT)
    check(code == 0, f"the program ended with {code} after its close button\n{program.log()}")


def plugin_owner(file):
    """The package that holds one of Qt's platform plugins, and the plugin's path, as Debian's
    package database says."""
    done = subprocess.run(["dpkg-query", "-S", f"*/qt6/plugins/platforms/{file}"],
                          stdout=subprocess.PIPE, check=True, timeout=60)
    owner, path = done.stdout.decode().splitlines()[0].split(": ", 1)
    return owner.split(":")[0], path


def no_plugin(kind):
    """No platform plugin that can start: code 1, not an abort, nothing written, and a message
    that tells a plugin not installed from a display that would not take the connection."""

    def test(world):
        directory = world.program_dir()
        env = world.environment()
        for name in ("DISPLAY", "QT_QPA_PLATFORM"):
            env.pop(name)
        if kind in ("no Wayland plugin", "no X11 plugin"):
            # Qt reads qt.conf beside the program: its plugins are looked for in an empty
            # directory, though the package that holds them is installed. The message names
            # that package as Debian's package database does.
            empty = os.path.join(world.root, "no-plugins")
            os.mkdir(empty)
            with open(os.path.join(directory, "qt.conf"), "w") as f:
                f.write(f"[Paths]\nPlugins={empty}\n")
            if kind == "no Wayland plugin":
                env.update(WAYLAND_DISPLAY=SOCKET)
                session, file = "the Wayland session", "libqwayland-generic.so"
            else:
                env.update(DISPLAY=world.display_name, QT_QPA_PLATFORM="xcb")
                session, file = "an X11 session", "libqxcb.so"
            package, path = plugin_owner(file)
            said = (f"{session} needs Qt's platform plugin {path} (package {package}), which is "
                    "installed, but Qt looked for its plugins elsewhere")
            unsaid = "qt6-qpa-plugins"
        elif kind == "compositor refuses":
            # A socket that no one listens on: the plugin is there, the compositor is not.
            env.update(WAYLAND_DISPLAY="refusing", QT_QPA_PLATFORM="wayland")
            with socket.socket(socket.AF_UNIX) as refusing:
                refusing.bind(os.path.join(world.runtime, "refusing"))
            said = ('qt6-wayland is installed, but the Wayland compositor "refusing" did not '
                    "take the connection (Connection refused)")
            unsaid = "not installed"
        else:
            env.update(QT_QPA_PLATFORM="nosuchplugin")
            said, unsaid = 'the Qt platform plugin "nosuchplugin" is not installed', "qt6-wayland"
        before = snapshot(directory)
        program = world.start(os.path.join(directory, "lorvane"), env=env)
        code = program.wait(STEP_TIMEOUT)
        check(code == 1, f"the start ended with {code}\n{program.log()}")
        message = [line for line in program.log().splitlines() if line.startswith("lorvane:")]
        check(len(message) == 1 and said in message[0] and unsaid not in message[0],
              f"no word that {said}:\n{program.log()}")
        # Qt's own hint, to reinstall the program, mends none of these.
        check("Reinstalling" not in program.log(), f"Qt's hint is passed on:\n{program.log()}")
        check(snapshot(directory) == before, "the program wrote into its directory")

    return test


def display_choice(world):
    """Which display the platforms named in QT_QPA_PLATFORM need: refused with a message before
    anything is written, or started on the first one that is there."""
    directory = world.program_dir()
    program_file = os.path.join(directory, "lorvane")
    refused = [
        ({}, "neither DISPLAY nor WAYLAND_DISPLAY is set"),
        ({"QT_QPA_PLATFORM": "wayland", "DISPLAY": world.display_name},
         "WAYLAND_DISPLAY is not set"),
        ({"QT_QPA_PLATFORM": "xcb"}, "DISPLAY is not set"),
    ]
    for extra, reason in refused:
        env = world.environment()
        for name in ("DISPLAY", "QT_QPA_PLATFORM"):
            env.pop(name)
        env.update(extra)
        before = snapshot(directory)
        program = world.start(program_file, env=env)
        code = program.wait(STEP_TIMEOUT)
        check(code == 1 and reason in program.log(),
              f"with {extra} the start ended with {code}:\n{program.log()}")
        check(snapshot(directory) == before, f"with {extra} the program wrote into its directory")
    # A list falls back to X11 where there is no Wayland display.
    program = world.start(program_file, env=world.environment(QT_QPA_PLATFORM="wayland;xcb"))
    window = world.wait_for_main_window(program)
    world.close_and_expect_exit(program, window)


class ClosingCompositor:
    """A Wayland socket whose every connection is accepted and closed at once, as a compositor
    that fails at a client's first request leaves it: weston always answers, so only a stand-in
    shows this."""

    def __init__(self, path):
        self.listener = socket.socket(socket.AF_UNIX)
        self.listener.bind(path)
        self.listener.listen(8)
        self.thread = threading.Thread(target=self.serve, daemon=True)
        self.thread.start()

    def serve(self):
        while True:
            try:
                connection, _ = self.listener.accept()
            except OSError:
                return
            connection.close()

    def close(self):
        self.listener.shutdown(socket.SHUT_RDWR)
        self.listener.close()
        self.thread.join(STEP_TIMEOUT)


def wayland_connection_closed(world):
    """A compositor that takes the connection and closes it: with DISPLAY set the start goes on
    with X11 and says so in one line; without it the program's own line says which compositor
    failed, code 1, nothing written. A platform asked for alone is not replaced."""
    directory = world.program_dir()
    program_file = os.path.join(directory, "lorvane")
    compositor = ClosingCompositor(os.path.join(world.runtime, "closing"))
    try:
        for platform in (None, "wayland;xcb"):
            env = world.environment(WAYLAND_DISPLAY="closing")
            env.pop("QT_QPA_PLATFORM")
            if platform:
                env["QT_QPA_PLATFORM"] = platform
            program = world.start(program_file, env=env)
            window = world.wait_for_main_window(program)
            world.close_and_expect_exit(program, window)
            ours = [line for line in program.log().splitlines() if line.startswith("lorvane:")]
            check(len(ours) == 1 and '"closing"' in ours[0] and "X11" in ours[0]
                  and world.display_name in ours[0],
                  f"with {platform} no one line that the start goes on with X11:\n{program.log()}")
        said = 'the Wayland compositor "closing" did not take the connection'
        for unset, platform in (("DISPLAY", None), (None, "wayland")):
            env = world.environment(WAYLAND_DISPLAY="closing")
            env.pop("QT_QPA_PLATFORM")
            if unset:
                env.pop(unset)
            if platform:
                env["QT_QPA_PLATFORM"] = platform
            before = snapshot(directory)
            program = world.start(program_file, env=env)
            code = program.wait(STEP_TIMEOUT)
            ours = [line for line in program.log().splitlines() if line.startswith("lorvane:")]
            check(code == 1 and len(ours) == 1 and said in ours[0],
                  f"without {unset} and with {platform} the start ended with {code}, and no "
                  f"word that {said}:\n{program.log()}")
            check(snapshot(directory) == before, "the program wrote into its directory")
    finally:
        compositor.close()


TESTS = {
    "DisplayChoice": display_choice,
    "WaylandHeadless": headless,
    "WaylandPoliteClose": polite_close,
    "NoWaylandPlugin": no_plugin("no Wayland plugin"),
    "WaylandCompositorRefuses": no_plugin("compositor refuses"),
    "UnknownPlatformPlugin": no_plugin("unknown plugin"),
    "WaylandConnectionClosed": wayland_connection_closed,
    "NoX11Plugin": no_plugin("no X11 plugin"),
}

if __name__ == "__main__":
    from Harness import run_tests

    sys.exit(run_tests(TESTS, sys.argv))
