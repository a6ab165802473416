// The craft's effect set: the points of its model where short effects are
// attached, group A firing on a handler's request for a while, group B
// running while the craft is fast enough for its class; beside them the
// exhaust stretch follows the craft's speed every frame.
#include "mission_player/mission_player.h"
#include "mission_player/mission_floats.h"

#include "common/routine_support.h"
#include "effect_tasks/effect_tasks.h"
#include "heap/heap.h"
#include "mission_frame/mission_frame.h"
#include "mission_kinds/mission_kinds.h"
#include "records/craft_effect_set.h"
#include "records/game_progress.h"
#include "records/object_state_record.h"
#include "tasks/tasks.h"

using mips::addr;
using mips::gpr;
using namespace translated::records;
namespace support = translated::support;
using namespace translated::mission_player;
using E = CraftEffectSet;
using P = CraftEffectPoint;
using D = CraftEffectData;

namespace {

using S = ObjectStateRecord;
// Offsets into the owner's state record, not into the effect set.
constexpr std::uint32_t craft_class = S::in_state(S::camera_set), own_task = S::in_state(S::owner_task);
constexpr std::uint32_t speed = S::in_state(S::speed);

gpr fb(float f) { return support::float_gpr(f); }

// The set a routine is handed; only set 0 exists, the bytes after it are the
// stretch block's.
gpr set_of(const char* routine, RegisterContext* ctx) {
    // Only the low byte counts as the index, so 0x100 selects set 0.
    const std::uint32_t set = mips::lo32(ctx->r[mips::a0]) & 0xFF;
    if (set >= E::count) support::stop(routine, "an effect set index past its table:", set);
    return addr(E::at(set));
}

// What a set's walks need: its owner, its points and their count, and the
// two handle arrays. A set whose arrays the heap could not give has no
// points to walk.
struct SetView {
    // When count is 0, points is 0 and owner has not been checked, so neither may be read through
    // before looking at count.
    gpr set, owner, points, first, second;
    std::uint32_t count;
};

// Loads the set's pointers and checks each block for the full count, with two bytes per handle: 6
// points need 12 bytes in each array. Callers can then index up to count without further checks.
SetView view(std::uint8_t* rdram, const char* routine, gpr set) {
    SetView v{set, mips::sx32(mips::lw(rdram, set + E::object_state)), 0, mips::sx32(mips::lw(rdram, set + E::first_handles)),
              mips::sx32(mips::lw(rdram, set + E::second_handles)), 0};
    // A set never made (descriptor 0) has no points either.
    const gpr descriptor = mips::sx32(mips::lw(rdram, set + E::descriptor));
    if (descriptor == 0) return v;
    v.count = mips::lbu(rdram, support::checked(routine, descriptor, 8) + CraftEffectPoints::count);
    // Clearing the count here is enough to make the loops over points do nothing, so they need no
    // null tests of their own.
    if (v.count == 0 || v.first == 0 || v.second == 0) {
        v.count = 0;
        return v;
    }
    v.points = support::checked(routine, mips::sx32(mips::lw(rdram, descriptor + CraftEffectPoints::points)), P::size * v.count);
    support::checked(routine, v.first, 2 * v.count);
    support::checked(routine, v.second, 2 * v.count);
    support::checked(routine, v.owner, S::in_state(S::size));
    return v;
}

// Marks each slot as empty. New heap memory may hold anything, and the ending loops would pass
// leftover values on as effect handles.
void fill_handles(std::uint8_t* rdram, gpr array, std::uint32_t n) {
    for (std::uint32_t k = 0; k < n; ++k) mips::sh(rdram, array + 2 * k, E::no_effect);
}

// The reset's steps: every effect ended, the groups idle and off, no
// request, the stretch level at its start and following the present speed.
void reset_set(std::uint8_t* rdram, RegisterContext* ctx, gpr set) {
    // Runs while the handle arrays are still attached to the set, since they are the record of
    // which effects to end.
    support::call(rdram, ctx, ovl0_func_800F2154, {0});
    // The parameter is left as it was; a new request writes it together with the mode.
    for (std::uint32_t b : {E::state, E::second_on, E::requested_mode, E::current_mode}) mips::sb(rdram, set + b, 0);
    support::store_float(rdram, addr(CraftStretchBlock::address + CraftStretchBlock::level), image(rdram, D::reset_level));
    const gpr owner = support::checked("ovl0_func_800F2B68", mips::sx32(mips::lw(rdram, set + E::object_state)), S::in_state(S::size));
    // The speed is copied as a raw word, so its float bits arrive unchanged.
    mips::sw(rdram, addr(CraftStretchBlock::address + CraftStretchBlock::speed), mips::lw(rdram, owner + speed));
}

// One frame of a set. Group A moves between idle and firing through the state byte, while group B
// has only its on flag and is started or ended when that has to change. View and frame are held by
// reference and must outlive the object.
class Update {
public:
    Update(std::uint8_t* rdram, RegisterContext* ctx, const support::Frame& frame, const SetView& v, float dt)
        : rdram_(rdram), ctx_(ctx), frame_(frame), v_(v), dt_(dt) {}
    void run();

private:
    std::uint32_t byte(std::uint32_t f) const { return mips::lbu(rdram_, v_.set + f); }
    void set_byte(std::uint32_t f, std::uint32_t b) const { mips::sb(rdram_, v_.set + f, b); }
    gpr point(std::uint32_t k) const { return v_.points + P::size * k; }
    std::uint32_t flags(std::uint32_t k) const { return mips::lbu(rdram_, point(k) + P::flags); }
    std::uint32_t spawn(std::uint32_t k, float width, float duration, std::uint32_t threshold, std::uint32_t type) const;
    void fire_first() const;
    void firing() const;
    void end_first() const;
    void second() const;

