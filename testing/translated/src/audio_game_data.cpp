/*
 * Supplies the constants that the game's audio sizing and positional sound read, and an audio
 * engine whose callbacks make no sound. The data functions return lists and the plant functions
 * write them to RDRAM. bind_quiet_audio_engine plants the sizing data, resets the shared
 * arena_next, and fills the driver's callback table with host functions, so it must run before
 * game code calls through that table.
 */
#include "aesk_testing/translated/audio_game_data.h"

#include <atomic>
#include <bit>
#include <initializer_list>
#include <vector>

#include "halden/sections.h"
#include "halden/translated.h"
#include "records/addresses.h"
#include "records/audio.h"

namespace translated::testing {

namespace {

using records::AudioCallbackTable;
using records::AudioDriver;

// Emulated address of the first callback; the others follow 0x10 bytes apart, so slot 2 answers at
// 0x80730020.
constexpr std::uint32_t quiet_callbacks = 0x80730000u;
// The next free arena address, shared by the whole process: binding an engine again restarts it at
// the new arena.
std::atomic<std::uint32_t> arena_next{0};

void does_nothing(std::uint8_t*, RegisterContext*) {}
void maps_unchanged(std::uint8_t*, RegisterContext* ctx) { ctx->r[mips::v0] = ctx->r[mips::a0]; }
// Takes the size in a0 and the alignment in a1 and returns the block in v0. Alignments below 16
// count as 16 and sizes round up to 16: with arena_next at 0x1008, a request of 20 bytes returns
// 0x1010 and moves arena_next to 0x1030. Blocks are not given back, so the arena must hold the sum
// of the requests.
void bump_allocate(std::uint8_t*, RegisterContext* ctx) {
    const std::uint32_t size = mips::lo32(ctx->r[mips::a0]);
    const std::uint32_t align = mips::lo32(ctx->r[mips::a1]) < 16 ? 16 : mips::lo32(ctx->r[mips::a1]);
    std::uint32_t at = arena_next.load();
    at = (at + align - 1) / align * align;
    arena_next = at + (size + 15) / 16 * 16;
    ctx->r[mips::v0] = mips::addr(at);
}

}  // namespace

std::vector<GameDatum> audio_sizing_data() {
    std::vector<GameDatum> data;
    // Converting a word as signed makes a value with bit 31 set come out 2^32 too low; adding this
    // constant puts it right.
    for (const std::uint32_t at : {0x80034DA0u, 0x80034DB8u, 0x80034DD0u, 0x80034DE8u, 0x80034EA0u}) {
        data.push_back(double_datum(at, 4294967296.0, "2^32: the correction of an unsigned conversion's result"));
    }
    constexpr float bound = 2147483648.0f;
    add_floats(data, 0x80034DA8, {192.0f, 60.0f, 1.5f, bound},
               "records of 192 samples, 60 frames a second, 1.5 frames; 2^31 the conversion's threshold");
    add_floats(data, 0x80034DC0, {192.0f, 60.0f, 2.5f, bound}, "the same with the large ring: 2.5 frames");
    add_floats(data, 0x80034DD8, {192.0f, 4.0f, 60.0f, bound}, "header nodes: four blocks ahead of 192 samples");
    add_floats(data, 0x80034DF0, {192.0f, 6.0f, 60.0f, bound}, "header nodes with the large ring: six blocks ahead");
    add_floats(data, 0x80034EA8, {192.0f, 240.0f, 0.5f, bound}, "240 ticks a second, rounded");
    const std::uint16_t modes[5] = {4, 8, 2, 1, 3};
    for (std::uint32_t k = 0; k < 5; ++k) {
        data.push_back({AudioDriver::cache_modes + 2 * k, modes[k], 2, "the block-cache sizes of the five modes"});
    }
    return data;
}

std::vector<GameDatum> positional_sound_data() {
    constexpr float bound = 2147483648.0f;
    std::vector<GameDatum> data;
    // add moves this address on by four bytes a float, so the order of the calls below is the
    // memory layout. The pan group, after eight floats, starts at 0x80034FE0.
    std::uint32_t at = 0x80034FC0;
    const auto add = [&](std::initializer_list<float> values, const char* why) {
        add_floats(data, at, values, why);
        at += 4 * static_cast<std::uint32_t>(values.size());
    };
    add({1.0f, 0.5f, 1.0f, -1.0f}, "the gain curve's unit, a look-ahead of 0.5 s, front +1 and back -1");
    add({127.0f, bound, 127.0f, bound}, "volume scales while fading and plain, each with the conversion's bound 2^31");
    add({1.0f, 63.5f, bound}, "pan: about 1 scaled to 64");
    add({1.0f, 63.5f, bound}, "front and back: about 1 scaled to 64");
    add({8192.0f, bound}, "the pitch pair's scale");
    add({0.05f, 0.25f, 0.25f, 1.0f}, "volume margins, the fade step and its end");
    add({127.0f, 127.0f, 127.0f, 127.0f, 127.0f}, "the volume bytes' divisors");
    // The zeros hold the numerator at its place, 0x80035030.
    add({0.0f, 0.0f, 0.0f, 1.0f}, "three unused words, the inverse's numerator");
    return data;
}

void plant_audio_sizing(std::uint8_t* rdram) { plant(rdram, audio_sizing_data()); }

void plant_positional_sound_data(std::uint8_t* rdram) { plant(rdram, positional_sound_data()); }

void bind_quiet_audio_engine(std::uint8_t* rdram, std::uint32_t arena) {
    plant_audio_sizing(rdram);
    arena_next = arena;
    for (std::uint32_t k = 0; k < AudioCallbackTable::slots; ++k) {
        GeneratedFunction* body = k == AudioCallbackTable::allocate      ? bump_allocate
                                  : k == AudioCallbackTable::map_address ? maps_unchanged
                                                                         : does_nothing;
        // The host function is bound to an address and that same address goes into the table, so
        // an indirect call through the slot reaches it.
        vantor::bind_function_address(quiet_callbacks + 0x10 * k, body);
        mips::store_u32(rdram, mips::addr(AudioDriver::callbacks + AudioCallbackTable::slot(k)), quiet_callbacks + 0x10 * k);
    }
}

}  // namespace translated::testing
