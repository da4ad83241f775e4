// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
// Twenty starts of the real program at the same moment, in a fresh program directory: exactly
// one keeps running, every other one ends at once with code 0. Then, with that one settled,
// twenty more starts at once change nothing in the program directory.
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "FaultSupport.h"
#include "Settings.h"
#include "TempDir.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int Starts = 20;
// A bound for a hang, not a measure of speed: a sanitizer build on a small machine starts slowly.
constexpr auto Patience = std::chrono::seconds(90);

struct Run {
    pid_t Pid = 0;
    bool Ended = false;
    int Status = 0;
    Clock::duration Took{};
};

class Instances {
public:
    Instances() {
        const std::string exe = dir_.Path("lorvane");
        fs::copy_file(LORVANE_PROGRAM, exe);
        fs::permissions(exe, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                 fs::perms::others_read | fs::perms::others_exec);
        exe_ = exe;
        chmod(runtime_.Host().c_str(), 0700);
        for (char** e = environ; *e != nullptr; ++e) {
            const std::string entry = *e;
            if (entry.rfind("QT_", 0) != 0 && entry.rfind("SDL_", 0) != 0 &&
                entry.rfind("XDG_RUNTIME_DIR=", 0) != 0 && entry.rfind("DISPLAY=", 0) != 0 &&
                entry.rfind("WAYLAND_DISPLAY=", 0) != 0) {
                environment_.push_back(entry);
            }
        }
        environment_.push_back("QT_QPA_PLATFORM=offscreen");
        environment_.push_back("SDL_AUDIODRIVER=dummy");
        environment_.push_back("XDG_RUNTIME_DIR=" + runtime_.Host());
    }

    // No instance outlives the test, however it ends.
    ~Instances() {
        for (const pid_t pid : all_) {
            if (waitpid(pid, nullptr, WNOHANG) == 0) {
                kill(pid, SIGKILL);
                waitpid(pid, nullptr, 0);
            }
        }
    }
    Instances(const Instances&) = delete;
    Instances& operator=(const Instances&) = delete;

    const TempDir& Dir() const { return dir_; }

    // Starts count copies that all wait at one gate, then opens it: each child blocks reading a
    // pipe until the last write end is closed.
    std::vector<Run> StartTogether(int count) {
        int gate[2];
        EXPECT_EQ(pipe2(gate, O_CLOEXEC), 0);
        std::vector<char*> envp;
        for (auto& entry : environment_) {
            envp.push_back(entry.data());
        }
        envp.push_back(nullptr);
        std::vector<Run> runs(static_cast<std::size_t>(count));
        for (auto& run : runs) {
            const std::string log = logs_.Path("run" + std::to_string(logCount_++) + ".log");
            run.Pid = fork();
            if (run.Pid == 0) {
                close(gate[1]);
                char c = 0;
                while (read(gate[0], &c, 1) < 0 && errno == EINTR) {
                }
                const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
                dup2(out, STDOUT_FILENO);
                dup2(out, STDERR_FILENO);
                char* argv[] = {exe_.data(), nullptr};
                execve(exe_.c_str(), argv, envp.data());
                _exit(127);
            }
            all_.push_back(run.Pid);
        }
        close(gate[0]);
        started_ = Clock::now();
        close(gate[1]);
        return runs;
    }

