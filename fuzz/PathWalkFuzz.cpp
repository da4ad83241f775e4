// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
// The path walk and ForceDirPath on arbitrary strings. The first byte picks the capacity of the
// walk's prefix (1 to 255), the rest is the path. A walk must end within 256 calls and read
// nothing of the path beyond its length: the unused tail of the path's buffer is poisoned, so
// AddressSanitizer stops at the first such read. ForceDirPath creates directories only inside a
// sandbox: a path on drive Z: is moved below it, and any other drive names nothing on this host.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ftw.h>
#include <memory>
#include <sanitizer/asan_interface.h>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

#include "DosSpelling.h"
#include "FileStatus.h"
#include "ModuleName.h"
#include "TextRoutines.h"

namespace {

constexpr int MostCalls = 256;

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "path walk invariant broken: %s\n", what);
    std::abort();
}

void Check(bool condition, const char* what) {
    if (!condition) {
        Fail(what);
    }
}

struct Sandbox {
    std::string Host;
    std::string Dos; // without the trailing backslash
};

// Never destroyed, so that the clean-up at exit still has its name.
const Sandbox& TheSandbox() {
    static const Sandbox& sandbox = *[] {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern =
            std::string(tmp != nullptr && *tmp == '/' ? tmp : "/tmp") + "/lorvane-fuzz-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) {
            Fail("cannot make the sandbox");
        }
        const auto dos = HostToDosPath(pattern);
        if (!dos) {
            Fail("the sandbox has no DOS name");
        }
        std::atexit([] {
            nftw(
                TheSandbox().Host.c_str(),
                [](const char* path, const struct stat*, int, FTW*) { return remove(path); }, 16,
                FTW_DEPTH | FTW_PHYS);
        });
        return new Sandbox{pattern, *dos};
    }();
    return sandbox;
}

void EmptySandbox() {
    nftw(
        TheSandbox().Host.c_str(),
        [](const char* path, const struct stat*, int, FTW* where) {
            return where->level == 0 ? 0 : remove(path);
        },
        16, FTW_DEPTH | FTW_PHYS);
}

// ".." would lead out of the sandbox; DOS names take both kinds of slash.
bool ClimbsOut(std::string_view path) {
    std::size_t start = 0;
    while (start <= path.size()) {
        const auto end = std::min(path.find_first_of("\\/", start), path.size());
        if (path.substr(start, end - start) == "..") {
            return true;
        }
        start = end + 1;
    }
    return false;
}

struct Walk {
    std::uint8_t Pos = 1;
    ShortString Prefix;
    bool More = false;
};

// Walks the path with the unused part of its buffer poisoned; the path object lives on the heap
// alone so that the poisoned bytes belong to nothing else.
void WalkPoisoned(const ShortString& path, int capacity) {
    auto guarded = std::make_unique<ShortString>(path);
    const char* tail = guarded->View().data() + guarded->Length();
    const std::size_t unused = static_cast<std::size_t>(ShortString::MaxLength - path.Length());
    ASAN_POISON_MEMORY_REGION(tail, unused);

    Walk walk;
    int calls = 0;
    bool first = true;
    do {
        Check(++calls <= MostCalls, "the walk did not end within 256 calls");
        const int before = walk.Prefix.Length();
        NextPathPart(walk.Pos, *guarded, walk.Prefix, capacity, walk.More, first);
        first = false;
        Check(walk.Prefix.Length() <= capacity, "the prefix passed its capacity");
        Check(walk.Prefix.Length() >= before, "the prefix shrank");
        Check(path.View().starts_with(walk.Prefix.View()), "the prefix is not the path's start");
        Check(walk.Pos >= 1 && walk.Pos <= std::max(path.Length(), 1), "Pos left the path");
        if (walk.Prefix.Length() < capacity && !walk.Prefix.IsEmpty()) {
            Check(walk.Prefix[walk.Prefix.Length()] != '\\', "the prefix ends with a backslash");
        }
    } while (walk.More);
    if (path.Length() <= 3) {
        Check(calls == 1 && walk.Pos == 1 && walk.Prefix.IsEmpty(),
              "a path of three characters or fewer changed the walk");
    }

    ASAN_UNPOISON_MEMORY_REGION(tail, unused);
}

bool NamesHostDirectory(const ShortString& dosName) {
    const auto host = DosToHostPath(dosName.View());
    return host && IsHostDirectory(*host);
}

void ForceInSandbox(std::string_view raw) {
    ShortString path;
    bool onZ = raw.size() >= 2 && (raw[0] == 'Z' || raw[0] == 'z') && raw[1] == ':';
    if (onZ) {
        path.Assign(TheSandbox().Dos + "\\" + std::string(raw.substr(2)));
        if (ClimbsOut(path.View())) {
            return;
        }
    } else {
        path.Assign(raw);
    }
    const bool made = ForceDirPath(path);
    if (made) {
        // True means that every prefix the walk tried was made, so each is a directory now.
        Walk walk;
        bool first = true;
        do {
            NextPathPart(walk.Pos, path, walk.Prefix, ShortString::MaxLength, walk.More, first);
            first = false;
            if (walk.Prefix.Length() >= 4) {
                Check(onZ && NamesHostDirectory(walk.Prefix),
                      "ForceDirPath said true, yet a prefix is no directory");
            }
        } while (walk.More);
    }
    if (onZ) {
        EmptySandbox();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const int capacity = data[0] % ShortString::MaxLength + 1;
    const std::string_view raw(reinterpret_cast<const char*>(data + 1), size - 1);
    WalkPoisoned(ShortString(raw), capacity);
    ForceInSandbox(raw);
    return 0;
}
