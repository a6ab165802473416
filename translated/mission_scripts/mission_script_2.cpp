// Mission script 2: two opening lines, seven events answered with speech
// (one with a sound sequence), the loss at word 13 = 5 and the goal when
// byte 6 is set, decided once, and a result from words 13, 40 and 41.
#include "mission_scripts/mission_scripts.h"

#include <cstdint>

#include "mission_scripts/script_form.h"
#include "records/mission_scripts.h"

using namespace translated::records;
using translated::mission_scripts::answer_zero;
using translated::mission_scripts::Script;
using S = MissionScriptTwo;

// Speaks two lines at the start, registers the events that answer with speech, and leaves the
// outcome to the per-frame routine ovl0_func_800F3808. That routine works only while decided is 0,
// so set-up has to clear it. Word 13 runs through the whole script: it triggers lines at 2 and 3,
// brings the loss at 5 and lowers the result.
void ovl0_func_800F3560(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F3560");
    Script s(rdram, ctx);
    s.store(S::decided, 0);
    s.store(S::second_word, 0);
    s.store(S::armed, 1);
    s.speak(47, 2.0f);
    s.speak(256, 0.0f);
    s.condition(0x800F3698, 0, 0, 13, 2);
    s.condition(0x800F3758, 0, 0, 13, 3);
    // Byte 7 at the value 1; conditions on a byte leave the word and threshold at 0.
    s.condition(0x800F36B8, 7, 1, 0, 0);
    s.condition(0x800F36F4, 0, 0, 10, 1);
    s.condition(0x800F3714, 0, 0, 50, 1);
    s.condition(0x800F3734, 5, 1, 0, 0);
    s.condition(0x800F3778, 14, 1, 0, 0);
    answer_zero(ctx);
}

void ovl0_func_800F3698(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F3698");
    Script(rdram, ctx).speak(11, 0.0f);
}

// The one event here that also starts a sound sequence.
void ovl0_func_800F36B8(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F36B8");
    Script s(rdram, ctx);
    s.speak(76, 0.0f);
    s.speak(668, 3.0f);
    s.sequence_of(S::sequence_name);
}

void ovl0_func_800F36F4(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F36F4");
    Script(rdram, ctx).speak(540, 1.0f);
}

void ovl0_func_800F3714(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F3714");
    Script(rdram, ctx).speak(77, 0.5f);
}

void ovl0_func_800F3734(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F3734");
    Script(rdram, ctx).speak(504, 0.3f);
}

void ovl0_func_800F3758(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F3758");
    Script(rdram, ctx).speak(556, 0.5f);
}

// Byte 14 at 1 uses the same two clips as words 10 and 50 do in their own routines, with other
// waits.
void ovl0_func_800F3778(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F3778");
    Script s(rdram, ctx);
    s.speak(540, 0.0f);
    s.speak(77, 2.0f);
}

void ovl0_func_800F37A4(std::uint8_t*, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F37A4");
    answer_zero(ctx);
}

void ovl0_func_800F37AC(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F37AC");
    Script s(rdram, ctx);
    const std::uint32_t lost = static_cast<std::uint32_t>(s.word(40)) + static_cast<std::uint32_t>(s.word(13)) +
                               static_cast<std::uint32_t>(s.word(41));
    // With word 13 at 2, word 40 at 1 and word 41 at 0 the result is 19 - 3 = 16. A sum above 19
    // wraps and is cast to a negative number.
    s.result(static_cast<std::int32_t>(19u - lost));
    answer_zero(ctx);
}

void ovl0_func_800F3808(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F3808");
    Script s(rdram, ctx);
    // Keeps the requests, the line and the flag from being repeated on every later frame.
    if (s.load(S::decided) == 0) {
        if (s.word(13) >= 5) {
            s.request_loss();
            s.speak(80, 1.0f);
            s.store(S::decided, 1);
        }
        if (s.byte(6) == 1) {
            s.store(S::decided, 1);
            s.request_goal();
            s.set_first_flag(1);
        }
    }
    answer_zero(ctx);
}
