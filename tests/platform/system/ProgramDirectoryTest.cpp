// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#include "ProgramDirectory.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>

#include "Encoding.h"
#include "PlatformError.h"
#include "TempDir.h"

namespace fs = std::filesystem;

namespace {

TEST(ProgramDirectoryTest, UnsetMeansTheExecutablesOwnDirectory) {
    EXPECT_EQ(ProgramDirectoryFrom(nullptr), "");
}

TEST(ProgramDirectoryTest, AnAbsoluteDirectoryIsTakenWithSymlinksResolved) {
    TempDir dir;
    fs::create_directory(dir.Path("real"));
    fs::create_directory_symlink(dir.Path("real"), dir.Path("link"));
    const std::string real = fs::canonical(dir.Path("real"));
    EXPECT_EQ(ProgramDirectoryFrom(dir.Path("real").c_str()), real);
    EXPECT_EQ(ProgramDirectoryFrom(dir.Path("link").c_str()), real);
    EXPECT_EQ(ProgramDirectoryFrom((dir.Path("real") + "/").c_str()), real);
}

TEST(ProgramDirectoryTest, ANameThatIsNoDirectoryIsRefusedWithTheNameShown) {
    TempDir dir;
    WriteFile(dir.Path("file"), "x");
    const struct {
        std::string value;
        std::string message;
    } cases[] = {
        {"", "Каталог программы должен быть задан полным путём: "},
        {"relative/dir", "Каталог программы должен быть задан полным путём: relative/dir"},
        {dir.Path("missing"), "Нет каталога программы " + dir.Path("missing")},
        {dir.Path("file"), "Нет каталога программы " + dir.Path("file")},
    };
    for (const auto& c : cases) {
        try {
            ProgramDirectoryFrom(c.value.c_str());
            ADD_FAILURE() << "accepted " << c.value;
        } catch (const PlatformError& e) {
            EXPECT_EQ(Cp1251ToUtf8(e.what()), c.message);
        }
    }
}

} // namespace
