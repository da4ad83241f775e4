// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
// WinExec starts real programs here: small shell scripts in a throwaway directory that leave a
// record of each run, and the host's own tools.
#include "WinExec.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <locale.h>
#include <map>
#include <optional>
#include <pthread.h>
#include <set>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "DosSpelling.h"
#include "Encoding.h"
#include "ExecutableHeaders.h"
#include "TempDir.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Each run writes "<script>.<pid>.ran" with its arguments, one a line; the rename makes a record
// appear whole.
const std::string Recorder = "#!/bin/sh\n"
                             "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.$$.tmp\"\n"
                             "mv \"$0.$$.tmp\" \"$0.$$.ran\"\n";

void WriteProgram(const std::string& host, const std::string& text, mode_t mode = 0755) {
    WriteFile(host, text);
    chmod(host.c_str(), mode);
}

std::uint16_t Start(const ShortString& dos, std::uint16_t show = SW_SHOWMAXIMIZED) {
    return WinExec(dos.Str().c_str(), show);
}

ShortString Dos(const TempDir& dir, const std::string& utf8Relative) {
    return dir.Dos() + Cp1251Literal(utf8Relative);
}

using Argv = std::vector<std::string>;

std::vector<Argv> RunsOf(const std::string& script) {
    const fs::path path(script);
    const std::string prefix = path.filename().string() + ".";
    std::vector<Argv> runs;
    for (const auto& entry : fs::directory_iterator(path.parent_path())) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with(prefix) && name.ends_with(".ran") &&
            name.find('.', prefix.size()) == name.size() - 4) {
            Argv args;
            std::ifstream in(entry.path());
            for (std::string line; std::getline(in, line);) {
                args.push_back(line);
            }
            runs.push_back(args);
        }
    }
    return runs;
}

template <typename Predicate>
bool WaitFor(Predicate done, std::chrono::milliseconds timeout = 10s) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) {
            return false;
        }
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

std::vector<Argv> WaitForRuns(const std::string& script, std::size_t count) {
    WaitFor([&] { return RunsOf(script).size() >= count; });
    return RunsOf(script);
}

std::set<std::string> Entries(const std::string& dir) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

// Our children by their state letter in /proc/<pid>/stat ('Z' for a zombie).
std::map<pid_t, char> ChildProcesses() {
    std::map<pid_t, char> children;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        const std::string stat = ReadFile(entry.path().string() + "/stat");
        const auto close = stat.rfind(')');
        if (close == std::string::npos) {
            continue;
        }
        char state = 0;
        int parent = 0;
        if (std::sscanf(stat.c_str() + close + 1, " %c %d", &state, &parent) == 2 &&
            parent == getpid()) {
            children[std::stoi(name)] = state;
        }
    }
    return children;
}

unsigned long long SignalMask(const std::string& proc, const std::string& field) {
    const std::string status = ReadFile(proc + "/status");
    const auto at = status.find("\n" + field + ":\t");
    return at == std::string::npos ? ~0ull
                                   : std::stoull(status.substr(at + field.size() + 3), nullptr, 16);
}

class ScopedPath {
public:
    explicit ScopedPath(const std::string& path) {
        if (const char* old = std::getenv("PATH")) {
            old_ = old;
        }
        setenv("PATH", path.c_str(), 1);
    }
    ~ScopedPath() { setenv("PATH", old_.c_str(), 1); }

private:
    std::string old_;
};

class WinExecTest : public testing::Test {
protected:
    TempDir dir;
};

TEST_F(WinExecTest, StartsTheProgramWithItsArgumentsAndReturnsAtOnce) {
    const std::string script = dir.Path("prog.sh");
    WriteProgram(script, "#!/bin/sh\nsleep 2\n" + Recorder.substr(Recorder.find('\n') + 1));

    const auto started = std::chrono::steady_clock::now();
    EXPECT_GE(Start(Dos(dir, "prog.sh alpha  Привет")), 32);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 1s) << "the launcher waited";

    EXPECT_EQ(WaitForRuns(script, 1), (std::vector<Argv>{{"alpha", "Привет"}}));
}

