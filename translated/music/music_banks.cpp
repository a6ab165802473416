// Sound banks. An install finds its chunk in the bank file, looks every id
// it names up in the object pool and the sample directory, and enters what
// it finds into the registries; removal takes the most recent bank's ids out
// again. Banks come from game data and mods: a bank is read in full and
// checked before the first registry changes, so a bad one is refused whole
// with a message and leaves the registries and the stack as they were.
#include "music/music_banks.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

#include "audio_driver/audio_driver.h"
#include "common/routine_support.h"
#include "halden/rdram.h"
#include "halden/translated.h"
#include "music/music.h"
#include "records/addresses.h"
#include "records/music.h"
#include "records/sound.h"
#include "sound/sound.h"

using mips::addr;
using mips::gpr;
using translated::records::AudioDriver;
using translated::records::EffectEntry;
using translated::records::InstrumentEntry;
using translated::records::ProgramSet;
using translated::records::LayerEntry;
using translated::records::SampleDirectoryEntry;
using translated::records::SoundBankChunk;
using translated::records::SoundBankStack;
using translated::records::SoundObjectPool;
namespace support = translated::support;

namespace {

// Addresses are carried as 64-bit unsigned sums so that a large offset cannot wrap round to a
// valid one. These readers cut them to 32 bits and sign-extend them, the form a MIPS register
// holds; check the range first, because the cut would hide an overflow.
std::uint32_t u16_at(std::uint8_t* rdram, std::uint64_t at) { return mips::lo32(mips::lhu(rdram, mips::sx32(static_cast<std::uint32_t>(at)))); }
std::uint32_t u32_at(std::uint8_t* rdram, std::uint64_t at) { return mips::load_u32(rdram, mips::sx32(static_cast<std::uint32_t>(at))); }
std::int32_t s32_at(std::uint8_t* rdram, std::uint64_t at) { return static_cast<std::int32_t>(u32_at(rdram, at)); }

bool audio_initialised(std::uint8_t* rdram) { return mips::lbu(rdram, addr(AudioDriver::initialised)) != 0; }

// The stack's count; one outside 0..128 is no state the game makes.
std::uint32_t bank_count(std::uint8_t* rdram, const char* routine) {
    // The halfword is read as signed, so 0xFFFF comes out as -1 and is stopped instead of passing
    // for 65535. A count of 128 is accepted: it is a full stack, which can still be searched and
    // removed from.
    const auto count = static_cast<std::int16_t>(mips::lhu(rdram, addr(SoundBankStack::count)));
    if (count < 0 || count > static_cast<std::int32_t>(SoundBankStack::capacity))
        support::stop(routine, "bank count", static_cast<std::uint32_t>(count));
    return static_cast<std::uint32_t>(count);
}

// Where a reader's bytes must lie: the bank's chunk, or all of RDRAM for a
// list handed to one of the single steps.
struct Region {
    std::uint64_t begin, end;  // emulated addresses, end exclusive
    const char* name;
    // `at <= end` is tested before `end - at`, which would otherwise wrap; comparing the remainder
    // also avoids the sum `at + bytes`. In a region ending at 0x80400100, 2 bytes at 0x804000FE
    // fit and 4 do not.
    bool holds(std::uint64_t at, std::uint64_t bytes) const { return at >= begin && at <= end && bytes <= end - at; }
};
constexpr Region whole_rdram{vantor::rdram_window_start, vantor::rdram_window_start + vantor::rdram_usable_size, "RDRAM"};

// The first fault a routine finds in its data, printed once with what the
// routine then does instead.
class Refusal {
public:
    // Only the pointers are kept, so both strings must outlive the object; the callers pass
    // literals.
    Refusal(const char* routine, const char* outcome) : routine_(routine), outcome_(outcome) {}
    // The result is false in every case, so a reader can report and give up in one statement with
    // `return refusal.fail(...)`. The format positions are 2 and 3 because `this` counts as
    // argument 1.
    [[gnu::format(printf, 2, 3)]] bool fail(const char* format, ...) {
        if (!failed_) {
            char text[256];
            va_list args;
            va_start(args, format);
            // Longer messages are cut to 255 characters and the terminator.
            std::vsnprintf(text, sizeof text, format, args);
            va_end(args);
            std::fprintf(stderr, "[aesk] %s: %s; %s\n", routine_, text, outcome_);
            failed_ = true;
        }
        return false;
    }

private:
    const char* routine_;
    const char* outcome_;
    bool failed_ = false;
};

// The ids of the list at `at`, up to its 0xFFFF.
bool read_ids(std::uint8_t* rdram, Refusal& refusal, const Region& in, std::uint64_t at, const char* what,
              std::vector<std::uint32_t>* ids) {
    ids->clear();
    for (std::uint64_t p = at;; p += 2) {
        // The bound is tested before each read, the end marker's included, so a list must have its
        // 0xFFFF inside the region. The halfwords 5, 9, 0xFFFF give the ids 5 and 9; a list that
        // starts with 0xFFFF is empty and no fault. Duplicates are kept.
        if (!in.holds(p, 2))
            return refusal.fail("the %s id list at 0x%08X runs past the end of %s at 0x%08X without its end 0xFFFF", what,
                                static_cast<std::uint32_t>(at), in.name, static_cast<std::uint32_t>(in.end));
        const std::uint32_t id = u16_at(rdram, p);
        if (id == SoundBankChunk::end_of_list) return true;
        ids->push_back(id);
    }
}

// What one id of a list enters into its registry: the object's or the
// sample's address, and the layer count or the sample's address.
struct Found {
    // For macros, curves and key maps `address` is the object's data and `extra` is 0; for layer
    // lists they are the first layer and the layer count. For samples `address` is the directory
    // entry and `extra` the offset that add_samples adds to the resolved base.
    std::uint32_t id, address, extra;
};

// The pool object of `id` in the chain at pool word `chain`; *object 0 when
// the chain ends without it.
bool find_object(std::uint8_t* rdram, Refusal& refusal, std::uint32_t pool, std::uint32_t chain, std::uint32_t id,
                 const char* what, std::uint64_t* object) {
    if (!mips::in_rdram(mips::sx32(pool), SoundObjectPool::size))
        return refusal.fail("the object pool at 0x%08X lies outside RDRAM", pool);
    // The chain word is an offset from the pool's start. With the pool at 0x80420000 an offset of
    // 0xF0000000 gives 0x170420000, which the range check below refuses; a 32-bit sum would have
    // wrapped.
    std::uint64_t at = static_cast<std::uint64_t>(pool) + u32_at(rdram, pool + chain);
    for (;;) {
        if (!whole_rdram.holds(at, SoundObjectPool::object_data))
            return refusal.fail("the %s chain of the object pool at 0x%08X leaves RDRAM at 0x%08X", what, pool,
                                static_cast<std::uint32_t>(at));
        const std::int32_t size = s32_at(rdram, at + SoundObjectPool::object_size);
        // The end is tested before the id, so whatever the end marker holds in its id field cannot
        // match. The marker still needs a full object header's room inside RDRAM.
        if (size == SoundObjectPool::end_of_chain) {
            *object = 0;
            return true;
        }
        // The first object with the id wins. Its size has not been checked at this point, so a
        // caller that depends on the size has to check it, as find_objects does for layer lists.
        if (u16_at(rdram, at + SoundObjectPool::object_id) == id) {
            *object = at;
            return true;
        }
        // Each step must move past at least one object header. A size of 0 would otherwise keep
        // the walk on the same object for ever; with this lower bound it ends at a match, the end
        // marker or the edge of RDRAM.
        if (size < static_cast<std::int32_t>(SoundObjectPool::object_data))
            return refusal.fail("the %s object at 0x%08X has size %d, which reaches no next object", what,
                                static_cast<std::uint32_t>(at), size);
        at += static_cast<std::uint32_t>(size);
    }
}

// Every listed id found in the pool chain; ids the pool lacks are left out.
bool find_objects(std::uint8_t* rdram, Refusal& refusal, const std::vector<std::uint32_t>& ids, std::uint32_t pool,
                  std::uint32_t chain, const char* what, std::vector<Found>* found) {
    found->clear();
    for (const std::uint32_t id : ids) {
        std::uint64_t object = 0;
        if (!find_object(rdram, refusal, pool, chain, id, what, &object)) return false;
        // An id the pool lacks is no fault: the bank installs without it. Only a damaged pool
        // makes the search return false.
        if (object == 0) continue;
        // These kinds are handed on by address alone, just behind the object header; their
        // contents are not checked here.
        if (chain != SoundObjectPool::layer_lists) {
            found->push_back({id, static_cast<std::uint32_t>(object + SoundObjectPool::object_data), 0});
            continue;
        }
        // The voice start reads as many layers as the count says.
        if (!whole_rdram.holds(object, SoundObjectPool::layers))
            return refusal.fail("the layer list object at 0x%08X runs past RDRAM", static_cast<std::uint32_t>(object));
        const std::uint32_t layers = u16_at(rdram, object + SoundObjectPool::layer_count);
        const std::int32_t size = s32_at(rdram, object + SoundObjectPool::object_size);
        // The size counts from the object's header, as the chain walk does, so the need is the
        // layers' offset plus one LayerEntry::size per layer. The product is taken in 64 bits.
        const std::uint64_t needs = SoundObjectPool::layers + static_cast<std::uint64_t>(LayerEntry::size) * layers;
        // The negative test has to come first: cast to 64 bits unsigned, a size of -1 would be
        // larger than any need and pass.
        if (size < 0 || static_cast<std::uint64_t>(size) < needs || !whole_rdram.holds(object, needs))
            return refusal.fail("layer list %u at 0x%08X holds %u layers, more than its %d bytes", id,
                                static_cast<std::uint32_t>(object), layers, size);
        found->push_back({id, static_cast<std::uint32_t>(object + SoundObjectPool::layers), layers});
    }
    return true;
}

// Every listed sample found in the directory, its address still to come
// from the resolved base.
bool find_samples(std::uint8_t* rdram, Refusal& refusal, const std::vector<std::uint32_t>& ids, std::uint32_t directory,
                  std::vector<Found>* found) {
    found->clear();
    for (const std::uint32_t id : ids) {
        // The directory is searched from its start for each id, so the order of the two lists does
        // not matter and the first entry with an id wins. The cost grows with ids times entries.
        for (std::uint64_t e = directory;; e += SampleDirectoryEntry::size) {
            // A whole entry must fit even where only the end marker is left to read, so the marker
            // needs a full entry's room before the end of RDRAM.
            if (!whole_rdram.holds(e, SampleDirectoryEntry::size))
                return refusal.fail("the sample directory at 0x%08X runs out of RDRAM at 0x%08X without its end 0xFFFF",
                                    directory, static_cast<std::uint32_t>(e));
            const std::uint32_t entry_id = u16_at(rdram, e + SampleDirectoryEntry::id);
            // Leaves only the inner loop: a sample missing from the directory is skipped and the
            // search goes on with the next id.
            if (entry_id == SampleDirectoryEntry::end) break;
            if (entry_id == id) {
                found->push_back({id, static_cast<std::uint32_t>(e), u32_at(rdram, e + SampleDirectoryEntry::offset)});
                break;
            }
        }
    }
    return true;
}

// The resolved sample base: RDRAM and cartridge bases as they are, others
// through the engine's address callback.
std::uint32_t sample_base(std::uint8_t* rdram, RegisterContext* ctx, std::uint32_t base) {
    // This calls into the engine, so the callers do it only once their lists have been read and
    // checked. The base is resolved once per list, not once per sample.
    return mips::lo32(support::call(rdram, ctx, func_80081950, {mips::sx32(base)}));
}

void add_samples(std::uint8_t* rdram, RegisterContext* ctx, const std::vector<Found>& samples, std::uint32_t base) {
    // The registry gets the address of the description inside the directory entry, so the
    // directory has to stay where it is for as long as that address is used. The data address is
    // base plus offset: a resolved base of 0x80600000 and an offset of 0x400 give 0x80600400.
    for (const Found& s : samples)
        support::call(rdram, ctx, func_80088EB0,
                      {s.id, mips::sx32(s.address + SampleDirectoryEntry::description), mips::sx32(base + s.extra)});
}

void add_found(std::uint8_t* rdram, RegisterContext* ctx, GeneratedFunction* add, const std::vector<Found>& found) {
    for (const Found& f : found) {
        // Of the add routines passed in here, the layer-list one alone takes a third argument, the
        // layer count. A new routine that needs `extra` must be named here too, or the value is
        // dropped.
        if (add == func_8008899C) support::call(rdram, ctx, add, {f.id, mips::sx32(f.address), f.extra});
        else support::call(rdram, ctx, add, {f.id, mips::sx32(f.address)});
    }
}

// The chunk with `id` in the file; *chunk 0 when the file ends without it.
bool find_chunk(std::uint8_t* rdram, Refusal& refusal, std::uint32_t file, std::uint32_t id, std::uint64_t* chunk) {
    for (std::uint64_t at = file;;) {
        // The check reaches to the end of the bank_type field, the last header field this step and
        // the start of open_bank need. It covers the end marker as well, which must have that much
        // room.
        if (!whole_rdram.holds(at, SoundBankChunk::bank_type + 2))
            return refusal.fail("the bank file at 0x%08X leaves RDRAM at 0x%08X before its end", file,
                                static_cast<std::uint32_t>(at));
        const std::int32_t size = s32_at(rdram, at + SoundBankChunk::size);
        if (size == SoundBankChunk::end_of_file) {
            *chunk = 0;
            return true;
        }
        // The first chunk with the id is taken, before its size is judged; open_bank checks the
        // size of the chunk that was chosen.
        if (u16_at(rdram, at + SoundBankChunk::bank_id) == id) {
            *chunk = at;
            return true;
        }
        // A chunk must be at least as long as the fields in front of its macro list word. This
        // keeps the walk moving forward, where a size of 0 would repeat the same chunk without
        // end.
        if (size < static_cast<std::int32_t>(SoundBankChunk::macro_ids))
            return refusal.fail("the chunk at 0x%08X of the bank file has size %d, which reaches no next chunk",
                                static_cast<std::uint32_t>(at), size);
        at += static_cast<std::uint32_t>(size);
    }
}

// A bank chunk as its reads need it: its bytes in RDRAM, a kind the engine
// knows, and a header as long as that kind reads.
struct Bank {
    std::uint32_t chunk, id, type;
    Region region;
};
// Fills `bank` and proves its bounds in steps, each of which makes the next read possible: the
// common header in RDRAM, the kind, the header length of that kind, then the full size in RDRAM.
// When it returns false the bank may be half filled and must not be used.
bool open_bank(std::uint8_t* rdram, Refusal& refusal, std::uint64_t chunk, Bank* bank) {
    if (!whole_rdram.holds(chunk, SoundBankChunk::macro_ids))
        return refusal.fail("the bank at 0x%08X lies outside RDRAM", static_cast<std::uint32_t>(chunk));
    bank->chunk = static_cast<std::uint32_t>(chunk);
    bank->id = u16_at(rdram, chunk + SoundBankChunk::bank_id);
    bank->type = u16_at(rdram, chunk + SoundBankChunk::bank_type);
    if (bank->type != SoundBankChunk::music_bank && bank->type != SoundBankChunk::effect_bank)
        return refusal.fail("bank %u at 0x%08X is of unknown kind %u", bank->id, bank->chunk, bank->type);
    const std::int32_t size = s32_at(rdram, chunk + SoundBankChunk::size);
    const std::uint32_t header =
        bank->type == SoundBankChunk::music_bank ? SoundBankChunk::music_header : SoundBankChunk::effect_header;
    // Compared as signed numbers, so a negative size is refused here, before it is cast to
    // unsigned for the region's end.
    if (size < static_cast<std::int32_t>(header))
        return refusal.fail("bank %u at 0x%08X has size %d, shorter than its 0x%X-byte header", bank->id, bank->chunk,
                            size, header);
    bank->region = {chunk, chunk + static_cast<std::uint32_t>(size), "the bank"};
    // Once this holds, the region lies inside RDRAM as a whole, and later readers need only test
    // against the region.
    if (!whole_rdram.holds(chunk, static_cast<std::uint32_t>(size)))
        return refusal.fail("bank %u at 0x%08X runs past RDRAM with its size 0x%X", bank->id, bank->chunk,
                            static_cast<std::uint32_t>(size));
    return true;
}

// Where the table of header word `field` begins, when inside the bank.
bool table_at(std::uint8_t* rdram, Refusal& refusal, const Bank& bank, std::uint32_t field, std::uint32_t bytes,
              const char* what, std::uint64_t* at) {
    // Header words are offsets from the chunk's start, and the table begins table_skip bytes after
    // the place they name: a word of 0x200 leads to chunk + 0x200 + table_skip.
    const std::uint32_t offset = u32_at(rdram, static_cast<std::uint64_t>(bank.chunk) + field);
    *at = static_cast<std::uint64_t>(bank.chunk) + offset + SoundBankChunk::table_skip;
    // `bytes` is only the least that must be readable at the start, such as 2 for an id list. How
    // far the table really runs is for its reader to check.
    if (!bank.region.holds(*at, bytes))
        return refusal.fail("the %s offset 0x%X of bank %u lies outside the bank's 0x%X bytes", what, offset, bank.id,
                            static_cast<std::uint32_t>(bank.region.end - bank.region.begin));
    return true;
}

bool bank_ids(std::uint8_t* rdram, Refusal& refusal, const Bank& bank, std::uint32_t field, const char* what,
              std::vector<std::uint32_t>* ids) {
    std::uint64_t at = 0;
    return table_at(rdram, refusal, bank, field, 2, what, &at) && read_ids(rdram, refusal, bank.region, at, what, ids);
}

// The ids of every list of a bank, in header order.
struct BankIds {
    std::vector<std::uint32_t> macros, samples, curves, key_maps, layer_lists;
};
bool read_bank_ids(std::uint8_t* rdram, Refusal& refusal, const Bank& bank, BankIds* ids) {
    // The chain stops at the first faulty list and leaves the later vectors empty, so the ids may
    // be used only when the result is true.
    return bank_ids(rdram, refusal, bank, SoundBankChunk::macro_ids, "sound macro", &ids->macros) &&
           bank_ids(rdram, refusal, bank, SoundBankChunk::sample_ids, "sample", &ids->samples) &&
           bank_ids(rdram, refusal, bank, SoundBankChunk::curve_ids, "curve", &ids->curves) &&
           bank_ids(rdram, refusal, bank, SoundBankChunk::key_map_ids, "key map", &ids->key_maps) &&
           bank_ids(rdram, refusal, bank, SoundBankChunk::layer_list_ids, "layer list", &ids->layer_lists);
}

// An effect bank's table: its entries and their count, inside the bank.
bool effect_table(std::uint8_t* rdram, Refusal& refusal, const Bank& bank, std::uint32_t* entries, std::uint32_t* count) {
    std::uint64_t at = 0;
    // The table's own header must fit before its count is read.
    if (!table_at(rdram, refusal, bank, SoundBankChunk::effect_table, SoundBankChunk::effect_entries, "effect table", &at))
        return false;
    *count = u16_at(rdram, at + SoundBankChunk::effect_count);
    *entries = static_cast<std::uint32_t>(at + SoundBankChunk::effect_entries);
    // The count comes from the data and can be as high as 65535, so the entries are measured
    // against the bank before the registry is given them. A count of 0 passes.
    if (!bank.region.holds(*entries, static_cast<std::uint64_t>(EffectEntry::size) * *count))
        return refusal.fail("the effect table of bank %u at 0x%08X holds %u entries, more than the bank has room for",
                            bank.id, static_cast<std::uint32_t>(at), *count);
    return true;
}

}  // namespace

