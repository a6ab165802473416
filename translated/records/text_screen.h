#pragma once
// The front end's text screen (the marked-up pages and the two-column
// scroller shown after the ending) and its timed notice (the lines before
// the first main menu): the text record, the globals and the constants of
// the overlay's data block they read. The view record, the draw lists and
// the turning angle are the front-end scene's (records/main_menu.h).
// address-check: overlay 1
#include <cstdint>

#include "records/main_menu.h"

namespace translated::records {

// The text record, 100 bytes from the game heap, cleared when made.
struct TextPageRecord {
    static constexpr std::uint32_t read = 0x00;       // u32 address of the next character to read
    static constexpr std::uint32_t start = 0x04;      // u32 the text's beginning: reading starts over there
    static constexpr std::uint32_t hold = 0x08;       // float, the page's hold timer
    static constexpr std::uint32_t level = 0x0C;      // float, the page's fade level
    static constexpr std::uint32_t mask = 0x10;       // u32, bit i: element i of the text group in use
    static constexpr std::uint32_t state = 0x14;      // byte, the page state
    static constexpr std::uint32_t mode = 0x15;       // byte, from the page's '#m'
    static constexpr std::uint32_t buffers = 0x18;    // 16 u32 heap blocks while a scroll page runs
    static constexpr std::uint32_t scroll = 0x58;     // float, the scroll position
    static constexpr std::uint32_t speed = 0x5C;      // float, the scroll speed
    static constexpr std::uint32_t last_page = 0x60;  // byte, set by '#q'
    static constexpr std::uint32_t size = 100;

    static constexpr std::uint32_t buffer(std::uint32_t i) { return buffers + 4 * i; }
    static constexpr std::uint32_t buffer_count = 16;
    // Buffers 0 and 1 hold the left and right columns, 2..15 the headings.
    static constexpr std::uint32_t column_size = 4096, heading_size = 128;
    static constexpr std::uint32_t first_heading = 2;

