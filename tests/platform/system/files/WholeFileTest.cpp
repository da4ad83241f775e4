// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#include "WholeFile.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>

#include "TempDir.h"

using namespace std::string_literals;

namespace {

TEST(WholeFileTest, ReadsBytesAndRefusesWhatHasNoEnd) {
    TempDir dir;
    const std::string file = dir.Path("S.INI");
    const std::string bytes = "a\0b\r\n\xFF"s + std::string(100000, 'z');
    WriteFile(file, bytes);
    std::string read = "stale";
    ASSERT_TRUE(ReadWholeFile(file, read));
    EXPECT_EQ(read, bytes);

    WriteFile(dir.Path("EMPTY"), "");
    ASSERT_TRUE(ReadWholeFile(dir.Path("EMPTY"), read));
    EXPECT_EQ(read, "");

    // A failed read hands back nothing of what the string held.
    read = "stale";
    EXPECT_FALSE(ReadWholeFile(dir.Path("MISSING"), read));
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(read, "");
    EXPECT_FALSE(ReadWholeFile(dir.Host(), read));
    EXPECT_EQ(errno, EISDIR);
    ASSERT_EQ(mkfifo(dir.Path("FIFO").c_str(), 0666), 0);
    EXPECT_FALSE(ReadWholeFile(dir.Path("FIFO"), read));
    EXPECT_FALSE(ReadWholeFile("/dev/zero", read));
}

// Files whose size says nothing of their content: those of /proc say 0 and yet have bytes, and
// the process's own memory fails with EIO at address 0, after the open has succeeded.
TEST(WholeFileTest, ReadsPastTheSizeAndGivesNothingOnAReadError) {
    std::string read;
    ASSERT_TRUE(ReadWholeFile("/proc/self/cmdline", read));
    EXPECT_GT(read.size(), 1u);
    EXPECT_EQ(read, ReadFile("/proc/self/cmdline"));

    read = "stale";
    EXPECT_FALSE(ReadWholeFile("/proc/self/mem", read));
    EXPECT_EQ(errno, EIO);
    EXPECT_EQ(read, "");

    // A file that turns out larger than the bound only while it is read is refused as one that
    // says so at once, and hands back none of what was read of it.
    read = "stale";
    EXPECT_FALSE(ReadWholeFile("/proc/self/cmdline", read, 4));
    EXPECT_EQ(errno, EFBIG);
    EXPECT_EQ(read, "");
}

} // namespace
