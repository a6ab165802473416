// A segment against an object: its bounding sphere first, then the model's
// collision parts (boxes and vertical cylinders on the instance's nodes) when
// it lists any, else the sphere itself is the shape met.
#include <cmath>

#include "collision/collision.h"
#include "collision/collision_support.h"
#include "math/math.h"
#include "records/assets.h"
#include "records/collision.h"

using namespace translated::records;
using namespace translated::collision;
using translated::support::call;
using translated::support::checked;
using mips::addr;
using mips::gpr;

namespace {

using translated::support::load_float;
using translated::support::store_float;

// The sphere a segment is tested against, and the terms its tests share.
struct SphereTerms {
    V3 d;
    float l2;  // |d|^2
    float b;   // (centre - start) . d
    float m;   // |centre - start|^2
    float r2;
};

// Reads the slot afresh: func_8005F5B8 and func_8005F388 call this after func_8005F898 has
// returned, so the slot must still hold the same sphere.
SphereTerms sphere_terms(std::uint8_t* rdram, gpr sphere, gpr start, gpr vector) {
    const V3 p = load_v3(rdram, start), d = load_v3(rdram, vector);
    const V3 oc = load_v3(rdram, sphere + InstanceSlots::centre) - p;
    return {d, dot(d, d), dot(oc, d), dot(oc, oc), load_float(rdram, sphere + InstanceSlots::squared_radius)};
}

// Takes the distance to the point nearest the centre, goes back half the chord and divides by the
// length. With d = (10, 0, 0), the centre 8 ahead and radius 3, that is (8 - 3) / 10 = 0.5. It
// needs a non-zero vector whose line crosses the sphere, which func_8005F898 tests first. A start
// inside gives a negative result.
float entry_parameter(const SphereTerms& s) {
    const float length = std::sqrt(s.l2);
    return (s.b / length - std::sqrt(s.b * s.b / s.l2 + s.r2 - s.m)) / length;
}

gpr model_of(std::uint8_t* rdram, const char* routine, gpr instance) {
    checked(routine, instance, ModelInstance::head_size);
    return checked(routine, mips::lw(rdram, instance + ModelInstance::model), ModelRecord::size);
}

// ---- the collision parts ---------------------------------------------------------------------

constexpr const char* parts_routine = "func_8005E530";
constexpr std::int32_t parts_ra = 236;
constexpr std::int32_t buffer_slot[2] = {16, 64};  // two 48-byte matrices
constexpr std::int32_t point_a_slot = 112, point_b_slot = 124;

struct Matrix {
    float e[12];
    // The image of local axis k: its direction is the axis in the world and its length the scale
    // along it. The translation in elements 9 to 11 is left out.
    V3 column(int k) const { return {e[k], e[3 + k], e[6 + k]}; }
};

Matrix load_matrix(std::uint8_t* rdram, gpr at) {
    Matrix m;
    for (int i = 0; i < 12; ++i) m.e[i] = load_float(rdram, at + 4 * i);
    return m;
}

// No ancestor chain is longer than the instance has nodes; a longer one is a
// cycle in the model's data.
std::uint32_t node_limit(std::uint8_t* rdram, gpr model) {
    const gpr index = mips::lw(rdram, model + ModelRecord::node_index);
    // Without an index block there is no node count to read, so the link mask serves as a bound
    // that still ends a cycle.
    if (index == 0) return NodeIndexBlock::link_mask;
    return mips::load_u16(rdram, checked(parts_routine, index, NodeIndexBlock::entries) + NodeIndexBlock::part_count);
}

// The node's world matrix: its own one, then each ancestor's applied after
// it, the products alternating between the frame's two buffers.
gpr world_matrix(std::uint8_t* rdram, RegisterContext* ctx, const translated::support::Frame& frame, gpr instance,
                 std::uint32_t limit, std::uint32_t node_index) {
    const gpr node = checked(parts_routine, instance + ModelInstance::part(node_index), ModelNode::size);
    gpr matrix = node + ModelNode::matrix;
    int next = 0;
    std::uint32_t steps = 0;
    for (gpr parent = mips::lw(rdram, node + ModelNode::parent); parent != 0; parent = mips::lw(rdram, parent + ModelNode::parent)) {
        if (++steps > limit) translated::support::stop(parts_routine, "parent chain longer than the instance's nodes, at node", node_index);
        checked(parts_routine, parent, ModelNode::size);
        // The running product is an input of the next one, so it must not be overwritten while it
        // is read: the first goes to the buffer at 16, the second to 64, the third to 16 again.
        const gpr out = frame.slot(buffer_slot[next]);
        call(rdram, ctx, func_80013C14, {parent + ModelNode::matrix, matrix, out});
        matrix = out;
        next ^= 1;
    }
    // For a node without a parent this is its own matrix inside the instance; otherwise it lies in
    // the frame and lasts until the next call reuses the buffers.
    return matrix;
}

// What a part met leaves for the record.
struct Contact {
    float t;
    V3 point;
    V3 direction;  // normalised in the record
    bool normalise_direction;
    bool direction_is_vector;  // the segment vector, normalised into the record
    float distance;
    float size;
};

// The cylinder stands along world y whatever the node's rotation: the matrix only moves its base
// centre and scales radius and height. Cap, start inside and side are tried in that order, and the
// first that fits fills c.
bool cylinder_contact(std::uint8_t* rdram, RegisterContext* ctx, const translated::support::Frame& frame, gpr part, gpr matrix_at,
                      V3 p, V3 d, Contact& c) {
    call(rdram, ctx, func_80013E38, {matrix_at, part + CollisionPart::point_a, frame.slot(point_a_slot)});
    const V3 centre = load_v3(rdram, frame.slot(point_a_slot));
    const V3 rel = centre - p;
    const Matrix m = load_matrix(rdram, matrix_at);
    const V3 c0 = m.column(0), c1 = m.column(1);
    const float height = load_float(rdram, part + CollisionPart::height);
    // A squared radius needs the squared scale: 4 on a node scaled by 1.5 becomes 4 * 2.25 = 9.
    const float u = load_float(rdram, part + CollisionPart::squared_radius) * dot(c0, c0);
    const float column1 = std::sqrt(dot(c1, c1));
    const float top = rel.y + height * column1;
    const float one = image(rdram, CollisionData::one);
    const float length = std::sqrt(dot(d, d));
    const float outer_size = image(rdram, CollisionData::cylinder_size) * u * height * column1;
    float lo, hi;
    if (d.y != 0.0f) {
        const float t1 = rel.y / d.y, t2 = top / d.y;
        lo = std::min(t1, t2);
        hi = std::max(t1, t2);
        // lo is where the line first crosses the base or top plane. It is a cap hit when that
        // point lies strictly inside the segment and within the radius of the axis; a falling
        // segment then meets the top, a rising one the base.
        if (0.0f < lo && lo < one) {
            const float hx = rel.x - d.x * lo, hz = rel.z - d.z * lo;
            if (hx * hx + hz * hz < u) {
                const float cap_y = d.y < 0.0f ? image(rdram, CollisionData::downward_cap_y) : one;
                c = {lo, p + d * lo, {0.0f, cap_y, 0.0f}, false, false, length * lo, outer_size};
                return true;
            }
        }
    } else {
        if (rel.y > 0.0f || top < 0.0f) return false;
        lo = image(rdram, CollisionData::level_entry);
        hi = image(rdram, CollisionData::level_exit);
    }
    const float q = rel.x * rel.x + rel.z * rel.z;
    if (u > q && rel.y < 0.0f && top >= 0.0f) {
        c = {0.0f, p, {rel.x, 0.0f, rel.z}, true, false, 0.0f, (top - rel.y) * u * image(rdram, CollisionData::inside_cylinder_size)};
        return true;
    }
    const float e = d.x * rel.x + d.z * rel.z;
    const float dd = d.x * d.x + d.z * d.z;
    // From outside the radius the segment must not head away from the axis, and a vertical one
    // cannot meet the side. This also keeps dd from being a zero divisor.
    if (!((u > q || e >= 0.0f) && dd != 0.0f)) return false;
    // w is the squared half chord of the circle seen from above. With rel.x = 5, d.x = 10, u = 4
    // and no z parts, w = 4 - 25 + 2500 / 100 = 4 and t = (50 / 10 - 2) / 10 = 0.3.
    const float w = u - q + e * e / dd;
    if (!(w > 0.0f)) return false;
    const float horizontal = std::sqrt(dd);
    const float t = (e / horizontal - std::sqrt(w)) / horizontal;
    // The side ends at the base and top planes, so t must fall strictly between lo and hi as well
    // as on the segment.
    if (!(0.0f <= t && t < one && lo < t && t < hi)) return false;
    const V3 at = p + d * t;
    c = {t, at, {centre.x - at.x, 0.0f, centre.z - at.z}, true, false, length * t, outer_size};
    return true;
}

// Cuts the line against three pairs of parallel faces, keeping the latest entry and the earliest
// exit; the box is met when the entry still comes before the exit. Working along the node's own
// axes lets the box turn with the node.
bool box_contact(std::uint8_t* rdram, RegisterContext* ctx, const translated::support::Frame& frame, gpr part, gpr matrix_at, V3 p,
                 V3 d, Contact& c) {
    call(rdram, ctx, func_80013E38, {matrix_at, part + CollisionPart::point_a, frame.slot(point_a_slot)});
    call(rdram, ctx, func_80013E38, {matrix_at, part + CollisionPart::point_b, frame.slot(point_b_slot)});
    const V3 rel_a = load_v3(rdram, frame.slot(point_a_slot)) - p;
    const V3 rel_b = load_v3(rdram, frame.slot(point_b_slot)) - p;
    const Matrix m = load_matrix(rdram, matrix_at);
    float entry = 0.0f, exit = 0.0f, lengths[3];
    int face = 0;
    for (int k = 0; k < 3; ++k) {
        const V3 column = m.column(k);
        lengths[k] = std::sqrt(dot(column, column));
        const V3 n = column * (1.0f / lengths[k]);
        const float along = dot(n, d), a = dot(n, rel_a), b = dot(n, rel_b);
        if (along != 0.0f) {
            const float ta = a / along, tb = b / along;
            const bool forward = along >= 0.0f;
            // point_a must be the low corner on each axis: moving along the axis enters through
            // its face, moving against it through point_b's. With a = -4, b = -2 and along = -2,
            // ta is 2 and tb is 1, so the entry is 1.
            const float in = forward ? ta : tb, out = forward ? tb : ta;
            // Faces 0 to 2 pass through point_a and 3 to 5 through point_b, so face % 3 gives back
            // the axis.
            const int f = forward ? k : k + 3;
            if (k == 0) {
                entry = in;
                exit = out;
                face = f;
            } else {
                if (in > entry) {
                    entry = in;
                    face = f;
                }
                if (out < exit) exit = out;
            }
        } else {
            // Parallel to the faces of this axis: missed unless the start
            // lies between them.
            if ((a >= 0.0f) == (b >= 0.0f)) return false;
            // The first axis must still set a range, wide enough for the next ones to narrow,
            // while later axes keep the range they have. The face is provisional until another
            // axis raises entry.
            if (k == 0) {
                entry = image(rdram, CollisionData::parallel_entry);
                exit = image(rdram, CollisionData::parallel_exit);
                face = d.y != 0.0f ? 1 : 2;
            }
        }
    }
    const float one = image(rdram, CollisionData::one);
    // Entry may equal 1 and exit may equal 0, but an entry equal to the exit, a mere touch on an
    // edge, is a miss.
    if (!(exit > entry && entry <= one && exit >= 0.0f)) return false;
    const V3 a = load_v3(rdram, part + CollisionPart::point_a), b = load_v3(rdram, part + CollisionPart::point_b);
    const float size = (b.x - a.x) * lengths[0] * ((b.y - a.y) * lengths[1]) * ((b.z - a.z) * lengths[2]);
    // The start is inside the box, so no face was crossed and the segment's own vector serves as
    // the direction.
    if (entry < 0.0f) {
        c = {0.0f, p, d, false, true, 0.0f, size};
        return true;
    }
    const int axis = face % 3;
    const float scale = face < 3 ? one : image(rdram, CollisionData::far_face_length);
    c = {entry, p + d * entry, m.column(axis) * (scale / lengths[axis]), false, false, std::sqrt(dot(d, d)) * entry, size};
    return true;
}

// The first of the model's surface entries on the node, or 0.
gpr surface_of(std::uint8_t* rdram, gpr model, std::uint32_t node_index) {
    gpr entry = mips::lw(rdram, model + ModelRecord::part_names);
    if (entry == 0) return 0;
    for (;; entry += PartNameEntry::size) {
        checked(parts_routine, entry, PartNameEntry::size);
        if (mips::lo32(mips::lbu(rdram, entry)) == 0) return 0;
        if (mips::lo32(mips::lbu(rdram, entry + PartNameEntry::part)) == node_index) return entry;
    }
}

}  // namespace

