// One frame of path following: the wait on the mission's variables, the
// speed ramp, the advance along the node and into the next one, the body
// placed on the curve with its axes, tilt, radial offset, kick, sway and
// pitch manoeuvre, the node's events, and the ground.
#include "mission_motion/mission_motion.h"

#include "assets/assets.h"
#include "collision/collision.h"
#include "common/routine_support.h"
#include "ground/ground.h"
#include "level_objects/mission_variables.h"
#include "math/math.h"
#include "mission_motion/motion_support.h"
#include "records/assets.h"
#include "records/camera.h"
#include "records/game_tasks.h"
#include "records/ground.h"
#include "records/level.h"
#include "tasks/tasks.h"

using mips::gpr;
using mips::lo32;
using namespace translated::records;
namespace support = translated::support;
namespace vars = translated::level_objects;
using namespace translated::mission_motion;
using B = MissionObjectBlock;
using PM = PathMotion;
using K = PathFollowData;

namespace {

constexpr const char* follow_name = "ovl0_func_800E5C24";

// The frame: the callees' words (seven for the curve routine), a matrix, a
// quaternion, vectors, the ground sample and the hit.
constexpr std::int32_t follow_frame_size = 0xE0;
// Slots are byte offsets into the stack frame and must not overlap. The matrix ends at 0x20 + 48 =
// 0x50, where the quaternion starts, and that ends at 0x60, where vec_a starts.
constexpr std::int32_t matrix_slot = 0x20;   // 48 bytes
constexpr std::int32_t quat_slot = 0x50;     // 16
// The helpers reuse vec_a to vec_c and the quaternion as scratch, so a value left there by one
// step is gone after the next. vec_d is kept apart because it holds the old curve position across
// held(), ramp() and advance().
constexpr std::int32_t vec_a_slot = 0x60;    // 12 each
constexpr std::int32_t vec_b_slot = 0x6C;
constexpr std::int32_t vec_c_slot = 0x78;
constexpr std::int32_t vec_d_slot = 0x84;
constexpr std::int32_t sample_slot = 0x90;   // GroundSample
constexpr std::int32_t hit_slot = 0xA8;      // HitRecord
constexpr std::int32_t report_slot = 0xB4;   // MotionReport
constexpr std::int32_t follow_ra_slot = 0xDC;

// What the helpers share for one frame. It holds the stack frame by reference, so a Step must not
// outlive the call of ovl0_func_800E5C24 that made it.
struct Step {
    std::uint8_t* rdram;
    RegisterContext* ctx;
    support::Frame& frame;
    gpr block, m, body;

