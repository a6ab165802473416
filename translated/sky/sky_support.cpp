/*
 * Links nodes into doubly linked chains in the game's memory and calls routines that take two
 * floats.
 */
#include "sky/sky_support.h"

#include "records/model_mesh.h"

namespace translated::sky {

using translated::records::ModelNode;

void push_part(std::uint8_t* rdram, gpr head_word, gpr part, const char* routine) {
    const gpr head = mips::lw(rdram, support::checked(routine, head_word, 4));
    support::checked(routine, part, ModelNode::previous + 4);
    mips::sw(rdram, part + ModelNode::next, head);
    // An empty chain has no old head to link back from.
    if (head != 0) mips::sw(rdram, support::checked(routine, head, ModelNode::previous + 4) + ModelNode::previous, part);
    // The old head was read above, so the head word can now be overwritten.
    mips::sw(rdram, head_word, part);
    mips::sw(rdram, part + ModelNode::previous, 0);
}

float call_float2(std::uint8_t* rdram, RegisterContext* ctx, GeneratedFunction* fn, float a, float b) {
    mips::set_fpr_s(ctx, 12, a);
    mips::set_fpr_s(ctx, 14, b);
    fn(rdram, ctx);
    return mips::fpr_s(ctx, 0);
}

}  // namespace translated::sky
