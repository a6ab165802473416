// Orientation frames: a frame made into a part matrix with one scale or a
// scale per column and back, its directions kept orthonormal (and tiny
// components flushed), and its directions from three rotation angles and
// back.
#include <cmath>

#include "assets/assets.h"
#include "common/routine_support.h"
#include "math/math.h"
#include "records/assets.h"
#include "records/math_records.h"

using mips::addr;
using mips::gpr;
using translated::support::call;
using translated::support::checked;
using translated::support::float_gpr;
using translated::support::Frame;
using translated::support::gpr_float;
using translated::support::image_double;
using translated::support::image_float;
using translated::support::load_float;
using translated::support::store_float;
using namespace translated::records;

namespace {

struct Vec {
    float x, y, z;
};

Vec load_vec(std::uint8_t* rdram, gpr at) {
    return {load_float(rdram, at + vec3::x), load_float(rdram, at + vec3::y), load_float(rdram, at + vec3::z)};
}

// u x f: the frame's side direction.
Vec side_of(const Vec& u, const Vec& f) {
    // With up (0, 1, 0) and forward (0, 0, 1) the side is (1, 0, 0). Swapping the operands would
    // turn it round.
    return {u.y * f.z - u.z * f.y, u.z * f.x - u.x * f.z, u.x * f.y - u.y * f.x};
}

// Moves the bits as an integer, so the value is kept exactly, without passing through a float.
void copy_word(std::uint8_t* rdram, gpr to, gpr from) { mips::store_u32(rdram, to, mips::load_u32(rdram, from)); }

// The columns side, up and forward scaled by k0, k1 and k2; the position
// copied as words.
void frame_to_matrix(std::uint8_t* rdram, const char* routine, gpr M, gpr F, float k0, float k1, float k2) {
    checked(routine, F, OrientationFrame::size);
    checked(routine, M, mtx43::size);
    const Vec f = load_vec(rdram, F + OrientationFrame::forward);
    const Vec u = load_vec(rdram, F + OrientationFrame::up);
    // A frame stores only forward and up, so the side is worked out here. Nothing is normalised:
    // the columns have lengths k0, k1 and k2 only if the frame's directions are already
    // orthonormal.
    const Vec s = side_of(u, f);
    const float column[3][3] = {{k0 * s.x, k0 * s.y, k0 * s.z}, {k1 * u.x, k1 * u.y, k1 * u.z}, {k2 * f.x, k2 * f.y, k2 * f.z}};
    // c picks the direction and r its component, so each direction runs down one column.
    for (std::uint32_t c = 0; c < 3; ++c) {
        for (std::uint32_t r = 0; r < 3; ++r) store_float(rdram, M + mtx43::rotation(r, c), column[c][r]);
    }
    // The position is not scaled.
    for (std::uint32_t i = 0; i < 3; ++i) copy_word(rdram, M + mtx43::translation(i), F + OrientationFrame::position + vec3::component(i));
}

// Column c of the matrix at M into the three floats at to, as words.
void copy_column(std::uint8_t* rdram, gpr to, gpr M, std::uint32_t c) {
    for (std::uint32_t r = 0; r < 3; ++r) copy_word(rdram, to + vec3::component(r), M + mtx43::rotation(r, c));
}

// The frame's directions orthonormal: f unit, then u perpendicular to it on
// its own side of f.
void orthonormalise(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, gpr F) {
    // Forward is made unit first because both cross products use it. From f = (0, 0, 1) and u =
    // (0, 3, 4), s is (3, 0, 0), then (1, 0, 0), and u = f x s becomes (0, 1, 0). That u needs no
    // normalising, since f and s are unit and perpendicular. Up must not lie along forward, as s
    // would then be zero.
    checked(routine, F, OrientationFrame::size);
    Frame frame(rdram, ctx, 0x28, 0x24);
    const gpr s = frame.slot(0x18);
    const gpr f = F + OrientationFrame::forward;
    const gpr u = F + OrientationFrame::up;
    call(rdram, ctx, func_800188D0, {f});
    call(rdram, ctx, func_80013F98, {s, u, f});
    call(rdram, ctx, func_800188D0, {s});
    call(rdram, ctx, func_80013F98, {u, f, s});
}

// The two-argument angle of a over b.
float angle_of(std::uint8_t* rdram, RegisterContext* ctx, float a, float b) {
    // The float arguments go in f12 and f14 and the result comes back in f0, so the routine is
    // called directly once they are set.
    mips::set_fpr_s(ctx, 12, a);
    mips::set_fpr_s(ctx, 14, b);
    func_80016E8C(rdram, ctx);
    return mips::fpr_s(ctx, 0);
}

}  // namespace

[[gnu::noinline]] void func_800513B0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_800513B0");
    // The scale arrives as float bits in an integer register.
    const float k = gpr_float(ctx->r[mips::a2]);
    frame_to_matrix(rdram, "func_800513B0", ctx->r[mips::a0], ctx->r[mips::a1], k, k, k);
}

[[gnu::noinline]] void func_80051484(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80051484");
    const char* routine = "func_80051484";
    const gpr K = ctx->r[mips::a2];
    // The scales are read from memory before frame_to_matrix makes its own checks, so they need
    // this one.
    checked(routine, K, vec3::size);
    frame_to_matrix(rdram, routine, ctx->r[mips::a0], ctx->r[mips::a1], load_float(rdram, K + vec3::x),
                    load_float(rdram, K + vec3::y), load_float(rdram, K + vec3::z));
}

