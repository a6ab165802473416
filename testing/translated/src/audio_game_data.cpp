#include "aesk_testing/translated/audio_game_data.h"

#include <atomic>
#include <bit>
#include <initializer_list>

#include "halden/sections.h"
#include "halden/translated.h"
#include "records/addresses.h"
#include "records/audio.h"

namespace translated::testing {

namespace {

using records::AudioCallbackTable;
using records::AudioDriver;

constexpr std::uint32_t quiet_callbacks = 0x80730000u;
std::atomic<std::uint32_t> arena_next{0};

void does_nothing(std::uint8_t*, RegisterContext*) {}
void maps_unchanged(std::uint8_t*, RegisterContext* ctx) { ctx->r[mips::v0] = ctx->r[mips::a0]; }
void bump_allocate(std::uint8_t*, RegisterContext* ctx) {
    const std::uint32_t size = mips::lo32(ctx->r[mips::a0]);
    const std::uint32_t align = mips::lo32(ctx->r[mips::a1]) < 16 ? 16 : mips::lo32(ctx->r[mips::a1]);
    std::uint32_t at = arena_next.load();
    at = (at + align - 1) / align * align;
    arena_next = at + (size + 15) / 16 * 16;
    ctx->r[mips::v0] = mips::addr(at);
}

}  // namespace

void plant_audio_sizing(std::uint8_t* rdram) {
    const auto floats = [&](std::uint32_t at, std::initializer_list<float> values) {
        for (const float v : values) {
            mips::store_u32(rdram, mips::addr(at), std::bit_cast<std::uint32_t>(v));
            at += 4;
        }
    };
    // 2^32: the correction of each unsigned conversion's result.
    for (const std::uint32_t at : {0x80034DA0u, 0x80034DB8u, 0x80034DD0u, 0x80034DE8u, 0x80034EA0u})
        mips::store_u64(rdram, mips::addr(at), std::bit_cast<std::uint64_t>(4294967296.0));
    floats(0x80034DA8, {192.0f, 60.0f, 1.5f, 2147483648.0f});
    floats(0x80034DC0, {192.0f, 60.0f, 2.5f, 2147483648.0f});
    floats(0x80034DD8, {192.0f, 4.0f, 60.0f, 2147483648.0f});
    floats(0x80034DF0, {192.0f, 6.0f, 60.0f, 2147483648.0f});
    floats(0x80034EA8, {192.0f, 240.0f, 0.5f, 2147483648.0f});
    const std::uint16_t modes[5] = {4, 8, 2, 1, 3};
    for (std::uint32_t k = 0; k < 5; ++k) mips::sh(rdram, mips::addr(AudioDriver::cache_modes + 2 * k), modes[k]);
}

void plant_positional_sound_data(std::uint8_t* rdram) {
    constexpr float bound = 2147483648.0f;
    const float values[] = {
        1.0f,   0.5f,  1.0f,  -1.0f,          // unit, look-ahead, front and back limits
        127.0f, bound, 127.0f, bound,         // volume while fading, plain volume
        1.0f,   63.5f, bound,                 // pan
        1.0f,   63.5f, bound,                 // front/back
        8192.0f, bound,                       // pitch
        0.05f,  0.25f, 0.25f, 1.0f,           // margins, fade step and end
        127.0f, 127.0f, 127.0f, 127.0f, 127.0f,  // volume byte divisors
        0.0f,   0.0f,  0.0f,  1.0f,           // three unused, the inverse's numerator
    };
    std::uint32_t at = 0x80034FC0;
    for (const float v : values) {
        mips::store_u32(rdram, mips::addr(at), std::bit_cast<std::uint32_t>(v));
        at += 4;
    }
}

void bind_quiet_audio_engine(std::uint8_t* rdram, std::uint32_t arena) {
    plant_audio_sizing(rdram);
    arena_next = arena;
    for (std::uint32_t k = 0; k < AudioCallbackTable::slots; ++k) {
        GeneratedFunction* body = k == AudioCallbackTable::allocate      ? bump_allocate
                                  : k == AudioCallbackTable::map_address ? maps_unchanged
                                                                         : does_nothing;
        vantor::bind_function_address(quiet_callbacks + 0x10 * k, body);
        mips::store_u32(rdram, mips::addr(AudioDriver::callbacks + AudioCallbackTable::slot(k)), quiet_callbacks + 0x10 * k);
    }
}

}  // namespace translated::testing
