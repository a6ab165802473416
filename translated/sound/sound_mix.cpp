// The voices' update once a sequencer tick and the mix buses after them:
// each voice's macro tick, then its LFOs, ramps, hold and glide switches,
// key requests, envelopes and glide turned into the synthesizer's pitch and
// four gains; then every bus's two level fades and their end actions.
#include <algorithm>

#include "audio_driver/audio_driver.h"
#include "music/music.h"
#include "sound/sound.h"
#include "sound/sound_macros.h"
#include "sound/sound_mix.h"
#include "sound/sound_support.h"

using mips::addr;
using mips::gpr;
using translated::records::AudioDriver;
using translated::records::MixBusRecord;
using translated::records::SoundVoiceRecord;
using translated::records::SoundVoices;
namespace support = translated::support;
namespace sound = translated::sound;
using sound::put16;
using sound::put32;
using sound::put8;
using sound::s32_at;
using sound::u16_at;
using sound::u32_at;
using sound::u8_at;
using V = SoundVoiceRecord;

namespace {

// Counted in steps of 128, as the level lambda in update_voice does, 63 whole steps are 0x1F80 and
// still off, while 64 steps, 0x2000, are on.
constexpr std::uint32_t switch_on = 0x1F81;  // a hold or glide slot at or above this is on
// 127 in 16.16, the top of the range for envelope values, pan and the send gains.
constexpr std::int32_t full = 0x7F0000;

std::uint32_t slot_value(std::uint8_t* rdram, RegisterContext* ctx, GeneratedFunction* accessor, gpr v) {
    return mips::lo32(support::call(rdram, ctx, accessor, {v})) & 0xFFFF;
}

// An LFO's phase moved on by the step and its sine sample; a period below
// one millisecond has no index divisor and keeps the LFO off.
bool lfo(std::uint8_t* rdram, RegisterContext* ctx, gpr v, std::uint32_t phase_at, std::uint32_t period_at, std::uint32_t step,
         std::int32_t* sample) {
    // Periods and phases count 256 to the millisecond, the unit of the step. Returning early
    // leaves both the phase and the sample untouched, so the caller has to clear the old value
    // itself.
    const std::uint32_t period = u32_at(rdram, v + period_at);
    if (period < 256) return false;
    const std::uint32_t phase = u32_at(rdram, v + phase_at) + step;
    put32(rdram, v + phase_at, phase);
    // Maps the place within the period to 4096 parts a cycle. With a period of 25600 (100 ms) and
    // a phase of 12800, 12800 * 16 / 100 gives 2048, half a cycle. The stored phase is not
    // reduced; the modulo does that on each reading.
    const std::uint32_t index = ((phase % period) * 16) / (period >> 8);
    *sample = static_cast<std::int32_t>(mips::lo32(support::call(rdram, ctx, func_80086EB0, {index})));
    return true;
}

// An envelope's value moved towards its target; true once it is there.
bool envelope(std::uint8_t* rdram, gpr v, std::uint32_t value_at, std::uint32_t target_at, std::uint32_t remaining_at,
              std::uint32_t rate_at, std::int32_t step) {
    const std::int32_t target = s32_at(rdram, v + target_at);
    const std::uint32_t remaining = u32_at(rdram, v + remaining_at);
    // Worked back from the target rather than added up, so rounding in the rate does not
    // accumulate. Target 0x400000, rate 0x1000 and remaining 0xA00 give 0x400000 - 10 * 0x1000 =
    // 0x3F6000. The unsigned product lets a negative rate approach the target from above.
    const std::int32_t value = static_cast<std::int32_t>(
        static_cast<std::uint32_t>(target) - (remaining >> 8) * static_cast<std::uint32_t>(s32_at(rdram, v + rate_at)));
    put32(rdram, v + value_at, static_cast<std::uint32_t>(std::clamp(value, 0, full)));
    const std::int32_t left = static_cast<std::int32_t>(remaining - static_cast<std::uint32_t>(step));
    put32(rdram, v + remaining_at, static_cast<std::uint32_t>(left));
    if (left > 0) return false;
    // Replaces the value just stored, so the envelope ends exactly on its target. The caller then
    // clears the envelope's flag, which keeps the spent remaining time from being used again.
    put32(rdram, v + value_at, static_cast<std::uint32_t>(target));
    return true;
}

// The integer part of a bus level; a bus byte past the 32 buses leaves the
// level whole.
std::int32_t bus_gain(std::uint8_t* rdram, std::uint32_t bus, std::uint32_t level) {
    if (bus >= MixBusRecord::count) return 127;
    return sound::s16_at(rdram, addr(MixBusRecord::at(bus) + level));
}

// The order matters: the macro runs first so that its changes count in this tick, the switches are
// settled before the key requests that depend on them, and pitch and gains come last. The step is
// the tick's length in 256ths of a millisecond.
void update_voice(std::uint8_t* rdram, RegisterContext* ctx, std::uint32_t i, std::int32_t step) {
    const gpr v = sound::voice_record(i);
    // A voice with a macro is updated without asking func_80081554; one without a macro is skipped
    // when that call returns 0.
    if (u32_at(rdram, v + V::macro) != 0) support::call(rdram, ctx, func_8008BCEC, {v});
    else if (support::call(rdram, ctx, func_80081554, {i}) == 0) return;
    // Tested after the macro call, so a paused voice still gets its macro tick while its LFOs,
    // envelopes, pitch and gains stand still.
    if (u8_at(rdram, v + V::paused) != 0) return;
    // Read from memory at each use, because calls made in between may change the word and a cached
    // copy would write their changes away.
    const auto flags = [&] { return u32_at(rdram, v + V::flags); };
    const auto set_flags = [&](std::uint32_t f) { put32(rdram, v + V::flags, f); };
    const std::uint32_t channel = u8_at(rdram, v + V::channel), player = u8_at(rdram, v + V::player);
    // Without a channel no controller slot is read, and each use below falls back to a neutral
    // value or leaves the state as it is.
    const bool has_channel = channel != 0xFF;

    for (std::uint32_t k = 0; k < 2; ++k) {
        std::int32_t sample = 0;
        const std::uint32_t period_at = V::lfo0_period + 12 * k;
        if (lfo(rdram, ctx, v, V::lfo0_phase + 12 * k, period_at, static_cast<std::uint32_t>(step), &sample)) {
            put16(rdram, v + V::lfo0_value + 12 * k, static_cast<std::uint32_t>(sample));
        } else if (u32_at(rdram, v + period_at) != 0) {
            // Clearing the period as well as the value makes this happen once; on later ticks a
            // zero period skips the branch and leaves the value alone.
            put32(rdram, v + period_at, 0);
            put16(rdram, v + V::lfo0_value + 12 * k, 0);
        }
    }
    if ((flags() & V::flag_vibrato) != 0) {
        std::int32_t sample = 0;
        if (lfo(rdram, ctx, v, V::vibrato_phase, V::vibrato_period, static_cast<std::uint32_t>(step), &sample)) {
            put32(rdram, v + V::vibrato_value, static_cast<std::uint32_t>(static_cast<std::int16_t>(sample)));
        } else {
            set_flags(flags() & ~V::flag_vibrato);
            put32(rdram, v + V::vibrato_value, 0);
        }
    }
    // Sawtooth pitch ramps, counted in ticks and not in time. With period 4 and countdown 4 the
    // sum goes S, 2S, 3S and then back to 0 as the countdown reloads. A zero period means the ramp
    // is off and its sum stays as it was.
    for (std::uint32_t k = 0; k < 2; ++k) {
        if (u8_at(rdram, v + V::ramp_period0 + k) == 0) continue;
        const std::uint32_t left = (u8_at(rdram, v + V::ramp_countdown0 + k) - 1) & 0xFF;
        put8(rdram, v + V::ramp_countdown0 + k, left);
        if (left == 0) {
            put8(rdram, v + V::ramp_countdown0 + k, u8_at(rdram, v + V::ramp_period0 + k));
            put32(rdram, v + V::pitch_ramp0 + 4 * k, 0);
        } else {
            put32(rdram, v + V::pitch_ramp0 + 4 * k, u32_at(rdram, v + V::pitch_ramp0 + 4 * k) + u32_at(rdram, v + V::ramp_step0 + 4 * k));
        }
    }
    // Settled before the key-off test below, so a key-off that waited for the hold goes through on
    // the very tick the hold is let go.
    if (!has_channel) set_flags(flags() & ~V::flag_hold);
    else if (slot_value(rdram, ctx, func_800884C8, v) >= switch_on) set_flags(flags() | V::flag_hold);
    else set_flags(flags() & ~V::flag_hold);
    if ((flags() & V::flag_glide_switch_ignored) == 0 && has_channel) {
        if (slot_value(rdram, ctx, func_800884E8, v) < switch_on) {
            set_flags(flags() & ~V::flag_glide);
            support::call(rdram, ctx, func_800882B4, {channel, player, 0});
        } else {
            // Called just on the change from off to on. Calling it on each tick would set the
            // elapsed time and position back and the glide would not advance.
            if ((flags() & V::flag_glide) == 0) support::call(rdram, ctx, func_80084124, {v});
            set_flags(flags() | V::flag_glide);
        }
    }
    // Key-on comes before key-off, so when both are pending in one tick the note is started and
    // then released.
    if ((flags() & V::flag_key_on_pending) != 0) {
        set_flags((flags() & ~(V::flag_key_on_pending | V::flag_key_on)) | V::flag_key_on);
        support::call(rdram, ctx, func_80081640, {i});
    }
    // While the hold is on, the pending flag stays set and the request is tried again on the next
    // tick.
    if ((flags() & V::flag_key_off_pending) != 0 && (flags() & V::flag_hold) == 0) {
        set_flags(flags() & ~(V::flag_key_off_pending | V::flag_key_on | V::flag_hold));
        support::call(rdram, ctx, func_80081694, {i});
    }
    if (u32_at(rdram, v + V::age_score) != 0) {
        const std::int32_t age = static_cast<std::int32_t>(u32_at(rdram, v + V::age_score) - u16_at(rdram, v + V::age_rate) * static_cast<std::uint32_t>(step));
        put32(rdram, v + V::age_score, static_cast<std::uint32_t>(std::max(age, 0)));
    }
    if ((flags() & V::flag_pan_envelope) != 0 &&
        envelope(rdram, v, V::pan_value, V::pan_target, V::pan_remaining, V::pan_rate, step))
        set_flags(flags() & ~V::flag_pan_envelope);

    // Pitch in 16.16 semitones.
    std::int32_t p = static_cast<std::int32_t>(u16_at(rdram, v + V::current_note) << 16) +
                     (sound::s8_at(rdram, v + V::fine_tune) << 16) / 100;
    // 0x2000 is the centre, no bend. A voice with its key off and no flag_bend_follows keeps the
    // last bend it used, so its release does not move with the channel's later bends.
    std::uint32_t bend = 0x2000;
    if ((flags() & (V::flag_bend_follows | V::flag_key_on)) == 0) {
        bend = u16_at(rdram, v + V::last_bend);
    } else if (has_channel) {
        bend = slot_value(rdram, ctx, func_80088468, v);
        put16(rdram, v + V::last_bend, bend);
    }
    if (bend != 0x2000) {
        const std::int32_t d = static_cast<std::int32_t>(bend) - 0x2000;
        const std::uint32_t range = u8_at(rdram, v + (d >= 0 ? V::bend_up : V::bend_down));
        // A full bend of 0x2000 times the range, shifted by 3, is the range in 16.16 semitones.
        // Half a bend up, 0x1000, with range 2 gives 0x1000 * 2 * 8 = 0x10000, one semitone.
        p = static_cast<std::int32_t>(static_cast<std::uint32_t>(p) + ((static_cast<std::uint32_t>(d) * range) << 3));
    }
    if ((flags() & V::flag_vibrato) != 0) {
        // Depth in 256ths of a semitone. 0 semitones and 50 cents make 128; a sample of 4096 then
        // adds 128 * 4096 >> 4 = 0x8000, half a semitone.
        const std::int32_t depth = static_cast<std::int32_t>(u8_at(rdram, v + V::vibrato_semitones) * 256 +
                                                             (u8_at(rdram, v + V::vibrato_cents) * 256) / 100);
        std::int32_t x = s32_at(rdram, v + V::vibrato_value);
        if ((flags() & V::flag_vibrato_scaled) != 0 && has_channel)
            x = static_cast<std::int32_t>((slot_value(rdram, ctx, func_800884A8, v) >> 7) * static_cast<std::uint32_t>(x)) >> 7;
        p = static_cast<std::int32_t>(static_cast<std::uint32_t>(p) + static_cast<std::uint32_t>((depth * x) >> 4));
    }
    if ((flags() & V::flag_glide) != 0) {
        const std::uint32_t elapsed = u32_at(rdram, v + V::glide_elapsed), duration = u32_at(rdram, v + V::glide_duration);
        // Once the elapsed time reaches the duration the pitch is used directly, so the glide flag
        // may stay set after the glide is over.
        if ((elapsed >> 8) < (duration >> 8)) {
            // This can be zero although the test above passed: elapsed 0x1F0 and duration 0x210
            // are units 1 and 2, yet their difference 0x20 holds no whole unit.
            const std::uint32_t divisor = (duration - elapsed) >> 8;
            std::int32_t position = p;
            // Within the last time unit's 256th no divisor is left: the
            // glide is at its target.
            if (divisor != 0) {
                position = s32_at(rdram, v + V::glide_position);
                // Each tick covers the step's share of the distance still left, measured to the
                // present pitch, so bend and vibrato carry on during the glide. A distance of
                // 0x10000 with 0x1000 of time left and a step of 0x100 moves by 0x100 * 0x100 /
                // 0x10 = 0x1000, a sixteenth.
                const std::uint32_t moved = static_cast<std::uint32_t>((p - position) >> 8) * static_cast<std::uint32_t>(step);
                position += static_cast<std::int32_t>(mips::lo32(mips::div(mips::sx32(moved), mips::sx32(divisor)).lo));
            }
            put32(rdram, v + V::glide_position, static_cast<std::uint32_t>(position));
            put32(rdram, v + V::glide_elapsed, elapsed + static_cast<std::uint32_t>(step));
            p = position;
        }
    }
    const std::uint32_t tuning = u32_at(rdram, v + V::sample_tuning);
    const std::uint32_t r = mips::lo32(support::call(rdram, ctx, func_80081DA4, {(static_cast<std::uint32_t>(p) >> 16) & 0xFF, mips::sx32(tuning)}));
    const std::uint32_t f = static_cast<std::uint32_t>(p) & 0xFFFF;
    std::uint32_t big = r << 16;
    if (f != 0) {
        const std::uint32_t up = mips::lo32(support::call(rdram, ctx, func_80081EAC, {r & 0xFFFF}));
        // Straight-line interpolation between two pitch values by the semitone's fraction, kept in
        // 16.16. With r 0x1000, up 0x1100 and f 0x8000 the integer part becomes 0x1080.
        big = (r << 16) + ((up & 0xFFFF) - (r & 0xFFFF)) * f;
    }
    // The ramps are added to the converted pitch value, not to the semitones; unsigned wrap lets a
    // falling ramp subtract.
    big += u32_at(rdram, v + V::pitch_ramp0) + u32_at(rdram, v + V::pitch_ramp1);
    std::uint32_t pitch = big >> 16;
    // A slot value of 0x2000 leaves the pitch unchanged and 0x1000 halves it.
    if (has_channel) pitch = (slot_value(rdram, ctx, func_80088488, v) * (pitch & 0xFFFF)) >> 13;
    // The synthesizer reads at most two source samples an output sample.
    support::call(rdram, ctx, func_800816C4, {i, std::min(pitch, 0x2000u)});

    if ((flags() & V::flag_volume_envelope) != 0 &&
        envelope(rdram, v, V::volume_value, V::volume_target, V::volume_remaining, V::volume_rate, step))
        set_flags(flags() & ~V::flag_volume_envelope);
    const std::uint32_t bus = u8_at(rdram, v + V::mix_bus);
    // Each gain stage shifts by 7 before multiplying, which keeps the 16.16 scale. 127 is
    // therefore slightly below unity: 0x7F0000 becomes 0xFE00 * 127 = 0x7E0200.
    std::int32_t x = bus_gain(rdram, bus, MixBusRecord::level_b) * (s32_at(rdram, v + V::volume_value) >> 7);
    x = bus_gain(rdram, bus, MixBusRecord::level_a) * (x >> 7);
    const std::uint32_t master = u8_at(rdram, v + V::effect) != 0 ? MixBusRecord::effect_master : MixBusRecord::music_master;
    x = bus_gain(rdram, master, MixBusRecord::level_a) * (x >> 7);
    const std::uint32_t category = u8_at(rdram, v + V::volume_category);
    // 0xFF and bytes beyond the table apply no category volume.
    if (category != 0xFF && category < SoundVoices::categories)
        x = (x >> 7) * static_cast<std::int32_t>(u8_at(rdram, addr(SoundVoices::category_volumes + category)));

    std::int32_t pan = s32_at(rdram, v + V::pan_value), z = 0;
    const auto level = [&](std::uint32_t s) { return static_cast<std::int32_t>((s >> 7) & 0x1FF); };
    // Mono keeps the channel's volume but fixes the pan at the centre, 64 in 16.16, and leaves z
    // at 0.
    if (u8_at(rdram, addr(SoundVoices::mono)) != 0) {
        if (has_channel) x = (x >> 7) * level(slot_value(rdram, ctx, func_80088408, v));
        pan = 0x400000;
    } else if (has_channel) {
        x = (x >> 7) * level(slot_value(rdram, ctx, func_80088408, v));
        // A pan of 0x800000 lies above the normal range and is passed on as it is. Otherwise the
        // channel's and the voice's offsets from the centre add up: level 96 with pan 0x300000
        // gives 0x600000 + 0x300000 - 0x400000 = 0x500000.
        if (pan != 0x800000)
            pan = std::clamp((level(slot_value(rdram, ctx, func_80088428, v)) << 16) + pan - 0x400000, 0, full);
        // Shifting by 9 brings the slot to 16.16, 0x3F80 becoming 0x7F0000; the limit catches
        // larger values.
        z = static_cast<std::int32_t>(std::min<std::uint32_t>(slot_value(rdram, ctx, func_80088448, v) << 9, full));
    }
    std::int32_t w = 0;
    if (has_channel) {
        // The send follows the finished volume, while the offset is added afterwards and does not
        // scale with it. With x 0x400000, level 64, scale 127 and offset 16, the steps give
        // 0x200000, 0x1FC000 and 0x2FC000.
        std::int32_t s = std::min((level(slot_value(rdram, ctx, func_80088508, v)) * x) >> 7, full);
        s = std::min((s >> 7) * static_cast<std::int32_t>(u8_at(rdram, v + V::send_scale)), full);
        w = std::min(static_cast<std::int32_t>(u8_at(rdram, v + V::send_offset) << 16) + s, full);
    }
    put16(rdram, v + V::last_volume, static_cast<std::uint32_t>(x >> 8));
    support::call(rdram, ctx, func_80081724, {i, mips::sx32(static_cast<std::uint32_t>(x)), mips::sx32(static_cast<std::uint32_t>(pan)), z},
                  {mips::sx32(static_cast<std::uint32_t>(w))});
}

// One level of a bus: true when its fade ended on this tick.
bool fade(std::uint8_t* rdram, gpr level_at, std::int32_t step) {
    // Both levels of a bus share one layout: level, target at 4, rate at 8, remaining time at 0xC.
    // A zero remaining time marks an idle fade, so its end is reported once.
    const std::int32_t remaining = s32_at(rdram, level_at + 0xC);
    if (remaining == 0) return false;
    const std::int32_t target = s32_at(rdram, level_at + 0x4);
    const std::int32_t level = static_cast<std::int32_t>(static_cast<std::uint32_t>(target) -
                                                          static_cast<std::uint32_t>(remaining >> 8) * u32_at(rdram, level_at + 0x8));
    put32(rdram, level_at, static_cast<std::uint32_t>(std::max(level, 0)));
    const std::int32_t left = static_cast<std::int32_t>(static_cast<std::uint32_t>(remaining) - static_cast<std::uint32_t>(step));
    put32(rdram, level_at + 0xC, static_cast<std::uint32_t>(left));
    if (left > 0) return false;
    put32(rdram, level_at + 0xC, 0);
    put32(rdram, level_at, static_cast<std::uint32_t>(target));
    return true;
}

}  // namespace

