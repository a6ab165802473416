// Mission script 4: three losses of which only the first acts (a guard
// word), the goal while word 22 is positive, and seventeen events, several
// of which set off chains of timed steps that run most of the mission.
#include "mission_scripts/mission_scripts.h"

#include <cstdint>

#include "mission_core/mission_core.h"
#include "mission_scripts/script_form.h"
#include "records/mission_scripts.h"

using mips::addr;
using namespace translated::records;
using translated::mission_scripts::answer_zero;
using translated::mission_scripts::Script;
using S = MissionScriptFour;

namespace {

// A loss test's common part: acts only while no other loss has.
bool first_loss(Script& s, bool holds) {
    // The guard is touched only when the test holds, so a false test never uses up the single
    // loss. Setup clears the guard; otherwise a value left from before would block every loss.
    if (!holds || s.load(S::loss_guard) != 0) return false;
    s.store(S::loss_guard, 1);
    s.request_loss();
    return true;
}

// The order of the tests is their priority: with bytes 4 and 18 both set in one frame, byte 4
// takes the guard and only its wear and lines follow. Byte 21 comes last, after the goal.
void frame(Script& s) {
    if (first_loss(s, s.byte(4) != 0)) {
        s.wear(S::lost_first, S::loss_wear);
        s.wear(S::lost_second, S::loss_wear);
        s.speak(320, 0.0f);
        s.speak(331, 0.5f);
    }
    if (first_loss(s, s.byte(18) != 0)) {
        s.speak(567, 0.0f);
        s.speak(6, 0.0f);
        s.speak(93, 0.5f);
    }
    // The goal does not look at the loss guard and keeps no latch of its own, so this block runs
    // on each frame in which word 22 is positive. First flag 1 is not among those raised here;
    // ovl0_func_800F4B18 raises it.
    if (s.word(22) > 0) {
        s.set_first_flag(2);
        s.set_first_flag(3);
        s.set_first_flag(4);
        s.request_goal();
        s.speak(7, 0.0f);
    }
    if (first_loss(s, s.byte(21) != 0)) {
        s.speak(86, 0.0f);
        s.speak(93, 0.5f);
    }
}

}  // namespace

// Setup clears the guard and the stored sum, then registers the events. The "Row" numbers in the
// comments below count these condition() calls from 1, so inserting or moving a row makes them
// wrong.
void ovl0_func_800F4660(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F4660");
    Script s(rdram, ctx);
    s.store(S::loss_guard, 0);
    s.store(S::result_sum, 0);
    s.script_float_from(S::script_float);
    // A leading 0, 0 means the row waits on a word: here word 25 at 2. Rows such as 26, 1, 0, 0
    // wait on a byte instead. Bytes and words are numbered separately, so byte 18 in the frame's
    // loss test is not word 18 of the fourth row.
    s.condition(0x800F4F20, 0, 0, 25, 2);
    s.condition(0x800F4FE4, 26, 1, 0, 0);
    s.condition(0x800F5024, 28, 1, 0, 0);
    s.condition(0x800F4F00, 0, 0, 18, 2);
    s.condition(0x800F4CD0, 0, 0, 5, 1);
    s.condition(0x800F4AF4, 0, 0, 29, 6);
    s.condition(0x800F4BD0, 0, 0, 3, 1);
    s.condition(0x800F4C78, 0, 0, 4, 1);
    s.condition(0x800F4CB0, 0, 0, 10, 1);
    s.condition(0x800F4E74, 0, 0, 14, 4);
    s.condition(0x800F4EB0, 17, 1, 0, 0);
    s.condition(0x800F4CFC, 0, 0, 19, 8);
    s.condition(0x800F4FAC, 0, 0, 21, 2);
    s.condition(0x800F505C, 36, 1, 0, 0);
    s.condition(0x800F5080, 37, 1, 0, 0);
    s.condition(0x800F50A4, 38, 1, 0, 0);
    // All four second flags start raised, and each is lowered by its own step: 1 by
    // ovl0_func_800F4C0C, 2 by ovl0_func_800F4B18, 3 by ovl0_func_800F4D20 and 4 by
    // ovl0_func_800F4FAC.
    for (std::uint32_t f = 1; f <= 4; ++f) s.second_flag(true, f);
    s.condition(0x800F50C8, 0, 0, 111, 3);
    answer_zero(ctx);
}

