// The outcome screen's grade evaluation and results texts on a game thread
// over a fixture cartridge: the grade table written by Python's struct and
// loaded by the game's own loader, the real save code with its EEPROM and
// writer thread, planted fonts and a string table whose formats are C
// formats. Every line the layout puts in an element is compared with the
// host's snprintf of the same format and values, byte for byte.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "aesk_testing/translated/call_recorder.h"
#include "aesk_testing/translated/sdk_format_image.h"
#include "aesk_testing/translated/system_archive_writer.h"
#include "frontend/mission_outcome.h"
#include "frontend/tests/outcome_test_data.h"
#include "frontend_shared/frontend_shared.h"
#include "main_menu/tests/main_menu_fixture.h"
#include "menu_support/menu_support.h"
#include "menu_text/tests/menu_text_fixture.h"
#include "records/frontend_shared.h"
#include "records/game_progress.h"
#include "records/main_menu.h"
#include "records/mission_outcome.h"
#include "records/save_data.h"
#include "saves/saves.h"
#include "saves/tests/saves_fixture.h"
#include "system/system_files.h"

namespace {

using namespace translated::records;
using O = OutcomeTexts;
using translated::testing::CallRecorder;
using Bytes = std::vector<std::uint8_t>;

using outcome_test::grade_file;
using outcome_test::Grade;
using outcome_test::grade_rows;
constexpr std::uint32_t mission = outcome_test::graded_mission;
constexpr std::uint32_t archive_name_at = 0x80531800u;

// Plain numbers for one mission. evaluate stores time, shots and hits as words, destroyed as a
// halfword and the last two as bytes, so a script value or item count above 255 would lose its
// high bits.
struct Stats {
    std::uint32_t time = 0, shots = 0, hits = 0, destroyed = 0, script_value = 0, items = 0;
};

// One recorded call of func_80079A70, with the text copied out of game memory at the moment of the
// call.
struct Line {
    std::uint32_t group, element;
    std::int32_t x, y;
    std::string text;
};

// Takes one or two values, since formats such as "T%u:%02u" need minutes and seconds: 250 seconds
// give {4, 10} and "T4:10".
std::string c_format(const char* format, std::initializer_list<unsigned> v) {
    char out[512];
    const unsigned* a = v.begin();
    if (v.size() == 1) std::snprintf(out, sizeof out, format, a[0]);
    else std::snprintf(out, sizeof out, format, a[0], a[1]);
    return out;
}
std::string c_format(const char* format, const std::string& s, const std::string& t = {}) {
    // Large enough for the cut test's 400-letter name with its prefix, so the host's text is whole
    // and only the game's is cut.
    char out[512];
    // A format with a single %s ignores the second string, so the same call serves both "Next: %s"
    // and the pair format.
    std::snprintf(out, sizeof out, format, s.c_str(), t.c_str());
    return out;
}

// The string table's texts: formats as C formats.
const std::map<std::uint32_t, std::string> texts = {
    {107, "none"}, {108, "bronze"}, {109, "silver"}, {110, "gold"},
    {217, "Next: %s"}, {218, "LABELS"}, {219, "OWN LABELS"},
    {220, "T%u:%02u"}, {221, "D%u"}, {222, "P%u%%"}, {223, "S%u"}, {224, "I%u"},
    {225, "[%u:%02u]"}, {226, "[%u]"}, {227, "[%u%%]"}, {228, "<%u>"}, {229, "{%u}"},
    {230, "%d tries left"}, {231, "last try (%d)"},
    {234, "new best: %s!"}, {235, "no new best"}, {236, "rank up - %s"}, {237, "rank kept - %s"},
    {240, "COMPLETED"}, {241, "SHOT DOWN"}, {242, "CRASHED"}, {243, "OUT OF TIME"},
    {244, "own-0"}, {245, "own-1"}, {246, "own-2"}, {247, "own-3"},
};
constexpr const char* pair_format = "%s & %s";
constexpr const char* met_format = "met %s";
constexpr const char* next_format = "then %s";
constexpr const char* line_end = "\n";

// Gives each number a text of its own: the table's entry, rank0 to rank15 for 166 to 181, or "#"
// and the number. A line built from a wrong number therefore shows in the comparison which text
// was taken.
std::string text_of(std::uint32_t n) {
    const auto it = texts.find(n);
    if (it != texts.end()) return it->second;
    if (n >= 166 && n < 182) return "rank" + std::to_string(n - 166);
    return "#" + std::to_string(n);
}

// Base of the tests in which evaluate runs the routine once and records what it did; line, place
// and the recorded vectors are read afterwards. The vectors are not emptied between calls, so a
// test should call evaluate a single time.
class OutcomeEvaluation : public menu_text_test::MenuTextOn<saves_test::SaveDataTest> {
protected:
    void build(romfixture::ImageBuilder& image) override {
        system_test::ArchiveWriter(image).write({{"main", {{"save.cfg", saves_test::layout_file()}, {"grades.bin", grade_file()}}}});
    }

