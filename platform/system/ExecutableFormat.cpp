// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#include "ExecutableFormat.h"

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <sys/types.h>
#include <unistd.h>

#include "FileDescriptors.h"

namespace {

// The MZ header's field that points at the new-style header behind the DOS part.
constexpr off_t NewHeaderOffsetField = 0x3c;
constexpr std::size_t MzHeaderSize = 0x40;
// "PE\0\0", the COFF file header, then the optional header's magic.
constexpr std::size_t PeSignatureSize = 4;
constexpr std::size_t CoffHeaderSize = 20;
constexpr std::size_t PeHeadSize = PeSignatureSize + CoffHeaderSize + 2;
constexpr std::uint16_t Pe32Magic = 0x10b;
constexpr std::uint16_t Pe32PlusMagic = 0x20b;

std::uint32_t Little32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

std::uint16_t Little16(const unsigned char* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

// What stands at the offset the MZ header names; MzOnly for anything that is no NE or PE header,
// also when the offset points inside the MZ header itself or past the end of the file.
std::optional<ExecutableFormat> NewHeaderFormat(int fd, const unsigned char* mz) {
    const std::uint32_t offset = Little32(mz + NewHeaderOffsetField);
    if (offset < MzHeaderSize) {
        return ExecutableFormat::MzOnly;
    }
    unsigned char head[PeHeadSize] = {};
    const ssize_t got = ReadAt(fd, head, sizeof head, static_cast<off_t>(offset));
    if (got < 0) {
        return std::nullopt;
    }
    const std::string_view bytes(reinterpret_cast<const char*>(head),
                                 static_cast<std::size_t>(got));
    if (bytes.starts_with("NE")) {
        return ExecutableFormat::Windows16;
    }
    if (bytes.size() == PeHeadSize && bytes.starts_with(std::string_view("PE\0\0", 4))) {
        switch (Little16(head + PeSignatureSize + CoffHeaderSize)) {
        case Pe32Magic:
            return ExecutableFormat::Windows32;
        case Pe32PlusMagic:
            return ExecutableFormat::Windows64;
        default:
            break;
        }
    }
    return ExecutableFormat::MzOnly;
}

} // namespace

std::optional<ExecutableFormat> ReadExecutableFormat(int fd) {
    unsigned char head[MzHeaderSize] = {};
    const ssize_t got = ReadAt(fd, head, sizeof head, 0);
    if (got < 0) {
        return std::nullopt;
    }
    const std::string_view bytes(reinterpret_cast<const char*>(head),
                                 static_cast<std::size_t>(got));
    if (bytes.starts_with("MZ")) {
        return bytes.size() < MzHeaderSize ? ExecutableFormat::MzOnly : NewHeaderFormat(fd, head);
    }
    if (bytes.starts_with("\x7f"
                          "ELF") ||
        bytes.starts_with("#!")) {
        return ExecutableFormat::Native;
    }
    return ExecutableFormat::NotAProgram;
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
    case ExecutableFormat::NotAProgram:
        break;
    }
    return "no program";
}
