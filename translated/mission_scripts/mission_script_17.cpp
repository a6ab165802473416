// Mission script 17: byte 1 at exactly 1 opens bytes 10 to 24; its set-up
// also clears mission 16's decision.
#include "mission_scripts/mission_scripts.h"

#include <cstdint>

#include "mission_scripts/script_form.h"
#include "records/mission_scripts.h"

using namespace translated::records;
using translated::mission_scripts::answer_zero;
using translated::mission_scripts::Script;

// Registers one event, on byte 1 having the value 1, and clears the stored decision of mission 16.
// All the mission's own work is in that event's routine, ovl0_func_800FB1CC; the other two
// routines only answer zero.
void ovl0_func_800FB180(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800FB180");
    Script s(rdram, ctx);
    s.condition(0x800FB1CC, 1, 1, 0, 0);
    s.store(mission16_decided, 0);
    answer_zero(ctx);
}

void ovl0_func_800FB1BC(std::uint8_t*, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800FB1BC");
    answer_zero(ctx);
}

void ovl0_func_800FB1C4(std::uint8_t*, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800FB1C4");
    answer_zero(ctx);
}

void ovl0_func_800FB1CC(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800FB1CC");
    Script s(rdram, ctx);
    // The upper bound is exclusive: bytes 10 to 24 are set, fifteen in all, and byte 25 is left
    // alone.
    for (std::uint32_t n = 10; n < 25; ++n) s.set_byte(n, 1);
}
