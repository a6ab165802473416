// The scene's model choice, its camera and listener matrices and the sound
// update of each frame: the level's tables as the choice leaves them, the
// matrices against their inverses, and the listener's and the path
// objects' audio calls recorded with their arguments.
#include <array>
#include <bit>
#include <cmath>
#include <functional>
#include <string>

#include "aesk_testing/translated/call_recorder.h"
#include "records/audio.h"
#include "records/assets.h"
#include "records/game_progress.h"
#include "records/math_records.h"
#include "text_scene/tests/text_scene_fixture.h"

namespace text_scene_test {
namespace {

using translated::testing::CallRecorder;
using translated::testing::RecordedCall;
using P = ScenePathObject;
using T = SceneLevelTables;

// Checks the scene's routines for models, sound, matrices, release and tear-down by planting
// values in game memory, calling one routine and reading memory back. The fixture gives every
// entry of K::choices an asset and model name of its own, and the helpers here set a choice going
// and read lists and vectors. Where the effect is a call to another routine, calls_of records the
// named routines in order with their arguments. Many of those arguments are addresses, so the
// vectors behind them are read only after the tested routine has returned. SoundUpdate and
// SoundSetUp build on the same fixture for cases run from a table.
class TextSceneAssetsTest : public TextSceneTest {
protected:
    // Runs after the base set-up. The number in each text is the index of its choice, which is how
    // a test can plant a second "asset4" that equals the fifth choice's asset by text.
    void SetUp() override {
        TextSceneTest::SetUp();
        for (std::uint32_t p = 0; p < std::size(K::choices); ++p) {
            write_cstring(K::choices[p].asset, "asset" + std::to_string(p));
            write_cstring(K::choices[p].model, "model" + std::to_string(p));
        }
    }
    // The level goes in as the argument, but the progress is read from GameProgress, so it has to
    // be written before the call.
    void choose(std::uint32_t level, std::uint32_t progress) {
        write_u8(GameProgress::address + GameProgress::scene_variant, progress);
        set_args({level});
        call(ovl1_func_800AA928);
    }
    // Gives the addresses of the names, not their texts, so a comparison tells two equal names at
    // different places apart.
    std::array<std::uint32_t, 4> assets(std::uint32_t level) const {
        std::array<std::uint32_t, 4> out{};
        for (std::uint32_t h = 0; h < 4; ++h) out[h] = read_u32(T::asset_name(level, h));
        return out;
    }
    std::array<float, 3> vec(std::uint32_t at) const { return {read_float(at), read_float(at + 4), read_float(at + 8)}; }
    void put(std::uint32_t at, std::array<float, 3> v) {
        for (std::uint32_t i = 0; i < 3; ++i) write_float(at + 4 * i, v[i]);
    }


