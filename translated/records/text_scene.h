#pragma once
// The scrolling-text scene of the front end: the per-level tables of the
// overlay's data, the two fixed models, the path objects that fly with
// their sounds, the scene's fixed words (view, draw lists, listener, music)
// and the float constants and strings of the image the scene reads. The
// view is a view_record (records/math_records.h), the listener a
// SoundListener (records/sound.h); the text block is a ModelNode whose
// meshes are the text lines, each line a ModelMesh whose geometry is a list
// of glyph quads (records/model_mesh.h).
// address-check: overlay 1
#include <cstdint>

#include "records/model_mesh.h"
#include "records/sound.h"

namespace translated::records {

// The per-level tables of the overlay's data (level 0..3).
struct SceneLevelTables {
    static constexpr std::uint32_t levels = 4;
    static constexpr std::uint32_t text_ids = 0x800BDBB0;     // byte per level: the level's text id
    static constexpr std::uint32_t path_counts = 0x800BDBB4;  // byte per level: path objects, at most 4
    static constexpr std::uint32_t model_names = 0x800BDBB8;  // 4 words per level; word 0 set by the model choice
    static constexpr std::uint32_t asset_names = 0x800BDBF8;  // 4 words per level, up to the first 0
    static constexpr std::uint32_t names_per_level = 4;
    static constexpr std::uint32_t tint_colour = 0x800BDC38;  // bytes red, green, blue, alpha
    static constexpr std::uint32_t emitter_link = 0x800BDC3C;  // stored in every path object's instance +4
    static constexpr std::uint32_t sound_fade = 0x800BDC48;    // float