void ovl0_func_800F48C8(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F48C8");
    Script s(rdram, ctx);
    frame(s);
    answer_zero(ctx);
}

// Row 10's chain, 5 s after it.
void ovl0_func_800F4A10(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F4A10");
    Script s(rdram, ctx);
    s.set_byte(11, 1);
    s.set_byte(12, 1);
    s.scripted_camera(S::camera_third_chain);
    s.speak(488, 0.0f);
    s.speak(486, 0.0f);
    s.speak(342, 0.0f);
    s.speak(141, 1.0f);
    s.speak(1, 0.0f);
    s.speak(317, 0.0f);
    s.speak(142, 0.0f);
    s.timed(0x800F4E28, 15.0f);
    s.timed(0x800F4E08, 16.0f);
    s.timed(0x800F5004, 20.0f);
    // Byte 111 is shared between chains: the steps of rows 1 and 12 raise it, while this step and
    // the last row lower it, so its value depends on which ran last.
    s.set_byte(111, 0);
    s.timed(0x800F4DEC, 6.0f);
}

// Word 29 at 6 brings this event. Like the other chain starters it does nothing but schedule its
// next step.
void ovl0_func_800F4AF4(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F4AF4");
    Script(rdram, ctx).timed(0x800F4B18, 3.0f);
}

// Row 6's chain, 3 s after it.
void ovl0_func_800F4B18(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F4B18");
    Script s(rdram, ctx);
    // Word 1 gains 6 in one go, where the other add_word calls in this script add 1.
    s.add_word(1, 6);
    s.set_byte(6, 1);
    s.set_byte(39, 1);
    s.scripted_camera(S::camera_first_chain);
    s.speak(90, 0.5f);
    s.speak(565, 0.0f);
    s.add_word(13, 1);
    // Byte 6 is a pulse: set above and cleared by ovl0_func_800F4BB0 2 s later. Without that step
    // it would stay at 1.
    s.timed(0x800F4BB0, 2.0f);
    s.set_first_flag(1);
    s.second_flag(false, 2);
    // Byte 110 stays at 1 until row 12's chain clears it in ovl0_func_800F4D84.
    s.set_byte(110, 1);
}

void ovl0_func_800F4BB0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F4BB0");
    Script(rdram, ctx).set_byte(6, 0);
}

// Word 3 at 1 starts a two-step chain: one line and byte 33 now, then after 6 s the step below,
// which lowers second flag 1 and adds to word 12.
void ovl0_func_800F4BD0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F4BD0");
    Script s(rdram, ctx);
    s.speak(257, 0.0f);
    s.timed(0x800F4C0C, 6.0f);
    s.set_byte(33, 1);
}

void ovl0_func_800F4C0C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F4C0C");
    Script s(rdram, ctx);
    s.second_flag(false, 1);
    s.speak(653, 0.0f);
    s.speak(282, 0.2f);
    s.speak(259, 0.0f);
    s.speak(495, 0.0f);
    s.add_word(12, 1);
}

void ovl0_func_800F4C78(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F4C78");
    Script s(rdram, ctx);
    s.speak(629, 0.0f);
    s.speak(564, 0.0f);
}

void ovl0_func_800F4CB0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F4CB0");
    Script(rdram, ctx).speak(563, 0.0f);
}

void ovl0_func_800F4CD0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F4CD0");
    Script s(rdram, ctx);
    s.speak(316, 0.0f);
    s.speak(91, 2.5f);
}

// Row 12's chain adds up: 3 s to the first step, 5 s more to the camera step and 8 s more to the
// last, so byte 9 is set 16 s after word 19 reaches 8.
void ovl0_func_800F4CFC(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F4CFC");
    Script(rdram, ctx).timed(0x800F4D20, 3.0f);
}

// Row 12's chain, 3 s after it.
void ovl0_func_800F4D20(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F4D20");
    Script s(rdram, ctx);
    s.timed(0x800F4D84, 5.0f);
    s.speak_at(4, S::chain_line_wait);
    s.speak_at(566, S::chain_line_wait);
    s.second_flag(false, 3);
    s.set_byte(40, 1);
}

