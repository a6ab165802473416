/*
 * Sorts the polygons of the dome model into eight sectors by heading and builds a strip of extra
 * quads along the dome's rim for each sector. A first walk over the list finds the rim's extent, a
 * second records each polygon's offset in the list of its sector. The polygons are then copied
 * aside and written back into the model's own list in sector order, so that one mesh per sector
 * can cover an unbroken run. The rim meshes use polygons and vertices kept in the sky data
 * instead. Helpers read polygons and vertices with bounds checks against the same Dome record.
 */
#include <cstdlib>

#include "assets/assets.h"
#include "display_list/display_list.h"
#include "heap/heap.h"
#include "level_objects/level_objects.h"
#include "math/math.h"
#include "records/addresses.h"
#include "records/assets.h"
#include "records/game_progress.h"
#include "records/model_mesh.h"
#include "records/sky.h"
#include "sdk/sdk_routines.h"
#include "sky/sky.h"
#include "sky/sky_support.h"

using namespace translated::records;
using translated::sky::gpr;
using translated::sky::lf;
using translated::sky::sf;
namespace support = translated::support;

namespace {

constexpr const char* routine = "func_800523B4";
constexpr std::int32_t frame_size = 0x28;
constexpr std::int32_t colour_slot = 0x18;
constexpr std::int32_t ra_slot = 0x20;
// The test is strictly below: a corner 9 units from the highest y counts as on the rim, one 10
// away does not.
constexpr std::uint32_t top_tolerance = 10;

// The bounds and base addresses for walking a polygon list. It describes first the model's list
// and later the temporary copy, with the same vertices.
struct Dome {
    gpr vertices;
    // The mesh keeps no count of its vertices: an index is bounded by the
    // vertices that lie in RDRAM from the array on.
    std::uint32_t vertex_count;
    gpr first;
    std::uint32_t count;
    // The first address past the list: the end of RDRAM for the model's list, the exact end for
    // the copy.
    gpr list_end;
};

// A polygon of the dome: its layout word gives its length and its index list.
struct Polygon {
    gpr at;
    std::uint32_t bytes;
    std::uint32_t indices;  // byte offset of the index list
    bool quad;
};

// Reads one polygon's header and refuses it unless its index list fits in its length and its
// length fits in the list. A length of 0 is refused too, since a walk that adds it would stay on
// the same polygon.
Polygon polygon_at(std::uint8_t* rdram, const Dome& dome, gpr at) {
    support::checked(routine, at, MeshPrimitive::header_size);
    const std::uint32_t flags = mips::lo32(mips::lw(rdram, at + MeshPrimitive::flags));
    const std::uint32_t layout = mips::lo32(mips::lw(rdram, at + MeshPrimitive::layout));
    // The length is held in words in the layout's top byte, and the shift by 22 with the mask
    // turns it into bytes: 0x07000000 gives 28. The largest length is 252.
    Polygon p{at, (layout >> 22) & 0xFC, MeshPrimitive::index_list(layout), (flags & MeshPrimitive::quad) != 0};
    const std::uint32_t index_bytes = 2 * (p.quad ? 4 : 3);
    if (p.bytes == 0 || p.indices + index_bytes > p.bytes || at + p.bytes > dome.list_end) {
        support::stop(routine, "a polygon of the dome's list whose length is 0 or runs past the list; at",
                      mips::lo32(at));
    }
    return p;
}

// k is a position in the polygon's index list, not a vertex number, and must be below 3 for a
// triangle or 4 for a quad. Vertices are 8 bytes apart.
gpr vertex(std::uint8_t* rdram, const Dome& dome, const Polygon& p, std::uint32_t k) {
    const std::uint32_t index = mips::lo32(mips::lhu(rdram, p.at + p.indices + 2 * k));
    if (index >= dome.vertex_count) support::stop(routine, "a dome polygon's vertex index whose vertex lies past RDRAM", index);
    return dome.vertices + 8 * index;
}

// Coordinates are signed halfwords, so they must be loaded with sign extension before they are
// compared or added.
std::int32_t vx(std::uint8_t* rdram, gpr v) { return static_cast<std::int32_t>(mips::lh(rdram, v + 0)); }
std::int32_t vy(std::uint8_t* rdram, gpr v) { return static_cast<std::int32_t>(mips::lh(rdram, v + 2)); }
std::int32_t vz(std::uint8_t* rdram, gpr v) { return static_cast<std::int32_t>(mips::lh(rdram, v + 4)); }

}  // namespace

