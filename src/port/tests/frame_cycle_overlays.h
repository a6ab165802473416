#pragma once
// The debug overlays over the frame cycle of frame_cycle_fixture.h, for the
// overlays' picture test and the text frame's benchmark: a set-up run on the
// frame thread before the first frame (the common body of the graphics
// set-up over the fixture's pool and images, the cached-list pool, and the
// debug font in a texture slot, its sheet drawn by ImageMagick), and the
// time bars' spans and the text queued before each frame.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "aesk_testing/shell_output.h"
#include "aesk_testing/translated/bind_main_segment.h"
#include "aesk_testing/translated/boot_values.h"
#include "aesk_testing/translated/debug_font.h"
#include "aesk_testing/translated/game_data.h"
#include "aesk_testing/translated/inflate_game_tables.h"
#include "aesk_testing/vantor/stored_game.h"
#include "common/routine_support.h"
#include "frame_cycle_fixture.h"
#include "heap/heap.h"
#include "records/boot_config.h"
#include "records/debug_overlay.h"
#include "records/graphics_setup.h"
#include "records/texture_loads.h"
#include "records/textures.h"
#include "system/system_files.h"
#include "system/system_jobs.h"
#include "aesk_testing/translated/system_archive_writer.h"
#include "textures/textures.h"
#include "vantor/game_registry.h"
#include "vantor/rom.h"

