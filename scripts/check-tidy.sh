#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Lorvane developers
# SPDX-License-Identifier: MIT
# Fails on any finding of .clang-tidy's checks in the program's sources, read with the compile
# commands of a configured build (default: build/default), one clang-tidy per core.
#   check-tidy.sh [build directory]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build/default}
if [ ! -f "$build/compile_commands.json" ]; then
    echo "check-tidy: no $build/compile_commands.json: configure and build first" >&2
    exit 1
fi
# run-clang-tidy exits non-zero when a file has a finding (WarningsAsErrors), and prints it.
run-clang-tidy-14 -quiet -j "$(nproc)" -p "$build" \
    "^$top/(app|mainmenu|dialogs|common|platform)/.*\.cpp$" >"$build/clang-tidy.log" 2>&1 || {
    sed 's/\x1b\[[0-9;]*m//g' "$build/clang-tidy.log" | grep -E -A3 '(error|warning):' >&2 ||
        cat "$build/clang-tidy.log" >&2
    echo "check-tidy: findings above (all of them in $build/clang-tidy.log)" >&2
    exit 1
}
echo "clang-tidy: $(grep -c '^clang-tidy-14 ' "$build/clang-tidy.log" || true) sources, no finding"
