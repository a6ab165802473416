#pragma once
// Guards of the tests that need an X server, a Vulkan device or a reference
// program (a browser, a shaper, a rasteriser from Debian). Run by hand on a
// machine without one, such a test skips and says why; in the README's test
// run (test.sh sets AESK_REQUIRE_DISPLAY=1, AESK_REQUIRE_VULKAN=1 and
// AESK_REQUIRE_TOOLS=1) the same absence fails it, so a suite that lost its X
// server, its device or its references can never pass by skipping.
//
// Use at the start of a test body or a fixture's SetUp (they return from it).
#include <gtest/gtest.h>

#include <string>

#include "aesk_testing/host_probes.h"

#define AESK_HOST_GUARD_(why, required_switch, what)                                         \
    do {                                                                                     \
        const std::string aesk_missing_ = (why);                                             \
        if (!aesk_missing_.empty()) {                                                        \
            if (::aesk_testing::switch_on(required_switch)) {                                \
                FAIL() << "needs " what ", and " required_switch " is set: " << aesk_missing_; \
            }                                                                                \
            GTEST_SKIP() << "needs " what ": " << aesk_missing_;                             \
        }                                                                                    \
    } while (false)

#define AESK_NEEDS_DISPLAY() \
    AESK_HOST_GUARD_(::aesk_testing::display_missing(), "AESK_REQUIRE_DISPLAY", "an X server (test.sh starts Xvfb)")

#define AESK_NEEDS_VULKAN_DEVICE()                                                           \
    AESK_HOST_GUARD_(::aesk_testing::vulkan_device_missing(), "AESK_REQUIRE_VULKAN",         \
                     "a Vulkan device (lavapipe: package mesa-vulkan-drivers)")

// `program` is looked up on PATH; `package` is the Debian package that has it
// (tools/packages.txt lists it).
#define AESK_NEEDS_PROGRAM(program, package)                                                 \
    AESK_HOST_GUARD_(::aesk_testing::program_missing(program), "AESK_REQUIRE_TOOLS",         \
                     "the program " program " (package " package ")")
