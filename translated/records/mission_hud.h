#pragma once
// What the mission HUD and the view model share: the quad through which a
// named model part is drawn flat, and the view model's light lists, their
// styles and colours, the per-craft tables and the words it publishes for
// the cameras and the drawing.
// address-check: overlay 0
#include <cstdint>

#include "records/model_mesh.h"

namespace translated::records {

// A quad a named model part is drawn through: from +0x20 one MeshPrimitive
// whose layout word places the corner indices, the texture coordinates and
// the colour after its header.
struct HudQuad {
    static constexpr std::uint32_t primitive = 0x20;  // MeshPrimitive
    static constexpr std::uint32_t flags = primitive + MeshPrimitive::flags;
    static constexpr std::uint32_t layout = primitive + MeshPrimitive::layout;
    static constexpr std::uint32_t material = primitive + MeshPrimitive::material;  // u16 picture handle
    static constexpr std::uint32_t corners = 0x2C;      // 4 u16 point indices
    static constexpr std::uint32_t coordinates = 0x34;  // 4 x (u16 s, u16 t)
    static constexpr std::uint32_t colour = 0x44;       // R, G, B, A
    static constexpr std::uint32_t size = 0x48;

    static constexpr std::uint32_t layout_word = 0x0A0C9005;
    static constexpr std::uint32_t unbound_flags = MeshPrimitive::textured | MeshPrimitive::quad;
    static constexpr std::uint32_t bound_flags = MeshPrimitive::no_culling | MeshPrimitive::hidden;
    static constexpr std::uint32_t bound_translucent = bound_flags | MeshPrimitive::translucent;
    static constexpr std::uint32_t texture_extent = 0x1000;
    static constexpr std::uint32_t keep_picture = 0xFFFF;  // the handle that only hides
    static constexpr std::uint32_t point_size = 8;         // s16 x, s16 y, ...
};

// An entry of a craft's light list; the list ends at a name of 0.
struct LightListEntry {
    static constexpr std::uint32_t name = 0x0;   // u32 part name
    static constexpr std::uint32_t style = 0x4;  // byte
    static constexpr std::uint32_t size = 0x8;
    // The character of the name that picks the colour.
    static constexpr std::uint32_t colour_letter = 5;
};

// A light style: the durations of phases 0 (off), 1 (in), 2 (on), 3 (out).
struct LightStyle {
    static constexpr std::uint32_t table = 0x800FBDF4;
    static constexpr std::uint32_t size = 16;
    static constexpr std::uint32_t duration(std::uint32_t style, std::uint32_t phase) {
        return table + size * style + 4 * phase;
    }
};

// The view model's tables by craft type and the words it publishes.
struct ViewModelData {
    static constexpr std::uint32_t scales = 0x800FBD10;       // float per craft type
    static constexpr std::uint32_t offsets = 0x800FBC80;      // 3 floats per craft type
    static constexpr std::uint32_t light_lists = 0x800FC010;  // u32 LightListEntry array, 0 = none
    static constexpr std::uint32_t pass_values_a = 0x800FBDA0;  // float per craft type, published at pass_a
    static constexpr std::uint32_t pass_values_b = 0x800FBDC4;  // float per craft type, published at pass_b
    static constexpr std::uint32_t white = 0x800FC004, green = 0x800FC008, red = 0x800FC00C;  // RGBA
    static constexpr std::uint32_t pass_a = 0x800FBDE8;         // float
    static constexpr std::uint32_t pass_b = 0x800FBDEC;         // float
    static constexpr std::uint32_t countdown = 0x800FBDF0;      // float: the block's countdown
    static constexpr std::uint32_t current_block = 0x800FDC80;  // u32 ViewModelBlock, never cleared

