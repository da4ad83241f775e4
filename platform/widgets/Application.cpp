// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#include "Application.h"

#include <QApplication>
#include <QEvent>
#include <QLibraryInfo>
#include <QTimer>
#include <QTranslator>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>
#include <wayland-client-core.h>

#include "Accessibility.h"
#include "ApplicationTitle.h"
#include "DesktopNotification.h"
#include "Profile.h"

TApplication* Application = nullptr;

namespace {

QtMessageHandler QtOwnHandler = nullptr;

// What Qt said of each platform plugin it tried, in its order: whether the plugin is installed at
// all, and why the Wayland one could not connect.
struct PluginTried {
    std::string name;
    bool installed;
};
std::vector<PluginTried> PluginsTried;
std::string WaylandRefusal;

// The text between two markers of one of Qt's messages, or nothing.
std::optional<std::string> Between(const std::string& text, const std::string& before,
                                   const std::string& after) {
    const std::size_t at = text.find(before);
    if (at == std::string::npos) {
        return std::nullopt;
    }
    const std::size_t from = at + before.size();
    const std::size_t to = text.find(after, from);
    if (to == std::string::npos) {
        return std::nullopt;
    }
    return text.substr(from, to - from);
}

// The program's lines on the terminal speak the language that the locale asks for messages, as
// the installed command's --help does: Russian for a Russian locale, else English. The first of
// LC_ALL, LC_MESSAGES and LANG that is set decides, as it does for every program.
bool RussianMessages() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') {
            return std::string(value).rfind("ru", 0) == 0;
        }
    }
    return false;
}

std::string Said(const std::string& english, const std::string& russian) {
    return RussianMessages() ? russian : english;
}

// The entries of a QT_QPA_PLATFORM list ("wayland;xcb"), which Qt tries in turn, each name
// perhaps followed by options after a colon; empty ones are kept.
std::vector<std::string> PlatformEntries(const std::string& list) {
    std::vector<std::string> entries;
    std::size_t from = 0;
    while (from <= list.size()) {
        const std::size_t end = std::min(list.find(';', from), list.size());
        entries.push_back(list.substr(from, end - from));
        from = end + 1;
    }
    return entries;
}

std::string Environment(const char* name, const char* unset) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? value : unset;
}

// Qt's platform plugin for a session, and the package that holds it as the build's package
// database said (empty where it had none).
struct PlatformPlugin {
    const char* session;
    const char* sessionInRussian; // the dative: the session that needs it
    const char* file;
    const char* package;
};
const PlatformPlugin X11Plugin{"an X11 session", "сеансу X11", LORVANE_XCB_PLUGIN,
                               LORVANE_XCB_PLUGIN_PACKAGE};
const PlatformPlugin WaylandPlugin{"the Wayland session", "сеансу Wayland", LORVANE_WAYLAND_PLUGIN,
                                   LORVANE_WAYLAND_PLUGIN_PACKAGE};

// Why Qt found no plugin for the session: the package's file is gone (the package is not
// installed), or it lies where it was installed and Qt looked elsewhere (QT_PLUGIN_PATH, a
// qt.conf), which no package mends.
std::string NotFound(const PlatformPlugin& plugin) {
    const std::string file = plugin.file;
    const std::string package = plugin.package;
    const std::string session = plugin.session;
    const std::string russian = plugin.sessionInRussian;
    if (access(plugin.file, F_OK) != 0) {
        return package.empty()
                   ? Said(session + " needs Qt's platform plugin " + file +
                              ", which is not installed",
                          russian + " нужен платформенный модуль Qt " + file +
                              ", а он не установлен")
                   : Said(session + " needs the package " + package + ", which is not installed",
                          russian + " нужен пакет " + package + ", а он не установлен");
    }
    return Said(session + " needs Qt's platform plugin " + file +
                    (package.empty() ? "" : " (package " + package + ")") +
                    ", which is installed, but Qt looked for its plugins elsewhere "
                    "(QT_PLUGIN_PATH or a qt.conf)",
                russian + " нужен платформенный модуль Qt " + file +
                    (package.empty() ? "" : " (пакет " + package + ")") +
                    "; он установлен, но Qt искал свои модули в другом месте (QT_PLUGIN_PATH "
                    "или qt.conf)");
}

