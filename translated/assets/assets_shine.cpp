// The shine and flicker effects of a few named models: a mesh whose texture
// coordinates follow the direction from the eye, two reflective meshes of
// one model, and two flicker meshes of which one per frame gets its first
// vertices lowered by a random amount that grows with the object's speed.
// Also the mesh lookup by name and the polygon texture setter.
#include <cstdint>

#include "assets/assets_shine.h"
#include "assets/assets_support.h"
#include "common/routine_support.h"
#include "frame/frame_services.h"
#include "heap/heap.h"
#include "math/math.h"
#include "records/assets.h"
#include "records/camera.h"
#include "records/game_progress.h"
#include "records/game_tasks.h"
#include "records/math_records.h"
#include "records/model_effects.h"
#include "records/model_mesh.h"
#include "records/texture_files.h"
#include "sdk/sdk_format.h"
#include "sdk/sdk_routines.h"
#include "tasks/tasks.h"

using mips::addr;
using mips::gpr;
using translated::support::call;
using translated::support::checked;
using translated::support::Frame;
using namespace translated::assets;
using namespace translated::records;
namespace support = translated::support;

namespace {

// The compared bytes include the terminating NUL, so a name matches only when its NUL falls within
// the first seven bytes: six characters at most.
constexpr std::uint32_t mesh_name_length = 7;
// As the index to replace, this value selects all polygons, so a texture numbered 0xFFFF can't be
// picked out by itself.
constexpr std::uint32_t every_polygon = 0xFFFF;

float lf(std::uint8_t* rdram, gpr a) { return support::load_float(rdram, a); }
void sf(std::uint8_t* rdram, gpr a, float v) { support::store_float(rdram, a, v); }
float image(std::uint8_t* rdram, std::uint32_t a) { return support::image_float(rdram, a); }

// The mesh of a MeshNameEntry the record holds.
gpr entry_mesh(std::uint8_t* rdram, const char* routine, gpr entry) {
    // The entry is checked before its mesh pointer is read, and the pointer is checked before it
    // is handed on, so callers can read any ModelMesh field of the result.
    checked(routine, entry, MeshNameEntry::size);
    return checked(routine, mips::lw(rdram, entry + MeshNameEntry::mesh), ModelMesh::size);
}

// Clears only the keep_lists bits and leaves the other flags as they are. It is applied to each
// mesh whose coordinates or vertex heights are rewritten here.
void clear_keep_lists(std::uint8_t* rdram, gpr mesh) {
    mips::sw(rdram, mesh + ModelMesh::flags, mips::load_u32(rdram, mesh + ModelMesh::flags) & ~ModelMesh::keep_lists);
}

// A polygon's lists, held to RDRAM before they are read.
struct Polygon {
    // Addresses of the per-corner lists. Normals and vertices are 16-bit indices, 2 bytes a
    // corner; coordinates are an s and t pair of 16 bits each, 4 bytes a corner.
    gpr normals, vertices, coordinates;
    std::uint32_t corners;
    // Length of the whole primitive in 32-bit words, so the next polygon starts 4 * words bytes
    // further on.
    std::uint32_t words;
};

// Finds the lists from the layout word, which also gives the primitive's length. A quad has 8
// bytes of normals, 8 of vertices and 16 of coordinates checked; a triangle has 6, 6 and 12.
// Visitors can then use the list addresses for any corner below corners without checking again.
Polygon polygon_at(std::uint8_t* rdram, const char* routine, gpr p) {
    checked(routine, p, 8);
    const std::uint32_t flags = mips::load_u32(rdram, p + MeshPrimitive::flags);
    const std::uint32_t layout = mips::load_u32(rdram, p + MeshPrimitive::layout);
    Polygon r{};
    r.corners = (flags & MeshPrimitive::quad) != 0 ? 4 : 3;
    r.normals = checked(routine, p + MeshPrimitive::normal_list(layout), 2 * r.corners);
    r.vertices = checked(routine, p + MeshPrimitive::index_list(layout), 2 * r.corners);
    r.coordinates = checked(routine, p + MeshPrimitive::coordinate_list(layout), 4 * r.corners);
    r.words = MeshPrimitive::words(layout);
    return r;
}

// Each polygon of the mesh's first block.
template <typename Visit>
void each_first_block_polygon(std::uint8_t* rdram, const char* routine, gpr mesh, Visit visit) {
    // Only the block the mesh points to directly is walked; the chain through PrimitiveGroup::next
    // is left alone, unlike in func_80050E04.
    checked(routine, mesh, ModelMesh::size);
    const gpr block = mips::lw(rdram, mesh + ModelMesh::geometry);
    if (block == 0) return;
    checked(routine, block, PrimitiveGroup::size);
    // The count is signed, so zero or a negative value visits nothing.
    const std::int32_t count = static_cast<std::int32_t>(mips::load_u32(rdram, block + PrimitiveGroup::count));
    gpr p = mips::lw(rdram, block + PrimitiveGroup::first);
    for (std::int32_t i = 0; i < count; ++i) {
        // The length is read into polygon before the visitor runs, so the step to the next
        // primitive doesn't depend on what the visitor writes.
        const Polygon polygon = polygon_at(rdram, routine, p);
        visit(polygon);
        p = mips::addu(p, 4 * polygon.words);
    }
}

// Three s16 of an 8-byte vertex or normal record as floats, times scale.
void load_short_vector(std::uint8_t* rdram, const char* routine, gpr array, std::uint32_t index, float scale, gpr out,
                       bool scaled) {
    // Records are 8 bytes apart but only the first 6 bytes are read: index 3 reads bytes 24 to 29
    // of the array.
    const gpr v = checked(routine, mips::addu(array, ModelEffectRecord::vertex_size * index), 6);
    for (std::uint32_t c = 0; c < 3; ++c) {
        const float f = static_cast<float>(static_cast<std::int32_t>(mips::lh(rdram, v + 2 * c)));
        // With scaled false the multiplication is left out altogether and scale has no effect.
        sf(rdram, out + 4 * c, scaled ? f * scale : f);
    }
}

// The tags hold only a vertex or normal index, not the mesh or matrix it belongs to. Both sets
// must therefore be emptied before each mesh, or an entry left from the last one would be taken
// for a hit. The single loop relies on both caches having the same number of slots.
void empty_caches(std::uint8_t* rdram) {
    for (std::uint32_t i = 0; i < EnvDirectionCache::count; ++i) {
        mips::sh(rdram, addr(EnvNormalCache::tag(i)), EnvNormalCache::empty);
        mips::sh(rdram, addr(EnvDirectionCache::tag(i)), EnvDirectionCache::empty);
    }
}

// Works in place and leaves v pointing from the eye towards the point. Both must be in the same
// space, so it follows the matrix step.
void subtract_eye(std::uint8_t* rdram, gpr v, gpr eye) {
    for (std::uint32_t c = 0; c < 3; ++c) sf(rdram, v + 4 * c, lf(rdram, v + 4 * c) - lf(rdram, eye + 4 * c));
}

// One flicker of vertex array V from its copy C with amplitude n. The walk
// ends at the copy's last vertex even when none lies high enough above
// vertex 0, and an amplitude of 0 flickers nothing (it would divide by 0).
void flicker(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, gpr V, gpr C, std::uint32_t n) {
    if (n == 0) return;
    checked(routine, C, ModelEffectRecord::copy_size);
    // Heights are compared and lowered from the copy, never from V, which still holds the last
    // flicker's result.
    const std::int32_t base = static_cast<std::int16_t>(mips::load_u16(rdram, C + ModelEffectRecord::vertex_z));
    for (std::uint32_t j = 0; j < ModelEffectRecord::copy_vertices; ++j) {
        // V is checked one vertex at a time, as far as the walk gets, whereas the copy was checked
        // whole above.
        const gpr v = checked(routine, mips::addu(V, ModelEffectRecord::vertex_size * j), ModelEffectRecord::vertex_size);
        const gpr c = C + ModelEffectRecord::vertex_size * j;
        const std::int32_t r = static_cast<std::int32_t>(mips::lo32(call(rdram, ctx, func_80003B60, {})));
        const std::int32_t d = static_cast<std::int32_t>(n);
        // A remainder by -1 is 0, but computing it for the lowest 32-bit integer overflows, so
        // that divisor is handled apart. Otherwise the remainder lies below the amplitude: r = 23
        // with n = 10 lowers the vertex by 3. It takes the sign of r, so a negative r would raise
        // the vertex.
        const std::int32_t lowered = d == -1 ? 0 : r % d;
        const std::int32_t z = static_cast<std::int16_t>(mips::load_u16(rdram, c + ModelEffectRecord::vertex_z));
        // Only z is written, always as the copy's height less this frame's amount. A height of 100
        // lowered by 3 becomes 97, and the next flicker starts from 100 again, so the lowering
        // doesn't build up.
        mips::sh(rdram, v + ModelEffectRecord::vertex_z, static_cast<std::uint32_t>(z - lowered) & 0xFFFF);
        // Leaves before the look-ahead below would read a vertex past the end of the copy.
        if (j + 1 == ModelEffectRecord::copy_vertices) break;
        const std::int32_t next =
            static_cast<std::int16_t>(mips::load_u16(rdram, c + ModelEffectRecord::vertex_size + ModelEffectRecord::vertex_z));
        // The test looks at the following vertex after the present one is written, so vertex 0 is
        // lowered whatever the heights are. The walk stops at the first vertex that stands
        // flicker_rise or more above vertex 0, and later vertices stay untouched even if they are
        // low.
        if (next - base >= ModelEffectRecord::flicker_rise) break;
    }
}

// The record keeps the two addresses after the call, so it must not be updated or released again
// until it has been refilled.
void release_copies(std::uint8_t* rdram, RegisterContext* ctx, gpr R) {
    call(rdram, ctx, func_8000227C, {mips::lw(rdram, R + ModelEffectRecord::copy_a)});
    call(rdram, ctx, func_8000227C, {mips::lw(rdram, R + ModelEffectRecord::copy_b)});
}

// Clears word by word, so the record's size has to be a multiple of 4.
void zero_record(std::uint8_t* rdram, gpr R) {
    for (std::uint32_t o = 0; o < ModelEffectRecord::size; o += 4) mips::sw(rdram, R + o, 0);
}

}  // namespace

