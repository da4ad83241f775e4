// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#include "CaseRule.h"

#include <algorithm>
#include <cstdint>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "Encoding.h"
#include "FileDescriptors.h"
#include "FileStatus.h"

namespace {

// A directory's names by the case rule, from one listing. A start looks up several names that
// are not there in the same directory (the day picture, the greeting), and the program directory
// may hold a user's hundred thousand files: the listing is made once and its names kept, as a
// hash of each upper-cased name and the host names themselves, a few bytes an entry.
class DirectoryIndex {
public:
    void Add(std::string_view host) {
        const auto hash = HashOf(host);
        if (!hash) {
            return;
        }
        entries_.push_back(Entry{*hash, static_cast<std::uint32_t>(names_.size()),
                                 static_cast<std::uint32_t>(host.size())});
        names_.append(host);
    }

    // Once every name is in: in hash order, and by host name among equal hashes.
    void Seal() {
        std::sort(entries_.begin(), entries_.end(), [this](const Entry& a, const Entry& b) {
            return a.Hash != b.Hash ? a.Hash < b.Hash : NameOf(a) < NameOf(b);
        });
        entries_.shrink_to_fit();
        names_.shrink_to_fit();
    }

    std::optional<std::string> Find(std::string_view cp1251) const {
        const std::uint64_t hash = Hash1251(cp1251);
        auto it = std::lower_bound(entries_.begin(), entries_.end(), hash,
                                   [](const Entry& e, std::uint64_t h) { return e.Hash < h; });
        for (; it != entries_.end() && it->Hash == hash; ++it) {
            const std::string_view host = NameOf(*it);
            if (Ascii(host) ? SameByCaseRule(host, cp1251) : [&] {
                    const auto spelled = Utf8ToCp1251(host);
                    return spelled && SameByCaseRule(*spelled, cp1251);
                }()) {
                return std::string(host);
            }
        }
        return std::nullopt;
    }

private:
    struct Entry {
        std::uint64_t Hash;
        std::uint32_t Offset;
        std::uint32_t Length;
    };

    std::string_view NameOf(const Entry& e) const {
        return std::string_view(names_).substr(e.Offset, e.Length);
    }

    static bool Ascii(std::string_view s) {
        return std::all_of(s.begin(), s.end(), [](char c) { return (c & 0x80) == 0; });
    }

    // FNV-1a of the upper-cased name.
    static std::uint64_t Hash1251(std::string_view cp1251) {
        std::uint64_t h = 14695981039346656037ULL;
        for (const char c : cp1251) {
            h = (h ^ UpCase1251(static_cast<unsigned char>(c))) * 1099511628211ULL;
        }
        return h;
    }

    // A name in ASCII is its own Windows-1251 spelling, so most names are hashed as they are.
    static std::optional<std::uint64_t> HashOf(std::string_view host) {
        if (Ascii(host)) {
            return Hash1251(host);
        }
        const auto spelled = Utf8ToCp1251(host);
        if (!spelled) {
            return std::nullopt;
        }
        return Hash1251(*spelled);
    }

    std::vector<Entry> entries_;
    std::string names_;
};

// The index of the directory listed last, kept while the directory's status stays the one seen
// when it was listed, and only for a directory that had settled then (FileStatus.h).
struct LastListing {
    std::mutex Mutex;
    bool Valid = false;
    struct stat Status {};
    DirectoryIndex Index;
};

} // namespace

unsigned char UpCase1251(unsigned char c) {
    if ((c >= 97 && c <= 122) || c >= 224) {
        return static_cast<unsigned char>(c - 32);
    }
    if (c == 184) {
        return 168;
    }
    return c;
}

bool SameByCaseRule(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return UpCase1251(static_cast<unsigned char>(x)) ==
                      UpCase1251(static_cast<unsigned char>(y));
           });
}

std::optional<std::string> FindByCaseRule(const std::string& hostDir, std::string_view name) {
    // The flags opendir opens with.
    UniqueFd fd(open(hostDir.c_str(), O_RDONLY | O_NONBLOCK | O_DIRECTORY | O_CLOEXEC));
    struct stat st {};
    if (fd.Get() < 0 || fstat(fd.Get(), &st) != 0) {
        return std::nullopt;
    }
    static LastListing last;
    // Held while listing, so that a look-up beside this one waits for the listing and shares it.
    const std::lock_guard lock(last.Mutex);
    if (last.Valid && SameFileStatus(st, last.Status)) {
        return last.Index.Find(name);
    }
    DIR* listing = fdopendir(fd.Get());
    if (listing == nullptr) {
        return std::nullopt;
    }
    fd.Release();
    DirectoryIndex index;
    while (const dirent* entry = readdir(listing)) {
        const std::string_view host = entry->d_name;
        if (host != "." && host != "..") {
            index.Add(host);
        }
    }
    closedir(listing);
    index.Seal();
    auto found = index.Find(name);
    if (StatusSettled(st)) {
        last.Index = std::move(index);
        last.Status = st;
        last.Valid = true;
    }
    return found;
}
