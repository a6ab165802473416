// The shared geometry of the mission objects that aim and shoot: the lead
// point of a moving target, the frame turned toward it by a limited angle,
// turns and cone tests toward a point, the random spread of a shot, the
// scan that collects the objects a sensor cone sees, and the line of fire:
// a ray against the terrain and the models of one group, the sides of what
// lies first on it deciding whether the shooter may fire.
#include <cmath>

#include "mission_objects/mission_objects.h"
#include "mission_objects/object_vectors.h"

#include "collision/collision.h"
#include "ground/ground.h"
#include "math/math.h"
#include "records/camera.h"
#include "records/collision.h"
#include "records/game_tasks.h"
#include "records/ground.h"
#include "records/mission_objects.h"
#include "sdk/sdk_routines.h"
#include "tasks/tasks.h"

using mips::gpr;
using mips::lo32;
using namespace translated::records;
using namespace translated::mission_objects;
namespace support = translated::support;
using B = MissionObjectBlock;
using F = ObjectBody;
using Q = RayQuery;
using S = SensorQuery;
using W = WeaponRecord;

namespace {

// The called routine leaves its result in f0, so the value has to be taken before another
// float-returning call replaces it.
float length_of(std::uint8_t* rdram, RegisterContext* ctx, gpr v) {
    support::call(rdram, ctx, func_800188A4, {v});
    return f0(ctx);
}

float arccos(std::uint8_t* rdram, RegisterContext* ctx, float c) { return support::call_float(rdram, ctx, func_80017DE4, c); }

// axis = forward x d, of unit length unless it has none.
void turn_axis(std::uint8_t* rdram, RegisterContext* ctx, gpr axis, gpr forward, gpr d) {
    support::call(rdram, ctx, func_80013F98, {axis, forward, d});
    // When forward and d are parallel, or d is zero, the cross product is zero and has no
    // direction; it is then left as the zero vector instead of being scaled to unit length.
    if (length_of(rdram, ctx, axis) != 0.0f) support::call(rdram, ctx, func_800188D0, {axis});
}

// Keys are 4-byte floats and handles 2-byte values in two parallel arrays, so both must move
// together or a handle would end up with another object's key. Keys travel as raw words, which
// keeps their bits exact. Calling it with i equal to j changes nothing.
void swap_entries(std::uint8_t* rdram, gpr keys, gpr handles, std::int32_t i, std::int32_t j) {
    const gpr ki = keys + 4 * i, kj = keys + 4 * j, hi = handles + 2 * i, hj = handles + 2 * j;
    const gpr k = mips::lw(rdram, ki), h = mips::lhu(rdram, hi);
    mips::sw(rdram, ki, mips::lw(rdram, kj));
    mips::sh(rdram, hi, mips::lhu(rdram, hj));
    mips::sw(rdram, kj, k);
    mips::sh(rdram, hj, h);
}

// Nearest first: the sort for more than two, one swap for two.
void order(std::uint8_t* rdram, RegisterContext* ctx, gpr keys, gpr handles, std::uint32_t count) {
    // The sort takes an inclusive last index, hence count - 1. Counts of 0 and 1 fall through both
    // branches, and two equal keys keep their order because the comparison is strict.
    if (count > 2) {
        support::call(rdram, ctx, ovl0_func_800E2C68, {keys, handles, 0, count - 1});
    } else if (count == 2 && lf(rdram, keys) > lf(rdram, keys + 4)) {
        swap_entries(rdram, keys, handles, 0, 1);
    }
}

// The selector has two meanings: 0 or 1 picks a weapon inside the block, while a larger value is
// taken as the address of a weapon record itself and is checked for that size.
gpr selected_weapon(const char* routine, gpr block, gpr selector) {
    if (lo32(selector) <= 1) return block + B::weapon(lo32(selector));
    return support::checked(routine, selector, W::size);
}

}  // namespace

