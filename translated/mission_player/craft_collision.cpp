// The craft's frame against the world: the movement its velocity makes this
// frame, tested from six points against the mission's objects and the
// terrain; the earliest contact turns it away, lets it slide or crashes it,
// up to five times a frame; then the height limit, and the object struck told.
#include "mission_player/mission_player.h"
#include "mission_player/mission_floats.h"

#include <cmath>

#include "assets/assets.h"
#include "collision/collision.h"
#include "common/routine_support.h"
#include "ground/ground.h"
#include "level_objects/level_objects.h"
#include "math/math.h"
#include "mission_kinds/mission_kinds.h"
#include "records/addresses.h"
#include "records/assets.h"
#include "records/camera.h"
#include "records/collision.h"
#include "records/craft_collision.h"
#include "records/game_tasks.h"
#include "records/ground.h"
#include "records/mission_motion.h"
#include "records/object_state_record.h"
#include "records/shots.h"
#include "tasks/tasks.h"

using mips::addr;
using mips::gpr;
using namespace translated::records;
namespace support = translated::support;
using namespace translated::mission_player;
using K = CraftCollisionData;
using C = CraftContact;

namespace {

using S = ObjectStateRecord;
// Names this routine in the address checks and stops below, so a stop can be traced back to it.
constexpr const char* routine = "ovl0_func_800F0AD0";
// Offsets from the start of the state record, as in_state gives them. They are added directly to
// s_, and field() and set_field() expect offsets of this form.
constexpr std::uint32_t position = S::in_state(S::position), forward = S::in_state(S::forward), up = S::in_state(S::up);
constexpr std::uint32_t velocity = S::in_state(S::velocity), speed = S::in_state(S::speed);
constexpr std::uint32_t craft_class = S::in_state(S::camera_set), own_task = S::in_state(S::owner_task);
constexpr std::uint32_t object_index = S::in_state(S::object_index), matrix = S::in_state(S::matrix);
constexpr std::uint32_t yaw_step = S::in_state(S::attitude_step), pitch_step = S::in_state(S::attitude_step) + 4;
constexpr std::uint32_t state_size = S::in_state(S::size);
// Point 0 is the craft's own position and points 1 to part_count are the model parts, so a loop
// over points runs from 0 to part_count.
constexpr std::uint32_t points = 1 + K::part_count;

// The frame: the callees' stack words, the movement, the walk's cursor, the
// three message records, the named points, the pass's contacts, the turn's
// matrix and quaternion, and the height limit's vectors.
constexpr std::int32_t movement_slot = 0x20, cursor_slot = 0x30, query_slot = 0x38, touch_slot = 0x40;
constexpr std::int32_t hit_slot = 0x44, parts_slot = 0x50;
// A pass can fill up to 2 * points records, because object_contacts and terrain_contacts each add
// at most one per point. C::per_pass has to cover that, or the last records run into the turn's
// matrix.
constexpr std::int32_t contacts_slot = parts_slot + K::part_count * OrientationFrame::size;
constexpr std::int32_t turn_slot = contacts_slot + C::per_pass * C::size;
constexpr std::int32_t quaternion_slot = turn_slot + 48, axis_slot = quaternion_slot + 16;
constexpr std::int32_t direction_slot = axis_slot + 12, sample_slot = direction_slot + 12;
constexpr std::int32_t chosen_slot = sample_slot + GroundSample::size;
// The added 4 makes room for the return address and the 7 rounds up to a multiple of 8. If the
// chosen record ended at 496, the frame would be (496 + 11) / 8 * 8 = 504 bytes with the return
// address at 500.
constexpr std::int32_t frame_size = (chosen_slot + C::size + 4 + 7) / 8 * 8, ra_slot = frame_size - 4;
// The slots up to parts_slot are fixed numbers, so a record that grows would overlap its neighbour
// unnoticed without these checks. The later slots are worked out from the sizes and move by
// themselves.
static_assert(query_slot + ShotQuery::size <= touch_slot && touch_slot + CraftTouch::size <= hit_slot);
static_assert(hit_slot + HitRecord::size <= parts_slot && frame_size % 8 == 0);

// Carries a float's bits in a general register, the form the argument lists of support::call take.
gpr fb(float f) { return support::float_gpr(f); }

// The axis of the turn a contact asks for. With none, apply_turn rebuilds the matrix and reads it
// back without turning it.
enum class Axis { none, x, y };

// One craft's step for one frame. resolve() only notes a turn in axis_ and angle_, and
// apply_turn() carries it out, so the two must run in that order within a pass. The movement and
// the contacts live in the stack frame, where the called routines can reach them.
class CollisionStep {
public:
    CollisionStep(std::uint8_t* rdram, RegisterContext* ctx, const support::Frame& frame, gpr s, float dt, gpr rate_a,
                  gpr rate_b, gpr class_out)
        : rdram_(rdram), ctx_(ctx), frame_(frame), s_(s), dt_(dt), rate_a_(rate_a), rate_b_(rate_b), class_out_(class_out) {}
    std::uint32_t run();

private:
    float field(std::uint32_t f) const { return f32(rdram_, s_ + f); }
    void set_field(std::uint32_t f, float v) const { set_f32(rdram_, s_ + f, v); }
    float c(std::uint32_t a) const { return image(rdram_, a); }
    gpr slot(std::int32_t offset) const { return frame_.slot(offset); }
    gpr movement() const { return slot(movement_slot); }
    // The result comes back in float register 0 and has to be read before another call overwrites
    // it.
    float dot(gpr u, gpr v) const {
        support::call(rdram_, ctx_, func_80018960, {u, v});
        return mips::fpr_s(ctx_, 0);
    }
    gpr contact(std::uint32_t n) const { return slot(contacts_slot) + C::size * n; }
    // Part points are whole orientation frames laid end to end, so point(3) lies 2 *
    // OrientationFrame::size into the parts slot. Point 0 is the state record's own frame, so a
    // write through it would move the craft.
    gpr point(std::uint32_t p) const {
        return p == 0 ? s_ + position : slot(parts_slot) + OrientationFrame::size * (p - 1);
    }
    // Velocity times the frame's time, kept in a slot that the contact tests and the height limit
    // read. It goes stale when the velocity changes, which is why run() calls it again after each
    // turn.
    void set_movement() const {
        const V3 v = load3(rdram_, s_ + velocity);
        store3(rdram_, movement(), {dt_ * v.x, dt_ * v.y, dt_ * v.z});
    }
    // Points the velocity along the forward direction at the stored speed. Any sideways part the
    // velocity had is dropped, and the speed field itself does not change.
    void velocity_from_speed() const {
        const V3 f = load3(rdram_, s_ + forward);
        const float v = field(speed);
        store3(rdram_, s_ + velocity, {f.x * v, f.y * v, f.z * v});
    }
    void place_points() const;
    std::uint32_t object_contacts() const;
    std::uint32_t terrain_contacts(std::uint32_t n) const;
    bool resolve(gpr chosen);
    void slide(gpr chosen, std::uint32_t p, float a, float b);
    // Only records the turn; the matrix changes later, in apply_turn().
    void turn(Axis axis, float angle) {
        axis_ = axis;
        angle_ = angle;
    }
    // A rate moved by delta and the step input cleared when it pushes the
    // way given (positive or negative) into the surface.
    void rate(gpr at, float delta) const { set_f32(rdram_, at, f32(rdram_, at) + delta); }
    // The comparison is strict and one-sided: with positive set, a step of 0.02 becomes 0 while
    // -0.02 stays, so the pilot can still steer away from the surface.
    void clear_if(std::uint32_t input, bool positive) const {
        const float v = field(input);
        if (positive ? v > 0.0f : v < 0.0f) set_field(input, 0.0f);
    }
    void apply_turn() const;
    void height_limit() const;
    void report(gpr chosen, std::uint32_t result) const;

