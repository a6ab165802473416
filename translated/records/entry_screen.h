#pragma once
// The entry selection screen of the front end (overlay 1): its state at
// fixed addresses, the records it keeps there (the scene's named models,
// the light beams, the icon sprites), and the tables and constants of the
// overlay image it reads. The lights are the engine's SceneLight, the view
// its view_record and the sprites PictureSprite records.
// address-check: overlay 1
#include <cstdint>

#include "records/math_records.h"
#include "records/model_mesh.h"
#include "records/pictures.h"

namespace translated::records {

// The screen's state, 0x800BEDF0..0x800BFA0B, and the one word it keeps
// below it. Flags are bytes, 0 or 1.
struct EntryScreen {
    static constexpr std::uint32_t name_buffer = 0x800BEDF0;  // the picture request's name
    static constexpr std::uint32_t name_buffer_size = 40;
    static constexpr std::uint32_t intro_camera_pending = 0x800BEE18;
    static constexpr std::uint32_t entry_confirmed = 0x800BEE19;
    static constexpr std::uint32_t picture_change_suppressed = 0x800BEE1A;
    static constexpr std::uint32_t description_open = 0x800BEE1B;
    static constexpr std::uint32_t waiting_for_box = 0x800BEE1C;
    static constexpr std::uint32_t reopen_description = 0x800BEE1D;
    static constexpr std::uint32_t speech_armed = 0x800BEE1F;
    static constexpr std::uint32_t slide_direction = 0x800BEE20;  // s8: -1 closing, +1 opening, 0 at rest
    static constexpr std::uint32_t current_index = 0x800BEE21;    // byte, no_index = none
    static constexpr std::uint32_t shown_index = 0x800BEE22;      // byte, no_index forces a change
    static constexpr std::uint32_t previous_index = 0x800BEE23;   // byte
    static constexpr std::uint32_t phase = 0x800BEE24;            // byte, phase_* below
    static constexpr std::uint32_t change_step = 0x800BEE25;      // byte: 0 idle, 1 out, 2 waiting, 3 in
    static constexpr std::uint32_t details_open = 0x800BEE27;
    static constexpr std::uint32_t controller = 0x800BEE28;       // byte
    static constexpr std::uint32_t result = 0x800BEE2C;           // u32, result_* or the chosen index
    static constexpr std::uint32_t selectable_mask = 0x800BEE30;  // u32: bit i = entry i
    static constexpr std::uint32_t camera_height = 0x800BEE34;    // floats from here on
    static constexpr std::uint32_t camera_distance = 0x800BEE38;
    static constexpr std::uint32_t camera_pitch = 0x800BEE3C;
    static constexpr std::uint32_t camera_yaw = 0x800BEE40;
    static constexpr std::uint32_t intro_value = 0x800BEE44;
    static constexpr std::uint32_t phase_timer = 0x800BEE48;
    static constexpr std::uint32_t bob_amplitude = 0x800BEE4C;
    static constexpr std::uint32_t picture_level = 0x800BEE50;
    static constexpr std::uint32_t flicker_timer = 0x800BEE58;
    static constexpr std::uint32_t intro_progress = 0x800BEE5C;
    static constexpr std::uint32_t fade_timer = 0x800BEE60;
    static constexpr std::uint32_t slide_position = 0x800BEE64;
    static constexpr std::uint32_t details_blend = 0x800BEE68;
    static constexpr std::uint32_t speech_delay = 0x800BEE6C;
    static constexpr std::uint32_t frame_step = 0x800BEE70;
    static constexpr std::uint32_t running_time = 0x800BEE74;
    static constexpr std::uint32_t second_running_time = 0x800BEE78;
    static constexpr std::uint32_t lights = 0x800BEE80;  // light_count SceneLight records, linked in order
    static constexpr std::uint32_t light_count = 4;
    static constexpr std::uint32_t view = 0x800BEFE0;  // view_record
    static constexpr std::uint32_t draw_list = 0x800BF03C;      // u32 SortedElementList, 64 entries
    static constexpr std::uint32_t draw_list_capacity = 64;
    static constexpr std::uint32_t music = 0x800BF040;          // u32 handle
    static constexpr std::uint32_t opening_voice = 0x800BF044;  // u32 voice handle of the opening sound
    static constexpr std::uint32_t scene = 0x800BF048;          // u32, the loaded scene file
    static constexpr std::uint32_t models = 0x800BF050;         // model_count SceneModelEntry records
    static constexpr std::uint32_t model_count = 4;
    static constexpr std::uint32_t picture = 0x800BF0D0;         // u32 PictureDescriptor
    static constexpr std::uint32_t picture_sprite = 0x800BF0D4;  // u32 PictureSprite
    static constexpr std::uint32_t second_layer = 0x800BF0D8;    // u32: second_layer_sprite
    static constexpr std::uint32_t second_layer_sprite = 0x800BF0E0;  // a PictureSprite copy
    static constexpr std::uint32_t icon_sprites = 0x800BF110;    // icon_count PictureSprite records
    static constexpr std::uint32_t icon_count = 9;
    static constexpr std::uint32_t icon_textures = 0x800BF2C0;   // u16 texture handle per icon
    static constexpr std::uint32_t icon_positions = 0x800BF2E0;  // (s16 x, s16 y) per icon
    static constexpr std::uint32_t name_fade = 0x800BF304;       // u32 menu_text_fader, page 0 elements 0, 1
    static constexpr std::uint32_t prompt_fade = 0x800BF308;     // u32 menu_text_fader, page 0 elements 2, 3
    static constexpr std::uint32_t description_box = 0x800BF30C;  // u32 typewriter box, page 6 element 0
    static constexpr std::uint32_t speech = 0x800BF310;          // u32 speech sequence, 0 = none
    static constexpr std::uint32_t beams = 0x800BF320;           // beam_count TriangleObject records
    static constexpr std::uint32_t beam_count = 7;
    static constexpr std::uint32_t arrow_level = 0x800BFA04;     // float
    static constexpr std::uint32_t arrow_rate = 0x800BFA08;      // float
    static constexpr std::uint32_t description_voice = 0x800BDA40;  // u32, -1 = none

