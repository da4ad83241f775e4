// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <spawn.h>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "AtomicFile.h"
#include "DosSpelling.h"
#include "FileDescriptors.h"
#include "Profile.h"
#include "Settings.h"
#include "SharedState.h"
#include "WholeFile.h"

// One start's work on the settings file, LoadSettings and SaveSettings, on files of realistic
// and of absurd size, beside the floor of copying the same file with cp. "Clean" is every start
// after the first (the entry is already as written, so nothing is written); "Rewrite" is a start
// whose entry needs cleaning, so the file is replaced (temporary file, fsync, rename). The times
// are wall-clock times: waiting for the disk and for the cp process is the cost being measured.

extern char** environ;

namespace {

constexpr int Small = 32 * 1024;
constexpr int Large = 1024 * 1024;

class ProgramDir {
public:
    ProgramDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "lorvane-bench-XXXXXX");
        if (mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("mkdtemp failed");
        }
        host_ = std::filesystem::canonical(pattern).string();
    }
    ~ProgramDir() {
        std::error_code ec;
        std::filesystem::remove_all(host_, ec);
    }
    ProgramDir(const ProgramDir&) = delete;
    ProgramDir& operator=(const ProgramDir&) = delete;

    std::string Path(const std::string& name) const { return host_ + "/" + name; }
    ShortString Dos() const { return ShortString(HostToDosPath(host_ + "/").value()); }

private:
    std::string host_;
};

// A settings file of the suite grown to about the given size: sections of entries, comments and
// blank lines, with the program's entry in the middle.
std::string SettingsText(std::size_t size, const std::string& playerLine) {
    std::string text = "; Settings of the suite's programs\r\n";
    std::size_t n = 0;
    auto grow = [&](std::size_t until) {
        while (text.size() < until) {
            if (n % 40 == 0) {
                text += "\r\n[Section" + std::to_string(n / 40) + "]\r\n";
            }
            text += "Key" + std::to_string(n) + " = C:\\MUSIC\\MIDI\\FILE" + std::to_string(n) +
                    ".MID\r\n";
            ++n;
        }
    };
    grow(size / 2);
    text += "\r\n[DIR]\r\n" + playerLine + "\r\n";
    grow(size);
    return text;
}

void Write(const std::string& path, const std::string& bytes) {
    if (ReplaceFileContent(path, bytes) != ReplaceResult::Ok) {
        throw std::runtime_error("cannot write " + path);
    }
}

