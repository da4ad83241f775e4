// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#include "WinExec.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <langinfo.h>
#include <locale.h>
#include <mutex>
#include <optional>
#include <pthread.h>
#include <spawn.h>
#include <string>
#include <string_view>
#include <sys/epoll.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "Encoding.h"
#include "ExecutableFormat.h"
#include "FileDescriptors.h"
#include "ModuleName.h"
#include "WineHost.h"

extern char** environ;

namespace {

// The old service's failure codes.
constexpr std::uint16_t FileNotFound = 2;
constexpr std::uint16_t PathNotFound = 3;
constexpr std::uint16_t AccessDenied = 5;
constexpr std::uint16_t OutOfMemory = 8;
constexpr std::uint16_t NotAProgram = 11;
// The old service returned the new task's instance handle; any value of 32 or more says "started".
constexpr std::uint16_t Started = 33;

constexpr std::uint16_t SW_SHOWMINIMIZED = 2;
constexpr std::uint16_t SW_MINIMIZE = 6;
constexpr std::uint16_t SW_SHOWMINNOACTIVE = 7;

bool IsDosSeparator(char c) {
    return c == '\\' || c == '/';
}

bool IsDirectory(const std::string& host) {
    struct stat st {};
    return stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A program file found by its name, held open: its format is read from, and its right to be run
// checked on, the file that was found, whatever takes its name in between.
struct ProgramFile {
    std::string Host;
    UniqueFd Fd;
};

// Only a regular file can be a program. The open does not wait: a named pipe put in the
// program's place, even between the open and the check of what it opened, must not hang the
// launcher in the open or in the read of its head.
std::optional<ProgramFile> OpenExistingFile(std::string host) {
    UniqueFd fd(open(host.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat st {};
    if (fd.Get() < 0 || fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        return std::nullopt;
    }
    return ProgramFile{std::move(host), std::move(fd)};
}

bool HasExtension(std::string_view dosName) {
    const auto lastSeparator = dosName.find_last_of("\\/");
    const auto dot = dosName.rfind('.');
    return dot != std::string_view::npos &&
           (lastSeparator == std::string_view::npos || dot > lastSeparator);
}

// The host file that a DOS program name reaches: the name itself, or, as the old service assumed
// for a name without an extension, the name with ".EXE".
std::optional<ProgramFile> ExistingProgram(std::string_view dosName) {
    if (auto host = DosToHostPath(dosName)) {
        if (auto file = OpenExistingFile(std::move(*host))) {
            return file;
        }
    }
    if (!HasExtension(dosName)) {
        if (auto host = DosToHostPath(std::string(dosName) + ".EXE")) {
            return OpenExistingFile(std::move(*host));
        }
    }
    return std::nullopt;
}

// The length of the longest leading part of the line, up to and including a separator, that
// names an existing directory. A blank inside it belongs to a directory name and cannot separate
// the program from its arguments.
std::size_t ExistingDirectoryPrefix(std::string_view line) {
    std::size_t longest = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (!IsDosSeparator(line[i])) {
            continue;
        }
        const auto host = DosToHostPath(line.substr(0, i + 1));
        if (!host || !IsDirectory(*host)) {
            break;
        }
        longest = i + 1;
    }
    return longest;
}

// Whether a blank lies inside a directory name: the next separator after it continues the
// component that holds the blank, unless the text in between ends in a word that begins a path of
// its own, a drive ("prog C:\FILE") or a forward slash right after a blank ("prog /x", and host
// paths). This holds also when the directory is gone, so that "...\My Programs\Sieve.exe" never
// starts a "My" planted beside a removed "My Programs".
bool InsideDirectoryName(std::string_view line, std::size_t blank) {
    const auto separator = line.find_first_of("\\/", blank + 1);
    if (separator == std::string_view::npos) {
        return false;
    }
    const std::string_view between = line.substr(blank + 1, separator - blank - 1);
    const auto lastBlank = between.rfind(' ');
    const std::string_view word =
        lastBlank == std::string_view::npos ? between : between.substr(lastBlank + 1);
    if (word.empty()) {
        return line[separator] == '\\';
    }
    const auto letter = static_cast<unsigned char>(word[0]);
    const bool drive = word.size() == 2 && word[1] == ':' &&
                       ((letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z'));
    return !drive;
}

// The first blank that can end the program's name: none inside an existing directory's name,
// none inside any other directory name.
std::size_t ProgramNameEnd(std::string_view line) {
    auto blank = line.find(' ', ExistingDirectoryPrefix(line));
    while (blank != std::string_view::npos && InsideDirectoryName(line, blank)) {
        blank = line.find(' ', blank + 1);
    }
    return blank;
}

std::vector<std::string> SplitAtBlanks(std::string_view tail) {
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < tail.size()) {
        if (tail[i] == ' ') {
            ++i;
            continue;
        }
        const auto end = std::min(tail.find(' ', i), tail.size());
        words.push_back(Cp1251ToUtf8(tail.substr(i, end - i)));
        i = end;
    }
    return words;
}

std::uint16_t CodeForMissing(std::string_view dosName) {
    const auto host = DosToHostPath(dosName);
    if (!host) {
        return dosName.find_first_of("\\/:") == std::string_view::npos ? FileNotFound
                                                                       : PathNotFound;
    }
    struct stat st {};
    if (stat(host->c_str(), &st) == 0) {
        // Only a directory or a device is left: DOS refused to open either as a program file
        // with "access denied".
        return AccessDenied;
    }
    switch (errno) {
    case EACCES:
        return AccessDenied;
    case ENOENT: {
        const auto slash = host->find_last_of('/');
        const std::string parent = slash == 0 ? std::string("/") : host->substr(0, slash);
        return IsDirectory(parent) ? FileNotFound : PathNotFound;
    }
    case ENOMEM:
        return OutOfMemory;
    default:
        return PathNotFound;
    }
}

std::uint16_t CodeForErrno(int error) {
    switch (error) {
    case ENOENT:
        return FileNotFound;
    case ENOTDIR:
    case ELOOP:
    case ENAMETOOLONG:
        return PathNotFound;
    case EACCES:
    case EPERM:
    case ETXTBSY:
        return AccessDenied;
    case ENOMEM:
    case EAGAIN:
    case E2BIG:
        return OutOfMemory;
    default:
        return NotAProgram;
    }
}

// A host path as one line of text: a control character in a file name (a line break, an escape)
// would split the line or move the terminal's cursor, so each shows as "?".
std::string OnOneLine(std::string text) {
    std::replace_if(
        text.begin(), text.end(),
        [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == '\x7f'; }, '?');
    return text;
}

RefusalListener TheRefusalListener = nullptr;

// The box's text is fixed and says only "11"; the reason, and what to install, goes to standard
// error in one line, and to the listener.
void ReportNotRunnable(const std::string& program, ExecutableFormat format,
                       const std::string& why) {
    const std::string line = OnOneLine(program) + " is " + DescribeExecutableFormat(format) + why;
    std::fprintf(stderr, "lorvane: %s\n", line.c_str());
    if (TheRefusalListener != nullptr) {
        TheRefusalListener(line);
    }
}

// The Wine that can run a Windows program of this format, else nullopt with the reason told.
// A 64-bit program needs only a wine command, as it always did; a 16- or 32-bit one needs a Wine
// that runs 32-bit code, which Debian's wine64 alone does not.
std::optional<std::string> WineFor(const std::string& program, ExecutableFormat format) {
    const bool thirtyTwoBit = format != ExecutableFormat::Windows64;
    auto wine = FindWine();
    if (!wine) {
        ReportNotRunnable(program, format,
                          thirtyTwoBit ? ", and no wine command is on PATH (on Debian: dpkg "
                                         "--add-architecture i386, then the packages wine and "
                                         "wine32:i386)"
                                       : ", and no wine command is on PATH (on Debian: the "
                                         "package wine)");
        return std::nullopt;
    }
    if (thirtyTwoBit && !WineRunsThirtyTwoBit(*wine)) {
        ReportNotRunnable(program, format,
                          ", and the Wine on PATH (" + OnOneLine(*wine) +
                              ") runs only 64-bit programs: its 32-bit loader is missing (on "
                              "Debian: dpkg --add-architecture i386, then the package "
                              "wine32:i386)");
        return std::nullopt;
    }
    return wine;
}

// The suite's Windows programs are Russian ones: their texts, and the file names they are given,
// are Windows-1251. Wine takes a program's ANSI code page from the C library's character-type
// locale, not from its prefix's registry, so under an English or C.UTF-8 locale it gives them
// 1252, in which a Cyrillic program directory reads as "???" and the program is not found. A
// Russian UTF-8 character type gives 1251 and reads the host's file names as UTF-8, as C.UTF-8
// does; the other categories (Wine's own messages, dates) stay the user's. It changes nothing
// where the user's character type is Russian already, or a legacy 8-bit one whose file names
// UTF-8 would misread, and cannot be had where that locale is not installed.
constexpr const char* CyrillicCharacterType = "ru_RU.UTF-8";

const char* Variable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? value : nullptr;
}

// The locale that names how text is encoded for this process, as the C library chooses it.
std::string CharacterTypeLocale() {
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        if (const char* value = Variable(name)) {
            return value;
        }
    }
    return "C";
}

bool HasUtf8FileNames(const std::string& locale) {
    const locale_t made = newlocale(LC_CTYPE_MASK, locale.c_str(), nullptr);
    if (made == nullptr) {
        return true; // the C library falls back to "C", whose names are taken as UTF-8 too
    }
    const std::string codeset = nl_langinfo_l(CODESET, made);
    freelocale(made);
    return codeset == "UTF-8" || codeset == "ANSI_X3.4-1968";
}

bool IsInstalled(const char* locale) {
    const locale_t made = newlocale(LC_CTYPE_MASK, locale, nullptr);
    if (made != nullptr) {
        freelocale(made);
    }
    return made != nullptr;
}

// The environment of a Windows program: the launcher's, with the character type made Russian
// UTF-8 where that changes the code page and keeps the file names. LC_ALL would override it; its
// value moves to LANG, below every category that is not set, so the others stay as they were.
std::vector<std::string> WindowsEnvironment(const std::string& program) {
    std::vector<std::string> env;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        env.emplace_back(*entry);
    }
    const std::string current = CharacterTypeLocale();
    if (current.starts_with("ru_") || !HasUtf8FileNames(current)) {
        return env;
    }
    if (!IsInstalled(CyrillicCharacterType)) {
        if (std::any_of(program.begin(), program.end(),
                        [](char c) { return static_cast<unsigned char>(c) >= 0x80; })) {
            std::fprintf(stderr,
                         "lorvane: %s may not be found by Wine: the Windows programs need the "
                         "locale %s for the letters of its path (on Debian: the package "
                         "locales-all)\n",
                         OnOneLine(program).c_str(), CyrillicCharacterType);
        }
        return env;
    }
    const char* all = Variable("LC_ALL");
    std::erase_if(env, [&](const std::string& entry) {
        return entry.starts_with("LC_CTYPE=") || entry.starts_with("LC_ALL=") ||
               (all != nullptr && (entry.starts_with("LC_") || entry.starts_with("LANG=")));
    });
    if (all != nullptr) {
        env.push_back(std::string("LANG=") + all);
    }
    env.push_back(std::string("LC_CTYPE=") + CyrillicCharacterType);
    return env;
}

// wine's own "start" carries the show state to the Windows program's main window. A native
// program gets none: X11 has no portable way to ask a foreign program for a maximised window.
std::vector<std::string> WineArguments(const std::string& wine, const std::string& program,
                                       std::uint16_t cmdShow) {
    std::vector<std::string> argv{wine, "start"};
    if (cmdShow == SW_SHOWMAXIMIZED) {
        argv.emplace_back("/max");
    } else if (cmdShow == SW_SHOWMINIMIZED || cmdShow == SW_MINIMIZE ||
               cmdShow == SW_SHOWMINNOACTIVE) {
        argv.emplace_back("/min");
    }
    argv.emplace_back("/unix");
    argv.push_back(program);
    return argv;
}

// The launcher never waits for a started program, yet must not leave it a zombie when it ends.
// One thread, made on the first start, watches every running child through a pidfd in an epoll
// set and collects each as it ends; a start only adds its child to the set, which costs less than
// waking a thread, and far less than a thread per child. The thread is made with every signal
// blocked, so that the program's signals keep going to the threads that expect them.
struct Reaper {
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
            const auto pidfd = static_cast<int>(ended[i].data.u64 >> 32);
            const auto pid = static_cast<pid_t>(ended[i].data.u64 & 0xffffffffu);
            waitpid(pid, nullptr, WNOHANG);
            close(pidfd);
        }
    }
    return nullptr;
}

