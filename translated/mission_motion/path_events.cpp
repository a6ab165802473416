// What a path follower meets along its nodes: at the end of a node the exit
// table chooses the next node, and at an event's position the event changes
// the mission's variables, the motion or the target and reports to the
// object's task.
#include <cstdio>

#include "mission_motion/mission_motion.h"

#include "common/routine_support.h"
#include "mission_motion/motion_support.h"
#include "level/level.h"
#include "level_objects/mission_variables.h"
#include "mission_objects/mission_objects.h"
#include "records/game_tasks.h"
#include "records/level_objects.h"
#include "tasks/tasks.h"

using mips::gpr;
using mips::lo32;
using namespace translated::records;
namespace support = translated::support;
using namespace translated::mission_motion;
namespace vars = translated::level_objects;
using B = MissionObjectBlock;
using PM = PathMotion;
using E = PathEvent;
using X = PathExit;
using K = PathEventData;

namespace {

std::int32_t trunc(float v) { return static_cast<std::int32_t>(mips::trunc_w_s(v)); }

constexpr const char* exit_name = "ovl0_func_800E4D80";
constexpr const char* event_name = "ovl0_func_800E57C8";

// The frame of the exit choice: the callees' words, then the name buffer.
constexpr std::int32_t exit_frame_size = 0x128;
// The name buffer runs from here to the saved return address at 0x124, which leaves 268 bytes for
// a name.
constexpr std::int32_t name_slot = 0x18;
constexpr std::int32_t exit_ra_slot = 0x124;

// The frame of an event: the callees' words, then the report.
constexpr std::int32_t event_frame_size = 0x40;
// The report has 36 bytes, from here to the saved return address at 0x3C; a longer report needs a
// larger frame.
constexpr std::int32_t report_slot = 0x18;
constexpr std::int32_t event_ra_slot = 0x3C;

// Reports go to the object's own task. The record is passed by address and lies in the event
// routine's frame, so it is valid only while that routine runs.
void report(std::uint8_t* rdram, RegisterContext* ctx, gpr block, gpr record) {
    support::call(rdram, ctx, func_80035CAC, {mips::lhu(rdram, block + B::own_handle), task_msg_motion_report, record});
}

}  // namespace