// Takes the bank file in a0, the bank id in a1, the sample base in a2, the sample directory in a3
// and the object pool on the stack; v0 is 1 when the bank was installed, else 0. Reading comes
// first and gathers its results in vectors, then the registries are changed; any new check belongs
// in the first half, since nothing here undoes an entry.
void func_80084290(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80084290");
    const std::uint32_t file = mips::lo32(ctx->r[mips::a0]);
    // Ids are halfwords, so the upper bits of the register are dropped: 0x10001 asks for bank 1.
    const std::uint32_t id = mips::lo32(ctx->r[mips::a1]) & 0xFFFF;
    const std::uint32_t base = mips::lo32(ctx->r[mips::a2]);
    const std::uint32_t directory = mips::lo32(ctx->r[mips::a3]);
    const std::uint32_t pool = mips::lo32(support::stack_arg(rdram, ctx, 0));
    // Set ahead of the checks so that each early return reports 0; the 1 is written after the last
    // call, because calls leave their own results in v0.
    ctx->r[mips::v0] = 0;
    if (!audio_initialised(rdram)) return;
    const std::uint32_t count = bank_count(rdram, "func_80084290");
    // A full stack is refused without a message.
    if (count >= SoundBankStack::capacity) return;
    support::Frame frame(rdram, ctx, 56, 52);

    Refusal refusal("func_80084290", "the bank is not installed");
    std::uint64_t chunk = 0;
    // A bank id the file does not have gives 0 without a message; a damaged file has already
    // printed one.
    if (!find_chunk(rdram, refusal, file, id, &chunk) || chunk == 0) return;
    Bank bank{};
    BankIds ids;
    std::vector<Found> macros, samples, curves, key_maps, layer_lists;
    std::uint32_t effects = 0, effect_count = 0;
    if (!open_bank(rdram, refusal, chunk, &bank) || !read_bank_ids(rdram, refusal, bank, &ids) ||
        !find_objects(rdram, refusal, ids.macros, pool, SoundObjectPool::macros, "sound macro", &macros) ||
        !find_samples(rdram, refusal, ids.samples, directory, &samples) ||
        !find_objects(rdram, refusal, ids.curves, pool, SoundObjectPool::curves, "curve", &curves) ||
        !find_objects(rdram, refusal, ids.key_maps, pool, SoundObjectPool::key_maps, "key map", &key_maps) ||
        !find_objects(rdram, refusal, ids.layer_lists, pool, SoundObjectPool::layer_lists, "layer list", &layer_lists) ||
        (bank.type == SoundBankChunk::effect_bank && !effect_table(rdram, refusal, bank, &effects, &effect_count)))
        return;

    // The stack keeps the chunk's address, not a copy. The chunk must stay in place while the bank
    // is installed, as removal and song starts read it again. With a count of 2 the address goes
    // into slot 2, and the bank counts as installed only when the count rises to 3 at the end.
    mips::sw(rdram, addr(SoundBankStack::slot(count)), mips::sx32(bank.chunk));
    add_found(rdram, ctx, func_8008918C, macros);
    add_samples(rdram, ctx, samples, sample_base(rdram, ctx, base));
    add_found(rdram, ctx, func_80088C40, curves);
    add_found(rdram, ctx, func_80088740, key_maps);
    add_found(rdram, ctx, func_8008899C, layer_lists);
    if (bank.type == SoundBankChunk::effect_bank)
        support::call(rdram, ctx, func_80089594, {bank.id, mips::sx32(effects), effect_count});
    mips::sh(rdram, addr(SoundBankStack::count), count + 1);
    ctx->r[mips::v0] = 1;
}

