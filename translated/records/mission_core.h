#pragma once
// The missions overlay's core globals: the demo recording and the settings
// it displaces, the mission's derived controller input, the script's
// variables beside the landed numbered ones, the event table, and the
// per-mission routine table.
// address-check: overlay 0
#include <cstdint>

#include "records/assets.h"
#include "records/camera.h"
#include "records/game_progress.h"
#include "records/object_state_record.h"

namespace translated::records {

// One frame of a demo recording, as the file holds it (big-endian, so as
// the console reads it).
struct DemoFrame {
    static constexpr std::uint32_t frame_time = 0x0;  // float: the frame time used for this frame
    static constexpr std::uint32_t buttons = 0x4;     // u16
    static constexpr std::uint32_t stick_x = 0x6;     // s8
    static constexpr std::uint32_t stick_y = 0x7;     // s8
    static constexpr std::uint32_t size = 8;
};

// The demo playback's globals in the overlay, and its data in the image.
struct DemoPlayback {
    static constexpr std::uint32_t demo_data = 0x800FD890;  // u32: the loaded recording, a heap block
    // saved_settings: what a demo replaces, put back when it ends.
    static constexpr std::uint32_t saved_option_flags = 0x800FD894;  // u32: ProgressRecord::unlock_flag_word
    static constexpr std::uint32_t saved_mode_flags = 0x800FD898;    // u32: GameProgress::flags
    static constexpr std::uint32_t saved_pad_layout = 0x800FD89C;    // byte: GameProgress::pad_layout
    static constexpr std::uint32_t saved_audio_levels = 0x800FD8A0;  // 3 bytes: GameProgress::volumes
    static constexpr std::uint32_t demo_frame_index = 0x800FB6D0;    // s32: the next frame to play
    static constexpr std::uint32_t demo_name_table = 0x800FB6D4;     // u32 per recording: its name
    static constexpr std::uint32_t name_format = 0x80097244;         // the file name's format
    static constexpr std::uint32_t first_frame_time = 0x80097240;    // float
    static constexpr std::uint32_t name_buffer_size = 32;            // the file name's room on the stack
    static constexpr std::uint32_t frame_count = 900;   // frames 0..899 are read
    static constexpr std::uint32_t end_frame = 840;     // the demo ends here
    // The options a demo plays with, and the one option it keeps.
    static constexpr std::uint32_t demo_options = 0x11B;
    static constexpr std::uint32_t demo_audio_level = 127;
};
// GameProgress::flags while a demo's settings are in force, and the second
// recorded mode that the main loop and the input set-up treat as a demo.
inline constexpr std::uint32_t progress_demo_settings = 0x10;
inline constexpr std::uint32_t progress_recorded_mode = 0x40;

// The mission's input state per pad 0..3, beside the landed pad records
// (CameraGlobals::player_buttons_table), button maps, stick values and hold
// times (ButtonHoldCounters, floats here).
struct MissionInput {
    static constexpr std::uint32_t pad_count = 4;
    // PadCopy entries without their valid byte: last frame's raw input.
    static constexpr std::uint32_t pad_previous = 0x800FDBA0;
    static constexpr std::uint32_t pad_lock_masks = 0x800FDB98;  // u16 per pad
    static constexpr std::uint32_t pad_timers = 0x800FD9E8;      // two floats per pad
    static constexpr std::uint32_t timer_size = 8;
    static constexpr std::uint32_t button_count = 16;
    // The image's button maps, by pad layout: 18 halfwords each.
    static constexpr std::uint32_t button_map_table = 0x800FB6C0;  // u32 per layout
    static constexpr std::uint32_t button_map_halfwords = 18;
    // The stick's conversion, in the overlay's data.
    static constexpr std::uint32_t upper_clamp = 0x80097250;  // float
    static constexpr std::uint32_t lower_clamp = 0x80097254;  // float
    static constexpr std::uint32_t dead_zone = 0x80097258;    // double
    static constexpr std::uint32_t x_divisor = 0x80097260;    // float
    static constexpr std::uint32_t y_divisor = 0x80097264;    // float
    // What the input set-up leaves in the player's state record
    // (ObjectStateRecord::set_up_words).
    static constexpr std::uint32_t second_set_up_word = 29;
};

// The script's state besides the numbered byte and word variables
// (MissionVariables).
struct MissionScript {
    static constexpr std::uint32_t enabling_bytes = 0x8012A598;  // 6 bytes, one per class of objects
    static constexpr std::uint32_t float_slots = 0x800FE5E8;     // 8 floats
    static constexpr std::uint32_t flag_count = 8;               // flags 1..8, bits 0..7 of a flag byte
    static constexpr std::uint32_t script_value_most = 255;
};

// mission_event_table: the mission's pending events, one to a slot.
struct MissionEventSlot {
    static constexpr std::uint32_t table = 0x800FE2D0;
    static constexpr std::uint32_t count = 48;
    static constexpr std::uint32_t size = 16;
    static constexpr std::uint32_t at(std::uint32_t slot) { return table + size * slot; }
    static constexpr std::uint32_t callback = 0x0;       // u32 code address
    static constexpr std::uint32_t byte_variable = 0x4;  // byte, 0 no byte condition
    static constexpr std::uint32_t delay = 0x4;          // float of a timed event
    static constexpr std::uint32_t byte_value = 0x5;     // byte
    static constexpr std::uint32_t word_variable = 0x6;  // byte, 0 no word condition
    static constexpr std::uint32_t mode = 0x7;           // byte: 0 at least the threshold, 1 below it, else always
    static constexpr std::uint32_t threshold = 0x8;      // s32
    static constexpr std::uint32_t type = 0xC;           // byte: 0 condition, 1 timed, else never fires
    static constexpr std::uint32_t drop = 0xD;           // byte: freed without its call
    static constexpr std::uint32_t active = 0xE;         // byte: 1 while pending
    static constexpr std::uint32_t type_condition = 0;
    static constexpr std::uint32_t type_timed = 1;
};

// mission_routine_table: four routines per mission, by mission_number.
struct MissionRoutineTable {
    static constexpr std::uint32_t address = 0x800FC040;
    static constexpr std::uint32_t entry_size = 16;
    static constexpr std::uint32_t slots = 4;
    static constexpr std::uint32_t at(std::uint32_t mission, std::uint32_t slot) {
        return address + entry_size * mission + 4 * slot;
    }
};

// A frame as the frame offset reads it: one word, then an OrientationFrame.
struct OffsetFrame {
    static constexpr std::uint32_t forward = 4 + OrientationFrame::forward;  // 3 floats
    static constexpr std::uint32_t up = 4 + OrientationFrame::up;            // 3 floats
};

// The mission frame's own globals. mission_requests is
// CameraGlobals::mission_event_flags and mission_phase
// CameraGlobals::mission_end_code.
struct MissionFrame {
    static constexpr std::uint32_t mission_clock = 0x800FE5D4;         // float, grows while the update runs
    static constexpr std::uint32_t blank_frames = 0x800FE5D8;          // s32: frames still drawn black
    static constexpr std::uint32_t phase_timer = 0x800FE5DC;           // float
    static constexpr std::uint32_t phase_step = 0x800FE5E0;            // byte: the phase's sub-state
    static constexpr std::uint32_t pause_bit8_was_clear = 0x800FE5E1;  // byte
    static constexpr std::uint32_t update_frame_counter = 0x801298E0;  // s32
    static constexpr std::uint32_t mission_elapsed = game_clock;       // float, the main segment's
    // mission_phase values.
    static constexpr std::uint32_t phase_play = 0;
    static constexpr std::uint32_t phase_re_entry = 1;
    static constexpr std::uint32_t phase_result_first = 3;
    static constexpr std::uint32_t phase_result_second = 4;
    static constexpr std::uint32_t phase_paused = 5;
    static constexpr std::uint32_t phase_closing = 6;
    static constexpr std::uint32_t phase_letterbox = 7;
    static constexpr std::uint32_t player_index = 0x800FE608;          // byte: the player's record and tries
    // The position text of the debug option (ProgressRecord::unlock_flag_word
    // bit option_position_text): three floats formatted into 92 bytes.
    static constexpr std::uint32_t position_floats = 0x80128C00;  // 3 floats
    static constexpr std::uint32_t position_format = 0x8009A25C;
    static constexpr std::uint32_t position_text = 0x80129410;
    static constexpr std::uint32_t position_text_size = 92;
    // The pause button's binding in CameraGlobals::camera_button_bindings,
    // and the request it raises.
    static constexpr std::uint32_t pause_binding = 0x0;
    static constexpr std::uint32_t request_pause = 0x10;
    // The low byte of the u16 at MissionSetUpBytes::second: 1 while paused
    // or once the pause button was pressed.
    static constexpr std::uint32_t pause_shown = CameraGlobals::free_camera_bytes;
    // The pause: the free display-list bytes it needs to begin (what the
    // pause screen draws with), and the sound levels and buses it sets.
    static constexpr std::uint32_t pause_free_bytes = 15000;
    static constexpr std::uint32_t paused_music_level = 50;
    static constexpr std::uint32_t paused_effects_level = 0;
    static constexpr std::uint32_t resumed_level = 127;
    static constexpr std::uint32_t level_ms = 500;
    static constexpr std::uint32_t music_bus = 253;
    static constexpr std::uint32_t effects_bus = 254;
    // mission_requests bits.
    static constexpr std::uint32_t request_result_ready = 0x1;
    static constexpr std::uint32_t request_special_loss = 0x4;  // mission 16's loss, in place of a try
    // The loss request's bit numbers that hand a result over.
    static constexpr std::uint32_t loss_bit_second = 2;
    static constexpr std::uint32_t loss_bit_first = 3;
    static constexpr std::uint32_t special_loss_mission = 16;
    // The cue of a try lost.
    static constexpr std::uint32_t try_lost_bank = 29;
    static constexpr std::uint32_t try_lost_sequence = 55;
    // The closing countdown's fade of the sound.
    static constexpr std::uint32_t closing_sound_level = 0;
    static constexpr std::uint32_t closing_sound_ms = 1000;
    static constexpr std::uint32_t closing_sound_buses = 255;
    // mission_result values the phases leave.
    static constexpr std::uint32_t result_first = 1;
    static constexpr std::uint32_t result_second = 2;
    static constexpr std::uint32_t result_no_tries = 3;
    static constexpr std::uint32_t result_menu_mission_lost = 4;
    // The phases' constants in the overlay's data (floats).
    static constexpr std::uint32_t closing_fade_at = 0x8009A334;
    // The binding (CameraGlobals::camera_button_bindings) whose buttons the
    // pause button locks (MissionInput::pad_lock_masks) until the pause ends
    // or the closing countdown begins.
    static constexpr std::uint32_t closing_binding = 0x1A;
    static constexpr std::uint32_t re_entry_wait = 0x8009A338;  // before the player's task is told
    static constexpr std::uint32_t re_entry_end = 0x8009A33C;   // after it, until play resumes
    static constexpr std::uint32_t re_entry_message = 12;       // to the player's task
    static constexpr std::uint32_t closing_time = 0x8009A340;
    static constexpr std::uint32_t re_entry_fade_out = 0x8009A344;
    // The closing fade: to black, opaque, at this rate.
    static constexpr std::uint32_t closing_fade_colour = 0x000000FF;  // bytes r, g, b, repeat
    static constexpr std::uint32_t closing_fade_rate = 0x40000000;    // 2.0f
    // The frame step's rule in the overlay's data (floats): the share of a
    // display period below which a remainder is dropped, and the limits.
    static constexpr std::uint32_t step_rounding_fraction = 0x8009A234;
    static constexpr std::uint32_t step_lower = 0x8009A238;
    static constexpr std::uint32_t step_upper = 0x8009A23C;
    static constexpr std::uint32_t first_blank_frames = 3;
    // The elapsed time the tear-down keeps, in whole units at most this.
    static constexpr std::uint32_t mission_elapsed_whole = mission_statistics_record + MissionStatistics::elapsed_whole;
    static constexpr std::uint32_t elapsed_most = 5940;
    static constexpr std::uint32_t music_fade_out = 0x8009A330;  // float: the tear-down's fade time
    static constexpr std::uint32_t view_task = 0x80121772;       // u16: the set-up's view task, no_task for none
    // The task messages of the frame: update with the frame step's address,
    // draw with the view description's.
    static constexpr std::uint32_t update_message = 3;
    static constexpr std::uint32_t draw_message = 4;
    // The flags word the projection block of the view starts with (the bits
    // of 524288.0).
    static constexpr std::uint32_t view_mesh_flags = 0x49000000;
    // ObjectListHeads indexes, in the order the frame sends them its messages.
    static constexpr std::uint32_t updated_groups[] = {3, 4, 1, 10, 5, 0, 6, 8, 7, 9, 31, 27, 28, 30};
    static constexpr std::uint32_t drawn_groups[] = {3, 4, 1, 5, 0, 6, 8, 7, 9, 10, 26, 11};
    static constexpr std::uint32_t always_updated_group = 11;  // also while the update is held
    // Phase 7, the letterboxed scripted view: its terrain ranges and view
    // angles in the overlay's data (floats), on and back off.
    static constexpr std::uint32_t letterbox_range = 0x8009A274;
    static constexpr std::uint32_t letterbox_angle = 0x8009A278;
    static constexpr std::uint32_t normal_range = 0x8009A27C;
    static constexpr std::uint32_t normal_angle = 0x8009A280;
    // The letterbox keeps this share of the picture's lines.
    static constexpr std::uint32_t letterbox_lines = 170;
    static constexpr std::uint32_t letterbox_of = 224;
    static constexpr std::int32_t letterbox_box_y = -4;  // the message box's y while letterboxed
    static constexpr std::uint32_t hud_opacity = 0x800FDBCC;  // float: the HUD's opacity, cleared as the phase begins
    // The player's control flags (ObjectStateRecord::camera_flags) under
    // which the phase's end costs a try, and those that send it to the re-entry.
    static constexpr std::uint32_t lost_control = ObjectStateRecord::control_falling | ObjectStateRecord::control_wrecked |
                                                  ObjectStateRecord::control_ended;
    static constexpr std::uint32_t re_entry_control = ObjectStateRecord::control_no_damage;
    static constexpr std::uint32_t request_letterbox_off = 0x2;  // dropped when the phase's end leads to the re-entry
    static constexpr std::uint32_t request_loss_bits = 0xC;      // the loss requests (bit numbers 2 and 3)
};

// What the mission's set-up reads and writes besides MissionFrame: the
// overlay's names, formats and selection tables, and its constants.
struct MissionSetUp {
    // The progress record's bytes as far as the mission's tables reach.
    static constexpr std::uint32_t selection_count = 9;  // model_names, player_handlers, craft_names
    static constexpr std::uint32_t mission_count = 24;
    static constexpr std::uint32_t last_setting = 3;
    static constexpr std::uint32_t animation_entries = 16;
    static constexpr std::int32_t deepest_blended_colour = 16;  // bits per pixel: deeper screens blend plainly
    static constexpr std::uint32_t text_file_name = 0x8009A210;
    static constexpr std::uint32_t named_record = 0x8009A21C;  // looked up in the level, the result unused
    // The message box: at the left edge for one selection, else here.
    static constexpr std::uint32_t box_left_selection = 4;
    static constexpr std::uint32_t box_x = 36;
    static constexpr std::int32_t box_y = -10;
    // Missions with a set-up of their own.
    static constexpr std::uint32_t bare_mission = 10;   // no terrain textures streamed
    static constexpr std::uint32_t scene_mission = 20;  // a scene in place of the player
    // Bit of ProgressRecord::unlock_flag_word whose absence sets mission_flag_option_off.
    static constexpr std::uint32_t flagged_option = 0x8;
    // The bindings (CameraGlobals::camera_button_bindings) whose buttons
    // the player starts without, and the one kept for one selection.
    static constexpr std::uint32_t locked_bindings[] = {0x0, 0x4, 0x2, 0x1E};
    static constexpr std::uint32_t selection_binding = 0x22;
    static constexpr std::uint32_t unlocked_selection = 1;
    // The first preset camera of the view as the set-up starts it.
    static constexpr std::uint32_t camera_target = 0x80128BDC;
    static constexpr std::uint32_t camera_start = 0x80092D14;  // position and angles alike
    static constexpr std::uint32_t camera_flag_cleared = 0x1;
    static constexpr std::uint32_t camera_kind = 2;
    static constexpr std::uint32_t task_flags = 4;
    static constexpr std::uint32_t task_priority = 100;
    // The byte of GameProgress::volumes the speech player starts at.
    static constexpr std::uint32_t speech_volume = 2;
    static constexpr std::uint32_t start_sound_level = 122;
    static constexpr std::uint32_t start_sound_ms = 1000;
    static constexpr std::uint32_t start_sound_buses = 254;
    static constexpr std::uint32_t texture_room = 0x1000;
    // The player's set-up.
    static constexpr std::uint32_t map_centre_fraction = 0x8009A328;  // float
    static constexpr std::uint32_t name_room = 64;                    // the formatted names' buffer
    static constexpr std::uint32_t model_names = 0x800FCF90;          // u32 per selection
    static constexpr std::uint32_t player_handlers = 0x800FCFB4;      // u32 per selection: the player task's handler
    static constexpr std::uint32_t craft_names = 0x800FBCEC;          // u32 per selection
    static constexpr std::uint32_t model_name_format = 0x8009A2F4;
    static constexpr std::uint32_t prefix = 0x8009A2FC;
    static constexpr std::uint32_t other_prefix = 0x8009A308;
    static constexpr std::uint32_t other_prefix_selection = 6;
    static constexpr std::uint32_t code_name = 0x8009A314;  // code_name_size bytes, its NUL included
    static constexpr std::uint32_t code_name_size = 17;
    static constexpr std::uint32_t code_name_selection = 3;
    static constexpr std::uint32_t craft_name_format = 0x8009A2E4;
    static constexpr std::uint32_t model_load_how = 1;
    static constexpr std::uint32_t model_load_flags = 0x10000;
    static constexpr std::uint32_t craft_handler = 0x800B8150;
    // The scene mission's two tasks; they take over the player's record
    // (its selection word and craft task).
    static constexpr std::uint32_t scene_name_format = 0x8009A2D0;
    static constexpr std::uint32_t scene_handler = 0x800C3B78;
    static constexpr std::uint32_t scene_task_flags = 2;
};

// mission_request_table: the handler of each mission_requests bit, in the
// overlay's data.
struct MissionRequestTable {
    static constexpr std::uint32_t address = 0x800FCF40;
    static constexpr std::uint32_t size = 8;
    static constexpr std::uint32_t at(std::uint32_t i) { return address + size * i; }
    static constexpr std::uint32_t bit_number = 0x0;  // byte, end_marker ends the table
    static constexpr std::uint32_t handler = 0x4;     // u32 code address
    static constexpr std::uint32_t end_marker = 0xFF;
    // No table holds more: one without its end stops there.
    static constexpr std::uint32_t most_entries = 32;
};

// The constants of the missions overlay's angle and vector routines, in
// its data, read from RDRAM on every call.
struct AngleConstants {
    // Matrix to angles.
    static constexpr std::uint32_t vertical_limit = 0x800960F0;      // float: below it the first and third columns are near vertical
    static constexpr std::uint32_t vertical_scale = 0x800960F4;      // float: radians to angle units
    static constexpr std::uint32_t vertical_quarter = 0x800960F8;    // float: a quarter turn
    static constexpr std::uint32_t yaw_scale = 0x800960FC;           // float
    static constexpr std::uint32_t yaw_quarter = 0x80096100;         // float
    static constexpr std::uint32_t pitch_limit = 0x80096104;         // float: below it the pitch is fixed
    static constexpr std::uint32_t pitch_fixed = 0x80096108;         // float
    static constexpr std::uint32_t pitch_level = 0x8009610C;         // float: a sine at or above it is no pitch
    static constexpr std::uint32_t pitch_scale = 0x80096110;         // float
    static constexpr std::uint32_t pitch_quarter = 0x80096114;       // float
    static constexpr std::uint32_t roll_limit = 0x80096118;          // double: the roll is found only at or above it
    static constexpr std::uint32_t roll_level = 0x80096120;          // float: a cosine at or above it is no roll
    static constexpr std::uint32_t roll_floor = 0x80096124;          // float: at or below it the roll is fixed
    static constexpr std::uint32_t roll_fixed = 0x80096128;          // float
    static constexpr std::uint32_t roll_scale = 0x8009612C;          // float
    static constexpr std::uint32_t roll_quarter = 0x80096130;        // float
    // Angle units to radians, one per builder.
    static constexpr std::uint32_t placed_multiplier = 0x80096134;   // float: ovl0_func_8009B110
    static constexpr std::uint32_t kept_multiplier = 0x80096190;     // float: ovl0_func_8009B700
    static constexpr std::uint32_t cleared_multiplier = 0x80096194;  // float: ovl0_func_8009B84C
    // The interpolation's seven constants per angle, 4 bytes apart.
    static constexpr std::uint32_t blend_block(std::uint32_t angle) { return 0x80096138 + 0x1C * angle; }
    static constexpr std::uint32_t blend_offset = 0x00;       // K0: added to both ends of a same-sign blend
    static constexpr std::uint32_t blend_short_limit = 0x04;  // K1: below it opposite signs go through zero
    static constexpr std::uint32_t blend_turn = 0x08;         // K2: the whole turn the long way is taken from
    static constexpr std::uint32_t blend_down_limit = 0x0C;   // K3
    static constexpr std::uint32_t blend_up_limit = 0x10;     // K4
    static constexpr std::uint32_t blend_wrap_offset = 0x14;  // K5: half a turn
    static constexpr std::uint32_t blend_wrap_period = 0x18;  // K6: a turn
    static constexpr std::uint32_t shortest_length = 0x8009618C;  // float: shorter vectors are not normalised
    static constexpr std::uint32_t leave_margin = 0x800961A0;     // double: added to r^2 for leaving a zone
};

// The view model task's data block (its handler MissionSetUp::craft_handler;
// a game task's data word), the craft drawn in the cockpit view.
struct ViewModelBlock {
    static constexpr std::uint32_t instance = 0x000;       // u32: the model instance
    static constexpr std::uint32_t record_number = 0x004;  // s32: the object state record it follows
    static constexpr std::uint32_t sway = 0x008;           // 3 floats: right, up, forward
    static constexpr std::uint32_t countdown = 0x014;      // float: the drawing waits while it is above 0
    static constexpr std::uint32_t quads = 0x018;          // light_limit HudQuad, one per light found
    static constexpr std::uint32_t timers = 0x1C8;         // light_limit floats: time left in the phase
    static constexpr std::uint32_t light_count = 0x1E0;    // byte 0..light_limit
    static constexpr std::uint32_t phases = 0x1E1;         // light_limit bytes: 0 off, 1 in, 2 on, 3 out
    static constexpr std::uint32_t size = 0x1E8;

