// The view model's frame against the cross compiler's arithmetic under
// qemu: the sway's stick step with its magnitudes compared in double, its
// snaps, clamps and decay, bit for bit; and each light phase's alpha
// through the float-to-unsigned conversion at the start, middle and end of
// the phase.
#include "mission_hud/tests/view_model_fixture.h"

#include <bit>
#include <string>

#include "aesk_testing/mips_reference.h"
#include "aesk_testing/program_folder.h"

namespace {

using namespace view_model_test;

class ViewModelReference : public aesk_testing::MipsReferenceTest<ViewModelTest> {
protected:
    ViewModelReference() : MipsReferenceTest(QEMU_MIPS, VIEW_MODEL_REFERENCE_ELF, "the view model") {}
    std::uint32_t at(const char* name, std::uint32_t i) { return ref(name + std::to_string(i)); }
};

TEST_F(ViewModelReference, TheSwayIsTheCompilersBitForBit) {
    const sway_case cases[SWAY_CASE_COUNT] = {SWAY_CASES};
    for (std::uint32_t i = 0; i < SWAY_CASE_COUNT; ++i) {
        const sway_case& c = cases[i];
        SCOPED_TRACE(i);
        stick(c.sx, c.sy);
        sway(c.x, c.y, 7.0f);
        update(0.25f);
        const auto s = sway();
        EXPECT_EQ(std::bit_cast<std::uint32_t>(s[0]), at("sway_x", i)) << s[0];
        EXPECT_EQ(std::bit_cast<std::uint32_t>(s[1]), at("sway_y", i)) << s[1];
        EXPECT_EQ(std::bit_cast<std::uint32_t>(s[2]), at("sway_z", i)) << s[2];
    }
}

TEST_F(ViewModelReference, EachPhasesAlphaIsTheCompilersConversion) {
    style(0, {DURATION, DURATION, DURATION, DURATION});
    add_light(0, "lamp0g", 0);
    add_part(0, "lamp0g");
    lights_set_up(lit_craft);
    const alpha_case cases[ALPHA_CASE_COUNT] = {ALPHA_CASES};
    for (std::uint32_t i = 0; i < ALPHA_CASE_COUNT; ++i) {
        const alpha_case& c = cases[i];
        SCOPED_TRACE(i);
        write_u8(block + B::phase(0), static_cast<std::uint8_t>(c.phase));
        write_float(block + B::timer(0), c.timer);
        lights_step(lit_craft, c.dt);
        EXPECT_EQ(read_u8(block + B::phase(0)), at("phase", i));
        EXPECT_EQ(read_u8(D::green + 3), at("alpha", i));
        EXPECT_EQ(read_u8(block + B::quad(0) + HudQuad::colour + 3), at("alpha", i));
    }
}

}  // namespace