    static constexpr std::uint32_t scale(std::uint32_t t) { return scales + 4 * t; }
    static constexpr std::uint32_t offset(std::uint32_t t) { return offsets + 12 * t; }
    static constexpr std::uint32_t light_list(std::uint32_t t) { return light_lists + 4 * t; }
    static constexpr std::uint32_t pass_value_a(std::uint32_t t) { return pass_values_a + 4 * t; }
    static constexpr std::uint32_t pass_value_b(std::uint32_t t) { return pass_values_b + 4 * t; }
    // The craft type whose model moves its translation along its right axis.
    static constexpr std::uint32_t offset_craft = 5;
    // The lights' picture: this halfword of the effects' texture indexes
    // (ParticleGlobals::effect_texture_indexes).
    static constexpr std::uint32_t light_picture = 0x24;
    // Bit of ProgressRecord::unlock_flag_word: the view model is drawn.
    static constexpr std::uint32_t shown_option = 0x10;
    // Entries of a pad's button map (CameraGlobals::camera_button_bindings)
    // whose buttons keep the stick from moving the sway.
    static constexpr std::uint32_t held_map_a = 3, held_map_b = 16;
    // The message 1 flags over the model's meshes (set, clear).
    static constexpr std::uint32_t mesh_bits = 0x10008;
};

// The overlay's constants of the sway, the kick and the lights' alpha.
struct ViewModelConstants {
    static constexpr std::uint32_t fade_one = 0x80097970;     // float: phase 1 is (this - f) x fade_in
    static constexpr std::uint32_t fade_in = 0x80097974;
    static constexpr std::uint32_t fade_out = 0x80097978;     // float: phase 3 is f x this
    // float 2^31: the unsigned conversion of the alpha, in the pool beside them.
    static constexpr std::uint32_t alpha_threshold = 0x8009797C;
    static constexpr std::uint32_t stick_gate = 0x80097980;   // double: |stick x| above moves the sway
    static constexpr std::uint32_t sway_x_limit = 0x80097988;  // double
    static constexpr std::uint32_t sway_x_gain = 0x80097990;
    static constexpr std::uint32_t sway_x_low = 0x80097994, sway_x_high = 0x80097998;
    static constexpr std::uint32_t sway_y_gain = 0x8009799C;
    static constexpr std::uint32_t sway_y_limit = 0x800979A0;  // double
    static constexpr std::uint32_t sway_y_low = 0x800979A8, sway_y_high = 0x800979AC;
    static constexpr std::uint32_t sway_z_gain = 0x800979B0;
    static constexpr std::uint32_t decay_x_down = 0x800979B4, decay_x_up = 0x800979B8;
    static constexpr std::uint32_t decay_y_down = 0x800979BC, decay_y_up = 0x800979C0;
    static constexpr std::uint32_t kick_x_ahead = 0x800979C4, kick_x_behind = 0x800979C8;
    static constexpr std::uint32_t kick_y_same = 0x800979CC, kick_y_across = 0x800979D0;
};

// hud_block: the HUD controller's 3968-byte data block, with the mission
// menu's state inside it.
struct HudBlock {
    static constexpr std::uint32_t size = 0xF80;
    // Picture handles (u16).
    static constexpr std::uint32_t set_pictures = 0x000;    // the set sprite 7 draws
    static constexpr std::uint32_t marker_picture = 0x008;  // sprite 8's
    static constexpr std::uint32_t gauge_picture = 0x00E;   // sprites 2 and 3
    static constexpr std::uint32_t label_picture = 0x010;   // sprite 5's
    static constexpr std::uint32_t number_picture = 0x012;  // sprite 6's
    static constexpr std::uint32_t counter_digits = 0x014;  // 2: tens, ones, rewritten each frame
    static constexpr std::uint32_t digits = 0x018;          // 10: the digits 0-9
    static constexpr std::uint32_t digit_count = 10;
    static constexpr std::uint32_t bar_picture = 0x038;     // u16: the wipe at the left edge; the menu's bars
    static constexpr std::uint32_t wipe_picture = 0x03A;    // u16: the wipe elsewhere
    static constexpr std::uint32_t sprites = 0x03C;         // SpriteObject x sprite_count (hud_sprite)
    static constexpr std::uint32_t sprite_count = 9;
    static constexpr std::uint32_t counter_offsets = 0x1EC;  // 2 x (s16 x, y)
    static constexpr std::uint32_t set_offsets = 0x1F4;      // 4 x (s16 x, y): sprite 7 stacked
    static constexpr std::uint32_t base_colours = 0x204;     // R, G, B, A per sprite
    static constexpr std::uint32_t popup_counter = 0x228;    // u16, popup_stopped when stopped
    static constexpr std::uint32_t radar_node = 0x22C;       // u32: written by the radar's creation
    static constexpr std::uint32_t radar = 0x230;            // u32 RadarRecord
    static constexpr std::uint32_t player_index = 0x234;    // s32 hud_player_index: the gauge's record, the menu's pad
    static constexpr std::uint32_t pulse_phase = 0x238;      // float
    static constexpr std::uint32_t flash_timer = 0x23C;      // float: the gauge's hit flash
    static constexpr std::uint32_t last_ratio = 0x240;       // float: the gauge's ratio a frame ago
    static constexpr std::uint32_t word_244 = 0x244;         // float from HudConstants::word_244
    static constexpr std::uint32_t wipe_rate = 0x248;        // float
    static constexpr std::uint32_t wipe_level = 0x24C;       // float: > 0 while a wipe runs
    static constexpr std::uint32_t model_instance = 0x250;  // u32 ModelInstance: the menu's model
    static constexpr std::uint32_t model_part = 0x254;      // u32: its named part, 0 none
    static constexpr std::uint32_t menu_state = 0x258;      // byte, below
    static constexpr std::uint32_t menu_fade = 0x25C;       // float seconds of the open/close fade
    static constexpr std::uint32_t menu_phase = 0x260;      // float, free-running
    static constexpr std::uint32_t menu_lines = 0x264;      // SpriteObject per line
    static constexpr std::uint32_t menu_line_count = 16;
    static constexpr std::uint32_t menu_glyphs = 0x564;     // u16 handles shared by the lines
    static constexpr std::uint32_t menu_glyph_slots = 300;
    static constexpr std::uint32_t menu_saved_input = 0x7BC;  // 4 u16: MissionInput::pad_lock_masks while open
    static constexpr std::uint32_t menu_goal_cursor = 0x7C4;  // byte 0..3: the goal whose reminder is due
    static constexpr std::uint32_t menu_spoken_goal = 0x7C5;  // byte: the goal spoken this frame, no_goal else
    static constexpr std::uint32_t menu_glyph_offsets = 0x7C6;  // (s16 x, s16 y) per handle
    static constexpr std::uint32_t menu_node = 0xC78;       // ModelNode of the backdrop
    static constexpr std::uint32_t menu_matrix = menu_node + ModelNode::matrix;  // 0xC94
    static constexpr std::uint32_t menu_backdrop = 0xCC4;   // ModelMesh
    static constexpr std::uint32_t menu_quad = 0xD20;       // PrimitiveGroup, then its MeshPrimitive
    static constexpr std::uint32_t menu_quad_primitive = menu_quad + PrimitiveGroup::size;  // 0xD30
    static constexpr std::uint32_t menu_quad_corners = 0xD3C;  // 4 u16
    static constexpr std::uint32_t menu_quad_colour = 0xD44;   // R, G, B, A
    static constexpr std::uint32_t menu_vertices = 0xD48;   // 4 x {s16 x, y, z, pad}
    static constexpr std::uint32_t menu_cursor = 0xD68;     // s16: index among the page's selectable entries
    static constexpr std::uint32_t menu_page = 0xD6A;       // byte 0..3
    static constexpr std::uint32_t menu_latch = 0xD6B;      // byte: one press of back, accept or start acts once
    static constexpr std::uint32_t menu_apply_delay = 0xD6C;  // byte: frames until changed options are saved
    static constexpr std::uint32_t menu_cursor_time = 0xD70;  // float
    static constexpr std::uint32_t menu_model_phase = 0xD74;  // float
    static constexpr std::uint32_t menu_repeat = 0xD78;       // float: the cursor's auto-repeat delay
    static constexpr std::uint32_t menu_reminder = 0xD80;     // float seconds to the next goal reminder

