// The view model task's frame and draw: the stick's sway with its double
// gates, clamps and decay, the countdown, the placement at the state matrix
// scaled and swayed, the craft offset, the five conditions of the draw, and
// the kick other code gives the sway.
#include "mission_hud/tests/view_model_fixture.h"

#include <cmath>
#include <glm/glm.hpp>

#include "records/mission_player_weapons.h"

namespace {

using namespace view_model_test;
using V = Values;

class Task : public ViewModelTest {};

// One frame of the sway: the buttons, stick and sway before it and the sway expected after it. The
// z before the frame is the same 7 in each row, so a z of 7 afterwards shows that the stick step
// did not run.
struct SwayCase {
    const char* what;
    std::uint16_t buttons;
    float sx, sy;
    float x0, y0;
    bool in_control;
    float x, y, z;  // after the frame
};

// These are neighbouring floats with the gate between them. 0.1f widened to double is slightly
// more than 0.1, so it passes the gate; a comparison done in float would see two equal values and
// reject it.
constexpr float below_gate = 0.099999994f;  // the float just below 0.1 as a double
constexpr float above_gate = 0.1f;          // the float just above it

TEST_F(Task, TheSwayFollowsTheStickWithinItsGatesAndDecays) {
    ASSERT_LT(double(below_gate), V::stick_gate);
    ASSERT_GT(double(above_gate), V::stick_gate);
    ASSERT_EQ(std::nextafter(below_gate, 1.0f), above_gate);
    // The expected values follow the update's order, the stick step first and the decay after it.
    // In the free row x goes 0.5 + 0.5 * 0.5 = 0.75 and then loses x_down, y goes 0.25 + 0.25 *
    // 0.5 = 0.375 and then loses y_down, and z is 3 * 0.5 = 1.5. A held button stops the x and y
    // steps but neither the decay nor z. The y clamp rows need a stick x of 0.5, because y moves
    // only when the stick's x passes the gate.
    const SwayCase cases[] = {
        {"map entry 3 held", 0x0010, 0.5f, 0.5f, 0.5f, 0.25f, true, 0.5f - V::x_down, 0.25f - V::y_down, 1.5f},
        {"map entry 16 held", 0x2000, 0.5f, 0.5f, 0.5f, 0.25f, true, 0.5f - V::x_down, 0.25f - V::y_down, 1.5f},
        {"free", 0x0001, 0.5f, 0.5f, 0.5f, 0.25f, true, 0.75f - V::x_down, 0.375f - V::y_down, 1.5f},
        {"just below the gate", 0, below_gate, 0.0f, 1.0f, 0.0f, true, 1.0f - V::x_down, 0.0f, 0.0f},
        {"just above the gate", 0, above_gate, 0.0f, 1.0f, 0.0f, true, (1.0f + above_gate * V::x_gain) - V::x_down, 0.0f, 0.0f},
        {"just above, negative", 0, -above_gate, 0.0f, 1.0f, 0.0f, true, (1.0f - above_gate * V::x_gain) - V::x_down, 0.0f, 0.0f},
        {"x snaps high", 0, 1.0f, 0.0f, 1.75f, 0.0f, true, V::x_high - V::x_down, 0.0f, 0.0f},
        {"x snaps low", 0, -1.0f, 0.0f, -1.75f, 0.0f, true, V::x_low + V::x_up, 0.0f, 0.0f},
        {"x past its limit stays", 0, 1.0f, 0.0f, 2.5f, 0.0f, true, 2.5f - V::x_down, 0.0f, 0.0f},
        {"y clamps high", 0, 0.5f, 1.0f, 0.0f, 0.875f, true, 0.25f - V::x_down, V::y_high - V::y_down, 3.0f},
        {"y clamps low", 0, 0.5f, -1.0f, 0.0f, -0.875f, true, 0.25f - V::x_down, V::y_low + V::y_up, -3.0f},
        {"decay crossing zero stops there", 0, 0.0f, 0.0f, 0.03125f, -0.03125f, true, 0.0f, 0.0f, 0.0f},
        {"decay from below crossing zero", 0, 0.0f, 0.0f, -0.0625f, 0.015625f, true, 0.0f, 0.0f, 0.0f},
        {"out of control keeps everything", 0, 1.0f, 1.0f, 0.5f, 0.25f, false, 0.5f, 0.25f, 7.0f},
    };
    for (const SwayCase& c : cases) {
        SCOPED_TRACE(c.what);
        write_u16(CameraGlobals::player_buttons_table + PadCopy::buttons, c.buttons);
        // This one flag decides whether the stick step, the decay and the countdown run at all.
        write_u16(record + S::camera_flags, c.in_control ? S::camera_buttons_allowed : 0);
        stick(c.sx, c.sy);
        sway(c.x0, c.y0, 7.0f);
        write_float(block + B::countdown, 0.5f);
        update(0.25f);
        const auto s = sway();
        // Exact equality works because the table builds its values with the same float operations
        // in the same order as the update.
        EXPECT_EQ(s[0], c.x);
        EXPECT_EQ(s[1], c.y);
        EXPECT_EQ(s[2], c.z);
        // The countdown runs in control, else it is held at 0.
        const float countdown = c.in_control ? 0.25f : 0.0f;
        EXPECT_EQ(read_float(block + B::countdown), countdown);
        // The published copy has to match the block after the step, not the value that the update
        // publishes when it begins.
        EXPECT_EQ(read_float(D::countdown), countdown);
    }
}

TEST_F(Task, TheCountdownStopsAtZeroAndIsPublished) {
    // 0.1 - 0.25 is below zero and must be stored as 0. Reading the word as an integer also rules
    // out a negative zero.
    write_float(block + B::countdown, 0.1f);
    update(0.25f);
    EXPECT_EQ(read_u32(block + B::countdown), 0u);
    EXPECT_EQ(read_u32(D::countdown), 0u);
    // 3 - 1 leaves 2, which the reader returns in f0. This needs the record in control, since
    // otherwise the update would hold the countdown at 0.
    write_float(block + B::countdown, 3.0f);
    update(1.0f);
    set_args({});
    call_game(ovl0_func_800B8AF4);
    EXPECT_EQ(f0(), 2.0f);
}

// Takes the nine rotation numbers out of a row by row 4x3 matrix and leaves its last three, the
// translation, to the caller. glm indexes the column first, hence the swapped subscripts.
glm::mat3 rotation_of(const std::array<float, 12>& e) {
    glm::mat3 a;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) a[j][i] = e[3 * i + j];  // row i, column j
    return a;
}

