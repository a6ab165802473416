// What keeps a camera from looking through the ground or through objects:
// the corners of the current camera's near view volume pushed back out of
// the terrain, the least height above the ground, and the line of sight to
// the watched point, which terrain or a solid object may block.
#include "camera/camera.h"

#include "camera/camera_internal.h"
#include "collision/collision.h"
#include "ground/ground.h"
#include "math/math.h"
#include "tasks/tasks.h"

using mips::addr;
using namespace translated::records;
using namespace translated::camera;
namespace support = translated::support;

namespace {

// Four points of three floats take 48 bytes, so the corners run from 0x20 to exactly 0x50, where
// the segment vector begins; a fifth point or a wider one would overwrite it.
constexpr std::int32_t corners_slot = 0x20;    // four points
constexpr std::int32_t segment_slot = 0x50;    // the segment vector d
constexpr std::int32_t hit_slot = 0x60;        // the queries' hit record
constexpr std::int32_t direction_slot = 0x80;  // the corner direction; the watched point
constexpr std::int32_t ground_slot = 0xA0;     // the ground query's record
constexpr std::int32_t cursor_slot = 0xC0;     // the walk of the blocker list

// The second argument is a displacement from the point, not an end point, so callers subtract
// before they ask. When the answer is true, the hit record starts with the place that was struck,
// and callers read it as a plain point.
bool terrain_hit(std::uint8_t* rdram, RegisterContext* ctx, gpr point, gpr vector, gpr hit) {
    return support::call(rdram, ctx, func_8005D7A0, {point, vector, addr(CameraGlobals::terrain_query), hit}) != 0;
}

bool checks_off(std::uint8_t* rdram) {
    return word_at(rdram, CameraGlobals::game_mission_number) == CameraGlobals::mission_without_checks;
}

// The corner direction before its normalisation: the near volume's half
// extents over its depth. Doubles with the game's mixed widening: -W and -H
// pass through single precision first, the divisor H does not.
Vec3 corner_direction(std::uint8_t* rdram, RegisterContext* ctx, gpr v) {
    const std::int32_t w = static_cast<std::int32_t>(mips::load_u32(rdram, v + CameraViewRecord::width));
    const std::int32_t h = static_cast<std::int32_t>(mips::load_u32(rdram, v + CameraViewRecord::height));
    const double d1 = support::image_double(rdram, CameraData::corner_scale);
    const double d2 = support::image_double(rdram, CameraData::corner_height);
    // Dividing by the height makes x carry the aspect ratio while y stays constant apart from
    // rounding. A 320 by 240 view gives x = -(4/3) * d1 * d2 and y = -d1 * d2. Both come out
    // negative, which does no harm because the caller mirrors the result into all four quadrants.
    const double over_height = d2 / mips::cvt_d_w(static_cast<std::uint32_t>(h));
    const double minus_w = mips::cvt_d_s(mips::cvt_s_w(static_cast<std::uint32_t>(-w)));
    const double minus_h = mips::cvt_d_s(mips::cvt_s_w(static_cast<std::uint32_t>(-h)));
    const float x = mips::cvt_s_d(over_height * (d1 * minus_w));
    const float y = mips::cvt_s_d(over_height * (minus_h * d1));
    const float a = (image(rdram, CameraData::angle_base) + f32(rdram, v + CameraViewRecord::field_of_view)) *
                    image(rdram, CameraData::angle_scale_a) * image(rdram, CameraData::angle_scale_b) /
                    image(rdram, CameraData::angle_divisor);
    const float sine = support::call_float(rdram, ctx, func_8002B2E0, a);
    const float cosine = support::call_float(rdram, ctx, func_80025000, a);
    // The quotient is the tangent of the scaled angle, so a narrower field of view gives a larger
    // depth and, once normalised, a direction closer to the view axis.
    return {x, y, image(rdram, CameraData::corner_depth) / (sine / cosine)};
}

// Each corner in turn, from where the previous one left the camera.
void push_out_corners(std::uint8_t* rdram, RegisterContext* ctx, const support::Frame& frame, gpr c, gpr v) {
    const gpr dir = frame.slot(direction_slot);
    store_vec(rdram, dir, corner_direction(rdram, ctx, v));
    normalise(rdram, ctx, dir);
    // The direction has unit length by now, so scaling it puts each corner at twice the near
    // distance from the camera. The same length is used again below as the distance to keep from a
    // hit.
    const float twice_near = f32(rdram, v + CameraViewRecord::near_distance) * 2.0f;
    const Vec3 n = load_vec(rdram, dir);
    const Vec3 e{n.x * twice_near, n.y * twice_near, n.z * twice_near};
    const Vec3 corners[4] = {{e.x, e.y, e.z}, {-e.x, e.y, e.z}, {-e.x, -e.y, e.z}, {e.x, -e.y, e.z}};
    for (int i = 0; i < 4; ++i) {
        const gpr corner = frame.slot(corners_slot + 12 * i);
        store_vec(rdram, corner, corners[i]);
        // The corner is both source and destination, so the camera-space point is replaced by its
        // transformed one. All four are converted before any push, which keeps them fixed while
        // the position moves in the next loop.
        support::call(rdram, ctx, func_80013E38, {c + CameraRecord::matrix, corner, corner});
    }
    const gpr d = frame.slot(segment_slot), hit = frame.slot(hit_slot), position = c + CameraRecord::position;
    for (int i = 0; i < 4; ++i) {
        // The position is read again for each corner, because an earlier hit may have moved it.
        store_vec(rdram, d, minus(load_vec(rdram, frame.slot(corners_slot + 12 * i)), load_vec(rdram, position)));
        if (!terrain_hit(rdram, ctx, position, d, hit)) continue;
        normalise(rdram, ctx, d);
        const Vec3 back = load_vec(rdram, d);
        // The reversed unit vector leads from the hit back towards the camera. With a near
        // distance of 10 and a hit 15 along a segment of length 20, the camera ends 20 before the
        // hit, which is 5 behind its old place, and the corner then just touches the surface.
        store_vec(rdram, d, {-back.x, -back.y, -back.z});
        point_along(rdram, ctx, position, hit, twice_near, d);
        copy_words(rdram, c + CameraRecord::translation, position, 3);
    }
}

}  // namespace

