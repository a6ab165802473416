#pragma once
// A front-end screen run whole on a game thread over a fixture cartridge
// (fonts, menu pictures, the speech file, the writer's models) and the real
// frame cycle with a display thread: the game data every such screen's
// set-up reads, and the run itself with every call recorded and the
// screen's own calls split out. The data the overlay's registration lays
// down and the file system's start clears is planted on the game thread,
// after both, by the screen's `plant` hook. Each drawing pass is noted too:
// the view's two object chains and its 3D chain as the pass begins.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "aesk_testing/translated/call_recorder.h"
#include "aesk_testing/translated/display_thread.h"
#include "aesk_testing/translated/font_archive.h"
#include "aesk_testing/translated/game_data.h"
#include "aesk_testing/translated/jpeg_reference.h"
#include "aesk_testing/translated/math_game_data.h"
#include "aesk_testing/translated/notice_values.h"
#include "aesk_testing/translated/speech_player_fixture.h"
#include "assets/tests/assets_fixture.h"
#include "display_list/tests/display_list_support.h"
#include "frontend/tests/engine_constants.h"
#include "frontend/tests/frontend_frame_fixture.h"
#include "frontend/tests/screen_calls.h"
#include "mission_motion/tests/curve_constants.h"
#include "pictures/tests/pictures_opening_fixture.h"
#include "records/addresses.h"
#include "records/collision.h"
#include "records/frame_cycle.h"
#include "records/game_progress.h"
#include "records/main_menu.h"
#include "records/math_constants.h"
#include "records/math_records.h"
#include "records/menu_support.h"
#include "records/menu_text.h"
#include "records/save_data.h"
#include "records/speech.h"
#include "records/text_screen.h"

