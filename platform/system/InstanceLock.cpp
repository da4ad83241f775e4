// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#include "InstanceLock.h"

#include <cerrno>
#include <fcntl.h>
#include <linux/openat2.h>
#include <string>
#include <sys/file.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "ModuleName.h"
#include "PlatformError.h"

// The old system handed a starting task the handle of a running instance of the same module. Here
// the program directory itself stands for it: every instance takes an exclusive flock on the
// directory, held for the life of the process. The lock is the directory's own, so it is the same
// whoever starts the program and whatever the environment says (no runtime directory, no file in
// /tmp that another user could create first), nothing is created that could be planted, and the
// kernel drops the lock with the process, so a crash leaves nothing stale.
//
// Why a flock on the directory and not a fcntl write lock, which only a user who may write could
// take while anyone who may read could still test it with F_GETLK: a write lock needs a descriptor
// open for writing, and nothing the program directory holds can give one for the life of the
// process. A directory cannot be opened for writing; the running executable cannot either
// (ETXTBSY); Lorvane.INI is replaced by a rename at each save, which leaves the lock on the old
// file; and a lock file of its own would be a file the program never wrote before, impossible in
// a write-protected program directory, and lockable only by whoever created it. A flock needs a
// read descriptor only, so any user who may list the program directory can hold this lock, and
// with it keep the directory's program from starting; such a user can do as much by starting the
// program there, which one instance per directory, whoever starts it, allows.

namespace {

// The directory without following a symbolic link on the way: the program directory's path is
// canonical, so a link met anywhere along it was put there after the program started.
int OpenWithoutLinks(const std::string& directory) {
    open_how how{};
    how.flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
    how.resolve = RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
    const long fd = syscall(SYS_openat2, AT_FDCWD, directory.c_str(), &how, sizeof how);
    if (fd >= 0 || errno != ENOSYS) {
        return static_cast<int>(fd);
    }
    // Kernels before 5.6: the last component at least.
    return open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
}

} // namespace

bool PreviousInstanceRunning() {
    static int lockFd = -1;
    if (lockFd >= 0) {
        return false;
    }
    std::string directory;
    try {
        directory = ProgramHostDirectory();
    } catch (const PlatformError&) {
        // An assigned program directory that is unusable: the start-up refuses it with a box.
        return false;
    }
    if (directory.empty()) {
        // The start-up refuses such a program with a box; no instance can be told apart anyway.
        return false;
    }
    const int fd = OpenWithoutLinks(directory);
    if (fd < 0) {
        // A program directory that this user may not read (or that is gone): no lock can be
        // taken, and running beats refusing to start at all.
        return false;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const bool held = errno == EWOULDBLOCK;
        close(fd);
        return held;
    }
    lockFd = fd; // held, deliberately, until the process ends
    return false;
}
