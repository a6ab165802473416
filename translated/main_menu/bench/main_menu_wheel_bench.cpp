// The character wheel's frame on a wheel record: coasting, the ring's
// matrix and light, the fade's alphas, the selection and the pulsing
// placement of the character in front. Goal: far below 20 us.
#include <benchmark/benchmark.h>

#include <bit>
#include <cstdint>
#include <utility>

#include "aesk_testing/bench/rdram_machine.h"
#include "aesk_testing/translated/game_data.h"
#include "aesk_testing/translated/math_game_data.h"
#include "halden/translated.h"
#include "main_menu/main_menu.h"
#include "records/main_menu.h"
#include "records/math_constants.h"
#include "records/menu_text.h"

using namespace translated::records;
using C = CharacterWheel;
using R = MenuFontRecord;

namespace {

// Each record gets its own stretch of emulated memory: the codes can grow by 0x1000 bytes before
// they reach the font, the font's own codes by 0x100 before the advances.
constexpr std::uint32_t view = 0x80400000u, wheel = 0x80401000u, codes = 0x80403000u;
constexpr std::uint32_t font = 0x80404000u, font_codes = 0x80404200u, advances = 0x80404300u;

// Building one plants everything the wheel's frame reads; a benchmark then has to restore only
// what a frame changes.
struct Machine : aesk_testing::RdramMachine {
    Machine() {
        translated::testing::plant(rdram, translated::testing::trig_game_data());
        // Angles count in characters, not radians: a full turn is 29, for characters 0 to 28. The
        // spacing turns that into radians, as 29 * 0.2166 is about 6.281, close to two pi.
        const std::pair<std::uint32_t, float> floats[] = {
            {C::divisor, 1.0f},       {C::width_divisor, 1.0f},  {C::spacing, 0.2166f},    {C::up, 1.0f},
            {C::row_offset, 0.5f},    {C::row_scale, 0.25f},     {C::back_least, -0.01f},  {C::ahead_least, 0.01f},
            {C::step, 1.0f},          {C::step_offset, 0.5f},    {C::snap_below, 0.25f},   {C::snap_above, 0.125f},
            {C::wrap_add, 29.0f},     {C::turn, 29.0f},          {C::shown_above, 0.0f},   {C::draw_scale, 2.0f},
            {C::time_divisor, 1.7f},  {C::light_rate, 2.4f},     {C::full, 1.0f},          {C::fade_turn, 3.0f},
            {C::fade_depth, 4.0f},    {C::depth, -10.0f},        {C::light_z, 5.0f},       {C::red_swing, 0.3f},
            {C::green_swing, -0.8f},  {C::blue_swing, 0.7f},     {C::colour_base, 0.5f},   {C::range_rate, 1.5f},
            {C::range_swing, 4.0f},   {C::range_base, 13.0f},    {C::alpha_scale, 200.0f}, {C::select_turn, 29.0f},
            {C::select_count, 29.0f}, {C::pulse_rate, 1.0f},     {C::pulse_swing, 0.25f},  {C::pulse_base, 1.0f},
            {C::pulse_least, 0.5f},   {C::still_scale, 0.75f}};
        for (const auto& [a, v] : floats) word(a, std::bit_cast<std::uint32_t>(v));
        // Each entry names its own pair of addresses, so the degree factor (pi / 180) and the 1.0
        // are planted once per entry.
        for (const auto& r : apply_rotation_constants) {
            word(r.degrees_to_radians, std::bit_cast<std::uint32_t>(0.017453292f));
            word(r.diagonal_one, std::bit_cast<std::uint32_t>(1.0f));
        }
        using translated::testing::double_datum;
        // These constants are doubles, so they can't go through the float table above. The frame's
        // starting speed of 0.2 lies above the snap speed of 0.1.
        translated::testing::plant(rdram, {double_datum(C::back_drag, 0.3, "a drag whose quotient rounds"),
                                           double_datum(C::back_drag_divisor, 1.7, "distinct"),
                                           double_datum(C::ahead_drag, 0.45, "a drag whose quotient rounds"),
                                           double_datum(C::ahead_drag_divisor, 1.3, "distinct"),
                                           double_datum(C::snap_speed, 0.1, "slow enough to snap")});
        // The characters' font: one glyph, "A", of width 9.
        word(MenuElementTable::at(C::font_group), font);
        mips::sh(rdram, mips::addr(font + R::glyph_count), 1);
        word(font + R::codes, font_codes);
        word(font + R::advances, advances);
        // The codes and advances are byte arrays, and the word's top byte is element 0: 0x41 is
        // "A", and 0x09 below is its width.
        word(font_codes, 0x41000000u);
        word(advances, 0x09000000u);
        word(C::codes, codes);
        // Four codes go in per word, so a count that is not a multiple of four is rounded up: 29
        // characters would take eight words, 32 bytes.
        for (std::uint32_t i = 0; i < C::characters; i += 4) word(codes + i, 0x41414141u);
        // Agrees with the whole part of the angle 4.3 that each pass starts from.
        mips::sb(rdram, mips::addr(wheel + C::selected), 4);
    }
};

// A coasting frame with the wheel half faded in, pulsing.
void BM_WheelFrame(benchmark::State& state) {
    Machine m;
    for (auto _ : state) {
        // Cleared on each pass so that nothing the previous frame left in this word carries over.
        m.word(view, 0);
        // Coasting changes speed and angle, so both are put back; otherwise later passes would
        // time a slower wheel at another place.
        m.word(wheel + C::speed, std::bit_cast<std::uint32_t>(0.2f));
        m.word(wheel + C::angle, std::bit_cast<std::uint32_t>(4.3f));
        // The second list goes on the stack: a step of 1/60, input off, sub-state 7, pulse on.
        // Floats travel as their bits.
        m.call(ovl1_func_800B49E0, {view, wheel, 0, std::bit_cast<std::uint32_t>(0.5f)},
               {std::bit_cast<std::uint32_t>(1.0f / 60), 0, 7, 1});
    }
}
BENCHMARK(BM_WheelFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
