// The scene's state machine and its second model frame by frame at fixed
// steps: the text block held still and undrawn until its time, placed once a
// frame; the fog closing; the camera move that ends only on the exact end
// value; the fourth state's one sound; the second model released on the
// fourth frame and the picture shown on the eighth.
#include <array>
#include <bit>
#include <cmath>
#include <functional>
#include <string>

#include "aesk_testing/translated/call_recorder.h"
#include "aesk_testing/translated/game_data.h"
#include "aesk_testing/translated/math_game_data.h"
#include "menu_support/menu_support.h"
#include "records/assets.h"
#include "records/boot_config.h"
#include "records/collision.h"
#include "records/math_constants.h"
#include "records/math_records.h"
#include "records/model_effects.h"
#include "records/game_progress.h"
#include "records/menu_support.h"
#include "records/pictures.h"
#include "records/save_data.h"
#include "text_scene/tests/text_scene_fixture.h"
#include "text_scene/tests/text_scene_whole_data.h"
#include "text_scene/text_scene_support.h"

namespace text_scene_test {
namespace {

using translated::testing::CallRecorder;
using translated::testing::RecordedCall;
using V = TextSceneVariables;
namespace scene = translated::text_scene;

class SceneStates : public TextSceneTest {
protected:
    static constexpr std::uint32_t vars = 0x80380000u, picture = 0x80381000u, sprite = 0x80381100u;
    static constexpr std::uint32_t instance = 0x80381200u, model = 0x80381400u;
    static constexpr float scroll = 2.0f;

    void SetUp() override {
        TextSceneTest::SetUp();
        translated::testing::plant_trig_game_data(rdram);
        translated::testing::plant(rdram, text_scene_test::scene_state_data());
        for (std::uint32_t b = 0; b < V::size; b += 4) write_u32(vars + b, 0);
        write_u8(vars + V::show_model_1, 1);
        write_float(vars + V::scroll_speed, scroll);
        write_float(vars + V::text_y, 100.0f);
        write_float(vars + V::frame_step, 1.0f);
        write_u32(vars + V::picture, picture);
        write_u32(picture + PictureDescriptor::sprite, sprite);
        // The second model: an instance in the test's memory of a model
        // that another instance shares.
        write_u32(SceneModelSlot::second + SceneModelSlot::instance, instance);
        write_u32(instance + ModelInstance::model, model);
        write_u16(instance + ModelInstance::flags, ModelInstance::caller_memory);
        write_u16(model + ModelRecord::instance_count, 2);
        write_u32(TextScene::view + view_record::root, 0);
    }

