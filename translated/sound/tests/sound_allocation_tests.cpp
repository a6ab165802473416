// Voice allocation: free voices first, kind limits, instance limits and
// stealing by priority and age; the priority lists and their levels; sound
// handles in increasing order, their chains, stops and the pool's end.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "aesk_testing/translated/sound_fixture.h"

using namespace sound_test;

namespace {

// Failure is told by this one value. Its low byte is 0xFF, so it has to be compared before any
// mask cuts a result down to a slot.
constexpr std::uint32_t none = 0xFFFFFFFFu;

// The helpers plant and read the engine's records directly in emulated memory, so a test can set a
// priority or age without playing sound up to that state.
class Allocation : public SoundTest {
protected:
    // One voice of a sound started directly: its slot (or -1).
    std::uint32_t start_voice(std::uint32_t id, std::uint32_t priority, std::uint32_t limit, bool effect,
                              std::uint32_t handle_flag = 0) {
        // 0xBC is key 60 with bit 7 set. That bit alone makes the voice count among the effects
        // instead of the music.
        const std::uint32_t got = v0_of(func_8008D144, {packed(id, priority, limit), id, effect ? 0xBCu : 60u, 100},
                                        {64, 0, 0, 0, 0xFF, handle_flag, 0});
        // A plain start answers a voice id whose low byte is the slot; with the handle flag it
        // answers a handle number, which must stay whole. A failure passes unmasked, or it would
        // look like slot 0xFF.
        return got == none || handle_flag != 0 ? got : got & 0xFF;
    }
    // The macro ran its start step on every voice.
    void settle() {
        // All 32 records are covered, however few voices the test has reset, and the other flag
        // bits keep their values. Each test here that expects a voice to be taken over calls this
        // first.
        for (std::uint32_t i = 0; i < 32; ++i)
            write_u32(voice(i) + SoundVoiceRecord::flags,
                      voice_u32(i, SoundVoiceRecord::flags) & ~SoundVoiceRecord::flag_start_pending);
    }
    // At equal priority the smaller score is taken first: a voice at 50 goes before one at 100.
    void age(std::uint32_t i, std::uint32_t score) { write_u32(voice(i) + SoundVoiceRecord::age_score, score); }
    // The priorities of the level list, lowest first, checked both ways.
    std::vector<std::uint32_t> levels() {
        // Each level has four bytes of links, the next priority in the first half-word and the
        // previous one in the second, with 0xFFFF at both ends. The bound of 256 stops a list that
        // loops back on itself from hanging the test.
        std::vector<std::uint32_t> up;
        std::uint32_t previous = 0xFFFF;
        for (std::uint32_t p = read_u16(VoiceLists::lowest_level); p != 0xFFFF && up.size() < 256;
             p = read_u16(VoiceLists::level_links + 4 * p)) {
            // The lowest level must link back to 0xFFFF, and each later one to the level just
            // visited.
            EXPECT_EQ(read_u16(VoiceLists::level_links + 4 * p + 2), previous) << p;
            up.push_back(p);
            previous = p;
        }
        return up;
    }
    // The voices of one priority from the head on. A node's byte 1 is the next slot and 0xFF ends
    // the list; the back links in byte 0 are not checked here. 32 is the number of voices, so a
    // looped list still ends.
    std::vector<std::uint32_t> list_of(std::uint32_t p) {
        std::vector<std::uint32_t> out;
        for (std::uint32_t i = read_u8(VoiceLists::priority_heads + p); i != 0xFF && out.size() < 32;
             i = read_u8(VoiceLists::priority_nodes + 4 * i + 1))
            out.push_back(i);
        return out;
    }
    // A record's first word links to the next and 0 ends the list. The bound of 64 lies above the
    // 32 records that exist, so a looped list gives a visibly wrong count.
    std::uint32_t handles_in_use() {
        std::uint32_t n = 0;
        for (std::uint32_t r = read_u32(SoundHandleRecord::in_use_list); r != 0 && n < 64; r = read_u32(r)) ++n;
        return n;
    }
};

// Two effects fill the limit of 2, so the third must replace an effect, though slot 3 is free and
// the music in slot 0 is weaker. Of the effects at 50 and 40, the one at 40 in slot 2 goes.
TEST_F(Allocation, AnEffectAtItsKindLimitTakesTheWeakestEffectVoiceNotTheFreeOne) {
    std::uint32_t taken = 0, free_head = 0;
    write_u8(AudioDriver::effect_voice_limit, 2);
    run([&] {
        reset_voices(4);
        macro(1);
        start_voice(1, 10, 255, false);  // 0: music, the weakest of all
        start_voice(1, 50, 255, true);   // 1
        start_voice(1, 40, 255, true);   // 2
        settle();
        taken = start_voice(1, 60, 255, true);
        free_head = read_u8(VoiceLists::free_head);
    });
    EXPECT_EQ(taken, 2u);
    // Slot 3 still heads the free list, so the newcomer did not pass through it.
    EXPECT_EQ(free_head, 3u);
    EXPECT_EQ(read_u8(VoiceLists::effects_in_use), 2u);
    EXPECT_EQ(read_u8(VoiceLists::music_in_use), 1u);
    EXPECT_EQ(voice_u8(2, SoundVoiceRecord::priority), 60u);
    // Level 40 went with its only voice and level 60 came with the new one; the music at 10 was
    // not touched.
    EXPECT_EQ(levels(), (std::vector<std::uint32_t>{10, 50, 60}));
}

// The kind limit decides even with three voices free: 40 cannot replace the only effect at 50, and
// no free voice is handed out instead.
TEST_F(Allocation, AnEffectAtItsLimitFailsWhenEveryEffectVoiceIsStronger) {
    std::uint32_t taken = 0;
    write_u8(AudioDriver::effect_voice_limit, 1);
    run([&] {
        reset_voices(4);
        macro(1);
        start_voice(1, 50, 255, true);
        settle();
        taken = start_voice(1, 40, 255, true);
    });
    EXPECT_EQ(taken, none);
    EXPECT_EQ(read_u8(VoiceLists::free_head), 1u);
}

// The limit of 2 travels with the request, so six free voices do not help a third instance of
// sound 20.
TEST_F(Allocation, TheInstanceLimitTakesTheWeakerOrOlderVoiceOfTheSound) {
    // Index 0 and 1 of each pair are the slots of the two running voices, since every case starts
    // from freshly reset voices.
    struct Case {
        const char* what;
        std::uint32_t priority[2], age[2], new_priority, expected;
    };
    // The first row shows that priority comes before age: slot 1 at 30 is taken although slot 0
    // has the smaller score. In the third row all is equal and slot 1 wins because the later voice
    // stands at the front of its list.
    const Case cases[] = {
        {"the lower priority", {40, 30}, {5, 9}, 50, 1},
        {"at equal priority the smaller age score", {30, 30}, {9, 5}, 50, 1},
        {"at equal priority and age the first in the list", {30, 30}, {5, 5}, 50, 1},
        {"both stronger: nothing", {60, 70}, {5, 9}, 50, none},
    };
    std::vector<std::uint32_t> taken, free_heads;
    run([&] {
        for (const Case& c : cases) {
            reset_voices(8);
            macro(20);
            start_voice(20, c.priority[0], 2, false);
            start_voice(20, c.priority[1], 2, false);
            settle();
            age(0, c.age[0]);
            age(1, c.age[1]);
            taken.push_back(start_voice(20, c.new_priority, 2, false));
            free_heads.push_back(read_u8(VoiceLists::free_head));
        }
    });
    // The loop below indexes both vectors by case, so a run that ended early must stop here.
    ASSERT_EQ(taken.size(), std::size(cases));
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        EXPECT_EQ(taken[k], cases[k].expected) << cases[k].what;
        // Free voices stay where they are either way.
        EXPECT_EQ(free_heads[k], 2u) << cases[k].what;
    }
}

