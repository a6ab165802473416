// The cached texture-load lists as the block pool sees them: eviction of the
// oldest when the pool runs dry, aging at each frame reset, and entries
// taken for a new cached list.
#include "common/routine_support.h"
#include "display_list/display_list.h"
#include "retrace/retrace.h"

using mips::addr;
using mips::gpr;
using translated::support::checked;
using namespace translated::records;

namespace {

// Checks just the bytes about to be touched: the field's own offset and width, not the whole
// entry. The routine name travels along so that a failed check can be laid to the caller.
gpr entry_field(const char* routine, gpr entry, std::uint32_t field, std::uint32_t width) {
    return checked(routine, entry + field, width);
}

// A result of 0 ends the list, so walkers test for it before they go on.
gpr next_of(std::uint8_t* rdram, const char* routine, gpr entry) {
    return mips::lw(rdram, entry_field(routine, entry, TextureLoadCacheEntry::next, 4));
}

// The head word of list `index`; the array's address comes from RDRAM.
gpr head_word(std::uint8_t* rdram, const char* routine, gpr index) {
    // Heads are 4-byte words, so list 3 has its head 12 bytes into the array.
    return checked(routine, mips::addu(mips::lw(rdram, addr(load_cache_heads)), 4 * index), 4);
}

// More entries than RDRAM holds: a list this long has gone round a cycle.
constexpr std::uint64_t entry_walk_limit = vantor::rdram_usable_size / TextureLoadCacheEntry::size;

// The caller keeps one counter for each list and starts it at 0. The test is strict, so a list of
// exactly the limit still passes and the next step stops.
void count_step(const char* routine, std::uint64_t& steps, gpr list) {
    if (++steps > entry_walk_limit) {
        translated::support::stop(routine, "cached texture-load list runs in a cycle, list", mips::lo32(list));
    }
}

// Takes the entry out of its list (list `index`).
void unlink(std::uint8_t* rdram, const char* routine, gpr entry, gpr index) {
    // Both links are read before either neighbour is written. The entry's own links stay as they
    // were; push_free overwrites them afterwards.
    const gpr next = next_of(rdram, routine, entry);
    const gpr previous = mips::lw(rdram, entry_field(routine, entry, TextureLoadCacheEntry::previous, 4));
    // No previous entry means this one is first, so the head word has to move on. That is why
    // `index` must be the list the entry really is in.
    if (previous == 0) {
        mips::sw(rdram, head_word(rdram, routine, index), next);
    } else {
        mips::sw(rdram, entry_field(routine, previous, TextureLoadCacheEntry::next, 4), next);
    }
    if (next != 0) mips::sw(rdram, entry_field(routine, next, TextureLoadCacheEntry::previous, 4), previous);
}

// The entry must already be out of its list, since both of its links are overwritten here. Its
// block, age and record fields are left alone.
void push_free(std::uint8_t* rdram, const char* routine, gpr entry) {
    const gpr head = mips::lw(rdram, addr(load_cache_free));
    mips::sw(rdram, entry_field(routine, entry, TextureLoadCacheEntry::previous, 4), 0);
    mips::sw(rdram, entry_field(routine, entry, TextureLoadCacheEntry::next, 4), head);
    if (head != 0) mips::sw(rdram, entry_field(routine, head, TextureLoadCacheEntry::previous, 4), entry);
    mips::sw(rdram, addr(load_cache_free), entry);
}

}  // namespace

