/*
 * Turns abstract operations on registers, slots and constants into x86-64 machine code with
 * asmjit, then maps the result as executable memory. Operations append instructions to one buffer;
 * rcx, r11 and xmm0 serve as scratch between operands, and integer calls first move their
 * arguments into the host's argument registers. An operand form with no encoding here sets a
 * sticky failure flag instead of stopping, and generate then refuses to produce a block.
 * plan_frame must come before the code that enters, leaves or reads the inner frame, and addresses
 * of labels mean something only once generate has succeeded. Emitters share one process-wide
 * allocator, and a static initialiser registers the backend.
 */
#include "emitter.h"

#include <asmjit/x86.h>

#include <cstring>
#include <vector>

namespace N64Vantor::emit {

namespace x86 = asmjit::x86;

namespace {

// S0-S4 live in callee-saved registers so helpers leave them alone. The
// scratch registers avoid rcx, rdx, r9-r11: the emitter itself uses rcx for
// shift counts and compares, r11 for call targets and constants; rdx, r9 and
// r10 (C1-C3) are touched only by calls and products, which keep rdx.
const x86::Gp& gp(Reg reg) {
    // The entry is picked by the numeric value of Reg with no range check, so the order here has
    // to follow the enumeration. rcx and r11 are absent, which is why the emitter can overwrite
    // them without saving anything.
    static const x86::Gp table[] = {x86::rax, x86::rsi, x86::rdi, x86::r8,  x86::rbx, x86::r12, x86::r13,
                                    x86::r14, x86::r15, x86::rbp, x86::r9,  x86::r10, x86::rdx};
    return table[static_cast<int>(reg)];
}

// The first four integer arguments in the order of the System V AMD64 calling convention.
const x86::Gp argument_registers[] = {x86::rdi, x86::rsi, x86::rdx, x86::rcx};
// These are also C1 and C2, so a call with several arguments cannot take its sources from those
// registers.
const x86::Gp marshal_temps[] = {x86::r9, x86::r10};

// Covers rsi and rdi alone. rdx is an argument register too, but reads_call_clobbered deals with
// it.
bool is_argument_register(Reg reg) { return reg == Reg::R1 || reg == Reg::R2; }

// 64-bit instructions sign-extend a 32-bit immediate, so the test is signed: -1 fits, while
// 0xFFFFFFFF as a positive 64-bit value does not.
bool fits_imm32(std::int64_t v) { return v >= INT32_MIN && v <= INT32_MAX; }

// The address is base + (index << shift) + disp, so a shift of 3 scales the index by 8. The size
// matters where no register operand tells the instruction how many bytes to access.
x86::Mem memory(const Loc& loc, std::uint32_t size) {
    x86::Mem m = loc.has_index ? x86::ptr(gp(loc.reg), gp(loc.index), loc.shift, loc.disp, size)
                               : x86::ptr(gp(loc.reg), loc.disp, size);
    return m;
}

// The register number travels in value and the mask keeps it within 0 to 15. Number 0 would name
// xmm0, which many operations below overwrite as scratch.
x86::Xmm vector_register(const Loc& loc) { return x86::xmm(static_cast<std::uint32_t>(loc.value & 15)); }

bool is_vector(const Loc& loc) { return loc.kind == Loc::Kind::Vector; }

// The same relation with its operands the other way round.
Cond mirrored(Cond cond) {
    // This swaps the operands and does not negate: 5 < r becomes r > 5, not r >= 5. Equal and
    // NotEqual read the same both ways and take the default.
    switch (cond) {
        case Cond::LessS: return Cond::GreaterS;
        case Cond::LessEqS: return Cond::GreaterEqS;
        case Cond::GreaterS: return Cond::LessS;
        case Cond::GreaterEqS: return Cond::LessEqS;
        case Cond::LessU: return Cond::GreaterU;
        case Cond::LessEqU: return Cond::GreaterEqU;
        case Cond::GreaterU: return Cond::LessU;
        case Cond::GreaterEqU: return Cond::LessEqU;
        default: return cond;
    }
}

// One allocator serves all emitters and release_block, built on first use. With dual mapping each
// allocation has two views of the same memory, one executable and one writable.
asmjit::JitAllocator& allocator() {
    static asmjit::JitAllocator instance = [] {
        asmjit::JitAllocator::CreateParams params{};
        // A released translation gives its mapping back instead of leaving an
        // empty block behind for the next one: translations happen once per
        // game start, and a kept block would hide a failing mapping.
        params.options = asmjit::JitAllocatorOptions::kUseDualMapping | asmjit::JitAllocatorOptions::kImmediateRelease;
        return asmjit::JitAllocator(&params);
    }();
    return instance;
}

// asmjit reports encoding errors here as they happen. Only the fact is kept, and the emitter sets
// the same flag by hand for operands it does not support, so one check in generate covers both.
class RecordingErrorHandler : public asmjit::ErrorHandler {
public:
    void handleError(asmjit::Error, const char*, asmjit::BaseEmitter*) override { failed = true; }
    bool failed = false;
};

}  // namespace

// An instance yields at most one block, since generate marks it finished before doing anything
// else. Methods append at the current end of the buffer, so the order of calls is the order of the
// code.
class AsmjitEmitter final : public Emitter {
public:
    AsmjitEmitter();
    ~AsmjitEmitter() override;
    AsmjitEmitter(const AsmjitEmitter&) = delete;
    AsmjitEmitter& operator=(const AsmjitEmitter&) = delete;

