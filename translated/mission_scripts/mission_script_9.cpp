// Mission script 9: seventeen one-shot events, four timed chains that raise
// words 16 to 31 in turn and open bytes 20 to 23, the loss at word 5, the
// goal at byte 13, three one-shot comments on the watched object's value,
// and the result 38 - (word 37 + word 38).
#include "mission_scripts/mission_scripts.h"

#include <cstdint>

#include "mission_core/mission_core.h"
#include "mission_scripts/script_form.h"
#include "records/mission_scripts.h"

using namespace translated::records;
using translated::mission_scripts::answer_zero;
using translated::mission_scripts::Script;
using S = MissionScriptNine;

namespace {

// A chain's link: its word raised, then the next link after `seconds`.
void link(std::uint8_t* rdram, RegisterContext* ctx, std::uint32_t word, std::uint32_t next, float seconds) {
    Script s(rdram, ctx);
    // Raised before the wait is set, so the word changes at this link's own time and the seconds
    // count toward the next link.
    s.add_word(word, 1);
    s.timed(next, seconds);
}

// A chain's last link: its byte opened.
void last_link(std::uint8_t* rdram, RegisterContext* ctx, std::uint32_t byte) { Script(rdram, ctx).set_byte(byte, 1); }

// A chain begun a second later, with the line of its event.
void chain_with_line(std::uint8_t* rdram, RegisterContext* ctx, std::uint32_t first, std::uint32_t clip) {
    Script s(rdram, ctx);
    // Only the first link is put off; the line is requested in this same call.
    s.timed(first, 1.0f);
    s.speak(clip, 0.0f);
}

// A byte's report: its lines, its own byte, the sequence.
void report(Script& s, std::uint32_t byte, std::uint32_t sequence) {
    // Serves the events of bytes 7, 8, 9 and 11, which mark bytes 121, 122, 123 and 124 in that
    // order.
    s.set_byte(byte, 1);
    s.sequence(sequence);
}

// One row per comment: threshold locates the datum to compare, given locates the latch cell, and
// clip is the number passed to speak.
struct Comment {
    std::uint32_t threshold, given, clip;
};
// Table order is speaking order when several thresholds are passed in one frame.
constexpr Comment comments[] = {{S::first_threshold, S::first_comment, 11},
                                {S::second_threshold, S::second_comment, 26},
                                {S::third_threshold, S::third_comment, 28}};

}  // namespace

void ovl0_func_800F6B70(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F6B70");
    Script s(rdram, ctx);
    for (std::uint32_t k = 0; k < S::word_count; ++k) s.store(S::first_word + 4 * k, 0);
    s.script_float_from(S::script_float);
    // Each registration waits on a byte and its value or on a word and its value, the other pair
    // being 0, 0: this one on word 1 at 1, 0x800F711C on byte 7 at 1.
    s.condition(0x800F6EF4, 0, 0, 1, 1);
    s.condition(0x800F6F8C, 0, 0, 2, 1);
    s.condition(0x800F6FB8, 0, 0, 3, 1);
    s.condition(0x800F708C, 0, 0, 4, 1);
    s.condition(0x800F711C, 7, 1, 0, 0);
    s.condition(0x800F715C, 8, 1, 0, 0);
    s.condition(0x800F719C, 9, 1, 0, 0);
    s.condition(0x800F71D0, 10, 1, 0, 0);
    s.condition(0x800F71F0, 11, 1, 0, 0);
    s.condition(0x800F7250, 0, 0, 8, 1);
    // Word 7 at 3 has two routines: this one speaks, 0x800F727C starts chain A.
    s.condition(0x800F7224, 0, 0, 7, 3);
    s.condition(0x800F727C, 0, 0, 7, 3);
    // Chains B, C and D hang on word 32 at 1, word 11 at 3 and word 14 at 3.
    s.condition(0x800F7380, 0, 0, 32, 1);
    s.condition(0x800F7490, 0, 0, 11, 3);
    s.condition(0x800F75A0, 0, 0, 14, 3);
    s.condition(0x800F76B0, 35, 1, 0, 0);
    // Raised here and lowered by 0x800F6FDC.
    s.second_flag(true, 2);
    s.condition(0x800F76D0, 2, 1, 0, 0);
    answer_zero(ctx);
}