    std::uint8_t* rdram_;
    RegisterContext* ctx_;
    const support::Frame& frame_;
    const SetView& v_;
    float dt_;
    // Worked out at the start of run(), before fire_first() reads it.
    bool quiet_ = false;
};

// Starts one effect at point k and returns its handle. The given width and duration multiply the
// point's own, while threshold and type are addresses, not values.
std::uint32_t Update::spawn(std::uint32_t k, float width, float duration, std::uint32_t threshold, std::uint32_t type) const {
    const gpr p = point(k);
    // The product is cut to a whole number and then to one byte: 30.7 gives 30, but 260 would wrap
    // round to 4.
    const std::uint32_t count = mips::trunc_u_s(f32(rdram_, p + P::duration) * duration, image(rdram_, threshold)) & 0xFF;
    return mips::lo32(support::call(rdram_, ctx_, func_80067488,
                                    {mips::lhu(rdram_, v_.owner + own_task), fb(f32(rdram_, p + P::width) * width), count,
                                     mips::sx32(mips::lw(rdram_, p + P::part_name))},
                                    {mips::lbu(rdram_, p + P::part), addr(type), 1})) &
           0xFFFF;
}

void Update::fire_first() const {
    const std::uint32_t request = byte(E::requested_mode);
    // With no request the group stays idle, and this test is made again each frame.
    if (request == 0) return;
    const bool first = request == D::request_first;
    for (std::uint32_t k = 0; k < v_.count; ++k) {
        const std::uint32_t f = flags(k);
        // In a quiet mission the whole flag byte is compared, so only points whose value lies
        // above every_mission still fire.
        if ((f & P::in_first) == 0 || (quiet_ && f <= P::every_mission)) continue;
        // The upper bits of the flags number the point's type, and each row is 4 bytes: type 2
        // reads 8 bytes into the table.
        const std::uint32_t row = 4 * (f >> P::type_shift);
        const std::uint32_t h = spawn(k, image(rdram_, D::first_width), image(rdram_, first ? D::first_duration : D::other_duration),
                                      D::first_unsigned, (first ? D::first_types : D::other_types) + row);
        mips::sh(rdram_, v_.first + 2 * k, h);
    }
    // The mode is remembered so that firing() can notice when the request no longer matches it.
    set_byte(E::current_mode, request);
    set_byte(E::state, E::state_firing);
}

void Update::end_first() const {
    for (std::uint32_t k = 0; k < v_.count; ++k) {
        // Only the slots of group A's points are looked at, the same ones fire_first() can fill.
        if ((flags(k) & P::in_first) == 0) continue;
        const std::uint32_t h = mips::lhu(rdram_, v_.first + 2 * k);
        if (h == E::no_effect) continue;
        support::call(rdram_, ctx_, func_800675CC, {h});
        // Emptying the slot keeps the same handle from being ended a second time, when it might
        // already belong to another effect.
        mips::sh(rdram_, v_.first + 2 * k, E::no_effect);
    }
    // The request is left standing. If it changed from one mode to another, this frame ends the
    // old effects and the next finds the group idle and fires the new ones.
    set_byte(E::current_mode, 0);
    set_byte(E::state, E::state_idle);
}

// A timed request runs out; an open one (0.0) lasts while the request
// stays what it was when the group began.
void Update::firing() const {
    const gpr left = v_.set + E::parameter;
    if (f32(rdram_, left) != 0.0f) {
        const float t = f32(rdram_, left) - dt_;
        // With 0.05 left and frames of 0.03, the first leaves 0.02 and the second -0.01, which
        // ends the group. Reaching exactly 0.0 also ends it, so a timed request never turns into
        // an open one.
        set_f32(rdram_, left, t);
        if (t <= 0.0f) {
            // The request has to be cleared as well, or the idle group would fire again on the
            // next frame.
            set_byte(E::requested_mode, 0);
            return end_first();
        }
    }
    // Also reached while time remains, so a different mode, or 0, cuts a timed request short.
    // Asking for the same mode again only replaces the time left.
    if (byte(E::requested_mode) != byte(E::current_mode)) end_first();
}

void Update::second() const {
    const std::uint32_t kind = mips::lhu(rdram_, v_.owner + craft_class);
    const float s = f32(rdram_, v_.owner + speed);
    bool on = false;
    switch (kind) {
    // Class 0 is decided by a call and not by speed. The listed speeds must be exceeded, not just
    // reached, and a class not named here keeps the group off.
    case 0: on = support::call(rdram_, ctx_, ovl0_func_800A6EEC, {0}) == 0; break;
    case 2: on = s > image(rdram_, D::second_speed_2); break;
    case 3: on = s > image(rdram_, D::second_speed_3); break;
    case 7: on = s > image(rdram_, D::second_speed_7); break;
    case 8: on = s > image(rdram_, D::second_speed_8); break;
    default: break;
    }
    // Effects start only on the change from off to on; without the flag, a fast craft would start
    // a new set each frame and lose the handles of the last.
    if (on && byte(E::second_on) == 0) {
        for (std::uint32_t k = 0; k < v_.count; ++k) {
            if ((flags(k) & P::in_second) == 0) continue;
            const std::uint32_t h = spawn(k, image(rdram_, D::second_width), image(rdram_, D::second_duration), D::second_unsigned,
                                          D::second_type);
            mips::sh(rdram_, v_.second + 2 * k, h);
        }
        set_byte(E::second_on, 1);
    } else if (!on && byte(E::second_on) == 1) {
        // This goes by the handles rather than the flags. Slots of points outside the group still
        // hold no_effect from the set-up and are skipped.
        for (std::uint32_t k = 0; k < v_.count; ++k) {
            const std::uint32_t h = mips::lhu(rdram_, v_.second + 2 * k);
            if (h == E::no_effect) continue;
            support::call(rdram_, ctx_, func_800675CC, {h});
            mips::sh(rdram_, v_.second + 2 * k, E::no_effect);
        }
        set_byte(E::second_on, 0);
    }
}

void Update::run() {
    const std::uint32_t mission = mips::lo32(mips::lw(rdram_, addr(mission_number)));
    quiet_ = mission == D::quiet_mission_a || mission == D::quiet_mission_b;
    // Without points there may be no handle arrays to write to, and the state byte is left as it
    // is.
    if (v_.count == 0) return;
    switch (byte(E::state)) {
    case E::state_idle: fire_first(); break;
    case E::state_firing: firing(); break;
    // An ended set, or another state, gets nothing from group A until a reset makes it idle again;
    // group B still runs below.
    default: break;
    }
    // In quiet missions group B is neither started nor stopped here.
    if (!quiet_) second();
}

}  // namespace