bool StartReaper(Reaper& reaper) {
    reaper.Watch = epoll_create1(EPOLL_CLOEXEC);
    if (reaper.Watch < 0) {
        return false;
    }
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    pthread_attr_setstacksize(&attr, 64 * 1024);
    sigset_t all;
    sigset_t previous;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &previous);
    pthread_t thread;
    const int failed = pthread_create(&thread, &attr, CollectChildren, nullptr);
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    pthread_attr_destroy(&attr);
    if (failed != 0) {
        close(reaper.Watch);
        reaper.Watch = -1;
        return false;
    }
    return true;
}

void CollectUnwatched() {
    Reaper& reaper = TheReaper();
    std::lock_guard guard(reaper.Lock);
    std::erase_if(reaper.Unwatched, [](pid_t pid) { return waitpid(pid, nullptr, WNOHANG) != 0; });
}

void ReapInBackground(pid_t child) {
    Reaper& reaper = TheReaper();
    static const bool running = StartReaper(reaper);
    // glibc 2.36 declares pidfd_open without C linkage for C++, so the call goes direct.
    const int pidfd = running ? static_cast<int>(syscall(SYS_pidfd_open, child, 0)) : -1;
    if (pidfd >= 0) {
        // One event per child: the descriptor is closed as soon as it has fired.
        epoll_event event{};
        event.events = EPOLLIN | EPOLLONESHOT;
        event.data.u64 = Pack(pidfd, child);
        if (epoll_ctl(reaper.Watch, EPOLL_CTL_ADD, pidfd, &event) == 0) {
            return;
        }
        close(pidfd);
    }
    std::lock_guard guard(reaper.Lock);
    reaper.Unwatched.push_back(child);
}

