// The mission menu's logic: the menu actions of one pad, and the menu's
// frame (opening when the pause asks for it, the fades, the pages and their
// cursor, the option toggles, the level sliders, leaving and closing, and
// the spoken reminders of the goals still open).
#include "mission_hud/mission_hud.h"

#include "common/routine_support.h"
#include "display_list/display_list.h"
#include "math/math.h"
#include "mission_hud/mission_menu_pages.h"
#include "records/camera.h"
#include "records/controller.h"
#include "records/game_progress.h"
#include "records/mission_core.h"
#include "records/mission_hud.h"
#include "records/model_mesh.h"
#include "records/terrain.h"
#include "saves/saves.h"
#include "sound/sound_api.h"
#include "speech_queue/speech_queue.h"

using mips::addr;
using mips::gpr;
using mips::lo32;
using namespace translated::records;
namespace support = translated::support;
using translated::mission_hud::MenuEntry;
using translated::mission_hud::MenuPage;
using translated::mission_hud::fb;
using translated::mission_hud::image;
using translated::mission_hud::lf;
using translated::mission_hud::sf;

namespace {

using B = HudBlock;
using E = HudMenuEntry;
using K = HudMenuConstants;

// Routine names handed to the address checks. The second one also serves the helpers that run
// inside the menu's frame.
constexpr const char* actions_name = "ovl0_func_800B33F0";
constexpr const char* menu_name = "ovl0_func_800B35C8";

// These values are the second argument of ovl0_func_800B33F0, whose switch tests them, so
// renumbering one changes what callers passing a raw number get.
enum Action : std::uint32_t { up = 0, down = 1, left = 2, right = 3, back = 4, start = 5, accept = 6 };


// Taking the low 32 bits drops the sign extension of the load, so a word with its top bit set
// still compares equal to an unsigned constant.
std::uint32_t word(std::uint8_t* rdram, std::uint32_t a) { return lo32(mips::lw(rdram, addr(a))); }
void set_word(std::uint8_t* rdram, std::uint32_t a, std::uint32_t v) { mips::sw(rdram, addr(a), v); }
void set_bits(std::uint8_t* rdram, std::uint32_t a, std::uint32_t bits) { set_word(rdram, a, word(rdram, a) | bits); }
void clear_bits(std::uint8_t* rdram, std::uint32_t a, std::uint32_t bits) { set_word(rdram, a, word(rdram, a) & ~bits); }

// mode_layer_switch chooses which video flag bits open and closing swap. Both read it afresh, so
// it has to keep its value while the menu is up for the two to match.
constexpr std::uint32_t mode_flags = GameProgress::address + GameProgress::flags;
constexpr std::uint32_t mode_layer_switch = 0x1, mode_no_reminders = 0x8;
constexpr std::uint32_t request_leave = 0x01, request_menu_closed = 0x20;
constexpr std::uint32_t option_mirrored = 0x8;

// Asks through the register context like a call from translated code, so the context's argument
// and result registers are overwritten. The pad index is sign-extended to fill a register.
bool present(std::uint8_t* rdram, RegisterContext* ctx, std::int32_t player, Action a) {
    return lo32(support::call(rdram, ctx, ovl0_func_800B33F0, {mips::sx32(static_cast<std::uint32_t>(player)), a})) != 0;
}

void effect(std::uint8_t* rdram, RegisterContext* ctx, std::uint32_t id) {
    constexpr std::uint32_t volume = 95, pan = 64;
    support::call(rdram, ctx, func_8008DB88, {id, volume, pan});
}

// Both ids are sent to bus 10 by open and to bus 254 by closing. A further menu sound would need
// the same pair of calls.
constexpr std::uint32_t accept_sound = 23, move_sound = 22;

// Resets the menu's whole state, builds its one-quad backdrop in the HUD block and takes over the
// pad masks and video flags. closing gives those back, so this may run only from the closed state:
// a second run would save the zeroed masks over the real ones.
void open(std::uint8_t* rdram, RegisterContext* ctx, gpr block) {
    mips::sb(rdram, block + B::menu_state, B::menu_opening);
    mips::sh(rdram, block + B::menu_cursor, 0);
    mips::sb(rdram, block + B::menu_page, 0);
    // The latch starts set, so a start or accept still held from pausing does nothing until a
    // frame sees both released.
    mips::sb(rdram, block + B::menu_latch, 1);
    mips::sb(rdram, block + B::menu_apply_delay, 0);
    const gpr node = block + B::menu_node;
    // The node stands alone, without siblings, parent or children. Its only content is the
    // backdrop mesh set just below.
    for (std::uint32_t f : {ModelNode::next, ModelNode::previous, ModelNode::parent, ModelNode::first_child})
        mips::sw(rdram, node + f, 0);
    mips::sw(rdram, node + ModelNode::meshes, block + B::menu_backdrop);
    mips::sw(rdram, node + ModelNode::mesh_word, 0);
    for (std::uint32_t f : {B::menu_fade, B::menu_phase, B::menu_cursor_time, B::menu_model_phase, B::menu_repeat})
        sf(rdram, block + f, 0.0f);
    support::call(rdram, ctx, func_800180B0, {block + B::menu_matrix, fb(0.0f), fb(0.0f), fb(1.0f)});

    const gpr mesh = block + B::menu_backdrop;
    for (std::uint32_t f : {ModelMesh::next, ModelMesh::previous, ModelMesh::shared, ModelMesh::lights, ModelMesh::word_18,
                            ModelMesh::normals})
        mips::sw(rdram, mesh + f, 0);
    mips::sw(rdram, mesh + ModelMesh::flags, B::backdrop_flags);
    mips::sw(rdram, mesh + ModelMesh::vertex_count, B::backdrop_vertex_count);
    sf(rdram, mesh + ModelMesh::depth_reference, 0.0f);
    mips::sw(rdram, mesh + ModelMesh::geometry, block + B::menu_quad);
    mips::sw(rdram, mesh + ModelMesh::vertices, block + B::menu_vertices);
    support::call(rdram, ctx, func_80012900, {mesh});

    const gpr group = block + B::menu_quad, quad = block + B::menu_quad_primitive;
    mips::sw(rdram, group + PrimitiveGroup::next, 0);
    mips::sw(rdram, group + PrimitiveGroup::previous, 0);
    mips::sw(rdram, group + PrimitiveGroup::first, quad);
    mips::sw(rdram, group + PrimitiveGroup::count, 1);
    mips::sw(rdram, quad + MeshPrimitive::flags, B::quad_flags);
    mips::sw(rdram, quad + MeshPrimitive::layout, B::quad_layout);
    mips::sw(rdram, quad + MeshPrimitive::material, 0);
    // The corner indices run 3, 2, 1, 0, so the quad is walked from (-h, h) through (h, h) and (h,
    // -h) to (-h, -h), the reverse of the order in which the vertices are stored.
    for (std::uint32_t k = 0; k < 4; ++k) mips::sh(rdram, block + B::menu_quad_corners + 2 * k, 3 - k);
    // All four bytes start at zero. The drawing rewrites only the fourth, the alpha, so the
    // backdrop stays black throughout.
    for (std::uint32_t k = 0; k < 4; ++k) mips::sb(rdram, block + B::menu_quad_colour + k, 0);
    constexpr std::int32_t h = B::backdrop_half;
    const std::int32_t corners[4][2] = {{-h, -h}, {h, -h}, {h, h}, {-h, h}};
    for (std::uint32_t k = 0; k < 4; ++k) {
        const gpr v = block + B::menu_vertices + HudQuad::point_size * k;
        mips::sh(rdram, v, static_cast<std::uint32_t>(corners[k][0]));
        mips::sh(rdram, v + 2, static_cast<std::uint32_t>(corners[k][1]));
        mips::sh(rdram, v + 4, 0);
    }

    constexpr std::uint32_t music_bus = 10;
    support::call(rdram, ctx, func_8008DE7C, {accept_sound, music_bus});
    support::call(rdram, ctx, func_8008DE7C, {move_sound, music_bus});
    support::call(rdram, ctx, func_8008D91C, {127, 0, music_bus});

    sf(rdram, block + B::menu_reminder, image(rdram, K::first_reminder));
    mips::sb(rdram, block + B::menu_goal_cursor, 0);
    // Each pad's lock mask is put aside before it is zeroed. closing copies the saved values back
    // once the fade has run out.
    for (std::uint32_t p = 0; p < MissionInput::pad_count; ++p) {
        const gpr mask = addr(MissionInput::pad_lock_masks + 2 * p);
        mips::sh(rdram, block + B::menu_saved_input + 2 * p, mips::lhu(rdram, mask));
        mips::sh(rdram, mask, 0);
    }
    // The two words are kept opposite for the bits concerned. Without the layer switch, 0x04 goes
    // on in a and off in b, while 0x11 goes off in a and on in b: a = 0x11 and b = 0x04 become a =
    // 0x04 and b = 0x11.
    if ((word(rdram, mode_flags) & mode_layer_switch) != 0) {
        set_bits(rdram, video_option_flags_a, 0x0C);
        clear_bits(rdram, video_option_flags_b, 0x0C);
    } else {
        set_word(rdram, video_option_flags_a, (word(rdram, video_option_flags_a) & ~0x11u) | 0x04);
        set_word(rdram, video_option_flags_b, (word(rdram, video_option_flags_b) & ~0x15u) | 0x11);
    }
}

// Runs the fade back down by the frame's time. Everything open took over is returned in the single
// frame where the fade reaches zero, not when closing begins.
void closing(std::uint8_t* rdram, RegisterContext* ctx, gpr block, float dt) {
    const float fade = lf(rdram, block + B::menu_fade) - dt;
    sf(rdram, block + B::menu_fade, fade);
    if (fade <= 0.0f) {
        // With the state closed, the next call no longer comes here. It either returns at once or
        // opens the menu anew, and open resets the fade, so a value slightly below zero does not
        // carry over.
        mips::sb(rdram, block + B::menu_state, B::menu_closed);
        set_bits(rdram, CameraGlobals::mission_event_flags, request_menu_closed);
        constexpr std::uint32_t main_bus = 254;
        support::call(rdram, ctx, func_8008DE7C, {accept_sound, main_bus});
        support::call(rdram, ctx, func_8008DE7C, {move_sound, main_bus});
        for (std::uint32_t p = 0; p < MissionInput::pad_count; ++p)
            mips::sh(rdram, addr(MissionInput::pad_lock_masks + 2 * p), mips::lhu(rdram, block + B::menu_saved_input + 2 * p));
        // Unlike the pad masks, these bits were not saved. They go to fixed values, off in a and
        // on in b, whatever they were before the menu opened.
        if ((word(rdram, mode_flags) & mode_layer_switch) != 0) {
            clear_bits(rdram, video_option_flags_a, 0x0C);
            set_bits(rdram, video_option_flags_b, 0x0C);
        } else {
            clear_bits(rdram, video_option_flags_a, 0x15);
            set_bits(rdram, video_option_flags_b, 0x15);
        }
    }
    // Tested after the branch above, so a long frame that takes the fade straight to zero is still
    // checked. The flag is dropped during the fade, as soon as it falls under the threshold.
    if (mips::lbu(rdram, addr(MissionFrame::pause_bit8_was_clear)) != 0 &&
        (word(rdram, mission_flags) & mission_flag_player_lost) != 0 && fade < image(rdram, K::player_lost_fade))
        clear_bits(rdram, mission_flags, mission_flag_player_lost);
}

// Handles at most one goal each time the timer runs out. While the first call returns zero or
// more, the timer stands still and the spoken goal stays marked for the drawing.
void reminders(std::uint8_t* rdram, RegisterContext* ctx, gpr block, float dt) {
    if (static_cast<std::int32_t>(lo32(support::call(rdram, ctx, func_8005C420, {0}))) >= 0) return;
    const float reminder = lf(rdram, block + B::menu_reminder) - dt;
    sf(rdram, block + B::menu_reminder, reminder);
    if (reminder > 0.0f) {
        // While the wait runs no goal counts as spoken, which ends the pulsing of its line in the
        // drawing.
        mips::sb(rdram, block + B::menu_spoken_goal, B::no_goal);
        return;
    }
    // The mask keeps the goal number within 0 to 3, so the cursor cycles 0, 1, 2, 3, 0. The speech
    // table has one row per mission, indexed by that number.
    const std::uint32_t g = mips::lbu(rdram, block + B::menu_goal_cursor) & 3;
    const std::uint32_t mission = word(rdram, mission_number);
    const gpr speech_at = support::checked(menu_name, mips::addu(addr(MissionGoals::speech), MissionGoals::count * mission + g), 1);
    const std::uint32_t s = mips::lbu(rdram, speech_at);
    const std::uint32_t bit = 1u << g;
    const std::uint32_t next = (g + 1) & 3;
    // The cursor moves on before the goal is judged, so a skipped goal cannot hold up the ones
    // after it.
    mips::sb(rdram, block + B::menu_goal_cursor, next);
    // A bit in either byte silences the goal. The drawing treats them differently: a bit in byte b
    // hides the line, while one in byte a leaves it shown with the done mark.
    const bool done = (mips::lbu(rdram, addr(GamePlayState::address + GamePlayState::mission_flag_byte_b)) & bit) != 0 ||
                      (mips::lbu(rdram, addr(GamePlayState::address + GamePlayState::mission_flag_byte_a)) & bit) != 0;
    if (s == MissionGoals::no_speech || done) {
        // A skipped goal still costs a wait, taken from its own pair of constants. After goal 3,
        // next is 0 and the end-of-cycle value is used.
        sf(rdram, block + B::menu_reminder, image(rdram, next != 0 ? K::skipped_next : K::skipped_cycle));
        mips::sb(rdram, block + B::menu_spoken_goal, B::no_goal);
        return;
    }
    support::call(rdram, ctx, func_8005BB58,
                  {s + MissionGoals::clip_base, MissionGoals::speech_level, fb(0.0f), MissionGoals::speech_flags});
    mips::sb(rdram, block + B::menu_spoken_goal, g);
    sf(rdram, block + B::menu_reminder, image(rdram, next != 0 ? K::spoken_next : K::spoken_cycle));
}

// The sub-page entry's step: the cursor lands on the entry of the new page
// that leads back to this one.
void open_sub_page(std::uint8_t* rdram, gpr block, const MenuEntry& e) {
    // The page being left is read before the new number is stored below, since the search needs it
    // to recognise the entry that leads back.
    const std::uint32_t current = mips::lbu(rdram, block + B::menu_page);
    // None found: k ends as the page's selectable count, the last one.
    std::int32_t k = 0;
    // k counts selectable entries up to and including the match. If the third one leads back, the
    // walk stops with k = 3 and the cursor becomes 2.
    MenuPage(rdram, menu_name, static_cast<std::uint32_t>(e.parameter)).walk([&](const MenuEntry& t) {
        if (!t.has(E::selectable)) return true;
        ++k;
        return !(t.has(E::sub_page) && t.parameter == static_cast<std::int32_t>(current));
    });
    mips::sh(rdram, block + B::menu_cursor, static_cast<std::uint32_t>(k - 1));
    mips::sb(rdram, block + B::menu_goal_cursor, 0);
    mips::sb(rdram, block + B::menu_page, mips::lbu(rdram, e.at + E::target_page));
    sf(rdram, block + B::menu_reminder, image(rdram, K::sub_page_reminder));
}

// Flips one bit and restarts the apply countdown, so several quick changes are applied together
// once. open_frame counts it down only on page 0.
void toggle(std::uint8_t* rdram, gpr block, const MenuEntry& e, std::int32_t player) {
    const std::uint32_t at = translated::mission_hud::option_word(menu_name, e, player);
    set_word(rdram, at, word(rdram, at) ^ translated::mission_hud::option_bit(e.parameter));
    mips::sb(rdram, block + B::menu_apply_delay, B::apply_frames);
}

// The first matching flag wins, so the order of the tests decides for an entry carrying several.
// The accept sound plays in every case, even for an entry with none of these flags.
void act(std::uint8_t* rdram, RegisterContext* ctx, gpr block, const MenuEntry& e, std::int32_t player) {
    if (e.has(E::sub_page)) {
        open_sub_page(rdram, block, e);
    } else if (e.has(E::leave)) {
        // Leaving only clears the result and raises a request. The menu's own state is not touched
        // here.
        mips::sb(rdram, addr(GamePlayState::address + GamePlayState::mission_result), 0);
        set_bits(rdram, CameraGlobals::mission_event_flags, request_leave);
    } else if (e.has(E::toggle_option)) {
        toggle(rdram, block, e, player);
    } else if (e.has(E::toggle_mode)) {
        toggle(rdram, block, e, player);
        if (e.parameter == HudMenuPages::audio_option) support::call(rdram, ctx, func_80062EF4, {});
    } else if (e.has(E::toggle_state)) {
        toggle(rdram, block, e, player);
    } else if (e.has(E::close)) {
        mips::sb(rdram, block + B::menu_state, B::menu_closing);
    }
    effect(rdram, ctx, accept_sound);
}

void slider(std::uint8_t* rdram, RegisterContext* ctx, gpr block, const MenuEntry& e, std::int32_t player, float dt) {
    const gpr level = addr(translated::mission_hud::audio_level(e.parameter));
    float v = static_cast<float>(mips::lbu(rdram, level));
    if (present(rdram, ctx, player, left)) {
        v = v - dt * image(rdram, K::slider_down);
        // The clamp has to come before the byte store: -2 masked to eight bits would become 254,
        // nearly the loudest value instead of silence.
        if (v < 0.0f) v = 0.0f;
    } else if (present(rdram, ctx, player, right)) {
        v = v + dt * image(rdram, K::slider_up);
        const float most = image(rdram, K::slider_most);
        if (v > most) v = most;
    } else {
        return;
    }
    mips::sb(rdram, level, mips::trunc_w_s(v) & 0xFF);
    mips::sb(rdram, block + B::menu_apply_delay, B::apply_frames);
    support::call(rdram, ctx, func_80062EF4, {});
}

// On the line split around the bar, left and right also move the cursor: right from the left end
// counts as down, left from the right end as up. Up wins over down, and n is the number of
// selectable entries.
void cursor(std::uint8_t* rdram, RegisterContext* ctx, gpr block, const MenuEntry& e, std::int32_t player, std::int32_t n) {
    const bool moves_up = present(rdram, ctx, player, up) ||
                          (present(rdram, ctx, player, left) && e.label == E::label_right_end);
    const bool moves_down = !moves_up && (present(rdram, ctx, player, down) ||
                                          (present(rdram, ctx, player, right) && e.label == E::label_left_end));
    if (!moves_up && !moves_down) {
        // Releasing the direction clears the repeat wait, so the next press moves at once. A held
        // direction moves again only when the wait has run out.
        sf(rdram, block + B::menu_repeat, 0.0f);
        return;
    }
    if (lf(rdram, block + B::menu_repeat) > 0.0f) return;
    std::int32_t c = static_cast<std::int16_t>(mips::lhu(rdram, block + B::menu_cursor));
    if (moves_up) {
        sf(rdram, block + B::menu_repeat, image(rdram, K::repeat_up));
        // The cursor wraps at both ends: with five entries, up from 0 gives 4 and down from 4
        // gives 0.
        if (--c < 0) c = n - 1;
        // Restarting the pulse time at a set value makes the newly chosen line begin its colour
        // swing at the same point after each move.
        sf(rdram, block + B::menu_cursor_time, image(rdram, K::pulse_up));
    } else {
        sf(rdram, block + B::menu_repeat, image(rdram, K::repeat_down));
        if (++c >= n) c = 0;
        sf(rdram, block + B::menu_cursor_time, image(rdram, K::pulse_down));
    }
    mips::sh(rdram, block + B::menu_cursor, static_cast<std::uint32_t>(c));
    effect(rdram, ctx, move_sound);
}

// Finds the chosen entry first, then runs reminders, timers, buttons, slider and cursor on it. The
// pause test comes last, so its closing overrides what the input did.
void open_frame(std::uint8_t* rdram, RegisterContext* ctx, gpr block, float dt) {
    const std::uint32_t page = mips::lbu(rdram, block + B::menu_page);
    const std::int32_t player = static_cast<std::int32_t>(lo32(mips::lw(rdram, block + B::player_index)));
    const MenuPage table(rdram, menu_name, page);
    if (page == 0) {
        // Options changed on another page wait here until the menu is back on page 0. The apply
        // call is made once, in the frame where the count goes from 1 to 0.
        const std::uint32_t delay = mips::lbu(rdram, block + B::menu_apply_delay);
        if (delay != 0) {
            mips::sb(rdram, block + B::menu_apply_delay, delay - 1);
            if (delay - 1 == 0) support::call(rdram, ctx, func_80062C48, {});
        }
    }
    const std::int32_t c = static_cast<std::int16_t>(mips::lhu(rdram, block + B::menu_cursor));
    std::int32_t n = 0;
    // The first entry stands in when the cursor matches no selectable one. The walk goes through
    // the whole page because cursor needs the full count n to wrap.
    MenuEntry chosen = table.entry(table.first());
    table.walk([&](const MenuEntry& e) {
        if (e.has(E::selectable)) {
            if (n == c) chosen = e;
            ++n;
        }
        return true;
    });

    if ((word(rdram, mode_flags) & mode_no_reminders) == 0 && page == 0) reminders(rdram, ctx, block, dt);

    // The timers move before the free camera test, so the pulse and the model's sway carry on
    // while that camera is in use.
    sf(rdram, block + B::menu_cursor_time, lf(rdram, block + B::menu_cursor_time) + dt);
    sf(rdram, block + B::menu_model_phase, lf(rdram, block + B::menu_model_phase) + dt * image(rdram, K::model_rate));
    sf(rdram, block + B::menu_repeat, lf(rdram, block + B::menu_repeat) - dt);

    // In the free camera the frame ends here: no input is read and the pause test below is not
    // reached. The drawing routine returns early on the same flag.
    if (mips::lbu(rdram, addr(CameraGlobals::free_camera_flag)) != 0) {
        clear_bits(rdram, video_option_flags_a, 0x1D);
        set_bits(rdram, video_option_flags_b, 0x1D);
        if (mips::lbu(rdram, addr(CameraGlobals::free_camera_bytes + 1)) != 0)
            clear_bits(rdram, mission_flags, mission_flag_hold_update);
        else
            set_bits(rdram, mission_flags, mission_flag_hold_update);
        return;
    }

    const bool latched = mips::lbu(rdram, block + B::menu_latch) != 0;
    // On page 0 back has no action of its own and falls through to the tests below. On a sub-page
    // it returns to page 0 with the cursor on the first selectable entry.
    if (present(rdram, ctx, player, back) && page != 0 && !latched) {
        mips::sb(rdram, block + B::menu_latch, 1);
        mips::sb(rdram, block + B::menu_page, 0);
        mips::sh(rdram, block + B::menu_cursor, 0);
        mips::sb(rdram, block + B::menu_goal_cursor, 0);
        sf(rdram, block + B::menu_reminder, image(rdram, K::back_reminder));
    } else if (present(rdram, ctx, player, accept) || present(rdram, ctx, player, start)) {
        // One press gives one action. Holding accept or start keeps the latch set, and it clears
        // only in a frame that reaches the last branch.
        if (!latched) {
            mips::sb(rdram, block + B::menu_latch, 1);
            act(rdram, ctx, block, chosen, player);
        }
    } else {
        mips::sb(rdram, block + B::menu_latch, 0);
    }

    if (chosen.has(E::slider)) slider(rdram, ctx, block, chosen, player, dt);
    cursor(rdram, ctx, block, chosen, player, n);

    // Copies the pad's option bit into the mission flags, inverted: a clear bit raises the flag.
    // It is read after act, so a change act made to this word counts in the same frame.
    const gpr option = support::checked(menu_name, mips::addu(addr(CameraGlobals::option_words), 4 * player), 4);
    if ((lo32(mips::lw(rdram, option)) & option_mirrored) == 0)
        set_bits(rdram, mission_flags, mission_flag_option_off);
    else
        clear_bits(rdram, mission_flags, mission_flag_option_off);

    // If the mission is no longer paused the menu closes, whatever ended the pause.
    if (word(rdram, CameraGlobals::mission_end_code) != MissionFrame::phase_paused)
        mips::sb(rdram, block + B::menu_state, B::menu_closing);
}

}  // namespace

