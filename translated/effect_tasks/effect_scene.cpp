// What a scene (a mission, a front-end scene, a cutscene) prepares before
// its effects run: the ribbon trails' render-node template, the models'
// extra features that give them glow lights, the glow lights' slots, the
// shared forces and the effect resources; and a random direction in a cone.
#include <cstdio>

#include "assets/assets.h"
#include "assets/assets_shine.h"
#include "common/routine_support.h"
#include "display_list/display_list.h"
#include "effect_tasks/effect_tasks.h"
#include "frame/frame_services.h"
#include "heap/heap.h"
#include "level_objects/level_objects.h"
#include "math/math.h"
#include "records/assets.h"
#include "records/effects.h"
#include "records/game_progress.h"
#include "records/math_records.h"
#include "records/textures.h"
#include "texture_files/texture_files.h"
#include "textures/textures.h"

using namespace translated::records;
namespace support = translated::support;
using mips::gpr;

namespace {

using T = RibbonNodeTemplate;
using S = EffectSceneData;

void set_u16(std::uint8_t* rdram, gpr a, std::uint32_t v) { mips::sh(rdram, a, v & 0xFFFF); }

// Lays the template out as one self-contained block: the node points at the mesh, the mesh at the
// group and the group at the primitive, all as addresses inside the same record. The zeroing has
// to come first, since it covers the whole record and would wipe any link or flag written before
// it.
void build_template(std::uint8_t* rdram, RegisterContext* ctx, const char* routine) {
    const gpr N = mips::addr(T::address);
    for (std::uint32_t w = 0; w < T::size; w += 4) mips::sw(rdram, N + w, 0);
    mips::sw(rdram, N + T::node + ModelNode::meshes, N + T::mesh);
    support::call(rdram, ctx, func_80017E0C, {N + T::node + ModelNode::matrix});
    mips::sw(rdram, N + T::mesh + ModelMesh::flags, T::mesh_flags);
    mips::sw(rdram, N + T::mesh + ModelMesh::geometry, N + T::group);
    support::call(rdram, ctx, func_80012900, {N + T::mesh});
    mips::sw(rdram, N + T::group + PrimitiveGroup::first, N + T::primitive);
    mips::sw(rdram, N + T::primitive + MeshPrimitive::flags, T::primitive_flags);
    // The index table is reached through a global pointer that must already be set when this runs.
    // The check reaches two bytes past the entry's offset because a halfword is read there.
    const gpr textures = support::checked(routine, mips::lw(rdram, mips::addr(ParticleGlobals::effect_texture_indexes)),
                                          T::texture_entry + 2);
    const std::uint32_t texture = mips::load_u16(rdram, textures + T::texture_entry);
    for (std::uint32_t k = 0; k < T::segment_count; ++k) {
        const gpr s = N + T::segments + T::segment_stride * k;
        mips::sw(rdram, s, T::segment_layout);
        // The shift puts the texture index in the upper halfword of the word and leaves the lower
        // one zero: index 0x0012 is stored as 0x00120000.
        mips::sw(rdram, s + T::segment_texture, texture << 16);
        // The strip's 4096 units are cut into sevenths, counted down as k rises. Segment 0 runs
        // from 4096 to 3510, segment 1 from 3510 to 2925, and segment 6 from 585 to 0. One
        // segment's b is the next one's a, both by the same truncating division, so neighbours
        // meet without a gap in the texture.
        const auto a = static_cast<std::uint32_t>((7 - static_cast<std::int32_t>(k)) * 4096 / 7);
        const auto b = static_cast<std::uint32_t>((6 - static_cast<std::int32_t>(k)) * 4096 / 7);
        // Four coordinate pairs in order round the segment: both ends of edge a, then edge b
        // walked back the other way. Changing the order would twist the picture across the
        // segment.
        const std::uint32_t coordinates[8] = {0, a, 4096, a, 4096, b, 0, b};
        for (std::uint32_t c = 0; c < 8; ++c) set_u16(rdram, s + T::segment_coordinates + 2 * c, coordinates[c]);
        for (std::uint32_t c = 0; c < 16; ++c) mips::sb(rdram, s + T::segment_colours + c, 0xFF);
    }
}

// Walks a table of eight-byte pairs, a name's address and the feature bits to add, until a zero
// name ends it. The bits go into the description that the model points to, not into the instance,
// which is taken just to reach it.
void patch_features(std::uint8_t* rdram, RegisterContext* ctx, const char* routine) {
    const gpr table = mips::addr(S::feature_patches);
    if (mips::lw(rdram, table) == 0) return;
    for (gpr pair = table;; pair += 8) {
        const gpr name = mips::lw(rdram, support::checked(routine, pair, 8));
        if (name == 0) break;
        const std::uint32_t bits = mips::lo32(mips::lw(rdram, pair + 4));
        // Zero here means the model is not registered in this scene. Its pair is skipped and the
        // walk goes on, so one table can list models that a given scene lacks.
        if (mips::lo32(support::call(rdram, ctx, func_8004E608, {name})) == 0) continue;
        const gpr instance = support::call(rdram, ctx, func_8004E714, {name});
        // A model that is registered but gives no instance (its pool is
        // full) keeps its features: the game would write through address 0.
        if (instance == 0) {
            std::printf("[aesk] %s: no instance of a patched model; its features stay as they are\n", routine);
            std::fflush(stdout);
            continue;
        }
        // Two pointers are followed: the instance's first word gives the model, and the model
        // gives the description. Each address is checked for the extent about to be read before it
        // is used.
        const gpr model = support::checked(routine, mips::lw(rdram, support::checked(routine, instance, 4)), S::description + 4);
        const gpr description = support::checked(routine, mips::lw(rdram, model + S::description), S::features + 4);
        // OR keeps the features the model already has and makes a repeated patch harmless: 0x1
        // with 0x4 gives 0x5, and patching again still gives 0x5.
        mips::sw(rdram, description + S::features, mips::lw(rdram, description + S::features) | bits);
        support::call(rdram, ctx, func_8004F000, {instance});
    }
}

// Every scene start lays the heap out anew (the display-mode switch resets
// it before the scene's set-up), so the previous pool went with it and is
// not freed here. A pool the heap cannot give has no slots.
void glow_slots(std::uint8_t* rdram, RegisterContext* ctx, const char* routine) {
    // With expanded memory the mission does not matter. Without it, missions 0, 4, 9 and 10 get
    // the smaller set-up's slots and any other mission keeps a count of 0.
    std::uint32_t count = 0;
    if (mips::lbu(rdram, mips::addr(expanded_memory_flag)) != 0) {
        count = S::expanded_slots;
    } else {
        const auto m = static_cast<std::int32_t>(support::load(rdram, mission_number));
        if (m == 0 || m == 4 || m == 9 || m == 10) count = S::mission_slots;
    }
    // When the count is 0 this byte is all that gets written, and the two pool pointers keep
    // whatever they held. Code that uses the pool must therefore test the free count before
    // following either pointer.
    mips::sb(rdram, mips::addr(S::free_slots), count);
    if (count == 0) return;
    // The stack takes one byte per slot, because its entries are slot indexes. The records are
    // requested after it, and just when it was obtained.
    const gpr stack = support::call(rdram, ctx, func_800020C0, {count, 0});
    mips::sw(rdram, mips::addr(S::slot_stack), stack);
    const gpr records = stack == 0 ? 0 : support::call(rdram, ctx, func_800020C0, {count * S::slot_size, 0});
    mips::sw(rdram, mips::addr(S::slot_records), records);
    // The pool is all or nothing. If either block is missing, the stack is given back and both
    // pointers and the count return to zero, so a positive count goes with two usable blocks.
    if (!support::allocated(routine, stack, count) || !support::allocated(routine, records, count * S::slot_size)) {
        if (stack != 0) support::call(rdram, ctx, func_8000227C, {stack});
        mips::sw(rdram, mips::addr(S::slot_stack), 0);
        mips::sw(rdram, mips::addr(S::slot_records), 0);
        mips::sb(rdram, mips::addr(S::free_slots), 0);
        return;
    }
    support::checked(routine, stack, count);
    // Every slot starts free, so the stack is filled with the indexes in order: a count of 3 gives
    // 0, 1, 2.
    for (std::uint32_t i = 0; i < count; ++i) mips::sb(rdram, stack + i, i);
}

}  // namespace

