// The group's routines as overlay 1 holds them: each answers at its address
// through the lookup, within a span of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "entry_screen/tests/entry_screen_fixture.h"

namespace {

using namespace entry_screen_test;

TEST_F(EntryScreenTest, EveryRoutineAnswersAtItsAddressWithinItsSpan) {
    std::vector<vantor::SectionFunctionRecord> sorted;
    for (const auto& f : translated::entry_screen_functions()) {
        EXPECT_EQ(f.section, translated::section_overlay1);
        EXPECT_EQ(vantor::get_function(f.vram), f.function) << std::hex << f.vram;
        sorted.push_back({f.function, f.vram - overlay_area, f.size});
    }
    EXPECT_EQ(sorted.size(), 17u);
    std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.offset < b.offset; });
    const std::ptrdiff_t bad = translated::first_bad_span(sorted);
    EXPECT_EQ(bad, -1) << std::hex << (bad >= 0 ? sorted[static_cast<std::size_t>(bad)].offset : 0);
}

}  // namespace
