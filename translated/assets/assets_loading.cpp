// Loading an asset: both files read through the file system, the texture
// file's images relocated and registered with the texture slots, the model
// file's records relocated in place (or in its resident copy), its part
// matrices built, texture indexes patched into the polygons, and each model
// entered in the registry; the registry's queries and emptying.
#include <cstdio>
#include <string>

#include "assets/assets.h"
#include "assets/rest_pose.h"
#include "assets/assets_support.h"
#include "common/routine_support.h"
#include "heap/heap.h"
#include "math/math.h"
#include "menu_support/menu_support.h"
#include "models/models.h"
#include "records/addresses.h"
#include "records/assets.h"
#include "records/game_progress.h"
#include "records/textures.h"
#include "sdk/sdk_format.h"
#include "sdk/sdk_routines.h"
#include "system/system_files.h"
#include "textures/textures.h"

using mips::addr;
using mips::gpr;
using translated::support::call;
using translated::support::checked;
using translated::support::Frame;
using namespace translated::assets;
using namespace translated::records;

namespace {

// Options for func_800020C0. Blocks that are released again before the load ends, such as the
// texture file, the index table and a resident model's raw file, try heap_high first. Blocks that
// stay with the registry use heap_model.
constexpr std::uint32_t heap_high = 4, heap_low = 0, heap_model = 16;

gpr word(std::uint8_t* rdram, std::uint32_t address) { return mips::lw(rdram, addr(address)); }

// A heap block of size bytes: option `first`, and `second` when that gives 0.
gpr allocate(std::uint8_t* rdram, RegisterContext* ctx, std::uint32_t size, std::uint32_t first, std::uint32_t second) {
    // Answers 0 when both tries fail, so each caller tests the result. When both options are the
    // same, the same request is simply made twice.
    gpr block = call(rdram, ctx, func_800020C0, {size, first});
    if (block == 0) block = call(rdram, ctx, func_800020C0, {size, second});
    return block;
}

void release(std::uint8_t* rdram, RegisterContext* ctx, gpr block) { call(rdram, ctx, func_8000227C, {block}); }

std::string name_at(std::uint8_t* rdram, const char* routine, gpr name) {
    std::string out;
    // Stops at the terminator or after 64 characters, checking each byte before it is read, so a
    // longer name is cut short.
    for (std::uint32_t i = 0; i < 64; ++i) {
        checked(routine, name + i, 1);
        const char c = static_cast<char>(mips::lbu(rdram, name + i));
        if (c == 0) break;
        out += c;
    }
    return out;
}

// The file named in buffer read whole into a new heap block; its size in
// `size`. 0 when the image has no such file (the size query answers 0 for
// it, as for an empty file, which holds no header either) or the heap no
// such block; each says so in its own line.
gpr read_file(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, gpr buffer, std::uint32_t first,
              std::uint32_t second, std::uint32_t& size) {
    const gpr file = word(rdram, game_mission_file);
    size = mips::lo32(call(rdram, ctx, func_8000548C, {file, buffer}));
    if (size == 0) {
        std::printf("[aesk] %s: no file \"%s\"\n", routine, name_at(rdram, routine, buffer).c_str());
        std::fflush(stdout);
        return 0;
    }
    const gpr block = allocate(rdram, ctx, size, first, second);
    if (!translated::support::allocated(routine, block, size)) return 0;
    const gpr job = word(rdram, main_job_id);
    // These three calls share one handle and depend on their order: the first yields it, the
    // second reads size bytes through it into the block, and the third is the last to use it.
    const gpr handle = call(rdram, ctx, func_800051DC, {job, 0, file, buffer}, {0});
    call(rdram, ctx, func_800055A0, {job, 0, handle, 0}, {size, block});
    call(rdram, ctx, func_800053A0, {job, handle});
    return block;
}

// The byte just after the last '/' of the formatted name.
gpr variant_position(std::uint8_t* rdram, gpr buffer) {
    // Starts at the buffer, so a name without a slash gives its first character. For "tex/m01" the
    // result is the address of the m, 4 bytes in. The variant character is written over the byte
    // found here.
    gpr after = buffer;
    for (std::uint32_t i = 0; i < AssetData::name_buffer_size; ++i) {
        const std::uint32_t c = mips::lbu(rdram, buffer + i);
        if (c == 0) break;
        if (c == '/') after = buffer + i + 1;
    }
    return after;
}

// The image table's headers relocated and, with option 0x2, reworked.
void relocate_images(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, gpr B, std::uint32_t size,
                     std::uint32_t options) {
    relocate(rdram, routine, B + TextureFile::image_table, B, false);
    const gpr table = mips::lw(rdram, B + TextureFile::image_table);
    // A file without images has 0 here. The test follows the relocation, so it relies on relocate
    // leaving a zero address as zero when its last argument is false.
    if (table == 0) return;
    require_in_block(routine, "an image table past the end of its file at", B, table, TextureImageTable::headers);
    const std::uint32_t count = mips::load_u16(rdram, table + TextureImageTable::count);
    // A count that would not fit even if the file held nothing but headers is refused first, with
    // the count in the message; the exact extent from the table onwards is checked next.
    if (count > size / TextureSourceHeader::size) asset_stop(routine, "more images than the file holds:", count);
    require_in_block(routine, "image headers past the end of their file at", B, table,
                     TextureImageTable::headers + TextureSourceHeader::size * count);
    for (std::uint32_t k = 0; k < count; ++k) {
        const gpr header = table + TextureImageTable::headers + TextureSourceHeader::size * k;
        // The headers hold addresses relative to the file, so the palette, the name and each
        // level's data are all moved to the block's real address before a header is used.
        relocate(rdram, routine, header + TextureSourceHeader::palette_source, B, false);
        relocate(rdram, routine, header + TextureSourceHeader::name_address, B, false);
        for (std::uint32_t w = 0; w < TextureSourceHeader::level_slots; ++w) {
            relocate(rdram, routine, header + TextureSourceHeader::level_data + 4 * w, B, false);
        }
        // Option 0x4 counts only together with 0x2: options 0x2 runs func_8006EDB0 once per
        // header, 0x6 runs it twice, and 0x4 alone not at all.
        if ((options & 0x2) != 0) {
            translated::support::call(rdram, ctx, func_8006EDB0, {header});
            if ((options & 0x4) != 0) translated::support::call(rdram, ctx, func_8006EDB0, {header});
        }
    }
}

// Each mesh of the model's tree and its children, unless the list names it.
void build_tree(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, gpr node, gpr list, bool top) {
    // Takes siblings in a loop. With top set, children go through func_800512E4, which counts the
    // depth and comes back here with top set again.
    WalkCount nodes(routine);
    for (; node != 0; node = mips::lw(rdram, node + ModelNode::next)) {
        nodes.step();
        checked(routine, node, ModelTreeNode::size);
        WalkCount meshes(routine);
        for (gpr mesh = mips::lw(rdram, node + ModelNode::meshes); mesh != 0; mesh = mips::lw(rdram, mesh + ModelMesh::next)) {
            meshes.step();
            checked(routine, mesh, ModelMesh::size);
            // In a resident load, a mesh missing from the list has its polygon data in the raw
            // file block, which func_8004DCEC releases at the end. func_8000FD2C therefore has to
            // run on it during the load. Meshes on the list keep their data in the resident copy.
            if (!named_mesh(rdram, routine, list, mesh)) call(rdram, ctx, func_8000FD2C, {mesh, 0, 0});
        }
        const gpr child = mips::lw(rdram, node + ModelNode::first_child);
        if (child != 0) {
            if (top) {
                call(rdram, ctx, func_800512E4, {child, list});
            } else {
                TreeDepth depth(routine);
                build_tree(rdram, ctx, routine, child, list, false);
            }
        }
    }
}

// The words of a level's groups, each visited with the mesh it names.
template <typename Visit>
void each_group_mesh(std::uint8_t* rdram, const char* routine, gpr block, Visit visit) {
    // Each group is a run of mesh addresses closed by a zero word, with the next group right
    // behind it. The visitor gets the address of the word and not the mesh, so that it can
    // relocate the word in place.
    const std::uint32_t groups = mips::load_u16(rdram, block + LodBlock::group_count);
    gpr at = block + LodBlock::groups;
    WalkCount words(routine);
    for (std::uint32_t g = 0; g < groups; ++g) {
        for (;; at += 4) {
            words.step();
            checked(routine, at, 4);
            // The word is tested before the visit, so this works on words still relative to the
            // file as well as on relocated ones.
            if (mips::load_u32(rdram, at) == 0) break;
            visit(at);
        }
        at += 4;
    }
}

void register_model(std::uint8_t* rdram, const char* routine, gpr record, gpr& file_block) {
    const std::uint32_t head = mips::load_u16(rdram, addr(ModelRegistry::free_head));
    // A free head outside the table means that no entry is left. The model is then reported and
    // skipped, and file_block keeps its value so that it is not recorded for a model that is not
    // registered.
    if (head >= ModelRegistry::entry_count) {
        std::string name;
        for (std::uint32_t i = 0; i < ModelRecord::name_size; ++i) {
            const char c = static_cast<char>(mips::lbu(rdram, record + i));
            if (c == 0) break;
            name += c;
        }
        std::printf("[aesk] %s: the model registry is full: model \"%s\" of asset \"%s\" is not registered\n", routine,
                    name.c_str(), current_asset().c_str());
        std::fflush(stdout);
        return;
    }
    const std::uint32_t h = registered_hash(rdram, record);
    const std::uint32_t entry = ModelRegistry::entry(head);
    // Takes the first free entry and puts it at the front of its bucket. The entry's next link
    // must be saved as the new free head before it is overwritten. With free head 5 followed by 6
    // and a bucket starting at 2, the free head becomes 6, entry 5 links to 2, and the bucket
    // starts at 5.
    mips::sh(rdram, addr(ModelRegistry::free_head), mips::lhu(rdram, addr(entry + ModelRegistry::next)));
    mips::sh(rdram, addr(entry + ModelRegistry::next), mips::lhu(rdram, addr(ModelRegistry::bucket(h))));
    mips::sh(rdram, addr(ModelRegistry::bucket(h)), head);
    mips::sw(rdram, addr(entry + ModelRegistry::record), record);
    // The file's block goes with the first record that is registered, so
    // that emptying the registry frees it once.
    mips::sw(rdram, addr(entry + ModelRegistry::file_block), file_block);
    // Later records of the same file store 0, which func_80050A38 reads as nothing to release.
    file_block = 0;
}

// One model record, relocated, with its meshes made and registered.
void load_record(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, gpr R, gpr fresh, gpr old, gpr index,
                 gpr colours, std::uint32_t options, gpr mesh_bits, gpr& file_block) {
    // The record starts with the single-part state, which is taken away below if its node index
    // says otherwise. The order here matters: addresses are relocated before they are followed,
    // and the record is registered last, once it is complete.
    mips::sh(rdram, R + ModelRecord::flags, 1);
    mips::sh(rdram, R + ModelRecord::instance_count, 0);
    mips::sw(rdram, R + ModelRecord::toggle_stamp, word(rdram, game_frame_counter));
    relocate(rdram, routine, R + ModelRecord::part_names, fresh, true);
    relocate(rdram, routine, R + ModelRecord::mesh_names, fresh, true);
    // Names the meshes whose polygon data lies in the fresh block. It is relocated ahead of all
    // mesh work because func_80050054 looks each mesh up in it.
    const gpr list = mips::lw(rdram, R + ModelRecord::mesh_names);
    {
        WalkCount entries(routine);
        for (gpr e = list;; e += MeshNameEntry::size) {
            entries.step();
            // A list may end exactly at the end of the block, so just the 4 bytes of the mesh word
            // are required for the terminator. The whole entry is required once that word is
            // nonzero.
            require_in_block(routine, "a mesh-name list past the end of its file at", fresh, e, 4);
            if (mips::load_u32(rdram, e + MeshNameEntry::mesh) == 0) break;
            require_in_block(routine, "a mesh-name entry past the end of its file at", fresh, e, MeshNameEntry::size);
            relocate(rdram, routine, e + MeshNameEntry::mesh, fresh, false);
        }
    }
    relocate(rdram, routine, R + ModelRecord::named_points, fresh, true);
    relocate(rdram, routine, R + ModelRecord::collision_parts, fresh, true);
    relocate(rdram, routine, R + ModelRecord::root, fresh, false);
    relocate(rdram, routine, R + ModelRecord::node_index, fresh, false);
    const gpr X = mips::lw(rdram, R + ModelRecord::node_index);
    if (X != 0) {
        // Checked in two steps, because the part count can be read only after the block's header
        // is known to lie in the file, and the extent of the entries depends on that count.
        require_in_block(routine, "a node index block past the end of its file at", fresh, X, NodeIndexBlock::entries);
        const std::uint32_t parts = mips::load_u16(rdram, X + NodeIndexBlock::part_count);
        require_in_block(routine, "node index entries past the end of their file at", fresh, X, NodeIndexBlock::entry(parts));
        for (std::uint32_t i = 0; i < parts; ++i) {
            relocate(rdram, routine, X + NodeIndexBlock::entry(i) + NodeIndexBlock::node, fresh, true);
        }
        // A single compare of the block's first word settles whether the model is one part with
        // one mesh. Losing the flag keeps the model out of the instance pool in func_8004E714 and
        // makes func_8004F3B0 answer 0 for it.
        if (mips::load_u32(rdram, X) != NodeIndexBlock::one_part_one_mesh) {
            mips::sh(rdram, R + ModelRecord::flags, mips::lhu(rdram, R + ModelRecord::flags) & ~ModelRecord::single_part);
        }
    }
    for (std::uint32_t l = 0; l < ModelRecord::level_count; ++l) {
        const gpr at = R + ModelRecord::level(l);
        // An empty level is passed over and the later ones are still looked at.
        if (mips::load_u32(rdram, at) == 0) continue;
        relocate(rdram, routine, at, fresh, false);
        const gpr block = mips::lw(rdram, at);
        require_in_block(routine, "a level of detail past the end of its file at", fresh, block, LodBlock::groups);
        each_group_mesh(rdram, routine, block, [&](gpr word_at) {
            relocate(rdram, routine, word_at, fresh, false);
            // For level 0 the group words alone are relocated. The walk from the root below works
            // on the meshes of the part tree, and relocating a mesh a second time would spoil its
            // addresses.
            if (l == 0) return;
            const gpr mesh = mips::lw(rdram, word_at);
            require_in_block(routine, "a mesh past the end of its file at", fresh, mesh, ModelMesh::size);
            // func_80050054 follows the next link. Cleared first, it limits each call to this one
            // mesh, so a neighbour named by its own word is not worked on twice.
            mips::sw(rdram, mesh + ModelMesh::next, 0);
            call(rdram, ctx, func_80050054, {mesh, fresh, old, index}, {list});
            if (colours != 0) call(rdram, ctx, func_800503A4, {mesh, colours});
            if (mesh_bits != 0) call(rdram, ctx, func_80051224, {mesh, mesh_bits, 0});
        });
    }
    const gpr root = mips::lw(rdram, R + ModelRecord::root);
    // Has to come before the other walks from the root, since the nodes' links and mesh addresses
    // are relative to the file until this call relocates them.
    call(rdram, ctx, func_800501AC, {root, fresh, old, index}, {list});
    if (mesh_bits != 0) call(rdram, ctx, func_80051250, {root, mesh_bits, 0});
    if (colours != 0) call(rdram, ctx, func_80050F28, {root, colours});
    // A nonzero level 1 means that the model has a further level of detail, and the meshes of its
    // part tree are then marked with lod_mesh_flag.
    if (mips::load_u32(rdram, R + ModelRecord::level(1)) != 0) call(rdram, ctx, func_80051250, {root, lod_mesh_flag, 0});
    if ((options & 0x1) != 0) {
        build_tree(rdram, ctx, routine, root, list, true);
        // Starts at 1 because build_tree has just gone through the part tree; the meshes of the
        // further levels are reached through their groups.
        for (std::uint32_t l = 1; l < ModelRecord::level_count; ++l) {
            const gpr block = mips::lw(rdram, R + ModelRecord::level(l));
            if (block == 0) continue;
            each_group_mesh(rdram, routine, block,
                            [&](gpr word_at) { call(rdram, ctx, func_8000FD2C, {mips::lw(rdram, word_at), 0, 0}); });
        }
        // Starting at 1 instead of 0 keeps the count from reaching 0 when the last real instance
        // is released, so func_8004F000 does not sweep the model's lists: one instance makes it 2
        // and its release 1 again. The resident flag spares the model in func_8004F1DC's sweep of
        // all models.
        mips::sh(rdram, R + ModelRecord::instance_count, 1);
        mips::sh(rdram, R + ModelRecord::flags, mips::lhu(rdram, R + ModelRecord::flags) | ModelRecord::resident);
    }
    register_model(rdram, routine, R, file_block);
}

}  // namespace

