// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
// The sound services on SDL's disk driver, which plays in real time into a file: what the file
// holds is what a listener would have heard. SDL's audio starts once per process, so the driver
// is chosen before the first test runs; the case without a device has its own program.
#include "Sound.h"

#include <QFile>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <thread>

#include "Launch.h"
#include "LittleEndian.h"
#include "TempDir.h"

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

const TempDir& OutputDir() {
    static const TempDir dir;
    return dir;
}

std::string OutputFile() {
    return OutputDir().Path("played.raw");
}

const bool DriverChosen = [] {
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", OutputFile().c_str(), 1);
    return true;
}();

// The device plays 44100 Hz, 16-bit stereo.
constexpr int DeviceRate = 44100;
constexpr int DeviceFrame = 4;

// Stereo 16-bit samples in the device's own format, none of them silent, so that they come out
// byte for byte.
std::string DeviceSamples(int frames) {
    std::string s;
    for (int i = 0; i < frames; ++i) {
        s += Le16(static_cast<std::uint16_t>(1000 + (i * 7) % 20000));
        s += Le16(static_cast<std::uint16_t>(-(1000 + (i * 13) % 20000)));
    }
    return s;
}

std::chrono::duration<double> Length(int frames, int rate) {
    return std::chrono::duration<double>(static_cast<double>(frames) / rate);
}

// The length of a WAV built into the program, from its header.
std::chrono::duration<double> ResourceLength(const char* name) {
    QFile file(name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    const QByteArray bytes = file.readAll();
    auto u32 = [&](int at) {
        return static_cast<unsigned>(static_cast<unsigned char>(bytes[at])) |
               static_cast<unsigned>(static_cast<unsigned char>(bytes[at + 1])) << 8 |
               static_cast<unsigned>(static_cast<unsigned char>(bytes[at + 2])) << 16 |
               static_cast<unsigned>(static_cast<unsigned char>(bytes[at + 3])) << 24;
    };
    const unsigned byteRate = u32(28);
    const auto data = bytes.indexOf("data");
    return std::chrono::duration<double>(static_cast<double>(u32(static_cast<int>(data) + 4)) /
                                         byteRate);
}

// From the first to the last frame that is not silence.
std::string Audible(const std::string& played) {
    std::size_t first = played.size();
    std::size_t last = 0;
    for (std::size_t at = 0; at + DeviceFrame <= played.size(); at += DeviceFrame) {
        if (played.compare(at, DeviceFrame, std::string(DeviceFrame, '\0')) != 0) {
            first = std::min(first, at);
            last = at + DeviceFrame;
        }
    }
    return first < last ? played.substr(first, last - first) : std::string();
}

// The threads of this process by name, each with how often it has been switched out so far, which
// counts every wakeup.
std::map<std::string, long> ThreadSwitches() {
    std::map<std::string, long> threads;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::string name;
        std::getline(std::ifstream(task.path() / "comm"), name);
        std::ifstream status(task.path() / "status");
        long switches = 0;
        for (std::string line; std::getline(status, line);) {
            if (line.find("ctxt_switches:") != std::string::npos) {
                switches += std::stol(line.substr(line.find(':') + 1));
            }
        }
        threads[name] += switches;
    }
    return threads;
}

// SDL names the thread of an open playback device SDLAudioP and a number.
bool DeviceOpen() {
    for (const auto& [name, switches] : ThreadSwitches()) {
        if (name.rfind("SDLAudioP", 0) == 0) {
            return true;
        }
    }
    return false;
}

// The state letter of our sound thread in /proc ('S' while it waits, 'R' while it runs).
char SoundThreadState() {
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::string name;
        std::getline(std::ifstream(task.path() / "comm"), name);
        if (name == "lorvane-sound") {
            std::string stat;
            std::getline(std::ifstream(task.path() / "stat"), stat);
            const auto close = stat.rfind(')');
            return close != std::string::npos && close + 2 < stat.size() ? stat[close + 2] : '?';
        }
    }
    return '?';
}

// Whether SDL's audio subsystem is up, asked of the SDL that the sound library links.
bool SdlAudioUp() {
    using WasInit = std::uint32_t (*)(std::uint32_t);
    static const auto wasInit = reinterpret_cast<WasInit>(dlsym(RTLD_DEFAULT, "SDL_WasInit"));
    constexpr std::uint32_t InitAudio = 0x10; // SDL_INIT_AUDIO
    return wasInit == nullptr || (wasInit(InitAudio) & InitAudio) != 0;
}

