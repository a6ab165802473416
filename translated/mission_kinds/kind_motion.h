#pragma once
// What the kinds' frame routines share: a moving model part posed from its
// rest record with the kind's own turns, and the speed that follows the
// target speed within the craft's rise and fall limits.
#include <cstdint>
#include <span>

#include "assets/rest_pose.h"
#include "common/routine_support.h"
#include "halden/context.h"
#include "records/assets.h"
#include "records/camera.h"
#include "records/controller.h"
#include "records/mission_kinds.h"
#include "records/object_state_record.h"

namespace translated::mission_kinds {

// The object a kind's block names (every kind's block starts with the
// object index) and its state.
struct BlockObject {
    using S = records::ObjectStateRecord;
    std::uint32_t i;
    mips::gpr block, s;

    BlockObject(std::uint8_t* rdram, const char* routine, mips::gpr d, std::uint32_t block_size)
        : block(support::checked(routine, d, block_size)) {
        i = mips::lo32(mips::lw(rdram, block));
        if (i >= S::count) support::stop(routine, "object index outside the object state table", i);
        s = mips::addr(S::at(i) + S::start_block);
    }
};

// The same with the state of the object whose control flag gates the
// inputs, and that player's buttons.
struct KindObject : BlockObject {
    using G = records::CameraGlobals;
    std::uint32_t gate_index;
    mips::gpr gate;