// Walks the model's table of named meshes until a name matches or an entry with a zero mesh ends
// the table. The result is the address of the table entry, not of the mesh; entry_mesh takes
// callers from one to the other.
[[gnu::noinline]] void func_80050D5C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80050D5C");
    const char* routine = "func_80050D5C";
    const gpr instance = checked(routine, ctx->r[mips::a0], 4);
    const gpr name = ctx->r[mips::a1];
    const gpr model = checked(routine, mips::lw(rdram, instance + ModelInstance::model), ModelRecord::size);
    gpr e = mips::lw(rdram, model + ModelRecord::mesh_names);
    // Both results are set to none before the search, so the early returns need no further work.
    // The arguments have been read by now, as a0 is reused for a result.
    ctx->r[mips::v0] = 0;
    ctx->r[mips::a0] = 0;
    if (e == 0) return;
    WalkCount entries(routine);
    for (;; e = mips::addu(e, MeshNameEntry::size)) {
        entries.step();
        checked(routine, e, MeshNameEntry::size);
        // Tested before the name, so the closing entry can't match whatever its name bytes hold.
        if (mips::lw(rdram, e + MeshNameEntry::mesh) == 0) return;
        for (std::uint32_t i = 0; i < mesh_name_length; ++i) {
            const gpr c = mips::lbu(rdram, e + MeshNameEntry::name + i);
            // The caller's string is checked byte by byte because it may end before the seventh
            // byte, close to the end of memory.
            if (c != mips::lbu(rdram, checked(routine, mips::addu(name, i), 1))) break;
            // Reached only when the two bytes are equal, so a zero here means both names end
            // together. A three-letter name matches at i = 3 and returns 4 in a0, the NUL
            // included.
            if (c == 0) {
                ctx->r[mips::v0] = e;
                ctx->r[mips::a0] = i + 1;
                return;
            }
        }
    }
}

