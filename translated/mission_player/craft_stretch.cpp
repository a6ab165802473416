// The craft's exhaust parts, stretched with its speed: each quad of the
// parts keeps its rest corners and their centre, and every frame its corners
// are set at the centre plus the rest offsets scaled by the stretch level and
// tilted with the craft's up direction.
#include "mission_player/mission_player.h"
#include "mission_player/mission_floats.h"

#include "assets/assets.h"
#include "assets/assets_shine.h"
#include "common/routine_support.h"
#include "math/math.h"
#include "records/assets.h"
#include "records/craft_effect_set.h"
#include "records/model_mesh.h"
#include "records/object_state_record.h"

using mips::addr;
using mips::gpr;
using namespace translated::records;
namespace support = translated::support;
using namespace translated::mission_player;
using B = CraftStretchBlock;
using T = CraftStretchData;

namespace {

using S = ObjectStateRecord;
// The halfword the record calls camera_set serves here as the craft class: it decides how many
// parts are recorded and which row of tuning values the frame update reads.
constexpr std::uint32_t craft_class = S::in_state(S::camera_set), speed = S::in_state(S::speed);
constexpr std::uint32_t up = S::in_state(S::up), state_size = S::in_state(S::size);

gpr fb(float f) { return support::float_gpr(f); }
gpr block(std::uint32_t field) { return addr(B::address + field); }
// lhu zero-extends, so the cast brings the sign back: a stored 0xFFFE reads as -2, not 65534.
std::int32_t s16(std::uint8_t* rdram, gpr a) { return static_cast<std::int16_t>(mips::lhu(rdram, a)); }

// The quads of one part, each becoming a vertex group while the block has
// room; the rest are left as the model has them.
void record_part(std::uint8_t* rdram, const char* routine, gpr entry) {
    const gpr mesh = support::checked(routine, mips::sx32(mips::lw(rdram, support::checked(routine, entry, MeshNameEntry::size) + MeshNameEntry::mesh)),
                                      ModelMesh::vertices + 4);
    // Only bit 3 of the mesh flags is cleared and the other bits are kept. It happens before the
    // loop, so it applies even when the block has no room left for this mesh's quads.
    mips::sw(rdram, mesh + ModelMesh::flags, mips::lw(rdram, mesh + ModelMesh::flags) & ~std::uint32_t{8});
    const gpr group = support::checked(routine, mips::sx32(mips::lw(rdram, mesh + ModelMesh::geometry)), PrimitiveGroup::size);
    const std::uint32_t count = mips::lo32(mips::lw(rdram, group + PrimitiveGroup::count));
    const gpr vertices = mips::sx32(mips::lw(rdram, mesh + ModelMesh::vertices));
    gpr e = mips::sx32(mips::lw(rdram, group + PrimitiveGroup::first));
    for (std::uint32_t k = 0; k < count; ++k) {
        // The count is read from the block on each pass, so the second part's quads go in after
        // the first part's. The test comes before anything is written, which keeps m a valid group
        // index.
        const std::uint32_t m = mips::lbu(rdram, block(B::group_count));
        if (m >= B::max_groups) break;
        const std::uint32_t layout = mips::lo32(mips::lw(rdram, support::checked(routine, e, MeshPrimitive::header_size) + MeshPrimitive::layout));
        const gpr indices = support::checked(routine, e + MeshPrimitive::index_list(layout), 2 * B::corners);
        std::int32_t sum[3] = {0, 0, 0};
        for (std::uint32_t j = 0; j < B::corners; ++j) {
            const gpr v = support::checked(routine, vertices + B::vertex_size * mips::lhu(rdram, indices + 2 * j), B::vertex_size);
            // The frame update writes to the live vertex through this address, while the two words
            // copied below keep its rest state. Eight bytes cover the three halfword coordinates
            // and the halfword after them.
            mips::sw(rdram, block(B::vertex_address(m, j)), v);
            mips::sw(rdram, block(B::rest_vertex(m, j)), mips::lw(rdram, v));
            mips::sw(rdram, block(B::rest_vertex(m, j) + 4), mips::lw(rdram, v + 4));
            for (std::uint32_t i = 0; i < 3; ++i) sum[i] += s16(rdram, v + 2 * i);
        }
        // Four corners make the shift by 2 an average, rounded downward: a sum of 10 gives 2 and a
        // sum of -5 gives -2. The mask keeps the low halfword for the store.
        for (std::uint32_t i = 0; i < 3; ++i) mips::sh(rdram, block(B::reference_of(m) + 2 * i), static_cast<std::uint32_t>(sum[i] >> 2) & 0xFFFF);
        // The count goes up only once the group's addresses, rest corners and centre are all in
        // place.
        mips::sb(rdram, block(B::group_count), m + 1);
        // Primitives differ in length, so the step comes from this one's own layout, counted in
        // four-byte words.
        e += 4 * MeshPrimitive::words(layout);
    }
}

}  // namespace