// Changes the dome model itself: its polygon list is reordered in place, while its vertices are
// read but not written. If memory runs out, this happens before the first write to that list.
void func_800523B4(std::uint8_t* rdram, RegisterContext* ctx) {
    const gpr data = ctx->r[mips::a0];
    support::Frame frame(rdram, ctx, frame_size, ra_slot);

    const std::uint32_t flags_a = mips::lo32(support::call(rdram, ctx, func_8005FF38, {})) | 0x003D0008;
    const std::uint32_t flags_b = mips::lo32(support::call(rdram, ctx, func_8005FF64, {})) | 0x003D0008;
    // The colour is written to the stack frame and read back from there when the rim quads are
    // built.
    const gpr colour = frame.slot(colour_slot);
    support::call(rdram, ctx, func_8006004C, {colour});

    const gpr model = support::call(rdram, ctx, func_8004F3B0, {mips::addr(SkyData::dome_model_name)});
    if (model == 0) support::stop(routine, "no dome model registered under the dome's name at", SkyData::dome_model_name);
    const gpr node = support::checked(routine, mips::lw(rdram, model + ModelRecord::root), ModelNode::size);
    const gpr mesh = support::checked(routine, mips::lw(rdram, node + ModelNode::meshes), ModelMesh::size);
    const gpr block = support::checked(routine, mips::lw(rdram, mesh + ModelMesh::geometry), PrimitiveGroup::size);
    Dome dome{};
    dome.vertices = mips::lw(rdram, mesh + ModelMesh::vertices);
    support::checked(routine, dome.vertices, 8);
    // The low 23 bits are the offset in 8 MiB of RDRAM. An array at 0x80700000 leaves 0x100000
    // bytes, so 131072 vertices.
    dome.vertex_count = (0x800000u - (mips::lo32(dome.vertices) & 0x7FFFFF)) / 8;
    dome.first = mips::lw(rdram, block + PrimitiveGroup::first);
    dome.count = mips::lo32(mips::lw(rdram, block + PrimitiveGroup::count));
    support::checked(routine, dome.first, 4);
    dome.list_end = dome.first + (0x800000u - (mips::lo32(dome.first) & 0x7FFFFF));

    // Rim extent.
    std::int32_t max_y = -20000, max_x = -20000;
    {
        gpr at = dome.first;
        for (std::uint32_t i = 0; i < dome.count; ++i) {
            const Polygon p = polygon_at(rdram, dome, at);
            if (p.quad) {
                for (std::uint32_t k = 0; k < 4; ++k) {
                    const gpr v = vertex(rdram, dome, p, k);
                    max_y = std::max(max_y, vy(rdram, v));
                    max_x = std::max(max_x, vx(rdram, v));
                }
            }
            at += p.bytes;
        }
        const std::uint32_t list_bytes = mips::lo32(at - dome.first);
        // Offsets within the list are kept in 16 bits.
        if (list_bytes >= 0x10000) {
            support::stop(routine, "the dome's polygon list reaches 64 KiB, past 16-bit offsets; the dome model at",
                          mips::lo32(model));
        }
    }
    const float rim_scale = support::image_float(rdram, SkyData::rim_scale);
    sf(rdram, data + SkyTaskData::rim_height, static_cast<float>(max_y) * rim_scale);
    sf(rdram, data + SkyTaskData::rim_reach, static_cast<float>(max_x) * rim_scale);

    // Lists of polygon offsets, 16 of them.
    const std::uint32_t list_size = 2 * dome.count;
    gpr lists[SkyTaskData::mesh_count] = {};
    std::uint32_t counts[SkyTaskData::mesh_count] = {};
    // Without memory for the sorting the sky's meshes stay empty: the dome
    // keeps its order and the draw chains meshes of no polygons.
    const auto leave_empty = [&] {
        for (std::uint32_t k = 0; k < SkyTaskData::mesh_count; ++k) {
            const gpr s = data + SkyTaskData::mesh(k);
            const gpr q = data + SkyTaskData::block(k);
            support::call(rdram, ctx, func_80013944, {s, mesh, ModelMesh::size});
            mips::sw(rdram, s + ModelMesh::next, 0);
            mips::sw(rdram, s + ModelMesh::previous, 0);
            mips::sw(rdram, s + ModelMesh::geometry, q);
            support::call(rdram, ctx, func_80012900, {s});
            for (std::uint32_t w = 0; w < PrimitiveGroup::size; w += 4) mips::sw(rdram, q + w, 0);
        }
    };
    const auto release_lists = [&] {
        for (gpr l : lists) {
            if (l != 0) support::call(rdram, ctx, func_8000227C, {l});
        }
    };
    for (auto& l : lists) {
        l = support::call(rdram, ctx, func_800020C0, {list_size, 0});
        if (!support::allocated(routine, l, list_size)) {
            // l refers to the array entry, so clearing it makes release_lists pass over the failed
            // one. Later entries are still 0 from the start.
            l = 0;
            release_lists();
            leave_empty();
            return;
        }
    }
    const auto append = [&](std::uint32_t k, std::uint32_t off) {
        mips::sh(rdram, lists[k] + 2 * counts[k], off);
        ++counts[k];
    };

    const float sector_width = support::image_float(rdram, SkyData::sort_sector_width);
    std::uint32_t rim_count = 0;
    std::uint32_t off = 0;
    for (std::uint32_t i = 0; i < dome.count; ++i) {
        const Polygon p = polygon_at(rdram, dome, dome.first + off);
        const gpr a = vertex(rdram, dome, p, 0), b = vertex(rdram, dome, p, 1), c = vertex(rdram, dome, p, 2);
        // The sum comes to the midpoint of the second and third vertices, apart from rounding: x
        // values of 0, 100 and 200 give 150. A quad's fourth corner has no part in it.
        const std::int16_t mx = static_cast<std::int16_t>(vx(rdram, a) + (vx(rdram, b) + vx(rdram, c) - 2 * vx(rdram, a)) / 2);
        const std::int16_t mz = static_cast<std::int16_t>(vz(rdram, a) + (vz(rdram, b) + vz(rdram, c) - 2 * vz(rdram, a)) / 2);
        const float heading = translated::sky::call_float2(rdram, ctx, func_80016E8C, static_cast<float>(mx), static_cast<float>(mz));
        // The mask folds the quotient into the eight sectors: 8 becomes 0 and -1 becomes 7.
        const std::uint32_t sector = mips::trunc_w_s(heading / sector_width) & 7;
        append(sector, off);
        // A rim quad goes into two lists, its sector's and that of the matching rim: sector 3 uses
        // lists 3 and 11. The break enters it once even if several corners qualify, and the limit
        // keeps the rim arrays from overflowing.
        if (p.quad && rim_count < SkyTaskData::rim_limit) {
            for (std::uint32_t k = 0; k < 4; ++k) {
                if (static_cast<std::uint32_t>(std::abs(max_y - vy(rdram, vertex(rdram, dome, p, k)))) < top_tolerance) {
                    append(SkyTaskData::sectors + sector, off);
                    ++rim_count;
                    break;
                }
            }
        }
        off += p.bytes;
    }

    // The mask loses nothing, because a list of 64 KiB or more was stopped above.
    const std::uint32_t bytes = off & 0xFFFF;
    // The sorted order is written over the model's list, so the polygons must be read from a copy;
    // otherwise early writes would destroy polygons still to be moved.
    const gpr copy = support::call(rdram, ctx, func_800020C0, {bytes, 0});
    if (!support::allocated(routine, copy, bytes)) {
        release_lists();
        leave_empty();
        return;
    }
    support::call(rdram, ctx, func_80013944, {copy, dome.first, bytes});
    const std::int32_t rise = static_cast<std::int32_t>(mips::lo32(support::call(rdram, ctx, func_80060084, {})));
    const bool no_rims = mips::lo32(mips::lw(rdram, mips::addr(mission_number))) == 10;
    const Dome copied{dome.vertices, dome.vertex_count, copy, dome.count, copy + bytes};

    // w runs on from sector to sector. As each polygon is in exactly one sector list, the runs
    // together fill the old list exactly.
    gpr w = dome.first;
    std::uint32_t rim_built = 0;
    for (std::uint32_t k = 0; k < SkyTaskData::mesh_count; ++k) {
        const gpr s = data + SkyTaskData::mesh(k);
        const gpr q = data + SkyTaskData::block(k);
        support::call(rdram, ctx, func_80013944, {s, mesh, ModelMesh::size});
        mips::sw(rdram, s + ModelMesh::next, 0);
        mips::sw(rdram, s + ModelMesh::previous, 0);
        mips::sw(rdram, s + ModelMesh::flags, k < SkyTaskData::sectors ? flags_a : flags_b);
        mips::sw(rdram, s + ModelMesh::geometry, q);
        sf(rdram, s + ModelMesh::depth_reference, support::image_float(rdram, SkyData::mesh_depth));
        support::call(rdram, ctx, func_80012900, {s});
        mips::sw(rdram, q + 0, 0);
        mips::sw(rdram, q + 4, 0);
        mips::sw(rdram, q + PrimitiveGroup::first, w);
        mips::sw(rdram, q + PrimitiveGroup::count, counts[k]);
        if (k < SkyTaskData::sectors) {
            for (std::uint32_t j = 0; j < counts[k]; ++j) {
                const Polygon p = polygon_at(rdram, copied, copy + mips::lhu(rdram, lists[k] + 2 * j));
                support::call(rdram, ctx, func_80013944, {w, p.at, p.bytes});
                w += p.bytes;
            }
            continue;
        }
        // The rims share one array of polygons and one of vertices; rim_built is the next free
        // place in both.
        const gpr e0 = data + SkyTaskData::rim_polygons + SkyRimPolygon::size * rim_built;
        const gpr u0 = data + SkyTaskData::rim_vertices + SkyRimQuad::size * rim_built;
        mips::sw(rdram, q + PrimitiveGroup::first, e0);
        mips::sw(rdram, s + ModelMesh::vertices, u0);
        if (no_rims) {
            mips::sw(rdram, q + PrimitiveGroup::count, 0);
            continue;
        }
        gpr e = e0, u = u0;
        for (std::uint32_t j = 0; j < counts[k]; ++j) {
            const Polygon p = polygon_at(rdram, copied, copy + mips::lhu(rdram, lists[k] + 2 * j));
            mips::sw(rdram, e + SkyRimPolygon::flags, SkyRimPolygon::flags_value);
            mips::sw(rdram, e + SkyRimPolygon::layout, SkyRimPolygon::layout_value);
            mips::sw(rdram, e + SkyRimPolygon::material, 0);
            // Indices count from this mesh's own first vertex, in falling order: quad 1 gets 7, 6,
            // 5, 4.
            for (std::uint32_t t = 0; t < 4; ++t) mips::sh(rdram, e + SkyRimPolygon::indices + 2 * t, 4 * j + 3 - t);
            for (std::uint32_t t = 0; t < 4; ++t) {
                // Entries 0 and 1 stand beside vertices 3 and 2, the pair moved by rise, and take
                // the level colour. The other two stay on the rim and take the colour from the
                // stack frame.
                const gpr from = t < 2 ? mips::addr(level_colour) : colour;
                for (std::uint32_t byte = 0; byte < 4; ++byte) {
                    mips::sb(rdram, e + SkyRimPolygon::colours + 4 * t + byte, mips::lbu(rdram, from + byte));
                }
            }
            // The list was filled with the same test on the same corners, so a match exists and m
            // ends below 4.
            std::uint32_t m = 0;
            while (m < 4 && !(static_cast<std::uint32_t>(std::abs(max_y - vy(rdram, vertex(rdram, copied, p, m)))) < top_tolerance)) ++m;
            // The successor of the last index entry is the first: the list
            // is a closed loop.
            const gpr p0 = vertex(rdram, copied, p, m);
            const gpr p1 = vertex(rdram, copied, p, (m + 1) & 3);
            // Both ends of the rim edge are stored twice, as 0 and 3 and as 1 and 2. Moving y of 2
            // and 3 then opens the edge into a quad.
            support::call(rdram, ctx, func_80013944, {u + SkyRimQuad::vertex(0), p0, 8});
            support::call(rdram, ctx, func_80013944, {u + SkyRimQuad::vertex(3), p0, 8});
            support::call(rdram, ctx, func_80013944, {u + SkyRimQuad::vertex(1), p1, 8});
            support::call(rdram, ctx, func_80013944, {u + SkyRimQuad::vertex(2), p1, 8});
            for (std::uint32_t t : {2u, 3u}) {
                const gpr y = u + SkyRimQuad::vertex(t) + SkyRimQuad::y;
                // The store keeps the low 16 bits, so the unsigned load also works for negative
                // values: -100 with a rise of -50 is stored as 0xFF6A, which is -150.
                mips::sh(rdram, y, mips::lo32(mips::lhu(rdram, y)) + static_cast<std::uint32_t>(rise));
            }
            e += SkyRimPolygon::size;
            u += SkyRimQuad::size;
            ++rim_built;
        }
        // Replaces the count copied from the dome's mesh, since a rim mesh has its own four
        // vertices per quad.
        mips::sw(rdram, s + ModelMesh::vertex_count, 4 * counts[k]);
    }

    // The groups point into the model's list and the sky data, not into the copy or the offset
    // lists, so these can go.
    support::call(rdram, ctx, func_8000227C, {copy});
    release_lists();
}
