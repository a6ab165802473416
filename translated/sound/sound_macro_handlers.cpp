// The larger commands of the sound macros: waits, loops, a further voice of
// the same sound, the note-setting commands, sample selection, vibrato, the
// volume envelope, and the arithmetic and compare-and-branch commands on the
// voice's variables and controllers.
#include <algorithm>

#include "audio_driver/audio_driver.h"
#include "sound/sound.h"
#include "sound/sound_macro_support.h"
#include "sound/sound_macros.h"

using mips::addr;
using mips::gpr;
using translated::records::SoundMacros;
using translated::records::SoundSampleDescriptor;
using translated::records::SoundVoiceRecord;
namespace support = translated::support;
namespace sound = translated::sound;
using sound::MacroVoice;
using V = SoundVoiceRecord;

namespace {

// A handler's view: its voice (a0), the command (a1), and a frame word for
// the duration conversions.
MacroVoice handler_voice(std::uint8_t* rdram, RegisterContext* ctx, const support::Frame& frame, const char* routine) {
    const gpr v = ctx->r[mips::a0];
    sound::voice_slot(routine, v);
    return MacroVoice(rdram, ctx, v, support::checked(routine, ctx->r[mips::a1], 8), frame.slot(16));
}

// The draw lies between 0 and 65535. Callers reduce it with %, so each has to rule out a zero
// divisor first.
std::uint32_t random16(std::uint8_t* rdram, RegisterContext* ctx) {
    return mips::lo32(support::call(rdram, ctx, func_80086F4C, {})) & 0xFFFF;
}

// A zero from func_80081554 counts as silent. Both callers test flag_key_on_pending first, so a
// sample whose key-on is still pending is not taken for one that has finished.
bool synth_silent(const MacroVoice& m) {
    return support::call(m.rdram(), m.ctx(), func_80081554, {m.synth()}) == 0;
}

// The argument is signed so that a sum below zero ends at 0 and not at 127: note 5 moved by -12
// gives 0, note 120 moved by 12 gives 127.
std::uint32_t clamp_note(std::int32_t n) { return static_cast<std::uint32_t>(std::clamp(n, 0, 127)); }

}  // namespace

// Sets the deadline that func_8008BCEC tests on later ticks. A nonzero v0 stops the macro for this
// tick, while zero lets the next command run at once. A zero duration returns before any wait flag
// is touched.
void func_8008AAE0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8008AAE0");
    support::Frame frame(rdram, ctx, 32, 28);
    const MacroVoice m = handler_voice(rdram, ctx, frame, "func_8008AAE0");
    ctx->r[mips::v0] = 0;
    std::uint32_t t = m.h4();
    if (t == 0) return;
    // Bit 0 of b2 lets a release end the wait, so a voice already released does not wait at all.
    // Without the bit the flag is cleared, since one left by an earlier wait would cut this one
    // short.
    if ((m.b(2) & 1) != 0) {
        if ((m.flags() & V::flag_release) != 0) return;
        m.raise(V::flag_wait_release);
    } else {
        m.lower(V::flag_wait_release);
    }
    // The same pattern for the synth voice: with bit 0 of b0 the wait also ends when the sample
    // stops, and is skipped if it has stopped already.
    if ((m.b(0) & 1) != 0) {
        if ((m.flags() & V::flag_key_on_pending) == 0 && synth_silent(m)) return;
        m.raise(V::flag_wait_synth_stop);
    } else {
        m.lower(V::flag_wait_synth_stop);
    }
    // t is nonzero here, so the remainder is defined. A duration of 500 draws 0 to 499.
    if ((m.b(1) & 1) != 0) t = random16(rdram, ctx) % t;
    if (t == SoundMacros::wait_forever) {
        // The interpreter does not compare this deadline with the clock. A release, the synth
        // voice stopping or the release jump has to end such a wait.
        m.put32(V::wait_deadline, 0xFFFFFFFFu);
    } else if (m.milliseconds()) {
        m.put32(V::wait_deadline, m.u32(V::voice_clock) + m.clock_units(t, true));
    } else {
        // Musical waits count from the end of the previous wait, not from the clock, so tick
        // rounding does not add up. With wait_ended 1000, a duration of 200 units and the clock at
        // 1250, the deadline 1200 has passed: wait_ended becomes 1200 and v0 is 0. A following
        // wait of 100 then ends at 1300.
        const std::uint32_t g = m.u32(V::wait_ended) + m.clock_units(t, false);
        m.put32(V::wait_deadline, g);
        if (m.u32(V::voice_clock) >= g) {
            m.put32(V::wait_ended, g);
            m.put32(V::wait_deadline, 0);
        }
    }
    ctx->r[mips::v0] = mips::sx32(m.u32(V::wait_deadline));
}

