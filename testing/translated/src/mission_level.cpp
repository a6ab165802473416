/*
 * Builds mission level files in emulated memory out of plans, which are lists of records described
 * by field offset and value. The small makers fill single records, a Layout fixes where records,
 * tables and texts go, and the writer follows that same Layout to store the bytes. The fixture
 * takes a heap block of the Layout's size, writes the level into it and keeps the block's address
 * until its tear-down. The base set-up must have succeeded before anything is planted, as planting
 * writes into its memory.
 */
#include "aesk_testing/translated/mission_level.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>

#include "heap/heap.h"
#include "records/addresses.h"
#include "records/game_tasks.h"
#include "records/level.h"
#include "records/math_constants.h"
#include "records/mission_level.h"

namespace translated::testing {

using namespace translated::records;
using R = LevelObjectRecord;
using Z = TriggerZone;

// The three angles lie in consecutive words from R::angles. The signed threshold is stored by its
// bit pattern, so -1 goes out as 0xFFFFFFFF.
PlannedRecord spawn_point(const std::string& name, float x, float y, float z, float ax, float ay, float az, std::uint32_t flag,
                          std::uint32_t variable, std::int32_t threshold) {
    PlannedRecord r;
    r.kind = R::kind_spawn_point;
    r.name = name;
    r.floats = {{R::x, x}, {R::y, y}, {R::z, z}, {R::angles, ax}, {R::angles + 4, ay}, {R::angles + 8, az}};
    r.words = {{R::byte_condition, flag}, {R::word_condition, variable}, {R::threshold, static_cast<std::uint32_t>(threshold)}};
    return r;
}

// Takes the name, position and angles from spawn_point, then replaces the kind and adds three
// floats that a spawn point leaves unset.
PlannedRecord default_entry(float x, float y, float z, float ax, float ay, float az, float low, float high, float margin) {
    PlannedRecord r = spawn_point(PlacementValues::default_name, x, y, z, ax, ay, az);
    r.kind = 1;  // any kind: the default entry is found by its name alone
    r.floats[R::low_limit] = low;
    r.floats[R::high_limit] = high;
    r.floats[R::border_margin] = margin;
    return r;
}

PlannedRecord named_object(const std::string& name, std::uint16_t kind) {
    PlannedRecord r;
    r.kind = kind;
    r.name = name;
    r.halves[R::zone_list] = ZoneList::end_mark;  // as the loader leaves a named record
    return r;
}

// The names are a text of the record, not its own name: the writer places them in the text area
// and links them by an offset from the record.
PlannedRecord trigger_zone(std::uint16_t index, const std::string& names, bool flat) {
    PlannedRecord r;
    r.kind = Z::kind_conditional;
    r.halves[Z::own_index] = index;
    r.words[Z::conditional_flat] = flat ? 1 : 0;
    r.texts[Z::conditional_names] = names;
    return r;
}

// An empty second_name is still stored as a text, so its field leads to a lone terminator and does
// not stay zero.
PlannedRecord generator_zone(std::uint16_t index, const std::string& names, bool active, const std::string& second_name,
                             bool flat) {
    PlannedRecord r;
    r.kind = Z::kind_switched;
    r.halves[Z::own_index] = index;
    r.words[Z::switched_active] = active ? 1 : 0;
    r.words[Z::switched_flat] = flat ? 1 : 0;
    r.texts[Z::switched_names] = names;
    r.texts[Z::second_name] = second_name;
    return r;
}

PlannedRecord listed_record(const std::string& name_word) {
    PlannedRecord r;
    r.kind = R::kind_listed;
    // Without a name the field is left out of the plan and keeps the zero that the writer clears
    // the file to.
    if (!name_word.empty()) r.texts[ListedRecords::name_word] = name_word;
    return r;
}

std::vector<GameDatum> placement_game_data() {
    using P = PlacementData;
    using V = PlacementValues;
    std::vector<GameDatum> d = {
        float_datum(P::nearest_limit, V::nearest_limit, "spawn points this far or farther are never taken"),
        float_datum(P::default_low_limit, V::default_low, "the default entry's own limits are taken only when ordered"),
        float_datum(P::default_high_limit, V::default_high, "the default entry's own limits are taken only when ordered"),
        float_datum(P::fallback_fraction, V::fraction, "a quarter of the way across the map"),
        float_datum(P::fallback_height, V::height, "the fallback point stands above the terrain"),
        float_datum(P::fallback_margin, V::margin, "the fallback border, also its high limit"),
        float_datum(P::fallback_low_limit, V::low, "the fallback low limit"),
        float_datum(P::fallback_z_angle, V::z_angle, "the fallback point is turned about z alone"),
    };
    // "start": the default entry's name.
    d.push_back({P::default_entry_name, 0x7374617274000000ull, 8, "\"start\": the default entry's name"});
    // The engine's rotations that placement turns the matrix with, in the
    // degrees of the mission's own builders.
    for (const auto& k : apply_rotation_constants) {
        d.push_back(float_datum(k.degrees_to_radians, static_cast<float>(M_PI / 180), "rotations take degrees"));
        d.push_back(float_datum(k.diagonal_one, 1.0f, "the rotation's one on its axis"));
    }
    return d;
}


void MissionLevelTest::SetUp() {
    MissionTest::SetUp();
    // A fatal failure in the base returns only from the base's own SetUp, so it is asked for here
    // before memory is touched.
    if (HasFatalFailure()) return;
    plant(rdram, placement_game_data());
    // Starts from a non-zero count, so that a routine which does not write the count leaves a
    // visible trace.
    write_u16(ListedRecords::count, 0x5A5A);
}

void MissionLevelTest::TearDown() {
    // The blocks go back ahead of the base's tear-down, as the call needs the emulated memory.
    // After a failed set-up the pointer can be null, and the step is skipped.
    if (rdram != nullptr) {
        for (std::uint32_t b : blocks_) call_v0(func_8000227C, {b});
    }
    blocks_.clear();
    MissionTest::TearDown();
}

// There is one buffer at text_at: each call overwrites the text of the call before, so only the
// latest text can be read there.
std::uint32_t MissionLevelTest::text(const std::string& t) {
    write_cstring(text_at, t);
    return text_at;
}

std::vector<std::uint32_t> MissionLevelTest::listed() const {
    std::vector<std::uint32_t> out;
    const std::uint32_t n = read_u16(ListedRecords::count);
    // The count is read from memory, so capacity bounds the walk: the set-up's 0x5A5A, which is
    // 23130, cannot carry it past the table.
    for (std::uint32_t i = 0; i < n && i < ListedRecords::capacity; ++i) out.push_back(read_u32(ListedRecords::records + 4 * i));
    return out;
}

namespace {

// Each letter multiplies the running value by 33 and adds its code, and the low byte picks one of
// 256 buckets. For "a", 65535 * 33 + 97 = 2162752, whose low byte is 0x40. The empty name stays at
// 0xFFFF and lands in bucket 0xFF.
std::uint32_t bucket_of(const std::string& name) {
    std::uint32_t h = 0xFFFF;
    for (unsigned char c : name) h = (h & 0xFFFF) * 33 + c;
    return h & 0xFF;
}

// A record with an empty name counts only when its plan says so through empty_name; other nameless
// records get no pair in the table.
bool in_table(const PlannedRecord& r) { return !r.name.empty() || r.empty_name; }

// Where each part of a plan's file goes.
struct Layout {
    // The record is pointed to, not copied, so the plan has to outlive its Layout.
    struct Placed {
        const PlannedRecord* record;
        std::uint32_t offset;
    };
    // Entries come first, then placed records: an index at or past plan.entries.size() belongs to
    // a placed record, which the writer relies on.
    std::vector<Placed> all;
    std::map<std::uint32_t, std::vector<std::size_t>> buckets;
    std::uint32_t entry_table = 0, placed_table = 0, texts = 0, size = 0;

