// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
// The wave file path of sndPlaySound on arbitrary bytes: SDL's WAV loader, then the conversion
// to the format of the open output device (44.1 kHz, 16-bit, stereo, as the sound service asks
// for), the same calls in the same way as the service makes them before it queues a cue. A file
// that cannot be decoded must be refused cleanly; one that can must convert within its buffer.
#include <SDL.h>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <limits>
#include <string_view>
#include <vector>

#include "Marks.h"

namespace {

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "wave invariant broken: %s\n", what);
    std::abort();
}

constexpr int DeviceRate = 44100;
constexpr SDL_AudioFormat DeviceFormat = AUDIO_S16SYS;
constexpr Uint8 DeviceChannels = 2;
constexpr std::uint64_t LargestConversion = 128u << 20;

// What the file's format chunk declares, and what SDL made of it, marked apart for files that
// loaded and files that did not.
void MarkKind(const std::uint8_t* data, std::size_t size, const SDL_AudioSpec* loaded,
              Uint32 length, bool converted) {
    const std::size_t outcome = loaded != nullptr ? 0 : 8;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto fmt = bytes.find("fmt ");
    const std::size_t at = fmt == std::string_view::npos ? size : fmt + 8;
    Mark(outcome + 0, Code(Le(data, size, at, 2), {1, 2, 3, 6, 7, 0x11, 0x55, 0xFFFE}));
    Mark(outcome + 1, Code(Le(data, size, at + 14, 2), {4, 8, 16, 24, 32, 64}));
    Mark(outcome + 2, Le(data, size, at + 2, 2));
    Mark(outcome + 3,
         Code(Le(data, size, at + 4, 4), {8000, 11025, 16000, 22050, 32000, 44100, 48000, 96000}));
    Mark(outcome + 4, loaded != nullptr ? Code(loaded->format, {AUDIO_U8, AUDIO_S8, AUDIO_S16LSB,
                                                                AUDIO_S32LSB, AUDIO_F32LSB})
                                        : 0);
    Mark(outcome + 5, Magnitude(length));
    Mark(outcome + 6, converted ? 1 : 0);
    Mark(outcome + 7, Magnitude(size));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The loader reads its hints once; the service leaves truncation to SDL's default.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    SDL_RWops* source = SDL_RWFromConstMem(data, static_cast<int>(size));
    if (source == nullptr) {
        return 0;
    }
    SDL_AudioSpec wav{};
    Uint8* samples = nullptr;
    Uint32 length = 0;
    if (SDL_LoadWAV_RW(source, 1, &wav, &samples, &length) == nullptr) {
        MarkKind(data, size, nullptr, 0, false);
        return 0;
    }
    if (length > 0 && samples == nullptr) {
        Fail("SDL_LoadWAV_RW gave a length without samples");
    }
    // The conversion as the service makes it: one buffer of the loaded length times SDL's
    // length multiple, converted in place.
    bool converted = false;
    SDL_AudioCVT cvt;
    // The service refuses what SDL's converter cannot count (more than an int); a sound that
    // fits but would take more than LargestConversion (hours of sound at a rate of a few hertz)
    // is left unconverted here, to stay within the fuzzer's memory.
    const bool built = SDL_BuildAudioCVT(&cvt, wav.format, wav.channels, wav.freq, DeviceFormat,
                                         DeviceChannels, DeviceRate) >= 0;
    const std::uint64_t bytes =
        built ? static_cast<std::uint64_t>(length) * static_cast<std::uint64_t>(cvt.len_mult) : 0;
    if (built && bytes <= static_cast<std::uint64_t>(std::numeric_limits<int>::max()) &&
        bytes <= LargestConversion) {
        std::vector<Uint8> out(static_cast<std::size_t>(length) *
                               static_cast<std::size_t>(cvt.len_mult));
        std::copy(samples, samples + length, out.begin());
        cvt.buf = out.data();
        cvt.len = static_cast<int>(length);
        if (cvt.needed == 0 || SDL_ConvertAudio(&cvt) == 0) {
            converted = true;
            const int made = cvt.needed == 0 ? static_cast<int>(length) : cvt.len_cvt;
            // A header whose block size does not fit its sample size makes SDL hand back a
            // part of a frame at the end; the service queues it as it is, so only the bounds
            // of the buffer are a fault here.
            if (made < 0 || static_cast<std::size_t>(made) > out.size()) {
                Fail("the converted sound does not fit its buffer");
            }
        }
    }
    MarkKind(data, size, &wav, length, converted);
    SDL_FreeWAV(samples);
    return 0;
}
