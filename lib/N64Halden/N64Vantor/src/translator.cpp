#include "N64Vantor/translator.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <set>
#include <string>
#include <utility>

namespace N64Vantor {

namespace {

using I = InstrId;
using O = Operand;
using B = BinaryOpType;
using U = UnaryOpType;

BinaryOp bin(B type, O output, O a, O b, U m1 = U::None, U m2 = U::None, bool fpu = false, bool nan = false) {
    BinaryOp op;
    op.type = type;
    op.output = output;
    op.modifier1 = m1;
    op.modifier2 = m2;
    op.operand1 = a;
    op.operand2 = b;
    op.check_fpu_mode = fpu;
    op.check_nan = nan;
    return op;
}

UnaryOp un(U type, O output, O input, bool fpu = false, bool nan = false) {
    return UnaryOp{type, output, input, fpu, nan};
}

ConditionalBranchOp br(B comparison, U m1, O a, O b, bool link, bool likely) {
    return ConditionalBranchOp{comparison, m1, U::None, a, b, link, likely};
}

// The sixteen FPU conditions by their 4-bit code: bit 0 adds "or unordered",
// bits 1-2 pick the relation, bit 3 (signalling) changes nothing without
// exceptions. Each is emitted exactly, NaN included.
B float_condition(unsigned code, bool is_double) {
    static constexpr B single[8] = {B::False,     B::UnorderedFloat,     B::EqualFloat,  B::UnorderedEqualFloat,
                                    B::LessFloat, B::UnorderedLessFloat, B::LessEqFloat, B::UnorderedLessEqFloat};
    static constexpr B dbl[8] = {B::False,      B::UnorderedDouble,     B::EqualDouble,  B::UnorderedEqualDouble,
                                 B::LessDouble, B::UnorderedLessDouble, B::LessEqDouble, B::UnorderedLessEqDouble};
    return (is_double ? dbl : single)[code & 7];
}

std::unordered_map<InstrId, BinaryOp> make_binary_ops() {
    std::unordered_map<InstrId, BinaryOp> t;
    auto add = [&](I id, const BinaryOp& op) { t.emplace(id, op); };
    add(I::add, bin(B::Add32, O::Rd, O::Rs, O::Rt));
    add(I::addu, bin(B::Add32, O::Rd, O::Rs, O::Rt));
    add(I::sub, bin(B::Sub32, O::Rd, O::Rs, O::Rt));
    add(I::subu, bin(B::Sub32, O::Rd, O::Rs, O::Rt));
    add(I::negu, bin(B::Sub32, O::Rd, O::Rs, O::Rt));
    add(I::dadd, bin(B::Add64, O::Rd, O::Rs, O::Rt));
    add(I::daddu, bin(B::Add64, O::Rd, O::Rs, O::Rt));
    add(I::dsub, bin(B::Sub64, O::Rd, O::Rs, O::Rt));
    add(I::dsubu, bin(B::Sub64, O::Rd, O::Rs, O::Rt));
    add(I::and_, bin(B::And64, O::Rd, O::Rs, O::Rt));
    add(I::or_, bin(B::Or64, O::Rd, O::Rs, O::Rt));
    add(I::nor, bin(B::Nor64, O::Rd, O::Rs, O::Rt));
    add(I::xor_, bin(B::Xor64, O::Rd, O::Rs, O::Rt));
    add(I::slt, bin(B::Less, O::Rd, O::Rs, O::Rt, U::ToS64, U::ToS64));
    add(I::sltu, bin(B::Less, O::Rd, O::Rs, O::Rt, U::ToU64, U::ToU64));
    add(I::addi, bin(B::Add32, O::Rt, O::Rs, O::ImmS16));
    add(I::addiu, bin(B::Add32, O::Rt, O::Rs, O::ImmS16));
    add(I::daddi, bin(B::Add64, O::Rt, O::Rs, O::ImmS16));
    add(I::daddiu, bin(B::Add64, O::Rt, O::Rs, O::ImmS16));
    add(I::andi, bin(B::And64, O::Rt, O::Rs, O::ImmU16));
    add(I::ori, bin(B::Or64, O::Rt, O::Rs, O::ImmU16));
    add(I::xori, bin(B::Xor64, O::Rt, O::Rs, O::ImmU16));
    add(I::slti, bin(B::Less, O::Rt, O::Rs, O::ImmS16, U::ToS64));
    add(I::sltiu, bin(B::Less, O::Rt, O::Rs, O::ImmS16, U::ToU64));
    add(I::sll, bin(B::Sll32, O::Rd, O::Rt, O::Sa));
    add(I::dsll, bin(B::Sll64, O::Rd, O::Rt, O::Sa));
    add(I::dsll32, bin(B::Sll64, O::Rd, O::Rt, O::SaPlus32));
    add(I::srl, bin(B::Srl32, O::Rd, O::Rt, O::Sa, U::ToU32));
    add(I::dsrl, bin(B::Srl64, O::Rd, O::Rt, O::Sa, U::ToU64));
    add(I::dsrl32, bin(B::Srl64, O::Rd, O::Rt, O::SaPlus32, U::ToU64));
    add(I::sra, bin(B::Sra32, O::Rd, O::Rt, O::Sa, U::ToS64));
    add(I::dsra, bin(B::Sra64, O::Rd, O::Rt, O::Sa, U::ToS64));
    add(I::dsra32, bin(B::Sra64, O::Rd, O::Rt, O::SaPlus32, U::ToS64));
    add(I::sllv, bin(B::Sll32, O::Rd, O::Rt, O::Rs, U::None, U::Mask5));
    add(I::dsllv, bin(B::Sll64, O::Rd, O::Rt, O::Rs, U::None, U::Mask6));
    add(I::srlv, bin(B::Srl32, O::Rd, O::Rt, O::Rs, U::ToU32, U::Mask5));
    add(I::dsrlv, bin(B::Srl64, O::Rd, O::Rt, O::Rs, U::ToU64, U::Mask6));
    add(I::srav, bin(B::Sra32, O::Rd, O::Rt, O::Rs, U::ToS64, U::Mask5));
    add(I::dsrav, bin(B::Sra64, O::Rd, O::Rt, O::Rs, U::ToS64, U::Mask6));
    const std::pair<I, B> float_ops[] = {{I::add_s, B::AddFloat}, {I::sub_s, B::SubFloat}, {I::mul_s, B::MulFloat},
                                         {I::div_s, B::DivFloat}};
    for (auto [id, type] : float_ops) add(id, bin(type, O::Fd, O::Fs, O::Ft, U::None, U::None, true, true));
    const std::pair<I, B> double_ops[] = {{I::add_d, B::AddDouble}, {I::sub_d, B::SubDouble},
                                          {I::mul_d, B::MulDouble}, {I::div_d, B::DivDouble}};
    for (auto [id, type] : double_ops)
        add(id, bin(type, O::FdDouble, O::FsDouble, O::FtDouble, U::None, U::None, true, true));
    const I single_conditions[16] = {I::c_f_s,  I::c_un_s,   I::c_eq_s,  I::c_ueq_s, I::c_olt_s, I::c_ult_s,
                                     I::c_ole_s, I::c_ule_s, I::c_sf_s,  I::c_ngle_s, I::c_seq_s, I::c_ngl_s,
                                     I::c_lt_s, I::c_nge_s,  I::c_le_s,  I::c_ngt_s};
    const I double_conditions[16] = {I::c_f_d,  I::c_un_d,   I::c_eq_d,  I::c_ueq_d, I::c_olt_d, I::c_ult_d,
                                     I::c_ole_d, I::c_ule_d, I::c_sf_d,  I::c_ngle_d, I::c_seq_d, I::c_ngl_d,
                                     I::c_lt_d, I::c_nge_d,  I::c_le_d,  I::c_ngt_d};
    for (unsigned code = 0; code < 16; ++code) {
        add(single_conditions[code],
            bin(float_condition(code, false), O::FpuCondition, O::Fs, O::Ft, U::None, U::None, true));
        add(double_conditions[code],
            bin(float_condition(code, true), O::FpuCondition, O::FsDouble, O::FtDouble, U::None, U::None, true));
    }
    const std::pair<I, B> loads[] = {{I::ld, B::LoadDword},       {I::lw, B::LoadWord},          {I::lwu, B::LoadWordU},
                                     {I::lh, B::LoadHalf},        {I::lhu, B::LoadHalfU},        {I::lb, B::LoadByte},
                                     {I::lbu, B::LoadByteU},      {I::ldl, B::LoadDwordLeft},    {I::ldr, B::LoadDwordRight},
                                     {I::lwl, B::LoadWordLeft},   {I::lwr, B::LoadWordRight}};
    for (auto [id, type] : loads) add(id, bin(type, O::Rt, O::Rs, O::ImmS16));
    add(I::lwc1, bin(B::LoadWord, O::FtWord, O::Rs, O::ImmS16));
    add(I::ldc1, bin(B::LoadDword, O::FtDword, O::Rs, O::ImmS16, U::None, U::None, true));
    return t;
}

std::unordered_map<InstrId, UnaryOp> make_unary_ops() {
    std::unordered_map<InstrId, UnaryOp> t;
    auto add = [&](I id, const UnaryOp& op) { t.emplace(id, op); };
    add(I::lui, un(U::Lui, O::Rt, O::ImmU16));
    add(I::mthi, un(U::None, O::Hi, O::Rs));
    add(I::mtlo, un(U::None, O::Lo, O::Rs));
    add(I::mfhi, un(U::None, O::Rd, O::Hi));
    add(I::mflo, un(U::None, O::Rd, O::Lo));
    add(I::mtc1, un(U::None, O::FsWord, O::Rt));
    add(I::mfc1, un(U::ToInt32, O::Rt, O::FsWord));
    add(I::dmtc1, un(U::None, O::FsDword, O::Rt));
    add(I::dmfc1, un(U::None, O::Rt, O::FsDword));
    add(I::mov_s, un(U::None, O::Fd, O::Fs, true));
    add(I::mov_d, un(U::None, O::FdDouble, O::FsDouble, true));
    add(I::neg_s, un(U::NegateFloat, O::Fd, O::Fs, true, true));
    add(I::abs_s, un(U::AbsFloat, O::Fd, O::Fs, true, true));
    add(I::sqrt_s, un(U::SqrtFloat, O::Fd, O::Fs, true, true));
    add(I::neg_d, un(U::NegateDouble, O::FdDouble, O::FsDouble, true, true));
    add(I::abs_d, un(U::AbsDouble, O::FdDouble, O::FsDouble, true, true));
    add(I::sqrt_d, un(U::SqrtDouble, O::FdDouble, O::FsDouble, true, true));
    add(I::cvt_s_w, un(U::ConvertSFromW, O::Fd, O::FsWord, true));
    add(I::cvt_w_s, un(U::ConvertWFromS, O::FdWord, O::Fs, true));
    add(I::cvt_d_w, un(U::ConvertDFromW, O::FdDouble, O::FsWord, true));
    add(I::cvt_w_d, un(U::ConvertWFromD, O::FdWord, O::FsDouble, true));
    add(I::cvt_d_s, un(U::ConvertDFromS, O::FdDouble, O::Fs, true, true));
    add(I::cvt_s_d, un(U::ConvertSFromD, O::Fd, O::FsDouble, true, true));
    add(I::cvt_d_l, un(U::ConvertDFromL, O::FdDouble, O::FsDword, true));
    add(I::cvt_l_d, un(U::ConvertLFromD, O::FdDword, O::FsDouble, true, true));
    add(I::cvt_s_l, un(U::ConvertSFromL, O::Fd, O::FsDword, true));
    add(I::cvt_l_s, un(U::ConvertLFromS, O::FdDword, O::Fs, true, true));
    add(I::trunc_w_s, un(U::TruncateWFromS, O::FdWord, O::Fs, true));
    add(I::round_w_s, un(U::RoundWFromS, O::FdWord, O::Fs, true));
    add(I::ceil_w_s, un(U::CeilWFromS, O::FdWord, O::Fs, true));
    add(I::floor_w_s, un(U::FloorWFromS, O::FdWord, O::Fs, true));
    add(I::trunc_w_d, un(U::TruncateWFromD, O::FdWord, O::FsDouble, true));
    add(I::round_w_d, un(U::RoundWFromD, O::FdWord, O::FsDouble, true));
    add(I::ceil_w_d, un(U::CeilWFromD, O::FdWord, O::FsDouble, true));
    add(I::floor_w_d, un(U::FloorWFromD, O::FdWord, O::FsDouble, true));
    return t;
}

std::unordered_map<InstrId, ConditionalBranchOp> make_branch_ops() {
    std::unordered_map<InstrId, ConditionalBranchOp> t;
    struct Row {
        I plain, likely;
        B comparison;
        U modifier;
        O a, b;
        bool link;
    };
    const Row rows[] = {
        {I::beq, I::beql, B::Equal, U::None, O::Rs, O::Rt, false},
        {I::bne, I::bnel, B::NotEqual, U::None, O::Rs, O::Rt, false},
        {I::bgez, I::bgezl, B::GreaterEq, U::ToS64, O::Rs, O::Zero, false},
        {I::bgtz, I::bgtzl, B::Greater, U::ToS64, O::Rs, O::Zero, false},
        {I::blez, I::blezl, B::LessEq, U::ToS64, O::Rs, O::Zero, false},
        {I::bltz, I::bltzl, B::Less, U::ToS64, O::Rs, O::Zero, false},
        {I::bgezal, I::bgezall, B::GreaterEq, U::ToS64, O::Rs, O::Zero, true},
        {I::bltzal, I::bltzall, B::Less, U::ToS64, O::Rs, O::Zero, true},
        {I::bc1f, I::bc1fl, B::Equal, U::None, O::FpuCondition, O::Zero, false},
        {I::bc1t, I::bc1tl, B::NotEqual, U::None, O::FpuCondition, O::Zero, false},
    };
    for (const Row& r : rows) {
        t.emplace(r.plain, br(r.comparison, r.modifier, r.a, r.b, r.link, false));
        t.emplace(r.likely, br(r.comparison, r.modifier, r.a, r.b, r.link, true));
    }
    return t;
}

std::unordered_map<InstrId, StoreOp> make_store_ops() {
    using S = StoreOpType;
    return {
        {I::sd, {S::StoreDword, O::Rt}},       {I::sdl, {S::StoreDwordLeft, O::Rt}},
        {I::sdr, {S::StoreDwordRight, O::Rt}}, {I::sw, {S::StoreWord, O::Rt}},
        {I::swl, {S::StoreWordLeft, O::Rt}},   {I::swr, {S::StoreWordRight, O::Rt}},
        {I::sh, {S::StoreHalf, O::Rt}},        {I::sb, {S::StoreByte, O::Rt}},
        {I::sdc1, {S::StoreDwordFpu, O::FtDword}}, {I::swc1, {S::StoreWordFpu, O::FtWord}},
    };
}

bool is_fpu_kind(O kind) { return kind >= O::Fd && kind <= O::FtDword; }

int fpu_register(O kind, const InstructionContext& in) {
    switch ((static_cast<unsigned>(kind) - static_cast<unsigned>(O::Fd)) % 3) {
        case 0: return in.fd;
        case 1: return in.fs;
        default: return in.ft;
    }
}

bool is_double_kind(O kind) { return kind >= O::FdDouble && kind <= O::FtDouble; }

std::string label_name(std::uint32_t address) { return fmt::format("L_{:08X}", address); }

// A transfer of control whose delay slot follows it.
bool transfers_control(const Instruction& instruction) {
    switch (instruction.id()) {
        case I::j: case I::jal: case I::jr: case I::jalr: case I::b: return true;
        default: return instruction.is_branch();
    }
}

// Everything one translate_instruction call knows, shared by its steps.
struct Step {
    Generator& generator;
    const Context& context;
    const Function& function;
    std::size_t function_index;
    const std::vector<JumpTable>& jump_tables;
    const std::unordered_set<std::uint32_t>& jump_table_loads;
    std::size_t instruction_index;
    const std::vector<Instruction>& instructions;
    std::ostream& output;
    std::int32_t call_count;
    std::size_t reloc_index;
    bool* call_flag;
    bool* skip_flag;
    bool tag_reference_relocs;
    StaticFunctionLists static_function_lists;