TEST_F(Task, TheModelSitsAtTheStateMatrixScaledWithItsSwayAsTranslation) {
    const float c = std::cos(0.5f), s_ = std::sin(0.5f);
    // A turn of 0.5 radians about y with a translation, so that a transposed matrix or a sway
    // added without the rotation gives different numbers.
    const std::array<float, 12> m = {c, 0, s_, 0, 1, 0, -s_, 0, c, 100.0f, -20.0f, 30.0f};
    for (const std::uint32_t t : {1u, 5u}) {
        SCOPED_TRACE(t);
        write_u32(record + S::lookup_value, t);
        set_matrix(record + S::matrix, m);
        write_float(D::scale(t), 2.0f);
        const float offset[3] = {1.5f, 0.5f, -0.5f};
        for (std::uint32_t i = 0; i < 3; ++i) write_float(D::offset(t) + 4 * i, offset[i]);
        write_u16(record + S::camera_flags, 0);  // the sway is kept as it is
        sway(0.5f, -0.25f, 2.0f);
        update(0.0f);
        const glm::mat3 A = rotation_of(m);
        glm::vec3 T(m[9], m[10], m[11]);
        // The craft's offset is scaled before use: 2 * (1.5, 0.5, -0.5) is (3, 1, -1).
        const glm::vec3 o = 2.0f * glm::vec3(offset[0], offset[1], offset[2]);
        // Only the offset craft is moved, and only by the x part, along the matrix's own first
        // axis.
        if (t == D::offset_craft) T = A * glm::vec3(o.x, 0, 0) + T;
        const glm::mat3 expected = A * glm::mat3(2.0f);
        // The sway goes through the unscaled rotation. With the scale of 2 included, the model
        // would swing twice as far.
        const glm::vec3 p = A * glm::vec3(0.5f, -0.25f, 2.0f) + T;
        const auto got = matrix(instance + ModelInstance::matrix);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) EXPECT_NEAR(got[3 * i + j], expected[j][i], 1e-5f) << i << j;
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[9 + i], p[i], 1e-4f) << i;
        // The craft offset goes to the first camera of the view.
        const std::uint32_t cam = PresetCameraBank::at(0, 0) + CameraRecord::offset;
        // The camera's x is the scaled offset itself, 3. Its y and z are the camera's kept offsets
        // less the scaled ones: 4 - 1 = 3 and 8 - (-1) = 9.
        EXPECT_EQ(read_float(cam), o.x);
        EXPECT_EQ(read_float(cam + 4), 4.0f - o.y);
        EXPECT_EQ(read_float(cam + 8), 8.0f - o.z);
    }
}

