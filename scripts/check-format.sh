#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Lorvane developers
# SPDX-License-Identifier: MIT
# Fails when a C++ source of the project differs from what .clang-format makes of it.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files '*.cpp' '*.h')
[ ${#files[@]} -eq 0 ] && exit 0
clang-format --dry-run --Werror "${files[@]}"
