#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Lorvane developers
# SPDX-License-Identifier: MIT
# Counts the directory opens (each one a scan of the directory) that a start of the program
# makes on its own program directory and the directories above it, from a program directory
# eight levels deep: a first start (data directories made) and a later one. The DOS-name lookups
# of the upper-cased data directory used to rescan every directory along the path once per
# prefix; what is left are Qt's own plug-in lookups beside the executable.
#
# Usage: bench/path_scans.sh [program binary]   (default: build/default/program/lorvane)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
program=$(realpath "${1:-$top/build/default/program/lorvane}")
command -v strace >/dev/null || { echo "strace is not installed" >&2; exit 1; }

work=$(mktemp -d /tmp/lorvane-scans-XXXXXX)
trap 'rm -rf "$work"' EXIT
dir="$work/a/b/c/d/e/f/prog"
mkdir -p "$dir" "$work/runtime"
chmod 700 "$work/runtime"
cp "$program" "$dir/lorvane"

pattern="openat\\(AT_FDCWD, \"(/|/tmp|$work[^\"]*)\", O_RDONLY\\|O_NONBLOCK\\|O_CLOEXEC\\|O_DIRECTORY"
for run in first later; do
    # The program runs until it is told to stop; three seconds see start-up through.
    XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy \
        timeout -s INT 3 strace -f -e trace=openat -o "$work/trace.$run" "$dir/lorvane" \
        >/dev/null 2>&1 || true
    printf '%-5s start: %3d directory opens along the program directory\n' "$run" \
        "$(grep -cE "$pattern" "$work/trace.$run")"
done
