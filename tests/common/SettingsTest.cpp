// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#include "Settings.h"

#include <cctype>
#include <gtest/gtest.h>
#include <optional>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "ChildProcess.h"
#include "Encoding.h"
#include "PlatformError.h"
#include "SharedState.h"
#include "TempDir.h"

using namespace std::string_literals;

namespace {

// Runs LoadSettings and SaveSettings on real files in a temporary directory and compares the
// shared PlayerName and DataDir, and the file's bytes, with what is expected. Loading finds the
// file through ExeDir and fills both values; saving writes PlayerName back, so a load comes before
// each save. A table of file contents covers one whole start, and the single tests cover the size
// limit, repeated starts, letter case and places that cannot be read or written. Fresh is what a
// start writes where there is no entry yet.
const std::string Fresh = "[DIR]\r\nFullNameMPlayer=MPlayer.exe\r\n";

// A temporary directory as the program directory, with the shared state as start-up leaves it.
class SettingsTest : public testing::Test {
protected:
    // ExeDir, DataDir and PlayerName outlive a test. Emptying the last two ensures that a value
    // seen later was set by this test's own load and not left by the one before.
    void SetUp() override {
        ExeDir = dir.Dos();
        DataDir = "";
        PlayerName = "";
    }

    // The two steps of the main window's creation, as one start runs them.
    void Start() {
        // The order matters: SaveSettings writes the name that LoadSettings has just put in
        // PlayerName.
        LoadSettings();
        SaveSettings();
    }

    // The message names the file by its DOS path, not by the host path kept in file.
    std::string ExpectedError() const {
        return "Unable to write to " + dir.Dos().Str() + SettingsFileName;
    }