    KindObject(std::uint8_t* rdram, const char* routine, mips::gpr d, std::uint32_t block_size)
        : BlockObject(rdram, routine, d, block_size) {
        gate_index = mips::lo32(mips::lw(rdram, s + S::in_state(S::object_index)));
        if (gate_index >= S::count) support::stop(routine, "gating object outside the object state table", gate_index);
        gate = mips::addr(S::at(gate_index) + S::start_block);
    }
    bool active(std::uint8_t* rdram) const {
        return (mips::lhu(rdram, gate + S::in_state(S::camera_flags)) & records::KindFrameConstants::active_flag) != 0;
    }
    std::uint32_t buttons(std::uint8_t* rdram) const {
        return mips::lo32(mips::lhu(rdram, mips::addr(G::player_buttons_table + records::PadCopy::size * i)));
    }
    mips::gpr binding(std::uint32_t mask) const { return mips::addr(G::camera_button_bindings + G::binding_size * i + mask); }
    bool held(std::uint8_t* rdram, std::uint32_t mask) const { return (buttons(rdram) & mips::lhu(rdram, binding(mask))) != 0; }
    // A secondary channel's trigger: the low bytes of the buttons and of
    // the binding's mask.
    std::uint32_t trigger(std::uint8_t* rdram, std::uint32_t mask) const {
        using F = records::KindFrameConstants;
        return mips::lbu(rdram, mips::addr(G::player_buttons_table + records::PadCopy::size * i + F::low_byte)) &
               mips::lbu(rdram, binding(mask) + F::low_byte);
    }
    float f(std::uint8_t* rdram, std::uint32_t at) const { return support::load_float(rdram, s + S::in_state(at)); }
    void set(std::uint8_t* rdram, std::uint32_t at, float v) const { support::store_float(rdram, s + S::in_state(at), v); }
};

// Whether player view's current camera is the cockpit view, where the
// craft's muzzles sit at offsets of their own.
bool cockpit_view(std::uint8_t* rdram, const char* routine, std::uint32_t view);

// The node's local matrix from its rest record; turns(m) applies the kind's
// rotations after the rest rotation, or before it where a kind turns its
// part first. A part the model lacks (node or rest 0, what the name lookup
// gives) stays as it was: the set-up has said so.
enum class TurnOrder { after_rest_rotation, before_rest_rotation };

template <typename Turns>
void pose_node(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, mips::gpr node, mips::gpr rest,
               Turns turns, TurnOrder order = TurnOrder::after_rest_rotation) {
    if (mips::lo32(node) == 0 || mips::lo32(rest) == 0) return;
    support::checked(routine, node, records::ModelNode::size);
    support::checked(routine, rest, records::ModelTreeNode::size);
    const mips::gpr m = node + records::ModelNode::matrix;
    if (order == TurnOrder::before_rest_rotation)
        assets::matrix_from_rest(rdram, ctx, m, rest, turns, [](mips::gpr) {});
    else
        assets::matrix_from_rest(rdram, ctx, m, rest, turns);
}

// The aim assist of a shot: the muzzle frame at part (position, forward,
// up) turned toward the aim point by factor x (scale x the angle between
// forward and the direction to it), both frame vectors turned. scale and
// factor are image floats; scratch holds AimTurnScratch::size bytes of the
// caller's frame. A frame already on the aim point's line has no axis and
// keeps its vectors; an aim point at the muzzle itself has no direction and
// gives no turn.
struct AimTurnScratch {
    static constexpr std::uint32_t direction = 0x00, axis = 0x0C, turn = 0x18, copy = 0x28, size = 0x34;
};
void turn_toward_aim(std::uint8_t* rdram, RegisterContext* ctx, mips::gpr part, mips::gpr aim, mips::gpr scratch,
                     std::uint32_t scale, std::uint32_t factor);

// One shot of a kind whose shots all take the aim assist: the muzzle frame
// of occurrence `occurrence` of part `name` into part (the caller's frame,
// an OrientationFrame), in the cockpit camera moved by the offset at
// `offset`, turned toward the aim point while the u16 at `target` holds
// one (the factor by camera mode), then spawned; its position copied to
// out when out is not 0. A model without the muzzle fires nothing, and out
// gets the craft's position.
struct AimedShot {
    std::uint32_t name, occurrence, offset;
    mips::gpr target, aim;
    std::uint32_t assist_scale, assist_cockpit, assist_outside;
    std::uint32_t type, descriptor, light, speed;
};
void aimed_shot(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, const BlockObject& k, mips::gpr part,
                mips::gpr scratch, const AimedShot& shot, mips::gpr out);

// The engine sound of the craft effect set's entry 0 follows the accelerate
// action: held while the entry is idle, it is asked to start; let go while
// it runs and once its parameter has run down to 0, it is asked to ease off.
void engine_sound_request(std::uint8_t* rdram, RegisterContext* ctx, bool accelerating);

// One secondary weapon channel's frame for the object whose state block is
// state: its step with the trigger byte, then, when that gives a launch
// (a non-zero low byte), the launch with launch_word and the target the step
// left in the u16 at target_slot (in the caller's frame, which has room for
// seven argument words). True when it launched.
bool secondary_channel(std::uint8_t* rdram, RegisterContext* ctx, mips::gpr state, std::uint32_t channel, mips::gpr dt,
                       std::uint32_t trigger, mips::gpr target_slot, mips::gpr launch_word);
// The same with the launch's side the byte at side_byte, where the kind
// keeps its own.
bool secondary_channel(std::uint8_t* rdram, RegisterContext* ctx, mips::gpr state, std::uint32_t channel, mips::gpr dt,
                       std::uint32_t trigger, mips::gpr target_slot, mips::gpr launch_word, mips::gpr side_byte);

// The start of every kind's set-up (a0 block, a1 object index, a2 control
// flags): the flags, the block's object index and the class code stored,
// then the common set-up run. The object's state block comes back.
mips::gpr start_set_up(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, std::uint32_t block_size,
                       std::uint32_t class_code);

// What every kind's set-up stores in the object's state: the energy and
// its maximum (the option constant with option bit 0x40), the handling
// constants, the cleared floats and the gun side.
void set_up_handling(std::uint8_t* rdram, mips::gpr state, std::span<const records::KindStateConstant> handling,
                     std::uint32_t energy, std::uint32_t energy_option);

// state: the object's state block. The target is kept, and the speed moves
// toward it by at most the rise per frame up and the fall per frame down.
void approach_speed(std::uint8_t* rdram, mips::gpr state, float target);

}  // namespace translated::mission_kinds
