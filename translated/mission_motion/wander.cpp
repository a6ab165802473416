// Wandering in an area: straight flight at a fixed speed, turns by random
// angles at random intervals while inside, and a turn back at the edge.
// Around a centre (mode 2) and inside a box (mode 3) differ only at the
// edge: which way is out, and when a running turn gives way.
#include <cmath>

#include "mission_motion/mission_motion.h"

#include "assets/assets.h"
#include "common/routine_support.h"
#include "frame/frame_services.h"
#include "ground/ground.h"
#include "math/math.h"
#include "mission_motion/motion_support.h"
#include "tasks/tasks.h"

using mips::gpr;
using mips::lo32;
using namespace translated::records;
namespace support = translated::support;
using namespace translated::mission_motion;
using B = MissionObjectBlock;
using WM = WanderMotion;

namespace {

// The frame: the callees' words, a quaternion and four vectors.
constexpr std::int32_t wander_frame_size = 0x60;
constexpr std::int32_t quat_slot = 0x18;    // 16 bytes
constexpr std::int32_t out_slot = 0x28;     // 12 each: the outward direction
constexpr std::int32_t axis_slot = 0x34;
constexpr std::int32_t turned_slot = 0x40;
constexpr std::int32_t wall_slot = 0x4C;
constexpr std::int32_t wander_ra_slot = 0x5C;

struct Wander {
    std::uint8_t* rdram;
    RegisterContext* ctx;
    const WanderData& k;
    gpr block, m, body;
    float dt;
    gpr q, out, axis, turned, wall;