void func_80084078(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80084078");
    const std::uint32_t n = u32_at(rdram, addr(AudioDriver::samples_per_tick));
    // Without samples in the tick the step is not renewed and no voice or bus is updated.
    if (n == 0) return;
    support::Frame frame(rdram, ctx, 24, 16);
    // The image's break addresses are not known here: the routine's entry
    // names the zero check.
    const gpr quotient = mips::div_checked(mips::sx32(n * 32000), mips::sx32(u32_at(rdram, addr(AudioDriver::voice_output_rate))),
                                           0x80084078)
                             .lo;
    // The tick's length in 256ths of a millisecond, since 32000 * 8 is 256 * 1000. 160 samples at
    // a rate of 32000 give 160 * 8 = 1280, or 5 ms. It must be stored before the call, which reads
    // it from here.
    put32(rdram, addr(SoundVoices::frame_step), mips::lo32(quotient) * 8);
    support::call(rdram, ctx, func_800828A8, {});
}

void func_800828A8(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_800828A8");
    support::Frame frame(rdram, ctx, 48, 44);
    const std::int32_t step = s32_at(rdram, addr(SoundVoices::frame_step));
    const std::uint32_t count = sound::voices_in_use(rdram);
    // Voices go before the buses, so they use the levels left by the previous tick and a fade's
    // new level is heard one tick later.
    for (std::uint32_t i = 0; i < count; ++i) update_voice(rdram, ctx, i, step);
    for (std::uint32_t b = 0; b < MixBusRecord::count; ++b) {
        const gpr bus = addr(MixBusRecord::at(b));
        if (fade(rdram, bus + MixBusRecord::level_a, step)) {
            const gpr handle = mips::lw(rdram, bus + MixBusRecord::end_handle);
            // The action byte is not cleared; it acts once a fade because fade() reports the end
            // once. The level_b fade below triggers no action.
            switch (u8_at(rdram, bus + MixBusRecord::end_action)) {
            case 1: support::call(rdram, ctx, func_8007CC48, {handle}); break;
            case 2: support::call(rdram, ctx, func_8007CA48, {handle}); break;
            case 3: support::call(rdram, ctx, func_8007D024, {handle, 0, 0}); break;
            default: break;
            }
        }
        fade(rdram, bus + MixBusRecord::level_b, step);
    }
    support::call(rdram, ctx, func_800819AC, {});
}

