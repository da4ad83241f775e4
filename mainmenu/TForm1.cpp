// Lorvane — the suite's main menu.
#include "TForm1.h"

TForm1* Form1 = nullptr;

TForm1::TForm1() = default;

void TForm1::FormCreate() {}
