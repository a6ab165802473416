// The sound macro interpreter: once a tick for each voice with a macro, the
// pending start (or cancel), the release jump, a running wait, and then the
// voice's commands until one waits or ends the voice, at most 32 a tick.
#include <algorithm>
#include <array>
#include <cstdio>

#include "audio_driver/audio_driver.h"
#include "sound/sound.h"
#include "sound/sound_macro_support.h"
#include "sound/sound_macros.h"
#include "sound/sound_mix.h"

using mips::addr;
using mips::gpr;
using translated::records::ChannelOwners;
using translated::records::MacroCommand;
using translated::records::ModulationSlot;
using translated::records::SoundMacros;
using translated::records::SoundVoiceRecord;
using translated::records::SoundVoices;
namespace support = translated::support;
namespace sound = translated::sound;
using sound::MacroVoice;
using V = SoundVoiceRecord;

namespace {

// One opcode's effect; true when the macro stops for this tick.
using Command = bool (*)(const MacroVoice&);

// Passes on at most one extra argument, which the callee finds in a2. A nonzero v0 ends the
// voice's commands for this tick.
bool handler(const MacroVoice& m, GeneratedFunction* fn, std::initializer_list<gpr> more = {}) {
    if (more.size() == 0) return support::call(m.rdram(), m.ctx(), fn, {m.record(), m.command()}) != 0;
    return support::call(m.rdram(), m.ctx(), fn, {m.record(), m.command(), *more.begin()}) != 0;
}

// The wait with the command's second word and no options.
bool play_and_wait(const MacroVoice& m) {
    // Callers must have read b0 to b2 before this point. h4 and b6 survive and give the wait its
    // duration and unit.
    m.set_w0(sound::plain_wait);
    return m.wait() != 0;
}

bool end(const MacroVoice& m) {
    m.end();
    return true;
}

// Runs another macro and remembers where to come back to. The voice has one return place, so a
// call made inside a called macro replaces it.
bool call_macro(const MacroVoice& m) {
    // The interpreter has already advanced the position, so the saved one is the command after the
    // call.
    const std::uint32_t base = m.u32(V::macro), position = m.u32(V::macro_position);
    // The id is looked up before anything is saved; an unknown macro ends the voice.
    if (support::call(m.rdram(), m.ctx(), func_800894F8, {m.h0()}) == 0) return end(m);
    m.put32(V::call_base, base);
    m.put32(V::call_position, position);
    m.jump(m.h0(), m.h6());
    return false;
}

bool release_voices(const MacroVoice& m) {
    std::uint8_t* rdram = m.rdram();
    const std::uint32_t key = (m.h0() << 16) + (m.b(2) << 8) + m.u16(V::requested_note);
    const std::uint32_t count = sound::voices_in_use(rdram);
    for (std::uint32_t i = 0; i < count; ++i) {
        const gpr r = sound::voice_record(i);
        const std::int32_t id = sound::s32_at(rdram, r + V::voice_id);
        if (id == -1 || static_cast<std::uint32_t>(id) != (key | i)) continue;
        if (sound::slot_of_voice_id(rdram, id) < 0) continue;
        // Release is only marked here. The other voice reacts in its own pass of the interpreter,
        // where a hold can still delay it.
        sound::put32(rdram, r + V::flags, sound::u32_at(rdram, r + V::flags) | V::flag_release);
    }
    return false;
}

// Pan follows the note: b0 is the pan at note b1, and signed b2 is the change per note in 1/128
// steps. With b0 64, b1 60, b2 32 and note 72 the spread is 12 * 32 / 128 = 3, giving pan 67.
bool note_tracked_pan(const MacroVoice& m) {
    const std::int32_t n = static_cast<std::int32_t>(m.u16(V::current_note));
    const std::uint32_t spread = static_cast<std::uint32_t>((n - static_cast<std::int32_t>(m.b(1))) * m.sb(2)) << 16;
    // The shift must be made on the signed value so that notes on the other side of b1 move the
    // pan the opposite way.
    const std::int32_t pan = static_cast<std::int32_t>((m.b(0) << 16) + static_cast<std::uint32_t>(static_cast<std::int32_t>(spread) >> 7));
    m.put32(V::pan_value, static_cast<std::uint32_t>(std::clamp(pan, 0, 0x7F0000)));
    return false;
}

// The interpreter's frame has the 8 bytes after the scratch word for it.
bool envelope_times(const MacroVoice& m) {
    std::uint8_t* rdram = m.rdram();
    const gpr block = m.scratch() + 8;
    const gpr e = support::call(rdram, m.ctx(), func_80089830, {m.h12()});
    if (e == 0 || !mips::in_rdram(e, 8)) return false;
    // The table holds its four values little-endian.
    for (std::uint32_t k = 0; k < 4; ++k)
        sound::put16(rdram, block + 2 * k, sound::u8_at(rdram, e + 2 * k) | (sound::u8_at(rdram, e + 2 * k + 1) << 8));
    support::call(rdram, m.ctx(), func_800815E0, {m.synth(), block});
    // func_8008B05C reads this flag when it starts the sample, so the envelope must be given
    // first.
    m.raise(V::flag_envelope_given);
    return false;
}

// Scales the volume by b2 / 128 and adds b1: 100 with b2 96 and b1 10 gives 85. A nonzero b6
// scales the volume the voice started with, so repeating the command does not compound.
bool volume_scale(const MacroVoice& m) {
    const std::uint32_t from = m.u32(m.b(6) != 0 ? V::start_volume_value : V::volume_value);
    const std::uint32_t v = std::min(from * m.b(2) / 128 + (m.b(1) << 16), 0x7F0000u);
    m.put32(V::volume_value, m.through_curve(v));
    return false;
}

// Begins a pan movement at b2 towards b2 plus signed b7: 64 and 20 aim at 84. The current pan is
// dropped in favour of the new start.
bool pan_envelope(const MacroVoice& m) {
    m.raise(V::flag_pan_envelope);
    const std::uint32_t remaining = m.h0() * 256;
    m.put32(V::pan_remaining, remaining);
    m.put32(V::pan_value, m.b(2) << 16);
    const std::uint32_t change = static_cast<std::uint32_t>(m.sb(7)) << 16;
    m.put32(V::pan_target, static_cast<std::uint32_t>(static_cast<std::int32_t>(m.b(2)) + m.sb(7)) << 16);
    // The test keeps a zero duration from reaching the division.
    m.put32(V::pan_rate, remaining != 0 ? change / m.h0() : change);
    return false;
}

// Sets an absolute note, then waits with the same command's duration.
bool note_and_wait(const MacroVoice& m) {
    m.put16(V::current_note, m.b(2) & 0x7F);
    m.put8(V::fine_tune, m.b(1));
    if (m.has_id() && m.has_channel() && m.owns_channel()) m.note_last_key();
    return play_and_wait(m);
}

// The note is relative to glide_note, the channel's last key as start() found it, and is limited
// to 0-127. Unlike the other note commands this records the last key without asking whether the
// voice owns the channel.
bool glide_note_and_wait(const MacroVoice& m) {
    const std::int32_t n = static_cast<std::int32_t>(m.u8(V::glide_note)) + m.sb(2);
    m.put16(V::current_note, n < 0 ? 0 : (n > 127 ? 127 : static_cast<std::uint32_t>(n)));
    m.put8(V::fine_tune, m.b(1));
    if (m.has_channel()) m.note_last_key();
    return play_and_wait(m);
}

// The duration is stored whatever b2 says; b2 1 then switches the glide on, 0 switches it off, and
// any other value leaves the switch alone.
bool glide(const MacroVoice& m) {
    m.put32(V::glide_duration, m.clock_units(m.h4(), m.milliseconds()));
    if (m.b(2) == 1) {
        // func_80084124 is called only on the change from off to on, so a repeated command does
        // not run it again on a glide in progress.
        if ((m.flags() & V::flag_glide) == 0) support::call(m.rdram(), m.ctx(), func_80084124, {m.record()});
        m.raise(V::flag_glide | V::flag_glide_switch_ignored);
    } else if (m.b(2) == 0) {
        m.lower(V::flag_glide);
        m.raise(V::flag_glide_switch_ignored);
        if (m.has_channel())
            support::call(m.rdram(), m.ctx(), func_800882B4, {m.u8(V::channel), m.u8(V::player), 0});
    }
    return false;
}

// One body serves both ramps, with the fields chosen at compile time. The ramp starts at zero, and
// b2 sets both the period and the first countdown.
template <std::uint32_t Ramp>
bool pitch_ramp(const MacroVoice& m) {
    constexpr std::uint32_t value = Ramp == 0 ? V::pitch_ramp0 : V::pitch_ramp1;
    constexpr std::uint32_t period = Ramp == 0 ? V::ramp_period0 : V::ramp_period1;
    constexpr std::uint32_t countdown = Ramp == 0 ? V::ramp_countdown0 : V::ramp_countdown1;
    constexpr std::uint32_t step = Ramp == 0 ? V::ramp_step0 : V::ramp_step1;
    m.put32(value, 0);
    m.put8(period, m.b(2));
    m.put8(countdown, m.b(2));
    const std::int32_t h = static_cast<std::int16_t>(m.h0());
    // The conversion receives the size of h0, and the sign is put back afterwards, so rises and
    // falls of the same size have equal steps.
    const std::uint32_t rate = mips::lo32(support::call(m.rdram(), m.ctx(), func_800819D0, {static_cast<std::uint32_t>(h < 0 ? -h : h)})) << 16;
    m.put32(step, h < 0 ? 0u - rate : rate);
    // The ramp's operands in b0 to b2 must not reach the wait as option bits. The opcode byte may
    // be zero too, because the wait handler is called directly and does not read it.
    m.set_w0(0);
    return m.wait() != 0;
}

// Resolves the release target now and stores its address; func_8008BCEC jumps there once the voice
// is released and not held. An unknown id keeps the earlier target.
bool release_target(const MacroVoice& m) {
    const gpr base = support::call(m.rdram(), m.ctx(), func_800894F8, {m.h0()});
    if (base == 0) return false;
    m.put32(V::release_base, mips::lo32(base));
    m.put32(V::release_position, mips::lo32(base) + 8 * m.h6());
    return false;
}

// The score is stored shifted left by 15 and changed in whole units. The limit 0xFFFF becomes
// 0x7FFF8000, which keeps the sign bit clear; a sum below zero becomes 0.
bool add_age(const MacroVoice& m) {
    const std::int32_t v = static_cast<std::int32_t>(m.u32(V::age_score) >> 15) + static_cast<std::int16_t>(m.h0());
    m.put32(V::age_score, v < 0 ? 0 : (v > 0xFFFF ? 0x7FFF8000u : static_cast<std::uint32_t>(v) << 15));
    return false;
}

// b2 counts globals from 0, while value references count them from 16, so b2 3 here is the
// variable read as number 19. The value is one byte, 0 to 255.
bool set_global(const MacroVoice& m) {
    // Only the 16 globals: a larger index would reach the words after them.
    if (m.b(2) < SoundVoices::macro_global_count) sound::put16(m.rdram(), addr(SoundVoices::macro_globals + 2 * m.b(2)), m.b(1));
    return false;
}

// Adding in 16 bits lets h0 act as a signed change: 100 + 0xFFF6 wraps to 90. A result with bit 15
// set is below zero and becomes 0; the upper limit is 255.
bool change_priority(const MacroVoice& m) {
    const std::uint32_t p = (m.u8(V::priority) + m.h0()) & 0xFFFF;
    const std::uint32_t limited = (p & 0x8000) ? 0 : std::min(p, 255u);
    support::call(m.rdram(), m.ctx(), func_80089E08, {m.record(), limited});
    return false;
}

// Divides the score, less its low 8 bits, by the command's second word. A zero word gives rate 0
// instead of a division by zero.
bool age_rate(const MacroVoice& m) {
    const std::uint32_t w = m.w1();
    m.put16(V::age_rate, w != 0 ? (m.u32(V::age_score) >> 8) / w : 0);
    return false;
}

// Makes the score depend on volume: h0 1000, h6 2000 and volume 64 give 1000 + 1000 = 2000. The
// limit 60000, shifted by 15, is 0x75300000.
bool volume_age(const MacroVoice& m) {
    const std::uint32_t v = m.h0() + m.h6() * m.u16(V::volume_value) / 128;
    m.put32(V::age_score, v > 60000 ? 0x75300000u : v << 15);
    return false;
}

// Opcodes 64 to 72: the slot each names.
constexpr std::uint32_t route_slots[9] = {0, 1, 3, 5, 6, 7, 8, 2, 4};

// Adds one source to a modulation slot's list of up to four. The first command for a slot since
// the voice's start, or one with b7 zero, empties the list; later ones append to it.
template <std::uint32_t K>
bool modulation_source(const MacroVoice& m) {
    const std::uint32_t slot = V::modulation_slot(route_slots[K]);
    const std::uint32_t bit = V::flag_slot_routes(route_slots[K]);
    if ((m.flags() & bit) == 0 || m.b(7) == 0) {
        m.raise(bit);
        m.put8(slot + ModulationSlot::route_count, 0);
    }
    const std::uint32_t count = m.u8(slot + ModulationSlot::route_count);
    // A fifth route is ignored, since writing it would run past the slot's four entries.
    if (count > 3) return false;
    const gpr route = slot + ModulationSlot::route(count);
    m.put8(route + ModulationSlot::route_source,
           mips::lo32(support::call(m.rdram(), m.ctx(), func_80088528, {m.b(2)})));
    m.put8(route + ModulationSlot::route_mode, m.b(7));
    // h0 is given in hundredths and divided with truncation toward zero, so 250 gives 2 and -250
    // gives -2.
    m.put16(route + ModulationSlot::route_amount, static_cast<std::uint32_t>(static_cast<std::int16_t>(m.h0()) / 100));
    m.put8(slot + ModulationSlot::route_count, count + 1);
    return false;
}

bool lfo_period(const MacroVoice& m) {
    // Two LFOs: a larger index would write into the records after this one.
    if (m.b(2) > 1) return false;
    // The fields of the two LFOs lie 12 bytes apart, so b2 picks the phase and period together.
    const std::uint32_t phase = V::lfo0_phase + 12 * m.b(2), period = V::lfo0_period + 12 * m.b(2);
    // The phase restarts only when the LFO already had a period; the test must come before the new
    // period is stored.
    if (m.u32(period) != 0) m.put32(phase, 0);
    m.put32(period, m.h0() * 256);
    return false;
}

// Stores the constant h6. A controller receives the sign-extended word here, whereas
// MacroVoice::set_value would pass just its low 16 bits.
bool set_value(const MacroVoice& m) {
    const std::int32_t x = static_cast<std::int16_t>(m.h6());
    if (m.b(2) != 0) support::call(m.rdram(), m.ctx(), func_80088664, {m.record(), m.b(1), mips::sx32(static_cast<std::uint32_t>(x))});
    else m.set_value(0, m.b(1), x);
    return false;
}

bool note_reaches(const MacroVoice& m) { return m.u16(V::current_note) >= m.b(2); }
bool volume_reaches(const MacroVoice& m) { return m.s16(V::volume_value) >= static_cast<std::int32_t>(m.b(2)); }
// A voice without a channel has nothing to read, so the branch is not taken. The shift by 7 brings
// the value down to the one-byte scale of b2.
bool modulation_reaches(const MacroVoice& m) {
    if (!m.has_channel()) return false;
    const std::uint32_t v = mips::lo32(support::call(m.rdram(), m.ctx(), func_800884A8, {m.record()}));
    return ((v >> 7) & 0xFF) >= m.b(2);
}
// Compares the low byte of the draw with b2: 0 always branches, and 64 branches for 192 of the 256
// byte values.
bool random_reaches(const MacroVoice& m) {
    return (mips::lo32(support::call(m.rdram(), m.ctx(), func_80086F4C, {})) & 0xFF) >= m.b(2);
}

// The target may lie in another macro. When its id is unknown jump() changes nothing, and the
// macro continues with the next command.
template <bool (*Branch)(const MacroVoice&)>
bool branch(const MacroVoice& m) {
    if (Branch(m)) m.jump(m.h0(), m.h6());
    return false;
}

// Maps each opcode to its effect. Entries not assigned stay null; the interpreter passes over
// them, though they still count as a step.
constexpr std::array<Command, 128> commands = [] {
    std::array<Command, 128> t{};
    t[0] = end;
    t[1] = [](const MacroVoice& m) {
        // With b2 nonzero and a call outstanding this returns to the caller; otherwise the voice
        // ends.
        if (m.b(2) == 0 || m.u32(V::call_base) == 0) return end(m);
        m.put32(V::macro, m.u32(V::call_base));
        m.put32(V::macro_position, m.u32(V::call_position));
        return false;
    };
    t[2] = branch<note_reaches>;
    t[3] = branch<volume_reaches>;
    t[4] = [](const MacroVoice& m) { return m.wait() != 0; };
    t[5] = [](const MacroVoice& m) { return handler(m, func_8008AC7C); };
    t[6] = call_macro;
    t[7] = [](const MacroVoice& m) {
        // Forces the unit bit, so h4 is taken as milliseconds whatever the command held.
        m.set_b(6, 1);
        return m.wait() != 0;
    };
    t[8] = [](const MacroVoice& m) { return handler(m, func_8008ADB4); };
    t[9] = release_voices;
    t[10] = branch<modulation_reaches>;
    t[11] = note_tracked_pan;
    t[12] = envelope_times;
    t[13] = volume_scale;
    t[14] = pan_envelope;
    // This envelope starts at the present volume, while opcode 20 uses the same handler with a
    // start of 0 and so fades in from silence.
    t[15] = [](const MacroVoice& m) { return handler(m, func_8008B51C, {mips::sx32(m.u32(V::volume_value))}); };
    t[16] = [](const MacroVoice& m) { return handler(m, func_8008B05C); };
    t[17] = [](const MacroVoice& m) {
        support::call(m.rdram(), m.ctx(), func_80081588, {m.synth(), 1});
        return false;
    };
    t[18] = [](const MacroVoice& m) {
        m.raise(V::flag_key_off_pending);
        return false;
    };
    t[19] = branch<random_reaches>;
    t[20] = [](const MacroVoice& m) { return handler(m, func_8008B51C, {0}); };
    t[23] = [](const MacroVoice& m) { return handler(m, func_8008B6A0); };
    t[24] = [](const MacroVoice& m) { return handler(m, func_8008AF20); };
    t[25] = note_and_wait;
    t[26] = glide_note_and_wait;
    t[27] = glide;
    t[28] = [](const MacroVoice& m) { return handler(m, func_8008B1AC); };
    t[29] = pitch_ramp<0>;
    t[30] = pitch_ramp<1>;
    t[31] = [](const MacroVoice& m) { return handler(m, func_8008B2EC); };
    t[40] = release_target;
    t[41] = [](const MacroVoice& m) {
        // Withdraws the release target, so a later release no longer redirects the macro.
        m.put32(V::release_position, 0);
        m.put32(V::release_base, 0);
        return false;
    };
    t[48] = add_age;
    t[49] = [](const MacroVoice& m) {
        m.put32(V::age_score, m.h0() << 15);
        return false;
    };
    t[50] = set_global;
    t[51] = [](const MacroVoice& m) {
        m.put8(V::bend_down, m.b(1));
        m.put8(V::bend_up, m.b(2));
        return false;
    };
    t[52] = [](const MacroVoice& m) {
        m.put8(V::send_scale, m.b(2));
        m.put8(V::send_offset, m.b(1));
        return false;
    };
    t[53] = [](const MacroVoice& m) {
        m.raise(V::flag_bend_follows);
        return false;
    };
    t[54] = [](const MacroVoice& m) {
        support::call(m.rdram(), m.ctx(), func_80089E08, {m.record(), m.b(2)});
        return false;
    };
    t[55] = change_priority;
    t[56] = age_rate;
    t[57] = volume_age;
    t[64] = modulation_source<0>;
    t[65] = modulation_source<1>;
    t[66] = modulation_source<2>;
    t[67] = modulation_source<3>;
    t[68] = modulation_source<4>;
    t[69] = modulation_source<5>;
    t[70] = modulation_source<6>;
    t[71] = modulation_source<7>;
    t[72] = modulation_source<8>;
    t[80] = lfo_period;
    // Opcodes 96 to 100 share one handler and pass the operation number: add, subtract, multiply,
    // divide, add constant.
    t[96] = [](const MacroVoice& m) { return handler(m, func_8008B8FC, {0}); };
    t[97] = [](const MacroVoice& m) { return handler(m, func_8008B8FC, {1}); };
    t[98] = [](const MacroVoice& m) { return handler(m, func_8008B8FC, {2}); };
    t[99] = [](const MacroVoice& m) { return handler(m, func_8008B8FC, {3}); };
    t[100] = [](const MacroVoice& m) { return handler(m, func_8008B8FC, {4}); };
    t[101] = set_value;
    // 0 asks for equality, 1 for less-than.
    t[112] = [](const MacroVoice& m) { return handler(m, func_8008BB74, {0}); };
    t[113] = [](const MacroVoice& m) { return handler(m, func_8008BB74, {1}); };
    return t;
}();

// A voice's new start: its slots, channel, levels and the macro's own
// fields as every sound begins.
void start(std::uint8_t* rdram, RegisterContext* ctx, const MacroVoice& m) {
    support::call(rdram, ctx, func_8008834C, {m.record()});
    m.put8(V::channel, m.u8(V::requested_channel));
    m.put8(V::player, m.u8(V::requested_player));
    m.put8(V::volume_category, m.u8(V::requested_category));
    // Levels are widened from bytes to 16.16, the form that envelopes and curves work in.
    m.put32(V::pan_value, m.u8(V::start_pan) << 16);
    m.put32(V::volume_value, m.u8(V::start_volume) << 16);
    m.put32(V::start_volume_value, m.u8(V::start_volume) << 16);
    const std::uint32_t channel = m.u8(V::channel), player = m.u8(V::player);
    const std::uint32_t requested = m.u8(V::requested_note + 1);
    // The last key must be read before this voice's own note replaces it, or a glide would begin
    // at its own target. 255 means no earlier key, and the voice then starts from its requested
    // note.
    std::uint32_t last = mips::lo32(support::call(rdram, ctx, func_80088264, {channel, player})) & 0xFF;
    if (last == 255) last = requested;
    m.put8(V::glide_note, last);
    support::call(rdram, ctx, func_8008821C, {channel, player, requested});
    if (m.has_id() && m.has_channel()) {
        const gpr entry = sound::channel_owner_entry(rdram, m.record());
        // The newest voice on a channel takes ownership, so the note commands of the earlier one
        // stop updating the last key.
        if (entry != 0) sound::put8(rdram, entry, m.synth());
    }
    // A default tuning of note 64 at a rate of 44100, in the layout func_8008B2EC reads, so that
    // command has a rate to compare with even before a sample is chosen.
    m.put32(V::sample_tuning, 0x4000AC44);
    m.put32(V::glide_duration, 500);
    m.put8(V::bend_down, 2);
    m.put8(V::bend_up, 2);
    m.put8(V::send_scale, 128);
    m.put32(V::glide_elapsed, 0);
    m.put8(V::glide_mode, 0);
    m.put8(V::send_offset, 0);
    m.put16(V::loop_counter, 0);
    m.put8(V::ramp_period0, 0);
    m.put8(V::ramp_period1, 0);
    m.put32(V::pitch_ramp0, 0);
    m.put32(V::pitch_ramp1, 0);
    m.put32(V::lfo0_period, 0);
    m.put32(V::lfo1_period, 0);
    m.put16(V::lfo0_value, 0);
    m.put16(V::lfo1_value, 0);
    m.put32(V::release_base, 0);
    m.put32(V::release_position, 0);
    m.put16(V::last_bend, 0x2000);
    m.put16(V::last_volume, 0);
    m.put8(V::mix_bus, m.u8(V::start_argument));
    // Everything but a release is dropped, including flag_start_pending, so the start is not
    // repeated on the next tick. A release that came before the start still takes effect.
    m.set_flags(m.flags() & V::flag_release);
    for (std::uint32_t k = 0; k < 16; ++k) m.put16(V::locals + 2 * k, 0);
    // The clock and the end of the last wait begin together at zero, so the first musical wait
    // counts from the start of the voice.
    m.put32(V::wait_ended, 0);
    m.put32(V::voice_clock, 0);
}

void advance_clock(const MacroVoice& m, std::uint32_t step) { m.put32(V::voice_clock, m.u32(V::voice_clock) + step); }

}  // namespace

