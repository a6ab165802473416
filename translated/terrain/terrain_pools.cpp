// The level's terrain pools: the tile records with their lists, the block
// ids and block areas the tile builder takes from, and the cache of texture
// slots whose pictures a job of their own streams from the terrain texture
// file on demand. The streaming job and the game thread that posts to it
// never run at once, so the busy and ready bytes are the whole handshake.
#include <algorithm>
#include <cstdio>

#include "common/game_text.h"
#include "common/routine_support.h"
#include "display_list/display_list.h"
#include "heap/heap.h"
#include "records/addresses.h"
#include "records/game_progress.h"
#include "records/terrain.h"
#include "records/textures.h"
#include "sdk/sdk_format.h"
#include "system/system_files.h"
#include "system/system_jobs.h"
#include "terrain/terrain.h"
#include "textures/textures.h"
#include "halden/console_rdram.h"
#include "halden/reported_once.h"

using namespace translated::records;
using translated::support::call;
using mips::addr;
using mips::gpr;
using mips::lo32;

namespace {

constexpr std::uint32_t none = TerrainTileRecord::none;

gpr alloc(std::uint8_t* rdram, RegisterContext* ctx, std::uint32_t size) {
    return call(rdram, ctx, func_800020C0, {size, 0});
}

// Takes the address of the global word that holds the block, not the block itself; given the
// block, it would free whatever its first word names.
void release(std::uint8_t* rdram, RegisterContext* ctx, std::uint32_t word) {
    call(rdram, ctx, func_8000227C, {mips::lw(rdram, addr(word))});
    mips::sw(rdram, addr(word), 0);
}

// Links are record indexes stored as halfwords, not addresses, so a neighbour is found at pool +
// size * index.
void set_links(std::uint8_t* rdram, gpr at, std::uint32_t previous, std::uint32_t next) {
    mips::sh(rdram, at + TerrainTileRecord::previous, previous);
    mips::sh(rdram, at + TerrainTileRecord::next, next);
}

void set_family(std::uint8_t* rdram, gpr at, std::uint32_t value) {
    mips::sh(rdram, at + TerrainTileRecord::family_previous, value);
    mips::sh(rdram, at + TerrainTileRecord::family_next, value);
    mips::sh(rdram, at + TerrainTileRecord::parent, value);
}

// Links slots 5 .. m - 1 as the least-recently-used list between the heads
// 3 and 4; the age lists 0-2 empty. With no slot beyond the heads the list
// is empty: nothing is written past the table, which holds the heads at
// least.
void link_slots(std::uint8_t* rdram, gpr table, std::uint32_t m) {
    const auto slot = [table](std::uint32_t k) { return mips::addu(table, TerrainTextureSlot::size * k); };
    const auto links = [&](std::uint32_t k, std::uint32_t previous, std::uint32_t next) {
        mips::sh(rdram, slot(k) + TerrainTextureSlot::previous, previous);
        mips::sh(rdram, slot(k) + TerrainTextureSlot::next, next);
    };
    const std::uint32_t first = TerrainStreaming::first_member;
    // The loop gives the members their plain neighbours, and the two ends are patched after it.
    // For m = 8 the members are 5, 6 and 7, and the list reads 3, 5, 6, 7, 4 forward and 4, 7, 6,
    // 5, 3 backward.
    for (std::uint32_t k = first; k < m; ++k) links(k, k - 1, k + 1);
    for (std::uint32_t k = 0; k < TerrainTilePool::age_heads; ++k) links(k, none, none);
    // The two heads point at each other, which is the form of an empty list. Slots 0 to 4 are
    // written whatever m is, so the table needs five slots even for a smaller count.
    if (m <= first) {
        links(TerrainTilePool::lru_head, none, TerrainTilePool::lru_tail);
        links(TerrainTilePool::lru_tail, TerrainTilePool::lru_head, none);
        return;
    }
    mips::sh(rdram, slot(first) + TerrainTextureSlot::previous, TerrainTilePool::lru_head);
    mips::sh(rdram, slot(m - 1) + TerrainTextureSlot::next, TerrainTilePool::lru_tail);
    links(TerrainTilePool::lru_head, none, first);
    links(TerrainTilePool::lru_tail, m - 1, none);
}

}  // namespace

