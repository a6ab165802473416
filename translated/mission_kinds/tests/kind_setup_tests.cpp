// The common set-up of a kind: a first set-up against a re-set-up (the
// previous life's child group and looping sound ended, the camera choice
// kept, the respawn wait started), the options and the flags that pick its
// constants, the calls it hands the camera, the voice lines and the
// vibration patterns to, and the combined action mask.
#include "mission_kinds/tests/kinds_fixture.h"

#include <bit>
#include <vector>

#include "aesk_testing/translated/call_recorder.h"
#include "mission_kinds/mission_kinds.h"
#include "mission_player/mission_player.h"
#include "records/camera.h"
#include "records/game_tasks.h"
#include "records/mission_core.h"
#include "records/mission_ground.h"
#include "tasks/tasks.h"

namespace {

using namespace kinds_testing;
using translated::testing::CallRecorder;
using translated::testing::RecordedCall;
using K = KindCommonConstants;
using KindSetUp = CommonSetUpTest;


// Runs a set-up without the respawn-wait flag, then checks the state it leaves and the calls it
// made, in order.
TEST_F(KindSetUp, AFirstSetUpStartsTheObjectsCommonState) {
    const std::vector<RecordedCall> calls = set_up();
    EXPECT_EQ(read_float(FlightGlobals::voice_pause_timer), 0.0f);
    // All bits set stands for no last clip, so the repeat guard can't mistake a real clip number
    // for one already spoken.
    EXPECT_EQ(last_clip(), 0xFFFFFFFFu);
    EXPECT_EQ(read_u8(FlightGlobals::chatter_mode), 1u);
    EXPECT_EQ(read_u8(FlightGlobals::auto_level_flag), 0u);
    // The vectors are read as words at byte offsets 0, 4 and 8, which demands +0.0 in each
    // component; -0.0 would read as 0x80000000 and fail.
    for (std::uint32_t k = 0; k < 12; k += 4) {
        EXPECT_EQ(read_u32(record + R::velocity + k), 0u);
        EXPECT_EQ(read_u32(record + R::push + k), 0u);
    }
    EXPECT_EQ(read_u32(record + R::camera_choice), kind_first_camera_choice);
    EXPECT_EQ(read_u32(record + R::state_timer), 0u);
    EXPECT_EQ(read_u32(record + R::fire_mode), 0u);
    const std::uint32_t group = read_u16(record + R::child_group);
    // This has to be fatal, because the chain walk that follows needs a real head to start from. A
    // chain holding just the head is an empty group.
    ASSERT_NE(group, none) << "a fresh group head";
    EXPECT_EQ(chain(group), (std::vector<std::uint32_t>{group}));
    EXPECT_EQ(read_float(record + R::shot_parameter), shot_plain);
    EXPECT_EQ(read_float(record + R::protection_timer), 0.0f);
    for (std::uint32_t f : {R::set_up_cleared, R::set_up_cleared_b, R::fall_timer}) EXPECT_EQ(read_u32(record + f), 0u) << f;
    EXPECT_EQ(read_u8(record + R::normals_held), 0u);
    EXPECT_EQ(read_float(TerrainFollowGlobals::pitch_weight), 0.0f);
    EXPECT_EQ(read_float(TerrainFollowGlobals::roll_weight), 0.0f);
    // The whole word is compared, so a change to any other flag would show as well.
    EXPECT_EQ(read_u32(mission_flags), 0x1001u) << "only the first-person bit";
    EXPECT_EQ(read_u32(CameraGlobals::option_words), option_centring);
    for (std::uint32_t k = 0; k < VoiceLineTable::count; ++k) EXPECT_EQ(read_u8(VoiceLineTable::played + k), 0u);
    EXPECT_EQ(read_u16(VibrationPatternTable::at(0) + RumblePattern::length), 0x77u);
    EXPECT_EQ(read_u32(record + R::vibration_handle), 0xFFFFFFFFu);
    const std::vector<RecordedCall> expected = {
        {"func_8004A6AC", {0, 2, S + R::in_state(R::position), 0}, {}},
        {"ovl0_func_8009FB10", {}, {}},
        {"ovl0_func_8009F6D0", {S, 0, 0, 0}, {}},
    };
    // The sizes must agree before the loop, which indexes both lists with the same k.
    ASSERT_EQ(calls.size(), expected.size());
    for (std::size_t k = 0; k < calls.size(); ++k) {
        EXPECT_EQ(calls[k].name, expected[k].name);
        // The second call is listed without arguments, so its registers are not compared; for the
        // other two the first argument is.
        if (k != 1) { EXPECT_EQ(calls[k].a[0], expected[k].a[0]) << calls[k]; }
    }
    EXPECT_EQ(calls[0].a[1], 2u);
    EXPECT_EQ(calls[0].a[2], S + R::in_state(R::position));
}

// The object's flags with the respawn wait: its previous child group and
// looping sound end, the camera choice and fire mode stay, and the respawn
// wait begins.
TEST_F(KindSetUp, AReSetUpEndsThePreviousLifeAndKeepsTheCameraChoice) {
    // The old group is built before deliveries is cleared, so the two deliveries counted below
    // come from the set-up ending it.
    const std::vector<std::uint32_t> members = child_group_of_two();
    // This flag is what turns the set-up into a re-set-up.
    write_u16(record + R::camera_flags, R::control_respawn_wait);
    write_u8(record + R::looping_sound_linked, 1);
    deliveries.clear();
    const std::vector<RecordedCall> calls = set_up();
    for (std::uint32_t h : members) EXPECT_EQ(record_of(h), 0u) << "member " << h << " ended";
    EXPECT_EQ(deliveries.size(), 2u);
    const std::uint32_t group = read_u16(record + R::child_group);
    ASSERT_NE(group, none);
    EXPECT_EQ(chain(group), (std::vector<std::uint32_t>{group})) << "a new, empty group";
    EXPECT_EQ(read_u8(record + R::looping_sound_linked), 0u);
    EXPECT_EQ(read_float(record + R::state_timer), respawn_wait);
    // A first set-up would have put kind_first_camera_choice and 0 in these two fields; 4 and 2
    // are the values from before the call.
    EXPECT_EQ(read_u32(record + R::camera_choice), 4u);
    EXPECT_EQ(read_u32(record + R::fire_mode), 2u);
    // Comparing the full list of stopped sounds shows one stop and no more, made on this object's
    // own looping sound.
    std::vector<std::uint32_t> stopped;
    for (const RecordedCall& c : calls)
        if (c.name == "func_800868BC") stopped.push_back(c.a[0]);
    EXPECT_EQ(stopped, (std::vector<std::uint32_t>{S + R::in_state(R::looping_sound)}));
}

// A first set-up starts a group of its own whatever the record held.
TEST_F(KindSetUp, AFirstSetUpEndsNoGroup) {
    // The record holds a live group here, but the respawn-wait flag is not set, so the handle is
    // not followed: both members keep their records and no delivery is made.
    const std::vector<std::uint32_t> members = child_group_of_two();
    deliveries.clear();
    set_up();
    for (std::uint32_t h : members) EXPECT_NE(record_of(h), 0u);
    EXPECT_TRUE(deliveries.empty());
}

// The flags of object j, the index the state names, decide: here object 1's
// set-up with j = 0.
TEST_F(KindSetUp, ThePlayersFlagsDecideTheReSetUp) {
    // Object 1's state names index 0, so the two objects' flags can be set against each other.
    // With the flag on object 1 alone the choice 5 is replaced, as in a first set-up; with it on
    // object 0 alone the 5 survives and the wait starts.
    const std::uint32_t other = R::at(1);
    write_u32(other + R::object_index, 0);
    write_u16(other + R::camera_flags, R::control_respawn_wait);
    write_u16(other + R::camera_set, 2);
    write_u16(other + R::child_group, none);
    write_u8(other + R::looping_sound_linked, 0);
    write_u32(other + R::camera_choice, 5);
    write_u16(record + R::camera_flags, 0);
    set_up(other + R::start_block);
    EXPECT_EQ(read_u32(other + R::camera_choice), kind_first_camera_choice);
    write_u16(record + R::camera_flags, R::control_respawn_wait);
    write_u16(other + R::camera_flags, 0);
    // The first call overwrote the choice, so 5 is planted again; otherwise a kept value could not
    // be told from a reset one.
    write_u32(other + R::camera_choice, 5);
    set_up(other + R::start_block);
    EXPECT_EQ(read_u32(other + R::camera_choice), 5u);
    EXPECT_EQ(read_float(other + R::state_timer), respawn_wait);
}

TEST_F(KindSetUp, TheOptionsAndTheClassPickTheConstantsAndTheCentring) {
    struct Case {
        std::uint16_t class_code;
        std::uint32_t options, progress;
        float shot, protection;
        std::uint32_t options_after;
    };
    const std::uint32_t other_bits = 0x80000040;
    // Each row starts with the centring bit opposite to what it expects, so a missing store would
    // show. It ends set for classes 0, 5 and 8 and clear for 3 and 4, while the unrelated bits
    // pass through. The last row adds 0x1 to the progress word, so the protection has to come from
    // testing the bit and not from comparing the word.
    const Case cases[] = {
        {0, 0, 0, shot_plain, 0.0f, option_centring},
        {3, option_centring, 0, shot_plain, 0.0f, 0},
        {4, option_centring | other_bits, progress_start_protected, shot_plain, protection, other_bits},
        {5, option_shot_parameter, 0, shot_option, 0.0f, option_shot_parameter | option_centring},
        {8, other_bits, progress_start_protected | 0x1, shot_plain, protection, other_bits | option_centring},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "class " << c.class_code);
        write_u16(record + R::camera_set, c.class_code);
        write_u32(CameraGlobals::option_words, c.options);
        write_u32(GamePlayState::address + GamePlayState::flags_before_mission, c.progress);
        // The previous pass left a new group head here; clearing it gives every row the same
        // start.
        write_u16(record + R::child_group, none);
        set_up();
        EXPECT_EQ(read_float(record + R::shot_parameter), c.shot);
        EXPECT_EQ(read_float(record + R::protection_timer), c.protection);
        EXPECT_EQ(read_u32(CameraGlobals::option_words), c.options_after);
    }
}