// Waits until the device is closed and our thread, having stopped SDL's audio, waits for the next
// cue: only then is a count of its wakeups a count of wakeups while idle. Closing a device and
// stopping SDL's audio take their time, more so on a loaded machine, so this waits for the event
// and only gives up after a bound.
bool AsleepWithin(std::chrono::duration<double> limit) {
    const auto until = Clock::now() + limit;
    while (DeviceOpen() || SdlAudioUp() || SoundThreadState() != 'S') {
        if (Clock::now() > until) {
            return false;
        }
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

class SoundTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(waveOutGetNumDevs(), 1); }

    // The driver writes through a buffered file, so a stretch of silence before and after the
    // calls under test lets everything played reach the file, and nothing of an earlier test
    // arrive late. The driver starts the file afresh each time the device is opened, so a cue
    // that finds the device closed is heard from the file's start.
    static std::size_t Mark() {
        std::this_thread::sleep_for(200ms);
        return DeviceOpen() ? ReadFile(OutputFile()).size() : 0;
    }
    static std::string PlayedSince(std::size_t mark) {
        std::this_thread::sleep_for(200ms);
        const std::string played = ReadFile(OutputFile());
        return played.substr(played.size() < mark ? 0 : mark);
    }

    template <typename Call> static std::chrono::duration<double> Timed(Call call) {
        const auto started = Clock::now();
        call();
        return Clock::now() - started;
    }

    TempDir dir;
};

TEST_F(SoundTest, PlaysTheWholeSoundAndReturnsWhenItHasEnded) {
    constexpr int Frames = DeviceRate * 4 / 10;
    const std::string samples = DeviceSamples(Frames);
    WriteFile(dir.Path("cue.wav"), PcmWave(DeviceRate, 2, 16, samples));

    const auto mark = Mark();
    int result = 0;
    const auto took =
        Timed([&] { result = sndPlaySound((dir.Dos() + "CUE.WAV").Str().c_str(), 0); });

    EXPECT_NE(result, 0);
    EXPECT_GE(took, 0.9 * Length(Frames, DeviceRate));
    EXPECT_EQ(Audible(PlayedSince(mark)), samples);
}

TEST_F(SoundTest, ConvertsAnotherFormatToTheDevice) {
    // 8-bit mono at 11025 Hz, one steady level: it must keep its length and reach both channels
    // at the same level in 16 bits.
    constexpr int Frames = 11025 * 3 / 10;
    WriteFile(dir.Path("low.wav"), PcmWave(11025, 1, 8, std::string(Frames, '\xc0')));

    const auto mark = Mark();
    const auto took = Timed([&] { sndPlaySound((dir.Dos() + "low.wav").Str().c_str(), 0); });
    const std::string audible = Audible(PlayedSince(mark));

    EXPECT_GE(took, 0.9 * Length(Frames, 11025));
    EXPECT_NEAR(static_cast<double>(audible.size() / DeviceFrame), Frames * 4.0,
                Frames * 4.0 * 0.02);
    ASSERT_GT(audible.size(), 8u);
    const std::size_t middle = audible.size() / 2 / DeviceFrame * DeviceFrame;
    for (std::size_t channel : {0u, 2u}) {
        const auto at = middle + channel;
        const int level =
            static_cast<std::int16_t>(static_cast<unsigned char>(audible[at]) |
                                      static_cast<unsigned char>(audible[at + 1]) << 8);
        EXPECT_NEAR(level, 0x4000, 0x4000 / 100) << channel;
    }
}

TEST_F(SoundTest, AFileThatCannotBeDecodedPlaysTheDefaultSound) {
    QFile builtIn(":/assets/sounds/Default.wav");
    ASSERT_TRUE(builtIn.open(QIODevice::ReadOnly));
    WriteFile(dir.Path("default.wav"), builtIn.readAll().toStdString());
    WriteFile(dir.Path("broken.wav"), "RIFF\x10\x00\x00\x00WAVEjunk and more junk");

    auto mark = Mark();
    sndPlaySound((dir.Dos() + "default.wav").Str().c_str(), 0);
    const std::string defaultSound = Audible(PlayedSince(mark));

    mark = Mark();
    int result = 0;
    const auto took =
        Timed([&] { result = sndPlaySound((dir.Dos() + "broken.wav").Str().c_str(), 0); });
    const std::string played = Audible(PlayedSince(mark));

    EXPECT_NE(result, 0);
    ASSERT_FALSE(defaultSound.empty());
    EXPECT_EQ(played, defaultSound);
    EXPECT_GE(took, 0.9 * ResourceLength(":/assets/sounds/Default.wav"));
}

