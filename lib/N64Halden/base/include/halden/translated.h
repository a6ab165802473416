#pragma once
// What every hand-translated game function is written with: one helper per
// MIPS rule, over the emulated RDRAM and the thread's RegisterContext.
//
// RDRAM holds the console's big-endian memory as host-order 32-bit words, so a
// word is read in place, a halfword at address XOR 2 and a byte at XOR 3.
// Addresses are GPR values: 32-bit addresses sign-extended to 64 bits. Write
// literal addresses through `addr()` so 0x80000000 and up come out negative,
// as a MIPS register holds them.
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "halden/context.h"
#include "halden/rdram.h"
#include "halden/sections.h"

namespace mips {

// Whether the `size` bytes at an emulated address (a GPR value) lie in the
// usable RDRAM. Translated code tests addresses that come from game records
// with it, so that a bad record ends in the routine's own failure or a clear
// message, never in a host fault.
inline bool in_rdram(std::int64_t address, std::uint64_t size) {
    std::uint64_t offset = static_cast<std::uint64_t>(address) - 0xFFFFFFFF80000000ull;
    return offset <= vantor::rdram_usable_size && size <= vantor::rdram_usable_size - offset;
}

}  // namespace mips

namespace vantor {

// Call tracing of translated functions. The prologue of every translated
// function tests the mode (0: off, the state at start) and, while it is on,
// hands the function's static name text to the hook that the port layer
// installs at start-up; what a non-zero value means is the hook's business.
using FunctionTraceHook = void(const char* name);
extern std::atomic<std::int32_t> function_trace_mode;
extern std::atomic<FunctionTraceHook*> function_trace_hook;
void install_function_trace_hook(FunctionTraceHook* hook);

}  // namespace vantor

