// Controllers per channel in the manner of MIDI controllers, the last-key
// and legato bytes, and the nine modulation slots that turn controllers and
// LFOs into a voice's parameters.
#include <algorithm>

#include "sound/sound.h"
#include "sound/sound_support.h"

using mips::addr;
using mips::gpr;
using translated::records::ChannelControllers;
using translated::records::ModulationSlot;
using translated::records::SoundVoiceRecord;
namespace support = translated::support;
namespace sound = translated::sound;
using sound::u8_at;

namespace {

// Controller numbers a channel's record holds: 0 to 0x85. Sequence data and
// mods can name others; they address nothing here.
constexpr std::uint32_t controllers = ChannelControllers::size;

// The channel's controller record, 0 when channel or player is outside the
// sets.
gpr channel_record(std::uint32_t channel, std::uint32_t player) {
    if (!sound::channel_valid(channel, player)) return 0;
    return addr(ChannelControllers::sets_base + ChannelControllers::set_size * sound::player_set(player) +
                ChannelControllers::size * channel);
}
gpr channel_byte(std::uint32_t table, std::uint32_t channel, std::uint32_t player) {
    if (!sound::channel_valid(channel, player)) return 0;
    return addr(table + ChannelControllers::channels * sound::player_set(player) + channel);
}

std::uint32_t read(std::uint8_t* rdram, std::uint32_t n, std::uint32_t channel, std::uint32_t player) {
    const gpr b = channel_record(channel, player);
    if (b == 0 || n >= controllers) return 0;
    if (n < 64) return (u8_at(rdram, b + (n & 31)) << 7) | u8_at(rdram, b + (n & 31) + 32);
    if (n == 0x80 || n == 0x81) return (u8_at(rdram, b + 128) << 7) | u8_at(rdram, b + 129);
    if (n >= 64 && n <= 69) return u8_at(rdram, b + n) < 64 ? 0 : 0x3FFF;
    if (n >= 96 && n <= 101) return 0;
    return u8_at(rdram, b + n) << 7;
}

void write(std::uint8_t* rdram, std::uint32_t n, std::uint32_t channel, std::uint32_t player, std::uint32_t value) {
    const gpr b = channel_record(channel, player);
    if (b == 0 || n >= controllers) return;
    const std::uint32_t high = (value >> 7) & 0x7F, low = value & 0x7F;
    if (n < 64) {
        sound::put8(rdram, b + (n & 31), high);
        sound::put8(rdram, b + ((n & 31) | 32), low);
    } else if (n == 0x80 || n == 0x81) {
        sound::put8(rdram, b + 128, high);
        sound::put8(rdram, b + 129, low);
    } else {
        sound::put8(rdram, b + n, high);
    }
}

std::uint32_t arg(RegisterContext* ctx, int r) { return mips::lo32(ctx->r[r]) & 0xFF; }

bool centred(std::uint32_t source) {
    return source == 0x80 || source == 1 || source == 10 || source == ChannelControllers::lfo0 ||
           source == ChannelControllers::lfo1 || source == 0x83 || source == 0x84;
}

std::int64_t clamp_centred(std::int64_t v) { return std::clamp<std::int64_t>(v, -0x2000, 0x1FFF); }

std::uint32_t source_of(std::uint32_t code) {
    switch (code) {
    case 0x81: return 0x82;
    case 0x82: return ChannelControllers::lfo0;
    case 0x83: return ChannelControllers::lfo1;
    case 0x84: return 0x83;
    case 0x85: return 0x84;
    default: return code;
    }
}

template <std::uint32_t K>
void slot_accessor(std::uint8_t* rdram, RegisterContext* ctx) {
    support::Frame frame(rdram, ctx, 24, 16);
    const gpr voice = ctx->r[mips::a0];
    ctx->r[mips::v0] =
        mips::lo32(support::call(rdram, ctx, func_80087F14, {voice, voice + SoundVoiceRecord::modulation_slot(K)})) & 0xFFFF;
}

constexpr std::uint32_t default_sources[SoundVoiceRecord::modulation_slots] = {7, 10, 0x83, 0x80, 0x84, 1, 64, 65, 91};

}  // namespace

void func_80087C48(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80087C48");
    ctx->r[mips::v0] = read(rdram, arg(ctx, mips::a0), arg(ctx, mips::a1), arg(ctx, mips::a2));
}