void LoadSaveClean(benchmark::State& state) {
    const ProgramDir dir;
    Write(dir.Path("Lorvane.INI"),
          SettingsText(static_cast<std::size_t>(state.range(0)), "FullNameMPlayer=MPlayer.exe"));
    ExeDir = dir.Dos();
    for (auto _ : state) {
        LoadSettings();
        SaveSettings();
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

// A clean start beside many other entries (a program directory of a large collection): a start
// that writes nothing lists nothing, so this costs what LoadSaveClean does.
void LoadSaveCleanCrowded(benchmark::State& state) {
    const ProgramDir dir;
    Write(dir.Path("Lorvane.INI"), SettingsText(Small, "FullNameMPlayer=MPlayer.exe"));
    for (int i = 0; i < state.range(0); ++i) {
        std::string name = std::to_string(i);
        name += ".MID";
        const UniqueFd made(open(dir.Path(name).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
    }
    ExeDir = dir.Dos();
    for (auto _ : state) {
        LoadSettings();
        SaveSettings();
    }
}

void LoadSaveRewrite(benchmark::State& state) {
    const ProgramDir dir;
    const std::string padded =
        SettingsText(static_cast<std::size_t>(state.range(0)), "FullNameMPlayer=  MPlayer.exe  ");
    ExeDir = dir.Dos();
    for (auto _ : state) {
        state.PauseTiming();
        Write(dir.Path("Lorvane.INI"), padded);
        state.ResumeTiming();
        LoadSettings();
        SaveSettings();
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

// A start that cleans the entry of a file that has settled, as a user's start finds a file they
// last edited more than three seconds before. Rewrite's file is made just before each start, which
// the write takes for another program at work on it and looks at again a moment later; this one's
// is older than that, so that it pays what a user's start pays. Each start takes a program
// directory of its own, made in batches that are left to settle with the timing paused.
class SettledDirs {
public:
    explicit SettledDirs(std::size_t size)
        : text_(SettingsText(size, "FullNameMPlayer=  MPlayer.exe  ")) {}

    const ProgramDir& Next() {
        if (ready_.empty()) {
            for (int i = 0; i < Batch; ++i) {
                ready_.push_back(std::make_unique<ProgramDir>());
                Write(ready_.back()->Path("Lorvane.INI"), text_);
            }
            // The write takes a file whose times lie within the last three whole seconds for one
            // that another program is writing.
            std::this_thread::sleep_for(std::chrono::milliseconds(3500));
        }
        current_ = std::move(ready_.front());
        ready_.pop_front();
        return *current_;
    }

private:
    static constexpr int Batch = 16;
    std::string text_;
    std::deque<std::unique_ptr<ProgramDir>> ready_;
    std::unique_ptr<ProgramDir> current_;
};

void LoadSaveRewriteSettled(benchmark::State& state) {
    // Kept across the repetitions, which the random interleaving runs one call at a time.
    static SettledDirs small(Small);
    static SettledDirs large(Large);
    SettledDirs& dirs = state.range(0) == Small ? small : large;
    for (auto _ : state) {
        state.PauseTiming();
        ExeDir = dirs.Next().Dos();
        state.ResumeTiming();
        LoadSettings();
        SaveSettings();
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

// The floor: the cp program copying the same file, start of the process included, as a shell
// would run it.
void CopyWithCp(benchmark::State& state) {
    const ProgramDir dir;
    const std::string from = dir.Path("Lorvane.INI");
    const std::string to = dir.Path("Copy.INI");
    Write(from,
          SettingsText(static_cast<std::size_t>(state.range(0)), "FullNameMPlayer=MPlayer.exe"));
    std::string cp = "cp";
    char* argv[] = {cp.data(), const_cast<char*>(from.c_str()), const_cast<char*>(to.c_str()),
                    nullptr};
    for (auto _ : state) {
        pid_t pid = 0;
        if (posix_spawnp(&pid, "cp", nullptr, nullptr, argv, environ) != 0) {
            state.SkipWithError("cannot start cp");
            break;
        }
        int status = 0;
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("cp failed");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

// The floor without the start of a process: the reads and the one write that a copy needs.
void CopyInProcess(benchmark::State& state) {
    const ProgramDir dir;
    const std::string from = dir.Path("Lorvane.INI");
    const std::string to = dir.Path("Copy.INI");
    Write(from,
          SettingsText(static_cast<std::size_t>(state.range(0)), "FullNameMPlayer=MPlayer.exe"));
    std::string bytes;
    for (auto _ : state) {
        if (!ReadWholeFile(from, bytes)) {
            state.SkipWithError("cannot read");
            break;
        }
        const UniqueFd fd(open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
        if (fd.Get() < 0 ||
            write(fd.Get(), bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
            state.SkipWithError("cannot write");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

// The same file of nothing but section headers, as many as fit: the look-up of a section cannot
// pass over them by a search for '[', as it passes over entries.
std::string HeadersText(std::size_t size, const std::string& playerLine) {
    std::string text;
    std::size_t n = 0;
    auto grow = [&](std::size_t until) {
        while (text.size() < until) {
            text += "[Section" + std::to_string(n++) + "]\r\n";
        }
    };
    grow(size / 2);
    text += "[DIR]\r\n" + playerLine + "\r\n";
    grow(size);
    return text;
}

// A clean start on a file of ordinary lines (shape 0) beside one of section headers only (shape
// 1), and the look-up alone, in memory, of a section that neither holds, so that every byte is
// passed over. Per byte, the two shapes should cost alike.
void CleanStartShape(benchmark::State& state) {
    const ProgramDir dir;
    const auto size = static_cast<std::size_t>(state.range(0));
    const std::string player = "FullNameMPlayer=MPlayer.exe";
    const std::string text =
        state.range(1) == 0 ? SettingsText(size, player) : HeadersText(size, player);
    Write(dir.Path("Lorvane.INI"), text);
    ExeDir = dir.Dos();
    for (auto _ : state) {
        LoadSettings();
        SaveSettings();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

void LookUpShape(benchmark::State& state) {
    const auto size = static_cast<std::size_t>(state.range(0));
    const std::string player = "FullNameMPlayer=MPlayer.exe";
    const std::string text =
        state.range(1) == 0 ? SettingsText(size, player) : HeadersText(size, player);
    for (auto _ : state) {
        benchmark::DoNotOptimize(ProfileRead(text, "Absent", "FullNameMPlayer", "MPlayer.exe"));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

BENCHMARK(LoadSaveClean)->Arg(Small)->Arg(Large)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(LoadSaveCleanCrowded)->Arg(100000)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(LoadSaveRewrite)->Arg(Small)->Arg(Large)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(LoadSaveRewriteSettled)
    ->Arg(Small)
    ->Arg(Large)
    ->Iterations(4)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
BENCHMARK(CopyWithCp)->Arg(Small)->Arg(Large)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(CopyInProcess)->Arg(Small)->Arg(Large)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(CleanStartShape)
    ->Args({Large, 0})
    ->Args({Large, 1})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
BENCHMARK(LookUpShape)->Args({Large, 0})->Args({Large, 1})->Unit(benchmark::kMicrosecond);

} // namespace
