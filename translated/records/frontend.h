#pragma once
// The front end's records: the slots the port's diagnostics read, its
// globals and the tables of its overlay's data block.
// address-check: overlay 1
#include <cstdint>

namespace translated::records {

// The front end's three profile picture slots, an array in its overlay's data.
struct FrontendSlot {
    static constexpr std::uint32_t first = 0x800C0970;
    static constexpr std::uint32_t count = 3;
    static constexpr std::uint32_t size = 72;
    static constexpr std::uint32_t widget = 0x00;         // u32 picture widget
    static constexpr std::uint32_t x = 0x04;              // s16, the slot's place on screen
    static constexpr std::uint32_t y = 0x06;              // s16
    static constexpr std::uint32_t depth = 0x08;          // float, the place's depth scale
    static constexpr std::uint32_t profile = 0x0C;        // u32 save_slot_record shown, 0 when not in use
    static constexpr std::uint32_t name = 0x10;           // 4 bytes: three characters and a zero
    static constexpr std::uint32_t name_size = 4;
    static constexpr std::uint32_t title = 0x14;          // byte, the profile's title number
    static constexpr std::uint32_t empty_picture = 0x15;  // byte, 1 while it shows the empty-slot picture
    static constexpr std::uint32_t ready = 0x16;          // byte, 0 while a load is pending
    static constexpr std::uint32_t time = 0x18;           // float fade t, 0 invisible
    static constexpr std::uint32_t opacity = 0x1C;        // float, times t
    static constexpr std::uint32_t id = 0x20;             // byte, the pending load's job id
    static constexpr std::uint32_t picture = 0x21;        // 32 bytes, the picture's name to show
    static constexpr std::uint32_t picture_size = 32;
    static constexpr std::uint32_t state = 0x41;          // byte
    static constexpr std::uint32_t spin = 0x44;           // float, the emblem's angle over an empty slot
    static constexpr std::uint32_t at(std::uint32_t slot) { return first + size * slot; }
    // The states: a load pending, fading out, fading in, idle, asked for another picture.
    static constexpr std::uint32_t loading = 0, fading_out = 1, fading_in = 2, idle = 3, requested = 4;
};

}  // namespace translated::records

namespace translated::records {

// The front end's own globals and the tables of its overlay's data block.
inline constexpr std::uint32_t frontend_state_word = 0x800C1740;    // u16: the screen that runs next
inline constexpr std::uint32_t frontend_display_save = 0x800C1750;  // the caller's display record, 80 bytes
inline constexpr std::uint32_t frontend_display_size = 80;
inline constexpr std::uint32_t frontend_mission_table = 0x800BE814; // bytes: missions the main menu starts
inline constexpr std::uint32_t frontend_archive_name = 0x8009A180;
inline constexpr std::uint32_t frontend_string_table_name = 0x8009A188;
inline constexpr std::uint32_t frontend_list_title_3 = 0x8009A194;
inline constexpr std::uint32_t frontend_list_title_4 = 0x8009A1A8;
inline constexpr std::uint32_t frontend_list_title_5 = 0x8009A1C4;
inline constexpr std::uint32_t frontend_background_job = 6;
inline constexpr std::uint32_t frontend_arena_overlay = 1;

// Front-end states: 0..10 run a screen, 11 and 12 leave.
inline constexpr std::uint32_t frontend_leave_chosen = 11;
inline constexpr std::uint32_t frontend_leave = 12;

// One entry per front-end state, read into the screen display record.
struct FrontendDisplayEntry {
    static constexpr std::uint32_t table = 0x800BE6C0;
    static constexpr std::uint32_t size = 26;
    static constexpr std::uint32_t width = 0x00;          // u16
    static constexpr std::uint32_t height = 0x02;         // u16
    static constexpr std::uint32_t top_margin = 0x04;     // u16
    static constexpr std::uint32_t bottom_margin = 0x06;  // u16
    static constexpr std::uint32_t audio_channels = 0x08; // byte
    static constexpr std::uint32_t audio_arg2 = 0x09;     // byte
    static constexpr std::uint32_t audio_arg3 = 0x0A;     // byte
    static constexpr std::uint32_t audio_settings = 0x0C; // u16
    static constexpr std::uint32_t audio_arg4 = 0x0E;     // u16
    static constexpr std::uint32_t size_d_kib = 0x10;     // u16
    static constexpr std::uint32_t size_c_kib = 0x12;     // u16
    static constexpr std::uint32_t size_e_kib = 0x14;     // u16, doubled with the expanded memory
    static constexpr std::uint32_t flags = 0x16;          // u16
    static constexpr std::uint32_t frame_interval = 0x18; // byte
    static constexpr std::uint32_t at(std::uint32_t state) { return table + size * state; }
};

// The frame step's limits in the overlay's data block.
struct FrameStepLimits {
    static constexpr std::uint32_t rounding_fraction = 0x8009A2C4;  // float, of a period
    static constexpr std::uint32_t lower = 0x8009A2C8;              // float
    static constexpr std::uint32_t upper = 0x8009A2CC;              // float
};

// The text list screen's view and word tables.
struct FrontendTextList {
    static constexpr std::uint32_t view = 0x800BE81C;
    static constexpr std::uint32_t matrix = 0x800BE848;
    static constexpr std::uint32_t kind4_strings = 0x8009A22C;  // 8 words, the first 4 shown
    static constexpr std::uint32_t kind4_table_words = 8;
    static constexpr std::uint32_t kind5_strings = 0x8009A264;  // 3 words
    static constexpr std::uint32_t most_entries = 19;
};

// Results of the widget screens' frames.
inline constexpr std::uint32_t widget_running = 0xFFFFFF;
inline constexpr std::uint32_t widget_cancelled = 0xFFFFFE;

}  // namespace translated::records
