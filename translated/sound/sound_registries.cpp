// The registries a sound bank announces its data in: sorted arrays with
// reference counts (the macros behind a bucket index), and the effect
// tables, searched in the order they were added.
#include "audio_driver/audio_driver.h"
#include "sound/sound.h"
#include "sound/sound_support.h"

using mips::addr;
using mips::gpr;
using translated::records::EffectEntry;
using translated::records::SoundRegistries;
using translated::records::SoundSampleDescriptor;
namespace support = translated::support;
namespace sound = translated::sound;
using sound::put16;
using sound::put32;
using sound::u16_at;
using sound::u32_at;

namespace {

// One sorted registry: where its count and entries lie and the entry layout.
struct Sorted {
    // count and entries are addresses in the game's image: count that of a 32-bit word, entries
    // that of the array's first entry. The other three are byte figures: the entry size, and the
    // offsets of the 16-bit id and reference count inside an entry.
    std::uint32_t count, entries, size, id, references;
};
// Sample entries carry a second payload word beside the address, so they have their own size and
// their own offsets for id and reference count.
constexpr Sorted samples{SoundRegistries::sample_count, SoundRegistries::sample_entries, SoundRegistries::sample_size,
                         SoundRegistries::sample_id, SoundRegistries::sample_references};
// Curves and key maps share the plain layout: an address word, an id and a reference count. Only
// the places of their counts and arrays differ.
constexpr Sorted curves{SoundRegistries::curve_count, SoundRegistries::curve_entries, SoundRegistries::plain_size,
                        SoundRegistries::plain_id, SoundRegistries::plain_references};
constexpr Sorted key_maps{SoundRegistries::key_map_count, SoundRegistries::key_map_entries,
                          SoundRegistries::plain_size, SoundRegistries::plain_id, SoundRegistries::plain_references};
// A layer entry keeps its id where plain entries do, but also stores a number of layers, hence its
// own size and reference offset.
constexpr Sorted layers{SoundRegistries::layer_count, SoundRegistries::layer_entries, SoundRegistries::layer_size,
                        SoundRegistries::plain_id, SoundRegistries::layer_references};

using translated::records::SoundRoutines;
// The comparators are addresses of game routines, not functions of this program; search hands them
// on as numbers. Each must read the id at the offset its registry's layout uses.
constexpr std::uint32_t macro_comparator = SoundRoutines::macro_comparator;
constexpr std::uint32_t sample_comparator = SoundRoutines::sample_comparator;
constexpr std::uint32_t plain_comparator = SoundRoutines::plain_comparator;
constexpr std::uint32_t layer_comparator = SoundRoutines::layer_comparator;
constexpr std::uint32_t effect_comparator = SoundRoutines::effect_comparator;

// A count word as the registry keeps it; a stored count outside the array
// is a broken registry, never a reason to run past it.
std::uint32_t count_of(std::uint8_t* rdram, std::uint32_t at, std::uint32_t capacity, const char* routine) {
    // A count equal to the capacity passes, since a full registry is valid for lookups and
    // removals. Adding tests for a free slot itself.
    const std::uint32_t count = u32_at(rdram, addr(at));
    if (count > capacity) support::stop(routine, "registry count", count);
    return count;
}

// The index is not checked here. Insertion also uses it with index equal to count, the first
// unused slot.
gpr entry_at(const Sorted& r, std::uint32_t index) { return addr(r.entries + r.size * index); }

// Moves entries [from, count) one place up (from the last down) or down.
void move_up(std::uint8_t* rdram, std::uint32_t entries, std::uint32_t size, std::uint32_t from, std::uint32_t count) {
    // Going from the last entry down copies each one before its slot is overwritten. With from 1
    // and count 3, entry 2 goes to 3, then 1 to 2; slot 1 keeps its old bytes until the caller
    // writes it. Slot count is written, so the caller must have made sure that count is below the
    // capacity. With from equal to count nothing moves.
    for (std::uint32_t i = count; i > from; --i)
        for (std::uint32_t b = 0; b < size; b += 2)
            put16(rdram, addr(entries + size * i + b), u16_at(rdram, addr(entries + size * (i - 1) + b)));
}
// Closes the gap at index at. With at 1 and count 4, entry 2 goes to 1 and 3 to 2. The old last
// slot keeps its bytes, which drop out of use once the caller stores the lowered count.
void move_down(std::uint8_t* rdram, std::uint32_t entries, std::uint32_t size, std::uint32_t at, std::uint32_t count) {
    // Written as i + 1 < count rather than i < count - 1, which would wrap to a huge bound for a
    // count of 0.
    for (std::uint32_t i = at; i + 1 < count; ++i)
        for (std::uint32_t b = 0; b < size; b += 2)
            put16(rdram, addr(entries + size * i + b), u16_at(rdram, addr(entries + size * (i + 1) + b)));
}

// The first index whose key is not below id.
std::uint32_t lower_bound(std::uint8_t* rdram, const Sorted& r, std::uint32_t count, std::uint32_t id) {
    // A plain scan from the front, which relies on the ids being in ascending order. For ids 3, 7,
    // 9 an id of 8 gives 2 and an id of 10 gives 3.
    std::uint32_t e = 0;
    while (e < count && u16_at(rdram, entry_at(r, e) + r.id) < id) ++e;
    // May equal count when every id is lower, so callers test e < count before reading the entry,
    // and then compare its id, because the entry found may have a higher one.
    return e;
}

// Adds id, or raises its count; fill writes the new entry's payload. v0 1
// for a new entry.
template <typename Fill>
void add_sorted(std::uint8_t* rdram, RegisterContext* ctx, const Sorted& r, const char* routine, Fill fill) {
    // Ids are halfwords in the entries, so the upper half of a0 is dropped before comparing:
    // 0x10005 is treated as id 5.
    const std::uint32_t id = mips::lo32(ctx->r[mips::a0]) & 0xFFFF;
    support::Frame frame(rdram, ctx, 32, 16);
    // Kept in a local and put in v0 only after the locked block, so nothing done through ctx in
    // between, such as a call made by fill, can replace the answer.
    gpr result = 0;
    {
        sound::AudioLock lock(rdram, ctx);
        const std::uint32_t count = count_of(rdram, r.count, SoundRegistries::capacity, routine);
        const std::uint32_t e = lower_bound(rdram, r, count, id);
        // An id already present keeps the payload of its first add: fill is not run, the new
        // payload is ignored and v0 stays 0.
        if (e < count && u16_at(rdram, entry_at(r, e) + r.id) == id) {
            const gpr refs = entry_at(r, e) + r.references;
            put16(rdram, refs, u16_at(rdram, refs) + 1);
        } else if (count < SoundRegistries::capacity) {
            // With ids 3, 7, 9 and a new id 8, e is 2: 9 moves to slot 3 and 8 takes slot 2, so
            // the array stays sorted for the binary search.
            move_up(rdram, r.entries, r.size, e, count);
            // The slot still holds the bytes of an earlier entry here, so fill has to write each
            // payload field. Id and reference count are written after it, and the registry's count
            // last, when the entry is complete.
            fill(entry_at(r, e));
            put16(rdram, entry_at(r, e) + r.id, id);
            put16(rdram, entry_at(r, e) + r.references, 1);
            put32(rdram, addr(r.count), count + 1);
            result = 1;
        }
    }
    // 0 stands both for a raised reference count and for a full registry that took nothing; the
    // caller can't tell the two apart from v0.
    ctx->r[mips::v0] = result;
}

// Lowers id's count and takes it out at 0; taken is told the entry first.
template <typename Taken>
void remove_sorted(std::uint8_t* rdram, RegisterContext* ctx, const Sorted& r, const char* routine, Taken taken) {
    // Mirrors add_sorted: an id added three times has to be removed three times before its entry
    // goes. v0 is 1 only for the removal that takes the entry out, and 0 while references remain
    // or when the id is unknown.
    const std::uint32_t id = mips::lo32(ctx->r[mips::a0]) & 0xFFFF;
    support::Frame frame(rdram, ctx, 32, 16);
    gpr result = 0;
    {
        sound::AudioLock lock(rdram, ctx);
        const std::uint32_t count = count_of(rdram, r.count, SoundRegistries::capacity, routine);
        const std::uint32_t e = lower_bound(rdram, r, count, id);
        if (e < count && u16_at(rdram, entry_at(r, e) + r.id) == id) {
            const gpr refs = entry_at(r, e) + r.references;
            const std::uint32_t left = (u16_at(rdram, refs) - 1) & 0xFFFF;
            put16(rdram, refs, left);
            if (left == 0) {
                // Has to come before move_down, which copies the next entry over this slot;
                // afterwards the removed payload could no longer be read here.
                taken(entry_at(r, e));
                move_down(rdram, r.entries, r.size, e, count);
                put32(rdram, addr(r.count), count - 1);
                result = 1;
            }
        }
    }
    ctx->r[mips::v0] = result;
}

// The binary search of the registry's entries for the key record's id; the
// found entry's address, 0 for none.
gpr search(std::uint8_t* rdram, RegisterContext* ctx, std::uint32_t key, std::uint32_t key_offset, std::uint32_t id,
           gpr entries, std::uint32_t count, std::uint32_t size, std::uint32_t comparator) {
    // The id is written at the same offset as in the entries, because the comparator reads key and
    // element alike. The entries must be in ascending id order for the binary search to find them.
    put16(rdram, addr(key + key_offset), id);
    return support::call(rdram, ctx, func_80086FBC, {addr(key), entries, count, size}, {comparator});
}

// Finds id in a plain registry; v0 the entry's address word, 0 for none.
void find_sorted(std::uint8_t* rdram, RegisterContext* ctx, const Sorted& r, std::uint32_t key, std::uint32_t found,
                 std::uint32_t comparator, const char* routine) {
    const std::uint32_t id = mips::lo32(ctx->r[mips::a0]) & 0xFFFF;
    support::Frame frame(rdram, ctx, 32, 28);
    const std::uint32_t count = count_of(rdram, r.count, SoundRegistries::capacity, routine);
    const gpr entry = search(rdram, ctx, key, r.id, id, addr(r.entries), count, r.size, comparator);
    // Stored on a miss too, as 0, so the found word reflects the latest lookup in this registry.
    put32(rdram, addr(found), mips::lo32(entry));
    // v0 is the payload address, not the entry's. A miss gives 0 without reading through the null
    // entry.
    ctx->r[mips::v0] = entry == 0 ? 0 : mips::lw(rdram, entry + SoundRegistries::entry_address);
}

// The macro bucket of an id; ids from 32768 up lie past the 512 buckets.
bool macro_id_valid(std::uint32_t id) { return id / 64 < SoundRegistries::macro_bucket_count; }
// b has to be below macro_bucket_count, which macro_id_valid ensures for id / 64. The record holds
// the index of the bucket's first entry and its number of entries.
gpr bucket_at(std::uint32_t b) { return addr(SoundRegistries::macro_buckets + SoundRegistries::bucket_size * b); }
// The index counts through the one array shared by all buckets, not within a bucket.
gpr macro_entry(std::uint32_t index) { return addr(SoundRegistries::macro_entries + SoundRegistries::plain_size * index); }

// Compares the key record's id at `offset` with the element's.
void compare_at(std::uint8_t* rdram, RegisterContext* ctx, std::uint32_t offset) {
    // Both ids are read as unsigned halfwords, so ids from 32768 up sort above the lower ones.
    const std::uint32_t key = u16_at(rdram, ctx->r[mips::a0] + offset);
    const std::uint32_t element = u16_at(rdram, ctx->r[mips::a1] + offset);
    // The unsigned difference is read as signed: key 3 against element 5 gives -2, and equal ids
    // give 0. Two halfwords differ by at most 65535, so the sign can't come out wrong.
    ctx->r[mips::v0] = mips::sx32(key - element);
}

}  // namespace