    // The page states.
    static constexpr std::uint32_t reading = 0, fading_in = 1, holding = 2, fading_out = 3, scrolling = 4;
    static constexpr std::uint32_t scroll_mode = 1;
};

// What the text record and its pages read of the overlay's data block, and
// the text group they lay out in.
struct TextPageData {
    static constexpr std::uint32_t text = 0x800BDC50;      // u32 address of the text
    static constexpr std::uint32_t colour = CharacterWheel::front_top;  // 3 bytes, every element's
    static constexpr std::uint32_t group = 9;
    static constexpr std::uint32_t elements = 18, glyphs = 4096, priority = 20;
    static constexpr std::uint32_t lines = 16;  // elements a page can use
    // Floats of the page states.
    static constexpr std::uint32_t fade_in_rate = 0x80099CE4;
    static constexpr std::uint32_t level_top = 0x80099CE8;
    static constexpr std::uint32_t hold_time = 0x80099CEC;
    static constexpr std::uint32_t fade_out_rate = 0x80099CF0;
    static constexpr std::uint32_t scroll_fade_period = 0x80099CF4;
    static constexpr std::uint32_t scroll_level_top = 0x80099CF8;
    static constexpr std::uint32_t alpha = 0x80099CFC;        // times level and brightness
    static constexpr std::uint32_t style_sizes = 0x80099D04;  // 16 floats
    static constexpr std::uint32_t styles = 16;
    // Floats of the page layout.
    static constexpr std::uint32_t line_x = 0x80099E8C;
    static constexpr std::uint32_t two_first_x = 0x80099E90;     // column 1 of two
    static constexpr std::uint32_t two_second_shift = 0x80099E94;  // column 2 of two
    static constexpr std::uint32_t three_first_shift = 0x80099E98;  // column 1 of three, leftwards
    static constexpr std::uint32_t three_third_shift = 0x80099E9C;  // column 3 of three
    static constexpr std::uint32_t line_gap = 0x80099EA0;
    static constexpr std::uint32_t pause_scale = 0x80099EA4;  // '#p': times its digit and the line height
    static constexpr std::uint32_t centring_top = 0x80099EB4;
    static constexpr std::uint32_t centring_share = 0x80099EB8;
    // Floats of the scroll page.
    static constexpr std::uint32_t scroll_offset = 0x80099EBC;
    static constexpr std::uint32_t row_scale = 0x80099EC0;  // times the group's line advance
    static constexpr std::uint32_t band_top = 0x80099EC4, band_bottom = 0x80099EC8;
    static constexpr std::uint32_t skip_limit = 0x80099ECC;  // above the band: the scan ends past it
    static constexpr std::uint32_t column_scale = 0x80099ED0;
    static constexpr std::uint32_t scroll_rate = 0x80099ED4;
    static constexpr std::uint32_t scroll_speed = 0x8009A144;
    static constexpr std::int32_t left_x = -7, right_x = 7, heading_x = -320;
    static constexpr float heading_size = 0.6f;
    // The layout modes: centred, left and right aligned, over 640.
    static constexpr std::uint32_t centred = 2, left = 1, right = 16, width = 640;
    static constexpr std::uint32_t line_capacity = 256;  // the interpreter's line buffer, its zero included
};

// The text screen's globals, names and constants.
struct TextScreen {
    static constexpr std::uint32_t sound = 0x800C07E0;   // the sound parameter record (AudioEffectParams)
    static constexpr std::uint32_t music = MainMenuScreen::music;  // u32 music handle
    static constexpr std::uint32_t backdrop = MenuPanelFrameData::tinted_picture;  // u32 picture widget
    static constexpr std::uint32_t curtain = 0x800C1620;    // u32 the black picture's element record
    static constexpr std::uint32_t text_done = 0x800C162C;  // byte, 1 once the last page was held
    static constexpr std::uint32_t backdrop_name = 0x80099C9C;
    static constexpr std::uint32_t curtain_name = 0x80099BDC;
    static constexpr std::uint32_t level_start = 0x80099CA4;      // float, curtain and text levels at first
    static constexpr std::uint32_t curtain_scale = 0x80099CA8;    // float
    static constexpr std::uint32_t angle_rate = 0x80099CAC;       // float
    static constexpr std::uint32_t music_delay = 0x80099CB0;      // float
    static constexpr std::uint32_t curtain_rate = 0x80099CB4;     // float
    static constexpr std::uint32_t curtain_still = 0x80099CB8;    // float: at or below it not rescaled
    static constexpr std::uint32_t curtain_offset = 0x80099CBC;   // float, times the scale
    static constexpr std::uint32_t curtain_shown = 0x80099CC0;    // float: above it enabled
    static constexpr std::uint32_t view_values = 0x80099CC4;      // 3 floats, the view's +0x20..+0x28
    static constexpr std::uint32_t view_width = 640, view_height = 300;  // centred
    static constexpr std::uint32_t front_size = 64, back_size = 8;
    static constexpr std::uint32_t backdrop_priority = 10, curtain_priority = 15;
    static constexpr std::int32_t backdrop_x = -320, backdrop_y = -150;
    static constexpr std::uint32_t curtain_flags = 0x02400003;
    static constexpr std::uint32_t sound_bank = 32, music_file = 94;
    static constexpr std::uint32_t picture_job_priority = 5;
    static constexpr std::uint32_t music_fade = 400;
};

// The timed notice's line tables, constants and model names.
struct TimedNotice {
    static constexpr std::uint32_t lines = 0x800BE1BC;  // 14 u32 text addresses; the PAL table follows
    static constexpr std::uint32_t pal_lines = lines + 56;
    static constexpr std::uint32_t line_count = 14, standard_lines = 13;
    static constexpr std::uint32_t sizes = 0x80099F64;   // 14 floats
    static constexpr std::uint32_t base_y = 0x80099F9C;  // 15 s16
    static constexpr std::uint32_t colour = FrontendScene::group8_rgb;  // 3 bytes, most lines'
    static constexpr std::uint32_t other_colour = 0x800BDC8C;           // 3 bytes, lines 8 and 12
    static constexpr std::uint32_t offset = 92, expanded_offset = 152;
    static constexpr std::int32_t line_x = -320, line8_x = -418, line12_x = -339;
    static constexpr std::uint32_t group = 9, elements = 15, glyphs = 148, priority = 20, list_size = 16;
    static constexpr std::uint32_t view_width = 640, view_height = 480;  // centred
    static constexpr std::uint32_t view_values = 0x80099F58;  // 3 floats
    static constexpr std::uint32_t model_asset = 0x80099EE8, model_name = 0x80099F00;
    static constexpr std::uint32_t model_flags = 0x30800000;
    static constexpr std::uint32_t video_mode = 17;
    // Floats.
    static constexpr std::uint32_t amplitude = 0x80099F08;
    static constexpr std::uint32_t display_time = 0x80099F0C, expanded_display_time = 0x80099F10;
    static constexpr std::uint32_t level_top = 0x80099F18, alpha_in = 0x80099F1C, level_held = 0x80099F20,
                                   alpha_out = 0x80099F24;
    static constexpr std::uint32_t swing_rate = 0x80099F28, swing_scale = 0x80099F2C, swing_base = 0x80099F30;
    static constexpr std::uint32_t grow_from = 0x80099F34, grow_to = 0x80099F38, grow_scale = 0x80099F3C,
                                   grow_base = 0x80099F40;
    static constexpr std::uint32_t model_scale = 0x80099F44, model_shown = 0x80099F48;
    static constexpr std::uint32_t turn_rate = 0x80099F4C, turn_scale = 0x80099F50, turn_base = 0x80099F54;
};

}  // namespace translated::records
