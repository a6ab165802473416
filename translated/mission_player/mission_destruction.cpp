// The end of the player's object: the fatal damage that begins its fall
// (or, while it climbs steeply, ends it at once), and the destruction that
// makes it a wreck above the terrain, hands the camera over, shakes the
// controller hardest and throws off its effects and debris.
#include "mission_player/mission_player.h"
#include "mission_player/mission_floats.h"

#include <cmath>

#include "camera/camera.h"
#include "common/routine_support.h"
#include "effect_tasks/effect_tasks.h"
#include "frame/frame_services.h"
#include "ground/ground.h"
#include "math/math.h"
#include "mission_objects/mission_objects.h"
#include "mission_player_weapons/mission_player_weapons.h"
#include "records/addresses.h"
#include "records/camera.h"
#include "records/game_progress.h"
#include "records/game_tasks.h"
#include "records/ground.h"
#include "records/mission_end.h"
#include "records/object_state_record.h"
#include "tasks/tasks.h"

using mips::addr;
using mips::gpr;
using namespace translated::records;
namespace support = translated::support;
using namespace translated::mission_player;

namespace {

using S = ObjectStateRecord;
using K = DestructionConstants;
using F = FatalConstants;
constexpr const char* destruction = "ovl0_func_800A1638";
constexpr const char* fatal = "ovl0_func_800A1CB4";
constexpr std::uint32_t position = S::in_state(S::position), velocity = S::in_state(S::velocity);
constexpr std::uint32_t owner = S::in_state(S::owner_task), energy = S::in_state(S::energy);
constexpr std::uint32_t spin = S::in_state(S::spin_a_decay), control_flags = S::in_state(S::camera_flags);
constexpr std::uint32_t wreck_timer = S::in_state(S::state_timer), fall_timer = S::in_state(S::fall_timer);
constexpr std::uint32_t group = S::in_state(S::child_group), matrix = S::in_state(S::matrix);
constexpr std::uint32_t state_size = S::in_state(S::size);

// The destruction's frame: eight outgoing words, the flash colour, the
// terrain sample, the camera's offset and the debris' two vectors.
constexpr std::int32_t end_frame = 0x88, end_ra = 0x84;
constexpr std::int32_t colour_slot = 0x30, sample_slot = 0x34, offset_slot = 0x4C, base_slot = 0x58, direction_slot = 0x64;
// The sample must fit in the 24 bytes from 0x34 to 0x4C, or filling it would overwrite the camera
// offset. The three floats at 0x64 end at 0x70, below the saved return address at 0x84.
static_assert(sample_slot + static_cast<std::int32_t>(GroundSample::size) <= offset_slot && direction_slot + 12 <= end_ra);
// The fatal damage's: five outgoing words and the level forward vector and
// the forward column.
constexpr std::int32_t fatal_frame = 0x48, fatal_ra = 0x44, level_slot = 0x20, column_slot = 0x2C;
// The forward column ends at 0x38, which must stay below the return address saved at 0x44.
static_assert(column_slot + 12 <= fatal_ra);

constexpr std::uint32_t level_wreck = 12, level_fall = 11;

// The called routines take floats as raw bits in general registers; passing the float itself would
// convert its value instead.
gpr fb(float f) { return support::float_gpr(f); }
std::uint32_t draw(std::uint8_t* rdram, RegisterContext* ctx) { return mips::lo32(support::call(rdram, ctx, func_80003B60, {})); }
// The draw's remainder by n, as the game's division gives it.
std::uint32_t draw_mod(std::uint8_t* rdram, RegisterContext* ctx, std::uint32_t n) {
    // divu leaves the remainder in hi, so the result runs from 0 to n - 1: a draw of 17 with n 5
    // gives 2.
    return mips::lo32(mips::divu(static_cast<gpr>(draw(rdram, ctx)), static_cast<gpr>(n)).hi);
}
float low7(std::uint8_t* rdram, RegisterContext* ctx) { return mips::cvt_s_w(draw(rdram, ctx) & 0x7F); }

// The mask is applied before the new bits are added, so a bit in add ends up set even if keep
// clears it. A keep of 0xFFF6 clears bits 0 and 3, and 0xFE66 clears bits 0, 3, 4, 7 and 8.
void set_flags(std::uint8_t* rdram, gpr s, std::uint32_t keep, std::uint32_t add) {
    mips::sh(rdram, s + control_flags, (mips::lo32(mips::lhu(rdram, s + control_flags)) & keep) | add);
}
// The flag is OR-ed in, so the other mission flags survive and marking twice changes nothing more.
void mark_mission(std::uint8_t* rdram) { support::store(rdram, mission_flags, support::load(rdram, mission_flags) | mission_flag_player_lost); }
// The object's own task record gets the flag that the mission's object
// blocks read as ended.
void mark_own_task(std::uint8_t* rdram, RegisterContext* ctx, gpr s) {
    const gpr record = support::call(rdram, ctx, func_8003750C, {mips::lhu(rdram, s + owner)});
    support::call(rdram, ctx, ovl0_func_800E4590, {record});
}
void tell_mission(std::uint8_t* rdram, RegisterContext* ctx) {
    support::call(rdram, ctx, ovl0_func_800EDCC8, {});
    support::call(rdram, ctx, ovl0_func_8009E608, {});
}

// The frame is held by reference, so the caller's Frame has to outlive this object. The const
// helpers change no member, but they do write the frame's slots and call game routines through
// rdram_.
class Destruction {
public:
    Destruction(std::uint8_t* rdram, RegisterContext* ctx, const support::Frame& frame, gpr s)
        : rdram_(rdram), ctx_(ctx), frame_(frame), s_(s) {}
    void run(std::uint32_t code);

private:
    float c(std::uint32_t a) const { return image(rdram_, a); }
    gpr slot(std::int32_t o) const { return frame_.slot(o); }
    void hand_camera_over() const;
    void surface_effect() const;
    void flashes() const;
    void debris() const;