    void SetUp() override {
        MenuTextOn::SetUp();
        std::vector<std::pair<std::uint32_t, std::string>> planted;
        for (std::uint32_t n = 0; n < 260; ++n) planted.push_back({n, text_of(n)});
        main_menu_test::plant_string_table(rdram, 260, planted);
        sdk_test::plant_format_image(rdram);
        using translated::testing::plant_name;
        plant_name(rdram, O::pair_format, pair_format);
        plant_name(rdram, O::met_format, met_format);
        plant_name(rdram, O::next_format, next_format);
        plant_name(rdram, O::line_end, line_end);
        plant_name(rdram, GradeData::file_name, "grades.bin");
        // With both multipliers at 1 the thresholds in play are the numbers of grade_rows, which
        // value_lines uses directly.
        write_float(GradeData::grade_multiplier, 1.0f);
        write_float(GradeData::threshold_multiplier, 1.0f);
        outcome_test::plant_outcome_tables(rdram);
        // Three different sizes, none of them 1.0, let the style test tell which constant an
        // element was given.
        write_float(O::title_size, 0.75f);
        write_float(O::rank_size, 1.25f);
        write_float(O::name_size, 1.5f);
        write_float(O::field_value, 2.5f);
        // One front list for both groups' forty elements.
        write_u32(front_list + SortedElementList::entries, front_list + 0x100);
        write_u16(front_list + SortedElementList::count, 0);
        write_u16(front_list + SortedElementList::capacity, 64);
        for (std::uint32_t font : {O::names_group, O::lines_group}) write_u32(font_at(font) + MenuFontRecord::draw_list, front_list);
        write_u32(FrontendScene::list, front_list);
        // The profile in use is slot 1, and the rank test looks for the saved rank in that slot.
        write_u8(GameProgress::address + GameProgress::profile_slot, 1);
    }

