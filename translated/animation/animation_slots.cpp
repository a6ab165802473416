// The animation slot table: reset, relocation of a loaded set, creation from
// a part tree or a pointer array, freeing, enabling and disabling an
// animation and the durations.
#include <cstdio>
#include <vector>

#include "animation/animation.h"
#include "animation/animation_support.h"

#include "common/routine_support.h"
#include "heap/heap.h"
#include "records/addresses.h"
#include "records/animation.h"
#include "records/model_mesh.h"
#include "halden/console_rdram.h"
#include "halden/fatal.h"

using mips::gpr;
using namespace translated::records;
namespace support = translated::support;

namespace translated::animation {

// Manages a fixed table of animation slots in RDRAM, addressed by handles that start at 1. A
// loaded set must be relocated once by func_8007A610 before a slot is made from it, because the
// later routines read its words as addresses. Creation then runs through func_8007A310, either
// directly with a caller's pointer array or from func_8007A540, which fills an array by walking a
// part tree. The in_use byte decides whether a handle counts, and the routines that take a handle
// test it first. Reads that a set leads to pass through set_record, which ends the process rather
// than touch memory outside RDRAM.
bool slot_in_use(std::uint8_t* rdram, std::uint32_t handle) {
    if (handle < 1 || handle > AnimSlot::count) return false;
    return mips::lbu(rdram, mips::addr(AnimSlot::at(handle) + AnimSlot::in_use)) != 0;
}

gpr set_record(const char* routine, std::uint32_t set, const char* what, std::uint64_t address, std::uint64_t size) {
    // The address comes in as 64 bits so that a base plus an offset or a product arrives
    // unwrapped. Below 0x80000000 this subtraction wraps, but the first test of the condition
    // already rejects that case.
    const std::uint64_t offset = address - 0x80000000ull;
    // Size is compared with the room left after offset, not added to it, so a huge size cannot
    // wrap around the test. A size of 0 passes even at the very end of RDRAM.
    if (address < 0x80000000ull || offset > vantor::console_rdram_size || size > vantor::console_rdram_size - offset) {
        std::printf("[aesk] %s: animation set at 0x%08X: %s outside RDRAM at 0x%08llX\n", routine, set, what,
                    static_cast<unsigned long long>(address));
        std::fflush(stdout);
        vantor::fatal_end(1);
    }
    return mips::addr(static_cast<std::uint32_t>(address));
}

std::uint32_t animation_count(std::uint8_t* rdram, const char* routine, std::uint32_t set) {
    const gpr header = set_record(routine, set, "the header", set, AnimSet::header_size);
    const std::uint32_t n = mips::load_u32(rdram, header + AnimSet::animation_count);
    // An empty set may have no table at all, so its pointer is not looked at. The product is 64
    // bits wide: 0x40000000 entries of any size divisible by four would come out as 0 in 32 bits
    // and pass.
    if (n != 0) set_record(routine, set, "the entry table", mips::load_u32(rdram, header + AnimSet::entries),
                           std::uint64_t{n} * AnimEntry::size);
    return n;
}

gpr entry_of(std::uint8_t* rdram, const char* routine, std::uint32_t set, std::uint32_t k) {
    // The header is read here without a check, so a caller must have checked it first. k is not
    // compared with the animation count either; set_record only makes sure that the entry lies in
    // RDRAM.
    const std::uint32_t table = mips::load_u32(rdram, mips::addr(set) + AnimSet::entries);
    return set_record(routine, set, "an entry", std::uint64_t{table} + std::uint64_t{k} * AnimEntry::size, AnimEntry::size);
}

// Takes the smaller of the animation's track count and the slot's part count, since track states
// are allocated per part of the slot. With 5 tracks and 2 parts the answer is 2.
std::uint32_t driven_tracks(std::uint8_t* rdram, const char* routine, std::uint32_t slot, std::uint32_t k) {
    const std::uint32_t set = mips::load_u32(rdram, mips::addr(slot + AnimSlot::set));
    const std::uint32_t tracks = mips::load_u16(rdram, entry_of(rdram, routine, set, k) + AnimEntry::track_count);
    // Read as signed so that a negative count ends as 0 tracks; as unsigned it would exceed every
    // 16-bit track count and lift the limit.
    const std::int32_t parts = static_cast<std::int32_t>(mips::load_u32(rdram, mips::addr(slot + AnimSlot::part_count)));
    if (parts <= 0) return 0;
    return tracks < static_cast<std::uint32_t>(parts) ? tracks : static_cast<std::uint32_t>(parts);
}

}  // namespace translated::animation