// Takes out the bank on top of the stack, so banks leave in the reverse order of their installs.
// v0 is 1 when one was removed, and 0 when audio is not initialised, the stack is empty or the
// bank no longer reads correctly.
void func_80084624(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80084624");
    ctx->r[mips::v0] = 0;
    if (!audio_initialised(rdram)) return;
    const std::uint32_t count = bank_count(rdram, "func_80084624");
    if (count == 0) return;
    support::Frame frame(rdram, ctx, 40, 36);

    // The bank is read again as it lies now: a bank changed since its
    // install stays on the stack rather than take out what it never put in.
    Refusal refusal("func_80084624", "the bank stays installed");
    Bank bank{};
    BankIds ids;
    // All the lists are read before anything is removed. The pool and the directory are not
    // consulted, so an id that was skipped at install is still passed to its removal routine
    // below.
    if (!open_bank(rdram, refusal, u32_at(rdram, SoundBankStack::slot(count - 1)), &bank) ||
        !read_bank_ids(rdram, refusal, bank, &ids))
        return;
    // Lowered before the registries change, the mirror of the install: during both, a bank that is
    // only partly entered is not counted.
    mips::sh(rdram, addr(SoundBankStack::count), count - 1);
    for (const std::uint32_t m : ids.macros) support::call(rdram, ctx, func_80089378, {m});
    // Samples go out from the back of their list, unlike the other kinds: 7, 3, 9 are removed as
    // 9, 3, 7.
    for (auto s = ids.samples.rbegin(); s != ids.samples.rend(); ++s) support::call(rdram, ctx, func_80089048, {*s});
    for (const std::uint32_t c : ids.curves) support::call(rdram, ctx, func_80088DB0, {c});
    for (const std::uint32_t k : ids.key_maps) support::call(rdram, ctx, func_8008889C, {k});
    for (const std::uint32_t l : ids.layer_lists) support::call(rdram, ctx, func_80088B28, {l});
    // The effect table goes out by bank id alone, which is why its entries are not read again for
    // a removal.
    if (bank.type == SoundBankChunk::effect_bank) support::call(rdram, ctx, func_80089690, {bank.id});
    ctx->r[mips::v0] = 1;
}

