// The entry selection screen's frame: the controller, the choice between
// entries with the picture change through the picture job, the details view
// and its description with the entry's speech, the name panel's slide, the
// camera, the draw, and the way out with the closing fade.
#include <cstdio>

#include "assets/assets.h"
#include "collision/collision.h"
#include "common/routine_support.h"
#include "display_list/display_list.h"
#include "entry_screen/entry_screen.h"
#include "entry_screen/entry_screen_support.h"
#include "frame/frame_controllers.h"
#include "frontend/frontend.h"
#include "frontend_shared/frontend_shared.h"
#include "math/math.h"
#include "menu_support/menu_support.h"
#include "menu_text/menu_text.h"
#include "music/music.h"
#include "pictures/pictures.h"
#include "records/entry_screen.h"
#include "sdk/sdk_format.h"
#include "sound/sound_api.h"
#include "text/text.h"
#include "video/video.h"

using mips::addr;
using mips::gpr;
using translated::support::call;
using translated::support::call_float;
using translated::support::float_gpr;
using namespace translated::records;
using namespace translated::entry_screen;

namespace {

using X = EntryScreen;
using F = EntryScreenFrameData;
using P = EntryScreenText;

// The reply's low 32 bits are a button mask, which callers test with F's masks. Two routines ask
// for it in a frame: ovl1_func_800A072C, which shares one reading between its helpers, and
// ovl1_func_800A16D8 for the back button.
std::uint32_t pressed(std::uint8_t* rdram, RegisterContext* ctx) {
    return mips::lo32(call(rdram, ctx, func_8006EAA0, {byte(rdram, X::controller)}));
}

// The returned handle matters where a sound is touched again later: change_sound bends it, and the
// typing sound's handle is kept in description_voice so that it can be stopped.
gpr sound(std::uint8_t* rdram, RegisterContext* ctx, std::uint32_t id, std::uint32_t volume) {
    return call(rdram, ctx, func_8008DB88, {id, volume, F::pan});
}

// The picture change's sound, its second call marking the fade's end or start.
void change_sound(std::uint8_t* rdram, RegisterContext* ctx, std::uint32_t bend) {
    const gpr handle = sound(rdram, ctx, F::change_sound, F::change_volume);
    call(rdram, ctx, func_8008DD50, {handle, bend});
}

float ease(std::uint8_t* rdram, RegisterContext* ctx, float x) { return call_float(rdram, ctx, func_8005AD34, x); }

gpr text(std::uint8_t* rdram, RegisterContext* ctx, std::uint32_t id) { return call(rdram, ctx, func_8004D09C, {id}); }

// An index that picks a text, a clip or a mask bit; one a save or a mod has
// put outside the entries stops here rather than read past the tables.
std::uint32_t entry_index(const char* routine, std::uint32_t index) {
    // The index is unsigned, so a negative value arrives as a huge one and fails the same test.
    // Handing the index back lets the check sit inside the expression that uses it.
    if (index >= X::entry_count) translated::support::stop(routine, "entry index outside the entries", index);
    return index;
}

// The description box closes; its typing sound stops.
void close_box(std::uint8_t* rdram, RegisterContext* ctx) {
    call(rdram, ctx, func_80079CF0, {mips::lw(rdram, addr(X::description_box))});
    // 0xFFFFFFFF marks that no typing sound is held. Storing it after the stop keeps a second
    // close from stopping the same handle again.
    if (word(rdram, X::description_voice) != 0xFFFFFFFFu) {
        call(rdram, ctx, func_8008DC34, {mips::lw(rdram, addr(X::description_voice))});
        set32(rdram, X::description_voice, 0xFFFFFFFFu);
    }
}

// The box closes and the name panel comes back once it has.
void close_description(std::uint8_t* rdram, RegisterContext* ctx) {
    // Unlike the closing half of description_toggle, this clears description_open at once.
    // waiting_for_box then makes ovl1_func_800A187C watch the box and start the panel's return
    // slide when the box answers 1.
    close_box(rdram, ctx);
    set8(rdram, X::description_open, 0);
    set8(rdram, X::waiting_for_box, 1);
}

// Zero means no speech. The handle is left in place here: ovl1_func_800A3650 zeroes it when the
// speech's update answers 1, and until then neither start in ovl1_func_800A2C78 can begin another.
void stop_speech(std::uint8_t* rdram, RegisterContext* ctx) {
    const gpr speech = mips::lw(rdram, addr(X::speech));
    if (speech != 0) call(rdram, ctx, ovl1_func_800AAF9C, {speech});
}

// clips points at two halfwords in the caller's frame. The caller has already put the end mark in
// the second and this fills the first, so current must have passed entry_index. Setting
// speech_armed bars the delayed start until a picture change has finished its fade-in.
void begin_speech(std::uint8_t* rdram, RegisterContext* ctx, gpr clips, std::uint32_t current) {
    mips::sh(rdram, clips, F::clip_base + current);
    set32(rdram, X::speech,
          mips::lo32(call(rdram, ctx, ovl1_func_800AAED0, {clips, float_gpr(0.7f), F::speech_volume})));
    set8(rdram, X::speech_armed, 1);
}

// Both models of the second pair take a node flag; a model the set-up
// could not make is left out.
void flag_second_pair(std::uint8_t* rdram, RegisterContext* ctx, std::uint32_t flag) {
    // Two passes, so that both models have taken the flag before func_80050E78 runs on either of
    // them.
    for (std::uint32_t m : {2u, 3u})
        if (const gpr instance = model_instance(rdram, m)) call(rdram, ctx, func_80050DC0, {instance, 0, flag, 0});
    for (std::uint32_t m : {2u, 3u})
        if (const gpr instance = model_instance(rdram, m)) call(rdram, ctx, func_80050E78, {instance});
}

// The fade timer moved on by its rate and held at its end.
float advance_fade(std::uint8_t* rdram, float step, std::uint32_t rate, float end) {
    // The clamp lets callers compare the timer with its end exactly. With an end of 1, a timer of
    // 0.95 and a movement of 0.1, the sum 1.05 is stored as 1.
    float t = get(rdram, X::fade_timer) + step * k(rdram, rate);
    if (t > end) t = end;
    put(rdram, X::fade_timer, t);
    return t;
}

// A fade of the change begins with its sound, from a timer of 0.
void begin_fade(std::uint8_t* rdram, RegisterContext* ctx, std::uint32_t bend, std::uint32_t next_step) {
    change_sound(rdram, ctx, bend);
    put(rdram, X::fade_timer, 0.0f);
    set8(rdram, X::change_step, next_step);
}

// A state machine held in change_step: 0 idle, 1 fading the old picture out, 2 waiting for the
// picture job, 3 fading in. It runs before the frame's input is handled, so an entry chosen in
// browse starts its fade on the next frame.
void picture_change(std::uint8_t* rdram, RegisterContext* ctx, float step, gpr reply) {
    constexpr const char* routine = "ovl1_func_800A072C";
    switch (byte(rdram, X::change_step)) {
    case 0:
        // The idle step only compares the two indices, so whoever changes current_index need not
        // start anything. A choice made while a change is running is picked up here once that
        // change has returned to 0.
        if (byte(rdram, X::current_index) != byte(rdram, X::shown_index)) begin_fade(rdram, ctx, F::change_bend_out, 1);
        break;
    case 1: {
        const float end = k(rdram, F::fade_out_end);
        // The level is the end less the eased timer, so it falls while the timer rises.
        put(rdram, X::picture_level, end - ease(rdram, ctx, advance_fade(rdram, step, F::fade_out_rate, end)));
        if (get(rdram, X::fade_timer) < end) break;
        // A confirmed entry leaves here instead of loading a picture. The step stays 1 and the
        // timer stays at its end, so this branch runs again on later frames; the way out is
        // started only when ovl1_func_800A53B8 answers 0.
        if (byte(rdram, X::entry_confirmed) == 1) {
            if (call(rdram, ctx, ovl1_func_800A53B8, {}) == 0) call(rdram, ctx, ovl1_func_800A3694, {});
            set8(rdram, X::phase, X::phase_leaving);
            set32(rdram, X::result, byte(rdram, X::current_index));
            break;
        }
        set8(rdram, X::change_step, 2);
        // The index is read at the end of the fade-out, not at its start. Going from entry 2 to 3
        // and on to 4 while the picture fades therefore loads only 4; a step made after this point
        // causes a second change.
        const std::uint32_t shown = byte(rdram, X::current_index);
        set8(rdram, X::shown_index, shown);
        if (byte(rdram, X::picture_change_suppressed) == 0) {
            mips::sb(rdram, addr(X::name_buffer), 0);
            if (!translated::sdk::format_bounded(rdram, ctx, routine, addr(X::name_buffer), X::name_buffer_size,
                                                 addr(EntryScreenData::picture_name_format), shown, false))
            {
                std::printf("[aesk] %s: the picture's name does not fit its buffer, entry %u\n", routine, shown);
                std::fflush(stdout);
            }
            const gpr ticket =
                call(rdram, ctx, ovl1_func_800A5078, {mips::lw(rdram, addr(X::picture)), addr(X::name_buffer)});
            // A picture the heap could not queue gets no reply: the change
            // goes on as one without a new picture, with the one shown.
            if (static_cast<std::int32_t>(mips::lo32(ticket)) < 0) set8(rdram, X::picture_change_suppressed, 1);
            // The icons are laid out again between the two fades, together with the request for
            // the new picture, so they follow shown_index rather than the cursor.
            call(rdram, ctx, ovl1_func_800A28FC, {mips::lw(rdram, addr(X::draw_list)), shown});
        }
        break;
    }
    case 2:
        // The job is polled first even when the change is suppressed, because the left side of the
        // || is evaluated before the flag is looked at.
        if (call(rdram, ctx, ovl1_func_800A512C, {reply}) != 0 || byte(rdram, X::picture_change_suppressed) != 0) {
            begin_fade(rdram, ctx, F::change_bend_in, 3);
            // The suppression holds for one change only; the next one asks for a picture again.
            set8(rdram, X::picture_change_suppressed, 0);
        }
        break;
    case 3: {
        const float end = k(rdram, F::fade_in_end);
        const float e = ease(rdram, ctx, advance_fade(rdram, step, F::fade_in_rate, end));
        put(rdram, X::picture_level, e);
        // Only the first fade-in, the one phases starts after its wait, finds this flag set. Later
        // fade-ins leave the camera where it is.
        const bool intro = byte(rdram, X::intro_camera_pending) == 1;
        if (intro) {
            // u and e are the two weights of a blend. With an end of 1 and e at 0.25, pitch,
            // height and distance are each three quarters initial value and one quarter working
            // value.
            const float u = end - e;
            put(rdram, X::camera_pitch, k(rdram, F::initial_pitch) * u + k(rdram, F::working_pitch) * e);
            put(rdram, X::camera_height, k(rdram, F::initial_height) * u + k(rdram, F::working_height) * e);
            put(rdram, X::camera_distance, k(rdram, F::initial_distance) * u + k(rdram, F::working_distance) * e);
            put(rdram, X::intro_value, k(rdram, F::intro_value_scale) * e);
            // ovl1_func_800A0440 reads this later in the same frame for the name and prompt fades
            // and for the heading's level, so these come in along with the first picture.
            put(rdram, X::intro_progress, e);
        }
        // The game compares for equality: the clamp above makes the end exact.
        if (get(rdram, X::fade_timer) != end) break;
        if (intro) {
            flag_second_pair(rdram, ctx, F::intro_flag);
            // Light 3 leaves the view with the intro.
            set32(rdram, X::light(2) + SceneLight::next, 0);
            call(rdram, ctx, func_800166C8, {1});
            set8(rdram, X::intro_camera_pending, 0);
        }
        put(rdram, X::fade_timer, 0.0f);
        // details_open remembers which of the two views was showing, so the phase can be chosen
        // again from it when the change ends.
        set8(rdram, X::phase, byte(rdram, X::details_open) != 0 ? X::phase_details : X::phase_browsing);
        // Clearing the flag allows the delayed speech in ovl1_func_800A2C78 to start for the entry
        // now shown.
        set8(rdram, X::speech_armed, 0);
        set8(rdram, X::change_step, 0);
        break;
    }
    default:
        break;
    }
}

// Opens or closes the description. It acts only in the two interactive phases, with no picture
// change and no panel slide running, because the box and the name panel take turns on the screen.
void description_toggle(std::uint8_t* rdram, RegisterContext* ctx, std::uint32_t buttons) {
    const std::uint32_t phase = byte(rdram, X::phase);
    if (phase != X::phase_browsing && phase != X::phase_details) return;
    if (byte(rdram, X::change_step) != 0 || byte(rdram, X::slide_direction) != 0) return;
    // reopen_description stands in for a button press. browse sets it when a step closes an open
    // description, and it takes effect on the first frame that passes the two tests above, once
    // the picture change is over.
    if ((buttons & F::c_buttons) == 0 && byte(rdram, X::reopen_description) == 0) return;
    set8(rdram, X::reopen_description, 0);
    if (byte(rdram, X::description_open) != 0) {
        // The open flag stays until the name panel is back.
        close_box(rdram, ctx);
        set8(rdram, X::waiting_for_box, 1);
        // Closing by hand sets the flag so that the entry's speech does not start by itself
        // afterwards; the next picture change clears it.
        set8(rdram, X::speech_armed, 1);
        put(rdram, X::speech_delay, k(rdram, F::speech_delay_closed));
        return;
    }
    const gpr box = mips::lw(rdram, addr(X::description_box));
    // An answer of 1 means the box is fully closed. While it is still opening or closing, the
    // request is dropped.
    if (call(rdram, ctx, func_80079D10, {box}) != 1) return;
    set8(rdram, X::description_open, 1);
    call(rdram, ctx, func_80079BA0, {5, 0, 296});
    // The text's number is the base plus the entry, so entry 3 uses the base plus 3; the index is
    // checked before it is used that way.
    const std::uint32_t current = entry_index("ovl1_func_800A072C", byte(rdram, X::current_index));
    call(rdram, ctx, func_80078C4C, {box, text(rdram, ctx, current + F::description_text_base), 8});
    call(rdram, ctx, func_80079BA0, {2, 512, 0});
    // 0xFF is -1 in a signed byte, the direction that slides the name panel away.
    // ovl1_func_800A187C runs later in the same frame and already moves it.
    set8(rdram, X::slide_direction, 0xFF);
}

// Handles the cursor and the first confirm. A left or right press returns before the confirm is
// looked at, so one frame never does both.
void browse(std::uint8_t* rdram, RegisterContext* ctx, float step, std::uint32_t buttons) {
    float timer = get(rdram, X::phase_timer) + step;
    put(rdram, X::phase_timer, timer);
    // The swing grows in proportion to the time spent browsing and is then held at its maximum, so
    // the camera starts to bob gradually. The timer counts from the 0 stored at the end of the
    // intro's wait.
    float bob = timer / k(rdram, F::bob_time_scale);
    if (bob > k(rdram, F::bob_max)) bob = k(rdram, F::bob_max);
    put(rdram, X::bob_amplitude, bob);
    const std::uint32_t current = byte(rdram, X::current_index);
    std::uint32_t next = current;
    // Left wins when both directions are pressed in the same frame.
    const bool left = (buttons & F::left_buttons) != 0, right = !left && (buttons & F::right_buttons) != 0;
    if (left) {
        // The previous index is stored even when the step is refused. Pressing left at entry 0
        // leaves previous and current both 0, and the arrows' routine receives that pair.
        set8(rdram, X::previous_index, current);
        if (current != 0) next = current - 1;
    } else if (right) {
        // Moving right needs the next entry's bit in selectable_mask: from entry 4, bit 5 must be
        // set. Moving left has no such test and stops only at entry 0.
        set8(rdram, X::previous_index, current);
        // srlv takes the shift's low five bits.
        if (((word(rdram, X::selectable_mask) >> ((current + 1) & 31)) & 1) != 0) next = (current + 1) & 0xFF;
    }
    if (left || right) {
        set8(rdram, X::current_index, next);
        if (next == current) return;
        sound(rdram, ctx, F::step_sound, F::step_volume);
        call(rdram, ctx, func_800785C4,
             {mips::lw(rdram, addr(X::name_fade)), text(rdram, ctx, entry_index("ovl1_func_800A072C", next))});
        stop_speech(rdram, ctx);
        // Each step sets the delay afresh, so moving quickly through the entries does not start a
        // speech for every one passed.
        put(rdram, X::speech_delay, k(rdram, F::speech_delay_step));
        // The box is closed with the old entry's text in it, and the request to open it again is
        // left for description_toggle.
        if (byte(rdram, X::description_open) != 0) {
            close_description(rdram, ctx);
            set8(rdram, X::reopen_description, 1);
        }
        return;
    }
    if ((buttons & F::confirm_buttons) == 0) return;
    // The prompt's fade has to answer 0 and no picture change may be running. A press that comes
    // too early is ignored, not remembered.
    if (call(rdram, ctx, func_80079C58, {mips::lw(rdram, addr(X::prompt_fade))}) != 0) return;
    if (byte(rdram, X::change_step) != 0) return;
    if (byte(rdram, X::description_open) != 0) close_description(rdram, ctx);
    sound(rdram, ctx, F::confirm_sound, F::confirm_volume);
    call(rdram, ctx, func_800785C4, {mips::lw(rdram, addr(X::prompt_fade)), text(rdram, ctx, F::details_prompt_text)});
    call(rdram, ctx, ovl1_func_800A2AE0, {current});
    call(rdram, ctx, ovl1_func_800A28FC, {mips::lw(rdram, addr(X::draw_list)), current});
    // The phase and details_open are set together: the phase directs input, while details_open
    // survives to restore it at the end of a fade-in.
    set8(rdram, X::phase, X::phase_details);
    set8(rdram, X::details_open, 1);
    put(rdram, X::arrow_rate, k(rdram, F::arrow_rate_details));
}

// The second confirm takes the entry. Left and right are not looked at in this phase, so the entry
// cannot change under the details.
void details(std::uint8_t* rdram, RegisterContext* ctx, std::uint32_t buttons) {
    if ((buttons & F::confirm_buttons) == 0) return;
    if (call(rdram, ctx, func_80079C58, {mips::lw(rdram, addr(X::prompt_fade))}) != 0) return;
    if (byte(rdram, X::entry_confirmed) != 0) return;
    if (byte(rdram, X::description_open) != 0) close_description(rdram, ctx);
    sound(rdram, ctx, F::confirm_sound, F::confirm_volume);
    call(rdram, ctx, func_8007DF44, {0, 1000, mips::lw(rdram, addr(X::music)), 1});
    call(rdram, ctx, func_8008D91C, {0, 1000, 254});
    // This flag makes the end of the fade-out leave the screen in picture_change, and it stops a
    // further confirm from running these lines twice.
    set8(rdram, X::entry_confirmed, 1);
    set8(rdram, X::picture_change_suppressed, 1);
    // A shown index of none makes the idle step begin the fade-out.
    set8(rdram, X::shown_index, X::no_index);
    // In this phase the description toggle, the back button and the delayed speech all hold back,
    // while picture_change still runs to finish the fade.
    set8(rdram, X::phase, X::phase_leaving);
}

// Runs the phases from initial through intro to browsing and details, then leaving. The initial
// block resets the screen's state once, since it ends by moving the phase on.
void phases(std::uint8_t* rdram, RegisterContext* ctx, float step, std::uint32_t buttons) {
    if (byte(rdram, X::phase) == X::phase_initial) {
        for (std::uint32_t at : {X::bob_amplitude, X::intro_value, X::phase_timer}) put(rdram, at, 0.0f);
        set8(rdram, X::intro_camera_pending, 1);
        set8(rdram, X::entry_confirmed, 0);
        put(rdram, X::picture_level, 0.0f);
        put(rdram, X::intro_progress, 0.0f);
        set8(rdram, X::picture_change_suppressed, 0);
        set8(rdram, X::reopen_description, 0);
        put(rdram, X::flicker_timer, k(rdram, F::start_flicker));
        put(rdram, X::camera_pitch, k(rdram, F::start_pitch));
        put(rdram, X::camera_height, k(rdram, F::start_height));
        put(rdram, X::camera_distance, k(rdram, F::start_distance));
        put(rdram, X::details_blend, k(rdram, F::start_blend));
        set8(rdram, X::phase, X::phase_intro);
    }
    // Phase 1 runs in the frame phase 0 ends.
    switch (byte(rdram, X::phase)) {
    case X::phase_intro: {
        const float timer = get(rdram, X::phase_timer) + step;
        put(rdram, X::phase_timer, timer);
        if (timer < k(rdram, F::intro_wait)) break;
        // browse reuses this timer for the growth of the bob, so it has to start from 0 again.
        put(rdram, X::phase_timer, 0.0f);
        // Browsing begins before the first fade-in has ended. The cursor can already move, but a
        // confirm waits because change_step is not 0.
        set8(rdram, X::phase, X::phase_browsing);
        // The first fade-in, with the intro's camera move.
        begin_fade(rdram, ctx, F::change_bend_in, 3);
        put(rdram, X::arrow_rate, k(rdram, F::arrow_rate_browsing));
        break;
    }
    case X::phase_browsing:
        browse(rdram, ctx, step, buttons);
        break;
    case X::phase_details:
        details(rdram, ctx, buttons);
        break;
    default:
        break;
    }
}

struct SelectionFrame {
    static constexpr std::int32_t size = 0x60, ra = 0x5C;
    // The matrix takes twelve floats, 48 bytes, so it runs from 0x18 to 0x47 and the reply byte
    // follows directly at 0x48.
    static constexpr std::int32_t matrix = 0x18;  // 4x3 floats
    static constexpr std::int32_t reply = 0x48;   // the picture job's reply byte
};

// The calls work on one matrix in turn, so their order is part of the result: pitch, then the
// height and distance offset, then yaw. The view receives the matrix last, when it is complete.
void camera(std::uint8_t* rdram, RegisterContext* ctx, gpr m) {
    call(rdram, ctx, func_80017E0C, {m});
    call(rdram, ctx, func_80017EDC, {m, float_gpr(get(rdram, X::camera_pitch))});
    const float s = call_float(rdram, ctx, func_8002B2E0, get(rdram, X::running_time) / k(rdram, F::bob_period));
    // With a bob amplitude of 0 the first term vanishes and the distance is camera_distance plus
    // the fixed offset, as during the wait before browsing.
    const float z = get(rdram, X::bob_amplitude) * s * k(rdram, F::bob_scale) + get(rdram, X::camera_distance) +
                    k(rdram, F::bob_offset);
    call(rdram, ctx, func_80017E4C, {m, 0, float_gpr(get(rdram, X::camera_height)), float_gpr(z)});
    call(rdram, ctx, func_80017F78, {m, float_gpr(get(rdram, X::camera_yaw))});
    call(rdram, ctx, func_8001700C, {addr(X::view + view_record::matrix), m});
}

}  // namespace

