// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#include "WholeFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "FileDescriptors.h"

int OpenRegularFile(const std::string& hostPath) {
    UniqueFd fd(open(hostPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (fd.Get() < 0) {
        return -1;
    }
    struct stat st {};
    if (fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        const int why = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        fd = UniqueFd();
        errno = why;
        return -1;
    }
    return fd.Release();
}

bool ReadWholeFile(const std::string& hostPath, std::string& bytes, std::size_t maxBytes) {
    bytes.clear();
    const UniqueFd fd(OpenRegularFile(hostPath));
    return fd.Get() >= 0 && ReadWholeFile(fd.Get(), bytes, maxBytes);
}

bool ReadWholeFile(int fd, std::string& bytes, std::size_t maxBytes) {
    bytes.clear();
    struct stat st {};
    if (fstat(fd, &st) != 0) {
        return false;
    }
    if (static_cast<std::uint64_t>(st.st_size) > maxBytes) {
        errno = EFBIG;
        return false;
    }
    // One byte more than the size lets the loop see the end of a file that did not grow; one
    // that grows is read up to one byte beyond the bound, and then refused.
    std::size_t filled = 0;
    bytes.resize(static_cast<std::size_t>(st.st_size) + 1);
    for (;;) {
        if (filled == bytes.size()) {
            if (bytes.size() > maxBytes) {
                bytes.clear();
                errno = EFBIG;
                return false;
            }
            bytes.resize(std::min(bytes.size() * 2, maxBytes + 1));
        }
        const ssize_t n = read(fd, bytes.data() + filled, bytes.size() - filled);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            const int saved = errno;
            bytes.clear();
            errno = saved;
            return false;
        }
        if (n == 0) {
            break;
        }
        filled += static_cast<std::size_t>(n);
    }
    bytes.resize(filled);
    return true;
}
