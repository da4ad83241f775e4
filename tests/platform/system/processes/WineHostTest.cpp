// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
// What a Wine can run, told from its files: each case lays out a Wine install in a throwaway
// directory, its loaders reduced to their ELF headers.
#include "WineHost.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "ExecutableHeaders.h"
#include "TempDir.h"

namespace fs = std::filesystem;

namespace {

const std::string Script = "#!/bin/sh\nexit 0\n";

void Put(const std::string& path, const std::string& bytes, mode_t mode = 0755) {
    fs::create_directories(fs::path(path).parent_path());
    WriteFile(path, bytes);
    chmod(path.c_str(), mode);
}

struct Layout {
    const char* Name;
    std::function<void(const std::string& root)> Make;
    const char* Command; // below root
    bool RunsThirtyTwoBit;
};

TEST(WineHostTest, ThirtyTwoBitProgramsNeedA32BitLoaderOrAWow64Build) {
    const std::vector<Layout> layouts = {
        {"Debian's wine64 alone",
         [](const std::string& root) {
             MakeStandInWine(root, Script, StandInWine::SixtyFourBitOnly);
         },
         "bin/wine", false},
        {"Debian's wine64 and wine32:i386",
         [](const std::string& root) { MakeStandInWine(root, Script, StandInWine::Full); },
         "bin/wine", true},
        // /usr/bin/wine → /etc/alternatives/wine → /usr/bin/wine-stable; the loaders lie below
        // the prefix of the last link's target.
        {"Debian's, reached through the alternatives' links",
         [](const std::string& root) {
             MakeStandInWine(root, Script, StandInWine::Full);
             fs::rename(root + "/bin/wine", root + "/bin/wine-stable");
             fs::create_directories(root + "/etc/alternatives");
             fs::create_directories(root + "/x/bin");
             fs::create_symlink(root + "/bin/wine-stable", root + "/etc/alternatives/wine");
             fs::create_symlink(root + "/etc/alternatives/wine", root + "/x/bin/wine");
         },
         "x/bin/wine", true},
        {"Wine's own install, bin/wine the 32-bit loader",
         [](const std::string& root) {
             Put(root + "/bin/wine", ElfHeader(1, 3));
             Put(root + "/bin/wine64", ElfHeader(2, 62));
         },
         "bin/wine", true},
        {"Wine's own 64-bit install",
         [](const std::string& root) { Put(root + "/bin/wine", ElfHeader(2, 62)); }, "bin/wine",
         false},
        {"a 32-bit loader for another machine",
         [](const std::string& root) {
             MakeStandInWine(root, Script, StandInWine::SixtyFourBitOnly);
             Put(root + "/lib/wine/wine", ElfHeader(1, 40));
         },
         "bin/wine", false},
        {"a 32-bit loader that may not be run",
         [](const std::string& root) {
             MakeStandInWine(root, Script, StandInWine::Full);
             chmod((root + "/lib/wine/wine").c_str(), 0644);
         },
         "bin/wine", false},
        {"a 32-bit loader cut short",
         [](const std::string& root) {
             MakeStandInWine(root, Script, StandInWine::SixtyFourBitOnly);
             Put(root + "/lib/wine/wine", ElfHeader(1, 3).substr(0, 19));
         },
         "bin/wine", false},
        {"a WoW64 build: one 64-bit loader that runs 32-bit code",
         [](const std::string& root) {
             Put(root + "/bin/wine", ElfHeader(2, 62));
             Put(root + "/lib/wine/x86_64-unix/ntdll.so", ElfHeader(2, 62), 0644);
             Put(root + "/lib/wine/i386-windows/ntdll.dll", PeProgram(Pe32), 0644);
         },
         "bin/wine", true},
        {"a 64-bit loader with the 32-bit side's Windows half but not its Unix half's loader",
         [](const std::string& root) {
             Put(root + "/bin/wine", ElfHeader(2, 62));
             Put(root + "/lib/wine/x86_64-unix/ntdll.so", ElfHeader(2, 62), 0644);
             Put(root + "/lib/wine/i386-windows/ntdll.dll", PeProgram(Pe32), 0644);
             Put(root + "/lib/wine/i386-unix/ntdll.so", ElfHeader(1, 3), 0644);
         },
         "bin/wine", false},
        // Debian 12's libwine:amd64 ships an i386-windows directory holding only zlib1.dll.
        {"Debian's multiarch library directory of wine64",
         [](const std::string& root) {
             MakeStandInWine(root, Script, StandInWine::SixtyFourBitOnly);
             const std::string lib = root + "/lib/x86_64-linux-gnu/wine";
             Put(lib + "/x86_64-unix/ntdll.so", ElfHeader(2, 62), 0644);
             Put(lib + "/i386-windows/zlib1.dll", PeProgram(Pe32), 0644);
         },
         "bin/wine", false},
        {"no command at all", [](const std::string&) {}, "bin/wine", false},
    };
    const auto descriptors = [] {
        return std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator());
    };
    for (const auto& layout : layouts) {
        TempDir dir;
        layout.Make(dir.Host());
        const auto before = descriptors();
        EXPECT_EQ(WineRunsThirtyTwoBit(dir.Path(layout.Command)), layout.RunsThirtyTwoBit)
            << layout.Name;
        EXPECT_EQ(descriptors(), before) << layout.Name << ": a descriptor was left open";
    }
}

} // namespace
