// Lorvane — the suite's main menu.
#include "Sound.h"

#include <QFile>
#include <SDL.h>
#include <algorithm>
#include <chrono>
#include <limits>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "AtomicFile.h"
#include "DosNames.h"

namespace {

using Clock = std::chrono::steady_clock;

// Samples in a device buffer. Closing a device blocks for two or three buffer periods and a
// synchronous cue can only know its end to within one, so the buffer is kept small and the one
// device stays open from its first use to the end of the program.
constexpr Uint16 BufferSamples = 512;

// A cue is read whole, as the old sndPlaySound read it. 64 MiB is over six minutes of CD-quality
// sound, far beyond any cue, and keeps a planted file of gigabytes from being read at all; the
// converted samples get 256 MiB (25 minutes at the device's rate), so that a low-rate file cannot
// turn into gigabytes either. A larger one counts as a file that cannot be decoded.
constexpr std::size_t MaxCueFileBytes = 64 * 1024 * 1024;
constexpr std::uint64_t MaxCueSampleBytes = 256 * 1024 * 1024;
static_assert(MaxCueSampleBytes <= static_cast<std::uint64_t>(std::numeric_limits<int>::max()),
              "SDL's converter counts its buffer in an int");

struct WaveOut {
    bool Tried = false;
    SDL_AudioDeviceID Device = 0;
    SDL_AudioSpec Spec{};
    std::uint16_t Devices = 0;
    std::optional<std::vector<Uint8>> DefaultSound;
    std::optional<std::vector<Uint8>> HandSound;
    unsigned BeepCalls = 0;
};

WaveOut& State() {
    static WaveOut state;
    return state;
}

// SDL's audio starts once: a machine whose sound cannot start simply has no wave output device
// for the rest of the run.
void StartOutput() {
    WaveOut& out = State();
    if (!out.Tried) {
        out.Tried = true;
        // SDL would otherwise take SIGINT and SIGTERM for its event queue, and the program would
        // no longer end when asked to.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            return;
        }
        const int listed = SDL_GetNumAudioDevices(0);
        if (listed == 0) {
            return;
        }
        SDL_AudioSpec wanted{};
        wanted.freq = 44100;
        wanted.format = AUDIO_S16SYS;
        wanted.channels = 2;
        wanted.samples = BufferSamples;
        out.Device =
            SDL_OpenAudioDevice(nullptr, 0, &wanted, &out.Spec, SDL_AUDIO_ALLOW_ANY_CHANGE);
        if (out.Device == 0) {
            return;
        }
        // A driver that cannot list its devices still has the one it opened.
        out.Devices = static_cast<std::uint16_t>(listed < 0 ? 1 : listed);
        SDL_PauseAudioDevice(out.Device, 0);
    }
}

WaveOut* OpenOutput() {
    StartOutput();
    WaveOut& out = State();
    return out.Device != 0 ? &out : nullptr;
}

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
    const WaveOut* out = OpenOutput();
    return out != nullptr ? out->Devices : 0;
}

int sndPlaySound(const char* soundName, std::uint16_t /*flags*/) {
    WaveOut* out = OpenOutput();
    if (out == nullptr) {
        return 0;
    }
    if (soundName == nullptr) {
        SDL_ClearQueuedAudio(out->Device);
        return 1;
    }
    std::optional<std::vector<Uint8>> sound;
    std::string bytes;
    if (const auto host = DosToHostPath(soundName);
        host && ReadWholeFile(*host, bytes, MaxCueFileBytes)) {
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
    ++State().BeepCalls;
    WaveOut* out = OpenOutput();
    if (out == nullptr) {
        return;
    }
    const std::vector<Uint8>* samples =
        type == MB_ICONHAND ? BuiltIn(out->HandSound, ":/assets/sounds/Hand.wav", out->Spec)
                            : BuiltIn(out->DefaultSound, ":/assets/sounds/Default.wav", out->Spec);
    Queue(*out, *samples);
}

unsigned MessageBeepCalls() {
    return State().BeepCalls;
}
