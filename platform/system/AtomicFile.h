// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Replaces a file's content in one rename: the new bytes go to a temporary file beside it, which
// then takes the old file's place with the old file's permissions. A crash, a full disk or a kill
// at any moment leaves the old file or the new one, never half of one.
enum class ReplaceResult {
    Ok,
    NotWritable, // the file exists and may not be written, or its directory may not
    Failed,      // the temporary file could not be written whole, or the rename failed
};

// hostPath is a host path (UTF-8). When the file exists, it is written only if the running user
// may write it; a read-only file is refused even though the rename would succeed, and for root
// too, by the mode bits of its class. The directory must be writable as well. Content that would
// not change leaves the file as it is (after the same checks). A symbolic link stays a link and
// its target takes the new content, but only a link of the running user's or root's: any other
// is refused as not writable. The file's extended attributes (ACLs among them) are kept.
// knownUnchanged: the caller has just read the file and found that it holds bytes already, so
// only the checks are made, without a second read to compare.
ReplaceResult ReplaceFileContent(const std::string& hostPath, std::string_view bytes,
                                 bool knownUnchanged = false);

// The largest file read whole: the settings file. Windows' own profile service of the time read
// at most 64 KB and the editor takes at most 32 KB, so no settings file of the suite's comes near
// 16 MiB, which still reads and rewrites a file of long lines in a few milliseconds, and keeps a
// planted file of gigabytes (a sparse one costs no disk) from taking the start's memory and time.
constexpr std::size_t MaxWholeFileBytes = 16 * 1024 * 1024;

// Opens a regular file for reading: a descriptor, or -1 with errno set (EISDIR for a directory,
// EINVAL for anything else that is no regular file). Non-blocking, so that a pipe put in the
// file's place cannot hang the open; only a regular file has an end to read to.
int OpenRegularFile(const std::string& hostPath);

// Reads a whole file of at most maxBytes. False when it cannot be opened or read, or is larger
// (errno tells why: EFBIG for a file too large).
bool ReadWholeFile(const std::string& hostPath, std::string& bytes,
                   std::size_t maxBytes = MaxWholeFileBytes);