    // One frame's state step, the view's chain cleared before it.
    void frame() {
        write_u32(TextScene::view + view_record::root, 0);
        write_float(vars + V::elapsed, read_float(vars + V::elapsed) + read_float(vars + V::frame_step));
        scene::state_step(rdram, &ctx, mips::addr(vars));
    }
    std::uint32_t state() const { return read_u8(vars + V::state); }
    std::array<float, 3> vec3(std::uint32_t at) const { return {read_float(at), read_float(at + 4), read_float(at + 8)}; }
    bool text_drawn() const { return read_u32(TextScene::view + view_record::root) == vars + V::text_block; }
    float text_x() const { return read_float(vars + V::text_block + ModelNode::matrix + mtx43::translation(0)); }

};

TEST_F(SceneStates, TheTextStaysStillAndUndrawnUntilItsTimeThenScrollsOnceAFrame) {
    struct Frame {
        std::uint32_t state;
        bool drawn;
        float x, y;
    };
    // Frame 1 places the block at 0.6 (the first state) and the timer is
    // then 1; 2 is not past the time; from 3 on the block scrolls at 0.2;
    // on 6 the timer passes the showing's end.
    const float s1 = scroll / 4.0f;
    const Frame frames[] = {{1, true, 0.6f, 100.0f},      {1, false, 0.0f, 100.0f},     {1, true, 0.2f, 100.0f - s1},
                            {1, true, 0.2f, 100.0f - 2 * s1}, {1, true, 0.2f, 100.0f - 3 * s1}, {2, true, 0.2f, 100.0f - 4 * s1}};
    for (std::size_t f = 0; f < std::size(frames); ++f) {
        SCOPED_TRACE(f + 1);
        frame();
        EXPECT_EQ(state(), frames[f].state);
        EXPECT_EQ(text_drawn(), frames[f].drawn);
        EXPECT_FLOAT_EQ(read_float(vars + V::text_y), frames[f].y);
        if (frames[f].drawn) {
            EXPECT_FLOAT_EQ(text_x(), frames[f].x);
            EXPECT_EQ(read_u32(vars + V::text_block + ModelNode::next), 0u);
            EXPECT_EQ(read_u32(vars + V::text_block + ModelNode::previous), 0u);
        }
    }
    EXPECT_EQ(read_u8(vars + V::show_model_1), 0u);
    EXPECT_FLOAT_EQ(read_float(vars + V::fog_near), 30.0f);
    EXPECT_FLOAT_EQ(read_float(vars + V::fog_range), 40.0f);
}

TEST_F(SceneStates, TheFogClosesInOnceTheSceneHasRunItsTime) {
    write_u8(vars + V::state, V::scrolling);
    write_float(vars + V::fog_range, 40.0f);
    // Elapsed reaches 10 on frame 10; the range then grows 10 a frame and
    // reaches 100 on frame 16, which does not draw the text.
    for (int f = 1; f <= 16; ++f) {
        SCOPED_TRACE(f);
        frame();
        EXPECT_FLOAT_EQ(read_float(vars + V::text_y), 100.0f - f * scroll / 8.0f);
        EXPECT_FLOAT_EQ(read_float(vars + V::fog_range), f <= 10 ? 40.0f : 40.0f + 10.0f * (f - 10));
        EXPECT_EQ(state(), f < 16 ? V::scrolling : V::camera_move);
        EXPECT_EQ(text_drawn(), f < 16);
    }
}

TEST_F(SceneStates, TheCameraMoveEndsOnlyOnTheExactEndValue) {
    struct Case {
        float end;
        int frames_to_flight;  // 0: never
    };
    for (const Case& c : {Case{1.0f, 4}, Case{0.9f, 0}}) {
        SCOPED_TRACE(c.end);
        write_float(K::camera_end, c.end);
        write_u8(vars + V::state, V::camera_move);
        write_float(vars + V::camera_progress, 0.0f);
        int flight_at = 0;
        std::vector<RecordedCall> handed;
        for (int f = 1; f <= 12 && flight_at == 0; ++f) {
            const std::vector<RecordedCall> calls = calls_of({"ovl1_func_800AAAE8"}, [&] { frame(); });
            handed.insert(handed.end(), calls.begin(), calls.end());
            EXPECT_FALSE(text_drawn());
            EXPECT_LE(read_float(vars + V::camera_progress), 1.0f);
            if (state() == V::flight) flight_at = f;
        }
        EXPECT_EQ(flight_at, c.frames_to_flight);
        EXPECT_EQ(handed.size(), c.frames_to_flight == 0 ? 0u : 1u);
        // At the move's end the camera is at its full height and the
        // picture has slid up by its travel.
        EXPECT_FLOAT_EQ(read_float(vars + V::camera_offset), 50.0f);
        EXPECT_FLOAT_EQ(read_float(sprite + PictureSprite::x), -320.0f);
        EXPECT_FLOAT_EQ(read_float(sprite + PictureSprite::y), 50.0f);
        if (c.frames_to_flight != 0) {
            EXPECT_EQ(handed[0].a[0], vars + V::text_block);
            EXPECT_FLOAT_EQ(read_float(vars + V::fog_range), 70.0f);
            EXPECT_FLOAT_EQ(read_float(vars + V::fog_near), 80.0f);
        }
    }
}

TEST_F(SceneStates, ThePictureStaysUntilTheCameraPassesItsHeight) {
    write_u8(vars + V::state, V::camera_move);
    frame();  // progress 0.25: the ease's 0.125, a height of 6.25
    EXPECT_FLOAT_EQ(read_float(vars + V::camera_offset), 6.25f);
    EXPECT_FLOAT_EQ(read_float(sprite + PictureSprite::y), 150.0f);
    frame();  // progress 0.5: 25 high, 5 past; the picture 150 - 100 * 5 / 30, truncated
    EXPECT_FLOAT_EQ(read_float(vars + V::camera_offset), 25.0f);
    EXPECT_FLOAT_EQ(read_float(sprite + PictureSprite::y), 133.0f);
}

TEST_F(SceneStates, TheFlightsSoundStartsOnceHoweverLongTheStateLasts) {
    write_u8(vars + V::state, V::flight);
    write_u8(SceneLevelTables::path_count(0), 0);
    std::vector<int> frames_with_sound;
    for (int f = 1; f <= 12; ++f) {
        const std::vector<RecordedCall> calls = calls_of({"func_8008DB88"}, [&] { frame(); });
        for (const RecordedCall& k : calls) {
            EXPECT_EQ((std::array<std::uint32_t, 3>{k.a[0], k.a[1], k.a[2]}), (std::array<std::uint32_t, 3>{36, 115, 64}));
            frames_with_sound.push_back(f);
        }
    }
    EXPECT_EQ(frames_with_sound, std::vector<int>{4});
    // No path object: nothing ends the scene but a skip.
    EXPECT_EQ(read_u8(vars + V::done), 0u);
    EXPECT_EQ(state(), V::flight);
}

TEST_F(SceneStates, TheSecondModelGoesOnTheFourthFrameAndThePictureShowsOnTheEighth) {
    set_args({8});
    call(func_80058FEC);
    const std::uint32_t list = v0();
    write_u32(TextScene::first_draw_list, list);
    set_args({list, sprite, 10});
    call(func_80058CC0);
    write_u8(vars + V::show_model_1, 0);
    std::vector<int> released, shown;
    for (int f = 1; f <= 12; ++f) {
        const std::vector<RecordedCall> calls =
            calls_of({"func_8004F000", "func_800590CC"}, [&] { scene::second_model_step(rdram, &ctx, mips::addr(vars)); });
        for (const RecordedCall& k : calls) {
            if (k.name == "func_8004F000") {
                EXPECT_EQ(k.a[0], instance);
                released.push_back(f);
            } else {
                EXPECT_EQ((std::array<std::uint32_t, 3>{k.a[0], k.a[1], k.a[2]}), (std::array<std::uint32_t, 3>{list, sprite, 1}));
                shown.push_back(f);
            }
        }
        EXPECT_EQ(read_u32(SceneModelSlot::second + SceneModelSlot::instance), f < 4 ? instance : 0u) << f;
    }
    EXPECT_EQ(released, std::vector<int>{4});
    EXPECT_EQ(shown, std::vector<int>{8});
    EXPECT_EQ(read_u16(model + ModelRecord::instance_count), 1u);
    // The list's entry is switched on.
    const std::uint32_t entries = read_u32(list + SortedElementList::entries);
    EXPECT_EQ(read_u32(entries + SortedElementEntry::value), sprite);
    EXPECT_EQ(read_u8(entries + SortedElementEntry::on), 1u);
}

TEST_F(SceneStates, TheSecondModelWhileShownFollowsTheTimerAndJoinsTheView) {
    const std::uint32_t slot = SceneModelSlot::second;
    for (std::uint32_t i = 0; i < 3; ++i) {
        write_float(slot + SceneModelSlot::position + 4 * i, 1.0f + i);
        write_float(slot + SceneModelSlot::angles + 4 * i, 0.0f);
        write_float(slot + SceneModelSlot::scale + 4 * i, 2.0f);
    }
    write_float(vars + V::state_1_timer, 6.0f);
    scene::second_model_step(rdram, &ctx, mips::addr(vars));
    EXPECT_FLOAT_EQ(read_float(slot + SceneModelSlot::position + 8), 6.0f);
    const std::uint32_t m = instance + ModelInstance::matrix;
    EXPECT_NEAR(read_float(m + mtx43::rotation(0, 0)), 1.0f, 1e-4f);  // scale 2 times 0.5, the game's cosine of 0
    EXPECT_FLOAT_EQ(read_float(m + mtx43::translation(0)), 1.0f);
    EXPECT_FLOAT_EQ(read_float(m + mtx43::translation(1)), 2.0f);
    EXPECT_FLOAT_EQ(read_float(m + mtx43::translation(2)), 3.0f);  // 0.5 times the timer
    EXPECT_EQ(read_u32(TextScene::view + view_record::root), instance + ModelInstance::parts);
    EXPECT_EQ(read_u32(vars + V::release_count), 0u);
}

}  // namespace
}  // namespace text_scene_test