    std::uint8_t* rdram_;
    RegisterContext* ctx_;
    // Held by reference, so the frame must outlive this object; the entry routine keeps both
    // within one call.
    const support::Frame& frame_;
    gpr s_;
    float dt_;
    // Addresses in the caller's memory. The two rates are adjusted in place by each resolved
    // contact, so their changes add up over the passes, while class_out_ is written only when a
    // contact was found.
    gpr rate_a_, rate_b_, class_out_;
    // Set back to none at the start of each resolve(), so that a turn from one pass cannot be
    // applied again in the next.
    Axis axis_ = Axis::none;
    float angle_ = 0.0f;
};

// Points 1..5 at the craft's named parts; a part the model lacks tests
// from the craft's own frame. In the cockpit view the nose point moves
// along its up direction for the classes whose cockpit sits there.
void CollisionStep::place_points() const {
    const gpr instance = mips::sx32(mips::lw(rdram_, s_ + S::in_state(S::model_instance)));
    for (std::uint32_t k = 0; k < K::part_count; ++k) {
        const gpr at = point(k + 1);
        // The craft's own frame is copied in before the part is looked up, so the point holds
        // usable values even when the lookup leaves it alone.
        for (std::uint32_t w = 0; w < OrientationFrame::size; w += 4) mips::sw(rdram_, at + w, mips::lw(rdram_, s_ + position + w));
        mips::sw(rdram_, slot(16), 0);
        mips::sw(rdram_, slot(20), 0);
        support::call(rdram_, ctx_, func_8004FBC4, {instance, mips::sx32(support::load(rdram_, K::part_names + 4 * k)), 0, at},
                      {0, 0});
    }
    const gpr camera = mips::sx32(support::load(rdram_, CameraViewRecord::at(0) + CameraViewRecord::current_camera));
    // Without a current camera the view cannot be the cockpit, so the points stay as placed.
    if (camera == 0) return;
    if (mips::lhu(rdram_, support::checked(routine, camera, CameraRecord::mode + 2) + CameraRecord::mode) != CameraRecord::mode_cockpit)
        return;
    const std::uint32_t kind = mips::lhu(rdram_, s_ + craft_class);
    if (kind != 0 && kind != 3) return;
    const float shift = c(kind == 0 ? K::cockpit_shift_0 : K::cockpit_shift_3);
    // Only the last part point is shifted. place_points() writes the points afresh each pass, so
    // the shift does not build up over the passes.
    const gpr p5 = point(K::part_count);
    const V3 p = load3(rdram_, p5 + OrientationFrame::position), u = load3(rdram_, p5 + OrientationFrame::up);
    store3(rdram_, p5 + OrientationFrame::position, {p.x + u.x * shift, p.y + u.y * shift, p.z + u.z * shift});
}

// Per point, the first object of the listed lists that the movement meets:
// an object that answers the query with untested_answer or more, the
// craft's own task and a task without an instance are passed by.
std::uint32_t CollisionStep::object_contacts() const {
    // The craft is left out by comparing its handle; otherwise it could meet its own model at zero
    // distance.
    const std::uint32_t own = mips::lhu(rdram_, s_ + own_task);
    const gpr cursor = slot(cursor_slot), query = slot(query_slot);
    std::uint32_t n = 0;
    for (std::uint32_t p = 0; p < points; ++p) {
        bool found = false;
        // The table holds halfword list numbers ended by no_task, and the walk begins again at its
        // start for each point. The first object met in list order is taken, even if a later one
        // lies nearer.
        for (std::uint32_t t = K::test_lists; !found; t += 2) {
            const std::uint32_t list = mips::lhu(rdram_, addr(t));
            if (list == no_task) break;
            // The list number is used as an index into the list heads, so a bad one stops here
            // instead of reading some other value as a task handle.
            if (list >= ObjectListHeads::count) support::stop(routine, "a test list past the list heads:", list);
            const std::uint32_t head = mips::lhu(rdram_, addr(ObjectListHeads::at(list)));
            if (head == no_task) continue;
            std::uint32_t steps = 0;
            for (std::uint32_t h = mips::lo32(support::call(rdram_, ctx_, func_80036FF8, {head, cursor})) & 0xFFFF; h != no_task;
                 h = mips::lo32(support::call(rdram_, ctx_, func_800362C4, {cursor})) & 0xFFFF) {
                // A list cannot hold more tasks than there are slots, so a higher count means that
                // its links form a loop, which would otherwise hang the frame.
                if (++steps > GameTaskSlotTable::slot_count) support::stop(routine, "a test list loops at slot", h);
                if (h == own) continue;
                const gpr record = support::call(rdram_, ctx_, func_8003750C, {h});
                if (record == 0) continue;
                const gpr instance = mips::lw(rdram_, support::checked(routine, record, GameTaskRecord::size) + GameTaskRecord::instance);
                if (instance == 0) continue;
                // The one query record serves each object in turn. It is reset before each message
                // so that an answer left by the previous object is not taken for this one's.
                mips::sh(rdram_, query + ShotQuery::asker, no_task);
                mips::sh(rdram_, query + ShotQuery::answer, no_task);
                support::call(rdram_, ctx_, func_80035CAC, {h, task_msg_query, query});
                // The halfword is compared as a signed number, so a stored 0xFFFF counts as -1 and
                // not as 65535.
                if (static_cast<std::int16_t>(mips::lhu(rdram_, query + ShotQuery::answer)) >= static_cast<std::int32_t>(K::untested_answer))
                    continue;
                // The test writes straight into the next unused record. Since n moves on only
                // after a hit, a miss leaves nothing behind that counts.
                const gpr r = contact(n);
                if (support::call(rdram_, ctx_, func_8005F388, {instance, point(p), movement(), r + C::hit}) == 0) continue;
                mips::sb(rdram_, r + C::contact_class, C::object);
                mips::sb(rdram_, r + C::point, p);
                mips::sh(rdram_, r + C::handle, h);
                ++n;
                // The break leaves only the walk of this list; found also ends the loop over the
                // lists, which keeps it to one object per point.
                found = true;
                break;
            }
        }
    }
    return n;
}

// Appends after the n object contacts already there and returns the new total, so it has to run
// second and be handed their count. A point can appear twice, once for an object and once for the
// terrain.
std::uint32_t CollisionStep::terrain_contacts(std::uint32_t n) const {
    for (std::uint32_t p = 0; p < points; ++p) {
        const gpr r = contact(n);
        if (support::call(rdram_, ctx_, func_8005D7A0, {point(p), movement(), addr(CameraGlobals::terrain_query), r + C::hit}) == 0)
            continue;
        mips::sb(rdram_, r + C::contact_class, C::terrain);
        mips::sb(rdram_, r + C::point, p);
        mips::sh(rdram_, r + C::handle, no_task);
        ++n;
    }
    return n;
}

// Along the surface: the nose point on it and, when the craft meets it
// nearly head on, both directions turned towards it; then the nose up.
void CollisionStep::slide(gpr chosen, std::uint32_t p, float a, float b) {
    // Only the craft's own point is the origin of its frame, so only that one can be copied into
    // position. For a part point the craft stays where it is and just the turn below applies.
    if (p == 0) {
        store3(rdram_, s_ + position, load3(rdram_, chosen + C::position));
        if (b < c(K::slide_align)) {
            const gpr axis = slot(axis_slot), q = slot(quaternion_slot);
            // The axis is worked out from the up direction and the surface normal, before up is
            // overwritten below.
            support::call(rdram_, ctx_, func_80013F98, {axis, s_ + up, chosen + C::normal});
            support::call(rdram_, ctx_, func_800183D4, {q, axis, fb((a - b) * c(K::slide_align_scale))});
            // Forward and up are turned by the same quaternion, which keeps the angle between
            // them; turning just one would skew the craft's frame.
            support::call(rdram_, ctx_, func_8001721C, {q, s_ + forward, s_ + forward});
            support::call(rdram_, ctx_, func_8001721C, {q, s_ + up, s_ + up});
        }
    }
    // Reached for each slide, whatever the point. The same amount goes into the turn and the
    // caller's rate, both negative, and a positive pitch step is cleared so that it does not work
    // against them.
    const float t = dt_ * c(K::slide_turn);
    turn(Axis::x, -t);
    rate(rate_a_, -t);
    clear_if(pitch_step, true);
}

// The chosen contact's response by its point; true on a crash.
bool CollisionStep::resolve(gpr chosen) {
    // Read from the copied record, which stays valid although the contact records are written
    // again in the next pass.
    const std::uint32_t cls = mips::lbu(rdram_, chosen + C::contact_class), p = mips::lbu(rdram_, chosen + C::point);
    const bool terrain = cls == C::terrain;
    axis_ = Axis::none;
    switch (p) {
    case 1:
        // The angles are passed as zeros because slide() reads them only for point 0. The comma
        // runs slide() and then returns false, meaning no crash.
        if (terrain) return slide(chosen, p, 0.0f, 0.0f), false;
        turn(Axis::x, dt_ * c(K::turn_1));
        rate(rate_a_, dt_ * c(K::rate_1));
        clear_if(pitch_step, false);
        return false;
    case 2:
        if (terrain) return slide(chosen, p, 0.0f, 0.0f), false;
        // The mirror of point 1: the turn and the rate go the other way and the opposite pitch
        // input is cleared. Both amounts come from turn_2, where point 1 has a separate rate
        // constant.
        turn(Axis::x, -(dt_ * c(K::turn_2)));
        rate(rate_a_, -(dt_ * c(K::turn_2)));
        clear_if(pitch_step, true);
        return false;
    case 3:
        // Points 3 and 4 turn about y and treat objects and terrain alike. Here the turn and the
        // rate get opposite signs from one constant; point 4 adds two constants as stored, so its
        // directions rest on their signs.
        turn(Axis::y, dt_ * c(K::turn_3));
        rate(rate_b_, -(dt_ * c(K::turn_3)));
        clear_if(yaw_step, true);
        return false;
    case 4:
        turn(Axis::y, dt_ * c(K::turn_4));
        rate(rate_b_, dt_ * c(K::rate_4));
        clear_if(yaw_step, false);
        return false;
    // Point 0 and the last part point go on to the angle tests below.
    default:
        break;
    }
    // Angles of the surface normal against the up direction (a) and the forward direction (b),
    // brought by angle_scale to the unit the limits below are stored in.
    const float a = c(K::angle_scale) * support::call_float(rdram_, ctx_, func_80016CE0, dot(s_ + up, chosen + C::normal));
    const float b = c(K::angle_scale) * support::call_float(rdram_, ctx_, func_80017DE4, dot(s_ + forward, chosen + C::normal));
    // The limit is stored as a double, so a is widened for the comparison rather than the limit
    // being rounded to a float.
    const bool level = std::fabs(mips::cvt_d_s(a)) < support::image_double(rdram_, K::level_limit);
    if (level && b < c(K::head_on)) {
        // Terrain met this way is a crash whatever the measure. An object met below crash_measure
        // falls through to the steep and shallow turns at the end.
        if (terrain || f32(rdram_, chosen + C::measure) >= c(K::crash_measure)) {
            store3(rdram_, s_ + position, load3(rdram_, chosen + C::position));
            // Velocity and speed are both cleared, because velocity_from_speed() would otherwise
            // bring the old motion back from the speed.
            store3(rdram_, s_ + velocity, {0.0f, 0.0f, 0.0f});
            set_field(speed, 0.0f);
            return true;
        }
    } else if (level) {
        // No turn, rate change or new position here, yet run() still counts the pass as a contact
        // and points the velocity along forward.
        return false;
    }
    if (terrain) return slide(chosen, p, a, b), false;
    // An angle exactly equal to the limit takes the shallow branch.
    if (b > c(K::steep)) {
        turn(Axis::x, dt_ * c(K::steep_turn));
        rate(rate_a_, dt_ * c(K::steep_rate));
        clear_if(pitch_step, false);
    } else {
        turn(Axis::x, -(dt_ * c(K::shallow_turn)));
        rate(rate_a_, -(dt_ * c(K::shallow_turn)));
        clear_if(pitch_step, true);
    }
    return false;
}

// The state record's matrix from the craft's frame (the slide may have moved
// both), turned in the craft's own axes, and the frame read back from it.
void CollisionStep::apply_turn() const {
    // slide() changes the position and the directions but not the matrix, so the matrix has to be
    // rebuilt before the turn is multiplied in.
    support::call(rdram_, ctx_, func_800513B0, {s_ + matrix, s_ + position, fb(1.0f)});
    if (axis_ != Axis::none) {
        const gpr r = slot(turn_slot);
        support::call(rdram_, ctx_, axis_ == Axis::x ? func_80018128 : func_800181B4, {r, fb(angle_)});
        support::call(rdram_, ctx_, func_80013C14, {s_ + matrix, r, s_ + matrix});
    }
    // velocity_from_speed() reads forward from the frame, so without this step the velocity would
    // still follow the direction from before the turn.
    support::call(rdram_, ctx_, func_80051578, {s_ + position, s_ + matrix});
}

// Above the higher of the ground and the play area's limit, the craft is set
// on that surface, a margin along its normal, and turned along it.
void CollisionStep::height_limit() const {
    // The test looks at where the movement would take the craft, not at where it stands.
    const V3 p = load3(rdram_, s_ + position), d = load3(rdram_, movement());
    const V3 moved{p.x + d.x, p.y + d.y, p.z + d.z};
    const gpr sample = slot(sample_slot);
    // By the MIPS calling convention the first two floats travel in registers 12 and 14. The two
    // zeros below fill the general registers they displace, which puts the pointers in the third
    // and fourth.
    mips::set_fpr_s(ctx_, 12, moved.x);
    mips::set_fpr_s(ctx_, 14, moved.z);
    support::set_args(ctx_, {0, 0, addr(CameraGlobals::terrain_query), sample});
    func_8005C7E0(rdram_, ctx_);
    // Both heights come back in float register 0, so the ground has to be saved before the second
    // call. With ground 120 and low 300, the limit is 300.
    const float ground = mips::fpr_s(ctx_, 0);
    ovl0_func_800A5878(rdram_, ctx_);
    const float low = mips::fpr_s(ctx_, 0);
    const float limit = ground > low ? ground : low;
    // Written as a negated comparison so that a height that is not a number also leaves the craft
    // alone.
    if (!(moved.y > limit)) return;
    const gpr normal = sample + GroundSample::normal;
    // The normal comes from the ground sample in both cases, even when the play area's limit is
    // the higher one.
    const V3 n = load3(rdram_, normal);
    const float margin = c(K::limit_offset);
    // x and z start from the moved position and y from the limit. With a normal of (0, 1, 0), the
    // craft ends exactly margin below the limit at the moved x and z.
    store3(rdram_, s_ + position, {moved.x - n.x * margin, limit - n.y * margin, moved.z - n.z * margin});
    // A craft that does not move has no direction to turn from: its
    // directions stay as they are rather than becoming NaN for good.
    if (d.x != 0.0f || d.y != 0.0f || d.z != 0.0f) {
        const gpr direction = slot(direction_slot), axis = slot(axis_slot), q = slot(quaternion_slot);
        // The direction is worked on in a copy, so the movement slot keeps its length.
        store3(rdram_, direction, d);
        support::call(rdram_, ctx_, func_800188D0, {direction});
        const float angle = support::call_float(rdram_, ctx_, func_80017DE4, dot(direction, normal));
        support::call(rdram_, ctx_, func_80013F98, {axis, direction, normal});
        support::call(rdram_, ctx_, func_800183D4, {q, axis, fb(c(K::limit_turn) * angle)});
        support::call(rdram_, ctx_, func_8001721C, {q, s_ + forward, s_ + forward});
        support::call(rdram_, ctx_, func_8001721C, {q, s_ + up, s_ + up});
    }
    velocity_from_speed();
}

// The contact's class to the caller and, for an object, the touch and then,
// unless the object took it, the strike.
void CollisionStep::report(gpr chosen, std::uint32_t result) const {
    const std::uint32_t cls = mips::lbu(rdram_, chosen + C::contact_class);
    // The caller's address is checked only here, so it has to be valid only in a frame that had a
    // contact.
    mips::sb(rdram_, support::checked(routine, class_out_, 1), cls);
    if (cls != C::object) return;
    const std::uint32_t object = mips::lhu(rdram_, chosen + C::handle);
    const gpr touch = slot(touch_slot), hit = slot(hit_slot);
    const std::uint32_t player = mips::lo32(support::call(rdram_, ctx_, func_800613C4, {0})) & 0xFFFF;
    mips::sh(rdram_, touch + CraftTouch::sender, player);
    // Cleared before the message so that an object that does not react counts as not having taken
    // the touch, and gets the strike below.
    mips::sb(rdram_, touch + CraftTouch::taken, 0);
    support::call(rdram_, ctx_, func_80035CAC, {object, task_msg_touched, touch});
    if (mips::lbu(rdram_, touch + CraftTouch::taken) != 0) return;
    std::uint32_t strength = K::crash_strength;
    if (result != CraftContactResult::crash) {
        // For a contact short of a crash, the strength follows from the contact's measure.
        // Clamping it before the conversion keeps the truncated number within the stored limits.
        float v = (c(K::strike_base) - f32(rdram_, chosen + C::measure)) * c(K::strike_scale);
        if (v < c(K::strike_least)) v = c(K::strike_least);
        if (v > c(K::strike_most)) v = c(K::strike_most);
        strength = mips::trunc_u_s(v, c(K::strike_unsigned)) & 0xFFFF;
    }
    mips::sh(rdram_, hit + HitRecord::marker, no_task);
    mips::sh(rdram_, hit + HitRecord::owner, no_task);
    mips::sh(rdram_, hit + HitRecord::kind, 0);
    mips::sh(rdram_, hit + HitRecord::amount, strength);
    // No motion record goes with a contact.
    mips::sw(rdram_, hit + HitRecord::motion, 0);
    support::call(rdram_, ctx_, func_80035CAC, {object, task_msg_hit, hit});
}

std::uint32_t CollisionStep::run() {
    // The index is read only for this check; the step itself works from the record's address.
    const std::uint32_t k = mips::lo32(mips::lw(rdram_, s_ + object_index));
    if (k >= S::count) support::stop(routine, "object index outside the object state table", k);
    std::uint32_t result = CraftContactResult::none;
    // The resolved contact is kept apart: the next pass's tests write their
    // records again.
    const gpr chosen = slot(chosen_slot);
    set_movement();
    const V3 d = load3(rdram_, movement());
    // A craft at rest skips the contact tests but still gets the height limit and the final
    // matrix.
    if (d.x != 0.0f || d.y != 0.0f || d.z != 0.0f) {
        for (std::uint32_t pass = 0; pass < K::passes; ++pass) {
            place_points();
            std::uint32_t n = object_contacts();
            n = terrain_contacts(n);
            // The way is free. The result of an earlier pass is kept, so a craft that was turned
            // away once still reports contact.
            if (n == 0) break;
            gpr best = contact(0);
            // The smallest order key wins and a tie keeps the earlier record: keys 0.6, 0.2, 0.2
            // pick record 1. Object contacts are stored first, so they win ties against terrain.
            for (std::uint32_t i = 1; i < n; ++i)
                if (f32(rdram_, contact(i) + C::order_key) < f32(rdram_, best + C::order_key)) best = contact(i);
            for (std::uint32_t w = 0; w < C::size; w += 4) mips::sw(rdram_, chosen + w, mips::lw(rdram_, best + w));
            // A crash leaves before apply_turn() and velocity_from_speed(), so the craft stays at
            // the contact with no velocity.
            if (resolve(chosen)) {
                result = CraftContactResult::crash;
                break;
            }
            // These three depend on each other in order: the turn gives the new forward, forward
            // the velocity, and the velocity the movement that the next pass tests.
            apply_turn();
            velocity_from_speed();
            set_movement();
            result = CraftContactResult::contact;
        }
    }
    // After a crash the craft must stay on the contact position, which the height limit could
    // move.
    if (result != CraftContactResult::crash) height_limit();
    if (result != CraftContactResult::none) report(chosen, result);
    // The height limit and a crash both change the position after the last rebuild, so the matrix
    // is brought into line once more.
    support::call(rdram_, ctx_, func_800513B0, {s_ + matrix, s_ + position, fb(1.0f)});
    return result;
}

}  // namespace

// Takes the state record, the frame time as float bits and the addresses of the two rates in
// registers, and the address of the class byte on the stack; returns a CraftContactResult. A time
// of exactly 0 returns before the addresses are checked and changes nothing.
[[gnu::noinline]] void ovl0_func_800F0AD0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue(routine);
    const float dt = support::gpr_float(ctx->r[mips::a1]);
    if (dt == 0.0f) {
        ctx->r[mips::v0] = CraftContactResult::none;
        return;
    }
    const gpr s = support::checked(routine, ctx->r[mips::a0], state_size);
    const gpr rate_a = support::checked(routine, ctx->r[mips::a2], 4), rate_b = support::checked(routine, ctx->r[mips::a3], 4);
    const gpr class_out = support::stack_arg(rdram, ctx, 1);
    support::Frame frame(rdram, ctx, frame_size, ra_slot);
    ctx->r[mips::v0] = CollisionStep(rdram, ctx, frame, s, dt, rate_a, rate_b, class_out).run();
}
