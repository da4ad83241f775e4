// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
// What a menu command's start costs beside a bare posix_spawn of the same program, to the call's
// return and to the child running, and how long after a cue's last sample sndPlaySound hands
// control back, with the device open and with the device asleep. bench/run.py reads the counters.
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "DosSpelling.h"
#include "FileDescriptors.h"
#include "Launch.h"
#include "LittleEndian.h"
#include "Sound.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// SDL's audio starts once per process, so the driver is chosen before main: one that plays in
// real time without a sound card.
const bool DriverChosen = [] {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    return true;
}();

// A child that writes the moment its main() runs into a FIFO, so that a start is measured to the
// child running, not only to the call's return.
const char* const Child = LORVANE_REPORT_MAIN;

class ReportFifo {
public:
    ReportFifo()
        : path_((std::filesystem::temp_directory_path() /
                 ("lorvane-bench-fifo-" + std::to_string(getpid())))
                    .string()) {
        if (mkfifo(path_.c_str(), 0600) != 0) {
            throw std::runtime_error("mkfifo failed");
        }
        // Held open for reading and writing, so that neither side's open waits for the other.
        fd_ = UniqueFd(open(path_.c_str(), O_RDWR | O_CLOEXEC));
        setenv("LORVANE_REPORT_FIFO", path_.c_str(), 1);
    }
    ~ReportFifo() { unlink(path_.c_str()); }
    ReportFifo(const ReportFifo&) = delete;
    ReportFifo& operator=(const ReportFifo&) = delete;

    // The child's report of its main(), as a point on the steady clock (CLOCK_MONOTONIC).
    Clock::time_point ChildRan() const {
        std::string line;
        char c = 0;
        while (read(fd_.Get(), &c, 1) == 1 && c != '\n') {
            line += c;
        }
        return Clock::time_point(std::chrono::duration_cast<Clock::duration>(
            std::chrono::duration<double>(std::stod(line))));
    }

private:
    std::string path_;
    UniqueFd fd_;
};

// Waits, off the clock, until every child has ended and been collected, by us or by the
// launcher's own reaping; the next start then meets the same quiet machine.
void WaitForNoChildren() {
    siginfo_t info{};
    while (waitid(P_ALL, 0, &info, WEXITED | WNOHANG | WNOWAIT) == 0) {
        usleep(50);
    }
}

double Median(std::vector<double> values) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double Microseconds(Clock::duration d) {
    return std::chrono::duration<double, std::micro>(d).count();
}

// Both starts in one loop, one after the other, so that whatever else the machine does falls on
// both alike. Each is measured twice: to the call's return (how long the GUI thread is held) and
// to the child's main() running (what the user waits for). The counters are the medians, in
// microseconds, and their ratios.
void BM_RunProgramAgainstPosixSpawn(benchmark::State& state) {
    const auto dos = HostToDosPath(Child);
    if (!dos) {
        state.SkipWithError("no DOS name for the child");
        return;
    }
    const ShortString commandLine(*dos);
    char* argv[] = {const_cast<char*>(Child), nullptr};
    const ReportFifo fifo;
    std::vector<double> oursReturn;
    std::vector<double> oursRunning;
    std::vector<double> bareReturn;
    std::vector<double> bareRunning;
    for (auto _ : state) {
        auto started = Clock::now();
        if (!RunProgram(false, commandLine, 3)) {
            state.SkipWithError("RunProgram failed");
            return;
        }
        oursReturn.push_back(Microseconds(Clock::now() - started));
        oursRunning.push_back(Microseconds(fifo.ChildRan() - started));
        WaitForNoChildren();

        pid_t pid = 0;
        started = Clock::now();
        if (posix_spawn(&pid, Child, nullptr, nullptr, argv, environ) != 0) {
            state.SkipWithError("posix_spawn failed");
            return;
        }
        bareReturn.push_back(Microseconds(Clock::now() - started));
        bareRunning.push_back(Microseconds(fifo.ChildRan() - started));
        // Collected the way the other side waits, so that both meet an equally idle processor.
        while (waitpid(pid, nullptr, WNOHANG) == 0) {
            usleep(50);
        }
    }
    const double ourReturn = Median(oursReturn);
    const double ourRunning = Median(oursRunning);
    const double rawReturn = Median(bareReturn);
    const double rawRunning = Median(bareRunning);
    state.counters["RunProgram_return_us"] = ourReturn;
    state.counters["posix_spawn_return_us"] = rawReturn;
    state.counters["return_ratio"] = rawReturn > 0 ? ourReturn / rawReturn : 0;
    state.counters["RunProgram_running_us"] = ourRunning;
    state.counters["posix_spawn_running_us"] = rawRunning;
    state.counters["running_ratio"] = rawRunning > 0 ? ourRunning / rawRunning : 0;
}
BENCHMARK(BM_RunProgramAgainstPosixSpawn)->Iterations(2000)->Unit(benchmark::kMillisecond);

// A cue of the given length in the device's format; the counter is the time from the end of the
// sound, as long as it is after the call began, to the call's return.
void BM_CueReturnAfterLastSample(benchmark::State& state) {
    if (waveOutGetNumDevs() == 0) {
        state.SkipWithError("no wave output device");
        return;
    }
    const int frames = static_cast<int>(44100 * state.range(0) / 1000);
    std::string samples;
    for (int i = 0; i < frames * 2; ++i) {
        samples += Le16(static_cast<std::uint16_t>(1000 + i % 3000));
    }
    const std::string wav = PcmWave(44100, 2, 16, samples);

    const std::string path = (std::filesystem::temp_directory_path() /
                              ("lorvane-bench-cue-" + std::to_string(getpid()) + ".wav"))
                                 .string();
    std::ofstream(path, std::ios::binary) << wav;
    const auto dos = HostToDosPath(path);
    if (!dos) {
        state.SkipWithError("no DOS name for the cue");
        return;
    }
    const std::chrono::duration<double> length(state.range(0) / 1000.0);
    // With a second argument of 1, each cue finds the device closed after its idle second, and
    // pays for opening it.
    const bool asleep = state.range(1) != 0;
    double overshoot = 0;
    for (auto _ : state) {
        if (asleep) {
            state.PauseTiming();
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            state.ResumeTiming();
        }
        const auto started = std::chrono::steady_clock::now();
        sndPlaySound(dos->c_str(), 0);
        overshoot +=
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started - length)
                .count();
    }
    state.counters["after_last_sample_ms"] =
        benchmark::Counter(overshoot * 1000, benchmark::Counter::kAvgIterations);
    std::filesystem::remove(path);
}
BENCHMARK(BM_CueReturnAfterLastSample)
    ->Args({100, 0})
    ->Args({500, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_CueReturnAfterLastSample)
    ->Args({100, 1})
    ->Iterations(8)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
