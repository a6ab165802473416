// The terrain map file: the map record filled from it, the flat tiles
// marked, the texture references loaded, the level's light made from the
// file's first usable light record, and the file's volumes filed in the
// cells they reach, after the link table is sized for them. The file comes
// from outside: every count and offset is held to the bytes read.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/routine_support.h"
#include "heap/heap.h"
#include "level/level.h"
#include "level_objects/level_objects.h"
#include "math/math.h"
#include "records/addresses.h"
#include "records/game_progress.h"
#include "records/level.h"
#include "records/model_mesh.h"
#include "records/terrain.h"
#include "sdk/sdk_format.h"
#include "system/system_files.h"
#include "terrain/terrain.h"
#include "terrain/terrain_loading.h"

using namespace translated::records;
using translated::support::call;
using translated::support::image_float;
using translated::support::load_float;
using translated::support::store_float;
using mips::addr;
using mips::gpr;
using mips::lo32;

namespace {

// The routine names that the checks and stops report. load_terrain_map reports as func_8003B144
// whichever caller and reader it is given, and the volume pass reports under its own name, so a
// message tells which of the two met the bad value.
constexpr const char* loader = "func_8003B144";
constexpr const char* volume_worker = "func_800425B8";

gpr map_field(std::uint32_t field) { return addr(TerrainMap::at(field)); }

// Does not return, so the code after each check in load_terrain_map can rely on the value just
// tested. The message joins the finding, the file's name and the offending number.
[[noreturn]] void file_stop(const char* file, const char* what, std::uint32_t value) {
    translated::support::stop(loader, (std::string(what) + " in the file \"" + file + "\":").c_str(), value);
}

// Copies text out of emulated memory up to its 0 byte or `limit` characters, whichever comes
// first, so a name without an end is cut short instead of being read on into whatever follows it.
std::string cstring(std::uint8_t* rdram, gpr at, std::uint32_t limit) {
    std::string s;
    for (std::uint32_t i = 0; i < limit; ++i) {
        const char c = static_cast<char>(mips::lbu(rdram, at + i));
        if (c == 0) break;
        s.push_back(c);
    }
    return s;
}

// The file named at `name` read whole into a new heap block of `size`
// bytes; 0 when there is no such file or the heap cannot serve it.
gpr read_file(std::uint8_t* rdram, RegisterContext* ctx, gpr name, std::uint32_t& size) {
    const gpr table = mips::lw(rdram, addr(game_mission_file));
    // A missing file also has size 0: it is looked for first, so that the
    // message names the file rather than an empty block.
    size = 0;
    if (call(rdram, ctx, func_800057B0, {table, name}) != 1) {
        std::printf("[aesk] %s: no file \"%s\"\n", loader, cstring(rdram, name, 40).c_str());
        std::fflush(stdout);
        return 0;
    }
    size = lo32(call(rdram, ctx, func_8000548C, {table, name}));
    // From here `size` holds the file's length even if the heap then fails and 0 is returned. A
    // caller must therefore judge success by the returned block and not by the size.
    const gpr block = call(rdram, ctx, func_800020C0, {size, 0});
    if (!translated::support::allocated(loader, block, size)) return 0;
    const gpr job = mips::lw(rdram, addr(main_job_id));
    // The handle from this call is what the next two calls work on, so the three must stay in this
    // order. The second pair of braces holds the arguments passed on the stack, after the four
    // that go in registers.
    const gpr handle = call(rdram, ctx, func_800051DC, {job, 0, table, name}, {0});
    call(rdram, ctx, func_800055A0, {job, 0, handle, 0}, {size, block});
    call(rdram, ctx, func_800053A0, {job, handle});
    return block;
}

std::int32_t height_at(std::uint8_t* rdram, gpr d, std::uint32_t row, std::uint32_t column) {
    return static_cast<std::int32_t>(mips::lb(rdram, d + TerrainTileDescriptor::height(row, column)));
}

// Adds up how much each of the nine inner points differs from its four neighbours, 36 differences
// in all. A step between two inner points counts twice and one to the border once: raising only
// the centre by 1 adds 8, raising only point (0, 2) adds 1. The four corner heights are not looked
// at. A sum equal to the limit is no longer flat.
bool flat(std::uint8_t* rdram, gpr d) {
    std::int32_t s = 0;
    for (std::uint32_t r = 1; r <= 3; ++r) {
        for (std::uint32_t c = 1; c <= 3; ++c) {
            const std::int32_t h = height_at(rdram, d, r, c);
            s += std::abs(h - height_at(rdram, d, r, c - 1)) + std::abs(h - height_at(rdram, d, r, c + 1)) +
                 std::abs(h - height_at(rdram, d, r - 1, c)) + std::abs(h - height_at(rdram, d, r + 1, c));
        }
    }
    return s < static_cast<std::int32_t>(TerrainData::flat_limit);
}

void normalise(std::uint8_t* rdram, RegisterContext* ctx, gpr vector) { call(rdram, ctx, func_800188D0, {vector}); }

// Flips the three floats in place, so a second call on the same record would undo the first. The
// loader has to reach each record it negates just once per load.
void negate(std::uint8_t* rdram, gpr vector) {
    for (std::uint32_t i = 0; i < 3; ++i) store_float(rdram, vector + 4 * i, -load_float(rdram, vector + 4 * i));
}

}  // namespace

