// Placement along an authored path (position, heading, pitch and a banking
// roll), the path's start, an ease-in-out curve, a blend of two points, and
// whether a box seen through a camera may be on screen.
#include <cmath>

#include "collision/collision.h"
#include "collision/collision_support.h"
#include "common/game_hooks.h"
#include "math/math.h"
#include "records/collision.h"

using namespace translated::records;
using namespace translated::collision;
using translated::support::call;
using translated::support::checked;
using translated::support::float_gpr;
using translated::support::gpr_float;
using mips::addr;
using mips::gpr;

namespace {

using translated::support::image_double;
using translated::support::load_float;
using translated::support::store_float;

// The path placement's frame: the two path points, the heading and pitch
// directions and the rotation about Y.
constexpr std::int32_t place_frame = 120, place_ra = 116;
// The four vectors take 12 bytes each and lie back to back from 16 to 64, so the rotation has the
// 52 bytes from 64 up to place_ra at 116.
constexpr std::int32_t behind_slot = 16, ahead_slot = 28, heading_slot = 40, pitch_slot = 52, rotation_slot = 64;

float arcsine(std::uint8_t* rdram, RegisterContext* ctx, float x) { return translated::support::call_float(rdram, ctx, func_80016CE0, x); }

// The sign of z picks the half of the circle, since an arcsine alone cannot tell a heading ahead
// from one behind; the sign of x picks the side. The argument is the size of x. With x positive,
// the result jumps from +|k4 a| to -yaw_d2 - |k2 a| as z falls below zero, a jump that
// func_8005A480 folds out of its yaw change.
float yaw_of(std::uint8_t* rdram, RegisterContext* ctx, V3 n) {
    if (n.x < 0.0f && n.z < 0.0f) {
        return static_cast<float>(double{std::fabs(image(rdram, PathData::yaw_k1) * arcsine(rdram, ctx, -n.x))} -
                                  image_double(rdram, addr(PathData::yaw_d1)));
    }
    if (n.z < 0.0f) {
        return static_cast<float>(-image_double(rdram, addr(PathData::yaw_d2)) -
                                  double{std::fabs(image(rdram, PathData::yaw_k2) * arcsine(rdram, ctx, n.x))});
    }
    if (n.x < 0.0f) return -std::fabs(image(rdram, PathData::yaw_k3) * arcsine(rdram, ctx, -n.x));
    return std::fabs(image(rdram, PathData::yaw_k4) * arcsine(rdram, ctx, n.x));
}

// Works like yaw_of, on the signs of y and z, but takes the arcsine of the size of z and never
// reads x. The caller has to clear x and rescale the vector first, or z would not give the angle
// within the y-z plane.
float pitch_of(std::uint8_t* rdram, RegisterContext* ctx, V3 m) {
    const auto e = [&](std::uint32_t address) { return image_double(rdram, addr(address)); };
    if (m.y < 0.0f && m.z < 0.0f) {
        return static_cast<float>(double{std::fabs(image(rdram, PathData::pitch_p1) * arcsine(rdram, ctx, -m.z))} - e(PathData::pitch_e1));
    }
    if (m.z < 0.0f) {
        return static_cast<float>(-double{std::fabs(image(rdram, PathData::pitch_p2) * arcsine(rdram, ctx, -m.z))} - e(PathData::pitch_e2));
    }
    if (m.y < 0.0f) {
        return static_cast<float>(-double{std::fabs(image(rdram, PathData::pitch_p3) * arcsine(rdram, ctx, m.z))} - e(PathData::pitch_e3));
    }
    return static_cast<float>(double{std::fabs(image(rdram, PathData::pitch_p4) * arcsine(rdram, ctx, m.z))} - e(PathData::pitch_e4));
}

// The box test's frame: the camera-and-object matrix and the eight corners.
constexpr std::int32_t box_frame = 168, box_ra = 164, box_matrix_slot = 16, box_corners_slot = 64;

}  // namespace

