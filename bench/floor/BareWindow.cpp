// Lorvane — the suite's main menu.
// The floor for the start-up figures: the least a Qt window program with SDL audio does before its
// first frame. Built with the program's own flags.
#include <QApplication>
#include <QWidget>
#include <SDL.h>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // As the program does: SDL's own SIGINT and SIGTERM handlers would swallow a kill.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_InitSubSystem(SDL_INIT_AUDIO);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Bare window"));
    window.setFixedSize(427, 252);
    window.show();
    const int rc = QApplication::exec();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return rc;
}
