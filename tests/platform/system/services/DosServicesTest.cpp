// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#include "DosServices.h"

#include <ctime>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "ChildProcess.h"
#include "TempDir.h"

namespace fs = std::filesystem;

namespace {

class DosServicesTest : public ::testing::Test {
protected:
    std::string Dos(const std::string& name) const { return Dir.Dos().Str() + name; }

    TempDir Dir;
};

TEST_F(DosServicesTest, MakeDirectoryCreatesOneDirectoryAndGivesDosCodes) {
    EXPECT_EQ(MakeDirectory(Dos("NEW").c_str()), 0);
    EXPECT_TRUE(IsDirectory(Dir.Path("NEW")));

    // DOS answered "access denied" for a directory that exists, in any case of its name.
    EXPECT_EQ(MakeDirectory(Dos("NEW").c_str()), 5);
    EXPECT_EQ(MakeDirectory(Dos("new").c_str()), 5);
    WriteFile(Dir.Path("file"), "x");
    EXPECT_EQ(MakeDirectory(Dos("FILE").c_str()), 5);

    // No missing parent is made.
    EXPECT_EQ(MakeDirectory(Dos("MISSING\\CHILD").c_str()), 3);
    EXPECT_FALSE(fs::exists(Dir.Path("MISSING")));
    EXPECT_EQ(MakeDirectory(Dos("FILE\\CHILD").c_str()), 3);
    EXPECT_EQ(MakeDirectory("C:\\LORVANE"), 3);
    EXPECT_EQ(MakeDirectory(""), 3);
}

TEST_F(DosServicesTest, MakeDirectoryKeepsTheUmask) {
    const mode_t old = umask(027);
    const int code = MakeDirectory(Dos("MASKED").c_str());
    umask(old);
    ASSERT_EQ(code, 0);
    struct stat st {};
    ASSERT_EQ(stat(Dir.Path("MASKED").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0750u);
}

// Root may write into any directory, so the refusal is seen by a user without that override; the
// directory is made searchable for that user, and stays unwritable for everyone.
TEST_F(DosServicesTest, MakeDirectoryInAWriteProtectedDirectoryIsAccessDenied) {
    fs::create_directory(Dir.Path("ro"));
    fs::permissions(Dir.Host(), fs::perms::all);
    fs::permissions(Dir.Path("ro"), fs::perms::owner_read | fs::perms::owner_exec |
                                        fs::perms::group_read | fs::perms::group_exec |
                                        fs::perms::others_read | fs::perms::others_exec);
    const std::string name = Dos("RO\\X");
    EXPECT_EQ(RunUnprivileged([&name] { return MakeDirectory(name.c_str()) == 5; }), 0);
    EXPECT_FALSE(fs::exists(Dir.Path("ro/X")));
}

// A link on the way is followed when it is the running user's own or root's, and another user's
// is not: through it, root would make directories wherever that user chose.
TEST_F(DosServicesTest, MakeDirectoryFollowsOnlyTheUsersAndRootsLinks) {
    fs::create_directory(Dir.Path("real"));
    fs::create_symlink(Dir.Path("real"), Dir.Path("own"));
    EXPECT_EQ(MakeDirectory(Dos("OWN\\NEW").c_str()), 0);
    EXPECT_TRUE(IsDirectory(Dir.Path("real/NEW")));
    // The last entry is never followed: a link there is a name that exists.
    EXPECT_EQ(MakeDirectory(Dos("OWN").c_str()), 5);

    if (geteuid() != 0) {
        GTEST_SKIP() << "a link of another user's can only be made by root";
    }
    fs::create_symlink(Dir.Path("real"), Dir.Path("theirs"));
    ASSERT_EQ(lchown(Dir.Path("theirs").c_str(), 65534, 65534), 0);
    EXPECT_EQ(MakeDirectory(Dos("THEIRS\\OTHER").c_str()), 5);
    EXPECT_FALSE(fs::exists(Dir.Path("real/OTHER")));
}

TEST_F(DosServicesTest, FileExistsCountsOnlyFiles) {
    WriteFile(Dir.Path("Hello.wav"), "RIFF");
    fs::create_directory(Dir.Path("Dir"));
    fs::create_symlink(Dir.Path("Hello.wav"), Dir.Path("link.wav"));
    fs::create_symlink(Dir.Path("Dir"), Dir.Path("dirlink"));
    fs::create_symlink(Dir.Path("Hello.wav"), Dir.Path("theirs.wav"));
    const bool theirs = lchown(Dir.Path("theirs.wav").c_str(), 65534, 65534) == 0;

    struct Case {
        std::string Name;
        bool Exists;
    };
    const Case cases[] = {
        {Dos("Hello.wav"), true},
        {Dos("HELLO.WAV"), true},
        {Dos("link.wav"), true},
        {Dos("Dir"), false},
        {Dos("Dir\\"), false},
        {Dos("Hello.wav\\"), false},
        {Dos("Hello.wav\\."), false},
        {Dos("Dir\\..\\Hello.wav"), true},
        {Dos("DirLink\\..\\Hello.wav"), true},
        // A file that only another user's link leads to is not taken for found; without root
        // the link stays the running user's own and is followed.
        {Dos("theirs.wav"), !theirs},
        {Dos("Nothing.wav"), false},
        {Dos("NoDir\\Hello.wav"), false},
        {Dos(""), false},
        {"", false},
        {"Hello.wav", false},
        {"C:\\Hello.wav", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FileExists(c.Name.c_str()), c.Exists) << c.Name;
    }
}

DosDate FixedDate() {
    return DosDate{1999, 11, 25, 4};
}

TEST(DosDateTest, TheSeamReplacesTheClockUntilItIsRestored) {
    SetDateSourceForTesting(FixedDate);
    const DosDate fixed = GetDate();
    SetDateSourceForTesting(nullptr);
    EXPECT_EQ(fixed.Year, 1999);
    EXPECT_EQ(fixed.Month, 11);
    EXPECT_EQ(fixed.Day, 25);
    EXPECT_EQ(fixed.DayOfWeek, 4);

    // The host's local date; read the clock on both sides in case midnight passes in between.
    auto local = [] {
        const std::time_t now = std::time(nullptr);
        std::tm tm{};
        localtime_r(&now, &tm);
        return tm;
    };
    const std::tm before = local();
    const DosDate host = GetDate();
    const std::tm after = local();
    const auto matches = [&host](const std::tm& tm) {
        return host.Year == tm.tm_year + 1900 && host.Month == tm.tm_mon + 1 &&
               host.Day == tm.tm_mday && host.DayOfWeek == tm.tm_wday;
    };
    EXPECT_TRUE(matches(before) || matches(after));
}

} // namespace
