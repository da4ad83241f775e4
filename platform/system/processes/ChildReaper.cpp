// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#include "ChildReaper.h"

#include <csignal>
#include <cstddef>
#include <cstdint>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <pthread.h>
#include <spawn.h>
#include <string>
#include <sys/epoll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "FileDescriptors.h"

namespace {

// The launcher never waits for a started program, yet must not leave it a zombie when it ends.
// One thread, made on the first start, watches every running child through a pidfd in an epoll
// set and collects each as it ends; a start only adds its child to the set, which costs less than
// waking a thread, and far less than a thread per child. The thread is made with every signal
// blocked, so that the program's signals keep going to the threads that expect them.
struct Reaper {
    // Kept open for the life of the process, as the thread that waits on it runs until then.
    int Watch = -1;
    std::mutex Lock;
    // Children that could not be watched (no descriptor left, no thread); each later start
    // collects those that have ended.
    std::vector<pid_t> Unwatched;
};

Reaper& TheReaper() {
    static Reaper reaper;
    return reaper;
}

std::uint64_t Pack(int pidfd, pid_t pid) {
    return static_cast<std::uint64_t>(static_cast<std::uint32_t>(pidfd)) << 32 |
           static_cast<std::uint32_t>(pid);
}

void* CollectChildren(void*) {
    const int watch = TheReaper().Watch;
    for (;;) {
        epoll_event ended[16];
        const int count = epoll_wait(watch, ended, 16, -1);
        for (int i = 0; i < count; ++i) {
            const UniqueFd pidfd(static_cast<int>(ended[i].data.u64 >> 32));
            const auto pid = static_cast<pid_t>(ended[i].data.u64 & 0xffffffffu);
            waitpid(pid, nullptr, WNOHANG);
        }
    }
    return nullptr;
}

bool StartReaper(Reaper& reaper) {
    UniqueFd watch(epoll_create1(EPOLL_CLOEXEC));
    if (watch.Get() < 0) {
        return false;
    }
    reaper.Watch = watch.Get();
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    pthread_attr_setstacksize(&attr, std::size_t{64} * 1024);
    sigset_t all;
    sigset_t previous;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &previous);
    pthread_t thread;
    const int failed = pthread_create(&thread, &attr, CollectChildren, nullptr);
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    pthread_attr_destroy(&attr);
    if (failed != 0) {
        reaper.Watch = -1;
        return false;
    }
    watch.Release();
    return true;
}

void ReapInBackground(pid_t child) {
    Reaper& reaper = TheReaper();
    static const bool running = StartReaper(reaper);
    // glibc 2.36 declares pidfd_open without C linkage for C++, so the call goes direct.
    UniqueFd pidfd(running ? static_cast<int>(syscall(SYS_pidfd_open, child, 0)) : -1);
    if (pidfd.Get() >= 0) {
        // One event per child: the collecting thread closes the descriptor as soon as it has
        // fired.
        epoll_event event{};
        event.events = EPOLLIN | EPOLLONESHOT;
        event.data.u64 = Pack(pidfd.Get(), child);
        if (epoll_ctl(reaper.Watch, EPOLL_CTL_ADD, pidfd.Get(), &event) == 0) {
            pidfd.Release();
            return;
        }
    }
    std::lock_guard guard(reaper.Lock);
    reaper.Unwatched.push_back(child);
}

} // namespace

void CollectUnwatchedChildren() {
    Reaper& reaper = TheReaper();
    std::lock_guard guard(reaper.Lock);
    std::erase_if(reaper.Unwatched, [](pid_t pid) { return waitpid(pid, nullptr, WNOHANG) != 0; });
}

// Starts the program in a process group of its own, so that a terminal's interrupt aimed at the
// launcher does not reach it (a session of its own would cost a new scheduler group, a third of
// the start's time), with default signal handling and an empty signal mask, /dev/null as its
// standard input, the launcher's standard output and error, and no other descriptor of the
// launcher's, in the directory behind directoryFd. glibc reports a failed exec from posix_spawn
// itself.
int SpawnDetached(const std::vector<std::string>& arguments, int directoryFd,
                  const std::optional<std::vector<std::string>>& environment) {
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    for (const auto& a : arguments) {
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    std::vector<char*> envp;
    if (environment) {
        for (const auto& e : *environment) {
            envp.push_back(const_cast<char*>(e.c_str()));
        }
        envp.push_back(nullptr);
    }

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attr);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addfchdir_np(&actions, directoryFd);
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);

    sigset_t none;
    sigset_t defaults;
    sigemptyset(&none);
    sigfillset(&defaults);
    sigdelset(&defaults, SIGKILL);
    sigdelset(&defaults, SIGSTOP);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setpgroup(&attr, 0);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK |
                                        POSIX_SPAWN_SETSIGDEF);

    pid_t child = 0;
    const int error = posix_spawn(&child, argv[0], &actions, &attr, argv.data(),
                                  environment ? envp.data() : environ);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        return error;
    }
    ReapInBackground(child);
    return 0;
}
