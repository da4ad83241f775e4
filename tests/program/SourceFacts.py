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