    // Two places for names apart from those in K::choices, so a match of address and a match of
    // text can be told from each other.
    static constexpr std::uint32_t other_name = 0x80370000u, same_name = 0x80370040u;
};

// Each choice is made twice on a list whose first entry is taken: the asset must go into the next
// free entry the first time, and the second call must find it there and add nothing.
TEST_F(TextSceneAssetsTest, TheModelChoiceNamesTheFirstModelAndAddsItsAssetOnce) {
    write_cstring(other_name, "other");
    for (std::uint32_t p = 0; p < std::size(K::choices); ++p) {
        SCOPED_TRACE(p);
        // Spreads the choices over the levels, so writing to a fixed level would fail.
        const std::uint32_t level = p % 4;
        for (std::uint32_t h = 0; h < 4; ++h) write_u32(T::asset_name(level, h), h == 0 ? other_name : 0);
        choose(level, p);
        choose(level, p);
        EXPECT_EQ(read_u32(T::model_name(level, 0)), K::choices[p].model);
        EXPECT_EQ(assets(level), (std::array<std::uint32_t, 4>{other_name, K::choices[p].asset, 0, 0}));
    }
}

// The list holds the text "asset4" at another address than the choice's own. The list staying as
// it was shows that names are compared by their characters; a comparison of addresses would add
// the asset in the third entry.
TEST_F(TextSceneAssetsTest, AnAssetOfTheSameNameIsNotAddedAgain) {
    write_cstring(other_name, "other");
    write_cstring(same_name, "asset4");
    const std::array<std::uint32_t, 4> list{other_name, same_name, 0, 0};
    for (std::uint32_t h = 0; h < 4; ++h) write_u32(T::asset_name(2, h), list[h]);
    choose(2, 4);
    EXPECT_EQ(assets(2), list);
}

// Two limits in turn. With four entries taken, the model's name is still set and only the asset is
// dropped; with progress 9, past the table, neither the name nor the list is touched.
TEST_F(TextSceneAssetsTest, AFullAssetListOrAProgressPastTheTableChangesNothingMore) {
    write_cstring(other_name, "other");
    for (std::uint32_t h = 0; h < 4; ++h) write_u32(T::asset_name(1, h), other_name);
    // A value that is no name's address, so that a write to the entry, or the lack of one, shows.
    write_u32(T::model_name(1, 0), 0x12345678);
    choose(1, 2);
    EXPECT_EQ(read_u32(T::model_name(1, 0)), K::choices[2].model);
    EXPECT_EQ(assets(1), (std::array<std::uint32_t, 4>{other_name, other_name, other_name, other_name}));

    write_u32(T::model_name(3, 0), 0x12345678);
    for (std::uint32_t h = 0; h < 4; ++h) write_u32(T::asset_name(3, h), 0);
    choose(3, 9);
    EXPECT_EQ(read_u32(T::model_name(3, 0)), 0x12345678u);
    EXPECT_EQ(assets(3), (std::array<std::uint32_t, 4>{0, 0, 0, 0}));
}

TEST_F(TextSceneAssetsTest, TheCameraMatrixIsScaledAndRaisedAndTheViewHoldsItsInverse) {
    write_float(K::camera_scale, 0.5f);
    mips::set_fpr_s(&ctx, 12, 7.5f);
    call(ovl1_func_800AAC60);
    EXPECT_EQ(v0(), TextScene::listener_matrix);
    const std::array<float, 12> matrix{0.5f, 0, 0, 0, 0.5f, 0, 0, 0, 1.0f, 0, 7.5f, 0};
    const std::array<float, 12> inverse{2.0f, 0, 0, 0, 2.0f, 0, 0, 0, 1.0f, 0, -15.0f, 0};
    for (int k = 0; k < 12; ++k) {
        EXPECT_FLOAT_EQ(read_float(TextScene::listener_matrix + mtx43::element(k)), matrix[k]) << k;
        // The inverse is worked out by division, so it is held to a small tolerance and not to
        // exact equality.
        EXPECT_NEAR(read_float(TextScene::view + view_record::matrix + mtx43::element(k)), inverse[k], 1e-5f) << k;
    }
}

// The sound update: the fade grows with the frame step while the camera is
// off its start, is held at its full value and starts again from 0 on every
// frame with the camera at 0; the levels follow it.
struct FadeCase {
    // Also the last part of the test's name, so it may hold only letters, digits and underscores.
    const char* name;
    // The fade before the call, then the two float arguments: the frame step in register 12 and
    // the camera's offset in 14.
    float fade, step, offset;
    float expected;
};

class SoundUpdate : public TextSceneAssetsTest, public ::testing::WithParamInterface<FadeCase> {};

// One update of level 1 with two path objects. The listener's call must come first, then one call
// per object in index order, each with its level scaled by the fade that this same update has just
// worked out.
TEST_P(SoundUpdate, FadesTheObjectsAndMovesTheListener) {
    const FadeCase& c = GetParam();
    constexpr float length = 4.0f, full = 0.8f;
    write_float(K::fade_length, length);
    write_float(K::fade_full, full);
    write_float(T::sound_fade, c.fade);
    write_u8(T::path_count(1), 2);
    const std::array<std::uint32_t, 2> levels{120, 90};
    for (std::uint32_t i = 0; i < 2; ++i) {
        const std::uint32_t r = P::at(i);
        write_u8(r + P::level, levels[i]);
        // Position and previous position differ in another way for each object: the first moves by
        // (0.5, -0.5, 0), the second by (1.5, -1.5, 0).
        put(r + P::position, {1.0f + i, 2.0f, 3.0f});
        put(r + P::previous, {0.5f, 2.5f + i, 3.0f});
    }
    // A last height of 1 gives the listener a speed to check: at offset 3 and step 1 it is (3 - 1)
    // / 1 = 2, and at offset 0 it is -1.
    put(TextScene::listener_previous, {0.0f, 1.0f, 0.0f});
    mips::set_fpr_s(&ctx, 12, c.step);
    mips::set_fpr_s(&ctx, 14, c.offset);
    ctx.r[mips::a2] = 1;
    const std::vector<RecordedCall> calls =
        calls_of({"func_80086234", "func_80086958"}, [&] { call(ovl1_func_800AA278); });
    EXPECT_FLOAT_EQ(read_float(T::sound_fade), c.expected);

    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].name, "func_80086234");
    EXPECT_EQ(calls[0].a[0], TextScene::listener);
    // The listener at the matrix's translation (0, offset, 0), its velocity
    // from last frame's position, facing the matrix's third column.
    EXPECT_EQ(vec(calls[0].a[1]), (std::array<float, 3>{0.0f, c.offset, 0.0f}));
    // A step of 0 must give a speed of 0 and no division.
    const float vy = c.step > 0.0f ? (c.offset - 1.0f) / c.step : 0.0f;
    EXPECT_EQ(vec(calls[0].a[2]), (std::array<float, 3>{0.0f, vy, 0.0f}));
    // The facing keeps the length of fade_full in every case, also where the fade itself is lower
    // or 0.
    EXPECT_EQ(vec(calls[0].a[3]), (std::array<float, 3>{0.0f, 0.0f, full}));
    // The float comparison takes -0 and 0 as equal, so only the middle value is really tested
    // here.
    EXPECT_EQ(vec(calls[0].words[0]), (std::array<float, 3>{-0.0f, -0.625f, -0.0f}));
    EXPECT_EQ(calls[0].words[1], 127u);
    EXPECT_EQ(vec(TextScene::listener_previous), (std::array<float, 3>{0.0f, c.offset, 0.0f}));
    for (std::uint32_t i = 0; i < 2; ++i) {
        const std::uint32_t r = P::at(i);
        const RecordedCall& k = calls[1 + i];
        EXPECT_EQ(k.name, "func_80086958");
        EXPECT_EQ(k.a[0], r + P::emitter);
        EXPECT_EQ(k.a[1], r + P::position);
        // The product is cut, not rounded: a fade of 0.25 on level 90 is 22.5 and must arrive as
        // 22.
        EXPECT_EQ(k.a[3], static_cast<std::uint32_t>(c.expected * static_cast<float>(levels[i])));
        // The update has to store the position as the next frame's previous one, after using the
        // old value for the motion.
        EXPECT_EQ(vec(r + P::previous), vec(r + P::position));
    }
    // The last object's motion over the frame, not divided by the step.
    EXPECT_EQ(vec(calls[2].a[2]), (std::array<float, 3>{1.5f, -1.5f, 0.0f}));
}

