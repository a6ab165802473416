// The falling pieces the spinner throws off: their launch record, with a
// random tilt from straight down, and the piece's task one priority above
// its owner, so that it moves after the owner in every frame.
#include "common/routine_support.h"
#include "frame/frame_services.h"
#include "math/math.h"
#include "records/effect_tasks.h"
#include "records/game_tasks.h"
#include "records/spinner.h"
#include "spinner/spinner.h"
#include "tasks/tasks.h"

using namespace translated::records;
namespace support = translated::support;
using mips::gpr;

namespace {

using A = DetachedPartArgs;
using K = SpinnerPieceData;

// The launch routine's frame: the rotation it builds.
constexpr std::int32_t launch_frame = 80, launch_ra = 0x4C, matrix_slot = 0x10;

// The K members passed here are addresses in RDRAM, so these values are read afresh at each
// launch.
float image(std::uint8_t* rdram, std::uint32_t a) { return support::image_float(rdram, a); }

}  // namespace

// Fills the motion fields of the launch record at a0; owner and part_name are left to
// func_8006E718. Both rotation calls get the same stack slot, the tilt first and the turn second,
// each with its own draw from func_80003B60.
[[gnu::noinline]] void func_8006E5E4(std::uint8_t* rdram, RegisterContext* ctx) {
    const char* routine = "func_8006E5E4";
    mips::prologue(routine);
    support::Frame frame(rdram, ctx, launch_frame, launch_ra);
    const gpr a = support::checked(routine, ctx->r[mips::a0], A::size);
    const gpr m = frame.slot(matrix_slot);
    const std::int16_t tilt_draw = static_cast<std::int16_t>(mips::lo32(support::call(rdram, ctx, func_80003B60, {})));
    // The draw counts as a signed 16-bit number before the remainder, so 0x0001FFFF enters as -1
    // and not as 131071.
    const std::int32_t tilt = tilt_draw % K::tilt_range;
    support::call(rdram, ctx, func_80018128, {m, support::float_gpr(mips::cvt_s_w(static_cast<std::uint32_t>(tilt)))});
    const std::uint32_t turn = mips::lo32(support::call(rdram, ctx, func_80003B60, {}));
    support::call(rdram, ctx, func_80017F78, {m, support::float_gpr(mips::cvt_s_w(turn))});
    const float speed = image(rdram, K::speed);
    // Elements 1, 4 and 7 are the middle column of the three-by-three matrix. Negated, they point
    // down: an identity matrix and a speed of 5 give 0, -5, 0.
    for (std::uint32_t i = 0; i < 3; ++i) {
        support::store_float(rdram, a + A::velocity + 4 * i, -support::load_float(rdram, m + 4 * (3 * i + 1)) * speed);
    }
    support::store_float(rdram, a + A::acceleration, image(rdram, K::acceleration));
    support::store_float(rdram, a + A::timer, image(rdram, K::timer));
    support::store_float(rdram, a + A::bounce_ratio, image(rdram, K::bounce_ratio));
    support::store_float(rdram, a + A::pivot, 0.0f);
    support::store_float(rdram, a + A::pivot + 4, image(rdram, K::pivot_up));
    support::store_float(rdram, a + A::pivot + 8, 0.0f);
    support::store_float(rdram, a + A::spin_speed, image(rdram, K::spin_speed));
}

// Takes the launch record in a0, the owner's task record in a1 and the part name's address in a2,
// and returns the low 16 bits of func_800373BC's result in v0.
[[gnu::noinline]] void func_8006E718(std::uint8_t* rdram, RegisterContext* ctx) {
    const char* routine = "func_8006E718";
    mips::prologue(routine);
    support::Frame frame(rdram, ctx, 24, 20);
    const gpr a = support::checked(routine, ctx->r[mips::a0], A::size);
    const gpr owner = support::checked(routine, ctx->r[mips::a1], GameTaskRecord::size);
    mips::sh(rdram, a + A::owner, mips::load_u16(rdram, owner + GameTaskRecord::own));
    mips::sw(rdram, a + A::part_name, ctx->r[mips::a2]);
    // The sum is kept to one byte: an owner at 4 gives 5, but one at 255 gives 0, so running after
    // the owner needs an owner below 255.
    const std::uint32_t priority = (mips::lbu(rdram, owner + GameTaskRecord::priority) + 1) & 0xFF;
    const gpr h = support::call(rdram, ctx, func_800373BC, {mips::addr(DetachedPartData::handler), a, DetachedPartData::task_flags, priority});
    ctx->r[mips::v0] = mips::lo32(h) & 0xFFFF;
}
