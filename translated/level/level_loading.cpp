// Loading the level file: one block read whole, every offset in it made an
// address in place, then (outside the front end) the object grid, the
// pending list, the level's spawned zones and its model files built from
// it. A file from outside keeps every address inside its block, or the load
// stops naming the file.
#include <array>
#include <string>

#include "assets/assets.h"
#include "common/routine_support.h"
#include "heap/heap.h"
#include "kind20/kind20.h"
#include "level/level.h"
#include "level/level_support.h"
#include "level_objects/level_objects.h"
#include "math/math.h"
#include "records/addresses.h"
#include "records/assets.h"
#include "records/game_progress.h"
#include "records/level.h"
#include "sdk/sdk_format.h"
#include "halden/console_rdram.h"

using namespace translated::records;
using translated::level::HeapSpan;
using translated::support::call;
using translated::support::call_address;
using translated::support::float_gpr;
using translated::support::image_float;
using translated::support::load_float;
using translated::support::store_float;
using mips::addr;
using mips::gpr;
using mips::lo32;

namespace {

constexpr const char* loader = "func_8003DB14";

// The kinds a cutscene keeps as they are.
constexpr std::array<std::uint32_t, 14> cutscene_kinds = {0, 13, 20, 33, 40, 42, 43, 46, 51, 65, 66, 68, 74, 75};
// A cutscene keeps this kind only while game_cutscene_after_mission is 0; after a mission such
// records are marked removed.
constexpr std::uint32_t kind_after_mission_only = 50;
// The kinds a cutscene leaves with their own model and kind.
constexpr std::array<std::uint32_t, 4> cutscene_kinds_kept = {LevelObjectRecord::removed, 20, 50, 74};
// Outside cutscenes, mission 3 without expanded memory loads its objects of kind 12 as kind 19.
constexpr std::uint32_t mission3_kind_from = 12, mission3_kind_to = 19;

// The record sizes the loader reads, so that every record lies in the file.
constexpr std::uint32_t record_size(std::uint32_t section) {
    // Paths, zones and groups are measured to the end of the word at the named offset. Points take
    // the default, which ends after the three floats of the position.
    switch (section) {
    case LevelFile::objects: return LevelObjectRecord::size;
    case LevelFile::paths: return LevelPathRecord::second + 4;
    case LevelFile::zones: return LevelZoneRecord::flags + 4;
    case LevelFile::groups: return LevelGroupRecord::flags + 4;
    default: return LevelRecord::position + 12;
    }
}

// The section number of a named-entry pair comes from the file, so it is compared with the
// sections the loader reads before it is used to find a table.
bool has_table(std::uint32_t section) {
    for (std::uint32_t s : LevelFile::read_sections) {
        if (s == section) return true;
    }
    return false;
}

template <std::size_t N>
bool among(std::uint32_t kind, const std::array<std::uint32_t, N>& kinds) {
    for (std::uint32_t k : kinds) {
        if (k == kind) return true;
    }
    return false;
}

// The level file while its offsets are being turned into addresses in place. Each offset must be
// relocated exactly once, for a second pass would add the base to an address. Tables come first,
// then their entries, then the fields inside the records; entry() gives a usable address only
// after relocate_entry() has run for that index.
class LevelLoad {
public:
    LevelLoad(std::uint8_t* rdram, HeapSpan file, std::string name) : rdram_(rdram), file_(file), name_(std::move(name)) {}

    // The word at `field` is an offset from `from`: it becomes the address,
    // which must lie in the file with `bytes` behind it.
    gpr relocate(gpr field, gpr from, std::uint32_t bytes, const char* what) {
        // An offset of 0x120 from 0x80400000 becomes 0x80400120. The range check comes before the
        // store, so an offset that leads outside the file is never written back as an address.
        const gpr target = mips::addu(from, mips::lw(rdram_, field));
        if (!file_.holds(target, bytes)) translated::level::level_stop(loader, name_, what, lo32(target));
        mips::sw(rdram_, field, target);
        return target;
    }

