// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
// Sound cues whose files are not wave files, or are broken ones: the cue plays the built-in
// default sound instead, and nothing crashes or hangs; so does a file of gigabytes. SDL's disk
// driver records what was played, so the test hears the default sound's length come out for each
// bad file.
#include <SDL.h>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <gtest/gtest.h>
#include <ostream>
#include <random>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "Launch.h"
#include "LittleEndian.h"
#include "Sound.h"
#include "TempDir.h"

// SDL asks calloc for a negative count on one of these files. The C library answers NULL and SDL
// refuses the file; AddressSanitizer would stop the program there instead, so it is told to
// answer as the C library does.
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __asan_default_options() {
    return "allocator_may_return_null=1";
}
#endif

namespace {

// The device that the sound service opens: 44.1 kHz, 16-bit, stereo.
constexpr double DeviceBytesPerSecond = 44100.0 * 2 * 2;

std::string Tone(int milliseconds) {
    std::string samples;
    const int count = 22050 * milliseconds / 1000;
    for (int i = 0; i < count; ++i) {
        samples += Le16(static_cast<std::uint16_t>((i / 25) % 2 != 0 ? 8000 : -8000));
    }
    return PcmWave(22050, 1, 16, samples);
}

std::string RandomBytes() {
    std::mt19937 random(7);
    std::string bytes(4096, '\0');
    for (char& c : bytes) {
        c = static_cast<char>(random());
    }
    return bytes;
}

std::string FoundByFuzzing() {
    return std::string("RIFF\x30\x00\x00\x00WAVEfmt \x10\x00\x00\x00\x01\x00\x01\x00"
                       "\x80\xbb\xf8\x00\x80\x32\x02\x00\x03\x00\x18\x00"
                       "data\x68\x00\x00\x00\x00\x00\x38\x00\x00\x00\x00",
                       51);
}

// Seconds from the first to the last sample that is not silence.
double SoundingSeconds(const std::string& samples, int bytesPerFrame, double framesPerSecond) {
    const auto first = samples.find_first_not_of('\0');
    if (first == std::string::npos) {
        return 0;
    }
    const auto last = samples.find_last_not_of('\0');
    const auto frames = static_cast<double>(last / bytesPerFrame - first / bytesPerFrame + 1);
    return frames / framesPerSecond;
}

double DefaultSoundSeconds() {
    SDL_AudioSpec spec{};
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    if (SDL_LoadWAV(LORVANE_SOURCE_DIR "/assets/sounds/Default.wav", &spec, &buffer, &length) ==
        nullptr) {
        return -1;
    }
    const int frame = SDL_AUDIO_BITSIZE(spec.format) / 8 * spec.channels;
    const double seconds = SoundingSeconds(
        std::string(reinterpret_cast<const char*>(buffer), length), frame, spec.freq);
    SDL_FreeWAV(buffer);
    return seconds;
}

long SizeOf(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? static_cast<long>(st.st_size) : -1;
}

struct BadWave {
    const char* Name;
    std::string Bytes;
    bool PlaysDefault; // false: whatever SDL makes of it, only no crash and no hang
};

// Cases are named by their name alone in test listings.
void PrintTo(const BadWave& c, std::ostream* os) {
    *os << c.Name;
}

// Where SDL's disk driver writes what it plays. SDL opens the file once, when the sound service
// starts its audio on the first call, so the file stays for the whole program.
const std::string& PlayedFile() {
    static const TempDir dir;
    static const std::string file = [] {
        std::string path = dir.Path("played.raw");
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", path.c_str(), 1);
        return path;
    }();
    return file;
}

// What the device played while the call ran, with a moment for the driver to write it out.
template <typename Call> std::string Played(Call call) {
    const long before = SizeOf(PlayedFile());
    call();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    return ReadFile(PlayedFile()).substr(static_cast<std::size_t>(std::max(before, 0L)));
}

class BadSoundFaultTest : public testing::TestWithParam<BadWave> {
protected:
    void SetUp() override { PlayedFile(); }
};

TEST_P(BadSoundFaultTest, ABadCueFilePlaysTheDefaultSound) {
    const BadWave& bad = GetParam();
    ASSERT_GT(waveOutGetNumDevs(), 0) << "SDL's disk driver gave no device";
    TempDir dir;
    WriteFile(dir.Path("hello.wav"), bad.Bytes);
    const ShortString cue = dir.Dos() + "hello.wav";

    bool played = false;
    const std::string samples = Played([&] { played = PlaySoundFile(cue); });
    EXPECT_TRUE(played);
    if (!bad.PlaysDefault) {
        return;
    }
    const double expected = DefaultSoundSeconds();
    ASSERT_GT(expected, 0);
    const double heard = SoundingSeconds(samples, 4, DeviceBytesPerSecond / 4);
    EXPECT_NEAR(heard, expected, expected * 0.1 + 0.02) << "the default sound did not come out";
}

// A good file plays itself, not the default sound: the measure above tells the two apart.
TEST_F(BadSoundFaultTest, AGoodCueFilePlaysItself) {
    ASSERT_GT(waveOutGetNumDevs(), 0);
    TempDir dir;
    WriteFile(dir.Path("hello.wav"), Tone(900));
    const std::string samples =
        Played([&] { sndPlaySound((dir.Dos() + "hello.wav").Str().c_str(), 0); });
    EXPECT_NEAR(SoundingSeconds(samples, 4, DeviceBytesPerSecond / 4), 0.9, 0.1);
    EXPECT_GT(std::abs(0.9 - DefaultSoundSeconds()), 0.2);
}

// A valid header in front of a sparse file of a hundred megabytes or of gigabytes: the file
// was read whole and its silence played for minutes or hours (or its size wrapped). A cue file
// beyond the bound is not read; the default sound plays.
TEST_F(BadSoundFaultTest, ACueFileOfGigabytesIsNotReadAndPlaysTheDefaultSound) {
    ASSERT_GT(waveOutGetNumDevs(), 0);
    for (const std::uint64_t size : {100ULL << 20, (4ULL << 30) + 64}) {
        TempDir dir;
        const std::string file = dir.Path("hello.wav");
        const auto data =
            static_cast<std::uint32_t>(std::min<std::uint64_t>(size - 44, 0xFFFFFFF0));
        WriteFile(file, RiffWave(WaveFormatChunk(1, 2, 44100, 16) + WaveDataChunk("", data)));
        ASSERT_EQ(truncate(file.c_str(), static_cast<off_t>(size)), 0);
        const std::string samples =
            Played([&] { EXPECT_TRUE(PlaySoundFile(dir.Dos() + "hello.wav")); });
        const double expected = DefaultSoundSeconds();
        EXPECT_NEAR(SoundingSeconds(samples, 4, DeviceBytesPerSecond / 4), expected,
                    expected * 0.1 + 0.02)
            << size;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, BadSoundFaultTest,
    testing::Values(
        BadWave{"Empty", "", true}, BadWave{"Text", "This is not a wave file.\r\n", true},
        BadWave{"RandomBytes", RandomBytes(), true},
        BadWave{"RiffWithoutFormat", RiffWave(WaveDataChunk(std::string(64, '\x10'), 64)), true},
        BadWave{
            "NoChannels",
            RiffWave(WaveFormatChunk(1, 0, 22050, 16) + WaveDataChunk(std::string(64, '\x10'), 64)),
            true},
        BadWave{"UnknownCodec",
                RiffWave(WaveFormatChunk(0x7777, 1, 22050, 16) +
                         WaveDataChunk(std::string(64, '\x10'), 64)),
                true},
        BadWave{"ZeroRate",
                RiffWave(WaveFormatChunk(1, 1, 0, 16) + WaveDataChunk(std::string(64, '\x10'), 64)),
                true},
        // Found by fuzzing, byte for byte: 24-bit samples at 16 MHz whose data chunk claims 104
        // bytes and holds 7; SDL computes a negative count for calloc from it.
        BadWave{"ShortDataAtSixteenMegahertz", FoundByFuzzing(), true},
        // 4000 samples at 1 Hz: converted to the device's rate they would take 2.8 GB, more
        // than SDL's converter can count; it must not be tried.
        BadWave{
            "OneHertz",
            RiffWave(WaveFormatChunk(1, 1, 1, 8) + WaveDataChunk(std::string(4000, '\x20'), 4000)),
            true},
        // A data chunk that claims 3 GiB and holds 12 bytes: SDL asks for the whole claim first.
        BadWave{"DataClaimingThreeGibibytes",
                RiffWave(WaveFormatChunk(1, 1, 48000, 24) +
                         WaveDataChunk(std::string(12, '\x20'), 0xBB80000C)),
                false}),
    [](const testing::TestParamInfo<BadWave>& info) { return info.param.Name; });

} // namespace
