/*
 * Polls the four controller ports from a thread of its own, steps their rumble patterns and hands
 * pad data to the game. func_80003A38 sets the globals, fills the lock and calls func_8000367C,
 * which starts the thread and registers the tick. Each tick posted by func_80003980 lets the loop
 * in func_80003540 query the ports, read the pads and run the rumble step func_80002EF0, all under
 * controller_lock. The game's calls mostly set fields in the port records, which the next step
 * acts on, so starting or stopping a pattern by id takes effect one step later. The motor calls
 * share the controller event queue with the query and the read, so they must not overlap them.
 */
#include "frame/frame_controllers.h"

#include <bit>
#include <cstdio>
#include <cstdlib>

#include "frame/frame_services.h"
#include "main_loop/main_loop.h"
#include "retrace/retrace.h"
#include "sdk/sdk_routines.h"
#include "common/routine_support.h"
#include "vantor/os_routines.h"
#include "halden/translated.h"
#include "halden/fatal.h"

using mips::addr;
using mips::gpr;
using namespace translated::frame;
using translated::support::call;
using translated::support::Frame;
using translated::support::release_lock;
using translated::support::take_lock;
using namespace translated::records;

namespace {

// Every frame here keeps the return address at +0x10.
constexpr std::int32_t ra_slot = 0x10;

// Does no range check: a port that comes from the game must be tested against port_count before it
// gets here.
gpr port_record(std::uint32_t port) { return addr(PortRecord::table + PortRecord::size * port); }

// Answers from the last status query. Only these two error values mean absent; a port with another
// error still counts as present.
bool port_present(std::uint8_t* rdram, std::uint32_t port) {
    gpr error = mips::lbu(rdram, addr(ControllerStatus::table + ControllerStatus::size * port + ControllerStatus::error));
    return error != error_no_response && error != error_absent;
}

// Leaves 0 in v0 when a motor answered. It waits on controller_events, so no query or read may be
// outstanding on that queue.
gpr motor_init(std::uint8_t* rdram, RegisterContext* ctx, std::uint32_t port) {
    return call(rdram, ctx, osMotorInit_vantor, {addr(controller_events), port_record(port), port});
}

// The motor of a present port with a motor is switched off through a fresh
// init; a motor that no longer answers the init counts as gone.
void stop_motor(std::uint8_t* rdram, RegisterContext* ctx, std::uint32_t port) {
    gpr record = port_record(port);
    if (!port_present(rdram, port) || mips::lbu(rdram, record + PortRecord::motor_present) == 0) return;
    if (motor_init(rdram, ctx, port) == 0) {
        ctx->r[mips::a0] = record;
        func_800358EC(rdram, ctx);
    } else {
        mips::sb(rdram, record + PortRecord::motor_present, 0);
    }
    // Cleared whether or not the switch-off worked, since its result is not looked at. The early
    // return above leaves motor_on as it was.
    mips::sb(rdram, record + PortRecord::motor_on, 0);
}

// Ends the patterns at once instead of through a stop request, so it does not depend on another
// rumble step. An id of -1 marks a port without a pattern.
void stop_all(std::uint8_t* rdram, RegisterContext* ctx) {
    for (std::uint32_t port = 0; port < port_count; ++port) {
        gpr record = port_record(port);
        mips::sb(rdram, record + PortRecord::pattern_active, 0);
        mips::sw(rdram, record + PortRecord::pattern_id, -1);
        stop_motor(rdram, ctx, port);
    }
}

// Pattern data comes from game records; a bad one ends the program with a
// message instead of a host fault.
void check_pattern_range(gpr address, std::uint64_t size, gpr pattern) {
    if (mips::in_rdram(address, size)) return;
    std::printf("[aesk] func_80002EF0: rumble pattern 0x%08X reaches outside RDRAM at 0x%08X\n",
                mips::lo32(pattern), mips::lo32(address));
    // Flushed first so that the message is out before the program ends.
    std::fflush(stdout);
    vantor::fatal_end(1);
}

// Floats are kept in the records as raw single-precision bits and are reinterpreted, not
// converted: the word 0x3F800000 loads as 1.0f.
float load_float(std::uint8_t* rdram, gpr address) { return std::bit_cast<float>(mips::load_u32(rdram, address)); }

void store_float(std::uint8_t* rdram, gpr address, float value) {
    mips::store_u32(rdram, address, std::bit_cast<std::uint32_t>(value));
}

// Lengths are unsigned halfwords, 0 to 65535. The index is signed, so -1 reads the two bytes just
// before the list.
float length_at(std::uint8_t* rdram, gpr list, gpr index) {
    return mips::cvt_s_w(mips::lo32(mips::lhu(rdram, list + 2 * index)));
}

// Adds the stop bit and keeps a pending start. Nothing is switched here: advance_pattern sees the
// bit at the next step and ends the pattern.
void request_stop(std::uint8_t* rdram, gpr record) {
    mips::sb(rdram, record + PortRecord::requests,
             mips::lbu(rdram, record + PortRecord::requests) | PortRecord::request_stop);
}

// Step 1 of the rumble step: the on- and off-lengths at the pattern's
// position, or the pattern's end.
void advance_pattern(std::uint8_t* rdram, RegisterContext* ctx, std::uint32_t port, float t) {
    gpr record = port_record(port);
    gpr pattern = mips::lw(rdram, record + PortRecord::pattern);
    // The header must pass the check before its point count, length and list addresses are read
    // from it.
    check_pattern_range(pattern, RumblePattern::size, pattern);
    float p = load_float(rdram, record + PortRecord::position);
    gpr points = mips::lhu(rdram, pattern + RumblePattern::points);
    float l = mips::cvt_s_w(mips::lo32(mips::lhu(rdram, pattern + RumblePattern::length)));
    bool stop = (mips::lbu(rdram, record + PortRecord::requests) & PortRecord::request_stop) != 0;
    // Written as !(p < l) so that a NaN position also ends the pattern. A length of 0 ends it at
    // its first step, where p is 0, before p / l can divide by it.
    if (!(p < l) || stop) {
        mips::sb(rdram, record + PortRecord::pattern_active, 0);
        mips::sw(rdram, record + PortRecord::pattern_id, -1);
        stop_motor(rdram, ctx, port);
        return;
    }
    gpr ons = mips::lw(rdram, pattern + RumblePattern::on_lengths);
    gpr offs = mips::lw(rdram, pattern + RumblePattern::off_lengths);
    // A pattern without points reads entry -1, as the game does; the range
    // checks cover that entry too.
    check_pattern_range(ons - 2, 2 * static_cast<std::uint64_t>(points) + 2, pattern);
    // With 4 points this covers 10 bytes from offs - 2, which are entries -1 to 3.
    check_pattern_range(offs - 2, 2 * static_cast<std::uint64_t>(points) + 2, pattern);
    // Scales the position to the point list. With p 90, length 240 and 4 points, x is 1.5; if the
    // conversion below gives i = 1, f is 0.5 and the lengths are blended from entries 1 and 2.
    float x = p / l * mips::cvt_s_w(mips::lo32(points));
    // The callee takes its float in f12 and returns the integer in v0.
    mips::set_fpr_s(ctx, 12, x);
    func_80007C20(rdram, ctx);
    gpr i = ctx->r[mips::v0];
    float f = x - mips::cvt_s_w(mips::lo32(i));
    float on;
    float off;
    // Only an index with a successor is blended. With 4 points, i = 3 takes the other branch and
    // holds the last entry, so entry 4 is never read.
    if (i < points - 1) {
        float c = load_float(rdram, addr(blend_constant));
        on = length_at(rdram, ons, i) * (c - f) + length_at(rdram, ons, i + 1) * f;
        off = length_at(rdram, offs, i) * (c - f) + length_at(rdram, offs, i + 1) * f;
    } else {
        on = length_at(rdram, ons, points - 1);
        off = length_at(rdram, offs, points - 1);
    }
    store_float(rdram, record + PortRecord::on_length, on);
    store_float(rdram, record + PortRecord::off_length, off);
    // Stored after the lengths are worked out, so the first step uses position 0 and the time of
    // this step counts from the next one.
    store_float(rdram, record + PortRecord::position, p + t);
}

// Step 2: an absent port forgets its motor detection; a present one without
// a known motor is probed once. False for an absent port.
bool detect_motor(std::uint8_t* rdram, RegisterContext* ctx, std::uint32_t port) {
    gpr record = port_record(port);
    if (!port_present(rdram, port)) {
        // Lets a port whose motor_present is 0 be probed again once a controller answers there.
        mips::sb(rdram, record + PortRecord::detection_done, 0);
        return false;
    }
    if (mips::lbu(rdram, record + PortRecord::motor_present) == 0 &&
        mips::lbu(rdram, record + PortRecord::detection_done) == 0) {
        if (motor_init(rdram, ctx, port) == 0) {
            mips::sb(rdram, record + PortRecord::motor_present, 1);
            mips::sb(rdram, record + PortRecord::motor_on, 0);
            // A countdown of 0 makes drive_motor switch the new motor in this same step if a
            // pattern is active.
            store_float(rdram, record + PortRecord::countdown, 0.0f);
        } else {
            mips::sb(rdram, record + PortRecord::motor_present, 0);
        }
        // Set after a failed probe too, so that a controller without a motor is not probed at
        // every step. func_800038B8 clears it to ask for another try.
        mips::sb(rdram, record + PortRecord::detection_done, 1);
    }
    return true;
}

// Step 3: the on/off cycle of an active pattern on a present motor. A
// (re)start request on a running motor only begins a new on-phase; otherwise
// the motor toggles, and a switch that fails ends the pattern at the next step.
void drive_motor(std::uint8_t* rdram, RegisterContext* ctx, std::uint32_t port, float t) {
    gpr record = port_record(port);
    float countdown = load_float(rdram, record + PortRecord::countdown);
    // The motor is touched only when the current phase has run out; otherwise this step just takes
    // t off the countdown.
    if (countdown <= 0.0f) {
        gpr requests = mips::lbu(rdram, record + PortRecord::requests);
        bool on = mips::lbu(rdram, record + PortRecord::motor_on) != 0;
        bool restart = (requests & PortRecord::request_start) != 0;
        if (restart) {
            // The start request is used up here, while a stop request in the same byte stays for
            // advance_pattern.
            mips::sb(rdram, record + PortRecord::requests, requests & ~gpr{PortRecord::request_start});
        }
        if (restart && on) {
            mips::sb(rdram, record + PortRecord::motor_on, 1);
            countdown = load_float(rdram, record + PortRecord::on_length);
        } else {
            ctx->r[mips::a0] = record;
            if (on) {
                func_800358EC(rdram, ctx);
            } else {
                func_80035908(rdram, ctx);
            }
            if (ctx->r[mips::v0] == 0) {
                mips::sb(rdram, record + PortRecord::motor_on, on ? 0 : 1);
                // The new countdown is the length of the phase just entered: a motor that was on
                // now waits out the off-length, and the other way round.
                countdown = load_float(rdram, record + (on ? PortRecord::off_length : PortRecord::on_length));
            } else {
                request_stop(rdram, record);
            }
        }
    }
    // With an on-length of 10 and t = 2, the switching step stores 8, the next four store 6, 4, 2
    // and 0, and the one after that switches off. A remainder below 0 is not carried over, because
    // the switch loads a whole new length.
    store_float(rdram, record + PortRecord::countdown, countdown - t);
}

}  // namespace