    bool failed() const override;
    Label new_label() override;
    void bind(Label label) override;
    bool is_bound(Label label) const override;
    void plan_frame(const Reg* also_saved, std::size_t count, bool calls_host) override;
    void align_stack() override;
    void align_code(std::uint32_t bytes) override;
    void enter_function() override;
    void call_and_leave_outer(Label body) override;
    void enter_function_sharing_base() override;
    void leave_function() override;
    void restore_saved(Reg saved) override;
    void push(Reg r) override;
    void pop(Reg r) override;
    void mov(Reg dst, const Loc& src, Width width) override;
    void mov_zero_extend32(Reg dst, const Loc& src) override;
    void store(const Loc& slot, const Loc& src, Width width) override;
    void add(Reg dst, const Loc& src, Width width) override;
    void sub(Reg dst, const Loc& src, Width width) override;
    void and_(Reg dst, const Loc& src, Width width) override;
    void or_(Reg dst, const Loc& src, Width width) override;
    void xor_(Reg dst, const Loc& src, Width width) override;
    void sign_extend32(Reg dst, Reg src) override;
    void extend(Reg dst, Reg src, unsigned bytes, bool is_signed) override;
    void load_memory(Reg dst, const Loc& slot, unsigned bytes, bool is_signed) override;
    void store_memory(const Loc& slot, Reg src, unsigned bytes) override;
    void shift(Reg dst, Shift kind, const Loc& count, Width width) override;
    void shifted_ones(Reg count_and_dst, Shift kind, Width width) override;
    void rotate_left32(Reg dst) override;
    void set_compare(Cond cond, const Loc& a, const Loc& b, Reg dst) override;
    void multiply_low(Reg dst, const Loc& src, Width width) override;
    void multiply_wide(bool is_signed) override;
    void divide(bool is_signed) override;
    void float_arith(FloatOp op, bool is_double, const Loc& out, const Loc& a, const Loc& b) override;
    void float_load_word(const Loc& out, const Loc& slot) override;
    void float_store_word(const Loc& slot, const Loc& value) override;
    void float_load_swapped(const Loc& out, const Loc& slot) override;
    void float_store_swapped(const Loc& slot, const Loc& value) override;
    void float_compare(FloatRelation relation, bool is_double, const Loc& a, const Loc& b, Reg dst) override;
    void int_to_float(const Loc& out, const Loc& value, Width int_width, bool to_double) override;
    void float_to_float(const Loc& out, const Loc& value, bool from_double) override;
    void float_to_int_truncate(Reg dst, const Loc& value, bool from_double, Width int_width) override;
    void call_host_float(const void* function, const Loc& value, bool is_double) override;
    void cmp_jump(Cond cond, const Loc& a, const Loc& b, Label target) override;
    void test_jump(Reg reg, std::int32_t mask, Label target) override;
    void zero_byte_jump(const std::uint8_t* address, Label target) override;
    void jump(Label target) override;
    void jump_indirect(Reg target) override;
    void jump_through_table(Reg byte_offset, const std::uint64_t* table) override;
    void call_host(const void* function, std::initializer_list<Loc> args) override;
    void call_register(Reg target, std::initializer_list<Loc> args) override;
    void call_label(Label target, std::initializer_list<Loc> args) override;
    Label call_patchable(std::int64_t provisional_target, std::initializer_list<Loc> args) override;
    void tail_call_passing_on(const void* function, std::initializer_list<Loc> extra_args) override;
    void trap() override;
    bool generate(Block& block) override;
    std::uint64_t address_of(Label label) const override;

private:
    // Does the work of store without the flag bookkeeping. It returns from several places, so
    // store wraps it and updates the record once afterwards.
    void store_value(const Loc& slot, const Loc& src, Width width);

    struct State;
    std::unique_ptr<State> state_;
};

// Everything that lasts between calls. The assembler is declared after the code holder so that it
// is destroyed first, while the holder it is attached to still exists.
struct AsmjitEmitter::State {
    asmjit::CodeHolder code;
    RecordingErrorHandler errors;
    std::unique_ptr<x86::Assembler> a;
    // Executable address of the block, zero until generate succeeds; address_of adds label offsets
    // to it.
    std::uint64_t base = 0;
    bool finished = false;
    // The frame of the function being emitted.
    std::vector<Reg> saved;
    // Bytes between rsp and the last saved register, either 0 or 8. Entry, exit and restore_saved
    // all have to use the same value.
    std::int32_t padding = 0;
    // Where the flags still hold the comparison of the last set_compare
    // (flags_cc holds when flags_reg is 1): the code offset right behind it
    // and the moves and stores since, which change no flags; none after a
    // label, where other code may arrive.
    std::size_t flags_at = SIZE_MAX;
    Reg flags_reg = Reg::R0;
    x86::CondCode flags_cc = x86::CondCode::kE;

    std::size_t offset() const { return a->offset(); }
    // After an instruction that began at start and left the flags as they
    // were; writes of flags_reg end what is known.
    void flags_kept(std::size_t start, bool writes_flags_reg) {
        // Say set_compare ended at offset 40: a move emitted from 40 to 43 carries the record on
        // to 43. An instruction that does not call this leaves the record at 40, so it no longer
        // matches the current offset and lapses by itself.
        flags_at = start == flags_at && !writes_flags_reg ? offset() : SIZE_MAX;
    }

    State() {
        // The handler is not attached yet at this point, so a failed init has to be recorded by
        // hand.
        if (code.init(asmjit::Environment::host()) != asmjit::kErrorOk) {
            errors.failed = true;
        }
        code.setErrorHandler(&errors);
        a = std::make_unique<x86::Assembler>(&code);
    }

    // dst <- the low 32 (W32, sign-extended) or 64 bits of a vector register.
    void load_from_vector(const x86::Gp& dst, const Loc& src, Width width) {
        // movd clears the upper half of dst, so a low word of 0xFFFFFFFE would read as 4294967294;
        // the sign extension makes it -2, in line with what load gives for the other sources.
        if (width == Width::W32) {
            a->movd(dst.r32(), vector_register(src));
            a->movsxd(dst, dst.r32());
        } else {
            a->movq(dst, vector_register(src));
        }
    }

    // A floating value into an xmm register: the slot's low 4 or 8 bytes.
    void load_float(const x86::Xmm& dst, const Loc& src, bool is_double) {
        // General registers and constants are not accepted as floating sources and mark the
        // emission as failed. Copying a register onto itself emits nothing.
        if (is_vector(src)) {
            if (vector_register(src) != dst) {
                a->movaps(dst, vector_register(src));
            }
        } else if (src.kind == Loc::Kind::Memory) {
            is_double ? a->movsd(dst, memory(src, 8)) : a->movss(dst, memory(src, 4));
        } else {
            errors.failed = true;
        }
    }

    // The low 4 or 8 bytes of src into a slot, the rest of it unchanged.
    void store_float(const Loc& out, const x86::Xmm& src, bool is_double) {
        // Between two xmm registers movss and movsd replace just the low lane, and to memory they
        // write just 4 or 8 bytes; that is what keeps the rest of the slot.
        if (is_vector(out)) {
            is_double ? a->movsd(vector_register(out), src) : a->movss(vector_register(out), src);
        } else if (out.kind == Loc::Kind::Memory) {
            is_double ? a->movsd(memory(out, 8), src) : a->movss(memory(out, 4), src);
        } else {
            errors.failed = true;
        }
    }

    // op xmm0, b for a slot or a vector register.
    template <typename Op>
    void float_operand(const Loc& b, bool is_double, Op op) {
        // op is called with either an xmm register or a memory operand as its second argument, so
        // callers pass a generic lambda. The scalar instructions used need no alignment of the
        // memory operand.
        if (is_vector(b)) {
            op(x86::xmm0, vector_register(b));
        } else if (b.kind == Loc::Kind::Memory) {
            op(x86::xmm0, memory(b, is_double ? 8 : 4));
        } else {
            errors.failed = true;
        }
    }

    void load(const x86::Gp& dst, const Loc& src, Width width) {
        // A W32 load leaves the value sign-extended to 64 bits, except for Address, which is
        // always computed in full. No scratch register is used besides dst, and marshal and
        // compare rely on that.
        switch (src.kind) {
            case Loc::Kind::Vector: load_from_vector(dst, src, width); break;
            case Loc::Kind::Register:
                if (width == Width::W32) {
                    // Emitted even when source and destination are the same register, because the
                    // upper half may hold something other than the sign.
                    a->movsxd(dst, gp(src.reg).r32());
                } else if (dst != gp(src.reg)) {
                    a->mov(dst, gp(src.reg));
                }
                break;
            case Loc::Kind::Memory:
                if (width == Width::W32) {
                    a->movsxd(dst, memory(src, 4));
                } else {
                    a->mov(dst, memory(src, 8));
                }
                break;
            case Loc::Kind::Address:
                // lea only computes the address; memory is not read and the width plays no part.
                a->lea(dst, memory(src, 8));
                break;
            case Loc::Kind::Constant: {
                // With W32 the constant 0x80000000 turns into -2147483648 and needs the 64-bit
                // move below. With W64 it stays positive and the 32-bit move does, since writing a
                // 32-bit register clears the upper half.
                std::int64_t v = width == Width::W32 ? static_cast<std::int32_t>(src.value) : src.value;
                if (v == 0) {
                    // Shorter than a move but it changes the flags, so mov and store drop the
                    // recorded comparison when their source is a constant.
                    a->xor_(dst.r32(), dst.r32());
                } else if (v > 0 && v <= UINT32_MAX) {
                    a->mov(dst.r32(), static_cast<std::uint32_t>(v));
                } else {
                    a->mov(dst, v);
                }
                break;
            }
        }
    }