// Starts the program in a process group of its own, so that a terminal's interrupt aimed at the
// launcher does not reach it (a session of its own would cost a new scheduler group, a third of
// the start's time), with default signal handling and an empty signal mask, /dev/null as its
// standard input, the launcher's standard output and error, and no other descriptor of the
// launcher's, in the directory behind directoryFd. glibc reports a failed exec from posix_spawn
// itself.
std::uint16_t Spawn(const std::vector<std::string>& arguments, int directoryFd,
                    const std::optional<std::vector<std::string>>& environment) {
    std::vector<char*> argv;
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
        return CodeForErrno(error);
    }
    ReapInBackground(child);
    return Started;
}

} // namespace

void SetRefusalListener(RefusalListener listener) {
    TheRefusalListener = listener;
}

std::uint16_t WinExec(const char* cmdLine, std::uint16_t cmdShow) {
    if (cmdLine == nullptr) {
        return FileNotFound;
    }
    CollectUnwatched();
    const std::string_view line = cmdLine;

    // The whole line is taken as the program when it names one, so that a file name with blanks
    // starts as written. Otherwise the first blank outside every directory name separates the
    // program from its arguments, so a program below "My Programs\" can never start a file "My"
    // planted beside that directory, whether or not the directory still exists.
    std::string_view programName = line;
    std::string_view tail;
    std::optional<ProgramFile> program = ExistingProgram(line);
    if (!program) {
        const auto blank = ProgramNameEnd(line);
        if (blank != std::string_view::npos) {
            programName = line.substr(0, blank);
            tail = line.substr(blank + 1);
        }
        program = ExistingProgram(programName);
    }
    if (!program) {
        return CodeForMissing(programName);
    }

    const auto header = ReadExecutableHeader(program->Fd.Get());
    if (!header) {
        return CodeForErrno(errno);
    }
    const std::string& path = program->Host;
    std::vector<std::string> arguments;
    std::optional<std::vector<std::string>> environment;
    switch (header->Format) {
    case ExecutableFormat::NotAProgram:
        return NotAProgram;
    case ExecutableFormat::MzOnly:
        // 64-bit Windows has no DOS machine and refuses a DOS program as no program; so does
        // Wine without DOSBox, and the suite needs neither.
        ReportNotRunnable(path, header->Format, "");
        return NotAProgram;
    case ExecutableFormat::Unloadable:
        // Windows refuses such a file at once with "bad executable format"; Wine would report
        // nothing back and show a box or a debugger of its own, or nothing at all.
        ReportNotRunnable(path, header->Format, std::string(": ") + header->Flaw);
        return NotAProgram;
    case ExecutableFormat::Windows16:
    case ExecutableFormat::Windows32:
    case ExecutableFormat::Windows64: {
        // A program the host cannot run is "not a program" (11), as 64-bit Windows refuses a
        // 16-bit one with "bad executable format".
        const auto wine = WineFor(path, header->Format);
        if (!wine) {
            return NotAProgram;
        }
        arguments = WineArguments(*wine, path, cmdShow);
        environment = WindowsEnvironment(path);
        break;
    }
    case ExecutableFormat::Native:
        // A program that may not be run is a protection failure, as the old service reported it.
        if (faccessat(program->Fd.Get(), "", X_OK, AT_EMPTY_PATH) != 0) {
            return AccessDenied;
        }
        arguments.push_back(path);
        break;
    }
    for (auto& word : SplitAtBlanks(tail)) {
        arguments.push_back(std::move(word));
    }
    // Every program starts in its own directory, the suite's in the program directory, whatever
    // directory the launcher was started in: Wine's "start /unix" does so for a Windows program,
    // and a native one must not differ. The directory is the one the program was found in, held
    // from here to the child's change into it.
    const UniqueFd directory(open(path.substr(0, std::max<std::size_t>(path.rfind('/'), 1)).c_str(),
                                  O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (directory.Get() < 0) {
        return CodeForErrno(errno);
    }
    return Spawn(arguments, directory.Get(), environment);
}
