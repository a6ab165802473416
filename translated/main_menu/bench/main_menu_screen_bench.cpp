// The main menu's own work in a frame of sub-state 2: the wipe's step over
// a picture of the edge's 16 rows, then the edge's matrix rebuilt and its
// node pushed into the view. The frame's services (the panel, the text and
// the draw passes) are the landed routines' and have their own benchmarks.
// Goal: far below 200 us.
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
constexpr std::uint32_t wipe = 0x80400000u, picture_a = 0x80410000u, picture_b = 0x80420000u;

struct Machine : aesk_testing::RdramMachine {
    Machine() {
        const std::uint32_t floats[][2] = {{W::speed, 0x3F800000u},        {E::right_scale, 0x3F000000u},
                                           {E::right_offset, 0x3E800000u}, {E::left_scale, 0x3F000000u},
                                           {E::row_height, 0x3F800000u},   {E::coordinate_scale, 0x45800000u},
                                           {E::threshold, 0x4F000000u},    {E::alpha_scale, 0x437F0000u},
                                           {MainMenuScreen::one, 0x3F800000u}};
        for (const auto& f : floats) word(f[0], f[1]);
        for (std::uint32_t p : {picture_a, picture_b}) {
            word(p + PictureDescriptor::sprite, p + 0x100);
            word(p + PictureDescriptor::texture_ids, p + 0x4000);
            mips::sh(rdram, mips::addr(p + 0x100 + W::image_width), width);
            mips::sh(rdram, mips::addr(p + 0x100 + W::image_height), height);
            word(p + 0x100 + W::image_texels, p + 0x1000);
        }
        // The wipe and its edge as the screen's set-up makes them.
        word(wipe + W::shown, picture_a);
        word(wipe + W::incoming, picture_b);
        word(wipe + W::edge_mesh, wipe + 0x1000);
        word(wipe + W::last_column, W::no_column);
        mips::sb(rdram, mips::addr(MainMenuScreen::keep_background), 0);
        s.wipe = mips::addr(wipe);
        s.sub_state = 2;
        s.step = 1.0f;
    }
    translated::main_menu::MenuScreen s;
};

void BM_WipeFrame(benchmark::State& state) {
    Machine m;
    std::uint32_t frame = 0;
    for (auto _ : state) {
        // Restart before the wipe runs off the picture: every frame moves a
        // column and none builds the next page.
        if (frame++ % (width - 4) == 0) {
            m.word(wipe + W::position, 0);
            m.word(wipe + W::last_column, W::no_column);
        }
        m.word(FrontendScene::view + view_record::root, 0);
        translated::main_menu::run_wipe(m.rdram, &m.ctx, m.s);
        translated::main_menu::push_wipe_edge(m.rdram, &m.ctx, m.s);
    }
}
BENCHMARK(BM_WipeFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