// Jumps back while the voice's loop counter lasts; zero means that no loop is running and the
// count is taken from the command. A count of 3 jumps at 3, 2 and 1 and falls through at 0, so the
// body before the command runs four times. The voice has a single counter, so a loop inside
// another would use up the same count.
void func_8008AC7C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8008AC7C");
    support::Frame frame(rdram, ctx, 32, 28);
    const MacroVoice m = handler_voice(rdram, ctx, frame, "func_8008AC7C");
    std::uint32_t counter = m.u16(V::loop_counter);
    bool jumps;
    if (counter != 0) {
        // 0xFFFF is an endless loop: it is stored back without being decremented.
        if (counter == 0xFFFF) {
            jumps = true;
        } else {
            --counter;
            jumps = counter != 0;
        }
    } else {
        // A random count out of no range is a count of none.
        if ((m.b(1) & 1) != 0) counter = m.h4() == 0 ? 0 : random16(rdram, ctx) % m.h4();
        else counter = m.h4();
        jumps = counter != 0;
    }
    m.put16(V::loop_counter, counter);
    if (jumps) {
        // Not jumping is enough to leave the loop, because the interpreter has already moved the
        // position past this command. The counter is cleared so that the next visit starts a fresh
        // count. A held voice keeps looping even after its release.
        if ((m.b(2) & 1) != 0 && (m.flags() & (V::flag_hold | V::flag_release)) == V::flag_release) {
            m.put16(V::loop_counter, 0);
        } else if ((m.b(0) & 1) != 0 && (m.flags() & V::flag_key_on_pending) == 0 && synth_silent(m)) {
            m.put16(V::loop_counter, 0);
        } else {
            m.go_to(m.h6());
        }
    }
    ctx->r[mips::v0] = 0;
}

// Starts another voice through func_8008D144 and links it directly after this one, so a chain A, B
// becomes A, new, B. The note is the requested one moved by signed b2. On failure the chain is
// left as it was.
void func_8008ADB4(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8008ADB4");
    support::Frame frame(rdram, ctx, 64, 60);
    const MacroVoice m = handler_voice(rdram, ctx, frame, "func_8008ADB4");
    std::uint32_t note = clamp_note(static_cast<std::int32_t>(m.u16(V::requested_note)) + m.sb(2));
    // The limit to 0-127 has to come first, because bit 7 is then free to carry the effect mark.
    if (m.u8(V::effect) == 1) note += 0x80;
    m.put8(V::paused, 1);
    // Volume and pan are 16.16 values stored big-endian, so the byte at offset 1 is the low byte
    // of the integer part: 0x640000 passes 100.
    const std::uint32_t packed = (m.h0() << 16) | (m.b(5) << 8) | m.b(4);
    const gpr started = support::call(
        rdram, ctx, func_8008D144, {mips::sx32(packed), m.u16(V::requested_sound_id), note, m.u8(V::volume_value + 1)},
        {m.u8(V::pan_value + 1), m.u8(V::channel), m.u8(V::player), m.h6(), m.u8(V::volume_category), 0, m.u8(V::mix_bus)});
    m.put8(V::paused, 0);
    const std::uint32_t old = m.u32(V::next_voice), made = mips::lo32(started);
    // The low byte of a voice id is its slot, so both -1 and a slot outside the table count as no
    // voice started.
    if (static_cast<std::int32_t>(made) == -1 || (made & 0xFF) >= V::slots) {
        ctx->r[mips::v0] = 0;
        return;
    }
    m.put32(V::next_voice, made);
    const gpr fresh = sound::voice_record(made & 0xFF);
    sound::put32(rdram, fresh + V::previous_voice, m.u32(V::voice_id));
    // The old neighbour is linked behind the new voice only when there was one. Its previous link
    // must change too, or the chain would read differently in the two directions.
    if (static_cast<std::int32_t>(old) != -1 && (old & 0xFF) < V::slots) {
        sound::put32(rdram, fresh + V::next_voice, old);
        sound::put32(rdram, sound::voice_record(old & 0xFF) + V::previous_voice, made);
    }
    ctx->r[mips::v0] = 0;
}

