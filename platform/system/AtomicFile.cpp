// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#include "AtomicFile.h"

#include <algorithm>
#include <attr/libattr.h>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

bool InGroup(gid_t gid) {
    if (gid == getegid()) {
        return true;
    }
    const int count = getgroups(0, nullptr);
    if (count <= 0) {
        return false;
    }
    std::vector<gid_t> groups(static_cast<std::size_t>(count));
    const int got = getgroups(count, groups.data());
    for (int i = 0; i < got; ++i) {
        if (groups[static_cast<std::size_t>(i)] == gid) {
            return true;
        }
    }
    return false;
}

// Whether the running user may change this file, or create and rename entries in this directory.
// The kernel's answer comes first: it knows ACLs and read-only mounts. For root that answer is
// always yes, yet the old program refused a write-protected settings file, and its error would be
// unreachable for root; so root is also held to the mode bits of its own class (owner, group or
// others), as if it had no override.
bool MayChange(const std::string& path, const struct stat& st) {
    const bool directory = S_ISDIR(st.st_mode);
    const int wanted = directory ? (W_OK | X_OK) : W_OK;
    if (faccessat(AT_FDCWD, path.c_str(), wanted, AT_EACCESS) != 0) {
        return false;
    }
    if (geteuid() != 0) {
        return true;
    }
    mode_t write = S_IWOTH;
    mode_t search = S_IXOTH;
    if (st.st_uid == geteuid()) {
        write = S_IWUSR;
        search = S_IXUSR;
    } else if (InGroup(st.st_gid)) {
        write = S_IWGRP;
        search = S_IXGRP;
    }
    return (st.st_mode & write) != 0 && (!directory || (st.st_mode & search) != 0);
}

// POSIX has no call that only reads the umask; setting it back at once is safe here because the
// program has one thread.
mode_t CurrentUmask() {
    const mode_t mask = umask(0);
    umask(mask);
    return mask;
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        if (n == 0) {
            errno = EIO;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

struct Closer {
    int Fd;
    ~Closer() {
        if (Fd >= 0) {
            close(Fd);
        }
    }
};

// A symbolic link stays a link: its target's content is replaced. A link is followed only when
// it belongs to the user who writes, or to root: a link that someone else put in the file's place
// (in a directory of theirs, or one that others may write) would otherwise have the program
// rewrite any file that its user may write, root's /etc/passwd included. A link that leads
// nowhere cannot be written through without creating a file somewhere else, so it names nothing
// to write either.
bool ResolveTarget(const std::string& hostPath, std::string& target) {
    std::string path = hostPath;
    // The kernel's own limit on links in a row.
    for (int hops = 0; hops <= 40; ++hops) {
        struct stat st {};
        if (lstat(path.c_str(), &st) != 0) {
            if (hops > 0) {
                return false;
            }
            target = path; // a new file, or one that the checks after this refuse
            return true;
        }
        if (!S_ISLNK(st.st_mode)) {
            target = path;
            return true;
        }
        if (st.st_uid != geteuid() && st.st_uid != 0) {
            return false;
        }
        std::string link(PATH_MAX, '\0');
        const ssize_t n = readlink(path.c_str(), link.data(), link.size());
        if (n <= 0 || static_cast<std::size_t>(n) >= link.size()) {
            return false;
        }
        link.resize(static_cast<std::size_t>(n));
        if (link.front() == '/') {
            path = link;
        } else {
            const auto slash = path.rfind('/');
            path = slash == std::string::npos ? link : path.substr(0, slash + 1) + link;
        }
    }
    return false;
}

// Extended attributes go with the content: ACLs, and labels that other programs keep on the
// file. libattr's own check would leave out the ACLs, which it leaves to libacl; we want them
// copied as they stand, so only those that its configuration marks to skip are left. What the
// file system or the user's rights do not allow (security labels, trusted.*) is left too.
void CopyExtendedAttributes(const std::string& from, const std::string& to, int toFd) {
    const auto check = [](const char* name, struct error_context* context) {
        return attr_copy_action(name, context) != ATTR_ACTION_SKIP ? 1 : 0;
    };
    // libattr reads the attributes through a descriptor; a file that may be written but not read
    // has its attributes read by name instead.
    const int fromFd = open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fromFd >= 0) {
        [[maybe_unused]] const int failures =
            attr_copy_fd(from.c_str(), fromFd, to.c_str(), toFd, check, nullptr);
        close(fromFd);
    } else {
        [[maybe_unused]] const int failures =
            attr_copy_file(from.c_str(), to.c_str(), check, nullptr);
    }
}

// A temporary file of ours, ".NAME.XXXXXX", is left behind only by a kill during a write. One
// that a live writer uses is never taken: each writer holds a lock on its temporary file while
// it writes, and a file that is younger than a minute may be one whose writer has not yet taken
// that lock or has just let it go before its rename. Only regular files of the running user's
// are removed; a link or another user's file of that name is left where it is.
constexpr time_t StaleAfterSeconds = 60;

std::string TemporaryPrefix(const std::string& base) {
    // Appended piece by piece: GCC 12 warns falsely about a literal put in front of a string.
    std::string prefix = ".";
    prefix.append(base, 0, NAME_MAX - 16).append(".");
    return prefix;
}

void RemoveStaleTemporaryFiles(const std::string& dir, const std::string& base) {
    const std::string prefix = TemporaryPrefix(base);
    const int dirFd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) {
        return;
    }
    DIR* listing = fdopendir(dirFd);
    if (listing == nullptr) {
        close(dirFd);
        return;
    }
    const time_t now = time(nullptr);
    while (const dirent* entry = readdir(listing)) {
        const std::string_view name = entry->d_name;
        if (name.size() != prefix.size() + 6 || name.substr(0, prefix.size()) != prefix) {
            continue;
        }
        const int fd =
            openat(dirFd, entry->d_name, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
        if (fd < 0) {
            continue;
        }
        struct stat st {};
        if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() &&
            now - st.st_mtime >= StaleAfterSeconds && flock(fd, LOCK_EX | LOCK_NB) == 0) {
            unlinkat(dirFd, entry->d_name, 0);
        }
        close(fd);
    }
    closedir(listing);
}

} // namespace

