// What a pursuing flyer sees ahead: a fan of rays against the terrain and
// the objects of the probe groups, measured into the probe grid that the
// avoidance chooser reads.
#include "mission_motion/mission_motion.h"

#include "assets/assets.h"
#include "collision/collision.h"
#include "common/routine_support.h"
#include "ground/ground.h"
#include "math/math.h"
#include "mission_motion/motion_support.h"
#include "records/camera.h"
#include "records/collision.h"
#include "records/game_tasks.h"
#include "records/ground.h"
#include "sdk/sdk_routines.h"
#include "tasks/tasks.h"

using mips::gpr;
using mips::lo32;
using namespace translated::records;
namespace support = translated::support;
using namespace translated::mission_motion;
using B = MissionObjectBlock;
using M = PursuitMotion;
using K = ProbeFanData;

namespace {

// Casts rays from a flyer's position and writes what they meet as byte distances into its probe
// grid. ovl0_func_800E3610 casts one ray: it tests the terrain first, shortens the segment to that
// hit, then has cast_group look for nearer objects, and returns the nearest distance with flags
// saying what was met. ovl0_func_800E8CB0 aims the rays: level terrain rays, a lower ray where a
// level one missed, then object rays limited by the cells so far. The order matters, because the
// estimators and the object rays both read cells written earlier.
constexpr const char* cast_routine = "ovl0_func_800E3610";
constexpr const char* fan_routine = "ovl0_func_800E8CB0";

void copy3(std::uint8_t* rdram, gpr to, gpr from) {
    for (std::uint32_t i = 0; i < 3; ++i) mips::sw(rdram, to + 4 * i, mips::lw(rdram, from + 4 * i));
}

// The objects of one probe group that the segment meets nearer than best:
// best lowered, the handle and the flag set. True when the stop distance is
// reached.
bool cast_group(std::uint8_t* rdram, RegisterContext* ctx, std::uint32_t group, std::uint32_t test, gpr origin,
                gpr segment, std::uint32_t own, gpr hit, gpr cursor, float stop, float& best, gpr handle_out,
                gpr flags_out) {
    // The group is a byte taken from the probe group list, so it is bounded before it selects a
    // list head.
    if (group >= ObjectListHeads::count) support::stop(cast_routine, "probe group outside the list heads", group);
    const gpr head = mips::lhu(rdram, mips::addr(ObjectListHeads::at(group)));
    std::uint32_t steps = 0;
    // Both calls work through the same cursor, and only the low 16 bits of their result are the
    // handle. A continue below still runs the step, so a skipped object does not stall the walk.
    for (std::uint32_t h = lo32(support::call(rdram, ctx, func_80036FF8, {head, cursor})) & 0xFFFF; h != no_task;
         h = lo32(support::call(rdram, ctx, func_800362C4, {cursor})) & 0xFFFF) {
        // The caller and the tasks listed after it are left to its own tests.
        if (h == own) break;
        // A sound list holds a slot at most once, so more steps than there are slots means the
        // links form a loop.
        if (++steps > GameTaskSlotTable::slot_count) support::stop(cast_routine, "probe group list loops at slot", h);
        const gpr record =
            support::checked(cast_routine, support::call(rdram, ctx, func_8003750C, {h}), GameTaskRecord::size);
        const gpr shape = mips::lw(rdram, record + GameTaskRecord::instance);
        if (shape == 0) continue;
        float d;
        // The parts test reports a hit by its result and leaves the distance in the hit slot; the
        // other test returns just a distance in f0, where zero or less counts as a miss.
        if (test == ProbeGroupList::parts_test) {
            if (support::call(rdram, ctx, func_8005F388, {shape, origin, segment, hit}) == 0) continue;
            d = lf(rdram, hit + CollisionHit::distance);
            // The negated comparison drops ties and NaN: with best at 40, a second object at 40 is
            // skipped and the first keeps the handle.
            if (!(d < best)) continue;
        } else {
            support::call(rdram, ctx, func_8005F5B8, {shape, origin, segment});
            d = mips::fpr_s(ctx, 0);
            if (!(0.0f < d && d < best)) continue;
        }
        best = d;
        mips::sh(rdram, handle_out, h);
        // Or-ed in, since the terrain bit may already be set by the caller's earlier test.
        mips::sb(rdram, flags_out, mips::lbu(rdram, flags_out) | RayCast::objects);
        if (best <= stop) return true;
    }
    // Also reached when the walk broke off at own; false sends the caller on to the next group.
    return false;
}

}  // namespace