INSTANTIATE_TEST_SUITE_P(TextScene, SoundUpdate,
                         ::testing::Values(FadeCase{"growing", 0.25f, 1.0f, 3.0f, 0.5f},
                                           FadeCase{"held_full", 0.75f, 1.0f, 3.0f, 0.8f},
                                           FadeCase{"camera_at_zero", 0.75f, 1.0f, 0.0f, 0.0f},
                                           FadeCase{"no_step", 0.25f, 0.0f, 3.0f, 0.25f}),
                         [](const auto& info) { return std::string(info.param.name); });


// The sound set-up: a sound by the first letter of each path object's
// model name, with the roll-offs of the image planted apart.
struct LetterCase {
    // Put in front of "wing" to make the model's name, and used as the name of the test case.
    char letter;
    // The one start routine that must be called for this letter.
    const char* routine;
    // Expected as the fourth argument and the first word after it, both compared as bit patterns.
    float distance, roll_off;
    // The first four are expected among the later words of the start call, with last compared only
    // for func_800866C0. The fifth, level, is what the object's own level byte must hold
    // afterwards.
    std::uint32_t id, loud, quiet, last, level;
};

class SoundSetUp : public TextSceneAssetsTest, public ::testing::WithParamInterface<LetterCase> {
protected:
    // Each constant gets a value of its own, so a roll-off in a recorded call shows which constant
    // it was read from: 1.5 is sound_near, 4.5 is sound_t. The level 55 appears in no case of the
    // table, so an object still holding it was not set up.
    void SetUp() override {
        TextSceneAssetsTest::SetUp();
        write_float(K::sound_near, 1.5f);
        write_float(K::sound_f, 2.5f);
        write_float(K::sound_k, 3.5f);
        write_float(K::sound_t, 4.5f);
        write_float(K::sound_x, 5.5f);
        write_float(K::listener_near, 6.5f);
        write_float(K::listener_far, 7.5f);
        for (std::uint32_t i = 0; i < 4; ++i) write_u8(P::at(i) + P::level, 55);
    }
    // Runs the set-up for one level and records the sound routines it calls, in order; a routine
    // that is not in this list would go unseen by the tests below.
    std::vector<RecordedCall> set_up(std::uint32_t level) {
        set_args({level});
        return calls_of({"func_800864BC", "func_800866C0", "func_80086074", "func_8008DF84", "func_800847E8", "func_8005AFCC",
                         "func_8005B368", "func_8008D91C"},
                        [&] { call(ovl1_func_800A9D48); });
    }
    // Names lie 0x10 bytes apart, four to a level: the first of level 2 is at 0x80370180. A name
    // can therefore have at most 15 characters and its NUL.
    static constexpr std::uint32_t names_at = 0x80370100u;
    void name(std::uint32_t level, std::uint32_t i, const std::string& text) {
        write_cstring(names_at + 0x10 * (4 * level + i), text);
        write_u32(T::model_name(level, i), names_at + 0x10 * (4 * level + i));
    }
    // Recorded arguments are plain 32-bit words, so an expected float is compared by its bits.
    static std::uint32_t bits(float f) { return std::bit_cast<std::uint32_t>(f); }
};