// Brings the scene's shared effect state to its starting point. Clearing the trail count matters
// to the attached-effect spawners, which compare it with their limit; a count left from an earlier
// scene could make them refuse.
[[gnu::noinline]] void func_80066820(std::uint8_t* rdram, RegisterContext* ctx) {
    const char* routine = "func_80066820";
    mips::prologue(routine);
    support::Frame frame(rdram, ctx, 0x28, 0x20);
    support::call(rdram, ctx, func_8004DCEC, {mips::addr(S::asset_name), 0, 0, 0});
    build_template(rdram, ctx, routine);
    support::store(rdram, EffectSpawnerData::trail_count, 0);
    patch_features(rdram, ctx, routine);
    glow_slots(rdram, ctx, routine);
}

[[gnu::noinline]] void func_800677F0(std::uint8_t* rdram, RegisterContext* ctx) {
    const char* routine = "func_800677F0";
    mips::prologue(routine);
    support::Frame frame(rdram, ctx, 0x60, 0x5C);
    support::store(rdram, S::clock_mark_ground, 0);
    // The shared forces act along y alone: x and z are zeroed, and y is copied as a raw word from
    // the scene data, without a float conversion.
    const std::uint32_t forces[3] = {EmitterRecipeData::force_1, EmitterRecipeData::force_2, EmitterRecipeData::force_3};
    const std::uint32_t ys[3] = {S::force_y_1, S::force_y_2, S::force_y_3};
    for (int i = 0; i < 3; ++i) {
        const gpr F = mips::addr(forces[i]);
        mips::sb(rdram, F + ParticleForce::kind, 0);
        mips::sw(rdram, F + ParticleForce::vector, 0);
        mips::sw(rdram, F + ParticleForce::vector + 8, 0);
        mips::sw(rdram, F + ParticleForce::vector + 4, mips::lw(rdram, mips::addr(ys[i])));
    }
    support::call(rdram, ctx, func_8004DCEC, {mips::addr(S::resource_asset), 0, 0, 0});
    const gpr instance = support::call(rdram, ctx, func_8004E714, {mips::addr(S::ring_model)});
    // Two texture indexes are in play from here: t, found for the ring's texture name, and r,
    // obtained when the frame file's picture is registered. Both are cut to 16 bits.
    const std::uint32_t t = mips::lo32(support::call(rdram, ctx, func_8001CDA4, {mips::addr(S::ring_texture)})) & 0xFFFF;
    support::call(rdram, ctx, func_8001CA04, {t});
    const gpr file = support::call(rdram, ctx, func_800592AC, {mips::addr(S::ring_frames)});

    // The descriptor: its unnamed bytes cleared, so that none holds what the
    // stack held before.
    const gpr D = frame.slot(0x18);
    for (std::uint32_t w = 0; w < TextureDescriptor::size; w += 4) mips::sw(rdram, D + w, 0);
    set_u16(rdram, D + TextureDescriptor::flags, 1);
    const gpr parameter = mips::lw(rdram, mips::addr(S::ring_parameter));
    mips::sw(rdram, D + TextureDescriptor::parameter_a, parameter);
    mips::sw(rdram, D + TextureDescriptor::parameter_b, parameter);
    mips::sb(rdram, D + TextureDescriptor::parameter_d, 1);
    for (std::uint32_t c = 0; c < S::ring_texture_size; ++c) {
        mips::sb(rdram, D + TextureDescriptor::name + c, mips::lbu(rdram, mips::addr(S::ring_texture + c)));
    }
    // Without the frame file there is no picture to register: the game
    // would read its header at address 4.
    std::uint32_t r = TextureSlot::none;
    if (file == 0) {
        std::printf("[aesk] %s: the ring's frame file is missing; its texture is not registered\n", routine);
        std::fflush(stdout);
    } else {
        // The picture begins four bytes into the file, while the release needs the address as it
        // was returned. The file is released last because the registration still reads from it.
        support::call(rdram, ctx, func_8004CC88, {file + 4, file + 4});
        r = mips::lo32(support::call(rdram, ctx, func_8001D284, {D, file + 4, 0})) & 0xFFFF;
        support::call(rdram, ctx, func_8000227C, {file});
    }
    if (instance == 0) {
        std::printf("[aesk] %s: no instance of the ring model; its texture is left as it is\n", routine);
        std::fflush(stdout);
    } else {
        // Follows the instance's first part to its first mesh, whose shared data is handed over
        // with t and r. If the frame file was missing, r is still TextureSlot::none and is passed
        // on as such.
        const gpr I = support::checked(routine, instance, ModelInstance::part(0) + ModelNode::size);
        const gpr entry = support::checked(routine, mips::lw(rdram, I + ModelInstance::part(0) + ModelNode::meshes), ModelMesh::size);
        support::call(rdram, ctx, func_80050E04, {mips::lw(rdram, entry + ModelMesh::shared), t, r});
        support::call(rdram, ctx, func_8004F000, {instance});
    }
    const gpr animation = support::call(rdram, ctx, func_8004BFC0, {mips::addr(S::ring_texture), mips::addr(S::ring_frames)});
    support::call(rdram, ctx, func_8004C30C, {animation, S::ring_rate_bits, 0});
    mips::sb(rdram, mips::addr(S::effect_switch_byte), 1);
    support::store(rdram, S::clock_mark_b, 0);
    support::store(rdram, S::clock_mark_pair, 0);
}

