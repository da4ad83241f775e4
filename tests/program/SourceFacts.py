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


def _launch_commands():
    """(menu title, item caption, program file) for each row of mainmenu/LaunchCommands.def, the
    captions as mainmenu/TForm1.ui gives them."""
    rows = re.findall(r'^LAUNCH_COMMAND\((\w+), (\w+), "([^"]+)", (\w+)\)$',
                      _read("mainmenu/LaunchCommands.def"), re.M)
    if not rows:
        raise RuntimeError("mainmenu/LaunchCommands.def holds no launch command")
    form = xml.etree.ElementTree.fromstring(_read("mainmenu/TForm1.ui"))
    captions = {action.get("name"): action.findtext("property[@name='text']/string")
                for action in form.iter("action")}
    menus = {}
    for menu in form.iter("widget"):
        if menu.get("class") == "QMenu":
            title = menu.findtext("property[@name='title']/string")
            for entry in menu.iter("addaction"):
                menus[entry.get("name")] = title
    return [(menus[item], captions[item], program) for item, _, program, _ in rows]


LAUNCH_COMMANDS = _launch_commands()
