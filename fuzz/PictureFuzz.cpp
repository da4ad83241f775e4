// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
// The day picture's load on arbitrary bytes: they are written to a day picture file, S01.BMP in
// a directory of the fuzzer's own, and loaded as the main window loads it. Each load either
// gives a picture with a size or raises the platform's "Bitmap image is not valid": the file is
// there and its extension is right, so no other error may come.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <initializer_list>
#include <string>
#include <unistd.h>

#include "DosSpelling.h"
#include "Marks.h"
#include "Picture.h"
#include "PlatformError.h"

namespace {

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "picture invariant broken: %s\n", what);
    std::abort();
}

struct PictureFile {
    std::string Dir;
    std::string Host;
    ShortString Dos;
};

// Never destroyed, so that the clean-up at exit still has the names.
const PictureFile& ThePictureFile() {
    static const PictureFile& file = *[] {
        const char* tmp = std::getenv("TMPDIR");
        std::string dir =
            std::string(tmp != nullptr && *tmp == '/' ? tmp : "/tmp") + "/lorvane-fuzz-XXXXXX";
        if (mkdtemp(dir.data()) == nullptr) {
            Fail("cannot make a directory for the picture");
        }
        const std::string host = dir + "/S01.BMP";
        const auto dos = HostToDosPath(host);
        if (!dos || dos->size() > static_cast<std::size_t>(ShortString::MaxLength)) {
            Fail("the picture file has no DOS name");
        }
        std::atexit([] {
            unlink(ThePictureFile().Host.c_str());
            rmdir(ThePictureFile().Dir.c_str());
        });
        return new PictureFile{dir, host, ShortString(*dos)};
    }();
    return file;
}

void WriteBytes(const std::string& host, const std::uint8_t* data, std::size_t size) {
    const int fd = open(host.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        Fail("cannot write the picture file");
    }
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n <= 0) {
            Fail("cannot write the picture file");
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    close(fd);
}

// What the bitmap's headers declare, marked apart for loads that worked and loads that failed.
void MarkKind(const std::uint8_t* data, std::size_t size, const QImage* image) {
    const std::size_t outcome = image != nullptr ? 0 : 8;
    const std::uint32_t info = Le(data, size, 14, 4);
    const bool core = info == 12;
    const auto width = static_cast<std::int32_t>(Le(data, size, 18, core ? 2 : 4));
    const auto height = static_cast<std::int32_t>(Le(data, size, core ? 20 : 22, core ? 2 : 4));
    Mark(outcome + 0, Code(Le(data, size, core ? 24 : 28, 2), {1, 2, 4, 8, 16, 24, 32, 64}));
    Mark(outcome + 1, core ? 0 : Le(data, size, 30, 4) + 1);
    Mark(outcome + 2, Code(info, {12, 16, 40, 52, 56, 64, 108, 124}));
    Mark(outcome + 3, image != nullptr ? static_cast<std::size_t>(image->format()) : 0);
    Mark(outcome + 4, Magnitude(static_cast<unsigned long long>(width < 0 ? -1LL * width : width)));
    Mark(outcome + 5,
         Magnitude(static_cast<unsigned long long>(height < 0 ? -1LL * height : height)));
    Mark(outcome + 6, core ? 0 : Magnitude(Le(data, size, 46, 4)) + 1);
    Mark(outcome + 7, Magnitude(size));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const PictureFile& file = ThePictureFile();
    WriteBytes(file.Host, data, size);
    try {
        const QImage image = LoadPictureFromFile(file.Dos);
        if (image.isNull() || image.width() <= 0 || image.height() <= 0) {
            Fail("a picture was loaded without a size");
        }
        MarkKind(data, size, &image);
    } catch (const PlatformError& error) {
        MarkKind(data, size, nullptr);
        if (std::string(error.what()) != "Bitmap image is not valid") {
            std::fprintf(stderr, "unexpected error: %s\n", error.what());
            Fail("a readable .BMP file raised another error than an invalid bitmap");
        }
    }
    return 0;
}