// Returns in f0 the distance to the nearest thing met, or the full length when nothing was, so a
// caller has to read the flags to tell a hit from a miss. The handle ends as own for nothing met,
// no_task for terrain, or the object's handle. If an object lies in front of the terrain both flag
// bits are set, while distance_out and normal_out still describe the terrain.
void ovl0_func_800E3610(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue(cast_routine);
    const gpr origin = support::checked(cast_routine, ctx->r[mips::a0], 12);
    const gpr direction = support::checked(cast_routine, ctx->r[mips::a1], 12);
    const std::uint32_t own = lo32(ctx->r[mips::a2]) & 0xFFFF;
    const gpr handle_out = support::checked(cast_routine, ctx->r[mips::a3], 2);
    const float length = bits(support::stack_arg(rdram, ctx, 0));
    const float stop = bits(support::stack_arg(rdram, ctx, 1));
    const gpr distance_out = support::stack_arg(rdram, ctx, 2);
    const gpr normal_out = support::stack_arg(rdram, ctx, 3);
    const std::uint32_t tests = lo32(support::stack_arg(rdram, ctx, 4));
    const gpr flags_out = support::checked(cast_routine, support::stack_arg(rdram, ctx, 5), 1);
    mips::sh(rdram, handle_out, own);
    mips::sb(rdram, flags_out, 0);
    // A zero ray ends here with the handle as own and no flags, before any test sees an empty
    // segment.
    if (length == 0.0f) {
        mips::set_fpr_s(ctx, 0, 0.0f);
        return;
    }
    // The terrain test fills a GroundHit, the parts test a whole
    // CollisionHit, in the same slot.
    support::Frame frame(rdram, ctx, 0x70, 0x6C);
    const gpr segment = frame.slot(0x18);
    const gpr hit = frame.slot(0x28);
    const gpr cursor = frame.slot(0x50);
    for (std::uint32_t i = 0; i < 3; ++i) sf(rdram, segment + 4 * i, lf(rdram, direction + 4 * i) * length);
    float best = length;
    if ((tests & RayCast::terrain) != 0 &&
        support::call(rdram, ctx, func_8005D7A0, {origin, segment, mips::addr(CameraGlobals::terrain_query), hit}) != 0) {
        // The segment now ends at the terrain hit, so the object tests below do not look behind
        // the ground. This comes before ground_height, which is handed the same sample.
        for (std::uint32_t i = 0; i < 3; ++i)
            sf(rdram, segment + 4 * i, lf(rdram, hit + GroundHit::sample + 4 * i) - lf(rdram, origin + 4 * i));
        mips::sh(rdram, handle_out, no_task);
        ground_height(rdram, ctx, func_8005CBD0, lf(rdram, hit + GroundSample::x), lf(rdram, hit + GroundSample::z),
                      hit + GroundHit::sample);
        float d = lf(rdram, hit + GroundHit::distance);
        // The reported distance is raised to a floor; the shortened segment keeps the real hit
        // point.
        const float least = image(rdram, RayCast::least_terrain_distance);
        if (d <= least) d = least;
        // Read after ground_height has worked on the sample. normal_out has to be a valid address
        // whenever the terrain test is asked for; unlike distance_out, it has no zero case.
        copy3(rdram, support::checked(cast_routine, normal_out, 12), hit + GroundSample::normal);
        mips::sb(rdram, flags_out, mips::lbu(rdram, flags_out) | RayCast::terrain);
        if (distance_out != 0) sf(rdram, support::checked(cast_routine, distance_out, 4), d);
        best = d;
        // Terrain within the stop distance settles the ray, and the objects are not tested at all.
        if (best <= stop) {
            mips::set_fpr_s(ctx, 0, best);
            return;
        }
    }
    if ((tests & RayCast::objects) != 0) {
        const gpr list = mips::addr(ProbeGroupList::address);
        for (std::uint32_t i = 0;; ++i) {
            // The bound is checked before the entry is read, so the end mark has to lie within the
            // first most_entries entries.
            if (i == ProbeGroupList::most_entries)
                support::stop(cast_routine, "probe group list without its end at", lo32(list));
            const gpr entry = list + ProbeGroupList::entry_size * i;
            const std::uint32_t group = mips::lbu(rdram, entry + ProbeGroupList::group);
            if (group == ProbeGroupList::end) break;
            // best carries over from group to group, so a later group must beat the nearest hit of
            // the terrain and the groups before it.
            if (cast_group(rdram, ctx, group, mips::lbu(rdram, entry + ProbeGroupList::test), origin, segment, own, hit,
                           cursor, stop, best, handle_out, flags_out))
                break;
        }
    }
    mips::set_fpr_s(ctx, 0, best);
}

