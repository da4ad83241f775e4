// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#include "AtomicFile.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <grp.h>
#include <gtest/gtest.h>
#include <ostream>
#include <set>
#include <string>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "ChildProcess.h"
#include "LittleEndian.h"
#include "TempDir.h"
#include "WholeFile.h"

using namespace std::string_literals;

namespace {

constexpr uid_t Nobody = 65534;

struct stat StatOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
    return st;
}

std::vector<std::string> Entries(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

class AtomicFileTest : public testing::Test {
protected:
    TempDir dir;
    std::string file = dir.Path("S.INI");
};

TEST_F(AtomicFileTest, NewFileGetsTheModeTheUmaskAllows) {
    const mode_t saved = umask(027);
    const auto result = ReplaceFileContent(file, "[DIR]\r\n\0x"s);
    EXPECT_EQ(umask(saved), 027u) << "the call left another umask behind";
    ASSERT_EQ(result, ReplaceResult::Ok);
    EXPECT_EQ(ReadFile(file), "[DIR]\r\n\0x"s);
    EXPECT_EQ(StatOf(file).st_mode & 07777, 0640u);
    EXPECT_EQ(Entries(dir.Host()), std::vector<std::string>{"S.INI"});
}

TEST_F(AtomicFileTest, ReplacedFileKeepsItsModeAndIsANewFile) {
    WriteFile(file, "old");
    ASSERT_EQ(chmod(file.c_str(), 0604), 0);
    const ino_t oldInode = StatOf(file).st_ino;

    ASSERT_EQ(ReplaceFileContent(file, "new content"), ReplaceResult::Ok);
    EXPECT_EQ(ReadFile(file), "new content");
    EXPECT_EQ(StatOf(file).st_mode & 07777, 0604u);
    // A new inode shows the content arrived by rename, not by rewriting the old file in place.
    EXPECT_NE(StatOf(file).st_ino, oldInode);
    EXPECT_EQ(Entries(dir.Host()), std::vector<std::string>{"S.INI"});
}

TEST_F(AtomicFileTest, UnchangedContentLeavesTheFileAlone) {
    WriteFile(file, "same");
    const struct stat before = StatOf(file);
    ASSERT_EQ(ReplaceFileContent(file, "same"), ReplaceResult::Ok);
    const struct stat after = StatOf(file);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
}

// These hold for root as well: its override of the mode bits is not used for the check.
TEST_F(AtomicFileTest, ReadOnlyFileIsRefusedAndUntouchedEvenWhenUnchanged) {
    WriteFile(file, "protected");
    ASSERT_EQ(chmod(file.c_str(), 0444), 0);
    const ino_t inode = StatOf(file).st_ino;
    EXPECT_EQ(ReplaceFileContent(file, "other"), ReplaceResult::NotWritable);
    EXPECT_EQ(ReplaceFileContent(file, "protected"), ReplaceResult::NotWritable);
    EXPECT_EQ(ReadFile(file), "protected");
    EXPECT_EQ(StatOf(file).st_ino, inode);
    EXPECT_EQ(StatOf(file).st_mode & 07777, 0444u);
    EXPECT_EQ(Entries(dir.Host()), std::vector<std::string>{"S.INI"});
}

// Root is held to the mode bits of the class it falls in for each entry: owner, else group (its
// own or a supplementary one), else others. Only root has that rule; the kernel decides for others.
struct ClassCase {
    const char* Name;
    gid_t Group;            // of the file and its directory; 0 is root's own group
    mode_t FileMode;        // the file belongs to nobody
    mode_t DirMode;         // so does its directory
    gid_t Supplementary;    // a supplementary group of the writer, or 0 for none
    ReplaceResult Expected; // the writer is root
};

TEST_F(AtomicFileTest, RootIsHeldToTheModeBitsOfItsClass) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "the class rule is root's; others get the kernel's answer";
    }
    constexpr gid_t other = 4242;
    const ClassCase cases[] = {
        {"GroupMayWrite", 0, 0620, 0770, 0, ReplaceResult::Ok},
        {"OnlyOthersMayWrite", 0, 0602, 0777, 0, ReplaceResult::NotWritable},
        {"GroupDirectoryWithoutSearch", 0, 0666, 0767, 0, ReplaceResult::NotWritable},
        {"GroupDirectoryWithoutWrite", 0, 0666, 0757, 0, ReplaceResult::NotWritable},
        {"OthersMayWriteAForeignGroupsFile", other, 0602, 0707, 0, ReplaceResult::Ok},
        {"AForeignGroupMayNotHelp", other, 0620, 0770, 0, ReplaceResult::NotWritable},
        {"SupplementaryGroupMayWrite", other, 0620, 0770, other, ReplaceResult::Ok},
        {"SupplementaryGroupMayNot", other, 0602, 0777, other, ReplaceResult::NotWritable},
        {"AnotherSupplementaryGroupMayNotHelp", other, 0620, 0770, other + 1,
         ReplaceResult::NotWritable},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string sub = dir.Path(c.Name);
        const std::string target = sub + "/S.INI";
        ASSERT_EQ(mkdir(sub.c_str(), 0700), 0);
        WriteFile(target, "old");
        ASSERT_EQ(chown(target.c_str(), Nobody, c.Group), 0);
        ASSERT_EQ(chmod(target.c_str(), c.FileMode), 0);
        ASSERT_EQ(chown(sub.c_str(), Nobody, c.Group), 0);
        ASSERT_EQ(chmod(sub.c_str(), c.DirMode), 0);
        // The writer's groups are changed in a child, so that this process keeps its own.
        const pid_t child = fork();
        if (child == 0) {
            const gid_t groups[] = {c.Supplementary};
            if (setgroups(c.Supplementary != 0 ? 1 : 0, groups) != 0) {
                _exit(100);
            }
            // Apart from the codes of a child that failed in another way (1 for a sanitizer).
            _exit(10 + static_cast<int>(ReplaceFileContent(target, "new")));
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 10 + static_cast<int>(c.Expected));
        EXPECT_EQ(ReadFile(target), c.Expected == ReplaceResult::Ok ? "new" : "old");
    }
}

