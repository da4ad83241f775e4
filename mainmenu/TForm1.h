// Lorvane — the suite's main menu.
#pragma once

#include "Forms.h"

class TForm1 : public TMainForm {
public:
    TForm1();
    void FormCreate();
};

extern TForm1* Form1;
