// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT

#include "DosNames.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

#include "DosSpelling.h"
#include "Encoding.h"
#include "ModuleName.h"
#include "Settings.h"
#include "TempDir.h"

namespace fs = std::filesystem;

namespace {

// A directory with names that differ only in case, Cyrillic names in both cases, a letter of
// the code page outside the Russian alphabet, a file, and a name Windows-1251 cannot spell.
class DosNamesTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* dir : {"Music", "music", "Music/Sub", "Фото", "ёлка", "ї", "日本"}) {
            fs::create_directory(Dir.Path(dir));
        }
        WriteFile(Dir.Path("Readme.TXT"), "x");
    }

    // The temporary directory's DOS name followed by a name written in UTF-8 here.
    std::string Dos(const std::string& utf8) const { return Dir.Dos().Str() + Cp1251Literal(utf8); }

    TempDir Dir;
};

TEST_F(DosNamesTest, ComponentsTakeTheExactEntryElseOneMatchingByTheCaseRule) {
    struct Case {
        const char* Dos;
        const char* Host;
    };
    const Case cases[] = {
        {"Music", "Music"},
        {"music", "music"},
        // Two entries match without regard to case; the lowest host name wins every time.
        {"MUSIC", "Music"},
        {"mUSIC\\sub", "Music/Sub"},
        {"MUSIC/SUB\\", "Music/Sub/"},
        {"README.txt", "Readme.TXT"},
        {"ФОТО", "Фото"},
        {"фото", "Фото"},
        {"ЁЛКА", "ёлка"},
        // ї has no upper case in the system's rule, so Ї is another name.
        {"Ї", "Ї"},
        {"MUSIC\\..\\ФОТО\\.", "Music/../Фото/."},
        {"фото\\Новая\\ПАПКА", "Фото/Новая/ПАПКА"},
        {"NEW\\\\DEEPER\\", "NEW//DEEPER/"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DosToHostPath(Dos(c.Dos)), Dir.Path(c.Host)) << c.Dos;
    }
}

// The names of a directory that has settled are kept from one look-up to the next; every entry
// made, renamed or removed since then is seen all the same.
TEST_F(DosNamesTest, LookUpsSeeEveryChangeOfTheDirectory) {
    const std::string dir = Dir.Path("Music/Sub");
    WriteFile(dir + "/Old.WAV", "x");
    sleep(3);
    EXPECT_EQ(DosToHostPath(Dos("Music\\Sub\\OLD.wav")), dir + "/Old.WAV");
    EXPECT_EQ(DosToHostPath(Dos("Music\\Sub\\NEW.wav")), dir + "/NEW.wav");
    WriteFile(dir + "/New.WAV", "x");
    EXPECT_EQ(DosToHostPath(Dos("Music\\Sub\\NEW.wav")), dir + "/New.WAV");
    fs::rename(dir + "/Old.WAV", dir + "/Older.WAV");
    EXPECT_EQ(DosToHostPath(Dos("Music\\Sub\\OLD.wav")), dir + "/OLD.wav");
    EXPECT_EQ(DosToHostPath(Dos("Music\\Sub\\older.wav")), dir + "/Older.WAV");
}

TEST_F(DosNamesTest, UpperCasedDirectoryReachesTheHostDirectory) {
    std::string upper = Dir.Dos().Str();
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 32);
        }
    }
    EXPECT_EQ(DosToHostPath(upper + "MUSIC\\SUB"), Dir.Path("Music/Sub"));
}

// The program directory "a/prog" among siblings that differ from its names in case alone, as
// another user may make them in a shared directory: every name along it reaches it, also once it
// has been removed, and names below it keep the ordinary rule.
TEST_F(DosNamesTest, NamesAlongTheProgramDirectoryReachItWhateverDiffersInCase) {
    for (const char* dir :
         {"A", "a", "a/PROG", "a/prog", "a/prog/midi", "a/prog/MIDI", "a/other", "a/OTHER"}) {
        fs::create_directory(Dir.Path(dir));
    }
    const std::string program = Dir.Path("a/prog");
    std::string upper = Dir.Dos().Str();
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 32);
        }
    }
    struct Case {
        std::string Dos;
        std::string Host;
    };
    const Case cases[] = {
        {upper + "A\\PROG\\", "a/prog/"},
        {upper + "A\\PROG\\MIDI", "a/prog/MIDI"},
        {upper + "A\\PROG\\Midi", "a/prog/MIDI"},
        {upper + "A\\PROG\\PHOTO", "a/prog/PHOTO"},
        {Dos(std::string("a\\prog\\") + SettingsFileName),
         std::string("a/prog/") + SettingsFileName},
        // Off the program directory the ordinary rule holds: the exact entry first.
        {upper + "A", "a"},
        {upper + "A\\OTHER", "a/OTHER"},
        {upper + "A\\Other", "a/OTHER"},
        {upper + "A\\.\\PROG", "a/./PROG"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DosToHostPath(c.Dos, program), Dir.Path(c.Host)) << c.Dos;
    }
    fs::remove_all(program);
    EXPECT_EQ(DosToHostPath(upper + "A\\PROG\\Sieve.exe", program), Dir.Path("a/prog/Sieve.exe"));
    EXPECT_EQ(DosToHostPath(upper + "A\\PROG\\MIDI\\", program), Dir.Path("a/prog/MIDI/"));
}

TEST_F(DosNamesTest, HostNamesRoundTrip) {
    for (const char* entry : {"", "Music/Sub/", "Фото", "ёлка/", "ї", "Readme.TXT"}) {
        const std::string host = Dir.Path(entry);
        const auto dos = HostToDosPath(host);
        ASSERT_TRUE(dos.has_value()) << host;
        EXPECT_EQ(DosToHostPath(*dos), host);
    }
    EXPECT_EQ(HostToDosPath(Dir.Path("Фото/")), Dos("Фото\\"));
}

TEST(DosNamesRulesTest, DriveZIsTheHostRoot) {
    EXPECT_EQ(DosToHostPath("Z:"), "/");
    EXPECT_EQ(DosToHostPath("Z:\\"), "/");
    EXPECT_EQ(DosToHostPath("z:\\"), "/");
    EXPECT_EQ(DosToHostPath("Z:/"), "/");
    EXPECT_EQ(HostToDosPath("/"), "Z:\\");
    EXPECT_EQ(HostToDosPath("/tmp"), "Z:\\tmp");
    EXPECT_EQ(HostToDosPath("/tmp/"), "Z:\\tmp\\");
    EXPECT_EQ(HostToDosPath("//tmp//x/"), "Z:\\tmp\\x\\");
}

TEST(DosNamesRulesTest, NamesThatNameNothingHereAreRefused) {
    const std::string refusedDos[] = {
        "",          "Z",          "C:\\tmp",
        "c:\\",      "A:",         "\\tmp",
        "tmp\\x",    "Z:tmp",      std::string("Z:\\tmp\0x", 8),
        "Z:\\a\x98", "\\\\SRV\\X",
    };
    for (const auto& name : refusedDos) {
        EXPECT_FALSE(DosToHostPath(name).has_value()) << name;
    }

    const std::string refusedHost[] = {
        "",
        "tmp",
        "./tmp",
        "/a\\b",
        "/tmp/日本/x",
        "/ab\xC3",
        "/\xEF\xBF\xBD",
        std::string("/tmp\0x", 6),
    };
    for (const auto& path : refusedHost) {
        EXPECT_FALSE(HostToDosPath(path).has_value()) << path;
    }
}

} // namespace
