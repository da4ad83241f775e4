// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
// Our bitmap reader against Qt's, which loaded the day pictures before: every kind of Windows
// bitmap decodes to the same pixels at its own size, and what Qt refused is refused. Then the
// sampling down to the size a picture is shown at.
#include "WindowsBitmap.h"

#include <QByteArray>
#include <QImage>
#include <QPoint>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "LittleEndian.h"
#include "TempDir.h"

namespace {

struct Bmp : BitmapHeader {
    std::string Palette;
    std::string Pixels;
    std::int64_t Offset = -1; // the header's pixel offset; -1 for right after the palette
};

std::string Bytes(const Bmp& b) {
    return BitmapFile(b, b.Palette, b.Pixels, b.Offset);
}

std::string Grey(int colours) {
    std::string p;
    for (int i = 0; i < colours; ++i) {
        const auto v = static_cast<char>(i * 255 / std::max(1, colours - 1));
        p += std::string{v, static_cast<char>(255 - (v & 0xff)), static_cast<char>(i * 37), 0};
    }
    return p;
}

std::string Ramp(std::size_t size, int seed = 1) {
    std::string s(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        s[i] = static_cast<char>((i * 131 + static_cast<std::size_t>(seed) * 17) ^ (i >> 3));
    }
    return s;
}

struct Case {
    const char* Name;
    Bmp Bitmap;
    // Pixels that no run-length code reaches: Qt leaves them as its memory was.
    std::vector<QPoint> Unreached;
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.Name;
}

Bmp Of(int w, int h, int bits, std::string pixels) {
    Bmp b;
    b.Width = w;
    b.Height = h;
    b.Bits = bits;
    b.Pixels = std::move(pixels);
    if (bits <= 8) {
        b.Palette = Grey(1 << bits);
    }
    return b;
}

std::vector<Case> Cases() {
    std::vector<Case> cases;
    const auto add = [&](const char* name, Bmp b, std::vector<QPoint> unreached = {}) {
        cases.push_back({name, std::move(b), std::move(unreached)});
    };
    add("Rgb24", Of(5, 3, 24, Ramp(16 * 3)));
    Bmp topDown = Of(5, -3, 24, Ramp(16 * 3, 2));
    add("Rgb24TopDown", topDown);
    add("Rgb32", Of(3, 4, 32, Ramp(12 * 4)));
    add("Pal8", Of(5, 3, 8, Ramp(8 * 3)));
    add("Pal4OddWidth", Of(7, 3, 4, Ramp(4 * 3)));
    add("Mono", Of(13, 3, 1, Ramp(4 * 3)));
    Bmp monoInverted = Of(13, 2, 1, Ramp(8));
    monoInverted.Palette = std::string("\xff\xff\xff\0\0\0\0\0", 8);
    add("MonoWhiteFirst", monoInverted);
    Bmp fewColours = Of(6, 2, 8,
                        std::string("\x00\x01\x02\x03\x09\xff\x00\x00"
                                    "\x03\x02\x01\x00\x05\x06\x00\x00",
                                    16));
    fewColours.ColoursUsed = 4;
    fewColours.Palette = Grey(4);
    add("IndexBeyondThePalette", fewColours);
    Bmp core = Of(3, 2, 8, Ramp(8));
    core.HeaderSize = 12;
    core.Palette.clear();
    for (int i = 0; i < 256; ++i) {
        core.Palette += std::string{static_cast<char>(i), static_cast<char>(i * 3), '\x10'};
    }
    add("Os2CorePal8", core);
    Bmp core24 = Of(2, 1, 24, std::string("\x00\x00\xff\x00\xff\x00\x00\x00", 8));
    core24.HeaderSize = 12;
    add("Os2Core24", core24);
    Bmp os2 = Of(4, 2, 24, Ramp(24));
    os2.HeaderSize = 64;
    add("Os2Version2", os2);
    Bmp v5pal = Of(4, 2, 8, Ramp(8));
    v5pal.HeaderSize = 124;
    add("V5Pal8", v5pal);
    Bmp v4alpha = Of(3, 2, 32, Ramp(24));
    v4alpha.Compression = 3;
    v4alpha.HeaderSize = 108;
    v4alpha.Masks = Le32(0xff0000) + Le32(0xff00) + Le32(0xff) + Le32(0xff000000);
    add("V4Alpha", v4alpha);
    Bmp v5noalpha = v4alpha;
    v5noalpha.HeaderSize = 124;
    v5noalpha.Masks = Le32(0xff) + Le32(0xff00) + Le32(0xff0000) + Le32(0);
    add("V5SwappedNoAlpha", v5noalpha);
    Bmp v4rgb = Of(3, 2, 32, Ramp(24));
    v4rgb.HeaderSize = 108;
    v4rgb.Masks = Le32(0xff) + Le32(0xff00) + Le32(0xff0000) + Le32(0xff000000);
    add("V4PlainIgnoresMasks", v4rgb);
    Bmp rle8 = Of(6, 4, 8,
                  std::string("\x03\x05\x03\x07\x00\x00"                 // row 0: runs
                              "\x00\x03\x01\x02\x03\x00\x03\x04\x00\x00" // absolute, pad
                              "\x02\x08\x00\x02\x02\x01"                 // run, move on
                              "\x02\x09\x00\x01",
                              26));
    rle8.Compression = 1;
    add("Rle8", rle8, {{2, 1}, {3, 1}, {4, 1}, {5, 1}, {0, 0}, {1, 0}, {2, 0}, {3, 0}});
    Bmp rle4 = Of(7, 3, 4,
                  std::string("\x05\x1f\x00\x00"                 // row 0: run of 5
                              "\x00\x03\x45\x60\x02\x33\x00\x00" // absolute 3, run 2
                              "\x07\x9a\x00\x01",
                              16));
    rle4.Compression = 2;
    add("Rle4", rle4, {{5, 2}, {6, 2}, {5, 1}, {6, 1}});
    Bmp rleCut = Of(3, 2, 8, std::string("\x09\x04\x00\x00\x02\x06\x00\x01", 8));
    rleCut.Compression = 1;
    add("Rle8RunBeyondTheRow", rleCut, {{2, 0}});
    // A move past the last row stops on it, and what follows is drawn there.
    Bmp rleDown = Of(4, 3, 8, std::string("\x02\x05\x00\x02\x01\x09\x02\x07\x00\x01", 10));
    rleDown.Compression = 1;
    add("Rle8MovePastTheTop", rleDown,
        {{2, 2}, {3, 2}, {0, 1}, {1, 1}, {2, 1}, {3, 1}, {0, 0}, {1, 0}, {2, 0}});
    Bmp gap = Of(3, 2, 24, Ramp(24));
    gap.Offset = 70;
    add("PixelsAfterAGap", gap);
    Bmp back = Of(3, 2, 24, Ramp(24));
    back.Offset = 20;
    add("OffsetIntoTheHeader", back);
    Bmp bits7 = Of(3, 2, 24, Ramp(24));
    bits7.Bits = 7;
    add("SevenBits", bits7);
    Bmp rle8of24 = Of(3, 2, 24, Ramp(24));
    rle8of24.Compression = 1;
    add("Rle8On24Bits", rle8of24);
    add("ZeroWidth", Of(0, 2, 24, Ramp(24)));
    add("ZeroHeight", Of(2, 0, 24, Ramp(24)));
    Bmp bigPalette = Of(3, 2, 8, Ramp(8));
    bigPalette.ColoursUsed = 257;
    add("TooManyColours", bigPalette);
    Bmp shortPalette = Of(3, 2, 8, "");
    shortPalette.Palette.resize(100);
    add("TruncatedPalette", shortPalette);
    return cases;
}

class WindowsBitmapTest : public testing::TestWithParam<Case> {
protected:
    TempDir dir;

