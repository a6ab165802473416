// Cached texture-load lists: the load commands of a record compiled once
// into display-list blocks of their own and afterwards called, kept per
// record by the binding's tile bits and the texture mode state; the pool of
// their entries, and the drop of a record's lists.
#include "common/routine_support.h"
#include "display_list/display_list.h"
#include "display_list/display_list_writer.h"
#include "records/display_list.h"
#include "records/display_list_commands.h"
#include "records/texture_loads.h"
#include "retrace/retrace.h"
#include "textures/textures.h"
#include "textures/textures_support.h"

using mips::addr;
using mips::gpr;
using mips::lo32;
using translated::display_list::write_command;
using translated::support::checked;
using namespace translated::records;
using namespace translated::textures;
namespace cmd = translated::records::commands;

namespace {

// Entries in the pool that the set-up allocates.
constexpr std::uint32_t pool_entries = 512;
// More entries than RDRAM holds: a list this long has gone round a cycle.
constexpr std::uint64_t entry_walk_limit = vantor::rdram_usable_size / TextureLoadCacheEntry::size;

gpr field(const char* routine, gpr entry, std::uint32_t offset, std::uint32_t width) {
    return checked(routine, entry + offset, width);
}

gpr parity_offset(std::uint8_t* rdram) {
    return 4 * mips::lbu(rdram, addr(RenderState::at(RenderState::frame_parity)));
}

// Lists are made and searched only while the frame's main chain is written.
bool writing_main_chain(std::uint8_t* rdram) {
    return mips::lw(rdram, addr(dl_head_slot)) == addr(dl_main_heads) + parity_offset(rdram);
}

// The head word of a record's list; nothing for an index at or past the count.
std::optional<gpr> head_word(std::uint8_t* rdram, const char* routine, std::uint32_t index) {
    if (index >= record_count(rdram)) return std::nullopt;
    return checked(routine, mips::addu(mips::lw(rdram, addr(load_cache_heads)), 4 * index), 4);
}

bool bindable(std::uint8_t* rdram, const char* routine, std::uint32_t index) {
    const std::optional<gpr> record = record_at(rdram, routine, index);
    return record && in_use(rdram, *record);
}

// The load commands written into the list at wp, as a binding outside a
// cached list does.
gpr write_inline(std::uint8_t* rdram, RegisterContext* ctx, translated::support::Frame& frame, gpr wp, gpr index,
                 gpr mode_word) {
    return translated::support::call(rdram, ctx, func_8001C104, {wp, index, mode_word, frame.slot(0x28)});
}

}  // namespace

[[gnu::noinline]] void func_8001C8C4(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8001C8C4");
    const char* routine = "func_8001C8C4";
    translated::support::Frame frame(rdram, ctx, 0x20, 0x1C);
    const gpr wp = ctx->r[mips::a0];
    const std::uint32_t index = lo32(ctx->r[mips::a1]) & 0xFFFF;
    const gpr mode_word = ctx->r[mips::a2];
    const std::optional<gpr> head = head_word(rdram, routine, index);
    if (head && writing_main_chain(rdram)) {
        const std::uint32_t tile = lo32(mode_word) & TextureModeValue::tile_bits;
        const bool held = (mips::lbu(rdram, addr(texture_mode_byte)) & texture_mode_held) != 0;
        std::uint64_t steps = 0;
        for (gpr e = mips::lw(rdram, *head); e != 0;
             e = mips::lw(rdram, field(routine, e, TextureLoadCacheEntry::next, 4))) {
            if (++steps > entry_walk_limit) {
                translated::support::stop(routine, "cached texture-load list runs in a cycle, record", index);
            }
            if (lo32(mips::lw(rdram, field(routine, e, TextureLoadCacheEntry::tile, 4))) != tile) continue;
            const gpr after = mips::lbu(rdram, e + TextureLoadCacheEntry::mode_after);
            const gpr made = mips::lbu(rdram, e + TextureLoadCacheEntry::mode_made);
            if (held ? (after & 0x7F) != texture_mode_two_cycle : after != made) continue;
            mips::sh(rdram, e + TextureLoadCacheEntry::age, 0);
            const gpr next = write_command(rdram, ctx, routine, wp,
                                           cmd::call_list(lo32(mips::lw(rdram, e + TextureLoadCacheEntry::block))));
            mips::sb(rdram, addr(texture_mode_byte), after);
            mips::sb(rdram, addr(texture_alpha_compare), mips::lbu(rdram, e + TextureLoadCacheEntry::alpha_after));
            ctx->r[mips::v0] = next;
            return;
        }
    }
    ctx->r[mips::v0] = translated::support::call(rdram, ctx, func_8001C644, {wp, index, mode_word});
}

