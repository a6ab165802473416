#pragma once
// The translator's machine-code emitter: a small x86-64 vocabulary in the
// terms the generator thinks in (scratch registers R0-R3 and FR0, saved
// registers S0-S4, labels, host calls, patchable calls, executable blocks).
// Only its implementation, emitter.cpp, knows the assembler library.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>

namespace N64Vantor::emit {

// R0-R3 are scratch and do not survive calls; S0-S4 are callee-saved and keep
// their values across the whole generated function. C0-C3 are free for the
// generator to keep values in between calls: no emitter operation but a call
// changes them (C0 also survives calls).
enum class Reg : std::uint8_t { R0, R1, R2, R3, S0, S1, S2, S3, S4, C0, C1, C2, C3 };

struct Label {
    static constexpr std::uint32_t none = 0xFFFFFFFFu;
    std::uint32_t id = none;
    bool valid() const { return id != none; }
};

// A location or value the generated code reads: a register, a memory slot
// [base + index * scale + disp], the address of such a slot, a constant, or
// a vector register (1-15, its number in value) that stands for a 64-bit
// floating slot: single values are its low 32 bits, and writing one leaves
// the rest as a 4-byte store would.
struct Loc {
    enum class Kind : std::uint8_t { Register, Memory, Address, Constant, Vector };
    Kind kind = Kind::Constant;
    Reg reg = Reg::R0;       // the register, or the base of a memory slot
    bool has_index = false;
    Reg index = Reg::R0;
    std::uint8_t shift = 0;  // index scale as a power of two
    std::int32_t disp = 0;
    std::int64_t value = 0;

    static Loc r(Reg reg) { return {Kind::Register, reg}; }
    static Loc mem(Reg base, std::int32_t disp) { return {Kind::Memory, base, false, Reg::R0, 0, disp}; }
    static Loc address(Reg base, std::int32_t disp) { return {Kind::Address, base, false, Reg::R0, 0, disp}; }
    static Loc imm(std::int64_t value) { return {Kind::Constant, Reg::R0, false, Reg::R0, 0, 0, value}; }
    static Loc indexed(Reg base, Reg index) { return {Kind::Memory, base, true, index, 0, 0}; }
    static Loc pointer(const void* p) { return imm(static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(p))); }
    static Loc vector(int number) { return {Kind::Vector, Reg::R0, false, Reg::R0, 0, 0, number}; }
};

enum class Width : std::uint8_t { W32, W64 };

enum class Shift : std::uint8_t { Left, RightLogical, RightArithmetic };

enum class FloatOp : std::uint8_t { Add, Sub, Mul, Div, Sqrt };

// Floating relations; the unordered forms also hold when either side is NaN,
// the others never do.
enum class FloatRelation : std::uint8_t {
    Equal, Less, LessEq, Unordered, UnorderedEqual, UnorderedLess, UnorderedLessEq,
};

enum class Cond : std::uint8_t {
    Equal, NotEqual,
    LessS, LessEqS, GreaterS, GreaterEqS,
    LessU, LessEqU, GreaterU, GreaterEqU,
};

// A generated, executable block. `code` is the execute view; writes go through
// code + executable_offset (the block is mapped twice and its execute view is
// never writable).
struct Block {
    void* code = nullptr;
    std::size_t size = 0;
    std::int64_t executable_offset = 0;
};

// The emitter's one implementation (n64vantor_emitter) is built on the
// assembler library, which Debian ships only as position-dependent code that
// no shared library can hold: it is linked into the programs that translate,
// and installs itself there when the program starts (EmitterBackend). The
// rest of the translator reaches it only through this interface.
class Emitter {
public:
    virtual ~Emitter() = default;

    // True once anything could not be encoded or allocated.
    virtual bool failed() const = 0;

    virtual Label new_label() = 0;
    virtual void bind(Label label) = 0;
    virtual bool is_bound(Label label) const = 0;