// The state before one draw message and whether the model should reach the list. The countdown is
// given as bits so that a row can hold negative zero or the smallest value above zero.
struct DrawCase {
    const char* what;
    std::uint16_t mode;
    bool option, hidden;
    std::uint32_t countdown_bits;
    bool impact_mode, uses_left, in_control;
    bool drawn;
};

TEST_F(Task, TheModelIsDrawnOnlyWhenAllFiveConditionsHold) {
    // The first row passes every condition, and the single failures after it change one thing
    // each. The two readers hold the model back only when both answer yes and the craft is in
    // control, so each of those three parts has a row where it alone is missing.
    const DrawCase cases[] = {
        {"all pass", 3, true, false, 0, false, false, true, true},
        {"countdown -0", 3, true, false, 0x80000000u, false, false, true, true},
        {"countdown tiny", 3, true, false, 0x00000001u, false, false, true, false},
        {"view mode 2", 2, true, false, 0, false, false, true, false},
        {"option off", 3, false, false, 0, false, false, true, false},
        {"hidden", 3, true, true, 0, false, false, true, false},
        {"both readers, in control", 3, true, false, 0, true, true, true, false},
        {"both readers, out of control", 3, true, false, 0, true, true, false, true},
        {"only the first reader", 3, true, false, 0, true, false, true, true},
        {"only the second reader", 3, true, false, 0, false, true, true, true},
    };
    const std::uint32_t node = instance + ModelInstance::parts;
    for (const DrawCase& c : cases) {
        SCOPED_TRACE(c.what);
        write_u16(camera + CameraRecord::mode, c.mode);
        write_u32(ProgressRecord::address + ProgressRecord::unlock_flag_word, c.option ? D::shown_option : 0);
        write_u16(record + S::camera_flags,
                  std::uint16_t((c.hidden ? S::control_hidden : 0) | (c.in_control ? S::camera_buttons_allowed : 0)));
        write_u32(block + B::countdown, c.countdown_bits);
        write_u8(WeaponAimRecord::at(0) + WeaponAimRecord::mode, c.impact_mode ? WeaponAimRecord::mode_impact : 1);
        write_u8(WeaponAimRecord::at(0) + WeaponAimRecord::state, 1);
        write_u8(WeaponAimRecord::at(0) + WeaponAimRecord::uses, c.uses_left ? 3 : 0);
        // The context holds the address of the list head, and the head holds the first node, so a
        // push has to go through both.
        write_u32(draw + ViewDrawContext::view_model_list, list_head);
        write_u32(list_head, old_head);
        write_u32(old_head + ModelNode::previous, 0);
        // Marker values: a draw that is refused must leave the published pair and the node's link
        // exactly as they are here.
        write_u32(D::pass_a, 0xAAAAAAAAu);
        write_u32(D::pass_b, 0xBBBBBBBBu);
        write_u32(node + ModelNode::next, 0x55555555u);
        message(4, draw);
        if (c.drawn) {
            // The part goes to the front of the list: the head names it, it points on to the old
            // first node, and that node points back to it.
            EXPECT_EQ(read_u32(list_head), node);
            EXPECT_EQ(read_u32(node + ModelNode::next), old_head);
            EXPECT_EQ(read_u32(old_head + ModelNode::previous), node);
            EXPECT_EQ(read_float(D::pass_a), 10.0f + lit_craft);
            EXPECT_EQ(read_float(D::pass_b), 20.0f + lit_craft);
        } else {
            EXPECT_EQ(read_u32(list_head), old_head);
            EXPECT_EQ(read_u32(node + ModelNode::next), 0x55555555u);
            EXPECT_EQ(read_u32(D::pass_a), 0xAAAAAAAAu);
            EXPECT_EQ(read_u32(D::pass_b), 0xBBBBBBBBu);
        }
        // The engine's pass reads the published pair through the reader.
        set_args({argument, argument + 4});
        // The reader is called in refused rows too, where it must return the markers, since it
        // copies whatever was published last.
        call_game(ovl0_func_800B89E8);
        EXPECT_EQ(read_u32(argument), read_u32(D::pass_a));
        EXPECT_EQ(read_u32(argument + 4), read_u32(D::pass_b));
    }
}