// Goes through all blocks of the mesh and changes the texture index in the primitives themselves,
// so the change lasts and shows wherever this mesh is drawn.
[[gnu::noinline]] void func_80050E04(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80050E04");
    const char* routine = "func_80050E04";
    const gpr mesh = checked(routine, ctx->r[mips::a0], ModelMesh::size);
    // Only the low 16 bits count, to match the width of the material field.
    const std::uint32_t from = mips::lo32(ctx->r[mips::a1]) & 0xFFFF;
    const std::uint32_t to = mips::lo32(ctx->r[mips::a2]) & 0xFFFF;
    WalkCount blocks(routine);
    for (gpr block = mips::lw(rdram, mesh + ModelMesh::geometry); block != 0;
         block = mips::lw(rdram, block + PrimitiveGroup::next)) {
        blocks.step();
        checked(routine, block, PrimitiveGroup::size);
        const std::int32_t count = static_cast<std::int32_t>(mips::load_u32(rdram, block + PrimitiveGroup::count));
        gpr p = mips::lw(rdram, block + PrimitiveGroup::first);
        for (std::int32_t i = 0; i < count; ++i) {
            checked(routine, p, MeshPrimitive::header_size);
            if (from == every_polygon || mips::load_u16(rdram, p + MeshPrimitive::material) == from) {
                mips::sh(rdram, p + MeshPrimitive::material, to);
            }
            // The step comes from each primitive's own layout, whether or not it was changed: a
            // length of 5 words moves p on by 20 bytes.
            p = mips::addu(p, 4 * MeshPrimitive::words(mips::load_u32(rdram, p + MeshPrimitive::layout)));
        }
    }
}

