// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
// Root (or a third user) makes the data directories of a program that lies in another user's
// directory, while that user swaps a directory on the way (the program directory, or one above
// it) against a symbolic link of theirs to a directory of the victim's, in a tight
// renameat2(RENAME_EXCHANGE) loop. Whatever moment the swap falls on, nothing is made inside the
// victim's directory; the data directories are made in the program directory whenever the walk
// meets it. Runs as root, as the tests do in CI.
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <ostream>
#include <sstream>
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

// A user of neither the swapper's nor root's: one that no passwd entry names is enough.
constexpr uid_t Victim = 65533;
constexpr int Starts = 2000;

struct SwapCase {
    const char* Name;
    const char* Swapped;            // the other user's directory that is swapped, in their home
    std::vector<const char*> Below; // the directories down to the program directory
    uid_t Starter;                  // who starts the program, owner of the target directory
};

// Cases are named by their name alone in test listings.
void PrintTo(const SwapCase& c, std::ostream* os) {
    *os << c.Name;
}

class SwappedDirectoryFaultTest : public testing::TestWithParam<SwapCase> {
protected:
    TempDir dir;
};

TEST_P(SwappedDirectoryFaultTest, NothingIsMadeInTheStartersDirectory) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "another user can only be made to race by root";
    }
    const SwapCase& c = GetParam();
    ASSERT_EQ(chmod(dir.Host().c_str(), 0755), 0);
    const std::string home = dir.Path("home");
    const std::string target = dir.Path("target");
    ASSERT_EQ(mkdir(target.c_str(), 0755), 0);
    ASSERT_EQ(chown(target.c_str(), c.Starter, c.Starter), 0);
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
    // Open to the starter, whom the other user invites to make the directories there.
    ASSERT_EQ(chmod(program.c_str(), 0777), 0);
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

    // The swapper starts first, so that it holds no end of the report's pipe.
    const pid_t swapper = StartSwapper(home, c.Swapped, {"theirs"});
    ASSERT_GT(swapper, 0);
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    // The starts run in a child as the starter. It reports the count of starts that made the
    // data directories in the program directory, then the entries found in the target after the
    // first start that made any, one a line.
    const pid_t starter = fork();
    if (starter == 0) {
        close(report[0]);
        if (setgid(c.Starter) != 0 || setuid(c.Starter) != 0) {
            _exit(2);
        }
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
        std::string text = std::to_string(madeInProgram) + "\n";
        for (const auto& entry : inTarget) {
            text += entry + "\n";
        }
        _exit(write(report[1], text.data(), text.size()) == static_cast<ssize_t>(text.size()) ? 0
                                                                                              : 3);
    }
    close(report[1]);
    std::string text;
    char buffer[256];
    for (ssize_t n; (n = read(report[0], buffer, sizeof buffer)) > 0;) {
        text.append(buffer, static_cast<std::size_t>(n));
    }
    close(report[0]);
    int status = 0;
    waitpid(starter, &status, 0);
    kill(swapper, SIGKILL);
    waitpid(swapper, nullptr, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the starter failed: " << status;

    std::istringstream lines(text);
    int madeInProgram = -1;
    lines >> madeInProgram;
    lines.ignore();
    std::vector<std::string> inTarget;
    for (std::string line; std::getline(lines, line);) {
        inTarget.push_back(line);
    }
    EXPECT_EQ(inTarget, std::vector<std::string>{}) << "made in the victim's directory";
    EXPECT_GT(madeInProgram, 0) << "the data directories were never made";
}

INSTANTIATE_TEST_SUITE_P(
    Swaps, SwappedDirectoryFaultTest,
    testing::Values(SwapCase{"ProgramDirectory", "prog", {}, 0},
                    // A directory whose presence denies something: a file or directory
                    // /etc/nologin keeps every user but root from logging in.
                    SwapCase{"DirectoryAbove", "x", {"nologin", "prog"}, 0},
                    SwapCase{"AnotherUserStarts", "prog", {}, Victim}),
    [](const testing::TestParamInfo<SwapCase>& info) { return std::string(info.param.Name); });

} // namespace