// All three voices are busy with music and no limit applies, so the priority lists alone decide.
TEST_F(Allocation, StealingTakesTheLowestLevelsOldestVoiceUpToItsOwnPriority) {
    std::uint32_t taken = 0, refused = 0;
    run([&] {
        reset_voices(3);
        macro(1);
        start_voice(1, 30, 255, false);
        start_voice(1, 20, 255, false);
        start_voice(1, 20, 255, false);
        settle();
        // Only slots 1 and 2 share the lowest level, 20. Slot 0 at 30 needs no score, because the
        // level is chosen before the age.
        age(1, 100);
        age(2, 50);
        // The refusal comes first and must change nothing, since the next request relies on both
        // voices at 20 still being there. 10 is below the lowest level and fails; 20 equals it and
        // is enough.
        refused = start_voice(1, 10, 255, false);
        taken = start_voice(1, 20, 255, false);
    });
    EXPECT_EQ(refused, none);
    EXPECT_EQ(taken, 2u);
    // The count stays at 3: the stolen voice leaves it and the new one joins it.
    EXPECT_EQ(read_u8(VoiceLists::music_in_use), 3u);
}

TEST_F(Allocation, AVoiceMovedToAnotherPriorityLeavesItsListAndAnEmptiedLevel) {
    std::vector<std::uint32_t> before, after, old_list, new_list;
    run([&] {
        reset_voices(8);
        macro(1);
        start_voice(1, 30, 255, false);
        start_voice(1, 50, 255, false);
        start_voice(1, 50, 255, false);
        before = levels();
        // Slot 0 was alone at 30, so that level must be unlinked. Slot 1 leaves slot 2 behind at
        // 50, so that level stays.
        v0_of(func_80089E08, {voice(0), 80});
        v0_of(func_80089E08, {voice(1), 80});
        after = levels();
        old_list = list_of(50);
        new_list = list_of(80);
    });
    EXPECT_EQ(before, (std::vector<std::uint32_t>{30, 50}));
    EXPECT_EQ(after, (std::vector<std::uint32_t>{50, 80}));
    EXPECT_EQ(old_list, (std::vector<std::uint32_t>{2}));
    // A voice joins at the front of its new list, so slot 1, moved last, stands before slot 0.
    EXPECT_EQ(new_list, (std::vector<std::uint32_t>{1, 0}));
    EXPECT_EQ(list_of(30), std::vector<std::uint32_t>{});
    // The front voice has no predecessor and slot 0 points back to slot 1. These links are read
    // directly because list_of follows only the forward ones.
    EXPECT_EQ(read_u8(VoiceLists::priority_nodes + 4 * 1 + 0), 0xFFu);
    EXPECT_EQ(read_u8(VoiceLists::priority_nodes + 4 * 0 + 0), 1u);
}

