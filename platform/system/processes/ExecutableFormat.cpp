// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#include "ExecutableFormat.h"

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>
#include <vector>

#include "FileDescriptors.h"

namespace {

// The MZ header's field that points at the new-style header behind the DOS part.
constexpr off_t NewHeaderOffsetField = 0x3c;
constexpr std::size_t MzHeaderSize = 0x40;

// The NE header's fields, from its signature on.
constexpr std::size_t NeHeaderSize = 0x40;
constexpr std::size_t NeEntryTable = 0x04; // offset, then length
constexpr std::size_t NeFlags = 0x0c;
constexpr std::size_t NeEntryIp = 0x14;
constexpr std::size_t NeEntrySegment = 0x16;
constexpr std::size_t NeSegmentCount = 0x1c;
constexpr std::size_t NeModuleReferenceCount = 0x1e;
constexpr std::size_t NeNonResidentNamesSize = 0x20;
constexpr std::size_t NeSegmentTable = 0x22;
constexpr std::size_t NeResourceTable = 0x24;
constexpr std::size_t NeResidentNames = 0x26;
constexpr std::size_t NeModuleReferences = 0x28;
constexpr std::size_t NeImportedNames = 0x2a;
constexpr std::size_t NeNonResidentNames = 0x2c; // from the file's start, unlike the others
constexpr std::size_t NeAlignmentShift = 0x32;
constexpr std::size_t NeTargetSystem = 0x36;
constexpr std::uint16_t NeLibraryModule = 0x8000;
constexpr unsigned char NeSystemUnknown = 0;
constexpr unsigned char NeSystemWindows = 2;
constexpr std::size_t NeSegmentEntrySize = 8;

// "PE\0\0", the COFF file header, then the optional header.
constexpr std::size_t PeSignatureSize = 4;
constexpr std::size_t CoffHeaderSize = 20;
constexpr std::size_t CoffMachine = 0;
constexpr std::size_t CoffSectionCount = 2;
constexpr std::size_t CoffOptionalHeaderSize = 16;
constexpr std::size_t CoffCharacteristics = 18;
constexpr std::uint16_t ImageFileExecutable = 0x0002;
constexpr std::uint16_t ImageFileDll = 0x2000;
constexpr std::uint16_t MachineI386 = 0x14c;
constexpr std::uint16_t MachineAmd64 = 0x8664;
constexpr std::uint16_t Pe32Magic = 0x10b;
constexpr std::uint16_t Pe32PlusMagic = 0x20b;
// The optional header's fixed part, which ends with the count of data directories.
constexpr std::size_t Pe32FixedSize = 96;
constexpr std::size_t Pe32PlusFixedSize = 112;
constexpr std::size_t DataDirectorySize = 8;
constexpr std::size_t SectionHeaderSize = 40;
constexpr std::size_t SectionRawSize = 16;
constexpr std::size_t SectionRawOffset = 20;

std::uint32_t Little32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

std::uint16_t Little16(const unsigned char* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

ExecutableHeader Flawed(const char* flaw) {
    return {ExecutableFormat::Unloadable, flaw};
}

// The file's bytes at offset, as many as are wanted or as the file holds.
std::optional<std::vector<unsigned char>> BytesAt(int fd, std::uint64_t offset, std::size_t size) {
    std::vector<unsigned char> bytes(size);
    const ssize_t got = ReadAt(fd, bytes.data(), size, static_cast<off_t>(offset));
    if (got < 0) {
        return std::nullopt;
    }
    bytes.resize(static_cast<std::size_t>(got));
    return bytes;
}

// Wine's 16-bit loader (winevdm) gives a file it cannot load to its DOS fallback, which asks for
// DOSBox, or stops in a "Program Error" box and a debugger's console that wait for a person. So
// every table that it reads must lie in the file before the file goes to it.
std::optional<ExecutableHeader> NeFormat(int fd, std::uint64_t at, std::uint64_t fileSize) {
    const auto header = BytesAt(fd, at, NeHeaderSize);
    if (!header) {
        return std::nullopt;
    }
    if (header->size() < NeHeaderSize) {
        return Flawed("an NE header cut short");
    }
    const unsigned char* ne = header->data();
    const unsigned char system = ne[NeTargetSystem];
    if (system != NeSystemWindows && system != NeSystemUnknown) {
        return Flawed("an NE program for another system than Windows (OS/2, DOS 4 or others)");
    }
    if ((Little16(ne + NeFlags) & NeLibraryModule) != 0) {
        return Flawed("an NE library (a DLL), no program");
    }
    const auto inFile = [&](std::uint64_t offset, std::uint64_t size) {
        return offset + size <= fileSize;
    };
    const std::uint16_t segments = Little16(ne + NeSegmentCount);
    const std::uint64_t segmentTable = at + Little16(ne + NeSegmentTable);
    if (!inFile(segmentTable, std::uint64_t{segments} * NeSegmentEntrySize)) {
        return Flawed("an NE program whose segment table lies past the end of the file");
    }
    const struct {
        std::size_t Field;
        std::uint64_t Size;
    } tables[] = {
        {NeEntryTable, Little16(ne + NeEntryTable + 2)},
        {NeResourceTable, 0},
        {NeResidentNames, 0},
        {NeModuleReferences, std::uint64_t{Little16(ne + NeModuleReferenceCount)} * 2},
        {NeImportedNames, 0},
    };
    for (const auto& table : tables) {
        if (!inFile(at + Little16(ne + table.Field), table.Size)) {
            return Flawed("an NE program whose tables lie past the end of the file");
        }
    }
    const std::uint16_t nonResidentSize = Little16(ne + NeNonResidentNamesSize);
    if (nonResidentSize != 0 && !inFile(Little32(ne + NeNonResidentNames), nonResidentSize)) {
        return Flawed("an NE program whose tables lie past the end of the file");
    }
    const std::uint16_t entrySegment = Little16(ne + NeEntrySegment);
    if (entrySegment == 0 || entrySegment > segments) {
        return Flawed("an NE program whose entry point lies in none of its segments");
    }
    const auto entry =
        BytesAt(fd, segmentTable + (entrySegment - 1u) * NeSegmentEntrySize, NeSegmentEntrySize);
    if (!entry) {
        return std::nullopt;
    }
    // A shift of 0 stands for the default of 9 (512-byte sectors).
    const unsigned shift =
        Little16(ne + NeAlignmentShift) == 0 ? 9 : Little16(ne + NeAlignmentShift);
    const std::uint16_t sector = Little16(entry->data());
    const std::uint32_t length =
        Little16(entry->data() + 2) == 0 ? 0x10000u : Little16(entry->data() + 2);
    if (entry->size() < NeSegmentEntrySize || shift > 16 || sector == 0 ||
        !inFile(std::uint64_t{sector} << shift, length) || Little16(ne + NeEntryIp) >= length) {
        return Flawed("an NE program whose entry point's segment lies past the end of the file");
    }
    return ExecutableHeader{ExecutableFormat::Windows16};
}

// Wine refuses a DLL, another machine's program or a damaged header with a box of its own ("Bad
// EXE format"), in English and after the start was reported as made.
std::optional<ExecutableHeader> PeFormat(int fd, std::uint64_t at, std::uint64_t fileSize) {
    const auto head = BytesAt(fd, at, PeSignatureSize + CoffHeaderSize + 2);
    if (!head) {
        return std::nullopt;
    }
    if (head->size() < PeSignatureSize + CoffHeaderSize + 2) {
        return Flawed("a PE header cut short");
    }
    const unsigned char* coff = head->data() + PeSignatureSize;
    const std::uint16_t characteristics = Little16(coff + CoffCharacteristics);
    if ((characteristics & ImageFileDll) != 0) {
        return Flawed("a PE library (a DLL), no program");
    }
    if ((characteristics & ImageFileExecutable) == 0) {
        return Flawed("a PE file not marked as an executable image");
    }
    const std::uint16_t machine = Little16(coff + CoffMachine);
    if (machine != MachineI386 && machine != MachineAmd64) {
        return Flawed("a PE program for another machine than i386 or amd64");
    }
    const std::uint16_t magic = Little16(coff + CoffHeaderSize);
    if (magic != Pe32Magic && magic != Pe32PlusMagic) {
        return Flawed("a PE program with an optional header of unknown kind");
    }
    if ((magic == Pe32Magic) != (machine == MachineI386)) {
        return Flawed("a PE program whose optional header is not the one its machine uses");
    }
    const std::size_t fixedSize = magic == Pe32Magic ? Pe32FixedSize : Pe32PlusFixedSize;
    const std::uint64_t optionalAt = at + PeSignatureSize + CoffHeaderSize;
    const std::uint16_t optionalSize = Little16(coff + CoffOptionalHeaderSize);
    const auto optional = BytesAt(fd, optionalAt, fixedSize);
    if (!optional) {
        return std::nullopt;
    }
    if (optional->size() < fixedSize || optionalSize < fixedSize ||
        optionalAt + optionalSize > fileSize ||
        std::uint64_t{Little32(optional->data() + fixedSize - 4)} * DataDirectorySize >
            optionalSize - fixedSize) {
        return Flawed("a PE program whose optional header does not hold what its kind needs");
    }
    const std::uint64_t sectionsAt = optionalAt + optionalSize;
    const std::uint16_t sectionCount = Little16(coff + CoffSectionCount);
    const std::uint64_t sectionsSize = std::uint64_t{sectionCount} * SectionHeaderSize;
    if (sectionsAt + sectionsSize > fileSize) {
        return Flawed("a PE program whose section table lies past the end of the file");
    }
    const auto sections = BytesAt(fd, sectionsAt, static_cast<std::size_t>(sectionsSize));
    if (!sections) {
        return std::nullopt;
    }
    if (sections->size() < sectionsSize) {
        return Flawed("a PE program whose section table lies past the end of the file");
    }
    for (std::size_t i = 0; i < sectionCount; ++i) {
        const unsigned char* section = sections->data() + i * SectionHeaderSize;
        const std::uint32_t rawSize = Little32(section + SectionRawSize);
        if (rawSize != 0 &&
            std::uint64_t{Little32(section + SectionRawOffset)} + rawSize > fileSize) {
            return Flawed("a PE program whose sections lie past the end of the file");
        }
    }
    return ExecutableHeader{magic == Pe32Magic ? ExecutableFormat::Windows32
                                               : ExecutableFormat::Windows64};
}

// What stands at the offset the MZ header names; MzOnly for anything that is no NE or PE header,
// also when the offset points inside the MZ header itself or past the end of the file.
std::optional<ExecutableHeader> NewHeaderFormat(int fd, const unsigned char* mz,
                                                std::uint64_t fileSize) {
    const std::uint32_t offset = Little32(mz + NewHeaderOffsetField);
    if (offset < MzHeaderSize) {
        return ExecutableHeader{ExecutableFormat::MzOnly};
    }
    const auto signature = BytesAt(fd, offset, PeSignatureSize);
    if (!signature) {
        return std::nullopt;
    }
    const std::string_view bytes(reinterpret_cast<const char*>(signature->data()),
                                 signature->size());
    if (bytes.starts_with("NE")) {
        return NeFormat(fd, offset, fileSize);
    }
    if (bytes == std::string_view("PE\0\0", 4)) {
        return PeFormat(fd, offset, fileSize);
    }
    return ExecutableHeader{ExecutableFormat::MzOnly};
}

} // namespace

std::optional<ExecutableHeader> ReadExecutableHeader(int fd) {
    struct stat st {};
    if (fstat(fd, &st) != 0) {
        return std::nullopt;
    }
    unsigned char head[MzHeaderSize] = {};
    const ssize_t got = ReadAt(fd, head, sizeof head, 0);
    if (got < 0) {
        return std::nullopt;
    }
    const std::string_view bytes(reinterpret_cast<const char*>(head),
                                 static_cast<std::size_t>(got));
    if (bytes.starts_with("MZ")) {
        if (bytes.size() < MzHeaderSize) {
            return ExecutableHeader{ExecutableFormat::MzOnly};
        }
        return NewHeaderFormat(fd, head, static_cast<std::uint64_t>(st.st_size));
    }
    if (bytes.starts_with("\x7f"
                          "ELF") ||
        bytes.starts_with("#!")) {
        return ExecutableHeader{ExecutableFormat::Native};
    }
    return ExecutableHeader{ExecutableFormat::NotAProgram};
}

const char* DescribeExecutableFormat(ExecutableFormat format) {
    switch (format) {
    case ExecutableFormat::Native:
        return "a Linux program";
    case ExecutableFormat::MzOnly:
        return "no Windows program (an MZ header with no NE or PE header: a DOS program, or a "
               "header cut short)";
    case ExecutableFormat::Windows16:
        return "a 16-bit Windows program";
    case ExecutableFormat::Windows32:
        return "a 32-bit Windows program";
    case ExecutableFormat::Windows64:
        return "a 64-bit Windows program";
    case ExecutableFormat::Unloadable:
        return "no program that Wine can load";
    case ExecutableFormat::NotAProgram:
        break;
    }
    return "no program";
}
