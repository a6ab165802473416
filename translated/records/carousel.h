#pragma once
// The carousel scene: the entry objects on their looped camera paths, the
// scene's state in the front-end overlay's data, the overlay's tables of
// entries and slots, and the float constants of its frame step. An entry has
// a code 1..8 (the index of its element) and a slot 0..7 (its place in the
// stepping order). The spline at the head of a camera path is the
// spline_record of records/math_records.h; the scene's listener is a
// SoundListener of records/sound.h.
#include <cstdint>

namespace translated::records {

// A looped camera path (36 bytes): the spline words, then where its points
// are anchored and where it starts.
struct CameraPathRecord {
    static constexpr std::uint32_t spline = 0x00;   // spline_record: count, points, knots
    static constexpr std::uint32_t spline_words = 3;
    static constexpr std::uint32_t anchor = 0x0C;   // u32: 3 floats added to every evaluated point
    static constexpr std::uint32_t start = 0x10;    // 3 floats
    static constexpr std::uint32_t entry_a = 0x1C;  // float from the named path entry
    static constexpr std::uint32_t entry_b = 0x20;  // float from the named path entry
    static constexpr std::uint32_t size = 36;
};

// The fields of one entry's element that the frame step reads and writes.
struct CarouselElement {
    static constexpr std::uint32_t model = 0x04;             // u32: model instance
    static constexpr std::uint32_t placement = 0x08;         // u32: the scene's named entry
    static constexpr std::uint32_t position = 0x0C;          // 3 floats
    static constexpr std::uint32_t rotation = 0x18;          // 3 floats
    static constexpr std::uint32_t scale = 0x3C;             // float
    static constexpr std::uint32_t animation_path = 0x210;   // 3 words copied from a camera path's spline
    static constexpr std::uint32_t animation_time = 0x21C;   // float
    static constexpr std::uint32_t animation_length = 0x220; // float
    static constexpr std::uint32_t animation_float = 0x224;  // float
    static constexpr std::uint32_t sound = 0x228;            // the positional sound's record
    static constexpr std::uint32_t sound_live = 0x230;       // u32: non-zero while that sound exists
    static constexpr std::uint32_t sound_parameter = 0x26C;  // u16 handed to the sound system
};

// The placement entry an element stands on.
struct CarouselPlacement {
    static constexpr std::uint32_t position = 0x10;  // 3 floats
    static constexpr std::uint32_t height = 0x14;    // float: the position's y
};

// The scene's state: globals of the front-end overlay's data.
struct CarouselScene {
    static constexpr std::uint32_t state = 0x800BD724;              // byte: 0..8
    static constexpr std::uint32_t motion_amplitude = 0x800BD728;   // float
    static constexpr std::uint32_t camera_position = 0x800BD72C;    // 3 floats: the eye with its sway
    static constexpr std::uint32_t music_request = 0x800BD7AC;      // record: word +0x00, word +0x10
    static constexpr std::uint32_t music_request_sound = 0x800BD7BC;// u32: the sound data of the request
    static constexpr std::uint32_t listener_position = 0x800BD7D4;  // 3 floats
    static constexpr std::uint32_t listener_axis_up = 0x800BD7E0;   // 3 floats: minus the matrix's second column
    static constexpr std::uint32_t listener_axis_ahead = 0x800BD7EC;// 3 floats: the matrix's third column
    static constexpr std::uint32_t highlighted_code = 0x800BE960;   // byte, 0 = none
    static constexpr std::uint32_t draw_list = 0x800BE9C8;          // u32
    static constexpr std::uint32_t caption_fade = 0x800BE9CC;       // u32: cross-fade record in text page 0
    static constexpr std::uint32_t view = 0x800BE9D0;               // SceneView of the scene
    static constexpr std::uint32_t view_matrix = 0x800BE9FC;        // 4x3 floats: inverse of the camera matrix
    static constexpr std::uint32_t confirm_latch = 0x800BEA2C;      // byte
    static constexpr std::uint32_t show_id5 = 0x800BEA2D;           // byte: entry id 5 may be stepped onto
    static constexpr std::uint32_t side_path_open = 0x800BEA2E;     // byte
    static constexpr std::uint32_t show_id8 = 0x800BEA2F;           // byte: entry id 8 may be stepped onto
    static constexpr std::uint32_t controller = 0x800BEA30;         // byte
    static constexpr std::uint32_t result = 0x800BEA34;             // u32: kind of the chosen code
    static constexpr std::uint32_t available = 0x800BEA38;          // u32: bit n = entry id n may be confirmed
    static constexpr std::uint32_t fade_value = 0x800BEA3C;         // float
    static constexpr std::uint32_t hold_timer = 0x800BEA40;         // float
    static constexpr std::uint32_t current_code = 0x800BEA44;       // byte
    static constexpr std::uint32_t eye_path = 0x800BEA45;           // byte: camera path index
    static constexpr std::uint32_t target_path = 0x800BEA46;        // byte: camera path index
    static constexpr std::uint32_t current_slot = 0x800BEA47;       // byte
    static constexpr std::uint32_t selected_slot = 0x800BEA48;      // byte
    static constexpr std::uint32_t saved_slot = 0x800BEA49;         // byte: while the side path runs
    static constexpr std::uint32_t eye_speed = 0x800BEA4C;          // float
    static constexpr std::uint32_t target_speed = 0x800BEA50;       // float
    static constexpr std::uint32_t eye_parameter = 0x800BEA54;      // float
    static constexpr std::uint32_t target_parameter = 0x800BEA58;   // float
    static constexpr std::uint32_t side_parameter = 0x800BEA5C;     // float
    static constexpr std::uint32_t side_direction = 0x800BEA60;     // float
    static constexpr std::uint32_t target_progress = 0x800BEA64;    // float: of the camera transition
    static constexpr std::uint32_t eye_progress = 0x800BEA68;       // float: of the camera transition
    static constexpr std::uint32_t emitter_value = 0x800BEA6C;      // float
    static constexpr std::uint32_t resting_height = 0x800BEA70;     // float
    static constexpr std::uint32_t close_up_progress = 0x800BEA74;  // float
    static constexpr std::uint32_t intro_start_points = 0x800BEA74; // 3 floats per code, codes 1..8
    static constexpr std::uint32_t close_up_points = 0x800BEAD4;    // 3 floats per code, codes 1..9
    static constexpr std::uint32_t close_up_second = 0x800BEB40;    // 3 floats
    static constexpr std::uint32_t close_up_eye = 0x800BEB50;       // 3 floats
    static constexpr std::uint32_t target = 0x800BEB60;             // 3 floats
    static constexpr std::uint32_t eye = 0x800BEB70;                // 3 floats
    static constexpr std::uint32_t pitch = 0x800BEB80;              // float
    static constexpr std::uint32_t yaw = 0x800BEB84;                // float
    static constexpr std::uint32_t roll = 0x800BEB88;               // float
    static constexpr std::uint32_t presented_position = 0x800BEB90; // 3 floats
    static constexpr std::uint32_t presented_rotation = 0x800BEBA0; // 3 floats
    static constexpr std::uint32_t side_eye = 0x800BEBB0;           // 3 floats
    static constexpr std::uint32_t side_target = 0x800BEBC0;        // 3 floats
    static constexpr std::uint32_t saved_eye = 0x800BEBD0;          // 3 floats
    static constexpr std::uint32_t saved_target = 0x800BEBE0;       // 3 floats
    static constexpr std::uint32_t paths = 0x800BEBF0;              // CameraPathRecord [6]
    static constexpr std::uint32_t path_count = 6;
    static constexpr std::uint32_t listener_started = 0x800BECC8;   // byte
    static constexpr std::uint32_t music_word = 0x800BECCC;         // u32
    static constexpr std::uint32_t music_handle = 0x800BECD0;       // u32
    static constexpr std::uint32_t ambient_voice = 0x800BECD4;      // u32: started by the set-up
    static constexpr std::uint32_t listener = 0x800BECE0;           // SoundListener
    static constexpr std::uint32_t spoken_flags = 0x800BED67;       // byte per code, codes 1..8
    static constexpr std::uint32_t speech_cut = 0x800BED70;         // byte: a key press stopped a sequence
    static constexpr std::uint32_t speech_code = 0x800BED71;        // byte: code whose sequence runs
    static constexpr std::uint32_t speech_timer = 0x800BED74;       // float
    static constexpr std::uint32_t speech = 0x800BED78;             // u32: running SpeechSequence, 0 = none
    static constexpr std::uint32_t element2_index = 0x800BEDB8;     // u16
    static constexpr std::uint32_t elements = 0x800BEDBC;           // u32: the carousel_element table
    static constexpr std::uint32_t transition_eye = 0x800BEDC0;     // 3 floats: start of the transition
    static constexpr std::uint32_t transition_target = 0x800BEDD0;  // 3 floats