TEST_F(WinExecTest, ReturnsTheOldFailureCodes) {
    fs::create_directory(dir.Path("bin"));
    fs::create_directory(dir.Path("Sub"));
    WriteProgram(dir.Path("noexec.sh"), Recorder, 0644);
    WriteProgram(dir.Path("text.txt"), "just some words\n");
    WriteProgram(dir.Path("garbage.bin"), std::string("\x01\xfe\x00\x7f\x45\x4c\x00\x13", 8));
    WriteProgram(dir.Path("empty"), "");
    WriteProgram(dir.Path("badinterp.sh"), "#!/nonexistent/interpreter\n");
    WriteProgram(dir.Path("Game.exe"), std::string("MZ\x90\x00\x03\x00\x00\x00", 8));
    // Only a name without an extension gets ".EXE".
    WriteProgram(dir.Path("tool.sh.EXE"), Recorder);
    // Reading the head of a named pipe would block until someone writes to it.
    ASSERT_EQ(mkfifo(dir.Path("pipe").c_str(), 0755), 0);
    // No wine on this PATH.
    const ScopedPath path(dir.Path("bin"));

    const std::vector<std::pair<std::string, std::uint16_t>> cases = {
        {"Missing.exe", 2},
        {"Missing.exe with arguments", 2},
        {"NoDir\\prog.exe", 3},
        {"NoDir\\Deeper\\prog.exe", 3},
        {"noexec.sh", 5},
        {"Sub", 5},
        {"pipe", 5},
        {"text.txt", 11},
        {"garbage.bin", 11},
        {"empty", 11},
        // The interpreter is looked up only by the exec itself, whose failure must still come
        // back as the code.
        {"badinterp.sh", 2},
        {"Game.exe", 11},
        {"tool.sh", 2},
    };
    for (const auto& [name, code] : cases) {
        EXPECT_EQ(Start(Dos(dir, name)), code) << name;
    }
    EXPECT_EQ(WinExec("C:\\WINDOWS\\NOTEPAD.EXE", SW_SHOWNORMAL), 3);
    EXPECT_TRUE(RunsOf(dir.Path("noexec.sh")).empty());
    EXPECT_TRUE(RunsOf(dir.Path("tool.sh.EXE")).empty());
}

TEST_F(WinExecTest, AWindowsProgramStartsThroughWineWithTheShowState) {
    fs::create_directory(dir.Path("bin"));
    const std::string wine = dir.Path("bin/wine");
    WriteProgram(wine, Recorder);
    WriteProgram(dir.Path("Game.exe"), PeProgram(Pe32Plus));
    const ScopedPath path("relative/bin:" + dir.Path("bin") + ":/usr/bin:/bin");
    fs::create_directories(dir.Path("relative/bin"));
    const std::string relativeWine = dir.Path("relative/bin/wine");
    WriteProgram(relativeWine, Recorder);
    const fs::path oldCurrent = fs::current_path();
    fs::current_path(dir.Host());
    struct BackToOldCurrent {
        fs::path Old;
        ~BackToOldCurrent() { fs::current_path(Old); }
    } const back{oldCurrent};

    ASSERT_GE(Start(Dos(dir, "GAME.EXE"), SW_SHOWMAXIMIZED), 32);
    ASSERT_EQ(WaitForRuns(wine, 1).size(), 1u);
    const Argv maximised = RunsOf(wine).front();
    for (const auto& entry : fs::directory_iterator(dir.Path("bin"))) {
        if (entry.path().extension() == ".ran") {
            fs::remove(entry.path());
        }
    }
    ASSERT_GE(Start(Dos(dir, "Game.exe -level 2"), SW_SHOWNORMAL), 32);
    const auto normal = WaitForRuns(wine, 1);
    for (const auto& entry : fs::directory_iterator(dir.Path("bin"))) {
        if (entry.path().extension() == ".ran") {
            fs::remove(entry.path());
        }
    }
    constexpr std::uint16_t SW_SHOWMINNOACTIVE = 7;
    ASSERT_GE(Start(Dos(dir, "Game.exe"), SW_SHOWMINNOACTIVE), 32);
    const auto minimised = WaitForRuns(wine, 1);

    EXPECT_EQ(maximised, (Argv{"start", "/max", "/unix", dir.Path("Game.exe")}));
    EXPECT_EQ(normal, (std::vector<Argv>{{"start", "/unix", dir.Path("Game.exe"), "-level", "2"}}));
    EXPECT_EQ(minimised, (std::vector<Argv>{{"start", "/min", "/unix", dir.Path("Game.exe")}}));
    // The relative entry first on PATH names a wine below the current directory; it never runs.
    EXPECT_TRUE(RunsOf(relativeWine).empty());
}

