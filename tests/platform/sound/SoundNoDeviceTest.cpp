// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
// A machine without a wave output device: SDL is asked for a driver that does not exist, so its
// audio cannot start in this process.
#include <cstdlib>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include "Launch.h"
#include "Sound.h"
#include "TempDir.h"
#include "TextRoutines.h"

namespace {

const bool DriverChosen = [] {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    return true;
}();

// Watches a directory for being opened, which is how a look-up of a name that does not match an
// entry exactly (here: in another case) shows itself.
class OpenWatch {
public:
    explicit OpenWatch(const std::string& dir) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        inotify_add_watch(fd_, dir.c_str(), IN_OPEN);
    }
    ~OpenWatch() { close(fd_); }
    OpenWatch(const OpenWatch&) = delete;
    OpenWatch& operator=(const OpenWatch&) = delete;

    // Whether the directory was opened since the last call.
    bool Opened() {
        pollfd p{fd_, POLLIN, 0};
        bool seen = false;
        while (poll(&p, 1, 50) > 0) {
            char events[4096];
            seen = read(fd_, events, sizeof events) > 0 || seen;
        }
        return seen;
    }

private:
    int fd_;
};

TEST(SoundNoDeviceTest, NoDeviceMeansNoSoundAndNoLookUp) {
    TempDir dir;
    WriteFile(dir.Path("cue.wav"), "RIFF");
    const ShortString cue = dir.Dos() + "CUE.WAV";
    OpenWatch watch(dir.Host());

    // The watch does see the file test look the name up.
    ASSERT_TRUE(FileFound(cue));
    ASSERT_TRUE(watch.Opened());

    EXPECT_EQ(waveOutGetNumDevs(), 0);
    EXPECT_FALSE(PlaySoundFile(cue));
    EXPECT_FALSE(PlaySoundFile(cue));
    EXPECT_FALSE(watch.Opened());
    EXPECT_EQ(sndPlaySound(cue.Str().c_str(), 0), 0);

    const unsigned calls = MessageBeepCalls();
    MessageBeep(MB_ICONHAND);
    EXPECT_EQ(MessageBeepCalls(), calls + 1);
}

} // namespace
