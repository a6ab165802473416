// Attached nodes: small tasks whose frame follows a parent task's object at
// a placement relative to it, at an offset in its frame, or on a named point
// of its model, and that end once the parent has ended.
#include "assets/assets.h"
#include "effects/effects.h"
#include "effects/effects_internal.h"
#include "math/math.h"
#include "records/assets.h"
#include "sdk/sdk_routines.h"
#include "tasks/tasks.h"

using namespace translated::records;
using namespace translated::effects;
namespace support = translated::support;

namespace {

constexpr const char* handler_name = "func_800365A0";
using N = AttachedNode;
using A = AttachedNodeArgument;

void set_result(RegisterContext* ctx, std::uint32_t v) { ctx->r[mips::v0] = static_cast<gpr>(v); }

// The creators' frame: sp+16 up the look-up's stack words, the creation
// argument, the first step's time, the point's entry number and frame.
constexpr std::int32_t creator_frame = 0x78;
constexpr std::int32_t argument_slot = 0x20;
constexpr std::int32_t step_slot = 0x38;
constexpr std::int32_t entry_slot = 0x3C;
constexpr std::int32_t point_frame_slot = 0x40;
constexpr std::int32_t creator_ra = 0x74;

// The handler's frame: sp+16 up the look-up's stack words, two matrices,
// the relative frame, a difference and the point's entry number.
constexpr std::int32_t handler_frame = 0xB8;
constexpr std::int32_t matrix_slot = 0x20;
constexpr std::int32_t second_matrix_slot = 0x50;
constexpr std::int32_t relative_frame_slot = 0x80;
constexpr std::int32_t difference_slot = 0xA4;
constexpr std::int32_t number_slot = 0xB0;
constexpr std::int32_t handler_ra = 0xB4;

// create_message tests the frame address and the flags, so fields a creator leaves out must read
// as zero.
void clear_argument(std::uint8_t* rdram, gpr arg) {
    for (std::uint32_t w = 0; w < A::size; w += 4) mips::sw(rdram, arg + w, 0);
}

// Creates the node from the argument at arg, then gives it its first step
// with the image's time at step_time.
std::uint32_t create_node(std::uint8_t* rdram, RegisterContext* ctx, std::uint32_t parent, gpr arg, gpr step,
                          std::uint32_t step_time) {
    const gpr record = support::call(rdram, ctx, func_8003750C, {parent});
    // The node gets the parent's priority plus one, kept to a byte: 5 gives 6 and 255 wraps to 0.
    // Without a parent record it gets 1.
    const std::uint32_t priority =
        record == 0 ? 1 : (static_cast<std::uint32_t>(mips::lbu(rdram, record + GameTaskRecord::priority)) + 1) & 0xFF;
    const std::uint32_t own =
        mips::lo32(support::call(rdram, ctx, func_800373BC, {mips::addr(AttachedNodeData::handler), arg, AttachedNodeData::task_flags,
                                                              priority})) & 0xFFFF;
    // The first step places the node before the creator returns. The handle is returned whatever
    // that step did, even when it ended the node for want of a parent.
    if (own != no_task) {
        mips::sw(rdram, step, support::load(rdram, step_time));
        send(rdram, ctx, own, task_msg_step, step);
    }
    return own;
}

void end_self(std::uint8_t* rdram, RegisterContext* ctx, gpr record) {
    support::call(rdram, ctx, func_80036144, {mips::load_u16(rdram, record + GameTaskRecord::own)});
}

// Fills the node from the argument, which the creators build in their stack frames, so the start
// frame and the offset are copied and not kept by address. It then prepares what the kind needs
// and sets up the watch on the parent.
void create_message(std::uint8_t* rdram, RegisterContext* ctx, const support::Frame& frame, gpr record, gpr D, gpr arg) {
    const gpr Aa = support::checked(handler_name, arg, A::size);
    const gpr initial = word_at(rdram, Aa + A::frame);
    if (initial != 0) {
        support::call(rdram, ctx, func_80013944,
                      {D, support::checked(handler_name, initial, N::frame_size), N::frame_size});
    }
    store_vec(rdram, D + N::carried, {});
    mips::sw(rdram, record + GameTaskRecord::object, D);
    mips::sw(rdram, record + GameTaskRecord::instance, 0);
    support::call(rdram, ctx, func_80035A54, {u16_at(rdram, mips::addr(AttachedNodeData::list_head)), record});

    set_u16(rdram, D + N::flags, u16_at(rdram, Aa + A::flags));
    set_u16(rdram, D + N::kind, u16_at(rdram, Aa + A::kind));
    mips::sw(rdram, D + N::instance, word_at(rdram, Aa + A::instance));
    // The entry number is a 32-bit word whose low half sits at +2 in big-endian memory: 0x00000007
    // gives 7.
    set_u16(rdram, D + N::point_entry, u16_at(rdram, Aa + A::entry + 2));
    const std::uint32_t parent = u16_at(rdram, Aa + A::parent);
    set_u16(rdram, D + N::parent, parent);

    const std::int32_t kind = s16_at(rdram, D + N::kind);
    // A node made without a live parent has nothing to place itself by; it
    // ends on its first step.
    const gpr parent_object = support::call(rdram, ctx, func_8003752C, {parent});
    const gpr P = parent_object == 0 ? 0 : support::checked(handler_name, parent_object, N::frame_size);
    const gpr scale = fb(image(rdram, AttachedNodeData::relative_scale));
    auto offset_words = [&] {
        copy_words(rdram, D + N::offset, support::checked(handler_name, word_at(rdram, Aa + A::offset), 12), 3);
    };
    if (kind == N::kind_named_point) {
        // The offset field does double duty: for this kind it holds the multipliers that
        // step_message applies to forward.
        if ((u16_at(rdram, D + N::flags) & N::flag_multipliers) != 0) offset_words();
    } else if (kind == N::kind_offset) {
        if (P != 0) copy_words(rdram, D, P, N::frame_size / 4);
        offset_words();
    } else if (kind == N::kind_relative && P != 0) {
        // Works out the node's placement as the parent sees it. The difference of the positions
        // already takes the parent's position out, so the matrix must carry its axes alone and its
        // translation is cleared. Leaving the scale aside, an unturned parent at x = 10 with the
        // node at x = 13 gives a relative x of 3, and once the parent has moved to 20 the node is
        // stepped to 23.
        const gpr M = frame.slot(matrix_slot), Ni = frame.slot(second_matrix_slot);
        const gpr R = frame.slot(relative_frame_slot), d = frame.slot(difference_slot);
        support::call(rdram, ctx, func_800513B0, {M, P, scale});
        store_vec(rdram, M + mtx43::translation(0), {});
        support::call(rdram, ctx, func_8001700C, {Ni, M});
        const Vec3 p = load_vec(rdram, D + N::position), q = load_vec(rdram, P + N::position);
        store_vec(rdram, d, {p.x - q.x, p.y - q.y, p.z - q.z});
        support::call(rdram, ctx, func_80013E38, {Ni, d, R + OrientationFrame::position});
        support::call(rdram, ctx, func_80013E38, {Ni, D + N::forward, R + OrientationFrame::forward});
        support::call(rdram, ctx, func_80013E38, {Ni, D + N::up, R + OrientationFrame::up});
        support::call(rdram, ctx, func_800513B0, {D + N::relative, R, scale});
    }

    const gpr parent_record = parent == no_task ? 0 : support::call(rdram, ctx, func_8003750C, {parent});
    std::uint32_t watch = no_task;
    if (parent_record != 0) {
        // The watch is a separate handle tied to the parent's record, and step_message takes the
        // parent as alive while the watch resolves to it. A node that gets none keeps no_task and
        // ends on its first step.
        watch = mips::lo32(support::call(rdram, ctx, func_800359C8, {0})) & 0xFFFF;
        if (watch != no_task) support::call(rdram, ctx, func_80035A54, {watch, parent_record});
    }
    set_u16(rdram, D + N::watch, watch);
}

// Follows the parent for one step. The watch is compared with the parent's handle first, because
// the code below needs the parent's object to exist.
void step_message(std::uint8_t* rdram, RegisterContext* ctx, const support::Frame& frame, gpr record, gpr D) {
    const std::uint32_t watch = u16_at(rdram, D + N::watch);
    const std::uint32_t parent = u16_at(rdram, D + N::parent);
    if (watch == no_task || (mips::lo32(support::call(rdram, ctx, func_800375E8, {watch})) & 0xFFFF) != parent) {
        return end_self(rdram, ctx, record);
    }
    const gpr P = support::checked(handler_name, support::call(rdram, ctx, func_8003752C, {parent}), N::frame_size);
    const gpr M = frame.slot(matrix_slot), W = frame.slot(second_matrix_slot);
    const gpr one = fb(1.0f);
    switch (s16_at(rdram, D + N::kind)) {
        case N::kind_named_point: {
            const gpr number = frame.slot(number_slot);
            mips::sw(rdram, number, s16_at(rdram, D + N::point_entry));
            // A zero name makes the look-up go by the entry number, which func_80036DE4 found from
            // the name. The frame is written straight into the node.
            support::call(rdram, ctx, func_8004FDE0, {word_at(rdram, D + N::instance), 0, 0, number}, {D, 0, 0});
            if ((u16_at(rdram, D + N::flags) & N::flag_multipliers) != 0) {
                const Vec3 f = load_vec(rdram, D + N::forward), k = load_vec(rdram, D + N::offset);
                const Vec3 p = load_vec(rdram, D + N::position);
                // Works component by component: with p.z = 10, forward (0, 0, 1) and multipliers
                // of 2, z becomes 12 while x and y stay. The look-up has just rewritten the
                // position, so the amount does not build up over steps.
                store_vec(rdram, D + N::position, {p.x + f.x * k.x, p.y + f.y * k.y, p.z + f.z * k.z});
            }
            break;
        }
        case N::kind_offset:
            // The offset is in the parent's frame, so it goes through the parent's matrix, while
            // forward and up are copied: the node turns with the parent.
            support::call(rdram, ctx, func_800513B0, {M, P, one});
            support::call(rdram, ctx, func_80013E38, {M, D + N::offset, D + N::position});
            copy_words(rdram, D + N::forward, P + N::forward, 3);
            copy_words(rdram, D + N::up, P + N::up, 3);
            break;
        case N::kind_relative:
            support::call(rdram, ctx, func_800513B0, {M, P, one});
            // Combines the parent's present matrix with the placement stored at creation, then
            // turns the result in W back into the node's frame.
            support::call(rdram, ctx, func_80013C14, {M, D + N::relative, W});
            support::call(rdram, ctx, func_80051578, {D, W});
            break;
        default:
            return;
    }
    copy_words(rdram, D + N::carried, P + N::carried, 3);
}

}  // namespace