namespace {

// The fan's frame: the ray cast's ten words at sp+16, the body's frame and
// matrices, the rotations and directions, each terrain probe's outputs.
struct FanFrame {
    // The slots are packed: the body has 0x30 bytes before the matrix begins, so a larger
    // ObjectBody::size would let the copy run into it.
    static constexpr std::int32_t body = 0x38;     // ObjectBody::size bytes
    static constexpr std::int32_t matrix = 0x68;   // 4x3 floats
    static constexpr std::int32_t inverse = 0x98;
    static constexpr std::int32_t left = 0xC8;     // quaternions
    static constexpr std::int32_t right = 0xD8;
    static constexpr std::int32_t lower = 0xE8;
    static constexpr std::int32_t turn = 0xF8;
    static constexpr std::int32_t direction = 0x108;  // 3 floats
    static constexpr std::int32_t side = 0x118;       // 3 floats
    static constexpr std::int32_t local = 0x128;      // 3 floats
    // Three slots of 0x18 bytes fill 0x138 up to 0x180, exactly where object_handle starts; a
    // larger ProbeSlot or a fourth probe means moving everything after it.
    static constexpr std::int32_t probes = 0x138;     // 3 ProbeSlot
    static constexpr std::int32_t object_handle = 0x180;  // u16
    static constexpr std::int32_t object_flags = 0x184;   // u8
    static constexpr std::int32_t ra = 0x18C;
    static constexpr std::int32_t size = 0x190;
};
// The outputs of one terrain ray. They are kept per probe because the estimates run only after all
// the level rays are cast; a lower ray reuses the slot of the level ray that missed.
struct ProbeSlot {
    static constexpr std::uint32_t handle = 0x00;    // u16
    static constexpr std::uint32_t flags = 0x02;     // u8
    static constexpr std::uint32_t distance = 0x04;  // float
    static constexpr std::uint32_t normal = 0x08;    // 3 floats
    static constexpr std::uint32_t size = 0x18;
};

// What the fan's steps share. It holds the frame by reference, so it is valid only while that
// frame is open.
struct Fan {
    std::uint8_t* rdram;
    RegisterContext* ctx;
    const support::Frame& frame;
    gpr m, own;
    float length;

    gpr at(std::int32_t offset) const { return frame.slot(offset); }
    gpr grid(std::uint32_t cell) const { return m + M::probe_grid + cell; }
    // A distance as a cell value by the cell's scale.
    std::uint32_t cell_value(float x, std::uint32_t scale) const {
        // A distance equal to the length gives the scale itself and half the length gives half the
        // scale, truncated. Only the low 8 bits are kept, so 256 would become 0. The word after
        // the scale feeds the conversion, so the two have to stay adjacent.
        return mips::trunc_u_s(x * (image(rdram, scale) / length), image(rdram, scale + 4)) & 0xFF;
    }
    float cast(gpr direction, float ray_length, std::uint32_t tests, gpr handle, gpr distance, gpr normal,
               gpr flags) const {
        // The first four arguments go in registers and the other six are the stack words the cast
        // reads as 0 to 5. A stop distance of 0 keeps the search going past ordinary object hits
        // to the nearest one.
        support::call(rdram, ctx, ovl0_func_800E3610, {at(FanFrame::body) + ObjectBody::position, direction, own, handle},
                      {fb(ray_length), fb(0.0f), distance, normal, tests, flags});
        return mips::fpr_s(ctx, 0);
    }
    void rotation(gpr q, gpr axis, float angle) const { support::call(rdram, ctx, func_800184C0, {q, axis, fb(angle)}); }
    void turned(gpr q, gpr out) const {
        support::call(rdram, ctx, func_8001721C, {q, at(FanFrame::body) + ObjectBody::forward, out});
    }
    // The axis for pitching, built from the body's up and forward; it has to exist before any
    // rotation about it.
    void make_side() const {
        support::call(rdram, ctx, func_80013F98,
                      {at(FanFrame::side), at(FanFrame::body) + ObjectBody::up, at(FanFrame::body) + ObjectBody::forward});
    }
    // A terrain hit's normal in the body's frame, for the estimators.
    void estimate(GeneratedFunction* estimator, std::uint32_t probe, gpr slot) const {
        // The estimator reads the tilt from the normal's components, which mean something to it
        // only in the body's own axes. The distance is passed on as its raw word, since the
        // estimator takes the bits from an integer register.
        support::call(rdram, ctx, func_80013EF4, {at(FanFrame::inverse), slot + ProbeSlot::normal, at(FanFrame::local)});
        support::call(rdram, ctx, estimator,
                      {probe, at(FanFrame::local), mips::lw(rdram, slot + ProbeSlot::distance), m + M::probe_parameters});
    }
};

}  // namespace