    std::uint32_t vram = 0;
    std::uint32_t function_end = 0;
    InstructionContext in;
    bool reloc_present = false;
    std::optional<std::uint32_t> reloc_symbol_index;
    std::uint32_t reloc_section = 0;

    const Instruction& instruction() const { return instructions[instruction_index]; }
    bool outside(std::uint32_t target) const { return target < function.vram || target >= function_end; }
    bool function_starts_at(std::uint32_t target) const { return context.functions_by_vram.count(target) != 0; }

    const std::vector<Reloc>* section_relocs() const {
        if (function.section_index >= context.sections.size()) return nullptr;
        return &context.sections[function.section_index].relocs;
    }

    bool delay_slot(bool nested);
    void after_call_jump();
    bool call(std::uint32_t target, bool tail, bool indent);
    bool call_by_register(int reg);
    bool branch_target(std::uint32_t target);
    bool jump();
    bool jump_register();
    bool jump_and_link_register();
    bool conditional_branch(const ConditionalBranchOp& op);
};

bool Step::delay_slot(bool nested) {
    if (instruction_index + 1 >= instructions.size()) return true;
    std::size_t cursor = reloc_index;
    const std::vector<Reloc>* relocs = section_relocs();
    if (relocs != nullptr && cursor + 1 < relocs->size() && (*relocs)[cursor].address < vram + 4) ++cursor;
    bool dropped_call = false, dropped_skip = false;
    return translate_instruction(generator, context, function, function_index, jump_tables, jump_table_loads,
                                 instruction_index + 1, instructions, output, nested, false, call_count, cursor,
                                 &dropped_call, &dropped_skip, tag_reference_relocs, static_function_lists);
}

void Step::after_call_jump() {
    if (!*call_flag) return;
    output << "    ";
    generator.jump_to_label(fmt::format("after_{}", call_count));
}

bool Step::call(std::uint32_t target, bool tail, bool indent) {
    if (reloc_present && reloc_section == SectionEvent) {
        *call_flag = !tail;
        if (indent) output << "    ";
        if (!delay_slot(false)) return false;
        output << "    ";
        generator.trigger_event(reloc_symbol_index.value_or(0));
        after_call_jump();
        return true;
    }
    enum class Kind { Reference, Lookup, Named, Direct } kind = Kind::Direct;
    std::size_t callee = 0;
    std::string name;
    if (!reloc_symbol_index) {
        const std::uint16_t section = static_cast<std::uint16_t>(reloc_present ? reloc_section : function.section_index);
        switch (find_function_for_vram(context, section, target, callee)) {
            case FunctionLookupResult::Found: kind = Kind::Direct; break;
            case FunctionLookupResult::StaticInSection:
                kind = Kind::Named;
                name = fmt::format("static_{}_{:08X}", function.section_index, target);
                if (function.section_index < static_function_lists.size())
                    static_function_lists[function.section_index].push_back(target);
                break;
            case FunctionLookupResult::Ambiguous:
                if (!context.lookup_all_jal_targets)
                    fmt::print(stderr,
                               "[Info] Ambiguous jal target 0x{:08X} in function {}, falling back to function lookup\n",
                               target, function.name);
                kind = Kind::Lookup;
                break;
            case FunctionLookupResult::NotFound:
                fmt::print(stderr, "No function found for jal target: 0x{:08X}\n", target);
                return false;
        }
    } else {
        if (in.reloc_type != 4) {
            fmt::print(stderr, "Unsupported reloc type {} on jal instruction in {}\n", in.reloc_type, function.name);
            return false;
        }
        kind = Kind::Reference;
    }
    *call_flag = !tail;
    if (indent) output << "    ";
    if (!delay_slot(false)) return false;
    output << "    ";
    switch (kind) {
        case Kind::Reference:
            generator.call_reference_symbol(context, static_cast<std::uint16_t>(reloc_section), *reloc_symbol_index,
                                            in.reloc_target_section_offset);
            break;
        case Kind::Lookup: generator.call_by_lookup(target); break;
        case Kind::Named: generator.call_named(name); break;
        case Kind::Direct: generator.call_function(context, callee); break;
    }
    after_call_jump();
    return true;
}

bool Step::call_by_register(int reg) {
    if (!delay_slot(false)) return false;
    output << "    ";
    generator.call_by_register(reg);
    after_call_jump();
    return true;
}

bool Step::branch_target(std::uint32_t target) {
    if (outside(target)) {
        if (function_starts_at(target)) {
            fmt::print("Tail call in {} to 0x{:08X}\n", function.name, target);
            if (!call(target, true, true)) return false;
            output << "    ";
            generator.function_return(context, function_index);
            return true;
        }
        fmt::print(stderr, "[Warn] Function {} is branching outside of the function (to 0x{:08X})\n", function.name,
                   target);
    }
    if (!delay_slot(true)) return false;
    output << "        ";
    generator.jump_to_label(label_name(target));
    after_call_jump();
    return true;
}

bool Step::jump() {
    const std::uint32_t target = instruction().branch_target();
    if (target == vram) {
        generator.pause_self();
        return true;
    }
    if (outside(target)) {
        // gcc's sibling calls are plain jumps to another function: to one of
        // the mod's own, or through a relocation to the game or an import.
        if (function_starts_at(target) || reloc_present || context.lookup_all_jal_targets) {
            fmt::print("[Info] Tail call in {} to 0x{:08X}\n", function.name, target);
            if (!call(target, true, false)) return false;
            generator.function_return(context, function_index);
            return true;
        }
        fmt::print(stderr, "Unhandled branch in {} at 0x{:08X} to 0x{:08X}\n", function.name, vram, target);
        return false;
    }
    if (delay_slot(false)) {
        generator.jump_to_label(label_name(target));
        after_call_jump();
    }
    return true;
}

bool Step::jump_register() {
    const int rs = in.rs;
    if (rs == 31) {
        if (delay_slot(false)) {
            generator.function_return(context, function_index);
            after_call_jump();
        }
        return true;
    }
    for (const JumpTable& table : jump_tables) {
        if (table.jr_vram != vram) continue;
        if (!delay_slot(false)) return false;
        generator.switch_begin(context, table, rs);
        for (std::size_t i = 0; i < table.entries.size(); ++i)
            generator.switch_case(static_cast<int>(i), label_name(table.entries[i]));
        generator.switch_bounds_error(vram, table.vram);
        generator.switch_end();
        return true;
    }
    fmt::print("[Info] Indirect tail call in {}\n", function.name);
    call_by_register(rs);
    generator.function_return(context, function_index);
    return true;
}

bool Step::jump_and_link_register() {
    if (in.rd != 31) {
        fmt::print(stderr, "Invalid return address reg for jalr: f{}\n", in.rd);
        return false;
    }
    *call_flag = true;
    if (delay_slot(false)) {
        generator.call_by_register(in.rs);
        after_call_jump();
    }
    return true;
}

bool Step::conditional_branch(const ConditionalBranchOp& op) {
    output << "    ";
    generator.branch_begin(op, in);
    output << "    ";
    const std::uint32_t target = instruction().branch_target();
    if (!(op.link ? call(target, false, false) : branch_target(target))) return false;
    output << "    ";
    generator.branch_end();
    *skip_flag = op.likely;
    return true;
}

std::string comment_text(const Instruction& instruction) {
    std::string text = instruction.disassemble();
    const bool branch = instruction.is_branch() || instruction.id() == I::j;
    if (branch || instruction.id() == I::jal) {
        const std::size_t at = text.rfind("0x");
        if (at != std::string::npos) {
            text.resize(at);
            text += branch ? label_name(instruction.branch_target())
                           : fmt::format("0x{:08X}", instruction.branch_target());
        }
    }
    return fmt::format("0x{:08X}: {}", instruction.vram(), text);
}

// The label set keeps unsigned order; the relocation cursor of the next
// instruction never moves backwards.
std::size_t advance_cursor(const std::vector<Reloc>* relocs, std::size_t cursor, std::uint32_t vram) {
    const std::size_t count = relocs ? relocs->size() : 0;
    const std::size_t n = std::max(count, cursor + 1);
    for (std::size_t k = cursor; k + 2 <= n; ++k)
        if ((*relocs)[k].address >= vram) return k;
    return n - 1;
}

}  // namespace

const std::unordered_map<InstrId, UnaryOp> unary_ops = make_unary_ops();
const std::unordered_map<InstrId, BinaryOp> binary_ops = make_binary_ops();
const std::unordered_map<InstrId, ConditionalBranchOp> conditional_branch_ops = make_branch_ops();
const std::unordered_map<InstrId, StoreOp> store_ops = make_store_ops();

FunctionLookupResult find_function_for_vram(const Context& context, std::uint16_t section_index, std::uint32_t target,
                                            std::size_t& out_index) {
    if (context.lookup_all_jal_targets) return FunctionLookupResult::Ambiguous;
    bool inside = false;
    if (section_index < context.sections.size()) {
        const Section& section = context.sections[section_index];
        inside = section.ram_addr <= target && target - section.ram_addr < section.size;
    }
    thread_local std::vector<std::size_t> matches;
    matches.clear();
    auto found = context.functions_by_vram.find(target);
    if (found != context.functions_by_vram.end()) {
        for (std::size_t index : found->second) {
            if (index >= context.functions.size()) continue;
            const Function& candidate = context.functions[index];
            if (candidate.words.empty() && (candidate.vram >> 24) != 0x8F) continue;
            if (candidate.section_index == section_index) {
                out_index = index;
                return FunctionLookupResult::Found;
            }
            if (candidate.section_index < context.sections.size() &&
                context.sections[candidate.section_index].relocatable)
                continue;
            matches.push_back(index);
        }
    }
    if (inside) return FunctionLookupResult::StaticInSection;
    if (matches.empty()) return FunctionLookupResult::NotFound;
    if (matches.size() == 1) {
        out_index = matches[0];
        return FunctionLookupResult::Found;
    }
    return FunctionLookupResult::Ambiguous;
}

bool translate_instruction(Generator& generator, const Context& context, const Function& function,
                           std::size_t function_index, const std::vector<JumpTable>& jump_tables,
                           const std::unordered_set<std::uint32_t>& jump_table_loads, std::size_t instruction_index,
                           const std::vector<Instruction>& instructions, std::ostream& output, bool nested,
                           bool after_call_due, std::int32_t call_count, std::size_t reloc_index, bool* call_flag,
                           bool* skip_flag, bool tag_reference_relocs, StaticFunctionLists static_function_lists) {
    *call_flag = false;
    *skip_flag = false;
    Step s{generator,   context,           function,         function_index,
           jump_tables, jump_table_loads,  instruction_index, instructions,
           output,      call_count,        reloc_index,      call_flag,
           skip_flag,   tag_reference_relocs, static_function_lists,
           0,           0,                 InstructionContext{}, false,
           std::nullopt, 0};
    const Instruction& instruction = s.instruction();
    s.vram = instruction.vram();
    InstrId id = instruction.id();

    output << "    ";
    generator.comment(comment_text(instruction));
    if (jump_table_loads.count(s.vram) != 0) id = I::addiu;
    s.function_end = function.vram + 4 * static_cast<std::uint32_t>(function.words.size());

    InstructionContext& in = s.in;
    const std::vector<Reloc>* relocs = s.section_relocs();
    if (relocs != nullptr && reloc_index < relocs->size() && (*relocs)[reloc_index].address == s.vram) {
        const Reloc& reloc = (*relocs)[reloc_index];
        s.reloc_present = true;
        s.reloc_section = reloc.target_section;
        in.reloc_section_index = reloc.target_section;
        if (!reloc.reference_symbol) {
            const bool relocatable = reloc.target_section != SectionAbsolute &&
                                     reloc.target_section < context.sections.size() &&
                                     context.sections[reloc.target_section].relocatable;
            if (relocatable) {
                in.reloc_type = reloc.type;
                in.reloc_target_section_offset = reloc.target_section_offset;
            }
        } else {
            in.reloc_type = reloc.type;
            in.reloc_target_section_offset = reloc.target_section_offset;
            if (reloc.type == 4 || reloc.type == 5 || reloc.type == 6) s.reloc_symbol_index = reloc.symbol_index;
        }
        in.reloc_tag_as_reference = s.reloc_symbol_index.has_value() && tag_reference_relocs;
    }

    if (nested) output << "    ";
    const std::uint32_t word = instruction.word();
    in.rd = static_cast<std::int32_t>((word >> 11) & 31);
    in.rs = static_cast<std::int32_t>((word >> 21) & 31);
    in.rt = static_cast<std::int32_t>((word >> 16) & 31);
    in.sa = static_cast<std::int32_t>((word >> 6) & 31);
    in.fd = in.sa;
    in.fs = in.rd;
    in.ft = in.rt;
    in.cop1_cs = in.rd;
    in.imm16 = static_cast<std::uint16_t>(word);

    // A transfer in the delay slot of another is undefined on the hardware
    // and never produced by a compiler; following it would nest one copy per
    // instruction of a run of such words.
    if (transfers_control(instruction) && instruction_index + 1 < instructions.size() &&
        transfers_control(instructions[instruction_index + 1])) {
        fmt::print(stderr, "Control transfer in the delay slot of 0x{:08X} in {}\n", s.vram, function.name);
        return false;
    }

    bool handled = false;
    switch (id) {
        case I::mult: case I::multu: case I::dmult: case I::dmultu:
        case I::div: case I::divu: case I::ddiv: case I::ddivu:
            generator.mul_div(id, in.rs, in.rt);
            handled = true;
            break;
        case I::add: case I::addu:
            for (const JumpTable& table : jump_tables) {
                if (table.addu_vram == s.vram) {
                    generator.jump_table_addend(table, table.addend_reg);
                    break;
                }
            }
            handled = true;
            break;
        case I::mfc0:
            if (in.rd != 12) {
                fmt::print(stderr, "Unhandled cop0 register in mfc0: {}\n", in.rd);
                return false;
            }
            generator.read_cop0_status(in.rt);
            handled = true;
            break;
        case I::mtc0:
            if (in.rd != 12) {
                fmt::print(stderr, "Unhandled cop0 register in mtc0: {}\n", in.rd);
                return false;
            }
            generator.write_cop0_status(in.rt);
            handled = true;
            break;
        case I::cfc1:
            if (in.cop1_cs != 31) {
                fmt::print(stderr, "Invalid FP control register for cfc1: {}\n", in.cop1_cs);
                return false;
            }
            generator.read_fpu_control(in.rt);
            handled = true;
            break;
        case I::ctc1:
            if (in.cop1_cs != 31) {
                fmt::print(stderr, "Invalid FP control register for ctc1: {}\n", in.cop1_cs);
                return false;
            }
            generator.write_fpu_control(in.rt);
            handled = true;
            break;
        case I::syscall:
            generator.syscall(s.vram);
            generator.function_return(context, function_index);
            handled = true;
            break;
        case I::break_:
            generator.break_trap(s.vram);
            handled = true;
            break;
        case I::nop:
            output << "\n";
            handled = true;
            break;
        case I::j: case I::b:
            if (!s.jump()) return false;
            handled = true;
            break;
        case I::jal:
            if (!s.call(instruction.branch_target(), false, false)) return false;
            handled = true;
            break;
        case I::jr:
            if (!s.jump_register()) return false;
            handled = true;
            break;
        case I::jalr:
            if (!s.jump_and_link_register()) return false;
            handled = true;
            break;
        default: break;
    }

    if (auto found = binary_ops.find(id); found != binary_ops.end()) {
        const BinaryOp& op = found->second;
        output << "    ";
        if (op.check_fpu_mode) {
            for (O kind : {op.output, op.operand1, op.operand2})
                if (is_fpu_kind(kind)) generator.check_fpu_mode(fpu_register(kind, in));
        }
        if (op.check_nan) {
            for (O kind : {op.operand1, op.operand2})
                if (kind >= O::Fd && kind <= O::FtDouble)
                    generator.check_nan(fpu_register(kind, in), is_double_kind(kind));
            output << "\n    ";
        }
        generator.binary_op(op, in);
        handled = true;
    }
    if (auto found = unary_ops.find(id); found != unary_ops.end()) {
        const UnaryOp& op = found->second;
        output << "    ";
        if (op.check_fpu_mode) {
            for (O kind : {op.output, op.input})
                if (is_fpu_kind(kind)) generator.check_fpu_mode(fpu_register(kind, in));
        }
        if (op.check_nan) {
            if (op.input >= O::Fd && op.input <= O::FtDouble)
                generator.check_nan(fpu_register(op.input, in), is_double_kind(op.input));
            output << "\n    ";
        }
        generator.unary_op(op, in);
        handled = true;
    }
    if (auto found = conditional_branch_ops.find(id); found != conditional_branch_ops.end()) {
        if (!s.conditional_branch(found->second)) return false;
        handled = true;
    }
    if (auto found = store_ops.find(id); found != store_ops.end()) {
        const StoreOp& op = found->second;
        output << "    ";
        if (op.type == StoreOpType::StoreDwordFpu && is_fpu_kind(op.value))
            generator.check_fpu_mode(fpu_register(op.value, in));
        generator.store_op(op, in);
        handled = true;
    }
    if (!handled) {
        fmt::print(stderr, "Unhandled instruction: {}\n", instruction_name(id));
        return false;
    }
    if (after_call_due) {
        output << "    ";
        generator.place_label(fmt::format("after_{}", call_count));
    }
    return true;
}

bool translate_function(Generator& generator, const Context& context, std::size_t function_index, std::ostream& output,
                        StaticFunctionLists static_function_lists, bool tag_reference_relocs) {
    if (function_index >= context.functions.size()) {
        fmt::print(stderr, "No function {} to translate\n", function_index);
        return false;
    }
    const Function& function = context.functions[function_index];
    generator.function_start(function.name, function_index);

    std::vector<Instruction> instructions;
    instructions.reserve(function.words.size());
    std::set<std::uint32_t> labels;
    std::uint32_t vram = function.vram;
    for (std::uint32_t stored : function.words) {
        instructions.emplace_back(__builtin_bswap32(stored), vram);
        const Instruction& instruction = instructions.back();
        if (instruction.is_branch() || instruction.id() == I::j) labels.insert(instruction.branch_target());
        vram += 4;
    }

    std::vector<JumpTable> jump_tables;
    if (!analyze_function(context, function, instructions, jump_tables)) {
        fmt::print(stderr, "Failed to analyze {}\n", function.name);
        return false;
    }
    std::unordered_set<std::uint32_t> jump_table_loads;
    for (const JumpTable& table : jump_tables) {
        jump_table_loads.insert(table.lw_vram);
        labels.insert(table.entries.begin(), table.entries.end());
    }

    const std::vector<Reloc>* relocs =
        function.section_index < context.sections.size() ? &context.sections[function.section_index].relocs : nullptr;
    vram = function.vram;
    bool call_flag = false, skip_flag = false, skip_pending = false;
    std::uint32_t skip_count = 0;
    std::int32_t call_count = 0;
    std::size_t cursor = 0;
    auto next_label = labels.begin();
    for (std::size_t j = 0; j < instructions.size(); ++j) {
        const bool previous_call = call_flag;
        skip_flag = false;
        if (skip_pending) generator.jump_to_label(fmt::format("skip_{}", skip_count));
        // Every label that is due lands here: a sibling call's target below
        // the function and a loop head at its first instruction both belong
        // to that instruction.
        for (; next_label != labels.end() && *next_label <= vram; ++next_label)
            generator.place_label(label_name(*next_label));
        cursor = advance_cursor(relocs, cursor, vram);
        if (!translate_instruction(generator, context, function, function_index, jump_tables, jump_table_loads, j,
                                   instructions, output, false, previous_call, call_count, cursor, &call_flag,
                                   &skip_flag, tag_reference_relocs, static_function_lists)) {
            fmt::print(stderr, "Error in zoveroiling {}, clearing output file\n", function.name);
            return false;
        }
        if (skip_pending) {
            output << "    ";
            generator.place_label(fmt::format("skip_{}", skip_count));
            ++skip_count;
        }
        vram += 4;
        call_count += previous_call ? 1 : 0;
        skip_pending = skip_flag;
    }
    generator.function_end();
    return true;
}

}  // namespace N64Vantor