TEST_F(Allocation, HandlesIncreaseSkipMinusOneAndNumbersInUse) {
    std::vector<std::uint32_t> issued;
    run([&] {
        reset_voices(8);
        macro(1);
        // The count starts two below the wrap. 0xFFFFFFFE is issued, 0xFFFFFFFF is passed over
        // because it means failure, and the next numbers are 0 and 1.
        write_u32(SoundHandleRecord::next_number, 0xFFFFFFFEu);
        issued.push_back(start_voice(1, 10, 255, false, 1));
        issued.push_back(start_voice(1, 10, 255, false, 1));
        issued.push_back(start_voice(1, 10, 255, false, 1));
        // Numbers come round to one still in use.
        write_u32(SoundHandleRecord::next_number, 0);
        // Numbers 0 and 1 still belong to running voices, so the search moves on to 2.
        issued.push_back(start_voice(1, 10, 255, false, 1));
    });
    EXPECT_EQ(issued, (std::vector<std::uint32_t>{0xFFFFFFFEu, 0, 1, 2}));
    // The list stays sorted by number.
    std::vector<std::uint32_t> numbers;
    for (std::uint32_t r = read_u32(SoundHandleRecord::in_use_list); r != 0; r = read_u32(r))
        numbers.push_back(read_u32(r + SoundHandleRecord::number));
    // The order is unsigned: 0xFFFFFFFE was issued first but stands last, where a signed
    // comparison would put it in front as -2.
    EXPECT_EQ(numbers, (std::vector<std::uint32_t>{0, 1, 2, 0xFFFFFFFEu}));
}

