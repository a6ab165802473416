// How handlers and script primitives drive an object's motion: entering and
// leaving the modes, the parameters of a running mode, the speed, the option
// bits, a sideways kick of a path follower and the sweep test of the next
// step. None of them moves the body for a frame.
#include "mission_motion/mission_motion.h"

#include "assets/assets.h"
#include "collision/collision.h"
#include "common/routine_support.h"
#include "mission_motion/motion_support.h"
#include "math/math.h"
#include "records/game_tasks.h"
#include "records/camera.h"
#include "shots/shots.h"
#include "tasks/tasks.h"

using mips::gpr;
using mips::lo32;
using namespace translated::records;
namespace support = translated::support;
using namespace translated::mission_motion;
using B = MissionObjectBlock;
using PM = PathMotion;
using WM = WanderMotion;
using K = MotionSetupData;

namespace {

// Reads a0 at the moment of the call, so an entry must use it before a callee is given its own a0.
gpr block_of(const char* routine, RegisterContext* ctx) {
    return support::checked(routine, ctx->r[mips::a0], B::size);
}
std::uint32_t mode_of(std::uint8_t* rdram, gpr block) { return mips::lbu(rdram, block + B::motion_mode); }
// The modes share this one place in the block: path, wander and pursuit offsets are all added to
// the same address. A field means something only while the mode byte names its record, which is
// why the setters below test the mode before they write.
gpr motion(gpr block) { return block + B::motion_block; }

// The body is looked up from the block's own handle on each use and not kept. The call loads a0
// with that handle and leaves the body's address in v0, so callers save their register arguments
// before it and set their result after it.
gpr body_of(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, gpr block) {
    const gpr body = support::call(rdram, ctx, func_8003752C, {mips::lhu(rdram, block + B::own_handle)});
    return support::checked(routine, body, ObjectBody::size);
}

// The two mode-1 entries share their first steps; the constants of the
// ground normal and of a node without events are each form's own.
struct PathEntryData {
    // These are addresses in the overlay's data, not the floats themselves; they are read through
    // image().
    std::uint32_t ground_normal_y, first_event_none;
};
constexpr PathEntryData full_entry{K::ground_normal_y, K::first_event_none};
constexpr PathEntryData short_entry{K::short_ground_normal_y, K::short_first_event_none};

// Fills the fields both path entries need and then hands the finished record to func_8005ACF4. It
// leaves no result of its own in v0, so each entry writes its 1 afterwards.
void enter_path(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, const PathEntryData& k,
                gpr block) {
    const gpr path = support::checked(routine, ctx->r[mips::a1], PathRecord::events + 4);
    const float speed = bits(ctx->r[mips::a2]);
    const float start_time = bits(ctx->r[mips::a3]);
    const gpr m = motion(block);
    mips::sb(rdram, block + B::motion_mode, MotionMode::path);
    mips::sw(rdram, m + PM::path, path);
    mips::sw(rdram, m + PM::next_path, 0);
    const gpr count = mips::lw(rdram, path + PathRecord::point_count);
    const gpr points = mips::lw(rdram, path + PathRecord::points);
    mips::sw(rdram, m + PM::point_count, count);
    mips::sw(rdram, m + PM::points, points);
    // One past the last point: with 5 points it is points + 5 * point_size. The product is cut to
    // 32 bits and sign-extended, the form addresses have in these registers.
    mips::sw(rdram, m + PM::points_end, mips::addu(points, mips::sx32(lo32(count) * PathRecord::point_size)));
    sf(rdram, m + PM::bank, 0.0f);
    sf(rdram, m + PM::heading, 0.0f);
    sf(rdram, m + PM::pitch, 0.0f);
    mips::sw(rdram, m + PM::lap_count, 0);
    // One constant does two jobs: it is the y of the starting ground normal (0, end, 0) and the
    // largest curve parameter accepted for the start time below.
    const float end = image(rdram, k.ground_normal_y);
    sf(rdram, m + PM::ground_normal, 0.0f);
    sf(rdram, m + PM::ground_normal + 4, end);
    sf(rdram, m + PM::ground_normal + 8, 0.0f);
    sf(rdram, m + PM::speed, speed);
    // The target speed starts equal to the current one, so no difference is left over from an
    // earlier speed change.
    sf(rdram, m + PM::speed_to, speed);
    // A node of length 0 gives the infinite rate of the float division.
    const float rate = speed / lf(rdram, path + PathRecord::length);
    // The rate is curve parameter per unit of time, not distance. Speed 50 on a node of length 200
    // gives 0.25, and a start time of 2 then puts param at 0.5. Whoever changes the speed must
    // derive this again.
    sf(rdram, m + PM::param_rate, rate);
    sf(rdram, m + PM::hold_time, 0.0f);
    mips::sb(rdram, m + PM::hold_word_var, 0);
    mips::sb(rdram, m + PM::hold_byte_var, 0);
    // A start beyond the end begins again at the curve's beginning.
    float param = rate * start_time;
    // A param exactly at the end is kept; only a larger one goes back to 0. For a node of length
    // 0, a positive speed and start time give an infinite param, which this also turns into 0.
    if (param > end) param = 0.0f;
    sf(rdram, m + PM::param, param);
    // This position belongs to the event that event_index names, so the two are set as a pair:
    // index 0 and the first event's position.
    sf(rdram, m + PM::next_event_param, first_event(rdram, routine, path, k.first_event_none));
    mips::sw(rdram, m + PM::event_index, 0);
    sf(rdram, m + PM::ground_clearance, 0.0f);
    // The gain is copied as raw float bits. Stack arguments are counted from the caller's stack
    // pointer, so it is read before the frame below is opened.
    mips::sw(rdram, m + PM::bank_gain, support::stack_arg(rdram, ctx, 2));
    const gpr body = body_of(rdram, ctx, routine, block);
    support::Frame frame(rdram, ctx, 0x28, 0x24);
    // This call comes last because it receives the motion record itself along with the curve, the
    // body and param, and so must find the fields above already filled.
    support::call(rdram, ctx, func_8005ACF4, {m, path + PathRecord::curve_offset, body, m + PM::pitch}, {fb(param)});
}

// The twins of modes 2 and 3.
void enter_wander(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, std::uint32_t mode) {
    // All four arguments are taken into locals first, as body_of reuses the argument registers.
    const gpr block = block_of(routine, ctx);
    const gpr area = ctx->r[mips::a1];
    const gpr speed = ctx->r[mips::a2];
    const gpr turn = ctx->r[mips::a3];
    mips::sb(rdram, block + B::motion_mode, mode);
    const gpr m = motion(block);
    const gpr body = body_of(rdram, ctx, routine, block);
    // The wish direction starts as the body's present forward vector, copied word for word, so the
    // object carries on straight ahead and has nothing to turn towards yet.
    for (std::uint32_t i = 0; i < 3; ++i)
        mips::sw(rdram, m + WM::desired_direction + 4 * i, mips::lw(rdram, body + ObjectBody::forward + 4 * i));
    sf(rdram, m + WM::turn_timer, 0.0f);
    // One argument fills both turn rates, the one for wandering and the one for returning.
    mips::sw(rdram, m + WM::wander_turn_rate, turn);
    mips::sw(rdram, m + WM::return_turn_rate, turn);
    mips::sw(rdram, m + WM::wander_speed, speed);
    mips::sw(rdram, m + WM::wander_area, area);
    mips::sb(rdram, m + WM::turn_done, 0);
    mips::sb(rdram, m + WM::turning, 0);
    // With these at 0.0 no random turns are configured. Entering the mode again wipes them too, so
    // set_random_turns has to come after the entry, not before it.
    for (std::uint32_t f : {WM::turn_interval_spread, WM::turn_interval_base, WM::turn_angle_spread,
                            WM::turn_angle_base, WM::random_turn_rate})
        sf(rdram, m + f, 0.0f);
    ctx->r[mips::v0] = 1;
}

// Each twin accepts only its own mode. In any other mode these offsets could fall on another
// record's fields, so nothing is written and v0 is 0.
void set_random_turns(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, std::uint32_t mode) {
    const gpr block = block_of(routine, ctx);
    if (mode_of(rdram, block) != mode) {
        ctx->r[mips::v0] = 0;
        return;
    }
    const gpr m = motion(block);
    // The timer restarts with the new settings, so time counted under the old interval is not
    // carried over.
    sf(rdram, m + WM::turn_timer, 0.0f);
    mips::sw(rdram, m + WM::turn_interval_base, ctx->r[mips::a1]);
    mips::sw(rdram, m + WM::turn_interval_spread, ctx->r[mips::a2]);
    mips::sw(rdram, m + WM::turn_angle_base, ctx->r[mips::a3]);
    mips::sw(rdram, m + WM::turn_angle_spread, support::stack_arg(rdram, ctx, 0));
    mips::sw(rdram, m + WM::random_turn_rate, support::stack_arg(rdram, ctx, 1));
    ctx->r[mips::v0] = 1;
}

}  // namespace

