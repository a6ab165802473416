// The voice update and the mix buses, and what a handle does to its voices:
// skipped voices, held key-offs, bend, glide and the pitch limit, mono,
// LFO periods without a divisor, bus fades and their end actions, the
// release, loudness and controllers of a handle's chain.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "aesk_testing/translated/audio_synth_data.h"
#include "records/music.h"
#include "sound/sound_handles.h"
#include "sound/sound_macros.h"
#include "sound/sound_mix.h"
#include "aesk_testing/translated/sound_fixture.h"

using namespace sound_test;

namespace {

// Time is counted in 256ths of a millisecond. A tick of 192 samples at 32000 Hz lasts 6 ms, and 6
// · 256 = 1536. The value holds only while engine()'s tick size and a 32000 Hz output rate are in
// force.
constexpr std::uint32_t step = 1536;
using V = SoundVoiceRecord;

class SoundMix : public SoundTest {
protected:
    // The base fixture's setup comes first, because the data planted after it goes into the memory
    // that setup prepares.
    void SetUp() override {
        SoundTest::SetUp();
        audio_synth_test::plant(rdram);
        plant_tables();
    }
    // The engine as a start leaves it: voices reset at 32000 Hz, a tick of
    // 192 samples, no bank.
    void engine() {
        reset_voices();
        v0_of(func_80089A10, {});
        write_u32(AudioDriver::samples_per_tick, 192);
        for (std::uint32_t k = 0; k < 32; ++k) sounding(k, false);
        // Every bus open, as the music start leaves the players' buses.
        for (std::uint32_t b = 0; b < MixBusRecord::count; ++b) write_u32(MixBusRecord::at(b) + MixBusRecord::level_a, 127u << 16);
    }
    // Runs one engine tick and so moves every running envelope, fade and ramp on by one step. The
    // expected values below depend on how many times this has been called, including the call
    // inside playing().
    void update() { v0_of(func_80084078, {}); }
    // A music player that plays nothing, allocated and active under a handle.
    void music_player(std::uint32_t n, std::uint32_t handle) {
        const std::uint32_t p = MusicPlayer::at(n);
        write_u32(p + MusicPlayer::handle, handle);
        write_u8(p + MusicPlayer::free, 0);
        write_u8(p + MusicPlayer::active, 1);
        // The masks start with every bit set, so that a mute, which music_action() recognises by
        // both words being zero, can be told from a player left alone.
        write_u32(p + MusicPlayer::mask_low, 0xFFFFFFFF);
        write_u32(p + MusicPlayer::mask_high, 0xFFFFFFFF);
        write_u32(p + MusicPlayer::sounding, 0);
        write_u32(p + MusicPlayer::released, 0);
    }
    // The end action a player shows: 1 stopped, 2 paused, 3 muted, 0 none.
    std::uint32_t music_action(std::uint32_t n) {
        // The tests go from the strongest state to the weakest: a free player counts as stopped
        // whatever its active byte and masks hold, and a paused one counts as paused even if its
        // masks are zero.
        const std::uint32_t p = MusicPlayer::at(n);
        if (read_u8(p + MusicPlayer::free) != 0) return 1;
        if (read_u8(p + MusicPlayer::active) == 0) return 2;
        if ((read_u32(p + MusicPlayer::mask_low) | read_u32(p + MusicPlayer::mask_high)) == 0) return 3;
        return 0;
    }
    std::uint32_t synth(std::uint32_t i, std::uint32_t field) { return synth_voices + SynthVoice::size * i + field; }
    std::uint32_t pitch(std::uint32_t i) { return read_u16(synth(i, SynthVoice::pitch)); }
    std::uint32_t flags(std::uint32_t i) { return voice_u32(i, V::flags); }
    void raise(std::uint32_t i, std::uint32_t bits) { write_u32(voice(i) + V::flags, flags(i) | bits); }
    // A voice of a music channel (0 of player 0) whose macro has started
    // and waits; the macro selects no sample, so the tuning is set here.
    std::uint32_t playing(std::uint32_t note, std::uint32_t channel = 0, std::uint32_t player = 0) {
        // The macro does nothing but wait a minute, far longer than the few ticks of a test, so it
        // neither ends nor changes the voice behind the test's back. Channel 0xFF means no music
        // channel, so no channel setup is made for it.
        program(120, {wait_ms(60000)});
        if (channel != 0xFF) v0_of(func_80087654, {channel, player});
        const std::uint32_t i = start_voice(120, note, channel, player) & 0xFF;
        // This tick lets the macro start before the fields below are set by hand. A caller
        // therefore gets a voice that is already one tick old.
        update();
        // The top byte is the root note and the low bits the sample rate. With root 60 and 32000
        // Hz, equal to the output rate, note 60 plays at exactly 0x1000, one source sample for
        // each output sample.
        write_u32(voice(i) + V::sample_tuning, (60u << 24) | 32000);
        raise(i, V::flag_key_on);
        sounding(i, true);
        // The synthesizer voice is marked as held, so that a key-off shows as this byte falling to
        // 0.
        write_u8(synth(i, SynthVoice::held), 1);
        return i;
    }
};

TEST_F(SoundMix, TheFrameStepAndAVoiceWithoutMacroWhoseSynthesizerVoiceEnded) {
    run([&] {
        engine();
        // 441 samples at 44100 Hz are 10 ms, so the step must come out as 10 · 256 = 2560. It
        // follows from both the rate and the tick size, not from the sample count alone.
        write_u32(AudioDriver::samples_per_tick, 441);
        write_u32(AudioDriver::voice_output_rate, 44100);
        update();
        EXPECT_EQ(read_u32(SoundVoices::frame_step), 2560u);  // 10 ms
        // The 32000 Hz rate and the 192-sample tick return here, because the expectations below
        // use step.
        write_u32(AudioDriver::voice_output_rate, 32000);
        write_u32(AudioDriver::samples_per_tick, 192);
        // With no macro and a silent synthesizer voice the update passes the record over, and its
        // envelope time stays at 25600. Once the synthesizer voice sounds, the same record loses
        // one step and is left with 24064.
        for (const bool sounds : {false, true}) {
            write_u32(voice(3) + V::macro, 0);
            write_u32(voice(3) + V::flags, V::flag_volume_envelope);
            write_u32(voice(3) + V::volume_value, 0);
            write_u32(voice(3) + V::volume_target, 100u << 16);
            write_u32(voice(3) + V::volume_rate, 1u << 16);
            write_u32(voice(3) + V::volume_remaining, 100u << 8);
            sounding(3, sounds);
            update();
            EXPECT_EQ(voice_u32(3, V::volume_remaining), sounds ? (100u << 8) - step : 100u << 8);
        }
        update();
        // The level comes from the time left before the tick's own step is taken off: 24064 >> 8 =
        // 94, so the volume is 100 - 94 = 6.0 after this second processed tick.
        EXPECT_EQ(voice_u32(3, V::volume_value), (100u << 16) - (((100u << 8) - step) >> 8) * (1u << 16));
    });
}

TEST_F(SoundMix, AKeyOffWaitsWhileTheVoiceIsHeld) {
    run([&] {
        engine();
        const std::uint32_t i = playing(60);
        // Offset 64 from the base of the sets is controller 64 of channel 0 of player 0, the
        // channel playing() uses by default.
        write_u8(ChannelControllers::sets_base + 64, 127);  // hold pedal down
        raise(i, V::flag_key_off_pending);
        update();
        EXPECT_NE(flags(i) & V::flag_key_off_pending, 0u);
        EXPECT_NE(flags(i) & V::flag_hold, 0u);
        EXPECT_EQ(read_u8(synth(i, SynthVoice::held)), 1u);
        // A second tick with the pedal still down shows that the key-off stays pending for as long
        // as the hold lasts, not just for one tick.
        update();
        EXPECT_NE(flags(i) & V::flag_key_off_pending, 0u);
        write_u8(ChannelControllers::sets_base + 64, 0);
        update();
        // With the pedal up, one tick carries out the waiting key-off: the pending, key-on and
        // hold flags go together and the synthesizer voice is let go.
        EXPECT_EQ(flags(i) & (V::flag_key_off_pending | V::flag_key_on | V::flag_hold), 0u);
        EXPECT_EQ(read_u8(synth(i, SynthVoice::held)), 0u);
    });
}

TEST_F(SoundMix, PitchBendGlideAndTheLimit) {
    run([&] {
        engine();
        const std::uint32_t i = playing(60);
        update();
        const std::uint32_t centre = pitch(i);
        EXPECT_EQ(centre, 0x1000u);  // note 60 on a root of 60 at the output rate
        struct Bend {
            std::uint32_t value;
            double semitones;
        };
        // 0x3FFF with range 2: (0x1FFF · 2) << 3 = 0x1FFF0, just under two.
        for (const Bend b : {Bend{0x2000, 0}, Bend{0x3FFF, 0x1FFF0 / 65536.0}, Bend{0, -2}}) {
            // Controller 0x80 takes a 14-bit bend with its centre at 0x2000. The lowest value, 0,
            // gives the full two semitones down, 4096 · 2^(-2/12), about 3649.
            v0_of(func_80087360, {0x80, 0, 0, b.value});
            update();
            EXPECT_NEAR(pitch(i), 0x1000 * std::exp2(b.semitones / 12), 2.0) << std::hex << b.value;
        }
        // The bend goes back to its centre, otherwise the last row's two semitones down would
        // carry over into the pitches below.
        v0_of(func_80087360, {0x80, 0, 0, 0x2000});
        // The pitch handed on stops at two source samples a sample.
        write_u16(voice(i) + V::current_note, 127);
        update();
        // Note 127 is 67 semitones above the root and would need about 48 times its pitch, so the
        // result can only be the limit, 0x2000.
        EXPECT_EQ(pitch(i), 0x2000u);
        // A glide within the last 256th of a unit of its end is at its
        // target: note 72, twice the root's pitch.
        write_u16(voice(i) + V::current_note, 66);
        // The glide has 0x1000 - 0xF80 = 0x80 units left, less than 256, so the position lands on
        // note 66 in this tick although the elapsed time had not yet reached the duration.
        raise(i, V::flag_glide | V::flag_glide_switch_ignored);
        write_u32(voice(i) + V::glide_duration, 0x1000);
        write_u32(voice(i) + V::glide_elapsed, 0xF80);
        write_u32(voice(i) + V::glide_position, 60u << 16);
        update();
        EXPECT_EQ(voice_u32(i, V::glide_position), 66u << 16);
        // The elapsed time still takes a whole step and runs past the duration, to 0x1580; it is
        // not cut off at the end.
        EXPECT_EQ(voice_u32(i, V::glide_elapsed), 0xF80u + step);
        // Note 66 is six semitones above the root, half an octave: 4096 · 1.4142, about 5793. That
        // lies below the limit of 0x2000, so the limit cannot hide a wrong glide.
        EXPECT_NEAR(pitch(i), 0x1000 * std::exp2(0.5), 2.0);
    });
}

TEST_F(SoundMix, PanEnvelopesRampsAndAgeMoveEachTick) {
    run([&] {
        engine();
        // Pan from 20 to 60 over 10 ms: 2560 units, 1536 a tick.
        program(123, {Cmd(14).h0(10).at(2, 20).at(7, 40), Cmd(29).at(2, 3).h0(100), Cmd(49).h0(1000), wait_ms(60000)});
        const std::uint32_t i = start_voice(123, 60) & 0xFF;
        sounding(i, true);
        update();
        // The first tick shows the starting pan unchanged and leaves 2560 - 1536 = 1024 units. The
        // second tick has more time than that, so it sets the pan to exactly 60 and clears the
        // envelope flag.
        EXPECT_EQ(voice_u32(i, V::pan_value), 20u << 16);
        EXPECT_NE(flags(i) & V::flag_pan_envelope, 0u);
        // The ramp's step is read back from the voice, so the checks below cover how it adds up
        // and restarts, not how the macro's operands turn into a step.
        const std::uint32_t ramp = voice_u32(i, V::ramp_step0);
        EXPECT_EQ(voice_u32(i, V::pitch_ramp0), ramp);
        // The age score loses eight times the step in each tick: 32768000 - 12288 = 32755712 after
        // the first.
        EXPECT_EQ(voice_u32(i, V::age_score), (1000u << 15) - 8 * step);
        update();
        EXPECT_EQ(voice_u32(i, V::pan_value), 60u << 16);
        EXPECT_EQ(flags(i) & V::flag_pan_envelope, 0u);
        EXPECT_EQ(voice_u32(i, V::pitch_ramp0), 2 * ramp);
        update();
        EXPECT_EQ(voice_u32(i, V::pitch_ramp0), 0u);  // the period's end starts the ramp again
        // The period is three ticks: the ramp reads one step, two steps, then 0, and on that third
        // tick the countdown is loaded with 3 again.
        EXPECT_EQ(voice_u8(i, V::ramp_countdown0), 3u);
        // A score of 5 is far less than the 12288 a tick takes away. It must stop at 0, since an
        // unsigned value that wrapped would make the oldest voice look new.
        write_u32(voice(i) + V::age_score, 5);
        update();
        EXPECT_EQ(voice_u32(i, V::age_score), 0u);
    });
}

TEST_F(SoundMix, PeriodsWithoutADivisorSwitchTheirLfoOff) {
    run([&] {
        engine();
        const std::uint32_t i = playing(60);
        // Periods of 100 and 255 units are both shorter than one millisecond, 256 units, and 255
        // is the longest such period. LFO 1, at 25600 units or 100 ms, is the control that must
        // keep running.
        write_u32(voice(i) + V::lfo0_period, 100);
        write_u32(voice(i) + V::lfo1_period, 25600);
        write_u32(voice(i) + V::vibrato_period, 255);
        raise(i, V::flag_vibrato);
        update();
        EXPECT_EQ(voice_u32(i, V::lfo0_period), 0u);
        EXPECT_EQ(voice_u16(i, V::lfo0_value), 0u);
        // The vibrato is switched off through its flag, whereas LFO 0 is switched off by a period
        // of 0 with its value at rest.
        EXPECT_EQ(flags(i) & V::flag_vibrato, 0u);
        // LFO 1 at 100 ms: 1536 units of 25600 is 0.06 of its period.
        EXPECT_EQ(voice_u32(i, V::lfo1_phase), step);
        // The value is a signed 16-bit number with a peak of 4096, so it is cast before the
        // comparison: 4096 · sin(0.377) is about 1508.
        EXPECT_NEAR(static_cast<std::int16_t>(voice_u16(i, V::lfo1_value)), 4096 * std::sin(2 * M_PI * 0.06), 8);
    });
}

TEST_F(SoundMix, MonoCentresEveryVoiceWhateverItsControllers) {
    run([&] {
        engine();
        const std::uint32_t a = playing(60, 0, 0), b = playing(60, 1, 0);
        write_u8(ChannelControllers::sets_base + 10, 0);                                // pan hard left
        write_u8(ChannelControllers::sets_base + ChannelControllers::size + 10, 127);   // hard right
        // Indexed first by the mono setting, then by voice, with four 16-bit target gains in each
        // list.
        std::vector<std::uint32_t> gains[2][2];
        for (const std::uint32_t mono : {0u, 1u}) {
            write_u8(SoundVoices::mono, static_cast<std::uint8_t>(mono));
            update();
            for (std::uint32_t k = 0; k < 4; ++k) {
                gains[mono][0].push_back(read_u16(synth(a, SynthVoice::target_gains + 2 * k)));
                gains[mono][1].push_back(read_u16(synth(b, SynthVoice::target_gains + 2 * k)));
            }
        }
        // The stereo gains have to differ first; without that, equal gains in mono would prove
        // nothing about the pan being ignored.
        EXPECT_NE(gains[0][0], gains[0][1]);
        EXPECT_EQ(gains[1][0], gains[1][1]);
        // Centred: the gains of pan 64.0 and position 0.
        const std::uint32_t x = static_cast<std::uint32_t>(voice_u16(a, V::last_volume)) << 8;
        // Voice 31, which this test does not play on, serves as the reference: its gains are
        // computed directly from the same volume at a centred pan.
        v0_of(func_80081724, {31, x, 0x400000, 0}, {0});
        for (std::uint32_t k = 0; k < 2; ++k)
            EXPECT_NEAR(static_cast<double>(gains[1][0][k]), read_u16(synth(31, SynthVoice::target_gains + 2 * k)), 2.0) << k;
    });
}

TEST_F(SoundMix, BusFadesEndExactlyAtTheirTargetAndActOnThatTick) {
    struct Row {
        std::uint32_t action;
        std::int32_t remaining, target, start;
        std::uint32_t ticks;  // to the end
    };
    // A fade takes its time divided by the step, rounded up: 5000 needs 4 ticks, 3072 is exactly
    // 2, and 1 unit still needs a whole tick. The last row ends with no action at all.
    const Row rows[] = {{1, 5000, 100 << 16, 0, 4}, {2, 3072, 0, 127 << 16, 2}, {3, 1, 50 << 16, 0, 1}, {0, 2000, 10 << 16, 0, 2}};
    run([&] {
        for (const Row& r : rows) {
            engine();
            // The fade ends on the player of handle 0x1234; its neighbour's
            // handle differs by one.
            music_player(2, 0x1234);
            music_player(3, 0x1235);
            const std::uint32_t bus = MixBusRecord::at(25);
            // The rate is the change per 256 units. A time below 256 would divide by zero, so it
            // counts as one: the row with 1 unit left gets its whole change as the rate.
            const std::int32_t rate = (r.target - r.start) / (r.remaining >> 8 == 0 ? 1 : r.remaining >> 8);
            write_u32(bus + MixBusRecord::level_a, static_cast<std::uint32_t>(r.start));
            write_u32(bus + MixBusRecord::level_a_target, static_cast<std::uint32_t>(r.target));
            write_u32(bus + MixBusRecord::level_a_rate, static_cast<std::uint32_t>(rate));
            write_u32(bus + MixBusRecord::level_a_remaining, static_cast<std::uint32_t>(r.remaining));
            write_u32(bus + MixBusRecord::end_handle, 0x1234);
            write_u8(bus + MixBusRecord::end_action, static_cast<std::uint8_t>(r.action));
            write_u8(bus + MixBusRecord::bus_class, 0);
            // The test keeps its own copy of the time left as it stood before each tick, because
            // the bus computes its level from that value.
            std::int32_t remaining = r.remaining;
            for (std::uint32_t t = 1; t <= r.ticks + 1; ++t) {
                const bool fading_down = r.target < r.start && t <= r.ticks;
                // This asks before the tick is run, so a falling fade still reports 1 ahead of its
                // last tick and 0 only after it. Rising fades report 0 throughout.
                EXPECT_EQ(v0_of(func_80083F6C, {25}), fading_down ? 1u : 0u) << r.action << " tick " << t;
                update();
                const std::int32_t level = static_cast<std::int32_t>(read_u32(bus + MixBusRecord::level_a));
                if (t > r.ticks) {
                    EXPECT_EQ(music_action(2), r.action) << r.action << " after the end";
                } else if (t < r.ticks) {
                    // In the first row the rate is 6553600 / 19 = 344926. On tick 2 the time left
                    // is 3464, which is 13 whole units, so the level is 6553600 - 13 · 344926 =
                    // 2069562, about 31.6.
                    EXPECT_EQ(level, std::max(r.target - (remaining >> 8) * rate, 0)) << r.action << " tick " << t;
                    EXPECT_EQ(music_action(2), 0u) << r.action << " tick " << t;
                } else if (t == r.ticks) {
                    // On the last tick the target itself is stored. The formula would fall short:
                    // in the first row 392 units are left, one whole unit, which would give a
                    // level one rate below the target.
                    EXPECT_EQ(level, r.target) << r.action << " tick " << t;
                    EXPECT_EQ(read_u32(bus + MixBusRecord::level_a_remaining), 0u);
                    EXPECT_EQ(music_action(2), r.action) << r.action << " tick " << t;
                }
                // The neighbouring player must stay untouched on every tick, which shows that the
                // end action compares the whole handle.
                EXPECT_EQ(music_action(3), 0u) << r.action << " tick " << t;
                remaining -= static_cast<std::int32_t>(step);
            }
        }
        // The class set only while the audio runs; class 4 reports no fade.
        write_u8(AudioDriver::initialised, 0);
        v0_of(func_80083F34, {25, 4});
        EXPECT_EQ(read_u8(MixBusRecord::at(25) + MixBusRecord::bus_class), 0u);
        write_u8(AudioDriver::initialised, 1);
        v0_of(func_80083F34, {25, 4});
        write_u32(MixBusRecord::at(25) + MixBusRecord::level_a_remaining, 1000);
        // A negative rate with time left is what makes a bus of class 0 report a falling fade, as
        // in the rows above, so the 0 here comes from the class alone.
        write_u32(MixBusRecord::at(25) + MixBusRecord::level_a_rate, 0xFFFFFFFFu);
        EXPECT_EQ(v0_of(func_80083F6C, {25}), 0u);
    });
}

TEST_F(SoundMix, TempoEntriesByPlayer) {
    run([&] {
        engine();
        // A tempo is stored as the value times 0x3000 / 0xF0: 120 becomes 6144 and 90 becomes
        // 4608. Player 0xFF has its own entry, number 8, after the eight players.
        v0_of(func_80083EE0, {120, 3});
        v0_of(func_80083EE0, {90, 0xFF});
        write_u32(SoundVoices::tempo(7), 5);
        v0_of(func_80083EE0, {77, 9});  // no such player: nothing
        EXPECT_EQ(read_u32(SoundVoices::tempo(3)), 120u * 0x3000 / 0xF0);
        EXPECT_EQ(read_u32(SoundVoices::tempo(8)), 90u * 0x3000 / 0xF0);
        EXPECT_EQ(read_u32(SoundVoices::tempo(7)), 5u);
        write_u8(voice(2) + V::player, 3);
        // The lookup takes a voice record and goes by its player byte, so changing that byte alone
        // moves the voice from entry 3 to the entry for 0xFF.
        EXPECT_EQ(v0_of(func_800840F0, {voice(2)}), 120u * 0x3000 / 0xF0);
        write_u8(voice(2) + V::player, 0xFF);
        EXPECT_EQ(v0_of(func_800840F0, {voice(2)}), 90u * 0x3000 / 0xF0);
    });
}

TEST_F(SoundMix, AHandleReleasesSetsControllersAndReportsLoudnessOnItsChain) {
    run([&] {
        engine();
        // A sound whose macro starts a second voice into its chain.
        program(121, {Cmd(8).h0(122).at(4, 8).at(5, 50), wait_ms(60000)});
        program(122, {wait_ms(60000)});
        const std::uint32_t handle = v0_of(func_8008D144, {packed(121, 50, 8), 121, 0x80 | 60, 100}, {64, 0xFF, 0xFF, 0, 0xFF, 1, 23});
        // The handle is turned into a voice, whose low byte is the slot. It is needed to find the
        // controllers of a sound without a player.
        const std::uint32_t first = v0_of(func_8008AA04, {handle}) & 0xFF;
        EXPECT_EQ(v0_of(func_80084194, {handle}), 0u);  // its macro has not run
        EXPECT_EQ(v0_of(func_80083694, {handle, 90}), 0u);  // the start still pending: the requested player
        // Sounds outside the music use set 8, after the eight players' sets, and their channel
        // index is the voice's slot. The volume goes to controller 7 there even before the macro
        // has run.
        EXPECT_EQ(read_u8(ChannelControllers::sets_base + 8 * ChannelControllers::set_size + ChannelControllers::size * first + 7), 90u);
        // This tick runs the first macro, which starts the second voice; before it the chain has
        // only one member to find.
        update();
        const std::uint32_t second = voice_u32(first, V::next_voice) & 0xFF;
        // The slot is used as an index into the records and controllers below, so the test has to
        // stop here if the chain holds no second voice.
        ASSERT_LT(second, 32u);
        // The loudness of a handle is the last volume of the chain's first voice, not a sum over
        // its voices.
        EXPECT_EQ(v0_of(func_80084194, {handle}), voice_u16(first, V::last_volume));
        EXPECT_NE(voice_u16(first, V::last_volume), 0u);
        const auto controller = [&](std::uint32_t slot, std::uint32_t n) {
            return read_u8(ChannelControllers::sets_base + 8 * ChannelControllers::set_size + ChannelControllers::size * slot + n);
        };
        EXPECT_EQ(v0_of(func_8008345C, {handle, 0x2000}), 0u);
        EXPECT_EQ(v0_of(func_80083578, {handle, 0x3FFF}), 0u);
        EXPECT_EQ(v0_of(func_800832AC, {handle, 0xFF}), 0u);
        EXPECT_EQ(v0_of(func_80083384, {handle, 33}), 0u);
        // Each setter must reach both voices. A 14-bit value is split into two 7-bit halves, the
        // high one first: 0x2000 gives 0x40 and 0, 0x3FFF gives 0x7F twice. The pan of 0xFF is
        // stored as 0x7F.
        for (const std::uint32_t s : {first, second}) {
            EXPECT_EQ(controller(s, 0x84), 0x40u) << s;
            EXPECT_EQ(controller(s, 0x85), 0u) << s;
            EXPECT_EQ(controller(s, 0x80), 0x7Fu) << s;
            EXPECT_EQ(controller(s, 0x81), 0x7Fu) << s;
            EXPECT_EQ(controller(s, 10), 0x7Fu) << s;
            EXPECT_EQ(controller(s, 0x83), 33u) << s;
        }
        EXPECT_EQ(v0_of(func_80083E50, {handle}), 0u);
        EXPECT_NE(flags(first) & V::flag_release, 0u);
        EXPECT_NE(flags(second) & V::flag_release, 0u);
        // Once every voice has ended, the handle names none.
        v0_of(func_8008A7B0, {handle});
        // With no voice left, the release and the volume return 0xFFFFFFFF, while the loudness
        // returns a plain 0, the same answer as for a sound that has not started yet.
        EXPECT_EQ(v0_of(func_80083E50, {handle}), 0xFFFFFFFFu);
        EXPECT_EQ(v0_of(func_80083694, {handle, 1}), 0xFFFFFFFFu);
        EXPECT_EQ(v0_of(func_80084194, {handle}), 0u);
        write_u8(AudioDriver::initialised, 0);
        EXPECT_EQ(v0_of(func_80083E50, {handle}), 0xFFFFFFFFu);
    });
}

}  // namespace
