// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
// The program's files read from a directory of another user's (a day picture, a sound cue, the
// settings file in the editor), while that user swaps the file against a symbolic link of theirs
// and a pipe of theirs in a tight renameat2(RENAME_EXCHANGE) loop. The link leads to a pipe of
// root's: opening it stands for opening any device (a tape rewinds, a watchdog starts), which a
// test of the name that comes before the open cannot keep out. Whatever moment the swap falls on,
// neither pipe is ever opened, and the file itself is read whenever it is met. Runs as root, as
// the tests do in CI.
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

#include "FaultSupport.h"
#include "FileDescriptors.h"
#include "Launch.h"
#include "LineList.h"
#include "LittleEndian.h"
#include "Picture.h"
#include "PlatformError.h"
#include "Sound.h"
#include "TempDir.h"
#include "TextRoutines.h"

namespace {

// A wave file of a few samples, which plays in about one device buffer.
std::string ShortWave() {
    return PcmWave(22050, 1, 16, std::string(64, '\x10'));
}

// Watches for a reader's open of a pipe: a writer's open waits until a reader opens the other
// end, so the writer's opens that return are none as long as no reader ever opened the pipe.
class PipeWatch {
public:
    explicit PipeWatch(std::string path) : path_(std::move(path)) {
        thread_ = std::thread([this] {
            while (!done_) {
                const int fd = open(path_.c_str(), O_WRONLY | O_CLOEXEC);
                if (fd >= 0) {
                    opened_ += done_ ? 0 : 1;
                    close(fd);
                }
            }
            finished_ = true;
        });
    }
    ~PipeWatch() { Stop(); }
    PipeWatch(const PipeWatch&) = delete;
    PipeWatch& operator=(const PipeWatch&) = delete;

    // The writer's opens that met a reader until now; the watch ends.
    int Stop() {
        if (thread_.joinable()) {
            done_ = true;
            // The writer's open waits for a reader: this one lets it go.
            while (!finished_) {
                const int fd = open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                close(fd);
            }
            thread_.join();
        }
        return opened_;
    }

private:
    std::string path_;
    std::atomic<bool> done_{false};
    std::atomic<bool> finished_{false};
    std::atomic<int> opened_{0};
    std::thread thread_;
};

struct FileCase {
    const char* Name;
    const char* File;
    std::string Bytes;
    int Rounds;
    // The program's steps on the file: its test of the name, then its read. True when the file's
    // content was read.
    std::function<bool(const ShortString&)> Read;
};

void PrintTo(const FileCase& c, std::ostream* os) {
    *os << c.Name;
}

class SwappedFileFaultTest : public testing::TestWithParam<FileCase> {
protected:
    TempDir dir;
};

TEST_P(SwappedFileFaultTest, NoPipeIsEverOpened) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "another user can only be made to race by root";
    }
    const FileCase& c = GetParam();
    ASSERT_EQ(chmod(dir.Host().c_str(), 0755), 0);
    const std::string roots = dir.Path("root");
    ASSERT_EQ(mkdir(roots.c_str(), 0700), 0);
    const std::string pipe = roots + "/device";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const std::string program = dir.Path("program");
    ASSERT_EQ(mkdir(program.c_str(), 0755), 0);
    ASSERT_EQ(chown(program.c_str(), Nobody, Nobody), 0);
    const std::string file = program + "/" + c.File;
    WriteFile(file, c.Bytes);
    ASSERT_EQ(chown(file.c_str(), Nobody, Nobody), 0);
    const std::string link = program + "/theirs";
    ASSERT_EQ(symlink(pipe.c_str(), link.c_str()), 0);
    ASSERT_EQ(lchown(link.c_str(), Nobody, Nobody), 0);
    // And a pipe of the other user's own, which is no file to read either.
    const std::string theirPipe = program + "/pipe";
    ASSERT_EQ(mkfifo(theirPipe.c_str(), 0666), 0);
    ASSERT_EQ(chmod(theirPipe.c_str(), 0666), 0);
    ASSERT_EQ(lchown(theirPipe.c_str(), Nobody, Nobody), 0);
    const ShortString name = dir.Dos() + "program\\" + c.File;

    PipeWatch watch(pipe);
    // Watched through a descriptor: the swaps move the pipe from name to name.
    const UniqueFd theirPipeFd(open(theirPipe.c_str(), O_PATH | O_CLOEXEC));
    ASSERT_GE(theirPipeFd.Get(), 0);
    PipeWatch theirWatch(DescriptorPath(theirPipeFd.Get()));
    const pid_t swapper = StartSwapper(program, c.File, {"theirs", "pipe"});
    ASSERT_GT(swapper, 0);
    // The swapper may sit in one state for a long time on a busy machine: the rounds go on
    // until the file was met a few times.
    int read = 0;
    for (int i = 0; (i < c.Rounds || read < 10) && i < c.Rounds * 100; ++i) {
        read += c.Read(name) ? 1 : 0;
    }
    kill(swapper, SIGKILL);
    waitpid(swapper, nullptr, 0);

    EXPECT_EQ(watch.Stop(), 0) << "root's pipe was opened";
    EXPECT_EQ(theirWatch.Stop(), 0) << "the other user's pipe was opened";
    EXPECT_GT(read, 0) << "the file was never read";
}

// Where SDL's disk driver writes what it plays, for the whole program.
void UseDiskAudio() {
    static const TempDir audio;
    static const bool set = [] {
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", audio.Path("played.raw").c_str(), 1);
        return true;
    }();
    static_cast<void>(set);
}

INSTANTIATE_TEST_SUITE_P(
    Files, SwappedFileFaultTest,
    testing::Values(
        // The day picture at the start: its test, then the load, which raises for what is no
        // valid bitmap.
        FileCase{"DayPicture", "S05.BMP", "BM not a picture", 2000,
                 [](const ShortString& name) {
                     if (!FileFound(name)) {
                         return false;
                     }
                     try {
                         LoadPictureFromFile(name);
                     } catch (const PlatformError& e) {
                         return std::string(e.what()) == "Bitmap image is not valid";
                     }
                     return true;
                 }},
        // The editor's load of the settings file.
        FileCase{"EditorLoad", "Lorvane.INI", "[DIR]\r\n", 2000,
                 [](const ShortString& name) {
                     try {
                         return FileFound(name) && LoadLineListFile(name) == "[DIR]\r\n";
                     } catch (const PlatformError&) {
                         return false;
                     }
                 }},
        // A sound cue: each play lasts a device buffer or two, so there are fewer rounds. A cue
        // whose file cannot be read plays the default sound, so what was read is not told here.
        FileCase{"SoundCue", "hello.wav", ShortWave(), 60,
                 [](const ShortString& name) {
                     UseDiskAudio();
                     return PlaySoundFile(name);
                 }}),
    [](const testing::TestParamInfo<FileCase>& info) { return std::string(info.param.Name); });

} // namespace