void ovl0_func_800EAFFC(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800EAFFC");
    // Only the mode byte changes. The dispatcher then finds no routine for the block, and the
    // setters that test the mode stop writing. No result is put in v0.
    mips::sb(rdram, block_of("ovl0_func_800EAFFC", ctx) + B::motion_mode, MotionMode::none);
}

void ovl0_func_800EB004(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800EB004");
    static constexpr const char* routine = "ovl0_func_800EB004";
    const gpr block = block_of(routine, ctx);
    // Path and both radial values are saved before enter_path, whose calls reuse the argument
    // registers; path is needed again for the start point.
    const gpr path = ctx->r[mips::a1];
    const gpr radial_offset = support::stack_arg(rdram, ctx, 0);
    const gpr radial_angle = support::stack_arg(rdram, ctx, 1);
    enter_path(rdram, ctx, routine, full_entry, block);
    const gpr m = motion(block);
    for (std::uint32_t f : {PM::sway_direction_delta, PM::sway_amplitude_base, PM::sway_amplitude_override,
                            PM::sway_amplitude, PM::sway_amplitude_rate, PM::sway_swing_timer, PM::sway_direction,
                            PM::sway_direction_target, PM::sway_direction_timer, PM::sway_swing_delta})
        sf(rdram, m + f, 0.0f);
    sf(rdram, m + PM::sway_amplitude_time, image(rdram, K::sway_amplitude_time));
    sf(rdram, m + PM::sway_swing_step, image(rdram, K::sway_swing_step));
    sf(rdram, m + PM::sway_direction_step, image(rdram, K::sway_direction_step));
    // Swing and its target get the same value, so the sway begins settled, with no gap between
    // them to close.
    const float swing = image(rdram, K::sway_swing);
    sf(rdram, m + PM::sway_swing, swing);
    sf(rdram, m + PM::sway_swing_target, swing);
    {
        // The inner braces close this frame right after the call.
        support::Frame frame(rdram, ctx, 0x28, 0x24);
        support::call(rdram, ctx, func_800182CC, {m + PM::sway_turn, 2, fb(0.0f)});
    }
    for (std::uint32_t i = 0; i < 3; ++i) sf(rdram, m + PM::sway_last_motion + 4 * i, 0.0f);
    sf(rdram, m + PM::sway_fade_scale, 0.0f);
    mips::sw(rdram, m + PM::radial_offset, radial_offset);
    sf(rdram, m + PM::sway_max_turn, image(rdram, K::sway_max_turn));
    mips::sw(rdram, m + PM::radial_angle, radial_angle);
    // The position starts at the node's start point whatever start time was given; param alone
    // carries the time.
    for (std::uint32_t i = 0; i < 3; ++i)
        mips::sw(rdram, m + PM::curve_position + 4 * i, mips::lw(rdram, path + PathRecord::start + 4 * i));
    // A strength of 0.0 means that no kick is running. ovl0_func_800EB7B8 refuses to begin one
    // while this is nonzero, so a value left in the shared record would block it.
    sf(rdram, m + PM::kick_strength, 0.0f);
    sf(rdram, m + PM::loop_rate, 0.0f);
    sf(rdram, m + PM::loop_angle, 0.0f);
    ctx->r[mips::v0] = 1;
}

