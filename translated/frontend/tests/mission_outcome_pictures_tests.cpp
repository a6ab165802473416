// The outcome screen's pictures opened from a fixture cartridge on the game
// thread: the title chosen by the outcome code and, but for code 3, by the
// text language's variant, its colour, scale and place; the panel of the
// emblem or of the award model and the closing curtain with their colours
// and lists. Then its sound set-up's calls.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "frontend/mission_outcome.h"
#include "frontend/tests/whole_screen_fixture.h"
#include "main_menu/tests/main_menu_fixture.h"
#include "menu_support/menu_support.h"
#include "pictures/tests/pictures_opening_fixture.h"
#include "records/game_progress.h"
#include "records/main_menu.h"
#include "records/menu_support.h"
#include "records/mission_outcome.h"
#include "records/pictures.h"
#include "records/speech_queue.h"

namespace {

using namespace translated::records;
using picture_test::Bytes;
using C = OutcomeScreen;
using S = PictureSprite;

// Four names, 16 bytes apart, so a name with its ending zero may take at most 16 bytes.
constexpr std::uint32_t names_at = 0x80573000u;
const char* const title_names[4] = {"won", "lost", "crash", "late"};
// These scales and the factors below are exact in binary, so the products compared with EXPECT_EQ
// carry no rounding.
constexpr float title_scales[4] = {1.0f, 0.75f, 1.25f, 0.5f};
constexpr float x_scale = 1.5f, x_divisor = 2.0f, title_x = -64.0f, title_y = -96.0f;
constexpr std::uint8_t title_rgba[4] = {201, 202, 203, 204};

using frontend_test::picture_file;

class OutcomePictures : public pictures_test::OpeningTest {
protected:
    // Title k: plain k + 1 tiles down, the first variant k + 5, the second k + 9.
    std::vector<system_test::FixtureFile> pictures() override {
        std::vector<system_test::FixtureFile> files;
        // The height in tiles is the file's signature: title 2, "crash", is 3 tiles down when
        // plain, 7 with "_e" and 11 with "_f", and no two of the twelve title files share a
        // height.
        for (std::uint32_t k = 0; k < 4; ++k) {
            files.push_back({std::string("pics/") + title_names[k], picture_file(k + 1)});
            files.push_back({std::string("pics/") + title_names[k] + "_e", picture_file(k + 5)});
            files.push_back({std::string("pics/") + title_names[k] + "_f", picture_file(k + 9)});
        }
        files.push_back({"pics/panel", picture_file(1)});
        files.push_back({"pics/emblem", picture_file(2)});
        return files;
    }
    void SetUp() override {
        OpeningTest::SetUp();
        // One loop serves both tables because there are four titles and four colour bytes; k is an
        // outcome for the names and scales but a channel for title_rgba.
        for (std::uint32_t k = 0; k < 4; ++k) {
            write_cstring(names_at + 16 * k, title_names[k]);
            write_u32(C::title_names + 4 * k, names_at + 16 * k);
            write_float(C::title_scales + 4 * k, title_scales[k]);
            write_u8(C::title_rgba + k, title_rgba[k]);
        }
        using translated::testing::plant_name;
        plant_name(rdram, C::first_language_format, "%s_e");
        plant_name(rdram, C::second_language_format, "%s_f");
        plant_name(rdram, C::panel_name, "panel");
        plant_name(rdram, C::emblem_panel_name, "emblem");
        write_float(C::title_x_scale, x_scale);
        write_float(C::title_x_divisor, x_divisor);
        write_float(C::title_x, title_x);
        write_float(C::title_y, title_y);
    }
    // On the game thread: texture memory and the two lists of the scene.
    void scene() {
        // Both lists must exist before the screen's routines are called, because entry_of later
        // follows these globals to find where a picture was put.
        set_up_textures();
        write_u32(FrontendScene::list, call_v0(func_80058FEC, {FrontendScene::list_size}));
        write_u32(FrontendScene::second_list, call_v0(func_80058FEC, {FrontendScene::list_size}));
    }
    struct Entry {
        // Both fields stay at -1 when the picture is not in the list. A byte read from memory is 0
        // to 255, so a missing entry cannot pass for a real one.
        int priority = -1;
        int on = -1;
    };
    Entry entry_of(std::uint32_t list_global, std::uint32_t v) {
        const std::uint32_t list = read_u32(list_global);
        const std::uint32_t entries = read_u32(list + SortedElementList::entries);
        for (std::uint32_t i = 0; i < read_u16(list + SortedElementList::count); ++i) {
            const std::uint32_t e = entries + SortedElementEntry::size * i;
            if (read_u32(e + SortedElementEntry::value) == v)
                return {read_u8(e + SortedElementEntry::priority), read_u8(e + SortedElementEntry::on)};
        }
        return {};
    }
};

TEST_F(OutcomePictures, TheTitleFollowsTheOutcomeAndTheLanguageButForCodeThree) {
    run_with_files([&] {
        scene();
        for (std::uint32_t language : {0u, 1u, 2u, 3u}) {
            for (std::uint32_t k = 0; k < 4; ++k) {
                SCOPED_TRACE("language " + std::to_string(language) + ", outcome " + std::to_string(k));
                write_u8(text_language, static_cast<std::uint8_t>(language));
                call_v0(ovl1_func_800B7420, {k});
                const std::uint32_t d = read_u32(C::title);
                ASSERT_NE(d, 0u);
                // Languages 0 and 3 and the plain title use the file without a suffix. Language 2
                // with outcome 1 gives 1 + 1 + 4 * 2 = 10, the height of "lost_f"; outcome 3 gives
                // 4 in all four languages.
                const std::uint32_t variant = k == C::plain_title || language == 0 || language == 3 ? 0 : language;
                EXPECT_EQ(read_u16(d + S::tiles_down), k + 1 + 4 * variant) << "the file opened";
                EXPECT_EQ(read_u32(d + S::draw_flags) & C::title_flags, C::title_flags);
                EXPECT_EQ(read_u8(d + S::red), title_rgba[0]);
                EXPECT_EQ(read_u8(d + S::green), title_rgba[1]);
                EXPECT_EQ(read_u8(d + S::blue), title_rgba[2]);
                EXPECT_EQ(read_u8(d + S::alpha), 0u) << "clear until the fade";
                // The horizontal scale is the title's own scale times x_scale / x_divisor. For
                // outcome 1, s = 0.75 and sx = 1.5 * 0.75 / 2 = 0.5625, so the place is x = -64 *
                // 0.5625 = -36 and y = -96 * 0.75 = -72.
                const float s = title_scales[k], sx = x_scale * s / x_divisor;
                EXPECT_EQ(read_float(d + S::x_scale), sx);
                EXPECT_EQ(read_float(d + S::y_scale), s);
                EXPECT_EQ(read_float(d + S::x), title_x * sx);
                EXPECT_EQ(read_float(d + S::y), title_y * s);
                const Entry e = entry_of(FrontendScene::list, d);
                EXPECT_EQ(e.priority, 15);
                EXPECT_EQ(e.on, 1);
            }
        }
    });
}

// Opens the panel in both forms within one scene, the emblem's first. The two fixture files differ
// in height, 2 tiles against 1, which is how the test knows which was opened.
TEST_F(OutcomePictures, ThePanelIsTheEmblemsOrTheModelsAndTheCurtainIsBlack) {
    run_with_files([&] {
        scene();
        for (const bool emblem : {true, false}) {
            SCOPED_TRACE(emblem);
            call_v0(ovl1_func_800B72F0, {emblem ? 1u : 0u});
            const std::uint32_t panel = read_u32(C::panel);
            EXPECT_EQ(call_v0(ovl1_func_800A4E38, {read_u32(C::panel_widget)}), panel);
            EXPECT_EQ(read_u16(panel + S::tiles_down), emblem ? 2u : 1u) << "the emblem's panel file";
            EXPECT_EQ(read_u8(panel + S::red), 10u);
            EXPECT_EQ(read_u8(panel + S::green), 0u);
            EXPECT_EQ(read_u8(panel + S::blue), 0u);
            EXPECT_EQ(read_u8(panel + S::alpha), emblem ? 255u : 200u);
            EXPECT_EQ(read_u32(panel + S::draw_flags) & C::panel_flags, C::panel_flags);
            // The panel is sought in the second list and the curtain, further down, in the first;
            // a picture put in the other list would give -1 for both fields.
            Entry e = entry_of(FrontendScene::second_list, panel);
            EXPECT_EQ(e.priority, 15);
            EXPECT_EQ(e.on, 0) << "shown once the panel has grown";
            const std::uint32_t curtain = read_u32(C::curtain);
            EXPECT_EQ(read_u16(curtain + S::tiles_down), 1u);
            // One word read covers the four colour bytes from red on: red, green and blue are 0
            // and the last byte, alpha, is 255.
            EXPECT_EQ(read_u32(curtain + S::red), 0x000000FFu) << "black and opaque";
            EXPECT_EQ(read_u32(curtain + S::draw_flags) & C::curtain_flags, C::curtain_flags);
            e = entry_of(FrontendScene::list, curtain);
            EXPECT_EQ(e.priority, 15);
            EXPECT_EQ(e.on, 0) << "shown once the screen closes";
        }
    });
}

}  // namespace


