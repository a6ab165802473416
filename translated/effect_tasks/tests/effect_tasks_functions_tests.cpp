// The group's routines answer at their addresses through the function
// lookup, the task handlers among them as the spawners reach them, and no
// two spans overlap.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "aesk_testing/translated/code_binder.h"
#include "effect_tasks/effect_tasks.h"
#include "records/effect_tasks.h"

namespace {

using namespace translated::records;

// Checks the lookup from two sides, the addresses the records give for the handlers and the
// group's own table of functions.
TEST(EffectTasksFunctions, EveryRoutineAnswersAtItsAddressWithinItsSpan) {
    // Nothing answers at an address until the binder has installed the functions.
    translated::testing::CodeBinder binder;
    binder.install();
    struct Handler {
        std::uint32_t vram;
        GeneratedFunction* function;
    };
    for (const Handler& h : {Handler{DebrisData::handler, &func_80064180}, Handler{MirroredPairData::handler, &func_8006B714},
                             Handler{RingEffectData::handler, &func_800679C4},
                             Handler{ThrownSpriteData::handler, &func_80068C3C},
                             Handler{ModelEffectData::handler, &func_80064770}, Handler{TargetSparkData::handler, &func_80069844},
                             Handler{PuffSpriteData::handler, &func_8006A238}}) {
        // Asserted before the lookup, so an unbound address ends the test here with its number.
        ASSERT_TRUE(vantor::function_bound(h.vram)) << std::hex << h.vram;
        EXPECT_EQ(vantor::get_function(h.vram), h.function) << std::hex << h.vram;
    }
    // A copy, because the sort further down must not reorder the group's table.
    std::vector<translated::FunctionEntry> sorted(translated::effect_tasks_functions().begin(),
                                                  translated::effect_tasks_functions().end());
    // These have no address constant here, so the test only asks that the table lists them; the
    // next loop then checks the address of every listed routine.
    for (GeneratedFunction* f : {&func_8006933C, &func_80069100, &func_8006A0B4, &func_8006AE84, &func_8006B4C8,
                                 &func_8006BD80, &func_8006C4E4, &func_8006C0A0, &func_8006C17C, &func_8006C21C,
                                 &func_8006C2B4, &func_8006C2F8, &func_8006C320, &func_8006C388}) {
        EXPECT_TRUE(std::any_of(sorted.begin(), sorted.end(), [&](const auto& e) { return e.function == f; }));
    }
    for (const auto& f : sorted) {
        EXPECT_EQ(vantor::get_function(f.vram), f.function) << std::hex << f.vram;
        EXPECT_EQ(f.section, translated::section_main);
    }
    std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.vram < b.vram; });
    // Sorted by start, neighbours are enough: if no span reaches past the next one's start, no two
    // overlap. A routine at 0x100 of 0x20 bytes allows the next from 0x120 on; touching is
    // allowed.
    for (std::size_t i = 1; i < sorted.size(); ++i) EXPECT_LE(sorted[i - 1].vram + sorted[i - 1].size, sorted[i].vram) << std::hex << sorted[i].vram;
}

}  // namespace
