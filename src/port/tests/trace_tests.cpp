#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "port/trace.h"

namespace {

TEST(Trace, CountingModeCountsPerName) {
    static const char first[] = "func_80025000";
    static const char second[] = "_Printf";
    tollan64::trace_switch = 1;
    for (int i = 0; i < 3; ++i) tollan64::trace_function_call(first);
    tollan64::trace_function_call(second);
    auto counts = tollan64::trace_call_counts();
    EXPECT_EQ(counts[first], 3u);
    EXPECT_EQ(counts[second], 1u);
}

TEST(Trace, RingModeKeepsTheNewest65536CallsFromAllThreads) {
    static const char old_name[] = "old";
    static const char new_name[] = "new";
    tollan64::trace_switch = 2;
    for (int i = 0; i < 100; ++i) tollan64::trace_function_call(old_name);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([] {
            for (int i = 0; i < 65536 / 4; ++i) tollan64::trace_function_call(new_name);
        });
    }
    for (auto& t : threads) t.join();
    auto ring = tollan64::trace_ring_snapshot();
    ASSERT_EQ(ring.size(), 65536u);
    for (const char* entry : ring) {
        ASSERT_EQ(entry, new_name) << "older calls are overwritten once the ring wraps";
    }
    EXPECT_TRUE(tollan64::trace_call_counts().empty()) << "ring mode counts nothing";
}

}  // namespace