TEST_P(SoundSetUp, StartsTheSoundOfTheModelNamesFirstLetter) {
    const LetterCase& c = GetParam();
    write_u8(T::path_count(2), 1);
    name(2, 0, std::string(1, c.letter) + "wing");
    const std::vector<RecordedCall> calls = set_up(2);
    std::vector<RecordedCall> starts;
    // Only the two start routines are kept, so the count of 1 also proves that the other one was
    // not called as well.
    for (const RecordedCall& k : calls) {
        if (k.name == "func_800864BC" || k.name == "func_800866C0") starts.push_back(k);
    }
    ASSERT_EQ(starts.size(), 1u);
    const RecordedCall& k = starts[0];
    const std::uint32_t r = P::at(0);
    EXPECT_EQ(k.name, c.routine);
    EXPECT_EQ(k.a[0], r + P::emitter);
    EXPECT_EQ(k.a[1], r + P::position);
    // A sound starts with no motion; the first update gives it one.
    EXPECT_EQ(vec(k.a[2]), (std::array<float, 3>{0.0f, 0.0f, 0.0f}));
    EXPECT_EQ(k.a[3], bits(c.distance));
    EXPECT_EQ(k.words[0], bits(c.roll_off));
    EXPECT_EQ(k.words[1], 15u);
    EXPECT_EQ(k.words[2], c.id);
    EXPECT_EQ(k.words[3], c.loud);
    EXPECT_EQ(k.words[4], c.quiet);
    // The cases with func_800864BC carry a 0 here that is not compared.
    if (k.name == "func_800866C0") {
        EXPECT_EQ(k.words[5], c.last);
    }
    EXPECT_EQ(read_u8(r + P::level), c.level);
}

