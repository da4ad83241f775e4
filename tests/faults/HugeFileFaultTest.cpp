// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
// Files the program reads whole, made huge: a settings file just over the bound and sparse ones
// of gigabytes, which cost no disk. Nothing is read into memory: the settings read as missing,
// the write of the entry is refused with the settings file's own message and the file stays as
// it was, and the editor refuses the file as too large.
#include <cstdint>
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
#include "WholeFile.h"

namespace {

std::uint64_t SizeOf(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
}

class HugeFileFaultTest : public testing::TestWithParam<std::uint64_t> {
protected:
    TempDir dir;
    std::string file = dir.Path(SettingsFileName);

    void SetUp() override {
        ExeDir = dir.Dos();
        // A real entry at the start, so that only the size can make it unreadable.
        WriteFile(file, "[DIR]\r\nFullNameMPlayer=Other.exe\r\n");
        ASSERT_EQ(truncate(file.c_str(), static_cast<off_t>(GetParam())), 0);
    }
};

TEST_P(HugeFileFaultTest, SettingsFileReadsAsMissingAndIsNotWritten) {
    LoadSettings();
    EXPECT_TRUE(PlayerName == "MPlayer.exe");
    EXPECT_EQ(ErrorOf([] { SaveSettings(); }),
              "Unable to write to " + (dir.Dos() + SettingsFileName).Str());
    EXPECT_EQ(SizeOf(file), GetParam());
}

TEST_P(HugeFileFaultTest, EditorRefusesItAsTooLarge) {
    EXPECT_EQ(ErrorOf([&] { LoadLineListFile(dir.Dos() + SettingsFileName); }),
              "Text greater than 32K");
}

INSTANTIATE_TEST_SUITE_P(Sizes, HugeFileFaultTest,
                         testing::Values(MaxWholeFileBytes + 1, (2ULL << 30) + 1, (4ULL << 30) + 1),
                         [](const testing::TestParamInfo<std::uint64_t>& info) {
                             return std::to_string(info.param) + "Bytes";
                         });

// Just within the bound the file is still the settings file.
TEST(HugeFileBoundFaultTest, SettingsFileAtTheBoundIsRead) {
    TempDir dir;
    ExeDir = dir.Dos();
    const std::string file = dir.Path(SettingsFileName);
    std::string bytes = "[DIR]\r\nFullNameMPlayer=Other.exe\r\n";
    bytes.resize(MaxWholeFileBytes - 40, ';');
    WriteFile(file, bytes + "\r\n");
    LoadSettings();
    EXPECT_TRUE(PlayerName == "Other.exe");
    EXPECT_EQ(ErrorOf([] { SaveSettings(); }), "");
}

// A file that lacks the entry, so near the bound that the entry would take it past: the start
// leaves it as it is, without an error, and so does every later start, which can still read it.
TEST(HugeFileBoundFaultTest, EntryThatWouldTakeTheFilePastTheBoundIsNotWritten) {
    TempDir dir;
    ExeDir = dir.Dos();
    const std::string file = dir.Path(SettingsFileName);
    std::string bytes = "[Other]\r\nKey=value\r\n";
    bytes.resize(MaxWholeFileBytes - 36, ';');
    WriteFile(file, bytes);
    for (int start = 0; start < 2; ++start) {
        LoadSettings();
        EXPECT_TRUE(PlayerName == "MPlayer.exe");
        EXPECT_EQ(ErrorOf([] { SaveSettings(); }), "") << "start " << start;
        EXPECT_EQ(ReadFile(file), bytes) << "start " << start;
    }
}

} // namespace
