#pragma once
// A part's local matrix from its rest pose (a ModelTreeNode): centred on the
// pivot, scaled, turned by the rest rotation, then the caller's own step,
// then moved back to the pivot and on by the offset, each by its flag. Some
// callers turn the part before its rest rotation instead (before).
#include <cstdint>

#include "common/routine_support.h"
#include "halden/context.h"
#include "math/math.h"
#include "records/assets.h"

namespace translated::assets {

template <typename Before, typename Extra>
void matrix_from_rest(std::uint8_t* rdram, RegisterContext* ctx, mips::gpr m, mips::gpr rest, Before before, Extra extra) {
    using N = records::ModelTreeNode;
    const std::uint32_t flags = mips::lo32(mips::lw(rdram, rest + N::transform_flags));
    const auto v = [&](std::uint32_t field, int c, float sign = 1.0f) {
        return support::float_gpr(sign * support::load_float(rdram, rest + field + 4 * c));
    };
    support::call(rdram, ctx, func_80017E0C, {m});
    if ((flags & N::has_pivot) != 0) support::call(rdram, ctx, func_80017E4C, {m, v(N::pivot, 0, -1), v(N::pivot, 1, -1), v(N::pivot, 2, -1)});
    if ((flags & N::has_scale) != 0) support::call(rdram, ctx, func_80017E80, {m, v(N::scale, 0), v(N::scale, 1), v(N::scale, 2)});
    before(m);
    if ((flags & N::has_rotation) != 0) support::call(rdram, ctx, func_80018768, {m, rest + N::rotation});
    extra(m);
    switch (flags & (N::has_pivot | N::has_translation)) {
        case N::has_translation:
            support::call(rdram, ctx, func_80017E4C, {m, v(N::translation, 0), v(N::translation, 1), v(N::translation, 2)});
            break;
        case N::has_pivot | N::has_translation: {
            mips::gpr sum[3];
            for (int c = 0; c < 3; ++c) {
                sum[c] = support::float_gpr(support::load_float(rdram, rest + N::pivot + 4 * c) +
                                            support::load_float(rdram, rest + N::translation + 4 * c));
            }
            support::call(rdram, ctx, func_80017E4C, {m, sum[0], sum[1], sum[2]});
            break;
        }
        case N::has_pivot: support::call(rdram, ctx, func_80017E4C, {m, v(N::pivot, 0), v(N::pivot, 1), v(N::pivot, 2)}); break;
        default: break;
    }
}

template <typename Extra>
void matrix_from_rest(std::uint8_t* rdram, RegisterContext* ctx, mips::gpr m, mips::gpr rest, Extra extra) {
    matrix_from_rest(rdram, ctx, m, rest, [](mips::gpr) {}, extra);
}

inline void matrix_from_rest(std::uint8_t* rdram, RegisterContext* ctx, mips::gpr m, mips::gpr rest) {
    matrix_from_rest(rdram, ctx, m, rest, [](mips::gpr) {});
}

}  // namespace translated::assets
