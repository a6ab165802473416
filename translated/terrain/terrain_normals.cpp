// A tile's normals, built a detail step at a time into blocks of five from
// the free stack (which takes the blocks of the least recently used tiles
// back when it runs dry), and its static vertex colours: the level's
// ambient colour and sun and the volume lights filed in the tile's cell.
#include <cmath>

#include "common/routine_support.h"
#include "records/level.h"
#include "records/terrain.h"
#include "terrain/terrain.h"
#include "terrain/terrain_colour_pass.h"
#include "terrain/terrain_lists.h"

using namespace translated::records;
using translated::support::call;
using translated::support::float_gpr;
using translated::support::gpr_float;
using translated::support::image_float;
using translated::support::load_float;
using translated::support::stop;
using mips::addr;
using mips::gpr;
using mips::lo32;

namespace terrain {

// A block id is the index of the block's first normal, and `e` counts on from there: id 6 with e =
// 2 is entry 8. With 100 ids in the pool there are 501 entries, so 500 is the last index allowed.
// Id 0 is what an empty slot holds.
gpr normal_entry(const char* routine, std::uint8_t* rdram, std::uint32_t b, std::uint32_t e) {
    // 2n blocks of five and one entry more.
    const std::uint32_t entries =
        TerrainLighting::normals_per_block * mips::load_u32(rdram, addr(TerrainTilePool::block_id_total)) + 1;
    if (b + e >= entries) stop(routine, "a normal block id past its pool:", b);
    const gpr pool = mips::lw(rdram, addr(TerrainTilePool::normal_pool));
    return translated::support::checked(routine, mips::addu(pool, TerrainLighting::normal_size * (b + e)),
                                        TerrainLighting::normal_size);
}

}  // namespace terrain

namespace {

constexpr std::uint32_t none = 0xFFFF;

std::uint32_t u16(std::uint8_t* rdram, gpr a) { return mips::load_u16(rdram, a); }
// Cell coordinates are read with their sign, so 0xFFFF becomes -1 and is caught by the range test
// in HeightMap::descriptor instead of passing as a large column.
std::int32_t s16(std::uint8_t* rdram, gpr a) { return static_cast<std::int16_t>(mips::load_u16(rdram, a)); }
gpr block_slot(gpr t, std::uint32_t k) { return t + TerrainTileRecord::block_ids + 2 * k; }

// The map a builder reads: the terrain's or the surface plane's.
struct HeightMap {
    // A copy of the map fields, taken when the object is made. It does not follow later changes to
    // the map record, so it is built anew for each tile.
    gpr tile_types, descriptors;
    std::int32_t W, H;
    float scale;

    HeightMap(std::uint8_t* rdram, gpr map)
        : tile_types(mips::lw(rdram, map + TerrainMap::tile_types)),
          descriptors(mips::lw(rdram, map + TerrainMap::descriptors)),
          W(u16(rdram, map + TerrainMap::width)),
          H(u16(rdram, map + TerrainMap::height)),
          scale(load_float(rdram, map + TerrainMap::vertical_scale)) {}

    // Cells lie row by row: in a map 64 wide, x = 3 and y = 2 is entry 131. The stop message packs
    // the row into the upper 16 bits and the column into the lower, here 0x20003.
    gpr descriptor(const char* routine, std::uint8_t* rdram, std::int32_t x, std::int32_t y) const {
        if (x < 0 || y < 0 || x >= W || y >= H) stop(routine, "a tile outside its map, at cell", (lo32(y) << 16) | (lo32(x) & 0xFFFF));
        const gpr entry = translated::support::checked(routine, mips::addu(tile_types, 2 * (y * W + x)), 2);
        const std::uint32_t d = u16(rdram, entry) & TerrainMap::descriptor_mask;
        return translated::support::checked(routine, mips::addu(descriptors, TerrainTileDescriptor::size * d),
                                            TerrainTileDescriptor::size);
    }
};

// The heights around one tile: its own 5 x 5 and the rows and columns of
// its four neighbours next to it (the tile itself where the map ends).
struct Neighbourhood {
    // Neighbouring tiles share their border points, so a neighbour's column 4 is this tile's
    // column 0. The first new point to the left is therefore the neighbour's column 3, and the
    // first to the right its column 1. Rows work the same way.
    std::int8_t own[5][5], left[5], right[5], up[5], down[5];