// The node task's message entry. Unlike a group, a node already has its data block on create, so
// one bounds check serves the three messages handled; others are answered with 1 without touching
// the block.
[[gnu::noinline]] void func_800365A0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue(handler_name);
    support::Frame frame(rdram, ctx, handler_frame, handler_ra);
    const gpr record = support::checked(handler_name, ctx->r[mips::a0], GameTaskRecord::size);
    const std::uint32_t message = mips::lo32(ctx->r[mips::a1]) & 0xFFFF;
    const gpr argument = ctx->r[mips::a2];
    const gpr data = word_at(rdram, record + GameTaskRecord::data);
    set_result(ctx, 1);
    if (message != task_msg_create && message != task_msg_step && message != task_msg_end) return;
    const gpr D = support::checked(handler_name, data, N::size);
    if (message == task_msg_create) {
        create_message(rdram, ctx, frame, record, D, argument);
    } else if (message == task_msg_step) {
        step_message(rdram, ctx, frame, record, D);
    } else if (u16_at(rdram, D + N::watch) != no_task) {
        support::call(rdram, ctx, func_80036498, {u16_at(rdram, D + N::watch)});
    }
    // Set again because the calls above can change v0.
    set_result(ctx, 1);
}

// Makes a node that keeps its place relative to the parent. a1 is the address of the node's
// starting frame, from which create_message derives that place; the new handle is returned in v0.
[[gnu::noinline]] void func_80036C50(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80036C50");
    support::Frame frame(rdram, ctx, creator_frame, creator_ra);
    const std::uint32_t parent = handle_arg(ctx, mips::a0);
    const gpr arg = frame.slot(argument_slot);
    clear_argument(rdram, arg);
    set_u16(rdram, arg + A::kind, N::kind_relative);
    set_u16(rdram, arg + A::parent, parent);
    mips::sw(rdram, arg + A::frame, ctx->r[mips::a1]);
    set_result(ctx, create_node(rdram, ctx, parent, arg, frame.slot(step_slot), AttachedNodeData::relative_step));
}

