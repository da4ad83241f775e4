// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <string>
#include <sys/stat.h>

#include "FileDescriptors.h"

// A file that other programs rewrite in place, with no lock we could share: the suite's Windows
// programs through Wine truncate the settings file and write it back one section at a time.
// Windows kept every profile write in one system cache, so two programs never saw each other's
// half-written file; here a read counts only when it is known whole, and a write replaces only the
// file that was read (ReplaceSharedFile in AtomicFile.h).
//
// Known whole means: the file's status (device, inode, size, modification and change times) is
// the same before and after the read, on the one descriptor that is read; and, where the kernel
// grants one, a read lease is held on that descriptor from before the read, so that no other
// program has the file open for writing while it is read, and any that opens it for writing until
// the lease goes breaks it, which the write sees. A file system without leases (NFS) or a
// file of another user's has the status alone to go by, and a file there is read only once it
// has not changed for two seconds.

struct SharedFileRead {
    Resolved File;         // where the path led; File.Entry < 0 when the file does not exist
    UniqueFd Readable;     // the descriptor that was read, holding the lease while it lives
    bool Leased = false;   // whether a read lease is held on Readable
    struct stat Status {}; // the status of the read
    std::string Bytes;

    // Whether the file is still the one that was read, unchanged: the lease not broken and the
    // status the same. Once the file has been renamed, which moves its change time, the size and
    // the modification time stand for its content. Always true of a file that did not exist.
    bool StillAsRead(bool renamed = false) const;

    // Whether the file's times, as the read found them, lie within the last two whole seconds
    // (or ahead of the clock): another program is at work on it.
    bool ChangedLately() const;

    // Lets the lease go before the read does: a write that takes its time (a sync) lets the other
    // programs write meanwhile, and then reads the file again (ReadSharedFileAgain).
    void ReleaseLease();
};

// Where the bytes of a file whose status is known may come from instead of a read: fills bytes
// and says true when it holds the file of that status.
using KnownContent = std::function<bool(const struct stat& status, std::string& bytes)>;

// Walks hostPath as Resolve does (links only of the running user's or root's) and reads the file
// whole, at most MaxWholeFileBytes. A read that is not known whole is tried again after a short
// pause, within a bound of half a second (four seconds for a file without a lease that changed
// a moment ago); then the read fails with EBUSY. False with errno
// set when the path cannot be walked or the file read: ENOENT for a missing file (out.File then
// holds the directory and the name, ready for a write that creates it), EFBIG for one too large,
// EINVAL for one that is no regular file.
bool ReadSharedFile(const std::string& hostPath, SharedFileRead& out,
                    const KnownContent& known = nullptr);

// Reads the file of an earlier read again, in the same directory and under the same name, in the
// same way; now keeps its lease until it goes. False as ReadSharedFile is.
bool ReadSharedFileAgain(const SharedFileRead& earlier, SharedFileRead& now);
