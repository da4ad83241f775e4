// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
// The header reader that decides what a sibling is and whether Wine can load it, on arbitrary
// bytes as the file's content, read through a descriptor as the launcher reads it. A file must
// always be read (it is a regular file), a flaw named exactly when Wine cannot load it, and a
// Windows program known only by what lies in the file: the same bytes with more behind them are
// still the same program.
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>
#include <sys/mman.h>
#include <unistd.h>

#include "ExecutableFormat.h"
#include "Marks.h"

namespace {

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "executable header invariant broken: %s\n", what);
    std::abort();
}

void Check(bool condition, const char* what) {
    if (!condition) {
        Fail(what);
    }
}

int File = -1;

// The file's content set to the input, then tail zero bytes behind it.
void Fill(const std::uint8_t* data, std::size_t size, std::size_t tail) {
    Check(ftruncate(File, 0) == 0, "the file cannot be emptied");
    Check(pwrite(File, data, size, 0) == static_cast<ssize_t>(size), "the file cannot be written");
    Check(ftruncate(File, static_cast<off_t>(size + tail)) == 0, "the file cannot be grown");
}

ExecutableHeader Read() {
    Check(lseek(File, 3, SEEK_SET) == 3, "the file cannot be positioned");
    const auto header = ReadExecutableHeader(File);
    Check(header.has_value(), "a regular file could not be read");
    Check(lseek(File, 0, SEEK_CUR) == 3, "the reader moved the descriptor's offset");
    return *header;
}

bool IsWindowsProgram(ExecutableFormat format) {
    return format == ExecutableFormat::Windows16 || format == ExecutableFormat::Windows32 ||
           format == ExecutableFormat::Windows64;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    File = memfd_create("executable", MFD_CLOEXEC);
    if (File < 0) {
        std::fprintf(stderr, "memfd_create: %s\n", std::strerror(errno));
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Fill(data, size, 0);
    const ExecutableHeader header = Read();
    Check((*header.Flaw != '\0') == (header.Format == ExecutableFormat::Unloadable),
          "a flaw named for a loadable file, or none for one that is not");
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (header.Format == ExecutableFormat::Unloadable ||
        header.Format == ExecutableFormat::MzOnly || IsWindowsProgram(header.Format)) {
        Check(bytes.starts_with("MZ"), "a Windows or DOS format without MZ");
    }
    if (IsWindowsProgram(header.Format)) {
        const std::uint32_t at = Le(data, size, 0x3c, 4);
        Check(at >= 0x40 && std::uint64_t{at} + 4 <= size,
              "a Windows program whose header lies outside the file");
        const std::string_view signature = bytes.substr(at, 2);
        Check(signature == (header.Format == ExecutableFormat::Windows16 ? "NE" : "PE"),
              "a Windows program of another signature");
        Fill(data, size, 4096);
        Check(Read().Format == header.Format, "a Windows program changed with bytes behind it");
    }
    Mark(0, static_cast<std::size_t>(header.Format));
    Mark(1, std::string_view(header.Flaw).size() % 16);
    Mark(2, Magnitude(size));
    return 0;
}
