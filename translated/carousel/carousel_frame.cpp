// One frame of the carousel scene: the camera's steering between the
// entries, the state step (entry, intro, travel, rest and input, the side
// path, the close-up and the leave), then the camera's orientation, roll
// and sway, the listener, the view and the highlight of the entry the
// camera rests on.
#include <cmath>

#include "assets/assets.h"
#include "carousel/carousel.h"
#include "carousel/carousel_support.h"
#include "collision/collision.h"
#include "common/routine_support.h"
#include "frontend_shared/frontend_shared.h"
#include "math/math.h"
#include "menu_text/menu_text.h"
#include "music/music.h"
#include "pictures/pictures.h"
#include "records/addresses.h"
#include "records/carousel.h"
#include "records/game_progress.h"
#include "records/math_records.h"
#include "records/model_mesh.h"
#include "records/music.h"
#include "sound/sound_api.h"
#include "sound/sound_positional.h"
#include "speech_queue/speech_queue.h"
#include "text/text.h"
#include "video/video.h"

using mips::gpr;
using translated::support::call;
using translated::support::call_float;
using translated::support::checked;
using translated::support::float_gpr;
using translated::support::Frame;
using translated::support::image_double;
using translated::support::image_float;
using translated::support::load_float;
using translated::support::store_float;
using namespace translated::records;
namespace R = translated::records::carousel_rule;

namespace {

using S = CarouselScene;
using T = CarouselTables;
using K = CarouselData;
// Handed to the checks and stops below, so that they report under the name of the routine they
// work for.
constexpr const char* routine = "ovl1_func_8009C6AC";

// The frame's stack: the callees' words at sp+16 up, then the camera
// matrix, the turn matrix and the working vectors.
constexpr std::int32_t frame_size = 0x100, ra_slot = 0xFC;
// Each matrix takes 0x30 bytes, twelve floats, so the turn matrix ends where the heading begins at
// 0xA0. The vectors stand 16 bytes apart though each fills only 12.
constexpr std::int32_t camera_matrix_slot = 0x40, turn_matrix_slot = 0x70;
constexpr std::int32_t heading_slot = 0xA0, direction_slot = 0xB0, turned_slot = 0xC0;
constexpr std::int32_t path_position_slot = 0xD0, path_rotation_slot = 0xE0;

// A host copy of three floats in memory. Changing it changes nothing in the scene until store_vec
// writes it back.
struct Vec3 {
    float x, y, z;
};

Vec3 load_vec(std::uint8_t* rdram, gpr at) {
    return {load_float(rdram, at), load_float(rdram, at + 4), load_float(rdram, at + 8)};
}
void store_vec(std::uint8_t* rdram, gpr at, const Vec3& v) {
    store_float(rdram, at, v.x);
    store_float(rdram, at + 4, v.y);
    store_float(rdram, at + 8, v.z);
}
using translated::carousel::copy_point;
using translated::carousel::word_at;

// k reads a constant from the image, f a value of the running scene; set_f writes only the latter
// kind.
float k(std::uint8_t* rdram, std::uint32_t address) { return image_float(rdram, address); }
float f(std::uint8_t* rdram, std::uint32_t address) { return load_float(rdram, mips::addr(address)); }
void set_f(std::uint8_t* rdram, std::uint32_t address, float v) { store_float(rdram, mips::addr(address), v); }
std::uint32_t byte(std::uint8_t* rdram, std::uint32_t address) { return translated::carousel::byte_at(rdram, address); }
void set_byte(std::uint8_t* rdram, std::uint32_t address, std::uint32_t v) { mips::sb(rdram, mips::addr(address), v); }

// One frame's view of the scene. The object keeps no scene state of its own: the getters read
// memory again at each call, so a step sees at once what an earlier step or a called routine has
// changed, such as a new state.
class SceneFrame {
public:
    // The frame is held by reference, so it has to outlive the object; ovl1_func_8009C6AC declares
    // it first.
    SceneFrame(std::uint8_t* rdram, RegisterContext* ctx, const Frame& frame, std::uint32_t variant)
        : rdram_(rdram), ctx_(ctx), frame_(frame), variant_(variant) {}

    // The driver stores this frame's time step before it runs the scene.
    float step() const { return f(rdram_, S::frame_step); }
    std::uint32_t state() const { return byte(rdram_, S::state); }
    void set_state(std::uint32_t s) { set_byte(rdram_, S::state, s); }
    std::uint32_t current_code() const { return translated::carousel::checked_code(routine, byte(rdram_, S::current_code)); }
    std::uint32_t kind(std::uint32_t code) const { return byte(rdram_, T::kind(code)); }
    std::uint32_t slot_id(std::uint32_t slot) const {
        return byte(rdram_, T::slot_id(translated::carousel::checked_slot(routine, slot)));
    }
    gpr slot(std::int32_t offset) const { return frame_.slot(offset); }

    // The element of a code (or of element 2's index) and its placement.
    gpr element(std::uint32_t index) const {
        // The element table is reached through a pointer word, which is read again at each call.
        return checked(routine, mips::addu(word_at(rdram_, S::elements), R::element_size * index), R::element_size);
    }
    gpr placement(gpr element) const {
        return checked(routine, mips::lw(rdram_, element + CarouselElement::placement), CarouselPlacement::height + 4);
    }
    gpr element2() const { return element(mips::lo32(mips::lhu(rdram_, mips::addr(S::element2_index)))); }
    float height_of(std::uint32_t code) const { return load_float(rdram_, placement(element(code)) + CarouselPlacement::height); }

    gpr checked_spline(gpr spline) { return translated::carousel::checked_spline(rdram_, routine, spline); }

    // The point of camera path `index` at t, plus the path's anchor.
    void path_point(std::uint32_t index, float t, gpr out) {
        if (index >= S::path_count) translated::support::stop(routine, "camera path outside 0..5", index);
        const gpr path = checked_spline(mips::addr(S::path_at(index)));
        call(rdram_, ctx_, func_800139E8, {path, float_gpr(t), out});
        const gpr anchor = checked(routine, mips::lw(rdram_, path + CameraPathRecord::anchor), 12);
        // Points on a path are relative to its anchor: (1, 2, 3) on a path anchored at (10, 0, 5)
        // becomes (11, 2, 8). The sum replaces the bare point in out, so callers receive scene
        // coordinates.
        const Vec3 p = load_vec(rdram_, out), a = load_vec(rdram_, anchor);
        store_vec(rdram_, out, {p.x + a.x, p.y + a.y, p.z + a.z});
    }

