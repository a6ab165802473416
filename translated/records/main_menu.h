#pragma once
// The main menu's own records and globals: the level bar, the picture wipe
// and character wheel records its small routines start, the gallery table
// of the value callback, the loader job's requests, the sound set-up's
// effect record and the background models, with the constants of the
// overlay's data block they read.
// address-check: overlay 1
#include <cstdint>

namespace translated::records {

// The level bar (120 bytes, heap): two plain elements in the picture
// sprite's layout (PictureSprite, records/pictures.h) and the drop shadow
// of the backing.
struct LevelBar {
    static constexpr std::uint32_t global = 0x800C1258;  // u32, the bar made last
    static constexpr std::uint32_t level = 0x00;         // PictureSprite: x scale grows with the level
    static constexpr std::uint32_t backing = 0x30;       // PictureSprite
    static constexpr std::uint32_t shadow = 0x60;        // DropShadowRecord of the backing
    static constexpr std::uint32_t pending = 0x74;       // byte, cleared
    static constexpr std::uint32_t size = 120;
    // The plain widget whose texture both elements draw.
    static constexpr std::uint32_t widget_width = 128;
    static constexpr std::uint32_t widget_height = 16;
    static constexpr std::uint32_t element_tiles_across = 2;
    static constexpr std::uint32_t element_tiles_down = 1;
    static constexpr std::uint32_t translucent = 0x3;  // draw flags
    static constexpr std::uint8_t level_rgb[3] = {255, 143, 32};
    static constexpr std::uint8_t backing_rgb[3] = {24, 40, 72};
};

// A picture wipe between two pictures (24 bytes, heap).
struct PictureWipe {
    static constexpr std::uint32_t position = 0x00;     // float, in texel columns
    static constexpr std::uint32_t shown = 0x04;        // u32 picture widget being replaced
    static constexpr std::uint32_t incoming = 0x08;     // u32 picture widget
    static constexpr std::uint32_t direction = 0x0C;    // byte, 0 or 1; another value draws no edge
    static constexpr std::uint32_t last_column = 0x10;  // u32, no_column when set up
    static constexpr std::uint32_t edge_mesh = 0x14;    // u32
    static constexpr std::uint32_t size = 24;
    static constexpr std::uint32_t no_column = 0xCDCD;
    // A picture widget's image record (PictureDescriptor::sprite) read as
    // the wipe reads it: its width, height and texel array; the widget's
    // second texel array is PictureDescriptor::texture_ids.
    static constexpr std::uint32_t image_width = 0x08;   // u16
    static constexpr std::uint32_t image_height = 0x0A;  // u16
    static constexpr std::uint32_t image_texels = 0x0C;  // u32, 16-bit texels row after row
    static constexpr std::uint32_t speed = 0x8009981C;  // float, columns per unit of frame step
};

// The wipe's edge mesh (4988 bytes, heap): a hand-built model of three quads
// for each texel row, drawn over the boundary between the two pictures.
struct WipeEdgeMesh {
    static constexpr std::uint32_t quads_in_use = 0x00;  // u16
    static constexpr std::uint32_t node = 0x04;          // ModelNode
    static constexpr std::uint32_t mesh = 0x50;          // ModelMesh
    static constexpr std::uint32_t group = 0xAC;         // PrimitiveGroup
    static constexpr std::uint32_t quads = 0xBC;         // quad_count MeshPrimitive of quad_size bytes
    static constexpr std::uint32_t vertices = 0xA7C;     // vertex_count x (x, y, z) floats
    static constexpr std::uint32_t size = 4988;
    static constexpr std::uint32_t quad_size = 52, quad_count = 48, vertex_count = 192, vertex_size = 12;
    static constexpr std::uint32_t rows = 16, quads_per_row = 3;
    static constexpr std::uint32_t mesh_flags = 0x08260001;
    static constexpr std::uint32_t quad_flags = 158;
    static constexpr std::uint32_t quad_layout = 0x0D0C9005;
    static constexpr std::uint32_t quad_colour = 0xFFFF0000;  // the word at MeshPrimitive::material
    static constexpr std::uint32_t full_cell = 4096;          // texture coordinate of a whole texel
    static constexpr std::uint32_t colour = 0x800BDC68;       // 4 bytes, every corner's at creation
    // Overlay data floats.
    static constexpr std::uint32_t right_scale = 0x80099820;   // direction 0
    static constexpr std::uint32_t right_offset = 0x80099824;  // direction 0
    static constexpr std::uint32_t left_scale = 0x80099828;    // direction 1
    static constexpr std::uint32_t row_height = 0x8009982C;    // also the rounding offset of the edge
    static constexpr std::uint32_t coordinate_scale = 0x80099830;
    static constexpr std::uint32_t threshold = 0x80099834;     // 2^31 of the unsigned conversion
    static constexpr std::uint32_t alpha_scale = 0x80099838;
};

// The character wheel (5380 bytes, heap): the ring of 29 characters, in the
// hand-built model layout: node A draws mesh A (the front faces), node B
// mesh B (the back faces); both meshes share one vertex and normal array.
struct CharacterWheel {
    static constexpr std::uint32_t node_a = 0x00;    // ModelNode
    static constexpr std::uint32_t node_b = 0x4C;    // ModelNode
    static constexpr std::uint32_t mesh_a = 0x98;    // ModelMesh
    static constexpr std::uint32_t mesh_b = 0xF4;    // ModelMesh
    static constexpr std::uint32_t group_a = 0x150;  // PrimitiveGroup
    static constexpr std::uint32_t group_b = 0x160;  // PrimitiveGroup
    static constexpr std::uint32_t quads_a = 0x170;  // characters x MeshPrimitive of quad_size bytes
    static constexpr std::uint32_t quads_b = 0x7C8;
    static constexpr std::uint32_t vertices = 0xE20;  // 4 per character, (x, y, z) floats
    static constexpr std::uint32_t normals = 0x1390;  // 1 per character, (x, y, z) floats
    static constexpr std::uint32_t speed = 0x14EC;   // float, angular
    static constexpr std::uint32_t angle = 0x14F0;   // float, of the ring
    static constexpr std::uint32_t pulse = 0x14F4;   // float, the selection's pulse timer
    static constexpr std::uint32_t height = 0x14F8;  // float, y of the ring and of the light
    static constexpr std::uint32_t tilt = 0x14FC;    // float, rotation about x
    static constexpr std::uint32_t selected = 0x1500;  // byte, no_selection for none
    static constexpr std::uint32_t size = 5380;
    static constexpr std::uint32_t characters = 29, quad_size = 56, vector_size = 12;
    static constexpr std::uint32_t number = 52;  // u16 in a quad: its character
    static constexpr std::uint32_t no_selection = 255;
    static constexpr std::uint32_t mesh_a_flags = 0x06C6000B, mesh_b_flags = 0x06D6000B;
    static constexpr std::uint32_t placed = 0x40;  // bit of mesh A's flags
    static constexpr std::uint32_t quad_flags = 94, quad_layout = 0x0E0C9345;
    static constexpr std::uint32_t font_group = 5;  // element group whose font gives the glyphs
    static constexpr std::uint32_t full_cell = 4096;
    // Overlay data.
    static constexpr std::uint32_t codes = 0x800BDFE4;  // u32: the 29 character codes
    static constexpr std::uint32_t front_top = 0x800BDC74, front_bottom = 0x800BDC78;  // 4 colour bytes each
    static constexpr std::uint32_t back_colour = 0x800BDC60;                              // 4 colour bytes
    static constexpr std::uint32_t build_height = 0x3F266666;  // 0.65f, the reset the build makes
    static constexpr std::uint32_t build_tilt = 0xC1600000;    // -14.0f
    // The placement's floats.
    static constexpr std::uint32_t spacing = 0x8009989C;   // times the index
    static constexpr std::uint32_t phase = 0x800998A0;     // subtracted
    static constexpr std::uint32_t divisor = 0x800998A4;
    static constexpr std::uint32_t up = 0x800998A8;        // y of the side vector's second factor
    static constexpr std::uint32_t width_divisor = 0x800998AC;
    static constexpr std::uint32_t row_offset = 0x800998B0;
    static constexpr std::uint32_t row_scale = 0x800998B4;
    // The frame's floats (and the doubles of its coasting and snapping).
    static constexpr std::uint32_t right_step = 0x800998B8, right_cap = 0x800998BC;
    static constexpr std::uint32_t left_step = 0x800998C0, left_floor = 0x800998C4;
    static constexpr std::uint32_t back_drag = 0x800998C8, back_drag_divisor = 0x800998D0;  // doubles
    static constexpr std::uint32_t back_least = 0x800998D8;
    static constexpr std::uint32_t ahead_drag = 0x800998E0, ahead_drag_divisor = 0x800998E8;  // doubles
    static constexpr std::uint32_t ahead_least = 0x800998F0;
    static constexpr std::uint32_t step = 0x800998F4, step_offset = 0x800998F8;  // one character's arc
    static constexpr std::uint32_t snap_speed = 0x80099900;  // double
    static constexpr std::uint32_t snap_below = 0x80099908, snap_above = 0x8009990C;
    static constexpr std::uint32_t wrap_add = 0x80099910, turn = 0x80099914;
    static constexpr std::uint32_t shown_above = 0x80099918, draw_scale = 0x8009991C;
    static constexpr std::uint32_t time_divisor = 0x80099920, light_rate = 0x80099924;
    static constexpr std::uint32_t full = 0x80099928, fade_turn = 0x8009992C;
    static constexpr std::uint32_t fade_depth = 0x80099930, depth = 0x80099934;
    static constexpr std::uint32_t light_z = 0x80099938;
    static constexpr std::uint32_t red_swing = 0x8009993C, colour_base = 0x80099940, green_swing = 0x80099944;
    static constexpr std::uint32_t range_rate = 0x80099948, blue_swing = 0x8009994C;
    static constexpr std::uint32_t range_swing = 0x80099950, range_base = 0x80099954;
    static constexpr std::uint32_t alpha_scale = 0x80099958;
    static constexpr std::uint32_t select_offset = 0x80099960, select_offset2 = 0x80099964;
    static constexpr std::uint32_t select_turn = 0x80099968, select_count = 0x8009996C, select_round = 0x80099970;
    static constexpr std::uint32_t pulse_rate = 0x80099978, pulse_swing = 0x8009997C;
    static constexpr std::uint32_t pulse_base = 0x80099980, pulse_least = 0x80099984, still_scale = 0x80099988;
    static constexpr std::uint32_t light = 0x800BDFE8;  // SceneLight, overlay data
    static constexpr std::uint32_t right = 0x400100, left = 0x800200;  // held-word bits: D-pad or stick
    static constexpr std::uint32_t lit = 0x20, lit_and_placed = 0x60;  // bits of the meshes' flags
    static constexpr std::uint32_t second_background_a = 13, second_background_b = 14;  // sub-states
    static constexpr std::uint32_t click = 121, click_volume = 110;
};

// The ranking table's view record (132 bytes): its phase, the page shown,
// the pending turn and where the page's texts rest.
struct RankingView {
    static constexpr std::uint32_t address = 0x800C0730;
    static constexpr std::uint32_t phase = 0x00;      // byte: build, enter, show, leave
    static constexpr std::uint32_t first_row = 0x01;  // s8: 0 or 5
    static constexpr std::uint32_t direction = 0x02;  // s8: +1 or -1
    static constexpr std::uint32_t timer = 0x04;      // float
    static constexpr std::uint32_t line_x = 0x08;     // 5 floats: group 11 entries 1..5
    static constexpr std::uint32_t name_x = 0x1C;     // 5 floats: group 5 entries 2..6
    static constexpr std::uint32_t header_x = 0x30;   // float: group 8 entry 1
    static constexpr std::uint32_t line_y = 0x58;
    static constexpr std::uint32_t name_y = 0x6C;
    static constexpr std::uint32_t header_y = 0x80;
    static constexpr std::uint32_t size = 132;
    static constexpr std::uint32_t build = 0, enter = 1, show = 2, leave = 3;
};

// The menu panel (one for the whole front end): the title and up to eight
// items of the page shown, in menu element group 5.
struct MenuPanel {
    static constexpr std::uint32_t address = 0x800BFF20;
    static constexpr std::uint32_t saved = 0x800C0020;  // a copy while a question covers it
    static constexpr std::uint32_t size = 248;          // the saved bytes: the record up to +0xF7
    static constexpr std::uint32_t items_max = 8;
    static constexpr std::uint32_t title = 0x00;       // u32 text address
    static constexpr std::uint32_t page = 0x04;        // byte, the page built
    static constexpr std::uint32_t back_target = 0x05;  // byte, the page B and the back item return to
    static constexpr std::uint32_t texts = 0x08;       // 8 x u32 text address
    static constexpr std::uint32_t kinds = 0x28;       // 8 bytes, 0 = not selectable
    static constexpr std::uint32_t offsets = 0x30;     // 8 x (s16 x, s16 y)
    static constexpr std::uint32_t title_x = 0x50;     // s16
    static constexpr std::uint32_t title_y = 0x52;     // s16
    static constexpr std::uint32_t scales = 0x54;      // 8 x float text scale
    static constexpr std::uint32_t actions = 0x74;     // 8 x u32 action code
    static constexpr std::uint32_t cursor = 0x94;      // byte
    static constexpr std::uint32_t count = 0x95;       // byte
    static constexpr std::uint32_t base_y = 0x96;      // s16
    static constexpr std::uint32_t mask = 0x98;        // u16, bit i: item i has a text
    static constexpr std::uint32_t shadow_offset = 0x9C;  // float
    static constexpr std::uint32_t phase = 0xA0;          // float
    static constexpr std::uint32_t title_timer = 0xA4;    // float, 0 while no change runs
    static constexpr std::uint32_t pending_title = 0xAC;  // u32 text address
    static constexpr std::uint32_t rest_x = 0xB0;         // 8 x float, the item's line at rest
    static constexpr std::uint32_t rest_y = 0xD0;         // 8 x float
    static constexpr std::uint32_t title_rest_x = 0xF0;   // float
    static constexpr std::uint32_t title_rest_y = 0xF4;   // float
    static constexpr std::uint32_t text(std::uint32_t i) { return texts + 4 * i; }
    static constexpr std::uint32_t kind(std::uint32_t i) { return kinds + i; }
    static constexpr std::uint32_t x(std::uint32_t i) { return offsets + 4 * i; }
    static constexpr std::uint32_t y(std::uint32_t i) { return offsets + 4 * i + 2; }
    static constexpr std::uint32_t scale(std::uint32_t i) { return scales + 4 * i; }
    static constexpr std::uint32_t action(std::uint32_t i) { return actions + 4 * i; }
    static constexpr std::uint32_t resting_x(std::uint32_t i) { return rest_x + 4 * i; }
    static constexpr std::uint32_t resting_y(std::uint32_t i) { return rest_y + 4 * i; }
    // Element group 5 holds the lines; the lines are 36 apart, centred on the base y.
    static constexpr std::uint32_t group = 5;
    static constexpr std::int32_t left = 256, line = 36, half_line = 18;
};

// The option items' table in the overlay's data: 7 entries of 12 bytes.
struct MenuOption {
    static constexpr std::uint32_t table = 0x800BDD68;
    static constexpr std::uint32_t count = 7;
    static constexpr std::uint32_t size = 12;
    static constexpr std::uint32_t clear_text = 0x0;  // u16 text number while the bit is clear
    static constexpr std::uint32_t set_text = 0x2;    // u16 text number while it is set
    static constexpr std::uint32_t in_results = 0x4;  // byte: 0 the player's flag word, else the result word
    static constexpr std::uint32_t bit = 0x6;         // u16 bit number
    static constexpr std::uint32_t group = 0x8;       // u16 option group
    static constexpr std::uint32_t variant = 0xB;     // byte
    static constexpr std::uint32_t kind = 5;          // the items' kind
    static constexpr std::uint32_t at(std::uint32_t k) { return table + size * k; }
};

// The panel's text scales of the page edits, in the overlay's data (floats).
struct MenuPanelData {
    static constexpr std::uint32_t row_title_scale = 0x80099804, row_scale = 0x80099808;
    static constexpr std::uint32_t question_title_scale = 0x8009980C, question_scale = 0x80099810;
    static constexpr std::uint32_t profile_scale = 0x80099814, profile_last_scale = 0x80099818;
};

// What the page builder reads of the overlay's data and the front end's globals.
struct MenuPageData {
    static constexpr std::uint32_t item_scale = 0x80099710;  // float, every item's after the reset
    static constexpr std::uint32_t profile_name_scale = 0x80099750, profile_scale = 0x80099754;
    static constexpr std::uint32_t code_scale = 0x80099758, choice_scale = 0x8009975C, value_scale = 0x80099760;
    static constexpr std::uint32_t shadow_x = 0x80099764;  // float, the cursor shadow's x shift
    static constexpr std::uint32_t blank = 0x80098BA8;     // the empty text
    static constexpr std::uint32_t previous_mark = 0x800996D4, next_mark = 0x800996D8;
    static constexpr std::uint32_t code_template = 0x8009922C, code_text = 0x800996DC, code_bytes = 9;
    static constexpr std::uint32_t value_text = 0x800996E8;
    static constexpr std::uint32_t label_text = 0x800C0840;
    static constexpr std::uint32_t title_text = 0x800BFEC0;
    static constexpr std::uint32_t label_format = 0x800996CC, pair_format = 0x80099708;
    static constexpr std::uint32_t language_texts = 0x800BDDBC;  // u16 per language
    static constexpr std::uint32_t value_strings = 0x800BE230;   // u32 string address, 8 apart
    static constexpr std::uint32_t value_index = 0x800C162D;     // byte
    static constexpr std::uint32_t gallery_cursor = 0x800C0941;  // s8, -1 none
    static constexpr std::uint32_t pages = 14;
    static constexpr std::uint32_t title_element = 9, shadow_element = 8, second_title_element = 10;
    static constexpr std::uint32_t last_kind = 25;  // the page's last item, 18 lower when it has a text
};

// The panel's per-frame constants in the overlay's data (floats), its
// colours and the page-8 picture it tints.
struct MenuPanelFrameData {
    static constexpr std::uint32_t pulse = 0x80099768;  // the phase's scale and shift
    static constexpr std::uint32_t red_swing = 0x8009976C, green_swing = 0x80099770, blue_swing = 0x80099774;
    static constexpr std::uint32_t alpha = 0x80099778, alpha_threshold = 0x8009977C;
    static constexpr std::uint32_t slide = 0x80099780, title_ease = 0x80099784, title_slide_step = 0x80099788;
    static constexpr std::uint32_t tint_still = 0x8009978C, tint_divisor = 0x80099790, tint_one = 0x80099794,
                                   tint_scale = 0x80099798;
    static constexpr std::uint32_t tint_thresholds = 0x8009979C;  // 3 floats: red, green, blue
    static constexpr std::uint32_t item_ease = 0x800997A8, item_slide_step = 0x800997AC;
    static constexpr std::uint32_t shadow_cap = 0x800997B0, shadow_still = 0x800997B4, shadow_rate = 0x800997B8;
    static constexpr std::uint32_t cursor_shadow_alpha = 0x800997BC, cursor_shadow_divisor = 0x800997C0,
                                   cursor_shadow_threshold = 0x800997C4;
    static constexpr std::uint32_t title_shadow_alpha = 0x800997C8, title_shadow_threshold = 0x800997CC;
    static constexpr std::uint32_t normal_rgb = 0x800BDC70;  // 3 bytes; the title's is menu_title_rgb
    static constexpr std::uint32_t shadow_rgba = 0x800BDC60;  // 4 bytes
    static constexpr std::uint32_t tinted_picture = 0x800C08F8;  // u32 picture widget of page 8
    static constexpr std::uint32_t picture_still = 0x800C0837;   // byte, 0 while the tint follows the fade
    static constexpr std::uint32_t shadow_element = 8, title_element = 9, title_shadow_element = 10;
    static constexpr std::uint32_t incoming_element = 11, incoming_shadow_element = 12;
};

// The title change's constants (floats).
struct MenuTitleChangeData {
    static constexpr std::uint32_t shadow_y = 0x800997D0, length = 0x800997D4;
    static constexpr std::uint32_t old_alpha = 0x800997D8, old_threshold = 0x800997DC;
    static constexpr std::uint32_t old_shadow_alpha = 0x800997E0, old_shadow_threshold = 0x800997E4;
    static constexpr std::uint32_t new_length = 0x800997E8, new_alpha = 0x800997EC, new_threshold = 0x800997F0;
    static constexpr std::uint32_t new_shadow_length = 0x800997F4, new_shadow_alpha = 0x800997F8,
                                   new_shadow_threshold = 0x800997FC;
    static constexpr std::uint32_t end_shadow_y = 0x80099800;
    static constexpr std::int32_t x = -256, shadow_x = -251;
    static constexpr std::uint32_t end_alpha = 254, end_shadow_alpha = 85;
};

// The page-0 status labels in group 8.
struct MenuStatusLabels {
    static constexpr std::uint32_t first_text = 0x80099428, other_text = 0x8009942C;  // strings
    static constexpr std::uint32_t other_scale = 0x80099430, first_scale = 0x80099434;
    static constexpr std::uint32_t alpha = 0x80099438, second_height = 0x8009943C, alpha_threshold = 0x80099440;
    static constexpr std::uint32_t first_height = 0x80099444, second_alpha = 0x80099448,
                                   second_threshold = 0x8009944C;
    static constexpr std::uint32_t width = 0x80099450;
    static constexpr std::uint32_t first_rgba = 0x800BDC60, second_rgba = 0x800BDC64;
    static constexpr std::uint32_t group = 8;
};

// The front end's byte that keeps the sound-off option shown as on.
inline constexpr std::uint32_t sound_off_option_byte = 0x800C0838;
inline constexpr std::uint32_t sound_off_option_bit = 4;

// The hint line of the main menu and the timed notice: text 212 while the
// progress record's input-off byte is set.
struct MenuHintLine {
    static constexpr std::uint32_t text = 212;
    static constexpr std::uint32_t scale = 0x80099AA8, other_scale = 0x80099AAC;  // floats
    static constexpr std::uint32_t x_base = 0x80099AB0, other_x_base = 0x80099AB4;
    static constexpr std::uint32_t x_shift = 0x80099AB8;
    static constexpr std::uint32_t other_height = 0x80099ABC;  // times the element's y scale
    static constexpr std::uint32_t alpha = 0x80099AC0;         // times the fade
    static constexpr std::uint32_t threshold = 0x80099AC4;     // 2^31 of the conversion
    static constexpr std::uint32_t group = 8, entry = 16, other_group = 9, other_entry = 14;
    static constexpr std::int32_t y = 190;
    static constexpr std::uint32_t layout_flags = 2, layout_width = 512;
};

// What the profile picture slots (FrontendSlot, records/frontend.h) read
// of the overlay's data block.
struct ProfileSlotData {
    static constexpr std::uint32_t one = 0x80099484;          // float, the depth and opacity scales' reset
    static constexpr std::uint32_t fade_top = 0x80099488;     // float, t's upper bound
    static constexpr std::uint32_t threshold = 0x800994A4;    // float, 2^31 of the conversion
    static constexpr std::uint32_t translucent = 0x800994A8;  // float: below it drawn translucent
    static constexpr std::uint32_t alpha = 0x800994AC;        // float, opacity to the alpha byte
    static constexpr std::uint32_t empty_name = 0x8009924C;   // the empty-slot picture's name
    static constexpr std::uint32_t translucent_flags = 0x3;   // the sprite's low draw flags
};

// The profile carousel: its globals in the overlay's data area and what it
// reads of the data block. The slot in front is (3 - rotation) mod 3.
struct ProfileCarousel {
    static constexpr std::uint32_t switched = 0x800C0950;  // byte, 1 once the turn switched the texts
    static constexpr std::uint32_t rotation = 0x800C0951;  // s8, 0..2
    static constexpr std::uint32_t current_slot = 0x800C0952;  // s8, the slot in front
    static constexpr std::uint32_t progress = 0x800C0954;  // float
    static constexpr std::uint32_t speed = 0x800C0958;     // float, 0 at rest
    static constexpr std::uint32_t eased = 0x800C095C;     // float, the texts' opacity of the turn
    static constexpr std::uint32_t palette = 0x800C08FC;   // u32 picture widget whose colours the slots take
    static constexpr std::uint32_t colours_per_slot = 20;
    // Strings of the data block.
    static constexpr std::uint32_t placeholder_name = 0x80099228;  // 4 bytes
    static constexpr std::uint32_t picture_format = 0x80099474;    // one integer
    static constexpr std::uint32_t counts_format = 0x8009951C;     // three integers
    static constexpr std::uint32_t counts_caption = 0x8009953C;
    static constexpr std::uint32_t highest_picture = 15;
    static constexpr std::uint32_t first_title_text = 166;  // + the title number
    // Floats of the data block.
    static constexpr std::uint32_t fill_opacity = 0x8009947C, phase_divisor = 0x80099480;
    static constexpr std::uint32_t turn_end = 0x800994B0, turn_divisor = 0x800994B4;
    static constexpr std::uint32_t ease_half = 0x800994B8, ease_top = 0x800994BC, ease_start = 0x800994C0;
    static constexpr std::uint32_t text_alpha = 0x800994C4, text_threshold = 0x800994C8;
    static constexpr std::uint32_t midpoint = 0x800994CC;
    static constexpr std::uint32_t turn_lead = 0x800994D0, phase_shift = 0x800994D4;
    static constexpr std::uint32_t slot_angle = 0x800994E0, depth_base = 0x800994E4, turn_scale = 0x800994E8;
    static constexpr std::uint32_t x_radius = 0x800994EC, x_centre = 0x800994F0;
    static constexpr std::uint32_t y_radius = 0x800994F4, y_centre = 0x800994F8;
    static constexpr std::uint32_t depth_turn = 0x800994FC, depth_radius = 0x80099500;
    static constexpr std::uint32_t x_depth = 0x80099504, x_depth_divisor = 0x80099508, x_shift = 0x8009950C;
    static constexpr std::uint32_t y_shift = 0x80099510, size_scale = 0x80099514, size_divisor = 0x80099518;
    static constexpr std::uint32_t counts_scale = 0x80099548;
    // Group 8's caption and counts line: elements, places, draw priorities.
    static constexpr std::uint32_t counts_group = 8, caption_element = 1, counts_element = 2, counts_shadow_element = 3;
    static constexpr std::int32_t caption_x = -116, caption_y = -127, counts_x = -124, counts_y = -127;
    static constexpr std::int32_t shadow_x = -123, shadow_y = -125;
    static constexpr std::uint32_t caption_priority = 15, counts_priority = 10, shadow_priority = 12;
};

// main_menu_screen_record: the main menu screen's fades and steps of its
// profile sub-states, shared with the profile erase confirmation.
struct MainMenuScreenRecord {
    static constexpr std::uint32_t address = 0x800BE040;
    static constexpr std::uint32_t profile_timer = 0x00;  // float, the fade of sub-states 7, 8 and 9
    static constexpr std::uint32_t renew_timer = 0x04;    // float, the fade of sub-state 12
    static constexpr std::uint32_t items_back = 0x08;     // byte, 1 once sub-state 9 gave the items back
    static constexpr std::uint32_t renew = 0x09;          // byte, 1: sub-state 9 goes on to 12
    static constexpr std::uint32_t from_item_two = 0x0A;  // byte, 1: sub-state 9 fades from item 2
    static constexpr std::uint32_t renew_step = 0x0B;     // byte, sub-state 12's step
};

// The profile erase confirmation: its state and the data block's floats.
struct ProfileErase {
    static constexpr std::uint32_t phase = 0x800C0720;     // byte: 0 fade out, 1 fade in, 2 the answer
    static constexpr std::uint32_t question = 0x800C0721;  // byte: 0 the first, 1 the second
    static constexpr std::uint32_t timer = 0x800C0724;     // float t
    static constexpr std::uint32_t fade_out_top = 0x8009998C;
    static constexpr std::uint32_t out_alpha = 0x80099994, out_extra_scale = 0x80099998, out_extra_divisor = 0x8009999C;
    static constexpr std::uint32_t question_time = 0x800999A4, second_scale = 0x800999A8;
    static constexpr std::uint32_t fade_in_top = 0x800999AC, in_alpha = 0x800999B0;
    static constexpr std::uint32_t in_extra_scale = 0x800999B8, in_extra_divisor = 0x800999BC;
    static constexpr std::uint32_t end_timer = 0x800999C4;
    static constexpr std::uint32_t erased_name = ProfileCarousel::placeholder_name;  // the erased slot gets it
    static constexpr std::uint32_t row_kind = 13, second_text = 209, title_text = 188;
    static constexpr std::uint32_t answer = 3;      // the item that confirms
    static constexpr std::uint32_t extra_line = 8;  // group 5's entry that follows the cursor item
    static constexpr std::uint32_t asked = 0xFFFF;  // v0 while no answer came
    static constexpr std::uint32_t next_state = 9;
    static constexpr std::uint32_t a_button = 0x8000, start_button = 0x1000, answer_buttons = 0xD000;
    static constexpr std::uint32_t again_sound = 105, again_volume = 100;
    static constexpr std::uint32_t erase_sound = 23, erase_volume = 95;
    static constexpr std::uint32_t refuse_sound = 24, refuse_volume = 100;
};

// The fade of the item lines 2..4 and the profile slots' pictures.
struct MenuLineFade {
    static constexpr std::uint32_t alpha = 0x8009A11C;      // float, times the fade
    static constexpr std::uint32_t threshold = 0x8009A120;  // 2^31 of the conversion
    static constexpr std::uint32_t current_slot = ProfileCarousel::current_slot;
};

// The title colour of the panel and the hint line.
inline constexpr std::uint32_t menu_title_rgb = 0x800BDC6C;  // 3 bytes

// The gallery's entries, 36 bytes each: what the value callback answers.
struct GalleryEntry {
    static constexpr std::uint32_t table = 0x800BDC90;
    static constexpr std::uint32_t shown = 0x800C0940;  // s8, the entry shown
    static constexpr std::uint32_t size = 36;
    static constexpr std::uint32_t title = 0x00;    // u16 text number of the page's title
    static constexpr std::uint32_t title_x = 0x10;  // u16, the title's x shift
    static constexpr std::uint32_t value = 0x14;  // u16
    static constexpr std::uint32_t bound = 0x16;  // s16: numbers below it get the value
    static constexpr std::uint32_t picture_name = 0x04;  // u32 address of the picture's name
    static constexpr std::uint32_t width = 0x08, height = 0x0A;  // u16, the picture's pixels
    static constexpr std::uint32_t x = 0x0C, y = 0x0E;           // s16, its place from the corner
    static constexpr std::uint32_t text = 0x12;                  // u16 text number of its words
    static constexpr std::uint32_t clips = 0x18;                 // u16 clip ids ended by 0xFFFF
    static constexpr std::uint32_t count = 6;
    static constexpr std::uint32_t at(std::int32_t entry) { return table + size * static_cast<std::uint32_t>(entry); }
};

// A request to the extras screen's loader job (heap, freed by the job).
struct LoaderRequest {
    static constexpr std::uint32_t sound_set = 0x14;  // u32
    static constexpr std::uint32_t data_file = 0x18;  // u32
    static constexpr std::uint32_t reply_to = 0x1C;   // s32 job id
};

// The loader job's handler, started by address.
inline constexpr std::uint32_t loader_job_entry = 0x800BC5B8;  // ovl1_func_800BC5B8
// The menu text's value callback, stored by address at the scene set-up.
inline constexpr std::uint32_t value_callback_entry = 0x800BBC5C;  // ovl1_func_800BBC5C

// The front end's light sets: two chained SceneLight records each
// (records/model_mesh.h), the second at +0x58.
struct FrontendLightSet {
    static constexpr std::uint32_t outcome = 0x800BE04C;  // the outcome screen's turning light
    static constexpr std::uint32_t other = 0x800BE104;
    static constexpr std::uint32_t second = 0x58;  // SceneLight
};

// The main menu's sound set-up and background models.
struct MainMenuSound {
    // sound_parameter_record: the AudioEffectParams layout (records/audio.h)
    // that the records at 0x800C07E0 and 0x800C0810 share, 38 bytes.
    static constexpr std::uint32_t effect = 0x800BFE90;
    static constexpr std::uint32_t sound_set = 1;
    static constexpr std::uint32_t data_file = 1;
};

struct MainMenuModels {
    static constexpr std::uint32_t first = 0x800C08DC;   // u32 model instance
    static constexpr std::uint32_t second = 0x800C08F0;  // u32 model instance
    // Names in the overlay's data block.
    static constexpr std::uint32_t first_asset = 0x80099574;
    static constexpr std::uint32_t first_model = 0x80099594;
    static constexpr std::uint32_t second_asset = 0x800995CC;
    static constexpr std::uint32_t second_model = 0x800995E4;
    static constexpr std::uint32_t second_part = 0x800995EC;
    static constexpr std::uint32_t first_flags = 0x01060000;
    static constexpr std::uint32_t second_flags = 0x00060000;
    static constexpr std::uint32_t part_material_flag = 0x00800000;
};

// The emblem model: its instances over the profile slots and on the
// outcome screen, and the named part whose mesh shows the shading texture.
struct EmblemModel {
    static constexpr std::uint32_t instances = 0x800C08E0;  // 3 x u32
    static constexpr std::uint32_t count = 3;
    static constexpr std::uint32_t part = 0x800C1600;       // u32 MeshNameEntry, 0 when not prepared
    static constexpr std::uint32_t asset = 0x800995A0;
    static constexpr std::uint32_t model = 0x800995B8;
    static constexpr std::uint32_t part_name = 0x800995C4;
    static constexpr std::uint32_t part_flags = 0x460008;
    static constexpr std::uint32_t shared_flags = 0x200000;  // three instances
    static constexpr std::uint32_t mesh_cleared = 0x8;
    static constexpr std::uint32_t mesh_set = 0x1000000;
    static constexpr std::uint32_t every_material = 0xFFFF;
    static constexpr std::uint32_t instance(std::uint32_t i) { return instances + 4 * i; }
};

// What the 3D model pieces add to: the front end's view record (its 3D
// chain at +0 and light set at +4, records/math_records.h's view_record),
// the emblems' own chain, the outcome screen's light and the screen time.
struct FrontendScene {
    static constexpr std::uint32_t view = 0x800C0880;
    // The view's picture size and centre after the set-up.
    static constexpr std::uint32_t view_width = 512, view_height = 448, view_centre_x = 256, view_centre_y = 224;
    static constexpr std::uint32_t view_values = 0x80099560;  // 3 floats, the view's +0x20..+0x28
    // The 2D draw lists: pictures and text groups 5 and 8; a second one;
    // text group 11.
    static constexpr std::uint32_t list = 0x800C0868, second_list = 0x800C086C, text_list = 0x800C0870;
    static constexpr std::uint32_t list_size = 64, small_list_size = 8;
    static constexpr std::uint32_t text_field = 0x800C0948;  // u32, group 8's typewriter box
    static constexpr std::uint32_t cleared_word = 0x800C0944;
    static constexpr std::uint32_t texture_slots = 4;
    static constexpr std::uint32_t shading_name = 0x8009954C;   // the shading texture's file
    static constexpr std::uint32_t field_trail = 0x8009956C;    // float, the text field's trail scale
    static constexpr std::uint32_t shading_level = 0x80099570;  // float, the shading textures' highest
    static constexpr std::uint32_t group5_rgb = 0x800BDC60;     // 3 bytes
    static constexpr std::uint32_t group8_rgb = 0x800BDC64;     // 3 bytes
    static constexpr std::uint32_t picture_job_priority = 5;
    static constexpr std::uint32_t emblem_chain = 0x800C0964;  // u32 head, cleared every frame
    static constexpr std::uint32_t screen_time = 0x800C0864;   // float
    static constexpr std::uint32_t part_name_format = 0x800995F4;  // one integer
    static constexpr std::uint32_t draw_depth = 0x41700000;        // 15.0, every piece's z
    static constexpr std::uint32_t first_parts = 5;
    static constexpr std::uint32_t second_parts = 2;               // a pass
};

// The main menu's two header pictures.
struct HeaderPictures {
    static constexpr std::uint32_t title = 0x800C08F4;         // u32 picture widget
    static constexpr std::uint32_t title_shadow = 0x800C0910;  // PictureSprite, a copy of the title's
    static constexpr std::uint32_t insignia = 0x800C0900;      // u32 picture widget
    static constexpr std::uint32_t title_name = 0x80099454;
    static constexpr std::uint32_t insignia_format = 0x8009945C;  // one integer, the rank
    static constexpr std::uint32_t title_scale = 0x80099468;      // float
    static constexpr std::uint32_t shadow_offset = 0x8009946C;    // float
    static constexpr std::uint32_t insignia_x_scale = 0x80099470;  // float
    static constexpr std::uint32_t title_priority = 35, shadow_priority = 37, insignia_priority = 34;
    static constexpr std::uint32_t first_rank_bit = 7, last_rank_bit = 18;
    static constexpr std::uint32_t no_texture = 0xFFFF;
};

// The model pieces' constants in the overlay's data: the emblems over the
// empty slots, the outcome screen's emblem and the two background models.
struct ModelPieceData {
    // Emblems over the empty slots.
    static constexpr std::uint32_t slots_visible = 0x80099690;
    static constexpr std::uint32_t quarter_turn = 0x80099694;  // the X and Z turns, the spin's period
    static constexpr std::uint32_t slot_scale = 0x80099698;
    static constexpr std::uint32_t smallest = 0x8009969C;
    static constexpr std::uint32_t x_offset = 0x800996A0, x_scale = 0x800996A4;
    static constexpr std::uint32_t y_offset = 0x800996A8, y_scale = 0x800996AC, y_shift = 0x800996B0;
    static constexpr std::uint32_t spin_per_depth = 0x800996B4, spin_step = 0x800996B8;
    static constexpr std::uint32_t spin_centre = 0x800996BC;
    static constexpr std::uint32_t spin_span = 0x800996C0;  // double
    static constexpr std::uint32_t spin_correction = 0x800996C8;
    // The outcome screen's emblem.
    static constexpr std::uint32_t outcome_visible = 0x80099648;
    static constexpr std::uint32_t light_period = 0x8009964C;
    static constexpr std::uint32_t k650 = 0x80099650, k654 = 0x80099654, k658 = 0x80099658, k65C = 0x8009965C;
    static constexpr std::uint32_t point_radius = 0x80099660, point_depth = 0x80099664, point_offset = 0x80099668;
    static constexpr std::uint32_t k66C = 0x8009966C, k670 = 0x80099670, k674 = 0x80099674, k678 = 0x80099678;
    static constexpr std::uint32_t k67C = 0x8009967C, k680 = 0x80099680, k684 = 0x80099684, k688 = 0x80099688;
    static constexpr std::uint32_t k68C = 0x8009968C;
    static constexpr std::uint32_t outcome_y = 0xBDCCCCCC;  // bits of the emblem's height
    // The first background model.
    static constexpr std::uint32_t first_visible = 0x8009961C, first_scale = 0x80099620;
    static constexpr std::uint32_t k624 = 0x80099624, k628 = 0x80099628, k62C = 0x8009962C, k630 = 0x80099630;
    static constexpr std::uint32_t k634 = 0x80099634, k638 = 0x80099638, k63C = 0x8009963C, k640 = 0x80099640;
    static constexpr std::uint32_t k644 = 0x80099644;
    // The second background model.
    static constexpr std::uint32_t second_visible = 0x80099600, second_x = 0x80099604, second_y = 0x80099608;
    static constexpr std::uint32_t k60C = 0x8009960C, k610 = 0x80099610, k614 = 0x80099614, k618 = 0x80099618;
    static constexpr std::uint32_t second_lift = 0x3DCCCCCD;   // 0.1
    static constexpr std::uint32_t second_depth = 0x401A826B;  // 2.41421
};

// The shading texture's number, loaded by the scene set-up.
inline constexpr std::uint32_t frontend_shading_texture = 0x800C125C;  // u16

// The two-part label.
struct MainMenuLabel {
    static constexpr std::uint32_t format = 0x80099708;
    static constexpr std::uint32_t fixed_text = 199;
    static constexpr std::uint32_t first_setting_text = 147;  // + the pad layout, 0..3
    static constexpr std::uint32_t settings = 4;
    static constexpr std::uint32_t fixed_first_language = 2;
};

// Constants of the overlay's data block the small routines read.
struct MainMenuImageData {
    static constexpr std::uint32_t wheel_angle = 0x8009A124;        // float, the ring's angle after a reset
    static constexpr std::uint32_t bar_shadow = 0x8009A128;         // float, the shadow's thickness
    static constexpr std::uint32_t bar_scale = 0x8009A12C;          // float
    static constexpr std::uint32_t bar_alpha = 0x8009A130;          // float, times the fade
    static constexpr std::uint32_t bar_threshold = 0x8009A134;      // float, 2^31 of the conversion
    static constexpr std::uint32_t bar_levels = 0x8009A138;         // float, the level that fills the bar
    static constexpr std::uint32_t slot_text_alpha = 0x8009A170;    // float, times the fade
    static constexpr std::uint32_t slot_text_threshold = 0x8009A174;  // float, 2^31 of the conversion
};

// Front-end sounds: id and volume, at pan 64.
struct FrontendSound {
    static constexpr std::uint32_t pan = 64;
    static constexpr std::uint32_t code_refused = 102, code_refused_volume = 110;
    static constexpr std::uint32_t code_taken = 23, code_taken_volume = 95;
};

// The ranking table view's data: its texts, layout blocks, colours, the
// marker widget and the constants of the overlay's data block.
struct RankingTable {
    static constexpr std::uint32_t lines = 0x800C0A50;      // the page's five text-and-title lines
    static constexpr std::uint32_t lines_end = 0x800C1250;  // first byte past them
    static constexpr std::uint32_t marker_widget = 0x800C0904;  // u32 picture widget
    static constexpr std::uint32_t line_tabs = 0x800999C8;  // 6 s16
    static constexpr std::uint32_t column_tabs = 0x800999D4;  // 4 s16: group 8's tab stops, the columns' x
    static constexpr std::uint32_t line_format = 0x800999DC;    // the entry's text, then its title
    static constexpr std::uint32_t line_end_format = 0x800999EC;
    static constexpr std::uint32_t ordinal_format = 0x800999F0;  // the place, then its ordinal text
    static constexpr std::uint32_t score_format = 0x800999F8;
    static constexpr std::uint32_t header_text = 0x80099A00;
    static constexpr std::uint32_t header_rgb = 0x800BDC68, name_rgb = 0x800BDC6C;  // the lines: FrontendScene::group8_rgb
    static constexpr std::uint32_t pulse_rgb = 0x800BDC70;
    static constexpr std::uint32_t marker_rgba = 0x800BDC88;
    // Floats of the data block.
    static constexpr std::uint32_t enter_rate = 0x80099A2C, enter_end = 0x80099A30, enter_brightness = 0x80099A34;
    static constexpr std::uint32_t show_brightness = 0x80099A38, back_time = 0x80099A3C, forward_time = 0x80099A40;
    static constexpr std::uint32_t show_end = 0x80099A44;
    static constexpr std::uint32_t leave_rate = 0x80099A48, leave_end = 0x80099A4C, leave_brightness = 0x80099A50;
    static constexpr std::uint32_t slide_divisor = 0x80099A54, slide_start = 0x80099A58, slide_length = 0x80099A5C;
    static constexpr std::uint32_t pulse_half = 0x80099A60, pulse_floor = 0x80099A64, pulse_wave = 0x80099A6C;
    static constexpr std::uint32_t pulse_period = 0x80099A70, pulse_rows = 0x80099A74, pulse_one = 0x80099A78;
    static constexpr std::uint32_t marker_x_scale = 0x80099A7C, marker_x = 0x80099A80;
    static constexpr std::uint32_t marker_y_scale = 0x80099A84, marker_y = 0x80099A88;
    static constexpr std::uint32_t marker_row = 0x80099A8C, marker_lift = 0x80099A90;
    static constexpr std::uint32_t marker_period = 0x80099A94, marker_swing = 0x80099A98;
    static constexpr std::uint32_t marker_base = 0x80099A9C, marker_divisor = 0x80099AA0;
    // Texts and layout.
    static constexpr std::uint32_t first_title_text = 166, titles = 16;
    static constexpr std::uint32_t first_ordinal_text = 213, ordinal_texts = 4;
    static constexpr std::uint32_t rows = 5, line_group = 11, name_group = 5, header_group = 8;
    static constexpr std::uint32_t back_buttons = 0xA00A00, forward_buttons = 0x500500;
    static constexpr std::uint32_t turn_sound = 122, turn_volume = 60;
    static constexpr std::uint32_t header_priority = 25;
};

// The marker map: fourteen markers (440 bytes each, one heap block), each a
// label, its places and a hand-built model (ModelNode, ModelMesh,
// PrimitiveGroup, two 52-byte MeshPrimitive quads, eight vertices).
struct MarkerMap {
    static constexpr std::uint32_t count = 14, size = 440, block_size = count * size;
    static constexpr std::uint32_t label = 0x00, label_room = 32;
    static constexpr std::uint32_t centre_x = 0x20, centre_y = 0x24;  // floats
    static constexpr std::uint32_t line_x = 0x28, line_y = 0x2C;      // floats: the leader line's end base
    static constexpr std::uint32_t label_x = 0x30, label_y = 0x34;    // floats
    static constexpr std::uint32_t node = 0x38;                       // ModelNode
    static constexpr std::uint32_t mesh = 0x84;                       // ModelMesh
    static constexpr std::uint32_t primitives = 0xE0;                 // PrimitiveGroup
    static constexpr std::uint32_t quads = 0xF0, quad_size = 52, quad_count = 2;
    static constexpr std::uint32_t vertices = 0x158, vertex_count = 8;  // 3 floats each
    static constexpr std::uint32_t quad_colours = 0x24;                 // in a quad: 4 RGBA
    static constexpr std::uint32_t mesh_flags = 0x00060009, quad_kind = 138, quad_layout = 0x0D0C9005;
    static constexpr std::uint32_t alternate = 0x20;  // mesh flag
    static constexpr std::uint32_t at(std::uint32_t block, std::uint32_t k) { return block + size * k; }
    // The game image's tables.
    static constexpr std::uint32_t table = 0x800BDE94, table_entry = 24;  // six floats an entry
    static constexpr std::uint32_t table_label_x = 0x00, table_label_y = 0x04, table_line_x = 0x08,
                                   table_line_y = 0x0C, table_centre_x = 0x10, table_centre_y = 0x14;
    static constexpr std::uint32_t assignments = 0x800BDDCC;  // 4 words: u16 keys by item number
    static constexpr std::uint32_t assignment_count = 4;
    static constexpr std::uint32_t items = 0x800BDDDC;        // u16 item numbers, 0xFFFF ends
    static constexpr std::uint32_t item_texts = 0x800BDE00;   // u16 text numbers by item number
    static constexpr std::uint32_t keys = 0x800BDE24, key_entry = 8, key_marker = 0x02, key_word = 0x04;
    static constexpr std::uint32_t glyph_codes = 0x800C0120, glyph_positions = 0x800C0320, merged_room = 256;
    static constexpr std::uint32_t label_group = 8;
    // Floats of the data block.
    static constexpr std::uint32_t unit_y = 0x8009983C, unit_z = 0x80099840, normal_scale = 0x80099844;
    static constexpr std::uint32_t half_width = 0x80099848, half_height = 0x8009984C;
    static constexpr std::uint32_t label_drop = 0x80099850, label_rise = 0x80099854;
    static constexpr std::uint32_t reach_x = 0x80099858, reach_y = 0x8009985C, aspect_x = 0x80099860;
    static constexpr std::uint32_t offset_x = 0x80099864, offset_y = 0x80099868, label_lift = 0x8009986C;
    static constexpr std::uint32_t shown_from = 0x80099870, faded_at = 0x80099874;
    static constexpr std::uint32_t line_alpha = 0x80099878, line_alpha_scale = 0x8009987C;
    static constexpr std::uint32_t square_alpha = 0x80099884, square_alpha_scale = 0x80099888;
    static constexpr std::uint32_t linked_from = 0x80099890, label_alpha = 0x80099894;
};

// The main menu screen: its mode bits, the globals it keeps besides the
// ones named with the records they belong to, the constants of the data
// block and the sounds of its navigation and items.
struct MainMenuScreen {
    // Mode bits (the low byte of a1).
    static constexpr std::uint32_t timed_stay = 0x1;        // a countdown in sub-state 0 leads back
    static constexpr std::uint32_t leaving = 0x2;           // the next transition ends the screen
    static constexpr std::uint32_t open_on_ranking = 0x4;   // page 4 and sub-state 15 from the start
    static constexpr std::uint32_t open_on_text_sets = 0x8;  // page 9, B ignored
    static constexpr std::uint32_t first_start_mode = 11;    // no menu music
    // Globals.
    static constexpr std::uint32_t keep_background = 0x800C0836;  // byte: a transition loads no picture
    static constexpr std::uint32_t music = 0x800C0860;            // u32 handle of the menu music
    static constexpr std::uint32_t background = 0x800C08F8;       // u32 picture widget shown
    static constexpr std::uint32_t incoming = 0x800C08FC;         // u32 picture widget of a transition
    static constexpr std::uint32_t gallery_widget = 0x800C094C;   // u32 picture widget
    static constexpr std::uint32_t gallery_shown = 0x800C0940;    // s8
    static constexpr std::uint32_t wheel_fade = 0x800C0960;       // float
    static constexpr std::uint32_t wheel = 0x800C0A48;            // u32 CharacterWheel
    static constexpr std::uint32_t ranking_visibility = 0x800C1250, ranking_speed = 0x800C1254;  // floats
    // Floats of the data block.
    static constexpr std::uint32_t stay_time = 0x80099254, idle_time = 0x80099258, one = 0x8009925C;
    static constexpr std::uint32_t time_rate = 0x80099264, fade_rate = 0x80099268;
    static constexpr std::uint32_t red = 0x8009926C, green = 0x80099270, blue = 0x80099274;  // times the fade
    static constexpr std::uint32_t idle_again = 0x800992C0, moved_phase = 0x800992C4, back_wheel_time = 0x800992C8;
    static constexpr std::uint32_t leave_time = 0x8009933C, switched_shadow = 0x80099340, wheel_back_time = 0x80099344;
    static constexpr std::uint32_t idle_after_wipe = 0x8009936C;
    static constexpr std::uint32_t slot_alpha_divisor = 0x80099410;
    static constexpr std::uint32_t title_alpha = 0x80099414, title_shadow_alpha = 0x80099418, insignia_alpha = 0x8009941C;
    static constexpr std::uint32_t marker_half = 0x80099420, marker_shown_above = 0x80099424;
    // Strings of the data block.
    static constexpr std::uint32_t marker_picture = 0x80099208;
    static constexpr std::uint32_t title_background = 0x80099210;    // 6 bytes
    static constexpr std::uint32_t background_format = 0x80099218;   // one number, 1..7
    static constexpr std::uint32_t leaving_background = 0x80099220;  // 6 bytes
    static constexpr std::uint32_t name_bytes = 6;
    static constexpr std::uint32_t string_table_name = 0x80099238;
    static constexpr std::uint32_t backgrounds = 7;
    // The wipe edge's place in the view.
    static constexpr float edge_scale[3] = {0.35664f, 0.14275f, 1.0f};
    static constexpr float edge_place[3] = {-0.00168f, -0.00081f, 2.41421f};
    // Buttons: the console's bits with the stick's.
    static constexpr std::uint32_t sideways = 0xC00300, forward = 0x500500, backward = 0xA00A00;
    static constexpr std::uint32_t b_button = 0x4000, choose = 0x9000;
    // Sounds and volumes, at the centre pan.
    static constexpr std::uint32_t move_sound = 22, move_volume = 127;
    static constexpr std::uint32_t choose_sound = 23, switch_sound = 105, refuse_sound = 24, back_sound = 108;
    static constexpr std::uint32_t wheel_sound = 122, wheel_volume = 60;
    static constexpr std::uint32_t page_volume = 110, done_volume = 95, plain_volume = 100;
    // Music: started on set 1, faded out on leaving; a preview sound's end brings it back.
    static constexpr std::uint32_t music_set = 1, music_key = 1;
    static constexpr std::uint32_t leave_fade = 400, wipe_fade = 500, back_level = 120, back_fade = 500;
    // The picture widgets' sizes and draw priorities.
    static constexpr std::uint32_t picture_priority = 20, marker_priority = 45;
    static constexpr std::int32_t background_x = -256, background_y = -224;
    static constexpr std::uint32_t ranking_page = 4, marker_page = 5, wheel_page = 7, gallery_page = 8, text_set_page = 9;
    static constexpr std::uint32_t code_empty_text = 191, erase_text = 189;
    static constexpr float wheel_code_height = 0.14f, wheel_code_tilt = -2.7f;
    static constexpr float wheel_name_height = 0.65f, wheel_name_tilt = -14.0f;
    // The yes/no question over the panel: the fading lines' alphas in group 5.
    static constexpr std::uint32_t question_dim_element = 10, question_dim_alpha = 85;
    static constexpr std::uint32_t question_bright_element = 9, question_bright_alpha = 254;
    // The sound-level bar: its two labels in group 8, the fades' floats, the
    // preview clip (one of four, ended by 0xFFFF) and the level-1 sounds.
    static constexpr std::uint32_t level_group = 8, level_left_element = 1, level_right_element = 2;
    static constexpr std::uint32_t level_left_text = 205, level_right_text = 206;
    static constexpr std::int32_t level_left_x = -341, level_right_x = -168, level_line_drop = 7;
    static constexpr std::uint32_t level_lift = 0x800993E4, level_open_rate = 0x800993E8, level_open_dim = 0x800993EC;
    static constexpr std::uint32_t level_open_cursor = 0x800993F0, level_open_left = 0x800993F4, level_open_right = 0x800993F8;
    static constexpr std::uint32_t level_close_rate = 0x800993FC, level_close_dim = 0x80099400;
    static constexpr std::uint32_t level_close_cursor = 0x80099404, level_close_left = 0x80099408, level_close_right = 0x8009940C;
    static constexpr std::uint32_t preview_clip = 0x800BDDC8, preview_choices = 0x800BE0FC;  // u16 each
    static constexpr std::uint32_t level_sounds[2] = {10, 25};
    static constexpr std::uint32_t level_volume = 127, preview_volume = 127, level_top = 128;
    static constexpr float preview_pause = 0.7f;
    static constexpr std::uint32_t left = 0x800200, right = 0x400100, up_down = 0x300C00;
    // The profile page after an erase or a reset: the items' fade out and in,
    // the cursor line's, and when the usual items come back.
    static constexpr std::uint32_t reset_half = 0x800993B0, reset_item_alpha = 0x800993B4;
    static constexpr std::uint32_t reset_cursor_scale = 0x800993B8, reset_cursor_divisor = 0x800993BC;
    static constexpr std::uint32_t items_back_below = 0x800993C0, profile_leave_rate = 0x800993C4;
    static constexpr std::uint32_t renew_alpha = 0x800993C8;
    static constexpr std::uint32_t reset_lines = 5, reset_lines_from = 2, cursor_line_element = 8;
    static constexpr std::uint32_t slot_fade_rate = 2, erase_asked = 0xFFFF;
    // The marker map page: the label's turn point, the turns' start and speeds.
    static constexpr std::uint32_t label_turn = 0x80099370, left_start = 0x80099374;
    static constexpr std::uint32_t left_speed = 0x80099378, right_speed = 0x8009937C;
    static constexpr std::uint32_t label_element = 9, layouts = 4, turn_sound = 122, turn_volume = 65;
    static constexpr std::int32_t label_drop = 72;
    // The profile carousel page: a turn's speed, the phase's divisor, the leave time.
    static constexpr std::uint32_t turn_speed = 0x8009939C, phase_divisor = 0x800993A0, profile_leave_time = 0x800993A4;
    static constexpr std::uint32_t turn_locked = 0x9000 | 0xF00 | 0xF00000;
    // Name and code entry on the character wheel.
    static constexpr std::uint32_t name_fade_floor = 0x800993A8, name_slot_alpha = 0x800993AC;
    static constexpr std::uint32_t name_picture = 0x80099244;  // the picture of a slot being named
    static constexpr std::uint32_t name_title_text = 188, name_letters = 3, code_letters = 8;
    static constexpr std::uint32_t letter_sound = 48, letter_volume = 80, unletter_sound = 123, unletter_volume = 127;
    static constexpr std::uint32_t blank_letter = '-';
    static constexpr std::uint32_t code_line_locked = 0xC04300;
    // The ranking table's leaving speed.
    static constexpr std::uint32_t ranking_leave_speed = 0x800993CC;
    // The picture gallery: the fades' alphas, the words' layout, the music's dip.
    static constexpr std::uint32_t gallery_in_alpha = 0x80099394, gallery_out_alpha = 0x80099398;
    static constexpr std::uint32_t keep_second = 0x800C0837;  // byte set with keep_background
    static constexpr std::uint32_t gallery_music_level = 60, gallery_music_fade = 500, gallery_clip_volume = 125;
    static constexpr std::uint32_t gallery_trail = 8;
    static constexpr std::uint32_t back_key = 6, previous_key = 7, next_key = 8;
};

}  // namespace translated::records
