#pragma once
// The steps the group's effect routines share: the ground height under a
// point as the effects ask it, colours copied byte by byte from the image,
// the viewer's distance, and a group of thrown sprites sized by random
// draws.
#include <cstdint>

#include "common/routine_support.h"
#include "frame/frame_services.h"
#include "ground/ground.h"
#include "math/math.h"
#include "records/camera.h"
#include "records/effect_tasks.h"
#include "records/game_tasks.h"
#include "tasks/tasks.h"

namespace translated::effect_tasks {

// The height under (x, z), without a sample record.
inline float ground_height(std::uint8_t* rdram, RegisterContext* ctx, float x, float z) {
    mips::set_fpr_s(ctx, 12, x);
    mips::set_fpr_s(ctx, 14, z);
    ctx->r[mips::a2] = mips::addr(records::CameraGlobals::terrain_query);
    ctx->r[mips::a3] = 0;
    support::call(rdram, ctx, func_8005C7E0, {});
    return mips::fpr_s(ctx, 0);
}

// Four colour bytes of the image: they need not be word-aligned.
inline void copy_colour(std::uint8_t* rdram, mips::gpr to, std::uint32_t from) {
    for (std::uint32_t k = 0; k < 4; ++k) mips::sb(rdram, to + k, mips::lbu(rdram, mips::addr(from + k)));
}

// A task handler ends its own task.
inline void end_own_task(std::uint8_t* rdram, RegisterContext* ctx, mips::gpr record) {
    support::call(rdram, ctx, func_80036144, {mips::load_u16(rdram, record + records::GameTaskRecord::own)});
}

// A sprite node onto the frame's sprite chain, as its first.
inline void push_on_sprite_chain(std::uint8_t* rdram, const char* routine, mips::gpr context, mips::gpr node) {
    using records::MeshSprite;
    using records::ModelMesh;
    const mips::gpr c = support::checked(routine, context, records::ViewDrawContext::point_sprites + 4);
    const mips::gpr chain = support::checked(routine, mips::lw(rdram, c + records::ViewDrawContext::point_sprites), ModelMesh::geometry + 4);
    const mips::gpr head = mips::lw(rdram, chain + ModelMesh::geometry);
    mips::sw(rdram, node + MeshSprite::next, head);
    if (mips::lo32(head) != 0) mips::sw(rdram, support::checked(routine, head, MeshSprite::size) + records::SpriteParticle::previous, node);
    mips::sw(rdram, node + records::SpriteParticle::previous, 0);
    mips::sw(rdram, chain + ModelMesh::geometry, node);
}

inline void put3(std::uint8_t* rdram, mips::gpr at, float x, float y, float z) {
    support::store_float(rdram, at, x);
    support::store_float(rdram, at + 4, y);
    support::store_float(rdram, at + 8, z);
}

// The point's distance to the current viewer, by the game's length
// routine over the offset it leaves at `delta`.
inline float viewer_distance(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, mips::gpr point, mips::gpr delta) {
    using A = records::AimPointData;
    const mips::gpr V = support::checked(routine, mips::lw(rdram, mips::addr(A::current_viewer)), A::viewer_position + 12);
    const mips::gpr p = support::checked(routine, point, 12);
    for (std::uint32_t k = 0; k < 12; k += 4) {
        support::store_float(rdram, delta + k, support::load_float(rdram, p + k) - support::load_float(rdram, V + A::viewer_position + k));
    }
    support::call(rdram, ctx, func_800188A4, {delta});
    return mips::fpr_s(ctx, 0);
}

// The sizes of a sprite group: ((r & 127) - centre) / divisor + base, and
// `least` for one at or below 0.
struct SpriteSizes {
    std::uint32_t centre, divisor, least;  // floats of the image
    float base;
};

// `count` thrown sprites from the block at `args`, all from its position,
// each with a size of its own draw.
inline void throw_sprites(std::uint8_t* rdram, RegisterContext* ctx, mips::gpr args, std::int32_t count, const SpriteSizes& s) {
    for (std::int32_t i = 0; i < count; ++i) {
        const std::uint32_t r = mips::lo32(support::call(rdram, ctx, func_80003B60, {})) & 0x7F;
        float size = (mips::cvt_s_w(r) - support::image_float(rdram, s.centre)) / support::image_float(rdram, s.divisor) + s.base;
        if (!(size > 0.0f)) size = support::image_float(rdram, s.least);
        support::store_float(rdram, args + records::ThrownSpriteArgs::size_, size);
        support::call(rdram, ctx, func_800373BC,
                      {mips::addr(records::ThrownSpriteData::handler), args, records::ImpactData::sprite_flags,
                       records::ImpactData::sprite_priority});
    }
}

}  // namespace translated::effect_tasks
