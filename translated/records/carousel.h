#pragma once
// The carousel scene: the entry objects on their looped camera paths, the
// scene's state in the front-end overlay's data, the overlay's tables of
// entries and slots, and the float constants of its frame step. An entry has
// a code 1..8 (the index of its element) and a slot 0..7 (its place in the
// stepping order). The spline at the head of a camera path is the
// spline_record of records/math_records.h; the scene's listener is a
// SoundListener of records/sound.h.
// address-check: overlay 1
#include <cstdint>

#include "records/frontend_shared.h"
#include "records/level.h"
#include "records/math_records.h"
#include "records/model_mesh.h"
#include "records/sound.h"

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

// The flat picture standing in front of an entry or lying under an object
// (428 bytes inside its element): a ModelNode whose ModelNode::meshes is the
// ModelMesh that follows it, that mesh's PrimitiveGroup, the 3x3 point grid
// its ModelMesh::vertices names, and the group's four 40-byte primitives.
struct PictureQuad {
    static constexpr std::uint32_t node = 0x00;        // ModelNode
    static constexpr std::uint32_t matrix = node + ModelNode::matrix;
    static constexpr std::uint32_t mesh = 0x4C;        // ModelMesh
    static constexpr std::uint32_t group = 0xA8;       // PrimitiveGroup
    static constexpr std::uint32_t points = 0xB8;      // 9 x 3 floats
    static constexpr std::uint32_t primitives = 0x124; // 4 x primitive_size
    static constexpr std::uint32_t primitive_count = 4;
    static constexpr std::uint32_t primitive_size = 40;
    static constexpr std::uint32_t primitive_texture = 0x08; // u32: the texture handle in its upper half
    // u16 texture coordinates of a primitive that the larger pictures widen.
    static constexpr std::uint32_t primitive_coordinates[4] = {0x14, 0x18, 0x1C, 0x20};
    static constexpr std::uint32_t primitive_colour = 0x24;  // 3 bytes, then the alpha
    static constexpr std::uint32_t primitive_alpha = 0x27;  // byte of each primitive
    static constexpr std::uint32_t mesh_flags = 0x02860021;
    static constexpr std::uint32_t point_count = 9;
    static constexpr std::uint32_t wide = 0x800, wider = 0x1000;  // the larger pictures' coordinates
    static constexpr std::uint32_t size = primitives + primitive_count * primitive_size;
};

// The fields of one entry's element that the frame step reads and writes.
struct CarouselElement {
    static constexpr std::uint32_t visibility_key = 0x00;    // u32 handed to the visibility test
    static constexpr std::uint32_t model = 0x04;             // u32: model instance
    static constexpr std::uint32_t placement = 0x08;         // u32: the scene's named entry
    static constexpr std::uint32_t position = 0x0C;          // 3 floats
    static constexpr std::uint32_t rotation = 0x18;          // 3 floats
    static constexpr std::uint32_t velocity = 0x24;          // 3 floats: this frame's motion
    static constexpr std::uint32_t start_position = 0x30;    // 3 floats: at the frame's beginning
    static constexpr std::uint32_t scale = 0x3C;             // float
    static constexpr std::uint32_t flags = 0x40;             // u32, bits below
    static constexpr std::uint32_t quad = 0x48;              // PictureQuad
    static constexpr std::uint32_t quad_matrix = quad + PictureQuad::matrix;
    static constexpr std::uint32_t quad_group = quad + PictureQuad::group;
    static constexpr std::uint32_t emitter = 0x20C;          // u32: effect emitter
    static constexpr std::uint32_t animation_path = 0x210;   // 3 words copied from a camera path's spline
    static constexpr std::uint32_t animation_time = 0x21C;   // float
    static constexpr std::uint32_t animation_length = 0x220; // float
    static constexpr std::uint32_t animation_float = 0x224;  // float
    static constexpr std::uint32_t sound = 0x228;            // the positional sound's record
    static constexpr std::uint32_t sound_live = 0x230;       // u32: the sound's SoundEmitter flags, non-zero while it exists
    static constexpr std::uint32_t sound_parameter = 0x26C;  // u16 handed to the sound system
    static constexpr std::uint32_t travel_direction = 0x26E; // u16: 0 forward, 0xFFFF back
    static constexpr std::uint32_t group_member = 0x270;     // byte: 1 when its name ends in '2'..'9'
    static constexpr std::uint32_t entered = 0x271;          // byte: 1 when in this frame's draw chain
    static constexpr std::uint32_t sound_byte = 0x273;       // byte handed to the sound update
    static constexpr std::uint32_t group_leader = 0x274;     // byte: the last element before it whose name ends in '1'
    static constexpr std::uint32_t size = 632;