// The letters a, v and y share the roll-off of sound_near, and s expects 0. The letter t is the
// only one that goes through func_800866C0.
INSTANTIATE_TEST_SUITE_P(TextScene, SoundSetUp,
                         ::testing::Values(LetterCase{'a', "func_800864BC", 10.0f, 1.5f, 14, 0, 0, 0, 120},
                                           LetterCase{'f', "func_800864BC", 12.0f, 2.5f, 45, 120, 0, 0, 120},
                                           LetterCase{'k', "func_800864BC", 10.0f, 3.5f, 110, 90, 0, 0, 110},
                                           LetterCase{'s', "func_800864BC", 10.0f, 0.0f, 18, 120, 0, 0, 90},
                                           LetterCase{'t', "func_800866C0", 21.0f, 4.5f, 6, 1, 127, 40, 127},
                                           LetterCase{'v', "func_800864BC", 10.0f, 1.5f, 17, 120, 0, 0, 100},
                                           LetterCase{'x', "func_800864BC", 10.0f, 5.5f, 13, 0, 0, 0, 120},
                                           LetterCase{'y', "func_800864BC", 10.0f, 1.5f, 16, 120, 0, 0, 100}),
                         [](const auto& info) { return std::string(1, info.param.letter); });

// Of four objects only the second sounds. "bird" has no sound for its letter but does not end the
// search; the zero name of the third does, so the fourth stays silent although x has a sound.
TEST_F(SoundSetUp, OtherLettersAreSilentAndANameOfZeroEndsTheSounds) {
    write_u8(T::path_count(1), 4);
    name(1, 0, "bird");
    name(1, 1, "arrow");
    write_u32(T::model_name(1, 2), 0);
    name(1, 3, "xwing");
    const std::vector<RecordedCall> calls = set_up(1);
    std::vector<std::string> order;
    for (const RecordedCall& k : calls) order.push_back(k.name);
    // The single start sits between the set-up of data, effect and bank and the call that places
    // the listener, which comes last.
    EXPECT_EQ(order, (std::vector<std::string>{"func_8005B368", "func_8005AFCC", "func_8008D91C", "func_8008D91C",
                                               "func_8008DF84", "func_800847E8", "func_800864BC", "func_80086074"}));
    EXPECT_EQ(calls[6].a[0], P::at(1) + P::emitter);
    // Still the planted 55 for the silent object and for the one after the zero name.
    EXPECT_EQ(read_u8(P::at(0) + P::level), 55u);
    EXPECT_EQ(read_u8(P::at(1) + P::level), 120u);
    EXPECT_EQ(read_u8(P::at(3) + P::level), 55u);
}