// Moves the note by signed b2, from the requested note when b0 is nonzero and otherwise from the
// current one, so repeated commands can add up. The result v0 is that of the wait at the end.
void func_8008AF20(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8008AF20");
    support::Frame frame(rdram, ctx, 32, 28);
    const MacroVoice m = handler_voice(rdram, ctx, frame, "func_8008AF20");
    const std::uint32_t base = m.b(0) != 0 ? m.u16(V::requested_note) : m.u16(V::current_note);
    m.put16(V::current_note, clamp_note(static_cast<std::int32_t>(base) + m.sb(2)));
    m.put8(V::fine_tune, m.b(1));
    // Only the voice that owns the channel may record its note as the last key, which later voices
    // read as the start of their glide.
    if (m.has_id() && m.has_channel() && m.owns_channel()) m.note_last_key();
    // The first word must be replaced after its operands are used: b0, b1 and b2 held note data,
    // which the wait would read as its option bits. The duration in h4 and the unit bit in b6 stay
    // as given.
    m.set_w0(sound::plain_wait);
    ctx->r[mips::v0] = m.wait();
}

// Picks a note at random, either around the current note (b6 nonzero) or between two fixed notes,
// which may come in either order.
void func_8008B6A0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8008B6A0");
    support::Frame frame(rdram, ctx, 32, 28);
    const MacroVoice m = handler_voice(rdram, ctx, frame, "func_8008B6A0");
    std::uint32_t lo, hi;
    if (m.b(6) != 0) {
        const std::uint32_t n = m.u16(V::current_note);
        // The difference is taken in 16 bits, so bit 15 marks a result below zero, which becomes
        // 0.
        const auto limit = [](std::uint32_t x) { x &= 0xFFFF; return (x & 0x8000) ? 0u : std::min(x, 127u); };
        lo = limit(n - m.b(2));
        hi = limit(n + m.b(0));
    } else {
        lo = m.b(2);
        hi = m.b(0);
        if (hi < lo) std::swap(lo, hi);
    }
    const std::uint32_t fine = m.b(7) != 0 ? static_cast<std::uint32_t>(static_cast<std::int32_t>(random16(rdram, ctx) % 201) - 100)
                                           : m.b(1);
    // Both ends can be drawn, and the divisor is at least 1. With current note 60, b2 5 and b0 7
    // the range is 55 to 67, and the remainder by 13 adds 0 to 12.
    const std::uint32_t note = lo + random16(rdram, ctx) % (hi - lo + 1);
    m.set_b(3, 25);
    m.set_b(1, fine);
    m.set_b(2, note);
    // Clearing the second word makes h4 zero, so the wait below returns at once and the macro runs
    // on. It must follow the reads of b6 and b7, which lie in that word.
    m.set_w1(0);
    m.put16(V::current_note, note & 0x7F);
    m.put8(V::fine_tune, fine);
    if (m.has_id() && m.has_channel() && m.owns_channel()) m.note_last_key();
    m.set_w0(sound::plain_wait);
    m.wait();
    ctx->r[mips::v0] = 0;
}

// Resolves the sample id into the shared descriptor block, sets the start offset and hands the
// block to the synth voice. A nonzero result from the lookup leaves the voice unchanged.
void func_8008B05C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8008B05C");
    support::Frame frame(rdram, ctx, 32, 28);
    const MacroVoice m = handler_voice(rdram, ctx, frame, "func_8008B05C");
    ctx->r[mips::v0] = 0;
    const gpr d = addr(SoundMacros::sample_descriptor);
    if (support::call(rdram, ctx, func_80089774, {m.h12(), d}) != 0) return;
    const std::uint32_t w = m.w1(), volume = m.u16(V::volume_value);
    std::uint32_t offset = 0;
    // The offset can depend on volume. With w 12700 and volume 100, mode 0 gives 12700, mode 1
    // gives 2700 (louder starts earlier) and mode 2 gives 10000 (louder starts later). Other modes
    // start at 0.
    switch (m.b(0)) {
    case 0: offset = w; break;
    case 1: offset = (127 - volume) * w / 127; break;
    case 2: offset = volume * w / 127; break;
    default: break;
    }
    const std::uint32_t length = sound::u32_at(rdram, d + SoundSampleDescriptor::length);
    // A sample of no length starts at its beginning, never at -1.
    if (offset >= length) offset = length == 0 ? 0 : length - 1;
    sound::put32(rdram, d + SoundSampleDescriptor::zero, offset);
    // The last argument becomes 0 once an envelope command has raised flag_envelope_given, so that
    // command has to come before this one in the macro.
    support::call(rdram, ctx, func_800811F4, {m.synth(), d, (m.flags() & V::flag_envelope_given) == 0 ? 1 : 0});
    // The tuning is copied into the voice because the descriptor block is reused by the next
    // sample command; func_8008B2EC works from this copy.
    m.put32(V::sample_tuning, sound::u32_at(rdram, d + SoundSampleDescriptor::tuning));
    m.put32(V::sample_second, sound::u32_at(rdram, d + SoundSampleDescriptor::second));
    m.raise(V::flag_key_on_pending);
}

