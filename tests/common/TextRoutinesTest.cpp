// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#include "TextRoutines.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

#include "ChildProcess.h"
#include "Encoding.h"
#include "TempDir.h"

namespace fs = std::filesystem;

namespace {

// The program's strings are Windows-1251; the tests write them in UTF-8.
ShortString S(const std::string& utf8) {
    // A Cyrillic letter takes two bytes in UTF-8 and one in Windows-1251, so lengths and positions
    // agree with the routines' own only after this conversion.
    return ShortString(Cp1251Literal(utf8));
}

// What one call of NextPathPart must find and leave: the position before it, then the prefix, the
// position and the flag for more that it hands back. Positions count from 1.
struct Step {
    int PosBefore;
    std::string Prefix;
    int PosAfter;
    bool More;
};

// The steps stand in call order, and each PosBefore equals the PosAfter of the step before it,
// because the walk carries one position through its calls.
struct Walk {
    std::string Path;
    std::vector<Step> Steps;
};

TEST(NextPathPartTest, WalksGoAsInTheWorkedExamples) {
    const Walk walks[] = {
        {"C:\\MUS\\MIDI\\",
         {{1, "C:", 4, true}, {4, "C:\\MUS", 8, true}, {8, "C:\\MUS\\MIDI", 12, false}}},
        {"C:\\A\\B", {{1, "C:", 4, true}, {4, "C:\\A", 6, true}, {6, "C:\\A\\B", 6, false}}},
        {"C:\\A\\B\\", {{1, "C:", 4, true}, {4, "C:\\A", 6, true}, {6, "C:\\A\\B", 7, false}}},
        {"C:\\A", {{1, "C:", 4, true}, {4, "C:\\A", 4, false}}},
        {"A\\B\\", {{1, "A", 3, true}, {3, "A\\B", 4, false}}},
        {"C:\\A\\\\B\\", {{1, "C:", 4, true}, {4, "C:\\A", 6, true}, {6, "C:\\A", 7, false}}},
        {"ABCD", {{1, "ABCD", 4, false}}},
        {"\\\\SERVER\\SHARE\\X\\", {{1, "", 2, false}}},
        {"\\A\\B\\", {{1, "", 2, false}}},
        {"C:\\", {{1, "", 1, false}}},
        {"C:", {{1, "", 1, false}}},
        {"", {{1, "", 1, false}}},
    };
    for (const auto& walk : walks) {
        const ShortString path(walk.Path);
        std::uint8_t pos = 1;
        ShortString prefix;
        // Position and prefix live outside this loop, since each call goes on from what the last
        // one left.
        for (std::size_t call = 0; call < walk.Steps.size(); ++call) {
            const Step& step = walk.Steps[call];
            SCOPED_TRACE("path " + walk.Path + ", call " + std::to_string(call + 1));
            // This checks the chain between the steps. It asserts, because after a wrong position
            // the remaining steps would compare against a different walk.
            ASSERT_EQ(pos, step.PosBefore);
            // Start More at the opposite of its answer, to see that every call writes it.
            bool more = !step.More;
            // The last argument is true on the first call alone; the capacity given here is the
            // full one, so no prefix in this table is cut.
            NextPathPart(pos, path, prefix, ShortString::MaxLength, more, call == 0);
            EXPECT_EQ(prefix, step.Prefix);
            EXPECT_EQ(pos, step.PosAfter);
            EXPECT_EQ(more, step.More);
        }
    }
}

// Paths this short have nothing to walk, so the flag for more is the one output that changes: it
// starts true and must come back false.
TEST(NextPathPartTest, PathOfThreeCharactersOrFewerChangesNothing) {
    for (const char* path : {"", "C", "C:", "C:\\", "\\\\\\", "ABC"}) {
        // Neither 9 nor KEEP could come from these paths, the longest of which has three
        // characters, so a write to either would show.
        std::uint8_t pos = 9;
        ShortString prefix("KEEP");
        bool more = true;
        NextPathPart(pos, ShortString(path), prefix, ShortString::MaxLength, more, false);
        EXPECT_EQ(pos, 9) << path;
        EXPECT_EQ(prefix, "KEEP") << path;
        EXPECT_FALSE(more) << path;
    }
}

// The capacity limits the prefix but not the walk. With room for 5 characters, C:\MUS is cut to
// C:\MU, and the longer C:\MUS\MIDI comes out the same.
TEST(NextPathPartTest, PrefixIsCutAtItsCapacity) {
    const ShortString path("C:\\MUS\\MIDI\\");
    std::uint8_t pos = 1;
    ShortString prefix;
    bool more = false;
    const char* expected[] = {"C:", "C:\\MU", "C:\\MU"};
    for (int call = 0; call < 3; ++call) {
        NextPathPart(pos, path, prefix, 5, more, call == 0);
        EXPECT_EQ(prefix, expected[call]) << "call " << call + 1;
    }
    // The position still reaches 12, as in the walk of this path with full capacity, so the next
    // component is found from the path and not from the cut prefix.
    EXPECT_EQ(pos, 12);
    EXPECT_FALSE(more);
}

// A DOS path of exactly the given length made of eight-character components behind a drive,
// ending in a backslash or in a component of lastLength characters.
std::string LongPath(int length, bool trailingBackslash, int lastLength = 8) {
    // The length without the trailing backslash; the last component and the backslash before it
    // are then taken off this figure to find where the filler must end.
    const int body = length - (trailingBackslash ? 1 : 0);
    std::string path = "C:";
    // Each round adds 8 characters: a backslash, a D and six digits taken from the current length,
    // which keeps the names distinct. The first two rounds add \D000002 and \D000010.
    while (static_cast<int>(path.size()) < body - lastLength - 1) {
        path += "\\D" + std::to_string(1000000 + path.size()).substr(1);
    }
    // The loop ends at or past the target, so this cuts the last filler name. For length 255, no
    // trailing backslash and a last component of 8, the target is 246: the loop stops at 250 and
    // four characters go.
    path.resize(static_cast<std::size_t>(body - lastLength - 1), 'F');
    path += '\\';
    path += std::string(static_cast<std::size_t>(lastLength), 'L');
    if (trailingBackslash) {
        path += '\\';
    }
    return path;
}

// The position is a byte, and a path of 255 characters is where a byte-sized scan would wrap;
// this walk must end after the last component and read nothing behind the string. The strings
// live on the heap, where AddressSanitizer guards the byte right after each of them.
TEST(NextPathPartTest, WalkOfA255CharacterPathEndsAtItsLastComponent) {
    struct Case {
        bool Trailing;
        int LastLength;
    };
    // The four cases put either a letter or a backslash at position 255, behind a long or a
    // one-character component. One step past 255 a byte holds 0.
    for (const Case c : {Case{false, 8}, Case{true, 8}, Case{false, 1}, Case{true, 1}}) {
        const std::string text = LongPath(255, c.Trailing, c.LastLength);
        SCOPED_TRACE(text);
        ASSERT_EQ(text.size(), 255u);
        // A doubled backslash would end the walk early, as in the worked examples, and the count
        // of calls below would no longer fit.
        ASSERT_EQ(text.find("\\\\"), std::string::npos);
        // The last prefix never carries the trailing backslash, so this is what the walk must end
        // with.
        const std::string whole = c.Trailing ? text.substr(0, 254) : text;
        // One call for the drive and one for each backslash that opens a component. The first case
        // has 32 such backslashes and so needs 33 calls.
        const auto components = std::count(whole.begin(), whole.end(), '\\') + 1;

        const auto path = std::make_unique<ShortString>(text);
        const auto prefix = std::make_unique<ShortString>();
        std::uint8_t pos = 1;
        bool more = true;
        int calls = 0;
        // The limit of 300 is well above the calls needed, so a walk that started over would fail
        // the count instead of running forever.
        while (more && calls < 300) {
            NextPathPart(pos, *path, *prefix, ShortString::MaxLength, more, calls == 0);
            ++calls;
            const std::size_t length = static_cast<std::size_t>(prefix->Length());
            EXPECT_EQ(prefix->View(), whole.substr(0, length));
            // A prefix may end only between components: at the end of the path or right before a
            // backslash.
            EXPECT_TRUE(length == whole.size() || whole[length] == '\\');
        }
        EXPECT_EQ(calls, components);
        EXPECT_EQ(prefix->View(), whole);
        EXPECT_EQ(pos, 255);
    }
}

// Every entry below a directory, as relative paths: what a call has created there.
std::set<std::string> Tree(const std::string& hostDir) {
    std::set<std::string> entries;
    // The iterator promises no order; the set sorts the entries, so that two trees can be compared
    // as text.
    for (const auto& entry : fs::recursive_directory_iterator(hostDir)) {
        entries.insert(fs::relative(entry.path(), hostDir).string());
    }
    return entries;
}

// Before lists parents ahead of their children, as the entries are made one level at a time. After
// is the whole tree expected, including what was there first.
struct RootCase {
    const char* Name;
    std::vector<std::string> Before; // host entries made first; "file:" marks a file
    std::string Path;
    bool Result;
    std::set<std::string> After;
};

// A path of the given length on drive Z:, as LongPath makes them, and every directory along it.
RootCase LongRootCase(const char* name, int length) {
    std::string path = LongPath(length, false);
    path[0] = 'Z';
    // Dropping the first three characters, the drive and its backslash, leaves a path relative to
    // the root.
    std::string host = path.substr(3);
    std::replace(host.begin(), host.end(), '\\', '/');
    std::set<std::string> tree{host};
    // Each slash ends the name of one parent directory: A/B/C yields A and A/B, beside the full
    // path already in the set.
    for (std::size_t at = host.find('/'); at != std::string::npos; at = host.find('/', at + 1)) {
        tree.insert(host.substr(0, at));
    }
    return {name, {}, path, true, tree};
}

// Each case runs with the root directory, drive Z:, a fresh directory of the test's own, since
// only there can every directory of an absolute path be new: anywhere else the parents of the
// test's directory exist already, and every result would be false whatever ForceDirPath did.
TEST(ForceDirPathTest, InAFreshRootOnlyNewDirectoriesGiveTrue) {
    const RootCase cases[] = {
        {"AllNew", {}, "Z:\\MUS\\MIDI\\", true, {"MUS", "MUS/MIDI"}},
        {"AllNewWithoutTrailingBackslash", {}, "Z:\\MUS\\MIDI", true, {"MUS", "MUS/MIDI"}},
        {"FourCharacterPrefixIsMade", {}, "Z:\\A\\B\\", true, {"A", "A/B"}},
        {"AllExist", {"MUS", "MUS/MIDI"}, "Z:\\MUS\\MIDI\\", false, {"MUS", "MUS/MIDI"}},
        {"AnExistingParentFailsAndTheWalkGoesOn",
         {"MUS"},
         "Z:\\MUS\\MIDI\\",
         false,
         {"MUS", "MUS/MIDI"}},
        {"DoubledBackslashTriesTheNewPrefixTwice", {}, "Z:\\A\\\\B\\", false, {"A"}},
        {"FileInTheWay", {"file:F"}, "Z:\\F\\X\\", false, {"F"}},
        {"DriveRootAlone", {}, "Z:\\", true, {}},
        LongRootCase("Path254", 254),
        LongRootCase("Path255", 255),
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TempDir root;
        // Inside the call, "/" is this case's own directory. The answer comes back as one string,
        // the result followed by the sorted entries, such as "true MUS MUS/MIDI".
        const auto seen = RunInRoot(root.Host(), [&c] {
            for (const auto& entry : c.Before) {
                if (entry.starts_with("file:")) {
                    // Not "/" + entry.substr(5): GCC 12 at -O2 takes the insert at the front of
                    // a temporary for an overlapping copy (a false -Wrestrict).
                    const std::string name = entry.substr(5);
                    WriteFile("/" + name, "x");
                } else {
                    fs::create_directory("/" + entry);
                }
            }
            const bool result = ForceDirPath(ShortString(c.Path));
            std::string text = result ? "true" : "false";
            for (const auto& entry : Tree("/")) {
                text += " " + entry;
            }
            return text;
        });
        if (!seen) {
            // The skip leaves the whole test at the first case, since the other cases need the
            // same rights from the host.
            GTEST_SKIP()
                << "this host lets the test change neither its root nor its user namespace";
        }
        std::string expected = c.Result ? "true" : "false";
        // After is a sorted set like the one Tree returns, so both strings list their entries in
        // the same order.
        for (const auto& entry : c.After) {
            expected += " " + entry;
        }
        EXPECT_EQ(*seen, expected);
    }
}

// The name is changed in place even when the result is false. True goes with an empty name or one
// that starts with a Latin letter; @ and [ are the codes right before A and right after Z. Spaces
// go at the ends but not inside, a tab counts as a character, and an empty name gets no backslash.
TEST(NormalizeDirTest, BringsNamesIntoTheProgramsForm) {
    struct Case {
        std::string Before;
        std::string After;
        bool Result;
    };
    const Case cases[] = {
        {"  c:\\mus  ", "C:\\MUS\\", true},
        {"C:\\MUS\\", "C:\\MUS\\", true},
        {"d:", "D:\\", true},
        {"mus", "MUS\\", true},
        {"a:", "A:\\", true},
        {"z:\\lorvane", "Z:\\LORVANE\\", true},
        {"@:", "@:\\", false},
        {"[x", "[X\\", false},
        {"c:\\my dir ", "C:\\MY DIR\\", true},
        {"     ", "", true},
        {"", "", true},
        {"д:\\фото", "Д:\\ФОТО\\", false},
        {"\\\\server\\share", "\\\\SERVER\\SHARE\\", false},
        {"1dir", "1DIR\\", false},
        {".\\x", ".\\X\\", false},
        {"\tc:", "\tC:\\", false},
        {"ё", "Ё\\", false},
    };
    for (const auto& c : cases) {
        ShortString dir = S(c.Before);
        EXPECT_EQ(NormalizeDir(dir), c.Result) << c.Before;
        EXPECT_EQ(dir, S(c.After)) << c.Before;
    }
}

TEST(NormalizeDirTest, NameThatFillsItsCapacityGetsNoBackslash) {
    // Three characters and 252 letters make 255, the most a ShortString holds, so the name is
    // upper-cased but no backslash can follow.
    ShortString full("c:\\" + std::string(252, 'a'));
    EXPECT_TRUE(NormalizeDir(full));
    EXPECT_EQ(full, "C:\\" + std::string(252, 'A'));

    ShortString small("c:\\mus");
    EXPECT_TRUE(NormalizeDir(small, 6));
    EXPECT_EQ(small, "C:\\MUS");
    // Seven characters fill the capacity at first. Without the leading space six are left, and the
    // backslash fits: the room is judged after trimming.
    ShortString roomForOne(" c:\\mus");
    EXPECT_TRUE(NormalizeDir(roomForOne, 7));
    EXPECT_EQ(roomForOne, "C:\\MUS\\");
}

TEST(BlanksTest, OnlyTheSpaceAtEitherEndGoes) {
    struct Case {
        std::string In;
        std::string Trailing;
        std::string Leading;
        std::string Both;
    };
    // Trimming stops at the first character that is not a space, so in the mixed case a tab
    // shields the spaces behind it. Code A0, the no-break space of Windows-1251, stays as well.
    const Case cases[] = {
        {"  ab  c  ", "  ab  c", "ab  c  ", "ab  c"},
        {"     ", "", "", ""},
        {"", "", "", ""},
        {"a", "a", "a", "a"},
        {"\tab\t", "\tab\t", "\tab\t", "\tab\t"},
        {" \t x \t ", " \t x \t", "\t x \t ", "\t x \t"},
        {"\xA0x\xA0", "\xA0x\xA0", "\xA0x\xA0", "\xA0x\xA0"},
    };
    for (const auto& c : cases) {
        // Each routine changes its argument in place and therefore gets its own copy.
        ShortString trailing(c.In);
        ShortString leading(c.In);
        ShortString both(c.In);
        CutTrailingBlanks(trailing);
        CutLeadingBlanks(leading);
        CutBlanks(both);
        EXPECT_EQ(trailing, c.Trailing) << '[' << c.In << ']';
        EXPECT_EQ(leading, c.Leading) << '[' << c.In << ']';
        EXPECT_EQ(both, c.Both) << '[' << c.In << ']';
    }
}

TEST(UpCaseRusTest, EveryCodeFollowsTheRule) {
    // The counter is an int because an unsigned char could never reach 256 and the loop would not
    // end.
    for (int code = 0; code < 256; ++code) {
        int expected = code;
        // Latin a to z and Russian а to я lie 32 above their capitals: 97 becomes 65 and 224
        // becomes 192. The letter ё stands apart, 16 above its capital, and needs its own branch.
        if ((code >= 97 && code <= 122) || (code >= 224 && code <= 255)) {
            expected = code - 32;
        } else if (code == 184) {
            expected = 168;
        }
        unsigned char c = static_cast<unsigned char>(code);
        UpCaseRus(c);
        EXPECT_EQ(c, expected) << "code " << code;
    }
}

TEST(UpCaseRusTest, LowerCaseLettersOutsideTheRussianAlphabetStay) {
    const std::string letters = "ѓђљњќћџўіґєјѕї";
    const std::string cp1251 = Cp1251Literal(letters);
    const unsigned char codes[] = {131, 144, 154, 156, 157, 158, 159,
                                   162, 179, 180, 186, 188, 190, 191};
    // The loop below indexes both sequences with one counter, so their sizes must agree before it
    // starts.
    ASSERT_EQ(cp1251.size(), std::size(codes));
    for (std::size_t i = 0; i < std::size(codes); ++i) {
        EXPECT_EQ(static_cast<unsigned char>(cp1251[i]), codes[i]);
        unsigned char c = codes[i];
        UpCaseRus(c);
        EXPECT_EQ(c, codes[i]) << "code " << int(codes[i]);
    }
}

TEST(UpperRusTest, UpperCasesEveryPositionAndKeepsTheLength) {
    ShortString s = S("ёжик і ў zz Ок");
    UpperRus(s);
    EXPECT_EQ(s, S("ЁЖИК і ў ZZ ОК"));

    std::string all;
    // Codes 1 to 255 fill the string completely, each code at the position of its own number,
    // which exercises the last position too.
    for (int code = 1; code < 256; ++code) {
        all += static_cast<char>(code);
    }
    ShortString every(all);
    UpperRus(every);
    // Every code from 1 to 255 at its own position: the runs that stay, and the letters written
    // out as they must come back.
    std::string expected;
    // The pieces add up to 96 + 26 + 61 + 1 + 39 + 32 = 255 characters. The letters are spelled
    // out so that the expectation does not repeat the routine's arithmetic.
    for (int code = 1; code < 'a'; ++code) {
        expected += static_cast<char>(code);
    }
    expected += "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    for (int code = 'z' + 1; code < 184; ++code) {
        expected += static_cast<char>(code);
    }
    expected += Cp1251Literal("Ё");
    for (int code = 185; code < 224; ++code) {
        expected += static_cast<char>(code);
    }
    expected += Cp1251Literal("АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ");
    ASSERT_EQ(expected.size(), 255u);
    EXPECT_EQ(every, expected);
}

