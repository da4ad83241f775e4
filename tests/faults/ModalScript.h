// Lorvane — the suite's main menu.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <functional>
#include <vector>

class QWidget;

// Answers a sequence of modal windows, one step each: a step is handed the active modal window
// and returns true when it has dealt with it (pressed a button, read a text), false to wait for
// the next one. Armed before the call that opens the first window.
class ModalScript : public QObject {
public:
    using Step = std::function<bool(QWidget* modal)>;

    ModalScript(std::vector<Step> steps, int timeoutMs = 10000);

    bool Done() const { return next_ == steps_.size(); }
    std::size_t StepsDone() const { return next_; }

private:
    void Poll();

    std::vector<Step> steps_;
    std::size_t next_ = 0;
    int timeoutMs_;
    QElapsedTimer started_;
};
