// Model instances: by name into a pool or heap block with one part per
// part of the model and one mesh entry per mesh its level 0 shows, into
// memory the caller gives, or with a private copy of the model's first mesh
// that can be tinted; their release, which hands the model's cached display
// lists back when its last instance goes, and their borrowed slots.
#include "assets/assets.h"
#include "assets/assets_support.h"
#include "common/routine_support.h"
#include "display_list/display_list.h"
#include "heap/heap.h"
#include "records/assets.h"
#include "sdk/sdk_routines.h"

using mips::addr;
using mips::gpr;
using translated::support::call;
using translated::support::checked;
using translated::support::Frame;
using namespace translated::assets;
using namespace translated::records;

namespace {

// The entry number goes straight into the address, so a caller has to rule out ModelRegistry::none
// before asking for the record.
gpr record_of(std::uint8_t* rdram, std::uint32_t entry) {
    return mips::lw(rdram, addr(ModelRegistry::entry(entry) + ModelRegistry::record));
}

// Reads unsigned, so counts and flags taken through it range from 0 to 65535 and are never
// negative.
std::uint32_t half(std::uint8_t* rdram, gpr at) { return mips::load_u16(rdram, at); }
void set_half(std::uint8_t* rdram, gpr at, std::uint32_t v) { mips::sh(rdram, at, v); }

// The part address a 1-based link field names, 0 for none.
gpr part_link(gpr B, std::uint32_t field) {
    // Links are stored one higher than the part index so that 0 can mean no link: field 1 gives
    // part 0 and field 3 gives part 2. B is the instance, so the result points into the instance's
    // own parts and not into the model's tree.
    return field == 0 ? 0 : B + ModelInstance::part(field - 1);
}

// The first mesh of group 0 of the model's level 0, or 0.
gpr first_level_mesh(std::uint8_t* rdram, const char* routine, gpr R) {
    // A level's group words start right after its header, so the first word is the first mesh of
    // group 0. When that group is empty the word is its zero terminator, and the answer is 0 just
    // as for a model without level 0.
    const gpr level0 = mips::lw(rdram, R + ModelRecord::level(0));
    if (level0 == 0) return 0;
    checked(routine, level0, LodBlock::groups + 4);
    return mips::lw(rdram, level0 + LodBlock::groups);
}

// The instance head and root part of a one-part or private-copy instance.
void one_part_head(std::uint8_t* rdram, gpr B, gpr R, std::uint32_t flags, gpr meshes) {
    // Links are all zeroed because the root is the instance's sole part. Slot 0 stands for no
    // slot: func_8004F000 gives a slot back just when this byte is nonzero. The flags decide there
    // whether the instance was counted and who owns its memory.
    mips::sw(rdram, B + ModelInstance::model, R);
    mips::sw(rdram, B + ModelInstance::lod_distances, 0);
    set_half(rdram, B + ModelInstance::flags, flags);
    mips::sb(rdram, B + ModelInstance::level, 0);
    mips::sb(rdram, B + ModelInstance::slot, 0);
    const gpr root = B + ModelInstance::part(0);
    mips::sw(rdram, root + ModelNode::next, 0);
    mips::sw(rdram, root + ModelNode::previous, 0);
    mips::sw(rdram, root + ModelNode::parent, 0);
    mips::sw(rdram, root + ModelNode::first_child, 0);
    mips::sw(rdram, root + ModelNode::meshes, meshes);
    mips::sw(rdram, root + ModelPartWords::first, 0);
}

}  // namespace

void translated::assets::release_sweep(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, gpr R) {
    // Walks the level blocks in order and stops at the first empty one, so levels after a gap are
    // not visited. Within a level it goes over each group's mesh addresses and hands back the
    // lists of the meshes that have any.
    for (std::uint32_t l = 0; l < ModelRecord::level_count; ++l) {
        const gpr block = mips::lw(rdram, R + ModelRecord::level(l));
        if (block == 0) break;
        checked(routine, block, LodBlock::groups);
        const std::uint32_t groups = half(rdram, block + LodBlock::group_count);
        gpr at = block + LodBlock::groups;
        WalkCount words(routine);
        // Groups lie back to back, each closed by a zero word. Two groups of two meshes and one
        // mesh read m1, m2, 0, m3, 0: the inner loop halts on the zero, and the outer step of 4
        // moves past it to the next group.
        for (std::uint32_t g = 0; g < groups; ++g, at += 4) {
            for (;; at += 4) {
                words.step();
                checked(routine, at, 4);
                const gpr m = mips::lw(rdram, at);
                if (m == 0) break;
                checked(routine, m, ModelMesh::size);
                // A mesh without these bits has nothing to hand back. The continue still runs the
                // inner step of 4, so the walk goes on with the next word.
                if ((mips::load_u32(rdram, m + ModelMesh::flags) & ModelMesh::kept_lists) == 0) continue;
                call(rdram, ctx, func_80012854, {m});
                // The flags are read afresh after the call instead of reusing the word tested
                // above, so a change the call makes to them is not overwritten.
                mips::sw(rdram, m + ModelMesh::flags, mips::lw(rdram, m + ModelMesh::flags) | ModelMesh::keep_lists);
            }
        }
    }
}

