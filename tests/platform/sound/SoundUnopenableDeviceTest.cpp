// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
// A wave output device that is listed but cannot be opened: SDL's disk driver is asked to write
// into a directory that does not exist.
#include <cstdlib>
#include <gtest/gtest.h>

#include "Launch.h"
#include "Sound.h"
#include "TempDir.h"

namespace {

const bool DriverChosen = [] {
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", "/nonexistent/lorvane-test/played.raw", 1);
    return true;
}();

TEST(SoundUnopenableDeviceTest, AFoundCueIsHandedOnThoughTheDeviceCannotOpen) {
    TempDir dir;
    WriteFile(dir.Path("cue.wav"), "this is no wave");
    const ShortString cue = dir.Dos() + "cue.wav";

    ASSERT_EQ(waveOutGetNumDevs(), 1);
    // The file is there, so the cue was handed to the sound service, whatever came of it.
    EXPECT_TRUE(PlaySoundFile(cue));
    // From then on the device counts as none, and the file is not looked up.
    EXPECT_EQ(waveOutGetNumDevs(), 0);
    EXPECT_FALSE(PlaySoundFile(cue));
}

} // namespace
