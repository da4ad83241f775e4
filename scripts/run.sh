#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Lorvane developers
# SPDX-License-Identifier: MIT
# Installs what is missing of what the build and the program need (not the test tools), builds the
# program alone (preset "program", whose configure needs no test library), and starts it from the
# build's program directory.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/deps.sh" build run
"$top/scripts/build.sh" program lorvane_program
exec "$top/build/program/program/lorvane" "$@"