// Adds a macro (a0 id, a1 address) or raises its reference count. Each bucket covers 64 ids, so id
// 130 belongs to bucket 2, and its entries form one unbroken run sorted by id. The runs themselves
// lie in the order their buckets came into use, so the array as a whole need not be sorted. v0 is
// 1 for a new entry, and 0 for a known id, a full registry or an id past the buckets.
void func_8008918C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8008918C");
    const std::uint32_t id = mips::lo32(ctx->r[mips::a0]) & 0xFFFF;
    const std::uint32_t address = mips::lo32(ctx->r[mips::a1]);
    support::Frame frame(rdram, ctx, 32, 16);
    gpr result = 0;
    if (macro_id_valid(id)) {
        sound::AudioLock lock(rdram, ctx);
        const std::uint32_t total = count_of(rdram, SoundRegistries::macro_count, SoundRegistries::macro_capacity,
                                             "func_8008918C");
        const gpr bucket = bucket_at(id / 64);
        const std::uint32_t in_bucket = u16_at(rdram, bucket + SoundRegistries::bucket_entries);
        // An empty bucket starts its run right behind the last used entry. Its stored first index
        // may be left over from earlier use and is not read.
        std::uint32_t insert = total, first = total;
        bool known = false;
        if (in_bucket != 0) {
            first = u16_at(rdram, bucket + SoundRegistries::bucket_first);
            std::uint32_t position = 0;
            // The scan stops at the end of the bucket's run; going further would compare with ids
            // of another bucket.
            while (position < in_bucket && u16_at(rdram, macro_entry(first + position) + SoundRegistries::plain_id) < id)
                ++position;
            insert = first + position;
            if (position < in_bucket && u16_at(rdram, macro_entry(insert) + SoundRegistries::plain_id) == id) {
                const gpr refs = macro_entry(insert) + SoundRegistries::plain_references;
                put16(rdram, refs, u16_at(rdram, refs) + 1);
                known = true;
            }
        }
        // A full registry is refused before anything moves.
        if (!known && total < SoundRegistries::macro_capacity) {
            // Stored before the loop below, which then leaves it alone, because it equals first
            // and is not above it.
            if (in_bucket == 0) put16(rdram, bucket + SoundRegistries::bucket_first, total);
            for (std::uint32_t b = 0; b < SoundRegistries::macro_bucket_count; ++b) {
                const gpr other = bucket_at(b) + SoundRegistries::bucket_first;
                // Runs lying behind this one move up a place with their entries, so their first
                // indices follow. Say bucket 2 holds entries 0 to 2 and bucket 5 starts at 3: a
                // new entry in bucket 2 makes bucket 5 start at 4. The test is strictly above, so
                // the bucket's own start stays even when the new entry becomes its first.
                if (u16_at(rdram, other) > first) put16(rdram, other, u16_at(rdram, other) + 1);
            }
            // Nothing moves when insert equals total, which is the case for a bucket just opened
            // and for a new highest id in the last run.
            move_up(rdram, SoundRegistries::macro_entries, SoundRegistries::plain_size, insert, total);
            put32(rdram, macro_entry(insert) + SoundRegistries::entry_address, address);
            put16(rdram, macro_entry(insert) + SoundRegistries::plain_id, id);
            put16(rdram, macro_entry(insert) + SoundRegistries::plain_references, 1);
            put16(rdram, bucket + SoundRegistries::bucket_entries, in_bucket + 1);
            put32(rdram, addr(SoundRegistries::macro_count), total + 1);
            result = 1;
        }
    }
    ctx->r[mips::v0] = result;
}

