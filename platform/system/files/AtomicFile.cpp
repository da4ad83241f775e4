// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#include "AtomicFile.h"

#include <algorithm>
#include <attr/libattr.h>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "FileDescriptors.h"
#include "FileStatus.h"
#include "WholeFile.h"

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

// Whether the running user may change this file, or create and rename entries in this directory:
// the inode behind fd, an O_PATH descriptor, and st its fstat. The kernel's answer comes first: it
// knows ACLs and read-only mounts. For root that answer is always yes, yet the old program refused
// a write-protected settings file, and its error would be unreachable for root; so root is also
// held to the mode bits of its own class (owner, group or others), as if it had no override.
bool MayChange(int fd, const struct stat& st) {
    const bool directory = S_ISDIR(st.st_mode);
    const int wanted = directory ? (W_OK | X_OK) : W_OK;
    if (faccessat(fd, "", wanted, AT_EACCESS | AT_EMPTY_PATH) != 0) {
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

// The checked entry opened for reading, or nothing: a file that may be written but not read, or
// a name that no longer holds the inode that was checked.
UniqueFd OpenForReading(const Resolved& file) {
    UniqueFd fd(openat(file.Dir.Get(), file.Name.c_str(),
                       O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY));
    struct stat st {};
    if (fd.Get() >= 0 && (fstat(fd.Get(), &st) != 0 || !SameInode(st, file.St))) {
        return UniqueFd();
    }
    return fd;
}

// Whether the file behind fd holds exactly these bytes; read up to one byte beyond them.
bool HoldsExactly(int fd, std::string_view bytes) {
    std::string current(bytes.size() + 1, '\0');
    const ssize_t filled = ReadAt(fd, current.data(), current.size(), 0);
    return filled == static_cast<ssize_t>(bytes.size()) &&
           std::string_view(current).substr(0, bytes.size()) == bytes;
}

// Extended attributes go with the content: ACLs, and labels that other programs keep on the
// file, read from the inode that was checked and written to the new file's descriptor. Only
// those that libattr's configuration marks to skip are left, and file capabilities, which no
// settings file has any business granting. What the file system or the user's rights do not
// allow (security labels, trusted.*) is left too. A file that may be written but not read has
// its attributes read through its O_PATH descriptor's /proc name, which is that inode still.
void CopyExtendedAttributes(int readFd, int pathFd, int toFd) {
    const std::string proc = DescriptorPath(pathFd);
    const auto list = [&](char* buffer, std::size_t size) {
        return readFd >= 0 ? flistxattr(readFd, buffer, size)
                           : listxattr(proc.c_str(), buffer, size);
    };
    const auto get = [&](const char* name, void* buffer, std::size_t size) {
        return readFd >= 0 ? fgetxattr(readFd, name, buffer, size)
                           : getxattr(proc.c_str(), name, buffer, size);
    };
    std::vector<char> names;
    for (;;) {
        const ssize_t size = list(nullptr, 0);
        if (size <= 0) {
            return;
        }
        names.resize(static_cast<std::size_t>(size));
        const ssize_t got = list(names.data(), names.size());
        if (got >= 0) {
            names.resize(static_cast<std::size_t>(got));
            break;
        }
        if (errno != ERANGE) {
            return;
        }
    }
    std::vector<char> value;
    for (std::size_t at = 0; at < names.size(); at += std::strlen(names.data() + at) + 1) {
        const char* name = names.data() + at;
        if (std::strcmp(name, "security.capability") == 0 ||
            attr_copy_action(name, nullptr) == ATTR_ACTION_SKIP) {
            continue;
        }
        const ssize_t size = get(name, nullptr, 0);
        if (size < 0) {
            continue;
        }
        value.resize(static_cast<std::size_t>(size));
        const ssize_t got = get(name, value.data(), value.size());
        if (got >= 0) {
            fsetxattr(toFd, name, value.data(), static_cast<std::size_t>(got), 0);
        }
    }
}

// A temporary file of ours, ".NAME.XXXXXX", is left behind only by a kill during a write. One
// that a live writer uses is never taken: each writer holds a lock on its temporary file while
// it writes, and a file that is younger than a minute may be one whose writer has not yet taken
// that lock or has just let it go before its rename. Nor is one that any other process holds
// open, lock or no lock: a write lease is granted only on a file that nobody else has open.
// Only regular files of the running user's are removed; a link or another user's file of that
// name is left where it is.
constexpr time_t StaleAfterSeconds = 60;

std::string TemporaryPrefix(const std::string& base) {
    // Appended piece by piece: GCC 12 warns falsely about a literal put in front of a string.
    std::string prefix = ".";
    prefix.append(base, 0, NAME_MAX - 16).append(".");
    return prefix;
}

} // namespace

// The directory is listed only by a write that changes the file: a start that writes nothing
// costs nothing however many entries the directory holds.
void RemoveStaleTemporaryFiles(int dirFd, const std::string& base) {
    const std::string ownBase = TemporaryPrefix(base).substr(1);
    RemoveStaleTemporaryFiles(dirFd, [&](std::string_view candidate) {
        return candidate.size() + 1 == ownBase.size() &&
               ownBase.compare(0, candidate.size(), candidate) == 0;
    });
}

void RemoveStaleTemporaryFiles(int dirFd, const std::function<bool(std::string_view)>& ours) {
    constexpr std::size_t Random = 6;
    UniqueFd opened(openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    DIR* listing = opened.Get() < 0 ? nullptr : fdopendir(opened.Get());
    if (listing == nullptr) {
        return;
    }
    const int listFd = opened.Release();
    const time_t now = time(nullptr);
    while (const dirent* entry = readdir(listing)) {
        const std::string_view name = entry->d_name;
        if (name.size() <= Random + 2 || name.front() != '.' ||
            name[name.size() - Random - 1] != '.' ||
            !ours(name.substr(1, name.size() - Random - 2))) {
            continue;
        }
        const UniqueFd fd(openat(listFd, entry->d_name,
                                 O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY));
        struct stat st {};
        struct stat now_there {};
        if (fd.Get() < 0 || fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode) ||
            st.st_uid != geteuid() || now - st.st_mtime < StaleAfterSeconds ||
            flock(fd.Get(), LOCK_EX | LOCK_NB) != 0) {
            continue;
        }
        // An opener while the lease is held would have the kernel signal this process, SIGIO by
        // default, which ends it; SIGURG is ignored unless handled. A file system without leases
        // has only the lock and the age to go by.
        const bool leased =
            fcntl(fd.Get(), F_SETSIG, SIGURG) == 0 && fcntl(fd.Get(), F_SETLEASE, F_WRLCK) == 0;
        if (!leased && errno != EINVAL && errno != ENOSYS) {
            continue;
        }
        // POSIX has no unlink of a descriptor: the name is checked to hold the locked inode still
        // just before it goes, and only a name of this pattern can be lost to a swap.
        if (fstatat(listFd, entry->d_name, &now_there, AT_SYMLINK_NOFOLLOW) == 0 &&
            SameInode(st, now_there)) {
            unlinkat(listFd, entry->d_name, 0);
        }
        if (leased) {
            fcntl(fd.Get(), F_SETLEASE, F_UNLCK);
        }
    }
    closedir(listing);
}

namespace {

void (*beforeExchange)(int dirFd, const char* name) = nullptr;

// Puts the temporary file in the checked entry's place; what is replaced is the file that was
// checked, or nothing. For a file that was read as shared (read), the file must also still be as
// it was read, just before the exchange and again just after it, when the old file still has its
// name beside ours: a writer that changed it in between gets it back, and the caller reads again.
ReplaceResult PutInPlace(int dirFd, const std::string& temp, const std::string& base,
                         const struct stat& old, const SharedFileRead* read) {
    if (read != nullptr && !read->StillAsRead()) {
        return ReplaceResult::Changed;
    }
    if (beforeExchange != nullptr) {
        beforeExchange(dirFd, base.c_str());
    }
    // Exchanged rather than renamed over, so that an entry swapped in meanwhile is put back as
    // it was.
    if (renameat2(dirFd, temp.c_str(), dirFd, base.c_str(), RENAME_EXCHANGE) == 0) {
        struct stat replaced {};
        if (fstatat(dirFd, temp.c_str(), &replaced, AT_SYMLINK_NOFOLLOW) != 0 ||
            !SameInode(replaced, old)) {
            renameat2(dirFd, temp.c_str(), dirFd, base.c_str(), RENAME_EXCHANGE);
            return read != nullptr ? ReplaceResult::Changed : ReplaceResult::Failed;
        }
        if (read != nullptr && !read->StillAsRead(true)) {
            renameat2(dirFd, temp.c_str(), dirFd, base.c_str(), RENAME_EXCHANGE);
            return ReplaceResult::Changed;
        }
        unlinkat(dirFd, temp.c_str(), 0);
        return ReplaceResult::Ok;
    }
    if (errno != EINVAL) {
        return ReplaceResult::Failed;
    }
    // A file system without the exchange (FUSE ones among them) gets the plain rename, made only
    // while the name still holds the checked file; a swap or a write in the moment between the
    // look and the rename is not seen.
    struct stat there {};
    if (fstatat(dirFd, base.c_str(), &there, AT_SYMLINK_NOFOLLOW) != 0 || !SameInode(there, old)) {
        return read != nullptr ? ReplaceResult::Changed : ReplaceResult::Failed;
    }
    return renameat(dirFd, temp.c_str(), dirFd, base.c_str()) == 0 ? ReplaceResult::Ok
                                                                   : ReplaceResult::Failed;
}

// A new file takes a free name only while it is free: one that another program made meanwhile
// is its file, to be read first.
ReplaceResult PutNew(int dirFd, const std::string& temp, const std::string& base, bool shared) {
    if (beforeExchange != nullptr) {
        beforeExchange(dirFd, base.c_str());
    }
    if (renameat2(dirFd, temp.c_str(), dirFd, base.c_str(), RENAME_NOREPLACE) == 0) {
        return ReplaceResult::Ok;
    }
    if (errno == EEXIST) {
        return shared ? ReplaceResult::Changed : ReplaceResult::Failed;
    }
    if (errno != EINVAL) {
        return ReplaceResult::Failed;
    }
    // Without RENAME_NOREPLACE a hard link takes the name only while it is free.
    if (linkat(dirFd, temp.c_str(), dirFd, base.c_str(), 0) == 0) {
        unlinkat(dirFd, temp.c_str(), 0);
        return ReplaceResult::Ok;
    }
    if (errno == EEXIST) {
        return shared ? ReplaceResult::Changed : ReplaceResult::Failed;
    }
    // A file system without hard links either: the plain rename, after a look at the name.
    struct stat there {};
    if (fstatat(dirFd, base.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0) {
        return shared ? ReplaceResult::Changed : ReplaceResult::Failed;
    }
    return renameat(dirFd, temp.c_str(), dirFd, base.c_str()) == 0 ? ReplaceResult::Ok
                                                                   : ReplaceResult::Failed;
}

// Wine's profile functions keep the file's content in memory and take it again only when its
// modification time has moved; a new file made within one tick of the kernel's coarse clock after
// the old one was written has the same time, and Wine's next write would put back what it kept,
// without our entry. So the new file is always later than the old one, by at least a microsecond
// (Windows keeps file times in 100 ns units).
void MoveModificationTimePast(int fd, const struct stat& old) {
    struct stat mine {};
    if (fstat(fd, &mine) != 0) {
        return;
    }
    timespec later = old.st_mtim;
    later.tv_nsec += 1000;
    if (later.tv_nsec >= 1000000000) {
        later.tv_nsec -= 1000000000;
        ++later.tv_sec;
    }
    if (mine.st_mtim.tv_sec > later.tv_sec ||
        (mine.st_mtim.tv_sec == later.tv_sec && mine.st_mtim.tv_nsec >= later.tv_nsec)) {
        return;
    }
    const timespec times[2] = {{0, UTIME_OMIT}, later};
    futimens(fd, times);
}

// Whether the running user may replace the checked entry: make and rename entries in its
// directory, and change the file itself where there is one, which only a regular file may be.
bool MayReplace(const Resolved& file) {
    struct stat dirStat {};
    if (fstat(file.Dir.Get(), &dirStat) != 0 || !S_ISDIR(dirStat.st_mode) ||
        !MayChange(file.Dir.Get(), dirStat)) {
        return false;
    }
    return file.Entry.Get() < 0 ||
           (S_ISREG(file.St.st_mode) && MayChange(file.Entry.Get(), file.St));
}

// The new file beside the old one, under a name of its own, locked while it is open so that a
// start beside this write leaves it, and removed again unless it has taken the old file's place.
class Temporary {
public:
    Temporary(int dirFd, const std::string& base)
        : dirFd_(dirFd), fd_(CreateTemporary(dirFd, TemporaryPrefix(base), name_)),
          made_(fd_.Get() >= 0) {
        if (made_) {
            flock(fd_.Get(), LOCK_EX);
        }
    }
    Temporary(const Temporary&) = delete;
    Temporary& operator=(const Temporary&) = delete;
    // The descriptor, and with it the lock, goes before the name: a writer beside this one that
    // finds the name unlocked in between leaves it, as it is younger than a minute.
    ~Temporary() {
        fd_ = UniqueFd();
        if (made_) {
            unlinkat(dirFd_, name_.c_str(), 0);
        }
    }
    int Fd() const { return fd_.Get(); }
    const std::string& Name() const { return name_; }
    // The file holds the old one's name now, and its own name is gone.
    void Placed() {
        fd_ = UniqueFd();
        made_ = false;
    }

private:
    int dirFd_;
    std::string name_;
    UniqueFd fd_;
    bool made_;
};

// The new file takes what the old one had beside its content, as far as the running user may
// give it: a later modification time than the file last seen, the owner and group, and the
// extended attributes read through readable (or the entry's own descriptor). The mode is set
// last, since an ACL copied sets the mode bits too. False when the mode cannot be set.
bool TakeAttributes(int fd, const Resolved& file, int readable, const struct stat& lastSeen) {
    const bool exists = file.Entry.Get() >= 0;
    const struct stat& old = file.St;
    if (exists) {
        MoveModificationTimePast(fd, lastSeen);
    }
    if (exists && (old.st_uid != geteuid() || old.st_gid != getegid())) {
        // Keeping the owner needs root, keeping the group only membership; without either the
        // new file is the running user's, as a file they wrote anew would be.
        [[maybe_unused]] const bool kept = fchown(fd, old.st_uid, old.st_gid) == 0 ||
                                           fchown(fd, static_cast<uid_t>(-1), old.st_gid) == 0;
    }
    if (exists) {
        CopyExtendedAttributes(readable, file.Entry.Get(), fd);
    }
    // A settings file is data: it never takes a set-user-ID, set-group-ID, sticky or execute bit
    // from the file it replaces.
    const mode_t mode = exists ? (old.st_mode & 0666) : (0666 & ~CurrentUmask());
    return fchmod(fd, mode) == 0;
}

// Puts the new file in the checked entry's place. A shared file whose lease was let go for the
// sync (readAgain) is read again first and must still be as it was read.
ReplaceResult Exchange(const Resolved& file, const std::string& temp, SharedFileRead* read,
                       bool readAgain) {
    const int dirFd = file.Dir.Get();
    if (file.Entry.Get() < 0) {
        return PutNew(dirFd, temp, file.Name, read != nullptr);
    }
    if (!readAgain) {
        return PutInPlace(dirFd, temp, file.Name, file.St, read);
    }
    SharedFileRead again;
    if (!ReadSharedFileAgain(*read, again)) {
        return errno == EBUSY || errno == ENOENT ? ReplaceResult::Changed : ReplaceResult::Failed;
    }
    if (!SameInode(again.Status, read->Status) || again.Bytes != read->Bytes) {
        return ReplaceResult::Changed;
    }
    return PutInPlace(dirFd, temp, file.Name, file.St, &again);
}

// The rename itself reaches the disk only with the directory: synced here, or, where the caller
// gives directorySync, handed to it to sync later.
void SyncDirectory(int dirFd, UniqueFd* directorySync) {
    UniqueFd sync(openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directorySync != nullptr) {
        *directorySync = std::move(sync);
    } else if (sync.Get() >= 0) {
        fsync(sync.Get());
    }
}

ReplaceResult Replace(const Resolved& file, SharedFileRead* read, std::string_view bytes,
                      bool knownUnchanged, bool syncFirst, UniqueFd* directorySync) {
    if (!MayReplace(file)) {
        return ReplaceResult::NotWritable;
    }
    const bool exists = file.Entry.Get() >= 0;
    if (exists && knownUnchanged) {
        return ReplaceResult::Ok;
    }
    UniqueFd opened;
    if (read == nullptr && exists) {
        opened = OpenForReading(file);
    }
    const int readable = read != nullptr ? read->Readable.Get() : opened.Get();
    if (exists && static_cast<std::size_t>(file.St.st_size) == bytes.size() && readable >= 0 &&
        (read != nullptr ? read->Bytes == bytes : HoldsExactly(readable, bytes))) {
        return ReplaceResult::Ok;
    }

    // A sync takes milliseconds: long enough that a program of the suite that writes the file
    // again and again, and may not wait for it (Wine's writer is refused while the lease is
    // held), should not have to. The file is read again after it.
    const bool readAgain = read != nullptr && exists && syncFirst;
    if (readAgain) {
        read->ReleaseLease();
    }
    Temporary temp(file.Dir.Get(), file.Name);
    if (temp.Fd() < 0) {
        return errno == EACCES || errno == EPERM || errno == EROFS ? ReplaceResult::NotWritable
                                                                   : ReplaceResult::Failed;
    }
    if (!WriteAll(temp.Fd(), bytes) ||
        !TakeAttributes(temp.Fd(), file, readable, read != nullptr ? read->Status : file.St) ||
        (syncFirst && fsync(temp.Fd()) != 0)) {
        return ReplaceResult::Failed;
    }
    const ReplaceResult put = Exchange(file, temp.Name(), read, readAgain);
    if (put != ReplaceResult::Ok) {
        return put;
    }
    // A sync after the rename is a kill as safe as one before it, and on ext4 and btrfs, whose
    // rename over a file writes the new file's data first, as safe against a power cut too.
    [[maybe_unused]] const bool synced = syncFirst || fsync(temp.Fd()) == 0;
    temp.Placed();
    RemoveStaleTemporaryFiles(file.Dir.Get(), file.Name);
    SyncDirectory(file.Dir.Get(), directorySync);
    return ReplaceResult::Ok;
}

ReplaceResult NotResolved() {
    // Out of descriptors or memory the write failed; the file itself is not at fault.
    return errno == EMFILE || errno == ENFILE || errno == ENOMEM ? ReplaceResult::Failed
                                                                 : ReplaceResult::NotWritable;
}

} // namespace

ReplaceResult ReplaceFileContent(const std::string& hostPath, std::string_view bytes,
                                 bool knownUnchanged) {
    Resolved file;
    if (!Resolve(hostPath, file)) {
        return NotResolved();
    }
    return Replace(file, nullptr, bytes, knownUnchanged, true, nullptr);
}

ReplaceResult ReplaceSharedFile(SharedFileRead& read, std::string_view bytes, bool knownUnchanged,
                                bool syncFirst, UniqueFd* directorySync) {
    if (read.File.Dir.Get() < 0) {
        errno = ENOENT;
        return NotResolved();
    }
    return Replace(read.File, &read, bytes, knownUnchanged, syncFirst, directorySync);
}

void SetBeforeExchangeForTesting(void (*hook)(int dirFd, const char* name)) {
    beforeExchange = hook;
}
