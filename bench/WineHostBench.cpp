// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
// What it costs a start to tell whether the host's Wine runs 32-bit programs: from its loader
// binaries (what WinExec does), beside asking Wine itself ("wine --version", which says nothing
// about it but is the cheapest reply a Wine gives). Both on the Wine found on PATH.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "WineHost.h"

extern char** environ;

namespace {

void WineLoaders(benchmark::State& state) {
    const auto wine = FindWine();
    if (!wine) {
        state.SkipWithError("no wine on PATH");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(WineRunsThirtyTwoBit(*wine));
    }
}
BENCHMARK(WineLoaders);

void FindWineOnPath(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(FindWine());
    }
}
BENCHMARK(FindWineOnPath);

void WineVersionReply(benchmark::State& state) {
    const auto wine = FindWine();
    if (!wine) {
        state.SkipWithError("no wine on PATH");
        return;
    }
    char* argv[] = {const_cast<char*>(wine->c_str()), const_cast<char*>("--version"), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    for (auto _ : state) {
        pid_t child = 0;
        if (posix_spawn(&child, argv[0], &actions, nullptr, argv, environ) != 0) {
            state.SkipWithError("wine did not start");
            break;
        }
        int status = 0;
        waitpid(child, &status, 0);
    }
    posix_spawn_file_actions_destroy(&actions);
}
BENCHMARK(WineVersionReply)->Unit(benchmark::kMillisecond);

} // namespace
