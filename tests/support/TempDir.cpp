// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#include "TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>

#include "DosSpelling.h"

namespace fs = std::filesystem;

// Gives tests a real directory to work in and small helpers for the files inside it. The
// constructor makes a uniquely named directory and keeps its resolved path, from which the host
// and DOS names are built; the destructor empties and removes it. A directory that cannot be
// created throws, while clean-up errors are dropped because a destructor must not throw.
TempDir::TempDir() {
    std::string pattern = (fs::temp_directory_path() / "lorvane-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    host_ = fs::canonical(pattern).string();
}

TempDir::~TempDir() {
    std::error_code ec;
    // Tests make entries read-only; give write access back so that everything can go. A link is
    // left alone: through it the permissions of something outside would change.
    for (auto it = fs::recursive_directory_iterator(host_, ec); !ec && it != fs::end(it);
         it.increment(ec)) {
        std::error_code ignored;
        if (!it->is_symlink(ignored)) {
            // Done before the iterator steps on, since it must be able to open this directory to
            // walk into it.
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
        }
    }
    fs::remove_all(host_, ec);
}

ShortString TempDir::Dos() const {
    auto dos = HostToDosPath(host_ + "/");
    if (!dos) {
        throw std::runtime_error("temporary directory has no DOS name");
    }
    return ShortString(*dos);
}

void WriteFile(const std::string& hostPath, const std::string& bytes) {
    std::ofstream out(hostPath, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out) {
        throw std::runtime_error("cannot write " + hostPath);
    }
}

std::string ReadFile(const std::string& hostPath) {
    // A file that cannot be opened reads as an empty string, the same as an empty file.
    std::ifstream in(hostPath, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool IsDirectory(const std::string& hostPath) {
    struct stat st {};
    return stat(hostPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsRegularFile(const std::string& hostPath) {
    struct stat st {};
    return stat(hostPath.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string TextOfSize(std::size_t size, char letter) {
    std::string text;
    while (text.size() < size) {
        text += std::string(78, letter) + "\r\n";
    }
    // For size 79 the cut leaves 78 letters and a CR, which the last letter then replaces, giving
    // 79 letters.
    text.resize(size);
    if (!text.empty()) {
        text.back() = letter;
    }
    return text;
}
