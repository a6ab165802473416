// The grading of a play-through: the grade table loaded whole from the
// overlay's file, a grade's five thresholds compared with the progress
// record's statistics, the capped hit percentage and the overall rank.
#include <cinttypes>
#include <cstdio>
#include <string>

#include "common/routine_support.h"
#include "frontend_shared/frontend_shared.h"
#include "halden/reported_once.h"
#include "level/level_support.h"
#include "level_objects/level_objects.h"
#include "records/frontend_shared.h"
#include "records/game_progress.h"

using mips::addr;
using mips::gpr;
using translated::support::checked;
using translated::support::image_float;
using namespace translated::records;

namespace {

using E = GradeTableEntry;
using T = GradeThresholdRecord;
using S = MissionStatistics;

// The compiler's unsigned conversion tests the product against 2^31.
constexpr float unsigned_threshold = 2147483648.0f;

// These loads zero-extend or keep just the low 32 bits, so the comparisons built on them are
// unsigned; a word of 0x80000000 counts as large, not negative.
std::uint32_t u8_at(std::uint8_t* rdram, gpr a) { return mips::lo32(mips::lbu(rdram, a)); }
std::uint32_t u16_at(std::uint8_t* rdram, gpr a) { return mips::lo32(mips::lhu(rdram, a)); }
std::uint32_t u32_at(std::uint8_t* rdram, gpr a) { return mips::lo32(mips::lw(rdram, a)); }

// Hits per shot in percent: the product taken modulo 2^32, the quotient cut
// to its low byte, then capped at 100.
std::uint32_t percentage(std::uint8_t* rdram, gpr stats) {
    const std::uint32_t base = u32_at(rdram, stats + S::shot_count);
    // With no shots the result is 0, which also keeps the division below from a zero divisor.
    if (base == 0) return 0;
    const gpr product = mips::multu(mips::sx32(u32_at(rdram, stats + S::hit_count)), 100).lo;
    // The cut to a byte comes before the cap: 7 hits in 9 shots give 77, 3 in 2 give 150 and so
    // the cap, but 3 in 1 give 300, which the cut turns into 44.
    const std::uint32_t p = mips::lo32(mips::divu(product, mips::sx32(base)).lo) & 0xFF;
    return p > GradeData::percentage_cap ? GradeData::percentage_cap : p;
}

// A zeroed record is not one that nothing meets: its four minimums hold for any statistics, while
// its limit holds just for an elapsed time of 0.
void clear_thresholds(std::uint8_t* rdram) {
    for (std::uint32_t f = 0; f < T::size; f += 4) mips::sw(rdram, addr(T::address + f), 0);
}

// The entry of index n and grade g, or 0 when the table is missing or the
// entry lies outside its block: the game would read past the file there.
gpr table_entry(std::uint8_t* rdram, const char* routine, std::uint32_t n, std::uint32_t g) {
    const gpr table = mips::lw(rdram, addr(grade_table_block));
    if (table == 0) return 0;
    // Entries lie by index, then by grade from 1 up: with three grades an index, grade 3 of index
    // 2 is entry 8. The sum is signed and 64 bits wide so that grade 0 of index 0 shows as -1 and
    // is refused below.
    const std::int64_t number = static_cast<std::int64_t>(E::grades_per_index) * n + g - 1;
    const translated::level::HeapSpan span = translated::level::heap_span(rdram, routine, table);
    const gpr entry = table + static_cast<gpr>(number * E::size);
    if (number >= 0 && span.holds(entry, E::size)) return entry;
    static vantor::ReportedOnce reported;
    // The key joins routine, index and grade, so each such combination is reported once, however
    // often a screen asks for it.
    if (reported.first(std::string(routine) + " " + std::to_string(n) + " " + std::to_string(g))) {
        std::printf("[aesk] %s: grade %" PRIu32 " of index %" PRIu32 " lies beyond the %" PRIu32
                    "-byte grade table; its thresholds are 0\n",
                    routine, g, n, span.size);
        std::fflush(stdout);
    }
    return 0;
}

// Fills the threshold record from the entry of index n and grade g, the
// limit scaled by the multiplier at `multiplier`; false, the record zero,
// when there is no such entry.
bool fill_thresholds(std::uint8_t* rdram, const char* routine, std::uint32_t n, std::uint32_t g, std::uint32_t multiplier) {
    const gpr entry = table_entry(rdram, routine, n, g);
    if (entry == 0) {
        clear_thresholds(rdram);
        return false;
    }
    // Just the limit is scaled; the minimums are copied as they stand. The product is then
    // truncated to a whole number, so 90.9 becomes 90.
    const float limit = image_float(rdram, multiplier) * translated::support::load_float(rdram, entry + E::limit);
    mips::sw(rdram, addr(T::address + T::limit), mips::sx32(mips::trunc_u_s(limit, unsigned_threshold)));
    mips::sh(rdram, addr(T::address + T::minimum_destroyed), u16_at(rdram, entry + E::minimum_destroyed));
    mips::sb(rdram, addr(T::address + T::minimum_percentage), u8_at(rdram, entry + E::minimum_percentage));
    mips::sb(rdram, addr(T::address + T::minimum_script_value), u8_at(rdram, entry + E::minimum_script_value));
    mips::sb(rdram, addr(T::address + T::minimum_items), u8_at(rdram, entry + E::minimum_items));
    return true;
}

}  // namespace

