// The sound API's entry points and the bus fades. A locked entry tests the
// audio-initialised byte before anything else, so that before start-up it
// answers its default without touching RDRAM, not even its own frame.
#include "sound/sound_api.h"

#include <cstdio>

#include "audio_driver/audio_driver.h"
#include "common/game_hooks.h"
#include "halden/reported_once.h"
#include "sound/sound.h"
#include "sound/sound_handles.h"
#include "sound/sound_mix.h"
#include "sound/sound_positional.h"
#include "sound/sound_support.h"

using mips::addr;
using mips::gpr;
using translated::records::AudioCallbackTable;
using translated::records::AudioDriver;
using translated::records::EffectEntry;
using translated::records::MixBusRecord;
using translated::records::SoundVoices;
namespace support = translated::support;
namespace sound = translated::sound;

namespace {

constexpr gpr none = -1;

bool audio_initialised(std::uint8_t* rdram) { return sound::u8_at(rdram, addr(AudioDriver::initialised)) != 0; }

std::uint32_t arg(RegisterContext* ctx, int reg, std::uint32_t mask) { return mips::lo32(ctx->r[reg]) & mask; }

// The locked pattern: v0 `fallback` while the audio is not initialised, else
// body's result with the audio lock held around it.
template <typename Body>
void locked(std::uint8_t* rdram, RegisterContext* ctx, gpr fallback, Body body) {
    if (!audio_initialised(rdram)) {
        ctx->r[mips::v0] = fallback;
        return;
    }
    support::Frame frame(rdram, ctx, 32, 28);
    support::call(rdram, ctx, func_80081380, {});
    const gpr result = body();
    support::call(rdram, ctx, func_800813C8, {});
    ctx->r[mips::v0] = result;
}

// Class selectors name the buses of one or two classes.
constexpr std::uint32_t first_selector = 0xFA, last_selector = 0xFF;
bool selects(std::uint32_t selector, std::uint32_t bus_class) {
    switch (selector) {
    case 0xFA: return bus_class == 2;
    case 0xFB: return bus_class == 3;
    case 0xFC: return bus_class == 2 || bus_class == 3;
    case 0xFD: return bus_class == 0;
    case 0xFE: return bus_class == 1;
    default: return bus_class == 0 || bus_class == 1;
    }
}

// One fade of either level: target, step and count of the level whose
// fields start at `level` (the level itself, then target, rate, remaining).
void start_fade(std::uint8_t* rdram, gpr level, std::uint32_t target, std::uint32_t time, std::uint32_t count) {
    const std::uint32_t current = sound::u32_at(rdram, level);
    sound::put32(rdram, level + 0x4, target);
    sound::put32(rdram, level + 0x8, mips::lo32(mips::div(mips::sx32(target - current), mips::sx32(time)).lo));
    sound::put32(rdram, level + 0xC, count);
}

// Both fades: the time made voice-clock units; the buses the selector names.
// `single` finishes a fade of one bus (the level A end action and handle).
template <typename Single>
void fade(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, std::uint32_t level_field, Single single) {
    const std::uint32_t target = arg(ctx, mips::a0, 0xFF) << 16;
    std::uint32_t time = arg(ctx, mips::a1, 0xFFFF);
    if (time == 0) time = 1;
    const std::uint32_t selector = arg(ctx, mips::a2, 0xFFFFFFFFu);
    support::Frame frame(rdram, ctx, 32, 28);
    const gpr units = frame.slot(24);
    sound::put32(rdram, units, time);
    const std::uint32_t count = mips::lo32(support::call(rdram, ctx, func_80087084, {units}));
    if (selector < MixBusRecord::count) {
        const gpr bus = addr(MixBusRecord::at(selector));
        start_fade(rdram, bus + level_field, target, time, count);
        single(bus);
        return;
    }
    if (selector < first_selector || selector > last_selector) {
        // Music control and game data name the bus; past the 32 the game
        // would write into whatever follows the table.
        static vantor::ReportedOnce warned;
        if (warned.first("no mix bus"))
            std::fprintf(stderr, "[aesk] %s: bus %u is no mix bus (0-31 or 0xFA-0xFF); the fade is skipped\n", routine,
                         selector);
        return;
    }
    for (std::uint32_t b = 0; b < MixBusRecord::count; ++b) {
        const gpr bus = addr(MixBusRecord::at(b));
        if (!selects(selector, sound::u8_at(rdram, bus + MixBusRecord::bus_class))) continue;
        start_fade(rdram, bus + level_field, target, time, count);
        if (level_field == MixBusRecord::level_a) sound::put32(rdram, bus + MixBusRecord::end_handle, 0xFFFFFFFFu);
    }
}

}  // namespace

