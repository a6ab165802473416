// Arithmetic: binary operations (loads among them), unary operations with
// their conversion helpers, and multiplication and division into HI and LO.
#include <cmath>
#include <cstdint>
#include <optional>
#include <utility>

#include "live_generator_context.h"

namespace N64Vantor {

namespace {

// Register 0 always reads as zero on the N64's MIPS CPU, so both operation emitters drop a write
// to it. That covers loads too: a load into register 0 emits no memory access. Operands that are
// not GPRs yield false.
bool writes_gpr_zero(Operand kind, const InstructionContext& in) {
    return (kind == Operand::Rd && in.rd == 0) || (kind == Operand::Rs && in.rs == 0) ||
           (kind == Operand::Rt && in.rt == 0);
}

// The rint group follows the host's current rounding mode. Under the default mode ties go to the
// even neighbour, so 2.5 gives 2 and 3.5 gives 4.
std::int32_t rint_float_to_s32(float v) { return static_cast<std::int32_t>(lrintf(v)); }
std::int32_t rint_double_to_s32(double v) { return static_cast<std::int32_t>(lrint(v)); }
std::int64_t rint_float_to_s64(float v) { return llrintf(v); }
std::int64_t rint_double_to_s64(double v) { return llrint(v); }
std::int32_t round_float_to_s32(float v) { return static_cast<std::int32_t>(lroundf(v)); }
std::int32_t round_double_to_s32(double v) { return static_cast<std::int32_t>(lround(v)); }
std::int64_t round_float_to_s64(float v) { return llroundf(v); }
std::int64_t round_double_to_s64(double v) { return llround(v); }
// Rounding is done in the floating type first and the cast then drops nothing: -1.5 gives -1 here,
// and -2 in the floor group below.
std::int32_t ceil_float_to_s32(float v) { return static_cast<std::int32_t>(ceilf(v)); }
std::int32_t ceil_double_to_s32(double v) { return static_cast<std::int32_t>(ceil(v)); }
std::int64_t ceil_float_to_s64(float v) { return static_cast<std::int64_t>(ceilf(v)); }
std::int64_t ceil_double_to_s64(double v) { return static_cast<std::int64_t>(ceil(v)); }
std::int32_t floor_float_to_s32(float v) { return static_cast<std::int32_t>(floorf(v)); }
std::int32_t floor_double_to_s32(double v) { return static_cast<std::int32_t>(floor(v)); }
std::int64_t floor_float_to_s64(float v) { return static_cast<std::int64_t>(floorf(v)); }
std::int64_t floor_double_to_s64(double v) { return static_cast<std::int64_t>(floor(v)); }

// The function's address is untyped, so these flags are all that tells unary_op how to pass the
// argument and how wide a result to store. They must match the real signature.
struct ConversionHelper {
    const void* function;
    bool from_double;
    bool to_long;
};

// An empty result means the operation needs no host call. unary_op asks in both of its passes:
// while recording, to note an exit, and while emitting, to take the call path. A type added here
// changes both together.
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

// A range test on the enum, so the loads must stay contiguous from LoadDword to LoadWordRight. Any
// other operation placed between them would be accepted with a relocation as if it were a load.
bool is_load(BinaryOpType type) { return type >= BinaryOpType::LoadDword && type <= BinaryOpType::LoadWordRight; }

// The GPR an operand names, or -1.
int gpr_number(Operand kind, const InstructionContext& in) {
    // Register 0 gives 0 and operands that are not GPRs give -1, so callers test for a number
    // above 0 to shut out both.
    switch (kind) {
        case Operand::Rd: return in.rd;
        case Operand::Rs: return in.rs;
        case Operand::Rt: return in.rt;
        default: return -1;
    }
}

// Bit n of narrow says that GPR n is known to hold a value in [0, 2^31). A write must clear the
// old fact even when no code is emitted for it, or a later subtraction could wrongly skip its sign
// extension.
void forget_narrow(LiveGeneratorContext& c, Operand output, const InstructionContext& in) {
    if (const int n = gpr_number(output, in); n > 0) {
        c.narrow &= ~(std::uint32_t{1} << (n & 31));
    }
}

// INT32_MAX still counts, while 0x80000000 and -1 do not. For values in this range sign extension
// and zero extension of the low word agree.
bool is_narrow_constant(std::int64_t v) { return v >= 0 && v <= INT32_MAX; }

// Operations that read only the low words of their operands and sign-extend
// a 32-bit result.
bool reads_low_words(BinaryOpType type) {
    // Sra32 is left out on purpose: binary_op shifts its full 64-bit operand, so the upper word
    // does reach the result.
    return type == BinaryOpType::Add32 || type == BinaryOpType::Sub32 || type == BinaryOpType::Sll32 ||
           type == BinaryOpType::Srl32;
}

// Whether the value an operation leaves is known to lie in [0, 2^31).
bool result_is_narrow(BinaryOpType type, bool narrow_a, bool narrow_b, const Loc& b) {
    switch (type) {
        // One narrow side is enough for And, because its zero upper bits clear those of the other
        // side. Or and Xor need both sides narrow, since either one can set a high bit.
        case BinaryOpType::And64: return narrow_a || narrow_b;
        case BinaryOpType::Or64:
        case BinaryOpType::Xor64: return narrow_a && narrow_b;
        // A shift by at least one clears bit 31: 0xFFFFFFFF >> 1 is 0x7FFFFFFF. A count of 0, or
        // one held in a register, may leave bit 31 set, and the result is then negative once
        // sign-extended.
        case BinaryOpType::Srl32: return b.kind == Loc::Kind::Constant && (b.value & 31) != 0;
        case BinaryOpType::Equal:
        case BinaryOpType::NotEqual:
        case BinaryOpType::Less:
        case BinaryOpType::LessEq:
        case BinaryOpType::Greater:
        case BinaryOpType::GreaterEq:
        // The unsigned byte and halfword loads end at 255 and 65535. LoadWordU is not listed
        // because it can reach 2^32 - 1, and the signed loads can be negative.
        case BinaryOpType::LoadByteU:
        case BinaryOpType::LoadHalfU: return true;
        default: return false;
    }
}

}  // namespace

// Runs in two passes. When defer takes the operation, this call only notes what it reads and
// writes, and the stored lambda enters again later to emit. The emitting pass resolves the
// operands to places, picks a destination register and goes through the switch. Anything it cannot
// express sets failed, which makes finish return no code.
void LiveGenerator::binary_op(const BinaryOp& op, const InstructionContext& in) {
    if (defer(*context, [this, op, in] { binary_op(op, in); })) {
        mark(*context, LiveGeneratorContext::OpKind::Data);
        // Remembers where this operation's uses begin, so that the low-word mark covers its two
        // inputs. The output is noted after the marking and so stays outside it.
        const std::size_t reads = context->uses.size();
        note_operand(*context, op.operand1, in, false);
        note_operand(*context, op.operand2, in, false);
        if (reads_low_words(op.type)) {
            mark_low_word_reads(*context, reads);
        }
        note_operand(*context, op.output, in, true);
        // The unaligned loads keep some bytes of the old register, so the output counts as an
        // input as well. Without this note an earlier write to it could look unread.
        if (op.type >= BinaryOpType::LoadDwordLeft && op.type <= BinaryOpType::LoadWordRight) {
            note_operand(*context, op.output, in, false);  // merged into
        }
        if (op.type == BinaryOpType::Less && (op.output == Operand::Rd || op.output == Operand::Rt) &&
            (op.modifier1 == UnaryOpType::ToS64 || op.modifier1 == UnaryOpType::ToU64)) {
            // Keeps the whole comparison so it can be found again from the operation's info. The
            // stored number is one-based because it is taken after the insertion: the first
            // comparison gets 1.
            context->compares.emplace_back(op, in);
            last_info(*context).compare = static_cast<std::uint32_t>(context->compares.size());
        }
        // Recognises a plain add of a constant to the stack pointer, register 29. The immediate is
        // signed, so 0xFFE0 is recorded as -32, which opens a 32-byte frame.
        if (op.type == BinaryOpType::Add32 && op.output == Operand::Rt && op.operand1 == Operand::Rs &&
            op.operand2 == Operand::ImmS16 && op.modifier1 == UnaryOpType::None &&
            op.modifier2 == UnaryOpType::None && in.rt == 29 && in.rs == 29 && in.reloc_type == 0) {
            last_info(*context).stack_adjust = static_cast<std::int16_t>(in.imm16);
        }
        // Recognises a reload of the return address, register 31, from a slot relative to the
        // stack pointer. The recorded offset lets a self copy that skips such reloads find them
        // below.
        if (op.type == BinaryOpType::LoadWord && op.output == Operand::Rt && op.operand1 == Operand::Rs &&
            op.operand2 == Operand::ImmS16 && in.rt == 31 && in.rs == 29 && in.reloc_type == 0) {
            last_info(*context).ra_reload = static_cast<std::int16_t>(in.imm16);
        }
        return;
    }
    emit::Emitter& e = *compiler;
    // This comes after the recording block, so a write to register 0 is still noted although it
    // emits nothing.
    if (writes_gpr_zero(op.output, in)) {
        return;
    }
    if (context->replaying && context->emitting_self_copy && context->skips_ra_reloads &&
        context->info[context->replaying_at].ra_reload) {
        // The reload is skipped but the register still counts as written, so what was known about
        // its old value goes.
        forget_narrow(*context, op.output, in);
        return;
    }
    if (context->replaying && context->emitting_self_copy && context->keeps_entry_stack_pointer) {
        // See keeps_entry_stack_pointer: the opening keeps the entry sp, a
        // closing takes it back.
        if (closes_frame(*context, context->replaying_at)) {
            // The pop restores the stack pointer pushed at the opening, so the closing add itself
            // is not emitted. Opening and closing must pair up on each path, or the host stack
            // drifts.
            forget_narrow(*context, op.output, in);
            e.pop(*context->host_of[29]);
            return;
        }
        // Pushes the value from before the adjustment and then goes on, since the opening's own
        // subtraction still has to be emitted. The stack pointer must live in a host register
        // here, because host_of[29] is dereferenced without a test.
        if (context->replaying_at == frame_opening(*context)) {
            e.push(*context->host_of[29]);
        }
    }
    // The size test matters because dropped may be shorter than the replay index; an operation
    // beyond its end is kept.
    if (context->replaying && context->replaying_at < context->dropped.size() && context->dropped[context->replaying_at]) {
        forget_narrow(*context, op.output, in);
        return;
    }
    OddWordFence fence(e, *context, in, {{op.operand1, false}, {op.operand2, false}, {op.output, true}});
    bool out_word = is_word_fpr(op.output);
    // An FPR that holds a single word is accepted in one role, as the destination of LoadWord. Any
    // other use in a binary operation fails the translation.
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
    // A relocated immediate is accepted only as type 6, on an add or a load, where the operand
    // resolved to a constant. Its low 16 bits are sign-extended into R0: for an address of
    // 0x80128000 that is -32768, which the matching Lui in unary_op allows for. From here b
    // occupies R0, so nothing may overwrite R0 before b is used.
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
    // Modifiers outside this list fail the translation. Of those let through, only ToS64 on the
    // first operand is looked at again, to choose between signed and unsigned comparison.
    if ((op.modifier1 != U::None && op.modifier1 != U::ToU32 && op.modifier1 != U::ToS64 && op.modifier1 != U::ToU64) ||
        (op.modifier2 != U::None && op.modifier2 != U::ToS64 && op.modifier2 != U::ToU64 && op.modifier2 != U::Mask5 &&
         op.modifier2 != U::Mask6)) {
        failed = true;
        return;
    }
    bool is_signed = op.modifier1 == U::ToS64;
    // A constant is judged by its value and a register by its bit in narrow. A relocated immediate
    // is neither by now, so it counts as not narrow.
    auto narrow_of = [&](Operand kind, const Loc& loc) {
        if (loc.kind == Loc::Kind::Constant) {
            return is_narrow_constant(loc.value);
        }
        const int n = gpr_number(kind, in);
        return n > 0 && ((context->narrow >> (n & 31)) & 1) != 0;
    };
    // Both facts are read before forget_narrow runs, because the output may also be an input. In
    // and $t0, $t0, $t1 clearing first would lose what is known about $t0.
    const bool narrow_a = narrow_of(op.operand1, *a), narrow_b = narrow_of(op.operand2, *b);
    const int out_gpr = gpr_number(op.output, in);
    // A 32-bit result for a register the running loop reads only as a word.
    const bool extend = !(out_gpr > 0 && ((context->lazy >> (out_gpr & 31)) & 1) != 0);
    forget_narrow(*context, op.output, in);
    // Sets the bit again when the new value qualifies. For srl $t0, $t0, 4 the old fact is cleared
    // above and the new one is recorded here.
    if (const int n = gpr_number(op.output, in); n > 0 && result_is_narrow(op.type, narrow_a, narrow_b, *b)) {
        context->narrow |= std::uint32_t{1} << (n & 31);
    }
    // A result goes straight into the output's host register when it has one
    // that the second operand does not occupy; else through R0.
    auto target = [&]() {
        // For subu $t0, $t1, $t0 the second operand sits in the output's register, and moving $t1
        // there first would destroy it. The work is then done in R0 and delivered afterwards.
        bool in_register = out->kind == Loc::Kind::Register;
        bool b_there = b->kind == Loc::Kind::Register && in_register && b->reg == out->reg;
        return in_register && !b_there ? out->reg : Reg::R0;
    };
    auto deliver = [&](Reg d) {
        // Nothing is copied when the result was already built in the output's own register.
        if (out->kind != Loc::Kind::Register || out->reg != d) {
            put(e, *out, Loc::r(d));
        }
    };
    // Operations with both operands known (gcc's li and move forms on $zero)
    // leave a constant.
    auto fold = [&](std::int64_t (*fn)(std::int64_t, std::int64_t)) {
        // Returns false when either side is not a constant, and the caller then emits the
        // operation. The functions passed in compute the full 64-bit register value, sign
        // extension included.
        if (a->kind != Loc::Kind::Constant || b->kind != Loc::Kind::Constant) {
            return false;
        }
        put(e, *out, Loc::imm(fn(a->value, b->value)));
        return true;
    };
    // d <- a op b for an operation that may take its operands either way round.
    auto commutative = [&](auto fn, Width width, bool sign_extend, bool is_add = false) {
        // b may be R0 (the relocated low half) or the output's register.
        bool b_in_r0 = b->kind == Loc::Kind::Register && b->reg == Reg::R0;
        // For addu $t0, $t1, $t0 the swap makes $t0 the first operand, so target can pick its
        // register and the sum is formed in place. If both operands sit there, target falls back
        // to R0. With b in R0 the swap puts it first, so a move into R0 cannot overwrite it.
        if (b_in_r0 || (b->kind == Loc::Kind::Register && out->kind == Loc::Kind::Register && b->reg == out->reg)) {
            std::swap(a, b);
        }
        if (b->kind == Loc::Kind::Constant && b->value == 0) {
            // gcc's move: a copy, sign-extended for the 32-bit forms.
            if (!sign_extend) {
                put(e, *out, *a);
                return;
            }
            // The 32-bit move sign-extends the low word into the full register, so the result is
            // canonical even when the source's upper half is not.
            Reg d = out->kind == Loc::Kind::Register ? out->reg : Reg::R0;
            e.mov(d, *a, Width::W32);
            deliver(d);
            return;
        }
        Reg d = target();
        // The range test keeps the constant within the signed 32-bit displacement of an address.
        // With the source already in d this form gains nothing, so a plain add is used there.
        if (is_add && a->kind == Loc::Kind::Register && a->reg != d && b->kind == Loc::Kind::Constant &&
            b->value >= INT32_MIN && b->value <= INT32_MAX) {
            // A sum of a register and a constant into another register: the
            // low 32 bits, all a 32-bit form reads, are the same.
            e.mov(d, Loc::address(a->reg, static_cast<std::int32_t>(b->value)));
        } else {
            e.mov(d, *a);
            fn(d, *b, width);
        }
        if (sign_extend) {
            e.sign_extend32(d, d);
        }
        deliver(d);
    };
    // Subtraction cannot swap its operands, so a second operand in the output's register is
    // protected by target choosing R0. Callers turn sign_extend off when the difference is known
    // to fit or when only its low word is read.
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
    // Takes the signed condition and its unsigned counterpart. With -1 and 1 as operands, Less
    // gives 1 when signed and 0 when unsigned, because -1 is then the largest value. Equality
    // passes the same condition twice.
    auto compare = [&](Cond s, Cond u) {
        Reg d = out->kind == Loc::Kind::Register ? out->reg : Reg::R0;
        e.set_compare(is_signed ? s : u, *a, *b, d);
        deliver(d);
    };
    auto floating = [&](emit::FloatOp f, bool d) { e.float_arith(f, d, *out, *a, *b); };
    auto relation = [&](emit::FloatRelation r, bool d) {
        // The outcome is formed in R0 and then stored, so the output may be a register or a place
        // in memory.
        e.float_compare(r, d, *a, *b, Reg::R0);
        put(e, *out, Loc::r(Reg::R0));
    };
    // No sign extension is needed: when both inputs are sign-extended words, and, or and xor of
    // their 64-bit values are too.
    auto bitwise = [&](auto fn) { commutative(fn, Width::W64, false); };
    // The shift works on the low word, and bit 31 is then spread upwards unless the running loop
    // reads only the word. For 0x40000000 shifted left by 1 the register ends as
    // 0xFFFFFFFF80000000.
    auto shift32 = [&](emit::Shift kind) {
        Reg d = target();
        e.mov(d, *a);
        e.shift(d, kind, *b, Width::W32);
        if (extend) {
            e.sign_extend32(d, d);
        }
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
    // Memory keeps each 32-bit word in host order, so words load with a swizzle of 0. The top byte
    // of an N64 word then lies at host offset 3 and its top halfword at offset 2, which is why the
    // byte and halfword loads pass 3 and 2. The address is formed by memory_operand before
    // load_target is written.
    auto load = [&](unsigned bytes, bool sign, std::int64_t swizzle) {
        Loc at = memory_operand(e, *a, *b, swizzle);
        e.load_memory(load_target, at, bytes, sign);
    };
    using emit::FloatOp;
    using emit::FloatRelation;
    using emit::Shift;
    switch (op.type) {
        case BinaryOpType::Add32:
            // The sum is made in unsigned arithmetic, where wrapping is defined, and then read as
            // signed: 0x7FFFFFFF + 1 folds to -2147483648, the same register value the emitted
            // code would leave.
            if (!fold([](std::int64_t x, std::int64_t y) -> std::int64_t {
                    return static_cast<std::int32_t>(static_cast<std::uint32_t>(x) + static_cast<std::uint32_t>(y));
                })) {
                commutative(add_op, Width::W32, extend, true);
            }
            break;
        case BinaryOpType::Sub32:
            if (!fold([](std::int64_t x, std::int64_t y) -> std::int64_t {
                    return static_cast<std::int32_t>(static_cast<std::uint32_t>(x) - static_cast<std::uint32_t>(y));
                })) {
                // Two values in [0, 2^31) differ by one that needs no sign extension.
                narrow_a && narrow_b ? subtract(Width::W64, false) : subtract(Width::W32, extend);
            }
            break;
        case BinaryOpType::Add64:
            // Going through unsigned makes the sum wrap at 64 bits, where a signed overflow would
            // be undefined in C++.
            if (!fold([](std::int64_t x, std::int64_t y) -> std::int64_t {
                    return static_cast<std::int64_t>(static_cast<std::uint64_t>(x) + static_cast<std::uint64_t>(y));
                })) {
                commutative(add_op, Width::W64, false, true);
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
        // Has no host form here, so it is an or followed by flipping all bits with -1. Or
        // commutes, which allows the same operand swap as in commutative. With two zero operands
        // the fold gives -1.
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
            // A 64-bit shift would not cut the count to five bits, so it is masked first: 33
            // becomes 1. The upper word matters too: 0x180000000 shifted by 4 gives 0x18000000,
            // where a shift of the low word alone would give 0xF8000000.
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
            // An FPR held in a vector register takes the value directly, with the word swap left
            // to float_load_swapped. Otherwise the load goes through a general register and is
            // rotated below.
            if (out->kind == Loc::Kind::Vector) {
                e.float_load_swapped(*out, memory_operand(e, *a, *b, 0));
                break;
            }
            load(8, false, 0);
            // The eight-byte host load puts the word at the lower address into the low half. Words
            // 0x11111111 and 0x22222222 arrive as 0x2222222211111111, and the rotation restores
            // 0x1111111122222222.
            e.rotate_left32(load_target);
            deliver(load_target);
            break;
        case BinaryOpType::LoadWord:
            if (out->kind == Loc::Kind::Vector) {
                e.float_load_word(*out, memory_operand(e, *a, *b, 0));
                break;
            }
            load(4, true, 0);
            // When the load went straight into the output's register there is nothing left to
            // store. A word FPR takes just 32 bits, so the width keeps the store from touching its
            // neighbour.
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
            // Splits the address into the aligned unit in R0 and the byte offset in R1. For
            // address 0x1001 and a word that is 0x1000 and 1. R1 then becomes a shift count in
            // bits, R0 the loaded data and R2 the mask of bits to replace.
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
            // The left forms shift by the offset itself and the right forms by its distance from
            // the last byte. At offset 1 of a word LoadWordLeft shifts left by 8 bits and
            // LoadWordRight shifts right by 16.
            if (!left) {
                e.xor_(Reg::R1, Loc::imm(k));  // k - R1 for R1 in 0..k
            }
            e.shift(Reg::R1, Shift::Left, Loc::imm(3));
            Shift direction = left ? Shift::Left : Shift::RightLogical;
            if (dword) {
                e.mov(Reg::R2, Loc::imm(-1));
                e.shift(Reg::R2, direction, Loc::r(Reg::R1));
            } else {
                // The mask gets the same shift as the data. At offset 1 LoadWordLeft has the mask
                // 0xFFFFFF00, so memory word 0x11223344 gives 0x223344 above the register's old
                // low byte. Sign-extending the mask lets the left forms, and an unshifted right
                // form, replace the upper half as well.
                e.mov(Reg::R2, Loc::imm(0xFFFFFFFF));
                e.shift(Reg::R2, direction, Loc::r(Reg::R1), Width::W32);
                e.sign_extend32(Reg::R2, Reg::R2);
            }
            e.shift(Reg::R0, direction, Loc::r(Reg::R1));
            if (left && !dword) {
                e.sign_extend32(Reg::R0, Reg::R0);
            }
            e.and_(Reg::R0, Loc::r(Reg::R2));
            // Inverts the mask to pick the old bits that survive. The output is read here, so it
            // must not be written before the put below.
            e.xor_(Reg::R2, Loc::imm(-1));
            e.and_(Reg::R2, *out);
            e.or_(Reg::R2, Loc::r(Reg::R0));
            put(e, *out, Loc::r(Reg::R2));
            break;
        }
        case BinaryOpType::False: put(e, *out, Loc::imm(0)); break;
        // An operation without a case fails the translation instead of being passed over silently.
        default: failed = true; break;
    }
}

// Records and emits in two passes, as binary_op does. Conversions with a host helper take the
// default branch of the switch, while the rest are emitted inline. It clears the output's narrow
// fact and never sets one.
void LiveGenerator::unary_op(const UnaryOp& op, const InstructionContext& in) {
    if (defer(*context, [this, op, in] { unary_op(op, in); })) {
        mark(*context, LiveGeneratorContext::OpKind::Data);
        note_operand(*context, op.input, in, false);
        note_operand(*context, op.output, in, true);
        // A helper conversion leaves translated code for a host function, so the recording pass
        // has to know of it before registers are assigned.
        if (conversion_helper(op.type)) {
            note_exit(*context);
        }
        return;
    }
    emit::Emitter& e = *compiler;
    if (writes_gpr_zero(op.output, in)) {
        return;
    }
    forget_narrow(*context, op.output, in);
    // Bit 0 of dead stands for HI and bit 1 for LO, as in writes_hi_lo. A move into either is
    // dropped when no code reads it or when this replayed write is known to be dead.
    const std::uint8_t dead = replayed_dead_hi_lo(*context);
    if ((op.output == Operand::Hi && (!context->reads_hi || (dead & 1) != 0)) ||
        (op.output == Operand::Lo && (!context->reads_lo || (dead & 2) != 0))) {
        return;  // nothing reads it
    }
    OddWordFence fence(e, *context, in, {{op.input, false}, {op.output, true}});
    bool out_word = is_word_fpr(op.output);
    bool in_word = is_word_fpr(op.input);
    // No operation here is emitted with a word FPR on both sides, so that pairing fails the
    // translation.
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
        // The upper half is relocated only for a Lui with an unsigned 16-bit immediate and
        // relocation type 5. Any other pairing fails.
        if (op.type != UnaryOpType::Lui || op.input != Operand::ImmU16 || in.reloc_type != 5 ||
            !relocated_address(in, Reg::R0)) {
            failed = true;
            return;
        }
        // The low half is added sign-extended later, so the upper half
        // carries one more when it is negative.
        e.extend(Reg::R1, Reg::R0, 2, true);
        // For 0x80128000 the sign-extended low half is -32768, and subtracting it gives
        // 0x80130000. The later add or load brings -32768 back in and arrives at 0x80128000.
        e.sub(Reg::R0, Loc::r(Reg::R1));
        put(e, *out, Loc::r(Reg::R0));
        return;
    }
    using emit::FloatOp;
    // Negation flips the sign bit and the absolute value clears it, both as integer operations. No
    // floating-point arithmetic takes place, so NaN payloads and the sign of zero are handled bit
    // by bit. Singles use 32-bit operations and a 32-bit store.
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
            // While no 64-bit multiply or divide has been recorded, mult may leave just a 32-bit
            // product in S4 with nothing useful above it. The reader therefore extends it here.
            // Once lo_wide_write is set, the whole register is meaningful and goes through the
            // plain copy below.
            if (op.input == Operand::Lo && !context->lo_wide_write) {
                // A register the running loop reads only as a word takes
                // the word as it is.
                const int n = gpr_number(op.output, in);
                if (n > 0 && out->kind == Loc::Kind::Register && ((context->lazy >> (n & 31)) & 1) != 0) {
                    put(e, *out, *v);
                } else if (out->kind == Loc::Kind::Register) {
                    e.sign_extend32(out->reg, Reg::S4);
                } else {
                    e.sign_extend32(Reg::R0, Reg::S4);
                    put(e, *out, Loc::r(Reg::R0));
                }
                break;
            }
            if (!in_word && !out_word) {
                put(e, *out, *v);  // a whole slot or register: mflo, mfhi, mov.d
                break;
            }
            // A word register holds 32 bits; a GPR receives them sign-extended.
            e.mov(Reg::R0, *v, in_word || out_word ? Width::W32 : Width::W64);
            put(e, *out, Loc::r(Reg::R0), out_word ? Width::W32 : Width::W64);
            break;
        // The 32-bit move sign-extends, so 0x80000000 is stored as 0xFFFFFFFF80000000 and whatever
        // was in the upper half is gone.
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
            // Shifting as unsigned avoids signed overflow, and the cast then extends the sign:
            // 0x8013 becomes 0xFFFFFFFF80130000, the canonical form of a 32-bit address.
            put(e, *out, Loc::imm(static_cast<std::int32_t>(static_cast<std::uint32_t>(v->value) << 16)));
            break;
        case UnaryOpType::NegateFloat: sign_bit(false, true); break;
        case UnaryOpType::NegateDouble: sign_bit(true, true); break;
        case UnaryOpType::AbsFloat: sign_bit(false, false); break;
        case UnaryOpType::AbsDouble: sign_bit(true, false); break;
        // A square root has one source, but float_arith takes two, so the same operand fills both
        // places.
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
            // Two flags cover the four forms: d for a double source, l for a 64-bit result. A word
            // result is stored with 32 bits, so the rest of the destination is left alone.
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
            // The input was resolved before the spill and is still used here, so spilling must
            // leave its place readable.
            e.call_host_float(helper->function, *v, helper->from_double);
            reload(e, *context);
            // The result is waiting in R0 during the reload and this lookup, which is why R2 is
            // the scratch register offered. Anything added between the call and the put must
            // preserve R0.
            out = resolve_operand(e, *context, op.output, in, Reg::R2);
            if (!out) {
                failed = true;
                return;
            }
            put(e, *out, Loc::r(Reg::R0), helper->to_long ? Width::W64 : Width::W32);
            break;
    }
}