int OpenRegularFile(const std::string& hostPath) {
    const int fd = open(hostPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        return -1;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int why = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        close(fd);
        errno = why;
        return -1;
    }
    return fd;
}

bool ReadWholeFile(const std::string& hostPath, std::string& bytes, std::size_t maxBytes) {
    bytes.clear();
    const int fd = OpenRegularFile(hostPath);
    if (fd < 0) {
        return false;
    }
    const Closer closer{fd};
    struct stat st {};
    if (fstat(fd, &st) != 0) {
        return false;
    }
    if (static_cast<std::uint64_t>(st.st_size) > maxBytes) {
        errno = EFBIG;
        return false;
    }
    // One byte more than the size lets the loop see the end of a file that did not grow; one
    // that grows is read up to one byte beyond the bound, and then refused.
    std::size_t filled = 0;
    bytes.resize(static_cast<std::size_t>(st.st_size) + 1);
    for (;;) {
        if (filled == bytes.size()) {
            if (bytes.size() > maxBytes) {
                bytes.clear();
                errno = EFBIG;
                return false;
            }
            bytes.resize(std::min(bytes.size() * 2, maxBytes + 1));
        }
        const ssize_t n = read(fd, bytes.data() + filled, bytes.size() - filled);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            const int saved = errno;
            bytes.clear();
            errno = saved;
            return false;
        }
        if (n == 0) {
            break;
        }
        filled += static_cast<std::size_t>(n);
    }
    bytes.resize(filled);
    return true;
}

ReplaceResult ReplaceFileContent(const std::string& hostPath, std::string_view bytes,
                                 bool knownUnchanged) {
    std::string target;
    if (!ResolveTarget(hostPath, target)) {
        return ReplaceResult::NotWritable;
    }
    const auto slash = target.rfind('/');
    const std::string dir = slash == std::string::npos ? "."
                            : slash == 0               ? "/"
                                                       : target.substr(0, slash);
    const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    if (base.empty()) {
        return ReplaceResult::NotWritable;
    }

    struct stat old {};
    bool exists = false;
    if (stat(target.c_str(), &old) == 0) {
        exists = true;
        if (!S_ISREG(old.st_mode) || !MayChange(target, old)) {
            return ReplaceResult::NotWritable;
        }
    } else if (errno != ENOENT) {
        return ReplaceResult::NotWritable;
    }
    struct stat dirStat {};
    if (stat(dir.c_str(), &dirStat) != 0 || !S_ISDIR(dirStat.st_mode) || !MayChange(dir, dirStat)) {
        return ReplaceResult::NotWritable;
    }

    RemoveStaleTemporaryFiles(dir, base);

    if (exists && knownUnchanged) {
        return ReplaceResult::Ok;
    }
    if (exists && static_cast<std::size_t>(old.st_size) == bytes.size()) {
        std::string current;
        if (ReadWholeFile(target, current) && current == bytes) {
            return ReplaceResult::Ok;
        }
    }

    // The temporary name must fit the directory's name limit whatever the file's own length.
    std::string temp = dir + "/" + TemporaryPrefix(base) + "XXXXXX";
    const int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        return errno == EACCES || errno == EPERM || errno == EROFS ? ReplaceResult::NotWritable
                                                                   : ReplaceResult::Failed;
    }
    // Held until the descriptor is closed, so that a start beside this write leaves the file.
    flock(fd, LOCK_EX);
    const auto discard = [&](bool open) {
        if (open) {
            close(fd);
        }
        unlink(temp.c_str());
        return ReplaceResult::Failed;
    };
    if (!WriteAll(fd, bytes)) {
        return discard(true);
    }
    if (exists && (old.st_uid != geteuid() || old.st_gid != getegid())) {
        // Keeping the owner needs root, keeping the group only membership; without either the
        // new file is the running user's, as a file they wrote anew would be.
        [[maybe_unused]] const bool kept = fchown(fd, old.st_uid, old.st_gid) == 0 ||
                                           fchown(fd, static_cast<uid_t>(-1), old.st_gid) == 0;
    }
    const mode_t mode = exists ? (old.st_mode & 07777) : (0666 & ~CurrentUmask());
    if (fchmod(fd, mode) != 0) {
        return discard(true);
    }
    if (exists) {
        CopyExtendedAttributes(target, temp, fd);
    }
    if (fsync(fd) != 0) {
        return discard(true);
    }
    if (close(fd) != 0) {
        return discard(false);
    }
    if (rename(temp.c_str(), target.c_str()) != 0) {
        return discard(false);
    }
    // The rename itself reaches the disk only with the directory.
    const int dirFd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        fsync(dirFd);
        close(dirFd);
    }
    return ReplaceResult::Ok;
}
