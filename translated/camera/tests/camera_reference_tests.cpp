// The chase step and the near volume's corner direction against their C
// transcriptions built for the console's processor and run under qemu: the
// same inputs must give the same bits.
#include "aesk_testing/translated/game_data.h"
#include "aesk_testing/program_folder.h"
#include "camera/tests/camera_fixture.h"

#include <map>
#include <string>

#include "aesk_testing/mips_reference.h"
#include "camera/tests/mips/camera_reference_cases.h"

namespace {

using namespace camera_test;

// Results are looked up by name plus case number, so case 0 of the chase is compared with "speed0"
// and "z0". Comparing words instead of floats makes a different order of rounding fail even when
// the values nearly agree.
class Reference : public aesk_testing::MipsReferenceTest<CameraTest> {
protected:
    Reference() : MipsReferenceTest(QEMU_MIPS, CAMERA_REFERENCE_ELF, "the cameras'") {}
    // The case tables hold floats as bit patterns. A numeric conversion would turn 0x3F800000 into
    // 1065353216 instead of 1.0.
    static float f(std::uint32_t b) { return std::bit_cast<float>(b); }
};

TEST_F(Reference, TheChaseStepGivesTheTranscriptionsBits) {
    for (int i = 0; i < CHASE_CASE_COUNT; ++i) {
        const unsigned int* k = chase_cases[i];
        const std::string n = std::to_string(i);
        translated::testing::plant(
            rdram, {translated::testing::float_datum(CameraData::chase_largest_error, f(k[2]), "the case's error limit"),
                    translated::testing::float_datum(CameraData::chase_smallest, f(k[6]), "the case's smallest distance and step")});
        const std::uint32_t c = preset(1);
        set_kind(c, CameraRecord::kind_chase, 1);
        write_u32(c + CameraRecord::anchor, anchor_at);
        set_matrix(anchor_at, glm::dmat3(1), {0, 0, 0});
        // Byte 44 is the last of the matrix's twelve floats, the z translation. This write must
        // follow set_matrix, which puts zero there. With k[7] = 100 and k[0] = 5 the camera stands
        // at z 100 and the anchor at 105, so the gap lies along z alone.
        write_float(anchor_at + 44, f(k[7]) + f(k[0]));
        set_vec(c + CameraRecord::position, {0, 0, f(k[7])});
        write_u32(c + CameraRecord::distance, k[1]);
        write_u32(c + CameraRecord::gain, k[3]);
        write_u32(c + CameraRecord::speed, k[4]);
        write_u32(c + CameraRecord::chase_step, k[5]);
        make_current(c);
        place(c, f(k[5]));
        EXPECT_EQ(read_u32(c + CameraRecord::speed), ref("speed" + n)) << "case " << i;
        EXPECT_EQ(read_u32(c + CameraRecord::position + 8), ref("z" + n)) << "case " << i;
    }
}

TEST_F(Reference, TheCornerDirectionGivesTheTranscriptionsBits) {
    for (int i = 0; i < CORNER_CASE_COUNT; ++i) {
        const unsigned int* k = corner_cases[i];
        const std::string n = std::to_string(i);
        write_u32(view + CameraViewRecord::width, k[0]);
        write_u32(view + CameraViewRecord::height, k[1]);
        write_words(CameraData::corner_scale, {k[2], k[3]});
        write_words(CameraData::corner_height, {k[4], k[5]});
        write_words(CameraData::angle_base, {k[6], k[7], k[8], k[9]});
        write_u32(view + CameraViewRecord::field_of_view, k[10]);
        // Without this, entry 0 of the log would still be the first case's call.
        stand_ins.clear();
        set_args({current()});
        call(func_800440D0);
        const auto& first = stand_ins.log().at(0);
        ASSERT_EQ(first.name, "normalise");
        // Joins four recorded bytes, highest first, into word j of the vector: j = 0, 1, 2 are x,
        // y and z.
        const auto word = [&](int j) {
            std::uint32_t w = 0;
            for (int b = 0; b < 4; ++b) w = (w << 8) | first.records[0][4 * j + b];
            return w;
        };
        EXPECT_EQ(word(0), ref("x" + n)) << "case " << i;
        EXPECT_EQ(word(1), ref("y" + n)) << "case " << i;
        // The depth is single precision throughout: the quotient of the game's
        // own sine and cosine at the transcription's angle.
        const float a = f(ref("a" + n));
        // The argument goes in f12 and the result comes back in f0. A call need not preserve f12,
        // so the angle is loaded again for the cosine.
        ctx.f[12].fl = a;
        call(func_8002B2E0);
        const float sine = ctx.f[0].fl;
        ctx.f[12].fl = a;
        call(func_80025000);
        const float cosine = ctx.f[0].fl;
        EXPECT_EQ(word(2), bits(D::corner_depth / (sine / cosine))) << "case " << i;
    }
}

}  // namespace
