#pragma once
// Small pieces the translated float-math routines share: float words in
// RDRAM, saved float registers, and the switch into the 64-bit FPU register
// mode that the console's hand-written routines make.
#include <bit>
#include <cstdint>

#include "common/routine_support.h"
#include "halden/context.h"
#include "halden/status_register.h"
#include "halden/translated.h"

namespace translated::math {

using mips::gpr;
using support::call_float;
using support::Frame;
using support::stack_arg;

// Floats and doubles in RDRAM, the image's floats and floats passed as bits:
// the support layer's, under the names these routines use.
inline constexpr auto& load_f32 = support::load_float;
inline constexpr auto& store_f32 = support::store_float;
inline constexpr auto& load_f64 = support::load_double;
using support::gpr_float;
using support::image_float;

// sdc1/ldc1 of the even registers first, first + 2, ... in the 32-bit mode,
// where each even slot carries its odd partner.
inline void save_fpr_pairs(std::uint8_t* rdram, RegisterContext* ctx, gpr address, int first, int pairs) {
    for (int i = 0; i < pairs; ++i) {
        mips::sdc1(rdram, ctx, first + 2 * i, address + 8 * i);
    }
}

inline void restore_fpr_pairs(std::uint8_t* rdram, RegisterContext* ctx, gpr address, int first, int pairs) {
    for (int i = 0; i < pairs; ++i) {
        mips::ldc1(rdram, ctx, first + 2 * i, address + 8 * i);
    }
}

// mfc0 Status, or in bit 26, mtc0: the odd registers become registers of
// their own. Returns the word read, which the routine writes back (bit 26
// cleared) before it returns.
inline gpr enter_fpu64(RegisterContext* ctx) {
    gpr status = vantor::read_status(ctx);
    vantor::write_status(ctx, status | vantor::status_fr_bit);
    return status;
}

inline void leave_fpu64(RegisterContext* ctx, gpr entry_status) {
    vantor::write_status(ctx, entry_status & ~static_cast<gpr>(vantor::status_fr_bit));
}

}  // namespace translated::math