void ovl0_func_800F6DBC(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F6DBC");
    Script s(rdram, ctx);
    // loss_noted limits the loss to one request, and the event 0x800F7224 reads it too.
    if (s.load(S::loss_noted) == 0 && s.word(5) > 0) {
        s.store(S::loss_noted, 1);
        s.request_loss();
        s.speak(356, 0.0f);
    }
    // No latch here: while byte 13 stays above 0, the goal and the flag are asked on each frame.
    if (s.byte(13) > 0) {
        s.request_goal();
        s.set_first_flag(1);
    }
    for (const Comment& c : comments) {
        // Called inside the loop, so the value is read afresh for each row, three times a frame,
        // even for comments already given.
        const float value = s.call_f0(ovl0_func_800B94F4, {mips::addr(S::watched_name)});
        // Strict: a value equal to the threshold stays silent. If the value falls below several
        // thresholds at once, each row not yet given speaks in this same frame.
        if (s.datum(c.threshold) > value && s.load(c.given) == 0) {
            s.store(c.given, 1);
            s.speak(c.clip, 0.0f);
        }
    }
    answer_zero(ctx);
}

void ovl0_func_800F6EF4(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F6EF4");
    Script s(rdram, ctx);
    s.speak(270, 0.0f);
    // Sets ten bytes: 15, 24 to 31 and 33. Bytes 20 to 23 are left to the chains, and byte 33 is
    // cleared again by 0x800F6FDC or 0x800F70B0.
    for (std::uint32_t n : {15u, 24u, 25u, 26u, 27u, 28u, 29u, 30u, 31u, 33u}) s.set_byte(n, 1);
}

void ovl0_func_800F6F8C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F6F8C");
    Script s(rdram, ctx);
    s.speak(621, 1.5f);
    s.speak(18, 0.0f);
}

void ovl0_func_800F6FB8(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F6FB8");
    // Waiting first means bytes 2 and 6 are tested as they stand a second later, not as they were
    // when word 3 reached 1.
    Script(rdram, ctx).timed(0x800F6FDC, 1.0f);
}

// A second after word 3: only with byte 2 still 0 and byte 6 set.
void ovl0_func_800F6FDC(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F6FDC");
    Script s(rdram, ctx);
    // Returning here also drops the five-second follow-up, since its timer is set further down.
    if (s.byte(2) != 0 || s.byte(6) != 1) return;
    s.speak(19, 0.5f);
    s.speak(594, 0.0f);
    s.timed(0x800F7054, 5.0f);
    s.set_byte(33, 0);
    s.second_flag(false, 2);
}

void ovl0_func_800F7054(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F7054");
    Script s(rdram, ctx);
    s.set_byte(32, 1);
    s.scripted_camera(S::camera);
    s.set_byte(14, 1);
}

void ovl0_func_800F708C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F708C");
    Script(rdram, ctx).timed(0x800F70B0, 4.0f);
}

// Four seconds after word 4: only with bytes 2 and 6 both 1.
void ovl0_func_800F70B0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F70B0");
    Script s(rdram, ctx);
    const std::uint32_t b2 = s.byte(2);
    // Comparing byte 6 with b2 is a test for 1, since b2 is known to be 1 by then. Bytes 2 and 6
    // at 1 and 0 return here, and so do 0 and 0, on the first half. The word 3 path wants byte 2
    // at 0 instead.
    if (b2 != 1 || s.byte(6) != b2) return;
    s.speak(20, 0.0f);
    // Word 6 is raised, not byte 6, which the test above read.
    s.add_word(6, 1);
    s.set_first_flag(2);
    s.set_byte(33, 0);
}

void ovl0_func_800F711C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F711C");
    Script s(rdram, ctx);
    s.speak(22, 0.0f);
    s.speak(747, 2.0f);
    report(s, 121, 5);
}

void ovl0_func_800F715C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F715C");
    Script s(rdram, ctx);
    s.speak(22, 0.0f);
    s.speak(747, 2.0f);
    report(s, 122, 5);
}

void ovl0_func_800F719C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F719C");
    Script s(rdram, ctx);
    s.speak(22, 0.0f);
    report(s, 123, 5);
}

void ovl0_func_800F71D0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F71D0");
    // Byte 10 only speaks: unlike its neighbours it sets no byte and asks no sequence.
    Script(rdram, ctx).speak(23, 0.0f);
}

void ovl0_func_800F71F0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F71F0");
    Script s(rdram, ctx);
    s.speak(24, 0.0f);
    report(s, 124, 7);
}

// Word 7 at 3: the line only while no loss has been asked.
void ovl0_func_800F7224(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F7224");
    Script s(rdram, ctx);
    // The per-frame routine sets loss_noted, so what counts is whether the loss was asked before
    // this event runs.
    if (s.load(S::loss_noted) == 0) s.speak(7, 0.0f);
}

void ovl0_func_800F7250(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F7250");
    Script s(rdram, ctx);
    s.speak(11, 0.0f);
    s.speak(27, 1.0f);
}