void ovl0_func_800E4D80(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue(exit_name);
    const gpr block = support::checked(exit_name, ctx->r[mips::a0], B::size);
    const gpr m = support::checked(exit_name, ctx->r[mips::a1], B::motion_block_size);
    const gpr path = support::checked(exit_name, mips::lw(rdram, m + PM::path), PathRecord::local_events_offset + 4);
    support::Frame frame(rdram, ctx, exit_frame_size, exit_ra_slot);
    const gpr buffer = frame.slot(name_slot);
    // Flying the node again leaves lap_count alone, which lets repeat_laps compare laps over
    // several passes; only a named exit sets it back to 0.
    const auto stay = [&] {
        mips::sw(rdram, m + PM::next_path, path);
        ctx->r[mips::v0] = 1;
    };
    // Entries are tried in order and the first one that decides wins. A test that fails passes on
    // to the next entry, so the order in the table is part of its meaning.
    for (std::uint32_t i = 0; i < PathRecord::exit_count; ++i) {
        const gpr exit = path + PathRecord::exit(i);
        const std::uint32_t kind = lo32(mips::lw(rdram, exit + X::kind));
        const float first = lf(rdram, exit + X::first);
        const float second = lf(rdram, exit + X::second);
        // The names lie at an offset from the path record itself. The sum is formed for every kind
        // but used only once an exit is taken.
        const gpr names = mips::addu(path, mips::lw(rdram, exit + X::names));
        bool take = false;
        // The kind is compared unsigned, so a number above the known kinds, or a negative one,
        // repeats the node.
        if (kind == X::repeat || kind > X::wait_then_name) {
            stay();
            return;
        } else if (kind == X::repeat_laps) {
            // With first at 2.0 the node repeats while lap_count is 0, 1 or 2; at 3 the next entry
            // is tried. This kind names no node itself.
            if (static_cast<std::int32_t>(lo32(mips::lw(rdram, m + PM::lap_count))) <= trunc(first)) {
                stay();
                return;
            }
        } else if (kind == X::byte_test) {
            // The value compared is 0 or 1, not the byte itself: a variable holding 7 matches a
            // second of 1. Number 0 stands for a constant 1, and a number above the variable count
            // asks ovl0_func_800E4D44 instead.
            const std::int32_t n = trunc(first);
            std::uint32_t value;
            if (n == 0) {
                value = 1;
            } else if (n > static_cast<std::int32_t>(MissionVariables::count)) {
                value = lo32(support::call(rdram, ctx, ovl0_func_800E4D44, {}));
            } else {
                value = vars::mission_byte(rdram, exit_name, mips::sx32(static_cast<std::uint32_t>(n))) != 0 ? 1 : 0;
            }
            take = static_cast<std::int32_t>(value) == trunc(second);
        } else if (kind == X::word_test) {
            const std::int32_t n = trunc(first);
            // A number below 1 fails before any variable is read. The threshold is inclusive after
            // the cut: 10.9 becomes 10, so a variable of 10 takes the exit.
            take = n >= 1 && vars::mission_word(rdram, exit_name, mips::sx32(static_cast<std::uint32_t>(n))) >= trunc(second);
        } else if (kind == X::path_end) {
            // The end of the path is told by v0 alone; next_path keeps its old value.
            if (trunc(first) == 1) mips::sb(rdram, block + B::score_on_remove, 1);
            ctx->r[mips::v0] = 0;
            return;
        } else {
            take = true;  // the name kinds
        }
        if (!take) continue;

        // Both ways leave the chosen name in the buffer, which the lookup below turns into a path
        // record.
        if (kind == X::random_name) {
            support::call(rdram, ctx, ovl0_func_800E4C30, {names, buffer});
        } else {
            support::call(rdram, ctx, ovl0_func_800E4B98, {names, 0, buffer});
        }
        const gpr next = support::call(rdram, ctx, func_8003EED8, {buffer});
        mips::sw(rdram, m + PM::next_path, next);
        mips::sw(rdram, m + PM::lap_count, 0);
        if (next == 0) {
            // A name the level does not hold ends the path here rather than
            // leaving a node at address 0 to be flown next frame.
            std::printf("[aesk] %s: an exit of node 0x%08X names no path record, the path ends\n", exit_name,
                        lo32(path));
            ctx->r[mips::v0] = 0;
            return;
        }
        if (kind == X::wait_then_name) {
            // Here first is a time, not a number to test. The bank step is added to the present
            // bank, and only when the next node has the banked variant.
            sf(rdram, m + PM::hold_time, first);
            const gpr node = support::checked(exit_name, next, PathRecord::node_variant + 4);
            if (lo32(mips::lw(rdram, node + PathRecord::node_variant)) == K::banked_variant)
                sf(rdram, m + PM::bank, lf(rdram, m + PM::bank) + image(rdram, K::exit_bank_step));
        }
        ctx->r[mips::v0] = 1;
        return;
    }
    // No entry decided: the node is flown again.
    stay();
}

