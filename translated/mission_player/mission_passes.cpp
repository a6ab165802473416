// The passes around an attached target's four points, counted in the
// direction the first step fixed, and the notice to that target when the
// player's object is lost while attached.
#include "mission_player/mission_player.h"
#include "mission_player/mission_floats.h"

#include "common/routine_support.h"
#include "level_objects/level_objects.h"
#include "math/math.h"
#include "records/player_task.h"
#include "tasks/tasks.h"

using mips::gpr;
using namespace translated::records;
namespace support = translated::support;
using namespace translated::mission_player;
using D = PlayerTaskData;
using P = PassState;
using N = PlayerNotice;

namespace {

constexpr const char* pass_routine = "ovl0_func_8009F20C";
constexpr const char* lost_routine = "ovl0_func_8009E608";

// The pass count's frame: the offset to a point; the lost notice's: the
// outgoing words and the notice.
constexpr std::int32_t pass_offset_slot = 0x10, pass_ra = 0x1C, pass_frame = 0x20;
constexpr std::int32_t notice_slot = 0x10, notice_ra = 0x2C, notice_frame = 0x30;
static_assert(notice_slot + static_cast<std::int32_t>(N::size) <= notice_ra);

// The object mode in which the player's lost object still owes its target
// a notice.
constexpr std::uint32_t attached_mode = 4;

std::uint32_t next(std::uint32_t c) { return c < 3 ? c + 1 : 0; }
std::uint32_t prev(std::uint32_t c) { return c > 0 ? c - 1 : 3; }

}  // namespace

namespace translated::mission_player {

void send_notice(std::uint8_t* rdram, RegisterContext* ctx, gpr d, gpr notice) {
    support::call(rdram, ctx, func_80035CAC, {mips::lhu(rdram, d + D::target_task), N::message, notice});
}

}  // namespace translated::mission_player

[[gnu::noinline]] void ovl0_func_8009F20C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue(pass_routine);
    const gpr p = support::checked(pass_routine, ctx->r[mips::a0], 12);
    const gpr s = support::checked(pass_routine, ctx->r[mips::a1], 2);
    const gpr t = support::checked(pass_routine, ctx->r[mips::a2], D::target_point_size * D::target_point_count);
    const float dmax = support::gpr_float(ctx->r[mips::a3]);
    const gpr counter = support::checked(pass_routine, support::stack_arg(rdram, ctx, 0), 1);
    support::Frame frame(rdram, ctx, pass_frame, pass_ra);
    const gpr offset = frame.slot(pass_offset_slot);

    const V3 at = load3(rdram, p);
    float best = image(rdram, PlayerUpdateConstants::point_search_start);
    // A start distance within dmax with no point nearer takes no point:
    // the pass is lost rather than read from an unset index.
    bool taken = false;
    std::uint32_t n = 0;
    for (std::uint32_t k = 0; k < D::target_point_count; ++k) {
        const V3 q = load3(rdram, t + D::target_point_size * k);
        store3(rdram, offset, {q.x - at.x, q.y - at.y, q.z - at.z});
        support::call(rdram, ctx, func_800188A4, {offset});
        const float e = mips::fpr_s(ctx, 0);
        if (e < best) {
            best = e;
            n = k;
            taken = true;
        }
    }
    ctx->r[mips::v0] = 0;
    if (best > dmax || !taken) return;
    const std::uint32_t c = mips::lbu(rdram, s + P::point);
    if (n == c) {
        ctx->r[mips::v0] = 1;
        return;
    }
    const std::uint32_t direction = mips::lbu(rdram, s + P::direction);
    auto step = [&](std::uint32_t fixed) {
        mips::sb(rdram, s + P::point, n);
        mips::sb(rdram, s + P::direction, fixed);
        ctx->r[mips::v0] = 1;
    };
    switch (direction) {
    case P::unset:
        if (n == next(c))
            step(P::increasing);
        else if (n == prev(c))
            step(P::decreasing);
        return;
    case P::increasing:
        if (n != next(c)) return;
        if (n == 0) mips::sb(rdram, counter, mips::lbu(rdram, counter) + 1);
        step(P::increasing);
        return;
    case P::decreasing:
        if (n != prev(c)) return;
        if (n == 3) mips::sb(rdram, counter, mips::lbu(rdram, counter) + 1);
        step(P::decreasing);
        return;
    default:
        return;
    }
}

[[gnu::noinline]] void ovl0_func_8009E608(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue(lost_routine);
    support::Frame frame(rdram, ctx, notice_frame, notice_ra);
    if (mips::lo32(support::call(rdram, ctx, func_80061370, {0})) != attached_mode) return;
    // The word keeps the block of a task already ended; it is read as the
    // game reads it.
    const gpr d = support::checked(lost_routine, mips::sx32(support::load(rdram, player_task_data_pointer)), D::size);
    if (mips::lbu(rdram, d + D::attached) == 0 || mips::lbu(rdram, d + D::engaged) == 0) return;
    const gpr notice = frame.slot(notice_slot);
    mips::sb(rdram, notice + N::sub_code, N::detached);
    send_notice(rdram, ctx, d, notice);
}