    // Bits of flags.
    static constexpr std::uint32_t wobbles = 0x00010000;         // no path animation; positional sound
    static constexpr std::uint32_t second_pass = 0x00020000;     // and no motion of its own
    static constexpr std::uint32_t first_pass = 0x00040000;
    static constexpr std::uint32_t always_visible = 0x00080000;  // no visibility test
    static constexpr std::uint32_t visibility_bit = 0x00100000;  // handed to the visibility test
    static constexpr std::uint32_t ground_quad = 0x00C00000;
    static constexpr std::uint32_t ground_scale_a = 0x01000000;
    static constexpr std::uint32_t has_emitter = 0x02000000;
    static constexpr std::uint32_t wobble_turn = 0x04000000;
    static constexpr std::uint32_t never_drawn = 0x08000000;
    static constexpr std::uint32_t ground_scale_b = 0x10000000;
};

static_assert(CarouselElement::sound_live == CarouselElement::sound + SoundEmitter::flags);
static_assert(CarouselElement::quad + PictureQuad::size == CarouselElement::emitter);
static_assert(PictureQuad::mesh == PictureQuad::node + ModelNode::size);
static_assert(PictureQuad::group == PictureQuad::mesh + ModelMesh::size);
static_assert(PictureQuad::points == PictureQuad::group + PrimitiveGroup::size);

// The placement entry an element stands on, and the path entries of the
// scene's layout (a LevelRecord of records/level.h) as the scene reads them.
struct CarouselPlacement {
    static constexpr std::uint32_t position = 0x10;  // 3 floats
    static constexpr std::uint32_t height = 0x14;    // float: the position's y
    static constexpr std::uint32_t rotation = 0x1C;  // 3 floats
    static constexpr std::uint32_t scale = 0x28;     // float
    static constexpr std::uint32_t path_length = 0x40;  // float of a path entry
    static constexpr std::uint32_t path_float = 0x44;   // float of a path entry
};
static_assert(CarouselPlacement::path_float + 4 <= LevelPathRecord::size);

// The elements the set-up adds, in index order: the name (its first
// character a prefix) and the set-up's 16-bit flags, the upper half of
// CarouselElement::flags. Element 47's name is the variant's string.
struct CarouselElementListEntry {
    std::uint32_t name;
    std::uint32_t flags;
};
inline constexpr CarouselElementListEntry carousel_element_list[47] = {
    {0x800961BC, 0x000E}, {0x800961C4, 0x0621}, {0x800961D4, 0x0621}, {0x800961DC, 0x0621}, {0x800961E4, 0x0621},
    {0x800961EC, 0x0621}, {0x800961F4, 0x0221}, {0x800961FC, 0x0421}, {0x80096208, 0x0621}, {0x80096214, 0x0180},
    {0x8009621C, 0x0180}, {0x80096224, 0x1080}, {0x80096230, 0x1080}, {0x8009623C, 0x1080}, {0x80096248, 0x1080},
    {0x80096254, 0x1080}, {0x80096260, 0x1080}, {0x8009626C, 0x1080}, {0x80096278, 0x0042}, {0x80096284, 0x0042},
    {0x80096290, 0x0042}, {0x8009629C, 0x0042}, {0x800962A8, 0x0042}, {0x800962B4, 0x0002}, {0x800962C0, 0x0002},
    {0x800962CC, 0x0002}, {0x800962D8, 0x0002}, {0x800962E4, 0x0002}, {0x800962F0, 0x0002}, {0x800962FC, 0x0002},
    {0x8009630C, 0x0002}, {0x8009631C, 0x0002}, {0x8009632C, 0x0002}, {0x8009633C, 0x0000}, {0x80096344, 0x0016},
    {0x80096350, 0x0016}, {0x8009635C, 0x0016}, {0x80096368, 0x0016}, {0x80096374, 0x0016}, {0x80096380, 0x0012},
    {0x80096390, 0x0012}, {0x8009639C, 0x0012}, {0x800963A8, 0x0012}, {0x800963B4, 0x0012}, {0x800963C0, 0x0820},
    {0x800963D0, 0x0820}, {0x800963E0, 0x0026},
};
inline constexpr std::uint32_t carousel_variant_element_flags = 0x0822;