[[gnu::noinline]] void func_8003B144(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8003B144");
    translated::terrain::load_terrain_map(rdram, ctx, read_file);
}

// Works in a fixed order. The file's counts and offsets are checked first, then the map record is
// filled, then volumes are counted, the link table is made, and the volumes are linked. The volume
// pass reads the map record's scale, size, tile entries and chain heads, so all of these must be
// stored before its first call.
void translated::terrain::load_terrain_map(std::uint8_t* rdram, RegisterContext* ctx, FileReader read) {
    const gpr skip_lights = ctx->r[mips::a0];
    const gpr base_name = ctx->r[mips::a1];
    // Stack words for the file calls at sp+16, the name at sp+32.
    const translated::support::Frame frame(rdram, ctx, 96, 88);
    const gpr name = frame.slot(32);
    call(rdram, ctx, sprintf_vantor, {name, addr(TerrainData::map_name_format), base_name});
    // A copy is needed because the same stack slot is written again with the texture file's name
    // further down, while the messages about the map file use this one.
    const std::string file_name = cstring(rdram, name, 40);
    std::uint32_t size = 0;
    const gpr F = read(rdram, ctx, name, size);
    mips::sw(rdram, addr(TerrainFile::loaded), F);
    // Set before the early return below, so a level without a map also reports 1.
    ctx->r[mips::v0] = 1;
    if (F == 0) {
        // No map: one of no cells, so that what the level's other steps do
        // with the map touches nothing of the previous level's, whose
        // blocks its release gave back.
        for (std::uint32_t field :
             {TerrainMap::tile_types, TerrainMap::descriptors, TerrainMap::chain_heads, TerrainMap::texture_refs}) {
            // The 0 in chain_heads is also what func_80041E68 tests before it looks up a tile's
            // cell.
            mips::sw(rdram, map_field(field), 0);
        }
        mips::sh(rdram, map_field(TerrainMap::width), 0);
        mips::sh(rdram, map_field(TerrainMap::height), 0);
        return;
    }
    const char* fname = file_name.c_str();
    translated::support::checked(loader, F, size);
    // The tile entries follow the header directly, so their offset doubles as the header's length.
    // This has to pass before any header field is read.
    if (size < TerrainFile::tile_types) file_stop(fname, "a terrain file shorter than its header", size);

    const std::uint32_t descriptor_count = mips::load_u16(rdram, F + TerrainFile::descriptor_count);
    const std::uint32_t texture_count = mips::load_u16(rdram, F + TerrainFile::texture_count);
    const std::uint32_t W = mips::load_u16(rdram, F + TerrainFile::width);
    const std::uint32_t H = mips::load_u16(rdram, F + TerrainFile::height);
    // Both offsets count from the start of the file. They are kept in locals because the header
    // fields they come from are later overwritten with addresses.
    const std::uint32_t descriptor_offset = lo32(mips::lw(rdram, F + TerrainFile::descriptors));
    const std::uint32_t block_offset = lo32(mips::lw(rdram, F + TerrainFile::light_block));
    // The sum is made in 64 bits: 65535 x 65535 cells of 2 bytes are 8,589,672,450 bytes, which
    // would wrap in 32 bits and could pass as a small map. Once this holds, 2 * W * H is no more
    // than `size`, so the 32-bit products further down are exact.
    if (TerrainFile::tile_types + 2ull * W * H > size) file_stop(fname, "a map larger than the file, width x height", W * H);
    if (static_cast<std::uint64_t>(descriptor_offset) + std::uint64_t{TerrainTileDescriptor::size} * descriptor_count > size) {
        file_stop(fname, "tile descriptors past the end, offset", descriptor_offset);
    }
    // Tested ahead of the records because the record count is itself read from this block. It also
    // shows that the 32-bit part of the next sum does not wrap.
    if (static_cast<std::uint64_t>(block_offset) + TerrainLightBlock::records > size) {
        file_stop(fname, "a light block past the end, offset", block_offset);
    }
    const gpr descriptors = F + descriptor_offset;
    const gpr block = F + block_offset;
    const std::uint32_t record_count = lo32(mips::lw(rdram, block + TerrainLightBlock::count));
    if (block_offset + TerrainLightBlock::records + std::uint64_t{TerrainVolumeRecord::size} * record_count > size) {
        file_stop(fname, "light records past the end, count", record_count);
    }
    const gpr tile_types = F + TerrainFile::tile_types;
    // Each cell's descriptor index is proved here once, before the entries are used to look up
    // descriptors. With 10 descriptors the masked index may be 0 to 9. The other bits of an entry
    // are ignored by the test.
    for (std::uint32_t c = 0; c < W * H; ++c) {
        const std::uint32_t entry = mips::load_u16(rdram, tile_types + 2 * c);
        if ((entry & TerrainMap::descriptor_mask) >= descriptor_count) file_stop(fname, "a cell naming no descriptor, entry", entry);
    }
    // The two header fields turn from offsets into addresses inside the loaded block. The map
    // record points into that block as well, so it must stay in memory for as long as the map is
    // used.
    mips::sw(rdram, F + TerrainFile::descriptors, descriptors);
    mips::sw(rdram, F + TerrainFile::light_block, block);
    mips::sw(rdram, map_field(TerrainMap::tile_types), tile_types);
    mips::sw(rdram, map_field(TerrainMap::descriptors), descriptors);

    // Descriptors are marked before the cells, because the cell loop below only copies the flag. A
    // descriptor shared by many cells is measured once this way.
    for (std::uint32_t k = 0; k < descriptor_count; ++k) {
        const gpr d = descriptors + TerrainTileDescriptor::size * k;
        if (flat(rdram, d)) {
            mips::sb(rdram, d + TerrainTileDescriptor::flags,
                     mips::lbu(rdram, d + TerrainTileDescriptor::flags) | TerrainTileDescriptor::flat);
        }
    }

    const float min_x = load_float(rdram, F + TerrainFile::min_x);
    const float min_z = load_float(rdram, F + TerrainFile::min_z);
    // A cell is 2 units wide: a map of 64 columns that starts at min_x = -64 has an extent of 128
    // and ends at max_x = 64.
    const float extent_x = static_cast<float>(2 * W), extent_z = static_cast<float>(2 * H);
    store_float(rdram, map_field(TerrainMap::vertical_scale),
                image_float(rdram, TerrainData::vertical_scale) * load_float(rdram, F + TerrainFile::vertical_scale));
    store_float(rdram, map_field(TerrainMap::origin_x), min_x);
    store_float(rdram, map_field(TerrainMap::base_height), load_float(rdram, F + TerrainFile::base_height));
    store_float(rdram, map_field(TerrainMap::origin_z), min_z);
    store_float(rdram, map_field(TerrainMap::min_x), min_x);
    store_float(rdram, map_field(TerrainMap::max_x), min_x + extent_x);
    store_float(rdram, map_field(TerrainMap::extent_x), extent_x);
    store_float(rdram, map_field(TerrainMap::min_z), min_z);
    store_float(rdram, map_field(TerrainMap::max_z), min_z + extent_z);
    store_float(rdram, map_field(TerrainMap::extent_z), extent_z);
    mips::sh(rdram, map_field(TerrainMap::width), W);
    mips::sh(rdram, map_field(TerrainMap::height), H);
    // One 16-bit chain head per cell. Each must start as `none`, since 0 is a usable node index
    // and would make an empty cell look as if node 0 were filed in it.
    const std::uint32_t heads_size = 2 * W * H;
    const gpr heads = call(rdram, ctx, func_800020C0, {heads_size, 0});
    mips::sw(rdram, map_field(TerrainMap::chain_heads), heads);
    if (!translated::support::allocated(loader, heads, heads_size)) return;
    for (std::uint32_t c = 0; c < W * H; ++c) mips::sh(rdram, heads + 2 * c, GridLinkNode::none);

    for (std::uint32_t c = 0; c < W * H; ++c) {
        const gpr at = tile_types + 2 * c;
        const std::uint32_t entry = mips::load_u16(rdram, at);
        const gpr d = descriptors + TerrainTileDescriptor::size * (entry & TerrainMap::descriptor_mask);
        if (mips::lbu(rdram, d + TerrainTileDescriptor::flags) & TerrainTileDescriptor::flat) {
            // The mark goes into the entry beside the descriptor index, which is why the lookups
            // apply descriptor_mask before they use an entry as an index.
            mips::sh(rdram, at, entry | TerrainMap::high_mark_bit);
        }
    }

    call(rdram, ctx, sprintf_vantor, {name, addr(TerrainData::texture_name_format), base_name});
    const std::string ref_name = cstring(rdram, name, 40);
    std::uint32_t ref_size = 0;
    const gpr refs = read(rdram, ctx, name, ref_size);
    mips::sw(rdram, map_field(TerrainMap::texture_refs), refs);
    if (refs != 0) {
        // The count comes from the map file and the references from a second file, so neither
        // vouches for the other. The product is made in 64 bits before the comparison.
        if (std::uint64_t{TerrainTextureRef::size} * texture_count > ref_size) {
            translated::support::stop(loader, ("more textures than the file \"" + ref_name + "\" holds:").c_str(),
                                      texture_count);
        }
        // The slots are reset before func_8003D6A0 is called, so no value read from the file is
        // taken for the slot of a loaded texture.
        for (std::uint32_t t = 0; t < texture_count; ++t) {
            mips::sh(rdram, refs + TerrainTextureRef::size * t + TerrainTextureRef::slot, TerrainTextureRef::not_resident);
        }
        call(rdram, ctx, func_8003D6A0, {texture_count});
    } else {
        // Without its references the map still gets its lights and the link
        // table that the level's objects are filed with; it has no
        // animations, rather than the previous level's.
        mips::sw(rdram, addr(AnimatedTexture::count), 0);
    }

    // `k` counts the light taken from the file, so it is 0 or 1 when the loop ends. `c` adds up
    // the cells the volumes reach and becomes their share of the link table.
    std::uint32_t k = 0;
    std::uint32_t c = 0;
    const gpr records = block + TerrainLightBlock::records;
    for (std::uint32_t i = 0; i < record_count; ++i) {
        const gpr R = records + TerrainVolumeRecord::size * i;
        const std::uint32_t type = mips::lbu(rdram, R + TerrainVolumeRecord::type);
        if (type == TerrainVolumeRecord::type_light && k == 0) {
            // A record skipped here leaves `k` at 0, so a later light record can still be taken.
            // If record 0 needs the expansion and record 1 does not, a machine without it uses
            // record 1.
            if (mips::lbu(rdram, R + TerrainVolumeRecord::needs_expansion) != 0 &&
                mips::lbu(rdram, addr(expanded_memory_flag)) == 0) {
                continue;
            }
            normalise(rdram, ctx, R + TerrainVolumeRecord::vector_b);
            // Negated before the copy below, so the scene light receives the changed sign along
            // with the record.
            if (mips::lbu(rdram, R + TerrainVolumeRecord::negate) != 0) negate(rdram, R + TerrainVolumeRecord::vector_a);
            // skip_lights holds back only the scene light slots. The record is still normalised
            // and entered in file_lights, which the vertex colours read.
            if (skip_lights == 0) {
                const gpr L = addr(TerrainLightSlots::at(0));
                mips::sw(rdram, L + SceneLight::next, 0);
                mips::sw(rdram, L + SceneLight::previous, 0);
                mips::sb(rdram, L + SceneLight::kind, TerrainLightSlots::kind_file);
                const float divisor = image_float(rdram, TerrainData::light_divisor);
                for (std::uint32_t j = 0; j < 3; ++j) {
                    store_float(rdram, L + SceneLight::world_direction + 4 * j,
                                load_float(rdram, R + TerrainVolumeRecord::vector_b + 4 * j));
                    store_float(rdram, L + SceneLight::colour + 4 * j,
                                load_float(rdram, R + TerrainVolumeRecord::vector_a + 4 * j) / divisor);
                }
                normalise(rdram, ctx, L + SceneLight::colour);
            }
            // The record is kept by address and not copied. func_80041A94 later reads its sun
            // through slot 0 of this array.
            mips::sw(rdram, map_field(TerrainMap::file_lights + 4 * k), R);
            ++k;
        } else if (type == TerrainVolumeRecord::type_volume) {
            // With a1 = 0 the routine only counts cells. It cannot link yet, as the table that
            // supplies the nodes is made from the total.
            c += lo32(call(rdram, ctx, func_800425B8, {R, 0}));
        }
    }
    const std::uint32_t tiles = mips::load_u16(rdram, addr(TerrainData::tile_count));
    const std::uint32_t extra = lo32(call(rdram, ctx, func_80060114, {}));
    // Linking a volume takes one node for each cell it reaches. With 200 tiles, 30 volume cells
    // and 50 from func_80060114, the call asks for 280. It has to come between the counting and
    // the linking pass.
    call(rdram, ctx, func_800392C0, {tiles + c + extra});
    if (c != 0) {
        for (std::uint32_t i = 0; i < record_count; ++i) {
            const gpr R = records + TerrainVolumeRecord::size * i;
            if (mips::lbu(rdram, R + TerrainVolumeRecord::type) != TerrainVolumeRecord::type_volume) continue;
            // The sign is changed in the linking pass alone. Doing it in the counting pass too
            // would cancel it.
            if (mips::lbu(rdram, R + TerrainVolumeRecord::negate) != 0) negate(rdram, R + TerrainVolumeRecord::vector_a);
            call(rdram, ctx, func_800425B8, {R, 1});
        }
    }
    // Ends the list of file lights after the one taken, or at its start when there was none, so no
    // address from an earlier level is left there.
    if (k < TerrainMap::file_light_slots) mips::sw(rdram, map_field(TerrainMap::file_lights + 4 * k), 0);

    const float colour_divisor = image_float(rdram, TerrainData::colour_divisor);
    for (std::uint32_t j = 0; j < 3; ++j) {
        // The ambient bytes are kept on their 0 to 255 scale, while the level colours are divided
        // down: a byte of 128 is stored as 128.0 in the first and as 128 / colour_divisor in the
        // second.
        store_float(rdram, map_field(TerrainMap::ambient + 4 * j),
                    static_cast<float>(mips::lbu(rdram, block + TerrainLightBlock::ambient + j)));
        store_float(rdram, addr(LevelData::level_colours + 4 * j),
                    static_cast<float>(mips::lbu(rdram, block + TerrainLightBlock::colour + j)) / colour_divisor);
    }

    // Appends a default light behind whatever the file gave. With k = 1 it takes slot 1 and is
    // linked both ways with slot 0; with k = 0 it stands alone in slot 0.
    if (skip_lights == 0 && k < TerrainLightSlots::count) {
        const gpr L = addr(TerrainLightSlots::at(k));
        mips::sw(rdram, L + SceneLight::next, 0);
        if (k > 0) {
            const gpr P = addr(TerrainLightSlots::at(k - 1));
            mips::sw(rdram, L + SceneLight::previous, P);
            mips::sw(rdram, P + SceneLight::next, L);
        } else {
            mips::sw(rdram, L + SceneLight::previous, 0);
        }
        mips::sb(rdram, L + SceneLight::kind, TerrainLightSlots::kind_default);
        const float v = image_float(rdram, TerrainData::default_light);
        for (std::uint32_t j = 0; j < 3; ++j) store_float(rdram, L + SceneLight::colour + 4 * j, v);
        ++k;
    }
    if (k > 0) mips::sw(rdram, addr(TerrainLightSlots::list_head), addr(TerrainLightSlots::address));
    // Set again because the calls since the first store can leave their own results in v0, as
    // func_800425B8 does with its count.
    ctx->r[mips::v0] = 1;
}

