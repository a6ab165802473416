// One frame of pursuit flight: toward the target (or home), around what
// the probes find, up from the ground and back into the area, at a managed
// speed, with the wings levelled; a crash and a touch reported.
#include <cmath>

#include "mission_motion/mission_motion.h"

#include "assets/assets.h"
#include "common/routine_support.h"
#include "frame/frame_services.h"
#include "ground/ground.h"
#include "level_objects/level_objects.h"
#include "math/math.h"
#include "mission_motion/motion_support.h"
#include "records/assets.h"
#include "records/camera.h"
#include "records/game_tasks.h"
#include "records/object_state_record.h"
#include "tasks/tasks.h"

using mips::gpr;
using mips::lo32;
using namespace translated::records;
namespace support = translated::support;
using namespace translated::mission_motion;
using B = MissionObjectBlock;
using M = PursuitMotion;
using K = PursuitFlightData;

namespace {

constexpr const char* routine = "ovl0_func_800E9F18";

struct V3 {
    float x, y, z;
};
V3 load3(std::uint8_t* rdram, gpr at) { return {lf(rdram, at), lf(rdram, at + 4), lf(rdram, at + 8)}; }
void store3(std::uint8_t* rdram, gpr at, V3 v) {
    sf(rdram, at, v.x);
    sf(rdram, at + 4, v.y);
    sf(rdram, at + 8, v.z);
}
V3 sub(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
float dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// Operand order sets the sign: cross(a, b) is minus cross(b, a), so swapping arguments in the
// steering or levelling code would reverse a turn.
V3 cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
V3 scale(V3 a, float k) { return {a.x * k, a.y * k, a.z * k}; }
float length(V3 a) { return mips::sqrt_s(dot(a, a)); }

// The frame's slots: the chooser's pitch and yaw, rotations, vectors and
// the reports handed over by address.
struct FlightFrame {
    // The chooser writes these two words through their addresses, and begin_manoeuvre reads them
    // later in the same call.
    static constexpr std::int32_t pitch = 0x18, yaw = 0x1C;
    static constexpr std::int32_t q1 = 0x20, q2 = 0x30, q3 = 0x40;  // quaternions
    static constexpr std::int32_t axis = 0x50;                       // 3 floats
    static constexpr std::int32_t vector = 0x60;                     // 3 floats
    static constexpr std::int32_t report = 0x70;                     // MotionReport::size
    static constexpr std::int32_t hit = 0x90;                        // HitRecord::size
    static constexpr std::int32_t ra = 0xA4;
    static constexpr std::int32_t size = 0xA8;
};

// The working state of one call. get and set go straight to RDRAM with nothing cached, so what one
// method stores the next one reads, and the order of the calls matters.
struct Flight {
    std::uint8_t* rdram;
    RegisterContext* ctx;
    const support::Frame& frame;
    gpr block, m, body;
    float dt;

    float get(std::uint32_t f) const { return lf(rdram, m + f); }
    void set(std::uint32_t f, float v) const { sf(rdram, m + f, v); }
    V3 position() const { return load3(rdram, body + ObjectBody::position); }
    V3 forward() const { return load3(rdram, body + ObjectBody::forward); }
    V3 up() const { return load3(rdram, body + ObjectBody::up); }
    gpr slot(std::int32_t at) const { return frame.slot(at); }

    // Turns the body's listed axes by the quaternion at q.
    void turn_axes(gpr q, bool both) const {
        // Source and result are the same address, so the axis is turned in place; begin_manoeuvre
        // passes a separate result slot to leave the body alone.
        support::call(rdram, ctx, func_8001721C, {q, body + ObjectBody::forward, body + ObjectBody::forward});
        if (both) support::call(rdram, ctx, func_8001721C, {q, body + ObjectBody::up, body + ObjectBody::up});
    }
    void orthonormal() const { support::call(rdram, ctx, func_800517D0, {body}); }
    V3 look_ahead(V3 direction, float F) const {
        // At speed 20, reaction time 0.5 and F 2 the point lies 20 units ahead. The usual F from
        // manoeuvre already contains the reaction time, which then counts twice.
        const float reach = get(M::reaction_time) * get(M::flight_speed) * F;
        const V3 p = position();
        return {p.x + reach * direction.x, p.y + reach * direction.y, p.z + reach * direction.z};
    }
    std::uint32_t centre_cell() const { return mips::lbu(rdram, m + M::probe_grid + ProbeGrid::centre); }

    // Starts a manoeuvre, or restarts a running one from the present heading with this frame's
    // pitch and yaw. The code is stored both as the one in force and as the last seen.
    void begin_manoeuvre(std::uint32_t code, float F) const {
        mips::sb(rdram, m + M::manoeuvring, 1);
        mips::sb(rdram, m + M::last_code, code);
        mips::sb(rdram, m + M::manoeuvre_code, code);
        mips::sh(rdram, m + M::manoeuvre_frames, 1);
        mips::sh(rdram, m + M::other_code_frames, 0);
        const float clearance =
            get(M::probe_length) / image(rdram, K::begin_divisor) * mips::cvt_s_w(centre_cell());
        set(M::manoeuvre_clearance, clearance);
        if (get(M::probe_clearance) > clearance) set(M::avoid_speed, get(M::flight_speed) / image(rdram, K::avoid_divisor));
        store3(rdram, slot(FlightFrame::axis), cross(up(), forward()));
        set(M::manoeuvre_time, 0.0f);
        set(M::manoeuvre_timer, image(rdram, K::first_timer));
        const gpr pitch = mips::lw(rdram, slot(FlightFrame::pitch));
        const gpr yaw = mips::lw(rdram, slot(FlightFrame::yaw));
        mips::sw(rdram, m + M::manoeuvre_pitch, pitch);
        mips::sw(rdram, m + M::manoeuvre_yaw, yaw);
        // Yaw about up and pitch about the side axis are joined into q3, which turns a copy of
        // forward in the vector slot. The body keeps its heading here; steer brings it round at a
        // limited rate.
        support::call(rdram, ctx, func_800184C0, {slot(FlightFrame::q1), body + ObjectBody::up, yaw});
        support::call(rdram, ctx, func_800184C0, {slot(FlightFrame::q2), slot(FlightFrame::axis), pitch});
        support::call(rdram, ctx, func_8001853C, {slot(FlightFrame::q1), slot(FlightFrame::q2), slot(FlightFrame::q3)});
        support::call(rdram, ctx, func_8001721C, {slot(FlightFrame::q3), body + ObjectBody::forward, slot(FlightFrame::vector)});
        const V3 point = look_ahead(load3(rdram, slot(FlightFrame::vector)), F);
        store3(rdram, m + M::manoeuvre_point, point);
        // Steering follows aim_point, which the ground and area steps may replace later in the
        // frame, while manoeuvre_point keeps the manoeuvre's own goal.
        store3(rdram, m + M::aim_point, point);
        set(M::manoeuvre_hold, get(M::probe_length) / get(M::flight_speed));
    }

    // Sets the aim from the chooser's code. A clear way leads to the target, or straight on while
    // a manoeuvre is held; a blocked way starts a manoeuvre, renews it or leaves its point
    // standing. The turn rate is reset first, so a raised rate from an earlier frame does not
    // last.
    void manoeuvre(std::uint32_t code) const {
        float F = image(rdram, K::look_ahead) * get(M::reaction_time);
        set(M::turn_rate_now, get(M::turn_rate));
        const bool running = mips::lbu(rdram, m + M::manoeuvring) != 0;
        if (code >= AvoidanceData::clear_way) {
            if (!running) {
                store3(rdram, m + M::aim_point, load3(rdram, m + M::target_point));
            } else {
                set(M::manoeuvre_hold, get(M::manoeuvre_hold) - dt);
                // Hold time runs down in clear frames: a probe length of 100 at speed 50 gives 2
                // seconds. On the frame it runs out aim_point is left as it was, and the target is
                // aimed at from the next clear frame.
                if (get(M::manoeuvre_hold) <= 0.0f) {
                    mips::sb(rdram, m + M::manoeuvring, 0);
                } else {
                    const V3 point = look_ahead(forward(), F);
                    store3(rdram, m + M::manoeuvre_point, point);
                    store3(rdram, m + M::aim_point, point);
                }
            }
            set(M::avoid_speed, 0.0f);
            return;
        }
        if (!running) return begin_manoeuvre(code, F);
        set(M::manoeuvre_time, get(M::manoeuvre_time) + dt);
        const float C = get(M::probe_length) / image(rdram, K::running_divisor) * mips::cvt_s_w(centre_cell());
        const std::uint32_t started = mips::lbu(rdram, m + M::manoeuvre_code);
        if (code == started) {
            set(M::manoeuvre_timer, get(M::manoeuvre_timer) - dt);
            mips::sh(rdram, m + M::manoeuvre_frames, mips::lhu(rdram, m + M::manoeuvre_frames) + 1);
            if (get(M::manoeuvre_timer) <= 0.0f) {
                set(M::manoeuvre_timer, image(rdram, K::renew_timer));
                // The way ahead has not opened since the manoeuvre began: turn at the stuck rate
                // and aim with the reaction time alone as F. Otherwise F gets the usual look_ahead
                // factor.
                if (C <= get(M::manoeuvre_clearance)) {
                    set(M::turn_rate_now, image(rdram, K::stuck_turn_rate));
                    F = get(M::reaction_time);
                } else {
                    F = get(M::reaction_time) * image(rdram, K::look_ahead);
                }
                begin_manoeuvre(code, F);
            } else {
                // Seeing the started code again breaks a run of some other code, which then has to
                // count from 1 again.
                mips::sh(rdram, m + M::other_code_frames, 0);
                mips::sb(rdram, m + M::last_code, started);
            }
        } else if (code == mips::lbu(rdram, m + M::last_code)) {
            const std::uint32_t frames = (mips::lhu(rdram, m + M::other_code_frames) + 1) & 0xFFFF;
            mips::sh(rdram, m + M::other_code_frames, frames);
            // A different code must repeat before it takes over, which keeps a flickering choice
            // from swinging the aim. With a limit of 3, frames one and two leave the old point and
            // the third restarts. A measure below near_way cuts the wait short from the second
            // frame on.
            if (frames < K::renew_frames && C >= image(rdram, K::near_way)) return;
            begin_manoeuvre(code, F);
        } else {
            mips::sb(rdram, m + M::last_code, code);
            mips::sh(rdram, m + M::other_code_frames, 1);
        }
    }

    // Keeps the body in its area by overriding aim_point, with returning as a latch. Leaving the
    // area sets it, and it clears once the body has come back far enough, so flight along the
    // border does not switch the aim back and forth. Kinds other than box and sphere change
    // nothing.
    void area() const {
        const std::int32_t kind = static_cast<std::int16_t>(mips::lhu(rdram, m + M::area_kind));
        const V3 b = position();
        const float bp[3] = {b.x, b.y, b.z};
        // Serves here as a factor and as a fallback size, and the pull-up test reads the same
        // value, so changing it moves both.
        const float margin = image(rdram, K::ground_margin);
        bool returning = static_cast<std::int16_t>(mips::lhu(rdram, m + M::returning)) == 1;
        const auto go_back = [&] { store3(rdram, m + M::aim_point, load3(rdram, m + M::return_point)); };
        if (kind == PursuitArea::box) {
            if (returning) {
                bool inside = true;
                for (std::uint32_t i = 0; i < 3; ++i) {
                    // Half-width of the zone around return_point: size 200, factor 0.5 and inset
                    // 20 give 80. A result of 0 or less falls back to margin, since such a zone
                    // could not be entered.
                    float h = get(M::area_size + 4 * i) * margin - image(rdram, K::box_inset);
                    if (h <= 0.0f) h = margin;
                    const float r = get(M::return_point + 4 * i);
                    // The negated test makes a NaN count as not inside, so the return goes on.
                    if (!(bp[i] > r - h && bp[i] < r + h)) inside = false;
                }
                if (inside) {
                    mips::sh(rdram, m + M::returning, 0);
                    returning = false;
                } else {
                    go_back();
                }
            }
            // Tested again in the frame that ended the return, so a body in a part of the return
            // zone that sticks out of the box is latched again at once.
            if (!returning) {
                bool outside = false;
                for (std::uint32_t i = 0; i < 3; ++i) {
                    // area_origin is the low corner and both ends belong to the box: origin 100
                    // and size 50 hold 100 and 150, while 150.5 is outside.
                    const float lo = get(M::area_origin + 4 * i), hi = lo + get(M::area_size + 4 * i);
                    if (!(bp[i] >= lo && bp[i] <= hi)) outside = true;
                }
                if (outside) {
                    mips::sh(rdram, m + M::returning, 1);
                    go_back();
                }
            }
        } else if (kind == PursuitArea::sphere) {
            const float R = length(sub(load3(rdram, m + M::area_origin), b));
            const float radius = get(M::area_size);
            if (returning) {
                // The inset makes two thresholds: with radius 100 and inset 10 the return starts
                // at distance 100 and ends below 90.
                float r = radius - image(rdram, K::sphere_inset);
                if (r <= 0.0f) r = margin;
                // A NaN fails this test and ends the return, unlike in the box case.
                if (R >= r) {
                    go_back();
                } else {
                    mips::sh(rdram, m + M::returning, 0);
                    returning = false;
                }
            }
            if (!returning && R >= radius) {
                mips::sh(rdram, m + M::returning, 1);
                go_back();
            }
        }
    }

    // The turn scale K of the steering.
    float pursue(bool live, gpr target_frame) const {
        // Besides returning the turn scale, this leaves chase_speed for speed to read, so it has
        // to run first. The vector leads to the home point when the target is gone.
        const V3 v = sub(load3(rdram, m + M::target_point), position());
        if (get(M::chase_cooldown) > 0.0f) {
            float c = get(M::chase_cooldown) - dt;
            if (c < 0.0f) c = 0.0f;
            set(M::chase_cooldown, c);
        }
        // Without a live target, target_frame is no body record, so this return must come before
        // the velocity is read through it.
        if (!live) {
            set(M::chase_speed, 0.0f);
            set(M::target_distance, image(rdram, K::idle_distance));
            return image(rdram, K::idle_turn_scale);
        }
        const float distance = length(v);
        // A negative product means the target lies behind the body; exactly abeam counts as ahead.
        if (dot(v, forward()) < 0.0f) {
            set(M::chase_speed, 0.0f);
            set(M::target_distance, distance);
            return get(M::rear_turn_scale);
        }
        set(M::target_distance, distance);
        float L = get(M::probe_length) + image(rdram, K::reach_margin);
        const float target_speed = length(load3(rdram, target_frame + ObjectBody::velocity));
        const gpr camera = support::checked(
            routine, mips::lw(rdram, mips::addr(CameraViewRecord::at(0) + CameraViewRecord::current_camera)),
            CameraRecord::size);
        const bool close = static_cast<std::int32_t>(lo32(mips::lw(rdram, camera + CameraRecord::slot))) <
                               static_cast<std::int32_t>(K::close_slot_limit) &&
                           (mips::lhu(rdram, camera + CameraRecord::flags) & CameraRecord::flag_special) == 0;
        const float cruise = get(M::cruise_speed);
        if (close) {
            const float cooldown = get(M::chase_cooldown);
            const float reach = cooldown <= 0.0f ? image(rdram, K::close_reach)
                                                 : image(rdram, K::close_reach_base) + get(M::reaction_time);
            if (reach > L) L = reach;
            if (distance <= L) {
                float chase = target_speed;
                // The first frame within reach copies the target's speed and starts the cooldown.
                // While that runs the speed is cut by a fraction: a target at 40 with a decay of 4
                // gives 30. The cut is taken from the target's present speed and does not build
                // up.
                if (cooldown <= 0.0f) {
                    set(M::chase_cooldown, get(M::reaction_time) + image(rdram, K::cooldown_base));
                } else {
                    chase -= chase / image(rdram, K::chase_decay);
                }
                const float cap = cruise + image(rdram, K::close_speed_margin);
                if (chase > cap) chase = cap;
                set(M::chase_speed, chase);
            } else if (distance >= image(rdram, K::close_chase_distance)) {
                set(M::chase_speed, cruise + image(rdram, K::chase_boost));
            } else if (cooldown == 0.0f) {
                set(M::chase_speed, 0.0f);
            } else {
                set(M::chase_cooldown, 0.0f);
            }
        } else {
            // No cooldown plays a part here: between L and far_chase_distance the demand drops to
            // 0, and speed falls back to avoidance or cruise.
            if (image(rdram, K::far_reach) > L) L = image(rdram, K::far_reach);
            if (distance <= L) {
                float chase = target_speed;
                const float cap = cruise + image(rdram, K::far_speed_margin);
                if (chase > cap) chase = cap;
                set(M::chase_speed, chase);
            } else if (distance >= image(rdram, K::far_chase_distance)) {
                set(M::chase_speed, cruise + image(rdram, K::chase_boost));
            } else {
                set(M::chase_speed, 0.0f);
            }
        }
        return image(rdram, K::ahead_turn_scale);
    }

    // Works in two phases. While flight_speed differs from speed_goal it is ramped and new demands
    // wait; once they are equal the next goal, ramp time and rate are chosen, and the change
    // itself begins on the next frame.
    void speed() const {
        const float goal = get(M::speed_goal);
        if (get(M::flight_speed) != goal) {
            set(M::speed_change_left, get(M::speed_change_left) - dt);
            // The last step assigns the goal itself, so rounding in the added steps cannot leave
            // the two unequal.
            if (get(M::speed_change_left) <= 0.0f) {
                set(M::flight_speed, goal);
            } else {
                set(M::flight_speed, get(M::flight_speed) + dt * get(M::speed_change_rate));
            }
            return;
        }
        const float chase = get(M::chase_speed), avoid = get(M::avoid_speed);
        // The greater of the two demands, with avoid ignored at 0: chase 30 and avoid 15 give 30,
        // chase 0 and avoid 15 give 15.
        const float R = avoid == 0.0f ? chase : (chase > avoid ? chase : avoid);
        const float now = get(M::flight_speed), reaction = get(M::reaction_time);
        float Z;
        if (R != 0.0f) {
            const float least = image(rdram, K::least_goal);
            set(M::speed_goal, R > least ? R : least);
            Z = get(M::speed_goal) > now ? 2.0f * reaction : reaction;
        } else {
            const float cruise = get(M::cruise_speed);
            if (goal == cruise) return;
            const float least = image(rdram, K::least_cruise);
            set(M::speed_goal, cruise > least ? cruise : least);
            // Z is scaled to the ramp's length, which must be stored before the rate is divided by
            // it: from 20 to 30 in 2 seconds is a rate of 5.
            Z = get(M::speed_goal) > now ? 2.0f * reaction : image(rdram, K::slow_down_scale) * reaction;
        }
        set(M::speed_change_left, image(rdram, K::change_time_scale) * Z);
        set(M::speed_change_rate, (get(M::speed_goal) - now) / get(M::speed_change_left));
    }

    // Turns the body toward aim_point by no more than this frame's limit. Already on course, it
    // adds a small random yaw if the point is nonetheless getting farther away.
    void steer(float turn_scale) const {
        V3 e = sub(load3(rdram, m + M::aim_point), position());
        const float d = length(e);
        // At the point itself there is no direction to normalise, and 1 / d would be infinite.
        if (d == 0.0f) return;
        e = scale(e, 1.0f / d);
        mips::set_fpr_s(ctx, 12, dot(e, forward()));
        func_80017DE4(rdram, ctx);
        float angle = image(rdram, K::turn_angle_scale) * mips::fpr_s(ctx, 0);
        const float rate = get(M::turn_rate_now);
        if (angle != 0.0f) {
            // At scale 1, rate 60 and a step of 1/30 the turn is held to 2 in this frame.
            const float most = turn_scale * rate * dt;
            if (angle > most) angle = most;
            // Square to both the heading and the wanted direction, so turning about it carries
            // forward along the shortest arc to e.
            store3(rdram, slot(FlightFrame::axis), cross(forward(), e));
            support::call(rdram, ctx, func_800183D4, {slot(FlightFrame::q1), slot(FlightFrame::axis), fb(angle)});
            turn_axes(slot(FlightFrame::q1), true);
            orthonormal();
            set(M::wobble_time, 0.0f);
        } else {
            set(M::wobble_time, get(M::wobble_time) + dt);
            // A real turn sets wobble_time to 0, so a wobble needs an unbroken stretch on course
            // as well as a growing distance.
            if (d > get(M::last_aim_distance) && get(M::wobble_time) > image(rdram, K::wobble_after)) {
                const std::uint32_t n = lo32(support::call(rdram, ctx, func_80003B60, {})) & K::wobble_mask;
                const float W = image(rdram, K::wobble_centre);
                // Centres the random number: n of 0 gives a full turn step one way, n equal to W
                // none, and 2W a full step the other way.
                const float a = (mips::cvt_s_w(n) - W) * dt * rate / W;
                support::call(rdram, ctx, func_800184C0, {slot(FlightFrame::q1), body + ObjectBody::up, fb(a)});
                turn_axes(slot(FlightFrame::q1), true);
                orthonormal();
            }
        }
        set(M::last_aim_distance, d);
    }

    // Rolls the body about its heading toward level, limited by turn_rate_now, so a rate raised
    // for a pull-up or a stuck manoeuvre speeds this up too.
    void level_wings() const {
        const V3 U{0.0f, image(rdram, K::level_up), 0.0f};
        const V3 f = forward();
        const V3 S = cross(up(), f);
        V3 lv = cross(U, f);
        const float n = length(lv);
        // In near vertical flight forward and U are almost parallel and give no usable level side
        // axis, so the roll is left alone. The negated form also stops on a NaN.
        if (!(n > image(rdram, K::level_least))) return;
        lv = scale(lv, 1.0f / n);
        V3 N = cross(f, lv);
        N = scale(N, 1.0f / length(N));
        // N is square to the level side axis, so this product is 0 with the wings level, and its
        // sign tells which way to roll.
        mips::set_fpr_s(ctx, 12, dot(S, N));
        func_80016CE0(rdram, ctx);
        float r = -image(rdram, K::level_scale) * mips::fpr_s(ctx, 0);
        const float most = dt * get(M::turn_rate_now);
        if (r > most) r = most;
        if (r < -most) r = -most;
        // Rolling about forward leaves forward unchanged, hence only up is turned.
        support::call(rdram, ctx, func_800184C0, {slot(FlightFrame::q1), body + ObjectBody::forward, fb(r)});
        support::call(rdram, ctx, func_8001721C, {slot(FlightFrame::q1), body + ObjectBody::up, body + ObjectBody::up});
    }

    void report_crash(gpr own) const {
        const gpr report = slot(FlightFrame::report);
        mips::sh(rdram, report + MotionReport::words, no_task);
        mips::sh(rdram, report + MotionReport::words + 2, no_task);
        mips::sb(rdram, report + MotionReport::kind, motion_report_crash);
        support::call(rdram, ctx, func_80035CAC, {own, task_msg_motion_report, report});
    }

    // Runs after the move, against the ground height found under the position before it. A body
    // above the ground reports a touch only with centre cell 0 and a task handle ahead.
    void contact(float ground, gpr own) const {
        if (position().y >= ground) return report_crash(own);
        if (centre_cell() != 0) return;
        const std::uint32_t ahead = mips::lhu(rdram, m + M::ahead_handle);
        if (ahead == no_task) return;
        const gpr record =
            support::checked(routine, support::call(rdram, ctx, func_8003750C, {ahead}), GameTaskRecord::size);
        // An object without an instance takes no hit, yet the crash is still reported below.
        const gpr instance = mips::lw(rdram, record + GameTaskRecord::instance);
        if (instance != 0) {
            const gpr model = support::checked(
                routine, mips::lw(rdram, support::checked(routine, instance, 4) + ModelInstance::model),
                ModelRecord::size);
            // Smaller models take the harder hit: with a base of 100, bounds of 30 leave 70, and
            // bounds of 100 or more send no hit.
            const float f = image(rdram, K::hit_base) - lf(rdram, model + ModelRecord::bounds);
            if (f > 0.0f) {
                const gpr hit = slot(FlightFrame::hit);
                mips::sh(rdram, hit + HitRecord::sender, no_task);
                mips::sh(rdram, hit + HitRecord::owner, no_task);
                mips::sh(rdram, hit + HitRecord::kind, 0);
                mips::sh(rdram, hit + HitRecord::amount,
                         mips::trunc_u_s(f * image(rdram, K::hit_scale), image(rdram, K::hit_scale + 4)) & 0xFFFF);
                mips::sw(rdram, hit + HitRecord::detail, 0);
                support::call(rdram, ctx, func_80035CAC, {ahead, task_msg_hit, hit});
            }
        }
        report_crash(own);
    }
};

}  // namespace

// Takes the block's address in a0 and the time step as float bits in a1. Manoeuvre, ground and
// area may each write aim_point, the later one winning; speed and steering then use the outcome,
// and the move uses the new heading.
void ovl0_func_800E9F18(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue(routine);
    const gpr block = support::checked(routine, ctx->r[mips::a0], B::size);
    const gpr step = ctx->r[mips::a1];
    support::Frame frame(rdram, ctx, FlightFrame::size, FlightFrame::ra);
    const gpr own = mips::lhu(rdram, block + B::own_handle);
    const gpr body = support::checked(routine, support::call(rdram, ctx, func_8003752C, {own}), ObjectBody::size);
    const gpr m = block + B::motion_block;
    const Flight fl{rdram, ctx, frame, block, m, body, bits(step)};

    // 1. The target, or home when its task is gone.
    const std::uint32_t target = lo32(support::call(rdram, ctx, func_800613C4, {0})) & 0xFFFF;
    const gpr target_record =
        support::checked(routine, support::call(rdram, ctx, func_8003750C, {target}), GameTaskRecord::size);
    const bool live = (mips::lhu(rdram, target_record + GameTaskRecord::flags) & task_flag_destroyed) == 0;
    gpr target_frame = m + M::home_point;
    if (live) {
        target_frame = support::checked(routine, support::call(rdram, ctx, func_80061320, {0}), ObjectBody::size);
        store3(rdram, m + M::target_point, load3(rdram, target_frame + ObjectBody::position));
    } else {
        store3(rdram, m + M::target_point, load3(rdram, m + M::home_point));
    }

    // 2.-4. Sense, choose and manoeuvre.
    support::call(rdram, ctx, ovl0_func_800E8CB0, {block, step});
    const std::uint32_t code =
        lo32(support::call(rdram, ctx, ovl0_func_800E97F4,
                           {block, step, frame.slot(FlightFrame::pitch), frame.slot(FlightFrame::yaw)}));
    fl.manoeuvre(code);

    // 5. Pull up near the ground.
    const V3 at = fl.position();
    const float ground = ground_height(rdram, ctx, func_8005C7E0, at.x, at.z, 0);
    // y grows downward, so this asks whether the ground is within the margin below: ground 0,
    // margin 30 and y -20 pass. With a depth of 50 the aim is then y -50, straight above the body.
    if (ground <= at.y + image(rdram, K::ground_margin)) {
        store3(rdram, m + M::aim_point, {at.x, ground - image(rdram, K::pull_up_depth), at.z});
        fl.set(M::turn_rate_now, image(rdram, K::pull_up_turn_rate));
    }

    // 6.-9. Area, pursuit, speed, steering.
    fl.area();
    const float turn_scale = fl.pursue(live, target_frame);
    fl.speed();
    fl.steer(turn_scale);

    // 10. Move.
    const V3 velocity = scale(fl.forward(), fl.get(M::flight_speed));
    store3(rdram, body + ObjectBody::velocity, velocity);
    const V3 p = fl.position();
    store3(rdram, body + ObjectBody::position,
           {p.x + velocity.x * fl.dt, p.y + velocity.y * fl.dt, p.z + velocity.z * fl.dt});

    // 11.-12. Level the wings; report a crash or a touch.
    fl.level_wings();
    fl.contact(ground, own);
}