TEST_F(Allocation, StoppingAChainsFirstVoicePassesTheHandleAndTheLastFreesIt) {
    std::uint32_t handle = 0, after_first = 0, after_middle = 0, after_last = 0, records_before = 0, records_after = 0;
    run([&] {
        reset_voices(8);
        macro(10);
        // Each of the three entries names macro 10, so one request starts three voices under a
        // single handle.
        layers(0x8001, {{10, 0, 127, 0, 127, 0, 64}, {10, 0, 127, 0, 127, 0, 64}, {10, 0, 127, 0, 127, 0, 64}});
        handle = v0_of(func_800824C4, {packed(0x8001, 40, 255), 60, 100, 64}, {0xFF, 0xFF, 0, 0xFF, 0, 0});
        records_before = handles_in_use();
        // The order is head, tail, then the one left, so the handle has to move to slot 1 at once
        // and stay there until slot 1 itself is stopped.
        for (const std::uint32_t i : {0u, 2u, 1u}) {
            v0_of(func_80089AD0, {voice(i)});
            v0_of(func_8008A52C, {voice(i)});
            // The lookup turns a handle into the id of the voice now at the front of its chain, or
            // none once the handle is gone.
            const std::uint32_t found = v0_of(func_8008AA04, {handle});
            if (i == 0) after_first = found;
            if (i == 2) after_middle = found;
            if (i == 1) after_last = found;
        }
        records_after = handles_in_use();
    });
    EXPECT_EQ(records_before, 1u);
    // The id is 0x000A3C01: macro 10, key 60 and slot 1. It carries the macro that runs, not the
    // requested sound 0x8001.
    EXPECT_EQ(after_first, (10u << 16) | (60u << 8) | 1u);
    EXPECT_EQ(after_middle, (10u << 16) | (60u << 8) | 1u);
    EXPECT_EQ(after_last, none);
    EXPECT_EQ(records_after, 0u);
    EXPECT_EQ(voice_u32(1, SoundVoiceRecord::previous_voice), none);
    EXPECT_EQ(read_u32(SoundHandleRecord::free_list) != 0, true);
}

TEST_F(Allocation, StoppingAHandleStopsItsWholeChainAtOnce) {
    // The starting values differ from the expected answers, so a call that never ran cannot pass.
    std::uint32_t stopped = 1, again = 0, free_count = 0;
    run([&] {
        reset_voices(8);
        macro(10);
        layers(0x8001, {{10, 0, 127, 0, 127, 0, 64}, {10, 0, 127, 0, 127, 0, 64}});
        const std::uint32_t handle =
            v0_of(func_800824C4, {packed(0x8001, 40, 255), 60, 100, 64}, {0xFF, 0xFF, 0, 0xFF, 0, 0});
        stopped = v0_of(func_8008A7B0, {handle});
        // The first stop gave the handle up, so the same number is now unknown.
        again = v0_of(func_8008A7B0, {handle});
        // free_count holds the music voices still in use, so 0 means that both layers were given
        // back.
        free_count = read_u8(VoiceLists::music_in_use);
    });
    EXPECT_EQ(stopped, 0u);
    EXPECT_EQ(again, none);
    EXPECT_EQ(free_count, 0u);
    EXPECT_EQ(voice_u32(0, SoundVoiceRecord::voice_id), none);
    EXPECT_EQ(voice_u32(1, SoundVoiceRecord::voice_id), none);
    EXPECT_EQ(handles_in_use(), 0u);
}

