#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Lorvane developers
# SPDX-License-Identifier: MIT
# Installs the Debian packages of the named sections of scripts/packages.txt that are missing (all
# sections when none is named). Runs as root or via sudo.
#   deps.sh [section...]          install: the run command names build and run
#   deps.sh --list [section...]   print the sections' packages, one a line, and install nothing
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
list=0
if [ "${1:-}" = --list ]; then
    list=1
    shift
fi
# A package outside any section or in two, a section named twice or a section asked for that the
# list lacks is an error: each would install a set that nobody chose.
listed=$(awk -v asked="$*" '
    BEGIN { n = split(asked, names, " "); for (i = 1; i <= n; i++) want[names[i]] = 1 }
    /^[ \t]*(#|$)/ { next }
    /^\[[a-z]+\]$/ {
        section = substr($0, 2, length($0) - 2)
        if (section in seen) { print "packages.txt: section [" section "] twice" > "/dev/stderr"; failed = 1; exit 1 }
        seen[section] = 1
        next
    }
    section == "" { print "packages.txt: " $1 " is in no section" > "/dev/stderr"; failed = 1; exit 1 }
    $1 in placed { print "packages.txt: " $1 " is in [" placed[$1] "] and [" section "]" > "/dev/stderr"; failed = 1; exit 1 }
    { placed[$1] = section }
    n == 0 || section in want { print $1 }
    END {
        if (failed) exit 1
        for (name in want)
            if (!(name in seen)) { print "packages.txt: no section [" name "]" > "/dev/stderr"; failed = 1; exit 1 }
    }' "$here/packages.txt")
mapfile -t wanted <<<"$listed"
if [ "$list" = 1 ]; then
    printf '%s\n' "${wanted[@]}"
    exit 0
fi
missing=()
for p in "${wanted[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
# Several builds may install at once (a developer's worktrees); wait for the package lock
# rather than fail on it.
lock=(-o DPkg::Lock::Timeout=900)
# A package of another architecture (wine32:i386) needs that architecture before the update.
for p in "${missing[@]}"; do
    arch=${p##*:}
    if [ "$arch" != "$p" ] && ! dpkg --print-foreign-architectures | grep -qx "$arch"; then
        "${sudo[@]}" dpkg --add-architecture "$arch"
    fi
done
"${sudo[@]}" apt-get "${lock[@]}" update -qq
"${sudo[@]}" apt-get "${lock[@]}" install -y -qq --no-install-recommends "${missing[@]}"
