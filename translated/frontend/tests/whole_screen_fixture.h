#pragma once
// The text screen and the timed notice run whole: a fixture cartridge (the
// fonts, the backdrop's JPEG, the curtain's tiled picture, the asset
// writer's models) under the real frame cycle with a display thread, the
// screen called from a game thread as the front end calls it, every callee
// the real one, and the calls of the run recorded.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "aesk_testing/translated/call_recorder.h"
#include "aesk_testing/translated/display_thread.h"
#include "aesk_testing/translated/font_archive.h"
#include "aesk_testing/translated/game_data.h"
#include "aesk_testing/translated/jpeg_reference.h"
#include "aesk_testing/translated/math_game_data.h"
#include "assets/tests/assets_fixture.h"
#include "display_list/tests/display_list_support.h"
#include "frontend/tests/frontend_frame_fixture.h"
#include "pictures/tests/pictures_opening_fixture.h"
#include "records/collision.h"
#include "records/frame_cycle.h"
#include "records/frontend.h"
#include "records/math_constants.h"
#include "records/math_records.h"
#include "records/menu_support.h"
#include "records/pictures.h"
#include "records/text_screen.h"
#include "records/main_menu.h"
#include "records/menu_text.h"
#include "records/addresses.h"
#include "records/game_progress.h"