    float ease(float t) { return call_float(rdram_, ctx_, func_8005AD34, t); }
    // The weight leads from a toward b. The output may be one of the inputs, as it is in intro().
    void blend(gpr out, gpr a, gpr b, float w) { call(rdram_, ctx_, func_8005ADA4, {out, a, b, float_gpr(w)}); }
    std::uint32_t pressed() { return translated::carousel::pressed(rdram_, ctx_); }
    void sound(std::uint32_t id, std::uint32_t volume) { call(rdram_, ctx_, func_8008DB88, {id, volume, R::centre_pan}); }
    bool fade_running() { return call(rdram_, ctx_, ovl1_func_800A53B8, {}) != 0; }
    // Needed before the first transition_step toward a new destination: it fixes the present eye
    // and target as the start and sets both progresses back to 0.
    void start_transition() { call(rdram_, ctx_, ovl1_func_8009FB78, {mips::addr(S::eye), mips::addr(S::target)}); }
    bool transition_step(gpr eye_to, gpr target_to, float by) {
        return call(rdram_, ctx_, ovl1_func_8009F474, {eye_to, target_to, float_gpr(by)}) != 0;
    }
    // Only asks the sequence to end. S::speech keeps its value here, and the driver clears it once
    // the sequence reports that it is over.
    void stop_speech() {
        const gpr speech = word_at(rdram_, S::speech);
        if (speech != 0) call(rdram_, ctx_, ovl1_func_800AAF9C, {speech});
    }

    // The caption of a text id faded in on page 0's cross-fade record.
    void caption(std::uint32_t text_id) {
        const gpr text = call(rdram_, ctx_, func_8004D09C, {text_id});
        call(rdram_, ctx_, func_800785C4, {word_at(rdram_, S::caption_fade), text});
    }

    void steer();
    void entry();
    void intro();
    void travel();
    void rest_and_input();
    void side_path();
    void close_up();
    void presentation();
    void final_approach();
    void confirm_sequence();
    void leave(std::uint32_t ramp);
    void orient();
    void roll(bool entry_frame, float previous_yaw);
    void camera_and_listener();
    void highlight();

private:
    void steer_path(std::uint32_t speed_at, float p, float g, const K::Steering& c);
    void step_slot(bool forward);
    void mark(std::uint32_t code, std::uint32_t set, std::uint32_t clear, gpr apply_model);
    void close_up_presentation_path(gpr e, gpr pl, std::uint32_t variant);

