// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#include <QApplication>
#include <cstddef>
#include <cstdio>

#include "About.h"
#include "Application.h"
#include "DosModuleName.h"
#include "ErrorGuard.h"
#include "InstanceLock.h"
#include "ModuleName.h"
#include "PlatformError.h"
#include "Profile.h"
#include "ProgramDirectory.h"
#include "ProgramFiles.h"
#include "Setini.h"
#include "SharedState.h"
#include "TForm1.h"
#include "Texts.h"

namespace {

// The directory part of a full name: up to and including the last backslash or colon.
ShortString DirectoryOf(const ShortString& fullName) {
    ShortString dir = fullName;
    int i = dir.Length();
    while (i > 0 && dir[i] != '\\' && dir[i] != ':') {
        --i;
    }
    dir.Truncate(i);
    return dir;
}

} // namespace

int main(int argc, char** argv) {
    // The display comes first, named and then reached by a platform plugin that starts, and the
    // program directory after it: finding that directory makes the per-user one, and a start that
    // cannot show a window must leave nothing behind.
    if (const auto why = TApplication::MissingDisplay()) {
        std::fprintf(stderr, "%s\n", why->c_str());
        return 1;
    }
    // The desktop entry's name: a Wayland compositor finds the program's entry and icons by it,
    // and X11 desktops read it from the window's properties.
    QGuiApplication::setDesktopFileName(QStringLiteral(LORVANE_APP_ID));
    TApplication application(argc, argv);
    if (PreviousInstanceRunning()) {
        return 0;
    }
    try {
        ExeDir = DirectoryOf(ShortString(GetModuleFileName()));
        // A longer directory would have its file names cut, and name other files.
        if (static_cast<std::size_t>(ExeDir.Length()) + LongestFileName() >
            static_cast<std::size_t>(ShortString::MaxLength)) {
            throw PlatformError(TooLongMessage());
        }
    } catch (const PlatformError& e) {
        application.SetTitle(Texts::ApplicationTitle());
        ShowErrorBox(e);
        return 1;
    }
    application.SetTitle(Texts::ApplicationTitle());
    // A shipped picture or sound that could not be copied into the per-user program directory:
    // the program runs without it, and the next start tries again.
    if (const auto failure = BringProgramDirectoryUpToDate()) {
        ShowErrorBox(*failure);
    }
    // The entry that FormCreate writes syncs its directory after the window's first frame.
    DeferProfileSyncs();
    application.CreateForm(Form1, &TForm1::FormCreate);
    application.CreateForm(AboutBox);
    application.CreateForm(DlgSetINI);
    application.Run();
    return 0;
}
