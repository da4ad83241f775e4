// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#include "ProgramDirectory.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "Encoding.h"
#include "PlatformError.h"
#include "TempDir.h"

namespace fs = std::filesystem;

namespace {

TEST(ProgramDirectoryTest, UnsetMeansTheExecutablesOwnDirectory) {
    const HeldDirectory none = ProgramDirectoryFrom(nullptr);
    EXPECT_EQ(none.Path, "");
    EXPECT_LT(none.Fd.Get(), 0);
}

TEST(ProgramDirectoryTest, AnAbsoluteDirectoryIsTakenWithSymlinksResolved) {
    TempDir dir;
    fs::create_directory(dir.Path("real"));
    fs::create_directory_symlink(dir.Path("real"), dir.Path("link"));
    const std::string real = fs::canonical(dir.Path("real"));
    EXPECT_EQ(ProgramDirectoryFrom(dir.Path("real").c_str()).Path, real);
    EXPECT_EQ(ProgramDirectoryFrom(dir.Path("link").c_str()).Path, real);
    EXPECT_EQ(ProgramDirectoryFrom((dir.Path("real") + "/").c_str()).Path, real);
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

// The per-user program directory, made from what an installation ships.
class PerUserTest : public testing::Test {
protected:
    TempDir root;
    std::string shipped = root.Path("shipped");
    std::string home = root.Path("home");
    std::string data = home + "/.local/share";
    std::string user = data + "/lorvane";

    void SetUp() override {
        ASSERT_EQ(chmod(root.Host().c_str(), 0755), 0);
        fs::create_directory(shipped);
        fs::create_directory(home);
        WriteFile(shipped + "/S01.BMP", "picture");
        WriteFile(shipped + "/hello.wav", "sound");
        WriteFile(shipped + "/lorvane", "program");
        WriteFile(shipped + "/.hidden", "not shipped");
    }

    // Made and brought up to date, as a start makes it; the copy's failure, if any, is kept.
    std::string Make(const char* dataHome = nullptr) {
        const HeldDirectory made = PerUserProgramDirectory(dataHome, home.c_str());
        failure = RefreshShippedFiles(made.Fd.Get(), shipped, "lorvane");
        return made.Path;
    }

    std::optional<PlatformError> failure;

    // The message of the refusal, or "" when the directory was made.
    std::string Refusal(const std::function<void()>& make) {
        try {
            make();
        } catch (const PlatformError& e) {
            return e.Utf8Text();
        }
        return {};
    }
};

std::vector<std::string> Listing(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(PerUserTest, IsMadePrivateWithTheShippedFilesButNotTheExecutable) {
    const std::string made = Make();
    EXPECT_EQ(made, fs::canonical(user).string());
    for (const auto& dir : {home + "/.local", data, user}) {
        struct stat st {};
        ASSERT_EQ(stat(dir.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0700u) << dir;
    }
    EXPECT_EQ(Listing(user), (std::vector<std::string>{".shipped", "S01.BMP", "hello.wav"}));
    EXPECT_EQ(ReadFile(user + "/S01.BMP"), "picture");
    // As POSIX cksum spells them, which the directories of earlier versions hold.
    EXPECT_EQ(ReadFile(user + "/.shipped"), "934236938-7 S01.BMP\n2080282079-5 hello.wav\n");
}

// An upgrade refreshes the shipped files that the user left as shipped, and no other: a file the
// user changed, or removed, stays as the user left it, at this upgrade and at the next.
TEST_F(PerUserTest, AnUpgradeKeepsWhatTheUserChanged) {
    WriteFile(shipped + "/S02.BMP", "second picture");
    Make();
    WriteFile(user + "/S02.BMP", "the user's own picture");
    fs::remove(user + "/hello.wav");
    for (const std::string version : {"2", "3"}) {
        SCOPED_TRACE("version " + version);
        for (const char* name : {"S01.BMP", "S02.BMP", "hello.wav"}) {
            WriteFile(shipped + "/" + name, version + " " + name);
        }
        Make();
        EXPECT_FALSE(failure.has_value());
        EXPECT_EQ(ReadFile(user + "/S01.BMP"), version + " S01.BMP");
        EXPECT_EQ(ReadFile(user + "/S02.BMP"), "the user's own picture");
        EXPECT_FALSE(fs::exists(user + "/hello.wav"));
    }
}

// The refusals name the rule that the directory breaks, the directory that breaks it, and what
// the user can do.
std::string OpenToWrite(const std::string& writers, const std::string& mode,
                        const std::string& dir) {
    return "Каталог программы открыт для записи " + writers + " (права " + mode +
           ": закройте его командой chmod go-w, а раздел Windows или флешку (ntfs-3g, exfat) "
           "смонтируйте с umask=022 или dmask=022): " +
           fs::canonical(dir).string();
}

std::string AboveOpenToWrite(const std::string& mode, const std::string& above) {
    return "Каталог над каталогом программы открыт для записи всем (права " + mode +
           "), и в нём можно подменить каталог программы (закройте его командой chmod go-w или "
           "chmod +t, а раздел Windows или флешку (ntfs-3g, exfat) смонтируйте с umask=022 или "
           "dmask=022): " +
           fs::canonical(above).string();
}

std::string OwnedBy(const std::string& owner, const std::string& dir) {
    return "Каталог программы принадлежит другому пользователю, " + owner +
           " (задайте свой каталог, а раздел Windows или флешку смонтируйте с uid=" +
           std::to_string(geteuid()) + "): " + fs::canonical(dir).string();
}

std::string AboveOwnedBy(const std::string& owner, const std::string& above) {
    return "Каталог над каталогом программы принадлежит другому пользователю, " + owner +
           ", и он может подменить каталог программы (задайте каталог в своём): " +
           fs::canonical(above).string();
}

// A directory that someone else may change is refused with its name, whichever variable leads
// to it, and nothing is written into it.
TEST_F(PerUserTest, ADirectoryOthersMayWriteIsRefusedAndLeftAlone) {
    const std::string xdg = root.Path("xdg");
    fs::create_directories(xdg + "/lorvane");
    fs::create_directories(user);
    const std::string named = root.Path("named");
    fs::create_directory(named);
    const std::string open = root.Path("open");
    fs::create_directories(open + "/lorvane");
    const std::string far = root.Path("far");
    fs::create_directories(far + "/data/lorvane");
    const struct {
        const char* name;
        std::string dir; // its mode becomes `mode`
        mode_t mode;
        std::function<void()> make;
        std::string refusal;
    } cases[] = {
        {"XdgDataHome", xdg + "/lorvane", 0777, [&] { Make(xdg.c_str()); },
         OpenToWrite("всем", "0777", xdg + "/lorvane")},
        {"Home", user, 0772, [&] { Make(); }, OpenToWrite("всем", "0772", user)},
        {"Named", named, 0757, [&] { ProgramDirectoryFrom(named.c_str()); },
         OpenToWrite("всем", "0757", named)},
        // Its parent lets others rename it away and put theirs in its place.
        {"ParentOpenToAll", open, 0777, [&] { Make(open.c_str()); },
         AboveOpenToWrite("0777", open)},
        // So does any directory further up: the program reaches its directory by name.
        {"GrandparentOpenToAll", far, 0777, [&] { Make((far + "/data").c_str()); },
         AboveOpenToWrite("0777", far)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(chmod(c.dir.c_str(), c.mode), 0);
        EXPECT_EQ(Refusal(c.make), c.refusal);
        ASSERT_EQ(chmod(c.dir.c_str(), 0700), 0);
    }
    EXPECT_TRUE(Listing(xdg + "/lorvane").empty());
    EXPECT_TRUE(Listing(user).empty());
    EXPECT_TRUE(Listing(open + "/lorvane").empty());
    // A sticky directory open to all, as /tmp, lets nobody rename another's entry.
    ASSERT_EQ(chmod(open.c_str(), 01777), 0);
    EXPECT_EQ(Refusal([&] { Make(open.c_str()); }), "");
}

// Another user's directory, or a group that holds anyone but the user, is refused; a group whose
// only member is the user, as a user-private group, writes nothing the user could not. Root's
// group "root" has root alone; "staff" has no member at all, as a group that set-group-ID
// programs own; "nogroup" is the primary group of nobody.
TEST_F(PerUserTest, AnotherUserOrAGroupWithOthersIsRefused) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "another user's directory and another group can only be given by root";
    }
    const std::string named = root.Path("named");
    fs::create_directories(named + "/dir");
    const std::string dir = named + "/dir";
    const struct {
        const char* name;
        std::string path; // gets the owner, group and mode
        uid_t owner;
        gid_t group;
        mode_t mode;
        std::string refusal; // "" when taken
    } cases[] = {
        {"AnotherUser", dir, 65534, 0, 0700, OwnedBy("nobody", dir)},
        {"AnotherUsersParent", named, 65534, 0, 0755, AboveOwnedBy("nobody", named)},
        {"GroupOfAnotherUser", dir, 0, 65534, 0770, OpenToWrite("группе nogroup", "0770", dir)},
        {"GroupOfNoOne", dir, 0, 50, 0775, OpenToWrite("группе staff", "0775", dir)},
        {"GroupOfTheUserAlone", dir, 0, 0, 0770, ""},
        {"ParentInTheUsersGroup", named, 0, 0, 0775, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(chown(c.path.c_str(), c.owner, c.group), 0);
        ASSERT_EQ(chmod(c.path.c_str(), c.mode), 0);
        EXPECT_EQ(Refusal([&] { ProgramDirectoryFrom(dir.c_str()); }), c.refusal);
        ASSERT_EQ(chown(c.path.c_str(), 0, 0), 0);
        ASSERT_EQ(chmod(c.path.c_str(), 0700), 0);
    }
    fs::create_directories(user);
    ASSERT_EQ(chown(user.c_str(), 65534, 65534), 0);
    EXPECT_EQ(Refusal([&] { Make(); }), OwnedBy("nobody", user));
    EXPECT_TRUE(Listing(user).empty());
}

// The name is refused before anything is made, and shown as the host spells it.
TEST_F(PerUserTest, AnUnspellablePathIsRefusedBeforeAnythingIsMade) {
    const std::string xdg = root.Path("музыка-音楽");
    fs::create_directory(xdg);
    EXPECT_EQ(Refusal([&] { Make(xdg.c_str()); }),
              "Путь программы нельзя записать в кодировке Windows-1251 (переименуйте каталог): " +
                  xdg + "/lorvane");
    EXPECT_TRUE(Listing(xdg).empty());
    EXPECT_EQ(Refusal([&] { ProgramDirectoryFrom(xdg.c_str()); }),
              "Путь программы нельзя записать в кодировке Windows-1251 (переименуйте каталог): " +
                  xdg);
}

// A ".shipped" line names a file to remove only if a shipped file could have its name.
TEST_F(PerUserTest, AManifestNamesNothingOutsideTheDirectory) {
    fs::create_directories(user);
    const std::string victim = root.Path("victim");
    WriteFile(victim, "x");
    WriteFile(user + "/.own", "x");
    const std::string sum = "12738659-1"; // cksum of "x"
    WriteFile(user + "/.shipped", sum + " ../../../victim\n" + sum + " .own\n" + sum + " a/b\n");
    Make();
    EXPECT_EQ(ReadFile(victim), "x");
    EXPECT_EQ(ReadFile(user + "/.own"), "x");
}

} // namespace

// The directories that the per-user path lacks are made only below one that the rule keeps: a
// data home inside another user's tree (root's, after "sudo -E") or inside a directory open to
// all is refused with nothing made there.
TEST_F(PerUserTest, NothingIsMadeWhereTheDirectoryWouldBeRefused) {
    const std::string others = root.Path("others");
    fs::create_directory(others);
    const std::string open = root.Path("open");
    fs::create_directory(open);
    ASSERT_EQ(chmod(open.c_str(), 0777), 0);
    const struct {
        const char* name;
        std::string top; // gets nothing made in it
        std::string dataHome;
        bool needsRoot;
        std::function<std::string()> refusal;
    } cases[] = {
        {"AnotherUsersTree", others, others + "/sub/share", true,
         [&] { return AboveOwnedBy("nobody", others); }},
        {"OpenToAll", open, open + "/share", false, [&] { return AboveOpenToWrite("0777", open); }},
        {"OpenToAllItself", open, open, false, [&] { return AboveOpenToWrite("0777", open); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsRoot && geteuid() != 0) {
            continue; // only root can give a directory to another user
        }
        if (c.needsRoot) {
            ASSERT_EQ(chown(c.top.c_str(), 65534, 65534), 0);
        }
        EXPECT_EQ(Refusal([&] { Make(c.dataHome.c_str()); }), c.refusal());
        EXPECT_TRUE(Listing(c.top).empty());
    }
}

// A ".shipped" line names only what the package ships: one naming the settings file with the
// checksum of its content leaves the file; a picture that is no longer shipped goes.
TEST_F(PerUserTest, AManifestNamesOnlyWhatThePackageShips) {
    fs::create_directories(user);
    const std::string sum = "12738659-1"; // cksum of "x"
    for (const char* name : {"Lorvane.INI", "Artlist.exe", "notes.txt", "S31.BMP"}) {
        WriteFile(user + "/" + name, "x");
    }
    WriteFile(user + "/.shipped", sum + " Lorvane.INI\n" + sum + " Artlist.exe\n" + sum +
                                      " notes.txt\n" + sum + " S31.BMP\n");
    Make();
    EXPECT_EQ(Listing(user), (std::vector<std::string>{".shipped", "Artlist.exe", "Lorvane.INI",
                                                       "S01.BMP", "hello.wav", "notes.txt"}));
    EXPECT_EQ(ReadFile(user + "/Lorvane.INI"), "x");
    // The shipped names of the installation alone: nothing hidden, not the executable, and of
    // pictures and sounds only.
    WriteFile(shipped + "/readme.txt", "not shipped");
    Make();
    EXPECT_FALSE(fs::exists(user + "/readme.txt"));
    EXPECT_EQ(ReadFile(user + "/.shipped"), "934236938-7 S01.BMP\n2080282079-5 hello.wav\n");
}
