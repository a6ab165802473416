#include "N64Vantor/analysis.h"

#include <algorithm>
#include <cstdio>

#include <fmt/core.h>

namespace N64Vantor {

namespace {

constexpr unsigned kSp = 29;
constexpr unsigned kRa = 31;

RegState& slot(std::vector<RegState>& stack_states, std::size_t index) {
    if (stack_states.size() <= index) stack_states.resize(index + 1);
    return stack_states[index];
}

// Offsets from sp the stack-slot table can follow: aligned and not negative.
bool stack_offset_ok(std::uint16_t imm, const char* alignment_message, const char* negative_message) {
    const int value = static_cast<std::int16_t>(imm);
    if (imm % 4 != 0) {
        fmt::print(stderr, fmt::runtime(alignment_message), value);
        return false;
    }
    if (imm >= 0x8000) {
        fmt::print(stderr, fmt::runtime(negative_message), value);
        return false;
    }
    return true;
}

}  // namespace

bool track_instruction(const Instruction& instruction, std::vector<JumpTable>& tables, RegState (&reg_states)[32],
                       std::vector<RegState>& stack_states) {
    const unsigned rs = instruction.rs(), rt = instruction.rt(), rd = instruction.rd();
    const std::uint16_t imm = instruction.imm16();
    switch (instruction.id()) {
    case InstrId::lui:
        reg_states[rt] = RegState{};
        reg_states[rt].lui_value = std::uint32_t{imm} << 16;
        reg_states[rt].has_lui = true;
        break;
    case InstrId::addiu: {
        RegState state = reg_states[rs];
        if (state.has_addiu) {
            state = RegState{};
        } else {
            state.addiu_addend = static_cast<std::int16_t>(imm);
            state.has_addiu = true;
        }
        reg_states[rt] = state;
        break;
    }
    case InstrId::addu: {
        const RegState s = reg_states[rs], t = reg_states[rt];
        if (s.has_lui != t.has_lui) {
            RegState state = s.has_lui ? s : t;
            state.add_vram = instruction.vram();
            state.index_reg = static_cast<std::uint8_t>(s.has_lui ? rt : rs);
            state.has_index = true;
            reg_states[rd] = state;
        } else if (rs == 0) {
            reg_states[rd] = t;
        } else if (rt == 0) {
            reg_states[rd] = s;
        } else {
            reg_states[rd] = RegState{};
        }
        break;
    }
    case InstrId::or_:
    case InstrId::daddu: {
        const RegState s = reg_states[rs], t = reg_states[rt];
        reg_states[rd] = rs == 0 ? t : rt == 0 ? s : RegState{};
        break;
    }
    case InstrId::lw:
        if (rs == kSp) {
            if (!stack_offset_ok(imm, "Invalid alignment on offset for lw from stack: {}\n",
                                 "Negative offset for lw from stack: {}\n"))
                return false;
            reg_states[rt] = slot(stack_states, imm / 4);
        } else {
            const RegState base = reg_states[rs];
            RegState state;
            if (base.has_lui && base.has_index && !(imm != 0 && base.has_addiu)) {
                const std::int32_t addend = imm != 0 ? static_cast<std::int16_t>(imm) : base.addiu_addend;
                state.load_vram = instruction.vram();
                state.load_add_vram = base.add_vram;
                state.table_address = base.lui_value + static_cast<std::uint32_t>(addend);
                state.table_index_reg = base.index_reg;
                state.holds_table_entry = true;
            }
            reg_states[rt] = state;
        }
        break;
    case InstrId::sw:
        if (rs == kSp) {
            if (!stack_offset_ok(imm, "Invalid alignment on offset for sw to stack: {}\n",
                                 "Negative offset for sw to stack: {}\n"))
                return false;
            const RegState value = reg_states[rt];
            slot(stack_states, imm / 4) = value;
        }
        break;
    case InstrId::jr:
        if (rs != kRa && reg_states[rs].holds_table_entry) {
            const RegState& state = reg_states[rs];
            JumpTable table;
            table.vram = state.table_address;
            table.addend_reg = state.table_index_reg;
            table.lw_vram = state.load_vram;
            table.addu_vram = state.load_add_vram;
            table.jr_vram = instruction.vram();
            tables.push_back(std::move(table));
        }
        break;
    default:
        if (instruction.writes_rd()) reg_states[rd] = RegState{};
        if (instruction.writes_rt()) reg_states[rt] = RegState{};
        break;
    }
    return true;
}

bool analyze_function(const Context& context, const Function& function, std::span<const Instruction> instructions,
                      std::vector<JumpTable>& tables) {
    RegState reg_states[32] = {};
    std::vector<RegState> stack_states;
    for (const Instruction& instruction : instructions)
        if (!track_instruction(instruction, tables, reg_states, stack_states)) return false;

    std::stable_sort(tables.begin(), tables.end(),
                     [](const JumpTable& a, const JumpTable& b) { return a.vram < b.vram; });
    // gcc's tail duplication gives two jr loading from one table: keep one
    // table per address, or the first would end where the second starts and
    // get no entry at all.
    tables.erase(std::unique(tables.begin(), tables.end(),
                             [](const JumpTable& a, const JumpTable& b) { return a.vram == b.vram; }),
                 tables.end());

    const std::uint32_t function_end = function.vram + 4 * static_cast<std::uint32_t>(function.words.size());
    for (std::size_t i = 0; i < tables.size(); ++i) {
        JumpTable& table = tables[i];
        const std::uint32_t end = i + 1 < tables.size() ? tables[i + 1].vram : 0xFFFFFFFFu;
        table.rom = function.rom + (table.vram - function.vram);
        table.section_index = function.section_index;
        for (std::uint32_t a = table.vram; a < end; a += 4) {
            const std::uint64_t at = std::uint32_t(function.rom + (a - function.vram));
            if (at + 4 > context.rom.size()) break;
            const std::uint8_t* p = context.rom.data() + at;
            const std::uint32_t value = std::uint32_t{p[0]} << 24 | p[1] << 16 | p[2] << 8 | p[3];
            if (value < function.vram || value >= function_end) break;
            table.entries.push_back(value);
            if (a > 0xFFFFFFFBu) break;  // the next address would wrap
        }
        if (table.entries.empty()) {
            fmt::print("Failed to determine size of jump table at 0x{:08X} for instruction at 0x{:08X}\n", table.vram,
                       table.jr_vram);
            return false;
        }
    }
    return true;
}

}  // namespace N64Vantor