    Neighbourhood(const char* routine, std::uint8_t* rdram, const HeightMap& m, std::int32_t x, std::int32_t y) {
        const auto h = [&](gpr d, std::uint32_t i, std::uint32_t j) {
            return static_cast<std::int8_t>(mips::lbu(rdram, d + TerrainTileDescriptor::height(i, j)));
        };
        const gpr self = m.descriptor(routine, rdram, x, y);
        // Past the map's border the tile serves as its own neighbour, as if it were repeated
        // there, so no cell outside the map is looked up.
        const gpr l = x <= 0 ? self : m.descriptor(routine, rdram, x - 1, y);
        const gpr r = x >= m.W - 1 ? self : m.descriptor(routine, rdram, x + 1, y);
        const gpr u = y <= 0 ? self : m.descriptor(routine, rdram, x, y - 1);
        const gpr dn = y >= m.H - 1 ? self : m.descriptor(routine, rdram, x, y + 1);
        for (std::uint32_t i = 0; i < 5; ++i) {
            for (std::uint32_t j = 0; j < 5; ++j) own[i][j] = h(self, i, j);
            left[i] = h(l, i, 3);
            right[i] = h(r, i, 1);
            up[i] = h(u, 3, i);
            down[i] = h(dn, 1, i);
        }
    }

    // h(i, j) for i, j in -1 .. 5, never both outside.
    std::int32_t at(std::int32_t i, std::int32_t j) const {
        // Only one index may be outside 0 to 4. With both outside, the first match would index its
        // array out of bounds. store_normal keeps to this by moving one index at a time, by one.
        if (j < 0) return left[i];
        if (j > 4) return right[i];
        if (i < 0) return up[j];
        if (i > 4) return down[j];
        return own[i][j];
    }
};

// Takes the slope from the heights on both sides of the vertex, where k = 7 is row 1, column 2.
// Lower minus higher makes the normal lean away from a rise. With dx = -3, dz = 0 and Y = 4 the
// length is 5 and the normal (-0.6, 0.8, 0). On level ground Y alone keeps the divisor from being
// 0.
void store_normal(std::uint8_t* rdram, gpr at, const Neighbourhood& n, std::uint32_t k, float Y) {
    const std::int32_t i = k / 5, j = k % 5;
    const float dx = mips::cvt_s_w(lo32(n.at(i, j - 1) - n.at(i, j + 1)));
    const float dz = mips::cvt_s_w(lo32(n.at(i - 1, j) - n.at(i + 1, j)));
    const float L = mips::sqrt_s((dx * dx + Y * Y) + dz * dz);
    translated::support::store_float(rdram, at + 0, dx / L);
    translated::support::store_float(rdram, at + 4, Y / L);
    translated::support::store_float(rdram, at + 8, dz / L);
}

// The normals of the given sets into their blocks.
void build_sets(const char* routine, std::uint8_t* rdram, gpr t, gpr map, std::uint32_t y_constant,
                std::initializer_list<std::uint32_t> set_numbers) {
    const HeightMap m(rdram, map);
    const Neighbourhood n(routine, rdram, m, s16(rdram, t + TerrainTileRecord::cell_x), s16(rdram, t + TerrainTileRecord::cell_y));
    // The heights stay raw bytes, so Y is divided by the vertical scale instead of multiplying
    // each difference by it. (dx, Y / s, dz) points the same way as (dx * s, Y, dz * s), and the
    // length is divided out afterwards.
    const float Y = image_float(rdram, y_constant) / m.scale;
    for (std::uint32_t s : set_numbers) {
        const TerrainVertexSet& set = terrain_vertex_sets[s];
        // The id is used as it stands, so the slot must have been filled before this is called.
        // The builders do that first and return without building when they get no block.
        const std::uint32_t b = u16(rdram, block_slot(t, set.block));
        for (std::uint32_t v = 0; v < set.count; ++v) {
            store_normal(rdram, terrain::normal_entry(routine, rdram, b, set.first_entry + v), n, set.vertices[v], Y);
        }
    }
}

gpr free_count() { return addr(TerrainTilePool::free_count); }

// Lowers the count and then reads the entry it now names: with 5 ids free, entry 4 is taken and 4
// remain. The caller must have made sure that the stack is not empty, as nothing here tests for
// it.
std::uint32_t pop(const char* routine, std::uint8_t* rdram) {
    const std::uint32_t count = u16(rdram, free_count()) - 1;
    mips::sh(rdram, free_count(), count);
    const gpr stack = mips::lw(rdram, addr(TerrainTilePool::free_stack));
    return u16(rdram, translated::support::checked(routine, mips::addu(stack, 2 * count), 2));
}

// A block id for slot k when it has none: false when the stack is dry and
// nothing could be taken back.
bool take_block(const char* routine, std::uint8_t* rdram, RegisterContext* ctx, gpr t, std::uint32_t k) {
    // A tile that still has its block is rebuilt in place, and no second id is taken for the slot.
    if (u16(rdram, block_slot(t, k)) != 0) return true;
    if (u16(rdram, free_count()) == 0 && call(rdram, ctx, func_80040AD0, {}) == 0) return false;
    mips::sh(rdram, block_slot(t, k), pop(routine, rdram));
    return true;
}

void set_state(std::uint8_t* rdram, gpr t, std::uint32_t flags) { mips::sh(rdram, t + TerrainTileRecord::flags, flags); }
std::uint32_t flags_of(std::uint8_t* rdram, gpr t) { return u16(rdram, t + TerrainTileRecord::flags); }

}  // namespace