TEST_F(AtomicFileTest, ReadOnlyDirectoryIsRefusedForNewAndExistingFiles) {
    WriteFile(file, "kept");
    ASSERT_EQ(chmod(dir.Host().c_str(), 0555), 0);
    EXPECT_EQ(ReplaceFileContent(file, "other"), ReplaceResult::NotWritable);
    EXPECT_EQ(ReplaceFileContent(dir.Path("NEW.INI"), "x"), ReplaceResult::NotWritable);
    ASSERT_EQ(chmod(dir.Host().c_str(), 0700), 0);
    EXPECT_EQ(ReadFile(file), "kept");
    EXPECT_EQ(Entries(dir.Host()), std::vector<std::string>{"S.INI"});
}

TEST_F(AtomicFileTest, NonRegularFilesAndMissingDirectoriesAreNotWritable) {
    ASSERT_EQ(mkdir(dir.Path("D").c_str(), 0777), 0);
    EXPECT_EQ(ReplaceFileContent(dir.Path("D"), "x"), ReplaceResult::NotWritable);
    EXPECT_TRUE(IsDirectory(dir.Path("D")));
    EXPECT_EQ(ReplaceFileContent(dir.Path("NONE/S.INI"), "x"), ReplaceResult::NotWritable);
    ASSERT_EQ(symlink("nowhere", dir.Path("DANGLING").c_str()), 0);
    EXPECT_EQ(ReplaceFileContent(dir.Path("DANGLING"), "x"), ReplaceResult::NotWritable);
    EXPECT_FALSE(IsRegularFile(dir.Path("nowhere")));
}