void func_80087360(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80087360");
    write(rdram, arg(ctx, mips::a0), arg(ctx, mips::a1), arg(ctx, mips::a2), mips::lo32(ctx->r[mips::a3]) & 0xFFFF);
}

void func_80088194(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80088194");
    const gpr b = channel_record(arg(ctx, mips::a1), arg(ctx, mips::a2));
    const std::uint32_t n = arg(ctx, mips::a0);
    if (b == 0 || n >= controllers) return;
    sound::put8(rdram, b + n, mips::lo32(ctx->r[mips::a3]) & 0x7F);
}

void func_80087654(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80087654");
    const std::uint32_t channel = arg(ctx, mips::a0), player = arg(ctx, mips::a1);
    const gpr b = channel_record(channel, player);
    if (b == 0) return;
    for (std::uint32_t n = 0; n < controllers; ++n) sound::put8(rdram, b + n, 0);
    sound::put8(rdram, b + 7, 127);
    sound::put8(rdram, b + 10, 64);
    sound::put8(rdram, b + 128, 64);
    sound::put8(rdram, b + 132, 64);
    sound::put8(rdram, channel_byte(ChannelControllers::last_key, channel, player), 255);
    sound::put8(rdram, channel_byte(ChannelControllers::legato, channel, player), 0);
}

void func_8008821C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8008821C");
    const gpr at = channel_byte(ChannelControllers::last_key, arg(ctx, mips::a0), arg(ctx, mips::a1));
    if (at != 0) sound::put8(rdram, at, arg(ctx, mips::a2));
}

void func_80088264(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80088264");
    const gpr at = channel_byte(ChannelControllers::last_key, arg(ctx, mips::a0), arg(ctx, mips::a1));
    ctx->r[mips::v0] = at == 0 ? 0 : u8_at(rdram, at);
}

void func_800882B4(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_800882B4");
    const gpr at = channel_byte(ChannelControllers::legato, arg(ctx, mips::a0), arg(ctx, mips::a1));
    if (at != 0) sound::put8(rdram, at, arg(ctx, mips::a2));
}

void func_800882FC(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_800882FC");
    const gpr at = channel_byte(ChannelControllers::legato, arg(ctx, mips::a0), arg(ctx, mips::a1));
    ctx->r[mips::v0] = at == 0 ? 0 : u8_at(rdram, at);
}

void func_8008834C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8008834C");
    const gpr voice = ctx->r[mips::a0];
    sound::voice_slot("func_8008834C", voice);
    for (std::uint32_t k = 0; k < SoundVoiceRecord::modulation_slots; ++k) {
        const gpr slot = voice + SoundVoiceRecord::modulation_slot(k);
        sound::put8(rdram, slot + ModulationSlot::route_source, default_sources[k]);
        sound::put8(rdram, slot + ModulationSlot::route_mode, 0);
        sound::put16(rdram, slot + ModulationSlot::route_amount, 256);
        sound::put8(rdram, slot + ModulationSlot::route_count, 1);
    }
}

