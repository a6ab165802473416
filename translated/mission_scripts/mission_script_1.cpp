// Mission script 1: losses on words 2 and 3, the goal on word 10, a watched
// object worn down once the mission has run a while, nine groups of byte
// variables marked complete, five prompts paced by a pause on timer 7, and
// the final stage once word 1 reaches 21.
#include "mission_scripts/mission_scripts.h"

#include <cstdint>

#include "mission_core/mission_core.h"
#include "mission_scripts/script_form.h"
#include "records/mission_scripts.h"

using mips::addr;
using namespace translated::records;
using translated::mission_scripts::answer_zero;
using translated::mission_scripts::Script;
using S = MissionScriptOne;

namespace {

// Drives one mission from a set-up routine and a routine run on every frame. Set-up zeroes the
// script's words and registers two event routines by address; after that, frame() tests the losses
// and the goal first, and only if none holds goes on to the watched object, the byte groups and
// the prompts. Prompts are paced by shared state: giving one raises prompt_pause and restarts
// timer 7, and no further one is considered until frame() sees the timer pass pause_length.
constexpr std::uint32_t event_final_word = 0x800F34F4;
// The address of ovl0_func_800F34AC, passed to condition as a plain number, so it has to match
// that routine's name.
constexpr std::uint32_t event_lines = 0x800F34AC;

// A group is complete when every member is 1; its target is then marked
// unless it holds something already.
struct Group {
    // Byte numbers. Places left out of an initialiser are 0, so loops must stop at count, or byte
    // 0 would be tested as a member.
    std::uint32_t members[6];
    std::uint32_t count;
    std::uint32_t target;
};
// No target is a member of another group, so a single pass handles them all and their order does
// not matter. Bytes 24 and 25 count twice, towards 51 and towards 26.
constexpr Group groups[] = {
    {{31, 24, 25}, 3, 51},       {{38, 39, 27, 28, 29}, 5, 52}, {{32, 33, 40, 41, 42, 43}, 6, 53},
    {{34, 35, 45, 46, 47}, 5, 54}, {{36, 37}, 2, 55},           {{24, 25}, 2, 26},
    {{27, 28, 29}, 3, 30},       {{40, 41, 42, 43}, 4, 44},     {{45, 46, 47}, 3, 48},
};

// The first member must be exactly 1 and each later one equal to the one before, so all are 1.
// Bytes 24 = 1 and 25 = 2 do not complete their group. Needs a count of at least 1.
bool complete(Script& s, const Group& g) {
    std::uint32_t previous = s.byte(g.members[0]);
    if (previous != 1) return false;
    for (std::uint32_t k = 1; k < g.count; ++k) {
        const std::uint32_t member = s.byte(g.members[k]);
        if (member != previous) return false;
        previous = member;
    }
    return true;
}

// A prompt given: marked, the pause begun, timer 7 started from `opening`.
void prompt(Script& s, std::uint32_t given, float opening) {
    s.store(given, 1);
    s.store(S::prompt_pause, 1);
    // The pause ends when timer 7 reaches pause_length, so an opening of 5.0 gives a shorter wait
    // than 0.0.
    s.set_timer(7, opening);
}

void final_stage(Script& s) {
    // Stored so that prompt_chain does not enter this stage a second time.
    s.store(S::final_stage_begun, 1);
    s.store(S::prompt_pause, 1);
    s.set_first_flag(1);
    s.set_first_flag(2);
    s.scripted_camera(S::final_camera);
    // Starts the wait after which frame() swaps byte 60 for byte 61.
    s.set_timer(6, 0.0f);
    s.set_timer(7, 0.0f);
    s.speak(552, 2.0f);
    s.second_flag(false, 3);
    s.second_flag(false, 4);
    s.sequence(4);
}

// Takes at most one step per call. Prompts a, b and c come strictly in that order; d, e and the
// final stage are reached only after them and depend on their own conditions, so e does not wait
// for d.
void prompt_chain(Script& s) {
    if (s.load(S::prompt_a_given) == 0) {
        prompt(s, S::prompt_a_given, 5.0f);
    } else if (s.load(S::prompt_a_given) == 1 && s.load(S::prompt_b_given) == 0) {
        prompt(s, S::prompt_b_given, 0.0f);
        s.speak(548, 0.3f);
    } else if (s.load(S::prompt_b_given) == 1 && s.load(S::prompt_c_given) == 0) {
        prompt(s, S::prompt_c_given, 5.0f);
        s.second_flag(false, 1);
        s.second_flag(false, 2);
    } else if (s.byte(31) == 0 && s.byte(5) == 0 && s.byte(26) == 0 && s.load(S::prompt_d_given) == 0) {
        // Set-up puts byte 5 at 1, so this prompt stays closed until that byte is 0 again.
        prompt(s, S::prompt_d_given, 1.0f);
        s.speak(549, 0.3f);
    } else if (s.byte(22) == 1 && s.load(S::prompt_e_given) == 0) {
        prompt(s, S::prompt_e_given, 0.0f);
        s.speak(496, 0.3f);
    } else if (s.word(1) >= 21 && s.load(S::final_stage_begun) == 0) {
        // Uses the same threshold, word 1 at 21, that set-up registers for event_final_word.
        final_stage(s);
    }
}

void frame(Script& s) {
    std::uint8_t* rdram = s.rdram();
    if (s.word(2) >= 3) {
        s.request_loss();
        s.speak(553, 0.3f);
        return;
    }
    if (s.word(3) >= 9) {
        s.request_loss();
        s.speak(554, 0.3f);
        return;
    }
    if (s.word(10) >= 6) {
        s.set_first_flag(3);
        s.set_first_flag(4);
        s.request_goal();
        return;
    }
    // The timer comes first, so the watched object is not queried before watch_after. The last
    // answer is compared as signed, so a value at or below 0 stops the wear.
    if (s.timer(2) >= translated::support::image_float(rdram, S::watch_after) &&
        s.call_f0(ovl0_func_800B916C, {addr(S::watched_name)}) >= translated::support::image_float(rdram, S::watch_distance) &&
        static_cast<std::int32_t>(mips::lo32(s.call(ovl0_func_800B942C, {addr(S::watched_name)}))) > 0) {
        s.call(ovl0_func_800B8C60, {addr(S::watched_name), S::watched_wear});
    }
    if (s.timer(6) >= translated::support::image_float(rdram, S::swap_after) && s.byte(60) == 1 && s.load(S::final_stage_begun) == 1) {
        // Clearing byte 60 makes the swap happen once, since the test above needs it at 1.
        s.set_byte(60, 0);
        s.set_byte(61, 1);
    }
    for (const Group& g : groups) {
        if (complete(s, g) && s.byte(g.target) == 0) s.set_byte(g.target, 1);
    }
    if (s.load(S::prompt_pause) == 1 && s.timer(7) >= translated::support::image_float(rdram, S::pause_length)) {
        // Ended before the test below, so the next prompt can come in this very frame.
        s.store(S::prompt_pause, 0);
    }
    if (s.load(S::prompt_pause) != 0) return;
    prompt_chain(s);
}

}  // namespace