// Drops one reference to macro a0 and takes the entry out with the last one. Unlike the other
// removals, v0 is 0 whatever happened.
void func_80089378(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80089378");
    const std::uint32_t id = mips::lo32(ctx->r[mips::a0]) & 0xFFFF;
    support::Frame frame(rdram, ctx, 32, 16);
    if (macro_id_valid(id)) {
        sound::AudioLock lock(rdram, ctx);
        const std::uint32_t total = count_of(rdram, SoundRegistries::macro_count, SoundRegistries::macro_capacity,
                                             "func_80089378");
        const gpr bucket = bucket_at(id / 64);
        const std::uint32_t in_bucket = u16_at(rdram, bucket + SoundRegistries::bucket_entries);
        const std::uint32_t first = u16_at(rdram, bucket + SoundRegistries::bucket_first);
        // Bounded by total as well as by the bucket's own number, so the scan stays within the
        // entries in use.
        for (std::uint32_t position = 0; position < in_bucket && first + position < total; ++position) {
            const std::uint32_t index = first + position;
            if (u16_at(rdram, macro_entry(index) + SoundRegistries::plain_id) != id) continue;
            const gpr refs = macro_entry(index) + SoundRegistries::plain_references;
            const std::uint32_t left = (u16_at(rdram, refs) - 1) & 0xFFFF;
            put16(rdram, refs, left);
            if (left == 0) {
                move_down(rdram, SoundRegistries::macro_entries, SoundRegistries::plain_size, index, total);
                for (std::uint32_t b = 0; b < SoundRegistries::macro_bucket_count; ++b) {
                    const gpr other = bucket_at(b) + SoundRegistries::bucket_first;
                    // The reverse of the step in func_8008918C: runs behind this one start a place
                    // lower, a start of 3 becoming 2. Only values above first are lowered, so none
                    // can pass below 0.
                    if (u16_at(rdram, other) > first) put16(rdram, other, u16_at(rdram, other) - 1);
                }
                // When this reaches 0 the bucket's first index is left as it is; the next add to
                // the bucket sets it anew.
                put16(rdram, bucket + SoundRegistries::bucket_entries, in_bucket - 1);
                put32(rdram, addr(SoundRegistries::macro_count), total - 1);
            }
            // The add routine never enters an id twice, so there is nothing further to look for.
            break;
        }
    }
    ctx->r[mips::v0] = 0;
}