// Estimates the flight time from the target's present distance and moves the target along its
// velocity for that long. At distance 100, speed 50 and velocity (3, 0, 0), t is 2 and the lead
// point lies 6 further along x. The estimate is made once; the distance to the lead point itself
// is not fed back.
void ovl0_func_800E45B0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800E45B0");
    static constexpr const char* routine = "ovl0_func_800E45B0";
    const gpr shooter = support::checked(routine, ctx->r[mips::a0], 12);
    const gpr target = support::checked(routine, ctx->r[mips::a1], F::size);
    const float speed = bits(ctx->r[mips::a2]);
    const gpr out = support::checked(routine, ctx->r[mips::a3], 12);
    support::Frame frame(rdram, ctx, 0x28, 0x24);
    const Vec p = load_vec(rdram, target + F::position);
    const gpr d = frame.slot(0x18);
    store_vec(rdram, d, p - load_vec(rdram, shooter));
    // A speed of zero, below zero or NaN gives t = 0, so the lead point becomes the target's
    // present position and nothing is divided by zero.
    const float t = speed > 0.0f ? length_of(rdram, ctx, d) / speed : 0.0f;
    const Vec v = load_vec(rdram, target + F::velocity);
    store_vec(rdram, out, {p.x + v.x * t, p.y + v.y * t, p.z + v.z * t});
}

// Turns the frame at a1 toward the lead point of the block's linked target, by no more than the
// angle in a3. Only forward and up are written; the position stays as it is, and an early return
// leaves the whole frame unchanged.
void ovl0_func_800E2A60(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800E2A60");
    static constexpr const char* routine = "ovl0_func_800E2A60";
    const gpr link = support::checked(routine, ctx->r[mips::a0], B::size) + B::target_link;
    const gpr own = support::checked(routine, ctx->r[mips::a1], F::size);
    const gpr speed = ctx->r[mips::a2];
    const float largest = bits(ctx->r[mips::a3]);
    // The target's frame copy, the lead point, d, the axis and the rotation.
    support::Frame frame(rdram, ctx, 0x90, 0x8C);
    const gpr copy = frame.slot(0x18), lead = frame.slot(0x48), d = frame.slot(0x58), axis = frame.slot(0x68), q = frame.slot(0x78);
    const gpr list = mips::lhu(rdram, link + TargetLink::target_list);
    // The result is cut to 16 bits because handles are halfwords, and the comparison with no_task
    // below needs the same width.
    const gpr h = list == no_task ? no_task : support::call(rdram, ctx, func_80036FF8, {list, 0}) & 0xFFFF;
    // Without a linked target there is nothing to turn toward.
    if (h == no_task) return;
    const gpr record = support::checked(routine, support::call(rdram, ctx, func_8003750C, {h}), GameTaskRecord::size);
    gpr target = support::checked(routine, mips::lw(rdram, record + GameTaskRecord::object), F::size);
    // A target with a model has its point taken from the model instance. That point goes into a
    // copy of the body, so the target's own record is not altered while its velocity is still
    // there for the lead computation.
    if (const gpr instance = mips::lw(rdram, record + GameTaskRecord::instance); instance != 0) {
        support::call(rdram, ctx, func_80013944, {copy, target, F::size});
        support::call(rdram, ctx, func_8005F6BC, {instance, copy});
        target = copy;
    }
    // The speed stays in its register form, as raw float bits, because the callee decodes it from
    // a2 itself.
    support::call(rdram, ctx, ovl0_func_800E45B0, {own + F::position, target, speed, lead});
    store_vec(rdram, d, load_vec(rdram, lead) - load_vec(rdram, own + F::position));
    float turn = arccos(rdram, ctx, cone_cosine(rdram, ctx, own + F::forward, d)) * image(rdram, AimingData::steer_turn_scale);
    turn_axis(rdram, ctx, axis, own + F::forward, d);
    // The negated comparison also catches a NaN angle, so a frame whose direction to the lead
    // point is undefined is left alone, just like one that is already close enough.
    if (!(std::fabs(mips::cvt_d_s(turn)) > support::image_double(rdram, AimingData::steer_least_turn))) return;
    // The clamp works on both signs: with a largest of 2, a turn of 5 becomes 2 and one of -5
    // becomes -2.
    if (turn > largest) turn = largest;
    if (turn < -largest) turn = -largest;
    support::call(rdram, ctx, func_800183D4, {q, axis, fb(turn)});
    // Forward and up are rotated in place by the same q, which keeps the angle between them.
    // Turning just one of them would skew the frame for later users of its up vector.
    support::call(rdram, ctx, func_8001721C, {q, own + F::forward, own + F::forward});
    support::call(rdram, ctx, func_8001721C, {q, own + F::up, own + F::up});
}