    // The frame step and the clock the driver keeps.
    static constexpr std::uint32_t frame_step = 0x800BE964;  // float
    static constexpr std::uint32_t clock = 0x800BE968;       // float

    static constexpr std::uint32_t first_code = 1;
    static constexpr std::uint32_t last_code = 8;
    static constexpr std::uint32_t slot_count = 8;
    static constexpr std::uint32_t last_stepped_slot = 6;  // slot 7 is reached by the side path only
    static constexpr std::uint32_t side_slot = 7;

    static constexpr std::uint32_t path_at(std::uint32_t i) { return paths + CameraPathRecord::size * i; }
    static constexpr std::uint32_t spoken_flag(std::uint32_t code) { return spoken_flags + code; }
    static constexpr std::uint32_t intro_start(std::uint32_t code) { return intro_start_points + 12 * code; }
    static constexpr std::uint32_t close_up_point(std::uint32_t code) { return close_up_points + 12 * code; }
};

// The scene's states.
namespace carousel_state {
inline constexpr std::uint32_t entry = 0;
inline constexpr std::uint32_t intro = 1;
inline constexpr std::uint32_t travel = 2;
inline constexpr std::uint32_t rest = 3;
inline constexpr std::uint32_t side_path = 4;
inline constexpr std::uint32_t close_up = 5;
inline constexpr std::uint32_t presentation = 6;
inline constexpr std::uint32_t final_approach = 7;
inline constexpr std::uint32_t leaving = 8;
}  // namespace carousel_state

// The overlay's tables of entries and slots (initialised data).
struct CarouselTables {
    static constexpr std::uint32_t kinds = 0x800BD738;           // byte per code 0..8
    static constexpr std::uint32_t slot_codes = 0x800BD744;      // byte per slot
    static constexpr std::uint32_t slot_ids = 0x800BD74C;        // byte per slot
    static constexpr std::uint32_t eye_rest = 0x800BD754;        // float per slot
    static constexpr std::uint32_t target_rest = 0x800BD770;     // float per slot
    static constexpr std::uint32_t presentation_speeds = 0x800BD788;  // float per code
    static constexpr std::uint32_t speech_lists = 0x800BD838;    // u32 per code: 16-bit clip ids
    static constexpr std::uint32_t presentation_paths = 0x800BD928;   // byte per variant