namespace {

using namespace translated::animation;

// The bound the tree walk keeps: the end of the pointer array it fills and
// the deepest link it follows. Creation sets it for its own walk; a walk
// started on its own gets the largest array a slot can own.
struct WalkBound {
    // Tells func_8007A4D8 that func_8007A540 started the walk. It then takes its limits from here
    // and leaves the reporting to the creation.
    bool set = false;
    // First address past the pointer array, so a cursor equal to it means the array is full.
    std::uint32_t end = 0;
    std::uint32_t depth = 0;
    // Carries the walk's result back to func_8007A540, because the call itself passes nothing but
    // registers.
    bool stopped = false;
};
// Left at its defaults outside func_8007A540, which fills it before its walks and resets it after
// them. A bound left behind would limit a later stand-alone walk to an array that is no longer its
// own.
thread_local WalkBound walk_bound;

std::uint32_t slot_word(std::uint8_t* rdram, std::uint32_t slot, std::uint32_t field) {
    return mips::load_u32(rdram, mips::addr(slot + field));
}
void set_slot_word(std::uint8_t* rdram, std::uint32_t slot, std::uint32_t field, std::uint32_t value) {
    mips::store_u32(rdram, mips::addr(slot + field), value);
}

void free_block(std::uint8_t* rdram, RegisterContext* ctx, std::uint32_t block) {
    support::call(rdram, ctx, func_8000227C, {mips::sx32(block)});
}

// The slot's state arrays, each one checked to lie in RDRAM.
gpr state_of(std::uint8_t* rdram, const char* routine, std::uint32_t slot, std::uint32_t k) {
    // The set is fetched for the message alone. k is not held against the animation count here, so
    // callers keep it below that count.
    const std::uint32_t set = slot_word(rdram, slot, AnimSlot::set);
    const std::uint64_t at = std::uint64_t{slot_word(rdram, slot, AnimSlot::states)} + std::uint64_t{k} * AnimState::size;
    return set_record(routine, set, "an animation state", at, AnimState::size);
}

// Forgets the slot's pointers without freeing anything, so the blocks must have gone back to the
// heap before this runs.
void clear_slot(std::uint8_t* rdram, std::uint32_t slot) {
    set_slot_word(rdram, slot, AnimSlot::parts, 0);
    set_slot_word(rdram, slot, AnimSlot::part_count, 0);
    set_slot_word(rdram, slot, AnimSlot::set, 0);
    set_slot_word(rdram, slot, AnimSlot::states, 0);
    mips::sb(rdram, mips::addr(slot + AnimSlot::in_use), 0);
    mips::sb(rdram, mips::addr(slot + AnimSlot::owns_parts), 0);
}

}  // namespace

// Marks the whole table free without giving any heap block back, unlike func_8007A73C. The states
// and owns_parts fields keep their old values, which does no harm: they are read for slots in use,
// and func_8007A310 writes both when it makes one.
[[gnu::noinline]] void func_8007A2B0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8007A2B0");
    for (std::uint32_t h = 1; h <= AnimSlot::count; ++h) {
        const std::uint32_t slot = AnimSlot::at(h);
        set_slot_word(rdram, slot, AnimSlot::parts, 0);
        set_slot_word(rdram, slot, AnimSlot::part_count, 0);
        set_slot_word(rdram, slot, AnimSlot::set, 0);
        mips::sb(rdram, mips::addr(slot + AnimSlot::in_use), 0);
    }
    ctx->r[mips::v0] = 1;
}

