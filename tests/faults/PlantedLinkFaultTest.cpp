// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
// A program directory that belongs to another user, who has put a symbolic link in the settings
// file's place, pointing at a file that only root may write (a copy standing for /etc/passwd).
// Root's start and root's save in the editor are refused with their own messages, and the file
// behind the link is neither appended to nor replaced. Runs as root, as the tests do in CI.
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "FaultSupport.h"
#include "LineList.h"
#include "PlatformError.h"
#include "Settings.h"
#include "SharedState.h"
#include "TempDir.h"

namespace {

constexpr uid_t Nobody = 65534;

class PlantedLinkFaultTest : public testing::Test {
protected:
    TempDir program;
    TempDir system;
    std::string passwd = system.Path("passwd");
    const std::string content = "root:x:0:0:root:/root:/bin/bash\n";
    ShortString settings = program.Dos() + SettingsFileName;

    void SetUp() override {
        if (geteuid() != 0) {
            GTEST_SKIP() << "a link of another user can only be made by root";
        }
        WriteFile(passwd, content);
        ASSERT_EQ(chmod(passwd.c_str(), 0644), 0);
        const std::string link = program.Path(SettingsFileName);
        ASSERT_EQ(symlink(passwd.c_str(), link.c_str()), 0);
        ASSERT_EQ(lchown(link.c_str(), Nobody, Nobody), 0);
        ASSERT_EQ(chown(program.Host().c_str(), Nobody, Nobody), 0);
        ExeDir = program.Dos();
    }

    void ExpectUntouched() {
        EXPECT_EQ(ReadFile(passwd), content);
        struct stat st {};
        ASSERT_EQ(lstat(program.Path(SettingsFileName).c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode));
    }
};

TEST_F(PlantedLinkFaultTest, SettingsWriteIsRefused) {
    LoadSettings();
    EXPECT_EQ(ErrorOf([] { SaveSettings(); }), "Unable to write to " + settings.Str());
    ExpectUntouched();
}

TEST_F(PlantedLinkFaultTest, EditorSaveIsRefused) {
    EXPECT_EQ(ErrorOf([&] { SaveLineListFile(settings, "[DIR]\r\nFullNameMPlayer=x.exe"); }),
              "Cannot create file " + settings.Str());
    ExpectUntouched();
}

} // namespace
