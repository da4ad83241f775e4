// Lorvane — the suite's main menu.
#include <climits>
#include <string>
#include <unistd.h>

#include "DosNames.h"
#include "Encoding.h"
#include "Kernel.h"
#include "PlatformError.h"

std::string ModuleHostPath() {
    // /proc/self/exe is the executable with every symlink resolved, which is the directory the
    // program's files lie in.
    std::string path(PATH_MAX, '\0');
    const ssize_t n = readlink("/proc/self/exe", path.data(), path.size());
    if (n <= 0 || static_cast<std::size_t>(n) >= path.size()) {
        return {};
    }
    path.resize(static_cast<std::size_t>(n));
    return path;
}

std::string GetModuleFileName() {
    const std::string host = ModuleHostPath();
    if (host.empty()) {
        throw PlatformError(Cp1251Literal("Не удаётся определить путь программы"));
    }
    const auto dos = HostToDosPath(host);
    if (!dos) {
        // The path itself cannot be shown in the message's code page; the byte-safe form keeps
        // every character that can be spelled and marks the others.
        std::string shown;
        for (char c : host) {
            shown += static_cast<unsigned char>(c) < 0x80 ? c : '?';
        }
        throw PlatformError(Cp1251Literal("Путь программы нельзя записать в кодировке "
                                          "Windows-1251 (переименуйте каталог): ") +
                            shown);
    }
    if (dos->size() > 255) {
        throw PlatformError(Cp1251Literal("Путь программы длиннее 255 символов: ") +
                            dos->substr(0, 120) + "...");
    }
    return *dos;
}