[[gnu::noinline]] void func_80051578(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80051578");
    const char* routine = "func_80051578";
    Frame frame(rdram, ctx, 0x18, 0x14);
    // Both arguments are kept in locals, as the call below reuses the argument registers.
    const gpr F = ctx->r[mips::a0];
    const gpr M = ctx->r[mips::a1];
    checked(routine, F, OrientationFrame::size);
    checked(routine, M, mtx43::size);
    for (std::uint32_t i = 0; i < 3; ++i) copy_word(rdram, F + OrientationFrame::position + vec3::component(i), M + mtx43::translation(i));
    // Column 0 is left out because a frame stores no side direction. The copied columns still
    // carry the matrix's scale until the last call makes them unit: (0, 0, 2) becomes (0, 0, 1).
    copy_column(rdram, F + OrientationFrame::forward, M, 2);
    copy_column(rdram, F + OrientationFrame::up, M, 1);
    call(rdram, ctx, func_80051770, {F});
}

[[gnu::noinline]] void func_80051770(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80051770");
    orthonormalise(rdram, ctx, "func_80051770", ctx->r[mips::a0]);
}

[[gnu::noinline]] void func_800517D0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_800517D0");
    const gpr F = ctx->r[mips::a0];
    orthonormalise(rdram, ctx, "func_800517D0", F);
    // The limit is a double, so each component is widened before it is compared. One exactly at
    // the limit is kept.
    const double E = image_double(rdram, FrameData::flush_limit);
    // Only the six direction components are flushed, not the position. They are not normalised
    // again afterwards.
    for (const std::uint32_t at : {OrientationFrame::forward, OrientationFrame::up}) {
        for (std::uint32_t i = 0; i < 3; ++i) {
            const gpr c = F + at + vec3::component(static_cast<int>(i));
            if (std::fabs(mips::cvt_d_s(load_float(rdram, c))) < E) store_float(rdram, c, 0.0f);
        }
    }
}

[[gnu::noinline]] void func_800515D8(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_800515D8");
    const char* routine = "func_800515D8";
    Frame frame(rdram, ctx, 0x50, 0x4C);
    const gpr F = ctx->r[mips::a0];
    // Read before the first call, which may overwrite the argument registers.
    const gpr ay = ctx->r[mips::a2], az = ctx->r[mips::a3];
    checked(routine, F, OrientationFrame::size);
    const gpr M = frame.slot(0x18);
    // The first call has to fill M from nothing, since the slot holds no matrix yet; the next two
    // add the turns about y and z. The order fixes what the angles mean. The frame's position is
    // left alone.
    call(rdram, ctx, func_80018128, {M, ctx->r[mips::a1]});
    call(rdram, ctx, func_80017F78, {M, ay});
    call(rdram, ctx, func_80018014, {M, az});
    copy_column(rdram, F + OrientationFrame::forward, M, 2);
    copy_column(rdram, F + OrientationFrame::up, M, 1);
}

[[gnu::noinline]] void func_80051660(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80051660");
    const char* routine = "func_80051660";
    Frame frame(rdram, ctx, 0x78, 0x74);
    const gpr F = ctx->r[mips::a0];
    const gpr A = ctx->r[mips::a1];
    checked(routine, F, OrientationFrame::size);
    checked(routine, A, vec3::size);
    const gpr M = frame.slot(0x18);
    // Three 12-byte vectors placed straight after the 48-byte matrix, which ends at 0x48.
    const gpr f1 = frame.slot(0x48), u1 = frame.slot(0x54), u2 = frame.slot(0x60);
    const float K = image_float(rdram, FrameData::angle_scale);

    // The turn about y is the angle of forward's x over its z: a forward of (1, 0, 0) gives a
    // quarter turn, times K.
    const float yaw = K * angle_of(rdram, ctx, load_float(rdram, F + OrientationFrame::forward + vec3::x),
                                   load_float(rdram, F + OrientationFrame::forward + vec3::z));
    // Written while F is still to be read below, so A must not overlap the frame.
    store_float(rdram, A + vec3::y, yaw);
    // Turning back by the yaw brings forward into the y-z plane, where the pitch can be read from
    // y and z alone. Up takes the same turn.
    call(rdram, ctx, func_800181B4, {M, float_gpr(-yaw)});
    call(rdram, ctx, func_80013E38, {M, F + OrientationFrame::forward, f1});
    call(rdram, ctx, func_80013E38, {M, F + OrientationFrame::up, u1});
    // Removes what rounding leaves in x.
    store_float(rdram, f1 + vec3::x, 0.0f);

    // Negative because a forward that points upwards is a negative turn about x.
    const float pitch = -K * angle_of(rdram, ctx, load_float(rdram, f1 + vec3::y), load_float(rdram, f1 + vec3::z));
    store_float(rdram, A + vec3::x, pitch);
    // With the pitch undone as well, the sign of up's y tells whether the frame is upright.
    call(rdram, ctx, func_80018128, {M, float_gpr(-pitch)});
    call(rdram, ctx, func_80013E38, {M, u1, u2});

    // The roll is only ever 0 or the one stored value; a roll in between is not measured. A y of
    // exactly 0 counts as upright.
    if (load_float(rdram, u2 + vec3::y) >= 0.0f) {
        store_float(rdram, A + vec3::z, 0.0f);
        return;
    }
    // Upside down: rolled half a turn, the other two angles mirrored.
    store_float(rdram, A + vec3::z, image_float(rdram, FrameData::roll));
    store_float(rdram, A + vec3::x, -pitch);
    store_float(rdram, A + vec3::y, -yaw);
}