// Recognises the model by name, then looks up its effect meshes and prepares them for rewriting
// each frame. For a model of none of the effects it writes only the kind, so callers hand in a
// zeroed record; otherwise the other fields would keep old contents.
[[gnu::noinline]] void func_8004B408(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8004B408");
    const char* routine = "func_8004B408";
    const gpr I = checked(routine, ctx->r[mips::a0], ModelInstance::parts);
    const gpr R = checked(routine, ctx->r[mips::a1], ModelEffectRecord::size);
    Frame frame(rdram, ctx, 0x38, 0x34);
    const gpr name_buffer = frame.slot(0x18);
    const gpr model = checked(routine, mips::lw(rdram, I + ModelInstance::model), ModelRecord::size);

    std::uint32_t kind = ModelEffectRecord::no_kind;
    for (std::uint32_t k = 0; k < ModelEffectRecord::kind_count; ++k) {
        // A result of 0 means the names are equal. The first match wins, and its position in the
        // name table also picks the kind.
        if (call(rdram, ctx, func_80007E08, {model + ModelRecord::name, addr(ModelShineData::model_names[k])}) == 0) {
            kind = ModelShineData::model_kinds[k];
            break;
        }
    }
    // Stored before the early return because func_8004B780 relies on it to leave such a record
    // alone.
    mips::sh(rdram, R + ModelEffectRecord::kind, kind);
    if (kind == ModelEffectRecord::no_kind) return;
    mips::sw(rdram, R + ModelEffectRecord::instance, I);

    const gpr shine = call(rdram, ctx, func_80050D5C, {I, addr(ModelShineData::shine_mesh_name)});
    // The record keeps the name entry rather than the mesh, with 0 for a model without this mesh.
    // The mesh pointer is read through the entry again at each update.
    mips::sw(rdram, R + ModelEffectRecord::shine_mesh, shine);
    if (shine != 0) {
        const gpr mesh = entry_mesh(rdram, routine, shine);
        clear_keep_lists(rdram, mesh);
        // All polygons of the shine mesh are switched to the environment map texture, which the
        // coordinates written by func_8004ADA0 then address.
        call(rdram, ctx, func_80050E04, {mesh, every_polygon, mips::lhu(rdram, addr(env_map_texture))});
    }
    // They stay 0 for all kinds but the reflective one, and func_8004B780 takes a zero as no
    // reflective mesh.
    mips::sw(rdram, R + ModelEffectRecord::reflective_a, 0);
    mips::sw(rdram, R + ModelEffectRecord::reflective_b, 0);

    for (std::uint32_t i = 0; i < 2; ++i) {
        // The copy is allocated before the mesh is looked up, so a record can own a copy with no
        // mesh to go with it. release_copies therefore works from the copy fields, not the mesh
        // fields.
        gpr copy = call(rdram, ctx, func_800020C0, {ModelEffectRecord::copy_size, 0});
        // Without its copy a flicker mesh is left out: the flicker would
        // otherwise read and write through address 0.
        if (!support::allocated(routine, copy, ModelEffectRecord::copy_size)) copy = 0;
        mips::sw(rdram, R + ModelEffectRecord::copy_a + 4 * i, copy);
        // The last argument is the letter that tells the two meshes apart: 'a' for i = 0 and 'b'
        // for i = 1.
        call(rdram, ctx, sprintf_vantor, {name_buffer, addr(ModelShineData::flicker_name_format), 'a' + i});
        gpr e = call(rdram, ctx, func_80050D5C, {I, name_buffer});
        // Keeps the rule that a flicker mesh in the record has a copy, which lets func_8004B780
        // test the mesh alone.
        if (copy == 0) e = 0;
        mips::sw(rdram, R + ModelEffectRecord::flicker_a + 4 * i, e);
        if (e != 0) {
            const gpr mesh = entry_mesh(rdram, routine, e);
            clear_keep_lists(rdram, mesh);
            // The array must span copy_size bytes, since that much is copied at once. The copy
            // holds the heights that later flickers start from.
            const gpr vertices = checked(routine, mips::lw(rdram, mesh + ModelMesh::vertices), ModelEffectRecord::copy_size);
            call(rdram, ctx, func_80013944, {copy, vertices, ModelEffectRecord::copy_size});
        }
        mips::sh(rdram, R + ModelEffectRecord::flicker_word_a + 2 * i, 0);
    }

    if (kind == ModelEffectRecord::reflective_kind) {
        const std::uint32_t fields[2] = {ModelEffectRecord::reflective_a, ModelEffectRecord::reflective_b};
        const std::uint32_t names[2] = {ModelShineData::reflective_name_a, ModelShineData::reflective_name_b};
        for (std::uint32_t i = 0; i < 2; ++i) {
            const gpr e = call(rdram, ctx, func_80050D5C, {I, addr(names[i])});
            mips::sw(rdram, R + fields[i], e);
            if (e != 0) clear_keep_lists(rdram, entry_mesh(rdram, routine, e));
        }
    }

    // Kinds from shared_range_kind upwards use one common pair. If that constant were 2, kinds 0
    // and 1 would have their own pairs and kinds 2, 3 and up would read pair 2.
    const std::uint32_t range = kind < ModelEffectRecord::shared_range_kind ? kind : ModelEffectRecord::shared_range_kind;
    const gpr pair = addr(ModelShineData::speed_ranges + ModelShineData::speed_range_size * range);
    // The two floats are moved as plain words, with no conversion; func_8004B780 reads them as
    // floats.
    mips::sw(rdram, R + ModelEffectRecord::speed_low, mips::lw(rdram, pair));
    mips::sw(rdram, R + ModelEffectRecord::speed_high, mips::lw(rdram, pair + 4));
}