// Runs one rumble step for the four ports. The thread calls it with controller_lock held and both
// controller answers already received, which leaves controller_events free for the motor calls.
// The step time t is the float func_80002DD0 leaves in f0.
[[gnu::noinline]] void func_80002EF0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80002EF0");
    Frame frame(rdram, ctx, 0x30, ra_slot);
    func_80002DD0(rdram, ctx);
    float t = mips::fpr_s(ctx, 0);
    for (std::uint32_t port = 0; port < port_count; ++port) {
        gpr record = port_record(port);
        // Comes before the detection, so a pattern moves on and ends in time even on a port with
        // no controller or no motor.
        if (mips::lbu(rdram, record + PortRecord::pattern_active) != 0) advance_pattern(rdram, ctx, port, t);
        if (!detect_motor(rdram, ctx, port)) continue;
        // Both flags are read afresh, because advance_pattern may just have ended the pattern and
        // detect_motor may just have found the motor.
        if (mips::lbu(rdram, record + PortRecord::pattern_active) != 0 &&
            mips::lbu(rdram, record + PortRecord::motor_present) != 0) {
            drive_motor(rdram, ctx, port, t);
        }
    }
}

// Starts the pattern at address a1 on port a0 and returns its id, or -1 when refused. A pattern
// already running on the port is replaced. Only the address is kept and advance_pattern reads
// through it at each step, so the pattern and its lists must stay in place until it ends.
[[gnu::noinline]] void func_8000320C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8000320C");
    gpr port = ctx->r[mips::a0];
    gpr pattern = ctx->r[mips::a1];
    // A port outside 0 to 3 would write over the controller globals or the
    // controller thread; it gets no pattern.
    if (mips::lbu(rdram, addr(rumble_off)) != 0 || mips::sltu(mips::lo32(port), port_count) == 0) {
        ctx->r[mips::v0] = -1;
        return;
    }
    Frame frame(rdram, ctx, 0x20, ra_slot);
    take_lock(rdram, ctx, addr(controller_lock));
    gpr record = port_record(mips::lo32(port));
    mips::sb(rdram, record + PortRecord::pattern_active, 1);
    // Overwrites the byte instead of adding a bit, so a stop still pending for the former pattern
    // cannot end the new one.
    mips::sb(rdram, record + PortRecord::requests, PortRecord::request_start);
    mips::sw(rdram, record + PortRecord::pattern, pattern);
    // Ends the current phase, so drive_motor acts on the start request at the next step instead of
    // waiting out the old countdown.
    store_float(rdram, record + PortRecord::countdown, 0.0f);
    store_float(rdram, record + PortRecord::position, 0.0f);
    gpr id = mips::lw(rdram, addr(next_pattern_id));
    mips::sw(rdram, record + PortRecord::pattern_id, id);
    gpr next = mips::addu(id, 1);
    // Ids count up from 0 and skip -1, which means refused or no pattern: after 0xFFFFFFFE the
    // next id is 0.
    mips::sw(rdram, addr(next_pattern_id), next == -1 ? 0 : next);
    release_lock(rdram, ctx, addr(controller_lock));
    ctx->r[mips::v0] = id;
}

