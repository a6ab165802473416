// The special cameras: orbit and spectator cameras from replayed random
// draws, the target-tracking camera and its anchor against GLM, the look-at
// camera near the tracked object, scripted cameras placed by level entries,
// their end and hand-off, and the fallback request.
#include <gtest/gtest.h>

#include "camera/tests/camera_fixture.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/euler_angles.hpp>

namespace {

using namespace camera_test;

// The player's state record also supplies the matrix that the orbit and spectator cameras use as
// both anchor and target.
constexpr std::uint32_t player = ObjectStateRecord::address;
constexpr std::uint32_t object_record = 0x80620000u;  // the starting object, of view 0
constexpr std::uint32_t tracked = 0x80620400u;        // a tracked object

// Works in float throughout, like the values it is compared with bit for bit. A draw of 10 with
// offset 64 and divisor 2 gives |10 - 64| / 2 = 27.
float spread_over(std::uint32_t r, float offset, float divisor) { return std::fabs((float(r) - offset) / divisor); }
// Kept apart from the dividing form because multiplying by a reciprocal can round differently from
// a division, and the results feed exact comparisons and thresholds.
float spread_times(std::uint32_t r, float offset, float scale) { return std::fabs((float(r) - offset) * scale); }
// The sum and the product are done in double and rounded to float once at the end; rounding in
// between could change the last bit and fail the exact comparisons.
float in_double(double base, float x, double scale) { return float((base + double(x)) * scale); }

// Adds a posed player, a tracked object and a posed starting camera to the base fixture, so that
// expected places can be computed with GLM from the same matrices.
class Specials : public CameraTest {
protected:
    // The base setup has to come first: it starts the tasks and views, and the poses written here
    // go over what that start left behind.
    void SetUp() override {
        CameraTest::SetUp();
        write_bytes(object_record, std::vector<std::uint8_t>(0x100, 0));
        // The fixed-point spectator test relies on this distance: it expects the base point at
        // twice 12.5, 25 units from the player.
        write_float(object_record + CameraObject::side_distance, 12.5f);
        // Yaw, pitch and roll are all non-zero and different, so swapped axes or a transposed
        // matrix would move the expected points.
        player_matrix = glm::translate(glm::dmat4(1), glm::dvec3(120, 600, -340)) * glm::eulerAngleYXZ(0.7, 0.15, -0.05);
        set_matrix(player + ObjectStateRecord::matrix, glm::dmat3(player_matrix), glm::dvec3(player_matrix[3]));
        tracked_matrix = glm::translate(glm::dmat4(1), glm::dvec3(-250, 580, 410)) * glm::eulerAngleY(-0.9);
        write_bytes(tracked, std::vector<std::uint8_t>(0x80, 0));
        set_matrix(tracked + CameraObject::matrix, glm::dmat3(tracked_matrix), glm::dvec3(tracked_matrix[3]));
        // Preset slot 0 is the current camera after setup, which several tests count on without
        // making it current themselves.
        const glm::dmat4 m = glm::translate(glm::dmat4(1), glm::dvec3(100, 590, -500)) * glm::eulerAngleY(0.3);
        set_matrix(preset(0) + CameraRecord::matrix, glm::dmat3(m), glm::dvec3(m[3]));
        // The end and fallback tests compare this whole word, so it has to start without any event
        // set.
        write_u32(CameraGlobals::mission_event_flags, 0);
        stand_ins.clear();
    }
    // The first seed from 1 whose first draw after `skip` draws is v & 3.
    std::uint32_t seed_for(std::uint32_t v, int skip = 0, bool mode3_keeps = false) {
        // Tries seeds in turn and returns the undrawn seed, so the caller must plant it and take
        // the selecting draw itself. Seed 1 first draws 21621, whose low two bits are 1, so
        // variant 1 gets seed 1; variants 3, 0 and 2 get seeds 2, 3 and 4.
        for (std::uint32_t s = 1;; ++s) {
            Draws d{s};
            // Passes over seeds whose first draw has both low bits clear; that draw is consumed by
            // the test, so the selecting draw becomes a later one.
            if (mode3_keeps && (d.next() & 3) == 0) continue;
            for (int k = 0; k < skip; ++k) d.next();
            if ((d.next() & 3) == v) return s;
        }
    }
    // The fourth component is 1, so the translation applies as well as the rotation; with 0 the
    // point would be turned but not moved.
    glm::dvec3 through(const glm::dmat4& m, glm::dvec3 p) const { return glm::dvec3(m * glm::dvec4(p, 1)); }