namespace {

// The turn toward a point of both turn routines: f0 the angle times k, the
// axis written, and |d|.
float turn_toward(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, std::uint32_t k, bool with_distance) {
    // The register arguments are picked up before the first call, because the helper calls pass
    // their own arguments through the same registers.
    const gpr frame_record = support::checked(routine, ctx->r[mips::a0], OrientationFrame::size);
    const gpr point = support::checked(routine, ctx->r[mips::a1], 12);
    const gpr axis = support::checked(routine, ctx->r[mips::a2], 12);
    // The fourth argument has a meaning only for the variant with a distance; otherwise a3 is
    // neither read nor checked.
    const gpr distance_out = with_distance ? support::checked(routine, ctx->r[mips::a3], 4) : 0;
    support::Frame frame(rdram, ctx, 0x28, 0x24);
    const gpr d = frame.slot(0x18);
    store_vec(rdram, d, load_vec(rdram, point) - load_vec(rdram, frame_record + F::position));
    const float angle = arccos(rdram, ctx, cone_cosine(rdram, ctx, frame_record + F::forward, d));
    // The axis is forward x d, so turning by a positive angle about it carries forward toward the
    // point. If the point lies straight ahead or straight behind, the axis comes out as zero.
    turn_axis(rdram, ctx, axis, frame_record + F::forward, d);
    if (with_distance) sf(rdram, distance_out, length_of(rdram, ctx, d));
    return angle * image(rdram, k);
}

}  // namespace

void ovl0_func_800E402C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800E402C");
    // The angle goes into f0 last, after the helper calls that also return their values there. The
    // result is not limited, so the caller has to bound the turn.
    mips::set_fpr_s(ctx, 0, turn_toward(rdram, ctx, "ovl0_func_800E402C", AimingData::point_turn_scale, false));
}

void ovl0_func_800E4134(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800E4134");
    // Differs from the routine above in its scale constant and in writing |d| through a3.
    mips::set_fpr_s(ctx, 0, turn_toward(rdram, ctx, "ovl0_func_800E4134", AimingData::point_turn_scale_far, true));
}