namespace translated::assets {

// Loads each record of a model file. fresh is the block that stays, and old is the raw file that
// meshes outside the name list take their data from; they are the same block unless the load is
// resident.
void load_model_records(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, gpr fresh, std::uint32_t fresh_size,
                        gpr old, gpr index, gpr colours, std::uint32_t options, gpr mesh_bits) {
    const std::uint32_t C = mips::load_u16(rdram, fresh + ModelFile::count);
    // Worked out in 64 bits, so the product cannot wrap and pass.
    if (ModelFile::records + std::uint64_t{ModelRecord::size} * C > fresh_size) {
        asset_stop(routine, "more model records than the file holds:", C);
    }
    // Shared by all the records through a reference. The first record to be registered takes the
    // block and sets this to 0, so of three records one entry holds the block and two hold 0.
    gpr file_block = fresh;
    for (std::uint32_t k = 0; k < C; ++k) {
        load_record(rdram, ctx, routine, fresh + ModelFile::records + ModelRecord::size * k, fresh, old, index, colours,
                    options, mesh_bits, file_block);
    }
}

}  // namespace translated::assets

// Takes the asset name in a0, colours or 0 in a1, option bits in a2 and mesh bits in a3. The
// texture file comes first, because its descriptors yield the index table that patches the model's
// polygons. Every early return releases the blocks still held at that point.
[[gnu::noinline]] void func_8004DCEC(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8004DCEC");
    const char* routine = "func_8004DCEC";
    constexpr std::int32_t buffer_slot = 0x20, ra_slot = 0x7C;
    Frame frame(rdram, ctx, 0x80, ra_slot);
    const gpr name = ctx->r[mips::a0];
    const gpr colours = ctx->r[mips::a1];
    const std::uint32_t options = mips::lo32(ctx->r[mips::a2]);
    const gpr mesh_bits = ctx->r[mips::a3];
    // The name buffer lies in this routine's stack frame, from 0x20 up to the saved return address
    // at 0x7C, which leaves 92 bytes for a formatted name.
    const gpr buffer = frame.slot(buffer_slot);
    LoadScope scope(name_at(rdram, routine, name));

    // 1-2. The texture file's name, and its variant when the file has one.
    call(rdram, ctx, sprintf_vantor, {buffer, addr(AssetData::texture_name_format), name, mesh_bits});
    // Read as signed, so zero and negative values both mean no variant.
    std::int32_t n = static_cast<std::int16_t>(mips::load_u16(rdram, addr(hires_copy_b)));
    gpr variant = 0;
    if (n > 0) {
        variant = variant_position(rdram, buffer);
        // Replaces the first character of the file name, after any directory, with the variant's
        // own; n = 2 gives the character two above the base.
        mips::sb(rdram, variant, AssetData::variant_base + n);
        if (call(rdram, ctx, func_800057B0, {word(rdram, game_mission_file), buffer}) != 1) {
            // The variant character overwrote part of the name, so the name is formatted again
            // from the start. Setting n to 0 makes the model file use its plain name too.
            call(rdram, ctx, sprintf_vantor, {buffer, addr(AssetData::texture_name_format), name, mesh_bits});
            n = 0;
        }
    }

    // 3-5. The texture file, its images and its descriptors.
    std::uint32_t size = 0;
    const gpr B = read_file(rdram, ctx, routine, buffer, heap_high, heap_low, size);
    if (B == 0) return;
    // The range checks further down measure against these blocks, so they are set again each time
    // the load moves on to another block.
    scope.set_blocks({B, size}, {B, size});
    if (size < TextureFile::descriptors) asset_stop(routine, "a texture file shorter than its header, bytes", size);
    relocate_images(rdram, ctx, routine, B, size, options);
    const std::uint32_t N = mips::load_u16(rdram, B + TextureFile::count);
    if (N == 0) {
        // Nothing refers to the block once the load ends here.
        release(rdram, ctx, B);
        return;
    }
    require_in_block(routine, "texture descriptors past the end of their file, count", B, B,
                     TextureFile::descriptors + TextureDescriptor::size * N);
    // func_80050054 reads this count back through texture_count(), as its arguments do not carry
    // it.
    scope.set_texture_count(N);
    // Two bytes for each descriptor: entry i holds the number func_8001D284 answers for descriptor
    // i. It is needed until the last polygon is patched.
    const gpr index = allocate(rdram, ctx, 2 * N, heap_high, heap_low);
    if (!translated::support::allocated(routine, index, 2 * N)) {
        release(rdram, ctx, B);
        return;
    }
    const gpr table = mips::lw(rdram, B + TextureFile::image_table);
    // Without an image table the count is 0, so a descriptor that asks for an image stops below
    // instead of reading from address 0.
    const std::uint32_t images = table != 0 ? mips::load_u16(rdram, table + TextureImageTable::count) : 0;
    for (std::uint32_t i = 0; i < N; ++i) {
        const gpr D = B + TextureFile::descriptors + TextureDescriptor::size * i;
        gpr image = 0;
        // A descriptor without this flag is registered with image 0, and its record field is not
        // looked up.
        if ((mips::load_u16(rdram, D + TextureDescriptor::flags) & TextureFile::uses_image) != 0) {
            const std::uint32_t k = mips::load_u16(rdram, D + TextureDescriptor::record);
            if (k >= images) asset_stop(routine, "a texture descriptor names an image the file lacks:", k);
            image = table + TextureImageTable::headers + TextureSourceHeader::size * k;
        }
        mips::sh(rdram, index + 2 * i, call(rdram, ctx, func_8001D284, {D, image, 0}));
    }
    release(rdram, ctx, B);

    // 6-7. The model file, under the same variant character.
    call(rdram, ctx, sprintf_vantor, {buffer, addr(AssetData::model_name_format), name});
    // The variant position was found in the texture name and is used again for the model name, so
    // both formats must put the file name at the same offset. n is above 0 just when that position
    // has been set.
    if (n >= 1) mips::sb(rdram, variant, AssetData::variant_base + n);
    const bool resident = (options & 0x1) != 0;
    // For a resident load this block is a temporary source and tries the other end of the options
    // first; otherwise it is the block the registry will keep.
    const gpr F = read_file(rdram, ctx, routine, buffer, resident ? heap_high : heap_model, heap_model, size);
    if (F == 0) {
        release(rdram, ctx, index);
        return;
    }
    scope.set_blocks({F, size}, {F, size});
    if (size < ModelFile::records) asset_stop(routine, "a model file shorter than its header, bytes", size);
    // Without a resident copy the file block itself is kept, so fresh and F are the same and the
    // choice of base in func_80050054 makes no difference.
    gpr fresh = F;
    std::uint32_t fresh_size = size;

    // 8. The resident copy.
    if (resident) {
        // The file states how much of it must stay in memory. The copy takes that many bytes plus
        // resident_extra from the front of the file, and the rest goes when F is released.
        const std::uint32_t L = mips::load_u32(rdram, F + ModelFile::resident_size);
        if (L > size - ModelFile::resident_extra) asset_stop(routine, "a resident part longer than its file, bytes", L);
        fresh_size = L + ModelFile::resident_extra;
        fresh = call(rdram, ctx, func_800020C0, {fresh_size, heap_model});
        if (!translated::support::allocated(routine, fresh, fresh_size)) {
            release(rdram, ctx, F);
            release(rdram, ctx, index);
            return;
        }
        // Copied before any model address is relocated, so both blocks hold addresses relative to
        // the file and each one can still be based on either block.
        call(rdram, ctx, func_80013944, {fresh, F, fresh_size});
        // The two blocks now differ: kept records are measured against the copy and polygon data
        // of unlisted meshes against the raw file.
        scope.set_blocks({fresh, fresh_size}, {F, size});
    }

    // 9. Every model record.
    load_model_records(rdram, ctx, routine, fresh, fresh_size, F, index, colours, options, mesh_bits);
    // 10.
    if (resident) release(rdram, ctx, F);
    release(rdram, ctx, index);
}

