// Mission script 5: losses on words 15 and 16 and byte 26, the goal on
// word 28 once byte 3's event has armed it, a pacing of timed wear on three
// named objects led by the counter word 31 while byte 12 is 0, and the
// second branch that byte 12 opens.
#include "mission_scripts/mission_scripts.h"

#include <cstdint>

#include "mission_core/mission_core.h"
#include "mission_scripts/script_form.h"
#include "records/mission_scripts.h"

using mips::addr;
using namespace translated::records;
using translated::mission_scripts::answer_zero;
using translated::mission_scripts::Script;
using S = MissionScriptFive;

namespace {

// Passes the addresses of an object's name and of the one shared target. The second branch uses it
// to send the three paced objects to the same place.
void move_on(Script& s, std::uint32_t name) { s.call(ovl0_func_800B937C, {addr(name), addr(S::move_target)}); }

// The pacing, each step only while byte 12 is still 0.
void pacing(Script& s) {
    // Step one waits for two things, word 31 at 1 and the ready word that a timer raises 7 s after
    // setup. Clearing the ready word keeps the step from repeating while word 31 stays at 1.
    if (s.byte(12) == 0 && s.word(31) == 1 && s.load(S::step_one_ready) == 1) {
        s.speak(11, 1.0f);
        s.timed(0x800F57F0, 5.0f);
        s.store(S::step_one_ready, 0);
    }
    // Ready only 5 s after step one. The count is tested for equality, so if word 31 has already
    // moved from 2 to 3 by then, this step does not run and the first object is not worn by it.
    if (s.byte(12) == 0 && s.word(31) == 2 && s.load(S::step_two_ready) == 1) {
        s.store(S::step_two_ready, 0);
        s.timed(0x800F5810, 2.0f);
    }
    // Steps three and four need no earlier step: their done words start at 0 and are set to 1 on
    // use, the reverse of the ready words above.
    if (s.byte(12) == 0 && s.word(31) == 3 && s.load(S::step_three_done) == 0) {
        s.store(S::step_three_done, 1);
        s.timed(0x800F5834, 2.0f);
    }
    // Word 31 at 4 has no step, so the pacing goes from 3 to 5. The wear comes 2 s after the step,
    // and its handler does not look at byte 12 again.
    if (s.byte(12) == 0 && s.word(31) == 5 && s.load(S::step_four_done) == 0) {
        s.store(S::step_four_done, 1);
        s.timed(0x800F5858, 2.0f);
    }
}

void frame(Script& s) {
    // Neither of these two losses keeps a latch, so each is asked for on every frame while its
    // word is 3 or more. The loss on byte 26 further down is latched, because a line goes with it.
    if (s.word(16) >= 3) s.request_loss();
    if (s.word(15) >= 3) s.request_loss();
    // Word 28 alone is not enough: goal_armed stays 0 until the event of byte 3 has run
    // ovl0_func_800F577C.
    if (s.word(28) > 0 && s.load(S::goal_armed) == 1) {
        s.request_goal();
        s.set_first_flag(1);
        s.set_first_flag(2);
    }
    // Byte 32 matters only once byte 12 has opened the second branch. The two may come in either
    // order, and the pair of lines is spoken when both hold.
    if (s.byte(12) == 1 && s.byte(32) == 1 && s.load(S::pair_given) == 0) {
        s.store(S::pair_given, 1);
        s.speak(49, 2.0f);
        s.speak(323, 0.5f);
    }
    // Both words must have reached 3. The line is given once, on the first frame where they have.
    if (s.word(29) >= 3 && s.word(30) >= 3 && s.load(S::seven_given) == 0) {
        s.store(S::seven_given, 1);
        s.speak(7);
    }
    if (s.byte(26) == 1 && s.load(S::byte_26_given) == 0) {
        s.store(S::byte_26_given, 1);
        s.request_loss();
        s.speak(12);
    }
    pacing(s);
}

// Word 15's first two lines, the second of each only while word 30 < 3.
void count_line(Script& s, std::uint32_t clip, float wait) {
    s.speak(clip, wait);
    // Word 30 is read when the event runs, so the second line is dropped if that count has already
    // reached 3.
    if (s.word(30) < 3) s.speak(673, 0.0f);
}

}  // namespace