// Asks for the pattern with id a0 to stop and returns 1 if an active one was found, otherwise 0.
// The motor itself is switched off at the next rumble step.
[[gnu::noinline]] void func_800032D8(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_800032D8");
    gpr id = ctx->r[mips::a0];
    if (mips::lbu(rdram, addr(rumble_off)) != 0) {
        ctx->r[mips::v0] = 0;
        return;
    }
    Frame frame(rdram, ctx, 0x20, ra_slot);
    take_lock(rdram, ctx, addr(controller_lock));
    gpr found = 0;
    for (std::uint32_t port = 0; port < port_count; ++port) {
        gpr record = port_record(port);
        // Ended patterns do not match. Both sides are compared as sign-extended 32-bit values, so
        // the upper half of the argument does not matter.
        if (mips::lbu(rdram, record + PortRecord::pattern_active) != 0 &&
            mips::lw(rdram, record + PortRecord::pattern_id) == mips::sx32(mips::lo32(id))) {
            request_stop(rdram, record);
            found = 1;
            break;
        }
    }
    release_lock(rdram, ctx, addr(controller_lock));
    ctx->r[mips::v0] = found;
}

[[gnu::noinline]] void func_8000338C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8000338C");
    Frame frame(rdram, ctx, 0x20, ra_slot);
    // Set before the motors are stopped, so func_8000320C refuses new patterns from here on.
    // func_80003A38 clears it again.
    mips::sb(rdram, addr(rumble_off), 1);
    stop_all(rdram, ctx);
}