namespace {

// near_or_cone also accepts close points ahead of the frame that lie outside the cone. The other
// two demand the cone and then write one extra result, the distance or the turn axis.
enum class PointCone { near_or_cone, cone_with_distance, cone_with_axis };

// The cone tests against a point: a NaN cosine (the point at the frame's
// position) passes the cone part.
bool point_in_cone(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, PointCone kind, gpr out) {
    const gpr frame_record = support::checked(routine, ctx->r[mips::a0], OrientationFrame::size);
    const float range = bits(ctx->r[mips::a1]), cosine = bits(ctx->r[mips::a2]);
    const gpr point = support::checked(routine, ctx->r[mips::a3], 12);
    support::Frame frame(rdram, ctx, 0x30, 0x2C);
    const gpr d = frame.slot(0x18);
    const Vec dv = load_vec(rdram, point) - load_vec(rdram, frame_record + F::position);
    store_vec(rdram, d, dv);
    const float dd = squared(dv);
    // Comparing squares avoids a square root, and the limit itself is inside: with range 10 a
    // point offset by (6, 0, 8) has dd = 100 and passes.
    if (dd > range * range) return false;
    // This variant scales d to unit length before the cosine and the axis are taken from it. The
    // distance variant must not do so, since it still needs the real length of d.
    if (kind == PointCone::cone_with_axis) support::call(rdram, ctx, func_800188D0, {d});
    const float c = cone_cosine(rdram, ctx, frame_record + F::forward, d);
    // Close to the frame, the front half-space is enough: with a cosine limit of 0.5, a near point
    // at c = 0.1 passes, while one at c = -0.1 fails both parts. The tests are written as negated
    // less-than so that NaN passes.
    if (kind == PointCone::near_or_cone)
        return (dd < image(rdram, AimingData::point_near_limit) && !(c < 0.0f)) || !(c < cosine);
    // From here on the point is accepted. The output is checked and written only after this line,
    // so a rejected point leaves the caller's memory as it was.
    if (c < cosine) return false;
    if (kind == PointCone::cone_with_distance) {
        sf(rdram, support::checked(routine, out, 4), length_of(rdram, ctx, d));
    } else {
        const gpr axis = support::checked(routine, out, 12);
        turn_axis(rdram, ctx, axis, frame_record + F::forward, d);
    }
    return true;
}

}  // namespace

void ovl0_func_800E3CF4(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800E3CF4");
    ctx->r[mips::v0] = point_in_cone(rdram, ctx, "ovl0_func_800E3CF4", PointCone::near_or_cone, 0) ? 1 : 0;
}

void ovl0_func_800E3DFC(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800E3DFC");
    // The four register arguments are taken by the frame, range, cosine and point, so the address
    // for the distance comes from the first stacked word.
    const gpr out = support::stack_arg(rdram, ctx, 0);
    ctx->r[mips::v0] = point_in_cone(rdram, ctx, "ovl0_func_800E3DFC", PointCone::cone_with_distance, out) ? 1 : 0;
}

void ovl0_func_800E3EE4(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800E3EE4");
    // Here the output address is the second stacked word, not the first as in the distance
    // variant.
    const gpr out = support::stack_arg(rdram, ctx, 1);
    ctx->r[mips::v0] = point_in_cone(rdram, ctx, "ovl0_func_800E3EE4", PointCone::cone_with_axis, out) ? 1 : 0;
}

// Tilts the frame at a1 by two random angles, one about its side axis and one about its up axis,
// with the width set by the first weapon's spread. The angles live in global memory, so a call
// with reuse set repeats the deviation drawn last and can give several frames the same one.
void ovl0_func_800E48B4(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800E48B4");
    static constexpr const char* routine = "ovl0_func_800E48B4";
    const gpr block = support::checked(routine, ctx->r[mips::a0], B::size);
    const gpr own = ctx->r[mips::a1];
    const bool reuse = (ctx->r[mips::a2] & 0xFF) != 0;
    const std::int32_t s = static_cast<std::int8_t>(mips::lb(rdram, block + B::weapon(0) + W::spread));
    // With no spread the frame is not touched and no random number is drawn, so the random
    // sequence does not advance.
    if (s == 0) return;
    support::checked(routine, own, F::size);
    support::Frame frame(rdram, ctx, 0x58, 0x54);
    const gpr side = frame.slot(0x18), q_side = frame.slot(0x24), q_up = frame.slot(0x34), q = frame.slot(0x44);
    // The side axis is up x forward of the unturned frame, so it must be formed before forward and
    // up are rotated below.
    support::call(rdram, ctx, func_80013F98, {side, own + F::up, own + F::forward});
    if (!reuse) {
        const float w = image(rdram, AimingData::spread_angle_scale) * mips::cvt_s_w(static_cast<std::uint32_t>(s));
        const float g = image(rdram, AimingData::spread_centre);
        for (std::uint32_t at : {AimingData::spread_side_angle, AimingData::spread_up_angle}) {
            const float r = mips::cvt_s_w(static_cast<std::uint32_t>(random_draw(rdram, ctx) & AimingData::random_draw_mask));
            // Maps the draw to an angle centred on zero: r = 0 gives -w, r = g gives 0 and r = 2g
            // gives w. The side angle is drawn first and the up angle second, so changing the
            // order would assign the same random sequence differently.
            sf(rdram, mips::addr(at), (r - g) / (g / w));
        }
    }
    support::call(rdram, ctx, func_800184C0, {q_side, side, mips::lw(rdram, mips::addr(AimingData::spread_side_angle))});
    support::call(rdram, ctx, func_800184C0, {q_up, own + F::up, mips::lw(rdram, mips::addr(AimingData::spread_up_angle))});
    // Both rotations are merged into one q before anything is turned, so forward and up receive
    // exactly the same rotation and the original up serves as an axis.
    support::call(rdram, ctx, func_8001853C, {q_up, q_side, q});
    support::call(rdram, ctx, func_8001721C, {q, own + F::forward, own + F::forward});
    support::call(rdram, ctx, func_8001721C, {q, own + F::up, own + F::up});
}