void func_80087F14(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80087F14");
    const gpr voice = ctx->r[mips::a0], slot = ctx->r[mips::a1];
    support::checked("func_80087F14", voice, SoundVoiceRecord::size);
    support::checked("func_80087F14", slot, ModulationSlot::size);
    const std::uint32_t channel = u8_at(rdram, voice + SoundVoiceRecord::channel);
    const std::uint32_t player = u8_at(rdram, voice + SoundVoiceRecord::player);
    std::int64_t acc = 0;
    // A slot holds four routes; a larger count from a macro would read the
    // slots after it.
    for (std::uint32_t i = 0; i < ModulationSlot::routes && i < u8_at(rdram, slot + ModulationSlot::route_count); ++i) {
        const gpr route = slot + ModulationSlot::route(i);
        const std::uint32_t s = u8_at(rdram, route + ModulationSlot::route_source);
        const std::uint32_t mode = u8_at(rdram, route + ModulationSlot::route_mode);
        const std::int64_t amount = sound::s16_at(rdram, route + ModulationSlot::route_amount);
        if (centred(s)) {
            std::int64_t x;
            if (s == ChannelControllers::lfo0) {
                x = 2 * static_cast<std::int64_t>(sound::s16_at(rdram, voice + SoundVoiceRecord::lfo0_value));
            } else if (s == ChannelControllers::lfo1) {
                x = 2 * static_cast<std::int64_t>(sound::s16_at(rdram, voice + SoundVoiceRecord::lfo1_value));
            } else {
                x = static_cast<std::int64_t>(read(rdram, s, channel, player)) - 0x2000;
            }
            const std::int64_t v = clamp_centred((x * amount) >> 8);
            const std::int64_t a = static_cast<std::int32_t>(static_cast<std::uint32_t>(acc)) - 0x2000;
            std::int64_t r = a;
            if (mode == 0) r = v;
            if (mode == 1) r = clamp_centred(a + v);
            if (mode == 2) r = clamp_centred((a * v) >> 13);
            acc = r + 0x2000;
        } else {
            const std::int64_t x = read(rdram, s, channel, player);
            std::int64_t v = (x * amount) >> 8;
            if (v > 0x3FFF) v = 0x3FFF;
            if (mode == 0) {
                acc = v;
            } else if (mode == 1) {
                const std::int32_t sum = static_cast<std::int32_t>(static_cast<std::uint32_t>(acc + v));
                acc = (sum < 0 || sum > 0x3FFF) ? 0x3FFF : sum;
            } else if (mode == 2) {
                const std::uint32_t product = static_cast<std::uint32_t>(v) * static_cast<std::uint32_t>(acc);
                acc = std::min<std::uint32_t>(product >> 14, 0x3FFF);
            }
        }
    }
    ctx->r[mips::v0] = static_cast<std::uint32_t>(acc) & 0xFFFF;
}

void func_80088408(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80088408");
    slot_accessor<0>(rdram, ctx);
}
void func_80088428(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80088428");
    slot_accessor<1>(rdram, ctx);
}
void func_80088448(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80088448");
    slot_accessor<2>(rdram, ctx);
}
void func_80088468(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80088468");
    slot_accessor<3>(rdram, ctx);
}
void func_80088488(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80088488");
    slot_accessor<4>(rdram, ctx);
}
void func_800884A8(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_800884A8");
    slot_accessor<5>(rdram, ctx);
}
void func_800884C8(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_800884C8");
    slot_accessor<6>(rdram, ctx);
}
void func_800884E8(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_800884E8");
    slot_accessor<7>(rdram, ctx);
}
void func_80088508(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80088508");
    slot_accessor<8>(rdram, ctx);
}

void func_80088528(std::uint8_t*, RegisterContext* ctx) {
    mips::prologue("func_80088528");
    ctx->r[mips::v0] = source_of(arg(ctx, mips::a0));
}

void func_80088588(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80088588");
    const gpr voice = ctx->r[mips::a0];
    support::checked("func_80088588", voice, SoundVoiceRecord::size);
    const std::uint32_t s = source_of(arg(ctx, mips::a1));
    const std::uint32_t channel = u8_at(rdram, voice + SoundVoiceRecord::channel);
    if (s == ChannelControllers::lfo0 || s == ChannelControllers::lfo1) {
        const std::int32_t lfo = sound::s16_at(
            rdram, voice + (s == ChannelControllers::lfo0 ? SoundVoiceRecord::lfo0_value : SoundVoiceRecord::lfo1_value));
        ctx->r[mips::v0] = static_cast<std::uint32_t>(2 * lfo + 0x2000) & 0xFFFF;
    } else if (channel == 0xFF) {
        ctx->r[mips::v0] = 0;
    } else {
        ctx->r[mips::v0] = read(rdram, s, channel, u8_at(rdram, voice + SoundVoiceRecord::player));
    }
}

void func_80088664(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80088664");
    const gpr voice = ctx->r[mips::a0];
    support::checked("func_80088664", voice, SoundVoiceRecord::size);
    const std::uint32_t code = arg(ctx, mips::a1);
    const std::int32_t given = static_cast<std::int16_t>(mips::lo32(ctx->r[mips::a2]) & 0xFFFF);
    const std::uint32_t value = given < 0 ? 0 : std::min(given, 0x3FFF);
    const std::uint32_t channel = u8_at(rdram, voice + SoundVoiceRecord::channel);
    if (source_of(code) >= ChannelControllers::lfo0 || channel == 0xFF) return;
    // The code as given, not its source: the write and the read of the
    // macro codes 0x81, 0x84 and 0x85 reach different bytes.
    write(rdram, code, channel, u8_at(rdram, voice + SoundVoiceRecord::player), value);
}
