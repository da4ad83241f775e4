// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#include "LineList.h"

#include <csignal>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>

#include "PlatformError.h"
#include "Settings.h"
#include "TempDir.h"
#include "WholeFile.h"

using namespace std::string_literals;

namespace {

class LineListTest : public testing::Test {
protected:
    TempDir dir;
    std::string host = dir.Path(SettingsFileName);
    ShortString dos = dir.Dos() + SettingsFileName;

    // The message of the PlatformError that the call raises, or "" when it raises none.
    template <typename Call> static std::string ErrorOf(Call call) {
        try {
            call();
        } catch (const PlatformError& e) {
            return e.what();
        }
        return "";
    }
};

struct LoadCase {
    const char* Name;
    std::string File;
    std::string Text;
};

void PrintTo(const LoadCase& c, std::ostream* os) {
    *os << c.Name;
}

class LineListLoadTest : public LineListTest, public testing::WithParamInterface<LoadCase> {};

TEST_P(LineListLoadTest, EveryLineBreakBecomesCrLfAndNothingElseChanges) {
    WriteFile(host, GetParam().File);
    EXPECT_EQ(LoadLineListFile(dos), GetParam().Text);
}

INSTANTIATE_TEST_SUITE_P(
    Breaks, LineListLoadTest,
    testing::Values(LoadCase{"CrLf", "[DIR]\r\nA=1\r\n", "[DIR]\r\nA=1\r\n"},
                    LoadCase{"LoneLf", "[DIR]\nA=1\n", "[DIR]\r\nA=1\r\n"},
                    LoadCase{"LoneCr", "[DIR]\rA=1\r", "[DIR]\r\nA=1\r\n"},
                    // LF CR is two breaks: the pair that makes one break is CR LF only.
                    LoadCase{"Mixed", "a\r\nb\nc\rd\n\re", "a\r\nb\r\nc\r\nd\r\n\r\ne"},
                    LoadCase{"LastLineWithoutBreak", "[DIR]\r\nA=1", "[DIR]\r\nA=1"},
                    LoadCase{"EmptyLines", "\n\n", "\r\n\r\n"}, LoadCase{"Empty", "", ""},
                    LoadCase{"LongLine", std::string(300, 'x') + "\xC6\n",
                             std::string(300, 'x') + "\xC6\r\n"},
                    LoadCase{"NulAnd98", "a\0b\x98"s, "a\0b\x98"s}),
    [](const testing::TestParamInfo<LoadCase>& info) { return info.param.Name; });

TEST_F(LineListTest, TheLimitIsOnTheFileSize) {
    // The limit counts the file's bytes; lone LFs that grow into CR LF do not count twice.
    const std::string atLimit = std::string(MaxTextFileSize - 1, 'x') + "\n";
    WriteFile(host, atLimit);
    EXPECT_EQ(LoadLineListFile(dos).size(), MaxTextFileSize + 1);

    WriteFile(host, std::string(MaxTextFileSize + 1, 'x'));
    EXPECT_EQ(ErrorOf([&] { LoadLineListFile(dos); }), "Text greater than 32K");
    EXPECT_EQ(ReadFile(host).size(), MaxTextFileSize + 1);
}

TEST_F(LineListTest, WhatCannotBeReadIsRefusedWithItsFullName) {
    const std::string message = "Cannot open file " + dos.Str();
    EXPECT_EQ(ErrorOf([&] { LoadLineListFile(dos); }), message); // no such file
    ASSERT_EQ(mkdir(host.c_str(), 0755), 0);
    EXPECT_EQ(ErrorOf([&] { LoadLineListFile(dos); }), message); // a directory
    EXPECT_EQ(ErrorOf([&] { LoadLineListFile(ShortString("C:\\") + SettingsFileName); }),
              std::string("Cannot open file C:\\") +
                  SettingsFileName); // a drive that names nothing here
}

TEST_F(LineListTest, SaveWritesTheTextUnchanged) {
    WriteFile(host, "old\n");
    const std::string text = "[DIR]\r\nFullNameMPlayer=Z:\\\xCF\xEB\xE5\xE5\xF0.EXE\r\nlast\0\x98"s;
    SaveLineListFile(dos, text);
    EXPECT_EQ(ReadFile(host), text);
    SaveLineListFile(dos, "");
    EXPECT_EQ(ReadFile(host), "");
}

TEST_F(LineListTest, WriteProtectionIsRefusedAndLeavesEverythingAsItWas) {
    const std::string message = "Cannot create file " + dos.Str();
    WriteFile(host, "kept\r\n");
    ASSERT_EQ(chmod(host.c_str(), 0444), 0);
    EXPECT_EQ(ErrorOf([&] { SaveLineListFile(dos, "new"); }), message);
    EXPECT_EQ(ReadFile(host), "kept\r\n");

    ASSERT_EQ(chmod(host.c_str(), 0644), 0);
    ASSERT_EQ(unlink(host.c_str()), 0);
    ASSERT_EQ(chmod(dir.Host().c_str(), 0555), 0);
    EXPECT_EQ(ErrorOf([&] { SaveLineListFile(dos, "new"); }), message);
    ASSERT_EQ(chmod(dir.Host().c_str(), 0755), 0);
    EXPECT_FALSE(IsRegularFile(host));
}

TEST_F(LineListTest, ShortWriteIsReportedAndTheOldFileStays) {
    WriteFile(host, "kept\r\n");
    // A file size limit makes the write stop short, as a full disk would.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const std::string message = ErrorOf([&] { SaveLineListFile(dos, std::string(4096, 'x')); });
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(message, "Stream write error");
    EXPECT_EQ(ReadFile(host), "kept\r\n");
}

} // namespace
