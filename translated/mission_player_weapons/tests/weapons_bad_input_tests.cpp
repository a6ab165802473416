// The mode and uses come from saved data and the records from the craft's
// handlers: a slot index other than 0 or 1, a motion record, view block,
// overlay list or result address outside RDRAM, a view index past the
// views, and a lock-on group list without its end or naming no group head
// stop with one line naming the routine.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "aesk_testing/vantor/rdram_fixture.h"
#include "mission_player_weapons/tests/modes_fixture.h"
#include "records/math_records.h"

namespace {

using namespace weapons_testing;

// The first address after the 8 MB that begin at 0x80000000. Taking a little off it gives a record
// that starts inside memory and ends outside.
constexpr std::uint32_t past_rdram = 0x80800000u;

// Needed ahead of its definition because each depends on the other: the case's function takes a
// BadInput, and BadInput takes BadCase as its parameter type.
class BadInput;

// One bad input: run plants and calls inside the child process, and message is a regular
// expression, which is why the brackets in the texts below are escaped.
struct BadCase {
    const char* name;
    std::function<void(BadInput&)> run;
    const char* message;
};

// Lets gtest print a failing parameter by its name; without it the struct would be shown as raw
// bytes.
std::ostream& operator<<(std::ostream& out, const BadCase& b) { return out << b.name; }

// The helpers are made public here because the cases are lambdas outside the class and could not
// reach protected members.
class BadInput : public ModeTest, public ::testing::WithParamInterface<BadCase> {
public:
    using ModeTest::arm;
    using ModeTest::instance;
    using ModeTest::motion;
    using ModeTest::target;
    using WeaponTest::plant_model;
    using vantor::testing::RdramTest::write_cstring;
    using vantor::testing::RdramTest::call;
    using vantor::testing::RdramTest::set_args;
    using vantor::testing::RdramTest::write_u16;
    using vantor::testing::RdramTest::write_u32;
    static constexpr std::uint32_t view = scratch_start + 0x5000, draw = scratch_start + 0x5100;
    // The first four arguments go in registers, the time step as float bits, and the last three on
    // the stack. Only the result address has a default, so a case can spoil it alone.
    void mode_frame(std::uint32_t slot, std::uint32_t motion_at, bool trig, std::uint32_t result = released_target) {
        set_args({slot, std::bit_cast<std::uint32_t>(ModeValues::dt), motion_at, instance});
        set_stack_arg(0, trig ? 1 : 0);
        set_stack_arg(1, result);
        set_stack_arg(2, lock_owner);
        call(ovl0_func_800EE2E0);
    }
    void markers(std::uint32_t slot, std::uint32_t draw_at, std::uint32_t motion_at = motion) {
        set_args({slot, draw_at, motion_at});
        call(ovl0_func_800EEEDC);
    }
    // The stack words follow the order in which ovl0_func_800F00CC reads them: mode, part index,
    // target. Part and target stay 0, since the cases stop before either matters.
    void fire(std::uint32_t slot, std::uint32_t mode, std::uint32_t motion_at = motion) {
        set_args({slot, 0x21, motion_at, instance});
        set_stack_arg(0, mode);
        set_stack_arg(1, 0);
        set_stack_arg(2, 0);
        call(ovl0_func_800F00CC);
    }
    void choose() {
        set_args({motion, 0xFFFF, scratch_start + 0x3000, slot_at(0)});
        set_stack_arg(0, scratch_start + 0x3010);
        set_stack_arg(1, 0);
        call(ovl0_func_800EDE20);
    }
    // Builds the least that the marker routine needs to reach its list and camera: a 320 by 240
    // view, the draw word pointing at it, a camera record and marks_shown set. A case that spoils
    // one of these must do so after this call, or its value is overwritten.
    void plant_view(std::uint32_t head) {
        write_u32(view + view_record::selector1_objects, head);
        write_u32(view + view_record::aspect_numerator, 320);
        write_u32(view + view_record::aspect_denominator, 240);
        write_u32(draw, view);
        write_u32(CameraViewRecord::at(0) + CameraViewRecord::current_camera, scratch_start + 0x5200);
        write_u16(scratch_start + 0x5200 + CameraRecord::mode, 0);
        write_u8(slot_at(0) + R::marks_shown, 1);
    }
};

TEST_P(BadInput, StopsWithOneLine) {
    // In this style the child starts the test program afresh and runs the test up to the
    // statement, instead of going on from a fork of a process that may have threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const BadCase& b = GetParam();
    // The death test matches the child's stderr only, so stdout is sent there first. The exit code
    // must be 1 as well, so a crash with the right text would still fail.
    EXPECT_EXIT(
        {
            vantor::testing::send_stdout_to_stderr();
            b.run(*this);
        },
        ::testing::ExitedWithCode(1), b.message);
}

// Each expected text starts with the routine's name, so a case fails if another routine stops
// first on the same input.
INSTANTIATE_TEST_SUITE_P(
    Records, BadInput,
    ::testing::Values(
        BadCase{"mode_slot", [](BadInput& t) { t.mode_frame(2, BadInput::motion, true); },
                "\\[aesk\\] ovl0_func_800EE2E0: a weapon slot other than 0 or 1: 0x00000002"},
        BadCase{"mode_motion", [](BadInput& t) { t.mode_frame(0, past_rdram - 8, true); },
                "\\[aesk\\] ovl0_func_800EE2E0: record outside RDRAM at 0x807FFFF8"},
        BadCase{"released_target_address",
                [](BadInput& t) {
                    // Ten held frames use the good default address, so the lock-on gets going
                    // normally; only the release and the press after it carry the bad one.
                    t.target(0, {0, 0, 100});
                    t.arm(0, R::mode_lock_on, 255);
                    for (int i = 0; i < 10; ++i) t.mode_frame(0, BadInput::motion, true);
                    t.mode_frame(0, BadInput::motion, false, past_rdram);
                    t.mode_frame(0, BadInput::motion, true, past_rdram);
                },
                "\\[aesk\\] ovl0_func_800EE2E0: record outside RDRAM at 0x80800000"},
        BadCase{"markers_slot", [](BadInput& t) { t.markers(7, BadInput::draw); },
                "\\[aesk\\] ovl0_func_800EEEDC: a weapon slot other than 0 or 1: 0x00000007"},
        BadCase{"markers_draw_argument", [](BadInput& t) { t.markers(0, past_rdram); },
                "\\[aesk\\] ovl0_func_800EEEDC: record outside RDRAM at 0x80800000"},
        BadCase{"markers_view_block",
                [](BadInput& t) {
                    t.plant_view(0);
                    // Replaces the address that plant_view stored. 0x80800000 - 0x20 = 0x807FFFE0
                    // lies inside memory, but the view block is longer than 0x20 bytes and runs
                    // past the end.
                    t.write_u32(BadInput::draw, past_rdram - 0x20);
                    t.markers(0, BadInput::draw);
                },
                "\\[aesk\\] ovl0_func_800EEEDC: record outside RDRAM at 0x807FFFE0"},
        BadCase{"markers_list_head",
                [](BadInput& t) {
                    // A bad head is noticed only when a mark is linked, because that is when the
                    // old head's previous field has to be written.
                    t.plant_view(past_rdram);
                    t.markers(0, BadInput::draw);
                },
                "\\[aesk\\] ovl0_func_800EEEDC: record outside RDRAM at 0x80800000"},
        BadCase{"markers_camera",
                [](BadInput& t) {
                    t.plant_view(0);
                    // The view stays good here; the stop comes from the camera check made while
                    // the aiming marks are placed.
                    t.write_u32(CameraViewRecord::at(0) + CameraViewRecord::current_camera, past_rdram);
                    t.markers(0, BadInput::draw);
                },
                "\\[aesk\\] ovl0_func_800EEEDC: record outside RDRAM at 0x80800000"},
        BadCase{"fire_slot", [](BadInput& t) { t.fire(3, R::mode_single); },
                "\\[aesk\\] ovl0_func_800F00CC: a weapon slot other than 0 or 1: 0x00000003"},
        BadCase{"fire_motion", [](BadInput& t) { t.fire(0, R::mode_single, past_rdram); },
                "\\[aesk\\] ovl0_func_800F00CC: record outside RDRAM at 0x80800000"},
        BadCase{"fire_view_index",
                [](BadInput& t) {
                    // The launch point is looked up before the view index is used, so the model
                    // needs a point with the name planted as the launch part.
                    t.plant_model(BadInput::instance, MissionTest::scratch_start + 0x1300, MissionTest::scratch_start + 0x1400, 0.0f, {"gun"});
                    t.write_cstring(WeaponFireData::launch_part, "gun");
                    // Only the charge shot reads this index. Multiplied by the view record's size
                    // it leaves memory, and the message ends at 0x because the exact address
                    // depends on that size.
                    t.write_u32(ObjectStateRecord::at(0) + ObjectStateRecord::object_index, 100000);
                    t.fire(0, R::mode_charge);
                },
                "\\[aesk\\] ovl0_func_800F00CC: record outside RDRAM at 0x"},
        BadCase{"group_list_without_end",
                [](BadInput& t) {
                    // Fills as many entries as the routine's limit allows with an ordinary group
                    // number, so no end mark turns up within it.
                    for (std::uint32_t i = 0; i < WeaponModeData::lock_group_limit; ++i)
                        t.write_u16(WeaponModeData::lock_groups + 2 * i, 3);
                    t.choose();
                },
                "\\[aesk\\] ovl0_func_800EDE20: a lock-on group list without its end, at 0x800FD0A4"},
        BadCase{"group_past_the_heads",
                [](BadInput& t) {
                    // A single entry is enough, as it is the first one read; 40 appears in the
                    // message as 0x28.
                    t.write_u16(WeaponModeData::lock_groups, 40);
                    t.choose();
                },
                "\\[aesk\\] ovl0_func_800EDE20: a lock-on group past the group heads: 0x00000028"},
        BadCase{"impact_point_address",
                [](BadInput& t) {
                    t.set_args({past_rdram, BadInput::motion, BadInput::instance});
                    t.call(ovl0_func_800EE124);
                },
                "\\[aesk\\] ovl0_func_800EE124: record outside RDRAM at 0x80800000"}));

}  // namespace