// What each plugin's failure means for the user: a package to install, or a display that would
// not take the connection, which no package mends.
std::string WhyNoWindow() {
    std::string why;
    for (const auto& plugin : PluginsTried) {
        std::string part;
        if (plugin.name.rfind("wayland", 0) == 0) {
            const std::string package = WaylandPlugin.package;
            const std::string compositor = Environment("WAYLAND_DISPLAY", "wayland-0");
            const std::string reason = WaylandRefusal.empty() ? "" : " (" + WaylandRefusal + ")";
            part = !plugin.installed
                       ? NotFound(WaylandPlugin)
                       : Said((package.empty() ? std::string("Qt's Wayland plugin") : package) +
                                  " is installed, but the Wayland compositor \"" + compositor +
                                  "\" did not take the connection" + reason,
                              (package.empty() ? std::string("Модуль Wayland для Qt") : package) +
                                  " установлен, но композитор Wayland «" + compositor +
                                  "» не принял соединение" + reason);
        } else if (plugin.name == "xcb") {
            const std::string display = Environment("DISPLAY", "");
            part = !plugin.installed ? NotFound(X11Plugin)
                   : display.empty()
                       ? Said("DISPLAY is not set for X11", "для X11 не задан DISPLAY")
                       : Said("no X server answers at DISPLAY \"" + display + "\"",
                              "по DISPLAY «" + display + "» не отвечает X-сервер");
        } else {
            part = Said("the Qt platform plugin \"" + plugin.name + "\" " +
                            (plugin.installed ? "could not start" : "is not installed"),
                        "платформенный модуль Qt «" + plugin.name + "» " +
                            (plugin.installed ? "не запустился" : "не установлен"));
        }
        why += (why.empty() ? "" : "; ") + part;
    }
    if (why.empty()) {
        return Said("no Qt platform plugin could start here",
                    "здесь не запустился ни один платформенный модуль Qt");
    }
    return why;
}

// The program's last line for a start that can open no window, Qt's or its own look having found
// why.
void SayNoWindow() {
    const std::string line =
        Said("lorvane: no window can be opened: ", "lorvane: окно открыть нельзя: ") +
        WhyNoWindow() + ".";
    std::fprintf(stderr, "%s\n", line.c_str());
}

// Qt aborts, core dump and all, when none of its platform plugins can open a window: the plugin
// for the session is not installed (Wayland's comes in a package of its own), or it cannot reach
// its display. That is the user's setup, not a crash: Qt's own lines above say which plugins it
// tried, this one what it means, and the program ends as it does without a display.
void NoPlatformPlugin(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    // Qt's own last word, that reinstalling the program may help, is true in none of these
    // cases; the program's line below says what is.
    if (type != QtFatalMsg) {
        QtOwnHandler(type, context, message);
    }
    const std::string text = message.toStdString();
    if (const auto name = Between(text, "Could not find the Qt platform plugin \"", "\"")) {
        PluginsTried.push_back({*name, false});
    } else if (const auto found = Between(text, "Could not load the Qt platform plugin \"", "\"")) {
        PluginsTried.push_back({*found, true});
    } else if (const auto reason = Between(text, "Failed to create wl_display (", ")")) {
        WaylandRefusal = *reason;
    }
    if (type == QtFatalMsg) {
        SayNoWindow();
        std::_Exit(1);
    }
}

// Why the compositor that WAYLAND_DISPLAY names took the connection but cannot be used, or
// nothing: it closed the connection before answering a first round trip. One that takes no
// connection at all is left to Qt, whose plugin then fails and lets Qt go on to the next platform
// and say what each one lacked.
std::optional<std::string> WaylandUnusable() {
    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr) {
        return std::nullopt;
    }
    const int done = wl_display_roundtrip(display);
    const int error = done < 0 ? wl_display_get_error(display) : 0;
    wl_display_disconnect(display);
    if (done < 0) {
        return std::string(std::strerror(error != 0 ? error : EPIPE));
    }
    return std::nullopt;
}

