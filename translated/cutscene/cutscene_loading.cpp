// A cutscene file found by its id and mode, loaded whole, checked against
// the block it was loaded into, patched and sorted; its actor state array
// built; its models loaded in two passes and its music preloaded.
#include <cstdint>

#include "common/routine_support.h"
#include "cutscene/cutscene.h"
#include "cutscene/cutscene_support.h"
#include "effect_tasks/effect_tasks.h"
#include "heap/heap.h"
#include "level_objects/level_objects.h"
#include "math/math.h"
#include "records/cutscene.h"
#include "records/game_progress.h"
#include "records/heap_block.h"
#include "sdk/sdk_format.h"
#include "sdk/sdk_routines.h"
#include "sound/sound_api.h"
#include "speech_queue/speech_queue.h"
#include "terrain/terrain.h"

using mips::addr;
using mips::gpr;
using namespace translated::records;
namespace support = translated::support;

namespace {

using D = CutsceneData;
using E = CutsceneEvent;
using S = CutsceneActorState;
using Q = CutsceneSequenceEntry;
using G = CutsceneAddresses;

bool name_digit(std::uint32_t c) { return c >= '0' && c <= '9'; }

// The file's block is a heap block of the file's size: the counts the file
// gives must keep its event and actor areas inside it.
void check_areas(std::uint8_t* rdram, const char* routine, gpr data, std::uint32_t id) {
    // The zero test comes first because the next steps read a header that lies directly before the
    // data, and a zero address has none.
    if (data == 0) support::stop(routine, "cutscene file missing or empty, cutscene", id);
    // The header is range-checked before its size field is read, and that size then bounds the
    // check of the data itself.
    support::checked(routine, data - HeapBlock::header_size, HeapBlock::header_size);
    const std::uint32_t size = mips::load_u32(rdram, data - HeapBlock::header_size + HeapBlock::size);
    // The event count is read from the file's own header, so a block shorter than D::events stops
    // here before event_count looks at it.
    if (size < D::events) support::stop(routine, "cutscene file shorter than its header, bytes", size);
    support::checked(routine, data, size);
    const std::uint32_t events = translated::cutscene::event_count(rdram, routine, data);
    // Events start at the fixed offset D::events and lie end to end, so this sum is the offset
    // just past the last one. An exact fit passes.
    if (D::events + E::size * events > size) support::stop(routine, "events run past the cutscene file, event count", events);
    const std::uint32_t actors = translated::cutscene::actor_count(rdram, routine, data);
    // actor_at(actors) is the index one past the last descriptor, so its offset is where the
    // descriptor area ends. With no actors there is no area to bound and the test is skipped.
    if (actors != 0 && D::actor_at(actors) > size)
        support::stop(routine, "actor descriptors run past the cutscene file, actor count", actors);
}

// The index of the last character of the name proper: a trailing run of
// digits and underscores that ends in a digit is not part of it. The walk
// back stops at the first character, so a name made only of such
// characters keeps its first.
std::uint32_t name_end(std::uint8_t* rdram, gpr name, std::uint32_t length) {
    // A name that does not end in a digit keeps its whole length: "tank" has length 4 and gives 3.
    // An empty name gives (0 - 1) & 0xFF, which is 255.
    if (length == 0 || !name_digit(mips::lo32(mips::lbu(rdram, name + length - 1)))) return (length - 1) & 0xFF;
    // The last character is already known to be a digit, so the walk starts one before it. For
    // "box_01" it starts at index 4, passes '0' and '_', and stops on 'x' with 2, which leaves
    // "box".
    std::int32_t end = static_cast<std::int32_t>(length) - 2;
    while (end > 0) {
        const std::uint32_t c = mips::lo32(mips::lbu(rdram, name + end));
        if (!name_digit(c) && c != '_') break;
        --end;
    }
    // Only a name of one digit brings a negative end here: length 1 starts the walk at -1, and the
    // result is raised to 0.
    return static_cast<std::uint32_t>(end < 0 ? 0 : end);
}

// Turns a music start's table index into a sequence id. The index comes from the file and is
// bounded before the table is read; the event number serves only the stop message.
std::uint32_t sequence_entry(std::uint8_t* rdram, const char* routine, std::uint32_t index, std::uint32_t event) {
    if (index >= Q::count) support::stop(routine, "music start names no sequence table entry, event", event);
    return mips::lo32(mips::lhu(rdram, addr(Q::at(index) + Q::sequence)));
}

// The bank of the first table entry with this sequence id, no_bank when none.
std::uint32_t bank_of(std::uint8_t* rdram, std::uint32_t sequence) {
    // The search is by sequence id and not by table index, so when several entries share an id,
    // the lowest one decides the bank for them all.
    for (std::uint32_t i = 0; i < Q::count; ++i) {
        if (mips::lo32(mips::lhu(rdram, addr(Q::at(i) + Q::sequence))) == sequence)
            return mips::lo32(mips::lhu(rdram, addr(Q::at(i) + Q::bank)));
    }
    return Q::no_bank;
}

}  // namespace