// The record is zeroed when made, so that no field of a model of none of
// the effects is left as the heap had it.
[[gnu::noinline]] void func_8004BD04(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8004BD04");
    const char* routine = "func_8004BD04";
    const gpr I = ctx->r[mips::a0];
    Frame frame(rdram, ctx, 0x20, 0x1C);
    const gpr R = call(rdram, ctx, func_800020C0, {ModelEffectRecord::size, 0});
    if (!support::allocated(routine, R, ModelEffectRecord::size)) {
        ctx->r[mips::v0] = 0;
        return;
    }
    zero_record(rdram, R);
    call(rdram, ctx, func_8004B408, {I, R, every_polygon});
    // Set last, because the mesh lookups made while filling the record leave their own results in
    // v0.
    ctx->r[mips::v0] = R;
}

// Frees the copies only. The record's own block stays allocated and remains the caller's to free.
[[gnu::noinline]] void func_8004BE04(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8004BE04");
    const gpr R = checked("func_8004BE04", ctx->r[mips::a0], ModelEffectRecord::size);
    Frame frame(rdram, ctx, 0x18, 0x14);
    release_copies(rdram, ctx, R);
}

// Entry point for a flicker with register arguments. An amplitude of 0 returns before either array
// is checked or touched.
[[gnu::noinline]] void func_8004BD54(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8004BD54");
    const gpr V = ctx->r[mips::a0];
    const gpr C = ctx->r[mips::a1];
    const std::uint32_t n = mips::lo32(ctx->r[mips::a2]);
    Frame frame(rdram, ctx, 0x28, 0x24);
    flicker(rdram, ctx, "func_8004BD54", V, C, n);
}