// Makes the level's tile pool for the n records asked for in a0, and the blocks that go with it:
// the normal pool, the stack of free block ids and the lit colour buffer. A failed record pool
// ends the set-up with the other words at 0, whereas a failed stack or colour buffer costs that
// part alone. The globals are overwritten without freeing what they held, so func_8004092C has to
// run before a second set-up.
[[gnu::noinline]] void func_8003F220(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8003F220");
    constexpr const char* routine = "func_8003F220";
    const std::uint32_t n = lo32(ctx->r[mips::a0]);
    // Fewer records leave no member for the lists to hold, and the set-up
    // would link records that do not exist.
    if (n < TerrainTilePool::fewest_records) translated::support::stop(routine, "a terrain tile pool of fewer than 6 records:", n);
    const translated::support::Frame frame(rdram, ctx, 32, 28);
    const std::uint32_t pool_size = n * TerrainTileRecord::size;
    const gpr pool = alloc(rdram, ctx, pool_size);
    mips::sw(rdram, addr(TerrainTilePool::pool), pool);
    mips::sw(rdram, addr(TerrainTilePool::count), n);
    if (!translated::support::allocated(routine, pool, pool_size)) {
        // Nothing made: no word names a block of an earlier level.
        for (std::uint32_t word : {TerrainTilePool::normal_pool, TerrainTilePool::free_stack, TerrainTilePool::lit_colours,
                                   TerrainTilePool::lit_colours_second, TerrainTilePool::block_id_total,
                                   TerrainTilePool::lit_capacity}) {
            mips::sw(rdram, addr(word), 0);
        }
        mips::sh(rdram, addr(TerrainTilePool::free_count), 0);
        return;
    }
    translated::support::checked(routine, pool, pool_size);
    const auto record = [pool](std::uint32_t i) { return mips::addu(pool, TerrainTileRecord::size * i); };
    for (std::uint32_t i = 0; i < n; ++i) mips::sh(rdram, record(i) + TerrainTileRecord::own_index, i);
    for (std::uint32_t i = TerrainTilePool::first_member; i < n; ++i) {
        const gpr r = record(i);
        set_links(rdram, r, i - 1, i + 1);
        mips::sh(rdram, r + TerrainTileRecord::link_node, none);
        set_family(rdram, r, none);
        // Points at the colours inside this same record, so a record copied to another place would
        // still name the colours of the old one.
        mips::sw(rdram, r + TerrainTileRecord::colour_words, r + TerrainTileRecord::colours);
        mips::sb(rdram, r + TerrainTileRecord::draw_byte, 0);
        mips::sh(rdram, r + TerrainTileRecord::handle_extra, 0);
        mips::sh(rdram, r + TerrainTileRecord::pool_value_a, TerrainTileRecord::pool_value_a_start);
        mips::sh(rdram, r + TerrainTileRecord::pool_value_b, TerrainTileRecord::pool_value_b_start);
        for (std::uint32_t k = 0; k < TerrainTileRecord::colour_count; ++k) {
            mips::sb(rdram, r + TerrainTileRecord::colours + 4 * k + TerrainTileRecord::colour_alpha, 0xFF);
        }
        for (std::uint32_t k = 0; k < TerrainTileRecord::block_id_count; ++k) {
            mips::sh(rdram, r + TerrainTileRecord::block_ids + 2 * k, 0);
        }
    }
    // The loop left the first member pointing at the record before it and the last one at index n,
    // which does not exist. These two writes turn both toward the heads; with a single member both
    // land on the same record.
    mips::sh(rdram, record(TerrainTilePool::first_member) + TerrainTileRecord::previous, TerrainTilePool::lru_head);
    mips::sh(rdram, record(n - 1) + TerrainTileRecord::next, TerrainTilePool::lru_tail);
    for (std::uint32_t i = 0; i < TerrainTilePool::age_heads; ++i) {
        set_links(rdram, record(i), none, none);
        set_family(rdram, record(i), none);
    }
    set_links(rdram, record(TerrainTilePool::lru_head), none, TerrainTilePool::first_member);
    set_family(rdram, record(TerrainTilePool::lru_head), none);
    set_links(rdram, record(TerrainTilePool::lru_tail), n - 1, none);
    set_family(rdram, record(TerrainTilePool::lru_tail), none);

    // Two ids for a record, each a halfword on the stack: 100 records give 200 ids and a stack of
    // 400 bytes.
    const std::uint32_t ids = 2 * n;
    mips::sw(rdram, addr(TerrainTilePool::block_id_total), ids);
    const std::uint32_t normal_size = ids * TerrainTilePool::normal_block_size + TerrainTilePool::normal_pool_extra;
    const gpr normals = alloc(rdram, ctx, normal_size);
    mips::sw(rdram, addr(TerrainTilePool::normal_pool), normals);
    translated::support::allocated(routine, normals, normal_size);
    const gpr stack = alloc(rdram, ctx, 2 * ids);
    mips::sw(rdram, addr(TerrainTilePool::free_stack), stack);
    // With no stack the tile builder finds no id to take.
    mips::sh(rdram, addr(TerrainTilePool::free_count), 0);
    if (translated::support::allocated(routine, stack, 2 * ids)) {
        translated::support::checked(routine, stack, 2 * ids);
        for (std::uint32_t j = 0; j < ids; ++j) {
            // Ids are stored as halfwords, so the last one, first_block_id + block_id_step * (ids
            // - 1), must stay below 0x10000. The count is written after the loop, when the whole
            // stack is filled.
            mips::sh(rdram, stack + 2 * j, TerrainTilePool::first_block_id + TerrainTilePool::block_id_step * j);
        }
        mips::sh(rdram, addr(TerrainTilePool::free_count), ids);
    }

    // Rounds down: with 4 records to an entry, 103 records would give 25 entries. The block holds
    // that many twice, and func_8003AB80 chooses between the halves by the low bit of the frame
    // counter.
    const std::uint32_t lit = n / TerrainTilePool::records_per_lit_entry;
    mips::sw(rdram, addr(TerrainTilePool::lit_capacity), lit);
    const std::uint32_t lit_size = 2 * lit * TerrainTilePool::lit_entry_size;
    const gpr colours = alloc(rdram, ctx, lit_size);
    mips::sw(rdram, addr(TerrainTilePool::lit_colours), colours);
    if (!translated::support::allocated(routine, colours, lit_size)) {
        // No buffer: no lit copy is ever handed out.
        mips::sw(rdram, addr(TerrainTilePool::lit_capacity), 0);
        mips::sw(rdram, addr(TerrainTilePool::lit_colours_second), 0);
        return;
    }
    mips::sw(rdram, addr(TerrainTilePool::lit_colours_second), mips::addu(colours, lit * TerrainTilePool::lit_entry_size));
}