// The name "zed" has no sound for its letter, so the seven calls are those the set-up makes for
// the scene itself, and the fixed indexes below hold.
TEST_F(SoundSetUp, LoadsTheSoundDataSetsTheEffectUnitAndPlacesTheListener) {
    write_u32(main_job_id, 0x1234);
    write_u8(T::path_count(0), 1);
    name(0, 0, "zed");
    const std::vector<RecordedCall> calls = set_up(0);
    ASSERT_EQ(calls.size(), 7u);
    EXPECT_EQ(calls[0].a[0], 2u);                                           // func_8005B368
    EXPECT_EQ(calls[1].a[0], 0x1234u);                                      // func_8005AFCC
    EXPECT_EQ(calls[1].a[1], 2u);
    EXPECT_EQ((std::array<std::uint32_t, 3>{calls[2].a[0], calls[2].a[1], calls[2].a[2]}),
              (std::array<std::uint32_t, 3>{127, 50, 254}));
    EXPECT_EQ((std::array<std::uint32_t, 3>{calls[3].a[0], calls[3].a[1], calls[3].a[2]}),
              (std::array<std::uint32_t, 3>{120, 50, 253}));
    EXPECT_EQ(calls[4].a[0], TextScene::effect_record);
    using E = AudioEffectParams;
    const std::uint32_t e = TextScene::effect_record;
    EXPECT_EQ(read_u16(e + E::delay_ms), 160u);
    EXPECT_EQ(read_u16(e + E::tap_ms), 160u);
    EXPECT_EQ(read_u8(e + E::tap_gains), 120u);
    EXPECT_EQ(read_u8(e + E::tap_count), 1u);
    EXPECT_EQ(read_u8(e + E::level), 50u);
    EXPECT_EQ(read_u8(e + E::filter_on), 1u);
    const std::uint32_t filter[] = {1310, 3932, 6553, 2048};
    for (std::uint32_t c = 0; c < 4; ++c) EXPECT_EQ(read_u16(e + E::filter + 2 * c), filter[c]);
    EXPECT_EQ(calls[5].a[0], 2u);  // func_800847E8: bank and program set 2
    EXPECT_EQ(calls[5].a[1], 2u);
    EXPECT_EQ(calls[5].a[3], 0u);
    const RecordedCall& l = calls[6];
    EXPECT_EQ(l.name, "func_80086074");
    EXPECT_EQ(l.a[0], TextScene::listener);
    EXPECT_EQ(vec(l.a[1]), (std::array<float, 3>{0.0f, 0.0f, 0.0f}));
    EXPECT_EQ(vec(l.a[2]), (std::array<float, 3>{0.0f, 0.0f, 1.0f}));
    // Facing and velocity differ in other calls, but here one vector serves for both arguments.
    EXPECT_EQ(l.a[3], l.a[2]);
    EXPECT_EQ(vec(l.words[0]), (std::array<float, 3>{-0.0f, -0.625f, -0.0f}));
    // The near constant, 6.5, is passed twice and the far one, 7.5, once.
    EXPECT_EQ(l.words[1], bits(6.5f));
    EXPECT_EQ(l.words[2], bits(6.5f));
    EXPECT_EQ(l.words[3], bits(7.5f));
    EXPECT_EQ(l.words[4], 0u);
    EXPECT_EQ(l.words[5], 127u);
    // The view's matrix: the inverse of the listener's scale.
    EXPECT_FLOAT_EQ(read_float(TextScene::view + view_record::matrix), 1.6f);
    EXPECT_EQ(read_u32(TextScene::music_handle), 0xFFFFFFFFu);
}

}  // namespace
}  // namespace text_scene_test