// Sets up a set from the owner, the set index and the point descriptor. If the heap cannot give
// both arrays, the set stays without handles, which view() reports as no points.
[[gnu::noinline]] void ovl0_func_800F2380(std::uint8_t* rdram, RegisterContext* ctx) {
    static constexpr const char* routine = "ovl0_func_800F2380";
    mips::prologue(routine);
    const gpr owner = ctx->r[mips::a0], descriptor = ctx->r[mips::a2];
    // set_of() reads the index from the first argument register, so the owner is saved first and
    // the index moved there.
    ctx->r[mips::a0] = ctx->r[mips::a1];
    const gpr set = set_of(routine, ctx);
    support::Frame frame(rdram, ctx, 0x20, 0x18);
    mips::sw(rdram, set + E::object_state, owner);
    mips::sw(rdram, set + E::descriptor, descriptor);
    // Cleared before anything is allocated, so a set without points or memory does not keep handle
    // addresses from an earlier use.
    mips::sw(rdram, set + E::first_handles, 0);
    mips::sw(rdram, set + E::second_handles, 0);
    const std::uint32_t n = mips::lbu(rdram, support::checked(routine, descriptor, 8) + CraftEffectPoints::count);
    if (n > 0) {
        const gpr first = support::call(rdram, ctx, func_800020C0, {2 * n, 0});
        // The second array is asked for only once the first is there; both take two bytes per
        // point.
        const gpr second = support::allocated(routine, first, 2 * n) ? support::call(rdram, ctx, func_800020C0, {2 * n, 0}) : 0;
        if (support::allocated(routine, second, 2 * n)) {
            // The order matters: the slots are emptied, then the arrays attached, and only then is
            // the set reset, because the reset ends the effects it finds in them.
            fill_handles(rdram, first, n);
            fill_handles(rdram, second, n);
            mips::sw(rdram, set + E::first_handles, first);
            mips::sw(rdram, set + E::second_handles, second);
            reset_set(rdram, ctx, set);
            // The reset has just written its own starting level, so this one has to come after it.
            support::store_float(rdram, addr(CraftStretchBlock::address + CraftStretchBlock::level), image(rdram, D::set_up_level));
        } else if (first != 0) {
            // Without both arrays the set has no groups at all.
            support::call(rdram, ctx, func_8000227C, {first});
        }
    }
    // Called for each set-up, including one that ended without points.
    support::call(rdram, ctx, ovl0_func_800F19C0, {owner});
}

