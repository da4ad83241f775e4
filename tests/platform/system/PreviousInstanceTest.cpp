// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
// The previous-instance test in a process of its own for each case, as a start of the program
// makes it: this program starts itself again with the program directory assigned, and the copy
// answers before main. Another instance is stood in for by this process holding the lock.
#include <cctype>
#include <cerrno>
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

// The copy: what the step asks done to the program directory after the start, then the test.
[[maybe_unused]] const bool Copy = [] {
    const char* step = std::getenv(StepVariable);
    if (step == nullptr) {
        return false;
    }
    const std::string directory = ProgramHostDirectory();
    const std::string what = step;
    const bool stdinClosed = what.rfind("stdin closed", 0) == 0;
    if (stdinClosed && fcntl(STDIN_FILENO, F_GETFD) != -1) {
        _exit(StdinInUse);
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
        _exit(NoneRunning);
    }
    // A start that ends at once keeps no descriptor of the directory it could not lock.
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        if (std::filesystem::read_symlink(entry.path(), error) == directory) {
            _exit(LeftOpen);
        }
    }
    _exit(Running);
}();

// Starts the copy for the program directory and waits for its answer.
int Start(const std::string& directory, const std::string& step) {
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
    std::string self = "/proc/self/exe";
    char* argv[] = {self.data(), nullptr};
    pid_t pid = 0;
    const int error = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        return -1;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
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
                    // No lock can be taken: running beats refusing to start.
                    Case{"removed", false, NoneRunning},
                    // A link met on the way is not followed, even to a directory that another
                    // instance holds: the lock is the program directory's own.
                    Case{"replaced by a link", true, NoneRunning},
                    Case{"a link further up", true, NoneRunning},
                    Case{"stdin closed, ENOSYS left in errno", true, Running}),
    [](const testing::TestParamInfo<Case>& info) {
        std::string name = info.param.Step;
        for (char& ch : name) {
            ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        }
        return name + (info.param.OtherInstance ? "_another" : "_alone");
    });

} // namespace