// Stops what is running but leaves rumble_off alone, so new patterns can start straight
// afterwards. The lock keeps the stop calls from using controller_events in the middle of a poll.
[[gnu::noinline]] void func_80003458(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80003458");
    Frame frame(rdram, ctx, 0x20, ra_slot);
    take_lock(rdram, ctx, addr(controller_lock));
    stop_all(rdram, ctx);
    release_lock(rdram, ctx, addr(controller_lock));
}

[[gnu::noinline]] void func_80003540(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80003540");
    Frame frame(rdram, ctx, 0x20, ra_slot);
    call(rdram, ctx, osCreateMesgQueue_vantor, {addr(controller_events), addr(controller_event_buffer), 1});
    call(rdram, ctx, osSetEventMesg_vantor, {event_controller, addr(controller_events), 0});
    call(rdram, ctx, osContInit_vantor, {addr(controller_events), addr(present_pattern), addr(ControllerStatus::table)});
    // Holds a single tick: if the thread falls behind, further ticks are dropped instead of piling
    // up into a burst of polls.
    call(rdram, ctx, osCreateMesgQueue_vantor, {addr(tick_queue), addr(tick_buffer), 1});
    for (;;) {
        call(rdram, ctx, osRecvMesg_vantor, {addr(tick_queue), 0, 1});
        yield_to_peers_vantor(rdram, ctx);
        take_lock(rdram, ctx, addr(controller_lock));
        // Makes func_800039B4 wait, so that the thread is not stopped between a request to the
        // controllers and its answer.
        mips::sb(rdram, addr(poll_in_progress), 1);
        ctx->r[mips::a0] = addr(controller_events);
        osContStartQuery_vantor(rdram, ctx);
        call(rdram, ctx, osRecvMesg_vantor, {addr(controller_events), 0, 1});
        yield_to_peers_vantor(rdram, ctx);
        ctx->r[mips::a0] = addr(ControllerStatus::table);
        osContGetQuery_vantor(rdram, ctx);
        // The read may start only after the query's answer has been taken, since both report
        // through the same one-slot queue.
        ctx->r[mips::a0] = addr(controller_events);
        osContStartReadData_vantor(rdram, ctx);
        call(rdram, ctx, osRecvMesg_vantor, {addr(controller_events), 0, 1});
        yield_to_peers_vantor(rdram, ctx);
        ctx->r[mips::a0] = addr(PadRecord::table);
        osContGetReadData_vantor(rdram, ctx);
        // Comes after the query so that the presence tests use this tick's status, and inside the
        // lock because it changes the port records.
        func_80002EF0(rdram, ctx);
        mips::sb(rdram, addr(poll_in_progress), 0);
        release_lock(rdram, ctx, addr(controller_lock));
    }
}