// Relocates a chain of meshes and their polygon blocks and replaces descriptor numbers with
// texture indexes. Each mesh may pass through here once, because its addresses are changed in
// place.
[[gnu::noinline]] void func_80050054(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80050054");
    const char* routine = "func_80050054";
    const gpr fresh = ctx->r[mips::a1];
    const gpr old = ctx->r[mips::a2];
    const gpr index = ctx->r[mips::a3];
    // The fifth argument lies on the caller's stack, so it is fetched before the frame is set up.
    const gpr list = translated::support::stack_arg(rdram, ctx, 0);
    Frame frame(rdram, ctx, 0x20, 0x1C);
    WalkCount meshes(routine);
    for (gpr mesh = ctx->r[mips::a0]; mesh != 0; mesh = mips::lw(rdram, mesh + ModelMesh::next)) {
        meshes.step();
        require_in_block(routine, "a mesh past the end of its file at", fresh, mesh - mesh_length_word,
                         mesh_length_word + ModelMesh::size);
        // A mesh on the list keeps its data in the fresh block, while the data of any other is
        // read from old. The mesh record itself is in fresh either way.
        const gpr base = named_mesh(rdram, routine, list, mesh) ? fresh : old;
        // The file stores the end of the mesh's data measured from the file's start; subtracting
        // the mesh's own offset leaves a length. An end of 0x900 for a mesh at offset 0x400 gives
        // 0x500, which func_8004EB9C uses as the number of bytes to copy.
        mips::sw(rdram, mesh - mesh_length_word, mips::lw(rdram, mesh - mesh_length_word) - (mesh - fresh));
        mips::sw(rdram, mesh + ModelMesh::flags, mips::lw(rdram, mesh + ModelMesh::flags) | loaded_mesh_flags);
        // Done before the loop steps on, since the step follows this link as a real address.
        relocate(rdram, routine, mesh + ModelMesh::next, fresh, false);
        relocate(rdram, routine, mesh + ModelMesh::previous, fresh, false);
        relocate(rdram, routine, mesh + ModelMesh::geometry, base, false);
        WalkCount blocks(routine);
        for (gpr block = mips::lw(rdram, mesh + ModelMesh::geometry); block != 0;
             block = mips::lw(rdram, block + PrimitiveGroup::next)) {
            blocks.step();
            require_in_block(routine, "a polygon block past the end of its file at", base, block, PrimitiveGroup::size);
            relocate(rdram, routine, block + PrimitiveGroup::next, base, false);
            relocate(rdram, routine, block + 0x04, base, false);
            // A block without polygons has nothing to patch. With index 0 this leaves out the
            // relocation of the polygon address as well as the patching.
            if (mips::load_u32(rdram, block + PrimitiveGroup::first) == 0 || index == 0) continue;
            relocate(rdram, routine, block + PrimitiveGroup::first, base, false);
            gpr polygon = mips::lw(rdram, block + PrimitiveGroup::first);
            const std::uint32_t count = mips::load_u32(rdram, block + PrimitiveGroup::count);
            for (std::uint32_t p = 0; p < count; ++p) {
                require_in_block(routine, "a polygon past the end of its file at", base, polygon, MeshPrimitive::header_size);
                const std::uint32_t descriptor = mips::load_u16(rdram, polygon + MeshPrimitive::material);
                // A descriptor past the end would read beyond the index table, which has one entry
                // per descriptor.
                if (descriptor >= texture_count()) {
                    asset_stop(routine, "a polygon names a texture descriptor the asset lacks:", descriptor);
                }
                checked(routine, index + 2 * descriptor, 2);
                // The descriptor number sits in the upper half of the word, as the data is
                // big-endian. The texture index takes its place and the lower half becomes 0:
                // descriptor 3 with index 0x12 gives 0x00120000.
                mips::sw(rdram, polygon + MeshPrimitive::material, mips::lhu(rdram, index + 2 * descriptor) << 16);
                // Polygons differ in length, and each one's layout word tells its size in words; 7
                // words move the walk on by 28 bytes.
                const std::uint32_t words = MeshPrimitive::words(mips::load_u32(rdram, polygon + MeshPrimitive::layout));
                polygon += 4 * words;
            }
        }
        relocate(rdram, routine, mesh + ModelMesh::vertices, base, false);
        relocate(rdram, routine, mesh + ModelMesh::normals, base, false);
    }
}

