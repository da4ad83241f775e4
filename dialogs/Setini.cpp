// Lorvane — the suite's main menu.
#include "Setini.h"

TDlgSetINI* DlgSetINI = nullptr;

TDlgSetINI::TDlgSetINI() = default;
