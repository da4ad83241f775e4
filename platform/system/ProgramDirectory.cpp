// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#include "ProgramDirectory.h"

#include <climits>
#include <cstdlib>
#include <optional>
#include <sys/stat.h>

#include "Encoding.h"
#include "PlatformError.h"

namespace {

std::string Shown(const std::string& host) {
    return Utf8ToCp1251(host).value_or(Cp1251Literal("(имя не в кодировке Windows-1251)"));
}

// Read while the process has one thread: taking a variable out of the environment races with
// every getenv of another thread, and Qt and SDL start threads of their own.
struct Assigned {
    std::string directory;
    std::optional<PlatformError> error;

    Assigned() {
        const char* value = std::getenv(ProgramDirectoryVariable);
        try {
            directory = ProgramDirectoryFrom(value);
        } catch (const PlatformError& e) {
            error = e;
        }
        unsetenv(ProgramDirectoryVariable);
    }
};

const Assigned& TheAssigned() {
    static const Assigned assigned;
    return assigned;
}

// Initialised before main, so before any thread exists.
[[maybe_unused]] const Assigned& ReadAtStart = TheAssigned();

} // namespace

std::string ProgramDirectoryFrom(const char* value) {
    if (value == nullptr) {
        return {};
    }
    const std::string given = value;
    // A relative name would depend on where the program happened to be started.
    if (given.empty() || given.front() != '/') {
        throw PlatformError(Cp1251Literal("Каталог программы должен быть задан полным путём: ") +
                            Shown(given));
    }
    char resolved[PATH_MAX];
    struct stat st {};
    if (realpath(given.c_str(), resolved) == nullptr || stat(resolved, &st) != 0 ||
        !S_ISDIR(st.st_mode)) {
        throw PlatformError(Cp1251Literal("Нет каталога программы ") + Shown(given));
    }
    return resolved;
}

std::string AssignedProgramDirectory() {
    const Assigned& assigned = TheAssigned();
    if (assigned.error) {
        throw *assigned.error;
    }
    return assigned.directory;
}