// Relocates the part tree: siblings in a loop, children by recursion, and each node's meshes
// through func_80050054. A node's own links come first, because the steps after them follow those
// links.
[[gnu::noinline]] void func_800501AC(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_800501AC");
    const char* routine = "func_800501AC";
    const gpr fresh = ctx->r[mips::a1];
    const gpr old = ctx->r[mips::a2];
    const gpr index = ctx->r[mips::a3];
    const gpr list = translated::support::stack_arg(rdram, ctx, 0);
    Frame frame(rdram, ctx, 0x28, 0x24);
    WalkCount nodes(routine);
    for (gpr node = ctx->r[mips::a0]; node != 0; node = mips::lw(rdram, node + ModelNode::next)) {
        nodes.step();
        require_in_block(routine, "a part node past the end of its file at", fresh, node, ModelTreeNode::size);
        relocate(rdram, routine, node + ModelNode::next, fresh, false);
        relocate(rdram, routine, node + ModelNode::previous, fresh, false);
        relocate(rdram, routine, node + ModelNode::parent, fresh, false);
        relocate(rdram, routine, node + ModelNode::first_child, fresh, false);
        if (mips::load_u32(rdram, node + ModelNode::meshes) != 0) {
            relocate(rdram, routine, node + ModelNode::meshes, fresh, false);
            // The mesh address is read back after the relocation above, since func_80050054
            // expects a real address and relocates the links beyond it.
            call(rdram, ctx, func_80050054, {mips::lw(rdram, node + ModelNode::meshes), fresh, old, index}, {list});
        }
        const gpr child = mips::lw(rdram, node + ModelNode::first_child);
        if (child != 0) {
            TreeDepth depth(routine);
            call(rdram, ctx, func_800501AC, {child, fresh, old, index}, {list});
        }
        // Builds the node's matrix from its rest pose. func_8004E714 copies this matrix into each
        // new instance's part, so it must be in place before the model is used.
        translated::assets::matrix_from_rest(rdram, ctx, node + ModelNode::matrix, node);
    }
}