// Leaves 1 or 0 in v0, and an unknown action gives 0. The pad index in a0 selects both a button
// record and a stick pair, x in the first word and y in the second.
void ovl0_func_800B33F0(std::uint8_t* rdram, RegisterContext* ctx) {
    const gpr c = ctx->r[mips::a0];
    const std::uint32_t a = lo32(ctx->r[mips::a1]);
    const gpr pad = support::checked(actions_name, mips::addu(addr(CameraGlobals::player_buttons_table), PadCopy::size * lo32(c)),
                                     PadCopy::size);
    const gpr stick = support::checked(
        actions_name, mips::addu(addr(CameraGlobals::camera_stick_values), CameraGlobals::stick_size * lo32(c)), 8);
    const std::uint32_t b = mips::lhu(rdram, pad + PadCopy::buttons);
    const float x = lf(rdram, stick), y = lf(rdram, stick + 4);
    bool on = false;
    // The four directions accept either a button bit or the stick past its threshold, with up and
    // right on the positive side. Back, start and accept take the button alone.
    switch (a) {
    case up: on = (b & 0x0800) != 0 || y > image(rdram, K::stick_up); break;
    case down: on = (b & 0x0400) != 0 || y < image(rdram, K::stick_down); break;
    case left: on = (b & 0x0200) != 0 || x < image(rdram, K::stick_left); break;
    case right: on = (b & 0x0100) != 0 || x > image(rdram, K::stick_right); break;
    case back: on = (b & 0x4000) != 0; break;
    case start: on = (b & 0x1000) != 0; break;
    case accept: on = (b & 0x8000) != 0; break;
    default: break;
    }
    ctx->r[mips::v0] = on ? 1 : 0;
}

