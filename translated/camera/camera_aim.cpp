// The aim of a placed camera: turned toward the point it watches and rolled
// like the watched object, a blend camera's orientation between its two
// ends and the end of a finished blend, a scripted camera's timed switch and
// the hand-over to the player's free camera; then the current camera's
// look-around, steered with the stick while a button is held.
#include "camera/camera.h"

#include <cmath>

#include "camera/camera_internal.h"
#include "math/math.h"
#include "mission_scripts/mission_scripts.h"

using mips::addr;
using namespace translated::records;
using namespace translated::camera;
namespace support = translated::support;

namespace {

// The routine's scratch in its frame.
constexpr std::int32_t watched_slot = 0x20;   // 4x3 matrix M; in a blend the ends' positions and angles
constexpr std::int32_t position_slot = 0x50;  // M's position
constexpr std::int32_t angles_slot = 0x5C;    // M's angles
// From here on come three-float vectors of 12 bytes, then a four-float quaternion. turn_toward
// reuses u, d and axis for several vectors in turn, so what a slot holds depends on the step.
constexpr std::int32_t u_slot = 0x68;
constexpr std::int32_t d_slot = 0x74;
constexpr std::int32_t axis_slot = 0x80;
constexpr std::int32_t quat_slot = 0x8C;
constexpr std::int32_t turn_slot = 0x9C;      // 4x3 matrix R
constexpr std::int32_t s_slot = 0xCC;

// Handed to the checking helpers so that a stop names the translated routine at work.
constexpr const char* aim_routine = "func_800455C8";
constexpr const char* look_routine = "func_80046670";

float call_dot(std::uint8_t* rdram, RegisterContext* ctx, gpr a, gpr b) {
    support::call(rdram, ctx, func_80018960, {a, b});
    return f0(ctx);
}
float call_asin(std::uint8_t* rdram, RegisterContext* ctx, float x) { return support::call_float(rdram, ctx, func_80016CE0, x); }
// A column of a 4x3 matrix into a vector, normalised.
void column(std::uint8_t* rdram, RegisterContext* ctx, gpr matrix, int j, gpr out) {
    store_vec(rdram, out,
              {f32(rdram, matrix + mtx43::rotation(0, j)), f32(rdram, matrix + mtx43::rotation(1, j)),
               f32(rdram, matrix + mtx43::rotation(2, j))});
    // Scaling to unit length removes any scale held in the matrix; angle_between relies on unit
    // vectors.
    normalise(rdram, ctx, out);
}

void rebuild_rotation(std::uint8_t* rdram, RegisterContext* ctx, gpr c) {
    const gpr a = c + CameraRecord::angles;
    // The angles travel as raw words, since the callee expects float bits in integer registers.
    support::call_address(rdram, ctx, rotation_keeping_translation_entry,
                          {c + CameraRecord::matrix, mips::lw(rdram, a), mips::lw(rdram, a + 4), mips::lw(rdram, a + 8)});
}

// The camera's angles toward a point, its roll given; the rotation is
// rebuilt from them even when the point is too near to aim at.
void look_toward(std::uint8_t* rdram, RegisterContext* ctx, const support::Frame& frame, gpr c, const Vec3& point, float roll,
                 std::uint32_t constants) {
    const gpr d = frame.slot(d_slot), a = c + CameraRecord::angles;
    store_vec(rdram, d, minus(point, load_vec(rdram, c + CameraRecord::translation)));
    // The roll has to be in the record before the rebuild, which reads the three angles from there
    // and takes none as an argument.
    set_f32(rdram, a + 8, roll);
    direction_angles(rdram, ctx, d, constants, a);
    rebuild_rotation(rdram, ctx, c);
}

// The camera turned by t about an axis; its translation stays.
void turn(std::uint8_t* rdram, RegisterContext* ctx, const support::Frame& frame, gpr c, gpr axis, float t) {
    const gpr q = frame.slot(quat_slot), r = frame.slot(turn_slot), m = c + CameraRecord::matrix;
    support::call(rdram, ctx, func_800183D4, {q, axis, support::float_gpr(t)});
    support::call(rdram, ctx, func_8001863C, {q, r});
    // R must be a pure rotation before the product, so its translation is cleared explicitly.
    store_vec(rdram, r + mtx43::translation(0), {});
    // The product would also swing the camera's position about the world origin, so the position
    // is saved here and put back afterwards.
    const Vec3 kept = load_vec(rdram, c + CameraRecord::translation);
    // R is the first factor because the axis is given in world terms. The look-around passes its
    // rotation second, to turn about the camera's own axes; the two orders are not
    // interchangeable.
    support::call(rdram, ctx, func_80013C14, {r, m, m});
    store_vec(rdram, c + CameraRecord::translation, kept);
}

bool held(std::uint8_t* rdram, std::uint32_t player, std::uint32_t mask_field) { return mask_held(rdram, player, mask_field); }

// The angle between two unit vectors from the arcsine of their product.
float angle_between(std::uint8_t* rdram, RegisterContext* ctx, gpr a, gpr b) {
    // An arccosine made from the arcsine: perpendicular vectors have product 0 and give
    // right_angle itself, and the angle shrinks as they align. The result carries no direction, so
    // callers get the sense of the turn from a cross product or a sign of their own.
    return image(rdram, CameraData::right_angle) - call_asin(rdram, ctx, call_dot(rdram, ctx, a, b)) * image(rdram, CameraData::arcsine_scale);
}

void cross_normalised(std::uint8_t* rdram, RegisterContext* ctx, gpr out, gpr a, gpr b) {
    support::call(rdram, ctx, func_80013F98, {out, a, b});
    normalise(rdram, ctx, out);
}

// Mode 1: the third column turned toward the point, then the second
// rolled toward the watched orientation's by the roll weighting.
void turn_toward(std::uint8_t* rdram, RegisterContext* ctx, const support::Frame& frame, gpr c, gpr m, const Vec3& point) {
    const gpr u = frame.slot(u_slot), d = frame.slot(d_slot), x = frame.slot(axis_slot), s = frame.slot(s_slot);
    const gpr cm = c + CameraRecord::matrix;
    column(rdram, ctx, cm, 2, u);
    store_vec(rdram, d, minus(point, load_vec(rdram, c + CameraRecord::translation)));
    normalise(rdram, ctx, d);
    cross_normalised(rdram, ctx, x, u, d);
    const float t = angle_between(rdram, ctx, u, d);
    // When the column already points almost at the target, the cross product is nearly zero and
    // its normalised axis means nothing, so the turn is skipped.
    if (static_cast<double>(std::fabs(t)) > support::image_double(rdram, CameraData::smallest_turn)) turn(rdram, ctx, frame, c, x, t);

    // The aim direction and its axis are finished with, so their slots are renamed: m3 is the
    // watched matrix's third column, y the axis between m3 and the camera's.
    const gpr m3 = d, y = x;
    // Read again because the turn above may have changed the camera's third column.
    column(rdram, ctx, cm, 2, u);
    column(rdram, ctx, m, 2, m3);
    cross_normalised(rdram, ctx, y, m3, u);
    // The axis is m3 x u, which leads from the watched direction to the camera's. The negated
    // angle therefore carries u onto m3, the opposite way.
    const float t2 = -angle_between(rdram, ctx, u, m3);
    const gpr q = frame.slot(quat_slot);
    support::call(rdram, ctx, func_800183D4, {q, y, support::float_gpr(t2)});
    column(rdram, ctx, cm, 1, u);
    // s is the camera's second column carried along by that rotation. It now lies in the same
    // plane as the watched second column, so the angle left between them is pure roll.
    support::call(rdram, ctx, func_8001721C, {q, u, s});
    normalise(rdram, ctx, s);
    const gpr m2 = u;
    column(rdram, ctx, m, 1, m2);
    float r = angle_between(rdram, ctx, s, m2);
    const gpr sm = y;
    support::call(rdram, ctx, func_80013F98, {sm, s, m2});
    // The sign comes from the side on which s x m2 falls. With m3 = (0,0,1), s = (1,0,0) and m2 =
    // (0,1,0) the product is (0,0,1) and r stays positive; with s and m2 exchanged it turns
    // negative.
    if (call_dot(rdram, ctx, sm, m3) < 0.0f) r = -r;

    // The camera's view number doubles as the player index for the option words and button masks.
    const std::uint32_t player = mips::lo32(mips::lw(rdram, c + CameraRecord::view));
    const gpr p = player_of(rdram, aim_routine, c);
    const bool centring = (option_word(rdram, player) & option_centring) != 0;
    const bool hold = held(rdram, player, CameraGlobals::alternate_mask);
    const float ramp = f32(rdram, c + CameraRecord::centring_ramp);
    // This weighting and the next exclude each other, and some cases get neither. With r = 20,
    // weight 0.1 and ramp 0.5: without the option r becomes 2; with the option, the button held
    // and not held off, 10. With the option, the full 20 remains if the button is held at ramp 0,
    // or released while the ramp is not 0.
    if (!centring || (!hold && ramp == 0.0f)) r *= f32(rdram, c + CameraRecord::roll_weight);
    if (centring && hold && ramp != 0.0f && (u16_at(rdram, p + ObjectStateRecord::camera_flags) & ObjectStateRecord::camera_buttons_held_off) == 0) {
        r *= ramp;
    }
    if (static_cast<double>(std::fabs(r)) > support::image_double(rdram, CameraData::smallest_roll)) {
        // u has to be reloaded: its slot still holds the watched second column. Rolling about the
        // camera's own third column leaves the aim direction as it is.
        column(rdram, ctx, cm, 2, u);
        turn(rdram, ctx, frame, c, u, r);
    }
}

// M: a copy of the watched matrix whose translation is the watched point.
Vec3 watched_copy(std::uint8_t* rdram, RegisterContext* ctx, const support::Frame& frame, gpr camera, gpr s) {
    const gpr m = frame.slot(watched_slot);
    // Working on a copy lets the translation be replaced without moving the watched object's own
    // matrix.
    copy_words(rdram, m, s, mtx43::size / 4);
    // A zero offset keeps the matrix's own translation; otherwise the offset is taken through the
    // watched matrix, so it turns with the object.
    if (nonzero(load_vec(rdram, camera + CameraRecord::target_offset))) {
        support::call(rdram, ctx, func_80013E38, {s, camera + CameraRecord::target_offset, m + mtx43::translation(0)});
    }
    return load_vec(rdram, m + mtx43::translation(0));
}

void aim_watching(std::uint8_t* rdram, RegisterContext* ctx, const support::Frame& frame, gpr c) {
    const gpr s = matrix_word(rdram, aim_routine, c, CameraRecord::target);
    const gpr m = frame.slot(watched_slot);
    copy_words(rdram, m, s, mtx43::size / 4);
    support::call(rdram, ctx, func_80013E38, {s, c + CameraRecord::target_offset, m + mtx43::translation(0)});
    const Vec3 point = load_vec(rdram, m + mtx43::translation(0));
    const std::uint32_t mode = u16_at(rdram, c + CameraRecord::mode);
    if (mode == CameraRecord::mode_turn_toward) {
        turn_toward(rdram, ctx, frame, c, m, point);
    } else {
        // Modes other than turn-toward aim straight at the point with a level horizon, not with
        // the watched object's roll.
        look_toward(rdram, ctx, frame, c, point, 0.0f, CameraData::point_look);
    }
    // Copy mode overwrites the aim just made: the camera takes the watched orientation and also
    // the watched point as its position. angle_source is only tested for being set here, not read
    // through.
    if (mips::lw(rdram, c + CameraRecord::angle_source) != 0 && mode == CameraRecord::mode_copy) {
        copy_words(rdram, c + CameraRecord::matrix, m, mtx43::size / 4);
        matrix_to_angles(rdram, ctx, c + CameraRecord::matrix, c + CameraRecord::position, c + CameraRecord::angles);
    }
}

void end_blend(std::uint8_t* rdram, RegisterContext* ctx, gpr v, gpr c, gpr a, gpr b) {
    // Releasing a camera means both clearing its in-use flag and dropping its watch list. The
    // blend camera and the source are released; the destination keeps its flag, since it becomes
    // the view's current camera.
    const auto leave = [&](gpr camera) {
        mips::sh(rdram, camera + CameraRecord::flags, u16_at(rdram, camera + CameraRecord::flags) & ~CameraRecord::flag_in_use);
        drop_watch_list(rdram, ctx, aim_routine, camera);
    };
    leave(c);
    mips::sw(rdram, v + CameraViewRecord::current_camera, b);
    leave(a);
}

void aim_blend(std::uint8_t* rdram, RegisterContext* ctx, const support::Frame& frame, gpr v, gpr c, float f) {
    const gpr a = camera_word(rdram, aim_routine, c, CameraRecord::blend_source);
    const gpr b = camera_word(rdram, aim_routine, c, CameraRecord::blend_destination);
    // During the delay the blend camera mirrors the source, position included. Returning here also
    // keeps the blend from ending before the delay has run out.
    if (f32(rdram, c + CameraRecord::blend_delay) > 0.0f) {
        copy_words(rdram, c + CameraRecord::matrix, a + CameraRecord::matrix, mtx43::size / 4);
        return;
    }
    // Written as a negated comparison so that a fraction that is not a number, as from 0 / 0 with
    // zero duration, ends the blend too.
    if (!(f < image(rdram, CameraData::blend_end))) {
        end_blend(rdram, ctx, v, c, a, b);
        return;
    }
    const auto kind = [&](gpr camera) { return u16_at(rdram, camera + CameraRecord::kind); };
    const gpr watched = mips::lw(rdram, a + CameraRecord::target);
    // If both ends watch the same object by offset, the blend camera aims at it directly, which
    // keeps it in view throughout; blending the two orientations could let it drift off. The point
    // uses the source's offset, and the blend camera's present roll is kept.
    if (kind(a) == CameraRecord::kind_offset && kind(b) == CameraRecord::kind_offset && watched == mips::lw(rdram, b + CameraRecord::target)) {
        const gpr s = matrix_word(rdram, aim_routine, a, CameraRecord::target);
        const Vec3 point = watched_copy(rdram, ctx, frame, a, s);
        look_toward(rdram, ctx, frame, c, point, f32(rdram, c + CameraRecord::angles + 8), CameraData::matrix_look);
        return;
    }
    // The 48 bytes of the matrix slot are split into four vectors: source position at +0, source
    // angles at +12, destination position at +24, destination angles at +36. Only the angles go
    // into the blend; the camera's own translation is kept.
    const gpr ends = frame.slot(watched_slot);
    matrix_to_angles(rdram, ctx, a + CameraRecord::matrix, ends, ends + 12);
    matrix_to_angles(rdram, ctx, b + CameraRecord::matrix, ends + 24, ends + 36);
    support::call_address(rdram, ctx, angle_blend_entry, {ends + 12, ends + 36, support::float_gpr(f), c + CameraRecord::angles});
    rebuild_rotation(rdram, ctx, c);
}

void timed_switch(std::uint8_t* rdram, RegisterContext* ctx, gpr c, float dt) {
    const float left = f32(rdram, c + CameraRecord::switch_time) - dt;
    set_f32(rdram, c + CameraRecord::switch_time, left);
    // With 0.05 left and steps of 0.03, the first call leaves 0.02 and returns; the second reaches
    // -0.01 and switches.
    if (left > 0.0f) return;
    const gpr view = mips::lw(rdram, c + CameraRecord::view);
    // The flag is consumed here, so the tracking camera ends once with no successor named. Other
    // cameras, or a cleared flag, pass on the name stored in the record.
    if (byte_at(rdram, CameraGlobals::camera_tracking_flag) != 0 && mips::lo32(mips::lw(rdram, c + CameraRecord::slot)) == SpecialCameraBank::tracking_slot) {
        mips::sb(rdram, addr(CameraGlobals::camera_tracking_flag), 0);
        support::call(rdram, ctx, func_8004A23C, {view, 0});
    } else {
        support::call(rdram, ctx, func_8004A23C, {view, mips::lw(rdram, c + CameraRecord::switch_name)});
    }
    // Rearmed after the switch; otherwise the time would stay at or below zero and the switch
    // would repeat at the next call.
    set_f32(rdram, c + CameraRecord::switch_time, image(rdram, CameraData::switch_period));
}

}  // namespace

