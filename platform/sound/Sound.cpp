// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#include "Sound.h"

#include <QFile>
#include <SDL.h>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <optional>
#include <pthread.h>
#include <string>
#include <thread>
#include <vector>

#include "FileDescriptors.h"
#include "ModuleName.h"
#include "WholeFile.h"

namespace {

using Clock = std::chrono::steady_clock;

// Samples in a device buffer. Closing a device blocks for two or three buffer periods and a
// synchronous cue can only know its end to within one, so the buffer is kept small.
constexpr Uint16 BufferSamples = 512;

// A cue is read whole, as the old sndPlaySound read it. 64 MiB is over six minutes of CD-quality
// sound, far beyond any cue, and keeps a planted file of gigabytes from being read at all; the
// converted samples get 256 MiB (25 minutes at the device's rate), so that a low-rate file cannot
// turn into gigabytes either. A larger one counts as a file that cannot be decoded.
constexpr std::size_t MaxCueFileBytes = std::size_t{64} * 1024 * 1024;
constexpr std::uint64_t MaxCueSampleBytes = std::uint64_t{256} * 1024 * 1024;
static_assert(MaxCueSampleBytes <= static_cast<std::uint64_t>(std::numeric_limits<int>::max()),
              "SDL's converter counts its buffer in an int");

// An open device wakes SDL's audio thread for every buffer, about 90 times a second, even paused,
// and SDL's ALSA driver polls for new cards ten times a second while its audio runs at all. So the
// audio sleeps between cues: it starts at a cue and stops once nothing has played for this long,
// which keeps a burst of cues (an alert and then a command's cue) on one open device.
constexpr auto IdleBeforeClose = std::chrono::seconds(1);

// The device and SDL's audio are woken on the GUI thread at a cue and put to sleep by a thread of
// their own, since closing a device blocks for two or three buffer periods and stopping SDL's
// audio can wait up to a tenth of a second for its device-polling thread. A cue that comes while
// they are being put to sleep waits for that to end.
struct WaveOut {
    std::mutex Lock;
    std::condition_variable Changed;
    bool Counted = false;
    std::uint16_t Devices = 0;
    bool Started = false;
    bool Stopping = false;
    SDL_AudioDeviceID Device = 0;
    SDL_AudioSpec Spec{};
    // Cues that are using the device now; it is not closed under them.
    int InUse = 0;
    // When the sound queued last ends; the idle time counts from there.
    Clock::time_point PlayedUntil;
    // The built-in sounds, decoded once for the device format they were decoded for.
    SDL_AudioSpec DecodedFor{};
    std::optional<std::vector<Uint8>> DefaultSound;
    std::optional<std::vector<Uint8>> HandSound;
    unsigned BeepCalls = 0;
};

WaveOut& State() {
    // Never destroyed: the sleeper thread waits on it until the process ends.
    static WaveOut& state = *new WaveOut;
    return state;
}

std::chrono::duration<double> QueuedLength(const WaveOut& out) {
    const double bytesPerSecond = static_cast<double>(out.Spec.freq) * out.Spec.channels *
                                  (SDL_AUDIO_BITSIZE(out.Spec.format) / 8);
    return std::chrono::duration<double>(SDL_GetQueuedAudioSize(out.Device) / bytesPerSecond);
}

// Waits, without waking, while the audio sleeps or is in use; closes the device and stops SDL's
// audio once it has been idle for IdleBeforeClose.
void PutToSleepWhenIdle(WaveOut& out) {
    std::unique_lock lock(out.Lock);
    for (;;) {
        out.Changed.wait(lock, [&] { return out.Started && out.InUse == 0; });
        const auto deadline = out.PlayedUntil + IdleBeforeClose;
        if (Clock::now() < deadline) {
            out.Changed.wait_until(lock, deadline);
            continue;
        }
        // An alert queued without waiting for its end may still be playing.
        if (out.Device != 0 && SDL_GetQueuedAudioSize(out.Device) > 0) {
            out.PlayedUntil =
                Clock::now() + std::chrono::duration_cast<Clock::duration>(QueuedLength(out));
            continue;
        }
        const SDL_AudioDeviceID device = out.Device;
        out.Device = 0;
        out.Started = false;
        out.Stopping = true;
        lock.unlock();
        if (device != 0) {
            SDL_CloseAudioDevice(device);
        }
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        lock.lock();
        out.Stopping = false;
        out.Changed.notify_all();
    }
}

bool StartAudio() {
    // SDL would otherwise take SIGINT and SIGTERM for its event queue, and the program would
    // no longer end when asked to.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    return SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
}

// The devices are counted once, without opening one: the count of a machine stays what it was at
// the first question for the whole run.
void CountDevices(WaveOut& out) {
    if (out.Counted) {
        return;
    }
    out.Counted = true;
    if (!StartAudio()) {
        return;
    }
    const int listed = SDL_GetNumAudioDevices(0);
    // A driver that cannot list its devices may still open its default one.
    out.Devices = static_cast<std::uint16_t>(listed < 0 ? 1 : listed);
    out.Started = true;
    out.PlayedUntil = out.Devices == 0 ? Clock::now() - IdleBeforeClose : Clock::now();
    std::thread sleeper([&out] { PutToSleepWhenIdle(out); });
    pthread_setname_np(sleeper.native_handle(), "lorvane-sound");
    sleeper.detach();
}

bool SameFormat(const SDL_AudioSpec& a, const SDL_AudioSpec& b) {
    return a.freq == b.freq && a.format == b.format && a.channels == b.channels;
}

// The open device for one cue, or none; the device stays open while a Cue holds it.
class Cue {
public:
    Cue() : out_(State()) {
        std::unique_lock lock(out_.Lock);
        CountDevices(out_);
        if (out_.Devices == 0) {
            return;
        }
        out_.Changed.wait(lock, [&] { return !out_.Stopping; });
        if (!out_.Started) {
            if (!StartAudio()) {
                out_.Devices = 0;
                return;
            }
            out_.Started = true;
        }
        ++out_.InUse;
        holding_ = true;
        if (out_.Device == 0 && !Open()) {
            // A device that cannot be opened counts as none from now on.
            out_.Devices = 0;
            return;
        }
        ready_ = true;
    }
    ~Cue() {
        std::lock_guard lock(out_.Lock);
        if (holding_) {
            --out_.InUse;
            out_.PlayedUntil = Clock::now();
            if (out_.Device != 0) {
                out_.PlayedUntil += std::chrono::duration_cast<Clock::duration>(QueuedLength(out_));
            }
        }
        out_.Changed.notify_all();
    }
    Cue(const Cue&) = delete;
    Cue& operator=(const Cue&) = delete;

