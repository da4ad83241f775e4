#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Lorvane developers
# SPDX-License-Identifier: MIT
#
# Installs what is missing, builds the Debian package with Debian's own compiler and linker flags
# (dpkg-buildflags, every hardening feature on) into build/package/, and checks it with lintian:
# any error or warning fails. Prints the package's path last.
#   LORVANE_JOBS=N             build with N jobs (default: every processor)
#   LORVANE_MAINTAINER='N <a>'  the package's maintainer (default: DEBFULLNAME and DEBEMAIL, else
#                              git's user.name and user.email)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
"$top/scripts/deps.sh"

# The package's maintainer is whoever builds it: Debian's own variables name them, else git's.
maintainer=${LORVANE_MAINTAINER:-}
if [ -z "$maintainer" ] && [ -n "${DEBEMAIL:-}" ]; then
    case $DEBEMAIL in
    *\<*) maintainer=$DEBEMAIL ;;
    *) maintainer="${DEBFULLNAME:-$(id -un)} <$DEBEMAIL>" ;;
    esac
fi
if [ -z "$maintainer" ] && email=$(git config user.email) && name=$(git config user.name); then
    maintainer="$name <$email>"
fi
[ -n "$maintainer" ] || {
    echo "package.sh: who maintains the package? Set DEBFULLNAME and DEBEMAIL." >&2
    exit 1
}

build=build/package
rm -rf "$build/_CPack_Packages" "$build"/lorvane_*.deb
"$top/scripts/configure-debian.sh" "$build" -DCMAKE_BUILD_TYPE=None -DBUILD_TESTING=OFF \
    -DLORVANE_MAINTAINER="$maintainer"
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
