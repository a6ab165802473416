#pragma once
// The main menu screen's values for the length of one call, and the parts
// of its frame that work on them: the panel's navigation with its cursor
// rules, option switches, back handling and item actions, the page
// transition and the sub-states that carry it out. The screen's routine
// runs them; tests drive them one frame at a time.
#include <array>
#include <cstdint>

#include "halden/context.h"
#include "halden/translated.h"

namespace translated::main_menu {

struct MenuScreen {
    std::uint32_t controller = 0;  // low byte of a0
    std::uint32_t mode = 0;        // low byte of a1
    std::uint32_t sub_state = 0;
    float step = 0.0f;  // this frame's frame step
    float visibility = 0.0f, last_visibility = 0.0f;
    float one = 1.0f;
    mips::gpr panel = 0;
    bool exit = false;
    std::uint32_t target = 0;      // the page the running transition builds
    std::uint32_t background = 0;  // 0..6, the numbered background shown
    mips::gpr picture_name = 0;    // a buffer of name_room bytes in the routine's frame
    mips::gpr reply = 0;           // the picture reply byte, in the routine's frame
    // False when the transition's or the gallery's picture could not even be
    // queued (the heap had no block for the request): no reply will come, so
    // none is awaited.
    bool picture_queued = true;
    float background_fade = 0.0f;
    float idle_timer = 0.0f, stay_timer = 0.0f;
    bool profile_chosen = false, gallery_back = false, slot_info_shown = false;
    mips::gpr wipe = 0, marker_map = 0, ranking = 0;
    float marker_visibility = 0.0f, marker_position = 0.0f, marker_speed = 0.0f;
    // What the items prepare for the sub-states of the pages with work of their own.
    float wheel_timer = 0.0f, leave_timer = 0.0f, reset_timer = 0.0f, question_fade = 0.0f;
    std::uint32_t name_letters = 0, name_step = 0, code_letters = 0, slot_fade = 0, gallery_key = 0, gallery_step = 0;
    std::uint32_t reset_step = 0, question_kind = 0, question_step = 0, question_item = 0, level_index = 0, level_step = 0;
    std::array<std::uint8_t, 4> question_colour{};
    mips::gpr blended = 0;      // the question's colour shown, 4 bytes in the routine's frame
    mips::gpr saved_panel = 0;  // the panel's copy while the question covers it
    float level_fade = 0.0f, gallery_fade = 0.0f;
    bool label_shown = false;   // the marker map's label, once per turn
    std::array<std::uint8_t, 2> remembered_levels{};  // levels 1 and 2 when last sounded