    // The routine on the game thread after the save code's and the grade
    // table's start-up; `before` plants the test's progress.
    std::uint32_t evaluate(const Stats& s, std::uint32_t m, std::uint32_t outcome, const std::function<void()>& before = {}) {
        // Lives outside the lambda because ASSERT_NE leaves only the lambda: if the grade table
        // fails to load, evaluate still returns, with grade 0.
        std::uint32_t grade = 0;
        SaveDataTest::run([&] {
            start_game();
            device();
            write_cstring(archive_name_at, "main");
            // The archive's handle is stored before the grade table's loader is called, and the
            // block pointer is checked straight after, so a failed load is not mistaken for a
            // wrong grade.
            write_u32(game_mission_file, call_v0(func_80004F24, {archive_name_at}));
            call_v0(ovl1_func_800AAFB0, {});
            ASSERT_NE(read_u32(grade_table_block), 0u);
            for (std::uint32_t font : {O::names_group, O::lines_group}) call_v0(func_800799E0, {font, 20});
            using M = MissionStatistics;
            write_u32(mission_statistics_record + M::elapsed_whole, s.time);
            write_u32(mission_statistics_record + M::shot_count, s.shots);
            write_u32(mission_statistics_record + M::hit_count, s.hits);
            write_u16(mission_statistics_record + M::side1_destroyed_count, static_cast<std::uint16_t>(s.destroyed));
            write_u8(mission_statistics_record + M::script_value, static_cast<std::uint8_t>(s.script_value));
            write_u8(mission_statistics_record + M::items_collected, static_cast<std::uint8_t>(s.items));
            // Runs after start-up and after the statistics are written, so nothing done there can
            // replace the progress the test plants.
            if (before) before();
            CallRecorder recorder(rdram, ctx);
            // The hook acts as each call is entered, so registers, text and rank are those of that
            // moment and not what memory holds once the routine has returned.
            recorder.entered = [&](std::string_view name) {
                if (name == "func_80079A70") {
                    const auto& c = recorder.calls.back();
                    // The fifth argument, y, comes from the stack, since a0 to a3 hold the group,
                    // the text's address, the element and x.
                    lines.push_back({c.a[0], c.a[2], static_cast<std::int32_t>(c.a[3]), static_cast<std::int32_t>(c.stack[0]),
                                     read_cstring(c.a[1])});
                } else if (name == "func_80079BC8" || name == "func_80077CA4" || name == "func_80059118" ||
                           name == "func_800799B0" || name == "func_80079C0C" || name == "func_80079BA0" ||
                           name == "func_80079C34") {
                    const auto& c = recorder.calls.back();
                    styles.push_back({std::string(name), c.a[0], c.a[1], c.a[2]});
                    // a1 is the address of three halfwords here, copied now because the array may
                    // be gone later.
                    if (name == "func_80079C0C")
                        for (std::uint32_t i = 0; i < 3; ++i) tabs.push_back(read_u16(c.a[1] + 2 * i));
                } else if (name == "func_80063AA8" || name == "ovl1_func_800BD26C" || name == "func_80063538" ||
                           name == "func_80063A64" || name == "func_800627D0") {
                    // The rank is noted with each call, which lets a test prove that it was stored
                    // before the save and not merely by the end.
                    saves.push_back({std::string(name), read_u8(rank_byte)});
                }
            };
            recorder.trace(true);
            grade = call_v0(ovl1_func_800B75EC, {mission_statistics_record, m, outcome});
            recorder.trace(false);
            // Read before the test's own func_80063AA8 call, so it shows the state the routine
            // left. The trace is already off, which keeps that call out of saves.
            writer_after = read_u32(save_writer_handle);
            call_v0(func_80063AA8, {});
        });
        return grade;
    }

    // The text of the first copy in element `e` of `group`, checking that
    // its shadow copy holds the same one unit right and two down.
    std::string line(std::uint32_t group, std::uint32_t e) {
        const Line* first = nullptr;
        const Line* shadow = nullptr;
        // The search runs to the end, so an element written twice gives its last text, while place
        // returns the first position.
        for (const Line& l : lines) {
            if (l.group == group && l.element == e) first = &l;
            if (l.group == group && l.element == e + 1) shadow = &l;
        }
        // A missing line is reported as a failure of its own, because the empty string returned
        // here would otherwise satisfy a test that expects an empty line.
        if (first == nullptr || shadow == nullptr) {
            ADD_FAILURE() << "no line in " << group << "/" << e;
            return {};
        }
        EXPECT_EQ(shadow->text, first->text) << group << "/" << e;
        EXPECT_EQ(shadow->x, first->x + 1) << group << "/" << e;
        EXPECT_EQ(shadow->y, first->y + 2) << group << "/" << e;
        return first->text;
    }
    std::pair<std::int32_t, std::int32_t> place(std::uint32_t group, std::uint32_t e) const {
        for (const Line& l : lines)
            if (l.group == group && l.element == e) return {l.x, l.y};
        // No test expects {0, 0}, so a line that was never drawn fails the comparison.
        return {0, 0};
    }

    std::uint32_t best(std::uint32_t m) const { return read_u8(grades + m); }
    void set_best(std::uint32_t m, std::uint32_t g) { write_u8(grades + m, static_cast<std::uint8_t>(g)); }

