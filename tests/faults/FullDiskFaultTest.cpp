// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
// A full file system under a settings write and an editor save. Where the test may mount (root,
// or a user allowed to make a mount namespace), the program directory is a small tmpfs filled
// to the last page, in a mount namespace of this test's own, so that nothing outside sees it and
// the mount goes with the process. Everywhere, the file-size limit (RLIMIT_FSIZE, with SIGXFSZ
// ignored) makes every write past it fail with EFBIG, as a full disk makes it fail with ENOSPC.
// Either way the write must be refused, the old file left as it was and no temporary file left.
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "FaultSupport.h"
#include "IniFile.h"
#include "LineList.h"
#include "PlatformError.h"
#include "Profile.h"
#include "Settings.h"
#include "TempDir.h"

namespace {

const std::string Ini = SettingsFileName;

std::string SettingsOfSize(std::size_t size) {
    std::string file = "[DIR]\r\nFullNameMPlayer=MPlayer.exe\r\n[Other]\r\n";
    while (file.size() + 20 <= size) {
        file += "Filler=0123456789\r\n";
    }
    return file;
}

// Fills the file system of a directory until a write fails for want of space.
void FillUp(const std::string& hostPath) {
    const int fd = open(hostPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    const std::string block(4096, 'x');
    for (;;) {
        const ssize_t n = write(fd, block.data(), block.size());
        if (n <= 0) {
            EXPECT_EQ(errno, ENOSPC);
            break;
        }
    }
    // Single bytes fill the last partial page, if there is one.
    while (write(fd, "x", 1) == 1) {
    }
    close(fd);
}

// The checks of one refused write: the settings write through the profile service and through
// the settings object, and the editor's save, each leaving the directory as it was.
void ExpectWritesRefused(const std::string& hostDir, const ShortString& dosDir,
                         std::size_t newSize) {
    const ShortString dosName = dosDir + Ini;
    const std::string host = hostDir + "/" + Ini;
    const FileState before = StateOf(host);
    const auto entries = Entries(hostDir);
    const std::string bigValue(newSize, 'V');

    EXPECT_EQ(WritePrivateProfileString("DIR", "FullNameMPlayer", bigValue.c_str(),
                                        dosName.Str().c_str()),
              0);
    EXPECT_TRUE(StateOf(host) == before);
    EXPECT_EQ(Entries(hostDir), entries);

    try {
        TIniFile(dosName).WriteString("DIR", "FullNameMPlayer", ShortString(bigValue));
        ADD_FAILURE() << "the settings object wrote to a full file system";
    } catch (const PlatformError& e) {
        EXPECT_EQ(std::string(e.what()), "Unable to write to " + dosName.Str());
    }
    EXPECT_TRUE(StateOf(host) == before);
    EXPECT_EQ(Entries(hostDir), entries);

    try {
        SaveLineListFile(dosName, std::string(newSize, 'T'));
        ADD_FAILURE() << "the editor saved to a full file system";
    } catch (const PlatformError& e) {
        EXPECT_EQ(std::string(e.what()), "Stream write error");
    }
    EXPECT_TRUE(StateOf(host) == before);
    EXPECT_EQ(Entries(hostDir), entries);
}

// A tmpfs on the directory, in a mount namespace of this process alone. False when the system
// does not allow it.
bool MountSmallTmpfs(const std::string& where) {
    if (unshare(CLONE_NEWNS) != 0) {
        return false;
    }
    // Mounts made from here on must not travel back to the namespace the process came from.
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        return false;
    }
    return mount("lorvane-full", where.c_str(), "tmpfs", MS_NOSUID | MS_NODEV,
                 "size=128k,mode=0755") == 0;
}

// Takes the tmpfs away again however the test ends, so that its directory can be removed.
struct Unmount {
    std::string Where;
    ~Unmount() { umount2(Where.c_str(), MNT_DETACH); }
};

class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        previousHandler_ = signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &previous_);
        rlimit limit = previous_;
        limit.rlim_cur = bytes;
        set_ = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &previous_);
        signal(SIGXFSZ, previousHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    bool Set() const { return set_; }

private:
    rlimit previous_{};
    sighandler_t previousHandler_ = SIG_DFL;
    bool set_ = false;
};

} // namespace

TEST(FullDiskFaultTest, FullTmpfsRefusesTheWritesAndKeepsTheOldFile) {
    TempDir dir;
    const std::string full = dir.Path("full");
    ASSERT_TRUE(IsDirectory(full) || mkdir(full.c_str(), 0755) == 0);
    if (!MountSmallTmpfs(full)) {
        GTEST_SKIP() << "no tmpfs can be mounted here (" << std::strerror(errno)
                     << "); the file-size limit case stands for a full disk";
    }
    const Unmount unmount{full};
    const ShortString dosDir = dir.Dos() + "full\\";
    WriteFile(full + "/" + Ini, SettingsOfSize(16 * 1024));
    FillUp(full + "/filler");
    ExpectWritesRefused(full, dosDir, 200);

    // With room again the same writes go through: it was the space that was missing.
    ASSERT_EQ(unlink((full + "/filler").c_str()), 0);
    EXPECT_NE(WritePrivateProfileString("DIR", "FullNameMPlayer", "C:\\NEW.EXE",
                                        (dosDir + Ini).Str().c_str()),
              0);
    EXPECT_EQ(ReadFile(full + "/" + Ini),
              ProfileWrite(SettingsOfSize(16 * 1024), "DIR", "FullNameMPlayer", "C:\\NEW.EXE"));
    EXPECT_NO_THROW(SaveLineListFile(dosDir + Ini, "[DIR]\r\n"));
    EXPECT_EQ(ReadFile(full + "/" + Ini), "[DIR]\r\n");
}

TEST(FullDiskFaultTest, FileSizeLimitRefusesTheWritesAndKeepsTheOldFile) {
    TempDir dir;
    // The old file is just below the limit, and every new content passes it: the settings
    // object's value alone, cut to 255 characters, adds more than the 100 bytes left.
    WriteFile(dir.Path(Ini), SettingsOfSize(12 * 1024 - 100));
    {
        const FileSizeLimit limit(12 * 1024);
        ASSERT_TRUE(limit.Set());
        ExpectWritesRefused(dir.Host(), dir.Dos(), 16 * 1024);
    }
    EXPECT_NO_THROW(SaveLineListFile(dir.Dos() + Ini, std::string(16 * 1024, 'T')));
    EXPECT_EQ(ReadFile(dir.Path(Ini)), std::string(16 * 1024, 'T'));
}
