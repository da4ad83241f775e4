// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
// Preloaded into a program under measurement (LD_PRELOAD), it writes the CLOCK_MONOTONIC time at
// which the first QBackingStore::flush() returns to the descriptor named by LORVANE_FIRST_FLUSH_FD:
// the moment the first frame has been handed to the window system, the same event for the
// program and for its floors, whatever the platform plug-in.
//
// With LORVANE_X_TRAFFIC_FD set, it also counts the bytes written to the X server's socket and
// writes their number to that descriptor when the first flush returns: what the program sent
// before its first frame (window properties such as the icon, the frame itself). libxcb writes
// with writev, and with sendmsg when it passes descriptors; the checks cost a system call per
// write, so the timed starts, which do not set the variable, do not pay them.
#include <arpa/inet.h>
#include <atomic>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dlfcn.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <sys/un.h>
#include <unistd.h>

class QBackingStore;
class QRegion;
class QWindow;
class QPoint;

namespace {

using Flush = void (*)(QBackingStore*, const QRegion&, QWindow*, const QPoint&);
constexpr const char* FlushSymbol = "_ZN13QBackingStore5flushERK7QRegionP7QWindowRK6QPoint";
bool Reported = false;

// The X server listens on /tmp/.X11-unix/X<n> (also as an abstract name) and on TCP port
// 6000 + n.
constexpr const char XSocketPrefix[] = "/tmp/.X11-unix/X";
constexpr int XFirstPort = 6000;
constexpr int XLastPort = 6063;

std::atomic<unsigned long long> XBytes{0};

bool Counting() {
    static const bool counting = std::getenv("LORVANE_X_TRAFFIC_FD") != nullptr;
    return counting;
}

// Asked at every write rather than remembered per descriptor: a descriptor closed and opened
// again may be another socket by then.
bool IsXConnection(int fd) {
    sockaddr_storage peer{};
    socklen_t length = sizeof peer;
    if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) != 0) {
        return false;
    }
    if (peer.ss_family == AF_UNIX) {
        const auto* local = reinterpret_cast<const sockaddr_un*>(&peer);
        const char* path = local->sun_path;
        const std::size_t room = length - offsetof(sockaddr_un, sun_path);
        // An abstract name starts with a zero byte.
        if (room > 0 && path[0] == '\0') {
            ++path;
        }
        return std::strncmp(path, XSocketPrefix, sizeof XSocketPrefix - 1) == 0;
    }
    int port = 0;
    if (peer.ss_family == AF_INET) {
        port = ntohs(reinterpret_cast<const sockaddr_in*>(&peer)->sin_port);
    } else if (peer.ss_family == AF_INET6) {
        port = ntohs(reinterpret_cast<const sockaddr_in6*>(&peer)->sin6_port);
    }
    return port >= XFirstPort && port <= XLastPort;
}

void Note(int fd, ssize_t written) {
    if (written > 0 && Counting() && IsXConnection(fd)) {
        XBytes += static_cast<unsigned long long>(written);
    }
}

template <typename Function> Function Next(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" ssize_t write(int fd, const void* buffer, size_t count) {
    static const auto next = Next<ssize_t (*)(int, const void*, size_t)>("write");
    const ssize_t written = next(fd, buffer, count);
    Note(fd, written);
    return written;
}

extern "C" ssize_t writev(int fd, const iovec* vector, int count) {
    static const auto next = Next<ssize_t (*)(int, const iovec*, int)>("writev");
    const ssize_t written = next(fd, vector, count);
    Note(fd, written);
    return written;
}

extern "C" ssize_t send(int fd, const void* buffer, size_t count, int flags) {
    static const auto next = Next<ssize_t (*)(int, const void*, size_t, int)>("send");
    const ssize_t written = next(fd, buffer, count, flags);
    Note(fd, written);
    return written;
}

extern "C" ssize_t sendmsg(int fd, const msghdr* message, int flags) {
    static const auto next = Next<ssize_t (*)(int, const msghdr*, int)>("sendmsg");
    const ssize_t written = next(fd, message, flags);
    Note(fd, written);
    return written;
}

// QBackingStore::flush(const QRegion&, QWindow*, const QPoint&), found by its mangled name.
extern "C" void _ZN13QBackingStore5flushERK7QRegionP7QWindowRK6QPoint(QBackingStore* self,
                                                                      const QRegion& region,
                                                                      QWindow* window,
                                                                      const QPoint& offset) {
    static const auto next = Next<Flush>(FlushSymbol);
    next(self, region, window, offset);
    if (!Reported) {
        Reported = true;
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        if (const char* fd = std::getenv("LORVANE_FIRST_FLUSH_FD")) {
            dprintf(std::atoi(fd), "%lld.%09ld\n", static_cast<long long>(now.tv_sec), now.tv_nsec);
        }
        if (const char* fd = std::getenv("LORVANE_X_TRAFFIC_FD")) {
            dprintf(std::atoi(fd), "%llu\n", XBytes.load());
        }
        // For a profiler: the run ends at its first frame, so that what it counts is the start.
        if (std::getenv("LORVANE_FIRST_FLUSH_EXIT") != nullptr) {
            _exit(0);
        }
    }
}