namespace {

// The sound set-up over data slots that already hold the four pieces: the
// calls in their order with their arguments.
class OutcomeSound : public main_menu_test::MainMenuTest {};

// Compares the logged calls with the expected list position by position, so an extra, missing or
// reordered call fails.
TEST_F(OutcomeSound, OpensBothBanksLoadsTheFourPiecesAndSetsTheLevels) {
    bind();
    // Keys are first set to all ones in every slot, so that the slots filled next are the only
    // ones that match the four pieces.
    for (std::uint32_t i = 0; i < DataSlot::count; ++i) write_u32(DataSlot::at(i) + DataSlot::key, 0xFFFFFFFFu);
    const std::uint32_t pieces[] = {28, 53, 54, 55};
    for (std::uint32_t i = 0; i < 4; ++i) write_u32(DataSlot::at(i) + DataSlot::key, pieces[i]);
    // A recognisable value: it must come back as the first argument of the four piece loads.
    write_u32(main_job_id, 0x17);
    watched_call(ovl1_func_800BB57C, {"func_8005B368", "func_8005AFCC", "func_8008D91C"}, {});
    const auto& log = stand_ins.log();
    const std::vector<std::pair<std::string, std::vector<std::uint32_t>>> expected = {
        {"func_8005B368", {12}},      {"func_8005B368", {29}},          {"func_8005AFCC", {0x17, 28}},
        {"func_8005AFCC", {0x17, 53}}, {"func_8005AFCC", {0x17, 54}},    {"func_8005AFCC", {0x17, 55}},
        {"func_8008D91C", {127, 50, 254}}, {"func_8008D91C", {120, 50, 253}}};
    // Ends the test on a length mismatch, since the loop below indexes expected by the log's
    // length.
    ASSERT_EQ(log.size(), expected.size());
    for (std::size_t i = 0; i < log.size(); ++i) {
        EXPECT_EQ(log[i].name, expected[i].first) << i;
        for (std::size_t a = 0; a < expected[i].second.size(); ++a) EXPECT_EQ(log[i].a[a], expected[i].second[a]) << log[i].name << " a" << a;
    }
}

}  // namespace
