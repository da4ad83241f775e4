// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#include "LineList.h"

#include <cerrno>

#include "AtomicFile.h"
#include "FileDescriptors.h"
#include "ModuleName.h"
#include "PlatformError.h"
#include "WholeFile.h"

namespace {

constexpr std::string_view CannotOpen = "Cannot open file %s";
constexpr std::string_view CannotCreate = "Cannot create file %s";
constexpr std::string_view TooLarge = "Text greater than 32K";
constexpr std::string_view WriteError = "Stream write error";

// The line list splits at CR LF, a lone LF or a lone CR and joins its lines with CR LF; a last
// line without a break keeps none, since the memo's text is the list's text as it was read.
std::string WithCrLfBreaks(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size() + bytes.size() / 8);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\r' || c == '\n') {
            text += "\r\n";
            if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
                ++i;
            }
        } else {
            text += c;
        }
    }
    return text;
}

} // namespace

std::string LoadLineListFile(const ShortString& dosName) {
    const auto refuse = [&] { return PlatformError(FormatMessage1(CannotOpen, dosName.View())); };
    // Opened as the file test found it and read through that descriptor, so that what another
    // user swaps in after the test (a link to a device, whose open alone may act) is never opened.
    const auto host = DosToHostPath(dosName.View());
    const UniqueFd file(host ? OpenFileForReading(*host) : -1);
    if (file.Get() < 0) {
        throw refuse();
    }
    // A file over the limit is refused, also one that grew past it while it was read, rather than
    // cut.
    std::string bytes;
    if (!ReadWholeFile(file.Get(), bytes, MaxTextFileSize)) {
        if (errno == EFBIG) {
            throw PlatformError(std::string(TooLarge));
        }
        throw refuse();
    }
    return WithCrLfBreaks(bytes);
}

void SaveLineListFile(const ShortString& dosName, std::string_view text) {
    // A file that the list could not load again is not written: the text stays where it is.
    if (text.size() > MaxTextFileSize) {
        throw PlatformError(std::string(TooLarge));
    }
    const auto host = DosToHostPath(dosName.View());
    if (!host) {
        throw PlatformError(FormatMessage1(CannotCreate, dosName.View()));
    }
    switch (ReplaceFileContent(*host, text)) {
    case ReplaceResult::Ok:
        return;
    case ReplaceResult::NotWritable:
        throw PlatformError(FormatMessage1(CannotCreate, dosName.View()));
    case ReplaceResult::Failed:
    case ReplaceResult::Changed: // the editor's save replaces whatever the file holds
        break;
    }
    throw PlatformError(std::string(WriteError));
}
