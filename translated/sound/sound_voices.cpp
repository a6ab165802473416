// The voice table: its reset at start-up, and the starts that turn a sound
// id on a note into voices: plain, key-mapped (one sound per note), layered
// (sounds stacked by note range), effects by id, and the legato path that
// re-pitches what already sounds on a channel.
#include <algorithm>

#include "audio_driver/audio_driver.h"
#include "sound/sound.h"
#include "sound/sound_macros.h"
#include "sound/sound_support.h"

using mips::addr;
using mips::gpr;
using translated::records::AudioDriver;
using translated::records::ChannelControllers;
using translated::records::EffectEntry;
using translated::records::KeyMapEntry;
using translated::records::LayerEntry;
using translated::records::MixBusRecord;
using translated::records::SoundVoiceRecord;
using translated::records::SoundVoices;
namespace support = translated::support;
namespace sound = translated::sound;
using sound::put16;
using sound::put32;
using sound::put8;
using sound::u16_at;
using sound::u8_at;

namespace {

// Here -1 also tells a caller of legato to go on and start a new voice.
constexpr gpr failed = -1;

// Negative sums become 0 and large ones stop at high, so offsets from game data cannot wrap round
// in a byte.
std::uint32_t clamp_byte(std::int32_t v, std::int32_t high = 127) { return static_cast<std::uint32_t>(std::clamp(v, 0, high)); }

// What every start routine passes on: the arguments after the note.
struct StartArgs {
    // Kept as whole registers and handed on in this form; a routine that calculates with one masks
    // it first.
    gpr volume, pan, channel, player, entry, category, start_argument;
};

// The legato answer of (channel, player) for a note, -1 when the channel
// plays no legato or nothing sounds on it.
gpr legato(std::uint8_t* rdram, RegisterContext* ctx, std::uint32_t note, gpr channel, gpr player) {
    const std::uint32_t c = mips::lo32(channel) & 0xFF;
    // Channel 0xFF stands for no channel and is answered before any call, so effects, which pass
    // 0xFF, never re-pitch a sounding voice.
    if (c == 0xFF) return failed;
    if (support::call(rdram, ctx, func_800882FC, {channel, player}) == 0) return failed;
    return support::call(rdram, ctx, func_80081F70, {note & 0x7F, channel, player});
}

// handle_flag is 1 where the result goes straight back as the answer, and 0 from the layers, which
// chain several voices and take one handle for them from func_80089C30.
gpr start_one(std::uint8_t* rdram, RegisterContext* ctx, std::uint32_t packed, gpr requested, std::uint32_t note_byte,
              const StartArgs& a, gpr handle_flag) {
    return support::call(rdram, ctx, func_8008D144, {mips::sx32(packed), requested, note_byte, a.volume},
                         {a.pan, a.channel, a.player, a.entry, a.category, handle_flag, a.start_argument});
}

gpr start_layers(std::uint8_t* rdram, RegisterContext* ctx, std::uint32_t packed, gpr requested, std::uint32_t note_byte,
                 const StartArgs& a) {
    // Goes through the register interface of func_8008216C below, so the order here has to match
    // the order in which that routine reads its stack arguments.
    return support::call(rdram, ctx, func_8008216C, {mips::sx32(packed), requested, note_byte, a.volume},
                         {a.pan, a.channel, a.player, a.entry, a.category, a.start_argument});
}

std::uint32_t pack(std::uint32_t id, std::uint32_t priority, std::uint32_t limit) {
    // Id in bits 31-16, priority in 15-8, limit in 7-0: id 0x4012, priority 100 and limit 3 give
    // 0x40126403. Only the limit is masked, so a priority above 255 would spill into the id;
    // callers clamp it or read it from a byte.
    return (id << 16) | (priority << 8) | (limit & 0xFF);
}

}  // namespace