void ovl0_func_800EB1FC(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800EB1FC");
    static constexpr const char* routine = "ovl0_func_800EB1FC";
    const gpr block = block_of(routine, ctx);
    // The sway, radial and kick fields keep what the record held, so this form suits a block where
    // an earlier full entry has filled them.
    enter_path(rdram, ctx, routine, short_entry, block);
    sf(rdram, motion(block) + PM::loop_rate, 0.0f);
    sf(rdram, motion(block) + PM::loop_angle, 0.0f);
    ctx->r[mips::v0] = 1;
}

void ovl0_func_800EB3A4(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800EB3A4");
    enter_wander(rdram, ctx, "ovl0_func_800EB3A4", MotionMode::wander_centre);
}

void ovl0_func_800EB4A0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800EB4A0");
    enter_wander(rdram, ctx, "ovl0_func_800EB4A0", MotionMode::wander_box);
}

void ovl0_func_800EB33C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800EB33C");
    const gpr block = block_of("ovl0_func_800EB33C", ctx);
    if (mode_of(rdram, block) != MotionMode::path) {
        ctx->r[mips::v0] = 0;
        return;
    }
    const gpr m = motion(block);
    // Only the amplitude is scaled by a constant; the fade scale and largest turn are stored as
    // given. The full path entry overwrites all three, so this call must follow it.
    sf(rdram, m + PM::sway_amplitude_base, bits(ctx->r[mips::a1]) * image(rdram, K::sway_amplitude_scale));
    mips::sw(rdram, m + PM::sway_fade_scale, ctx->r[mips::a2]);
    mips::sw(rdram, m + PM::sway_max_turn, ctx->r[mips::a3]);
    ctx->r[mips::v0] = 1;
}