// Each Windows program starts only where the Wine on PATH can run it; every other one fails with
// code 11 and one line on standard error that says what the file is and what is missing.
TEST_F(WinExecTest, AWindowsProgramStartsOnlyWhereTheHostsWineCanRunIt) {
    struct File {
        const char* Name;
        std::string Bytes;
    };
    const std::vector<File> files = {
        {"Win64.exe", PeProgram(Pe32Plus)},
        {"Win32.exe", PeProgram(Pe32)},
        {"Win16.exe", NeProgram()},
        {"Dos.exe", MzHeader(0, 0x200)},
        {"Cut.exe", MzHeader().substr(0, 0x30)},
        {"Text.exe", "[DIR]\r\nFullNameMPlayer=MPlayer.exe\r\n"},
        // Windows files that Wine cannot load are refused before any Wine is asked.
        {"Library16.exe",
         [] {
             std::string library = NeProgram();
             library[0x40 + 0x0d] = '\x80';
             return library;
         }()},
        {"Library32.exe",
         [] {
             std::string library = PeProgram(Pe32);
             library[0x40 + 4 + 19] = '\x21';
             return library;
         }()},
        // The line on standard error stays one plain line whatever the name holds.
        {"Clear\x1b[2J.exe", NeProgram()},
    };
    for (const auto& file : files) {
        WriteProgram(dir.Path(file.Name), file.Bytes, 0644);
    }
    struct Host {
        const char* Name;
        std::optional<StandInWine> Wine;
        // The files, in the order above, that start; the others fail with 11.
        std::set<std::string> Started;
        // What the line on standard error says, by file.
        std::map<std::string, std::string> Says;
    };
    const std::string missing32 = "is missing (on Debian: dpkg --add-architecture i386, then the "
                                  "package wine32:i386)";
    const std::string noMz = "an MZ header with no NE or PE header";
    const std::pair<std::string, std::string> library16 = {
        "Library16.exe", "is no program that Wine can load: an NE library (a DLL), no program"};
    const std::pair<std::string, std::string> library32 = {
        "Library32.exe", "is no program that Wine can load: a PE library (a DLL), no program"};
    const std::vector<Host> hosts = {
        {"wine32 and wine64",
         StandInWine::Full,
         {"Win64.exe", "Win32.exe", "Win16.exe", "Clear\x1b[2J.exe"},
         {{"Dos.exe", noMz}, {"Cut.exe", noMz}, library16, library32}},
        {"wine64 alone",
         StandInWine::SixtyFourBitOnly,
         {"Win64.exe"},
         {{"Win32.exe", "is a 32-bit Windows program, and the Wine on PATH (" +
                            dir.Path("wine64only/bin/wine") +
                            ") runs only 64-bit programs: "
                            "its 32-bit loader " +
                            missing32},
          {"Win16.exe", "is a 16-bit Windows program, and the Wine on PATH"},
          {"Dos.exe", noMz},
          {"Cut.exe", noMz},
          library16,
          library32,
          {"Clear\x1b[2J.exe", "is a 16-bit Windows program"}}},
        {"no Wine",
         std::nullopt,
         {},
         {{"Win64.exe", "is a 64-bit Windows program, and no wine command is on PATH (on Debian: "
                        "the package wine)"},
          {"Win32.exe", "is a 32-bit Windows program, and no wine command is on PATH (on Debian: "
                        "dpkg --add-architecture i386, then the packages wine and wine32:i386)"},
          {"Win16.exe", "is a 16-bit Windows program, and no wine command is on PATH"},
          {"Dos.exe", noMz},
          {"Cut.exe", noMz},
          library16,
          library32,
          {"Clear\x1b[2J.exe", "is a 16-bit Windows program"}}},
    };
    // The PATH below holds nothing but the stand-in, so its recorder names mv in full.
    std::string recorder = Recorder;
    recorder.replace(recorder.find("mv "), 3, "/bin/mv ");
    for (const auto& host : hosts) {
        const std::string root = dir.Path(host.Wine == StandInWine::Full ? "full"
                                          : host.Wine                    ? "wine64only"
                                                                         : "none");
        fs::create_directories(root + "/bin");
        if (host.Wine) {
            MakeStandInWine(root, recorder, *host.Wine);
        }
        const ScopedPath path(root + "/bin");
        for (const auto& file : files) {
            const std::string name = std::string(host.Name) + ", " + file.Name;
            testing::internal::CaptureStderr();
            const auto code = Start(Dos(dir, file.Name));
            const std::string said = testing::internal::GetCapturedStderr();
            if (host.Started.contains(file.Name)) {
                EXPECT_GE(code, 32) << name;
                ASSERT_EQ(WaitForRuns(root + "/bin/wine", 1).size(), 1u) << name;
                EXPECT_EQ(RunsOf(root + "/bin/wine").front(),
                          (Argv{"start", "/max", "/unix", dir.Path(file.Name)}))
                    << name;
                for (const auto& entry : fs::directory_iterator(root + "/bin")) {
                    if (entry.path().extension() == ".ran") {
                        fs::remove(entry.path());
                    }
                }
                EXPECT_EQ(said, "") << name;
                continue;
            }
            EXPECT_EQ(code, 11) << name;
            const auto says = host.Says.find(file.Name);
            if (says == host.Says.end()) {
                EXPECT_EQ(said, "") << name;
            } else {
                std::string shown = dir.Path(file.Name);
                std::replace(shown.begin(), shown.end(), '\x1b', '?');
                EXPECT_TRUE(said.starts_with("lorvane: " + shown + " is ")) << said;
                EXPECT_NE(said.find(says->second), std::string::npos) << name << ": " << said;
                EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
                EXPECT_TRUE(said.ends_with("\n")) << said;
            }
        }
        if (host.Wine) {
            EXPECT_TRUE(RunsOf(root + "/bin/wine").empty()) << host.Name;
        }
    }
}

