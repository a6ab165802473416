// The aiming markers placed for a slot over a planted view: the marks'
// rectangles against glm's projection, their colours and alphas, the
// order and back links of the overlay list, the impact mark between the
// view's limits, and the target box with its scale held in its limits and
// the lock it drops for a target too near or off screen.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <glm/glm.hpp>
#include <vector>

#include "mission_player_weapons/tests/modes_fixture.h"
#include "records/marker_chain.h"
#include "records/math_records.h"

namespace {

using namespace weapons_testing;
using M = MarkerData;
using translated::records::MarkerChain;

// Multiplied by the field of view in degrees, this gives the half angle: 60 x angle_scale is about
// 0.524 radians, or 30 degrees.
constexpr float angle_scale = 0.5f * 3.14159265f / 180.0f;  // half the view angle, in radians

// Plants a view, its camera and a distinct value for the marker constants, then lets the game
// place the markers. The tests walk the view's overlay list and compare each node with a
// projection worked out separately.
class Markers : public ModeTest {
protected:
    static constexpr std::uint32_t view = scratch_start + 0x5000, draw = scratch_start + 0x5100;
    static constexpr std::uint32_t camera = scratch_start + 0x5200, old_node = scratch_start + 0x5400;
    static constexpr std::int32_t W = 320, H = 240;
  public:
    // Public because the parameter lists further down are written outside the class and use these
    // limits.
    static constexpr float fov = 60.0f, near = 2.0f, far = 500.0f;

  protected:

