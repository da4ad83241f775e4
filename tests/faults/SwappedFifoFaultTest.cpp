// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
// The owner of a program directory swaps a program's name, or the Wine loader's, between a file
// and a named pipe, in a tight renameat2(RENAME_EXCHANGE) loop, while root starts the program and
// asks what the Wine on PATH can run thousands of times. A launcher that checks the name and then
// opens it again to read it meets the pipe in the second open and waits there for a writer that
// never comes, with the window no longer answering. Each side runs in a child of its own that must
// finish in time.
#include <chrono>
#include <csignal>
#include <cstdint>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "ExecutableHeaders.h"
#include "FaultSupport.h"
#include "TempDir.h"
#include "WinExec.h"
#include "WineHost.h"

namespace {

constexpr int Rounds = 5000;
// Far beyond what the rounds take on a loaded machine; only a hang reaches it.
constexpr auto Limit = std::chrono::seconds(30);

// A directory of the other user's, holding a file and a named pipe of theirs, below top.
void GiveAway(const TempDir& top, const std::string& dir, const std::string& file,
              const std::string& fifo) {
    ASSERT_EQ(chmod(top.Host().c_str(), 0755), 0);
    ASSERT_EQ(mkfifo((dir + "/" + fifo).c_str(), 0644), 0);
    for (const auto& path : {dir, dir + "/" + file, dir + "/" + fifo}) {
        ASSERT_EQ(chown(path.c_str(), Nobody, Nobody), 0) << path;
    }
}

// Runs work in a child process while the names are swapped: the child's exit status (0 when all
// went as it should), -1 when it did not finish within the limit and was killed, or -2 when the
// swaps stopped before it ended.
int StatusWhileSwapped(const std::string& dir, const char* a, const char* b,
                       const std::function<bool()>& work) {
    const pid_t swapper = StartSwapper(dir, a, {b});
    const pid_t worker = fork();
    if (worker == 0) {
        _exit(work() ? 0 : 1);
    }
    int status = 0;
    const auto end = std::chrono::steady_clock::now() + Limit;
    pid_t done = 0;
    while ((done = waitpid(worker, &status, WNOHANG)) == 0 &&
           std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (done == 0) {
        kill(worker, SIGKILL);
        waitpid(worker, &status, 0);
    }
    const bool swapping = waitpid(swapper, nullptr, WNOHANG) == 0;
    kill(swapper, SIGKILL);
    waitpid(swapper, nullptr, 0);
    if (done == 0) {
        return -1;
    }
    if (!swapping) {
        return -2;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string DosName(std::string host) {
    for (char& c : host) {
        c = c == '/' ? '\\' : c;
    }
    return "Z:" + host;
}

} // namespace

TEST(SwappedFifoFaultTest, AProgramSwappedWithANamedPipeNeverHangsTheLauncher) {
    TempDir dir;
    const std::string program = dir.Path("prog");
    ASSERT_EQ(mkdir(program.c_str(), 0755), 0);
    // Text: a file the launcher reads and refuses (11) without starting anything.
    WriteFile(program + "/Artlist.exe", "[DIR]\r\nFullNameMPlayer=MPlayer.exe\r\n");
    GiveAway(dir, program, "Artlist.exe", "pipe");
    const std::string name = DosName(program + "/Artlist.exe");
    const int status = StatusWhileSwapped(program, "Artlist.exe", "pipe", [&] {
        for (int i = 0; i < Rounds; ++i) {
            // The file is no program (11); the pipe is a name that DOS could not open (5).
            const auto code = WinExec(name.c_str(), SW_SHOWMAXIMIZED);
            if (code != 11 && code != 5) {
                return false;
            }
        }
        return true;
    });
    EXPECT_NE(status, -1) << "a start waited in the open of a named pipe";
    EXPECT_NE(status, -2) << "the names were not swapped all the time";
    EXPECT_EQ(status, 0) << "a start gave a code other than 11 or 5";
}

TEST(SwappedFifoFaultTest, AWineLoaderSwappedWithANamedPipeNeverHangsTheLauncher) {
    TempDir dir;
    const std::string wine = dir.Path("wine");
    MakeStandInWine(wine, "#!/bin/sh\nexit 0\n", StandInWine::Full);
    GiveAway(dir, wine + "/lib/wine", "wine", "pipe");
    const int status = StatusWhileSwapped(wine + "/lib/wine", "wine", "pipe", [&] {
        int loaders = 0;
        for (int i = 0; i < Rounds; ++i) {
            loaders += WineRunsThirtyTwoBit(wine + "/bin/wine") ? 1 : 0;
        }
        // The loader was read whenever it stood in its place, which it does half of the time.
        return loaders > 0;
    });
    EXPECT_NE(status, -1) << "the look at the Wine waited in the open of a named pipe";
    EXPECT_NE(status, -2) << "the names were not swapped all the time";
    EXPECT_EQ(status, 0) << "the 32-bit loader was never found";
}