// Frees the four blocks that func_8003F220 makes. The second colour half lies inside the lit
// colour block, so its word is cleared and not freed, and the free count goes to 0 because the
// stack it counts is gone.
[[gnu::noinline]] void func_8004092C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8004092C");
    const translated::support::Frame frame(rdram, ctx, 24, 20);
    // The words are cleared as they are freed, so that a second release
    // frees nothing twice.
    release(rdram, ctx, TerrainTilePool::pool);
    release(rdram, ctx, TerrainTilePool::normal_pool);
    release(rdram, ctx, TerrainTilePool::free_stack);
    release(rdram, ctx, TerrainTilePool::lit_colours);
    mips::sw(rdram, addr(TerrainTilePool::lit_colours_second), 0);
    mips::sh(rdram, addr(TerrainTilePool::free_count), 0);
}

// Puts the slot lists back to their starting state, with the members in index order on the
// least-recently-used list and the age lists empty. Textures, palettes, owners and ready bytes
// stay as they are. Without a table it does nothing.
[[gnu::noinline]] void func_8003F804(std::uint8_t* rdram, RegisterContext*) {
    mips::prologue("func_8003F804");
    const gpr table = mips::lw(rdram, addr(TerrainStreaming::slots));
    const std::uint32_t m = lo32(mips::lw(rdram, addr(TerrainStreaming::slot_count)));
    if (table == 0) return;
    translated::support::checked("func_8003F804", table, m * TerrainTextureSlot::size);
    link_slots(rdram, table, m);
}