    glm::dmat4 player_matrix, tracked_matrix;
};

// ---- orbit and spectator ----

TEST_F(Specials, TheOrbitCameraTakesItsRadiusYawAndPitchFromThreeDraws) {
    Draws d = plant_seed(0x1234567u);
    // The order of the draws is part of what is tested: first radius, then yaw, then pitch. Taking
    // them in another order here would pair the wrong numbers with the fields.
    const std::uint32_t r1 = d.next7(), r2 = d.next7(), r3 = d.next7();
    const std::uint32_t c = special(1);
    // The snapshot must be armed before the call. It keeps the record as it stood on the first
    // entry to this routine, before any later step can alter the fields.
    watch("func_80044468", c);
    set_args({object_record});
    call(func_80048958);
    ASSERT_TRUE(watched.seen) << "placed once on its orbit";
    const Watched& w = watched;
    EXPECT_EQ(current(), c);
    EXPECT_EQ(w.u16(CameraRecord::flags), 0x53u);
    EXPECT_EQ(w.u16(CameraRecord::kind), CameraRecord::kind_offset);
    EXPECT_EQ(w.u16(CameraRecord::mode), CameraRecord::mode_snap);
    // Exact equality holds because the helpers repeat the precision of each step: the draw's
    // spread in float, then base and scale in double.
    EXPECT_EQ(w.f(CameraRecord::distance),
              in_double(D::orbit_radius_base, spread_over(r1, D::orbit_draw_offset, D::orbit_radius_divisor), D::orbit_radius_scale));
    EXPECT_EQ(w.f(CameraRecord::yaw), spread_over(r2, D::orbit_draw_offset, D::orbit_yaw_divisor));
    EXPECT_EQ(w.f(CameraRecord::pitch), spread_over(r3, D::orbit_draw_offset, D::orbit_pitch_divisor));
    EXPECT_EQ(w.f(CameraRecord::yaw_rate), 0.0f);
    EXPECT_EQ(w.f(CameraRecord::distance_rate), 0.0f);
    EXPECT_EQ(w.f(CameraRecord::speed), 0.0f);
    EXPECT_EQ(w.f(CameraRecord::gain), 0.0f);
    EXPECT_EQ(w.f(CameraRecord::roll_weight), D::orbit_set[5]);
    EXPECT_EQ(w.f(CameraRecord::ground_clearance), D::orbit_clearance);
    EXPECT_EQ(w.word(CameraRecord::anchor), player + ObjectStateRecord::matrix);
    EXPECT_EQ(w.word(CameraRecord::target), player + ObjectStateRecord::matrix);
    EXPECT_EQ(w.vec(CameraRecord::offset), glm::dvec3(0));
    EXPECT_EQ(w.vec(CameraRecord::target_offset_copy), glm::dvec3(0));
    // The local generator now holds the state after three draws; a fourth draw by the game would
    // multiply its seed once more and the two would differ.
    EXPECT_EQ(read_u32(random_seed), d.seed) << "three draws, no more";
}

struct SpectatorCase {
    const char* name;
    // The low two bits of the selecting draw, from 0 to 3.
    std::uint32_t variant;
};
void PrintTo(const SpectatorCase& c, std::ostream* os) { *os << c.name; }

class Spectator : public Specials, public ::testing::WithParamInterface<SpectatorCase> {};

TEST_P(Spectator, EachVariantFillsItsFieldsFromTheDraws) {
    const std::uint32_t v = GetParam().variant;
    // The planted seed is one whose first draw selects the wanted variant, such as seed 4 for
    // variant 2.
    Draws d = plant_seed(seed_for(v));
    // Discards the draw that chose the variant, so the following draws line up with the ones that
    // fill the fields.
    d.next();
    const std::uint32_t c = special(1);
    watch("func_80046450", c);
    set_args({object_record});
    call(func_80048CD0);
    EXPECT_EQ(current(), c);
    ASSERT_TRUE(watched.seen);
    const Watched& w = watched;
    const std::uint32_t flags = w.u16(CameraRecord::flags);
    // These bits are common to the four variants; the mask leaves the others open because some
    // variants set more.
    EXPECT_EQ(flags & 0x53u, 0x53u);
    EXPECT_EQ(w.f(CameraRecord::ground_clearance), D::spectator_end_clearance);
    EXPECT_EQ(w.word(CameraRecord::anchor), player + ObjectStateRecord::matrix);
    EXPECT_EQ(w.word(CameraRecord::target), player + ObjectStateRecord::matrix);
    // The working offset and its copy start out equal, as do the gain and the base speed below,
    // whichever variant was drawn.
    EXPECT_EQ(w.vec(CameraRecord::offset_copy), w.vec(CameraRecord::offset));
    EXPECT_EQ(w.f(CameraRecord::base_speed), w.f(CameraRecord::gain));
    switch (v) {
    case 0: {
        EXPECT_EQ(w.u16(CameraRecord::kind), CameraRecord::kind_offset);
        EXPECT_EQ(w.u16(CameraRecord::mode), CameraRecord::mode_snap);
        // Bit 0x40 is already part of the common mask above, so what this adds for the fixed point
        // is bit 0x08.
        EXPECT_EQ(flags & 0x48u, 0x48u);
        // The two draws are consumed without using their values, to bring the local seed level
        // with the game's for the final comparison. Where they place the camera is checked in a
        // test of its own.
        d.next7();
        d.next7();
        break;
    }
    case 1: {
        const std::uint32_t r1 = d.next7(), r2 = d.next7(), r3 = d.next7();
        EXPECT_EQ(w.u16(CameraRecord::kind), CameraRecord::kind_offset);
        EXPECT_EQ(w.u16(CameraRecord::mode), CameraRecord::mode_orbit);
        EXPECT_EQ(w.f(CameraRecord::distance),
                  in_double(D::wide_radius_base, spread_over(r1, D::wide_draw_offset, D::wide_radius_divisor), D::wide_radius_scale));
        EXPECT_EQ(w.f(CameraRecord::distance_rate), D::wide_radius_rate);
        EXPECT_EQ(w.f(CameraRecord::yaw), spread_over(r2, D::wide_draw_offset, D::wide_yaw_divisor));
        // The third draw does not scale the rate but chooses between two fixed ones. A value
        // exactly at the threshold takes the first, and the comparison is made in double.
        const bool fast = D::wide_rate_threshold <= double(spread_times(r3, D::wide_draw_offset, D::wide_rate_scale));
        EXPECT_EQ(w.f(CameraRecord::yaw_rate), fast ? D::spectator_set[2] : D::spectator_set[3]);
        EXPECT_EQ(w.f(CameraRecord::pitch), D::wide_pitch);
        break;
    }
    case 2: {
        const std::uint32_t r1 = d.next7(), r2 = d.next7(), r3 = d.next7(), r4 = d.next7();
        EXPECT_EQ(w.u16(CameraRecord::mode), CameraRecord::mode_orbit);
        EXPECT_EQ(w.f(CameraRecord::gain), D::near_speed);
        EXPECT_EQ(w.f(CameraRecord::distance),
                  in_double(D::near_radius_base, spread_over(r1, D::near_draw_offset, D::near_radius_divisor), D::near_radius_scale));
        EXPECT_EQ(w.f(CameraRecord::roll_weight), D::spectator_set[5]);
        EXPECT_NE(flags & CameraRecord::flag_line_of_sight, 0u);
        const float yaw = spread_over(r2, D::near_draw_offset, D::near_yaw_divisor);
        // The third draw decides only the sign of the yaw, whose size came from the second. The
        // comparison is strict, so a value equal to the threshold keeps the yaw positive.
        const bool turned = double(spread_times(r3, D::near_draw_offset, D::near_turn_scale)) < D::near_turn_threshold;
        EXPECT_EQ(w.f(CameraRecord::yaw), turned ? -yaw : yaw);
        // The pitch uses the fourth draw; using the third again would still look plausible but
        // leave the seed one draw behind.
        EXPECT_EQ(w.f(CameraRecord::pitch), spread_over(r4, D::near_draw_offset, D::near_pitch_divisor));
        break;
    }
    default: {
        const std::uint32_t r = d.next7();
        EXPECT_EQ(w.u16(CameraRecord::kind), CameraRecord::kind_chase);
        EXPECT_EQ(w.u16(CameraRecord::mode), CameraRecord::mode_turn_toward);
        EXPECT_EQ(w.f(CameraRecord::gain), D::chase_speed);
        EXPECT_EQ(w.f(CameraRecord::distance), D::chase_distance);
        // The side offset keeps its sign, unlike the spreads above that take an absolute value, so
        // draws on either side of the draw offset put the camera on opposite sides.
        EXPECT_EQ(w.vec(CameraRecord::offset),
                  glm::dvec3(D::chase_side_scale * ((float(r) - D::chase_draw_offset) / D::chase_side_divisor), D::chase_height,
                             D::chase_depth));
        EXPECT_EQ(w.f(CameraRecord::roll_weight), D::chase_roll_weight);
        break;
    }
    }
    // The variants use two, three, four and one draws after the selecting one, and the seed shows
    // that none is missing or extra.
    EXPECT_EQ(read_u32(random_seed), d.seed) << "the variant's draws, no more";
}

INSTANTIATE_TEST_SUITE_P(Cases, Spectator,
                         ::testing::Values(SpectatorCase{"fixed_point", 0}, SpectatorCase{"wide_orbit", 1},
                                           SpectatorCase{"near_orbit", 2}, SpectatorCase{"chase", 3}),
                         [](const auto& info) { return info.param.name; });

TEST_F(Specials, TheFixedPointStandsBesideThePlayerTurnedByTheDraws) {
    Draws d = plant_seed(seed_for(0));
    // The first draw selects the variant; the next two set the angle and the distance.
    d.next();
    const std::uint32_t r = d.next7(), r2 = d.next7();
    // The ground lies far below, so the clearance leaves it.
    world.terrain = translated::testing::CameraWorld::plain_terrain(1.0e6f);
    // The base setup has already planted a terrain, so the changed one must be written to game
    // memory again to take effect.
    world.plant_terrain(rdram);
    set_args({object_record});
    call(func_80048CD0);
    // The third column is the player's own z axis in world space. Its height is dropped before
    // normalizing, so the player's pitch does not shorten the horizontal step.
    glm::dvec3 L(player_matrix[2][0], 0, player_matrix[2][2]);
    L = glm::normalize(L);
    const glm::dvec3 p(player_matrix[3]);
    // The base point lies 2 * 12.5 = 25 units from the player along that flat axis, 12.5 being the
    // side distance planted for the object.
    const glm::dvec3 B = p + L * (2.0 * 12.5);
    // The angle is signed, so the camera can swing to either side, while the distance below takes
    // the absolute value of its spread and the base is added to it.
    const double angle = (double(r) - D::fixed_draw_offset) / D::fixed_angle_divisor;
    const double scale = D::fixed_distance_base + std::fabs((double(r2) - D::fixed_draw_offset) * D::fixed_distance_scale);
    // The fourth component is 0 because this is a direction to turn about the vertical axis, not a
    // point; the base point is added afterwards.
    const glm::dvec3 A = glm::dvec3(glm::rotate(glm::dmat4(1), angle, glm::dvec3(0, 1, 0)) * glm::dvec4(L * scale, 0));
    const glm::dvec3 want = B + A;
    // The camera stands there: the ground checks after it, far above the
    // ground, leave its x and z.
    for (std::uint32_t field : {CameraRecord::translation, CameraRecord::position}) {
        // Both the matrix translation and the position field are checked, since either could be
        // left behind by the other. The height is not compared.
        const glm::dvec3 got = vec(special(1) + field);
        EXPECT_NEAR(got.x, want.x, 1e-2);
        EXPECT_NEAR(got.z, want.z, 1e-2);
    }
}

TEST_F(Specials, ACurrentCockpitCameraStaysThreeTimesInFour) {
    // The mode stays on preset slot 0 for the whole loop; each pass only has to make that slot
    // current again.
    write_u16(preset(0) + CameraRecord::mode, CameraRecord::mode_cockpit);
    int replaced = 0;
    for (std::uint32_t s = 1; s <= 16; ++s) {
        make_current(preset(0));
        Draws d = plant_seed(s);
        // Seed 3 first draws 32096, whose low two bits are 0, so the camera is replaced; seed 1
        // draws 21621, low bits 1, and the cockpit view stays.
        const bool replaces = (d.next() & 3) == 0;
        // Taken anew on each pass, because an earlier seed that replaced the camera has already
        // rewritten this slot.
        const std::vector<std::uint8_t> before = read_bytes(special(1), CameraRecord::size);
        set_args({object_record});
        call(func_80048CD0);
        if (replaces) {
            ++replaced;
            EXPECT_EQ(current(), special(1)) << s;
        } else {
            EXPECT_EQ(current(), preset(0)) << s;
            EXPECT_EQ(read_bytes(special(1), CameraRecord::size), before) << s;
            // When the view is kept, the routine stops after the deciding draw and must not
            // consume those that would have filled a new camera.
            EXPECT_EQ(read_u32(random_seed), d.seed) << "one draw only, seed " << s;
        }
    }
    // The two bounds make sure that both branches ran among the sixteen seeds; otherwise the loop
    // could pass having checked just one.
    EXPECT_GT(replaced, 0);
    EXPECT_LT(replaced, 16);
}

TEST_F(Specials, ACurrentCopyCameraAlwaysGetsTheChase) {
    for (std::uint32_t v = 0; v < 4; ++v) {
        // The copy mode and the current camera are set again for each seed, so a camera started by
        // the previous pass cannot influence the next.
        write_u16(preset(0) + CameraRecord::mode, CameraRecord::mode_copy);
        make_current(preset(0));
        // The four seeds would otherwise select four different variants, yet each one has to end
        // in the chase.
        plant_seed(seed_for(v));
        set_args({object_record});
        call(func_80048CD0);
        EXPECT_EQ(read_u16(special(1) + CameraRecord::kind), CameraRecord::kind_chase) << v;
        EXPECT_EQ(read_u16(special(1) + CameraRecord::mode), CameraRecord::mode_turn_toward) << v;
    }
}

// ---- target tracking ----

TEST_F(Specials, TheAnchorSitsBehindThePlayerAwayFromTheTarget) {
    // The slot is filled by hand rather than by starting the tracking, so the anchor routine is
    // tested alone: in use, anchored to the shared matrix and aimed at the tracked object.
    const std::uint32_t t = special(3);
    write_u16(t + CameraRecord::flags, CameraRecord::flag_in_use);
    write_u32(t + CameraRecord::anchor, CameraGlobals::shared_camera_matrix);
    write_u32(t + CameraRecord::target, tracked + CameraObject::matrix);
    set_args({0});
    call(func_80049590);
    // A fixed point in the player's own space, carried into the world by the whole matrix, so it
    // leans with the player's pitch and roll.
    const glm::dvec3 p = through(player_matrix, glm::dvec3(0, D::anchor_point[0], D::anchor_point[1]));
    const glm::dvec3 g(tracked_matrix[3]);
    const glm::dvec3 d = p - g;
    // Two units away from the target, measured horizontally: a target above or below the player
    // does not change the length of this step.
    const glm::dvec3 h = glm::normalize(glm::dvec3(d.x, 0, d.z)) * 2.0;
    // The step moves x and z, and the height is lowered separately by the fixed drop.
    const glm::dvec3 want(p.x + h.x, p.y - D::anchor_drop, p.z + h.z);
    const glm::dvec3 got = vec(CameraGlobals::shared_camera_matrix + 36);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], want[i], 1e-3) << i;
    // The first 36 bytes are the nine rotation floats. They are compared as bytes because the
    // anchor takes the player's rotation unchanged; just the translation differs.
    EXPECT_EQ(read_bytes(CameraGlobals::shared_camera_matrix, 36), read_bytes(player + ObjectStateRecord::matrix, 36));

    // Held while the tracking flag is set, or the camera is not in use.
    write_u8(CameraGlobals::camera_tracking_flag, 1);
    // A mark far from the computed anchor: if the routine wrote the translation again, the mark
    // would be lost.
    set_vec(CameraGlobals::shared_camera_matrix + 36, glm::dvec3(1, 2, 3));
    set_args({0});
    call(func_80049590);
    EXPECT_EQ(vec(CameraGlobals::shared_camera_matrix + 36), glm::dvec3(1, 2, 3));
    // The flag is cleared first so that the second hold is due to the camera not being in use and
    // not to the flag.
    write_u8(CameraGlobals::camera_tracking_flag, 0);
    write_u16(t + CameraRecord::flags, 0);
    set_args({0});
    call(func_80049590);
    EXPECT_EQ(vec(CameraGlobals::shared_camera_matrix + 36), glm::dvec3(1, 2, 3));
}

