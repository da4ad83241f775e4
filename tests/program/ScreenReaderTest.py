# SPDX-FileCopyrightText: 2026 Lorvane developers
# SPDX-License-Identifier: MIT
"""What a screen reader meets over at-spi in the running program, under Xvfb.

Usage: /usr/bin/python3 ScreenReaderTest.py <lorvane binary> <screenshot directory> <test name>

The test runs a session bus of its own; at-spi's accessibility bus is started from it on demand
(at-spi2-core), as in a desktop session, and the tree is read through libatspi (python3-gi,
gir1.2-atspi-2.0), which is what Orca reads it with.
"""

import os
import sys

sys.dont_write_bytecode = True  # nothing of the run lands in the source tree

from Harness import ABOUT_TITLE, APPLICATION_TITLE, check, choose, run_tests, wait_until


def start_session_bus(world):
    """A private session bus; its address goes into every environment the test makes."""
    path = os.path.join(world.own, "session-bus")
    bus = world.start(["dbus-daemon", "--session", "--nofork", "--nopidfile",
                       f"--address=unix:path={path}"])
    check(wait_until(lambda: os.path.exists(path) or not bus.running()),
          f"the session bus did not start:\n{bus.log()}")
    return f"unix:path={path}"


def tree(node, depth=0, lines=None):
    """Role and name of every control shown on screen, one line each, indented by depth."""
    from gi.repository import Atspi

    lines = [] if lines is None else lines
    if not node.get_state_set().contains(Atspi.StateType.SHOWING):
        return lines
    lines.append(f"{'  ' * depth}{node.get_role_name()} {node.get_name()}")
    # Qt's own text boxes describe their scroll bars themselves.
    if node.get_role_name() != "text":
        for i in range(node.get_child_count()):
            child = node.get_child_at_index(i)
            if child is not None:
                tree(child, depth + 1, lines)
    return lines


def find(node, role, name):
    for i in range(node.get_child_count()):
        child = node.get_child_at_index(i)
        if child is None:
            continue
        if child.get_role_name() == role and child.get_name() == name:
            return child
        found = find(child, role, name)
        if found is not None:
            return found
    return None


def window_of(application, title):
    for i in range(application.get_child_count()):
        window = application.get_child_at_index(i)
        if window is not None and window.get_name() == title:
            return window
    return None


def accessibility_bus(world):
    """A private session bus with accessibility switched on, as a screen reader switches it on
    for its session (Qt asks for that at start-up and only then offers its tree), and libatspi
    loaded on it: the bus's address and the Atspi module."""
    bus = start_session_bus(world)
    os.environ["DBUS_SESSION_BUS_ADDRESS"] = bus
    # Read only now: libatspi finds the accessibility bus through the session bus when loaded.
    import gi

    gi.require_version("Atspi", "2.0")
    from gi.repository import Atspi, Gio, GLib

    session = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    session.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", "Set",
                      GLib.Variant("(ssv)", ("org.a11y.Status", "IsEnabled",
                                             GLib.Variant("b", True))),
                      None, Gio.DBusCallFlags.NONE, 5000, None)
    return bus, Atspi


def screen_reader(world):
    """The main window and the About box read over at-spi; the About box's OK pressed there."""
    bus, Atspi = accessibility_bus(world)

    directory = world.program_dir()
    env = world.environment(DBUS_SESSION_BUS_ADDRESS=bus)
    program = world.start(os.path.join(directory, "lorvane"), env=env)
    window = world.wait_for_main_window(program)

    def application():
        desktop = Atspi.get_desktop(0)
        for i in range(desktop.get_child_count()):
            app = desktop.get_child_at_index(i)
            if app is not None and window_of(app, APPLICATION_TITLE) is not None:
                return app
        return None

    app = wait_until(application, interval=0.2)
    check(app is not None, f"the program is not on the accessibility bus\n{program.log()}")
    main = tree(window_of(app, APPLICATION_TITLE))
    expected_main = [
        f"frame {APPLICATION_TITLE}",
        "  filler ",
        "    panel ",
        "      image Картинка дня",
        "  menu bar ",
        "    menu item Работа",
        "    menu item Справочники",
        "    menu item Настройка",
        "    menu item ?",
    ]
    check(main == expected_main, "the main window reads\n" + "\n".join(main))

    # "?" is clicked: pressed through at-spi, its action would answer only once the modal box
    # it opens has closed again.
    choose(world, window, "?")
    box = world.wait_for_window(ABOUT_TITLE, program=program)
    about_node = wait_until(lambda: window_of(app, ABOUT_TITLE), interval=0.2)
    check(about_node is not None, "the About box is not on the accessibility bus")
    about = wait_until(lambda: (lambda t: t if len(t) > 1 else None)(tree(about_node)),
                       interval=0.2)
    # The build's maintainer, whose name and address the build gives the test too, by address,
    # or by name or where to find it when the address is too long for the line; or none.
    address = os.environ.get("LORVANE_CONTACT_ADDRESS")
    contacts = [f"E-mail: {address}", f"Сборка: {os.environ.get('LORVANE_CONTACT_NAME')}",
                "E-mail: см. сведения о пакете"] if address else ["E-mail: не указан"]
    contact = next((c for c in contacts if f"    label {c}" in (about or [])), contacts[0])
    expected_about = [
        f"dialog {ABOUT_TITLE}",
        "  panel Сведения о программе",
        "    image Значок программы",
        "    label Lorvane",
        "    label Версия  1.01  от  02.11.98",
        "    label © 1998 Лорвейн-групп. Все права защищены.",
        "    label Программа использует средства BDE (IDAPI) в процессе работы с Базой Данных. "
        "Для импорта MIDI-файлов можно использовать Drag and Drop.",
        f"    label {contact}",
        f"    label {contact}",
        "  push button OK",
    ]
    check(about == expected_about, "the About box reads\n" + "\n".join(about or []))
    world.screenshot()

    ok = find(about_node, "push button", "OK")
    check(ok is not None and ok.do_action(0), "OK cannot be pressed")
    world.wait_gone(box)
    check(program.running() and window.viewable(), "the main window did not stay")
    world.close_and_expect_exit(program, window)


TESTS = {"ScreenReader": screen_reader}

if __name__ == "__main__":
    sys.exit(run_tests(TESTS, sys.argv))
