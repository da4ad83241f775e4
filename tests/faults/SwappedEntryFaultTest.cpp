// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
// A directory where another user may create entries, and that user swapping the settings file's
// entry against a symbolic link of theirs, in a tight renameat2(RENAME_EXCHANGE) loop, while root
// writes the settings file hundreds of times. Whatever moment the swap falls on, no file with a
// set-user-ID, set-group-ID or execute bit appears in the directory, and no file outside it
// changes. Runs as root, as the tests do in CI.
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "AtomicFile.h"
#include "FaultSupport.h"
#include "TempDir.h"

namespace {

constexpr int Writes = 2000;

struct Snapshot {
    std::string content;
    struct stat st {};

    bool operator==(const Snapshot& other) const {
        return content == other.content && st.st_ino == other.st.st_ino &&
               st.st_mode == other.st.st_mode && st.st_uid == other.st.st_uid &&
               st.st_mtim.tv_sec == other.st.st_mtim.tv_sec &&
               st.st_mtim.tv_nsec == other.st.st_mtim.tv_nsec;
    }
};

Snapshot Take(const std::string& path) {
    Snapshot s;
    lstat(path.c_str(), &s.st);
    s.content = ReadFile(path);
    return s;
}

struct SwapCase {
    const char* Name;
    mode_t DirMode;    // root's directory
    bool RootsOwnLink; // the settings file is root's link to a file beside it, else nobody's file
};

// Names the case in test listings, which would otherwise print its bytes, pointer and all.
void PrintTo(const SwapCase& c, std::ostream* os) {
    *os << c.Name;
}

class SwappedEntryFaultTest : public testing::TestWithParam<SwapCase> {
protected:
    TempDir dir;
    TempDir outside;
};

TEST_P(SwappedEntryFaultTest, NothingSetUidAppearsAndNothingOutsideChanges) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "another user can only be made to race by root";
    }
    const SwapCase& c = GetParam();
    const std::string program = dir.Path("program");
    ASSERT_EQ(mkdir(program.c_str(), 0700), 0);
    ASSERT_EQ(chmod(program.c_str(), c.DirMode), 0);
    ASSERT_EQ(chmod(dir.Host().c_str(), 0755), 0);
    // A set-user-ID root program and a file only root may write, both outside the directory.
    const std::string setuid = outside.Path("su");
    const std::string precious = outside.Path("passwd");
    WriteFile(setuid, "\x7f"
                      "ELF root's own program");
    ASSERT_EQ(chmod(setuid.c_str(), 04755), 0);
    WriteFile(precious, "root:x:0:0::/root:/bin/sh\n");
    ASSERT_EQ(chmod(precious.c_str(), 0644), 0);
    ASSERT_EQ(chmod(outside.Host().c_str(), 0755), 0);
    const std::vector<std::string> watched = {setuid, precious, outside.Host()};
    std::vector<Snapshot> before;
    for (const auto& path : watched) {
        before.push_back(Take(path));
    }

    const std::string settings = program + "/Lorvane.INI";
    const std::string theirs = program + "/theirs";
    WriteFile(program + "/real.ini", "[DIR]\r\n");
    // Each write meets the entries as they were before the first: a write that lands may leave no
    // link to swap against, as a start of the program after the other user planted them anew.
    // Each entry is made whole under a name the loop does not touch, then renamed into place.
    const std::string making = program + "/making";
    const auto plant = [&] {
        unlink(settings.c_str());
        unlink(theirs.c_str());
        if (c.RootsOwnLink) {
            EXPECT_EQ(symlink("real.ini", making.c_str()), 0);
        } else {
            WriteFile(making, "\x7f"
                              "ELF the other user's bytes");
            EXPECT_EQ(chown(making.c_str(), Nobody, Nobody), 0);
            EXPECT_EQ(chmod(making.c_str(), 0666), 0);
        }
        EXPECT_EQ(rename(making.c_str(), settings.c_str()), 0);
        EXPECT_EQ(symlink((c.RootsOwnLink ? precious : setuid).c_str(), making.c_str()), 0);
        EXPECT_EQ(lchown(making.c_str(), Nobody, Nobody), 0);
        EXPECT_EQ(rename(making.c_str(), theirs.c_str()), 0);
    };

    const pid_t swapper = StartSwapper(program, "Lorvane.INI", {"theirs"});
    ASSERT_GT(swapper, 0);
    std::string found;
    for (int i = 0; i < Writes && found.empty(); ++i) {
        plant();
        ReplaceFileContent(settings, "[DIR]\r\nFullNameMPlayer=" + std::to_string(i) + "\r\n");
        for (const char* name : {"Lorvane.INI", "theirs", "real.ini"}) {
            struct stat st {};
            const std::string path = program + "/" + name;
            if (lstat(path.c_str(), &st) == 0 && !S_ISLNK(st.st_mode) &&
                (st.st_mode & (S_ISUID | S_ISGID | 0111)) != 0) {
                char mode[8];
                std::snprintf(mode, sizeof mode, "%04o", st.st_mode & 07777);
                found = std::string(name) + " got mode " + mode;
            }
        }
    }
    kill(swapper, SIGKILL);
    waitpid(swapper, nullptr, 0);

    EXPECT_EQ(found, "");
    for (std::size_t i = 0; i < watched.size(); ++i) {
        EXPECT_TRUE(Take(watched[i]) == before[i]) << watched[i] << " changed";
    }
}

INSTANTIATE_TEST_SUITE_P(Directories, SwappedEntryFaultTest,
                         testing::Values(SwapCase{"StickyDirectoryOthersFile", 01777, false},
                                         SwapCase{"SharedDirectoryRootsLink", 0777, true}),
                         [](const testing::TestParamInfo<SwapCase>& info) {
                             return std::string(info.param.Name);
                         });

} // namespace