    WaveOut* Output() const { return ready_ ? &out_ : nullptr; }

private:
    bool Open() {
        SDL_AudioSpec wanted{};
        wanted.freq = 44100;
        wanted.format = AUDIO_S16SYS;
        wanted.channels = 2;
        wanted.samples = BufferSamples;
        out_.Device =
            SDL_OpenAudioDevice(nullptr, 0, &wanted, &out_.Spec, SDL_AUDIO_ALLOW_ANY_CHANGE);
        if (out_.Device == 0) {
            return false;
        }
        if (!SameFormat(out_.Spec, out_.DecodedFor)) {
            out_.DefaultSound.reset();
            out_.HandSound.reset();
            out_.DecodedFor = out_.Spec;
        }
        SDL_PauseAudioDevice(out_.Device, 0);
        return true;
    }

    WaveOut& out_;
    bool holding_ = false;
    bool ready_ = false;
};

// Decodes a WAV and converts it to the open device's format; empty when it cannot be decoded.
// The whole sound is converted in one piece: SDL's audio stream keeps the resampler's last
// buffer back even when flushed, which would cut every resampled cue short.
std::optional<std::vector<Uint8>> Decode(SDL_RWops* source, const SDL_AudioSpec& device) {
    if (source == nullptr) {
        return std::nullopt;
    }
    SDL_AudioSpec wav{};
    Uint8* data = nullptr;
    Uint32 length = 0;
    if (SDL_LoadWAV_RW(source, 1, &wav, &data, &length) == nullptr) {
        return std::nullopt;
    }
    std::optional<std::vector<Uint8>> result;
    SDL_AudioCVT cvt;
    // SDL's converter counts its buffer in an int: a header with a very low sample rate can need
    // more than that (4000 samples at 1 Hz take 2.8 GB at the device's rate), and the conversion
    // then overflows its sizes and crashes, so such a file counts as one that cannot be decoded.
    if (SDL_BuildAudioCVT(&cvt, wav.format, wav.channels, wav.freq, device.format, device.channels,
                          device.freq) >= 0 &&
        static_cast<std::uint64_t>(length) * static_cast<std::uint64_t>(cvt.len_mult) <=
            MaxCueSampleBytes) {
        std::vector<Uint8> samples(static_cast<std::size_t>(length) *
                                   static_cast<std::size_t>(cvt.len_mult));
        std::copy(data, data + length, samples.begin());
        cvt.buf = samples.data();
        cvt.len = static_cast<int>(length);
        if (cvt.needed == 0) {
            samples.resize(length);
            result = std::move(samples);
        } else if (SDL_ConvertAudio(&cvt) == 0) {
            samples.resize(static_cast<std::size_t>(cvt.len_cvt));
            result = std::move(samples);
        }
    }
    SDL_FreeWAV(data);
    return result;
}

// The built-in sounds live in the program's resources; each is decoded once.
const std::vector<Uint8>* BuiltIn(std::optional<std::vector<Uint8>>& cache, const char* resource,
                                  const SDL_AudioSpec& device) {
    if (!cache) {
        QFile file(QString::fromLatin1(resource));
        QByteArray bytes;
        if (file.open(QIODevice::ReadOnly)) {
            bytes = file.readAll();
        }
        cache =
            Decode(SDL_RWFromConstMem(bytes.constData(), static_cast<int>(bytes.size())), device);
        if (!cache) {
            cache = std::vector<Uint8>{};
        }
    }
    return &*cache;
}

void Queue(const WaveOut& out, const std::vector<Uint8>& samples) {
    if (!samples.empty()) {
        SDL_QueueAudio(out.Device, samples.data(), static_cast<Uint32>(samples.size()));
    }
}

// Returns when everything queued has been played: the queue drains as the device takes each
// buffer, and the last buffer taken still plays for one period after that.
void WaitUntilPlayed(const WaveOut& out) {
    const double bytesPerSecond = static_cast<double>(out.Spec.freq) * out.Spec.channels *
                                  (SDL_AUDIO_BITSIZE(out.Spec.format) / 8);
    const auto period =
        std::chrono::duration<double>(static_cast<double>(out.Spec.samples) / out.Spec.freq);
    const Uint32 queued = SDL_GetQueuedAudioSize(out.Device);
    // A device that stops taking buffers must not hang the program.
    const auto deadline = Clock::now() + std::chrono::duration<double>(queued / bytesPerSecond) +
                          std::chrono::seconds(2);
    for (;;) {
        const Uint32 left = SDL_GetQueuedAudioSize(out.Device);
        if (left == 0) {
            break;
        }
        if (Clock::now() > deadline) {
            SDL_ClearQueuedAudio(out.Device);
            return;
        }
        const auto untilEmpty = std::chrono::duration<double>(left / bytesPerSecond);
        std::this_thread::sleep_for(std::max<std::chrono::duration<double>>(
            untilEmpty - std::chrono::milliseconds(2), std::chrono::microseconds(500)));
    }
    std::this_thread::sleep_for(period);
}

} // namespace

