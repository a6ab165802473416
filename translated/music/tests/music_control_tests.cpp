// Control of running players: stop and pause with their notes, play, fades
// whose end acts on the player, the operations on a waiting request, the
// transitions at once and at a marker through a real music bank, and the
// entry points' guards. Fades are read from the bus records they set.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "music/tests/music_fixture.h"
#include "vantor/os_routines.h"

using namespace music_test;

namespace {

// The sound that the single test instrument plays, and the id of the music bank that transition
// requests name.
constexpr std::uint32_t sound = 60, bank = 3;
// The request must stay within the 0x100 bytes before the result word, or filling it in would
// overwrite the result.
constexpr std::uint32_t request = 0x80710100u, result = 0x80710200u;  // in the fixture's scratch

class MusicControl : public MusicTest {
protected:
    // Notes at 0 and at beat 4 on track 0, the track ending at beat 64.
    std::uint32_t two_notes() {
        // A beat is 384 ticks, so the second note starts at tick 1536 and the track ends at 24576,
        // long after the tests stop updating.
        Sequence s;
        s.track(0, {play(0, s.pattern({{note(0, 60, 100, 3000), note(4 * 384, 64, 100, 100), end_of_stream()}})),
                    end_at(384 * 64)});
        return place(s);
    }
    // A marker at tick 384, then a long note.
    std::uint32_t with_marker() {
        // The note's time of 0 counts from the marker before it, so the note starts at tick 384
        // along with the marker.
        Sequence s;
        s.track(0, {play(0, s.pattern({{marker(384), note(0, 60, 100, 30000), end_of_stream()}})), end_at(384 * 64)});
        return place(s);
    }
    // At tick 384 the track jumps back to 0, so the song goes on for good and a transition waiting
    // for a marker is not settled by the song's end.
    std::uint32_t looping_without_marker() {
        Sequence s;
        s.track(0, {play(0, s.pattern({{note(0, 60, 100, 100), end_of_stream()}})), loop_to(384, 0)});
        return place(s);
    }
    std::uint32_t table() { return instruments({{sound, 50, 8, 0, 0}}); }
    std::uint32_t empty() { return instruments({}); }
    // Starts a song from bare instrument tables, without a bank. In a fresh scenario it gets
    // player 0, which the checks below refer to.
    std::uint32_t begin(std::uint32_t header) { return start(table(), empty(), 0, header); }
    // Transitions find their instruments through the bank id in the request, so tests that start
    // music that way have to install a bank first.
    void music_bank() { install_music_bank(bank, {{sound, 50, 8, 0, 0}}); }
    // Players 1 to 7 that a song start took.
    std::uint32_t started_players() {
        std::uint32_t n = 0;
        // Begins at 1 to leave out player 0, the song that begin() started, so the number counts
        // just the new music.
        for (std::uint32_t k = 1; k < MusicPlayer::count; ++k) n += allocated(k) ? 1 : 0;
        return n;
    }

