#include "N64Vantor/live_generator.h"

#include <fmt/format.h>

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <optional>

#include "emitter.h"
#include "hostos/process.h"
#include "live_generator_context.h"

namespace N64Vantor {

namespace {

[[noreturn]] void syscall_without_handler(const char* mod_id, std::uint32_t vram) {
    std::printf("Mod %s reached a syscall at 0x%08X; mod code cannot make system calls\n", mod_id, vram);
    hostos::quick_exit(1);
}

// gcc drops the epilogue after a call that never returns; should that callee
// return after all, the code would run into the next function.
[[noreturn]] void ran_past_end(const char* function_name) {
    std::printf("Translated function %s ran past its last instruction\n", function_name);
    hostos::quick_exit(1);
}

}  // namespace

LiveGenerator::LiveGenerator(std::size_t function_count, const LiveGeneratorInputs& inputs_)
    : compiler(std::make_unique<emit::Emitter>()),
      inputs(inputs_),
      context(std::make_unique<LiveGeneratorContext>()) {
    context->entry_labels.resize(function_count);
    context->started.resize(function_count, false);
}

LiveGenerator::~LiveGenerator() = default;

const char* LiveGenerator::own_string(const std::string& text) {
    auto buffer = std::make_unique<char[]>(text.size() + 1);
    std::memcpy(buffer.get(), text.c_str(), text.size() + 1);
    const char* p = buffer.get();
    context->owned_strings.push_back(std::move(buffer));
    return p;
}

void LiveGenerator::emit_hook_call(std::uint64_t slot) {
    if (inputs.hook_runner == nullptr) {
        failed = true;
        return;
    }
    compiler->call_host(reinterpret_cast<const void*>(inputs.hook_runner),
                        {rdram_base(), register_context(), Loc::imm(static_cast<std::int64_t>(slot))});
}

namespace {

bool writes_gpr_zero(Operand kind, const InstructionContext& in) {
    return (kind == Operand::Rd && in.rd == 0) || (kind == Operand::Rs && in.rs == 0) ||
           (kind == Operand::Rt && in.rt == 0);
}

// R0 <- a op b; b may already be R0 (the relocated low half), so an
// operation that commutes is applied the other way round then.
template <typename Op>
void into_r0(emit::Emitter& e, const Loc& a, const Loc& b, Width width, Op op) {
    if (b.kind == Loc::Kind::Register && b.reg == Reg::R0) {
        op(Reg::R0, a, width);
    } else {
        e.mov(Reg::R0, a);
        op(Reg::R0, b, width);
    }
}

}  // namespace

void add_into_r0(emit::Emitter& e, const Loc& a, const Loc& b, Width width) {
    into_r0(e, a, b, width, [&](Reg d, const Loc& s, Width w) { e.add(d, s, w); });
}

Loc memory_operand(emit::Emitter& e, const Loc& base, const Loc& offset, std::int64_t swizzle) {
    if (base.kind == Loc::Kind::Register && offset.kind == Loc::Kind::Constant) {
        if (swizzle == 0) {
            Loc at = Loc::indexed(Reg::S0, base.reg);
            at.disp = static_cast<std::int32_t>(offset.value);
            return at;
        }
        e.mov(Reg::R0, Loc::address(base.reg, static_cast<std::int32_t>(offset.value)));
    } else {
        add_into_r0(e, base, offset);
    }
    if (swizzle != 0) {
        e.xor_(Reg::R0, Loc::imm(swizzle));
    }
    return Loc::indexed(Reg::S0, Reg::R0);
}

namespace {

std::int32_t rint_float_to_s32(float v) { return static_cast<std::int32_t>(lrintf(v)); }
std::int32_t rint_double_to_s32(double v) { return static_cast<std::int32_t>(lrint(v)); }
std::int64_t rint_float_to_s64(float v) { return llrintf(v); }
std::int64_t rint_double_to_s64(double v) { return llrint(v); }
std::int32_t round_float_to_s32(float v) { return static_cast<std::int32_t>(lroundf(v)); }
std::int32_t round_double_to_s32(double v) { return static_cast<std::int32_t>(lround(v)); }
std::int64_t round_float_to_s64(float v) { return llroundf(v); }
std::int64_t round_double_to_s64(double v) { return llround(v); }
std::int32_t ceil_float_to_s32(float v) { return static_cast<std::int32_t>(ceilf(v)); }
std::int32_t ceil_double_to_s32(double v) { return static_cast<std::int32_t>(ceil(v)); }
std::int64_t ceil_float_to_s64(float v) { return static_cast<std::int64_t>(ceilf(v)); }
std::int64_t ceil_double_to_s64(double v) { return static_cast<std::int64_t>(ceil(v)); }
std::int32_t floor_float_to_s32(float v) { return static_cast<std::int32_t>(floorf(v)); }
std::int32_t floor_double_to_s32(double v) { return static_cast<std::int32_t>(floor(v)); }
std::int64_t floor_float_to_s64(float v) { return static_cast<std::int64_t>(floorf(v)); }
std::int64_t floor_double_to_s64(double v) { return static_cast<std::int64_t>(floor(v)); }

struct ConversionHelper {
    const void* function;
    bool from_double;
    bool to_long;
};

std::optional<ConversionHelper> conversion_helper(UnaryOpType type) {
    auto f = [](auto* fn, bool d, bool l) { return ConversionHelper{reinterpret_cast<const void*>(fn), d, l}; };
    switch (type) {
        case UnaryOpType::ConvertWFromS: return f(&rint_float_to_s32, false, false);
        case UnaryOpType::ConvertWFromD: return f(&rint_double_to_s32, true, false);
        case UnaryOpType::ConvertLFromS: return f(&rint_float_to_s64, false, true);
        case UnaryOpType::ConvertLFromD: return f(&rint_double_to_s64, true, true);
        case UnaryOpType::RoundWFromS: return f(&round_float_to_s32, false, false);
        case UnaryOpType::RoundWFromD: return f(&round_double_to_s32, true, false);
        case UnaryOpType::RoundLFromS: return f(&round_float_to_s64, false, true);
        case UnaryOpType::RoundLFromD: return f(&round_double_to_s64, true, true);
        case UnaryOpType::CeilWFromS: return f(&ceil_float_to_s32, false, false);
        case UnaryOpType::CeilWFromD: return f(&ceil_double_to_s32, true, false);
        case UnaryOpType::CeilLFromS: return f(&ceil_float_to_s64, false, true);
        case UnaryOpType::CeilLFromD: return f(&ceil_double_to_s64, true, true);
        case UnaryOpType::FloorWFromS: return f(&floor_float_to_s32, false, false);
        case UnaryOpType::FloorWFromD: return f(&floor_double_to_s32, true, false);
        case UnaryOpType::FloorLFromS: return f(&floor_float_to_s64, false, true);
        case UnaryOpType::FloorLFromD: return f(&floor_double_to_s64, true, true);
        default: return std::nullopt;
    }
}

bool is_load(BinaryOpType type) { return type >= BinaryOpType::LoadDword && type <= BinaryOpType::LoadWordRight; }

// Operations that take a Context without reading it are replayed with this
// one. switch_begin reads its Context when the function ends, so that one
// must live until then (translate_function's does).
const Context& unread_context() {
    static const Context none;
    return none;
}

}  // namespace

// dst <- the relocated address of the instruction, read when the code runs
// from the table of section load addresses. Only sections with a load
// address qualify: an import or an event has none.
bool LiveGenerator::relocated_address(const InstructionContext& in, Reg dst) {
    std::uint64_t s = in.reloc_section_index;
    const std::uint32_t* table = in.reloc_tag_as_reference ? inputs.reference_section_addresses : inputs.section_addresses;
    if (table == nullptr || s >= SectionEvent ||
        (in.reloc_tag_as_reference && s >= inputs.reference_section_count)) {
        return false;
    }
    if (!in.reloc_tag_as_reference && !inputs.section_index_map.empty()) {
        if (s >= inputs.section_index_map.size()) {
            return false;
        }
        s = inputs.section_index_map[s] & 0xFFFF;
    }
    compiler->mov(dst, Loc::pointer(&table[s]));
    compiler->mov(dst, Loc::mem(dst, 0), Width::W32);
    if (in.reloc_target_section_offset != 0) {
        compiler->add(dst, Loc::imm(in.reloc_target_section_offset));
    }
    return true;
}

void LiveGenerator::binary_op(const BinaryOp& op, const InstructionContext& in) {
    if (defer(*context, [this, op, in] { binary_op(op, in); })) {
        mark(*context, LiveGeneratorContext::OpKind::Data);
        note_operand(*context, op.operand1, in, false);
        note_operand(*context, op.operand2, in, false);
        note_operand(*context, op.output, in, true);
        if (op.type >= BinaryOpType::LoadDwordLeft && op.type <= BinaryOpType::LoadWordRight) {
            note_operand(*context, op.output, in, false);  // merged into
        }
        return;
    }
    emit::Emitter& e = *compiler;
    if (writes_gpr_zero(op.output, in)) {
        return;
    }
    OddWordFence fence(e, *context, in, {{op.operand1, false}, {op.operand2, false}, {op.output, true}});
    bool out_word = is_word_fpr(op.output);
    if (is_word_fpr(op.operand1) || is_word_fpr(op.operand2) || (out_word && op.type != BinaryOpType::LoadWord)) {
        failed = true;
        return;
    }
    std::optional<Loc> out = resolve_operand(e, *context, op.output, in, Reg::R1);
    std::optional<Loc> a = resolve_operand(e, *context, op.operand1, in, Reg::R2);
    std::optional<Loc> b = resolve_operand(e, *context, op.operand2, in, Reg::R2);
    if (!out || !a || !b) {
        failed = true;
        return;
    }
    if (in.reloc_type != 0) {
        bool relocatable = op.type == BinaryOpType::Add32 || op.type == BinaryOpType::Add64 || is_load(op.type);
        if (in.reloc_type != 6 || b->kind != Loc::Kind::Constant || !relocatable ||
            !relocated_address(in, Reg::R0)) {
            failed = true;
            return;
        }
        e.extend(Reg::R0, Reg::R0, 2, true);
        b = Loc::r(Reg::R0);
    }
    using U = UnaryOpType;
    if ((op.modifier1 != U::None && op.modifier1 != U::ToU32 && op.modifier1 != U::ToS64 && op.modifier1 != U::ToU64) ||
        (op.modifier2 != U::None && op.modifier2 != U::ToS64 && op.modifier2 != U::ToU64 && op.modifier2 != U::Mask5 &&
         op.modifier2 != U::Mask6)) {
        failed = true;
        return;
    }
    bool is_signed = op.modifier1 == U::ToS64;
    // A result goes straight into the output's host register when it has one
    // that the second operand does not occupy; else through R0.
    auto target = [&]() {
        bool in_register = out->kind == Loc::Kind::Register;
        bool b_there = b->kind == Loc::Kind::Register && in_register && b->reg == out->reg;
        return in_register && !b_there ? out->reg : Reg::R0;
    };
    auto deliver = [&](Reg d) {
        if (out->kind != Loc::Kind::Register || out->reg != d) {
            put(e, *out, Loc::r(d));
        }
    };
    // Operations with both operands known (gcc's li and move forms on $zero)
    // leave a constant.
    auto fold = [&](std::int64_t (*fn)(std::int64_t, std::int64_t)) {
        if (a->kind != Loc::Kind::Constant || b->kind != Loc::Kind::Constant) {
            return false;
        }
        put(e, *out, Loc::imm(fn(a->value, b->value)));
        return true;
    };
    // d <- a op b for an operation that may take its operands either way round.
    auto commutative = [&](auto fn, Width width, bool sign_extend) {
        // b may be R0 (the relocated low half) or the output's register.
        bool b_in_r0 = b->kind == Loc::Kind::Register && b->reg == Reg::R0;
        if (b_in_r0 || (b->kind == Loc::Kind::Register && out->kind == Loc::Kind::Register && b->reg == out->reg)) {
            std::swap(a, b);
        }
        if (b->kind == Loc::Kind::Constant && b->value == 0) {
            // gcc's move: a copy, sign-extended for the 32-bit forms.
            if (!sign_extend) {
                put(e, *out, *a);
                return;
            }
            Reg d = out->kind == Loc::Kind::Register ? out->reg : Reg::R0;
            e.mov(d, *a, Width::W32);
            deliver(d);
            return;
        }
        Reg d = target();
        e.mov(d, *a);
        fn(d, *b, width);
        if (sign_extend) {
            e.sign_extend32(d, d);
        }
        deliver(d);
    };
    auto subtract = [&](Width width, bool sign_extend) {
        Reg d = target();
        e.mov(d, *a);
        e.sub(d, *b, width);
        if (sign_extend) {
            e.sign_extend32(d, d);
        }
        deliver(d);
    };
    auto add_op = [&](Reg d, const Loc& src, Width w) { e.add(d, src, w); };
    auto compare = [&](Cond s, Cond u) {
        Reg d = out->kind == Loc::Kind::Register ? out->reg : Reg::R0;
        e.set_compare(is_signed ? s : u, *a, *b, d);
        deliver(d);
    };
    auto floating = [&](emit::FloatOp f, bool d) { e.float_arith(f, d, *out, *a, *b); };
    auto relation = [&](emit::FloatRelation r, bool d) {
        e.float_compare(r, d, *a, *b, Reg::R0);
        put(e, *out, Loc::r(Reg::R0));
    };
    auto bitwise = [&](auto fn) { commutative(fn, Width::W64, false); };
    auto shift32 = [&](emit::Shift kind) {
        Reg d = target();
        e.mov(d, *a);
        e.shift(d, kind, *b, Width::W32);
        e.sign_extend32(d, d);
        deliver(d);
    };
    auto shift64 = [&](emit::Shift kind) {
        Reg d = target();
        e.mov(d, *a);
        e.shift(d, kind, *b);
        deliver(d);
    };
    // Loads land in the output's register when it is a GPR held in one.
    Reg load_target = out->kind == Loc::Kind::Register && !out_word ? out->reg : Reg::R0;
    auto load = [&](unsigned bytes, bool sign, std::int64_t swizzle) {
        Loc at = memory_operand(e, *a, *b, swizzle);
        e.load_memory(load_target, at, bytes, sign);
    };
    using emit::FloatOp;
    using emit::FloatRelation;
    using emit::Shift;
    switch (op.type) {
        case BinaryOpType::Add32:
            if (!fold([](std::int64_t x, std::int64_t y) -> std::int64_t {
                    return static_cast<std::int32_t>(static_cast<std::uint32_t>(x) + static_cast<std::uint32_t>(y));
                })) {
                commutative(add_op, Width::W32, true);
            }
            break;
        case BinaryOpType::Sub32:
            if (!fold([](std::int64_t x, std::int64_t y) -> std::int64_t {
                    return static_cast<std::int32_t>(static_cast<std::uint32_t>(x) - static_cast<std::uint32_t>(y));
                })) {
                subtract(Width::W32, true);
            }
            break;
        case BinaryOpType::Add64:
            if (!fold([](std::int64_t x, std::int64_t y) -> std::int64_t {
                    return static_cast<std::int64_t>(static_cast<std::uint64_t>(x) + static_cast<std::uint64_t>(y));
                })) {
                commutative(add_op, Width::W64, false);
            }
            break;
        case BinaryOpType::Sub64:
            if (!fold([](std::int64_t x, std::int64_t y) -> std::int64_t {
                    return static_cast<std::int64_t>(static_cast<std::uint64_t>(x) - static_cast<std::uint64_t>(y));
                })) {
                subtract(Width::W64, false);
            }
            break;
        case BinaryOpType::AddFloat: floating(FloatOp::Add, false); break;
        case BinaryOpType::SubFloat: floating(FloatOp::Sub, false); break;
        case BinaryOpType::MulFloat: floating(FloatOp::Mul, false); break;
        case BinaryOpType::DivFloat: floating(FloatOp::Div, false); break;
        case BinaryOpType::AddDouble: floating(FloatOp::Add, true); break;
        case BinaryOpType::SubDouble: floating(FloatOp::Sub, true); break;
        case BinaryOpType::MulDouble: floating(FloatOp::Mul, true); break;
        case BinaryOpType::DivDouble: floating(FloatOp::Div, true); break;
        case BinaryOpType::And64:
            if (!fold([](std::int64_t x, std::int64_t y) { return x & y; })) {
                // And with 0 is 0 whatever the other side: not a skippable operand.
                if (b->kind == Loc::Kind::Constant && b->value == 0) {
                    put(e, *out, Loc::imm(0));
                } else {
                    bitwise([&](Reg d, const Loc& s, Width w) { e.and_(d, s, w); });
                }
            }
            break;
        case BinaryOpType::Or64:
            if (!fold([](std::int64_t x, std::int64_t y) { return x | y; })) {
                bitwise([&](Reg d, const Loc& s, Width w) { e.or_(d, s, w); });
            }
            break;
        case BinaryOpType::Xor64:
            if (!fold([](std::int64_t x, std::int64_t y) { return x ^ y; })) {
                bitwise([&](Reg d, const Loc& s, Width w) { e.xor_(d, s, w); });
            }
            break;
        case BinaryOpType::Nor64: {
            if (fold([](std::int64_t x, std::int64_t y) { return ~(x | y); })) {
                break;
            }
            if (b->kind == Loc::Kind::Register && out->kind == Loc::Kind::Register && b->reg == out->reg) {
                std::swap(a, b);
            }
            Reg d = target();
            e.mov(d, *a);
            e.or_(d, *b);
            e.xor_(d, Loc::imm(-1));
            deliver(d);
            break;
        }
        case BinaryOpType::Sll32: shift32(Shift::Left); break;
        case BinaryOpType::Srl32: shift32(Shift::RightLogical); break;
        case BinaryOpType::Sra32:
            // The 64-bit value is shifted, so bits above 31 of a non-canonical
            // slot reach the result as they do on the hardware.
            e.mov(Reg::R1, *b);
            e.and_(Reg::R1, Loc::imm(31), Width::W32);
            e.mov(Reg::R0, *a);
            e.shift(Reg::R0, Shift::RightArithmetic, Loc::r(Reg::R1));
            e.sign_extend32(Reg::R0, Reg::R0);
            put(e, *out, Loc::r(Reg::R0));
            break;
        case BinaryOpType::Sll64: shift64(Shift::Left); break;
        case BinaryOpType::Srl64: shift64(Shift::RightLogical); break;
        case BinaryOpType::Sra64: shift64(Shift::RightArithmetic); break;
        case BinaryOpType::Equal: compare(Cond::Equal, Cond::Equal); break;
        case BinaryOpType::NotEqual: compare(Cond::NotEqual, Cond::NotEqual); break;
        case BinaryOpType::Less: compare(Cond::LessS, Cond::LessU); break;
        case BinaryOpType::LessEq: compare(Cond::LessEqS, Cond::LessEqU); break;
        case BinaryOpType::Greater: compare(Cond::GreaterS, Cond::GreaterU); break;
        case BinaryOpType::GreaterEq: compare(Cond::GreaterEqS, Cond::GreaterEqU); break;
        case BinaryOpType::EqualFloat: relation(FloatRelation::Equal, false); break;
        case BinaryOpType::LessFloat: relation(FloatRelation::Less, false); break;
        case BinaryOpType::LessEqFloat: relation(FloatRelation::LessEq, false); break;
        case BinaryOpType::UnorderedFloat: relation(FloatRelation::Unordered, false); break;
        case BinaryOpType::UnorderedEqualFloat: relation(FloatRelation::UnorderedEqual, false); break;
        case BinaryOpType::UnorderedLessFloat: relation(FloatRelation::UnorderedLess, false); break;
        case BinaryOpType::UnorderedLessEqFloat: relation(FloatRelation::UnorderedLessEq, false); break;
        case BinaryOpType::EqualDouble: relation(FloatRelation::Equal, true); break;
        case BinaryOpType::LessDouble: relation(FloatRelation::Less, true); break;
        case BinaryOpType::LessEqDouble: relation(FloatRelation::LessEq, true); break;
        case BinaryOpType::UnorderedDouble: relation(FloatRelation::Unordered, true); break;
        case BinaryOpType::UnorderedEqualDouble: relation(FloatRelation::UnorderedEqual, true); break;
        case BinaryOpType::UnorderedLessDouble: relation(FloatRelation::UnorderedLess, true); break;
        case BinaryOpType::UnorderedLessEqDouble: relation(FloatRelation::UnorderedLessEq, true); break;
        case BinaryOpType::LoadDword:
            load(8, false, 0);
            e.rotate_left32(load_target);
            deliver(load_target);
            break;
        case BinaryOpType::LoadWord:
            if (out->kind == Loc::Kind::Vector) {
                e.float_load_word(*out, memory_operand(e, *a, *b, 0));
                break;
            }
            load(4, true, 0);
            if (load_target == Reg::R0) {
                put(e, *out, Loc::r(Reg::R0), out_word ? Width::W32 : Width::W64);
            }
            break;
        case BinaryOpType::LoadWordU: load(4, false, 0); deliver(load_target); break;
        case BinaryOpType::LoadHalf: load(2, true, 2); deliver(load_target); break;
        case BinaryOpType::LoadHalfU: load(2, false, 2); deliver(load_target); break;
        case BinaryOpType::LoadByte: load(1, true, 3); deliver(load_target); break;
        case BinaryOpType::LoadByteU: load(1, false, 3); deliver(load_target); break;
        case BinaryOpType::LoadWordLeft:
        case BinaryOpType::LoadWordRight:
        case BinaryOpType::LoadDwordLeft:
        case BinaryOpType::LoadDwordRight: {
            bool dword = op.type == BinaryOpType::LoadDwordLeft || op.type == BinaryOpType::LoadDwordRight;
            bool left = op.type == BinaryOpType::LoadWordLeft || op.type == BinaryOpType::LoadDwordLeft;
            std::int64_t k = dword ? 7 : 3;
            add_into_r0(e, *a, *b);
            e.mov(Reg::R1, Loc::r(Reg::R0));
            e.and_(Reg::R1, Loc::imm(k));
            e.and_(Reg::R0, Loc::imm(~k));
            if (dword) {
                e.load_memory(Reg::R0, Loc::indexed(Reg::S0, Reg::R0), 8, false);
                e.rotate_left32(Reg::R0);
            } else {
                e.load_memory(Reg::R0, Loc::indexed(Reg::S0, Reg::R0), 4, true);
            }
            if (!left) {
                e.xor_(Reg::R1, Loc::imm(k));  // k - R1 for R1 in 0..k
            }
            e.shift(Reg::R1, Shift::Left, Loc::imm(3));
            Shift direction = left ? Shift::Left : Shift::RightLogical;
            if (dword) {
                e.mov(Reg::R2, Loc::imm(-1));
                e.shift(Reg::R2, direction, Loc::r(Reg::R1));
            } else {
                e.mov(Reg::R2, Loc::imm(0xFFFFFFFF));
                e.shift(Reg::R2, direction, Loc::r(Reg::R1), Width::W32);
                e.sign_extend32(Reg::R2, Reg::R2);
            }
            e.shift(Reg::R0, direction, Loc::r(Reg::R1));
            if (left && !dword) {
                e.sign_extend32(Reg::R0, Reg::R0);
            }
            e.and_(Reg::R0, Loc::r(Reg::R2));
            e.xor_(Reg::R2, Loc::imm(-1));
            e.and_(Reg::R2, *out);
            e.or_(Reg::R2, Loc::r(Reg::R0));
            put(e, *out, Loc::r(Reg::R2));
            break;
        }
        case BinaryOpType::False: put(e, *out, Loc::imm(0)); break;
        default: failed = true; break;
    }
}

void LiveGenerator::unary_op(const UnaryOp& op, const InstructionContext& in) {
    if (defer(*context, [this, op, in] { unary_op(op, in); })) {
        mark(*context, LiveGeneratorContext::OpKind::Data);
        note_operand(*context, op.input, in, false);
        note_operand(*context, op.output, in, true);
        if (conversion_helper(op.type)) {
            note_exit(*context);
        }
        return;
    }
    emit::Emitter& e = *compiler;
    if (writes_gpr_zero(op.output, in)) {
        return;
    }
    OddWordFence fence(e, *context, in, {{op.input, false}, {op.output, true}});
    bool out_word = is_word_fpr(op.output);
    bool in_word = is_word_fpr(op.input);
    if (out_word && in_word) {
        failed = true;
        return;
    }
    std::optional<ConversionHelper> helper = conversion_helper(op.type);
    std::optional<Loc> v = resolve_operand(e, *context, op.input, in, Reg::R2);
    // A helper call loses the scratch registers, so its destination is
    // resolved after the call.
    std::optional<Loc> out = helper ? Loc::imm(0) : resolve_operand(e, *context, op.output, in, Reg::R2);
    if (!out || !v) {
        failed = true;
        return;
    }
    if (in.reloc_type != 0) {
        if (op.type != UnaryOpType::Lui || op.input != Operand::ImmU16 || in.reloc_type != 5 ||
            !relocated_address(in, Reg::R0)) {
            failed = true;
            return;
        }
        // The low half is added sign-extended later, so the upper half
        // carries one more when it is negative.
        e.extend(Reg::R1, Reg::R0, 2, true);
        e.sub(Reg::R0, Loc::r(Reg::R1));
        put(e, *out, Loc::r(Reg::R0));
        return;
    }
    using emit::FloatOp;
    auto sign_bit = [&](bool d, bool negate) {
        e.mov(Reg::R0, *v);
        if (d) {
            negate ? e.xor_(Reg::R0, Loc::imm(INT64_MIN)) : e.and_(Reg::R0, Loc::imm(INT64_MAX));
        } else {
            negate ? e.xor_(Reg::R0, Loc::imm(INT32_MIN), Width::W32)
                   : e.and_(Reg::R0, Loc::imm(INT32_MAX), Width::W32);
        }
        put(e, *out, Loc::r(Reg::R0), d ? Width::W64 : Width::W32);
    };
    switch (op.type) {
        case UnaryOpType::None:
            // A word register holds 32 bits; a GPR receives them sign-extended.
            e.mov(Reg::R0, *v, in_word || out_word ? Width::W32 : Width::W64);
            put(e, *out, Loc::r(Reg::R0), out_word ? Width::W32 : Width::W64);
            break;
        case UnaryOpType::ToS32:
        case UnaryOpType::ToInt32:
            e.mov(Reg::R0, *v, Width::W32);
            put(e, *out, Loc::r(Reg::R0));
            break;
        case UnaryOpType::Lui:
            if (v->kind != Loc::Kind::Constant) {
                failed = true;
                return;
            }
            put(e, *out, Loc::imm(static_cast<std::int32_t>(static_cast<std::uint32_t>(v->value) << 16)));
            break;
        case UnaryOpType::NegateFloat: sign_bit(false, true); break;
        case UnaryOpType::NegateDouble: sign_bit(true, true); break;
        case UnaryOpType::AbsFloat: sign_bit(false, false); break;
        case UnaryOpType::AbsDouble: sign_bit(true, false); break;
        case UnaryOpType::SqrtFloat: e.float_arith(FloatOp::Sqrt, false, *out, *v, *v); break;
        case UnaryOpType::SqrtDouble: e.float_arith(FloatOp::Sqrt, true, *out, *v, *v); break;
        case UnaryOpType::ConvertSFromW: e.int_to_float(*out, *v, Width::W32, false); break;
        case UnaryOpType::ConvertDFromW: e.int_to_float(*out, *v, Width::W32, true); break;
        case UnaryOpType::ConvertSFromL: e.int_to_float(*out, *v, Width::W64, false); break;
        case UnaryOpType::ConvertDFromL: e.int_to_float(*out, *v, Width::W64, true); break;
        case UnaryOpType::ConvertDFromS: e.float_to_float(*out, *v, false); break;
        case UnaryOpType::ConvertSFromD: e.float_to_float(*out, *v, true); break;
        case UnaryOpType::TruncateWFromS:
        case UnaryOpType::TruncateWFromD:
        case UnaryOpType::TruncateLFromS:
        case UnaryOpType::TruncateLFromD: {
            bool d = op.type == UnaryOpType::TruncateWFromD || op.type == UnaryOpType::TruncateLFromD;
            bool l = op.type == UnaryOpType::TruncateLFromS || op.type == UnaryOpType::TruncateLFromD;
            e.float_to_int_truncate(Reg::R0, *v, d, l ? Width::W64 : Width::W32);
            put(e, *out, Loc::r(Reg::R0), l ? Width::W64 : Width::W32);
            break;
        }
        default:
            if (!helper) {
                failed = true;
                return;
            }
            // The helper may change C1-C3.
            spill(e, *context);
            e.call_host_float(helper->function, *v, helper->from_double);
            reload(e, *context);
            out = resolve_operand(e, *context, op.output, in, Reg::R2);
            if (!out) {
                failed = true;
                return;
            }
            put(e, *out, Loc::r(Reg::R0), helper->to_long ? Width::W64 : Width::W32);
            break;
    }
}

void LiveGenerator::store_op(const StoreOp& op, const InstructionContext& in) {
    if (defer(*context, [this, op, in] { store_op(op, in); })) {
        mark(*context, LiveGeneratorContext::OpKind::Data);
        note_gpr(*context, in.rs, false);
        note_operand(*context, op.value, in, false);
        return;
    }
    emit::Emitter& e = *compiler;
    OddWordFence fence(e, *context, in, {{op.value, false}});
    std::optional<Loc> v = resolve_operand(e, *context, op.value, in, Reg::R1);
    if (!v) {
        failed = true;
        return;
    }
    const Loc base = gpr(*context, in.rs);
    Loc offset = Loc::imm(static_cast<std::int16_t>(in.imm16));
    if (in.reloc_type == 6 && relocated_address(in, Reg::R0)) {
        e.extend(Reg::R0, Reg::R0, 2, true);
        offset = Loc::r(Reg::R0);
    } else if (in.reloc_type != 0) {
        failed = true;
        return;
    }
    // A value held in a register is stored from there.
    auto store_low = [&](std::int64_t swizzle, unsigned bytes) {
        Reg value = Reg::R2;
        if (v->kind == Loc::Kind::Register) {
            value = v->reg;
        } else {
            e.mov(Reg::R2, *v, Width::W32);
        }
        e.store_memory(memory_operand(e, base, offset, swizzle), value, bytes);
    };
    Loc at = Loc::indexed(Reg::S0, Reg::R0);
    switch (op.type) {
        case StoreOpType::StoreDword:
        case StoreOpType::StoreDwordFpu:
            e.mov(Reg::R2, *v);
            e.rotate_left32(Reg::R2);
            e.store_memory(memory_operand(e, base, offset, 0), Reg::R2, 8);
            break;
        case StoreOpType::StoreWord: store_low(0, 4); break;
        case StoreOpType::StoreWordFpu:
            if (v->kind == Loc::Kind::Vector) {
                e.float_store_word(memory_operand(e, base, offset, 0), *v);
            } else {
                store_low(0, 4);
            }
            break;
        case StoreOpType::StoreHalf: store_low(2, 2); break;
        case StoreOpType::StoreByte: store_low(3, 1); break;
        case StoreOpType::StoreWordLeft:
        case StoreOpType::StoreWordRight:
        case StoreOpType::StoreDwordLeft:
        case StoreOpType::StoreDwordRight: {
            bool dword = op.type == StoreOpType::StoreDwordLeft || op.type == StoreOpType::StoreDwordRight;
            bool left = op.type == StoreOpType::StoreWordLeft || op.type == StoreOpType::StoreDwordLeft;
            std::int64_t k = dword ? 7 : 3;
            add_into_r0(e, base, offset);
            e.mov(Reg::R3, *v);  // before R1 changes: it may address an odd word
            e.mov(Reg::R1, Loc::r(Reg::R0));
            e.and_(Reg::R1, Loc::imm(k));
            e.and_(Reg::R0, Loc::imm(~k));
            if (dword) {
                e.load_memory(Reg::R2, at, 8, false);
                e.rotate_left32(Reg::R2);
            } else {
                e.load_memory(Reg::R2, at, 4, true);
            }
            if (!left) {
                e.xor_(Reg::R1, Loc::imm(k));
            }
            e.shift(Reg::R1, emit::Shift::Left, Loc::imm(3));
            emit::Shift direction = left ? emit::Shift::RightLogical : emit::Shift::Left;
            e.shift(Reg::R3, direction, Loc::r(Reg::R1));
            e.shifted_ones(Reg::R1, direction, dword ? Width::W64 : Width::W32);
            e.and_(Reg::R3, Loc::r(Reg::R1));
            e.xor_(Reg::R1, Loc::imm(-1));
            e.and_(Reg::R2, Loc::r(Reg::R1));
            e.or_(Reg::R3, Loc::r(Reg::R2));
            if (dword) {
                e.rotate_left32(Reg::R3);
                e.store_memory(at, Reg::R3, 8);
            } else {
                e.store_memory(at, Reg::R3, 4);
            }
            break;
        }
    }
}

void LiveGenerator::mul_div(InstrId id, int rs, int rt) {
    if (defer(*context, [this, id, rs, rt] { mul_div(id, rs, rt); })) {
        mark(*context, LiveGeneratorContext::OpKind::Data);
        note_gpr(*context, rs, false);
        note_gpr(*context, rt, false);
        context->uses_hi_lo = true;
        return;
    }
    emit::Emitter& e = *compiler;
    switch (id) {
        case InstrId::mult:
        case InstrId::multu:
            if (id == InstrId::mult) {
                e.mov(Reg::R0, gpr(*context, rs), Width::W32);
                e.mov(Reg::R1, gpr(*context, rt), Width::W32);
            } else {
                e.mov_zero_extend32(Reg::R0, gpr(*context, rs));
                e.mov_zero_extend32(Reg::R1, gpr(*context, rt));
            }
            e.multiply_low(Reg::R0, Loc::r(Reg::R1));
            e.sign_extend32(Reg::S4, Reg::R0);
            e.mov(Reg::S3, Loc::r(Reg::R0));
            e.shift(Reg::S3, emit::Shift::RightArithmetic, Loc::imm(32));
            return;
        case InstrId::dmult:
        case InstrId::dmultu:
            e.mov(Reg::R0, gpr(*context, rs));
            e.mov(Reg::R1, gpr(*context, rt));
            e.multiply_wide(id == InstrId::dmult);
            e.mov(Reg::S3, Loc::r(Reg::R1));
            e.mov(Reg::S4, Loc::r(Reg::R0));
            return;
        case InstrId::div:
        case InstrId::divu:
        case InstrId::ddiv:
        case InstrId::ddivu: break;
        default: return;
    }
    bool wide = id == InstrId::ddiv || id == InstrId::ddivu;
    bool is_signed = id == InstrId::div || id == InstrId::ddiv;
    if (wide) {
        e.mov(Reg::R0, gpr(*context, rs));
        e.mov(Reg::R1, gpr(*context, rt));
    } else if (is_signed) {
        e.mov(Reg::R0, gpr(*context, rs), Width::W32);
        e.mov(Reg::R1, gpr(*context, rt), Width::W32);
    } else {
        e.mov_zero_extend32(Reg::R0, gpr(*context, rs));
        e.mov_zero_extend32(Reg::R1, gpr(*context, rt));
    }
    Label by_zero = e.new_label(), done = e.new_label();
    if (id == InstrId::ddiv) {
        // -2^63 / -1 overflows on the host; dividing by 1 gives the same
        // quotient with remainder 0.
        Label fine = e.new_label();
        e.cmp_jump(Cond::NotEqual, Loc::r(Reg::R1), Loc::imm(-1), fine);
        e.cmp_jump(Cond::NotEqual, Loc::r(Reg::R0), Loc::imm(INT64_MIN), fine);
        e.mov(Reg::R1, Loc::imm(1));
        e.bind(fine);
    }
    e.cmp_jump(Cond::Equal, Loc::r(Reg::R1), Loc::imm(0), by_zero);
    e.divide(is_signed);
    if (wide) {
        e.mov(Reg::S3, Loc::r(Reg::R1));
        e.mov(Reg::S4, Loc::r(Reg::R0));
    } else {
        e.sign_extend32(Reg::S3, Reg::R1);
        e.sign_extend32(Reg::S4, Reg::R0);
    }
    e.jump(done);
    e.bind(by_zero);
    if (wide) {
        e.mov(Reg::S3, Loc::r(Reg::R0));
    } else {
        e.sign_extend32(Reg::S3, Reg::R0);
    }
    if (is_signed) {
        // -1 for a dividend that is not negative, +1 for a negative one.
        e.mov(Reg::S4, Loc::r(Reg::R0));
        e.xor_(Reg::S4, Loc::imm(-1));
        e.shift(Reg::S4, emit::Shift::RightArithmetic, Loc::imm(63));
        e.or_(Reg::S4, Loc::imm(1));
    } else {
        e.mov(Reg::S4, Loc::imm(-1));
    }
    e.bind(done);
}

namespace {

std::optional<Cond> branch_condition(emit::Emitter& e, const LiveGeneratorContext& c, const ConditionalBranchOp& op,
                                     const InstructionContext& in, std::optional<Loc>& a, std::optional<Loc>& b);
Label goto_label(emit::Emitter& e, LiveGeneratorContext& c, const std::string& label_name);
Cond opposite(Cond cond);

// A jump whose label follows right behind one instruction's data operations
// skips code that nothing reaches: the straight copy of a call's delay slot
// behind the jump to "after_{}". The placing of the label, or 0.
std::size_t jump_over_dead_copy(const std::vector<LiveGeneratorContext::OpInfo>& info, std::size_t i) {
    using K = LiveGeneratorContext::OpKind;
    const std::size_t n = info.size();
    if (info[i].kind != K::Goto || i + 1 >= n || info[i + 1].kind != K::Instruction) {
        return 0;
    }
    std::size_t k = i + 2;
    while (k < n && info[k].kind == K::Data) {
        ++k;
    }
    return k < n && info[k].kind == K::Label && info[k].label == info[i].label ? k : 0;
}

struct FusableBranch {
    std::size_t past = 0;  // 0: not fusable; else the first operation after the straight copy
    std::size_t slot_first = 0, slot_past = 0;  // the nested copy's data operations
    std::size_t jump = 0;  // its jump to the target
    bool likely = false;   // past is then the placing of the skip label
};

// A branch-likely not taken jumps over its block to a jump over the straight
// copy of its slot; it can go to the end of that copy at once. Its held-back
// form: branch_begin; the slot's comment and data operations; the jump to
// the label; branch_end; the jump to "skip_{}"; the straight copy with no
// label in front of it; the placing of "skip_{}".
FusableBranch fusable_likely(const std::vector<LiveGeneratorContext::OpInfo>& info, std::size_t i) {
    using K = LiveGeneratorContext::OpKind;
    const std::size_t n = info.size();
    auto is = [&](std::size_t k, K kind) { return k < n && info[k].kind == kind; };
    FusableBranch fused;
    std::size_t k = i + 1;
    if (!is(k++, K::Instruction)) {
        return {};
    }
    fused.slot_first = k;
    while (is(k, K::Data)) {
        ++k;
    }
    fused.slot_past = k;
    fused.jump = k;
    if (!is(k++, K::Goto) || !is(k++, K::BranchEnd) || !is(k, K::Goto)) {
        return {};
    }
    const std::string& skip = info[k++].label;
    if (skip.rfind("skip_", 0) != 0 || !is(k++, K::Instruction)) {
        return {};
    }
    for (std::size_t m = fused.slot_first; m < fused.slot_past; ++m, ++k) {
        if (!is(k, K::Data)) {
            return {};
        }
    }
    if (!is(k, K::Label) || info[k].label != skip) {
        return {};
    }
    fused.past = k;
    fused.likely = true;
    return fused;
}

// A conditional branch inside the function whose delay slot leaves the
// branch's operands alone can test its condition after the slot and jump
// once, instead of jumping over a block that holds the slot and a jump. Its
// held-back form is: branch_begin; the slot's comment and data operations;
// the jump to the label; branch_end; then the slot once more (its straight
// copy), with no label in front of it that something else could jump to.
FusableBranch fusable_branch(const std::vector<LiveGeneratorContext::OpInfo>& info,
                             const std::vector<std::pair<ConditionalBranchOp, InstructionContext>>& branches,
                             std::size_t i) {
    using K = LiveGeneratorContext::OpKind;
    const std::size_t n = info.size();
    auto is = [&](std::size_t k, K kind) { return k < n && info[k].kind == kind; };
    if (!is(i, K::BranchBegin)) {
        return {};
    }
    const auto& [op, in] = branches[info[i].branch];
    if (op.link) {
        return {};
    }
    if (op.likely) {
        return fusable_likely(info, i);
    }
    std::uint64_t operands = 0;
    bool reads_condition = false;
    for (Operand kind : {op.operand1, op.operand2}) {
        switch (kind) {
            case Operand::Rs: operands |= std::uint64_t{1} << (in.rs & 31); break;
            case Operand::Rt: operands |= std::uint64_t{1} << (in.rt & 31); break;
            case Operand::FpuCondition: reads_condition = true; break;
            case Operand::Zero: break;
            default: return {};
        }
    }
    std::size_t k = i + 1;
    if (!is(k++, K::Instruction)) {
        return {};
    }
    FusableBranch fused;
    fused.slot_first = k;
    for (; is(k, K::Data); ++k) {
        if ((info[k].written & operands) != 0 || (reads_condition && info[k].writes_condition)) {
            return {};
        }
    }
    fused.slot_past = k;
    fused.jump = k;
    if (!is(k++, K::Goto) || !is(k++, K::BranchEnd) || !is(k++, K::Instruction)) {
        return {};
    }
    for (std::size_t m = fused.slot_first; m < fused.slot_past; ++m, ++k) {
        if (!is(k, K::Data)) {
            return {};
        }
    }
    if (is(k, K::Data)) {
        return {};
    }
    fused.past = k;
    return fused;
}

}  // namespace

void LiveGenerator::function_start(const std::string& function_name, std::size_t function_index) {
    LiveGeneratorContext& c = *context;
    if (c.function_open || function_index >= c.entry_labels.size() || c.started[function_index]) {
        failed = true;
        return;
    }
    c.function_open = true;
    c.current_name = function_name;
    c.current_name_buffer = nullptr;
    c.started[function_index] = true;
    clear_function_state(c);
    c.recording = true;
    c.info.emplace_back();
    c.recorded.emplace_back([this, function_index] {
        LiveGeneratorContext& fc = *context;
        Label& entry = fc.entry_labels[function_index];
        if (!entry.valid()) {
            entry = compiler->new_label();
        }
        compiler->bind(entry);
        // Only registers the function changes need saving for its caller.
        std::vector<Reg> changed = fc.borrowed_saved;
        if (fc.uses_fpu_condition) {
            changed.push_back(Reg::S2);
        }
        if (fc.uses_hi_lo) {
            changed.push_back(Reg::S3);
            changed.push_back(Reg::S4);
        }
        for (int reg : fc.kept) {
            if (*fc.host_of[reg] == Reg::C0) {
                changed.push_back(Reg::C0);
            }
        }
        compiler->enter_function(changed.data(), changed.size());
        compiler->sub(Reg::S0, Loc::imm(INT32_MIN));  // S0 + 0x80000000
        auto hook = inputs.entry_hook_slots.find(function_index);
        if (hook != inputs.entry_hook_slots.end()) {
            emit_hook_call(hook->second);
        }
        reload(*compiler, fc);
    });
}

void LiveGenerator::function_end() {
    LiveGeneratorContext& c = *context;
    if (c.recording) {
        choose_kept(c);
        std::vector<std::function<void()>> operations = std::move(c.recorded);
        std::vector<LiveGeneratorContext::OpInfo> info = std::move(c.info);
        c.replaying = true;
        for (std::size_t i = 0; i < operations.size(); ++i) {
            if (const std::size_t label = jump_over_dead_copy(info, i); label != 0) {
                i = label - 1;
                continue;
            }
            const FusableBranch fusable = fusable_branch(info, c.branches, i);
            if (fusable.past == 0) {
                operations[i]();
                continue;
            }
            // Members by name: clang 14 (the fuzz builds) cannot capture a structured binding.
            const auto& branch = c.branches[info[i].branch];
            std::optional<Loc> a, b;
            std::optional<Cond> taken;
            auto condition = [&] {
                taken = branch_condition(*compiler, c, branch.first, branch.second, a, b);
                if (!taken || c.open_condition_jump) {
                    failed = true;
                }
                return !failed;
            };
            if (fusable.likely) {
                // Not taken: straight past the slot's copy. Taken: the slot, then the jump.
                if (condition()) {
                    compiler->cmp_jump(opposite(*taken), *a, *b, goto_label(*compiler, c, info[fusable.past].label));
                }
                for (std::size_t k = fusable.slot_first; k <= fusable.jump; ++k) {
                    operations[k]();
                }
                i = fusable.past - 1;  // the skip label is placed as usual
                continue;
            }
            // The delay slot runs once, then the branch jumps or falls
            // through past the straight copy of the slot.
            for (std::size_t k = fusable.slot_first; k < fusable.slot_past; ++k) {
                operations[k]();
            }
            if (condition()) {
                compiler->cmp_jump(*taken, *a, *b, goto_label(*compiler, c, info[fusable.jump].label));
            }
            i = fusable.past - 1;
        }
        c.replaying = false;
        c.recording = false;
    }
    if (!c.function_open) {
        failed = true;
        return;
    }
    if (!c.waiting_gotos.empty()) {
        failed = true;
        c.waiting_gotos.clear();
    }
    if (c.open_condition_jump) {
        failed = true;
        c.open_condition_jump.reset();
    }
    for (std::size_t i = 0; i < c.case_label_names.size(); ++i) {
        LiveGeneratorContext::FilledTable filled;
        for (const std::string& name : c.case_label_names[i]) {
            auto found = c.placed_labels.find(name);
            if (found == c.placed_labels.end()) {
                failed = true;
                break;
            }
            filled.labels.push_back(found->second);
        }
        filled.table = std::move(c.open_tables[i]);
        c.filled_tables.push_back(std::move(filled));
    }
    if (!c.current_name_buffer) {
        c.current_name_buffer = own_string(c.current_name);
    }
    compiler->call_host(reinterpret_cast<const void*>(&ran_past_end), {Loc::pointer(c.current_name_buffer)});
    compiler->trap();
    c.case_label_names.clear();
    c.open_tables.clear();
    c.placed_labels.clear();
    c.function_open = false;
    clear_function_state(c);
}

void LiveGenerator::call_by_lookup(std::uint32_t target_vram) {
    if (defer(*context, [this, target_vram] { call_by_lookup(target_vram); })) {
        note_exit(*context);
        return;
    }
    if (inputs.get_function == nullptr) {
        failed = true;
        return;
    }
    spill(*compiler, *context);
    compiler->call_host(reinterpret_cast<const void*>(inputs.get_function), {Loc::imm(target_vram)});
    compiler->mov(Reg::R3, Loc::r(Reg::R0));
    compiler->call_register(Reg::R3, {rdram_base(), register_context()});
    reload(*compiler, *context);
}

void LiveGenerator::call_by_register(int reg) {
    if (defer(*context, [this, reg] { call_by_register(reg); })) {
        note_gpr(*context, reg, false);
        note_exit(*context);
        return;
    }
    if (inputs.get_function == nullptr) {
        failed = true;
        return;
    }
    // Read before the spill gives S2-S4 back to the caller's values.
    compiler->mov_zero_extend32(Reg::R0, gpr(*context, reg));
    spill(*compiler, *context);
    compiler->call_host(reinterpret_cast<const void*>(inputs.get_function), {Loc::r(Reg::R0)});
    compiler->mov(Reg::R3, Loc::r(Reg::R0));
    compiler->call_register(Reg::R3, {rdram_base(), register_context()});
    reload(*compiler, *context);
}

void LiveGenerator::call_reference_symbol(const Context&, std::uint16_t section_index, std::size_t symbol_index,
                                          std::uint32_t target_section_offset) {
    if (defer(*context, [this, section_index, symbol_index, target_section_offset] {
            call_reference_symbol(unread_context(), section_index, symbol_index, target_section_offset);
        })) {
        note_exit(*context);
        return;
    }
    bool is_import = section_index == SectionImport;
    spill(*compiler, *context);
    // Provisional targets that fault if the code ever ran unlinked.
    Label site = compiler->call_patchable(is_import ? -1 : -2, {rdram_base(), register_context()});
    reload(*compiler, *context);
    if (is_import) {
        context->import_call_sites.emplace(symbol_index, site);
    } else {
        context->reference_call_sites.push_back({section_index, target_section_offset, site});
    }
}

void LiveGenerator::call_function(const Context&, std::size_t function_index) {
    if (defer(*context, [this, function_index] { call_function(unread_context(), function_index); })) {
        note_exit(*context);
        return;
    }
    LiveGeneratorContext& c = *context;
    if (function_index >= c.entry_labels.size()) {
        failed = true;
        return;
    }
    Label& entry = c.entry_labels[function_index];
    if (!entry.valid()) {
        entry = compiler->new_label();
    }
    spill(*compiler, c);
    compiler->call_label(entry, {rdram_base(), register_context()});
    reload(*compiler, c);
    c.waiting_calls.emplace_back(function_index, entry);
}

void LiveGenerator::call_named(const std::string& function_name) {
    if (defer(*context, [this, function_name] { call_named(function_name); })) {
        return;
    }
    failed = true;
}

namespace {

// The label a jump to label_name goes to: the placed one, or one bound when
// the name is placed.
Label goto_label(emit::Emitter& e, LiveGeneratorContext& c, const std::string& label_name) {
    auto placed = c.placed_labels.find(label_name);
    if (placed != c.placed_labels.end()) {
        return placed->second;
    }
    auto [waiting, inserted] = c.waiting_gotos.try_emplace(label_name);
    if (inserted) {
        waiting->second = e.new_label();
    }
    return waiting->second;
}

}  // namespace

void LiveGenerator::jump_to_label(const std::string& label_name) {
    if (defer(*context, [this, label_name] { jump_to_label(label_name); })) {
        mark(*context, LiveGeneratorContext::OpKind::Goto);
        last_info(*context).label = label_name;
        note_goto(*context, label_name);
        return;
    }
    compiler->jump(goto_label(*compiler, *context, label_name));
}

void LiveGenerator::place_label(const std::string& label_name) {
    if (defer(*context, [this, label_name] { place_label(label_name); })) {
        mark(*context, LiveGeneratorContext::OpKind::Label);
        last_info(*context).label = label_name;
        context->label_at.try_emplace(label_name, last_operation(*context));
        return;
    }
    LiveGeneratorContext& c = *context;
    Label label;
    auto waiting = c.waiting_gotos.find(label_name);
    if (waiting != c.waiting_gotos.end()) {
        label = waiting->second;
        c.waiting_gotos.erase(waiting);
    } else {
        label = compiler->new_label();
    }
    compiler->bind(label);
    c.placed_labels.try_emplace(label_name, label);
}

void LiveGenerator::jump_table_addend(const JumpTable&, std::uint32_t) {}

namespace {

Cond opposite(Cond cond) {
    switch (cond) {
        case Cond::Equal: return Cond::NotEqual;
        case Cond::NotEqual: return Cond::Equal;
        case Cond::LessS: return Cond::GreaterEqS;
        case Cond::LessEqS: return Cond::GreaterS;
        case Cond::GreaterS: return Cond::LessEqS;
        case Cond::GreaterEqS: return Cond::LessS;
        case Cond::LessU: return Cond::GreaterEqU;
        case Cond::LessEqU: return Cond::GreaterU;
        case Cond::GreaterU: return Cond::LessEqU;
        case Cond::GreaterEqU: return Cond::LessU;
    }
    return cond;
}

// The condition under which a conditional branch is taken, with its two
// operands; none for a form this generator cannot emit.
std::optional<Cond> branch_condition(emit::Emitter& e, const LiveGeneratorContext& c, const ConditionalBranchOp& op,
                                     const InstructionContext& in, std::optional<Loc>& a, std::optional<Loc>& b) {
    bool is_signed = op.modifier1 == UnaryOpType::ToS64;
    bool comparison_known = op.comparison >= BinaryOpType::Equal && op.comparison <= BinaryOpType::GreaterEq;
    if ((op.modifier1 != UnaryOpType::None && !is_signed) || op.modifier2 != UnaryOpType::None ||
        is_word_fpr(op.operand1) || is_word_fpr(op.operand2) || in.reloc_type != 0 || !comparison_known) {
        return std::nullopt;
    }
    a = resolve_operand(e, c, op.operand1, in, Reg::R0);
    b = resolve_operand(e, c, op.operand2, in, Reg::R1);
    if (!a || !b) {
        return std::nullopt;
    }
    switch (op.comparison) {
        case BinaryOpType::Equal: return Cond::Equal;
        case BinaryOpType::NotEqual: return Cond::NotEqual;
        case BinaryOpType::Less: return is_signed ? Cond::LessS : Cond::LessU;
        case BinaryOpType::LessEq: return is_signed ? Cond::LessEqS : Cond::LessEqU;
        case BinaryOpType::Greater: return is_signed ? Cond::GreaterS : Cond::GreaterU;
        default: return is_signed ? Cond::GreaterEqS : Cond::GreaterEqU;
    }
}

}  // namespace

void LiveGenerator::branch_begin(const ConditionalBranchOp& op, const InstructionContext& instruction) {
    if (defer(*context, [this, op, instruction] { branch_begin(op, instruction); })) {
        mark(*context, LiveGeneratorContext::OpKind::BranchBegin);
        last_info(*context).branch = static_cast<std::uint32_t>(context->branches.size());
        context->branches.emplace_back(op, instruction);
        note_operand(*context, op.operand1, instruction, false);
        note_operand(*context, op.operand2, instruction, false);
        return;
    }
    LiveGeneratorContext& c = *context;
    std::optional<Loc> a, b;
    std::optional<Cond> taken;
    if (c.open_condition_jump || !(taken = branch_condition(*compiler, c, op, instruction, a, b))) {
        failed = true;
        return;
    }
    // The jump skips the block, so it tests the opposite condition.
    Cond skip = opposite(*taken);
    Label after = compiler->new_label();
    compiler->cmp_jump(skip, *a, *b, after);
    c.open_condition_jump = after;
}

void LiveGenerator::branch_end() {
    if (defer(*context, [this] { branch_end(); })) {
        mark(*context, LiveGeneratorContext::OpKind::BranchEnd);
        return;
    }
    LiveGeneratorContext& c = *context;
    if (!c.open_condition_jump) {
        failed = true;
        return;
    }
    compiler->bind(*c.open_condition_jump);
    c.open_condition_jump.reset();
}

void LiveGenerator::switch_begin(const Context& ctx, const JumpTable& table, int reg) {
    if (defer(*context, [this, &ctx, table, reg] { switch_begin(ctx, table, reg); })) {
        note_gpr(*context, reg, false);
        for (std::uint32_t target : table.entries) {
            note_goto(*context, fmt::format("L_{:08X}", target));
        }
        return;
    }
    LiveGeneratorContext& c = *context;
    if (table.section_index >= ctx.sections.size() || inputs.switch_error == nullptr) {
        failed = true;
        return;
    }
    std::vector<std::string> names;
    names.reserve(table.entries.size());
    for (std::uint32_t target : table.entries) {
        names.push_back(fmt::format("L_{:08X}", target));
    }
    c.case_label_names.push_back(std::move(names));
    auto native = std::make_unique<std::uint64_t[]>(table.entries.size());

    compiler->mov(Reg::R0, gpr(*context, reg));
    const Section& section = ctx.sections[table.section_index];
    if (section.relocatable) {
        std::size_t s = table.section_index;
        if (!inputs.section_index_map.empty()) {
            if (s >= inputs.section_index_map.size()) {
                failed = true;
                return;
            }
            s = inputs.section_index_map[s] & 0xFFFF;
        }
        if (inputs.section_addresses == nullptr) {
            failed = true;
            return;
        }
        // The section's load address is read when the code runs.
        compiler->mov(Reg::R1, Loc::pointer(&inputs.section_addresses[s]));
        compiler->mov(Reg::R1, Loc::mem(Reg::R1, 0), Width::W32);
        if (table.vram != section.ram_addr) {
            compiler->add(Reg::R1, Loc::imm(static_cast<std::int64_t>(table.vram) - section.ram_addr));
        }
        compiler->sub(Reg::R0, Loc::r(Reg::R1));
    } else {
        compiler->sub(Reg::R0, Loc::imm(static_cast<std::int32_t>(table.vram)));
    }
    // An offset past the table, below it (a huge unsigned value) or between
    // two entries goes to the bounds stub.
    Label out_of_bounds = compiler->new_label();
    compiler->cmp_jump(Cond::GreaterEqU, Loc::r(Reg::R0), Loc::imm(4 * static_cast<std::int64_t>(table.entries.size())),
                       out_of_bounds);
    compiler->test_jump(Reg::R0, 3, out_of_bounds);
    c.bounds_stubs.push_back({table.jr_vram, table.vram, c.current_name, out_of_bounds});
    compiler->jump_through_table(Reg::R0, native.get());
    c.open_tables.push_back(std::move(native));
}

void LiveGenerator::switch_case(int, const std::string&) {}
void LiveGenerator::switch_bounds_error(std::uint32_t, std::uint32_t) {}
void LiveGenerator::switch_end() {}

void LiveGenerator::function_return(const Context&, std::size_t function_index) {
    if (defer(*context, [this, function_index] { function_return(unread_context(), function_index); })) {
        note_exit(*context);
        return;
    }
    spill(*compiler, *context);
    auto hook = inputs.return_hook_slots.find(function_index);
    if (hook != inputs.return_hook_slots.end()) {
        emit_hook_call(hook->second);
    }
    compiler->leave_function();
}

void LiveGenerator::check_fpu_mode(int) {}
void LiveGenerator::check_nan(int, bool) {}

void LiveGenerator::read_cop0_status(int reg) {
    if (defer(*context, [this, reg] { read_cop0_status(reg); })) {
        note_gpr(*context, reg, true);
        note_exit(*context);
        return;
    }
    if (reg == 0) {
        return;
    }
    if (inputs.cop0_status_read == nullptr) {
        failed = true;
        return;
    }
    spill(*compiler, *context);
    compiler->call_host(reinterpret_cast<const void*>(inputs.cop0_status_read), {register_context()});
    reload(*compiler, *context);
    put(*compiler, gpr(*context, reg), Loc::r(Reg::R0));
}

void LiveGenerator::write_cop0_status(int reg) {
    if (defer(*context, [this, reg] { write_cop0_status(reg); })) {
        note_gpr(*context, reg, false);
        note_exit(*context);
        return;
    }
    if (inputs.cop0_status_write == nullptr) {
        failed = true;
        return;
    }
    compiler->mov(Reg::R1, gpr(*context, reg), Width::W32);
    spill(*compiler, *context);
    compiler->call_host(reinterpret_cast<const void*>(inputs.cop0_status_write),
                        {register_context(), Loc::r(Reg::R1)});
    reload(*compiler, *context);
}

void LiveGenerator::read_fpu_control(int reg) {
    if (defer(*context, [this, reg] { read_fpu_control(reg); })) {
        note_gpr(*context, reg, true);
        note_exit(*context);
        return;
    }
    if (reg == 0) {
        return;
    }
    spill(*compiler, *context);
    compiler->call_host(reinterpret_cast<const void*>(&get_fpu_rounding_mode), {});
    reload(*compiler, *context);
    compiler->sign_extend32(Reg::R0, Reg::R0);
    put(*compiler, gpr(*context, reg), Loc::r(Reg::R0));
}

void LiveGenerator::write_fpu_control(int reg) {
    if (defer(*context, [this, reg] { write_fpu_control(reg); })) {
        note_gpr(*context, reg, false);
        note_exit(*context);
        return;
    }
    compiler->mov(Reg::R0, gpr(*context, reg));
    spill(*compiler, *context);
    compiler->call_host(reinterpret_cast<const void*>(&set_fpu_rounding_mode), {Loc::r(Reg::R0)});
    reload(*compiler, *context);
}

void LiveGenerator::syscall(std::uint32_t instr_vram) {
    if (defer(*context, [this, instr_vram] { syscall(instr_vram); })) {
        note_exit(*context);
        return;
    }
    spill(*compiler, *context);
    if (inputs.syscall_helper != nullptr) {
        compiler->call_host(reinterpret_cast<const void*>(inputs.syscall_helper),
                            {rdram_base(), register_context(), Loc::imm(instr_vram)});
        reload(*compiler, *context);
        return;
    }
    if (context->mod_id_buffer == nullptr) {
        context->mod_id_buffer = own_string(inputs.mod_id);
    }
    compiler->call_host(reinterpret_cast<const void*>(&syscall_without_handler),
                        {Loc::pointer(context->mod_id_buffer), Loc::imm(instr_vram)});
}

void LiveGenerator::break_trap(std::uint32_t instr_vram) {
    if (defer(*context, [this, instr_vram] { break_trap(instr_vram); })) {
        note_exit(*context);
        return;
    }
    if (inputs.do_break == nullptr) {
        failed = true;
        return;
    }
    spill(*compiler, *context);
    compiler->call_host(reinterpret_cast<const void*>(inputs.do_break), {Loc::imm(instr_vram)});
    reload(*compiler, *context);
}

void LiveGenerator::pause_self() {
    if (defer(*context, [this] { pause_self(); })) {
        note_exit(*context);
        return;
    }
    if (inputs.pause_helper == nullptr) {
        failed = true;
        return;
    }
    spill(*compiler, *context);
    compiler->call_host(reinterpret_cast<const void*>(inputs.pause_helper), {rdram_base()});
    reload(*compiler, *context);
}

void LiveGenerator::trigger_event(std::uint32_t event_index) {
    if (defer(*context, [this, event_index] { trigger_event(event_index); })) {
        note_exit(*context);
        return;
    }
    if (inputs.event_trigger == nullptr) {
        failed = true;
        return;
    }
    std::uint32_t global_index = event_index + inputs.base_event_index;
    spill(*compiler, *context);
    compiler->call_host(reinterpret_cast<const void*>(inputs.event_trigger),
                        {rdram_base(), register_context(), Loc::imm(global_index)});
    reload(*compiler, *context);
}

// Every instruction, the nested copy of a delay slot too, begins with its
// comment; replay finds the instructions by it.
void LiveGenerator::comment(const std::string&) {
    if (defer(*context, [] {})) {
        mark(*context, LiveGeneratorContext::OpKind::Instruction);
    }
}

LiveGeneratorOutput LiveGenerator::finish() {
    LiveGeneratorOutput out;
    if (!compiler) {
        return out;
    }
    std::unique_ptr<emit::Emitter> e = std::move(compiler);
    LiveGeneratorContext& c = *context;
    bool any_started = false;
    for (bool s : c.started) {
        any_started = any_started || s;
    }
    // A translation that stopped inside a function leaves it open.
    if (failed || c.function_open || !any_started) {
        return out;
    }
    for (const auto& [index, label] : c.waiting_calls) {
        if (!c.started[index]) {
            return out;
        }
    }
    for (const LiveGeneratorContext::BoundsStub& stub : c.bounds_stubs) {
        const char* name = own_string(stub.function_name);
        e->bind(stub.jump);
        e->call_host(reinterpret_cast<const void*>(inputs.switch_error),
                     {Loc::pointer(name), Loc::imm(stub.instr_vram), Loc::imm(stub.jtbl_vram)});
        e->trap();  // switch_error does not return
    }
    c.bounds_stubs.clear();

    emit::Block block;
    if (!e->generate(block)) {
        return out;
    }
    out.ok = true;
    out.code_block = block.code;
    out.code_bytes = block.size;
    out.code_offset = block.executable_offset;
    out.entry_points.reserve(c.entry_labels.size());
    for (std::size_t i = 0; i < c.entry_labels.size(); ++i) {
        out.entry_points.push_back(
            c.started[i] ? reinterpret_cast<GeneratedFunction*>(e->address_of(c.entry_labels[i])) : nullptr);
    }
    for (const LiveGeneratorContext::ReferenceCall& call : c.reference_call_sites) {
        out.reference_patch_sites.push_back({call.section_index, call.target_section_offset, e->address_of(call.site)});
    }
    out.import_patch_sites.reserve(c.import_call_sites.size());
    for (const auto& [import_index, site] : c.import_call_sites) {
        out.import_patch_sites.emplace(import_index, e->address_of(site));
    }
    for (LiveGeneratorContext::FilledTable& filled : c.filled_tables) {
        for (std::size_t i = 0; i < filled.labels.size(); ++i) {
            filled.table[i] = e->address_of(filled.labels[i]);
        }
        out.owned_tables.push_back(std::move(filled.table));
    }
    c.filled_tables.clear();
    out.owned_strings = std::move(c.owned_strings);
    c.owned_strings.clear();
    return out;
}

LiveGeneratorOutput::LiveGeneratorOutput(LiveGeneratorOutput&& other) noexcept { *this = std::move(other); }

LiveGeneratorOutput& LiveGeneratorOutput::operator=(LiveGeneratorOutput&& other) noexcept {
    if (this != &other) {
        release();
        ok = std::exchange(other.ok, false);
        owned_strings = std::move(other.owned_strings);
        owned_tables = std::move(other.owned_tables);
        code_block = std::exchange(other.code_block, nullptr);
        code_bytes = std::exchange(other.code_bytes, 0);
        entry_points = std::move(other.entry_points);
        reference_patch_sites = std::move(other.reference_patch_sites);
        import_patch_sites = std::move(other.import_patch_sites);
        code_offset = std::exchange(other.code_offset, 0);
        other.owned_strings.clear();
        other.owned_tables.clear();
        other.entry_points.clear();
        other.reference_patch_sites.clear();
        other.import_patch_sites.clear();
    }
    return *this;
}

LiveGeneratorOutput::~LiveGeneratorOutput() { release(); }

void LiveGeneratorOutput::release() {
    emit::Emitter::release(code_block);
    code_block = nullptr;
    owned_strings.clear();
    owned_tables.clear();
}

std::pair<std::uint16_t, std::uint32_t> LiveGeneratorOutput::get_reference_symbol(std::size_t i) const {
    return {reference_patch_sites[i].section_index, reference_patch_sites[i].target_section_offset};
}

void LiveGeneratorOutput::set_reference_symbol_jump(std::size_t i, GeneratedFunction* target) {
    emit::Emitter::write_target(reference_patch_sites[i].patch_address, reinterpret_cast<std::uint64_t>(target),
                                code_offset);
}

void LiveGeneratorOutput::populate_import_symbol_jumps(std::size_t import_index, GeneratedFunction* target) {
    auto [first, last] = import_patch_sites.equal_range(import_index);
    for (auto it = first; it != last; ++it) {
        emit::Emitter::write_target(it->second, reinterpret_cast<std::uint64_t>(target), code_offset);
    }
}

BoundThunk make_bound_thunk(BoundHandler* handler, std::uint64_t value) {
    emit::Emitter e;
    Label entry = e.new_label();
    e.bind(entry);
    e.tail_call_passing_on(reinterpret_cast<const void*>(handler), {Loc::imm(static_cast<std::int64_t>(value))});
    emit::Block block;
    if (!e.generate(block)) {
        return {};
    }
    return {block.code, reinterpret_cast<GeneratedFunction*>(e.address_of(entry))};
}

void free_bound_thunk(BoundThunk& thunk) {
    emit::Emitter::release(thunk.code);
    thunk.code = nullptr;
    thunk.entry = nullptr;
}

std::uint32_t get_fpu_rounding_mode() {
    switch (std::fegetround()) {
        case FE_TOWARDZERO: return 1;
        case FE_UPWARD: return 2;
        case FE_DOWNWARD: return 3;
        default: return 0;
    }
}

void set_fpu_rounding_mode(std::uint32_t mode) {
    static const int modes[] = {FE_TONEAREST, FE_TOWARDZERO, FE_UPWARD, FE_DOWNWARD};
    std::fesetround(modes[mode & 3]);
}

}  // namespace N64Vantor
