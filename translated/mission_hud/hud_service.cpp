// The doors into the HUD controller and its radar: its creation, its
// restart with the radar re-centred on the player, the screen wipe, the
// numbered file-name probe, the radar's proximity counts and the list of
// mission markers the radar's target arc chooses from.
#include "mission_hud/hud_controller.h"
#include "mission_hud/mission_hud.h"

#include "common/routine_support.h"
#include "level/level.h"
#include "level_objects/level_objects.h"
#include "records/addresses.h"
#include "records/game_progress.h"
#include "records/mission_hud.h"
#include "records/mission_level.h"
#include "sdk/sdk_routines.h"
#include "system/system_files.h"
#include "tasks/tasks.h"
#include "textures/textures.h"

using mips::addr;
using mips::gpr;
using mips::lo32;
using namespace translated::records;
namespace support = translated::support;

namespace {

using R = RadarRecord;
using G = HudGlobals;
using translated::mission_hud::checked_text;

// The player's position as func_80061320 gives it.
constexpr std::uint32_t player_x = 0x00, player_z = 0x08;

}  // namespace

// Counts the non-zero bytes among the MissionGoals::count bytes that start at the mission's text
// 0; a zero byte does not stop the scan, so 5, 0, 7 gives 2. The handle stored at the end is what
// ovl0_func_800B5878 and ovl0_func_800B58A8 send their messages to, so this has to run before
// either of them.
void ovl0_func_800B57FC(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800B57FC");
    const support::Frame frame(rdram, ctx, 0x18, 0x10);
    const std::uint32_t mission = lo32(support::load(rdram, mission_number));
    const gpr goals = support::checked("ovl0_func_800B57FC", addr(MissionGoals::text(mission, 0)), MissionGoals::count);
    std::uint32_t count = 0;
    for (std::uint32_t g = 0; g < MissionGoals::count; ++g)
        if (mips::lbu(rdram, goals + g) != 0) ++count;
    mips::sb(rdram, addr(GamePlayState::address + GamePlayState::mission_goal_count), count);
    const gpr handle = support::call(rdram, ctx, func_800373BC, {addr(G::handler), 0, G::task_flags, G::task_priority});
    mips::sh(rdram, addr(G::task_handle), handle);
}

// The controller's task gets the restart message first and the radar is rebuilt after it. The
// rebuild reads the radar record through R::pointer, so that record must already exist.
void ovl0_func_800B5878(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800B5878");
    const support::Frame frame(rdram, ctx, 0x18, 0x10);
    support::call(rdram, ctx, func_80035CAC, {mips::lhu(rdram, addr(G::task_handle)), G::message_restart, 0});
    support::call(rdram, ctx, ovl0_func_800B7C70, {});
}

void ovl0_func_800B7C70(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800B7C70");
    constexpr const char* routine = "ovl0_func_800B7C70";
    const support::Frame frame(rdram, ctx, 0x20, 0x18);
    const gpr record = support::checked(routine, mips::lw(rdram, addr(R::pointer)), R::size);
    // player_z + 4 is 12 bytes, enough to cover both floats read below.
    const gpr p = support::checked(routine, support::call(rdram, ctx, func_80061320, {0}), player_z + 4);
    const float per_unit = support::image_float(rdram, RadarConstants::recentre_cells_per_unit);
    // Truncation goes toward zero, not down: 3.9 cells becomes 3 and -3.9 becomes -3, so the cells
    // on either side of the origin both map to 0.
    const std::uint32_t column = mips::trunc_w_s(support::load_float(rdram, p + player_x) * per_unit);
    const std::uint32_t row = mips::trunc_w_s(support::load_float(rdram, p + player_z) * per_unit);
    // Both centres must be stored before the redraw loop, because the column routine works from
    // the centre row held in the record.
    mips::sh(rdram, record + R::centre_column, column);
    mips::sh(rdram, record + R::centre_row, row);
    // Read back sign-extended from the stored halfword, so the loop uses the same centre that the
    // record now holds.
    const std::int32_t centre = std::int32_t(lo32(mips::lh(rdram, record + R::centre_column)));
    const std::int32_t half = std::int32_t(R::cells / 2);
    // Covers the cells from centre - half to centre + half - 1. With 8 cells and centre 2 that is
    // columns -2 to 5; a negative column is passed on sign-extended, and the column routine takes
    // any integer.
    for (std::int32_t k = -half; k < half; ++k)
        support::call(rdram, ctx, ovl0_func_800B5A60, {record, mips::sx32(std::uint32_t(centre + k))});
    // The restore entries belong to blips painted on the old picture. Every column has just been
    // redrawn, so none of them may be put back.
    mips::sh(rdram, record + R::restore_count, 0);
    support::call(rdram, ctx, func_8001CC38, {mips::lhu(rdram, record + R::texture), record + R::description, record + R::source, 0});
    // The target and its time are cleared together, so a target chosen later starts counting from
    // zero.
    mips::sh(rdram, record + R::target, std::uint32_t(R::no_target));
    support::store_float(rdram, record + R::target_time, 0.0f);
}

