// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <optional>
#include <string>

// Checks that need a world the test process does not have, each run in a forked child. The child
// ends with _exit, so nothing of the test's own (temporary directories, gtest's state) is torn
// down twice; what the check saw comes back as its text or its result.

// Runs a check as a user without root's override of the mode bits: as the running user when that
// is not root, else in a child that becomes "nobody". The check's result is the exit code: 0 when
// it held, 1 when not, 2 when the child could not drop root, 3 when it died.
int RunUnprivileged(const std::function<bool()>& check);

// Runs body in a child whose root directory is hostRoot (an empty directory of the test's), so
// that drive Z: is a place the test owns and may fill: paths whose every directory is new can be
// made there. Root changes root directly; any other user does it in a user namespace of its own,
// mapped to itself. Returns the body's text (with a note when the child died), or nothing when this
// host allows neither.
std::optional<std::string> RunInRoot(const std::string& hostRoot,
                                     const std::function<std::string()>& body);