// Finds macro a0 by searching its bucket's run alone, at most 64 entries. v0 is the macro's
// address, or 0 when it is not registered.
void func_800894F8(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_800894F8");
    const std::uint32_t id = mips::lo32(ctx->r[mips::a0]) & 0xFFFF;
    // Set ahead of the early returns: an id past the buckets or an empty bucket gives 0 and leaves
    // the key record and the found word as the previous lookup set them.
    ctx->r[mips::v0] = 0;
    if (!macro_id_valid(id)) return;
    const std::uint32_t b = id >> 6;
    const gpr bucket = bucket_at(b);
    const std::uint32_t in_bucket = u16_at(rdram, bucket + SoundRegistries::bucket_entries);
    if (in_bucket == 0) return;
    const std::uint32_t first = u16_at(rdram, bucket + SoundRegistries::bucket_first);
    // The run must lie inside the macro array before the search is given its start and length.
    if (first + in_bucket > SoundRegistries::macro_capacity) support::stop("func_800894F8", "macro bucket", b);
    support::Frame frame(rdram, ctx, 32, 28);
    put32(rdram, addr(SoundRegistries::macro_key_bucket), b);
    put32(rdram, addr(SoundRegistries::macro_key_first), first);
    // The search starts at the run's first entry, not at the array's, since the ids are sorted
    // only within a run.
    const gpr entry = search(rdram, ctx, SoundRegistries::macro_key, SoundRegistries::plain_id, id, macro_entry(first),
                             in_bucket, SoundRegistries::plain_size, macro_comparator);
    put32(rdram, addr(SoundRegistries::macro_found), mips::lo32(entry));
    ctx->r[mips::v0] = entry == 0 ? 0 : mips::lw(rdram, entry + SoundRegistries::entry_address);
}