[[gnu::noinline]] void func_8005F898(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8005F898");
    const char* routine = "func_8005F898";
    const gpr instance = ctx->r[mips::a0], local = ctx->r[mips::a1];
    const gpr start = checked(routine, ctx->r[mips::a2], 12), vector = checked(routine, ctx->r[mips::a3], 12);
    const translated::support::Frame frame(rdram, ctx, 24, 20);
    const gpr sphere = call(rdram, ctx, func_8005F6F0, {instance, local});
    const SphereTerms s = sphere_terms(rdram, sphere, start, vector);
    // Cleared after the call above, whose result also comes back in v0, so that the early returns
    // report no contact.
    ctx->r[mips::v0] = 0;
    if (!(s.l2 > 0.0f)) return;
    // The sphere lies behind a start outside it.
    if (s.b < 0.0f && s.m > s.r2) return;
    const float disc = s.b * s.b / s.l2 + (s.r2 - s.m);
    // A line that only grazes the sphere, with a half chord of zero, is a miss.
    if (!(disc > 0.0f)) return;
    const float length = std::sqrt(s.l2);
    // This is a distance, not a parameter, so it is compared with the length: a centre 8 ahead
    // with radius 3 gives 5, which a segment of length 10 reaches and one of length 4 does not.
    const float first = s.b / length - std::sqrt(disc);
    // A start inside gives a negative first reach and counts.
    if (length >= first) ctx->r[mips::v0] = sphere;
}