void func_80084124(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80084124");
    const gpr v = ctx->r[mips::a0];
    sound::voice_slot("func_80084124", v);
    support::Frame frame(rdram, ctx, 24, 16);
    // A legato voice keeps its elapsed time and position and so carries on the glide already under
    // way.
    if ((u32_at(rdram, v + V::flags) & V::flag_legato) == 0) {
        // Mode 1 starts a full glide from glide_note. Other modes mark the time as used up, so
        // update_voice takes the target pitch at once.
        put32(rdram, v + V::glide_elapsed, u8_at(rdram, v + V::glide_mode) == 1 ? 0 : u32_at(rdram, v + V::glide_duration));
        put32(rdram, v + V::glide_position, u8_at(rdram, v + V::glide_note) << 16);
    }
    const std::uint32_t channel = u8_at(rdram, v + V::channel);
    if (channel != 0xFF) support::call(rdram, ctx, func_800882B4, {channel, u8_at(rdram, v + V::player), 1});
}

namespace {

// The tempo entry of a player: 0-7 their own, 0xFF (no player) entry 8;
// other bytes name no entry.
bool tempo_entry(std::uint32_t player, std::uint32_t* entry) {
    // On false the entry is left untouched, which func_800840F0 relies on for its default.
    if (player == 0xFF) *entry = SoundVoices::unassigned_tempo;
    else if (player < 8) *entry = player;
    else return false;
    return true;
}

}  // namespace