void func_80088EB0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80088EB0");
    // Taken before add_sorted begins, because the calls made on the way use the same argument
    // registers.
    const gpr record = ctx->r[mips::a1], second = ctx->r[mips::a2];
    add_sorted(rdram, ctx, samples, "func_80088EB0", [&](gpr entry) {
        // Reached only for a new id. The call gets the addresses of the entry's two payload words,
        // which are then written from a1 and a2 as they were on entry.
        support::call(rdram, ctx, func_8008199C, {entry + SoundRegistries::entry_address, entry + SoundRegistries::sample_second});
        put32(rdram, entry + SoundRegistries::entry_address, mips::lo32(record));
        put32(rdram, entry + SoundRegistries::sample_second, mips::lo32(second));
    });
}

void func_80089048(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80089048");
    remove_sorted(rdram, ctx, samples, "func_80089048", [&](gpr entry) {
        // Here the two words themselves are passed, not their addresses, and only when the last
        // reference goes.
        support::call(rdram, ctx, func_800819A4,
                      {mips::lw(rdram, entry + SoundRegistries::entry_address), mips::lw(rdram, entry + SoundRegistries::sample_second)});
    });
}

// Fills the descriptor at a1 for sample a0. v0 is 0 on success and -1 for an unknown id, unlike
// the other lookups, where 0 means not found. On a miss the descriptor is left untouched.
void func_80089774(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80089774");
    const std::uint32_t id = mips::lo32(ctx->r[mips::a0]) & 0xFFFF;
    const gpr descriptor = ctx->r[mips::a1];
    support::Frame frame(rdram, ctx, 32, 28);
    const std::uint32_t count = count_of(rdram, samples.count, SoundRegistries::capacity, "func_80089774");
    const gpr entry = search(rdram, ctx, SoundRegistries::sample_key, SoundRegistries::sample_id, id,
                             addr(samples.entries), count, samples.size, sample_comparator);
    put32(rdram, addr(SoundRegistries::sample_found), mips::lo32(entry));
    if (entry == 0) {
        ctx->r[mips::v0] = mips::sx32(0xFFFFFFFFu);
        return;
    }
    // Four words are read from the sample's record, so 16 bytes are checked before the first read.
    const gpr record = support::checked("func_80089774", mips::lw(rdram, entry + SoundRegistries::entry_address), 16);
    put32(rdram, addr(SoundRegistries::sample_record), mips::lo32(record));
    support::checked("func_80089774", descriptor, SoundSampleDescriptor::size);
    // This word packs two values: the top byte is the format and the low 24 bits the length.
    // 0x02001000 splits into format 2 and length 0x1000.
    const std::uint32_t word1 = u32_at(rdram, record + 4);
    put32(rdram, descriptor + SoundSampleDescriptor::tuning, u32_at(rdram, record));
    // Comes from the registry entry, where func_80088EB0 put it, while the neighbouring fields
    // come from the sample's record.
    put32(rdram, descriptor + SoundSampleDescriptor::second, u32_at(rdram, entry + SoundRegistries::sample_second));
    put32(rdram, descriptor + SoundSampleDescriptor::zero, 0);
    put32(rdram, descriptor + SoundSampleDescriptor::word2, u32_at(rdram, record + 8));
    put32(rdram, descriptor + SoundSampleDescriptor::length, word1 & 0xFFFFFF);
    put32(rdram, descriptor + SoundSampleDescriptor::word3, u32_at(rdram, record + 12));
    sound::put8(rdram, descriptor + SoundSampleDescriptor::format, word1 >> 24);
    ctx->r[mips::v0] = 0;
}

