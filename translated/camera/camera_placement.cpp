// Camera placement: the matrix and position of a camera from its target
// kind (free, attached to an anchor, offset in its own frame, chasing a
// point, blending between two cameras), then the orbit of mode 4 and the
// leashes that keep the camera near the point it looks at; and the free
// camera that controller 1 flies.
#include "camera/camera.h"

#include <cmath>

#include "camera/camera_internal.h"
#include "math/math.h"

using mips::addr;
using namespace translated::records;
using namespace translated::camera;
namespace support = translated::support;

namespace {

// The routine's vectors in its frame.
constexpr std::int32_t start_slot = 0x20;    // the position the camera started the frame at
// This slot and the vector slot below are scratch space used by place_chase, anchor_side_leash and
// distance_snap in turn. Each routine fills them afresh, so a value left here by one stage of the
// frame is gone after the next; the start position has its own slot because it must last.
constexpr std::int32_t point_slot = 0x30;    // the chase target, or the target point of a leash
constexpr std::int32_t vector_slot = 0x40;   // d or e
constexpr std::int32_t second_slot = 0x50;   // the second direction of the side test
constexpr std::int32_t quat_a_slot = 0x60;
constexpr std::int32_t quat_b_slot = 0x70;
constexpr std::int32_t quat_slot = 0x80;
constexpr std::int32_t rotation_slot = 0x90;  // 4x3 matrix
// Serves as both input and output of one rotation call: the orbit's arm goes in as (0, 0, radius)
// and comes back turned.
constexpr std::int32_t direction_slot = 0xC0;

// The callee leaves its result in f0, so it is read at once, before another call can overwrite the
// register.
float length(std::uint8_t* rdram, RegisterContext* ctx, gpr v) {
    support::call(rdram, ctx, func_800188A4, {v});
    return f0(ctx);
}

// The camera's place is held twice, in the position vector and in the matrix's translation. Code
// that moves the position calls this afterwards, or the matrix would keep the old place.
void set_translation_to_position(std::uint8_t* rdram, gpr c) {
    copy_words(rdram, c + CameraRecord::translation, c + CameraRecord::position, 3);
}

// Kinds 1 and 2: a nonzero offset v moves the translation into the camera's frame.
void offset_step(std::uint8_t* rdram, RegisterContext* ctx, gpr c) {
    // A zero offset leaves the translation the caller has built. Otherwise the result lands on the
    // translation of the very matrix that transforms it, while position stays as it was. For these
    // kinds the two can therefore differ, and the translation is the one that includes the offset.
    if (!nonzero(load_vec(rdram, c + CameraRecord::offset))) return;
    support::call(rdram, ctx, func_80013E38, {c + CameraRecord::matrix, c + CameraRecord::offset, c + CameraRecord::translation});
}

// Works in a fixed order: matrix from the anchor, then angles and position, then the offset. The
// offset has to come last because it is measured along the axes of the finished matrix and
// replaces the translation that the earlier steps read.
void place_attached(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, gpr c) {
    const gpr anchor = matrix_word(rdram, routine, c, CameraRecord::anchor);
    const gpr position = c + CameraRecord::position, angles = c + CameraRecord::angles, matrix = c + CameraRecord::matrix;
    if ((u16_at(rdram, c + CameraRecord::flags) & CameraRecord::flag_first_angle_only) == 0) {
        copy_words(rdram, matrix, anchor, mtx43::size / 4);
    } else {
        // To keep one angle the anchor's matrix is split into angles, the second and third are
        // zeroed and the matrix is rebuilt. Angles of (0.5, 0.2, 0.1) become (0.5, 0, 0), so the
        // camera follows one of the anchor's turns and ignores the other two.
        matrix_to_angles(rdram, ctx, anchor, position, angles);
        mips::sw(rdram, angles + 4, 0);
        mips::sw(rdram, angles + 8, 0);
        matrix_from_angles(rdram, ctx, matrix, position, angles);
    }
    // A nonzero word is the address of an angle vector kept elsewhere; load_camera_set points it
    // at the player's angles. In that case the matrix is not split, so the position has to be
    // taken from the anchor separately, and the matrix is not rebuilt from the copied angles.
    const gpr source = mips::lw(rdram, c + CameraRecord::angle_source);
    if (source == 0) {
        matrix_to_angles(rdram, ctx, matrix, position, angles);
    } else {
        copy_words(rdram, angles, support::checked(routine, source, vec3::size), 3);
        copy_words(rdram, position, anchor + mtx43::translation(0), 3);
    }
    offset_step(rdram, ctx, c);
}

// The chase law: the speed follows the distance error at a limited rate,
// and the camera moves along the line to its target at that speed.
void place_chase(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, const support::Frame& frame, gpr c, float dt) {
    const gpr anchor = matrix_word(rdram, routine, c, CameraRecord::anchor);
    const gpr target = frame.slot(point_slot), d = frame.slot(vector_slot);
    const gpr position = c + CameraRecord::position;
    // The offset is expressed in the anchor's frame, so the chase target swings round as the
    // anchor turns. With no offset the target is the anchor's origin.
    if (nonzero(load_vec(rdram, c + CameraRecord::offset))) {
        support::call(rdram, ctx, func_80013E38, {anchor, c + CameraRecord::offset, target});
    } else {
        copy_words(rdram, target, anchor + mtx43::translation(0), 3);
    }
    const float smallest = image(rdram, CameraData::chase_smallest);
    const float step = f32(rdram, c + CameraRecord::chase_step);
    // The chase_step field remembers the shortest frame time so far, with 0 meaning none yet. With
    // a step of 0.02 and a dt of 0.05, the else branch spends the extra 0.03 at the old speed,
    // which is 0.3 units at speed 10, and hands 0.02 on as dt.
    if (dt <= step || step == 0.0f) {
        set_f32(rdram, c + CameraRecord::chase_step, dt);
    } else {
        // A frame longer than the shortest seen moves for the excess at the
        // speed it had, so the law below always runs at one step.
        store_vec(rdram, d, minus(load_vec(rdram, target), load_vec(rdram, position)));
        normalise(rdram, ctx, d);
        point_along(rdram, ctx, position, position, (dt - step) * f32(rdram, c + CameraRecord::speed), d);
        set_translation_to_position(rdram, c);
        dt = step;
    }
    // Taken again because the catch-up move above may have changed the position, and the distance
    // below must be the one that is left.
    store_vec(rdram, d, minus(load_vec(rdram, target), load_vec(rdram, position)));
    const float r = length(rdram, ctx, d);
    float wanted = 0.0f;
    // So close to the target there is no dependable direction to normalise, so the camera lands on
    // it. The speed field is not touched here, and wanted stays 0 for the blend test at the end.
    if (r <= smallest) {
        copy_words(rdram, position, target, 3);
        set_translation_to_position(rdram, c);
    } else {
        const float gain = f32(rdram, c + CameraRecord::gain);
        // The error is the gap between the actual distance and the one the camera should keep,
        // without its sign. The cap bounds wanted at the cap times the gain, however far the
        // target has jumped.
        const float error = std::min(std::fabs(r - f32(rdram, c + CameraRecord::distance)), image(rdram, CameraData::chase_largest_error));
        wanted = error * gain;
        float speed = f32(rdram, c + CameraRecord::speed);
        const float k = wanted - speed;
        // The change m is the smaller of |k| * dt and gain * dt, and a tiny one counts as 0. With
        // gain 2, dt 0.5, an error of 4 and speed 3, wanted is 8 and k is 5; 2.5 is cut to 1, so
        // the speed becomes 4 and the camera moves 2 units.
        float m = mips::cvt_s_d(static_cast<double>(std::fabs(k)) * static_cast<double>(dt));
        const float limit = dt * gain;
        if (!(m < limit)) m = limit;
        if (m < smallest) m = 0.0f;
        speed = k > 0.0f ? speed + m : speed - m;
        // This cap also makes slowing down immediate: from speed 10 with wanted at 4, one step of
        // 1 would give 9, but the result is 4. Only speeding up is spread over several frames.
        if (speed > wanted) speed = wanted;
        set_f32(rdram, c + CameraRecord::speed, speed);
        normalise(rdram, ctx, d);
        point_along(rdram, ctx, position, position, speed * dt, d);
        set_translation_to_position(rdram, c);
    }
    // The destination of the view's blend asks for the speed it would want.
    const gpr current = camera_word(rdram, routine, view_of(rdram, routine, c), CameraViewRecord::current_camera);
    // The write comes after the move, so it sets the speed the next frame starts from, not the
    // distance covered in this one. Without it, a camera being blended to would still be building
    // up speed when the view arrives.
    if (u16_at(rdram, current + CameraRecord::kind) == CameraRecord::kind_blend &&
        mips::lw(rdram, current + CameraRecord::blend_destination) == c) {
        set_f32(rdram, c + CameraRecord::speed, wanted);
    }
}

void place_blend(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, gpr c) {
    // While the delay lasts, the blend camera keeps the pose that start_blend copied from the
    // source. Neither the delay nor the elapsed time is advanced here.
    if (f32(rdram, c + CameraRecord::blend_delay) > 0.0f) return;
    // A duration of 0 gives the console's NaN fraction, which never ends the blend.
    float f = f32(rdram, c + CameraRecord::blend_elapsed) / f32(rdram, c + CameraRecord::blend_duration);
    if (static_cast<double>(f) > support::image_double(rdram, CameraData::blend_limit)) f = image(rdram, CameraData::blend_cap);
    // Both ends are read again on every call, so the blend follows cameras that are themselves
    // moving. Translations are used because they include the offset of an attached camera. With f
    // at 0.25, x values of 10 and 30 give 15.
    const Vec3 a = load_vec(rdram, camera_word(rdram, routine, c, CameraRecord::blend_source) + CameraRecord::translation);
    const Vec3 b = load_vec(rdram, camera_word(rdram, routine, c, CameraRecord::blend_destination) + CameraRecord::translation);
    store_vec(rdram, c + CameraRecord::position, {a.x + f * (b.x - a.x), a.y + f * (b.y - a.y), a.z + f * (b.z - a.z)});
    set_translation_to_position(rdram, c);
    // A blend camera that its view is no longer using still moves, but must not publish its
    // position over that of the current camera.
    if (mips::lw(rdram, view_of(rdram, routine, c) + CameraViewRecord::current_camera) == c) publish_position(rdram, ctx);
}

// Flag 0x8: on the target's side of the anchor the camera stays within the
// leash radius of the target point; on the other side it keeps its start.
void anchor_side_leash(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, const support::Frame& frame, gpr c) {
    const gpr s = matrix_word(rdram, routine, c, CameraRecord::target);
    const gpr a = frame.slot(vector_slot), b = frame.slot(second_slot), p = frame.slot(point_slot);
    // The third column of each rotation, with y dropped, gives a heading. Leaving y out keeps a
    // steep pitch from deciding which side the camera is on.
    store_vec(rdram, a, {f32(rdram, s + mtx43::rotation(0, 2)), 0.0f, f32(rdram, s + mtx43::rotation(2, 2))});
    normalise(rdram, ctx, a);
    const gpr m = c + CameraRecord::matrix;
    store_vec(rdram, b, {f32(rdram, m + mtx43::rotation(0, 2)), 0.0f, f32(rdram, m + mtx43::rotation(2, 2))});
    normalise(rdram, ctx, b);
    const Vec3 va = load_vec(rdram, a), vb = load_vec(rdram, b);
    const gpr position = c + CameraRecord::position;
    // For unit vectors a dot product of 0 or more means headings at most 90 degrees apart. (0, 0,
    // 1) with (0.6, 0, 0.8) gives 0.8 and takes the leash; (0, 0, 1) with (0, 0, -1) gives -1 and
    // takes the start position.
    if (va.x * vb.x + va.y * vb.y + va.z * vb.z >= 0.0f) {
        support::call(rdram, ctx, func_80013E38, {s, c + CameraRecord::target_offset, p});
        store_vec(rdram, a, minus(load_vec(rdram, position), load_vec(rdram, p)));
        // A camera exactly on the point has no direction to normalise. Here and inside the radius,
        // the position stands as placed, so the translation needs no update either.
        if (!nonzero(load_vec(rdram, a))) return;
        const float radius = image(rdram, CameraData::leash_radius);
        if (length(rdram, ctx, a) < radius) return;
        normalise(rdram, ctx, a);
        point_along(rdram, ctx, position, p, radius, a);
    } else {
        // This undoes whatever the placement and the orbit did to the position in this frame; the
        // rotation they built stays.
        copy_words(rdram, position, frame.slot(start_slot), 3);
    }
    set_translation_to_position(rdram, c);
}

// Mode 0: a camera that has strayed beyond the snap distance takes the
// target matrix itself.
void distance_snap(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, const support::Frame& frame, gpr c) {
    const gpr s = matrix_word(rdram, routine, c, CameraRecord::target);
    const gpr p = frame.slot(point_slot), e = frame.slot(vector_slot);
    support::call(rdram, ctx, func_80013E38, {s, c + CameraRecord::target_offset, p});
    store_vec(rdram, e, minus(load_vec(rdram, c + CameraRecord::position), load_vec(rdram, p)));
    // The distance is measured to the offset target point, and a zero vector means the camera is
    // already there.
    if (!nonzero(load_vec(rdram, e))) return;
    if (length(rdram, ctx, e) < image(rdram, CameraData::snap_distance)) return;
    // The whole matrix is taken, rotation included, so the camera ends at the target's own origin
    // and not at the offset point used for measuring. Position is then read back from the new
    // translation, which makes this order necessary.
    copy_words(rdram, c + CameraRecord::matrix, s, mtx43::size / 4);
    copy_words(rdram, c + CameraRecord::position, c + CameraRecord::translation, 3);
    publish_position(rdram, ctx);
}

}  // namespace