    static constexpr std::uint32_t icon_sprite(std::uint32_t i) { return icon_sprites + PictureSprite::size * i; }
    static constexpr std::uint32_t icon_texture(std::uint32_t i) { return icon_textures + 2 * i; }
    static constexpr std::uint32_t icon_position(std::uint32_t i) { return icon_positions + 4 * i; }
    static constexpr std::uint32_t light(std::uint32_t i) { return lights + SceneLight::size * i; }

    static constexpr std::uint32_t no_index = 255;
    static constexpr std::uint32_t entry_count = 19;
    static constexpr std::uint32_t result_running = 0xFFFFFF;
    static constexpr std::uint32_t result_left = 0xFFFFFE;
    static constexpr std::uint32_t phase_initial = 0, phase_intro = 1, phase_browsing = 2, phase_details = 3,
                                   phase_leaving = 4;
};

// Pages of the menu element table the screen shows its text on, and their
// elements.
struct EntryScreenText {
    static constexpr std::uint32_t name_page = 0;  // name, prompt, arrows, key glyphs
    static constexpr std::uint32_t line_page = 2;  // the line of text 54, the information line
    static constexpr std::uint32_t box_page = 6;   // the description box
    static constexpr std::uint32_t name_element = 0;    // and 1: a cross-fade pair
    static constexpr std::uint32_t prompt_element = 2;  // and 3
    // The arrows and key glyphs that follow each name element.
    static constexpr std::uint32_t left_arrow[2] = {4, 7};
    static constexpr std::uint32_t right_arrow[2] = {5, 8};
    static constexpr std::uint32_t key_line[2] = {6, 9};
    static constexpr std::uint32_t heading_element = 0;  // of the line page
    static constexpr std::uint32_t info_element = 1;
    static constexpr std::uint32_t box_element = 0;
    // Text ids of the string table.
    static constexpr std::uint32_t prompt_text = 57;
    static constexpr std::uint32_t heading_text = 54;
    // The description box: its reveal rate and its trail's alpha.
    static constexpr std::uint32_t box_rate = 60, box_trail_alpha = 150;
    static constexpr std::uint32_t info_first = 92, info_second = 94, info_marked = 95, info_third = 96,
                                   info_fourth = 97;
    static constexpr std::uint32_t info_buffer_size = 256;
    static constexpr std::uint16_t no_glyph = 0xFFFF;
};

// One of the scene's named models (32 bytes).
struct SceneModelEntry {
    static constexpr std::uint32_t name = 0x00;      // u32 string, its first character skipped for lookups
    static constexpr std::uint32_t instance = 0x04;  // u32 model instance
    static constexpr std::uint32_t scene_entry = 0x08;  // u32 the scene's named entry
    static constexpr std::uint32_t position = 0x0C;  // 3 floats, the entry's +0x10..+0x18
    static constexpr std::uint32_t entry_data = 0x18;   // u32: the entry + 0x1C
    static constexpr std::uint32_t entry_word = 0x1C;   // u32: the entry's +0x28
    static constexpr std::uint32_t size = 32;
    // The fields of a scene's named entry it copies.
    static constexpr std::uint32_t entry_position = 0x10;
    static constexpr std::uint32_t entry_data_offset = 0x1C;
    static constexpr std::uint32_t entry_word_offset = 0x28;
    // A model instance's link node in a view's object list.
    static constexpr std::uint32_t instance_node = 0x0C;
    static constexpr std::uint32_t instance_matrix = 0x28;
    static constexpr std::uint32_t model_flags = 0x14800000;
    static constexpr std::uint32_t first_model_flag = 0x40000;
};

// A light beam: one triangle drawn as a node of the view (252 bytes). The
// node's mesh, its one primitive group and its one primitive lie inside
// the record, followed by the vertex colours and positions.
struct TriangleObject {
    static constexpr std::uint32_t node = 0x00;                          // ModelNode
    static constexpr std::uint32_t mesh = 0x4C;                          // ModelMesh
    static constexpr std::uint32_t group = 0xA8;                         // PrimitiveGroup
    static constexpr std::uint32_t primitive = 0xB8;                     // MeshPrimitive
    static constexpr std::uint32_t indexes = primitive + MeshPrimitive::header_size;  // 3 u16
    static constexpr std::uint32_t colours = 0xCC;    // 3 vertices' r, g, b, a bytes
    static constexpr std::uint32_t vertices = 0xD8;   // 3 vertices' x, y, z floats
    static constexpr std::uint32_t size = 252;
    // Words of the node, mesh and group the engine leaves unnamed; the beams clear them.
    static constexpr std::uint32_t node_unused = node + 0x14;
    static constexpr std::uint32_t mesh_unused = mesh + 0x18;
    static constexpr std::uint32_t group_unused = group + 0x04;
    static constexpr std::uint32_t vertex_count = 3;
    static constexpr std::uint32_t mesh_flags = 0x09000009;
    static constexpr std::uint32_t mesh_vertex_count = 3;
    static constexpr std::uint32_t primitive_flags = 0x92;
    static constexpr std::uint32_t primitive_layout = 0x080C5000;
    static constexpr std::uint32_t colour(std::uint32_t v) { return colours + 4 * v; }
    static constexpr std::uint32_t vertex(std::uint32_t v) { return vertices + 12 * v; }
    static constexpr std::uint32_t at(std::uint32_t k) { return EntryScreen::beams + size * k; }
};
static_assert(TriangleObject::mesh == ModelNode::size);
static_assert(TriangleObject::group == TriangleObject::mesh + ModelMesh::size);
static_assert(TriangleObject::primitive == TriangleObject::group + PrimitiveGroup::size);
static_assert(TriangleObject::at(EntryScreen::beam_count) <= EntryScreen::arrow_level);

// Tables and constants of the overlay image.
struct EntryScreenData {
    // Three-byte colours (red, green, blue) and four-byte ones (with a level).
    static constexpr std::uint32_t prompt_colour = 0x800BDA30;
    static constexpr std::uint32_t name_colour = 0x800BDA34;
    static constexpr std::uint32_t available_colour = 0x800BDA38;
    static constexpr std::uint32_t unavailable_colour = 0x800BDA3C;
    static constexpr std::uint32_t icon_x_scales = 0x800BDA44;  // 9 floats
    static constexpr std::uint32_t icon_y_scales = 0x800BDA68;  // 9 floats
    // Row n - 1 serves n icons: up to eight (s16 x, s16 y) pairs.
    static constexpr std::uint32_t icon_layout = 0x800BDA8C;
    static constexpr std::uint32_t layout_row_size = 32;