TEST_F(Specials, TrackingATaskWithoutObjectLeavesSlotThreeResetAndTheViewAlone) {
    // This task is alive but has no object planted in its record, unlike those made by
    // task_with_object.
    const std::uint32_t h = create(3);
    // Set in advance so the check at the end can tell a start that gave up early from one that
    // went on to change the flag.
    write_u8(CameraGlobals::camera_tracking_flag, 1);
    const std::vector<std::uint8_t> views = read_bytes(view, CameraViewRecord::size);
    set_args({0, h});
    call(func_8004975C);
    const std::uint32_t t = special(3);
    EXPECT_EQ(read_u16(t + CameraRecord::flags), 0u);
    // 0xFFFF is the empty handle: the slot was reset without a list to watch, although the reset
    // did fill its default clearance.
    EXPECT_EQ(read_u16(t + CameraRecord::watch_list), 0xFFFFu);
    EXPECT_EQ(field(t, CameraRecord::ground_clearance), D::tracking_set[7]);
    EXPECT_EQ(read_bytes(view, CameraViewRecord::size), views);
    EXPECT_EQ(read_u16(CameraGlobals::camera_target_handle), 0xFFFFu);
    EXPECT_EQ(read_u8(CameraGlobals::camera_tracking_flag), 1u);
}