void ovl0_func_800EB37C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800EB37C");
    const gpr block = block_of("ovl0_func_800EB37C", ctx);
    float old = 0.0f;
    if (mode_of(rdram, block) == MotionMode::path) {
        const gpr at = motion(block) + PM::ground_clearance;
        // The old value is returned so that a caller can put it back later. A result of 0.0 does
        // not tell a zero clearance from a block outside path following, as v0 is 1 in both cases.
        old = lf(rdram, at);
        mips::sw(rdram, at, ctx->r[mips::a1]);
    }
    mips::set_fpr_s(ctx, 0, old);
    ctx->r[mips::v0] = 1;
}

void ovl0_func_800EB454(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800EB454");
    set_random_turns(rdram, ctx, "ovl0_func_800EB454", MotionMode::wander_centre);
}

void ovl0_func_800EB550(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800EB550");
    set_random_turns(rdram, ctx, "ovl0_func_800EB550", MotionMode::wander_box);
}

void ovl0_func_800EB640(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800EB640");
    const gpr block = block_of("ovl0_func_800EB640", ctx);
    if (mode_of(rdram, block) != MotionMode::path) {
        ctx->r[mips::v0] = 0;
        return;
    }
    const gpr m = motion(block);
    // Nothing is applied to the mission variables here; the values are only kept in the motion
    // record. Both variable numbers and the byte value are cut to 8 bits, so number 0x105 is kept
    // as 5, while the word value is kept whole.
    mips::sw(rdram, m + PM::hold_time, ctx->r[mips::a1]);
    mips::sb(rdram, m + PM::hold_byte_var, ctx->r[mips::a2]);
    mips::sb(rdram, m + PM::hold_byte_value, ctx->r[mips::a3]);
    mips::sb(rdram, m + PM::hold_word_var, support::stack_arg(rdram, ctx, 0));
    mips::sw(rdram, m + PM::hold_word_value, support::stack_arg(rdram, ctx, 1));
    ctx->r[mips::v0] = 1;
}

void ovl0_func_800EB67C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800EB67C");
    const gpr at = block_of("ovl0_func_800EB67C", ctx) + B::object_flags;
    // Bits are set first and cleared second, so a bit in both masks ends up clear. Flags 0x0005
    // with 0x0002 to set and 0x0004 to clear become 0x0003. With both masks 0 the call just reads
    // the flags.
    const std::uint32_t flags = (mips::lhu(rdram, at) | (lo32(ctx->r[mips::a1]) & 0xFFFF)) & ~lo32(ctx->r[mips::a2]) & 0xFFFF;
    mips::sh(rdram, at, flags);
    ctx->r[mips::v0] = flags;
}

void ovl0_func_800EB694(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800EB694");
    const gpr block = block_of("ovl0_func_800EB694", ctx);
    if (mode_of(rdram, block) == MotionMode::path) {
        // A zero rate stops the manoeuvre, and the angle goes to a constant from the data, where
        // the mode entries write 0.0. Outside path following nothing is written, yet v0 is still
        // 1.
        sf(rdram, motion(block) + PM::loop_rate, 0.0f);
        sf(rdram, motion(block) + PM::loop_angle, image(rdram, K::loop_angle));
    }
    ctx->r[mips::v0] = 1;
}

