// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
// The floors for the start-up figures: the least a Qt window program with SDL audio does before its
// first frame. Built with the program's own flags. Bare, it is an empty window; with "--text" it
// is the program's window without the program: the same four-caption menu bar, in the same font
// size, over a 425 × 250 picture, which costs what any window with text and a picture pays
// (fontconfig, the first font, the menu bar's own icons through Qt's image reader).
#include <QApplication>
#include <QImage>
#include <QMainWindow>
#include <QMenuBar>
#include <QPainter>
#include <QWidget>
#include <SDL.h>

namespace {

class Picture : public QWidget {
public:
    Picture() : image_(425, 250, QImage::Format_RGB32) {
        image_.fill(QColor(0, 128, 128));
        setFixedSize(image_.size());
    }

protected:
    void paintEvent(QPaintEvent* /*event*/) override { QPainter(this).drawImage(0, 0, image_); }

private:
    QImage image_;
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // As the program does: SDL's own SIGINT and SIGTERM handlers would swallow a kill.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_InitSubSystem(SDL_INIT_AUDIO);
    const bool text = argc > 1 && QByteArray(argv[1]) == "--text";
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Bare window"));
    if (text) {
        QFont font = window.font();
        font.setPixelSize(13);
        window.setFont(font);
        for (const char* caption : {"Работа", "Справочники", "Настройка", "?"}) {
            window.menuBar()->addMenu(QString::fromUtf8(caption))->addAction(QStringLiteral("-"));
        }
        window.setCentralWidget(new Picture);
    } else {
        window.setCentralWidget(new QWidget);
        window.centralWidget()->setFixedSize(427, 252);
    }
    window.show();
    const int rc = QApplication::exec();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return rc;
}
