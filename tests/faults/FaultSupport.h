// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#pragma once

#include <ctime>
#include <string>
#include <sys/types.h>
#include <vector>

#include "PlatformError.h"

// What the fault tests look at before and after a fault: a file's bytes and identity, a
// directory's entries, the process's descriptors and children.

// A file as found: its bytes, inode, modification time and mode. Two states are equal when the
// file was not touched in between, not even rewritten with the same bytes.
struct FileState {
    bool Exists = false;
    std::string Bytes;
    ino_t Inode = 0;
    timespec Modified{};
    mode_t Mode = 0;
};

FileState StateOf(const std::string& hostPath);
bool operator==(const FileState& a, const FileState& b);

// The names in a directory, sorted, without "." and "..".
std::vector<std::string> Entries(const std::string& hostDir);

// Removes the entries of a directory whose names are not in keep; returns how many there were.
int RemoveAllBut(const std::string& hostDir, const std::vector<std::string>& keep);

// The descriptors open in this process.
int OpenDescriptors();

// The threads of this process.
int Threads();

// This process's children that still exist, and those of them that are zombies.
std::vector<pid_t> Children();
std::vector<pid_t> ZombieChildren();

// Another user, "nobody" (uid 65534), in a loop of theirs until killed: exchanges name with
// each of others in turn, in the directory dir, with renameat2(RENAME_EXCHANGE), as fast as the
// kernel allows, so that the name holds each of the entries in turn. A swap that fails ends the
// loop with code 3, so that a race that stopped shows.
constexpr uid_t Nobody = 65534;
pid_t StartSwapper(const std::string& dir, const char* name,
                   const std::vector<const char*>& others);

// Whether a process has a thread of this name: a start of the program that has one named
// "lorvane-sound" has played its greeting, after the settings and the data directories.
bool HasThread(pid_t pid, const std::string& name);

// The message of the platform error that a call raises, or "" when it raises none.
template <typename Call> std::string ErrorOf(Call call) {
    try {
        call();
    } catch (const PlatformError& e) {
        return e.what();
    }
    return "";
}
