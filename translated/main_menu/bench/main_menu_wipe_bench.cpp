// The wipe's per-frame work for a picture of the edge's full 16 rows: the
// edge rebuild alone and a whole step (rebuild, advance, one column
// exchanged), goal: each far below 20 us; and the main menu's own work in a
// frame of sub-state 2 (the step, then the edge's matrix rebuilt and its
// node pushed into the view; the frame's services, the panel, the texts and
// the draw passes, have their own benchmarks), goal: far below 200 us.
#include <benchmark/benchmark.h>

#include <bit>
#include <cstdint>

#include "aesk_testing/bench/rdram_machine.h"
#include "halden/translated.h"
#include "main_menu/main_menu.h"
#include "main_menu/main_menu_screen.h"
#include "records/frontend.h"
#include "records/main_menu.h"
#include "records/math_records.h"
#include "records/pictures.h"

using namespace translated::records;
using W = PictureWipe;
using E = WipeEdgeMesh;

namespace {

constexpr std::uint32_t width = 64, height = E::rows;
constexpr std::uint32_t wipe = 0x80400000u, edge = 0x80401000u, picture_a = 0x80410000u, picture_b = 0x80420000u;

struct Machine : aesk_testing::RdramMachine {
    Machine() {
        const std::uint32_t floats[][2] = {{W::speed, 0x3F800000u},          {E::right_scale, 0x3F000000u},
                                           {E::right_offset, 0x3E800000u},   {E::left_scale, 0x3F000000u},
                                           {E::row_height, 0x3F800000u},     {E::coordinate_scale, 0x45800000u},
                                           {E::threshold, 0x4F000000u},      {E::alpha_scale, 0x437F0000u}};
        for (const auto& f : floats) word(f[0], f[1]);
        for (std::uint32_t p : {picture_a, picture_b}) {
            word(p + PictureDescriptor::sprite, p + 0x100);
            word(p + PictureDescriptor::texture_ids, p + 0x4000);
            mips::sh(rdram, mips::addr(p + 0x100 + W::image_width), width);
            mips::sh(rdram, mips::addr(p + 0x100 + W::image_height), height);
            word(p + 0x100 + W::image_texels, p + 0x1000);
        }
        word(wipe + W::shown, picture_a);
        word(wipe + W::incoming, picture_b);
        word(wipe + W::edge_mesh, edge);
        word(wipe + W::last_column, W::no_column);
    }
};

void BM_EdgeRebuild(benchmark::State& state) {
    Machine m;
    m.word(wipe + W::position, std::bit_cast<std::uint32_t>(20.25f));
    for (auto _ : state) m.call(ovl1_func_800B3518, {wipe});
}
BENCHMARK(BM_EdgeRebuild)->Unit(benchmark::kMicrosecond);

void BM_WipeStep(benchmark::State& state) {
    Machine m;
    std::uint32_t frame = 0;
    for (auto _ : state) {
        // Restart before the wipe runs off the picture, so every step moves a column.
        if (frame++ % width == 0) {
            m.word(wipe + W::position, 0);
            m.word(wipe + W::last_column, W::no_column);
        }
        m.call(ovl1_func_800B3150, {wipe, 0x3F800000u});
    }
}
BENCHMARK(BM_WipeStep)->Unit(benchmark::kMicrosecond);

void BM_WipeFrame(benchmark::State& state) {
    Machine m;
    translated::main_menu::MenuScreen s;
    s.wipe = mips::addr(wipe);
    s.sub_state = 2;
    s.step = 1.0f;
    mips::sb(m.rdram, mips::addr(MainMenuScreen::keep_background), 0);
    std::uint32_t frame = 0;
    for (auto _ : state) {
        // Restart before the wipe runs off the picture: every frame moves a
        // column and none builds the next page.
        if (frame++ % (width - 4) == 0) {
            m.word(wipe + W::position, 0);
            m.word(wipe + W::last_column, W::no_column);
        }
        m.word(FrontendScene::view + view_record::root, 0);
        translated::main_menu::run_wipe(m.rdram, &m.ctx, s);
        translated::main_menu::push_wipe_edge(m.rdram, &m.ctx, s);
    }
}
BENCHMARK(BM_WipeFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