// Writes the coordinates of each corner from the direction between the eye and the corner's
// vertex. Vertices shared by neighbouring polygons are mostly worked out once, through a small
// cache indexed by vertex number.
[[gnu::noinline]] void func_8004ADA0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8004ADA0");
    const char* routine = "func_8004ADA0";
    const gpr M = checked(routine, ctx->r[mips::a0], ModelMesh::size);
    // 48 bytes are twelve floats, the 4x3 matrix; the eye's 12 bytes are three.
    const gpr X = checked(routine, ctx->r[mips::a1], 48);
    const gpr E = checked(routine, ctx->r[mips::a2], 12);
    Frame frame(rdram, ctx, 0x30, 0x2C);
    empty_caches(rdram);
    const gpr normals = mips::lw(rdram, M + ModelMesh::normals);
    const gpr vertices = mips::lw(rdram, M + ModelMesh::vertices);
    const float scale = image(rdram, ModelShineData::shine_vertex_scale);
    const float offset = image(rdram, ModelShineData::shine_offset);
    const float threshold = image(rdram, ModelShineData::shine_threshold);
    const float s_inner = image(rdram, ModelShineData::shine_s_inner);
    const float s_outer = image(rdram, ModelShineData::shine_s_outer);
    const float t_inner = image(rdram, ModelShineData::shine_t_inner);
    const float t_outer = image(rdram, ModelShineData::shine_t_outer);
    each_first_block_polygon(rdram, routine, M, [&](const Polygon& p) {
        for (std::uint32_t i = 0; i < p.corners; ++i) {
            const std::uint32_t k = mips::load_u16(rdram, p.normals + 2 * i);
            const std::uint32_t ns = k & 15;
            if (mips::load_u16(rdram, addr(EnvNormalCache::tag(ns))) != k) {
                mips::sh(rdram, addr(EnvNormalCache::tag(ns)), k);
                const gpr slot = addr(EnvNormalCache::slot(ns));
                load_short_vector(rdram, routine, normals, k, 1.0f, slot, false);
                call(rdram, ctx, func_80013EF4, {X, slot, slot});
                call(rdram, ctx, func_800188D0, {slot});
            }
            const std::uint32_t v = mips::load_u16(rdram, p.vertices + 2 * i);
            // The low four bits choose the slot and the tag holds the full index. Vertices 2 and
            // 18 share slot 2, so meeting 18 replaces 2, and a later 2 is computed anew.
            const std::uint32_t vs = v & 15;
            const gpr D = addr(EnvDirectionCache::slot(vs));
            if (mips::load_u16(rdram, addr(EnvDirectionCache::tag(vs))) != v) {
                mips::sh(rdram, addr(EnvDirectionCache::tag(vs)), v);
                // The order matters: the stored shorts are scaled, the matrix moves the point, and
                // only then is the eye taken away. E must therefore be given in the space the
                // matrix maps into.
                load_short_vector(rdram, routine, vertices, v, scale, D, true);
                call(rdram, ctx, func_80013E38, {X, D, D});
                subtract_eye(rdram, D, E);
                call(rdram, ctx, func_800188D0, {D});
            }
            // s follows the direction's x and t its z; y plays no part. Each is subtracted from
            // the offset, so with positive factors a larger x gives a smaller s. Regrouping the
            // factors could change the rounding and so the truncated result.
            const std::uint32_t s = mips::trunc_u_s(s_outer * (s_inner * (offset - lf(rdram, D))), threshold);
            const std::uint32_t t = mips::trunc_u_s(t_outer * (t_inner * (offset - lf(rdram, D + 8))), threshold);
            // The corner's pair is s, then t: corner 2 writes bytes 8 and 10 of the list.
            mips::sh(rdram, p.coordinates + 4 * i, s & 0xFFFF);
            mips::sh(rdram, p.coordinates + 4 * i + 2, t & 0xFFFF);
        }
    });
}

// Like func_8004ADA0, but the coordinates come from the view direction mirrored about the corner's
// normal. Every corner is worked out afresh.
[[gnu::noinline]] void func_8004B0F4(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8004B0F4");
    const char* routine = "func_8004B0F4";
    const gpr M = checked(routine, ctx->r[mips::a0], ModelMesh::size);
    const gpr X = checked(routine, ctx->r[mips::a1], 48);
    const gpr E = checked(routine, ctx->r[mips::a2], 12);
    Frame frame(rdram, ctx, 0x58, 0x54);
    // Four vectors of three floats, packed 12 bytes apart in the frame: view direction, normal as
    // loaded, normal as used, and reflection.
    const gpr d = frame.slot(0x18), n = frame.slot(0x24), N = frame.slot(0x30), r = frame.slot(0x3C);
    empty_caches(rdram);
    const gpr normals = mips::lw(rdram, M + ModelMesh::normals);
    const gpr vertices = mips::lw(rdram, M + ModelMesh::vertices);
    const float scale = image(rdram, ModelShineData::reflection_vertex_scale);
    const float k = image(rdram, ModelShineData::reflection_scale);
    const float threshold = image(rdram, ModelShineData::reflection_threshold);
    each_first_block_polygon(rdram, routine, M, [&](const Polygon& p) {
        for (std::uint32_t i = 0; i < p.corners; ++i) {
            load_short_vector(rdram, routine, vertices, mips::load_u16(rdram, p.vertices + 2 * i), scale, d, true);
            call(rdram, ctx, func_80013E38, {X, d, d});
            subtract_eye(rdram, d, E);
            call(rdram, ctx, func_800188D0, {d});
            load_short_vector(rdram, routine, normals, mips::load_u16(rdram, p.normals + 2 * i), 1.0f, n, false);
            call(rdram, ctx, func_80018918, {N, n});
            float dv[3], Nv[3];
            for (std::uint32_t c = 0; c < 3; ++c) {
                dv[c] = lf(rdram, d + 4 * c);
                Nv[c] = lf(rdram, N + 4 * c);
            }
            // This is r = d - 2(d·N)N, a true mirror image only when N has unit length. With d =
            // (0.6, 0, -0.8) and N = (0, 0, 1) the dot product is -0.8, twice is -1.6 and r
            // becomes (0.6, 0, 0.8).
            const float twice = 2.0f * (dv[0] * Nv[0] + dv[1] * Nv[1] + dv[2] * Nv[2]);
            for (std::uint32_t c = 0; c < 3; ++c) sf(rdram, r + 4 * c, dv[c] - twice * Nv[c]);
            call(rdram, ctx, func_800188D0, {r});
            const std::uint32_t s = mips::trunc_u_s(k * lf(rdram, r), threshold);
            const std::uint32_t t = mips::trunc_u_s(k * lf(rdram, r + 8), threshold);
            mips::sh(rdram, p.coordinates + 4 * i, s & 0xFFFF);
            mips::sh(rdram, p.coordinates + 4 * i + 2, t & 0xFFFF);
        }
    });
}

