// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
// Another program of the suite rewrites the settings file in place in a loop, as Wine's profile
// writer does (truncate, then the content in two pieces a millisecond apart), while the entry is
// written beside it, in this process and by starts of the real program. The other program's keys
// are never lost, and the entry ends up in the file.
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "FaultSupport.h"
#include "Profile.h"
#include "Settings.h"
#include "TempDir.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A bound for a hang, not a measure of speed: a sanitizer build on a busy machine starts slowly.
constexpr auto Patience = std::chrono::seconds(90);

const std::string Entry = "[DIR]\r\nFullNameMPlayer=";

// The writer's own keys that are missing from the file, as "Key017 Key018 …".
std::string MissingKeys(const std::string& file) {
    std::string missing;
    for (int k = 1; k <= 300; ++k) {
        char line[32];
        std::snprintf(line, sizeof line, "\r\nKey%03d=value %d\r\n", k, k);
        if (file.find(line) == std::string::npos) {
            missing += std::string(line + 2, 6) + " ";
        }
    }
    return missing;
}

class Writer {
public:
    explicit Writer(const std::string& file) {
        int report[2];
        EXPECT_EQ(pipe2(report, O_CLOEXEC), 0);
        pid_ = fork();
        if (pid_ == 0) {
            dup2(report[1], STDOUT_FILENO);
            // The pause between its rewrites, in microseconds: 1000 unless the environment
            // names another (bench/shared_writer.sh tries several).
            const char* gap = getenv("LORVANE_WRITER_GAP_US");
            execl(LORVANE_IN_PLACE_WRITER, LORVANE_IN_PLACE_WRITER, file.c_str(), gap, nullptr);
            _exit(127);
        }
        close(report[1]);
        report_ = report[0];
        // Under way once it has written its keys and rewritten them at least twice.
        const auto end = Clock::now() + Patience;
        while (Clock::now() < end && ReadFile(file).find("Tick=2") == std::string::npos) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    ~Writer() { Stop(); }
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    // Lets the rewrite under way end, then stops the writer, and says how many of its rewrites
    // were lost to a write beside it (replaced before it read the file again).
    std::string Stop() {
        std::string said;
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            char buffer[256];
            ssize_t n = 0;
            while ((n = read(report_, buffer, sizeof buffer)) > 0) {
                said.append(buffer, static_cast<std::size_t>(n));
            }
            close(report_);
            waitpid(pid_, nullptr, 0);
            pid_ = 0;
        }
        return said;
    }

private:
    pid_t pid_ = 0;
    int report_ = -1;
};

// One start of the real program in dir, ended once its main window has been made: the greeting,
// which starts the sound thread, comes after the settings.
void StartOnce(const std::string& exe, const std::string& runtime) {
    std::vector<std::string> environment;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        if (entry.rfind("QT_QPA_PLATFORM=", 0) != 0 && entry.rfind("SDL_AUDIODRIVER=", 0) != 0 &&
            entry.rfind("XDG_RUNTIME_DIR=", 0) != 0) {
            environment.push_back(entry);
        }
    }
    environment.push_back("QT_QPA_PLATFORM=offscreen");
    environment.push_back("SDL_AUDIODRIVER=dummy");
    environment.push_back("XDG_RUNTIME_DIR=" + runtime);
    std::vector<char*> envp;
    for (auto& entry : environment) {
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        char* argv[] = {const_cast<char*>(exe.c_str()), nullptr};
        execve(exe.c_str(), argv, envp.data());
        _exit(127);
    }
    const auto end = Clock::now() + Patience;
    while (Clock::now() < end && !HasThread(pid, "lorvane-sound") &&
           waitpid(pid, nullptr, WNOHANG) == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
}

} // namespace

TEST(SharedWriterFaultTest, EntryWrittenBesideAnInPlaceWriterKeepsItsKeys) {
    TempDir dir;
    const std::string file = dir.Path(SettingsFileName);
    const std::string dos = dir.Dos().Str() + SettingsFileName;
    Writer writer(file);
    // Each write changes the entry, so that each one really replaces the file.
    constexpr int Writes = 200;
    int failed = 0;
    for (int i = 0; i < Writes; ++i) {
        const std::string value = "Player" + std::to_string(i) + ".exe";
        failed +=
            WritePrivateProfileString("DIR", "FullNameMPlayer", value.c_str(), dos.c_str()) ? 0 : 1;
    }
    // The moment that remains: a rewrite whose open had found the file just before the exchange
    // and reached the lease only after the check behind it; seen about once in ten thousand
    // rewrites (bench/shared_writer.sh). A write made from a read that the file has left behind
    // loses a third of them.
    const std::string said = writer.Stop();
    std::printf("writer beside %d writes: %s", Writes, said.c_str());
    unsigned long rewrites = 0;
    unsigned long lost = 0;
    ASSERT_EQ(std::sscanf(said.c_str(), "%lu rewrites, %lu lost", &rewrites, &lost), 2) << said;
    EXPECT_LE(lost * 100, rewrites) << said;
    const std::string last = ReadFile(file);
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(MissingKeys(last), "") << last;
    EXPECT_NE(last.find(Entry + "Player" + std::to_string(Writes - 1) + ".exe\r\n"),
              std::string::npos)
        << last;
}

TEST(SharedWriterFaultTest, StartsOfTheProgramBesideAnInPlaceWriterKeepItsKeys) {
    TempDir dir;
    TempDir runtime;
    chmod(runtime.Host().c_str(), 0700);
    const std::string exe = dir.Path("lorvane");
    fs::copy_file(LORVANE_PROGRAM, exe);
    fs::permissions(exe, fs::perms::owner_all);
    const std::string file = dir.Path(SettingsFileName);
    constexpr int Starts = 12;
    for (int start = 0; start < Starts; ++start) {
        // The entry taken out again while nobody writes, so that every start writes it.
        if (start > 0) {
            std::string text = ReadFile(file);
            const auto at = text.find(Entry);
            ASSERT_NE(at, std::string::npos) << "start " << start - 1 << " left:\n" << text;
            text.erase(at, text.find("\r\n", at + Entry.size()) + 2 - at);
            WriteFile(file, text);
        }
        Writer writer(file);
        StartOnce(exe, runtime.Host());
        writer.Stop();
        const std::string now = ReadFile(file);
        ASSERT_EQ(MissingKeys(now), "") << "start " << start << " left:\n" << now;
        ASSERT_NE(now.find(Entry + "MPlayer.exe\r\n"), std::string::npos)
            << "start " << start << " left:\n"
            << now;
    }
}