void ovl0_func_800EB6BC(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800EB6BC");
    static constexpr const char* routine = "ovl0_func_800EB6BC";
    const gpr block = block_of(routine, ctx);
    // The result is set before the mode test, so v0 is 1 even when the block is in another mode
    // and nothing changes.
    ctx->r[mips::v0] = 1;
    if (mode_of(rdram, block) != MotionMode::path) return;
    const gpr m = motion(block);
    const float speed = lf(rdram, m + PM::speed);
    const float floor = bits(ctx->r[mips::a2]);
    const float blend_time = bits(ctx->r[mips::a3]);
    // Only the low byte counts and only the value 1 means relative; 2 is treated as absolute.
    const bool relative = (lo32(support::stack_arg(rdram, ctx, 0)) & 0xFF) == 1;
    // With speed 40, a relative factor of 0.5 gives 20; a floor of 30 lifts that to 30, and the
    // delta becomes -10. The floor holds for absolute speeds too.
    float target = relative ? bits(ctx->r[mips::a1]) * speed : bits(ctx->r[mips::a1]);
    if (target < floor) target = floor;
    sf(rdram, m + PM::speed_to, target);
    sf(rdram, m + PM::speed_from, speed);
    const float delta = target - speed;
    sf(rdram, m + PM::speed_delta, delta);
    // When the target equals the present speed, the blend phase and its rate are left alone.
    if (delta == 0.0f) return;
    sf(rdram, m + PM::speed_blend, 0.0f);
    // Without a blend time the speed jumps at once, and param_rate must be derived again from it,
    // or the object would move along the curve at its old pace.
    if (blend_time <= 0.0f) {
        sf(rdram, m + PM::speed, target);
        const gpr path = support::checked(routine, mips::lw(rdram, m + PM::path), PathRecord::length + 4);
        sf(rdram, m + PM::param_rate, target / lf(rdram, path + PathRecord::length));
    } else {
        // The rate is chosen so that the whole phase passes in blend_time: a time of 2 covers half
        // of it per unit of time.
        sf(rdram, m + PM::speed_blend_rate, image(rdram, K::speed_blend_phase) / blend_time);
    }
}

void ovl0_func_800EB774(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800EB774");
    const gpr block = block_of("ovl0_func_800EB774", ctx);
    const std::uint32_t mode = mode_of(rdram, block);
    // Wandering objects have a speed in their record too, but it is not reported: 0.0 here does
    // not mean that the object stands still.
    float speed = 0.0f;
    if (mode == MotionMode::path) {
        speed = lf(rdram, motion(block) + PM::speed);
    } else if (mode == MotionMode::pursuit) {
        speed = lf(rdram, motion(block) + PursuitMotion::flight_speed);
    }
    mips::set_fpr_s(ctx, 0, speed);
}