    // Takes the address of a constant, not its value: the K:: names passed here are locations read
    // through image().
    float k(std::uint32_t at) const { return image(rdram, at); }
    gpr call(GeneratedFunction* fn, std::initializer_list<gpr> args) const { return support::call(rdram, ctx, fn, args); }
    // Reads the float result register of the call just made. Another call in between may overwrite
    // it, so use it at once.
    float f0() const { return mips::fpr_s(ctx, 0); }
    float fcall(GeneratedFunction* fn, float x) const { return support::call_float(rdram, ctx, fn, x); }
    void set(gpr at, float x, float y, float z) const {
        sf(rdram, at, x);
        sf(rdram, at + 4, y);
        sf(rdram, at + 8, z);
    }
    // The receiver is the object's own handle: the follower posts its messages to itself.
    void send(std::uint32_t message, gpr record) const {
        call(func_80035CAC, {mips::lhu(rdram, block + B::own_handle), message, record});
    }
    // Fills in the kind and nothing else. A kind that carries a value needs that value written
    // into the report slot first, as ramp() does with the speed.
    void report(std::uint32_t kind) const {
        const gpr r = frame.slot(report_slot);
        mips::sb(rdram, r + MotionReport::kind, kind);
        send(task_msg_motion_report, r);
    }
    // Read afresh from the motion block on each call, because advance() replaces the path in
    // mid-frame.
    gpr path() const { return support::checked(follow_name, mips::lw(rdram, m + PM::path), PathRecord::local_events_offset + 4); }
    // Both body axes turned by q.
    void turn_axes(gpr q) const {
        // Source and destination are the same vector, so the axis is replaced in place. Turning
        // both axes by one rotation keeps the angle between them.
        call(func_8001721C, {q, body + ObjectBody::up, body + ObjectBody::up});
        call(func_8001721C, {q, body + ObjectBody::forward, body + ObjectBody::forward});
    }
    // The caller pairs the routine with its sample: func_8005C7E0 gets 0 when just the height is
    // wanted, func_8005CBD0 gets a sample whose normal is read afterwards.
    float ground(float x, float z, gpr sample, GeneratedFunction* fn) const {
        return ground_height(rdram, ctx, fn, x, z, sample);
    }
};

// The wait: true while the object is held at its param.
bool held(const Step& s, float dt) {
    std::uint8_t* rdram = s.rdram;
    const gpr m = s.m;
    float time = lf(rdram, m + PM::hold_time);
    const std::uint32_t byte_var = mips::lbu(rdram, m + PM::hold_byte_var);
    const std::uint32_t word_var = mips::lbu(rdram, m + PM::hold_word_var);
    // With no time and no variable selected there is no hold, and leaving here also keeps the
    // hold_over report from being sent on ordinary frames.
    if (time == 0.0f && byte_var == 0 && word_var == 0) return false;
    bool waits = false;
    if (time > 0.0f) {
        // With 0.05 left and a dt of 0.03, this frame stores 0.02 and waits. The next one reaches
        // -0.01, stores 0 and lets the object go, dropping the leftover 0.01.
        time -= dt;
        if (time > 0.0f) {
            waits = true;
        } else {
            time = 0.0f;
        }
        sf(rdram, m + PM::hold_time, time);
    }
    // Selector 0 means no variable to wait for. The byte has to equal its value exactly, whereas
    // the word below has to reach its value or pass it: with a value of 5, a word of 4 holds and 5
    // or 6 releases. One unmet condition is enough to hold.
    if (byte_var != 0 && vars::mission_byte(rdram, follow_name, byte_var) != mips::lbu(rdram, m + PM::hold_byte_value))
        waits = true;
    if (word_var != 0 && vars::mission_word(rdram, follow_name, word_var) <
                             static_cast<std::int32_t>(lo32(mips::lw(rdram, m + PM::hold_word_value))))
        waits = true;
    if (!waits && (mips::lhu(rdram, s.block + B::object_flags) & ObjectFlags::report_hold) != 0) {
        // Clearing the selectors makes the next call leave at the first test, so a hold is
        // reported once. Without report_hold they stay set, the variables are tested again next
        // frame, and the object stops again if they no longer satisfy the test.
        mips::sb(rdram, m + PM::hold_word_var, 0);
        mips::sb(rdram, m + PM::hold_byte_var, 0);
        s.report(MotionReport::hold_over);
    }
    return waits;
}

// Moves the speed from speed_from to speed_to along a sine curve while speed_blend grows with
// time, and keeps param_rate in step with it.
void ramp(const Step& s, float dt) {
    std::uint8_t* rdram = s.rdram;
    const gpr m = s.m;
    const float to = lf(rdram, m + PM::speed_to);
    // Exact equality ends the ramp. It works because the last step stores speed_to itself instead
    // of a computed value close to it.
    if (lf(rdram, m + PM::speed) == to) return;
    const float blend = lf(rdram, m + PM::speed_blend) + dt * lf(rdram, m + PM::speed_blend_rate);
    sf(rdram, m + PM::speed_blend, blend);
    float speed = to;
    if (!(blend >= s.k(K::ramp_end))) {
        speed = lf(rdram, m + PM::speed_from) +
                lf(rdram, m + PM::speed_delta) *
                    s.fcall(func_8002B2E0, s.k(K::ramp_sine_scale) * (blend * s.k(K::ramp_phase_scale)));
    }
    sf(rdram, m + PM::speed, speed);
    // The parameter measures progress over the node, so its rate is speed over length: a speed of
    // 50 on a node 200 long gives 0.25 per unit of time. Whatever changes the speed or the path
    // has to renew this, and advance() does so for a new node.
    sf(rdram, m + PM::param_rate, speed / lf(rdram, s.path() + PathRecord::length));
    if ((mips::lhu(rdram, s.block + B::object_flags) & ObjectFlags::report_speed) != 0) {
        // The speed goes into the slot before report(), which sends the record straight away. This
        // happens on each frame of the ramp, the last included.
        sf(rdram, s.frame.slot(report_slot) + MotionReport::speed, speed);
        s.report(MotionReport::ramp_speed);
    }
}

// The advance; false when the path has ended.
bool advance(const Step& s, float dt) {
    std::uint8_t* rdram = s.rdram;
    const gpr m = s.m;
    float param = lf(rdram, m + PM::param) + dt * lf(rdram, m + PM::param_rate);
    sf(rdram, m + PM::param, param);
    const float end = s.k(K::node_end);
    // A parameter exactly at the end still belongs to this node; the change comes once it is
    // beyond.
    if (!(param > end)) return true;
    mips::sw(rdram, m + PM::lap_count, mips::addu(mips::lw(rdram, m + PM::lap_count), 1));
    // The node being left is kept here because its end actions are read from it. They run before
    // the next node is asked for, so they also happen when the path ends. A variable number of 0
    // means no action.
    const gpr old = s.path();
    if (mips::lw(rdram, old + PathRecord::end_word_var) != 0)
        vars::add_mission_word(rdram, follow_name, mips::lw(rdram, old + PathRecord::end_word_var),
                               mips::lw(rdram, old + PathRecord::end_word_amount));
    if (mips::lw(rdram, old + PathRecord::end_byte_var) != 0)
        vars::set_mission_byte(rdram, follow_name, mips::lw(rdram, old + PathRecord::end_byte_var),
                               static_cast<std::uint8_t>(mips::lw(rdram, old + PathRecord::end_byte_value)));
    if (s.call(ovl0_func_800E4D80, {s.block, m}) == 0) {
        // The path has ended: removal is requested and the caller returns at once, so the body
        // keeps last frame's position and axes.
        mips::sb(rdram, s.block + B::remove_request, 1);
        return false;
    }
    const gpr next = support::checked(follow_name, mips::lw(rdram, m + PM::next_path), PathRecord::local_events_offset + 4);
    // param_rate still holds the old node's rate and must not be overwritten before the division
    // below. With an end of 1, a parameter of 1.1, an old rate of 0.5, a speed of 50 and a new
    // length of 200, the overshoot is 0.1 / 0.5 = 0.2 of time, and the new parameter is 0.2 * 0.25
    // = 0.05. One call enters one node at most; a parameter still beyond the end moves on next
    // frame.
    const float speed = lf(rdram, m + PM::speed);
    const float length = lf(rdram, next + PathRecord::length);
    // The overshoot is carried into the new node as time.
    param = ((param - end) / lf(rdram, m + PM::param_rate)) * (speed / length);
    sf(rdram, m + PM::param, param);
    mips::sw(rdram, m + PM::path, next);
    mips::sw(rdram, m + PM::next_path, 0);
    sf(rdram, m + PM::param_rate, speed / length);
    // The motion block keeps its own copy of the point range, with points_end one past the last
    // point. The three fields must change together with the path.
    const gpr count = mips::lw(rdram, next + PathRecord::point_count);
    const gpr points = mips::lw(rdram, next + PathRecord::points);
    mips::sw(rdram, m + PM::point_count, count);
    mips::sw(rdram, m + PM::points, points);
    mips::sw(rdram, m + PM::points_end, mips::addu(points, mips::sx32(lo32(count) * PathRecord::point_size)));
    // The placement would clear the bank, which goes on across nodes.
    const gpr bank = mips::lw(rdram, m + PM::bank);
    support::call(rdram, s.ctx, func_8005ACF4, {m, next + PathRecord::curve_offset, m + PM::curve_position, m + PM::pitch},
                  {support::float_gpr(param)});
    mips::sw(rdram, m + PM::bank, bank);
    const gpr record = s.call(func_8003750C, {mips::lhu(rdram, s.block + B::own_handle)});
    // A zero record or a zero instance skips the flag change, and the node change goes on without
    // it.
    if (record != 0) {
        const gpr instance = mips::lw(rdram, support::checked(follow_name, record, GameTaskRecord::size) + GameTaskRecord::instance);
        if (instance != 0) {
            const gpr flags = support::checked(follow_name, instance, ModelInstance::flags + 2) + ModelInstance::flags;
            mips::sh(rdram, flags, mips::lhu(rdram, flags) & ~K::instance_flags_cleared & 0xFFFF);
        }
    }
    // Index and position belong together: event() trusts next_event_param to be the position of
    // entry event_index in the current path.
    mips::sw(rdram, m + PM::event_index, 0);
    sf(rdram, m + PM::next_event_param, first_event(rdram, follow_name, next, K::first_event_none));
    return true;
}

// The node's next event when its position is passed; true for a text report.
bool event(const Step& s) {
    std::uint8_t* rdram = s.rdram;
    const gpr m = s.m;
    // One event at most is handled per call. If two positions are passed in the same frame, the
    // second waits for the next frame.
    if (!(lf(rdram, m + PM::param) >= lf(rdram, m + PM::next_event_param))) return false;
    const gpr path = s.path();
    const std::uint32_t index = lo32(mips::lw(rdram, m + PM::event_index));
    const gpr entry = support::checked(follow_name, mips::lw(rdram, path + PathRecord::events) + PathEventEntry::size * index,
                                       PathEventEntry::size);
    const std::uint32_t local = mips::lhu(rdram, entry + PathEventEntry::local_event);
    // The table of local events is found by an offset relative to the path record. An event goes
    // through two tables: its local number picks a 4-byte entry whose second halfword is the
    // global number, and that picks a pointer in the level's placed records. Local 3 is read at
    // locals + 12 + 2, and global 7 at table + 28.
    const gpr locals = path + PathRecord::local_events_base + mips::lw(rdram, path + PathRecord::local_events_offset);
    const gpr local_entry = support::checked(follow_name, locals + 4 * local, 4);
    const std::uint32_t global = mips::lhu(rdram, local_entry + 2);
    const gpr level = support::checked(follow_name, mips::lw(rdram, mips::addr(ObjectGrid::at(ObjectGrid::level))),
                                       LevelFile::placed_records + 4);
    const gpr table = mips::lw(rdram, level + LevelFile::placed_records);
    const gpr record = mips::lw(rdram, support::checked(follow_name, table + 4 * global, 4));
    const bool text = s.call(ovl0_func_800E57C8, {s.block, record}) != 0;
    // The step to the next entry uses the index read before the event was handled, and the
    // position is renewed with it. After the last entry the position becomes the event_after_last
    // constant.
    const std::uint32_t next = index + 1;
    mips::sw(rdram, m + PM::event_index, next);
    float position = s.k(K::event_after_last);
    if (next < lo32(mips::lw(rdram, path + PathRecord::event_count)))
        position = lf(rdram, support::checked(follow_name, mips::lw(rdram, path + PathRecord::events) + PathEventEntry::size * next,
                                             PathEventEntry::size) + PathEventEntry::position);
    sf(rdram, m + PM::next_event_param, position);
    return text;
}

// Rebuilds both body axes from the curve's angles, so turns added later in a frame by tilt, sway,
// loop or ground alignment do not pile up. Rotations do not commute: bank, pitch, heading is the
// order that gives the pose.
void axes(const Step& s) {
    std::uint8_t* rdram = s.rdram;
    const gpr mat = s.frame.slot(matrix_slot);
    s.call(func_80018240, {mat, mips::lw(rdram, s.m + PM::bank)});
    s.call(func_80017EDC, {mat, mips::lw(rdram, s.m + PM::pitch)});
    s.call(func_80017F78, {mat, mips::lw(rdram, s.m + PM::heading)});
    for (std::uint32_t i = 0; i < 3; ++i) {
        // The matrix is nine consecutive floats. Elements 1, 4 and 7 give the up axis, and 2, 5
        // and 8 the forward axis.
        mips::sw(rdram, s.body + ObjectBody::up + 4 * i, mips::lw(rdram, mat + 4 * (3 * i + 1)));
        mips::sw(rdram, s.body + ObjectBody::forward + 4 * i, mips::lw(rdram, mat + 4 * (3 * i + 2)));
    }
}

// Turns the body about its side axis by an angle taken from the lean of its forward axis against
// tilt_reference. It needs the axes axes() has just written.
void tilt(const Step& s) {
    const gpr side = s.frame.slot(vec_a_slot), w = s.frame.slot(vec_b_slot), u = s.frame.slot(vec_c_slot);
    const gpr q = s.frame.slot(quat_slot);
    s.call(func_80013F98, {side, s.body + ObjectBody::up, s.body + ObjectBody::forward});
    s.call(func_80013F98, {w, mips::addr(K::tilt_reference), side});
    s.call(func_800188D0, {w});
    // Crossing side with w gives the reference direction with its part along side removed. Forward
    // is then measured within the plane of up and forward, where the turn about side takes place.
    s.call(func_80013F98, {u, side, w});
    s.call(func_800188D0, {u});
    s.call(func_80018960, {s.body + ObjectBody::forward, u});
    const float a = s.fcall(func_80016CE0, s.f0()) * s.k(K::tilt_scale);
    s.call(func_800184C0, {q, side, support::float_gpr(a)});
    s.turn_axes(q);
}

// Writes the position whole from the curve point, so offsets that kick() and the sway add
// afterwards last one frame. It has to follow axes(), since the radial offset turns about the
// forward axis.
void place(const Step& s) {
    std::uint8_t* rdram = s.rdram;
    const gpr m = s.m;
    const gpr position = s.body + ObjectBody::position;
    const float offset = lf(rdram, m + PM::radial_offset);
    if (offset > 0.0f) {
        const gpr v = s.frame.slot(vec_a_slot), q = s.frame.slot(quat_slot), out = s.frame.slot(vec_b_slot);
        // The offset starts straight along y and is then turned by the negated radial angle. An
        // offset of zero or below takes the plain copy instead.
        s.set(v, 0.0f, s.k(K::radial_scale) * offset, 0.0f);
        s.call(func_800184C0, {q, s.body + ObjectBody::forward, support::float_gpr(-lf(rdram, m + PM::radial_angle))});
        s.call(func_8001721C, {q, v, out});
        for (std::uint32_t i = 0; i < 3; ++i)
            sf(rdram, position + 4 * i, lf(rdram, m + PM::curve_position + 4 * i) + lf(rdram, out + 4 * i));
    } else {
        for (std::uint32_t i = 0; i < 3; ++i)
            mips::sw(rdram, position + 4 * i, mips::lw(rdram, m + PM::curve_position + 4 * i));
    }
}

// A passing displacement on top of the position from place(). Its size follows a cosine of the
// elapsed kick time, and a strength of zero or less means no kick is running.
void kick(const Step& s, float dt) {
    std::uint8_t* rdram = s.rdram;
    const gpr m = s.m;
    const float strength = lf(rdram, m + PM::kick_strength);
    if (!(strength > 0.0f)) return;
    const float time = lf(rdram, m + PM::kick_time) + dt * lf(rdram, m + PM::kick_rate);
    sf(rdram, m + PM::kick_time, time);
    const float end = s.k(K::kick_end);
    if (!(time < end)) {
        // Zero strength marks the kick as over. The finishing frame adds no displacement, so the
        // body is back where place() put it.
        sf(rdram, m + PM::kick_strength, 0.0f);
        return;
    }
    const float h = -strength * (end - s.k(K::kick_half) * (s.fcall(func_80025000, 2 * time * s.k(K::kick_angle_scale)) + end));
    const gpr v = s.frame.slot(vec_a_slot), q = s.frame.slot(quat_slot), out = s.frame.slot(vec_b_slot);
    s.set(v, 0.0f, h, 0.0f);
    s.call(func_800184C0, {q, s.body + ObjectBody::forward, mips::lw(rdram, m + PM::kick_angle)});
    s.call(func_8001721C, {q, v, out});
    const gpr position = s.body + ObjectBody::position;
    for (std::uint32_t i = 0; i < 3; ++i) sf(rdram, position + 4 * i, lf(rdram, position + 4 * i) + lf(rdram, out + 4 * i));
    // The ground is sampled under the displaced position, so the addition above has to come first.
    const float ground = s.ground(lf(rdram, position), lf(rdram, position + 8), 0, func_8005C7E0);
    if (lf(rdram, position + 4) > ground) {
        // The kick lifted the body off the ground: it hits itself.
        const gpr hit = s.frame.slot(hit_slot);
        // The hit names no sending task. Nothing here ends the kick, so the message can go out on
        // several frames of the same kick.
        mips::sh(rdram, hit + HitRecord::sender, no_task);
        mips::sh(rdram, hit + HitRecord::owner, no_task);
        mips::sh(rdram, hit + HitRecord::kind, motion_hit_kind);
        mips::sh(rdram, hit + HitRecord::amount, no_task);
        mips::sw(rdram, hit + HitRecord::detail, 0);
        s.send(task_msg_hit, hit);
    }
}

// Runs the pitch manoeuvre. A positive rate takes the angle up to loop_limit, a negative one
// brings it back to 0, and at either stop the rate becomes 0. Stopped at the limit, the angle
// stays and the body is pitched again each frame; back at 0, the first test skips the work.
void loop(const Step& s, float dt) {
    std::uint8_t* rdram = s.rdram;
    const gpr m = s.m;
    float angle = lf(rdram, m + PM::loop_angle);
    float rate = lf(rdram, m + PM::loop_rate);
    if (angle == 0.0f && rate == 0.0f) return;
    if (rate > 0.0f) {
        angle += rate * dt;
        if (angle > s.k(K::loop_limit)) {
            angle = s.k(K::loop_limit);
            rate = 0.0f;
        }
    } else if (rate < 0.0f) {
        angle += rate * dt;
        if (angle < 0.0f) {
            angle = 0.0f;
            rate = 0.0f;
        }
    }
    sf(rdram, m + PM::loop_angle, angle);
    sf(rdram, m + PM::loop_rate, rate);
    const gpr side = s.frame.slot(vec_a_slot), q = s.frame.slot(quat_slot);
    // The side axis is taken anew because the tilt and the sway may have turned the body since
    // axes().
    s.call(func_80013F98, {side, s.body + ObjectBody::up, s.body + ObjectBody::forward});
    float a;
    // The arc cosine of a cosine folds the angle into half a turn: a three-quarter turn going in
    // comes out as a quarter turn. A non-zero node_variant reverses the direction and uses its own
    // pair of constants.
    if (mips::lw(rdram, s.path() + PathRecord::node_variant) != 0) {
        a = -(s.fcall(func_80017DE4, s.fcall(func_80025000, angle * s.k(K::variant_loop_cos_scale))) *
              s.k(K::variant_loop_acos_scale));
    } else {
        a = s.fcall(func_80017DE4, s.fcall(func_80025000, angle * s.k(K::loop_cos_scale))) * s.k(K::loop_acos_scale);
    }
    a *= s.k(K::loop_scale);
    s.call(func_800184C0, {q, side, support::float_gpr(a)});
    s.turn_axes(q);
}

// Works in two stages: ground_normal, kept between frames, follows the sampled normal at a limited
// rate, and then the body's up axis is turned onto it. k selects which set of constants applies.
void align(const Step& s, const K::Alignment& k, gpr normal, float dt) {
    std::uint8_t* rdram = s.rdram;
    const gpr m = s.m;
    const gpr smoothed = m + PM::ground_normal;
    const gpr axis = s.frame.slot(vec_a_slot), q = s.frame.slot(quat_slot);
    // The arc cosine of this product is an angle only if both vectors have unit length.
    s.call(func_80018960, {smoothed, normal});
    float a = s.fcall(func_80017DE4, s.f0()) * s.k(k.normal_angle_scale);
    if (a > s.k(k.normal_limit)) {
        // From here a is the turn for this frame, no longer the measured angle: a normal_step of 2
        // and a dt of 0.03 give 0.06. Within normal_limit the sampled normal is copied outright,
        // which ends the approach exactly on it.
        a = dt * s.k(k.normal_step);
        s.call(func_80013F98, {axis, smoothed, normal});
        s.call(func_800183D4, {q, axis, support::float_gpr(a)});
        s.call(func_8001721C, {q, smoothed, smoothed});
    } else {
        for (std::uint32_t i = 0; i < 3; ++i) mips::sw(rdram, smoothed + 4 * i, mips::lw(rdram, normal + 4 * i));
    }
    s.call(func_80018960, {s.body + ObjectBody::up, smoothed});
    const float b = s.fcall(func_80017DE4, s.f0()) * s.k(k.axes_angle_scale);
    // The whole angle b is turned at once, because the smoothing above already limits the rate.
    // Below the limit the turn is skipped; the two vectors are then almost parallel and their
    // cross product gives hardly any axis.
    if (b > s.k(k.axes_limit)) {
        s.call(func_80013F98, {axis, s.body + ObjectBody::up, smoothed});
        s.call(func_800183D4, {q, axis, support::float_gpr(b)});
        s.turn_axes(q);
    }
}

// Runs last, so with ground_height set its y replaces whatever the curve, kick and sway produced.
// With ground_align alone the height is left as it is and the axes are turned.
void ground(const Step& s, float dt) {
    std::uint8_t* rdram = s.rdram;
    const std::uint32_t flags = mips::lhu(rdram, s.block + B::object_flags);
    const bool height = (flags & ObjectFlags::ground_height) != 0, aligned = (flags & ObjectFlags::ground_align) != 0;
    if (!height && !aligned) return;
    const gpr position = s.body + ObjectBody::position;
    const float x = lf(rdram, position), z = lf(rdram, position + 8);
    const float clearance = lf(rdram, s.m + PM::ground_clearance);
    if (!aligned) {
        sf(rdram, position + 4, s.ground(x, z, 0, func_8005C7E0) - s.k(K::clearance_scale) * clearance);
        return;
    }
    const gpr sample = s.frame.slot(sample_slot);
    const float h = s.ground(x, z, sample, func_8005CBD0);
    if (height) sf(rdram, position + 4, h - s.k(K::aligned_clearance_scale) * clearance);
    align(s, height ? K::with_height : K::alone, sample + GroundSample::normal, dt);
}

}  // namespace