    std::uint8_t* rdram_;
    RegisterContext* ctx_;
    const support::Frame& frame_;
    gpr s_;
};

// The view goes to the orbit camera unless it already follows the object
// there: from a cockpit always, from a copying camera close by, and from
// any camera but the orbit one or a blend toward it.
void Destruction::hand_camera_over() const {
    const std::uint32_t k = object_index_of(rdram_, destruction, s_);
    const gpr view = support::checked(destruction, mips::lw(rdram_, addr(CameraViewRecord::at(k) + CameraViewRecord::current_camera)),
                                      CameraRecord::size);
    const gpr orbit = mips::sx32(SpecialCameraBank::at(k, SpecialCameraBank::orbit_slot));
    const V3 p = load3(rdram_, s_ + position), v = load3(rdram_, view + CameraRecord::position);
    store3(rdram_, slot(offset_slot), {p.x - v.x, p.y - v.y, p.z - v.z});
    support::call(rdram_, ctx_, func_800188A4, {slot(offset_slot)});
    // The length of the offset comes back in f0 and must be read before another call can replace
    // it. It is measured from the object's position after run() has lifted it above the terrain.
    const float distance = mips::fpr_s(ctx_, 0);
    const std::uint32_t flags = mips::lo32(mips::lhu(rdram_, view + CameraRecord::flags));
    const std::uint32_t mode = mips::lo32(mips::lhu(rdram_, view + CameraRecord::mode));
    const bool special = (flags & CameraRecord::flag_special) != 0;
    // The last test already hands over from a view that is neither the orbit camera nor a blend
    // toward it. The two before it therefore matter only in those cases: cockpit mode forces the
    // hand-over there too, and a nearby copying camera does so when it is the orbit camera itself.
    bool hand_over = mode == CameraRecord::mode_cockpit;
    if (!hand_over) hand_over = !special && mode == CameraRecord::mode_copy && distance < c(K::near_camera);
    if (!hand_over) {
        const bool blending_to_orbit = special && mips::lhu(rdram_, view + CameraRecord::kind) == CameraRecord::kind_blend &&
                                       mips::lw(rdram_, view + CameraRecord::blend_destination) == orbit;
        hand_over = view != orbit && !blending_to_orbit;
    }
    if (hand_over) support::call(rdram_, ctx_, func_80048958, {s_});
}

void Destruction::surface_effect() const {
    // The constants come in two kinds: surface_ring is the value itself, while the names passed
    // through c() are addresses of floats in the game's image. Mixing them up would still compile,
    // but would pass an address as a size.
    support::call(rdram_, ctx_, func_8006C388, {s_ + position, fb(K::surface_ring), fb(c(K::surface_size)), fb(c(K::surface_size))},
                  {fb(c(K::surface_first)), fb(c(K::surface_second))});
}

// A puff, two flashes and two to four sprays of sparks.
void Destruction::flashes() const {
    support::call(rdram_, ctx_, func_8006C17C, {s_ + position, mips::lhu(rdram_, s_ + owner), fb(c(K::puff_start)), fb(K::puff_end)},
                  {fb(c(K::puff_life))});
    // Both flashes share their position and sizes and differ in model, colour and time. The time
    // argument is an image address, read by c(), and the colour is either 0 or the address of the
    // copy in this frame.
    const auto flash = [&](std::uint32_t model, gpr colour, std::uint32_t time) {
        support::call(rdram_, ctx_, func_80067184, {model, s_ + position, 0, colour},
                      {fb(c(K::flash_start)), fb(c(K::puff_start)), fb(c(K::flash_middle)), fb(c(time))});
    };
    flash(K::first_flash_model, 0, K::first_flash_time);
    flash(K::second_flash_model, slot(colour_slot), K::second_flash_time);
    const std::uint32_t sprays = 2 + draw_mod(rdram_, ctx_, 3);
    for (std::uint32_t n = 0; n < sprays; ++n) {
        // The draw is centred, scaled and shifted, and fabs keeps the result from going negative.
        // With a centre of 64, a divisor of 128 and a middle of 0.25, for example, a draw of 0
        // gives -0.25, used as 0.25.
        const float scale = std::fabs((low7(rdram_, ctx_) - c(K::spark_centre)) / c(K::spark_divisor) + c(K::flash_middle));
        support::call(rdram_, ctx_, func_80058BA0, {s_ + position, fb(scale)});
    }
}

// Ten to fourteen pieces thrown off at random, each with its own rate, size
// and life.
void Destruction::debris() const {
    const std::uint32_t pieces = 10 + draw_mod(rdram_, ctx_, 5);
    const gpr base = slot(base_slot), direction = slot(direction_slot);
    for (std::uint32_t n = 0; n < pieces; ++n) {
        // Both vectors share one pair of slots for all the pieces, so they are filled anew on each
        // pass before the piece is made.
        support::call(rdram_, ctx_, func_80066B2C, {base, direction, fb(K::debris_speed), K::debris_tilt}, {0, 0});
        support::call(rdram_, ctx_, func_80066E00, {direction, fb(K::debris_least), fb(K::debris_most)});
        const float centre = c(K::debris_centre);
        // Separate declarators run from left to right, which fixes which draw feeds the rate, the
        // size and the life. Moving the calls into one argument list would leave their order open.
        const float r1 = low7(rdram_, ctx_), r2 = low7(rdram_, ctx_), r3 = low7(rdram_, ctx_);
        // The addition is done in double and rounded to float once. Taking the absolute value
        // means the random part only adds: a base of 1.5 with a part of -0.25 gives 1.75, so the
        // base is the least value.
        const auto sum = [&](std::uint32_t base_at, float part) {
            return mips::cvt_s_d(support::image_double(rdram_, base_at) + mips::cvt_d_s(std::fabs(part)));
        };
        const float rate = sum(K::rate_base, (r1 - centre) / c(K::rate_divisor));
        const float size = sum(K::size_base, c(K::size_scale) * (r2 - centre));
        const float life = sum(K::life_base, (r3 - centre) / c(K::life_divisor));
        support::call(rdram_, ctx_, func_80066E84, {s_ + position, direction, fb(rate), fb(size)}, {fb(life)});
    }
}

// Wrecks the object once. State changes come first, then the camera and vibration, and the effects
// last, so that they appear at the object's final lifted position.
void Destruction::run(std::uint32_t code) {
    // The colour is copied before anything else, as an unaligned word.
    for (std::uint32_t b = 0; b < 4; ++b) mips::sb(rdram_, slot(colour_slot) + b, mips::lbu(rdram_, addr(K::flash_colour + b)));
    // An object that is only falling passes this test, since a fall is expected to end here. One
    // already wrecked or ended is left as it is.
    if ((mips::lhu(rdram_, s_ + control_flags) & (S::control_wrecked | S::control_ended)) != 0) return;
    tell_mission(rdram_, ctx_);
    const std::uint32_t members = mips::lo32(mips::lhu(rdram_, s_ + group));
    // The old group has to be ended while its handle is still in the record, because the handle is
    // overwritten with a new one below. A record without a group skips this.
    if (members != no_task) {
        end_child_group(rdram_, ctx_, members);
        mips::sh(rdram_, s_ + group, no_task);
    }
    stop_looping_sound(rdram_, ctx_, s_);
    mips::sh(rdram_, s_ + group, support::call(rdram_, ctx_, func_800359C8, {0}));
    keep_above_terrain(rdram_, ctx_, s_, slot(sample_slot), K::lift_margin);
    mark_mission(rdram_);
    // Setting control_wrecked makes later calls of this routine, and of the fatal damage, return
    // at their first test.
    set_flags(rdram_, s_, 0xFE66, S::control_wrecked | S::control_ground_hidden | S::control_hidden);
    // Only the vertical speed is cleared; the two horizontal components keep their values.
    set_f32(rdram_, s_ + velocity + 4, 0.0f);
    set_f32(rdram_, s_ + wreck_timer, c(K::wreck_time));
    mark_own_task(rdram_, ctx_, s_);
    set_f32(rdram_, s_ + spin, 0.0f);
    hand_camera_over();
    set_f32(rdram_, s_ + energy, 0.0f);
    vibrate(rdram_, ctx_, s_, level_wreck);
    // The second lift uses its own margin and writes over the sample from the first. It comes
    // before the position is read for the surface test and the effects.
    keep_above_terrain(rdram_, ctx_, s_, slot(sample_slot), K::second_margin);
    stop_looping_sound(rdram_, ctx_, s_);
    // f12 and f14 carry x and z as the float arguments of func_8005E338, whose argument list below
    // is empty for that reason. A call placed between these lines and that one could destroy them.
    mips::set_fpr_s(ctx_, 12, f32(rdram_, s_ + position));
    mips::set_fpr_s(ctx_, 14, f32(rdram_, s_ + position + 8));
    // The surface effect needs both a code of 1 and an answer of 1. The routine is not asked for
    // other codes, so the destruction that a steep climb starts with code 0 shows the flashes.
    // Debris follows in both cases.
    if (code == 1 && support::call(rdram_, ctx_, func_8005E338, {}) == 1) {
        surface_effect();
    } else {
        flashes();
    }
    debris();
}

class FatalDamage {
public:
    FatalDamage(std::uint8_t* rdram, RegisterContext* ctx, const support::Frame& frame, gpr s)
        : rdram_(rdram), ctx_(ctx), frame_(frame), s_(s) {}
    void run();

private:
    float c(std::uint32_t a) const { return image(rdram_, a); }
    bool climbing_steeply() const;