TEST_F(Specials, TrackingAnEndedTaskFindsNoTarget) {
    const std::uint32_t h = task_with_object(tracked);
    // Ending the task before the call leaves a handle that no longer names a live task, while its
    // object still lies in memory.
    end(h);
    set_args({0, h});
    call(func_8004975C);
    EXPECT_EQ(read_u16(special(3) + CameraRecord::watch_list), 0xFFFFu);
    EXPECT_EQ(current(), preset(0));
}

TEST_F(Specials, TrackingBlendsFromTheCurrentCameraToSlotThree) {
    const std::uint32_t h = task_with_object(tracked);
    set_args({0, h});
    call(func_8004975C);
    const std::uint32_t t = special(3);
    // The slot is in use and ready although it is not yet the current camera; the blend camera is
    // current until it hands over.
    EXPECT_EQ(read_u16(t + CameraRecord::flags) & 0x13u, 0x13u);
    EXPECT_EQ(read_u32(t + CameraRecord::target), tracked + CameraObject::matrix);
    EXPECT_EQ(read_u32(t + CameraRecord::anchor), CameraGlobals::shared_camera_matrix);
    EXPECT_EQ(read_u16(t + CameraRecord::kind), CameraRecord::kind_chase);
    EXPECT_EQ(field(t, CameraRecord::distance), D::tracking_distance);
    EXPECT_EQ(field(t, CameraRecord::gain), D::tracking_speed);
    EXPECT_EQ(vec(t + CameraRecord::target_offset), glm::dvec3(0, D::tracking_target_height, 0));
    EXPECT_EQ(read_u16(CameraGlobals::camera_target_handle), h);
    // The list starts with an empty entry followed by the watched task, so it takes two slots of
    // the task system even for one target.
    EXPECT_EQ(tasks_along(read_u16(t + CameraRecord::watch_list)), (std::vector<std::uint32_t>{none, h})) << "a list holding the task";
    const std::uint32_t b = special(0);
    EXPECT_EQ(current(), b);
    // The blend runs from the camera that was current to the tracking slot. It has no target of
    // its own, its target word being 0.
    EXPECT_EQ(read_u32(b + CameraRecord::blend_source), preset(0));
    EXPECT_EQ(read_u32(b + CameraRecord::blend_destination), t);
    EXPECT_EQ(read_u32(b + CameraRecord::target), 0u);
    EXPECT_EQ(field(b, CameraRecord::blend_duration), D::tracking_blend);
}

