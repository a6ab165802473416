// A sound handle's operations on every voice of its chain: the release
// request, the loudness of its first voice, and the channel controllers
// (volume, pan, and the pairs the positional sound drives) that the voices'
// modulation slots follow.
#include <initializer_list>

#include "audio_driver/audio_driver.h"
#include "sound/sound.h"
#include "sound/sound_handles.h"
#include "sound/sound_support.h"

using mips::addr;
using mips::gpr;
using translated::records::AudioDriver;
using translated::records::SoundVoiceRecord;
namespace support = translated::support;
namespace sound = translated::sound;
using V = SoundVoiceRecord;

namespace {

constexpr gpr none = -1;

std::int32_t first_voice(std::uint8_t* rdram, RegisterContext* ctx, gpr handle) {
    return static_cast<std::int32_t>(mips::lo32(support::call(rdram, ctx, func_8008AA04, {handle})));
}

// The chain's voices from the first while each still holds its id; the
// controllers of each voice's own channel set to the values given, each
// 7-bit. v0 0, or -1 when the first voice is gone.
void set_controllers(std::uint8_t* rdram, RegisterContext* ctx, std::initializer_list<std::uint32_t> controllers,
                     std::initializer_list<std::uint32_t> values) {
    const gpr handle = ctx->r[mips::a0];
    support::Frame frame(rdram, ctx, 32, 28);
    std::int32_t id = first_voice(rdram, ctx, handle);
    if (sound::slot_of_voice_id(rdram, id) < 0) {
        ctx->r[mips::v0] = none;
        return;
    }
    // A chain is at most the 32 voices long; a loop in it is broken data.
    for (std::uint32_t walked = 0; walked < V::slots; ++walked) {
        const std::int32_t slot = sound::slot_of_voice_id(rdram, id);
        if (slot < 0) break;
        const gpr v = sound::voice_record(static_cast<std::uint32_t>(slot));
        const std::uint32_t player =
            sound::u8_at(rdram, v + ((sound::u32_at(rdram, v + V::flags) & V::flag_start_pending) != 0 ? V::requested_player : V::player));
        auto value = values.begin();
        for (const std::uint32_t c : controllers)
            support::call(rdram, ctx, func_80088194, {c, static_cast<std::uint32_t>(slot), player, *value++ & 0x7F});
        id = sound::s32_at(rdram, v + V::next_voice);
        if (id == -1) break;
    }
    ctx->r[mips::v0] = 0;
}

void seven_bit(std::uint8_t* rdram, RegisterContext* ctx, std::uint32_t controller) {
    const std::uint32_t value = mips::lo32(ctx->r[mips::a1]);
    set_controllers(rdram, ctx, {controller}, {value});
}

void fourteen_bit(std::uint8_t* rdram, RegisterContext* ctx, std::uint32_t high) {
    const std::uint32_t value = mips::lo32(ctx->r[mips::a1]);
    set_controllers(rdram, ctx, {high, high + 1}, {(value >> 7) & 0x1FF, value & 0x7F});
}

}  // namespace

void func_80083E50(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80083E50");
    const gpr handle = ctx->r[mips::a0];
    ctx->r[mips::v0] = none;
    if (sound::u8_at(rdram, addr(AudioDriver::initialised)) == 0) return;
    support::Frame frame(rdram, ctx, 32, 28);
    std::int32_t id = first_voice(rdram, ctx, handle);
    bool flagged = false;
    for (std::uint32_t walked = 0; id != -1 && walked < V::slots; ++walked) {
        const std::uint32_t slot = static_cast<std::uint32_t>(id) & 0xFF;
        if (slot >= V::slots) break;
        const gpr v = sound::voice_record(slot);
        if (sound::s32_at(rdram, v + V::voice_id) == id) {
            sound::put32(rdram, v + V::flags, sound::u32_at(rdram, v + V::flags) | V::flag_release);
            flagged = true;
        }
        id = sound::s32_at(rdram, v + V::next_voice);
    }
    ctx->r[mips::v0] = flagged ? 0 : none;
}

void func_80084194(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80084194");
    const gpr handle = ctx->r[mips::a0];
    support::Frame frame(rdram, ctx, 24, 20);
    const std::int32_t slot = sound::slot_of_voice_id(rdram, first_voice(rdram, ctx, handle));
    ctx->r[mips::v0] = 0;
    if (slot < 0) return;
    const gpr v = sound::voice_record(static_cast<std::uint32_t>(slot));
    if ((sound::u32_at(rdram, v + V::flags) & V::flag_start_pending) != 0) return;
    ctx->r[mips::v0] = sound::u16_at(rdram, v + V::last_volume);
}

void func_80083694(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80083694");
    seven_bit(rdram, ctx, 7);
}
void func_800832AC(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_800832AC");
    seven_bit(rdram, ctx, 10);
}
void func_80083384(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80083384");
    seven_bit(rdram, ctx, 0x83);
}
void func_8008345C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8008345C");
    fourteen_bit(rdram, ctx, 0x84);
}
void func_80083578(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80083578");
    fourteen_bit(rdram, ctx, 0x80);
}