// Gives up the cached list with the greatest age over all images and returns its block in v0, or 0
// when no entry qualifies. The entry goes to the free list; the block goes to the caller.
[[gnu::noinline]] void func_8001C560(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8001C560");
    const char* routine = "func_8001C560";
    const gpr count = mips::lhu(rdram, addr(texture_image_count));
    gpr best = 0;
    gpr best_age = 0;
    for (gpr i = 0; i < count; ++i) {
        std::uint64_t steps = 0;
        for (gpr e = mips::lw(rdram, head_word(rdram, routine, i)); e != 0; e = next_of(rdram, routine, e)) {
            count_step(routine, steps, i);
            const gpr age = mips::lhu(rdram, entry_field(routine, e, TextureLoadCacheEntry::age, 2));
            // The later of two equal ages wins, and age 0 is never a candidate.
            if (age != 0 && age >= best_age) {
                // Ages met in the order 3, 5, 5, 4 leave the second 5 chosen.
                best = e;
                best_age = age;
            }
        }
    }
    if (best == 0) {
        ctx->r[mips::v0] = 0;
        return;
    }
    // The entry's record field doubles as the index of its list, which the search does not keep.
    unlink(rdram, routine, best, mips::lhu(rdram, entry_field(routine, best, TextureLoadCacheEntry::record, 2)));
    push_free(rdram, routine, best);
    // Still readable after push_free, which changes nothing in the entry but its two links.
    ctx->r[mips::v0] = mips::lw(rdram, entry_field(routine, best, TextureLoadCacheEntry::block, 4));
}

// Adds one to the age of each cached entry, and releases the block of an entry that has already
// reached the release age. With a release age of N, an entry at age 0 is raised to N by N calls
// and released by the next one.
[[gnu::noinline]] void func_8001D964(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8001D964");
    const char* routine = "func_8001D964";
    translated::support::Frame frame(rdram, ctx, 0x28, 0x24);
    const gpr count = mips::lhu(rdram, addr(texture_image_count));
    for (gpr i = 0; i < count; ++i) {
        std::uint64_t steps = 0;
        gpr e = mips::lw(rdram, head_word(rdram, routine, i));
        while (e != 0) {
            count_step(routine, steps, i);
            // Read before the entry can be released: push_free points its next link into the free
            // list, and the walk would carry on there.
            const gpr next = next_of(rdram, routine, e);
            const gpr age_field = entry_field(routine, e, TextureLoadCacheEntry::age, 2);
            const gpr age = mips::lhu(rdram, age_field);
            if (age < load_cache_release_age) {
                mips::sh(rdram, age_field, age + 1);
            } else {
                // The block is handed back first, then the entry is moved to the free list.
                translated::support::call(rdram, ctx, func_80012B40,
                                          {mips::lw(rdram, entry_field(routine, e, TextureLoadCacheEntry::block, 4))});
                unlink(rdram, routine, e, i);
                push_free(rdram, routine, e);
            }
            e = next;
        }
    }
}

// Moves the first free entry to the front of the list named by a0 and returns it in v0, or 0 when
// none is free. Age, block and record are not written here. The record must match the list,
// because func_8001C560 unlinks by it.
[[gnu::noinline]] void func_8001DB30(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8001DB30");
    const char* routine = "func_8001DB30";
    const gpr index = ctx->r[mips::a0] & 0xFFFF;
    const gpr entry = mips::lw(rdram, addr(load_cache_free));
    if (entry == 0) {
        ctx->r[mips::v0] = 0;
        return;
    }
    // Taken before the entry's next link is reused for the image's list.
    const gpr free_next = next_of(rdram, routine, entry);
    mips::sw(rdram, addr(load_cache_free), free_next);
    // A list's first entry has previous 0, which is how unlink recognises it. The entry taken has
    // 0 there already, having been first itself, so it needs no write on becoming the new head.
    if (free_next != 0) mips::sw(rdram, entry_field(routine, free_next, TextureLoadCacheEntry::previous, 4), 0);
    const gpr head = head_word(rdram, routine, index);
    const gpr old = mips::lw(rdram, head);
    mips::sw(rdram, entry_field(routine, entry, TextureLoadCacheEntry::next, 4), old);
    if (old != 0) mips::sw(rdram, entry_field(routine, old, TextureLoadCacheEntry::previous, 4), entry);
    mips::sw(rdram, head, entry);
    ctx->r[mips::v0] = entry;
}