// A program started from the desktop or from a shell in another directory starts in its own
// directory, the program directory, whatever the launcher's: natively, and through Wine (whose
// "start /unix" sets it again for the Windows side).
TEST_F(WinExecTest, EverySiblingStartsInItsOwnDirectory) {
    const std::string where = "#!/bin/sh\n"
                              "printf '%s\\n' \"$(/bin/pwd -P)\" > \"$0.$$.tmp\"\n"
                              "/bin/mv \"$0.$$.tmp\" \"$0.$$.ran\"\n";
    fs::create_directories(dir.Path("prog"));
    fs::create_directories(dir.Path("elsewhere"));
    WriteProgram(dir.Path("prog/Native.exe"), where);
    WriteProgram(dir.Path("prog/Windows.exe"), PeProgram(Pe32Plus), 0644);
    MakeStandInWine(dir.Path("wine"), where, StandInWine::Full);
    const ScopedPath path(dir.Path("wine/bin"));
    const std::string program = fs::canonical(dir.Path("prog")).string();
    const auto launcherDirectory = fs::current_path();
    fs::current_path(dir.Path("elsewhere"));
    const auto native = Start(Dos(dir, "prog/Native.exe"));
    const auto windows = Start(Dos(dir, "prog/Windows.exe"));
    fs::current_path(launcherDirectory);
    ASSERT_GE(native, 32);
    ASSERT_GE(windows, 32);
    EXPECT_EQ(WaitForRuns(dir.Path("prog/Native.exe"), 1), (std::vector<Argv>{{program}}));
    EXPECT_EQ(WaitForRuns(dir.Path("wine/bin/wine"), 1), (std::vector<Argv>{{program}}));
}

