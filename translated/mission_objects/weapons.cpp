// A mission object's weapons: a sub-record each that fires in bursts, the
// shots of a burst spread over its time with an optional random extra
// delay, then a pause; the handler's fire routine is called for every shot
// and may chain delayed extra shots (a salvo) or remove itself.
#include <cmath>

#include "mission_objects/mission_objects.h"
#include "mission_objects/object_vectors.h"

#include "records/game_tasks.h"
#include "records/mission_objects.h"
#include "tasks/tasks.h"

using mips::gpr;
using mips::lo32;
using namespace translated::records;
using namespace translated::mission_objects;
namespace support = translated::support;
using B = MissionObjectBlock;
using W = WeaponRecord;

namespace {

// Gives the address of the chosen sub-record: a selector whose low 32 bits are zero means weapon
// 0, any other value weapon 1. The range check covers the whole block, so either sub-record lies
// inside it.
gpr selected_weapon(const char* routine, gpr block, gpr selector) {
    support::checked(routine, block, B::size);
    return block + B::weapon(lo32(selector) == 0 ? 0 : 1);
}

// The stores both set-ups make; the arguments after the fire routine differ
// only in where they sit.
void set_up(std::uint8_t* rdram, const WeaponSetupData& k, gpr w, float burst_time, float burst_pause, float count,
            float jitter, gpr fire, float speed, float range, float spread) {
    sf(rdram, w + W::burst_time, burst_time);
    sf(rdram, w + W::burst_pause, burst_pause);
    // The fraction is cut off, and only the low halfword decides whether the count is zero. A
    // count of 0.9 gives 0 and is stored as 1, which also keeps the later division by the count
    // away from zero.
    const std::uint32_t n = mips::trunc_w_s(count);
    // A count of 0 becomes bursts of one shot.
    mips::sh(rdram, w + W::burst_count, (n & 0xFFFF) == 0 ? n + 1 : n);
    sf(rdram, w + W::shot_jitter, jitter);
    // With the cooldown at zero and in_burst set, the next update finds the shot due and fires
    // without a first wait.
    sf(rdram, w + W::cooldown, 0.0f);
    mips::sw(rdram, w + W::fire_handler, fire);
    mips::sb(rdram, w + W::in_burst, 1);
    mips::sh(rdram, w + W::burst_done, 0);
    sf(rdram, w + W::salvo_timer, 0.0f);
    mips::sb(rdram, w + W::salvo_index, 0);
    sf(rdram, w + W::launch_value, image(rdram, k.launch_value));
    const float scale = image(rdram, k.scale);
    // Only the low 16 bits of the product are kept. With a scale of 10, a range of 100 is stored
    // as 1000, but 7000 gives 70000 and is stored as 4464.
    mips::sh(rdram, w + W::fire_range, mips::trunc_w_s(range * scale));
    mips::sh(rdram, w + W::shot_speed, mips::trunc_w_s(speed * scale));
    const float limit = image(rdram, k.spread_limit);
    // The limit works from above only and comes before the scaling, so the stored byte stays in
    // proportion: a spread of 9 with limit 6 and scale 5 gives 30.
    if (spread > limit) spread = limit;
    mips::sb(rdram, w + W::spread, mips::trunc_w_s(spread * image(rdram, k.spread_scale)));
    mips::sb(rdram, w + W::fire_blocked, 0);
    sf(rdram, w + W::clear_distance, 0.0f);
}

// One shot: the fire routine with the owner's task record and the shot
// index; a nonzero answer removes the routine for good.
void fire(std::uint8_t* rdram, RegisterContext* ctx, gpr block, gpr w, std::int32_t index) {
    // The owner's record is looked up from its handle for each shot instead of being kept in the
    // weapon.
    const gpr owner = support::call(rdram, ctx, func_8003750C, {mips::lhu(rdram, block + B::own_handle)});
    const std::uint32_t routine = lo32(mips::lw(rdram, w + W::fire_handler));
    // The handler is cleared after the call returns, and the caller still finishes its bookkeeping
    // for this shot. From the next update on, the weapon returns at once.
    if (support::call_address(rdram, ctx, routine, {owner, mips::sx32(static_cast<std::uint32_t>(index))}).v0() != 0)
        mips::sw(rdram, w + W::fire_handler, 0);
}

}  // namespace

void ovl0_func_800E4674(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800E4674");
    static constexpr const char* routine = "ovl0_func_800E4674";
    const auto stack = [&](int i) { return support::stack_arg(rdram, ctx, i); };
    // The selector sits on the stack between the fire routine and the speed, hence the gap between
    // stack(1) and stack(3) below.
    const gpr w = selected_weapon(routine, ctx->r[mips::a0], stack(2));
    set_up(rdram, block_weapon_setup, w, bits(ctx->r[mips::a1]), bits(ctx->r[mips::a2]), bits(ctx->r[mips::a3]),
           bits(stack(0)), stack(1), bits(stack(3)), bits(stack(4)), bits(stack(5)));
}

void ovl0_func_800E4758(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800E4758");
    const auto stack = [&](int i) { return support::stack_arg(rdram, ctx, i); };
    // The first argument is the sub-record itself, so only its own size is checked and no block is
    // involved.
    const gpr w = support::checked("ovl0_func_800E4758", ctx->r[mips::a0], W::size);
    set_up(rdram, own_weapon_setup, w, bits(ctx->r[mips::a1]), bits(ctx->r[mips::a2]), bits(ctx->r[mips::a3]),
           bits(stack(0)), stack(1), bits(stack(2)), bits(stack(3)), bits(stack(4)));
}

