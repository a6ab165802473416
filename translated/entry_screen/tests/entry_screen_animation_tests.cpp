// The picture and scene animation: when the flicker runs, its sound and
// the second layer's random level from the game's generator worked by
// hand, and which models are refreshed on which frames.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "aesk_testing/translated/call_recorder.h"
#include "aesk_testing/translated/math_game_data.h"
#include "entry_screen/entry_screen.h"
#include "menu_text/tests/menu_text_fixture.h"
#include "records/addresses.h"
#include "records/collision.h"
#include "records/entry_screen.h"
#include "records/game_progress.h"
#include "records/assets.h"
#include "records/pictures.h"

namespace {

using namespace translated::records;
using X = EntryScreen;
using A = EntryScreenAnimationData;
using S = PictureSprite;
using translated::testing::CallRecorder;
using translated::testing::RecordedCall;

// Addresses for the made-up records. Four instances 0x100 apart fill 0x806A0000 to 0x806A03FF,
// clear of the model record at 0x806A0800.
constexpr std::uint32_t sprite_at = 0x80690000u, instances_at = 0x806A0000u, model_record_at = 0x806A0800u;
constexpr std::uint32_t seed = 0x0BADCAFEu;
constexpr float flicker_reload = 30.0f, reload_below = -0.25f;

// Prepares a screen that is browsing, with no change under way and no burst near, so that each
// test writes just the fields it is about.
class Animation : public menu_text_test::MenuTextTest {
protected:
    void SetUp() override {
        MenuTextTest::SetUp();
        translated::testing::plant_trig_game_data(rdram);
        write_float(PathData::ease_clamp, 1.0f);
        write_float(PathData::ease_knee, 0.5f);
        write_float(PathData::ease_end, 1.0f);
        // Fills 56 words with 1.0 as a neutral base. It has to come before the named constants,
        // which would otherwise be overwritten wherever they lie in this range.
        for (std::uint32_t at = 0x800969F8u; at <= 0x80096AD4u; at += 4) write_float(at, 1.0f);
        // With 2 to the 31st as threshold, ordinary levels convert by plain truncation. Left at
        // 1.0, a level of 80 would count as above it and take the other path.
        for (std::uint32_t at : {A::red_threshold, A::green_threshold, A::blue_threshold, A::picture_threshold, A::layer_threshold,
                                 A::icon_threshold, A::line_threshold, A::layer_terms[0][2], A::layer_terms[1][2], A::layer_terms[2][2]})
            write_float(at, 2147483648.0f);
        write_float(A::flicker_reload, flicker_reload);
        write_float(A::flicker_reload_below, reload_below);
        write_float(A::line_max, 1.0f);
        write_u32(X::picture_sprite, sprite_at);
        write_u32(X::second_layer, X::second_layer_sprite);
        write_u32(X::draw_list, list_at);
        // The layers' levels pass unchanged: full picture, panel at rest
        // (eased to 1) and no details blend.
        write_float(X::picture_level, 1.0f);
        write_float(X::slide_position, 1.0f);
        write_float(X::details_blend, 1.0f);
        // Starting from 5, an advance by 1 shows as 6, so a clock that stands still can be told
        // from one that was reset.
        write_float(X::second_running_time, 5.0f);
        write_u8(X::phase, X::phase_browsing);
        write_u8(X::change_step, 0);
        write_u8(X::details_open, 0);
        write_u8(X::intro_camera_pending, 0);
        write_u8(X::current_index, 0);
        write_u32(game_frame_counter, 0);
        // Far enough above zero that no burst starts, and no random number is drawn, unless a test
        // lowers it.
        write_float(X::flicker_timer, 10.0f);
        // The same seed as state_, so next_random follows the game's generator draw by draw.
        write_u32(random_seed, seed);
        for (std::uint32_t m = 0; m < X::model_count; ++m) {
            const std::uint32_t instance = instances_at + 0x100 * m;
            write_u32(X::models + SceneModelEntry::size * m + SceneModelEntry::instance, instance);
            // All four instances share one model record, whose root is 0 and which therefore has
            // no nodes to visit.
            write_u32(instance + ModelInstance::model, model_record_at);
        }
        write_u32(model_record_at + ModelRecord::root, 0);
    }