namespace {

// A music bank's instrument table, checked to end inside the bank.
bool instrument_table(std::uint8_t* rdram, Refusal& refusal, const Bank& bank, std::uint32_t field, const char* what,
                      std::uint32_t* table) {
    std::uint64_t at = 0;
    if (!table_at(rdram, refusal, bank, field, InstrumentEntry::size, what, &at)) return false;
    *table = static_cast<std::uint32_t>(at);
    // The table has no count; it ends at the first entry whose program byte is 0xFF. That entry
    // must fit in full too, so whoever walks the table later meets the end inside the bank.
    for (std::uint64_t e = at;; e += InstrumentEntry::size) {
        if (!bank.region.holds(e, InstrumentEntry::size))
            return refusal.fail("the %s of bank %u at 0x%08X runs past the bank without its end (program 0xFF)", what,
                                bank.id, *table);
        if (mips::lbu(rdram, mips::sx32(static_cast<std::uint32_t>(e + InstrumentEntry::program))) == InstrumentEntry::end)
            return true;
    }
}

// The program set `id` of a music bank; *set 0 when the list has none.
bool find_program_set(std::uint8_t* rdram, Refusal& refusal, const Bank& bank, std::uint32_t id, std::uint32_t* set) {
    std::uint64_t at = 0;
    if (!table_at(rdram, refusal, bank, SoundBankChunk::program_sets, 2, "program-set list", &at)) return false;
    for (std::uint64_t e = at;; e += ProgramSet::size) {
        // Two bytes are enough here because the list may close with a bare 0xFFFF at the very end
        // of the bank. The full size is tested below, for the matching set only.
        if (!bank.region.holds(e, 2))
            return refusal.fail("the program-set list of bank %u at 0x%08X runs past the bank without its end 0xFFFF",
                                bank.id, static_cast<std::uint32_t>(at));
        const std::uint32_t set_id = u16_at(rdram, e + ProgramSet::id);
        if (set_id == SoundBankChunk::end_of_list) {
            *set = 0;
            return true;
        }
        if (set_id != id) continue;
        if (!bank.region.holds(e, ProgramSet::size))
            return refusal.fail("program set %u of bank %u at 0x%08X runs past the bank", id, bank.id,
                                static_cast<std::uint32_t>(e));
        *set = static_cast<std::uint32_t>(e);
        return true;
    }
}

// Both song starts: the music bank found among the installed ones, its
// program set, and the start on a player with the lock taken or not.
void start_song(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, bool lock) {
    const std::uint32_t id = mips::lo32(ctx->r[mips::a0]) & 0xFFFF;
    const std::uint32_t set_id = mips::lo32(ctx->r[mips::a1]) & 0xFFFF;
    // The sequence and the start parameters are passed on as they came, without a check here. All
    // four registers are read before the first call, which may overwrite them.
    const gpr sequence = ctx->r[mips::a2], params = ctx->r[mips::a3];
    // -1 is the answer for each early return; unlike the install's 0 it cannot be mistaken for the
    // first player handles.
    ctx->r[mips::v0] = mips::sx32(0xFFFFFFFFu);
    if (!audio_initialised(rdram)) return;
    const std::uint32_t count = bank_count(rdram, routine);
    support::Frame frame(rdram, ctx, 40, 36);
    Refusal refusal(routine, "the song is not started");
    Bank bank{};
    bool found = false;
    // The search runs from the oldest bank up and ends at the first one with the id, so of two
    // banks sharing an id the lower slot counts.
    for (std::uint32_t k = 0; k < count && !found; ++k) {
        const std::uint32_t chunk = u32_at(rdram, SoundBankStack::slot(k));
        if (!whole_rdram.holds(chunk, SoundBankChunk::macro_ids)) {
            refusal.fail("installed bank %u at 0x%08X lies outside RDRAM", k, chunk);
            return;
        }
        found = u16_at(rdram, static_cast<std::uint64_t>(chunk) + SoundBankChunk::bank_id) == id;
        if (found && !open_bank(rdram, refusal, chunk, &bank)) return;
    }
    // No bank with the id, or one that is an effect bank, gives -1 without a message.
    if (!found || bank.type != SoundBankChunk::music_bank) return;
    std::uint32_t set = 0, melodic = 0, percussion = 0;
    // func_8007B670 accepts 0 for no program set, but here a set the bank does not have means that
    // no song starts.
    if (!find_program_set(rdram, refusal, bank, set_id, &set) || set == 0 ||
        !instrument_table(rdram, refusal, bank, SoundBankChunk::melodic_instruments, "melodic instrument table", &melodic) ||
        !instrument_table(rdram, refusal, bank, SoundBankChunk::percussion_instruments, "percussion instrument table",
                          &percussion))
        return;
    // The lock is taken only after the last check, so no early return can leave it held.
    if (lock) support::call(rdram, ctx, func_80081380, {});
    // The handle is kept in a local because the unlocking call may change v0. It is -1 when all
    // players are allocated.
    const gpr handle = support::call(rdram, ctx, func_8007B670, {mips::sx32(melodic), mips::sx32(percussion), mips::sx32(set), sequence},
                                     {params});
    if (lock) support::call(rdram, ctx, func_800813C8, {});
    ctx->r[mips::v0] = handle;
}

}  // namespace

