// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
// The previous-instance test in a process of its own for each case, as a start of the program
// makes it: this program starts itself again with the program directory assigned, and the copy
// answers before main. Another instance is stood in for by this process holding the lock, or,
// where the directory's name is swapped meanwhile, by copies that take it as a start does.
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <ostream>
#include <spawn.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "InstanceLock.h"
#include "ModuleName.h"
#include "PlatformError.h"
#include "ProgramDirectory.h"
#include "TempDir.h"

extern char** environ;

namespace {

constexpr const char* StepVariable = "LORVANE_TEST_PREVIOUS_INSTANCE";

// Exit codes of the copy.
constexpr int NoneRunning = 0;
constexpr int Running = 1;
constexpr int StdinInUse = 3;
constexpr int LeftOpen = 4;
constexpr int Refused = 5;

// The copy: what the step asks done to the program directory after the start, then the test.
[[maybe_unused]] const bool Copy = [] {
    const char* step = std::getenv(StepVariable);
    if (step == nullptr) {
        return false;
    }
    const std::string what = step;
    const bool stdinClosed = what.rfind("stdin closed", 0) == 0;
    if (stdinClosed && fcntl(STDIN_FILENO, F_GETFD) != -1) {
        _exit(StdinInUse);
    }
    std::string directory;
    try {
        directory = ProgramHostDirectory();
    } catch (const PlatformError&) {
        _exit(Refused);
    }
    if (what == "removed") {
        rmdir(directory.c_str());
    } else if (what == "replaced by a link" || what == "a link further up") {
        // Moved away, and a link to it put in its place: the directory itself, or its parent.
        const std::string moving =
            what == "replaced by a link" ? directory : directory.substr(0, directory.rfind('/'));
        const std::string moved = moving + ".moved";
        if (rename(moving.c_str(), moved.c_str()) != 0 ||
            symlink(moved.c_str(), moving.c_str()) != 0) {
            _exit(2);
        }
    }
    if (what == "stdin closed, ENOSYS left in errno") {
        // What an earlier call may leave: the test of openat2's absence must not read it.
        errno = ENOSYS;
    }
    if (!PreviousInstanceRunning()) {
        if (what == "hold") {
            // The first instance: it tells that it holds the lock, and holds it until its input
            // ends.
            char c = 'r';
            if (write(STDOUT_FILENO, &c, 1) != 1 || read(STDIN_FILENO, &c, 1) < 0) {
                _exit(2);
            }
        }
        _exit(NoneRunning);
    }
    // A start that ends at once keeps no descriptor of the directory it could not lock, but the
    // one it found the directory by.
    int held = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        held += std::filesystem::read_symlink(entry.path(), error) == directory ? 1 : 0;
    }
    _exit(held > 1 ? LeftOpen : Running);
}();

// Starts the copy for the program directory; its input and output are the descriptors given, when
// they are.
pid_t Spawn(const std::string& directory, const std::string& step, int input = -1,
            int output = -1) {
    std::vector<std::string> entries;
    for (char** e = environ; *e != nullptr; ++e) {
        entries.emplace_back(*e);
    }
    entries.push_back(std::string(ProgramDirectoryVariable) + "=" + directory);
    entries.push_back(std::string(StepVariable) + "=" + step);
    std::vector<char*> envp;
    for (auto& entry : entries) {
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (step.rfind("stdin closed", 0) == 0) {
        posix_spawn_file_actions_addclose(&actions, STDIN_FILENO);
    }
    if (input >= 0) {
        posix_spawn_file_actions_adddup2(&actions, input, STDIN_FILENO);
    }
    if (output >= 0) {
        posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO);
    }
    std::string self = "/proc/self/exe";
    char* argv[] = {self.data(), nullptr};
    pid_t pid = 0;
    const int error = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return error == 0 ? pid : -1;
}