    static constexpr std::uint32_t quads = 0xD84;            // HudQuad x quad_count
    static constexpr std::uint32_t quad_count = 7;
    static constexpr std::uint32_t quads_bound = 0xF7C;      // byte: 1 when every quad's part was found
    static constexpr std::uint32_t label_index = 0xF7D;      // byte: HudTables::label_names
    static constexpr std::uint32_t colour_index = 0xF7E;     // byte: HudTables::label_colours, number_colours
    static constexpr std::uint32_t random_bit = 0xF7F;       // byte: drawn by a wipe's start

    static constexpr std::uint32_t menu_line(std::uint32_t i) { return menu_lines + SpriteObject::size * i; }
    static constexpr std::uint32_t sprite(std::uint32_t i) { return sprites + SpriteObject::size * i; }
    static constexpr std::uint32_t base_colour(std::uint32_t i) { return base_colours + 4 * i; }
    static constexpr std::uint32_t quad(std::uint32_t q) { return quads + HudQuad::size * q; }
    static constexpr std::uint32_t digit(std::uint32_t d) { return digits + 2 * d; }
    // Sprites by what they show.
    static constexpr std::uint32_t wipe_sprite = 0, popup_sprite = 1, gauge_sprite = 2, gauge_back_sprite = 3;
    static constexpr std::uint32_t counter_sprite = 4, label_sprite = 5, number_sprite = 6, set_sprite = 7;
    static constexpr std::uint32_t marker_sprite = 8;
    static constexpr std::uint32_t popup_stopped = 0xFFFF;
    static constexpr std::uint32_t sprite_flags = 0x2400003;  // every HUD sprite's
    static constexpr std::uint32_t set_rows = 4, set_row_step = 32, counter_digit_step = 8;
    // menu_state values.
    static constexpr std::uint32_t menu_closed = 0, menu_opening = 1, menu_closing = 2, menu_open = 3;
    static constexpr std::uint32_t no_goal = 255;
    static constexpr std::uint32_t apply_frames = 3;
    // The backdrop as the opening builds it.
    static constexpr std::uint32_t backdrop_flags = 0x02560000;
    static constexpr std::uint32_t backdrop_vertex_count = 4;
    static constexpr std::uint32_t quad_flags = 0x0A;
    static constexpr std::uint32_t quad_layout = 0x060C5140;
    static constexpr std::int32_t backdrop_half = 256;
};

// The draw record of the HUD's message 4 and the sprite layer it leads to.
struct HudDrawRecord {
    static constexpr std::uint32_t layer = 0x00;          // u32 HudSpriteLayer
    static constexpr std::uint32_t backdrop_list = 0x0C;  // u32: address of a draw list's head word
    static constexpr std::uint32_t model_list = 0x10;     // u32: address of another's
    static constexpr std::uint32_t size = 0x14;
};
struct HudSpriteLayer {
    static constexpr std::uint32_t word_04 = 0x04;  // cleared once the menu's model is posed
    static constexpr std::uint32_t head = 0x08;     // u32: the first SpriteObject drawn
    static constexpr std::uint32_t width = 0x10;    // s32: the screen's width
    static constexpr std::uint32_t height = 0x14;   // s32: the screen's height
    static constexpr std::uint32_t depth = 0x24;    // float: the sprites' depth
    static constexpr std::uint32_t size = 0x28;
};

// hud_menu_entry: one entry of a menu page; a page ends at flags end_flags.
struct HudMenuEntry {
    static constexpr std::uint32_t flags = 0x0;      // u16, bits below
    static constexpr std::uint32_t label = 0x2;      // s16: the entry's text number
    static constexpr std::uint32_t parameter = 0x4;  // s16: page, bit or slider number
    static constexpr std::uint32_t target_page = 0x5;  // byte: the page a sub-page entry opens
    static constexpr std::uint32_t size = 6;
    static constexpr std::uint32_t end_flags = 0xFFFF;
    // Bits of flags.
    static constexpr std::uint32_t selectable = 0x0001;
    static constexpr std::uint32_t toggle_state = 0x0002;   // a bit of mission_flags
    static constexpr std::uint32_t toggle_option = 0x0004;  // a bit of the player's unlock flag word
    static constexpr std::uint32_t toggle_mode = 0x0008;    // a bit of GameProgress::flags
    static constexpr std::uint32_t goal = 0x0010;           // a goal line; the label is the goal
    static constexpr std::uint32_t sub_page = 0x0020;
    static constexpr std::uint32_t close = 0x0040;
    static constexpr std::uint32_t leave = 0x0080;
    static constexpr std::uint32_t inverted = 0x0100;       // an option shown the other way round
    static constexpr std::uint32_t slider = 0x0200;
    static constexpr std::uint32_t split = 0x0400;          // two texts either side of the bar
    static constexpr std::uint32_t bar = 0x0800;
    static constexpr std::uint32_t spacer = 0x1000;
    static constexpr std::uint32_t dim = 0x4000;
    static constexpr std::uint32_t white = 0x8000;
    static constexpr std::uint32_t toggles = toggle_state | toggle_option | toggle_mode;
    // Labels that also move the cursor sideways.
    static constexpr std::int32_t label_left_end = 49, label_right_end = 50;
};

// hud_menu_pages, the overlay's data: pages 0..2, any other number the last.
struct HudMenuPages {
    static constexpr std::uint32_t page_0 = 0x800FB9C4;
    static constexpr std::uint32_t page_1 = 0x800FBA14;
    static constexpr std::uint32_t page_2 = 0x800FBA58;
    static constexpr std::uint32_t page_other = 0x800FBADC;
    static constexpr std::uint32_t at(std::uint32_t page) {
        return page == 0 ? page_0 : page == 1 ? page_1 : page == 2 ? page_2 : page_other;
    }
    // Entry 17 of page 2: the third level's entry, selectable only while
    // that level is not 0.
    static constexpr std::uint32_t third_level_entry = page_2 + HudMenuEntry::size * 17;  // 0x800FBABE
    static constexpr std::uint32_t third_level_kept = 0x1FFE;
    // The mode bit whose option reads clear while the third level is 0.
    static constexpr std::int32_t third_level_option = 4;
    // The mode bit whose toggle re-applies the audio levels.
    static constexpr std::int32_t audio_option = 7;
};

// The goals of each mission (by mission_number), four bytes per mission.
struct MissionGoals {
    static constexpr std::uint32_t texts = 0x800FB91C;   // mission_goal_texts: text number, 0 none
    static constexpr std::uint32_t speech = 0x800FB970;  // mission_goal_speech: speech number, no_speech none
    static constexpr std::uint32_t count = 4;
    static constexpr std::uint32_t no_speech = 255;
    static constexpr std::uint32_t clip_base = 704;  // a goal's speech clip is its number + this
    static constexpr std::uint32_t speech_level = 115;
    static constexpr std::uint32_t speech_flags = 128;
    static constexpr std::uint32_t text(std::uint32_t mission, std::uint32_t g) { return texts + count * mission + g; }
    static constexpr std::uint32_t speech_of(std::uint32_t mission, std::uint32_t g) {
        return speech + count * mission + g;
    }
};

// The overlay's constants of the menu's logic and drawing.
struct HudMenuConstants {
    // Stick thresholds of the menu actions.
    static constexpr std::uint32_t stick_up = 0x80097634, stick_down = 0x80097638;
    static constexpr std::uint32_t stick_left = 0x8009763C, stick_right = 0x80097640;
    static constexpr std::uint32_t first_reminder = 0x80097644;
    static constexpr std::uint32_t phase_rate_a = 0x80097648, phase_rate_b = 0x8009764C;
    static constexpr std::uint32_t fade_length = 0x80097650;
    static constexpr std::uint32_t player_lost_fade = 0x80097654;
    static constexpr std::uint32_t spoken_next = 0x80097658, spoken_cycle = 0x8009765C;
    static constexpr std::uint32_t skipped_next = 0x80097660, skipped_cycle = 0x80097664;
    static constexpr std::uint32_t model_rate = 0x80097668;
    static constexpr std::uint32_t back_reminder = 0x8009766C, sub_page_reminder = 0x80097670;
    static constexpr std::uint32_t slider_down = 0x80097674, slider_up = 0x80097678, slider_most = 0x8009767C;
    static constexpr std::uint32_t repeat_up = 0x8009768C, pulse_up = 0x80097690;
    static constexpr std::uint32_t repeat_down = 0x80097694, pulse_down = 0x80097698;
    // The drawing's.
    static constexpr std::uint32_t line_scale = 0x800976DC;
    static constexpr std::uint32_t red_rate = 0x800976E4, red_swing = 0x800976E8;
    static constexpr std::uint32_t green_rate = 0x800976EC, green_swing = 0x800976F0;
    static constexpr std::uint32_t goal_red_rate = 0x800976F4, goal_red_swing = 0x800976F8, goal_red = 0x800976FC;
    static constexpr std::uint32_t goal_green_rate = 0x80097700, goal_green_swing = 0x80097704;
    static constexpr std::uint32_t goal_green = 0x80097708;
    static constexpr std::uint32_t bar_scale = 0x8009770C, level_most = 0x80097710, bar_least = 0x80097714;
    static constexpr std::uint32_t bar_height = 0x80097718, frame_margin = 0x8009771C, frame_scale = 0x80097720;
    static constexpr std::uint32_t alpha_most = 0x80097724, alpha_scale = 0x80097728;
    static constexpr std::uint32_t model_turn = 0x80097730, model_p = 0x80097734, model_q = 0x80097738;
    static constexpr std::uint32_t model_size = 0x8009773C, model_least = 0x80097740, model_tilt = 0x80097744;
    static constexpr std::uint32_t tilt_low = 0x80097748, tilt_high = 0x8009774C;
    static constexpr std::uint32_t sway_rate = 0x80097750;
    static constexpr std::uint32_t sway_x_a = 0x80097754, sway_x_b = 0x80097758;
    static constexpr std::uint32_t sway_x_weight_a = 0x8009775C, sway_x_weight_b = 0x80097760;
    static constexpr std::uint32_t sway_scale = 0x80097764;
    static constexpr std::uint32_t sway_y_a = 0x80097768, sway_y_b = 0x8009776C, sway_y_weight_b = 0x80097770;
    static constexpr std::uint32_t turn_offset = 0x80097774;
    // The shine direction's length and its two angles: u = rate x m / divisor,
    // the second one offset.
    static constexpr std::uint32_t shine_u_rate = 0x80097778, shine_u_divisor = 0x8009777C;
    static constexpr std::uint32_t shine_v_rate = 0x80097780, shine_v_divisor = 0x80097784;
    static constexpr std::uint32_t shine_length = 0x80097788, shine_v_offset = 0x8009778C;
};

// The menu's strings: the string table's numbers and the overlay's formats.
struct HudMenuTexts {
    static constexpr std::uint32_t set = 0x2C, clear = 0x2D;
    static constexpr std::uint32_t split_first = 0x36, split_second = 0x37;
    static constexpr std::uint32_t reference = 0x8009769C;     // laid out for the line height
    static constexpr std::uint32_t value_format = 0x800976A0;  // an option's value alone
    static constexpr std::uint32_t goal_format = 0x800976A4;
    static constexpr std::uint32_t label_format = 0x800976AC;  // an option's label alone
    static constexpr std::uint32_t option_format = 0x800976B4;
    static constexpr std::uint32_t split_format = 0x800976C0;
    static constexpr std::uint32_t bar_format = 0x800976CC;
    static constexpr std::uint32_t plain_format = 0x800976D4;
    static constexpr std::uint32_t capacity = 80;       // the layout's limit argument
    static constexpr std::uint32_t suffix_glyphs = 2;   // the measuring suffix every line carries
    static constexpr std::uint32_t wrap_column = 27;
    static constexpr std::uint32_t wrap_indent = 3;
    static constexpr std::uint32_t bar_length = 100;
    static constexpr std::uint8_t done_mark = '$';
    // The model's shine: its direction vector in the overlay record.
    static constexpr std::uint32_t shine_record = 0x800FBB14;
    static constexpr std::uint32_t shine_direction = shine_record + 0x70;  // 3 floats
};

// The HUD controller's globals.
struct HudGlobals {
    static constexpr std::uint32_t handler = 0x800B1724;       // ovl0_func_800B1724, the task's handler
    static constexpr std::uint32_t task_handle = 0x800FDBC0;   // u16 hud_task_handle
    static constexpr std::uint32_t flash_colour = 0x800FDBC8;  // hud_flash_colour: R, G, B, repeat
    static constexpr std::uint32_t repeat = flash_colour + 3;
    // hud_opacity is MissionFrame::hud_opacity; hud_mode GamePlayState::weapon_mode.
    static constexpr std::uint32_t task_flags = 4, task_priority = 100;
    static constexpr std::uint32_t task_list = 11;  // of ObjectListHeads: the frame's messages 3 and 4
    // Messages of the controller beside the task system's own.
    static constexpr std::uint32_t message_wipe = 5, message_restart = 12;
    // The state record the controller's craft type is read from.
    static constexpr std::uint32_t hidden_craft = 4;       // craft type without label and counter
    static constexpr std::uint32_t hidden_mode = 0xFF;     // hud_mode without label and counter
    static constexpr std::uint32_t quiet_craft = 0, quiet_mode = 1;  // together: no label, no counter
    static constexpr std::uint32_t scene_mission = 20;     // draws only the menu and the wipe
    static constexpr std::uint32_t fade_bits = 0x180;      // of mission_flags: the HUD fades out
    static constexpr std::uint32_t radar_front_option = 0x10;  // of the unlock flag word
    static constexpr std::uint32_t counter_limit = 99;
    static constexpr std::uint32_t hires_mode = 0x1;       // of GameProgress::flags
};

// The overlay's tables of the controller.
struct HudTables {
    static constexpr std::uint32_t gauge_names = 0x800FB8A0;   // u32 text per craft type
    static constexpr std::uint32_t label_names = 0x800FB8C4;   // u32 text per label index
    static constexpr std::uint32_t number_colours = 0x800FB8D4;  // RGBA per colour index: sprite 6
    static constexpr std::uint32_t label_colours = 0x800FB8E0;   // RGBA per colour index: sprite 5
    // Gauge colour pairs: 8 bytes, sprite 2's RGB then sprite 3's; each
    // fades toward the pair after it.
    static constexpr std::uint32_t gauge_shielded = 0x800FB8EC;
    static constexpr std::uint32_t gauge_pairs = 0x800FB8F4;
    static constexpr std::uint32_t gauge_low = 0x800FB904;
    static constexpr std::uint32_t pair_size = 8;
    static constexpr std::uint32_t gauge_alpha = 185, gauge_back_alpha = 92;
};

// The overlay's names, formats and floats of the controller.
struct HudConstants {
    static constexpr std::uint32_t set_name = 0x800973A8, marker_name = 0x800973B4;
    static constexpr std::uint32_t digits_name = 0x800973C4, digits_format = 0x800973D0;
    static constexpr std::uint32_t label_format = 0x800973D8, number_format = 0x800973E4;
    // The view model's parts of quads 0, 6, 1, 2, 3, 4, 5: bound in that order.
    static constexpr std::uint32_t part_names[7] = {0x800973F4, 0x800973FC, 0x80097404, 0x8009740C,
                                                    0x80097414, 0x8009741C, 0x80097424};
    static constexpr std::uint32_t part_quads[7] = {0, 6, 1, 2, 3, 4, 5};
    static constexpr std::uint32_t model_file = 0x8009742C, model_name = 0x80097444, model_part = 0x80097464;
    static constexpr std::uint32_t bar_name = 0x8009746C, wipe_name = 0x80097478;
    static constexpr std::uint32_t model_set = 0x30440000, model_clear = 0x100008;
    static constexpr std::uint32_t hires_set = 0x10420000, hires_clear = 0x31C00000;
    static constexpr std::uint32_t digits_few = 10, digits_many = 20, digits_limit = 1000;
    // The gauge.
    static constexpr std::uint32_t low_ratio = 0x80097318, low_scale = 0x8009731C, shield_one = 0x80097320;
    static constexpr std::uint32_t pair_top = 0x80097324, pair_scale = 0x80097328, flash_time = 0x8009732C;
    static constexpr std::uint32_t pulse_ratio = 0x80097348, pulse_rate = 0x8009734C, pulse_bias = 0x80097350,
                                   pulse_scale = 0x80097354;
    static constexpr std::uint32_t flash_rate = 0x8009735C, flash_phase = 0x80097360, flash_bias = 0x80097364,
                                   flash_scale = 0x80097368;
    static constexpr std::uint32_t flash_back_rate = 0x80097378, flash_back_bias = 0x8009737C,
                                   flash_back_scale = 0x80097380;
    // The set-up's layout floats, sprite by sprite: the divisors of W and H,
    // the positions, the scales, each sprite's own order from its first.
    static constexpr std::uint32_t wipe_layout = 0x800974B8, set_variant_layout = 0x800974C4;
    static constexpr std::uint32_t set_plain_layout = 0x800974DC, marker_layout = 0x800974F0;
    static constexpr std::uint32_t gauge_layout = 0x80097510, gauge_back_layout = 0x80097528;
    static constexpr std::uint32_t popup_layout = 0x80097540, counter_layout = 0x80097558;
    static constexpr std::uint32_t label_layout = 0x8009756C, number_layout = 0x80097584;
    static constexpr std::uint32_t layout_first = wipe_layout, layout_last = number_layout + 20;
    static constexpr std::uint32_t radar_scale = 0x8009750C;
    static constexpr float radar_scale_z = 0.2f;
    static constexpr float radar_at[3] = {0.55f, -0.372f, 0.9f};
    static constexpr std::uint32_t word_244 = 0x8009759C, opacity_start = 0x800975A0;
    static constexpr std::uint32_t wipe_start = 0x800975A4;
    // The frame.
    static constexpr std::uint32_t tick_scale = 0x800975A8, opacity_most = 0x800975B0;
    static constexpr std::uint32_t counter_one = 0x800975B4, counter_two_hires = 0x800975B8,
                                   counter_two = 0x800975BC, counter_divisor = 0x800975C0;
    static constexpr std::uint32_t wipe_repeat = 0x800975C4;
    static constexpr std::uint32_t wipe_one = 0x80097608, wipe_x_divisor = 0x8009760C, wipe_y_divisor = 0x80097610;
    // 2^31: the unsigned conversions' threshold, as the compiler's pool gives it.
    static constexpr float unsigned_threshold = 2147483648.0f;
};

}  // namespace translated::records

