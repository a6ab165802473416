// The sequencer's time base: notes on every beat at 120 bpm with a change
// to 90 bpm at bar 3, and the same sequence at speed 0x200, played through
// the audio driver's frame function at 32000 Hz one block a call. The
// block in which each note's voice starts, times 192, lies within the
// look-ahead before the note's time in output samples or the rest of an
// update after it. Then the edges of "due":
// speed 0 freezes the clocks while what is due still plays, and an event
// exactly at clock plus look-ahead plays while one a tick later waits.
// And a song heard: two notes of an instrument that plays a sampled sine,
// their pitch and onsets measured in the PCM the microcode made.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "aesk_testing/host_guards.h"
#include "aesk_testing/temp_folder.h"
#include "aesk_testing/translated/audio_game_data.h"
#include "aesk_testing/translated/game_thread_runner.h"
#include "audio_driver/tests/audio_pcm_harness.h"
#include "music/music.h"
#include "music/tests/music_fixture.h"
#include "aesk_testing/translated/music_sequence_writer.h"
#include "sound/sound.h"
#include "aesk_testing/translated/sound_fixture.h"
#include "sound/tests/sound_pcm_sine.h"
#include "sound/tests/sound_positional_fixture.h"

using namespace translated::records;
using namespace music_test;

namespace {

constexpr std::uint32_t rate = 32000, sound = 40;
constexpr std::uint32_t beats = 24, change_beat = 8;  // bar 3 of 4/4 starts at beat 8

class MusicTiming : public translated::testing::GameThreadRunner {
protected:
    static constexpr std::uint32_t header = 0x80600000u, table = 0x80610000u, params = 0x80618000u, macro_at = 0x80619000u;

    // The sequence at `header`, and an instrument table of one entry that
    // plays `sound` on channel 0.
    void plant_song(const Sequence& s) {
        const std::vector<std::uint8_t> bytes = s.bytes();
        for (std::size_t k = 0; k < bytes.size(); ++k) write_u8(header + static_cast<std::uint32_t>(k), bytes[k]);
        write_u16(table + InstrumentEntry::sound_id, sound);
        write_u8(table + InstrumentEntry::priority, 50);
        write_u8(table + InstrumentEntry::instance_limit, 8);
        write_u8(table + InstrumentEntry::channel, 0);
        write_u8(table + InstrumentEntry::program, 0);
        write_u8(table + InstrumentEntry::size + InstrumentEntry::program, 0xFF);
    }