    std::uint8_t* rdram_;
    RegisterContext* ctx_;
    const Frame& frame_;
    std::uint32_t variant_;  // chooses the presentation path when the close-up's animation ends
};

// ---- travel steering --------------------------------------------------------------------

bool near_rest(float p, float g, float below, float above) {
    // The reach may differ on the two sides of the goal: with 0.1 below, 0.3 above and a goal of
    // 3, 3.2 is near but 2.8 is not.
    return p < g ? std::fabs(p - g) < below : std::fabs(p - g) < above;
}

// Moves one signed speed toward the value that the remaining distance calls for; travel() later
// adds that speed to the parameter. The same code serves the eye and the target, each with its own
// constants.
void SceneFrame::steer_path(std::uint32_t speed_at, float p, float g, const K::Steering& c) {
    float d = g - p;
    float a = std::fabs(d);
    // Past half the loop the other way round is shorter.
    if (a > k(rdram_, c.other_way)) {
        // On a loop of 7 with half at 3.5, going from 6.5 to 0.5 gives d = -6 and a = 6. Turned
        // round, d is 6 and a is 1: a short way forward across the seam.
        d = -d;
        a = k(rdram_, c.loop) - a;
    }
    // The wanted speed grows with the distance and is capped, so the camera runs evenly while far
    // away and slows as it comes near.
    float v = k(rdram_, c.base_speed) + a;
    if (v > k(rdram_, c.top_speed)) v = k(rdram_, c.top_speed);
    if (d < 0.0f) v = -v;
    float s = f(rdram_, speed_at);
    const float difference = std::fabs(s - v);
    // A large difference is closed by a fixed step, a small one by a share of what is left, so the
    // speed settles gradually. The change counts per frame and is not scaled by the time step.
    const float change = difference > k(rdram_, c.coarse_difference) ? k(rdram_, c.coarse_step)
                                                                     : k(rdram_, c.fine_rate) * difference;
    // With a wanted speed of 1 and a change of 0.5, a speed of 0.8 rises to 1.3 and is set back to
    // 0.8, while one of 3 skips the rise and drops to 2.5.
    if (s < v) s += change;
    // Tested on the new value: an increase that overshoots is taken back.
    if (s > v) s -= change;
    // Near the goal the speed becomes exactly 0, which highlight() tests for with an equality.
    if (near_rest(p, g, k(rdram_, c.stop_below), k(rdram_, c.stop_above))) s = 0.0f;
    set_f(rdram_, speed_at, s);
}

// Runs at the head of a travel frame, before the state switch. The camera arrives only when both
// parameters are within reach of the selected slot's rest points in the same frame.
void SceneFrame::steer() {
    const std::uint32_t slot = translated::carousel::checked_slot(routine, byte(rdram_, S::selected_slot));
    const float pe = f(rdram_, S::eye_parameter), ge = f(rdram_, T::eye_rest_at(slot));
    const float pt = f(rdram_, S::target_parameter), gt = f(rdram_, T::target_rest_at(slot));
    if (near_rest(pe, ge, k(rdram_, K::eye_arrive_below), k(rdram_, K::eye_arrive_above)) &&
        near_rest(pt, gt, k(rdram_, K::target_arrive_below), k(rdram_, K::target_arrive_above))) {
        // The switch now takes the rest case in this same frame, so travel() does not move the
        // parameters again; they stay where they are within the arrival range.
        set_state(carousel_state::rest);
        set_byte(rdram_, S::current_slot, slot);
        const std::uint32_t code = translated::carousel::slot_code(rdram_, routine, slot);
        set_byte(rdram_, S::current_code, code);
        // Kept for the close-up, which lowers the entry from this height.
        set_f(rdram_, S::resting_height, height_of(code));
    }
    // Steered in the arrival frame as well: there is no further call until the next travel, so
    // this is where a speed can still drop to 0.
    steer_path(S::eye_speed, pe, ge, K::eye_steering);
    steer_path(S::target_speed, pt, gt, K::target_steering);
}

// ---- entry, intro and travel ------------------------------------------------------------

void SceneFrame::entry() {
    // During the intro the eye parameter counts the intro's progress and not a place on the path,
    // hence the start at 0.
    set_f(rdram_, S::eye_parameter, 0.0f);
    set_f(rdram_, S::emitter_value, k(rdram_, K::entry_emitter));
    set_f(rdram_, S::motion_amplitude, k(rdram_, K::entry_amplitude));
    // The switch falls through from entry() into intro(), so the first intro step is taken in this
    // same frame.
    set_state(carousel_state::intro);
    set_byte(rdram_, S::confirm_latch, 0);
    set_f(rdram_, S::speech_timer, 0.0f);
    set_byte(rdram_, S::speech_code, 0);
    set_f(rdram_, S::fade_value, 0.0f);
    set_byte(rdram_, S::eye_path, 0);
    set_byte(rdram_, S::target_path, 1);
    // A preselected kind that no code has leaves code 0: its height is
    // taken once the intro has settled on a code.
    const std::uint32_t code = byte(rdram_, S::current_code);
    if (code >= S::first_code && code <= S::last_code) set_f(rdram_, S::resting_height, height_of(code));
}

void SceneFrame::intro() {
    float t = f(rdram_, S::eye_parameter) + step() / k(rdram_, K::intro_length);
    set_f(rdram_, S::eye_parameter, t);
    std::uint32_t s = 0;
    const std::uint32_t wanted = byte(rdram_, S::current_code);
    while (s < S::slot_count && byte(rdram_, T::slot_code(s)) != wanted) ++s;
    if (s == S::slot_count) {
        // No slot holds the code: the intro runs on slot 0, whose code
        // becomes the current one, rather than past the tables' end.
        s = 0;
        const std::uint32_t code = translated::carousel::slot_code(rdram_, routine, 0);
        set_byte(rdram_, S::current_code, code);
        set_f(rdram_, S::resting_height, height_of(code));
    }
    const std::uint32_t code = current_code();
    if (t >= k(rdram_, K::intro_end)) {
        // The intro is over and the parameters change their meaning to places on the loop, set
        // straight to the slot's rest points. The return matters, as the lines below would read
        // the eye parameter as progress.
        set_byte(rdram_, S::selected_slot, s);
        set_byte(rdram_, S::current_slot, s);
        set_f(rdram_, S::fade_value, k(rdram_, K::intro_end));
        set_f(rdram_, S::eye_parameter, f(rdram_, T::eye_rest_at(s)));
        set_f(rdram_, S::target_parameter, f(rdram_, T::target_rest_at(s)));
        set_state(carousel_state::rest);
        return;
    }
    set_f(rdram_, S::fade_value, ease(t));
    path_point(byte(rdram_, S::target_path), f(rdram_, T::target_rest_at(s)), mips::addr(S::target));
    // The path's rest point is written to the eye first, because the blend below takes it from
    // there as its far end and puts the result in the same place.
    path_point(byte(rdram_, S::eye_path), f(rdram_, T::eye_rest_at(s)), mips::addr(S::eye));
    blend(mips::addr(S::eye), mips::addr(S::intro_start(code)), mips::addr(S::eye), ease(f(rdram_, S::eye_parameter)));
}

// Adds the speeds to both parameters and keeps each within one loop: with a length of 7, 6.9 plus
// 0.3 becomes 0.2. The single correction suffices as long as one step is shorter than the loop.
void SceneFrame::travel() {
    const float loop = k(rdram_, K::loop_length);
    float e = f(rdram_, S::eye_parameter) + f(rdram_, S::eye_speed) * step();
    if (e < 0.0f) {
        e += k(rdram_, K::eye_wrap_add);
    } else if (e >= loop) {
        e -= loop;
    }
    set_f(rdram_, S::eye_parameter, e);
    float t = f(rdram_, S::target_parameter) + f(rdram_, S::target_speed) * step();
    if (t < 0.0f) {
        t += loop;
    } else if (t >= loop) {
        t -= loop;
    }
    set_f(rdram_, S::target_parameter, t);
    // The points are placed before rest_and_input() runs in the same frame, so what it copies from
    // them, such as the saved eye, is up to date.
    path_point(byte(rdram_, S::target_path), t, mips::addr(S::target));
    path_point(byte(rdram_, S::eye_path), e, mips::addr(S::eye));
}

// ---- rest and input ---------------------------------------------------------------------

// Steps the selected slot over 0..6, past the ids hidden by their flags.
void SceneFrame::step_slot(bool forward) {
    // Starts from the selected slot, not from the one where the camera last rested, so several
    // presses during a travel add up.
    std::uint32_t slot = translated::carousel::checked_slot(routine, byte(rdram_, S::selected_slot));
    // Two ids are hidden while their show bytes are 0; the other ids cannot be hidden.
    const auto hidden = [&](std::uint32_t s) {
        const std::uint32_t id = slot_id(s);
        return (id == R::skipped_id_a && byte(rdram_, S::show_id5) == 0) ||
               (id == R::skipped_id_b && byte(rdram_, S::show_id8) == 0);
    };
    // Seven tries reach every stepped slot: a table that hides them all
    // would step for ever.
    std::uint32_t tries = 0;
    // The step comes before the test, so the slot being left does not end the search at once.
    // Forward from 6 leads to 0, and back from 0 leads to 6.
    do {
        if (forward) {
            slot = slot == S::last_stepped_slot ? 0 : slot + 1;
        } else {
            slot = slot == 0 ? S::last_stepped_slot : slot - 1;
        }
        if (++tries > S::last_stepped_slot + 1) translated::support::stop(routine, "every carousel slot is hidden", slot);
    } while (hidden(slot));
    set_byte(rdram_, S::selected_slot, slot);
    sound(R::step_sound, R::step_volume);
    // The steering toward the new slot starts on the next frame, because steer() has its turn
    // before the switch.
    set_state(carousel_state::travel);
    set_f(rdram_, S::speech_timer, 0.0f);
    caption(slot_id(slot) + R::caption_text_base);
}

void SceneFrame::rest_and_input() {
    // The driver multiplies the status caption's level by this timer, so it works as that
    // caption's fade: it rises toward the limit, or falls for a reversed kind, and is kept between
    // 0 and the limit.
    const float hold = f(rdram_, S::hold_timer);
    float h = kind(current_code()) == R::reversed_kind ? hold - step() : hold + step();
    if (h > k(rdram_, K::hold_limit)) h = k(rdram_, K::hold_limit);
    if (h < 0.0f) h = 0.0f;
    set_f(rdram_, S::hold_timer, h);

    // A confirm pressed on the way is kept in the latch and carried out on the frame of arrival.
    // Until then the buttons are ignored, so the selection cannot move away under it.
    if (byte(rdram_, S::confirm_latch) != 0) {
        if (state() == carousel_state::rest) confirm_sequence();
        return;
    }
    if ((pressed() & R::confirm_buttons) != 0) {
        const std::uint32_t id = slot_id(byte(rdram_, S::selected_slot));
        // One bit for each id tells whether the entry may be chosen: id 5 reads bit 5. The shift
        // binds tighter than the mask, so the final & 1 takes the lowest bit of the shifted word.
        if ((mips::lo32(word_at(rdram_, S::available)) >> (id & 31) & 1) != 0) {
            sound(R::confirm_sound, R::confirm_volume);
            if (state() == carousel_state::rest) {
                confirm_sequence();
            } else if (state() == carousel_state::travel) {
                set_byte(rdram_, S::confirm_latch, 1);
            }
        } else {
            sound(R::refused_sound, R::confirm_volume);
        }
    }
    // The latch can be set here only by this frame's own press, as an older one has returned
    // above.
    if (byte(rdram_, S::confirm_latch) != 0) return;
    // Next is tested before previous and previous before side, so with several pressed in one
    // frame only the first takes effect.
    if ((pressed() & R::next_buttons) != 0) {
        step_slot(true);
        return;
    }
    if ((pressed() & R::previous_buttons) != 0) {
        step_slot(false);
        return;
    }
    if ((pressed() & R::side_buttons) == 0) return;
    // The side path opens from one entry only, and the test uses the slot where the camera last
    // rested, not the selected one.
    const std::uint32_t current = byte(rdram_, S::current_slot);
    if (slot_id(current) != R::skipped_id_a || byte(rdram_, S::side_path_open) == 0) return;
    // The way back needs these: side_path() returns the camera to the saved points and selects the
    // saved slot again. They are copied before the transition begins to move the eye and the
    // target.
    copy_point(rdram_, mips::addr(S::saved_eye), mips::addr(S::eye));
    copy_point(rdram_, mips::addr(S::saved_target), mips::addr(S::target));
    set_byte(rdram_, S::saved_slot, current);
    // The transition's destination is the start of the two side paths, so the camera glides to
    // them before it follows them.
    path_point(R::side_eye_path, 0.0f, mips::addr(S::side_eye));
    path_point(R::side_target_path, 0.0f, mips::addr(S::side_target));
    sound(R::step_sound, R::step_volume);
    set_byte(rdram_, S::selected_slot, S::side_slot);
    set_byte(rdram_, S::current_slot, S::side_slot);
    set_f(rdram_, S::side_parameter, 0.0f);
    set_f(rdram_, S::side_direction, k(rdram_, K::side_forward));
    start_transition();
    if (word_at(rdram_, S::speech) != 0) {
        set_byte(rdram_, S::speech_code, byte(rdram_, T::slot_code(S::last_stepped_slot)));
        stop_speech();
    }
    set_f(rdram_, S::speech_timer, k(rdram_, K::side_speech_time));
    set_state(carousel_state::side_path);
}

// Begins the close-up, called from rest_and_input() or at the end of the side path. The transition
// starts from where the camera stands, and the progress goes back to 0 for close_up() to count up.
void SceneFrame::confirm_sequence() {
    start_transition();
    set_f(rdram_, S::close_up_progress, 0.0f);
    call(rdram_, ctx_, func_80050DC0,
         {mips::lw(rdram_, element2() + CarouselElement::model), 0, R::unlit_bit, R::lit_bit});
    set_state(carousel_state::close_up);
    stop_speech();
    // The set-up's song fades out for the sequence kept under the music key.
    mips::sw(rdram_, mips::addr(S::music_request + TransitionRequest::handle), word_at(rdram_, S::music_word));
    mips::sw(rdram_, mips::addr(S::music_request + TransitionRequest::sequence),
             call(rdram_, ctx_, func_8005B468, {R::music_sound_key}));
    // Both fields of the request have to be filled before it is handed over. music_handle is the
    // word that leave() later passes on with its ramp.
    call(rdram_, ctx_, func_8007E0F8, {mips::addr(S::music_request), mips::addr(S::music_handle)});
    if (byte(rdram_, GameProgress::address + GameProgress::volumes) >= R::ambient_stop_volume)
        call(rdram_, ctx_, func_8008DC34, {word_at(rdram_, S::ambient_voice)});
    const std::uint32_t current = byte(rdram_, S::current_code);
    // Deals with the sounds of the other entries. The chosen one is passed over, since close_up()
    // still changes its sound parameter, and so is a sound that is not live.
    for (std::uint32_t c = S::first_code; c <= S::last_code; ++c) {
        if (c == current) continue;
        const gpr e = element(c);
        if (mips::lw(rdram_, e + CarouselElement::sound_live) != 0)
            call(rdram_, ctx_, func_800868BC, {e + CarouselElement::sound});
    }
}

// ---- the side path ----------------------------------------------------------------------

void SceneFrame::side_path() {
    // The sign tells the way out from the way back. The parameter is 0 both at the outset and
    // after the return, so the direction is needed to know which of the two holds.
    const float direction = f(rdram_, S::side_direction);
    const bool back_home = direction < 0.0f && f(rdram_, S::side_parameter) == 0.0f;
    const gpr eye_to = mips::addr(back_home ? S::saved_eye : S::side_eye);
    const gpr target_to = mips::addr(back_home ? S::saved_target : S::side_target);
    // The path waits until the camera has come to it. After that the transition reports done on
    // each frame and keeps the camera on the side points. Those are moved on below, so the camera
    // follows them one frame later.
    if (!transition_step(eye_to, target_to, step() * k(rdram_, K::side_transition_rate))) return;
    const float t = ease(f(rdram_, S::side_parameter));
    path_point(R::side_eye_path, t, mips::addr(S::side_eye));
    path_point(R::side_target_path, t, mips::addr(S::side_target));
    const float end = k(rdram_, K::side_end);
    if (direction > 0.0f) {
        if (f(rdram_, S::side_parameter) < end) {
            const float p = f(rdram_, S::side_parameter) + step() / k(rdram_, K::side_forward_length);
            set_f(rdram_, S::side_parameter, p);
            if (p > end) {
                set_f(rdram_, S::side_parameter, end);
                caption(R::side_caption_text);
                // The side code becomes the current one only at the end of the way out, so that
                // the kind, the resting height and a confirm belong to the side entry from then
                // on.
                set_byte(rdram_, S::current_code, R::side_code);
                set_f(rdram_, S::speech_timer, k(rdram_, K::side_end_speech_time));
                set_f(rdram_, S::resting_height, height_of(R::side_code));
            }
            return;
        }
        // At the end of the path the camera waits for a button: confirm opens the close-up of the
        // side entry, and back turns the direction round.
        if ((pressed() & R::confirm_buttons) != 0) {
            sound(R::confirm_sound, R::confirm_volume);
            confirm_sequence();
        } else if ((pressed() & R::side_back_buttons) != 0) {
            sound(R::step_sound, R::step_volume);
            set_f(rdram_, S::side_direction, k(rdram_, K::side_back));
        }
        return;
    }
    // The camera is back on the saved points, and the travel state settles the rest. The side path
    // has not touched the eye and target parameters, so the next steer() goes on from them toward
    // the saved slot, whose code becomes current again on arrival.
    if (f(rdram_, S::side_parameter) == 0.0f) {
        const std::uint32_t slot = translated::carousel::checked_slot(routine, byte(rdram_, S::saved_slot));
        set_byte(rdram_, S::selected_slot, slot);
        set_byte(rdram_, S::current_slot, slot);
        set_state(carousel_state::travel);
        set_f(rdram_, S::speech_timer, 0.0f);
        caption(slot_id(slot) + R::caption_text_base);
        return;
    }
    float p = f(rdram_, S::side_parameter) - step() / k(rdram_, K::side_back_length);
    set_f(rdram_, S::side_parameter, p);
    // An undershoot is set to exactly 0, the value the tests above compare with: 0.02 less 0.05
    // gives -0.03 and stores 0. The new transition then leads from the path's start to the saved
    // points.
    if (p < 0.0f) {
        set_f(rdram_, S::side_parameter, 0.0f);
        start_transition();
    }
}

// ---- the close-up -----------------------------------------------------------------------

void SceneFrame::leave(std::uint32_t ramp) {
    // The result is stored now, but the driver hands it out only when the closing fade has ended.
    mips::sw(rdram_, mips::addr(S::result), kind(current_code()));
    call(rdram_, ctx_, ovl1_func_800A519C, {word_at(rdram_, S::draw_list), mips::addr(S::view), R::fade_speed_bits});
    // The caller chooses the ramp for both the music and the sound: a confirm gives one, the end
    // of the approach another.
    call(rdram_, ctx_, func_8007DF44, {0, ramp, word_at(rdram_, S::music_handle), 1});
    call(rdram_, ctx_, func_8008D91C, {0, ramp, R::ramp_selector});
    // The switch takes no step in this state, so the scene does not start a second leave.
    set_state(carousel_state::leaving);
}

// Puts the element on a presentation path. The variant picks a byte in the table, and that byte
// counts from the first presentation path: were the first 4, a byte of 1 would choose path 5.
void SceneFrame::close_up_presentation_path(gpr e, gpr pl, std::uint32_t variant_index) {
    set_f(rdram_, S::close_up_progress, 0.0f);
    const std::uint32_t index = R::first_presentation_path + byte(rdram_, T::presentation_paths + variant_index);
    if (index >= S::path_count) translated::support::stop(routine, "camera path outside 0..5", index);
    const gpr path = mips::addr(S::path_at(index));
    // The path replaces the spline inside the element, so presentation() and final_approach() run
    // it through the same field as the animation before it.
    for (std::uint32_t w = 0; w < CameraPathRecord::spline_words; ++w)
        mips::sw(rdram_, e + CarouselElement::animation_path + 4 * w, mips::lw(rdram_, path + 4 * w));
    // The path's points are relative to its anchor, so the placement has to take over the anchor's
    // position along with the spline.
    copy_point(rdram_, pl + CarouselPlacement::position,
             checked(routine, mips::lw(rdram_, path + CameraPathRecord::anchor), 12));
    // The element's present place and rotation are kept as the start of the blend in
    // presentation(), which overwrites the element's own values.
    copy_point(rdram_, mips::addr(S::presented_position), e + CarouselElement::position);
    Vec3 r = load_vec(rdram_, e + CarouselElement::rotation);
    // Shifts a y rotation that lies beyond either bound, so that the blend does not turn the long
    // way round. Only the saved copy changes, not the element.
    if (r.y < k(rdram_, K::turn_low)) {
        r.y += k(rdram_, K::turn_up);
    } else if (r.y > k(rdram_, K::turn_high)) {
        r.y -= k(rdram_, K::turn_down);
    }
    store_vec(rdram_, mips::addr(S::presented_rotation), r);
    set_state(carousel_state::presentation);
}

void SceneFrame::close_up() {
    // The level falls steadily and stops at 0. The captions go with it, since the driver
    // multiplies their levels by it.
    float fade = f(rdram_, S::fade_value);
    if (fade > 0.0f) {
        fade -= k(rdram_, K::fade_decay) * step() / k(rdram_, K::fade_decay_length);
        if (fade < 0.0f) fade = 0.0f;
        set_f(rdram_, S::fade_value, fade);
    }
    const std::uint32_t code = current_code();
    const gpr e = element(code), pl = placement(e);
    const float length = load_float(rdram_, e + CarouselElement::animation_length);
    // For a blended kind the eye's destination itself slides from one point to another as the
    // animation runs; other kinds have a single point.
    if (kind(code) == R::blended_kind) {
        const float w = ease(load_float(rdram_, e + CarouselElement::animation_time) / length);
        blend(mips::addr(S::close_up_eye), mips::addr(S::close_up_point(code)), mips::addr(S::close_up_second), w);
    } else {
        copy_point(rdram_, mips::addr(S::close_up_eye), mips::addr(S::close_up_point(code)));
    }
    // The result is not used: the transition is stepped as long as the close-up lasts, which keeps
    // the camera on a destination and an element that may still be moving.
    transition_step(mips::addr(S::close_up_eye), e + CarouselElement::position, step());
    float progress = f(rdram_, S::close_up_progress) + step() / k(rdram_, K::close_up_length);
    if (progress > k(rdram_, K::close_up_end)) progress = k(rdram_, K::close_up_end);
    set_f(rdram_, S::close_up_progress, progress);
    const float lowered = k(rdram_, K::lowered_height);
    // The weight falls as the progress rises: from a resting height of 10 to a lowered one of 2, a
    // weight of 1 gives 10, 0.25 gives 4 and 0 gives exactly 2. Once the height equals the lowered
    // one, this branch ends and the sound parameter stays as it is.
    if (load_float(rdram_, pl + CarouselPlacement::height) != lowered) {
        const float w = ease(k(rdram_, K::close_up_end) - progress);
        store_float(rdram_, pl + CarouselPlacement::height, lowered + (f(rdram_, S::resting_height) - lowered) * w);
        const float parameter = k(rdram_, K::sound_parameter_base) + k(rdram_, K::sound_parameter_rate) * progress;
        mips::sh(rdram_, e + CarouselElement::sound_parameter, mips::trunc_u_s(parameter, 2147483648.0f) & 0xFFFF);
    }
    float time = load_float(rdram_, e + CarouselElement::animation_time);
    if (time >= length) return;
    // The entry sinks first: the animation's time stands still until the height is below this
    // mark, though the element is still posed at its present time.
    if (load_float(rdram_, pl + CarouselPlacement::height) < k(rdram_, K::animate_below)) {
        time += k(rdram_, K::animation_rate) * step();
        store_float(rdram_, e + CarouselElement::animation_time, time);
    }
    float u = time / length;
    // The last step can carry the time past the length; the limit then takes the place of an eased
    // value. The test for the end below is exact, so it depends on one of the two giving just that
    // value.
    u = u <= k(rdram_, K::ease_limit) ? ease(u) : k(rdram_, K::ease_limit);
    call(rdram_, ctx_, func_8005A480,
         {checked_spline(e + CarouselElement::animation_path), pl + CarouselPlacement::position, e + CarouselElement::position,
          e + CarouselElement::rotation},
         {mips::lw(rdram_, e + CarouselElement::animation_float), mips::lw(rdram_, e + CarouselElement::scale),
          float_gpr(u)});
    if (u == k(rdram_, K::animation_done)) close_up_presentation_path(e, pl, variant_);
}

void SceneFrame::presentation() {
    const std::uint32_t code = current_code();
    const gpr e = element(code), pl = placement(e);
    const float end = k(rdram_, K::presentation_end);
    // The speeds are a table of floats by code, so each entry has its own pace; the one for code 3
    // lies 12 bytes in.
    float progress = f(rdram_, S::close_up_progress) + f(rdram_, T::presentation_speeds + 4 * code) * step();
    if (progress > end) progress = end;
    set_f(rdram_, S::close_up_progress, progress);
    // The path's place is worked out into stack vectors and not into the element, which receives
    // only the blended result.
    const gpr position = slot(path_position_slot), rotation = slot(path_rotation_slot);
    call(rdram_, ctx_, func_8005ACF4,
         {checked_spline(e + CarouselElement::animation_path), pl + CarouselPlacement::position, position, rotation}, {0});
    const float w = ease(progress);
    blend(mips::addr(S::presented_position), e + CarouselElement::position, position, w);
    blend(mips::addr(S::presented_rotation), e + CarouselElement::rotation, rotation, w);
    // The equality can be relied on because the progress was cut to this same value. It goes back
    // to 0 as final_approach() counts with the same field.
    if (progress == end) {
        set_f(rdram_, S::close_up_progress, 0.0f);
        set_state(carousel_state::final_approach);
    }
    // Copied after the blend, so the camera looks at the place the element has in this frame. This
    // step does not move the eye.
    copy_point(rdram_, mips::addr(S::target), e + CarouselElement::position);
}

void SceneFrame::final_approach() {
    const std::uint32_t code = current_code();
    const gpr e = element(code), pl = placement(e);
    float progress = f(rdram_, S::close_up_progress) + step() / k(rdram_, K::approach_length);
    if (progress > k(rdram_, K::approach_end)) progress = k(rdram_, K::approach_end);
    set_f(rdram_, S::close_up_progress, progress);
    // A fade already under way puts the leave off to a later frame. The lines below still run on
    // the frame that leaves.
    if (progress > k(rdram_, K::approach_leave) && !fade_running()) leave(R::approach_ramp);
    const float limit = k(rdram_, K::amplitude_limit);
    // The limit is both the bound and the time scale, and it is tested before the addition, so the
    // last step may end a little above it.
    if (f(rdram_, S::motion_amplitude) < limit) set_f(rdram_, S::motion_amplitude, f(rdram_, S::motion_amplitude) + step() / limit);
    set_f(rdram_, S::emitter_value, k(rdram_, K::approach_emitter));
    // The rise is added to the close-up eye, which this step leaves unchanged, so nothing adds up
    // from frame to frame: (1, 2, 3) with a rise of 0.5 gives (1, 2.5, 3.5).
    const float rise = ease(f(rdram_, S::close_up_progress));
    const Vec3 d = load_vec(rdram_, mips::addr(S::close_up_eye));
    store_vec(rdram_, mips::addr(S::eye), {d.x, d.y + rise, d.z + rise});
    copy_point(rdram_, mips::addr(S::target), e + CarouselElement::position);
    // The doubling comes after the easing, so an eased value of 0.5 already gives a motion of 1.
    // The camera's target was copied above, before the call below places the element anew.
    const float motion = 2.0f * ease(k(rdram_, K::approach_motion_scale) * f(rdram_, S::close_up_progress));
    call(rdram_, ctx_, func_8005A480,
         {checked_spline(e + CarouselElement::animation_path), pl + CarouselPlacement::position, e + CarouselElement::position,
          e + CarouselElement::rotation},
         {mips::lw(rdram_, e + CarouselElement::animation_float), mips::lw(rdram_, e + CarouselElement::scale),
          float_gpr(motion)});
}

// ---- orientation, roll, camera and listener ---------------------------------------------

float asin_of(std::uint8_t* rdram, RegisterContext* ctx, float x) { return call_float(rdram, ctx, func_80016CE0, x); }

// Works out yaw and pitch from the direction between the eye and the target. The yaw comes first,
// because the direction is turned back by it before the pitch is read.
void SceneFrame::orient() {
    const Vec3 eye = load_vec(rdram_, mips::addr(S::eye)), target = load_vec(rdram_, mips::addr(S::target));
    const gpr d_at = slot(direction_slot), h_at = slot(heading_slot), v_at = slot(turned_slot);
    store_vec(rdram_, d_at, {target.x - eye.x, target.y - eye.y, target.z - eye.z});
    const Vec3 d = load_vec(rdram_, d_at);
    // Without its height the direction gives the heading alone. It is read back after the call,
    // which works on the vector in place.
    store_vec(rdram_, h_at, {d.x, 0.0f, d.z});
    call(rdram_, ctx_, func_800188D0, {h_at});
    const Vec3 h = load_vec(rdram_, h_at);
    const auto term = [&](std::uint32_t scale, float x) { return std::fabs(k(rdram_, scale) * asin_of(rdram_, ctx_, x)); };
    const auto dn = [&](std::uint32_t at) { return image_double(rdram_, at); };
    float yaw;
    // The arcsine covers only half a turn, so the signs choose the quarter. Were the scale to give
    // degrees and the offset 180, a heading of (-0.5, 0, -0.87) would give 30 - 180 = -150, and a
    // full turn of 360 added below makes 210. The case of two negatives has to come first, as the
    // later branches test one sign each.
    if (h.x < 0.0f && h.z < 0.0f) {
        yaw = mips::cvt_s_d(mips::cvt_d_s(term(K::yaw_scale_a, -h.x)) - dn(K::yaw_offset_a));
    } else if (h.z < 0.0f) {
        yaw = mips::cvt_s_d(-dn(K::yaw_offset_b) - mips::cvt_d_s(term(K::yaw_scale_b, h.x)));
    } else if (h.x < 0.0f) {
        yaw = -term(K::yaw_scale_c, -h.x);
    } else {
        yaw = term(K::yaw_scale_d, h.x);
    }
    if (yaw < 0.0f) yaw += k(rdram_, K::full_turn);
    set_f(rdram_, S::yaw, yaw);

    const gpr turn = slot(turn_matrix_slot);
    // Turning by the negative yaw takes the heading out of the direction and leaves it in the
    // plane of y and z. The x that rounding may leave is set to 0 before the vector goes through
    // the same call as the heading.
    call(rdram_, ctx_, func_800181B4, {turn, float_gpr(-yaw)});
    call(rdram_, ctx_, func_80013E38, {turn, d_at, v_at});
    store_float(rdram_, v_at, 0.0f);
    call(rdram_, ctx_, func_800188D0, {v_at});
    const Vec3 v = load_vec(rdram_, v_at);
    float pitch;
    // The same choice by signs, now of y and z. Were the scale to give degrees and the last offset
    // 90, a level view with z = 1 would give 90 - 90 = 0, and a rising one with z = 0.87 about 60
    // - 90 = -30. Unlike the yaw, the pitch is not brought into one turn.
    if (v.y < 0.0f && v.z < 0.0f) {
        pitch = mips::cvt_s_d(mips::cvt_d_s(term(K::pitch_scale_a, -v.z)) - dn(K::pitch_offset_a));
    } else if (v.z < 0.0f) {
        pitch = mips::cvt_s_d(-dn(K::pitch_offset_b) - mips::cvt_d_s(term(K::pitch_scale_b, -v.z)));
    } else if (v.y < 0.0f) {
        pitch = mips::cvt_s_d(-dn(K::pitch_offset_c) - mips::cvt_d_s(term(K::pitch_scale_c, v.z)));
    } else {
        pitch = mips::cvt_s_d(mips::cvt_d_s(term(K::pitch_scale_d, v.z)) - dn(K::pitch_offset_d));
    }
    set_f(rdram_, S::pitch, pitch);
}

// Leans the camera by how far the yaw moved in this frame. The former roll is added in, and the
// sum is multiplied by the scale over the divisor, so a turn goes on acting for some frames.
void SceneFrame::roll(bool entry_frame, float previous_yaw) {
    float r = f(rdram_, S::yaw) - previous_yaw;
    // Crossing the seam is not a big turn: with a full turn of 360, going from 350 to 10 gives
    // -340, which is brought back to 20.
    if (r > k(rdram_, K::turn_wrap_above)) r -= k(rdram_, K::turn_wrap_down);
    if (r < k(rdram_, K::turn_wrap_below)) r += k(rdram_, K::turn_wrap_up);
    const float c = state() == carousel_state::intro ? 0.0f : r * k(rdram_, K::roll_gain) + f(rdram_, S::roll);
    // The entry frame has no earlier yaw of this run to compare with. intro() may already have
    // left its state in that frame, so the flag is tested apart from the state.
    set_f(rdram_, S::roll, entry_frame ? 0.0f : c * k(rdram_, K::roll_scale) / k(rdram_, K::roll_divisor));
}

void SceneFrame::camera_and_listener() {
    const gpr m = slot(camera_matrix_slot);
    call(rdram_, ctx_, func_80017E0C, {m});
    // Roll, pitch, yaw and last the position are applied to one matrix, so the order of these
    // calls has to stay.
    call(rdram_, ctx_, func_80018014, {m, float_gpr(f(rdram_, S::roll))});
    call(rdram_, ctx_, func_80017EDC, {m, float_gpr(f(rdram_, S::pitch))});
    call(rdram_, ctx_, func_80017F78, {m, float_gpr(f(rdram_, S::yaw))});
    const float clock = f(rdram_, S::clock);
    const Vec3 eye = load_vec(rdram_, mips::addr(S::eye));
    const float sway_x = call_float(rdram_, ctx_, func_8002B2E0, clock / k(rdram_, K::sway_x_period));
    const float sway_z = call_float(rdram_, ctx_, func_8002B2E0, clock / k(rdram_, K::sway_z_period));
    // The sway is added to a copy. S::eye stays as it was, so the blends and transitions that
    // start from it do not pick up the drift. The camera and the listener share the swayed point.
    const Vec3 p{eye.x + k(rdram_, K::sway_x) * sway_x, eye.y, eye.z + k(rdram_, K::sway_z) * sway_z};
    call(rdram_, ctx_, func_80017E4C, {m, float_gpr(p.x), float_gpr(p.y), float_gpr(p.z)});
    store_vec(rdram_, mips::addr(S::camera_position), p);
    store_vec(rdram_, mips::addr(S::listener_position), p);
    const auto element_of = [&](int i) { return load_float(rdram_, m + 4 * i); };
    // Both axes come from the finished matrix, read as rows of three floats: the second entry of
    // each row, negated, for up, and the third for ahead.
    store_vec(rdram_, mips::addr(S::listener_axis_up), {-element_of(1), -element_of(4), -element_of(7)});
    store_vec(rdram_, mips::addr(S::listener_axis_ahead), {element_of(2), element_of(5), element_of(8)});

    const gpr listener = mips::addr(S::listener), position = mips::addr(S::listener_position);
    const gpr ahead = mips::addr(S::listener_axis_ahead), up = mips::addr(S::listener_axis_up);
    // The listener is set up once, with its ranges, and the flag keeps later frames from doing so
    // again. The update after it runs on each frame, the first included.
    if (byte(rdram_, S::listener_started) == 0) {
        const gpr range = float_gpr(k(rdram_, K::listener_range));
        const gpr far = float_gpr(k(rdram_, K::listener_far));
        call(rdram_, ctx_, func_80086074, {listener, position, ahead, ahead}, {up, range, range, far, 0, R::listener_level});
        set_byte(rdram_, S::listener_started, 1);
    }
    call(rdram_, ctx_, func_80086234, {listener, position, ahead, ahead}, {up, R::listener_level});
    call(rdram_, ctx_, func_8001700C, {mips::addr(S::view_matrix), m});
}

// ---- the highlight ----------------------------------------------------------------------

// Sets and clears the highlight bits on a code's parts: every part of its
// model, or for kind 0 element 2's two named parts; then applies them on
// `apply_model`, or on the code's own model when that is 0.
void SceneFrame::mark(std::uint32_t code, std::uint32_t set, std::uint32_t clear, gpr apply_model) {
    const gpr model = mips::lw(rdram_, element(code) + CarouselElement::model);
    if (kind(code) != R::named_parts_kind) {
        call(rdram_, ctx_, func_80050DC0, {model, 0, set, clear});
    } else {
        const gpr model2 = mips::lw(rdram_, element2() + CarouselElement::model);
        for (std::uint32_t name : K::highlight_part_names) {
            const gpr part = call(rdram_, ctx_, func_80050C98, {model2, mips::addr(name), 0});
            if (part == 0) translated::support::stop(routine, "element 2 has no part named at", name);
            const gpr mesh = mips::lw(rdram_, checked(routine, part + ModelNode::meshes, 4));
            // The parts are reached through their meshes' shared lists: the list goes in the
            // second argument with the model at 0, where the branch above passes the model and no
            // list.
            const gpr list = mips::lw(rdram_, checked(routine, mesh + ModelMesh::shared, 4));
            call(rdram_, ctx_, func_80050DC0, {0, list, set, clear});
        }
    }
    call(rdram_, ctx_, func_80050E78, {apply_model != 0 ? apply_model : model});
}

void SceneFrame::highlight() {
    // Rest takes more than the state: both speeds must be exactly 0, so the highlight waits until
    // the camera stands still.
    const bool rest = f(rdram_, S::eye_speed) == 0.0f && f(rdram_, S::target_speed) == 0.0f &&
                      state() == carousel_state::rest;
    // 0 means that no code is lit. Because the lit code is remembered, the marks are written only
    // on a change and not on each frame.
    const std::uint32_t lit = byte(rdram_, S::highlighted_code);
    if (rest) {
        const std::uint32_t code = current_code();
        if (lit != code) {
            const gpr apply = kind(code) == R::named_parts_kind ? mips::lw(rdram_, element2() + CarouselElement::model) : 0;
            mark(code, R::lit_bit, R::unlit_bit, apply);
            set_byte(rdram_, S::highlighted_code, code);
        }
    } else if (lit != 0) {
        // The two bits swap roles against the call above: the unlit one is set and the lit one
        // cleared.
        mark(translated::carousel::checked_code(routine, lit), R::unlit_bit, R::lit_bit, 0);
        set_byte(rdram_, S::highlighted_code, 0);
    }
    call(rdram_, ctx_, func_800166D8, {rest ? 0u : 1u});
    call(rdram_, ctx_, func_800166C8, {rest ? 1u : 0u});
}

}  // namespace