    // The values and thresholds lines for the grade `next` and the values.
    static std::pair<std::string, std::string> value_lines(const Grade& t, const Stats& s, std::uint32_t percentage) {
        // The time is met at or below its limit, the other four at or above theirs; equality
        // counts as met in all five.
        const bool met[5] = {s.time <= static_cast<std::uint32_t>(t.limit), s.destroyed >= t.destroyed, percentage >= t.percentage,
                             s.script_value >= t.script_value, s.items >= t.items};
        const std::string values[5] = {c_format("T%u:%02u", {s.time / 60, s.time % 60}), c_format("D%u", {s.destroyed}),
                                       c_format("P%u%%", {percentage}), c_format("S%u", {s.script_value}),
                                       c_format("I%u", {s.items})};
        const std::uint32_t limit = static_cast<std::uint32_t>(t.limit);
        const std::string thresholds[5] = {c_format("[%u:%02u]", {limit / 60, limit % 60}), c_format("[%u]", {t.destroyed}),
                                           c_format("[%u%%]", {t.percentage}), c_format("<%u>", {t.script_value}),
                                           c_format("{%u}", {t.items})};
        std::string a, b;
        // Each value goes to the first string when met and to the second when not. Thresholds go
        // to the first either way, and the second gets a line end per column. For grade_two
        // against grade 3 the second is "T4:10\nD12\nP60%\n\n\n", while S3 and I4 stand in the
        // first before their thresholds.
        for (int c = 0; c < 5; ++c) {
            (met[c] ? a : b) += values[c];
            a += thresholds[c];
            b += line_end;
        }
        return {a, b};
    }