[[gnu::noinline]] void func_8000367C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8000367C");
    Frame frame(rdram, ctx, 0x20, ra_slot);
    for (std::uint32_t port = 0; port < port_count; ++port) {
        // Until the first read succeeds, this error makes func_80003724 mark the pads invalid
        // instead of copying stale data.
        mips::sb(rdram, addr(PadRecord::table + PadRecord::size * port + PadRecord::error), error_no_response);
        gpr record = port_record(port);
        mips::sb(rdram, record + PortRecord::detection_done, 0);
        mips::sb(rdram, record + PortRecord::motor_present, 0);
        mips::sb(rdram, record + PortRecord::pattern_active, 0);
    }
    mips::sb(rdram, addr(poll_in_progress), 0);
    mips::sw(rdram, ctx->r[mips::sp] + 16, addr(controller_thread_stack));
    mips::sw(rdram, ctx->r[mips::sp] + 20, controller_thread_priority);
    ctx->r[mips::a3] = 0;
    call(rdram, ctx, osCreateThread_vantor, {addr(controller_thread), 0, addr(controller_thread_entry)});
    ctx->r[mips::a0] = addr(controller_thread);
    osStartThread_vantor(rdram, ctx);
    // The retrace thread ticks the controller thread once a frame from here on.
    ctx->r[mips::a0] = addr(controller_tick_routine);
    func_80012AAC(rdram, ctx);
}

// Copies the latest pad data into the area set by func_80003834. It returns 1 even when there is
// no area and nothing was copied. It may wait for a running poll to finish, and in return the four
// entries come from the same poll.
[[gnu::noinline]] void func_80003724(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80003724");
    gpr area = mips::lw(rdram, addr(pad_copy_area));
    // An area outside RDRAM is never written.
    if (area != 0 && mips::in_rdram(area, PadCopy::size * port_count)) {
        Frame frame(rdram, ctx, 0x20, ra_slot);
        take_lock(rdram, ctx, addr(controller_lock));
        for (std::uint32_t port = 0; port < port_count; ++port) {
            gpr pad = addr(PadRecord::table + PadRecord::size * port);
            gpr entry = area + PadCopy::size * port;
            gpr type = mips::lhu(rdram, addr(ControllerStatus::table + ControllerStatus::size * port + ControllerStatus::type));
            gpr error = mips::lbu(rdram, pad + PadRecord::error);
            // The status comes from the query and the pad error from the later read, so a
            // controller pulled out between the two is caught as well.
            if (port_present(rdram, port) && (type & 0x0001) != 0 && error != error_absent &&
                error != error_no_response) {
                mips::sh(rdram, entry + PadCopy::buttons, mips::lhu(rdram, pad + PadRecord::buttons));
                mips::sb(rdram, entry + PadCopy::stick_x, mips::lbu(rdram, pad + PadRecord::stick_x));
                mips::sb(rdram, entry + PadCopy::stick_y, mips::lbu(rdram, pad + PadRecord::stick_y));
                mips::sb(rdram, entry + PadCopy::valid, 1);
            } else {
                // Only the flag changes; buttons and stick keep their former values, so a reader
                // must test valid first.
                mips::sb(rdram, entry + PadCopy::valid, 0);
            }
        }
        release_lock(rdram, ctx, addr(controller_lock));
    }
    ctx->r[mips::v0] = 1;
}