// Corrects one camera in two steps: the corner push, made only for the view's current camera and
// only without the timed switch flag, then the least height, which other cameras get too. Nothing
// is done for any camera of the view while its current one is in cockpit mode.
[[gnu::noinline]] void func_800440D0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_800440D0");
    const char* routine = "func_800440D0";
    support::Frame frame(rdram, ctx, frame_size, ra_slot);
    const gpr c = camera_at(routine, ctx->r[mips::a0]);
    const gpr v = view_of(rdram, routine, c);
    const gpr cur = camera_word(rdram, routine, v, CameraViewRecord::current_camera);
    if (checks_off(rdram) || u16_at(rdram, cur + CameraRecord::mode) == CameraRecord::mode_cockpit) return;
    const bool cockpit = u16_at(rdram, c + CameraRecord::mode) == CameraRecord::mode_cockpit;
    if (c == cur) {
        if ((u16_at(rdram, c + CameraRecord::flags) & CameraRecord::flag_timed_switch) == 0) {
            push_out_corners(rdram, ctx, frame, c, v);
            if (checks_off(rdram) || cockpit) return;
        } else if (cockpit) {
            return;
        }
    }
    const gpr record = frame.slot(ground_slot);
    // Loaded after the corner push, so that the height test sees the pushed position.
    const Vec3 t = load_vec(rdram, c + CameraRecord::translation);
    // The x and z floats are put into their registers by hand, as the argument list of the call
    // carries only integer words. The height comes back in f0 and has to be read before another
    // call can replace it.
    set_f12(ctx, t.x);
    set_f14(ctx, t.z);
    support::call(rdram, ctx, func_8005C7E0, {c, v, addr(CameraGlobals::terrain_query), record});
    const float ground = f0(ctx);
    const float clearance = f32(rdram, c + CameraRecord::ground_clearance);
    // Height grows downwards here: a smaller y is higher. With ground at 100, a clearance of 50
    // and the camera at 70, the gap of 30 is too small and y becomes 50. A gap equal to the
    // clearance is left alone.
    if (ground - t.y < clearance) {
        const float y = f32(rdram, record + 4) - clearance;
        set_f32(rdram, c + CameraRecord::translation + 4, y);
        set_f32(rdram, c + CameraRecord::position + 4, y);
    }
}