// Takes a model name in a0 and answers the new instance in v0, or 0 when the name is unknown, the
// model has no node index block or no memory is left. The order is memory first, then the head,
// the mesh entries, the parts and last the link between entries and meshes.
[[gnu::noinline]] void func_8004E714(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8004E714");
    const char* routine = "func_8004E714";
    Frame frame(rdram, ctx, 0x30, 0x2C);
    ctx->r[mips::v0] = 0;
    const std::uint32_t e = find_model(rdram, routine, ctx->r[mips::a0]);
    if (e == ModelRegistry::none) return;
    const gpr R = record_of(rdram, e);
    const gpr X = mips::lw(rdram, R + ModelRecord::node_index);
    // A model without a node index block has no parts to copy.
    if (X == 0) return;
    checked(routine, X, NodeIndexBlock::entries);
    // N parts and P meshes set the size of the instance, and N also bounds the link fields checked
    // further down.
    const std::uint32_t N = half(rdram, X + NodeIndexBlock::part_count);
    const std::uint32_t P = half(rdram, X + NodeIndexBlock::mesh_count);
    checked(routine, X, NodeIndexBlock::entry(N));
    const gpr G0 = mips::lw(rdram, R + ModelRecord::level(0));

    gpr B = 0;
    const std::uint32_t free_count = mips::lbu(rdram, addr(InstancePool::free_count));
    // An empty pool is no failure: a single-part model then takes the heap branch like a larger
    // one.
    const bool pooled = (half(rdram, R + ModelRecord::flags) & ModelRecord::single_part) != 0 && free_count > 0;
    // Pool blocks have one fixed size, so a model that needs more than one part and one mesh must
    // not reach them. The stop comes before the free stack is touched.
    if (pooled && (N > 1 || P > 1)) translated::support::stop(routine, "a single-part model with more parts or meshes, N", N);
    if (pooled) {
        const std::uint32_t count = free_count - 1;
        // Pops the free stack. With a free count of 5, the count becomes 4 and block number
        // free_stack[4] is taken. func_8004F000 pushes the number back in the reverse order.
        mips::sb(rdram, addr(InstancePool::free_count), count);
        const std::uint32_t k = mips::lbu(rdram, addr(InstancePool::free_stack + count));
        B = mips::lw(rdram, addr(InstancePool::block)) + InstancePool::block_size * k;
        // This flag is how func_8004F000 later tells a pool block from a heap block; the heap
        // branch writes 0 instead.
        set_half(rdram, B + ModelInstance::flags, ModelInstance::pooled);
        mips::sw(rdram, addr(InstancePool::used_count), mips::lw(rdram, addr(InstancePool::used_count)) + 1);
    } else {
        const std::uint32_t size = ModelInstance::size(N, P);
        B = call(rdram, ctx, func_800020C0, {size, 0});
        if (!translated::support::allocated(routine, B, size)) return;
        set_half(rdram, B + ModelInstance::flags, 0);
    }
    // Counted after the memory is secured, so a failed allocation leaves the model's count as it
    // was. func_8004F000 takes this one off again, and the model's display lists are handed back
    // when the count reaches 0.
    set_half(rdram, R + ModelRecord::instance_count, half(rdram, R + ModelRecord::instance_count) + 1);
    mips::sw(rdram, B + ModelInstance::lod_distances, 0);
    mips::sb(rdram, B + ModelInstance::level, 0);
    mips::sb(rdram, B + ModelInstance::slot, 0);
    mips::sw(rdram, B + ModelInstance::model, R);

    // The P mesh entries follow directly after the N parts, so their start is the address that
    // part number N would have.
    const gpr entries = B + ModelInstance::part(N);
    for (std::uint32_t j = 0; j < P; ++j) {
        const gpr E = entries + ModelMesh::size * j;
        mips::sw(rdram, E + ModelMesh::flags, ModelInstance::entry_flags);
        call(rdram, ctx, func_80012900, {E});
    }
    for (std::uint32_t i = 0; i < N; ++i) {
        const gpr Q = B + ModelInstance::part(i);
        const gpr entry = X + NodeIndexBlock::entry(i);
        // One word packs all four links of a part. Each is cut out by its shift and the mask and
        // becomes an address inside this instance, so the copy has the model's tree shape without
        // pointing into the model.
        const std::uint32_t W = mips::load_u32(rdram, entry + NodeIndexBlock::links);
        const gpr T = mips::lw(rdram, entry + NodeIndexBlock::node);
        checked(routine, T, ModelTreeNode::size);
        const auto field = [W](std::uint32_t shift) { return (W >> shift) & NodeIndexBlock::link_mask; };
        mips::sw(rdram, Q + ModelNode::next, part_link(B, field(NodeIndexBlock::next_shift)));
        mips::sw(rdram, Q + ModelNode::previous, part_link(B, field(NodeIndexBlock::previous_shift)));
        mips::sw(rdram, Q + ModelNode::parent, part_link(B, field(NodeIndexBlock::parent_shift)));
        mips::sw(rdram, Q + ModelNode::first_child, part_link(B, field(NodeIndexBlock::child_shift)));
        for (std::uint32_t k : {field(NodeIndexBlock::next_shift), field(NodeIndexBlock::previous_shift),
                                field(NodeIndexBlock::parent_shift), field(NodeIndexBlock::child_shift)}) {
            // Fields are 1-based, so N itself is still valid: with three parts, field 3 names part
            // 2 and field 4 stops.
            if (k > N) translated::support::stop(routine, "a part link past the model's parts:", k);
        }
        mips::sw(rdram, Q + ModelPartWords::first, mips::lw(rdram, T + ModelPartWords::first));
        mips::sw(rdram, Q + ModelPartWords::second, mips::lw(rdram, T + ModelPartWords::second));
        // Each part gets its own copy of the model node's matrix, so posing one instance leaves
        // the model and its other instances alone.
        call(rdram, ctx, func_80013944, {Q + ModelNode::matrix, T + ModelNode::matrix, 48});
    }
    fill_mesh_entries(rdram, routine, B, N, P, G0, true);
    // v0 is the MIPS result register, which the calls above can overwrite, so the address is
    // stored after the last of them.
    ctx->r[mips::v0] = B;
}

