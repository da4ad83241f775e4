// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
// Write-protected settings files and program directories: the settings write and the editor's
// save are refused with their messages, and the file and the directory stay exactly as they
// were. Root may write anything, yet the old program refused a write-protected file for every
// user, so these cases hold for root too.
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <sys/stat.h>

#include "FaultSupport.h"
#include "IniFile.h"
#include "LineList.h"
#include "PlatformError.h"
#include "Profile.h"
#include "Settings.h"
#include "TempDir.h"

namespace {

const std::string Ini = SettingsFileName;
const std::string Content = "[DIR]\r\nFullNameMPlayer=MPlayer.exe\r\n[Other]\r\nKey=Value\r\n";

struct Protection {
    const char* Name;
    bool FileExists;
    mode_t FileMode;
    mode_t DirMode;
};

// Cases are named by their name alone in test listings.
void PrintTo(const Protection& c, std::ostream* os) {
    *os << c.Name;
}

class ReadOnlyFaultTest : public testing::TestWithParam<Protection> {};

TEST_P(ReadOnlyFaultTest, WritesAreRefusedAndNothingChanges) {
    const Protection& p = GetParam();
    TempDir dir;
    const ShortString dosName = dir.Dos() + Ini;
    const std::string host = dir.Path(Ini);
    if (p.FileExists) {
        WriteFile(host, Content);
        ASSERT_EQ(chmod(host.c_str(), p.FileMode), 0);
    }
    ASSERT_EQ(chmod(dir.Host().c_str(), p.DirMode), 0);
    const FileState before = StateOf(host);
    const auto entries = Entries(dir.Host());

    EXPECT_EQ(
        WritePrivateProfileString("DIR", "FullNameMPlayer", "C:\\OTHER.EXE", dosName.Str().c_str()),
        0);
    EXPECT_TRUE(StateOf(host) == before);

    try {
        TIniFile(dosName).WriteString("DIR", "FullNameMPlayer", "C:\\OTHER.EXE");
        ADD_FAILURE() << "the settings object wrote a write-protected file";
    } catch (const PlatformError& e) {
        EXPECT_EQ(std::string(e.what()), "Unable to write to " + dosName.Str());
    }
    EXPECT_TRUE(StateOf(host) == before);

    try {
        SaveLineListFile(dosName, "[DIR]\r\nFullNameMPlayer=C:\\OTHER.EXE\r\n");
        ADD_FAILURE() << "the editor saved a write-protected file";
    } catch (const PlatformError& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot create file " + dosName.Str());
    }
    EXPECT_TRUE(StateOf(host) == before);
    EXPECT_EQ(Entries(dir.Host()), entries);

    // Reading is not writing: the settings are still read as they stand.
    char value[256];
    GetPrivateProfileString("DIR", "FullNameMPlayer", "default", value, sizeof value,
                            dosName.Str().c_str());
    EXPECT_STREQ(value, p.FileExists ? "MPlayer.exe" : "default");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadOnlyFaultTest,
    testing::Values(Protection{"ReadOnlyFile", true, 0444, 0755},
                    Protection{"ReadOnlyFileInReadOnlyDirectory", true, 0444, 0555},
                    Protection{"WritableFileInReadOnlyDirectory", true, 0644, 0555},
                    Protection{"NoFileInReadOnlyDirectory", false, 0, 0555}),
    [](const testing::TestParamInfo<Protection>& info) { return info.param.Name; });

} // namespace