// The controller of the frame. The buttons are read once and shared, the description is handled
// before the phases, and the camera comes last so that it uses the pitch, height, distance and bob
// written in this same frame.
void ovl1_func_800A072C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800A072C");
    const translated::support::Frame frame(rdram, ctx, SelectionFrame::size, SelectionFrame::ra);
    const float step = get(rdram, X::frame_step);
    float yaw = get(rdram, X::camera_yaw) + step * k(rdram, F::yaw_rate);
    // One subtraction keeps the yaw below the period as long as a single frame turns it by less
    // than a full period.
    if (yaw >= k(rdram, F::yaw_period)) yaw -= k(rdram, F::yaw_period);
    put(rdram, X::camera_yaw, yaw);
    picture_change(rdram, ctx, step, frame.slot(SelectionFrame::reply));
    const std::uint32_t buttons = pressed(rdram, ctx);
    description_toggle(rdram, ctx, buttons);
    phases(rdram, ctx, step, buttons);
    camera(rdram, ctx, frame.slot(SelectionFrame::matrix));
}

// Moves the name panel: direction -1 slides it away, 1 brings it back and 0 is rest. The direction
// is read after the test of the box, so a return slide starts in the frame in which the box has
// closed.
void ovl1_func_800A187C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800A187C");
    const translated::support::Frame frame(rdram, ctx, 0x18, 0x14);
    if (byte(rdram, X::waiting_for_box) != 0 &&
        call(rdram, ctx, func_80079D10, {mips::lw(rdram, addr(X::description_box))}) == 1) {
        set8(rdram, X::slide_direction, 1);
        set8(rdram, X::waiting_for_box, 0);
    }
    const float step = get(rdram, X::frame_step);
    const float position = get(rdram, X::slide_position);
    // The byte 0xFF has to be read as signed to become -1; as 255 it would match neither branch.
    const auto direction = static_cast<std::int8_t>(byte(rdram, X::slide_direction));
    if (direction == -1) {
        const float closed = k(rdram, F::slide_closed);
        if (position <= closed) {
            put(rdram, X::slide_position, closed);
            set8(rdram, X::slide_direction, 0);
        } else {
            const float p = position - step;
            put(rdram, X::slide_position, p <= 0.0f ? 0.0f : p);
        }
    } else if (direction == 1) {
        const float open = k(rdram, F::slide_open);
        // The position is clamped to the open end in one frame and the direction is cleared on the
        // next. Input that waits for direction 0 therefore resumes one frame after the panel has
        // arrived.
        if (position >= open) {
            put(rdram, X::slide_position, open);
            set8(rdram, X::slide_direction, 0);
            // After a close by hand the flag has stayed set until now; after close_description it
            // is already 0.
            set8(rdram, X::description_open, 0);
        } else {
            const float p = position + step;
            put(rdram, X::slide_position, p >= open ? open : p);
        }
    }
}