namespace whole_screen_test {

using namespace translated::records;
using translated::testing::RecordedCall;

using Cartridge = translated::testing::FontArchiveOn<pictures_test::OpeningTest>;
using Frames = translated::testing::DisplayThreadOn<display_list_test::DisplayListTestOn<Cartridge>>;

// Element group 9, which both screens load: the fixture's proportional
// font under a name the game's buffer holds.
inline translated::testing::FixtureFont group_font() {
    translated::testing::FixtureFont f = translated::testing::font_of(0);
    f.base = "tex/f9";
    return f;
}

// The files both screens load: group 9's font, the notice's model, the
// text screen's backdrop and its curtain.
inline std::vector<system_test::FixtureFile> screen_files() {
    std::vector<system_test::FixtureFile> files = {{"tex/f9.fnt", translated::testing::glyph_file(group_font(), 0, 5)}};
    files.push_back({"ships/abc.txf", assets_test::fixture_file("abc.txf")});
    files.push_back({"ships/abc.mdf", assets_test::fixture_file("abc.mdf")});
    files.push_back({"pics/bd.jpg", picture_test::cjpeg(picture_test::pattern(64, 60, 3, 5), "-sample 2x2 -quality 90")});
    // A black 64 x 64 picture of 8-bit texels, no palette.
    std::vector<std::uint8_t> curtain = {0, 5, 0, 0, 0, 64, 0, 64, 0, 0, 0, 0};
    curtain.resize(curtain.size() + 64 * 64, 0);
    files.push_back({"pics/black.bin", curtain});
    return files;
}

// The engine's constants the screens' drawing and easing read.
inline void plant_engine_data(std::uint8_t* rdram) {
    using translated::testing::float_datum;
    std::vector<translated::testing::GameDatum> d = {
        float_datum(identity43_one, 1.0f, "the identity's one"),
        float_datum(translation43_one, 1.0f, "the translation's one"),
        float_datum(inverse_numerator, 1.0f, "the inverse's one"),
        float_datum(PathData::ease_clamp, 1.0f, "the easing's range"),
        float_datum(PathData::ease_knee, 0.5f, "the easing's middle"),
        float_datum(PathData::ease_end, 1.0f, "the easing's end"),
    };
    for (const auto& r : apply_rotation_constants) {
        d.push_back(float_datum(r.degrees_to_radians, static_cast<float>(M_PI / 180), "rotations take degrees"));
        d.push_back(float_datum(r.diagonal_one, 1.0f, "the rotation's one on its axis"));
    }
    translated::testing::plant(rdram, d);
}

// Texts planted one after another from a free area; each one's address.
class TextArea {
public:
    TextArea(std::uint8_t* rdram, std::uint32_t at) : rdram_(rdram), next_(at) {}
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

// The notice's display times, standard and with the expanded memory.
inline constexpr float notice_display_time = 0.25f, notice_expanded_display_time = 0.375f;

// Line i of the notice's table: its own text of the font's letters.
inline std::string notice_line(bool pal, std::uint32_t i) {
    std::string t(1 + i % 3, static_cast<char>('A' + i % 3));
    return t + (pal ? "C" : "B");
}

// The notice's data: both line tables, their sizes, places and colours,
// the model's names, and the swing and fade constants: the lines take
// half a second to fade in, as long to fade out; the model, without a
// swing, shows at twice its size against a threshold of 1, so in the
// fade-out only while the level is above a half.
inline void plant_notice(std::uint8_t* rdram, TextArea& texts, bool expanded, bool pal) {
    using N = TimedNotice;
    using translated::testing::GameDatum;
    std::vector<GameDatum> d = {{expanded_memory_flag, expanded ? 1u : 0u, 1, "the memory the console has"},
                                {tv_index, pal ? 1u : 0u, 1, "the television standard"}};
    for (std::uint32_t i = 0; i < N::line_count; ++i) {
        d.push_back({N::lines + 4 * i, texts(notice_line(false, i)), 4, "a line of the standard table"});
        d.push_back({N::pal_lines + 4 * i, texts(notice_line(true, i)), 4, "a line of the other table"});
        d.push_back(translated::testing::float_datum(N::sizes + 4 * i, 1.0f, "the line's size"));
    }
    for (std::uint32_t i = 0; i < N::line_count + 1; ++i) d.push_back({N::base_y + 2 * i, 300 - 20 * i, 2, "the line's place"});
    for (std::uint32_t c = 0; c < 3; ++c) {
        d.push_back({N::colour + c, 100 + c, 1, "the lines' colour"});
        d.push_back({N::other_colour + c, 150 + c, 1, "the other colour"});
    }
    translated::testing::plant(rdram, d);
    translated::testing::plant_name(rdram, N::model_asset, "ships/abc");
    translated::testing::plant_name(rdram, N::model_name, "abc");
    plant_floats(rdram,
                 {
                     {N::amplitude, 1.0f},         {N::display_time, notice_display_time},
                     {N::expanded_display_time, notice_expanded_display_time},
                     {N::level_top, 1.0f},         {N::alpha_in, 255.0f},
                     {N::level_held, 1.0f},        {N::alpha_out, 255.0f},
                     {N::swing_rate, 1.0f},        {N::swing_scale, 0.0f},
                     {N::swing_base, 1.0f},        {N::grow_from, 50.0f},
                     {N::grow_to, 60.0f},          {N::grow_scale, 0.5f},
                     {N::grow_base, 0.25f},        {N::model_scale, 2.0f},
                     {N::model_shown, 1.0f},       {N::turn_rate, 1.0f},
                     {N::turn_scale, 0.0f},        {N::turn_base, 0.0f},
                     {N::view_values, 0.75f},      {N::view_values + 4, 4.0f},
                     {N::view_values + 8, 3000.0f},
                 },
                 "the notice's pace");
}

// The text screen's data: the two pictures' names, the text, the page and
// screen constants, quick enough that the run takes about a second of
// frame steps.
inline constexpr float text_level_start = 0.5f, text_music_delay = 0.05f;
inline void plant_text_screen(std::uint8_t* rdram, TextArea& texts, const std::string& text = "#s0AB##x#s0BC#q##x") {
    using T = TextScreen;
    using D = TextPageData;
    using translated::testing::GameDatum;
    translated::testing::plant_name(rdram, T::backdrop_name, "bd.jpg");
    translated::testing::plant_name(rdram, T::curtain_name, "black.bin");
    std::vector<GameDatum> d = {{D::text, texts(text), 4, "the screen's text"}};
    for (std::uint32_t c = 0; c < 3; ++c) d.push_back({D::colour + c, 200 + c, 1, "the text's colour"});
    translated::testing::plant(rdram, d);
    plant_floats(rdram,
                 {
                     {MenuScaling::anchor, 0.5f},   {MenuScaling::unit, 1.0f},
                     {D::fade_in_rate, 20.0f},      {D::level_top, 1.0f},          {D::hold_time, 0.05f},
                     {D::fade_out_rate, 20.0f},     {D::alpha, 255.0f},            {D::line_x, 10.0f},
                     {D::line_gap, 3.0f},           {D::centring_top, 1000.0f},    {D::centring_share, 0.0f},
                     {T::level_start, text_level_start}, {T::curtain_scale, 2.0f}, {T::angle_rate, 1.5f},
                     {T::music_delay, text_music_delay}, {T::curtain_rate, 4.0f},  {T::curtain_still, 0.1f},
                     {T::curtain_offset, -0.5f},    {T::curtain_shown, 0.3f},      {T::view_values, 0.75f},
                     {T::view_values + 4, 4.0f},    {T::view_values + 8, 3000.0f},
                     // The scroll: a band of 50 from the top, moving 120 a second.
                     {D::scroll_offset, 0.0f},      {D::row_scale, 1.0f},          {D::band_top, 0.0f},
                     {D::band_bottom, 50.0f},       {D::skip_limit, 1000.0f},      {D::column_scale, 0.9f},
                     {D::scroll_rate, 2.0f},        {D::scroll_speed, 60.0f},      {D::scroll_fade_period, 0.1f},
                     {D::scroll_level_top, 1.0f},
                 },
                 "the text screen's pace");
    std::vector<GameDatum> sizes;
    for (std::uint32_t s = 0; s < D::styles; ++s) sizes.push_back(translated::testing::float_datum(D::style_sizes + 4 * s, 1.0f, "a style's size"));
    translated::testing::plant(rdram, sizes);
}

class WholeScreen : public Frames {
protected:
    static constexpr std::uint32_t fade_picture = 0x805B0000u, fade_sprite = 0x805B0100u;
    static constexpr std::uint32_t texts_at = 0x805C0000u;  // the planted texts
    static constexpr std::uint32_t view = FrontendScene::view;