[[gnu::noinline]] void func_8005F5B8(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8005F5B8");
    const char* routine = "func_8005F5B8";
    const gpr instance = ctx->r[mips::a0], start = ctx->r[mips::a1], vector = ctx->r[mips::a2];
    const gpr model = model_of(rdram, routine, instance);
    const translated::support::Frame frame(rdram, ctx, 24, 20);
    const gpr sphere = call(rdram, ctx, func_8005F898, {instance, model + ModelRecord::bounds, start, vector});
    const float t = sphere == 0 ? image(rdram, CollisionData::no_entry) : entry_parameter(sphere_terms(rdram, sphere, start, vector));
    mips::set_fpr_s(ctx, 0, t);
}

[[gnu::noinline]] void func_8005F388(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8005F388");
    const char* routine = "func_8005F388";
    const gpr instance = ctx->r[mips::a0], start = ctx->r[mips::a1], vector = ctx->r[mips::a2], hit = ctx->r[mips::a3];
    const gpr model = model_of(rdram, routine, instance);
    const translated::support::Frame frame(rdram, ctx, 24, 20);
    const gpr sphere = call(rdram, ctx, func_8005F898, {instance, model + ModelRecord::bounds, start, vector});
    if (sphere == 0) {
        ctx->r[mips::v0] = 0;
        return;
    }
    // With parts listed the sphere only screens out misses: a segment that reaches it but meets no
    // part returns 0.
    if (mips::lw(rdram, model + ModelRecord::collision_parts) != 0) {
        const gpr raw = call(rdram, ctx, func_8005E530, {instance, start, vector, hit});
        ctx->r[mips::v1] = raw;
        ctx->r[mips::v0] = raw != 0 ? 1 : 0;
        return;
    }
    if (hit != 0) {
        checked(routine, hit, CollisionHit::size);
        const SphereTerms s = sphere_terms(rdram, sphere, start, vector);
        const float t = entry_parameter(s);
        // A start inside the sphere has a negative t, so the recorded point lies behind the start.
        // The parts report t = 0 at the start itself in that case.
        const V3 at = load_v3(rdram, start) + s.d * t;
        store_float(rdram, hit + CollisionHit::t, t);
        store_v3(rdram, hit + CollisionHit::point, at);
        store_v3(rdram, hit + CollisionHit::direction, load_v3(rdram, sphere + InstanceSlots::centre) - at);
        call(rdram, ctx, func_800188D0, {hit + CollisionHit::direction});
        // Squaring t drops its sign, so a start inside still gets a positive distance: l2 = 100
        // and t = -0.5 give 5.
        store_float(rdram, hit + CollisionHit::distance, std::sqrt(s.l2 * t * t));
        store_float(rdram, hit + CollisionHit::size_measure, image(rdram, CollisionData::sphere_size) * s.r2 * std::sqrt(s.r2));
        mips::store_u32(rdram, hit + CollisionHit::surface, 0);
    }
    ctx->r[mips::v0] = 1;
}