// Registers a curve table: a0 id, a1 address. The address is the whole payload.
void func_80088C40(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80088C40");
    const gpr table = ctx->r[mips::a1];
    add_sorted(rdram, ctx, curves, "func_80088C40",
               [&](gpr entry) { put32(rdram, entry + SoundRegistries::entry_address, mips::lo32(table)); });
}

// Nothing else is told when a curve goes; the entry is simply closed over.
void func_80088DB0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80088DB0");
    remove_sorted(rdram, ctx, curves, "func_80088DB0", [](gpr) {});
}

// v0 is the address given when the curve was first added, or 0.
void func_80089830(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80089830");
    find_sorted(rdram, ctx, curves, SoundRegistries::curve_key, SoundRegistries::curve_found, plain_comparator,
                "func_80089830");
}

// Same course as for curves, in the key maps' own array.
void func_80088740(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80088740");
    const gpr map = ctx->r[mips::a1];
    add_sorted(rdram, ctx, key_maps, "func_80088740",
               [&](gpr entry) { put32(rdram, entry + SoundRegistries::entry_address, mips::lo32(map)); });
}

void func_8008889C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8008889C");
    remove_sorted(rdram, ctx, key_maps, "func_8008889C", [](gpr) {});
}

// Uses the plain comparator as curves do, since the layout is the same, but its own key record and
// found word, so a curve lookup does not disturb them.
void func_80089890(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80089890");
    find_sorted(rdram, ctx, key_maps, SoundRegistries::key_map_key, SoundRegistries::key_map_found, plain_comparator,
                "func_80089890");
}