// For callers that do not hold the audio lock: it is taken around the player start.
void func_800847E8(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_800847E8");
    start_song(rdram, ctx, "func_800847E8", true);
}

void func_80084914(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80084914");
    // Only the low byte of the stack argument counts: 1 means that the caller holds the lock,
    // while 0x100 reads as not held and the lock is taken here.
    const bool held = (mips::lo32(support::stack_arg(rdram, ctx, 0)) & 0xFF) != 0;
    start_song(rdram, ctx, "func_80084914", !held);
}

// Empties the stack by its count alone. The slots keep their old words, and the registries keep
// what the banks entered, since no removal routine is called.
void func_80084908(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80084908");
    (void)ctx;
    mips::sh(rdram, addr(SoundBankStack::count), 0);
}

namespace {

// One of the single steps: the pool objects of a list given alone.
void add_listed(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, const char* outcome, std::uint32_t chain,
                const char* what, GeneratedFunction* add) {
    const std::uint32_t list = mips::lo32(ctx->r[mips::a0]);
    const std::uint32_t pool = mips::lo32(ctx->r[mips::a1]);
    support::Frame frame(rdram, ctx, 32, 28);
    Refusal refusal(routine, outcome);
    std::vector<std::uint32_t> ids;
    std::vector<Found> found;
    // The list and the pool are read to the end before the first object is added, so a fault adds
    // nothing. With no bank chunk to bound it, the list may lie anywhere in RDRAM.
    if (!read_ids(rdram, refusal, whole_rdram, list, what, &ids) ||
        !find_objects(rdram, refusal, ids, pool, chain, what, &found))
        return;
    add_found(rdram, ctx, add, found);
}

}  // namespace

