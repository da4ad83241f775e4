// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#include "ExecutableFormat.h"

#include <cerrno>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include "ExecutableHeaders.h"
#include "TempDir.h"

namespace {

// Checks which kind of program a file is taken for from its header bytes, and that a descriptor
// that cannot be read yields no format and a telling errno. Images are built in memory, some
// shortened by Cut or altered by WithMagic, then written to a temporary file and handed over as an
// open descriptor. Cut relies on resize, which would pad with zero bytes if the size were larger
// than the image.
std::string Cut(std::string bytes, std::size_t size) {
    bytes.resize(size);
    return bytes;
}

// The PE signature sits at 0x40; its 4 bytes and the 20-byte file header put the magic at offset
// 24 from there. It is stored low byte first, so 0x107 becomes 07 01.
std::string WithMagic(std::uint16_t magic) {
    std::string bytes = PeProgram(Pe32);
    bytes[0x40 + 24] = static_cast<char>(magic & 0xff);
    bytes[0x40 + 25] = static_cast<char>(magic >> 8);
    return bytes;
}

TEST(ExecutableFormatTest, TheHeadersSayWhatAFileIs) {
    using F = ExecutableFormat;
    // The cut sizes fall on field edges: 0x3e ends halfway through the four-byte field at 0x3c,
    // 0x40 + 25 keeps one of the two magic bytes, and 0x42 keeps just the NE signature.
    const std::vector<std::pair<std::string, std::pair<std::string, F>>> cases = {
        {"NE", {NeProgram(), F::Windows16}},
        {"PE32", {PeProgram(Pe32), F::Windows32}},
        {"PE32+", {PeProgram(Pe32Plus), F::Windows64}},
        // A DOS program: its new-header field is zero or points at its own code.
        {"DOS, field 0", {MzHeader(0, 512), F::MzOnly}},
        {"DOS, field into its code", {MzHeader(0x100, 0x200) + std::string(64, '\x90'), F::MzOnly}},
        {"field inside the MZ header", {MzHeader(0x3c, 0x80), F::MzOnly}},
        {"field past the end", {MzHeader(0x10000, 0x80), F::MzOnly}},
        {"MZ header cut short", {Cut(MzHeader(), 0x3e), F::MzOnly}},
        {"two bytes MZ", {"MZ", F::MzOnly}},
        {"PE cut before its magic", {Cut(PeProgram(Pe32Plus), 0x40 + 25), F::MzOnly}},
        {"PE of another magic", {WithMagic(0x107), F::MzOnly}},
        {"NE cut to its signature", {Cut(NeProgram(), 0x42), F::Windows16}},
        {"LE (a DOS extender's or a VxD's)",
         {MzHeader() + "LE" + std::string(62, '\0'), F::MzOnly}},
        // Only behind a PE signature do these two bytes name PE32.
        {"LX with PE32's magic where PE's would be",
         {[] {
              std::string bytes = WithMagic(Pe32);
              // The explicit length 4 keeps the two zero bytes, which a plain C string would lose,
              // and the image keeps its size.
              bytes.replace(0x40, 4, std::string("LX\0\0", 4));
              return bytes;
          }(),
          F::MzOnly}},
        {"ELF", {ElfHeader(2, 62), F::Native}},
        {"script", {"#!/bin/sh\necho\n", F::Native}},
        {"text beginning with MZ", {"MZ is no header here\n", F::MzOnly}},
        {"text without MZ", {"just some words\n", F::NotAProgram}},
        {"ELF cut short",
         {"\x7f"
          "EL",
          F::NotAProgram}},
        {"empty", {"", F::NotAProgram}},
    };
    TempDir dir;
    for (const auto& [name, file] : cases) {
        const std::string path = dir.Path("file");
        WriteFile(path, file.first);
        const int fd = open(path.c_str(), O_RDONLY);
        ASSERT_GE(fd, 0);
        // The descriptor's offset is left where it was.
        ASSERT_EQ(lseek(fd, 1, SEEK_SET), 1);
        const auto format = ReadExecutableFormat(fd);
        EXPECT_EQ(lseek(fd, 0, SEEK_CUR), 1) << name;
        // Closed before the ASSERT below, which would otherwise leave the test with the descriptor
        // open.
        close(fd);
        ASSERT_TRUE(format) << name;
        EXPECT_EQ(*format, file.second) << name;
    }
}

TEST(ExecutableFormatTest, AnUnreadableFileSaysWhy) {
    // Cleared so that EBADF can only come from the call under test.
    errno = 0;
    EXPECT_FALSE(ReadExecutableFormat(-1));
    EXPECT_EQ(errno, EBADF);
    TempDir dir;
    // A directory opens read-only without error, so the failure arises when its contents are read.
    const int directory = open(dir.Host().c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(directory, 0);
    EXPECT_FALSE(ReadExecutableFormat(directory));
    EXPECT_EQ(errno, EISDIR);
    close(directory);
}

} // namespace
