// Points on a target's box rather than its centre: the box's size and
// centre in the object's frame, a random point on the face the viewer sees,
// the top face's corner and edges; and directions built from the viewer's
// axes for effects that spray relative to the screen.
#include <cstdio>

#include "assets/assets.h"
#include "common/routine_support.h"
#include "effect_tasks/effect_tasks.h"
#include "frame/frame_services.h"
#include "math/math.h"
#include "records/assets.h"
#include "records/game_tasks.h"
#include "records/math_records.h"
#include "tasks/tasks.h"

using namespace translated::records;
namespace support = translated::support;
using mips::gpr;

namespace {

using A = AimPointData;

// A host-side copy of three guest floats. Work on a copy isn't seen by called routines until store
// writes it back, and a copy doesn't follow later changes to guest memory.
struct V3 {
    float x = 0, y = 0, z = 0;
};

V3 load(std::uint8_t* rdram, gpr a) {
    return {support::load_float(rdram, a), support::load_float(rdram, a + 4), support::load_float(rdram, a + 8)};
}
void store(std::uint8_t* rdram, gpr a, const V3& v) {
    support::store_float(rdram, a, v.x);
    support::store_float(rdram, a + 4, v.y);
    support::store_float(rdram, a + 8, v.z);
}
// Reads a float constant at a fixed address of the game's image; the fractions and limits below
// come from there instead of being written out.
float image(std::uint8_t* rdram, std::uint32_t a) { return support::image_float(rdram, a); }
float dot(const V3& a, const V3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// Called routines take their floats as raw bits in a general register, so a float argument goes
// through here.
gpr fbits(float v) { return support::float_gpr(v); }

// A target handle is the low 16 bits of a0. It must be taken before the first support::call, which
// puts its own arguments into the same registers.
std::uint32_t handle_of(RegisterContext* ctx) { return mips::lo32(ctx->r[mips::a0]) & 0xFFFF; }

// Sign-extends the low 16 bits, so 0xFFFF becomes -1 and the range is -32768 to 32767. Remainders
// taken from it can therefore be negative. Each call advances the random sequence, so the order of
// the calls is part of the result.
std::int32_t signed_random(std::uint8_t* rdram, RegisterContext* ctx) {
    return static_cast<std::int16_t>(mips::lo32(support::call(rdram, ctx, func_80003B60, {})) & 0xFFFF);
}

// The model instance of a target, or 0 with one line when the handle has
// no record, or its record no model: the game would read through 0.
gpr target_instance(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, std::uint32_t target) {
    const gpr record = support::call(rdram, ctx, func_8003750C, {target});
    gpr instance = 0;
    if (record != 0) {
        instance = mips::lw(rdram, support::checked(routine, record, GameTaskRecord::size) + GameTaskRecord::instance);
        if (instance != 0 &&
            mips::lw(rdram, support::checked(routine, instance, ModelInstance::part(0) + ModelNode::matrix + mtx43::size)) == 0) {
            instance = 0;
        }
    }
    if (instance == 0) {
        std::printf("[aesk] %s: target %u has no model to measure; its box is taken as empty\n", routine, target);
        std::fflush(stdout);
    }
    return instance;
}

// Passes 0 through for a target without an object and leaves the message to the caller. Any other
// address is checked for the whole record, so the fields can then be read without further checks.
gpr checked_object(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, std::uint32_t target) {
    const gpr object = support::call(rdram, ctx, func_8003752C, {target});
    return object == 0 ? 0 : support::checked(routine, object, EffectBasisRecord::size);
}

// The size and centre of func_80069674, written at size and centre (or not
// centre when 0); false for a target without a model, whose size and
// centre are then zero.
constexpr std::int32_t measure_frame = 0xB8;
constexpr std::int32_t measure_ra = 0xB0;
// Stack offsets of the scratch values, packed without gaps: three vectors of 12 bytes from 0x10 to
// 0x34, then two matrices of 48 bytes, 0x34 to 0x64 and 0x64 to 0x94, all below the return address
// at 0xB0. They lie in guest memory because the called math routines take guest addresses.
constexpr std::int32_t pmin_slot = 0x10, pmax_slot = 0x1C, centre_slot = 0x28, frame_slot = 0x34, inverse_slot = 0x64;

// The size is the model's box scaled by the first part's matrix. The centre is found between the
// two transformed corners and then carried back into the object's frame. Callers may ignore the
// result, since on failure the zeros written stand for an empty box.
bool measure(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, std::uint32_t target, gpr size, gpr centre) {
    support::Frame frame(rdram, ctx, measure_frame, measure_ra);
    const gpr instance = target_instance(rdram, ctx, routine, target);
    const gpr object = instance == 0 ? 0 : checked_object(rdram, ctx, routine, target);
    // The object serves just to express the centre in its frame, so a target without one can still
    // be measured when no centre is asked for.
    if (instance == 0 || (centre != 0 && object == 0)) {
        if (instance != 0) {
            std::printf("[aesk] %s: target %u has no object frame; its box is taken as empty\n", routine, target);
            std::fflush(stdout);
        }
        store(rdram, size, {});
        if (centre != 0) store(rdram, centre, {});
        return false;
    }
    const gpr M = instance + ModelInstance::part(0) + ModelNode::matrix;
    const gpr model = support::checked(routine, mips::lw(rdram, instance + ModelInstance::model), ModelRecord::size);
    const gpr pmin = frame.slot(pmin_slot), pmax = frame.slot(pmax_slot);
    // Takes the two opposite corners of the box through the part's matrix; the centre is
    // interpolated between the results, while the size is built from the untransformed corners.
    support::call(rdram, ctx, func_80013E38, {M, model + ModelRecord::box_min, pmin});
    support::call(rdram, ctx, func_80013E38, {M, model + ModelRecord::box_max, pmax});
    // Column j is made of elements j, j + 3 and j + 6. Its length is the scale along that axis
    // whatever the rotation: with a column of (0, 2, 0), a box from -1 to 1 measures 2 * 2 = 4.
    // The order of the additions affects the rounding and should be kept.
    float m[9];
    for (int k = 0; k < 9; ++k) m[k] = support::load_float(rdram, M + mtx43::element(k));
    const V3 lo = load(rdram, model + ModelRecord::box_min), hi = load(rdram, model + ModelRecord::box_max);
    // Each axis scales by its column's length.
    store(rdram, size, {(hi.x - lo.x) * mips::sqrt_s((m[3] * m[3] + m[0] * m[0]) + m[6] * m[6]),
                        (hi.y - lo.y) * mips::sqrt_s((m[4] * m[4] + m[1] * m[1]) + m[7] * m[7]),
                        (hi.z - lo.z) * mips::sqrt_s((m[5] * m[5] + m[2] * m[2]) + m[8] * m[8])});
    if (centre != 0) {
        const float t = image(rdram, A::centre_fraction);
        const V3 a = load(rdram, pmin), b = load(rdram, pmax);
        const gpr c = frame.slot(centre_slot);
        store(rdram, c, {a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z + t * (b.z - a.z)});
        const gpr F = frame.slot(frame_slot), G = frame.slot(inverse_slot);
        // F is the object's frame at scale 1 and G its inverse. Putting the point through G leaves
        // the centre relative to the object, ready for callers that add offsets along the object's
        // axes and go back through F.
        support::call(rdram, ctx, func_800513B0, {F, object, fbits(1.0f)});
        support::call(rdram, ctx, func_8001700C, {G, F});
        support::call(rdram, ctx, func_80013E38, {G, c, centre});
    }
    return true;
}

// R(r, K, M) = ((r & 127) - M) / (M / K).
float spread(std::int32_t r, float K, float M) { return (static_cast<float>(r & 127) - M) / (M / K); }

}  // namespace

// Takes the target in a0, where to write the size in a1, and in a2 where to write the centre, or 0
// if it isn't wanted.
[[gnu::noinline]] void func_80069674(std::uint8_t* rdram, RegisterContext* ctx) {
    const char* routine = "func_80069674";
    mips::prologue(routine);
    const std::uint32_t target = handle_of(ctx);
    const gpr size = support::checked(routine, ctx->r[mips::a1], 12);
    const gpr centre = ctx->r[mips::a2] == 0 ? 0 : support::checked(routine, ctx->r[mips::a2], 12);
    measure(rdram, ctx, routine, target, size, centre);
}

// Picks one of three pairs of faces at random, takes the face of the pair according to the
// viewer's side, and scatters a point over it. a1 receives the point in the world, a2 if not 0 the
// same point in the object's frame, and a3 holds a float that scales the offsets from the centre.
[[gnu::noinline]] void func_8006A6C8(std::uint8_t* rdram, RegisterContext* ctx) {
    const char* routine = "func_8006A6C8";
    mips::prologue(routine);
    const std::uint32_t target = handle_of(ctx);
    const gpr world = support::checked(routine, ctx->r[mips::a1], 12);
    const gpr local = ctx->r[mips::a2] == 0 ? 0 : support::checked(routine, ctx->r[mips::a2], 12);
    const float s = support::gpr_float(ctx->r[mips::a3]);
    support::Frame frame(rdram, ctx, 0x98, 0x90);
    const gpr obj = checked_object(rdram, ctx, routine, target);
    if (obj == 0) {
        // Nothing to place a point on: nothing written.
        std::printf("[aesk] %s: target %u has no object; no point is written\n", routine, target);
        std::fflush(stdout);
        return;
    }
    // Checked just as far as the end of the viewer's position, the one field read here.
    const gpr viewer = support::checked(routine, mips::lw(rdram, mips::addr(A::current_viewer)), A::viewer_position + 12);
    const V3 p = load(rdram, obj + EffectBasisRecord::position), v = load(rdram, viewer + A::viewer_position);
    const gpr d_slot = frame.slot(0x10), cross_slot = frame.slot(0x1C), size_slot = frame.slot(0x28),
              centre_slot = frame.slot(0x34), point_slot = frame.slot(0x40), F = frame.slot(0x4C);
    store(rdram, d_slot, {p.x - v.x, p.y - v.y, p.z - v.z});
    support::call(rdram, ctx, func_800188A4, {d_slot});
    const float m = mips::fpr_s(ctx, 0);
    // With the viewer exactly at the object there is no direction to divide by m. This return and
    // the next write the object's position to world and leave local as the caller had it.
    if (m == 0.0f) {
        store(rdram, world, p);
        return;
    }
    // A target without a model has no box: its position stands for the point.
    if (target_instance(rdram, ctx, routine, target) == 0) {
        store(rdram, world, p);
        return;
    }
    V3 d = load(rdram, d_slot);
    // Unit vector from the viewer towards the object. A dot product with an axis that is 0 or more
    // thus means that the axis points away from the viewer: with d and forward both (0, 0, 1), df
    // is 1.
    d = {d.x / m, d.y / m, d.z / m};
    const V3 forward = load(rdram, obj + EffectBasisRecord::forward), up = load(rdram, obj + EffectBasisRecord::up);
    // The third axis comes from the object's up and forward, so that together the three dot
    // products tell which side of the box is seen.
    support::call(rdram, ctx, func_80013F98, {cross_slot, obj + EffectBasisRecord::up, obj + EffectBasisRecord::forward});
    const float df = dot(d, forward), du = dot(d, up), dx = dot(d, load(rdram, cross_slot));
    measure(rdram, ctx, routine, target, size_slot, centre_slot);
    const V3 size = load(rdram, size_slot), centre = load(rdram, centre_slot);

    // hi is the remainder, which takes the sign of the draw: 5 gives 2, but -5 gives -2. Since 0
    // and both negative remainders fall through to the last branch, 43691 of the 65536 possible
    // draws end there, about two thirds.
    const std::int32_t f = static_cast<std::int32_t>(mips::lo32(mips::div(signed_random(rdram, ctx), 3).hi));
    // Drawn in separate statements and before the branches, so the random sequence advances by
    // three in a fixed order whichever face is taken.
    const std::int32_t r1 = signed_random(rdram, ctx);
    const std::int32_t r2 = signed_random(rdram, ctx);
    V3 q;
    if (f == 1) {
        // spread maps the low seven bits onto roughly -K to K. If M were 64 and K 10, then 0 would
        // give -64 / 6.4 = -10 and 127 would give 63 / 6.4, about 9.8. A K of 0 makes M / K
        // infinite and the offset 0, so an axis without extent stays at the centre.
        q.x = spread(r1, image(rdram, A::face_b) * size.x * s, image(rdram, A::spread_b));
        q.y = (du >= 0.0f ? image(rdram, A::top_b) : image(rdram, A::face_b)) * size.y * s;
        q.z = spread(r2, image(rdram, A::span_b) * size.z * s, image(rdram, A::spread_b2));
    } else if (f == 2) {
        // The fixed coordinate is x here, chosen by the sign of dx; y and z are scattered.
        q.x = (dx >= 0.0f ? image(rdram, A::side_right) : image(rdram, A::side_left)) * size.x * s;
        q.y = spread(r1, image(rdram, A::span_c) * size.y * s, image(rdram, A::spread_c));
        q.z = spread(r2, image(rdram, A::span_c) * size.z * s, image(rdram, A::spread_c));
    } else {
        // The default pair lies across the forward axis: x and y are scattered, and z is fixed by
        // the sign of df.
        q.x = spread(r1, image(rdram, A::face_a) * size.x * s, image(rdram, A::spread_a));
        q.y = spread(r2, image(rdram, A::face_a) * size.y * s, image(rdram, A::spread_a));
        q.z = (df >= 0.0f ? image(rdram, A::front_a) : image(rdram, A::face_a)) * size.z * s;
    }
    // The offsets are relative to the box's centre, which measure gave in the object's frame, so
    // the sum is in that frame too and F can take it to the world.
    const V3 point{q.x + centre.x, q.y + centre.y, q.z + centre.z};
    store(rdram, point_slot, point);
    if (local != 0) store(rdram, local, point);
    support::call(rdram, ctx, func_800513B0, {F, obj, fbits(1.0f)});
    support::call(rdram, ctx, func_80013E38, {F, point_slot, world});
}

// The variant for callers that want just the point in the object's frame: the world point goes
// into a scratch slot, a1 becomes the local output and a2 the scale. When no point is picked, a1
// is left untouched.
[[gnu::noinline]] void func_8006C5F0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8006C5F0");
    support::Frame frame(rdram, ctx, 0x28, 0x20);
    support::call(rdram, ctx, func_8006A6C8, {ctx->r[mips::a0], frame.slot(0x10), ctx->r[mips::a1], ctx->r[mips::a2]});
}

