// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#include "DosModuleName.h"

#include "DosSpelling.h"
#include "Encoding.h"
#include "PlatformError.h"

std::string TooLongMessage() {
    return Cp1251Literal("Путь программы слишком длинный: перенесите её в каталог с более "
                         "коротким путём");
}

std::string DosModuleName(const std::string& host) {
    const auto dos = HostToDosPath(host);
    if (!dos) {
        // The name as the host spells it, so that the user sees which letter to change.
        throw PlatformError(Cp1251Literal("Путь программы нельзя записать в кодировке "
                                          "Windows-1251 (переименуйте каталог): "),
                            host);
    }
    // DOS cannot hold a colon in a name; the program's own routines take one for the end of a
    // drive, so "lor:vane" would become the directory "lor:" and files named "lor:Lorvane.INI".
    if (host.find(':') != std::string::npos) {
        throw PlatformError(Cp1251Literal("Путь программы содержит двоеточие, недопустимое в "
                                          "именах DOS (переименуйте файл или каталог): ") +
                            *dos);
    }
    if (dos->size() > 255) {
        throw PlatformError(TooLongMessage());
    }
    return *dos;
}