void func_80083EE0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80083EE0");
    std::uint32_t entry = 0;
    if (!tempo_entry(mips::lo32(ctx->r[mips::a1]) & 0xFF, &entry)) return;
    // Multiplying first keeps the precision: 120 gives 120 * 0x3000 / 0xF0 = 0x1800.
    put32(rdram, addr(SoundVoices::tempo(entry)), mips::lo32(ctx->r[mips::a0]) * 0x3000 / 0xF0);
}

void func_800840F0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_800840F0");
    const gpr v = support::checked("func_800840F0", ctx->r[mips::a0], V::size);
    std::uint32_t entry = SoundVoices::unassigned_tempo;
    // The result can be ignored because entry already holds the unassigned one, which a player
    // byte from 8 to 0xFE then keeps.
    tempo_entry(u8_at(rdram, v + V::player), &entry);
    ctx->r[mips::v0] = mips::lw(rdram, addr(SoundVoices::tempo(entry)));
}

void func_80083F34(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80083F34");
    const std::uint32_t bus = mips::lo32(ctx->r[mips::a0]);
    // The number is compared as unsigned, so a negative bus is turned away too.
    if (u8_at(rdram, addr(AudioDriver::initialised)) == 0 || bus >= MixBusRecord::count) return;
    put8(rdram, addr(MixBusRecord::at(bus) + MixBusRecord::bus_class), mips::lo32(ctx->r[mips::a1]));
}

void func_80083F6C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80083F6C");
    const std::uint32_t bus = mips::lo32(ctx->r[mips::a0]);
    ctx->r[mips::v0] = 0;
    if (bus >= MixBusRecord::count) return;
    const gpr b = addr(MixBusRecord::at(bus));
    // Answers 1 while level_a is fading down on a bus whose class is not 4. A negative rate means
    // down, since the level is the target minus time times rate and so lies above the target.
    ctx->r[mips::v0] = u8_at(rdram, b + MixBusRecord::bus_class) != 4 && s32_at(rdram, b + MixBusRecord::level_a_remaining) != 0 &&
                               s32_at(rdram, b + MixBusRecord::level_a_rate) < 0
                           ? 1
                           : 0;
}
