/*
 * Checks the call trace in both its modes: mode 1 counts calls per name, mode 2 keeps the latest
 * calls in a ring that can be read back or written to a file as folded runs. Mode, counts and ring
 * belong to the process and outlive a test, so each test sets the mode itself and compares counts
 * and ring index with readings taken before its calls.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "aesk_testing/temp_folder.h"
#include "port/trace.h"

namespace {

TEST(Trace, CountingModeCountsPerName) {
    // Counts are keyed by pointer, so the calls and the lookups must use the same array; equal
    // text at another address would be another key.
    static const char first[] = "func_80025000";
    static const char second[] = "_Printf";
    // The counts are the process's: an earlier run may have counted already.
    auto before = tollan64::trace_call_counts();
    tollan64::function_trace_mode = 1;
    for (int i = 0; i < 3; ++i) tollan64::trace_function_call(first);
    tollan64::trace_function_call(second);
    auto counts = tollan64::trace_call_counts();
    EXPECT_EQ(counts[first] - before[first], 3u);
    EXPECT_EQ(counts[second] - before[second], 1u);
}

TEST(Trace, RingModeKeepsTheNewest65536CallsFromAllThreads) {
    static const char old_name[] = "old";
    static const char new_name[] = "new";
    const auto counted = tollan64::trace_call_counts();
    tollan64::function_trace_mode = 2;
    for (int i = 0; i < 100; ++i) tollan64::trace_function_call(old_name);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([] {
            // 4 × 16,384 calls make exactly 65,536, just enough to push out the 100 old entries.
            for (int i = 0; i < 65536 / 4; ++i) tollan64::trace_function_call(new_name);
        });
    }
    for (auto& t : threads) t.join();
    auto ring = tollan64::trace_ring_snapshot();
    ASSERT_EQ(ring.size(), 65536u);
    for (const char* entry : ring) {
        ASSERT_EQ(entry, new_name) << "older calls are overwritten once the ring wraps";
    }
    EXPECT_EQ(tollan64::trace_call_counts(), counted) << "ring mode counts nothing";
}

TEST(Trace, RingDumpStartsAFullRingBackAndFoldsRuns) {
    static const char* const names[] = {"func_800075F4", "load_overlay", "func_8000D58C"};
    tollan64::function_trace_mode = 2;
    // Runs of five calls to one function, 70,000 calls in all.
    const std::uint32_t start = tollan64::call_ring_index();
    for (std::uint32_t i = 0; i < 70'000; ++i) tollan64::trace_function_call(names[i / 5 % 3]);
    EXPECT_EQ(tollan64::call_ring_index() - start, 70'000u);
    aesk_testing::TempFolder folder("call_ring");
    ASSERT_TRUE(tollan64::write_call_ring(folder / "aesk-ring.txt"));
    EXPECT_EQ(tollan64::function_trace_mode.load(), 0);
    std::ifstream in(folder / "aesk-ring.txt");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    // The oldest call kept is call 4,464, the last of its run.
    ASSERT_EQ(lines.size(), 1u + (70'000 - 4'465) / 5);
    // Calls 0 to 4,463 are overwritten (70,000 - 65,536). 4,464 / 5 is run 892 with remainder 4,
    // so one call of that run is left, and 892 % 3 = 1 picks load_overlay.
    EXPECT_EQ(lines.front(), std::string(names[892 % 3]) + " x1");
    EXPECT_EQ(lines[1], std::string(names[893 % 3]) + " x5");
    EXPECT_EQ(lines.back(), std::string(names[13'999 % 3]) + " x5");
    // The folder "missing" was never created, so the file cannot be opened and the failure has to
    // come back as false.
    EXPECT_FALSE(tollan64::write_call_ring(folder / "missing" / "aesk-ring.txt"));
}

}  // namespace