void ovl0_func_800B58A8(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800B58A8");
    constexpr const char* routine = "ovl0_func_800B58A8";
    const gpr colour = ctx->r[mips::a0];
    const gpr rate = ctx->r[mips::a1];
    const support::Frame frame(rdram, ctx, 0x18, 0x10);
    // Byte by byte: the colour may lie at any alignment.
    support::checked(routine, colour, 4);
    // The colour is in the global before the message goes out, since the message itself carries
    // only the rate's address.
    for (std::uint32_t i = 0; i < 4; ++i) mips::sb(rdram, addr(G::flash_colour + i), mips::lbu(rdram, colour + i));
    // The rate lives in the caller's slot for a1 while the message runs.
    const gpr slot = frame.slot(0x18 + 4);
    // The frame is 0x18 bytes, so offset 0x1C lies just past it, in the word the calling
    // convention reserves for a1 in the caller's frame. The message gets the address of this word,
    // not the float bits.
    mips::sw(rdram, slot, rate);
    support::call(rdram, ctx, func_80035CAC, {mips::lhu(rdram, addr(G::task_handle)), G::message_wipe, slot});
}

// Tries a file name whose first character is replaced by a digit and leaves the buffer changed
// only on success. With digit 2, "maps/xfile" is looked up as "maps/2file"; if the lookup fails
// the buffer reads "maps/xfile" again.
void ovl0_func_800B5984(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800B5984");
    constexpr const char* routine = "ovl0_func_800B5984";
    const gpr buffer = ctx->r[mips::a0], source = ctx->r[mips::a1];
    const std::uint32_t digit = lo32(ctx->r[mips::a2]);
    const support::Frame frame(rdram, ctx, 0x20, 0x18);
    // A zero source means the buffer already holds the path, and it is edited in place.
    if (lo32(source) != 0) {
        // Both ends checked before the copy writes a byte.
        const std::uint32_t n = checked_text(rdram, routine, source);
        support::checked(routine, buffer, n + 1);
        support::call(rdram, ctx, func_80007D2C, {buffer, source});
    }
    const std::uint32_t n = checked_text(rdram, routine, buffer);
    gpr start = buffer;
    // Each slash moves start on, so the last one wins; without a slash the name begins at the
    // buffer itself.
    for (std::uint32_t i = 0; i < n; ++i)
        if (mips::lbu(rdram, buffer + i) == '/') start = buffer + i + 1;
    const std::uint32_t kept = lo32(mips::lbu(rdram, start));
    mips::sb(rdram, start, (digit + '0') & 0xFF);
    // Only a result of exactly 1 counts as found; any other value restores the saved character.
    const std::uint32_t found = lo32(support::call(rdram, ctx, func_800057B0, {mips::lw(rdram, addr(game_mission_file)), buffer}));
    if (found == 1) {
        ctx->r[mips::v0] = 1;
        return;
    }
    mips::sb(rdram, start, kept);
    ctx->r[mips::v0] = 0;
}

// The blip table and the counts run in parallel: the index of the first entry equal to the list
// number selects the count. With entries 4, 7, end, list 7 returns count 1 of the zero-based
// counts. The end mark is tested first, so asking for its own value returns 0, and the table must
// contain it because the loop has no other stop.
void ovl0_func_800B7B74(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800B7B74");
    constexpr const char* routine = "ovl0_func_800B7B74";
    const std::uint32_t list = lo32(ctx->r[mips::a0]) & 0xFF;
    for (std::uint32_t j = 0;; ++j) {
        const std::uint32_t entry = lo32(mips::lbu(rdram, support::checked(routine, addr(RadarBlipTable::at(j)), RadarBlipTable::size)));
        if (entry == RadarBlipTable::end) break;
        if (entry == list) {
            ctx->r[mips::v0] = mips::lhu(rdram, support::checked(routine, addr(RadarCounts::at(j)), 2));
            return;
        }
    }
    ctx->r[mips::v0] = 0;
}

void ovl0_func_800B7BE4(std::uint8_t* rdram, RegisterContext*) {
    mips::prologue("ovl0_func_800B7BE4");
    // Only the count is reset. The old record addresses stay in the array and are overwritten as
    // new records are added from index 0.
    mips::sh(rdram, addr(ListedRecords::count), 0);
}

void ovl0_func_800B7BF0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800B7BF0");
    constexpr const char* routine = "ovl0_func_800B7BF0";
    const gpr record = ctx->r[mips::a0];
    const support::Frame frame(rdram, ctx, 0x18, 0x10);
    const std::int32_t count = std::int32_t(lo32(mips::lh(rdram, addr(ListedRecords::count))));
    // A full list drops the record silently and leaves its name word untouched.
    if (count >= std::int32_t(ListedRecords::capacity)) return;
    support::checked(routine, record, ListedRecords::name_word + 4);
    mips::sw(rdram, addr(ListedRecords::records + 4 * std::uint32_t(count)), record);
    // The record is listed before its name is examined, so one without a usable name still takes a
    // place.
    mips::sh(rdram, addr(ListedRecords::count), std::uint32_t(count + 1));
    // On entry the name word is an offset from the record's own start, with 0 for no name.
    const std::uint32_t offset = lo32(mips::lw(rdram, record + ListedRecords::name_word));
    if (offset == 0) return;
    const gpr name = mips::addu(record, offset);
    checked_text(rdram, routine, name);
    // A name beginning with '-' is treated like a missing one, and its word becomes 0.
    if (mips::lbu(rdram, name) == '-') {
        mips::sw(rdram, record + ListedRecords::name_word, 0);
        return;
    }
    // The word changes meaning here, from an offset to the lookup's result. A record may therefore
    // be passed only once while it is in this form: a second pass would add that result to the
    // record's address as if it were still an offset.
    mips::sw(rdram, record + ListedRecords::name_word, support::call(rdram, ctx, func_8003EED8, {name}));
}
