// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#include "WineHost.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

#include "FileDescriptors.h"
#include "FileStatus.h"
#include "HostPath.h"

namespace {

constexpr unsigned char ElfClass32 = 1;
constexpr std::uint16_t ElfMachine386 = 3;

bool IsExecutableFile(const std::string& path) {
    const auto st = StatusByName(path);
    return st && S_ISREG(st->st_mode) && access(path.c_str(), X_OK) == 0;
}

// A 32-bit little-endian x86 ELF file that may be run: Wine's 32-bit loader. Checked and read on
// one descriptor, opened without waiting, so that a named pipe put in its place cannot hang the
// launcher; the command itself, whose links are resolved already, is opened without following one.
bool IsThirtyTwoBitLoader(const std::string& path, int noFollow) {
    const UniqueFd fd(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | noFollow));
    struct stat st {};
    if (fd.Get() < 0 || fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode) ||
        faccessat(fd.Get(), "", X_OK, AT_EMPTY_PATH) != 0) {
        return false;
    }
    // e_ident (16 bytes: magic, class, data order, ...), e_type, e_machine.
    unsigned char head[20] = {};
    if (ReadAt(fd.Get(), head, sizeof head, 0) != static_cast<ssize_t>(sizeof head)) {
        return false;
    }
    const std::string_view magic(reinterpret_cast<const char*>(head), 4);
    return magic == "\x7f"
                    "ELF" &&
           head[4] == ElfClass32 && head[5] == 1 && (head[18] | head[19] << 8) == ElfMachine386;
}

bool IsWow64Build(const std::string& prefix) {
    for (const char* libraries : {"/lib/wine", "/lib64/wine", "/lib/x86_64-linux-gnu/wine"}) {
        const std::string dir = (prefix == "/" ? std::string() : prefix) + libraries;
        if (StatusByName(dir + "/x86_64-unix/ntdll.so") &&
            StatusByName(dir + "/i386-windows/ntdll.dll") && !StatusByName(dir + "/i386-unix")) {
            return true;
        }
    }
    return false;
}

} // namespace

std::optional<std::string> FindWine() {
    const char* path = std::getenv("PATH");
    if (path == nullptr) {
        return std::nullopt;
    }
    std::string_view rest = path;
    while (!rest.empty()) {
        const auto colon = std::min(rest.find(':'), rest.size());
        const std::string_view dir = rest.substr(0, colon);
        rest.remove_prefix(std::min(colon + 1, rest.size()));
        if (dir.empty() || dir.front() != '/') {
            continue;
        }
        std::string candidate = std::string(dir) + "/wine";
        if (IsExecutableFile(candidate)) {
            return candidate;
        }
    }
    return std::nullopt;
}

bool WineRunsThirtyTwoBit(const std::string& wine) {
    char resolved[PATH_MAX];
    if (realpath(wine.c_str(), resolved) == nullptr) {
        return false;
    }
    const std::string command = resolved;
    const std::string prefix = ParentOf(ParentOf(command));
    return IsThirtyTwoBitLoader(command, O_NOFOLLOW) ||
           IsThirtyTwoBitLoader((prefix == "/" ? std::string() : prefix) + "/lib/wine/wine", 0) ||
           IsWow64Build(prefix);
}