void func_80084A60(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80084A60");
    add_listed(rdram, ctx, "func_80084A60", "no curve is added", SoundObjectPool::curves, "curve", func_80088C40);
}

void func_80084B10(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80084B10");
    add_listed(rdram, ctx, "func_80084B10", "no key map is added", SoundObjectPool::key_maps, "key map", func_80088740);
}

// The layer counts are checked against their objects in find_objects, as in a bank install, and go
// to the registry with the address.
void func_80084BC0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80084BC0");
    add_listed(rdram, ctx, "func_80084BC0", "no layer list is added", SoundObjectPool::layer_lists, "layer list",
               func_8008899C);
}

// The sample step of an install on its own: the id list in a0, the sample base in a1, the
// directory in a2. The base is resolved only after the list and the directory have been read
// without a fault.
void func_80084C74(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80084C74");
    const std::uint32_t list = mips::lo32(ctx->r[mips::a0]);
    const std::uint32_t base = mips::lo32(ctx->r[mips::a1]);
    const std::uint32_t directory = mips::lo32(ctx->r[mips::a2]);
    support::Frame frame(rdram, ctx, 40, 36);
    Refusal refusal("func_80084C74", "no sample is added");
    std::vector<std::uint32_t> ids;
    std::vector<Found> samples;
    if (!read_ids(rdram, refusal, whole_rdram, list, "sample", &ids) ||
        !find_samples(rdram, refusal, ids, directory, &samples))
        return;
    add_samples(rdram, ctx, samples, sample_base(rdram, ctx, base));
}