namespace frame_cycle_overlays {

using namespace frame_cycle_fixture;
using Bytes = std::vector<std::uint8_t>;

// Free RDRAM of the overlays beside the fixture's records.
inline constexpr std::uint32_t glyph_order = 0x80447000u;
// The entry of the job the file system answers; the job is never started.
inline constexpr std::uint32_t answer_job_entry = 0x80100F00u;
inline constexpr std::uint32_t areas_at = 0x80467000u, output_at = 0x80468000u;
inline constexpr std::uint32_t texture_first = 0x80470000u, texture_bytes = 0x10000u;
inline constexpr std::uint32_t heap_first = 0x80480000u, heap_end = 0x80560000u;

inline constexpr std::uint32_t sheet_width = 168, sheet_height = 21;  // three rows of 21 cells of 8 x 7
inline constexpr const char* glyphs = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.,:!?-+";
inline constexpr const char* text = "AESKYRA 123";
inline constexpr std::uint32_t text_rows[2] = {16, 200};
// The two spans at 46875000 ticks a second: 10 ms and 5 ms, bars of 96
// and 48 pixels.
inline constexpr std::uint32_t span_ticks[2] = {468750, 234375};
inline constexpr std::uint32_t bar_widths[2] = {96, 48};

// The folder the sheet is drawn into.
inline std::string folder_path;

// The font's sheet as ImageMagick draws it: 16 grey levels, the darkest
// (index 0, transparent) over much of it.
inline std::string sheet_png() { return folder_path + "/sheet.png"; }

inline void draw_sheet(const std::string& folder) {
    folder_path = folder;
    aesk_testing::checked_shell_output("convert -size " + std::to_string(sheet_width) + "x" + std::to_string(sheet_height) +
                                       " -seed 5 plasma: -colorspace gray -level 40%,100% -depth 4 " + sheet_png());
}

inline Bytes sheet_indices() {
    return aesk_testing::checked_shell_bytes("convert " + sheet_png() + " -depth 4 gray:-",
                                             sheet_width * sheet_height / 2);
}

// The font file: its small header, no colours, and the sheet's texels.
inline Bytes font_file() {
    Bytes file(FontFile::header_size, 0);
    file[FontFile::source_flags] = TexelFormat::intensity_4;
    file[FontFile::width + 1] = sheet_width;
    file[FontFile::height + 1] = sheet_height;
    const Bytes texels = sheet_indices();
    file.insert(file.end(), texels.begin(), texels.end());
    return file;
}

// The cartridge of the game, its one archive holding the font file, loaded
// as the running game's image, and the main segment's routines found by
// address as the file system's threads call them; false when the cartridge
// could not be stored.
inline bool load_font_cartridge(const std::string& folder) {
    translated::testing::bind_main_segment();
    vantor::set_user_config_folder(folder);
    romfixture::ImageBuilder image(0x200000, "aeskyra", 11);
    system_test::ArchiveWriter(image).write(
        {{translated::testing::debug_font_archive, {{translated::testing::debug_font_member, font_file()}}}});
    vantor::GameRegistration game;
    game.game_id = "port.frame_cycle.font";
    return vantor::testing::store_fixture_game(image, game) && vantor::load_stored_rom(game.game_id);
}

// The sheet drawn into `folder` and the cartridge holding the font made
// from it; false when the cartridge could not be stored.
inline bool prepare_font(const std::string& folder) {
    draw_sheet(folder);
    return load_font_cartridge(folder);
}

inline void put_string(std::uint8_t* r, std::uint32_t at, const std::string& s) {
    for (std::size_t i = 0; i <= s.size(); ++i) {
        mips::sb(r, addr(at + static_cast<std::uint32_t>(i)), i < s.size() ? static_cast<std::uint8_t>(s[i]) : 0);
    }
}

// On the frame thread: the common body of the set-up over the fixture's
// pool and images at `bits` per pixel, and the cached-list pool.
inline void set_up_graphics_body(std::uint8_t* r, RegisterContext* ctx, std::uint32_t bits) {
    namespace support = translated::support;
    support::Frame frame(r, ctx, 0x80, 0x7C);
    word(r, boot_config_pointer, BootConfig::address);
    word(r, BootConfig::address + BootConfig::flags, BootConfig::flag_single_framebuffer);
    support::call(r, ctx, func_80002550, {0, 0, addr(heap_first), addr(heap_end)});
    single(r, RenderStateData::aspect_scale, 1.0f);
    single(r, RenderStateData::fog_near, 996.0f);
    single(r, RenderStateData::fog_far, 1000.0f);
    put_string(r, GraphicsSetupData::slot_zero_name, "none");
    // The texture-mode tables: one-cycle mode bytes and a render mode each.
    for (std::uint32_t i = 0; i < TextureModeTables::mode_byte_count; ++i) byte(r, TextureModeTables::mode_bytes + i, 1);
    for (std::uint32_t i = 0; i < TextureModeTables::command_count; ++i) {
        word(r, TextureModeTables::commands + 8 * i, 0xB900031Du);
        word(r, TextureModeTables::commands + 8 * i + 4, 0x00552048u);
    }
    word(r, areas_at, matrix_areas[0]);
    word(r, areas_at + 4, matrix_areas[1]);
    const mips::gpr done = support::call(
        r, ctx, func_80011DB8, {width, height, 0, 0},
        {bits, 0, addr(depth_buffer), addr(pool_first), pool_blocks * DisplayListBlock::size, addr(areas_at),
         addr(texture_first), texture_bytes, addr(output_at), 0x1000, 0, 0, 16, 16});
    if (mips::lo32(done) != 1) std::abort();
    support::call(r, ctx, func_8001D924, {});
}

// On the frame thread, after the set-up's body: the font as the font load
// makes it from the cartridge's file (texels at +0x3C, colour key black).
inline void load_font(std::uint8_t* r, RegisterContext* ctx) {
    namespace support = translated::support;
    support::Frame frame(r, ctx, 0x80, 0x7C);
    support::call(r, ctx, func_80007330, {});
    translated::testing::plant(r, translated::testing::file_system_values());
    translated::testing::plant_inflate_game_tables(r);
    if (mips::lo32(support::call(r, ctx, fs_init_guess, {0})) != 1) std::abort();
    const mips::gpr requester = support::call(r, ctx, func_80007358, {8, 512, 10, addr(answer_job_entry)});
    translated::testing::plant(r, translated::testing::debug_font_values());
    support::call(r, ctx, func_8001E844, {requester});
    word(r, DebugOverlay::character_string, glyph_order);
    put_string(r, glyph_order, glyphs);
}

// On the frame thread before the first frame: the common body of the set-up
// at 16 bits per pixel, and the font through the game's file system from
// the cartridge's archive.
inline void set_up_graphics(std::uint8_t* r, RegisterContext* ctx) {
    set_up_graphics_body(r, ctx, 16);
    load_font(r, ctx);

    // The picture's own state over the set-up's: a red clear, no borders,
    // the bars on; the chains of parity 0.
    byte(r, rs(RenderState::clear_colour), 255);
    byte(r, rs(RenderState::border_enable), 0);
    byte(r, DebugOverlay::bars_on, 1);
    func_80008020(r, ctx);
}

// The text once in each of `rows`, from x = text_x, as the game's code
// queues it before a frame's close.
inline constexpr std::uint32_t text_x = 40, glyph_width = 8, glyph_height = 7;
inline void queue_text(std::uint8_t* r, const std::vector<std::uint32_t>& rows) {
    std::uint32_t n = 0;
    for (std::uint32_t y : rows) {
        for (std::uint32_t i = 0; text[i] != 0; ++i, ++n) {
            const std::uint32_t rec = DebugOverlay::queue + DebugTextRecord::size * n;
            mips::sh(r, addr(rec + DebugTextRecord::x), text_x + glyph_width * i);
            mips::sh(r, addr(rec + DebugTextRecord::y), y);
            byte(r, rec + DebugTextRecord::character, static_cast<std::uint8_t>(text[i]));
        }
    }
    mips::sh(r, addr(DebugOverlay::count), n);
}

// ImageMagick's arguments that lay the text of `rows` over a picture: each
// glyph cell cropped from the sheet, its black transparent, at its place.
inline std::string text_composites(const std::vector<std::uint32_t>& rows) {
    std::string out;
    for (std::uint32_t y : rows) {
        for (std::uint32_t i = 0; text[i] != 0; ++i) {
            const char* at = std::strchr(glyphs, text[i]);
            if (at == nullptr) continue;
            const std::uint32_t p = static_cast<std::uint32_t>(at - glyphs);
            out += " \\( " + sheet_png() + " -crop " + std::to_string(glyph_width) + "x" + std::to_string(glyph_height) +
                   "+" + std::to_string(glyph_width * (p % 21)) + "+" + std::to_string(glyph_height * (p / 21)) +
                   " +repage -transparent black \\) -geometry +" + std::to_string(text_x + glyph_width * i) + "+" +
                   std::to_string(y) + " -composite";
        }
    }
    return out;
}

// The text twice and the two spans, as the game's code leaves them before a
// frame's close.
inline void queue_overlays(std::uint8_t* r) {
    queue_text(r, {text_rows[0], text_rows[1]});
    word(r, callbacks_ticks, span_ticks[0]);
    word(r, audio_duration, span_ticks[1]);
    word(r, elapsed_divisor, 0);
    word(r, elapsed_divisor + 4, 46875000u);
}

}  // namespace frame_cycle_overlays