TEST_F(Specials, TrackingWhileABlendRunsSwitchesAtOnceWithTheCopy) {
    const std::uint32_t b = special(0);
    // A running blend is written by hand between two other presets, so a newly started blend would
    // be visible as a changed source or kind.
    write_u16(b + CameraRecord::kind, CameraRecord::kind_blend);
    write_u32(b + CameraRecord::blend_source, preset(1));
    write_u32(b + CameraRecord::blend_destination, preset(2));
    // The blend camera gets a pose unlike any other in the scene, so the copied place below can
    // have come from nowhere else.
    const glm::dmat4 m = glm::translate(glm::dmat4(1), glm::dvec3(5, 560, 6)) * glm::eulerAngleY(1.3);
    set_matrix(b + CameraRecord::matrix, glm::dmat3(m), glm::dvec3(m[3]));
    make_current(b);
    watch("func_800446B4", special(3));
    set_args({0, task_with_object(tracked)});
    call(func_8004975C);
    EXPECT_EQ(current(), special(3));
    // The old blend camera is released by clearing its in-use bit, while its kind stays as it was.
    EXPECT_EQ(read_u16(b + CameraRecord::flags) & CameraRecord::flag_in_use, 0u);
    EXPECT_EQ(read_u16(b + CameraRecord::kind), CameraRecord::kind_blend) << "no new blend";
    // The switch's copy: the blend camera's place, and the speed reset to
    // the base speed (the start left it 0).
    ASSERT_TRUE(watched.seen);
    EXPECT_EQ(watched.vec(CameraRecord::position), glm::dvec3(5, 560, 6));
    // Speed and gain both equal the tracking speed at this moment, before the placing routine runs
    // and can change the speed.
    EXPECT_EQ(watched.f(CameraRecord::speed), D::tracking_speed);
    EXPECT_EQ(watched.f(CameraRecord::gain), D::tracking_speed);
}

TEST_F(Specials, TrackingWithSlotThreeCurrentOnlyRefillsIt) {
    // With the slot already current there is nothing to blend from, so the blend camera's bytes
    // must stay exactly as they were.
    make_current(special(3));
    const std::uint32_t h = task_with_object(tracked);
    const std::vector<std::uint8_t> blend = read_bytes(special(0), CameraRecord::size);
    set_args({0, h});
    call(func_8004975C);
    EXPECT_EQ(current(), special(3));
    EXPECT_EQ(read_bytes(special(0), CameraRecord::size), blend);
    EXPECT_EQ(read_u32(special(3) + CameraRecord::target), tracked + CameraObject::matrix);
    // The listener's copies still hold the mark from the setup: refilling the current camera is
    // not a switch and does not reset the listener.
    EXPECT_FALSE(published());
}

TEST_F(Specials, RestartingTheTrackingOrScriptedCameraFreesTheListItFollowed) {
    plant_level({{.name = "CAM1"}});
    // Created before the loop, so its own slots are already gone from the free list when the
    // lengths are compared.
    const std::uint32_t h = task_with_object(tracked);
    for (std::uint32_t slot : {3u, 2u}) {
        const std::uint32_t c = special(slot);
        // An old list with one watched task, which takes two slots. It is planted in the camera as
        // if an earlier start had left it there.
        const std::uint32_t list = call_v0(func_80037558, {none, create(3)});
        write_u16(c + CameraRecord::watch_list, list);
        make_current(c);
        // Counted after the old list was made, so a restart that lost the list would show up as a
        // shortfall of two slots.
        const std::size_t free_before = chain(free_head()).size();
        if (slot == 3) {
            set_args({0, h});
            call(func_8004975C);
        } else {
            set_args({0, at["CAM1.name"]});
            call(func_80049F00);
        }
        // The tracking camera makes a list of two slots again; the scripted
        // one, without target, none.
        EXPECT_EQ(chain(free_head()).size(), free_before + (slot == 3 ? 0 : 2)) << "slot " << slot;
    }
}

// ---- the look-at camera ----

