// A flying object enters pursuit flight: its area and return point, its
// speeds and turn rate, how fast it reacts, and how far its probes reach.
#include "mission_motion/mission_motion.h"

#include "common/routine_support.h"
#include "level/level.h"
#include "mission_motion/motion_support.h"
#include "sdk/sdk_routines.h"
#include "tasks/tasks.h"

using mips::gpr;
using namespace translated::records;
namespace support = translated::support;
using namespace translated::mission_motion;
using B = MissionObjectBlock;
using M = PursuitMotion;
using A = PursuitArea;
using K = PursuitEntryData;

namespace {

// Sets up the motion block for pursuit flight from a named area, a cruise speed, a turn rate and
// an integer that governs reaction. The area, or the object's own position when none is usable,
// gives the origin and the return and home points. The reaction time is worked out next, because
// the probe length and clearance derive from it. The probe grid is left clear, so nothing from
// earlier flight remains in it.
constexpr const char* routine = "ovl0_func_800E75B0";

void put3(std::uint8_t* rdram, gpr at, const float (&v)[3]) {
    for (std::uint32_t i = 0; i < 3; ++i) sf(rdram, at + 4 * i, v[i]);
}
void get3(std::uint8_t* rdram, gpr at, float (&v)[3]) {
    for (std::uint32_t i = 0; i < 3; ++i) v[i] = lf(rdram, at + 4 * i);
}

// The area record the name finds, or 0 for no name, no record or a record
// of a kind that bounds nothing.
gpr find_area(std::uint8_t* rdram, RegisterContext* ctx, gpr name) {
    // No name means an empty string; its first byte is read, so the pointer itself has to be
    // valid.
    if (mips::lbu(rdram, support::checked(routine, name, 1)) == 0) return 0;
    const gpr area = support::call(rdram, ctx, func_8003EED8, {name});
    if (area == 0) return 0;
    support::checked(routine, area, A::size);
    const std::uint32_t kind = mips::lbu(rdram, area + A::kind);
    return kind == A::box_kind || kind == A::sphere_kind ? area : 0;
}

}  // namespace