// Turns the offsets of a loaded set into addresses by adding the set's own base, so offset 8 in a
// set at 0x80600000 becomes 0x80600008. It must run once per load: on a second run the stored
// addresses are taken for offsets, and their sums fall outside RDRAM and stop it.
[[gnu::noinline]] void func_8007A610(std::uint8_t* rdram, RegisterContext* ctx) {
    constexpr const char* routine = "func_8007A610";
    mips::prologue(routine);
    const std::uint32_t base = mips::lo32(ctx->r[mips::a0]);
    const gpr header = set_record(routine, base, "the header", base, AnimSet::header_size);
    const std::uint32_t table_offset = mips::load_u32(rdram, header + AnimSet::entries);
    // Without an entry table there is nothing to place, and the set stays as loaded whatever its
    // count says.
    if (table_offset == 0) return;
    const std::uint32_t n = mips::load_u32(rdram, header + AnimSet::animation_count);
    // The sum stays in 64 bits. From base 0x80600000 an offset of 0xFFFFFFF0 would wrap to
    // 0x805FFFF0 in 32 bits and look valid; here it is 0x1805FFFF0 and is refused.
    const auto placed = [&](std::uint32_t offset) { return std::uint64_t{base} + offset; };

    // Every record the offsets lead to is checked before the first word
    // changes: a set that stops is left as it was loaded.
    const gpr table = set_record(routine, base, "the entry table", placed(table_offset), std::uint64_t{n} * AnimEntry::size);
    // Runs in step with key_sizes: element a of both describes the same array. A new array needs
    // an entry in each and a higher limit in the checking loop below.
    constexpr std::uint32_t arrays[] = {AnimTrack::times, AnimTrack::pivots, AnimTrack::scales, AnimTrack::rotations,
                                        AnimTrack::translations};
    constexpr std::uint32_t key_sizes[] = {2, AnimTrack::vector_key_size, AnimTrack::vector_key_size,
                                           AnimTrack::rotation_key_size, AnimTrack::vector_key_size};
    for (std::uint32_t k = 0; k < n; ++k) {
        const gpr entry = table + AnimEntry::size * k;
        const std::uint32_t tracks_offset = mips::load_u32(rdram, entry + AnimEntry::tracks);
        if (tracks_offset == 0) continue;
        const std::uint32_t count = mips::load_u16(rdram, entry + AnimEntry::track_count);
        const gpr tracks = set_record(routine, base, "a track array", placed(tracks_offset), std::uint64_t{count} * AnimTrack::size);
        for (std::uint32_t j = 0; j < count; ++j) {
            const gpr track = tracks + AnimTrack::size * j;
            const std::int32_t keys = static_cast<std::int32_t>(mips::load_u32(rdram, track + AnimTrack::key_count));
            // Tested before the count is widened to unsigned, where -4 would turn into an enormous
            // size and be reported as a key array outside RDRAM instead of as a bad count.
            if (keys < 0) {
                std::printf("[aesk] %s: animation set at 0x%08X: track %u of animation %u has a key count of %d\n", routine,
                            base, j, k, keys);
                std::fflush(stdout);
                vantor::fatal_end(1);
            }
            for (int a = 0; a < 5; ++a) {
                const std::uint32_t offset = mips::load_u32(rdram, track + arrays[a]);
                // An offset of 0 stands for an absent array, so it is neither checked here nor
                // moved in the second pass.
                if (offset != 0) set_record(routine, base, "a key array", placed(offset), std::uint64_t(keys) * key_sizes[a]);
            }
        }
    }

    // The first write of the routine. Nothing after it can stop, so a set is relocated as a whole
    // or not at all.
    mips::store_u32(rdram, header + AnimSet::entries, base + table_offset);
    for (std::uint32_t k = 0; k < n; ++k) {
        const gpr entry = table + AnimEntry::size * k;
        const std::uint32_t tracks_offset = mips::load_u32(rdram, entry + AnimEntry::tracks);
        // Skips the same entries as the checking pass did; the two conditions have to stay alike,
        // or unchecked words would be written.
        if (tracks_offset == 0) continue;
        mips::store_u32(rdram, entry + AnimEntry::tracks, base + tracks_offset);
        const gpr tracks = mips::addr(base + tracks_offset);
        const std::uint32_t count = mips::load_u16(rdram, entry + AnimEntry::track_count);
        for (std::uint32_t j = 0; j < count; ++j) {
            for (std::uint32_t field : arrays) {
                const gpr word = tracks + AnimTrack::size * j + field;
                const std::uint32_t offset = mips::load_u32(rdram, word);
                // A 0 has to stay 0, because base + 0 would make an absent array look like one
                // that starts at the set's header.
                if (offset != 0) mips::store_u32(rdram, word, base + offset);
            }
        }
    }
}

