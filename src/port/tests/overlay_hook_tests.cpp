// The overlay hook over the game's real code-section table.
#include <gtest/gtest.h>

#include <string>

#include "port/input_hook.h"
#include "port/overlay_hook.h"
#include "port/port_state.h"
#include "records/addresses.h"
#include "sections/code_sections.h"
#include "halden/sections.h"
#include "aesk_testing/vantor/rdram_fixture.h"

namespace {

class OverlayHook : public vantor::testing::RdramTest {
protected:
    // Runs the hook for `index`; returns what it printed.
    std::string load(std::uint32_t index) {
        ctx.r[mips::a0] = mips::sx32(index);
        testing::internal::CaptureStderr();
        tollan64::register_overlay_hook(rdram, &ctx);
        return testing::internal::GetCapturedStderr();
    }
};

TEST_F(OverlayHook, RegistersEachSwitchOnceAndStartsSegmentsAtMissions) {
    translated::register_game_code_sections();
    vantor::reset_section_tables();
    // The runtime's start: the main code and the missions overlay.
    vantor::load_sections(0x1000, 0x80000400, 0x95CE0);
    vantor::load_sections(0x96CE0, translated::records::overlay_area, 0x671E0);
    const std::size_t loaded = vantor::loaded_section_count();
    // The process's input hook counts on from what earlier tests loaded:
    // the first missions load here starts the segment after its current one.
    const std::int32_t first_segment = tollan64::input_hook().segment() + 1;

    struct Step {
        std::uint32_t index;
        const char* printed;
        bool frontend;
        std::int32_t segment;
    };
    const Step steps[] = {
        // The first missions load, while missions are registered: a segment, no registering.
        {0, "", false, 0},
        {1, "[aesk] overlay 1 registered\n", true, 0},
        {1, "", true, 0},
        // Back to missions: the whole missions-sized area goes first, else
        // the front end's smaller image would leave part of it behind.
        {0, "[aesk] overlay 0 registered\n", false, 1},
        {2, "[aesk] overlay 2 registered\n", true, 1},
        {0, "[aesk] overlay 0 registered\n", false, 2},
    };
    for (const Step& step : steps) {
        EXPECT_EQ(load(step.index), step.printed) << step.index;
        EXPECT_EQ(tollan64::frontend_overlay_active.load(), step.frontend) << step.index;
        EXPECT_EQ(tollan64::input_hook().segment() - first_segment, step.segment) << step.index;
        EXPECT_EQ(vantor::loaded_section_count(), loaded);
    }
    // Index 3 and above: nothing at all, not even the front-end flag.
    for (std::uint32_t index : {3u, 0x80000000u}) {
        EXPECT_EQ(load(index), "");
        EXPECT_FALSE(tollan64::frontend_overlay_active.load());
        EXPECT_EQ(tollan64::input_hook().segment() - first_segment, 2);
    }
    // The missions image ends where the area's end lies; nothing is found there.
    vantor::testing::send_stdout_to_stderr();
    EXPECT_DEATH(vantor::get_function(0x800FD2C0), "");
}

}  // namespace