// Reads two path points that lie look_back apart in the path parameter: the later one plus the
// offset is the position, and their difference gives yaw and pitch. The angles record is input as
// well as output, because the previous call's yaw and roll feed the new roll, so it must persist
// between calls.
[[gnu::noinline]] void func_8005A480(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8005A480");
    const char* routine = "func_8005A480";
    const gpr path = ctx->r[mips::a0];
    const gpr offset = checked(routine, ctx->r[mips::a1], 12), position = checked(routine, ctx->r[mips::a2], 12);
    const gpr angles = checked(routine, ctx->r[mips::a3], 12);
    const float gain = gpr_float(translated::support::stack_arg(rdram, ctx, 0));
    // Stack argument 1 is not read; func_8005ACF4 passes 0 there so that its time lands in
    // argument 2.
    const float time = gpr_float(translated::support::stack_arg(rdram, ctx, 2));
    const translated::support::Frame frame(rdram, ctx, place_frame, place_ra);
    const float u = time * image(rdram, PathData::time_scale) + image(rdram, PathData::time_offset);
    call(rdram, ctx, func_800139E8, {path, float_gpr(u - image(rdram, PathData::look_back)), frame.slot(behind_slot)});
    call(rdram, ctx, func_800139E8, {path, float_gpr(u), frame.slot(ahead_slot)});
    // The offset is loaded before the position is stored, so both may name the same record. It is
    // added to both points and so moves the position without turning the heading.
    const V3 o = load_v3(rdram, offset);
    const V3 behind = load_v3(rdram, frame.slot(behind_slot)) + o, ahead = load_v3(rdram, frame.slot(ahead_slot)) + o;
    store_v3(rdram, position, ahead);
    const V3 d = ahead - behind;

    // With y cleared, the heading lies in the horizontal plane and a steep path does not shorten
    // the x that yaw_of takes its arcsine from.
    store_v3(rdram, frame.slot(heading_slot), {d.x, 0.0f, d.z});
    call(rdram, ctx, func_800188D0, {frame.slot(heading_slot)});
    // The old yaw has to be read before the next store replaces it, as the roll is built from the
    // difference.
    const float old_yaw = load_float(rdram, angles + PathAngles::yaw);
    const float yaw = yaw_of(rdram, ctx, load_v3(rdram, frame.slot(heading_slot)));
    store_float(rdram, angles + PathAngles::yaw, yaw);

    // The look-back direction turned back by the heading: what is left in
    // its y-z plane is the pitch.
    call(rdram, ctx, func_800181B4, {frame.slot(rotation_slot), float_gpr(-yaw)});
    // The full difference goes in here, height included, and the call below uses the slot as both
    // source and target. Its x is cleared only after the turn, when the heading has been taken out
    // of it.
    store_v3(rdram, frame.slot(pitch_slot), d);
    call(rdram, ctx, func_80013E38, {frame.slot(rotation_slot), frame.slot(pitch_slot), frame.slot(pitch_slot)});
    store_float(rdram, frame.slot(pitch_slot), 0.0f);
    call(rdram, ctx, func_800188D0, {frame.slot(pitch_slot)});
    store_float(rdram, angles + PathAngles::pitch, pitch_of(rdram, ctx, load_v3(rdram, frame.slot(pitch_slot))));

    // A small turn across the seam of yaw_of shows up as a change of nearly a full turn. The two
    // limits bring it back, once in each direction at most, so that the roll does not kick to one
    // side.
    float r = yaw - old_yaw;
    if (r > image(rdram, PathData::roll_upper)) r -= image(rdram, PathData::roll_turn_down);
    if (r < image(rdram, PathData::roll_lower)) r += image(rdram, PathData::roll_turn_up);
    // The old roll is fed back and shrunk in each call, so the roll depends on the number of
    // calls. With a smoothing of 0.5 and r * gain held at 2, it goes 0, 1, 1.5, 1.75 towards 2;
    // with no turn it fades towards 0.
    const float roll = (r * gain + load_float(rdram, angles + PathAngles::roll)) * image(rdram, PathData::roll_smoothing);
    store_float(rdram, angles + PathAngles::roll, roll);
}