// The first detail step: block slot 0 and vertex set 0, after which the state is 2. The two
// builders below go on to 1 and 0. If no block can be had, the tile's flags are left as they were.
[[gnu::noinline]] void func_80040BE4(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80040BE4");
    constexpr const char* routine = "func_80040BE4";
    const gpr t = ctx->r[mips::a0], map = ctx->r[mips::a1];
    const translated::support::Frame frame(rdram, ctx, 24, 20);
    translated::support::checked(routine, t, TerrainTileRecord::size);
    if (!take_block(routine, rdram, ctx, t, 0)) return;
    build_sets(routine, rdram, t, map, TerrainLightingData::normal_y_corners, {0});
    set_state(rdram, t, (flags_of(rdram, t) & ~TerrainTileRecord::state_mask) | 2);
}

[[gnu::noinline]] void func_80040F8C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80040F8C");
    constexpr const char* routine = "func_80040F8C";
    const gpr t = ctx->r[mips::a0], map = ctx->r[mips::a1];
    const translated::support::Frame frame(rdram, ctx, 24, 20);
    translated::support::checked(routine, t, TerrainTileRecord::size);
    if (!take_block(routine, rdram, ctx, t, 1)) return;
    build_sets(routine, rdram, t, map, TerrainLightingData::normal_y_step1, {1});
    // The state bits are cleared and 1 is added, so the state ends as 1 whatever it was before.
    // The flags outside the mask are kept.
    set_state(rdram, t, ((flags_of(rdram, t) & ~TerrainTileRecord::state_mask) + 1) & 0xFFFF);
}

[[gnu::noinline]] void func_80041388(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80041388");
    constexpr const char* routine = "func_80041388";
    const gpr t = ctx->r[mips::a0], map = ctx->r[mips::a1];
    const translated::support::Frame frame(rdram, ctx, 24, 20);
    translated::support::checked(routine, t, TerrainTileRecord::size);
    // Slots 2 to 4 are filled together, so slot 2 speaks for all three. With fewer than three ids
    // free, blocks are taken back first, and if that fails nothing is popped. A success leaves at
    // least 10 free, enough for the three pops.
    if (u16(rdram, block_slot(t, 2)) == 0) {
        if (u16(rdram, free_count()) < 3 && call(rdram, ctx, func_80040AD0, {}) == 0) return;
        for (std::uint32_t k = 2; k <= 4; ++k) mips::sh(rdram, block_slot(t, k), pop(routine, rdram));
    }
    build_sets(routine, rdram, t, map, TerrainLightingData::normal_y_step0, {2, 3, 4, 5});
    set_state(rdram, t, flags_of(rdram, t) & ~TerrainTileRecord::state_mask);
}

