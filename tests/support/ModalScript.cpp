// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#include "ModalScript.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include "MessageDialogs.h"
#include "ScreenText.h"
#include "Texts.h"

namespace {

// Drives modal windows from timer looks that run inside the windows' own event loops. Each look
// records a newly met window, offers the visible one to the current step, and queues another look
// while a step or CloseEveryBox still needs it. The script and its pending timers share one State,
// so a look that fires after the script is gone still finds it, sees Stopped and returns.
// TimerBoxOverOpenWindow chains the two step factories around a blocking open call.
constexpr int PollMs = 10;

} // namespace

SeenBox ReadModal(QWidget* modal) {
    SeenBox seen;
    seen.Shown = true;
    seen.Caption = modal->windowTitle();
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        seen.Text = box->text();
        seen.Icon = box->icon();
        QStringList texts;
        for (QAbstractButton* button : box->buttons()) {
            texts << button->text();
        }
        seen.Buttons = texts.join(u'|');
    }
    return seen;
}

namespace {

// Closing the top dialog makes the one beneath it active, so the loop works from the innermost
// outwards; a modal widget that is not a QDialog ends it.
void CloseEveryModalDialog() {
    while (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
        modal->done(0);
    }
}

} // namespace

struct ModalScript::State {
    std::vector<Step> Steps;
    std::size_t Next = 0;
    int TimeoutMs = 0;
    QElapsedTimer StepStarted;
    bool Polling = false;
    bool Stopped = false;
    bool TimedOut = false;
    bool CloseEveryBox = false;
    QPointer<QWidget> Last; // the modal window met at the previous look
    std::vector<SeenBox> Seen;

    static void Look(const std::shared_ptr<State>& state) {
        state->Polling = false;
        if (state->Stopped) {
            return;
        }
        QWidget* modal = QApplication::activeModalWidget();
        if (modal != nullptr && !modal->isVisible()) {
            modal = nullptr;
        }
        if (modal != state->Last) {
            state->Last = modal;
            if (modal != nullptr) {
                state->Seen.push_back(ReadModal(modal));
            }
        }
        if (state->Next < state->Steps.size()) {
            if (modal != nullptr && state->Steps[state->Next](modal)) {
                ++state->Next;
                state->StepStarted.restart();
                // A window that a step closed must not be taken for the next one's: the next look
                // sees whatever is modal then, and records it as new if it is another window.
                state->Last = QApplication::activeModalWidget();
            } else if (state->StepStarted.elapsed() > state->TimeoutMs) {
                state->TimedOut = true;
                state->Steps.resize(state->Next);
                CloseEveryModalDialog();
                return;
            }
        } else if (state->CloseEveryBox) {
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                box->done(0);
                state->Last = nullptr;
            }
        }
        if (state->Next < state->Steps.size() || state->CloseEveryBox) {
            Schedule(state, PollMs);
        }
    }

    static void Schedule(const std::shared_ptr<State>& state, int delayMs) {
        // One pending look is enough: a constructor given three steps calls Then three times but
        // queues a single timer.
        if (state->Polling || state->Stopped) {
            return;
        }
        state->Polling = true;
        QTimer::singleShot(delayMs, [state] { Look(state); });
    }
};

ModalScript::ModalScript(std::vector<Step> steps, int timeoutMs)
    : state_(std::make_shared<State>()) {
    state_->TimeoutMs = timeoutMs;
    state_->StepStarted.start();
    for (Step& step : steps) {
        Then(std::move(step));
    }
}

ModalScript::~ModalScript() {
    state_->Stopped = true;
}

void ModalScript::Reset(int timeoutMs) {
    // A timer already queued still holds the old State, so it has to be stopped before it is let
    // go.
    state_->Stopped = true;
    state_ = std::make_shared<State>();
    state_->TimeoutMs = timeoutMs;
    state_->StepStarted.start();
}

void ModalScript::Then(Step step) {
    // The clock restarts only when no step is waiting. With Next at 2 of 2 the new step becomes
    // current and gets its full time; at 2 of 3 the waiting step keeps its deadline.
    if (state_->Next == state_->Steps.size()) {
        state_->StepStarted.restart();
    }
    state_->Steps.push_back(std::move(step));
    State::Schedule(state_, 0);
}

void ModalScript::CloseEveryBox() {
    state_->CloseEveryBox = true;
    State::Schedule(state_, 0);
}

bool ModalScript::Done() const {
    return state_->Next == state_->Steps.size();
}
std::size_t ModalScript::StepsDone() const {
    return state_->Next;
}
bool ModalScript::TimedOut() const {
    return state_->TimedOut;
}
int ModalScript::BoxesSeen() const {
    return static_cast<int>(state_->Seen.size());
}
const std::vector<SeenBox>& ModalScript::Seen() const {
    return state_->Seen;
}

ModalScript::Step When(const QWidget* window, std::function<void()> action) {
    return [window, action = std::move(action)](QWidget* modal) {
        if (modal != window || !modal->isActiveWindow()) {
            return false;
        }
        action();
        return true;
    };
}

ModalScript::Step CloseBox(SeenBox& seen) {
    seen = SeenBox{};
    return [&seen](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (box == nullptr) {
            return false;
        }
        seen = ReadModal(box);
        QAbstractButton* target = box->defaultButton();
        if (target == nullptr && !box->buttons().isEmpty()) {
            target = box->buttons().front();
        }
        if (target != nullptr) {
            target->click();
        } else {
            box->done(0);
        }
        return true;
    };
}

QString TimerBoxOverOpenWindow(QWidget* window, ModalScript& watch,
                               const std::function<void()>& open,
                               const std::function<void()>& close) {
    SeenBox seen;
    bool boxOverWindow = false;
    bool windowOpenAfterBox = false;
    watch.Then(When(window, [&] {
        // ShowMessage blocks until the box is closed, so it is called from a timer: inside the
        // step, the step could not return and the CloseBox behind it would not get its turn.
        QTimer::singleShot(20, window, [&] {
            // Queued ahead of the look that Then asks for, this runs in the box's loop while the
            // box is still up.
            QTimer::singleShot(0, [&] {
                boxOverWindow =
                    qobject_cast<QMessageBox*>(QApplication::activeModalWidget()) != nullptr &&
                    window->isVisible();
            });
            watch.Then(CloseBox(seen));
            ShowMessage(Texts::BirthdayReminder().View());
            windowOpenAfterBox = window->isVisible() && QApplication::activeModalWidget() == window;
            close();
        });
    }));
    open();
    if (!seen.Shown) {
        return QStringLiteral("no box came");
    }
    if (seen.Text != FileTextToScreen(Texts::BirthdayReminder().View())) {
        return QStringLiteral("the box said ") + seen.Text;
    }
    if (!boxOverWindow) {
        return QStringLiteral("the box did not come over the open window");
    }
    if (!windowOpenAfterBox) {
        return QStringLiteral("the window was not open and modal after the box");
    }
    return {};
}
