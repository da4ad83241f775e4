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
#include <grp.h>
#include <linux/openat2.h>
#include <map>
#include <optional>
#include <pwd.h>
#include <set>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "AtomicFile.h"
#include "DosModuleName.h"
#include "DosSpelling.h"
#include "Encoding.h"
#include "FileDescriptors.h"
#include "HostPath.h"
#include "ModuleHostPath.h"
#include "PlatformError.h"
#include "ShippedManifest.h"

namespace {

constexpr const char* ManifestName = ".shipped";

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

[[noreturn]] void Refuse(std::string_view utf8Message, const std::string& host) {
    throw NamedError(Cp1251Literal(utf8Message), host);
}

// The canonical path of what an O_PATH descriptor leads to.
std::string PathOf(int fd) {
    std::string path(PATH_MAX, '\0');
    const ssize_t n = readlink(DescriptorPath(fd).c_str(), path.data(), path.size());
    if (n <= 0 || static_cast<std::size_t>(n) >= path.size() || path.front() != '/') {
        return {};
    }
    path.resize(static_cast<std::size_t>(n));
    return path;
}

// Whether the group gid holds the running user alone, as a user-private group does: the user is
// its only member, by the supplementary list or as their primary group, and no other user has it
// as theirs. A group with no member at all (one that set-group-ID programs own) is not the user's.
// This is OpenSSH's rule for a group-writable configuration file; like it, it trusts the user
// database to list every user, which directory services that do not enumerate may not.
bool GroupOfTheUserAlone(gid_t gid) {
    const uid_t me = geteuid();
    const struct group* group = getgrgid(gid);
    if (group == nullptr) {
        return false;
    }
    const gid_t gidOfGroup = group->gr_gid;
    std::vector<std::string> supplementary;
    for (char** member = group->gr_mem; member != nullptr && *member != nullptr; ++member) {
        supplementary.emplace_back(*member);
    }
    bool mine = false;
    setpwent();
    while (const struct passwd* user = getpwent()) {
        if (user->pw_gid == gidOfGroup) {
            if (user->pw_uid != me) {
                endpwent();
                return false;
            }
            mine = true;
        }
    }
    endpwent();
    const struct passwd* self = getpwuid(me);
    if (self == nullptr) {
        return false;
    }
    if (!supplementary.empty()) {
        if (supplementary.size() != 1 || supplementary.front() != self->pw_name) {
            return false;
        }
        mine = true;
    }
    return mine;
}

// Whether others than the running user may write into a directory of this status: anyone, or a
// group that is not the user's alone.
bool OthersMayWrite(const struct stat& st) {
    return (st.st_mode & S_IWOTH) != 0 ||
           ((st.st_mode & S_IWGRP) != 0 && !GroupOfTheUserAlone(st.st_gid));
}

// Who may write, in the user's words: the group by its name where it has one.
std::string WritersOf(const struct stat& st) {
    if ((st.st_mode & S_IWOTH) != 0) {
        return "всем";
    }
    const struct group* group = getgrgid(st.st_gid);
    if (group != nullptr && Utf8ToCp1251(group->gr_name)) {
        return "группе " + std::string(group->gr_name);
    }
    return "группе gid " + std::to_string(st.st_gid);
}

// A user by name where the user database has one that Windows-1251 spells, else by number.
std::string UserOf(uid_t uid) {
    const struct passwd* user = getpwuid(uid);
    if (user != nullptr && Utf8ToCp1251(user->pw_name)) {
        return user->pw_name;
    }
    return "uid " + std::to_string(uid);
}

std::string ModeOf(const struct stat& st) {
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
    return mode;
}

// On a file system whose modes the mount sets for every file (ntfs-3g shows 0777 unless told
// otherwise) chmod changes nothing: the mount's option does.
constexpr const char* CloseHint =
    "а раздел Windows или флешку (ntfs-3g, exfat) смонтируйте с umask=022 или dmask=022";

// Why the directory behind fd, or one above it up to the root, lets another user move its
// entries, in the user's words and ending in the name of the directory that does; nothing when
// none does. Each must belong to the running user or to root, and one that others may write must
// be sticky. The program reaches its directory by name after this check, so a directory anywhere
// on the way that another user could rename would let them put theirs there.
std::optional<PlatformError> UnsafeWayUp(int fd) {
    const uid_t me = geteuid();
    UniqueFd current(fcntl(fd, F_DUPFD_CLOEXEC, 0));
    for (;;) {
        struct stat st {};
        if (current.Get() < 0 || fstat(current.Get(), &st) != 0) {
            return NamedError(Cp1251Literal("Не удаётся проверить каталоги над каталогом "
                                            "программы: "),
                              PathOf(fd));
        }
        if (st.st_uid != me && st.st_uid != 0) {
            return NamedError(Cp1251Literal("Каталог над каталогом программы принадлежит другому "
                                            "пользователю, " +
                                            UserOf(st.st_uid) +
                                            ", и он может подменить каталог программы (задайте "
                                            "каталог в своём): "),
                              PathOf(current.Get()));
        }
        if ((st.st_mode & S_ISVTX) == 0 && OthersMayWrite(st)) {
            return NamedError(Cp1251Literal("Каталог над каталогом программы открыт для записи " +
                                            WritersOf(st) + " (права " + ModeOf(st) +
                                            "), и в нём можно подменить каталог программы "
                                            "(закройте его командой chmod go-w или chmod +t, " +
                                            CloseHint + "): "),
                              PathOf(current.Get()));
        }
        UniqueFd up(openat(current.Get(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
        struct stat above {};
        if (up.Get() < 0 || fstat(up.Get(), &above) != 0) {
            return NamedError(Cp1251Literal("Не удаётся проверить каталоги над каталогом "
                                            "программы: "),
                              PathOf(current.Get()));
        }
        if (SameInode(st, above)) {
            return std::nullopt;
        }
        current = std::move(up);
    }
}

// A program directory holds what the program runs from its menu and what it writes: one that
// another user owns or may write, or that sits where another user may rename it away and put
// theirs in its place, would let that user choose what runs, with the rights of whoever starts it.
// The refusal names the rule the directory breaks and what the user can do.
void CheckPrivate(int parentFd, int dirFd, const std::string& shown) {
    struct stat dir {};
    if (fstat(dirFd, &dir) != 0 || !S_ISDIR(dir.st_mode)) {
        Refuse("Нет каталога программы ", shown);
    }
    if (dir.st_uid != geteuid()) {
        Refuse("Каталог программы принадлежит другому пользователю, " + UserOf(dir.st_uid) +
                   " (задайте свой каталог, а раздел Windows или флешку смонтируйте с uid=" +
                   std::to_string(geteuid()) + "): ",
               shown);
    }
    if (OthersMayWrite(dir)) {
        Refuse("Каталог программы открыт для записи " + WritersOf(dir) + " (права " + ModeOf(dir) +
                   ": закройте его командой chmod go-w, " + CloseHint + "): ",
               shown);
    }
    if (auto unsafe = UnsafeWayUp(parentFd)) {
        throw *unsafe;
    }
}

// Windows-1251 must spell every name the program's routines build from the directory: refused
// before anything is made or copied there.
void CheckSpellable(const std::string& directory) {
    DosModuleName(directory);
}

// The largest shipped file read: a day picture's own bound.
constexpr off_t MaxShippedBytes = off_t{256} * 1024 * 1024;

// A regular file in the directory behind dirFd, not followed if it is a link, read whole.
std::optional<std::string> ReadEntry(int dirFd, const std::string& name,
                                     struct stat* st = nullptr) {
    const UniqueFd fd(
        openat(dirFd, name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY));
    struct stat own {};
    struct stat& s = st != nullptr ? *st : own;
    if (fd.Get() < 0 || fstat(fd.Get(), &s) != 0) {
        return std::nullopt;
    }
    if (!S_ISREG(s.st_mode) || s.st_size > MaxShippedBytes) {
        errno = S_ISREG(s.st_mode) ? EFBIG : EINVAL;
        return std::nullopt;
    }
    std::string bytes(static_cast<std::size_t>(s.st_size), '\0');
    const ssize_t got = ReadAt(fd.Get(), bytes.data(), bytes.size(), 0);
    if (got != static_cast<ssize_t>(bytes.size())) {
        errno = got < 0 ? errno : EIO;
        return std::nullopt;
    }
    return bytes;
}

// Writes a whole file in place of the entry `name` by an exclusive temporary file of an
// unpredictable name and a rename, so that a start beside this one only ever sees a whole file.
// The temporary is locked while it is written, as the settings file's are, so that the removal of
// a killed write's temporaries leaves it. False with errno set when the copy failed.
bool Put(int dirFd, const std::string& name, std::string_view bytes, mode_t mode) {
    std::string temp;
    const UniqueFd fd(CreateTemporary(dirFd, "." + name + ".", temp));
    if (fd.Get() < 0) {
        return false;
    }
    flock(fd.Get(), LOCK_EX);
    if (WriteAll(fd.Get(), bytes) && fchmod(fd.Get(), mode) == 0 &&
        renameat(dirFd, temp.c_str(), dirFd, name.c_str()) == 0) {
        return true;
    }
    const int error = errno;
    unlinkat(dirFd, temp.c_str(), 0);
    errno = error;
    return false;
}

// Why a copy failed, in the user's words for the causes a user can do something about.
std::string CauseOf(int error) {
    switch (error) {
    case ENOSPC:
        return "нет места на диске";
    case EDQUOT:
        return "исчерпана дисковая квота";
    case EFBIG:
        return "файл слишком велик";
    case EROFS:
        return "диск только для чтения";
    case EACCES:
    case EPERM:
        return "нет доступа";
    case EIO:
        return "ошибка ввода-вывода";
    default:
        return "системная ошибка " + std::to_string(error);
    }
}

PlatformError CopyFailure(int dirFd, const std::string& name, const std::string& cause) {
    return NamedError(
        Cp1251Literal("Не удаётся скопировать файл в каталог программы (" + cause + "): "),
        PathOf(dirFd) + "/" + name);
}

// A start killed while it copied leaves its temporary, ".NAME.XXXXXX", beside the file.
void RemoveStaleCopies(int dirFd) {
    RemoveStaleTemporaryFiles(
        dirFd, [](std::string_view base) { return ShippedName(base) || base == ManifestName; });
}

} // namespace

std::optional<PlatformError> RefreshShippedFiles(int dirFd, const std::string& shipped,
                                                 const std::string& program) {
    RemoveStaleCopies(dirFd);
    const UniqueFd source(open(shipped.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (source.Get() < 0) {
        return std::nullopt;
    }
    // What is shipped now, by name, in the order of their names.
    std::vector<std::string> names;
    {
        DIR* listing = fdopendir(dup(source.Get()));
        if (listing == nullptr) {
            return std::nullopt;
        }
        while (const dirent* entry = readdir(listing)) {
            const std::string name = entry->d_name;
            if (ShippedName(name) && name != program) {
                names.push_back(name);
            }
        }
        closedir(listing);
    }
    std::sort(names.begin(), names.end());
    // What the directory held as shipped when it was last brought up to date, and what it holds
    // now: a file is recorded only once it is really there, so that one whose copy failed is
    // copied at the next start, not taken for one that the user removed or changed.
    const std::optional<std::string> recorded = ReadEntry(dirFd, ManifestName);
    const std::map<std::string, std::string> before =
        ParseShippedManifest(recorded.value_or(""), program);
    std::set<std::string> current;
    std::map<std::string, std::string> holds;
    std::optional<PlatformError> failure;
    const auto failed = [&](const std::string& name, int error) {
        if (!failure) {
            failure = CopyFailure(dirFd, name, CauseOf(error));
        }
    };
    const mode_t mask = CurrentUmask();
    for (const std::string& name : names) {
        // Each shipped file is read once, for its sum and, where it is copied, for the copy.
        struct stat from {};
        const auto bytes = ReadEntry(source.Get(), name, &from);
        if (!bytes) {
            continue;
        }
        const std::string sum = ShippedChecksum(*bytes);
        current.insert(name);
        const auto was = before.find(name);
        // Shipped as it was last time: whatever the directory holds of it is the user's choice
        // or the copy, and stays.
        if (was != before.end() && was->second == sum) {
            holds[name] = sum;
            continue;
        }
        struct stat st {};
        bool put = false;
        if (fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT) {
            // Missing: new in this version, or removed by the user, who keeps it removed.
            put = was == before.end();
        } else if (const auto have = ReadEntry(dirFd, name)) {
            const std::string haveSum = ShippedChecksum(*have);
            put = haveSum != sum && was != before.end() && haveSum == was->second;
        }
        if (!put) {
            holds[name] = sum;
            continue;
        }
        if (Put(dirFd, name, *bytes, from.st_mode & 0777 & ~mask)) {
            holds[name] = sum;
            continue;
        }
        failed(name, errno);
        // What the directory still holds is the copy of the earlier version.
        if (was != before.end()) {
            holds[name] = was->second;
        }
    }
    // A file that the installation no longer ships goes too, if the user left it as shipped. The
    // copy of the executable that earlier versions ran from goes this way.
    for (const auto& [name, sum] : before) {
        struct stat st {};
        struct stat now {};
        if (!current.contains(name)) {
            const auto have = ReadEntry(dirFd, name, &st);
            if (have && ShippedChecksum(*have) == sum &&
                fstatat(dirFd, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 &&
                SameInode(st, now) && unlinkat(dirFd, name.c_str(), 0) != 0 && errno != ENOENT) {
                holds[name] = sum;
            }
        }
    }
    const std::string manifest = FormatShippedManifest(holds);
    if (manifest != recorded && !Put(dirFd, ManifestName, manifest, 0666 & ~mask)) {
        failed(ManifestName, errno);
    }
    return failure;
}

namespace {

// A canonical path opened without following a symbolic link on the way: a link met anywhere along
// it was put there after the path was resolved.
UniqueFd OpenWithoutLinks(const std::string& path) {
    open_how how{};
    how.flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
    how.resolve = RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
    const long fd = syscall(SYS_openat2, AT_FDCWD, path.c_str(), &how, sizeof how);
    if (fd >= 0 || errno != ENOSYS) {
        return UniqueFd(static_cast<int>(fd));
    }
    // Kernels before 5.6: the last component at least.
    return UniqueFd(open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW));
}

std::vector<std::string> Components(const std::string& path) {
    std::vector<std::string> parts;
    ForEachHostComponent(path, [&parts](std::string_view part) {
        if (part != ".") {
            parts.emplace_back(part);
        }
        return true;
    });
    return parts;
}

// The per-user directory's path, made where it is missing. The deepest directory of the path that
// exists is found first, and checked as the program directory's parents are checked, before
// anything is made in it: a directory of another user's (root's XDG_DATA_HOME after "sudo -E")
// or one that others may write gets nothing made in it. What is made below it is made through
// the descriptor of the directory just checked or made, so no name swapped in between is used.
HeldDirectory MakePerUser(const std::string& wanted) {
    const std::vector<std::string> parts = Components(wanted);
    std::size_t found = parts.size();
    UniqueFd dir;
    for (; found > 0; --found) {
        std::string prefix;
        for (std::size_t i = 0; i < found; ++i) {
            prefix += "/" + parts[i];
        }
        Resolved entry;
        if (Resolve(prefix, entry) && entry.Entry.Get() >= 0) {
            if (!S_ISDIR(entry.St.st_mode)) {
                Refuse("Не удаётся создать каталог программы ", wanted);
            }
            dir = std::move(entry.Entry);
            break;
        }
    }
    if (found == 0) {
        dir = UniqueFd(open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
    }
    std::string shown = PathOf(dir.Get());
    if (shown.empty()) {
        Refuse("Не удаётся создать каталог программы ", wanted);
    }
    for (std::size_t i = found; i < parts.size(); ++i) {
        shown += (shown == "/" ? "" : "/") + parts[i];
    }
    if (found == parts.size()) {
        UniqueFd parent(openat(dir.Get(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
        CheckPrivate(parent.Get(), dir.Get(), shown);
        return {shown, std::move(dir)};
    }
    if (auto unsafe = UnsafeWayUp(dir.Get())) {
        throw *unsafe;
    }
    UniqueFd parent;
    for (std::size_t i = found; i < parts.size(); ++i) {
        const char* name = parts[i].c_str();
        // Made private to the user, as a directory of their own data is; one that another start
        // made meanwhile is taken as found, and checked as any other.
        if (mkdirat(dir.Get(), name, 0700) != 0 && errno != EEXIST) {
            Refuse("Не удаётся создать каталог программы ", wanted);
        }
        UniqueFd made(openat(dir.Get(), name, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (made.Get() < 0) {
            Refuse("Не удаётся создать каталог программы ", wanted);
        }
        parent = std::move(dir);
        dir = std::move(made);
    }
    CheckPrivate(parent.Get(), dir.Get(), shown);
    return {shown, std::move(dir)};
}

} // namespace

HeldDirectory ProgramDirectoryFrom(const char* value) {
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
    UniqueFd dir = OpenWithoutLinks(resolved);
    if (dir.Get() < 0) {
        Refuse("Нет каталога программы ", given);
    }
    const UniqueFd parent(openat(dir.Get(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
    CheckPrivate(parent.Get() >= 0 ? parent.Get() : dir.Get(), dir.Get(), resolved);
    CheckSpellable(resolved);
    return {resolved, std::move(dir)};
}

HeldDirectory PerUserProgramDirectory(const char* dataHome, const char* home) {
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
    HeldDirectory dir = MakePerUser(wanted);
    // A link of the user's own may lead the directory elsewhere: the place it leads to is
    // spelled too.
    CheckSpellable(dir.Path);
    return dir;
}

const HeldDirectory& TheProgramDirectory() {
    // Found once: every later call gives the same answer, or raises the same error.
    static const std::pair<HeldDirectory, std::optional<PlatformError>> found =
        []() -> std::pair<HeldDirectory, std::optional<PlatformError>> {
        const Variables& variables = TheVariables();
        try {
            if (variables.named) {
                return {ProgramDirectoryFrom(variables.named->c_str()), std::nullopt};
            }
            if (variables.perUser) {
                return {PerUserProgramDirectory(std::getenv("XDG_DATA_HOME"), std::getenv("HOME")),
                        std::nullopt};
            }
            // The executable's own directory: canonical, as the module's path is.
            const std::string directory = ModuleHostDirectory();
            if (directory.empty()) {
                return {};
            }
            UniqueFd fd = OpenWithoutLinks(directory);
            if (fd.Get() < 0) {
                Refuse("Нет каталога программы ", directory);
            }
            return {HeldDirectory{directory, std::move(fd)}, std::nullopt};
        } catch (const PlatformError& e) {
            return {HeldDirectory{}, e};
        }
    }();
    if (found.second) {
        throw *found.second;
    }
    return found.first;
}

std::optional<PlatformError> BringProgramDirectoryUpToDate() {
    static bool done = false;
    const Variables& variables = TheVariables();
    if (done || variables.named || !variables.perUser) {
        return std::nullopt;
    }
    done = true;
    try {
        return RefreshShippedFiles(TheProgramDirectory().Fd.Get(), ModuleHostDirectory(),
                                   EntryNameOf(ModuleHostPath()));
    } catch (const PlatformError& e) {
        return e;
    }
}