    static constexpr std::uint32_t scene_name = 0x80096840;
    static constexpr std::uint32_t model_names[4] = {0x80096850, 0x80096858, 0x80096864, 0x8009686C};
    static constexpr std::uint32_t model_set_name = 0x80096874;
    static constexpr std::uint32_t picture_name_format = 0x8009688C;
    static constexpr std::uint32_t slide_start = 0x80096894;  // also the lights' +0x1C and +0x34
    static constexpr std::uint32_t speech_delay = 0x80096898;
    static constexpr std::uint32_t field_of_view = 0x8009689C;
    static constexpr std::uint32_t near_limit = 0x800968A0;
    static constexpr std::uint32_t far_limit = 0x800968A4;
    static constexpr std::uint32_t light_colour = 0x800968A8;
    static constexpr std::uint32_t light1_colour = 0x800968AC;
    static constexpr std::uint32_t light2_red_green = 0x800968B0;
    static constexpr std::uint32_t light2_blue = 0x800968B4;
    static constexpr std::uint32_t light2_height = 0x800968B8;
    static constexpr std::uint32_t light2_range = 0x800968BC;
    static constexpr std::uint32_t light3_colour = 0x800968C0;
    static constexpr std::uint32_t light3_range = 0x800968C4;
    static constexpr std::uint32_t box_trail_scale = 0x800968C8;