TEST_F(AtomicFileTest, WriteThroughSymbolicLinkReplacesTargetAndKeepsLink) {
    WriteFile(dir.Path("real.ini"), "old");
    ASSERT_EQ(symlink("real.ini", file.c_str()), 0);
    ASSERT_EQ(ReplaceFileContent(file, "new"), ReplaceResult::Ok);
    EXPECT_TRUE(S_ISLNK(StatOf(file).st_mode));
    EXPECT_EQ(ReadFile(dir.Path("real.ini")), "new");
}

// Descriptors the process has open, by number.
std::set<int> OpenDescriptors() {
    std::set<int> open;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        open.insert(std::stoi(entry.path().filename().string()));
    }
    return open;
}

// A file-size limit makes the write fail half-way, as a full disk does.
TEST_F(AtomicFileTest, FailedWriteLeavesOldFileAndNoTemporaryFile) {
    WriteFile(file, "old content");
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 64;
    const std::set<int> descriptors = OpenDescriptors();
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const auto result = ReplaceFileContent(file, std::string(4096, 'n'));
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(result, ReplaceResult::Failed);
    EXPECT_EQ(ReadFile(file), "old content");
    EXPECT_EQ(Entries(dir.Host()), std::vector<std::string>{"S.INI"});
    EXPECT_EQ(OpenDescriptors(), descriptors);
}

// Runs a check in a child process; its result is the child's exit code.
int InChild(const std::function<bool()>& check) {
    const pid_t child = fork();
    if (child == 0) {
        _exit(check() ? 0 : 1);
    }
    int status = 0;
    EXPECT_EQ(waitpid(child, &status, 0), child);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 2;
}

// Without a descriptor to spare no temporary file can be made: the write failed, and the
// file itself is not at fault.
TEST_F(AtomicFileTest, NoDescriptorLeftIsAFailureNotAProtection) {
    WriteFile(file, "old");
    EXPECT_EQ(InChild([this] {
                  const int lowest = open("/dev/null", O_RDONLY);
                  close(lowest);
                  rlimit none{};
                  getrlimit(RLIMIT_NOFILE, &none);
                  none.rlim_cur = static_cast<rlim_t>(lowest);
                  return setrlimit(RLIMIT_NOFILE, &none) == 0 &&
                         ReplaceFileContent(file, "new content") == ReplaceResult::Failed;
              }),
              0);
    EXPECT_EQ(ReadFile(file), "old");
    EXPECT_EQ(Entries(dir.Host()), std::vector<std::string>{"S.INI"});
}

// The new file keeps the old one's owner and group where the writer may give them: root always,
// another user the group when it is one of theirs. A file written anew is the writer's own.
struct OwnerCase {
    const char* Name;
    bool ByRoot;         // else by nobody, with the groups below as supplementary ones
    bool Exists;         // else the file is new
    uid_t Owner;         // of the old file
    gid_t Group;         // of the old file
    uid_t ExpectedOwner; // of the file afterwards
    gid_t ExpectedGroup;
};

TEST_F(AtomicFileTest, OwnerAndGroupAreKeptWhereTheWriterMay) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "only root can hand files to other users";
    }
    constexpr gid_t shared = 4242;
    const OwnerCase cases[] = {
        {"RootKeepsAnotherUsersFile", true, true, Nobody, shared, Nobody, shared},
        {"RootKeepsTheOwnerOfAFileOfItsGroup", true, true, Nobody, 0, Nobody, 0},
        {"RootKeepsTheGroupOfItsOwnFile", true, true, 0, shared, 0, shared},
        {"AUserKeepsTheGroupOfAnothersFile", false, true, 0, shared, Nobody, shared},
        {"AUserInGroupRootMakesANewFileItsOwn", false, false, 0, 0, Nobody, Nobody},
    };
    ASSERT_EQ(chmod(dir.Host().c_str(), 0755), 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string sub = dir.Path(c.Name);
        const std::string target = sub + "/S.INI";
        ASSERT_EQ(mkdir(sub.c_str(), 0777), 0);
        ASSERT_EQ(chmod(sub.c_str(), 0777), 0);
        if (c.Exists) {
            WriteFile(target, "old");
            ASSERT_EQ(chown(target.c_str(), c.Owner, c.Group), 0);
            ASSERT_EQ(chmod(target.c_str(), 0666), 0);
        }
        EXPECT_EQ(InChild([&c, &target] {
                      if (!c.ByRoot) {
                          const gid_t groups[] = {shared, 0};
                          if (setgroups(2, groups) != 0 || setgid(Nobody) != 0 ||
                              setuid(Nobody) != 0) {
                              return false;
                          }
                      }
                      return ReplaceFileContent(target, "new") == ReplaceResult::Ok;
                  }),
                  0);
        const struct stat after = StatOf(target);
        EXPECT_EQ(after.st_uid, c.ExpectedOwner);
        EXPECT_EQ(after.st_gid, c.ExpectedGroup);
        EXPECT_EQ(ReadFile(target), "new");
    }
}