    std::uint8_t* rdram_;
    RegisterContext* ctx_;
    const support::Frame& frame_;
    gpr s_;
};

// The elevation of the forward axis over its level direction; y grows
// downward, so a climb has a negative y.
bool FatalDamage::climbing_steeply() const {
    const gpr level = frame_.slot(level_slot), column = frame_.slot(column_slot);
    // The forward axis is the matrix's third column. Rows are 12 bytes apart, so its parts lie at
    // 8, 20 and 32.
    const V3 ahead{f32(rdram_, s_ + matrix + 8), f32(rdram_, s_ + matrix + 20), f32(rdram_, s_ + matrix + 32)};
    store3(rdram_, column, ahead);
    store3(rdram_, level, {ahead.x, 0.0f, ahead.z});
    // The level vector is normalised in its slot before it is compared with the column, so the
    // order of these two calls matters.
    support::call(rdram_, ctx_, ovl0_func_8009B62C, {level});
    support::call(rdram_, ctx_, func_80018960, {level, column});
    const float d = mips::fpr_s(ctx_, 0);
    const float e = c(F::climb_offset) - c(F::climb_scale) * support::call_float(rdram_, ctx_, func_80016CE0, d);
    // The sign test separates a climb from a dive: an equally steep dive has a positive y, returns
    // false and goes on to the fall.
    return e > c(F::steep_climb) && ahead.y < 0.0f;
}

void FatalDamage::run() {
    // Unlike the destruction, this also stops for an object already falling, so more fatal damage
    // during the fall does not restart its timer or add another trail.
    if ((mips::lhu(rdram_, s_ + control_flags) & (S::control_falling | S::control_wrecked | S::control_ended)) != 0) return;
    if (climbing_steeply()) {
        // Nothing has been changed yet at this point. The destruction tells the mission and sets
        // the flags itself, so doing either before the call would do it twice.
        support::call(rdram_, ctx_, ovl0_func_800A1638, {s_, 0});
        speak_loss(rdram_, ctx_);
        return;
    }
    tell_mission(rdram_, ctx_);
    mark_mission(rdram_);
    set_flags(rdram_, s_, 0xFFF6, S::control_falling);
    // The draw of 0 to 63 is scaled and only picks one of two spin values. With a scale of 1/64
    // and a threshold of 0.5, for example, draws from 32 up give spin_high and the others
    // spin_low.
    const float x = c(F::spin_draw_scale) * mips::cvt_s_w(draw(rdram_, ctx_) & 0x3F);
    set_f32(rdram_, s_ + spin, x >= c(F::spin_threshold) ? c(F::spin_high) : c(F::spin_low));
    set_f32(rdram_, s_ + energy, 0.0f);
    speak_loss(rdram_, ctx_);
    set_f32(rdram_, s_ + fall_timer, c(F::fall_time));
    support::call(rdram_, ctx_, func_80048CD0, {s_});
    const std::uint32_t trail = mips::lo32(support::call(
        rdram_, ctx_, func_80063F90, {mips::lhu(rdram_, s_ + owner), s_ + position, fb(F::trail_life), fb(F::trail_rate)},
        {fb(c(F::trail_size))}));
    // The handle is the low halfword of the result, and no_task means there is no trail to attach.
    // Otherwise the trail joins the object's child group, which the destruction ends, so the trail
    // does not outlast the fall.
    if ((trail & 0xFFFF) != no_task) {
        const gpr record = support::call(rdram_, ctx_, func_8003750C, {trail & 0xFFFF});
        support::call(rdram_, ctx_, func_80035A54, {mips::lhu(rdram_, s_ + group), record});
    }
    mark_own_task(rdram_, ctx_, s_);
    vibrate(rdram_, ctx_, s_, level_fall);
    stop_looping_sound(rdram_, ctx_, s_);
}

}  // namespace

[[gnu::noinline]] void ovl0_func_800A1638(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue(destruction);
    const gpr s = support::checked(destruction, ctx->r[mips::a0], state_size);
    // Only the low byte of the second argument counts, so 0x101 is taken as code 1.
    const std::uint32_t code = mips::lo32(ctx->r[mips::a1]) & 0xFF;
    support::Frame frame(rdram, ctx, end_frame, end_ra);
    Destruction(rdram, ctx, frame, s).run(code);
}

[[gnu::noinline]] void ovl0_func_800A1CB4(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue(fatal);
    const gpr s = support::checked(fatal, ctx->r[mips::a0], state_size);
    support::Frame frame(rdram, ctx, fatal_frame, fatal_ra);
    FatalDamage(rdram, ctx, frame, s).run();
}
