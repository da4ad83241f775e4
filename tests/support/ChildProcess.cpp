// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#include "ChildProcess.h"

#include <cerrno>
#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <string_view>
#include <sys/wait.h>
#include <unistd.h>

#include "Encoding.h"

namespace {

// Forks a child for a check that needs other privileges or another root directory, and brings its
// outcome back. RunUnprivileged gets that outcome from the exit code alone. RunInRoot reads the
// child's text from a pipe, then uses the exit code to tell a finished body from a failed one or
// from a host that refused the sandbox. Both collect the child through Wait.
constexpr uid_t Nobody = 65534;
constexpr int NoSandbox = 77;

bool WriteText(const char* path, const std::string& text) {
    const int fd = open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    close(fd);
    return written;
}

// A user namespace in which the running user is still itself, but may change root.
bool EnterOwnUserNamespace() {
    // The ids are read before unshare, since inside the new namespace they show as the overflow id
    // until the maps are written. Denying setgroups comes before gid_map because the kernel
    // otherwise refuses that map from an unprivileged process. User 1000 writes "1000 1000 1".
    const uid_t uid = geteuid();
    const gid_t gid = getegid();
    return unshare(CLONE_NEWUSER) == 0 && WriteText("/proc/self/setgroups", "deny") &&
           WriteText("/proc/self/uid_map",
                     std::to_string(uid) + " " + std::to_string(uid) + " 1") &&
           WriteText("/proc/self/gid_map", std::to_string(gid) + " " + std::to_string(gid) + " 1");
}

int Wait(pid_t child) {
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 3;
}

} // namespace

int RunUnprivileged(const std::function<bool()>& check) {
    if (geteuid() != 0) {
        return check() ? 0 : 1;
    }
    const pid_t child = fork();
    if (child == 0) {
        // The user id goes last: once it is no longer root, the process may not change its groups.
        if (setgroups(0, nullptr) != 0 || setgid(Nobody) != 0 || setuid(Nobody) != 0) {
            _exit(2);
        }
        _exit(check() ? 0 : 1);
    }
    return Wait(child);
}

std::optional<std::string> RunInRoot(const std::string& hostRoot,
                                     const std::function<std::string()>& body) {
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) {
        return std::nullopt;
    }
    const pid_t child = fork();
    if (child == 0) {
        close(pipeFds[0]);
        // The code-page converters load their tables from /usr on first use, which the new root
        // no longer has.
        static_cast<void>(Cp1251ToUtf8("x"));
        static_cast<void>(Utf8ToCp1251("x"));
        if (geteuid() != 0 && !EnterOwnUserNamespace()) {
            _exit(NoSandbox);
        }
        if (chroot(hostRoot.c_str()) != 0 || chdir("/") != 0) {
            _exit(NoSandbox);
        }
        const std::string text = body();
        std::string_view rest = text;
        while (!rest.empty()) {
            const ssize_t n = write(pipeFds[1], rest.data(), rest.size());
            if (n <= 0) {
                _exit(1);
            }
            rest.remove_prefix(static_cast<std::size_t>(n));
        }
        _exit(0);
    }
    // While the parent holds this write end, read would never report the end of the text.
    close(pipeFds[1]);
    std::string text;
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
        if (n > 0) {
            text.append(buffer, static_cast<std::size_t>(n));
        } else if (n == 0 || errno != EINTR) {
            break;
        }
    }
    close(pipeFds[0]);
    // Waiting comes after the pipe is drained, because a child with more text than the pipe holds
    // blocks in write until someone reads.
    const int code = Wait(child);
    if (code == NoSandbox) {
        return std::nullopt;
    }
    // A body that died says so, and can then match no expected text.
    return code == 0 ? text : text + "\n(the child ended with " + std::to_string(code) + ")";
}