// A recursive quicksort over the inclusive range left to right, ascending by key, carrying the
// handles along. Keys 5, 1, 3 take the middle 1 as pivot, leave 1, 5, 3, and the right part then
// becomes 3, 5. Equal keys may change their order.
void ovl0_func_800E2C68(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800E2C68");
    static constexpr const char* routine = "ovl0_func_800E2C68";
    const gpr keys = ctx->r[mips::a0], handles = ctx->r[mips::a1];
    const std::int32_t left = static_cast<std::int32_t>(lo32(ctx->r[mips::a2]));
    const std::int32_t right = static_cast<std::int32_t>(lo32(ctx->r[mips::a3]));
    // This ends the recursion and must come before the range check: when the pivot lands at index
    // 0, the left part is called with right = -1, which is a normal empty range.
    if (left >= right) return;
    // No array of the game's is near this long: a range past it is a bad call.
    if (left < 0 || right - left >= 0x10000) support::stop(routine, "a sort range outside its arrays, ending at", lo32(ctx->r[mips::a3]));
    support::checked(routine, keys + 4 * left, 4 * static_cast<std::uint32_t>(right - left + 1));
    support::checked(routine, handles + 2 * left, 2 * static_cast<std::uint32_t>(right - left + 1));
    support::Frame frame(rdram, ctx, 0x20, 0x1C);
    // The middle key is the pivot and is parked at left during the pass, so input that is already
    // sorted splits evenly.
    swap_entries(rdram, keys, handles, left, static_cast<std::int32_t>(lo32(mips::div(left + right, 2).lo)));
    std::int32_t last = left;
    for (std::int32_t i = left + 1; i <= right; ++i) {
        // Entries from left + 1 to last are smaller than the pivot, those after last are not. The
        // swaps start at left + 1, so the pivot can be reread from left on each step.
        if (lf(rdram, keys + 4 * i) < lf(rdram, keys + 4 * left)) swap_entries(rdram, keys, handles, ++last, i);
    }
    // Brings the pivot to its final place between the two parts; both calls below leave it out, so
    // each range is shorter than this one.
    swap_entries(rdram, keys, handles, left, last);
    support::call(rdram, ctx, ovl0_func_800E2C68, {keys, handles, mips::sx32(static_cast<std::uint32_t>(left)),
                                                   mips::sx32(static_cast<std::uint32_t>(last - 1))});
    support::call(rdram, ctx, ovl0_func_800E2C68, {keys, handles, mips::sx32(static_cast<std::uint32_t>(last + 1)),
                                                   mips::sx32(static_cast<std::uint32_t>(right))});
}

