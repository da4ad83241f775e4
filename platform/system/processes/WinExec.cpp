// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#include "WinExec.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "ChildReaper.h"
#include "DosCommandLine.h"
#include "ExecutableFormat.h"
#include "FileDescriptors.h"
#include "FileStatus.h"
#include "HostPath.h"
#include "ModuleName.h"
#include "WindowsLocale.h"
#include "WineHost.h"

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

std::uint16_t CodeForMissing(std::string_view dosName) {
    const auto host = DosToHostPath(dosName);
    if (!host) {
        return dosName.find_first_of("\\/:") == std::string_view::npos ? FileNotFound
                                                                       : PathNotFound;
    }
    if (StatusByName(*host)) {
        // Only a directory or a device is left: DOS refused to open either as a program file
        // with "access denied".
        return AccessDenied;
    }
    switch (errno) {
    case EACCES:
        return AccessDenied;
    case ENOENT: {
        return IsHostDirectory(ParentOf(*host)) ? FileNotFound : PathNotFound;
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

} // namespace

void SetRefusalListener(RefusalListener listener) {
    TheRefusalListener = listener;
}

std::uint16_t WinExec(const char* cmdLine, std::uint16_t cmdShow) {
    if (cmdLine == nullptr) {
        return FileNotFound;
    }
    CollectUnwatchedChildren();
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
    const UniqueFd directory(open(ParentOf(path).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (directory.Get() < 0) {
        return CodeForErrno(errno);
    }
    const int error = SpawnDetached(arguments, directory.Get(), environment);
    return error == 0 ? Started : CodeForErrno(error);
}
