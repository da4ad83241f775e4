#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Lorvane developers
# SPDX-License-Identifier: MIT
#
# Installs what is missing and builds the Debian source and binary packages from debian/ as a
# Debian builder does: dpkg-buildpackage -us -uc in a clean copy of the tree (the files git
# tracks, and new ones it does not ignore), which runs the whole test suite under dh_auto_test
# with Debian's own compiler and linker flags. Any compiler warning, -Werror in the configure,
# or lintian tag of any level with --pedantic on the .changes fails. The packages are left in
# build/package/; the path of the binary package is printed last.
#   LORVANE_JOBS=N   build and test with N jobs (default: every processor)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
"$top/scripts/deps.sh"

out="$top/build/package"
version=$(dpkg-parsechangelog -l debian/changelog -SVersion)
copy="$out/lorvane-$version"
rm -rf "$out"
mkdir -p "$copy"
git ls-files -z --cached --others --exclude-standard |
    while IFS= read -r -d '' name; do [ -e "$name" ] && printf '%s\0' "$name"; done |
    tar --null -T - -cf - | tar -C "$copy" -xf -

log="$out/build.log"
status=0
(cd "$copy" && dpkg-buildpackage -us -uc -J"${LORVANE_JOBS:-$(nproc)}") >"$log" 2>&1 || status=$?
# ctest's closing lines, with the tests that failed or did not run: the test command counts them.
awk '/tests passed, [0-9]+ tests failed out of/ { on = 1 } on && /^(make|dh_| +dh_)/ { on = 0 }
     on' "$log"
if [ "$status" -ne 0 ]; then
    # The tests' own output is in the log; its end says which step failed.
    tail -n 200 "$log" >&2
    echo "package.sh: dpkg-buildpackage failed ($status); the whole log: $log" >&2
    exit "$status"
fi
# A distribution builds with its own flags and judges the warnings itself: the configure must
# not turn them into errors, and the compilers must give none.
if grep -Eq -- '-Werror( |")' "$copy"/obj-*/compile_commands.json; then
    echo "package.sh: a plain configure turns warnings into errors" >&2
    exit 1
fi
if grep -E ':[0-9]+:([0-9]+:)? warning:' "$log"; then
    echo "package.sh: the compiler warns (above)" >&2
    exit 1
fi
changes=$(echo "$out"/lorvane_"$version"_*.changes)
lintian --pedantic --display-info --fail-on error,warning,info,pedantic "$changes"
echo "$(echo "$out"/lorvane_"$version"_*.deb)"
