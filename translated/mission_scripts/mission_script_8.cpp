// Mission script 8: two proximity tests that mark bytes 8 and 6, one loss
// for byte 5 or word 3 (whichever comes first), the goal at word 5 = 7 and
// a zone watch that asks the near sequence at once and the away one only
// after a hold-off.
#include "mission_scripts/mission_scripts.h"

#include <cstdint>

#include "mission_core/mission_core.h"
#include "mission_scripts/script_form.h"
#include "records/mission_scripts.h"

using mips::addr;
using namespace translated::records;
using translated::mission_scripts::answer_zero;
using translated::mission_scripts::Script;
using S = MissionScriptEight;

namespace {

// Task message 9 to the first proximity's object: {x, 0, 5, 0}.
void steer(Script& s, float x) {
    // The floats travel as integer arguments, hence float_gpr. Only x differs between callers:
    // 0.05 at the byte 5 loss, 0.025 at the goal, 0.5 when word 5 reaches 2.
    s.call(ovl0_func_800B9244, {addr(S::first_name), translated::support::float_gpr(x), 0, translated::support::float_gpr(5.0f)});
}

// Mode 1 is asked on entering the zone, mode 0 once the hold-off has run out.
void zone_sequence(Script& s, std::uint32_t mode) { s.call(ovl0_func_800B962C, {addr(S::sequence_name), mode}); }

void frame(Script& s) {
    // The distance stands before the latch, so it is measured each frame even after first_reached
    // is 1; a distance equal to the reach counts as near.
    if (s.distance_to(S::first_name) <= s.datum(S::first_reach) && s.load(S::first_reached) == 0) {
        s.store(S::first_reached, 1);
        s.set_byte(8, 1);
        s.second_flag(false, 1);
        s.speak(346, 0.0f);
        s.speak(614, 2.0f);
        // Arms the zone watch, which runs after frame in the same per-frame call and so can act in
        // this very frame.
        s.store(S::zone_watched, 1);
    }
    if (s.distance_to(S::second_name) <= s.datum(S::second_reach) && s.load(S::second_reached) == 0) {
        s.store(S::second_reached, 1);
        s.set_byte(6, 1);
        s.speak(344, 0.0f);
        s.speak(613, 2.0f);
        s.speak(226, 0.0f);
    }
    // Shares loss_given with the word 3 test below: if both hold in one frame, this one sets the
    // latch and the other is passed over.
    if (s.byte(5) == 1 && s.load(S::loss_given) == 0) {
        s.store(S::loss_given, 1);
        s.request_loss();
        s.scripted_camera(S::loss_camera);
        s.speak(615, 0.0f);
        steer(s, 0.05f);
        s.sequence(6);
    }
    if (s.word(3) == 1 && s.load(S::loss_given) == 0) {
        s.store(S::loss_given, 1);
        s.request_loss();
        s.speak(351, 0.0f);
        s.speak(253, 2.0f);
    }
    // An exact match with a latch apart from the loss: word 5 at 6 or 8 asks nothing.
    if (s.word(5) == 7 && s.load(S::goal_given) == 0) {
        s.store(S::goal_given, 1);
        s.request_goal();
        s.set_first_flag(1);
        s.set_first_flag(2);
        steer(s, 0.025f);
        s.speak(286, 1.0f);
        s.speak(631, 0.0f);
    }
}

}  // namespace

void ovl0_func_800F6690(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F6690");
    // The frame time outlives the primitives' calls for the zone watch.
    const float dt = mips::fpr_s(ctx, 12);
    Script s(rdram, ctx);
    frame(s);
    // Must stand between frame and the call: the zone watch takes its time step from f12, which
    // the calls made by frame are free to overwrite.
    mips::set_fpr_s(ctx, 12, dt);
    s.call(ovl0_func_800F68BC, {});
    answer_zero(ctx);
}

void ovl0_func_800F68BC(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F68BC");
    const float dt = mips::fpr_s(ctx, 12);
    Script s(rdram, ctx);
    if (s.load(S::zone_watched) == 0) return;
    // Strictly less, unlike the two reach tests: a distance equal to zone_inside counts as away.
    if (s.distance_to(S::zone_name) < s.datum(S::zone_inside)) {
        if (s.load(S::zone_active) == 0) {
            s.store(S::zone_active, 1);
            zone_sequence(s, 1);
        }
        // Refilled on each frame inside, so leaving starts a full countdown, and a return before
        // its end asks no new sequence because zone_active is still 1.
        translated::support::store_float(rdram, addr(S::zone_hold_off), s.datum(S::zone_hold));
    } else if (s.load(S::zone_active) != 0) {
        // With a hold of 1.0 and dt of 0.25, the fourth frame away reaches 0.0, which passes the
        // <= test and asks mode 0.
        const float left = translated::support::load_float(rdram, addr(S::zone_hold_off)) - dt;
        translated::support::store_float(rdram, addr(S::zone_hold_off), left);
        if (left <= 0.0f) {
            s.store(S::zone_active, 0);
            zone_sequence(s, 0);
        }
    }
}

void ovl0_func_800F697C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F697C");
    Script s(rdram, ctx);
    // Clears word_count cells spaced 4 bytes apart before any event is registered.
    for (std::uint32_t k = 0; k < S::word_count; ++k) s.store(S::first_word + 4 * k, 0);
    s.condition(0x800F6AB8, 10, 1, 0, 0);
    s.condition(0x800F6AD4, 12, 1, 0, 0);
    s.condition(0x800F6AF0, 14, 1, 0, 0);
    s.condition(0x800F6B0C, 0, 0, 5, 2);
    s.second_flag(true, 1);
    s.call(ovl0_func_800F6B5C, {});
    answer_zero(ctx);
}

void ovl0_func_800F6A54(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F6A54");
    Script s(rdram, ctx);
    // zone_watched is left alone: if the watch is on, the next frame inside the zone finds
    // zone_active at 0 and asks mode 1 again.
    translated::support::store_float(rdram, addr(S::zone_hold_off), 0.0f);
    s.store(S::zone_active, 0);
    s.call(ovl0_func_800B9648, {addr(S::sequence_name), 0});
    answer_zero(ctx);
}

void ovl0_func_800F6A8C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F6A8C");
    Script s(rdram, ctx);
    // Subtracted as unsigned so that it wraps instead of overflowing: word 6 at 2 gives 4, at 8
    // gives -2.
    s.result(static_cast<std::int32_t>(6u - static_cast<std::uint32_t>(s.word(6))));
    answer_zero(ctx);
}

void ovl0_func_800F6AB8(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F6AB8");
    Script(rdram, ctx).speak(263);
}

void ovl0_func_800F6AD4(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F6AD4");
    Script(rdram, ctx).speak(204);
}

void ovl0_func_800F6AF0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F6AF0");
    Script(rdram, ctx).speak(228);
}

void ovl0_func_800F6B0C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F6B0C");
    Script s(rdram, ctx);
    s.speak(620, 0.0f);
    s.speak(348, 0.0f);
    steer(s, 0.5f);
}

void ovl0_func_800F6B5C(std::uint8_t* rdram, RegisterContext*) {
    mips::prologue("ovl0_func_800F6B5C");
    // The hold-off needs no clearing here: the watch reads it only while zone_active is nonzero,
    // and refills it in the frame that sets zone_active.
    translated::support::store(rdram, S::zone_active, 0);
    translated::support::store(rdram, S::zone_watched, 0);
}
