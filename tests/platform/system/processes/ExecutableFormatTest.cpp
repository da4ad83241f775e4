// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#include "ExecutableFormat.h"

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "ExecutableHeaders.h"
#include "LittleEndian.h"
#include "TempDir.h"

namespace {

std::string Cut(std::string bytes, std::size_t size) {
    bytes.resize(size);
    return bytes;
}

// The bytes with a little-endian value of size bytes put at offset.
std::string With(std::string bytes, std::size_t offset, std::uint32_t value, std::size_t size = 2) {
    PutLittleEndian(bytes, offset, value, size);
    return bytes;
}

// Where the test programs' NE and PE headers stand, and their fields.
constexpr std::size_t Ne = 0x40;
constexpr std::size_t Coff = 0x40 + 4;
constexpr std::size_t Optional = Coff + 20;

std::string WithMagic(std::uint16_t magic) {
    return With(PeProgram(Pe32), Optional, magic);
}

// A PE32 program with one section whose raw data lies at 0x200, size bytes of it.
std::string WithSection(std::uint32_t size) {
    std::string bytes = With(PeProgram(Pe32), Coff + 2, 1) + std::string(40, '\0');
    bytes = With(bytes, Optional + 0xe0 + 16, size, 4);
    bytes = With(bytes, Optional + 0xe0 + 20, 0x200, 4);
    bytes.resize(0x200 + 0x100, '\0');
    return bytes;
}

struct Case {
    const char* Name;
    std::string Bytes;
    ExecutableFormat Format;
    const char* Flaw = ""; // a word of what is wrong, for Unloadable
};

TEST(ExecutableFormatTest, TheHeadersSayWhatAFileIs) {
    using F = ExecutableFormat;
    const std::string ne = NeProgram();
    const std::string pe32 = PeProgram(Pe32);
    const std::vector<Case> cases = {
        {"NE", ne, F::Windows16},
        {"NE of an unknown system (older Windows)", With(ne, Ne + 0x36, 0, 1), F::Windows16},
        {"NE with 16-byte sectors", With(With(ne, Ne + 0x32, 4), Ne + 0x40, 0x20), F::Windows16},
        {"NE entry point at the segment's last byte", With(ne, Ne + 0x14, 0x0f), F::Windows16},
        {"PE32", pe32, F::Windows32},
        {"PE32+", PeProgram(Pe32Plus), F::Windows64},
        {"PE32 with a section in the file", WithSection(0x100), F::Windows32},
        {"PE32 with every data directory", With(pe32, Optional + 92, 16, 4), F::Windows32},
        // A DOS program: its new-header field is zero or points at its own code.
        {"DOS, field 0", MzHeader(0, 512), F::MzOnly},
        {"DOS, field into its code", MzHeader(0x100, 0x200) + std::string(64, '\x90'), F::MzOnly},
        {"field inside the MZ header", MzHeader(0x3c, 0x80), F::MzOnly},
        {"field past the end", MzHeader(0x10000, 0x80), F::MzOnly},
        {"MZ header cut short", Cut(MzHeader(), 0x3e), F::MzOnly},
        {"two bytes MZ", "MZ", F::MzOnly},
        {"LE (a DOS extender's or a VxD's)", MzHeader() + "LE" + std::string(62, '\0'), F::MzOnly},
        // Only behind a PE signature do these two bytes name PE32.
        {"LX with PE32's magic where PE's would be", With(WithMagic(Pe32), Ne, 'L' | 'X' << 8),
         F::MzOnly},
        {"ELF", ElfHeader(2, 62), F::Native},
        {"script", "#!/bin/sh\necho\n", F::Native},
        {"text beginning with MZ", "MZ is no header here\n", F::MzOnly},
        {"text without MZ", "just some words\n", F::NotAProgram},
        {"ELF cut short",
         "\x7f"
         "EL",
         F::NotAProgram},
        {"empty", "", F::NotAProgram},

        // What Wine's 16-bit loader cannot load.
        {"NE header and zeros", With(MzHeader() + "NE" + std::string(62, '\0'), Ne + 0x36, 2, 1),
         F::Unloadable, "entry point"},
        {"NE cut to its signature", Cut(ne, 0x42), F::Unloadable, "cut short"},
        {"NE cut inside its segment", Cut(ne, 0x20f), F::Unloadable, "segment"},
        {"NE for OS/2", With(ne, Ne + 0x36, 1, 1), F::Unloadable, "another system"},
        {"NE library", With(ne, Ne + 0x0c, 0x8002), F::Unloadable, "library"},
        {"NE entry point in a segment it has not", With(ne, Ne + 0x16, 2), F::Unloadable,
         "entry point"},
        {"NE entry point past its segment", With(ne, Ne + 0x14, 0x10), F::Unloadable,
         "entry point"},
        {"NE entry segment with no data in the file", With(ne, Ne + 0x40, 0), F::Unloadable,
         "entry point"},
        {"NE segment table past the end", With(ne, Ne + 0x22, 0xfff0), F::Unloadable,
         "segment table"},
        {"NE module references past the end", With(ne, Ne + 0x1e, 0x1000), F::Unloadable, "tables"},
        {"NE entry table past the end", With(ne, Ne + 0x06, 0x1000), F::Unloadable, "tables"},
        {"NE imported names past the end", With(ne, Ne + 0x2a, 0x1000), F::Unloadable, "tables"},
        {"NE non-resident names past the end",
         With(With(ne, Ne + 0x20, 0x10), Ne + 0x2c, 0x10000, 4), F::Unloadable, "tables"},

        // What Wine's PE loader refuses.
        {"PE32 DLL", With(pe32, Coff + 18, 0x2102), F::Unloadable, "library"},
        {"PE32 not marked executable", With(pe32, Coff + 18, 0x0100), F::Unloadable, "executable"},
        {"PE32+ for ARM64", With(PeProgram(Pe32Plus), Coff, 0xaa64), F::Unloadable, "machine"},
        {"PE32 for amd64", With(pe32, Coff, 0x8664), F::Unloadable, "its machine"},
        {"PE cut before its magic", Cut(PeProgram(Pe32Plus), Optional + 1), F::Unloadable,
         "cut short"},
        {"PE of another magic", WithMagic(0x107), F::Unloadable, "unknown kind"},
        {"PE32 optional header smaller than PE32's", With(pe32, Coff + 16, 95), F::Unloadable,
         "optional header"},
        {"PE32 with more data directories than its header holds", With(pe32, Optional + 92, 17, 4),
         F::Unloadable, "optional header"},
        {"PE32 optional header past the end", Cut(pe32, Optional + 0xdf), F::Unloadable,
         "optional header"},
        {"PE32 section table past the end", With(pe32, Coff + 2, 1), F::Unloadable,
         "section table"},
        {"PE32 section past the end", WithSection(0x101), F::Unloadable, "sections"},
    };
    TempDir dir;
    for (const auto& c : cases) {
        const std::string path = dir.Path("file");
        WriteFile(path, c.Bytes);
        const int fd = open(path.c_str(), O_RDONLY);
        ASSERT_GE(fd, 0);
        // The descriptor's offset is left where it was.
        ASSERT_EQ(lseek(fd, 1, SEEK_SET), 1);
        const auto header = ReadExecutableHeader(fd);
        EXPECT_EQ(lseek(fd, 0, SEEK_CUR), 1) << c.Name;
        close(fd);
        ASSERT_TRUE(header) << c.Name;
        EXPECT_EQ(header->Format, c.Format) << c.Name;
        EXPECT_NE(std::string(header->Flaw).find(c.Flaw), std::string::npos)
            << c.Name << ": " << header->Flaw;
        EXPECT_EQ(*header->Flaw == '\0', c.Format != F::Unloadable) << c.Name;
    }
}

TEST(ExecutableFormatTest, AnUnreadableFileSaysWhy) {
    errno = 0;
    EXPECT_FALSE(ReadExecutableHeader(-1));
    EXPECT_EQ(errno, EBADF);
    TempDir dir;
    const int directory = open(dir.Host().c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(directory, 0);
    EXPECT_FALSE(ReadExecutableHeader(directory));
    EXPECT_EQ(errno, EISDIR);
    close(directory);
}

} // namespace