// Puts the tempos, the voice table, the mix buses and the macro globals into their start state.
// The bus defaults are written in one loop and the exceptions after it, so that order has to stay.
void func_80083CD0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80083CD0");
    support::Frame frame(rdram, ctx, 24, 16);
    // The stream start divides by this rate to find a voice's pitch.
    put32(rdram, addr(AudioDriver::voice_output_rate), mips::lo32(ctx->r[mips::a0]));
    put32(rdram, addr(SoundVoices::tempo(SoundVoices::second_tempo)), 0x2800);
    put32(rdram, addr(SoundVoices::tempo(SoundVoices::unassigned_tempo)), 0x1800);
    put8(rdram, addr(SoundVoices::mono), 0);
    // Every slot, not only those in use: a later start-up may use more.
    for (std::uint32_t i = 0; i < SoundVoiceRecord::slots; ++i) {
        const gpr v = sound::voice_record(i);
        // An id of -1 marks the slot free: channel_owner_entry returns 0 for it and
        // slot_of_voice_id matches no id against it.
        put32(rdram, v + SoundVoiceRecord::voice_id, 0xFFFFFFFFu);
        for (const std::uint32_t w : {SoundVoiceRecord::macro, SoundVoiceRecord::flags, SoundVoiceRecord::age_score,
                                      SoundVoiceRecord::volume_value, SoundVoiceRecord::pitch_ramp0,
                                      SoundVoiceRecord::pitch_ramp1, SoundVoiceRecord::lfo0_period,
                                      SoundVoiceRecord::lfo1_period})
            put32(rdram, v + w, 0);
        for (const std::uint32_t b : {SoundVoiceRecord::priority, SoundVoiceRecord::ramp_period0, SoundVoiceRecord::ramp_period1,
                                      SoundVoiceRecord::glide_mode, SoundVoiceRecord::send_offset, SoundVoiceRecord::paused})
            put8(rdram, v + b, 0);
        for (const std::uint32_t h : {SoundVoiceRecord::loop_counter, SoundVoiceRecord::lfo0_value, SoundVoiceRecord::lfo1_value})
            put16(rdram, v + h, 0);
        // No channel, so the legato scan does not take the slot for a voice on a real channel.
        put8(rdram, v + SoundVoiceRecord::channel, 0xFF);
        put8(rdram, v + SoundVoiceRecord::send_scale, 0x80);
        put32(rdram, v + SoundVoiceRecord::pan_value, 0x3F0000);
        put8(rdram, v + SoundVoiceRecord::mix_bus, 23);
        put32(rdram, v + SoundVoiceRecord::glide_elapsed, 500);
    }
    for (std::uint32_t bus = 0; bus < MixBusRecord::count; ++bus) {
        const gpr b = addr(MixBusRecord::at(bus));
        put32(rdram, b + MixBusRecord::level_a, 0);
        put32(rdram, b + MixBusRecord::level_a_target, 0);
        put32(rdram, b + MixBusRecord::level_a_remaining, 0);
        // The class most buses keep; bus 31 and buses 23 to 30 are given theirs after the loop.
        put8(rdram, b + MixBusRecord::bus_class, 4);
        put32(rdram, b + MixBusRecord::level_b, 0x7F0000);
    }
    put8(rdram, addr(MixBusRecord::at(31)) + MixBusRecord::bus_class, 1);
    for (std::uint32_t bus = 23; bus <= 30; ++bus) put8(rdram, addr(MixBusRecord::at(bus)) + MixBusRecord::bus_class, 0);
    // The loop left level_a at 0 on every bus. The two masters are raised to 127, held in the
    // upper halfword, and would be silenced again if this came before the loop.
    put32(rdram, addr(MixBusRecord::at(MixBusRecord::music_master)) + MixBusRecord::level_a, 0x7F0000);
    put32(rdram, addr(MixBusRecord::at(MixBusRecord::effect_master)) + MixBusRecord::level_a, 0x7F0000);
    support::call(rdram, ctx, func_8008A9B0, {});
    support::call(rdram, ctx, func_8008A5FC, {});
    for (std::uint32_t k = 0; k < SoundVoices::macro_global_count; ++k) put16(rdram, addr(SoundVoices::macro_globals + 2 * k), 0);
    support::call(rdram, ctx, func_8008D380, {});
}

