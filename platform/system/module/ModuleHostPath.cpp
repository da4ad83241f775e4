// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#include "ModuleHostPath.h"

#include <climits>
#include <cstdlib>
#include <string>
#include <sys/auxv.h>
#include <unistd.h>

#include "FileDescriptors.h"
#include "FileStatus.h"
#include "HostPath.h"

namespace {

std::string ReadLink(const char* link) {
    std::string path(PATH_MAX, '\0');
    const ssize_t n = readlink(link, path.data(), path.size());
    if (n <= 0 || static_cast<std::size_t>(n) >= path.size()) {
        return {};
    }
    path.resize(static_cast<std::size_t>(n));
    return path;
}

bool SameFile(const char* a, const char* b) {
    const auto sa = StatusByName(a);
    const auto sb = StatusByName(b);
    return sa && sb && SameInode(*sa, *sb);
}

std::string FindModuleHostPath() {
    // AT_BASE is 0 only when the kernel loaded no interpreter for the program: it ran the dynamic
    // loader itself ("ld-linux-x86-64.so.2 ./lorvane"), and /proc/self/exe names the loader,
    // whose directory is no program directory. The loader then hands the program's own name, as
    // it was given, in AT_EXECFN.
    if (getauxval(AT_BASE) != 0) {
        // /proc/self/exe is the executable with every symlink resolved, which is the directory
        // the program's files lie in.
        return ReadLink("/proc/self/exe");
    }
    const auto* given = reinterpret_cast<const char*>(getauxval(AT_EXECFN));
    if (given == nullptr || SameFile(given, "/proc/self/exe")) {
        // A loader that leaves AT_EXECFN on itself gives no name of ours: refusing beats writing
        // into the loader's directory.
        return {};
    }
    char* resolved = realpath(given, nullptr);
    if (resolved == nullptr) {
        return {};
    }
    std::string path = resolved;
    std::free(resolved);
    return path;
}

} // namespace

std::string ModuleHostPath() {
    // Found once: a program directory renamed or moved while the program runs must not move the
    // names the program already holds to whatever takes its place.
    static const std::string path = FindModuleHostPath();
    return path;
}

std::string ModuleHostDirectory() {
    const std::string& module = ModuleHostPath();
    return module.empty() ? std::string() : ParentOf(module);
}