    std::vector<system_test::FixtureFile> pictures() override { return screen_files(); }

    void SetUp() override {
        OpeningTest::SetUp();
        assets_test::plant_asset_game_data(rdram);
        translated::testing::plant_trig_game_data(rdram);
        write_float(FrameStepLimits::rounding_fraction, frontend_test::step_fraction);
        write_float(FrameStepLimits::lower, frontend_test::step_lower);
        write_float(FrameStepLimits::upper, frontend_test::step_upper);
        script_pads({0});
    }

    // A text planted at the next free place of the texts' area; its address.
    std::uint32_t plant_text(const std::string& t) { return texts_(t); }

    // The screen from its set-up to its return, on the game thread after
    // the file system's start (which clears the game's zeroed data) and
    // overlay 1's registration (which lays its data down again): the frame
    // cycle's records, the display (giving the picture job its turns), the
    // fonts' graphics set-up (whose own block pool is too small for frames:
    // the frame cycle's again), the front end's fade, then `plant` for the
    // screen's own data, and the screen with every call recorded.
    void run_screen(GeneratedFunction* screen, const std::function<void()>& plant) {
        run_with_files([&] {
            plant_frame_cycle();
            start_display(true);
            set_up_textures();
            plant_font_loading();
            plant_font(TextPageData::group, group_font());
            thread_pool(800);
            plant_fade(fade_picture, fade_sprite);
            plant_engine_data(rdram);
            texts_ = TextArea(rdram, texts_at);
            plant();
            translated::testing::CallRecorder recorder(rdram, ctx);
            recorder.entered = [&](std::string_view name) {
                if (name == "func_80011394")
                    passes_.push_back({read_u32(view + view_record::selector1_objects), read_u32(view + view_record::selector0_objects),
                                       read_u32(view + view_record::root)});
                if (on_entry_) on_entry_(name);
            };
            recorder.trace(true);
            call_v0(screen, {0});
            recorder.trace(false);
            calls_ = recorder.calls;
            after_();
        });
    }

    // The recorded calls of these names, in their order.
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
    // Where the first frame step's call stands: the set-up's calls lie before it.
    std::size_t first_frame() const {
        for (std::size_t k = 0; k < calls_.size(); ++k)
            if (calls_[k].name == "ovl1_func_800BD404") return k;
        return calls_.size();
    }
    std::size_t count(std::string_view wanted) const { return named(wanted).size(); }

    // The chain a list holds, head first.
    std::vector<std::uint32_t> chain(std::uint32_t head) const {
        std::vector<std::uint32_t> out;
        for (std::uint32_t e = head; e != 0 && out.size() < 64; e = read_u32(e)) out.push_back(e);
        return out;
    }

    struct Pass {
        std::uint32_t front, back, root;  // view +8, +0xC and the 3D chain's head as a drawing pass begins
    };
    std::vector<Pass> passes_;
    std::vector<RecordedCall> calls_;
    std::function<void(std::string_view)> on_entry_;
    std::function<void()> after_ = [] {};
    TextArea texts_{nullptr, texts_at};
};

}  // namespace whole_screen_test