// Walks the tiles from the least recently used end and returns their blocks to the free stack. It
// gives 1 in v0 once at least 10 ids are free, and 0 when the list ends before that, even if some
// were freed on the way.
[[gnu::noinline]] void func_80040AD0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80040AD0");
    constexpr const char* routine = "func_80040AD0";
    const terrain::RecordList pool = terrain::RecordList::tiles(rdram, routine);
    const gpr stack = mips::lw(rdram, addr(TerrainTilePool::free_stack));
    const std::uint32_t capacity = mips::load_u32(rdram, addr(TerrainTilePool::block_id_total));
    gpr r = pool.at(routine, u16(rdram, pool.at(routine, TerrainTilePool::lru_head) + TerrainTileRecord::next));
    for (std::uint32_t steps = 0;; ++steps) {
        // Tested before each record, so a call that finds enough ids free takes nothing. The
        // result may be more than 10, since a tile gives up all its blocks at once.
        if (u16(rdram, free_count()) > 9) {
            ctx->r[mips::v0] = 1;
            return;
        }
        // The tail is a record of the list that only marks its end. It is recognised by its index
        // before anything is taken from it.
        if (u16(rdram, r + TerrainTileRecord::own_index) == TerrainTilePool::lru_tail) {
            ctx->r[mips::v0] = 0;
            return;
        }
        if (steps > pool.count()) stop(routine, "a least-recently-used list that does not end at record", 4);
        const std::uint32_t flags = u16(rdram, r + TerrainTileRecord::flags);
        // A root is a record without a parent. One that has others in its family keeps its blocks,
        // and so does a tile with flag_surface_full. A tile with an empty slot 0 is passed over as
        // having nothing to give.
        const bool root_with_children = u16(rdram, r + TerrainTileRecord::family_next) != none &&
                                        u16(rdram, r + TerrainTileRecord::parent) == none;
        if (!root_with_children && (flags & TerrainTileRecord::flag_surface_full) == 0 && u16(rdram, block_slot(r, 0)) != 0) {
            for (std::uint32_t k = 0; k < TerrainTileRecord::block_id_count; ++k) {
                const std::uint32_t id = u16(rdram, block_slot(r, k));
                // Stopping at the first 0 relies on the slots being filled from 0 upwards. An id
                // behind a gap would stay with the tile.
                if (id == 0) break;
                const std::uint32_t count = u16(rdram, free_count());
                if (count >= capacity) stop(routine, "a block id pushed on a full free stack:", id);
                // The reverse of pop: the id is written at the count, and the count is then
                // raised. Clearing the tile's slot afterwards matters, because an id left in both
                // places could be given to a second tile while this one still used it.
                mips::sh(rdram, translated::support::checked(routine, mips::addu(stack, 2 * count), 2), id);
                mips::sh(rdram, free_count(), count + 1);
                mips::sh(rdram, block_slot(r, k), 0);
            }
            // The blocks are gone, so the tile must not keep a state that says its normals are
            // built.
            mips::sh(rdram, r + TerrainTileRecord::flags, flags | TerrainTileRecord::state_fresh);
        }
        r = pool.at(routine, u16(rdram, r + TerrainTileRecord::next));
    }
}

// ---- the static colours -----------------------------------------------------------------

namespace {

constexpr std::uint32_t most_volumes = 9;
// The first 0x18 bytes hold the argument area of a call: 16 for the four registers and 8 for the
// two stack arguments used below. Ten words from there end at 64, inside the frame of 72 bytes.
constexpr std::uint32_t list_at = 0x18;  // in the colour pass's frame: 9 words and the 0

}  // namespace