    // Collects the runs that end, until `ended` of them have, or more of them than the others
    // leave are seen past the previous-instance test (which no end can follow), or patience runs
    // out.
    void WaitForEnds(std::vector<Run>& runs, int ended) {
        const auto end = Clock::now() + Patience;
        const auto running = static_cast<int>(runs.size()) - ended;
        while (Clock::now() < end) {
            int count = 0;
            int past = 0;
            for (auto& run : runs) {
                if (!run.Ended && waitpid(run.Pid, &run.Status, WNOHANG) == run.Pid) {
                    run.Ended = true;
                    run.Took = Clock::now() - started_;
                }
                count += run.Ended ? 1 : 0;
                past += !run.Ended && HasThread(run.Pid, "lorvane-sound") ? 1 : 0;
            }
            if (count >= ended || past > running) {
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    std::string Logs() const {
        std::string all;
        for (const auto& name : Entries(logs_.Host())) {
            const std::string text = ReadFile(logs_.Path(name));
            if (!text.empty()) {
                all += name + ": " + text + "\n";
            }
        }
        return all;
    }

private:
    TempDir dir_;
    TempDir runtime_;
    TempDir logs_;
    std::string exe_;
    std::vector<std::string> environment_;
    int logCount_ = 0;
    std::vector<pid_t> all_;
    Clock::time_point started_;
};

// Everything in the program directory that a run could change.
struct Snapshot {
    std::vector<std::string> Entries;
    std::vector<FileState> States;
    friend bool operator==(const Snapshot&, const Snapshot&) = default;
};

Snapshot Take(const TempDir& dir) {
    Snapshot s;
    s.Entries = Entries(dir.Host());
    for (const auto& name : s.Entries) {
        s.States.push_back(StateOf(dir.Path(name)));
    }
    for (const char* data : {"MIDI", "PHOTO", "TEXT"}) {
        for (const auto& name : Entries(dir.Path(data))) {
            s.Entries.push_back(std::string(data) + "/" + name);
        }
    }
    return s;
}

bool Settled(const TempDir& dir) {
    return IsRegularFile(dir.Path(SettingsFileName)) && IsDirectory(dir.Path("MIDI")) &&
           IsDirectory(dir.Path("PHOTO")) && IsDirectory(dir.Path("TEXT"));
}

// Checks that all runs but at most one ended with code 0; returns the one still running, or 0.
pid_t ExpectOthersEndedWithZero(const std::vector<Run>& runs, const std::string& logs) {
    pid_t running = 0;
    Clock::duration slowest{};
    for (const auto& run : runs) {
        if (!run.Ended) {
            EXPECT_EQ(running, 0) << "more than one instance keeps running\n" << logs;
            running = run.Pid;
            continue;
        }
        EXPECT_TRUE(WIFEXITED(run.Status) && WEXITSTATUS(run.Status) == 0)
            << "a second instance ended with status " << run.Status << "\n"
            << logs;
        slowest = std::max(slowest, run.Took);
    }
    std::printf("the last second instance ended %lld ms after the starts\n",
                static_cast<long long>(
                    std::chrono::duration_cast<std::chrono::milliseconds>(slowest).count()));
    return running;
}

} // namespace

TEST(InstancesFaultTest, TwentyStartsAtOnceLeaveOneRunningAndTheRestChangeNothing) {
    Instances instances;
    auto runs = instances.StartTogether(Starts);
    instances.WaitForEnds(runs, Starts - 1);
    const pid_t survivor = ExpectOthersEndedWithZero(runs, instances.Logs());
    ASSERT_NE(survivor, 0) << "no instance kept running\n" << instances.Logs();

    const auto end = Clock::now() + Patience;
    while (!Settled(instances.Dir()) && Clock::now() < end &&
           waitpid(survivor, nullptr, WNOHANG) == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_TRUE(Settled(instances.Dir())) << instances.Logs();
    EXPECT_EQ(ReadFile(instances.Dir().Path(SettingsFileName)),
              "[DIR]\r\nFullNameMPlayer=MPlayer.exe\r\n");
    const Snapshot settled = Take(instances.Dir());

    auto more = instances.StartTogether(Starts);
    instances.WaitForEnds(more, Starts);
    EXPECT_EQ(ExpectOthersEndedWithZero(more, instances.Logs()), 0);
    EXPECT_TRUE(Take(instances.Dir()) == settled)
        << "a second instance changed the program directory";

    // The first one still runs all the while; it is asked to end as a session would end it.
    EXPECT_EQ(waitpid(survivor, nullptr, WNOHANG), 0);
    kill(survivor, SIGTERM);
    EXPECT_EQ(waitpid(survivor, nullptr, 0), survivor);
}