TEST_F(AtomicFileTest, ReadsAndWritesLeaveNoDescriptorOpen) {
    WriteFile(file, "old");
    ASSERT_EQ(mkfifo(dir.Path("FIFO").c_str(), 0666), 0);
    std::string read;
    const std::set<int> before = OpenDescriptors();
    ASSERT_TRUE(ReadWholeFile(file, read));
    EXPECT_FALSE(ReadWholeFile(dir.Path("FIFO"), read));
    EXPECT_FALSE(ReadWholeFile(dir.Host(), read));
    ASSERT_EQ(ReplaceFileContent(file, "new"), ReplaceResult::Ok);
    ASSERT_EQ(ReplaceFileContent(dir.Path("NEW.INI"), "x"), ReplaceResult::Ok);
    EXPECT_EQ(OpenDescriptors(), before);
}

// A program may be started with its standard input closed; the file it opens is then
// descriptor 0, which is as good as any other and is closed again like any other.
TEST_F(AtomicFileTest, DescriptorZeroIsAnOrdinaryDescriptor) {
    WriteFile(file, "content");
    const pid_t child = fork();
    if (child == 0) {
        close(STDIN_FILENO);
        std::string read;
        const bool ok = ReadWholeFile(file, read) && read == "content" &&
                        fcntl(STDIN_FILENO, F_GETFD) == -1 &&
                        ReplaceFileContent(file, "new") == ReplaceResult::Ok &&
                        ReadWholeFile(file, read) && read == "new";
        _exit(ok && fcntl(STDIN_FILENO, F_GETFD) == -1 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// For a user other than root the kernel's answer is the whole answer.
TEST_F(AtomicFileTest, AnOrdinaryUserGetsTheKernelsAnswer) {
    const std::string sub = dir.Path("user");
    ASSERT_EQ(mkdir(sub.c_str(), 0700), 0);
    WriteFile(sub + "/W.INI", "old");
    WriteFile(sub + "/R.INI", "old");
    ASSERT_EQ(chmod((sub + "/R.INI").c_str(), 0444), 0);
    if (geteuid() == 0) {
        ASSERT_EQ(chmod(dir.Host().c_str(), 0755), 0);
        for (const auto& path : {sub, sub + "/W.INI", sub + "/R.INI"}) {
            ASSERT_EQ(chown(path.c_str(), Nobody, Nobody), 0);
        }
    }
    EXPECT_EQ(RunUnprivileged([&sub] {
                  return ReplaceFileContent(sub + "/W.INI", "new") == ReplaceResult::Ok &&
                         ReplaceFileContent(sub + "/R.INI", "new") == ReplaceResult::NotWritable;
              }),
              0);
    EXPECT_EQ(ReadFile(sub + "/W.INI"), "new");
    EXPECT_EQ(ReadFile(sub + "/R.INI"), "old");
}

// Runs a check in a child process that has become the given user (the test runs as root); the
// check's result is the exit code.
int RunAs(uid_t uid, const std::function<bool()>& check) {
    const pid_t child = fork();
    if (child == 0) {
        if (setgid(static_cast<gid_t>(uid)) != 0 || setuid(uid) != 0) {
            _exit(2);
        }
        _exit(check() ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 3;
}

constexpr uid_t Stranger = 54321; // a third user, who owns nothing but a link

struct LinkCase {
    const char* Name;
    uid_t Writer;
    std::vector<uid_t> Links; // the owner of each link in the chain, the file's place first
    bool Followed;
};

void PrintTo(const LinkCase& c, std::ostream* os) {
    *os << c.Name;
}

// A link is followed only when every link on the way belongs to the writer or to root; any other
// is refused, and neither the link nor its target changes.
class AtomicFileLinkTest : public testing::TestWithParam<LinkCase> {
protected:
    TempDir dir;
};

TEST_P(AtomicFileLinkTest, FollowsOnlyLinksOfTheWriterOrRoot) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "links of other users can only be made by root";
    }
    const LinkCase& c = GetParam();
    ASSERT_EQ(chmod(dir.Host().c_str(), 0777), 0);
    const std::string target = dir.Path("target");
    WriteFile(target, "precious");
    ASSERT_EQ(chmod(target.c_str(), 0666), 0);
    std::string next = "target";
    for (std::size_t i = c.Links.size(); i-- > 0;) {
        const std::string link = dir.Path("link" + std::to_string(i));
        ASSERT_EQ(symlink(next.c_str(), link.c_str()), 0);
        ASSERT_EQ(lchown(link.c_str(), c.Links[i], c.Links[i]), 0);
        next = "link" + std::to_string(i);
    }
    const std::string place = dir.Path("link0");
    EXPECT_EQ(RunAs(c.Writer,
                    [&] {
                        return ReplaceFileContent(place, "written") ==
                               (c.Followed ? ReplaceResult::Ok : ReplaceResult::NotWritable);
                    }),
              0);
    EXPECT_EQ(ReadFile(target), c.Followed ? "written" : "precious");
    EXPECT_TRUE(S_ISLNK(StatOf(place).st_mode));
}

INSTANTIATE_TEST_SUITE_P(
    Owners, AtomicFileLinkTest,
    testing::Values(LinkCase{"RootThroughAnotherUsersLink", 0, {Nobody}, false},
                    LinkCase{"RootThroughItsOwnLink", 0, {0}, true},
                    LinkCase{"UserThroughItsOwnLink", Nobody, {Nobody}, true},
                    LinkCase{"UserThroughRootsLink", Nobody, {0}, true},
                    LinkCase{"UserThroughAStrangersLink", Nobody, {Stranger}, false},
                    LinkCase{"OwnLinkToAStrangersLink", Nobody, {Nobody, Stranger}, false},
                    LinkCase{"RootsLinkToItsOwnLink", 0, {0, 0}, true}),
    [](const testing::TestParamInfo<LinkCase>& info) { return std::string(info.param.Name); });

// The same rule holds for a link met in a directory on the way, not only in the file's place.
TEST_F(AtomicFileTest, ALinkOnTheWayIsFollowedOnlyWhenTheWritersOrRoots) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "links of other users can only be made by root";
    }
    ASSERT_EQ(mkdir(dir.Path("real").c_str(), 0777), 0);
    WriteFile(dir.Path("real/S.INI"), "precious");
    ASSERT_EQ(symlink("real", dir.Path("theirs").c_str()), 0);
    ASSERT_EQ(lchown(dir.Path("theirs").c_str(), Nobody, Nobody), 0);
    ASSERT_EQ(symlink("real", dir.Path("mine").c_str()), 0);
    EXPECT_EQ(ReplaceFileContent(dir.Path("theirs/S.INI"), "written"), ReplaceResult::NotWritable);
    EXPECT_EQ(ReplaceFileContent(dir.Path("theirs/NEW.INI"), "written"),
              ReplaceResult::NotWritable);
    EXPECT_EQ(ReadFile(dir.Path("real/S.INI")), "precious");
    EXPECT_EQ(Entries(dir.Path("real")), std::vector<std::string>{"S.INI"});
    EXPECT_EQ(ReplaceFileContent(dir.Path("mine/S.INI"), "written"), ReplaceResult::Ok);
    EXPECT_EQ(ReadFile(dir.Path("real/S.INI")), "written");
}

// An ACL and a user attribute survive the replace, which is a new file.
TEST_F(AtomicFileTest, ReplacedFileKeepsItsExtendedAttributes) {
    WriteFile(file, "old");
    const std::string label = "kept";
    if (setxattr(file.c_str(), "user.lorvane", label.data(), label.size(), 0) != 0) {
        GTEST_SKIP() << "no user attributes on this file system";
    }
    // The file's ACL as the kernel stores it: version 2, then tag, permissions and id for the
    // owner, one more user (read), the group, the mask and the others.
    std::string acl = Le32(2);
    for (const auto& [tag, perm, id] :
         std::vector<std::array<std::uint32_t, 3>>{{0x01, 6, 0xffffffff},
                                                   {0x02, 4, Nobody},
                                                   {0x04, 4, 0xffffffff},
                                                   {0x10, 4, 0xffffffff},
                                                   {0x20, 0, 0xffffffff}}) {
        acl += Le16(static_cast<std::uint16_t>(tag)) + Le16(static_cast<std::uint16_t>(perm)) +
               Le32(id);
    }
    if (setxattr(file.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) != 0) {
        GTEST_SKIP() << "no ACLs on this file system";
    }
    const ino_t before = StatOf(file).st_ino;

    ASSERT_EQ(ReplaceFileContent(file, "new"), ReplaceResult::Ok);
    ASSERT_NE(StatOf(file).st_ino, before);
    const auto read = [&](const char* name) {
        std::string value(256, '\0');
        const ssize_t n = getxattr(file.c_str(), name, value.data(), value.size());
        value.resize(n < 0 ? 0 : static_cast<std::size_t>(n));
        return value;
    };
    EXPECT_EQ(read("user.lorvane"), label);
    EXPECT_EQ(read("system.posix_acl_access"), acl);
    EXPECT_EQ(StatOf(file).st_mode & 0777, 0640U);
}

// Temporary files left by a writer that was killed are removed by the next write; a young one, a
// locked one (a live writer's), and anything that only looks like one stay.
TEST_F(AtomicFileTest, StaleTemporaryFilesOfOursAreRemovedAndLiveOnesKept) {
    const auto make = [&](const std::string& name, bool old) {
        WriteFile(dir.Path(name), "half");
        if (old) {
            const timespec hourAgo{time(nullptr) - 3600, 0};
            const timespec times[2] = {hourAgo, hourAgo};
            EXPECT_EQ(utimensat(AT_FDCWD, dir.Path(name).c_str(), times, 0), 0);
        }
    };
    WriteFile(file, "same");
    make(".S.INI.a1B2c3", true);  // stale
    make(".S.INI.Zz9yY8", true);  // stale
    make(".S.INI.young1", false); // a writer may not have locked it yet
    make(".S.INI.locked", true);  // a live writer's
    make(".S.INI.opened", true);  // held open, without the lock
    make(".S.INI.short", true);
    make(".S.INI.toolong", true);
    make(".T.INI.a1B2c3", true); // another file's
    make("S.INI.a1B2c3", true);
    ASSERT_EQ(symlink("S.INI", dir.Path(".S.INI.linked").c_str()), 0);
    const int lockFd = open(dir.Path(".S.INI.locked").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(flock(lockFd, LOCK_EX), 0);
    const int openFd = open(dir.Path(".S.INI.opened").c_str(), O_RDONLY | O_CLOEXEC);

    ASSERT_EQ(ReplaceFileContent(file, "new"), ReplaceResult::Ok);
    close(lockFd);
    close(openFd);
    EXPECT_EQ(Entries(dir.Host()),
              (std::vector<std::string>{".S.INI.linked", ".S.INI.locked", ".S.INI.opened",
                                        ".S.INI.short", ".S.INI.toolong", ".S.INI.young1",
                                        ".T.INI.a1B2c3", "S.INI", "S.INI.a1B2c3"}));
}

// A write that changes nothing does not list the directory, so a stale file stays till a real one.
TEST_F(AtomicFileTest, AWriteThatChangesNothingRemovesNothing) {
    WriteFile(file, "same");
    const std::string stale = dir.Path(".S.INI.a1B2c3");
    WriteFile(stale, "half");
    const timespec hourAgo{time(nullptr) - 3600, 0};
    const timespec times[2] = {hourAgo, hourAgo};
    ASSERT_EQ(utimensat(AT_FDCWD, stale.c_str(), times, 0), 0);
    ASSERT_EQ(ReplaceFileContent(file, "same"), ReplaceResult::Ok);
    EXPECT_TRUE(IsRegularFile(stale));
    ASSERT_EQ(ReplaceFileContent(file, "new"), ReplaceResult::Ok);
    EXPECT_FALSE(IsRegularFile(stale));
}

// A settings file is data: whatever mode the old one had, the new one has at most its read and
// write bits.
TEST_F(AtomicFileTest, ReplacedFileNeverTakesSetIdStickyOrExecuteBits) {
    const std::pair<mode_t, mode_t> cases[] = {{04755, 0644}, {02775, 0664}, {01777, 0666},
                                               {07777, 0666}, {0700, 0600},  {0640, 0640}};
    for (const auto& [before, after] : cases) {
        SCOPED_TRACE(before);
        WriteFile(file, "old");
        ASSERT_EQ(chmod(file.c_str(), before), 0);
        ASSERT_EQ(ReplaceFileContent(file, "new"), ReplaceResult::Ok);
        EXPECT_EQ(StatOf(file).st_mode & 07777, after);
        ASSERT_EQ(unlink(file.c_str()), 0);
    }
}

// Another user's file of that name is not ours to remove.
TEST_F(AtomicFileTest, StaleTemporaryFileOfAnotherUserIsKept) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "another user's file can only be made by root";
    }
    const std::string other = dir.Path(".S.INI.a1B2c3");
    WriteFile(other, "theirs");
    ASSERT_EQ(chown(other.c_str(), Nobody, Nobody), 0);
    const timespec hourAgo{time(nullptr) - 3600, 0};
    const timespec times[2] = {hourAgo, hourAgo};
    ASSERT_EQ(utimensat(AT_FDCWD, other.c_str(), times, 0), 0);
    ASSERT_EQ(ReplaceFileContent(file, "new"), ReplaceResult::Ok);
    EXPECT_EQ(ReadFile(other), "theirs");
}

} // namespace