namespace {

// Parts are tried in list order and the first one met ends the search, so the contact recorded
// need not be the nearest.
bool parts_contact(std::uint8_t* rdram, RegisterContext* ctx, const translated::support::Frame& frame, gpr instance, gpr start,
                   gpr vector, gpr hit) {
    const gpr model = model_of(rdram, parts_routine, instance);
    gpr part = mips::lw(rdram, model + ModelRecord::collision_parts);
    if (part == 0) return false;
    checked(parts_routine, part, CollisionPart::size);
    if (mips::lo32(mips::lbu(rdram, part + CollisionPart::node)) == CollisionPart::end_of_list) return false;
    const std::uint32_t limit = node_limit(rdram, model);
    const V3 p = load_v3(rdram, start), d = load_v3(rdram, vector);
    // Node 0's own matrix is taken as it stands, with no walk up its parents, so parts on node 0
    // at the head of the list cost no product.
    gpr matrix = checked(parts_routine, instance + ModelInstance::part(0), ModelNode::size) + ModelNode::matrix;
    std::uint32_t cached = 0;
    for (;; part += CollisionPart::size) {
        checked(parts_routine, part, CollisionPart::size);
        const std::uint32_t node_index = static_cast<std::uint8_t>(mips::lbu(rdram, part + CollisionPart::node));
        if (node_index == CollisionPart::end_of_list) return false;
        // Only the last node's matrix is kept, so parts grouped by node cost one chain walk per
        // group, while alternating nodes rebuild it each time.
        if (node_index != cached) {
            cached = node_index;
            matrix = world_matrix(rdram, ctx, frame, instance, limit, node_index);
        }
        const std::uint32_t shape = static_cast<std::uint8_t>(mips::lbu(rdram, part + CollisionPart::shape));
        Contact c{};
        bool met;
        if (shape == CollisionPart::cylinder) {
            met = cylinder_contact(rdram, ctx, frame, part, matrix, p, d, c);
        } else if (shape == CollisionPart::box) {
            met = box_contact(rdram, ctx, frame, part, matrix, p, d, c);
        } else {
            // An unknown shape ends the whole test, and the parts after it are not tried.
            return false;
        }
        if (!met) continue;
        if (hit == 0) return true;
        checked(parts_routine, hit, CollisionHit::size);
        store_v3(rdram, hit + CollisionHit::point, c.point);
        if (c.direction_is_vector) {
            call(rdram, ctx, func_80018918, {hit + CollisionHit::direction, vector});
        } else {
            store_v3(rdram, hit + CollisionHit::direction, c.direction);
            if (c.normalise_direction) call(rdram, ctx, func_800188D0, {hit + CollisionHit::direction});
        }
        store_float(rdram, hit + CollisionHit::t, c.t);
        store_float(rdram, hit + CollisionHit::distance, c.distance);
        store_float(rdram, hit + CollisionHit::size_measure, c.size);
        mips::store_u32(rdram, hit + CollisionHit::surface, surface_of(rdram, model, cached));
        return true;
    }
}

}  // namespace

[[gnu::noinline]] void func_8005E530(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8005E530");
    const gpr instance = ctx->r[mips::a0];
    const gpr start = checked(parts_routine, ctx->r[mips::a1], 12), vector = checked(parts_routine, ctx->r[mips::a2], 12);
    // hit may be 0, so unlike the two vectors it is checked only once there is a contact to write.
    const gpr hit = ctx->r[mips::a3];
    const translated::support::Frame frame(rdram, ctx, CollisionData::parts_frame_size, parts_ra);
    ctx->r[mips::v0] = parts_contact(rdram, ctx, frame, instance, start, vector, hit) ? 1 : 0;
}