    void write_request(std::uint32_t old_handle, std::uint32_t flags, std::uint32_t sequence, std::uint32_t switch_to = 0) {
        // Clears what an earlier request left behind, so that a field not written below is zero.
        for (std::uint32_t k = 0; k < TransitionRequest::size; k += 4) write_u32(request + k, 0);
        write_u32(request + TransitionRequest::handle, old_handle);
        // The old music fades out over 500 ms and the new one comes in over 250 ms to level 100.
        // The two times differ so that the tests can tell the fades apart in the bus records.
        write_u16(request + TransitionRequest::fade_out_ms, 500);
        write_u32(request + TransitionRequest::switch_handle, switch_to);
        write_u16(request + TransitionRequest::fade_in_ms, 250);
        write_u32(request + TransitionRequest::sequence, sequence);
        write_u16(request + TransitionRequest::bank, bank);
        write_u8(request + TransitionRequest::level, 100);
        write_u32(request + TransitionRequest::mask_low, 0x0F);
        write_u32(request + TransitionRequest::mask_high, 0xF0);
        // Masks and speed are filled in every time, whichever flags are passed, so a test can see
        // whether they took effect without their flag.
        write_u16(request + TransitionRequest::speed, 0x180);
        write_u8(request + TransitionRequest::flags, flags);
    }
    // A result address of 0 asks for no new music, which leaves just the fade-out.
    void transition(std::uint32_t result_at) { v0_of(func_8007E0F8, {request, result_at}); }
    using Fades = std::map<std::uint32_t, Fade>;  // by bus
    // Takes the address of the result word, not a handle, and answers 1 once that word no longer
    // holds a pending handle.
    bool finished(std::uint32_t at) { return v0_of(func_8007E150, {at}) == 1; }
    // Sound voices that still hold an id.
    std::size_t voices() { return voices_started().size(); }
};

TEST_F(MusicControl, StopOnAPausedPlayerFreesItWithoutTouchingVoices) {
    // The starting values differ from the expected ones, so a scenario that stops early cannot
    // pass.
    std::size_t playing = 0, paused = 1, after_stop = 0;
    std::uint32_t pool_paused = 0;
    run([&] {
        engine({sound});
        const std::uint32_t h = begin(two_notes());
        update();
        playing = voices();
        v0_of(func_8007CA48, {h});
        paused = voices();
        // Read after the pause: all 256 nodes are back, so the silenced notes no longer occupy
        // any.
        pool_paused = free_nodes();
        // A voice of some other sound starts after the pause.
        start_voice(sound, 70);
        v0_of(func_8007DC6C, {h});
        after_stop = voices();
    });
    EXPECT_EQ(playing, 1u);
    EXPECT_EQ(paused, 0u);
    EXPECT_EQ(pool_paused, 256u);
    EXPECT_EQ(after_stop, 1u);
    EXPECT_FALSE(allocated(0));
    EXPECT_FALSE(active(0));
}

TEST_F(MusicControl, PauseThenPlayResumesInPlaceWithoutRestartingNotes) {
    std::uint32_t clock_paused = 0, clock_still = 1, notes_before = 0;
    std::vector<std::uint32_t> keys_after;
    run([&] {
        engine({sound});
        const std::uint32_t h = begin(two_notes());
        // Enough updates to sound the note at 0 but not to reach the one at beat 4.
        for (int k = 0; k < 100; ++k) update();
        v0_of(func_8007CA48, {h});
        clock_paused = player_u32(0, MusicPlayer::pattern(0) + PatternStream::clock + MusicClock::ticks);
        notes_before = static_cast<std::uint32_t>(voices());
        // A paused player's clock must stand still through these updates, or the second note would
        // come early after the resume.
        for (int k = 0; k < 50; ++k) update();
        clock_still = player_u32(0, MusicPlayer::pattern(0) + PatternStream::clock + MusicClock::ticks);
        v0_of(func_8007DCF4, {h});
        for (int k = 0; k < 400; ++k) update();
        for (const Started& s : voices_started()) keys_after.push_back(s.note);
    });
    EXPECT_EQ(notes_before, 0u);
    EXPECT_EQ(clock_still, clock_paused);
    // The note at 0 sounded before the pause and is not started again; the
    // one at beat 4 comes in its time.
    EXPECT_EQ(keys_after, (std::vector<std::uint32_t>{64}));
}

TEST_F(MusicControl, AFadeStopsAtItsEndAndALaterFadeReplacesTheAction) {
    std::uint32_t ticks_to_stop = 0;
    bool alive_after_replaced = false;
    Fades first;
    run([&] {
        engine({sound});
        Sequence s;
        // The note is longer than the song, so nothing but the fade can end the player during the
        // ticks below.
        s.track(0, {play(0, s.pattern({{note(0, 60, 100, 30000), end_of_stream()}})), end_at(384 * 64)});
        s.track(1, {end_at(384 * 64)});
        const std::uint32_t song = place(s);
        std::uint32_t h = begin(song);
        v0_of(func_8007E048, {h, 1, 5});  // track 1 on bus 5
        const std::vector<std::uint8_t> before = buses();
        // Each of these arguments has a bit set above its field. The expected records show 10, 60
        // and action 1, so the level and the action are cut to 8 bits and the time to 16.
        v0_of(func_8007DF44, {0x100 | 10, 0x10000 | 60, h, 0x100 | 1});
        first = fades_since(before);
        // 60 ms: ten ticks of 6 ms.
        for (std::uint32_t k = 1; k < 100 && allocated(0); ++k) {
            tick();
            ticks_to_stop = k;
        }
        h = begin(song);
        v0_of(func_8007DF44, {0, 60, h, 1});
        for (int k = 0; k < 3; ++k) tick();
        // Comes after 3 ticks, 18 of the 60 ms, and has action 0. The 30 ticks that follow last
        // 180 ms, well past the end of both fades, so a stop left over from the first would have
        // freed the player.
        v0_of(func_8007DF44, {0, 60, h, 0});
        for (int k = 0; k < 30; ++k) tick();
        alive_after_replaced = allocated(0);
    });
    // Bus 23 belongs to player 0 and carries the action; bus 5, which holds track 1, gets the same
    // fade with action 0, so the player is acted on just once.
    EXPECT_EQ(first, (Fades{{23, {10, 60, 1, 0}}, {5, {10, 60, 0, 0}}}));
    EXPECT_EQ(ticks_to_stop, 10u);
    EXPECT_TRUE(alive_after_replaced);
}

TEST_F(MusicControl, ATransitionAtAMarkerThatNeverComesKeepsItsPendingHandle) {
    std::uint32_t pending = 0;
    bool done = true;
    Fades faded;
    run([&] {
        engine({sound});
        music_bank();
        const std::uint32_t h = begin(looping_without_marker());
        write_request(h, TransitionRequest::flag_at_marker, two_notes());
        const std::vector<std::uint8_t> before = buses();
        transition(result);
        for (int k = 0; k < 500; ++k) update();
        pending = read_u32(result);
        done = finished(result);
        faded = fades_since(before);
    });
    // A pending handle is the old music's handle with the top bit set; here the handle is 0, which
    // leaves 0x80000000.
    EXPECT_EQ(pending, 0x80000000u);
    EXPECT_FALSE(done);
    EXPECT_EQ(started_players(), 0u);
    // The fade-out waits for the marker as well, so the old music plays on at its level.
    EXPECT_TRUE(faded.empty());
    EXPECT_EQ(player_u8(0, MusicPlayer::pending), 1u);
}

TEST_F(MusicControl, AtTheMarkerTheWaitingTransitionRunsOnce) {
    std::uint32_t new_handle = 0;
    bool done = false;
    Fades faded;
    // Outranked by the music's thread, this one runs only while that waits
    // for the lock; it gives the token back so the scenario can go on.
    const std::int32_t watcher = make(7, 5, [&] {
        log("the music waited for the lock");
        // Without this the music would wait for the lock for good, and the test would hang instead
        // of reporting the log entry.
        call(func_80081430);
        end_or_finish();
    });
    run([&] {
        engine({sound});
        music_bank();
        const std::uint32_t h = begin(with_marker());
        write_request(h, TransitionRequest::flag_at_marker | TransitionRequest::flag_mask, two_notes());
        transition(result);
        const std::vector<std::uint8_t> before = buses();
        set_args({static_cast<std::uint32_t>(watcher)});
        // The watcher is only made ready here; the running thread outranks it.
        call(osStartThread_vantor);
        // The updates run inside the frame, which holds the lock's token: the
        // song start at the marker must not take the lock.
        call(func_80081408);
        // The marker at tick 384 is passed during these updates, and the waiting request runs from
        // inside one of them.
        for (int k = 0; k < 200; ++k) update();
        call(func_80081430);
        faded = fades_since(before);
        new_handle = read_u32(result);
        done = finished(result);
    });
    // The log entry is streamed only when the check fails, so front() is not called on an empty
    // trace.
    EXPECT_TRUE(trace.empty()) << trace.front();
    EXPECT_TRUE(done);
    // The result word changes from the pending handle to that of player 1, which is what lets the
    // query answer that the transition is done.
    EXPECT_EQ(new_handle, 1u);
    // The fade-out at the marker, and the new music's fade-in.
    EXPECT_EQ(faded, (Fades{{23, {0, 500, 1, 0}}, {24, {100, 250, 0, 0}}}));
    EXPECT_TRUE(allocated(1));
    EXPECT_EQ(player_u32(1, MusicPlayer::mask_low), 0x0Fu);
    EXPECT_EQ(player_u32(1, MusicPlayer::mask_high), 0xF0u);
    // With the mark cleared, a later marker has no request left to run.
    EXPECT_EQ(player_u8(0, MusicPlayer::pending), 0u);
}

TEST_F(MusicControl, StopOnAPendingHandleCancelsTheNewMusicButNotTheFadeOut) {
    std::uint32_t kept = 0;
    Fades faded;
    run([&] {
        engine({sound});
        music_bank();
        const std::uint32_t h = begin(with_marker());
        write_request(h, TransitionRequest::flag_at_marker, two_notes());
        const std::vector<std::uint8_t> before = buses();
        transition(result);
        // The handle passed is the pending one, so it is the waiting start that is stopped and not
        // the music now playing.
        v0_of(func_8007DC6C, {read_u32(result)});
        for (int k = 0; k < 200; ++k) update();
        kept = read_u32(result);
        faded = fades_since(before);
    });
    EXPECT_EQ(started_players(), 0u);
    // The fade-out still begins at the marker, with action 1, which stops the old music at its
    // end.
    EXPECT_EQ(faded, (Fades{{23, {0, 500, 1, 0}}}));
    EXPECT_TRUE(allocated(0));  // its own fade ends it
    // Once the start is cancelled nothing writes the result, so it keeps the pending handle.
    EXPECT_EQ(kept, 0x80000000u);
}

TEST_F(MusicControl, ATransitionWithoutResultOnlyFadesOut) {
    Fades faded;
    run([&] {
        engine({sound});
        music_bank();
        const std::uint32_t h = begin(two_notes());
        // With this flag the fade ends in action 2, a pause, instead of action 1, a stop.
        write_request(h, TransitionRequest::flag_pause_old, two_notes());
        const std::vector<std::uint8_t> before = buses();
        // The request names a sequence and a bank that would both work, so it is the missing
        // result address alone that prevents a start.
        transition(0);
        faded = fades_since(before);
    });
    EXPECT_EQ(faded, (Fades{{23, {0, 500, 2, 0}}}));
    EXPECT_EQ(started_players(), 0u);
}

TEST_F(MusicControl, ATransitionAtOnceStartsOrSwitchesMusic) {
    std::uint32_t started = 0, switched = 0, missing = 0, failed = 0;
    Fades switch_fades;
    run([&] {
        engine({sound});
        music_bank();
        const std::uint32_t h = begin(two_notes());
        write_request(h, TransitionRequest::flag_mute_old | TransitionRequest::flag_mute_new | TransitionRequest::flag_prepared,
                      two_notes());
        transition(result);
        started = read_u32(result);
        // Switch back to the first, resumed at speed 0x180.
        write_request(started, TransitionRequest::flag_switch | TransitionRequest::flag_speed, 0, h);
        // Paused first, so that finding player 0 active afterwards shows that the switch resumed
        // it.
        v0_of(func_8007CA48, {h});
        const std::vector<std::uint8_t> before = buses();
        transition(result);
        switched = read_u32(result);
        switch_fades = fades_since(before);
        // No player has the handle 0x4444, so the switch has to report 0xFFFFFFFF.
        write_request(started, TransitionRequest::flag_switch, 0, 0x4444);
        transition(result);
        missing = read_u32(result);
        write_u16(request + TransitionRequest::bank, 9);  // no such bank
        // Clears the switch flag, so the transition goes through a song start and fails on the
        // bank instead.
        write_u8(request + TransitionRequest::flags, 0);
        transition(result);
        failed = read_u32(result);
    });
    EXPECT_EQ(started, 1u);
    // The request carried the masks 0x0F and 0xF0, but the mute flag wins and the new music starts
    // with its tracks all off.
    EXPECT_EQ(player_u32(1, MusicPlayer::mask_low), 0u);
    EXPECT_EQ(player_u32(1, MusicPlayer::mask_high), 0u);
    EXPECT_TRUE(allocated(1));
    EXPECT_EQ(switched, 0u);
    EXPECT_TRUE(active(0));
    EXPECT_EQ(player_u16(0, MusicPlayer::speed), 0x180u);
    // Player 1 fades out on bus 24 with a stop, and player 0 fades in on bus 23 without an action.
    EXPECT_EQ(switch_fades, (Fades{{24, {0, 500, 1, 1}}, {23, {100, 250, 0, 0}}}));
    EXPECT_EQ(missing, 0xFFFFFFFFu);
    EXPECT_EQ(failed, 0xFFFFFFFFu);
}

TEST_F(MusicControl, OperationsOnAPendingHandleChangeTheWaitingRequest) {
    std::uint32_t flags = 0, masks[2] = {}, speed = 0, level = 0, result_address = 1;
    Fades faded;
    run([&] {
        engine({sound});
        music_bank();
        const std::uint32_t h = begin(with_marker());
        write_request(h, TransitionRequest::flag_at_marker, two_notes());
        const std::vector<std::uint8_t> before = buses();
        transition(result);
        const std::uint32_t pending = read_u32(result);
        // The player keeps its own copy of the request, and the operations below change that copy,
        // not the block the test filled in.
        const std::uint32_t r = player(0) + MusicPlayer::request;
        v0_of(func_8007CA48, {pending});                 // 0x08
        v0_of(func_8007DD38, {pending, 0x12, 0x34});      // masks, 0x10
        v0_of(func_8007CE60, {pending, 0x80});           // speed, 0x20
        v0_of(func_8007DF44, {77, 10, pending, 3});      // level, 0x80
        flags = read_u8(r + TransitionRequest::flags);
        masks[0] = read_u32(r + TransitionRequest::mask_low), masks[1] = read_u32(r + TransitionRequest::mask_high);
        speed = read_u16(r + TransitionRequest::speed);
        level = read_u8(r + TransitionRequest::level);
        v0_of(func_8007DCF4, {pending});                 // clears 0x08
        // Packs both readings into one value, the flags before the play call in the high byte and
        // those after it in the low byte. The four bits 0x08, 0x10, 0x20 and 0x80 add up to 0xB8,
        // and clearing 0x08 leaves 0xB0.
        flags = flags << 8 | read_u8(r + TransitionRequest::flags);
        // Action 1 on a pending handle drops the new music by clearing the stored result address,
        // which is the same state as a transition without a result.
        v0_of(func_8007DF44, {0, 10, pending, 1});       // no new music
        result_address = read_u32(player(0) + MusicPlayer::request_result);
        faded = fades_since(before);
    });
    EXPECT_EQ(flags, 0xB8u << 8 | 0xB0u);
    EXPECT_EQ(masks[0], 0x12u);
    EXPECT_EQ(masks[1], 0x34u);
    EXPECT_EQ(speed, 0x80u);
    EXPECT_EQ(level, 77u);
    EXPECT_EQ(result_address, 0u);
    EXPECT_TRUE(active(0)) << "the pending handle's pause paused the player";
    EXPECT_TRUE(faded.empty());
}

TEST_F(MusicControl, QueriesAnswerForPlayersAndNotForPendingHandles) {
    std::uint32_t loops = 1, loops_pending = 1, switched = 0, switched_pending = 1, known = 0, unknown = 1, bus = 0;
    run([&] {
        engine({sound});
        const std::uint32_t h = begin(two_notes());
        write_u16(player(0) + MusicPlayer::loop_count, 3);
        loops = v0_of(func_8007DD9C, {h});
        loops_pending = v0_of(func_8007DD9C, {h | 0x80000000u});
        // The argument has the opposite sense to the field: 0 turns looping off, which sets
        // stop_at_loop to 1.
        switched = v0_of(func_8007DE34, {h, 0});
        // Passes 1, which would clear stop_at_loop again if it reached the player; the flag is
        // expected to stay set.
        switched_pending = v0_of(func_8007DE34, {h | 0x80000000u, 1});
        // Unlike the two queries above, this one accepts a pending handle for as long as its
        // player is allocated.
        known = v0_of(func_8007DED4, {h | 0x80000000u});
        unknown = v0_of(func_8007DED4, {h + 1});
        v0_of(func_8007E048, {h, 7, 12});
        bus = read_u8(player(0) + MusicPlayer::track_buses + 7);
    });
    EXPECT_EQ(loops, 3u);
    EXPECT_EQ(loops_pending, 0u);
    EXPECT_EQ(switched, 1u);
    EXPECT_EQ(switched_pending, 0u);
    EXPECT_EQ(player_u8(0, MusicPlayer::stop_at_loop), 1u);
    EXPECT_EQ(known, 1u);
    EXPECT_EQ(unknown, 0u);
    EXPECT_EQ(bus, 12u);
    EXPECT_EQ(read_u8(MixBusRecord::at(12) + MixBusRecord::bus_class), 2u);
}

TEST_F(MusicControl, BeforeAudioIsInitialisedTheEntryPointsDoNothing) {
    struct Call {
        const char* name;
        GeneratedFunction* fn;
        std::vector<std::uint32_t> args;
    };
    std::vector<std::string> changed;
    std::vector<std::uint32_t> results;
    Fades faded;
    run([&] {
        engine({sound});
        music_bank();
        const std::uint32_t h = begin(two_notes());
        write_request(h, 0, two_notes());
        write_u32(result, 0x5555);
        // The order matters, since the checks below pick results by index: 6 is the loop count, 7
        // the loop switch and 8 the allocated query. The result query is added after the loop as
        // number 10.
        const Call calls[] = {
            {"stop", func_8007DC6C, {h}},
            {"play", func_8007DCF4, {h}},
            {"masks", func_8007DD38, {h, 0, 0}},
            {"fade", func_8007DF44, {0, 10, h, 1}},
            {"transition", func_8007E0F8, {request, result}},
            {"speed", func_8007CE60, {h, 0x200}},
            {"loop count", func_8007DD9C, {h}},
            {"loop switch", func_8007DE34, {h, 0}},
            {"allocated", func_8007DED4, {h}},
            {"track bus", func_8007E048, {h, 1, 9}},
        };
        write_u8(AudioDriver::initialised, 0);
        const std::vector<std::uint8_t> buses_before = buses();
        // Covers 128 KiB from the start of the player table, so a stray write close to the players
        // is noticed too.
        std::vector<std::uint8_t> before(0x20000);
        for (std::uint32_t k = 0; k < before.size(); ++k) before[k] = static_cast<std::uint8_t>(read_u8(MusicPlayer::table + k));
        for (const Call& c : calls) {
            int a = mips::a0;
            for (const std::uint32_t v : c.args) ctx.r[a++] = mips::sx32(v);
            // Cleared before the call, so an entry point that returns without setting v0 reads as
            // 0 and not as the answer of the call before.
            ctx.r[mips::v0] = 0;
            call(c.fn);
            results.push_back(v0());
            // The snapshot is not taken again between calls, so after a change the later calls
            // would be listed as well; the first name is the one to look at.
            for (std::uint32_t k = 0; k < before.size(); ++k)
                if (read_u8(MusicPlayer::table + k) != before[k]) {
                    changed.push_back(c.name);
                    break;
                }
        }
        // The word holds 0x5555, which lacks the pending bit, so the answer is 1 even with the
        // audio off.
        results.push_back(v0_of(func_8007E150, {result}));
        faded = fades_since(buses_before);
        // Set back inside the scenario, before the rest of the engine goes on running.
        write_u8(AudioDriver::initialised, 1);
    });
    EXPECT_TRUE(changed.empty()) << changed.front();
    EXPECT_EQ(results[6], 0u);
    EXPECT_EQ(results[7], 0u);
    EXPECT_EQ(results[8], 0u);
    EXPECT_EQ(results[10], 1u);  // the result query runs regardless
    EXPECT_TRUE(faded.empty());
    EXPECT_EQ(started_players(), 0u);
    EXPECT_EQ(read_u32(result), 0x5555u);
}

TEST_F(MusicControl, UnknownHandlesChangeNothing) {
    Fades faded;
    run([&] {
        engine({sound});
        music_bank();
        const std::uint32_t h = begin(two_notes());
        const std::vector<std::uint8_t> before = buses();
        // The single song has handle 0, so h + 5 matches no player; these calls take nothing but a
        // handle.
        for (GeneratedFunction* fn : {func_8007CC48, func_8007CA48, func_8007CF60}) v0_of(fn, {h + 5});
        // Masks of 0 would mute player 0 if the handle were not checked, and its mask is expected
        // to stay 0xFFFFFFFF.
        v0_of(func_8007D024, {h + 5, 0, 0});
        v0_of(func_8007D0F0, {0, 10, h + 5, 1});
        // The bank and the sequence are both good, so it is the unknown old handle that keeps new
        // music from starting.
        write_request(h + 5, 0, two_notes());
        transition(result);
        faded = fades_since(before);
    });
    EXPECT_TRUE(allocated(0));
    EXPECT_TRUE(active(0));
    EXPECT_EQ(player_u32(0, MusicPlayer::mask_low), 0xFFFFFFFFu);
    EXPECT_TRUE(faded.empty());
    EXPECT_EQ(started_players(), 0u);
    EXPECT_EQ(read_u32(result), 0u);
}

}  // namespace