void ovl0_func_800E4824(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800E4824");
    const gpr block = ctx->r[mips::a0];
    // The selector is turned into a sub-record address here, because ovl0_func_800E2884 takes the
    // weapon itself as its second argument.
    const gpr w = selected_weapon("ovl0_func_800E4824", block, ctx->r[mips::a3]);
    support::Frame frame(rdram, ctx, 0x18, 0x14);
    support::call(rdram, ctx, ovl0_func_800E2884, {block, w, ctx->r[mips::a1], ctx->r[mips::a2]});
}

// Advances one weapon by dt and calls the fire routine at most once, however large dt is. The
// cases are tried in order: no handler, still waiting, salvo shot, end of pause, burst shot.
void ovl0_func_800E2884(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800E2884");
    static constexpr const char* routine = "ovl0_func_800E2884";
    const gpr block = support::checked(routine, ctx->r[mips::a0], B::size);
    const gpr w = support::checked(routine, ctx->r[mips::a1], W::size);
    const float dt = bits(ctx->r[mips::a2]);
    if (mips::lw(rdram, w + W::fire_handler) == 0) return;
    support::Frame frame(rdram, ctx, 0x20, 0x1C);
    // The cooldown also falls while a salvo shot is pending and may go below zero. The overshoot
    // is not carried over: an interval of 0.3 with updates of 0.25 fires on every second update.
    const float cooldown = lf(rdram, w + W::cooldown) - dt;
    sf(rdram, w + W::cooldown, cooldown);
    const float salvo = lf(rdram, w + W::salvo_timer);
    if (cooldown > 0.0f && !(salvo > 0.0f)) return;

    // A pending salvo shot comes before a burst shot that is due.
    if (salvo > 0.0f) {
        const float left = salvo - dt;
        sf(rdram, w + W::salvo_timer, left);
        // During a pause the timer runs out without a shot, so a delay started by the last shot
        // before a pause is dropped. The pause cannot end before that timer has run out.
        if (left > 0.0f || mips::lbu(rdram, w + W::in_burst) == 0) return;
        // Cleared before the call, because the fire routine may start the next delay through
        // ovl0_func_800E4860 and a later store would wipe it out.
        sf(rdram, w + W::salvo_timer, 0.0f);
        // The index is one byte and wraps from 255 to 0. It is passed on sign-extended, so 128
        // reaches the fire routine as -128.
        const std::uint32_t index = (mips::lbu(rdram, w + W::salvo_index) + 1) & 0xFF;
        mips::sb(rdram, w + W::salvo_index, index);
        fire(rdram, ctx, block, w, static_cast<std::int8_t>(index));
        return;
    }

    if (mips::lbu(rdram, w + W::in_burst) == 0) {
        // The pause is over: this update only re-arms the weapon.
        sf(rdram, w + W::cooldown, 0.0f);
        mips::sb(rdram, w + W::in_burst, 1);
        mips::sh(rdram, w + W::burst_done, 0);
        sf(rdram, w + W::salvo_timer, 0.0f);
        mips::sb(rdram, w + W::salvo_index, 0);
        return;
    }
    // The salvo state is reset before the shot for the same reason, and the first salvo shot after
    // it gets index 1.
    sf(rdram, w + W::salvo_timer, 0.0f);
    mips::sb(rdram, w + W::salvo_index, 0);
    fire(rdram, ctx, block, w, 0);
    const gpr done = mips::lhu(rdram, w + W::burst_done) + 1;
    mips::sh(rdram, w + W::burst_done, done);
    const std::int16_t count = static_cast<std::int16_t>(mips::lh(rdram, w + W::burst_count));
    // The count of shots done is read back after the fire routine has run, and both sides are
    // compared as signed halfwords.
    if (static_cast<std::int16_t>(done & 0xFFFF) >= count) {
        const float pause = lf(rdram, w + W::burst_pause);
        // With no pause the weapon stays armed, only the shot count starts again, and the normal
        // interval below also separates the two bursts.
        if (pause != 0.0f) {
            mips::sb(rdram, w + W::in_burst, 0);
            sf(rdram, w + W::cooldown, pause);
            return;
        }
        mips::sh(rdram, w + W::burst_done, 0);
    }
    float next = lf(rdram, w + W::burst_time) / mips::cvt_s_w(static_cast<std::uint32_t>(count));
    const float jitter = lf(rdram, w + W::shot_jitter);
    // A weapon without jitter takes no draw, so it leaves the random sequence untouched for its
    // other users.
    if (jitter != 0.0f) {
        const float r = mips::cvt_s_w(static_cast<std::uint32_t>(random_draw(rdram, ctx) & AimingData::random_draw_mask));
        // With a centre of 64 and a jitter of 0.5, a draw of 96 adds 32 / (64 / 0.5) = 0.25. The
        // absolute value means the jitter can only lengthen the interval.
        const float g = image(rdram, AimingData::jitter_centre);
        // The extra delay in single precision, the sum in double.
        next = mips::cvt_s_d(mips::cvt_d_s(next) + mips::cvt_d_s(std::fabs((r - g) / (g / jitter))));
    }
    sf(rdram, w + W::cooldown, next);
}

void ovl0_func_800E4860(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800E4860");
    const gpr w = selected_weapon("ovl0_func_800E4860", ctx->r[mips::a0], ctx->r[mips::a2]);
    // Requests are dropped without a sign to the caller when the weapon has no handler or is
    // pausing. An accepted one replaces any delay still running and leaves the salvo index alone.
    if (mips::lw(rdram, w + W::fire_handler) != 0 && mips::lbu(rdram, w + W::in_burst) != 0)
        mips::sw(rdram, w + W::salvo_timer, ctx->r[mips::a1]);
}
