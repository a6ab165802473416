// The flight of the object the player steers, once a frame: the stick
// conditioned into rates under the object's handling values, the banked
// turn, the levelling and the limits, the hand-overs to the play-area
// limit, the ground effects and the contact test with the response to a
// contact, then the turn, the move along the forward axis and the matrices
// published for drawing.
#include "mission_player/mission_player.h"
#include "mission_player/mission_floats.h"

#include <cmath>

#include "assets/assets.h"
#include "common/routine_support.h"
#include "ground/ground.h"
#include "ground_sprites/ground_sprites.h"
#include "math/math.h"
#include "records/addresses.h"
#include "records/camera.h"
#include "records/controller.h"
#include "records/craft_effect_set.h"
#include "records/game_progress.h"
#include "records/mission_flight.h"
#include "records/object_state_record.h"
#include "sound/sound_positional.h"

using mips::addr;
using mips::gpr;
using namespace translated::records;
namespace support = translated::support;
using namespace translated::mission_player;
using K = FlightConstants;

namespace {

constexpr const char* routine = "ovl0_func_800A31E0";

using S = ObjectStateRecord;
constexpr std::uint32_t position = S::in_state(S::position);
constexpr std::uint32_t forward = S::in_state(S::forward);
constexpr std::uint32_t up = S::in_state(S::up);
constexpr std::uint32_t velocity = S::in_state(S::velocity);
constexpr std::uint32_t zone_list = S::in_state(S::zone_list);
constexpr std::uint32_t class_code = S::in_state(S::camera_set);
constexpr std::uint32_t object_index = S::in_state(S::object_index);
constexpr std::uint32_t energy = S::in_state(S::energy);
constexpr std::uint32_t energy_maximum = S::in_state(S::energy_maximum);
constexpr std::uint32_t protection = S::in_state(S::protection_timer);
constexpr std::uint32_t attitude = S::in_state(S::attitude);
constexpr std::uint32_t step = S::in_state(S::attitude_step);
constexpr std::uint32_t speed = S::in_state(S::speed);
constexpr std::uint32_t rate_multiplier = S::in_state(S::rate_multiplier);
constexpr std::uint32_t roll_response = S::in_state(S::roll_response);
constexpr std::uint32_t roll_rate = S::in_state(S::roll_rate);
constexpr std::uint32_t pitch_rate = S::in_state(S::pitch_rate);
constexpr std::uint32_t yaw_rate = S::in_state(S::yaw_rate);
constexpr std::uint32_t bank_limit = S::in_state(S::bank_limit);
constexpr std::uint32_t pitch_limit = S::in_state(S::pitch_limit);
constexpr std::uint32_t dead_zone_x = S::in_state(S::dead_zone_x);
constexpr std::uint32_t dead_zone_y = S::in_state(S::dead_zone_y);
constexpr std::uint32_t pitch_levelling = S::in_state(S::pitch_levelling);
constexpr std::uint32_t roll_levelling = S::in_state(S::roll_levelling);
constexpr std::uint32_t roll_drift = S::in_state(S::spin_a);
constexpr std::uint32_t roll_drift_decay = S::in_state(S::spin_a_decay);
constexpr std::uint32_t pitch_drift = S::in_state(S::spin_b);
constexpr std::uint32_t pitch_drift_decay = S::in_state(S::spin_b_decay);
constexpr std::uint32_t control_flags = S::in_state(S::camera_flags);
constexpr std::uint32_t state_timer = S::in_state(S::state_timer);
constexpr std::uint32_t matrix = S::in_state(S::matrix);
constexpr std::uint32_t state_size = S::in_state(S::size);

constexpr std::uint32_t flag_outside = S::camera_buttons_held_off;  // set by the play-area limit
// The test in conditioned_stick clears bit 0 of the mode before comparing, so this code must be
// even; the odd code just above it is then accepted too.
constexpr std::uint32_t slowed_modes = CameraRecord::mode_copy;     // and mode_cockpit: the stick is scaled

// Class codes: 3 and 4 keep absolute angles and a linear stick; these
// measure the bank; these regenerate their energy.
bool absolute_class(std::uint32_t c) { return c == 3 || c == 4; }
// Leaves 0, 1, 2, 5, 6, 7 and 8. rates measures the bank and works out the pitch compensation for
// these alone; the regenerating classes below are a subset of them.
bool banking_class(std::uint32_t c) { return c <= 8 && !absolute_class(c); }
bool regenerating_class(std::uint32_t c) { return c == 0 || c == 1 || c == 5 || c == 8; }

// The frame: the callees' stack words, the saved angles and the two bytes
// whose addresses the callees get, and the vectors and matrices built here.
// The sound routine takes five words from sp+16: the frame's own begin
// after them.
constexpr std::int32_t frame_size = 0x148, ra_slot = 0x144;
constexpr std::int32_t outgoing_end = 0x10 + 4 * 5;
constexpr std::int32_t saved_angles = 0x28;  // A0, A1, A2: yaw, pitch, roll
constexpr std::int32_t level_request = 0x34; // byte L1
constexpr std::int32_t contact_code = 0x35;  // byte L2
constexpr std::int32_t lateral_slot = 0x38, forward_slot = 0x44, vertical_slot = 0x50;
constexpr std::int32_t across_slot = 0x5C, level_slot = 0x68, ground_slot = 0x74, before_slot = 0x80;
constexpr std::int32_t motion_slot = 0x8C;
constexpr std::int32_t turn_slot = 0x98, scale_slot = 0xC8;  // two 4x3 matrices
// The five outgoing words end at 0x10 + 20 = 0x24, below the saved angles at 0x28. The turn matrix
// fills 0x98 to 0xC8, where the drawing matrix begins; that one ends at 0xF8.
static_assert(saved_angles >= outgoing_end);
static_assert(scale_slot + 48 <= ra_slot);

double image_d(std::uint8_t* rdram, std::uint32_t a) { return support::image_double(rdram, a); }
gpr fb(float v) { return support::float_gpr(v); }

// A column of the orientation matrix.
V3 column(std::uint8_t* rdram, gpr object, std::uint32_t c) {
    // Rows are 12 bytes apart, so column 2 is read from offsets 8, 20 and 32. The code here uses
    // column 0 as the lateral axis, 1 as up and 2 as forward.
    const gpr m = object + matrix + 4 * c;
    return {f32(rdram, m), f32(rdram, m + 12), f32(rdram, m + 24)};
}

// Working values for a single frame of one object. run must fill k_, camera_, class_ and options_
// before conditioned_stick, and the stick, upright_ and b20_ before rates, since those methods
// read the members without checking that they are set. What has to outlast the frame is kept in
// the state record and the globals.
class Flight {
public:
    Flight(std::uint8_t* rdram, RegisterContext* ctx, const support::Frame& frame, gpr object, float dt)
        : rdram_(rdram), ctx_(ctx), frame_(frame), s_(object), dt_(dt) {}

