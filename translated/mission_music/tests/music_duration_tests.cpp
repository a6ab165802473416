// The durations the mission music makes from seconds against the game
// compiler's unsigned conversion run under qemu: products below, at and
// above the threshold, and negative.
#include <gtest/gtest.h>

#include <bit>
#include <string>

#include "aesk_testing/mips_reference.h"
#include "aesk_testing/program_folder.h"
#include "mission_music/tests/mips/duration_cases.h"
#include "mission_music/tests/mission_music_fixture.h"

using namespace mission_music_testing;

namespace {

class Durations : public aesk_testing::MipsReferenceTest<MissionMusicTest> {
protected:
    Durations() : MipsReferenceTest(QEMU_MIPS, DURATION_REFERENCE_ELF, "the durations'") {}
};

// The fade-out's duration with a scale of 1: the product is the time.
TEST_F(Durations, TheFadeOutsDurationIsTheCompilersConversion) {
    write_u32(MusicConstants::fade_out_scale, std::bit_cast<std::uint32_t>(1.0f));
    ASSERT_EQ(read_u32(MusicConstants::fade_out_threshold), std::bit_cast<std::uint32_t>(unsigned_threshold));
    for (int i = 0; i < DURATION_CASE_COUNT; ++i) {
        mips::set_fpr_s(&ctx, 12, std::bit_cast<float>(duration_cases[i]));
        const std::vector<Call> calls = calls_of({"func_8007DF44"}, [&] { call_game(ovl0_func_800E0C70); });
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].a[1], ref("duration" + std::to_string(i))) << "case " << i << " (0x" << std::hex << duration_cases[i] << ")";
    }
}

}  // namespace