// Ends the effects and gives both arrays back to the heap. The effects go first, while their
// handles can still be read.
[[gnu::noinline]] void ovl0_func_800F2B00(std::uint8_t* rdram, RegisterContext* ctx) {
    static constexpr const char* routine = "ovl0_func_800F2B00";
    mips::prologue(routine);
    const gpr set = set_of(routine, ctx);
    support::Frame frame(rdram, ctx, 0x20, 0x18);
    // A second call stops here, because the first one left the array addresses at 0.
    if (view(rdram, routine, set).count == 0) return;
    support::call(rdram, ctx, ovl0_func_800F2154, {0});
    for (std::uint32_t array : {E::first_handles, E::second_handles}) {
        support::call(rdram, ctx, func_8000227C, {mips::sx32(mips::lw(rdram, set + array))});
        // With the address cleared, view() counts no points and later updates do not touch the
        // freed memory.
        mips::sw(rdram, set + array, 0);
    }
}

// Resets without looking at the point count, but the owner must already be stored, because the
// reset reads its speed.
[[gnu::noinline]] void ovl0_func_800F2B68(std::uint8_t* rdram, RegisterContext* ctx) {
    static constexpr const char* routine = "ovl0_func_800F2B68";
    mips::prologue(routine);
    const gpr set = set_of(routine, ctx);
    support::Frame frame(rdram, ctx, 0x20, 0x18);
    reset_set(rdram, ctx, set);
}

[[gnu::noinline]] void ovl0_func_800F2268(std::uint8_t* rdram, RegisterContext* ctx) {
    static constexpr const char* routine = "ovl0_func_800F2268";
    mips::prologue(routine);
    // Called only for its check of the index; the address it returns is not needed.
    set_of(routine, ctx);
    support::Frame frame(rdram, ctx, 0x20, 0x18);
    translated::mission_frame::end_effect_set(rdram, ctx, routine, 0, E::state_ended);
}

// Only stores the request; the next update acts on it. The third argument is a time as float bits,
// where 0.0 keeps the effects until the request changes, and mode 0 asks for them to end.
[[gnu::noinline]] void ovl0_func_800F2BD8(std::uint8_t* rdram, RegisterContext* ctx) {
    static constexpr const char* routine = "ovl0_func_800F2BD8";
    mips::prologue(routine);
    const gpr set = set_of(routine, ctx);
    mips::sb(rdram, set + E::requested_mode, mips::lo32(ctx->r[mips::a1]) & 0xFF);
    mips::sw(rdram, set + E::parameter, ctx->r[mips::a2]);
}

// Returns the mode that is firing, not the one asked for, so it stays 0 between a request and the
// update that starts it.
[[gnu::noinline]] void ovl0_func_800F2C00(std::uint8_t* rdram, RegisterContext* ctx) {
    static constexpr const char* routine = "ovl0_func_800F2C00";
    mips::prologue(routine);
    ctx->r[mips::v0] = mips::lbu(rdram, set_of(routine, ctx) + E::current_mode);
}

// Returns the parameter, which firing() counts down by the frame's time, in float register 0.
[[gnu::noinline]] void ovl0_func_800F2C28(std::uint8_t* rdram, RegisterContext* ctx) {
    static constexpr const char* routine = "ovl0_func_800F2C28";
    mips::prologue(routine);
    mips::set_fpr_s(ctx, 0, f32(rdram, set_of(routine, ctx) + E::parameter));
}

[[gnu::noinline]] void ovl0_func_800F2510(std::uint8_t* rdram, RegisterContext* ctx) {
    static constexpr const char* routine = "ovl0_func_800F2510";
    mips::prologue(routine);
    const gpr set = set_of(routine, ctx);
    // Taken before the calls below reuse the argument registers; the raw bits are passed on
    // unchanged at the end.
    const gpr dt_bits = ctx->r[mips::a1];
    support::Frame frame(rdram, ctx, 0x28, 0x20);
    const SetView v = view(rdram, routine, set);
    Update(rdram, ctx, frame, v, support::gpr_float(dt_bits)).run();
    // Runs even when the set has no points, and then with an owner that view() has not checked.
    support::call(rdram, ctx, ovl0_func_800F1D88, {v.owner, dt_bits});
}
