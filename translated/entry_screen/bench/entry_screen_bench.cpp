// Cost of the entry screen's own work in one frame, apart from the draw and
// the picture job's tiles: the selection logic with its camera, the name
// panel, the speech step, the picture and scene animation and the light
// beams; once while browsing and once in the middle of a picture's
// fade-out. Audio is not initialised, so sounds return at once. Goal: at
// most 50 us per frame.
#include <benchmark/benchmark.h>

#include <bit>
#include <cstdint>

#include "aesk_testing/bench/rdram_machine.h"
#include "entry_screen/entry_screen.h"
#include "entry_screen/tests/entry_screen_frame_data.h"
#include "records/entry_screen.h"
#include "records/menu_support.h"
#include "records/menu_text.h"
#include "records/pictures.h"

namespace {

using namespace translated::records;
using X = EntryScreen;

constexpr std::uint32_t sprite = 0x80300000, font = 0x80301000, element = 0x80302000, list = 0x80303000;

struct Machine : aesk_testing::RdramMachine {
    void byte(std::uint32_t a, std::uint32_t v) { mips::sb(rdram, mips::addr(a), v); }
    void half(std::uint32_t a, std::uint32_t v) { mips::sh(rdram, mips::addr(a), v); }
    void real(std::uint32_t a, float v) { word(a, std::bit_cast<std::uint32_t>(v)); }
    explicit Machine(std::uint32_t change_step) {
        entry_screen_test::plant_frame_constants(rdram);
        for (std::uint32_t at = 0x80096964u; at <= 0x80096AD4u; at += 4) real(at, 1.5f);
        // The information line's page: one font whose elements are empty.
        word(MenuElementTable::at(EntryScreenText::line_page), font);
        half(font + MenuFontRecord::element_count, 2);
        for (std::uint32_t e = 0; e < 2; ++e) word(font + MenuFontRecord::elements + 4 * e, element);
        word(list + SortedElementList::entries, list + 0x100);
        half(list + SortedElementList::capacity, 64);
        word(X::draw_list, list);
        word(X::picture_sprite, sprite);
        word(X::second_layer, X::second_layer_sprite);
        word(X::selectable_mask, 0xF);
        byte(X::current_index, 1);
        byte(X::shown_index, change_step == 0 ? 1 : 2);
        byte(X::phase, X::phase_browsing);
        byte(X::change_step, change_step);
        word(X::description_voice, 0xFFFFFFFFu);
        real(X::frame_step, 1.0f);
        real(X::slide_position, 1.0f);
        real(X::picture_level, 1.0f);
    }
    void frame() {
        // The fade-out stays in its middle.
        real(X::fade_timer, 0.25f);
        call(ovl1_func_800A072C, {});
        call(ovl1_func_800A187C, {});
        mips::set_fpr_s(&ctx, 12, 1.0f);
        call(ovl1_func_800A3650, {});
        mips::set_fpr_s(&ctx, 12, 1.0f);
        call(ovl1_func_800A197C, {});
        word(X::view + view_record::root, 0);
        call(ovl1_func_800A11D0, {});
    }
};

void BM_EntryScreenFrameBrowsing(benchmark::State& state) {
    Machine m(0);
    for (auto _ : state) m.frame();
}
BENCHMARK(BM_EntryScreenFrameBrowsing)->Unit(benchmark::kMicrosecond);

void BM_EntryScreenFrameFadingOut(benchmark::State& state) {
    Machine m(1);
    for (auto _ : state) m.frame();
}
BENCHMARK(BM_EntryScreenFrameFadingOut)->Unit(benchmark::kMicrosecond);

}  // namespace