void func_8008899C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8008899C");
    // a2 is the number of layers in the list at a1; its low 16 bits are kept.
    const gpr list = ctx->r[mips::a1], count = ctx->r[mips::a2];
    add_sorted(rdram, ctx, layers, "func_8008899C", [&](gpr entry) {
        put32(rdram, entry + SoundRegistries::entry_address, mips::lo32(list));
        put16(rdram, entry + SoundRegistries::layer_layers, mips::lo32(count));
        // layer_size is the size of the whole entry, so this clears its last halfword, which would
        // otherwise keep bytes of whatever the slot held before.
        put16(rdram, entry + SoundRegistries::layer_size - 2, 0);
    });
}

void func_80088B28(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80088B28");
    remove_sorted(rdram, ctx, layers, "func_80088B28", [](gpr) {});
}

// Finds layer list a0: v0 its address, and the number of layers written to the halfword at a1. On
// a miss v0 is 0 and that halfword is not written, so callers must test v0 before using it.
void func_800898F0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_800898F0");
    const std::uint32_t id = mips::lo32(ctx->r[mips::a0]) & 0xFFFF;
    // Saved first, because the search is called with arguments of its own in these registers.
    const gpr count_out = ctx->r[mips::a1];
    support::Frame frame(rdram, ctx, 32, 28);
    const std::uint32_t count = count_of(rdram, layers.count, SoundRegistries::capacity, "func_800898F0");
    const gpr entry = search(rdram, ctx, SoundRegistries::layer_key, SoundRegistries::plain_id, id,
                             addr(layers.entries), count, layers.size, layer_comparator);
    put32(rdram, addr(SoundRegistries::layer_found), mips::lo32(entry));
    if (entry == 0) {
        ctx->r[mips::v0] = 0;
        return;
    }
    support::checked("func_800898F0", count_out, 2);
    put16(rdram, count_out, u16_at(rdram, entry + SoundRegistries::layer_layers));
    ctx->r[mips::v0] = mips::lw(rdram, entry + SoundRegistries::entry_address);
}

// Adds an effect table: a0 id, a1 address, a2 number of entries. There is no reference count here:
// a table whose id is present is ignored with v0 0, and a single removal takes it out however
// often it was offered.
void func_80089594(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80089594");
    const std::uint32_t id = mips::lo32(ctx->r[mips::a0]) & 0xFFFF;
    const gpr table = ctx->r[mips::a1];
    const std::uint32_t entries = mips::lo32(ctx->r[mips::a2]) & 0xFFFF;
    support::Frame frame(rdram, ctx, 32, 16);
    gpr result = 0;
    {
        sound::AudioLock lock(rdram, ctx);
        const std::uint32_t count = count_of(rdram, SoundRegistries::effect_table_count,
                                             SoundRegistries::effect_table_capacity, "func_80089594");
        bool present = false;
        for (std::uint32_t i = 0; i < count; ++i)
            present = present || u16_at(rdram, addr(SoundRegistries::effect_tables + SoundRegistries::effect_table_size * i +
                                                    SoundRegistries::effect_table_id)) == id;
        if (!present && count < SoundRegistries::effect_table_capacity) {
            // The whole table is checked before the slot is written, as the loop below stores into
            // each of its entries.
            support::checked("func_80089594", table, EffectEntry::size * entries);
            // New tables go behind the last one, not in id order; func_80089970 depends on this
            // order.
            const gpr slot = addr(SoundRegistries::effect_tables + SoundRegistries::effect_table_size * count);
            put16(rdram, slot + SoundRegistries::effect_table_id, id);
            put16(rdram, slot + SoundRegistries::effect_table_entries, entries);
            put32(rdram, slot + SoundRegistries::effect_table_address, mips::lo32(table));
            // This changes the caller's table in place: each entry's start argument is
            // overwritten, whatever the bank had there.
            for (std::uint32_t e = 0; e < entries; ++e)
                sound::put8(rdram, table + EffectEntry::size * e + EffectEntry::start_argument,
                            EffectEntry::added_start_argument);
            put32(rdram, addr(SoundRegistries::effect_table_count), count + 1);
            result = 1;
        }
    }
    ctx->r[mips::v0] = result;
}

