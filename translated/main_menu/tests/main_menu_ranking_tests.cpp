// The ranking table view over planted fonts, a string table of numbered
// texts and a planted ranking table: the page's texts against the host C
// library's sprintf of the same formats, the titles from the scores, the
// page turns with their sound, the slides and the latest-entry marker.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "aesk_testing/mips_reference.h"
#include "aesk_testing/program_folder.h"
#include "aesk_testing/translated/call_recorder.h"
#include "aesk_testing/translated/sdk_format_image.h"
#include "collision/collision.h"
#include "common/routine_support.h"
#include "main_menu/main_menu.h"
#include "math/math.h"
#include "main_menu/tests/main_menu_fixture.h"
#include "main_menu/tests/mips/marker_reference_cases.h"
#include "menu_text/tests/menu_text_fixture.h"
#include "records/game_progress.h"
#include "records/main_menu.h"
#include "records/menu_support.h"
#include "main_menu/main_menu_screen.h"
#include "records/frontend.h"
#include "records/menu_text.h"
#include "records/pictures.h"
#include "records/save_data.h"
#include "text/text.h"

namespace {

using namespace translated::records;
using R = RankingView;
using T = RankingTable;
using N = RankingEntry;
using S = PictureSprite;
using translated::testing::CallRecorder;

constexpr std::uint32_t table = 0x8012B1B2;
constexpr std::uint32_t view = R::address;
constexpr std::uint32_t widget_at = 0x80580000u;
constexpr float show_end = 10.0f, back_time = 3.0f, forward_time = 20.0f;
constexpr const char* line_format = "%s~%s.";
constexpr const char* ordinal_format = "%d%s\n";
constexpr const char* score_format = "%d\n";

struct Scores {
    std::uint32_t a, b, c;
};
std::uint32_t pack(Scores s) { return (s.a << 10) | (s.b << 5) | s.c; }

std::string host_format(const char* format, const std::string& x, const std::string& y) {
    char out[256];
    std::snprintf(out, sizeof out, format, x.c_str(), y.c_str());
    return out;
}
std::string host_format(const char* format, int n, const std::string& y) {
    char out[256];
    std::snprintf(out, sizeof out, format, n, y.c_str());
    return out;
}
std::string host_format(const char* format, int n) {
    char out[64];
    std::snprintf(out, sizeof out, format, n);
    return out;
}

class Ranking : public main_menu_test::WithProfileTexts<menu_text_test::MenuTextTest> {
protected:
    void SetUp() override {
        WithProfileTexts::SetUp();
        std::vector<std::pair<std::uint32_t, std::string>> texts;
        for (std::uint32_t i = 0; i < T::titles; ++i) texts.push_back({T::first_title_text + i, "*title" + std::to_string(i)});
        texts.push_back({213, "st"});
        texts.push_back({214, "nd"});
        texts.push_back({215, "rd"});
        texts.push_back({216, "th"});
        main_menu_test::plant_string_table(rdram, 300, texts);
        using translated::testing::float_datum;
        using translated::testing::plant_name;
        sdk_test::plant_format_image(rdram);
        translated::testing::plant(
            rdram, {float_datum(T::enter_rate, 2.0f, "distinct"), float_datum(T::enter_end, 1.0f, "the entry's length"),
                    float_datum(T::enter_brightness, 0.5f, "distinct"), float_datum(T::show_brightness, 0.75f, "distinct"),
                    float_datum(T::back_time, back_time, "below the show's end"),
                    float_datum(T::forward_time, forward_time, "past the show's end"),
                    float_datum(T::show_end, show_end, "the show's length"), float_datum(T::leave_rate, 4.0f, "distinct"),
                    float_datum(T::leave_end, 1.0f, "the leave's length"), float_datum(T::leave_brightness, 0.25f, "distinct"),
                    float_datum(T::slide_divisor, 0.5f, "distinct"), float_datum(T::slide_start, 1.0f, "distinct"),
                    float_datum(T::slide_length, 40.0f, "distinct"), float_datum(T::pulse_half, 0.5f, "distinct"),
                    float_datum(T::pulse_floor, 96.0f, "distinct"), float_datum(T::pulse_wave, 3.0f, "distinct"),
                    float_datum(T::pulse_period, 2.0f, "distinct"), float_datum(T::pulse_rows, 5.0f, "distinct"),
                    float_datum(T::pulse_one, 1.0f, "distinct"), float_datum(T::marker_x_scale, 0.5f, "distinct"),
                    float_datum(T::marker_x, -300.0f, "distinct"), float_datum(T::marker_y_scale, 0.625f, "distinct"),
                    float_datum(T::marker_y, -160.0f, "distinct"), float_datum(T::marker_row, 51.0f, "a row"),
                    float_datum(T::marker_lift, 6.0f, "distinct"), float_datum(T::marker_period, 0.25f, "distinct"),
                    float_datum(T::marker_swing, 60.0f, "distinct"), float_datum(T::marker_base, 180.0f, "distinct"),
                    float_datum(T::marker_divisor, 0.75f, "distinct")});
        plant_name(rdram, T::line_format, line_format);
        plant_name(rdram, T::line_end_format, "\n");
        plant_name(rdram, T::ordinal_format, ordinal_format);
        plant_name(rdram, T::score_format, score_format);
        plant_name(rdram, T::header_text, "NAME\tA\tB\tC");
        const std::uint16_t line_tabs[6] = {40, 80, 120, 160, 200, 240};
        const std::uint16_t column_tabs[4] = {500, 540, 580, 620};
        for (std::uint32_t i = 0; i < 6; ++i) write_u16(T::line_tabs + 2 * i, line_tabs[i]);
        for (std::uint32_t i = 0; i < 4; ++i) write_u16(T::column_tabs + 2 * i, column_tabs[i]);
        const std::uint8_t rgb[] = {10, 20, 30, 0, 40, 50, 60, 0, 70, 80, 90, 0, 200, 100, 50, 0};
        for (std::uint32_t b = 0; b < sizeof rgb; ++b) write_u8(FrontendScene::group8_rgb + b, rgb[b]);
        for (std::uint32_t b = 0; b < 4; ++b) write_u8(T::marker_rgba + b, 0x11 * (b + 1));
        write_u32(FrontendScene::text_list, list_at);
        write_float(FrontendScene::screen_time, 1.5f);
        for (std::uint32_t b = 0; b < PictureDescriptor::size; b += 4) write_u32(widget_at + b, 0);
        write_u32(widget_at + PictureDescriptor::sprite, sprite);
        for (std::uint32_t b = 0; b < S::size; b += 4) write_u32(sprite + b, 0);
        write_u32(T::marker_widget, widget_at);
        write_u8(GameProgress::address + GameProgress::menu_visited, 0);
        for (std::uint32_t i = 0; i < N::count; ++i) entry(i, "N" + std::to_string(i) + "X", 1 + i, {i, 2 * i % 32, 31 - i});
        run(ovl1_func_800BBCA4, {});
    }
    void entry(std::uint32_t i, const std::string& name, std::uint32_t text, Scores s) {
        const std::uint32_t e = table + N::size * i;
        for (std::uint32_t b = 0; b < 3; ++b) write_u8(e + N::name + b, static_cast<std::uint8_t>(name[b]));
        write_u8(e + N::extra, text);
        write_u16(e + N::counts, static_cast<std::uint16_t>(pack(s)));
    }
    void frame(float dt, float v = 1.0f, bool input = true) {
        set_args({table, view, 0, std::bit_cast<std::uint32_t>(dt)});
        set_stack_arg(0, std::bit_cast<std::uint32_t>(v));
        set_stack_arg(1, input ? 0x301u : 0x300u);  // the low byte only
        call_game(ovl1_func_800B56F8);
    }
    void press(std::uint32_t buttons) { write_u32(PadButtonWords::pressed, buttons); }
    std::string text(std::uint32_t n) { return read_cstring(run(func_8004D09C, {n})); }
    // The texts the page put in element `entry` of `group`, in order.
    static std::vector<std::string> texts_of(const std::vector<translated::testing::RecordedCall>& calls,
                                             std::uint32_t group, std::uint32_t entry) {
        std::vector<std::string> out;
        for (const auto& c : calls)
            if (c.a[0] == group && c.a[2] == entry) out.push_back(c.text_a1);
        return out;
    }
    static constexpr std::uint32_t sprite = widget_at + 0x80;
};

TEST_F(Ranking, TheTitleComesFromTheWeightOfTheThreeScores) {
    // Weights 59, 60, 63, 64 and 217.
    const Scores scores[] = {{7, 15, 1}, {7, 15, 2}, {7, 15, 5}, {8, 15, 2}, {31, 31, 31}};
    const std::uint32_t titles[] = {14, 15, 15, 15, 15};
    for (std::uint32_t r = 0; r < 5; ++r) entry(r, "ABC", 20 + r, scores[r]);
    frame(0.125f);
    std::string expected;
    for (std::uint32_t r = 0; r < 5; ++r) {
        std::string line = host_format(line_format, text(20 + r), text(T::first_title_text + titles[r]).substr(1));
        line.pop_back();
        expected += line + "\n";
    }
    EXPECT_EQ(read_cstring(T::lines), expected);
    EXPECT_EQ(read_u8(view + R::phase), R::enter) << "the build is followed by the entry's first step";
    EXPECT_EQ(read_float(view + R::timer), 0.25f);
}

TEST_F(Ranking, EachPageShowsItsPlacesScoresAndNames) {
    for (std::uint32_t first : {0u, 5u}) {
        SCOPED_TRACE(first);
        run(ovl1_func_800BBCA4, {});
        write_u8(view + R::first_row, first);
        CallRecorder recorder(rdram, ctx);
        recorder.trace(true);
        frame(0.125f);
        recorder.trace(false);
        const auto calls = recorder.named({"func_80079A70"});
        std::string ordinals, columns[3];
        for (std::uint32_t r = 0; r < 5; ++r) {
            const std::uint32_t i = first + r;
            ordinals += host_format(ordinal_format, static_cast<int>(i + 1), text(213 + (i < 3 ? i : 3)));
            const std::uint32_t s = read_u16(table + N::size * i + N::counts);
            columns[0] += host_format(score_format, static_cast<int>((s >> 10) & 31));
            columns[1] += host_format(score_format, static_cast<int>((s >> 5) & 31));
            columns[2] += host_format(score_format, static_cast<int>(s & 31));
            EXPECT_EQ(texts_of(calls, T::name_group, r + 2), std::vector<std::string>{"N" + std::to_string(i) + "X"});
        }
        EXPECT_EQ(texts_of(calls, T::line_group, 2), std::vector<std::string>{ordinals});
        for (std::uint32_t c = 0; c < 3; ++c)
            EXPECT_EQ(texts_of(calls, T::line_group, c + 3), std::vector<std::string>{columns[c]}) << c;
        EXPECT_EQ(texts_of(calls, T::header_group, 1), std::vector<std::string>{"NAME\tA\tB\tC"});
        // The score columns stand at the block's offsets, the third one further.
        for (const auto& c : calls)
            if (c.a[0] == T::line_group && c.a[2] >= 3) {
                const std::int32_t expected_x[] = {500 - 453, 540 - 453, 580 + 1 - 453};
                EXPECT_EQ(static_cast<std::int32_t>(c.a[3]), expected_x[c.a[2] - 3]);
                EXPECT_EQ(static_cast<std::int32_t>(c.stack[0]), -102);
            }
    }
}

TEST_F(Ranking, AMissingTextIsEmptyAndAnEmptyTitleIsNotReadPastItsEnd) {
    entry(0, "ABC", 250, {0, 0, 0});  // past the smaller table below
    entry(1, "ABC", 0xFF, {0, 0, 0});
    for (std::uint32_t r = 2; r < 5; ++r) entry(r, "ABC", 1 + r, {0, 0, 0});  // title 0, planted empty
    main_menu_test::plant_string_table(rdram, 220, {{T::first_title_text, ""}});
    frame(0.125f);
    const std::string lines = read_cstring(T::lines);
    std::string expected;
    for (std::uint32_t r = 0; r < 5; ++r) {
        const std::uint32_t n = r == 0 ? 250 : r == 1 ? 0xFF : 1 + r;
        const std::string t = n < 220 ? "#" + std::to_string(n) : "";
        std::string line = host_format(line_format, t, "");
        line.pop_back();
        expected += line + "\n";
    }
    EXPECT_EQ(lines, expected);
}

TEST_F(Ranking, TheLinesStopAtTheEndOfTheirBuffer) {
    const std::string long_text(700, 'W');
    main_menu_test::plant_string_table(rdram, 300, {{1, long_text}, {2, long_text}, {3, long_text}, {4, long_text}, {5, long_text}});
    for (std::uint32_t r = 0; r < 5; ++r) entry(r, "ABC", 1 + r, {0, 0, 0});
    write_u32(T::lines_end, 0xA5A5A5A5u);
    testing::internal::CaptureStderr();
    frame(0.125f);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(read_u32(T::lines_end), 0xA5A5A5A5u) << "nothing past the buffer";
    EXPECT_LT(read_cstring(T::lines).size(), T::lines_end - T::lines);
    EXPECT_NE(log.find("[aesk] ovl1_func_800B56F8"), std::string::npos);
}

TEST_F(Ranking, LeavingTurnsToTheOtherPageEitherWay) {
    struct Case {
        std::uint32_t first;
        std::int8_t direction;
        std::uint32_t expected;
    };
    for (const Case c : {Case{0, -1, 5}, Case{5, 1, 0}, Case{0, 1, 5}, Case{5, -1, 0}}) {
        SCOPED_TRACE(c.first * 10 + c.direction);
        write_u8(view + R::phase, R::leave);
        write_u8(view + R::first_row, c.first);
        write_u8(view + R::direction, static_cast<std::uint8_t>(c.direction));
        write_float(view + R::timer, 0.5f);
        frame(0.0625f);
        EXPECT_EQ(read_u8(view + R::phase), R::leave);
        EXPECT_EQ(read_float(view + R::timer), 0.75f);
        frame(0.125f);
        EXPECT_EQ(read_u8(view + R::phase), R::build);
        EXPECT_EQ(read_u8(view + R::first_row), c.expected);
        EXPECT_EQ(read_float(view + R::timer), 0.0f);
    }
}

TEST_F(Ranking, ThePageTurnsOnItsOwnOrAtOnceOnInput) {
    struct Case {
        const char* what;
        std::uint32_t pressed;
        bool input;
        float timer;
        std::uint32_t phase;
        float timer_after;
        std::int8_t direction;
    };
    const Case cases[] = {
        {"nothing pressed", 0, true, 1.0f, R::show, 1.5f, 0},
        {"time runs out with input off", 0x800, false, 9.75f, R::leave, 0.0f, 1},
        {"buttons ignored with input off", 0x500500, false, 1.0f, R::show, 1.5f, 0},
        {"up sets the back time", 0x800, true, 1.0f, R::show, back_time, 0},
        {"stick left too", 0x800000, true, 1.0f, R::show, back_time, 0},
        {"down turns forward", 0x400, true, 1.0f, R::leave, 0.0f, 1},
        {"up and down: the later test's time, the back direction", 0x200100, true, 1.0f, R::leave, 0.0f, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write_u8(view + R::phase, R::show);
        write_u8(view + R::direction, 0);
        write_float(view + R::timer, c.timer);
        press(c.pressed);
        CallRecorder recorder(rdram, ctx);
        recorder.trace(true);
        frame(0.5f, 1.0f, c.input);
        recorder.trace(false);
        EXPECT_EQ(read_u8(view + R::phase), c.phase);
        EXPECT_EQ(read_float(view + R::timer), c.timer_after);
        EXPECT_EQ(static_cast<std::int8_t>(read_u8(view + R::direction)), c.direction);
        const auto sounds = recorder.named({"func_8008DB88"});
        if (c.phase == R::leave) {
            ASSERT_EQ(sounds.size(), 1u);
            EXPECT_EQ(sounds[0].a[0], T::turn_sound);
            EXPECT_EQ(sounds[0].a[1], T::turn_volume);
            EXPECT_EQ(sounds[0].a[2], 64u);
        } else {
            EXPECT_TRUE(sounds.empty());
        }
    }
}

TEST_F(Ranking, RowsSlideFromTheirRestingPlacesTheOtherWayWhenLeaving) {
    frame(0.125f);
    const float rest_line0 = read_float(view + R::line_y), rest_line3 = read_float(view + R::line_y + 12);
    const float rest_name = read_float(view + R::name_y + 4), rest_header = read_float(view + R::header_y);
    for (const std::uint32_t phase : {R::enter, R::leave}) {
        SCOPED_TRACE(phase);
        write_u8(view + R::phase, phase);
        write_float(view + R::timer, 0.25f);
        frame(0.0f, 0.8f);
        const float o = phase == R::enter ? 0.5f * 0.25f : 0.25f * (1.0f - 0.25f);
        const float s = o * 0.8f / 0.5f;
        mips::set_fpr_s(&ctx, 12, 1.0f - s);
        call_game(func_8005AD34);
        float f = 40.0f * mips::fpr_s(&ctx, 0);
        if (phase == R::leave) f = -f;
        EXPECT_EQ(read_float(element_at(T::line_group, 1) + MenuTextElement::y), rest_line0 - f);
        EXPECT_EQ(read_float(element_at(T::line_group, 4) + MenuTextElement::y), rest_line3 + f);
        EXPECT_EQ(read_float(element_at(T::name_group, 3) + MenuTextElement::y), rest_name + f);
        EXPECT_EQ(read_float(element_at(T::header_group, 1) + MenuTextElement::y), rest_header + f);
        EXPECT_EQ(read_u8(element_at(T::name_group, 3) + MenuTextElement::alpha), 254u);
    }
}

TEST_F(Ranking, TheMarkerShowsBesideTheLatestEntryOnlyOnItsPage) {
    struct Case {
        std::uint32_t latest, first;
        bool shown;
    };
    for (const Case c : {Case{7, 0, false}, Case{7, 5, true}, Case{1, 0, true}, Case{10, 5, true}, Case{6, 0, false}}) {
        SCOPED_TRACE(c.latest * 10 + c.first);
        for (std::uint32_t b = 0; b < S::size; b += 4) write_u32(sprite + b, 0);
        write_u8(sprite + S::alpha, 0x77);
        write_u8(GameProgress::address + GameProgress::menu_visited, c.latest);
        write_u8(view + R::phase, R::show);
        write_u8(view + R::first_row, c.first);
        write_float(view + R::timer, 0.0f);
        press(0);
        CallRecorder recorder(rdram, ctx);
        recorder.trace(true);
        frame(0.25f, 0.5f);
        recorder.trace(false);
        std::vector<translated::testing::RecordedCall> marker;
        for (const auto& k : recorder.named({"func_800590CC"}))
            if (k.a[1] == sprite) marker.push_back(k);
        ASSERT_EQ(marker.size(), 1u);
        if (!c.shown) {
            EXPECT_EQ(marker[0].a[2], 0u);
            EXPECT_EQ(read_u8(sprite + S::alpha), 0x77u);
            continue;
        }
        EXPECT_EQ(read_u32(sprite + S::draw_flags), 0x3u);
        for (std::uint32_t b = 0; b < 3; ++b) EXPECT_EQ(read_u8(sprite + S::red + b), 0x11 * (b + 1)) << "its alpha follows";
        EXPECT_EQ(read_float(sprite + S::x_scale), 0.5f);
        EXPECT_EQ(read_float(sprite + S::x), -150.0f);
        EXPECT_EQ(read_float(sprite + S::y_scale), 0.625f);
        EXPECT_EQ(read_float(sprite + S::y), -160.0f * 0.625f - 6.0f + 51.0f * static_cast<float>(c.latest - 1 - c.first));
        mips::set_fpr_s(&ctx, 12, 1.5f / 0.25f);
        call_game(func_8002B2E0);
        const float beat = mips::fpr_s(&ctx, 0);
        const std::uint32_t alpha = mips::trunc_u_s((60.0f * beat + 180.0f) * 0.75f / 0.75f * 0.5f, 2147483648.0f) & 0xFF;
        EXPECT_EQ(read_u8(sprite + S::alpha), alpha);
        EXPECT_EQ(marker[0].a[2], alpha);
    }
}

TEST_F(Ranking, NoLatestEntryLeavesTheMarkerAlone) {
    write_u8(GameProgress::address + GameProgress::menu_visited, 0);
    write_u8(sprite + S::alpha, 0x77);
    CallRecorder recorder(rdram, ctx);
    recorder.trace(true);
    frame(0.25f);
    recorder.trace(false);
    EXPECT_TRUE(recorder.named({"ovl1_func_800A4E38"}).empty());
    for (const auto& k : recorder.named({"func_800590CC"})) EXPECT_NE(k.a[1], sprite);
    EXPECT_EQ(read_u8(sprite + S::alpha), 0x77u);
}

TEST_F(Ranking, TheTitleRoutineIsReachedByAddressAndGivesTheTitleText) {
    for (std::uint32_t i : {0u, 7u, 15u}) {
        const auto v0 = translated::support::call_address(rdram, &ctx, 0x800BB484, {i});
        EXPECT_EQ(read_cstring(v0), "*title" + std::to_string(i));
    }
    EXPECT_EQ(static_cast<std::uint32_t>(translated::support::call_address(rdram, &ctx, 0x800BB484, {200})), 0u)
        << "past the string table";
}

// A NaN time reaches the sine and the ease: the names' colours and the
// marker's alpha are the conversion rule's byte for a NaN, 0.
TEST_F(Ranking, ANaNTimeGivesTheConversionsByte) {
    frame(0.125f);
    write_u8(GameProgress::address + GameProgress::menu_visited, 1);
    write_u8(view + R::phase, R::show);
    write_u8(view + R::first_row, 0);
    write_float(view + R::timer, 0.0f);
    write_u32(FrontendScene::screen_time, 0x7FC00000u);
    write_u8(sprite + S::alpha, 0x77);
    press(0);
    frame(0.0f);
    for (std::uint32_t r = 0; r < T::rows; ++r)
        for (std::uint32_t ch = 0; ch < 3; ++ch)
            EXPECT_EQ(read_u8(element_at(T::name_group, r + 2) + MenuTextElement::red + ch), 0u) << r << " " << ch;
    EXPECT_EQ(read_u8(sprite + S::alpha), 0u);
}

// The names' pulse and the latest entry's marker against their C
// transcription built for the console's processor and run under qemu, the
// game's sine and ease among them.
class RankingReference : public aesk_testing::MipsReferenceTest<Ranking> {
protected:
    RankingReference() : MipsReferenceTest(QEMU_MIPS, ALPHA_REFERENCE_ELF, "the main menu's alphas") {}
};

TEST_F(RankingReference, ThePulseAndTheMarkersAlphaAreTheCompilersBytes) {
    main_menu_test::plant_ease_curve(rdram);
    const std::pair<std::uint32_t, std::uint32_t> constants[] = {
        {T::pulse_wave, PULSE_WAVE},         {T::pulse_rows, PULSE_ROWS},     {T::pulse_period, PULSE_PERIOD},
        {T::pulse_half, PULSE_HALF},         {T::pulse_one, PULSE_ONE},       {T::pulse_floor, PULSE_FLOOR},
        {T::marker_period, BEAT_PERIOD},     {T::marker_swing, BEAT_SWING},   {T::marker_base, BEAT_BASE},
        {T::marker_divisor, BEAT_DIVISOR},   {T::show_brightness, SHOW_BRIGHTNESS},
    };
    for (const auto& [address, value] : constants) ASSERT_EQ(read_u32(address), value) << std::hex << address;
    ASSERT_EQ(read_u8(T::pulse_rgb), static_cast<std::uint32_t>(PULSE_RED));
    ASSERT_EQ(read_u8(T::pulse_rgb + 1), static_cast<std::uint32_t>(PULSE_GREEN));
    ASSERT_EQ(read_u8(T::pulse_rgb + 2), static_cast<std::uint32_t>(PULSE_BLUE));
    frame(0.125f);  // the page is built
    write_u8(GameProgress::address + GameProgress::menu_visited, 1);
    for (int c = 0; c < RANKING_CASE_COUNT; ++c) {
        SCOPED_TRACE(c);
        write_u8(view + R::phase, R::show);
        write_u8(view + R::first_row, 0);
        write_float(view + R::timer, 0.0f);
        write_u32(FrontendScene::screen_time, ranking_cases[c][0]);
        press(0);
        frame(0.0f, std::bit_cast<float>(ranking_cases[c][1]));
        for (std::uint32_t r = 0; r < T::rows; ++r) {
            const std::uint32_t e = element_at(T::name_group, r + 2);
            for (std::uint32_t ch = 0; ch < 3; ++ch)
                EXPECT_EQ(read_u8(e + MenuTextElement::red + ch), ref("pulse" + std::to_string(15 * c + 3 * r + ch)))
                    << "row " << r << " channel " << ch;
        }
        EXPECT_EQ(read_u8(sprite + S::alpha), ref("beat" + std::to_string(c)));
    }
}

}  // namespace

// The ranking page of the main menu over the real table: A, B or Start once
// it is up sends it away, and the panel follows it out to the back target.
namespace {

using translated::main_menu::MenuScreen;
using P = MenuPanel;
using M = MainMenuScreen;

class RankingPage : public Ranking {
protected:
    void SetUp() override {
        Ranking::SetUp();
        translated::testing::plant(rdram, {translated::testing::float_datum(M::ranking_leave_speed, -2.0f, "leaving")});
        for (std::uint32_t b = 0; b < P::size; ++b) write_u8(P::address + b, 0);
        write_cstring(widget_at + 0x100, "AB");
        write_u32(P::address + P::text(0), widget_at + 0x100);
        write_u8(P::address + P::page, M::ranking_page);
        write_u8(P::address + P::back_target, 1);
        write_u8(P::address + P::count, 1);
        write_u8(P::address + P::kind(0), 13);
        write_u16(P::address + P::mask, 1);
        write_float(P::address + P::scale(0), 1.0f);
        write_u32(FrontendScene::list, list_at);
        write_u8(M::keep_background, 1);
        translated::testing::plant_name(rdram, M::background_format, "bg%d");
        write_float(M::ranking_visibility, 1.0f);
        write_float(M::ranking_speed, 1.0f);
        write_u8(view + R::phase, R::show);
        write_float(view + R::timer, 0.0f);
        s.panel = mips::addr(P::address);
        s.ranking = mips::addr(view);
        s.picture_name = mips::addr(widget_at + 0x200);
        s.one = 1.0f;
        s.step = 0.25f;
        s.visibility = s.last_visibility = 1.0f;
        s.sub_state = 15;
    }
    std::vector<std::pair<std::uint32_t, std::uint32_t>> page(std::uint32_t pressed) {
        press(pressed);
        translated::testing::CallRecorder rec(rdram, ctx);
        rec.trace(true);
        translated::main_menu::run_ranking(rdram, &ctx, s);
        rec.trace(false);
        std::vector<std::pair<std::uint32_t, std::uint32_t>> out;
        for (const auto& c : rec.named({"func_8008DB88"})) out.emplace_back(c.a[0], c.a[1]);
        return out;
    }
    MenuScreen s;
};

TEST_F(RankingPage, AnyOfABOrStartLeavesAndThePanelFollowsTheTableOut) {
    for (std::uint32_t button : {0x8000u, 0x4000u, 0x1000u}) {
        SCOPED_TRACE(button);
        write_float(M::ranking_visibility, 1.0f);
        write_float(M::ranking_speed, 1.0f);
        write_u8(view + R::phase, R::show);
        s.visibility = s.last_visibility = 1.0f;
        s.sub_state = 15;
        EXPECT_EQ(page(button), (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{M::back_sound, M::plain_volume}}));
        EXPECT_EQ(read_float(M::ranking_speed), -2.0f);
        EXPECT_EQ(s.sub_state, 15u);
        page(0);
        EXPECT_EQ(read_float(M::ranking_visibility), 0.5f);
        EXPECT_EQ(s.visibility, 0.5f) << "the panel follows the table";
        EXPECT_EQ(s.last_visibility, 0.5f);
        EXPECT_TRUE(page(button).empty()) << "no second leave";
        EXPECT_EQ(s.sub_state, 1u);
        EXPECT_EQ(s.target, 1u) << "the page's back target";
    }
}

TEST_F(RankingPage, NothingLeavesBeforeTheTableIsUp) {
    write_u8(view + R::phase, R::enter);
    write_float(M::ranking_visibility, 0.5f);
    EXPECT_TRUE(page(0x8000).empty());
    EXPECT_EQ(read_float(M::ranking_speed), 1.0f);
    EXPECT_EQ(read_float(M::ranking_visibility), 0.75f);
    EXPECT_EQ(s.sub_state, 15u);
}

}  // namespace
