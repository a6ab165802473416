// The core's numeric rules against their C transcriptions built for the
// console's processor and run under qemu: the stick value with its double
// dead zone, the frame offset, and the conversion to unsigned through the
// image's 2^31, bit for bit.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>

#include "aesk_testing/mips_reference.h"
#include "aesk_testing/program_folder.h"
#include "aesk_testing/translated/mission_bench.h"
#include "mission_core/mission_core.h"
#include "mission_player/tests/mips/mission_core_reference.h"
#include "records/camera.h"
#include "records/controller.h"
#include "records/mission_core.h"

namespace {

using namespace translated::records;
using translated::testing::MissionTest;
using I = MissionInput;

// Runs the reference program under qemu and offers its results by name through ref(), next to the
// mission bench that runs the translated routines.
class CoreReference : public aesk_testing::MipsReferenceTest<MissionTest> {
protected:
    CoreReference() : MipsReferenceTest(QEMU_MIPS, MISSION_REFERENCE_ELF, "the missions overlay's") {}
};

TEST_F(CoreReference, StickValuesGiveTheTranscriptionsBits) {
    // The cases use pad 1, the second record, so a routine that read pad 0 regardless would find
    // it marked invalid. The results are read from the second stick slot for the same reason.
    constexpr std::uint32_t pad = CameraGlobals::player_buttons_table + PadCopy::size;
    for (std::uint32_t p = 0; p < I::pad_count; ++p) write_u8(CameraGlobals::player_buttons_table + PadCopy::size * p + PadCopy::valid, 0);
    write_u32(GameProgress::address + GameProgress::flags, 0);
    write_u8(ProgressRecord::address + ProgressRecord::input_off, 0);
    write_u32(CameraGlobals::mission_end_code, 0);
    for (int i = 0; i < STICK_CASE_COUNT; ++i) {
        const unsigned int* c = stick_cases[i];
        // Both axes get the same divisor and the same raw stick value, so a single reference word
        // serves for the two results.
        write_u32(I::x_divisor, c[1]);
        write_u32(I::y_divisor, c[1]);
        write_u32(I::upper_clamp, c[2]);
        write_u32(I::lower_clamp, c[3]);
        write_u32(I::dead_zone, c[4]);
        write_u32(I::dead_zone + 4, c[5]);
        write_u16(pad + PadCopy::buttons, 0);
        // The cast keeps the low byte, so a negative stick value arrives in two's complement: -80
        // is written as 0xB0.
        write_u8(pad + PadCopy::stick_x, static_cast<std::uint8_t>(c[0]));
        write_u8(pad + PadCopy::stick_y, static_cast<std::uint8_t>(c[0]));
        write_u8(pad + PadCopy::valid, 1);
        mips::set_fpr_s(&ctx, 12, 0.0f);
        call_game(ovl0_func_800B065C);
        const std::uint32_t values = CameraGlobals::camera_stick_values + CameraGlobals::stick_size;
        // Compared as words, not floats, so a zero of the wrong sign or a last-bit difference
        // fails.
        EXPECT_EQ(read_u32(values), ref("stick" + std::to_string(i))) << "case " << i;
        EXPECT_EQ(read_u32(values + 4), ref("stick" + std::to_string(i))) << "case " << i;
    }
}

TEST_F(CoreReference, TheFrameOffsetGivesTheTranscriptionsBits) {
    constexpr std::uint32_t position = 0x80600000u, offset = 0x80600010u, frame = 0x80600100u;
    for (int i = 0; i < OFFSET_CASE_COUNT; ++i) {
        // Twelve words make a case: offset, forward, up and starting position, three each.
        const unsigned int* c = offset_cases[i];
        for (std::uint32_t k = 0; k < 3; ++k) {
            write_u32(offset + 4 * k, c[k]);
            write_u32(frame + OffsetFrame::forward + 4 * k, c[3 + k]);
            write_u32(frame + OffsetFrame::up + 4 * k, c[6 + k]);
            // The routine adds into the position in place, so it has to be written afresh for the
            // next case.
            write_u32(position + 4 * k, c[9 + k]);
        }
        set_args({position, offset, frame});
        call_game(ovl0_func_800B8A04);
        for (int k = 0; k < 3; ++k) {
            // Results are numbered through all the cases: case 2, axis 1 is offset7.
            EXPECT_EQ(read_u32(position + 4 * k), ref("offset" + std::to_string(3 * i + k))) << "case " << i << " axis " << k;
        }
    }
}

TEST_F(CoreReference, UnsignedConversionsThroughTheImagesThresholdMatchTheCompilers) {
    const float threshold = 2147483648.0f;
    for (int i = 0; i < UNSIGNED_CASE_COUNT; ++i) {
        // Inputs are given as bit patterns, so the exact float reaches the conversion.
        EXPECT_EQ(mips::trunc_u_s(std::bit_cast<float>(unsigned_cases[i]), threshold), ref("unsigned" + std::to_string(i))) << "case " << i;
    }
    // Checked against a fixed value and not the reference, because this result is the project's
    // own choice.
    EXPECT_EQ(mips::trunc_u_s(std::bit_cast<float>(0x7FC00000u), threshold), 0x80000000u) << "a NaN keeps the project's value";
}

}  // namespace