// ---- The radar ---------------------------------------------------------

namespace translated::records {

// A vertex of the radar's fans: s16 x, y, z and two bytes left alone.
struct RadarVertex {
    static constexpr std::uint32_t x = 0x0, y = 0x2, z = 0x4;
    static constexpr std::uint32_t size = 8;
    static constexpr std::uint32_t count = 11;
    static constexpr std::uint32_t rim = 8;                   // vertices 0..7
    static constexpr std::uint32_t arc_start = 8, arc_end = 9;  // the arc's interpolated ends
    static constexpr std::uint32_t centre = 10;
    static constexpr std::uint32_t at(std::uint32_t i) { return size * i; }
};

// A triangle of the radar: a MeshPrimitive header, the three vertex
// indices, three (u, v) pairs in vertex order and one colour.
struct RadarTriangle {
    static constexpr std::uint32_t flags = MeshPrimitive::flags;
    static constexpr std::uint32_t layout = MeshPrimitive::layout;
    static constexpr std::uint32_t picture = MeshPrimitive::material;  // u16 handle in the high half of the word
    static constexpr std::uint32_t indices = 0x0C;      // 3 x s16: the centre, then two rim vertices
    static constexpr std::uint32_t coordinates = 0x14;  // 3 x (s16 u, s16 v)
    static constexpr std::uint32_t colour = 0x20;       // R, G, B, A
    static constexpr std::uint32_t size = 36;
    static constexpr std::uint32_t index(std::uint32_t i) { return indices + 2 * i; }
    static constexpr std::uint32_t u(std::uint32_t i) { return coordinates + 4 * i; }
    static constexpr std::uint32_t v(std::uint32_t i) { return coordinates + 4 * i + 2; }

