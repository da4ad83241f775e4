// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
// A settings write and an editor save killed with SIGKILL at random moments. A child process
// rewrites a large-ish file over and over, alternating between two contents, and is killed after
// a random delay; whatever the moment, the file must then be one of the two contents, whole.
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "FaultSupport.h"
#include "LineList.h"
#include "Profile.h"
#include "Settings.h"
#include "TempDir.h"
#include "WholeFile.h"

namespace {

constexpr int Tries = 100;
constexpr auto LongestDelay = std::chrono::microseconds(30000);
// A child that is never killed stops by itself, so that a broken test leaves nothing running.
constexpr auto ChildLifetime = std::chrono::seconds(20);

struct Tally {
    int First = 0;
    int Second = 0;
    int KilledMidWrite = 0; // kills that left a temporary file behind
};

// Runs Tries rounds: each forks a child that calls write(0), write(1), ... until it is killed,
// kills it after a random delay and checks that the file holds first or second, byte for byte.
// The file holds first before each round.
Tally KillWhileWriting(const TempDir& dir, const std::string& fileName, const std::string& first,
                       const std::string& second, const std::function<void(unsigned)>& write) {
    const std::string host = dir.Path(fileName);
    std::mt19937 random(std::random_device{}());
    std::uniform_int_distribution<long> delay(0, LongestDelay.count());
    Tally tally;
    for (int round = 0; round < Tries; ++round) {
        WriteFile(host, first);
        // The delay counts from when the child begins to write, not from the fork: on a loaded
        // machine a child can take longer than the longest delay to be scheduled at all.
        int ready[2];
        EXPECT_EQ(pipe2(ready, O_CLOEXEC), 0);
        const pid_t child = fork();
        if (child == 0) {
            close(ready[0]);
            const auto end = std::chrono::steady_clock::now() + ChildLifetime;
            const char go = 1;
            if (::write(ready[1], &go, 1) != 1) {
                _exit(2);
            }
            for (unsigned i = 0; std::chrono::steady_clock::now() < end; ++i) {
                write(i);
            }
            _exit(0);
        }
        EXPECT_GT(child, 0);
        close(ready[1]);
        char go = 0;
        while (read(ready[0], &go, 1) < 0 && errno == EINTR) {
        }
        close(ready[0]);
        std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
        kill(child, SIGKILL);
        int status = 0;
        EXPECT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the writing child ended by itself in round " << round;

        const std::string now = ReadFile(host);
        if (now == first) {
            ++tally.First;
        } else if (now == second) {
            ++tally.Second;
        } else {
            ADD_FAILURE() << "round " << round << ": the file holds " << now.size()
                          << " bytes, neither the old " << first.size() << " nor the new "
                          << second.size();
        }
        // A kill between the temporary file's creation and its rename leaves it behind; it is
        // never the file itself, and is cleared here so that the next round starts alike.
        if (RemoveAllBut(dir.Host(), {fileName}) > 0) {
            ++tally.KilledMidWrite;
        }
    }
    return tally;
}

// Many sections of other programs around the program's own entry, some 400 KB in all.
std::string LargeSettingsFile() {
    std::string file = "; settings of the suite\r\n";
    for (int section = 0; section < 2000; ++section) {
        file += "[Program" + std::to_string(section) + "]\r\n";
        for (int key = 0; key < 5; ++key) {
            file += "Key" + std::to_string(key) + "=a value of some thirty bytes\r\n";
        }
    }
    return file;
}

void ExpectBothAndMidWriteKills(const Tally& tally) {
    // Without both contents the kills fell only before the first write or only after writes
    // ended; without a temporary file left behind no kill fell inside a write.
    EXPECT_GT(tally.First, 0);
    EXPECT_GT(tally.Second, 0);
    EXPECT_GT(tally.KilledMidWrite, 0);
    std::printf("old %d, new %d, killed inside a write %d of %d\n", tally.First, tally.Second,
                tally.KilledMidWrite, Tries);
}

} // namespace

TEST(KillFaultTest, SettingsWriteKilledAtRandomLeavesTheOldOrTheNewFileWhole) {
    TempDir dir;
    const std::string dosName = (dir.Dos() + SettingsFileName).Str();
    const std::string base = LargeSettingsFile();
    const char* values[] = {"C:\\PLAYERS\\NEW\\MPLAYER.EXE", "MPlayer.exe"};
    const std::string first = ProfileWrite(base, "DIR", "FullNameMPlayer", values[1]);
    const std::string second = ProfileWrite(base, "DIR", "FullNameMPlayer", values[0]);
    const Tally tally = KillWhileWriting(dir, SettingsFileName, first, second, [&](unsigned i) {
        WritePrivateProfileString("DIR", "FullNameMPlayer", values[i % 2], dosName.c_str());
    });
    ExpectBothAndMidWriteKills(tally);
}

TEST(KillFaultTest, EditorSaveKilledAtRandomLeavesTheOldOrTheNewFileWhole) {
    TempDir dir;
    const ShortString dosName = dir.Dos() + SettingsFileName;
    // The editor holds at most 32K of text.
    const std::string texts[] = {TextOfSize(MaxTextFileSize, 'b'),
                                 TextOfSize(MaxTextFileSize, 'a')};
    const Tally tally =
        KillWhileWriting(dir, SettingsFileName, texts[1], texts[0],
                         [&](unsigned i) { SaveLineListFile(dosName, texts[i % 2]); });
    ExpectBothAndMidWriteKills(tally);
}