// Makes a slot from a pointer array (a0), a relocated set (a1) and a part count (a2), and answers
// its handle, or 0 when the table is full or the heap runs dry. The slot gets one state per
// animation, each with its own block of track states. The pointer array stays the caller's.
[[gnu::noinline]] void func_8007A310(std::uint8_t* rdram, RegisterContext* ctx) {
    constexpr const char* routine = "func_8007A310";
    mips::prologue(routine);
    support::Frame frame(rdram, ctx, 0x30, 0x2C);
    const std::uint32_t parts = mips::lo32(ctx->r[mips::a0]);
    const std::uint32_t set = mips::lo32(ctx->r[mips::a1]);
    const std::int32_t part_count = static_cast<std::int32_t>(mips::lo32(ctx->r[mips::a2]));

    // Finds the lowest free handle, so a freed slot is the first to be used again.
    std::uint32_t h = 1;
    while (h <= AnimSlot::count && slot_in_use(rdram, h)) ++h;
    // A full table also puts -1 in v1, which the heap failures below do not do.
    if (h > AnimSlot::count) {
        ctx->r[mips::v0] = 0;
        ctx->r[mips::v1] = -1;
        return;
    }
    // The sign is tested first, because the cast would otherwise be applied to a negative count. A
    // count of 0 is accepted.
    if (part_count < 0 || static_cast<std::uint32_t>(part_count) > longest_part_array) {
        std::printf("[aesk] %s: animation set at 0x%08X: a part count of %d is more than a slot holds\n", routine, set,
                    part_count);
        std::fflush(stdout);
        vantor::fatal_end(1);
    }
    // Checked before any slot word changes, so a spoiled set stops with the slot untouched and n
    // is backed by a table that fits in RDRAM.
    const std::uint32_t n = animation_count(rdram, routine, set);
    const std::uint32_t slot = AnimSlot::at(h);
    // These words go in while in_use is still 0, so the slot does not count as taken until its
    // state array exists.
    set_slot_word(rdram, slot, AnimSlot::parts, parts);
    set_slot_word(rdram, slot, AnimSlot::part_count, static_cast<std::uint32_t>(part_count));
    set_slot_word(rdram, slot, AnimSlot::set, set);

    // A heap that runs dry gives back what this creation took and leaves
    // the slot free: the game would write through the 0.
    const std::uint32_t states_size = n * AnimState::size;
    const std::uint32_t states = mips::lo32(support::call(rdram, ctx, func_800020C0, {mips::sx32(states_size), 0}));
    if (!support::allocated(routine, mips::sx32(states), states_size)) {
        clear_slot(rdram, slot);
        ctx->r[mips::v0] = 0;
        return;
    }
    set_slot_word(rdram, slot, AnimSlot::states, states);
    // From here on the handle counts as valid, so a failure in the loop below has to clear the
    // slot again.
    mips::sb(rdram, mips::addr(slot + AnimSlot::in_use), 1);
    // Assumes a borrowed array; func_8007A540 raises the byte afterwards for the array it
    // allocated itself.
    mips::sb(rdram, mips::addr(slot + AnimSlot::owns_parts), 0);

    const float first_duration = support::image_float(rdram, AnimationConstants::first_duration);
    // Sized by the slot's parts, not by any animation's track count, which is why driven_tracks
    // cuts the tracks to the part count.
    const std::uint32_t tracks_size = static_cast<std::uint32_t>(part_count) * TrackState::size;
    for (std::uint32_t k = 0; k < n; ++k) {
        const gpr state = mips::addr(states + AnimState::size * k);
        support::store_float(rdram, state + AnimState::time, 0.0f);
        support::store_float(rdram, state + AnimState::duration, first_duration);
        mips::sb(rdram, state + AnimState::flags, 0);
        const std::uint32_t tracks = mips::lo32(support::call(rdram, ctx, func_800020C0, {mips::sx32(tracks_size), 0}));
        if (!support::allocated(routine, mips::sx32(tracks), tracks_size)) {
            // Only the blocks before k were obtained; the remaining states hold no usable track
            // pointer. A failure at k = 2 frees the blocks of 0 and 1. The state array goes last,
            // since those pointers are read out of it.
            for (std::uint32_t done = 0; done < k; ++done)
                free_block(rdram, ctx, mips::load_u32(rdram, mips::addr(states + AnimState::size * done + AnimState::tracks)));
            free_block(rdram, ctx, states);
            clear_slot(rdram, slot);
            ctx->r[mips::v0] = 0;
            return;
        }
        mips::store_u32(rdram, state + AnimState::tracks, tracks);
        // Every track starts at its first key: an evaluation before the
        // first seek then reads no heap left-overs as key indexes.
        for (std::uint32_t j = 0; j < static_cast<std::uint32_t>(part_count); ++j) {
            mips::store_u32(rdram, mips::addr(tracks + TrackState::size * j + TrackState::key), 0);
            support::store_float(rdram, mips::addr(tracks + TrackState::size * j + TrackState::fraction), 0.0f);
        }
    }
    ctx->r[mips::v0] = h;
}