TEST(PasToPCharTest, CopiesExactlyTheCharactersAndOneZero) {
    // Room for 255 characters, the closing zero and one byte more, which shows whether the copy
    // writes too far.
    char buffer[257];
    std::memset(buffer, 'x', sizeof buffer);
    // Both sides are char pointers, so this compares addresses: the routine returns its
    // destination.
    EXPECT_EQ(PasToPChar(buffer, ShortString()), buffer);
    EXPECT_EQ(buffer[0], '\0');
    EXPECT_EQ(buffer[1], 'x');

    std::string full(255, 'q');
    // A first character of FF and a zero in the middle show that the copy goes by the string's
    // length and does not stop at a zero.
    full[0] = '\xFF';
    full[100] = '\0';
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(PasToPChar(buffer, ShortString(full)), buffer);
    EXPECT_EQ(std::string(buffer, 255), full);
    EXPECT_EQ(buffer[255], '\0');
    EXPECT_EQ(buffer[256], 'x');
}

TEST(FileFoundTest, OnlyAnExistingFileOfExactlyThatNameCounts) {
    TempDir dir;
    WriteFile(dir.Path("S25.BMP"), "BM");
    fs::create_directory(dir.Path("Sub"));
    const std::string base = dir.Dos().Str();
    // A name of the full 255 characters, which the routine's own buffer must hold with its zero.
    const std::string longest = std::string(255 - base.size() - 4, 'L') + ".BMP";
    WriteFile(dir.Path(longest), "BM");

    struct Case {
        std::string Name;
        bool Found;
    };
    // Letter case does not matter, but a directory, an added space at either end or characters
    // behind an embedded zero make the name a different one. That last name is built with an
    // explicit size, as a plain literal would end at its zero.
    const Case cases[] = {
        {base + "S25.BMP", true},        {base + longest, true},
        {base + "s25.bmp", true},        {base + "Sub", false},
        {base + "Sub\\", false},         {"", false},
        {" " + base + "S25.BMP", false}, {base + "S25.BMP ", false},
        {base + "S26.BMP", false},       {base + "S25.BMP" + std::string("\0x", 2), false},
        {"C:\\S25.BMP", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FileFound(ShortString(c.Name)), c.Found) << c.Name;
    }
}

} // namespace