    static constexpr std::uint32_t light_limit = 6;
    static constexpr std::uint32_t quad(std::uint32_t k) { return quads + 72 * k; }
    static constexpr std::uint32_t timer(std::uint32_t k) { return timers + 4 * k; }
    static constexpr std::uint32_t phase(std::uint32_t k) { return phases + k; }
};

// The script primitives on named objects: the answers they fall back on and
// the scale of the player's speed they report.
struct NamedObjectData {
    static constexpr std::uint32_t far_distance = 0x800979E0;      // float: the distance of an object without a task
    static constexpr std::uint32_t speed_scale = 0x800979E4;       // float
    static constexpr std::uint32_t intact_fraction = 0x800979E8;   // float: the fraction of an object without a record
    static constexpr std::uint32_t unanswered = 0x7FFFFFFF;        // the counter of an object that cannot tell
    static constexpr std::uint32_t answers_without_task = 0;       // the record sort byte that keeps its own counter
    static constexpr std::uint32_t record_sort = 0x02;             // byte of the named record
    static constexpr std::uint32_t scored_kind = 20;
    static constexpr std::uint32_t largest_damage = 0xFFFF;
    static constexpr std::uint32_t following_route = 1;            // MissionObjectBlock::motion_mode
    static constexpr std::uint32_t modes = 3;                      // the side-change modes 0..2
    static constexpr std::uint32_t player_speed = 0x0C;            // float of ObjectStateRecord 0
};

}  // namespace translated::records
