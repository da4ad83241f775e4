// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
// A thousand starts of a program that ends at once. The launcher never waits for what it starts,
// yet a long session of menu commands must leave no zombie behind, no descriptor open and no
// thread waiting.
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

#include "FaultSupport.h"
#include "WinExec.h"

namespace {

constexpr int Launches = 1000;

// Ended children are collected in the background; give them a moment, not a fixed pause.
template <typename Condition> bool Eventually(Condition condition) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

} // namespace

TEST(LaunchFaultTest, AThousandShortLivedProgramsLeaveNoZombieNoDescriptorNoThread) {
    // /bin/true as a DOS name: drive Z: is the host's root.
    const char* program = "Z:\\bin\\true";
    ASSERT_GE(WinExec(program, SW_SHOWMAXIMIZED), 32) << "the test program cannot be started";
    ASSERT_TRUE(Eventually([] { return Children().empty(); }));
    const int descriptors = OpenDescriptors();
    const int threads = Threads();

    for (int i = 0; i < Launches; ++i) {
        ASSERT_GE(WinExec(program, SW_SHOWMAXIMIZED), 32) << "launch " << i;
    }

    EXPECT_TRUE(Eventually([] { return Children().empty(); }))
        << Children().size() << " children left, " << ZombieChildren().size() << " of them zombies";
    EXPECT_TRUE(ZombieChildren().empty());
    EXPECT_EQ(OpenDescriptors(), descriptors);
    EXPECT_TRUE(Eventually([&] { return Threads() <= threads; }))
        << Threads() << " threads, " << threads << " before";
}