// Writes the matrix address of the part in a0, and of all parts reached through its child and next
// links, to the array at anim_walk_cursor. The cursor lives in RDRAM and moves on by 4 per part,
// so a second call continues where the first ended.
[[gnu::noinline]] void func_8007A4D8(std::uint8_t* rdram, RegisterContext* ctx) {
    constexpr const char* routine = "func_8007A4D8";
    mips::prologue(routine);
    support::Frame frame(ctx, 0x20);
    std::uint32_t cursor = support::load(rdram, anim_walk_cursor);
    const bool own_walk = !walk_bound.set;
    // A walk on its own has room for 65535 pointers, so it ends 0x3FFFC bytes past the cursor it
    // started with.
    const std::uint32_t end = own_walk ? cursor + 4 * longest_part_array : walk_bound.end;
    const std::uint32_t deepest = own_walk ? longest_part_array : walk_bound.depth;

    // Depth first, the child's subtree before the next part's, as the
    // game's recursion goes; the stack of the walk is the host's own heap.
    struct Pending {
        std::uint32_t part, depth;
    };
    // Depth counts links of both kinds: the third part in a row of siblings has depth 3, just like
    // a grandchild.
    std::vector<Pending> pending{{mips::lo32(ctx->r[mips::a0]), 1}};
    bool stopped = false;
    while (!pending.empty()) {
        const Pending at = pending.back();
        pending.pop_back();
        // Tested when a further part comes up, before it is read or stored. A tree that exactly
        // fills the array therefore empties the list and does not count as stopped. Loops are not
        // recognised as such; they simply use up the array.
        if (cursor >= end || at.depth > deepest) {
            stopped = true;
            break;
        }
        const gpr part = support::checked(routine, mips::addr(at.part), ModelNode::first_child + 4);
        // Stores the address of the matrix inside the part, not a copy, so the parts must stay in
        // place while the array is used.
        mips::store_u32(rdram, support::checked(routine, mips::addr(cursor), 4), at.part + ModelNode::matrix);
        cursor += 4;
        const std::uint32_t next = mips::load_u32(rdram, part + ModelNode::next);
        const std::uint32_t child = mips::load_u32(rdram, part + ModelNode::first_child);
        // The next part is pushed before the child because the last one pushed is taken first. For
        // a part with child C and next N, C and its whole subtree are written before N.
        if (next != 0) pending.push_back({next, at.depth + 1});
        if (child != 0) pending.push_back({child, at.depth + 1});
    }
    // Written back on a stopped walk as well, since func_8007A540 works out the number of parts
    // from it.
    support::store(rdram, anim_walk_cursor, cursor);
    if (own_walk && stopped) {
        std::printf("[aesk] %s: the part tree at 0x%08X has more than %u parts or loops; the walk stops there\n", routine,
                    mips::lo32(ctx->r[mips::a0]), longest_part_array);
        std::fflush(stdout);
    }
    // Keeps a stop from the first of the creation's two walks even if the second one would finish.
    if (!own_walk) walk_bound.stopped = walk_bound.stopped || stopped;
}