    // The parts follow one another: header, bucket table, pair lists, the two address tables,
    // records, texts. While they are laid out, size doubles as the cursor.
    explicit Layout(const LevelPlan& plan) {
        for (const auto& r : plan.entries) all.push_back({&r, 0});
        for (const auto& r : plan.placed) all.push_back({&r, 0});
        for (std::size_t i = 0; i < all.size(); ++i)
            if (in_table(*all[i].record)) buckets[bucket_of(all[i].record->name)].push_back(i);
        size = LevelFile::header_size + NamedEntryTable::size;
        // One pair more than there are names, for the end mark: two names in the same bucket take
        // three pairs. Buckets without names take none.
        for (const auto& [b, list] : buckets) size += NamedEntryTable::pair_size * static_cast<std::uint32_t>(list.size() + 1);
        entry_table = size;
        size += 4 * static_cast<std::uint32_t>(plan.entries.size());
        placed_table = size;
        size += 4 * static_cast<std::uint32_t>(plan.placed.size());
        for (auto& p : all) {
            // Rounds up to a whole word, so 13 becomes 16, because the writer stores words at
            // offsets from the record's start.
            size = (size + 3) & ~3u;
            p.offset = size;
            size += p.record->size;
        }
        texts = size;
        for (const auto& p : all) {
            // Counts a terminator for nameless records too, although the writer stores no name for
            // them. The spare bytes end up between the terminated texts and the unterminated ones.
            size += static_cast<std::uint32_t>(p.record->name.size() + 1);
            for (const auto& [at, t] : p.record->texts) size += static_cast<std::uint32_t>(t.size() + 1);
            for (const auto& [at, t] : p.record->raw_texts) size += static_cast<std::uint32_t>(t.size());
        }
        // The heap's blocks are whole 16-byte units: the file ends where its
        // block does, so that a text without its terminator runs to the end.
        size = (size + 15) & ~15u;
    }
};

}  // namespace

std::uint32_t mission_level_size(const LevelPlan& plan) { return Layout(plan).size; }

// The block at file must hold mission_level_size(plan) bytes.
PlantedLevel write_mission_level(std::uint8_t* rdram, std::uint32_t file, const LevelPlan& plan) {
    const Layout layout(plan);
    const auto w32 = [&](std::uint32_t a, std::uint32_t v) { mips::sw(rdram, mips::addr(a), v); };
    const auto w16 = [&](std::uint32_t a, std::uint32_t v) { mips::sh(rdram, mips::addr(a), v); };
    const auto bytes = [&](std::uint32_t a, const std::string& t) {
        for (std::size_t k = 0; k < t.size(); ++k) mips::sb(rdram, mips::addr(a + static_cast<std::uint32_t>(k)), static_cast<std::uint8_t>(t[k]));
    };
    // Clearing comes first since the later steps write only what the plan gives: buckets without
    // names keep a zero pointer and unset fields read as zero. The size is a multiple of 16, so
    // whole words end exactly at the block's end.
    for (std::uint32_t a = 0; a < layout.size; a += 4) w32(file + a, 0);

    PlantedLevel out;
    out.file = file;
    out.size = layout.size;
    std::uint32_t text_cursor = file + layout.texts;
    // Filled while the records are written and read again for the pairs, so the record loop has to
    // run before the bucket loop.
    std::vector<std::uint32_t> name_text(layout.all.size(), 0);
    const auto put = [&](const std::string& t) {
        const std::uint32_t a = text_cursor;
        bytes(a, t);
        text_cursor += static_cast<std::uint32_t>(t.size());
        mips::sb(rdram, mips::addr(text_cursor++), 0);
        return a;
    };
    for (std::size_t i = 0; i < layout.all.size(); ++i) {
        const PlannedRecord& r = *layout.all[i].record;
        const std::uint32_t at = file + layout.all[i].offset;
        std::map<std::uint32_t, std::uint32_t> text_of;
        w16(at + R::kind, r.kind);
        for (const auto& [o, v] : r.words) w32(at + o, v);
        for (const auto& [o, v] : r.halves) w16(at + o, v);
        for (const auto& [o, v] : r.floats) w32(at + o, std::bit_cast<std::uint32_t>(v));
        for (const auto& [o, t] : r.texts) {
            text_of[o] = put(t);
            // Texts are linked relative to their record: a record at file + 0x100 with its text at
            // file + 0x180 stores 0x80. The name below is stored as a full address instead.
            w32(at + o, text_of[o] - at);
        }
        if (in_table(r)) {
            name_text[i] = put(r.name);
            w32(at + R::name, name_text[i]);
            // With duplicate names the last record written keeps the place in named, while each
            // still gets its own pair in the bucket.
            out.named[r.name] = at;
        }
        if (i < plan.entries.size()) {
            out.entries.push_back(at);
        } else {
            out.placed.push_back(at);
            out.placed_texts.push_back(text_of);
        }
    }
    // Texts without a terminator last, the last of them ending the file.
    text_cursor = file + layout.size;
    // Records are taken from last to first and the cursor moves down from the file's end, so the
    // last record with such a text is the one that ends the file.
    for (std::size_t i = layout.all.size(); i-- > 0;) {
        const PlannedRecord& r = *layout.all[i].record;
        const std::uint32_t at = file + layout.all[i].offset;
        for (const auto& [o, t] : r.raw_texts) {
            text_cursor -= static_cast<std::uint32_t>(t.size());
            bytes(text_cursor, t);
            w32(at + o, text_cursor - at);
            if (i >= plan.entries.size()) out.placed_texts[i - plan.entries.size()][o] = text_cursor;
        }
    }
    const std::uint32_t table = file + LevelFile::header_size;
    w32(file + LevelFile::named_entries, table);
    std::uint32_t pairs = table + NamedEntryTable::size;
    for (const auto& [b, list] : layout.buckets) {
        // The bucket's word points to its first pair; the pairs of one bucket lie back to back in
        // the plan's order.
        w32(table + NamedEntryTable::bucket(b), pairs);
        for (std::size_t i : list) {
            w32(pairs + NamedEntryTable::record, file + layout.all[i].offset);
            w32(pairs + NamedEntryTable::name, name_text[i]);
            pairs += NamedEntryTable::pair_size;
        }
        // The end mark sits where a record's address would be, so a reader walking the pairs stops
        // before the next bucket's list.
        w32(pairs + NamedEntryTable::record, NamedEntryTable::end_mark);
        pairs += NamedEntryTable::pair_size;
    }
    w32(file + LevelFile::object_count, static_cast<std::uint32_t>(plan.entries.size()));
    w32(file + LevelFile::object_table, file + layout.entry_table);
    for (std::size_t i = 0; i < out.entries.size(); ++i) w32(file + layout.entry_table + 4 * static_cast<std::uint32_t>(i), out.entries[i]);
    w32(file + LevelFile::placed_count, static_cast<std::uint32_t>(plan.placed.size()));
    w32(file + LevelFile::placed_records, file + layout.placed_table);
    for (std::size_t i = 0; i < out.placed.size(); ++i) w32(file + layout.placed_table + 4 * static_cast<std::uint32_t>(i), out.placed[i]);
    // The level becomes reachable through the object grid's word last, once its tables are
    // complete.
    w32(ObjectGrid::at(ObjectGrid::level), file);
    return out;
}

// Size and contents come from the same plan, so the written file fills the block exactly. The
// address is kept for TearDown, which hands the block back, so a test does not free it itself.
PlantedLevel MissionLevelTest::plant_level(const LevelPlan& plan) {
    const std::uint32_t size = mission_level_size(plan);
    const std::uint32_t file = call_v0(func_800020C0, {size, 0});
    EXPECT_NE(file, 0u) << "the heap holds the level";
    blocks_.push_back(file);
    PlantedLevel out = write_mission_level(rdram, file, plan);
    return out;
}

}  // namespace translated::testing