int ExitCode(pid_t pid) {
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid) {
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Starts the copy for the program directory and waits for its answer.
int Start(const std::string& directory, const std::string& step) {
    return ExitCode(Spawn(directory, step));
}

struct Case {
    const char* Step;
    bool OtherInstance; // the directory's lock is held when the copy starts
    int Expected;
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.Step << (c.OtherInstance ? ", another instance" : ", alone");
}

class PreviousInstanceTest : public testing::TestWithParam<Case> {};

TEST_P(PreviousInstanceTest, AnswersForTheProgramDirectory) {
    const Case& c = GetParam();
    TempDir root;
    ASSERT_EQ(mkdir(root.Path("parent").c_str(), 0755), 0);
    const std::string directory = root.Path("parent/Lorvane");
    ASSERT_EQ(mkdir(directory.c_str(), 0755), 0);
    const int other = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(other, 0);
    if (c.OtherInstance) {
        ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
    }
    EXPECT_EQ(Start(directory, c.Step), c.Expected);
    close(other);
}

INSTANTIATE_TEST_SUITE_P(
    Starts, PreviousInstanceTest,
    testing::Values(Case{"plain", false, NoneRunning}, Case{"plain", true, Running},
                    // The directory's descriptor is then 0, which is as good as any.
                    Case{"stdin closed", true, Running}, Case{"stdin closed", false, NoneRunning},
                    // The lock is taken on the directory that the start found, wherever its name
                    // went since: removed, or moved away with a link put in its place.
                    Case{"removed", false, NoneRunning}, Case{"removed", true, Running},
                    Case{"replaced by a link", true, Running},
                    Case{"replaced by a link", false, NoneRunning},
                    Case{"a link further up", true, Running},
                    Case{"stdin closed, ENOSYS left in errno", true, Running}),
    [](const testing::TestParamInfo<Case>& info) {
        std::string name = info.param.Step;
        for (char& ch : name) {
            ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        }
        return name + (info.param.OtherInstance ? "_another" : "_alone");
    });

} // namespace

namespace {

// The directory's owner swaps its name with his link to a copy of it, as fast as the kernel
// allows, while one instance runs in the directory and one in the copy: whichever of the two a
// start finds, it must not run beside the instance there. Each start either learns of the
// instance or, when the name was a link just as it opened it, refuses the directory.
TEST(PreviousInstanceRaceTest, ANameSwappedWithALinkLetsNoSecondInstanceRun) {
    TempDir root;
    const std::string parent = root.Path("parent");
    ASSERT_EQ(mkdir(parent.c_str(), 0755), 0);
    const std::string directory = parent + "/Lorvane";
    const std::string copy = parent + "/Copy";
    const std::string link = parent + "/Link";
    ASSERT_EQ(mkdir(directory.c_str(), 0755), 0);
    ASSERT_EQ(mkdir(copy.c_str(), 0755), 0);
    ASSERT_EQ(symlink(copy.c_str(), link.c_str()), 0);

    // The two instances that run, each holding its lock until its input ends.
    int release[2];
    int ready[2];
    ASSERT_EQ(pipe2(release, O_CLOEXEC), 0);
    ASSERT_EQ(pipe2(ready, O_CLOEXEC), 0);
    std::vector<pid_t> holders;
    for (const std::string& held : {directory, copy}) {
        holders.push_back(Spawn(held, "hold", release[0], ready[1]));
        char c = 0;
        ASSERT_EQ(read(ready[0], &c, 1), 1) << held;
    }
    close(ready[1]);
    close(ready[0]);

    const pid_t swapper = fork();
    if (swapper == 0) {
        for (;;) {
            renameat2(AT_FDCWD, directory.c_str(), AT_FDCWD, link.c_str(), RENAME_EXCHANGE);
        }
    }
    constexpr int Starts = 60;
    int counts[8] = {};
    for (int i = 0; i < Starts; ++i) {
        const int code = Start(directory, "plain");
        ++counts[code >= 0 && code < 8 ? code : 7];
    }
    kill(swapper, SIGKILL);
    waitpid(swapper, nullptr, 0);
    std::printf("of %d starts: %d learnt of the instance, %d refused the directory, %d ran\n",
                Starts, counts[Running], counts[Refused], counts[NoneRunning]);
    EXPECT_EQ(counts[NoneRunning], 0) << "starts ran beside a running instance";
    EXPECT_EQ(counts[Running] + counts[Refused], Starts);

    close(release[1]);
    close(release[0]);
    for (const pid_t holder : holders) {
        EXPECT_EQ(ExitCode(holder), NoneRunning);
    }
}

} // namespace
