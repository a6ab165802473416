// The caption of a marked-up text, and a pair of model parts (a pair of
// flaps, say) rebuilt from their tree nodes and turned about Z in opposite
// senses.
#include "assets/rest_pose.h"
#include "common/routine_support.h"
#include "frontend_shared/frontend_shared.h"
#include "math/math.h"
#include "records/assets.h"
#include "records/frontend_shared.h"

using mips::addr;
using mips::gpr;
using translated::support::call;
using translated::support::checked;
using translated::support::float_gpr;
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

// One part's matrix from its node: centred on the pivot, scaled, rotated by
// the node's quaternion, turned about Z, then moved back to the pivot and
// on by the offset.
void rebuild(std::uint8_t* rdram, RegisterContext* ctx, gpr part, gpr node, gpr angle) {
    const char* routine = "ovl1_func_8009F89C";
    const gpr m = checked(routine, part, ModelNode::size) + ModelNode::matrix;
    checked(routine, node, N::size);
    translated::assets::matrix_from_rest(rdram, ctx, m, node, [&](gpr matrix) { call(rdram, ctx, func_80018014, {matrix, angle}); });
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