TEST_F(KindSetUp, TheCombinedMaskTakesFourOfThePlayersMasks) {
    const std::uint32_t b = CameraGlobals::camera_button_bindings + CameraGlobals::binding_size;  // player 1
    // Gives every mask of the binding a bit, from 0x4000 downwards and starting over after
    // fifteen, before the four that count are overwritten. A filler such as 0x4000 taken in by
    // mistake would then show in the result.
    for (std::uint32_t m = 0; m < CameraGlobals::binding_size; m += 2) write_u16(b + m, static_cast<std::uint16_t>(0x4000 >> (m / 2 % 15)));
    write_u16(b + CameraGlobals::first_locked_mask, 0x0001);
    write_u16(b + CameraGlobals::cycle_mask, 0x0010);
    write_u16(b + CameraGlobals::first_person_mask, 0x0300);
    write_u16(b + CameraGlobals::fire_mode_mask, 0x8000);
    // The lock masks are two bytes per player, so +2 is player 1's. The bit already there must
    // survive, since the routine adds to the mask and does not replace it.
    write_u16(MissionInput::pad_lock_masks + 2, 0x0004);
    write_u16(MissionInput::pad_lock_masks, 0);
    // The player comes from the index stored in the record, not from which object's state is
    // passed.
    write_u32(record + R::object_index, 1);
    set_args({S});
    call_game(ovl0_func_800A4D84);
    // 0x0001 | 0x0010 | 0x0300 | 0x8000 from the bindings, with the earlier 0x0004, makes 0x8315.
    EXPECT_EQ(read_u16(MissionInput::pad_lock_masks + 2), 0x8315u);
    EXPECT_EQ(read_u16(MissionInput::pad_lock_masks), 0u) << "only player 1's";
}

}  // namespace
