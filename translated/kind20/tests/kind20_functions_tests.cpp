// The group's routines answer at their addresses through the function
// lookup, the handler among them as the spawner reaches it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "aesk_testing/translated/code_binder.h"
#include "kind20/kind20.h"
#include "level_objects/level_objects.h"

namespace {

// The entries are copied out of the table because the span check below needs them in address order
// and the table itself must stay as it is.
TEST(Kind20Functions, EveryRoutineAnswersAtItsAddressWithinItsSpan) {
    translated::testing::CodeBinder binder;
    binder.install();
    const std::uint32_t handler = translated::level_objects::KindHandlers::destructible;
    ASSERT_TRUE(vantor::function_bound(handler));
    EXPECT_EQ(vantor::get_function(handler), &func_800615E0);
    EXPECT_EQ(vantor::get_function(0x800613F0u), &func_800613F0);
    std::vector<translated::FunctionEntry> sorted(translated::kind20_functions().begin(), translated::kind20_functions().end());
    for (const auto& f : sorted) {
        EXPECT_EQ(vantor::get_function(f.vram), f.function) << std::hex << f.vram;
        EXPECT_EQ(f.section, translated::section_main);
    }
    std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.vram < b.vram; });
    // After the sort, comparing neighbours is enough. Spans may touch: a routine at 0x100 with
    // size 0x20 allows the next at 0x120, but not at 0x11C.
    for (std::size_t i = 1; i < sorted.size(); ++i) EXPECT_LE(sorted[i - 1].vram + sorted[i - 1].size, sorted[i].vram);
}

}  // namespace