// The suite's Windows programs get a Russian UTF-8 character type, which gives them Wine's code
// page 1251 and keeps the host's file names UTF-8, under any locale whose file names are UTF-8;
// the other categories stay the user's. A native program gets the launcher's environment as it is.
TEST_F(WinExecTest, WindowsProgramsGetTheCyrillicCodePageWhateverTheLocale) {
    const locale_t russian = newlocale(LC_CTYPE_MASK, "ru_RU.UTF-8", nullptr);
    ASSERT_NE(russian, nullptr) << "the test needs the locale ru_RU.UTF-8 (Debian: locales-all)";
    freelocale(russian);
    const std::string locales = "#!/bin/sh\n"
                                "for v in LC_ALL LC_CTYPE LC_MESSAGES LANG; do\n"
                                "  eval \"printf '%s=%s\\n' $v \\\"\\${$v-}\\\"\"\n"
                                "done > \"$0.$$.tmp\"\n"
                                "/bin/mv \"$0.$$.tmp\" \"$0.$$.ran\"\n";
    WriteProgram(dir.Path("Windows.exe"), PeProgram(Pe32Plus), 0644);
    WriteProgram(dir.Path("Native.exe"), locales);
    MakeStandInWine(dir.Path("wine"), locales, StandInWine::Full);
    const ScopedPath path(dir.Path("wine/bin"));
    struct Case {
        const char* Name;
        std::map<std::string, std::string> Set; // LC_ALL, LC_CTYPE, LC_MESSAGES, LANG
        Argv Windows;                           // what the Windows program gets
    };
    const std::vector<Case> cases = {
        {"C.UTF-8 in LC_ALL",
         {{"LC_ALL", "C.UTF-8"}, {"LC_MESSAGES", "de_DE.UTF-8"}},
         {"LC_ALL=", "LC_CTYPE=ru_RU.UTF-8", "LC_MESSAGES=", "LANG=C.UTF-8"}},
        {"English in LANG",
         {{"LANG", "en_GB.UTF-8"}, {"LC_MESSAGES", "de_DE.UTF-8"}},
         {"LC_ALL=", "LC_CTYPE=ru_RU.UTF-8", "LC_MESSAGES=de_DE.UTF-8", "LANG=en_GB.UTF-8"}},
        {"C", {{"LC_CTYPE", "C"}}, {"LC_ALL=", "LC_CTYPE=ru_RU.UTF-8", "LC_MESSAGES=", "LANG="}},
        {"nothing set", {}, {"LC_ALL=", "LC_CTYPE=ru_RU.UTF-8", "LC_MESSAGES=", "LANG="}},
        {"Russian already",
         {{"LC_ALL", "ru_RU.KOI8-R"}},
         {"LC_ALL=ru_RU.KOI8-R", "LC_CTYPE=", "LC_MESSAGES=", "LANG="}},
        // File names in Latin-1: read as UTF-8 they would be others.
        {"Latin-1",
         {{"LANG", "en_US.ISO-8859-1"}},
         {"LC_ALL=", "LC_CTYPE=", "LC_MESSAGES=", "LANG=en_US.ISO-8859-1"}},
    };
    std::map<std::string, std::optional<std::string>> saved;
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        saved[name] = value ? std::optional<std::string>(value) : std::nullopt;
    }
    for (const auto& c : cases) {
        for (const auto& [name, value] : saved) {
            const auto set = c.Set.find(name);
            if (set == c.Set.end()) {
                unsetenv(name.c_str());
            } else {
                setenv(name.c_str(), set->second.c_str(), 1);
            }
        }
        ASSERT_GE(Start(Dos(dir, "Windows.exe")), 32) << c.Name;
        ASSERT_GE(Start(Dos(dir, "Native.exe")), 32) << c.Name;
        const auto windows = WaitForRuns(dir.Path("wine/bin/wine"), 1);
        const auto native = WaitForRuns(dir.Path("Native.exe"), 1);
        fs::remove_all(dir.Path("wine/bin"));
        MakeStandInWine(dir.Path("wine"), locales, StandInWine::Full);
        for (const auto& entry : fs::directory_iterator(dir.Host())) {
            if (entry.path().extension() == ".ran") {
                fs::remove(entry.path());
            }
        }
        EXPECT_EQ(windows, std::vector<Argv>{c.Windows}) << c.Name;
        Argv unchanged;
        for (const char* name : {"LC_ALL", "LC_CTYPE", "LC_MESSAGES", "LANG"}) {
            const auto set = c.Set.find(name);
            unchanged.push_back(std::string(name) + "=" + (set == c.Set.end() ? "" : set->second));
        }
        EXPECT_EQ(native, std::vector<Argv>{unchanged}) << c.Name;
    }
    for (const auto& [name, value] : saved) {
        if (value) {
            setenv(name.c_str(), value->c_str(), 1);
        } else {
            unsetenv(name.c_str());
        }
    }
}

