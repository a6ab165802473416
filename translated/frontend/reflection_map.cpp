// The reflection mapping shared by the award model and the ending's models.
#include "frontend/reflection_map.h"

#include "common/routine_support.h"
#include "math/math.h"
#include "records/mission_outcome.h"
#include "records/model_mesh.h"

using mips::addr;
using mips::gpr;
using translated::support::call;
using translated::support::checked;
using translated::support::image_float;
using translated::support::load_float;
using translated::support::store_float;
using namespace translated::records;

namespace translated::reflection {

namespace {

struct Vec {
    float x, y, z;
};

Vec load_vec(std::uint8_t* rdram, gpr at) {
    return {load_float(rdram, at), load_float(rdram, at + 4), load_float(rdram, at + 8)};
}
void store_vec(std::uint8_t* rdram, gpr at, Vec v) {
    store_float(rdram, at, v.x);
    store_float(rdram, at + 4, v.y);
    store_float(rdram, at + 8, v.z);
}
// The vector must have a non-zero length, since each component is divided by it.
Vec normalised(Vec v) {
    const float n = mips::sqrt_s(v.x * v.x + v.y * v.y + v.z * v.z);
    return {v.x / n, v.y / n, v.z / n};
}
// The halfword is sign-extended before conversion, so 0xFFFF becomes -1.0.
float s16_at(std::uint8_t* rdram, gpr at) { return mips::cvt_s_w(mips::lo32(mips::lh(rdram, at))); }

// The three s16 coordinates of entry `number` of an 8-byte-entry array, as floats times `scale`.
void store_entry(std::uint8_t* rdram, const char* routine, gpr array, std::uint32_t number, float scale, gpr out) {
    // Entries are 8 bytes apart, so number 3 starts at byte 24. Each one is checked before its
    // coordinates are read.
    const gpr entry = checked(routine, array + static_cast<gpr>(ReflectionVertex::size) * number, ReflectionVertex::size);
    store_vec(rdram, out,
              {s16_at(rdram, entry + ReflectionVertex::x) * scale, s16_at(rdram, entry + ReflectionVertex::y) * scale,
               s16_at(rdram, entry + ReflectionVertex::z) * scale});
}

}  // namespace

// Rewrites the texture coordinates of the mesh's textured primitives in place, from the eye's view
// reflected at each corner. `eye` must be in the space `matrix` transforms into, and `scratch`
// needs 36 writable bytes.
void map_mesh(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, const Mapping& mapping, gpr mesh,
              gpr matrix, gpr eye, float scale, gpr scratch) {
    using P = MeshPrimitive;
    const gpr numbers = addr(mapping.cache_numbers);
    const gpr normals = addr(mapping.cache_normals);
    // The cached normals depend on the matrix, so each call starts with every slot empty. Entries
    // left from another matrix or mesh would otherwise be taken as valid.
    for (std::uint32_t s = 0; s < ReflectionCache::slots; ++s) mips::sh(rdram, numbers + 2 * s, ReflectionCache::empty);
    // Three 12-byte vectors lie end to end: position in, position out, normal in.
    const gpr in = scratch, out = scratch + 12, normal_in = scratch + 24;

    mesh = checked(routine, mesh, ModelMesh::size);
    const gpr group = checked(routine, mips::lw(rdram, mesh + ModelMesh::geometry), PrimitiveGroup::size);
    const gpr positions = mips::lw(rdram, mesh + ModelMesh::vertices);
    const gpr normal_array = mips::lw(rdram, mesh + ModelMesh::normals);
    const Vec e = load_vec(rdram, checked(routine, eye, 12));
    const float position_scale = image_float(rdram, mapping.position_scale);
    const float centre = image_float(rdram, mapping.centre);
    const float coordinate_scale = image_float(rdram, mapping.coordinate_scale);
    const float threshold = image_float(rdram, mapping.threshold);

    gpr command = mips::lw(rdram, group + PrimitiveGroup::first);
    const std::uint32_t count = mips::lo32(mips::lw(rdram, group + PrimitiveGroup::count));
    for (std::uint32_t c = 0; c < count; ++c) {
        checked(routine, command, P::header_size);
        const std::uint32_t flags = mips::lo32(mips::lw(rdram, command + P::flags));
        const std::uint32_t h = mips::lo32(mips::lw(rdram, command + P::layout));
        // Untextured primitives have no coordinates to write, but the step at the end of the loop
        // must still pass over them.
        if ((flags & P::textured) != 0) {
            const std::uint32_t corners = (flags & P::quad) != 0 ? 4 : 3;
            // The two index lists hold 2 bytes per corner and the coordinates 4, so a quad needs
            // 8, 8 and 16 bytes.
            const gpr normal_list = checked(routine, command + P::normal_list(h), 2 * corners);
            const gpr position_list = checked(routine, command + P::index_list(h), 2 * corners);
            const gpr coordinates = checked(routine, command + P::coordinate_list(h), 4 * corners);
            for (std::uint32_t k = 0; k < corners; ++k) {
                const std::uint32_t v = mips::lo32(mips::lhu(rdram, normal_list + 2 * k));
                const std::uint32_t slot = ReflectionCache::slot_of(v);
                const gpr n_at = normals + ReflectionCache::normal_size * slot;
                // Different normals can share a slot, so the slot's stored number is compared in
                // full. A mismatch replaces the entry.
                if (mips::lo32(mips::lhu(rdram, numbers + 2 * slot)) != v) {
                    mips::sh(rdram, numbers + 2 * slot, v);
                    store_entry(rdram, routine, normal_array, v, 1.0f, normal_in);
                    call(rdram, ctx, func_80013EF4, {matrix, normal_in, n_at});
                    // Normalised after the transform because the matrix may change the length; the
                    // unit normal is kept in the cache for later corners.
                    store_vec(rdram, n_at, normalised(load_vec(rdram, n_at)));
                }
                const Vec n = load_vec(rdram, n_at);
                store_entry(rdram, routine, positions, mips::lo32(mips::lhu(rdram, position_list + 2 * k)), position_scale, in);
                call(rdram, ctx, func_80013E38, {matrix, in, out});
                const Vec p = load_vec(rdram, out);
                const Vec d = normalised({p.x - e.x, p.y - e.y, p.z - e.z});
                // This is the mirror formula r = d - 2(d.n)n, with y left out because it is not
                // used. For d = (0.6, 0, -0.8) and n = (0, 0, 1), `dot2` is -1.6, giving rx = 0.6
                // and rz = 0.8.
                const float dot2 = 2.0f * (d.x * n.x + d.y * n.y + d.z * n.z);
                const float rx = d.x - dot2 * n.x, rz = d.z - dot2 * n.z;
                // The reflected component is subtracted from the centre, so a larger rx gives a
                // smaller s. Reflected z drives t in the same way.
                const float s = (centre - rx) * scale * coordinate_scale;
                const float t = (centre - rz) * scale * coordinate_scale;
                mips::sh(rdram, coordinates + 4 * k, mips::trunc_u_s(s, threshold));
                mips::sh(rdram, coordinates + 4 * k + 2, mips::trunc_u_s(t, threshold));
            }
        }
        // Primitives vary in length, so the next one is found from this one's layout word: 9 words
        // move the pointer on by 36 bytes.
        command = mips::addu(command, 4 * P::words(h));
    }
}

}  // namespace translated::reflection