TEST_F(Specials, TheLookAtCameraFreesTheWatchListItTakesOverFrom) {
    const std::uint32_t t = special(3);
    const std::uint32_t list = call_v0(func_80037558, {none, create(3)});
    // Slot 3 owns this list when the look-at camera takes over from it; the handle must not
    // survive in either record.
    write_u16(t + CameraRecord::watch_list, list);
    make_current(t);
    const std::uint32_t d = special(2);
    set_args({0, d});
    call(func_80049C1C);
    EXPECT_EQ(read_u16(t + CameraRecord::watch_list), 0xFFFFu);
    const auto free_chain = chain(free_head());
    // The handle must appear exactly once in the free chain; none would mean the list was lost.
    EXPECT_EQ(std::count(free_chain.begin(), free_chain.end(), list), 1) << "the list is freed, not lost";
    EXPECT_EQ(read_u16(d + CameraRecord::watch_list), 0xFFFFu) << "the copy keeps its own word";
}

TEST_F(Specials, TheLookAtCameraStandsNearTheTrackedObject) {
    // Several seeds are tried so that the two draws can lead to different heights and sides.
    for (std::uint32_t seed : {1u, 2u, 3u, 5u, 8u, 13u}) {
        const std::uint32_t h = task_with_object(tracked);
        // The look-at camera finds its object through this handle, so it is planted directly
        // without starting the tracking camera.
        write_u16(CameraGlobals::camera_target_handle, h);
        make_current(preset(0));
        Draws dr = plant_seed(seed);
        const std::uint32_t r1 = dr.next7(), r2 = dr.next7();
        const std::uint32_t d = special(2);
        set_args({0, d});
        call(func_80049C1C);
        // The first draw chooses between the high and the low place, the second between the two
        // sides. Both comparisons are strict, so a value at the threshold means low or the first
        // side.
        const bool high = double(spread_times(r1, D::look_at_draw_offset, D::look_at_draw_scale)) > D::look_at_threshold;
        const bool right = double(spread_times(r2, D::look_at_draw_offset, D::look_at_draw_scale)) > D::look_at_threshold;
        // The flag for the side serves as the index, 0 or 1, into a pair of side distances; high
        // and low places have a pair each.
        const glm::dvec3 L = high ? glm::dvec3(D::look_at_high_side[right], D::look_at_high[0], D::look_at_high[1])
                                  : glm::dvec3(D::look_at_low_side[right], 0, D::look_at_low_depth);
        // From the high place the camera looks at the object's origin; from the low one it aims at
        // a point offset from it.
        const glm::dvec3 w = high ? glm::dvec3(0) : glm::dvec3(0, D::look_at_low_target[0], D::look_at_low_target[1]);
        EXPECT_EQ(read_u16(d + CameraRecord::flags), 0x33u) << seed;
        EXPECT_EQ(read_u16(d + CameraRecord::kind), CameraRecord::kind_offset) << seed;
        EXPECT_EQ(field(d, CameraRecord::switch_time), D::look_at_time) << seed;
        EXPECT_EQ(read_u32(d + CameraRecord::target), tracked + CameraObject::matrix) << seed;
        // Without an anchor the place is worked out once, in the object's space, and does not hang
        // from the object's matrix afterwards.
        EXPECT_EQ(read_u32(d + CameraRecord::anchor), 0u) << seed;
        EXPECT_EQ(vec(d + CameraRecord::target_offset), w) << seed;
        EXPECT_EQ(vec(d + CameraRecord::target_offset_copy), w) << seed;
        // The chosen place is local to the tracked object, so it is turned and moved by the
        // object's matrix to get the world position.
        const glm::dvec3 want = through(tracked_matrix, L);
        const glm::dvec3 got = vec(d + CameraRecord::translation);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], want[i], 1e-3) << seed << " " << i;
        // Ended on each pass, since the next one creates its own task for the same object and
        // plants the new handle.
        end(h);
    }
}

TEST_F(Specials, ASpecialCurrentCameraOtherThanTrackingOnlyClearsTheFlag) {
    // Special slot 1 is current and is not the tracking slot, so the look-at camera must not take
    // over; its record is compared byte for byte.
    make_current(special(1));
    write_u8(CameraGlobals::camera_tracking_flag, 1);
    const std::vector<std::uint8_t> before = read_bytes(special(2), CameraRecord::size);
    set_args({0, special(2)});
    call(func_80049C1C);
    EXPECT_EQ(read_u8(CameraGlobals::camera_tracking_flag), 0u);
    EXPECT_EQ(read_bytes(special(2), CameraRecord::size), before);
}

// ---- scripted cameras ----

TEST_F(Specials, AScriptedEntryWithoutTargetPlacesTheCameraAlone) {
    // The target keeps its default of a dash, which stands for no target, so the entry supplies
    // just place, angles and duration.
    plant_level({{.name = "CAM1", .kind = CameraEntry::kind_camera, .position = {50, 400, -60}, .angles = {0, 0, 0}, .duration = 3.5f}});
    const std::uint32_t n = at["CAM1.name"];
    // Watches the first entry to this routine, so the place and the time are read as the start
    // left them and not after an update.
    watch("func_80046450", special(2));
    set_args({0, n});
    call(func_80049F00);
    const std::uint32_t s = special(2);
    EXPECT_EQ(current(), s);
    EXPECT_EQ(watched.f(CameraRecord::switch_time), 3.5f);
    EXPECT_EQ(watched.vec(CameraRecord::translation), glm::dvec3(50, 400, -60));
    EXPECT_EQ(watched.vec(CameraRecord::position), glm::dvec3(50, 400, -60));
    EXPECT_EQ(read_u32(s + CameraRecord::target), CameraGlobals::default_camera_target);
    EXPECT_EQ(read_u16(s + CameraRecord::watch_list), 0xFFFFu);
    EXPECT_EQ(read_u16(s + CameraRecord::flags) & 0x33u, 0x33u);
    // The camera keeps the address it was given, not the text, so the name has to stay in memory
    // as long as the camera refers to it.
    EXPECT_EQ(read_u32(s + CameraRecord::switch_name), n);
    EXPECT_EQ(field(s, CameraRecord::ground_clearance), D::scripted_set[7]);
    EXPECT_EQ(calls({"controls_release"}).size(), 1u);
}

