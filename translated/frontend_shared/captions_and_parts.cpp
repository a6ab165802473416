// The caption of a marked-up text, and a pair of model parts (a pair of
// flaps, say) rebuilt from their tree nodes and turned about Z in opposite
// senses.
#include "common/routine_support.h"
#include "frontend_shared/frontend_shared.h"
#include "math/math.h"
#include "records/assets.h"
#include "records/frontend_shared.h"
#include "records/math_records.h"

using mips::addr;
using mips::gpr;
using translated::support::call;
using translated::support::checked;
using translated::support::float_gpr;
using translated::support::load_float;
using namespace translated::records;

void ovl1_func_8009F838(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_8009F838");
    const char* routine = "ovl1_func_8009F838";
    const gpr text = ctx->r[mips::a0];
    const auto at = [&](std::uint32_t i) { return mips::lo32(mips::lbu(rdram, checked(routine, text + i, 1))); };
    std::uint32_t length = 0;
    const std::uint32_t second = at(1);
    if (second != 0 && second != '#') {
        // The buffer's last byte is its terminator: a longer text is cut
        // there, never written into the caption ring after it.
        for (std::uint32_t c = second; c != '*' && c != '#' && c != 0 && length < caption_buffer_size - 1;
             c = at(length + 1)) {
            mips::sb(rdram, addr(caption_buffer + length), c);
            ++length;
        }
    }
    mips::sb(rdram, addr(caption_buffer + length), 0);
    ctx->r[mips::v0] = addr(caption_buffer);
}

namespace {

using N = ModelTreeNode;

gpr component(std::uint8_t* rdram, gpr node, std::uint32_t field, int i, bool negated = false) {
    const float v = load_float(rdram, node + field + vec3::component(i));
    return float_gpr(negated ? -v : v);
}

// One part's matrix from its node: centred on the pivot, scaled, rotated by
// the node's quaternion, turned about Z, then moved back to the pivot and
// on by the offset.
void rebuild(std::uint8_t* rdram, RegisterContext* ctx, gpr part, gpr node, gpr angle) {
    const char* routine = "ovl1_func_8009F89C";
    const gpr m = checked(routine, part, ModelNode::size) + ModelNode::matrix;
    checked(routine, node, N::size);
    const std::uint32_t flags = mips::lo32(mips::lw(rdram, node + N::transform_flags));
    call(rdram, ctx, func_80017E0C, {m});
    if ((flags & N::has_pivot) != 0) {
        call(rdram, ctx, func_80017E4C,
             {m, component(rdram, node, N::pivot, 0, true), component(rdram, node, N::pivot, 1, true),
              component(rdram, node, N::pivot, 2, true)});
    }
    if ((flags & N::has_scale) != 0) {
        call(rdram, ctx, func_80017E80,
             {m, component(rdram, node, N::scale, 0), component(rdram, node, N::scale, 1),
              component(rdram, node, N::scale, 2)});
    }
    if ((flags & N::has_rotation) != 0) call(rdram, ctx, func_80018768, {m, node + N::rotation});
    call(rdram, ctx, func_80018014, {m, angle});
    const bool pivot = (flags & N::has_pivot) != 0;
    const bool offset = (flags & N::has_translation) != 0;
    if (pivot && offset) {
        gpr sum[3];
        for (int i = 0; i < 3; ++i) {
            sum[i] = float_gpr(load_float(rdram, node + N::pivot + vec3::component(i)) +
                               load_float(rdram, node + N::translation + vec3::component(i)));
        }
        call(rdram, ctx, func_80017E4C, {m, sum[0], sum[1], sum[2]});
    } else if (offset) {
        call(rdram, ctx, func_80017E4C,
             {m, component(rdram, node, N::translation, 0), component(rdram, node, N::translation, 1),
              component(rdram, node, N::translation, 2)});
    } else if (pivot) {
        call(rdram, ctx, func_80017E4C,
             {m, component(rdram, node, N::pivot, 0), component(rdram, node, N::pivot, 1),
              component(rdram, node, N::pivot, 2)});
    }
}

}  // namespace

void ovl1_func_8009F89C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_8009F89C");
    const gpr first = ctx->r[mips::a0];
    const gpr second = ctx->r[mips::a1];
    const gpr first_node = ctx->r[mips::a2];
    const gpr second_node = ctx->r[mips::a3];
    if (first == 0 || second == 0) return;
    const float angle = translated::support::gpr_float(translated::support::stack_arg(rdram, ctx, 0));
    const translated::support::Frame frame(rdram, ctx, 40, 36);
    rebuild(rdram, ctx, first, first_node, float_gpr(angle));
    rebuild(rdram, ctx, second, second_node, float_gpr(-angle));
}
