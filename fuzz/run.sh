#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Lorvane developers
# SPDX-License-Identifier: MIT
# Builds the fuzz targets (preset "fuzz") and runs each one for a bounded time, several at once.
# Fails when any target finds a crash, a leak, a hang, an out-of-memory or a broken invariant;
# the input that did it is kept under build/fuzz/artifacts/<target>/.
#   fuzz/run.sh [seconds per target]   (default: $LORVANE_FUZZ_SECONDS, else 60)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-${LORVANE_FUZZ_SECONDS:-60}}
cd "$top"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc)"

build=$top/build/fuzz
targets=(ProfileFuzz PathWalkFuzz BlanksFuzz DosNamesFuzz ExecutableFormatFuzz WaveFuzz PictureFuzz
         ShippedManifestFuzz)
declare -A asan=(
    # SDL's WAV loader asks for the data chunk's claimed length before it reads the chunk (up to
    # 4 GiB for a file of a few bytes) and on some headers computes a negative count for calloc.
    # The C library answers both with NULL, and SDL then refuses the file; the sanitizer is told to
    # answer the same way, from 256 MiB on, instead of stopping.
    [WaveFuzz]="allocator_may_return_null=1:max_allocation_size_mb=256"
)

# Every file the targets make (sandboxes, picture files) goes below one directory, removed at the
# end whatever happens.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export TMPDIR=$work
export UBSAN_OPTIONS=print_stacktrace=1

jobs=$(nproc)
((jobs > ${#targets[@]})) && jobs=${#targets[@]}

run_one() {
    local target=$1
    local corpus=$build/corpus/$target artifacts=$build/artifacts/$target
    mkdir -p "$corpus" "$artifacts"
    # The first corpus folder takes what the run learns; the committed seeds stay as they are.
    ASAN_OPTIONS=${asan[$target]:-} "$build/fuzz/$target" "$corpus" "$top/fuzz/corpus/$target" \
        -max_total_time="$seconds" -timeout=25 -rss_limit_mb=2560 \
        -artifact_prefix="$artifacts/" -print_final_stats=1 >"$work/$target.log" 2>&1 &&
        echo 0 >"$work/$target.rc" || echo $? >"$work/$target.rc"
}

failed=()
passed=0
for target in "${targets[@]}"; do
    while (($(jobs -rp | wc -l) >= jobs)); do
        wait -n || true
    done
    run_one "$target" &
done
wait

echo "Fuzzing ${#targets[@]} targets for ${seconds} s each, ${jobs} at a time:"
for target in "${targets[@]}"; do
    if [ "$(cat "$work/$target.rc" 2>/dev/null)" = 0 ]; then
        passed=$((passed + 1))
        status=ok
    else
        failed+=("$target")
        status=FAILED
    fi
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/$target.log")
    rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$work/$target.log")
    cov=$(grep -Eo 'cov: [0-9]+ ft: [0-9]+' "$work/$target.log" | tail -1)
    printf '  %-20s %-6s %10s runs %8s exec/s  %s\n' "$target" "$status" "${runs:-?}" "${rate:-?}" "${cov:-}"
    if [ "$status" = FAILED ]; then
        grep -E -A30 '^==[0-9]+==|invariant broken|ERROR: libFuzzer' "$work/$target.log" | head -60
        echo "  (input kept in $build/artifacts/$target/)"
    fi
done
echo "fuzz: ${passed} passed, ${#failed[@]} failed"
((${#failed[@]} == 0))
