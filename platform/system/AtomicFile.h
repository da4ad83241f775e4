// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#pragma once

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
ReplaceResult ReplaceFileContent(const std::string& hostPath, std::string_view bytes);
