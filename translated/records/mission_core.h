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

}  // namespace translated::records
