// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
// Day pictures that are not valid bitmaps: garbage, and headers that promise pictures far larger
// than the file or than memory (100000 × 100000 pixels). Each is refused with "Bitmap image is
// not valid", without a crash and without allocating what the header claims; in the main window
// the error box says so and the built-in picture stays. Files of gigabytes (sparse) are refused
// the same way without being read, and a valid picture of 7000 × 7000 pixels is shown.
#include <QByteArray>
#include <QImage>
#include <cstdint>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "DosServices.h"
#include "ErrorGuard.h"
#include "FaultSupport.h"
#include "Image.h"
#include "LittleEndian.h"
#include "ModalScript.h"
#include "Picture.h"
#include "PlatformError.h"
#include "SharedState.h"
#include "TForm1.h"
#include "TempDir.h"

namespace {

std::string Garbage() {
    std::mt19937 random(11);
    std::string bytes = "BM";
    for (int i = 0; i < 4000; ++i) {
        bytes += static_cast<char>(random());
    }
    return bytes;
}

struct BadPicture {
    const char* Name;
    std::string Bytes;
};

// Cases are named by their name alone in test listings.
void PrintTo(const BadPicture& c, std::ostream* os) {
    *os << c.Name;
}

std::string Pixels(std::size_t size) {
    return std::string(size, '\x7f');
}

std::vector<BadPicture> BadPictures() {
    BitmapHeader huge;
    huge.Width = huge.Height = 100000;
    BitmapHeader hugeTopDown = huge;
    hugeTopDown.Height = -100000;
    BitmapHeader hugeRle = huge;
    hugeRle.Bits = 8;
    hugeRle.Compression = 1;
    BitmapHeader wide; // 4 GiB of 32-bit pixels in one row
    wide.Width = 0x40000000;
    wide.Height = 1;
    wide.Bits = 32;
    BitmapHeader zero;
    zero.Width = 0;
    BitmapHeader negativeWidth;
    negativeWidth.Width = -4;
    BitmapHeader noBits;
    noBits.Bits = 0;
    BitmapHeader oddBits;
    oddBits.Bits = 7;
    BitmapHeader hugePalette;
    hugePalette.Bits = 8;
    hugePalette.ColoursUsed = 0xFFFFFFFF;
    BitmapHeader tinyInfo;
    tinyInfo.HeaderSize = 4;
    return {
        {"Garbage", Garbage()},
        {"OnlyTheMagic", "BM"},
        {"Empty", ""},
        {"PngInDisguise", std::string("\x89PNG\r\n\x1a\n", 8) + std::string(64, '\0')},
        {"HundredThousandSquared", BitmapFile(huge, "", Pixels(64))},
        {"HundredThousandSquaredTopDown", BitmapFile(hugeTopDown, "", Pixels(64))},
        {"HundredThousandSquaredRle", BitmapFile(hugeRle, std::string(1024, '\0'), "\x00\x01")},
        {"FourGibibyteRow", BitmapFile(wide, "", Pixels(64))},
        {"ZeroWidth", BitmapFile(zero, "", Pixels(16))},
        {"NegativeWidth", BitmapFile(negativeWidth, "", Pixels(16))},
        {"NoBitsPerPixel", BitmapFile(noBits, "", Pixels(16))},
        {"SevenBitsPerPixel", BitmapFile(oddBits, "", Pixels(16))},
        {"FourBillionColours", BitmapFile(hugePalette, std::string(64, '\0'), Pixels(16))},
        {"TinyInformationHeader", BitmapFile(tinyInfo, "", Pixels(16))},
    };
}

class BadPictureGuiFaultTest : public testing::TestWithParam<BadPicture> {};

// Loaded twice, and the second load leaves as many descriptors open as the first (which may keep
// the program's directory): the picture file's is closed on the way out of a refusal too.
TEST_P(BadPictureGuiFaultTest, IsRefusedAsNotAValidBitmap) {
    TempDir dir;
    WriteFile(dir.Path("S05.BMP"), GetParam().Bytes);
    std::vector<int> descriptors;
    for (int load = 0; load < 2; ++load) {
        try {
            const QImage image = LoadPictureFromFile(dir.Dos() + "S05.BMP");
            ADD_FAILURE() << "a picture of " << image.width() << " x " << image.height()
                          << " was made of it";
        } catch (const PlatformError& e) {
            EXPECT_EQ(std::string(e.what()), "Bitmap image is not valid");
        }
        descriptors.push_back(OpenDescriptors());
    }
    EXPECT_EQ(descriptors[1], descriptors[0]);
}

INSTANTIATE_TEST_SUITE_P(Files, BadPictureGuiFaultTest, testing::ValuesIn(BadPictures()),
                         [](const testing::TestParamInfo<BadPicture>& info) {
                             return info.param.Name;
                         });

// The fuzzer's seed pictures, one of each kind of Windows bitmap: each that Qt's reader loaded
// before loads now, with the same pixels.
TEST(SeedPictureGuiFaultTest, EverySeedThatLoadedBeforeStillLoadsTheSame) {
    const std::string seeds = LORVANE_SOURCE_DIR "/fuzz/corpus/PictureFuzz";
    int loaded = 0;
    for (const auto& entry : std::filesystem::directory_iterator(seeds)) {
        const std::string bytes = ReadFile(entry.path().string());
        const QImage qt = QImage::fromData(QByteArray::fromStdString(bytes), "BMP");
        TempDir dir;
        WriteFile(dir.Path("S05.BMP"), bytes);
        if (qt.isNull()) {
            // A run-length picture cut short is shown as far as it goes, where Qt refused it.
            continue;
        }
        // Qt's reader showed the fields of a 16-bit picture too dark (white as 248): such a
        // picture loads, with its colours stretched to 255 (WindowsBitmapTest).
        const bool sixteenBits = bytes.size() > 29 && bytes[28] == 16 && bytes[29] == 0;
        try {
            const QImage ours = LoadPictureFromFile(dir.Dos() + "S05.BMP");
            if (!sixteenBits) {
                EXPECT_EQ(ours, qt.convertToFormat(ours.format())) << entry.path();
            }
            ++loaded;
        } catch (const PlatformError& e) {
            ADD_FAILURE() << entry.path() << ": " << e.what();
        }
    }
    EXPECT_GE(loaded, 9);
}

DosDate FifthOfMarch() {
    return DosDate{2024, 3, 5, 2};
}

// The main window on the 5th with a day picture whose header claims 100000 × 100000 pixels.
TEST(BadDayPictureGuiFaultTest, HugeDayPictureShowsTheErrorAndKeepsTheBuiltInPicture) {
    TempDir dir;
    ExeDir = dir.Dos();
    SetDateSourceForTesting(&FifthOfMarch);
    BitmapHeader huge;
    huge.Width = huge.Height = 100000;
    WriteFile(dir.Path("S05.BMP"), BitmapFile(huge, "", Pixels(64)));

    auto form = std::make_unique<TForm1>();
    Form1 = form.get();
    SeenBox seen;
    const ModalScript script({CloseBox(seen)});
    EXPECT_FALSE(Guard([&] { form->FormCreate(); }));
    EXPECT_TRUE(seen.Shown);
    EXPECT_EQ(seen.Text.toStdString(), "Bitmap image is not valid.");
    EXPECT_TRUE(form->Image1->Picture() == QImage(QStringLiteral(":/assets/Picture.bmp")));

    Form1 = nullptr;
    form.reset();
    SetDateSourceForTesting(nullptr);
}

// Day pictures of 2 GiB and more: the file's size turned negative or wrapped in an int, and the
// start crashed or read all of it.
TEST(BadDayPictureGuiFaultTest, GibibytesOfDayPictureShowTheErrorAndNothingIsRead) {
    for (const std::uint64_t size : {(2ULL << 30) + 54, (4ULL << 30) + 54, (4ULL << 30) + 4096}) {
        TempDir dir;
        ExeDir = dir.Dos();
        SetDateSourceForTesting(&FifthOfMarch);
        BitmapHeader valid;
        valid.Width = valid.Height = 7000;
        WriteFile(dir.Path("S05.BMP"), BitmapFile(valid, "", ""));
        ASSERT_EQ(truncate(dir.Path("S05.BMP").c_str(), static_cast<off_t>(size)), 0);

        auto form = std::make_unique<TForm1>();
        Form1 = form.get();
        SeenBox seen;
        const ModalScript script({CloseBox(seen)});
        EXPECT_FALSE(Guard([&] { form->FormCreate(); }));
        EXPECT_EQ(seen.Text.toStdString(), "Bitmap image is not valid.") << size;
        EXPECT_TRUE(form->Image1->Picture() == QImage(QStringLiteral(":/assets/Picture.bmp")));

        Form1 = nullptr;
        form.reset();
        SetDateSourceForTesting(nullptr);
    }
}

// Qt's allocation limit refused this valid picture; it is shown, at the size of its control.
TEST(BadDayPictureGuiFaultTest, SevenThousandSquaredIsShownStretched) {
    TempDir dir;
    ExeDir = dir.Dos();
    SetDateSourceForTesting(&FifthOfMarch);
    BitmapHeader large;
    large.Width = large.Height = 7000;
    // All black, sparse, but for the 28 rows stored last, the picture's top: red. Each row of the
    // picture shown at 250 rows comes from one of 28 rows, so its top row is red.
    const std::string header = BitmapFile(large, "", "");
    const std::uint64_t row = 7000 * 3;
    WriteFile(dir.Path("S05.BMP"), header);
    std::string red;
    for (int i = 0; i < 7000 * 28; ++i) {
        red += std::string("\x00\x00\xff", 3);
    }
    const int fd = open(dir.Path("S05.BMP").c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(pwrite(fd, red.data(), red.size(), static_cast<off_t>(header.size() + row * 6972)),
              static_cast<ssize_t>(red.size()));
    close(fd);

    auto form = std::make_unique<TForm1>();
    Form1 = form.get();
    EXPECT_TRUE(Guard([&] { form->FormCreate(); }));
    const QImage& shown = form->Image1->Picture();
    EXPECT_EQ(shown.size(), form->Image1->size());
    EXPECT_EQ(shown.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(shown.pixel(shown.width() - 1, shown.height() - 1), qRgb(0, 0, 0));

    Form1 = nullptr;
    form.reset();
    SetDateSourceForTesting(nullptr);
}

} // namespace