// Colours the vertices that the tile's detail step uses. It first gathers the volumes filed in the
// tile's cell into a list ending in 0, and then calls func_80041A94 for each vertex with that one
// list. The normals for the step must have been built, since the block ids are taken without a
// test.
[[gnu::noinline]] void func_80041E68(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80041E68");
    constexpr const char* routine = "func_80041E68";
    const gpr t = ctx->r[mips::a0];
    const translated::support::Frame frame(rdram, ctx, 72, 68);
    translated::support::checked(routine, t, TerrainTileRecord::size);
    const gpr map = addr(TerrainMap::address);
    const std::int32_t x = s16(rdram, t + TerrainTileRecord::cell_x), y = s16(rdram, t + TerrainTileRecord::cell_y);
    const gpr heads = mips::lw(rdram, map + TerrainMap::chain_heads);
    const gpr list = frame.slot(list_at);
    std::uint32_t n = 0;
    // The loader stores 0 here for a level without a map. The list is then empty, and no cell is
    // looked up.
    if (heads != 0) {
        const std::int32_t W = u16(rdram, map + TerrainMap::width);
        const gpr head_word = translated::support::checked(routine, mips::addu(heads, 2 * (y * W + x)), 2);
        const std::uint32_t head = u16(rdram, head_word);
        if (head != none) {
            const gpr nodes = mips::lw(rdram, addr(GridLinkTable::nodes));
            const auto node = [&](std::uint32_t k) {
                return translated::support::checked(routine, mips::addu(nodes, GridLinkNode::size * k), GridLinkNode::size);
            };
            std::uint32_t k = u16(rdram, node(head & 0x7FFF) + GridLinkNode::next);
            // Ends at the chain's end or with nine volumes, which is all that the list in the
            // frame has room for. Further volumes in the cell do not light the tile.
            for (std::uint32_t steps = 0; k != none && n < most_volumes; ++steps) {
                if (steps > 0x10000) stop(routine, "a cell chain that does not end, at node", k);
                const gpr w = node(k);
                if (u16(rdram, w + GridLinkNode::kind) == GridLinkNode::kind_terrain_volume) {
                    mips::sw(rdram, list + 4 * n++, mips::lw(rdram, w + GridLinkNode::payload));
                }
                k = u16(rdram, w + GridLinkNode::next);
            }
        }
    }
    // The list is read until a 0 word, so this is needed for an empty list too. With nine volumes
    // it fills the tenth word.
    mips::sw(rdram, list + 4 * n, 0);
    const terrain::VertexPlaces places =
        terrain::VertexPlaces::of(rdram, TerrainLightingData::statics, load_float(rdram, map + TerrainMap::vertical_scale));
    const std::uint32_t step = lo32(mips::lbu(rdram, t + TerrainTileRecord::draw_state));
    const gpr heights = mips::lw(rdram, t + TerrainTileRecord::heights);
    for (const TerrainVertexSet& set : terrain_vertex_sets) {
        // A higher step is a coarser tile. At step 2 only the sets with a coarsest_step of 2 or
        // more are coloured, and at step 0 none is left out by this test unless its own value is
        // negative.
        if (step > set.coarsest_step) continue;
        const std::uint32_t b = u16(rdram, block_slot(t, set.block));
        for (std::uint32_t v = 0; v < set.count; ++v) {
            const std::uint32_t k = set.vertices[v];
            const float h = mips::cvt_s_w(lo32(mips::lb(rdram, translated::support::checked(routine, mips::addu(heights, k), 1))));
            // Positions are counted in cells, the unit that linking leaves the volumes in. Vertex
            // 13 is column 3, row 2, so it takes offset[3] along x and offset[2] along z.
            const float vx = mips::cvt_s_w(lo32(x)) + places.offset[k % 5];
            const float vz = mips::cvt_s_w(lo32(y)) + places.offset[k / 5];
            // The colour goes to the vertex's own place, k, while the normal is found by its place
            // in the set. The last two values, height and z, travel on the stack.
            call(rdram, ctx, func_80041A94,
                 {t + TerrainTileRecord::colours + 4 * k, terrain::normal_entry(routine, rdram, b, set.first_entry + v), list,
                  float_gpr(vx)},
                 {float_gpr(h * places.y), float_gpr(vz)});
        }
    }
}

