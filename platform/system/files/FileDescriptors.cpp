// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#include "FileDescriptors.h"

#include <cerrno>
#include <climits>
#include <deque>
#include <fcntl.h>
#include <string_view>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include "HostPath.h"

UniqueFd::~UniqueFd() {
    if (fd_ >= 0) {
        close(fd_);
    }
}

namespace {

std::deque<std::string> Components(std::string_view path) {
    std::deque<std::string> parts;
    while (!path.empty()) {
        const auto slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        if (!part.empty() && part != ".") {
            parts.emplace_back(part);
        }
        path.remove_prefix(slash == std::string_view::npos ? path.size() : slash + 1);
    }
    return parts;
}

// Whether a path's last entry must be a directory, as the kernel takes a path that ends in a
// separator or in ".": "notes.txt/" names nothing.
bool NamesDirectory(std::string_view path) {
    return path.ends_with('/') || path == "." || path.ends_with("/.");
}

} // namespace

// The kernel's own walk, done by hand so that each link can be checked: a link that someone else
// put in the path (in a directory of theirs, or one that others may write) would otherwise have
// the program write any file that its user may write, root's /etc/passwd included.
bool Resolve(const std::string& path, Resolved& out, bool makeDirectories) {
    std::deque<std::string> parts = Components(path);
    UniqueFd dir(
        open(!path.empty() && path.front() == '/' ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (dir.Get() < 0 || parts.empty()) {
        return false;
    }
    bool lastFromLink = false;
    bool mustBeDirectory = NamesDirectory(path);
    // The kernel's own limit on links in a row.
    for (int hops = 0; !parts.empty();) {
        const std::string part = std::move(parts.front());
        parts.pop_front();
        UniqueFd entry(openat(dir.Get(), part.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        // Made private to the user, as a directory of their own data is; one that another start
        // made meanwhile is taken as found, and checked as any other.
        if (entry.Get() < 0 && errno == ENOENT && makeDirectories && !lastFromLink &&
            (mkdirat(dir.Get(), part.c_str(), 0700) == 0 || errno == EEXIST)) {
            entry = UniqueFd(openat(dir.Get(), part.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        }
        struct stat st {};
        if (entry.Get() < 0) {
            if (errno != ENOENT || !parts.empty() || lastFromLink) {
                return false;
            }
            if (mustBeDirectory) {
                // Only a directory could be made there, and no file of that name.
                errno = EISDIR;
                return false;
            }
            out.Dir = std::move(dir);
            out.Name = part;
            return true;
        }
        if (fstat(entry.Get(), &st) != 0) {
            return false;
        }
        if (S_ISLNK(st.st_mode)) {
            if (++hops > 40) {
                errno = ELOOP;
                return false;
            }
            // What the kernel answers for a link that its protected_symlinks rule refuses.
            if (st.st_uid != geteuid() && st.st_uid != 0) {
                errno = EACCES;
                return false;
            }
            std::string link(PATH_MAX, '\0');
            const ssize_t n = readlinkat(entry.Get(), "", link.data(), link.size());
            if (n <= 0 || static_cast<std::size_t>(n) >= link.size()) {
                errno = n == 0 ? ENOENT : n > 0 ? ENAMETOOLONG : errno;
                return false;
            }
            link.resize(static_cast<std::size_t>(n));
            if (parts.empty()) {
                mustBeDirectory = mustBeDirectory || NamesDirectory(link);
            }
            lastFromLink = lastFromLink || parts.empty();
            std::deque<std::string> target = Components(link);
            parts.insert(parts.begin(), target.begin(), target.end());
            if (link.front() == '/') {
                dir = UniqueFd(open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
            }
            if (dir.Get() < 0 || parts.empty()) {
                return false;
            }
            continue;
        }
        if (!S_ISDIR(st.st_mode) && (!parts.empty() || mustBeDirectory)) {
            errno = ENOTDIR;
            return false;
        }
        if (parts.empty()) {
            out.Dir = std::move(dir);
            out.Name = part;
            out.Entry = std::move(entry);
            out.St = st;
            return true;
        }
        dir = std::move(entry);
    }
    return false;
}

bool ResolveParent(const std::string& path, UniqueFd& dir, std::string& name) {
    std::string_view rest = path;
    while (rest.size() > 1 && rest.back() == '/') {
        rest.remove_suffix(1);
    }
    name = EntryNameOf(rest);
    if (name.empty()) {
        errno = path.empty() ? ENOENT : EEXIST;
        return false;
    }
    const std::string parent = ParentOf(rest);
    // The root directory and the current one are where the walk begins, with nothing to check.
    if (Components(parent).empty()) {
        dir = UniqueFd(open(parent.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        return dir.Get() >= 0;
    }
    Resolved found;
    if (!Resolve(parent, found)) {
        return false;
    }
    if (found.Entry.Get() < 0 || !S_ISDIR(found.St.st_mode)) {
        errno = found.Entry.Get() < 0 ? ENOENT : ENOTDIR;
        return false;
    }
    dir = std::move(found.Entry);
    return true;
}

int OpenFileForReading(const std::string& path) {
    Resolved file;
    if (!Resolve(path, file)) {
        return -1;
    }
    if (file.Entry.Get() < 0 || !S_ISREG(file.St.st_mode)) {
        errno = file.Entry.Get() < 0 ? ENOENT : S_ISDIR(file.St.st_mode) ? EISDIR : EINVAL;
        return -1;
    }
    // Opened again through the walk's own descriptor, which is that inode whatever its name
    // holds by now. Non-blocking, so that another program's lease on the file cannot hang the
    // open.
    return open(DescriptorPath(file.Entry.Get()).c_str(),
                O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
}

std::string DescriptorPath(int fd) {
    return "/proc/self/fd/" + std::to_string(fd);
}

int CreateTemporary(int dirFd, const std::string& prefix, std::string& name) {
    static constexpr char Letters[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        unsigned char random[6];
        if (getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) {
            return -1;
        }
        name = prefix;
        for (const unsigned char r : random) {
            name += Letters[r % (sizeof Letters - 1)];
        }
        const int fd = openat(dirFd, name.c_str(),
                              O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600);
        if (fd >= 0 || errno != EEXIST) {
            return fd;
        }
    }
    errno = EEXIST;
    return -1;
}

// POSIX has no call that only reads the umask; setting it back at once is safe here because the
// program has one thread.
mode_t CurrentUmask() {
    const mode_t mask = umask(0);
    umask(mask);
    return mask;
}

ssize_t ReadAt(int fd, void* into, std::size_t size, off_t offset) {
    auto* bytes = static_cast<unsigned char*>(into);
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n = pread(fd, bytes + got, size - got, offset + static_cast<off_t>(got));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return -1;
        }
        if (n == 0) {
            break;
        }
        got += static_cast<std::size_t>(n);
    }
    return static_cast<ssize_t>(got);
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