// The step between one tree level and the next: build_tree calls it for children, it counts the
// depth, and it goes back into build_tree, so the two recurse through each other.
[[gnu::noinline]] void func_800512E4(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_800512E4");
    const char* routine = "func_800512E4";
    const gpr node = ctx->r[mips::a0];
    const gpr list = ctx->r[mips::a1];
    Frame frame(rdram, ctx, 0x20, 0x1C);
    TreeDepth depth(routine);
    build_tree(rdram, ctx, routine, node, list, true);
}

// Answers 1 when the name in a0 is in the registry and 0 when it is not.
[[gnu::noinline]] void func_8004E608(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8004E608");
    ctx->r[mips::v0] = find_model(rdram, "func_8004E608", ctx->r[mips::a0]) != ModelRegistry::none ? 1 : 0;
}

// Answers the model's record, the form func_80050AF8 takes. The result is 0 both for an unknown
// name and for a model with more than one part or mesh, so a caller cannot tell the two apart.
[[gnu::noinline]] void func_8004F3B0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8004F3B0");
    const std::uint32_t e = find_model(rdram, "func_8004F3B0", ctx->r[mips::a0]);
    gpr result = 0;
    if (e != ModelRegistry::none) {
        const gpr record = mips::lw(rdram, addr(ModelRegistry::entry(e) + ModelRegistry::record));
        if ((mips::load_u16(rdram, record + ModelRecord::flags) & ModelRecord::single_part) != 0) result = record;
    }
    ctx->r[mips::v0] = result;
}

