// The sound macro interpreter and its command handlers: the start of a
// voice, the 32-command limit, waits, loops, calls and branches, the note,
// pan, volume, priority and age commands, the variables, and a further voice
// put into the chain.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <set>
#include <vector>

#include "aesk_testing/translated/audio_synth_data.h"
#include "sound/sound_macros.h"
#include "sound/sound_mix.h"
#include "aesk_testing/translated/sound_fixture.h"

using namespace sound_test;

namespace {

// One tick covers 6 ms, and the voice clock counts 256 units a millisecond: 6 * 256 = 1536. The
// times in the expectations below use the same unit, so 10 ms reads as 2560 and 100 ms as 25600.
constexpr std::uint32_t step = 1536;  // 192 samples a tick at 32000 Hz
// An id that no test here gives to program, so a command that looks it up finds no macro. It has
// to stay clear of the ids from 70 to 112 that the tests register.
constexpr std::uint32_t unregistered = 999;

// The tests drive the interpreter by hand. They register macros with program, start a voice with
// start_voice, and call tick as often as the case needs, so time passes for a voice only when its
// test says so. The state that comes out is read straight from the voice's record.
class SoundMacro : public SoundTest {
protected:
    // The frame step is what one tick adds to a voice's clock. It is set for each test because the
    // musical wait test writes other steps over it.
    void SetUp() override {
        SoundTest::SetUp();
        write_u32(SoundVoices::frame_step, step);
    }
    // One tick of the macro of slot i.
    void tick(std::uint32_t i) { v0_of(func_8008BCEC, {voice(i)}); }
    // The slot a started voice took.
    static std::uint32_t slot(std::uint32_t id) { return id & 0xFF; }
    // A slot is given up when its voice id becomes all ones. The rest of the record can still be
    // read after that: several tests look at local 0 of a voice whose macro has already ended.
    bool freed(std::uint32_t i) { return voice_u32(i, SoundVoiceRecord::voice_id) == 0xFFFFFFFFu; }
    // Musical time in clock units at the tempo of voices of no player.
    std::uint32_t musical(std::uint32_t d) { return (((d << 16) / read_u32(SoundVoices::tempo(8))) * 1000u) >> 5; }
    // A handler called on slot i with the command c in the buffer.
    std::uint32_t handle(GeneratedFunction* fn, std::uint32_t i, const Cmd& c, std::uint32_t a2 = 0) {
        // The command goes into the interpreter's own buffer and the handler is called with its
        // address. This goes round the fetch, so the macro position does not advance and no step
        // is counted; whatever changes in the record is the handler's own work. The third argument
        // matters to handlers that serve several opcodes and tell them apart by it.
        for (std::uint32_t j = 0; j < 8; ++j) write_u8(SoundMacros::command_buffer + j, c.b[j]);
        return v0_of(fn, {voice(i), SoundMacros::command_buffer, a2});
    }
};

// A macro without a wait may not hold up the tick for ever. The first tick stops after 32 of the
// 40 adds, and the second goes on from the saved position with the other 8 and the end.
TEST_F(SoundMacro, FortyCommandsWithoutAWaitRunThirtyTwoAndThenTheRest) {
    run([&] {
        std::uint32_t i = 0;
        std::int32_t after_first = 0;
        std::uint32_t steps = 0, clock = 0;
        {
            reset_voices();
            program(70, std::vector<Cmd>(40, add_one()));
            i = slot(start_voice(70, 60));
            tick(i);
            after_first = local(i, 0);
            // The step count is one byte for all voices, not a field of the record, so it has to
            // be read before the second tick counts anew.
            steps = read_u8(SoundMacros::step_count);
            clock = voice_u32(i, SoundVoiceRecord::voice_clock);
            tick(i);
        }
        EXPECT_EQ(after_first, 32);
        // The count ends one past the limit: step 33 is counted, but its command has not run, as
        // local 0 stands at 32.
        EXPECT_EQ(steps, 33u);
        // The voice's clock moves by a full step even though the tick was cut off by the limit and
        // not by a wait.
        EXPECT_EQ(clock, step);
        // Commands 33 to 40, then the end that follows them.
        EXPECT_EQ(local(i, 0), 40);
        EXPECT_TRUE(freed(i));
    });
}

TEST_F(SoundMacro, ShortWaitsCallsReturnsAndBranches) {
    run([&] {
        // Each row starts macro 80 for one tick, with macro 81 as the place to call or branch to.
        // Local 0 counts the adds that ran, which tells the path taken, and `ends` says whether
        // the voice was given up within that tick.
        struct Row {
            const char* what;
            std::vector<Cmd> a, b;  // macros 80 and 81
            std::int32_t local0;    // after one tick
            bool ends;
        };
        // In calls and branches h0 is the macro and h6 the entry in it. The branch on the note
        // enters macro 81 at entry 1, so two of its three adds run. The volume rows turn on the
        // start volume of 100: a threshold of 100 jumps, 101 does not. In the row of opcodes
        // without meaning, 21 and 127 do nothing; the 1 comes from 0x80 | 100, which runs as
        // opcode 100 because the top bit is not part of the opcode.
        const Row rows[] = {
            {"a wait of 0 does not stop", {Cmd(4), add_one(), wait_ms(10), add_one()}, {end_macro()}, 1, false},
            {"return with b2 0 ends even with a call saved",
             {Cmd(6).h0(81), add_one(), end_macro()},
             {Cmd(1)},
             0,
             true},
            // call, return, then add and return again and again to the saved
            // point: 15 adds within the 32 commands.
            {"a later return goes back to the saved point",
             {Cmd(6).h0(81), add_one(), Cmd(1).at(2, 1)},
             {Cmd(1).at(2, 1)},
             15,
             false},
            {"a call to an unregistered macro ends",
             {add_one(), Cmd(6).h0(unregistered), add_one()},
             {end_macro()},
             1,
             true},
            {"a branch to an unregistered macro goes on",
             {Cmd(2).h0(unregistered), add_one(), end_macro()},
             {end_macro()},
             1,
             true},
            {"a branch on the note jumps",
             {Cmd(2).h0(81).at(2, 60).h6(1), add_one()},
             {add_one(), add_one(), add_one(), end_macro()},
             2,
             true},
            {"a branch above the note does not",
             {Cmd(2).h0(81).at(2, 61).h6(1), add_one(), end_macro()},
             {end_macro()},
             1,
             true},
            {"an opcode without meaning does nothing",
             {Cmd(21), Cmd(127), Cmd(0x80 | 100).at(6, 1), end_macro()},
             {end_macro()},
             1,
             true},
            {"a branch on the volume jumps at it", {Cmd(3).h0(81).at(2, 100).h6(1), end_macro()}, {end_macro(), add_one(), end_macro()}, 1, true},
            {"a branch above the volume does not", {Cmd(3).h0(81).at(2, 101).h6(1), add_one(), end_macro()}, {end_macro()}, 1, true},
            {"a branch on the modulation of no channel does not", {Cmd(10).h0(81).at(2, 0), add_one(), end_macro()}, {end_macro()}, 1, true},
            {"a random branch from 0 always jumps", {Cmd(19).h0(81).at(2, 0).h6(1), end_macro()}, {end_macro(), add_one(), end_macro()}, 1, true},
            {"a set value to a variable", {Cmd(101).at(1, 0).h6(0xFFF0), end_macro()}, {end_macro()}, -16, true},
        };
        {
            for (const Row& r : rows) {
                SCOPED_TRACE(r.what);
                std::uint32_t i = 0;
                {
                    // Every row begins from reset voices, so a call saved or a local counted by
                    // the row before cannot reach this one.
                    reset_voices();
                    v0_of(func_80089A10, {});
                    program(80, r.a);
                    program(81, r.b);
                    i = slot(start_voice(80, 60));
                    tick(i);
                }
                EXPECT_EQ(local(i, 0), r.local0);
                EXPECT_EQ(freed(i), r.ends);
            }
        }
    });
}

// The first tick of a voice sets up its record before the macro's first command. The test dirties
// the record between the start and that tick, then checks what was cleared, what was kept and what
// was taken from the channel.
TEST_F(SoundMacro, TheStartKeepsOnlyAReleaseAndTakesTheGlideNoteFromTheChannel) {
    run([&] {
        struct Row {
            std::uint32_t last_key, note, glide_note;
        };
        // A last key of 255 means the channel has played nothing yet, and the glide then starts
        // from the voice's own note, 70. With a last key of 50 it starts from 50.
        const Row rows[] = {{255, 70, 70}, {50, 70, 50}};
        for (const Row& r : rows) {
            std::uint32_t i = 0, flags_after = 0, release_base = 0, owner = 0;
            {
                reset_voices();
                program(82, {wait_ms(100)});
                v0_of(func_80087654, {3, 1});
                // Keys are held in rows of 16 channels a player, so channel 3 of player 1 is entry
                // 16 * 1 + 3. The owner table read below has the same layout.
                write_u8(ChannelControllers::last_key + 16 * 1 + 3, static_cast<std::uint8_t>(r.last_key));
                i = slot(start_voice(82, r.note, 3, 1));
                // Both flags are set before the first tick. The release has to survive, since a
                // key may be let go before the voice has run at all, while the vibrato has to go.
                write_u32(voice(i) + SoundVoiceRecord::flags, voice_u32(i, SoundVoiceRecord::flags) |
                                                                  SoundVoiceRecord::flag_release |
                                                                  SoundVoiceRecord::flag_vibrato);
                // Any value other than 0 serves here; the check is that the first tick clears it.
                write_u32(voice(i) + SoundVoiceRecord::release_base, 0x80400000u);
                tick(i);
                flags_after = voice_u32(i, SoundVoiceRecord::flags);
                release_base = voice_u32(i, SoundVoiceRecord::release_base);
                owner = read_u8(ChannelOwners::table + 16 * 1 + 3);
            }
            EXPECT_EQ(flags_after, SoundVoiceRecord::flag_release);
            EXPECT_EQ(release_base, 0u);
            EXPECT_EQ(voice_u8(i, SoundVoiceRecord::glide_note), r.glide_note);
            // The same tick then stores the voice's note as the channel's last key. The glide note
            // must be taken before that, or a glide would start on the note it is meant to reach.
            EXPECT_EQ(read_u8(ChannelControllers::last_key + 16 * 1 + 3), r.note);
            EXPECT_EQ(owner, i);
            // The tuning a voice has before it selects a sample: base note 0x40 = 64 in the top
            // byte, and a rate of 0xAC44 = 44100 Hz below it.
            EXPECT_EQ(voice_u32(i, SoundVoiceRecord::sample_tuning), 0x4000AC44u);
            EXPECT_EQ(voice_u32(i, SoundVoiceRecord::glide_duration), 500u);
            // Volumes are 16.16 fixed point, so the start volume of 100 is 100 << 16.
            EXPECT_EQ(voice_u32(i, SoundVoiceRecord::volume_value), 100u << 16);
            EXPECT_EQ(voice_u32(i, SoundVoiceRecord::start_volume_value), 100u << 16);
            // 0x2000 is the middle of the 14-bit bend range, that is, no bend.
            EXPECT_EQ(voice_u16(i, SoundVoiceRecord::last_bend), 0x2000u);
        }
    });
}

// Voices of a player are entered in the owner table by player and channel. A voice of no player
// has neither, so it is entered in a second table under its own slot.
TEST_F(SoundMacro, AVoiceOfNoPlayerOwnsTheEntryOfItsSynthesizerVoice) {
    run([&] {
        std::uint32_t i = 0;
        {
            reset_voices();
            program(83, {wait_ms(100)});
            // Effects take their slot as channel; a slot other than 0 shows the
            // index is the synthesizer voice's.
            start_voice(83, 0x80 | 60);
            i = slot(start_voice(83, 0x80 | 61));
            tick(i);
        }
        // In slot 0 the index and the stored value would both be 0 and would prove nothing about
        // which entry was used.
        ASSERT_NE(i, 0u);
        EXPECT_EQ(read_u8(ChannelOwners::unassigned + i), i);
        EXPECT_EQ(voice_u8(i, SoundVoiceRecord::player), 0xFFu);
    });
}

TEST_F(SoundMacro, ReleaseTargetsAndWaitsEndedByReleaseOrSilence) {
    run([&] {
        struct Row {
            const char* what;
            Cmd wait;
            bool by_release;  // else by the synthesizer voice going silent
        };
        // A length of 0xFFFF gives a wait no end in time: its deadline becomes 0xFFFFFFFF. Then b2
        // lets a release end it, and b0 the synthesizer voice falling silent.
        const Row rows[] = {
            {"release option", Cmd(4).h4(0xFFFF).at(2, 1), true},
            {"silence option", Cmd(4).h4(0xFFFF).at(0, 1), false},
        };
        for (const Row& r : rows) {
            SCOPED_TRACE(r.what);
            std::uint32_t i = 0, deadline = 0;
            std::int32_t still = -1;
            {
                reset_voices();
                v0_of(func_80089A10, {});
                // All synthesizer voices are set silent first, and only the one under test is made
                // to sound, before its first tick. Otherwise the silence option would find its
                // voice silent at once.
                for (std::uint32_t k = 0; k < 32; ++k) sounding(k, false);
                program(84, {r.wait, add_one(), wait_ms(1000)});
                i = slot(start_voice(84, 60));
                sounding(i, true);
                tick(i);
                deadline = voice_u32(i, SoundVoiceRecord::wait_deadline);
                // Five more ticks with neither event must leave the add unrun. Together with the
                // first tick and the one that ends the wait this makes seven, so the wait is
                // recorded as ended at 7 * 1536 = 10752.
                for (int k = 0; k < 5; ++k) tick(i);
                still = local(i, 0);
                if (r.by_release)
                    write_u32(voice(i) + SoundVoiceRecord::flags,
                              voice_u32(i, SoundVoiceRecord::flags) | SoundVoiceRecord::flag_release);
                else
                    sounding(i, false);
                tick(i);  // the wait ends
                tick(i);  // the next command runs
            }
            EXPECT_EQ(deadline, 0xFFFFFFFFu);
            EXPECT_EQ(still, 0);
            EXPECT_EQ(local(i, 0), 1);
            EXPECT_EQ(voice_u32(i, SoundVoiceRecord::wait_ended), 7 * step);
        }
        // A release target jumps at once, cancelling the wait, once.
        std::uint32_t i = 0;
        {
            reset_voices();
            // Opcode 40 only notes entry 1 of macro 86 as the place to go on release. The macro
            // then waits as usual, and the second tick shows that nothing jumps without the
            // release flag.
            program(85, {Cmd(40).h0(86).h6(1), wait_ms(1000)});
            program(86, {add_one(), add_one(), wait_ms(1000)});
            i = slot(start_voice(85, 60));
            tick(i);
            tick(i);
            write_u32(voice(i) + SoundVoiceRecord::flags,
                      voice_u32(i, SoundVoiceRecord::flags) | SoundVoiceRecord::flag_release);
            tick(i);
        }
        // Entering at entry 1 skips the first add, so one is counted, and in the same tick that
        // sees the release, though the 1000 ms wait was far from over.
        EXPECT_EQ(local(i, 0), 1);
        // The target is cleared when it is used. The release flag stays set, so a target left in
        // place would be jumped to again on each later tick.
        EXPECT_EQ(voice_u32(i, SoundVoiceRecord::release_position), 0u);
    });
}

// Musical waits are given in units of the tempo, so their length is seldom a whole number of
// ticks. If each began at the tick that noticed the end of the last, the rounding would add up and
// the rhythm would drift with the step.
TEST_F(SoundMacro, MusicalWaitsEndAtExactMultiplesWhateverTheStep) {
    run([&] {
        // Each wait's end is measured from where the one before ended, not from
        // the tick that saw it: with long ticks both end within one tick.
        for (const std::uint32_t frame : {1000u, 1536u, 7777u}) {
            std::uint32_t i = 0;
            std::vector<std::uint32_t> ends;
            std::int32_t seen = 0;
            {
                reset_voices();
                v0_of(func_80089A10, {});
                write_u32(SoundVoices::frame_step, frame);
                program(87, {Cmd(4).h4(10), add_one(), Cmd(4).h4(10), add_one(), Cmd(4).h4(10), wait_ms(1000)});
                i = slot(start_voice(87, 60));
                // The loop notes where the clock stood for the wait that ended, each time local 0
                // moves. The bound of 400 ticks keeps a wait that never ends from hanging the
                // test; the assertion on `seen` fails then.
                for (int k = 0; k < 400 && seen < 2; ++k) {
                    tick(i);
                    if (local(i, 0) != seen) {
                        seen = local(i, 0);
                        ends.push_back(voice_u32(i, SoundVoiceRecord::wait_ended));
                    }
                }
            }
            ASSERT_EQ(seen, 2) << frame;
            // A step longer than the wait can carry the voice past both adds in one tick, and then
            // only one end is noted. The separate ends are compared only when the step is shorter
            // than a wait.
            if (frame < musical(10)) {
                ASSERT_EQ(ends.size(), 2u);
                // The expected value is exact because musical divides by the tempo before it
                // multiplies by 1000. In integer arithmetic another order would round differently.
                EXPECT_EQ(ends[0], musical(10));
                EXPECT_EQ(ends[1], 2 * musical(10));
            }
            // The third wait ends at 3 T too; the long wait after it runs from
            // the voice clock.
            for (int k = 0; k < 10 && voice_u32(i, SoundVoiceRecord::wait_deadline) < 256000; ++k) tick(i);
            // The long wait of 1000 ms is 256000 clock units, so a deadline that far out shows
            // that it has begun and the third musical wait is over. That is when the loop above
            // stops, and the recorded end is then the third wait's.
            EXPECT_EQ(voice_u32(i, SoundVoiceRecord::wait_ended), 3 * musical(10)) << frame;
        }
    });
}

TEST_F(SoundMacro, LoopsRunTheirCountAndEndlessOnesEndByRelease) {
    run([&] {
        std::uint32_t i = 0, j = 0;
        std::int32_t before_release = 0;
        {
            reset_voices();
            // The count is the number of jumps back, not of passes: the add runs once and is then
            // repeated twice, which gives 3.
            program(88, {add_one(), Cmd(5).h4(2).h6(0), wait_ms(1000)});
            // A count of 0xFFFF never runs out, and b2 lets a release end the loop. Without a
            // release the loop is held only by the limit of 32 commands a tick.
            program(89, {add_one(), Cmd(5).h4(0xFFFF).at(2, 1).h6(0), wait_ms(1000)});
            // The random count of no range is a count of none.
            program(90, {add_one(), Cmd(5).at(1, 1).h4(0).h6(0), wait_ms(1000)});
            i = slot(start_voice(88, 60));
            tick(i);
            j = slot(start_voice(89, 60));
            tick(j);
            tick(j);
            before_release = local(j, 0);
            // The flag is set between two ticks, with the macro at the add. The next tick runs
            // that add, the 33rd, and only then reaches the loop command, which sees the release
            // and falls through to the wait.
            write_u32(voice(j) + SoundVoiceRecord::flags,
                      voice_u32(j, SoundVoiceRecord::flags) | SoundVoiceRecord::flag_release);
            tick(j);
        }
        EXPECT_EQ(local(i, 0), 3);
        // The counter is back at 0 when the loop is done, so a later loop command of the voice
        // begins a count of its own.
        EXPECT_EQ(voice_u16(i, SoundVoiceRecord::loop_counter), 0u);
        EXPECT_EQ(before_release, 32);  // 16 passes of two commands a tick
        EXPECT_EQ(local(j, 0), 33);
        EXPECT_EQ(voice_u32(j, SoundVoiceRecord::wait_deadline) != 0, true);
        std::uint32_t k = 0;
        {
            k = slot(start_voice(90, 60));
            tick(k);
        }
        EXPECT_EQ(local(k, 0), 1);
    });
}

TEST_F(SoundMacro, NoteCommands) {
    run([&] {
        struct Row {
            const char* what;
            Cmd c;
            std::uint32_t note, fine;
        };
        // b2 is a signed step for opcodes 24 and 26 and the result is held within 0 to 127, so 60
        // - 100 gives 0 and 60 + 100 gives 127. For opcode 25 it is the note itself without its
        // top bit: 0x80 | 40 plays 40. b1 is the fine tune, stored as it is.
        const Row rows[] = {
            {"relative -3 on 60", Cmd(24).at(2, static_cast<std::uint32_t>(-3)).at(1, 5), 57, 5},
            {"relative below 0", Cmd(24).at(2, static_cast<std::uint32_t>(-100)), 0, 0},
            {"relative above 127", Cmd(24).at(2, 100), 127, 0},
            {"relative to the requested note", Cmd(24).at(0, 1).at(2, 2), 62, 0},
            {"note", Cmd(25).at(2, 0x80 | 40).at(1, 0xF0), 40, 0xF0},
            {"after the glide note", Cmd(26).at(2, 5), 65, 0},
            {"after the glide note, below 0", Cmd(26).at(2, static_cast<std::uint32_t>(-80)), 0, 0},
        };
        for (const Row& r : rows) {
            SCOPED_TRACE(r.what);
            std::uint32_t i = 0;
            {
                reset_voices();
                v0_of(func_80089A10, {});
                v0_of(func_80087654, {0, 0});
                // The glide note is taken from this key on the first tick, so opcode 26 counts
                // from 60: a step of 5 gives 65, and -80 stops at 0.
                write_u8(ChannelControllers::last_key, 60);
                program(91, {r.c, wait_ms(1000)});
                i = slot(start_voice(91, 60, 0, 0));
                tick(i);
            }
            EXPECT_EQ(voice_u16(i, SoundVoiceRecord::current_note), r.note);
            EXPECT_EQ(voice_u8(i, SoundVoiceRecord::fine_tune), r.fine);
            // The voice owns its channel: the channel's last key follows.
            EXPECT_EQ(read_u8(ChannelControllers::last_key), r.note);
        }
    });
}

TEST_F(SoundMacro, ARandomNoteStaysInItsRangeAndCoversIt) {
    run([&] {
        std::set<std::uint32_t> seen;
        bool inside = true;
        {
            reset_voices();
            // A fixed seed makes the draws the same on every run, so a failure can be repeated.
            write_u32(AudioDriver::random_state, 0x12345679u);
            program(92, {wait_ms(1000)});
            const std::uint32_t i = slot(start_voice(92, 60));
            tick(i);
            for (int k = 0; k < 10000; ++k) {
                // b0 is the lowest note and b2 the highest, both included. The handler is called
                // directly because 10000 draws through the macro would take hundreds of ticks at
                // 32 commands each.
                EXPECT_EQ(handle(func_8008B6A0, i, Cmd(23).at(6, 0).at(2, 70).at(0, 60)), 0u);
                const std::uint32_t n = voice_u16(i, SoundVoiceRecord::current_note);
                inside = inside && n >= 60 && n <= 70;
                seen.insert(n);
            }
        }
        EXPECT_TRUE(inside);
        // From 60 to 70 there are 11 notes. Counting them shows that both ends are reached, which
        // the range check alone would not.
        EXPECT_EQ(seen.size(), 11u);
    });
}

TEST_F(SoundMacro, PanVolumePriorityAndAgeCommands) {
    run([&] {
        struct Row {
            const char* what;
            std::vector<Cmd> commands;
            std::uint32_t field, width, expected;
        };
        using V = SoundVoiceRecord;
        // The id is split in the command: its high byte, 3, goes in b0 and its low byte, 5, in b7.
        const std::uint32_t curve_id = 0x0305;
        // The voice starts at volume 1. Opcode 13 scales the volume by b2 / 128 and adds b1: 1 *
        // 64 / 128 + 1 = 1.5. An age score holds its value shifted left by 15, limited to 0xFFFF,
        // or to 60000 when it is taken from the volume. The age rate spreads the score over a
        // time: 1000 << 15 over 7 ms, or 7 * 256 clock units, is (1000 << 7) / 7. A time of 0
        // gives a rate of 0 and no division.
        const Row rows[] = {
            {"pan tracked on its own note", {Cmd(11).at(0, 40).at(1, 60).at(2, 10)}, V::pan_value, 4, 40u << 16},
            {"pan tracked below 0", {Cmd(11).at(0, 0).at(1, 70).at(2, 127)}, V::pan_value, 4, 0},
            {"pan tracked above 127", {Cmd(11).at(0, 120).at(1, 0).at(2, 100)}, V::pan_value, 4, 0x7F0000},
            {"volume 127 through the curve",
             {Cmd(13).at(1, 127).at(0, curve_id >> 8).at(7, curve_id & 0xFF)},
             V::volume_value,
             4,
             200u << 16},
            {"volume 126.5 through the curve",
             {Cmd(13).at(1, 126).at(2, 64).at(0, curve_id >> 8).at(7, curve_id & 0xFF)},
             V::volume_value,
             4,
             150u << 16},
            {"volume scaled, no curve", {Cmd(13).at(2, 64).at(1, 1)}, V::volume_value, 4, (1u << 16) + (1u << 15)},
            {"priority 10 less 16", {Cmd(54).at(2, 10), Cmd(55).h0(0xFFF0)}, V::priority, 1, 0},
            {"priority 250 and 10", {Cmd(54).at(2, 250), Cmd(55).h0(10)}, V::priority, 1, 255},
            {"age from volume above 60000", {Cmd(57).h0(60001)}, V::age_score, 4, 0x75300000u},
            {"age from volume", {Cmd(57).h0(100).h6(128)}, V::age_score, 4, 101u << 15},
            {"age added below 0", {Cmd(49).h0(5), Cmd(48).h0(0xFFF0)}, V::age_score, 4, 0},
            {"age added above 0xFFFF", {Cmd(49).h0(0xFFF0), Cmd(48).h0(0x20)}, V::age_score, 4, 0x7FFF8000u},
            {"age rate", {Cmd(49).h0(1000), Cmd(56).w1(7)}, V::age_rate, 2, (1000u << 7) / 7},
            {"age rate of 0", {Cmd(56).w1(0)}, V::age_rate, 2, 0},
            {"global 16 or more ignored", {Cmd(50).at(1, 9).at(2, 16)}, V::age_rate, 2, 8},
            {"LFO 2 ignored", {Cmd(80).at(2, 2).h0(100)}, V::lfo1_period, 4, 0},
            {"LFO 1", {Cmd(80).at(2, 1).h0(100)}, V::lfo1_period, 4, 25600},
        };
        for (const Row& r : rows) {
            SCOPED_TRACE(r.what);
            std::uint32_t i = 0;
            {
                reset_voices();
                v0_of(func_80089A10, {});
                const std::uint32_t c = curve(curve_id);
                // Only the last two entries differ from 0. A volume of 126.5 lies half way between
                // 100 and 200, so 150 can come only from interpolating, not from picking an entry.
                for (std::uint32_t k = 0; k < 128; ++k) write_u8(c + k, 0);
                write_u8(c + 126, 100);
                write_u8(c + 127, 200);
                std::vector<Cmd> all = r.commands;
                // The wait keeps the voice alive after the commands of the row, so the fields are
                // read from a running voice.
                all.push_back(wait_ms(1000));
                program(93, all);
                i = slot(start_voice(93, 60, 0xFF, 0xFF, 1));
                tick(i);
            }
            const std::uint32_t got = r.width == 4   ? voice_u32(i, r.field)
                                      : r.width == 2 ? voice_u16(i, r.field)
                                                     : voice_u8(i, r.field);
            EXPECT_EQ(got, r.expected) << std::hex << got;
            EXPECT_EQ(read_u32(0x80138F38), 0u);
        }
    });
}

TEST_F(SoundMacro, VariablesTheirArithmeticAndComparisons) {
    run([&] {
        struct Row {
            const char* what;
            std::uint32_t op;
            std::int16_t b, a;
            std::int32_t result;
        };
        // Results are held to the signed 16 bits of a variable: 300 * -300 = -90000 becomes
        // -32768, and -32768 / -1 = 32768 becomes 32767. Division rounds towards 0, so -7 / 2 is
        // -3, and dividing by 0 gives 0.
        const Row rows[] = {
            {"add", 96, 30000, 5000, 32767},
            {"subtract", 97, -30000, 5000, -32768},
            {"multiply", 98, 300, -300, -32768},
            {"multiply small", 98, -7, 6, -42},
            {"divide", 99, -7, 2, -3},
            {"divide by 0", 99, 1234, 0, 0},
            {"-32768 / -1", 99, -32768, -1, 32767},
            {"add constant", 100, 10, -12, -2},
        };
        for (const Row& r : rows) {
            SCOPED_TRACE(r.what);
            std::uint32_t i = 0;
            {
                reset_voices();
                program(94, {wait_ms(1000)});
                i = slot(start_voice(94, 60));
                tick(i);
                // B in local 1, A in global 20; the result to local 2. The
                // constant of opcode 100 is b5, b6.
                write_u16(voice(i) + SoundVoiceRecord::locals + 2, static_cast<std::uint16_t>(r.b));
                // Variables from 16 up are the globals that all voices share, so number 20 is the
                // fifth of them, at 2 * 4 bytes.
                write_u16(SoundVoices::macro_globals + 2 * 4, static_cast<std::uint16_t>(r.a));
                // Each operand is a pair of bytes, a kind and a number: b2 and b1 for the result,
                // b0 and b7 for B, b6 and b5 for A. The order matters for subtract and divide,
                // which take A from B and divide B by A.
                Cmd c = Cmd(r.op).at(0, 0).at(7, 1).at(2, 0).at(1, 2);
                if (r.op == 100)
                    c.at(5, static_cast<std::uint16_t>(r.a) >> 8).at(6, static_cast<std::uint16_t>(r.a) & 0xFF);
                else
                    c.at(6, 0).at(5, 20);
                // One handler does the arithmetic of opcodes 96 to 100; the opcode less 96 tells
                // it which.
                handle(func_8008B8FC, i, c, r.op - 96);
            }
            EXPECT_EQ(local(i, 2), r.result);
        }
        // Compare and branch: equal, less, and the inverted condition.
        struct Compare {
            std::uint32_t op, invert;
            std::int16_t x, y;
            bool jumps;
        };
        // Opcode 112 asks for equal and 113 for less, with signed values: -2 is less than 1. b6
        // turns the answer round, so 5 and 5 do not jump in the second case.
        for (const Compare c : {Compare{112, 0, 5, 5, true}, Compare{112, 1, 5, 5, false}, Compare{113, 0, -2, 1, true},
                                Compare{113, 0, 3, 1, false}}) {
            std::uint32_t i = 0;
            {
                reset_voices();
                program(95, {wait_ms(1000), add_one(), add_one(), add_one(), wait_ms(1000)});
                i = slot(start_voice(95, 60));
                tick(i);
                // Locals are 16 bits wide, so offsets 6 and 8 are locals 3 and 4, the numbers the
                // command names in b1 and b7.
                write_u16(voice(i) + SoundVoiceRecord::locals + 6, static_cast<std::uint16_t>(c.x));
                write_u16(voice(i) + SoundVoiceRecord::locals + 8, static_cast<std::uint16_t>(c.y));
                handle(func_8008BB74, i, Cmd(c.op).at(2, 0).at(1, 3).at(0, 0).at(7, 4).at(6, c.invert).h4(3),
                       c.op - 112);
            }
            const std::uint32_t base = voice_u32(i, SoundVoiceRecord::macro);
            // A command takes 8 bytes. A jump to entry 3 leaves the position at base + 24;
            // otherwise it stays at base + 8, just after the wait that the tick has read.
            EXPECT_EQ(voice_u32(i, SoundVoiceRecord::macro_position), c.jumps ? base + 24 : base + 8)
                << c.op << " " << c.x;
        }
    });
}

TEST_F(SoundMacro, VibratoDepthAndPeriod) {
    run([&] {
        struct Row {
            std::int8_t cents, semitones;
            std::uint32_t want_cents, want_semitones;
            bool half_period;
        };
        // The record holds depths without a sign. A negative depth is stored as positive and the
        // vibrato starts half a period in, where it swings the other way: for -50 cents the period
        // of 2560 starts at 1280.
        const Row rows[] = {
            {50, 0, 50, 0, false}, {-50, 0, 50, 0, true}, {30, -2, 30, 2, true}, {-30, 2, 130, 1, false}};
        for (const Row& r : rows) {
            std::uint32_t i = 0;
            {
                reset_voices();
                program(96, {wait_ms(1000)});
                i = slot(start_voice(96, 60));
                tick(i);
                handle(func_8008B1AC, i,
                       Cmd(28)
                           .at(1, static_cast<std::uint8_t>(r.cents))
                           .at(2, static_cast<std::uint8_t>(r.semitones))
                           .h4(10)
                           .at(6, 1));
            }
            EXPECT_EQ(voice_u8(i, SoundVoiceRecord::vibrato_cents), r.want_cents);
            EXPECT_EQ(voice_u8(i, SoundVoiceRecord::vibrato_semitones), r.want_semitones);
            EXPECT_EQ(voice_u32(i, SoundVoiceRecord::vibrato_period), 2560u);
            EXPECT_EQ(voice_u32(i, SoundVoiceRecord::vibrato_phase), r.half_period ? 1280u : 0u);
            EXPECT_NE(voice_u32(i, SoundVoiceRecord::flags) & SoundVoiceRecord::flag_vibrato, 0u);
        }
        std::uint32_t i = 0;
        {
            i = slot(start_voice(96, 60));
            tick(i);
            handle(func_8008B1AC, i, Cmd(28).at(1, 50).h4(10).at(6, 1));
            // A period of 0 switches the vibrato off. The command before it switches it on, so the
            // cleared flag is this command's doing.
            handle(func_8008B1AC, i, Cmd(28).at(1, 50).h4(0).at(6, 1));
        }
        EXPECT_EQ(voice_u32(i, SoundVoiceRecord::flags) & SoundVoiceRecord::flag_vibrato, 0u);
    });
}

TEST_F(SoundMacro, TheNoteFollowsASampleRateThroughTheSemitoneTable) {
    run([&] {
        struct Row {
            std::uint32_t rate, wanted;
            std::uint32_t note, fine;
            bool tuned;
        };
        // Base note 60 at 32000 Hz.
        const Row rows[] = {
            {32000, 32000, 60, 0, true}, {32000, 0, 60, 0, false},     {16000, 32000, 72, 0, true},
            {32000, 16000, 48, 0, true}, {32000, 33903, 60, 99, true}, {32000, 33915, 61, 0, true},
            {32000, 48000, 67, 1, true}, {0, 32000, 60, 0, false},     {4000, 64000, 108, 0, true},
        };
        // The ratios of 0 to 12 semitones with 4096 as 1: entry 0 is 4096 and entry 12 is 8192, an
        // octave.
        std::vector<std::uint16_t> table;
        for (std::uint32_t k = 0; k < 13; ++k)
            table.push_back(static_cast<std::uint16_t>(std::lround(4096 * std::exp2(k / 12.0))));
        for (const Row& r : rows) {
            std::uint32_t i = 0;
            {
                reset_voices();
                for (std::uint32_t k = 0; k < 13; ++k) write_u16(SoundMacros::semitone_ratios + 2 * k, table[k]);
                program(97, {wait_ms(1000)});
                i = slot(start_voice(97, 60));
                tick(i);
                // The note and the tuning are written over what the start left, so each row counts
                // from note 60 at the row's own rate.
                write_u16(voice(i) + SoundVoiceRecord::current_note, 60);
                write_u32(voice(i) + SoundVoiceRecord::sample_tuning, (60u << 24) | r.rate);
                handle(func_8008B2EC, i, Cmd(31).h12(r.wanted));
            }
            // Expected from the table as the search defines it.
            EXPECT_EQ(voice_u16(i, SoundVoiceRecord::current_note), r.note) << r.rate << " " << r.wanted;
            const std::int32_t fine = static_cast<std::int8_t>(voice_u8(i, SoundVoiceRecord::fine_tune));
            // The fine tune is a signed byte. One cent either way is allowed because the table's
            // ratios are rounded to whole numbers.
            EXPECT_LE(std::abs(fine - static_cast<std::int32_t>(r.fine)), 1) << r.rate << " " << r.wanted;
            // When either rate is 0 there is no ratio to follow: the note stays at 60 and the flag
            // stays clear.
            EXPECT_EQ((voice_u32(i, SoundVoiceRecord::flags) & SoundVoiceRecord::flag_rate_tuned) != 0, r.tuned)
                << r.rate;
        }
    });
}

TEST_F(SoundMacro, AFurtherVoiceGoesIntoTheChainRightAfterThisOne) {
    run([&] {
        std::uint32_t first = 0, second = 0, third = 0;
        std::uint32_t id1 = 0, id3 = 0;
        {
            reset_voices();
            program(98, {wait_ms(1000)});
            program(99, {wait_ms(1000)});
            id1 = start_voice(98, 60);
            first = slot(id1);
            const std::uint32_t id2 = start_voice(98, 62);
            second = slot(id2);
            // first -> second, as a layered start chains them.
            write_u32(voice(first) + SoundVoiceRecord::next_voice, id2);
            // The links hold whole voice ids, not slots, and run both ways, so both voices are
            // written.
            write_u32(voice(second) + SoundVoiceRecord::previous_voice, id1);
            tick(first);
            // The command names sound 99 and a step of -2 from this voice's note: 60 - 2 = 58. The
            // new voice must end up between the two that are already linked.
            handle(func_8008ADB4, first, Cmd(8).h0(99).at(2, static_cast<std::uint32_t>(-2)).at(4, 8).at(5, 40));
            id3 = voice_u32(first, SoundVoiceRecord::next_voice);
            third = slot(id3);
        }
        // Without a voice, `third` would be 0xFF, which is no slot, and the reads below would land
        // outside the records.
        ASSERT_NE(id3, 0xFFFFFFFFu);
        EXPECT_NE(third, first);
        EXPECT_NE(third, second);
        EXPECT_EQ(voice_u32(third, SoundVoiceRecord::previous_voice), id1);
        // All the links round the new voice are checked, forward and back: first, third, second. A
        // chain mended in one direction only would lose a voice when it is walked the other way.
        EXPECT_EQ(voice_u32(third, SoundVoiceRecord::next_voice), voice_u32(second, SoundVoiceRecord::voice_id));
        EXPECT_EQ(voice_u32(second, SoundVoiceRecord::previous_voice), id3);
        EXPECT_EQ(voice_u16(third, SoundVoiceRecord::requested_note), 58u);
        EXPECT_EQ(voice_u8(first, SoundVoiceRecord::paused), 0u);
        // A sound that cannot start leaves the chain as it was.
        std::uint32_t next_after = 0;
        {
            handle(func_8008ADB4, first, Cmd(8).h0(unregistered));
            next_after = voice_u32(first, SoundVoiceRecord::next_voice);
        }
        EXPECT_EQ(next_after, id3);
    });
}

TEST_F(SoundMacro, ASampleStartsWhereItsModeSaysWithinItsLength) {
    run([&] {
        struct Row {
            std::uint32_t mode, offset, length, expected;
        };
        // The voice's integer volume is 27.
        const Row rows[] = {{0, 100, 1000, 100}, {0, 5000, 1000, 999}, {1, 127, 1000, 100},
                            {2, 127, 1000, 27},  {3, 127, 1000, 0},    {0, 5, 0, 0}};
        audio_synth_test::plant(rdram);
        reset_voices();
        program(101, {wait_ms(1000)});
        std::uint32_t id = 10;
        for (const Row& r : rows) {
            // The length shares its word with a top byte, here 5. The handler has to drop that
            // byte, or an offset of 5000 would pass as inside a sample of 1000 and not be held to
            // 999. A length of 0 gives a start of 0, not -1.
            sample(++id, {(62u << 24) | 22050, (5u << 24) | r.length, 7, 8}, 0x80600000u);
            const std::uint32_t i = slot(start_voice(101, 60, 0xFF, 0xFF, 27));
            tick(i);
            // With an offset of 127, mode 2 gives the volume itself, 27, and mode 1 what is left
            // of the range, 127 - 27 = 100.
            EXPECT_EQ(handle(func_8008B05C, i, Cmd(16).at(0, r.mode).h12(id).w1(r.offset)), 0u);
            const std::uint32_t d = SoundMacros::sample_descriptor;
            // The descriptor is a single place used for every voice, so it is read before the next
            // row fills it again.
            EXPECT_EQ(read_u32(d + SoundSampleDescriptor::zero), r.expected)
                << r.mode << " " << r.offset << " " << r.length;
            EXPECT_EQ(voice_u32(i, SoundVoiceRecord::sample_tuning), (62u << 24) | 22050);
            EXPECT_EQ(voice_u32(i, SoundVoiceRecord::sample_second), 0x80600000u);
            EXPECT_NE(voice_u32(i, SoundVoiceRecord::flags) & SoundVoiceRecord::flag_key_on_pending, 0u);
            EXPECT_EQ(read_u32(synth_voices + SynthVoice::size * i + SynthVoice::sample_base), 0x80600000u);
        }
        // A sample that is not registered changes nothing.
        const std::uint32_t i = slot(start_voice(101, 60));
        tick(i);
        handle(func_8008B05C, i, Cmd(16).h12(999));
        // Still the tuning of a fresh voice, so the failed lookup left the record alone.
        EXPECT_EQ(voice_u32(i, SoundVoiceRecord::sample_tuning), 0x4000AC44u);
    });
}

TEST_F(SoundMacro, EnvelopeTimesRampsControllersAndReleasesOfOtherVoices) {
    run([&] {
        audio_synth_test::plant(rdram);
        reset_voices();
        // An envelope table holds attack, decay, sustain and release
        // little-endian.
        const std::uint32_t table = curve(0x0102);
        // Each time is low byte first: the decay is 20 + 1 * 256 = 276 ms, and the attack and
        // release are 10 and 30.
        const std::uint8_t times[8] = {10, 0, 20, 1, 0x00, 0x40, 30, 0};
        for (std::uint32_t k = 0; k < 8; ++k) write_u8(table + k, times[k]);
        sample(3, {(60u << 24) | 32000, 1000, 0, 0}, 0x80600000u);
        v0_of(func_80087654, {2, 0});
        // Opcode 101 with b2 at 1 sets a controller of the voice's channel and not a variable; b1
        // is the controller's number.
        program(110, {Cmd(12).h12(0x0102), Cmd(16).h12(3), Cmd(29).at(2, 3).h0(100), Cmd(101).at(2, 1).at(1, 7).h6(0x1234),
                      Cmd(101).at(2, 1).at(1, 10).h6(0xFFFF), wait_ms(1000)});
        const std::uint32_t i = slot(start_voice(110, 60, 2, 0));
        tick(i);
        const std::uint32_t synth = synth_voices + SynthVoice::size * i;
        EXPECT_EQ(read_u16(synth + SynthVoice::attack_ms), 10u);
        EXPECT_EQ(read_u16(synth + SynthVoice::decay_ms), 276u);
        EXPECT_EQ(read_u16(synth + SynthVoice::release_ms), 30u);
        EXPECT_NE(voice_u32(i, SoundVoiceRecord::flags) & SoundVoiceRecord::flag_envelope_given, 0u);
        // The ramp: period and countdown 3, a step of the rate of 100 in 16.16.
        EXPECT_EQ(voice_u8(i, SoundVoiceRecord::ramp_period0), 3u);
        // The countdown still equals the period after the tick that ran the command, so the ramp's
        // first step lies in a later tick.
        EXPECT_EQ(voice_u8(i, SoundVoiceRecord::ramp_countdown0), 3u);
        EXPECT_EQ(voice_u32(i, SoundVoiceRecord::ramp_step0), v0_of(func_800819D0, {100}) << 16);
        // Controllers of the voice's channel, limited to 14 bits.
        const std::uint32_t channel = ChannelControllers::sets_base + ChannelControllers::size * 2;
        // A 14-bit value is split over two controllers 32 apart, as in MIDI: 0x1234 puts 36 in
        // controller 7 and 52 in controller 39.
        EXPECT_EQ(read_u8(channel + 7), 0x1234u >> 7);
        EXPECT_EQ(read_u8(channel + 39), 0x1234u & 0x7F);
        // 0xFFFF is read as -1, so the limit that applies is the lower one, 0.
        EXPECT_EQ(read_u8(channel + 10), 0u);

        // Opcode 9: the voices of sound 111 on note 60 are asked to release.
        program(111, {wait_ms(1000)});
        program(112, {Cmd(9).h0(111).at(2, 60), wait_ms(1000)});
        const std::uint32_t a = slot(start_voice(111, 60)), b = slot(start_voice(111, 61)), c = slot(start_voice(112, 0));
        // The voice with opcode 9 runs last, so the flags are read just as the command left them.
        // Voice b plays the right sound on another note and must not be touched.
        tick(a), tick(b), tick(c);
        EXPECT_NE(voice_u32(a, SoundVoiceRecord::flags) & SoundVoiceRecord::flag_release, 0u);
        EXPECT_EQ(voice_u32(b, SoundVoiceRecord::flags) & SoundVoiceRecord::flag_release, 0u);
        EXPECT_EQ(voice_u32(c, SoundVoiceRecord::flags) & SoundVoiceRecord::flag_release, 0u);
    });
}

TEST_F(SoundMacro, ModulationSourcesFillASlotsListInTheSlotOrderTheOpcodesName) {
    run([&] {
        std::uint32_t i = 0;
        {
            reset_voices();
            // Each opcode 71 adds one source to the list of the same slot, in the order of the
            // commands. The amount is kept as a hundredth of h0: 25600 becomes 256 and -12800
            // becomes -128.
            program(100, {Cmd(71).at(2, 130).at(7, 0).h0(25600),
                          Cmd(71).at(2, 7).at(7, 1).h0(static_cast<std::uint32_t>(-12800)),
                          Cmd(71).at(2, 1).at(7, 1).h0(100), Cmd(71).at(2, 2).at(7, 2).h0(100),
                          Cmd(71).at(2, 3).at(7, 2).h0(100), wait_ms(1000)});
            i = slot(start_voice(100, 60));
            tick(i);
        }
        const std::uint32_t s = voice(i) + SoundVoiceRecord::effect_level_slot;
        EXPECT_NE(voice_u32(i, SoundVoiceRecord::flags) & 0x8000000u, 0u);
        EXPECT_EQ(read_u8(s + ModulationSlot::route_count), 4u);  // the fifth is dropped
        EXPECT_EQ(read_u8(s + 0), 160u);                          // 130 names LFO 0
        EXPECT_EQ(read_u16(s + 2), 256u);
        EXPECT_EQ(read_u8(s + 4), 7u);
        EXPECT_EQ(read_u8(s + 5), 1u);
        EXPECT_EQ(static_cast<std::int16_t>(read_u16(s + 6)), -128);
        // Entries are 4 bytes, so offset 12 is the fourth. It still holds source 2, which shows
        // that the fifth command did not overwrite the last entry when the list was full.
        EXPECT_EQ(read_u8(s + 12), 2u);
    });
}

}  // namespace
