// The refusal's sound heard through the landed sound engine: a press on a
// slot without uses starts effect 102 at the refusal's volume and pan.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

#include "aesk_testing/translated/sound_fixture.h"
#include "mission_player_weapons/mission_player_weapons.h"
#include "records/mission_player_weapons.h"
#include "records/object_state_record.h"
#include "records/sound.h"

namespace {

using namespace translated::records;
using R = WeaponAimRecord;

// Works through SoundCalls::v0_of, which this class takes in so that the test can compare the
// routine's returned register.
class Refusal : public sound_test::SoundTest {
protected:
    using SoundCalls::v0_of;
    static constexpr std::uint32_t motion = 0x807F0000u, released = 0x807F0100u;
};

TEST_F(Refusal, APressWithoutUsesStartsTheRefusalEffect) {
    run([&] {
        reset_voices();
        // The macro waits forever, so its voice is still held when the voices are scanned after
        // the call.
        const std::uint32_t refusal = program(90, {sound_test::wait_ms(SoundMacros::wait_forever), sound_test::end_macro()});
        effects(1, {{102, 90, 8, 50, 100, 64, 60}});
        for (std::uint32_t k = 0; k < CraftMotion::size; k += 4) write_u32(motion + k, 0);
        write_u32(ObjectStateRecord::at(0) + ObjectStateRecord::lookup_value, 1);
        const std::uint32_t r = R::at(0);
        // Single mode, idle state and no uses left: the press has nothing to fire, which leads to
        // the refusal.
        write_u8(r + R::mode, R::mode_single);
        write_u8(r + R::state, 0);
        write_u8(r + R::uses, 0);
        write_float(r + R::alpha_scale, 0.0f);
        // The float goes in as its bits because arguments travel as words; the second list holds
        // the stack arguments, trigger first.
        EXPECT_EQ(v0_of(ovl0_func_800EE2E0, {0, std::bit_cast<std::uint32_t>(0.125f), motion, 0}, {1, released, 0x21}), 0u);
        std::uint32_t voices = 0;
        for (std::uint32_t i = 0; i < 32; ++i) {
            // Voices are told apart by their macro address, so one on another program is skipped
            // and a doubled start would count as 2.
            if (read_u32(SoundVoiceRecord::at(i) + SoundVoiceRecord::macro) != refusal) continue;
            ++voices;
            EXPECT_EQ(read_u8(SoundVoiceRecord::at(i) + SoundVoiceRecord::start_volume), 90u);
            EXPECT_EQ(read_u8(SoundVoiceRecord::at(i) + SoundVoiceRecord::start_pan), 64u);
        }
        EXPECT_EQ(voices, 1u) << "one voice of the refusal's sound";
    });
}

}  // namespace
