// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#include "Profile.h"

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

#include "CaseRule.h"
#include "Encoding.h"
#include "TempDir.h"

using namespace std::string_literals;

namespace {

struct WriteCase {
    const char* Name;
    std::string Before;
    std::string Section;
    std::string Key;
    std::string Value;
    std::string After;
};

void PrintTo(const WriteCase& c, std::ostream* os) {
    *os << c.Name;
}

class ProfileWriteTest : public testing::TestWithParam<WriteCase> {};

TEST_P(ProfileWriteTest, ChangesOnlyTheLineItWrites) {
    const WriteCase& c = GetParam();
    EXPECT_EQ(ProfileWrite(c.Before, c.Section, c.Key, c.Value), c.After);
}

const std::string Cyrillic = Cp1251Literal("[Плеер ёлки]\r\nИмя=старое\r\n");

INSTANTIATE_TEST_SUITE_P(
    Cases, ProfileWriteTest,
    testing::Values(
        WriteCase{"EmptyFileGetsSectionAndEntry", "", "DIR", "FullNameMPlayer", "MPlayer.exe",
                  "[DIR]\r\nFullNameMPlayer=MPlayer.exe\r\n"},
        WriteCase{"ValueReplacedInItsOwnLine",
                  "; настройки\r\n[A]\r\nx=1\r\n\r\n[DIR]\r\nOther=2\r\n"
                  "  FullNameMPlayer \t=  old value \r\nMore=3\r\n\r\n[B]\r\ny=\r\n",
                  "DIR", "FullNameMPlayer", "new.exe",
                  "; настройки\r\n[A]\r\nx=1\r\n\r\n[DIR]\r\nOther=2\r\n"
                  "FullNameMPlayer=new.exe\r\nMore=3\r\n\r\n[B]\r\ny=\r\n"},
        WriteCase{"SameValueLeavesBytesAlone", "[DIR]\r\nFullNameMPlayer=MPlayer.exe\r\n", "DIR",
                  "FullNameMPlayer", "MPlayer.exe", "[DIR]\r\nFullNameMPlayer=MPlayer.exe\r\n"},
        WriteCase{"OtherLetterCaseMatchesAndKeepsFileSpelling", "[dir]\r\nfullnamemplayer=old\r\n",
                  "DIR", "FullNameMPlayer", "v", "[dir]\r\nfullnamemplayer=v\r\n"},
        WriteCase{"CyrillicNamesMatchByTheUpperCaseRule", Cyrillic, Cp1251Literal("ПЛЕЕР ЁЛКИ"),
                  Cp1251Literal("иМЯ"), "v", Cp1251Literal("[Плеер ёлки]\r\nИмя=v\r\n")},
        WriteCase{"NewKeyGoesAfterLastEntryBeforeBlankAndComment",
                  "[DIR]\r\na=1\r\n\r\n; about B\r\n[B]\r\nb=2\r\n", "DIR", "k", "v",
                  "[DIR]\r\na=1\r\nk=v\r\n\r\n; about B\r\n[B]\r\nb=2\r\n"},
        WriteCase{"NewKeyInSectionWithoutEntriesGoesAfterHeader",
                  "[DIR]\r\n; note\r\njunk line\r\n[B]\r\n", "DIR", "k", "v",
                  "[DIR]\r\nk=v\r\n; note\r\njunk line\r\n[B]\r\n"},
        WriteCase{"CommentedKeyIsNotTheKey", "[DIR]\r\n;k=old\r\n", "DIR", "k", "v",
                  "[DIR]\r\nk=v\r\n;k=old\r\n"},
        WriteCase{"MissingSectionIsAppended", "[A]\r\nx=1\r\n", "DIR", "k", "v",
                  "[A]\r\nx=1\r\n[DIR]\r\nk=v\r\n"},
        WriteCase{"KeyOnlyInAnotherSectionIsMissing", "[A]\r\nk=1\r\n", "DIR", "k", "v",
                  "[A]\r\nk=1\r\n[DIR]\r\nk=v\r\n"},
        WriteCase{"LastLineWithoutBreakGetsOneBeforeAppend", "[A]\r\nx=1", "DIR", "k", "v",
                  "[A]\r\nx=1\r\n[DIR]\r\nk=v\r\n"},
        WriteCase{"LoneCarriageReturnAtEndIsALineEndAlready", "[A]\r\nx=1\r", "DIR", "k", "v",
                  "[A]\r\nx=1\r[DIR]\r\nk=v\r\n"},
        WriteCase{"HeaderWithoutBreakGetsOneBeforeNewKey", "[DIR]", "DIR", "k", "v",
                  "[DIR]\r\nk=v\r\n"},
        WriteCase{"EntryWithoutBreakGetsOneBeforeNewKey", "[DIR]\na=1", "DIR", "k", "v",
                  "[DIR]\na=1\r\nk=v\r\n"},
        WriteCase{"ReplacedLastLineWithoutBreakEndsWithOne", "[DIR]\r\nk=1", "DIR", "k", "v",
                  "[DIR]\r\nk=v\r\n"},
        WriteCase{"LineFeedOnlyLinesStayLineFeedOnly", "[A]\nx=1\n[DIR]\nk=old\ny=2\n", "DIR", "k",
                  "v", "[A]\nx=1\n[DIR]\nk=v\r\ny=2\n"},
        WriteCase{"FirstOfDuplicateSectionsIsWritten", "[DIR]\r\na=1\r\n[X]\r\n[dir]\r\nk=old\r\n",
                  "DIR", "k", "v", "[DIR]\r\na=1\r\nk=v\r\n[X]\r\n[dir]\r\nk=old\r\n"},
        WriteCase{"FirstOfDuplicateKeysIsWritten", "[DIR]\r\nk=1\r\nK=2\r\n", "DIR", "k", "v",
                  "[DIR]\r\nk=v\r\nK=2\r\n"},
        WriteCase{"NulAndOddBytesElsewhereAreKept",
                  "\0\xFF\x98 garbage\r\n[DIR]\r\nk=old\r\n\0tail\x01"s, "DIR", "k", "v",
                  "\0\xFF\x98 garbage\r\n[DIR]\r\nk=v\r\n\0tail\x01"s},
        // Windows finds no header behind a byte-order mark; we skip the mark (see Profile.cpp).
        WriteCase{"ByteOrderMarkSkippedUnlikeWindowsAndKept", "\xEF\xBB\xBF[DIR]\r\nk=old\r\n",
                  "DIR", "k", "v", "\xEF\xBB\xBF[DIR]\r\nk=v\r\n"},
        WriteCase{"ByteOrderMarkAloneNeedsNoBreak", "\xEF\xBB\xBF", "DIR", "k", "v",
                  "\xEF\xBB\xBF[DIR]\r\nk=v\r\n"},
        WriteCase{"BlanksAroundHeaderAndTrailingTextAreAllowed",
                  "  [ DIR ] ; the player\r\n\tk\t=\told\r\n", "DIR", "k", "v",
                  "  [ DIR ] ; the player\r\nk=v\r\n"},
        WriteCase{"HeaderWithoutClosingBracketStillOpensSection", "[DIR\r\nk=old\r\n", "DIR", "k",
                  "v", "[DIR\r\nk=v\r\n"},
        WriteCase{"LineWithoutEqualsSignIsNoEntry", "[DIR]\r\nk\r\n", "DIR", "k", "v",
                  "[DIR]\r\nk=v\r\nk\r\n"},
        WriteCase{"EmptyValueIsWritten", "[DIR]\r\nk=old\r\n", "DIR", "k", "", "[DIR]\r\nk=\r\n"}),
    [](const testing::TestParamInfo<WriteCase>& info) { return std::string(info.param.Name); });

struct ReadCase {
    const char* Name;
    std::string File;
    std::string Expected;
};

void PrintTo(const ReadCase& c, std::ostream* os) {
    *os << c.Name;
}

class ProfileReadTest : public testing::TestWithParam<ReadCase> {};

TEST_P(ProfileReadTest, FindsTheValueOrTheDefault) {
    const ReadCase& c = GetParam();
    EXPECT_EQ(ProfileRead(c.File, "DIR", "FullNameMPlayer", "MPlayer.exe"), c.Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProfileReadTest,
    testing::Values(
        ReadCase{"EmptyFile", "", "MPlayer.exe"},
        ReadCase{"Plain", "[DIR]\r\nFullNameMPlayer=C:\\WIN\\MPLAYER.EXE\r\n",
                 "C:\\WIN\\MPLAYER.EXE"},
        ReadCase{"BlanksAndTabsTrimmed", "[DIR]\r\n  FullNameMPlayer \t=  a b \t\r\n", "a b"},
        ReadCase{"EmptyValue", "[DIR]\r\nFullNameMPlayer=\r\n", ""},
        ReadCase{"BlankValue", "[DIR]\r\nFullNameMPlayer=   \r\n", ""},
        ReadCase{"DoubleQuotesStripped", "[DIR]\r\nFullNameMPlayer= \"a b\" \r\n", "a b"},
        ReadCase{"SingleQuotesStrippedBlanksInsideKept", "[DIR]\r\nFullNameMPlayer=' x '\r\n",
                 " x "},
        ReadCase{"UnmatchedQuotesKept", "[DIR]\r\nFullNameMPlayer=\"a'\r\n", "\"a'"},
        ReadCase{"LoneQuoteKept", "[DIR]\r\nFullNameMPlayer=\"\r\n", "\""},
        ReadCase{"EmptyQuotes", "[DIR]\r\nFullNameMPlayer=\"\"\r\n", ""},
        ReadCase{"OtherLetterCaseWithoutFinalBreak", "[dir]\r\nFULLNAMEMPLAYER=x", "x"},
        ReadCase{"LineFeedOnly", "[DIR]\nFullNameMPlayer=x\n", "x"},
        ReadCase{"EmptyFirstLine", "\n[DIR]\nFullNameMPlayer=x\n", "x"},
        ReadCase{"SemicolonInsideValueIsNoComment", "[DIR]\r\nFullNameMPlayer=a ; b\r\n", "a ; b"},
        ReadCase{"EqualsSignInsideValue", "[DIR]\r\nFullNameMPlayer=a=b\r\n", "a=b"},
        ReadCase{"CommentedKey", "[DIR]\r\n; FullNameMPlayer=x\r\n", "MPlayer.exe"},
        ReadCase{"KeyOnlyInAnotherSection", "[A]\r\nFullNameMPlayer=x\r\n[DIR]\r\n", "MPlayer.exe"},
        ReadCase{"SectionDifferingInItsLastLetter", "[DIX]\r\nFullNameMPlayer=x\r\n",
                 "MPlayer.exe"},
        ReadCase{"KeyDifferingInItsLastLetter", "[DIR]\r\nFullNameMPlayex=x\r\n", "MPlayer.exe"},
        ReadCase{"KeyInSectionAfterDir", "[DIR]\r\na=1\r\n[B]\r\nFullNameMPlayer=x\r\n",
                 "MPlayer.exe"},
        ReadCase{"FirstSectionWins", "[DIR]\r\na=1\r\n[DIR]\r\nFullNameMPlayer=late\r\n",
                 "MPlayer.exe"},
        ReadCase{"FirstKeyWins", "[DIR]\r\nFullNameMPlayer=1\r\nfullnamemplayer=2\r\n", "1"},
        ReadCase{"ByteOrderMarkSkippedUnlikeWindows", "\xEF\xBB\xBF[DIR]\r\nFullNameMPlayer=x\r\n",
                 "x"},
        ReadCase{"NulBytesInOtherLines", "\0\0\r\n[DIR]\0\r\nFullNameMPlayer=x\r\n\0"s, "x"},
        ReadCase{"LongValueComesWhole", "[DIR]\r\nFullNameMPlayer=" + std::string(300, 'v'),
                 std::string(300, 'v')},
        // What may look like a section header on the way to the section, and what is one.
        ReadCase{"BracketsInsideValuesAndCommentsOpenNoSection",
                 "[A]\r\nk=[DIR]\r\n; [DIR]\r\nx [DIR]\r\nFullNameMPlayer=no\r\n[DIR]\r\n"
                 "FullNameMPlayer=yes\r\n",
                 "yes"},
        ReadCase{"IndentedHeaderAfterLoneCr",
                 "[A]\rFullNameMPlayer=no\r \t\v\f[DIR]\r"
                 "FullNameMPlayer=yes\r",
                 "yes"},
        ReadCase{"HeaderAfterCommentWithBracket", "; [x\n  [DIR]\nFullNameMPlayer=yes\n", "yes"}),
    [](const testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.Name); });

TEST(ProfileReadRuleTest, CyrillicNamesMatchByTheUpperCaseRule) {
    const std::string file = Cp1251Literal("[плеер ёлки]\r\nимя=значение\r\n");
    EXPECT_EQ(ProfileRead(file, Cp1251Literal("ПЛЕЕР ЁЛКИ"), Cp1251Literal("ИМЯ"), "d"),
              Cp1251Literal("значение"));
    // Letters outside the rule (here Ukrainian і and І) are different names.
    EXPECT_EQ(ProfileRead(Cp1251Literal("[і]\r\nk=1\r\n"), Cp1251Literal("І"), "k", "d"), "d");
}

TEST(ProfileReadRuleTest, NamesAskedForLoseTheirBlanks) {
    const std::string file = "[DIR]\r\nk=1\r\n";
    EXPECT_EQ(ProfileRead(file, " DIR\t", " k ", "d"), "1");
    EXPECT_EQ(ProfileWrite(file, " DIR\t", " k ", "2"), "[DIR]\r\nk=2\r\n");
    EXPECT_EQ(ProfileWrite("", " DIR ", " k ", "2"), "[DIR]\r\nk=2\r\n");
}

TEST(ProfileReadRuleTest, DefaultLosesTrailingBlanks) {
    EXPECT_EQ(ProfileRead("", "DIR", "k", "  a b  "), "  a b");
    EXPECT_EQ(ProfileRead("", "DIR", "k", "   "), "");
}

// The reading rules as plainly as they can be put: every line split off and classed, each
// header's name cut out and compared. The service passes over other sections' headers without
// splitting their lines; on any file, it must find what this finds.
std::string_view TrimBlanks(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\v\f");
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t\r\v\f") - first + 1);
}

std::optional<std::string> PlainRead(std::string_view file, std::string_view section,
                                     std::string_view key) {
    if (file.starts_with("\xEF\xBB\xBF")) {
        file.remove_prefix(3);
    }
    bool inSection = false;
    while (!file.empty()) {
        const std::size_t end = std::min(file.find_first_of("\r\n"), file.size());
        const std::string_view text = TrimBlanks(file.substr(0, end));
        file.remove_prefix(std::min(file.size(), end + (file.substr(end, 2) == "\r\n" ? 2 : 1)));
        if (text.empty() || text.front() == ';') {
            continue;
        }
        if (text.front() == '[') {
            const std::string_view name = TrimBlanks(text.substr(1, text.find(']') - 1));
            if (inSection) {
                return std::nullopt;
            }
            inSection = SameByCaseRule(name, TrimBlanks(section));
        } else if (const auto equals = text.find('=');
                   inSection && equals != std::string_view::npos &&
                   SameByCaseRule(TrimBlanks(text.substr(0, equals)), TrimBlanks(key))) {
            std::string_view value = TrimBlanks(text.substr(equals + 1));
            if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
                value.back() == value.front()) {
                value = value.substr(1, value.size() - 2);
            }
            return std::string(value);
        }
    }
    return std::nullopt;
}

