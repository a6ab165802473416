/*
 * Turns one firing request into a running task. The type code drives it throughout: it picks the
 * scale and the power table row, decides whether the overlay is notified, and gives the handler,
 * data-block flags and priority for the task. The choices meet in one argument record on the
 * spawner's own stack frame, which is passed to func_800373BC, and the new task's 16-bit handle is
 * returned in v0. A second routine fills the heads of the object lists and keeps nothing of what
 * they held before.
 */
#include "common/routine_support.h"
#include "level_objects/level_objects.h"
#include "records/addresses.h"
#include "records/camera.h"
#include "records/game_progress.h"
#include "records/game_tasks.h"
#include "records/shots.h"
#include "shots/shots.h"
#include "tasks/tasks.h"

using namespace translated::records;
namespace support = translated::support;
using gpr = mips::gpr;

namespace {

constexpr const char* spawner_name = "func_80055C10";

// The spawner's frame: the creation argument above the callees' words.
constexpr std::int32_t frame_size = 0x48;
constexpr std::int32_t args_slot = 0x18;
// From args_slot to here are 0x44 - 0x18 = 44 bytes, and the whole argument record has to fit in
// them, or its last fields would overwrite the saved return address.
constexpr std::int32_t ra_slot = 0x44;

struct Creation {
    std::uint32_t handler, flags, priority;
};

// Handler, data-block flags and priority by type code; codes past the
// table and negative ones are shots.
Creation creation_of(std::int32_t code) {
    constexpr std::uint32_t two = 2, heap = task_flag_heap_data;
    switch (code) {
        case 0: return {shot_handler, two, 35};
        case 1: return {shot_handler, heap, 35};
        case 2: case 3: case 6: case 7: return {shot_handler, two, 12};
        // Codes 1, 4 and 5 are the homing kinds, whose data block comes from the heap because the
        // pool block has no homing fields. A code such as 33 masks to kind 1 but takes the default
        // case and so gets a pool block.
        case 4: case 5: return {shot_handler, heap, 12};
        case 8: return {ProjectileData::handler, heap, 35};
        case 9: return {ProjectileData::handler, heap, 12};
        case 10: case 13: case 14: return {third_spawn_handler, two, 35};
        case 11: return {third_spawn_handler, two, 12};
        case 12: return {shot_handler, two, 35};
        default: return {shot_handler, two, 12};
    }
}

void store_scale(std::uint8_t* rdram, gpr to, float x, float y, float z) {
    support::store_float(rdram, to + 0, x);
    support::store_float(rdram, to + 4, y);
    support::store_float(rdram, to + 8, z);
}

// The caller's vector times k; a vector the caller did not give counts as
// (1, 1, 1), for every code that reads one.
void scaled_vector(std::uint8_t* rdram, gpr to, gpr vector, float k) {
    if (vector == 0) {
        store_scale(rdram, to, k, k, k);
        return;
    }
    const gpr v = support::checked(spawner_name, vector, 12);
    store_scale(rdram, to, support::load_float(rdram, v) * k, support::load_float(rdram, v + 4) * k,
                support::load_float(rdram, v + 8) * k);
}

}  // namespace

