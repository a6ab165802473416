// Mission script 10: twenty-two one-shot thresholds on the words the
// mission's objects raise, six of them counting a finished goal in word 99;
// the goal at six, the loss once word 51 reaches 10, and the result
// 1 - word 115.
#include "mission_scripts/mission_scripts.h"

#include <cstdint>

#include "mission_scripts/script_form.h"
#include "records/mission_scripts.h"

using namespace translated::records;
using translated::mission_scripts::answer_zero;
using translated::mission_scripts::Script;

namespace {

// Ties words to spoken lines through a table of thresholds, and decides the mission from two of
// them. Set-up registers each row's routine by address; most routines just speak, while those
// built on goal_line also add one to word 99. The per-frame routine ovl0_func_800F7D24 reads word
// 99 for the goal and word 51 for the loss. The count is right only if each goal's routine runs
// once.
constexpr std::uint32_t goals_done = 99;

// A finished goal: its line, and one more counted.
void goal_line(std::uint8_t* rdram, RegisterContext* ctx, std::uint32_t clip) {
    Script s(rdram, ctx);
    s.speak(clip);
    // The only place in this script that raises word 99, which the per-frame routine compares with
    // 6.
    s.add_word(goals_done, 1);
}

// Leaves the wait to speak's own default, unlike the routines that pass one.
void one_line(std::uint8_t* rdram, RegisterContext* ctx, std::uint32_t clip) { Script(rdram, ctx).speak(clip); }

// The second line is given a wait of 0.5 against 0.0 for the first.
void two_lines(std::uint8_t* rdram, RegisterContext* ctx, std::uint32_t first, std::uint32_t second) {
    Script s(rdram, ctx);
    s.speak(first, 0.0f);
    s.speak(second, 0.5f);
}

}  // namespace

void ovl0_func_800F7750(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F7750");
    Script s(rdram, ctx);
    s.script_float_from(MissionScriptTen::script_float);
    struct Row {
        // The routine is the address in the name of one of the functions below; a changed name
        // needs its row changed too.
        std::uint32_t routine, word;
        std::int32_t threshold;
    };
    // A word may appear in several rows. Word 50 speaks at 3 and finishes a goal at 9; word 55
    // finishes a goal at 9 and speaks again at 24; word 54 at 12 runs two routines.
    static constexpr Row rows[] = {
        {0x800F7AC0, 50, 9},  {0x800F7AE8, 49, 7},  {0x800F7B10, 53, 10},  {0x800F7B38, 54, 12},  {0x800F7B60, 55, 9},
        {0x800F7B88, 56, 6},  {0x800F7BB0, 50, 3},  {0x800F7BCC, 55, 24},  {0x800F7BE8, 51, 4},   {0x800F7C40, 51, 7},
        {0x800F7C24, 51, 1},  {0x800F7C78, 40, 1},  {0x800F7C5C, 41, 1},   {0x800F7CA4, 45, 1},   {0x800F7C04, 54, 12},
        {0x800F7A18, 100, 1}, {0x800F7A34, 101, 1}, {0x800F7A50, 102, 1},  {0x800F7A6C, 103, 1},  {0x800F7A88, 104, 1},
        {0x800F7AA4, 105, 1}, {0x800F7CD0, 116, 1}};
    // The two zeros are the byte and value that a word condition does not use.
    for (const Row& r : rows) s.condition(r.routine, 0, 0, r.word, r.threshold);
    answer_zero(ctx);
}

// Word 100 at 1. Words 100 to 105 have one such routine each, and clip 170 serves both 102 and
// 105.
void ovl0_func_800F7A18(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F7A18");
    one_line(rdram, ctx, 287);
}
void ovl0_func_800F7A34(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F7A34");
    one_line(rdram, ctx, 535);
}
void ovl0_func_800F7A50(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F7A50");
    one_line(rdram, ctx, 170);
}
void ovl0_func_800F7A6C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F7A6C");
    one_line(rdram, ctx, 182);
}
void ovl0_func_800F7A88(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F7A88");
    one_line(rdram, ctx, 196);
}
void ovl0_func_800F7AA4(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F7AA4");
    one_line(rdram, ctx, 170);
}

// The goal on word 50, at 9.
void ovl0_func_800F7AC0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F7AC0");
    goal_line(rdram, ctx, 542);
}
// The goal on word 49, at 7.
void ovl0_func_800F7AE8(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F7AE8");
    goal_line(rdram, ctx, 541);
}
// The goal on word 53, at 10.
void ovl0_func_800F7B10(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F7B10");
    goal_line(rdram, ctx, 229);
}
// The goal on word 54, at 12; ovl0_func_800F7C04 is registered on the same threshold.
void ovl0_func_800F7B38(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F7B38");
    goal_line(rdram, ctx, 542);
}
// The goal on word 55, at 9.
void ovl0_func_800F7B60(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F7B60");
    goal_line(rdram, ctx, 177);
}
// The goal on word 56, at 6, with the same clip as word 49's.
void ovl0_func_800F7B88(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F7B88");
    goal_line(rdram, ctx, 541);
}

// Word 50 at 3, on the way to its goal at 9; nothing is counted here.
void ovl0_func_800F7BB0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F7BB0");
    one_line(rdram, ctx, 540);
}
// Word 55 at 24, well past its goal at 9, so it adds nothing to word 99.
void ovl0_func_800F7BCC(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F7BCC");
    one_line(rdram, ctx, 601);
}
// Word 51 at 4. That word speaks at 1, 4 and 7 before the per-frame routine asks for the loss at
// 10.
void ovl0_func_800F7BE8(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F7BE8");
    one_line(rdram, ctx, 236);
}
void ovl0_func_800F7C04(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F7C04");
    // The goal line for word 54 is asked for at the same threshold, and this one carries a wait of
    // 1.5.
    Script(rdram, ctx).speak(238, 1.5f);
}
void ovl0_func_800F7C24(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F7C24");
    one_line(rdram, ctx, 359);
}
void ovl0_func_800F7C40(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F7C40");
    one_line(rdram, ctx, 196);
}
void ovl0_func_800F7C5C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F7C5C");
    one_line(rdram, ctx, 234);
}
// Word 40 at 1.
void ovl0_func_800F7C78(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F7C78");
    two_lines(rdram, ctx, 580, 235);
}
// Word 45 at 1, in the same form as word 40's pair.
void ovl0_func_800F7CA4(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F7CA4");
    two_lines(rdram, ctx, 582, 237);
}
void ovl0_func_800F7CD0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F7CD0");
    Script(rdram, ctx).speak(345, 0.0f);
}

void ovl0_func_800F7CF0(std::uint8_t*, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F7CF0");
    answer_zero(ctx);
}

// Word 115 at 0 gives 1, at 1 gives 0 and at 3 gives -2; the unsigned subtraction wraps and the
// cast brings the sign back.
void ovl0_func_800F7CF8(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F7CF8");
    Script s(rdram, ctx);
    s.result(static_cast<std::int32_t>(1u - static_cast<std::uint32_t>(s.word(115))));
    answer_zero(ctx);
}

void ovl0_func_800F7D24(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F7D24");
    Script s(rdram, ctx);
    // Goal and loss are tested independently, so one frame can request both, the goal first. Each
    // request is repeated on every call while its word stays at the limit.
    if (s.word(goals_done) >= 6) {
        s.request_goal();
        s.speak(541, 0.0f);
    }
    if (s.word(51) >= 10) {
        s.request_loss();
        s.speak(85, 0.0f);
    }
    answer_zero(ctx);
}
