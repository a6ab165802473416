// Random directions in a cone around the downward axis, turned by fixed
// angles, and random multipliers between two bounds: what the effect code
// throws debris and sparks with. The count of random numbers each draws is
// part of its behaviour, since the whole game shares the seed.
#include "common/routine_support.h"
#include "effect_tasks/effect_tasks.h"
#include "frame/frame_services.h"
#include "math/math.h"
#include "records/math_records.h"

namespace support = translated::support;
using mips::gpr;

namespace {

// The matrix at sp+16 of the direction routines' frames.
constexpr std::int32_t direction_frame = 0x50;
constexpr std::int32_t matrix_slot = 0x10;
constexpr std::int32_t direction_ra = 0x48;

std::int32_t random_number(std::uint8_t* rdram, RegisterContext* ctx) {
    return static_cast<std::int32_t>(mips::lo32(support::call(rdram, ctx, func_80003B60, {})));
}

// The remainder as the console's division leaves it in HI, with no host
// trap for any divisor (the guarded pairs never come: the dividend is a
// random number of 0..32767 and a divisor of 0 is never divided by).
std::int32_t remainder(std::int32_t r, gpr divisor) {
    return static_cast<std::int32_t>(mips::lo32(mips::div(r, divisor).hi));
}

gpr angle_bits(std::int32_t angle) { return support::float_gpr(mips::cvt_s_w(static_cast<std::uint32_t>(angle))); }

// Steps 2 to 6 of both direction routines: the tilt about X, the random
// spin about Y, the two fixed angles, and the results.
void turn_and_store(std::uint8_t* rdram, RegisterContext* ctx, const support::Frame& frame, std::int32_t tilt,
                    gpr vector, gpr direction, float speed, std::int32_t about_x, std::int32_t about_y) {
    const gpr M = frame.slot(matrix_slot);
    support::call(rdram, ctx, func_80018128, {M, angle_bits(tilt)});
    const std::int32_t spin = random_number(rdram, ctx);
    support::call(rdram, ctx, func_80017F78, {M, angle_bits(spin)});
    if (about_x != 0) support::call(rdram, ctx, func_80017EDC, {M, angle_bits(about_x)});
    if (about_y != 0) support::call(rdram, ctx, func_80017F78, {M, angle_bits(about_y)});
    using translated::records::mtx43::element;
    const float d[3] = {-support::load_float(rdram, M + element(1)), -support::load_float(rdram, M + element(4)),
                        -support::load_float(rdram, M + element(7))};
    for (int k = 0; k < 3; ++k) support::store_float(rdram, direction + 4 * k, d[k]);
    for (int k = 0; k < 3; ++k) support::store_float(rdram, vector + 4 * k, d[k] * speed);
}

}  // namespace

[[gnu::noinline]] void func_80066B2C(std::uint8_t* rdram, RegisterContext* ctx) {
    const char* routine = "func_80066B2C";
    mips::prologue(routine);
    const gpr vector = support::checked(routine, ctx->r[mips::a0], 12);
    const gpr direction = support::checked(routine, ctx->r[mips::a1], 12);
    const float speed = support::gpr_float(ctx->r[mips::a2]);
    const gpr range = ctx->r[mips::a3];
    const auto about_x = static_cast<std::int32_t>(mips::lo32(support::stack_arg(rdram, ctx, 0)));
    const auto about_y = static_cast<std::int32_t>(mips::lo32(support::stack_arg(rdram, ctx, 1)));
    support::Frame frame(rdram, ctx, direction_frame, direction_ra);
    std::int32_t tilt = 0;
    if (mips::lo32(range) != 0) tilt = remainder(random_number(rdram, ctx), range);
    turn_and_store(rdram, ctx, frame, tilt, vector, direction, speed, about_x, about_y);
}

[[gnu::noinline]] void func_80066C8C(std::uint8_t* rdram, RegisterContext* ctx) {
    const char* routine = "func_80066C8C";
    mips::prologue(routine);
    const gpr vector = support::checked(routine, ctx->r[mips::a0], 12);
    const gpr direction = support::checked(routine, ctx->r[mips::a1], 12);
    const float speed = support::gpr_float(ctx->r[mips::a2]);
    const gpr range = ctx->r[mips::a3];
    const auto base = mips::lo32(support::stack_arg(rdram, ctx, 0));
    const auto about_x = static_cast<std::int32_t>(mips::lo32(support::stack_arg(rdram, ctx, 1)));
    const auto about_y = static_cast<std::int32_t>(mips::lo32(support::stack_arg(rdram, ctx, 2)));
    support::Frame frame(rdram, ctx, direction_frame, direction_ra);
    std::uint32_t tilt = base;
    if (mips::lo32(range) != 0) tilt = base + static_cast<std::uint32_t>(remainder(random_number(rdram, ctx), range));
    turn_and_store(rdram, ctx, frame, static_cast<std::int32_t>(tilt), vector, direction, speed, about_x, about_y);
}

[[gnu::noinline]] void func_80066E00(std::uint8_t* rdram, RegisterContext* ctx) {
    const char* routine = "func_80066E00";
    mips::prologue(routine);
    const gpr v = support::checked(routine, ctx->r[mips::a0], 12);
    const float lower = support::gpr_float(ctx->r[mips::a1]), upper = support::gpr_float(ctx->r[mips::a2]);
    support::Frame frame(rdram, ctx, 0x20, 0x18);
    const std::int32_t r = random_number(rdram, ctx) & 0xFFF;
    const float m = (mips::cvt_s_w(static_cast<std::uint32_t>(r)) * (upper - lower)) / support::image_float(rdram, translated::records::RandomScaleData::divisor) + lower;
    for (int k = 0; k < 3; ++k) support::store_float(rdram, v + 4 * k, support::load_float(rdram, v + 4 * k) * m);
    mips::set_fpr_s(ctx, 0, m);
}