// Makes a node at an offset in the parent's frame. a1 must be the address of three floats, which
// create_message copies during creation.
[[gnu::noinline]] void func_80036AB4(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80036AB4");
    support::Frame frame(rdram, ctx, creator_frame, creator_ra);
    const std::uint32_t parent = handle_arg(ctx, mips::a0);
    const gpr arg = frame.slot(argument_slot);
    clear_argument(rdram, arg);
    set_u16(rdram, arg + A::kind, N::kind_offset);
    set_u16(rdram, arg + A::parent, parent);
    mips::sw(rdram, arg + A::offset, ctx->r[mips::a1]);
    set_result(ctx, create_node(rdram, ctx, parent, arg, frame.slot(step_slot), AttachedNodeData::offset_step));
}

// A name the parent's model does not have leaves no frame and no entry
// number to place the node by: no node is made.
[[gnu::noinline]] void func_80036DE4(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80036DE4");
    support::Frame frame(rdram, ctx, creator_frame, creator_ra);
    const std::uint32_t parent = handle_arg(ctx, mips::a0);
    const gpr name = ctx->r[mips::a1];
    const gpr multipliers = ctx->r[mips::a2];
    const gpr record = support::call(rdram, ctx, func_8003750C, {parent});
    if (record == 0) return set_result(ctx, no_task);
    const gpr instance = word_at(rdram, record + GameTaskRecord::instance);
    const gpr entry = frame.slot(entry_slot), point = frame.slot(point_frame_slot);
    // The look-up gets this word's address to leave the entry number in, and the number is passed
    // on once the name was found.
    mips::sw(rdram, entry, 0);
    const gpr found = support::call(rdram, ctx, func_8004FDE0, {instance, name, 0, entry}, {point, 0, 0});
    if (mips::lo32(found) == 0) return set_result(ctx, no_task);
    const gpr arg = frame.slot(argument_slot);
    clear_argument(rdram, arg);
    set_u16(rdram, arg + A::kind, N::kind_named_point);
    set_u16(rdram, arg + A::parent, parent);
    // The frame just found is the node's start; it can lie in this stack frame because
    // create_message copies it.
    mips::sw(rdram, arg + A::frame, point);
    mips::sw(rdram, arg + A::instance, instance);
    mips::sw(rdram, arg + A::entry, word_at(rdram, entry));
    // The flag goes with the address: create_message reads the multipliers for this kind only when
    // it is set, so a caller may pass zero in a2.
    if (multipliers != 0) {
        mips::sw(rdram, arg + A::offset, multipliers);
        set_u16(rdram, arg + A::flags, N::flag_multipliers);
    }
    set_result(ctx, create_node(rdram, ctx, parent, arg, frame.slot(step_slot), AttachedNodeData::point_step));
}