    TempDir dir;
    // Initialised from dir, so it must stay declared after it.
    std::string file = dir.Path(SettingsFileName);
};

// One start: the file's bytes before it, the player name it must yield and the exact bytes it must
// leave.
struct StartCase {
    const char* Name;
    std::optional<std::string> Before; // no file when empty
    std::string Player;
    std::string After;
};

// GoogleTest finds this by argument-dependent lookup and prints the name instead of the case's
// contents, which may be a megabyte long.
void PrintTo(const StartCase& c, std::ostream* os) {
    *os << c.Name;
}

class SettingsStartTest : public SettingsTest, public testing::WithParamInterface<StartCase> {};

TEST_P(SettingsStartTest, ReadsCleansAndWritesBackTheEntry) {
    const StartCase& c = GetParam();
    // No value leaves the directory without a file, while an empty string creates a file of zero
    // bytes.
    if (c.Before) {
        WriteFile(file, *c.Before);
    }
    Start();
    EXPECT_EQ(PlayerName, c.Player);
    EXPECT_EQ(ReadFile(file), c.After);
}

std::string Garbage() {
    // The seed is fixed because the garbage is made twice, once as the file before and once within
    // the expected result, and both must be the same bytes.
    std::mt19937 random(1998);
    std::string bytes(4096, '\0');
    for (char& c : bytes) {
        c = static_cast<char>(random());
    }
    // Without a line break before it, a section line written after the garbage would be lost in
    // its last line; keep one out so that the case tests the completion of that line.
    while (bytes.back() == '\n' || bytes.back() == '\r') {
        bytes.back() = 'x';
    }
    return bytes;
}

// Puts the entry behind more than 512 KB of other sections and follows it with more text up to a
// megabyte, so a reader that stops early misses it and a writer that stops early loses the tail.
std::string Megabyte() {
    std::string text = Cp1251Literal("; Настройки программ комплекса\r\n[ФОТО]\r\n");
    while (text.size() < 512 * 1024) {
        text += "Photo" + std::to_string(text.size()) + "=C:\\PHOTO\\" +
                std::to_string(text.size()) + ".BMP\r\n";
    }
    text += "[DIR]\r\nFullNameMPlayer= C:\\MEDIA\\PLAYER.EXE \r\n\r\n[TEXT]\r\n";
    while (text.size() < 1024 * 1024) {
        text += "Text" + std::to_string(text.size()) + "=" + std::string(60, 't') + "\r\n";
    }
    return text;
}

// 250 letters, 5 blanks and 45 letters. Cut at 255 characters the value ends in the 5 blanks, and
// trimming them leaves the 250 letters that the case expects.
const std::string Long300 = std::string(250, 'a') + "     " + std::string(45, 'b');

INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsStartTest,
    testing::Values(
        StartCase{"NoFile", std::nullopt, "MPlayer.exe", Fresh},
        StartCase{"EmptyFile", "", "MPlayer.exe", Fresh},
        StartCase{"BlanksAroundValue", "[DIR]\r\nFullNameMPlayer=   C:\\WIN\\MPLAYER.EXE  \r\n",
                  "C:\\WIN\\MPLAYER.EXE", "[DIR]\r\nFullNameMPlayer=C:\\WIN\\MPLAYER.EXE\r\n"},
        StartCase{"EmptyValue", "[DIR]\r\nFullNameMPlayer=\r\n", "MPlayer.exe", Fresh},
        StartCase{"BlankValue", "[DIR]\r\nFullNameMPlayer=    \r\n", "MPlayer.exe", Fresh},
        StartCase{"OtherLetterCase", "[dir]\r\nfullnamemplayer=vlc.exe\r\n", "vlc.exe",
                  "[dir]\r\nfullnamemplayer=vlc.exe\r\n"},
        StartCase{"KeyOnlyInAnotherSection", "[PLAY]\r\nFullNameMPlayer=vlc.exe\r\n", "MPlayer.exe",
                  "[PLAY]\r\nFullNameMPlayer=vlc.exe\r\n" + Fresh},
        StartCase{"OtherSectionsAndKeysUnchanged",
                  Cp1251Literal("; комментарий\r\n[Список]\r\nПуть=C:\\MUSIC\r\n\r\n"
                                "[DIR]\r\nPhoto=C:\\PHOTO\\\r\nFullNameMPlayer=old.exe\r\n"
                                "Text=C:\\TEXT\\\r\n\r\n[Фильтр]\r\nСтиль=рок\r\n"),
                  "old.exe",
                  Cp1251Literal("; комментарий\r\n[Список]\r\nПуть=C:\\MUSIC\r\n\r\n"
                                "[DIR]\r\nPhoto=C:\\PHOTO\\\r\nFullNameMPlayer=old.exe\r\n"
                                "Text=C:\\TEXT\\\r\n\r\n[Фильтр]\r\nСтиль=рок\r\n")},
        // A value longer than a string holds is used cut, and kept whole in the file, which the
        // suite's other programs read too, only without blanks at its ends.
        StartCase{"ValueOf300Characters", "[DIR]\r\nFullNameMPlayer=" + Long300 + "\r\n",
                  std::string(250, 'a'), "[DIR]\r\nFullNameMPlayer=" + Long300 + "\r\n"},
        StartCase{"ValueOf256Characters",
                  "[DIR]\nFullNameMPlayer= " + std::string(256, 'p') + " \n[B]\nb=1",
                  std::string(255, 'p'),
                  "[DIR]\nFullNameMPlayer=" + std::string(256, 'p') + "\r\n[B]\nb=1"},
        StartCase{"ValueOf300CharactersWithBlanksAround",
                  "[DIR]\r\nFullNameMPlayer=   " + Long300 + "  \r\n[B]\r\n", std::string(250, 'a'),
                  "[DIR]\r\nFullNameMPlayer=" + Long300 + "\r\n[B]\r\n"},
        StartCase{"ValueOf255CharactersIsCleaned",
                  "[DIR]\r\nFullNameMPlayer= " + std::string(255, 'p') + " \r\n",
                  std::string(255, 'p'),
                  "[DIR]\r\nFullNameMPlayer=" + std::string(255, 'p') + "\r\n"},
        StartCase{"NulBytes", "\0\0[X]\0\r\n[DIR]\r\nFullNameMPlayer=vlc\0.exe\r\n\0"s, "vlc",
                  "\0\0[X]\0\r\n[DIR]\r\nFullNameMPlayer=vlc\r\n\0"s},
        StartCase{"LineOf100000Characters",
                  "[DIR]\r\nFullNameMPlayer=" + std::string(100000, 'p') + "\r\n[B]\r\nb=1\r\n",
                  std::string(255, 'p'),
                  "[DIR]\r\nFullNameMPlayer=" + std::string(100000, 'p') + "\r\n[B]\r\nb=1\r\n"},
        StartCase{"BinaryGarbage", Garbage(), "MPlayer.exe", Garbage() + "\r\n" + Fresh},
        StartCase{"MegabyteOfText", Megabyte(), "C:\\MEDIA\\PLAYER.EXE",
                  [] {
                      std::string text = Megabyte();
                      const std::string old = "FullNameMPlayer= C:\\MEDIA\\PLAYER.EXE \r\n";
                      text.replace(text.find(old), old.size(),
                                   "FullNameMPlayer=C:\\MEDIA\\PLAYER.EXE\r\n");
                      return text;
                  }()}),
    [](const testing::TestParamInfo<StartCase>& info) { return std::string(info.param.Name); });

