// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
// The per-user program directory's ".shipped" file on arbitrary bytes. Read alone, it gives only
// lines that it holds, each naming a shipped name (or the executable of earlier versions) with a
// checksum of the cksum form, and what it gives is read back the same once written. Then a
// refresh of a sandboxed directory with those bytes as its ".shipped": whatever the lines say,
// nothing is removed but a shipped name, nothing outside the directory is touched, the shipped
// files end up there, and the file records exactly what is shipped.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

#include "FileDescriptors.h"
#include "ProgramDirectory.h"
#include "ShippedManifest.h"

namespace {

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "shipped manifest invariant broken: %s\n", what);
    std::abort();
}

void Check(bool condition, const char* what) {
    if (!condition) {
        Fail(what);
    }
}

bool HoldsLine(std::string_view text, std::string_view line) {
    for (std::size_t at = 0; at <= text.size();) {
        const auto end = text.find('\n', at);
        if (text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at) ==
            line) {
            return true;
        }
        if (end == std::string_view::npos) {
            break;
        }
        at = end + 1;
    }
    return false;
}

bool SumForm(std::string_view sum) {
    const auto dash = sum.find('-');
    if (dash == 0 || dash == std::string_view::npos || dash + 1 == sum.size()) {
        return false;
    }
    for (std::size_t i = 0; i < sum.size(); ++i) {
        if (i != dash && (sum[i] < '0' || sum[i] > '9')) {
            return false;
        }
    }
    return true;
}

void Write(const std::string& path, std::string_view bytes) {
    const UniqueFd fd(open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    Check(fd.Get() >= 0 &&
              write(fd.Get(), bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()),
          "the sandbox cannot be written");
}

std::string Read(const std::string& path) {
    std::string bytes;
    const UniqueFd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.Get() < 0) {
        return "\x01missing";
    }
    char buffer[4096];
    for (ssize_t n; (n = read(fd.Get(), buffer, sizeof buffer)) > 0;) {
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    return bytes;
}

// The sandbox, made once: the installation's directory, and beside it the per-user directory
// whose own files and the file outside it all hold "x", of checksum 12738659-1, which the seeds
// name.
struct Sandbox {
    std::string Root;
    std::string Shipped;
    std::string User;
    std::map<std::string, std::string> Files; // shipped: name, bytes

    Sandbox() {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp != nullptr ? tmp : "/tmp") + "/shipped-fuzz-XXXXXX";
        Check(mkdtemp(pattern.data()) != nullptr, "no sandbox");
        Root = pattern;
        Shipped = Root + "/shipped";
        User = Root + "/user";
        Check(mkdir(Shipped.c_str(), 0755) == 0 && mkdir(User.c_str(), 0700) == 0,
              "no sandbox directories");
        Files = {{"S01.BMP", "picture"}, {"hello.wav", "sound"}, {"lorvane", "program"}};
        for (const auto& [name, bytes] : Files) {
            Write(Shipped + "/" + name, bytes);
        }
    }
};

const Sandbox& TheSandbox() {
    static const Sandbox sandbox;
    return sandbox;
}

// The user's own files, which no line may take away.
constexpr const char* Own[] = {"Lorvane.INI", "Artlist.exe", "notes.txt", "MIDI/song.mid"};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    const auto lines = ParseShippedManifest(text, "lorvane");
    for (const auto& [name, sum] : lines) {
        Check(ShippedName(name) || name == "lorvane", "a line names what is not shipped");
        Check(name.find('/') == std::string::npos && name.front() != '.',
              "a line names a path or a hidden file");
        Check(SumForm(sum), "a checksum is not of the cksum form");
        Check(HoldsLine(text, sum + " " + name), "the reading invented a line");
    }
    const std::string written = FormatShippedManifest(lines);
    Check(ParseShippedManifest(written, "lorvane") == lines, "written lines read back otherwise");

    const Sandbox& box = TheSandbox();
    const std::string victim = box.Root + "/victim";
    Write(victim, "x");
    mkdir((box.User + "/MIDI").c_str(), 0700);
    for (const char* name : Own) {
        Write(box.User + "/" + name, "x");
    }
    Write(box.User + "/.shipped", text);
    const UniqueFd fd(open(box.User.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    Check(fd.Get() >= 0, "the sandbox is gone");
    const auto failure = RefreshShippedFiles(fd.Get(), box.Shipped, "lorvane");
    Check(!failure, "a copy failed in the sandbox");
    Check(Read(victim) == "x", "a file outside the directory changed");
    for (const char* name : Own) {
        Check(Read(box.User + "/" + name) == "x", "a file of the user's was taken away");
    }
    Check(Read(box.User + "/lorvane") == "\x01missing", "the executable was copied");
    std::map<std::string, std::string> shipped;
    for (const auto& [name, bytes] : box.Files) {
        if (name == "lorvane") {
            continue;
        }
        shipped[name] = ShippedChecksum(bytes);
        // A line may say that the user removed it; then it stays removed.
        const std::string have = Read(box.User + "/" + name);
        Check(have == bytes || (have == "\x01missing" && lines.count(name) != 0),
              "a shipped file is neither there nor removed by the user");
    }
    Check(Read(box.User + "/.shipped") == FormatShippedManifest(shipped),
          "the directory does not record what is shipped");

    // The next input starts from the same directory.
    for (const auto& [name, bytes] : box.Files) {
        unlink((box.User + "/" + name).c_str());
    }
    return 0;
}
