// The files kept in memory under a key, and the sound sets' data: the three
// description files and the open sample file the audio engine loads sets
// from.
#include "common/routine_support.h"
#include "heap/heap.h"
#include "level_objects/level_objects.h"
#include "music/music_banks.h"
#include "records/game_progress.h"
#include "records/speech_queue.h"
#include "saves/saves.h"
#include "sdk/sdk_format.h"
#include "sound/sound_api.h"
#include "speech_queue/speech_queue.h"
#include "system/system_files.h"

using namespace translated::records;
using translated::support::call;
using translated::support::checked;
using mips::addr;
using mips::gpr;

namespace {

// This value marks an empty slot, ends the key table and, given to func_8005B3B0, stands for every
// key. A real key must therefore never have it.
constexpr std::uint32_t free_key = 0xFFFFFFFFu;
// Bytes kept on the emulated stack for the formatted file name; the name and its terminating zero
// must fit.
constexpr std::uint32_t name_room = 64;

std::uint32_t word_at(std::uint8_t* rdram, std::uint32_t address) { return mips::load_u32(rdram, addr(address)); }
void set_word(std::uint8_t* rdram, std::uint32_t address, std::uint32_t v) { mips::store_u32(rdram, addr(address), v); }
std::uint32_t slot_key(std::uint8_t* rdram, std::uint32_t i) { return word_at(rdram, DataSlot::at(i) + DataSlot::key); }

// The first slot whose key matches, or -1. Asked for free_key it finds the first empty slot, which
// is how func_8005AFCC picks where to load.
int slot_with(std::uint8_t* rdram, std::uint32_t key) {
    for (std::uint32_t i = 0; i < DataSlot::count; ++i) {
        if (slot_key(rdram, i) == key) return static_cast<int>(i);
    }
    return -1;
}

// The key's base name in the image's table, 0 when the key is not there.
gpr base_name(std::uint8_t* rdram, const char* routine, std::uint32_t key) {
    // The loop has no count to stop it: the table must end with an entry whose key is free_key.
    // Each entry is bounds checked before it is read.
    for (gpr entry = addr(DataSlotKeys::table);; entry += DataSlotKeys::entry_size) {
        checked(routine, entry, DataSlotKeys::entry_size);
        const std::uint32_t k = mips::load_u32(rdram, entry);
        // The end is tested before the match, so looking up free_key itself gives 0 and not the
        // word after the end mark.
        if (k == free_key) return 0;
        if (k == key) return checked(routine, mips::lw(rdram, entry + 4), 1);
    }
}

// The engine gets the addresses and the handle from the SoundData words in memory, so
// func_8005AE00 must have stored all four before a set is loaded. The second brace list holds the
// arguments that go on the stack.
void load_set(std::uint8_t* rdram, RegisterContext* ctx, std::uint32_t set) {
    call(rdram, ctx, func_80084290,
         {mips::lw(rdram, addr(SoundData::first_description)), set, mips::lw(rdram, addr(SoundData::sample_file)),
          mips::lw(rdram, addr(SoundData::third_description))},
         {mips::lw(rdram, addr(SoundData::second_description))});
}

}  // namespace

// A key already in a slot returns 1 at once, without reading the file again. Otherwise the steps
// that can fail, finding a slot, a name, a size and a block, all come before the slot is written,
// so a failure leaves the slots as they were and returns 0.
[[gnu::noinline]] void func_8005AFCC(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8005AFCC");
    const char* routine = "func_8005AFCC";
    const gpr request = ctx->r[mips::a0];
    const std::uint32_t key = mips::lo32(ctx->r[mips::a1]);
    ctx->r[mips::v0] = 1;
    if (slot_with(rdram, key) >= 0) return;
    ctx->r[mips::v0] = 0;
    const int slot = slot_with(rdram, free_key);
    if (slot < 0) return;
    const gpr base = base_name(rdram, routine, key);
    if (base == 0) return;
    // The name starts 32 bytes into the frame, above the area for outgoing arguments. The largest
    // call here passes six, which take 24 bytes, so no call overwrites the name while it is still
    // needed.
    const translated::support::Frame frame(rdram, ctx, 32 + name_room, 28);
    const gpr name = frame.slot(32);
    call(rdram, ctx, sprintf_vantor, {name, addr(DataSlotKeys::name_format), base});
    const gpr volume = mips::lw(rdram, addr(game_mission_file));
    const std::uint32_t size = mips::lo32(call(rdram, ctx, func_8000548C, {volume, name}));
    // An empty or missing file, or no room for it, keeps no slot: the caller
    // is told the key is not there.
    if (size == 0) {
        ctx->r[mips::v0] = 0;
        return;
    }
    const gpr block = call(rdram, ctx, func_800020C0, {size, 0});
    if (!translated::support::allocated(routine, block, size)) {
        ctx->r[mips::v0] = 0;
        return;
    }
    checked(routine, block, size);
    const std::uint32_t at = DataSlot::at(static_cast<std::uint32_t>(slot));
    set_word(rdram, at + DataSlot::block, mips::lo32(block));
    const gpr handle = call(rdram, ctx, func_800051DC, {request, 0, volume, name}, {0});
    call(rdram, ctx, func_800055A0, {request, 0, handle, 0}, {size, block});
    call(rdram, ctx, func_800053A0, {request, handle});
    // The key is written last, once the data is in the block. Until then a lookup does not find
    // the key, so func_8005B468 cannot hand out a block that is still being filled.
    set_word(rdram, at + DataSlot::key, key);
    ctx->r[mips::v0] = 1;
}