TEST_F(Specials, AScriptedEntryWithALiveTargetWatchesIt) {
    // The task must exist before the level is planted, because the entry for the target stores its
    // handle.
    const std::uint32_t h = task_with_object(tracked);
    plant_level({{.name = "CAM2", .kind = CameraEntry::kind_camera, .position = {50, 400, -60}, .duration = 2.0f, .target = "BOX"},
                 {.name = "BOX", .task = static_cast<std::uint16_t>(h)}});
    set_args({0, at["CAM2.name"]});
    call(func_80049F00);
    const std::uint32_t s = special(2);
    EXPECT_EQ(current(), s);
    // The chain goes from the camera's target name to the level entry, to the task in that entry,
    // to the object of the task, and ends at the object's matrix.
    EXPECT_EQ(read_u32(s + CameraRecord::target), tracked + CameraObject::matrix);
    EXPECT_EQ(read_u16(s + CameraRecord::kind), CameraRecord::kind_offset);
    EXPECT_EQ(tasks_along(read_u16(s + CameraRecord::watch_list)), (std::vector<std::uint32_t>{none, h})) << "a list holding the task";
}

TEST_F(Specials, AScriptedEntryWhoseTargetTaskEndedGetsNoTarget) {
    const std::uint32_t h = task_with_object(tracked);
    // The level entry still carries the old handle, so the name is found and the lookup fails at
    // the task instead.
    end(h);
    plant_level({{.name = "CAM2", .kind = CameraEntry::kind_camera, .target = "BOX"}, {.name = "BOX", .task = static_cast<std::uint16_t>(h)}});
    set_args({0, at["CAM2.name"]});
    call(func_80049F00);
    // An ended target gives the same result as no target: the default target and no watch list.
    EXPECT_EQ(read_u32(special(2) + CameraRecord::target), CameraGlobals::default_camera_target);
    EXPECT_EQ(read_u16(special(2) + CameraRecord::watch_list), 0xFFFFu);
}

TEST_F(Specials, AScriptedCameraTheLevelDoesNotHoldIsNotStarted) {
    plant_level({{.name = "CAM1"}});
    const std::vector<std::uint8_t> before = read_bytes(special(2), CameraRecord::size);
    ::testing::internal::CaptureStdout();
    // This text lies outside the level file and no planted entry has that name, so the lookup runs
    // through and finds nothing.
    set_args({0, name("NOWHERE")});
    call(func_80049F00);
    // Fetching the captured text also gives standard output back, so it comes before the
    // expectations that might need to report.
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "[aesk] func_80049F00: no level entry named \"NOWHERE\"; the scripted camera is not started\n");
    EXPECT_EQ(current(), preset(0));
    // A failed lookup has to be noticed before the slot is touched; a camera filled halfway would
    // differ here.
    EXPECT_EQ(read_bytes(special(2), CameraRecord::size), before);
}

TEST_F(Specials, AScriptedCameraWaitsForTheMissionsEndCode) {
    plant_level({{.name = "CAM1"}});
    // Codes 0 and 7 let the scripted camera start, while 1 and 5 leave the preset camera current.
    for (std::uint32_t code : {0u, 1u, 5u, 7u}) {
        // Made current again on each pass because code 0 has already switched to the scripted
        // camera.
        make_current(preset(0));
        write_u32(CameraGlobals::mission_end_code, code);
        set_args({0, at["CAM1.name"]});
        call(func_80049F00);
        EXPECT_EQ(current(), code == 0 || code == 7 ? special(2) : preset(0)) << code;
    }
}

TEST_F(Specials, WithTheTrackingFlagTheScriptedCameraLooksAtTheTrackedObject) {
    plant_level({{.name = "CAM1"}});
    write_u16(CameraGlobals::camera_target_handle, task_with_object(tracked));
    write_u8(CameraGlobals::camera_tracking_flag, 1);
    watch("func_80046450", special(2));
    // No entry has this name, yet the camera starts: with the tracking flag set it is aimed at the
    // tracked object instead of being placed by an entry.
    set_args({0, name("ANY")});
    call(func_80049F00);
    const std::uint32_t s = special(2);
    EXPECT_EQ(current(), s);
    EXPECT_EQ(read_u32(s + CameraRecord::target), tracked + CameraObject::matrix);
    // The time comes from the look-at camera's constant, not from an entry's duration, which is 0
    // in the planted level.
    EXPECT_EQ(watched.f(CameraRecord::switch_time), D::look_at_time);
    EXPECT_EQ(watched.u16(CameraRecord::flags), 0x33u);
    // The name's address is still recorded, so the switch at the end of this camera can refer to
    // it.
    EXPECT_EQ(read_u32(s + CameraRecord::switch_name), CameraTest::name_at);
}

// ---- the end and the fallback ----

struct EndCase {
    const char* name;
    std::vector<CameraTest::LevelEntry> level;
    const char* ending;  // nullptr: a0 of 0
    std::uint32_t events;
    // If true, the word for the next camera must hold the address of the follow-up text; otherwise
    // it must keep its planted mark.
    bool posts_name;
    // Names of the logged calls in order, so an empty list means that none was made.
    std::vector<std::string> calls;
};
void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

class End : public Specials, public ::testing::WithParamInterface<EndCase> {};