// Writes one corner of the top face in world space and the two edges that start from it, so that a
// point of the face is corner + u * edge_b + v * edge_c with u and v from 0 to 1.
[[gnu::noinline]] void func_8006AB44(std::uint8_t* rdram, RegisterContext* ctx) {
    const char* routine = "func_8006AB44";
    mips::prologue(routine);
    const std::uint32_t target = handle_of(ctx);
    const gpr corner = support::checked(routine, ctx->r[mips::a1], 12);
    const gpr edge_b = support::checked(routine, ctx->r[mips::a2], 12);
    const gpr edge_c = support::checked(routine, ctx->r[mips::a3], 12);
    // The fifth argument is on the caller's stack, so it is read before Frame takes its own space.
    const float k = support::gpr_float(support::stack_arg(rdram, ctx, 0));
    support::Frame frame(rdram, ctx, 0x98, 0x90);
    const gpr obj = checked_object(rdram, ctx, routine, target);
    if (obj == 0) {
        std::printf("[aesk] %s: target %u has no object; no face is written\n", routine, target);
        std::fflush(stdout);
        return;
    }
    const gpr F = frame.slot(0x10), size_slot = frame.slot(0x40), centre_slot = frame.slot(0x4C), p = frame.slot(0x58),
              w = frame.slot(0x64);
    support::call(rdram, ctx, func_800513B0, {F, obj, fbits(1.0f)});
    // For a target without a model the size and centre come back as zeros: the corner then falls
    // on the object's own origin and both edges are zero.
    measure(rdram, ctx, routine, target, size_slot, centre_slot);
    const V3 size = load(rdram, size_slot), c = load(rdram, centre_slot);
    const float e = image(rdram, A::top_fraction);
    // Half extents, as far as e * k is one half: a size of 4 then gives 2, and the corners lie 2
    // to either side of the centre. A larger k widens the face and also raises it, since sy grows
    // along with it.
    const float sx = size.x * e * k, sy = size.y * e * k, sz = size.z * e * k;
    // The starting corner has the low x, the high y and the low z; the next two points change just
    // x and then just z.
    store(rdram, p, {c.x + -sx, c.y + sy, c.z + -sz});
    support::call(rdram, ctx, func_80013E38, {F, p, corner});
    const V3 a = load(rdram, corner);
    store(rdram, p, {c.x + sx, c.y + sy, c.z + -sz});
    support::call(rdram, ctx, func_80013E38, {F, p, w});
    V3 b = load(rdram, w);
    // Both points have been through the same frame, so its translation drops out and the edge is a
    // pure direction with length.
    store(rdram, edge_b, {b.x - a.x, b.y - a.y, b.z - a.z});
    store(rdram, p, {c.x + -sx, c.y + sy, c.z + sz});
    support::call(rdram, ctx, func_80013E38, {F, p, w});
    // w is used again for the third point, so it has to be reloaded after the transform.
    b = load(rdram, w);
    store(rdram, edge_c, {b.x - a.x, b.y - a.y, b.z - a.z});
}

