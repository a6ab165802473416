#include "demo_image.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string_view>

#include "aesk_testing/translated/asset_values.h"
#include "aesk_testing/translated/boot_values.h"
#include "aesk_testing/translated/cutscene_values.h"
#include "aesk_testing/translated/debug_font.h"
#include "aesk_testing/translated/drawing_values.h"
#include "aesk_testing/translated/engine_values.h"
#include "aesk_testing/translated/format_values.h"
#include "aesk_testing/translated/frame_cycle_values.h"
#include "aesk_testing/translated/frontend_values.h"
#include "aesk_testing/translated/menu_fonts.h"
#include "aesk_testing/translated/mission_script_data.h"
#include "aesk_testing/translated/mission_script_values.h"
#include "aesk_testing/translated/model_values.h"
#include "aesk_testing/translated/notice_values.h"
#include "aesk_testing/translated/inflate_game_tables.h"
#include "aesk_testing/translated/level_values.h"
#include "aesk_testing/translated/save_layout.h"
#include "aesk_testing/translated/sky_values.h"
#include "aesk_testing/translated/vi_mode_values.h"
#include "aesk_testing/translated/view_values.h"
#include "aesk_testing/translated/sound_data_files.h"
#include "records/code_segments.h"
#include "records/debug_overlay.h"
#include "romfixture/romfixture.h"
#include "aesk_testing/tarq/game_picture_support.h"
#include "halden/translated.h"