// What the hook does at the moment of the exchange, and what the write must leave.
struct ExchangeMoment {
    const char* Name;
    void (*Hook)(int dirFd, const char* name);
    bool Shared;          // written as a shared file, read first
    bool SyncFirst;       // and synced before the exchange, with the lease let go meanwhile
    ReplaceResult Result; // what the write says
    const char* AtName;   // what the name holds afterwards
    const char* AtOther;  // and the other entry, "" for none
    bool SwappedInode;    // whether the name holds the other inode
};

void PrintTo(const ExchangeMoment& c, std::ostream* os) {
    *os << c.Name;
}

// Another user's entry swapped in for the checked file, as fast as RENAME_EXCHANGE goes.
void SwapOtherIn(int dirFd, const char* name) {
    ASSERT_EQ(renameat2(dirFd, "other", dirFd, name, RENAME_EXCHANGE), 0);
}

// Another program changing the file's times only, which no lease sees: the status must.
void Touch(int dirFd, const char* name) {
    const timespec times[2] = {{0, UTIME_OMIT}, {1, 0}};
    ASSERT_EQ(utimensat(dirFd, name, times, 0), 0);
}

// Another program rewriting the file in place, as Wine's profile writer does. Its open waits for
// the read lease to go, so it runs in a child, and the moment is taken once the kernel breaks the
// lease.
pid_t rewriter = 0;

