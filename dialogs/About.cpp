// Lorvane — the suite's main menu.
#include "About.h"

TAboutBox* AboutBox = nullptr;

TAboutBox::TAboutBox() = default;