    // The elapsed time goes into f12, the register for a first float argument.
    void animate(float d) {
        mips::set_fpr_s(&ctx, 12, d);
        call_game(ovl1_func_800A197C);
    }
    // A second copy of the generator: multiply modulo 2 to the 32nd, then keep bits 6 to 20, so a
    // new state of 0x1000 gives 0x40. Each call moves it on by one, so calls have to match the
    // game's draws in number and order.
    std::uint32_t next_random() {
        state_ *= 0xA8351D63u;
        return (state_ >> 6) & 0x7FFF;
    }
    // The models whose node flags were changed, with what was set and cleared.
    static std::vector<std::vector<std::uint32_t>> model_flags(const CallRecorder& r) {
        std::vector<std::vector<std::uint32_t>> out;
        // The instance address is turned back into a model number: 0x806A0200 gives 2.
        for (const RecordedCall& c : r.named({"func_80050DC0"}))
            out.push_back({(c.a[0] - instances_at) / 0x100, c.a[2], c.a[3]});
        return out;
    }
    // Starts over for each test, because the framework builds a new fixture object every time.
    std::uint32_t state_ = seed;
};

struct PhaseCase {
    std::uint32_t phase;
    bool runs;
};
void PrintTo(const PhaseCase& c, std::ostream* os) { *os << "phase " << c.phase; }

class FlickerPhases : public Animation, public ::testing::WithParamInterface<PhaseCase> {};

// The step of 0.125 takes the timer from -0.0625 to -0.1875, still above the reload mark of -0.25,
// so the result shows the countdown alone.
TEST_P(FlickerPhases, TheTimerRunsInBrowsingAndTheDetailsViewOnly) {
    write_u8(X::phase, GetParam().phase);
    write_float(X::flicker_timer, -0.0625f);  // a burst under way
    animate(0.125f);
    EXPECT_FLOAT_EQ(read_float(X::flicker_timer), GetParam().runs ? -0.1875f : -0.0625f);
}

INSTANTIATE_TEST_SUITE_P(Table, FlickerPhases,
                         ::testing::Values(PhaseCase{0, false}, PhaseCase{1, false}, PhaseCase{2, true}, PhaseCase{3, true},
                                           PhaseCase{4, false}));

// The timer passes from 0.125 to -0.125 within one step, and this crossing of zero is what sets
// off the sound.
TEST_F(Animation, ABurstSoundsOnceAndGivesTheSecondLayerARandomLevel) {
    write_float(X::flicker_timer, 0.125f);
    CallRecorder recorder(rdram, ctx);
    recorder.trace(true);
    animate(0.25f);
    const auto sounds = recorder.named({"func_8008DB88"});
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_EQ(sounds[0].a[0], 44u);
    EXPECT_EQ(sounds[0].a[1], 80u);
    EXPECT_EQ(sounds[0].a[2], 64u);
    // The remainder is 0 to 62, so the level is 80 to 142. This is the first draw since seeding.
    EXPECT_EQ(read_u8(X::second_layer_sprite + S::alpha), next_random() % 63 + 80);
    EXPECT_FLOAT_EQ(read_float(X::flicker_timer), -0.125f);  // not below the reload mark yet
    animate(0.25f);
    // The second step begins below zero already, so there is no new crossing and the count stays
    // at one.
    EXPECT_EQ(recorder.named({"func_8008DB88"}).size(), 1u);
}

// The step ends at -0.375, below the mark of -0.25, so the burst is over and the timer gets 30
// plus 0 to 7.
TEST_F(Animation, ABurstPastItsMarkReloadsTheTimerWithARandomPart) {
    write_float(X::flicker_timer, -0.125f);
    animate(0.25f);
    // Drawn before the timer's part because the game draws in that order; swapping the two would
    // compare each value with the wrong number.
    const std::uint32_t level = next_random() % 63 + 80;
    EXPECT_EQ(read_u8(X::second_layer_sprite + S::alpha), level);
    EXPECT_FLOAT_EQ(read_float(X::flicker_timer), flicker_reload + static_cast<float>(next_random() & 7));
}

TEST_F(Animation, FlickerLevelsStayWithin80To142) {
    for (int frame = 0; frame < 200; ++frame) {
        // Set back every frame: the step then ends at -0.1875, within the burst and above the
        // mark, so each of the 200 frames draws a fresh level.
        write_float(X::flicker_timer, -0.125f);
        animate(0.0625f);
        const std::uint32_t level = read_u8(X::second_layer_sprite + S::alpha);
        ASSERT_GE(level, 80u);
        ASSERT_LE(level, 142u);
    }
}

struct ModelCase {
    // Also becomes part of the test's name, where the framework accepts just letters, digits and
    // underscores.
    const char* name;
    std::uint32_t step, phase, counter;
    bool intro;
    std::vector<std::uint32_t> refreshed;  // models given 0x20, 0x100000 cleared; none: all lose 0x20
    bool time_runs;
};
void PrintTo(const ModelCase& c, std::ostream* os) { *os << c.name; }

class Models : public Animation, public ::testing::WithParamInterface<ModelCase> {};

// Reads the flag changes from the recorded calls. An empty list of refreshed models stands for the
// hidden case, in which all four lose 0x20.
TEST_P(Models, AreRefreshedOrHiddenByTheStepPhaseAndFrame) {
    const ModelCase& c = GetParam();
    write_u8(X::change_step, c.step);
    write_u8(X::phase, c.phase);
    write_u32(game_frame_counter, c.counter);
    write_u8(X::intro_camera_pending, c.intro ? 1 : 0);
    CallRecorder recorder(rdram, ctx);
    recorder.trace(true);
    // A step of 1 leaves the flicker timer at 9, so no burst interferes.
    animate(1.0f);
    std::vector<std::vector<std::uint32_t>> expected;
    if (c.refreshed.empty()) {
        for (std::uint32_t m = 0; m < 4; ++m) expected.push_back({m, 0, 0x20});
    } else {
        for (std::uint32_t m : c.refreshed) expected.push_back({m, 0x20, 0x100000});
    }
    // The order and number of calls count too: on an odd intro frame just models 2 and 3 may
    // appear, and a call for model 0 would fail the case.
    EXPECT_EQ(model_flags(recorder), expected);
    EXPECT_FLOAT_EQ(read_float(X::second_running_time), c.time_runs ? 6.0f : 5.0f);
}

// The first two cases stop both models and clock. During the intro, frames 0 and 1 refresh all
// four, after which frame 4 takes models 0 and 1 and frame 5 takes 2 and 3. The last case repeats
// frame 5 without the intro and expects all four.
INSTANTIATE_TEST_SUITE_P(
    Table, Models,
    ::testing::Values(ModelCase{"WaitingForThePicture", 2, X::phase_browsing, 5, false, {}, false},
                      ModelCase{"Leaving", 0, X::phase_leaving, 5, false, {}, false},
                      ModelCase{"IntroFrame0", 3, X::phase_browsing, 0, true, {0, 1, 2, 3}, true},
                      ModelCase{"IntroFrame1", 3, X::phase_browsing, 1, true, {0, 1, 2, 3}, true},
                      ModelCase{"IntroOddFrame", 3, X::phase_browsing, 5, true, {2, 3}, true},
                      ModelCase{"IntroEvenFrame", 3, X::phase_browsing, 4, true, {0, 1}, true},
                      ModelCase{"NoIntroOddFrame", 0, X::phase_browsing, 5, false, {0, 1, 2, 3}, true}),
    [](const ::testing::TestParamInfo<ModelCase>& i) { return std::string(i.param.name); });

}  // namespace
