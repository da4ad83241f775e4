#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Lorvane developers
# SPDX-License-Identifier: MIT
# Installs what is missing, builds, and runs every test: the default build's tests, then the same
# tests built with AddressSanitizer and UndefinedBehaviorSanitizer (preset "sanitize"), a bounded
# run of every fuzz target (fuzz/run.sh), the Debian package built as Debian builds it, with
# Debian's flags and the whole suite under dh_auto_test, and checked by lintian
# (scripts/package.sh), and the licence check (reuse lint); clang-tidy's checks of .clang-tidy
# over the program's sources (scripts/check-tidy.sh) come after the default build's tests.
#   LORVANE_QUICK=1          only the default build's tests, without the Wine test, for a
#                            developer's quick round
#   LORVANE_FUZZ_SECONDS=N   seconds per fuzz target (default 60)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
"$top/scripts/deps.sh" build run test

timings=()
passed=0
skipped=0
failed=0
runtime=$(mktemp -d)
chmod 700 "$runtime"
logs=$(mktemp -d)
trap finish EXIT
export XDG_RUNTIME_DIR="$runtime"

# Runs one step, keeps its time, and prints it at once so that a long run shows where it is.
step() {
    local name=$1
    shift
    local start=$SECONDS
    "$@"
    local took=$((SECONDS - start))
    timings+=("$(printf '  %-16s %4d min %02d s' "$name" $((took / 60)) $((took % 60)))")
    echo "== $name: ${took} s"
}

# ctest, with its closing counts added to the totals. ctest counts a skipped test as passed in its
# closing line and names it only in its list of tests that did not run; the totals keep it apart.
tests() {
    local preset=$1
    shift
    local status=0
    ctest --preset "$preset" -j "$(nproc)" "$@" 2>&1 | tee "$logs/$preset.log" || status=$?
    count_ctest "$logs/$preset.log"
    return "$status"
}

count_ctest() {
    local log=$1
    local summary
    summary=$(grep -Eo '[0-9]+ tests failed out of [0-9]+' "$log" | tail -1 || true)
    if [ -n "$summary" ]; then
        local bad all
        read -r bad _ _ _ _ all <<<"$summary"
        local skips
        skips=$(grep -cE '^\s+[0-9]+ - .+ \(Skipped\)$' "$log" || true)
        passed=$((passed + all - bad - skips))
        skipped=$((skipped + skips))
        failed=$((failed + bad))
    fi
}

fuzz() {
    local status=0
    "$top/fuzz/run.sh" "${LORVANE_FUZZ_SECONDS:-60}" 2>&1 | tee "$logs/fuzz.log" || status=$?
    local line
    line=$(grep -E '^fuzz: [0-9]+ passed, [0-9]+ failed$' "$logs/fuzz.log" | tail -1 || true)
    if [ -n "$line" ]; then
        local good bad
        read -r _ good _ bad _ <<<"$line"
        passed=$((passed + good))
        failed=$((failed + bad))
    fi
    return "$status"
}

finish() {
    local status=$?
    echo "Timings:"
    printf '%s\n' "${timings[@]}"
    echo "total: ${passed} passed, ${skipped} skipped, ${failed} failed"
    rm -rf "$runtime" "$logs"
    exit "$status"
}

# The package step's tests count with the others'.
package() {
    local status=0
    "$top/scripts/package.sh" 2>&1 | tee "$logs/package.log" || status=$?
    count_ctest "$logs/package.log"
    return "$status"
}

# The format step also keeps the sources' #include lines free of circles.
format_checks() {
    "$top/scripts/check-format.sh"
    "$top/scripts/check-includes.py"
}

step "format" format_checks
step "default build" "$top/scripts/build.sh" default
if [ "${LORVANE_QUICK:-0}" = 1 ]; then
    # Wine's first start in a new prefix takes about as long as all the other tests together.
    step "default tests" tests default -LE wine
else
    step "default tests" tests default
fi
if [ "${LORVANE_QUICK:-0}" != 1 ]; then
    # clang-tidy reads the default build's compile commands and its generated form headers.
    step "clang-tidy" "$top/scripts/check-tidy.sh" "$top/build/default"
    step "sanitize build" "$top/scripts/build.sh" sanitize
    step "sanitize tests" tests sanitize
    step "fuzz" fuzz
    step "package" package
    step "licence" reuse lint
fi