// Fills the block that ovl0_func_800F1D88 reads each frame, so it has to run first. Rest corners
// are taken from the vertices as they stand at the call; running it again on a mesh already
// stretched would record the stretched shape as the rest shape.
[[gnu::noinline]] void ovl0_func_800F19C0(std::uint8_t* rdram, RegisterContext* ctx) {
    static constexpr const char* routine = "ovl0_func_800F19C0";
    mips::prologue(routine);
    const gpr s = support::checked(routine, ctx->r[mips::a0], state_size);
    support::Frame frame(rdram, ctx, 0x20, 0x18);
    const std::uint32_t kind = mips::lhu(rdram, s + craft_class);
    // Class 0 has two parts, classes 1, 2, 3 and 7 have one, and the others none. With none, the
    // group count stays 0 and the frame update returns at once.
    const std::uint32_t parts = kind == 0 ? 2 : (kind >= 1 && kind <= 3) || kind == 7 ? 1 : 0;
    const gpr instance = mips::sx32(mips::lw(rdram, s + S::in_state(S::model_instance)));
    for (std::uint32_t p = 0; p < parts; ++p) {
        const gpr entry = support::call(rdram, ctx, func_80050D5C, {instance, addr(p == 0 ? T::first_part : T::second_part)});
        mips::sw(rdram, block(B::parts + 4 * p), entry);
    }
    mips::sb(rdram, block(B::part_count), parts);
    // This must be zeroed before record_part runs, because that function appends at the current
    // count.
    mips::sb(rdram, block(B::group_count), 0);
    for (std::uint32_t p = 0; p < parts; ++p) {
        const gpr entry = mips::sx32(mips::lw(rdram, block(B::parts + 4 * p)));
        // A model without the part has nothing of it to stretch.
        if (entry != 0) record_part(rdram, routine, entry);
    }
    // Starting from the present speed keeps the first frame from seeing a false jump against an
    // old value.
    mips::sw(rdram, block(B::speed), mips::lw(rdram, s + speed));
    support::store_float(rdram, block(B::level), image(rdram, T::start_level));
}