void func_80084D3C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80084D3C");
    const std::uint32_t id = mips::lo32(ctx->r[mips::a0]) & 0xFFFF;
    const std::uint64_t table = mips::lo32(ctx->r[mips::a1]);
    support::Frame frame(rdram, ctx, 24, 20);
    Refusal refusal("func_80084D3C", "the effect table is not added");
    if (!whole_rdram.holds(table, SoundBankChunk::effect_entries)) {
        refusal.fail("the effect table at 0x%08X lies outside RDRAM", static_cast<std::uint32_t>(table));
        return;
    }
    const std::uint32_t count = u16_at(rdram, table + SoundBankChunk::effect_count);
    // `table` is 64 bits wide, so neither the sum nor the product can wrap, even for 65535
    // entries.
    if (!whole_rdram.holds(table + SoundBankChunk::effect_entries, static_cast<std::uint64_t>(EffectEntry::size) * count)) {
        refusal.fail("the effect table at 0x%08X holds %u entries, more than RDRAM has room for",
                     static_cast<std::uint32_t>(table), count);
        return;
    }
    // As in the install, the registry gets the address of the first entry, behind the table's
    // header, and the count as its own argument.
    support::call(rdram, ctx, func_80089594, {id, mips::sx32(static_cast<std::uint32_t>(table + SoundBankChunk::effect_entries)), count});
}

