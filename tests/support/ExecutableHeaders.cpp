// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#include "ExecutableHeaders.h"

#include <algorithm>
#include <filesystem>
#include <sys/stat.h>

#include "LittleEndian.h"
#include "TempDir.h"

namespace {

void WriteExecutable(const std::string& path, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    WriteFile(path, bytes);
    chmod(path.c_str(), 0755);
}

} // namespace

std::string MzHeader(std::uint32_t offset, std::size_t size) {
    std::string bytes(std::max<std::size_t>(size, 0x40), '\0');
    bytes[0] = 'M';
    bytes[1] = 'Z';
    PutLittleEndian(bytes, 0x3c, offset, 4);
    bytes.resize(size);
    return bytes;
}

std::string NeProgram() {
    // The NE header, its one segment's entry in the table behind it, every other table empty at
    // the table's end, and the segment itself in the second 512-byte sector.
    std::string ne(0x40 + 8, '\0');
    ne[0] = 'N';
    ne[1] = 'E';
    for (const std::size_t table : {0x04, 0x24, 0x26, 0x28, 0x2a}) {
        PutLittleEndian(ne, table, 0x48, 2);
    }
    PutLittleEndian(ne, 0x16, 1, 2);    // the entry point in segment 1
    PutLittleEndian(ne, 0x1c, 1, 2);    // one segment
    PutLittleEndian(ne, 0x22, 0x40, 2); // the segment table
    ne[0x36] = 2;                       // target operating system: Windows
    PutLittleEndian(ne, 0x40, 1, 2);    // the segment's sector
    PutLittleEndian(ne, 0x42, 0x10, 2); // and its length
    std::string bytes = MzHeader() + ne;
    bytes.resize(0x200, '\0');
    return bytes + std::string(0x10, '\xc3');
}

std::string PeProgram(std::uint16_t magic) {
    // Signature, COFF header (machine, sections, ..., optional-header size, characteristics),
    // then the optional header.
    std::string pe(4 + 20 + 0xe0, '\0');
    pe[0] = 'P';
    pe[1] = 'E';
    PutLittleEndian(pe, 4, magic == Pe32Plus ? 0x8664 : 0x14c, 2);
    PutLittleEndian(pe, 4 + 16, 0xe0, 2);
    PutLittleEndian(pe, 4 + 18, 0x0102, 2);
    PutLittleEndian(pe, 4 + 20, magic, 2);
    return MzHeader() + pe;
}

std::string ElfHeader(unsigned char elfClass, std::uint16_t machine) {
    std::string elf(64, '\0');
    elf[0] = '\x7f';
    elf[1] = 'E';
    elf[2] = 'L';
    elf[3] = 'F';
    elf[4] = static_cast<char>(elfClass);
    elf[5] = 1; // little-endian
    elf[6] = 1;
    PutLittleEndian(elf, 16, 2, 2); // an executable
    PutLittleEndian(elf, 18, machine, 2);
    return elf;
}

void MakeStandInWine(const std::string& root, const std::string& script, StandInWine kind) {
    WriteExecutable(root + "/bin/wine", script);
    WriteExecutable(root + "/lib/wine/wine64", ElfHeader(2, 62));
    if (kind == StandInWine::Full) {
        WriteExecutable(root + "/lib/wine/wine", ElfHeader(1, 3));
    }
}
