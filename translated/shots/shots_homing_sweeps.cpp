// The homing shots' small routines: the shared voice pool's reset, the
// ground mark an explosion leaves, and the two path sweeps against the
// models of a task list.
#include "collision/collision.h"
#include "common/routine_support.h"
#include "records/addresses.h"
#include "records/collision.h"
#include "records/game_tasks.h"
#include "records/shots.h"
#include "records/terrain.h"
#include "shots/shots.h"
#include "tasks/tasks.h"

using namespace translated::records;
namespace support = translated::support;
using gpr = mips::gpr;
using B = ProjectileBlock;
using G = ProjectileGlobals;
using C = ProjectileBlockConstants;
using L = LightParameters;

namespace {

constexpr const char* mark_name = "func_80056438";
constexpr const char* sweep_name = "func_800562FC";
constexpr const char* scratch_sweep_name = "func_80056578";

std::uint32_t u16(gpr v) { return mips::lo32(v) & 0xFFFF; }
float lf(std::uint8_t* rdram, gpr a) { return support::load_float(rdram, a); }
void sf(std::uint8_t* rdram, gpr a, float v) { support::store_float(rdram, a, v); }

// The mark's frame: the callee's words, the light parameters.
constexpr std::int32_t mark_frame_size = 0x48;
constexpr std::int32_t mark_record_slot = 0x18;
constexpr std::int32_t mark_ra_slot = 0x44;

// The sweeps' frame: the callees' words, the ray, the list cursor.
constexpr std::int32_t sweep_frame_size = 0x48;
constexpr std::int32_t ray_slot = 0x18;
constexpr std::int32_t cursor_slot = 0x28;
constexpr std::int32_t sweep_ra_slot = 0x44;

// The object record the scratch sweep reads: its segment's origin and
// direction, and its own handle.
constexpr std::uint32_t object_origin = 0x04;
constexpr std::uint32_t object_direction = 0x10;
constexpr std::uint32_t object_own = 0xB6;
// One past the handle's two bytes, 0xB6 + 2 = 0xB8, so a check of this size covers the fields
// read.
constexpr std::uint32_t object_extent = 0xB8;

// The first task of the list, in list order, whose model the segment from
// `start` along `ray` meets; tasks without a model and the two skipped
// handles are passed over. no_task for none.
std::uint32_t first_hit(std::uint8_t* rdram, RegisterContext* ctx, const char* name, gpr start, gpr ray, gpr hit,
                        std::uint32_t head, std::uint32_t skip, std::uint32_t skip2, gpr cursor) {
    std::uint32_t steps = 0;
    for (std::uint32_t h = u16(support::call(rdram, ctx, func_80036FF8, {head, cursor})); h != no_task;
         h = u16(support::call(rdram, ctx, func_800362C4, {cursor}))) {
        // A list without a loop cannot hold more entries than there are task slots, so one step
        // more proves a loop. Skipped entries count too.
        if (++steps > GameTaskSlotTable::slot_count) support::stop(name, "task list loops at slot", h);
        // Passing the same handle twice skips one task, and passing no_task skips none, since the
        // walk ends on that value.
        if (h == skip || h == skip2) continue;
        const gpr record = support::call(rdram, ctx, func_8003750C, {h});
        if (record == 0) continue;
        const gpr model = mips::lw(rdram, support::checked(name, record, GameTaskRecord::size) + GameTaskRecord::instance);
        if (model == 0) continue;
        // The walk stops at the first hit, so the hit record still holds what the test wrote for
        // the returned task. A nearer model later in the list is not considered.
        if (support::call(rdram, ctx, func_8005F388, {model, start, ray, hit}) != 0) return h;
    }
    return no_task;
}

}  // namespace

// Entry v gets the number v and the count is set to the full size, so every voice counts as free
// again. Voices still sounding are not stopped here.
[[gnu::noinline]] void func_80057F44(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80057F44");
    (void)ctx;
    for (std::uint32_t v = 0; v < G::voice_count; ++v) mips::sb(rdram, mips::addr(G::free_voice_stack + v), v);
    mips::sb(rdram, mips::addr(G::free_voice_count), G::voice_count);
}

