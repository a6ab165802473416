#pragma once
// The code-generator interface of the MIPS translator. The translator walks a
// function and calls these operations in the order it meets the code; a
// generator that cannot express something records a failure and the
// translation then yields no code. The order of the virtual operations is a
// fixed part of the interface.
#include <cstddef>
#include <cstdint>
#include <string>

#include "N64Vantor/analysis.h"
#include "N64Vantor/context.h"
#include "N64Vantor/decoder.h"
#include "N64Vantor/operations.h"

namespace N64Vantor {

class Generator {
public:
    virtual void binary_op(const BinaryOp& op, const InstructionContext& instruction) = 0;
    virtual void unary_op(const UnaryOp& op, const InstructionContext& instruction) = 0;
    virtual void store_op(const StoreOp& op, const InstructionContext& instruction) = 0;
    virtual void function_start(const std::string& function_name, std::size_t function_index) = 0;
    virtual void function_end() = 0;
    virtual void call_by_lookup(std::uint32_t target_vram) = 0;
    virtual void call_by_register(int reg) = 0;
    virtual void call_reference_symbol(const Context& context, std::uint16_t section_index, std::size_t symbol_index,
                                       std::uint32_t target_section_offset) = 0;
    virtual void call_function(const Context& context, std::size_t function_index) = 0;
    virtual void call_named(const std::string& function_name) = 0;
    virtual void jump_to_label(const std::string& label_name) = 0;
    virtual void place_label(const std::string& label_name) = 0;
    virtual void jump_table_addend(const JumpTable& table, std::uint32_t reg) = 0;
    virtual void branch_begin(const ConditionalBranchOp& op, const InstructionContext& instruction) = 0;
    virtual void branch_end() = 0;
    virtual void switch_begin(const Context& context, const JumpTable& table, int reg) = 0;
    virtual void switch_case(int case_index, const std::string& target_label) = 0;
    virtual void switch_bounds_error(std::uint32_t instr_vram, std::uint32_t jtbl_vram) = 0;
    virtual void switch_end() = 0;
    virtual void function_return(const Context& context, std::size_t function_index) = 0;
    virtual void check_fpu_mode(int fpr) = 0;
    virtual void check_nan(int fpr, bool is_double) = 0;
    virtual void read_cop0_status(int reg) = 0;
    virtual void write_cop0_status(int reg) = 0;
    virtual void read_fpu_control(int reg) = 0;
    virtual void write_fpu_control(int reg) = 0;
    virtual void mul_div(InstrId id, int rs, int rt) = 0;
    virtual void syscall(std::uint32_t instr_vram) = 0;
    virtual void break_trap(std::uint32_t instr_vram) = 0;
    virtual void pause_self() = 0;
    virtual void trigger_event(std::uint32_t event_index) = 0;
    virtual void comment(const std::string& text) = 0;

protected:
    // Generators are owned by their concrete type, never deleted through this one.
    ~Generator() = default;
};

}  // namespace N64Vantor
