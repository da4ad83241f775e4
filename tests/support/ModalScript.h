// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#pragma once

#include <QElapsedTimer>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class QWidget;

// What a modal window showed when the script met it. For a message box: its caption, text, icon
// (QMessageBox::Icon) and button texts joined with "|"; for any other window its caption only.
struct SeenBox {
    QString Caption;
    QString Text;
    QString Buttons;
    int Icon = 0;
    bool Shown = false;
};

// What the modal window shows now.
SeenBox ReadModal(QWidget* modal);

// A modal window runs a loop of its own, so a test arms the script before the call that opens
// one. While it lives, the script looks at the active modal widget every 10 ms on the GUI thread:
// - every modal window that becomes the visible active modal widget is seen once: recorded in
//   Seen() and counted;
// - the current step is handed the active modal window at each look and returns true when it
//   has dealt with it (answered it, read what it needed), false to be asked again at the next
//   look; steps run in the order they were added, and a step may add the next one;
// - a step that is not done within the timeout, counted from when it became current, ends the
//   script: TimedOut() is set, the steps left are dropped and every open modal dialog is closed
//   with result 0, so that the test goes on and fails instead of hanging;
// - with CloseEveryBox(), a message box that comes when no step is waiting is closed with result
//   0, so a box where none may come is counted instead of blocking the test.
// Destroying the script stops it; nothing it was handed is touched afterwards.
class ModalScript {
public:
    using Step = std::function<bool(QWidget* modal)>;

    explicit ModalScript(std::vector<Step> steps = {}, int timeoutMs = 5000);
    ~ModalScript();
    ModalScript(const ModalScript&) = delete;
    ModalScript& operator=(const ModalScript&) = delete;

    void Then(Step step);
    void CloseEveryBox();
    // Starts afresh, as if newly made: what the script had not done yet is dropped.
    void Reset(int timeoutMs = 5000);

    bool Done() const;
    std::size_t StepsDone() const;
    bool TimedOut() const;
    int BoxesSeen() const;
    const std::vector<SeenBox>& Seen() const;

private:
    struct State;
    std::shared_ptr<State> state_;
};

// Waits until window is visible, the active modal widget and the active window, then runs action.
ModalScript::Step When(const QWidget* window, std::function<void()> action);

// Waits for a message box, records it into seen and presses its default button (or its first).
ModalScript::Step CloseBox(SeenBox& seen);

// The reminder box raised by a timer while window is open modally, as the main window's timer can
// fire over either dialog: open shows the window and returns when it has closed, close closes it
// from inside. Empty when the box came over the open window with the reminder's text and the
// window was open and modal again once the box was closed; else what went wrong.
QString TimerBoxOverOpenWindow(QWidget* window, ModalScript& watch,
                               const std::function<void()>& open,
                               const std::function<void()>& close);
