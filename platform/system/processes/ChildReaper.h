// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <vector>

// The start of a detached child, and the one thread the platform starts: the reaper, made on the
// first start with every signal blocked, which collects each started child as it ends (through a
// pidfd in an epoll set), so that the launcher never waits for a child yet leaves no zombie.

// Starts arguments[0] (a host path) with its arguments, in a process group of its own, with
// default signal handling and an empty signal mask, /dev/null as standard input, the caller's
// standard output and error and no other descriptor of the caller's, in the directory behind
// directoryFd, with the given environment or else the caller's. Returns 0, or the errno value of
// the failed start (a failed exec too). The child is never waited for: the reaper collects it,
// or, where it could not be watched, a later CollectUnwatchedChildren.
int SpawnDetached(const std::vector<std::string>& arguments, int directoryFd,
                  const std::optional<std::vector<std::string>>& environment);

// Collects the children that could not be watched (no descriptor left, no thread) and have
// ended since.
void CollectUnwatchedChildren();