void ovl1_func_800A2C78(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800A2C78");
    constexpr const char* routine = "ovl1_func_800A2C78";
    // The step comes in float register 12 and is taken before the calls below can overwrite that
    // register.
    const float step = mips::fpr_s(ctx, 12);
    const translated::support::Frame frame(rdram, ctx, 0x20, 0x1C);
    const gpr clips = frame.slot(0x18);
    mips::sh(rdram, clips, 0);
    mips::sh(rdram, clips + 2, F::clip_end);
    // The box's update answers with an event code. Code 1 starts the typing sound and, if none is
    // running, the speech; 2 ends the typing sound; 3 cuts both off with the closing sound; 4
    // plays the closing sound alone.
    const std::uint32_t code =
        mips::lo32(call(rdram, ctx, func_80078DE0, {mips::lw(rdram, addr(X::description_box)), float_gpr(step)})) & 0xFF;
    switch (code) {
    case 1:
        if (word(rdram, X::speech) == 0) {
            begin_speech(rdram, ctx, clips, entry_index(routine, byte(rdram, X::current_index)));
            put(rdram, X::speech_delay, k(rdram, F::speech_delay_opened));
        }
        set32(rdram, X::description_voice, mips::lo32(sound(rdram, ctx, F::typing_sound, F::typing_volume)));
        break;
    case 2:
        call(rdram, ctx, func_8008DC34, {mips::lw(rdram, addr(X::description_voice))});
        set32(rdram, X::description_voice, 0xFFFFFFFFu);
        break;
    case 3:
        stop_speech(rdram, ctx);
        call(rdram, ctx, func_8008DC34, {mips::lw(rdram, addr(X::description_voice))});
        sound(rdram, ctx, F::closing_sound, F::closing_volume);
        break;
    case 4:
        sound(rdram, ctx, F::closing_sound, F::closing_volume);
        break;
    default:
        break;
    }
    // The delay stands still during a picture change, so it counts only time in which the entry's
    // picture is fully shown.
    if (byte(rdram, X::change_step) != 0) return;
    const float delay = get(rdram, X::speech_delay) - step;
    put(rdram, X::speech_delay, delay);
    // The speech starts only while the delay lies between speech_window and 0. A delay of 0.5 less
    // a step of 1 gives -0.5, which starts it if the window reaches below that; a delay that has
    // run past the window starts nothing.
    if (delay > k(rdram, F::speech_window) && delay < 0.0f && byte(rdram, X::speech_armed) == 0 &&
        word(rdram, X::speech) == 0 && byte(rdram, X::phase) != X::phase_leaving) {
        begin_speech(rdram, ctx, clips, entry_index(routine, byte(rdram, X::current_index)));
        put(rdram, X::speech_delay, k(rdram, F::speech_delay_begun));
    }
}

