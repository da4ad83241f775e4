// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#pragma once

// The previous-instance test: false when no other instance runs from ProgramHostDirectory(),
// whichever user started it and whatever its environment. The first call takes a lock that is
// held until the process ends, so a crash leaves nothing stale.
bool PreviousInstanceRunning();