    static constexpr std::uint32_t text_id(std::uint32_t level) { return text_ids + level; }
    static constexpr std::uint32_t path_count(std::uint32_t level) { return path_counts + level; }
    static constexpr std::uint32_t model_name(std::uint32_t level, std::uint32_t i) {
        return model_names + 16 * level + 4 * i;
    }
    static constexpr std::uint32_t asset_name(std::uint32_t level, std::uint32_t h) {
        return asset_names + 16 * level + 4 * h;
    }
};

// One of the scene's two fixed models (48 bytes).
struct SceneModelSlot {
    static constexpr std::uint32_t name = 0x00;      // u32 string; the node's name from its second character
    static constexpr std::uint32_t instance = 0x04;  // u32 model instance, 0 once released
    static constexpr std::uint32_t node = 0x08;      // u32 scene node
    static constexpr std::uint32_t position = 0x0C;  // 3 floats, from the node
    static constexpr std::uint32_t angles = 0x18;    // 3 floats about X, Y, Z
    static constexpr std::uint32_t scale = 0x24;     // 3 floats
    static constexpr std::uint32_t size = 48;
    static constexpr std::uint32_t first = 0x800BFB60;
    static constexpr std::uint32_t second = 0x800BFB90;
    static constexpr std::uint32_t at(std::uint32_t s) { return first + size * s; }
};

// A model that flies along a named path with its own sound and effect (144 bytes).
struct ScenePathObject {
    static constexpr std::uint32_t instance = 0x00;   // u32 model instance
    static constexpr std::uint32_t phase = 0x04;      // float
    static constexpr std::uint32_t emitter = 0x08;    // 64-byte positional sound emitter
    static constexpr std::uint32_t level = 0x4C;      // byte, the sound's level 0..127
    static constexpr std::uint32_t position = 0x50;   // 3 floats
    static constexpr std::uint32_t angles = 0x5C;     // 3 floats about X, Y, Z
    static constexpr std::uint32_t previous = 0x68;   // 3 floats: last frame's position
    static constexpr std::uint32_t path = 0x74;       // point count, first point, end of the points
    static constexpr std::uint32_t origin = 0x80;     // 3 floats: the named entry's position
    static constexpr std::uint32_t effect = 0x8C;     // u32 effect emitter
    static constexpr std::uint32_t size = 0x90;
    static constexpr std::uint32_t first = 0x800BFBD0;
    static constexpr std::uint32_t most = 4;
    static constexpr std::uint32_t at(std::uint32_t i) { return first + size * i; }
};

// The scene's words in the overlay's data.
struct TextScene {
    static constexpr std::uint32_t listener_matrix = 0x800BFA60;  // 4x3 floats; the translation row at +0x24
    static constexpr std::uint32_t effect_record = 0x800BFA90;    // AudioEffectParams (records/audio.h)
    static constexpr std::uint32_t listener_previous = 0x800BFAC0;  // 3 floats
    static constexpr std::uint32_t listener = 0x800BFAD0;         // SoundListener
    static constexpr std::uint32_t music_handle = 0x800BFB58;     // u32
    static constexpr std::uint32_t glyph_quad_block = 0x800BFBC0;  // u32 heap block of the text's glyph quads
    static constexpr std::uint32_t first_draw_list = 0x800BFE10;  // u32 draw list of the first pass
    static constexpr std::uint32_t second_draw_list = 0x800BFE14;  // u32 draw list of the second pass
    static constexpr std::uint32_t view = 0x800BFE20;             // view_record
    static constexpr std::uint32_t file_block = 0x800BFE7C;       // u32 the scene file's block
    static constexpr std::uint32_t text_page = 3;                 // the text page slot of the glyphs
    static constexpr std::uint32_t draw_list_entries = 8;
};

// The scene routine's variables, a block of its stack frame.
struct TextSceneVariables {
    static constexpr std::uint32_t controller = 0x00;     // byte
    static constexpr std::uint32_t level = 0x01;          // byte 0..3
    static constexpr std::uint32_t state = 0x02;          // byte 0..4
    static constexpr std::uint32_t show_model_1 = 0x03;   // byte: the second fixed model drawn while 1
    static constexpr std::uint32_t done = 0x04;           // byte: a path object passed its path's end
    static constexpr std::uint32_t sound_started = 0x05;  // byte: the fourth state's one sound
    static constexpr std::uint32_t release_count = 0x08;  // u32: frames since show_model_1 was cleared
    static constexpr std::uint32_t text_y = 0x0C;         // floats from here
    static constexpr std::uint32_t fog_range = 0x10;
    static constexpr std::uint32_t fog_near = 0x14;
    static constexpr std::uint32_t state_1_timer = 0x18;
    static constexpr std::uint32_t scroll_speed = 0x1C;
    static constexpr std::uint32_t elapsed = 0x20;
    static constexpr std::uint32_t state_4_timer = 0x24;
    static constexpr std::uint32_t camera_offset = 0x28;
    static constexpr std::uint32_t camera_progress = 0x2C;
    static constexpr std::uint32_t frame_step = 0x30;
    static constexpr std::uint32_t picture = 0x34;        // u32 picture descriptor
    static constexpr std::uint32_t name = 0x38;           // 32 bytes: the picture's file name
    static constexpr std::uint32_t name_room = 32;
    static constexpr std::uint32_t text_block = 0x58;     // ModelNode of the text lines
    static constexpr std::uint32_t eye = text_block + ModelNode::size;  // 3 floats: the effects' eye
    static constexpr std::uint32_t size = eye + 12;
    // The states.
    static constexpr std::uint32_t first_frame = 0, showing = 1, scrolling = 2, camera_move = 3, flight = 4;
    static constexpr std::uint32_t skip_buttons = 0x9000;
    static constexpr std::uint32_t flight_sound = 36, flight_sound_volume = 115, flight_sound_pan = 64;
};

// A line of the laid-out text: a ModelMesh with float vertices whose
// geometry is its glyph quads, and the word that keeps its vertex block
// for freeing.
struct TextLineNode {
    static constexpr std::uint32_t kept_vertices = 0x5C;  // u32, 0 when none
    static constexpr std::uint32_t size = 96;
    static constexpr std::uint32_t cleared = ModelMesh::size;  // bytes cleared on each attempt
    static constexpr std::uint32_t flags_word = 0x00060009;
    static constexpr std::uint32_t vertex_size = 12;  // x, y, z floats
};

// A glyph of the text (56 bytes): a run of one primitive, the textured quad,
// its four texture coordinates and its colour.
struct TextGlyphQuad {
    static constexpr std::uint32_t primitive = PrimitiveGroup::size;  // the MeshPrimitive
    static constexpr std::uint32_t primitive_flags = 0x8E;
    static constexpr std::uint32_t layout_word = 0x0A0C9005;
    static constexpr std::uint32_t indices = primitive + MeshPrimitive::index_list(layout_word);  // 4 u16
    static constexpr std::uint32_t coordinates = primitive + MeshPrimitive::coordinate_list(layout_word);  // 4 x (s, t) u16
    static constexpr std::uint32_t colour = primitive + MeshPrimitive::colour_list(layout_word);  // 4 bytes
    static constexpr std::uint32_t coordinate_full = 0x0FC0;
    static constexpr std::uint32_t size = 56;
};

// The float constants and strings of the image that the scene reads.
struct TextSceneData {
    // Names and formats.
    static constexpr std::uint32_t picture_format = 0x80096FB8;  // the level's picture, by its number
    static constexpr std::uint32_t scene_asset = 0x80096FC4;
    static constexpr std::uint32_t effect_picture = 0x80096FE0;
    static constexpr std::uint32_t scene_file = 0x80097090;
    static constexpr std::uint32_t first_model = 0x80097188;
    static constexpr std::uint32_t second_model = 0x80097194;
    static constexpr std::uint32_t path_format = 0x800971A4;  // a path's entry name, by i mod 3
    // The scene variables' starting values and the scroll speed.
    static constexpr std::uint32_t text_y = 0x80096FF0;
    static constexpr std::uint32_t fog_range = 0x80096FF4;
    static constexpr std::uint32_t fog_near = 0x80096FF8;
    static constexpr std::uint32_t state_1_timer = 0x80096FFC;
    static constexpr std::uint32_t advance_unit = 0x80097000;
    static constexpr std::uint32_t scroll_scale = 0x80097004;
    // The state machine.
    static constexpr std::uint32_t state_1_rate = 0x8009701C;
    static constexpr std::uint32_t state_1_end = 0x80097020;
    static constexpr std::uint32_t state_2_fog_near = 0x80097024;
    static constexpr std::uint32_t state_2_fog_range = 0x80097028;
    static constexpr std::uint32_t text_moves = 0x8009702C;
    static constexpr std::uint32_t state_1_scroll = 0x80097030;
    static constexpr std::uint32_t fog_closes = 0x80097034;
    static constexpr std::uint32_t state_2_scroll = 0x80097038;
    static constexpr std::uint32_t fog_rate = 0x8009703C;
    static constexpr std::uint32_t fog_closed = 0x80097040;
    static constexpr std::uint32_t camera_rate = 0x80097044;
    static constexpr std::uint32_t camera_cap = 0x80097048;
    static constexpr std::uint32_t camera_height = 0x8009704C;
    static constexpr std::uint32_t picture_moves = 0x80097050;
    static constexpr std::uint32_t picture_y = 0x80097054;
    static constexpr std::uint32_t picture_travel = 0x80097058;
    static constexpr std::uint32_t picture_span = 0x8009705C;
    static constexpr std::uint32_t camera_end = 0x80097060;  // compared exactly
    static constexpr std::uint32_t state_4_fog_range = 0x80097064;
    static constexpr std::uint32_t state_4_fog_near = 0x80097068;
    static constexpr std::uint32_t sound_time = 0x8009706C;
    static constexpr std::uint32_t phase_unit = 0x80097070;
    static constexpr std::uint32_t object_scale = 0x80097074;
    static constexpr std::uint32_t phase_done = 0x80097078;
    static constexpr std::uint32_t phase_cap = 0x8009707C;
    static constexpr std::uint32_t path_fifth = 0x80097080;
    static constexpr std::uint32_t object_x = 0x80097084;
    static constexpr std::uint32_t object_y = 0x80097088;
    static constexpr std::uint32_t model_1_scale = 0x8009708C;
    // The view.
    static constexpr std::uint32_t field_of_view = 0x800970A4;
    static constexpr std::uint32_t near_limit = 0x800970A8;
    static constexpr std::uint32_t far_limit = 0x800970AC;
    // The text layout.
    static constexpr std::uint32_t glyph_scale = 0x800970B0;
    static constexpr std::uint32_t wrap_x = 0x800970B4;
    static constexpr std::uint32_t end_width = 0x800970B8;
    static constexpr std::uint32_t centre = 0x800970BC;
    static constexpr std::uint32_t centre_share = 0x800970C0;
    static constexpr std::uint32_t line_width = 0x800970C4;
    static constexpr std::uint32_t least_extra = 0x800970C8;
    static constexpr std::uint32_t margin = 0x800970CC;
    static constexpr std::uint32_t line_advance = 0x800970D0;
    static constexpr std::uint32_t space_width = 0x800970D4;
    static constexpr std::uint32_t open_x_scale = 0x800970D8;
    static constexpr std::uint32_t open_y_scale = 0x800970DC;
    static constexpr std::uint32_t open_x = 0x800970E0;
    static constexpr std::uint32_t close_x_scale = 0x800970E4;
    static constexpr std::uint32_t close_y_scale = 0x800970E8;
    static constexpr std::uint32_t close_x = 0x800970EC;
    static constexpr std::uint32_t corner_offset = 0x800970F0;
    static constexpr std::uint32_t advance_scale = 0x800970F4;
    // The sounds.
    static constexpr std::uint32_t sound_near = 0x800970F8;
    static constexpr std::uint32_t sound_x = 0x80097164;
    static constexpr std::uint32_t sound_t = 0x80097168;
    static constexpr std::uint32_t sound_f = 0x8009716C;
    static constexpr std::uint32_t sound_k = 0x80097170;
    static constexpr std::uint32_t listener_far = 0x80097174;
    static constexpr std::uint32_t listener_near = 0x80097178;
    static constexpr std::uint32_t fade_length = 0x8009717C;
    static constexpr std::uint32_t fade_full = 0x80097180;
    // The models.
    static constexpr std::uint32_t tint_scale = 0x800971B0;
    static constexpr std::uint32_t phase_step = 0x800971B4;
    static constexpr std::uint32_t camera_scale = 0x80097284;

    // The model choice by the progress byte: the asset to load and the model's name.
    struct Choice {
        std::uint32_t asset, model;
    };
    static constexpr Choice choices[] = {
        {0x80096FA8, 0x80096F80}, {0x800971B8, 0x800971C8}, {0x80096F98, 0x80096F78},
        {0x80096F88, 0x80096F70}, {0x800971D0, 0x800971E8}, {0x800971F4, 0x80097208},
        {0x80097210, 0x80097224}, {0x80097230, 0x80097240}, {0x80097244, 0x80097258},
    };
};

}  // namespace translated::records