    // The blocks in which the player's notes started, one frame call a block.
    std::vector<std::uint32_t> start_blocks(std::uint32_t speed, std::uint32_t& samples_per_tick) {
        std::vector<std::uint32_t> blocks;
        audio_pcm_test::PcmHarness harness(rdram, &ctx, 8, rate);
        write_u8(AudioDriver::engine_voice_count, 8);
        write_u8(AudioDriver::music_voice_limit, 8);
        write_u8(AudioDriver::effect_voice_limit, 8);
        call_v0(func_80083CD0, {rate});
        call_v0(func_80089A10, {});
        for (std::uint32_t b = 0; b < MixBusRecord::count; ++b) write_u32(MixBusRecord::at(b) + MixBusRecord::level_a, 127u << 16);
        const sound_test::Cmd macro[] = {sound_test::wait_ms(60000), sound_test::end_macro()};
        for (std::uint32_t k = 0; k < 2; ++k)
            for (std::uint32_t j = 0; j < 8; ++j) write_u8(macro_at + 8 * k + j, macro[k].b[j]);
        call_v0(func_8008918C, {sound, macro_at});
        call_v0(func_8007DBF8, {});

        Sequence s;
        s.tempo = 120;
        s.tempo_map = {{change_beat * 384, 90}};
        PatternData p;
        for (std::uint32_t k = 0; k < beats; ++k) p.notes.push_back(note(k == 0 ? 0 : 384, 60, 100, 100));
        p.notes.push_back(end_of_stream());
        s.track(0, {play(0, s.pattern(p)), end_at(384 * beats)});
        plant_song(s);
        write_u32(params + PlayerStartParams::flags, PlayerStartParams::flag_speed);
        write_u16(params + PlayerStartParams::speed, speed);
        write_u8(AudioDriver::initialised, 1);
        samples_per_tick = read_u32(AudioDriver::samples_per_tick);
        set_stack_arg(0, params);
        {
            // The start runs under the audio lock, as the bank's song start
            // makes it.
            call_v0(func_80081380, {});
            call_v0(func_8007B670, {table, table + InstrumentEntry::size, 0, header});
            call_v0(func_800813C8, {});
        }
        std::uint32_t last_voice = 0xFFFFFFFFu;  // handles start at 0
        for (std::uint32_t b = 0; b < 4000 && blocks.size() < beats; ++b) {
            const std::uint32_t p_now = read_u16(AudioDriver::next_buffer);
            write_u8(AudioDriver::queued_index, (p_now + 2) % audio_pcm_test::ring_buffers);
            call_v0(func_80080604, {});
            const std::uint32_t head = read_u32(MusicPlayer::at(0) + MusicPlayer::sounding);
            const std::uint32_t voice = head == 0 ? 0 : read_u32(head + NoteNode::voice_handle);
            if (head != 0 && voice != last_voice) blocks.push_back(b);
            if (head != 0) last_voice = voice;
        }
        write_u8(AudioDriver::initialised, 0);
        return blocks;
    }
};

// The time base keeps an update's length in seconds as a 16.16 value,
// truncated; the clocks run at T * 384 / 60 ticks a second of that length.
double ticks_per_update(double tempo, double speed, std::uint32_t spt) {
    const double q = std::floor(spt * 65536.0 / rate);
    return tempo * 384.0 / 60.0 * q / 65536.0 * speed;
}

// Output samples at tick t: 120 bpm up to the change, 90 after.
double samples_at(double tick, double speed, std::uint32_t spt) {
    const double change = change_beat * 384.0;
    const double per_tick_120 = spt / ticks_per_update(120, speed, spt), per_tick_90 = spt / ticks_per_update(90, speed, spt);
    return tick <= change ? tick * per_tick_120 : change * per_tick_120 + (tick - change) * per_tick_90;
}

TEST_F(MusicTiming, NotesStartWithinTheLookAheadOfTheirTime) {
    std::vector<std::uint32_t> played[2];
    std::uint32_t spts[2] = {};
    run([&] {
        played[0] = start_blocks(0x100, spts[0]);
        played[1] = start_blocks(0x200, spts[1]);
    });
    for (const std::uint32_t speed : {0x100u, 0x200u}) {
        const std::vector<std::uint32_t>& blocks = played[speed / 0x200];
        const std::uint32_t spt = spts[speed / 0x200];
        ASSERT_EQ(blocks.size(), beats) << "speed " << speed;
        ASSERT_EQ(spt, 192u) << "one update a block";
        const double x = speed / 256.0;
        for (std::uint32_t k = 0; k < beats; ++k) {
            // An event is taken in the first update whose clock plus the
            // look-ahead (half the update's whole ticks, rounded down)
            // reaches it: up to the look-ahead early, up to the rest of an
            // update late.
            const double tempo = k < change_beat ? 120 : 90;
            const double step = ticks_per_update(tempo, x, spt);
            const double ahead = std::floor(std::floor(step) / 2);
            const double per_tick = spt / step;
            // After the change, the change itself came up to an update
            // early or late on the tempo clock: those ticks ran at the other
            // tempo.
            const double shift = k > change_beat ? ticks_per_update(120, x, spt) * std::abs(spt / ticks_per_update(90, x, spt) -
                                                                                      spt / ticks_per_update(120, x, spt))
                                                 : 0.0;
            const double off = static_cast<double>(blocks[k]) * 192.0 - samples_at(384.0 * k, x, spt);
            EXPECT_GE(off, -(ahead * per_tick + shift) - 0.5) << "speed " << speed << ", beat " << k;
            EXPECT_LT(off, (step - ahead) * per_tick + shift + 0.5) << "speed " << speed << ", beat " << k;
        }
    }
}

class MusicHeard : public MusicTiming {
protected:
    std::vector<std::int16_t> sine_;
    aesk_testing::TempFolder folder_{"music_heard"};
};

// Two notes of a song, the second a fifth above the first and a second
// later, played by an instrument whose sound selects a sampled 1 kHz sine
// rooted at note 60 and holds it until the note's release.
TEST_F(MusicHeard, TwoNotesOfASongSoundAtTheirPitchAndTime) {
    AESK_NEEDS_PROGRAM("sox", "sox");
    struct Heard {
        std::uint8_t key;
        std::uint32_t tick;
        double frequency;
    };
    const Heard notes[] = {{60, 0, 1000.0}, {67, 768, 1000.0 * std::exp2(7.0 / 12)}};
    constexpr std::uint32_t duration = 192, sample_id = 7;
    constexpr std::uint32_t sample_record = 0x80620000u, sample_data = 0x80630000u;
    sine_ = sound_test::sox_sine(folder_.path());
    const std::filesystem::path raw = folder_.path() / "song.raw";
    std::vector<std::int16_t> pcm;
    std::uint32_t spt = 0;
    run([&] {
        audio_pcm_test::PcmHarness harness(rdram, &ctx, 4, rate);
        sound_test::plant_sine_sample(
            rdram, [this](GeneratedFunction* fn, std::initializer_list<std::uint32_t> a) { return call_v0(fn, a); }, sine_,
            sample_id, sample_record, sample_data);
        // The sample, then a wait that only the note's release ends, then
        // the synthesizer voice's release and the end: the voice falls
        // silent when its note is let go.
        const sound_test::Cmd macro[] = {sound_test::Cmd(16).h12(sample_id), sound_test::wait_ms(0xFFFF).at(2, 1),
                                         sound_test::Cmd(17), sound_test::end_macro()};
        for (std::uint32_t k = 0; k < std::size(macro); ++k)
            for (std::uint32_t j = 0; j < 8; ++j) write_u8(macro_at + 8 * k + j, macro[k].b[j]);
        call_v0(func_8008918C, {sound, macro_at});
        call_v0(func_8007DBF8, {});
        Sequence s;
        s.tempo = 120;
        PatternData p;
        std::uint32_t last = 0;
        for (const Heard& n : notes) {
            p.notes.push_back(note(static_cast<std::uint16_t>(n.tick - last), n.key, 100, duration));
            last = n.tick;
        }
        p.notes.push_back(end_of_stream());
        s.track(0, {play(0, s.pattern(p)), end_at(384 * 3)});
        plant_song(s);
        write_u8(AudioDriver::initialised, 1);
        spt = read_u32(AudioDriver::samples_per_tick);
        set_stack_arg(0, 0);
        call_v0(func_80081380, {});
        call_v0(func_8007B670, {table, table + InstrumentEntry::size, 0, header});
        call_v0(func_800813C8, {});
        harness.render(250);  // 1.5 s
        harness.write(raw);
        pcm = harness.pcm();
        write_u8(AudioDriver::initialised, 0);
    });
    ASSERT_EQ(spt, 192u);
    // Onsets: the first sample of each sounding run after silence.
    std::vector<std::size_t> onsets;
    bool sounding = false;
    std::size_t quiet = 0;
    for (std::size_t k = 0; k < pcm.size() / 2; ++k) {
        const bool loud = std::abs(pcm[2 * k]) > 64;
        if (loud && !sounding) onsets.push_back(k);
        quiet = loud ? 0 : quiet + 1;
        sounding = loud || (sounding && quiet < 64);
    }
    ASSERT_EQ(onsets.size(), std::size(notes));
    const double step = ticks_per_update(120, 1.0, spt), ahead = std::floor(std::floor(step) / 2), per_tick = spt / step;
    for (std::size_t k = 0; k < std::size(notes); ++k) {
        SCOPED_TRACE("note " + std::to_string(notes[k].key));
        // Taken up to the look-ahead early or the rest of an update late,
        // and heard from the block that follows its update at the latest.
        const double off = static_cast<double>(onsets[k]) - samples_at(notes[k].tick, 1.0, spt);
        EXPECT_GE(off, -ahead * per_tick - 0.5);
        EXPECT_LT(off, (step - ahead) * per_tick + 192 + 0.5);
        const sound_test::Stat stat = sound_test::measure(raw, 1, onsets[k] + 400, 4000);
        EXPECT_NEAR(stat.frequency, notes[k].frequency, notes[k].frequency * 0.005);
    }
}

class MusicDue : public MusicTest {};

TEST_F(MusicDue, SpeedZeroFreezesTheClocksWhileDueEventsPlay) {
    std::vector<std::uint32_t> keys;
    std::uint32_t track_clock = 1, pattern_clock = 1, step = 1;
    run([&] {
        engine({sound});
        Sequence s;
        s.track(0, {play(0, s.pattern({{note(0, 60, 100, 50), note(0, 61, 100, 50), note(10, 62, 100, 50), end_of_stream()}})), end_at(3840)});
        write_u32(scratch + PlayerStartParams::flags, PlayerStartParams::flag_speed);
        write_u16(scratch + PlayerStartParams::speed, 0);
        start(instruments({{sound, 50, 8, 0, 0}}), instruments({}), 0, place(s), scratch);
        for (int k = 0; k < 50; ++k) update();
        for (const Started& v : voices_started()) keys.push_back(v.note);
        track_clock = player_u32(0, MusicPlayer::track_state(0) + TrackState::clock + MusicClock::ticks) |
                      player_u32(0, MusicPlayer::track_state(0) + TrackState::clock + MusicClock::fraction);
        pattern_clock = player_u32(0, MusicPlayer::pattern(0) + PatternStream::clock + MusicClock::ticks) |
                        player_u32(0, MusicPlayer::pattern(0) + PatternStream::clock + MusicClock::fraction);
        step = player_u32(0, MusicPlayer::step_ticks) | player_u32(0, MusicPlayer::step_fraction);
    });
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, (std::vector<std::uint32_t>{60, 61}));
    EXPECT_EQ(track_clock, 0u);
    EXPECT_EQ(pattern_clock, 0u);
    EXPECT_EQ(step, 0u);
    EXPECT_TRUE(allocated(0));
}