// Sets up the streaming of terrain textures: the slot table, a placeholder texture for each member
// slot, the open file, the requests and the job that serves them. a0 is the number of bytes of
// free memory to leave unused by the slots. The job comes last, because its loop reads the table,
// the file handle and the requests. Without a table nothing else is made; without the placeholder
// or the file the set-up goes on with what it has.
[[gnu::noinline]] void func_8003F4D4(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8003F4D4");
    constexpr const char* routine = "func_8003F4D4";
    const std::uint32_t reserve = lo32(ctx->r[mips::a0]);
    // Stack words for the open at sp+16; the name is built in the block.
    const translated::support::Frame frame(rdram, ctx, 40, 36);
    const std::uint32_t free_memory = lo32(call(rdram, ctx, func_8001D7E0, {}));
    // A reserve at or above the free memory leaves room for no slot (the
    // subtraction would wrap to millions of slots); the table always holds
    // the five list heads.
    std::uint32_t m = TerrainStreaming::first_member - 1;
    // m starts one short of the first member, so the first slot_memory bytes of room bring it just
    // to the five heads. Room for three such units gives 4 + 3 = 7 slots, of which 5 and 6 are
    // members; a part of a unit is dropped.
    if (free_memory > reserve) m += (free_memory - reserve) / TerrainStreaming::slot_memory;
    m = std::max(m, TerrainStreaming::first_member);
    std::uint32_t table_size = m * TerrainTextureSlot::size;
    gpr table = alloc(rdram, ctx, table_size);
    if (!translated::support::allocated(routine, table, table_size)) {
        // Nothing made: no slot table, no file, no job.
        mips::sw(rdram, addr(TerrainStreaming::slots), 0);
        mips::sw(rdram, addr(TerrainStreaming::slot_count), 0);
        mips::sw(rdram, addr(TerrainStreaming::job), 0);
        mips::sw(rdram, addr(TerrainStreaming::file_handle), TerrainStreaming::no_handle);
        return;
    }
    translated::support::checked(routine, table, table_size);
    mips::sw(rdram, addr(TerrainStreaming::slots), table);
    mips::sw(rdram, addr(TerrainStreaming::slot_count), m);

    // A working block for the placeholder's picture, palette, headers and name. It is freed once
    // the slots are registered, so nothing kept beyond that may point into it.
    const gpr block = alloc(rdram, ctx, TerrainPlaceholder::size);
    if (!translated::support::allocated(routine, block, TerrainPlaceholder::size)) {
        // No placeholder to register: only the list heads are kept.
        m = TerrainStreaming::first_member;
        mips::sw(rdram, addr(TerrainStreaming::slot_count), m);
    }
    link_slots(rdram, table, m);
    if (block != 0) {
        translated::support::checked(routine, block, TerrainPlaceholder::size);
        for (std::uint32_t j = 0; j < TerrainPlaceholder::texel_count; ++j) {
            mips::sb(rdram, block + TerrainPlaceholder::texels + j, j & 0xFF);
        }
        for (std::uint32_t j = 0; j < TerrainPlaceholder::colours; ++j) {
            const std::uint32_t grey = (TerrainPlaceholder::colour_step * j) & 0xFF;
            for (std::uint32_t c = 0; c < TerrainPlaceholder::colour_size; ++c) {
                mips::sb(rdram, block + TerrainPlaceholder::palette + TerrainPlaceholder::colour_size * j + c, grey);
            }
        }
        const gpr h = block + TerrainPlaceholder::header;
        // Cleared first, because this routine does not rely on the heap to clear the block, and
        // the fields not set below have to read as 0.
        for (std::uint32_t w = 0; w < TextureSourceHeader::size; w += 4) mips::sw(rdram, h + w, 0);
        mips::sw(rdram, h + TextureSourceHeader::level_data, block + TerrainPlaceholder::texels);
        mips::sw(rdram, h + TextureSourceHeader::palette_source, block + TerrainPlaceholder::palette);
        mips::sw(rdram, h + TextureSourceHeader::name_address, block + TerrainPlaceholder::name);
        mips::sh(rdram, h + TextureSourceHeader::width, TerrainPlaceholder::side);
        mips::sh(rdram, h + TextureSourceHeader::height, TerrainPlaceholder::side);
        mips::sb(rdram, h + TextureSourceHeader::level_count, 1);
        // 16 colours of 4-bit texels, the palette's room behind them: the
        // 2080 bytes of a picture of the file.
        mips::sh(rdram, h + TextureSourceHeader::flags, TexelFormat::index_4 | TextureSourceFlags::palette_room);
        const gpr d = block + TerrainPlaceholder::descriptor;
        for (std::uint32_t w = 0; w < TextureDescriptor::size; w += 4) mips::sw(rdram, d + w, 0);
        mips::sh(rdram, d + TextureDescriptor::flags, 1);
        mips::sw(rdram, d + TextureDescriptor::parameter_a, mips::lw(rdram, addr(TerrainData::placeholder_parameters)));
        mips::sw(rdram, d + TextureDescriptor::parameter_b, mips::lw(rdram, addr(TerrainData::placeholder_parameters + 4)));
        mips::sb(rdram, d + TextureDescriptor::parameter_d, 1);
        for (std::uint32_t k = TerrainStreaming::first_member; k < m; ++k) {
            const gpr slot = mips::addu(table, TerrainTextureSlot::size * k);
            // The header points at this name buffer, so rewriting it here lets the registration
            // that follows use a name made from the slot's number, while the one picture and
            // palette serve as the source for all of them.
            call(rdram, ctx, sprintf_vantor, {block + TerrainPlaceholder::name, addr(TerrainData::slot_name_format), k});
            const gpr texture = call(rdram, ctx, func_8001D284, {d, h, 0}) & 0xFFFF;
            mips::sh(rdram, slot + TerrainTextureSlot::texture, texture);
            mips::sh(rdram, slot + TerrainTextureSlot::palette, call(rdram, ctx, func_8001D794, {texture}));
            mips::sh(rdram, slot + TerrainTextureSlot::owner, TerrainTextureSlot::none);
        }
        call(rdram, ctx, func_8000227C, {block});
    }

    // The open answers 0 both for the first handle and for no file, so the
    // file is looked for first: a missing one leaves no handle, and the
    // slots keep their placeholders.
    const gpr archive = mips::lw(rdram, addr(game_mission_file));
    const gpr name = addr(TerrainData::streamed_file_name);
    gpr handle = TerrainStreaming::no_handle;
    if (call(rdram, ctx, func_800057B0, {archive, name}) == 1) {
        // Since 0 can be a real handle, no_handle and not 0 is what the job and the release test
        // for a missing file.
        handle = call(rdram, ctx, func_800051DC, {mips::lw(rdram, addr(main_job_id)), 0, archive, name}, {0});
    } else {
        static vantor::ReportedOnce reported;
        if (reported.first(routine)) {
            std::printf("[aesk] %s: no file \"%s\"\n", routine, translated::support::game_text(rdram, name, 64).c_str());
            std::fflush(stdout);
        }
    }
    mips::sw(rdram, addr(TerrainStreaming::file_handle), handle);
    for (std::uint32_t r = 0; r < TerrainStreaming::request_count; ++r) {
        // The number lets the job find the busy byte that belongs to a request, so it must equal
        // the request's index.
        mips::sb(rdram, addr(TerrainStreaming::busy + r), 0);
        mips::sb(rdram, addr(TerrainStreaming::request(r) + TerrainTextureRequest::number), r);
    }
    const gpr job = call(rdram, ctx, func_80007358,
                         {TerrainStreaming::queue_capacity, TerrainStreaming::stack_size, TerrainStreaming::priority,
                          addr(TerrainStreaming::entry)});
    mips::sw(rdram, addr(TerrainStreaming::job), job);
    call(rdram, ctx, func_800074CC, {job});
}