// The scene's state: globals of the front-end overlay's data.
struct CarouselScene {
    static constexpr std::uint32_t state = 0x800BD724;              // byte: 0..8
    static constexpr std::uint32_t motion_amplitude = 0x800BD728;   // float
    static constexpr std::uint32_t camera_position = 0x800BD72C;    // 3 floats: the eye with its sway
    // The close-up's TransitionRequest (records/music.h): the confirm
    // writes its handle and its sequence, the rest is the overlay's data.
    static constexpr std::uint32_t music_request = 0x800BD7AC;
    static constexpr std::uint32_t listener_position = 0x800BD7D4;  // 3 floats
    static constexpr std::uint32_t listener_axis_up = 0x800BD7E0;   // 3 floats: minus the matrix's second column
    static constexpr std::uint32_t listener_axis_ahead = 0x800BD7EC;// 3 floats: the matrix's third column
    static constexpr std::uint32_t highlighted_code = 0x800BE960;   // byte, 0 = none
    static constexpr std::uint32_t draw_list = 0x800BE9C8;          // u32
    static constexpr std::uint32_t caption_fade = 0x800BE9CC;       // u32: cross-fade record in text page 0
    static constexpr std::uint32_t view = 0x800BE9D0;               // the scene's view_record
    static constexpr std::uint32_t view_matrix = view + view_record::matrix;  // inverse of the camera matrix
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
    // The intro's start points follow it, indexed from it by code: code 0's
    // place is the close-up progress.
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
    static constexpr std::uint32_t music_word = 0x800BECCC;         // u32: the set-up's song
    static constexpr std::uint32_t music_handle = 0x800BECD0;       // u32: the close-up's music
    static constexpr std::uint32_t ambient_voice = 0x800BECD4;      // u32: started by the set-up
    static constexpr std::uint32_t listener = 0x800BECE0;           // SoundListener
    static constexpr std::uint32_t spoken_flags = 0x800BED67;       // byte per code, codes 1..8
    static constexpr std::uint32_t speech_cut = 0x800BED70;         // byte: a key press stopped a sequence
    static constexpr std::uint32_t speech_code = 0x800BED71;        // byte: code whose sequence runs
    static constexpr std::uint32_t speech_timer = 0x800BED74;       // float
    static constexpr std::uint32_t speech = 0x800BED78;             // u32: running SpeechSequence, 0 = none
    static constexpr std::uint32_t quad_heights = 0x800BED80;       // float per slot: height of its quad's alpha
    static constexpr std::uint32_t elements_added = 0x800BEDA0;     // u16: records the set-up added
    static constexpr std::uint32_t element_count = 0x800BEDA2;      // u16: records in use
    static constexpr std::uint32_t animated_texture = 0x800BEDA4;   // u16: the set-up's running texture entry
    static constexpr std::uint32_t last_added = 0x800BEDA6;         // u16: the index of the latest element added but 47
    static constexpr std::uint32_t fixed_last = 0x800BEDAE;         // u16 element index
    static constexpr std::uint32_t first_element = 0x800BEDB0;      // u16 element index
    static constexpr std::uint32_t travelling = 0x800BEDA8;         // u16 element index
    static constexpr std::uint32_t scrolling_a = 0x800BEDAA;        // u16 element index, always in the first pass
    static constexpr std::uint32_t scrolling_b = 0x800BEDAC;        // u16 element index, always in the first pass
    static constexpr std::uint32_t shown_with_side = 0x800BEDB2;    // u16 element index: drawn while side_path_open
    static constexpr std::uint32_t fixed_third = 0x800BEDB4;        // u16 element index: first pass with 48 in use
    static constexpr std::uint32_t shown_with_id8 = 0x800BEDB6;     // u16 element index: drawn while show_id8
    static constexpr std::uint32_t element2_index = 0x800BEDB8;     // u16
    static constexpr std::uint32_t elements = 0x800BEDBC;           // u32: the carousel_element table
    static constexpr std::uint32_t transition_eye = 0x800BEDC0;     // 3 floats: start of the transition
    static constexpr std::uint32_t transition_target = 0x800BEDD0;  // 3 floats
    static constexpr std::uint32_t status_fade = 0x800BEDDC;        // u32: cross-fade record in text page 2
    static constexpr std::uint32_t status_entry = 0x800BEDE0;       // byte: entry id the status caption shows
    static constexpr std::uint32_t caption_next = 0x800BDA28;       // byte 0..3: the caption ring's next buffer
    static constexpr std::uint32_t layout = 0x800BD8CC;             // u32: the scene's layout (level file)
    static constexpr std::uint32_t light = 0x800BE970;              // SceneLight: the view's one light
    static constexpr std::uint32_t table_room = 56;                 // records the element table has room for
    // The element indexes the set-up also keeps by name.
    static constexpr std::uint32_t index_globals[][2] = {
        {0, first_element}, {2, element2_index}, {7, shown_with_side}, {8, shown_with_id8}, {33, travelling},
        {44, scrolling_a},  {45, scrolling_b},   {46, fixed_last},     {47, fixed_third}};
    static constexpr std::uint32_t all_elements = 48;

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
    static constexpr std::uint32_t quad_height(std::uint32_t slot) { return quad_heights + 4 * slot; }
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
    static constexpr std::uint32_t quad_template = 0x800BD988;        // the 4 primitives of a picture quad
    static constexpr std::uint32_t title_colour = 0x800BD8D0;         // 3 bytes: page 0's element 0
    static constexpr std::uint32_t caption_colour = 0x800BD8D4;       // 3 bytes: the captions' red, green, blue
    static constexpr std::uint32_t quad_colour = 0x800BD8D8;          // 4 bytes: byte 3 the picture quads' alpha
    static constexpr std::uint32_t code_pictures = 0x800BD860;        // byte per code: its quad's picture
    static constexpr std::uint32_t model_hook = 0x800BD720;           // put in word +4 of every element's instance
    static constexpr std::uint32_t variant_strings = 0x800BD8DC;      // u32 per variant: element 47's name
    static constexpr std::uint32_t variant_scales = 0x800BD93C;       // float per variant: element 47's scale
    static constexpr std::uint32_t code_picture(std::uint32_t code) { return code_pictures + code; }
    static constexpr std::uint32_t variant_string(std::uint32_t v) { return variant_strings + 4 * v; }
    static constexpr std::uint32_t variant_scale(std::uint32_t v) { return variant_scales + 4 * v; }
    // Per entry status 0..11: two bytes, the second the status's text id.
    static constexpr std::uint32_t status_texts = 0x80096818;
    static constexpr std::uint32_t status_count = 12;
    static constexpr std::uint32_t status_text(std::uint32_t status) { return status_texts + 2 * status + 1; }
    static constexpr std::uint32_t slot_quad_elements = 0x800BD858;   // byte per slot: the element of its quad
    static constexpr std::uint32_t slot_quad_scales = 0x800BD86C;     // per slot: x scale, (unused), z scale
    static constexpr std::uint32_t slot_quad_element(std::uint32_t slot) { return slot_quad_elements + slot; }
    static constexpr std::uint32_t slot_quad_x(std::uint32_t slot) { return slot_quad_scales + 12 * slot; }
    static constexpr std::uint32_t slot_quad_z(std::uint32_t slot) { return slot_quad_scales + 12 * slot + 8; }