// Makes a slot from a tree root (a0) and a relocated set (a1). It allocates a pointer array, fills
// it with the root and the walks from its two links, then passes it to func_8007A310 and marks the
// slot as its owner. It answers the handle, or 0 when an allocation or the creation fails.
[[gnu::noinline]] void func_8007A540(std::uint8_t* rdram, RegisterContext* ctx) {
    constexpr const char* routine = "func_8007A540";
    mips::prologue(routine);
    support::Frame frame(rdram, ctx, 0x28, 0x24);
    const std::uint32_t root = mips::lo32(ctx->r[mips::a0]);
    const std::uint32_t set = mips::lo32(ctx->r[mips::a1]);
    // Needed before entry_of, which reads the table pointer from the header without a check of its
    // own.
    set_record(routine, set, "the header", set, AnimSet::header_size);
    // The track count of animation 0 sets the array's size for the whole slot, whatever the other
    // animations have.
    const std::uint32_t tracks = mips::load_u16(rdram, entry_of(rdram, routine, set, 0) + AnimEntry::track_count);

    const std::uint32_t size = tracks * 4;
    const std::uint32_t parts = mips::lo32(support::call(rdram, ctx, func_800020C0, {mips::sx32(size), 0}));
    if (!support::allocated(routine, mips::sx32(parts), size)) {
        ctx->r[mips::v0] = 0;
        return;
    }
    const gpr root_part = support::checked(routine, mips::addr(root), ModelNode::first_child + 4);
    std::uint32_t written = 0;
    // With no tracks there is no room even for the root, so the tree counts as cut and the slot
    // gets 0 parts.
    bool stopped = tracks == 0;
    if (tracks != 0) {
        // The root takes the first element here, and the cursor starts at the second. Going
        // through the child and then the next link keeps the order a walk from the root would
        // give.
        mips::store_u32(rdram, mips::addr(parts), root + ModelNode::matrix);
        support::store(rdram, anim_walk_cursor, parts + 4);
        // The end is exclusive: with 3 tracks it is parts + 12, and the root has already taken the
        // first of the three.
        walk_bound = {true, parts + size, tracks, false};
        for (std::uint32_t link : {ModelNode::first_child, ModelNode::next}) {
            const std::uint32_t linked = mips::load_u32(rdram, root_part + link);
            if (linked != 0) support::call(rdram, ctx, func_8007A4D8, {mips::sx32(linked)});
        }
        stopped = walk_bound.stopped;
        walk_bound = {};
        // The cursor's distance from the start gives the pointers written, root included: 12 bytes
        // make 3 parts.
        written = (support::load(rdram, anim_walk_cursor) - parts) / 4;
    }
    // The slot drives only the parts the walk found, so a tree smaller
    // than the track count leaves no pointer unwritten.
    if (stopped)
        std::printf("[aesk] %s: the part tree at 0x%08X has more parts than the %u tracks of animation set 0x%08X, or loops; "
                    "the first %u are animated\n", routine, root, tracks, set, written);
    else if (written < tracks)
        std::printf("[aesk] %s: the part tree at 0x%08X has %u parts for the %u tracks of animation set 0x%08X\n", routine,
                    root, written, tracks, set);
    std::fflush(stdout);

    // Passes the number written rather than the track count, so the slot never reaches the
    // unfilled rest of the array.
    const std::uint32_t h = mips::lo32(support::call(rdram, ctx, func_8007A310, {mips::sx32(parts), mips::sx32(set), written}));
    // No slot took over the array, so it is given back here; func_8007A310 has already undone its
    // own allocations.
    if (h == 0) {
        free_block(rdram, ctx, parts);
        ctx->r[mips::v0] = 0;
        return;
    }
    // Has to follow the creation, which writes 0 to this byte. With it set, func_8007A73C frees
    // the array along with the slot.
    mips::sb(rdram, mips::addr(AnimSlot::at(h) + AnimSlot::owns_parts), 1);
    ctx->r[mips::v0] = h;
}

