// The players and the sequencer: the start on the lowest free slot with its
// program maps and channel instruments, the handle counter, prepared
// starts, loops, note, bend and modulation events, the end of a player, and
// the note pool over many songs.
#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <vector>

#include "music/tests/music_fixture.h"

using namespace music_test;

namespace {

// Ids for the instrument entries' sound field. The 60 that the tests also pass to note() is a key
// and has nothing to do with the sound of the same number.
constexpr std::uint32_t sound = 60, other_sound = 61, drum_sound = 62;

// The helpers write into game memory at places that only move forward, so a test calls them after
// engine() and keeps the address when several starts are to share a table or a song.
class MusicPlayers : public MusicTest {
protected:
    // One long note at the start of track 0, channel 0, program 0.
    std::uint32_t one_note(std::uint16_t duration = 384, std::uint8_t key = 60) {
        // The track ends at 384 * 64 = 24576 ticks. At about 4.6 ticks an update that is over 5000
        // updates, so the song outlasts the tests that use it.
        Sequence s;
        s.track(0, {play(0, s.pattern({{note(0, key, 100, duration), end_of_stream()}})), end_at(384 * 64)});
        return place(s);
    }
    // Default channel 0, program 0. The starts here pass no program set, so the default channel is
    // what gives channel 0 its instrument.
    std::uint32_t melodic() { return instruments({{sound, 50, 8, 0, 0}}); }
    // A table that holds just the end entry, not a null address. Each call lays down a new one.
    std::uint32_t none() { return instruments({}); }
};

// Also shows that a failed start uses up no handle, since the next one that succeeds gets 8.
TEST_F(MusicPlayers, TheNinthStartFailsAndAFreedSlotIsTakenLowestFirst) {
    std::vector<std::uint32_t> handles;
    std::uint32_t ninth = 0, after = 0, free_before = 0;
    run([&] {
        engine({sound});
        const std::uint32_t table = melodic(), long_song = one_note(), empty = place(Sequence{});
        // Eight starts fill the eight slots. The third gets a sequence without tracks, so that
        // slot 2 alone comes free at the first update.
        for (std::uint32_t n = 0; n < 8; ++n) handles.push_back(start(table, none(), 0, n == 2 ? empty : long_song));
        // Counted before any update: a start by itself takes no node from the pool of 256.
        free_before = free_nodes();
        ninth = start(table, none(), 0, long_song);
        update();  // player 2 has nothing to play and ends
        after = start(table, none(), 0, long_song);
    });
    EXPECT_EQ(handles, (std::vector<std::uint32_t>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(ninth, 0xFFFFFFFFu);
    EXPECT_EQ(free_before, 256u);
    EXPECT_EQ(after, 8u);
    EXPECT_EQ(player_u32(2, MusicPlayer::handle), 8u);
    // By now slot 2 holds the new player, so all eight are allocated again. Buses run from 23 for
    // player 0 to 30 for player 7, and the last track's bus entry starts out as the player's own
    // bus.
    for (std::uint32_t n = 0; n < 8; ++n) {
        EXPECT_TRUE(allocated(n)) << n;
        EXPECT_EQ(player_u8(n, MusicPlayer::own_bus), 23 + n) << n;
        EXPECT_EQ(player_u8(n, MusicPlayer::track_buses + 63), 23 + n) << n;
    }
}

// The maps turn a program number into the index of a table entry, and the channels then hold that
// entry's sound, priority and limit packed in one word.
TEST_F(MusicPlayers, ProgramMapsAndChannelInstruments) {
    std::uint32_t melodic_table = 0;
    std::vector<std::uint32_t> channels;
    std::uint32_t controllers[4] = {};
    run([&] {
        engine({sound});
        // Program 5 twice (the later wins); program 6 with default channel
        // 3, which the percussion entry of channel 3 then takes.
        melodic_table = instruments({{sound, 50, 8, 0xFF, 5}, {other_sound, 40, 4, 0xFF, 5}, {sound, 30, 2, 3, 6}});
        const std::uint32_t drums = instruments({{drum_sound, 20, 1, 3, 6}, {drum_sound, 21, 1, 0xFF, 9}});
        // The tenth preset is channel 9, with program 9. Program 127 is in neither table, so the
        // channels between get nothing from the set, and channel 3 keeps what its default channel
        // entry gave it.
        const std::uint32_t set = program_set(1, {{5, 90, 10, 20, 30}, {127}, {127}, {127}, {127}, {127}, {127}, {127}, {127}, {9}});
        start(melodic_table, drums, set, one_note());
        for (std::uint32_t c = 0; c < 16; ++c) channels.push_back(player_u32(0, MusicPlayer::instrument(c)));
        const std::uint32_t base = ChannelControllers::sets_base;  // player 0, channel 0
        // The indexes are MIDI controller numbers: 7 is volume, 10 is pan, 91 and 93 are the
        // effect depths. They must come out as the preset's 90, 10, 20 and 30.
        controllers[0] = read_u8(base + 7), controllers[1] = read_u8(base + 10);
        controllers[2] = read_u8(base + 91), controllers[3] = read_u8(base + 93);
    });
    // An index, not a program: entries 0 and 1 both name program 5 and the later one stays, so the
    // map reads 1. A program without an entry reads 0xFF.
    EXPECT_EQ(player_u8(0, MusicPlayer::melodic_map + 5), 1u);
    EXPECT_EQ(player_u8(0, MusicPlayer::melodic_map + 6), 2u);
    EXPECT_EQ(player_u8(0, MusicPlayer::melodic_map + 0), 0xFFu);
    EXPECT_EQ(player_u8(0, MusicPlayer::percussion_map + 9), 1u);
    // 0xFFFFFFFF marks a channel without an instrument. Only channels 0, 3 and 9 differ.
    std::vector<std::uint32_t> want(16, 0xFFFFFFFFu);
    want[0] = sound_test::packed(other_sound, 40, 4);  // preset program 5: the later entry
    want[3] = sound_test::packed(drum_sound, 20, 1);   // percussion over melodic
    want[9] = sound_test::packed(drum_sound, 21, 1);   // channel 9 looks in the percussion map
    EXPECT_EQ(channels, want);
    EXPECT_EQ(controllers[0], 90u);
    EXPECT_EQ(controllers[1], 10u);
    EXPECT_EQ(controllers[2], 20u);
    EXPECT_EQ(controllers[3], 30u);
}

TEST_F(MusicPlayers, AnEmptyInstrumentTableLeavesEveryChannelSilent) {
    // Starts at 1 so that the 0 expected below has to come from the run.
    std::size_t started = 1;
    run([&] {
        engine({sound});
        start(none(), none(), 0, one_note());
        for (int k = 0; k < 4; ++k) update();
        started = voices_started().size();
    });
    for (std::uint32_t p = 0; p < 128; ++p) ASSERT_EQ(player_u8(0, MusicPlayer::melodic_map + p), 0xFFu) << p;
    for (std::uint32_t c = 0; c < 16; ++c) EXPECT_EQ(player_u32(0, MusicPlayer::instrument(c)), 0xFFFFFFFFu) << c;
    EXPECT_EQ(started, 0u);
    // A note on a channel without an instrument must not take a node either, or silent songs would
    // drain the pool.
    EXPECT_EQ(free_nodes(), 256u);
}

// The four updates would be enough to start the note, which lies at tick 0. Both the voices and
// the track's clock have to stand still until the play call.
TEST_F(MusicPlayers, APreparedStartStaysSilentUntilPlayed) {
    std::size_t while_prepared = 1, after_play = 0;
    std::uint32_t clock_prepared = 1;
    run([&] {
        engine({sound});
        write_u32(scratch + PlayerStartParams::flags, PlayerStartParams::flag_prepared);
        const std::uint32_t h = start(melodic(), none(), 0, one_note(), scratch);
        for (int k = 0; k < 4; ++k) update();
        while_prepared = voices_started().size();
        clock_prepared = player_u32(0, MusicPlayer::track_state(0) + TrackState::clock + MusicClock::ticks);
        v0_of(func_8007CF60, {h});
        // One update is enough, as the clock still stands at 0 where the note is.
        update();
        after_play = voices_started().size();
    });
    EXPECT_EQ(while_prepared, 0u);
    EXPECT_EQ(clock_prepared, 0u);
    EXPECT_EQ(after_play, 1u);
}

// The counter is written directly to reach its upper end without two thousand million starts. All
// three players stay alive, which keeps their handles in use.
TEST_F(MusicPlayers, TheHandleCounterSkips7FFFFFFFAndHandlesInUse) {
    std::uint32_t a = 0, b = 0, c = 0, counter = 0;
    run([&] {
        engine({sound});
        const std::uint32_t song = one_note(), table = melodic();
        write_u32(MusicGlobals::next_handle, 0x7FFFFFFE);
        a = start(table, none(), 0, song);
        // 0x7FFFFFFF would have the pending handle -1, which reads as a
        // finished transition: it is never given out.
        b = start(table, none(), 0, song);
        // Back to 0, which b still holds: the start has to step over it, give out 1 and leave the
        // counter at 2.
        write_u32(MusicGlobals::next_handle, 0);
        c = start(table, none(), 0, song);
        counter = read_u32(MusicGlobals::next_handle);
    });
    EXPECT_EQ(a, 0x7FFFFFFEu);
    EXPECT_EQ(b, 0u);
    EXPECT_EQ(c, 1u);  // 0 is held by the second player
    EXPECT_EQ(counter, 2u);
}

// Only track 1 is written, so track 0 has offset 0 in the header. It must get no list, while track
// 1 gets a cursor.
TEST_F(MusicPlayers, ATrackOffsetOfZeroLeavesTheTrackUnused) {
    std::uint32_t list0 = 0, list1 = 1;
    bool alive_after = true;
    run([&] {
        engine({sound});
        Sequence s;
        s.track(1, {end_at(0)});
        start(melodic(), none(), 0, place(s));
        // Read before the first update, while the player is still allocated. Track 1 ends at tick
        // 0, so after that nothing keeps the player alive.
        list0 = player_u32(0, MusicPlayer::track_state(0) + TrackState::list);
        list1 = player_u32(0, MusicPlayer::track_state(1) + TrackState::cursor);
        update();
        update();
        alive_after = allocated(0);
    });
    EXPECT_EQ(list0, 0u);
    EXPECT_NE(list1, 0u);
    EXPECT_FALSE(alive_after);
}

// Three tracks reach their loop entry at the same tick. Counting per track would give 3 loops, and
// the tempo map must go back with the first of them only.
TEST_F(MusicPlayers, LoopsOnSeveralTracksCountOnceAndRewindTheTempoMapOnce) {
    std::uint32_t loops = 0, tempo_before = 0, tempo_after = 0, clock_after = 0;
    std::uint32_t looped_clock[3] = {};
    run([&] {
        engine({sound});
        Sequence s;
        s.loop_time = 384;
        s.tempo_map = {{0, 120}, {768, 90}};
        const std::uint32_t p = s.pattern({{rest(0), end_of_stream()}});
        for (std::uint32_t t = 0; t < 3; ++t) s.track(t, {play(0, p), play(384, p), loop_to(1536, 1)});
        start(melodic(), none(), 0, place(s));
        // At 120 bpm a tick of 192 samples is 4.6 ticks: the loop comes
        // after about 330 updates.
        std::uint32_t k = 0;
        // The tempo is read ahead of each update, so on leaving the loop it holds the value from
        // just before the jump: 90, set at tick 768. The limit of 1000 ends the test if no loop is
        // ever counted.
        for (; k < 1000 && player_u16(0, MusicPlayer::loop_count) == 0; ++k) {
            tempo_before = player_u32(0, MusicPlayer::tempo);
            update();
        }
        loops = player_u16(0, MusicPlayer::loop_count);
        tempo_after = player_u32(0, MusicPlayer::tempo);
        clock_after = player_u32(0, MusicPlayer::tempo_clock + MusicClock::ticks);
        // The check below subtracts unsigned: a clock short of the loop time wraps, as 380 - 384
        // gives 0xFFFFFFFC, and fails the bound of 8 just as one that ran too far does.
        for (std::uint32_t t = 0; t < 3; ++t)
            looped_clock[t] = player_u32(0, MusicPlayer::track_state(t) + TrackState::clock + MusicClock::ticks);
    });
    EXPECT_EQ(loops, 1u);
    EXPECT_EQ(tempo_before, 90u);
    EXPECT_EQ(tempo_after, 120u);  // the map from the loop time: its first entry again
    // The update that loops may overshoot by part of its step, at most about 4.6 ticks, so the
    // clock is held to a range of 8 ticks and not to 384 itself.
    EXPECT_GE(clock_after, 384u);
    EXPECT_LT(clock_after, 384u + 8u);
    // Each track restarts at the loop time and moves on from there.
    for (std::uint32_t t = 0; t < 3; ++t) EXPECT_LT(looped_clock[t] - 384u, 8u) << t;
}

// Track 0 would loop at 384 ticks for ever. With the stop set it ends there, and the player lives
// on until track 1 ends at 768.
TEST_F(MusicPlayers, StopAtLoopEndsTheTrackAndThenThePlayer) {
    std::uint32_t ended_at = 0, loops = 1;
    run([&] {
        engine({sound});
        Sequence s;
        const std::uint32_t p = s.pattern({{rest(0), end_of_stream()}});
        s.track(0, {play(0, p), loop_to(384, 0)});
        s.track(1, {play(0, p), end_at(768)});
        const std::uint32_t h = start(melodic(), none(), 0, place(s));
        EXPECT_EQ(v0_of(func_8007DE34, {h, 0}), 1u);
        // Counts from 1, so ended_at is the number of updates made when the slot came free.
        for (std::uint32_t k = 1; k < 1000 && allocated(0); ++k) {
            update();
            ended_at = k;
        }
        loops = player_u16(0, MusicPlayer::loop_count);
    });
    EXPECT_EQ(loops, 0u);
    // Track 1 ends at 768 ticks, 4.6 ticks an update: about 167 updates.
    EXPECT_GT(ended_at, 160u);
    // 768 / 4.608 is 166.7, so the 167th update is the first to reach the end. Ending with track 0
    // would give about 84 and miss the lower bound.
    EXPECT_LT(ended_at, 175u);
}

// b1 and b2 are the note's key and velocity bytes as the pattern holds them; key and velocity are
// what must reach the voice once the entry's offsets are added and clamped to 0 to 127.
struct NoteCase {
    const char* what;
    std::int8_t transpose, velocity_offset;
    std::uint8_t b1, b2;
    std::uint32_t key, velocity;
};

TEST_F(MusicPlayers, NoteKeysAndVelocitiesAreClamped) {
    // Worked through: 0x90 is 144, plus 10 is 154, so 127; masked to seven bits it would give 26.
    // Velocity 10 - 20 is -10, so 0. Key 60 - 70 gives 0 and velocity 100 + 50 gives 127. The last
    // case stays in range.
    const NoteCase cases[] = {
        {"a whole-byte note with transpose", 10, 0, 0x90, 0x40, 127, 64},
        {"a velocity below 0", 0, -20, 60, 10, 60, 0},
        {"a key below 0, a velocity above 127", -70, 50, 60, 100, 0, 127},
        {"a plain note", 2, 3, 60, 100, 62, 103},
    };
    std::vector<std::vector<Started>> all;
    run([&] {
        for (const NoteCase& c : cases) {
            // Resetting for each case puts every song on player 0 with no voices left over, so the
            // single voice found belongs to this case.
            engine({sound});
            Sequence s;
            // Track 5 plays on channel 2, two different numbers, so that a mix-up of track and
            // channel shows in the checks of channel and category.
            s.track(5, {play(0, s.pattern({{note(0, c.b1, c.b2, 384), end_of_stream()}}), c.transpose, c.velocity_offset), end_at(3840)},
                    2);
            start(instruments({{sound, 50, 8, 2, 0}}), none(), 0, place(s));
            update();
            all.push_back(voices_started());
        }
    });
    ASSERT_EQ(all.size(), std::size(cases));
    for (std::size_t k = 0; k < all.size(); ++k) {
        const NoteCase& c = cases[k];
        const std::vector<Started>& got = all[k];
        ASSERT_EQ(got.size(), 1u) << c.what;
        EXPECT_EQ(got[0].note, c.key) << c.what;
        EXPECT_EQ(got[0].volume, c.velocity) << c.what;
        EXPECT_EQ(got[0].channel, 2u) << c.what;
        EXPECT_EQ(got[0].player, 0u) << c.what;
        EXPECT_EQ(got[0].category, 5u) << c.what;  // the track
        EXPECT_EQ(got[0].bus, 23u) << c.what;      // the track's bus
    }
}

TEST_F(MusicPlayers, MaskedTracksStartNoNotes) {
    std::size_t masked = 1, unmasked = 0;
    run([&] {
        engine({sound});
        Sequence s;
        // Track 33 is bit 1 of the second mask word, 33 - 32. One note falls while the track is
        // masked, the other after it is let through.
        s.track(33, {play(0, s.pattern({{note(0, 60, 100, 384), note(400, 62, 100, 384), end_of_stream()}})), end_at(3840)});
        const std::uint32_t h = start(melodic(), none(), 0, place(s));
        v0_of(func_8007D024, {h, 0xFFFFFFFF, ~(1u << 1)});
        update();
        masked = voices_started().size();
        v0_of(func_8007D024, {h, 0, 1u << 1});
        // 100 updates are about 460 ticks, past the second note at 400. A single voice at the end
        // shows that the masked note at tick 0 is dropped and not made up for later.
        for (int k = 0; k < 100; ++k) update();
        unmasked = voices_started().size();
    });
    EXPECT_EQ(masked, 0u);
    EXPECT_EQ(unmasked, 1u);
}

struct BendCase {
    const char* what;
    std::vector<std::uint8_t> stream;
    std::uint32_t value, high, low;  // bend from 0x2000
    std::uint32_t modulation, modulation_high, modulation_low;  // modulation from 0
};

// The same stream drives both controllers, from 0x2000 for bend and 0 for modulation. Sums wrap at
// 16 bits, and the controllers get two seven-bit halves: 0x2123 gives 0x42 and 0x23.
TEST_F(MusicPlayers, BendAndModulationStreamsMoveTheirControllers) {
    // A stream is pairs of delta time and signed change. A byte below 0x80 stands alone with seven
    // bits, so 0x7F is -1. Otherwise two bytes make fifteen bits: 0x81 0x23 is 0x123, 0xC0 0x00 is
    // -0x4000, and the delta 0x81 0x00 is 256 ticks.
    const BendCase cases[] = {
        {"one byte 0x7F lowers by 1", {0x00, 0x7F, 0x80, 0x00}, 0x1FFF, 0x3F, 0x7F, 0xFFFF, 0x7F, 0x7F},
        {"two bytes 0xC0 0x00 lower by 0x4000", {0x00, 0xC0, 0x00, 0x80, 0x00}, 0xE000, 0x40, 0x00, 0xC000, 0x00, 0x00},
        {"a two-byte delta, then +0x123", {0x81, 0x00, 0x81, 0x23, 0x80, 0x00}, 0x2123, 0x42, 0x23, 0x123, 0x02, 0x23},
    };
    struct Got {
        std::uint32_t bend = 0, modulation = 0, controllers[4] = {}, bend_cursor = 1;
    };
    std::vector<Got> all;
    run([&] {
        for (const BendCase& c : cases) {
            Got g;
            // The names refer into g, so the assignments below fill the record that is pushed at
            // the end.
            auto& [bend, modulation, controllers, bend_cursor] = g;
            engine({sound});
            Sequence s;
            // The long rest makes the note stream last beyond the 80 updates, about 368 ticks, so
            // the pattern is still in its slot when its values are read.
            PatternData p{{rest(0), rest(1000), end_of_stream()}, c.stream, c.stream};
            s.track(0, {play(0, s.pattern(p)), end_at(3840)}, 4);
            start(melodic(), none(), 0, place(s));
            for (int k = 0; k < 80; ++k) update();  // 256 ticks and more on
            bend = read_u16(player(0) + MusicPlayer::pattern(0) + PatternStream::bend_value);
            modulation = read_u16(player(0) + MusicPlayer::pattern(0) + PatternStream::modulation_value);
            bend_cursor = read_u32(player(0) + MusicPlayer::pattern(0) + PatternStream::bend_cursor);
            const std::uint32_t ch = ChannelControllers::sets_base + ChannelControllers::size * 4;
            // 0x80 and 0x81 are where the bend's upper and lower halves are kept. 0x01 and 0x21
            // are MIDI's modulation controller and its fine part.
            controllers[0] = read_u8(ch + 0x80), controllers[1] = read_u8(ch + 0x81);
            controllers[2] = read_u8(ch + 0x01), controllers[3] = read_u8(ch + 0x21);
            all.push_back(g);
        }
    });
    ASSERT_EQ(all.size(), std::size(cases));
    for (std::size_t k = 0; k < all.size(); ++k) {
        const BendCase& c = cases[k];
        const auto& [bend, modulation, controllers, bend_cursor] = all[k];
        EXPECT_EQ(bend, c.value) << c.what;
        EXPECT_EQ(modulation, c.modulation) << c.what;
        EXPECT_EQ(bend_cursor, 0u) << c.what << ": the pair 0x80 0x00 ends the stream";
        EXPECT_EQ(controllers[0], c.high) << c.what;
        EXPECT_EQ(controllers[1], c.low) << c.what;
        EXPECT_EQ(controllers[2], c.modulation_high) << c.what;
        EXPECT_EQ(controllers[3], c.modulation_low) << c.what;
    }
}

TEST_F(MusicPlayers, ProgramChangesAndControllersOfTheNoteStream) {
    std::uint32_t instrument = 0, volume = 0, pseudo = 0, pan = 0;
    run([&] {
        engine({sound, other_sound});
        Sequence s;
        // All events have delta 0, so one update handles the lot. The raw event, 0x80 with 12 and
        // then 0x01, must leave 12 in the channel's controller 0x82.
        Entry e = play(0, s.pattern({{program_change(0, 7), controller(0, 10, 33), {0, 0x80 | 12, 0x01}, end_of_stream()}}));
        e.volume = 77;
        s.track(0, {e, end_at(3840)}, 1);
        // Neither entry has a default channel and there is no program set, so channel 1 can only
        // get its instrument from the program change to 7.
        start(instruments({{sound, 50, 8, 0xFF, 0}, {other_sound, 45, 3, 0xFF, 7}}), none(), 0, place(s));
        update();
        instrument = player_u32(0, MusicPlayer::instrument(1));
        const std::uint32_t ch = ChannelControllers::sets_base + ChannelControllers::size * 1;
        volume = read_u8(ch + 7), pan = read_u8(ch + 10), pseudo = read_u8(ch + 0x82);
    });
    EXPECT_EQ(instrument, sound_test::packed(other_sound, 45, 3));
    EXPECT_EQ(volume, 77u);
    EXPECT_EQ(pan, 33u);
    EXPECT_EQ(pseudo, 12u);
}

TEST_F(MusicPlayers, APlayerEndsOneUpdateAfterItsLastNote) {
    std::uint32_t released_at = 0, freed_at = 0;
    run([&] {
        engine({sound});
        Sequence s;
        // The track itself ends at tick 0, yet its pattern goes on: the note of 40 ticks is what
        // keeps the player alive, for about 9 updates.
        s.track(0, {play(0, s.pattern({{note(0, 60, 100, 40), end_of_stream()}})), end_at(0)});
        start(melodic(), none(), 0, place(s));
        for (std::uint32_t k = 1; k < 100 && freed_at == 0; ++k) {
            update();
            // Only the first sighting counts. The update that moves the note to the released list
            // must leave the player allocated, and the next one frees it.
            if (released_at == 0 && released_notes(0) == 1) released_at = k;
            if (!allocated(0)) freed_at = k;
        }
    });
    EXPECT_GT(released_at, 1u);
    EXPECT_EQ(freed_at, released_at + 1);
}

TEST_F(MusicPlayers, AThousandSongsThatEndByThemselvesKeepThePool) {
    std::uint32_t voiced = 0, pool_after = 0;
    run([&] {
        // No ids here: the macro engine() would write waits for a release, and this test needs a
        // voice that ends by its own time.
        engine();
        // The note's voice outlives its song: it ends 50 ms after it starts.
        program(sound, {sound_test::wait_ms(50), sound_test::end_macro()});
        Sequence s;
        // Ten ticks pass in 3 updates of 6 ms, well before the voice's 50 ms are over, so the slot
        // is freed and used again while old voices still sound.
        s.track(0, {play(0, s.pattern({{note(0, 60, 100, 10), note(0, 64, 100, 10), end_of_stream()}})), end_at(0)});
        const std::uint32_t song = place(s), table = melodic();
        // Two nodes a song: if they were not given back, the pool of 256 would be empty after 128
        // songs.
        for (std::uint32_t k = 0; k < 1000; ++k) {
            start(table, none(), 0, song);
            tick();
            // Adds both lists, so a song counts when each of its two notes got a node, whether
            // still sounding or already released.
            voiced += sounding_notes(0) + released_notes(0) == 2 ? 1 : 0;
            while (allocated(0)) tick();
        }
        // 600 ms more, enough for the last song's voices to end before the pool is counted.
        for (int k = 0; k < 100; ++k) tick();
        pool_after = free_nodes();
    });
    EXPECT_EQ(voiced, 1000u) << "songs fell silent: the pool ran dry";
    EXPECT_EQ(pool_after, 256u);
}

TEST_F(MusicPlayers, TheResetFreesEveryPlayerAndThreadsThePool) {
    run([&] {
        engine({sound});
        start(melodic(), none(), 0, one_note());
        // Neither 0 nor a number the start would leave, so the 0 read at the end must come from
        // the reset.
        write_u32(MusicGlobals::next_handle, 99);
        v0_of(func_8007DBF8, {});
    });
    for (std::uint32_t n = 0; n < 8; ++n) {
        EXPECT_FALSE(allocated(n)) << n;
        EXPECT_FALSE(active(n)) << n;
    }
    EXPECT_EQ(read_u32(NoteNode::free_head), NoteNode::pool);
    // The pool is one chain in index order, linked both ways, with 0 at either end. The first two
    // and last two nodes are checked as samples.
    EXPECT_EQ(read_u32(NoteNode::at(0) + NoteNode::previous), 0u);
    EXPECT_EQ(read_u32(NoteNode::at(0) + NoteNode::next), NoteNode::at(1));
    EXPECT_EQ(read_u32(NoteNode::at(255) + NoteNode::previous), NoteNode::at(254));
    EXPECT_EQ(read_u32(NoteNode::at(255) + NoteNode::next), 0u);
    // The count gives up at 257, so a chain that ran in a circle would fail here and not hang the
    // test.
    EXPECT_EQ(free_nodes(), 256u);
    EXPECT_EQ(read_u32(MusicGlobals::next_handle), 0u);
}

}  // namespace
