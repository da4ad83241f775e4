#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Lorvane developers
# SPDX-License-Identifier: MIT
# Copies the whole-program tests' screenshots of each window into docs/, cut to the window.
# Run scripts/test.sh (or the program tests) first.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
shots=${1:-$top/build/default/screenshots/program}
for pair in FirstStart:main-window SiblingStarted-menu:menu SettingsEditor:editor AboutBox:about; do
    convert "$shots/${pair%%:*}.png" -trim +repage "$top/docs/${pair##*:}.png"
done
