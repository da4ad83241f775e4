// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#include <QImage>
#include <QString>
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <vector>

namespace {

// The committed files are checked where they lie, so that a rerun of the generator that changes
// their layout fails here before the build compiles them in. The source directory comes from the
// build: __FILE__ would not do, as a packager's -ffile-prefix-map makes it relative.
std::filesystem::path AssetPath(const std::string& name) {
    return std::filesystem::path(LORVANE_SOURCE_DIR) / "assets" / name;
}

// A file that cannot be opened is reported here but still gives an empty vector, so callers must
// check the size or read through at().
std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in) << path;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Little-endian, low byte first: bytes 36 04 in hex give 0x0436, which is 1078. Reading past the
// end throws from at() and fails the test.
std::uint32_t U16(const std::vector<std::uint8_t>& d, std::size_t at) {
    return d.at(at) | d.at(at + 1) << 8;
}

// The low half comes first: 2E A6 01 00 in hex gives 0xA62E and 0x0001, together 108078. U16
// returns an unsigned 32-bit value, so the shift by 16 cannot overflow into a sign.
std::uint32_t U32(const std::vector<std::uint8_t>& d, std::size_t at) {
    return U16(d, at) | U16(d, at + 2) << 16;
}

// Width and height are signed in the header; a negative height means that the top row comes first.
std::int32_t I32(const std::vector<std::uint8_t>& d, std::size_t at) {
    return static_cast<std::int32_t>(U32(d, at));
}

// What a bitmap's headers must say. Sizes are in bytes, pixelOffset counts from the start of the
// file, and imageSize includes the padding of the rows.
struct BitmapLayout {
    const char* name;
    std::uint32_t fileSize;
    std::uint32_t pixelOffset;
    std::int32_t width;
    std::int32_t height;
    std::uint32_t bitsPerPixel;
    std::uint32_t imageSize;
};

// GoogleTest finds this by the argument's type and names the failing bitmap with it, instead of
// dumping the struct's bytes.
void PrintTo(const BitmapLayout& layout, std::ostream* os) {
    *os << layout.name;
}

class BitmapLayoutTest : public testing::TestWithParam<BitmapLayout> {};

TEST_P(BitmapLayoutTest, HeadersDescribeTheStoredLayoutExactly) {
    const BitmapLayout& want = GetParam();
    const auto d = ReadBytes(AssetPath(want.name));
    // Must stop the test on a mismatch: the plain indexing below does not check its bounds.
    ASSERT_EQ(d.size(), want.fileSize);

    // File header.
    EXPECT_EQ(d[0], 'B');
    EXPECT_EQ(d[1], 'M');
    EXPECT_EQ(U32(d, 2), want.fileSize);
    EXPECT_EQ(U16(d, 6), 0u);
    EXPECT_EQ(U16(d, 8), 0u);
    EXPECT_EQ(U32(d, 10), want.pixelOffset);

    // BITMAPINFOHEADER; a positive height stores the bottom row first.
    EXPECT_EQ(U32(d, 14), 40u);
    // The info header starts at byte 14, so its width, 4 bytes in, is at 18.
    EXPECT_EQ(I32(d, 18), want.width);
    EXPECT_EQ(I32(d, 22), want.height);
    EXPECT_EQ(U16(d, 26), 1u);
    EXPECT_EQ(U16(d, 28), want.bitsPerPixel);
    EXPECT_EQ(U32(d, 30), 0u) << "compressed";
    EXPECT_EQ(U32(d, 34), want.imageSize);
    // Zero stands for the full palette of the bit depth, which is why the number of entries below
    // comes from bitsPerPixel.
    EXPECT_EQ(U32(d, 46), 0u) << "colours used";
    EXPECT_EQ(U32(d, 50), 0u) << "important colours";

    // A full palette of blue, green, red, 0 entries, then rows padded to four bytes.
    const std::uint32_t entries = 1u << want.bitsPerPixel;
    // With 8 bits this is 14 + 40 + 4 * 256 = 1078, with 4 bits 14 + 40 + 4 * 16 = 118.
    EXPECT_EQ(want.pixelOffset, 14 + 40 + 4 * entries);
    for (std::uint32_t i = 0; i < entries; ++i) {
        EXPECT_EQ(d[54 + 4 * i + 3], 0) << "palette entry " << i;
    }
    // Bits are rounded up to whole 32-bit words, then turned into bytes: 425 pixels of 8 bits are
    // 3400 bits, 107 words, 428 bytes, and 250 such rows make 107000.
    const std::uint32_t stride = (want.width * want.bitsPerPixel + 31) / 32 * 4;
    EXPECT_EQ(stride * want.height, want.imageSize);
    // Nothing may follow the last row.
    EXPECT_EQ(want.pixelOffset + want.imageSize, want.fileSize);

    // The checks above read only headers and palette; this shows that Qt accepts the whole file.
    const QImage decoded(QString::fromStdString(AssetPath(want.name).string()));
    ASSERT_FALSE(decoded.isNull());
    EXPECT_EQ(decoded.width(), want.width);
    EXPECT_EQ(decoded.height(), want.height);
}