void ovl0_func_800EB7B8(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800EB7B8");
    static constexpr const char* routine = "ovl0_func_800EB7B8";
    const gpr block = block_of(routine, ctx);
    const gpr m = motion(block);
    ctx->r[mips::v0] = 0;
    // The mode is tested first, so kick_strength is read only when the record really is a path
    // motion. A kick already running is not replaced or added to.
    if (mode_of(rdram, block) != MotionMode::path || lf(rdram, m + PM::kick_strength) != 0.0f) return;
    ctx->r[mips::v0] = 1;
    const gpr world = support::checked(routine, ctx->r[mips::a1], 12);
    const gpr body = body_of(rdram, ctx, routine, block);
    // The body's matrix, its inverse and the vector in the body's frame.
    support::Frame frame(rdram, ctx, 0x90, 0x8C);
    // Matrix and inverse have 0x30 bytes each and the local vector 12 bytes, ending at 0x84, below
    // the return address at 0x8C. A larger slot means moving the later ones.
    const gpr matrix = frame.slot(0x18);
    const gpr inverse = frame.slot(0x48);
    const gpr local = frame.slot(0x78);
    support::call(rdram, ctx, func_800513B0, {matrix, body, fb(1.0f)});
    support::call(rdram, ctx, func_8001700C, {inverse, matrix});
    support::call(rdram, ctx, func_80013EF4, {inverse, world, local});
    // Along the body's z axis the kick has no side to go to.
    if (lf(rdram, local) == 0.0f && lf(rdram, local + 4) == 0.0f) {
        ctx->r[mips::v0] = 0;
        return;
    }
    support::call(rdram, ctx, func_800188D0, {local});
    // The angle is found from the local x and y alone; z, along the body, has no part in it. The
    // floats go in f12 and f14 and the result comes back in f0.
    mips::set_fpr_s(ctx, 12, lf(rdram, local));
    mips::set_fpr_s(ctx, 14, lf(rdram, local + 4));
    func_80016E8C(rdram, ctx);
    const float angle = mips::fpr_s(ctx, 0);
    sf(rdram, m + PM::kick_angle, image(rdram, K::kick_angle_scale) * angle);
    const float side = support::call_float(rdram, ctx, func_8002B2E0, angle + angle);
    // The bank is added to what is already there, so a lean from the path is kept. The amount
    // depends on twice the kick's angle.
    sf(rdram, m + PM::bank, lf(rdram, m + PM::bank) + side * image(rdram, K::kick_bank_scale));
    // The strength is taken from the world vector, since the local one has already been handed to
    // func_800188D0. Storing it nonzero also marks the kick as running.
    support::call(rdram, ctx, func_800188A4, {world});
    sf(rdram, m + PM::kick_strength, mips::fpr_s(ctx, 0));
    sf(rdram, m + PM::kick_time, 0.0f);
    sf(rdram, m + PM::kick_rate, image(rdram, K::kick_rate));
    // Set again because the calls since the first assignment use v0 themselves.
    ctx->r[mips::v0] = 1;
}

void ovl0_func_800EB8F0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800EB8F0");
    static constexpr const char* routine = "ovl0_func_800EB8F0";
    const gpr block = block_of(routine, ctx);
    const gpr step = ctx->r[mips::a1];
    // Only the low 16 bits count, so 0x10000 is an amount of 0: the object met is touched but not
    // hit.
    const std::uint32_t amount = lo32(ctx->r[mips::a2]) & 0xFFFF;
    const gpr own = mips::lhu(rdram, block + B::own_handle);
    const gpr body = body_of(rdram, ctx, routine, block);
    // Must come after body_of, which leaves the body's address in v0.
    ctx->r[mips::v0] = 0;
    const float vx = lf(rdram, body + ObjectBody::velocity);
    const float vy = lf(rdram, body + ObjectBody::velocity + 4);
    const float vz = lf(rdram, body + ObjectBody::velocity + 8);
    // A body at rest sweeps no distance, so it meets nothing and the collision routine is not
    // called. Written as a negated test, it also returns for a velocity that is not a number.
    if (!(vx * vx + vy * vy + vz * vz > 0.0f)) return;
    // The handle, the hit and the collision routine's record are handed over
    // by address: they live in this frame. The collision routine writes what
    // it met into its record, so it gets one here rather than address 0.
    support::Frame frame(rdram, ctx, 0x60, 0x5C);
    const gpr met = frame.slot(0x30);
    const gpr head = mips::lhu(rdram, mips::addr(ObjectListHeads::at(K::sweep_group)));
    const gpr hit_task = support::call(rdram, ctx, func_800562FC, {body, own, step, no_task}, {head, met});
    if (lo32(hit_task) == no_task) {
        ctx->r[mips::v0] = 0;
        return;
    }
    const gpr sender = frame.slot(0x20);
    mips::sh(rdram, sender, own);
    // The touched message goes out first and carries this object's handle by address; the hit
    // follows only for a nonzero amount.
    support::call(rdram, ctx, func_80035CAC, {hit_task, task_msg_touched, sender});
    if (amount != 0) {
        const gpr hit = frame.slot(0x24);
        // Sender and owner are both no_task, so the hit record does not name this object; only the
        // touched message does.
        mips::sh(rdram, hit + HitRecord::sender, no_task);
        mips::sh(rdram, hit + HitRecord::owner, no_task);
        mips::sh(rdram, hit + HitRecord::kind, motion_hit_kind);
        mips::sh(rdram, hit + HitRecord::amount, amount);
        mips::sw(rdram, hit + HitRecord::detail, 0);
        support::call(rdram, ctx, func_80035CAC, {hit_task, task_msg_hit, hit});
    }
    ctx->r[mips::v0] = 1;
}
