#pragma once
// The register file of one emulated thread and the calling form that every
// translated function, console-OS replacement, mod export and mod function
// shares. The layout is a binary interface with native mod libraries and with
// the machine code of the live translator: every offset is fixed.
#include <cstddef>
#include <cstdint>

// One floating-point register slot. Single-precision values and 32-bit
// integers occupy the low four bytes, doubles the whole slot.
union FprSlot {
    std::uint64_t u64;
    double d;
    float fl;
    std::uint32_t u32;
};

struct RegisterContext {
    std::int64_t r[32];          // general registers, 32-bit values sign-extended
    FprSlot f[32];               // floating-point registers
    std::uint8_t reserved[16];   // zero, unused
    std::uint8_t* f_odd;         // where odd single-precision registers live
    std::uint32_t status;        // coprocessor-0 status word
    std::uint8_t mips3_float_mode;  // copy of status bit 26: 1 = 64-bit FPU register mode
    std::uint8_t padding[3];
};

static_assert(sizeof(RegisterContext) == 544);
static_assert(offsetof(RegisterContext, f) == 256);
static_assert(offsetof(RegisterContext, f_odd) == 528);
static_assert(offsetof(RegisterContext, status) == 536);
static_assert(offsetof(RegisterContext, mips3_float_mode) == 540);

// rdram is the host address of physical byte 0 of the emulated RDRAM.
using GeneratedFunction = void(std::uint8_t* rdram, RegisterContext* ctx);

namespace vantor {

// Status bit that selects the 64-bit FPU register mode.
inline constexpr std::uint32_t status_fr_bit = 0x04000000u;

// Context byte offsets the odd-register pointer designates in each FPU mode.
inline constexpr std::size_t odd_fpr_offset_32bit_mode = 260;  // upper half of f0's slot
inline constexpr std::size_t odd_fpr_offset_64bit_mode = 264;  // f1's slot

// Zeroes a context and puts it in the 32-bit FPU register mode, the state in
// which every emulated thread starts.
void init_context(RegisterContext* ctx);

// Status word sign-extended to 64 bits, as mfc0 leaves it in a GPR.
std::int64_t cop0_status_read(RegisterContext* ctx);

// Writes the status word. Only bit 26 (the FPU register mode) may change;
// any other changed bit ends the process.
void cop0_status_write(RegisterContext* ctx, std::int64_t value);

// A jump-table index was out of range; ends the process.
[[noreturn]] void switch_error(const char* function_name, std::uint32_t vram, std::uint32_t jtbl);

// A MIPS break instruction was reached; ends the process.
[[noreturn]] void do_break(std::uint32_t vram);

// Runs the first function of an emulated thread on the calling host thread
// with a fresh context; returns when the thread function returns.
void call_thread_entry(std::uint8_t* rdram, std::uint32_t entry, std::uint32_t sp, std::uint32_t arg);

}  // namespace vantor