void ovl0_func_800E75B0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue(routine);
    const gpr block = support::checked(routine, ctx->r[mips::a0], B::size);
    const gpr name = ctx->r[mips::a1];
    const gpr cruise = ctx->r[mips::a2];
    const float turn = bits(ctx->r[mips::a3]);
    // An integer argument converted to float, unlike the turn rate, which arrives as float bits.
    const float k = mips::cvt_s_w(mips::lo32(support::stack_arg(rdram, ctx, 0)));
    support::Frame frame(rdram, ctx, 0x28, 0x24);
    const gpr m = block + B::motion_block;
    mips::sb(rdram, block + B::motion_mode, MotionMode::pursuit);

    const gpr area = find_area(rdram, ctx, name);
    float origin[3], point[3];
    if (area != 0) {
        get3(rdram, area + A::origin, origin);
        if (mips::lbu(rdram, area + A::kind) == A::box_kind) {
            float extent[3];
            get3(rdram, area + A::extent, extent);
            const float fraction = image(rdram, K::return_fraction);
            // Each axis moves by the same fraction of its own extent: with a fraction of 0.5, an
            // origin of 100 and an extent of 40 give 120.
            for (int i = 0; i < 3; ++i) point[i] = origin[i] + fraction * extent[i];
            mips::sh(rdram, m + M::area_kind, A::box);
            put3(rdram, m + M::area_size, extent);
        } else {
            const float radius = lf(rdram, area + A::radius);
            point[0] = origin[0];
            // Only the height changes; the point lies straight below the centre by a share of the
            // radius.
            point[1] = origin[1] - image(rdram, K::sphere_drop) * radius;
            point[2] = origin[2];
            mips::sh(rdram, m + M::area_kind, A::sphere);
            // A sphere fills just the first word of area_size where a box fills three, so a reader
            // has to look at area_kind first.
            sf(rdram, m + M::area_size, radius);
        }
    } else {
        const gpr body = support::checked(
            routine, support::call(rdram, ctx, func_8003752C, {mips::lhu(rdram, block + B::own_handle)}),
            ObjectBody::size);
        get3(rdram, body + ObjectBody::position, point);
        for (int i = 0; i < 3; ++i) origin[i] = point[i];
        // With no area the origin and both points are the object's present position, and area_size
        // is not written here.
        mips::sh(rdram, m + M::area_kind, A::none);
    }
    put3(rdram, m + M::area_origin, origin);
    put3(rdram, m + M::return_point, point);
    put3(rdram, m + M::home_point, point);

    const float one = image(rdram, K::one);
    // The area and point fields set above have to lie outside these words, or this would wipe
    // them. The fields below are written after the clearing for the same reason.
    for (std::uint32_t i = 0; i < M::entry_word_count; ++i) mips::sw(rdram, m + M::entry_words + 4 * i, 0);
    sf(rdram, m + M::entry_one_first, one);
    sf(rdram, m + M::entry_one_second, one);
    mips::sb(rdram, m + M::manoeuvring, 0);

    // Cruise stays raw float bits from its register, so it is stored as a word without conversion;
    // flight starts at cruise speed with cruise as its goal.
    mips::sw(rdram, m + M::cruise_speed, cruise);
    mips::sw(rdram, m + M::flight_speed, cruise);
    mips::sw(rdram, m + M::speed_goal, cruise);
    sf(rdram, m + M::avoid_speed, 0.0f);
    sf(rdram, m + M::chase_speed, 0.0f);

    const float least_turn = image(rdram, K::least_turn_rate);
    float t = turn;
    // The upper limit is applied last and would win if the two bounds ever crossed.
    if (t < least_turn) t = least_turn;
    if (t > image(rdram, K::most_turn_rate)) t = image(rdram, K::most_turn_rate);
    sf(rdram, m + M::turn_rate, t);
    sf(rdram, m + M::turn_rate_now, t);

    // Uses the least turn rate, not the clamped t, so reaction depends on k alone. With k /
    // least_turn at 0.25 and one as 1, reaction is 0.75 and the rear turn scale 1.25. A large k is
    // caught by the floor here, while the scale keeps growing.
    float reaction = one - k / least_turn;
    if (reaction < image(rdram, K::least_reaction)) reaction = image(rdram, K::least_reaction);
    sf(rdram, m + M::reaction_time, reaction);
    sf(rdram, m + M::rear_turn_scale, k / least_turn + one);

    const float first = image(rdram, K::first_distance);
    sf(rdram, m + M::last_aim_distance, first);
    sf(rdram, m + M::target_distance, first);
    sf(rdram, m + M::wobble_time, 0.0f);
    mips::sh(rdram, m + M::returning, 0);

    sf(rdram, m + M::probe_yaw_step, image(rdram, K::yaw_step));
    sf(rdram, m + M::probe_pitch_step, image(rdram, K::pitch_step));
    float length = image(rdram, K::length_per_reaction) * reaction;
    // A length that is too short becomes one, not the least length it was compared with. The fan
    // divides by this value when it scales distances into cells.
    if (length < image(rdram, K::least_length)) length = one;
    sf(rdram, m + M::probe_length, length);
    float clearance = 2.0f * reaction;
    // A reaction of 0.75 gives 1.5, which stands; 0.4 would give 0.8, below one, and is replaced
    // by the short clearance.
    if (clearance < one) clearance = image(rdram, K::short_clearance);
    sf(rdram, m + M::probe_clearance, clearance);

    sf(rdram, m + M::chase_cooldown, 0.0f);
    support::call(rdram, ctx, memset_guess, {m + M::probe_grid, ProbeGrid::clear, ProbeGrid::cells});
    // The result is 1 whether or not an area was found.
    ctx->r[mips::v0] = 1;
}