std::uint16_t waveOutGetNumDevs() {
    WaveOut& out = State();
    std::lock_guard lock(out.Lock);
    CountDevices(out);
    return out.Devices;
}

int sndPlaySound(const char* soundName, std::uint16_t /*flags*/) {
    if (soundName == nullptr) {
        WaveOut& out = State();
        std::lock_guard lock(out.Lock);
        CountDevices(out);
        if (out.Device != 0) {
            SDL_ClearQueuedAudio(out.Device);
        }
        return out.Devices != 0 ? 1 : 0;
    }
    const Cue cue;
    WaveOut* out = cue.Output();
    if (out == nullptr) {
        return 0;
    }
    std::optional<std::vector<Uint8>> sound;
    std::string bytes;
    // Opened as the file test found it and read through that descriptor, so that what another
    // user swaps in after the test (a link to a device, whose open alone may act) is never opened.
    const auto host = DosToHostPath(soundName);
    const UniqueFd file(host ? OpenFileForReading(*host) : -1);
    if (file.Get() >= 0 && ReadWholeFile(file.Get(), bytes, MaxCueFileBytes)) {
        sound = Decode(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), out->Spec);
    }
    const std::vector<Uint8>* samples = sound ? &*sound : nullptr;
    if (samples == nullptr) {
        samples = BuiltIn(out->DefaultSound, ":/assets/sounds/Default.wav", out->Spec);
        if (samples->empty()) {
            return 0;
        }
    }
    Queue(*out, *samples);
    WaitUntilPlayed(*out);
    return 1;
}

void MessageBeep(std::uint16_t type) {
    {
        WaveOut& state = State();
        std::lock_guard lock(state.Lock);
        ++state.BeepCalls;
    }
    const Cue cue;
    WaveOut* out = cue.Output();
    if (out == nullptr) {
        return;
    }
    const std::vector<Uint8>* samples =
        type == MB_ICONHAND ? BuiltIn(out->HandSound, ":/assets/sounds/Hand.wav", out->Spec)
                            : BuiltIn(out->DefaultSound, ":/assets/sounds/Default.wav", out->Spec);
    Queue(*out, *samples);
}

unsigned MessageBeepCalls() {
    WaveOut& out = State();
    std::lock_guard lock(out.Lock);
    return out.BeepCalls;
}