    // Relocates a section's table, giving its count; a count of 0 leaves
    // offset 0.
    std::uint32_t table(std::uint32_t section) {
        const gpr base = file_.base;
        const std::uint32_t count = lo32(mips::lw(rdram_, base + LevelFile::section_count(section)));
        const gpr table_field = base + LevelFile::section_table(section);
        // The table word is cleared whatever the file held, so later code that passes the table on
        // hands over 0 together with a count of 0.
        if (count == 0) {
            mips::sw(rdram_, table_field, 0);
            return 0;
        }
        // Every entry takes 4 bytes, so a file of 4096 bytes can hold at most 1024. The limit also
        // keeps 4 * count from wrapping in the next check.
        if (count > file_.size / 4) translated::level::level_stop(loader, name_, "a section count larger than the file", count);
        relocate(table_field, base, 4 * count, "a record table outside the file at");
        return count;
    }

    // Table entry i of a relocated section: relocates the entry itself.
    gpr relocate_entry(std::uint32_t section, std::uint32_t i) {
        // The table's own offset counts from the start of the file, but its entries count from the
        // start of the table.
        const gpr t = mips::lw(rdram_, file_.base + LevelFile::section_table(section));
        return relocate(t + 4 * i, t, record_size(section), "a record outside the file at");
    }
    // Reads an address that relocate_entry has already stored. The index is not checked, so
    // callers keep it below the section's count.
    gpr entry(std::uint32_t section, std::uint32_t i) const {
        return mips::lw(rdram_, mips::lw(rdram_, file_.base + LevelFile::section_table(section)) + 4 * i);
    }
    std::uint32_t count(std::uint32_t section) const {
        return lo32(mips::lw(rdram_, file_.base + LevelFile::section_count(section)));
    }

    // A nonzero name offset becomes the name's address.
    bool relocate_name(gpr record) {
        // An offset of 0 means the record has no name and stays 0. The result lets callers set
        // fields that only named records get. The check covers the name's first byte, not its
        // whole length.
        if (mips::lw(rdram_, record + LevelRecord::name) == 0) return false;
        relocate(record + LevelRecord::name, record, 1, "a name outside the file at");
        return true;
    }