// Takes the id in a0 and the mode in a1 and returns the loaded file's address in v0. The order
// matters: areas are checked before they are used, names are replaced before they are measured,
// and the state array is complete before the model passes read it.
[[gnu::noinline]] void ovl2_func_800975F0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl2_func_800975F0");
    const char* routine = "ovl2_func_800975F0";
    const std::uint32_t id = mips::lo32(ctx->r[mips::a0]) & 0xFF;
    const std::uint32_t mode = mips::lo32(ctx->r[mips::a1]) & 0xFF;
    const support::Frame frame(rdram, ctx, 96, 92);
    const gpr name = frame.slot(24);
    // The mode picks a word from a table of 4-byte entries, and that word fills the last place of
    // the file name's format.
    const gpr part = mips::lw(rdram, support::checked(routine, addr(G::mode_name_parts + 4 * mode), 4));
    support::call(rdram, ctx, sprintf_vantor, {name, addr(G::file_name_format), id, part});
    const gpr data = support::call(rdram, ctx, func_80059200, {name, cutscene_heap_option});
    // From here on the code indexes descriptors by the file's own count, so this check must stay
    // ahead of the loops below.
    check_areas(rdram, routine, data, id);
    support::call(rdram, ctx, ovl2_func_8009DE6C,
                  {data, mips::lbu(rdram, addr(GameProgress::address + GameProgress::scene_variant))});
    mips::sh(rdram, addr(G::event_index), 0);

    const std::uint32_t actors = translated::cutscene::actor_count(rdram, routine, data);
    const std::uint32_t flags = mips::load_u32(rdram, addr(GameProgress::address + GameProgress::second_flags));
    // In the opening cutscene this progress flag gives the listed actors another name. It happens
    // before the lengths are taken, so the stored name ends belong to the new names.
    // ovl2_func_80098C1C tests the same two conditions when it chooses the model file.
    if (id == cutscene_opening && (flags & progress_opening_names) != 0) {
        for (std::uint32_t actor : cutscene_replaced_actors) {
            // The full replacement size is checked once at the target, so the byte loop needs no
            // check of its own.
            const gpr to = support::checked(routine, data + D::actor_at(actor), G::replacement_size);
            for (std::uint32_t i = 0; i < G::replacement_size; ++i)
                mips::sb(rdram, to + i, mips::lbu(rdram, addr(G::replacement_name + i)));
        }
    }

    const std::uint32_t bytes = actors * S::size;
    const gpr states = support::call(rdram, ctx, func_800020C0, {bytes, cutscene_heap_option});
    // The address is published now because ovl2_func_80098C1C, called further down, takes the
    // array from this global and not from an argument.
    mips::sw(rdram, addr(G::actor_states), states);
    // A cutscene without actors asks for zero bytes, and then there is no range to check.
    if (bytes != 0) support::checked(routine, states, bytes);
    // Zeroing the whole array gives the fields that the loop below does not set a known start,
    // among them the instance address that the node motions test against 0.
    support::call(rdram, ctx, memset_guess, {states, 0, bytes});
    const std::uint32_t speed = mips::load_u32(rdram, addr(G::animation_speed));
    for (std::uint32_t i = 0; i < actors; ++i) {
        const gpr state = states + S::size * i;
        const gpr descriptor = data + D::actor_at(i);
        mips::sb(rdram, state + S::hidden, 0);
        mips::store_u32(rdram, state + S::animation_speed, speed);
        mips::sh(rdram, state + S::effect_task, S::no_handle);
        support::call(rdram, ctx, func_80017E0C, {state + S::world_matrix});
        const std::uint32_t length = mips::lo32(support::call(rdram, ctx, strlen_vantor, {descriptor + CutsceneActor::name}));
        // The stored value is the index of the last character, not a length; ovl2_func_80098C1C
        // puts its closing zero one past it. Only a byte is kept, so an empty name stores 255.
        mips::sb(rdram, state + S::name_end, length - 1);
        // The compare gives 0 for equal names. The one name that matches digits_kept_name
        // therefore keeps the full length stored above, and any other has its trailing number cut
        // off by name_end.
        if (mips::lo32(support::call(rdram, ctx, func_80007E08, {descriptor + CutsceneActor::name, addr(G::digits_kept_name)})) != 0)
            mips::sb(rdram, state + S::name_end, name_end(rdram, descriptor + CutsceneActor::name, length));
    }

    support::call(rdram, ctx, ovl2_func_8009FA08, {data});
    // Pass 0 loads the model files and pass 1 makes the instances from them, so the two calls
    // cannot change places. Both read the name ends stored by the loop above.
    support::call(rdram, ctx, ovl2_func_80098C1C, {data, id, 0});
    support::call(rdram, ctx, func_8006E5C0, {});
    support::call(rdram, ctx, ovl2_func_80098C1C, {data, id, 1});
    if (id != cutscene_without_terrain_table) support::call(rdram, ctx, func_8003F4D4, {cutscene_terrain_reserve});
    // Music is preloaded from the event list through the same data block, once both model passes
    // are done.
    support::call(rdram, ctx, ovl2_func_8009A56C, {data});
    // Both slot tables are filled with -1 on each load, so nothing from an earlier cutscene is
    // left in them.
    for (std::uint32_t slot = 0; slot < G::slot_count; ++slot) {
        mips::sw(rdram, addr(G::music_slots + 4 * slot), -1);
        mips::sw(rdram, addr(G::sound_slots + 4 * slot), -1);
    }
    // The file block stays allocated and its address goes to the caller. This routine does not
    // itself store it in G::loaded_data, which ovl2_func_8009B620 reads.
    ctx->r[mips::v0] = data;
}

