// The view model's lights: the set-up's quads from the named parts (at most
// the block's six), the phases and their timers, the alpha of each phase
// through the unsigned conversion, the colour by the name's letter and the
// quad shown with the effects' picture or hidden.
#include "mission_hud/tests/view_model_fixture.h"

#include <cmath>
#include <limits>

namespace {

using namespace view_model_test;

class Lights : public ViewModelTest {};

TEST_F(Lights, TheSetUpBindsOneQuadPerPartFoundAndStopsAtSix) {
    style(0, {0.5f, 1.0f, 1.5f, 2.0f});
    style(1, {0.25f, 1.0f, 1.5f, 2.0f});
    // Eight listed, the third not in the model: seven found.
    for (std::uint32_t i = 0; i < 8; ++i) add_light(i, "lamp" + std::to_string(i) + "r", std::uint8_t(i % 2));
    std::uint32_t k = 0;
    for (std::uint32_t i = 0; i < 8; ++i)
        if (i != 2) add_part(k++, "lamp" + std::to_string(i) + "r");
    write_u8(block + B::light_count, 0x55);
    write_u8(block + 0x1E7, 0xA5);
    lights_set_up(lit_craft);
    EXPECT_EQ(read_u8(block + B::light_count), 6u);
    // Quad k is bound to the k-th part found, its timer the phase-0
    // duration of the style of the entry that part was found by.
    const std::uint32_t found_by[6] = {0, 1, 3, 4, 5, 6};
    for (std::uint32_t q = 0; q < 6; ++q) {
        SCOPED_TRACE(q);
        EXPECT_EQ(read_u32(group(q) + PrimitiveGroup::first), block + B::quad(q) + HudQuad::primitive);
        EXPECT_EQ(read_u32(block + B::quad(q) + HudQuad::flags), 0x18Eu);
        EXPECT_EQ(read_float(block + B::timer(q)), found_by[q] % 2 ? 0.25f : 0.5f);
        EXPECT_EQ(read_u8(block + B::phase(q)), 0u);
    }
    // The seventh part found stays unbound; nothing past the phases moved.
    EXPECT_EQ(read_u32(group(6) + PrimitiveGroup::first), 0u);
    EXPECT_EQ(read_u8(block + 0x1E7), 0xA5u);
}

TEST_F(Lights, ACraftWithoutALightListHasNoQuadsAndItsStepDoesNothing) {
    add_part(0, "lamp0r");
    write_u8(block + B::light_count, 3);
    const auto before = read_bytes(block, B::size);
    lights_set_up(dark_craft);
    lights_step(dark_craft, 1.0f);
    EXPECT_EQ(read_bytes(block, B::size), before);
    EXPECT_EQ(read_u32(group(0) + PrimitiveGroup::first), 0u);
}

TEST_F(Lights, APhaseShorterThanAFrameAdvancesOnePhasePerFrame) {
    style(0, {0.01f, 0.02f, 0.03f, 0.04f});
    add_light(0, "lamp0w", 0);
    add_part(0, "lamp0w");
    lights_set_up(lit_craft);
    const float durations[4] = {0.01f, 0.02f, 0.03f, 0.04f};
    for (std::uint32_t frame = 1; frame <= 8; ++frame) {
        SCOPED_TRACE(frame);
        lights_step(lit_craft, 1.0f);
        const std::uint32_t phase = frame % 4;
        EXPECT_EQ(read_u8(block + B::phase(0)), phase);
        // The excess time is dropped: the new phase starts whole.
        EXPECT_EQ(read_float(block + B::timer(0)), durations[phase]);
        const bool hidden = (read_u32(block + B::quad(0) + HudQuad::flags) & MeshPrimitive::hidden) != 0;
        EXPECT_EQ(hidden, phase == 0);
    }
}

struct AlphaCase {
    std::uint8_t phase;  // the phase the step ends in
    float timer, dt;     // before the step; the duration of every phase is 1
    std::uint8_t alpha;
};

TEST_F(Lights, TheAlphaOfEachPhaseGoesThroughTheUnsignedConversion) {
    style(0, {1.0f, 1.0f, 1.0f, 1.0f});
    add_light(0, "lamp0g", 0);
    add_part(0, "lamp0g");
    lights_set_up(lit_craft);
    const AlphaCase cases[] = {
        {0, 1.0f, 0.5f, 0},     {1, 1.0f, 0.5f, std::uint8_t(std::trunc((1.0f - 0.5f) * 255.0f))},
        {2, 1.0f, 0.5f, 255},   {3, 1.0f, 0.5f, std::uint8_t(std::trunc(0.5f * 254.0f))},
        {1, 1.0f, 0.0f, 0},     {3, 1.0f, 0.0f, 254},
        {1, 1.0f, 0.75f, 191},  // (1 - 0.25) x 255 = 191.25
    };
    for (const AlphaCase& c : cases) {
        SCOPED_TRACE(int(c.phase));
        write_u8(block + B::phase(0), c.phase);
        write_float(block + B::timer(0), c.timer);
        lights_step(lit_craft, c.dt);
        EXPECT_EQ(read_u8(D::green + 3), c.alpha);
        EXPECT_EQ(read_u8(block + B::quad(0) + HudQuad::colour + 3), c.alpha);
        const bool hidden = (read_u32(block + B::quad(0) + HudQuad::flags) & MeshPrimitive::hidden) != 0;
        EXPECT_EQ(hidden, c.phase == 0);
        if (c.phase != 0) EXPECT_EQ(read_u16(block + B::quad(0) + HudQuad::material), picture);
    }
}

TEST_F(Lights, AZeroDurationGivesTheConversionsByte) {
    style(0, {1.0f, 0.0f, 1.0f, 1.0f});
    add_light(0, "lamp0r", 0);
    add_part(0, "lamp0r");
    lights_set_up(lit_craft);
    lights_step(lit_craft, 2.0f);  // into phase 1, whose duration is 0: f is 0 / 0
    EXPECT_EQ(read_u8(block + B::phase(0)), 1u);
    EXPECT_EQ(read_u8(D::red + 3), mips::trunc_w_s(std::numeric_limits<float>::quiet_NaN()) & 0xFF);
}

TEST_F(Lights, TheColourFollowsTheSixthLetterAndALightWithoutOneKeepsTheOneBefore) {
    style(0, {1.0f, 1.0f, 1.0f, 1.0f});
    const char* lights[] = {"lampAx", "lampBr", "lampCx", "lampDg", "lampEw"};
    const std::uint32_t records[] = {D::white, D::red, D::red, D::green, D::white};
    for (std::uint32_t i = 0; i < 5; ++i) {
        add_light(i, lights[i], 0);
        add_part(i, lights[i]);
    }
    lights_set_up(lit_craft);
    // Phase 2 everywhere: alpha 255 written to each light's record.
    for (std::uint32_t i = 0; i < 5; ++i) {
        write_u8(block + B::phase(i), 2);
        write_float(block + B::timer(i), 1.0f);
    }
    for (std::uint32_t a : {D::white, D::green, D::red}) write_u8(a + 3, 0);
    lights_step(lit_craft, 0.5f);
    for (std::uint32_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(lights[i]);
        EXPECT_EQ(read_u32(block + B::quad(i) + HudQuad::colour), (read_u32(records[i]) & 0xFFFFFF00u) | 0xFF);
    }
}

}  // namespace
