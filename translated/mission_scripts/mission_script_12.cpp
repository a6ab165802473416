// Mission script 12: nine one-shot events (three of them delayed), four
// losses tested on every frame (two may act in one frame), the combined
// goal, and a proximity watch that asks mode 1 of a sequence near its
// target and mode 0 a while after leaving, until byte 61's delayed step
// stops it; the result 4 - word 10.
#include "mission_scripts/mission_scripts.h"

#include <cstdint>

#include "mission_core/mission_core.h"
#include "mission_scripts/script_form.h"
#include "records/mission_scripts.h"

using mips::addr;
using namespace translated::records;
using translated::mission_scripts::answer_zero;
using translated::mission_scripts::Script;
using S = MissionScriptTwelve;

namespace {

// Runs a mission whose events are registered at set-up and whose losses, goal and proximity watch
// are tested on every frame. The per-frame routine ovl0_func_800F892C calls the watch in
// ovl0_func_800F8A84 while watch_active is set, handing it the frame time in f12. Three events
// only start a timed follow-up, and the one for byte 61 clears watch_active and ends the watch.
// The watch keeps its state between frames in mode_one and countdown, which set-up must clear
// first.
void watched_sequence(Script& s, std::uint32_t mode) { s.call(ovl0_func_800B962C, {addr(S::sequence_name), mode}); }

// Shared by three of the loss tests; when two of them hold in one frame, the request and both
// lines are made twice.
void loss_actions(Script& s) {
    s.request_loss();
    s.speak(93, 0.0f);
    s.speak(331, 0.0f);
}

// A delayed step: its camera, its line, its sequence.
void cut(Script& s, std::uint32_t camera, std::uint32_t clip, float wait, std::uint32_t sequence) {
    s.scripted_camera(camera);
    s.speak(clip, wait);
    s.sequence(sequence);
}

}  // namespace

void ovl0_func_800F87E0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F87E0");
    Script s(rdram, ctx);
    translated::support::store_float(rdram, addr(S::countdown), 0.0f);
    // The watch begins as if outside the range, so the first frame within it asks for mode 1.
    s.store(S::mode_one, 0);
    s.store(S::watch_active, 1);
    s.script_float_from(S::script_float);
    // The first pair is a byte and the value it must have, the second a word and its threshold;
    // the unused pair is 0.
    s.condition(0x800F8B70, 11, 1, 0, 0);
    s.condition(0x800F8BB4, 0, 0, 10, 2);
    s.condition(0x800F8BE4, 61, 1, 0, 0);
    s.condition(0x800F8D4C, 97, 1, 0, 0);
    s.condition(0x800F8D14, 12, 1, 0, 0);
    s.condition(0x800F8CB8, 0, 0, 32, 1);
    s.condition(0x800F8C60, 0, 0, 40, 3);
    s.condition(0x800F8D80, 77, 1, 0, 0);
    s.condition(0x800F8DB8, 92, 1, 0, 0);
    answer_zero(ctx);
}

void ovl0_func_800F892C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F892C");
    // The frame time outlives the primitives' calls for the watch.
    const float dt = mips::fpr_s(ctx, 12);
    Script s(rdram, ctx);
    // Separate tests rather than a chain, so none hides another; the one on word 10 speaks its own
    // line.
    if (s.byte(81) == 1) loss_actions(s);
    if (s.word(20) >= 7) loss_actions(s);
    if (s.word(31) >= 3) loss_actions(s);
    if (s.word(10) >= 4) {
        s.request_loss();
        s.speak(464, 0.0f);
    }
    // All three must hold together: word 32 above 0, word 30 at 3 or more, byte 97 at exactly 1.
    if (s.word(32) > 0 && s.word(30) >= 3 && s.byte(97) == 1) s.request_goal();
    if (s.load(S::watch_active) != 0) {
        // The calls above may have changed f12, where the watch expects its frame time.
        mips::set_fpr_s(ctx, 12, dt);
        s.call(ovl0_func_800F8A84, {});
    }
    answer_zero(ctx);
}

