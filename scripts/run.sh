#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Lorvane developers
# SPDX-License-Identifier: MIT
# Installs what is missing, builds the program (not the tests), and starts it from the build's
# program directory.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/deps.sh"
"$top/scripts/build.sh" default lorvane_program
exec "$top/build/default/program/lorvane" "$@"
