// Lorvane — the suite's main menu.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Kernel.h"

// The old system handed a starting task the handle of a running instance of the same module. Here
// an advisory lock stands for it: a file in a directory that only the running user can write,
// named after the executable's canonical path, locked for the life of the process. The kernel
// drops the lock with the process, so a crash leaves nothing stale, and no other user can take
// the lock or plant the file.

namespace {

// A directory that belongs to the running user and that nobody else can write into.
bool PrivateDirectory(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid() &&
           (st.st_mode & 022) == 0;
}

bool MakePrivateDirectory(const std::string& path) {
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
        return false;
    }
    return PrivateDirectory(path);
}

std::string LockDirectory() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && *runtime == '/' && PrivateDirectory(runtime)) {
        const std::string dir = std::string(runtime) + "/lorvane";
        if (MakePrivateDirectory(dir)) {
            return dir;
        }
    }
    const std::string dir = "/tmp/lorvane-" + std::to_string(getuid());
    if (MakePrivateDirectory(dir)) {
        return dir;
    }
    return {};
}

// FNV-1a: a stable name for the path, the same in every build.
std::string KeyOf(const std::string& path) {
    std::uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : path) {
        hash = (hash ^ c) * 1099511628211ull;
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

} // namespace

bool PreviousInstanceRunning() {
    static int lockFd = -1;
    if (lockFd >= 0) {
        return false;
    }
    const std::string dir = LockDirectory();
    const std::string exe = ModuleHostPath();
    if (dir.empty() || exe.empty()) {
        // Without a private place for the lock no instance can be told apart; running beats
        // refusing to start at all.
        return false;
    }
    const std::string file = dir + "/instance-" + KeyOf(exe) + ".lock";
    const int fd = open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        return false;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const bool held = errno == EWOULDBLOCK;
        close(fd);
        return held;
    }
    lockFd = fd; // held, deliberately, until the process ends
    return false;
}