// Places one camera for one frame: a0 is the camera and a1 holds the frame time as raw float bits.
// The kind gives a first placement, then the orbit, the side leash and the snap may each replace
// it, so their order decides which one wins.
[[gnu::noinline]] void func_800446B4(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_800446B4");
    const char* routine = "func_800446B4";
    support::Frame frame(rdram, ctx, frame_size, ra_slot);
    const gpr c = camera_at(routine, ctx->r[mips::a0]);
    const float dt = support::gpr_float(ctx->r[mips::a1]);
    // The hold flag stops every kind, while the free camera flag still lets blends run. Either
    // return also skips the closing call to func_800440D0, so the camera stays exactly as the last
    // frame left it.
    if (byte_at(rdram, CameraGlobals::camera_hold_flag) != 0) return;
    const std::uint32_t kind = u16_at(rdram, c + CameraRecord::kind);
    if (byte_at(rdram, CameraGlobals::free_camera_flag) != 0 && kind != CameraRecord::kind_blend) return;
    // Saved before the switch because every placement may overwrite the position, and
    // anchor_side_leash needs the old one to go back to.
    copy_words(rdram, frame.slot(start_slot), c + CameraRecord::position, 3);
    switch (kind) {
    case CameraRecord::kind_free:
        matrix_from_angles(rdram, ctx, c + CameraRecord::matrix, c + CameraRecord::position, c + CameraRecord::angles);
        break;
    case CameraRecord::kind_attached: place_attached(rdram, ctx, routine, c); break;
    case CameraRecord::kind_offset:
        matrix_from_angles(rdram, ctx, c + CameraRecord::matrix, c + CameraRecord::position, c + CameraRecord::angles);
        offset_step(rdram, ctx, c);
        break;
    case CameraRecord::kind_chase: place_chase(rdram, ctx, routine, frame, c, dt); break;
    case CameraRecord::kind_blend: place_blend(rdram, ctx, routine, c); break;
    default: break;
    }
    const std::uint32_t mode = u16_at(rdram, c + CameraRecord::mode);
    const std::uint32_t flags = u16_at(rdram, c + CameraRecord::flags);
    // The orbit computes its position from the target alone, so it replaces the position set by
    // the kind. It runs before the leash so that the leash can still limit it.
    if (mode == CameraRecord::mode_orbit) support::call(rdram, ctx, func_80044468, {c, support::float_gpr(dt)});
    if ((flags & CameraRecord::flag_anchor_side) != 0) anchor_side_leash(rdram, ctx, routine, frame, c);
    // A camera with either flag is exempt from the snap. The first-person preset gets the second
    // flag in func_800482DC and loses it when the player selects that view.
    if (mode == CameraRecord::mode_snap && (flags & (CameraRecord::flag_special | CameraRecord::flag_left_first_person)) == 0) {
        distance_snap(rdram, ctx, routine, frame, c);
    }
    // Runs last so that it works on the final position, after the leash and the snap have had
    // their say.
    support::call(rdram, ctx, func_800440D0, {c});
}

