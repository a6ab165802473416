#pragma once
// Finds the jump tables of a function before it is translated: the
// lui/addiu/addu/lw/jr pattern of a dense switch, followed through register
// moves and stack slots in one forward pass that ignores branches.
#include <cstdint>
#include <span>
#include <vector>

#include "N64Vantor/context.h"
#include "N64Vantor/decoder.h"

namespace N64Vantor {

// What is known about one register or stack slot; all zero: nothing.
struct RegState {
    std::uint32_t lui_value = 0;
    std::int32_t addiu_addend = 0;
    std::uint32_t add_vram = 0;
    std::uint8_t index_reg = 0;
    bool has_lui = false;
    bool has_addiu = false;
    bool has_index = false;
    std::uint32_t load_vram = 0;
    std::uint32_t load_add_vram = 0;
    std::uint32_t table_address = 0;
    std::uint8_t table_index_reg = 0;
    bool holds_table_entry = false;
};

struct JumpTable {
    std::uint32_t vram = 0;
    std::uint32_t addend_reg = 0;
    std::uint32_t rom = 0;
    std::uint32_t lw_vram = 0;
    std::uint32_t addu_vram = 0;
    std::uint32_t jr_vram = 0;
    std::uint16_t section_index = 0;
    std::vector<std::uint32_t> entries;  // entry i is the target for byte offset 4 * i
};

// Applies one instruction; false only for a stack access it cannot follow
// (the reason is printed on standard error).
bool track_instruction(const Instruction& instruction, std::vector<JumpTable>& tables, RegState (&reg_states)[32],
                       std::vector<RegState>& stack_states);

// The tables come back sorted by vram, each sized by how many consecutive
// words point into the function. Two jr that load from one table (tail
// duplication) share one table: the first jr's record keeps it.
bool analyze_function(const Context& context, const Function& function, std::span<const Instruction> instructions,
                      std::vector<JumpTable>& tables);

}  // namespace N64Vantor
