#pragma once
// The MIPS-to-generator translator: one function at a time, one instruction
// at a time, through the four operation tables. Failures are printed on
// standard error and returned as false; the generator is left as it was
// when translation stopped.
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <span>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "N64Vantor/analysis.h"
#include "N64Vantor/context.h"
#include "N64Vantor/decoder.h"
#include "N64Vantor/generator.h"
#include "N64Vantor/operations.h"

namespace N64Vantor {

// Filled before main runs, never changed afterwards.
extern const std::unordered_map<InstrId, BinaryOp> binary_ops;
extern const std::unordered_map<InstrId, UnaryOp> unary_ops;
extern const std::unordered_map<InstrId, ConditionalBranchOp> conditional_branch_ops;
extern const std::unordered_map<InstrId, StoreOp> store_ops;

// Per section index: the targets of calls into a section where no function
// starts. May be empty.
using StaticFunctionLists = std::span<std::vector<std::uint32_t>>;

enum class FunctionLookupResult : std::uint32_t { NotFound = 0, Found = 1, StaticInSection = 2, Ambiguous = 3 };

// Which function a call from section_index to target names. out_index is
// written only for Found.
FunctionLookupResult find_function_for_vram(const Context& context, std::uint16_t section_index, std::uint32_t target,
                                            std::size_t& out_index);

// Drives the generator through the whole function: function_start, every
// instruction, function_end. output receives a text rendering nothing reads.
bool translate_function(Generator& generator, const Context& context, std::size_t function_index, std::ostream& output,
                        StaticFunctionLists static_function_lists, bool tag_reference_relocs);

// One instruction, its delay slot included when it transfers control.
// call_flag: a call whose delay slot comes next; skip_flag: a branch-likely.
bool translate_instruction(Generator& generator, const Context& context, const Function& function,
                           std::size_t function_index, const std::vector<JumpTable>& jump_tables,
                           const std::unordered_set<std::uint32_t>& jump_table_loads, std::size_t instruction_index,
                           const std::vector<Instruction>& instructions, std::ostream& output, bool nested,
                           bool after_call_due, std::int32_t call_count, std::size_t reloc_index, bool* call_flag,
                           bool* skip_flag, bool tag_reference_relocs, StaticFunctionLists static_function_lists);

}  // namespace N64Vantor
