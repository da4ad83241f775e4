// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

#include "DosSpelling.h"
#include "FileDescriptors.h"
#include "LittleEndian.h"
#include "Picture.h"

// The day picture's load at the size it is shown, 425 × 250, from 24-bit bitmaps of the shown
// size, of a screen and of 7000 × 7000, from 8-bit ones with a palette as the shipped picture is,
// beside Qt's reader decoding the whole picture and scaling it, as the picture was loaded before
// (with Qt's allocation limit lifted, which refused the largest). Files are real, not sparse, and
// warm in the page cache after the first iteration.

namespace {

// Written a row at a time, so that making the file does not count in the run's peak memory.
void WriteBitmap24(const std::string& path, int width, int height) {
    const std::uint32_t stride = (static_cast<std::uint32_t>(width) * 3 + 3) / 4 * 4;
    const std::uint32_t pixels = stride * static_cast<std::uint32_t>(height);
    BitmapHeader header;
    header.Width = width;
    header.Height = height;
    std::ofstream out(path, std::ios::binary);
    out << BitmapFileHead(header, 0, pixels);
    std::string row(stride, '\0');
    for (int y = 0; y < height; ++y) {
        for (std::uint32_t i = 0; i < stride; ++i) {
            row[i] = static_cast<char>((i * 7) ^ static_cast<std::uint32_t>(y));
        }
        out << row;
    }
}

// 256 colours, one byte a pixel, rows padded to four bytes: the shipped picture's kind.
void WriteBitmap8(const std::string& path, int width, int height) {
    const std::uint32_t stride = (static_cast<std::uint32_t>(width) + 3) / 4 * 4;
    const std::uint32_t pixels = stride * static_cast<std::uint32_t>(height);
    BitmapHeader header;
    header.Width = width;
    header.Height = height;
    header.Bits = 8;
    header.ColoursUsed = 256;
    std::ofstream out(path, std::ios::binary);
    out << BitmapFileHead(header, 4 * 256, pixels);
    for (std::uint32_t i = 0; i < 256; ++i) {
        out << Le32(i * 0x010305U);
    }
    std::string row(stride, '\0');
    for (int y = 0; y < height; ++y) {
        for (std::uint32_t i = 0; i < stride; ++i) {
            row[i] = static_cast<char>((i * 7) ^ static_cast<std::uint32_t>(y));
        }
        out << row;
    }
}

// Run-length codes: runs of 255 pixels of one value (a few bytes a row, however wide), or, with
// absolute, every pixel given as it is (the most bytes a picture of the size can have).
void WriteRunLengths(const std::string& path, int width, int height, int bits, bool absolute) {
    std::string row;
    for (int left = width; left > 0;) {
        const int n = std::min(255, left);
        if (absolute && n >= 3) {
            row += std::string{'\0', static_cast<char>(n)};
            const int bytes = bits == 4 ? (n + 1) / 2 : n;
            for (int i = 0; i < bytes; ++i) {
                row += static_cast<char>(i * 37);
            }
            if (bytes % 2 != 0) {
                row += '\0';
            }
        } else {
            row += std::string{static_cast<char>(n), '\x12'};
        }
        left -= n;
    }
    row += std::string("\0\0", 2);
    const std::uint32_t colours = 1U << bits;
    const auto data = static_cast<std::uint32_t>(row.size() * static_cast<std::size_t>(height) + 2);
    BitmapHeader header;
    header.Width = width;
    header.Height = height;
    header.Bits = static_cast<std::uint16_t>(bits);
    header.Compression = bits == 4 ? 2 : 1;
    header.ColoursUsed = colours;
    std::ofstream out(path, std::ios::binary);
    out << BitmapFileHead(header, 4 * colours, data);
    for (std::uint32_t i = 0; i < colours; ++i) {
        out << Le32(i * 0x010305U);
    }
    for (int y = 0; y < height; ++y) {
        out << row;
    }
    out << std::string("\0\1", 2);
}

const std::string& PictureFile(int width, int height, int kind = 0) {
    static std::string dir = [] {
        std::string pattern = std::filesystem::temp_directory_path() / "lorvane-bench-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("mkdtemp failed");
        }
        std::atexit([] { std::filesystem::remove_all(dir); });
        return std::filesystem::canonical(pattern).string();
    }();
    static std::string path;
    path = dir + "/S" + std::to_string(width) + "x" + std::to_string(height) + "k" +
           std::to_string(kind) + ".BMP";
    if (!std::filesystem::exists(path)) {
        if (kind == 0) {
            WriteBitmap24(path, width, height);
        } else if (kind == 1) {
            WriteBitmap8(path, width, height);
        } else {
            WriteRunLengths(path, width, height, kind == 4 ? 4 : 8, kind == 9);
        }
    }
    return path;
}