struct KickCase {
    float dx, dy, dz;  // the direction; forward +z, up by up_y
    float up_y;
    float x, y;        // the sway after, from 0
};

TEST_F(Task, TheKickSwaysByTheSidesOfTheDirection) {
    const std::uint32_t handle = create(100);
    const std::uint32_t task = record_of(handle);
    write_u32(task + GameTaskRecord::data, block);
    keep_heap_use();
    // The kick finds the sway through a chain that must be complete: object index, state record,
    // task handle, task record, block.
    write_u16(record + S::craft_task, std::uint16_t(handle));
    const std::uint32_t object = record + S::start_block;
    write_u32(object + S::in_state(S::object_index), 0);
    write_float(object + S::in_state(S::forward), 0.0f);
    write_float(object + S::in_state(S::forward) + 4, 0.0f);
    write_float(object + S::in_state(S::forward) + 8, 1.0f);
    // In the first row the dot product with forward (0, 0, 1) is 1, so x loses kick_ahead, and
    // both y values are positive, so y gains kick_same. Both tests are strict, which is why a zero
    // dot product falls to the behind side and a zero y to the across side.
    const KickCase cases[] = {
        {0, 1, 1, 1, -V::kick_ahead, V::kick_same},       // ahead; both up
        {0, 1, -1, 1, V::kick_behind, V::kick_same},      // behind
        {0, 0, 0, 1, V::kick_behind, -V::kick_across},    // dot 0 counts as behind; y 0 is no side
        {0, -1, 1, -1, -V::kick_ahead, V::kick_same},     // both down
        {0, 1, 1, -1, -V::kick_ahead, -V::kick_across},   // across
        {0, -1, 1, 1, -V::kick_ahead, -V::kick_across},   // across the other way
        {0, 1, 0, 0, V::kick_behind, -V::kick_across},    // up flat
    };
    const std::uint32_t direction = argument;
    for (const KickCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy << "," << c.dz << " up " << c.up_y);
        write_float(object + S::in_state(S::up) + 4, c.up_y);
        write_float(direction, c.dx);
        write_float(direction + 4, c.dy);
        write_float(direction + 8, c.dz);
        // The sway starts from 0 in each row, so the result is the kick alone.
        sway(0.0f, 0.0f, 0.0f);
        set_args({object, direction});
        call_game(ovl0_func_800B88C4);
        EXPECT_EQ(sway()[0], c.x);
        EXPECT_EQ(sway()[1], c.y);
    }
}

TEST_F(Task, TheMatrixCopyAndThePartFinderUseTheCurrentBlock) {
    add_part(0, "lamp0r");
    set_matrix(instance + ModelInstance::matrix, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    set_args({argument});
    call_game(ovl0_func_800B8B30);
    EXPECT_EQ(matrix(argument), (std::array<float, 12>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    write_cstring(argument + 0x40, "lamp0r");
    set_args({argument + 0x40});
    call_game(ovl0_func_800B8B04);
    // The finder takes no block or instance as argument; it searches the model of the current
    // block. A name that is not there gives 0, which the light set-up relies on.
    EXPECT_EQ(v0(), names);
    write_cstring(argument + 0x40, "nolamp");
    set_args({argument + 0x40});
    call_game(ovl0_func_800B8B04);
    EXPECT_EQ(v0(), 0u);
}

}  // namespace