// The top two bits of the sound id choose the path: 0 is a plain sound, 0x4000 a key map, 0x8000 a
// list of layers, and 0xC000 starts nothing and returns -1. Bit 7 of the note is a flag that
// travels along, while lookups and note arithmetic use the low seven bits.
void func_800824C4(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_800824C4");
    std::uint32_t packed = mips::lo32(ctx->r[mips::a0]);
    const std::uint32_t note_byte = mips::lo32(ctx->r[mips::a1]) & 0xFF;
    const StartArgs caller{ctx->r[mips::a2],         ctx->r[mips::a3],         support::stack_arg(rdram, ctx, 0),
                           support::stack_arg(rdram, ctx, 1), support::stack_arg(rdram, ctx, 2) & 0xFFFF,
                           support::stack_arg(rdram, ctx, 3) & 0xFFFF, support::stack_arg(rdram, ctx, 4) & 0xFF};
    // The sixth stack argument is a signed halfword, so a caller can lower the priority as well as
    // raise it.
    const std::int32_t offset = static_cast<std::int16_t>(mips::lo32(support::stack_arg(rdram, ctx, 5)) & 0xFFFF);
    support::Frame frame(rdram, ctx, 64, 60);
    // Limited to 0-255: 250 with an offset of 10 gives 255, and 100 with -120 gives 0.
    const std::uint32_t priority = clamp_byte(static_cast<std::int32_t>((packed >> 8) & 0xFF) + offset, 255);
    // Written back into the packed word, so the plain and layered paths see the changed priority
    // while id and limit stay as they were.
    packed = (packed & 0xFFFF00FFu) | (priority << 8);
    const std::uint32_t id = packed >> 16;
    gpr result = failed;
    switch (id & 0xC000) {
    case 0x4000: {
        const gpr map = support::call(rdram, ctx, func_80089890, {id});
        if (map == 0) break;
        // One entry per note, picked by the note without its flag bit: note 60 reads the entry 60
        // * size bytes into the map.
        const gpr e = support::checked("func_800824C4", map + KeyMapEntry::size * (note_byte & 0x7F), KeyMapEntry::size);
        const std::uint32_t mapped = u16_at(rdram, e + KeyMapEntry::sound_id);
        // An empty entry leaves the note silent. This has to come before the test of the id's
        // kind, since 0xFFFF has high bits set and would be taken for layers.
        if (mapped == 0xFFFF) break;
        const std::uint32_t pan_byte = u8_at(rdram, e + KeyMapEntry::pan);
        StartArgs a = caller;
        // Bit 7 in the entry's pan replaces the caller's pan with 0x80. Otherwise the byte is an
        // offset around 64: caller 64 with entry 80 gives 80, and caller 100 with entry 100 stops
        // at 127.
        a.pan = (pan_byte & 0x80) ? 0x80
                                  : clamp_byte(static_cast<std::int32_t>(mips::lo32(caller.pan)) + static_cast<std::int32_t>(pan_byte) - 64);
        const std::uint32_t note = clamp_byte(static_cast<std::int32_t>(note_byte & 0x7F) + sound::s8_at(rdram, e + KeyMapEntry::note_offset));
        const std::uint32_t mapped_priority =
            clamp_byte(static_cast<std::int32_t>(priority) + sound::s16_at(rdram, e + KeyMapEntry::priority_offset), 255);
        const std::uint32_t mapped_packed = pack(mapped, mapped_priority, packed);
        // The flag bit was left out of the note arithmetic and is put back here.
        const std::uint32_t mapped_note = (note_byte & 0x80) | note;
        // A mapped id with either high bit set goes to the layers, so this switch never follows
        // one key map into another. The id first asked for is still passed as the requested one.
        if ((mapped & 0xC000) == 0) {
            // Legato is tried with the note after the map's offset; only when it answers -1 is a
            // new voice started.
            result = legato(rdram, ctx, note, caller.channel, caller.player);
            if (result == failed) result = start_one(rdram, ctx, mapped_packed, id, mapped_note, a, 1);
        } else {
            result = start_layers(rdram, ctx, mapped_packed, id, mapped_note, a);
        }
        break;
    }
    case 0x8000:
        // No legato call here, because func_8008216C tries it for each matching layer with that
        // layer's own note.
        result = start_layers(rdram, ctx, packed, id, note_byte, caller);
        break;
    case 0:
        result = legato(rdram, ctx, note_byte, caller.channel, caller.player);
        if (result == failed) result = start_one(rdram, ctx, packed, id, note_byte, caller, 1);
        break;
    default:
        break;
    }
    ctx->r[mips::v0] = result;
}

