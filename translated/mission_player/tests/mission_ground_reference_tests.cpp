// The terrain following's roll blend against its C transcription built for
// the console's processor and run under qemu: the stick compared with the
// limit in double, the weight and the blended roll must give the same bits.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>

#include "aesk_testing/mips_reference.h"
#include "aesk_testing/program_folder.h"
#include "aesk_testing/translated/ground_grid.h"
#include "aesk_testing/translated/mission_bench.h"
#include "mission_player/mission_player.h"
#include "mission_player/tests/mips/ground_reference_cases.h"
#include "mission_player/tests/mission_flight_fixture.h"
#include "records/camera.h"
#include "records/mission_ground.h"

namespace {

using namespace translated::records;
using mission_flight_test::FlightTest;
using R = ObjectStateRecord;

class GroundReference : public aesk_testing::MipsReferenceTest<FlightTest> {
protected:
    GroundReference() : MipsReferenceTest(QEMU_MIPS, GROUND_REFERENCE_ELF, "the terrain following's") {}
    static constexpr std::uint32_t angles_at = 0x80620000u, bytes_at = 0x80620010u;
};

TEST_F(GroundReference, TheRollBlendGivesTheTranscriptionsBits) {
    for (int i = 0; i < ROLL_CASE_COUNT; ++i) {
        SCOPED_TRACE(i);
        reset();
        // Flat ground at 0 over 16 x 16 units; class 3 one unit over it, at
        // the full weight.
        translated::testing::plant_ground_grid(rdram, translated::testing::GroundGrid::distinct(8, 8));
        write_u16(record + R::camera_set, 3);
        put(record + R::position, {6.0f, -1.0f, 8.0f});
        set_field(R::speed, 4.0f);
        const std::uint32_t* c = roll_cases[i];
        stick(std::bit_cast<float>(c[0]), 0);
        write_u32(GroundConstants::roll_stick_limit, c[1]);
        write_u32(GroundConstants::roll_stick_limit + 4, c[2]);
        write_u32(TerrainFollowGlobals::roll_weight, c[4]);
        write_u32(angles_at, 0);
        write_u32(angles_at + 4, 0);
        write_u32(angles_at + 8, c[3]);
        write_u8(bytes_at + 1, 1);
        set_args({S, c[5], angles_at + 4, angles_at, angles_at + 8, bytes_at, bytes_at + 1});
        call_game(ovl0_func_800A0334);
        EXPECT_EQ(read_u8(bytes_at + 1) == 0 ? 1u : 0u, ref("blend" + std::to_string(i)));
        EXPECT_EQ(read_u32(TerrainFollowGlobals::roll_weight), ref("weight" + std::to_string(i)));
        EXPECT_EQ(read_u32(angles_at + 8), ref("roll" + std::to_string(i)));
    }
}

}  // namespace