    void run();

private:
    gpr slot(std::int32_t offset) const { return frame_.slot(offset); }
    float field(std::uint32_t f) const { return f32(rdram_, s_ + f); }
    void set_field(std::uint32_t f, float v) const { set_f32(rdram_, s_ + f, v); }
    std::uint32_t flags() const { return mips::lo32(mips::lhu(rdram_, s_ + control_flags)); }
    float dot(gpr a, gpr b) const {
        // The callee leaves its float result in f0, so it has to be read before another call can
        // overwrite that register.
        support::call(rdram_, ctx_, func_80018960, {a, b});
        return mips::fpr_s(ctx_, 0);
    }
    float asin(float x) const { return support::call_float(rdram_, ctx_, func_80016CE0, x); }
    // The bank: the lateral axis against the vertical plane of the forward
    // axis, scaled by scale / divisor. A forward axis exactly vertical has
    // no such plane: the zero vector is normalised as the game does, and the
    // bank is NaN (the pitch limit keeps flight away from it).
    float bank(std::uint32_t vertical, std::uint32_t scale, std::uint32_t divisor) const;
    void conditioned_stick();
    bool handed_over();
    void regenerate();
    void rates();
    void contact(gpr result);
    void limit_roll(float q, float b2);
    void turn_and_move();

