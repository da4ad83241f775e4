// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#include "ShippedManifest.h"

#include <cstddef>
#include <cstdio>
#include <gtest/gtest.h>
#include <random>
#include <string>

#include "TempDir.h"

namespace {

// What POSIX cksum prints for the file: "CRC SIZE".
std::string Cksum(const std::string& path) {
    const std::string command = "cksum < '" + path + "'";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return {};
    }
    std::string out;
    char buffer[128];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
        out += buffer;
    }
    pclose(pipe);
    return out;
}

// Around every length at which the sum changes how it steps through the bytes (eight at a time,
// then one by one), and a picture's size: the sum agrees with cksum's, as the .shipped files of
// earlier versions hold it.
TEST(ShippedManifestTest, TheChecksumIsThatOfCksum) {
    const TempDir dir;
    std::mt19937 random(34);
    for (const std::size_t size :
         {0, 1, 3, 7, 8, 9, 15, 16, 17, 63, 64, 65, 255, 256, 4099, 108078, 1 << 20}) {
        std::string bytes(size, '\0');
        for (char& c : bytes) {
            c = static_cast<char>(random());
        }
        const std::string path = dir.Path("file");
        WriteFile(path, bytes);
        std::string expected = Cksum(path);
        ASSERT_FALSE(expected.empty()) << "cksum did not run";
        expected = expected.substr(0, expected.find('\n'));
        expected[expected.find(' ')] = '-';
        EXPECT_EQ(ShippedChecksum(bytes), expected) << size << " bytes";
    }
}

} // namespace