namespace text_scene_test {
namespace {

// The frame's end: the skip allowed only once the level's scene has been
// seen, the closing fade started once with the sound faded once, and the
// loop left when the fade has finished.
class SceneFrameEnd : public SceneStates {
protected:
    static constexpr std::uint32_t fade_picture = 0x80382000u, fade_sprite = 0x80382100u;
    void SetUp() override {
        SceneStates::SetUp();
        write_u8(vars + V::level, 1);
        write_u8(vars + V::controller, 2);
        write_u32(FadeOverlay::descriptor, fade_picture);
        write_u32(fade_picture + PictureDescriptor::sprite, fade_sprite);
        write_u32(FadeOverlay::active, 0);
        for (std::uint32_t at : {PictureImageData::fade_x_scale, PictureImageData::fade_y_scale, PictureImageData::fade_offset,
                                 PictureImageData::fade_depth})
            write_float(at, 0.5f);
        write_float(PictureImageData::fade_rate, 4.0f);  // 64 a frame at the scene's speed of 16
        write_float(PictureImageData::fade_full, 255.0f);
        write_u32(BootConfig::address + BootConfig::flags, BootConfig::flag_single_framebuffer);
        write_u32(TextScene::view + view_record::aspect_numerator, 640);
        write_u32(TextScene::view + view_record::aspect_denominator, 300);
        set_args({8});
        call(func_80058FEC);
        write_u32(TextScene::second_draw_list, v0());
        write_u32(TextScene::music_handle, 7);
    }
    void seen_before(bool seen) { write_u8(SaveRecord::address + SaveRecord::one_time_flags, seen ? 1u << 2 : 0); }
    void press(std::uint32_t word) { write_u32(PadButtonWords::pressed + PadButtonWords::size * 2, word); }