TEST_F(WinExecTest, StartsNativeProgramsAndAssumesExeWithoutAnExtension) {
    // A name without an extension reaches "Tool.exe", matched without regard to case.
    WriteProgram(dir.Path("Tool.exe"), Recorder);
    ASSERT_GE(Start(Dos(dir, "TOOL first")), 32);
    EXPECT_EQ(WaitForRuns(dir.Path("Tool.exe"), 1), (std::vector<Argv>{{"first"}}));
    // A dot in a directory's name is no extension of the program's.
    fs::create_directory(dir.Path("v1.2"));
    WriteProgram(dir.Path("v1.2/Tool.exe"), Recorder);
    ASSERT_GE(Start(Dos(dir, "v1.2\\Tool")), 32);
    EXPECT_EQ(WaitForRuns(dir.Path("v1.2/Tool.exe"), 1), (std::vector<Argv>{{}}));

    // An ELF program of the host, found by its DOS name.
    const auto touch = HostToDosPath(fs::canonical("/usr/bin/touch").string());
    ASSERT_TRUE(touch);
    ASSERT_GE(Start(ShortString(*touch + " " + dir.Path("touched"))), 32);
    EXPECT_TRUE(WaitFor([&] { return fs::exists(dir.Path("touched")); }));
}

// A launcher started with its standard input closed reads the program's head through
// descriptor 0, which is as good as any other.
TEST_F(WinExecTest, StartsWhenTheLaunchersStandardInputIsClosed) {
    const std::string script = dir.Path("prog.sh");
    WriteProgram(script, Recorder);
    const pid_t child = fork();
    if (child == 0) {
        close(STDIN_FILENO);
        _exit(Start(Dos(dir, "prog.sh")) >= 32 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(WaitForRuns(script, 1).size(), 1u);
}

TEST_F(WinExecTest, TheSameCommandTwiceStartsTwoCopies) {
    const std::string script = dir.Path("prog.sh");
    WriteProgram(script, Recorder);
    EXPECT_GE(Start(Dos(dir, "prog.sh")), 32);
    EXPECT_GE(Start(Dos(dir, "prog.sh")), 32);
    EXPECT_EQ(WaitForRuns(script, 2).size(), 2u);
}

TEST_F(WinExecTest, BlanksInNamesNeverStartAShorterPlantedProgram) {
    fs::create_directory(dir.Path("My Programs"));
    const std::string intended = dir.Path("My Programs/prog.sh");
    const std::string twoWords = dir.Path("My Programs/Two Words.sh");
    const std::string planted = dir.Path("My");
    const std::string plantedInside = dir.Path("My Programs/Two");
    // A directory name may end in a blank, right before its separator.
    fs::create_directory(dir.Path("Ends "));
    const std::string behindTrailingBlank = dir.Path("Ends /prog.sh");
    for (const auto& program : {intended, twoWords, planted, plantedInside, behindTrailingBlank}) {
        WriteProgram(program, Recorder);
    }

    EXPECT_GE(Start(Dos(dir, "My Programs\\prog.sh")), 32);
    EXPECT_GE(Start(Dos(dir, "My Programs\\prog.sh one two")), 32);
    EXPECT_GE(Start(Dos(dir, "My Programs\\Two Words.sh")), 32);
    EXPECT_GE(Start(Dos(dir, "Ends \\prog.sh arg")), 32);
    // With the intended program missing the start fails; it never falls back to "My".
    EXPECT_EQ(Start(Dos(dir, "My Programs\\absent.sh")), 2);
    EXPECT_EQ(Start(Dos(dir, "My Programs\\Gone\\absent.sh")), 3);

    auto runs = WaitForRuns(intended, 2);
    std::sort(runs.begin(), runs.end());
    EXPECT_EQ(runs, (std::vector<Argv>{{}, {"one", "two"}}));
    EXPECT_EQ(WaitForRuns(twoWords, 1), (std::vector<Argv>{{}}));
    EXPECT_EQ(WaitForRuns(behindTrailingBlank, 1), (std::vector<Argv>{{"arg"}}));
    EXPECT_TRUE(RunsOf(planted).empty());
    EXPECT_TRUE(RunsOf(plantedInside).empty());
}

TEST_F(WinExecTest, BlanksInTheNameOfAGoneDirectoryNeverStartAPlantedProgram) {
    // A temp cleaner removed "My Programs" (or "a b c") while the program ran; in the shared
    // directory beside it a file of each shorter name waits, with and without ".exe".
    const std::string planted[] = {dir.Path("My"), dir.Path("my.exe"), dir.Path("a"),
                                   dir.Path("a b"), dir.Path("prog")};
    for (const auto& program : planted) {
        WriteProgram(program, Recorder);
    }
    fs::create_directory(dir.Path("bin"));
    const std::string tool = dir.Path("bin/tool");
    WriteProgram(tool, Recorder);

    // Each fails as any program in a missing directory does.
    const char* refused[] = {
        "My Programs\\Sieve.exe",         "My Programs\\Sieve.exe /max", "a b c\\Sieve.exe",
        "MY PROGRAMS\\Deeper\\Sieve.exe", "prog sub\\file.txt",
    };
    for (const char* line : refused) {
        EXPECT_EQ(Start(Dos(dir, line)), 3) << line;
    }
    // Arguments that begin paths of their own still follow the program.
    EXPECT_GE(Start(Dos(dir, "bin\\tool Z:\\x /y " + dir.Path("bin"))), 32);

    EXPECT_EQ(WaitForRuns(tool, 1), (std::vector<Argv>{{"Z:\\x", "/y", dir.Path("bin")}}));
    for (const auto& program : planted) {
        EXPECT_TRUE(RunsOf(program).empty()) << program;
    }
}

TEST_F(WinExecTest, ManyStartsLeaveNoZombieNoDescriptorAndNoThread) {
    const std::string script = dir.Path("quick.sh");
    WriteProgram(script, Recorder);
    // Let the first start's one-time work (the C library's own descriptors) happen beforehand.
    ASSERT_GE(Start(Dos(dir, "quick.sh warm-up")), 32);
    ASSERT_EQ(WaitForRuns(script, 1).size(), 1u);
    ASSERT_TRUE(WaitFor([] { return ChildProcesses().empty(); }));
    const auto fdsBefore = Entries("/proc/self/fd");
    const auto threadsBefore = Entries("/proc/self/task").size();

    constexpr int Starts = 200;
    for (int i = 0; i < Starts; ++i) {
        ASSERT_GE(Start(Dos(dir, "quick.sh " + std::to_string(i))), 32) << i;
    }
    EXPECT_EQ(WaitForRuns(script, Starts + 1).size(), std::size_t{Starts + 1});

    EXPECT_TRUE(WaitFor([] { return ChildProcesses().empty(); }))
        << ChildProcesses().size() << " children left, of them zombies: "
        << std::count_if(ChildProcesses().begin(), ChildProcesses().end(),
                         [](const auto& child) { return child.second == 'Z'; });
    EXPECT_TRUE(WaitFor([&] { return Entries("/proc/self/task").size() == threadsBefore; }));
    EXPECT_EQ(Entries("/proc/self/fd"), fdsBefore);
}

// The watcher of the children blocks every signal, so that the program's signals reach the
// threads that expect them; the caller (which blocks none of them here) keeps its own mask.
TEST_F(WinExecTest, TheWatcherTakesNoSignalAndTheCallersMaskStays) {
    const std::string script = dir.Path("quick.sh");
    WriteProgram(script, Recorder);
    ASSERT_GE(Start(Dos(dir, "quick.sh")), 32);
    sigset_t after;
    ASSERT_EQ(pthread_sigmask(SIG_BLOCK, nullptr, &after), 0);
    for (const int number : {SIGINT, SIGTERM, SIGHUP, SIGCHLD, SIGUSR1}) {
        EXPECT_EQ(sigismember(&after, number), 0) << "signal " << number << " blocked";
    }

    const std::string self = "/proc/self/task/" + std::to_string(gettid());
    int others = 0;
    for (const auto& task : fs::directory_iterator("/proc/self/task")) {
        if (task.path() == self) {
            continue;
        }
        ++others;
        const unsigned long long blocked = SignalMask(task.path().string(), "SigBlk");
        for (const int number : {SIGINT, SIGTERM, SIGHUP, SIGCHLD, SIGUSR1}) {
            EXPECT_NE(blocked & (1ull << (number - 1)), 0u) << "signal " << number;
        }
    }
    EXPECT_GE(others, 1) << "no watcher thread";
    WaitForRuns(script, 1);
}

TEST_F(WinExecTest, TheChildGetsDevNullAsInputNoOtherDescriptorAndItsOwnGroup) {
    // The host's sleep, started directly, shows exactly what it was handed: a shell would reset
    // some of it.
    const auto sleep = HostToDosPath(fs::canonical("/usr/bin/sleep").string());
    ASSERT_TRUE(sleep);
    ASSERT_TRUE(WaitFor([] { return ChildProcesses().empty(); }));
    // What a careless start would pass on: a descriptor without close-on-exec, our own standard
    // input (a pipe here, since a test runner may already give us /dev/null), an ignored signal
    // and a blocked one.
    const int leaky = open("/dev/zero", O_RDONLY);
    ASSERT_GE(leaky, 3);
    int input[2];
    ASSERT_EQ(pipe2(input, O_CLOEXEC), 0);
    const int savedInput = fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 10);
    dup2(input[0], STDIN_FILENO);
    const auto oldPipe = std::signal(SIGPIPE, SIG_IGN);
    sigset_t usr1;
    sigemptyset(&usr1);
    sigaddset(&usr1, SIGUSR1);
    pthread_sigmask(SIG_BLOCK, &usr1, nullptr);

    const auto code = Start(ShortString(*sleep + " 30"));

    pthread_sigmask(SIG_UNBLOCK, &usr1, nullptr);
    std::signal(SIGPIPE, oldPipe);
    if (savedInput >= 0) {
        dup2(savedInput, STDIN_FILENO);
        close(savedInput);
    } else {
        close(STDIN_FILENO);
    }
    close(input[0]);
    close(input[1]);
    close(leaky);
    ASSERT_GE(code, 32);

    const auto children = ChildProcesses();
    ASSERT_EQ(children.size(), 1u);
    const pid_t child = children.begin()->first;
    const std::string proc = "/proc/" + std::to_string(child);
    // The start returns once the exec has begun; the new program's arguments show a moment later.
    const std::string expected("/usr/bin/sleep\0"
                               "30",
                               18);
    EXPECT_TRUE(WaitFor([&] { return ReadFile(proc + "/cmdline") == expected; }))
        << ReadFile(proc + "/cmdline");
    // While sleep starts up it opens files of its own for a moment; a descriptor handed down
    // stays for good.
    const std::set<std::string> standard{"0", "1", "2"};
    EXPECT_TRUE(WaitFor([&] { return Entries(proc + "/fd") == standard; }, 2s))
        << Entries(proc + "/fd").size() << " descriptors";
    EXPECT_EQ(fs::read_symlink(proc + "/fd/0"), "/dev/null");
    EXPECT_EQ(getpgid(child), child);
    // The C library keeps its own two real-time signals (32 and 33) for itself; the 31 ordinary
    // ones must reach the new program with their default handling and unblocked.
    EXPECT_EQ(SignalMask(proc, "SigIgn") & 0x7fffffffu, 0u);
    EXPECT_EQ(SignalMask(proc, "SigBlk") & 0x7fffffffu, 0u);

    kill(child, SIGKILL);
    EXPECT_TRUE(WaitFor([] { return ChildProcesses().empty(); }));
}

} // namespace
