// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
// The per-user program directory's copy of the shipped pictures and sounds under faults: a file
// system that fills up in the middle of the copy (a small tmpfs, in a mount namespace of this
// test's own, as in FullDiskFaultTest), and a start killed while it copies. What the directory
// records as copied must be what it holds, so that what is missing is copied at a later start.
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "FaultSupport.h"
#include "PlatformError.h"
#include "ProgramDirectory.h"
#include "ShippedManifest.h"
#include "TempDir.h"

namespace {

// A tmpfs of this size on the directory, in a mount namespace of this process alone. False when
// the system does not allow it.
bool MountSmallTmpfs(const std::string& where, const char* size) {
    if (unshare(CLONE_NEWNS) != 0 ||
        mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        return false;
    }
    const std::string options = std::string("size=") + size + ",mode=0755";
    return mount("lorvane-full", where.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) ==
           0;
}

struct Unmount {
    std::string Where;
    ~Unmount() { umount2(Where.c_str(), MNT_DETACH); }
};

// A file of this many bytes that takes the room it names: on tmpfs every page it holds.
void WriteFiller(const std::string& path, std::size_t bytes) {
    WriteFile(path, std::string(bytes, 'f'));
    ASSERT_EQ(ReadFile(path).size(), bytes) << "the filler did not fit";
}

class ShippedCopyFaultTest : public testing::Test {
protected:
    TempDir dir;
    std::string shipped = dir.Path("shipped");
    std::string full = dir.Path("full");
    std::string user = full + "/lorvane";
    std::optional<Unmount> unmount;

    void SetUp() override {
        ASSERT_EQ(mkdir(shipped.c_str(), 0755), 0);
        ASSERT_EQ(mkdir(full.c_str(), 0755), 0);
    }

    // The per-user directory on a tmpfs of 32 pages, or false when none can be mounted.
    bool MakeOnSmallDisk() {
        if (!MountSmallTmpfs(full, "128k")) {
            return false;
        }
        // Set in place: a moved-from guard would take the mount away as it goes.
        unmount.emplace().Where = full;
        return mkdir(user.c_str(), 0700) == 0;
    }

    void Ship(const std::string& name, std::size_t size, char fill) {
        WriteFile(shipped + "/" + name, std::string(size, fill));
    }

