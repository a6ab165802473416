// Mission script 13: two lines at words 50 and 100, the goal whenever word
// 60 is above 0, and one reaction when word 50 is exactly 12. It gives no
// result.
#include "mission_scripts/mission_scripts.h"

#include <cstdint>

#include "mission_core/mission_core.h"
#include "mission_scripts/script_form.h"
#include "records/mission_scripts.h"

using namespace translated::records;
using translated::mission_scripts::answer_zero;
using translated::mission_scripts::Script;
using S = MissionScriptThirteen;

// Registers two spoken lines at set-up and leaves the rest to the per-frame routine
// ovl0_func_800F8E90, which requests the goal and plays a single reaction. The word reacted,
// cleared here, is what limits that reaction to one time.
void ovl0_func_800F8E10(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F8E10");
    Script s(rdram, ctx);
    s.store(S::reacted, 0);
    s.script_float_from(S::script_float);
    s.condition(0x800F8F28, 0, 0, 50, 1);
    s.condition(0x800F8F44, 0, 0, 100, 1);
    answer_zero(ctx);
}

void ovl0_func_800F8E80(std::uint8_t*, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F8E80");
    answer_zero(ctx);
}

void ovl0_func_800F8E88(std::uint8_t*, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F8E88");
    answer_zero(ctx);
}

void ovl0_func_800F8E90(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F8E90");
    Script s(rdram, ctx);
    // Requested again on each frame while word 60 stays above 0.
    if (s.word(60) > 0) s.request_goal();
    // The match is exact, not a minimum: at 11 or 13 nothing happens.
    if (s.word(50) == 12 && s.load(S::reacted) == 0) {
        // Word 50 may stay at 12 for many frames; without this mark the camera and lines would
        // start anew on each.
        s.store(S::reacted, 1);
        s.scripted_camera(S::camera);
        s.set_first_flag(1);
        s.speak(245, 0.0f);
        s.speak(370, 0.5f);
        s.sequence_of(S::sequence_name);
        s.sequence(3);
    }
    answer_zero(ctx);
}

// Word 50 at 1, the same word whose value 12 sets off the reaction.
void ovl0_func_800F8F28(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F8F28");
    Script(rdram, ctx).speak(369);
}

void ovl0_func_800F8F44(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F8F44");
    Script(rdram, ctx).speak(754);
}