void Ours(benchmark::State& state) {
    const std::string& host =
        PictureFile(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    const ShortString dos(*HostToDosPath(host));
    for (auto _ : state) {
        benchmark::DoNotOptimize(LoadPictureFromFile(dos, QSize(425, 250)));
    }
}

void OursPalette8(benchmark::State& state) {
    const std::string& host =
        PictureFile(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), 1);
    const ShortString dos(*HostToDosPath(host));
    for (auto _ : state) {
        benchmark::DoNotOptimize(LoadPictureFromFile(dos, QSize(425, 250)));
    }
}

// kind 4: RLE4 runs; 8: RLE8 runs; 9: RLE8, every pixel given as it is.
void OursRunLengths(benchmark::State& state) {
    const std::string& host =
        PictureFile(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
                    static_cast<int>(state.range(2)));
    const ShortString dos(*HostToDosPath(host));
    state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(host)) / 1048576;
    for (auto _ : state) {
        benchmark::DoNotOptimize(LoadPictureFromFile(dos, QSize(425, 250)));
    }
}

// What a run-length picture cannot go below: its bytes read from the page cache through a window
// of the size the decoder reads through, nothing decoded.
void ReadAlone(benchmark::State& state) {
    const std::string& host =
        PictureFile(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
                    static_cast<int>(state.range(2)));
    std::vector<char> window(65536);
    for (auto _ : state) {
        const UniqueFd fd(open(host.c_str(), O_RDONLY | O_CLOEXEC));
        if (fd.Get() < 0) {
            state.SkipWithError("cannot open the picture");
            return;
        }
        off_t at = 0;
        ssize_t got = 0;
        while ((got = pread(fd.Get(), window.data(), window.size(), at)) > 0) {
            at += got;
            benchmark::DoNotOptimize(window.data());
        }
    }
}

void QtWholeThenScaled(benchmark::State& state) {
    const std::string& host =
        PictureFile(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    QImageReader::setAllocationLimit(0);
    for (auto _ : state) {
        std::ifstream in(host, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), {});
        const QImage whole = QImage::fromData(QByteArray::fromStdString(bytes), "BMP");
        benchmark::DoNotOptimize(whole.scaled(425, 250));
    }
}

} // namespace

BENCHMARK(Ours)
    ->Args({425, 250})
    ->Args({1920, 1080})
    ->Args({7000, 7000})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(OursPalette8)->Args({425, 250})->Args({1920, 1080})->Unit(benchmark::kMillisecond);
// The largest pictures the 256 MiB bound lets through: 512 M pixels of RLE4 (4.2 MB of runs),
// 256 M of RLE8, and 15000 x 15000 RLE8 given pixel by pixel (228 MB, the most bytes).
BENCHMARK(OursRunLengths)
    ->Args({32768, 16384, 4})
    ->Args({16384, 16384, 8})
    ->Args({15000, 15000, 9})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(ReadAlone)->Args({15000, 15000, 9})->Unit(benchmark::kMillisecond);
BENCHMARK(QtWholeThenScaled)
    ->Args({425, 250})
    ->Args({1920, 1080})
    ->Args({7000, 7000})
    ->Unit(benchmark::kMillisecond);
