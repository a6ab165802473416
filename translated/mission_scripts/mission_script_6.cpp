// Mission script 6: word 2 answered with lines at 1, 2 and 3 and the loss
// at 4, the goal at word 4 = 9, each request asked once, and byte 35's long
// spoken sequence, which holds the first class of objects disabled for
// 10 s.
#include "mission_scripts/mission_scripts.h"

#include <cstdint>

#include "mission_core/mission_core.h"
#include "mission_scripts/script_form.h"
#include "records/mission_scripts.h"

using namespace translated::records;
using translated::mission_scripts::answer_zero;
using translated::mission_scripts::Script;
using S = MissionScriptSix;

namespace {

// A value of 0 turns the held class off and 1 turns it on again. The calls come in a pair, the
// second from a timer.
void enable_class(Script& s, std::uint32_t value) { s.call(ovl0_func_800B8F14, {S::held_class, value}); }

void frame(Script& s) {
    // The latch matters because lines go with the loss: word 2 stays at 4 or more, and without it
    // they would be asked for again on every frame.
    if (s.word(2) >= 4 && s.load(S::loss_given) == 0) {
        s.store(S::loss_given, 1);
        s.request_loss();
        s.speak_at(17, S::loss_wait);
        s.speak_at(221, S::loss_wait);
        s.speak(331, 0.5f);
    }
    // Independent of the loss latch, so both requests can be made in one frame, the loss first.
    // Raises first flags 1 and 3; flag 2 belongs to the spoken sequence.
    if (s.word(4) >= 9 && s.load(S::goal_given) == 0) {
        s.store(S::goal_given, 1);
        s.request_goal();
        s.set_first_flag(1);
        s.set_first_flag(3);
    }
}

}  // namespace

void ovl0_func_800F58D0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F58D0");
    Script s(rdram, ctx);
    // Both latches live in game memory and must be cleared here, or a mission started again could
    // never ask for its loss or goal.
    s.store(S::loss_given, 0);
    s.store(S::goal_given, 0);
    s.condition(0x800F5A1C, 35, 1, 0, 0);
    // These three rows wait on word 2, while the row with 2 in front further down waits on byte 2.
    // The count of 4 has no row, as the frame handles it.
    s.condition(0x800F5B0C, 0, 0, 2, 1);
    s.condition(0x800F5B28, 0, 0, 2, 2);
    s.condition(0x800F5B48, 0, 0, 2, 3);
    s.condition(0x800F5B68, 32, 1, 0, 0);
    s.condition(0x800F5B88, 4, 1, 0, 0);
    s.condition(0x800F5BF0, 2, 1, 0, 0);
    s.condition(0x800F5C40, 40, 1, 0, 0);
    s.condition(0x800F5C70, 31, 1, 0, 0);
    s.condition(0x800F5C90, 51, 1, 0, 0);
    answer_zero(ctx);
}

// The spoken sequence of byte 35.
void ovl0_func_800F5A1C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F5A1C");
    Script s(rdram, ctx);
    s.set_byte(50, 1);
    s.set_first_flag(2);
    s.scripted_camera(S::sequence_camera);
    s.speak(14, 1.5f);
    s.speak_at(15, S::sequence_wait);
    s.speak(327, 0.0f);
    s.speak(574, 0.0f);
    s.speak(328, 0.0f);
    s.speak(220, 0.0f);
    s.speak_at(329, S::sequence_wait);
    s.speak(675, 8.0f);
    s.set_byte(110, 1);
    s.sequence(0);
    s.sequence_of(S::sequence_name);
    // Turned off here and on again by ovl0_func_800F5CB0 10 s later. The two calls must stay
    // together: without the timed one nothing in this script would enable the class again.
    enable_class(s, 0);
    s.timed(0x800F5CB0, 10.0f);
}

void ovl0_func_800F5B0C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F5B0C");
    Script(rdram, ctx).speak(11);
}

void ovl0_func_800F5B28(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F5B28");
    Script(rdram, ctx).speak(11, 1.0f);
}

void ovl0_func_800F5B48(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F5B48");
    Script(rdram, ctx).speak(349, 1.0f);
}

void ovl0_func_800F5B68(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F5B68");
    Script(rdram, ctx).speak(175, 1.0f);
}

// Silent once the spoken sequence has begun: the entry is spent all the same.
void ovl0_func_800F5B88(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F5B88");
    Script s(rdram, ctx);
    // Runs when byte 4 is set, but speaks only if byte 40 is already 1 at that moment. If byte 40
    // comes later, these three lines are not made up for.
    if (s.byte(40) == 1 && s.byte(35) == 0) {
        s.speak(219, 0.0f);
        s.speak(571, 0.0f);
        s.speak(326, 0.0f);
    }
}

void ovl0_func_800F5BF0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F5BF0");
    Script s(rdram, ctx);
    s.speak(569, 0.0f);
    s.speak(324, 1.0f);
    s.speak(570, 0.0f);
    s.speak(325, 0.0f);
}

void ovl0_func_800F5C40(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F5C40");
    Script s(rdram, ctx);
    if (s.byte(35) == 0) s.speak(13, 1.0f);
}

void ovl0_func_800F5C70(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F5C70");
    Script(rdram, ctx).speak(355, 1.0f);
}

void ovl0_func_800F5C90(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F5C90");
    Script(rdram, ctx).speak(676, 1.0f);
}

// Ends the hold without testing anything, whatever has happened in the 10 s between.
void ovl0_func_800F5CB0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F5CB0");
    Script s(rdram, ctx);
    enable_class(s, 1);
}

void ovl0_func_800F5CD0(std::uint8_t*, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F5CD0");
    answer_zero(ctx);
}

void ovl0_func_800F5CD8(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F5CD8");
    Script s(rdram, ctx);
    // Words 40 and 2 both lower the result: 1 and 2 give 7 - 3 = 4. With word 2 at 4, where the
    // loss is asked for, the result is at most 3 as long as word 40 is not negative. The unsigned
    // arithmetic wraps, so a total of 9 gives -2.
    const std::uint32_t lost = static_cast<std::uint32_t>(s.word(40)) + static_cast<std::uint32_t>(s.word(2));
    s.result(static_cast<std::int32_t>(7u - lost));
    answer_zero(ctx);
}

// The per-frame entry, placed last in this script; it only wraps frame() and answers 0.
void ovl0_func_800F5D1C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F5D1C");
    Script s(rdram, ctx);
    frame(s);
    answer_zero(ctx);
}
