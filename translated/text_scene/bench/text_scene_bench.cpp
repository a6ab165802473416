// Cost of laying out a 4 KiB scene text whose words come close to the line's
// limit, so that most lines end past it and restart at an earlier space; its
// lines freed again in each round. The counters give the lines and the
// restarts per line (each restart gives its vertex block back), counted in
// one round outside the timing. Goal: at most 1 ms a layout, at most one
// restart per word.
//
// And one frame of the scene's own work in its last state with four path
// objects flying: the camera and listener matrices, the sound update, the
// state step with the paths, draws and effects, and the second model's
// count. The draws queue nothing (the models are tested on the other
// frames and were not seen), the effects are of no kind and audio is not
// initialised. Goal: at most 50 us.
#include <benchmark/benchmark.h>

#include <bit>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "aesk_testing/bench/rdram_machine.h"
#include "aesk_testing/translated/game_data.h"
#include "aesk_testing/translated/math_game_data.h"
#include "heap/heap.h"
#include "records/assets.h"
#include "records/collision.h"
#include "records/game_progress.h"
#include "records/model_effects.h"
#include "records/math_constants.h"
#include "records/math_records.h"
#include "records/menu_text.h"
#include "records/model_mesh.h"
#include "records/text.h"
#include "records/text_scene.h"
#include "text_scene/text_scene.h"
#include "text_scene/text_scene_support.h"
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

struct FlightMachine : aesk_testing::RdramMachine {
    static constexpr std::uint32_t vars = 0x80380000u, paths = 0x80384000u, effects = 0x80385000u;
    static constexpr std::uint32_t models = 0x80386000u, instances = 0x80387000u, points = 8;
    void real(std::uint32_t a, float v) { word(a, std::bit_cast<std::uint32_t>(v)); }

    FlightMachine() {
        using V = TextSceneVariables;
        using P = ScenePathObject;
        veskor::mark_game_side_thread();
        std::vector<translated::testing::GameDatum> data = translated::testing::asin_game_data();
        const std::vector<translated::testing::GameDatum> trig = translated::testing::trig_game_data();
        data.insert(data.end(), trig.begin(), trig.end());
        translated::testing::add_floats(data, weight_coefficients, {0.5f, 1.0f, 1.5f, 2.0f, 2.5f}, "spline weights");
        translated::testing::plant(rdram, data);
        real(identity43_one, 1.0f);
        real(translation43_one, 1.0f);
        real(inverse_numerator, 1.0f);
        for (const auto& k : apply_rotation_constants) {
            real(k.degrees_to_radians, 0.0174533f);
            real(k.diagonal_one, 1.0f);
        }
        real(PathData::time_scale, 1.0f);
        real(PathData::look_back, 0.25f);
        const std::pair<std::uint32_t, float> constants[] = {
            {K::phase_unit, 1000.0f}, {K::phase_done, 1.0f}, {K::phase_cap, 0.75f}, {K::object_scale, 2.0f},
            {K::path_fifth, 3.0f},    {K::object_x, 10.0f},  {K::object_y, 20.0f},  {K::sound_time, 3.0f},
            {K::camera_scale, 0.5f},  {K::fade_length, 4.0f}, {K::fade_full, 0.8f},
        };
        for (const auto& [at, v] : constants) real(at, v);
        for (std::uint32_t b = 0; b < V::size; b += 4) word(vars + b, 0);
        mips::sb(rdram, mips::addr(vars + V::state), V::flight);
        mips::sb(rdram, mips::addr(vars + V::sound_started), 1);
        real(vars + V::frame_step, 1.0f);
        real(vars + V::camera_offset, 12.5f);
        word(vars + V::release_count, 100);
        word(game_frame_counter, 0);
        mips::sb(rdram, mips::addr(SceneLevelTables::path_count(0)), 4);
        for (std::uint32_t i = 0; i < 4; ++i) {
            const std::uint32_t r = P::at(i), b = instances + 0x200 * i, m = models + 0x100 * i, path = paths + 0x200 * i;
            word(r + P::instance, b);
            word(r + P::effect, effects + 0x40 * i);
            mips::sh(rdram, mips::addr(effects + 0x40 * i + ModelEffectRecord::kind), ModelEffectRecord::no_kind);
            word(b + ModelInstance::model, m);
            mips::sh(rdram, mips::addr(b + ModelInstance::flags), ModelInstance::caller_memory | ModelInstance::test_odd);
            real(m + ModelRecord::radius_scale, 1.5f);
            word(r + P::path, points);
            word(r + P::path + 4, path);
            word(r + P::path + 8, path + 0x100);
            for (std::uint32_t p = 0; p < points; ++p) {
                real(path + 12 * p, static_cast<float>(p));
                real(path + 12 * p + 8, static_cast<float>(2 * p));
                real(path + 0x100 + 4 * p, static_cast<float>(p));
            }
        }
    }
    void frame() {
        mips::set_fpr_s(&ctx, 12, 12.5f);
        ovl1_func_800AAC60(rdram, &ctx);
        mips::set_fpr_s(&ctx, 12, 1.0f);
        mips::set_fpr_s(&ctx, 14, 12.5f);
        ctx.r[mips::a2] = 0;
        ovl1_func_800AA278(rdram, &ctx);
        word(TextScene::view + view_record::root, 0);
        translated::text_scene::state_step(rdram, &ctx, mips::addr(vars));
        translated::text_scene::second_model_step(rdram, &ctx, mips::addr(vars));
    }
};

void BM_TextSceneFlightFrame(benchmark::State& state) {
    FlightMachine m;
    for (auto _ : state) m.frame();
}
BENCHMARK(BM_TextSceneFlightFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
