#pragma once
// The game's state between overlays: the progress record, which the main
// loop and every overlay read and write, with its two sub-blocks, and the
// mission globals around it.
#include <cstdint>

namespace translated::records {

// progress_record, 0x801216E0..0x8012177F. Fields are added here as the code that uses them
// is written; the start-up, save and front-end code fill in the rest.
struct ProgressRecord {
    static constexpr std::uint32_t address = 0x801216E0;
    static constexpr std::uint32_t size = 0xA0;
    static constexpr std::uint32_t play_state = 0x00;  // GamePlayState
    static constexpr std::uint32_t progress = 0x30;    // GameProgress
    static constexpr std::uint32_t unlock_flag_word = 0x3C;  // u32 per player: unlocked options, bits below
    // The byte of the unlock flag word at index i (words 4 apart) that
    // carries its bits 8..15: the option-code upgrades.
    static constexpr std::uint32_t upgrade_byte = 0x3E;
    // Byte: while not 0 every controller reads as nothing (no controller 0 at start-up).
    static constexpr std::uint32_t input_off = 0x46;
};

// game_play_state, at the start of the progress record.
struct GamePlayState {
    static constexpr std::uint32_t address = ProgressRecord::address + ProgressRecord::play_state;
    static constexpr std::uint32_t tries_left = 0x00;        // s8: continue_counter
    static constexpr std::uint32_t outcome_panel_state = 0x01;  // byte, the outcome panel's
    static constexpr std::uint32_t rank = 0x01;  // the same byte between missions: the rank 0..15 the grades give
    static constexpr std::uint32_t outcome_panel_mark = 0x02;   // byte, written by the outcome panel
    static constexpr std::uint32_t outcome_panel_number = 0x03; // byte: the number the outcome panel shows
    static constexpr std::uint32_t mission_result = 0x04;    // byte: game_mission_result (mission_outcome), 0..5 acted on
    static constexpr std::uint32_t mission_flag_byte_a = 0x05;  // byte: goal bits set by the mission script
    static constexpr std::uint32_t mission_flag_byte_b = 0x06;  // byte
    static constexpr std::uint32_t mission_goal_count = 0x07;  // byte: the mission's goals, cleared with the two above
    static constexpr std::uint32_t flags_before_mission = 0x08;  // u32: the progress flags a mission began with
    static constexpr std::uint32_t grades = 0x0C;            // best grade per mission 0..18, 0 not completed
    static constexpr std::uint32_t grade_count = 19;
    static constexpr std::uint32_t list_grade_count = 16;    // missions 0..15: the list's own
    static constexpr std::uint32_t missions_reached = 0x1F;  // byte
    static constexpr std::uint32_t boot_screens = 0x20;      // byte: boot screens pending
    static constexpr std::uint32_t menu_entry = 0x21;        // byte: 0 title cutscene first, 1 screen 1, else 2
    static constexpr std::uint32_t run_ended = 0x22;         // byte: after a game over or the ending
    static constexpr std::uint32_t list_start = 0x23;        // byte, cleared when the main menu leads to the list
    static constexpr std::uint32_t open_slot_identifier = 0x24;  // byte: the open slot's identifier
    static constexpr std::uint32_t ending_pending = 0x25;    // byte: 1 when a list-extension grade flag was newly earned
    // During a mission the bytes of the outcome panel's mark and number
    // hold the weapon of the player's craft: its mode and its uses.
    static constexpr std::uint32_t weapon_mode = 0x02;  // byte
    static constexpr std::uint32_t weapon_uses = 0x03;  // byte
};

// game_progress, passed to every front-end call.
struct GameProgress {
    static constexpr std::uint32_t address = ProgressRecord::address + ProgressRecord::progress;  // 0x80121710
    static constexpr std::uint32_t mission_index = 0x00;    // byte: game_mission_index
    static constexpr std::uint32_t scene_variant = 0x01;    // byte
    static constexpr std::uint32_t mission_setting = 0x02;  // byte: the result of text list kind 3
    static constexpr std::uint32_t option_code = 0x03;      // byte, computed when the front end ends
    static constexpr std::uint32_t profile_slot = 0x04;     // byte 0..2
    static constexpr std::uint32_t pad_layout = 0x05;       // byte: the result of text list kind 4
    static constexpr std::uint32_t player_name = 0x07;      // 4 bytes: the open slot's name, zero-terminated
    static constexpr std::uint32_t player_name_room = 4;
    static constexpr std::uint32_t flags = 0x10;            // u32 result_flag_word, the progress_* bits
    static constexpr std::uint32_t menu_mission = 0x14;     // byte: index into the overlay's mission table
    static constexpr std::uint32_t menu_level = 0x15;       // byte 0..4, stepped each time menu_mission wraps at 5
    static constexpr std::uint32_t second_flags = 0x18;     // u32 code_flag_word, the code_* bits
    static constexpr std::uint32_t second_flags_after = 0x1C;  // u32, cleared with second_flags on a load
    static constexpr std::uint32_t volumes = 0x20;          // 3 bytes: the volume levels 0..127
    static constexpr std::uint32_t volume_count = 3;
    static constexpr std::uint32_t menu_visited = 0x24;     // byte, cleared after every main menu
    static constexpr std::uint32_t second_pad_layout = 0x2D;  // byte: the result of text list kind 5
    static constexpr std::uint32_t started = 0x28;          // u32: 1 once start-up is done
    static constexpr std::uint32_t save_state = 0x2C;       // byte: 1 once the save device failed; nothing is read then
};

// GameProgress::flags.
inline constexpr std::uint32_t progress_hires = 0x1;
inline constexpr std::uint32_t progress_volume_off = 0xE;  // bits 1..3: volume level 1..3 is 0
inline constexpr std::uint32_t progress_audio_mode = 0x80;  // kept over the main menu's reset of the options
inline constexpr std::uint32_t progress_text_set = 0x10;     // cleared when the main menu chooses a text set but the first
inline constexpr std::uint32_t progress_stoppable = 0x20;
inline constexpr std::uint32_t progress_skip_opening = 0x100;
inline constexpr std::uint32_t progress_pass_bit = 0x200;  // cleared at the top of every pass
inline constexpr std::uint32_t progress_cutscene_sequence = 0x400;
inline constexpr std::uint32_t progress_stop = 0x800;
inline constexpr std::uint32_t progress_menu_mission = 0x20;  // the main menu started a mission of its table
inline constexpr std::uint32_t progress_extras = 0x200;       // the same bit as progress_pass_bit: go to the extras
inline constexpr std::uint32_t progress_leave_after_extras = 0x400;  // progress_cutscene_sequence, read after the extras
// GameProgress::second_flags.
inline constexpr std::uint32_t progress_second_pass_bit = 0x20;  // cleared at the top of every pass
inline constexpr std::uint32_t progress_special_mission = 0x2000000;
inline constexpr std::uint32_t code_full_list = 0x1;            // the list shows missions 0..15
inline constexpr std::uint32_t code_raised_entry = 0x2;         // the carousel's fifth entry raised, its other picture
inline constexpr std::uint32_t code_option_20 = 0x4;            // option bit 0x20 for every mission
inline constexpr std::uint32_t code_option_40 = 0x8;            // option bit 0x40 for every mission
inline constexpr std::uint32_t code_extras_music = 0x80000;       // the extras' music player unlocked
inline constexpr std::uint32_t code_extras_second = 0x100000;     // the extras' second extra unlocked
inline constexpr std::uint32_t code_after_ending_text = 0x200000;  // main menu -> text screen -> main menu
inline constexpr std::uint32_t code_profile_unlocks = 0x1000000;
inline constexpr std::uint32_t code_list_16 = 0x4000000;
inline constexpr std::uint32_t code_list_17 = 0x8000000;
inline constexpr std::uint32_t code_list_18 = 0x10000000;
inline constexpr std::uint32_t code_keep_tries = 0x400000;     // a mission lost costs no try
inline constexpr std::uint32_t code_other_craft_name = 0x2;   // selection 3's model under its other name

// Bits of ProgressRecord::unlock_flag_word.
inline constexpr std::uint32_t option_no_preset_roll = 0x20;
inline constexpr std::uint32_t option_cockpit_recentre = 0x100;
inline constexpr std::uint32_t option_centring = 0x1000000;
// The terrain's marked cells show in their own colours.
inline constexpr std::uint32_t option_debug_colours = 0x8000000;
// The mission shows the position text.
inline constexpr std::uint32_t option_position_text = 0x4000000;
// The option-code upgrades, as bits of ProgressRecord::upgrade_byte.
inline constexpr std::uint32_t upgrade_code_3 = 0x08;  // 2 -> 3
inline constexpr std::uint32_t upgrade_code_8 = 0x20;  // 5 -> 8
inline constexpr std::uint32_t upgrade_code_9 = 0x40;  // 7 -> 9
// Grade-completion flags: missions 16..18 at grade 1, 2, 3 or better give
// every mission options; missions 0..15 at grade 1, 2, 3 extend the list.
inline constexpr std::uint32_t unlock_option_20 = 0x20000;
inline constexpr std::uint32_t unlock_option_40 = 0x40000;
inline constexpr std::uint32_t unlock_all_options = 0x80000;
inline constexpr std::uint32_t unlock_list_16 = 0x100000;
inline constexpr std::uint32_t unlock_list_17 = 0x200000;
inline constexpr std::uint32_t unlock_list_18 = 0x400000;

// Mission globals, each named once.
inline constexpr std::uint32_t game_mission_index = GameProgress::address + GameProgress::mission_index;  // byte
inline constexpr std::uint32_t game_cutscene_variant = 0x80121708;       // byte
inline constexpr std::uint32_t game_cutscene_active = 0x80121709;        // byte
inline constexpr std::uint32_t game_frontend_active = 0x8012170A;        // byte
inline constexpr std::uint32_t text_language = 0x80121716;               // byte
inline constexpr std::uint32_t expanded_memory_flag = 0x80121733;        // byte
inline constexpr std::uint32_t mission_number = 0x80121740;              // u32: the mission being played
inline constexpr std::uint32_t mission_statistics_record = 0x80121748;   // handed to the outcome screen
inline constexpr std::uint32_t game_clock = 0x80121774;                // float: the game clock the effects time by
struct MissionStatistics {
    static constexpr std::uint32_t elapsed_whole = 0x0;  // the elapsed time, never a counter
    static constexpr std::uint32_t shot_count = 0x4;     // u32: the player's shots outside cutscenes
    static constexpr std::uint32_t hit_count = 0x8;      // u32: the player's hits
    static constexpr std::uint32_t side1_destroyed_count = 0xC;  // u16
    static constexpr std::uint32_t script_value = 0xE;   // byte 0..255 set by missions
    static constexpr std::uint32_t items_collected = 0xF;  // byte: the pick-ups
    static constexpr std::uint32_t size = 16;
};
inline constexpr std::uint32_t player_shot_count = mission_statistics_record + MissionStatistics::shot_count;
inline constexpr std::uint32_t player_hit_count = mission_statistics_record + MissionStatistics::hit_count;
inline constexpr std::uint32_t side1_destroyed_count = 0x80121754;       // u16: side-1 objects destroyed
inline constexpr std::uint32_t controller_state_block = 0x80121758;      // handed to the controller set-up
inline constexpr std::uint32_t game_cutscene_after_mission = 0x80121770;  // byte
inline constexpr std::uint32_t mission_setting_index = 0x801288B4;       // u32
inline constexpr std::uint32_t mission_first_try = 0x801288B0;           // byte: 1 from the menu, 0 after a retry
inline constexpr std::uint32_t game_mission_file = 0x801288CC;           // u32: file open while a mission runs
inline constexpr std::uint32_t hires_copy_a = 0x801288D0;                // u16: progress_hires, 0 or 1
inline constexpr std::uint32_t hires_copy_b = 0x80128C2C;                // u16
inline constexpr std::uint32_t game_frame_counter = 0x8012946C;          // u32, counted by the missions overlay
inline constexpr std::uint32_t main_job_id = 0x801294F0;                 // u32: the main loop's job id
inline constexpr std::uint32_t mission_flags = 0x800FE60C;               // u32
inline constexpr std::uint32_t mission_flag_activation_point = 0x8;     // mission_flags: sweep around ActivationPoint
inline constexpr std::uint32_t mission_flag_hold_update = 0x1;         // mission_flags: paused, no update step
inline constexpr std::uint32_t mission_flag_leave = 0x40;              // mission_flags: the run loop ends after this frame
inline constexpr std::uint32_t mission_flag_player_lost = 0x100;       // mission_flags: the player's object falls or is destroyed
inline constexpr std::uint32_t mission_flag_letterbox = 0x4;           // mission_flags: phase 7's letterboxed view
inline constexpr std::uint32_t mission_flag_option_off = 0x80;        // mission_flags: unlock-flag bit 0x8 clear at set-up
inline constexpr std::uint32_t mission_flag_bare = 0x200;              // mission_flags: mission 10
inline constexpr std::uint32_t mission_flag_scene = 0x800;             // mission_flags: mission 20
// Bytes of the mission code that its set-up clears.
struct MissionSetUpBytes {
    static constexpr std::uint32_t first = 0x80129460;
    static constexpr std::uint32_t second = 0x801294F4;
    static constexpr std::uint32_t third = 0x801294F7;
};

// Game-image data the main loop names.
inline constexpr std::uint32_t cutscene_sequence_table = 0x80092D20;  // 16 x 4 bytes; +3 the scene variant
inline constexpr std::uint32_t cutscene_sequence_entry = 4;
inline constexpr std::uint32_t cutscene_sequence_variant = 3;
inline constexpr std::uint32_t cutscene_sequence_length = 16;
inline constexpr std::uint32_t frontend_mission_count = 19;  // the front end reads missions 0..18
inline constexpr std::uint32_t mission_data_file_name = 0x800314E0;

}  // namespace translated::records