TEST_P(End, PostsTheEndOrTheNextCamera) {
    const EndCase& k = GetParam();
    plant_level(k.level);
    const std::uint32_t task = create(3);
    // Each case begins with a watch list on the current camera, because ending must free it
    // whatever the follow-up turns out to be.
    const std::uint32_t list = call_v0(func_80037558, {none, task});
    write_u16(preset(0) + CameraRecord::watch_list, list);
    // A mark that is no address in game memory, so an untouched word can be told from a posted
    // name.
    write_u32(CameraGlobals::scripted_camera_name, 0x11);
    set_vec(player + ObjectStateRecord::position, glm::dvec3(1, 2, 3));
    // Clears what planting the level and creating the task may have logged, so the comparison sees
    // the calls of the ending alone.
    stand_ins.clear();
    // Chooses the argument in three ways: 0 for no name, the level's own text if the entry exists,
    // and otherwise a text outside the level. "A" thus passes the address in the level, while
    // "GONE" is written to the separate buffer.
    set_args({0, k.ending ? (at.count(std::string(k.ending) + ".name") ? at[std::string(k.ending) + ".name"] : name(k.ending)) : 0u});
    call(func_8004A23C);
    EXPECT_EQ(read_u32(CameraGlobals::mission_event_flags), k.events);
    EXPECT_EQ(read_u32(CameraGlobals::scripted_camera_name), k.posts_name ? at[std::string(k.ending) + ".follow"] : 0x11u);
    EXPECT_EQ(read_u16(preset(0) + CameraRecord::watch_list), 0xFFFFu);
    const auto free_chain = chain(free_head());
    EXPECT_EQ(std::count(free_chain.begin(), free_chain.end(), list), 1);
    EXPECT_EQ(calls(), k.calls);
    // One case has an entry named POINT, and there the player is moved to its position (7, 8, 9);
    // elsewhere the planted (1, 2, 3) must survive.
    if (k.ending && at.count("POINT")) {
        EXPECT_EQ(vec(player + ObjectStateRecord::position), glm::dvec3(7, 8, 9));
    } else {
        EXPECT_EQ(vec(player + ObjectStateRecord::position), glm::dvec3(1, 2, 3));
    }
}

using E = CameraTest::LevelEntry;
constexpr std::uint32_t ended = CameraGlobals::event_scripted_ended, next = CameraGlobals::event_scripted_camera;
// Apart from a follow-up that names a camera, each case ends the scripted sequence, including
// names that cannot be resolved. The last case keeps a valid "B" in the level but gives an offset
// of 0x100000 bytes, far past the end of the small planted file, so the offset and not the text
// decides.
INSTANTIATE_TEST_SUITE_P(
    Cases, End,
    ::testing::Values(
        EndCase{"no_name", {}, nullptr, ended, false, {}},
        EndCase{"empty_follow_up", {E{.name = "A"}}, "A", ended, false, {}},
        EndCase{"dash_follow_up", {E{.name = "A", .follow = "-"}}, "A", ended, false, {}},
        EndCase{"next_camera", {E{.name = "A", .follow = "B"}, E{.name = "B", .kind = CameraEntry::kind_camera}}, "A", next, true, {}},
        EndCase{"point", {E{.name = "A", .follow = "POINT"}, E{.name = "POINT", .kind = CameraEntry::kind_point, .position = {7, 8, 9}}},
                "A", ended, false, {}},
        EndCase{"start", {E{.name = "A", .follow = "S"}, E{.name = "S", .kind = CameraEntry::kind_start}}, "A", ended, false,
                {"group_end", "start_position"}},
        EndCase{"other_kind", {E{.name = "A", .follow = "O"}, E{.name = "O", .kind = 5}}, "A", ended, false, {}},
        EndCase{"entry_missing", {E{.name = "A"}}, "GONE", ended, false, {}},
        EndCase{"follow_up_missing", {E{.name = "A", .follow = "GONE"}}, "A", ended, false, {}},
        EndCase{"follow_up_outside_the_level", {E{.name = "A", .follow = "B", .follow_offset = 0x100000}, E{.name = "B", .kind = 0x26}},
                "A", ended, false, {}}),
    [](const auto& info) { return info.param.name; });

TEST_F(Specials, TheStartHandOffSendsThePlayerToTheDefaultStart) {
    plant_level({E{.name = "A", .follow = "S"}, E{.name = "S", .kind = CameraEntry::kind_start}});
    set_args({0, at["A.name"]});
    call(func_8004A23C);
    // Asserted before the entries are indexed, since reading a log with fewer than two calls would
    // go out of bounds.
    ASSERT_EQ(stand_ins.log().size(), 2u);
    EXPECT_EQ(stand_ins.log()[0].a[0], 0u);
    // The second call gets the address of the start block inside the player's own record, followed
    // by 0.
    EXPECT_EQ(stand_ins.log()[1].a[0], player + ObjectStateRecord::start_block);
    EXPECT_EQ(stand_ins.log()[1].a[1], 0u);
}

TEST_F(Specials, TheFallbackIsRequestedOnlyWithoutAnEndCode) {
    // Compared as a plain word; no text is planted at this address.
    write_u32(CameraGlobals::fallback_camera_name, 0x80612345u);
    struct Case {
        std::uint32_t end_code, current;
        bool fires;
    };
    // Pairs an end code with a current camera. A preset or the tracking slot fires with code 0; a
    // non-zero code or special slot 1 holds the request back.
    for (const Case& c : {Case{0, preset(2), true}, Case{1, preset(2), false}, Case{0, special(1), false}, Case{0, special(3), true}}) {
        // The words are reset for each case, since a case that fires sets the event, the name and
        // the flag, which would make the next one appear to fire.
        write_u32(CameraGlobals::mission_end_code, c.end_code);
        write_u32(CameraGlobals::mission_event_flags, 0);
        write_u32(CameraGlobals::scripted_camera_name, 0);
        write_u8(CameraGlobals::camera_tracking_flag, 0);
        make_current(c.current);
        set_args({0});
        call(func_8004AA7C);
        EXPECT_EQ(read_u32(CameraGlobals::mission_event_flags), c.fires ? next : 0u) << c.end_code << " " << std::hex << c.current;
        EXPECT_EQ(read_u32(CameraGlobals::scripted_camera_name), c.fires ? 0x80612345u : 0u);
        // The flag was cleared just before the call, so a 1 here was set by the request itself.
        EXPECT_EQ(read_u8(CameraGlobals::camera_tracking_flag), c.fires ? 1u : 0u);
    }
}

}  // namespace
