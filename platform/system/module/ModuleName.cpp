// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#include "ModuleName.h"

#include <string>

#include "DosModuleName.h"
#include "DosNames.h"
#include "DosSpelling.h"
#include "Encoding.h"
#include "HostPath.h"
#include "ModuleHostPath.h"
#include "PlatformError.h"
#include "ProgramDirectory.h"

std::string ProgramHostDirectory() {
    return TheProgramDirectory().Path;
}

std::string GetModuleFileName() {
    // The module's name as the program sees it: its file name in the program directory.
    const std::string module = ModuleHostPath();
    const std::string directory = ProgramHostDirectory();
    if (module.empty() || directory.empty()) {
        throw PlatformError(Cp1251Literal("Не удаётся определить путь программы"));
    }
    return DosModuleName((directory == "/" ? std::string() : directory) + "/" +
                         EntryNameOf(module));
}

std::optional<std::string> DosToHostPath(std::string_view dosName) {
    return DosToHostPath(dosName, ProgramHostDirectory());
}