// Takes a model record in a0, not a name, and memory in a1 or 0 to have a block allocated. The
// instance has a single part and one mesh entry that refers to the model's own mesh.
[[gnu::noinline]] void func_80050AF8(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80050AF8");
    const char* routine = "func_80050AF8";
    Frame frame(rdram, ctx, 0x20, 0x1C);
    const gpr R = ctx->r[mips::a0];
    gpr B = ctx->r[mips::a1];
    ctx->r[mips::v0] = 0;
    checked(routine, R, ModelRecord::size);
    if (B == 0) {
        B = call(rdram, ctx, func_800020C0, {ModelInstance::one_part_size, 0});
        if (!translated::support::allocated(routine, B, ModelInstance::one_part_size)) return;
    }
    checked(routine, B, ModelInstance::one_part_size);
    // Counts like func_8004E714 does, after the memory is known to exist, since func_8004F000
    // takes one off for every instance that is not a private copy.
    set_half(rdram, R + ModelRecord::instance_count, half(rdram, R + ModelRecord::instance_count) + 1);
    const gpr E = B + ModelInstance::one_part_mesh;
    // caller_memory is set whether the block was passed in or allocated here. func_8004F000 does
    // not free an instance with this flag, so the block stays the caller's to release.
    one_part_head(rdram, B, R, ModelInstance::caller_memory, E);
    mips::sw(rdram, E + ModelMesh::next, 0);
    mips::sw(rdram, E + ModelMesh::previous, 0);
    // The entry refers to the model's mesh and copies nothing; it holds 0 when level 0 is absent
    // or its first group is empty.
    mips::sw(rdram, E + ModelMesh::shared, first_level_mesh(rdram, routine, R));
    mips::sw(rdram, E + ModelMesh::flags, ModelInstance::entry_flags);
    call(rdram, ctx, func_80012900, {E});
    ctx->r[mips::v0] = B;
}