namespace mips {

using gpr = std::int64_t;

// GPR numbers, for ctx->r[...].
enum Gpr : int {
    zero = 0, at, v0, v1, a0, a1, a2, a3,
    t0, t1, t2, t3, t4, t5, t6, t7,
    s0, s1, s2, s3, s4, s5, s6, s7,
    t8, t9, k0, k1, gp, sp, fp, ra,
};

// ---- values -------------------------------------------------------------

// A 32-bit result as a 64-bit GPR holds it.
constexpr gpr sx32(std::uint32_t value) {
    return static_cast<std::int32_t>(value);
}

// A literal emulated address as a GPR value.
constexpr gpr addr(std::uint32_t address) {
    return sx32(address);
}

constexpr std::uint32_t lo32(gpr value) {
    return static_cast<std::uint32_t>(value);
}

// ---- memory -------------------------------------------------------------

inline std::uint8_t* host_address(std::uint8_t* rdram, gpr address) {
    return rdram + (static_cast<std::uint64_t>(address) - 0xFFFFFFFF80000000ull);
}

inline std::uint32_t load_u32(std::uint8_t* rdram, gpr address) {
    std::uint32_t v;
    std::memcpy(&v, host_address(rdram, address), 4);
    return v;
}

inline void store_u32(std::uint8_t* rdram, gpr address, std::uint32_t value) {
    std::memcpy(host_address(rdram, address), &value, 4);
}

inline gpr lw(std::uint8_t* rdram, gpr address) {
    return sx32(load_u32(rdram, address));
}

inline gpr lwu(std::uint8_t* rdram, gpr address) {
    return load_u32(rdram, address);
}

inline void sw(std::uint8_t* rdram, gpr address, gpr value) {
    store_u32(rdram, address, lo32(value));
}

inline std::uint16_t load_u16(std::uint8_t* rdram, gpr address) {
    std::uint16_t v;
    std::memcpy(&v, host_address(rdram, address ^ 2), 2);
    return v;
}

inline gpr lh(std::uint8_t* rdram, gpr address) {
    return static_cast<std::int16_t>(load_u16(rdram, address));
}

inline gpr lhu(std::uint8_t* rdram, gpr address) {
    return load_u16(rdram, address);
}

inline void sh(std::uint8_t* rdram, gpr address, gpr value) {
    std::uint16_t v = static_cast<std::uint16_t>(value);
    std::memcpy(host_address(rdram, address ^ 2), &v, 2);
}

inline gpr lb(std::uint8_t* rdram, gpr address) {
    return static_cast<std::int8_t>(*host_address(rdram, address ^ 3));
}

inline gpr lbu(std::uint8_t* rdram, gpr address) {
    return *host_address(rdram, address ^ 3);
}

inline void sb(std::uint8_t* rdram, gpr address, gpr value) {
    *host_address(rdram, address ^ 3) = static_cast<std::uint8_t>(value);
}

// Unaligned word loads: `old` is the destination register's value.
inline gpr lwl(std::uint8_t* rdram, gpr old, gpr address) {
    std::uint32_t word = load_u32(rdram, address & ~gpr{3});
    unsigned shift = 8u * static_cast<unsigned>(address & 3);
    std::uint32_t keep = ~(0xFFFFFFFFu << shift);
    return sx32((lo32(old) & keep) | (word << shift));
}

inline gpr lwr(std::uint8_t* rdram, gpr old, gpr address) {
    std::uint32_t word = load_u32(rdram, address & ~gpr{3});
    unsigned shift = 8u * (3u - static_cast<unsigned>(address & 3));
    std::uint32_t keep = ~(0xFFFFFFFFu >> shift);
    return sx32((lo32(old) & keep) | (word >> shift));
}

inline void swl(std::uint8_t* rdram, gpr address, gpr value) {
    gpr aligned = address & ~gpr{3};
    std::uint32_t word = load_u32(rdram, aligned);
    unsigned shift = 8u * static_cast<unsigned>(address & 3);
    store_u32(rdram, aligned, (word & ~(0xFFFFFFFFu >> shift)) | (lo32(value) >> shift));
}

inline void swr(std::uint8_t* rdram, gpr address, gpr value) {
    gpr aligned = address & ~gpr{3};
    std::uint32_t word = load_u32(rdram, aligned);
    unsigned shift = 8u * (3u - static_cast<unsigned>(address & 3));
    store_u32(rdram, aligned, (word & ~(0xFFFFFFFFu << shift)) | (lo32(value) << shift));
}

// 64-bit values are two words, the high one at the lower address.
// A doubleword is its high word at the address and its low word after it;
// the two words sit side by side on the host, so one 8-byte access with the
// halves swapped moves both.
inline std::uint64_t load_u64(std::uint8_t* rdram, gpr address) {
    std::uint64_t v;
    std::memcpy(&v, host_address(rdram, address), 8);
    return std::rotl(v, 32);
}

inline void store_u64(std::uint8_t* rdram, gpr address, std::uint64_t value) {
    const std::uint64_t v = std::rotl(value, 32);
    std::memcpy(host_address(rdram, address), &v, 8);
}

inline gpr ld(std::uint8_t* rdram, gpr address) {
    return static_cast<gpr>(load_u64(rdram, address));
}

inline void sd(std::uint8_t* rdram, gpr address, gpr value) {
    store_u64(rdram, address, static_cast<std::uint64_t>(value));
}

// ---- integer arithmetic ---------------------------------------------------

inline gpr addu(gpr a, gpr b) { return sx32(lo32(a) + lo32(b)); }
inline gpr subu(gpr a, gpr b) { return sx32(lo32(a) - lo32(b)); }
inline gpr lui(std::uint16_t imm) { return sx32(static_cast<std::uint32_t>(imm) << 16); }
inline gpr sll(gpr a, unsigned s) { return sx32(lo32(a) << (s & 31)); }
inline gpr srl(gpr a, unsigned s) { return sx32(lo32(a) >> (s & 31)); }
inline gpr sra(gpr a, unsigned s) { return sx32(static_cast<std::uint32_t>(static_cast<std::int32_t>(lo32(a)) >> (s & 31))); }
// The variable shifts take the amount from the low five bits of a register.
inline gpr sllv(gpr a, gpr s) { return sll(a, static_cast<unsigned>(s)); }
inline gpr srlv(gpr a, gpr s) { return srl(a, static_cast<unsigned>(s)); }
inline gpr srav(gpr a, gpr s) { return sra(a, static_cast<unsigned>(s)); }

// Set-on-less-than compares the whole 64-bit slots.
inline gpr slt(gpr a, gpr b) { return a < b ? 1 : 0; }
inline gpr sltu(gpr a, gpr b) { return static_cast<std::uint64_t>(a) < static_cast<std::uint64_t>(b) ? 1 : 0; }

inline gpr nor(gpr a, gpr b) { return ~(a | b); }

inline gpr daddu(gpr a, gpr b) { return static_cast<gpr>(static_cast<std::uint64_t>(a) + static_cast<std::uint64_t>(b)); }
inline gpr dsubu(gpr a, gpr b) { return static_cast<gpr>(static_cast<std::uint64_t>(a) - static_cast<std::uint64_t>(b)); }
inline gpr dsll(gpr a, unsigned s) { return static_cast<gpr>(static_cast<std::uint64_t>(a) << (s & 31)); }
inline gpr dsrl(gpr a, unsigned s) { return static_cast<gpr>(static_cast<std::uint64_t>(a) >> (s & 31)); }
inline gpr dsra(gpr a, unsigned s) { return a >> (s & 31); }
inline gpr dsll32(gpr a, unsigned s) { return static_cast<gpr>(static_cast<std::uint64_t>(a) << ((s & 31) + 32)); }
inline gpr dsrl32(gpr a, unsigned s) { return static_cast<gpr>(static_cast<std::uint64_t>(a) >> ((s & 31) + 32)); }
inline gpr dsra32(gpr a, unsigned s) { return a >> ((s & 31) + 32); }
inline gpr dsllv(gpr a, gpr s) { return static_cast<gpr>(static_cast<std::uint64_t>(a) << (s & 63)); }
inline gpr dsrlv(gpr a, gpr s) { return static_cast<gpr>(static_cast<std::uint64_t>(a) >> (s & 63)); }
inline gpr dsrav(gpr a, gpr s) { return a >> (s & 63); }

// HI and LO live in the translated function itself, never in the context.
struct HiLo {
    gpr hi = 0;
    gpr lo = 0;
};

inline HiLo mult(gpr a, gpr b) {
    std::int64_t p = static_cast<std::int64_t>(static_cast<std::int32_t>(lo32(a))) *
                     static_cast<std::int32_t>(lo32(b));
    return {sx32(static_cast<std::uint32_t>(static_cast<std::uint64_t>(p) >> 32)),
            sx32(static_cast<std::uint32_t>(p))};
}

inline HiLo multu(gpr a, gpr b) {
    std::uint64_t p = static_cast<std::uint64_t>(lo32(a)) * lo32(b);
    return {sx32(static_cast<std::uint32_t>(p >> 32)), sx32(static_cast<std::uint32_t>(p))};
}

// A zero divisor gives what the console leaves: LO all ones (or 1 for a
// negative dividend), HI the dividend. No host fault either way.
inline HiLo div(gpr a, gpr b) {
    std::int64_t n = static_cast<std::int32_t>(lo32(a));
    std::int64_t d = static_cast<std::int32_t>(lo32(b));
    if (d == 0) {
        return {sx32(lo32(a)), n < 0 ? 1 : -1};
    }
    // Widened to 64 bits, 0x80000000 / -1 is an ordinary 0x80000000.
    return {sx32(static_cast<std::uint32_t>(n % d)), sx32(static_cast<std::uint32_t>(n / d))};
}

inline HiLo divu(gpr a, gpr b) {
    std::uint64_t n = lo32(a);
    std::uint64_t d = lo32(b);
    if (d == 0) {
        return {sx32(lo32(a)), -1};
    }
    return {sx32(static_cast<std::uint32_t>(n % d)), sx32(static_cast<std::uint32_t>(n / d))};
}

inline HiLo dmultu(gpr a, gpr b) {
    unsigned __int128 p = static_cast<unsigned __int128>(static_cast<std::uint64_t>(a)) * static_cast<std::uint64_t>(b);
    return {static_cast<gpr>(static_cast<std::uint64_t>(p >> 64)), static_cast<gpr>(static_cast<std::uint64_t>(p))};
}

inline HiLo dmult(gpr a, gpr b) {
    __int128 p = static_cast<__int128>(a) * b;
    return {static_cast<gpr>(static_cast<std::uint64_t>(static_cast<unsigned __int128>(p) >> 64)),
            static_cast<gpr>(static_cast<std::uint64_t>(p))};
}

inline HiLo ddiv(gpr a, gpr b) {
    if (b == 0) {
        return {a, a < 0 ? 1 : -1};
    }
    if (a == INT64_MIN && b == -1) {
        return {0, INT64_MIN};
    }
    return {a % b, a / b};
}

inline HiLo ddivu(gpr a, gpr b) {
    std::uint64_t n = static_cast<std::uint64_t>(a);
    std::uint64_t d = static_cast<std::uint64_t>(b);
    if (d == 0) {
        return {a, -1};
    }
    return {static_cast<gpr>(n % d), static_cast<gpr>(n / d)};
}

// ---- floating-point registers ---------------------------------------------

// Where the 32-bit view of FPR n lives: even registers in their own slot,
// odd ones through the context's odd-register pointer.
inline std::uint8_t* fpr_word_address(RegisterContext* ctx, int n) {
    if ((n & 1) == 0) {
        return reinterpret_cast<std::uint8_t*>(&ctx->f[n]);
    }
    return ctx->f_odd + 8 * (n - 1);
}

// A view of an FPR as a 4- or 8-byte value of type T.
template <typename T>
inline T fpr_read(RegisterContext* ctx, int n) {
    static_assert(sizeof(T) == 4 || sizeof(T) == 8);
    T v;
    std::memcpy(&v, fpr_word_address(ctx, n), sizeof(T));
    return v;
}

template <typename T>
inline void fpr_write(RegisterContext* ctx, int n, T value) {
    static_assert(sizeof(T) == 4 || sizeof(T) == 8);
    std::memcpy(fpr_word_address(ctx, n), &value, sizeof(T));
}

// The 32-bit views; the 64-bit views are the whole slot of an even register
// (in the 32-bit mode an even/odd pair), the odd register's own slot in the
// 64-bit mode.
inline std::uint32_t fpr_w(RegisterContext* ctx, int n) { return fpr_read<std::uint32_t>(ctx, n); }
inline void set_fpr_w(RegisterContext* ctx, int n, std::uint32_t value) { fpr_write(ctx, n, value); }
inline float fpr_s(RegisterContext* ctx, int n) { return fpr_read<float>(ctx, n); }
inline void set_fpr_s(RegisterContext* ctx, int n, float value) { fpr_write(ctx, n, value); }
inline std::uint64_t fpr_l(RegisterContext* ctx, int n) { return fpr_read<std::uint64_t>(ctx, n); }
inline void set_fpr_l(RegisterContext* ctx, int n, std::uint64_t value) { fpr_write(ctx, n, value); }
inline double fpr_d(RegisterContext* ctx, int n) { return fpr_read<double>(ctx, n); }
inline void set_fpr_d(RegisterContext* ctx, int n, double value) { fpr_write(ctx, n, value); }

inline void lwc1(std::uint8_t* rdram, RegisterContext* ctx, int n, gpr address) {
    set_fpr_w(ctx, n, load_u32(rdram, address));
}

inline void swc1(std::uint8_t* rdram, RegisterContext* ctx, int n, gpr address) {
    store_u32(rdram, address, fpr_w(ctx, n));
}

inline void ldc1(std::uint8_t* rdram, RegisterContext* ctx, int n, gpr address) {
    set_fpr_l(ctx, n, load_u64(rdram, address));
}

inline void sdc1(std::uint8_t* rdram, RegisterContext* ctx, int n, gpr address) {
    store_u64(rdram, address, fpr_l(ctx, n));
}

inline void mtc1(RegisterContext* ctx, int n, gpr value) {
    set_fpr_w(ctx, n, lo32(value));
}

inline gpr mfc1(RegisterContext* ctx, int n) {
    return sx32(fpr_w(ctx, n));
}

// ---- floating-point conversions -------------------------------------------

// Truncation toward zero; NaN or a value outside the signed 32-bit range gives 0x80000000.
inline std::uint32_t trunc_w_d(double value) {
    if (!(value > -2147483649.0 && value < 2147483648.0)) {
        return 0x80000000u;
    }
    return static_cast<std::uint32_t>(static_cast<std::int32_t>(value));
}

inline std::uint32_t trunc_w_s(float value) {
    return trunc_w_d(static_cast<double>(value));
}

// Rounds in the host's current mode, which stays round-to-nearest-even since
// no write of the FPU control register is modelled.
inline std::uint32_t cvt_w_s(float value) {
    return static_cast<std::uint32_t>(std::lrintf(value));
}

inline std::uint32_t cvt_w_d(double value) {
    return static_cast<std::uint32_t>(std::lrint(value));
}

inline float cvt_s_w(std::uint32_t value) { return static_cast<float>(static_cast<std::int32_t>(value)); }
inline double cvt_d_w(std::uint32_t value) { return static_cast<double>(static_cast<std::int32_t>(value)); }
inline float cvt_s_d(double value) { return static_cast<float>(value); }
inline double cvt_d_s(float value) { return static_cast<double>(value); }
inline float sqrt_s(float value) { return std::sqrt(value); }

// Unsigned conversions as the game's compiler writes them. There is no
// unsigned instruction: the compiler compares with 2^31 (c.le, so a NaN takes
// the signed path) and converts the rest signed, or adds 2^32 to a signed
// conversion whose source had bit 31 set. Both constants come from the
// image's literal pool, so the caller reads them there and passes them in.
inline std::uint32_t trunc_u_s(float value, float threshold) {
    if (threshold <= value) {
        return trunc_w_s(value - threshold) | 0x80000000u;
    }
    return trunc_w_s(value);
}

inline std::uint32_t trunc_u_d(double value, double threshold) {
    if (threshold <= value) {
        return trunc_w_d(value - threshold) | 0x80000000u;
    }
    return trunc_w_d(value);
}

inline double cvt_d_u(std::uint32_t value, double correction) {
    double d = cvt_d_w(value);
    if (static_cast<std::int32_t>(value) < 0) {
        d = d + correction;
    }
    return d;
}

// Through double, as the compiler does: the single rounding happens last.
inline float cvt_s_u(std::uint32_t value, double correction) {
    return cvt_s_d(cvt_d_u(value, correction));
}

// ---- control flow -------------------------------------------------------

// First action of every translated function.
inline void prologue(const char* name) {
    if (vantor::function_trace_mode.load(std::memory_order_relaxed) != 0) [[unlikely]] {
        if (vantor::FunctionTraceHook* hook = vantor::function_trace_hook.load(std::memory_order_acquire)) {
            hook(name);
        }
    }
}

// jalr: the function at the register's address, called at once.
inline void call_by_address(std::uint8_t* rdram, RegisterContext* ctx, gpr target) {
    vantor::get_function(lo32(target))(rdram, ctx);
}

// The case index of a jump table: the table offset taken as unsigned and
// divided by 4. An index past the table (a negative offset included) ends
// the process naming the function, its jr and the table.
inline std::uint64_t jump_table_index(gpr offset, std::uint64_t entry_count, const char* function_name,
                                      std::uint32_t jr_vram, std::uint32_t table_vram) {
    std::uint64_t index = static_cast<std::uint64_t>(offset) / 4;
    if (index >= entry_count) {
        vantor::switch_error(function_name, jr_vram, table_vram);
    }
    return index;
}

[[noreturn]] inline void break_at(std::uint32_t vram) {
    vantor::do_break(vram);
}

// A signed division with the checks the game's compiler puts after it: a
// zero divisor, then 0x80000000 divided by -1, each reaching a break whose
// address the routine names. The division itself never faults on the host.
inline HiLo div_checked(gpr a, gpr b, std::uint32_t zero_break, std::uint32_t overflow_break) {
    const HiLo result = div(a, b);
    if (lo32(b) == 0) {
        break_at(zero_break);
    }
    if (lo32(b) == 0xFFFFFFFFu && lo32(a) == 0x80000000u) {
        break_at(overflow_break);
    }
    return result;
}

// A site whose routine names only the zero check's break.
inline HiLo div_checked(gpr a, gpr b, std::uint32_t zero_break) {
    const HiLo result = div(a, b);
    if (lo32(b) == 0) {
        break_at(zero_break);
    }
    return result;
}

}  // namespace mips
