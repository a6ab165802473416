// Mission script 7: four events answered with speech or a sound sequence;
// per frame the loss at the first of words 34..39 that is exactly 1, two
// objectives counted in word 99 and the goal when it is exactly 2.
#include "mission_scripts/mission_scripts.h"

#include <cstdint>

#include "mission_scripts/script_form.h"
#include "records/mission_scripts.h"

using namespace translated::records;
using translated::mission_scripts::answer_zero;
using translated::mission_scripts::Script;
using S = MissionScriptSeven;

namespace {

// Inclusive at both ends: frame reads words 34 to 39, six in all.
constexpr std::uint32_t first_loss_word = 34, last_loss_word = 39;

// The loss scan comes first and returns at its first match, so in such a frame no objective is
// counted and no goal is asked. With word 34 at 2 and word 36 at 1, word 36 gives the loss.
void frame(Script& s) {
    for (std::uint32_t n = first_loss_word; n <= last_loss_word; ++n) {
        if (s.word(n) == 1) {
            s.request_loss();
            s.speak(101);
            return;
        }
    }
    // Byte 98 is the latch for word 98: once it is 1, this objective cannot add to word 99 a
    // second time.
    if (s.word(98) == 6 && s.byte(98) == 0) {
        s.set_byte(98, 1);
        s.add_word(99, 1);
        s.speak(100, 0.0f);
        s.set_first_flag(1);
    }
    // Byte 99 guards this step; word 99, of the same number, is the count both objectives share.
    if (s.word(50) == 4 && s.byte(99) == 0) {
        s.set_byte(99, 1);
        s.add_word(99, 1);
    }
    if (s.byte(40) == 1) s.set_first_flag(2);
    if (s.byte(125) == 1 && s.byte(124) == 1 && s.byte(121) == 1) s.set_first_flag(3);
    // Tested after both counts, so the objective that lifts word 99 from 1 to 2 brings the goal in
    // the same frame; byte 11 holds it to one request.
    if (s.word(99) == 2 && s.byte(11) == 0) {
        s.set_byte(11, 1);
        s.request_goal();
    }
}

}  // namespace

void ovl0_func_800F5DD0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F5DD0");
    Script s(rdram, ctx);
    frame(s);
    answer_zero(ctx);
}

void ovl0_func_800F5F8C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F5F8C");
    Script s(rdram, ctx);
    s.script_float_from(S::script_float);
    // The first number pair is a byte and its value, the second a word and its value, with 0, 0
    // for the unused pair: word 20 at 1 here, byte 127 at 1 in the last.
    s.condition(0x800F603C, 0, 0, 20, 1);
    s.condition(0x800F606C, 0, 0, 21, 1);
    s.condition(0x800F6088, 0, 0, 13, 1);
    s.condition(0x800F60A4, 127, 1, 0, 0);
    answer_zero(ctx);
}

void ovl0_func_800F602C(std::uint8_t*, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F602C");
    answer_zero(ctx);
}

void ovl0_func_800F6034(std::uint8_t*, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F6034");
    answer_zero(ctx);
}

void ovl0_func_800F603C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F603C");
    Script s(rdram, ctx);
    s.speak(99, 1.0f);
    s.speak(257, 1.6f);
}

void ovl0_func_800F606C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F606C");
    Script(rdram, ctx).speak(336);
}

void ovl0_func_800F6088(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F6088");
    Script(rdram, ctx).speak(662);
}

void ovl0_func_800F60A4(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F60A4");
    Script(rdram, ctx).sequence_of(S::sequence_name);
}
