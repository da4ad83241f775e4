// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>
#include <sys/stat.h>
#include <utility>

// Files handled by descriptor: what is checked is the inode that is then used, never a name that
// another process can swap in between.

class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept {
        std::swap(fd_, other.fd_);
        return *this;
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    ~UniqueFd();
    int Get() const { return fd_; }
    // Gives the descriptor up without closing it, to what holds it from here on: a DIR stream,
    // an epoll set, the caller of a function that returns a plain descriptor, or the process
    // itself for a lock kept until it ends.
    int Release() { return std::exchange(fd_, -1); }

private:
    int fd_ = -1;
};

inline bool SameInode(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Where a path leads: the directory that holds its last entry, the entry's name there, and the
// entry itself (both O_PATH descriptors), or no entry when the name is free.
struct Resolved {
    UniqueFd Dir;
    std::string Name;
    UniqueFd Entry;
    struct stat St {};
};

// Walks the path one entry at a time, each opened without following a link, so that what is
// checked is what is used. A symbolic link, in the last place or in any directory on the way, is
// followed only when it belongs to the running user or to root, and its text is read from the
// very inode that was checked; a link that leads nowhere names nothing. False, with errno set,
// when the path cannot be walked (ENOTDIR for a file on the way, ELOOP for too many links) or
// meets a link of anyone else's (EACCES). A path that ends in a separator or "." names a
// directory: a file there gives ENOTDIR, and no free name is found (EISDIR). With
// makeDirectories, every missing directory of the path, the last entry included, is made (mode
// 0700).
bool Resolve(const std::string& path, Resolved& out, bool makeDirectories = false);

// The directory that would hold the path's last entry, reached as Resolve reaches a path, and that
// entry's name: the place where an entry is made relative to the descriptor, so that nothing on
// the way can be swapped in between. The entry itself is not looked at; separators at the end are
// left out of its name. False, with errno set as by Resolve, when the directory cannot be reached
// (ENOENT when it does not exist), and EEXIST for the root directory itself.
bool ResolveParent(const std::string& path, UniqueFd& dir, std::string& name);

// Opens for reading the regular file that Resolve finds at path, and nothing else: the inode
// whose type the walk checked is opened again through the walk's own descriptor, so that a pipe,
// a device or a directory, there or swapped in meanwhile, is never opened. A descriptor, or -1
// with errno set (ENOENT when nothing is there, EISDIR for a directory, EINVAL for anything else
// that is no regular file).
int OpenFileForReading(const std::string& path);

// The name that opens again the very file that the process's descriptor fd holds, with no look
// at any directory: the file's entry in /proc/self/fd. Readers that take a name read what was
// checked through it.
std::string DescriptorPath(int fd);

// Creates a file of a name nobody can tell beforehand, exclusively, mode 0600, in the directory
// behind dirFd: the prefix and six random letters. Its descriptor (read and write), or -1 with
// errno set.
int CreateTemporary(int dirFd, const std::string& prefix, std::string& name);

// Reads as many bytes as the file holds at offset, up to size, as many calls as it takes: the
// count, which is short only at the file's end, or -1 with errno set when a read fails.
ssize_t ReadAt(int fd, void* into, std::size_t size, off_t offset);

// Writes all the bytes, as many calls as it takes; false with errno set when one fails.
bool WriteAll(int fd, std::string_view bytes);

// The process's umask, which POSIX has no call to read without setting.
mode_t CurrentUmask();
