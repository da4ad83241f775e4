#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Lorvane developers
# SPDX-License-Identifier: MIT
# How many of another program's in-place rewrites of the settings file are lost to the entry's
# writes beside it: the fault test's 200 writes next to tests/support/InPlaceWriter.cpp, run
# several times for each of several pauses between the writer's rewrites. Its keys are never
# lost (the test fails if one is); what can be lost is the one rewrite whose open found the old
# file just before an exchange and reached the lease only after the check that follows it.
#
# Usage: bench/shared_writer.sh [runs per pause] [pauses in microseconds...]
#        (defaults: 10 runs; pauses 0 100 300 1000)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
test="$top/build/default/tests/faults/SharedWriterFaultTest"
runs=${1:-10}
shift || true
pauses=("$@")
[ ${#pauses[@]} -gt 0 ] || pauses=(0 100 300 1000)
[ -x "$test" ] || { echo "build the default preset first ($test)" >&2; exit 1; }
runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
chmod 700 "$runtime"
echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
for pause in "${pauses[@]}"; do
    rewrites=0
    lost=0
    for _ in $(seq "$runs"); do
        line=$(XDG_RUNTIME_DIR="$runtime" LORVANE_WRITER_GAP_US=$pause "$test" \
            --gtest_filter='*EntryWritten*' | grep -E '^writer beside' || true)
        read -r r l < <(sed -E 's/.*: ([0-9]+) rewrites, ([0-9]+) lost/\1 \2/' <<<"$line")
        rewrites=$((rewrites + r))
        lost=$((lost + l))
    done
    printf 'pause %5d us: %2d runs of 200 writes, %6d rewrites beside them, %d lost\n' \
        "$pause" "$runs" "$rewrites" "$lost"
done
