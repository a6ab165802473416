#pragma once
// Records of the front end's text: the table of the twelve font records,
// each font's static description and run-time state with its twenty text
// elements, the 48-byte text element, the six inline pictures, the layout
// options every layout reads, the cross-fading pairs and the typewriter
// box with its cursor.
#include <cstdint>

namespace translated::records {

// menu_element_table: word i is the address of font i's record.
struct MenuElementTable {
    static constexpr std::uint32_t address = 0x80094FF0;
    static constexpr std::uint32_t fonts = 12;
    static constexpr std::uint32_t at(std::uint32_t font) { return address + 4 * font; }
};

// menu_font_record. +0x00..+0x1F come with the game data and are only read.
struct MenuFontRecord {
    // The static description.
    static constexpr std::uint32_t glyph_count = 0x00;     // u16 N
    static constexpr std::uint32_t cell_width = 0x02;      // u16 W, every glyph's advance when fixed-width
    static constexpr std::uint32_t stored_rows = 0x04;     // u16 rows per glyph in the image files
    static constexpr std::uint32_t glyph_height = 0x06;    // u16
    static constexpr std::uint32_t letter_spacing = 0x08;  // s16
    static constexpr std::uint32_t line_spacing = 0x0A;    // u16
    static constexpr std::uint32_t codes = 0x0C;           // u32 address of N character codes
    static constexpr std::uint32_t base_name = 0x10;       // u32 address of the image files' base name
    static constexpr std::uint32_t fixed_width = 0x14;     // u8
    static constexpr std::uint32_t advances = 0x18;        // u32 address of N advance bytes
    static constexpr std::uint32_t space_adjust = 0x1C;    // s8
    static constexpr std::uint32_t image_files = 0x1D;     // u8, 1..8
    static constexpr std::uint32_t has_a = 0x1E;           // u8: register the "A" variant
    static constexpr std::uint32_t has_s = 0x1F;           // u8: register the "S" variant
    static constexpr std::uint32_t description_size = 0x20;
    // Run-time state.
    static constexpr std::uint32_t char_map = 0x20;        // u32 address of 256 glyph indexes, 0xFF none
    static constexpr std::uint32_t handles_a = 0x24;       // u32 address of N u16, 0xFFFF unregistered
    static constexpr std::uint32_t handles_s = 0x28;       // u32 address of N u16
    static constexpr std::uint32_t element_count = 0x2C;   // u16, at most 20
    static constexpr std::uint32_t in_use = 0x30;          // u32, bit i: element i laid out
    static constexpr std::uint32_t elements = 0x34;        // 20 u32 element addresses, 0 none
    static constexpr std::uint32_t variants = 0x84;        // 20 u8: 1 the element holds "S" handles
    static constexpr std::uint32_t origins = 0x98;         // 20 x (s16 x, s16 y)
    static constexpr std::uint32_t capacity = 0xE8;        // u16 glyphs per element
    static constexpr std::uint32_t positions = 0xEC;       // u32 address of the shared position area
    static constexpr std::uint32_t handles = 0xF0;         // u32 address of the shared handle area
    static constexpr std::uint32_t draw_list = 0xF4;       // u32, 0 none
    static constexpr std::uint32_t key_letter = 0xF8;      // u8 first character of the texture keys
    static constexpr std::uint32_t tab_stops = 0xFC;       // u32 address of s16 x positions, 0 none
    static constexpr std::uint32_t tab_count = 0x100;      // u16
    static constexpr std::uint32_t layout_variant = 0x102; // u8: new layouts take "S" handles
    static constexpr std::uint32_t size = 0x104;
    static constexpr std::uint32_t element_slots = 20;
    static constexpr std::uint32_t no_handle = 0xFFFF;
    static constexpr std::uint32_t no_glyph = 0xFF;  // a character map's entry for a code without a glyph
    static constexpr std::uint32_t first_key_letter = 'A';
};

// menu_text_element: 48 bytes, on the heap or at the start of a
// typewriter box or its cursor block.
struct MenuTextElement {
    static constexpr std::uint32_t next = 0x00;         // u32: links of a screen layer that draws it
    static constexpr std::uint32_t previous = 0x04;     // u32
    static constexpr std::uint32_t glyph_count = 0x08;  // u16
    static constexpr std::uint32_t created = 0x0A;      // u16
    static constexpr std::uint32_t handles = 0x0C;      // u32 address of u16 texture handles
    static constexpr std::uint32_t positions = 0x10;    // u32 address of (s16 x, s16 y) offsets
    static constexpr std::uint32_t flags = 0x14;        // u32
    static constexpr std::uint32_t x = 0x18;            // f32
    static constexpr std::uint32_t y = 0x1C;            // f32
    static constexpr std::uint32_t scale_x = 0x24;      // f32
    static constexpr std::uint32_t scale_y = 0x28;      // f32
    static constexpr std::uint32_t red = 0x2C;          // u8
    static constexpr std::uint32_t green = 0x2D;
    static constexpr std::uint32_t blue = 0x2E;
    static constexpr std::uint32_t alpha = 0x2F;
    static constexpr std::uint32_t size = 48;
    static constexpr std::uint32_t blended = 0x01;  // flags bit: drawn with the "A" textures
};

// Text codes 1..6 stand for picture code - 1.
struct MenuPictures {
    static constexpr std::uint32_t handles_s = 0x8012B540;  // menu_picture_handles_s, six u16
    static constexpr std::uint32_t handles_a = 0x8012B550;  // menu_picture_handles_a, six u16
    static constexpr std::uint32_t advance = 0x80094168;    // menu_picture_advance, six s8 (game data)
    static constexpr std::uint32_t offsets = 0x80094170;    // menu_picture_offsets, six (s16 dx, s16 dy)
    static constexpr std::uint32_t count = 6;
    static constexpr std::uint32_t first_code = 1;
};

// The layout options every layout reads.
struct MenuLayout {
    static constexpr std::uint32_t flags = 0x8012B530;            // menu_layout_flags, u8
    static constexpr std::uint32_t align_width = 0x8012B532;      // menu_align_width, u16
    static constexpr std::uint32_t wrap_limit = 0x8012B534;       // menu_wrap_limit, s16
    static constexpr std::uint32_t indent_callback = 0x8012B538;  // menu_line_indent_callback, u32 vram
    // flags
    static constexpr std::uint32_t plain = 0x01;  // what the reset leaves
    static constexpr std::uint32_t centre = 0x02;
    static constexpr std::uint32_t wrap = 0x04;
    static constexpr std::uint32_t indent = 0x08;
    static constexpr std::uint32_t right = 0x10;
    static constexpr std::uint32_t reset_width = 320;
    static constexpr std::uint32_t reset_wrap = 320;
};

// The game data the loaders build their texture records and file names
// from: the two templates (a 36-byte texture descriptor, a 52-byte source
// header), the key buffer the picture loader names, the format strings of
// the level suffix, the glyph file name and the picture file name, the
// pictures' base names and the scale new elements start with.
struct MenuTextLoading {
    static constexpr std::uint32_t descriptor_template = 0x80034C0C;  // 36 bytes
    static constexpr std::uint32_t key_buffer = 0x80034C30;           // 3 key characters
    static constexpr std::uint32_t header_template = 0x80034C34;      // 52 bytes
    static constexpr std::uint32_t level_suffix_format = 0x80034C68;  // of the level number
    static constexpr std::uint32_t file_name_format = 0x80034C70;     // of the base name and the suffix
    static constexpr std::uint32_t initial_scale = 0x80034C7C;        // float
    static constexpr std::uint32_t picture_name_format = 0x80034C80;  // of a picture's name
    static constexpr std::uint32_t picture_names = 0x80094150;        // six u32 name addresses
    static constexpr std::uint32_t name_size = 64;                    // the frame buffer a name is formatted into
    static constexpr std::uint32_t most_levels = 8;
    static constexpr std::uint32_t file_header = 12;  // image files: +4 u16 width, +6 u16 height, +8..+10 format bytes
    static constexpr std::uint32_t file_width = 4;
    static constexpr std::uint32_t file_height = 6;
    static constexpr std::uint32_t file_format = 8;
    // Registration flags.
    static constexpr std::uint32_t glyph_solid = 0x4004;
    static constexpr std::uint32_t glyph_blended = 0x2004;
    static constexpr std::uint32_t picture_blended = 0x8002;
    static constexpr std::uint32_t picture_solid = 0x4002;
    static constexpr std::uint32_t picture_bytes_per_texel = 2;  // the pictures' 16-bit texels
    static constexpr std::uint32_t picture_key_letter = 'X';
    // What a new element starts with.
    static constexpr std::uint32_t element_flags = 0x12;
};

// The game data the scaling of an element reads: the fraction of its box
// that stays in place, and the scale at which the text is where it was laid
// out.
struct MenuScaling {
    static constexpr std::uint32_t anchor = 0x80034C8C;  // float k1
    static constexpr std::uint32_t unit = 0x80034C90;    // float k2
};

// menu_typewriter_box, 1112 bytes from the game heap, cleared when made: a
// text element of a font revealed glyph by glyph, the trail (its own text
// element, the box's first 48 bytes) copying the newest glyphs, and a
// cursor block.
struct MenuTypewriterBox {
    static constexpr std::uint32_t trail = 0x000;          // menu_text_element
    static constexpr std::uint32_t timer = 0x30;           // f32 step timer
    static constexpr std::uint32_t shrink_timer = 0x34;    // f32
    static constexpr std::uint32_t trail_scale = 0x38;     // f32
    static constexpr std::uint32_t font = 0x3C;            // u8
    static constexpr std::uint32_t element = 0x3D;         // u8 the text element's slot in the font
    static constexpr std::uint32_t revealed = 0x3E;        // u16 glyphs shown
    static constexpr std::uint32_t x = 0x40;               // s16
    static constexpr std::uint32_t y = 0x42;               // s16
    static constexpr std::uint32_t glyphs = 0x44;          // u16 glyphs of the current text
    static constexpr std::uint32_t rate = 0x46;            // u8 glyphs per time unit
    static constexpr std::uint32_t trail_length = 0x47;    // u8 glyphs
    static constexpr std::uint32_t trail_alpha = 0x48;     // u8
    static constexpr std::uint32_t trail_offsets = 0x4A;   // 256 x (s16 x, s16 y)
    static constexpr std::uint32_t cursor = 0x44C;         // u32 address of the cursor block
    static constexpr std::uint32_t draw_list = 0x450;      // u32, the font's draw list
    static constexpr std::uint32_t scrolling_out = 0x454;  // u8
    static constexpr std::uint32_t reported = 0x455;       // u8: the whole text's being out was reported
    static constexpr std::uint32_t revealing = 0x456;      // u8
    static constexpr std::uint32_t size = 0x458;
    static constexpr std::uint32_t trail_room = 256;       // offsets the trail has room for
    static constexpr std::uint32_t priority = 10;          // of the trail and the cursor in the draw list
    // What one step reports.
    static constexpr std::uint32_t nothing = 0;
    static constexpr std::uint32_t reveal_begun = 1;
    static constexpr std::uint32_t all_out = 2;
    static constexpr std::uint32_t scroll_begun = 3;
    static constexpr std::uint32_t line_gone = 4;
    static constexpr std::uint32_t scroll_done = 5;
};

// The typewriter box's cursor: a text element of one glyph, a solid block
// the size of the font's glyph cell, followed by its texture handle.
struct MenuCursorBlock {
    static constexpr std::uint32_t element = 0x00;  // menu_text_element
    static constexpr std::uint32_t handle = 0x30;   // u16
    static constexpr std::uint32_t size = 52;
    static constexpr std::uint32_t flags = 0x03;
    static constexpr std::uint32_t texel = 0xFF;    // every texel of the block
};

// The typewriter box's game data: the scroll step period, the trail's
// geometry and shrink period, the colour multipliers of the trail and the
// cursor with the limit over which each gives 255, the trail's initial
// scale, the string a new box shows, and the cursor texture's two record
// templates and scale.
struct MenuTypewriterData {
    static constexpr std::uint32_t initial_text = 0x80034CB4;    // the string itself
    static constexpr std::uint32_t initial_scale = 0x80034CB8;   // float
    static constexpr std::uint32_t scroll_period = 0x80034CBC;   // float k7
    static constexpr std::uint32_t trail_shift = 0x80034CC4;     // float k8
    static constexpr std::uint32_t trail_offset = 0x80034CC8;    // float k9
    static constexpr std::uint32_t trail_colour = 0x80034CCC;    // c1, its limit, c2 at +12, c3 at +24
    static constexpr std::uint32_t cursor_colour = 0x80034CF0;   // c4, its limit, c5 at +12, c6 at +24
    static constexpr std::uint32_t colour_stride = 12;           // red, green, blue multipliers
    static constexpr std::uint32_t limit = 4;                    // a multiplier's limit follows it
    static constexpr std::uint32_t shrink_period = 0x80034D14;   // float k10
    static constexpr std::uint32_t cursor_descriptor = 0x80034D18;  // 36 bytes
    static constexpr std::uint32_t cursor_header = 0x80034D44;      // 52 bytes
    static constexpr std::uint32_t cursor_scale = 0x80034D78;       // float
};

// menu_text_fader, 24 bytes from the game heap: one string shown in the
// neighbouring elements i and i + 1 of a font, cross-fading between them.
struct MenuTextFader {
    static constexpr std::uint32_t newest = 0x00;     // u8: 0 element i holds the newest string, 1 element i + 1
    static constexpr std::uint32_t direction = 0x01;  // s8: 0 still, 1 toward i + 1, -1 toward i
    static constexpr std::uint32_t level = 0x04;      // f32: 0 shows element i only
    static constexpr std::uint32_t font = 0x08;       // u8
    static constexpr std::uint32_t element = 0x09;    // u8 i
    static constexpr std::uint32_t x = 0x0A;          // s16
    static constexpr std::uint32_t y = 0x0C;          // s16
    static constexpr std::uint32_t speed = 0x0E;      // u8
    static constexpr std::uint32_t string = 0x10;     // u32 address of the newest string
    static constexpr std::uint32_t draw_list = 0x14;  // u32, the font's
    static constexpr std::uint32_t size = 24;
};

// The fade's game data.
struct MenuFadeData {
    static constexpr std::uint32_t complete = 0x80034C94;  // float k5: the level a completed rising fade takes
    static constexpr std::uint32_t falls_at = 0x80034C98;  // float k6: at this level a new fade falls
    static constexpr std::uint32_t rate = 0x80034C9C;      // float k0
    static constexpr std::uint32_t stop = 0x80034CA0;      // float k1: above it the fade stops
    static constexpr std::uint32_t clamp = 0x80034CA4;     // float k2: the highest level kept
    static constexpr std::uint32_t full = 0x80034CA8;      // float k3: element i's alpha at level 0
};

// The byte record some front-end screens name an element by: a base, the
// font and an offset.
struct MenuElementRef {
    static constexpr std::uint32_t base = 0x00;    // u8
    static constexpr std::uint32_t font = 0x08;    // u8
    static constexpr std::uint32_t offset = 0x09;  // u8
    static constexpr std::uint32_t size = 0x0A;
};

}  // namespace translated::records