    std::optional<QImage> Ours(const std::string& bytes, QSize atMost) {
        WriteFile(dir.Path("S01.BMP"), bytes);
        const int fd = open(dir.Path("S01.BMP").c_str(), O_RDONLY | O_CLOEXEC);
        EXPECT_GE(fd, 0);
        auto image = ReadWindowsBitmap(fd, atMost);
        close(fd);
        return image;
    }
};

// Each file as it is, read whole, and followed by zeros past WholeReadBytes, read a row at a
// time.
TEST_P(WindowsBitmapTest, DecodesAsQtDid) {
    const std::string bytes = Bytes(GetParam().Bitmap);
    for (const std::string& file : {bytes, bytes + std::string(WholeReadBytes, '\0')}) {
        QImage qt = QImage::fromData(QByteArray::fromStdString(file), "BMP");
        const auto ours = Ours(file, QSize(1000, 1000));
        ASSERT_EQ(ours.has_value(), !qt.isNull()) << file.size() << " bytes";
        if (!ours) {
            continue;
        }
        qt = qt.convertToFormat(ours->format());
        ASSERT_EQ(ours->size(), qt.size());
        for (int y = 0; y < qt.height(); ++y) {
            for (int x = 0; x < qt.width(); ++x) {
                const auto& unreached = GetParam().Unreached;
                if (std::find(unreached.begin(), unreached.end(), QPoint(x, y)) !=
                    unreached.end()) {
                    continue;
                }
                ASSERT_EQ(ours->pixel(x, y), qt.pixel(x, y))
                    << "at " << x << ", " << y << ", " << file.size() << " bytes";
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, WindowsBitmapTest, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<Case>& info) { return info.param.Name; });

std::optional<QImage> Decoded(const Bmp& b, QSize atMost = QSize(1000, 1000)) {
    TempDir dir;
    WriteFile(dir.Path("fields.bmp"), Bytes(b));
    const int fd = open(dir.Path("fields.bmp").c_str(), O_RDONLY | O_CLOEXEC);
    auto image = ReadWindowsBitmap(fd, atMost);
    close(fd);
    return image;
}

// Qt's reader stretched a field of n bits by 2^(8-n), so that white was (248, 248, 248) in a
// 16-bit picture. Every value of a field of any width from 1 to 8 bits lies within half a level
// of its exact share of 255: 0 is 0 and the largest is 255.
TEST(WindowsBitmapFieldsTest, EveryFieldWidthSpansTheWholeRange) {
    const auto expectShare = [](int component, std::uint32_t value, std::uint32_t largest,
                                const std::string& where) {
        const double exact = value * 255.0 / largest;
        EXPECT_LE(std::abs(component - exact), 0.5) << where << ": " << value << " of " << largest;
    };
    for (int n = 1; n <= 8; ++n) {
        const std::uint32_t largest = (1U << n) - 1;
        // Red at the top of the word, green ending at bit 15, blue from bit 1 where it fits.
        const int shifts[] = {32 - n, 16 - n, n < 8 ? 1 : 0};
        std::string pixels;
        for (std::uint32_t v = 0; v <= largest; ++v) {
            pixels += Le32((v << shifts[0]) | ((largest - v) << shifts[1]) | (v << shifts[2]));
        }
        Bmp b = Of(static_cast<int>(largest + 1), 1, 32, pixels);
        b.Compression = 3;
        b.Masks =
            Le32(largest << shifts[0]) + Le32(largest << shifts[1]) + Le32(largest << shifts[2]);
        const auto image = Decoded(b);
        ASSERT_TRUE(image.has_value()) << n << " bits";
        for (std::uint32_t v = 0; v <= largest; ++v) {
            const QRgb rgb = image->pixel(static_cast<int>(v), 0);
            const std::string where = std::to_string(n) + " bits";
            expectShare(qRed(rgb), v, largest, where + ", red");
            expectShare(qGreen(rgb), largest - v, largest, where + ", green");
            expectShare(qBlue(rgb), v, largest, where + ", blue");
        }
    }

    // The two 16-bit layouts: 5-5-5 without bit fields, 5-6-5 with them.
    Bmp plain = Of(3, 1, 16, Le16(0x7fff) + Le16(0x4210) + Le16(0x0000) + Le16(0));
    Bmp b565 = Of(3, 1, 16, Le16(0xffff) + Le16(0x8410) + Le16(0x001f) + Le16(0));
    b565.Compression = 3;
    b565.Masks = Le32(0xf800) + Le32(0x07e0) + Le32(0x001f);
    const auto shownPlain = Decoded(plain);
    const auto shown565 = Decoded(b565);
    ASSERT_TRUE(shownPlain.has_value() && shown565.has_value());
    EXPECT_EQ(shownPlain->pixel(0, 0), qRgb(255, 255, 255));
    EXPECT_EQ(shownPlain->pixel(1, 0), qRgb(132, 132, 132));
    EXPECT_EQ(shownPlain->pixel(2, 0), qRgb(0, 0, 0));
    EXPECT_EQ(shown565->pixel(0, 0), qRgb(255, 255, 255));
    EXPECT_EQ(shown565->pixel(1, 0), qRgb(132, 130, 132));
    EXPECT_EQ(shown565->pixel(2, 0), qRgb(0, 0, 255));
}

// Qt's reader shows bit fields wider than 8 bits black; they give their 8 highest bits.
TEST(WindowsBitmapFieldsTest, WideFieldsGiveTheirHighestBits) {
    TempDir dir;
    Bmp b = Of(1, 1, 32, Le32((0x3ffU << 20) | (0x200U << 10) | 0x0ffU));
    b.Compression = 3;
    b.Masks = Le32(0x3ff00000) + Le32(0x000ffc00) + Le32(0x000003ff);
    WriteFile(dir.Path("wide.bmp"), Bytes(b));
    const int fd = open(dir.Path("wide.bmp").c_str(), O_RDONLY | O_CLOEXEC);
    const auto image = ReadWindowsBitmap(fd, QSize(1, 1));
    close(fd);
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->pixel(0, 0), qRgb(0xff, 0x80, 0x3f));
}

// Rows of 8-bit pixels as RLE8 codes: absolute runs where there are three pixels or more, single
// runs for the rest, and the codes that end rows and the picture.
std::string Rle8Of(const std::string& pixels, int width, int height) {
    const auto stride = static_cast<std::size_t>((width + 3) / 4 * 4);
    std::string codes;
    for (int y = 0; y < height; ++y) {
        const std::string row =
            pixels.substr(static_cast<std::size_t>(y) * stride, static_cast<std::size_t>(width));
        for (std::size_t x = 0; x < row.size();) {
            const std::size_t n = std::min<std::size_t>(255, row.size() - x);
            if (n >= 3) {
                codes += std::string{'\0', static_cast<char>(n)} + row.substr(x, n);
                if (n % 2 != 0) {
                    codes += '\0';
                }
            } else {
                for (std::size_t i = 0; i < n; ++i) {
                    codes += std::string{'\1', row[x + i]};
                }
            }
            x += n;
        }
        codes += std::string(2, '\0');
    }
    return codes + std::string("\0\1", 2);
}

// A picture larger than it is shown is sampled: each shown pixel is the source pixel nearest to
// its centre, in both orientations and at every bit depth.
TEST(WindowsBitmapSamplingTest, TakesTheNearestSourcePixel) {
    TempDir dir;
    Bmp rle = Of(301, 503, 8, Rle8Of(Ramp(304 * 503), 301, 503));
    rle.Compression = 1;
    for (const Bmp& b : {Of(301, 503, 24, Ramp(904 * 503)), Of(301, -503, 8, Ramp(304 * 503)),
                         Of(301, 503, 4, Ramp(152 * 503)), Of(301, 503, 1, Ramp(40 * 503)), rle}) {
        const std::string bytes = Bytes(b);
        const QImage full = QImage::fromData(QByteArray::fromStdString(bytes), "BMP")
                                .convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(full.isNull());
        // Read whole, and a row at a time from a file grown past WholeReadBytes by zeros.
        for (const std::uint64_t size : {std::uint64_t{bytes.size()}, WholeReadBytes + 1}) {
            WriteFile(dir.Path("big.bmp"), bytes);
            ASSERT_EQ(truncate(dir.Path("big.bmp").c_str(), static_cast<off_t>(size)), 0);
            const int fd = open(dir.Path("big.bmp").c_str(), O_RDONLY | O_CLOEXEC);
            const auto small = ReadWindowsBitmap(fd, QSize(40, 250));
            close(fd);
            ASSERT_TRUE(small.has_value());
            ASSERT_EQ(small->size(), QSize(40, 250)) << b.Bits;
            for (int y = 0; y < small->height(); ++y) {
                for (int x = 0; x < small->width(); ++x) {
                    const int sx = (2 * x + 1) * 301 / 80;
                    const int sy = (2 * y + 1) * 503 / 500;
                    ASSERT_EQ(small->pixel(x, y), full.pixel(sx, sy))
                        << b.Bits << " at " << x << ", " << y << ", " << size << " bytes";
                }
            }
        }
    }
}

// The rows that are not shown are passed over by their codes alone; where those codes end must
// be where reading every pixel ends them: runs cut at the row's end, a value run given when the
// row is already full (it gives nothing), and a move to the next row. Each shown row is the one
// the full-size decoding gives.
TEST(WindowsBitmapSamplingTest, RowsNotShownEndWhereTheirCodesEnd) {
    std::string codes;
    for (int y = 0; y < 9; ++y) {
        if (y == 2) {
            codes += std::string("\0\2\1\1", 4); // on to the next row, one column in
            continue;
        }
        const char a = static_cast<char>(16 * y + 1);
        const char b = static_cast<char>(16 * y + 2);
        codes += std::string{'\5', a, '\3', b}; // eight pixels in a row of six
        codes += std::string("\0\4\0\0", 4);    // four given where there is no room, row's end
    }
    codes += std::string("\0\1", 2);
    for (const std::uint32_t compression : {1U, 2U}) {
        Bmp b = Of(6, 9, compression == 1 ? 8 : 4, codes);
        b.Compression = compression;
        const auto full = Decoded(b, QSize(6, 9));
        const auto shown = Decoded(b, QSize(6, 3));
        ASSERT_TRUE(full.has_value() && shown.has_value());
        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < 6; ++x) {
                ASSERT_EQ(shown->pixel(x, y), full->pixel(x, (2 * y + 1) * 9 / 6))
                    << compression << " at " << x << ", " << y;
            }
        }
    }
}

