// The main menu's own work in a frame of sub-state 0 on page 0: the idle
// time, the pad read, the panel's navigation and its update over the text
// services (a five-item panel of thirteen laid-out lines of 12 glyphs each),
// and the title change's step; once with the panel in and the pad idle, once
// while the panel fades in and every line slides. The frame's other
// services (the background and draw passes, the models, the slots) have
// their own benchmarks. Goal: far below 200 us.
#include <benchmark/benchmark.h>

#include <bit>
#include <cstdint>
#include <initializer_list>
#include <utility>

#include "aesk_testing/bench/rdram_machine.h"
#include "aesk_testing/translated/game_data.h"
#include "aesk_testing/translated/math_game_data.h"
#include "halden/translated.h"
#include "main_menu/main_menu.h"
#include "main_menu/main_menu_screen.h"
#include "records/collision.h"
#include "records/main_menu.h"
#include "records/menu_text.h"

using namespace translated::records;
using P = MenuPanel;
using K = MenuPanelFrameData;
using E = MenuTextElement;
using R = MenuFontRecord;

namespace {

constexpr std::uint32_t font = 0x80300000u, codes = 0x80300200u, handles_a = 0x80300400u, handles_s = 0x80300600u;
constexpr std::uint32_t elements = 0x80301000u, glyphs = 0x80302000u;
constexpr std::uint32_t glyph_total = 64, lines = 13, line_glyphs = 12, items = 5;

struct Machine : aesk_testing::RdramMachine {
    void half(std::uint32_t a, std::uint32_t v) { mips::sh(rdram, mips::addr(a), v); }
    void byte(std::uint32_t a, std::uint32_t v) { mips::sb(rdram, mips::addr(a), v); }
    void real(std::uint32_t a, float v) { word(a, std::bit_cast<std::uint32_t>(v)); }

    Machine() {
        translated::testing::plant_trig_game_data(rdram);
        const std::pair<std::uint32_t, float> floats[] = {
            {K::pulse, 1.0f},          {K::red_swing, 20.0f},       {K::green_swing, 30.0f},
            {K::blue_swing, 40.0f},    {K::alpha, 255.0f},          {K::slide, 10.0f},
            {K::title_ease, 1.0f},     {K::title_slide_step, 5.0f}, {K::item_ease, 1.0f},
            {K::item_slide_step, 7.0f}, {K::shadow_cap, 4.0f},      {K::shadow_still, 0.9f},
            {K::shadow_rate, 2.0f},    {K::cursor_shadow_alpha, 0.5f}, {K::cursor_shadow_divisor, 1.0f},
            {K::title_shadow_alpha, 100.0f}, {PathData::ease_clamp, 1.0f}, {PathData::ease_knee, 0.5f},
            {PathData::ease_end, 1.0f}, {MainMenuScreen::idle_again, 30.0f}};
        for (const auto& [at, v] : floats) real(at, v);
        for (std::uint32_t t : {K::alpha_threshold, K::cursor_shadow_threshold, K::title_shadow_threshold})
            real(t, 2147483648.0f);
        for (std::uint32_t c = 0; c < 3; ++c) {
            byte(menu_title_rgb + c, 200 + c);
            byte(K::normal_rgb + c, 100 + c);
        }
        // The lines' font: both glyph variants, every line laid out.
        word(MenuElementTable::at(P::group), font);
        half(font + R::glyph_count, glyph_total);
        word(font + R::codes, codes);
        word(font + R::handles_a, handles_a);
        word(font + R::handles_s, handles_s);
        byte(font + R::has_s, 1);
        for (std::uint32_t g = 0; g < glyph_total; ++g) {
            byte(codes + g, 32 + g);
            half(handles_a + 2 * g, 0x100 + g);
            half(handles_s + 2 * g, 0x200 + g);
        }
        half(font + R::element_count, lines);
        word(font + R::in_use, (1u << lines) - 1);
        for (std::uint32_t i = 0; i < lines; ++i) {
            const std::uint32_t e = elements + E::size * i, h = glyphs + 2 * line_glyphs * i;
            word(font + R::elements + 4 * i, e);
            half(e + E::glyph_count, line_glyphs);
            word(e + E::handles, h);
            word(e + E::flags, E::blended);
            real(e + E::y, 40.0f + 36.0f * static_cast<float>(i));
            for (std::uint32_t k = 0; k < line_glyphs; ++k) half(h + 2 * k, 0x100 + (7 * i + k) % glyph_total);
        }
        // Page 0 with five items, the cursor on the second.
        byte(P::address + P::page, 0);
        byte(P::address + P::count, items);
        half(P::address + P::mask, (1u << items) - 1);
        byte(P::address + P::cursor, 1);
        for (std::uint32_t i = 0; i < items; ++i) {
            byte(P::address + P::kind(i), 1);
            real(P::address + P::resting_x(i), 100.0f + 10.0f * static_cast<float>(i));
        }
        real(P::address + P::title_rest_x, -50.0f);
    }

    static translated::main_menu::MenuScreen screen(float visibility) {
        translated::main_menu::MenuScreen s;
        s.panel = mips::addr(P::address);
        s.sub_state = 0;
        s.step = 1.0f / 60.0f;
        s.one = 1.0f;
        s.visibility = visibility;
        s.last_visibility = visibility;
        return s;
    }

    // The menu's own part of one sub-state-0 frame.
    void frame(translated::main_menu::MenuScreen& s) {
        translated::main_menu::run_menu(rdram, &ctx, s);
        call(ovl1_func_800B2740, {P::address, std::bit_cast<std::uint32_t>(s.step)});
    }
};

void BM_MenuFrame(benchmark::State& state) {
    Machine m;
    auto s = Machine::screen(1.0f);
    for (auto _ : state) {
        // Never idle long enough to leave.
        s.idle_timer = 1000.0f;
        m.frame(s);
    }
    // The frame did its work: the items coloured (the cursor's highlight
    // not the plain colour), the title opaque.
    if (mips::lbu(m.rdram, mips::addr(elements + E::red)) != 100 ||
        mips::lbu(m.rdram, mips::addr(elements + E::size + E::red)) == 100 ||
        mips::lbu(m.rdram, mips::addr(elements + E::size * K::title_element + E::alpha)) != 255)
        state.SkipWithError("the panel's update did not reach its lines");
}
BENCHMARK(BM_MenuFrame)->Unit(benchmark::kMicrosecond);

void BM_MenuFrameFadingIn(benchmark::State& state) {
    Machine m;
    auto s = Machine::screen(0.0f);
    for (auto _ : state) {
        s.idle_timer = 1000.0f;
        // Start the fade again before it ends, so every frame slides the lines.
        if (s.visibility > 0.9f) s.visibility = 0.0f;
        m.frame(s);
    }
}
BENCHMARK(BM_MenuFrameFadingIn)->Unit(benchmark::kMicrosecond);

}  // namespace