    static constexpr std::uint32_t kind(std::uint32_t code) { return kinds + code; }
    static constexpr std::uint32_t slot_code(std::uint32_t slot) { return slot_codes + slot; }
    static constexpr std::uint32_t slot_id(std::uint32_t slot) { return slot_ids + slot; }
    static constexpr std::uint32_t eye_rest_at(std::uint32_t slot) { return eye_rest + 4 * slot; }
    static constexpr std::uint32_t target_rest_at(std::uint32_t slot) { return target_rest + 4 * slot; }
    static constexpr std::uint32_t speech_list(std::uint32_t code) { return speech_lists + 4 * code; }
};

// The float constants of the frame step in the overlay's data block.
struct CarouselData {
    // Travel steering: arrival, desired speed, speed change and stop, for
    // the eye path and the target path.
    static constexpr std::uint32_t eye_arrive_below = 0x80096604;   // |p - g| when p < g
    static constexpr std::uint32_t eye_arrive_above = 0x80096608;   // when p >= g
    static constexpr std::uint32_t target_arrive_below = 0x8009660C;
    static constexpr std::uint32_t target_arrive_above = 0x80096610;
    struct Steering {
        std::uint32_t other_way, loop, base_speed, top_speed, coarse_difference, fine_rate, coarse_step, stop_below,
            stop_above;
    };
    static constexpr Steering eye_steering{0x80096614, 0x80096618, 0x8009661C, 0x80096620, 0x80096624,
                                           0x80096628, 0x8009662C, 0x80096630, 0x80096634};
    static constexpr Steering target_steering{0x80096638, 0x8009663C, 0x80096640, 0x80096644, 0x80096648,
                                              0x8009664C, 0x80096650, 0x80096654, 0x80096658};
    // Entry and intro.
    static constexpr std::uint32_t entry_emitter = 0x80096684;
    static constexpr std::uint32_t entry_amplitude = 0x80096688;
    static constexpr std::uint32_t intro_length = 0x8009668C;
    static constexpr std::uint32_t intro_end = 0x80096690;
    // Travel's wrap of the path parameters.
    static constexpr std::uint32_t eye_wrap_add = 0x80096694;
    static constexpr std::uint32_t loop_length = 0x80096698;
    static constexpr std::uint32_t hold_limit = 0x8009669C;
    // The side path.
    static constexpr std::uint32_t side_forward = 0x800966A0;
    static constexpr std::uint32_t side_speech_time = 0x800966A4;
    static constexpr std::uint32_t side_transition_rate = 0x800966A8;
    static constexpr std::uint32_t side_end = 0x800966AC;
    static constexpr std::uint32_t side_forward_length = 0x800966B0;
    static constexpr std::uint32_t side_end_speech_time = 0x800966B4;
    static constexpr std::uint32_t side_back = 0x800966B8;
    static constexpr std::uint32_t side_back_length = 0x800966BC;
    // The close-up.
    static constexpr std::uint32_t fade_decay = 0x800966C0;
    static constexpr std::uint32_t fade_decay_length = 0x800966C4;
    static constexpr std::uint32_t close_up_length = 0x800966C8;
    static constexpr std::uint32_t close_up_end = 0x800966CC;
    static constexpr std::uint32_t lowered_height = 0x800966D0;
    static constexpr std::uint32_t sound_parameter_rate = 0x800966D4;
    static constexpr std::uint32_t sound_parameter_base = 0x800966D8;
    static constexpr std::uint32_t animate_below = 0x800966E0;
    static constexpr std::uint32_t animation_rate = 0x800966E4;
    static constexpr std::uint32_t ease_limit = 0x800966E8;
    static constexpr std::uint32_t animation_done = 0x800966EC;   // compared exactly
    static constexpr std::uint32_t turn_low = 0x800966F0;
    static constexpr std::uint32_t turn_up = 0x800966F4;
    static constexpr std::uint32_t turn_high = 0x800966F8;
    static constexpr std::uint32_t turn_down = 0x800966FC;
    static constexpr std::uint32_t presentation_end = 0x80096700;  // compared exactly
    static constexpr std::uint32_t approach_length = 0x80096704;
    static constexpr std::uint32_t approach_end = 0x80096708;
    static constexpr std::uint32_t approach_leave = 0x8009670C;
    static constexpr std::uint32_t amplitude_limit = 0x80096710;
    static constexpr std::uint32_t approach_emitter = 0x80096714;
    static constexpr std::uint32_t approach_motion_scale = 0x80096718;
    // The orientation: multipliers of the arcsines and doubles (high word
    // first) subtracted in double precision.
    static constexpr std::uint32_t yaw_scale_a = 0x8009671C;
    static constexpr std::uint32_t yaw_offset_a = 0x80096720;  // double
    static constexpr std::uint32_t yaw_scale_b = 0x80096728;
    static constexpr std::uint32_t yaw_offset_b = 0x80096730;  // double
    static constexpr std::uint32_t yaw_scale_c = 0x80096738;
    static constexpr std::uint32_t yaw_scale_d = 0x8009673C;
    static constexpr std::uint32_t full_turn = 0x80096740;
    static constexpr std::uint32_t pitch_scale_a = 0x80096744;
    static constexpr std::uint32_t pitch_offset_a = 0x80096748;  // double
    static constexpr std::uint32_t pitch_scale_b = 0x80096750;
    static constexpr std::uint32_t pitch_offset_b = 0x80096758;  // double
    static constexpr std::uint32_t pitch_scale_c = 0x80096760;
    static constexpr std::uint32_t pitch_offset_c = 0x80096768;  // double
    static constexpr std::uint32_t pitch_scale_d = 0x80096770;
    static constexpr std::uint32_t pitch_offset_d = 0x80096778;  // double
    // The roll.
    static constexpr std::uint32_t turn_wrap_above = 0x80096780;
    static constexpr std::uint32_t turn_wrap_down = 0x80096784;
    static constexpr std::uint32_t turn_wrap_below = 0x80096788;
    static constexpr std::uint32_t turn_wrap_up = 0x8009678C;
    static constexpr std::uint32_t roll_gain = 0x80096790;
    static constexpr std::uint32_t roll_scale = 0x80096794;
    static constexpr std::uint32_t roll_divisor = 0x80096798;
    // The sway of the camera position.
    static constexpr std::uint32_t sway_x_period = 0x8009679C;
    static constexpr std::uint32_t sway_x = 0x800967A0;
    static constexpr std::uint32_t sway_z_period = 0x800967A4;
    static constexpr std::uint32_t sway_z = 0x800967A8;
    // The listener's start.
    static constexpr std::uint32_t listener_range = 0x800967AC;
    static constexpr std::uint32_t listener_far = 0x800967B0;
    // The names of element 2's two parts that carry the kind-0 highlight.
    static constexpr std::uint32_t highlight_part_names[2] = {0x800965EC, 0x800965F8};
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
    // The elements' motion.
    static constexpr std::uint32_t path_wrap = 0x800967B4;        // u at which the path's time wraps
    static constexpr std::uint32_t wobble_amplitude = 0x800967B8; // of elements that are not the current code
    static constexpr std::uint32_t wobble_z_period = 0x800967BC;
    static constexpr std::uint32_t wobble_x_period = 0x800967C0;
    static constexpr std::uint32_t travel_low = 0x800967C4;       // the travelling element turns below it
    static constexpr std::uint32_t travel_high = 0x800967C8;      // and above it
    static constexpr std::uint32_t scroll_divisor = 0x800967CC;
    static constexpr std::uint32_t scroll_wrap_below = 0x800967D0;
    static constexpr std::uint32_t scroll_wrap_to = 0x800967D4;
    static constexpr std::uint32_t emitter_default = 0x800967D8;  // of elements that are not the current code
    // The driver: the clock's rate, the caption levels, the speech pause
    // after a sequence that ended by itself or was cut by a key.
    static constexpr std::uint32_t clock_rate = 0x800965AC;
    static constexpr std::uint32_t caption_level = 0x800965B0;  // page 0's, times the fade value
    static constexpr std::uint32_t status_level = 0x800965B8;   // page 2's, times the fade value and the hold timer
    static constexpr std::uint32_t speech_pause = 0x800965C0;
    static constexpr std::uint32_t speech_pause_after_cut = 0x800965C4;
    // The picture quads.
    static constexpr std::uint32_t quad_height_base = 0x800965CC;
    static constexpr std::uint32_t quad_height_span = 0x800965D0;
    static constexpr std::uint32_t quad_alpha_span = 0x800965D4;
    static constexpr std::uint32_t quad_alpha_base = 0x800965D8;
    static constexpr std::uint32_t slot_quad_y = 0x800965DC;
    static constexpr std::uint32_t slot_quad_turn = 0x800965E0;
    static constexpr std::uint32_t ground_scale_a = 0x800965E4;
    static constexpr std::uint32_t ground_scale_b = 0x800965E8;
    static constexpr std::uint32_t quad_grid_step = 0x800967F4;  // between the points of a quad's grid
    // The pictures' file: 14 chunks, each a 32-bit length and a texture
    // source (its TextureSourceHeader first) whose offsets count from it.
    static constexpr std::uint32_t picture_file = 0x800967DC;
    // The caption texts: three texts for a known status, two for none.
    static constexpr std::uint32_t status_format = 0x8009682C;
    static constexpr std::uint32_t unknown_status_format = 0x80096834;
    static constexpr std::uint32_t unmarked_text = 0x800960FC;  // in place of the marked text
    // The set-up.
    static constexpr std::uint32_t raised_quad_scale = 0x80096548;  // slot 1's x scale times it, with the raise
    static constexpr std::uint32_t hold_start = 0x8009654C;
    static constexpr std::uint32_t view_field_of_view = 0x80096550;
    static constexpr std::uint32_t view_near = 0x80096554;
    static constexpr std::uint32_t view_far = 0x80096558;
    static constexpr std::uint32_t light_colour = 0x8009655C;      // 3 floats
    static constexpr std::uint32_t variant_x_with_path = 0x80096568;  // element 47's x when its variant has a presentation path
    static constexpr std::uint32_t variant_x = 0x8009656C;
    static constexpr std::uint32_t variant_y = 0x80096570;
    static constexpr std::uint32_t variant_z = 0x80096574;
    static constexpr std::uint32_t path_raise = 0x80096578;        // added to element 5's path height
    static constexpr std::uint32_t path_float_default = 0x8009657C;
    static constexpr std::uint32_t sound_roll_off = 0x80096580;
    static constexpr std::uint32_t layout_name = 0x800961AC;
    static constexpr std::uint32_t texture_file = 0x800963E8;
    // The model files in load order; the fourth has two names, the eighth is
    // loaded only with show_id8.
    static constexpr std::uint32_t model_files_a[3] = {0x800963F8, 0x80096410, 0x80096428};
    static constexpr std::uint32_t model_file_raised = 0x8009643C, model_file_plain = 0x80096450;
    static constexpr std::uint32_t model_files_b[3] = {0x80096460, 0x80096470, 0x80096480};
    static constexpr std::uint32_t model_file_id8 = 0x80096494;
    static constexpr std::uint32_t model_file_c = 0x800964A8;
    static constexpr std::uint32_t variant_model_format = 0x800964B8;  // the variant string's name, twice
    static constexpr std::uint32_t model_file_last = 0x800964C8;
    static constexpr std::uint32_t animated_texture_name = 0x800964DC, animated_frames_name = 0x800964E4;
    static constexpr std::uint32_t id8_hidden_model = 0x800964FC;   // element 8's model while show_id8 is 0
    static constexpr std::uint32_t variant_placement = 0x80096504;  // element 47's placement entry
    static constexpr std::uint32_t animation_path_format = 0x8009650C;
    static constexpr std::uint32_t camera_path_format = 0x80096518;
    static constexpr std::uint32_t intro_point_format = 0x80096528;
    static constexpr std::uint32_t close_up_point_format = 0x80096538;
};