[[gnu::noinline]] void func_80055C10(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue(spawner_name);
    const std::int32_t code = static_cast<std::int32_t>(mips::lo32(ctx->r[mips::a0]));
    const std::uint32_t owner = mips::lo32(ctx->r[mips::a1]) & 0xFFFF;
    const gpr firing = ctx->r[mips::a2], vector = ctx->r[mips::a3];
    // The stack words belong to the caller, so they are read before the Frame below is opened. The
    // speed stays a raw word here: it holds float bits that are passed on without conversion.
    const std::uint32_t light = mips::lo32(support::stack_arg(rdram, ctx, 0)) & 0xFFFF;
    const std::uint32_t speed = mips::lo32(support::stack_arg(rdram, ctx, 1));
    const float multiplier = support::gpr_float(support::stack_arg(rdram, ctx, 2));
    support::Frame frame(rdram, ctx, frame_size, ra_slot);

    const bool cutscene = mips::lbu(rdram, mips::addr(game_cutscene_active)) != 0;
    const std::uint32_t player = mips::lo32(support::call(rdram, ctx, func_800613C4, {0})) & 0xFFFF;
    // Both sides are cut to 16 bits before they are compared, as handles are stored in halfwords.
    // Shots fired during a cutscene do not count for the player.
    if (!cutscene && owner == player) support::store(rdram, player_shot_count, support::load(rdram, player_shot_count) + 1);

    // The record lives in this frame, so its address is good only until the spawner returns. The
    // scale helpers write straight to A, which makes the scale vector the record's first 12 bytes.
    const gpr A = frame.slot(args_slot);
    mips::sw(rdram, A + SpawnArgs::frame, firing);
    mips::sw(rdram, A + SpawnArgs::speed, mips::sx32(speed));
    mips::sw(rdram, A + SpawnArgs::type_code, mips::sx32(static_cast<std::uint32_t>(code)));
    mips::sh(rdram, A + SpawnArgs::owner, owner);
    mips::sh(rdram, A + SpawnArgs::light, light);

    const auto k = [&](std::uint32_t address) { return support::image_float(rdram, address); };
    std::uint32_t row = 0;
    switch (code) {
        case 6: scaled_vector(rdram, A, vector, k(SpawnerData::code6_scale)); row = 1; break;
        case 8: case 9: { const float s = k(SpawnerData::projectile_scale); store_scale(rdram, A, s, s, s); row = 2; break; }
        case 10: case 11: { const float s = k(SpawnerData::code10_scale); store_scale(rdram, A, s, s, s); row = 3; break; }
        case 13: { const float s = k(SpawnerData::code13_scale); store_scale(rdram, A, s, s, s); row = 5; break; }
        case 14: scaled_vector(rdram, A, vector, k(SpawnerData::code14_scale)); row = 3; break;
        default:
            if (code == 12) {
                row = 4;
            } else {
                row = owner == player ? 7 : 0;
            }
            // The test for a missing vector comes first because these codes have their own
            // default. With a shot scale of 0.25 and a default of 0.75, a vector of (1, 1, 1)
            // gives 0.25 on each axis but no vector gives 0.75, whereas codes 6 and 14 treat the
            // two alike.
            if (vector != 0) {
                scaled_vector(rdram, A, vector, k(SpawnerData::shot_scale));
            } else {
                const float s = k(SpawnerData::shot_default_scale);
                store_scale(rdram, A, s, s, s);
            }
            break;
    }
    const bool notice = (code >= 2 && code <= 6) || code == 9 || code == 11;
    if (notice && !cutscene) support::call_address(rdram, ctx, spawn_notice_entry, {SpawnerData::overlay_argument});

    const std::uint32_t column = support::load(rdram, mission_setting_index);
    // The table is reached through a pointer in memory and holds halfwords, one row per weapon
    // group and one column per mission setting. Row 2 with column 3 lies at 2 * power_row_size + 6
    // bytes.
    const gpr entry = support::checked(spawner_name,
                                       mips::lw(rdram, mips::addr(ShotGlobals::power_table)) +
                                           ShotGlobals::power_row_size * row + 2 * column,
                                       2);
    const float v = static_cast<float>(mips::lhu(rdram, entry)) * multiplier;
    // The fraction is dropped and the low 16 bits are kept: an entry of 25 times 1.5 is 37.5 and
    // is stored as 37.
    mips::sh(rdram, A + SpawnArgs::power, mips::trunc_u_s(v, k(SpawnerData::power_threshold)) & 0xFFFF);

    const Creation c = creation_of(code);
    const gpr handle = support::call(rdram, ctx, func_800373BC, {mips::sx32(c.handler), A, c.flags, c.priority});
    ctx->r[mips::v0] = mips::lo32(handle) & 0xFFFF;
}

[[gnu::noinline]] void func_80053E30(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80053E30");
    support::Frame frame(rdram, ctx, 24, 20);
    for (std::uint32_t i = 0; i < ObjectListHeads::count; ++i) {
        // A fresh head is asked for on each pass and replaces the stored one unread, so this has
        // to run before objects join the lists.
        const gpr head = support::call(rdram, ctx, func_800359C8, {0});
        mips::sh(rdram, mips::addr(ObjectListHeads::at(i)), mips::lo32(head) & 0xFFFF);
    }
}
