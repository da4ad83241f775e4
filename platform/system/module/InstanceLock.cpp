// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#include "InstanceLock.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "FileDescriptors.h"
#include "HostPath.h"
#include "ModuleHostPath.h"
#include "PlatformError.h"
#include "ProgramDirectory.h"

// The old system handed a starting task the handle of a running instance of the same module. Here
// the program directory itself stands for it: every instance takes an exclusive flock on the
// directory, held for the life of the process, and one on its executable when that lies in the
// directory. The directory's lock is taken on the descriptor of the program directory that was
// found and checked at the start (TheProgramDirectory), which the start goes on using, never on
// its name again: a name that its owner swaps with a link meanwhile leaves the lock where the
// program works. The locks are the directory's own, so they are the same whoever starts the program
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
// executable of mode 0111 in a directory of mode 0311, started by a user other than root) can no
// lock be taken, and then the start does not run: another instance beside it could not be told.
namespace {

enum class Lock { Taken, Held, Unavailable };

// An exclusive flock on what fd leads to, kept open for the life of the process when taken.
Lock TakeLock(UniqueFd fd) {
    if (fd.Get() < 0) {
        return Lock::Unavailable;
    }
    if (flock(fd.Get(), LOCK_EX | LOCK_NB) != 0) {
        return errno == EWOULDBLOCK ? Lock::Held : Lock::Unavailable;
    }
    fd.Release(); // held, deliberately, until the process ends
    return Lock::Taken;
}

} // namespace

bool InstanceRunningIn(int directoryFd, const std::string& executableName) {
    const Lock onDirectory = TakeLock(
        UniqueFd(openat(directoryFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW)));
    Lock onExecutable = Lock::Unavailable;
    if (!executableName.empty()) {
        UniqueFd fd(openat(directoryFd, executableName.c_str(),
                           O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY));
        struct stat st {};
        if (fd.Get() < 0 || (fstat(fd.Get(), &st) == 0 && S_ISREG(st.st_mode))) {
            onExecutable = TakeLock(std::move(fd));
        }
    }
    if (onDirectory == Lock::Held || onExecutable == Lock::Held) {
        return true;
    }
    if (onDirectory != Lock::Taken && onExecutable != Lock::Taken) {
        std::fprintf(stderr, "lorvane: neither the program directory nor the executable can be "
                             "read, so no lock tells another instance from this one: not "
                             "started\n");
        return true;
    }
    return false;
}

bool PreviousInstanceRunning() {
    static bool asked = false;
    if (asked) {
        return false;
    }
    asked = true;
    const HeldDirectory* directory = nullptr;
    try {
        directory = &TheProgramDirectory();
    } catch (const PlatformError&) {
        // An assigned program directory that is unusable: the start-up refuses it with a box.
        return false;
    }
    if (directory->Fd.Get() < 0) {
        // The start-up refuses such a program with a box; no instance can be told apart anyway.
        return false;
    }
    const std::string moduleDirectory = ModuleHostDirectory();
    const bool inside = !moduleDirectory.empty() && moduleDirectory == directory->Path;
    return InstanceRunningIn(directory->Fd.Get(), inside ? EntryNameOf(ModuleHostPath()) : "");
}