// Casts a ray from the frame along forward, shortens it at the terrain, then collects the group
// members whose models it meets. Handles and distances are left in the query nearest first, and
// the count is returned in v0.
void ovl0_func_800E2DE0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800E2DE0");
    static constexpr const char* routine = "ovl0_func_800E2DE0";
    const gpr own = support::checked(routine, ctx->r[mips::a0], OrientationFrame::size);
    const gpr head = ctx->r[mips::a1];
    const gpr query = support::checked(routine, ctx->r[mips::a2], Q::size);
    support::Frame frame(rdram, ctx, 0x70, 0x6C);
    const gpr hit = frame.slot(0x18);  // a GroundHit, then a CollisionHit in the same place
    mips::sh(rdram, query + Q::hit_count, 0);
    mips::sh(rdram, query + Q::list_done, 0);
    sf(rdram, query + Q::last_distance, 0.0f);
    const Vec origin = load_vec(rdram, own + F::position);
    const Vec f = load_vec(rdram, own + F::forward);
    const float length = lf(rdram, query + Q::ray_length);
    store_vec(rdram, query + Q::ray_origin, origin);
    store_vec(rdram, query + Q::ray_vector, {f.x * length, f.y * length, f.z * length});
    // The terrain comes first so that the models are tested against the shortened ray and nothing
    // behind the ground is reported. The values are copied out at once, because the model tests
    // reuse the same hit memory.
    if (support::call(rdram, ctx, func_8005D7A0, {query + Q::ray_origin, query + Q::ray_vector, mips::addr(CameraGlobals::terrain_query), hit}) != 0) {
        store_vec(rdram, query + Q::ray_vector, load_vec(rdram, hit + GroundHit::sample) - origin);
        mips::sw(rdram, query + Q::ray_length, mips::lw(rdram, hit + GroundHit::distance));
    }
    std::uint32_t count = 0;
    bool full = false;
    walk_group(rdram, ctx, routine, head, query + Q::cursor, [&](gpr h, gpr record) {
        // A member without a model has nothing the ray could meet.
        const gpr instance = mips::lw(rdram, record + GameTaskRecord::instance);
        if (instance == 0) return true;
        if (support::call(rdram, ctx, func_8005F388, {instance, query + Q::ray_origin, query + Q::ray_vector, hit}) == 0) return true;
        const gpr distance = mips::lw(rdram, hit + CollisionHit::t);
        mips::sw(rdram, query + Q::hit_distances + 4 * count, distance);
        mips::sh(rdram, query + Q::hit_handles + 2 * count, h);
        // Holds the distance of the hit found last in list order, which need not be the farthest
        // one, as sorting happens after the walk.
        mips::sw(rdram, query + Q::last_distance, distance);
        ++count;
        mips::sh(rdram, query + Q::hit_count, count);
        // Returning false stops the walk before the arrays in the query overflow.
        full = count == Q::most_hits;
        return !full;
    });
    // list_done is set only if the walk ran to its end. When the last member of the list happens
    // to fill the arrays, it still stays 0.
    if (!full) mips::sh(rdram, query + Q::list_done, 1);
    order(rdram, ctx, query + Q::hit_distances, query + Q::hit_handles, count);
    ctx->r[mips::v0] = count;
}