// Runs one tick for the voice in a0. The order matters: the start prepares the fields, the release
// jump may cancel a wait, and commands run only when no wait was pending.
void func_8008BCEC(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8008BCEC");
    const gpr v = ctx->r[mips::a0];
    sound::voice_slot("func_8008BCEC", v);
    support::Frame frame(rdram, ctx, 48, 44);
    // Commands are copied into one shared buffer, so handlers can rewrite operands without
    // changing the macro data itself.
    const MacroVoice m(rdram, ctx, v, addr(SoundMacros::command_buffer), frame.slot(16));
    const std::uint32_t step = sound::u32_at(rdram, addr(SoundVoices::frame_step));

    if ((m.flags() & (V::flag_was_sounding | V::flag_start_pending)) != 0) {
        // The earlier sound is dealt with before the fields are reset for the new one, and also
        // when the start turns out to be cancelled.
        if ((m.flags() & V::flag_was_sounding) != 0) {
            m.lower(V::flag_was_sounding);
            support::call(rdram, ctx, func_80081790, {m.synth()});
        }
        if ((m.flags() & V::flag_free_on_start) != 0) {
            m.set_flags(0);
            support::call(rdram, ctx, func_8008A52C, {v});
            return;
        }
        start(rdram, ctx, m);
    }

    // The jump needs a release without a hold. Clearing the deadline lets it break even an endless
    // wait, and clearing the target makes it happen once.
    if (m.u32(V::release_position) != 0 && (m.flags() & (V::flag_hold | V::flag_release)) == V::flag_release) {
        m.put32(V::macro, m.u32(V::release_base));
        m.put32(V::macro_position, m.u32(V::release_position));
        m.put32(V::wait_deadline, 0);
        m.put32(V::release_position, 0);
        m.put32(V::release_base, 0);
    }

    if (m.u32(V::wait_deadline) != 0) {
        // The clock advances before the tests here, and this path returns, so a tick adds the step
        // once. When a wait ends, the next command runs on the following tick.
        advance_clock(m, step);
        const std::uint32_t f = m.flags();
        if ((f & V::flag_wait_release) != 0 && (f & V::flag_release) != 0 && (f & V::flag_hold) == 0) {
            m.lower(V::flag_wait_release);
            m.put32(V::wait_deadline, 0);
            // A wait cut short ended now, so the next musical wait counts from the clock and not
            // from the abandoned deadline.
            m.put32(V::wait_ended, m.u32(V::voice_clock));
        }
        if ((m.flags() & V::flag_wait_synth_stop) != 0 && support::call(rdram, ctx, func_80081554, {m.synth()}) == 0) {
            m.put32(V::wait_deadline, 0);
            m.lower(V::flag_wait_synth_stop);
            m.put32(V::wait_ended, m.u32(V::voice_clock));
        }
        const std::uint32_t deadline = m.u32(V::wait_deadline);
        if (deadline != 0 && deadline != 0xFFFFFFFFu && m.u32(V::voice_clock) >= deadline) {
            // A wait that ran out is recorded at its deadline, not at the clock. With deadline
            // 1000 and the clock at 1016, a following musical wait of 500 ends at 1500, so the 16
            // units are not lost.
            m.put32(V::wait_ended, deadline);
            m.put32(V::wait_deadline, 0);
        }
        return;
    }

    // The count starts at 1 and is tested after each command, which bounds a macro that loops
    // without waiting; it resumes on the next tick.
    sound::put8(rdram, addr(SoundMacros::step_count), 1);
    for (;;) {
        const std::uint32_t at = m.u32(V::macro_position);
        if (m.u32(V::macro) == 0) break;
        // The position comes from macro data and jumps, so the whole command is checked against
        // RDRAM before it is copied.
        if (!mips::in_rdram(mips::sx32(at), MacroCommand::size)) {
            std::printf("[aesk] func_8008BCEC: the macro of voice %u runs out of memory at 0x%08X; the voice is stopped\n",
                        sound::voice_slot("func_8008BCEC", v), at);
            std::fflush(stdout);
            m.end();
            break;
        }
        for (std::uint32_t k = 0; k < MacroCommand::size; ++k)
            sound::put8(rdram, addr(SoundMacros::command_buffer + k), sound::u8_at(rdram, mips::sx32(at + k)));
        // Advancing before the command runs lets a jump simply overwrite the position, and lets
        // call_macro save it as the return place.
        m.put32(V::macro_position, at + MacroCommand::size);
        const Command command = commands[m.b(MacroCommand::op) & MacroCommand::opcode_mask];
        if (command != nullptr && command(m)) break;
        const std::uint32_t count = sound::u8_at(rdram, addr(SoundMacros::step_count)) + 1;
        sound::put8(rdram, addr(SoundMacros::step_count), count);
        if (count > MacroCommand::per_call) break;
    }
    // Commands see the clock as it stood at the start of the tick; the step is added once they are
    // done.
    advance_clock(m, step);
}

// Empties both owner tables, so that no channel has an owner until start() enters a voice.
void func_8008D380(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8008D380");
    (void)ctx;
    for (std::uint32_t k = 0; k < 128; ++k) sound::put8(rdram, addr(ChannelOwners::table + k), ChannelOwners::none);
    for (std::uint32_t k = 0; k < 32; ++k) sound::put8(rdram, addr(ChannelOwners::unassigned + k), ChannelOwners::none);
}