void func_8008376C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8008376C");
    const std::uint32_t action = arg(ctx, mips::a3, 0xFF);
    const std::uint32_t handle = mips::lo32(support::stack_arg(rdram, ctx, 0));
    fade(rdram, ctx, "func_8008376C", MixBusRecord::level_a, [&](gpr bus) {
        sound::put8(rdram, bus + MixBusRecord::end_action, action);
        sound::put32(rdram, bus + MixBusRecord::end_handle, handle);
    });
}

void func_80083A38(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80083A38");
    fade(rdram, ctx, "func_80083A38", MixBusRecord::level_b, [](gpr) {});
}

void func_8008D91C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8008D91C");
    const gpr level = arg(ctx, mips::a0, 0xFF), time = arg(ctx, mips::a1, 0xFFFF), bus = arg(ctx, mips::a2, 0xFF);
    locked(rdram, ctx, ctx->r[mips::v0], [&] {
        return support::call(rdram, ctx, func_8008376C, {level, time, bus, 0}, {0});
    });
}

void func_8008D988(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8008D988");
    const gpr level = arg(ctx, mips::a0, 0xFF), time = arg(ctx, mips::a1, 0xFFFF);
    const bool music = arg(ctx, mips::a2, 0xFF) != 0, effects = arg(ctx, mips::a3, 0xFF) != 0;
    locked(rdram, ctx, ctx->r[mips::v0], [&] {
        if (music) support::call(rdram, ctx, func_8008376C, {level, time, MixBusRecord::music_master, 0}, {0});
        if (effects) support::call(rdram, ctx, func_8008376C, {level, time, MixBusRecord::effect_master, 0}, {0});
        return ctx->r[mips::v0];
    });
}

void func_8008DA34(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8008DA34");
    const gpr level = arg(ctx, mips::a0, 0xFF), time = arg(ctx, mips::a1, 0xFFFF), bus = arg(ctx, mips::a2, 0xFF);
    locked(rdram, ctx, ctx->r[mips::v0], [&] { return support::call(rdram, ctx, func_80083A38, {level, time, bus}); });
}

void func_8008DB88(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8008DB88");
    const gpr id = arg(ctx, mips::a0, 0xFFFF), volume = arg(ctx, mips::a1, 0xFF), pan = arg(ctx, mips::a2, 0xFF);
    locked(rdram, ctx, none, [&] { return support::call(rdram, ctx, func_80083FBC, {id, volume, pan}); });
}

void func_8008DC34(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8008DC34");
    const gpr handle = ctx->r[mips::a0];
    locked(rdram, ctx, none, [&] { return support::call(rdram, ctx, func_80083E50, {handle}); });
}

void func_8008DD50(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8008DD50");
    const gpr handle = ctx->r[mips::a0], bend = arg(ctx, mips::a1, 0xFFFF);
    locked(rdram, ctx, none, [&] { return support::call(rdram, ctx, func_80083578, {handle, bend}); });
}

void func_8008DE18(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8008DE18");
    const gpr handle = ctx->r[mips::a0], volume = arg(ctx, mips::a1, 0xFF);
    locked(rdram, ctx, none, [&] { return support::call(rdram, ctx, func_80083694, {handle, volume}); });
}

void func_8008DE7C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8008DE7C");
    const gpr id = arg(ctx, mips::a0, 0xFFFF);
    const std::uint32_t bus = arg(ctx, mips::a1, 0xFF);
    locked(rdram, ctx, ctx->r[mips::v0], [&] {
        const gpr effect = support::call(rdram, ctx, func_80089970, {id});
        if (effect == 0) return effect;
        // 0xFE sends the sound to the bus effect tables start their sounds on.
        if (bus == 0xFE) {
            sound::put8(rdram, effect + EffectEntry::start_argument, EffectEntry::added_start_argument);
        } else {
            sound::put8(rdram, effect + EffectEntry::start_argument, bus);
            support::call(rdram, ctx, func_80083F34, {bus, 3});
        }
        return effect;
    });
}

void func_8008DA98(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8008DA98");
    locked(rdram, ctx, ctx->r[mips::v0], [&] {
        support::call(rdram, ctx, func_8007E170, {});
        support::call(rdram, ctx, func_80086A24, {});
        return support::call(rdram, ctx, func_8008A8E4, {0});
    });
}

void func_8008DFAC(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8008DFAC");
    locked(rdram, ctx, ctx->r[mips::v0], [&] { return support::call(rdram, ctx, func_80081884, {}); });
}