// Setup clears the script's words, registers the events and starts the pacing clock. The opening
// line is spoken from here and not from an event.
void ovl0_func_800F5140(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F5140");
    Script s(rdram, ctx);
    // Clears word_count words of 4 bytes each, so k = 2 clears first_word + 8. A latch placed
    // outside this run would keep whatever value it had before.
    for (std::uint32_t k = 0; k < S::word_count; ++k) s.store(S::first_word + 4 * k, 0);
    s.condition(0x800F5554, 10, 1, 0, 0);
    s.condition(0x800F5650, 30, 1, 0, 0);
    s.condition(0x800F57D0, 2, 1, 0, 0);
    s.condition(0x800F5670, 12, 1, 0, 0);
    // Word 15 has a row for each of its counts 1, 2 and 3. The frame asks for the loss at 3, so
    // the line of the third row goes with that loss.
    s.condition(0x800F5570, 0, 0, 15, 1);
    s.condition(0x800F55C0, 0, 0, 15, 2);
    s.condition(0x800F5610, 0, 0, 15, 3);
    s.condition(0x800F5630, 0, 0, 29, 2);
    s.condition(0x800F577C, 3, 1, 0, 0);
    s.condition(0x800F57B0, 4, 1, 0, 0);
    // Raises step_one_ready after 7 s. Without it step one could never run, nor could step two,
    // which step one makes ready.
    s.timed(0x800F5800, 7.0f);
    s.speak(674, 2.0f);
    answer_zero(ctx);
}

void ovl0_func_800F52E0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F52E0");
    Script s(rdram, ctx);
    frame(s);
    answer_zero(ctx);
}

void ovl0_func_800F5554(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F5554");
    Script(rdram, ctx).speak(10);
}

void ovl0_func_800F5570(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F5570");
    Script s(rdram, ctx);
    count_line(s, 11, 1.0f);
}

void ovl0_func_800F55C0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F55C0");
    Script s(rdram, ctx);
    count_line(s, 51, 0.5f);
}

void ovl0_func_800F5610(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F5610");
    Script(rdram, ctx).speak(52, 1.0f);
}

void ovl0_func_800F5630(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F5630");
    Script(rdram, ctx).speak(40, 0.75f);
}

void ovl0_func_800F5650(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F5650");
    Script(rdram, ctx).speak(39, 1.0f);
}

// The second branch: the pacing gives way to it for good.
void ovl0_func_800F5670(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F5670");
    Script s(rdram, ctx);
    s.scripted_camera(S::branch_camera);
    s.speak(568, 0.0f);
    s.speak(48, 0.0f);
    s.speak(322, 0.0f);
    // Two delayed steps follow the lines: at 2 s the three paced objects are moved on, and at 7 s
    // two objects of the branch are worn.
    s.timed(0x800F56F4, 2.0f);
    s.timed(0x800F5748, 7.0f);
    s.sequence(3);
    s.set_byte(111, 1);
}

void ovl0_func_800F56F4(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F56F4");
    Script s(rdram, ctx);
    move_on(s, S::paced_first);
    move_on(s, S::paced_second);
    move_on(s, S::paced_third);
}

void ovl0_func_800F5748(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F5748");
    Script s(rdram, ctx);
    s.wear(S::branch_worn_first, S::branch_wear);
    s.wear(S::branch_worn_second, S::branch_wear);
}

void ovl0_func_800F577C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F577C");
    Script s(rdram, ctx);
    // The only place that arms the goal. If word 28 is already positive, the next frame asks for
    // it.
    s.store(S::goal_armed, 1);
    s.speak(39, 2.0f);
    s.set_first_flag(3);
}

void ovl0_func_800F57B0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F57B0");
    Script(rdram, ctx).speak(50, 2.0f);
}

void ovl0_func_800F57D0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F57D0");
    Script(rdram, ctx).speak(254, 1.0f);
}

// Ends the 5 s wait that step one began. It writes the ready word straight to memory without a
// Script and leaves 1 in v0, the MIPS return register, where the entry points answer 0.
void ovl0_func_800F57F0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F57F0");
    translated::support::store(rdram, S::step_two_ready, 1);
    ctx->r[mips::v0] = 1;
}

void ovl0_func_800F5800(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F5800");
    translated::support::store(rdram, S::step_one_ready, 1);
    ctx->r[mips::v0] = 1;
}

// The delayed half of step two; the two functions below do the same for steps three and four, each
// with its own object and the same wear.
void ovl0_func_800F5810(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F5810");
    Script s(rdram, ctx);
    s.wear(S::paced_first, S::paced_wear);
}

void ovl0_func_800F5834(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F5834");
    Script s(rdram, ctx);
    s.wear(S::paced_second, S::paced_wear);
}

void ovl0_func_800F5858(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F5858");
    Script s(rdram, ctx);
    s.wear(S::paced_third, S::paced_wear);
}

void ovl0_func_800F587C(std::uint8_t*, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F587C");
    answer_zero(ctx);
}

void ovl0_func_800F5884(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F5884");
    Script s(rdram, ctx);
    // Adds words 40 and 15 as unsigned, so the subtraction wraps instead of overflowing: 2 and 1
    // give 3, while 5 and 3 give -2.
    const std::uint32_t lost = static_cast<std::uint32_t>(s.word(40)) + static_cast<std::uint32_t>(s.word(15));
    s.result(static_cast<std::int32_t>(6u - lost));
    answer_zero(ctx);
}