// A record of a model of none of the effects holds nothing to update.
[[gnu::noinline]] void func_8004B780(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8004B780");
    const char* routine = "func_8004B780";
    const gpr R = checked(routine, ctx->r[mips::a0], ModelEffectRecord::size);
    const gpr E = ctx->r[mips::a1];
    const float speed = support::gpr_float(ctx->r[mips::a2]);
    Frame frame(rdram, ctx, 0x30, 0x2C);
    if (mips::load_u16(rdram, R + ModelEffectRecord::kind) == ModelEffectRecord::no_kind) return;

    const float low = lf(rdram, R + ModelEffectRecord::speed_low);
    const float high = lf(rdram, R + ModelEffectRecord::speed_high);
    const float span = high - low;
    // Places the speed within the model's range, in double precision until the final rounding.
    // With low 10 and high 30, a speed of 20 after the offset gives 0.5.
    float t = mips::cvt_s_d((mips::cvt_d_s(speed) + support::image_double(rdram, ModelShineData::speed_offset) -
                             mips::cvt_d_s(low)) /
                            mips::cvt_d_s(span));
    // Only the lower end is held. A speed above the range gives t above 1, and the amplitude keeps
    // growing with it.
    if (t < 0.0f) t = 0.0f;
    const std::uint32_t n = mips::trunc_u_s(
        t * image(rdram, ModelShineData::amplitude_scale) + image(rdram, ModelShineData::amplitude_offset),
        image(rdram, ModelShineData::amplitude_threshold));

    // Checked up to the start of the second part, because the matrix used below lies inside the
    // first.
    const gpr I = checked(routine, mips::lw(rdram, R + ModelEffectRecord::instance), ModelInstance::part(1));
    const gpr matrix = I + ModelInstance::parts + ModelNode::matrix;
    const gpr shine = mips::lw(rdram, R + ModelEffectRecord::shine_mesh);
    if (shine != 0) call(rdram, ctx, func_8004ADA0, {entry_mesh(rdram, routine, shine), matrix, E});

    const gpr reflective_a = mips::lw(rdram, R + ModelEffectRecord::reflective_a);
    // The second reflective mesh is considered only when the first was found.
    if (reflective_a != 0) {
        gpr eye = E;
        if (mips::lbu(rdram, addr(game_frontend_active)) != 0) {
            checked(routine, E, 12);
            // The moved eye is built in the frame, so the caller's eye position, which may be the
            // camera's own, isn't changed.
            eye = frame.slot(0x18);
            const float w = image(rdram, ModelShineData::eye_pull);
            const gpr P = matrix + mtx43::translation(0);
            for (std::uint32_t c = 0; c < 3; ++c) {
                const float p = lf(rdram, P + 4 * c);
                // Moves the eye along the line to the object's position p: with w = 0.5, p = 2 and
                // an eye at 10, the result is 6. A weight of 1 would leave it in place.
                sf(rdram, eye + 4 * c, p + w * (lf(rdram, E + 4 * c) - p));
            }
        }
        call(rdram, ctx, func_8004B0F4, {entry_mesh(rdram, routine, reflective_a), matrix, eye});
        const gpr reflective_b = mips::lw(rdram, R + ModelEffectRecord::reflective_b);
        if (reflective_b != 0) call(rdram, ctx, func_8004B0F4, {entry_mesh(rdram, routine, reflective_b), matrix, eye});
    }

    // The frame counter's lowest bit picks the mesh: frame 7 flickers a and frame 8 flickers b.
    // The other mesh keeps the heights from its last turn.
    const bool odd = (mips::load_u32(rdram, addr(game_frame_counter)) & 1) != 0;
    const gpr entry = mips::lw(rdram, R + (odd ? ModelEffectRecord::flicker_a : ModelEffectRecord::flicker_b));
    if (entry == 0) return;
    const gpr copy = mips::lw(rdram, R + (odd ? ModelEffectRecord::copy_a : ModelEffectRecord::copy_b));
    const gpr mesh = entry_mesh(rdram, routine, entry);
    flicker(rdram, ctx, routine, mips::lw(rdram, mesh + ModelMesh::vertices), copy, n);
}

