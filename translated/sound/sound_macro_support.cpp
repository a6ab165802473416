/*
 * Carries out what the command handlers ask of a MacroVoice: variable access, jumps, duration
 * conversion, curves and channel ownership. The object holds just addresses, so changes go
 * straight to the voice record in RDRAM and are seen by the next reader. Most of the work is
 * passed to other routines through support::call.
 */
#include "sound/sound_macro_support.h"

#include "audio_driver/audio_driver.h"
#include "sound/sound.h"
#include "sound/sound_macros.h"

namespace translated::sound {

using mips::gpr;
using records::SoundVoiceRecord;
using records::SoundVoices;

namespace {

// Masking keeps the index in range: 35 becomes 3, a local, and 19 is global number 3.
gpr variable_at(gpr v, std::uint32_t i) {
    i &= 0x1F;
    return i < 16 ? v + SoundVoiceRecord::locals + 2 * i : mips::addr(SoundVoices::macro_globals + 2 * (i - 16));
}

}  // namespace

std::int32_t MacroVoice::value(std::uint32_t f, std::uint32_t i) const {
    // The controller is cut to 16 bits and sign-extended, so both kinds of value have the same
    // range.
    if (f != 0) return static_cast<std::int16_t>(mips::lo32(support::call(rdram_, ctx_, func_80088588, {v_, i})) & 0xFFFF);
    return s16_at(rdram_, variable_at(v_, i));
}

void MacroVoice::set_value(std::uint32_t f, std::uint32_t i, std::int32_t x) const {
    if (f != 0) {
        support::call(rdram_, ctx_, func_80088664, {v_, i, mips::sx32(static_cast<std::uint32_t>(x) & 0xFFFF)});
        return;
    }
    sound::put16(rdram_, variable_at(v_, i), static_cast<std::uint32_t>(x));
}

// The lookup comes before both writes, so an unknown id leaves the running macro intact. Entries
// are 8 bytes each.
bool MacroVoice::jump(std::uint32_t id, std::uint32_t entry) const {
    const gpr base = support::call(rdram_, ctx_, func_800894F8, {id});
    if (base == 0) return false;
    put32(SoundVoiceRecord::macro, mips::lo32(base));
    put32(SoundVoiceRecord::macro_position, mips::lo32(base) + 8 * entry);
    return true;
}

void MacroVoice::go_to(std::uint32_t entry) const {
    put32(SoundVoiceRecord::macro_position, u32(SoundVoiceRecord::macro) + 8 * entry);
}

std::uint32_t MacroVoice::clock_units(std::uint32_t duration, bool ms) const {
    // The conversion routines work in place through a pointer, so the duration travels through the
    // scratch word.
    mips::sw(rdram_, scratch_, duration);
    if (ms) support::call(rdram_, ctx_, func_80087084, {scratch_});
    else support::call(rdram_, ctx_, func_80087094, {scratch_, v_});
    return mips::load_u32(rdram_, scratch_);
}

bool MacroVoice::owns_channel() const {
    const gpr entry = channel_owner_entry(rdram_, v_);
    return entry != 0 && u8_at(rdram_, entry) == synth();
}

void MacroVoice::note_last_key() const {
    support::call(rdram_, ctx_, func_8008821C,
                  {u8(SoundVoiceRecord::channel), u8(SoundVoiceRecord::player), u8(SoundVoiceRecord::current_note + 1)});
}

// Interpolates between neighbouring curve bytes: volume 64.5 between entries 80 and 82 gives 81.
std::uint32_t MacroVoice::through_curve(std::uint32_t volume) const {
    const std::uint32_t id = (b(0) << 8) | b(7);
    if (id == 0) return volume;
    const gpr c = support::call(rdram_, ctx_, func_80089830, {id});
    // A curve whose 128 bytes leave RDRAM is data no bank makes: the volume
    // stays as it is.
    if (c == 0 || !mips::in_rdram(c, 128)) return volume;
    const std::uint32_t k = volume >> 16, f = volume & 0xFFFF;
    if (k > 127) return volume;
    const std::uint32_t at = u8_at(rdram_, c + k) << 16;
    // Entry 127 is the last, so it has no neighbour to interpolate towards.
    if (k > 126) return at;
    const std::int32_t step = static_cast<std::int32_t>(u8_at(rdram_, c + k + 1)) - static_cast<std::int32_t>(u8_at(rdram_, c + k));
    return at + static_cast<std::uint32_t>(static_cast<std::int32_t>(f) * step);
}

// Unlinking comes first, while the record still holds its links.
void MacroVoice::end() const {
    support::call(rdram_, ctx_, func_80089AD0, {v_});
    support::call(rdram_, ctx_, func_8008A52C, {v_});
}

gpr MacroVoice::wait() const { return support::call(rdram_, ctx_, func_8008AAE0, {v_, cmd_}); }

}  // namespace translated::sound
