// Lorvane — the suite's main menu.
#pragma once

#include <QString>
#include <functional>

// Message boxes run their own loop; a test arms a reader before the call that shows one. The
// reader finds the active modal widget, records what it shows, and closes it with its default
// button.
struct SeenBox {
    QString Caption;
    QString Text;
    QString Buttons; // button texts joined with "|"
    int Icon = 0;    // QMessageBox::Icon
    bool Shown = false;
};

// Closes the next modal box within timeoutMs and records it into seen.
void CloseNextModalBox(SeenBox& seen, int timeoutMs = 5000);
