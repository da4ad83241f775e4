// Lorvane — the suite's main menu.
#include <algorithm>
#include <climits>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "DosNames.h"
#include "Encoding.h"
#include "Kernel.h"
#include "PlatformError.h"
#include "ProgramDirectory.h"

namespace {

// The host path in Windows-1251 with each character that cannot be spelled shown as "?", so that
// the user sees which name to change.
std::string SpellableOrMarked(const std::string& host) {
    std::string shown;
    std::size_t i = 0;
    while (i < host.size()) {
        const auto lead = static_cast<unsigned char>(host[i]);
        std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        length = std::min(length, host.size() - i);
        const auto spelled = Utf8ToCp1251(std::string_view(host).substr(i, length));
        shown += spelled ? *spelled : std::string("?");
        i += length;
    }
    return shown;
}

} // namespace

std::string TooLongMessage() {
    return Cp1251Literal("Путь программы слишком длинный: перенесите её в каталог с более "
                         "коротким путём");
}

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
    std::string host = ModuleHostPath();
    // An installed executable works in the program directory that the installed command assigned.
    if (const std::string dir = AssignedProgramDirectory(); !dir.empty() && !host.empty()) {
        host = std::filesystem::path(dir) / std::filesystem::path(host).filename();
    }
    if (host.empty()) {
        throw PlatformError(Cp1251Literal("Не удаётся определить путь программы"));
    }
    const auto dos = HostToDosPath(host);
    if (!dos) {
        throw PlatformError(Cp1251Literal("Путь программы нельзя записать в кодировке "
                                          "Windows-1251 (переименуйте каталог): ") +
                            SpellableOrMarked(host));
    }
    if (dos->size() > 255) {
        throw PlatformError(TooLongMessage());
    }
    return *dos;
}