// Finds the model by name and copies its first level 0 mesh, bytes and all, behind a one-part
// head, then moves the addresses that must point into the copy. The model's instance count is not
// raised, and func_8004F000 matches this by skipping the count for private copies.
[[gnu::noinline]] void func_8004EB9C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8004EB9C");
    const char* routine = "func_8004EB9C";
    Frame frame(rdram, ctx, 0x28, 0x24);
    ctx->r[mips::v0] = 0;
    const std::uint32_t e = find_model(rdram, routine, ctx->r[mips::a0]);
    if (e == ModelRegistry::none) return;
    const gpr R = record_of(rdram, e);
    const gpr m = first_level_mesh(rdram, routine, R);
    if (m == 0) return;
    // The word just before a mesh holds the byte length of its data, counted from the mesh itself;
    // func_80050054 puts it in that form. The check covers that word and the mesh record together.
    checked(routine, m - mesh_length_word, mesh_length_word + ModelMesh::size);
    const std::uint32_t L = mips::load_u32(rdram, m - mesh_length_word);
    // A shorter length would leave fields of the mesh record, which are read and written below,
    // outside the copied bytes.
    if (L < ModelMesh::size) translated::support::stop(routine, "a mesh shorter than its record, bytes", L);
    checked(routine, m, L);
    const std::uint32_t size = L + ModelInstance::one_part_mesh;
    const gpr B = call(rdram, ctx, func_800020C0, {size, 0});
    if (!translated::support::allocated(routine, B, size)) return;
    const gpr C = B + ModelInstance::one_part_mesh;
    call(rdram, ctx, func_80013944, {C, m, L});
    one_part_head(rdram, B, R, ModelInstance::private_copy_flags, C);
    mips::sw(rdram, C + ModelMesh::next, 0);
    mips::sw(rdram, C + ModelMesh::previous, 0);
    // The flags came over with the copied bytes, so without this the copy would start with the
    // keep_lists state of the model's mesh.
    mips::sw(rdram, C + ModelMesh::flags, mips::lw(rdram, C + ModelMesh::flags) & ~ModelMesh::keep_lists);
    // The distance from the original to the copy. With the mesh at 0x1000 and the copy at 0x5000
    // it is 0x4000, and a polygon block at 0x1100 becomes 0x5100.
    const gpr d = C - m;
    const gpr block = mips::lw(rdram, C + ModelMesh::geometry);
    if (block != 0) {
        // The copy holds its first polygon block only when the block lies
        // in the bytes copied.
        if (!(mips::lo32(block) >= mips::lo32(m) && std::uint64_t{mips::lo32(block)} + PrimitiveGroup::size <= std::uint64_t{mips::lo32(m)} + L)) {
            translated::support::stop(routine, "a first polygon block outside the mesh's copied bytes at", mips::lo32(block));
        }
        const gpr moved = block + d;
        mips::sw(rdram, C + ModelMesh::geometry, moved);
        // Moves the first block's polygon address as well, so that func_8004EDAC writes into the
        // copy's polygons. The copy's vertices and normals are not moved here and go on using the
        // model's data, so the model has to outlive the copy.
        mips::sw(rdram, moved + PrimitiveGroup::first, mips::lw(rdram, moved + PrimitiveGroup::first) + d);
    }
    call(rdram, ctx, func_80012900, {C});
    ctx->r[mips::v0] = B;
}

