// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#include "DosServices.h"

#include <cerrno>
#include <ctime>
#include <string>
#include <sys/stat.h>

#include "FileDescriptors.h"
#include "ModuleName.h"

namespace {

constexpr int DosPathNotFound = 3;
constexpr int DosAccessDenied = 5;

DosDate HostDate() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (localtime_r(&now, &local) == nullptr) {
        // Only a clock beyond the range of a calendar year gets here; the epoch is a date at
        // least, where the old call could not fail at all.
        return DosDate{1970, 1, 1, 4};
    }
    return DosDate{static_cast<std::uint16_t>(local.tm_year + 1900),
                   static_cast<std::uint16_t>(local.tm_mon + 1),
                   static_cast<std::uint16_t>(local.tm_mday),
                   static_cast<std::uint16_t>(local.tm_wday)};
}

DosDate (*dateSource)() = nullptr;

// The codes of function 39h: it knew only "path not found" and "access denied", and gave the
// latter for a name that exists already and for a full directory or disk.
int DosCodeForMkdir(int error) {
    switch (error) {
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
        return DosPathNotFound;
    default:
        return DosAccessDenied;
    }
}

} // namespace

DosDate GetDate() {
    return dateSource != nullptr ? dateSource() : HostDate();
}

void SetDateSourceForTesting(DosDate (*source)()) {
    dateSource = source;
}

int MakeDirectory(const char* dosName) {
    const auto host = DosToHostPath(dosName);
    if (!host) {
        return DosPathNotFound;
    }
    // Made in the directory that the walk reached, so that root, making the data directories
    // of a program that lies in another user's tree, makes none where a link of that user's
    // points. The host applies the user's umask to 0777, as for any directory a program makes.
    UniqueFd parent;
    std::string name;
    if (!ResolveParent(*host, parent, name) || mkdirat(parent.Get(), name.c_str(), 0777) != 0) {
        return DosCodeForMkdir(errno);
    }
    return 0;
}

// The test looks at the entry as the opens of the program's files find it, links of other users'
// not followed, so that it does not report a file that no open would take.
bool FileExists(const char* dosName) {
    const auto host = DosToHostPath(dosName);
    Resolved file;
    return host && Resolve(*host, file) && file.Entry.Get() >= 0 && S_ISREG(file.St.st_mode);
}