[[gnu::noinline]] void func_800455C8(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_800455C8");
    const char* routine = aim_routine;
    support::Frame frame(rdram, ctx, frame_size, ra_slot);
    const gpr v = support::checked(routine, ctx->r[mips::a0], CameraViewRecord::size);
    const gpr c = camera_at(routine, ctx->r[mips::a1]);
    const float dt = support::gpr_float(ctx->r[mips::a2]);
    // The hold flag stops everything below, including the timed switch's countdown, and leaves the
    // matrix as it stands.
    if (byte_at(rdram, CameraGlobals::camera_hold_flag) != 0) return;
    float f = f32(rdram, c + CameraRecord::blend_elapsed) / f32(rdram, c + CameraRecord::blend_duration);
    // Caps the fraction before it reaches the blend. A fraction that is not a number fails this
    // comparison and passes through to aim_blend, which ends the blend.
    if (static_cast<double>(f) > support::image_double(rdram, CameraData::aim_blend_limit)) f = image(rdram, CameraData::aim_blend_cap);
    const std::uint32_t flags = u16_at(rdram, c + CameraRecord::flags);
    // The switch runs ahead of the free-camera test, so its clock keeps going while the player
    // flies. The test below uses the flags read before the switch; the roll test at the end reads
    // them afresh.
    if ((flags & CameraRecord::flag_timed_switch) != 0) timed_switch(rdram, ctx, c, dt);
    if ((byte_at(rdram, CameraGlobals::free_camera_bytes) != 0 || byte_at(rdram, CameraGlobals::free_camera_bytes + 1) != 0) &&
        byte_at(rdram, CameraGlobals::free_camera_flag) != 0 && (flags & CameraRecord::flag_may_go_free) != 0) {
        // The flown camera sets its own matrix, so the aim by kind and the roll removal are both
        // skipped.
        support::call(rdram, ctx, func_800452D0, {c, support::float_gpr(dt)});
        return;
    }
    switch (u16_at(rdram, c + CameraRecord::kind)) {
    case CameraRecord::kind_attached: {
        const gpr s = mips::lw(rdram, c + CameraRecord::target);
        // With nothing to watch the matrix stays as placed, but the steps after the switch still
        // run.
        if (s == 0) break;
        const gpr m = frame.slot(watched_slot);
        const Vec3 point = watched_copy(rdram, ctx, frame, c, matrix_word(rdram, routine, c, CameraRecord::target));
        // Needed only for the third angle, which gives the camera the watched object's roll.
        matrix_to_angles(rdram, ctx, m, frame.slot(position_slot), frame.slot(angles_slot));
        look_toward(rdram, ctx, frame, c, point, f32(rdram, frame.slot(angles_slot) + 8), CameraData::matrix_look);
        break;
    }
    case CameraRecord::kind_offset:
    case CameraRecord::kind_chase: aim_watching(rdram, ctx, frame, c); break;
    case CameraRecord::kind_blend: aim_blend(rdram, ctx, frame, v, c, f); break;
    default: matrix_from_angles(rdram, ctx, c + CameraRecord::matrix, c + CameraRecord::position, c + CameraRecord::angles); break;
    }
    // Brings the record's position and angles back in line with the matrix, whichever branch wrote
    // it; the roll removal below relies on these angles.
    matrix_to_angles(rdram, ctx, c + CameraRecord::matrix, c + CameraRecord::position, c + CameraRecord::angles);
    const std::uint32_t player = mips::lo32(mips::lw(rdram, c + CameraRecord::view));
    // The camera's own flag removes the roll regardless of the option. The option spares cockpit
    // mode and slots from 5 up: slot 4 is levelled, slot 5 is not.
    const bool no_roll = (u16_at(rdram, c + CameraRecord::flags) & CameraRecord::flag_no_roll) != 0 ||
                         ((option_word(rdram, player) & option_no_preset_roll) != 0 &&
                          u16_at(rdram, c + CameraRecord::mode) != CameraRecord::mode_cockpit &&
                          static_cast<std::int32_t>(mips::lo32(mips::lw(rdram, c + CameraRecord::slot))) < 5);
    if (no_roll) {
        set_f32(rdram, c + CameraRecord::angles + 8, 0.0f);
        // Zeroing the angle changes only the record; the matrix still holds the roll until it is
        // rebuilt.
        rebuild_rotation(rdram, ctx, c);
    }
}