// Writes the model's colours times the tint into the instance's polygons. Reading from the model
// each time means that a second tint replaces the first instead of darkening it further. The
// instance needs polygons of its own, as func_8004EB9C makes them.
[[gnu::noinline]] void func_8004EDAC(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8004EDAC");
    const char* routine = "func_8004EDAC";
    const gpr B = ctx->r[mips::a0];
    const gpr tint = ctx->r[mips::a1];
    checked(routine, B, ModelInstance::one_part_mesh);
    checked(routine, tint, 4);
    std::uint32_t k[4];
    // Rescales 0 to 255 onto 0 to 256, so that the shift by 8 below leaves colours unchanged at
    // full tint. Tint 255 gives 256 and 200 stays 200, where a plain 255 would give 199; tint 128
    // gives 128.
    for (std::uint32_t j = 0; j < 4; ++j) k[j] = mips::lbu(rdram, tint + j) * 256u / 255u;
    const gpr C = mips::lw(rdram, B + ModelInstance::part(0) + ModelNode::meshes);
    checked(routine, C, ModelMesh::size);
    const gpr dest_block = mips::lw(rdram, C + ModelMesh::geometry);
    checked(routine, dest_block, PrimitiveGroup::size);
    gpr dest = mips::lw(rdram, dest_block + PrimitiveGroup::first);
    // Signed, so a count of zero or below tints nothing.
    const auto n = static_cast<std::int32_t>(mips::load_u32(rdram, dest_block + PrimitiveGroup::count));
    const gpr R = mips::lw(rdram, B + ModelInstance::model);
    checked(routine, R, ModelRecord::size);
    const gpr node = mips::lw(rdram, R + ModelRecord::root);
    checked(routine, node, ModelTreeNode::size);
    // The source is reached through the root part and not through level 0, so the root's first
    // mesh must have the same polygon layout as the mesh that was copied.
    const gpr mesh = mips::lw(rdram, node + ModelNode::meshes);
    checked(routine, mesh, ModelMesh::size);
    const gpr source_block = mips::lw(rdram, mesh + ModelMesh::geometry);
    checked(routine, source_block, PrimitiveGroup::size);
    gpr source = mips::lw(rdram, source_block + PrimitiveGroup::first);
    for (std::int32_t p = 0; p < n; ++p) {
        checked(routine, dest, MeshPrimitive::header_size);
        const std::uint32_t flags = mips::load_u32(rdram, dest + MeshPrimitive::flags);
        const std::uint32_t layout = mips::load_u32(rdram, dest + MeshPrimitive::layout);
        // Bits 12 to 17 of the layout word give the place of the colours in words from the
        // polygon's start; a field of 6 means byte 24.
        const std::uint32_t o = 4 * ((layout >> 12) & 0x3F);
        std::uint32_t bytes = 4;
        // A polygon with a single colour has 4 bytes. Colours per vertex take 4 bytes each, so 12
        // for three vertices and 16 for a quad.
        if ((flags & MeshPrimitive::vertex_colours) != 0) bytes = (flags & MeshPrimitive::quad) != 0 ? 16 : 12;
        checked(routine, dest + o, bytes);
        checked(routine, source + o, bytes);
        for (std::uint32_t b = 0; b < bytes; ++b) {
            // The low two bits of b choose the channel, so all four bytes of a colour are scaled,
            // each by its own factor. A colour byte of 200 with factor 128 gives 100.
            mips::sb(rdram, dest + o + b, (mips::lbu(rdram, source + o + b) * k[b % 4]) >> 8);
        }
        // Polygons vary in length. Both walks advance by the length read from the copy, which
        // keeps them in step as long as the two lists match.
        const std::uint32_t step = 4 * MeshPrimitive::words(layout);
        dest += step;
        source += step;
    }
}

// Undoes what making and drawing the instance took: the model's count, the borrowed slot, the draw
// group counts and last the memory. The memory must come last, because the steps before it still
// read the instance.
[[gnu::noinline]] void func_8004F000(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8004F000");
    const char* routine = "func_8004F000";
    Frame frame(rdram, ctx, 0x20, 0x1C);
    const gpr B = ctx->r[mips::a0];
    checked(routine, B, ModelInstance::head_size);
    const std::uint32_t F = half(rdram, B + ModelInstance::flags);
    const gpr R = mips::lw(rdram, B + ModelInstance::model);
    checked(routine, R, ModelRecord::size);
    if ((F & ModelInstance::private_copy) == 0) {
        // Kept to 16 bits like the stored field. A count of 1 becomes 0 and sets off the sweep.
        const std::uint32_t count = (half(rdram, R + ModelRecord::instance_count) - 1) & 0xFFFF;
        set_half(rdram, R + ModelRecord::instance_count, count);
        if (count == 0) release_sweep(rdram, ctx, routine, R);
    }
    const std::uint32_t slot = mips::lbu(rdram, B + ModelInstance::slot);
    if (slot != 0) give_slot_back(rdram, routine, slot);
    // Each of these two flags stands for one count the instance holds in its draw group, so it is
    // taken off as the instance goes.
    if ((F & ModelInstance::test_even) != 0) set_half(rdram, addr(DrawGroupCounts::even), half(rdram, addr(DrawGroupCounts::even)) - 1);
    if ((F & ModelInstance::test_odd) != 0) set_half(rdram, addr(DrawGroupCounts::odd), half(rdram, addr(DrawGroupCounts::odd)) - 1);
    if ((F & ModelInstance::pooled) != 0) {
        // Turns the address back into a block number. The subtraction is unsigned, so an address
        // below the pool becomes a huge offset and fails the range test, while one inside a block
        // fails the remainder test.
        const std::uint32_t offset = mips::lo32(B - mips::lw(rdram, addr(InstancePool::block)));
        const std::uint32_t k = offset / InstancePool::block_size;
        if (k >= InstancePool::block_count || offset % InstancePool::block_size != 0) {
            translated::support::stop(routine, "a pooled instance outside the instance pool at", mips::lo32(B));
        }
        const std::uint32_t count = mips::lbu(rdram, addr(InstancePool::free_count));
        // The free stack already holds every block, so one more would be a second release and
        // would write past its end.
        if (count >= InstancePool::block_count) translated::support::stop(routine, "a pool block released twice, block", k);
        mips::sb(rdram, addr(InstancePool::free_stack + count), k);
        mips::sb(rdram, addr(InstancePool::free_count), count + 1);
        mips::sw(rdram, addr(InstancePool::used_count), mips::lw(rdram, addr(InstancePool::used_count)) - 1);
    } else if ((F & ModelInstance::private_copy_flags) != ModelInstance::caller_memory) {
        call(rdram, ctx, func_8000227C, {B});
    }
}