// Files made of the pieces that headers are cut by (brackets, blanks, line ends, the byte-order
// mark, letters of both cases, Cyrillic ones too), asked for sections that differ from their
// headers by a blank, a letter's case, a bracket or a line end. A write must land where the
// plain reading then finds it.
TEST(ProfileReadRuleTest, FindsWhatAPlainReadingOfEveryLineFinds) {
    const std::string_view pieces[] = {
        "[", "[", "]", " ",    "\t",   "\v",   "\r",           "\n",  "\r\n", "=",    ";",
        "a", "A", "b", "\xe0", "\xc0", "\xb8", "\xEF\xBB\xBF", "a=1", "[a]",  "[A ]", "[b]"};
    const std::string_view sections[] = {"a", " A ", "", "b", "ab", "a b", "a]", "a\nb", "\xc0"};
    const std::string_view keys[] = {"a", "b", ""};
    std::mt19937 random(34);
    for (int round = 0; round < 20000; ++round) {
        std::string file;
        for (auto n = random() % 24; n > 0; --n) {
            file += pieces[random() % std::size(pieces)];
        }
        for (const std::string_view section : sections) {
            for (const std::string_view key : keys) {
                const auto plain = PlainRead(file, section, key);
                ASSERT_EQ(ProfileRead(file, section, key, "\x01"), plain.value_or("\x01"))
                    << testing::PrintToString(file) << " [" << section << "] " << key;
                const std::string written = ProfileWrite(file, section, key, "v");
                if (section.find_first_of("]\n") == std::string_view::npos) {
                    ASSERT_EQ(PlainRead(written, section, key), "v")
                        << testing::PrintToString(file) << " [" << section << "] " << key;
                }
            }
        }
    }
}