    float c(std::uint32_t at) const { return image(rdram, at); }
    gpr call(GeneratedFunction* fn, std::initializer_list<gpr> args) const { return support::call(rdram, ctx, fn, args); }
    gpr forward() const { return body + ObjectBody::forward; }
    float angle_to_forward(gpr v) const {
        call(func_80018960, {v, forward()});
        return support::call_float(rdram, ctx, func_80017DE4, mips::fpr_s(ctx, 0));
    }
    std::uint32_t draw() const { return lo32(call(func_80003B60, {})); }
    // base + |(r - c) / (c / spread)| for a draw r: the quotient in single
    // precision, the sum formed in double.
    float drawn(float base, float spread) const {
        const float centre = c(k.draw_centre);
        const float r = mips::cvt_s_w(draw() & wander_draw_mask);
        const float part = std::fabs((r - centre) / (centre / spread));
        return mips::cvt_s_d(mips::cvt_d_s(base) + mips::cvt_d_s(part));
    }
    void begin_turn() const {
        mips::sw(rdram, m + WM::wander_turn_rate, mips::lw(rdram, m + WM::return_turn_rate));
        mips::sb(rdram, m + WM::turning, 1);
    }
};

// Inside the area: a random turn about the up axis once the timer runs out.
void inside(const Wander& w) {
    std::uint8_t* rdram = w.rdram;
    const gpr m = w.m;
    mips::sb(rdram, m + WM::turn_done, 0);
    const float base = lf(rdram, m + WM::turn_interval_base);
    if (base == 0.0f) return;
    const float timer = lf(rdram, m + WM::turn_timer) - w.dt;
    sf(rdram, m + WM::turn_timer, timer);
    if (mips::lbu(rdram, m + WM::turning) != 0 || !(timer <= 0.0f)) return;
    sf(rdram, m + WM::turn_timer, w.drawn(base, lf(rdram, m + WM::turn_interval_spread)));
    float angle = w.drawn(lf(rdram, m + WM::turn_angle_base), lf(rdram, m + WM::turn_angle_spread));
    if ((w.draw() & 1) == 0) angle = -angle;
    w.call(func_800184C0, {w.q, w.body + ObjectBody::up, fb(angle)});
    w.call(func_8001721C, {w.q, w.forward(), m + WM::desired_direction});
    mips::sw(rdram, m + WM::wander_turn_rate, mips::lw(rdram, m + WM::random_turn_rate));
    mips::sb(rdram, m + WM::turning, 1);
}

// The first return turn: the heading mirrored at the plane normal to `normal`
// (a half turn about it, reversed).
void mirror(const Wander& w, gpr normal) {
    std::uint8_t* rdram = w.rdram;
    w.call(func_800184C0, {w.q, normal, fb(wander_return_angle)});
    w.call(func_8001721C, {w.q, w.forward(), w.turned});
    for (std::uint32_t i = 0; i < 3; ++i) sf(rdram, w.m + WM::desired_direction + 4 * i, -lf(rdram, w.turned + 4 * i));
    w.begin_turn();
}

// A further return turn, for an object that still points outwards by a
// (the angle between `normal` and its heading): away from `normal` by the
// rest of the constant angle.
void turn_further(const Wander& w, gpr normal, float a) {
    w.call(func_80013F98, {w.axis, normal, w.forward()});
    w.call(func_800183D4, {w.q, w.axis, fb(w.c(w.k.second_turn_from) - a)});
    w.call(func_8001721C, {w.q, w.forward(), w.m + WM::desired_direction});
    w.begin_turn();
    mips::sb(w.rdram, w.m + WM::turn_done, 0);
}

// The turn towards the desired direction, at most the rate's share of this
// frame, then the move along the new heading.
void turn_and_move(const Wander& w) {
    std::uint8_t* rdram = w.rdram;
    const gpr m = w.m, body = w.body;
    const gpr desired = m + WM::desired_direction;
    const float limit = w.c(w.k.rate_scale) * lf(rdram, m + WM::wander_turn_rate) * w.dt;
    const bool on_ground = (mips::lhu(rdram, w.block + B::object_flags) & ObjectFlags::ground_height) != 0;
    if (on_ground) {
        sf(rdram, desired + 4, 0.0f);
        w.call(func_800188D0, {desired});
    }
    if (mips::lbu(rdram, m + WM::turning) != 0) {
        const float b = w.angle_to_forward(desired) * w.c(w.k.turn_angle_scale);
        if (b > w.c(w.k.done_threshold)) {
            w.call(func_80013F98, {w.axis, w.forward(), desired});
            w.call(func_800183D4, {w.q, w.axis, fb(b > limit ? limit : b)});
            w.call(func_8001721C, {w.q, body + ObjectBody::up, body + ObjectBody::up});
            w.call(func_8001721C, {w.q, w.forward(), w.forward()});
            w.call(func_80051770, {body + ObjectBody::frame});
        } else {
            for (std::uint32_t i = 0; i < 3; ++i) mips::sw(rdram, w.forward() + 4 * i, mips::lw(rdram, desired + 4 * i));
            mips::sb(rdram, m + WM::turning, 0);
            mips::sb(rdram, m + WM::turn_done, 1);
        }
    }
    const float speed = lf(rdram, m + WM::wander_speed);
    for (std::uint32_t i = 0; i < 3; ++i) {
        const float v = lf(rdram, w.forward() + 4 * i) * speed;
        sf(rdram, body + ObjectBody::velocity + 4 * i, v);
        sf(rdram, body + ObjectBody::position + 4 * i, lf(rdram, body + ObjectBody::position + 4 * i) + v * w.dt);
    }
    if (on_ground) {
        const gpr p = body + ObjectBody::position;
        sf(rdram, p + 4, ground_height(rdram, w.ctx, func_8005C7E0, lf(rdram, p), lf(rdram, p + 8), 0));
    }
}

// One frame of either mode, `edge` deciding inside or out and the turns
// back.
template <class Edge>
void wander(std::uint8_t* rdram, RegisterContext* ctx, const char* name, const WanderData& k, Edge edge) {
    const gpr block = support::checked(name, ctx->r[mips::a0], B::size);
    const float dt = bits(ctx->r[mips::a1]);
    support::Frame frame(rdram, ctx, wander_frame_size, wander_ra_slot);
    const gpr body = support::checked(
        name, support::call(rdram, ctx, func_8003752C, {mips::lhu(rdram, block + B::own_handle)}), ObjectBody::size);
    const gpr m = block + B::motion_block;
    const Wander w{rdram, ctx, k, block, m, body, dt,
                   frame.slot(quat_slot), frame.slot(out_slot), frame.slot(axis_slot), frame.slot(turned_slot),
                   frame.slot(wall_slot)};
    edge(w, mips::lw(rdram, m + WM::wander_area));
    turn_and_move(w);
}

}  // namespace