void ovl0_func_800F4D84(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F4D84");
    Script s(rdram, ctx);
    s.scripted_camera(S::camera_second_chain);
    s.add_word(15, 1);
    // Byte 8 marks the 8 s between this step and ovl0_func_800F4E48, which clears it and sets byte
    // 9 in its place.
    s.set_byte(8, 1);
    s.timed(0x800F4E48, 8.0f);
    // Byte 110 goes down and byte 111 up together, undoing what row 6's chain set.
    s.set_byte(110, 0);
    s.set_byte(111, 1);
    s.sequence(3);
}

void ovl0_func_800F4DEC(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F4DEC");
    Script(rdram, ctx).sequence(5);
}

void ovl0_func_800F4E08(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F4E08");
    Script(rdram, ctx).set_byte(31, 1);
}

void ovl0_func_800F4E28(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F4E28");
    Script(rdram, ctx).set_byte(16, 1);
}

void ovl0_func_800F4E48(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F4E48");
    Script s(rdram, ctx);
    s.set_byte(9, 1);
    s.set_byte(8, 0);
}

// Word 14 at 4 starts the longest chain. The step it schedules runs 5 s later, and that step's own
// last call comes 20 s after it, 25 s from this event.
void ovl0_func_800F4E74(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F4E74");
    Script s(rdram, ctx);
    s.speak(92, 0.0f);
    s.add_word(17, 1);
    s.timed(0x800F4A10, 5.0f);
}

// Reached through byte 17, which ovl0_func_800F4F00 sets when word 18 is at 2. The two rows are
// thus linked by a byte and not by a timer.
void ovl0_func_800F4EB0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F4EB0");
    Script s(rdram, ctx);
    s.speak(3, 0.0f);
    s.speak(2, 0.0f);
    s.speak(143, 0.0f);
    s.add_word(20, 1);
}

void ovl0_func_800F4F00(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F4F00");
    Script(rdram, ctx).set_byte(17, 1);
}

void ovl0_func_800F4F20(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F4F20");
    Script(rdram, ctx).timed(0x800F4F44, 3.0f);
}

// Row 1's chain, 3 s after it.
void ovl0_func_800F4F44(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F4F44");
    Script s(rdram, ctx);
    s.set_byte(19, 1);
    s.set_byte(20, 1);
    s.add_word(23, 1);
    s.scripted_camera(S::camera_fourth_chain);
    s.speak(5, 0.0f);
    // This is word 6, a counter apart from byte 6, which row 6's chain raises for 2 s.
    s.add_word(6, 1);
    s.set_byte(111, 1);
}

// Waits on word 21 at 2, which is not the byte 21 that the frame treats as a loss.
void ovl0_func_800F4FAC(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F4FAC");
    Script s(rdram, ctx);
    s.add_word(24, 1);
    s.speak(670, 0.0f);
    s.second_flag(false, 4);
}

void ovl0_func_800F4FE4(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F4FE4");
    Script(rdram, ctx).speak(755, 2.0f);
}

void ovl0_func_800F5004(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F5004");
    Script(rdram, ctx).speak(671, 0.0f);
}

void ovl0_func_800F5024(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F5024");
    Script s(rdram, ctx);
    s.speak(294, 0.0f);
    s.speak(295, 0.0f);
}

void ovl0_func_800F505C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F505C");
    Script s(rdram, ctx);
    s.wear(S::worn_first, S::first_wear);
}

void ovl0_func_800F5080(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F5080");
    Script s(rdram, ctx);
    s.wear(S::worn_second, S::second_wear);
}

// Byte 38 wears the same object by the same amount as byte 36 does; only byte 37 acts on the
// second object.
void ovl0_func_800F50A4(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F50A4");
    Script s(rdram, ctx);
    s.wear(S::worn_first, S::first_wear);
}

void ovl0_func_800F50C8(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F50C8");
    Script(rdram, ctx).set_byte(111, 0);
}

void ovl0_func_800F50E8(std::uint8_t*, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F50E8");
    answer_zero(ctx);
}

void ovl0_func_800F50F0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F50F0");
    Script s(rdram, ctx);
    // Words 27 and 28 are added as unsigned so that the sum cannot overflow as a signed value.
    // With 30 and 20 the stored sum is 50 and the result 50; with 70 and 50 the sum is 120 and the
    // result wraps to -20.
    const std::uint32_t sum = static_cast<std::uint32_t>(s.word(27)) + static_cast<std::uint32_t>(s.word(28));
    s.store(S::result_sum, sum);
    s.result(static_cast<std::int32_t>(100u - sum));
    answer_zero(ctx);
}