void ovl1_func_800AAFB0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800AAFB0");
    const translated::support::Frame frame(rdram, ctx, 24, 20);
    const gpr table = translated::support::call(rdram, ctx, func_800592AC, {addr(GradeData::file_name)});
    // Stored even when 0, since table_entry takes a zero pointer for a missing table. This load
    // has to come before any grading that is to find entries.
    mips::sw(rdram, addr(grade_table_block), table);
    if (table == 0) {
        std::printf("[aesk] ovl1_func_800AAFB0: the grade table could not be loaded; every grade is 0\n");
        std::fflush(stdout);
    }
}

void ovl1_func_800AAFE0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800AAFE0");
    const char* routine = "ovl1_func_800AAFE0";
    const std::uint32_t n = mips::lo32(ctx->r[mips::a0]) & 0xFF;
    const gpr stats = checked(routine, ctx->r[mips::a1], S::size);
    // This one index has no thresholds: its grade is the script value byte itself, and neither the
    // table nor the threshold record is touched.
    if (n == GradeData::direct_index) {
        ctx->r[mips::v0] = u8_at(rdram, stats + S::script_value);
        return;
    }
    const translated::support::Frame frame(rdram, ctx, 32, 28);
    // Tries the highest grade first, so the first full match is the best one. Each turn overwrites
    // the shared threshold record, which afterwards holds the last grade tried.
    for (std::uint32_t g = E::grades_per_index; g >= 1; --g) {
        // A missing entry ends the search with grade 0, rather than comparing against the zeroed
        // record.
        if (!fill_thresholds(rdram, routine, n, g, GradeData::grade_multiplier)) break;
        if (translated::support::call(rdram, ctx, ovl1_func_800AB220, {addr(T::address), stats}) == GradeData::all_met) {
            ctx->r[mips::v0] = g;
            return;
        }
    }
    ctx->r[mips::v0] = 0;
}

void ovl1_func_800AB118(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800AB118");
    const gpr grades = checked("ovl1_func_800AB118", ctx->r[mips::a0], GradeData::rank_grades);
    std::uint32_t sum = 0;
    for (std::uint32_t i = 0; i < GradeData::rank_grades; ++i) {
        const std::uint32_t e = u8_at(rdram, grades + i);
        // Grades 1, 2 and 3 weigh 1, 2 and 4, and grade 0 adds nothing. The mask keeps the shift
        // count below 32 for any byte.
        if (e != 0) sum += 1u << ((e - 1) & 31);
    }
    const std::uint32_t s = sum & 0xFF;
    // Four points make one rank: ten grades of 3 sum to 40, rank 10, and 63 still gives 15.
    // Nineteen grades of 3 sum to 76 and take the top rank directly.
    ctx->r[mips::v0] = s < 64 ? s / 4 : GradeData::top_rank;
}

void ovl1_func_800AB170(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800AB170");
    const std::uint32_t n = mips::lo32(ctx->r[mips::a0]) & 0xFF;
    const std::uint32_t g = mips::lo32(ctx->r[mips::a1]) & 0xFF;
    // Uses a different multiplier from the grading loop's, so the limit left here can differ from
    // the one a grade was judged by. The record is the same one, and a later grading overwrites
    // it.
    fill_thresholds(rdram, "ovl1_func_800AB170", n, g, GradeData::threshold_multiplier);
    ctx->r[mips::v0] = addr(T::address);
}

void ovl1_func_800AB220(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800AB220");
    const char* routine = "ovl1_func_800AB220";
    const gpr t = checked(routine, ctx->r[mips::a0], T::size);
    const gpr s = checked(routine, ctx->r[mips::a1], S::size);
    // Starts with all five bits set and clears one for each threshold missed. A value equal to its
    // threshold counts as met, for the time limit as for the minimums. If just the percentage
    // falls short, bit 2 goes and 0x1F becomes 0x1B.
    std::uint32_t r = GradeData::all_met;
    if (u32_at(rdram, s + S::elapsed_whole) > u32_at(rdram, t + T::limit)) r = GradeData::all_met & ~1u;
    if (u16_at(rdram, s + S::side1_destroyed_count) < u16_at(rdram, t + T::minimum_destroyed)) r &= ~2u;
    if (percentage(rdram, s) < u8_at(rdram, t + T::minimum_percentage)) r &= ~4u;
    if (u8_at(rdram, s + S::script_value) < u8_at(rdram, t + T::minimum_script_value)) r &= ~8u;
    if (u8_at(rdram, s + S::items_collected) < u8_at(rdram, t + T::minimum_items)) r &= 0x0F;
    ctx->r[mips::v0] = r;
}

void ovl1_func_800AB2E4(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800AB2E4");
    const gpr s = checked("ovl1_func_800AB2E4", ctx->r[mips::a0], S::size);
    ctx->r[mips::v0] = percentage(rdram, s);
}
