// Lorvane — the suite's main menu.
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
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

#include "TempDir.h"

using namespace std::string_literals;

namespace {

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
    umask(saved);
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

// A file-size limit makes the write fail half-way, as a full disk does.
TEST_F(AtomicFileTest, FailedWriteLeavesOldFileAndNoTemporaryFile) {
    WriteFile(file, "old content");
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const auto result = ReplaceFileContent(file, std::string(4096, 'n'));
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(result, ReplaceResult::Failed);
    EXPECT_EQ(ReadFile(file), "old content");
    EXPECT_EQ(Entries(dir.Host()), std::vector<std::string>{"S.INI"});
}

TEST_F(AtomicFileTest, ReadWholeFileReadsBytesAndRefusesWhatHasNoEnd) {
    const std::string bytes = "a\0b\r\n\xFF"s + std::string(100000, 'z');
    WriteFile(file, bytes);
    std::string read = "stale";
    ASSERT_TRUE(ReadWholeFile(file, read));
    EXPECT_EQ(read, bytes);

    WriteFile(dir.Path("EMPTY"), "");
    ASSERT_TRUE(ReadWholeFile(dir.Path("EMPTY"), read));
    EXPECT_EQ(read, "");

    EXPECT_FALSE(ReadWholeFile(dir.Path("MISSING"), read));
    EXPECT_EQ(errno, ENOENT);
    EXPECT_FALSE(ReadWholeFile(dir.Host(), read));
    EXPECT_EQ(errno, EISDIR);
    ASSERT_EQ(mkfifo(dir.Path("FIFO").c_str(), 0666), 0);
    EXPECT_FALSE(ReadWholeFile(dir.Path("FIFO"), read));
    EXPECT_FALSE(ReadWholeFile("/dev/zero", read));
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

constexpr uid_t Nobody = 65534;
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

// An ACL and a user attribute survive the replace, which is a new file.
TEST_F(AtomicFileTest, ReplacedFileKeepsItsExtendedAttributes) {
    WriteFile(file, "old");
    const std::string label = "kept";
    if (setxattr(file.c_str(), "user.lorvane", label.data(), label.size(), 0) != 0) {
        GTEST_SKIP() << "no user attributes on this file system";
    }
    // The file's ACL as the kernel stores it: version 2, then tag, permissions and id for the
    // owner, one more user (read), the group, the mask and the others.
    std::string acl;
    const auto put = [&acl](std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) {
            acl += static_cast<char>((v >> (8 * i)) & 0xff);
        }
    };
    put(2, 4);
    for (const auto& [tag, perm, id] :
         std::vector<std::array<std::uint32_t, 3>>{{0x01, 6, 0xffffffff},
                                                   {0x02, 4, Nobody},
                                                   {0x04, 4, 0xffffffff},
                                                   {0x10, 4, 0xffffffff},
                                                   {0x20, 0, 0xffffffff}}) {
        put(tag, 2);
        put(perm, 2);
        put(id, 4);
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

// Temporary files left by a writer that was killed are removed by the next write, even one that
// changes nothing; a young one, a locked one (a live writer's), and anything that only looks like
// one stay.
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
    make(".S.INI.short", true);
    make(".S.INI.toolong", true);
    make(".T.INI.a1B2c3", true); // another file's
    make("S.INI.a1B2c3", true);
    ASSERT_EQ(symlink("S.INI", dir.Path(".S.INI.linked").c_str()), 0);
    const int lockFd = open(dir.Path(".S.INI.locked").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(flock(lockFd, LOCK_EX), 0);

    ASSERT_EQ(ReplaceFileContent(file, "same"), ReplaceResult::Ok);
    close(lockFd);
    EXPECT_EQ(Entries(dir.Host()),
              (std::vector<std::string>{".S.INI.linked", ".S.INI.locked", ".S.INI.short",
                                        ".S.INI.toolong", ".S.INI.young1", ".T.INI.a1B2c3", "S.INI",
                                        "S.INI.a1B2c3"}));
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