void RewriteInPlace(int dirFd, const char* name) {
    rewriter = fork();
    if (rewriter == 0) {
        // The lease belongs to the open file that the read holds; a copy of it here would keep
        // the lease alive against this very open.
        for (int fd = 3; fd < 1024; ++fd) {
            if (fd != dirFd) {
                close(fd);
            }
        }
        const int fd = openat(dirFd, name, O_WRONLY | O_TRUNC | O_CLOEXEC);
        _exit(fd >= 0 && write(fd, "theirs", 6) == 6 ? 0 : 1);
    }
    for (int i = 0; i < 10000; ++i) {
        if (ReadFile("/proc/locks").find("BREAKING") != std::string::npos) {
            return;
        }
        usleep(1000);
    }
    ADD_FAILURE() << "the rewriter's open never broke the lease";
}

class AtomicFileExchangeTest : public testing::TestWithParam<ExchangeMoment> {
protected:
    void TearDown() override { SetBeforeExchangeForTesting(nullptr); }
    TempDir dir;
};

TEST_P(AtomicFileExchangeTest, WhatChangedAtTheExchangeIsPutBackAndTheWriteRefused) {
    const ExchangeMoment& c = GetParam();
    const std::string file = dir.Path("S.INI");
    WriteFile(file, "mine");
    WriteFile(dir.Path("other"), "other");
    const ino_t otherInode = StatOf(dir.Path("other")).st_ino;
    SetBeforeExchangeForTesting(c.Hook);
    ReplaceResult result{};
    if (c.Shared) {
        // The lease goes with the read, and with it the rewriter's wait.
        SharedFileRead read;
        ASSERT_TRUE(ReadSharedFile(file, read));
        result = ReplaceSharedFile(read, "new", false, c.SyncFirst);
    } else {
        result = ReplaceFileContent(file, "new");
    }
    SetBeforeExchangeForTesting(nullptr);
    if (rewriter > 0) {
        int status = 0;
        EXPECT_EQ(waitpid(std::exchange(rewriter, 0), &status, 0) > 0 && status == 0, true);
    }
    EXPECT_EQ(result, c.Result);
    EXPECT_EQ(ReadFile(file), c.AtName);
    EXPECT_EQ(StatOf(file).st_ino == otherInode, c.SwappedInode);
    EXPECT_EQ(ReadFile(dir.Path("other")), c.AtOther);
    EXPECT_EQ(Entries(dir.Host()), (std::vector<std::string>{"S.INI", "other"}))
        << "a temporary file was left";
}