namespace frontend_test {

// An 8-bit picture file of 64 x 64 n pixels: n tiles down tell files apart.
inline std::vector<std::uint8_t> picture_file(std::uint32_t n) {
    const std::uint16_t w = 64, h = static_cast<std::uint16_t>(64 * n);
    std::vector<std::uint8_t> file = {0, 5, 0, 0, static_cast<std::uint8_t>(w >> 8), static_cast<std::uint8_t>(w),
                                      static_cast<std::uint8_t>(h >> 8), static_cast<std::uint8_t>(h), 0, 0, 0, 0};
    for (std::uint32_t i = 0; i < std::uint32_t{w} * h; ++i) file.push_back(static_cast<std::uint8_t>(i * 5 + i / w));
    return file;
}

// A backdrop: a JPEG of 64 x `height` pixels whose pattern `seed` tells
// files apart.
inline system_test::FixtureFile backdrop_file(std::string path, std::uint16_t height, std::uint32_t seed) {
    return {std::move(path), picture_test::cjpeg(picture_test::pattern(64, height, 3, seed), "-sample 2x2 -quality 90")};
}

using WholeCartridge = translated::testing::FontArchiveOn<pictures_test::OpeningTest>;
using WholeFrames = translated::testing::DisplayThreadOn<display_list_test::DisplayListTestOn<WholeCartridge>>;

// Element group 9, which the text screen and the notice load: the
// fixture's proportional font under a name the game's buffer holds (the
// archive's font 9 has one too long for it).
inline translated::testing::FixtureFont group_font() {
    translated::testing::FixtureFont f = translated::testing::font_of(0);
    f.base = "tex/f9";
    return f;
}
inline system_test::FixtureFile group_font_file() {
    return {group_font().base + ".fnt", translated::testing::glyph_file(group_font(), 0, 5)};
}

// The files every whole screen reads: the fonts of these groups, the
// menu pictures, the silent speech file and the writer's models.
inline std::vector<system_test::FixtureFile> screen_files(const std::vector<std::uint32_t>& groups) {
    std::vector<system_test::FixtureFile> files = translated::testing::font_files(groups);
    for (auto& f : translated::testing::menu_picture_files(false)) files.push_back(std::move(f));
    files.push_back(speech_test::silent_speech_file());
    for (const char* f : {"abc.txf", "abc.mdf", "award.txf", "award.mdf"})
        files.push_back({std::string("ships/") + f, assets_test::fixture_file(f)});
    return files;
}

// What the text screen and the notice read besides: group 9's font, the
// text screen's backdrop and its curtain.
inline std::vector<system_test::FixtureFile> text_screen_files() {
    return {group_font_file(), backdrop_file("pics/bd.jpg", 60, 5), {"pics/curtain", picture_file(1)}};
}

// The engine's constants, the view's three values at `view_values` and
// the speech's data, its file's name at `speech_name`.
inline void plant_common_data(std::uint8_t* rdram, std::uint32_t view_values, std::uint32_t speech_name) {
    using namespace translated::records;
    using translated::testing::float_datum;
    plant_engine_constants(rdram);
    translated::testing::plant(rdram, {float_datum(view_values, 0.875f, "the view's field"),
                                       float_datum(view_values + 4, 3.25f, "the view's near limit"),
                                       float_datum(view_values + 8, 2000.0f, "the view's far limit"),
                                       float_datum(SpeechData::open_level_divisor, 128.0f, "the speech level's divisor"),
                                       float_datum(SpeechData::open_master_level, 1.0f, "the speech at its full level")});
    speech_test::plant_speech_game_data(rdram);
    speech_test::plant_speech_file_name(rdram, speech_name);
}

// Texts planted one after another from a free area; each one's address.
class TextArea {
public:
    TextArea(std::uint8_t* rdram, std::uint32_t at) : rdram_(rdram), next_(at) {}
    // Where the next text goes.
    std::uint32_t& next() { return next_; }
    std::uint32_t operator()(const std::string& t) {
        const std::uint32_t at = next_;
        translated::testing::plant_name(rdram_, at, t);
        next_ += (static_cast<std::uint32_t>(t.size()) + 4) & ~3u;
        return at;
    }

private:
    std::uint8_t* rdram_;
    std::uint32_t next_;
};

inline void plant_floats(std::uint8_t* rdram, std::initializer_list<std::pair<std::uint32_t, float>> values, const char* why) {
    std::vector<translated::testing::GameDatum> d;
    for (const auto& [at, v] : values) d.push_back(translated::testing::float_datum(at, v, why));
    translated::testing::plant(rdram, d);
}

// The notice's display times and lines.
using translated::testing::notice_display_time;
using translated::testing::notice_expanded_display_time;
using translated::testing::notice_line;

// The notice's data, and the console's memory and television standard.
inline void plant_notice(std::uint8_t* rdram, TextArea& texts, bool expanded, bool pal) {
    using namespace translated::records;
    translated::testing::plant(rdram, {{expanded_memory_flag, expanded ? 1u : 0u, 1, "the memory the console has"},
                                       {tv_index, pal ? 1u : 0u, 1, "the television standard"}});
    translated::testing::plant(rdram, translated::testing::notice_values(texts.next()));
}

// The text screen's data: the two pictures' names (text_screen_files'),
// the text, the page and screen constants, quick enough that the run
// takes about a second of frame steps.
inline constexpr float text_level_start = 0.5f, text_music_delay = 0.05f;
inline void plant_text_screen(std::uint8_t* rdram, TextArea& texts, const std::string& text = "#s0AB##x#s0BC#q##x") {
    using namespace translated::records;
    using T = TextScreen;
    using D = TextPageData;
    using translated::testing::GameDatum;
    translated::testing::plant_name(rdram, T::backdrop_name, "bd.jpg");
    translated::testing::plant_name(rdram, T::curtain_name, "curtain");
    std::vector<GameDatum> d = {{D::text, texts(text), 4, "the screen's text"}};
    for (std::uint32_t c = 0; c < 3; ++c) d.push_back({D::colour + c, 200 + c, 1, "the text's colour"});
    for (std::uint32_t s = 0; s < D::styles; ++s) d.push_back(translated::testing::float_datum(D::style_sizes + 4 * s, 1.0f, "a style's size"));
    translated::testing::plant(rdram, d);
    plant_floats(rdram,
                 {
                     {MenuScaling::anchor, 0.5f},        {MenuScaling::unit, 1.0f},
                     {D::fade_in_rate, 20.0f},           {D::level_top, 1.0f},         {D::hold_time, 0.05f},
                     {D::fade_out_rate, 20.0f},          {D::alpha, 255.0f},           {D::line_x, 10.0f},
                     {D::line_gap, 3.0f},                {D::centring_top, 1000.0f},   {D::centring_share, 0.0f},
                     {T::level_start, text_level_start}, {T::curtain_scale, 2.0f},     {T::angle_rate, 1.5f},
                     {T::music_delay, text_music_delay}, {T::curtain_rate, 4.0f},      {T::curtain_still, 0.1f},
                     {T::curtain_offset, -0.5f},         {T::curtain_shown, 0.3f},     {T::view_values, 0.75f},
                     {T::view_values + 4, 4.0f},         {T::view_values + 8, 3000.0f},
                     // The scroll: a band of 50 from the top, moving 120 a second.
                     {D::scroll_offset, 0.0f},           {D::row_scale, 1.0f},         {D::band_top, 0.0f},
                     {D::band_bottom, 50.0f},            {D::skip_limit, 1000.0f},     {D::column_scale, 0.9f},
                     {D::scroll_rate, 2.0f},             {D::scroll_speed, 60.0f},     {D::scroll_fade_period, 0.1f},
                     {D::scroll_level_top, 1.0f},
                 },
                 "the text screen's pace");
}

class WholeScreenTest : public WholeFrames {
protected:
    using RecordedCall = translated::testing::RecordedCall;
    static constexpr std::uint32_t speech_name = 0x805A9000u;
    static constexpr std::uint32_t fade_picture = 0x805B0000u, fade_sprite = 0x805B0100u;
    static constexpr std::uint32_t texts_at = 0x805C0000u;  // what plant_text plants