// Steps the scene's state, then derives the view from where that step left the eye and the target.
// The second half does not depend on the state, so the sway and the listener go on while the scene
// is leaving.
void ovl1_func_8009C6AC(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_8009C6AC");
    const std::uint32_t variant = mips::lo32(ctx->r[mips::a0]) & 0xFF;
    const Frame frame(rdram, ctx, frame_size, ra_slot);
    SceneFrame scene(rdram, ctx, frame, variant);

    // Comes before the switch, since an arrival changes the state that the switch looks at.
    if (scene.state() == carousel_state::travel) scene.steer();
    call(rdram, ctx, ovl1_func_8009F2EC, {});

    bool entry_frame = false;
    switch (scene.state()) {
        case carousel_state::entry:
            scene.entry();
            entry_frame = true;
            [[fallthrough]];
        case carousel_state::intro:
            scene.intro();
            break;
        case carousel_state::travel:
            // Travel goes on into the input step, so on the way the selection can still change or
            // a confirm be latched.
            scene.travel();
            [[fallthrough]];
        case carousel_state::rest:
            scene.rest_and_input();
            break;
        case carousel_state::side_path:
            scene.side_path();
            break;
        case carousel_state::close_up:
        case carousel_state::presentation:
        case carousel_state::final_approach:
            // A confirm leaves unless a fade runs; while one runs the frame
            // goes on with the close-up's first step whatever the state, as
            // the game's own code does.
            if ((scene.pressed() & R::confirm_buttons) != 0) {
                if (!scene.fade_running()) {
                    scene.leave(R::confirm_ramp);
                } else {
                    scene.close_up();
                }
            } else if (scene.state() == carousel_state::close_up) {
                scene.close_up();
            } else if (scene.state() == carousel_state::presentation) {
                scene.presentation();
            } else {
                scene.final_approach();
            }
            break;
        default:
            // Leaving, and any state past it: no step.
            break;
    }

    // Has to be read before orient() overwrites it, since roll() works on the difference between
    // the two yaws. The camera matrix in turn needs the new roll, so it is built last.
    const float previous_yaw = f(rdram, S::yaw);
    scene.orient();
    scene.roll(entry_frame, previous_yaw);
    scene.camera_and_listener();
    scene.highlight();
}