INSTANTIATE_TEST_SUITE_P(
    Moments, AtomicFileExchangeTest,
    testing::Values(ExchangeMoment{"SwappedEntry", SwapOtherIn, false, true, ReplaceResult::Failed,
                                   "other", "mine", true},
                    ExchangeMoment{"SwappedEntryOfASharedFile", SwapOtherIn, true, true,
                                   ReplaceResult::Changed, "other", "mine", true},
                    ExchangeMoment{"SwappedEntryOfASharedFileUnsynced", SwapOtherIn, true, false,
                                   ReplaceResult::Changed, "other", "mine", true},
                    ExchangeMoment{"SharedFileTouched", Touch, true, true, ReplaceResult::Changed,
                                   "mine", "other", false},
                    ExchangeMoment{"SharedFileTouchedUnsynced", Touch, true, false,
                                   ReplaceResult::Changed, "mine", "other", false},
                    ExchangeMoment{"SharedFileOpenedForWriting", RewriteInPlace, true, true,
                                   ReplaceResult::Changed, "theirs", "other", false},
                    ExchangeMoment{"SharedFileOpenedForWritingUnsynced", RewriteInPlace, true,
                                   false, ReplaceResult::Changed, "theirs", "other", false}),
    [](const auto& info) { return std::string(info.param.Name); });
