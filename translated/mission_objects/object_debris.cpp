// The random values the object handlers draw when they break: the spread
// of a 7-bit draw around a centre (as the console's compiled code forms it:
// the draw's term in single precision, widened only for the double base,
// the sum rounded back to a float), the thrown debris pieces and the axis a
// wreck tumbles about.
#include <cmath>

#include "mission_objects/mission_objects.h"
#include "mission_objects/object_vectors.h"

#include "common/routine_support.h"
#include "effect_tasks/effect_tasks.h"
#include "math/math.h"
#include "records/mission_objects.h"

using mips::gpr;
using namespace translated::records;
namespace support = translated::support;

namespace translated::mission_objects {

namespace {

float draw_term(std::uint8_t* rdram, RegisterContext* ctx, float centre) {
    return mips::cvt_s_w(static_cast<std::uint32_t>(random_draw(rdram, ctx)) & AimingData::random_draw_mask) - centre;
}

float widened_sum(double base, float term) { return mips::cvt_s_d(base + mips::cvt_d_s(std::fabs(term))); }

// A tumble of game data that never leaves 0 would draw for ever: so many
// draws give up with a message.
constexpr std::uint32_t most_axis_draws = 4096;

}  // namespace

float random_spread(std::uint8_t* rdram, RegisterContext* ctx, float centre, float divisor, double base) {
    return widened_sum(base, draw_term(rdram, ctx, centre) / divisor);
}

float random_spread(std::uint8_t* rdram, RegisterContext* ctx, const Spread& s) {
    const float centre = image(rdram, s.centre), scale = image(rdram, s.scale);
    const double base = support::image_double(rdram, s.base);
    if (s.divide) return random_spread(rdram, ctx, centre, scale, base);
    float term = draw_term(rdram, ctx, centre) * scale;
    if (s.second_scale != 0) term = term * image(rdram, s.second_scale);
    return widened_sum(base, term);
}

void throw_debris(std::uint8_t* rdram, RegisterContext* ctx, gpr position, float radius, std::uint32_t count,
                  const DebrisThrow& d, gpr last_point) {
    // The offset and direction are handed by address: they live in this frame.
    support::Frame frame(rdram, ctx, 0x48, 0x44);
    const gpr offset = frame.slot(0x20), direction = frame.slot(0x30);
    const Vec at = load_vec(rdram, position);
    for (std::uint32_t i = 0; i < count; ++i) {
        const float r = d.radius_scale == 0 ? radius : image(rdram, d.radius_scale) * radius;
        support::call(rdram, ctx, func_80066B2C, {offset, direction, fb(r), d.tilt}, {0, 0});
        const Vec o = load_vec(rdram, offset);
        store_vec(rdram, offset, {o.x + at.x, o.y + at.y, o.z + at.z});
        support::call(rdram, ctx, func_80066E00, {direction, fb(d.low), fb(d.high)});
        const float a = random_spread(rdram, ctx, d.spreads[0]);
        const float b = random_spread(rdram, ctx, d.spreads[1]);
        const float c = random_spread(rdram, ctx, d.spreads[2]);
        support::call(rdram, ctx, func_80066E84, {offset, direction, fb(a), fb(b)}, {fb(c)});
    }
    if (last_point != 0 && count > 0) copy_words(rdram, support::checked("throw_debris", last_point, 12), offset, 3);
}

void draw_tumble_axis(std::uint8_t* rdram, RegisterContext* ctx, const char* handler, gpr axis, float centre, float scale) {
    support::checked(handler, axis, 12);
    for (std::uint32_t n = 0;; ++n) {
        if (n == most_axis_draws) support::stop(handler, "a tumble axis that stays zero after draws:", n);
        for (std::uint32_t i = 0; i < 3; ++i) sf(rdram, axis + 4 * i, draw_term(rdram, ctx, centre) * scale);
        support::call(rdram, ctx, func_800188A4, {axis});
        if (mips::fpr_s(ctx, 0) != 0.0f) break;
    }
    support::call(rdram, ctx, func_800188D0, {axis});
}

}  // namespace translated::mission_objects