// The file functions: DOS names, the caller's buffer, and what is on disk.
class ProfileFileTest : public testing::Test {
protected:
    std::string Dos(const std::string& name) const { return dir.Dos().Str() + name; }
    std::string Read(const std::string& name, const char* defaultValue, int size = 256) {
        buffer.assign(static_cast<std::size_t>(std::max(size, 1)), '#');
        returned = GetPrivateProfileString("DIR", "FullNameMPlayer", defaultValue, buffer.data(),
                                           size, Dos(name).c_str());
        return std::string(buffer.data());
    }

    TempDir dir;
    std::string buffer;
    int returned = -1;
};

TEST_F(ProfileFileTest, MissingFileGivesDefaultAndWriteCreatesIt) {
    EXPECT_EQ(Read("S.INI", "MPlayer.exe"), "MPlayer.exe");
    EXPECT_EQ(returned, 11);
    EXPECT_EQ(Read("S.INI", nullptr), "");
    EXPECT_FALSE(IsRegularFile(dir.Path("S.INI")));

    EXPECT_NE(
        WritePrivateProfileString("DIR", "FullNameMPlayer", "MPlayer.exe", Dos("S.INI").c_str()),
        0);
    EXPECT_EQ(ReadFile(dir.Path("S.INI")), "[DIR]\r\nFullNameMPlayer=MPlayer.exe\r\n");
    EXPECT_EQ(Read("s.ini", "d"), "MPlayer.exe");
}