// The carousel's caption ring (after records/frontend_shared.h's
// caption_buffer): four buffers used in turn, so that a caption still
// shown by a fade is not overwritten by the next.
struct CaptionRing {
    static constexpr std::uint32_t buffer_count = 4;
    static constexpr std::uint32_t buffer_size = 48;
    static constexpr std::uint32_t at(std::uint32_t n) { return caption_ring + buffer_size * n; }
};

// The fixed numbers of the frame step.
namespace carousel_rule {
inline constexpr std::uint32_t element_size = 632;          // a carousel_element
inline constexpr std::uint32_t confirm_buttons = 0x9000;
inline constexpr std::uint32_t next_buttons = 0x800200;
inline constexpr std::uint32_t previous_buttons = 0x400100;
inline constexpr std::uint32_t side_buttons = 0x200800;
inline constexpr std::uint32_t side_back_buttons = 0x100400;
inline constexpr std::uint32_t skipped_id_a = 5;             // while show_id5 is 0; opens the side path
inline constexpr std::uint32_t skipped_id_b = 8;             // while show_id8 is 0
inline constexpr std::uint32_t caption_text_base = 24;       // text id = entry id + this
inline constexpr std::uint32_t side_caption_text = 30;
inline constexpr std::uint32_t side_code = 7;
inline constexpr std::uint32_t first_presentation_path = 2;
inline constexpr std::uint32_t side_eye_path = 4, side_target_path = 5;
inline constexpr std::uint32_t step_sound = 22, confirm_sound = 23, refused_sound = 24;
inline constexpr std::uint32_t step_volume = 100, confirm_volume = 95, centre_pan = 64;
inline constexpr std::uint32_t music_sound_key = 4;
inline constexpr std::uint32_t ambient_stop_volume = 111;    // the ambient voice stops from this volume up
inline constexpr std::uint32_t confirm_ramp = 350, approach_ramp = 400;  // audio ticks
inline constexpr std::uint32_t ramp_selector = 254;
inline constexpr std::uint32_t fade_speed_bits = 0x41C00000;  // 24.0
inline constexpr std::uint32_t lit_bit = 0x20000000, unlit_bit = 0x10000000;
inline constexpr std::uint32_t listener_level = 127;
inline constexpr std::uint32_t reversed_kind = 8;            // runs the hold timer backwards
inline constexpr std::uint32_t blended_kind = 6;             // blends its close-up point
inline constexpr std::uint32_t named_parts_kind = 0;         // highlights through element 2's parts
inline constexpr float ground_quad_height = 29.35f;         // the ground quads' y
// The status caption's cross-fading pair in text page 2.
inline constexpr std::uint32_t status_page = 2, status_element = 1, status_speed = 16;
inline constexpr std::int32_t status_x = -256, status_y = 151;
// The pictures: their handles go to GroundSpriteData::texture_table.
inline constexpr std::uint32_t picture_count = 14;
inline constexpr std::uint32_t picture_source_flag = 0x2000;  // set in each source's TextureSourceHeader::flags
inline constexpr std::uint32_t picture_descriptor_flags = 1;  // TextureDescriptor::flags of each picture
inline constexpr std::uint32_t picture_chunk_gap = 7;         // the next chunk at (chunk + length + 7) & ~3
// The driver's cancel: the button, the sound ramp to silence and the two
// selectors it ramps.
inline constexpr std::uint32_t cancel_button = 0x4000;
inline constexpr std::uint32_t cancel_ramp = 400;
inline constexpr std::uint32_t cancel_selectors[2] = {253, 254};
inline constexpr std::uint32_t caption_page = 0, caption_element = 0;  // the level of page 2's element 0 as well
inline constexpr std::uint32_t side_kind = 6;                // a slot quad shown while side_path_open
inline constexpr std::uint32_t id8_kind = 8;                 // a slot quad shown while show_id8
// The caption texts of an entry's status.
inline constexpr std::uint32_t status_title_text = 93, status_marked_text = 95, unknown_status_text = 107;
inline constexpr std::uint32_t unknown_status = 255;
inline constexpr std::uint32_t marked_word_bit = 0x400;  // of the unlock flag word, statuses 2 and 3
inline constexpr std::uint32_t marked_byte_bit_4 = 0x80, marked_byte_bit_5 = 0x10;  // of its upgrade byte
// The set-up.
inline constexpr std::uint32_t raised_picture = 11;        // code 5's picture with the raise
inline constexpr std::uint32_t raised_code = 5;
inline constexpr std::uint32_t show_id5_bit = 0x20, side_path_bit = 0x40;  // of the availability flags
inline constexpr std::uint32_t draw_list_size = 8;
inline constexpr std::uint32_t animation_entries = 16;
inline constexpr float animated_rate = 12.0f;
inline constexpr std::uint32_t builds_matrix = 0x0002, parts_marked = 0x0004, quad_picture_10 = 0x0080,
                               has_quad = 0x00C0, has_emitter = 0x0200;  // the set-up's 16-bit flags
inline constexpr std::uint32_t marked_part_bits = 0x40000, scrolling_part_bits = 0x60000;
inline constexpr std::uint32_t picture_10 = 10, picture_11 = 11;
inline constexpr std::uint32_t intro_points = 8, close_up_points = 9;
inline constexpr std::uint32_t sound_set = 3, music_bank = 3, music_set = 3, speech_bank_keys[2] = {3, 4};
inline constexpr std::uint32_t start_level = 122, start_ramps[2][2] = {{250, 254}, {6500, 253}};
inline constexpr std::uint32_t ambient_sound = 20, ambient_volume = 80;
// The positional sound of each kind 0..8; 0 none (kind 7).
inline constexpr std::uint32_t kind_sounds[9] = {13, 16, 14, 17, 18, 45, 6, 0, 110};
inline constexpr float kind_sound_distance = 10.0f;
inline constexpr std::uint32_t kind_sound_flags = 15, kind_sound_volume = 90;
inline constexpr std::uint32_t sound_parameter_start = 256;
inline constexpr std::uint32_t title_text = 56, status_heading_text = 52;
inline constexpr std::int32_t title_y = -163, caption_y = 117, status_heading_y = -130;
inline constexpr std::uint32_t text_pages[2] = {0, 2};
inline constexpr std::uint32_t text_page_font = 3, text_page_room = 128, text_page_levels = 10;
inline constexpr std::uint32_t status_page_width = 512;
inline constexpr std::uint32_t model_name_room = 32;       // caption_buffer: 31 characters and the end
// In place of a slot's quad height, so that the first frame computes every
// slot's alpha: a NaN equals no height, 0.0 included.
inline constexpr std::uint32_t unset_quad_height = 0x7FC00000;
}  // namespace carousel_rule

}  // namespace translated::records
