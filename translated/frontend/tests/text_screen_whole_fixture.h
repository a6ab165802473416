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

namespace whole_screen_test {

using namespace translated::records;
using translated::testing::RecordedCall;

using Cartridge = translated::testing::FontArchiveOn<pictures_test::OpeningTest>;
using Frames = translated::testing::DisplayThreadOn<display_list_test::DisplayListTestOn<Cartridge>>;

class WholeScreen : public Frames {
protected:
    static constexpr std::uint32_t fade_picture = 0x805B0000u, fade_sprite = 0x805B0100u;
    static constexpr std::uint32_t texts_at = 0x805C0000u;  // the planted texts
    static constexpr std::uint32_t view = FrontendScene::view;

    // Element group 9, which both screens load: the fixture's proportional
    // font under a name the game's buffer holds.
    static translated::testing::FixtureFont group_font() {
        translated::testing::FixtureFont f = translated::testing::font_of(0);
        f.base = "tex/f9";
        return f;
    }

    std::vector<system_test::FixtureFile> pictures() override {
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

    void SetUp() override {
        OpeningTest::SetUp();
        assets_test::plant_asset_game_data(rdram);
        translated::testing::plant_trig_game_data(rdram);
        write_float(FrameStepLimits::rounding_fraction, frontend_test::step_fraction);
        write_float(FrameStepLimits::lower, frontend_test::step_lower);
        write_float(FrameStepLimits::upper, frontend_test::step_upper);
        script_pads({0});
    }

    // The engine's constants the screens' drawing and easing read.
    void plant_engine_data() {
        write_float(identity43_one, 1.0f);
        write_float(translation43_one, 1.0f);
        write_float(inverse_numerator, 1.0f);
        for (const auto& r : apply_rotation_constants) {
            write_float(r.degrees_to_radians, static_cast<float>(M_PI / 180));
            write_float(r.diagonal_one, 1.0f);
        }
        write_float(PathData::ease_clamp, 1.0f);
        write_float(PathData::ease_knee, 0.5f);
        write_float(PathData::ease_end, 1.0f);
    }

    // A text planted at the next free place of the texts' area; its address.
    std::uint32_t plant_text(const std::string& t) {
        const std::uint32_t at = next_text_;
        write_cstring(at, t);
        next_text_ += (static_cast<std::uint32_t>(t.size()) + 4) & ~3u;
        return at;
    }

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
            plant_engine_data();
            next_text_ = texts_at;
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
    std::uint32_t next_text_ = texts_at;
};

}  // namespace whole_screen_test