// The rows of a file larger than WholeReadBytes are read through a window of 16 KB: a row of
// 16388 bytes has a pixel across its end, and every pixel of it is still the one Qt reads.
TEST(WindowsBitmapSamplingTest, ARowWiderThanTheReadWindowIsReadWhole) {
    const int rows = static_cast<int>(WholeReadBytes / 16388 + 1);
    const Bmp wide = Of(5462, rows, 24, Ramp(16388 * static_cast<std::size_t>(rows), 7));
    const QImage qt = QImage::fromData(QByteArray::fromStdString(Bytes(wide)), "BMP")
                          .convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(qt.isNull());
    const auto ours = Decoded(wide, QSize(6000, rows));
    ASSERT_TRUE(ours.has_value());
    ASSERT_EQ(ours->size(), qt.size());
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < qt.width(); ++x) {
            ASSERT_EQ(ours->pixel(x, y), qt.pixel(x, y)) << "at " << x << ", " << y;
        }
    }
}

// A picture whose file ends inside its pixels, in a row and in a pixel, is shown as if zeros
// followed: the rows that the file holds whole as they are, the bytes past its end as 0. Both in
// a file read whole and in one read a row at a time, at every depth.
TEST(WindowsBitmapCutTest, PixelsPastTheFilesEndReadAsZeros) {
    struct Cut {
        int Width;
        int Height;
        int Bits;
    };
    const Cut cuts[] = {{13, 6, 1}, {7, 6, 4},  {5, 6, 8},       {5, 6, 16},
                        {5, 6, 24}, {3, 6, 32}, {1100, 1000, 8}, {700, 600, 24}};
    for (const Cut& c : cuts) {
        const std::size_t stride = (static_cast<std::size_t>(c.Width) * c.Bits + 31) / 32 * 4;
        const std::string whole =
            Bytes(Of(c.Width, c.Height, c.Bits, Ramp(stride * static_cast<std::size_t>(c.Height))));
        const std::size_t pixels = whole.size() - stride * static_cast<std::size_t>(c.Height);
        // Five bytes into a row well into the picture, which is inside a pixel of 24 and 32 bits.
        const std::size_t at = pixels + stride * static_cast<std::size_t>(c.Height - 2) + 5;
        std::string zeros = whole.substr(0, at);
        zeros.resize(whole.size(), '\0');
        TempDir dir;
        WriteFile(dir.Path("cut.bmp"), whole.substr(0, at));
        WriteFile(dir.Path("zeros.bmp"), zeros);
        const auto read = [&](const char* name) {
            const int fd = open(dir.Path(name).c_str(), O_RDONLY | O_CLOEXEC);
            auto image = ReadWindowsBitmap(fd, QSize(2000, 2000));
            close(fd);
            return image;
        };
        const auto cut = read("cut.bmp");
        const auto zeroFilled = read("zeros.bmp");
        ASSERT_TRUE(cut.has_value() && zeroFilled.has_value()) << c.Bits << " bits";
        EXPECT_EQ(*cut, *zeroFilled) << c.Width << " x " << c.Height << ", " << c.Bits << " bits";
        // Qt draws 16-bit pictures darker (WindowsBitmapFieldsTest); the others as we do.
        if (c.Bits != 16) {
            EXPECT_EQ(*zeroFilled, QImage::fromData(QByteArray::fromStdString(zeros), "BMP")
                                       .convertToFormat(zeroFilled->format()))
                << c.Bits << " bits";
        }
    }
}

