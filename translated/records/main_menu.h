#pragma once
// The main menu's own records and globals: the level bar, the picture wipe
// and character wheel records its small routines start, the gallery table
// of the value callback, the loader job's requests, the sound set-up's
// effect record and the background models, with the constants of the
// overlay's data block they read.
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
};

// The character wheel's reset fields.
struct CharacterWheel {
    static constexpr std::uint32_t turn = 0x14EC;   // u32
    static constexpr std::uint32_t speed = 0x14F0;  // float
    static constexpr std::uint32_t x = 0x14F8;      // float
    static constexpr std::uint32_t y = 0x14FC;      // float
};

// The ranking table's view record.
struct RankingView {
    static constexpr std::uint32_t address = 0x800C0730;
    static constexpr std::uint32_t first = 0x00;   // byte
    static constexpr std::uint32_t second = 0x01;  // byte
    static constexpr std::uint32_t word = 0x04;    // u32
};

// The menu panel's title change (the panel record at 0x800BFF20).
struct MenuPanel {
    static constexpr std::uint32_t address = 0x800BFF20;
    static constexpr std::uint32_t title_timer = 0xA4;    // float, 0 while no change runs
    static constexpr std::uint32_t pending_title = 0xAC;  // u32 text address
};

// The gallery's entries, 36 bytes each: what the value callback answers.
struct GalleryEntry {
    static constexpr std::uint32_t table = 0x800BDC90;
    static constexpr std::uint32_t shown = 0x800C0940;  // s8, the entry shown
    static constexpr std::uint32_t size = 36;
    static constexpr std::uint32_t value = 0x14;  // u16
    static constexpr std::uint32_t bound = 0x16;  // s16: numbers below it get the value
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

// The main menu's sound set-up and background models.
struct MainMenuSound {
    static constexpr std::uint32_t effect = 0x800BFE90;  // AudioEffectParams (records/audio.h)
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
    static constexpr std::uint32_t wheel_speed = 0x8009A124;        // float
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

}  // namespace translated::records