// Leaves HI in S3 and LO in S4, computing only the halves that are read. The registers arrive as
// plain numbers, and an instruction outside the eight listed emits nothing.
void LiveGenerator::mul_div(InstrId id, int rs, int rt) {
    if (defer(*context, [this, id, rs, rt] { mul_div(id, rs, rt); })) {
        mark(*context, LiveGeneratorContext::OpKind::Data);
        const std::size_t reads = context->uses.size();
        note_gpr(*context, rs, false);
        note_gpr(*context, rt, false);
        // The 32-bit forms look at the low words of both sources, so an earlier result need not be
        // sign-extended on their account.
        if (id == InstrId::mult || id == InstrId::multu || id == InstrId::div || id == InstrId::divu) {
            mark_low_word_reads(*context, reads);
        }
        switch (id) {
            case InstrId::mult: case InstrId::multu: case InstrId::div: case InstrId::divu:
                // Bits 0 and 1 together say that both HI and LO are overwritten, which is what
                // lets an earlier unread result be treated as dead.
                last_info(*context).writes_hi_lo = 3;
                break;
            case InstrId::dmult: case InstrId::dmultu: case InstrId::ddiv: case InstrId::ddivu:
                last_info(*context).writes_hi_lo = 3;
                // Set while recording, so it is known before any mflo is emitted. From then on LO
                // may carry 64 significant bits, and the 32-bit multiply has to sign-extend its
                // own result.
                context->lo_wide_write = true;
                break;
            default: break;
        }
        return;
    }
    emit::Emitter& e = *compiler;
    const std::uint8_t dead = replayed_dead_hi_lo(*context);
    // A half is needed when some code reads that register and this particular write is not dead.
    const bool hi = context->reads_hi && (dead & 1) == 0, lo = context->reads_lo && (dead & 2) == 0;
    if (!hi && !lo) {
        return;  // nothing reads the results, and the division traps on nothing
    }
    switch (id) {
        case InstrId::mult:
        case InstrId::multu:
            if (lo && !context->lo_wide_write) {
                // The low word of the product is the same signed or
                // unsigned; a 32-bit product of its own keeps it off the
                // longer path to HI. Its readers extend it.
                e.mov(Reg::S4, gpr(*context, rs));
                e.multiply_low(Reg::S4, gpr(*context, rt), Width::W32);
            } else if (lo) {
                // Some operation writes a full 64-bit LO, so mflo copies the register whole. The
                // word product is therefore extended here and not at the reader.
                e.mov(Reg::R0, gpr(*context, rs));
                e.multiply_low(Reg::R0, gpr(*context, rt), Width::W32);
                e.sign_extend32(Reg::S4, Reg::R0);
            }
            if (!hi) {
                return;
            }
            // HI comes from a 64-bit product of extended operands, which cannot overflow: the
            // largest signed case, -2^31 times itself, is 2^62. The kind of extension is the whole
            // difference between mult and multu.
            if (id == InstrId::mult) {
                e.mov(Reg::R0, gpr(*context, rs), Width::W32);
                e.mov(Reg::R1, gpr(*context, rt), Width::W32);
            } else {
                e.mov_zero_extend32(Reg::R0, gpr(*context, rs));
                e.mov_zero_extend32(Reg::R1, gpr(*context, rt));
            }
            e.multiply_low(Reg::R0, Loc::r(Reg::R1));
            e.mov(Reg::S3, Loc::r(Reg::R0));
            // The arithmetic shift moves the high word down and sign-extends it in one step. For
            // multu with 0xFFFFFFFF twice the product is 0xFFFFFFFE00000001, and HI becomes
            // 0xFFFFFFFFFFFFFFFE.
            e.shift(Reg::S3, emit::Shift::RightArithmetic, Loc::imm(32));
            return;
        case InstrId::dmult:
        case InstrId::dmultu:
            e.mov(Reg::R0, gpr(*context, rs));
            e.mov(Reg::R1, gpr(*context, rt));
            // Works on R0 and R1 in place: the low half of the 128-bit product is taken from R0
            // and the high half from R1.
            e.multiply_wide(id == InstrId::dmult);
            if (hi) {
                e.mov(Reg::S3, Loc::r(Reg::R1));
            }
            if (lo) {
                e.mov(Reg::S4, Loc::r(Reg::R0));
            }
            return;
        case InstrId::div:
        case InstrId::divu:
        case InstrId::ddiv:
        case InstrId::ddivu: break;
        default: return;
    }
    bool wide = id == InstrId::ddiv || id == InstrId::ddivu;
    bool is_signed = id == InstrId::div || id == InstrId::ddiv;
    // The word forms are widened and divided as 64-bit values. That makes -2^31 / -1 harmless,
    // since the quotient 2^31 fits, and sign-extending its low word gives -2^31 in LO. Only ddiv
    // needs the overflow guard below.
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
    // A zero divisor would fault on the host, while the MIPS instruction just leaves values in HI
    // and LO. The test therefore has to come before the divide.
    e.cmp_jump(Cond::Equal, Loc::r(Reg::R1), Loc::imm(0), by_zero);
    e.divide(is_signed);
    // HI and LO from R1 and R0; the 32-bit forms keep them sign-extended.
    auto deliver = [&](Reg to, Reg from) {
        wide ? e.mov(to, Loc::r(from)) : e.sign_extend32(to, from);
    };
    if (hi) {
        deliver(Reg::S3, Reg::R1);
    }
    if (lo) {
        deliver(Reg::S4, Reg::R0);
    }
    // Skips the zero case, which would otherwise overwrite the quotient and remainder just
    // delivered.
    e.jump(done);
    e.bind(by_zero);
    // The divide was jumped over, so R0 still holds the dividend, and that is what HI receives.
    if (hi) {
        deliver(Reg::S3, Reg::R0);
    }
    if (lo && is_signed) {
        // -1 for a dividend that is not negative, +1 for a negative one.
        e.mov(Reg::S4, Loc::r(Reg::R0));
        // For 7 the inversion gives -8, the shift -1, and the or leaves -1. For -7 the inversion
        // gives 6, the shift 0, and the or makes it 1.
        e.xor_(Reg::S4, Loc::imm(-1));
        e.shift(Reg::S4, emit::Shift::RightArithmetic, Loc::imm(63));
        e.or_(Reg::S4, Loc::imm(1));
    } else if (lo) {
        // All ones is the unsigned quotient for a zero divisor, and -1 is that value for both the
        // 64-bit form and the sign-extended word form.
        e.mov(Reg::S4, Loc::imm(-1));
    }
    e.bind(done);
}

}  // namespace N64Vantor