TEST_F(MusicDue, AnEventAtClockPlusLookAheadIsDueAndOneTickLaterWaits) {
    std::vector<std::uint32_t> second, third;
    std::uint32_t look_ahead = 0;
    run([&] {
        engine({sound});
        Sequence s;
        s.track(0, {play(0, s.pattern({{note(0x7FFF, 60, 100, 5000), note(1, 61, 100, 5000), end_of_stream()}})), end_at(38400)});
        const std::uint32_t header = place(s);
        start(instruments({{sound, 50, 8, 0, 0}}), instruments({}), 0, header);
        update();  // the pattern starts; its clock moves on by one update
        const std::uint32_t clock = player_u32(0, MusicPlayer::pattern(0) + PatternStream::clock + MusicClock::ticks);
        look_ahead = player_u32(0, MusicPlayer::look_ahead);
        // The first note at exactly clock + look-ahead, the second one tick
        // after it.
        const std::uint32_t stream = player_u32(0, MusicPlayer::pattern(0) + PatternStream::note_cursor);
        write_u16(stream + NoteEvent::delta, static_cast<std::uint16_t>(clock + look_ahead));
        update();
        for (const Started& v : voices_started()) second.push_back(v.note);
        update();
        for (const Started& v : voices_started()) third.push_back(v.note);
        std::sort(third.begin(), third.end());
    });
    EXPECT_GT(look_ahead, 0u);
    EXPECT_EQ(second, (std::vector<std::uint32_t>{60}));
    EXPECT_EQ(third, (std::vector<std::uint32_t>{60, 61}));
}

}  // namespace
