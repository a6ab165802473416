#pragma once
// What the sound group's tests share: a game thread holding the audio lock
// as bank installation does, the synthesizer voices the starts ask about,
// and a bank writer that lays out a synthetic bank's data and announces it
// through the registries.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <vector>

#include "aesk_testing/translated/bind_main_segment.h"
#include "aesk_testing/vantor/rdram_fixture.h"
#include "aesk_testing/veskor/game_thread_fixture.h"
#include "audio_driver/audio_driver.h"
#include "halden/sections.h"
#include "halden/translated.h"
#include "records/addresses.h"
#include "records/audio.h"
#include "records/sound.h"
#include "sound/sound.h"

namespace sound_test {

using namespace translated::records;

// Where the synthesizer voices and the bank's data lie.
inline constexpr std::uint32_t synth_voices = 0x80500000u;
inline constexpr std::uint32_t bank_arena = 0x80510000u;

struct KeyMapNote {
    std::uint32_t note;
    std::uint16_t sound_id;
    std::int8_t note_offset;
    std::uint8_t pan;
    std::int16_t priority_offset;
};
struct Layer {
    std::uint16_t sound_id;
    std::uint8_t lowest, highest;
    std::int8_t note_offset;
    std::uint8_t volume_scale;
    std::int16_t priority_offset;
    std::uint8_t pan;
};
struct Effect {
    std::uint16_t effect_id, sound_id;
    std::uint8_t instance_limit, priority, volume, pan, note;
};

// A packed sound word.
inline std::uint32_t packed(std::uint32_t id, std::uint32_t priority, std::uint32_t limit) {
    return (id << 16) | (priority << 8) | limit;
}

// The image's tables the voice update and the note-from-rate command
// read: the sine's first quarter (amplitude 4096, sampled at the middle of
// each step so that the mirrored quarters meet), and the semitone ratios
// 4096 · 2^(k/12).
inline void plant_sound_tables(std::uint8_t* rdram) {
    for (std::uint32_t q = 0; q < 1024; ++q)
        mips::sh(rdram, mips::addr(AudioDriver::sine_table + 2 * q),
                 static_cast<std::uint16_t>(std::lround(4096.0 * std::sin(2.0 * M_PI * (q + 0.5) / 4096.0))));
    for (std::uint32_t k = 0; k < SoundMacros::semitone_count; ++k)
        mips::sh(rdram, mips::addr(SoundMacros::semitone_ratios + 2 * k),
                 static_cast<std::uint16_t>(std::lround(4096.0 * std::exp2(k / 12.0))));
}

// One macro command as a bank holds it: opcode and operands by byte, and
// the halves and the second word over them.
struct Cmd {
    std::uint8_t b[8] = {};
    explicit Cmd(std::uint32_t op) { b[3] = static_cast<std::uint8_t>(op); }
    Cmd& at(std::uint32_t k, std::uint32_t v) { b[k] = static_cast<std::uint8_t>(v); return *this; }
    Cmd& h0(std::uint32_t v) { return at(0, v >> 8).at(1, v); }
    Cmd& h12(std::uint32_t v) { return at(1, v >> 8).at(2, v); }
    Cmd& h4(std::uint32_t v) { return at(4, v >> 8).at(5, v); }
    Cmd& h6(std::uint32_t v) { return at(6, v >> 8).at(7, v); }
    Cmd& w1(std::uint32_t v) { return h4(v >> 16).h6(v & 0xFFFF); }
};
// Commands the tests build on: local variable 0 raised by one; a wait of
// `ms` milliseconds; the end.
inline Cmd add_one() { return Cmd(100).at(5, 0).at(6, 1); }
inline Cmd wait_ms(std::uint32_t ms) { return Cmd(7).h4(ms); }
inline Cmd end_macro() { return Cmd(0); }

// Calls through the fixture's context, and the engine as start-up leaves
// it: 32 synthesizer voices, the voice limits, the audio running.
template <typename Base>
class SoundCalls : public Base {
protected:
    void plant_engine() {
        translated::testing::bind_main_segment();
        this->write_u32(AudioDriver::voices, synth_voices);
        this->write_u16(AudioDriver::voice_count, 32);
        this->write_u8(AudioDriver::engine_voice_count, 32);
        this->write_u8(AudioDriver::music_voice_limit, 32);
        this->write_u8(AudioDriver::effect_voice_limit, 32);
        this->write_u8(AudioDriver::allocation_block, 0);
        this->write_u8(AudioDriver::initialised, 1);
    }
    std::uint32_t v0_of(GeneratedFunction* fn, std::initializer_list<std::uint32_t> args,
                        std::initializer_list<std::uint32_t> stack = {}) {
        this->set_args(args);
        std::size_t k = 0;
        for (const std::uint32_t w : stack) this->set_stack_arg(k++, w);
        this->call(fn);
        return this->v0();
    }
};

class SoundTest : public SoundCalls<veskor::testing::GameThreadTest> {
public:
    using GameThreadTest::call;
    using GameThreadTest::set_args;

protected:
    void SetUp() override {
        GameThreadTest::SetUp();
        plant_engine();
        arena = bank_arena;
    }

