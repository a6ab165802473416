// The interpolation of an angle and the zone test's leaving edge against
// their C transcriptions built for the console's processor and run under
// qemu: the same inputs must give the same bits.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cmath>
#include <map>
#include <string>

#include "aesk_testing/mips_reference.h"
#include "aesk_testing/program_folder.h"
#include "aesk_testing/translated/mission_bench.h"
#include "mission_player/mission_player.h"
#include "mission_player/tests/mips/mission_reference_cases.h"
#include "records/addresses.h"
#include "records/mission_core.h"
#include "records/level.h"

namespace {

using namespace translated::records;
using translated::testing::MissionTest;

// Adds the qemu run to the missions bench: ref(name) gives the word the reference program reported
// under that name, and each test sets it beside what the routine left in memory.
class Reference : public aesk_testing::MipsReferenceTest<MissionTest> {
protected:
    Reference() : MipsReferenceTest(QEMU_MIPS, MISSION_REFERENCE_ELF, "the mission primitives'") {}
};

// Guards the other two tests: if the bench's planted constants differed from those in the case
// header, a mismatch there would say nothing about the arithmetic.
TEST_F(Reference, TheCasesUseTheBenchsConstants) {
    for (int k = 0; k < 7; ++k) EXPECT_EQ(read_u32(AngleConstants::blend_block(0) + 4 * k), blend_constants[k]) << "K" << k;
    EXPECT_EQ(read_u32(AngleConstants::leave_margin), margin_words[0]);
    EXPECT_EQ(read_u32(AngleConstants::leave_margin + 4), margin_words[1]);
}

TEST_F(Reference, AnAnglesInterpolationGivesTheTranscriptionsBits) {
    constexpr std::uint32_t source = 0x80600000u, goal = 0x80600010u, out = 0x80600020u;
    for (int i = 0; i < BLEND_CASE_COUNT; ++i) {
        // All three angles get the same pair, and only the first result is compared with the
        // reference.
        for (int k = 0; k < 3; ++k) {
            write_u32(source + 4 * k, blend_cases[i][0]);
            write_u32(goal + 4 * k, blend_cases[i][1]);
        }
        // The fraction is handed over as the raw float bits of the case table.
        set_args({source, goal, blend_cases[i][2], out});
        call_game(ovl0_func_8009B26C);
        EXPECT_EQ(read_u32(out), ref("blend" + std::to_string(i))) << "case " << i;
    }
}

TEST_F(Reference, TheLeavingEdgeGivesTheTranscriptionsAnswer) {
    constexpr std::uint32_t level = 0x80600000u, array = 0x80600100u, zone = 0x80600200u, motion = 0x80600400u, list = 0x80600500u;
    write_u32(ObjectGrid::at(ObjectGrid::level), level);
    write_u32(level + LevelFile::placed_count, 1);
    write_u32(level + LevelFile::placed_records, array);
    write_u32(array, zone);
    write_u16(zone + TriggerZone::kind, 7);
    // With the zone centred on the origin and the position at (x, 0, 0), the distance is just the
    // size of x, to be set against the case's radius.
    for (std::uint32_t f : {TriggerZone::x, TriggerZone::y, TriggerZone::z}) write_float(zone + f, 0.0f);
    for (int i = 0; i < LEAVE_CASE_COUNT; ++i) {
        write_u32(zone + TriggerZone::radius, leave_cases[i][0]);
        const float x = std::bit_cast<float>(leave_cases[i][1]);
        for (std::uint32_t w = 0; w < 12; ++w) write_float(motion + 4 * w, 0.0f);
        write_float(motion, x);
        // The list is written again for every case, because a zone that is left has its entry
        // turned to 0, which is the answer read below.
        write_u16(list, 0x8000);
        write_u16(list + 2, ZoneList::end_mark);
        set_args({motion, std::bit_cast<std::uint32_t>(1.0f), list});
        call_game(ovl0_func_8009B9B0);
        EXPECT_EQ(read_u16(list) == 0 ? 1u : 0u, ref("leaves" + std::to_string(i))) << "case " << i;
    }
}

}  // namespace
