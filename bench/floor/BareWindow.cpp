// Lorvane — the suite's main menu.
// The floor for the start-up figures: the least a Qt window program with SDL audio does before its
// first frame. Built with the program's own flags.
#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QWidget>
#include <SDL.h>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // As the program does: SDL's own SIGINT and SIGTERM handlers would swallow a kill.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_InitSubSystem(SDL_INIT_AUDIO);
    // With "--text", a menu bar with one caption: the same window, but with text drawn, which
    // costs the font configuration that any window with a caption pays.
    const bool text = argc > 1 && QByteArray(argv[1]) == "--text";
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Bare window"));
    if (text) {
        window.menuBar()->addAction(QStringLiteral("Работа"));
    }
    window.setCentralWidget(new QWidget);
    window.centralWidget()->setFixedSize(427, 252);
    window.show();
    const int rc = QApplication::exec();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return rc;
}