    const HeapSpan& file() const { return file_; }
    const std::string& name() const { return name_; }

private:
    std::uint8_t* rdram_;
    HeapSpan file_;
    std::string name_;
};

// Grows to take in points, and starts from the terrain's bounds rather than empty. With each
// minimum at or below its maximum, a point cannot lie beyond both, so one test per side with an
// else is enough.
struct Box {
    float min_x, max_x, min_z, max_z;
    void widen(float x, float z) {
        if (x < min_x) {
            min_x = x;
        } else if (x > max_x) {
            max_x = x;
        }
        if (z < min_z) {
            min_z = z;
        } else if (z > max_z) {
            max_z = z;
        }
    }
};

// Passes its arguments in f12 and f14 and takes the result from f0, as the called routine expects,
// so it overwrites those registers in the context.
float remainder_of(std::uint8_t* rdram, RegisterContext* ctx, float x, float y) {
    mips::set_fpr_s(ctx, 12, x);
    mips::set_fpr_s(ctx, 14, y);
    func_80017DC0(rdram, ctx);
    return mips::fpr_s(ctx, 0);
}

// A minimum moves down to the step below it (a full step when negative and
// already on one); a maximum up to the step above it (a full step when not
// negative and already on one).
float snap_min(std::uint8_t* rdram, RegisterContext* ctx, float v, std::uint32_t negative, std::uint32_t positive) {
    // With a step of 100 and a remainder that takes the sign of v, 250 gives 200 and -250 gives
    // -350 + 50 = -300, while -200 gives -300, a full step further. The steps for negative and
    // other values are separate constants.
    if (v >= 0.0f) return v - remainder_of(rdram, ctx, v, image_float(rdram, positive));
    const float k = image_float(rdram, negative);
    return (v - k) - remainder_of(rdram, ctx, v, k);
}
// The mirror of snap_min: with a step of 100, 250 gives 350 - 50 = 300, 200 also gives 300, and
// -250 gives -200.
float snap_max(std::uint8_t* rdram, RegisterContext* ctx, float v, std::uint32_t negative, std::uint32_t positive) {
    if (v >= 0.0f) {
        const float k = image_float(rdram, positive);
        return (k + v) - remainder_of(rdram, ctx, v, k);
    }
    return v - remainder_of(rdram, ctx, v, image_float(rdram, negative));
}

// Cut down to whole cells: 1000 units at 1/128 give 7.8 and so 7 cells, and positions beyond the
// seventh are filed in it. At least one cell is kept, because filing and the sweep do nothing with
// a count of 0.
std::uint32_t cells_along(float extent, float per_unit) {
    const auto n = static_cast<std::int32_t>(mips::trunc_w_s(extent * per_unit));
    return n <= 0 ? 1u : static_cast<std::uint32_t>(n);
}

// Stops at a zero byte, at the limit or at the end of console memory, so text without an end
// cannot run on. The loader uses the copy only to name the file in its stop messages.
std::string text_at(std::uint8_t* rdram, gpr a, std::size_t limit) {
    std::string s;
    for (; s.size() < limit && vantor::in_console_rdram(a, 1); ++a) {
        const char c = static_cast<char>(mips::lbu(rdram, a));
        if (c == 0) break;
        s.push_back(c);
    }
    return s;
}

// Marks each cell of a rectangle twice: a bit in the cell's own map entry, and a flag in the
// descriptor that entry names. Cells of the same type share a descriptor, so its flag tells only
// that some such cell is marked, while the map bit tells which. Both are ORed in, so overlapping
// zones add up and nothing is cleared.
void zone_marks(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, std::uint32_t per_unit,
                std::uint32_t map_bit, std::uint32_t descriptor_flag) {
    const float x0f = mips::fpr_s(ctx, 12), x1f = mips::fpr_s(ctx, 14);
    const float z0f = translated::support::gpr_float(ctx->r[mips::a2]);
    const float z1f = translated::support::gpr_float(ctx->r[mips::a3]);
    const float k = image_float(rdram, per_unit);
    const float min_x = load_float(rdram, addr(TerrainMap::at(TerrainMap::min_x)));
    const float min_z = load_float(rdram, addr(TerrainMap::at(TerrainMap::min_z)));
    const std::int32_t width = mips::lhu(rdram, addr(TerrainMap::at(TerrainMap::width)));
    const std::int32_t height = mips::lhu(rdram, addr(TerrainMap::at(TerrainMap::height)));
    // Holds the lower end at 0 or above but does not cap it; last caps the upper end but lets it
    // go negative. The comparison after them depends on this.
    auto first = [](float v) {
        const auto i = static_cast<std::int32_t>(mips::trunc_w_s(v));
        return i <= 0 ? 0 : i;
    };
    auto last = [](float v, std::int32_t count) {
        const auto i = static_cast<std::int32_t>(mips::trunc_w_s(v));
        return i >= count ? count - 1 : i;
    };
    const std::int32_t x0 = first((x0f - min_x) * k), x1 = last((x1f - min_x) * k, width);
    const std::int32_t z0 = first((z0f - min_z) * k), z1 = last((z1f - min_z) * k, height);
    // A rectangle off the map ends here. At a width of 96, columns 100 to 120 become 100 and 95,
    // and columns -5 to -2 become 0 and -2.
    if (x0 > x1 || z0 > z1) return;
    const gpr map = mips::lw(rdram, addr(TerrainMap::at(TerrainMap::tile_types)));
    const gpr descriptors = mips::lw(rdram, addr(TerrainMap::at(TerrainMap::descriptors)));
    // Both ends are included, unlike the activation sweep, which stops before its upper bounds.
    for (std::int32_t z = z0; z <= z1; ++z) {
        for (std::int32_t x = x0; x <= x1; ++x) {
            const gpr entry = translated::support::checked(routine, map + 2 * (z * width + x), 2);
            const std::uint32_t type = mips::lhu(rdram, entry) | map_bit;
            mips::sh(rdram, entry, type);
            const gpr d = translated::support::checked(
                routine, descriptors + TerrainTileDescriptor::size * (type & TerrainMap::descriptor_mask), TerrainTileDescriptor::size);
            mips::sb(rdram, d + TerrainTileDescriptor::flags, mips::lbu(rdram, d + TerrainTileDescriptor::flags) | descriptor_flag);
        }
    }
}

}  // namespace

