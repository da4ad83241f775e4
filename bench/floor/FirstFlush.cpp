// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
// Preloaded into a program under measurement (LD_PRELOAD), it writes the CLOCK_MONOTONIC time at
// which the first QBackingStore::flush() returns to the descriptor named by LORVANE_FIRST_FLUSH_FD:
// the moment the first frame has been handed to the window system, the same event for the
// program and for its floors, whatever the platform plug-in.
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <dlfcn.h>
#include <unistd.h>

class QBackingStore;
class QRegion;
class QWindow;
class QPoint;

namespace {

using Flush = void (*)(QBackingStore*, const QRegion&, QWindow*, const QPoint&);
constexpr const char* FlushSymbol = "_ZN13QBackingStore5flushERK7QRegionP7QWindowRK6QPoint";
bool Reported = false;

} // namespace

// QBackingStore::flush(const QRegion&, QWindow*, const QPoint&), found by its mangled name.
extern "C" void _ZN13QBackingStore5flushERK7QRegionP7QWindowRK6QPoint(QBackingStore* self,
                                                                      const QRegion& region,
                                                                      QWindow* window,
                                                                      const QPoint& offset) {
    static const auto next = reinterpret_cast<Flush>(dlsym(RTLD_NEXT, FlushSymbol));
    next(self, region, window, offset);
    if (!Reported) {
        Reported = true;
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        if (const char* fd = std::getenv("LORVANE_FIRST_FLUSH_FD")) {
            dprintf(std::atoi(fd), "%lld.%09ld\n", static_cast<long long>(now.tv_sec), now.tv_nsec);
        }
        // For a profiler: the run ends at its first frame, so that what it counts is the start.
        if (std::getenv("LORVANE_FIRST_FLUSH_EXIT") != nullptr) {
            _exit(0);
        }
    }
}
