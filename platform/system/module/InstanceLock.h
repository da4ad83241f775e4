// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#pragma once

#include <string>

// The previous-instance test: false when no other instance runs from the program directory
// (TheProgramDirectory, ProgramDirectory.h), whichever user started it and whatever its
// environment. The first call takes a lock on the directory's held descriptor that is kept until
// the process ends, so a crash leaves nothing stale; true also when no lock can be taken, since
// then another instance could not be told.
bool PreviousInstanceRunning();

// The test above for the program directory behind directoryFd and the executable's file name in
// it (empty when the executable lies elsewhere): the locks it takes stay held until the process
// ends.
bool InstanceRunningIn(int directoryFd, const std::string& executableName);
