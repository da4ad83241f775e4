// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#include "FileStatus.h"

#include <cerrno>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

#include "TempDir.h"

namespace {

TEST(FileStatusTest, KnowsADirectoryFromAFileAndFromNothing) {
    TempDir dir;
    WriteFile(dir.Path("file"), "x");
    std::filesystem::create_directory(dir.Path("folder"));
    std::filesystem::create_directory_symlink(dir.Path("folder"), dir.Path("link"));
    EXPECT_TRUE(IsHostDirectory(dir.Path("folder")));
    EXPECT_TRUE(IsHostDirectory(dir.Path("link")));
    EXPECT_FALSE(IsHostDirectory(dir.Path("file")));
    EXPECT_FALSE(IsHostDirectory(dir.Path("absent")));

    // The launcher tells a missing program from a missing directory by the errno that is left.
    ASSERT_TRUE(StatusByName(dir.Path("link")));
    EXPECT_TRUE(S_ISDIR(StatusByName(dir.Path("link"))->st_mode));
    errno = 0;
    EXPECT_FALSE(StatusByName(dir.Path("absent")));
    EXPECT_EQ(errno, ENOENT);
    EXPECT_FALSE(StatusByName(dir.Path("file/below")));
    EXPECT_EQ(errno, ENOTDIR);
}

} // namespace
