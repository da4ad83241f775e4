// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
// Another program of the suite, as it writes the shared settings file: it opens the file
// read-write, reads it, sets one key of its own, truncates the file and writes it back in place
// in two pieces a millisecond apart (Wine's profile writer writes one section per write()), closes
// it, and starts again, until it is sent SIGTERM. It never renames, so whatever replaces the file
// under it must keep its keys.
//
//   InPlaceWriter FILE [GAP-MICROSECONDS]
//
// A rewrite whose read finds no section [Other] gives the file one of 300 keys Key001..Key300.
// At the end the writer prints the number of rewrites it made and how many of them were lost: a
// rewrite is lost when the next read does not find the Tick it wrote, because someone replaced
// the file between its write and its next read with content that had not seen the write.
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

std::atomic<bool> stop{false};

void OnTerm(int) {
    stop = true;
}

bool ReadAll(int fd, std::string& bytes) {
    bytes.clear();
    char buffer[65536];
    for (;;) {
        const ssize_t n = pread(fd, buffer, sizeof buffer, static_cast<off_t>(bytes.size()));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return false;
        }
        if (n == 0) {
            return true;
        }
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
}

bool WriteAt(int fd, const char* data, std::size_t size, off_t at) {
    while (size > 0) {
        const ssize_t n = pwrite(fd, data, size, at);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
        at += n;
    }
    return true;
}

// Sets Tick=<n> in [Other], as a profile writer sets a key: in its line, or as a new line at the
// section's end, or with the section appended.
void SetTick(std::string& file, unsigned long n) {
    const std::string line = "Tick=" + std::to_string(n) + "\r\n";
    const auto at = file.find("\r\nTick=");
    if (at != std::string::npos) {
        const auto end = file.find("\r\n", at + 2);
        file.replace(at + 2, end == std::string::npos ? std::string::npos : end + 2 - (at + 2),
                     line);
        return;
    }
    if (!file.empty() && file.back() != '\n') {
        file += "\r\n";
    }
    file += "[Other]\r\n" + line;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: InPlaceWriter FILE [GAP-MICROSECONDS]\n");
        return 2;
    }
    const char* path = argv[1];
    const useconds_t gap = argc > 2 ? static_cast<useconds_t>(std::atoi(argv[2])) : 1000;
    struct sigaction action {};
    action.sa_handler = OnTerm;
    sigaction(SIGTERM, &action, nullptr);

    unsigned long rewrites = 0;
    unsigned long lost = 0;
    std::string file;
    while (!stop) {
        const int fd = open(path, O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0) {
            usleep(gap);
            continue;
        }
        if (ReadAll(fd, file)) {
            if (rewrites > 0 && file.find("\r\nTick=" + std::to_string(rewrites - 1) + "\r\n") ==
                                    std::string::npos) {
                ++lost;
            }
            if (file.find("[Other]") == std::string::npos) {
                if (!file.empty() && file.back() != '\n') {
                    file += "\r\n";
                }
                file += "[Other]\r\nTick=0\r\n";
                for (int k = 1; k <= 300; ++k) {
                    char key[32];
                    std::snprintf(key, sizeof key, "Key%03d=value %d\r\n", k, k);
                    file += key;
                }
            }
            SetTick(file, rewrites);
            const std::size_t half = file.size() / 2;
            if (ftruncate(fd, 0) == 0 && WriteAt(fd, file.data(), half, 0)) {
                usleep(1000);
                WriteAt(fd, file.data() + half, file.size() - half, static_cast<off_t>(half));
            }
            ++rewrites;
        }
        close(fd);
        usleep(gap);
    }
    std::printf("%lu rewrites, %lu lost\n", rewrites, lost);
    return 0;
}