void func_8008DAE0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8008DAE0");
    support::Frame frame(rdram, ctx, 32, 28);
    // Callers stop everything and then poll here: the yield lets the frame
    // function run the voices down.
    support::game_hooks().poll_pass(rdram, ctx);
    support::game_hooks().audio_idle_switch(rdram, ctx);
    if (ctx->r[mips::v0] != 0 || !audio_initialised(rdram)) {
        ctx->r[mips::v0] = 1;
        return;
    }
    sound::put8(rdram, addr(AudioDriver::allocation_block), 1);
    bool busy = false;
    const std::uint32_t voices = sound::voices_in_use(rdram);
    for (std::uint32_t i = 0; i < voices && !busy; ++i) busy = support::call(rdram, ctx, func_80081554, {i}) != 0;
    sound::put8(rdram, addr(AudioDriver::allocation_block), 0);
    ctx->r[mips::v0] = busy ? 0 : 1;
}

void func_8008DF84(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8008DF84");
    if (!audio_initialised(rdram)) return;
    support::Frame frame(rdram, ctx, 24, 20);
    support::call(rdram, ctx, func_80081868, {ctx->r[mips::a0]});
}

void func_8008D8B0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8008D8B0");
    const gpr source = support::checked("func_8008D8B0", ctx->r[mips::a0], AudioCallbackTable::size);
    for (std::uint32_t k = 0; k < AudioCallbackTable::slots; ++k)
        sound::put32(rdram, addr(AudioDriver::callbacks + AudioCallbackTable::slot(k)),
                     sound::u32_at(rdram, source + AudioCallbackTable::slot(k)));
}

void func_8008DA28(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8008DA28");
    sound::put8(rdram, addr(SoundVoices::mono), arg(ctx, mips::a0, 0xFF));
}

void func_8008D900(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8008D900");
    support::Frame frame(rdram, ctx, 24, 20);
    support::call(rdram, ctx, func_800819B4, {});
}

void func_8008DF28(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8008DF28");
    const gpr variable = addr(SoundVoices::macro_globals + 2 * arg(ctx, mips::a0, 0xF));
    const std::uint32_t value = arg(ctx, mips::a1, 0xFFFF);
    support::Frame frame(rdram, ctx, 32, 28);
    // Before start-up the lock's queue may never have been made, and a take
    // would wait for ever; nothing runs the sound scripts then anyway.
    const bool lock = audio_initialised(rdram);
    if (lock) support::call(rdram, ctx, func_80081380, {});
    const gpr previous = mips::sx32(static_cast<std::uint32_t>(sound::s16_at(rdram, variable)));
    sound::put16(rdram, variable, value);
    if (lock) support::call(rdram, ctx, func_800813C8, {});
    ctx->r[mips::v0] = previous;
}

void func_8008DBFC(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8008DBFC");
    const gpr handle = ctx->r[mips::a0];
    support::Frame frame(rdram, ctx, 24, 20);
    const gpr first = support::call(rdram, ctx, func_8008AA04, {handle});
    ctx->r[mips::v0] = first == none ? none : handle;
}

namespace translated {

namespace {

// MIPS sizes run up to the next known routine; the audio microcode's text
// follows the last.
constexpr FunctionEntry functions[] = {
    {func_8008376C, section_main, 0x8008376C, 0x2CC},
    {func_80083A38, section_main, 0x80083A38, 0x298},
    {func_8008D8B0, section_main, 0x8008D8B0, 0x50},
    {func_8008D900, section_main, 0x8008D900, 0x1C},
    {func_8008D91C, section_main, 0x8008D91C, 0x6C},
    {func_8008D988, section_main, 0x8008D988, 0xA0},
    {func_8008DA28, section_main, 0x8008DA28, 0xC},
    {func_8008DA34, section_main, 0x8008DA34, 0x64},
    {func_8008DA98, section_main, 0x8008DA98, 0x48},
    {func_8008DAE0, section_main, 0x8008DAE0, 0xA8},
    {func_8008DB88, section_main, 0x8008DB88, 0x74},
    {func_8008DBFC, section_main, 0x8008DBFC, 0x38},
    {func_8008DC34, section_main, 0x8008DC34, 0x11C},
    {func_8008DD50, section_main, 0x8008DD50, 0xC8},
    {func_8008DE18, section_main, 0x8008DE18, 0x64},
    {func_8008DE7C, section_main, 0x8008DE7C, 0xAC},
    {func_8008DF28, section_main, 0x8008DF28, 0x5C},
    {func_8008DF84, section_main, 0x8008DF84, 0x28},
    {func_8008DFAC, section_main, 0x8008DFAC, 0x44},
};

}  // namespace

std::span<const FunctionEntry> sound_api_functions() { return functions; }

}  // namespace translated
