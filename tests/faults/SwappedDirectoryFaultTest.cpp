// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
// Root makes the data directories of a program that lies in another user's directory, while that
// user swaps a directory on the way (the program directory, or one above it) against a symbolic
// link of theirs to a directory of root's, in a tight renameat2(RENAME_EXCHANGE) loop. Whatever
// moment the swap falls on, nothing is made inside root's directory; the data directories are made
// in the program directory whenever the walk meets it. Runs as root, as the tests do in CI.
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "FaultSupport.h"
#include "FileDescriptors.h"
#include "ShortString.h"
#include "TempDir.h"
#include "TextRoutines.h"

namespace {

constexpr uid_t Nobody = 65534;
constexpr int Starts = 2000;

// The other user's loop: exchanges the two names until killed.
pid_t StartSwapper(const std::string& dir, const char* a, const char* b) {
    const pid_t child = fork();
    if (child == 0) {
        if (setgid(Nobody) != 0 || setuid(Nobody) != 0) {
            _exit(2);
        }
        const int dirFd = open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        for (;;) {
            renameat2(dirFd, a, dirFd, b, RENAME_EXCHANGE);
        }
    }
    return child;
}

struct SwapCase {
    const char* Name;
    const char* Swapped;            // the other user's directory that is swapped, in their home
    std::vector<const char*> Below; // the directories down to the program directory
};

// Cases are named by their name alone in test listings.
void PrintTo(const SwapCase& c, std::ostream* os) {
    *os << c.Name;
}

class SwappedDirectoryFaultTest : public testing::TestWithParam<SwapCase> {
protected:
    TempDir dir;
};

TEST_P(SwappedDirectoryFaultTest, NothingIsMadeInRootsDirectory) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "another user can only be made to race by root";
    }
    const SwapCase& c = GetParam();
    ASSERT_EQ(chmod(dir.Host().c_str(), 0755), 0);
    const std::string home = dir.Path("home");
    const std::string target = dir.Path("target");
    ASSERT_EQ(mkdir(target.c_str(), 0755), 0);
    ASSERT_EQ(mkdir(home.c_str(), 0755), 0);
    ASSERT_EQ(chown(home.c_str(), Nobody, Nobody), 0);
    // The other user's tree down to the program directory, all of it theirs.
    std::string relative = c.Swapped;
    std::string program = home + "/" + relative;
    ASSERT_EQ(mkdir(program.c_str(), 0755), 0);
    ASSERT_EQ(chown(program.c_str(), Nobody, Nobody), 0);
    for (const std::string part : c.Below) {
        relative += "\\" + part;
        program += "/" + part;
        ASSERT_EQ(mkdir(program.c_str(), 0755), 0);
        ASSERT_EQ(chown(program.c_str(), Nobody, Nobody), 0);
    }
    const std::string link = home + "/theirs";
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    ASSERT_EQ(lchown(link.c_str(), Nobody, Nobody), 0);
    // The program directory itself, whatever name it is under at a moment.
    const UniqueFd programFd(open(program.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    ASSERT_GE(programFd.Get(), 0);

    // The data directory's name as the program holds it. Its components along the program
    // directory take that directory's own host entries, with no look at the host (DosToHostPath),
    // so here they are spelled as the host spells them, which reaches the same entries whatever
    // the swap does to a look-up.
    const ShortString data = dir.Dos() + "home\\" + relative + "\\";

    const pid_t swapper = StartSwapper(home, c.Swapped, "theirs");
    ASSERT_GT(swapper, 0);
    std::vector<std::string> inTarget;
    int madeInProgram = 0;
    // The swapper may sit in one state for a long time on a busy machine: the starts go on
    // until the program directory was met a few times.
    for (int i = 0; (i < Starts || madeInProgram < 10) && i < Starts * 100 && inTarget.empty();
         ++i) {
        for (const char* sub : {"MIDI\\", "PHOTO\\", "TEXT\\"}) {
            ForceDirPath(data + sub);
        }
        inTarget = Entries(target);
        struct stat st {};
        if (fstatat(programFd.Get(), "MIDI", &st, AT_SYMLINK_NOFOLLOW) == 0) {
            ++madeInProgram;
        }
        for (const char* sub : {"MIDI", "PHOTO", "TEXT"}) {
            unlinkat(programFd.Get(), sub, AT_REMOVEDIR);
        }
    }
    kill(swapper, SIGKILL);
    waitpid(swapper, nullptr, 0);

    EXPECT_EQ(inTarget, std::vector<std::string>{}) << "made in root's directory";
    EXPECT_GT(madeInProgram, 0) << "the data directories were never made";
}

INSTANTIATE_TEST_SUITE_P(
    Swaps, SwappedDirectoryFaultTest,
    testing::Values(SwapCase{"ProgramDirectory", "prog", {}},
                    // A directory whose presence denies something: a file or directory
                    // /etc/nologin keeps every user but root from logging in.
                    SwapCase{"DirectoryAbove", "x", {"nologin", "prog"}}),
    [](const testing::TestParamInfo<SwapCase>& info) { return std::string(info.param.Name); });

} // namespace