void ovl0_func_800E3088(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800E3088");
    static constexpr const char* routine = "ovl0_func_800E3088";
    const gpr sensor = support::checked(routine, ctx->r[mips::a0], S::size);
    // The scores beside the handles, the cursor, the point and d.
    support::Frame frame(rdram, ctx, 0xD0, 0xCC);
    // The scores run from 0x18 up to the cursor at 0x98, which is 0x80 bytes or 32 floats. Raising
    // S::most_found beyond 32 would overwrite the cursor during the walk.
    const gpr scores = frame.slot(0x18), cursor = frame.slot(0x98), point = frame.slot(0xA0), d = frame.slot(0xB0);
    const float cosine = support::call_float(rdram, ctx, func_80025000,
                                             lf(rdram, sensor + S::half_angle) * image(rdram, AimingData::sensor_angle_scale));
    const float max_range = lf(rdram, sensor + S::max_range), min_range = lf(rdram, sensor + S::min_range);
    const Vec at = load_vec(rdram, sensor + S::position);
    const gpr skip = mips::lhu(rdram, sensor + S::skip_handle);
    const bool skip_flagged = mips::lbu(rdram, sensor + S::skip_flagged) != 0;
    const gpr found = sensor + S::found;
    // Marks an empty result in the first entry. Entries beyond the count are not cleared, so
    // readers should go by the count in v0.
    mips::sh(rdram, found, no_task);
    std::uint32_t count = 0;
    const gpr groups = mips::lw(rdram, sensor + S::groups);
    // The groups are a byte string closed by groups_end. The scan also ends once the result is
    // full, so what is kept are the first matches in list order, not the best of all candidates.
    for (gpr g = groups; count < S::most_found; ++g) {
        const std::uint32_t group = lo32(mips::lbu(rdram, support::checked(routine, g, 1)));
        if (group == S::groups_end) break;
        const gpr head = mips::lhu(rdram, support::checked(routine, mips::addr(ObjectListHeads::at(group)), 2));
        walk_group(rdram, ctx, routine, head, cursor, [&](gpr h, gpr record) {
            if (h == skip) return true;
            if (skip_flagged && (mips::lhu(rdram, record + GameTaskRecord::flags) & S::flagged_task) != 0) return true;
            if (const gpr instance = mips::lw(rdram, record + GameTaskRecord::instance); instance != 0) {
                support::call(rdram, ctx, func_8005F6BC, {instance, point});
            } else {
                const gpr body = mips::lw(rdram, record + GameTaskRecord::object);
                // An object with neither a model nor a body has no position to measure and is
                // passed over.
                if (body == 0) return true;
                store_vec(rdram, point, load_vec(rdram, support::checked(routine, body, 12)));
            }
            const Vec dv = load_vec(rdram, point) - at;
            store_vec(rdram, d, dv);
            const float dd = squared(dv);
            // Both limits are inclusive, and the negated form also drops a NaN distance.
            if (!(min_range * min_range <= dd && dd <= max_range * max_range)) return true;
            support::call(rdram, ctx, func_80018960, {sensor + S::axis, d});
            // The dot product must be saved before length_of runs, since that call returns in f0
            // too. It is divided by |d| only, so the sensor's axis has to be of unit length for c
            // to be a cosine.
            const float dot = f0(ctx);
            const float c = dot / length_of(rdram, ctx, d);
            if (c < cosine) return true;
            // Lower is better. The distance is added to a penalty for being off the axis: a cosine
            // smaller by 0.1 costs a tenth of sensor_score_scale, in the same units as distance.
            const float score = (image(rdram, AimingData::sensor_score_base) - c) * image(rdram, AimingData::sensor_score_scale) + mips::sqrt_s(dd);
            sf(rdram, scores + 4 * count, score);
            mips::sh(rdram, found + 2 * count, h);
            ++count;
            return count < S::most_found;
        });
    }
    order(rdram, ctx, scores, found, count);
    ctx->r[mips::v0] = count;
}