// Needs only the id, so there is no data to check; the bank stack is left as it is.
void func_80084D60(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80084D60");
    const std::uint32_t id = mips::lo32(ctx->r[mips::a0]) & 0xFFFF;
    support::Frame frame(rdram, ctx, 24, 20);
    support::call(rdram, ctx, func_80089690, {id});
}

namespace translated {

namespace {

// MIPS sizes run up to the next known routine.
constexpr FunctionEntry functions[] = {
    {func_80084290, section_main, 0x80084290, 0x394},
    {func_80084624, section_main, 0x80084624, 0x1C4},
    {func_800847E8, section_main, 0x800847E8, 0x120},
    {func_80084908, section_main, 0x80084908, 0xC},
    {func_80084914, section_main, 0x80084914, 0x14C},
    {func_80084A60, section_main, 0x80084A60, 0xB0},
    {func_80084B10, section_main, 0x80084B10, 0xB0},
    {func_80084BC0, section_main, 0x80084BC0, 0xB4},
    {func_80084C74, section_main, 0x80084C74, 0xC8},
    {func_80084D3C, section_main, 0x80084D3C, 0x24},
    {func_80084D60, section_main, 0x80084D60, 0x20},
};

}  // namespace

// The span refers to the constant array above, which lives as long as the program, so callers may
// keep it.
std::span<const FunctionEntry> music_bank_functions() { return functions; }

}  // namespace translated
