// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#include "InstanceLock.h"

#include <cerrno>
#include <fcntl.h>
#include <linux/openat2.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "ModuleHostPath.h"
#include "ModuleName.h"
#include "PlatformError.h"

// The old system handed a starting task the handle of a running instance of the same module. Here
// the program directory itself stands for it: every instance takes an exclusive flock on the
// directory, held for the life of the process, and one on its executable when that lies in the
// directory. The locks are the directory's own, so they are the same whoever starts the program
// and whatever the environment says (no runtime directory, no file in /tmp that another user could
// create first), nothing is created that could be planted, and the kernel drops them with the
// process, so a crash leaves nothing stale.
//
// Why a flock and not a fcntl write lock, which only a user who may write could take while anyone
// who may read could still test it with F_GETLK: a write lock needs a descriptor open for writing,
// and nothing the program directory holds can give one for the life of the process. A directory
// cannot be opened for writing; the running executable cannot either (ETXTBSY); Lorvane.INI is
// replaced by a rename at each save, which leaves the lock on the old file; and a lock file of its
// own would be a file the program never wrote before, impossible in a write-protected program
// directory, and lockable only by whoever created it. A flock needs a read descriptor only, so any
// user who may list the program directory, or read its executable, can hold this lock, and with
// it keep the directory's program from starting; such a user can do as much by starting the
// program there, which one instance per directory, whoever starts it, allows.
//
// Why two locks: a directory that may be searched but not listed (mode 0311) gives no read
// descriptor, while the executable in it still does, as it must be read to be run by anyone but
// root. Every instance takes each lock it can, so two instances always meet on one of them: one
// that can list the directory can read its executable too, unless the executable is unreadable
// to it as well, and then the two meet on the directory. Only where neither can be opened (an
// executable of mode 0111 in a directory of mode 0311, started by a user other than root) does
// the program run unlocked; every write it makes replaces a whole file in one rename, so two
// instances there cost a second window, never a torn file.

namespace {

// The directory without following a symbolic link on the way: the program directory's path is
// canonical, so a link met anywhere along it was put there after the program started.
int OpenWithoutLinks(const std::string& directory) {
    open_how how{};
    how.flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
    how.resolve = RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
    const long fd = syscall(SYS_openat2, AT_FDCWD, directory.c_str(), &how, sizeof how);
    if (fd >= 0 || errno != ENOSYS) {
        return static_cast<int>(fd);
    }
    // Kernels before 5.6: the last component at least.
    return open(directory.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
}

enum class Lock { Taken, Held, Unavailable };

// An exclusive flock on what fd leads to, kept open for the life of the process when taken.
Lock TakeLock(int fd) {
    if (fd < 0) {
        return Lock::Unavailable;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const bool held = errno == EWOULDBLOCK;
        close(fd);
        return held ? Lock::Held : Lock::Unavailable;
    }
    return Lock::Taken; // held, deliberately, until the process ends
}

} // namespace

bool InstanceRunningIn(const std::string& directory, const std::string& executable) {
    const int place = OpenWithoutLinks(directory);
    if (place < 0) {
        // A program directory that is gone or cannot be reached: nothing to lock.
        return false;
    }
    const Lock onDirectory =
        TakeLock(openat(place, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW));
    Lock onExecutable = Lock::Unavailable;
    const auto slash = executable.rfind('/');
    if (slash != std::string::npos && executable.substr(0, slash == 0 ? 1 : slash) == directory) {
        const int fd = openat(place, executable.c_str() + slash + 1,
                              O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
        struct stat st {};
        if (fd >= 0 && (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
            close(fd);
            onExecutable = Lock::Unavailable;
        } else {
            onExecutable = TakeLock(fd);
        }
    }
    close(place);
    return onDirectory == Lock::Held || onExecutable == Lock::Held;
}

bool PreviousInstanceRunning() {
    static bool asked = false;
    if (asked) {
        return false;
    }
    asked = true;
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
    return InstanceRunningIn(directory, ModuleHostPath());
}