    static constexpr std::uint32_t name_room = 32;
};

// The cursor moved by +1 or -1, past the items that cannot hold it, for at
// most one lap; with none that can, it stays where it was.
void move_cursor(std::uint8_t* rdram, MenuScreen& s, int direction);
// An option item's bit switched and its texts refreshed.
void switch_option(std::uint8_t* rdram, RegisterContext* ctx, MenuScreen& s);
// B: back to the page's back target (from the wheel page, its fade out).
void go_back(std::uint8_t* rdram, RegisterContext* ctx, MenuScreen& s);
// The cursor item's action by its kind.
void act(std::uint8_t* rdram, RegisterContext* ctx, MenuScreen& s);
// The leave item: unless a scene fade runs, the scene and the music fade out and sub-state 3 follows.
void leave_menu(std::uint8_t* rdram, RegisterContext* ctx, MenuScreen& s);
// A page transition towards s.target: the next background named and queued.
void start_transition(std::uint8_t* rdram, RegisterContext* ctx, MenuScreen& s);
// The panel's fade, cursor, back and action, then its update.
void navigate(std::uint8_t* rdram, RegisterContext* ctx, MenuScreen& s);
// The same without the fade: the panel's visibility is the caller's.
void navigate_unfaded(std::uint8_t* rdram, RegisterContext* ctx, MenuScreen& s);
// The sub-states of the panel: 0 the menu, 1 the transition out, 2 the
// wipe with the target page built, 3 the leave.
void run_menu(std::uint8_t* rdram, RegisterContext* ctx, MenuScreen& s);
void run_transition_out(std::uint8_t* rdram, RegisterContext* ctx, MenuScreen& s);
void run_wipe(std::uint8_t* rdram, RegisterContext* ctx, MenuScreen& s);
void run_leave(std::uint8_t* rdram, RegisterContext* ctx, MenuScreen& s);

// The sub-states of the pages with work of their own: 4 the marker map,
// 5 the picture gallery, 6 the profile carousel, 7 the name entry for an
// empty slot and 8 its end, 9 the slot after an erase or a reset, 10
// leaving the profile page, 11 the erase confirmation, 12 the erased slot's
// new picture, 13 the code entry, 14 the character wheel fading out, 15 the
// ranking table, 16 the yes/no question over the panel, 17 one sound level
// on its bar.
void run_marker_page(std::uint8_t* rdram, RegisterContext* ctx, MenuScreen& s);
void run_gallery(std::uint8_t* rdram, RegisterContext* ctx, MenuScreen& s);
void run_carousel(std::uint8_t* rdram, RegisterContext* ctx, MenuScreen& s);
void run_name_entry(std::uint8_t* rdram, RegisterContext* ctx, MenuScreen& s);
void run_name_end(std::uint8_t* rdram, RegisterContext* ctx, MenuScreen& s);
void run_slot_reset(std::uint8_t* rdram, RegisterContext* ctx, MenuScreen& s);
void run_profile_leave(std::uint8_t* rdram, RegisterContext* ctx, MenuScreen& s);
void run_erase_question(std::uint8_t* rdram, RegisterContext* ctx, MenuScreen& s);
void run_slot_renewal(std::uint8_t* rdram, RegisterContext* ctx, MenuScreen& s);
void run_code_entry(std::uint8_t* rdram, RegisterContext* ctx, MenuScreen& s);
void run_wheel_out(std::uint8_t* rdram, RegisterContext* ctx, MenuScreen& s);
void run_ranking(std::uint8_t* rdram, RegisterContext* ctx, MenuScreen& s);
void run_question(std::uint8_t* rdram, RegisterContext* ctx, MenuScreen& s);
void run_level(std::uint8_t* rdram, RegisterContext* ctx, MenuScreen& s);

// The set-up's background: its number from the random number, and its
// picture's name, the fixed one for mode 0.
void choose_first_background(std::uint8_t* rdram, RegisterContext* ctx, MenuScreen& s);
void name_first_background(std::uint8_t* rdram, RegisterContext* ctx, MenuScreen& s);
// The background picture's colour faded in, until it is full.
void fade_background_in(std::uint8_t* rdram, RegisterContext* ctx, MenuScreen& s);
// The current slot's texts faded with its picture while that is shown, and cleared once after.
void show_slot_texts(std::uint8_t* rdram, RegisterContext* ctx, MenuScreen& s);
// The wipe's edge placed over the background and put at the head of the view's 3D chain.
void push_wipe_edge(std::uint8_t* rdram, RegisterContext* ctx, MenuScreen& s);
// The set-up's last steps: mode bit 0x4 opens on the ranking table, 0x8 on page 9.
void open_by_mode(std::uint8_t* rdram, RegisterContext* ctx, MenuScreen& s);
// The title picture, its shadow and the insignia faded with the panel and
// shown on page 0 only, with the page-0 labels.
void show_title_page(std::uint8_t* rdram, RegisterContext* ctx, MenuScreen& s);
// The marker map's fade in on its page and out elsewhere, drawn above its threshold.
void fade_marker_map(std::uint8_t* rdram, RegisterContext* ctx, MenuScreen& s);

// The profile slot in front, which must be one of the three.
std::uint32_t current_slot(std::uint8_t* rdram);
// The controller's option flag word, which must lie in the progress record.
mips::gpr option_flag_word(std::uint32_t controller);

}  // namespace translated::main_menu