// Qt's Wayland plugin ends the process, with code 1 and a line of its own, when the compositor
// closes the connection at the plugin's first round trip: Qt never gets to X11, though a working X
// server is named, nor to a line that says what happened. So where Qt would try Wayland first
// (asked for first, or asked for nothing outside an X11 session) one round trip of the program's
// own comes before Qt's. A compositor that fails it leaves X11 where DISPLAY is set and X11 was
// not ruled out, said in one line; else the start ends with the program's own line.
void LeaveUnusableWayland() {
    const char* asked = std::getenv("QT_QPA_PLATFORM");
    const std::string platforms = asked != nullptr ? asked : "";
    const std::string compositor = Environment("WAYLAND_DISPLAY", "");
    const bool waylandFirst = platforms.empty() ? Environment("XDG_SESSION_TYPE", "") != "x11"
                                                : platforms.rfind("wayland", 0) == 0;
    if (!waylandFirst || compositor.empty() || access(WaylandPlugin.file, F_OK) != 0) {
        return; // Qt itself goes on to the next platform, or says what plugin is missing
    }
    const auto why = WaylandUnusable();
    if (!why) {
        return;
    }
    // The platforms after Wayland, as they were asked for, or X11 where none were.
    std::string rest;
    for (const std::string& entry : PlatformEntries(platforms)) {
        if (!entry.empty() && entry.rfind("wayland", 0) != 0) {
            rest += (rest.empty() ? "" : ";") + entry;
        }
    }
    const std::string display = Environment("DISPLAY", "");
    if (platforms.empty() || rest.rfind("xcb", 0) == 0) {
        if (!display.empty()) {
            setenv("QT_QPA_PLATFORM", platforms.empty() ? "xcb" : rest.c_str(), 1);
            const std::string line =
                Said("lorvane: the Wayland compositor \"" + compositor + "\" cannot be used (" +
                         *why + "); the window opens on X11 at DISPLAY \"" + display + "\".",
                     "lorvane: композитор Wayland «" + compositor + "» недоступен (" + *why +
                         "); окно откроется в X11 по DISPLAY «" + display + "».");
            std::fprintf(stderr, "%s\n", line.c_str());
            return;
        }
    }
    WaylandRefusal = *why;
    PluginsTried = {{"wayland", true}};
    SayNoWindow();
    std::fflush(nullptr);
    std::_Exit(1);
}

std::unique_ptr<QApplication> StartQt(int& argc, char** argv) {
    // The forms carry their menus in their own windows, as the old platform did. Asked for a
    // desktop-wide menu bar, Qt would also connect to the session bus while the first form is
    // created, which is slow and, where no bus runs, starts one.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeMenuBar);
    LeaveUnusableWayland();
    QtOwnHandler = qInstallMessageHandler(NoPlatformPlugin);
    auto qt = std::make_unique<QApplication>(argc, argv);
    qInstallMessageHandler(QtOwnHandler);
    PluginsTried.clear();
    return qt;
}

} // namespace