// Builds the light parameters in its own frame and passes on in v0 what the task creation returns.
// The parameters vanish with the frame, so their address is good only during that call.
[[gnu::noinline]] void func_80056438(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue(mark_name);
    const gpr at = support::checked(mark_name, ctx->r[mips::a0], 12);
    support::Frame frame(rdram, ctx, mark_frame_size, mark_ra_slot);
    const gpr P = frame.slot(mark_record_slot);
    sf(rdram, P + L::x, lf(rdram, at));
    // y grows downwards, so a positive mark_drop lifts the mark above the given point.
    sf(rdram, P + L::y, lf(rdram, at + 4) - support::image_float(rdram, C::mark_drop));
    sf(rdram, P + L::z, lf(rdram, at + 8));
    sf(rdram, P + L::radius, support::image_float(rdram, C::mark_radius));
    mips::sh(rdram, P + L::flags, C::mark_flags);
    mips::sw(rdram, P + L::colour, mips::lw(rdram, mips::addr(ShotGlobals::light_colour_table)));
    mips::sb(rdram, P + L::first, 0);
    mips::sb(rdram, P + L::end, 16);
    sf(rdram, P + L::speed, support::image_float(rdram, C::mark_speed));
    ctx->r[mips::v0] = support::call(rdram, ctx, func_800373BC, {LightTaskData::handler, P, 2, C::mark_priority});
}

// a0 points at the position inside a block, not at the block's start, and velocity is found at its
// fixed distance from there. The answer in v0 is the handle of the task hit, or no_task.
[[gnu::noinline]] void func_800562FC(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue(sweep_name);
    const gpr start = support::checked(sweep_name, ctx->r[mips::a0], B::velocity - B::position + 12);
    const std::uint32_t skip = u16(ctx->r[mips::a1]);
    const float dt = support::gpr_float(ctx->r[mips::a2]);
    const std::uint32_t skip2 = u16(ctx->r[mips::a3]);
    // Stack arguments are counted from the caller's stack pointer, so they are read before the
    // frame is set up.
    const std::uint32_t head = u16(support::stack_arg(rdram, ctx, 0));
    const gpr hit = support::checked(sweep_name, support::stack_arg(rdram, ctx, 1), CollisionHit::size);
    support::Frame frame(rdram, ctx, sweep_frame_size, sweep_ra_slot);
    const gpr ray = frame.slot(ray_slot);
    const gpr velocity = start + (B::velocity - B::position);
    // The ray is the path of one step: a velocity of 60 and dt of 0.05 give 3.
    for (std::uint32_t c = 0; c < 3; ++c) sf(rdram, ray + 4 * c, dt * lf(rdram, velocity + 4 * c));
    ctx->r[mips::v0] = first_hit(rdram, ctx, sweep_name, start, ray, hit, head, skip, skip2, frame.slot(cursor_slot));
}

// Answers 1 or 0 in v0 rather than a handle. The ray and the hit record lie in shared globals, so
// a later call overwrites them. The result address is checked and written only on a hit.
[[gnu::noinline]] void func_80056578(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue(scratch_sweep_name);
    const gpr object = support::checked(scratch_sweep_name, ctx->r[mips::a0], object_extent);
    const gpr result = ctx->r[mips::a2];
    const std::uint32_t head = u16(ctx->r[mips::a3]);
    support::Frame frame(rdram, ctx, sweep_frame_size, sweep_ra_slot);
    const float length = support::image_float(rdram, C::scratch_ray_length);
    const gpr ray = mips::addr(G::sweep_ray);
    bool zero = true;
    for (std::uint32_t c = 0; c < 3; ++c) {
        const float r = length * lf(rdram, object + object_direction + 4 * c);
        sf(rdram, ray + 4 * c, r);
        zero = zero && r == 0.0f;
    }
    ctx->r[mips::v0] = 0;
    // A zero direction leaves no segment to test and counts as a miss; one component other than
    // zero is enough to go on.
    if (zero) return;
    const gpr hit = mips::addr(G::sweep_hit);
    const std::uint32_t own = mips::lhu(rdram, object + object_own);
    if (first_hit(rdram, ctx, scratch_sweep_name, object + object_origin, ray, hit, head, own, own, frame.slot(cursor_slot)) ==
        no_task) {
        ctx->r[mips::v0] = 0;
        return;
    }
    const gpr out = support::checked(scratch_sweep_name, result, 12);
    for (std::uint32_t c = 0; c < 3; ++c) mips::sw(rdram, out + 4 * c, mips::lw(rdram, hit + CollisionHit::direction + 4 * c));
    ctx->r[mips::v0] = 1;
}