// Reuses func_8005A480 for a placement without banking. The time is handed on as raw register
// bits, from this routine's stack argument 0 to argument 2 of the callee.
[[gnu::noinline]] void func_8005ACF4(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8005ACF4");
    const gpr path = ctx->r[mips::a0], offset = ctx->r[mips::a1], position = ctx->r[mips::a2], angles = ctx->r[mips::a3];
    const gpr time = translated::support::stack_arg(rdram, ctx, 0);
    const translated::support::Frame frame(rdram, ctx, 32, 28);
    call(rdram, ctx, func_8005A480, {path, offset, position, angles}, {float_gpr(image(rdram, PathData::fixed_bank_gain)), 0, time});
    // Cleared after the call, since the callee stores a roll of its own; the next call then also
    // starts from a roll of 0. Yaw and pitch stay as computed.
    store_float(rdram, angles + PathAngles::roll, 0.0f);
}

// The path parameter is a plain 0, whose bits are also 0.0f, without the time scale and offset
// that func_8005A480 applies.
[[gnu::noinline]] void func_8005AC90(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8005AC90");
    const char* routine = "func_8005AC90";
    const gpr path = ctx->r[mips::a0], offset = checked(routine, ctx->r[mips::a1], 12), out = checked(routine, ctx->r[mips::a2], 12);
    const translated::support::Frame frame(rdram, ctx, 24, 20);
    call(rdram, ctx, func_800139E8, {path, 0, out});
    // The offset is read after the path point is written, so it needs a record of its own: sharing
    // one with out would give twice the path point.
    store_v3(rdram, out, load_v3(rdram, out) + load_v3(rdram, offset));
}

// Takes t in f12 and returns the eased value in f0: one parabola rises up to the knee, and a
// mirrored one flattens out towards ease_end.
[[gnu::noinline]] void func_8005AD34(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8005AD34");
    float t = mips::fpr_s(ctx, 12);
    if (t < 0.0f) t = 0.0f;
    const float clamp = image(rdram, PathData::ease_clamp);
    if (t > clamp) t = clamp;
    // The clamped t is also left in f12, where it can be seen after the return.
    mips::set_fpr_s(ctx, 12, t);
    // With a knee of 0.5 and an end of 1, t = 0.25 gives 0.125 and t = 0.75 gives 1 - 2 * 0.0625 =
    // 0.875. Both branches give 0.5 at t = 0.5, so the curve has no step there; changing the knee
    // or the end alone would open one.
    if (t <= image(rdram, PathData::ease_knee)) {
        mips::set_fpr_s(ctx, 0, 2.0f * t * t);
        return;
    }
    const float e = image(rdram, PathData::ease_end);
    mips::set_fpr_s(ctx, 0, e - 2.0f * (e - t) * (e - t));
}

// Both points are loaded before the result is stored, so out may be either of them. The weight t
// is not clamped, and values beyond the ends extrapolate. With a unit of 1 and t = 0.25, x values
// of 2 and 10 give 2 * 0.75 + 10 * 0.25 = 4.
[[gnu::noinline]] void func_8005ADA4(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8005ADA4");
    const char* routine = "func_8005ADA4";
    const gpr out = checked(routine, ctx->r[mips::a0], 12);
    const V3 a = load_v3(rdram, checked(routine, ctx->r[mips::a1], 12)), b = load_v3(rdram, checked(routine, ctx->r[mips::a2], 12));
    const float t = gpr_float(ctx->r[mips::a3]);
    const float rest = image(rdram, PathData::blend_unit) - t;
    store_v3(rdram, out, {a.x * rest + b.x * t, a.y * rest + b.y * t, a.z * rest + b.z * t});
}