TApplication::TApplication(int& argc, char** argv) : qt_(StartQt(argc, argv)) {
    Application = this;
    // The loop ends when the main window closes, not when the last window does: an error box
    // closed during start-up is the last window on screen, and must not end the program.
    QApplication::setQuitOnLastWindowClosed(false);
    InstallAccessibleControls();
    InstallRefusalNotifications();
    // The program speaks Russian; what the toolkit shows on its own (a text box's context menu)
    // should too. Without the translations installed it stays English, which is no fault.
    auto* translator = new QTranslator(qt_.get());
    if (translator->load(QStringLiteral("qtbase_ru"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(translator);
    }
}

TApplication::~TApplication() {
    while (!forms_.empty()) {
        forms_.pop_back();
    }
    for (const auto& forget : forget_) {
        forget();
    }
    if (Application == this) {
        Application = nullptr;
        // A box shown after the object has gone had no title to show.
        SetApplicationTitle(ShortString());
    }
    // Qt 6.4's Wayland teardown waits for its event thread, which a loaded machine can leave
    // waiting for a read that never comes: the window has gone, but the process, and with it the
    // instance lock, would stay, and every later start would end at once. Everything of ours has
    // been written and closed by now, and a compositor frees what a client leaves at its end.
    if (loopCode_ && QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
        std::fflush(nullptr);
        std::_Exit(*loopCode_);
    }
}

void TApplication::SetTitle(const ShortString& title) {
    SetApplicationTitle(title);
}

const ShortString& TApplication::Title() const {
    return ApplicationTitle();
}

void TApplication::Adopt(std::unique_ptr<QWidget> form) {
    forms_.push_back(std::move(form));
}

namespace {

// The settings written during start-up wait for their directory's sync (Profile.h) until the
// main window's first frame has gone to the window system: a timer of no delay, set at the first
// paint of any widget of the window (the window itself may be all covered), runs once that
// paint's frame has been flushed.
class SyncAfterFirstFrame : public QObject {
public:
    explicit SyncAfterFirstFrame(QWidget* main) : QObject(main), main_(main) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->window() == main_) {
            QCoreApplication::instance()->removeEventFilter(this);
            QTimer::singleShot(0, this, [this] {
                SyncProfileWrites();
                deleteLater();
            });
        }
        return false;
    }

private:
    QWidget* main_;
};

} // namespace

void TApplication::Run() {
    if (QWidget* main = MainForm()) {
        QCoreApplication::instance()->installEventFilter(new SyncAfterFirstFrame(main));
        main->show();
    }
    loopCode_ = QApplication::exec();
    // A window that was never painted.
    SyncProfileWrites();
}

void TApplication::ProcessMessages() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void TApplication::Terminate() {
    QCoreApplication::exit(0);
}

std::optional<std::string> TApplication::MissingDisplay() {
    auto set = [](const char* name) {
        const char* value = std::getenv(name);
        return value != nullptr && *value != '\0';
    };
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    const std::string chosen = platform != nullptr ? platform : "";
    if (chosen.empty()) {
        if (set("DISPLAY") || set("WAYLAND_DISPLAY")) {
            return std::nullopt;
        }
        return Said("lorvane: no display to open its window on: neither DISPLAY nor "
                    "WAYLAND_DISPLAY is set; start it from a desktop session (or under Xvfb).",
                    "lorvane: негде открыть окно: не заданы ни DISPLAY, ни WAYLAND_DISPLAY; "
                    "запустите программу из сеанса рабочего стола (или под Xvfb).");
    }
    // One platform of the list that can reach its display is enough.
    bool wantsWayland = false;
    for (const std::string& entry : PlatformEntries(chosen)) {
        const std::string name = entry.substr(0, entry.find(':'));
        if (name.rfind("wayland", 0) == 0) {
            wantsWayland = true;
            if (set("WAYLAND_DISPLAY")) {
                return std::nullopt;
            }
        } else if (name.rfind("xcb", 0) == 0) {
            if (set("DISPLAY")) {
                return std::nullopt;
            }
        } else if (!name.empty()) {
            // Another platform (offscreen, vnc) needs neither display.
            return std::nullopt;
        }
    }
    if (wantsWayland) {
        return Said("lorvane: no display to open its window on: WAYLAND_DISPLAY is not set; "
                    "start it from a desktop session.",
                    "lorvane: негде открыть окно: не задан WAYLAND_DISPLAY; запустите программу "
                    "из сеанса рабочего стола.");
    }
    return Said("lorvane: no display to open its window on: DISPLAY is not set; start it from a "
                "desktop session (or under Xvfb).",
                "lorvane: негде открыть окно: не задан DISPLAY; запустите программу из сеанса "
                "рабочего стола (или под Xvfb).");
}