// Sets the vibrato's period and depth; a period of zero turns it off and leaves the stored depth
// alone.
void func_8008B1AC(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8008B1AC");
    support::Frame frame(rdram, ctx, 32, 28);
    const MacroVoice m = handler_voice(rdram, ctx, frame, "func_8008B1AC");
    ctx->r[mips::v0] = 0;
    if ((m.b(0) & 3) != 0) m.raise(V::flag_vibrato_scaled);
    else m.lower(V::flag_vibrato_scaled);
    const std::uint32_t t = m.clock_units(m.h4(), m.milliseconds());
    if (t == 0) {
        m.lower(V::flag_vibrato);
        return;
    }
    m.put32(V::vibrato_period, t);
    m.raise(V::flag_vibrato);
    const std::int32_t s1 = m.sb(1), s2 = m.sb(2);
    std::uint32_t cents, semitones, phase;
    // A negative depth is stored as its size and the vibrato starts half a period in: -1 semitone
    // and -50 cents become 1 and 50 with phase t / 2.
    if (s2 < 0) {
        cents = static_cast<std::uint32_t>(s1 < 0 ? -s1 : s1);
        semitones = static_cast<std::uint32_t>(-s2);
        phase = t / 2;
    } else if (s1 >= 0) {
        cents = m.b(1);
        semitones = m.b(2);
        phase = 0;
    } else if (s2 > 0) {
        cents = (100 - m.b(1)) & 0xFF;
        semitones = m.b(2) - 1;
        phase = 0;
    } else {
        cents = static_cast<std::uint32_t>(-s1);
        semitones = 0;
        phase = t / 2;
    }
    m.put8(V::vibrato_cents, cents);
    m.put8(V::vibrato_semitones, semitones);
    m.put32(V::vibrato_phase, phase);
}

// Turns a wanted playback rate into a note and fine tune relative to the sample's tuning word,
// which holds the base note in its top byte and the rate in the lower 24 bits.
void func_8008B2EC(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8008B2EC");
    support::Frame frame(rdram, ctx, 32, 28);
    const MacroVoice m = handler_voice(rdram, ctx, frame, "func_8008B2EC");
    ctx->r[mips::v0] = 0;
    const std::uint32_t tuning = m.u32(V::sample_tuning), rate = tuning & 0xFFFFFF, wanted = m.h12();
    const std::int32_t base = static_cast<std::int32_t>(tuning >> 24);
    // No rate to compare: note and fine tune stay as they are.
    if (rate == 0 || wanted == 0) return;
    std::int32_t note = base, fine = 0;
    if (rate != wanted) {
        // The larger rate over the smaller in units of 1/4096, so the search handles ratios from 1
        // upwards; the direction is applied at the end.
        std::uint32_t o = rate < wanted ? wanted * 4096 / rate : rate * 4096 / wanted;
        std::uint32_t octaves = 0;
        // Whole octaves are taken out first to bring the ratio below 8192. For rates 11025 and
        // 44100 the ratio is 16384, which gives two octaves and leaves 4096.
        if (o > 8191) {
            octaves = 1;
            while (octaves < 11 && o >= (0x4000u << (octaves - 1))) ++octaves;
            o >>= octaves;
        }
        const auto ratio = [&](std::uint32_t k) { return sound::u16_at(rdram, addr(SoundMacros::semitone_ratios + 2 * k)); };
        // The search ends at the first entry when none lies below.
        std::uint32_t u = 11;
        while (u > 0 && ratio(u) >= o) --u;
        // With u at 11 this reads entry 12, so the table needs 13 entries. An exact match with a
        // later entry stops one entry lower and yields 100 hundredths, which is the same pitch.
        const std::uint32_t low = ratio(u), span = ratio(u + 1) - low;
        const std::uint32_t hundredths = (o > low && span != 0) ? (o - low) * 100 / span : 0;
        const std::int32_t steps = static_cast<std::int32_t>(12 * octaves + u);
        note = rate < wanted ? base + steps : base - steps;
        fine = rate < wanted ? static_cast<std::int32_t>(hundredths) : -static_cast<std::int32_t>(hundredths);
    }
    m.put16(V::current_note, static_cast<std::uint32_t>(note));
    m.put8(V::fine_tune, static_cast<std::uint32_t>(fine));
    m.raise(V::flag_rate_tuned);
}

