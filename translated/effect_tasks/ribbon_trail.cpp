// The ribbon trail: a band of up to seven quads behind a point of another
// task's object (or of a named part of its model). It keeps its last eight
// points in a ring of s16 coordinates about a local origin that jumps along
// with the object, shrinks once its target has gone, fades after the
// fade-out message, and draws by pushing its own copy of the render-node
// template onto the frame's draw list.
#include <cmath>

#include "assets/assets.h"
#include "common/routine_support.h"
#include "effect_tasks/effect_tasks.h"
#include "heap/heap.h"
#include "level_objects/level_objects.h"
#include "math/math.h"
#include "records/assets.h"
#include "records/camera.h"
#include "records/math_records.h"
#include "records/game_tasks.h"
#include "records/object_state_record.h"
#include "sdk/sdk_routines.h"
#include "tasks/tasks.h"

using namespace translated::records;
namespace support = translated::support;
using mips::gpr;

namespace {

using R = RibbonState;
using K = RibbonTrailData;
using T = RibbonNodeTemplate;

constexpr const char* routine = "func_80064B88";
// Handles are compared as 16-bit values, so results of the list and player lookups are masked with
// 0xFFFF before they meet this constant.
constexpr std::uint32_t no_handle = 0xFFFF;

float lf(std::uint8_t* rdram, gpr a) { return support::load_float(rdram, a); }
void sf(std::uint8_t* rdram, gpr a, float v) { support::store_float(rdram, a, v); }
float image(std::uint8_t* rdram, std::uint32_t a) { return support::image_float(rdram, a); }
void set_u16(std::uint8_t* rdram, gpr a, std::uint32_t v) { mips::sh(rdram, a, v & 0xFFFF); }
std::int16_t s16(std::uint8_t* rdram, gpr a) { return static_cast<std::int16_t>(mips::load_u16(rdram, a)); }

struct Vec {
    float x, y, z;
    float operator[](int k) const { return k == 0 ? x : k == 1 ? y : z; }
};
Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec operator*(float s, Vec a) { return {s * a.x, s * a.y, s * a.z}; }
Vec cross(Vec a, Vec b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
Vec load_vec(std::uint8_t* rdram, gpr a) { return {lf(rdram, a), lf(rdram, a + 4), lf(rdram, a + 8)}; }
void store_vec(std::uint8_t* rdram, gpr a, Vec v) {
    sf(rdram, a, v.x);
    sf(rdram, a + 4, v.y);
    sf(rdram, a + 8, v.z);
}

// Callers pass the running number of a point, not a slot: the mask folds it into the eight slots.
// Point 10 lands in slot 2, over point 2. Since 65536 is a multiple of 8, the wrap of the 16-bit
// count does not disturb the slot order.
gpr entry(gpr D, std::uint32_t i) { return D + R::ring + R::entry_size * (i & 7); }
Vec edge(std::uint8_t* rdram, gpr e) {
    return {static_cast<float>(s16(rdram, e)), static_cast<float>(s16(rdram, e + 2)), static_cast<float>(s16(rdram, e + 4))};
}
// The fraction is cut towards zero and the low 16 bits are kept, so a coordinate outside the s16
// range would wrap to the far side. The re-basing in move() is what holds the values small.
void set_edge(std::uint8_t* rdram, gpr e, Vec v) {
    for (int k = 0; k < 3; ++k) set_u16(rdram, e + 2 * k, mips::trunc_w_s(v[k]));
}

// The handler's frame: sp+16 the visibility test's fifth argument, then the
// object's matrix, the attachment point, the side vector and the part's
// record, the sphere's centre.
constexpr std::int32_t frame_size = 0xC8, ra_slot = 0xC4;
constexpr std::int32_t matrix_slot = 0x18, point_slot = 0x48, side_slot = 0x58, part_slot = 0x68, centre_slot = 0x90,
                       cross_slot = 0xA0;

void end_self(std::uint8_t* rdram, RegisterContext* ctx, gpr record) {
    support::call(rdram, ctx, func_80036144, {mips::load_u16(rdram, record + GameTaskRecord::own)});
}

// Builds the trail's block from the creator's arguments. The ring stays empty here: count 0 tells
// move() to take the first point and the origin from the object itself.
void create(std::uint8_t* rdram, RegisterContext* ctx, gpr record, gpr argument) {
    const gpr A = support::checked(routine, argument, AttachedEffectArgs::size);
    const gpr D = support::call(rdram, ctx, func_800020C0, {R::size, 0});
    // Stored before the test, so a zero result is what the later messages find: they then do
    // nothing, and end() leaves the count of trails alone.
    mips::sw(rdram, record + GameTaskRecord::data, D);
    // No block, no trail: the task ends and the count of trails stays.
    if (!support::allocated(routine, D, R::size)) {
        end_self(rdram, ctx, record);
        return;
    }
    support::checked(routine, D, R::size);
    const std::uint32_t target = mips::load_u16(rdram, A + AttachedEffectArgs::target);
    std::uint32_t list = no_handle;
    bool gone = false;
    // With byte_a set the trail joins no list. step() then has no means of noticing the target's
    // end, and move() looks the object up by the stored target handle instead.
    if (mips::lbu(rdram, A + AttachedEffectArgs::byte_a) == 0) {
        list = mips::lo32(support::call(rdram, ctx, func_80037558, {0, target})) & 0xFFFF;
        // A target that has already ended (or no task at all) gives no list,
        // and such a trail would never notice the end: it counts as gone. A
        // live target whose slots are all taken keeps an unfollowing trail.
        gone = list == no_handle && (target == no_handle || support::call(rdram, ctx, func_8003750C, {target}) == 0);
    }
    set_u16(rdram, D + R::list, list);
    set_u16(rdram, D + R::target, target);
    support::call(rdram, ctx, func_80013944, {D + R::node, mips::addr(T::address), T::size});
    // These pointers are written over the copied template, so the copy has to come first. They tie
    // the node to this block: its mesh uses the ring itself as vertices, so writing a ring entry
    // moves the drawn band with no further copying.
    mips::sw(rdram, D + R::node + ModelNode::meshes, D + R::mesh);
    mips::sw(rdram, D + R::mesh + ModelMesh::geometry, D + R::group_record);
    mips::sw(rdram, D + R::mesh + ModelMesh::vertices, D + R::ring);
    mips::sw(rdram, D + R::group_record + PrimitiveGroup::first, D + R::primitive);

    const gpr colour_word = mips::lw(rdram, A + AttachedEffectArgs::word_b);
    if (colour_word != 0) {
        const gpr c = support::checked(routine, colour_word, 4);
        for (std::uint32_t b = 0; b < 4; ++b) mips::sb(rdram, D + R::colour + b, mips::lbu(rdram, c + b));
    } else {
        mips::sw(rdram, D + R::colour, K::default_colour);
    }
    const gpr colour = mips::lw(rdram, D + R::colour);
    // Each corner starts with the same four bytes. The fade relies on this for the fourth byte:
    // step() tests a single corner on behalf of the rest.
    for (std::uint32_t k = 0; k < T::segment_count; ++k) {
        for (std::uint32_t c = 0; c < 4; ++c) mips::sw(rdram, D + R::corner(k, c), colour);
    }
    mips::sb(rdram, D + R::pending, 0);
    mips::sb(rdram, D + R::gone, gone ? 1 : 0);
    mips::sb(rdram, D + R::fade, 0);
    // Here the pointer is kept, not the colours behind it. With byte_b set, draw() reads the table
    // again each time, so the creator's memory must outlive the trail and hold one four-byte
    // colour more than the segments drawn.
    mips::sw(rdram, D + R::colour_table, mips::lbu(rdram, A + AttachedEffectArgs::byte_b) != 0 ? colour_word : 0);
    set_u16(rdram, D + R::count, 0);
    set_u16(rdram, D + R::limit, K::start_limit);
    mips::sw(rdram, D + R::half_width, mips::lw(rdram, A + AttachedEffectArgs::width));
    // The sign of this word picks the attachment in move(): negative follows the object's own
    // matrix plus the offset, anything else a part of its model.
    mips::sw(rdram, D + R::group, mips::lw(rdram, A + AttachedEffectArgs::group));
    mips::sb(rdram, D + R::part, mips::lbu(rdram, A + AttachedEffectArgs::part));
    // Without an offset the point is the object's own: the heap's leftovers
    // would differ between runs.
    const gpr offset = mips::lw(rdram, A + AttachedEffectArgs::word_a);
    if (offset != 0) {
        const gpr o = support::checked(routine, offset, 12);
        for (std::uint32_t k = 0; k < 12; k += 4) mips::sw(rdram, D + R::offset + k, mips::lw(rdram, o + k));
    } else {
        for (std::uint32_t k = 0; k < 12; k += 4) mips::sw(rdram, D + R::offset + k, 0);
    }
    sf(rdram, D + R::time, 0.0f);
    // The spawners make a count below 1 into 1; a creator that does not
    // would make the rate infinite and the commits endless.
    const auto given = static_cast<std::int16_t>(mips::load_u16(rdram, A + AttachedEffectArgs::count));
    const std::int16_t n = given <= 0 ? std::int16_t{1} : given;
    // A larger count makes the trail's time run slower, so points lie further apart: with a count
    // of 4 a commit needs four times the elapsed time it needs with 1.
    sf(rdram, D + R::rate, image(rdram, K::rate_numerator) / static_cast<float>(n));
    support::call(rdram, ctx, func_80035A54, {mips::load_u16(rdram, mips::addr(ObjectListHeads::at(ObjectListHeads::particles))), record});
    // Raised last, after the early return for a missing block, so that it pairs with the decrement
    // in end().
    support::store(rdram, EffectSpawnerData::trail_count, support::load(rdram, EffectSpawnerData::trail_count) + 1);
}

void end(std::uint8_t* rdram, RegisterContext* ctx, gpr D) {
    if (D == 0) return;  // never made
    support::checked(routine, D, R::size);
    support::call(rdram, ctx, func_80036498, {mips::load_u16(rdram, D + R::list)});
    support::store(rdram, EffectSpawnerData::trail_count, support::load(rdram, EffectSpawnerData::trail_count) - 1);
}

// One update. A trail whose target is gone just shrinks; a living one gathers time and asks for a
// move, then fades if told to. The new points themselves are made in move(), when the draw message
// comes.
void step(std::uint8_t* rdram, RegisterContext* ctx, gpr record, gpr D, gpr argument) {
    const float dt = lf(rdram, support::checked(routine, argument, 4));
    const std::uint32_t list = mips::load_u16(rdram, D + R::list);
    bool gone = mips::lbu(rdram, D + R::gone) != 0;
    // The result is not written back to the gone byte, so a followed target is asked for again at
    // each update.
    if (!gone && list != no_handle) gone = (mips::lo32(support::call(rdram, ctx, func_800375E8, {list})) & 0xFFFF) == no_handle;
    if (gone) {
        // One segment fewer per update, whatever the elapsed time: a limit of 3 ends the task on
        // the third update. The return below skips time, pending and fade, so no new move is
        // requested and the band is eaten up from its oldest end.
        const std::uint32_t limit = (mips::load_u16(rdram, D + R::limit) - 1) & 0xFFFF;
        set_u16(rdram, D + R::limit, limit);
        if (limit == 0) end_self(rdram, ctx, record);
        return;
    }
    // Just a request. Several updates before one draw add up their time and are settled by a
    // single move.
    mips::sb(rdram, D + R::pending, 1);
    sf(rdram, D + R::time, lf(rdram, D + R::time) + dt * lf(rdram, D + R::rate));
    const std::uint32_t speed = mips::lbu(rdram, D + R::fade);
    if (speed == 0) return;
    const float fade = dt * static_cast<float>(2 * speed);
    // The corners share one fourth byte value, so the first speaks for the rest. Ending when the
    // fade reaches that value keeps the subtraction below from going under zero: a value of 10
    // with a fade of 10 ends the task, with a fade of 4 it becomes 6.
    if (!(fade < static_cast<float>(mips::lbu(rdram, D + R::corner(0, 0) + 3)))) {
        end_self(rdram, ctx, record);
        return;
    }
    const float two31 = image(rdram, K::two31);
    for (std::uint32_t k = 0; k < T::segment_count; ++k) {
        for (std::uint32_t c = 0; c < 4; ++c) {
            const gpr a = D + R::corner(k, c) + 3;
            // The fraction is dropped at each update, so slow fades run faster than the arithmetic
            // suggests: 10 less 0.5 is stored as 9.
            mips::sb(rdram, a, mips::trunc_u_s(static_cast<float>(mips::lbu(rdram, a)) - fade, two31) & 0xFF);
        }
    }
}

// Moves the trail by this update: the attachment point, re-basing, commits
// and the head entry.
void move(std::uint8_t* rdram, RegisterContext* ctx, const support::Frame& frame, gpr D) {
    const std::uint32_t list = mips::load_u16(rdram, D + R::list);
    std::uint32_t target = mips::load_u16(rdram, D + R::target);
    // The list gives the target's present handle. When it gives none, pending stays set and the
    // next draw asks again, whereas a missing object below clears the request.
    if (list != no_handle) {
        target = mips::lo32(support::call(rdram, ctx, func_800375E8, {list})) & 0xFFFF;
        if (target == no_handle) return;
    }
    const gpr obj = support::call(rdram, ctx, func_8003752C, {target});
    if (obj == 0) {
        mips::sb(rdram, D + R::pending, 0);
        return;
    }
    support::checked(routine, obj, 0x24);
    std::uint32_t count = mips::load_u16(rdram, D + R::count);
    // The first move puts the origin on the object. The node's matrix gets the same three numbers,
    // and must whenever the origin changes, because the ring holds offsets from it.
    if (count == 0) {
        store_vec(rdram, D + R::origin, load_vec(rdram, obj));
        const Vec o = load_vec(rdram, D + R::origin);
        support::call(rdram, ctx, func_800180B0, {D + R::node + ModelNode::matrix, support::float_gpr(o.x), support::float_gpr(o.y), support::float_gpr(o.z)});
    }
    Vec P, S;
    const auto group = static_cast<std::int32_t>(mips::lo32(mips::lw(rdram, D + R::group)));
    // Both branches deliver P, the attachment point in the world, and S, the direction across the
    // band, which is scaled to the half width further down.
    if (group < 0) {
        const gpr M = frame.slot(matrix_slot);
        support::call(rdram, ctx, func_800513B0, {M, obj, support::float_gpr(1.0f)});
        support::call(rdram, ctx, func_80013E38, {M, D + R::offset, frame.slot(point_slot)});
        P = load_vec(rdram, frame.slot(point_slot));
        const gpr viewer = support::checked(routine, mips::lw(rdram, mips::addr(AimPointData::current_viewer)), K::viewer_position + 12);
        const Vec V = P - load_vec(rdram, viewer + K::viewer_position);
        // The product is at right angles to both the object's forward axis and the line from the
        // viewer, so the band turns its broad side to the view.
        store_vec(rdram, frame.slot(cross_slot), cross(load_vec(rdram, obj + EffectBasisRecord::forward), V));
        support::call(rdram, ctx, func_80018918, {frame.slot(side_slot), frame.slot(cross_slot)});
        S = load_vec(rdram, frame.slot(side_slot));
        // The cross product changes sign as the viewer passes from one side to the other, which
        // would swap left and right between two points and twist the band. Forcing x to be zero or
        // negative keeps the sides steady: (0.8, 0.6, 0) becomes (-0.8, -0.6, 0).
        if (S.x > 0.0f) S = -1.0f * S;
    } else {
        const gpr record = support::checked(routine, support::call(rdram, ctx, func_8003750C, {target}), GameTaskRecord::size);
        const gpr instance = support::checked(routine, mips::lw(rdram, record + GameTaskRecord::instance), ModelInstance::head_size);
        const gpr out = frame.slot(part_slot);
        support::call(rdram, ctx, func_8004FDE0, {instance, 0, mips::lbu(rdram, D + R::part), D + R::group}, {out, 0, 0});
        P = load_vec(rdram, out);
        // No normalising follows in this branch, so the lengths of the part's two vectors carry
        // through into the band's width.
        S = cross(load_vec(rdram, out + 12), load_vec(rdram, out + 24));
    }
    Vec origin = load_vec(rdram, D + R::origin);
    Vec L = P - origin;
    // The constant is compared with a squared length. Without the jump, a far-travelling object
    // would push the ring's coordinates past 16 bits.
    if (L.x * L.x + L.y * L.y + L.z * L.z > image(rdram, K::rebase_distance)) {
        const Vec o = load_vec(rdram, obj);
        // The move of the origin in ring units. Taking it off each stored edge leaves the old
        // points where they were in the world: at a scale of 10, an origin that moves 30 along x
        // lowers each stored x by 300. It must be worked out before origin is overwritten.
        const Vec shift = image(rdram, K::rebase_scale) * (o - origin);
        L = P - o;
        origin = o;
        store_vec(rdram, D + R::origin, o);
        support::call(rdram, ctx, func_800180B0, {D + R::node + ModelNode::matrix, support::float_gpr(o.x), support::float_gpr(o.y), support::float_gpr(o.z)});
        for (std::uint32_t i = 0; i < R::entries; ++i) {
            for (std::uint32_t side : {R::left, R::right}) {
                const gpr e = entry(D, i) + side;
                set_edge(rdram, e, edge(rdram, e) - shift);
            }
        }
    }
    S = lf(rdram, D + R::half_width) * S;
    float t = lf(rdram, D + R::time);
    const float u = image(rdram, K::interval);
    if (count != 0) {
        if (t > u) {
            const gpr prev = entry(D, count - 1);
            // Read before the loop, because an eighth commit in one update writes over this very
            // slot.
            const Vec p0 = edge(rdram, prev + R::left), p1 = edge(rdram, prev + R::right);
            const float scale = image(rdram, K::commit_scale);
            const Vec d0 = scale * (L - S) - p0, d1 = scale * (L + S) - p1;
            // The count is 16 bits: past 65536 commits in one update it would
            // only wrap, and an infinite time would never end the loop.
            std::uint32_t k = 1;
            for (; k < 0x10000; ++k) {
                // Commits are spread evenly between the last point and the present one. With u = 1
                // and t = 2.5, k = 1 gives 0.4 and k = 2 gives 0.8 of the way; a third would need
                // t above 3, so the loop stops there.
                const float f = static_cast<float>(k) * u / t;
                set_edge(rdram, entry(D, count) + R::left, p0 + f * d0);
                set_edge(rdram, entry(D, count) + R::right, p1 + f * d1);
                count = (count + 1) & 0xFFFF;
                if (!(t - static_cast<float>(k + 1) * u > 0.0f)) break;
            }
            // After the break k is the number of points just committed. In the same example k is
            // 2, and t becomes interval_kept less 0.5: the time since the last commit is carried
            // on, not lost.
            t = t - (static_cast<float>(k + 1) * u - image(rdram, K::interval_kept));
        }
    } else {
        const float scale = image(rdram, K::first_scale);
        // The first point has no predecessor to interpolate from, so it is committed directly and
        // the time starts again from zero.
        set_edge(rdram, entry(D, 0) + R::left, scale * (L - S));
        set_edge(rdram, entry(D, 0) + R::right, scale * (L + S));
        count = 1;
        t = 0.0f;
    }
    set_u16(rdram, D + R::count, count);
    sf(rdram, D + R::time, t);
    // Leftover time means the object has moved on from the last commit. Its present place goes
    // into the next slot without raising count, so the band reaches the object and the next commit
    // overwrites the slot. draw() repeats this test on the stored time to know whether the slot
    // counts.
    if (t > 0.0f) {
        const float scale = image(rdram, K::head_scale);
        set_edge(rdram, entry(D, count) + R::left, scale * (L - S));
        set_edge(rdram, entry(D, count) + R::right, scale * (L + S));
    }
    // Cleared so that a second draw without an update between does not commit the same time twice.
    mips::sb(rdram, D + R::pending, 0);
}

// Picks the stretch of the ring to show, tests it for visibility, fills in the quads and links the
// node into the view's list. Any early return leaves the node unlinked, so nothing is drawn.
void draw(std::uint8_t* rdram, RegisterContext* ctx, const support::Frame& frame, gpr D, gpr argument) {
    const gpr context = support::checked(routine, argument, 4);
    const std::uint32_t N = mips::load_u16(rdram, D + R::count);
    const float t = lf(rdram, D + R::time);
    // A quad needs two points: two commits, or one commit and the provisional head.
    if (!(N > 1 || (N == 1 && t > 0.0f))) return;
    const std::uint32_t limit = mips::load_u16(rdram, D + R::limit);
    // Chooses the oldest point e0 and the newest point head. With N = 20 and a limit of 6,
    // leftover time gives seven segments from 13 to 20, and no leftover gives six from 13 to 19.
    // Both start at 13, so the tail does not jump when the provisional head comes or goes.
    std::uint32_t segments, e0, head, entries;
    if (t > 0.0f) {
        segments = std::min(N, limit + 1);
        head = N;
        e0 = N - segments;
        entries = std::min<std::uint32_t>(N, 8);
    } else {
        segments = std::min(N - 1, limit);
        e0 = limit < N - 1 ? N - 1 - limit : 0;
        head = N - 1;
        entries = std::min<std::uint32_t>(N, 7);
    }
    if (segments == 0) return;  // a limit of 0 ends the task before it draws
    const Vec h = edge(rdram, entry(D, head) + R::left), o = edge(rdram, entry(D, e0) + R::left);
    // This vector serves twice: it leads from the head towards the oldest point to place the
    // sphere's centre, and its length is the radius. The left edges of the two ends are what
    // enters; the points between them do not.
    const Vec dv = image(rdram, K::sphere_a) * (o - h);
    const Vec centre = load_vec(rdram, D + R::origin) + image(rdram, K::sphere_b) * h + dv;
    store_vec(rdram, frame.slot(centre_slot), centre);
    const float radius = std::sqrt(dv.x * dv.x + dv.y * dv.y + dv.z * dv.z);
    const gpr view = support::checked(routine, mips::lw(rdram, context + ViewDrawContext::view), 4);
    const gpr seen = support::call(rdram, ctx, func_8001780C, {view, 0, frame.slot(centre_slot), support::float_gpr(radius)}, {0});
    if (mips::lo32(seen) == 0) return;

    // Whole division, so the values fall from 4096 at the oldest end to the remainder at the head:
    // 4 segments end at exactly 0, while 7 segments step by 585 and end at 1. Neighbouring quads
    // share the value where they meet.
    const std::uint32_t step = 4096 / segments;
    mips::sw(rdram, D + R::group_record + PrimitiveGroup::count, segments);
    mips::sw(rdram, D + R::mesh + ModelMesh::vertex_count, 2 * (entries + 1));
    const gpr table = mips::lw(rdram, D + R::colour_table);
    if (table != 0) support::checked(routine, table, 4 * (segments + 1));
    for (std::uint32_t k = 0; k < segments; ++k) {
        // Each slot holds two vertices, 2i and 2i + 1. The second pair is written in reverse so
        // that the corners run round the quad instead of crossing it. The mask joins the ring's
        // ends: i = 7 gives j = 0 and the corners 14, 15, 1, 0.
        const std::uint32_t i = (e0 + k) & 7, j = (i + 1) & 7;
        const gpr s = D + R::segments + T::segment_stride * k;
        set_u16(rdram, s + 0x08, 2 * i);
        set_u16(rdram, s + 0x0A, 2 * i + 1);
        set_u16(rdram, s + 0x0C, 2 * j + 1);
        set_u16(rdram, s + 0x0E, 2 * j);
        const std::uint32_t start = 4096 - k * step, finish = 4096 - (k + 1) * step;
        set_u16(rdram, s + 0x12, start);
        set_u16(rdram, s + 0x16, start);
        set_u16(rdram, s + 0x1A, finish);
        set_u16(rdram, s + 0x1E, finish);
        if (table != 0) {
            for (std::uint32_t c = 0; c < 4; ++c) {
                // The table is counted from the oldest point drawn. Corners 0 and 1 take colour k
                // and corners 2 and 3 colour k + 1, so adjoining quads blend without a seam. Three
                // bytes are copied, since the fourth belongs to the fade.
                const gpr from = table + 4 * (k + (c < 2 ? 0 : 1));
                for (std::uint32_t b = 0; b < 3; ++b) mips::sb(rdram, D + R::corner(k, c) + b, mips::lbu(rdram, from + b));
            }
        }
    }
    const std::uint32_t target = mips::load_u16(rdram, D + R::target);
    const std::uint32_t player = mips::lo32(support::call(rdram, ctx, func_800613C4, {0})) & 0xFFFF;
    // A trail on the player's own task is left out while the camera flag or the view mode hides
    // it.
    if (target == player) {
        const std::uint32_t flags = mips::load_u16(rdram, mips::addr(ObjectStateRecord::at(0) + ObjectStateRecord::camera_flags));
        const gpr viewer = support::checked(routine, mips::lw(rdram, mips::addr(AimPointData::current_viewer)), K::view_mode + 2);
        if ((flags & K::hidden_flag) != 0 || mips::load_u16(rdram, viewer + K::view_mode) == K::hidden_view) return;
    }
    const gpr node = D + R::node;
    // Pushes the node on the front of a doubly linked list. The old root has to be read before it
    // is replaced, and an empty list has no node whose previous link needs setting.
    const gpr first = mips::lw(rdram, view + view_record::root);
    mips::sw(rdram, node + ModelNode::next, first);
    if (first != 0) mips::sw(rdram, support::checked(routine, first, ModelNode::size) + ModelNode::previous, node);
    mips::sw(rdram, view + view_record::root, node);
    mips::sw(rdram, node + ModelNode::previous, 0);
}

}  // namespace

// The task's message handler. Messages other than those tested below do nothing and still return
// 1.
[[gnu::noinline]] void func_80064B88(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue(routine);
    support::Frame frame(rdram, ctx, frame_size, ra_slot);
    const gpr record = support::checked(routine, ctx->r[mips::a0], GameTaskRecord::size);
    const std::uint32_t message = mips::lo32(ctx->r[mips::a1]) & 0xFFFF;
    const gpr argument = ctx->r[mips::a2];
    ctx->r[mips::v0] = 1;
    if (message == task_msg_create) {
        create(rdram, ctx, record, argument);
    } else if (message == task_msg_end || message == task_msg_step || message == task_msg_draw || message == EffectSpawnerData::fade_message) {
        const gpr D = mips::lw(rdram, record + GameTaskRecord::data);
        // The end message comes before the test for a block, because end() deals with a zero
        // pointer itself.
        if (message == task_msg_end) {
            end(rdram, ctx, D);
        } else if (D != 0) {
            support::checked(routine, D, R::size);
            if (message == task_msg_step) {
                step(rdram, ctx, record, D, argument);
            } else if (message == task_msg_draw) {
                // Moving first lets the band be drawn at the place the object has now, not where
                // it was at the update.
                if (mips::lbu(rdram, D + R::pending) != 0) move(rdram, ctx, frame, D);
                draw(rdram, ctx, frame, D, argument);
            } else {
                // This message just sets the speed; the fading itself, and the end of the task,
                // happen in step().
                mips::sb(rdram, D + R::fade, K::fade_speed);
            }
        }
    }
    // Set again because the routines called above may have left their own results in v0.
    ctx->r[mips::v0] = 1;
}