// Asks for mode 1 on coming within range and for mode 0 once the target has been out of range for
// the length of keep. With keep at 1.0 and a frame time of 0.25, that is the fourth frame outside.
void ovl0_func_800F8A84(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F8A84");
    const float dt = mips::fpr_s(ctx, 12);
    Script s(rdram, ctx);
    // Word 120 at 0 selects the first target whatever word 121 holds; after that, word 121 chooses
    // between the messaged object and the last target.
    const std::uint32_t target = s.word(120) == 0 ? S::first_target : s.word(121) != 0 ? S::messaged_name : S::last_target;
    if (s.distance_to(target) < s.datum(S::range)) {
        // mode_one remembers what was last asked for, so the sequence call is made on a change and
        // not on every frame.
        if (s.load(S::mode_one) == 0) {
            s.store(S::mode_one, 1);
            watched_sequence(s, 1);
        }
        // Refilled on each frame within range, so a brief step outside does not use up part of the
        // next wait.
        translated::support::store_float(rdram, addr(S::countdown), s.datum(S::keep));
    } else if (s.load(S::mode_one) != 0) {
        const float left = translated::support::load_float(rdram, addr(S::countdown)) - dt;
        translated::support::store_float(rdram, addr(S::countdown), left);
        if (left <= 0.0f) {
            s.store(S::mode_one, 0);
            watched_sequence(s, 0);
        }
    }
}

// Byte 11 at 1; the third line carries the longer wait.
void ovl0_func_800F8B70(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F8B70");
    Script s(rdram, ctx);
    s.speak(55, 0.0f);
    s.speak(282, 0.0f);
    s.speak(191, 1.5f);
}

// Word 10 at 2, halfway to the loss that the per-frame routine requests at 4.
void ovl0_func_800F8BB4(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F8BB4");
    Script s(rdram, ctx);
    s.speak(56, 0.0f);
    s.speak(282, 0.2f);
}

void ovl0_func_800F8BE4(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F8BE4");
    // The follow-up is given by address: ovl0_func_800F8C08, after 1.5.
    Script(rdram, ctx).timed(0x800F8C08, 1.5f);
}

// Byte 61's delayed step: the watch ends with mode 0.
void ovl0_func_800F8C08(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F8C08");
    Script s(rdram, ctx);
    cut(s, S::watch_end_camera, 465, 0.0f, 4);
    s.set_byte(120, 1);
    s.store(S::watch_active, 0);
    // With watch_active cleared, the per-frame routine no longer calls the watch, so its own
    // return to mode 0 would not come; it is asked for here, whatever mode_one holds.
    watched_sequence(s, 0);
}

// Word 40 at 3; the visible part follows in ovl0_func_800F8C84 after 1.5.
void ovl0_func_800F8C60(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F8C60");
    Script(rdram, ctx).timed(0x800F8C84, 1.5f);
}

void ovl0_func_800F8C84(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F8C84");
    Script s(rdram, ctx);
    cut(s, S::word_40_camera, 714, 5.0f, 3);
}

// Word 32 at 1, which also meets one of the goal's three conditions; ovl0_func_800F8CE0 follows
// after 0.2.
void ovl0_func_800F8CB8(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F8CB8");
    Script(rdram, ctx).timed(0x800F8CE0, 0.2f);
}

void ovl0_func_800F8CE0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F8CE0");
    Script s(rdram, ctx);
    cut(s, S::word_32_camera, 677, 0.0f, 4);
}

void ovl0_func_800F8D14(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F8D14");
    Script s(rdram, ctx);
    s.speak(486, 0.0f);
    s.speak(598, 0.0f);
}

// Byte 97: a task message to the messaged object, {0, 0, 2}, and flag 1.
void ovl0_func_800F8D4C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F8D4C");
    Script s(rdram, ctx);
    // The floats travel as bit patterns in general registers, hence float_gpr, while the middle
    // argument is a plain integer 0.
    s.call(ovl0_func_800B9244, {addr(S::messaged_name), translated::support::float_gpr(0.0f), 0, translated::support::float_gpr(2.0f)});
    s.set_first_flag(1);
}

void ovl0_func_800F8D80(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F8D80");
    Script s(rdram, ctx);
    s.speak(171, 0.0f);
    s.speak(283, 0.0f);
}

void ovl0_func_800F8DB8(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F8DB8");
    Script(rdram, ctx).speak(662, 0.0f);
}

void ovl0_func_800F8DD8(std::uint8_t*, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F8DD8");
    answer_zero(ctx);
}

void ovl0_func_800F8DE0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F8DE0");
    Script s(rdram, ctx);
    // Word 10 at 1 gives 3, and at 4, where the loss is requested, gives 0.
    s.result(static_cast<std::int32_t>(4u - static_cast<std::uint32_t>(s.word(10))));
    answer_zero(ctx);
}
