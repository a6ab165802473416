#pragma once
// What each routine that is not written yet takes and gives, as the routine
// itself is described (never as a caller happens to use it): its address,
// name and section, the argument registers it reads and what they hold, the
// words it reads from sp+16 up, and the result registers it sets (v0 and v1
// integer, f0 float). Stand-ins are made from these entries only; when a
// routine is written, its entry leaves this table in the same change and its
// callers' tests run on the real routine.
#include <cstdint>
#include <span>
#include <string>

#include "sections/code_sections.h"

namespace translated::testing {

enum Register : std::uint16_t {
    reg_a0 = 1u << 0,
    reg_a1 = 1u << 1,
    reg_a2 = 1u << 2,
    reg_a3 = 1u << 3,
    reg_f12 = 1u << 4,
    reg_f14 = 1u << 5,
    reg_v0 = 1u << 6,
    reg_v1 = 1u << 7,
    reg_f0 = 1u << 8,
};

// "a0", "f12", ...
const char* register_name(Register reg);

struct RegisterUse {
    Register reg;
    const char* holds;
};

struct StandInContract {
    std::uint32_t vram;
    const char* routine;
    Section section;
    std::span<const RegisterUse> reads;
    std::uint32_t stack_words;  // read from sp+16 up
    std::span<const RegisterUse> sets;

    bool reads_register(Register reg) const;
    bool sets_register(Register reg) const;
    // "a0 (three angles, from), a1 (...)" or "no register".
    std::string describe_reads() const;
    std::string describe_sets() const;
};

std::span<const StandInContract> stand_in_contracts();

// The entry for the routine at vram in that section; none gives nullptr.
const StandInContract* stand_in_contract(std::uint32_t vram, Section section);

// Whether the game's code-section table holds a written routine there.
bool routine_has_landed(std::uint32_t vram, Section section);

}  // namespace translated::testing