    static constexpr std::uint32_t beam_y = 0x80096AD8;
    static constexpr std::uint32_t beam_x0 = 0x80096ADC;
    static constexpr std::uint32_t beam_x1 = 0x80096AE0;

    static constexpr std::uint32_t icon_file_numbers = 0x80096B24;  // 9 words
    static constexpr std::uint32_t icon_name_format = 0x80096B48;
    static constexpr std::uint32_t icon_format_word = 0x2004;  // the image header's flags

    // The icon position: x = (hx / x_divisor - x_offset) * x_scale * x_scale2,
    // y = hy / y_divisor - y_offset.
    static constexpr std::uint32_t icon_x_divisor = 0x80096B58;
    static constexpr std::uint32_t icon_x_offset = 0x80096B5C;
    static constexpr std::uint32_t icon_x_scale = 0x80096B60;
    static constexpr std::uint32_t icon_x_scale2 = 0x80096B64;
    static constexpr std::uint32_t icon_y_offset = 0x80096B68;
    static constexpr std::uint32_t icon_y_divisor = 0x80096B6C;

    static constexpr std::uint32_t info_blank = 0x80096B74;
    static constexpr std::uint32_t info_pair_format = 0x80096B78;
    static constexpr std::uint32_t info_append_format = 0x80096B80;

    static constexpr std::uint32_t key_glyphs = 0x80096B94;
    static constexpr std::uint32_t left_glyphs = 0x80096B98;
    static constexpr std::uint32_t right_glyphs = 0x80096B9C;
    static constexpr std::uint32_t key_line_size = 0x80096BA0;