[[gnu::noinline]] void func_8001C644(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8001C644");
    const char* routine = "func_8001C644";
    translated::support::Frame frame(rdram, ctx, 0x38, 0x34);
    const gpr wp = ctx->r[mips::a0];
    const std::uint32_t index = lo32(ctx->r[mips::a1]) & 0xFFFF;
    const gpr mode_word = ctx->r[mips::a2];
    // A record that cannot be bound writes its untextured form inline: a
    // list of it would only be found again.
    if (!writing_main_chain(rdram) || !bindable(rdram, routine, index)) {
        ctx->r[mips::v0] = write_inline(rdram, ctx, frame, wp, index, mode_word);
        return;
    }
    gpr entry = translated::support::call(rdram, ctx, func_8001DB30, {index});
    if (entry == 0) {
        translated::support::call(rdram, ctx, func_80012B40, {translated::support::call(rdram, ctx, func_8001C560, {})});
        entry = translated::support::call(rdram, ctx, func_8001DB30, {index});
    }
    if (entry == 0) {
        ctx->r[mips::v0] = write_inline(rdram, ctx, frame, wp, index, mode_word);
        return;
    }
    // The entry is on the record's list from here on: with age 0 and its
    // record named, a block taken while its list is written never evicts it
    // nor unlinks it from another record's list.
    mips::sh(rdram, field(routine, entry, TextureLoadCacheEntry::age, 2), 0);
    mips::sh(rdram, entry + TextureLoadCacheEntry::record, index);
    mips::sw(rdram, entry + TextureLoadCacheEntry::block, 0);

    const gpr saved_end = mips::lw(rdram, addr(dl_block_end));
    const gpr scratch_tail = frame.slot(0x2C);
    mips::sw(rdram, addr(dl_head_slot), entry + TextureLoadCacheEntry::block);
    mips::sw(rdram, addr(dl_tail_slot), scratch_tail);
    gpr list = translated::support::call(rdram, ctx, func_80008338, {});
    list = translated::support::call(rdram, ctx, func_8001C104,
                                     {list, index, mode_word, entry + TextureLoadCacheEntry::mode_made});
    write_command(rdram, ctx, routine, list, cmd::end_list());
    mips::sw(rdram, addr(dl_block_end), saved_end);
    mips::sw(rdram, addr(dl_head_slot), addr(dl_main_heads) + parity_offset(rdram));
    mips::sw(rdram, addr(dl_tail_slot), addr(dl_main_tails) + parity_offset(rdram));

    mips::sb(rdram, entry + TextureLoadCacheEntry::mode_after, mips::lbu(rdram, addr(texture_mode_byte)));
    mips::sb(rdram, entry + TextureLoadCacheEntry::alpha_after, mips::lbu(rdram, addr(texture_alpha_compare)));
    mips::sh(rdram, entry + TextureLoadCacheEntry::age, 0);
    mips::sh(rdram, entry + TextureLoadCacheEntry::record, index);
    mips::sw(rdram, entry + TextureLoadCacheEntry::tile, lo32(mode_word) & TextureModeValue::tile_bits);
    ctx->r[mips::v0] = write_command(rdram, ctx, routine, wp,
                                     cmd::call_list(lo32(mips::lw(rdram, entry + TextureLoadCacheEntry::block))));
}

[[gnu::noinline]] void func_8001C4CC(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8001C4CC");
    const char* routine = "func_8001C4CC";
    for (std::uint32_t i = 0; i < record_count(rdram); ++i) mips::sw(rdram, *head_word(rdram, routine, i), 0);
    const gpr pool = mips::lw(rdram, addr(load_cache_pool));
    // Without a pool (the heap had no room for it) every binding is inline.
    if (pool == 0) {
        mips::sw(rdram, addr(load_cache_free), 0);
        return;
    }
    checked(routine, pool, pool_entries * TextureLoadCacheEntry::size);
    for (std::uint32_t i = 0; i < pool_entries; ++i) {
        const gpr e = pool + TextureLoadCacheEntry::size * i;
        mips::sw(rdram, e + TextureLoadCacheEntry::next, i + 1 < pool_entries ? e + TextureLoadCacheEntry::size : 0);
        mips::sw(rdram, e + TextureLoadCacheEntry::previous, i > 0 ? e - TextureLoadCacheEntry::size : 0);
    }
    mips::sw(rdram, addr(load_cache_free), pool);
    (void)ctx;
}

[[gnu::noinline]] void func_8001D82C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8001D82C");
    const char* routine = "func_8001D82C";
    translated::support::Frame frame(rdram, ctx, 0x20, 0x1C);
    const std::uint32_t index = lo32(ctx->r[mips::a0]) & 0xFFFF;
    ctx->r[mips::v0] = 1;
    const std::optional<gpr> head = head_word(rdram, routine, index);
    if (!head) return;
    std::uint64_t steps = 0;
    // Each entry in turn comes off the front of the list.
    for (gpr e = mips::lw(rdram, *head); e != 0; e = mips::lw(rdram, *head)) {
        if (++steps > entry_walk_limit) {
            translated::support::stop(routine, "cached texture-load list runs in a cycle, record", index);
        }
        const gpr next = mips::lw(rdram, field(routine, e, TextureLoadCacheEntry::next, TextureLoadCacheEntry::size));
        translated::support::call(rdram, ctx, func_80012B40, {mips::lw(rdram, e + TextureLoadCacheEntry::block)});
        mips::sw(rdram, *head, next);
        if (next != 0) mips::sw(rdram, field(routine, next, TextureLoadCacheEntry::previous, 4), 0);
        const gpr free_head = mips::lw(rdram, addr(load_cache_free));
        mips::sw(rdram, e + TextureLoadCacheEntry::next, free_head);
        mips::sw(rdram, e + TextureLoadCacheEntry::previous, 0);
        if (free_head != 0) mips::sw(rdram, field(routine, free_head, TextureLoadCacheEntry::previous, 4), e);
        mips::sw(rdram, addr(load_cache_free), e);
    }
    ctx->r[mips::v0] = 1;
}
