// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#include "SharedFile.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <ctime>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

#include "FileStatus.h"
#include "WholeFile.h"

namespace {

using Clock = std::chrono::steady_clock;

// Wine's profile writer has the file open for about a millisecond per write; a program of the
// suite that writes many keys in a row leaves it closed between them. Half a second is hundreds
// of chances, and short enough that a start beside a program that keeps the file open for good
// goes on with its error box rather than seeming to hang.
constexpr auto Patience = std::chrono::milliseconds(500);
constexpr auto Pause = std::chrono::microseconds(100);

// Without a lease a read cannot tell a file whole from one that a writer has truncated and
// written half of: the status stands still while the writer pauses between its pieces. Such a
// file is read only once it has rested longer than any writer pauses within one rewrite, and
// longer than the coarsest file-system clock ticks (two seconds): FAT-like file systems on USB
// sticks, where a program directory of the suite's users lives. A time far off the clock's, as a
// stick written in another time zone shows, is not a recent change.
constexpr time_t RestSeconds = 2;
constexpr auto RestPatience = std::chrono::seconds(RestSeconds + 2);

bool RecentlyChanged(const struct stat& st) {
    const time_t now = time(nullptr);
    const auto near = [&](time_t t) { return t > now - RestSeconds - 1 && t < now + RestSeconds; };
    return near(st.st_mtim.tv_sec) || near(st.st_ctim.tv_sec);
}

enum class Lease { Held, Busy, Unavailable };

// A read lease on fd. The kernel signals the holder when another process opens the file for
// writing, SIGIO by default, which would end this process; SIGURG is ignored unless handled, and
// the break is seen by asking for the lease again (F_GETLEASE), not by the signal.
Lease TakeReadLease(int fd) {
    if (fcntl(fd, F_SETSIG, SIGURG) == 0 && fcntl(fd, F_SETLEASE, F_RDLCK) == 0) {
        return Lease::Held;
    }
    // EAGAIN: someone has the file open for writing now. Anything else (EINVAL on a file system
    // without leases, EACCES on a file of another user's) will not change by waiting.
    return errno == EAGAIN || errno == EWOULDBLOCK ? Lease::Busy : Lease::Unavailable;
}

bool LeaseIntact(int fd) {
    return fcntl(fd, F_GETLEASE) == F_RDLCK;
}

// One read of the whole file through fd, from its start: size bytes, and one more to see its end.
bool ReadThrough(int fd, std::size_t size, std::string& bytes) {
    // One byte more than the size lets the read see the end of a file that did not grow.
    bytes.resize(size + 1);
    const ssize_t got = ReadAt(fd, bytes.data(), bytes.size(), 0);
    if (got < 0) {
        bytes.clear();
        return false;
    }
    bytes.resize(static_cast<std::size_t>(got));
    return true;
}

enum class Attempt { Whole, Again, Unrested, Failed };

Attempt ReadOnce(SharedFileRead& out, const KnownContent& known) {
    const Resolved& file = out.File;
    UniqueFd fd(openat(file.Dir.Get(), file.Name.c_str(),
                       O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY));
    struct stat before {};
    if (fd.Get() < 0 || fstat(fd.Get(), &before) != 0) {
        // The name was walked a moment ago: an entry gone or swapped since is a change to wait
        // out, an entry that may not be read is a failure.
        return errno == ENOENT || errno == ELOOP ? Attempt::Again : Attempt::Failed;
    }
    if (!SameInode(before, file.St)) {
        return Attempt::Again;
    }
    if (!S_ISREG(before.st_mode)) {
        errno = S_ISDIR(before.st_mode) ? EISDIR : EINVAL;
        return Attempt::Failed;
    }
    const Lease lease = TakeReadLease(fd.Get());
    if (lease == Lease::Busy) {
        return Attempt::Again;
    }
    // Taken again under the lease: a writer that closed just before it may have changed it.
    if (fstat(fd.Get(), &before) != 0) {
        return Attempt::Failed;
    }
    if (static_cast<std::uint64_t>(before.st_size) > MaxWholeFileBytes) {
        errno = EFBIG;
        return Attempt::Failed;
    }
    if (!(known && known(before, out.Bytes)) &&
        !ReadThrough(fd.Get(), static_cast<std::size_t>(before.st_size), out.Bytes)) {
        return Attempt::Failed;
    }
    struct stat after {};
    if (fstat(fd.Get(), &after) != 0) {
        return Attempt::Failed;
    }
    const bool leased = lease == Lease::Held;
    if (!leased && RecentlyChanged(after)) {
        return Attempt::Unrested;
    }
    if (!SameFileStatus(before, after) ||
        out.Bytes.size() != static_cast<std::size_t>(after.st_size) ||
        (leased && !LeaseIntact(fd.Get()))) {
        return Attempt::Again;
    }
    out.Readable = std::move(fd);
    out.Leased = leased;
    out.Status = after;
    return Attempt::Whole;
}

} // namespace

bool SharedFileRead::StillAsRead(bool renamed) const {
    if (File.Entry.Get() < 0) {
        return true;
    }
    if (Leased && !LeaseIntact(Readable.Get())) {
        return false;
    }
    struct stat now {};
    if (fstat(Readable.Get(), &now) != 0) {
        return false;
    }
    if (renamed) {
        now.st_ctim = Status.st_ctim;
    }
    return SameFileStatus(now, Status);
}

bool SharedFileRead::ChangedLately() const {
    return File.Entry.Get() >= 0 && RecentlyChanged(Status);
}

void SharedFileRead::ReleaseLease() {
    if (Leased) {
        fcntl(Readable.Get(), F_SETLEASE, F_UNLCK);
        Leased = false;
    }
}

namespace {

// Reads until a read is known whole, each attempt on where locate leads.
bool ReadWhole(SharedFileRead& out, const std::function<bool(Resolved&)>& locate,
               const KnownContent& known) {
    const auto start = Clock::now();
    for (;;) {
        out = SharedFileRead{};
        if (!locate(out.File)) {
            return false;
        }
        if (out.File.Entry.Get() < 0) {
            errno = ENOENT;
            return false;
        }
        const Attempt attempt = ReadOnce(out, known);
        switch (attempt) {
        case Attempt::Whole:
            return true;
        case Attempt::Failed:
            out.Bytes.clear();
            return false;
        case Attempt::Again:
        case Attempt::Unrested:
            break;
        }
        if (Clock::now() - start >= (attempt == Attempt::Unrested ? RestPatience : Patience)) {
            out = SharedFileRead{};
            errno = EBUSY;
            return false;
        }
        std::this_thread::sleep_for(Pause);
    }
}

} // namespace

bool ReadSharedFile(const std::string& hostPath, SharedFileRead& out, const KnownContent& known) {
    return ReadWhole(
        out, [&](Resolved& file) { return Resolve(hostPath, file); }, known);
}

bool ReadSharedFileAgain(const SharedFileRead& earlier, SharedFileRead& now) {
    const auto locate = [&](Resolved& file) {
        file.Dir = UniqueFd(fcntl(earlier.File.Dir.Get(), F_DUPFD_CLOEXEC, 0));
        file.Name = earlier.File.Name;
        if (file.Dir.Get() < 0) {
            return false;
        }
        // The entry as it is now, whatever it is: the caller sees whether it is still the inode
        // that was read.
        file.Entry =
            UniqueFd(openat(file.Dir.Get(), file.Name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        if (file.Entry.Get() < 0) {
            return errno == ENOENT;
        }
        return fstat(file.Entry.Get(), &file.St) == 0;
    };
    return ReadWhole(now, locate, nullptr);
}