void ovl1_func_800A3650(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800A3650");
    const float step = mips::fpr_s(ctx, 12);
    const translated::support::Frame frame(rdram, ctx, 0x18, 0x14);
    const gpr speech = mips::lw(rdram, addr(X::speech));
    if (speech == 0) return;
    // Zeroing the handle when the update answers 1 is what permits the next speech to begin.
    if (call(rdram, ctx, ovl1_func_800AAD70, {speech, float_gpr(step)}) == 1) set32(rdram, X::speech, 0);
}

// The back button undoes one level at a time: from the details to browsing, and from browsing out
// of the screen. It keeps the same phase, change and slide conditions as description_toggle.
void ovl1_func_800A16D8(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800A16D8");
    const translated::support::Frame frame(rdram, ctx, 0x18, 0x14);
    const std::uint32_t phase = byte(rdram, X::phase);
    if (phase != X::phase_browsing && phase != X::phase_details) return;
    if (byte(rdram, X::change_step) != 0 || byte(rdram, X::slide_direction) != 0) return;
    if ((pressed(rdram, ctx) & F::back_button) == 0) return;
    if (call(rdram, ctx, func_80079C58, {mips::lw(rdram, addr(X::prompt_fade))}) != 0) return;
    if (byte(rdram, X::description_open) != 0) close_description(rdram, ctx);
    if (byte(rdram, X::details_open) == 1) {
        call(rdram, ctx, func_800785C4, {mips::lw(rdram, addr(X::prompt_fade)), text(rdram, ctx, P::prompt_text)});
        sound(rdram, ctx, F::closed_sound, F::closed_volume);
        set8(rdram, X::phase, X::phase_browsing);
        set8(rdram, X::details_open, 0);
        put(rdram, X::arrow_rate, k(rdram, F::arrow_rate_closed));
        return;
    }
    // A nonzero answer means that the way out is already under way, so it is not started a second
    // time.
    if (call(rdram, ctx, ovl1_func_800A53B8, {}) != 0) return;
    call(rdram, ctx, ovl1_func_800A3694, {});
    // Phase and change step together, as one halfword.
    mips::sh(rdram, addr(X::phase), F::leaving_phase_word);
    set32(rdram, X::result, X::result_left);
}

