// The frame driver, the switch of a view's current camera and the view
// set-up at the beginning of a mission.
#include "camera/tests/camera_fixture.h"

#include "tasks/tasks.h"

namespace {

using namespace camera_test;

using Driver = CameraTest;

TEST_F(Driver, TheSetUpShowsPresetSlotZeroAtTheScreenSize) {
    // The width is odd on purpose: 401 halves to 200, which shows that the half is cut down, while
    // 448 halves to 224 exactly.
    write_u16(BootConfig::address + BootConfig::width, 401);
    write_u16(BootConfig::address + BootConfig::height, 448);
    // The pattern covers the whole record and nothing after it. A field the set-up fails to write
    // would still read 0x5A5A5A5A, so the zeros expected below must really have been stored.
    for (std::uint32_t at = 0; at < CameraViewRecord::size; at += 4) write_u32(view + at, 0x5A5A5A5Au);
    call(func_8004745C);
    // The set-up runs a reset that leaves slot 2 current and then shows slot 0. The order matters,
    // since the later choice is the one that stays.
    EXPECT_EQ(current(), preset(0)) << "though the reset chose slot 2";
    EXPECT_EQ(read_u32(CameraGlobals::view_count), 1u);
    EXPECT_EQ(read_u32(CameraGlobals::primary_view_pointer), view);
    EXPECT_EQ(read_u8(view + CameraViewRecord::active), 1u);
    for (std::uint32_t at : {0x08u, 0x0Cu, 0x10u, 0x14u}) EXPECT_EQ(read_u32(view + at), 0u) << at;
    EXPECT_EQ(read_u32(view + CameraViewRecord::width), 401u) << "the screen's, not the table's 320";
    EXPECT_EQ(read_u32(view + CameraViewRecord::height), 448u);
    EXPECT_EQ(read_u32(view + CameraViewRecord::half_width), 200u);
    EXPECT_EQ(read_u32(view + CameraViewRecord::half_height), 224u);
    EXPECT_EQ(read_float(view + CameraViewRecord::field_of_view), D::field_of_view);
    EXPECT_EQ(read_float(view + CameraViewRecord::near_distance), D::near_distance);
    EXPECT_EQ(read_float(view + CameraViewRecord::far_distance), D::far_distance);
    EXPECT_EQ(rotation(view + CameraViewRecord::view_matrix), glm::dmat3(1.0));
    EXPECT_EQ(vec(view + CameraViewRecord::view_matrix + 36), glm::dvec3(0));
    // The fill above stopped at the record's end, so a value other than zero here would come from
    // the set-up writing too far.
    EXPECT_EQ(read_u8(view + CameraViewRecord::size), 0u) << "nothing past the record";
}

TEST_F(Driver, TheScreenSizeIsReadAsUnsignedHalves) {
    // Read as signed halves, 0xFFFF would be -1: a width and height of all
    // ones and halves of 0 and 0x7FFFFFFF.
    write_u16(BootConfig::address + BootConfig::width, 0xFFFF);
    write_u16(BootConfig::address + BootConfig::height, 0xFFFF);
    call(func_8004745C);
    EXPECT_EQ(read_u32(view + CameraViewRecord::width), 0xFFFFu);
    EXPECT_EQ(read_u32(view + CameraViewRecord::height), 0xFFFFu);
    // 0xFFFF is 65535, and half of it cut down is 32767, or 0x7FFF.
    EXPECT_EQ(read_u32(view + CameraViewRecord::half_width), 0x7FFFu);
    EXPECT_EQ(read_u32(view + CameraViewRecord::half_height), 0x7FFFu);
}

struct ClockCase {
    const char* name;
    // The two clocks before the frame and the step the frame takes; the next line holds the clocks
    // expected after it.
    float delay, elapsed, dt;
    float delay_after, elapsed_after;
};
void PrintTo(const ClockCase& c, std::ostream* os) { *os << c.name; }

class BlendClock : public CameraTest, public ::testing::WithParamInterface<ClockCase> {};

// A positive delay is spent first. With 0.25 left and a step of 1.0, the delay ends at 0 and the
// remaining 0.75 goes to elapsed; with 0.75 left and a step of 0.25, the delay falls to 0.5 and
// elapsed stands still. A delay of 0 or below is left as it is, and the whole step goes to
// elapsed.
TEST_P(BlendClock, RunsTheDelayFirstAndGivesItsExcessToTheBlend) {
    const ClockCase& k = GetParam();
    const std::uint32_t c = preset(1);
    set_flags(c, CameraRecord::flag_in_use);
    set_field(c, CameraRecord::blend_delay, k.delay);
    set_field(c, CameraRecord::blend_elapsed, k.elapsed);
    frame(k.dt);
    // Exact comparison works because the delays, steps and sums in the cases are binary fractions
    // that a float holds without rounding.
    EXPECT_EQ(field(c, CameraRecord::blend_delay), k.delay_after);
    EXPECT_EQ(field(c, CameraRecord::blend_elapsed), k.elapsed_after);
}

INSTANTIATE_TEST_SUITE_P(Cases, BlendClock,
                         ::testing::Values(ClockCase{"delay_overrun", 0.25f, 0.0f, 1.0f, 0.0f, 0.75f},
                                           ClockCase{"delay_left", 0.75f, 0.0f, 0.25f, 0.5f, 0.0f},
                                           ClockCase{"delay_exactly_spent", 0.5f, 0.0f, 0.5f, 0.0f, 0.0f},
                                           ClockCase{"no_delay", 0.0f, 1.5f, 0.25f, 0.0f, 1.75f},
                                           ClockCase{"negative_delay_runs_the_blend", -1.0f, 0.5f, 0.25f, -1.0f, 0.75f}),
                         [](const auto& info) { return info.param.name; });

// The cameras aimed, in order: the aim's tail splits each camera's matrix.
std::vector<std::uint32_t> aimed(const translated::testing::StandIns& s) {
    std::vector<std::uint32_t> out;
    for (const auto& c : s.log()) {
        // Other calls of to_angles are told apart by their output. The aim passes the matrix and
        // the position of the same camera, so going back from the matrix to the record and on to
        // its position must give the second argument.
        if (c.name == "to_angles" && c.a[1] == c.a[0] - CameraRecord::matrix + CameraRecord::position) {
            out.push_back(c.a[0] - CameraRecord::matrix);
        }
    }
    return out;
}

TEST_F(Driver, EveryCameraInUseIsPlacedThenAimedPresetsFirst) {
    // The bits are set out of order on purpose, so the sorted result below has to come from the
    // driver's own walk through the banks.
    for (std::uint32_t c : {special(2), preset(4), preset(0), special(0)}) set_flags(c, CameraRecord::flag_in_use);
    frame(0.02f);
    EXPECT_EQ(aimed(stand_ins), (std::vector<std::uint32_t>{preset(0), preset(4), special(0), special(2)}));
}

TEST_F(Driver, WhenTheMissionIsOverOnlyTheCurrentCameraMovesAndNoClockRuns) {
    // With a code other than zero here, the driver treats the mission as over.
    write_u32(CameraGlobals::mission_end_code, 5);
    const std::uint32_t other = special(1);
    set_flags(other, CameraRecord::flag_in_use);
    set_field(other, CameraRecord::blend_delay, 0.5f);
    // Both cameras get a delay of 0.5, and the frame's step is 0.25. A clock that ran would leave
    // 0.25, so an unchanged 0.5 shows that it did not.
    set_field(current(), CameraRecord::blend_delay, 0.5f);
    frame(0.25f);
    EXPECT_EQ(aimed(stand_ins), std::vector<std::uint32_t>{current()}) << "though its in-use bit is clear";
    EXPECT_EQ(field(other, CameraRecord::blend_delay), 0.5f);
    EXPECT_EQ(field(current(), CameraRecord::blend_delay), 0.5f);
}

TEST_F(Driver, AnInactiveViewStillLooksAroundAndChecksTheLineOfSight) {
    write_u8(view + CameraViewRecord::active, 0);
    set_flags(preset(2), CameraRecord::flag_in_use);
    set_flags(current(), CameraRecord::flag_line_of_sight);
    // A marker value: the test asks just that the sight check replaced it, not what it wrote.
    set_field(current(), CameraRecord::blocked_time, 0.125f);
    frame(0.02f);
    EXPECT_TRUE(calls().empty()) << "no placement, no aim";
    EXPECT_NE(field(current(), CameraRecord::blocked_time), 0.125f) << "the line of sight looked";
}

TEST_F(Driver, AWatchListWhoseTaskEndedTurnsItsCameraFreeOnce) {
    const std::uint32_t task = create(5);
    // Returns the slot of a new list's head. The task's entry is a second slot linked behind it,
    // and the camera keeps the head's index as a halfword.
    const std::uint32_t list = call_v0(func_80037558, {0, task});
    const std::uint32_t c = preset(3);
    set_flags(c, CameraRecord::flag_in_use);
    set_kind(c, CameraRecord::kind_chase, 2);
    write_u16(c + CameraRecord::watch_list, static_cast<std::uint16_t>(list));
    frame(0.02f);
    EXPECT_EQ(read_u16(c + CameraRecord::kind), CameraRecord::kind_chase) << "the task is still there";
    EXPECT_EQ(read_u16(c + CameraRecord::watch_list), list);
    end(task);
    // Taken after the task has ended, because ending it may itself change the free chain. What
    // differs after the next frame is then the driver's doing.
    const std::uint32_t free_before = free_head();
    frame(0.02f);
    EXPECT_EQ(read_u16(c + CameraRecord::kind), CameraRecord::kind_free);
    EXPECT_EQ(read_u16(c + CameraRecord::mode), 0u);
    EXPECT_EQ(read_u16(c + CameraRecord::watch_list), 0xFFFFu);
    EXPECT_EQ(free_head(), list) << "the list's head went back to the free chain";
    // The head links straight to the old start of the chain, so this frame gave back exactly one
    // slot.
    EXPECT_EQ(next_of(list), free_before);
    // The record now holds 0xFFFF, which names no list, so a second frame has nothing to release.
    frame(0.02f);
    EXPECT_EQ(free_head(), list) << "and only once";
}

TEST_F(Driver, SwitchingToTheCurrentCameraChangesNothing) {
    const std::uint32_t c = current();
    set_flags(c, CameraRecord::flag_in_use);
    // Speed and base speed differ because a real switch to a preset resets the first to the
    // second. If the routine went on by mistake, the bytes compared below would change.
    set_field(c, CameraRecord::speed, 7.0f);
    set_field(c, CameraRecord::base_speed, 3.0f);
    const auto before = read_bytes(PresetCameraBank::address, SpecialCameraBank::at(1, 0) - PresetCameraBank::address);
    // Slot 0 is already current. The copy is asked for as well, and still nothing may be written
    // or called.
    set_args({0, 0, 1});
    call(func_80046230);
    EXPECT_EQ(read_bytes(PresetCameraBank::address, SpecialCameraBank::at(1, 0) - PresetCameraBank::address), before);
    EXPECT_TRUE(stand_ins.log().empty());
}

struct SwitchCase {
    const char* name;
    GeneratedFunction* routine;
    std::uint32_t slot;
    std::uint32_t copy;
    // The timed-switch bit matters for special cameras alone: there it cancels a requested copy.
    std::uint16_t flags;  // of the new camera before the switch
    bool copied, speed_reset;
    float step;
};
void PrintTo(const SwitchCase& c, std::ostream* os) { *os << c.name; }

class Switch : public CameraTest, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(Switch, FollowsTheCopyAndSpeedRulesOfEachBank) {
    const SwitchCase& k = GetParam();
    const std::uint32_t o = current();
    // The routine decides the bank: func_80046230 switches to a preset, func_80046450 to a special
    // camera.
    const std::uint32_t n = k.routine == func_80046230 ? preset(k.slot) : special(k.slot);
    set_flags(o, CameraRecord::flag_in_use);
    // A quarter turn and a distinct translation, so copied values cannot be confused with the new
    // camera's own position of (-1, -2, -3).
    set_matrix(o + CameraRecord::matrix, glm::dmat3(0, 1, 0, -1, 0, 0, 0, 0, 1), {10, 20, 30});
    set_vec(n + CameraRecord::position, {-1, -2, -3});
    set_flags(n, k.flags);
    // A kind without a placement of its own, whose aim rebuilds the matrix from the position.
    set_kind(n, 5, 0);
    // Speed, gain and base speed are all different, so a reset shows as 2.5 in both of the first
    // two and a missing one as 9 and 8.
    set_field(n, CameraRecord::speed, 9.0f);
    set_field(n, CameraRecord::gain, 8.0f);
    set_field(n, CameraRecord::base_speed, 2.5f);
    // For a copy of 0 this passes 0x100, which a test of the whole word would take for a yes.
    set_args({0, k.slot, 0x100 | k.copy});  // only the low byte counts
    call(k.routine);
    EXPECT_EQ(current(), n);
    EXPECT_EQ(read_u16(o + CameraRecord::flags) & CameraRecord::flag_in_use, 0u);
    // The switch adds the in-use bit and keeps the flags the camera had, such as special or timed.
    EXPECT_EQ(read_u16(n + CameraRecord::flags), k.flags | CameraRecord::flag_in_use);
    if (k.copied) {
        EXPECT_EQ(vec(n + CameraRecord::position), glm::dvec3(10, 20, 30)) << "the position is the copied translation";
        EXPECT_EQ(vec(n + CameraRecord::translation), glm::dvec3(10, 20, 30)) << "and the aim rebuilt the matrix there";
    } else {
        EXPECT_EQ(vec(n + CameraRecord::position), glm::dvec3(-1, -2, -3));
    }
    EXPECT_EQ(field(n, CameraRecord::speed), k.speed_reset ? 2.5f : 9.0f);
    EXPECT_EQ(field(n, CameraRecord::gain), k.speed_reset ? 2.5f : 8.0f);
    EXPECT_TRUE(published()) << "the listener follows the camera as it ends placed";
    // The new camera is aimed once, and the one left behind is not aimed at all.
    EXPECT_EQ(aimed(stand_ins), std::vector<std::uint32_t>{n});
}

// A preset takes the copy whenever it is asked for and has its speed and gain reset in either
// case. A special camera takes the copy only when it is asked for and the timed bit is clear, and
// its reset goes with the copy: without one it keeps 9 and 8.
INSTANTIATE_TEST_SUITE_P(
    Cases, Switch,
    ::testing::Values(SwitchCase{"preset_with_copy", func_80046230, 3, 1, 0, true, true, D::preset_switch_step},
                      SwitchCase{"preset_without_copy", func_80046230, 3, 0, 0, false, true, D::preset_switch_step},
                      SwitchCase{"preset_timed_still_copies", func_80046230, 3, 1, CameraRecord::flag_timed_switch, true, true,
                                 D::preset_switch_step},
                      SwitchCase{"special_with_copy", func_80046450, 1, 1, CameraRecord::flag_special, true, true, D::special_switch_step},
                      SwitchCase{"special_without_copy", func_80046450, 1, 0, CameraRecord::flag_special, false, false,
                                 D::special_switch_step},
                      SwitchCase{"special_timed_takes_no_copy", func_80046450, 2,
                                 1, CameraRecord::flag_special | CameraRecord::flag_timed_switch, false, false, D::special_switch_step}),
    [](const auto& info) { return info.param.name; });

TEST_F(Driver, LeavingABlendFreesTheWatchListsOfBothEnds) {
    const std::uint32_t blend = special(0), a = preset(1), b = preset(4);
    const std::uint32_t ta = create(5), tb = create(6), tc = create(7);
    // Three separate lists, one per camera and each with a living task, so it is the switch that
    // frees them and not the end of a task.
    const std::uint32_t la = call_v0(func_80037558, {0, ta}), lb = call_v0(func_80037558, {0, tb}), lc = call_v0(func_80037558, {0, tc});
    for (auto [c, l] : {std::pair{a, la}, std::pair{b, lb}, std::pair{blend, lc}}) {
        set_flags(c, CameraRecord::flag_in_use);
        write_u16(c + CameraRecord::watch_list, static_cast<std::uint16_t>(l));
    }
    set_kind(blend, CameraRecord::kind_blend, 0);
    write_u32(blend + CameraRecord::blend_source, a);
    write_u32(blend + CameraRecord::blend_destination, b);
    make_current(blend);
    // The second slot of each list has to be noted now, because freeing relinks the slots into the
    // free chain.
    const std::uint32_t ea = next_of(la), eb = next_of(lb), ec = next_of(lc);
    set_args({0, 2, 0});
    call(func_80046230);
    for (std::uint32_t c : {a, b, blend}) {
        EXPECT_EQ(read_u16(c + CameraRecord::watch_list), 0xFFFFu);
        EXPECT_EQ(read_u16(c + CameraRecord::flags) & CameraRecord::flag_in_use, 0u);
    }
    // Source, destination, then the blend's own: each list whole, head first.
    const auto freed = chain(free_head());
    // Stops the test here if the chain is too short, since begin() + 6 below would run past its
    // end.
    ASSERT_GE(freed.size(), 6u);
    EXPECT_EQ(std::vector<std::uint32_t>(freed.begin(), freed.begin() + 6), (std::vector<std::uint32_t>{ec, lc, eb, lb, ea, la}));
    EXPECT_EQ(current(), preset(2));
}

}  // namespace