    void SetUp() override {
        OpeningTest::SetUp();
        assets_test::plant_asset_game_data(rdram);
        translated::testing::plant_trig_game_data(rdram);
        mission_motion_testing::plant_curve_constants(rdram);
        write_float(translated::records::FrameStepLimits::rounding_fraction, step_fraction);
        write_float(translated::records::FrameStepLimits::lower, step_lower);
        write_float(translated::records::FrameStepLimits::upper, step_upper);
        script_pads({0});
    }

    // On the game thread: the common data, the speech at its saved level.
    void plant_common_data(std::uint32_t view_values) {
        frontend_test::plant_common_data(rdram, view_values, speech_name);
        write_u8(translated::records::GameProgress::address + translated::records::GameProgress::volumes + 2, 96);
    }

    // On the game thread: what the text screen and the notice read besides
    // their own data: group 9's font, the front end's fade, the engine's
    // constants; and plant_text starting at the texts' area again.
    void plant_text_screen_data() {
        plant_font(translated::records::TextPageData::group, group_font());
        plant_fade(fade_picture, fade_sprite);
        plant_engine_constants(rdram);
        texts_ = TextArea(rdram, texts_at);
    }

    // A text planted at the next free place of the texts' area; its address.
    std::uint32_t plant_text(const std::string& t) { return texts_(t); }

    // On the game thread after the file system's start: the frame cycle's
    // records, the display (yielding before each retrace, as the console's
    // wait for it does, so that the picture job gets its turns), texture memory and the loaders' fonts (whose
    // graphics set-up threads a pool of its own, too small for a screen's
    // frames: the frame cycle's pool again), the screen's data, no save
    // writer running; then the screen with every call recorded, and
    // `after` while the game thread still runs. `first` names the screen's
    // first call and `last` its tear-down's first.
    void run_whole(const std::function<void()>& plant, const std::function<void()>& screen, const std::function<void()>& after,
                   std::string_view first, std::string_view last) {
        run_with_files([&] {
            plant_frame_cycle();
            start_display(true);
            set_up_textures();
            plant_font_loading();
            thread_pool(800);
            plant();
            write_u32(translated::records::save_writer_handle, 0xFFFFFFFFu);
            translated::testing::CallRecorder recorder(rdram, ctx);
            screen_.watch(recorder, ctx, [&](std::string_view name) {
                namespace view_record = translated::records::view_record;
                constexpr std::uint32_t view = translated::records::FrontendScene::view;
                if (name == "func_80011394")
                    passes_.push_back({read_u32(view + view_record::selector1_objects), read_u32(view + view_record::selector0_objects),
                                       read_u32(view + view_record::root)});
                if (meanwhile_) meanwhile_(name);
            });
            recorder.trace(true);
            screen();
            recorder.trace(false);
            calls_ = recorder.calls;
            after();
        });
        screen_.split(calls_, first, "ovl1_func_800BD404", last);
    }

    // Pressed on the frames given, nothing on the others.
    static std::vector<std::uint32_t> pads_with(std::initializer_list<std::pair<std::size_t, std::uint32_t>> presses,
                                                std::size_t length = 400) {
        std::vector<std::uint32_t> pads(length, 0);
        for (const auto& [at, word] : presses) pads.at(at) = word;
        return pads;
    }

    // Over every call the run recorded, the screen's callees' too: those of
    // these names in their order, those of one name, how many.
    std::vector<std::string> names(std::initializer_list<std::string_view> wanted) const {
        std::vector<std::string> out;
        for (const RecordedCall& c : calls_)
            for (std::string_view n : wanted)
                if (c.name == n) out.push_back(c.name);
        return out;
    }
    std::vector<RecordedCall> named(std::string_view wanted) const {
        std::vector<RecordedCall> out;
        for (const RecordedCall& c : calls_)
            if (c.name == wanted) out.push_back(c);
        return out;
    }
    std::size_t count(std::string_view wanted) const { return named(wanted).size(); }
    // Where the first frame step's call stands: the set-up's calls lie before it.
    std::size_t first_frame() const {
        for (std::size_t k = 0; k < calls_.size(); ++k)
            if (calls_[k].name == "ovl1_func_800BD404") return k;
        return calls_.size();
    }

    // The chain an object list holds, head first.
    std::vector<std::uint32_t> chain(std::uint32_t head) const {
        std::vector<std::uint32_t> out;
        for (std::uint32_t e = head; e != 0 && out.size() < 64; e = read_u32(e)) out.push_back(e);
        return out;
    }

    ScreenCalls screen_;
    std::vector<RecordedCall> calls_;
    // Told of each call the run records, by name.
    std::function<void(std::string_view)> meanwhile_;
    struct Pass {
        std::uint32_t front, back, root;  // the view's chains as a drawing pass begins
    };
    std::vector<Pass> passes_;
    TextArea texts_{nullptr, texts_at};
};

}  // namespace frontend_test