// Refills the whole grid on each call from the block's current body, probe length and steps.
// Either half can be switched off by the object's flags; without terrain probes the object rays
// start from a clear grid.
void ovl0_func_800E8CB0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue(fan_routine);
    const gpr block = support::checked(fan_routine, ctx->r[mips::a0], B::size);
    const gpr own = mips::lhu(rdram, block + B::own_handle);
    support::Frame frame(rdram, ctx, FanFrame::size, FanFrame::ra);
    const gpr m = block + B::motion_block;
    const gpr body = support::checked(fan_routine, support::call(rdram, ctx, func_8003752C, {own}), ObjectBody::size);
    const Fan fan{rdram, ctx, frame, m, own, lf(rdram, m + M::probe_length)};
    const gpr F = frame.slot(FanFrame::body);
    // Everything below works on this copy; the body record itself is only read here. The copy goes
    // word by word, so the size has to be a multiple of 4.
    for (std::uint32_t i = 0; i < ObjectBody::size; i += 4) mips::sw(rdram, F + i, mips::lw(rdram, body + i));
    support::call(rdram, ctx, func_800513B0, {frame.slot(FanFrame::matrix), F, fb(1.0f)});
    support::call(rdram, ctx, func_8001700C, {frame.slot(FanFrame::inverse), frame.slot(FanFrame::matrix)});
    // This must come before any probe: the estimators take a clear cell as not measured and choose
    // between a plain distance and an average by it, and the object rays take their reach from the
    // cells.
    support::call(rdram, ctx, memset_guess, {m + M::probe_grid, ProbeGrid::clear, ProbeGrid::cells});
    const std::uint32_t flags = mips::lhu(rdram, block + B::object_flags);
    const float yaw_step = lf(rdram, m + M::probe_yaw_step);
    const float pitch_step = lf(rdram, m + M::probe_pitch_step);
    const gpr up = F + ObjectBody::up;
    const gpr direction = frame.slot(FanFrame::direction);
    // The side axis and the lowering rotation are made only when first needed, at most once.
    bool side_made = false;

    if ((flags & ObjectFlags::no_terrain_probes) == 0) {
        // The ahead probe has no turn, so entry 0 is never used as an address; both loops treat s
        // == 0 apart. The left and right rotations stay in their slots for the lower rays.
        const gpr turns[3] = {0, frame.slot(FanFrame::left), frame.slot(FanFrame::right)};
        for (std::uint32_t s = 0; s < 3; ++s) {
            const gpr slot = frame.slot(FanFrame::probes + ProbeSlot::size * s);
            if (s == 0) {
                copy3(rdram, direction, F + ObjectBody::forward);
            } else {
                fan.rotation(turns[s], up, yaw_step * image(rdram, K::terrain[s].yaw_multiple));
                fan.turned(turns[s], direction);
            }
            const float d = fan.cast(direction, fan.length, RayCast::terrain, slot + ProbeSlot::handle,
                                     slot + ProbeSlot::distance, slot + ProbeSlot::normal, slot + ProbeSlot::flags);
            // All three measured cells are stored before any estimate runs. With ahead and left
            // both hit, the estimator then finds cell 4 measured and fills cell 7 with the average
            // of 4 and 10; estimating inside this loop would find 4 still clear.
            if ((mips::lbu(rdram, slot + ProbeSlot::flags) & RayCast::terrain) != 0)
                mips::sb(rdram, fan.grid(K::terrain[s].cell), fan.cell_value(d, K::terrain[s].cell_scale));
        }
        // Ahead goes first here too: its estimate, even from a lower ray, fills the centre cell,
        // and the side estimates that follow then average with it.
        for (std::uint32_t s = 0; s < 3; ++s) {
            const gpr slot = frame.slot(FanFrame::probes + ProbeSlot::size * s);
            if ((mips::lbu(rdram, slot + ProbeSlot::flags) & RayCast::terrain) != 0) {
                fan.estimate(ovl0_func_800E78B4, s, slot);
                continue;
            }
            const gpr lower = frame.slot(FanFrame::lower);
            if (!side_made) {
                fan.make_side();
                fan.rotation(lower, frame.slot(FanFrame::side), -pitch_step);
                side_made = true;
            }
            if (s == 0) {
                fan.turned(lower, direction);
            } else {
                // Joins the probe's yaw from the first loop with the shared lowering, so the ray
                // looks down along the same heading as the level ray that missed.
                support::call(rdram, ctx, func_8001853C, {turns[s], lower, frame.slot(FanFrame::turn)});
                fan.turned(frame.slot(FanFrame::turn), direction);
            }
            // This cast resets the slot's flags and on a hit replaces its distance and normal, so
            // the estimate below works from the lower hit.
            const float d = fan.cast(direction, fan.length, RayCast::terrain, slot + ProbeSlot::handle,
                                     slot + ProbeSlot::distance, slot + ProbeSlot::normal, slot + ProbeSlot::flags);
            if ((mips::lbu(rdram, slot + ProbeSlot::flags) & RayCast::terrain) != 0) {
                // Stored before the estimate, which may read it: for the left probe with the
                // centre measured, cell 8 becomes the average of cells 11 and 5, and 5 is the one
                // written here.
                mips::sb(rdram, fan.grid(K::lower_cells[s]), fan.cell_value(d, K::lower_cell_scale));
                fan.estimate(ovl0_func_800E84D4, s, slot);
            }
        }
    }

    if ((flags & ObjectFlags::no_object_probes) == 0) {
        // Needed when the terrain probes were off or every level ray hit; the two pitched object
        // rays turn about this axis.
        if (!side_made) fan.make_side();
        const gpr turn = frame.slot(FanFrame::turn);
        const gpr handle = frame.slot(FanFrame::object_handle);
        const gpr hit_flags = frame.slot(FanFrame::object_flags);
        // Probe 0 looks ahead, 1 and 2 pitch by one step either way, and 3 and 4 yaw by their
        // multiple of the yaw step.
        for (std::uint32_t p = 0; p < 5; ++p) {
            const ProbeFanData::Probe& probe = K::objects[p];
            if (p == 0) {
                copy3(rdram, direction, F + ObjectBody::forward);
            } else if (p < 3) {
                fan.rotation(turn, frame.slot(FanFrame::side), p == 1 ? pitch_step : -pitch_step);
                fan.turned(turn, direction);
            } else {
                fan.rotation(turn, up, yaw_step * image(rdram, probe.yaw_multiple));
                fan.turned(turn, direction);
            }
            // As far as the terrain lets it see.
            const float reach =
                mips::cvt_s_w(mips::lbu(rdram, fan.grid(probe.cell))) * (fan.length / image(rdram, probe.cell_scale));
            // The reach undoes cell_value: a cell at half the scale gives half the length. A cell
            // of 0 gives a zero ray, which returns with no flags and leaves the cell alone. The
            // distance and normal outputs can be 0 because only the terrain test writes them.
            const float d = fan.cast(direction, reach, RayCast::objects, handle, 0, 0, hit_flags);
            const bool met = (mips::lbu(rdram, hit_flags) & RayCast::objects) != 0;
            if (met) mips::sb(rdram, fan.grid(probe.cell), fan.cell_value(d, probe.cell_scale));
            // The flag decides, not the handle, because a ray that met nothing leaves the object's
            // own handle there. With object probes off, this field keeps its previous value.
            if (p == 0) mips::sh(rdram, m + M::ahead_handle, met ? mips::lhu(rdram, handle) : no_task);
        }
    }
}