namespace {

// Toward 0 by the step from each side, never past it.
float toward_zero(float value, float from_above, float from_below) {
    // A value of 3 with a step of 5 would reach -2 and is set to 0; a value of 0 passes unchanged.
    if (value > 0.0f) {
        value -= from_above;
        if (value < 0.0f) value = 0.0f;
    } else if (value < 0.0f) {
        value += from_below;
        if (value > 0.0f) value = 0.0f;
    }
    return value;
}

}  // namespace

// Works on the matrix the aim has just left, so it must run after func_800455C8 in a frame. It
// refreshes the limits, steers the stored yaw and pitch, then turns the matrix by them.
[[gnu::noinline]] void func_80046670(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80046670");
    const char* routine = look_routine;
    support::Frame frame(rdram, ctx, frame_size, ra_slot);
    const gpr c = camera_at(routine, ctx->r[mips::a0]);
    const float dt = support::gpr_float(ctx->r[mips::a1]);
    const std::uint32_t i = mips::lo32(mips::lw(rdram, c + CameraRecord::view));
    const gpr p = player_of(rdram, routine, c);
    const std::uint32_t mode = u16_at(rdram, c + CameraRecord::mode);
    std::uint32_t limits = CameraData::default_limits;
    const std::uint32_t set = u16_at(rdram, p + ObjectStateRecord::camera_set);
    if (mode == CameraRecord::mode_cockpit) {
        // The player's camera set picks the table row, so a number past the end must stop here
        // before it addresses whatever follows the table.
        if (set >= LookAroundLimitTable::count) support::stop(routine, "camera set past the look-around limit table:", set);
        limits = LookAroundLimitTable::address + LookAroundLimitTable::entry * set;
    }
    // The limits are stored ahead of the early returns, so they are refreshed even for a camera
    // that is not steered. Those returns skip the turning of the matrix as well as the steering.
    set_f32(rdram, c + CameraRecord::yaw_limit, image(rdram, limits + LookAroundLimitTable::yaw_limit));
    set_f32(rdram, c + CameraRecord::pitch_limit, image(rdram, limits + LookAroundLimitTable::pitch_limit));
    set_f32(rdram, c + CameraRecord::pitch_maximum, image(rdram, limits + LookAroundLimitTable::pitch_maximum));
    if ((u16_at(rdram, c + CameraRecord::flags) & CameraRecord::flag_special) != 0) return;
    if (byte_at(rdram, CameraGlobals::free_camera_flag) != 0) return;
    if ((u16_at(rdram, p + ObjectStateRecord::camera_flags) & ObjectStateRecord::camera_buttons_allowed) == 0) return;

    const gpr current = camera_word(rdram, routine, view_at(routine, i), CameraViewRecord::current_camera);
    // Judged from the view's current camera, while mode comes from the camera passed in; the two
    // agree as long as the caller passes the current one.
    const bool cockpit = u16_at(rdram, current + CameraRecord::mode) == CameraRecord::mode_cockpit;
    // When steering is barred, the stored yaw and pitch stay as they were and are still applied to
    // the matrix below.
    const bool steerable = word_at(rdram, CameraGlobals::mission_end_code) == 0 && mode >= 1 && mode <= 3;
    if (steerable) {
        const bool hold = held(rdram, i, CameraGlobals::look_around_mask);
        const float x = image(rdram, CameraGlobals::camera_stick_values + CameraGlobals::stick_size * i);
        const float y = image(rdram, CameraGlobals::camera_stick_values + CameraGlobals::stick_size * i + 4);
        float yaw = f32(rdram, c + CameraRecord::yaw), pitch = f32(rdram, c + CameraRecord::pitch);
        const float yaw_limit = f32(rdram, c + CameraRecord::yaw_limit), pitch_limit = f32(rdram, c + CameraRecord::pitch_limit);
        if (hold) {
            if (x != 0.0f) yaw += (image(rdram, CameraData::yaw_rate) * -x) * dt;
            if (y != 0.0f) pitch += (y * image(rdram, CameraData::pitch_rate)) * dt;
            if (x != 0.0f || y != 0.0f) {
                // pitch_limit is expected to be negative. Taking -30: in the cockpit it is just
                // the lower bound, so -40 becomes -30 and 40 is left to pitch_maximum. Elsewhere
                // it bounds both sides, so -40 becomes -30 and 40 becomes 30.
                if (cockpit) {
                    if (pitch < pitch_limit) pitch = pitch_limit;
                } else if (std::fabs(pitch) > std::fabs(pitch_limit)) {
                    pitch = pitch < 0.0f ? pitch_limit : -pitch_limit;
                }
                if (std::fabs(yaw) > yaw_limit) yaw = yaw > 0.0f ? yaw_limit : -yaw_limit;
            }
        }
        const float pitch_maximum = f32(rdram, c + CameraRecord::pitch_maximum);
        // This upper bound applies with or without the button, unlike the limits above, which need
        // it held and the stick moved.
        if (pitch > pitch_maximum) pitch = pitch_maximum;
        // Outside the cockpit the offsets return to centre regardless of the option; in the
        // cockpit they do so only with it set, and otherwise stay where the player left them.
        if (!((option_word(rdram, i) & option_cockpit_recentre) == 0 && cockpit)) {
            const auto rate = [&](std::uint32_t k) { return dt * image(rdram, CameraData::return_rates + 4 * k); };
            // The axes return separately: holding the button and pushing only sideways keeps the
            // yaw but lets the pitch fall back. The four rates are yaw from above and below, then
            // pitch from above and below.
            if (!hold || x == 0.0f) yaw = toward_zero(yaw, rate(0), rate(1));
            if (!hold || y == 0.0f) pitch = toward_zero(pitch, rate(2), rate(3));
        }
        // Comes after the limits and the return, so the forced pitch overrides both. The order of
        // the tests also keeps the calls from being made outside camera set 1 in the cockpit.
        if (set == 1 && cockpit && support::call(rdram, ctx, ovl0_func_800F0AC0, {}) != 0) {
            if (support::call_address_float(rdram, ctx, view_model_countdown_entry, {}) > 0.0f ||
                support::call(rdram, ctx, ovl0_func_800F0A98, {}) != 0) {
                pitch = image(rdram, CameraData::forced_pitch);
            }
        }
        set_f32(rdram, c + CameraRecord::yaw, yaw);
        set_f32(rdram, c + CameraRecord::pitch, pitch);
    }

    const gpr m = c + CameraRecord::matrix, r = frame.slot(turn_slot);
    const Vec3 kept = load_vec(rdram, c + CameraRecord::translation);
    // Cleared so that the products below deal with rotation alone; the position is put back at the
    // end, whatever they leave there.
    store_vec(rdram, c + CameraRecord::translation, {});
    if (cockpit) {
        support::call_address(rdram, ctx, rotation_from_angles_entry,
                              {r, mips::lw(rdram, c + CameraRecord::yaw), mips::lw(rdram, c + CameraRecord::pitch), 0});
        // The cockpit orientation is built afresh from the anchor, replacing the aimed one, so
        // repeated calls do not add up.
        support::call(rdram, ctx, func_80013C14, {matrix_word(rdram, routine, c, CameraRecord::anchor), r, m});
    } else if (byte_at(rdram, CameraGlobals::camera_hold_flag) == 0) {
        support::call_address(rdram, ctx, rotation_from_angles_entry, {r, mips::lw(rdram, c + CameraRecord::yaw), 0, 0});
        support::call(rdram, ctx, func_80013C14, {m, r, m});
    }
    store_vec(rdram, c + CameraRecord::translation, kept);
}