// Starts a volume ramp from the value in a2, which is either 0 or the current volume, to a target
// scaled from the current volume.
void func_8008B51C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8008B51C");
    const std::uint32_t from = mips::lo32(ctx->r[mips::a2]);
    support::Frame frame(rdram, ctx, 32, 28);
    const MacroVoice m = handler_voice(rdram, ctx, frame, "func_8008B51C");
    const std::uint32_t remaining = m.clock_units(m.h4(), m.milliseconds());
    m.put32(V::volume_remaining, remaining);
    // The ramp is divided into steps of 256 clock units, with at least one so that the division
    // below has a nonzero divisor.
    const std::uint32_t n = (remaining >> 8) == 0 ? 1 : remaining >> 8;
    // The target must be computed before volume_value is overwritten with the start. Volume 100
    // with b2 64 and b1 10 gives 50 + 10 = 60, and a curve, if named, is applied to that.
    const std::uint32_t target = m.through_curve(std::min(((m.b(2) * m.u32(V::volume_value)) >> 7) + (m.b(1) << 16), 0x7F0000u));
    m.put32(V::volume_target, target);
    m.put32(V::volume_value, from);
    m.put32(V::volume_rate, mips::lo32(mips::div(mips::sx32(target - from), mips::sx32(n)).lo));
    m.raise(V::flag_volume_envelope);
    ctx->r[mips::v0] = 0;
}

// Operations 0 to 3 work on two referenced values, operation 4 adds a signed constant held in b5
// and b6, and the result goes to the reference (b2, b1).
void func_8008B8FC(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8008B8FC");
    const std::uint32_t operation = mips::lo32(ctx->r[mips::a2]);
    support::Frame frame(rdram, ctx, 32, 28);
    const MacroVoice m = handler_voice(rdram, ctx, frame, "func_8008B8FC");
    const std::int32_t b = m.value(m.b(0), m.b(7));
    std::int32_t result = b;
    if (operation == 4) {
        result = b + static_cast<std::int16_t>((m.b(5) << 8) | m.b(6));
    } else if (operation < 4) {
        const std::int32_t a = m.value(m.b(6), m.b(5));
        switch (operation) {
        case 0: result = b + a; break;
        case 1: result = b - a; break;
        case 2: result = b * a; break;
        // Division by zero gives 0. The operands are 16 bits wide, so -32768 / -1 fits in 32 bits
        // and is then limited to 32767.
        default: result = a == 0 ? 0 : b / a; break;
        }
    }
    m.set_value(m.b(2), m.b(1), std::clamp(result, -32768, 32767));
    ctx->r[mips::v0] = 0;
}

// Equality and less-than are the two basic tests; a nonzero b6 inverts them into not-equal and
// greater-or-equal. The jump stays inside the running macro.
void func_8008BB74(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8008BB74");
    const std::uint32_t comparison = mips::lo32(ctx->r[mips::a2]);
    support::Frame frame(rdram, ctx, 32, 28);
    const MacroVoice m = handler_voice(rdram, ctx, frame, "func_8008BB74");
    const std::int32_t x = m.value(m.b(2), m.b(1)), y = m.value(m.b(0), m.b(7));
    bool holds = comparison == 0 ? x == y : x < y;
    if (m.b(6) != 0) holds = !holds;
    if (holds) m.go_to(m.h4());
    ctx->r[mips::v0] = 0;
}