// Starts a voice for each layer whose note range holds the note and chains them through next_voice
// and previous_voice. The result is the handle made from the first voice that started, or -1 when
// none did.
void func_8008216C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8008216C");
    const std::uint32_t packed = mips::lo32(ctx->r[mips::a0]);
    const gpr requested = ctx->r[mips::a1];
    const std::uint32_t note_byte = mips::lo32(ctx->r[mips::a2]) & 0xFF;
    const StartArgs caller{ctx->r[mips::a3], support::stack_arg(rdram, ctx, 0), support::stack_arg(rdram, ctx, 1),
                           support::stack_arg(rdram, ctx, 2), support::stack_arg(rdram, ctx, 3),
                           support::stack_arg(rdram, ctx, 4), support::stack_arg(rdram, ctx, 5)};
    support::Frame frame(rdram, ctx, 72, 68);
    const gpr count_at = frame.slot(48);
    // Cleared first, so a lookup that writes no count reads as an empty list.
    put16(rdram, count_at, 0);
    const gpr list = support::call(rdram, ctx, func_800898F0, {packed >> 16, count_at});
    const std::uint32_t count = u16_at(rdram, count_at);
    gpr result = failed;
    if (list != 0 && count != 0) {
        // The whole list is checked once, before the loop reads any of it.
        support::checked("func_8008216C", list, LayerEntry::size * count);
        const std::uint32_t note = note_byte & 0x7F;
        // Holds the full voice id of the last layer started, with its slot in the low byte; -1
        // means none yet.
        std::int32_t previous = -1;
        for (std::uint32_t k = 0; k < count; ++k) {
            const gpr layer = list + LayerEntry::size * k;
            const std::uint32_t id = u16_at(rdram, layer + LayerEntry::sound_id);
            // Both ends of the range belong to the layer. The range is tested against the note
            // played, before the layer's own offset is added.
            if (id == 0xFFFF || note < u8_at(rdram, layer + LayerEntry::lowest_note) ||
                note > u8_at(rdram, layer + LayerEntry::highest_note))
                continue;
            const std::uint32_t layer_note = clamp_byte(static_cast<std::int32_t>(note) + sound::s8_at(rdram, layer + LayerEntry::note_offset));
            const gpr answered = legato(rdram, ctx, layer_note, caller.channel, caller.player);
            // One legato answer stands for the whole chord, since func_80081F70 re-pitches all the
            // channel's matching voices. The layers left are not started.
            if (answered != failed) {
                result = answered;
                break;
            }
            const std::uint32_t pan_byte = u8_at(rdram, layer + LayerEntry::pan);
            StartArgs a = caller;
            a.pan = (pan_byte & 0x80) ? 0x80
                                      : clamp_byte(static_cast<std::int32_t>(pan_byte) - 64 +
                                                   static_cast<std::int32_t>(mips::lo32(caller.pan) & 0xFF));
            // A scale of 127 leaves the volume as it was; 64 with a caller's volume of 100 gives
            // 6400 / 127 = 50, the fraction dropped.
            a.volume = u8_at(rdram, layer + LayerEntry::volume_scale) * (mips::lo32(caller.volume) & 0xFF) / 127;
            const std::uint32_t priority = clamp_byte(
                sound::s16_at(rdram, layer + LayerEntry::priority_offset) + static_cast<std::int32_t>((packed >> 8) & 0xFF), 255);
            // Only plain sounds start from a layer, so layers do not nest. Legato has already been
            // tried above, even for an id that is skipped here.
            if ((id & 0xC000) != 0) continue;
            const gpr started = start_one(rdram, ctx, pack(id, priority, packed), requested, (note_byte & 0x80) | layer_note, a, 0);
            if (started == failed) continue;
            const std::uint32_t slot = mips::lo32(started) & 0xFF;
            if (slot >= SoundVoiceRecord::slots) continue;
            // A layer that failed to start leaves previous at -1, so the handle comes from the
            // first voice that really runs.
            if (previous == -1) {
                result = support::call(rdram, ctx, func_80089C30, {sound::voice_record(slot)});
            } else {
                const gpr p = sound::voice_record(static_cast<std::uint32_t>(previous) & 0xFF);
                // The links hold voice ids, not slots, so a later reader can tell whether the
                // neighbour's slot has since been reused.
                put32(rdram, p + SoundVoiceRecord::next_voice, mips::lo32(started));
                put32(rdram, sound::voice_record(slot) + SoundVoiceRecord::previous_voice, static_cast<std::uint32_t>(previous));
            }
            previous = static_cast<std::int32_t>(mips::lo32(started));
        }
    }
    ctx->r[mips::v0] = result;
}