// Takes a volume record in a0 and returns in v0 the number of cells it reaches. With a1 set it
// also files the record in each of those cells. Both modes run the same test, so the count can
// size the table only if both see the same figures, which the doubling at the end provides for.
[[gnu::noinline]] void func_800425B8(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_800425B8");
    const gpr V = translated::support::checked(volume_worker, ctx->r[mips::a0], TerrainVolumeRecord::size);
    const bool link = ctx->r[mips::a1] != 0;
    const float s = image_float(rdram, TerrainData::volume_scale);
    for (std::uint32_t j = 0; j < 4; ++j) {
        store_float(rdram, V + TerrainVolumeRecord::x + 4 * j, load_float(rdram, V + TerrainVolumeRecord::x + 4 * j) * s);
    }
    // Turns a tile's height byte into the same scaled units as the volume's y, so the two can be
    // compared below.
    const float f = image_float(rdram, TerrainData::volume_vertical) * load_float(rdram, map_field(TerrainMap::vertical_scale)) * s;
    const float x = load_float(rdram, V + TerrainVolumeRecord::x);
    const float y = load_float(rdram, V + TerrainVolumeRecord::y);
    const float z = load_float(rdram, V + TerrainVolumeRecord::z);
    const float r = load_float(rdram, V + TerrainVolumeRecord::radius);
    const auto W = static_cast<std::int32_t>(mips::load_u16(rdram, map_field(TerrainMap::width)));
    const auto H = static_cast<std::int32_t>(mips::load_u16(rdram, map_field(TerrainMap::height)));
    const auto trunc = [](float v) { return static_cast<std::int32_t>(mips::trunc_w_s(v)); };
    // The range is cut to the map, and a volume wholly outside leaves it empty. In a map of 64
    // rows, z = 70 with r = 2 gives rows 68 to 63, and z = -5 gives rows 0 to -3, so the loop does
    // not run. Truncation goes towards zero, so -0.5 becomes row 0.
    std::int32_t z0 = trunc(z - r);
    if (z0 < 0) z0 = 0;
    std::int32_t z1 = trunc(z + r);
    if (z1 >= H) z1 = H - 1;
    std::int32_t x1 = trunc(x + r);
    if (x1 >= W) x1 = W - 1;
    const float C = image_float(rdram, TerrainData::volume_offset);
    const gpr tile_types = mips::lw(rdram, map_field(TerrainMap::tile_types));
    const gpr descriptors = mips::lw(rdram, map_field(TerrainMap::descriptors));
    const gpr heads = mips::lw(rdram, map_field(TerrainMap::chain_heads));
    const gpr table = mips::lw(rdram, addr(GridLinkTable::nodes));
    const bool whole = mips::lbu(rdram, V + TerrainVolumeRecord::whole_square) != 0;
    std::uint32_t count = 0;
    // Called only past the `link` test. The counting pass therefore does not touch the node table,
    // which at that time has not been made for this level.
    const auto node_at = [&](std::uint32_t n) {
        return translated::support::checked(volume_worker, table + GridLinkNode::size * n, GridLinkNode::size);
    };
    for (std::int32_t row = z0; row <= z1; ++row) {
        std::int32_t x0 = trunc(x - r);
        if (x0 <= 0) x0 = 0;
        for (std::int32_t col = x0; col <= x1; ++col) {
            const std::uint32_t cell = static_cast<std::uint32_t>(row * W + col);
            const std::uint32_t entry =
                mips::load_u16(rdram, translated::support::checked(volume_worker, tile_types + 2 * cell, 2));
            const gpr D = translated::support::checked(
                volume_worker, descriptors + TerrainTileDescriptor::size * (entry & TerrainMap::descriptor_mask),
                TerrainTileDescriptor::size);
            // Measures to the cell's near edge when the centre lies before it, and takes C off
            // when the centre lies past its start. For z = 5.25, row 7 gives -1.75 and row 3 gives
            // 2.25 - C. The sign does not matter, as the value is squared.
            float dz = z - static_cast<float>(row);
            if (dz > 0.0f) dz -= C;
            float dx = x - static_cast<float>(col);
            if (dx > 0.0f) dx -= C;
            const float below = static_cast<float>(static_cast<std::int8_t>(mips::lbu(rdram, D + TerrainTileDescriptor::lowest))) * f - y;
            const float above = y - static_cast<float>(static_cast<std::int8_t>(mips::lbu(rdram, D + TerrainTileDescriptor::highest))) * f;
            // The vertical distance to the tile's range of heights, and 0 inside it. With a range
            // of 5 to 10, y = 3 gives 2, y = 12 gives 2 and y = 7 gives 0.
            const float dy = below >= 0.0f ? below : (above >= 0.0f ? above : 0.0f);
            // whole_square takes every cell of the cut range without a distance test. Otherwise
            // the distance must be strictly less than the radius, so a radius of 0 reaches
            // nothing.
            if (!(whole || dy * dy + dx * dx + dz * dz < r * r)) continue;
            ++count;
            if (!link) continue;
            const std::uint32_t free = mips::lhu(rdram, addr(GridLinkTable::free_head));
            // When the free list runs out, the cells linked so far stay linked and the pass ends.
            // The count then includes the cell that found no node.
            if (free == GridLinkNode::none) {
                ctx->r[mips::v0] = count;
                return;
            }
            const gpr node = node_at(free);
            const std::uint32_t next_free = mips::lhu(rdram, node + GridLinkNode::next);
            // Takes the node off the front of the free list. The list is linked both ways, so its
            // new first node must lose its link back to the node taken.
            mips::sh(rdram, addr(GridLinkTable::free_head), next_free);
            if (next_free != GridLinkNode::none) mips::sh(rdram, node_at(next_free) + GridLinkNode::previous, GridLinkNode::none);
            const gpr head_at = translated::support::checked(volume_worker, heads + 2 * cell, 2);
            const std::uint32_t head = mips::lhu(rdram, head_at);
            if (head == GridLinkNode::none) {
                mips::sh(rdram, node + GridLinkNode::previous, GridLinkNode::none);
                mips::sh(rdram, node + GridLinkNode::next, GridLinkNode::none);
                mips::sh(rdram, head_at, free);
            } else {
                // Before the chain's first volume, else at its end.
                std::uint32_t at = head & 0x7FFF;
                // The top bit of a head word is not part of the index, hence the mask above. The
                // test for `none` has to come before that mask, which would turn 0xFFFF into
                // 0x7FFF. `last` trails the walk so that an append needs no second one.
                std::uint32_t last = at;
                bool placed = false;
                for (std::uint32_t steps = 0; at != GridLinkNode::none; ++steps) {
                    // Indices have 16 bits, so a sound chain cannot hold more nodes than this.
                    // Reaching the limit means that the links form a loop.
                    if (steps > 0xFFFF) translated::support::stop(volume_worker, "a cell chain that never ends, cell", cell);
                    const gpr n = node_at(at);
                    if (mips::lhu(rdram, n + GridLinkNode::kind) == GridLinkNode::kind_terrain_volume) {
                        const std::uint32_t before = mips::lhu(rdram, n + GridLinkNode::previous);
                        mips::sh(rdram, node + GridLinkNode::previous, before);
                        mips::sh(rdram, node + GridLinkNode::next, at);
                        mips::sh(rdram, n + GridLinkNode::previous, free);
                        if (before == GridLinkNode::none) {
                            // Keeps the head word's top bit when the first node changes: with node
                            // 9 put before node 5, 0x8005 becomes 0x8009.
                            mips::sh(rdram, head_at, free | (head & 0x8000));
                        } else {
                            mips::sh(rdram, node_at(before) + GridLinkNode::next, free);
                        }
                        placed = true;
                        break;
                    }
                    last = at;
                    at = mips::lhu(rdram, n + GridLinkNode::next);
                }
                if (!placed) {
                    mips::sh(rdram, node_at(last) + GridLinkNode::next, free);
                    mips::sh(rdram, node + GridLinkNode::previous, last);
                    mips::sh(rdram, node + GridLinkNode::next, GridLinkNode::none);
                }
            }
            mips::sh(rdram, node + GridLinkNode::kind, GridLinkNode::kind_terrain_volume);
            mips::sh(rdram, node + GridLinkNode::cell, cell);
            // The payload is the record's address in the file block, which func_80041E68 passes on
            // to the colour pass.
            mips::sw(rdram, node + GridLinkNode::payload, V);
        }
    }
    if (!link) {
        // Doubling undoes the scaling at the top when the scale is one half: a radius of 6 becomes
        // 3 and then 6 again, ready for the linking pass. After linking, the record stays scaled,
        // and func_80041A94 compares it with positions counted in cells.
        for (std::uint32_t j = 0; j < 4; ++j) {
            const float v = load_float(rdram, V + TerrainVolumeRecord::x + 4 * j);
            store_float(rdram, V + TerrainVolumeRecord::x + 4 * j, v + v);
        }
    }
    ctx->r[mips::v0] = count;
}