    bool reads_argument_register(const Loc& loc) const {
        // Constants and vector registers name no general register, so their reg and index fields
        // must not be looked at.
        if (loc.kind == Loc::Kind::Constant || loc.kind == Loc::Kind::Vector) {
            return false;
        }
        return is_argument_register(loc.reg) || (loc.has_index && is_argument_register(loc.index));
    }

    bool reads_call_clobbered(const Loc& loc) const {
        // C1 and C2 are the parking registers and C3 is rdx, the third argument. Vector sources
        // count as well, so marshal takes one only as a lone argument.
        auto clobbered = [](Reg r) { return r == Reg::C1 || r == Reg::C2 || r == Reg::C3; };
        return loc.kind == Loc::Kind::Vector ||
               (loc.kind != Loc::Kind::Constant && (clobbered(loc.reg) || (loc.has_index && clobbered(loc.index))));
    }

    // Argument sources may sit in argument registers (R1 is rsi, R2 is rdi).
    // rdx and rcx are sources only of a lone argument, so the third and fourth
    // arguments go straight there; the first two are parked in r9/r10 when
    // they read rsi or rdi. r11 stays free for the call target.
    void marshal(std::initializer_list<Loc> args) {
        // The stack is not touched: alignment at the call is up to the frame code, and arguments
        // beyond the fourth are refused instead of being spilled.
        if (args.size() > 4) {
            errors.failed = true;
            return;
        }
        const Loc* list = args.begin();
        // A lone argument is exempt because nothing is written before it is read. With more,
        // loading rdx or parking in r9 or r10 could destroy a source still to come.
        for (std::size_t i = 0; args.size() > 1 && i < args.size(); ++i) {
            if (reads_call_clobbered(list[i])) {
                errors.failed = true;
                return;
            }
        }
        // These go first, while rsi and rdi still hold their old values, so a third argument may
        // be taken from R1 or R2.
        for (std::size_t i = 2; i < args.size(); ++i) {
            load(argument_registers[i], list[i], Width::W64);
        }
        // For the arguments (R1, R2), rsi is parked in r9 and rdi in r10, then rdi is filled from
        // r9 and rsi from r10. Loading rdi directly would overwrite the second source before it
        // was read.
        bool parked[2] = {};
        for (std::size_t i = 0; i < args.size() && i < 2; ++i) {
            if (reads_argument_register(list[i])) {
                load(marshal_temps[i], list[i], Width::W64);
                parked[i] = true;
            }
        }
        for (std::size_t i = 0; i < args.size() && i < 2; ++i) {
            if (parked[i]) {
                a->mov(argument_registers[i], marshal_temps[i]);
            } else {
                // A source that was not parked reads neither rsi nor rdi, so filling them one
                // after the other cannot disturb it.
                load(argument_registers[i], list[i], Width::W64);
            }
        }
    }

    // Flags of a - b as 64-bit values; rcx and r11 are free here.
    void compare(const Loc& a_loc, const Loc& b_loc) {
        if (a_loc.kind == Loc::Kind::Memory && b_loc.kind == Loc::Kind::Constant && fits_imm32(b_loc.value)) {
            a->cmp(memory(a_loc, 8), asmjit::Imm(b_loc.value));  // bnez on a slot: no load first
            return;
        }
        // A register is compared where it is; any other left operand is loaded into r11.
        x86::Gp left = x86::r11;
        if (a_loc.kind == Loc::Kind::Register) {
            left = gp(a_loc.reg);
        } else {
            load(x86::r11, a_loc, Width::W64);
        }
        switch (b_loc.kind) {
            case Loc::Kind::Register: a->cmp(left, gp(b_loc.reg)); break;
            case Loc::Kind::Memory: a->cmp(left, memory(b_loc, 8)); break;
            case Loc::Kind::Address:
            case Loc::Kind::Constant:
            case Loc::Kind::Vector:
                if (b_loc.kind == Loc::Kind::Constant && fits_imm32(b_loc.value)) {
                    a->cmp(left, asmjit::Imm(b_loc.value));
                } else {
                    // r11 may already hold the left operand, so a right operand that has to be
                    // loaded goes to rcx.
                    load(x86::rcx, b_loc, Width::W64);
                    a->cmp(left, x86::rcx);
                }
                break;
        }
    }

    // A slot or a small constant on the left and a register on the right
    // swap places, so the compare reads the slot in place. The relation that
    // then holds for the flags.
    Cond compare_in_place(Cond cond, const Loc& a_loc, const Loc& b_loc) {
        // cmp has no form with an immediate on the left. For 5 < r it emits cmp r, 5 and returns
        // GreaterS; callers must go on with the returned relation, not the one they passed.
        const bool a_in_place = a_loc.kind == Loc::Kind::Memory ||
                                (a_loc.kind == Loc::Kind::Constant && fits_imm32(a_loc.value));
        if (a_in_place && b_loc.kind == Loc::Kind::Register) {
            compare(b_loc, a_loc);
            return mirrored(cond);
        }
        compare(a_loc, b_loc);
        return cond;
    }