// Answers in v0 whether the weapon may fire along the frame's forward direction, and stores in the
// weapon record how far the ray got and whether terrain stopped it. Terrain alone does not make
// the answer 0; callers read it from fire_blocked or the optional output.
void ovl0_func_800E3340(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800E3340");
    static constexpr const char* routine = "ovl0_func_800E3340";
    const gpr block = support::checked(routine, ctx->r[mips::a0], B::size);
    const gpr own = ctx->r[mips::a1];
    const gpr w = selected_weapon(routine, block, ctx->r[mips::a2]);
    const gpr out = ctx->r[mips::a3];
    support::Frame frame(rdram, ctx, 0x90, 0x8C);
    const gpr query = frame.slot(0x20);
    const float reach = mips::cvt_s_w(lo32(mips::lh(rdram, w + W::fire_range))) / image(rdram, AimingData::fire_range_divisor);
    sf(rdram, query + Q::ray_length, reach);
    const gpr head = mips::lhu(rdram, mips::addr(ObjectListHeads::at(ObjectListHeads::blockers)));
    const std::uint32_t hits = lo32(support::call(rdram, ctx, ovl0_func_800E2DE0, {own, head, query}));
    // The query keeps the exact bits of reach unless terrain replaced them, which is why a plain
    // inequality is enough to detect the cut.
    const float reached = lf(rdram, query + Q::ray_length);
    // The terrain cut the ray short.
    const bool blocked = reached != reach;
    if (out != 0) sf(rdram, support::checked(routine, out, 4), blocked ? reached : 0.0f);
    mips::sb(rdram, w + W::fire_blocked, blocked ? 1 : 0);
    sf(rdram, w + W::clear_distance, reached);
    // The default when the ray meets nothing but the shooter itself.
    ctx->r[mips::v0] = 1;
    const gpr self = mips::lhu(rdram, block + B::own_handle);
    for (std::uint32_t i = 0; i < hits; ++i) {
        const gpr h = mips::lhu(rdram, query + Q::hit_handles + 2 * i);
        // The shooter may stand in the blockers' list and be hit by its own ray. The first other
        // hit settles the answer and leaves the loop, so objects behind it have no say.
        if (h == self) continue;
        const std::int32_t side = static_cast<std::int32_t>(lo32(support::call(rdram, ctx, ovl0_func_800E42DC, {h})));
        const std::int16_t shooter = static_cast<std::int16_t>(mips::lh(rdram, block + B::side));
        bool clear;
        // A shooter of a side other than 1 may fire only if side 1 is first on the line. A side 1
        // shooter needs side 0 there when its link says the target is on side 0, and otherwise
        // accepts everything but its own side.
        if (shooter != 1) {
            clear = side == 1;
        } else if (mips::lbu(rdram, block + B::target_link + TargetLink::target_on_side0) != 0) {
            clear = side == 0;
        } else {
            clear = side != 1;
        }
        ctx->r[mips::v0] = clear ? 1 : 0;
        return;
    }
}

// Runs the line-of-fire test from a point moved ahead of the body, for example from (2, 0, 10) to
// (2, 0, 15) for a distance of 5 along +z. The move is made on a copy, so the real body keeps its
// position.
void ovl0_func_800E49FC(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800E49FC");
    static constexpr const char* routine = "ovl0_func_800E49FC";
    const gpr block = ctx->r[mips::a0];
    const gpr own = support::checked(routine, ctx->r[mips::a1], F::size);
    const float distance = bits(ctx->r[mips::a2]);
    const gpr selector = ctx->r[mips::a3];
    const gpr out = support::stack_arg(rdram, ctx, 0);
    support::Frame frame(rdram, ctx, 0x50, 0x4C);
    const gpr muzzle = frame.slot(0x18);
    copy_words(rdram, muzzle, own, F::size / 4);
    const Vec p = load_vec(rdram, muzzle + F::position), f = load_vec(rdram, muzzle + F::forward);
    store_vec(rdram, muzzle + F::position, {p.x + f.x * distance, p.y + f.y * distance, p.z + f.z * distance});
    // Selector and output address pass through unchanged, and only the low byte of the answer is
    // returned.
    ctx->r[mips::v0] = support::call(rdram, ctx, ovl0_func_800E3340, {block, muzzle, selector, out}) & 0xFF;
}
