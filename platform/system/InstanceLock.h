// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#pragma once

#include <string>

// The previous-instance test: false when no other instance runs from ProgramHostDirectory(),
// whichever user started it and whatever its environment. The first call takes a lock that is
// held until the process ends, so a crash leaves nothing stale.
bool PreviousInstanceRunning();

// The test above for one program directory and the executable's host path: the locks it takes
// stay held until the process ends.
bool InstanceRunningIn(const std::string& directory, const std::string& executable);