TEST_F(SettingsTest, ANameChangedAfterALongValueWasReadIsWritten) {
    WriteFile(file, "[DIR]\r\nFullNameMPlayer=" + Long300 + "\r\n");
    LoadSettings();
    // The long value is kept only while the name is still the one loaded from it. A changed name
    // replaces the whole line, with nothing left of the 300 characters.
    PlayerName = "vlc.exe";
    SaveSettings();
    EXPECT_EQ(ReadFile(file), "[DIR]\r\nFullNameMPlayer=vlc.exe\r\n");
}

// The start writes its entry unasked, and never makes a file that the settings editor opens
// (at most 32,758 bytes) one that it refuses; a file already past the limit is written as ever.
TEST_F(SettingsTest, TheStartNeverTakesAFilePastTheEditorsLimit) {
    // Makes a text of exactly size bytes by filling a comment line between head and tail. The
    // 30-byte entry and the comment's 2-byte start leave 32,725 letters and a line feed to reach
    // 32,758. A size too small for these parts would wrap the unsigned subtraction.
    const auto padded = [](std::string head, std::size_t size, const std::string& tail) {
        head += "; ";
        head.append(size - head.size() - tail.size() - 1, 'c');
        return head + "\n" + tail;
    };
    const std::string entry = "[DIR]\nFullNameMPlayer=vlc.exe\n";
    // Rewriting the entry's line adds a CR: 32,757 bytes become 32,758 and are written, but 32,758
    // would become 32,759, so the file stays as it is. Adding the missing section takes 36 bytes,
    // which would bring 32,740 to 32,776. At 40,000 the limit is already passed and the CR is
    // added.
    struct {
        const char* name;
        std::string before;
        std::string after;
    } const cases[] = {
        // The entry's line would end in CR LF: one byte more.
        {"entry at the limit, lone LFs", padded(entry, 32758, ""), padded(entry, 32758, "")},
        {"entry one under, lone LFs", padded(entry, 32757, ""),
         padded("[DIR]\nFullNameMPlayer=vlc.exe\r\n", 32758, "")},
        {"no entry, near the limit", padded("", 32740, ""), padded("", 32740, "")},
        {"past the limit already", padded(entry, 40000, ""),
         padded("[DIR]\nFullNameMPlayer=vlc.exe\r\n", 40001, "")},
    };
    for (const auto& c : cases) {
        WriteFile(file, c.before);
        Start();
        EXPECT_EQ(ReadFile(file).size(), c.after.size()) << c.name;
        // Compared inside EXPECT_TRUE so that a failure prints the case's name and not tens of
        // thousands of characters.
        EXPECT_TRUE(ReadFile(file) == c.after) << c.name;
    }
}

TEST_F(SettingsTest, SecondStartChangesNothing) {
    WriteFile(file, "[DIR]\nFullNameMPlayer= x.exe\n");
    Start();
    // Taken after the first start, which still has a blank to remove; only the second has nothing
    // to change.
    struct stat first {};
    ASSERT_EQ(stat(file.c_str(), &first), 0);
    Start();
    struct stat second {};
    ASSERT_EQ(stat(file.c_str(), &second), 0);
    // Equal contents alone would not show that the file was left alone: one written anew and
    // renamed into place would have another inode.
    EXPECT_EQ(second.st_ino, first.st_ino);
    EXPECT_EQ(ReadFile(file), "[DIR]\nFullNameMPlayer=x.exe\r\n");
}

TEST_F(SettingsTest, FileOfOtherLetterCaseIsTheSettingsFile) {
    WriteFile(dir.Path("lorvane.ini"), "[DIR]\r\nFullNameMPlayer=vlc.exe\r\n");
    Start();
    EXPECT_EQ(PlayerName, "vlc.exe");
    // A start that missed the lower-case name would have made a second file under the usual
    // spelling.
    EXPECT_FALSE(IsRegularFile(file));
}

struct DataDirCase {
    const char* ExeDir;
    const char* DataDir;
};

TEST_F(SettingsTest, DataDirIsTheProgramDirectoryInNormalForm) {
    // The letter ё lies apart from the other Cyrillic letters in code page 1251, so a conversion
    // by one fixed range would miss it.
    const DataDirCase cases[] = {
        {"c:\\apps\\music\\", "C:\\APPS\\MUSIC\\"},
        {"c:\\", "C:\\"},
        {"z:\\музыка ёлки\\", "Z:\\МУЗЫКА ЁЛКИ\\"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ExeDir);
        ExeDir = ShortString(Cp1251Literal(c.ExeDir));
        LoadSettings();
        EXPECT_EQ(DataDir, Cp1251Literal(c.DataDir));
        EXPECT_EQ(PlayerName, "MPlayer.exe");
    }
}