    // Runs body on a game thread that has made the audio lock; one scenario
    // a test, as the finished thread keeps the processor.
    void run(const std::function<void()>& body) {
        start(make(next_thread++, 10, [this, &body] {
            call(func_80081458);
            body();
            finish();
        }));
        // The model test's 50,000 steps take a while under the sanitizers.
        ASSERT_TRUE(wait_finished(std::chrono::seconds(50)));
    }
    int next_thread = 1;

    // The voice layer reset for `voices` voices in use, as start-up leaves it.
    void reset_voices(std::uint32_t voices = 32) {
        write_u8(AudioDriver::engine_voice_count, static_cast<std::uint8_t>(voices));
        v0_of(func_80083CD0, {32000});
    }

    // Synthesizer voice i sounds (or not).
    void sounding(std::uint32_t i, bool on) { write_u8(synth_voices + SynthVoice::size * i + SynthVoice::state, on ? 2 : 0); }

    // Bank data: a block of the arena.
    std::uint32_t take(std::uint32_t bytes) {
        const std::uint32_t at = arena;
        arena += (bytes + 15) & ~15u;
        return at;
    }
    // A macro program (two empty commands) announced under id.
    std::uint32_t macro(std::uint32_t id) {
        const std::uint32_t at = take(16);
        v0_of(func_8008918C, {id, at});
        return at;
    }
    void plant_tables() { plant_sound_tables(this->rdram); }
    // A macro of the given commands announced under id.
    std::uint32_t program(std::uint32_t id, std::initializer_list<Cmd> commands) {
        return program(id, std::vector<Cmd>(commands));
    }
    std::uint32_t program(std::uint32_t id, const std::vector<Cmd>& commands) {
        const std::uint32_t at = take(8 * static_cast<std::uint32_t>(commands.size()));
        std::uint32_t k = 0;
        for (const Cmd& c : commands) {
            for (std::uint32_t j = 0; j < 8; ++j) write_u8(at + 8 * k + j, c.b[j]);
            ++k;
        }
        v0_of(func_8008918C, {id, at});
        return at;
    }
    // A voice of sound `id` started on a note byte (bit 7: an effect), as
    // the start routines start one; v0 its voice id.
    std::uint32_t start_voice(std::uint32_t id, std::uint32_t note, std::uint32_t channel = 0xFF, std::uint32_t player = 0xFF,
                              std::uint32_t volume = 100, std::uint32_t pan = 64, std::uint32_t entry = 0,
                              std::uint32_t priority = 50) {
        return v0_of(func_8008D144, {packed(id, priority, 8), id, note, volume}, {pan, channel, player, entry, 0xFF, 0, 23});
    }
    // The local variable k of a voice.
    std::int32_t local(std::uint32_t i, std::uint32_t k) {
        return static_cast<std::int16_t>(read_u16(voice(i) + SoundVoiceRecord::locals + 2 * k));
    }
    // A sample record of four words announced under id.
    std::uint32_t sample(std::uint32_t id, std::initializer_list<std::uint32_t> words, std::uint32_t second) {
        const std::uint32_t at = take(16);
        std::uint32_t k = 0;
        for (const std::uint32_t w : words) write_u32(at + 4 * k++, w);
        v0_of(func_80088EB0, {id, at, second});
        return at;
    }
    std::uint32_t curve(std::uint32_t id) {
        const std::uint32_t at = take(16);
        v0_of(func_80088C40, {id, at});
        return at;
    }
    // A key map whose other notes hold no sound.
    std::uint32_t key_map(std::uint32_t id, std::initializer_list<KeyMapNote> notes) {
        const std::uint32_t at = take(KeyMapEntry::size * 128);
        for (std::uint32_t n = 0; n < 128; ++n) write_u16(at + KeyMapEntry::size * n + KeyMapEntry::sound_id, 0xFFFF);
        for (const KeyMapNote& k : notes) {
            const std::uint32_t e = at + KeyMapEntry::size * k.note;
            write_u16(e + KeyMapEntry::sound_id, k.sound_id);
            write_u8(e + KeyMapEntry::note_offset, static_cast<std::uint8_t>(k.note_offset));
            write_u8(e + KeyMapEntry::pan, k.pan);
            write_u16(e + KeyMapEntry::priority_offset, static_cast<std::uint16_t>(k.priority_offset));
        }
        v0_of(func_80088740, {id, at});
        return at;
    }
    std::uint32_t layers(std::uint32_t id, std::initializer_list<Layer> list) {
        const std::uint32_t at = take(LayerEntry::size * static_cast<std::uint32_t>(list.size()));
        std::uint32_t e = at;
        for (const Layer& l : list) {
            write_u16(e + LayerEntry::sound_id, l.sound_id);
            write_u8(e + LayerEntry::lowest_note, l.lowest);
            write_u8(e + LayerEntry::highest_note, l.highest);
            write_u8(e + LayerEntry::note_offset, static_cast<std::uint8_t>(l.note_offset));
            write_u8(e + LayerEntry::volume_scale, l.volume_scale);
            write_u16(e + LayerEntry::priority_offset, static_cast<std::uint16_t>(l.priority_offset));
            write_u8(e + LayerEntry::pan, l.pan);
            e += LayerEntry::size;
        }
        v0_of(func_8008899C, {id, at, static_cast<std::uint32_t>(list.size())});
        return at;
    }
    // An effect table, its entries sorted by effect id as banks hold them.
    std::uint32_t effects(std::uint32_t table_id, std::initializer_list<Effect> list) {
        const std::uint32_t at = take(EffectEntry::size * static_cast<std::uint32_t>(list.size()));
        std::uint32_t e = at;
        for (const Effect& f : list) {
            write_u16(e + EffectEntry::effect_id, f.effect_id);
            write_u16(e + EffectEntry::sound_id, f.sound_id);
            write_u8(e + EffectEntry::instance_limit, f.instance_limit);
            write_u8(e + EffectEntry::priority, f.priority);
            write_u8(e + EffectEntry::volume, f.volume);
            write_u8(e + EffectEntry::pan, f.pan);
            write_u8(e + EffectEntry::note, f.note);
            e += EffectEntry::size;
        }
        v0_of(func_80089594, {table_id, at, static_cast<std::uint32_t>(list.size())});
        return at;
    }

    std::uint32_t voice(std::uint32_t i) const { return SoundVoiceRecord::at(i); }
    std::uint32_t voice_u32(std::uint32_t i, std::uint32_t field) { return read_u32(voice(i) + field); }
    std::uint32_t voice_u16(std::uint32_t i, std::uint32_t field) { return read_u16(voice(i) + field); }
    std::uint32_t voice_u8(std::uint32_t i, std::uint32_t field) { return read_u8(voice(i) + field); }

    std::uint32_t arena = bank_arena;
};

// A bad record the routines stop on: what is wrong, the call that meets it,
// and the line the process ends with.
struct StopCase {
    const char* what;
    std::function<void()> call;
    const char* message;
};

// Each case ends the process with status 1 and its message.
template <std::size_t N>
void expect_each_stops(const StopCase (&cases)[N]) {
    for (const StopCase& c : cases) {
        EXPECT_EXIT(
            {
                vantor::testing::send_stdout_to_stderr();
                c.call();
            },
            ::testing::ExitedWithCode(1), c.message)
            << c.what;
    }
}

}  // namespace sound_test