INSTANTIATE_TEST_SUITE_P(
    Assets, BitmapLayoutTest,
    testing::Values(BitmapLayout{"Picture.bmp", 108078, 1078, 425, 250, 8, 107000},
                    BitmapLayout{"ProgramIcon.bmp", 630, 118, 32, 32, 4, 512}));

// The standard 16-colour palette as red, green, blue, in its index order.
constexpr std::array<std::array<std::uint8_t, 3>, 16> Standard16{{
    {0, 0, 0},
    {128, 0, 0},
    {0, 128, 0},
    {128, 128, 0},
    {0, 0, 128},
    {128, 0, 128},
    {0, 128, 128},
    {192, 192, 192},
    {128, 128, 128},
    {255, 0, 0},
    {0, 255, 0},
    {255, 255, 0},
    {0, 0, 255},
    {255, 0, 255},
    {0, 255, 255},
    {255, 255, 255},
}};

// The file keeps each entry as blue, green, red, 0 while the table is red, green, blue, hence the
// crossed indexes. The argument at is the byte where entry 0 starts.
void ExpectStandardPalette(const std::vector<std::uint8_t>& d, std::size_t at) {
    for (std::size_t i = 0; i < Standard16.size(); ++i) {
        const std::size_t e = at + 4 * i;
        EXPECT_EQ(d.at(e + 2), Standard16[i][0]) << "red of entry " << i;
        EXPECT_EQ(d.at(e + 1), Standard16[i][1]) << "green of entry " << i;
        EXPECT_EQ(d.at(e + 0), Standard16[i][2]) << "blue of entry " << i;
    }
}

TEST(AssetsTest, ProgramIconUsesTheStandardPalette) {
    ExpectStandardPalette(ReadBytes(AssetPath("ProgramIcon.bmp")), 54);
}

TEST(AssetsTest, MainIconIsOneSixteenColourImageWithItsMask) {
    const auto d = ReadBytes(AssetPath("MainIcon.ico"));
    // The 6-byte icon header and one 16-byte directory entry; the fixed offsets below stay within
    // them.
    ASSERT_GE(d.size(), 22u);
    EXPECT_EQ(U16(d, 0), 0u);
    EXPECT_EQ(U16(d, 2), 1u) << "not an icon";
    // The rest reads the first entry alone and expects its image to fill the file, which holds for
    // a single image only.
    ASSERT_EQ(U16(d, 4), 1u) << "image count";
    EXPECT_EQ(d[6], 32);
    EXPECT_EQ(d[7], 32);
    EXPECT_EQ(d[8], 16) << "colour count";
    const std::uint32_t size = U32(d, 14);
    const std::uint32_t offset = U32(d, 18);
    // The image must end exactly where the file does.
    ASSERT_EQ(offset + size, d.size());

    // The image: a 4-bit DIB of twice the height, the colour rows then the 1-bit AND mask.
    EXPECT_EQ(U32(d, offset), 40u);
    EXPECT_EQ(I32(d, offset + 4), 32);
    EXPECT_EQ(I32(d, offset + 8), 64);
    EXPECT_EQ(U16(d, offset + 14), 4u);
    EXPECT_EQ(U32(d, offset + 16), 0u);
    // Header 40, palette 64, 32 colour rows of 16 bytes and 32 mask rows of 4 bytes: 744 in all.
    EXPECT_EQ(size, 40 + 16 * 4 + 32 * 16 + 32 * 4);
    // An image inside an icon has no 14-byte file header, so its palette follows the 40-byte info
    // header directly.
    ExpectStandardPalette(d, offset + 40);

    // Decoded, the mask must leave the corners clear and the middle solid.
    const QImage icon(QString::fromStdString(AssetPath("MainIcon.ico").string()));
    ASSERT_FALSE(icon.isNull());
    // Stops on another size, since pixel (31, 31) is read below.
    ASSERT_EQ(icon.size(), QSize(32, 32));
    EXPECT_EQ(qAlpha(icon.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(icon.pixel(31, 31)), 0);
    EXPECT_EQ(qAlpha(icon.pixel(16, 16)), 255);
}

TEST(AssetsTest, FreedesktopIconIsA32PixelImageWithTransparency) {
    const QImage icon(QString::fromStdString(AssetPath("MainIcon.png").string()));
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(icon.size(), QSize(32, 32));
    // This tells only that the format can hold transparency; the two pixels below show that it is
    // used.
    EXPECT_TRUE(icon.hasAlphaChannel());
    EXPECT_EQ(qAlpha(icon.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(icon.pixel(16, 16)), 255);
}

} // namespace
