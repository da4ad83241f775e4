// Lorvane — the suite's main menu.
#include "AtomicFile.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <grp.h>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "ChildProcess.h"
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
    constexpr uid_t nobody = 65534;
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
        ASSERT_EQ(chown(target.c_str(), nobody, c.Group), 0);
        ASSERT_EQ(chmod(target.c_str(), c.FileMode), 0);
        ASSERT_EQ(chown(sub.c_str(), nobody, c.Group), 0);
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
    constexpr uid_t nobody = 65534;
    constexpr gid_t shared = 4242;
    const OwnerCase cases[] = {
        {"RootKeepsAnotherUsersFile", true, true, nobody, shared, nobody, shared},
        {"RootKeepsTheOwnerOfAFileOfItsGroup", true, true, nobody, 0, nobody, 0},
        {"RootKeepsTheGroupOfItsOwnFile", true, true, 0, shared, 0, shared},
        {"AUserKeepsTheGroupOfAnothersFile", false, true, 0, shared, nobody, shared},
        {"AUserInGroupRootMakesANewFileItsOwn", false, false, 0, 0, nobody, nobody},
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
                          if (setgroups(2, groups) != 0 || setgid(nobody) != 0 ||
                              setuid(nobody) != 0) {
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

TEST_F(AtomicFileTest, ReadWholeFileReadsBytesAndRefusesWhatHasNoEnd) {
    const std::string bytes = "a\0b\r\n\xFF"s + std::string(100000, 'z');
    WriteFile(file, bytes);
    std::string read = "stale";
    ASSERT_TRUE(ReadWholeFile(file, read));
    EXPECT_EQ(read, bytes);

    WriteFile(dir.Path("EMPTY"), "");
    ASSERT_TRUE(ReadWholeFile(dir.Path("EMPTY"), read));
    EXPECT_EQ(read, "");

    // A failed read hands back nothing of what the string held.
    read = "stale";
    EXPECT_FALSE(ReadWholeFile(dir.Path("MISSING"), read));
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(read, "");
    EXPECT_FALSE(ReadWholeFile(dir.Host(), read));
    EXPECT_EQ(errno, EISDIR);
    ASSERT_EQ(mkfifo(dir.Path("FIFO").c_str(), 0666), 0);
    EXPECT_FALSE(ReadWholeFile(dir.Path("FIFO"), read));
    EXPECT_FALSE(ReadWholeFile("/dev/zero", read));
}

// Files whose size says nothing of their content: those of /proc say 0 and yet have bytes, and
// the process's own memory fails with EIO at address 0, after the open has succeeded.
TEST(ReadWholeFileTest, ReadsPastTheSizeAndGivesNothingOnAReadError) {
    std::string read;
    ASSERT_TRUE(ReadWholeFile("/proc/self/cmdline", read));
    EXPECT_GT(read.size(), 1u);
    EXPECT_EQ(read, ReadFile("/proc/self/cmdline"));

    read = "stale";
    EXPECT_FALSE(ReadWholeFile("/proc/self/mem", read));
    EXPECT_EQ(errno, EIO);
    EXPECT_EQ(read, "");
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
            ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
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

} // namespace
