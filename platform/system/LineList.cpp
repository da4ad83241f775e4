// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#include "LineList.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "AtomicFile.h"
#include "DosNames.h"
#include "PlatformError.h"

namespace {

constexpr std::string_view CannotOpen = "Cannot open file %s";
constexpr std::string_view CannotCreate = "Cannot create file %s";
constexpr std::string_view TooLarge = "Text greater than 32K";
constexpr std::string_view WriteError = "Stream write error";

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) {
            close(fd_);
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return fd_; }

private:
    int fd_;
};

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
    const auto host = DosToHostPath(dosName.View());
    if (!host) {
        throw refuse();
    }
    // Non-blocking, so that a pipe put in the file's place cannot hang the program; it is then
    // refused below as no ordinary file.
    const Descriptor file(open(host->c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat st {};
    if (file.Get() < 0 || fstat(file.Get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        throw refuse();
    }
    if (st.st_size > static_cast<off_t>(MaxTextFileSize)) {
        throw PlatformError(std::string(TooLarge));
    }
    // One byte more than the limit is asked for, so that a file that grew since fstat is still
    // refused rather than cut.
    std::string bytes(MaxTextFileSize + 1, '\0');
    std::size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = read(file.Get(), bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            throw refuse();
        }
        if (n == 0) {
            break;
        }
        got += static_cast<std::size_t>(n);
    }
    if (got > MaxTextFileSize) {
        throw PlatformError(std::string(TooLarge));
    }
    bytes.resize(got);
    return WithCrLfBreaks(bytes);
}

void SaveLineListFile(const ShortString& dosName, std::string_view text) {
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
        break;
    }
    throw PlatformError(std::string(WriteError));
}