// Swings the camera round its target: yaw and pitch give a rotation, the rotation turns an arm of
// the current radius, and the arm is added to the target's origin. Only the position and
// translation are written; the camera's rotation is left alone.
[[gnu::noinline]] void func_80044468(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80044468");
    const char* routine = "func_80044468";
    support::Frame frame(rdram, ctx, frame_size, ra_slot);
    const gpr c = camera_at(routine, ctx->r[mips::a0]);
    const float dt = support::gpr_float(ctx->r[mips::a1]);
    const gpr qa = frame.slot(quat_a_slot), qb = frame.slot(quat_b_slot), q = frame.slot(quat_slot);
    const gpr r = frame.slot(rotation_slot), dir = frame.slot(direction_slot);
    // The angles are loaded as plain words because the callee takes float bits in an integer
    // register. The yaw and pitch quaternions are multiplied in that order, and swapping them
    // would give a different orbit.
    support::call(rdram, ctx, func_800182CC, {qa, 1, mips::lw(rdram, c + CameraRecord::yaw)});
    support::call(rdram, ctx, func_800182CC, {qb, 0, mips::lw(rdram, c + CameraRecord::pitch)});
    support::call(rdram, ctx, func_8001853C, {qa, qb, q});
    support::call(rdram, ctx, func_8001863C, {q, r});
    float radius = f32(rdram, c + CameraRecord::distance) + dt * f32(rdram, c + CameraRecord::distance_rate);
    set_f32(rdram, c + CameraRecord::distance, radius);
    const float smallest = image(rdram, CameraData::orbit_smallest_radius);
    // Stopping the rate along with the radius keeps the orbit from pressing against the limit. If
    // the limit were 50, a distance of 52 with rate -10 and dt 0.5 would reach 47, then be stored
    // as 50 with rate 0.
    if (radius < smallest) {
        radius = smallest;
        set_f32(rdram, c + CameraRecord::distance, smallest);
        set_f32(rdram, c + CameraRecord::distance_rate, 0.0f);
    }
    store_vec(rdram, dir, {0.0f, 0.0f, radius});
    support::call(rdram, ctx, func_80013EF4, {r, dir, dir});
    const Vec3 centre = load_vec(rdram, matrix_word(rdram, routine, c, CameraRecord::target) + mtx43::translation(0));
    const Vec3 turn = load_vec(rdram, dir);
    store_vec(rdram, c + CameraRecord::position, {centre.x + turn.x, centre.y + turn.y, centre.z + turn.z});
    set_translation_to_position(rdram, c);
    const float wrap = image(rdram, CameraData::orbit_wrap_offset);
    // Yaw advances after the position is computed, so this frame is drawn at the old yaw. Adding
    // the offset before the wrap and removing it after shifts the range: with offset 3 and period
    // 6, a yaw of 4 becomes 7, wraps to 1 and is stored as -2.
    set_f12(ctx, f32(rdram, c + CameraRecord::yaw) + dt * f32(rdram, c + CameraRecord::yaw_rate) + wrap);
    set_f14(ctx, image(rdram, CameraData::orbit_wrap_period));
    func_80017DC0(rdram, ctx);
    set_f32(rdram, c + CameraRecord::yaw, f0(ctx) - wrap);
}