// Gives back the track blocks, then the state array that holds their pointers, then the pointer
// array if the slot owns it. Freeing the states earlier would mean reading pointers from a freed
// block.
[[gnu::noinline]] void func_8007A73C(std::uint8_t* rdram, RegisterContext* ctx) {
    constexpr const char* routine = "func_8007A73C";
    mips::prologue(routine);
    support::Frame frame(rdram, ctx, 0x28, 0x24);
    const std::uint32_t h = mips::lo32(ctx->r[mips::a0]);
    // A free slot has nothing left to give back: freeing it twice would
    // free the old arrays again.
    if (!slot_in_use(rdram, h)) return;
    const std::uint32_t slot = AnimSlot::at(h);
    const std::uint32_t set = slot_word(rdram, slot, AnimSlot::set);
    // The count is read from the set again, not kept in the slot, so the set must stay in place
    // and unchanged until its slots are freed.
    const std::uint32_t n = animation_count(rdram, routine, set);
    for (std::uint32_t k = 0; k < n; ++k)
        free_block(rdram, ctx, mips::load_u32(rdram, state_of(rdram, routine, slot, k) + AnimState::tracks));
    free_block(rdram, ctx, slot_word(rdram, slot, AnimSlot::states));
    if (mips::lbu(rdram, mips::addr(slot + AnimSlot::owns_parts)) != 0)
        free_block(rdram, ctx, slot_word(rdram, slot, AnimSlot::parts));
    clear_slot(rdram, slot);
}

// Enables animation a1 of slot a0 and answers a handle that packs both numbers, for func_8007A8E0
// to take.
[[gnu::noinline]] void func_8007A858(std::uint8_t* rdram, RegisterContext* ctx) {
    constexpr const char* routine = "func_8007A858";
    mips::prologue(routine);
    const std::uint32_t h = mips::lo32(ctx->r[mips::a0]);
    const std::uint32_t k = mips::lo32(ctx->r[mips::a1]);
    // Set up front so that each early return below answers 0, meaning nothing was enabled.
    ctx->r[mips::v0] = 0;
    if (!slot_in_use(rdram, h)) return;
    const std::uint32_t slot = AnimSlot::at(h);
    // The state array holds the set's animations alone, and the handle
    // keeps 16 bits of the index.
    if (k >= animation_count(rdram, routine, slot_word(rdram, slot, AnimSlot::set)) || k > 0xFFFF) return;
    const gpr flags = state_of(rdram, routine, slot, k) + AnimState::flags;
    // Adds the one bit and keeps the others, while func_8007A8E0 clears the whole byte.
    mips::sb(rdram, flags, mips::lbu(rdram, flags) | AnimState::enabled);
    ctx->r[mips::v0] = AnimStateHandle::of(h, k).value;
}

// Takes the packed handle from func_8007A858, not a slot handle. Both halves are checked again,
// since the slot may have been freed in the meantime. Time and duration keep their values.
[[gnu::noinline]] void func_8007A8E0(std::uint8_t* rdram, RegisterContext* ctx) {
    constexpr const char* routine = "func_8007A8E0";
    mips::prologue(routine);
    const AnimStateHandle handle{mips::lo32(ctx->r[mips::a0])};
    if (!slot_in_use(rdram, handle.slot())) return;
    const std::uint32_t slot = AnimSlot::at(handle.slot());
    if (handle.animation() >= animation_count(rdram, routine, slot_word(rdram, slot, AnimSlot::set))) return;
    mips::sb(rdram, state_of(rdram, routine, slot, handle.animation()) + AnimState::flags, 0);
}

// Replaces the duration of every animation in the slot, enabled or not. a1 holds the bits of a
// float and is stored unconverted: 3.0f arrives as 0x40400000.
[[gnu::noinline]] void func_8007AC98(std::uint8_t* rdram, RegisterContext* ctx) {
    constexpr const char* routine = "func_8007AC98";
    mips::prologue(routine);
    const std::uint32_t h = mips::lo32(ctx->r[mips::a0]);
    if (!slot_in_use(rdram, h)) return;
    const std::uint32_t slot = AnimSlot::at(h);
    const std::uint32_t n = animation_count(rdram, routine, slot_word(rdram, slot, AnimSlot::set));
    for (std::uint32_t k = 0; k < n; ++k)
        mips::store_u32(rdram, state_of(rdram, routine, slot, k) + AnimState::duration, mips::lo32(ctx->r[mips::a1]));
}