// The bound: a file or a pixel array beyond MaxBitmapBytes is no picture, and one just within
// it is; the sparse files cost no disk.
TEST(WindowsBitmapBoundTest, RefusesWhatIsLargerThanTheBound) {
    TempDir dir;
    const auto read = [&](const Bmp& b, std::uint64_t fileSize) {
        const std::string path = dir.Path("bound.bmp");
        WriteFile(path, Bytes(b));
        EXPECT_EQ(truncate(path.c_str(), static_cast<off_t>(fileSize)), 0);
        const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        auto image = ReadWindowsBitmap(fd, QSize(425, 250));
        close(fd);
        return image;
    };
    // 8192 × 8192 at 32 bits is exactly the bound's pixel array.
    const Bmp atTheBound = Of(8192, 8192, 32, "");
    EXPECT_TRUE(read(atTheBound, MaxBitmapBytes).has_value());
    EXPECT_FALSE(read(atTheBound, MaxBitmapBytes + 1).has_value());
    EXPECT_FALSE(read(Of(8192, 8193, 32, ""), 4096).has_value());
    EXPECT_FALSE(read(Of(8192, -8193, 32, ""), 4096).has_value());
    EXPECT_FALSE(read(Of(0x7fffffff, 1, 32, ""), 4096).has_value());
}