// Advances the menu by one frame, with the HUD block in a0 and the frame time as a float in a1. A
// closed menu does nothing until the end code says paused.
void ovl0_func_800B35C8(std::uint8_t* rdram, RegisterContext* ctx) {
    const gpr block = support::checked(menu_name, ctx->r[mips::a0], B::size);
    const float dt = support::gpr_float(ctx->r[mips::a1]);
    std::uint32_t state = mips::lbu(rdram, block + B::menu_state);
    if (state == B::menu_closed) {
        if (word(rdram, CameraGlobals::mission_end_code) != MissionFrame::phase_paused) return;
        open(rdram, ctx, block);
        // The local copy is updated too, so the fade already gains this frame's time in the call
        // that opens the menu.
        state = B::menu_opening;
    }
    // A state beyond menu_open is ignored before the phase moves or anything is written.
    if (state > B::menu_open) return;
    // The phase runs in all three active states. The drawing turns the model's shine direction
    // with it.
    sf(rdram, block + B::menu_phase,
       lf(rdram, block + B::menu_phase) + dt * image(rdram, K::phase_rate_a) * image(rdram, K::phase_rate_b));
    switch (state) {
    case B::menu_opening: {
        float fade = lf(rdram, block + B::menu_fade) + dt;
        const float full = image(rdram, K::fade_length);
        // The fade is held at its full length, so closing takes that long however far the last
        // step overshot. Input is first read in the next frame, since this one returns.
        if (fade >= full) {
            fade = full;
            mips::sb(rdram, block + B::menu_state, B::menu_open);
        }
        sf(rdram, block + B::menu_fade, fade);
        return;
    }
    case B::menu_closing: closing(rdram, ctx, block, dt); return;
    case B::menu_open: open_frame(rdram, ctx, block, dt); return;
    default: return;
    }
}