    std::uint8_t* rdram_;
    RegisterContext* ctx_;
    const support::Frame& frame_;
    gpr s_;
    float dt_;
    std::uint32_t k_ = 0, class_ = 0, options_ = 0;
    gpr camera_ = 0;
    float x_ = 0, y_ = 0;
    bool upright_ = false, b20_ = false, b06_ = false;
    // yaw_, pitch_ and roll_ are rates, which run multiplies by dt_ through the step fields.
    // compensation_ already contains dt_ and is an angle for this frame, so it is subtracted after
    // that multiplication.
    float yaw_ = 0, pitch_ = 0, roll_ = 0, compensation_ = 0;
};

// Two cross products give the direction that is perpendicular to forward and lies in its vertical
// plane; the dot of the lateral axis with it is the sine of the bank. With forward (0, 0, 1) and
// vertical (0, 1, 0), that direction is (0, 1, 0), so a lateral axis of (0.866, 0.5, 0) gives
// asin(0.5), negated and scaled. The vectors are built in shared frame slots, so earlier contents
// of the lateral, forward and vertical slots are lost.
float Flight::bank(std::uint32_t vertical, std::uint32_t scale, std::uint32_t divisor) const {
    const gpr lateral = slot(lateral_slot), ahead = slot(forward_slot), vert = slot(vertical_slot);
    const gpr across = slot(across_slot), level = slot(level_slot);
    store3(rdram_, lateral, column(rdram_, s_, 0));
    store3(rdram_, ahead, column(rdram_, s_, 2));
    store3(rdram_, vert, {0.0f, image(rdram_, vertical), 0.0f});
    support::call(rdram_, ctx_, func_80013F98, {across, vert, ahead});
    support::call(rdram_, ctx_, func_800188D0, {across});
    support::call(rdram_, ctx_, func_80013F98, {level, ahead, across});
    support::call(rdram_, ctx_, func_800188D0, {level});
    return image(rdram_, scale) * -asin(dot(lateral, level)) / image(rdram_, divisor);
}

void Flight::conditioned_stick() {
    const gpr stick = addr(CameraGlobals::camera_stick_values + CameraGlobals::stick_size * k_);
    const auto dead = [&](float raw, float zone) {
        // The zone is taken off the value as well, so the response starts from 0 at its edge
        // instead of jumping: with a zone of 0.1, a raw 0.25 gives 0.15 and -0.25 gives -0.15. The
        // negated comparison also turns a NaN into 0.
        if (!(std::fabs(raw) > zone)) return 0.0f;
        return raw > 0.0f ? raw - zone : raw + zone;
    };
    x_ = dead(f32(rdram_, stick), field(dead_zone_x));
    y_ = dead(f32(rdram_, stick + 4), field(dead_zone_y));
    if ((mips::lo32(mips::lhu(rdram_, camera_ + CameraRecord::mode)) & ~1u) == slowed_modes) {
        const float c = image(rdram_, K::camera_stick_scale);
        x_ *= c;
        y_ *= c;
    }
    if ((options_ & option_linear_stick) == 0 && !absolute_class(class_)) {
        // Squares the stick but keeps its sign, for finer control near the centre: -0.5 becomes
        // -0.25. It comes after the camera scaling, so that factor is squared too: with 0.5, a
        // stick of 0.8 becomes 0.4 and then 0.16.
        x_ = mips::cvt_s_d(mips::cvt_d_s(std::fabs(x_)) * mips::cvt_d_s(x_));
        y_ = mips::cvt_s_d(mips::cvt_d_s(std::fabs(y_)) * mips::cvt_d_s(y_));
    }
}

// A true result makes run stop at once, with no steering, move or drawing step of its own. The
// order of the tests is a priority: a camera that has gone free comes before a fall, and a fall
// before a wreck. The respawn wait does not stop the flight; it counts down and flies on.
bool Flight::handed_over() {
    if (mips::lbu(rdram_, addr(CameraGlobals::free_camera_flag)) != 0 &&
        (mips::lhu(rdram_, camera_ + CameraRecord::flags) & CameraRecord::flag_may_go_free) != 0)
        return true;
    const std::uint32_t f = flags();
    if ((f & S::control_falling) != 0) {
        // This is the entry in mission_fall.cpp, which reads the object from the first argument
        // and the bits of dt_ from the second.
        support::call(rdram_, ctx_, ovl0_func_800A2080, {s_, fb(dt_)});
        return true;
    }
    if ((f & S::control_wrecked) != 0) {
        support::call(rdram_, ctx_, ovl0_func_800A261C, {s_, fb(dt_)});
        return true;
    }
    if ((f & S::control_ended) != 0) return true;
    if ((f & S::control_respawn_wait) != 0) {
        const float left = field(state_timer) - dt_;
        set_field(state_timer, left);
        // The store replaces the whole halfword of flags, not a single bit, so other flags set
        // during the wait go with it.
        if (left <= 0.0f) mips::sh(rdram_, s_ + control_flags, S::camera_buttons_allowed);
    }
    return false;
}

// Energy that has reached 0 does not grow back, so a lost object is not revived here. The exact
// comparison with the maximum works because the clamp below stores that very value.
void Flight::regenerate() {
    const float e = field(energy), most = field(energy_maximum);
    if (!(e > 0.0f) || support::load(rdram_, mission_setting_index) == setting_without_regeneration || e == most ||
        mips::lbu(rdram_, addr(FlightGlobals::chatter_mode)) == 0 || !regenerating_class(class_))
        return;
    // The gain is a share of the maximum, so filling from near empty takes regeneration_time
    // whatever the maximum is. With a maximum of 200, a time of 50 and a dt_ of 0.5, a frame adds
    // 2.
    float grown = e + dt_ * most / image(rdram_, K::regeneration_time);
    if (grown > most) grown = most;
    set_field(energy, grown);
}

// rate_multiplier enters the roll once but yaw and pitch twice: a value of 0.5 halves the roll
// rate and quarters the other two. In the alternate scheme, yaw_ and compensation_ keep their
// initial 0, so the stick's x acts on the roll alone.
void Flight::rates() {
    const bool centring = (options_ & option_centring) != 0;
    const bool alternate = centring && b20_;
    roll_ = field(roll_response) * (field(rate_multiplier) * x_ * field(roll_rate));
    if (alternate && (class_ == 0 || class_ == 5)) roll_ *= image(rdram_, K::alternate_roll_scale);
    if (!alternate) {
        yaw_ = -(x_ * field(rate_multiplier)) * field(yaw_rate) * field(rate_multiplier);
        if (banking_class(class_)) {
            const float b = bank(K::bank_vertical, K::bank_scale, K::bank_divisor);
            const float limit = field(bank_limit);
            if (mips::cvt_d_s(std::fabs(b)) >= mips::cvt_d_s(limit)) yaw_ *= image(rdram_, K::banked_yaw_scale);
            // A banked turn needs some pitch to go with it, in proportion to the yaw of this
            // frame, the bank's share of its limit and the stick. A yaw of 40 with dt_ 0.05 turns
            // 2; at a bank of 30 with a limit of 60 the share is 1; a scale of 0.5 and a stick of
            // 0.5 leave 0.25.
            const float turned = std::fabs(yaw_) * dt_;
            const float share = turned * (std::fabs(b) / limit);
            compensation_ = mips::cvt_s_d(mips::cvt_d_s(share) * (image_d(rdram_, K::compensation_scale) * mips::cvt_d_s(std::fabs(x_))));
        }
        // True for a negative yaw with upright_ set, and for a zero or positive yaw with it clear;
        // in both cases yaw and roll get their own scales.
        if ((yaw_ < 0.0f) == upright_) {
            yaw_ *= image(rdram_, K::inverted_yaw_scale);
            roll_ *= image(rdram_, K::inverted_roll_scale);
        }
    }
    // This condition is the reverse of outward in limit_roll: the compensation is dropped when the
    // stick is pushed back out of the bank.
    if ((upright_ && x_ > 0.0f) || (!upright_ && x_ < 0.0f)) compensation_ = 0.0f;
    pitch_ = -(field(rate_multiplier) * y_) * (field(pitch_rate) * field(rate_multiplier));
    if ((options_ & option_inverted_pitch) != 0) pitch_ = -pitch_;
}

// Result 1 is a contact that costs energy, 2 a crash that ends in a loss whatever energy is left;
// other results do nothing. Both clear the automatic levelling. A spared object makes no sound or
// vibration on result 1, and on result 2 just the first crash sound.
void Flight::contact(gpr result) {
    const gpr flag = addr(FlightGlobals::auto_level_flag);
    const std::uint32_t code = mips::lo32(mips::lbu(rdram_, slot(contact_code)));
    const bool spared = (options_ & option_no_contact_damage) != 0 || (flags() & S::control_no_damage) != 0;
    const auto sound = [&](float range, std::uint32_t roll_off, std::uint32_t id, std::uint32_t loud, std::uint32_t quiet) {
        support::call(rdram_, ctx_, func_800864BC, {0, s_ + position, s_ + velocity, fb(range)},
                      {fb(image(rdram_, roll_off)), 0, id, loud, quiet});
    };
    const auto loss = [&] {
        support::call(rdram_, ctx_, ovl0_func_800A1638, {s_, code});
        translated::mission_player::speak_loss(rdram_, ctx_);
    };
    if (result == 1) {
        mips::sb(rdram_, flag, 0);
        if (spared) return;
        const float timer = field(protection);
        // A positive timer saves the energy. run counts the timer down only while it is below
        // protection_armed, so a larger value waits; a contact at exactly this constant takes off
        // protection_step.
        if (timer > 0.0f) {
            if (timer == image(rdram_, K::level_vertical)) set_field(protection, timer - image(rdram_, K::protection_step));
        } else {
            set_field(energy, field(energy) - image(rdram_, K::contact_cost));
        }
        // Tested after a protected contact too. With a code the object goes to ovl0_func_800A1CB4,
        // without one the loss is signalled straight away; either way the sounds and vibration
        // below are skipped.
        if (field(energy) <= 0.0f) {
            if (code != 0) {
                support::call(rdram_, ctx_, ovl0_func_800A1CB4, {s_, code});
            } else {
                loss();
            }
            support::call(rdram_, ctx_, ovl0_func_800F2268, {0});
            return;
        }
        if (code == 0) {
            sound(20.0f, K::ground_contact_roll_off, 0x3D, 0x7A, 0x28);
            translated::mission_player::vibrate(rdram_, ctx_, s_, 7);
            return;
        }
        // before_slot holds the forward axis copied just before the contact test, so the dot shows
        // how far the contact turned the nose: 1 for no change, 0.5 for 60 degrees. The tests go
        // from the higher threshold down, and the greatest deflection keeps level 6.
        const float d = dot(slot(before_slot), s_ + forward);
        std::uint32_t level = 6;
        if (d > image(rdram_, K::glancing_dot)) {
            level = 4;
        } else if (d > image(rdram_, K::deflected_dot)) {
            level = 5;
        }
        translated::mission_player::vibrate(rdram_, ctx_, s_, level);
        sound(24.0f, K::object_contact_roll_off, 0x0B, 0x73, 0x28);
        return;
    }
    if (result != 2) return;
    mips::sb(rdram_, flag, 0);
    sound(24.0f, K::crash_roll_off, 0x21, 0x7E, 0x32);
    if (spared) return;
    if (code != 0) {
        sound(24.0f, K::crash_object_roll_off, 0x0B, 0x73, 0x28);
    } else {
        sound(20.0f, K::crash_ground_roll_off, 0x3D, 0x7A, 0x28);
    }
    // x and z go in f12 and f14, as in the fall. Unlike there, the object may be laid level here
    // whatever the contact code is.
    mips::set_fpr_s(ctx_, 12, field(position));
    mips::set_fpr_s(ctx_, 14, field(position + 8));
    if (support::call(rdram_, ctx_, func_8005E338, {0, 0, addr(CameraGlobals::terrain_query)}) != 1) {
        set_field(forward + 4, 0.0f);
        support::call(rdram_, ctx_, func_800188D0, {s_ + forward});
        store3(rdram_, s_ + up, {0.0f, image(rdram_, K::level_vertical), 0.0f});
        support::call(rdram_, ctx_, func_80051770, {s_ + position});
        support::call(rdram_, ctx_, func_800513B0,
                      {s_ + matrix, s_ + position, support::float_gpr(image(rdram_, K::level_vertical))});
        support::call(rdram_, ctx_, func_80061124, {s_ + position, fb(0.375f), fb(0.46875f), 12});
    }
    loss();
    support::call(rdram_, ctx_, ovl0_func_800F2268, {0});
    support::call(rdram_, ctx_, func_80051770, {s_ + position});
}

// q is the bank expected after the step and b2 the present one. Nothing happens unless q has
// reached the limit and the stick pushes further out, so steering back toward level stays free.
void Flight::limit_roll(float q, float b2) {
    const float limit = field(bank_limit);
    const bool outward = upright_ ? x_ < 0.0f : x_ > 0.0f;
    if (!(std::fabs(q) >= limit) || !outward) return;
    if ((options_ & option_centring) != 0 &&
        mips::cvt_d_s(std::fabs(column(rdram_, s_, 2).y)) >= image_d(rdram_, K::limit_vertical_exempt))
        return;
    // The step is a fraction of the room left, so the bank closes in on the limit ever more
    // slowly. With a limit of 60, a bank of 50 and a dt_ of 0.05 it is 0.5 in size; at a bank of
    // 64 the room is -4 and the step turns back by 0.2.
    const double room = mips::cvt_d_s(limit) - mips::cvt_d_s(std::fabs(b2));
    set_field(step + 8, mips::cvt_s_d(upright_ ? room * mips::cvt_d_s(dt_) : -room * mips::cvt_d_s(dt_)));
}

void Flight::turn_and_move() {
    const gpr m = s_ + matrix, turn = slot(turn_slot);
    // The absolute classes get a matrix built afresh from the stored yaw and pitch, with the roll
    // as the turn. For the others the small turn of this frame is multiplied onto the existing
    // matrix, so their orientation accumulates there and not in the angles.
    if (absolute_class(class_)) {
        support::call(rdram_, ctx_, ovl0_func_8009B84C, {m, fb(field(attitude)), fb(field(attitude + 4)), 0});
        support::call(rdram_, ctx_, ovl0_func_8009B84C, {turn, 0, 0, fb(field(attitude + 8))});
    } else {
        support::call(rdram_, ctx_, ovl0_func_8009B84C, {turn, fb(field(step)), fb(field(step + 4)), fb(field(step + 8))});
    }
    support::call(rdram_, ctx_, func_80013C14, {m, turn, m});
    const gpr f = slot(motion_slot);
    // The direction is taken from the matrix after the turn, so velocity, forward and the move
    // below agree with the new heading in the same frame.
    store3(rdram_, f, column(rdram_, s_, 2));
    support::call(rdram_, ctx_, ovl0_func_8009B62C, {f});
    const V3 ahead = load3(rdram_, f);
    const float v = field(speed);
    store3(rdram_, s_ + velocity, {ahead.x * v, ahead.y * v, ahead.z * v});
    store3(rdram_, s_ + forward, ahead);
    support::call(rdram_, ctx_, ovl0_func_8009B9B0, {s_ + position, fb(dt_), s_ + zone_list});
    support::call(rdram_, ctx_, ovl0_func_8009B6BC, {s_ + position, s_ + position, fb(dt_), s_ + velocity});
    store3(rdram_, s_ + up, column(rdram_, s_, 1));

    publish_for_drawing(rdram_, ctx_, routine, s_, slot(scale_slot));
}

// The attitude_step fields carry the steering through the frame: they start as rates, become
// angles, and are then adjusted or replaced by the limits, the levelling and the drifts, each
// stage building on the one before. The matrix is turned by them at the very end, so the
// measurements on the way see the orientation before this step.
void Flight::run() {
    k_ = mips::lo32(mips::lw(rdram_, s_ + object_index));
    // k_ selects entries in the view, option, stick, binding and button tables, so it is checked
    // before the first of those reads.
    if (k_ >= S::count) support::stop(routine, "object index outside the object state table", k_);

    // Countdowns and the stick.
    const float timer = field(protection);
    if (0.0f < timer && timer < image(rdram_, K::protection_armed)) {
        float left = timer - dt_;
        if (left < 0.0f) left = 0.0f;
        set_field(protection, left);
    }
    camera_ = support::checked(routine, mips::lw(rdram_, addr(CameraViewRecord::at(k_) + CameraViewRecord::current_camera)),
                               CameraRecord::size);
    class_ = mips::lo32(mips::lhu(rdram_, s_ + class_code));
    options_ = support::load(rdram_, CameraGlobals::option_words + 4 * k_);
    conditioned_stick();
    const gpr pause = addr(FlightGlobals::voice_pause_timer);
    // This countdown and the one for the protection stand before handed_over, so they also run
    // while the object falls or is wrecked.
    if (f32(rdram_, pause) > 0.0f) set_f32(rdram_, pause, f32(rdram_, pause) - dt_);

    if (handed_over()) return;
    regenerate();

    // The rates.
    const gpr saved = slot(saved_angles);
    // The angles are saved before the drifts below change them. The final angles are these copies
    // plus the step, not the fields as they stand later.
    for (std::uint32_t i = 0; i < 3; ++i) mips::sw(rdram_, saved + 4 * i, mips::lw(rdram_, s_ + attitude + 4 * i));
    const gpr request = slot(level_request);
    mips::sb(rdram_, request, 0);
    mips::sb(rdram_, slot(contact_code), 0);
    {
        const gpr lateral = slot(lateral_slot), vert = slot(vertical_slot);
        store3(rdram_, lateral, column(rdram_, s_, 0));
        store3(rdram_, vert, {0.0f, image(rdram_, K::upright_reference), 0.0f});
        // upright_ tells to which side the lateral axis tilts against the reference. With the axis
        // exactly horizontal the dot is 0 and it is false. Being upside down is a separate test
        // further on, by the sign of up's y.
        upright_ = dot(lateral, vert) > 0.0f;
    }
    const gpr bindings = addr(CameraGlobals::camera_button_bindings + CameraGlobals::binding_size * k_);
    const std::uint32_t buttons = mips::lo32(mips::lhu(rdram_, addr(CameraGlobals::player_buttons_table + PadCopy::size * k_)));
    b20_ = (buttons & mips::lhu(rdram_, bindings + CameraGlobals::alternate_mask)) != 0;
    b06_ = (buttons & mips::lhu(rdram_, bindings + CameraGlobals::look_around_mask)) != 0;
    const bool centring = (options_ & option_centring) != 0;
    rates();

    // The drifts move toward 0 by their decay, never past it.
    const auto drift = [&](std::uint32_t angle, std::uint32_t rate, std::uint32_t decay) {
        // This sum serves the calls in between; the angle loop near the end overwrites it. The
        // drift reaches the final angles through the step fields, after its decay.
        set_field(angle, field(angle) + field(rate));
        float d = field(rate);
        if (d > 0.0f) {
            d -= field(decay);
            if (d < 0.0f) d = 0.0f;
        } else {
            d += field(decay);
            if (d > 0.0f) d = 0.0f;
        }
        set_field(rate, d);
    };
    drift(attitude + 8, roll_drift, roll_drift_decay);
    drift(attitude + 4, pitch_drift, pitch_drift_decay);

    if ((flags() & flag_outside) == 0) {
        set_field(step, yaw_);
        set_field(step + 4, pitch_);
        set_field(step + 8, roll_);
    }
    for (std::uint32_t i = 0; i < 3; ++i) set_field(step + 4 * i, field(step + 4 * i) * dt_);

    // The elevation and the automatic levelling.
    const gpr ground = slot(ground_slot), ahead = slot(forward_slot);
    // The result has no sign: a climb and a dive of 30 degrees both give a dot of 0.866, and a
    // quarter of 90 less the 60 degrees of its arcsine is 30. Where the direction matters, the
    // callers look at forward's y. ground must stay untouched in its slot, as the pitch levelling
    // uses it again.
    const auto elevation = [&](std::uint32_t quarter, std::uint32_t scale) {
        store3(rdram_, ahead, column(rdram_, s_, 2));
        return image(rdram_, quarter) - image(rdram_, scale) * asin(dot(ground, ahead));
    };
    {
        const V3 c2 = column(rdram_, s_, 2);
        store3(rdram_, ground, {c2.x, 0.0f, c2.z});
        support::call(rdram_, ctx_, ovl0_func_8009B62C, {ground});
    }
    const float e = elevation(K::elevation_quarter, K::elevation_scale);
    const double size_e = mips::cvt_d_s(std::fabs(e));
    const gpr level_flag = addr(FlightGlobals::auto_level_flag);
    if ((options_ & option_auto_level) != 0 && x_ == 0.0f && y_ == 0.0f && !b20_) {
        // Two thresholds keep the flag from flickering: with 20 for on and 5 for off, an elevation
        // of 12 leaves the flag as it was last frame. It is switched on with the nose below the
        // horizon, or at either inclination in one mission.
        if (size_e > image_d(rdram_, K::auto_level_on) &&
            (column(rdram_, s_, 2).y < 0.0f || mips::lbu(rdram_, addr(game_mission_index)) == mission_level_always))
            mips::sb(rdram_, level_flag, 1);
        if (size_e < image_d(rdram_, K::auto_level_off)) mips::sb(rdram_, level_flag, 0);
    } else {
        mips::sb(rdram_, level_flag, 0);
    }

    // The levelling request.
    if ((options_ & option_roll_level) != 0 && y_ == 0.0f && x_ == 0.0f) mips::sb(rdram_, request, centring && b20_ ? 0 : 1);
    // Without centring this replaces the choice made above, so option_roll_level has an effect
    // only together with centring. A steep elevation then withdraws the request in either case.
    if (!centring) mips::sb(rdram_, request, x_ == 0.0f && y_ == 0.0f ? 1 : 0);
    if (size_e >= image_d(rdram_, K::level_request_limit)) mips::sb(rdram_, request, 0);
    if (size_e >= image_d(rdram_, K::yaw_stop_elevation)) set_field(step, 0.0f);
    const double fade = image_d(rdram_, K::compensation_fade);
    if (size_e >= fade)
        compensation_ = mips::cvt_s_d(mips::cvt_d_s(compensation_) * (image_d(rdram_, K::compensation_one) - (size_e - fade) / fade));
    set_field(step + 4, field(step + 4) - compensation_);

    // The play-area limit and the ground effects.
    support::call(rdram_, ctx_, ovl0_func_8009F8A4, {s_, fb(dt_)});
    // The saved angles, the levelling flag and the request are passed by address, so changes made
    // to them here carry through to the rest of the frame.
    support::call(rdram_, ctx_, ovl0_func_800A0334, {s_, fb(dt_), saved + 4, saved}, {saved + 8, level_flag, request});
    if ((flags() & flag_outside) != 0) {
        mips::sb(rdram_, level_flag, 1);
        mips::sb(rdram_, request, 1);
    } else if (b06_) {
        for (std::uint32_t i = 0; i < 3; ++i) set_field(step + 4 * i, 0.0f);
    }
    // Added after the look-around button has cleared the steps, so drifts still turn the object
    // while it is held. They are angles per frame and are not scaled by dt_.
    set_field(step + 4, field(step + 4) + field(pitch_drift));
    set_field(step + 8, field(step + 8) + field(roll_drift));
    float b2 = bank(K::level_vertical, K::late_bank_scale, K::late_bank_divisor);

    // The push, the contact test and the response to its result.
    support::call(rdram_, ctx_, ovl0_func_8009FFD8, {s_, fb(dt_)});
    // contact compares this copy with the forward axis after the test, so it must be taken before
    // the call.
    for (std::uint32_t i = 0; i < 3; ++i) mips::sw(rdram_, slot(before_slot) + 4 * i, mips::lw(rdram_, s_ + forward + 4 * i));
    mips::sw(rdram_, slot(16), saved + 8);
    mips::sw(rdram_, slot(20), slot(contact_code));
    contact(support::call_address(rdram_, ctx_, contact_test_entry, {s_, fb(dt_), saved + 4, saved}));

    // Roll and pitch levelling.
    const bool request_set = mips::lbu(rdram_, request) != 0;
    // The arcsine cannot tell a bank past a quarter turn from its mirror image, so an up axis that
    // points down selects the other half: with a constant of 180, a measured 30 becomes 150.
    if (field(up + 4) < 0.0f) b2 = image(rdram_, upright_ ? K::upside_down_bank_up : K::upside_down_bank) - b2;
    // A share of the bank per unit of time, against its sign: a bank of 40 with a levelling of 0.5
    // and a dt_ of 0.05 gives -1. It replaces the stick's roll and the drift instead of adding to
    // them.
    const float levelled = -b2 * field(roll_levelling) * dt_;
    if ((request_set && mips::cvt_d_s(std::fabs(b2)) > image_d(rdram_, K::roll_level_threshold)) || (flags() & flag_outside) != 0)
        set_field(step + 8, levelled);
    if (mips::lbu(rdram_, level_flag) != 0) {
        float e2 = elevation(K::pitch_level_quarter, K::pitch_level_scale);
        if (field(forward + 4) >= 0.0f) e2 = -e2;
        set_field(step + 4, dt_ * field(pitch_levelling) * e2);
    }

    // The bank limit, or the alternate scheme's steering toward a bank.
    float q = b2 + field(step + 8);
    if (!centring) {
        limit_roll(q, b2);
    } else if (!(b20_ || (flags() & flag_outside) != 0)) {
        // The raw stick is read again because y_ has already lost its dead zone and may be scaled
        // and squared.
        const float raw_y = f32(rdram_, addr(CameraGlobals::camera_stick_values + CameraGlobals::stick_size * k_ + 4));
        if (!b06_ && mips::cvt_d_s(std::fabs(column(rdram_, s_, 2).y)) < image_d(rdram_, K::steering_vertical_limit) &&
            raw_y < image(rdram_, K::steering_stick_limit) && x_ != 0.0f) {
            // Here the stick's x asks for a bank, not a roll rate. With a response of 1, a limit
            // of 60 and x_ of -0.5 the target is 30; from a bank of 10 with dt_ 0.1, a step of 3
            // is cut to 2 and pointed at the target. q then holds the target, so limit_roll judges
            // the bank asked for.
            const float target = field(roll_response) * (field(bank_limit) * -x_);
            const float most = std::fabs(target - b2) * dt_;
            float r = std::fabs(field(step + 8));
            if (r > most) r = most;
            set_field(step + 8, b2 <= target ? r : -r);
            q = target;
        }
        if (!request_set) limit_roll(q, b2);
    }

    // The dead band, the angles and the pitch limit.
    const double band = image_d(rdram_, K::dead_band);
    for (std::uint32_t i = 0; i < 3; ++i) {
        if (mips::cvt_d_s(std::fabs(field(step + 4 * i))) < band) set_field(step + 4 * i, 0.0f);
    }
    const float half = image(rdram_, K::wrap_offset), turn = image(rdram_, K::wrap_period);
    for (std::uint32_t i = 0; i < 3; ++i) {
        // Shifting by the offset before the remainder and back after it keeps the angle in a range
        // centred on 0: with 180 and 360, 170 + 20 gives 370, a remainder of 10, and so -170.
        mips::set_fpr_s(ctx_, 12, f32(rdram_, saved + 4 * i) + field(step + 4 * i) + half);
        mips::set_fpr_s(ctx_, 14, turn);
        func_80017DC0(rdram_, ctx_);
        set_field(attitude + 4 * i, mips::fpr_s(ctx_, 0) - half);
    }
    {
        const gpr vert = slot(vertical_slot);
        store3(rdram_, ahead, column(rdram_, s_, 2));
        store3(rdram_, vert, {0.0f, image(rdram_, K::pitch_vertical), 0.0f});
        const float pitch = image(rdram_, K::pitch_scale) * asin(dot(ahead, vert));
        const float most = field(pitch_limit), dp = field(step + 4);
        // Stops just the step that goes further past the limit; one that leads back is let
        // through. The angle loop has already added the step to the pitch, so the saved value is
        // put back to keep angle and step in agreement.
        if ((pitch > most && dp < 0.0f) || (pitch < -most && dp > 0.0f)) {
            set_field(step + 4, 0.0f);
            mips::sw(rdram_, s_ + attitude + 4, mips::lw(rdram_, saved + 4));
        }
    }
    turn_and_move();
}

}  // namespace

[[gnu::noinline]] void ovl0_func_800A31E0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800A31E0");
    // A frozen mission end changes nothing, not even the frame's stack.
    if (support::load(rdram, CameraGlobals::mission_end_code) == mission_end_frozen) return;
    support::Frame frame(rdram, ctx, frame_size, ra_slot);
    const gpr object = support::checked(routine, ctx->r[mips::a0], state_size);
    Flight(rdram, ctx, frame, object, support::gpr_float(ctx->r[mips::a1])).run();
}