struct LineEndCase {
    const char* Name;
    std::string Before;
    std::string Value;
    std::string After;
};

void PrintTo(const LineEndCase& c, std::ostream* os) {
    *os << c.Name;
}

class ProfileLineEndTest : public ProfileFileTest,
                           public testing::WithParamInterface<LineEndCase> {};

// What a start does with the file: the entry read, then written back.
TEST_P(ProfileLineEndTest, StartReadsTheEntryAndRewritesOnlyItsLine) {
    const LineEndCase& c = GetParam();
    WriteFile(dir.Path("S.INI"), c.Before);
    EXPECT_EQ(Read("S.INI", "MPlayer.exe"), c.Value);
    ASSERT_NE(
        WritePrivateProfileString("DIR", "FullNameMPlayer", buffer.data(), Dos("S.INI").c_str()),
        0);
    EXPECT_EQ(ReadFile(dir.Path("S.INI")), c.After);
}

const std::string Player = "FullNameMPlayer=C:\\APPS\\PLAYER.EXE";

INSTANTIATE_TEST_SUITE_P(
    Cases, ProfileLineEndTest,
    testing::Values(
        LineEndCase{"CrLf", "[DIR]\r\n" + Player + "\r\n", "C:\\APPS\\PLAYER.EXE",
                    "[DIR]\r\n" + Player + "\r\n"},
        LineEndCase{"Lf", "[A]\nx=1\n[DIR]\n" + Player + "\nNext=2\n", "C:\\APPS\\PLAYER.EXE",
                    "[A]\nx=1\n[DIR]\n" + Player + "\r\nNext=2\n"},
        LineEndCase{"Cr", "[DIR]\r" + Player + "\r", "C:\\APPS\\PLAYER.EXE",
                    "[DIR]\r" + Player + "\r\n"},
        LineEndCase{"CrWithSectionsAround", "[A]\rx=1\r[DIR]\r" + Player + "\rNext=2\r[B]\ry=3",
                    "C:\\APPS\\PLAYER.EXE", "[A]\rx=1\r[DIR]\r" + Player + "\r\nNext=2\r[B]\ry=3"},
        LineEndCase{"CrLastLineWithoutEnd", "[A]\r\r[DIR]\r" + Player, "C:\\APPS\\PLAYER.EXE",
                    "[A]\r\r[DIR]\r" + Player + "\r\n"},
        LineEndCase{"Mixed", "; c\r\n[A]\nx=1\r[DIR]\r\nOther=1\n" + Player + "\rLast=2\n",
                    "C:\\APPS\\PLAYER.EXE",
                    "; c\r\n[A]\nx=1\r[DIR]\r\nOther=1\n" + Player + "\r\nLast=2\n"},
        // CR LF is the only pair that makes one line end: LF CR and CR CR LF are two.
        LineEndCase{"LfCrIsTwoEnds", "[DIR]\n\r" + Player + "\n\r", "C:\\APPS\\PLAYER.EXE",
                    "[DIR]\n\r" + Player + "\r\n\r"},
        LineEndCase{"CrCrLfIsTwoEnds", "[DIR]\r\r\n" + Player + "\r\r\nNext=2",
                    "C:\\APPS\\PLAYER.EXE", "[DIR]\r\r\n" + Player + "\r\n\r\nNext=2"},
        LineEndCase{"CrNewKeyAfterLastEntry", "[DIR]\rOther=1\r\r[B]\rb=2\r", "MPlayer.exe",
                    "[DIR]\rOther=1\rFullNameMPlayer=MPlayer.exe\r\n\r[B]\rb=2\r"},
        LineEndCase{"CrNewSectionAtEnd", "[A]\rx=1\r", "MPlayer.exe",
                    "[A]\rx=1\r[DIR]\r\nFullNameMPlayer=MPlayer.exe\r\n"},
        LineEndCase{"CrKeyOnlyInAnotherSection", "[DIR]\ra=1\r[B]\r" + Player + "\r", "MPlayer.exe",
                    "[DIR]\ra=1\rFullNameMPlayer=MPlayer.exe\r\n[B]\r" + Player + "\r"}),
    [](const testing::TestParamInfo<LineEndCase>& info) { return std::string(info.param.Name); });