    void SetUp() override {
        ModeTest::SetUp();
        if (HasFatalFailure()) return;
        // The list starts empty, so whatever a test finds on it was placed by the game or planted
        // by the test itself.
        write_u32(view + view_record::selector1_objects, 0);
        write_u32(view + view_record::aspect_numerator, W);
        write_u32(view + view_record::aspect_denominator, H);
        write_float(view + view_record::field_of_view, fov);
        write_float(view + view_record::near_limit, near);
        write_float(view + view_record::far_limit, far);
        // Ones at 0, 4 and 8 and zeros elsewhere: an identity rotation and no shift. World and
        // view positions are then the same, which is why the tests can project world points
        // directly.
        for (std::uint32_t k = 0; k < 12; ++k) write_float(view + view_record::matrix + 4 * k, (k % 4 == 0 && k < 9) ? 1.0f : 0.0f);
        write_u32(draw, view);
        write_u32(CameraViewRecord::at(0) + CameraViewRecord::current_camera, camera);
        write_u16(camera + CameraRecord::mode, 0);
        float value = 1.0f;
        // Filler for the whole range, 1.25, 1.5 and so on, so a constant that is missing from the
        // list below is not silently 0. It has to run first, or it would overwrite the real
        // values.
        for (std::uint32_t a = M::width_units; a <= M::impact_height; a += 4) write_float(a, value += 0.25f);
        // The units equal the view's 320 x 240, so half sizes count one to one in pixels. The
        // paired constants of marks a and b differ, so a mix-up between the two marks shows.
        const std::pair<std::uint32_t, float> values[] = {
            {M::width_units, 320}, {M::height_units, 240}, {M::offset_selection4, 2}, {M::offset_selection7, 3},
            {M::near_offset, 0.5f}, {M::far_ahead, 6}, {M::cockpit_lift, 1.5f}, {M::aim_angle, angle_scale},
            {M::aim_x_scale, 0.75f}, {M::a_half, 8}, {M::a_width, 0.05f}, {M::a_height, 0.0625f},
            {M::a_impact_divisor, 4}, {M::a_impact_base, 60}, {M::a_impact_scale, 1.5f}, {M::a_divisor, 2},
            {M::a_base, 120}, {M::a_scale, 1.25f}, {M::b_half, 6}, {M::b_width, 0.04f}, {M::b_height, 0.05f},
            {M::b_impact_divisor, 5}, {M::b_impact_base, 70}, {M::b_impact_scale, 2}, {M::b_divisor, 3},
            {M::b_base, 110}, {M::b_scale, 1.75f}, {M::lock_far_ahead, 7}, {M::lock_cockpit_lift, 2.5f},
            {M::lock_angle, angle_scale}, {M::lock_x_scale, 0.75f}, {M::d_half, 9}, {M::d_width, 0.03f},
            {M::d_height, 0.04f}, {M::e_half, 5}, {M::e_width, 0.02f}, {M::e_height, 0.03f}, {M::box_angle, angle_scale},
            {M::box_nearest, 10}, {M::box_x_scale, 0.75f}, {M::box_scale, 40}, {M::box_least, 0.5f}, {M::box_most, 2},
            {M::box_width, 0.025f}, {M::box_height, 0.03125f}, {M::box_x_units, 16}, {M::box_y_units, 12},
            {M::impact_angle, angle_scale}, {M::impact_x_scale, 0.75f}, {M::impact_half, 4}, {M::impact_width, 0.05f},
            {M::impact_height, 0.0625f}};
        for (const auto& [a, v] : values) write_float(a, v);
        write_double(M::box_screen, 1.0);
        write_double(M::impact_screen, 1.0);
        // Gives the five box pieces their own pixel and unit offsets. Piece 0 sits at (-1, 1),
        // piece 2 at (0, 0) and piece 4 at (1, -1), in units that grow with the box's scale.
        for (std::uint32_t i = 0; i < 5; ++i) {
            write_u8(M::box_pixels + 2 * i, static_cast<std::uint8_t>(4 + i));
            write_u8(M::box_pixels + 2 * i + 1, static_cast<std::uint8_t>(6 + i));
            write_float(M::box_units + 8 * i, -1.0f + 0.5f * i);
            write_float(M::box_units + 8 * i + 4, 1.0f - 0.5f * i);
        }
        const std::uint32_t r = slot_at(0);
        write_u8(r + R::marks_shown, 1);
        write_u8(r + R::gauge, 100);
        write_float(r + R::alpha_scale, 0.5f);
        set_vector(motion + CraftMotion::up, {0.5f, 0.25f, 0});
    }
    // The console keeps the high word at the lower address, so 1.0 is stored as 0x3FF00000
    // followed by 0.
    void write_double(std::uint32_t a, double v) {
        const std::uint64_t b = std::bit_cast<std::uint64_t>(v);
        write_u32(a, static_cast<std::uint32_t>(b >> 32));
        write_u32(a + 4, static_cast<std::uint32_t>(b));
    }
    // Does not reset the view's list. A test that places the same markers twice must set the head
    // to 0 first, or nodes already on the list would be linked in again.
    void place(std::uint32_t slot = 0) {
        set_args({slot, draw, motion});
        call_game(ovl0_func_800EEEDC);
    }
    // The nodes of the list from its head, each checked to link back to the one before.
    std::vector<std::uint32_t> list() {
        std::vector<std::uint32_t> out;
        std::uint32_t prev = 0;
        // The limit of 16 ends the walk if the links form a ring. The longest list expected in
        // these tests has nine nodes.
        for (std::uint32_t n = read_u32(view + view_record::selector1_objects); n != 0 && out.size() < 16;
             n = read_u32(n + N::next)) {
            EXPECT_EQ(read_u32(n + N::previous), prev) << "node 0x" << std::hex << n << " links back wrongly";
            out.push_back(n);
            prev = n;
        }
        return out;
    }
    // glm's projection of a view-space point with the view's angle: x', y'.
    static glm::vec2 projected(glm::vec3 p) {
        // For a field of view of 60 this is the cotangent of 30 degrees, about 1.732. The point
        // (1, -2, 32) lands at about (0.054, -0.108). The depth must not be 0.
        const float k = std::cos(angle_scale * fov) / std::sin(angle_scale * fov);
        return {k * p.x / p.z, k * p.y / p.z};
    }
    // Turns a projected point into the mark's corner. For x' = 0.054 and a half size of 8 that is
    // 0.054 x 0.75 x 160 - 8, about -1.5. The tolerance of one pixel leaves room for rounding; the
    // scales are width and height fractions of the view, such as 0.05 x 320 = 16.
    void expect_rect(std::uint32_t node, glm::vec2 xy, float x_scale, float half, float w, float h) {
        EXPECT_NEAR(read_float(node + N::x), xy.x * x_scale * (W / 2) - half * 1.0f, 1.0) << "x";
        EXPECT_NEAR(read_float(node + N::y), xy.y * (H / 2) - half * 1.0f, 1.0) << "y";
        EXPECT_FLOAT_EQ(read_float(node + N::scale_x), w * W);
        EXPECT_FLOAT_EQ(read_float(node + N::scale_y), h * H);
    }
};

// The set-up leaves the marks switched on, so the empty list is due to the mission flag alone.
TEST_F(Markers, NoneWhileTheMissionHoldsTheMarkers) {
    write_u32(mission_flags, mission_flag_no_markers);
    place();
    EXPECT_TRUE(list().empty());
}

TEST_F(Markers, AimingMarksInFrontOfTheListWithTheirRectanglesAndAlpha) {
    // An earlier node on the list: the marks go in front of it.
    write_u32(old_node + N::next, 0);
    write_u32(old_node + N::previous, 0);
    write_u32(view + view_record::selector1_objects, old_node);
    set_vector(motion, {1, -2, 30});
    set_vector(motion + CraftMotion::forward, {0, 0, 1});
    place();
    const std::uint32_t r = slot_at(0);
    // Each mark is put at the head, so the one placed last comes first. The walk also checks that
    // the old node now links back to mark a.
    EXPECT_EQ(list(), (std::vector<std::uint32_t>{r + R::mark_b, r + R::mark_a, old_node}));
    // Selection 1: no offset. P0 = position + 2 forward, P1 = position + 6 forward.
    expect_rect(r + R::mark_a, projected({1, -2, 32}), 0.75f, 8, 0.05f, 0.0625f);
    expect_rect(r + R::mark_b, projected({1, -2, 36}), 0.75f, 6, 0.04f, 0.05f);
    for (std::uint32_t node : {R::mark_a, R::mark_b}) {
        EXPECT_EQ(read_u8(r + node + N::colour + 0), 0u);
        EXPECT_EQ(read_u8(r + node + N::colour + 1), 255u);
        EXPECT_EQ(read_u8(r + node + N::colour + 2), 0u);
        EXPECT_EQ(read_u8(r + node + N::colour + 3), 50u) << "100 at rest, times the alpha scale";
    }
}

TEST_F(Markers, TheSelectionsOffsetMovesTheMarks) {
    set_vector(motion, {0, 0, 20});
    set_vector(motion + CraftMotion::forward, {0, 0, 1});
    // Selection 7 has the factor 3 and selection 4 the factor 2. With the wrong one, mark b would
    // be aimed at (1, 0.5) instead of (1.5, 0.75).
    set_selection(7);
    place();
    const std::uint32_t r = slot_at(0);
    // off = 3 x (0.5, 0.25, 0); P0 = position + 0.5 off + 2 forward; P1 = position + off + 6 forward.
    expect_rect(r + R::mark_a, projected({0.75f, 0.375f, 22}), 0.75f, 8, 0.05f, 0.0625f);
    expect_rect(r + R::mark_b, projected({1.5f, 0.75f, 26}), 0.75f, 6, 0.04f, 0.05f);
}

struct AlphaCase {
    std::uint32_t mode, state, gauge;
    float scale;
};

class Alphas : public Markers, public ::testing::WithParamInterface<AlphaCase> {};

// The alpha is cut to a whole byte twice, before and after scaling. In mode 4 with gauge 7 and
// scale 0.3, mark a gets (60 - 1.75) x 1.5 = 87.375, cut to 87, and then 26.1, cut to 26.
TEST_P(Alphas, TheGaugeSetsTheAlphaAndTheScaleTruncates) {
    const AlphaCase& c = GetParam();
    const std::uint32_t r = slot_at(0);
    write_u8(r + R::mode, static_cast<std::uint8_t>(c.mode));
    write_u8(r + R::state, static_cast<std::uint8_t>(c.state));
    write_u8(r + R::gauge, static_cast<std::uint8_t>(c.gauge));
    // Keeps the impact mark out of the mode 4 cases, which are about the two aiming marks only.
    write_u8(r + R::impact_valid, 0);
    write_float(r + R::alpha_scale, c.scale);
    set_vector(motion, {0, 0, 20});
    place();
    const float g = static_cast<float>(c.gauge);
    const float a = c.state == 0 ? 100.0f : c.mode == 4 ? (60.0f - g / 4.0f) * 1.5f : (120.0f - g / 2.0f) * 1.25f;
    const float b = c.state == 0 ? 100.0f : c.mode == 4 ? (70.0f - g / 5.0f) * 2.0f : (110.0f - g / 3.0f) * 1.75f;
    // Goes through a signed integer because converting a negative float straight to an unsigned
    // type is undefined. Gauge 255 in mode 2 gives -9.375 for mark a, cut to -9, which wraps to
    // 247 as a byte.
    const auto byte = [](float v) { return static_cast<std::uint32_t>(static_cast<std::int32_t>(v)) & 0xFF; };
    EXPECT_EQ(read_u8(r + R::mark_a + N::colour + 3), byte(static_cast<float>(byte(a)) * c.scale));
    EXPECT_EQ(read_u8(r + R::mark_b + N::colour + 3), byte(static_cast<float>(byte(b)) * c.scale));
}

INSTANTIATE_TEST_SUITE_P(Gauges, Alphas,
                         ::testing::Values(AlphaCase{2, 0, 200, 1.0f}, AlphaCase{2, 1, 0, 1.0f}, AlphaCase{2, 1, 200, 0.75f},
                                           AlphaCase{4, 1, 0, 1.0f}, AlphaCase{4, 2, 200, 0.5f}, AlphaCase{4, 1, 7, 0.3f},
                                           AlphaCase{1, 2, 133, 1.0f}, AlphaCase{2, 1, 255, 1.0f}));

// The first call must leave the list empty, so the two nodes after the second call are all its
// own. Only the chain's state changes between them.
TEST_F(Markers, FireOnReleaseWithSelectionFourWaitsForTheChain) {
    write_u8(slot_at(0) + R::release_mode, 1);
    set_selection(4);
    write_u8(MarkerChain::at(MarkerChain::state), MarkerChain::laying);
    place();
    EXPECT_TRUE(list().empty());
    write_u8(MarkerChain::at(MarkerChain::state), MarkerChain::dropping);
    place();
    EXPECT_EQ(list().size(), 2u);
}

// The modes lie just below, just above and far above the range from 1 to 9.
TEST_F(Markers, AWeaponOfNoneOfTheNineModesHasNoMarks) {
    for (std::uint32_t mode : {0u, 10u, 200u}) {
        write_u8(slot_at(0) + R::mode, static_cast<std::uint8_t>(mode));
        place();
        EXPECT_TRUE(list().empty()) << mode;
    }
}

class ImpactMark : public Markers, public ::testing::WithParamInterface<float> {};

TEST_P(ImpactMark, OnlyBetweenTheViewsLimits) {
    const float z = GetParam();
    const std::uint32_t r = slot_at(0);
    write_u8(r + R::mode, R::mode_impact);
    write_u8(r + R::state, 2);
    // With the aiming marks switched off, the impact mark is the only node that can appear, so the
    // list's size tells whether it was drawn.
    write_u8(r + R::marks_shown, 0);
    write_u8(r + R::impact_valid, 1);
    write_u8(r + R::gauge, 123);
    // x and y grow with the depth, so the point projects to the same place, about (0.173, 0.087),
    // at every depth drawn. Only the limits can then decide.
    set_vector(r + R::target_position, {0.1f * z, 0.05f * z, z});
    place();
    const bool drawn = near < z && z < far;
    const std::vector<std::uint32_t> nodes = list();
    ASSERT_EQ(nodes.size(), drawn ? 1u : 0u) << z;
    // Leaves before anything is projected, as there is no node to compare and the depth may be
    // negative.
    if (!drawn) return;
    EXPECT_EQ(nodes[0], r + R::impact_mark);
    expect_rect(r + R::impact_mark, projected({0.1f * z, 0.05f * z, z}), 0.75f, 4, 0.05f, 0.0625f);
    // The gauge is used as it is. The alpha scale of 0.5 that the set-up planted would have made
    // it 61.
    EXPECT_EQ(read_u8(r + R::impact_mark + N::colour + 3), 123u);
}

// Both limits are excluded, so each is tried exactly and again at the next float inside it.
INSTANTIATE_TEST_SUITE_P(Depths, ImpactMark, ::testing::Values(Markers::near, std::nextafter(Markers::near, Markers::far), 100.0f,
                                                               std::nextafter(Markers::far, Markers::near), Markers::far, -50.0f));

class Box : public Markers {
protected:
    // Builds a held lock by hand: a real target task, a reference to it from the game's own
    // function, and the slot fields that go with both. The heap use is recorded last, so that the
    // target and its reference count as part of the set-up.
    void lock_at(std::vector<float> at) {
        t = target(0, at);
        const std::uint32_t r = slot_at(0);
        write_u8(r + R::mode, R::mode_lock_on);
        write_u8(r + R::state, 2);
        write_u8(r + R::marks_shown, 0);
        write_u8(r + R::locked, 1);
        write_u16(r + R::target, static_cast<std::uint16_t>(t));
        reference = call_v0(func_80037558, {0, t});
        write_u16(r + R::target_reference, static_cast<std::uint16_t>(reference));
        set_vector(r + R::target_position, at);
        keep_heap_use();
    }
    // A lock that is still held owns its reference, which is given back here with the function the
    // game uses when it drops a lock. If the game has already dropped it, a second release is
    // avoided by the flag.
    void TearDown() override {
        if (read_u8(slot_at(0) + R::locked) != 0) call_v0(func_80036498, {reference});
        Markers::TearDown();
    }
    std::uint32_t t = 0, reference = 0;
};

TEST_F(Box, AroundALockedTargetAfterTheLockOnMarks) {
    lock_at({4, 3, 40});
    set_vector(motion, {0, 0, 0});
    place();
    const std::uint32_t r = slot_at(0);
    // Newest first, so the order of placing was marks a, b, d and e, then the box pieces from 0 to
    // 4.
    EXPECT_EQ(list(), (std::vector<std::uint32_t>{r + R::box_piece(4), r + R::box_piece(3), r + R::box_piece(2),
                                                  r + R::box_piece(1), r + R::box_piece(0), r + R::mark_e, r + R::mark_d,
                                                  r + R::mark_b, r + R::mark_a}))
        << "the aiming marks are placed while the lock-on runs, even without their own flag";
    EXPECT_EQ(read_u8(r + R::mark_d + N::colour + 3), 50u) << "0.5 x gauge 100";
    EXPECT_EQ(read_u8(r + R::mark_e + N::colour + 3), 50u);
    const float k = std::cos(angle_scale * fov) / std::sin(angle_scale * fov);
    // At depth 40 this is 1.732 x 40 / 40, within the limits. Piece 0 then has its x at 20.8 - 20
    // x 1.732 - 4, about -17.9.
    const float s = std::clamp(k * 40.0f / 40.0f, 0.5f, 2.0f);
    const glm::vec2 p = projected({4, 3, 40});
    for (std::uint32_t i = 0; i < 5; ++i) {
        const std::uint32_t n = r + R::box_piece(i);
        const float dx = -1.0f + 0.5f * i, dy = 1.0f - 0.5f * i;
        EXPECT_NEAR(read_float(n + N::x), 0.75f * p.x * (W / 2) + dx * (W / 16.0f) * s - (4 + i), 1.0) << i;
        EXPECT_NEAR(read_float(n + N::y), p.y * (H / 2) + dy * (H * s / 12.0f) - (6 + i), 1.0) << i;
        EXPECT_FLOAT_EQ(read_float(n + N::scale_x), 0.025f * W);
    }
}

class BoxScale : public Box, public ::testing::WithParamInterface<float> {};

// The target is on the view's axis, so its projected centre is 0 and the scale can be worked back
// from piece 0's x alone. An x of -44 means a scale of 2, the upper limit.
TEST_P(BoxScale, NeverLeavesItsLimits) {
    const float z = GetParam();
    lock_at({0, 0, z});
    place();
    const std::uint32_t n = slot_at(0) + R::box_piece(0);  // dx = -1: x = -(W / 16) s - 4
    const float s = -(read_float(n + N::x) + 4.0f) / (W / 16.0f);
    EXPECT_GE(s, 0.5f - 1e-5f) << z;
    EXPECT_LE(s, 2.0f + 1e-5f) << z;
}

// Depths 10 and 12 ask for more than 2 and are held there, 40 and 100 fall between the limits, and
// 400 and 1e6 are held at 0.5. Depth 10 is the nearest that keeps its box, and 1e6 gets one
// although it is past the view's far limit.
INSTANTIATE_TEST_SUITE_P(Depths, BoxScale, ::testing::Values(10.0f, 12.0f, 40.0f, 100.0f, 400.0f, 1e6f));

// 9.5 is just under the nearest depth of 10. Dropping the lock must release the reference exactly
// once, and the second frame shows that it is not released again.
TEST_F(Box, ATargetTooNearDropsTheLockOnceAndLaterFramesDrawNoBox) {
    lock_at({0, 0, 9.5f});
    place();
    const std::uint32_t r = slot_at(0);
    EXPECT_EQ(read_u8(r + R::locked), 0u);
    EXPECT_EQ(read_u16(r + R::target), 0xFFFFu);
    ASSERT_EQ(calls("func_80036498").size(), 1u);
    EXPECT_EQ(calls("func_80036498")[0].a[0], reference);
    EXPECT_EQ(list().size(), 4u) << "the aiming and lock-on marks only";
    // The head is reset because the second frame places the same four nodes again.
    write_u32(view + view_record::selector1_objects, 0);
    entered.clear();
    place();
    EXPECT_TRUE(calls("func_80036498").empty());
    EXPECT_EQ(list().size(), 4u);
}

// The target projects to x' = 1.732 x 100 / 40, about 4.3, far outside the limit of 1, while its
// depth of 40 is fine. Only the screen test can drop it.
TEST_F(Box, ATargetOffScreenDropsTheLock) {
    lock_at({100, 0, 40});
    place();
    EXPECT_EQ(read_u8(slot_at(0) + R::locked), 0u);
    EXPECT_EQ(list().size(), 4u);
}

TEST_F(Box, ATargetWhoseReferenceNoLongerResolvesGetsNoBoxAndKeepsItsLock) {
    lock_at({0, 0, 40});
    // Ending the task leaves the slot's reference pointing at nothing. The markers must skip the
    // box without releasing that reference, which the test's TearDown gives back because the lock
    // is still set.
    end(t);
    place();
    EXPECT_EQ(read_u8(slot_at(0) + R::locked), 1u) << "dropping it is the mode's";
    EXPECT_EQ(list().size(), 4u);
    EXPECT_TRUE(calls("func_80036498").empty());
}

}  // namespace
