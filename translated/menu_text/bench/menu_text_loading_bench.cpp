// Cost of loading a 96-glyph font of two levels from a fixture cartridge:
// both glyph files read through the loader job, 192 textures registered,
// the map, elements and glyph areas made. Between runs the texture tables
// are set up afresh and the font's blocks given back, so that every run
// finds the room the first one found.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "aesk_testing/translated/system_archive_writer.h"
#include "display_list/display_list.h"
#include "heap/heap.h"
#include "menu_text/menu_text.h"
#include "records/game_progress.h"
#include "records/menu_text.h"
#include "records/textures.h"
#include "system/bench/system_bench_session.h"
#include "system/system_files.h"

using namespace translated::records;

namespace {

constexpr std::uint32_t glyphs = 96, cell = 12, rows = 14;
constexpr std::uint32_t font = 0x80540000u, data = 0x80541000u, text = 0x80542000u;

std::vector<std::uint8_t> glyph_file(std::uint32_t level) {
    std::vector<std::uint8_t> file(MenuTextLoading::file_header, 0);
    const std::uint32_t length = (((cell >> level) + 1) >> 1) * rows / (1u << level);
    for (std::uint32_t i = 0; i < glyphs * length; ++i) file.push_back(static_cast<std::uint8_t>(i * 7 + level));
    return file;
}

system_bench::GameSession& session() {
    return system_bench::GameSession::get(
        [](romfixture::ImageBuilder& image) {
            system_test::ArchiveWriter(image).write({{"menu", {{"tex/f1.fnt", glyph_file(0)}, {"tex/f1_1.fnt", glyph_file(1)}}}});
        },
        [](system_bench::GameSession& s) {
            s.start_file_system();
            s.write_u32(main_job_id, s.create_job(8, 512, 10, 0x80100F00u));
            s.write_cstring(text, "menu");
            s.write_u32(game_mission_file, s.call_v0(func_80004F24, {text}));
            // The one suffix the two levels need, as the format gives it for level 1.
            s.write_cstring(MenuTextLoading::level_suffix_format, "_1");
            s.write_cstring(MenuTextLoading::file_name_format, "%s%s.fnt");
            for (std::uint32_t b = 0; b < TextureDescriptor::size; b += 4) s.write_u32(MenuTextLoading::descriptor_template + b, 0);
            for (std::uint32_t b = 0; b < TextureSourceHeader::size; b += 4) s.write_u32(MenuTextLoading::header_template + b, 0);
            s.write_u32(MenuTextLoading::header_template + TextureSourceHeader::name_address, MenuTextLoading::key_buffer);
            s.write_u32(MenuTextLoading::key_buffer, 0);
            s.write_u32(MenuElementTable::at(1), font);
            for (std::uint32_t b = 0; b < MenuFontRecord::size; b += 4) s.write_u32(font + b, 0);
            s.write_u32(font + MenuFontRecord::glyph_count, glyphs << 16 | cell);
            s.write_u32(font + MenuFontRecord::stored_rows, rows << 16 | 12);
            s.write_u32(font + MenuFontRecord::codes, data);
            for (std::uint32_t g = 0; g < glyphs; g += 4) {
                s.write_u32(data + g, (32 + g) << 24 | (33 + g) << 16 | (34 + g) << 8 | (35 + g));
            }
            s.write_u32(font + MenuFontRecord::base_name, data + 0x100);
            s.write_cstring(data + 0x100, "tex/f1");
            s.write_u32(font + MenuFontRecord::fixed_width, 0x01000000u);
            s.write_u32(font + MenuFontRecord::advances, data + 0x200);
            s.write_u32(font + MenuFontRecord::space_adjust, 0x00020101u);  // adjustment 0, two files, both variants
            s.write_u32(font + MenuFontRecord::key_letter, static_cast<std::uint32_t>('B') << 24);
        });
}

// Texture memory of 128 KB with room for every glyph of both variants.
void fresh_textures(system_bench::GameSession& s) {
    s.write_u32(0x80610000u, 0x80630000u);
    s.write_u32(0x80610004u, 0x80640000u);
    s.set_args({320, 240, 8, 6});
    const std::uint32_t list[] = {16, 0x80650000u, 0x80660000u, 0x80600000u, 2640, 0x80610000u, 0x80680000u,
                                  0x20000u, 0x80670000u, 0x1000, 0, 2, 2 * glyphs + 8, 2 * glyphs + 8};
    for (std::uint32_t i = 0; i < 14; ++i) s.set_stack_arg(i, list[i]);
    s.call(func_80011DB8);
}

void give_back(system_bench::GameSession& s) {
    for (std::uint32_t field : {MenuFontRecord::char_map, MenuFontRecord::handles_a, MenuFontRecord::handles_s, MenuFontRecord::positions,
                                MenuFontRecord::handles, MenuFontRecord::elements}) {
        s.call_v0(func_8000227C, {s.read_u32(font + field)});
    }
}

void BM_LoadTwoLevelFontOf96Glyphs(benchmark::State& state) {
    system_bench::GameSession& s = session();
    for (auto _ : state) {
        state.PauseTiming();
        s.on_game_thread([&] { fresh_textures(s); });
        state.ResumeTiming();
        s.on_game_thread([&] { s.call_v0(func_80077130, {0, 1, 1, 200}); });
        state.PauseTiming();
        const std::uint32_t last = s.read_u32(s.read_u32(font + MenuFontRecord::handles_a) + 2 * (glyphs - 2));
        if ((last & 0xFFFF) == MenuFontRecord::no_handle) {
            state.SkipWithError("the last glyph got no texture");
            break;
        }
        state.ResumeTiming();
        state.PauseTiming();
        s.on_game_thread([&] { give_back(s); });
        state.ResumeTiming();
    }
}
// The work runs on game threads, so the benchmark's own CPU time says nothing.
BENCHMARK(BM_LoadTwoLevelFontOf96Glyphs)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