// Ties the effect to another task's object: create fills the record, draw updates it and end frees
// the copies. Other messages do nothing.
[[gnu::noinline]] void func_8004BA80(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8004BA80");
    const char* routine = "func_8004BA80";
    const gpr T = checked(routine, ctx->r[mips::a0], GameTaskRecord::size);
    const std::uint32_t message = mips::lo32(ctx->r[mips::a1]);
    const gpr argument = ctx->r[mips::a2];
    Frame frame(rdram, ctx, 0x28, 0x24);
    ctx->r[mips::v0] = 1;
    const gpr R = mips::lw(rdram, T + GameTaskRecord::data);
    // The target is kept as a handle and looked up at each use, so a target that no longer
    // resolves yields 0 instead of an old pointer.
    const auto instance_of = [&](std::uint32_t h) -> gpr {
        const gpr G = call(rdram, ctx, func_8003750C, {h});
        return G == 0 ? 0 : mips::lw(rdram, checked(routine, G, GameTaskRecord::size) + GameTaskRecord::instance);
    };

    if (message == task_msg_create) {
        const std::uint32_t h = mips::load_u16(rdram, checked(routine, argument, 2));
        // A task without its data block has nowhere to keep the effect.
        if (R == 0) {
            call(rdram, ctx, func_80036144, {mips::lhu(rdram, T + GameTaskRecord::own)});
            ctx->r[mips::v0] = 1;
            return;
        }
        checked(routine, R, ModelEffectRecord::size);
        // Clearing comes first: the target written next would be wiped otherwise, and a model with
        // no effect would leave stale copy addresses for the end message to free.
        zero_record(rdram, R);
        mips::sh(rdram, R + ModelEffectRecord::target, h);
        const gpr I = instance_of(h);
        if (I == 0) {
            call(rdram, ctx, func_80036144, {mips::lhu(rdram, T + GameTaskRecord::own)});
        } else {
            call(rdram, ctx, func_8004B408, {I, R, h});
            // Points the target's instance at the effect's own distance table, even when the model
            // has no effect.
            mips::sw(rdram, checked(routine, I, ModelInstance::head_size) + ModelInstance::lod_distances,
                     addr(ModelShineData::effect_lod_distances));
            call(rdram, ctx, func_80035A54,
                 {mips::lhu(rdram, addr(ObjectListHeads::at(ModelShineData::effect_list))), T});
        }
    } else if (message == task_msg_end) {
        // R is 0 when the task had no data block, and then there are no copies to free.
        if (R != 0) release_copies(rdram, ctx, checked(routine, R, ModelEffectRecord::size));
    } else if (message == task_msg_draw) {
        if (R != 0) {
            checked(routine, R, ModelEffectRecord::size);
            const std::uint32_t h = mips::load_u16(rdram, R + ModelEffectRecord::target);
            // The object is asked for only while the target still has an instance; without either,
            // this frame's update is skipped.
            const gpr O = instance_of(h) == 0 ? 0 : call(rdram, ctx, func_8003752C, {h});
            if (O != 0) {
                checked(routine, O, EffectTargetObject::velocity + 12);
                const float x = lf(rdram, O + EffectTargetObject::velocity);
                const float y = lf(rdram, O + EffectTargetObject::velocity + 4);
                const float z = lf(rdram, O + EffectTargetObject::velocity + 8);
                // The speed is the length of the velocity: (3, 0, 4) gives 5.
                const float s = mips::sqrt_s(x * x + y * y + z * z);
                const gpr camera = checked(
                    routine, mips::lw(rdram, addr(CameraViewRecord::address + CameraViewRecord::current_camera)),
                    CameraRecord::translation + 12);
                // The speed travels as float bits in an integer register and is turned back at the
                // start of func_8004B780.
                call(rdram, ctx, func_8004B780, {R, camera + CameraRecord::translation, support::float_gpr(s)});
            }
        }
    }
    // Set again because the calls above use v0 for their own results.
    ctx->r[mips::v0] = 1;
}