// Gives back the borrowed slot alone: this routine neither lowers the model's instance count nor
// frees the instance, unlike func_8004F000.
[[gnu::noinline]] void func_800511D4(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_800511D4");
    const char* routine = "func_800511D4";
    const gpr B = ctx->r[mips::a0];
    checked(routine, B, ModelInstance::head_size);
    return_borrowed_slot(rdram, routine, B);
}

// With an instance in a0, sweeps that instance's model, resident or not. With 0 it sweeps every
// registered model except the resident ones, whose lists were made once at load time.
[[gnu::noinline]] void func_8004F1DC(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8004F1DC");
    const char* routine = "func_8004F1DC";
    Frame frame(rdram, ctx, 0x20, 0x1C);
    const gpr B = ctx->r[mips::a0];
    if (B != 0) {
        checked(routine, B, ModelInstance::head_size);
        const gpr R = mips::lw(rdram, B + ModelInstance::model);
        checked(routine, R, ModelRecord::size);
        release_sweep(rdram, ctx, routine, R);
        return;
    }
    for_each_model(rdram, routine, [&](gpr R) {
        if ((half(rdram, R + ModelRecord::flags) & ModelRecord::resident) == 0) release_sweep(rdram, ctx, routine, R);
    });
}

// Hands back lists by way of the model's part tree, starting at the root, where release_sweep goes
// through the level groups.
[[gnu::noinline]] void func_80050E78(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80050E78");
    const char* routine = "func_80050E78";
    Frame frame(rdram, ctx, 0x18, 0x14);
    const gpr B = ctx->r[mips::a0];
    checked(routine, B, ModelInstance::head_size);
    const gpr R = mips::lw(rdram, B + ModelInstance::model);
    checked(routine, R, ModelRecord::size);
    call(rdram, ctx, func_80050E9C, {mips::lw(rdram, R + ModelRecord::root)});
}

[[gnu::noinline]] void func_80050E9C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80050E9C");
    const char* routine = "func_80050E9C";
    Frame frame(rdram, ctx, 0x20, 0x1C);
    WalkCount nodes(routine);
    // Follows the siblings in a loop and goes into children by recursion, so the call covers the
    // given node, the siblings after it and everything below them.
    for (gpr node = ctx->r[mips::a0]; node != 0; node = mips::lw(rdram, node + ModelNode::next)) {
        nodes.step();
        checked(routine, node, ModelNode::size);
        WalkCount meshes(routine);
        for (gpr m = mips::lw(rdram, node + ModelNode::meshes); m != 0; m = mips::lw(rdram, m + ModelMesh::next)) {
            meshes.step();
            checked(routine, m, ModelMesh::size);
            // The same test and flag update as in release_sweep, applied to meshes found through
            // the tree.
            if ((mips::load_u32(rdram, m + ModelMesh::flags) & ModelMesh::kept_lists) == 0) continue;
            call(rdram, ctx, func_80012854, {m});
            mips::sw(rdram, m + ModelMesh::flags, mips::lw(rdram, m + ModelMesh::flags) | ModelMesh::keep_lists);
        }
        const gpr child = mips::lw(rdram, node + ModelNode::first_child);
        if (child != 0) {
            TreeDepth depth(routine);
            call(rdram, ctx, func_80050E9C, {child});
        }
    }
}
