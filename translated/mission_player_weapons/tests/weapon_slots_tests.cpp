// A slot filled from the kept weapon, both slots put back to rest, slot 0's
// images released at the end, and the mode reset and refill of the uses.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "aesk_testing/vantor/rdram_fixture.h"
#include "mission_player_weapons/tests/weapons_fixture.h"
#include "tasks/tasks.h"
#include "texture_files/texture_files.h"

namespace {

using namespace weapons_testing;

// The tests plant bytes in the save and the slots, call one slot function, then read back the
// fields and the recorded calls. A reference counts as given back once its handle is on the free
// chain.
class Slots : public WeaponTest {
protected:
    // Mode and uses are single bytes in the save. The unlock word is written whole, so bits set
    // earlier do not survive.
    void keep_weapon(std::uint32_t mode, std::uint32_t uses, std::uint32_t unlocks) {
        write_u8(GamePlayState::address + GamePlayState::weapon_mode, static_cast<std::uint8_t>(mode));
        write_u8(GamePlayState::address + GamePlayState::weapon_uses, static_cast<std::uint8_t>(uses));
        write_u32(ProgressRecord::address + ProgressRecord::unlock_flag_word, unlocks);
    }
    // Fills the slot from what keep_weapon wrote; the function answers with the mode it found
    // there.
    std::uint32_t choose(std::uint32_t slot) {
        set_args({slot});
        call_game(ovl0_func_800F0864);
        return v0();
    }
    // A handle given back is linked into the free chain, so walking the chain from its head tells
    // a released reference from a held one.
    bool is_free(std::uint32_t handle) const {
        for (std::uint32_t h : chain(free_head()))
            if (h == handle) return true;
        return false;
    }
    // A lock on a new task, as the lock-on mode holds it.
    std::uint32_t lock(std::uint32_t slot) {
        const std::uint32_t r = slot_at(slot);
        // The reference is a handle of its own, made for the new task, and the slot keeps it in 16
        // bits. Mode, lock byte and reference belong together: the reset gives a reference back
        // for a lock-on mode with the lock byte set, and not when either is missing.
        const std::uint32_t reference = call_v0(func_80037558, {0, create(5)});
        // ASSERT_NE would need a function returning void, so a failure is recorded here and the
        // helper goes on.
        EXPECT_NE(reference, none);
        write_u8(r + R::mode, R::mode_lock_on);
        write_u8(r + R::locked, 1);
        write_u16(r + R::target_reference, static_cast<std::uint16_t>(reference));
        return reference;
    }
};

// The last field is the value expected in weapon_upgraded, 0 or 1, for that slot, mode and unlock
// word.
struct ChoiceCase {
    std::uint32_t slot, mode, unlocks, upgraded;
};

class Choice : public Slots, public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(Choice, OnlySlotZeroIsUpgradedByTheModesOwnBit) {
    const ChoiceCase& c = GetParam();
    // The kept 7 has to land in both uses and uses_full; the second is what the refill restores
    // later.
    keep_weapon(c.mode, 7, c.unlocks);
    EXPECT_EQ(choose(c.slot), c.mode);
    const std::uint32_t r = slot_at(c.slot);
    EXPECT_EQ(read_u8(r + R::weapon_upgraded), c.upgraded);
    EXPECT_EQ(read_u8(r + R::mode), c.mode);
    EXPECT_EQ(read_u8(r + R::uses), 7u);
    EXPECT_EQ(read_u8(r + R::uses_full), 7u);
}

constexpr std::uint32_t all_bits = 0xFFFFFFFFu;
// Modes 2 and 3 share option_upgrade_single, 5 and 8 share option_upgrade_quick, and 4 has
// option_upgrade_impact. The zeros cover the rest: mode 3 with all bits but its own, 4 and 8 with
// another mode's bit, 6, 7, 1 and 9 with all bits, and slot 1 with all bits in modes that slot 0
// does upgrade.
INSTANTIATE_TEST_SUITE_P(
    Modes, Choice,
    ::testing::Values(ChoiceCase{0, 2, option_upgrade_single, 1}, ChoiceCase{0, 3, option_upgrade_single, 1},
                      ChoiceCase{0, 3, all_bits & ~option_upgrade_single, 0}, ChoiceCase{0, 4, option_upgrade_impact, 1},
                      ChoiceCase{0, 4, option_upgrade_single, 0}, ChoiceCase{0, 5, option_upgrade_quick, 1},
                      ChoiceCase{0, 8, option_upgrade_quick, 1}, ChoiceCase{0, 8, option_upgrade_impact, 0},
                      ChoiceCase{0, 6, all_bits, 0}, ChoiceCase{0, 7, all_bits, 0}, ChoiceCase{0, 1, all_bits, 0},
                      ChoiceCase{0, 9, all_bits, 0}, ChoiceCase{1, 2, all_bits, 0}, ChoiceCase{1, 4, all_bits, 0},
                      ChoiceCase{1, 8, all_bits, 0}));

TEST_F(Slots, FillLoadsTheTenImagesAndPointsEachMarkAtItsHandle) {
    // What the loader answers for a name without a file.
    const std::uint32_t missing_image = call_v0(func_8004CCD8, {names_at, 0, WeaponSlotData::image_format}) & 0xFFFF;
    // The question above entered func_8004CCD8 too; without the clear, eleven calls would be
    // counted instead of ten.
    entered.clear();
    set_args({1, R::mode_lock_on, 12, 1});
    call_game(ovl0_func_800ED9E0);
    EXPECT_EQ(v0(), R::mode_lock_on);
    const std::uint32_t r = slot_at(1);
    const std::vector<Entered> loaded = calls("func_8004CCD8");
    ASSERT_EQ(loaded.size(), R::image_count);
    for (std::uint32_t i = 0; i < R::image_count; ++i) {
        // The names stand 16 bytes apart, so image 3 is asked for with names_at + 48.
        EXPECT_EQ(loaded[i].a[0], names_at + 16 * i) << "image " << i;
        EXPECT_EQ(loaded[i].a[1], 0u);
        EXPECT_EQ(loaded[i].a[2], WeaponSlotData::image_format);
        EXPECT_EQ(read_u16(r + R::image(i)), missing_image) << "the loader's answer kept";
    }
    // The place in this array is the image number: 3 to 7 belong to the five box pieces, 8 and 9
    // to marks D and E. A new order of the images has to be followed here.
    const std::uint32_t nodes[] = {R::mark_a, R::mark_b, R::impact_mark, R::box_piece(0), R::box_piece(1),
                                   R::box_piece(2), R::box_piece(3), R::box_piece(4), R::mark_d, R::mark_e};
    for (std::uint32_t i = 0; i < R::image_count; ++i) {
        const std::uint32_t n = r + nodes[i];
        // The node holds the address of the slot's handle field and not the handle, so the slot
        // has to stay in place while its nodes are in use.
        EXPECT_EQ(read_u32(n + N::cells), r + R::image(i)) << "node of image " << i;
        EXPECT_EQ(read_u16(n + N::columns), 1u);
        EXPECT_EQ(read_u16(n + N::rows), 1u);
        EXPECT_EQ(read_u32(n + N::flags), 3u);
        EXPECT_EQ(read_u32(n + N::depth), 0u);
    }
    const auto colour = [&](std::uint32_t node, int k) { return read_u8(r + node + N::colour + k); };
    for (std::uint32_t node : {R::mark_d, R::mark_e, R::impact_mark}) {
        EXPECT_EQ(colour(node, 0), 255u);
        EXPECT_EQ(colour(node, 1), 210u);
        EXPECT_EQ(colour(node, 2), 0u);
    }
    for (std::uint32_t i = 0; i < R::box_piece_count; ++i) {
        const std::uint32_t p = R::box_piece(i);
        EXPECT_EQ(colour(p, 0), 255u);
        EXPECT_EQ(colour(p, 1), 0u);
        EXPECT_EQ(colour(p, 2), 0u);
        EXPECT_EQ(colour(p, 3), 190u);
    }
    // Mark A's colour is left for the markers; B, D and E are copies of it.
    EXPECT_EQ(read_u32(r + R::mark_a + N::colour), MissionTest::poison_word);
    // The filler still reads back from the colour and from x, so the fill has set neither in B.
    EXPECT_EQ(read_u32(r + R::mark_b + N::colour), MissionTest::poison_word);
    EXPECT_EQ(read_u32(r + R::mark_b + N::x), MissionTest::poison_word);
    // After the copy D gets its first three colour bytes, as checked above; the fourth is still
    // the one that came from A.
    EXPECT_EQ(read_u8(r + R::mark_d + N::colour + 3), read_u8(r + R::mark_a + N::colour + 3));
}

TEST_F(Slots, FillTakesTheFlagsAndResetsTheModeState) {
    write_u32(ProgressRecord::address + ProgressRecord::unlock_flag_word, option_aim_marks);
    write_u32(mission_flags, mission_flag_fire_on_release);
    // A selection of 4 already counts as ready, so the fill gives fill_alpha without entering
    // ovl0_func_800A6EEC.
    set_selection(4);
    // Planted in the slot that is not being filled, because a fill of slot 1 reaches into slot 0
    // for this byte.
    write_u8(slot_at(0) + R::sound_playing, 1);
    set_args({1, R::mode_heavy_lock_on, 3, 0});
    call_game(ovl0_func_800ED9E0);
    const std::uint32_t r = slot_at(1);
    EXPECT_EQ(read_u8(r + R::marks_shown), 1u);
    EXPECT_EQ(read_u8(r + R::release_mode), 1u);
    EXPECT_EQ(read_u8(r + R::state), 0u);
    EXPECT_EQ(read_u8(r + R::locked), 0u);
    EXPECT_EQ(read_u8(r + R::quick_release), 0u);
    EXPECT_EQ(read_float(r + R::alpha_scale), SlotValues::fill_alpha);
    EXPECT_EQ(read_u8(slot_at(0) + R::sound_playing), 0u) << "both slots' sound bytes";
    EXPECT_EQ(read_u8(r + R::sound_playing), 0u);
    EXPECT_TRUE(calls("ovl0_func_800A6EEC").empty()) << "a selection answers first";
}

TEST_F(Slots, ModeNineKeepsItsStateAndAnUnreadyCraftGetsNoAlpha) {
    // The fill for the heavy lock-on mode leaves state 0, but in mode 9 the planted 3 has to
    // survive.
    write_u8(slot_at(0) + R::state, 3);
    set_args({0, R::mode_homing, 1, 0});
    call_game(ovl0_func_800ED9E0);
    const std::uint32_t r = slot_at(0);
    EXPECT_EQ(read_u8(r + R::state), 3u);
    EXPECT_EQ(read_u8(r + R::marks_shown), 0u);
    EXPECT_EQ(read_u8(r + R::release_mode), 0u);
    EXPECT_EQ(read_float(r + R::alpha_scale), 0.0f);
    // No selection is made here, so the fill goes on to the readiness test, whose refusal gives
    // the alpha of 0.
    EXPECT_EQ(calls("ovl0_func_800A6EEC").size(), 1u);
}

TEST_F(Slots, TheReadinessTestAloneGivesTheAlpha) {
    set_player_ready(true);
    set_args({0, R::mode_single, 1, 0});
    call_game(ovl0_func_800ED9E0);
    EXPECT_EQ(read_float(slot_at(0) + R::alpha_scale), SlotValues::fill_alpha);
}

TEST_F(Slots, ResetDropsTheLockAndStopsARunningSoundOnce) {
    const std::uint32_t reference = lock(0);
    write_u8(slot_at(0) + R::state, 2);
    write_u8(slot_at(0) + R::quick_release, 1);
    write_u8(slot_at(0) + R::sound_playing, 1);
    write_u8(slot_at(1) + R::mode, R::mode_idle);
    write_u8(slot_at(1) + R::state, 4);
    // Held at 0 so that the one stop counted below can come from slot 0 alone.
    write_u8(slot_at(1) + R::sound_playing, 0);
    // The selection makes the craft ready, and that gives both slots reset_alpha; the next test
    // makes none and reads 0.
    set_selection(1);
    keep_heap_use();
    call_game(ovl0_func_800EDCC8);
    EXPECT_TRUE(is_free(reference)) << "the lock's reference given back";
    const std::vector<Entered> stops = calls("func_800868BC");
    ASSERT_EQ(stops.size(), 1u);
    EXPECT_EQ(stops[0].a[0], slot_at(0) + R::emitter);
    // The stop depends on this byte, so clearing it is what lets the reset run again without a
    // second stop.
    EXPECT_EQ(read_u8(slot_at(0) + R::sound_playing), 0u);
    EXPECT_EQ(read_u8(slot_at(0) + R::state), 0u);
    EXPECT_EQ(read_u8(slot_at(0) + R::locked), 0u);
    EXPECT_EQ(read_u8(slot_at(0) + R::quick_release), 0u);
    EXPECT_EQ(read_u8(slot_at(1) + R::state), 4u) << "mode 6 has no state to reset";
    for (std::uint32_t s : {0u, 1u}) EXPECT_EQ(read_float(slot_at(s) + R::alpha_scale), SlotValues::reset_alpha);

    entered.clear();
    call_game(ovl0_func_800EDCC8);
    EXPECT_TRUE(calls("func_800868BC").empty()) << "the second reset finds the sound stopped";
}

TEST_F(Slots, ResetKeepsAnUnlockedOrOtherModesReference) {
    // Slot 0 has the lock byte but not the mode, slot 1 the mode but not the lock byte. Both carry
    // the same reference, so a release from either one would show in the single is_free check.
    write_u8(slot_at(0) + R::mode, R::mode_single);
    write_u8(slot_at(0) + R::locked, 1);
    write_u8(slot_at(1) + R::mode, R::mode_lock_on);
    write_u8(slot_at(1) + R::locked, 0);
    for (std::uint32_t s : {0u, 1u}) write_u8(slot_at(s) + R::sound_playing, 0);
    const std::uint32_t reference = call_v0(func_80037558, {0, create(5)});
    write_u16(slot_at(0) + R::target_reference, static_cast<std::uint16_t>(reference));
    write_u16(slot_at(1) + R::target_reference, static_cast<std::uint16_t>(reference));
    keep_heap_use();
    call_game(ovl0_func_800EDCC8);
    EXPECT_FALSE(is_free(reference)) << "no reference given back";
    // The reset has left the reference held, so the test gives it back itself.
    call_v0(func_80036498, {reference});
    EXPECT_EQ(read_u8(slot_at(0) + R::locked), 1u) << "mode 2 does not touch the lock byte";
    for (std::uint32_t s : {0u, 1u}) EXPECT_EQ(read_float(slot_at(s) + R::alpha_scale), 0.0f);
}

TEST_F(Slots, ReleaseFreesSlotZerosImagesAndLeavesTheBytes) {
    for (std::uint32_t i = 0; i < R::image_count; ++i) {
        // The two ranges tell the slots apart: the ten releases have to be 0x100 to 0x109 in
        // order, with none of slot 1's handles among them.
        write_u16(slot_at(0) + R::image(i), static_cast<std::uint16_t>(0x100 + i));
        write_u16(slot_at(1) + R::image(i), static_cast<std::uint16_t>(0x200 + i));
    }
    // The lock is put in slot 1, whose images are not released, to show that the references are
    // given back beyond slot 0.
    const std::uint32_t reference = lock(1);
    write_u8(slot_at(0) + R::mode, R::mode_charge);
    write_u8(slot_at(0) + R::sound_playing, 1);
    write_u8(slot_at(1) + R::sound_playing, 0);
    keep_heap_use();
    call_game(ovl0_func_800F0000);
    const std::vector<Entered> released = calls("func_8001CA04");
    ASSERT_EQ(released.size(), R::image_count);
    for (std::uint32_t i = 0; i < R::image_count; ++i) EXPECT_EQ(released[i].a[0], 0x100 + i);
    EXPECT_TRUE(is_free(reference));
    ASSERT_EQ(calls("func_800868BC").size(), 1u);
    EXPECT_EQ(calls("func_800868BC")[0].a[0], slot_at(0) + R::emitter);
    // Both bytes keep their 1 although the reference is free and the sound stopped, so after the
    // release they no longer tell what is held. The reset would have set them to 0.
    EXPECT_EQ(read_u8(slot_at(1) + R::locked), 1u);
    EXPECT_EQ(read_u8(slot_at(0) + R::sound_playing), 1u);
}

TEST_F(Slots, ModeResetAndRefill) {
    // Slot 0 gets a mode without a lock and slot 1 one with a lock, so the same planted bytes show
    // what the mode reset clears for each.
    const std::uint32_t modes[] = {R::mode_impact, R::mode_heavy_lock_on};
    for (std::uint32_t s : {0u, 1u}) {
        const std::uint32_t r = slot_at(s);
        write_u8(r + R::mode, static_cast<std::uint8_t>(modes[s]));
        write_u8(r + R::state, 2);
        write_u8(r + R::locked, 1);
        write_u8(r + R::quick_release, 1);
        write_u8(r + R::uses, 0);
        // The full counts differ, 5 and 6, so a refill from the other slot's count would show.
        write_u8(r + R::uses_full, static_cast<std::uint8_t>(5 + s));
    }
    set_player_ready(true);
    call_game(ovl0_func_800F090C);
    EXPECT_EQ(read_u8(slot_at(0) + R::state), 0u);
    EXPECT_EQ(read_u8(slot_at(0) + R::locked), 1u) << "mode 4 holds no lock";
    EXPECT_EQ(read_u8(slot_at(1) + R::state), 0u);
    EXPECT_EQ(read_u8(slot_at(1) + R::locked), 0u);
    EXPECT_EQ(read_u8(slot_at(1) + R::quick_release), 0u);
    for (std::uint32_t s : {0u, 1u}) EXPECT_EQ(read_float(slot_at(s) + R::alpha_scale), SlotValues::mode_reset_alpha);
    EXPECT_EQ(read_u8(slot_at(0) + R::uses), 0u) << "the reset leaves the uses";

    call_game(ovl0_func_800F09F4);
    EXPECT_EQ(read_u8(slot_at(0) + R::uses), 5u);
    EXPECT_EQ(read_u8(slot_at(1) + R::uses), 6u);
}

// Mode and uses come from a save: a slot index outside 0..1 stops naming it.
TEST_F(Slots, ASlotOtherThanZeroOrOneStops) {
    // The threadsafe style runs the test program anew for the child process instead of going on
    // from a bare fork, which matters when other threads are running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Both functions take the slot as their first argument, so one set of arguments serves both; 2
    // is the first index past the end.
    for (GeneratedFunction* fn : {ovl0_func_800F0864, ovl0_func_800ED9E0}) {
        // EXPECT_EXIT runs the block in a child process and matches the text against its stderr,
        // so stdout is sent there first. The exit ends the child alone, and the loop goes on to
        // the second function.
        EXPECT_EXIT(
            {
                vantor::testing::send_stdout_to_stderr();
                set_args({2, 1, 1, 0});
                call(fn);
            },
            ::testing::ExitedWithCode(1), "a weapon slot other than 0 or 1: 0x00000002");
    }
}

}  // namespace
