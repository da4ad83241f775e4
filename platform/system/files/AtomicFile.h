// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "SharedFile.h"

// Replaces a file's content in one rename: the new bytes go to a temporary file beside it, which
// then takes the old file's place with the old file's permissions. A crash, a full disk or a kill
// at any moment leaves the old file or the new one, never half of one.
enum class ReplaceResult {
    Ok,
    NotWritable, // the file exists and may not be written, or its directory may not
    Failed,      // the temporary file could not be written whole, or the rename failed
    Changed,     // a shared file changed since it was read: nothing was replaced; read it again
};

// hostPath is a host path (UTF-8). When the file exists, it is written only if the running user
// may write it; a read-only file is refused even though the rename would succeed, and for root
// too, by the mode bits of its class. The directory must be writable as well. Content that would
// not change leaves the file as it is (after the same checks), and lists nothing. A symbolic link
// stays a link and its target takes the new content, but only when every link on the way, in
// the file's place and in the directories above it, is the running user's or root's: any other
// is refused as not writable. Every check is made on the descriptor of the entry that is then
// used, and what is replaced is the file that was checked, or nothing. The new file keeps the
// old one's owner and group (where the writer may give them), its extended attributes (ACLs
// among them; never file capabilities) and its read and write bits: at most 0666 of the old
// mode, never a set-user-ID, set-group-ID, sticky or execute bit.
// knownUnchanged: the caller has just read the file and found that it holds bytes already, so
// only the checks are made, without a second read to compare.
ReplaceResult ReplaceFileContent(const std::string& hostPath, std::string_view bytes,
                                 bool knownUnchanged = false);

// The same for a file that other programs rewrite in place, read whole by ReadSharedFile (read,
// whose directory, name and status are those the write goes by, also when the read found no
// file). The file is replaced only while it is still the one that was read: unchanged, its lease
// not broken, checked on the descriptor that was read just before the exchange and again just
// after it. Changed when it is not, or when another program made a file of that name meanwhile;
// the file then holds what the other program wrote.
// syncFirst: the new file reaches the disk before it takes the old one's place; the read's lease
// goes while it is written and synced, and the file is read again (ReadSharedFileAgain) and must
// hold the same bytes. Without it, the lease is held from the read through the exchange and the
// file is synced after the exchange, which keeps that time short enough for a write beside a
// program that rewrites the file every few milliseconds: a kill at any moment still leaves the
// old or the new file, and so does a power cut on ext4 and btrfs, which write a file's data
// before a rename over another file; on other file systems a power cut in the moment after the
// exchange may leave an empty file.
// directorySync: where given, the directory that holds the rename is not synced here, and its
// descriptor is handed over to be synced (fsync) when the caller will. The file itself is on the
// disk as above; until the directory has been synced, a power cut may undo the rename, which
// leaves the old file whole (or none, where there was none).
ReplaceResult ReplaceSharedFile(SharedFileRead& read, std::string_view bytes,
                                bool knownUnchanged = false, bool syncFirst = true,
                                UniqueFd* directorySync = nullptr);

// Called just before a replacing rename, with the directory and the name: for the tests that
// swap an entry in at exactly that moment. Null (the default) calls nothing.
void SetBeforeExchangeForTesting(void (*hook)(int dirFd, const char* name));

// Removes the temporary files ".NAME.XXXXXX" of base in the directory behind dirFd that a killed
// write left: only the running user's regular files, older than a minute, that no live writer
// holds locked or open. Used by every writer of temporaries beside the files they replace.
void RemoveStaleTemporaryFiles(int dirFd, const std::string& base);
// The same, in one listing, for every base that ours says is one of the caller's files.
void RemoveStaleTemporaryFiles(int dirFd, const std::function<bool(std::string_view base)>& ours);