    // The levels of one name element's key line, left and right arrows: for
    // the element showing the name, then for the one fading out.
    struct ArrowLevels {
        std::uint32_t key_threshold, key_alone, key_alone_threshold;
        std::uint32_t left_period, left_swing, left_threshold;
        std::uint32_t right_period, right_swing, right_threshold;
    };
    static constexpr ArrowLevels arrow_levels[2] = {
        {0x80096BA4, 0x80096BA8, 0x80096BAC, 0x80096BB0, 0x80096BB4, 0x80096BB8, 0x80096BBC, 0x80096BC0, 0x80096BC4},
        {0x80096BC8, 0x80096BCC, 0x80096BD0, 0x80096BD4, 0x80096BD8, 0x80096BDC, 0x80096BE0, 0x80096BE4, 0x80096BE8},
    };
    // Where the arrows and key glyphs sit against the name's first and last glyph.
    static constexpr std::int32_t left_arrow_offset = -32, right_arrow_offset = 26;
    static constexpr std::int32_t key_left_offset = -36, key_right_offset = 21;
};

// The image's constants of the screen's frame step: rates, ends and poses.
struct EntryScreenFrameData {
    static constexpr std::uint32_t time_rate = 0x800968CC;
    static constexpr std::uint32_t arrow_level_max = 0x800968D0;
    static constexpr std::uint32_t intro_level_scale = 0x800968D4;
    static constexpr std::uint32_t intro_level_threshold = 0x800968D8;
    static constexpr std::uint32_t yaw_rate = 0x800968DC;
    static constexpr std::uint32_t yaw_period = 0x800968E0;
    static constexpr std::uint32_t fade_out_rate = 0x800968E4;
    static constexpr std::uint32_t fade_out_end = 0x800968E8;
    static constexpr std::uint32_t fade_in_rate = 0x800968EC;
    static constexpr std::uint32_t fade_in_end = 0x800968F0;
    static constexpr std::uint32_t intro_value_scale = 0x800968F4;
    static constexpr std::uint32_t working_pitch = 0x800968F8;
    static constexpr std::uint32_t working_height = 0x800968FC;
    static constexpr std::uint32_t initial_pitch = 0x80096900;
    static constexpr std::uint32_t initial_height = 0x80096904;
    static constexpr std::uint32_t initial_distance = 0x80096908;
    static constexpr std::uint32_t working_distance = 0x8009690C;
    static constexpr std::uint32_t speech_delay_closed = 0x80096910;
    static constexpr std::uint32_t start_flicker = 0x8009692C;
    static constexpr std::uint32_t start_pitch = 0x80096930;
    static constexpr std::uint32_t start_height = 0x80096934;
    static constexpr std::uint32_t start_distance = 0x80096938;
    static constexpr std::uint32_t start_blend = 0x8009693C;
    static constexpr std::uint32_t intro_wait = 0x80096940;
    static constexpr std::uint32_t arrow_rate_browsing = 0x80096944;
    static constexpr std::uint32_t bob_time_scale = 0x80096948;
    static constexpr std::uint32_t bob_max = 0x8009694C;
    static constexpr std::uint32_t speech_delay_step = 0x80096950;
    static constexpr std::uint32_t arrow_rate_details = 0x80096954;
    static constexpr std::uint32_t bob_period = 0x80096958;
    static constexpr std::uint32_t bob_scale = 0x8009695C;
    static constexpr std::uint32_t bob_offset = 0x80096960;
    static constexpr std::uint32_t arrow_rate_closed = 0x800969EC;
    static constexpr std::uint32_t slide_closed = 0x800969F0;
    static constexpr std::uint32_t slide_open = 0x800969F4;
    static constexpr std::uint32_t speech_delay_opened = 0x80096B88;
    static constexpr std::uint32_t speech_window = 0x80096B8C;
    static constexpr std::uint32_t speech_delay_begun = 0x80096B90;

