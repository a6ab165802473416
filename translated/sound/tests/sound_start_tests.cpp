// The voice table and the sound starts: the reset of every slot, plain,
// key-mapped, layered and effect starts with their note, pan and priority
// rules, and the legato path that re-pitches what sounds on a channel.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "aesk_testing/translated/sound_fixture.h"

using namespace sound_test;

namespace {

// Starts go through func_800824C4, and the tests then read the slot's record to see what was
// decided. A test that starts sounds first resets the voices and registers the macros, maps or
// layers those sounds need.
class SoundStart : public SoundTest {
protected:
    // func_800824C4 with the caller's arguments.
    std::uint32_t start(std::uint32_t word, std::uint32_t note, std::uint32_t volume, std::uint32_t pan,
                        std::uint32_t channel = 0xFF, std::uint32_t player = 0xFF, std::int32_t priority_offset = 0) {
        // The second list holds the channel, the player, a 0, the category, the start argument and
        // the priority offset. The offset is signed and travels as two's complement, so -100
        // becomes 0xFFFFFF9C.
        return v0_of(func_800824C4, {word, note, volume, pan},
                     {channel, player, 0, 0xFF, 5, static_cast<std::uint32_t>(priority_offset)});
    }
    // The slot the handle's chain starts at.
    std::uint32_t slot_of(std::uint32_t handle) { return v0_of(func_8008AA04, {handle}) & 0xFF; }
    // What the macro's start step does to a sounding voice: its channel and
    // player taken over, the key on, the start no longer pending.
    void sounds_on(std::uint32_t i) {
        write_u8(voice(i) + SoundVoiceRecord::channel, static_cast<std::uint8_t>(voice_u8(i, SoundVoiceRecord::requested_channel)));
        write_u8(voice(i) + SoundVoiceRecord::player, static_cast<std::uint8_t>(voice_u8(i, SoundVoiceRecord::requested_player)));
        // Replaces the whole flags word, so any other flag is cleared too. Legato looks for a
        // voice that is both keyed on and sounding, which is why this and the next line go
        // together.
        write_u32(voice(i) + SoundVoiceRecord::flags, SoundVoiceRecord::flag_key_on);
        sounding(i, true);
    }
};

TEST_F(SoundStart, TheResetPreparesAllSlotsWithFewerInUse) {
    // Fills the table with a pattern, so the zeros checked below must have been written by the
    // reset.
    for (std::uint32_t a = SoundVoiceRecord::table; a < SoundVoiceRecord::at(32); a += 4) write_u32(a, 0x5A5A5A5A);
    write_u8(SoundVoices::mono, 1);
    write_u16(SoundVoices::macro_globals + 30, 7);
    run([&] { reset_voices(4); });
    // Goes over all 32 records although four voices were asked for, because that number limits the
    // free list and not the clearing.
    for (std::uint32_t i = 0; i < 32; ++i) {
        EXPECT_EQ(voice_u32(i, SoundVoiceRecord::voice_id), 0xFFFFFFFFu) << i;
        EXPECT_EQ(voice_u32(i, SoundVoiceRecord::macro), 0u) << i;
        EXPECT_EQ(voice_u32(i, SoundVoiceRecord::flags), 0u) << i;
        EXPECT_EQ(voice_u8(i, SoundVoiceRecord::channel), 0xFFu) << i;
        EXPECT_EQ(voice_u8(i, SoundVoiceRecord::send_scale), 0x80u) << i;
        EXPECT_EQ(voice_u32(i, SoundVoiceRecord::pan_value), 0x3F0000u) << i;
        EXPECT_EQ(voice_u8(i, SoundVoiceRecord::mix_bus), 23u) << i;
        EXPECT_EQ(voice_u32(i, SoundVoiceRecord::glide_elapsed), 500u) << i;
        EXPECT_EQ(voice_u16(i, SoundVoiceRecord::lfo1_value), 0u) << i;
        EXPECT_EQ(voice_u8(i, SoundVoiceRecord::paused), 0u) << i;
    }
    EXPECT_EQ(read_u32(AudioDriver::voice_output_rate), 32000u);
    EXPECT_EQ(read_u32(SoundVoices::tempo(8)), 0x1800u);
    EXPECT_EQ(read_u32(SoundVoices::tempo(10)), 0x2800u);
    EXPECT_EQ(read_u8(SoundVoices::mono), 0u);
    EXPECT_EQ(read_u16(SoundVoices::macro_globals + 30), 0u);
    for (const std::uint32_t entry : {ChannelOwners::table, ChannelOwners::table + 127, ChannelOwners::unassigned,
                                      ChannelOwners::unassigned + 31})
        EXPECT_EQ(read_u8(entry), ChannelOwners::none) << std::hex << entry;
    // The buses: classes, master levels, level B full.
    EXPECT_EQ(read_u8(MixBusRecord::at(0) + MixBusRecord::bus_class), 4u);
    EXPECT_EQ(read_u8(MixBusRecord::at(23) + MixBusRecord::bus_class), 0u);
    EXPECT_EQ(read_u8(MixBusRecord::at(30) + MixBusRecord::bus_class), 0u);
    EXPECT_EQ(read_u8(MixBusRecord::at(31) + MixBusRecord::bus_class), 1u);
    EXPECT_EQ(read_u32(MixBusRecord::at(21) + MixBusRecord::level_a), 0x7F0000u);
    EXPECT_EQ(read_u32(MixBusRecord::at(22) + MixBusRecord::level_a), 0x7F0000u);
    EXPECT_EQ(read_u32(MixBusRecord::at(5) + MixBusRecord::level_b), 0x7F0000u);
    // Four voices in the free list, in order; every handle record free.
    EXPECT_EQ(read_u8(VoiceLists::free_head), 0u);
    EXPECT_EQ(read_u8(VoiceLists::free_tail), 3u);
    EXPECT_EQ(read_u8(VoiceLists::free_nodes + 4 * 3 + 1), 0xFFu);
    EXPECT_EQ(read_u16(VoiceLists::lowest_level), 0xFFFFu);
    // The free list starts at the pool's first 16-byte record, and the zero link in record 31 ends
    // it.
    EXPECT_EQ(read_u32(SoundHandleRecord::free_list), SoundHandleRecord::pool);
    EXPECT_EQ(read_u32(SoundHandleRecord::pool + 16 * 31), 0u);
}

TEST_F(SoundStart, APlainStartFillsTheVoiceForTheMacrosFirstCall) {
    std::uint32_t handle = 0, program = 0;
    run([&] {
        reset_voices(8);
        program = macro(10);
        handle = v0_of(func_800824C4, {packed(10, 40, 255), 60, 100, 30}, {2, 1, 1, 7, 9, 5});
    });
    // 0 is a proper handle, the first number given out; failure is 0xFFFFFFFF, so a caller cannot
    // test a handle against 0.
    EXPECT_EQ(handle, 0u);
    // The id packs the sound, the note and the slot: 10, 60 and 0 make 0x000A3C00. slot_of relies
    // on the slot being in the low byte.
    EXPECT_EQ(voice_u32(0, SoundVoiceRecord::voice_id), (10u << 16) | (60u << 8) | 0u);
    EXPECT_EQ(voice_u32(0, SoundVoiceRecord::macro), program);
    EXPECT_EQ(voice_u32(0, SoundVoiceRecord::macro_position), program + 8);
    EXPECT_EQ(voice_u32(0, SoundVoiceRecord::flags), SoundVoiceRecord::flag_start_pending);
    EXPECT_EQ(voice_u8(0, SoundVoiceRecord::priority), 45u);
    EXPECT_EQ(voice_u8(0, SoundVoiceRecord::requested_channel), 2u);
    EXPECT_EQ(voice_u8(0, SoundVoiceRecord::requested_player), 1u);
    EXPECT_EQ(voice_u8(0, SoundVoiceRecord::requested_category), 7u);
    EXPECT_EQ(voice_u8(0, SoundVoiceRecord::start_argument), 9u);
    EXPECT_EQ(voice_u8(0, SoundVoiceRecord::start_volume), 100u);
    EXPECT_EQ(voice_u8(0, SoundVoiceRecord::start_pan), 30u);
    EXPECT_EQ(voice_u32(0, SoundVoiceRecord::age_score), 0x75300000u);
    EXPECT_EQ(voice_u16(0, SoundVoiceRecord::requested_sound_id), 10u);
    EXPECT_EQ(voice_u8(0, SoundVoiceRecord::effect), 0u);
    EXPECT_EQ(read_u8(VoiceLists::music_in_use), 1u);
}

TEST_F(SoundStart, ALayeredSoundWhoseNoteMatchesNoLayerStartsNothing) {
    std::uint32_t result = 0;
    run([&] {
        reset_voices(8);
        macro(10);
        // Note 10 is below the first layer's range of 60 to 70. The second layer covers the note,
        // but its id of 0xFFFF makes it an entry to skip.
        layers(0x8005, {{10, 60, 70, 0, 127, 0, 64}, {0xFFFF, 0, 127, 0, 127, 0, 64}});
        result = start(packed(0x8005, 40, 255), 10, 100, 64);
    });
    EXPECT_EQ(result, 0xFFFFFFFFu);
    // A search that finds no layer must not use anything up: no handle number is spent and voice 0
    // stays at the head of the free list.
    EXPECT_EQ(read_u32(SoundHandleRecord::next_number), 0u);
    EXPECT_EQ(read_u32(SoundHandleRecord::in_use_list), 0u);
    EXPECT_EQ(voice_u32(0, SoundVoiceRecord::voice_id), 0xFFFFFFFFu);
    EXPECT_EQ(read_u8(VoiceLists::free_head), 0u);
}

TEST_F(SoundStart, KeyMapEntriesGiveTheirSoundNoteAndPan) {
    struct Case {
        const char* what;
        std::uint32_t note, caller_pan;
        std::uint32_t note_started, pan_started, priority;
    };
    // The map's pan counts from 64, so 100 adds 36 to the caller's 120, and 156 stops at 127.
    // Notes and priorities stop at their ends too: 63 + 100 becomes 127, 64 - 100 becomes 0, 40 +
    // 300 becomes 255 and 40 - 300 becomes 0.
    const Case cases[] = {
        {"pan bit 7 gives no pan", 60, 30, 62, 0x80, 45},
        {"pan 64 keeps the caller's", 61, 30, 61, 30, 40},
        {"the pan offset clamps at 127", 62, 120, 62, 127, 40},
        {"the note offset clamps at 127", 63, 64, 127, 64, 255},
        {"the note offset clamps at 0", 64, 64, 0, 64, 0},
    };
    std::vector<std::uint32_t> handles;
    run([&] {
        reset_voices(8);
        macro(10);
        // An entry lists the key, the sound, the note offset, the pan and the priority offset.
        key_map(0x4001, {{60, 10, 2, 0x90, 5}, {61, 10, 0, 64, 0}, {62, 10, 0, 100, 0}, {63, 10, 100, 64, 300},
                         {64, 10, -100, 64, -300}});
        for (const Case& c : cases) handles.push_back(start(packed(0x4001, 40, 255), c.note, 100, c.caller_pan));
        handles.push_back(start(packed(0x4001, 40, 255), 65, 100, 30));
    });
    for (std::uint32_t k = 0; k < std::size(cases); ++k) {
        const Case& c = cases[k];
        // Without a handle slot_of would give 0xFF, which is none of the 32 slots.
        ASSERT_NE(handles[k], 0xFFFFFFFFu) << c.what;
        const std::uint32_t i = slot_of(handles[k]);
        EXPECT_EQ(voice_u16(i, SoundVoiceRecord::requested_note), c.note_started) << c.what;
        EXPECT_EQ(voice_u8(i, SoundVoiceRecord::start_pan), c.pan_started) << c.what;
        EXPECT_EQ(voice_u8(i, SoundVoiceRecord::priority), c.priority) << c.what;
        // The mapped sound sounds; the caller's id is what the allocator counts.
        EXPECT_EQ(voice_u16(i, SoundVoiceRecord::sound_id), 10u) << c.what;
        EXPECT_EQ(voice_u16(i, SoundVoiceRecord::requested_sound_id), 0x4001u) << c.what;
    }
    // A note without an entry.
    EXPECT_EQ(handles.back(), 0xFFFFFFFFu);
}

TEST_F(SoundStart, LayersClampNotesPansAndPrioritiesAndChainUnderOneHandle) {
    std::uint32_t handle = 0;
    run([&] {
        reset_voices(8);
        macro(10);
        macro(11);
        // A layer lists its sound, lowest and highest note, note offset, volume, priority offset
        // and pan. From note 50, pan 100 and priority 40 the first gives 150, 163 and 340, cut to
        // 127, 127 and 255; the second gives -50, 36 and -260, where the pan is in range and the
        // other two become 0.
        layers(0x8002, {{10, 0, 127, 100, 127, 300, 127},
                        {11, 0, 127, -100, 64, -300, 0},
                        {0x4003, 0, 127, 0, 127, 0, 64},
                        {11, 0, 127, 0, 127, 0, 0x80}});
        handle = start(packed(0x8002, 40, 255), 50, 100, 100);
    });
    ASSERT_NE(handle, 0xFFFFFFFFu);
    const std::uint32_t first = slot_of(handle);
    EXPECT_EQ(first, 0u);
    EXPECT_EQ(voice_u16(0, SoundVoiceRecord::requested_note), 127u);
    EXPECT_EQ(voice_u8(0, SoundVoiceRecord::start_pan), 127u);
    EXPECT_EQ(voice_u8(0, SoundVoiceRecord::priority), 255u);
    EXPECT_EQ(voice_u8(0, SoundVoiceRecord::start_volume), 100u);
    EXPECT_EQ(voice_u16(1, SoundVoiceRecord::requested_note), 0u);
    EXPECT_EQ(voice_u8(1, SoundVoiceRecord::start_pan), 36u);
    EXPECT_EQ(voice_u8(1, SoundVoiceRecord::priority), 0u);
    // The layer's volume scales the caller's: 64 * 100 / 127 in whole numbers is 50.
    EXPECT_EQ(voice_u8(1, SoundVoiceRecord::start_volume), 64u * 100u / 127u);
    // The key-mapped layer is skipped; the last keeps no pan.
    EXPECT_EQ(voice_u8(2, SoundVoiceRecord::start_pan), 0x80u);
    // Four layers but three voices: the skipped layer leaves no hole, so the fourth one takes slot
    // 2 and slot 3 stays free.
    EXPECT_EQ(voice_u32(3, SoundVoiceRecord::voice_id), 0xFFFFFFFFu);
    // One chain: 0 -> 1 -> 2, the handle on its head.
    EXPECT_EQ(voice_u32(0, SoundVoiceRecord::next_voice), voice_u32(1, SoundVoiceRecord::voice_id));
    EXPECT_EQ(voice_u32(1, SoundVoiceRecord::previous_voice), voice_u32(0, SoundVoiceRecord::voice_id));
    EXPECT_EQ(voice_u32(1, SoundVoiceRecord::next_voice), voice_u32(2, SoundVoiceRecord::voice_id));
    EXPECT_EQ(voice_u32(2, SoundVoiceRecord::next_voice), 0xFFFFFFFFu);
    // The handle record hangs on the head alone; the other voices are reached through next_voice.
    EXPECT_EQ(voice_u32(0, SoundVoiceRecord::handle_record), read_u32(SoundHandleRecord::in_use_list));
    EXPECT_EQ(voice_u32(1, SoundVoiceRecord::handle_record), 0u);
}

TEST_F(SoundStart, TheCallersPriorityOffsetClampsAtBothEnds) {
    std::uint32_t high = 0, low = 0;
    run([&] {
        reset_voices(8);
        macro(10);
        // 200 + 100 goes past 255 and 20 - 100 below 0; sums kept in a byte would wrap to 44 and
        // 176 instead of stopping at the ends.
        high = start(packed(10, 200, 255), 60, 100, 64, 0xFF, 0xFF, 100);
        low = start(packed(10, 20, 255), 60, 100, 64, 0xFF, 0xFF, -100);
    });
    EXPECT_EQ(voice_u8(slot_of(high), SoundVoiceRecord::priority), 255u);
    EXPECT_EQ(voice_u8(slot_of(low), SoundVoiceRecord::priority), 0u);
}

TEST_F(SoundStart, LegatoOnASoundingChannelRepitchesThatVoiceUnderANewHandle) {
    std::uint32_t old_handle = 0, new_handle = 0, old_finds = 0, new_finds = 0, voices_used = 0, only = 0;
    run([&] {
        reset_voices(8);
        macro(10);
        v0_of(func_800882B4, {3, 0, 1});
        old_handle = start(packed(10, 40, 255), 60, 100, 64, 3, 0);
        // Without this the first voice would still be waiting to start, and the second start would
        // have no sounding voice to re-pitch.
        sounds_on(0);
        write_u8(voice(0) + SoundVoiceRecord::fine_tune, static_cast<std::uint8_t>(-50));
        // The macro transposed the note by 2.
        write_u16(voice(0) + SoundVoiceRecord::current_note, 62);
        // The new note is 64, and the macro's transposition of 2 carries over, so 66 is the
        // current note from here. The direct call with 67 then makes it 69 and keeps 66 as the
        // glide's note.
        new_handle = start(packed(10, 40, 255), 64, 100, 64, 3, 0);
        // Both finds come before the last re-pitch, which hands out a further handle.
        old_finds = v0_of(func_8008AA04, {old_handle});
        new_finds = v0_of(func_8008AA04, {new_handle});
        voices_used = read_u8(VoiceLists::music_in_use);
        only = v0_of(func_8008420C, {67, 3, 0});
    });
    EXPECT_NE(new_handle, old_handle);
    EXPECT_EQ(old_finds, 0xFFFFFFFFu);
    EXPECT_EQ(new_finds, voice_u32(0, SoundVoiceRecord::voice_id));
    EXPECT_EQ(voices_used, 1u);
    EXPECT_EQ(only, new_handle + 1);
    EXPECT_EQ(voice_u16(0, SoundVoiceRecord::requested_note), 67u);
    EXPECT_EQ(voice_u16(0, SoundVoiceRecord::current_note), 69u);
    EXPECT_EQ(voice_u8(0, SoundVoiceRecord::glide_note), 66u);
    EXPECT_NE(voice_u32(0, SoundVoiceRecord::flags) & SoundVoiceRecord::flag_legato, 0u);
    EXPECT_EQ(voice_u8(0, SoundVoiceRecord::fine_tune), 0u);
    EXPECT_EQ(read_u8(ChannelControllers::last_key + 3), 69u);
    EXPECT_EQ(read_u8(ChannelOwners::table + 3), 0u);
}

TEST_F(SoundStart, TheLegatoGlideStartsFromTheOldNoteAndItsFineTune) {
    run([&] {
        reset_voices(8);
        macro(10);
        v0_of(func_800882B4, {3, 0, 1});
        start(packed(10, 40, 255), 60, 100, 64, 3, 0);
        sounds_on(0);
        // -50 is in hundredths of a semitone, and a semitone is 65536 in the glide position, so
        // the glide starts 50 * 65536 / 100 = 32768 below note 60.
        write_u8(voice(0) + SoundVoiceRecord::fine_tune, static_cast<std::uint8_t>(-50));
        start(packed(10, 40, 255), 64, 100, 64, 3, 0);
    });
    // 60 semitones less half a semitone, truncated toward zero.
    EXPECT_EQ(static_cast<std::int32_t>(voice_u32(0, SoundVoiceRecord::glide_position)), (60 << 16) - 32768);
}

TEST_F(SoundStart, LegatoLeavesReleasedAndSilentVoicesAlone) {
    std::uint32_t released = 0, silent = 0;
    run([&] {
        reset_voices(8);
        macro(10);
        v0_of(func_800882B4, {3, 0, 1});
        start(packed(10, 40, 255), 60, 100, 64, 3, 0);
        sounds_on(0);
        write_u32(voice(0) + SoundVoiceRecord::flags, SoundVoiceRecord::flag_key_on | SoundVoiceRecord::flag_release);
        released = v0_of(func_8008420C, {64, 3, 0});
        // Drops the release flag again, so that the missing sound is the sole reason for the
        // second refusal.
        write_u32(voice(0) + SoundVoiceRecord::flags, SoundVoiceRecord::flag_key_on);
        sounding(0, false);
        silent = v0_of(func_8008420C, {64, 3, 0});
    });
    EXPECT_EQ(released, 0xFFFFFFFFu);
    EXPECT_EQ(silent, 0xFFFFFFFFu);
}

TEST_F(SoundStart, AnEffectStartsFromItsEntryAsAnEffectVoice) {
    std::uint32_t handle = 0, missing = 0;
    run([&] {
        reset_voices(8);
        macro(12);
        effects(1, {{4, 12, 2, 70, 90, 20, 50}});
        // 0xFF as volume takes the entry's 90, while the pan of 100 is used in place of the
        // entry's 20.
        handle = v0_of(func_80083FBC, {4, 0xFF, 100});
        missing = v0_of(func_80083FBC, {5, 0xFF, 0xFF});
    });
    EXPECT_EQ(missing, 0xFFFFFFFFu);
    const std::uint32_t i = slot_of(handle);
    EXPECT_EQ(voice_u8(i, SoundVoiceRecord::effect), 1u);
    EXPECT_EQ(voice_u8(i, SoundVoiceRecord::start_volume), 90u);
    EXPECT_EQ(voice_u8(i, SoundVoiceRecord::start_pan), 100u);
    EXPECT_EQ(voice_u16(i, SoundVoiceRecord::requested_note), 50u);
    EXPECT_EQ(voice_u8(i, SoundVoiceRecord::priority), 70u);
    // The caller names no channel for an effect; the voice goes by its slot number, with 0xFF as
    // the player.
    EXPECT_EQ(voice_u8(i, SoundVoiceRecord::requested_channel), i);
    EXPECT_EQ(voice_u8(i, SoundVoiceRecord::requested_player), 0xFFu);
    // Not from the entry given above: adding the table sets it to 31.
    EXPECT_EQ(voice_u8(i, SoundVoiceRecord::start_argument), 31u);
    EXPECT_EQ(read_u8(VoiceLists::effects_in_use), 1u);
}

TEST_F(SoundStart, ASoundOfBothKindBitsOrWithoutAMacroStartsNothing) {
    std::uint32_t both = 0, no_macro = 0, no_map = 0;
    run([&] {
        reset_voices(8);
        // 0x4000 marks a key map and 0x8000 a layer list; 0xC001 has both bits and is refused.
        both = start(packed(0xC001, 40, 255), 60, 100, 64);
        // Neither macro 10 nor map 0x4009 is registered in this test, so the lookup is what fails.
        no_macro = start(packed(10, 40, 255), 60, 100, 64);
        no_map = start(packed(0x4009, 40, 255), 60, 100, 64);
    });
    EXPECT_EQ(both, 0xFFFFFFFFu);
    EXPECT_EQ(no_macro, 0xFFFFFFFFu);
    EXPECT_EQ(no_map, 0xFFFFFFFFu);
    // The refusals leave voice 0 first in the free list and no music voice counted as in use.
    EXPECT_EQ(read_u8(VoiceLists::free_head), 0u);
    EXPECT_EQ(read_u8(VoiceLists::music_in_use), 0u);
}

}  // namespace