TEST_F(Allocation, The33rdHandleRequestStartsTheVoiceAndLeavesOtherHandlesAlone) {
    std::uint32_t result = 0, records = 0, after_leaving = 0, voice_of_handle = 0;
    run([&] {
        reset_voices(32);
        macro(1);
        const std::uint32_t first = start_voice(1, 10, 255, false, 1);
        // Together with the first start these 31 calls on voice 0 use up all 32 handle records.
        for (int k = 1; k < 32; ++k) v0_of(func_80089C30, {voice(0)});
        result = start_voice(1, 10, 255, false, 1);
        records = handles_in_use();
        // The voice without a handle record leaves its chain: no record moves.
        v0_of(func_80089AD0, {voice(1)});
        after_leaving = handles_in_use();
        voice_of_handle = v0_of(func_8008AA04, {first});
    });
    // With no record left the start answers none although slot 1 is running, as its id shows. Here
    // none means no handle, not no voice.
    EXPECT_EQ(result, none);
    EXPECT_EQ(voice_u32(1, SoundVoiceRecord::voice_id), (1u << 16) | (60u << 8) | 1u);
    // A zero record is what lets the voice leave its chain later without unlinking a handle that
    // belongs to another voice.
    EXPECT_EQ(voice_u32(1, SoundVoiceRecord::handle_record), 0u);
    EXPECT_EQ(records, 32u);
    EXPECT_EQ(after_leaving, 32u);
    EXPECT_EQ(voice_of_handle, voice_u32(0, SoundVoiceRecord::voice_id));
}

TEST_F(Allocation, AVoiceStartedWithoutAHandleLeavesOtherHandlesAlone) {
    std::uint32_t before = 0, after = 0;
    run([&] {
        reset_voices(8);
        macro(1);
        start_voice(1, 10, 255, false, 1);
        start_voice(1, 10, 255, false, 0);
        before = handles_in_use();
        // Slot 1 owns no record, so taking it out and stopping it must leave the one record of
        // slot 0 in place.
        v0_of(func_80089AD0, {voice(1)});
        v0_of(func_8008A52C, {voice(1)});
        after = handles_in_use();
    });
    EXPECT_EQ(before, 1u);
    EXPECT_EQ(after, 1u);
}

TEST_F(Allocation, StopAllStopsEveryVoiceOrTheMusicOnly) {
    std::uint32_t after_music = 0, after_all = 0;
    run([&] {
        reset_voices(8);
        macro(1);
        start_voice(1, 10, 255, false);
        start_voice(1, 10, 255, true);
        // Argument 1 stops only the music in slot 0; argument 0 also stops the effect in slot 1.
        v0_of(func_8008A8E4, {1});
        // Both counts go into one number, music in the upper digit and effects in the lower. With
        // eight voices neither can spill over, so 1 reads as no music and one effect.
        after_music = read_u8(VoiceLists::music_in_use) * 16 + read_u8(VoiceLists::effects_in_use);
        v0_of(func_8008A8E4, {0});
        after_all = read_u8(VoiceLists::music_in_use) * 16 + read_u8(VoiceLists::effects_in_use);
    });
    EXPECT_EQ(after_music, 1u);
    EXPECT_EQ(after_all, 0u);
    EXPECT_EQ(voice_u32(1, SoundVoiceRecord::macro), 0u);
    EXPECT_EQ(levels(), std::vector<std::uint32_t>{});
}

TEST_F(Allocation, AnEffectVoicePastSlot15GetsItsOwnChannelReset) {
    std::uint32_t slot = 0, volume = 0;
    run([&] {
        reset_voices(32);
        macro(1);
        // Twenty music voices fill slots 0 to 19, so the effect has to land in slot 20.
        for (int k = 0; k < 20; ++k) start_voice(1, 10, 255, false);
        slot = start_voice(1, 10, 255, true);
        volume = v0_of(func_80087C48, {7, slot, 0xFF});
    });
    EXPECT_EQ(slot, 20u);
    // 0x3F80 is 127 << 7, the full coarse volume with a zero fine part.
    EXPECT_EQ(volume, 0x3F80u);
    // The channel is the whole slot number; cut to four bits it would be 4 and share another
    // voice's controllers.
    EXPECT_EQ(voice_u8(20, SoundVoiceRecord::requested_channel), 20u);
}