TEST_F(ProfileFileTest, ValueIsCutToTheCallersBuffer) {
    WriteFile(dir.Path("S.INI"), "[DIR]\r\nFullNameMPlayer=" + std::string(300, 'v') + "\r\n");
    EXPECT_EQ(Read("S.INI", "d"), std::string(255, 'v'));
    EXPECT_EQ(returned, 255);
    EXPECT_EQ(Read("S.INI", "d", 4), "vvv");
    EXPECT_EQ(returned, 3);
    EXPECT_EQ(Read("S.INI", "d", 1), "");
    EXPECT_EQ(returned, 0);

    char untouched = '#';
    EXPECT_EQ(
        GetPrivateProfileString("DIR", "FullNameMPlayer", "d", &untouched, 0, Dos("S.INI").c_str()),
        0);
    EXPECT_EQ(untouched, '#');
}

TEST_F(ProfileFileTest, NulInsideValueEndsIt) {
    WriteFile(dir.Path("S.INI"), "[DIR]\r\nFullNameMPlayer=vlc\0.exe\r\n"s);
    EXPECT_EQ(Read("S.INI", "d"), "vlc");
    EXPECT_EQ(returned, 3);
}

TEST_F(ProfileFileTest, DirectoryOrFifoInPlaceOfFileReadsAsMissingAndIsNotWritten) {
    ASSERT_EQ(mkdir(dir.Path("D.INI").c_str(), 0777), 0);
    ASSERT_EQ(mkfifo(dir.Path("F.INI").c_str(), 0666), 0);
    for (const char* name : {"D.INI", "F.INI"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Read(name, "MPlayer.exe"), "MPlayer.exe");
        EXPECT_EQ(WritePrivateProfileString("DIR", "k", "v", Dos(name).c_str()), 0);
    }
    EXPECT_TRUE(IsDirectory(dir.Path("D.INI")));
    struct stat st {};
    ASSERT_EQ(lstat(dir.Path("F.INI").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST_F(ProfileFileTest, NamesThatReachNoFileFailWithoutCreatingAnything) {
    EXPECT_EQ(WritePrivateProfileString("DIR", "k", "v", Dos("NoSuchDir\\S.INI").c_str()), 0);
    EXPECT_FALSE(IsDirectory(dir.Path("NoSuchDir")));
    EXPECT_EQ(WritePrivateProfileString("DIR", "k", "v", "C:\\S.INI"), 0);
    char buffer[8];
    EXPECT_EQ(GetPrivateProfileString("DIR", "k", "d", buffer, sizeof buffer, "C:\\S.INI"), 1);
    EXPECT_STREQ(buffer, "d");
}

// A start reads the file once and writes from what it read, while the file is the one it read.
// Any change between the two, even one of the same size in place, reaches the write: within one
// tick of the clock a change leaves the file's times as they were, so the bytes of a file
// changed in the last seconds are never taken again.
TEST_F(ProfileFileTest, WriteSeesEveryChangeSinceTheRead) {
    const std::string before = "[DIR]\r\nFullNameMPlayer=aaaa\r\nOther=1\r\n";
    const std::string inPlace = "[DIR]\r\nFullNameMPlayer=aaaa\r\nOther=2\r\n";
    const auto changeInPlace = [](const std::string& path, const std::string& bytes) {
        const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(pwrite(fd, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
        close(fd);
    };
    const auto start = [this](const std::string& name) {
        const std::string value = Read(name, "MPlayer.exe");
        return WritePrivateProfileString("DIR", "FullNameMPlayer", value.c_str(),
                                         Dos(name).c_str());
    };
    // At once: the change lands in the same tick as the read, as often as not.
    for (int i = 0; i < 20; ++i) {
        WriteFile(dir.Path("NOW.INI"), before);
        EXPECT_EQ(Read("NOW.INI", "d"), "aaaa");
        changeInPlace(dir.Path("NOW.INI"), inPlace);
        ASSERT_NE(WritePrivateProfileString("DIR", "FullNameMPlayer", "b", Dos("NOW.INI").c_str()),
                  0);
        ASSERT_EQ(ReadFile(dir.Path("NOW.INI")), "[DIR]\r\nFullNameMPlayer=b\r\nOther=2\r\n");
    }
    // Files that have settled, so that their bytes are kept between the read and the write.
    for (const char* name : {"PLACE.INI", "RENAME.INI", "SAME.INI"}) {
        WriteFile(dir.Path(name), before);
    }
    sleep(3);
    EXPECT_EQ(Read("PLACE.INI", "d"), "aaaa");
    changeInPlace(dir.Path("PLACE.INI"), inPlace);
    ASSERT_NE(WritePrivateProfileString("DIR", "FullNameMPlayer", "b", Dos("PLACE.INI").c_str()),
              0);
    EXPECT_EQ(ReadFile(dir.Path("PLACE.INI")), "[DIR]\r\nFullNameMPlayer=b\r\nOther=2\r\n");

    EXPECT_EQ(Read("RENAME.INI", "d"), "aaaa");
    WriteFile(dir.Path("OTHER.INI"), inPlace);
    ASSERT_EQ(rename(dir.Path("OTHER.INI").c_str(), dir.Path("RENAME.INI").c_str()), 0);
    ASSERT_NE(WritePrivateProfileString("DIR", "FullNameMPlayer", "b", Dos("RENAME.INI").c_str()),
              0);
    EXPECT_EQ(ReadFile(dir.Path("RENAME.INI")), "[DIR]\r\nFullNameMPlayer=b\r\nOther=2\r\n");

    // The entry unchanged and the file read-only: the write still fails, as any write of it.
    ASSERT_EQ(chmod(dir.Path("SAME.INI").c_str(), 0444), 0);
    EXPECT_EQ(start("SAME.INI"), 0);
    EXPECT_EQ(ReadFile(dir.Path("SAME.INI")), before);
}

TEST_F(ProfileFileTest, HugeFileWithLongLinesIsReadAndWrittenWhole) {
    std::string big = "[OTHER]\r\nlong=" + std::string(100000, 'x') + "\r\n";
    while (big.size() < (1u << 20)) {
        big += "key" + std::to_string(big.size()) + "=value\r\n";
    }
    WriteFile(dir.Path("S.INI"), big);
    EXPECT_EQ(Read("S.INI", "MPlayer.exe"), "MPlayer.exe");
    ASSERT_NE(
        WritePrivateProfileString("DIR", "FullNameMPlayer", "MPlayer.exe", Dos("S.INI").c_str()),
        0);
    EXPECT_EQ(ReadFile(dir.Path("S.INI")), big + "[DIR]\r\nFullNameMPlayer=MPlayer.exe\r\n");
}

} // namespace