    // Shared operand handling for the two-operand instructions. A W32 operation writes the 32-bit
    // register, which clears the upper half: 0x7FFFFFFF + 1 leaves 2147483648, not a negative
    // number. Callers that need the sign have to follow with sign_extend32.
    template <typename Op>
    void binary(Reg dst, const Loc& src, Width width, Op op) {
        x86::Gp d = width == Width::W32 ? gp(dst).r32() : gp(dst);
        switch (src.kind) {
            case Loc::Kind::Register:
                op(d, width == Width::W32 ? gp(src.reg).r32() : gp(src.reg));
                break;
            case Loc::Kind::Memory:
                op(d, memory(src, width == Width::W32 ? 4 : 8));
                break;
            case Loc::Kind::Address:
                // The instructions cannot take an address as a value, so it is computed into r11
                // first.
                a->lea(x86::r11, memory(src, 8));
                op(d, width == Width::W32 ? x86::Gp(x86::r11d) : x86::Gp(x86::r11));
                break;
            case Loc::Kind::Constant:
                // A W32 constant always fits once cut to 32 bits: 0xFFFFFFFF is encoded as -1. A
                // wide 64-bit constant has to pass through r11.
                if (width == Width::W32 || fits_imm32(src.value)) {
                    op(d, asmjit::Imm(width == Width::W32 ? static_cast<std::int32_t>(src.value) : src.value));
                } else {
                    a->mov(x86::r11, src.value);
                    op(d, x86::r11);
                }
                break;
            case Loc::Kind::Vector:
                load_from_vector(x86::r11, src, width);
                op(d, width == Width::W32 ? x86::Gp(x86::r11d) : x86::Gp(x86::r11));
                break;
        }
    }
};

AsmjitEmitter::AsmjitEmitter() : state_(std::make_unique<State>()) {}
// Defined below State because destroying the unique_ptr needs the complete type. The generated
// block is not freed here; it lives until release_block.
AsmjitEmitter::~AsmjitEmitter() = default;

// Nothing resets the flag, so a caller can emit a whole sequence and ask once at the end.
bool AsmjitEmitter::failed() const { return state_->errors.failed; }

// Only asmjit's numeric id is handed out; the other methods rebuild an asmjit label from it.
Label AsmjitEmitter::new_label() { return Label{state_->a->newLabel().id()}; }

void AsmjitEmitter::bind(Label label) {
    state_->a->bind(asmjit::Label(label.id));
    // Binding emits no bytes, so the offset check alone would still match. Without this reset a
    // cmp_jump right behind the label would use flags that a jump from elsewhere never set.
    state_->flags_at = SIZE_MAX;
}

// An invalid label counts as unbound, and its id is not passed to asmjit.
bool AsmjitEmitter::is_bound(Label label) const { return label.valid() && state_->code.isLabelBound(label.id); }

// Emits nothing; it fixes the layout that the inner entry, the exits and restore_saved use
// afterwards, so it must run before them. Duplicates are dropped, and a register outside S2-S4 and
// C0 marks the emission as failed.
void AsmjitEmitter::plan_frame(const Reg* also_saved, std::size_t count, bool calls_host) {
    State& s = *state_;
    // S0 and S1 are saved by the outer entry alone: calls inside the block
    // leave them as they are.
    s.saved.clear();
    for (std::size_t i = 0; i < count; ++i) {
        const Reg r = also_saved[i];
        bool callee_saved = r == Reg::S2 || r == Reg::S3 || r == Reg::S4 || r == Reg::C0;
        bool already = false;
        for (Reg have : s.saved) {
            already = already || have == r;
        }
        if (!callee_saved) {
            s.errors.failed = true;
        } else if (!already) {
            s.saved.push_back(r);
        }
    }
    // With the return address, an odd count of pushes leaves rsp 16-byte
    // aligned for calls; an even count needs eight bytes more.
    s.padding = calls_host && s.saved.size() % 2 == 0 ? 8 : 0;
}

// Rounds rsp down to a multiple of 16. The old value is not kept, so whatever was pushed before
// can no longer be popped by counting.
void AsmjitEmitter::align_stack() { state_->a->and_(x86::rsp, -16); }

void AsmjitEmitter::align_code(std::uint32_t bytes) {
    state_->a->align(asmjit::AlignMode::kCode, bytes);
    // The padding may come out as zero bytes, in which case the offset check would not notice the
    // boundary.
    state_->flags_at = SIZE_MAX;
}

// Entry from host code: the first two arguments become S0 and S1, whose old values must be pushed
// before they are overwritten. Return address, two pushes and 8 bytes make 32, so the call in
// call_and_leave_outer starts from an aligned stack.
void AsmjitEmitter::enter_function() {
    auto& a = *state_->a;
    a.push(gp(Reg::S0));
    a.push(gp(Reg::S1));
    a.sub(x86::rsp, 8);
    a.mov(gp(Reg::S0), x86::rdi);
    a.mov(gp(Reg::S1), x86::rsi);
}

// Undoes enter_function in reverse, so the two belong together with the stack unchanged in
// between. rax is left alone, and the host receives whatever the body returned in it.
void AsmjitEmitter::call_and_leave_outer(Label body) {
    auto& a = *state_->a;
    a.call(asmjit::Label(body.id));
    a.add(x86::rsp, 8);
    a.pop(gp(Reg::S1));
    a.pop(gp(Reg::S0));
    a.ret();
}

// Entry for calls from within the block, where S0 and S1 already hold their values and are neither
// saved nor set.
void AsmjitEmitter::enter_function_sharing_base() {
    auto& a = *state_->a;
    State& s = *state_;
    for (Reg r : s.saved) {
        a.push(gp(r));
    }
    if (s.padding != 0) {
        a.sub(x86::rsp, s.padding);
    }
}

// Mirrors enter_function_sharing_base: padding first, then the registers in reverse. The plan is
// only read, so several exits can be emitted for one entry.
void AsmjitEmitter::leave_function() {
    auto& a = *state_->a;
    State& s = *state_;
    if (s.padding != 0) {
        a.add(x86::rsp, s.padding);
    }
    // Testing before decrementing lets the unsigned index count down to 0 without wrapping.
    for (std::size_t i = s.saved.size(); i-- > 0;) {
        a.pop(gp(s.saved[i]));
    }
    a.ret();
}

// Reloads the value a register had on entry while leaving the frame in place. A register outside
// the plan marks the emission as failed.
void AsmjitEmitter::restore_saved(Reg saved) {
    State& s = *state_;
    for (std::size_t i = 0; i < s.saved.size(); ++i) {
        if (s.saved[i] == saved) {
            // The first register pushed lies highest. With S2 and S3 saved and 8 bytes of padding,
            // S3 is at rsp + 8 and S2 at rsp + 16. This holds only while no other push is
            // outstanding.
            const std::int32_t above = static_cast<std::int32_t>(8 * (s.saved.size() - 1 - i)) + s.padding;
            s.a->mov(gp(saved), x86::qword_ptr(x86::rsp, above));
            return;
        }
    }
    s.errors.failed = true;
}

// Moves rsp by 8, which shifts the offsets restore_saved computes and the alignment for calls
// until the matching pop.
void AsmjitEmitter::push(Reg r) { state_->a->push(gp(r)); }

void AsmjitEmitter::pop(Reg r) { state_->a->pop(gp(r)); }

void AsmjitEmitter::mov(Reg dst, const Loc& src, Width width) {
    // Taken before the load, which may emit nothing when the value is already in place.
    const std::size_t start = state_->offset();
    state_->load(gp(dst), src, width);
    // A zero is made with an xor.
    state_->flags_kept(start, dst == state_->flags_reg || src.kind == Loc::Kind::Constant);
}

void AsmjitEmitter::mov_zero_extend32(Reg dst, const Loc& src) {
    auto& a = *state_->a;
    // Writing a 32-bit register clears the upper half, so a plain 32-bit move does the extension,
    // even from a register to itself. No flag record is kept here, so a recorded comparison
    // lapses.
    switch (src.kind) {
        case Loc::Kind::Register: a.mov(gp(dst).r32(), gp(src.reg).r32()); break;
        case Loc::Kind::Memory: a.mov(gp(dst).r32(), memory(src, 4)); break;
        case Loc::Kind::Address:
            a.lea(gp(dst), memory(src, 8));
            // Cuts the computed 64-bit address to its low 32 bits.
            a.mov(gp(dst).r32(), gp(dst).r32());
            break;
        case Loc::Kind::Constant: a.mov(gp(dst).r32(), static_cast<std::uint32_t>(src.value)); break;
        case Loc::Kind::Vector: a.movd(gp(dst).r32(), vector_register(src)); break;
    }
}

void AsmjitEmitter::store(const Loc& slot, const Loc& src, Width width) {
    const std::size_t start = state_->offset();
    store_value(slot, src, width);
    // A constant bound for a vector register passes through load, where a zero is made with an xor
    // that changes the flags.
    state_->flags_kept(start, src.kind == Loc::Kind::Constant);
}

void AsmjitEmitter::store_value(const Loc& slot, const Loc& src, Width width) {
    auto& a = *state_->a;
    std::uint32_t size = width == Width::W32 ? 4 : 8;
    if (is_vector(slot)) {
        // A 64-bit value is the whole slot; a 32-bit one its low half.
        const x86::Xmm v = vector_register(slot);
        if (is_vector(src)) {
            width == Width::W32 ? a.movss(v, vector_register(src)) : a.movsd(v, vector_register(src));
            return;
        }
        if (src.kind == Loc::Kind::Memory && width == Width::W64) {
            a.movsd(v, memory(src, 8));
            return;
        }
        // General registers reach an xmm register directly; the remaining sources go through r11.
        x86::Gp value = x86::r11;
        if (src.kind == Loc::Kind::Register) {
            value = gp(src.reg);
        } else {
            state_->load(x86::r11, src, Width::W64);
        }
        if (width == Width::W32) {
            // movd straight into the slot's register would clear everything above the low word.
            // Going through xmm0 lets movss replace that word alone.
            a.movd(x86::xmm0, value.r32());
            a.movss(v, x86::xmm0);
        } else {
            a.movq(v, value);
        }
        return;
    }
    if (is_vector(src)) {
        width == Width::W32 ? a.movss(memory(slot, 4), vector_register(src)) : a.movsd(memory(slot, 8), vector_register(src));
        return;
    }
    if (src.kind == Loc::Kind::Register) {
        a.mov(memory(slot, size), width == Width::W32 ? gp(src.reg).r32() : gp(src.reg));
    } else if (src.kind == Loc::Kind::Constant && (width == Width::W32 || fits_imm32(src.value))) {
        a.mov(memory(slot, size), asmjit::Imm(width == Width::W32 ? static_cast<std::int32_t>(src.value) : src.value));
    } else {
        // No move has two memory operands, and a 64-bit store takes no wide immediate, so these
        // sources pass through r11.
        state_->load(x86::r11, src, Width::W64);
        a.mov(memory(slot, size), width == Width::W32 ? x86::Gp(x86::r11d) : x86::Gp(x86::r11));
    }
}

// The lambdas are generic because binary hands them a register, a memory operand or an immediate
// as the source.
void AsmjitEmitter::add(Reg dst, const Loc& src, Width width) {
    state_->binary(dst, src, width, [this](auto d, auto s) { state_->a->add(d, s); });
}
void AsmjitEmitter::sub(Reg dst, const Loc& src, Width width) {
    state_->binary(dst, src, width, [this](auto d, auto s) { state_->a->sub(d, s); });
}
void AsmjitEmitter::and_(Reg dst, const Loc& src, Width width) {
    state_->binary(dst, src, width, [this](auto d, auto s) { state_->a->and_(d, s); });
}
void AsmjitEmitter::or_(Reg dst, const Loc& src, Width width) {
    state_->binary(dst, src, width, [this](auto d, auto s) { state_->a->or_(d, s); });
}
void AsmjitEmitter::xor_(Reg dst, const Loc& src, Width width) {
    state_->binary(dst, src, width, [this](auto d, auto s) { state_->a->xor_(d, s); });
}

void AsmjitEmitter::sign_extend32(Reg dst, Reg src) { state_->a->movsxd(gp(dst), gp(src).r32()); }

namespace {
// Indexed by the numeric value of Cond, so the order has to follow that enumeration. The L and G
// codes are the signed relations, the B and A codes the unsigned ones.
const x86::CondCode condition_codes[] = {
    x86::CondCode::kE, x86::CondCode::kNE, x86::CondCode::kL, x86::CondCode::kLE, x86::CondCode::kG,
    x86::CondCode::kGE, x86::CondCode::kB, x86::CondCode::kBE, x86::CondCode::kA, x86::CondCode::kAE,
};
}  // namespace


void AsmjitEmitter::cmp_jump(Cond cond, const Loc& a_loc, const Loc& b_loc, Label target) {
    State& s = *state_;
    // A test of what set_compare just made jumps on its own comparison.
    if ((cond == Cond::Equal || cond == Cond::NotEqual) && a_loc.kind == Loc::Kind::Register &&
        a_loc.reg == s.flags_reg && b_loc.kind == Loc::Kind::Constant && b_loc.value == 0 &&
        s.flags_at == s.offset()) {
        // After a set_compare with LessS on two registers, a NotEqual test of the result against 0
        // becomes jl and an Equal test becomes jge, with no second compare.
        s.a->j(cond == Cond::NotEqual ? s.flags_cc : x86::negateCond(s.flags_cc), asmjit::Label(target.id));
        return;
    }
    // The operands may have been exchanged, so the jump has to use the relation that comes back.
    cond = state_->compare_in_place(cond, a_loc, b_loc);
    state_->a->j(condition_codes[static_cast<int>(cond)], asmjit::Label(target.id));
}

void AsmjitEmitter::set_compare(Cond cond, const Loc& a_loc, const Loc& b_loc, Reg dst) {
    cond = state_->compare_in_place(cond, a_loc, b_loc);
    // set and movzx leave the flags as they are, which is what allows cmp_jump to reuse them.
    // Clearing dst with an xor instead would destroy them.
    state_->a->set(condition_codes[static_cast<int>(cond)], x86::r11b);
    state_->a->movzx(gp(dst).r32(), x86::r11b);
    // Recorded last, so that the offset lies right behind the movzx. flags_cc takes the relation
    // after any exchange of operands, since that is the one the flags describe.
    state_->flags_at = state_->offset();
    state_->flags_reg = dst;
    state_->flags_cc = condition_codes[static_cast<int>(cond)];
}

void AsmjitEmitter::extend(Reg dst, Reg src, unsigned bytes, bool is_signed) {
    auto& a = *state_->a;
    const x86::Gp& s = gp(src);
    // The full 64-bit register is defined in each case: a byte 0xFF gives -1 signed and 255
    // unsigned. The unsigned forms write the 32-bit register, which clears the upper half.
    switch (bytes) {
        case 1: is_signed ? a.movsx(gp(dst), s.r8()) : a.movzx(gp(dst).r32(), s.r8()); break;
        case 2: is_signed ? a.movsx(gp(dst), s.r16()) : a.movzx(gp(dst).r32(), s.r16()); break;
        case 4: is_signed ? a.movsxd(gp(dst), s.r32()) : a.mov(gp(dst).r32(), s.r32()); break;
        default: state_->errors.failed = true; break;
    }
}

void AsmjitEmitter::load_memory(Reg dst, const Loc& slot, unsigned bytes, bool is_signed) {
    auto& a = *state_->a;
    if (slot.kind != Loc::Kind::Memory) {
        state_->errors.failed = true;
        return;
    }
    // Bytes are taken in host order, with no swapping. For 8 bytes there is nothing to extend, so
    // is_signed has no effect.
    switch (bytes) {
        case 1: is_signed ? a.movsx(gp(dst), memory(slot, 1)) : a.movzx(gp(dst).r32(), memory(slot, 1)); break;
        case 2: is_signed ? a.movsx(gp(dst), memory(slot, 2)) : a.movzx(gp(dst).r32(), memory(slot, 2)); break;
        case 4: is_signed ? a.movsxd(gp(dst), memory(slot, 4)) : a.mov(gp(dst).r32(), memory(slot, 4)); break;
        case 8: a.mov(gp(dst), memory(slot, 8)); break;
        default: state_->errors.failed = true; break;
    }
}

void AsmjitEmitter::store_memory(const Loc& slot, Reg src, unsigned bytes) {
    auto& a = *state_->a;
    if (slot.kind != Loc::Kind::Memory) {
        state_->errors.failed = true;
        return;
    }
    const std::size_t start = state_->offset();
    const x86::Gp& s = gp(src);
    switch (bytes) {
        case 1: a.mov(memory(slot, 1), s.r8()); break;
        case 2: a.mov(memory(slot, 2), s.r16()); break;
        case 4: a.mov(memory(slot, 4), s.r32()); break;
        case 8: a.mov(memory(slot, 8), s); break;
        default: state_->errors.failed = true; break;
    }
    // A plain store changes neither flags nor registers, so a comparison recorded before it stays
    // usable.
    state_->flags_kept(start, false);
}

void AsmjitEmitter::shift(Reg dst, Shift kind, const Loc& count, Width width) {
    auto& a = *state_->a;
    x86::Gp d = width == Width::W32 ? gp(dst).r32() : gp(dst);
    auto emit = [&](const auto& c) {
        switch (kind) {
            case Shift::Left: a.shl(d, c); break;
            case Shift::RightLogical: a.shr(d, c); break;
            case Shift::RightArithmetic: a.sar(d, c); break;
        }
    };
    if (count.kind == Loc::Kind::Constant) {
        // The processor masks a count in cl the same way, so constant and variable counts agree: a
        // W32 shift by 33 moves by 1.
        emit(asmjit::Imm(count.value & (width == Width::W32 ? 31 : 63)));
        return;
    }
    if (count.kind == Loc::Kind::Register) {
        // Only cl matters to the shift, so the low 32 bits of the count are enough. No Reg maps to
        // rcx, so nothing has to be saved.
        a.mov(x86::ecx, gp(count.reg).r32());
    } else if (count.kind == Loc::Kind::Memory) {
        a.mov(x86::ecx, memory(count, 4));
    } else {
        state_->errors.failed = true;
        return;
    }
    emit(x86::cl);
}

void AsmjitEmitter::shifted_ones(Reg count_and_dst, Shift kind, Width width) {
    auto& a = *state_->a;
    // One register is both count and result, so the count must be copied out before the ones
    // overwrite it. A W32 left shift by 8 gives 0xFFFFFF00 and a logical right shift 0x00FFFFFF;
    // an arithmetic right shift leaves all ones.
    a.mov(x86::ecx, gp(count_and_dst).r32());
    if (width == Width::W32) {
        a.mov(gp(count_and_dst).r32(), 0xFFFFFFFFu);
    } else {
        a.mov(gp(count_and_dst), -1);
    }
    x86::Gp d = width == Width::W32 ? gp(count_and_dst).r32() : gp(count_and_dst);
    switch (kind) {
        case Shift::Left: a.shl(d, x86::cl); break;
        case Shift::RightLogical: a.shr(d, x86::cl); break;
        case Shift::RightArithmetic: a.sar(d, x86::cl); break;
    }
}

// Rotating a 64-bit value by half its width exchanges the halves: 0x1111111122222222 becomes
// 0x2222222211111111.
void AsmjitEmitter::rotate_left32(Reg dst) { state_->a->rol(gp(dst), 32); }

void AsmjitEmitter::multiply_low(Reg dst, const Loc& src, Width width) {
    // The low half of a product is the same for signed and unsigned factors, so the signed
    // multiply serves both.
    state_->binary(dst, src, width, [this](auto d, auto s) { state_->a->imul(d, s); });
}

// Multiplies R0 by R1 and leaves the low half in R0 and the high half in R1. Unsigned 2^63 times 4
// is 2^65, which gives R0 = 0 and R1 = 2.
void AsmjitEmitter::multiply_wide(bool is_signed) {
    auto& a = *state_->a;
    // R0 is rax, so the product lands in rdx:rax; rdx (C3) is kept in r11.
    a.mov(x86::r11, x86::rdx);
    is_signed ? a.imul(gp(Reg::R1)) : a.mul(gp(Reg::R1));
    a.mov(gp(Reg::R1), x86::rdx);
    a.mov(x86::rdx, x86::r11);
}

// Divides R0 by R1, leaving the quotient in R0 and the remainder in R1; signed -7 / 2 gives -3 and
// -1. Callers have to rule out a zero divisor and the signed case INT64_MIN / -1 beforehand, as
// both raise a divide exception.
void AsmjitEmitter::divide(bool is_signed) {
    auto& a = *state_->a;
    a.mov(x86::r11, x86::rdx);
    if (is_signed) {
        // The dividend is the pair rdx:rax, so rdx has to be filled with the sign of rax, or with
        // zero in the unsigned case.
        a.cqo();
        a.idiv(gp(Reg::R1));
    } else {
        a.xor_(x86::edx, x86::edx);
        a.div(gp(Reg::R1));
    }
    a.mov(gp(Reg::R1), x86::rdx);
    a.mov(x86::rdx, x86::r11);
}

void AsmjitEmitter::float_arith(FloatOp op, bool is_double, const Loc& out, const Loc& a_loc, const Loc& b_loc) {
    auto& a = *state_->a;
    State& s = *state_;
    auto apply = [&](const x86::Xmm& d, const Loc& b) {
        // float_operand always offers xmm0 as destination; that argument is ignored here in favour
        // of d, so the same code can work in place.
        s.float_operand(b, is_double, [&](auto, auto v) {
            switch (op) {
                case FloatOp::Add: is_double ? a.addsd(d, v) : a.addss(d, v); break;
                case FloatOp::Sub: is_double ? a.subsd(d, v) : a.subss(d, v); break;
                case FloatOp::Mul: is_double ? a.mulsd(d, v) : a.mulss(d, v); break;
                case FloatOp::Div: is_double ? a.divsd(d, v) : a.divss(d, v); break;
                case FloatOp::Sqrt: is_double ? a.sqrtsd(d, v) : a.sqrtss(d, v); break;
            }
        });
    };
    // The scalar operations change only the low lanes of their destination,
    // as a store of the result into the slot would: a vector output that
    // the second operand does not occupy is worked on in place.
    if (op != FloatOp::Sqrt && is_vector(out) && !(is_vector(b_loc) && b_loc.value == out.value)) {
        const x86::Xmm d = vector_register(out);
        // If the first operand already sits in the output, no copy is needed and the operation is
        // a single instruction. Were b in the output register, copying a there would destroy it,
        // so that case goes through xmm0 below.
        if (!(is_vector(a_loc) && a_loc.value == out.value)) {
            if (is_vector(a_loc)) {
                is_double ? a.movsd(d, vector_register(a_loc)) : a.movss(d, vector_register(a_loc));
            } else {
                // A scalar load from memory would clear the lanes above the value, so it lands in
                // xmm0 and only the low lane is moved over.
                s.load_float(x86::xmm0, a_loc, is_double);
                is_double ? a.movsd(d, x86::xmm0) : a.movss(d, x86::xmm0);
            }
        }
        apply(d, b_loc);
        return;
    }
    if (op == FloatOp::Sqrt) {
        // The square root has one operand, a_loc; b_loc is not looked at.
        apply(x86::xmm0, a_loc);
    } else {
        s.load_float(x86::xmm0, a_loc, is_double);
        apply(x86::xmm0, b_loc);
    }
    s.store_float(out, x86::xmm0, is_double);
}

void AsmjitEmitter::float_load_word(const Loc& out, const Loc& slot) {
    if (slot.kind != Loc::Kind::Memory) {
        state_->errors.failed = true;
        return;
    }
    // The four bytes move unchanged. They pass through xmm0 because loading straight into a vector
    // slot would clear the rest of it, which store_float keeps.
    state_->a->movss(x86::xmm0, memory(slot, 4));
    state_->store_float(out, x86::xmm0, false);
}

void AsmjitEmitter::float_store_word(const Loc& slot, const Loc& value) {
    if (slot.kind != Loc::Kind::Memory) {
        state_->errors.failed = true;
        return;
    }
    if (is_vector(value)) {
        state_->a->movss(memory(slot, 4), vector_register(value));
        return;
    }
    // Reached when the value is in memory as well; other kinds are refused inside load_float.
    state_->load_float(x86::xmm0, value, false);
    state_->a->movss(memory(slot, 4), x86::xmm0);
}

void AsmjitEmitter::float_load_swapped(const Loc& out, const Loc& slot) {
    if (slot.kind != Loc::Kind::Memory || !is_vector(out)) {
        state_->errors.failed = true;
        return;
    }
    state_->a->movsd(vector_register(out), memory(slot, 8));
    // The shuffle exchanges the two low 32-bit lanes, so the 64-bit value ends up with its halves
    // swapped compared with memory.
    state_->a->pshufd(vector_register(out), vector_register(out), 0xE1);
}

void AsmjitEmitter::float_store_swapped(const Loc& slot, const Loc& value) {
    if (slot.kind != Loc::Kind::Memory || !is_vector(value)) {
        state_->errors.failed = true;
        return;
    }
    // The exchange is done in xmm0, so the register holding the value keeps its order.
    state_->a->pshufd(x86::xmm0, vector_register(value), 0xE1);
    state_->a->movsd(memory(slot, 8), x86::xmm0);
}

void AsmjitEmitter::float_compare(FloatRelation relation, bool is_double, const Loc& a_loc, const Loc& b_loc, Reg dst) {
    auto& a = *state_->a;
    State& s = *state_;
    // ucomis sets ZF, PF and CF all for unordered, CF for less, ZF for equal.
    // The ordered less relations compare the other way round so that
    // "above" (CF and ZF clear) excludes the unordered case.
    bool swapped = relation == FloatRelation::Less || relation == FloatRelation::LessEq;
    const Loc& left = swapped ? b_loc : a_loc;
    const Loc& right = swapped ? a_loc : b_loc;
    s.load_float(x86::xmm0, left, is_double);
    s.float_operand(right, is_double, [&](auto d, auto v) { is_double ? a.ucomisd(d, v) : a.ucomiss(d, v); });
    switch (relation) {
        case FloatRelation::Equal:
            // Equality needs both flags, since an unordered result sets ZF too; the parity test
            // removes that case.
            a.sete(x86::r11b);
            a.setnp(x86::cl);
            a.and_(x86::r11b, x86::cl);
            break;
        // With a = 1 and b = NaN, Less yields 0 because CF is set, while UnorderedLess below keeps
        // the operand order, tests that same CF and yields 1.
        case FloatRelation::Less: a.seta(x86::r11b); break;
        case FloatRelation::LessEq: a.setae(x86::r11b); break;
        case FloatRelation::Unordered: a.setp(x86::r11b); break;
        case FloatRelation::UnorderedEqual: a.sete(x86::r11b); break;
        case FloatRelation::UnorderedLess: a.setb(x86::r11b); break;
        case FloatRelation::UnorderedLessEq: a.setbe(x86::r11b); break;
    }
    a.movzx(gp(dst).r32(), x86::r11b);
}

void AsmjitEmitter::int_to_float(const Loc& out, const Loc& value, Width int_width, bool to_double) {
    auto& a = *state_->a;
    State& s = *state_;
    // Clearing xmm0 first breaks the dependency on its old upper lanes.
    a.xorps(x86::xmm0, x86::xmm0);
    if (is_vector(value)) {
        s.load_from_vector(x86::r11, value, int_width);
        x86::Gp v = int_width == Width::W32 ? x86::Gp(x86::r11d) : x86::Gp(x86::r11);
        to_double ? a.cvtsi2sd(x86::xmm0, v) : a.cvtsi2ss(x86::xmm0, v);
    } else if (value.kind == Loc::Kind::Memory) {
        // The size of the memory operand tells the conversion whether to read a 32-bit or a 64-bit
        // integer.
        x86::Mem v = memory(value, int_width == Width::W32 ? 4 : 8);
        to_double ? a.cvtsi2sd(x86::xmm0, v) : a.cvtsi2ss(x86::xmm0, v);
    } else {
        s.errors.failed = true;
        return;
    }
    // Values that do not fit exactly are rounded by the mode set in MXCSR, which the emitter never
    // changes.
    s.store_float(out, x86::xmm0, to_double);
}

void AsmjitEmitter::float_to_float(const Loc& out, const Loc& value, bool from_double) {
    auto& a = *state_->a;
    State& s = *state_;
    s.float_operand(value, from_double, [&](auto d, auto v) { from_double ? a.cvtsd2ss(d, v) : a.cvtss2sd(d, v); });
    // The result has the other precision, hence the negated flag: from double 4 bytes are stored,
    // from single 8.
    s.store_float(out, x86::xmm0, !from_double);
}

void AsmjitEmitter::float_to_int_truncate(Reg dst, const Loc& value, bool from_double, Width int_width) {
    auto& a = *state_->a;
    State& s = *state_;
    // Truncation goes toward zero whatever the rounding mode: -1.7 becomes -1. With W32 the upper
    // half of dst is cleared, not sign-extended. A NaN or a value out of range yields the lone top
    // bit, 0x80000000 for W32.
    x86::Gp d = int_width == Width::W32 ? gp(dst).r32() : gp(dst);
    if (is_vector(value)) {
        from_double ? a.cvttsd2si(d, vector_register(value)) : a.cvttss2si(d, vector_register(value));
    } else if (value.kind == Loc::Kind::Memory) {
        from_double ? a.cvttsd2si(d, memory(value, 8)) : a.cvttss2si(d, memory(value, 4));
    } else {
        s.errors.failed = true;
    }
}

void AsmjitEmitter::call_host_float(const void* function, const Loc& value, bool is_double) {
    auto& a = *state_->a;
    // The convention passes the first floating argument in xmm0 and returns the result there, and
    // this method does not move the result on. No xmm register is preserved by the callee, so
    // values held in vector slots do not survive the call.
    state_->load_float(x86::xmm0, value, is_double);
    a.mov(x86::r11, reinterpret_cast<std::uint64_t>(function));
    a.call(x86::r11);
}

void AsmjitEmitter::test_jump(Reg reg, std::int32_t mask, Label target) {
    auto& a = *state_->a;
    // For a mask within one byte the low byte of the register is enough and encodes shorter.
    // Otherwise the mask is sign-extended, so -1 tests all 64 bits. The jump is taken when at
    // least one masked bit is set.
    if (mask >= 0 && mask <= 0xFF) {
        a.test(gp(reg).r8(), mask);
    } else {
        a.test(gp(reg), mask);
    }
    a.jnz(asmjit::Label(target.id));
}

void AsmjitEmitter::zero_byte_jump(const std::uint8_t* address, Label target) {
    auto& a = *state_->a;
    // The address is built into the code and the byte is read each time the jump is reached, so
    // host code can change the outcome later. The byte must stay at that address as long as the
    // block can run.
    a.mov(x86::r11, reinterpret_cast<std::uint64_t>(address));
    a.cmp(x86::byte_ptr(x86::r11), 0);
    a.je(asmjit::Label(target.id));
}

void AsmjitEmitter::jump(Label target) { state_->a->jmp(asmjit::Label(target.id)); }

void AsmjitEmitter::jump_indirect(Reg target) { state_->a->jmp(gp(target)); }

void AsmjitEmitter::jump_through_table(Reg byte_offset, const std::uint64_t* table) {
    auto& a = *state_->a;
    // The table's address is part of the code while its entries are read at run time, so the table
    // must outlive the block.
    a.mov(x86::r11, reinterpret_cast<std::uint64_t>(table));
    a.jmp(x86::qword_ptr(x86::r11, gp(byte_offset), 1));
}

void AsmjitEmitter::call_host(const void* function, std::initializer_list<Loc> args) {
    state_->marshal(args);
    // Loaded after the arguments; the absolute address in a register reaches host code at any
    // distance from the block.
    state_->a->mov(x86::r11, reinterpret_cast<std::uint64_t>(function));
    state_->a->call(x86::r11);
}

void AsmjitEmitter::call_register(Reg target, std::initializer_list<Loc> args) {
    // The target may sit in an argument register; r11 is not touched by marshalling.
    state_->a->mov(x86::r11, gp(target));
    state_->marshal(args);
    state_->a->call(x86::r11);
}

void AsmjitEmitter::call_label(Label target, std::initializer_list<Loc> args) {
    state_->marshal(args);
    state_->a->call(asmjit::Label(target.id));
}

Label AsmjitEmitter::call_patchable(std::int64_t provisional_target, std::initializer_list<Loc> args) {
    auto& a = *state_->a;
    state_->marshal(args);
    // movabs r11, imm64 spelled out so the target word is always eight bytes
    // at a known place, whatever the provisional value.
    a.db(0x49);
    a.db(0xBB);
    // The label marks the immediate, not the instruction. After generate, address_of gives the
    // place of the eight-byte target word, and a new value stored there redirects the call.
    Label site = new_label();
    bind(site);
    a.dq(static_cast<std::uint64_t>(provisional_target));
    a.call(x86::r11);
    return site;
}

void AsmjitEmitter::tail_call_passing_on(const void* function, std::initializer_list<Loc> extra_args) {
    auto& a = *state_->a;
    // rdi and rsi still hold the first two arguments of the running function and are handed on
    // untouched, so extras start at rdx. More than two extras, or one that reads rdi or rsi, mark
    // the emission as failed.
    std::size_t i = 2;
    for (const Loc& arg : extra_args) {
        if (i >= 4 || state_->reads_argument_register(arg)) {
            state_->errors.failed = true;
            return;
        }
        state_->load(argument_registers[i++], arg, Width::W64);
    }
    a.mov(x86::r11, reinterpret_cast<std::uint64_t>(function));
    // A jump, not a call: the function returns straight to the caller of this code, so the stack
    // has to be as it was on entry.
    a.jmp(x86::r11);
}

// Raises an invalid-opcode exception, so execution cannot run on past this point.
void AsmjitEmitter::trap() { state_->a->ud2(); }

bool AsmjitEmitter::generate(Block& block) {
    // Cleared first, so each failing return below leaves the caller with an empty block.
    block = {};
    State& s = *state_;
    if (s.finished) {
        return false;
    }
    // Set before any check, so a failed attempt uses up the emitter too.
    s.finished = true;
    if (s.errors.failed) {
        return false;
    }
    // Flattening gives the sections their offsets, which resolving the links depends on. A jump or
    // call to a label that was never bound still counts as unresolved here and fails the block.
    if (s.code.flatten() != asmjit::kErrorOk || s.code.resolveUnresolvedLinks() != asmjit::kErrorOk ||
        s.code.hasUnresolvedLinks()) {
        return false;
    }
    std::size_t size = s.code.codeSize();
    if (size == 0) {
        return false;
    }
    void* rx = nullptr;
    void* rw = nullptr;
    if (allocator().alloc(&rx, &rw, size) != asmjit::kErrorOk) {
        return false;
    }
    // The bytes are written through the writable view but run in the other one, so absolute
    // references must be computed for rx and not for rw.
    if (s.code.relocateToBase(reinterpret_cast<std::uint64_t>(rx)) != asmjit::kErrorOk ||
        s.code.copyFlattenedData(rw, size, asmjit::CopySectionFlags::kPadSectionBuffer) != asmjit::kErrorOk) {
        allocator().release(rx);
        return false;
    }
    asmjit::VirtMem::flushInstructionCache(rx, size);
    s.base = reinterpret_cast<std::uint64_t>(rx);
    // From here on the block belongs to the caller, who gives it back through release_block;
    // destroying the emitter does not free it.
    block.code = rx;
    block.size = size;
    // Added to an executable address, this gives the writable address of the same byte, for
    // example to patch a call target.
    block.executable_offset = static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(rw)) -
                              static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(rx));
    return true;
}

std::uint64_t AsmjitEmitter::address_of(Label label) const {
    // Before a successful generate the base is zero and the result is a mere offset. The label has
    // to be bound.
    return state_->base + state_->code.labelOffsetFromBase(label.id);
}

namespace {

// Takes the executable address that generate stored in the block, and accepts null. No thread may
// still be running in the block, since its mapping goes away.
void release_block(void* code) {
    if (code != nullptr) {
        allocator().release(code);
    }
}

// A new instance each time, because an emitter cannot be used again after generate.
std::unique_ptr<Emitter> make_emitter() { return std::make_unique<AsmjitEmitter>(); }

// Creation and release are handed over as a pair, since a block must go back to the allocator it
// came from. Defined ahead of installed, whose initialiser passes it on.
const EmitterBackend asmjit_backend{&make_emitter, &release_block};

// Linking this object into a program is what lets the program translate.
[[maybe_unused]] const bool installed = [] {
    // Runs during static initialisation; the returned value only gives the constant something to
    // hold.
    install_emitter_backend(asmjit_backend);
    return true;
}();

}  // namespace

}  // namespace N64Vantor::emit