void ovl0_func_800E57C8(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue(event_name);
    const gpr block = support::checked(event_name, ctx->r[mips::a0], B::size);
    const gpr event = support::checked(event_name, ctx->r[mips::a1], E::argument(E::argument_count));
    const gpr m = block + B::motion_block;
    const auto word = [&](std::uint32_t at) { return mips::lw(rdram, event + at); };
    // arg and farg read the same words, as integer bits or as a float; the event's type decides
    // which reading applies to an argument.
    const auto arg = [&](std::uint32_t i) { return mips::lw(rdram, event + E::argument(i)); };
    const auto farg = [&](std::uint32_t i) { return lf(rdram, event + E::argument(i)); };
    ctx->r[mips::v0] = 0;

    // Both conditions guard the whole event. If either fails, no variable changes, no motion
    // changes and nothing is reported.
    if (!vars::byte_condition_holds(rdram, event_name, word(E::byte_condition))) return;
    if (!vars::word_condition_holds(rdram, event_name, word(E::word_condition), word(E::word_threshold))) return;
    // The variables change before the type is handled, so a task that gets the report finds the
    // new values. Variable number 0 means none, and the byte value is cut to 8 bits.
    if (word(E::set_byte_var) != 0)
        vars::set_mission_byte(rdram, event_name, word(E::set_byte_var), static_cast<std::uint8_t>(word(E::set_byte_value)));
    if (word(E::add_word_var) != 0) vars::add_mission_word(rdram, event_name, word(E::add_word_var), word(E::add_word_amount));

    // Despite its name the flag also silences sway amplitude events. The variable changes above
    // have already happened by then and are not held back.
    const bool speed_events = (mips::lhu(rdram, block + B::object_flags) & ObjectFlags::ignore_speed_events) == 0;
    support::Frame frame(rdram, ctx, event_frame_size, event_ra_slot);
    const gpr r = frame.slot(report_slot);
    const auto send = [&](std::uint32_t kind) {
        mips::sb(rdram, r + MotionReport::kind, kind);
        report(rdram, ctx, block, r);
    };
    const std::uint32_t type = mips::lhu(rdram, event + E::type);
    if (type == E::report_words) {
        for (std::uint32_t i = 0; i < E::argument_count; ++i) mips::sw(rdram, r + MotionReport::words + 4 * i, arg(i));
        send(MotionReport::event_words);
    } else if (type == E::speed_ramp) {
        if (!speed_events) return;
        const float speed = lf(rdram, m + PM::speed);
        // At speed 40, an argument of 1.5 with the relative word set gives a target of 60 and a
        // delta of 20. Unlike ovl0_func_800EB6BC, which takes its floor from the caller, a target
        // of 0 or less is replaced by a constant.
        float to = farg(0);
        if (arg(1) != 0) to *= speed;
        if (to <= 0.0f) to = image(rdram, K::ramp_least_speed);
        sf(rdram, m + PM::speed_to, to);
        sf(rdram, m + PM::speed_from, speed);
        const float delta = to - speed;
        sf(rdram, m + PM::speed_delta, delta);
        if (delta == 0.0f) return;
        sf(rdram, m + PM::speed_blend, 0.0f);
        if (farg(2) > 0.0f) {
            sf(rdram, m + PM::speed_blend_rate, image(rdram, K::ramp_phase) / farg(2));
        } else {
            // With no blend time the new speed holds at once, and the curve rate has to be derived
            // from it in the same step.
            sf(rdram, m + PM::speed, to);
            const gpr path = support::checked(event_name, mips::lw(rdram, m + PM::path), PathRecord::length + 4);
            sf(rdram, m + PM::param_rate, to / lf(rdram, path + PathRecord::length));
        }
    } else if (type == E::sway_amplitude) {
        if (!speed_events) return;
        // The relative form multiplies the present base and has its own scale, so a base of 0
        // stays 0; the absolute form ignores the old base.
        const float base = arg(1) != 0 ? lf(rdram, m + PM::sway_amplitude_base) * farg(0) * image(rdram, K::sway_relative_scale)
                                       : farg(0) * image(rdram, K::sway_scale);
        sf(rdram, m + PM::sway_amplitude_base, base);
        sf(rdram, m + PM::sway_amplitude_time, farg(2));
    } else if (type == E::scoring) {
        // The first argument decides only about the score flag; counted_destroyed is set in either
        // case.
        if (arg(0) != 0) mips::sb(rdram, block + B::score_on_remove, 1);
        mips::sb(rdram, block + B::counted_destroyed, 1);
    } else if (type == E::new_target) {
        const gpr link = block + B::target_link;
        mips::sb(rdram, link + TargetLink::target_mode, arg(0));
        mips::sb(rdram, link + TargetLink::fallback_mode, arg(1));
        support::call(rdram, ctx, ovl0_func_800E4AAC, {block, arg(4)});
        // The name is found at an offset from the event and kept as an address, not copied, so the
        // event data must outlive the link. An empty name, or one that starts with the no-target
        // character, is stored as 0.
        const gpr text = support::checked(event_name, mips::addu(event, arg(2)), 1);
        const std::uint32_t head = mips::lbu(rdram, text);
        mips::sw(rdram, link + TargetLink::target_name,
                 head == 0 || head == static_cast<std::uint32_t>(K::no_target_name) ? 0 : text);
        sf(rdram, link + TargetLink::retarget_timer, 0.0f);
        mips::sw(rdram, r + TargetEventReport::word, arg(3));
        mips::sw(rdram, r + TargetEventReport::launch_value, arg(4));
        send(MotionReport::new_target);
    } else if (type == E::speed_report) {
        if (!speed_events) return;
        mips::sw(rdram, r + MotionReport::speed, arg(0));
        const gpr byte_var = arg(1), byte_value = arg(2);
        // A variable that already holds the wanted value is reported as number 0, so there is
        // nothing left to set. Wanting 3 in variable 12 when it holds 3 gives byte_var 0.
        if (byte_var != 0 && vars::mission_byte(rdram, event_name, byte_var) == lo32(byte_value)) {
            mips::sb(rdram, r + SpeedEventReport::byte_var, 0);
            mips::sb(rdram, r + SpeedEventReport::byte_value, 0);
        } else {
            mips::sb(rdram, r + SpeedEventReport::byte_var, byte_var);
            mips::sb(rdram, r + SpeedEventReport::byte_value, byte_value);
        }
        const gpr word_var = arg(3), word_value = arg(4);
        // The word variable counts as done once it has reached the value, not only when equal: 8
        // satisfies a wanted 5.
        if (word_var != 0 &&
            vars::mission_word(rdram, event_name, word_var) >= static_cast<std::int32_t>(lo32(word_value))) {
            mips::sb(rdram, r + SpeedEventReport::word_var, 0);
            mips::sw(rdram, r + SpeedEventReport::word_value, 0);
        } else {
            mips::sb(rdram, r + SpeedEventReport::word_var, word_var);
            mips::sw(rdram, r + SpeedEventReport::word_value, word_value);
        }
        // The test reads back what was just stored. With speed 0.0 and both variables absent or
        // already satisfied, the report would say nothing and is not sent.
        if (farg(0) != 0.0f || mips::lbu(rdram, r + SpeedEventReport::word_var) != 0 ||
            mips::lbu(rdram, r + SpeedEventReport::byte_var) != 0)
            send(MotionReport::event_speed);
    } else if (type == E::pitch_manoeuvre) {
        // The manoeuvre starts either at angle 0 or at a constant angle, each with its own rate
        // constant. The second argument divides that rate, so a value of 2 makes it half as fast.
        if (arg(0) != 0) {
            sf(rdram, m + PM::loop_angle, 0.0f);
            sf(rdram, m + PM::loop_rate, image(rdram, K::loop_from_zero_rate) / farg(1));
        } else {
            sf(rdram, m + PM::loop_rate, image(rdram, K::loop_back_rate) / farg(1));
            sf(rdram, m + PM::loop_angle, image(rdram, K::loop_back_angle));
        }
    } else if (type == E::text_report) {
        // The text goes into a block at a fixed address, not into this frame, so it is still there
        // when the caller acts on the v0 of 1. It is not sent from here.
        mips::sw(rdram, mips::addr(MotionReport::text_block + MotionReport::words), mips::addu(event, arg(0)));
        mips::sb(rdram, mips::addr(MotionReport::text_block + MotionReport::kind), MotionReport::text);
        ctx->r[mips::v0] = 1;
        return;
    }
    // The calls made above use v0, so the 0 set at the start has to be written again.
    ctx->r[mips::v0] = 0;
}
