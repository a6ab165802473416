// The spawn's speed term and the step of the 8.8 frame and colour counters
// against their C transcriptions built for the console's processor and run
// under qemu: the same inputs must give the same bits.
#include "aesk_testing/program_folder.h"

#include <map>
#include <string>

#include "aesk_testing/mips_reference.h"
#include "effects/tests/effects_fixture.h"
#include "effects/tests/mips/effects_reference_cases.h"

namespace {

using namespace effects_test;
using E_ = ParticleEmitterBlock;
using P_ = ParticleRecord;

constexpr std::uint32_t point = 0x80580000u, shift = 0x80580010u;

class Reference : public aesk_testing::MipsReferenceTest<EffectsTest> {
protected:
    Reference() : MipsReferenceTest(QEMU_MIPS, EFFECTS_REFERENCE_ELF, "the effects'") {}
};

TEST_F(Reference, TheSpawnsSpeedGivesTheTranscriptionsBits) {
    for (int i = 0; i < SPEED_CASE_COUNT; ++i) {
        const unsigned int* k = speed_cases[i];
        default_emitter();
        write_u32(ParticleData::speed_base, k[2]);
        write_u32(ParticleData::speed_divisor, k[3]);
        write_u32(ParticleData::speed_half, k[4]);
        put(emitter + E_::velocity, {1.0, 0.0, 0.0});
        // Without rotations the velocity is the base turned by no angle:
        // once without spread, then with it, times the speed.
        spawn(emitter, point);
        const float unturned = read_float(particle(read_u16(emitter + ParticleGroup::particles)) + P_::velocity);
        write_u32(emitter + E_::speed_spread, k[1]);
        write_u32(random_seed, k[0]);
        spawn(emitter, point);
        const float speed = std::bit_cast<float>(ref("speed" + std::to_string(i)));
        EXPECT_EQ(read_u32(particle(read_u16(emitter + ParticleGroup::particles)) + P_::velocity),
                  std::bit_cast<std::uint32_t>(unturned * speed))
            << "case " << i;
    }
}

TEST_F(Reference, TheCountersStepGivesTheTranscriptionsBits) {
    default_emitter();
    write_u32(emitter + E_::colours, colours);
    spawn(emitter, point);
    const std::uint32_t P = particle(read_u16(emitter + ParticleGroup::particles));
    for (int i = 0; i < COUNTER_CASE_COUNT; ++i) {
        const unsigned int* k = counter_cases[i];
        const std::string n = std::to_string(i);
        write_float(P + P_::life, 1.0e6f);
        write_u16(P + P_::frame, static_cast<std::uint16_t>(k[0]));
        write_u16(P + P_::frame_rate, static_cast<std::uint16_t>(k[1]));
        write_u16(P + P_::frame_end, static_cast<std::uint16_t>(k[2]));
        write_u16(P + P_::flags, static_cast<std::uint16_t>(k[3]));
        write_u16(P + P_::colour, static_cast<std::uint16_t>(k[4]));
        write_u16(P + P_::colour_rate, static_cast<std::uint16_t>(k[5]));
        write_u16(P + P_::texture, 0xEEEE);
        write_u32(P + P_::rgba, 0xCAFEF00Du);
        write_u32(P + P_::colour_table, colours);
        step_particles(emitter, std::bit_cast<float>(k[6]), shift);
        EXPECT_EQ(read_u16(P + P_::frame), ref("frame" + n)) << "case " << i;
        EXPECT_EQ(read_u16(P + P_::frame_rate), ref("rate" + n)) << "case " << i;
        EXPECT_EQ(read_u16(P + P_::colour), ref("colour" + n)) << "case " << i;
        // The texture follows the counter whenever its high byte moved.
        if (read_u16(P + P_::texture) != 0xEEEE) {
            EXPECT_EQ(read_u16(P + P_::texture), read_u16(frames + 2 * ref("index" + n))) << "case " << i;
        }
        if (ref("changed" + n) != 0) {
            EXPECT_EQ(read_u32(P + P_::rgba), read_u32(colours + 4 * ((ref("colour" + n) >> 8) & 0xFF))) << "case " << i;
        } else {
            EXPECT_EQ(read_u32(P + P_::rgba), 0xCAFEF00Du) << "case " << i;
        }
    }
}

}  // namespace
