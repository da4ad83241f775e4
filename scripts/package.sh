#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Lorvane developers
# SPDX-License-Identifier: MIT
#
# Installs what is missing, builds the Debian package with Debian's own compiler and linker flags
# (dpkg-buildflags, every hardening feature on) into build/package/, and checks it with lintian:
# any error or warning fails. Prints the package's path last.
#   LORVANE_JOBS=N   build with N jobs (default: every processor)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
"$top/scripts/deps.sh"

export DEB_BUILD_MAINT_OPTIONS=hardening=+all
# CMake reads no CPPFLAGS: the preprocessor's flags (_FORTIFY_SOURCE) go with the compilers'.
cppflags=$(dpkg-buildflags --get CPPFLAGS)
build=build/package
rm -rf "$build/_CPack_Packages" "$build"/lorvane_*.deb
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=None -DBUILD_TESTING=OFF \
    -DCMAKE_C_FLAGS="$cppflags $(dpkg-buildflags --get CFLAGS)" \
    -DCMAKE_CXX_FLAGS="$cppflags $(dpkg-buildflags --get CXXFLAGS)" \
    -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" >/dev/null
cmake --build "$build" -j "${LORVANE_JOBS:-$(nproc)}"
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(echo "$build"/lorvane_*.deb)
[ -f "$deb" ] || {
    echo "package.sh: cpack made no package" >&2
    exit 1
}
# Informational tags are shown (with their explanation) but do not fail the build.
lintian --fail-on error,warning --display-info --info "$deb"
echo "$top/$deb"