void func_80089690(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80089690");
    const std::uint32_t id = mips::lo32(ctx->r[mips::a0]) & 0xFFFF;
    support::Frame frame(rdram, ctx, 32, 16);
    gpr result = 0;
    {
        sound::AudioLock lock(rdram, ctx);
        const std::uint32_t count = count_of(rdram, SoundRegistries::effect_table_count,
                                             SoundRegistries::effect_table_capacity, "func_80089690");
        for (std::uint32_t i = 0; i < count; ++i) {
            if (u16_at(rdram, addr(SoundRegistries::effect_tables + SoundRegistries::effect_table_size * i +
                                   SoundRegistries::effect_table_id)) != id)
                continue;
            // Closing the gap keeps the remaining tables in the order they were added. v0 is 1
            // when a table was taken out, 0 when none has the id.
            move_down(rdram, SoundRegistries::effect_tables, SoundRegistries::effect_table_size, i, count);
            put32(rdram, addr(SoundRegistries::effect_table_count), count - 1);
            result = 1;
            break;
        }
    }
    ctx->r[mips::v0] = result;
}

// a0 is an effect's id here, not a table's. The tables are tried from the oldest on and the first
// hit ends the loop, so an effect id present in two tables resolves to the one added earlier.
void func_80089970(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80089970");
    const std::uint32_t id = mips::lo32(ctx->r[mips::a0]) & 0xFFFF;
    support::Frame frame(rdram, ctx, 32, 28);
    const std::uint32_t count = count_of(rdram, SoundRegistries::effect_table_count,
                                         SoundRegistries::effect_table_capacity, "func_80089970");
    gpr found = 0;
    for (std::uint32_t i = 0; i < count && found == 0; ++i) {
        const gpr slot = addr(SoundRegistries::effect_tables + SoundRegistries::effect_table_size * i);
        const std::uint32_t entries = u16_at(rdram, slot + SoundRegistries::effect_table_entries);
        const gpr table = mips::lw(rdram, slot + SoundRegistries::effect_table_address);
        // Each table must itself be sorted by effect id for this search. The hit is the entry's
        // own address, and that is what v0 returns.
        found = search(rdram, ctx, SoundRegistries::effect_key, EffectEntry::effect_id, id, table, entries,
                       EffectEntry::size, effect_comparator);
    }
    ctx->r[mips::v0] = found;
}

void func_80089A10(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80089A10");
    support::Frame frame(rdram, ctx, 24, 16);
    // Only the counts are cleared. The old entries stay in memory but are out of reach, as
    // searches and scans of these arrays are bounded by the counts.
    for (const std::uint32_t count : {SoundRegistries::macro_count, SoundRegistries::sample_count, SoundRegistries::curve_count,
                                      SoundRegistries::key_map_count, SoundRegistries::layer_count,
                                      SoundRegistries::effect_table_count})
        put32(rdram, addr(count), 0);
    // Needed besides the counts: func_800894F8 goes by the bucket records and does not read
    // macro_count, so macros would otherwise still be found after the reset.
    for (std::uint32_t b = 0; b < SoundRegistries::macro_bucket_count; ++b) put32(rdram, bucket_at(b), 0);
    support::call(rdram, ctx, func_80081994, {});
}

// The comparators take the key record in a0 and an element in a1, and give a negative, zero or
// positive v0. This one reads the id offset that macro, curve, key map and layer entries share.
void func_80089A80(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80089A80");
    compare_at(rdram, ctx, SoundRegistries::plain_id);
}
// Sample entries keep their id at a different offset, so they need a comparator of their own.
void func_80089A90(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80089A90");
    compare_at(rdram, ctx, SoundRegistries::sample_id);
}
void func_80089AA0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80089AA0");
    compare_at(rdram, ctx, SoundRegistries::plain_id);
}
void func_80089AB0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80089AB0");
    compare_at(rdram, ctx, SoundRegistries::plain_id);
}
// For the entries inside an effect table, whose layout is that of EffectEntry rather than of a
// registry slot.
void func_80089AC0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80089AC0");
    compare_at(rdram, ctx, EffectEntry::effect_id);
}