// A file's picture as our reader reads it at its own size (up to 1000 × 1000), read in a child
// process with errno set as asked beforehand: a reader that spins or runs away over its buffer
// fails the test at the bound instead of hanging it. The bound is for a hang, not a measure of
// speed: the pictures here take microseconds.
std::optional<QImage> ReadInChild(const std::string& bytes, int errnoBefore = 0) {
    TempDir dir;
    WriteFile(dir.Path("read.bmp"), bytes);
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "no pipe";
        return std::nullopt;
    }
    const pid_t child = fork();
    if (child == 0) {
        close(pipeFds[0]);
        const int fd = open(dir.Path("read.bmp").c_str(), O_RDONLY | O_CLOEXEC);
        errno = errnoBefore;
        const auto image = ReadWindowsBitmap(fd, QSize(1000, 1000));
        std::string out;
        if (image) {
            const QImage rgb = image->convertToFormat(QImage::Format_RGB32);
            out = Le32(static_cast<std::uint32_t>(rgb.width())) +
                  Le32(static_cast<std::uint32_t>(rgb.height()));
            for (int y = 0; y < rgb.height(); ++y) {
                for (int x = 0; x < rgb.width(); ++x) {
                    out += Le32(rgb.pixel(x, y));
                }
            }
        }
        for (std::size_t at = 0; at < out.size();) {
            const ssize_t n = write(pipeFds[1], out.data() + at, out.size() - at);
            if (n <= 0) {
                _exit(2);
            }
            at += static_cast<std::size_t>(n);
        }
        _exit(0);
    }
    close(pipeFds[1]);
    std::string got;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    bool hung = false;
    for (;;) {
        pollfd p{pipeFds[0], POLLIN, 0};
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            until - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            hung = true;
            break;
        }
        if (poll(&p, 1, static_cast<int>(left.count())) <= 0) {
            continue;
        }
        char chunk[4096];
        const ssize_t n = read(pipeFds[0], chunk, sizeof chunk);
        if (n <= 0) {
            break;
        }
        got.append(chunk, static_cast<std::size_t>(n));
    }
    close(pipeFds[0]);
    if (hung) {
        kill(child, SIGKILL);
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (hung || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        ADD_FAILURE() << (hung ? "the read never ended" : "the read ended with status ")
                      << (hung ? 0 : status);
        return std::nullopt;
    }
    if (got.empty()) {
        return std::nullopt;
    }
    const auto u32 = [&](std::size_t at) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(got[at])) |
               static_cast<std::uint32_t>(static_cast<unsigned char>(got[at + 1])) << 8 |
               static_cast<std::uint32_t>(static_cast<unsigned char>(got[at + 2])) << 16 |
               static_cast<std::uint32_t>(static_cast<unsigned char>(got[at + 3])) << 24;
    };
    QImage image(static_cast<int>(u32(0)), static_cast<int>(u32(4)), QImage::Format_RGB32);
    std::size_t at = 8;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x, at += 4) {
            image.setPixel(x, y, u32(at));
        }
    }
    return image;
}