namespace text_scene_test {
namespace {

// Three instances must be released: the first slot's and those of the two path objects the level
// counts. The second slot holds 0 and is passed over.
TEST_F(TextSceneAssetsTest, ReleasingTheModelsSkipsASlotAlreadyReleased) {
    constexpr std::uint32_t instances = 0x80372000u, models = 0x80373000u;
    // Plants an instance and its model at fixed addresses. The model starts with two instances, so
    // one release leaves 1, and a missing or doubled release would show in the count.
    const auto plant = [&](std::uint32_t k) {
        const std::uint32_t i = instances + 0x100 * k, m = models + 0x100 * k;
        write_u32(i + ModelInstance::model, m);
        write_u16(i + ModelInstance::flags, ModelInstance::caller_memory);
        write_u16(m + ModelRecord::instance_count, 2);
        return i;
    };
    write_u32(SceneModelSlot::first + SceneModelSlot::instance, plant(0));
    write_u32(SceneModelSlot::second + SceneModelSlot::instance, 0);
    write_u8(T::path_count(3), 2);
    write_u32(P::at(0) + P::instance, plant(1));
    write_u32(P::at(1) + P::instance, plant(2));
    write_u32(P::at(2) + P::instance, plant(3));  // past the level's count
    set_args({3});
    const std::vector<RecordedCall> calls = calls_of({"func_8004F000"}, [&] { call(ovl1_func_800AAB90); });
    std::vector<std::uint32_t> released;
    for (const RecordedCall& k : calls) released.push_back(k.a[0]);
    // The order counts too: the model slot first, then the path objects by index.
    EXPECT_EQ(released, (std::vector<std::uint32_t>{instances, instances + 0x100, instances + 0x200}));
    // The fourth model keeps its 2, since its object lies past the level's count of two.
    for (std::uint32_t k = 0; k < 4; ++k) EXPECT_EQ(read_u16(models + 0x100 * k + ModelRecord::instance_count), k < 3 ? 1u : 2u);
    // The slot's word is not cleared by the release.
    EXPECT_EQ(read_u32(SceneModelSlot::first + SceneModelSlot::instance), instances);
}

// Blocks are taken from the game's own heap so that its use can be compared. Equal use before and
// after shows that all three were given back and that the recorded free calls really ran.
TEST_F(TextSceneAssetsTest, TheTearDownFreesTheFileThePageAndBothListsSecondFirst) {
    const translated::testing::HeapUse before = heap();
    const auto block = [&](std::uint32_t size) {
        set_args({size, 0});
        call(func_800020C0);
        return v0();
    };
    const std::uint32_t file = block(0x100), first = block(0x40), second = block(0x40);
    write_u32(TextScene::file_block, file);
    write_u32(TextScene::first_draw_list, first);
    write_u32(TextScene::second_draw_list, second);
    const std::vector<RecordedCall> calls =
        calls_of({"func_8000227C", "func_80079960"}, [&] { call(ovl1_func_800AAA9C); });
    std::vector<std::string> names;
    std::vector<std::uint32_t> args;
    for (const RecordedCall& k : calls) {
        names.push_back(k.name);
        args.push_back(k.a[0]);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"func_8000227C", "func_80079960", "func_8000227C", "func_8000227C"}));
    // The text page is given up by its number, between the file and the lists; the second list is
    // freed before the first.
    EXPECT_EQ(args, (std::vector<std::uint32_t>{file, TextScene::text_page, second, first}));
    EXPECT_EQ(heap(), before);
    EXPECT_EQ(read_u32(font_at + MenuFontRecord::char_map), 0u);
}

// Takes the first value past each limit: level 4, and a path-object count of 5. The routine's name
// in the expected message tells which of them stopped.
TEST_F(TextSceneAssetsTest, ALevelOrAPathObjectCountPastTheTablesStopsNamingTheRoutine) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The block runs in a child process, so what it writes does not reach the parent. Death tests
    // match the error stream only, which is why the message printed to standard output is sent
    // there first.
    EXPECT_EXIT(
        {
            vantor::testing::send_stdout_to_stderr();
            set_args({4});
            call(ovl1_func_800AA928);
        },
        ::testing::ExitedWithCode(1), "ovl1_func_800AA928: scene level outside 0..3");
    EXPECT_EXIT(
        {
            vantor::testing::send_stdout_to_stderr();
            write_u8(T::path_count(2), 5);
            set_args({2});
            call(ovl1_func_800AAB90);
        },
        ::testing::ExitedWithCode(1), "ovl1_func_800AAB90: scene path-object count above 4");
}

}  // namespace
}  // namespace text_scene_test

namespace text_scene_test {
namespace {

// Both names are planted but every bucket of the registry is marked empty, so no lookup can
// succeed. The path count is 0, which leaves only the scene's two models to fail on.
TEST_F(TextSceneAssetsTest, AModelTheRegistryDoesNotHoldStopsNamingTheModelsRoutine) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    write_cstring(K::first_model, "*first");
    write_cstring(K::second_model, "*second");
    for (std::uint32_t b = 0; b < ModelRegistry::bucket_count; ++b) write_u16(ModelRegistry::bucket(b), ModelRegistry::none);
    write_u8(T::path_count(0), 0);
    // The pattern ends at "0x", so the name's address in the message is left open.
    EXPECT_EXIT(
        {
            vantor::testing::send_stdout_to_stderr();
            set_args({0});
            call(ovl1_func_800AA570);
        },
        ::testing::ExitedWithCode(1), "ovl1_func_800AA570: no model instance of the scene's model name 0x");
}

}  // namespace
}  // namespace text_scene_test
