// Camera records written by overlays and mods that point outside RDRAM, or
// name no task slot, stop with one line naming the routine, never a host
// fault; NaNs in positions, angles and steps run through.
#include "camera/tests/camera_fixture.h"

#include <cmath>
#include <functional>
#include <limits>

namespace {

using namespace camera_test;

// One stop to provoke. The plant, when not null, spoils the records first; args are then loaded
// into the argument registers, and message is a regular expression searched for in the output. A
// pattern that opens with ^ and ends with a newline and $ demands that the line be the whole
// output, while one without ^ leaves room for the [aesk] tag in front.
struct StopCase {
    const char* name;
    std::function<void(CameraTest&)> plant;
    GeneratedFunction* routine;
    std::vector<std::uint32_t> args;
    const char* message;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// StopCase. Without it a failure would show the parameter as raw bytes instead of its name.
void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

// The using declarations make fixture helpers public. The plants are lambdas outside the class, so
// they can reach these helpers only through this type, by way of as().
class Stops : public CameraTest, public ::testing::WithParamInterface<StopCase> {
public:
    using CameraTest::set_flags;
    using CameraTest::set_kind;
    using CameraTest::write_u16;
    using CameraTest::write_u32;
    using CameraTest::make_current;
    // The returned handle matters: the tracked-object case passes a fixed handle in its args and
    // checks that this call yields the same one.
    std::uint32_t create_task() { return create(3); }
    std::uint32_t record(std::uint32_t h) const { return record_of(h); }
};

TEST_P(Stops, WithOneLineNamingTheRoutine) {
    const StopCase& k = GetParam();
    // The statement runs in a child process, so spoiled memory does not reach the next case.
    // EXPECT_EXIT matches stderr alone, hence the redirection of stdout before anything is
    // printed. The plant comes before the register loading, so that whatever it does to the
    // argument registers is overwritten. Exit code 1 is required: a death by signal, such as a
    // segmentation fault, fails the case even if the message was printed.
    EXPECT_EXIT(
        {
            vantor::testing::send_stdout_to_stderr();
            if (k.plant) k.plant(*this);
            set_args({});
            for (std::size_t i = 0; i < k.args.size(); ++i) ctx.r[mips::a0 + static_cast<int>(i)] = mips::sx32(k.args[i]);
            ctx.f[12].fl = 0.02f;
            call(k.routine);
        },
        ::testing::ExitedWithCode(1), k.message);
}

// The downcast holds because the plants in the StopCase table are run by the Stops test body
// alone, which passes *this.
Stops& as(CameraTest& t) { return static_cast<Stops&>(t); }
// The good camera of the table. Where a case passes it, the address in the message has to come
// from the planted field or from another argument, not from the camera itself.
constexpr std::uint32_t cam = PresetCameraBank::at(0, 1);
// The step as raw bits. Under the o32 convention a float that follows an integer argument travels
// in an integer register, so func_800446B4 gets it in a1 and func_800455C8, which takes a view and
// a camera first, in a2. The test body also puts 0.02 in f12, where a float first argument
// belongs.
constexpr std::uint32_t dt_bits = 0x3CA3D70Au;  // 0.02

// The name in the message is that of the routine that makes the check, which may lie below the one
// called: func_8004A6AC with a bad description stops in func_80048540, and func_80049F00 with a
// bad name stops in func_8003EF00. Moving a check between caller and callee therefore changes the
// expected text. Index cases print the index itself, address cases the address reached.
INSTANTIATE_TEST_SUITE_P(
    Cases, Stops,
    ::testing::Values(
        StopCase{"camera_outside", nullptr, func_800446B4, {0x00001000u, dt_bits},
                 "^\\[aesk\\] func_800446B4: record outside RDRAM at 0x00001000\n$"},
        StopCase{"anchor_outside",
                 [](CameraTest& t) {
                     // The kind decides which pointers the placement follows, so it has to be set
                     // for the planted anchor to be read.
                     as(t).set_kind(cam, CameraRecord::kind_attached, 1);
                     // This lies 16 bytes below 0x80000000. A matrix here would start outside
                     // RDRAM, yet its translation at offset 36 would fall at 0x80000014, inside
                     // it. The message gives the start of the record, not the first word that
                     // happens to be read.
                     as(t).write_u32(cam + CameraRecord::anchor, 0x7FFFFFF0u);
                 },
                 func_800446B4, {cam, dt_bits}, "^\\[aesk\\] func_800446B4: record outside RDRAM at 0x7FFFFFF0\n$"},
        StopCase{"chase_anchor_at_the_top_of_rdram",
                 [](CameraTest& t) {
                     as(t).set_kind(cam, CameraRecord::kind_chase, 1);
                     // This address has the segment bits of an ordinary cached address, so looking
                     // at the top bits alone would accept it. It has to be held against the size
                     // of RDRAM, which ends far lower.
                     as(t).write_u32(cam + CameraRecord::anchor, 0x9FFFFFF0u);
                 },
                 func_800446B4, {cam, dt_bits}, "func_800446B4: record outside RDRAM at 0x9FFFFFF0\n$"},
        StopCase{"angle_source_outside",
                 [](CameraTest& t) {
                     as(t).set_kind(cam, CameraRecord::kind_attached, 1);
                     // The anchor is valid here, so the stop can come only from the angle source
                     // planted next.
                     as(t).write_u32(cam + CameraRecord::anchor, CameraTest::anchor_at);
                     as(t).write_u32(cam + CameraRecord::angle_source, 0x00000010u);
                 },
                 func_800446B4, {cam, dt_bits}, "func_800446B4: record outside RDRAM at 0x00000010\n$"},
        StopCase{"blend_source_outside",
                 [](CameraTest& t) {
                     // Mode 1 reaches the blend source through the placement routine; the
                     // aimed-blend case further down uses mode 0 and reaches it through
                     // func_800455C8.
                     as(t).set_kind(cam, CameraRecord::kind_blend, 1);
                     as(t).write_u32(cam + CameraRecord::blend_source, 0x12345678u);
                 },
                 func_800446B4, {cam, dt_bits}, "func_800446B4: record outside RDRAM at 0x12345678\n$"},
        StopCase{"target_outside_for_the_leash",
                 [](CameraTest& t) {
                     // With this flag the leash follows the target pointer. A null target does not
                     // count as "no target" here: it stops and is reported as 0x00000000.
                     as(t).set_flags(cam, CameraRecord::flag_anchor_side);
                     as(t).write_u32(cam + CameraRecord::target, 0x00000000u);
                 },
                 func_800446B4, {cam, dt_bits}, "func_800446B4: record outside RDRAM at 0x00000000\n$"},
        StopCase{"orbit_target_outside",
                 [](CameraTest& t) { as(t).write_u32(cam + CameraRecord::target, 0xFFFFFFF0u); },
                 func_80044468, {cam, dt_bits}, "func_80044468: record outside RDRAM at 0xFFFFFFF0\n$"},
        StopCase{"view_index_past_rdram",
                 [](CameraTest& t) { as(t).write_u32(cam + CameraRecord::view, 0x00800000u); },
                 func_800440D0, {cam}, "^\\[aesk\\] func_800440D0: record outside RDRAM at 0x221298E8\n$"},
        StopCase{"line_of_sight_player_past_rdram",
                 [](CameraTest& t) {
                     // The view index is scaled and added in 32 bits, so a large one wraps. The
                     // two addresses pinned elsewhere fit a stride of 0x144 from 0x801298E8: index
                     // 0x00100000 gives 0x945298E8, and 0x00800000 gives 0xA2000000 more than the
                     // base, cut to 0x221298E8. This case pins no address, just the routine's
                     // name.
                     as(t).write_u32(cam + CameraRecord::view, 0x00C00000u);
                     // 1.0 in the first element of the target's matrix.
                     as(t).write_u32(CameraTest::target_at, 0x3F800000u);
                     as(t).write_u32(cam + CameraRecord::target, CameraTest::target_at);
                     // Off to the side of the target, far above the ground:
                     // the sight line reaches the objects.
                     as(t).write_u32(cam + CameraRecord::position, 0x40A00000u);
                     // 0x40A00000 is 5.0, so the first and third coordinates are moved and the
                     // second, at offset 4, keeps the value it had.
                     as(t).write_u32(cam + CameraRecord::position + 8, 0x40A00000u);
                 },
                 func_80045038, {cam, dt_bits}, "func_80045038: record outside RDRAM at"},
        StopCase{"reset_of_a_view_past_rdram", nullptr, func_80047F7C, {0x00800000u},
                 "^\\[aesk\\] func_80047F7C: record outside RDRAM at 0x221298E8\n$"},
        StopCase{"switch_to_a_slot_past_rdram", nullptr, func_80046230, {0, 0x01000000u, 0},
                 "func_80046230: record outside RDRAM at 0x78128E38\n$"},
        StopCase{"switch_from_a_current_camera_outside",
                 [](CameraTest& t) { as(t).write_u32(CameraViewRecord::address + CameraViewRecord::current_camera, 0x00000004u); },
                 func_80046450, {0, 1, 1}, "func_80046450: record outside RDRAM at 0x00000004\n$"},
        StopCase{"watch_list_outside_the_slot_table",
                 [](CameraTest& t) {
                     // The driver aims cameras whose in-use bit is set, so the bad list has to sit
                     // on one of those.
                     as(t).set_flags(cam, CameraRecord::flag_in_use);
                     // A watch list is a task slot index, not an address, and 0xFFFF stands for
                     // none. 3000 is neither none nor a slot of the table, and the message prints
                     // it as 0x00000BB8.
                     as(t).write_u16(cam + CameraRecord::watch_list, 3000);
                 },
                 func_80046D90, {}, "^\\[aesk\\] func_80046D90: camera watch list names no task slot: 0x00000BB8\n$"},
        StopCase{"current_camera_outside_for_the_driver",
                 [](CameraTest& t) { as(t).make_current(0x00000100u); },
                 func_80046D90, {}, "func_80046D90: record outside RDRAM at 0x00000100\n$"},
        StopCase{"primary_view_outside",
                 [](CameraTest& t) { as(t).write_u32(CameraGlobals::primary_view_pointer, 0x40000000u); },
                 func_8004ABF0, {}, "func_8004ABF0: record outside RDRAM at 0x40000000\n$"},
        StopCase{"view_record_outside", nullptr, func_8004A70C, {0x00000000u, cam},
                 "func_8004A70C: record outside RDRAM at 0x00000000\n$"},
        StopCase{"aimed_camera_outside", nullptr, func_800455C8, {CameraViewRecord::address, 0x00002000u, dt_bits},
                 "^\\[aesk\\] func_800455C8: record outside RDRAM at 0x00002000\n$"},
        StopCase{"aim_view_outside", nullptr, func_800455C8, {0x7FFFFF00u, cam, dt_bits},
                 "func_800455C8: record outside RDRAM at 0x7FFFFF00\n$"},
        StopCase{"aim_target_outside",
                 [](CameraTest& t) {
                     // The offset kind makes the aim read the target; view and camera are both
                     // valid in this case.
                     as(t).set_kind(cam, CameraRecord::kind_offset, 1);
                     as(t).write_u32(cam + CameraRecord::target, 0x7FFFFFF0u);
                 },
                 func_800455C8, {CameraViewRecord::address, cam, dt_bits}, "func_800455C8: record outside RDRAM at 0x7FFFFFF0\n$"},
        StopCase{"aimed_blend_source_outside",
                 [](CameraTest& t) {
                     as(t).set_kind(cam, CameraRecord::kind_blend, 0);
                     as(t).write_u32(cam + CameraRecord::blend_source, 0x00000100u);
                 },
                 func_800455C8, {CameraViewRecord::address, cam, dt_bits}, "func_800455C8: record outside RDRAM at 0x00000100\n$"},
        StopCase{"ended_blend_list_outside",
                 [](CameraTest& t) {
                     // Four fields work together here. Elapsed 2.0 over duration 1.0 gives a
                     // fraction of 2.0, past the end, so the aim finishes the blend and goes on to
                     // release its watch list. With elapsed below the duration the blend would
                     // still be running.
                     as(t).set_kind(cam, CameraRecord::kind_blend, 0);
                     as(t).write_u32(cam + CameraRecord::blend_elapsed, 0x40000000u);  // 2.0
                     as(t).write_u32(cam + CameraRecord::blend_duration, 0x3F800000u);
                     as(t).write_u16(cam + CameraRecord::watch_list, 3000);
                 },
                 func_800455C8, {CameraViewRecord::address, cam, dt_bits},
                 "func_800455C8: camera watch list names no task slot: 0x00000BB8\n$"},
        StopCase{"camera_set_past_the_limit_table",
                 [](CameraTest& t) {
                     // Cockpit mode sends the camera through the look-around, which takes its
                     // limits from a table indexed by the player's camera set.
                     as(t).set_kind(cam, 0, CameraRecord::mode_cockpit);
                     // The index comes from the player's state record, not from the camera, so the
                     // camera passed in is itself in order.
                     as(t).write_u16(ObjectStateRecord::at(0) + ObjectStateRecord::camera_set, 9);
                 },
                 func_80046670, {cam, dt_bits}, "func_80046670: camera set past the look-around limit table: 0x00000009\n$"},
        StopCase{"cockpit_anchor_outside",
                 [](CameraTest& t) {
                     as(t).set_kind(cam, 0, CameraRecord::mode_cockpit);
                     // The look-around depends on more than the mode: the camera is also made the
                     // view's current one and the player's camera buttons are allowed, so that the
                     // routine gets as far as the anchor.
                     as(t).make_current(cam);
                     as(t).write_u16(ObjectStateRecord::at(0) + ObjectStateRecord::camera_flags, ObjectStateRecord::camera_buttons_allowed);
                     as(t).write_u32(cam + CameraRecord::anchor, 0x7FFFFFF0u);
                 },
                 func_80046670, {cam, dt_bits}, "func_80046670: record outside RDRAM at 0x7FFFFFF0\n$"},
        StopCase{"look_camera_outside", nullptr, func_80046670, {0x00000040u, dt_bits},
                 "func_80046670: record outside RDRAM at 0x00000040\n$"},
        StopCase{"tuned_player_past_the_views", nullptr, func_80047084, {0x00100000u, 0, 0, 0},
                 "func_80047084: record outside RDRAM at 0x945298E8\n$"},
        StopCase{"placed_camera_outside", nullptr, func_8004A778, {0x00000200u, cam, cam},
                 "func_8004A778: record outside RDRAM at 0x00000200\n$"},
        StopCase{"placing_angles_outside", nullptr, func_8004A778, {cam, cam, 0x7FFFFFFCu},
                 "func_8004A778: record outside RDRAM at 0x7FFFFFFC\n$"},
        StopCase{"direction_output_outside", nullptr, func_8004ACB4, {cam, cam + 16, 0x00000010u, 0},
                 "func_8004ACB4: record outside RDRAM at 0x00000010\n$"},
        StopCase{"direction_point_outside", nullptr, func_8004ACB4, {0x00000020u, cam, cam, 0},
                 "func_8004ACB4: record outside RDRAM at 0x00000020\n$"},
        StopCase{"direction_matrix_outside", nullptr, func_8004A7E8, {cam, 0x7FFFFFE0u, cam, 0},
                 "func_8004A7E8: record outside RDRAM at 0x7FFFFFE0\n$"},
        StopCase{"camera_set_past_the_table", nullptr, func_8004A6AC, {0, 9},
                 "^\\[aesk\\] func_8004A6AC: camera set past the camera set table: 0x00000009\n$"},
        StopCase{"players_camera_set_past_the_table",
                 [](CameraTest& t) { as(t).write_u16(ObjectStateRecord::at(0) + ObjectStateRecord::camera_set, 12); },
                 func_8004A3B0, {0}, "func_8004A3B0: camera set past the camera set table: 0x0000000C\n$"},
        StopCase{"description_outside",
                 [](CameraTest& t) { as(t).write_u32(CameraGlobals::camera_set_table + 4, 0x00001000u); },
                 func_8004A6AC, {0, 1}, "func_80048540: record outside RDRAM at 0x00001000\n$"},
        StopCase{"description_running_off_rdram", nullptr, func_80048540, {0x807FFF00u, 0, 0, 0x3D400000u},
                 "func_80048540: record outside RDRAM at 0x807FFF00\n$"},
        StopCase{"cockpit_set_past_the_limit_table",
                 [](CameraTest& t) { as(t).write_u16(ObjectStateRecord::at(0) + ObjectStateRecord::camera_set, 9); },
                 func_8004A6AC, {0, 0}, "func_80048540: camera set past the look-around limit table: 0x00000009\n$"},
        StopCase{"camera_choice_past_the_presets",
                 [](CameraTest& t) { as(t).write_u32(ObjectStateRecord::at(0) + ObjectStateRecord::camera_choice, 6); },
                 func_800482DC, {0}, "func_800482DC: preset slot past the bank: 0x00000006\n$"},
        StopCase{"blend_view_past_rdram", nullptr, func_8004A8C4, {0x00100000u, cam, cam + CameraRecord::size, 0},
                 "func_8004A8C4: record outside RDRAM at"},
        StopCase{"blend_source_outside_rdram", nullptr, func_8004A8C4, {0, 0x00000300u, cam, 0},
                 "func_8004A8C4: record outside RDRAM at 0x00000300\n$"},
        StopCase{"orbit_object_outside", nullptr, func_80048958, {0x00000100u},
                 "func_80048958: record outside RDRAM at 0x00000100\n$"},
        StopCase{"spectator_view_past_rdram",
                 [](CameraTest& t) { as(t).write_u32(0x80620000u + CameraObject::view, 0x00800000u); },
                 func_80048CD0, {0x80620000u}, "func_80048CD0: record outside RDRAM at 0x221298E8\n$"},
        StopCase{"tracked_object_outside",
                 [](CameraTest& t) {
                     // The first task of a test takes handle 2, the one passed.
                     const std::uint32_t h = as(t).create_task();
                     // The args were fixed when the table was built, so the handle cannot be
                     // passed on from here. If it ever differs, abort ends the child by a signal,
                     // which is not exit code 1, and the case fails instead of testing another
                     // object.
                     if (h != 2) std::abort();
                     // The message shows 0x00000038 because the routine looks 0x28 bytes into the
                     // instance: 0x10 + 0x28 = 0x38. Here the address reported is that of the part
                     // used, not the planted pointer.
                     as(t).write_u32(as(t).record(h) + GameTaskRecord::instance, 0x00000010u);
                 },
                 func_8004975C, {0, 2}, "func_8004975C: record outside RDRAM at 0x00000038\n$"},
        StopCase{"anchor_matrix_outside",
                 [](CameraTest& t) {
                     // Writing the whole halfword leaves in-use as the single flag set on this
                     // special camera.
                     as(t).write_u16(CameraTest::special(3) + CameraRecord::flags, CameraRecord::flag_in_use);
                     as(t).write_u32(CameraTest::special(3) + CameraRecord::anchor, 0x00000400u);
                 },
                 func_80049590, {0}, "func_80049590: record outside RDRAM at 0x00000400\n$"},
        StopCase{"look_at_camera_outside", nullptr, func_80049C1C, {0, 0x00000500u},
                 "func_80049C1C: record outside RDRAM at 0x00000500\n$"},
        StopCase{"scripted_name_outside", nullptr, func_80049F00, {0, 0x00000600u}, "func_8003EF00: a name that leaves RDRAM at 0x00000600\n$"},
        StopCase{"ended_name_outside", nullptr, func_8004A23C, {0, 0x7FFFFFF0u}, "a name that leaves RDRAM at 0x7FFFFFF0\n$"},
        StopCase{"fallback_view_past_rdram", nullptr, func_8004AA7C, {0x00100000u}, "func_8004AA7C: record outside RDRAM at"}),
    [](const auto& info) { return info.param.name; });

// NaNs in what the records hold or in the step run through every routine
// and come out as NaNs where they went in.
struct NanCase {
    const char* name;
    // Takes the camera's address as well, since the test body picks the camera and gives it to the
    // plant.
    std::function<void(CameraTest&, std::uint32_t)> plant;
    bool hands_over = false;  // a NaN fraction is not below the end: the blend ends
};
void PrintTo(const NanCase& c, std::ostream* os) { *os << c.name; }

// Public access for the plants, in the same way as Stops.
class Nans : public CameraTest, public ::testing::WithParamInterface<NanCase> {
public:
    using CameraTest::set_field;
    using CameraTest::set_kind;
    using CameraTest::set_vec;
    using CameraTest::write_u32;
    using CameraTest::set_flags;
};

// The frames have to finish without a stop or a host fault, and the view must end on the expected
// camera. The values that come out are not compared here.
TEST_P(Nans, RunThroughAFrame) {
    const NanCase& k = GetParam();
    const std::uint32_t c = preset(1);
    // The line-of-sight flag is set as well, so the planted values also meet the sight check.
    set_flags(c, CameraRecord::flag_in_use | CameraRecord::flag_line_of_sight);
    write_u32(c + CameraRecord::anchor, anchor_at);
    write_u32(c + CameraRecord::target, target_at);
    // Anchor and target both start as identity matrices at the origin, which leaves the plant as
    // the source of the NaNs.
    for (std::uint32_t m : {anchor_at, target_at}) set_matrix(m, glm::dmat3(1), {0, 0, 0});
    make_current(c);
    // The plant runs last because some cases overwrite the kind or the anchor matrix set up above.
    k.plant(*this, c);
    // Three frames, so that whatever the first one stores is read back by the next two. The step
    // changes from 0.02 to 0.03 after the first, so a step remembered from that frame differs from
    // the later ones.
    for (int i = 0; i < 3; ++i) {
        ctx.f[12].fl = i == 0 ? 0.02f : 0.03f;
        call(func_8004ABF0);
    }
    // The destination is read from the record after the frames, because it is the blend itself
    // that makes it current.
    EXPECT_EQ(current(), k.hands_over ? read_u32(c + CameraRecord::blend_destination) : c);
}

// Being in the unnamed namespace, this name hides the nan function that <cmath> may put in the
// global one. The lambdas below can use it without a capture because it is not a local variable.
const float nan = std::numeric_limits<float>::quiet_NaN();
Nans& nans(CameraTest& t) { return static_cast<Nans&>(t); }

INSTANTIATE_TEST_SUITE_P(
    Cases, Nans,
    ::testing::Values(
        NanCase{"free_camera_angles", [](CameraTest& t, std::uint32_t c) { nans(t).set_vec(c + CameraRecord::angles, {nan, 1, nan}); }},
        NanCase{"chase_position",
                [](CameraTest& t, std::uint32_t c) {
                    nans(t).set_kind(c, CameraRecord::kind_chase, 1);
                    nans(t).set_vec(c + CameraRecord::position, {nan, 0, 0});
                }},
        NanCase{"chase_speed_and_gain",
                [](CameraTest& t, std::uint32_t c) {
                    nans(t).set_kind(c, CameraRecord::kind_chase, 1);
                    nans(t).set_field(c, CameraRecord::speed, nan);
                    nans(t).set_field(c, CameraRecord::gain, nan);
                    // The anchor is at the origin, so the chase starts 500 units away and has a
                    // distance to close with the NaN speed and gain.
                    nans(t).set_vec(c + CameraRecord::position, {0, 0, -500});
                }},
        NanCase{"blend_times",
                [](CameraTest& t, std::uint32_t c) {
                    nans(t).set_kind(c, CameraRecord::kind_blend, 1);
                    nans(t).set_field(c, CameraRecord::blend_delay, nan);
                    // NaN plus any step stays NaN, so later frames cannot bring the clock back to
                    // a number.
                    nans(t).set_field(c, CameraRecord::blend_elapsed, nan);
                },
                true},
        NanCase{"orbit_angles_and_radius",
                [](CameraTest& t, std::uint32_t c) {
                    // Kind 5 has no placement of its own, so the orbit mode is what uses the yaw
                    // and distance.
                    nans(t).set_kind(c, 5, CameraRecord::mode_orbit);
                    nans(t).set_field(c, CameraRecord::yaw, nan);
                    nans(t).set_field(c, CameraRecord::distance, nan);
                }},
        NanCase{"anchor_matrix",
                [](CameraTest& t, std::uint32_t c) {
                    nans(t).set_kind(c, CameraRecord::kind_attached, 1);
                    nans(t).set_vec(CameraTest::anchor_at, {nan, nan, nan});
                    // The translation starts at offset 36, after nine floats of rotation. Its
                    // middle component stays 0, so NaN and finite coordinates are mixed.
                    nans(t).set_vec(CameraTest::anchor_at + 36, {nan, 0, nan});
                }},
        NanCase{"clearance_and_view",
                [](CameraTest& t, std::uint32_t c) {
                    nans(t).set_field(c, CameraRecord::ground_clearance, nan);
                    // 0x7FC00000 is the bit pattern of a quiet NaN.
                    nans(t).write_u32(CameraViewRecord::address + CameraViewRecord::field_of_view, 0x7FC00000u);
                    // The height is an integer and cannot be a NaN; at zero, a ratio taken over it
                    // is not finite either.
                    nans(t).write_u32(CameraViewRecord::address + CameraViewRecord::height, 0);
                }}),
    [](const auto& info) { return info.param.name; });

TEST_F(CameraTest, ANanStepRunsThroughAFrame) {
    const std::uint32_t c = preset(1);
    set_flags(c, CameraRecord::flag_in_use);
    set_kind(c, CameraRecord::kind_chase, 1);
    write_u32(c + CameraRecord::anchor, anchor_at);
    // The anchor is 300 units along the third axis, which gives the chase somewhere to go.
    set_matrix(anchor_at, glm::dmat3(1), {0, 0, 300});
    make_current(c);
    ctx.f[12].fl = nan;
    call(func_8004ABF0);
    // NaN compares unequal even to itself, so this has to be isnan and not EXPECT_EQ.
    EXPECT_TRUE(std::isnan(field(c, CameraRecord::chase_step))) << "the first step seen";
}

}  // namespace