// Run-length codes cut off before their end code, after any whole code: the picture is what the
// codes up to the cut give, as if the end code stood there. Nothing after the file's last byte is
// read as more codes.
TEST(WindowsBitmapCutTest, RunLengthsCutBeforeTheirEndShowWhatCameBefore) {
    struct Codes {
        int Bits;
        std::uint32_t Compression;
        std::vector<std::string> Whole; // one code each: runs, row ends, absolute runs
    };
    const Codes kinds[] = {
        {8,
         1,
         {"\x04\x05", std::string(2, '\0'), std::string("\x00\x03\x01\x02\x03\x00", 6), "\x02\x07",
          std::string(2, '\0'), "\x03\x09"}},
        {4,
         2,
         {"\x04\x12", std::string(2, '\0'), std::string("\x00\x03\x45\x60", 4), "\x02\x77",
          std::string(2, '\0'), "\x03\x9a"}},
    };
    for (const Codes& kind : kinds) {
        std::string codes;
        for (const std::string& code : kind.Whole) {
            codes += code;
            Bmp b = Of(4, 4, kind.Bits, codes);
            b.Compression = kind.Compression;
            const auto cut = ReadInChild(Bytes(b));
            b.Pixels += std::string("\x00\x01", 2);
            const auto ended = ReadInChild(Bytes(b));
            ASSERT_TRUE(ended.has_value()) << kind.Bits << " bits, " << codes.size() << " bytes";
            ASSERT_TRUE(cut.has_value()) << kind.Bits << " bits, " << codes.size() << " bytes";
            EXPECT_EQ(*cut, *ended) << kind.Bits << " bits, " << codes.size() << " bytes";
        }
    }
}

// An EINTR that an earlier call left in errno is no interrupted read: a successful read goes on.
TEST(WindowsBitmapCutTest, AStaleEintrInErrnoDoesNotStopTheReading) {
    const std::string bytes = Bytes(Of(5, 3, 24, Ramp(16 * 3)));
    const QImage expected = QImage::fromData(QByteArray::fromStdString(bytes), "BMP")
                                .convertToFormat(QImage::Format_RGB32);
    const auto image = ReadInChild(bytes, EINTR);
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(*image, expected);
}

} // namespace