// Builds a direction by turning the viewer's axes. Mode 0 starts from the forward axis and other
// modes from the up axis or a reference vector. a3 gives the random range around the base angle,
// with 0 for none, and a0, if not 0, receives the direction times the speed.
[[gnu::noinline]] void func_80069D30(std::uint8_t* rdram, RegisterContext* ctx) {
    const char* routine = "func_80069D30";
    mips::prologue(routine);
    const gpr vector = ctx->r[mips::a0] == 0 ? 0 : support::checked(routine, ctx->r[mips::a0], 12);
    const gpr direction = support::checked(routine, ctx->r[mips::a1], 12);
    const float speed = support::gpr_float(ctx->r[mips::a2]);
    const gpr n = ctx->r[mips::a3];
    const std::uint32_t base = mips::lo32(support::stack_arg(rdram, ctx, 0));
    const std::uint32_t mode = mips::lo32(support::stack_arg(rdram, ctx, 1)) & 0xFF;
    support::Frame frame(rdram, ctx, 0xA8, 0xA0);
    const gpr viewer = support::checked(routine, mips::lw(rdram, mips::addr(A::current_viewer)), A::viewer_position + 12);
    const gpr V = frame.slot(0x10);  // the viewer's frame
    support::call(rdram, ctx, func_80051578, {V, viewer + A::viewer_matrix});
    const gpr Vf = V + OrientationFrame::forward, Vu = V + OrientationFrame::up;
    const gpr q1 = frame.slot(0x34), q2 = frame.slot(0x44), q = frame.slot(0x54);
    const gpr S = frame.slot(0x64), W = frame.slot(0x70), P = frame.slot(0x7C), X = frame.slot(0x88);
    auto angle = [](std::uint32_t a) { return fbits(mips::cvt_s_w(a)); };
    // Base angle plus a remainder of either sign: with base 10 and n 5 a draw of -7 gives -2, so
    // 8, and the results lie between 6 and 14. It must not be called with n 0, which would divide
    // by zero; the spread flag below guards that.
    auto spread_angle = [&]() {
        const std::int32_t r = signed_random(rdram, ctx);
        return base + mips::lo32(mips::div(r, n).hi);
    };
    const bool spread = mips::lo32(n) != 0;
    if (mode == 0 && spread) {
        // Tilts forward about the up axis by the limited angle, then turns the result about
        // forward by an unlimited random one, which gives a cone around the viewing direction. The
        // two draws must stay in this order to keep the random sequence.
        support::call(rdram, ctx, func_800184C0, {q1, Vu, angle(spread_angle())});
        support::call(rdram, ctx, func_800184C0, {q2, Vf, angle(static_cast<std::uint32_t>(signed_random(rdram, ctx)))});
        support::call(rdram, ctx, func_8001853C, {q2, q1, q});
        support::call(rdram, ctx, func_8001721C, {q, Vf, direction});
    } else if (mode == 0) {
        support::call(rdram, ctx, func_800184C0, {q, Vu, angle(base)});
        support::call(rdram, ctx, func_8001721C, {q, Vf, direction});
    } else if (spread) {
        // The same with the axes exchanged: up is tilted about forward, then turned about up,
        // giving a cone around the viewer's up axis.
        support::call(rdram, ctx, func_800184C0, {q1, Vf, angle(spread_angle())});
        support::call(rdram, ctx, func_800184C0, {q2, Vu, angle(static_cast<std::uint32_t>(signed_random(rdram, ctx)))});
        support::call(rdram, ctx, func_8001853C, {q2, q1, q});
        support::call(rdram, ctx, func_8001721C, {q, Vu, direction});
    } else {
        // A screen-upright direction from the reference vector.
        const gpr R = frame.slot(0x94);
        store(rdram, R, load(rdram, mips::addr(A::reference)));
        support::call(rdram, ctx, func_80013F98, {S, Vu, Vf});
        // W stands at right angles to both the reference and the viewing direction. Its length
        // shrinks towards 0 as the two become parallel, which is what the limit below tests.
        support::call(rdram, ctx, func_80013F98, {W, R, Vf});
        support::call(rdram, ctx, func_800188A4, {W});
        const float L = mips::fpr_s(ctx, 0);
        const float smallest = image(rdram, A::smallest_length);
        // Replaces W by the viewer's up axis rolled about forward, by the angle found between S
        // and P. When the limit isn't exceeded, W keeps the short cross product, so X below comes
        // out short as well and direction isn't written.
        if (L > smallest) {
            const V3 w = load(rdram, W);
            store(rdram, W, {w.x / L, w.y / L, w.z / L});
            support::call(rdram, ctx, func_80013F98, {P, Vf, W});
            support::call(rdram, ctx, func_800188D0, {P});
            const float a = support::call_float(rdram, ctx, func_80016CE0, dot(load(rdram, S), load(rdram, P)));
            support::call(rdram, ctx, func_800184C0, {q, Vf, fbits(-a * image(rdram, A::angle_scale))});
            support::call(rdram, ctx, func_8001721C, {q, Vu, W});
        }
        support::call(rdram, ctx, func_80013F98, {X, W, Vf});
        support::call(rdram, ctx, func_800188A4, {X});
        // (Nearly) parallel: the caller's old direction stays.
        if (mips::fpr_s(ctx, 0) > smallest) {
            // Turns W about X, the axis at right angles to W and forward, so the base angle tips
            // the direction in the plane that those two span.
            support::call(rdram, ctx, func_800183D4, {q, X, angle(base)});
            support::call(rdram, ctx, func_8001721C, {q, W, direction});
        }
    }
    // Works from the direction as it stands in memory, so when the last mode left it alone, the
    // caller's old direction is what gets scaled.
    if (vector != 0) {
        const V3 d = load(rdram, direction);
        store(rdram, vector, {speed * d.x, speed * d.y, speed * d.z});
    }
}