void ovl0_func_800F2C50(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F2C50");
    Script s(rdram, ctx);
    // Puts every prompt back to not given, which makes the chain begin at a again.
    for (std::uint32_t k = 0; k < S::word_count; ++k) s.store(S::first_word + 4 * k, 0);
    s.set_byte(97, 1);
    s.set_byte(98, 1);
    s.set_byte(5, 1);
    // The last two arguments are a word and its threshold: word 1 at 21 here, word 20 at 1 in the
    // next call.
    s.condition(event_final_word, 0, 0, 1, 21);
    s.condition(event_lines, 0, 0, 20, 1);
    s.script_float_from(S::script_float);
    s.set_byte(60, 1);
    s.set_timer(2, 0.0f);
    for (std::uint32_t f = 1; f <= 4; ++f) s.second_flag(true, f);
    answer_zero(ctx);
}

void ovl0_func_800F2D5C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F2D5C");
    Script s(rdram, ctx);
    // frame() returns early in several places; keeping it separate means the zero answer below is
    // given on each of those paths.
    frame(s);
    answer_zero(ctx);
}

void ovl0_func_800F34AC(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F34AC");
    Script s(rdram, ctx);
    s.speak_at(622, S::line_wait);
    s.speak_at(328, S::line_wait);
    s.speak_at(624, S::line_wait);
}

void ovl0_func_800F34F4(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F34F4");
    Script s(rdram, ctx);
    s.set_word(115, 6);
}

void ovl0_func_800F3514(std::uint8_t*, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F3514");
    answer_zero(ctx);
}

void ovl0_func_800F351C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F351C");
    Script s(rdram, ctx);
    // With word 2 at 2 and word 3 at 8 the result is 51 - 10 = 41. The unsigned sum wraps instead
    // of overflowing, and a loss total above 51 becomes a negative result.
    const std::uint32_t lost = static_cast<std::uint32_t>(s.word(2)) + static_cast<std::uint32_t>(s.word(3));
    s.result(static_cast<std::int32_t>(51u - lost));
    answer_zero(ctx);
}