    struct Run {
        int left_at = 0;  // the frame whose end leaves the loop, 0 none
        std::vector<int> fades_started, sound_fades;
    };
    Run run(int frames, const std::function<void(int)>& before = {}) {
        Run r;
        for (int f = 1; f <= frames && r.left_at == 0; ++f) {
            if (before) before(f);
            bool leave = false;
            const std::vector<RecordedCall> calls = calls_of({"ovl1_func_800A519C", "func_8007DF44", "func_8008D91C"}, [&] {
                leave = scene::frame_end(rdram, &ctx, mips::addr(vars));
            });
            for (const RecordedCall& k : calls) {
                if (k.name == "ovl1_func_800A519C") r.fades_started.push_back(f);
                if (k.name == "func_8007DF44") {
                    EXPECT_EQ((std::array<std::uint32_t, 4>{k.a[0], k.a[1], k.a[2], k.a[3]}),
                              (std::array<std::uint32_t, 4>{0, 300, 7, 1}));
                    r.sound_fades.push_back(f);
                }
                if (k.name == "func_8008D91C") {
                    EXPECT_EQ((std::array<std::uint32_t, 3>{k.a[0], k.a[1], k.a[2]}), (std::array<std::uint32_t, 3>{0, 300, 254}));
                }
            }
            if (leave) r.left_at = f;
        }
        return r;
    }
};

TEST_F(SceneFrameEnd, OnTheFirstShowingASkipPressDoesNothing) {
    seen_before(false);
    press(0x8000);
    const Run r = run(20);
    EXPECT_EQ(r.left_at, 0);
    EXPECT_TRUE(r.fades_started.empty());
    EXPECT_TRUE(r.sound_fades.empty());
    EXPECT_EQ(read_u32(FadeOverlay::active), 0u);
}

TEST_F(SceneFrameEnd, OnALaterShowingASkipFadesOutOnceAndTheLoopEndsWithTheFade) {
    seen_before(true);
    for (std::uint32_t buttons : {0x8000u, 0x1000u}) {
        SCOPED_TRACE(buttons);
        write_u32(FadeOverlay::active, 0);
        write_u8(fade_sprite + PictureSprite::alpha, 0);
        // Pressed on every frame: the fade starts on the first, presses
        // during it start nothing. Alpha 64, 128, 192, then full on frame
        // 5 and held seven frames: the loop ends on frame 11.
        press(buttons);
        const Run r = run(30);
        EXPECT_EQ(r.fades_started, std::vector<int>{1});
        EXPECT_EQ(r.sound_fades, std::vector<int>{1});
        EXPECT_EQ(r.left_at, 11);
        EXPECT_EQ(read_u32(FadeOverlay::active), fade_picture);
    }
}

TEST_F(SceneFrameEnd, OtherButtonsDoNotSkip) {
    seen_before(true);
    press(0x4000 | 0x0800 | 0x000F);
    const Run r = run(5);
    EXPECT_TRUE(r.fades_started.empty());
}

TEST_F(SceneFrameEnd, APathObjectAtItsPathsEndFadesOutEvenOnTheFirstShowing) {
    seen_before(false);
    write_u8(vars + V::done, 1);
    const Run r = run(30);
    EXPECT_EQ(r.fades_started, std::vector<int>{1});
    EXPECT_EQ(r.sound_fades, std::vector<int>{1});
    EXPECT_EQ(r.left_at, 11);
}

}  // namespace
}  // namespace text_scene_test