// Moves the voices already sounding on a channel to a new note instead of starting others, and
// chains them behind one handle. Pitch, glide and links are rewritten in place; the voices keep
// their ids unless a call made here changes them.
void func_80081F70(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80081F70");
    const std::uint32_t note = mips::lo32(ctx->r[mips::a0]);
    const std::uint32_t channel = mips::lo32(ctx->r[mips::a1]) & 0xFF, player = mips::lo32(ctx->r[mips::a2]) & 0xFF;
    support::Frame frame(rdram, ctx, 40, 36);
    gpr handle = failed;
    std::int32_t last = -1;
    const std::uint32_t count = sound::voices_in_use(rdram);
    for (std::uint32_t i = 0; i < count; ++i) {
        const gpr v = sound::voice_record(i);
        const std::uint32_t flags = sound::u32_at(rdram, v + SoundVoiceRecord::flags);
        if (u8_at(rdram, v + SoundVoiceRecord::channel) != channel || u8_at(rdram, v + SoundVoiceRecord::player) != player)
            continue;
        if ((flags & SoundVoiceRecord::flag_key_on) == 0) continue;
        // A voice in release counts as sounding only while it is held.
        if ((flags & SoundVoiceRecord::flag_release) != 0 && (flags & SoundVoiceRecord::flag_hold) == 0) continue;
        if (support::call(rdram, ctx, func_80081554, {i}) == 0) continue;
        // Saved before it is cleared, because the glide has to begin at the pitch now heard, fine
        // tune included.
        const std::int32_t fine = sound::s8_at(rdram, v + SoundVoiceRecord::fine_tune);
        put8(rdram, v + SoundVoiceRecord::fine_tune, 0);
        put32(rdram, v + SoundVoiceRecord::glide_elapsed, 0);
        // The notes are big-endian halfwords, so the byte at + 1 is the low one, the note itself.
        const std::uint32_t old_current = u8_at(rdram, v + SoundVoiceRecord::current_note + 1);
        const std::uint32_t old_requested = u8_at(rdram, v + SoundVoiceRecord::requested_note + 1);
        put8(rdram, v + SoundVoiceRecord::glide_note, old_current);
        put16(rdram, v + SoundVoiceRecord::requested_note, note);
        // Keeps the distance between the note asked for and the one sounding: requested 60,
        // current 67 and a new note of 62 give a current note of 69.
        put16(rdram, v + SoundVoiceRecord::current_note, note + old_current - old_requested);
        // The old pitch with the note in the upper halfword and hundredths of a semitone below it.
        // Note 60 with fine tune 50 gives 0x3C8000; with -50 it gives 0x3B8000.
        put32(rdram, v + SoundVoiceRecord::glide_position,
              static_cast<std::uint32_t>(static_cast<std::int32_t>(old_current << 16) + (fine * 65536) / 100));
        // Read again instead of using the copy from the top of the loop, as func_80081554 has run
        // in between.
        put32(rdram, v + SoundVoiceRecord::flags, sound::u32_at(rdram, v + SoundVoiceRecord::flags) | SoundVoiceRecord::flag_legato);
        support::call(rdram, ctx, func_80089AD0, {v});
        const std::uint32_t id = sound::u32_at(rdram, v + SoundVoiceRecord::voice_id);
        // The first match starts a new chain: both links are cleared of what an earlier start
        // left, and the handle is taken from this voice.
        if (last == -1) {
            put32(rdram, v + SoundVoiceRecord::next_voice, 0xFFFFFFFFu);
            put32(rdram, v + SoundVoiceRecord::previous_voice, 0xFFFFFFFFu);
            handle = support::call(rdram, ctx, func_80089C30, {v});
        } else {
            // last is a slot number in this routine, unlike previous in func_8008216C, which is a
            // voice id; the ids for the links are read from the records.
            const gpr p = sound::voice_record(static_cast<std::uint32_t>(last));
            put32(rdram, p + SoundVoiceRecord::next_voice, id);
            put32(rdram, v + SoundVoiceRecord::previous_voice, sound::u32_at(rdram, p + SoundVoiceRecord::voice_id));
        }
        last = static_cast<std::int32_t>(i);
    }
    // Nothing on the channel could be re-pitched, and -1 lets the caller start a voice.
    if (last == -1) {
        ctx->r[mips::v0] = failed;
        return;
    }
    const gpr v = sound::voice_record(static_cast<std::uint32_t>(last));
    // Run once, for the last voice re-pitched, after the scan is complete. The note passed on is
    // that voice's new current note.
    support::call(rdram, ctx, func_8008D46C, {v});
    support::call(rdram, ctx, func_8008821C,
                  {u8_at(rdram, v + SoundVoiceRecord::channel), u8_at(rdram, v + SoundVoiceRecord::player),
                   u8_at(rdram, v + SoundVoiceRecord::current_note + 1)});
    ctx->r[mips::v0] = handle;
}

