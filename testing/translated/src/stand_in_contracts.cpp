#include "aesk_testing/translated/stand_in_contracts.h"

#include <algorithm>

#include "aesk_testing/translated/code_binder.h"
#include "level_objects/level_objects.h"
#include "records/addresses.h"
#include "records/cutscene.h"
#include "records/effect_tasks.h"
#include "records/mission_core.h"

namespace translated::testing {

namespace {

using namespace translated::records;

// Serves the rows that list no register to read or to set; describe() turns it into "no register".
constexpr std::span<const RegisterUse> nothing{};

// The front end's and the cutscenes' entries.
constexpr RegisterUse widget_frame_sets[] = {{reg_v0, "0xFFFFFF while running, 0xFFFFFE cancelled, else the choice"}};
constexpr RegisterUse ending_reads[] = {{reg_a0, "the 16 mission grades"}, {reg_a1, "passed on"}};

// The cutscene player's callees of the overlay's later parts.
constexpr RegisterUse cutscene_frame_step_reads[] = {{reg_a0, "the frame number"}, {reg_a1, "the time step (not used)"}};

// The missions overlay's queries and the routines the special cameras call.

// The level routines' callees.

// The object kinds' task handlers.
constexpr RegisterUse handler_reads[] = {
    {reg_a0, "the task record"}, {reg_a1, "the message"}, {reg_a2, "the message's argument"}};
constexpr RegisterUse handler_sets[] = {{reg_v0, "1"}};
using Kinds = translated::level_objects::KindHandlers;

// The attachment's nearest target search.
constexpr RegisterUse target_search_reads[] = {{reg_f12, "the distance limit"},
                                               {reg_a1, "a float for the best distance, always written"},
                                               {reg_a2, "four 48-byte part frames, written when a part is found"},
                                               {reg_a3, "a word for the best part's index, written when found"}};
// The handle decides what else may be used: with 0xFFFF only the best distance has been written,
// not the index or the frames.
constexpr RegisterUse target_search_sets[] = {{reg_v0, "the task handle of the nearest part's object, 0xFFFF none"}};
// The kind handlers' callees.
constexpr RegisterUse task_handler_reads[] = {{reg_a0, "the task record"}, {reg_a1, "the message"}, {reg_a2, "the message's argument"}};
constexpr RegisterUse task_handler_sets[] = {{reg_v0, "1"}};

// The rows refer to the register lists above, which live as long as the program, so contracts can
// be handed out without copying. The object kinds' handlers share one pair of lists because they
// take the same record, message and argument; an edit to either list therefore changes all of
// these rows at once.
constexpr StandInContract contracts[] = {
    // The level routines' callees.
    // The object kinds' handlers of the main segment and the missions overlay.
    {Kinds::craft, "ovl0_func_800CCB04", section_overlay0, handler_reads, 0, handler_sets},
    {Kinds::kind15, "ovl0_func_800BF064", section_overlay0, handler_reads, 0, handler_sets},
    {Kinds::kind16, "ovl0_func_800DE6E8", section_overlay0, handler_reads, 0, handler_sets},
    {Kinds::generator, "ovl0_func_800DE8D0", section_overlay0, handler_reads, 0, handler_sets},
    {Kinds::kind31, "ovl0_func_800C17E0", section_overlay0, handler_reads, 0, handler_sets},
    {Kinds::kind33, "ovl0_func_800C6BA8", section_overlay0, handler_reads, 0, handler_sets},
    {Kinds::kind37, "ovl0_func_800C8348", section_overlay0, handler_reads, 0, handler_sets},
    {Kinds::kind39, "ovl0_func_800CAD9C", section_overlay0, handler_reads, 0, handler_sets},
    {Kinds::kind43, "ovl0_func_800D022C", section_overlay0, handler_reads, 0, handler_sets},
    {Kinds::kind47, "ovl0_func_800D423C", section_overlay0, handler_reads, 0, handler_sets},
    {Kinds::scenery, "ovl0_func_800D5AC0", section_overlay0, handler_reads, 0, handler_sets},
    {Kinds::kind59, "ovl0_func_800D92D0", section_overlay0, handler_reads, 0, handler_sets},
    {Kinds::kind62, "ovl0_func_800D7BC4", section_overlay0, handler_reads, 0, handler_sets},
    {Kinds::kind70, "ovl0_func_800DA984", section_overlay0, handler_reads, 0, handler_sets},
    {Kinds::kind71, "ovl0_func_800DC080", section_overlay0, handler_reads, 0, handler_sets},
    {Kinds::kind76, "ovl0_func_800DD450", section_overlay0, handler_reads, 0, handler_sets},
    // The front end and the cutscenes.
    {ending_entry, "ovl2_ending_guess", section_overlay2, ending_reads, 0, nothing},
    {CutsceneLater::ending_driver, "ovl2_func_8009E670", section_overlay2, cutscene_frame_step_reads, 0, nothing},
    // The missions overlay.
    {mission_word_reset_entry, "ovl0_func_800D1598", section_overlay0, nothing, 0, nothing},
    // The scene mission's player task, which the set-up makes in its place.
    {MissionSetUp::scene_handler, "ovl0_func_800C3B78", section_overlay0, task_handler_reads, 0, task_handler_sets},
    // The attachment's nearest target search.
    {nearest_target_entry, "ovl0_func_800BD6C0", section_overlay0, target_search_reads, 0, target_search_sets},
    // The kind handlers' callees.
};

// For the ending's reads the result is "a0 (the 16 mission grades), a1 (passed on)".
std::string describe(std::span<const RegisterUse> uses) {
    if (uses.empty()) return "no register";
    std::string out;
    for (const RegisterUse& u : uses) {
        // The separator goes before every use but the first, so none is left at the end.
        if (!out.empty()) out += ", ";
        out += std::string(register_name(u.reg)) + " (" + u.holds + ")";
    }
    return out;
}

// An empty list names no register, so the answer is then false.
bool names(std::span<const RegisterUse> uses, Register reg) {
    return std::any_of(uses.begin(), uses.end(), [&](const RegisterUse& u) { return u.reg == reg; });
}

}  // namespace

// A register without a case gives "?" and not a null pointer, so that describe() can build a
// string from the result. A register newly used in a contract needs a case here to be named.
const char* register_name(Register reg) {
    switch (reg) {
    case reg_a0: return "a0";
    case reg_a1: return "a1";
    case reg_a2: return "a2";
    case reg_a3: return "a3";
    case reg_f12: return "f12";
    case reg_f14: return "f14";
    case reg_v0: return "v0";
    case reg_v1: return "v1";
    case reg_f0: return "f0";
    }
    return "?";
}

// Looks at the reads alone: a register that is only set does not count, and sets_register works
// the other way round.
bool StandInContract::reads_register(Register reg) const { return names(reads, reg); }
bool StandInContract::sets_register(Register reg) const { return names(sets, reg); }
std::string StandInContract::describe_reads() const { return describe(reads); }
std::string StandInContract::describe_sets() const { return describe(sets); }

// The span views the table itself, so it stays valid for the whole run.
std::span<const StandInContract> stand_in_contracts() { return contracts; }

// Address and section must both match, since overlays can occupy the same addresses. The result
// points into the table, and is null when there is no contract, which the caller has to check.
const StandInContract* stand_in_contract(std::uint32_t vram, Section section) {
    for (const StandInContract& c : contracts) {
        if (c.vram == vram && c.section == section) return &c;
    }
    return nullptr;
}

bool routine_has_landed(std::uint32_t vram, Section section) {
    // Functions are listed by their offset from the section's start: with a section at 0x800B0000,
    // the address 0x800BD6C0 gives 0xD6C0. An address below the start wraps round to a huge
    // unsigned offset.
    const std::uint32_t offset = vram - section_infos[section].vram;
    for (const auto& f : game_section_table().functions(section)) {
        // Only a function's exact start matches; an address inside its body does not count.
        if (f.offset == offset) return true;
    }
    return false;
}

}  // namespace translated::testing