    static constexpr std::uint32_t front_list = 0x80670000u;
    static constexpr std::uint32_t grades = GamePlayState::address + GamePlayState::grades;
    static constexpr std::uint32_t rank_byte = GamePlayState::address + GamePlayState::rank;
    static constexpr std::uint32_t tries_byte = GamePlayState::address + GamePlayState::tries_left;
    std::vector<Line> lines;
    std::vector<std::pair<std::string, std::uint32_t>> saves;
    struct Style {
        std::string name;
        std::uint32_t a0, a1, a2;
    };
    std::vector<Style> styles;
    std::vector<std::uint32_t> tabs;  // the tab stops as func_80079C0C found them
    // Handle of the save writer as the evaluation left it; the rank test requires it to differ
    // from 0xFFFFFFFF.
    std::uint32_t writer_after = 0;
};

// Grade 2's thresholds met, grade 3's time, destroyed count and percentage not.
constexpr Stats grade_two{.time = 250, .shots = 10, .hits = 6, .destroyed = 12, .script_value = 3, .items = 4};

TEST_F(OutcomeEvaluation, ANewBestGradeIsStoredSavedAndAnnounced) {
    const std::uint32_t g = evaluate(grade_two, mission, 0, [&] {
        set_best(mission, 1);
        // Two tries are left, yet the test expects element 2 of group 8 to be empty, so the tries
        // line depends on the outcome and not on the count alone.
        write_u8(tries_byte, 2);
    });
    EXPECT_EQ(g, 2u);
    EXPECT_EQ(best(mission), 2u);
    // Rows are indexed by grade minus one, so row 2 is grade 3, the one after the grade just
    // earned. The percentage is 6 hits in 10 shots, 60.
    const auto [a, b] = value_lines(grade_rows[2], grade_two, 60);
    EXPECT_EQ(line(8, 14), "COMPLETED");
    EXPECT_EQ(line(5, 0), text_of(mission));
    EXPECT_EQ(line(8, 2), "") << "no failure line after a completed mission";
    EXPECT_EQ(line(8, 4), c_format("Next: %s", "gold"));
    EXPECT_EQ(line(8, 6), "LABELS");
    EXPECT_EQ(line(8, 8), a);
    EXPECT_EQ(line(8, 10), b);
    const std::uint32_t rank = read_u8(rank_byte);
    // Two formats are nested: the best-grade text is made first and becomes the argument of the
    // rank text. Which rank text applies follows from the rank found, as a single grade 2 adds
    // only 2 of the 4 points a rank takes.
    EXPECT_EQ(line(8, 12), c_format(rank == 0 ? "rank kept - %s" : "rank up - %s", c_format("new best: %s!", "silver")));
    EXPECT_EQ(line(5, 2), text_of(166 + rank));
    EXPECT_EQ(place(5, 2), (std::pair<std::int32_t, std::int32_t>{-256, 150})) << "lower with a new best";
    EXPECT_EQ(place(8, 4), (std::pair<std::int32_t, std::int32_t>{-148, -50}));
    std::vector<std::string> names;
    for (const auto& [n, r] : saves) names.push_back(n);
    // The whole sequence is compared, so an extra, missing or reordered save call fails. The
    // failed outcomes must not call func_800627D0, the first of these.
    EXPECT_EQ(names, (std::vector<std::string>{"func_800627D0", "func_80063AA8", "ovl1_func_800BD26C", "func_80063538",
                                               "func_80063A64"}));
}

TEST_F(OutcomeEvaluation, EachLineTakesItsColourSizeAndTheShadowsGoBehind) {
    evaluate(grade_two, mission, 1, [&] { set_best(mission, 1); });
    // The last colour and size each element was given, and the shadows moved.
    std::map<std::pair<std::uint32_t, std::uint32_t>, std::uint32_t> colour;
    std::map<std::pair<std::uint32_t, std::uint32_t>, float> size;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> behind;
    // func_80059118 is given the list but not the element's number, so the group and element of
    // the latest func_800799B0 call are kept here, packed as group * 256 + element, to name what
    // it moved.
    std::uint32_t element = 0;
    std::vector<std::string> layout;
    for (const Style& st : styles) {
        if (st.name == "func_80079BC8") colour[{st.a0, st.a1}] = st.a2;
        // The size arrives as the bits of a float in an integer register, so it is reinterpreted,
        // not converted.
        if (st.name == "func_80077CA4") size[{st.a0, st.a1}] = std::bit_cast<float>(st.a2);
        if (st.name == "func_800799B0") element = st.a0 << 8 | st.a1;
        if (st.name == "func_80059118") {
            EXPECT_EQ(st.a0, front_list);
            EXPECT_EQ(st.a2, O::shadow_priority);
            behind.push_back({element >> 8, element & 0xFF});
        }
        if (st.name == "func_80079C0C") layout.push_back(st.name + " " + std::to_string(st.a0) + " " + std::to_string(st.a2));
        if (st.name == "func_80079C34") layout.push_back(st.name + " " + std::to_string(st.a0));
        if (st.name == "func_80079BA0")
            layout.push_back(st.name + " " + std::to_string(st.a0) + " " + std::to_string(st.a1) + " " + std::to_string(st.a2));
    }
    const std::uint32_t shadow = O::shadow_rgb, bright = O::bright_rgb, title = O::title_rgb;
    const std::map<std::uint32_t, std::uint32_t> group8 = {{2, bright}, {4, title}, {6, title}, {8, O::met_rgb},
                                                           {10, O::unmet_rgb}, {12, bright}, {14, title}};
    for (std::uint32_t i = 2; i <= 15; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ((colour[{8, i}]), i % 2 == 1 ? shadow : group8.at(i));
        // An element that was never given a size reads as 0.0 from the map, which equals none of
        // the expected sizes.
        EXPECT_EQ((size[{8, i}]), i == 2 || i == 3 ? 0.75f : 1.0f);
    }
    for (std::uint32_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ((colour[{5, i}]), i % 2 == 1 ? shadow : bright);
        EXPECT_EQ((size[{5, i}]), i < 2 ? 1.5f : 1.25f);
    }
    // The order matters as well: the odd elements of group 8 from 3 to 15 go first, then 1 and 3
    // of group 5.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> shadows;
    for (std::uint32_t i = 3; i <= 15; i += 2) shadows.push_back({8, i});
    shadows.push_back({5, 1});
    shadows.push_back({5, 3});
    EXPECT_EQ(behind, shadows);
    EXPECT_EQ(layout, (std::vector<std::string>{"func_80079C0C 8 3", "func_80079BA0 1 0 0", "func_80079C34 8",
                                                "func_80079BA0 2 512 0"}));
    EXPECT_EQ(tabs, (std::vector<std::uint32_t>{100, 160, 220}));
    EXPECT_EQ(read_u16(O::cleared_a), 0u);
    EXPECT_EQ(read_u16(O::cleared_b), 0u);
    EXPECT_EQ(read_float(O::field_word), 2.5f);
}

TEST_F(OutcomeEvaluation, TheRankIsStoredBeforeTheSaveAndTheSaveHoldsIt) {
    // Ten missions at grade 3 and this one's new grade 2: weights 42, rank 10.
    evaluate(grade_two, mission, 0, [&] {
        // Ten grades of 3 weigh 4 each and the new grade 2 weighs 2, so the sum is 42 and 42 / 4
        // gives 10. The planted rank of 4 makes the rise visible.
        for (std::uint32_t m = 5; m < 15; ++m) set_best(m, 3);
        write_u8(rank_byte, 4);
    });
    EXPECT_EQ(read_u8(rank_byte), 10u);
    for (const auto& [name, rank] : saves) {
        // func_800627D0 is left out, as the rank is only required to be in place from the calls
        // after it.
        if (name != "func_800627D0") { EXPECT_EQ(rank, 10u) << name; }
    }
    EXPECT_NE(writer_after, 0xFFFFFFFFu) << "the save writer runs again after the evaluation";
    const Bytes disk = on_disk(save_file(), 0);
    // Slot 1 is the profile SetUp selects; the byte is read from the EEPROM image, not from game
    // memory.
    const std::uint32_t slot = SaveRecord::slots + SaveSlotRecord::size * 1;
    EXPECT_EQ(disk[slot + SaveSlotRecord::play_byte], 10u) << "the profile copy saved carries the new rank";
    EXPECT_EQ(line(8, 12), c_format("rank up - %s", c_format("new best: %s!", "silver")));
}

struct FailedCase {
    const char* name;
    std::uint32_t outcome, stored, tries;
    std::string failure;
};
void PrintTo(const FailedCase& c, std::ostream* os) { *os << c.name; }

class FailedOutcomes : public OutcomeEvaluation, public ::testing::WithParamInterface<FailedCase> {};

TEST_P(FailedOutcomes, KeepTheBestGradeClearTheTimeAndShowTheStoredGradesNext) {
    const FailedCase& c = GetParam();
    const std::uint32_t g = evaluate(grade_two, mission, c.outcome, [&] {
        set_best(mission, c.stored);
        write_u8(tries_byte, static_cast<std::uint8_t>(c.tries));
        // The planted rank already equals the one the grades give, 4 / 4 = 1 for a stored 3 and 0
        // for less, so the text must say that the rank was kept.
        write_u8(rank_byte, c.stored == 3 ? 1 : 0);  // the weight 4 of one grade 3
    });
    EXPECT_EQ(g, c.stored);
    EXPECT_EQ(best(mission), c.stored);
    EXPECT_EQ(read_u32(mission_statistics_record + MissionStatistics::elapsed_whole), 0u);
    EXPECT_EQ(line(8, 14), text_of(240 + c.outcome));
    EXPECT_EQ(line(8, 2), c.failure);
    // The next grade is one above the stored one, but stays at 3 when that is the best: stored 0
    // shows "bronze", text 108, and stored 3 shows "gold" again.
    const std::uint32_t next = c.stored == 3 ? 3 : c.stored + 1;
    EXPECT_EQ(line(8, 4), c_format("Next: %s", text_of(107 + next)));
    Stats cleared = grade_two;
    // The routine clears the elapsed time before the texts are made, so the time column reads
    // T0:00 and is compared with the limit as 0.
    cleared.time = 0;
    const auto [a, b] = value_lines(grade_rows[next - 1], cleared, 60);
    EXPECT_EQ(line(8, 8), a);
    EXPECT_EQ(line(8, 10), b);
    EXPECT_EQ(line(8, 12), c_format("rank kept - %s", "no new best"));
    EXPECT_EQ(place(5, 2), (std::pair<std::int32_t, std::int32_t>{-256, 132}));
    for (const auto& [name, rank] : saves) EXPECT_NE(name, "func_800627D0");
}

// One try has a format of its own, and none gives an empty line. The byte 0xFF also gives an empty
// line, as it counts as -1 and not as 255 tries.
INSTANTIATE_TEST_SUITE_P(
    Frontend, FailedOutcomes,
    ::testing::Values(FailedCase{"shot_down_two_tries", 1, 1, 2, "2 tries left"},
                      FailedCase{"crashed_last_try", 2, 0, 1, "last try (1)"},
                      FailedCase{"out_of_time_no_tries", 3, 2, 0, ""},
                      FailedCase{"negative_tries", 1, 2, 0xFF, ""},
                      FailedCase{"best_three_shows_three_again", 1, 3, 3, "3 tries left"}),
    [](const ::testing::TestParamInfo<FailedCase>& i) { return std::string(i.param.name); });

struct PercentageCase {
    const char* name;
    std::uint32_t shots, hits, shown;
};
void PrintTo(const PercentageCase& c, std::ostream* os) { *os << c.name; }

class Percentages : public OutcomeEvaluation, public ::testing::WithParamInterface<PercentageCase> {};

TEST_P(Percentages, FollowTheSharedRule) {
    const PercentageCase& c = GetParam();
    Stats s = grade_two;
    s.shots = c.shots;
    s.hits = c.hits;
    // A failed outcome keeps the stored grade 1, so the lines compare with grade 2, row 1,
    // whatever the percentage is; the time is set to 0 below for the same outcome.
    evaluate(s, mission, 1, [&] { set_best(mission, 1); });
    s.time = 0;
    const auto [a, b] = value_lines(grade_rows[1], s, c.shown);
    EXPECT_EQ(line(8, 8), a);
    EXPECT_EQ(line(8, 10), b);
}

// The rule is hits * 100 / shots, with 0 when there are no shots. The result is cut to a byte
// before the limit of 100 applies: 200 fits a byte and is lowered to 100, but 300 becomes 300 -
// 256 = 44 and is shown as that.
INSTANTIATE_TEST_SUITE_P(Frontend, Percentages,
                         ::testing::Values(PercentageCase{"no_shots", 0, 5, 0}, PercentageCase{"two_of_one", 1, 2, 100},
                                           PercentageCase{"three_of_one_keeps_the_low_byte", 1, 3, 44},
                                           PercentageCase{"three_of_four", 4, 3, 75}),
                         [](const ::testing::TestParamInfo<PercentageCase>& i) { return std::string(i.param.name); });

struct RankCase {
    const char* name;
    std::uint32_t threes, twos, ones, rank;
};
void PrintTo(const RankCase& c, std::ostream* os) { *os << c.name; }

class Ranks : public OutcomeEvaluation, public ::testing::WithParamInterface<RankCase> {};

TEST_P(Ranks, AreTheWeightsOverFourUpToFifteen) {
    const RankCase& c = GetParam();
    evaluate(grade_two, mission, 2, [&] {
        std::uint32_t m = 0;
        // Clearing all grades first leaves just the planted ones in the sum. The outcome is a
        // failure, so the evaluation adds no new grade to it.
        for (std::uint32_t i = 0; i < GamePlayState::grade_count; ++i) set_best(i, 0);
        for (std::uint32_t i = 0; i < c.threes; ++i) set_best(m++, 3);
        for (std::uint32_t i = 0; i < c.twos; ++i) set_best(m++, 2);
        for (std::uint32_t i = 0; i < c.ones; ++i) set_best(m++, 1);
        // Planting the expected rank makes "rank kept" the right text; a different result would
        // change both the byte and the line.
        write_u8(rank_byte, static_cast<std::uint8_t>(c.rank));
    });
    EXPECT_EQ(read_u8(rank_byte), c.rank);
    EXPECT_EQ(line(5, 2), text_of(166 + c.rank));
    EXPECT_EQ(line(8, 12), c_format("rank kept - %s", "no new best"));
}

// Grades 3, 2 and 1 weigh 4, 2 and 1, and the division drops the rest: 14, 1 and 1 of them give 56
// + 2 + 1 = 59, so rank 14. A sum of 64 would give 16 but is held at 15.
INSTANTIATE_TEST_SUITE_P(Frontend, Ranks,
                         ::testing::Values(RankCase{"weights_59", 14, 1, 1, 14}, RankCase{"weights_63", 15, 1, 1, 15},
                                           RankCase{"weights_64_not_16", 16, 0, 0, 15}, RankCase{"weights_13", 3, 0, 1, 3}),
                         [](const ::testing::TestParamInfo<RankCase>& i) { return std::string(i.param.name); });

struct OwnCase {
    const char* name;
    std::uint32_t stored, earned, best;
    std::string a, b;
};
void PrintTo(const OwnCase& c, std::ostream* os) { *os << c.name; }

class MissionSixteen : public OutcomeEvaluation, public ::testing::WithParamInterface<OwnCase> {};

TEST_P(MissionSixteen, IsGradedByItsCountWithItsOwnTexts) {
    const OwnCase& c = GetParam();
    Stats s = grade_two;
    // For this mission the script value is itself the grade earned, and the best of it and the
    // stored grade is returned.
    s.script_value = c.earned;
    const std::uint32_t g = evaluate(s, O::own_mission, 0, [&] { set_best(O::own_mission, c.stored); });
    EXPECT_EQ(g, c.best);
    EXPECT_EQ(line(8, 6), "OWN LABELS");
    EXPECT_EQ(line(8, 8), c.a);
    EXPECT_EQ(line(8, 10), c.b);
    EXPECT_EQ(place(8, 4), (std::pair<std::int32_t, std::int32_t>{-148, -22}));
}

// A grade of 1 or 2 names itself in the first line and the following grade in the second. The ends
// fill one line with the pair format, the same text twice, and leave the other empty: 0 uses the
// second line, 3 the first.
INSTANTIATE_TEST_SUITE_P(
    Frontend, MissionSixteen,
    ::testing::Values(OwnCase{"none", 0, 0, 0, "", c_format(pair_format, "own-0", "own-0")},
                      OwnCase{"two_earned", 0, 2, 2, c_format(met_format, "own-2"), c_format(next_format, "own-3")},
                      OwnCase{"one_kept", 1, 1, 1, c_format(met_format, "own-1"), c_format(next_format, "own-2")},
                      OwnCase{"three_earned", 2, 3, 3, c_format(pair_format, "own-3", "own-3"), ""}),
    [](const ::testing::TestParamInfo<OwnCase>& i) { return std::string(i.param.name); });

TEST_F(OutcomeEvaluation, ALongTextIsCutAtTheEndOfItsLine) {
    const std::string long_name(400, 'W');
    main_menu_test::plant_string_table(rdram, 260, {{108, long_name}, {109, long_name}, {110, long_name}, {217, "Next: %s"},
                                                    {234, "new best: %s!"}, {236, "rank up - %s"}, {237, "rank kept - %s"}});
    ::testing::internal::CaptureStderr();
    // Stored 1 and earned 2 make both long names appear, text 109 in the best-grade line and text
    // 110 in the next-grade line.
    evaluate(grade_two, mission, 0, [&] { set_best(mission, 1); });
    const std::string log = ::testing::internal::GetCapturedStderr();
    const std::string next = line(8, 4);
    // The full text has 6 + 400 = 406 characters. One byte of the room is kept for the terminating
    // zero, so 255 of 256 remain: the prefix and 249 letters.
    EXPECT_EQ(next, c_format("Next: %s", long_name).substr(0, O::line_room - 1));
    EXPECT_EQ(line(8, 12).size(), O::line_room - 1);
    EXPECT_NE(log.find("[aesk] ovl1_func_800B75EC: a results line is longer than its 256 bytes and is cut there"),
              std::string::npos)
        << log;
    EXPECT_EQ(best(mission), 2u) << "the evaluation is whole";
}

}  // namespace