// Adds up how long the line of sight has been blocked and moves the camera only once that passes a
// limit, so a brief obstruction causes no jump. Terrain is tested first and objects only if it is
// clear; both add to the same timer.
[[gnu::noinline]] void func_80045038(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80045038");
    const char* routine = "func_80045038";
    support::Frame frame(rdram, ctx, frame_size, ra_slot);
    const gpr c = camera_at(routine, ctx->r[mips::a0]);
    const float dt = support::gpr_float(ctx->r[mips::a1]);
    if (checks_off(rdram) || word_at(rdram, CameraGlobals::mission_end_code) == CameraGlobals::mission_end_over) return;
    if (mips::lw(rdram, c + CameraRecord::target) == 0) return;
    const gpr p = frame.slot(direction_slot), d = frame.slot(segment_slot), hit = frame.slot(hit_slot);
    support::call(rdram, ctx, func_80013E38, {matrix_word(rdram, routine, c, CameraRecord::target), c + CameraRecord::target_offset, p});
    // The segment starts at the watched point and ends at the camera. The object test below uses
    // the same start and vector.
    store_vec(rdram, d, minus(load_vec(rdram, c + CameraRecord::position), load_vec(rdram, p)));
    const gpr blocked = c + CameraRecord::blocked_time;
    if (terrain_hit(rdram, ctx, p, d, hit)) {
        set_f32(rdram, blocked, f32(rdram, blocked) + dt);
        if (f32(rdram, blocked) > image(rdram, CameraData::terrain_blocked_limit)) {
            copy_words(rdram, c + CameraRecord::position, hit, 3);
            copy_words(rdram, c + CameraRecord::translation, hit, 3);
            // The hit lies on the terrain itself, so the camera must be corrected from there
            // before its position is published. The timer restarts afterwards, and a new block has
            // to last the full limit again.
            support::call(rdram, ctx, func_800440D0, {c});
            publish_position(rdram, ctx);
            set_f32(rdram, blocked, 0.0f);
        }
        return;
    }
    const std::uint32_t own = u16_at(rdram, player_of(rdram, routine, c) + ObjectStateRecord::own_task);
    const gpr cursor = frame.slot(cursor_slot);
    bool hit_object = false;
    std::uint32_t steps = 0;
    for (std::uint32_t h = mips::lo32(support::call(rdram, ctx, func_80036FF8, {u16_at(rdram, addr(CameraGlobals::camera_blocker_list)), cursor})) & 0xFFFF;
         h != no_task; h = mips::lo32(support::call(rdram, ctx, func_800362C4, {cursor})) & 0xFFFF) {
        // A list without repeats cannot hold more entries than there are slots, so a higher count
        // means its links form a loop; stopping here prevents an endless walk.
        if (++steps > GameTaskSlotTable::slot_count) support::stop(routine, "camera blocker list loops at slot", h);
        const gpr record = support::checked(routine, support::call(rdram, ctx, func_8003750C, {h}), GameTaskRecord::size);
        const gpr instance = mips::lw(rdram, record + GameTaskRecord::instance);
        // Entries without an instance have nothing to test, and the player's own task must not
        // count as blocking the view of itself.
        if (instance == 0 || h == own) continue;
        if (support::call(rdram, ctx, func_8005F388, {instance, p, d, hit}) != 0) {
            hit_object = true;
            break;
        }
    }
    // One clear call resets the timer, so only an unbroken block can reach either limit.
    if (!hit_object) {
        set_f32(rdram, blocked, 0.0f);
        return;
    }
    set_f32(rdram, blocked, f32(rdram, blocked) + dt);
    if (f32(rdram, blocked) > image(rdram, CameraData::object_blocked_limit)) {
        // Subtracting from y raises the camera by dt, for example from 100 to 98 when dt is 2. The
        // timer is not cleared, so the camera goes on rising with each blocked call until the
        // sight is clear.
        for (std::uint32_t field : {CameraRecord::position + 4, CameraRecord::translation + 4}) set_f32(rdram, c + field, f32(rdram, c + field) - dt);
        support::call(rdram, ctx, func_800440D0, {c});
        publish_position(rdram, ctx);
    }
}
