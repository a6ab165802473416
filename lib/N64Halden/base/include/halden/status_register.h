#pragma once
// The status word's read and write in the form the float routines use on
// every call, when they enter the 64-bit FPU register mode and leave it:
// inline, and a write of the word already held costs one compare.
// cop0_status_read and cop0_status_write are these, out of line, for code
// that needs an address (the live translator's).
#include <cstdint>

#include "halden/context.h"

namespace vantor {

// A status write changed bits other than the FPU register mode; ends the
// process.
[[noreturn]] void unhandled_status_change(std::uint32_t changed);

inline std::int64_t read_status(const RegisterContext* ctx) {
    return static_cast<std::int32_t>(ctx->status);
}

inline void write_status(RegisterContext* ctx, std::int64_t value) {
    const std::uint32_t new_status = static_cast<std::uint32_t>(value);
    const std::uint32_t changed = new_status ^ ctx->status;
    if (changed == 0) {
        return;
    }
    if ((changed & ~status_fr_bit) != 0) [[unlikely]] {
        unhandled_status_change(changed & ~status_fr_bit);
    }
    const bool fr = (new_status & status_fr_bit) != 0;
    ctx->f_odd = reinterpret_cast<std::uint8_t*>(ctx) + (fr ? odd_fpr_offset_64bit_mode : odd_fpr_offset_32bit_mode);
    ctx->mips3_float_mode = fr ? 1 : 0;
    ctx->status = new_status;
}

}  // namespace vantor