TEST_F(Allocation, AStreamReservesAPausedVoiceAndGivesItBack) {
    std::uint32_t reserved = 0, id = 0, paused = 0, blocked = 0;
    run([&] {
        reset_voices(2);
        reserved = v0_of(func_8008A6F0, {90});
        id = voice_u32(reserved, SoundVoiceRecord::voice_id);
        paused = voice_u8(reserved, SoundVoiceRecord::paused);
        // Slot 1 is still free, so the second request fails only because of the block.
        write_u8(AudioDriver::allocation_block, 1);
        blocked = v0_of(func_8008A6F0, {90});
        write_u8(AudioDriver::allocation_block, 0);
        v0_of(func_8008AA60, {reserved});
    });
    EXPECT_EQ(reserved, 0u);
    // The low byte is slot 0. The id differs from none, which marks a slot without a voice.
    EXPECT_EQ(id, 0xFFFFFF00u);
    EXPECT_EQ(paused, 1u);
    EXPECT_EQ(blocked, none);
    EXPECT_EQ(voice_u8(0, SoundVoiceRecord::paused), 0u);
    EXPECT_EQ(voice_u32(0, SoundVoiceRecord::voice_id), none);
    EXPECT_EQ(read_u8(VoiceLists::effects_in_use), 0u);
    // A voice given back goes to the end of the free list, behind slot 1.
    EXPECT_EQ(read_u8(VoiceLists::free_tail), 0u);
    EXPECT_EQ(levels(), std::vector<std::uint32_t>{});
}

TEST_F(Allocation, ChannelOwnershipIsTakenAndGivenUpByTheOwnerOnly) {
    std::vector<std::uint32_t> taken;
    run([&] {
        reset_voices(8);
        // The low byte of each id equals its slot, and that slot number is what the owner tables
        // store.
        write_u32(voice(4) + SoundVoiceRecord::voice_id, 0x00010004u);
        write_u8(voice(4) + SoundVoiceRecord::channel, 5);
        write_u8(voice(4) + SoundVoiceRecord::player, 2);
        // Player 0xFF means that no player owns the voice, so its entry lies in the unassigned
        // table. Slot 6 and channel 1 differ, which shows that this table is indexed by slot.
        write_u32(voice(6) + SoundVoiceRecord::voice_id, 0x00010006u);
        write_u8(voice(6) + SoundVoiceRecord::channel, 1);
        write_u8(voice(6) + SoundVoiceRecord::player, 0xFF);
        // The table has 16 channels for each of 8 players, and 0xFF marks a channel without an
        // owner. Player 2 with channel 5 is entry 37.
        for (std::uint32_t k = 0; k < 128; ++k) write_u8(ChannelOwners::table + k, 0xFF);
        for (std::uint32_t k = 0; k < 32; ++k) write_u8(ChannelOwners::unassigned + k, 0xFF);
        v0_of(func_8008D46C, {voice(4)});
        v0_of(func_8008D46C, {voice(6)});
        taken = {read_u8(ChannelOwners::table + 2 * 16 + 5), read_u8(ChannelOwners::unassigned + 6)};
        // Slot 7 takes the channel over before slot 4 gives it up. Slot 4 must then leave the
        // entry alone, while slot 6 still owns its own and clears it.
        write_u8(ChannelOwners::table + 2 * 16 + 5, 7);
        v0_of(func_8008D3F0, {voice(4)});
        v0_of(func_8008D3F0, {voice(6)});
    });
    EXPECT_EQ(taken, (std::vector<std::uint32_t>{4, 6}));
    EXPECT_EQ(read_u8(ChannelOwners::table + 2 * 16 + 5), 7u);
    EXPECT_EQ(read_u8(ChannelOwners::unassigned + 6), 0xFFu);
}

}  // namespace