[[gnu::noinline]] void func_8006E5C0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8006E5C0");
    support::Frame frame(rdram, ctx, 0x18, 0x14);
    support::call(rdram, ctx, func_80066820, {});
    support::call(rdram, ctx, func_800677F0, {});
}

// Writes three floats to the address in a0; the low halfword of a1 is the signed bound of the
// tilt. Two random draws build a matrix, the first tilting and the second turning, and the
// direction is read out of that matrix.
[[gnu::noinline]] void func_8006E760(std::uint8_t* rdram, RegisterContext* ctx) {
    const char* routine = "func_8006E760";
    mips::prologue(routine);
    const gpr out = ctx->r[mips::a0];
    const auto n = static_cast<std::int16_t>(mips::lo32(ctx->r[mips::a1]) & 0xFFFF);
    support::Frame frame(rdram, ctx, 0x50, 0x48);
    const gpr M = frame.slot(0x10);
    const auto r1 = static_cast<std::int16_t>(mips::lo32(support::call(rdram, ctx, func_80003B60, {})) & 0xFFFF);
    // The game divides by n; a bound of 0 gives no tilt, the draws unchanged.
    const std::int32_t t = n == 0 ? 0 : r1 % n;
    support::call(rdram, ctx, func_80018128, {M, support::float_gpr(static_cast<float>(t))});
    const auto r2 = static_cast<std::int16_t>(mips::lo32(support::call(rdram, ctx, func_80003B60, {})) & 0xFFFF);
    support::call(rdram, ctx, func_80017F78, {M, support::float_gpr(static_cast<float>(r2))});
    using translated::records::mtx43::element;
    const gpr o = support::checked(routine, out, 12);
    // The direction is the negated triple of matrix elements 1, 4 and 7, which is one axis of the
    // rotated frame.
    for (int k = 0; k < 3; ++k) support::store_float(rdram, o + 4 * k, -support::load_float(rdram, M + element(1 + 3 * k)));
}