// ---- chain A: words 16, 19, 17, 18, then byte 20 ----
void ovl0_func_800F727C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F727C");
    // By the waits asked, counted from this event: word 16 after 1 second, word 19 after 2, word
    // 17 after 15, word 18 after 16 and byte 20 after 31.
    Script(rdram, ctx).timed(0x800F72A0, 1.0f);
}
void ovl0_func_800F72A0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F72A0");
    link(rdram, ctx, 16, 0x800F72D0, 1.0f);
}
void ovl0_func_800F72D0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F72D0");
    link(rdram, ctx, 19, 0x800F7300, 13.0f);
}
void ovl0_func_800F7300(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F7300");
    link(rdram, ctx, 17, 0x800F7330, 1.0f);
}
void ovl0_func_800F7330(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F7330");
    link(rdram, ctx, 18, 0x800F7360, 15.0f);
}
void ovl0_func_800F7360(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F7360");
    last_link(rdram, ctx, 20);
}

// ---- chain B: words 20, 23, 21, 22, then byte 21 ----
void ovl0_func_800F7380(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F7380");
    // By the waits asked, counted from this event: word 20 after 1 second, word 23 after 2, word
    // 21 after 17, word 22 after 18 and byte 21 after 40.
    chain_with_line(rdram, ctx, 0x800F73B0, 628);
}
void ovl0_func_800F73B0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F73B0");
    link(rdram, ctx, 20, 0x800F73E0, 1.0f);
}
void ovl0_func_800F73E0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F73E0");
    link(rdram, ctx, 23, 0x800F7410, 15.0f);
}
void ovl0_func_800F7410(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F7410");
    link(rdram, ctx, 21, 0x800F7440, 1.0f);
}
void ovl0_func_800F7440(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F7440");
    link(rdram, ctx, 22, 0x800F7470, 22.0f);
}
void ovl0_func_800F7470(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F7470");
    last_link(rdram, ctx, 21);
}

// ---- chain C: words 24, 27, 25, 26, then byte 22 ----
void ovl0_func_800F7490(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F7490");
    // By the waits asked, counted from this event: word 24 after 1 second, word 27 after 2, word
    // 25 after 17, word 26 after 18 and byte 22 after 37.
    chain_with_line(rdram, ctx, 0x800F74C0, 7);
}
void ovl0_func_800F74C0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F74C0");
    link(rdram, ctx, 24, 0x800F74F0, 1.0f);
}
void ovl0_func_800F74F0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F74F0");
    link(rdram, ctx, 27, 0x800F7520, 15.0f);
}
void ovl0_func_800F7520(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F7520");
    link(rdram, ctx, 25, 0x800F7550, 1.0f);
}
void ovl0_func_800F7550(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F7550");
    link(rdram, ctx, 26, 0x800F7580, 19.0f);
}
void ovl0_func_800F7580(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F7580");
    last_link(rdram, ctx, 22);
}

// ---- chain D: words 28, 31, 29, 30, then byte 23 ----
void ovl0_func_800F75A0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F75A0");
    // By the waits asked, counted from this event: word 28 after 1 second, word 31 after 2, word
    // 29 after 32, word 30 after 33 and byte 23 after 71, the longest of the four.
    chain_with_line(rdram, ctx, 0x800F75D0, 7);
}
void ovl0_func_800F75D0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F75D0");
    link(rdram, ctx, 28, 0x800F7600, 1.0f);
}
void ovl0_func_800F7600(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F7600");
    link(rdram, ctx, 31, 0x800F7630, 30.0f);
}
void ovl0_func_800F7630(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F7630");
    link(rdram, ctx, 29, 0x800F7660, 1.0f);
}
void ovl0_func_800F7660(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F7660");
    link(rdram, ctx, 30, 0x800F7690, 38.0f);
}
void ovl0_func_800F7690(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F7690");
    last_link(rdram, ctx, 23);
}

void ovl0_func_800F76B0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F76B0");
    Script(rdram, ctx).speak(665, 0.0f);
}

void ovl0_func_800F76D0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F76D0");
    // Byte 2 at 1 leads here; the same byte also decides between the follow-ups of words 3 and 4.
    Script(rdram, ctx).set_byte(120, 1);
}

void ovl0_func_800F76F0(std::uint8_t*, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F76F0");
    answer_zero(ctx);
}

void ovl0_func_800F76F8(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F76F8");
    Script s(rdram, ctx);
    // Added as unsigned so that a large sum wraps rather than overflows: 20 and 15 give a sum of
    // 35 and a result of 3.
    const std::uint32_t sum = static_cast<std::uint32_t>(s.word(37)) + static_cast<std::uint32_t>(s.word(38));
    s.store(S::result_sum, sum);
    s.result(static_cast<std::int32_t>(38u - sum));
    answer_zero(ctx);
}