    // One start's refresh, on the directory's own descriptor.
    std::optional<PlatformError> Refresh() {
        const int fd = open(user.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        EXPECT_GE(fd, 0);
        auto failure = RefreshShippedFiles(fd, shipped, "lorvane");
        close(fd);
        return failure;
    }

    // Every shipped file that the directory holds is whole, its manifest names exactly those,
    // with their checksums, and no temporary file is left.
    void ExpectRecordedAsHeld() {
        std::map<std::string, std::string> held;
        for (const auto& name : Entries(user)) {
            ASSERT_NE(name.front() == '.' && name != ".shipped", true) << "left " << name;
            if (name != ".shipped") {
                EXPECT_EQ(ReadFile(user + "/" + name), ReadFile(shipped + "/" + name)) << name;
                held[name] = ShippedChecksum(ReadFile(user + "/" + name));
            }
        }
        EXPECT_EQ(ReadFile(user + "/.shipped"), FormatShippedManifest(held));
    }

    std::string FullDiskMessage(const std::string& name) const {
        return "Не удаётся скопировать файл в каталог программы (нет места на диске): " + user +
               "/" + name;
    }
};

// The first start on a file system with room for half the files: the copies that fail are not
// recorded, the first of them comes back with its cause, and once there is room the next start
// copies the rest.
TEST_F(ShippedCopyFaultTest, ACopyThatFailsIsTriedAgainAtTheNextStart) {
    if (!MakeOnSmallDisk()) {
        GTEST_SKIP() << "no tmpfs can be mounted here (" << std::strerror(errno) << ")";
    }
    WriteFiller(full + "/filler", 64 * 1024);
    // Five pages each: three fit in the sixteen left, with a page for the manifest.
    for (const char* name : {"S01.BMP", "S02.BMP", "S03.BMP", "S04.BMP", "S05.BMP", "hello.wav"}) {
        Ship(name, 20 * 1024, name[2]);
    }
    const auto failure = Refresh();
    ASSERT_TRUE(failure.has_value()) << "the copy to a full disk was taken as done";
    EXPECT_EQ(failure->Utf8Text(), FullDiskMessage("S04.BMP"));
    EXPECT_EQ(Entries(user),
              (std::vector<std::string>{".shipped", "S01.BMP", "S02.BMP", "S03.BMP"}));
    ExpectRecordedAsHeld();

    // Still full: the same failure again, and nothing recorded that is not there.
    EXPECT_TRUE(Refresh().has_value());
    ExpectRecordedAsHeld();

    ASSERT_EQ(unlink((full + "/filler").c_str()), 0);
    EXPECT_FALSE(Refresh().has_value());
    EXPECT_EQ(Entries(user).size(), 7u);
    ExpectRecordedAsHeld();
}

// An upgrade changes a shipped picture while the disk is full: the user's copy stays the earlier
// version's, still recorded as that, so that it is refreshed once there is room, not taken for
// the user's own change.
TEST_F(ShippedCopyFaultTest, AnUpgradeOnAFullDiskIsCopiedOnceThereIsRoom) {
    if (!MakeOnSmallDisk()) {
        GTEST_SKIP() << "no tmpfs can be mounted here (" << std::strerror(errno) << ")";
    }
    Ship("S01.BMP", 4 * 1024, 'a');
    Ship("hello.wav", 4 * 1024, 'h');
    ASSERT_FALSE(Refresh().has_value());
    const std::string before = ReadFile(user + "/.shipped");

    Ship("S01.BMP", 40 * 1024, 'b');
    WriteFiller(full + "/filler", 100 * 1024);
    const auto failure = Refresh();
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->Utf8Text(), FullDiskMessage("S01.BMP"));
    EXPECT_EQ(ReadFile(user + "/S01.BMP"), std::string(4 * 1024, 'a'));
    EXPECT_EQ(ReadFile(user + "/.shipped"), before);

    ASSERT_EQ(unlink((full + "/filler").c_str()), 0);
    EXPECT_FALSE(Refresh().has_value());
    EXPECT_EQ(ReadFile(user + "/S01.BMP"), std::string(40 * 1024, 'b'));
    ExpectRecordedAsHeld();
}

// A start killed while it copies a large file leaves the copy's temporary file. A start soon
// after leaves it, as it may be the write of a start beside it; one a minute later removes it,
// under the rules of the settings file's temporaries.
TEST_F(ShippedCopyFaultTest, ATemporaryThatAKilledCopyLeftIsRemovedLater) {
    ASSERT_EQ(mkdir(user.c_str(), 0700), 0);
    Ship("S01.BMP", 4 * 1024 * 1024, 'p');
    Ship("hello.wav", 1024, 'h');
    // The kill: the file-size limit's signal, in the middle of the first copy's write.
    const pid_t child = fork();
    if (child == 0) {
        const rlimit noCore{0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        const rlimit limit{1024 * 1024, RLIM_INFINITY};
        setrlimit(RLIMIT_FSIZE, &limit);
        signal(SIGXFSZ, SIG_DFL);
        Refresh();
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << status;
    const auto left = Entries(user);
    ASSERT_EQ(left.size(), 1u);
    const std::string temporary = user + "/" + left.front();
    ASSERT_EQ(left.front().rfind(".S01.BMP.", 0), 0u) << left.front();

    EXPECT_FALSE(Refresh().has_value());
    EXPECT_TRUE(IsRegularFile(temporary)) << "a temporary younger than a minute was removed";

    const timespec twoMinutesAgo[2] = {{time(nullptr) - 120, 0}, {time(nullptr) - 120, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, temporary.c_str(), twoMinutesAgo, 0), 0);
    EXPECT_FALSE(Refresh().has_value());
    EXPECT_FALSE(IsRegularFile(temporary)) << "the killed copy's temporary is left for good";
    ExpectRecordedAsHeld();
}

} // namespace