TEST_F(SoundTest, TheStopAlertIsQueuedAndALaterCueWaitsForItsOwnEnd) {
    constexpr int Frames = DeviceRate * 3 / 10;
    const std::string samples = DeviceSamples(Frames);
    WriteFile(dir.Path("cue.wav"), PcmWave(DeviceRate, 2, 16, samples));
    const auto alert = ResourceLength(":/assets/sounds/Hand.wav");
    const unsigned callsBefore = MessageBeepCalls();

    const auto mark = Mark();
    const auto started = Clock::now();
    const auto beep = Timed([] { MessageBeep(MB_ICONHAND); });
    sndPlaySound((dir.Dos() + "cue.wav").Str().c_str(), 0);
    const auto both = Clock::now() - started;
    const std::string played = Audible(PlayedSince(mark));

    EXPECT_EQ(MessageBeepCalls(), callsBefore + 1);
    EXPECT_LT(beep, alert / 2);
    EXPECT_GE(both, 0.9 * (alert + Length(Frames, DeviceRate)));
    // The alert is heard first, and the cue after it, whole.
    const auto cue = played.find(samples);
    ASSERT_NE(cue, std::string::npos);
    EXPECT_GT(cue, 0u);
    EXPECT_EQ(cue + samples.size(), played.size());
}

TEST_F(SoundTest, AnIdleDeviceIsClosedAndNothingOfOursWakesUntilTheNextCue) {
    constexpr int Frames = DeviceRate / 5;
    const std::string samples = DeviceSamples(Frames);
    WriteFile(dir.Path("cue.wav"), PcmWave(DeviceRate, 2, 16, samples));
    const std::string cue = (dir.Dos() + "cue.wav").Str();

    sndPlaySound(cue.c_str(), 0);
    EXPECT_TRUE(DeviceOpen());
    ASSERT_TRUE(AsleepWithin(30s));

    const auto before = ThreadSwitches();
    std::this_thread::sleep_for(1s);
    const auto after = ThreadSwitches();
    ASSERT_EQ(before.count("lorvane-sound"), 1u);
    EXPECT_EQ(after.at("lorvane-sound"), before.at("lorvane-sound"));
    EXPECT_FALSE(DeviceOpen());
    EXPECT_EQ(waveOutGetNumDevs(), 1);

    // The next cue wakes the device and is played whole, and its call still lasts as long.
    const auto mark = Mark();
    const auto took = Timed([&] { sndPlaySound(cue.c_str(), 0); });
    EXPECT_GE(took, 0.9 * Length(Frames, DeviceRate));
    // Not a measure of speed: a wake that waited out an idle period or a second sound would pass
    // the idle time, which no load on the machine comes near.
    EXPECT_LT(took, Length(Frames, DeviceRate) + 1s);
    EXPECT_EQ(Audible(PlayedSince(mark)), samples);
}

TEST_F(SoundTest, PlaySoundFileSkipsAMissingFileWithoutPlaying) {
    WriteFile(dir.Path("cue.wav"), PcmWave(DeviceRate, 2, 16, DeviceSamples(DeviceRate / 10)));

    auto mark = Mark();
    EXPECT_FALSE(PlaySoundFile(dir.Dos() + "absent.wav"));
    // Handing the name to the sound service would have played the default sound.
    EXPECT_EQ(Audible(PlayedSince(mark)), "");

    mark = Mark();
    EXPECT_TRUE(PlaySoundFile(dir.Dos() + "cue.wav"));
    EXPECT_EQ(Audible(PlayedSince(mark)), DeviceSamples(DeviceRate / 10));
}

TEST_F(SoundTest, StartingTheSoundLeavesTheTerminationSignalsToTheProgram) {
    for (int signal : {SIGINT, SIGTERM}) {
        struct sigaction action {};
        sigaction(signal, nullptr, &action);
        EXPECT_EQ(action.sa_handler, SIG_DFL) << signal;
    }
}

} // namespace
