// Lorvane — the suite's main menu.
#include "SharedState.h"

ShortString ExeDir;
ShortString DataDir;
ShortString PlayerName;

std::uint16_t CurYear = 0;
std::uint16_t CurMonth = 0;
std::uint16_t CurDay = 0;
std::uint16_t CurDayOfWeek = 0;
