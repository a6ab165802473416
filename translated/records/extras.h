#pragma once
// The front end's extras screen (state 10): its music list and the
// file-to-bank pairs of the music player, the loader job's id, the model
// gallery's table and record, the fixed records the gallery draws through,
// and the constants of the overlay's data block they read. The panel, the
// view, the draw lists, the turning angle, the music handle and the curtain
// are the front end's (records/main_menu.h, records/text_screen.h).
// address-check: overlay 1
#include <cstdint>

#include "records/camera.h"
#include "records/game_progress.h"
#include "records/main_menu.h"
#include "records/model_mesh.h"
#include "records/text_screen.h"

namespace translated::records {

// The music list, 8 bytes an entry: an empty name ends it, and so does the
// pair table that follows it in the overlay's data.
struct MusicEntry {
    static constexpr std::uint32_t table = MenuPageData::value_strings;  // 0x800BE230
    static constexpr std::uint32_t end = 0x800BE420;  // the pair table: no entry reaches it
    static constexpr std::uint32_t size = 8;
    static constexpr std::uint32_t count = (end - table) / size;
    static constexpr std::uint32_t name = 0x0;  // u32 address of the piece's name
    static constexpr std::uint32_t file = 0x4;  // u32 the piece's music file number
    static constexpr std::uint32_t at(std::uint32_t i) { return table + size * i; }
};

// The music file number to sound-bank id pairs.
struct MusicBankPair {
    static constexpr std::uint32_t table = MusicEntry::end;
    static constexpr std::uint32_t count = 94;
    static constexpr std::uint32_t size = 4;
    static constexpr std::uint32_t file = 0x0;  // s16
    static constexpr std::uint32_t bank = 0x2;  // s16
    static constexpr std::uint32_t at(std::uint32_t i) { return table + size * i; }
};

// The model gallery's table, 18 entries of 16 bytes.
struct GalleryModel {
    static constexpr std::uint32_t table = 0x800BE598;
    static constexpr std::uint32_t count = 18;
    static constexpr std::uint32_t size = 16;
    static constexpr std::uint32_t file_name = 0x0;   // u32 address of the model file's name
    static constexpr std::uint32_t model_name = 0x4;  // u32 address of the instance's name
    static constexpr std::uint32_t scale = 0x8;       // float, the model's size
    static constexpr std::uint32_t height = 0xC;      // float, its height offset
    static constexpr std::uint32_t at(std::uint32_t i) { return table + size * i; }
};

// The gallery record, 80 bytes from the game heap, cleared when made.
struct GalleryRecord {
    static constexpr std::uint32_t state = 0x00;       // byte
    static constexpr std::uint32_t index = 0x01;       // byte, the current table entry 0..17
    static constexpr std::uint32_t shown_time = 0x04;  // float
    static constexpr std::uint32_t level = 0x08;       // float, the size level
    static constexpr std::uint32_t angle = 0x0C;       // float, the model's turn
    static constexpr std::uint32_t instance = 0x10;    // u32 ModelInstance, 0 = none
    static constexpr std::uint32_t companion = 0x14;   // u32 ModelEffectRecord, 0 = none
    static constexpr std::uint32_t lights = 0x18;      // the instance's glow-light node; first byte 255 = none
    static constexpr std::uint32_t size = 80;
    static constexpr std::uint32_t growing = 0, shown = 1, shrinking = 2;
    static constexpr std::uint32_t no_lights = 255;
};

// What the gallery rebuilds every frame: the draw context its lights are
// drawn through, the four words it points at, the sprite record whose
// chain the lights join and the part that puts that record in the view.
struct GalleryDraw {
    static constexpr std::uint32_t context = 0x800C1630;  // ViewDrawContext
    static constexpr std::uint32_t words = 0x800C1730;    // 4 u32, the context's +4..+0x10 point at them
    static constexpr std::uint32_t word_count = 4;
    static constexpr std::uint32_t sprites = 0x800C1680;  // ModelMesh: the lights' sprite chain
    static constexpr std::uint32_t part = 0x800C16E0;     // ModelNode whose mesh is the sprite record
    static constexpr std::uint32_t sprite_flags = 0x49000000;  // the bits of 524288.0
};

// The gallery's constants in the overlay's data block (floats) and names.
struct GalleryData {
    static constexpr std::uint32_t grown = 0x8009A0D4;  // the size level of a shown model
    // The companion's point.
    static constexpr std::uint32_t kD8 = 0x8009A0D8, kDC = 0x8009A0DC, kE0 = 0x8009A0E0, kE4 = 0x8009A0E4;
    static constexpr std::uint32_t kE8 = 0x8009A0E8, kEC = 0x8009A0EC, kF0 = 0x8009A0F0;
    static constexpr std::uint32_t show_time = 0x8009A0F4;  // above it the model goes
    static constexpr std::uint32_t part_turn = 0x8009A0F8;
    static constexpr std::uint32_t turn_rate = 0x8009A0FC;
    static constexpr std::uint32_t visible = 0x8009A100;  // the level product must exceed it
    static constexpr std::uint32_t scale = 0x8009A104;
    static constexpr std::uint32_t sway = 0x8009A108, tilt = 0x8009A10C;
    static constexpr std::uint32_t roll_rate = 0x8009A110, roll = 0x8009A114;
    static constexpr std::uint32_t lift = 0x8009A118;
    static constexpr std::uint32_t depth = 0x40E00000;  // 7.0
    static constexpr std::uint32_t companion_speed = 0x40400000;  // 3.0
    static constexpr std::uint32_t flapped_model = 0x80099038;  // the instance name whose parts turn
    static constexpr std::uint32_t first_part = 0x8009A0BC, second_part = 0x8009A0C8;
    static constexpr std::uint32_t skip_button = 0x2000;  // Z on controller 0
};

// The extras screen's globals, names and constants.
struct ExtrasScreen {
    static constexpr std::uint32_t loader_job = 0x800BE22C;  // s32, -1 none
    static constexpr std::uint32_t sound = 0x800C0810;       // the sound parameter record (AudioEffectParams)
    static constexpr std::uint32_t music = TextScreen::music;  // u32 handle of the music playing
    static constexpr std::uint32_t backdrop = MenuPanelFrameData::tinted_picture;  // u32 picture widget
    static constexpr std::uint32_t curtain = TextScreen::curtain;  // u32 the black picture's element record
    static constexpr std::uint32_t selection = MenuPageData::value_index;  // byte, the entry page 12 shows
    static constexpr std::uint32_t chosen = 0x800C162E;  // byte, the entry last chosen for playing
    static constexpr std::uint32_t gallery_part = GalleryDraw::part;
    // Names.
    static constexpr std::uint32_t backdrop_name = 0x80099FC0, reduced_backdrop_name = 0x80099FB8;
    static constexpr std::uint32_t curtain_name = TextScreen::curtain_name;
    static constexpr std::uint32_t font_name = 0x8009A09C;
    // Floats.
    static constexpr std::uint32_t level_start = 0x80099FC8;  // the curtain and the auto-play timer at first
    static constexpr std::uint32_t backdrop_rate = 0x80099FCC, backdrop_top = 0x80099FD0;
    static constexpr std::uint32_t backdrop_red = 0x80099FD4, backdrop_green = 0x80099FE0, backdrop_blue = 0x80099FE8;
    static constexpr std::uint32_t backdrop_done = 0x80099FF0;
    static constexpr std::uint32_t open_rate = 0x80099FF4;
    static constexpr std::uint32_t panel_top = 0x80099FF8;
    static constexpr std::uint32_t cursor_phase = 0x80099FFC;
    static constexpr std::uint32_t close_rate = 0x8009A078, close_end = 0x8009A07C;
    static constexpr std::uint32_t pulse_rate = 0x8009A080, pulse_swing = 0x8009A084, pulse_blue_swing = 0x8009A088;
    static constexpr std::uint32_t curtain_still = 0x8009A08C, curtain_scale = 0x8009A090, curtain_offset = 0x8009A094;
    static constexpr std::uint32_t gallery_level = 0x8009A098;  // minus the curtain: the gallery's level
    static constexpr std::uint32_t view_values = 0x8009A0B0;    // 3 floats, the view's +0x20..+0x28
    static constexpr std::uint32_t pulse_rgb = FrontendScene::group8_rgb;  // 3 bytes
    // The view and the lists.
    static constexpr std::uint32_t view_width = 512, view_height = 300;  // centred
    static constexpr std::uint32_t list_size = 16;
    static constexpr std::uint32_t backdrop_priority = 10, curtain_priority = 15, raised_priority = 25;
    static constexpr std::int32_t backdrop_x = -256, backdrop_y = -150;
    static constexpr std::uint32_t curtain_flags = TextScreen::curtain_flags;
    // Sound and music.
    static constexpr std::uint32_t sound_bank = 29, music_file = 59;
    static constexpr std::uint32_t fade_level = 120, fade_in = 10, fade_out = 2000;
    static constexpr std::uint32_t back_fade = 1000, start_fade = 1750;
    static constexpr std::uint32_t no_bank = 0xFFFFFFFF;
    static constexpr std::uint32_t no_request = 0xFFFFFFFF;  // R
    static constexpr std::uint32_t request_size = 32;
    // The loader job.
    static constexpr std::uint32_t loader_kind = 4, loader_stack = 2048, loader_priority = 5;
    // The pages, kinds, buttons and sounds.
    static constexpr std::uint32_t extras_page = 11, music_page = 12, second_extra = 13;
    static constexpr std::uint32_t value_item = 1;
    static constexpr std::uint32_t kind_page = 1, kind_start = 2, kind_back = 25, kind_previous = 28, kind_next = 29,
                                   kind_play = 30, kind_none = 0, kind_row = 13;
    static constexpr std::uint32_t forward_buttons = 0x500500, back_buttons = 0xA00A00;
    static constexpr std::uint32_t b_button = 0x4000, choose_buttons = 0x9000, leave_buttons = 0xD000;
    static constexpr std::uint32_t move_sound = 22, move_volume = 63;
    static constexpr std::uint32_t take_sound = 23, take_volume = 110;
    static constexpr std::uint32_t refuse_sound = 24, refuse_volume = 100;
    static constexpr std::uint32_t start_sound = 67, start_volume = 110;
    static constexpr std::uint32_t step_sound = 108, step_volume = 55;
    static constexpr std::uint32_t start_mode = 8;  // the video mode the start item asks for
    static constexpr std::uint32_t reduced_first_piece = 18;
    // The bit of GameProgress::second_flags that asks for the reduced mode.
    static constexpr std::uint32_t reduced_bit = progress_second_pass_bit;
};

}  // namespace translated::records