[[gnu::noinline]] void func_80050A38(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80050A38");
    const char* routine = "func_80050A38";
    Frame frame(rdram, ctx, 0x20, 0x1C);
    // The models' cached display lists go with their records: a resident
    // model's were never handed back, and no model is drawn again to hand
    // them back later. All are queued before any file block goes, since a
    // file's block may hold the records of later entries.
    for_each_model(rdram, routine, [&](gpr record) { release_sweep(rdram, ctx, routine, record); });
    for (std::uint32_t h = 0; h < ModelRegistry::bucket_count; ++h) {
        // Always takes the bucket's first entry, because the last step of the loop moves the
        // bucket on to the next one. It ends with the bucket empty.
        for (std::uint32_t steps = 0;; ++steps) {
            const std::uint32_t e = mips::load_u16(rdram, addr(ModelRegistry::bucket(h)));
            if (e == ModelRegistry::none) break;
            // A chain cannot hold more entries than the registry has, so reaching that many steps
            // means that it loops back on itself.
            if (e >= ModelRegistry::entry_count || steps >= ModelRegistry::entry_count) {
                translated::support::stop(routine, "a model registry chain that leaves the registry at entry", e);
            }
            const gpr block = mips::lw(rdram, addr(ModelRegistry::entry(e) + ModelRegistry::file_block));
            // Entries of later records from the same file hold 0, so each block is released once.
            // The entry lies in the registry's own table and not in the block, so its next link
            // can still be read afterwards.
            if (block != 0) release(rdram, ctx, block);
            mips::sh(rdram, addr(ModelRegistry::bucket(h)), mips::lhu(rdram, addr(ModelRegistry::entry(e) + ModelRegistry::next)));
        }
    }
    // The instance pool was set up with the registry and goes with it; the
    // registry's next set-up takes a new one. Until then an instance comes
    // from the heap, and a pooled one released late stops, never writing
    // into a block the heap may have given away.
    release(rdram, ctx, mips::lw(rdram, addr(InstancePool::block)));
    mips::sw(rdram, addr(InstancePool::block), 0);
    mips::sb(rdram, addr(InstancePool::free_count), 0);
    mips::sw(rdram, addr(InstancePool::used_count), 0);
}