// Sums the light on one vertex: the ambient colour, the sun where the surface faces it, and each
// volume in the list. Only the finished sum is handed to pass.store.
[[gnu::noinline]] void func_80041A94(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80041A94");
    constexpr const char* routine = "func_80041A94";
    const gpr out = translated::support::checked(routine, ctx->r[mips::a0], 3);
    const gpr normal = translated::support::checked(routine, ctx->r[mips::a1], 12);
    gpr list = ctx->r[mips::a2];
    const float x = gpr_float(ctx->r[mips::a3]);
    const float y = gpr_float(translated::support::stack_arg(rdram, ctx, 0));
    const float z = gpr_float(translated::support::stack_arg(rdram, ctx, 1));
    const float nx = load_float(rdram, normal), ny = load_float(rdram, normal + 4), nz = load_float(rdram, normal + 8);
    const gpr map = addr(TerrainMap::address);
    // The sun is the light record that the loader entered in file_lights. The loader has already
    // normalised its vector_b, which serves as the direction below.
    const gpr sun = translated::support::checked(routine, mips::lw(rdram, map + TerrainMap::file_lights), TerrainVolumeRecord::size);
    const terrain::ColourPass pass = terrain::ColourPass::of(rdram, TerrainLightingData::statics);
    const terrain::Rgb ambient{load_float(rdram, map + TerrainMap::ambient), load_float(rdram, map + TerrainMap::ambient + 4),
                               load_float(rdram, map + TerrainMap::ambient + 8)};
    // The brackets fix the order of the additions. Float sums depend on it in their last bits, so
    // regrouping them could change a colour slightly.
    const float d = (load_float(rdram, sun + TerrainVolumeRecord::vector_b) * nx +
                     load_float(rdram, sun + TerrainVolumeRecord::vector_b + 4) * ny) +
                    load_float(rdram, sun + TerrainVolumeRecord::vector_b + 8) * nz;
    terrain::Rgb c = ambient;
    // A vertex facing away from the sun, or edge on to it, keeps the ambient colour alone. Without
    // the test a negative d would subtract light.
    if (d > 0.0f) {
        c.r = ambient.r + load_float(rdram, sun + 0) * d;
        c.g = ambient.g + load_float(rdram, sun + 4) * d;
        c.b = ambient.b + load_float(rdram, sun + 8) * d;
    }
    for (std::uint32_t n = 0;; ++n) {
        const gpr L = mips::lw(rdram, translated::support::checked(routine, list, 4));
        if (L == 0) break;
        if (n > 0x10000) stop(routine, "a volume list that does not end, at", lo32(list));
        translated::support::checked(routine, L, TerrainVolumeRecord::size);
        const terrain::Rgb colour{load_float(rdram, L + 0), load_float(rdram, L + 4), load_float(rdram, L + 8)};
        const float lx = load_float(rdram, L + TerrainVolumeRecord::x), ly = load_float(rdram, L + TerrainVolumeRecord::y),
                    lz = load_float(rdram, L + TerrainVolumeRecord::z), R = load_float(rdram, L + TerrainVolumeRecord::radius);
        if (mips::lbu(rdram, L + TerrainVolumeRecord::whole_square) != 0) {
            // The larger of the two sideways distances decides, so the light has a square outline
            // and height plays no part. With ax = 3, az = 1 and R = 4 the factor is the root of
            // pass.k - 0.75. A radius of 0 fails the test below, which keeps it from becoming a
            // divisor.
            const float ax = std::fabs(x - lx), az = std::fabs(z - lz);
            if (!(ax >= R) && !(az >= R)) {
                const float f = mips::sqrt_s(pass.k - (ax > az ? ax : az) / R);
                c.r += colour.r * f;
                c.g += colour.g * f;
                c.b += colour.b * f;
            }
        } else {
            const float Dx = x - lx, Dy = y - ly, Dz = z - lz;
            const float dot = (nx * Dx + ny * Dy) + nz * Dz;
            // The squared distance is passed on as it is, together with the unscaled dot product.
            // The offset runs from the light to the vertex, so the dot product is negative where
            // the surface faces the light.
            const float q = (Dy * Dy + Dx * Dx) + Dz * Dz;
            pass.add_sphere(c, colour, dot, q, R);
        }
        list = mips::addu(list, 4);
    }
    pass.store(rdram, out, c);
}
