// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
// The split of a command line that names no program as a whole, over real directories in a
// throwaway one; nothing is started.
#include "DosCommandLine.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <string_view>
#include <vector>

#include "Encoding.h"
#include "TempDir.h"

namespace {

struct Split {
    const char* Line;    // after the throwaway directory's DOS name, UTF-8
    const char* Program; // the same, up to the end of the program's name
    std::vector<std::string> Arguments;
};

const Split Cases[] = {
    // A blank in an existing directory's name, also one right before its separator.
    {"My Programs\\prog.sh one two", "My Programs\\prog.sh", {"one", "two"}},
    {"Ends \\prog.sh arg", "Ends \\prog.sh", {"arg"}},
    // There even before a forward slash, which elsewhere begins a path of its own.
    {"Ends /prog.sh arg", "Ends /prog.sh", {"arg"}},
    {"Gone /prog.sh arg", "Gone", {"/prog.sh", "arg"}},
    // Behind the existing directories, a blank with no separator after it ends the name.
    {"My Programs\\Two Words.sh", "My Programs\\Two", {"Words.sh"}},
    // A blank in the name of a directory that is gone, or never was, ends nothing.
    {"My Programs Gone\\Sieve.exe", "My Programs Gone\\Sieve.exe", {}},
    {"a b c\\Sieve.exe", "a b c\\Sieve.exe", {}},
    {"Gone \\prog", "Gone \\prog", {}},
    {"My Programs Gone\\Sieve.exe /max", "My Programs Gone\\Sieve.exe", {"/max"}},
    // A relative argument with a backslash reads as a directory name.
    {"prog sub\\file.txt", "prog sub\\file.txt", {}},
    // A drive or a forward slash right after a blank begins a path of its own.
    {"bin\\tool Z:\\x /y /tmp/z", "bin\\tool", {"Z:\\x", "/y", "/tmp/z"}},
    {"bin\\tool c:\\x", "bin\\tool", {"c:\\x"}},
    {"bin\\tool 1:\\x", "bin\\tool 1:\\x", {}},
    // Runs of blanks separate as one; the words are Windows-1251 on the line, UTF-8 after.
    {"bin\\tool  a   b ", "bin\\tool", {"a", "b"}},
    {"bin\\tool файл", "bin\\tool", {"файл"}},
    {"bin\\tool", "bin\\tool", {}},
};

TEST(DosCommandLineTest, SplitsAtTheFirstBlankOutsideEveryDirectoryName) {
    TempDir dir;
    for (const char* folder : {"My Programs", "Ends ", "bin"}) {
        std::filesystem::create_directory(dir.Path(folder));
    }
    const std::string head = dir.Dos().Str();
    for (const Split& split : Cases) {
        const std::string line = head + Cp1251Literal(split.Line);
        const std::string_view view = line;
        const auto end = ProgramNameEnd(view);
        const std::string_view program = end == std::string_view::npos ? view : view.substr(0, end);
        const std::string_view tail =
            end == std::string_view::npos ? std::string_view() : view.substr(end + 1);
        EXPECT_EQ(program, head + Cp1251Literal(split.Program)) << split.Line;
        EXPECT_EQ(SplitAtBlanks(tail), split.Arguments) << split.Line;
    }
}

} // namespace