namespace democart {

namespace {

using translated::records::MainSegment;
using translated::records::overlay_area;
using translated::records::overlay_images;
using translated::testing::GameDatum;

// Room for the code, the overlays and the archive table with its archives;
// the image grows past it as the archives need.
constexpr std::size_t base_image_size = 0x200000;
constexpr std::uint32_t rdram_base = 0x80000000u;
constexpr std::size_t rdram_size = 0x800000;

// ---- the demo's own values ---------------------------------------------------
// Where only the game image holds a value and no test plants it at a place
// of the game's, the demo has its own, each with its reason. Records the game
// keeps in its data at addresses no description gives lie in the demo's data
// area, in the main segment's code space, which nothing reads as data (the
// demo has no machine code; the formatted output's tables and the code
// check's window lie outside it).
constexpr std::uint32_t demo_data_area = 0x80008000u;
constexpr std::uint32_t demo_data_area_end = 0x80013000u;

struct OwnPlace {
    const char* what;
    std::uint32_t address;
    std::uint32_t size;
    const char* why;
};
constexpr std::uint32_t menu_font_span = 0x200;
constexpr OwnPlace own_places[] = {
    {"menu fonts", 0x80008000u, menu_font_span * 12,
     "the element table's twelve font records, each followed by its codes, advances and glyph file name"},
    {"microcode text", 0x80010000u, 0x100,
     "the renderer knows the game's microcode by its bytes, which the demo cannot hold: it carries the "
     "renderer tests' made-up microcode of the game's family, whose row the demo program registers"},
    {"microcode data", 0x80011000u, 8, "that microcode's data tags"},
    {"ranking names", 0x80012000u, 4 * 10, "the default ranking's ten names of three letters"},
    {"menu picture names", 0x8000A000u, 8 * 6, "the names of the six menu pictures the menu text shows"},
    {"notice texts", 0x8000A100u, 0x100, "the timed notice's lines, both tables"},
    {"cutscene mode parts", 0x8000A200u, 8 * 3,
     "the texts of the cutscene file names' mode parts, which the cutscene overlay's table points to"},
    {"cutscene plate name", 0x8000A300u, 8, "the name of the fade plate's image, which its template points to"},
};
constexpr std::uint32_t menu_fonts_at = own_places[0].address;
constexpr std::uint32_t demo_microcode_text = own_places[1].address;
constexpr std::uint32_t demo_microcode_data = own_places[2].address;
constexpr std::uint32_t demo_ranking_names = own_places[3].address;
constexpr std::uint32_t demo_picture_names = own_places[4].address;
constexpr std::uint32_t demo_notice_texts = own_places[5].address;
constexpr std::uint32_t demo_cutscene_mode_parts = own_places[6].address;
constexpr std::uint32_t demo_cutscene_plate_name = own_places[7].address;

// The cutscenes' pictures, each a whole number of the set-up's tiles: the
// opening's three (tiles of 64 x 64, 64 x 32 and 128 x 32) and the ending's
// (64 x 32), in bands of colour.
struct DemoPicture {
    const char* name;
    std::uint16_t width, height;
};
constexpr DemoPicture demo_pictures[] = {{translated::testing::cutscene_opening_picture_names[0], 128, 64},
                                         {translated::testing::cutscene_opening_picture_names[1], 128, 32},
                                         {translated::testing::cutscene_opening_picture_names[2], 256, 32},
                                         {translated::testing::cutscene_ending_picture_name, 128, 64}};

// The demo runs in NTSC at 320 x 240: every record of the console's video
// mode table (three television standards of fourteen) is that mode.
constexpr std::uint32_t demo_vi_modes = 3 * 14;

// The cutscenes' string file: the texts the missions read too. The table
// of archives holds two, the boot's and one of the game's data, which the
// cutscenes open as the front end does.
constexpr const char* demo_cutscene_strings = "m.str";

// The sky dome's model in the asset writer's sky file.
constexpr const char* demo_dome_model = "skydome";

constexpr bool places_fit() {
    for (std::size_t i = 0; i < std::size(own_places); ++i) {
        const OwnPlace& p = own_places[i];
        if (p.address < demo_data_area || p.address + p.size > demo_data_area_end) return false;
        for (std::size_t j = i + 1; j < std::size(own_places); ++j) {
            const OwnPlace& q = own_places[j];
            if (p.address < q.address + q.size && q.address < p.address + p.size) return false;
        }
    }
    return true;
}
static_assert(places_fit(), "the demo's own places lie apart inside its data area");

// Where one copy of the cartridge puts its bytes: image offset `rom` to
// RDRAM `vram`, `size` bytes.
struct Copy {
    const char* name;
    std::uint32_t rom;
    std::uint32_t vram;
    std::uint32_t size;
};

Copy copy_of(Segment segment) {
    switch (segment) {
    case Segment::main: return {"main segment", MainSegment::rom, MainSegment::vram, MainSegment::size};
    case Segment::missions: return {"missions overlay", overlay_images[0].rom, overlay_area, overlay_images[0].size};
    case Segment::front_end: return {"front-end overlay", overlay_images[1].rom, overlay_area, overlay_images[1].size};
    case Segment::cutscenes: return {"cutscene overlay", overlay_images[2].rom, overlay_area, overlay_images[2].size};
    }
    return {"", 0, 0, 0};
}

// The planted bytes are those that come out the same over two RDRAMs that
// start apart: a planter may write any way it likes.
bool place_values(romfixture::ImageBuilder& image, const SegmentValues& part, std::string& problem) {
    std::vector<std::uint8_t> low(rdram_size, 0x00), high(rdram_size, 0xFF);
    part.plant(low.data());
    part.plant(high.data());
    const Copy copy = copy_of(part.segment);
    for (std::size_t at = 0; at < rdram_size; ++at) {
        // RDRAM holds host-order words: the byte of address a lies at a ^ 3.
        const std::size_t host = at ^ 3;
        if (low[host] != high[host]) continue;
        const std::uint32_t address = rdram_base + static_cast<std::uint32_t>(at);
        if (address < copy.vram || address - copy.vram >= copy.size) {
            char text[160];
            std::snprintf(text, sizeof(text), "%s: the value at 0x%08X lies outside the %s (0x%08X..0x%08X)", part.what,
                          address, copy.name, copy.vram, copy.vram + copy.size);
            problem = text;
            return false;
        }
        image.place(copy.rom + (address - copy.vram), {low[host]});
    }
    return true;
}

std::vector<std::uint8_t> read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The debug font: a blank sheet of the overlay's glyph cells, since the
// demo's play never shows the debug overlay.
std::vector<std::uint8_t> debug_font() {
    using translated::records::DebugOverlay;
    constexpr std::uint32_t width = DebugOverlay::glyph_width * DebugOverlay::glyphs_per_row;
    constexpr std::uint32_t height = 2 * DebugOverlay::glyph_height;
    return translated::testing::debug_font_file(std::vector<std::uint8_t>(width * height / 2, 0), width, height);
}

static_assert(translated::records::MenuElementTable::fonts == 12);

// The demo's fonts: every code from the space to "Z", ten pixels on each.
translated::testing::FixtureFont demo_font(std::uint32_t id) {
    translated::testing::FixtureFont f;
    f.base = "fnt/m" + std::to_string(id);
    for (char c = ' '; c <= 'Z'; ++c) f.codes.push_back(static_cast<std::uint8_t>(c));
    f.advances.assign(f.codes.size(), 10);
    return f;
}

void plant_microcode(std::uint8_t* rdram) {
    const auto word = [&](std::uint32_t address, std::uint32_t value) { mips::store_u32(rdram, mips::addr(address), value); };
    for (std::uint32_t a = 0; a < 0x100; a += 4) word(demo_microcode_text + a, game_picture::textWord(a));
    word(demo_microcode_data, game_picture::Tag0);
    word(demo_microcode_data + 4, game_picture::Tag1);
}

// The cutscene the main loop plays for the title, and the digit of a
// level's name: the level loading names a cutscene's level by its number as
// it names a mission's.
constexpr std::uint32_t title_cutscene = 19;
char level_digit(std::uint32_t number) {
    return static_cast<char>(number < 10 ? '0' + number : 'a' + (number - 10));
}

std::vector<GameDatum> menu_fonts() {
    std::vector<GameDatum> data;
    for (std::uint32_t id = 0; id < translated::records::MenuElementTable::fonts; ++id) {
        const std::uint32_t record = menu_fonts_at + menu_font_span * id;
        const std::vector<GameDatum> font =
            translated::testing::menu_font_values(id, demo_font(id), record, record + translated::records::MenuFontRecord::size);
        data.insert(data.end(), font.begin(), font.end());
    }
    return data;
}

}  // namespace

std::vector<std::uint8_t> build_demo_image(const DemoContents& contents, std::string& problem) {
    romfixture::ImageBuilder image(base_image_size, "aeskyra", 0);
    // No filler behind the header: what no table gives is zero.
    image.place(0x1000, std::vector<std::uint8_t>(base_image_size - 0x1000, 0));
    for (const SegmentValues& part : contents.values) {
        if (!place_values(image, part, problem)) return {};
    }
    system_test::ArchiveWriter(image).write(contents.archives);
    std::vector<std::uint8_t> bytes = image.bytes();
    bytes.resize((bytes.size() + 0xFFFF) & ~std::size_t{0xFFFF}, 0);
    return bytes;
}

DemoContents demo_contents(const DemoFolders& folders, std::string& problem) {
    namespace values = translated::testing;
    const std::string& game_files = folders.game_files;
    const std::string& model_files = folders.model_files;
    // A table of values planted as the tests plant it.
    const auto table = [](std::vector<GameDatum> data) {
        return [data = std::move(data)](std::uint8_t* rdram) { values::plant_values(rdram, data); };
    };
    // A table whose values lie in the main segment and in an overlay's
    // data, each part where its copy brings it.
    const auto overlay_part = [](const std::vector<GameDatum>& data, bool overlay) {
        std::vector<GameDatum> part;
        for (const GameDatum& d : data)
            if ((d.address >= overlay_area) == overlay) part.push_back(d);
        return part;
    };
    std::uint32_t notice_texts = demo_notice_texts;
    const std::vector<GameDatum> notice = values::notice_values(notice_texts);
    if (notice_texts > demo_notice_texts + own_places[5].size) {
        problem = "the notice's texts outgrow their place";
        return {};
    }
    const std::vector<GameDatum> cutscene_names = values::cutscene_overlay_values(demo_cutscene_mode_parts);
    const std::vector<GameDatum> cutscene_pictures = values::cutscene_picture_values(demo_cutscene_plate_name);
    DemoContents demo;
    demo.values = {
        {Segment::main, "the boot configuration", table(values::boot_config_values())},
        {Segment::main, "the file system's texts", table(values::file_system_values())},
        {Segment::main, "the decoder's tables", table(values::inflate_game_tables())},
        {Segment::main, "the boot's files", table(values::boot_file_values())},
        {Segment::main, "the debug font's names", table(values::debug_font_values())},
        {Segment::main, "the menu fonts", table(menu_fonts())},
        {Segment::main, "the menu text's loading", table(values::font_loading_values(demo_picture_names))},
        {Segment::main, "the formatted output's tables", table(values::format_values())},
        {Segment::main, "the default ranking",
         table(values::ranking_name_values(demo_ranking_names, 4,
                                           {"AES", "KYR", "VAN", "TOR", "HAL", "DEN", "STR", "OVL", "TAR", "QUE"}))},
        {Segment::main, "the sound files' names", values::SoundDataFiles::plant_names},
        {Segment::front_end, "the front end's data",
         table(values::byte_values(values::frontend_overlay_data(), "the front end's data"))},
        {Segment::main, "the graphics task",
         table(values::graphics_task_values(demo_microcode_text, demo_microcode_data))},
        {Segment::main, "the graphics microcode", plant_microcode},
        {Segment::main, "the asset loader's formats and constants", table(values::asset_values())},
        {Segment::main, "the engine's constants", table(values::engine_constant_values())},
        {Segment::main, "the model drawing's constants", table(values::model_drawing_values())},
        {Segment::main, "the sprite drawing's constants", table(values::sprite_drawing_values())},
        {Segment::main, "the views' constants", table(values::view_game_data())},
        {Segment::main, "the render modes", table(values::render_mode_values())},
        {Segment::main, "the texture modes", table(values::texture_mode_values())},
        {Segment::main, "the level loading's names and settings", table(values::level_sequence_values())},
        {Segment::main, "the level file's names and scales", table(values::level_file_values())},
        {Segment::missions, "the mission scripts' routine rows", table(values::mission_routine_values())},
        {Segment::missions, "the mission scripts' data", table(values::mission_script_data_values())},
        {Segment::main, "the sky's constants", table(values::sky_world_values())},
        {Segment::main, "the sky's creation", table(values::sky_creation_values(demo_dome_model))},
        {Segment::front_end, "the front end's fade", table(values::fade_values())},
        {Segment::front_end, "the frame step's limits", table(values::frame_step_values())},
        {Segment::main, "the frame cycle's figures", table(values::frame_cycle_values())},
        {Segment::main, "the video modes", table(values::vi_mode_values(demo_vi_modes))},
        {Segment::main, "the notice's texts", table(overlay_part(notice, false))},
        {Segment::front_end, "the notice's data", table(overlay_part(notice, true))},
        {Segment::cutscenes, "the cutscene player's data",
         table(values::cutscene_player_values(values::frontend_archive, demo_cutscene_strings))},
        {Segment::cutscenes, "the cutscene time line's data", table(values::cutscene_time_line_values())},
        {Segment::main, "the cutscene file names' mode parts", table(overlay_part(cutscene_names, false))},
        {Segment::cutscenes, "the cutscene overlay's names and sequences", table(overlay_part(cutscene_names, true))},
        {Segment::main, "the cutscene plate's name", table(overlay_part(cutscene_pictures, false))},
        {Segment::cutscenes, "the cutscene pictures' data", table(overlay_part(cutscene_pictures, true))},
        {Segment::cutscenes, "the opening driver's constants", table(values::cutscene_opening_values())},
        {Segment::cutscenes, "the cutscenes' model names", table(values::cutscene_name_values())},
    };
    static_assert(std::string_view(values::debug_font_archive) == values::boot_archive_name);
    demo.archives = {
        {values::boot_archive_name,
         {{values::save_layout_name, system_test::game_save_config()}, {values::debug_font_member, debug_font()}}},
    };
    system_test::FixtureArchive front{values::frontend_archive, {}};
    const std::vector<std::uint8_t> strings = read_file(game_files + "/menu.str");
    if (strings.empty()) {
        problem = "no string file at " + game_files + "/menu.str";
        return {};
    }
    front.files.push_back({values::frontend_string_table, strings});
    // Each font's one glyph file, every glyph of it, and the menu pictures.
    for (std::uint32_t id = 0; id < translated::records::MenuElementTable::fonts; ++id) {
        const values::FixtureFont font = demo_font(id);
        front.files.push_back({font.base + ".fnt", values::glyph_file(font, 0, static_cast<std::uint32_t>(font.codes.size()))});
    }
    for (std::uint32_t j = 0; j < translated::records::MenuPictures::count; ++j)
        front.files.push_back({"pic/x" + std::to_string(j) + ".pic", values::menu_picture_file(j, false)});
    // The notice's model: the asset writer's, texture file and model file.
    for (const char* kind : {".txf", ".mdf"}) {
        const std::string name = std::string(values::notice_model_name) + kind;
        std::vector<std::uint8_t> model = read_file(model_files + "/" + name);
        if (model.empty()) {
            problem = "no model file at " + model_files + "/" + name;
            return {};
        }
        front.files.push_back({std::string(values::notice_model_asset) + kind, std::move(model)});
    }
    for (const system_test::FixtureFile& f : values::SoundDataFiles().files()) front.files.push_back(f);
    // The cutscenes' string file (their font's glyph file is the menu's).
    const std::vector<std::uint8_t> cutscene_strings = read_file(game_files + "/resident.str");
    if (cutscene_strings.empty()) {
        problem = "no string file at " + game_files + "/resident.str";
        return {};
    }
    front.files.push_back({demo_cutscene_strings, cutscene_strings});
    for (std::uint32_t i = 0; i < std::size(demo_pictures); ++i) {
        const DemoPicture& p = demo_pictures[i];
        front.files.push_back({std::string(values::cutscene_picture_folder) + p.name,
                               values::cutscene_picture_file(p.width, p.height, i)});
    }
    // The title cutscene's level, under the digit of its cutscene's number:
    // the asset writer's plain terrain map (the sky's creation reads the
    // terrain's first light, which it holds) with its texture references,
    // the notice's model as its objects' models, the game files'
    // environment texture and the writer's empty level file.
    const std::string level = std::string(values::level_folder) + level_digit(title_cutscene);
    const struct {
        const std::string* folder;
        const char* file;
        const char* kind;
    } level_files[] = {{&folders.terrain_files, "plain.trn", ".trn"}, {&folders.terrain_files, "textures.trf", ".trf"},
                       {&folders.model_files, "abc.txf", ".txf"},       {&folders.model_files, "abc.mdf", ".mdf"},
                       {&folders.game_files, "env.tex", ".env"},         {&folders.level_files, "empty.lvl", ".lvl"}};
    for (const auto& f : level_files) {
        const std::string path = *f.folder + "/" + f.file;
        std::vector<std::uint8_t> bytes = read_file(path);
        if (bytes.empty()) {
            problem = "no level file at " + path;
            return {};
        }
        front.files.push_back({level + f.kind, std::move(bytes)});
    }
    // The title's sky: the asset writer's dome under the character the sky
    // takes for the title at the first start (game mission 0).
    for (const char* kind : {".txf", ".mdf"}) {
        const std::string path = model_files + "/sky" + kind;
        std::vector<std::uint8_t> bytes = read_file(path);
        if (bytes.empty()) {
            problem = "no sky file at " + path;
            return {};
        }
        front.files.push_back({std::string(values::sky_dome_file_base) + "0" + kind, std::move(bytes)});
    }
    demo.archives.push_back(std::move(front));
    return demo;
}

}  // namespace democart