[[gnu::noinline]] void func_8005B468(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8005B468");
    const int slot = slot_with(rdram, mips::lo32(ctx->r[mips::a0]));
    ctx->r[mips::v0] =
        slot < 0 ? 0 : mips::lw(rdram, addr(DataSlot::at(static_cast<std::uint32_t>(slot)) + DataSlot::block));
}

// Freeing only resets the key; the block word keeps its old address. The key alone tells whether
// that address may be used.
[[gnu::noinline]] void func_8005B3B0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8005B3B0");
    const std::uint32_t key = mips::lo32(ctx->r[mips::a0]);
    const translated::support::Frame frame(rdram, ctx, 24, 20);
    for (std::uint32_t i = 0; i < DataSlot::count; ++i) {
        const std::uint32_t k = slot_key(rdram, i);
        // Empty slots are skipped even when every key is asked for, because their block word may
        // name memory already freed. With key 5, a slot holding 7 is skipped too; with free_key,
        // each occupied slot is freed.
        if (k == free_key || (key != free_key && k != key)) continue;
        call(rdram, ctx, func_8000227C, {mips::lw(rdram, addr(DataSlot::at(i) + DataSlot::block))});
        set_word(rdram, DataSlot::at(i) + DataSlot::key, free_key);
    }
}

// The order matters: the description addresses and the sample file's handle are stored first,
// because load_set reads them back from memory for the starting set.
[[gnu::noinline]] void func_8005AE00(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8005AE00");
    const translated::support::Frame frame(rdram, ctx, 40, 36);
    // The blocks are the previous scene's, freed with its heap.
    for (std::uint32_t i = 0; i < DataSlot::count; ++i) set_word(rdram, DataSlot::at(i) + DataSlot::key, free_key);
    const std::uint32_t files[][2] = {{SoundData::first_description, SoundData::first_name},
                                      {SoundData::second_description, SoundData::second_name},
                                      {SoundData::third_description, SoundData::third_name}};
    // Each pair is the word that receives the loaded file's address and the address of the file's
    // name.
    for (const auto& f : files) set_word(rdram, f[0], mips::lo32(call(rdram, ctx, func_80059200, {addr(f[1]), 0})));
    const gpr handle = call(rdram, ctx, func_800051DC,
                            {mips::lw(rdram, addr(main_job_id)), 0, mips::lw(rdram, addr(game_mission_file)),
                             addr(SoundData::sample_name)},
                            {0});
    set_word(rdram, SoundData::sample_file, mips::lo32(handle));
    load_set(rdram, ctx, SoundData::start_set);
    call(rdram, ctx, func_8008D91C, {0, 0, SoundData::effect_group});
    call(rdram, ctx, func_8008D91C, {0, 0, SoundData::music_group});
    call(rdram, ctx, func_80062EF4, {});
}

[[gnu::noinline]] void func_8005B368(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8005B368");
    // Only the low 16 bits choose the set: 0x10024 loads set 0x24, which is 36.
    const std::uint32_t set = mips::lo32(ctx->r[mips::a0]) & 0xFFFF;
    const translated::support::Frame frame(rdram, ctx, 24, 20);
    load_set(rdram, ctx, set);
    ctx->r[mips::v0] = 1;
}

[[gnu::noinline]] void func_8005B300(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8005B300");
    const translated::support::Frame frame(rdram, ctx, 24, 20);
    call(rdram, ctx, func_8008DA98, {});
    // Polls until the low byte of the result is nonzero. The descriptions were handed to the
    // engine by address, so they must stay in memory until it is idle.
    while ((mips::lo32(call(rdram, ctx, func_8008DAE0, {})) & 0xFF) == 0) {
    }
    // A nonzero flag leaves the three description files in memory; the stop and the wait above
    // happen either way.
    if (mips::lo32(mips::lbu(rdram, addr(SoundData::kept_loaded))) != 0) return;
    for (const std::uint32_t f : {SoundData::first_description, SoundData::second_description, SoundData::third_description})
        call(rdram, ctx, func_8000227C, {mips::lw(rdram, addr(f))});
}