    static constexpr std::uint32_t flags_word = MeshPrimitive::textured | 0x82;
    static constexpr std::uint32_t layout_word = 0x090C8005;
    static constexpr std::uint32_t count = 16;
    static constexpr std::uint32_t arc_slots = 8;  // k = 0..7 the arc, 8..15 the disc
    static constexpr std::uint32_t extent = 0x1000;
};

// radar_record: the radar's heap block, from the HUD's set-up to its end.
struct RadarRecord {
    static constexpr std::uint32_t pointer = 0x800FDBD0;  // radar_record_ptr: u32
    // The picture: 64 rows of 32 bytes, two 4-bit texels a byte, the high
    // nibble the even column; rows and columns wrap at 32 cells (2 x 2
    // texels a cell).
    static constexpr std::uint32_t picture = 0x000;
    static constexpr std::uint32_t picture_size = 0x800;
    static constexpr std::uint32_t row_bytes = 32;
    static constexpr std::uint32_t cells = 32;  // a side of the picture
    static constexpr std::uint32_t texels = 64;
    // Its texture: the description (flags 1, the two parameters, a name of
    // 11 bytes from the image) and the source header it is uploaded from.
    static constexpr std::uint32_t description = 0x800;  // TextureDescriptor
    static constexpr std::uint32_t source = 0x824;       // TextureSourceHeader
    static constexpr std::uint32_t name_copy_size = 11;
    static constexpr std::uint32_t description_flags = 1, description_level = 1;
    static constexpr std::uint32_t source_flags = 0x300, source_levels = 1;
    static constexpr std::uint32_t texture = 0x858;          // u16 texture handle of the picture
    static constexpr std::uint32_t rim_picture = 0x85A;      // u16 picture handle of the rim's overlay
    static constexpr std::uint32_t centre_column = 0x85C;    // s16 cell
    static constexpr std::uint32_t centre_row = 0x85E;       // s16 cell
    static constexpr std::uint32_t placement = 0x860;        // 4x3 floats: the ordinary view's matrix
    static constexpr std::uint32_t node = 0x890;             // ModelNode, drawn by the HUD
    static constexpr std::uint32_t matrix = node + ModelNode::matrix;  // 0x8AC: this frame's matrix
    static constexpr std::uint32_t mesh = 0x8DC;             // ModelMesh of the fans
    static constexpr std::uint32_t mesh_flags_word = 0x02770000;
    static constexpr std::uint32_t vertices_in_use = mesh + ModelMesh::vertices;  // 0x900
    static constexpr std::uint32_t group = 0x938;            // PrimitiveGroup: first triangle and count
    static constexpr std::uint32_t first_drawn = group + PrimitiveGroup::first;  // 0x940
    static constexpr std::uint32_t drawn_count = group + PrimitiveGroup::count;  // 0x944
    static constexpr std::uint32_t ordinary_fan = 0x948;     // RadarVertex x 11: the octagon
    static constexpr std::uint32_t view_model_fan = 0x9A0;   // RadarVertex x 11: the view model's part
    static constexpr std::uint32_t triangles = 0x9F8;        // RadarTriangle x 16
    static constexpr std::uint32_t triangle(std::uint32_t k) { return triangles + RadarTriangle::size * k; }
    static constexpr std::uint32_t disc = triangles + RadarTriangle::size * RadarTriangle::arc_slots;  // 0xB18
    static constexpr std::uint32_t restore_queue = 0xC38;    // RadarRestore x restore_capacity
    static constexpr std::uint32_t restore_count = 0xDB8;    // u16
    static constexpr std::uint32_t arc_angle = 0xDBC;        // float
    static constexpr std::uint32_t arc_half_width = 0xDC0;   // float
    static constexpr std::uint32_t arc_intensity = 0xDC4;    // float, 0 = no arc
    static constexpr std::uint32_t target = 0xDC8;           // s16 index into the marker list, -1 none
    static constexpr std::uint32_t target_time = 0xDCC;      // float: seconds since the target changed
    static constexpr std::uint32_t has_view_model_fan = 0xDD0;  // byte
    static constexpr std::uint32_t size = 0xDD4;

