// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#include "InstanceLock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "ChildProcess.h"
#include "TempDir.h"

namespace {

// Each instance is a child: the locks stay with the process that took them. The first holds its
// locks while the second asks, and both run as a user without root's override of the mode bits.
struct Modes {
    const char* Name;
    mode_t Directory;
    mode_t Executable;
    bool Lockable; // whether any lock can be taken: else no instance runs, not even the first
};

// The directory as a start holds it.
bool RunningIn(const std::string& dir) {
    const int fd = open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    return InstanceRunningIn(fd, "lorvane");
}

TEST(InstanceLockTest, ASecondInstanceIsToldWhateverTheDirectoryLets) {
    const Modes cases[] = {
        {"Readable", 0755, 0755, true},
        {"SearchableOnly", 0311, 0755, true},
        {"ExecutableUnreadable", 0755, 0111, true},
        // Nothing to lock: a second instance could not be told, so none runs.
        {"NeitherReadable", 0311, 0111, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TempDir dir;
        const std::string exe = dir.Path("lorvane");
        WriteFile(exe, "#!/bin/sh\n");
        ASSERT_EQ(chmod(exe.c_str(), c.Executable), 0);
        if (geteuid() == 0) {
            ASSERT_EQ(chown(exe.c_str(), 65534, 65534), 0);
            ASSERT_EQ(chown(dir.Host().c_str(), 65534, 65534), 0);
        }
        ASSERT_EQ(chmod(dir.Host().c_str(), c.Directory), 0);
        int ready[2];
        int release[2];
        ASSERT_EQ(pipe(ready), 0);
        ASSERT_EQ(pipe(release), 0);
        const pid_t first = fork();
        if (first == 0) {
            close(ready[0]);
            close(release[1]);
            const int code = RunUnprivileged([&] {
                const bool running = RunningIn(dir.Host());
                char answer = running ? 'y' : 'n';
                // Told or not, the child must hold its locks until the parent has looked.
                const bool told = write(ready[1], &answer, 1) == 1;
                const bool released = read(release[0], &answer, 1) >= 0;
                return running != c.Lockable && told && released;
            });
            _exit(code);
        }
        close(ready[1]);
        close(release[0]);
        char seen = 0;
        ASSERT_EQ(read(ready[0], &seen, 1), 1);
        EXPECT_EQ(seen, c.Lockable ? 'n' : 'y') << "the first instance was told of another";
        EXPECT_EQ(RunUnprivileged([&] { return RunningIn(dir.Host()); }), 0);
        close(release[1]);
        close(ready[0]);
        int status = 0;
        ASSERT_EQ(waitpid(first, &status, 0), first);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        // Once the first has ended its locks are gone.
        EXPECT_EQ(RunUnprivileged([&] { return RunningIn(dir.Host()) != c.Lockable; }), 0);
        chmod(dir.Host().c_str(), 0700);
    }
}

} // namespace
