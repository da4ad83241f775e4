// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#include "ProgramDirectory.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <map>
#include <optional>
#include <string_view>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "DosModuleName.h"
#include "Encoding.h"
#include "FileDescriptors.h"
#include "ModuleHostPath.h"
#include "PlatformError.h"

namespace {

// Read while the process has one thread: taking a variable out of the environment races with
// every getenv of another thread, and Qt and SDL start threads of their own.
struct Variables {
    std::optional<std::string> named;
    bool perUser = false;

    Variables() {
        if (const char* value = std::getenv(ProgramDirectoryVariable)) {
            named = value;
        }
        perUser = std::getenv(PerUserVariable) != nullptr;
        unsetenv(ProgramDirectoryVariable);
        unsetenv(PerUserVariable);
    }
};

const Variables& TheVariables() {
    static const Variables variables;
    return variables;
}

// Initialised before main, so before any thread exists.
[[maybe_unused]] const Variables& ReadAtStart = TheVariables();

[[noreturn]] void Refuse(const char* utf8Message, const std::string& host) {
    throw NamedError(Cp1251Literal(utf8Message), host);
}

// The canonical path of what an O_PATH descriptor leads to.
std::string PathOf(int fd) {
    std::string path(PATH_MAX, '\0');
    const std::string proc = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t n = readlink(proc.c_str(), path.data(), path.size());
    if (n <= 0 || static_cast<std::size_t>(n) >= path.size() || path.front() != '/') {
        return {};
    }
    path.resize(static_cast<std::size_t>(n));
    return path;
}

// Whether the directory behind fd and every one above it, up to the root, hold their entries
// where no other user may move them: each belongs to the running user or to root, and one that
// others may write is sticky. The program reaches its directory by name after this check, so a
// directory anywhere on the way that another user could rename would let them put theirs there.
bool SafeWayUp(int fd) {
    const uid_t me = geteuid();
    UniqueFd current(fcntl(fd, F_DUPFD_CLOEXEC, 0));
    for (;;) {
        struct stat st {};
        if (current.Get() < 0 || fstat(current.Get(), &st) != 0 ||
            (st.st_uid != me && st.st_uid != 0) ||
            ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0 && (st.st_mode & S_ISVTX) == 0)) {
            return false;
        }
        UniqueFd up(openat(current.Get(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
        struct stat above {};
        if (up.Get() < 0 || fstat(up.Get(), &above) != 0) {
            return false;
        }
        if (SameInode(st, above)) {
            return true;
        }
        current = std::move(up);
    }
}

// A program directory holds what the program runs from its menu and what it writes: one that
// another user owns or may write, or that sits where another user may rename it away and put
// theirs in its place, would let that user choose what runs, with the rights of whoever starts it.
void CheckPrivate(int parentFd, int dirFd, const std::string& shown) {
    struct stat dir {};
    if (fstat(dirFd, &dir) != 0 || !S_ISDIR(dir.st_mode) || dir.st_uid != geteuid() ||
        (dir.st_mode & (S_IWGRP | S_IWOTH)) != 0 || !SafeWayUp(parentFd)) {
        Refuse("Каталог программы принадлежит другому пользователю или открыт для записи другим: ",
               shown);
    }
}

// Windows-1251 must spell every name the program's routines build from the directory: refused
// before anything is made or copied there.
void CheckSpellable(const std::string& directory) {
    DosModuleName(directory);
}

// The names that a shipped file may have, in the installed directory and in a ".shipped" line
// alike: a plain name of letters, digits, ".", "_" and "-", never hidden, never the executable.
bool ShippedName(std::string_view name, std::string_view program) {
    return !name.empty() && name.front() != '.' && name != program &&
           std::all_of(name.begin(), name.end(), [](char c) {
               return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                      c == '.' || c == '_' || c == '-';
           });
}

// The largest shipped file read: a day picture's own bound.
constexpr off_t MaxShippedBytes = 256 * 1024 * 1024;

// A regular file in the directory behind dirFd, not followed if it is a link, read whole.
std::optional<std::string> ReadEntry(int dirFd, const std::string& name,
                                     struct stat* st = nullptr) {
    const UniqueFd fd(
        openat(dirFd, name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY));
    struct stat own {};
    struct stat& s = st != nullptr ? *st : own;
    if (fd.Get() < 0 || fstat(fd.Get(), &s) != 0 || !S_ISREG(s.st_mode) ||
        s.st_size > MaxShippedBytes) {
        return std::nullopt;
    }
    std::string bytes(static_cast<std::size_t>(s.st_size), '\0');
    if (ReadAt(fd.Get(), bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size())) {
        return std::nullopt;
    }
    return bytes;
}

// The checksum of POSIX cksum and its size, "CRC-SIZE", as the ".shipped" files of earlier
// versions recorded them (their installed command ran cksum): no library of the system computes
// this CRC, and the format must stay, so that an upgrade still tells the user's files apart.
std::string Checksum(std::string_view bytes) {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i << 24;
            for (int bit = 0; bit < 8; ++bit) {
                c = (c & 0x80000000u) != 0 ? (c << 1) ^ 0x04C11DB7u : c << 1;
            }
            t[i] = c;
        }
        return t;
    }();
    std::uint32_t crc = 0;
    const auto add = [&](unsigned char byte) { crc = (crc << 8) ^ table[(crc >> 24) ^ byte]; };
    for (const char c : bytes) {
        add(static_cast<unsigned char>(c));
    }
    for (std::uint64_t n = bytes.size(); n != 0; n >>= 8) {
        add(static_cast<unsigned char>(n & 0xff));
    }
    return std::to_string(~crc) + "-" + std::to_string(bytes.size());
}

// Writes a whole file in place of the entry `name` by an exclusive temporary file of an
// unpredictable name and a rename, so that a start beside this one only ever sees a whole file.
bool Put(int dirFd, const std::string& name, std::string_view bytes, mode_t mode) {
    std::string temp;
    const UniqueFd fd(CreateTemporary(dirFd, "." + name + ".", temp));
    if (fd.Get() < 0) {
        return false;
    }
    const bool ok = WriteAll(fd.Get(), bytes) && fchmod(fd.Get(), mode) == 0 &&
                    renameat(dirFd, temp.c_str(), dirFd, name.c_str()) == 0;
    if (!ok) {
        unlinkat(dirFd, temp.c_str(), 0);
    }
    return ok;
}

void BringUpToDate(int dirFd, const std::string& shipped, const std::string& program) {
    const UniqueFd source(open(shipped.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (source.Get() < 0) {
        return;
    }
    // What is shipped now, by name.
    std::map<std::string, std::string> current;
    {
        DIR* listing = fdopendir(dup(source.Get()));
        if (listing == nullptr) {
            return;
        }
        while (const dirent* entry = readdir(listing)) {
            const std::string name = entry->d_name;
            if (ShippedName(name, program)) {
                if (const auto bytes = ReadEntry(source.Get(), name)) {
                    current.emplace(name, Checksum(*bytes));
                }
            }
        }
        closedir(listing);
    }
    std::string manifest;
    for (const auto& [name, sum] : current) {
        manifest += sum + " " + name + "\n";
    }
    const std::optional<std::string> recorded = ReadEntry(dirFd, ".shipped");
    if (recorded == manifest) {
        return;
    }
    // What was shipped when the directory was last brought up to date; a line whose name no
    // shipped file could have is no file of ours.
    std::map<std::string, std::string> before;
    const std::string lines = recorded.value_or("");
    for (std::string_view rest = lines; !rest.empty();) {
        const auto end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        const auto blank = line.find(' ');
        if (blank != std::string_view::npos && ShippedName(line.substr(blank + 1), "")) {
            before.emplace(line.substr(blank + 1), line.substr(0, blank));
        }
    }
    const mode_t mask = CurrentUmask();
    for (const auto& [name, sum] : current) {
        const auto was = before.find(name);
        struct stat st {};
        bool put = false;
        if (fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT) {
            // Missing: new in this version, or removed by the user, who keeps it removed.
            put = was == before.end();
        } else if (const auto have = ReadEntry(dirFd, name)) {
            const std::string haveSum = Checksum(*have);
            put = haveSum != sum && was != before.end() && haveSum == was->second;
        }
        struct stat from {};
        if (put) {
            if (const auto bytes = ReadEntry(source.Get(), name, &from)) {
                Put(dirFd, name, *bytes, from.st_mode & 0777 & ~mask);
            }
        }
    }
    // A file that the installation no longer ships goes too, if the user left it as shipped. The
    // copy of the executable that earlier versions ran from goes this way.
    for (const auto& [name, sum] : before) {
        struct stat st {};
        struct stat now {};
        if (current.count(name) == 0) {
            const auto have = ReadEntry(dirFd, name, &st);
            if (have && Checksum(*have) == sum &&
                fstatat(dirFd, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 &&
                SameInode(st, now)) {
                unlinkat(dirFd, name.c_str(), 0);
            }
        }
    }
    Put(dirFd, ".shipped", manifest, 0666 & ~mask);
}

std::string DirectoryOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash == 0 ? 1 : slash);
}

std::string FileNameOf(const std::string& path) {
    return path.substr(path.rfind('/') + 1);
}

} // namespace

std::string ProgramDirectoryFrom(const char* value) {
    if (value == nullptr) {
        return {};
    }
    const std::string given = value;
    // A relative name would depend on where the program happened to be started.
    if (given.empty() || given.front() != '/') {
        Refuse("Каталог программы должен быть задан полным путём: ", given);
    }
    char resolved[PATH_MAX];
    if (realpath(given.c_str(), resolved) == nullptr) {
        Refuse("Нет каталога программы ", given);
    }
    // The canonical path, opened without following a link, so that what is checked is the
    // directory the program then works in.
    open_how how{};
    how.flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
    how.resolve = RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
    const UniqueFd dir(
        static_cast<int>(syscall(SYS_openat2, AT_FDCWD, resolved, &how, sizeof how)));
    if (dir.Get() < 0) {
        Refuse("Нет каталога программы ", given);
    }
    const UniqueFd parent(openat(dir.Get(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
    CheckPrivate(parent.Get() >= 0 ? parent.Get() : dir.Get(), dir.Get(), resolved);
    CheckSpellable(resolved);
    return resolved;
}

std::string PerUserProgramDirectory(const char* dataHome, const char* home,
                                    const std::string& shipped, const std::string& program) {
    std::string base;
    if (dataHome != nullptr && dataHome[0] == '/') {
        base = dataHome;
    } else if (home != nullptr && home[0] == '/') {
        base = std::string(home) + "/.local/share";
    } else {
        throw PlatformError(Cp1251Literal("Не заданы ни XDG_DATA_HOME, ни HOME: негде создать "
                                          "каталог программы"));
    }
    const std::string wanted = base + "/lorvane";
    CheckSpellable(wanted);
    Resolved dir;
    if (!Resolve(wanted, dir, true) || dir.Entry.Get() < 0) {
        Refuse("Не удаётся создать каталог программы ", wanted);
    }
    const std::string path = PathOf(dir.Entry.Get());
    if (path.empty()) {
        Refuse("Не удаётся создать каталог программы ", wanted);
    }
    CheckPrivate(dir.Dir.Get(), dir.Entry.Get(), path);
    // A link of the user's own may lead the directory elsewhere: the place it leads to is
    // spelled too.
    CheckSpellable(path);
    const UniqueFd work(openat(dir.Entry.Get(), ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
    BringUpToDate(work.Get(), shipped, program);
    return path;
}

std::string AssignedProgramDirectory() {
    // Found once: every later call gives the same answer, or raises the same error.
    static const std::pair<std::string, std::optional<PlatformError>> assigned =
        []() -> std::pair<std::string, std::optional<PlatformError>> {
        const Variables& variables = TheVariables();
        try {
            if (variables.named) {
                return {ProgramDirectoryFrom(variables.named->c_str()), std::nullopt};
            }
            if (variables.perUser) {
                const std::string module = ModuleHostPath();
                return {PerUserProgramDirectory(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"),
                                                DirectoryOf(module), FileNameOf(module)),
                        std::nullopt};
            }
        } catch (const PlatformError& e) {
            return {std::string(), e};
        }
        return {std::string(), std::nullopt};
    }();
    if (assigned.second) {
        throw *assigned.second;
    }
    return assigned.first;
}