    static constexpr std::uint32_t description_text_base = 33;
    static constexpr std::uint32_t details_prompt_text = 58;
    static constexpr std::uint32_t clip_base = 633;
    static constexpr std::uint32_t clip_end = 0xFFFF;
    // Sounds (id, volume), all at pan 64.
    static constexpr std::uint32_t pan = 64;
    static constexpr std::uint32_t step_sound = 22, step_volume = 100;
    static constexpr std::uint32_t confirm_sound = 23, confirm_volume = 95;
    static constexpr std::uint32_t closed_sound = 24, closed_volume = 95;
    static constexpr std::uint32_t change_sound = 43, change_volume = 81;
    static constexpr std::uint32_t closing_sound = 65, closing_volume = 85;
    static constexpr std::uint32_t typing_sound = 66, typing_volume = 50;
    static constexpr std::uint32_t flicker_sound = 44, flicker_volume = 80;
    static constexpr std::uint32_t speech_volume = 110;
    // Newly-pressed bits.
    static constexpr std::uint32_t confirm_buttons = 0x9000, back_button = 0x4000, c_buttons = 0x000F;
    static constexpr std::uint32_t left_buttons = 0x800200, right_buttons = 0x400100;
    // The picture change's second sound call, at the fade's end and start.
    static constexpr std::uint32_t change_bend_out = 0, change_bend_in = 0x3000;
    static constexpr std::uint32_t leaving_phase_word = 0x0400;  // phase 4, change step 0, one halfword
    static constexpr std::uint32_t intro_flag = 0x20000000, leaving_flag = 0x10000000;
    static constexpr std::uint32_t shown_flag = 0x20, refreshed_clear = 0x100000;
};

// The image's constants of the picture, scene and beam animation, by what
// each scales or offsets.
struct EntryScreenAnimationData {
    static constexpr std::uint32_t beam_angles = 0x80096964;     // 3 floats, beams 4..6
    static constexpr std::uint32_t beam_positions = 0x80096970;  // 3 vectors, beams 4..6
    static constexpr std::uint32_t beam_target = 0x80096994;     // one vector
    static constexpr std::uint32_t beam0_swing = 0x800969A0, beam0_base = 0x800969A4;
    static constexpr std::uint32_t beam0_level_rate = 0x800969A8, beam0_level_swing = 0x800969AC,
                                   beam0_level_base = 0x800969B0, beam0_level_threshold = 0x800969B4;
    static constexpr std::uint32_t ray_level_base = 0x800969B8, ray_level_scale = 0x800969BC,
                                   ray_random_scale = 0x800969C0, ray_length = 0x800969C4;
    static constexpr std::uint32_t ray_tilt_scale = 0x800969C8, ray_tilt_base = 0x800969CC,
                                   ray_tilt_divisor = 0x800969D0;
    static constexpr std::uint32_t glow_angle = 0x800969D4, glow_threshold = 0x800969D8;
    static constexpr std::uint32_t glow_swing = 0x800969DC, glow_base = 0x800969E0, glow_level_rate = 0x800969E4,
                                   glow_level_base = 0x800969E8;
    static constexpr std::uint32_t flicker_reload_below = 0x800969F8, flicker_reload = 0x800969FC;
    static constexpr std::uint32_t light_rate = 0x80096A00, light_swing = 0x80096A04, light_base = 0x80096A08,
                                   light_red_scale = 0x80096A0C, light_green_scale = 0x80096A10;
    static constexpr std::uint32_t time_rate = 0x80096A14;
    static constexpr std::uint32_t colour_period = 0x80096A18, size_ease = 0x80096A1C;
    static constexpr std::uint32_t red_swing = 0x80096A20, red_base = 0x80096A24;
    static constexpr std::uint32_t size_base = 0x80096A28, red_threshold = 0x80096A2C, size_scale = 0x80096A30;
    static constexpr std::uint32_t green_swing = 0x80096A34, green_base = 0x80096A38, green_threshold = 0x80096A3C;
    static constexpr std::uint32_t blue_swing = 0x80096A40, blue_base = 0x80096A44, blue_threshold = 0x80096A48;
    static constexpr std::uint32_t x_size_period = 0x80096A4C, size_swing = 0x80096A50, y_size_period = 0x80096A54;
    static constexpr std::uint32_t x_place = 0x80096A58, y_place = 0x80096A5C, y_place_offset = 0x80096A60;
    static constexpr std::uint32_t jitter_size = 0x80096A64, jitter_colour = 0x80096A68;
    // The second layer's colour terms: the first to red, the second to
    // blue, the third to green.
    static constexpr std::uint32_t layer_terms[3][3] = {
        {0x80096A6C, 0x80096A70, 0x80096A74}, {0x80096A78, 0x80096A7C, 0x80096A80}, {0x80096A84, 0x80096A88, 0x80096A8C}};
    static constexpr std::uint32_t layer_x = 0x80096A90, layer_y = 0x80096A94, layer_y_offset = 0x80096A98;
    static constexpr std::uint32_t blend_details = 0x80096A9C, blend_browsing = 0x80096AA0;
    static constexpr std::uint32_t picture_threshold = 0x80096AA4, layer_threshold = 0x80096AA8;
    static constexpr std::uint32_t icon_level_scale = 0x80096AAC, icon_threshold = 0x80096AB0;
    static constexpr std::uint32_t icon_half = 0x80096AB4, icon_shift = 0x80096AB8;
    static constexpr std::uint32_t line_blend_offset = 0x80096ABC, line_blend_scale = 0x80096AC0, line_max = 0x80096AC4;
    static constexpr std::uint32_t line_slide_offset = 0x80096AC8, line_slide_scale = 0x80096ACC;
    static constexpr std::uint32_t line_scale = 0x80096AD0, line_threshold = 0x80096AD4;
    static constexpr float beam_depth = 8.0f, beam_height = 4.0f, beam_lift = 5.8f, ray_width = 0.2f;
    static constexpr std::uint32_t picture_base_level = 210, layer_base_level = 140;
    static constexpr std::uint32_t flicker_low = 80, flicker_span = 63;
};

}  // namespace translated::records