void ovl0_func_800E69C4(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800E69C4");
    static constexpr const char* name = "ovl0_func_800E69C4";
    using K = WanderCentreData;
    wander(rdram, ctx, name, K::turns, [](const Wander& w, gpr area_word) {
        std::uint8_t* rdram = w.rdram;
        const gpr area = support::checked(name, area_word, WanderArea::size);
        const gpr n = w.out;
        // The velocity is added unscaled: a look-ahead of one unit of time.
        for (std::uint32_t i = 0; i < 3; ++i)
            sf(rdram, n + 4 * i,
               lf(rdram, w.body + ObjectBody::position + 4 * i) + lf(rdram, w.body + ObjectBody::velocity + 4 * i) -
                   lf(rdram, area + WanderArea::centre + 4 * i));
        w.call(func_800188A4, {n});
        const float distance = mips::fpr_s(w.ctx, 0);
        const float divisor = distance == 0.0f ? w.c(K::centre_divisor) : distance;
        for (std::uint32_t i = 0; i < 3; ++i) sf(rdram, n + 4 * i, lf(rdram, n + 4 * i) / divisor);
        const float a = w.angle_to_forward(n) * w.c(w.k.outward_angle_scale);
        const float radius = lf(rdram, area + WanderArea::radius);
        const gpr m = w.m;
        if (distance < radius) {
            inside(w);
        } else if (mips::lbu(rdram, m + WM::turning) != 0) {
            // A running turn, even a random one, goes on up to the margin.
            if (distance >= radius + w.c(K::margin)) {
                mips::sb(rdram, m + WM::turning, 0);
                mips::sb(rdram, m + WM::turn_done, 0);
            }
        } else if (mips::lbu(rdram, m + WM::turn_done) == 0) {
            mirror(w, n);
        } else if (a < w.c(w.k.second_turn_limit)) {
            turn_further(w, n, a);
        }
    });
}

void ovl0_func_800E6EF4(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800E6EF4");
    static constexpr const char* name = "ovl0_func_800E6EF4";
    using K = WanderBoxData;
    wander(rdram, ctx, name, K::turns, [](const Wander& w, gpr box_word) {
        std::uint8_t* rdram = w.rdram;
        const gpr box = support::checked(name, box_word, WanderBox::size);
        const gpr position = w.body + ObjectBody::position;
        float d[3], extent[3];
        const float fraction = w.c(K::centre_fraction);
        // d: the look-ahead point from the corner; n: the way from the box's
        // centre to the body itself.
        const gpr n = w.out;
        for (std::uint32_t i = 0; i < 3; ++i) {
            const float corner = lf(rdram, box + WanderBox::corner + 4 * i);
            extent[i] = lf(rdram, box + WanderBox::extent + 4 * i);
            d[i] = lf(rdram, position + 4 * i) + lf(rdram, w.body + ObjectBody::velocity + 4 * i) - corner;
            sf(rdram, n + 4 * i, lf(rdram, position + 4 * i) - (corner + fraction * extent[i]));
        }
        w.call(func_800188D0, {n});
        std::uint32_t side = 0;
        if (d[0] < 0.0f) {
            side = K::x_below;
        } else if (d[0] > extent[0]) {
            side = K::x_above;
        }
        if (d[2] < 0.0f) {
            side |= K::z_below;
        } else if (d[2] > extent[2]) {
            side |= K::z_above;
        }
        if (side == 0) {
            inside(w);
            return;
        }
        float wall_x = 0.0f, wall_z = 0.0f;
        for (const K::WallNormal& e : K::wall_normals) {
            if (e.code != side) continue;
            if (e.x != 0) wall_x = w.c(e.x);
            if (e.z != 0) wall_z = w.c(e.z);
        }
        sf(rdram, w.wall, wall_x);
        sf(rdram, w.wall + 4, 0.0f);
        sf(rdram, w.wall + 8, wall_z);
        const float a = w.angle_to_forward(n) * w.c(w.k.outward_angle_scale);
        const gpr m = w.m;
        if (mips::lbu(rdram, m + WM::turning) != 0) {
            // Far beyond a wall the running turn is replaced at once.
            const float lower = w.c(K::lower_margin), upper = w.c(K::upper_margin);
            if (d[0] < lower || d[0] > extent[0] + upper || d[2] < lower || d[2] > extent[2] + upper)
                turn_further(w, n, a);
        } else if (mips::lbu(rdram, m + WM::turn_done) != 0) {
            if (a < w.c(w.k.second_turn_limit)) turn_further(w, n, a);
        } else {
            mirror(w, w.wall);
        }
    });
}