TEST_F(SettingsTest, NoContentOfTheFileChangesDataDir) {
    WriteFile(file, "[DIR]\r\nDataDir=C:\\ELSEWHERE\\\r\nFullNameMPlayer=p.exe\r\n");
    LoadSettings();
    std::string expected = dir.Dos().Str();
    for (char& c : expected) {
        // The cast is needed because toupper is undefined for negative values other than EOF,
        // which a plain char may hold.
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    EXPECT_EQ(DataDir, expected);
    SaveSettings();
    EXPECT_EQ(DataDir, expected);
}

TEST_F(SettingsTest, WriteProtectedFileRaisesAndKeepsValuesAsLoaded) {
    const std::string before = "[DIR]\r\nFullNameMPlayer=  vlc.exe  \r\n";
    WriteFile(file, before);
    ASSERT_EQ(chmod(file.c_str(), 0444), 0);
    LoadSettings();
    // A copy from before the failing save, to show that the failure leaves DataDir as loaded.
    const ShortString dataDir = DataDir;
    try {
        SaveSettings();
        ADD_FAILURE() << "the write of a write-protected file succeeded";
    } catch (const PlatformError& error) {
        EXPECT_EQ(std::string(error.what()), ExpectedError());
    }
    EXPECT_EQ(PlayerName, "vlc.exe");
    EXPECT_EQ(DataDir, dataDir);
    // The blanks are still in the file although PlayerName was trimmed on loading, so nothing of
    // the failed save reached it.
    EXPECT_EQ(ReadFile(file), before);
}

TEST_F(SettingsTest, UnwritablePlacesRaiseWithoutCreatingOrLosingAnything) {
    // The directory can still be read and searched, so loading works with the default name, but no
    // file can be created in it.
    ASSERT_EQ(chmod(dir.Host().c_str(), 0555), 0);
    EXPECT_NO_THROW(LoadSettings());
    EXPECT_THROW(SaveSettings(), PlatformError);
    // The right to write must be back before the next step, which creates a directory here.
    ASSERT_EQ(chmod(dir.Host().c_str(), 0700), 0);
    EXPECT_FALSE(IsRegularFile(file));

    // A directory takes the settings file's name: loading must fall back to the default, and
    // saving must raise without removing it or what it holds.
    ASSERT_EQ(mkdir(file.c_str(), 0777), 0);
    WriteFile(file + "/inside", "kept");
    LoadSettings();
    EXPECT_EQ(PlayerName, "MPlayer.exe");
    EXPECT_THROW(SaveSettings(), PlatformError);
    EXPECT_EQ(ReadFile(file + "/inside"), "kept");

    // A program directory that names nothing on this host.
    ExeDir = "C:\\APPS\\";
    LoadSettings();
    try {
        SaveSettings();
        ADD_FAILURE() << "a write to drive C: succeeded";
    } catch (const PlatformError& error) {
        EXPECT_EQ(std::string(error.what()),
                  std::string("Unable to write to C:\\APPS\\") + SettingsFileName);
    }
}

TEST_F(SettingsTest, FileThatCannotBeReadIsNotReplaced) {
    const std::string before = "[OTHER]\r\nprecious=1\r\n";
    WriteFile(file, before);
    // The file may be written but not read, so a save that took the failed read for an empty file
    // would wipe out the other section.
    ASSERT_EQ(chmod(file.c_str(), 0200), 0);
    // Root reads a file whatever its mode, so the check runs unprivileged. Under root the
    // directory is also opened to everyone and the file given away, so that the directory's rights
    // are not what keeps the file from being replaced.
    if (geteuid() == 0) {
        ASSERT_EQ(chmod(dir.Host().c_str(), 0777), 0);
        ASSERT_EQ(chown(file.c_str(), 65534, 65534), 0);
    }
    // The outcome comes back as one result: true only if the load gave the default name and the
    // save raised the expected message. A save that returns normally reaches the final false.
    const int result = RunUnprivileged([this] {
        LoadSettings();
        if (!(PlayerName == "MPlayer.exe")) {
            return false;
        }
        try {
            SaveSettings();
        } catch (const PlatformError& error) {
            return std::string(error.what()) == ExpectedError();
        }
        return false;
    });
    EXPECT_EQ(result, 0);
    // The owner's right to read must be restored before the contents can be compared.
    ASSERT_EQ(chmod(file.c_str(), 0600), 0);
    EXPECT_EQ(ReadFile(file), before);
}

} // namespace