// Differs from func_8003B000 only in the scale, the map bit and the descriptor flag it hands over,
// so a cell can carry both marks.
[[gnu::noinline]] void func_8003AEBC(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8003AEBC");
    zone_marks(rdram, ctx, "func_8003AEBC", LevelData::high_mark_cells_per_unit, TerrainMap::high_mark_bit,
               TerrainTileDescriptor::high_mark);
}

[[gnu::noinline]] void func_8003B000(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8003B000");
    zone_marks(rdram, ctx, "func_8003B000", LevelData::low_mark_cells_per_unit, TerrainMap::low_mark_bit,
               TerrainTileDescriptor::low_mark);
}

// The order of the steps matters: the named-entry table needs the records and names already
// relocated, the grid needs the box that objects and points have widened, and filing needs the
// cell heads filled. The front end gets the file's address in v0; elsewhere v0 is 0 and the file
// is reached through ObjectGrid::level.
[[gnu::noinline]] void func_8003DB14(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8003DB14");
    // Read before any call can change a0; the model file names at the end are built from it as
    // well.
    const gpr base_name = ctx->r[mips::a0];
    const translated::support::Frame frame(rdram, ctx, 96, 92);
    const gpr buffer = frame.slot(40);  // 40 bytes

    // 1. The file, read whole.
    call(rdram, ctx, sprintf_vantor, {buffer, addr(LevelData::file_name_format), base_name});
    // A copy of its own, because the buffer is filled again with the model file names in step 20.
    const std::string file_name = text_at(rdram, buffer, 40);
    const gpr L = call(rdram, ctx, func_800592AC, {buffer});
    if (L == 0) translated::level::level_stop(loader, file_name, "no such file, block", 0);
    const HeapSpan span = translated::level::heap_span(rdram, loader, L);
    // Comes before the first read of a header field, since the section counts and tables are read
    // without a check of their own.
    if (span.size < LevelFile::header_size) translated::level::level_stop(loader, file_name, "a file shorter than its header, bytes", span.size);
    LevelLoad load(rdram, span, file_name);

    // 2. The box begins as the terrain's.
    Box box{load_float(rdram, addr(TerrainMap::at(TerrainMap::min_x))), load_float(rdram, addr(TerrainMap::at(TerrainMap::max_x))),
            load_float(rdram, addr(TerrainMap::at(TerrainMap::min_z))), load_float(rdram, addr(TerrainMap::at(TerrainMap::max_z)))};
    const bool cutscene = mips::lbu(rdram, addr(game_cutscene_active)) != 0;
    const bool after_mission = mips::lbu(rdram, addr(game_cutscene_after_mission)) != 0;
    const bool expansion = mips::lbu(rdram, addr(expanded_memory_flag)) != 0;
    const std::uint32_t mission = lo32(mips::lw(rdram, addr(mission_number)));

    // 3. Placed objects.
    const std::uint32_t objects = load.table(LevelFile::objects);
    for (std::uint32_t i = 0; i < objects; ++i) {
        const gpr R = load.relocate_entry(LevelFile::objects, i);
        // Only named objects get these starting values; the others keep what the file holds.
        if (load.relocate_name(R)) {
            mips::sh(rdram, R + LevelObjectRecord::named_half, 0xFFFF);
            mips::sh(rdram, R + LevelRecord::task, 0xFFFF);
            mips::sw(rdram, R + LevelObjectRecord::named_word, LevelObjectRecord::named_word_value);
        }
        // A set flag means the word is an address already, and 0 means no model name; relocating
        // either would spoil it.
        if ((mips::lw(rdram, R + LevelObjectRecord::flags) & LevelObjectRecord::model_name_is_address) == 0 &&
            mips::lw(rdram, R + LevelObjectRecord::model_name) != 0) {
            load.relocate(R + LevelObjectRecord::model_name, R, 1, "a model name outside the file at");
        }
        const std::uint32_t kind = mips::lhu(rdram, R + LevelRecord::kind);
        if (cutscene) {
            // The kind is overwritten in the loaded record, so later steps and the sweep see it as
            // removed. The mission 3 change is an else branch and so does not apply in a cutscene.
            const bool kept = among(kind, cutscene_kinds) || (kind == kind_after_mission_only && !after_mission);
            if (!kept) mips::sh(rdram, R + LevelRecord::kind, LevelObjectRecord::removed);
        } else if (mission == LevelData::mission3 && !expansion && kind == mission3_kind_from) {
            mips::sh(rdram, R + LevelRecord::kind, mission3_kind_to);
        }
        // Every object widens the box, also one marked removed here or flagged never_placed, which
        // is not filed later.
        box.widen(load_float(rdram, R + LevelObjectRecord::x), load_float(rdram, R + LevelObjectRecord::z));
    }
    // 4. Points.
    const std::uint32_t points = load.table(LevelFile::points);
    // Points widen the grid but are not filed in it.
    for (std::uint32_t i = 0; i < points; ++i) {
        const gpr R = load.relocate_entry(LevelFile::points, i);
        load.relocate_name(R);
        box.widen(load_float(rdram, R + LevelObjectRecord::x), load_float(rdram, R + LevelObjectRecord::z));
    }
    // 5. Paths.
    const std::uint32_t paths = load.table(LevelFile::paths);
    for (std::uint32_t i = 0; i < paths; ++i) {
        const gpr R = load.relocate_entry(LevelFile::paths, i);
        load.relocate_name(R);
        if (mips::lw(rdram, R + LevelPathRecord::points) != 0) {
            // Multiplied in 64 bits, so a huge count cannot wrap to a small size and pass; it is
            // compared with the file's size before it is cut to 32 bits.
            const std::uint64_t bytes = std::uint64_t{lo32(mips::lw(rdram, R + LevelPathRecord::point_count))} * LevelPathRecord::point_size;
            if (bytes > span.size) translated::level::level_stop(loader, file_name, "a path with more points than the file holds", lo32(bytes));
            load.relocate(R + LevelPathRecord::points, R, static_cast<std::uint32_t>(bytes), "a point list outside the file at");
        }
        // Here the count, not the offset, tells whether there is a list. Zero bytes are asked for,
        // so the check covers only where the list begins.
        if (mips::lw(rdram, R + LevelPathRecord::second_count) != 0) {
            load.relocate(R + LevelPathRecord::second, R, 0, "a path's second list outside the file at");
        }
    }
    // 6. Zones, which mark the terrain cells they cover.
    const std::uint32_t zones = load.table(LevelFile::zones);
    for (std::uint32_t i = 0; i < zones; ++i) {
        const gpr R = load.relocate_entry(LevelFile::zones, i);
        if (load.relocate_name(R)) mips::sh(rdram, R + LevelRecord::task, 0xFFFF);
        const std::uint32_t kind = mips::lhu(rdram, R + LevelRecord::kind);
        // Zones of other kinds are relocated but leave the terrain as it is.
        if (kind != LevelZoneRecord::kind_low_mark && kind != LevelZoneRecord::kind_high_mark) continue;
        const float x = load_float(rdram, R + LevelZoneRecord::x), z = load_float(rdram, R + LevelZoneRecord::z);
        // The marking routines take corners, while the record holds a corner and an extent: x =
        // 100 with an extent of 50 is passed as 100 and 150. The z values travel as float bits in
        // a2 and a3.
        mips::set_fpr_s(ctx, 12, x);
        mips::set_fpr_s(ctx, 14, x + load_float(rdram, R + LevelZoneRecord::extent_x));
        ctx->r[mips::a2] = float_gpr(z);
        ctx->r[mips::a3] = float_gpr(z + load_float(rdram, R + LevelZoneRecord::extent_z));
        if (kind == LevelZoneRecord::kind_low_mark) {
            func_8003B000(rdram, ctx);
        } else {
            func_8003AEBC(rdram, ctx);
        }
    }
    // 7. Groups.
    const std::uint32_t groups = load.table(LevelFile::groups);
    // Groups do not widen the box; one placed beyond it is filed in the nearest edge cell.
    for (std::uint32_t i = 0; i < groups; ++i) {
        const gpr R = load.relocate_entry(LevelFile::groups, i);
        if (load.relocate_name(R)) mips::sh(rdram, R + LevelRecord::task, 0xFFFF);
    }
    // 8. The named-entry table: pairs become {record, name}.
    if (mips::lw(rdram, L + LevelFile::named_entries) != 0) {
        const gpr table = load.relocate(L + LevelFile::named_entries, L, NamedEntryTable::size, "a named-entry table outside the file at");
        for (std::uint32_t b = 0; b < NamedEntryTable::bucket_count; ++b) {
            const gpr bucket = table + NamedEntryTable::bucket(b);
            // An empty bucket keeps its 0. The other bucket offsets count from the start of the
            // table, not of the file.
            if (mips::lw(rdram, bucket) == 0) continue;
            gpr pair = load.relocate(bucket, table, NamedEntryTable::pair_size, "a bucket list outside the file at");
            for (;; pair += NamedEntryTable::pair_size) {
                // The list carries no count, only an end mark, so each pair is checked before it
                // is read.
                if (!span.holds(pair, NamedEntryTable::pair_size)) {
                    translated::level::level_stop(loader, file_name, "a bucket list without its end past", lo32(pair));
                }
                const std::uint32_t section = lo32(mips::lw(rdram, pair + NamedEntryTable::record));
                // Leaves before the writes below, so the closing pair keeps its mark in memory.
                if (section == NamedEntryTable::end_mark) break;
                const std::uint32_t index = lo32(mips::lw(rdram, pair + NamedEntryTable::name));
                gpr record = 0, name = 0;
                // An index past its section's count would read past the record table.
                if (has_table(section) && index < load.count(section)) {
                    record = load.entry(section, index);
                    name = mips::lw(rdram, record + LevelRecord::name);
                }
                mips::sw(rdram, pair + NamedEntryTable::record, record);
                mips::sw(rdram, pair + NamedEntryTable::name, name);
            }
        }
    }
    // 9. The front end keeps the file and builds nothing.
    if (mips::lbu(rdram, addr(game_frontend_active)) == 1) {
        ctx->r[mips::v0] = L;
        return;
    }
    // 10-12. The grid over the box, snapped outward.
    mips::sw(rdram, addr(ObjectGrid::at(ObjectGrid::level)), L);
    box.min_x = snap_min(rdram, ctx, box.min_x, LevelData::min_x_step_negative, LevelData::min_x_step);
    box.min_z = snap_min(rdram, ctx, box.min_z, LevelData::min_z_step_negative, LevelData::min_z_step);
    box.max_x = snap_max(rdram, ctx, box.max_x, LevelData::max_x_step_negative, LevelData::max_x_step);
    box.max_z = snap_max(rdram, ctx, box.max_z, LevelData::max_z_step_negative, LevelData::max_z_step);
    const float per_unit = image_float(rdram, LevelData::grid_cells_per_unit);
    // Counted from the snapped box: an extent of 1280 at 1/128 cells per unit gives 10 columns.
    const std::uint32_t columns = cells_along(box.max_x - box.min_x, per_unit);
    const std::uint32_t rows = cells_along(box.max_z - box.min_z, per_unit);
    store_float(rdram, addr(ObjectGrid::at(ObjectGrid::min_x)), box.min_x);
    store_float(rdram, addr(ObjectGrid::at(ObjectGrid::min_z)), box.min_z);
    store_float(rdram, addr(ObjectGrid::at(ObjectGrid::max_x)), box.max_x);
    store_float(rdram, addr(ObjectGrid::at(ObjectGrid::max_z)), box.max_z);
    mips::sw(rdram, addr(ObjectGrid::at(ObjectGrid::columns)), columns);
    mips::sw(rdram, addr(ObjectGrid::at(ObjectGrid::rows)), rows);
    // 13. Groups that take objects over.
    if (!cutscene) {
        // Gets the table as relocated addresses; without groups both the table and the count are
        // 0.
        call_address(rdram, ctx, group_processing_entry,
                     {mips::lw(rdram, L + LevelFile::section_table(LevelFile::groups)), groups});
    }
    // 14. The assets of the kinds present.
    call(rdram, ctx, func_80059360, {});
    // 15. A cutscene's objects become plain models.
    if (cutscene) {
        for (std::uint32_t i = 0; i < objects; ++i) {
            const gpr R = load.entry(LevelFile::objects, i);
            const std::uint32_t kind = mips::lhu(rdram, R + LevelRecord::kind);
            if (among(kind, cutscene_kinds_kept)) continue;
            // A model name from the file wins; otherwise one is looked up by kind. This must come
            // before the kind is set to 0, or the lookup would lose its key.
            if (mips::lw(rdram, R + LevelObjectRecord::model_name) == 0) {
                mips::sw(rdram, R + LevelObjectRecord::model_name,
                         call_address(rdram, ctx, cutscene_kind_model_entry, {kind & 0xFF}).v0());
            }
            mips::sh(rdram, R + LevelRecord::kind, 0);
        }
    }
    // 16. The cell heads, all empty.
    const std::uint64_t cell_bytes = std::uint64_t{columns} * rows * 2;
    const std::uint32_t cell_size = cell_bytes > 0xFFFFFFF0u ? 0xFFFFFFF0u : static_cast<std::uint32_t>(cell_bytes);
    const gpr cells = cell_bytes == cell_size ? call(rdram, ctx, func_800020C0, {cell_size, 0}) : 0;
    mips::sw(rdram, addr(ObjectGrid::at(ObjectGrid::cells)), cells);
    // Cleared before the early return, so that neither the sweep nor the release meets a pending
    // list left from an earlier level.
    mips::sw(rdram, addr(PendingObjects::count), 0);
    mips::sw(rdram, addr(PendingObjects::list), 0);
    // The rest is skipped, filing and model files included. v0 is 0 here just as after a full
    // load, so the caller cannot tell the two apart by it.
    if (!translated::support::allocated(loader, cells, cell_size)) {
        ctx->r[mips::v0] = 0;
        return;
    }
    // Must come before the first filing, which takes whatever the head holds as the start of a
    // chain.
    for (std::uint32_t c = 0; c < cell_size / 2; ++c) mips::sh(rdram, cells + 2 * c, ObjectGrid::empty_cell);
    // 17. Filing by placement.
    auto placed = [&](gpr R) {
        return (mips::lw(rdram, R + LevelObjectRecord::flags) & LevelObjectRecord::never_placed) == 0;
    };
    std::uint32_t pending = 0;
    for (std::uint32_t i = 0; i < objects; ++i) {
        const gpr R = load.entry(LevelFile::objects, i);
        if (!placed(R)) continue;
        // In a cutscene every object not flagged never_placed goes into the grid, without asking
        // func_8005A1B0. Removed ones are filed too, and the sweep drops them.
        if (cutscene) {
            call(rdram, ctx, func_8003D9B0, {R, R + LevelRecord::position});
            continue;
        }
        // 1 files the object in the grid and 2 counts it for the pending list; any other answer
        // leaves it out of both.
        const gpr placement = call(rdram, ctx, func_8005A1B0, {R});
        if (placement == 1) {
            call(rdram, ctx, func_8003D9B0, {R, R + LevelRecord::position});
        } else if (placement == 2) {
            ++pending;
        }
    }
    mips::sw(rdram, addr(PendingObjects::count), pending);
    // 18. The pending list.
    if (pending != 0) {
        const gpr list = call(rdram, ctx, func_800020C0, {4 * pending, 0});
        mips::sw(rdram, addr(PendingObjects::list), list);
        if (!translated::support::allocated(loader, list, 4 * pending)) {
            // With the list missing, the count must not promise entries.
            mips::sw(rdram, addr(PendingObjects::count), 0);
        } else {
            std::uint32_t n = 0;
            // Asks for each placement a second time, so the answers need not match the first pass.
            // The test on n keeps extra answers of 2 from running past the list.
            for (std::uint32_t i = 0; i < objects && n < pending; ++i) {
                const gpr R = load.entry(LevelFile::objects, i);
                if (placed(R) && call(rdram, ctx, func_8005A1B0, {R}) == 2) mips::sw(rdram, list + 4 * n++, R);
            }
            // Fills what a shorter second pass left over; the sweep skips entries of 0.
            for (; n < pending; ++n) mips::sw(rdram, list + 4 * n, 0);
        }
    }
    // 19. Groups in the grid and the zones spawned at once.
    if (!cutscene) {
        // Filed after the objects, so a group stands ahead of them in a shared cell's chain. Like
        // the objects, groups are filed only if func_800392C0 has already made the link table.
        for (std::uint32_t i = 0; i < groups; ++i) {
            const gpr R = load.entry(LevelFile::groups, i);
            if ((mips::lw(rdram, R + LevelGroupRecord::flags) & LevelGroupRecord::never_placed) == 0) {
                call(rdram, ctx, func_8003D9B0, {R, R + LevelRecord::position});
            }
        }
        for (std::uint32_t i = 0; i < zones; ++i) {
            const gpr R = load.entry(LevelFile::zones, i);
            // These zones spawn now, without a test of range or condition. Zones without the flag
            // are not filed in the grid here.
            if ((mips::lw(rdram, R + LevelZoneRecord::flags) & LevelZoneRecord::spawned_at_load) != 0) {
                call(rdram, ctx, func_80059DD4, {R});
            }
        }
    }
    // 20. The level's model files.
    call(rdram, ctx, sprintf_vantor, {buffer, addr(LevelData::model_file_format), base_name});
    call(rdram, ctx, func_8004DCEC, {buffer, addr(LevelData::level_colours), 1, 0});
    // With expanded memory a second model file is loaded after the first, under a name built in
    // the same buffer.
    if (expansion) {
        call(rdram, ctx, sprintf_vantor, {buffer, addr(LevelData::expansion_model_format), base_name});
        call(rdram, ctx, func_8004DCEC, {buffer, addr(LevelData::level_colours), 1, 0});
    }
    // 21. Mission 10 widens one model's radius.
    if (mission == LevelData::mission10) {
        const gpr instance = call(rdram, ctx, func_8004E714, {addr(LevelData::mission10_model)});
        // The level may lack this model; then nothing is changed. Otherwise the scale is
        // multiplied in the model record the instance points to, not in the instance, and
        // func_8004F000 is called once the new value is stored.
        if (instance != 0) {
            const gpr radius = mips::lw(rdram, instance + ModelInstance::model) + ModelRecord::radius_scale;
            store_float(rdram, radius, load_float(rdram, radius) * image_float(rdram, LevelData::mission10_radius_scale));
            call(rdram, ctx, func_8004F000, {instance});
        }
    }
    ctx->r[mips::v0] = 0;
}

// Gives back three blocks the loader obtained. The pending list goes first, as it holds addresses
// into the level file, and its word is cleared so that a sweep ends its pending part at once.
[[gnu::noinline]] void func_8003EE88(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8003EE88");
    const translated::support::Frame frame(rdram, ctx, 24, 20);
    call(rdram, ctx, func_8000227C, {mips::lw(rdram, addr(PendingObjects::list))});
    mips::sw(rdram, addr(PendingObjects::list), 0);
    call(rdram, ctx, func_8000227C, {mips::lw(rdram, addr(ObjectGrid::at(ObjectGrid::level)))});
    call(rdram, ctx, func_8000227C, {mips::lw(rdram, addr(ObjectGrid::at(ObjectGrid::cells)))});
}