// Walks the music start events and loads what they need without repeats. What has been loaded is
// noted as mark bits above the low 16 bits of the later events, so the event list itself serves as
// the record.
[[gnu::noinline]] void ovl2_func_8009A56C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl2_func_8009A56C");
    const char* routine = "ovl2_func_8009A56C";
    const gpr data = ctx->r[mips::a0];
    const support::Frame frame(rdram, ctx, 40, 36);
    const gpr first = translated::cutscene::checked_events(rdram, routine, data);
    const std::uint32_t count = translated::cutscene::event_count(rdram, routine, data);
    const auto type = [&](std::uint32_t i) { return mips::load_u32(rdram, first + E::size * i + E::type); };
    const auto a = [&](std::uint32_t i) { return mips::load_u32(rdram, first + E::size * i + E::a); };
    const auto set_a = [&](std::uint32_t i, std::uint32_t v) { mips::store_u32(rdram, first + E::size * i + E::a, v); };
    // Keeps only the low 16 bits, the table index. It runs before the walk, so stray high bits are
    // not taken for marks, and again after it, so the events are left with the plain index.
    const auto clear_marks = [&] {
        for (std::uint32_t i = 0; i < count; ++i)
            if (type(i) == E::music_start) set_a(i, a(i) & 0xFFFF);
    };
    mips::sw(rdram, addr(G::sequences_loaded), 0);
    mips::sw(rdram, addr(G::banks_loaded), 0);
    clear_marks();
    for (std::uint32_t i = 0; i < count; ++i) {
        if (type(i) != E::music_start) continue;
        // Marks may already sit in the upper bits when the walk reaches this event, so the index
        // is masked out before any table use.
        const std::uint32_t index = a(i) & 0xFFFF;
        if ((a(i) & E::bank_loaded) == 0) {
            // The bank is found through the sequence id. If entries 2 and 5 hold the same id, a
            // start naming entry 5 gets the bank of entry 2.
            const std::uint32_t bank = bank_of(rdram, sequence_entry(rdram, routine, index, i));
            // no_bank is turned into -1 for the call, sign-extended to the full register width.
            support::call(rdram, ctx, func_8005B368, {mips::sx32(bank == Q::no_bank ? 0xFFFFFFFFu : bank)});
            mips::sw(rdram, addr(G::banks_loaded), mips::lw(rdram, addr(G::banks_loaded)) + 1);
            // Only later events need the mark, since the walk never goes back. An event that
            // shares the bank through a different sequence is marked too.
            for (std::uint32_t j = i + 1; j < count; ++j) {
                if (type(j) != E::music_start) continue;
                if (bank_of(rdram, sequence_entry(rdram, routine, a(j) & 0xFFFF, j)) == bank) set_a(j, a(j) | E::bank_loaded);
            }
        }
        // Sequences are marked by table index, banks by bank number. With starts naming 3, 5 and
        // 3, the first marks the third for both, so the third loads nothing.
        if ((a(i) & E::sequence_loaded) == 0) {
            const std::uint32_t sequence = sequence_entry(rdram, routine, index, i);
            support::call(rdram, ctx, func_8005AFCC, {mips::lw(rdram, addr(main_job_id)), sequence});
            const std::uint32_t n = mips::load_u32(rdram, addr(G::sequences_loaded));
            // The list ends where the two counts begin.
            if (n >= G::loaded_sequence_room) support::stop(routine, "more sequences than the loaded list holds, event", i);
            mips::sw(rdram, addr(G::loaded_sequences + 4 * n), sequence);
            // The count is raised only after the entry is written, so it equals the number of
            // filled places.
            mips::sw(rdram, addr(G::sequences_loaded), n + 1);
            for (std::uint32_t j = i + 1; j < count; ++j)
                if (type(j) == E::music_start && (a(j) & 0xFFFF) == index) set_a(j, a(j) | E::sequence_loaded);
        }
    }
    for (const CutsceneMusicSetting& s : cutscene_music_settings) support::call(rdram, ctx, func_8008D91C, {s.a0, s.a1, s.a2});
    // Without this second clearing, the marked events would keep bits above their index after the
    // preload.
    clear_marks();
}