    static constexpr std::uint32_t restore_capacity = 64;
    static constexpr std::int32_t no_target = -1;
    // The colours of the rim's overlay and of the disc.
    static constexpr std::uint8_t rim_colour[4] = {255, 143, 32, 255};
    static constexpr std::uint8_t disc_colour[4] = {255, 255, 255, 210};
    // The placement's translation after its scale.
    static constexpr float placement_y = -0.25f, placement_z = 1.0f;
};

// One entry of the radar's restore queue: the picture byte a blip covered
// and the four bytes saved from o, o + 1, o + 32 and o + 33 (wrapping).
struct RadarRestore {
    static constexpr std::uint32_t offset = 0x0;  // u16
    static constexpr std::uint32_t saved = 0x2;   // 4 bytes
    static constexpr std::uint32_t size = 6;
    static constexpr std::uint32_t neighbour[4] = {0, 1, 32, 33};
};

// radar_blip_table (overlay data): entries {list of ObjectListHeads, colour
// nibble}, ended by a list of 255.
struct RadarBlipTable {
    static constexpr std::uint32_t address = 0x800FBBD4;
    static constexpr std::uint32_t list = 0x0, colour = 0x1;
    static constexpr std::uint32_t size = 2;
    static constexpr std::uint32_t end = 255;
    static constexpr std::uint32_t single_texel = 14;  // the colour drawn as one texel
    static constexpr std::uint32_t at(std::uint32_t j) { return address + size * j; }
};

// radar_counts: per blip table entry, the objects of its list within the
// proximity radius (MusicConstants::zone_distance_copy).
struct RadarCounts {
    static constexpr std::uint32_t address = 0x800FDBE0;  // u16 per entry
    static constexpr std::uint32_t at(std::uint32_t j) { return address + 2 * j; }
};

// The overlay's constants of the radar.
struct RadarConstants {
    // The creation.
    static constexpr std::uint32_t texture_name = 0x80097790;   // 11 bytes copied to the description's name
    static constexpr std::uint32_t rim_picture_name = 0x8009779C;  // text
    static constexpr std::uint32_t part_name = 0x800977A8;       // text: the view model's part
    static constexpr std::uint32_t parameter_a = 0x800977B0, parameter_b = 0x800977B4;
    static constexpr std::uint32_t octagon_step = 0x800977B8, octagon_scale = 0x800977BC, octagon_offset = 0x800977C0;
    static constexpr std::uint32_t octagon_radius = 0x800977C4;
    static constexpr std::uint32_t point_count = 0x800977C8;    // float: the mean's divisor
    static constexpr std::uint32_t placement_scale = 0x800977CC;
    static constexpr std::uint32_t first_target_time = 0x800977D0;
    // The three palettes of the picture.
    static constexpr std::uint32_t palette = 0x800FBBE8, palette_flagged = 0x800FBC18, palette_mission20 = 0x800FBC48;
    static constexpr std::uint32_t palette_flag = 0x200;  // of mission_flags
    static constexpr std::uint32_t palette_mission = 20;
    // The disc's texture coordinates: each scale pair with the threshold of
    // its unsigned conversion.
    static constexpr std::uint32_t u_fraction = 0x800977D4, u_scale_a = 0x800977D8, u_scale_b = 0x800977DC,
                                   u_threshold = 0x800977E0;
    static constexpr std::uint32_t v_fraction = 0x800977E4, v_scale_a = 0x800977E8, v_scale_b = 0x800977EC,
                                   v_threshold = 0x800977F0;
    static constexpr std::uint32_t first_angle = 0x800977F4;
    static constexpr std::uint32_t first_u_a = 0x800977F8, first_u_b = 0x800977FC, first_u_threshold = 0x80097800;
    static constexpr std::uint32_t first_v_a = 0x80097804, first_v_b = 0x80097808, first_v_threshold = 0x8009780C;
    static constexpr std::uint32_t rim_a = 0x80097810, rim_b = 0x80097814, rim_threshold = 0x80097818;
    static constexpr std::uint32_t rim_step = 0x8009781C, rim_scale = 0x80097820, rim_offset = 0x80097824;
    static constexpr std::uint32_t disc_alpha = 0x80097828;
    // The blips' window.
    static constexpr std::uint32_t blip_scale = 0x8009782C, blip_reach = 0x80097830, blip_offset = 0x80097834;
    // The target.
    static constexpr std::uint32_t switch_factor = 0x80097838;
    static constexpr std::uint32_t near_limit = 0x8009783C, far_limit = 0x80097840, distance_span = 0x80097844;
    static constexpr std::uint32_t width_base = 0x80097848, angle_scale = 0x8009784C;
    static constexpr std::uint32_t width_scale = 0x80097850, width_least = 0x80097854;
    // The arc's colour: the pulse, its three colours, the alpha's fade-in,
    // each with the threshold of its byte conversion.
    static constexpr std::uint32_t pulse_time = 0x80097858;
    static constexpr std::uint32_t pulse_two = 0x8009785C, pulse_rate = 0x80097860, pulse_phase = 0x80097864,
                                   pulse_scale = 0x80097868;
    static constexpr std::uint32_t red = 0x8009786C, red_threshold = 0x80097870;
    static constexpr std::uint32_t green_scale = 0x80097874, green = 0x80097878, green_threshold = 0x8009787C;
    static constexpr std::uint32_t blue_scale = 0x80097880, blue = 0x80097884, blue_threshold = 0x80097888;
    static constexpr std::uint32_t fade_time = 0x8009788C, fade_limit = 0x80097890, fade_scale = 0x80097894,
                                   fade_threshold = 0x80097898;
    static constexpr std::uint32_t alpha_threshold = 0x8009789C;
    // The arc's place on the rim.
    static constexpr std::uint32_t heading_turn = 0x800978A0;
    static constexpr std::uint32_t rim_angle_scale = 0x800978A4, rim_angle_offset = 0x800978A8, rim_period = 0x800978AC;
    static constexpr std::uint32_t segment = 0x800978B0, step_past = 0x800978B4;
    static constexpr std::uint32_t arc_u_scale = 0x800978B8, arc_u_threshold = 0x800978BC, step_whole = 0x800978C0;
    // The scroll's cells per unit and the view-model mode's opacity.
    static constexpr std::uint32_t cells_per_unit = 0x800978C4;
    static constexpr std::uint32_t recentre_cells_per_unit = 0x800978CC;  // the restart's
    static constexpr std::uint32_t target_time_most = 0x800978D0;        // target_time grows while below
    static constexpr std::uint32_t view_model_opacity = 0x800978C8;
    static constexpr std::uint32_t first = texture_name, last = target_time_most + 4;
};

}  // namespace translated::records
