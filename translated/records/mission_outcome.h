#pragma once
// The mission outcome screen's records: its globals in the overlay's data
// area, the award model with its reflection cache, and the tables, texts,
// colours and constants of the overlay's data block the screen, its results
// texts and its award model read. The statistics graded are the progress
// record's MissionStatistics; the thresholds the GradeThresholdRecord of
// records/frontend_shared.h; the light sets FrontendLightSet and the view
// FrontendScene::view (records/main_menu.h).
// address-check: overlay 1
#include <cstdint>

#include "records/main_menu.h"
#include "records/text_screen.h"

namespace translated::records {

// The reflection mapping's vertex cache: the normal number last turned into
// each slot and the turned, normalised normal (three floats) it gave.
struct ReflectionCache {
    static constexpr std::uint32_t slots = 64;
    static constexpr std::uint32_t numbers = 0x800C1270;  // u16 per slot
    static constexpr std::uint32_t normals = 0x800C1300;  // 12 bytes per slot
    static constexpr std::uint32_t normal_size = 12;
    static constexpr std::uint16_t empty = 0xFFFF;
    static constexpr std::uint32_t slot_of(std::uint32_t number) { return number & (slots - 1); }
};

// What the mapping reads of a mesh's vertex and normal arrays: three s16
// coordinates in an 8-byte entry.
struct ReflectionVertex {
    static constexpr std::uint32_t size = 8;
    static constexpr std::uint32_t x = 0x0, y = 0x2, z = 0x4;  // s16
};

// The award model: its instance, the meshes of its three numbered parts and
// the constants of the overlay's data block it turns and maps with.
struct AwardModel {
    static constexpr std::uint32_t instance = 0x800C08EC;  // u32 model instance
    static constexpr std::uint32_t meshes = 0x800C1610;    // 3 x u32 mesh record
    static constexpr std::uint32_t parts = 3;
    static constexpr std::uint32_t mesh(std::uint32_t i) { return meshes + 4 * i; }
    static constexpr std::uint32_t material = frontend_shading_texture;  // u16, every entry's at load time
    static constexpr std::uint32_t asset = 0x80099B30;
    static constexpr std::uint32_t model = 0x80099B48;
    static constexpr std::uint32_t part_name_format = FrontendScene::part_name_format;
    static constexpr std::uint32_t instance_flags = 0x01060000;
    static constexpr std::uint32_t keep_lists = 0x8;  // bit of the mesh flags cleared at load time
    static constexpr std::uint32_t every_material = 0xFFFF;
    static constexpr std::uint32_t frame_flags = 32, frame_bits = 0x00100000;
    static constexpr std::uint32_t draw_depth = FrontendScene::draw_depth;
    // Floats of the data block, by address.
    static constexpr std::uint32_t k50 = 0x80099B50, k54 = 0x80099B54, k58 = 0x80099B58, k5C = 0x80099B5C;
    static constexpr std::uint32_t k60 = 0x80099B60, k64 = 0x80099B64, k68 = 0x80099B68, k6C = 0x80099B6C;
    static constexpr std::uint32_t k70 = 0x80099B70, k74 = 0x80099B74, k78 = 0x80099B78, k7C = 0x80099B7C;
    static constexpr std::uint32_t k80 = 0x80099B80, k84 = 0x80099B84, k88 = 0x80099B88, k8C = 0x80099B8C;
    static constexpr std::uint32_t k90 = 0x80099B90;
};

// The award model's reflection mapping constants (floats of the data block).
struct AwardReflection {
    static constexpr std::uint32_t position_scale = 0x80099ED8;    // the s16 positions to model units
    static constexpr std::uint32_t centre = 0x80099EDC;            // S and T are taken from it
    static constexpr std::uint32_t coordinate_scale = 0x80099EE0;  // times the call's scale
    static constexpr std::uint32_t threshold = 0x80099EE4;         // 2^31 of the unsigned conversion
};

// The results texts of the outcome screen: the text numbers of the string
// table, the layout's tables, formats, colours and sizes in the overlay's
// data block, and the globals the layout leaves.
struct OutcomeTexts {
    static constexpr std::uint32_t title_numbers = 0x800BE1B4;  // u16 per outcome code
    static constexpr std::uint32_t outcomes = 4;
    static constexpr std::uint32_t tab_stops = 0x80099C48;      // 3 x s16
    static constexpr std::uint32_t tab_count = 3;
    static constexpr std::uint32_t own_grade_texts = 0x80099C50;  // 4 x u16: mission 16's grade texts
    static constexpr std::uint32_t pair_format = 0x80099C58;      // two texts
    static constexpr std::uint32_t met_format = 0x80099C64;       // one text
    static constexpr std::uint32_t next_format = 0x80099C6C;      // one text
    static constexpr std::uint32_t line_end = 0x80099C74;
    static constexpr std::uint32_t title_size = 0x80099C8C;       // float
    static constexpr std::uint32_t rank_size = 0x80099C90;        // float
    static constexpr std::uint32_t name_size = 0x80099C94;        // float
    static constexpr std::uint32_t field_value = 0x80099C98;      // float, stored as its bits
    static constexpr std::uint32_t cleared_a = 0x800C125E, cleared_b = 0x800C1260;  // u16
    static constexpr std::uint32_t field_word = 0x800C12F0;
    // Three-byte colours.
    static constexpr std::uint32_t shadow_rgb = FrontendScene::group5_rgb;
    static constexpr std::uint32_t bright_rgb = FrontendScene::group8_rgb;
    static constexpr std::uint32_t title_rgb = menu_title_rgb;
    static constexpr std::uint32_t met_rgb = 0x800BDC7C, unmet_rgb = 0x800BDC80;
    // Text numbers.
    static constexpr std::uint32_t next_grade = 217, first_grade_name = 107;
    static constexpr std::uint32_t labels = 218, own_labels = 219;
    static constexpr std::uint32_t first_value = 220, first_threshold = 225, criteria = 5;
    static constexpr std::uint32_t tries_left = 230, last_try = 231;
    static constexpr std::uint32_t new_best = 234, no_new_best = 235;
    static constexpr std::uint32_t rank_changed = 236, rank_kept = 237;
    static constexpr std::uint32_t first_rank_title = 166;
    // The layout: element groups, places, the shadow's offset and priority.
    static constexpr std::uint32_t lines_group = 8, names_group = 5;
    static constexpr std::int32_t shadow_dx = 1, shadow_dy = 2;
    static constexpr std::uint32_t shadow_priority = 25;
    static constexpr std::uint32_t own_mission = 16;   // graded by count D, with its own texts
    static constexpr std::uint32_t save_priority = 4;  // of the save job posted
    static constexpr std::uint32_t line_room = 256;    // each of the two line buffers
};

// The outcome screen's globals, pictures and constants. The view, its draw
// lists (the front list FrontendScene::list, the back list
// FrontendScene::second_list) and the turning angle FrontendScene::screen_time
// are the front end's.
struct OutcomeScreen {
    static constexpr std::uint32_t music = MainMenuScreen::music;  // u32 handle of the music begun
    static constexpr std::uint32_t angle = FrontendScene::screen_time;
    static constexpr std::uint32_t backdrop = MenuPanelFrameData::tinted_picture;  // u32 picture widget
    static constexpr std::uint32_t pending_voice = FrontendScene::cleared_word;    // u32 SpeechSequence, 0 none
    static constexpr std::uint32_t panel = 0x800C161C;         // u32 PictureSprite
    static constexpr std::uint32_t curtain = TextScreen::curtain;  // u32 PictureSprite
    static constexpr std::uint32_t title = 0x800C1624;         // u32 PictureSprite
    static constexpr std::uint32_t panel_widget = 0x800C1628;  // u32 picture widget
    // The data block's tables and names.
    static constexpr std::uint32_t music_numbers = 0x80099AC8;  // u32 per outcome code
    static constexpr std::uint32_t backdrop_format = MainMenuScreen::background_format;  // one integer, 1..7
    static constexpr std::uint32_t backdrops = 7;
    static constexpr std::uint32_t title_names = 0x80099C08;   // u32 name per outcome code
    static constexpr std::uint32_t title_scales = 0x80099C18;  // float per outcome code
    static constexpr std::uint32_t first_language_format = 0x80099C28, second_language_format = 0x80099C30;
    static constexpr std::uint32_t plain_title = 3;            // the outcome whose title has no variants
    static constexpr std::uint32_t title_rgba = 0x800BDC84;    // 4 bytes
    static constexpr std::uint32_t title_x_scale = 0x80099C38, title_x_divisor = 0x80099C3C;
    static constexpr std::uint32_t title_x = 0x80099C40, title_y = 0x80099C44;
    static constexpr std::uint32_t title_flags = 0x06C00003, panel_flags = 0x08C00003, curtain_flags = 0x02400003;
    static constexpr std::uint32_t emblem_panel_name = 0x80099BD0;
    static constexpr std::uint32_t panel_name = TextScreen::curtain_name;  // the curtain's too
    static constexpr std::uint32_t picture_priority = 15, backdrop_priority = 10;
    static constexpr std::uint32_t emblem_panel_alpha = 255, model_panel_alpha = 200, panel_red = 10;
    // Light values by grade (floats).
    static constexpr std::uint32_t grade0_colour = 0x80099B94, grade0_second = 0x80099BA0;  // 3 floats each
    static constexpr std::uint32_t grade1_colour = 0x80099BAC, grade1_colour_b = 0x80099BB0;
    static constexpr std::uint32_t grade1_second = 0x80099BB4;  // 3 floats
    static constexpr std::uint32_t grade2_colour = 0x80099BC0, grade2_second = 0x80099BC4;
    static constexpr std::uint32_t grade3_second_r = 0x80099BC8, grade3_second_g = 0x80099BCC;
    // The panel's scale (floats).
    static constexpr std::uint32_t panel_shown = 0x8009A148, panel_height = 0x8009A14C;
    static constexpr std::uint32_t panel_width = 0x8009A150, panel_width_divisor = 0x8009A154;
    static constexpr std::uint32_t emblem_x_scale = 0x8009A158, emblem_y_scale = 0x8009A15C;
    static constexpr std::uint32_t panel_place_scale = 0x8009A160, panel_x = 0x8009A164, panel_y = 0x8009A168;
    static constexpr std::uint32_t panel_enabled = 0x8009A16C;
    static constexpr std::uint32_t text_alpha = 0x8009A13C;  // float, times the level
    // The frame loop's constants (floats).
    static constexpr std::uint32_t pause = 0x80099AD8, full = 0x80099ADC, turning_speed = 0x80099AE0;
    static constexpr std::uint32_t title_in_alpha = 0x80099B00, title_out_alpha = 0x80099B08;
    static constexpr std::uint32_t closing_speed = 0x80099B14;
    static constexpr std::uint32_t curtain_size = 0x80099B18, curtain_width = 0x80099B1C;
    static constexpr std::uint32_t curtain_width_divisor = 0x80099B20, curtain_place = 0x80099B24;
    static constexpr std::uint32_t in_direction = 0x80099B28, in_speed = 0x80099B2C;
    // Sounds and music.
    static constexpr std::uint32_t first_bank = 12, second_bank = 29;
    static constexpr std::uint32_t pieces[4] = {28, 53, 54, 55};
    static constexpr std::uint32_t follow_up = 28;
    // Text elements the fade reaches: group 5's 0..3, group 8's 2..15.
    static constexpr std::uint32_t names_faded = 4, first_line_faded = 2, last_line_faded = 15;
};

}  // namespace translated::records
