// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#include "FaultSupport.h"

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "TempDir.h"

namespace fs = std::filesystem;

// Takes stat first: when it fails, as for a path that does not exist, the default state comes back
// and the file is not read. stat follows symbolic links, so the inode, time and mode are those of
// the link's target.
FileState StateOf(const std::string& hostPath) {
    FileState state;
    struct stat st {};
    if (stat(hostPath.c_str(), &st) != 0) {
        return state;
    }
    state.Exists = true;
    state.Bytes = ReadFile(hostPath);
    state.Inode = st.st_ino;
    state.Modified = st.st_mtim;
    state.Mode = st.st_mode;
    return state;
}

// Stricter than comparing contents: a file rewritten with the same bytes differs by its
// modification time, down to the nanosecond, and one replaced by another file differs by its
// inode.
bool operator==(const FileState& a, const FileState& b) {
    return a.Exists == b.Exists && a.Bytes == b.Bytes && a.Inode == b.Inode &&
           a.Modified.tv_sec == b.Modified.tv_sec && a.Modified.tv_nsec == b.Modified.tv_nsec &&
           a.Mode == b.Mode;
}

std::vector<std::string> Entries(const std::string& hostDir) {
    std::vector<std::string> names;
    std::error_code ec;
    // With the error code, a directory that cannot be opened gives an empty list instead of an
    // exception.
    for (const auto& entry : fs::directory_iterator(hostDir, ec)) {
        names.push_back(entry.path().filename().string());
    }
    // Directory order is unspecified; sorting lets two listings be compared directly.
    std::sort(names.begin(), names.end());
    return names;
}

// Matches whole names at the top level only, so a kept directory keeps everything in it. Entries
// has collected the names before the first removal, so no directory is changed while it is being
// iterated.
int RemoveAllBut(const std::string& hostDir, const std::vector<std::string>& keep) {
    int removed = 0;
    for (const auto& name : Entries(hostDir)) {
        if (std::find(keep.begin(), keep.end(), name) == keep.end()) {
            std::error_code ec;
            fs::remove_all(hostDir + "/" + name, ec);
            ++removed;
        }
    }
    return removed;
}

int OpenDescriptors() {
    int count = 0;
    if (DIR* dir = opendir("/proc/self/fd")) {
        while (const dirent* entry = readdir(dir)) {
            if (entry->d_name[0] != '.') {
                ++count;
            }
        }
        closedir(dir);
    }
    // With descriptors 0, 1 and 2 open, the listing adds a fourth, and 4 - 1 gives 3.
    return count - 1; // the listing's own descriptor
}

int Threads() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("Threads:", 0) == 0) {
            // "Threads:" is 8 characters long, and stoi skips the blank space before the number.
            return std::stoi(line.substr(8));
        }
    }
    return -1;
}

namespace {

// The parent and state fields of /proc/<pid>/stat; the command name in parentheses may itself
// hold blanks and parentheses, so the fields are read after its last ')'. A process may vanish
// while it is looked at, so the file is read with plain calls that simply fail then.
bool ParentAndState(const std::string& pid, pid_t& parent, char& state) {
    const int fd = open(("/proc/" + pid + "/stat").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    char buffer[1024];
    const ssize_t n = read(fd, buffer, sizeof buffer - 1);
    close(fd);
    if (n <= 0) {
        return false;
    }
    const std::string text(buffer, static_cast<std::size_t>(n));
    const auto name = text.rfind(')');
    if (name == std::string::npos) {
        return false;
    }
    // From "42 (a) b) S 7" this leaves " S 7": state 'S', parent 7.
    std::istringstream fields(text.substr(name + 1));
    fields >> state >> parent;
    return static_cast<bool>(fields);
}

std::vector<pid_t> ChildrenWhere(bool zombiesOnly) {
    std::vector<pid_t> found;
    const pid_t self = getpid();
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/proc", ec)) {
        const std::string name = entry.path().filename().string();
        // Only the entries of /proc named by digits alone are processes.
        if (name.empty() || !std::all_of(name.begin(), name.end(), ::isdigit)) {
            continue;
        }
        pid_t parent = 0;
        char state = 0;
        // Direct children only: a grandchild has another parent. 'Z' marks a child that has ended
        // but has not been waited for.
        if (ParentAndState(name, parent, state) && parent == self &&
            (!zombiesOnly || state == 'Z')) {
            found.push_back(static_cast<pid_t>(std::stol(name)));
        }
    }
    return found;
}

} // namespace

// Includes the zombies, since they keep their /proc entry until they are reaped.
std::vector<pid_t> Children() {
    return ChildrenWhere(false);
}

std::vector<pid_t> ZombieChildren() {
    return ChildrenWhere(true);
}

pid_t StartSwapper(const std::string& dir, const char* name,
                   const std::vector<const char*>& others) {
    const pid_t child = fork();
    if (child == 0) {
        if (setgid(Nobody) != 0 || setuid(Nobody) != 0) {
            _exit(2);
        }
        const int dirFd = open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        for (;;) {
            for (const char* other : others) {
                if (renameat2(dirFd, name, dirFd, other, RENAME_EXCHANGE) != 0) {
                    _exit(3);
                }
            }
        }
    }
    return child;
}

bool HasThread(pid_t pid, const std::string& name) {
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
        std::string comm;
        std::getline(std::ifstream(task.path() / "comm"), comm);
        if (comm == name) {
            return true;
        }
    }
    return false;
}
