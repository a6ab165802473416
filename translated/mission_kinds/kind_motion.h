#pragma once
// What the kinds' frame routines share: a moving model part posed from its
// rest record with the kind's own turns, and the speed that follows the
// target speed within the craft's rise and fall limits.
#include <cstdint>

#include "assets/rest_pose.h"
#include "common/routine_support.h"
#include "halden/context.h"
#include "records/assets.h"

namespace translated::mission_kinds {

// The node's local matrix from its rest record; turns(m) applies the kind's
// rotations after the rest rotation. A part the model lacks (node or rest 0,
// what the name lookup gives) stays as it was: the set-up has said so.
template <typename Turns>
void pose_node(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, mips::gpr node, mips::gpr rest,
               Turns turns) {
    if (mips::lo32(node) == 0 || mips::lo32(rest) == 0) return;
    support::checked(routine, node, records::ModelNode::size);
    support::checked(routine, rest, records::ModelTreeNode::size);
    assets::matrix_from_rest(rdram, ctx, node + records::ModelNode::matrix, rest, turns);
}

// state: the object's state block. The target is kept, and the speed moves
// toward it by at most the rise per frame up and the fall per frame down.
void approach_speed(std::uint8_t* rdram, mips::gpr state, float target);

}  // namespace translated::mission_kinds
