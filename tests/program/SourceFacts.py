# SPDX-FileCopyrightText: 2026 Lorvane developers
# SPDX-License-Identifier: MIT
"""Facts that the program's sources write once, read from them so that the tests never restate
them: the settings file's name and the launch commands."""

import os
import re
import xml.etree.ElementTree

SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def _read(relative):
    with open(os.path.join(SOURCE, relative), encoding="utf-8") as f:
        return f.read()


def _settings_file_name():
    found = re.findall(r'SettingsFileName = "([^"]+)";', _read("common/Settings.h"))
    if len(found) != 1:
        raise RuntimeError("common/Settings.h defines no single SettingsFileName")
    return found[0]


SETTINGS_FILE = _settings_file_name()


_FORM = xml.etree.ElementTree.fromstring(_read("mainmenu/TForm1.ui"))
_ACTIONS = {action.get("name"): action for action in _FORM.iter("action")}


def _caption(item):
    return _ACTIONS[item].findtext("property[@name='text']/string")


def _shown(item):
    action = _ACTIONS[item]
    return (action.findtext("property[@name='visible']/bool") != "false"
            and action.findtext("property[@name='separator']/bool") != "true")


def _menus():
    """Each drop-down menu of mainmenu/TForm1.ui by its title, with its items in their order."""
    return {menu.findtext("property[@name='title']/string"):
            [entry.get("name") for entry in menu.iter("addaction")]
            for menu in _FORM.iter("widget") if menu.get("class") == "QMenu"}


# The rows a drop-down menu shows, by caption: hidden items and separators take none.
MENU_ROWS = {title: {_caption(item): row
                     for row, item in enumerate(item for item in items if _shown(item))}
             for title, items in _menus().items()}


_ROW = re.compile(r'LAUNCH_COMMAND\((\w+), (\w+), "([^"]+)", (\w+)\)')


def _launch_commands():
    """(menu title, item caption, program file) for each row of mainmenu/LaunchCommands.def.
    A line that is neither a row, a comment line nor blank is an error: the compiler would still
    read it (a row with a comment after it, a row on two lines), and a command skipped here would
    go missing from every test that reads the table."""
    rows = []
    for number, line in enumerate(_read("mainmenu/LaunchCommands.def").splitlines(), 1):
        if not line.strip() or line.startswith("//"):
            continue
        row = _ROW.fullmatch(line)
        if row is None:
            raise RuntimeError(f"mainmenu/LaunchCommands.def:{number}: not a row as the tests read "
                               f"it, LAUNCH_COMMAND(Item, Handler, \"File\", ShowState) alone on "
                               f"its line: {line}")
        rows.append(row.groups())
    if not rows:
        raise RuntimeError("mainmenu/LaunchCommands.def holds no launch command")
    menu_of = {item: title for title, items in _menus().items() for item in items}
    return [(menu_of[item], _caption(item), program) for item, _, program, _ in rows]


LAUNCH_COMMANDS = _launch_commands()