    // Frame of a generated function, set before its entries are emitted: the
    // callee-saved registers of also_saved (S2-S4, C0) that the function
    // changes are saved; the stack is 16-byte aligned inside unless the
    // function calls no host code (it may then still reach code that never
    // returns after align_stack).
    virtual void plan_frame(const Reg* also_saved, std::size_t count, bool calls_host = true) = 0;
    // Aligns the stack for a host call that never returns.
    virtual void align_stack() = 0;
    // Pads the code with no-ops up to a multiple of bytes (a power of two).
    virtual void align_code(std::uint32_t bytes) = 0;
    // The entry for any caller: saves S0 and S1, and the two arguments (RDRAM
    // base and register context) arrive in them. call_and_leave_outer then
    // runs the function's body and returns to that caller.
    virtual void enter_function() = 0;
    virtual void call_and_leave_outer(Label body) = 0;
    // The body's entry, for a caller whose S0 and S1 hold what this
    // function's would (the outer entry, or a generated function of the same
    // block); they are kept as they are.
    virtual void enter_function_sharing_base() = 0;
    virtual void leave_function() = 0;  // restores the saved registers and returns
    // A saved register gets back the value it had when the function was entered.
    virtual void restore_saved(Reg saved) = 0;
    // A value kept on the host stack from one to the other; restore_saved's
    // offsets do not count it, so it must not run in between.
    virtual void push(Reg r) = 0;
    virtual void pop(Reg r) = 0;

    // dst <- src. W32 reads 32 bits of a memory slot and sign-extends them.
    virtual void mov(Reg dst, const Loc& src, Width width = Width::W64) = 0;
    virtual void mov_zero_extend32(Reg dst, const Loc& src) = 0;
    // [slot] <- src (the low 32 bits for W32).
    virtual void store(const Loc& slot, const Loc& src, Width width = Width::W64) = 0;
    virtual void add(Reg dst, const Loc& src, Width width = Width::W64) = 0;
    virtual void sub(Reg dst, const Loc& src, Width width = Width::W64) = 0;
    virtual void and_(Reg dst, const Loc& src, Width width = Width::W64) = 0;
    virtual void or_(Reg dst, const Loc& src, Width width = Width::W64) = 0;
    virtual void xor_(Reg dst, const Loc& src, Width width = Width::W64) = 0;
    virtual void sign_extend32(Reg dst, Reg src) = 0;
    // dst <- the low 1, 2 or 4 bytes of src, sign- or zero-extended.
    virtual void extend(Reg dst, Reg src, unsigned bytes, bool is_signed) = 0;
    // dst <- the 1, 2, 4 or 8 bytes at slot, sign- or zero-extended.
    virtual void load_memory(Reg dst, const Loc& slot, unsigned bytes, bool is_signed) = 0;
    virtual void store_memory(const Loc& slot, Reg src, unsigned bytes) = 0;
    // A register or memory count is taken mod the width, as the host does.
    virtual void shift(Reg dst, Shift kind, const Loc& count, Width width = Width::W64) = 0;
    // count_and_dst <- all ones of the width shifted by count_and_dst.
    virtual void shifted_ones(Reg count_and_dst, Shift kind, Width width) = 0;
    virtual void rotate_left32(Reg dst) = 0;  // swaps the halves of a 64-bit register
    // dst <- 1 when cond holds for a and b as 64-bit values, else 0.
    virtual void set_compare(Cond cond, const Loc& a, const Loc& b, Reg dst) = 0;
    // The low 64 bits of the product; W32: the low 32 bits, the upper half of dst cleared.
    virtual void multiply_low(Reg dst, const Loc& src, Width width = Width::W64) = 0;
    // R1:R0 <- R0 * R1, the full 128-bit product.
    virtual void multiply_wide(bool is_signed) = 0;
    // R0 <- R0 / R1, R1 <- R0 % R1 (64 bits); R1 must not be 0, nor -1 with R0 = INT64_MIN.
    virtual void divide(bool is_signed) = 0;