// Starts an effect from its table entry through func_800824C4, so the entry's sound id may itself
// be plain, mapped or layered. An id without an entry gives -1.
void func_80083FBC(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80083FBC");
    const gpr id = ctx->r[mips::a0];
    std::uint32_t volume = mips::lo32(ctx->r[mips::a1]) & 0xFF, pan = mips::lo32(ctx->r[mips::a2]) & 0xFF;
    support::Frame frame(rdram, ctx, 48, 44);
    const gpr e = support::call(rdram, ctx, func_80089970, {mips::lo32(id) & 0xFFFF});
    if (e == 0) {
        ctx->r[mips::v0] = failed;
        return;
    }
    support::checked("func_80083FBC", e, EffectEntry::size);
    // 0xFF asks for the entry's own value, for volume and pan alike; other bytes override it.
    if (volume == 0xFF) volume = u8_at(rdram, e + EffectEntry::volume);
    if (pan == 0xFF) pan = u8_at(rdram, e + EffectEntry::pan);
    const std::uint32_t packed = pack(u16_at(rdram, e + EffectEntry::sound_id), u8_at(rdram, e + EffectEntry::priority),
                                      u8_at(rdram, e + EffectEntry::instance_limit));
    // Channel and player are both 0xFF, which rules out legato, so each call asks for new voices.
    // The note carries the flag in bit 7, and the last stack argument, the priority offset, is 0.
    ctx->r[mips::v0] = support::call(rdram, ctx, func_800824C4,
                                     {mips::sx32(packed), u8_at(rdram, e + EffectEntry::note) | 0x80, volume, pan},
                                     {0xFF, 0xFF, 0, 0xFF, u8_at(rdram, e + EffectEntry::start_argument), 0});
}

// Only the legato attempt: -1 comes back when the channel plays none or nothing sounds there, and
// no voice is started in its place.
void func_8008420C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8008420C");
    const gpr note = ctx->r[mips::a0], channel = ctx->r[mips::a1], player = ctx->r[mips::a2];
    support::Frame frame(rdram, ctx, 24, 16);
    ctx->r[mips::v0] = legato(rdram, ctx, mips::lo32(note), channel, player);
}

// Does nothing after its prologue, so v0 stays as the caller left it and is no result.
void func_80086B00(std::uint8_t*, RegisterContext*) { mips::prologue("func_80086B00"); }