[[gnu::noinline]] void ovl0_func_800F1D88(std::uint8_t* rdram, RegisterContext* ctx) {
    static constexpr const char* routine = "ovl0_func_800F1D88";
    mips::prologue(routine);
    const std::uint32_t groups = mips::lbu(rdram, block(B::group_count));
    if (groups == 0) return;
    const gpr s = support::checked(routine, ctx->r[mips::a0], state_size);
    const float dt = support::gpr_float(ctx->r[mips::a1]);
    // The four offsets, the axis, the quaternion and a rotated offset.
    constexpr std::int32_t offsets_slot = 0x18, axis_slot = 0x48, quaternion_slot = 0x58, rotated_slot = 0x68, ra_slot = 0x74;
    support::Frame frame(rdram, ctx, 0x78, ra_slot);
    const std::uint32_t row = T::row(mips::lhu(rdram, s + craft_class));
    const auto t = [&](std::uint32_t f) { return image(rdram, row + f); };
    const float v = f32(rdram, s + speed), stored = f32(rdram, block(B::speed));
    // A straight line through the row's values: at speed_low the target is level_low, at
    // speed_high it is level_low plus level_slope, so level_slope is the whole rise and not a rise
    // per unit of speed. Speeds outside the two ends extend the line.
    float target = t(T::level_low) + (v - t(T::speed_low)) * t(T::level_slope) / (t(T::speed_high) - t(T::speed_low));
    // Gaining speed adds to the target and losing speed takes away from it, in proportion to the
    // rate of change up to change_most. Half of change_most adds half of rise_gain, and a faster
    // change adds no more than rise_gain.
    if (v > stored) {
        const float change = (v - stored) / dt;
        target += (change < t(T::change_most) ? change : t(T::change_most)) * t(T::rise_gain) / t(T::change_most);
    } else if (v < stored) {
        const float change = (stored - v) / dt;
        target -= (change < t(T::change_most) ? change : t(T::change_most)) * t(T::fall_gain) / t(T::change_most);
    }
    float level = f32(rdram, block(B::level));
    // The level moves toward the target at a limited rate and does not overshoot it. With, say, a
    // level of 1.0, dt 0.1 and level_up 2.0, a target of 1.5 gives 1.2 this frame, while a target
    // of 1.1 is reached exactly.
    if (target > level) {
        const float most = level + dt * t(T::level_up);
        level = target < most ? target : most;
    } else {
        const float least = level - dt * t(T::level_down);
        level = target > least ? target : least;
    }
    set_f32(rdram, block(B::level), level);
    // Only the drawn scale is capped. The stored level keeps its full value, so it may have to
    // fall for a while before the shape begins to shrink.
    const float scale = level < image(rdram, T::scale_most) ? level : image(rdram, T::scale_most);
    const float threshold = image(rdram, T::vertex_unsigned);

    const gpr offsets = frame.slot(offsets_slot), axis = frame.slot(axis_slot), q = frame.slot(quaternion_slot);
    const gpr rotated = frame.slot(rotated_slot);
    for (std::uint32_t m = 0; m < groups && m < B::max_groups; ++m) {
        const gpr reference = block(B::reference_of(m));
        for (std::uint32_t j = 0; j < B::corners; ++j) {
            const gpr rest = block(B::rest_vertex(m, j));
            float o[3];
            for (std::uint32_t i = 0; i < 3; ++i)
                o[i] = mips::cvt_s_w(static_cast<std::uint32_t>(s16(rdram, rest + 2 * i) - s16(rdram, reference + 2 * i))) * scale;
            store3(rdram, offsets + 12 * j, {o[0], o[1], o[2]});
        }
        support::call(rdram, ctx, func_80018960, {addr(T::tilt), s + up});
        // The result is read from f0 right after the call, since the calls that follow may
        // overwrite that register.
        const float angle = image(rdram, T::angle_scale) * mips::fpr_s(ctx, 0);
        // The axis is made from this group's first two scaled offsets, so the offsets must be
        // stored before this call, and the quaternion needs the axis in turn.
        support::call(rdram, ctx, func_80013F98, {axis, offsets, offsets + 12});
        support::call(rdram, ctx, func_800183D4, {q, axis, fb(angle)});
        for (std::uint32_t j = 0; j < B::corners; ++j) {
            support::call(rdram, ctx, func_8001721C, {q, offsets + 12 * j, rotated});
            const gpr vertex = support::checked(routine, mips::sx32(mips::lw(rdram, block(B::vertex_address(m, j)))), B::vertex_size);
            for (std::uint32_t i = 0; i < 3; ++i) {
                const std::uint32_t r = mips::trunc_u_s(f32(rdram, rotated + 4 * i), threshold);
                // Corners are set from the centre and not from their last position, so rounding
                // does not build up over frames. The mask lets the sum wrap as a halfword: 0xFFF6
                // (-10) plus 13 is 0x10003, stored as 3.
                mips::sh(rdram, vertex + 2 * i, (mips::lhu(rdram, reference + 2 * i) + r) & 0xFFFF);
            }
        }
    }
    // Stored last because the rate of change above needs the previous frame's speed.
    set_f32(rdram, block(B::speed), v);
}