namespace text_scene_test {
namespace {

// The flight: each path object's phase, the clamped time its path is read
// at, its matrix, its draw and its effect, and done once one has passed its
// path's end. The models are drawn on odd frames only and were not seen, so
// the draws queue nothing; the effects are of no kind.
class SceneFlight : public SceneStates {
protected:
    static constexpr std::uint32_t paths = 0x80384000u, effects = 0x80385000u, models = 0x80386000u;
    static constexpr std::uint32_t instances = 0x80387000u;
    static constexpr std::uint32_t points = 8;

    void SetUp() override {
        SceneStates::SetUp();
        std::vector<translated::testing::GameDatum> data = translated::testing::asin_game_data();
        translated::testing::add_floats(data, weight_coefficients, {0.5f, 1.0f, 1.5f, 2.0f, 2.5f}, "spline weights");
        translated::testing::plant(rdram, data);
        write_float(PathData::time_scale, 1.0f);
        write_float(PathData::look_back, 0.25f);
        const std::pair<std::uint32_t, float> constants[] = {
            {K::phase_unit, 4.0f}, {K::phase_done, 1.0f}, {K::phase_cap, 0.75f}, {K::object_scale, 2.0f},
            {K::path_fifth, 3.0f}, {K::object_x, 10.0f}, {K::object_y, 20.0f},
        };
        for (const auto& [at, v] : constants) write_float(at, v);
        write_u8(vars + V::state, V::flight);
        write_u8(vars + V::level, 2);
        write_u8(vars + V::sound_started, 1);
        write_float(vars + V::camera_offset, 12.5f);
        write_u32(game_frame_counter, 0);
        write_u8(SceneLevelTables::path_count(2), 2);
        for (std::uint32_t i = 0; i < 2; ++i) {
            const std::uint32_t r = ScenePathObject::at(i), b = instances + 0x200 * i, m = models + 0x100 * i;
            const std::uint32_t path = paths + 0x200 * i;
            write_u32(r + ScenePathObject::instance, b);
            write_float(r + ScenePathObject::phase, i == 0 ? -0.5f : 0.5f);
            write_u32(r + ScenePathObject::effect, effects + 0x40 * i);
            write_u16(effects + 0x40 * i + ModelEffectRecord::kind, ModelEffectRecord::no_kind);
            write_u32(b + ModelInstance::model, m);
            write_u16(b + ModelInstance::flags, ModelInstance::caller_memory | ModelInstance::test_odd);
            write_float(m + ModelRecord::radius_scale, 1.5f + i);
            write_u32(r + ScenePathObject::path, points);
            write_u32(r + ScenePathObject::path + 4, path);
            write_u32(r + ScenePathObject::path + 8, path + 0x100);
            for (std::uint32_t p = 0; p < points; ++p) {
                write_float(path + 12 * p, static_cast<float>(p));
                write_float(path + 12 * p + 4, 0.0f);
                write_float(path + 12 * p + 8, static_cast<float>(2 * p));
                write_float(path + 0x100 + 4 * p, static_cast<float>(p));
            }
            for (std::uint32_t c = 0; c < 12; c += 4) write_u32(r + ScenePathObject::origin + c, 0);
        }
    }
};

TEST_F(SceneFlight, EachObjectFollowsItsPhaseAndTheSceneIsDonePastAPathsEnd) {
    // Phases -0.5 and 0.5 grow by a quarter a frame: the first is read at
    // 0 until it turns positive, the second is capped at 0.75 and passes
    // the end (1.0) on its third frame.
    const float expected_t[3][2] = {{0.0f, 0.75f}, {0.0f, 0.75f}, {0.25f, 0.75f}};
    for (int f = 0; f < 3; ++f) {
        SCOPED_TRACE(f + 1);
        const std::vector<RecordedCall> calls = calls_of({"func_8005A480", "func_8004F4F0", "func_8004B780"}, [&] { frame(); });
        ASSERT_EQ(calls.size(), 6u);
        for (std::uint32_t i = 0; i < 2; ++i) {
            const std::uint32_t r = ScenePathObject::at(i);
            const RecordedCall& path = calls[3 * i];
            EXPECT_EQ(path.name, "func_8005A480");
            EXPECT_EQ((std::array<std::uint32_t, 4>{path.a[0], path.a[1], path.a[2], path.a[3]}),
                      (std::array<std::uint32_t, 4>{r + ScenePathObject::path, r + ScenePathObject::origin,
                                                    r + ScenePathObject::position, r + ScenePathObject::angles}));
            EXPECT_EQ(path.words[0], std::bit_cast<std::uint32_t>(3.0f));
            EXPECT_EQ(path.words[1], std::bit_cast<std::uint32_t>(2.0f));
            EXPECT_EQ(path.words[2], std::bit_cast<std::uint32_t>(expected_t[f][i]));
            const RecordedCall& draw = calls[3 * i + 1];
            EXPECT_EQ(draw.a[0], TextScene::view);
            EXPECT_EQ(draw.a[1], instances + 0x200 * i);
            EXPECT_EQ(draw.a[2], r + ScenePathObject::position);
            EXPECT_EQ(draw.a[3], std::bit_cast<std::uint32_t>(2.0f * (1.5f + i)));
            const RecordedCall& effect = calls[3 * i + 2];
            EXPECT_EQ(effect.a[0], effects + 0x40 * i);
            EXPECT_EQ(vec3(effect.a[1]), (std::array<float, 3>{0.0f, 12.5f, 0.0f}));
            EXPECT_EQ(effect.a[2], std::bit_cast<std::uint32_t>(6.0f));
        }
        EXPECT_FLOAT_EQ(read_float(ScenePathObject::at(0) + ScenePathObject::phase), -0.5f + 0.25f * (f + 1));
        EXPECT_EQ(read_u8(vars + V::done), f == 2 ? 1u : 0u);
    }
    // The position: the straight path's point at the time (point i lies at
    // knot i - 1), moved by the scene's offsets in x and y.
    const float t = expected_t[2][0];
    EXPECT_EQ(vec3(ScenePathObject::at(0) + ScenePathObject::position), (std::array<float, 3>{t + 1 + 10.0f, 20.0f, 2 * (t + 1)}));
}

}  // namespace
}  // namespace text_scene_test