// Body of the streaming job; a0 points at a word with the job's id. It loops without end: it takes
// a request, reads the picture into the slot's texture buffer, copies the palette out and reports
// back through the ready and busy bytes. func_80040980 ends the job from outside. The request's
// number and slot are checked before use, because the number picks the busy byte to clear and the
// slot is written to.
[[gnu::noinline]] void func_800409CC(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_800409CC");
    constexpr const char* routine = "func_800409CC";
    const gpr job_record = translated::support::checked(routine, ctx->r[mips::a0], 4);
    // Stack words for the read at sp+16 and sp+20.
    const translated::support::Frame frame(rdram, ctx, 32, 28);
    const gpr job = mips::lw(rdram, job_record);
    for (;;) {
        const gpr R = call(rdram, ctx, func_80007654, {job});
        if (!vantor::in_console_rdram(R, TerrainTextureRequest::size)) {
            translated::support::stop(routine, "a terrain texture request outside RDRAM at", lo32(R));
        }
        const std::uint32_t number = mips::lbu(rdram, R + TerrainTextureRequest::number);
        if (number >= TerrainStreaming::request_count) {
            translated::support::stop(routine, "a terrain texture request of no number:", number);
        }
        const gpr S = mips::lw(rdram, R + TerrainTextureRequest::slot);
        const gpr table = mips::lw(rdram, addr(TerrainStreaming::slots));
        const std::uint32_t m = lo32(mips::lw(rdram, addr(TerrainStreaming::slot_count)));
        // Unsigned, so a slot address below the table wraps to a huge offset and fails one of the
        // tests. An address that falls inside a slot instead of at its start fails the remainder
        // test.
        const std::uint32_t offset = lo32(mips::subu(S, table));
        if (table == 0 || offset % TerrainTextureSlot::size != 0 || offset / TerrainTextureSlot::size >= m) {
            translated::support::stop(routine, "a terrain texture request naming no slot of the table, at", lo32(S));
        }
        const gpr texture = mips::lhu(rdram, S + TerrainTextureSlot::texture);
        const gpr palette_id = mips::lhu(rdram, S + TerrainTextureSlot::palette);
        const gpr texels = call(rdram, ctx, func_8001D728, {texture});
        const gpr palette = call(rdram, ctx, func_8001D76C, {palette_id});
        const gpr picture = mips::lw(rdram, R + TerrainTextureRequest::picture);
        // A slot whose placeholder found no texture has no buffer to fill,
        // and without the file there is nothing to fill it with.
        const gpr handle = mips::lw(rdram, addr(TerrainStreaming::file_handle));
        if (texels != 0 && lo32(handle) != TerrainStreaming::no_handle) {
            translated::support::checked(routine, texels, TerrainStreaming::picture_size);
            // Pictures lie back to back in the file: with 2080 bytes each, picture 3 starts at
            // 6240. The read takes texels and palette together, so the texture's buffer must have
            // room for the palette behind the texels.
            call(rdram, ctx, func_800055A0,
                 {job, 0, handle, lo32(picture) * TerrainStreaming::picture_size},
                 {TerrainStreaming::picture_size, texels});
            if (palette != 0) {
                translated::support::checked(routine, palette, TerrainStreaming::palette_bytes);
                for (std::uint32_t w = 0; w < TerrainStreaming::palette_bytes; w += 4) {
                    // The palette has a buffer of its own and is copied from behind the texels, so
                    // this has to follow the read.
                    mips::sw(rdram, palette + w, mips::lw(rdram, texels + TerrainStreaming::texel_bytes + w));
                }
            }
        }
        call(rdram, ctx, func_8001D764, {texture, texels});
        call(rdram, ctx, func_8001D78C, {palette_id, palette});
        // Set even when nothing was read, in which case the slot keeps its placeholder and counts
        // as served. ready goes before busy, so whoever finds the request free also finds the slot
        // ready.
        mips::sb(rdram, S + TerrainTextureSlot::ready, 1);
        mips::sb(rdram, addr(TerrainStreaming::busy + number), 0);
    }
}

// Ends the streaming in order: the table, then the job, then the file, which the job reads from
// and so must not lose while it runs. The slots word is cleared first and is what a second call
// tests. The handle goes back to no_handle, because 0 could name a real file.
[[gnu::noinline]] void func_80040980(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80040980");
    const translated::support::Frame frame(rdram, ctx, 24, 20);
    // Cleared as they go, so that a second release ends nothing twice.
    const gpr table = mips::lw(rdram, addr(TerrainStreaming::slots));
    if (table == 0) return;
    release(rdram, ctx, TerrainStreaming::slots);
    call(rdram, ctx, func_800077EC, {mips::lw(rdram, addr(TerrainStreaming::job))});
    mips::sw(rdram, addr(TerrainStreaming::job), 0);
    const gpr handle = mips::lw(rdram, addr(TerrainStreaming::file_handle));
    if (lo32(handle) != TerrainStreaming::no_handle) call(rdram, ctx, func_800053A0, {mips::lw(rdram, addr(main_job_id)), handle});
    mips::sw(rdram, addr(TerrainStreaming::file_handle), TerrainStreaming::no_handle);
}