// Sets where func_80003724 copies the pads. If the low byte of a0 is not 1 it returns 0 and keeps
// the former area. An address of 0 is accepted and turns the copying off.
[[gnu::noinline]] void func_80003834(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80003834");
    gpr area = ctx->r[mips::a1];
    if ((ctx->r[mips::a0] & 0xFF) != 1) {
        ctx->r[mips::v0] = 0;
        return;
    }
    mips::sw(rdram, addr(pad_copy_area), area);
    if (mips::in_rdram(area, PadCopy::size * port_count)) {
        for (std::uint32_t port = 0; port < port_count; ++port) {
            // No entry counts as valid until the first copy has filled it.
            mips::sb(rdram, area + PadCopy::size * port + PadCopy::valid, 0);
        }
    }
    ctx->r[mips::v0] = 1;
}

// Tells whether a pattern is active on the port, with 0 for a port out of range. After a stop
// request the answer stays 1 until the next rumble step has handled it.
[[gnu::noinline]] void func_80003880(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80003880");
    gpr port = ctx->r[mips::a0];
    ctx->r[mips::v0] = mips::sltu(mips::lo32(port), port_count) != 0
                           ? mips::lbu(rdram, port_record(mips::lo32(port)) + PortRecord::pattern_active)
                           : 0;
}

// Has the port's motor looked for again: with both flags at 0, detect_motor probes at the next
// step if the controller is present. Returns 1 for a valid port even if no reset was needed, and 0
// otherwise.
[[gnu::noinline]] void func_800038B8(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_800038B8");
    gpr port = ctx->r[mips::a0];
    if (mips::sltu(mips::lo32(port), port_count) == 0) {
        ctx->r[mips::v0] = 0;
        return;
    }
    gpr record = port_record(mips::lo32(port));
    if (mips::lbu(rdram, record + PortRecord::detection_done) != 0) {
        mips::sb(rdram, record + PortRecord::detection_done, 0);
        mips::sb(rdram, record + PortRecord::motor_present, 0);
    }
    ctx->r[mips::v0] = 1;
}

// Posts the tick that the loop in func_80003540 waits for. The send does not block, so a full
// queue just loses the tick, and while the thread is stopped none is posted.
[[gnu::noinline]] void func_80003980(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80003980");
    if (mips::lbu(rdram, addr(thread_stopped)) != 0) return;
    Frame frame(rdram, ctx, 0x18, ra_slot);
    call(rdram, ctx, osSendMesg_vantor, {addr(tick_queue), 0, 0});
}

// Stops the controller thread between polls. The wait yields at each turn so that the thread gets
// to run and finish its poll.
[[gnu::noinline]] void func_800039B4(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_800039B4");
    Frame frame(rdram, ctx, 0x18, ra_slot);
    while (mips::lbu(rdram, addr(poll_in_progress)) != 0) yield_to_peers_vantor(rdram, ctx);
    mips::sb(rdram, addr(thread_stopped), 1);
    ctx->r[mips::a0] = addr(controller_thread);
    osStopThread_vantor(rdram, ctx);
}

// Resumes the thread stopped by func_800039B4 where it left off, with its queues intact. The flag
// is cleared first so that ticks are posted again.
[[gnu::noinline]] void func_80003A10(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80003A10");
    Frame frame(rdram, ctx, 0x18, ra_slot);
    mips::sb(rdram, addr(thread_stopped), 0);
    ctx->r[mips::a0] = addr(controller_thread);
    osStartThread_vantor(rdram, ctx);
}

[[gnu::noinline]] void func_80003A38(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80003A38");
    Frame frame(rdram, ctx, 0x18, ra_slot);
    mips::sb(rdram, addr(rumble_off), 0);
    mips::sb(rdram, addr(thread_stopped), 0);
    mips::sw(rdram, addr(next_pattern_id), 0);
    mips::sw(rdram, addr(pad_copy_area), 0);
    call(rdram, ctx, osCreateMesgQueue_vantor, {addr(controller_lock), addr(controller_lock_buffer), 1});
    // The lock is a one-slot queue, and a newly created empty one counts as held. This first
    // release puts in the message that the first take_lock receives; without it every taker would
    // wait forever.
    release_lock(rdram, ctx, addr(controller_lock));
    // Must come last, since the thread started here takes the lock and uses the globals set above.
    func_8000367C(rdram, ctx);
}
