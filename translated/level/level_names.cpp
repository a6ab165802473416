// The lookup of a level's named records through its named-entry table.
#include <optional>
#include <vector>

#include "common/routine_support.h"
#include "level/level.h"
#include "level/level_support.h"
#include "records/level.h"
#include "halden/console_rdram.h"

using namespace translated::records;
using translated::level::HeapSpan;
using mips::addr;
using mips::gpr;
using mips::lo32;

namespace {

// The query's bytes up to its terminator, which a name outside RDRAM
// never reaches.
void read_name(std::uint8_t* rdram, const char* routine, gpr name, std::vector<std::uint8_t>& out) {
    // The caller's buffer is reused between lookups, so bytes left from an earlier name must go
    // before the first one is added.
    out.clear();
    for (gpr a = name;; ++a) {
        // The name carries no length, so the address is tested before each load; the walk has no
        // other bound than the terminator.
        if (!vantor::in_console_rdram(a, 1)) translated::support::stop(routine, "a name that leaves RDRAM at", lo32(a));
        const auto c = static_cast<std::uint8_t>(mips::lbu(rdram, a));
        if (c == 0) return;
        out.push_back(c);
    }
}

// The hash starts at 0xFFFF and takes each byte as h * 33 + c; its low byte picks one of 256
// buckets. An empty name gives 0xFF, and the single byte 0x41 gives 65535 * 33 + 65 = 2162720, so
// bucket 0x20. The table's lists are reached through this value, so any change to the arithmetic
// makes stored names unfindable.
std::uint32_t bucket_of(const std::vector<std::uint8_t>& name) {
    std::uint32_t h = 0xFFFF;
    for (std::uint8_t c : name) h = (h & 0xFFFF) * 33 + c;
    return h & 0xFF;
}

// A stored name equals the query up to both terminators; one that runs to
// the end of its file's block equals nothing.
bool same_name(std::uint8_t* rdram, const HeapSpan& file, gpr stored, const std::vector<std::uint8_t>& name) {
    // The extra byte is the terminator: a 5-byte query needs 6 bytes inside the file. Passing here
    // keeps all the loads below within the block.
    if (!file.holds(stored, name.size() + 1)) return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (static_cast<std::uint8_t>(mips::lbu(rdram, stored + i)) != name[i]) return false;
    }
    // Without this test a stored "door2" would match the query "door".
    return mips::lbu(rdram, stored + name.size()) == 0;
}

// The record of the first pair whose name matches, when one does.
std::optional<gpr> find_named(std::uint8_t* rdram, const char* routine, gpr file_address, gpr name_address) {
    thread_local std::vector<std::uint8_t> name;
    // The query is read before the file is looked at, so a bad name is reported even for a level
    // that has no table.
    read_name(rdram, routine, name_address, name);
    translated::support::checked(routine, file_address, LevelFile::header_size);
    const gpr table = mips::lw(rdram, file_address + LevelFile::named_entries);
    if (table == 0) return std::nullopt;
    const HeapSpan file = translated::level::heap_span(rdram, routine, file_address);
    if (!file.holds(table, NamedEntryTable::size)) {
        translated::level::level_note(routine, "a named-entry table outside its level file at", lo32(table));
        return std::nullopt;
    }
    const gpr list = mips::lw(rdram, table + NamedEntryTable::bucket(bucket_of(name)));
    if (list == 0) return std::nullopt;
    for (gpr pair = list;; pair += NamedEntryTable::pair_size) {
        if (!file.holds(pair, NamedEntryTable::pair_size)) {
            translated::level::level_note(routine, "a bucket list that runs past its level file at", lo32(pair));
            return std::nullopt;
        }
        const gpr record = mips::lw(rdram, pair + NamedEntryTable::record);
        // The end mark sits in the record word, so it is tested before the name word of that pair
        // is used.
        if (lo32(record) == NamedEntryTable::end_mark) return std::nullopt;
        const gpr stored = mips::lw(rdram, pair + NamedEntryTable::name);
        // A pair with a zero name is skipped and the walk goes on; among duplicate names the
        // earliest pair wins.
        if (stored != 0 && same_name(rdram, file, stored, name)) return record;
    }
}

}  // namespace

[[gnu::noinline]] void func_8003EF00(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8003EF00");
    // A result of 0 means no match, or a match whose record word is itself 0.
    ctx->r[mips::v0] = find_named(rdram, "func_8003EF00", ctx->r[mips::a0], ctx->r[mips::a1]).value_or(0);
}

[[gnu::noinline]] void func_8003EED8(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8003EED8");
    const translated::support::Frame frame(rdram, ctx, 24, 20);
    ctx->r[mips::v0] = translated::support::call(rdram, ctx, func_8003EF00,
                                                 {mips::lw(rdram, addr(ObjectGrid::address + ObjectGrid::level)),
                                                  ctx->r[mips::a0]});
}

[[gnu::noinline]] void func_8003EFC8(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8003EFC8");
    const gpr out = ctx->r[mips::a1];
    const std::optional<gpr> found = find_named(rdram, "func_8003EFC8", ctx->r[mips::a0], ctx->r[mips::a2]);
    // Set before the early return, which leaves the caller's output words untouched.
    ctx->r[mips::v0] = 0;
    if (!found || *found == 0) return;
    const gpr path = translated::support::checked("func_8003EFC8", *found, LevelPathRecord::second);
    if (out != 0) {
        translated::support::checked("func_8003EFC8", out, 12);
        const gpr count = mips::lw(rdram, path + LevelPathRecord::point_count);
        const gpr first = mips::lw(rdram, path + LevelPathRecord::points);
        mips::sw(rdram, out, count);
        mips::sw(rdram, out + 4, first);
        // The third word is the address just past the last point, so a count of 0 makes it equal
        // to the second.
        mips::sw(rdram, out + 8, mips::addu(first, lo32(count) * LevelPathRecord::point_size));
    }
    ctx->r[mips::v0] = path;
}