// Turns stick and buttons into three turn amounts and a speed, applies the turns to the camera's
// matrix, then moves the camera along its own third axis. It acts only on a camera in mode_snap.
[[gnu::noinline]] void func_800452D0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_800452D0");
    const char* routine = "func_800452D0";
    support::Frame frame(rdram, ctx, frame_size, ra_slot);
    const gpr c = camera_at(routine, ctx->r[mips::a0]);
    const float dt = support::gpr_float(ctx->r[mips::a1]);
    if (u16_at(rdram, c + CameraRecord::mode) != CameraRecord::mode_snap) return;
    const std::uint32_t buttons = u16_at(rdram, addr(CameraGlobals::player_buttons_table + PadCopy::buttons));
    const auto mask = [&](std::uint32_t field) { return u16_at(rdram, addr(CameraGlobals::camera_button_bindings + field)); };
    const float x = image(rdram, CameraGlobals::camera_stick_values);
    const float y = image(rdram, CameraGlobals::camera_stick_values + 4);
    // The dead zones are doubles: each stick value is widened to compare.
    const auto beyond = [&](float v, std::uint32_t zone) {
        return static_cast<double>(std::fabs(v)) > support::image_double(rdram, zone);
    };
    float r1 = 0.0f, r2 = 0.0f, r3 = 0.0f, s = 0.0f;
    // The look branch needs both the button and a stick outside the dead zone. With the button
    // held and the stick at rest, control falls to the roll or move branch, which apply dead zones
    // of their own.
    if ((buttons & mask(CameraGlobals::look_around_mask)) != 0 &&
        (beyond(x, CameraData::free_look_dead_zone) || beyond(y, CameraData::free_look_dead_zone))) {
        if (beyond(x, CameraData::free_look_dead_zone)) r1 = x * image(rdram, CameraData::free_look_yaw_rate) * dt;
        if (beyond(y, CameraData::free_look_dead_zone)) r2 = y * image(rdram, CameraData::free_look_pitch_rate) * dt;
    } else if ((buttons & mask(CameraGlobals::alternate_mask)) != 0) {
        if (beyond(x, CameraData::free_roll_dead_zone)) r3 = x * image(rdram, CameraData::free_roll_rate) * dt;
    } else {
        // Unlike the turns, s is a speed and is not yet multiplied by dt; that happens once, at
        // the move below.
        if (beyond(y, CameraData::free_move_dead_zone)) {
            s = mips::cvt_s_d(static_cast<double>(y) * support::image_double(rdram, CameraData::free_move_scale));
        }
        if (beyond(x, CameraData::free_move_dead_zone)) r1 = x * image(rdram, CameraData::free_move_yaw_rate) * dt;
    }
    // The two buttons are independent, so holding both multiplies and then divides. A speed of 0
    // stays 0.
    if ((buttons & button_z) != 0) s = s * image(rdram, CameraData::free_fast_multiplier);
    if ((buttons & button_c_left) != 0) s = s / image(rdram, CameraData::free_slow_divisor);
    const gpr r = frame.slot(rotation_slot), m = c + CameraRecord::matrix;
    support::call_address(rdram, ctx, rotation_from_angles_entry,
                          {r, support::float_gpr(r1), support::float_gpr(r2), support::float_gpr(r3)});
    // The turn is composed into the camera's matrix in place, so turns add up from frame to frame.
    support::call(rdram, ctx, func_80013C14, {m, r, m});
    // Keeps the angle fields in step with the turned matrix. For a free camera func_800446B4
    // rebuilds the matrix from those fields, and stale ones would throw the flown turn away. The
    // call is given the position too, so the move has to come after it.
    matrix_to_angles(rdram, ctx, m, c + CameraRecord::position, c + CameraRecord::angles);
    if (s != 0.0f) {
        const float along = s * dt;
        const Vec3 p = load_vec(rdram, c + CameraRecord::position);
        // The third column is the camera's axis of travel: with a column of (0, 0, 1), s at 60 and
        // dt at 0.5, the camera moves 30 along z.
        store_vec(rdram, c + CameraRecord::position,
                  {p.x + f32(rdram, m + mtx43::rotation(0, 2)) * along, p.y + f32(rdram, m + mtx43::rotation(1, 2)) * along,
                   p.z + f32(rdram, m + mtx43::rotation(2, 2)) * along});
        set_translation_to_position(rdram, c);
    }
    support::call(rdram, ctx, func_800440D0, {c});
}