// Carries the box's corners into camera space, then looks for an edge that is not wholly outside
// one side of the view. The answer in v0 is 1 as soon as a corner or an edge passes, and 0 once
// each edge has been turned down. A 1 is only a "may be": an edge can pass this test and still run
// past a corner of the screen.
[[gnu::noinline]] void func_8005A8D4(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8005A8D4");
    const char* routine = "func_8005A8D4";
    const gpr camera = checked(routine, ctx->r[mips::a0], BoxTestData::view_matrix + 48);
    const gpr object = checked(routine, ctx->r[mips::a1], 48);
    const V3 low = load_v3(rdram, checked(routine, ctx->r[mips::a2], 12));
    const V3 high = load_v3(rdram, checked(routine, ctx->r[mips::a3], 12));
    // Only the low byte counts. Zero turns on the early projection test of single corners; another
    // value leaves the decision to the edges.
    const bool project = (mips::lo32(translated::support::stack_arg(rdram, ctx, 0)) & 0xFF) == 0;
    const translated::support::Frame frame(rdram, ctx, box_frame, box_ra);
    const auto answer = [&](gpr v) { ctx->r[mips::v0] = v; };
    const gpr matrix = frame.slot(box_matrix_slot);
    call(rdram, ctx, func_80013C14, {camera + BoxTestData::view_matrix, object, matrix});
    const float near = load_float(rdram, camera + BoxTestData::near_limit);
    const float scale = image(rdram, BoxTestData::projection_scale);
    const double limit = image_double(rdram, addr(BoxTestData::screen_limit));
    const float corner_scale = image(rdram, BoxTestData::corner_scale);
    translated::support::GameHooks& hooks = translated::support::game_hooks();
    V3 corner[BoxTestData::corner_count];
    for (std::uint32_t f = 0; f < BoxTestData::corner_count; ++f) {
        // Eight corners of 12 bytes fill the frame from 64 to 160, just below box_ra at 164, so a
        // larger corner count would need a larger frame.
        const gpr at = frame.slot(box_corners_slot + 12 * static_cast<std::int32_t>(f));
        const V3 pick = load_v3(rdram, addr(BoxTestData::corners + 12 * f));
        // Only the signs in the corner table matter: a negative entry picks the low bound of that
        // axis, zero or a positive one the high bound.
        store_v3(rdram, at, {pick.x < 0.0f ? low.x : high.x, pick.y < 0.0f ? low.y : high.y, pick.z < 0.0f ? low.z : high.z});
        call(rdram, ctx, func_80013E38, {matrix, at, at});
        V3 v = load_v3(rdram, at);
        if (project) {
            // A corner in the camera's own plane cannot be divided by its depth, so the box counts
            // as possibly visible at once.
            if (v.z == 0.0f) return answer(1);
            const float q = scale / v.z;
            const float px = v.x * q, py = v.y * q, pz = v.z * q;
            if (pz > near) {
                // The hook receives x in f6 and may change it there, so x is read back before the
                // comparison; y goes into it unhooked.
                mips::set_fpr_s(ctx, 6, px);
                hooks.box_projected_x(rdram, ctx);
                const float narrowed = mips::fpr_s(ctx, 6);
                if (std::fabs(double{narrowed}) < limit && std::fabs(double{py}) < limit) return answer(1);
            }
        }
        // Here x passes through f2 and a second hook. Scaling x and y but not z puts the sides of
        // the view at |x| = z and |y| = z, the form that outcode compares against.
        mips::set_fpr_s(ctx, 2, corner_scale * v.x);
        hooks.box_view_x(rdram, ctx);
        v.x = mips::fpr_s(ctx, 2);
        v.y = corner_scale * v.y;
        store_v3(rdram, at, v);
        corner[f] = v;
    }
    // One bit for each side of the view that the corner lies beyond. (-3, 0, 2) gives 1, as -3 <
    // -2; (0, 0, -1), behind the camera, fails all four comparisons and gives 15, so such an end
    // shares whatever bit the other end has.
    const auto outcode = [](V3 v) {
        return (v.x < -v.z ? 1u : 0u) | (v.x > v.z ? 2u : 0u) | (v.y < -v.z ? 4u : 0u) | (v.y > v.z ? 8u : 0u);
    };
    for (std::uint32_t e = 0; e < BoxTestData::edge_count; ++e) {
        // An edge is a pair of corner numbers, one byte each. They are checked before use because
        // they index the local corner array.
        const std::uint32_t i = mips::lo32(mips::lbu(rdram, addr(BoxTestData::edges + 2 * e)));
        const std::uint32_t j = mips::lo32(mips::lbu(rdram, addr(BoxTestData::edges + 2 * e + 1)));
        if (i >= BoxTestData::corner_count || j >= BoxTestData::corner_count) translated::support::stop(routine, "edge names no corner, edge", e);
        // One end beyond the near limit is enough to keep the edge. It is then judged by its
        // unclipped ends.
        if (!(near < corner[i].z || near < corner[j].z)) continue;
        // A shared bit means that both ends lie beyond the same side: codes 5 and 1 share bit 1
        // and are turned down, while 1 and 2 share nothing and the edge may cross the view.
        if ((outcode(corner[i]) & outcode(corner[j])) == 0) return answer(1);
    }
    answer(0);
}
