#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Lorvane developers
# SPDX-License-Identifier: MIT
# The default and the sanitizer build's tests, as scripts/test.sh runs them, a number of rounds in
# a row while stress-ng keeps every core busy: a test that fails under load is a faulty test.
# Builds nothing: run scripts/build.sh default and scripts/build.sh sanitize first.
#   scripts/test-under-load.sh [rounds] [ctest jobs]   (default: 3 rounds, one job per core)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
rounds=${1:-3}
jobs=${2:-$(nproc)}
runtime=$(mktemp -d)
chmod 700 "$runtime"
export XDG_RUNTIME_DIR="$runtime"
stress-ng --cpu 0 --quiet &
hogs=$!
trap 'kill "$hogs" 2>/dev/null; wait "$hogs" 2>/dev/null; rm -rf "$runtime"' EXIT
failed=0
for round in $(seq "$rounds"); do
    for preset in default sanitize; do
        log=$(mktemp)
        status=0
        ctest --preset "$preset" -j "$jobs" >"$log" 2>&1 || status=$?
        summary=$(grep -E 'tests passed, [0-9]+ tests failed out of [0-9]+' "$log" | tail -1)
        echo "round $round, $preset: ${summary:-no summary} (exit $status)"
        if [ "$status" -ne 0 ]; then
            # The failed tests' output, which ctest's preset prints at each of them.
            grep -E -A40 '\*\*\*(Failed|Timeout|Exception)' "$log" || true
            sed -n '/The following tests/,$p' "$log"
            failed=1
        fi
        rm -f "$log"
    done
done
exit "$failed"