    static constexpr std::uint32_t kind(std::uint32_t code) { return kinds + code; }
    static constexpr std::uint32_t slot_code(std::uint32_t slot) { return slot_codes + slot; }
    static constexpr std::uint32_t slot_id(std::uint32_t slot) { return slot_ids + slot; }
    static constexpr std::uint32_t eye_rest_at(std::uint32_t slot) { return eye_rest + 4 * slot; }
    static constexpr std::uint32_t target_rest_at(std::uint32_t slot) { return target_rest + 4 * slot; }
    static constexpr std::uint32_t speech_list(std::uint32_t code) { return speech_lists + 4 * code; }
};

// The float constants of the frame step in the overlay's data block.
struct CarouselData {
    // The camera transition.
    static constexpr std::uint32_t eye_progress_end = 0x80096804;
    static constexpr std::uint32_t eye_progress_length = 0x80096808;
    static constexpr std::uint32_t target_progress_end = 0x8009680C;
    static constexpr std::uint32_t target_progress_length = 0x80096810;
    static constexpr std::uint32_t transition_done = 0x80096814;
    // The speech prompt.
    static constexpr std::uint32_t speech_wait = 0x800967F8;
    static constexpr std::uint32_t speech_window_open = 0x800967FC;
    static constexpr std::uint32_t speech_window_close = 0x80096800;
    static constexpr std::uint32_t speech_pause_bits = 0x3F333333;  // 0.7: the sequence's pause after a clip
    static constexpr std::uint32_t speech_volume = 120;
};

}  // namespace translated::records