    // Floating operands are memory slots or vector registers; single values
    // are their low 32 bits. mov, store and the floating operations take
    // vector registers; no other operation does.
    virtual void float_arith(FloatOp op, bool is_double, const Loc& out, const Loc& a, const Loc& b) = 0;
    // The 4 bytes at a memory slot into a floating location's low half, and back.
    virtual void float_load_word(const Loc& out, const Loc& slot) = 0;
    virtual void float_store_word(const Loc& slot, const Loc& value) = 0;
    // The 8 bytes at a memory slot into a vector register with their two
    // words swapped, and back: a doubleword kept in RDRAM's word order.
    virtual void float_load_swapped(const Loc& out, const Loc& slot) = 0;
    virtual void float_store_swapped(const Loc& slot, const Loc& value) = 0;
    virtual void float_compare(FloatRelation relation, bool is_double, const Loc& a, const Loc& b, Reg dst) = 0;
    virtual void int_to_float(const Loc& out, const Loc& value, Width int_width, bool to_double) = 0;
    virtual void float_to_float(const Loc& out, const Loc& value, bool from_double) = 0;
    virtual void float_to_int_truncate(Reg dst, const Loc& value, bool from_double, Width int_width) = 0;
    // Calls function with value as its one floating argument; its integer result is in R0.
    virtual void call_host_float(const void* function, const Loc& value, bool is_double) = 0;

    // Compares a with b as 64-bit values and jumps when cond holds.
    virtual void cmp_jump(Cond cond, const Loc& a, const Loc& b, Label target) = 0;
    // Jumps when reg AND mask is not zero.
    virtual void test_jump(Reg reg, std::int32_t mask, Label target) = 0;
    // Jumps when the byte at a fixed host address is zero.
    virtual void zero_byte_jump(const std::uint8_t* address, Label target) = 0;
    virtual void jump(Label target) = 0;
    virtual void jump_indirect(Reg target) = 0;
    // Jumps to table[byte_offset / 4]: the offset of a 4-byte MIPS entry
    // selects the 8-byte native entry.
    virtual void jump_through_table(Reg byte_offset, const std::uint64_t* table) = 0;

    // Calls with the SysV argument registers loaded from args (at most 4);
    // the integer result is in R0.
    virtual void call_host(const void* function, std::initializer_list<Loc> args) = 0;
    virtual void call_register(Reg target, std::initializer_list<Loc> args) = 0;
    virtual void call_label(Label target, std::initializer_list<Loc> args) = 0;
    // A call whose 64-bit target lives in the code and can be rewritten after
    // generation; the label marks that target word.
    virtual Label call_patchable(std::int64_t provisional_target, std::initializer_list<Loc> args) = 0;
    // Jumps to function with the first two arguments as they came in and the
    // third and fourth loaded from extra_args; its return returns to our caller.
    virtual void tail_call_passing_on(const void* function, std::initializer_list<Loc> extra_args) = 0;
    virtual void trap() = 0;

    // Produces the executable block; false (and no block) when a label is used
    // but never bound, nothing was emitted, encoding failed or the memory could
    // not be had. Emission ends here either way.
    virtual bool generate(Block& block) = 0;
    // Execute-view address of a label after a successful generate.
    virtual std::uint64_t address_of(Label label) const = 0;
};

// Rewrites the 64-bit target word of a patchable call, through the block's
// writable view.
void write_target(std::uint64_t site, std::uint64_t target, std::int64_t executable_offset);

struct EmitterBackend {
    std::unique_ptr<Emitter> (*make)();
    // Gives back a block that one of its emitters generated; null is ignored.
    void (*release)(void* code);
};

// Called once, by n64vantor_emitter's start-up; the backend must live as
// long as the program.
void install_emitter_backend(const EmitterBackend& backend);
// Null in a program that links no emitter.
const EmitterBackend* emitter_backend();

}  // namespace N64Vantor::emit