// Takes the object block in a0 and the frame time, as float bits, in a1. The order is binding: the
// curve point comes first, then the axes, then the position that depends on them, then the
// displacements and turns on top, and the ground last.
void ovl0_func_800E5C24(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue(follow_name);
    const gpr block = support::checked(follow_name, ctx->r[mips::a0], B::size);
    const float dt = bits(ctx->r[mips::a1]);
    const gpr m = block + B::motion_block;
    support::Frame frame(rdram, ctx, follow_frame_size, follow_ra_slot);
    const gpr body = support::checked(
        follow_name, support::call(rdram, ctx, func_8003752C, {mips::lhu(rdram, block + B::own_handle)}), ObjectBody::size);
    const Step s{rdram, ctx, frame, block, m, body};
    const gpr old = frame.slot(vec_d_slot);
    // Saved before advance(), which hands curve_position to the curve routine on a node change.
    // The velocity below needs last frame's point.
    for (std::uint32_t i = 0; i < 3; ++i) mips::sw(rdram, old + 4 * i, mips::lw(rdram, m + PM::curve_position + 4 * i));

    const bool waits = held(s, dt);
    if (!waits) {
        ramp(s, dt);
        if (!advance(s, dt)) return;
    }
    // Fetched after advance(), so a node entered in this frame is the one evaluated. A held object
    // also gets here and is placed again at its unchanged parameter.
    const gpr path = s.path();
    support::call(rdram, ctx, func_8005A480, {m, path + PathRecord::curve_offset, m + PM::curve_position, m + PM::pitch},
                  {mips::lw(rdram, m + PM::bank_gain), support::float_gpr(s.k(K::curve_second)), mips::lw(rdram, m + PM::param)});
    // Velocity is the curve point's movement over dt: from 10 to 10.5 in 0.05 gives 10. dt must
    // not be zero. Radial offset, kick and sway are not part of it, and across a node change it
    // spans both nodes.
    for (std::uint32_t i = 0; i < 3; ++i)
        sf(rdram, body + ObjectBody::velocity + 4 * i,
           (lf(rdram, m + PM::curve_position + 4 * i) - lf(rdram, old + 4 * i)) / dt);
    axes(s);
    if ((mips::lhu(rdram, block + B::object_flags) & ObjectFlags::tilt) != 0) tilt(s);
    const bool text = event(s);
    place(s);
    kick(s, dt);
    // Comes after velocity, axes and position are set, as the sway reads the first two and adds to
    // the third. A held object gets no sway.
    if (!waits) support::call(rdram, ctx, ovl0_func_800E4FCC, {block, m, body, support::float_gpr(dt)});
    loop(s, dt);
    if (text) {
        // A text event sends a fixed record instead of the report slot, and the ground step is
        // left out for this frame.
        s.send(task_msg_motion_report, mips::addr(MotionReport::text_block));
        return;
    }
    ground(s, dt);
}