// Starts the way out for both the confirmed entry and the back button. Both callers ask
// ovl1_func_800A53B8 first, and ovl1_func_800A0440 then advances the closing fade each frame
// through ovl1_func_800A52BC.
void ovl1_func_800A3694(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800A3694");
    const translated::support::Frame frame(rdram, ctx, 0x18, 0x14);
    call(rdram, ctx, func_8007DF44, {0, 400, mips::lw(rdram, addr(X::music)), 1});
    call(rdram, ctx, func_8008D91C, {0, 400, 254});
    stop_speech(rdram, ctx);
    flag_second_pair(rdram, ctx, F::leaving_flag);
    call(rdram, ctx, func_800166D8, {1});
    call(rdram, ctx, ovl1_func_800A519C, {mips::lw(rdram, addr(X::draw_list)), addr(X::view), float_gpr(24.0f)});
}

void ovl1_func_800A0440(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800A0440");
    const translated::support::Frame frame(rdram, ctx, 0x20, 0x1C);
    call(rdram, ctx, ovl1_func_800BD404, {});
    // The step is the float result of the call above, so it is taken from register 0 before
    // another call can replace it.
    const float step = mips::fpr_s(ctx, 0);
    // ovl1_func_800A072C and ovl1_func_800A187C read the step from here; the routines that expect
    // it in register 12 get it set again just before their call, since any call between may change
    // that register.
    put(rdram, X::frame_step, step);
    call(rdram, ctx, func_80003724, {});
    call(rdram, ctx, func_8006E830, {});
    put(rdram, X::running_time, get(rdram, X::running_time) + step * k(rdram, F::time_rate));
    call(rdram, ctx, func_8001277C, {});
    mips::set_fpr_s(ctx, 12, step);
    call(rdram, ctx, ovl1_func_800A2C78, {});
    call(rdram, ctx, ovl1_func_800A072C, {});
    call(rdram, ctx, ovl1_func_800A187C, {});
    mips::set_fpr_s(ctx, 12, step);
    call(rdram, ctx, ovl1_func_800A3650, {});
    // The progress is loaded as a raw word: its float bits pass unchanged in an integer register,
    // without conversion.
    const gpr progress = mips::lw(rdram, addr(X::intro_progress));
    for (std::uint32_t fade : {X::name_fade, X::prompt_fade})
        call(rdram, ctx, func_80078874, {mips::lw(rdram, addr(fade)), progress, float_gpr(step)});

    // The phases set only the rate, and the level follows it here. Both ends are clamped, so a
    // rate can stay in force after the level has arrived.
    float level = get(rdram, X::arrow_level) + step * get(rdram, X::arrow_rate);
    if (level > k(rdram, F::arrow_level_max)) level = k(rdram, F::arrow_level_max);
    if (level < 0.0f) level = 0.0f;
    put(rdram, X::arrow_level, level);
    call(rdram, ctx, ovl1_func_800A3014,
         {byte(rdram, X::current_index), byte(rdram, X::previous_index), float_gpr(level)});
    const float intro = get(rdram, X::intro_progress) * k(rdram, F::intro_level_scale);
    call(rdram, ctx, func_800779E4,
         {P::line_page, P::heading_element, level_byte(rdram, intro, F::intro_level_threshold)});

    mips::set_fpr_s(ctx, 12, step);
    call(rdram, ctx, ovl1_func_800A197C, {});
    // The object list is built anew each frame, so the root is emptied before the beams and the
    // models are linked in.
    set32(rdram, X::view + view_record::root, 0);
    call(rdram, ctx, ovl1_func_800A11D0, {});
    // Models 3, 1, 2, 0 pushed in front of the beams: the list reads 0, 2, 1, 3.
    for (std::uint32_t m : {3u, 1u, 2u, 0u}) {
        const gpr instance = model_instance(rdram, m);
        if (instance == 0) continue;
        const gpr node = instance + SceneModelEntry::instance_node;
        const gpr head = mips::lw(rdram, addr(X::view + view_record::root));
        // Each node goes in at the head: after 3 and then 1, node 1 points on to 3 and 3 points
        // back to 1. Both links are written each time, so nothing from the last frame's list
        // remains in the node.
        mips::sw(rdram, node + ModelNode::next, head);
        if (head != 0) mips::sw(rdram, head + ModelNode::previous, node);
        mips::sw(rdram, node + ModelNode::previous, 0);
        mips::sw(rdram, addr(X::view + view_record::root), node);
    }
    call(rdram, ctx, func_800097C4, {});
    const gpr list = mips::lw(rdram, addr(X::draw_list));
    mips::sw(rdram, addr(X::view + view_record::selector1_objects), call(rdram, ctx, func_80058EA8, {list}));
    call(rdram, ctx, func_80011394, {addr(X::view)});
    call(rdram, ctx, func_80009E3C, {});
    call(rdram, ctx, func_8000A3A8, {});
    // The back button is handled after the draw but before the fade's update, so a way out begun
    // here takes its first fade step in this frame.
    call(rdram, ctx, ovl1_func_800A16D8, {});
    const gpr done = call(rdram, ctx, ovl1_func_800A52BC, {mips::lw(rdram, addr(X::draw_list)), addr(X::view), float_gpr(step)});
    // The result may be stored long before the screen ends. The caller sees result_running until
    // the closing fade reports that it is done, and only then the chosen entry or result_left.
    ctx->r[mips::v0] = done != 0 ? mips::lw(rdram, addr(X::result)) : mips::sx32(X::result_running);
}
