// Cost of laying out a 4 KiB scene text whose words come close to the line's
// limit, so that most lines end past it and restart at an earlier space; its
// lines freed again in each round. The counters give the lines and the
// restarts per line (each restart gives its vertex block back), counted in
// one round outside the timing. Goal: at most 1 ms a layout, at most one
// restart per word.
#include <benchmark/benchmark.h>

#include <bit>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>

#include "aesk_testing/bench/rdram_machine.h"
#include "heap/heap.h"
#include "records/math_constants.h"
#include "records/menu_text.h"
#include "records/model_mesh.h"
#include "records/text.h"
#include "records/text_scene.h"
#include "text_scene/text_scene.h"
#include "veskor/threads.h"

namespace {

using namespace translated::records;
using K = TextSceneData;

constexpr std::uint32_t font = 0x80350000u, texts = 0x80352000u, node = 0x80360000u;

struct Machine : aesk_testing::RdramMachine {
    void byte(std::uint32_t a, std::uint32_t v) { mips::sb(rdram, mips::addr(a), v); }
    void half(std::uint32_t a, std::uint32_t v) { mips::sh(rdram, mips::addr(a), v); }
    void real(std::uint32_t a, float v) { word(a, std::bit_cast<std::uint32_t>(v)); }

    Machine() {
        veskor::mark_game_side_thread();
        call(func_80002550, {0, 0, 0x80400000u, 0x80500000u});
        real(identity43_one, 1.0f);
        // Page 3: lower-case letters of widths 2..8.
        const std::uint32_t codes = font + 0x400, advances = font + 0x500, a = font + 0x600, s = font + 0x700;
        word(MenuElementTable::at(TextScene::text_page), font);
        half(font + MenuFontRecord::glyph_count, 26);
        word(font + MenuFontRecord::codes, codes);
        word(font + MenuFontRecord::advances, advances);
        word(font + MenuFontRecord::handles_a, a);
        word(font + MenuFontRecord::handles_s, s);
        for (std::uint32_t g = 0; g < 26; ++g) {
            byte(codes + g, 'a' + g);
            byte(advances + g, 2 + g % 7);
            half(a + 2 * g, 0x1000 + g);
            half(s + 2 * g, 0x2000 + g);
        }
        const std::pair<std::uint32_t, float> constants[] = {
            {K::glyph_scale, 1.0f}, {K::wrap_x, 100.0f},    {K::end_width, 0.5f},     {K::centre, 90.0f},
            {K::centre_share, 0.5f}, {K::line_width, 110.0f}, {K::least_extra, -0.75f}, {K::margin, 5.0f},
            {K::line_advance, 10.0f}, {K::space_width, 4.0f}, {K::corner_offset, 0.25f}, {K::advance_scale, 1.5f},
        };
        for (const auto& [at, v] : constants) real(at, v);
        // Words of 6 to 8 letters: about one in two crosses the limit.
        std::mt19937 gen(7);
        std::uniform_int_distribution<int> length(6, 8), letter(0, 25);
        std::string text;
        while (text.size() < 4096 - 9) {
            if (!text.empty()) text += ' ';
            for (int i = length(gen); i > 0; --i) text += static_cast<char>('a' + letter(gen));
        }
        words = 1;
        for (char c : text) words += c == ' ' ? 1 : 0;
        half(string_count, 1);
        word(string_block, texts);
        half(texts + StringBlock::offset(0), 0x100);
        for (std::size_t i = 0; i <= text.size(); ++i) byte(texts + 0x100 + static_cast<std::uint32_t>(i), i < text.size() ? text[i] : 0);
        byte(SceneLevelTables::text_id(0), 0);
    }
    void lay_out() { call(ovl1_func_800A96A4, {0, node}); }
    void free_lines() { call(ovl1_func_800AAB24, {node}); }
    std::uint32_t lines() const {
        std::uint32_t n = 0;
        for (std::uint32_t l = word(node + ModelNode::meshes); l != 0; l = word(l + ModelMesh::next)) ++n;
        return n;
    }
    std::uint32_t words = 0;
};

// The vertex blocks given back during one layout: its restarts.
std::uint32_t frees = 0;
void count_frees(const char* name) {
    if (std::string_view(name) == "func_8000227C") ++frees;
}

void BM_TextSceneLayout(benchmark::State& state) {
    Machine m;
    frees = 0;
    vantor::install_function_trace_hook(count_frees);
    vantor::function_trace_mode = 1;
    m.lay_out();
    vantor::function_trace_mode = 0;
    vantor::install_function_trace_hook(nullptr);
    const std::uint32_t lines = m.lines();
    m.free_lines();
    for (auto _ : state) {
        m.lay_out();
        m.free_lines();
    }
    state.counters["lines"] = lines;
    state.counters["restarts_per_line"] = static_cast<double>(frees) / lines;
    state.counters["restarts_per_word"] = static_cast<double>(frees) / m.words;
}
BENCHMARK(BM_TextSceneLayout)->Unit(benchmark::kMicrosecond);

}  // namespace
