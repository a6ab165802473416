// The extras screen's model gallery over the asset writer's fixture models
// loaded on the game thread: the record as the screen makes it, the first
// frame that loads a model and releases none, the states' turns and Z, the
// step of one or two entries over many replacements, a model that fails to
// load, the fixed records and the level product below which nothing is
// linked.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "aesk_testing/translated/call_recorder.h"
#include "aesk_testing/translated/game_data.h"
#include "aesk_testing/translated/heap_probe.h"
#include "aesk_testing/translated/math_game_data.h"
#include "assets/tests/assets_fixture.h"
#include "frame/frame_services.h"
#include "frontend/frontend_extras.h"
#include "frontend/tests/effect_scene_names.h"
#include "frontend/tests/gallery_fixture.h"
#include "records/camera.h"
#include "records/effect_tasks.h"
#include "records/effects.h"
#include "records/collision.h"
#include "records/extras.h"
#include "records/main_menu.h"
#include "records/math_constants.h"
#include "records/math_records.h"
#include "records/menu_support.h"
#include "records/model_mesh.h"
#include "texture_files/tests/texture_files_fixture.h"

namespace {

using namespace translated::records;
using translated::testing::RecordedCall;
using G = GalleryRecord;
using D = GalleryData;
using W = GalleryDraw;
using gallery_test::Gallery;
using gallery_test::names_at;
using gallery_test::view;
using gallery_test::grown;

// The first frame already brings the first model, and gives back nothing:
// the words of 0 it starts with name no instance and no companion.
TEST_F(Gallery, TheFirstFrameLoadsAModelAndReleasesNone) {
    run([&] {
        const std::uint32_t record = make();
        const std::uint32_t first = index(record);
        std::vector<RecordedCall> calls;
        {
            translated::testing::CallRecorder recorder(rdram, ctx);
            recorder.trace(true);
            frame(record, 1.0f, 0.125f);
            recorder.trace(false);
            calls = recorder.calls;
        }
        for (const RecordedCall& c : calls) {
            EXPECT_NE(c.name, "func_8004F000") << "no instance released";
            if (c.name == "func_8000227C") {
                EXPECT_NE(c.a[0], 0u) << "no free of the word 0";
            }
        }
        EXPECT_NE(instance(record), 0u);
        EXPECT_EQ(state(record), G::growing);
        const std::uint32_t step = (index(record) + GalleryModel::count - first) % GalleryModel::count;
        EXPECT_TRUE(step == 1 || step == 2) << step;
    });
}

TEST_F(Gallery, ZEndsTheShowOnlyWhileTheModelIsShown) {
    run([&] {
        const std::uint32_t record = make();
        frame(record, 1.0f, 0.125f);  // the first model, growing from 0
        write_u32(PadButtonWords::pressed, D::skip_button);
        frame(record, 1.0f, 0.125f);
        EXPECT_EQ(state(record), G::growing) << "Z while growing is ignored";
        frame(record, 1.0f, 0.5f);
        ASSERT_EQ(state(record), G::shown) << "grown past its level";
        EXPECT_EQ(read_float(record + G::level), grown);
        frame(record, 1.0f, 0.125f);
        EXPECT_EQ(state(record), G::shrinking) << "Z while shown starts the shrink";
        const std::uint32_t before = instance(record);
        frame(record, 1.0f, 0.125f);
        EXPECT_EQ(state(record), G::shrinking) << "Z while shrinking is ignored";
        EXPECT_EQ(instance(record), before);
        write_u32(PadButtonWords::pressed, 0);
        frame(record, 1.0f, 0.375f);  // 0.375 - 0.375: at 0 exactly
        EXPECT_EQ(state(record), G::shrinking) << "at 0 exactly it stays";
        frame(record, 1.0f, 0.125f);  // below 0: the next model
        EXPECT_EQ(state(record), G::growing);
    });
}

TEST_F(Gallery, WithoutZTheModelIsShownForItsTimeThenShrinks) {
    run([&] {
        const std::uint32_t record = make();
        frame(record, 1.0f, 0.125f);
        frame(record, 1.0f, 0.5f);
        EXPECT_EQ(state(record), G::growing) << "at its level exactly it still grows";
        frame(record, 1.0f, 0.125f);
        ASSERT_EQ(state(record), G::shown);
        frame(record, 1.0f, 0.5f);
        EXPECT_EQ(state(record), G::shown) << "0.5 shown, not above 0.75";
        frame(record, 1.0f, 0.5f);
        EXPECT_EQ(state(record), G::shrinking);
    });
}

// Over many replacements: never the same model twice running, the index
// inside the table, every old instance given back.
TEST_F(Gallery, ManyReplacementsStepOneOrTwoEntriesAndGiveTheOldModelBack) {
    run([&] {
        const std::uint32_t record = make();
        call_v0(func_80003B90, {12345});
        frame(record, 1.0f, 0.125f);
        // The heap's blocks with each of the two models in: the same every time.
        std::uint32_t blocks[2] = {0, 0};
        std::vector<std::uint32_t> seen{index(record)};
        int frames = 0;
        while (seen.size() < 120 && frames < 2000) {
            const std::uint32_t was = state(record);
            frame(record, 1.0f, 0.5f);
            ++frames;
            if (was == G::shrinking && state(record) == G::growing) {
                const std::uint32_t i = index(record);
                ASSERT_LT(i, GalleryModel::count);
                const std::uint32_t step = (i + GalleryModel::count - seen.back()) % GalleryModel::count;
                EXPECT_TRUE(step == 1 || step == 2) << "after " << seen.back() << ": " << i;
                seen.push_back(i);
                const std::uint32_t now = translated::testing::heap_use(rdram).blocks;
                if (blocks[i % 2] == 0) blocks[i % 2] = now;
                EXPECT_EQ(now, blocks[i % 2]) << "the old instance and companion went back";
            }
        }
        EXPECT_EQ(seen.size(), 120u);
        bool both = false;
        for (std::size_t k = 1; k < seen.size(); ++k) both = both || (seen[k] + GalleryModel::count - seen[k - 1]) % 18 == 2;
        EXPECT_TRUE(both) << "the random step gives 2 as well as 1";
    });
}

struct LevelCase {
    const char* name;
    float level;  // the screen's; the model's size level is the grown one
    bool linked;
};
void PrintTo(const LevelCase& c, std::ostream* os) { *os << c.name; }

class GalleryLevels : public Gallery, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(GalleryLevels, AModelIsLinkedOnlyAboveTheThreshold) {
    const LevelCase& c = GetParam();
    run([&] {
        const std::uint32_t record = make();
        frame(record, 1.0f, 0.125f);
        frame(record, 1.0f, 0.625f);
        ASSERT_EQ(state(record), G::shown);
        frame(record, c.level, 0.0f);
        EXPECT_EQ(linked(record), c.linked);
        if (c.linked) {
            // The uniform scale: the eased level times the entry's size and L.
            const std::uint32_t m = instance(record) + ModelInstance::matrix;
            const float x = read_float(m), y = read_float(m + 4), z = read_float(m + 8);
            const float size = 1.0f + static_cast<float>(index(record));
            EXPECT_NEAR(std::sqrt(x * x + y * y + z * z), 0.5f * size * c.level, 1e-4f) << "ease(0.5) is 0.5";
            EXPECT_EQ(read_float(m + 4 * 11), 7.0f) << "the depth";
        }
    });
}

INSTANTIATE_TEST_SUITE_P(Cases, GalleryLevels,
                         ::testing::Values(LevelCase{"Below", 0.25f, false}, LevelCase{"AtTheThreshold", 0.5f, false},
                                           LevelCase{"Above", 0.75f, true}, LevelCase{"Full", 1.0f, true}),
                         [](const ::testing::TestParamInfo<LevelCase>& i) { return std::string(i.param.name); });

// A model that fails to load is never drawn and the next frame goes on to
// the one after it.
TEST_F(Gallery, AModelThatFailsToLoadIsSkipped) {
    run([&] {
        for (std::uint32_t i = 0; i < GalleryModel::count; i += 2)
            write_u32(GalleryModel::at(i) + GalleryModel::model_name, names_at + 0x80);
        const std::uint32_t record = make();
        for (int k = 0; k < 40; ++k) {
            frame(record, 1.0f, 0.25f);
            if (index(record) % 2 == 0) {
                EXPECT_EQ(instance(record), 0u);
                EXPECT_EQ(read_u32(view + view_record::root), 0u);
            } else {
                EXPECT_NE(instance(record), 0u);
            }
        }
    });
}

TEST_F(Gallery, TheFixedRecordsAreRebuiltEveryFrame) {
    run([&] {
        const std::uint32_t record = make();
        for (std::uint32_t b = 0; b < 0x60; b += 4) write_u32(W::sprites + b, 0xA5A5A5A5u);
        for (std::uint32_t i = 0; i < W::word_count; ++i) write_u32(W::words + 4 * i, 0x11u);
        frame(record, 1.0f, 0.125f);
        EXPECT_EQ(read_u32(W::context + ViewDrawContext::view), view);
        for (std::uint32_t i = 0; i < W::word_count; ++i) {
            EXPECT_EQ(read_u32(W::context + ViewDrawContext::sky_list + 4 * i), W::words + 4 * i);
            EXPECT_EQ(read_u32(W::words + 4 * i), 0u);
        }
        EXPECT_EQ(read_u32(W::context + ViewDrawContext::point_sprites), W::sprites);
        EXPECT_EQ(read_u32(W::sprites + ModelMesh::flags), W::sprite_flags);
        EXPECT_EQ(read_u32(W::sprites + ModelMesh::geometry), 0u);
        EXPECT_EQ(read_u32(W::sprites + ModelMesh::state), 0u);
        EXPECT_EQ(read_u32(W::part + ModelNode::meshes), W::sprites);
        EXPECT_EQ(read_u32(W::part + ModelNode::next), 0u);
        // The identity's frame: the part's matrix moved by its first row.
        EXPECT_EQ(read_float(W::part + ModelNode::matrix), 1.0f);
    });
}

}  // namespace

namespace {

// The gallery made as the screen makes it: the effect scene's set-up runs
// over the model file it names, as the effect tasks' own tests plant it.
class GalleryCreation : public texture_files_test::TextureFilesTest {
protected:
    std::vector<system_test::FixtureFile> extra_files() override {
        return {{"ships/abc.txf", assets_test::fixture_file("abc.txf")},
                {"ships/abc.mdf", assets_test::fixture_file("abc.mdf")},
                {"tx/ring", texture_files_test::game_file("frames.tex")}};
    }
    void SetUp() override {
        TextureFilesTest::SetUp();
        using translated::testing::plant_name;
        gallery_test::plant_effect_scene_names(rdram, 0x80533000u);
        plant_name(rdram, names_at, "ships/abc");
        plant_name(rdram, names_at + 0x40, "abc");
        for (std::uint32_t i = 0; i < GalleryModel::count; ++i) {
            write_u32(GalleryModel::at(i) + GalleryModel::file_name, names_at);
            write_u32(GalleryModel::at(i) + GalleryModel::model_name, names_at + 0x40);
        }
    }
};

TEST_F(GalleryCreation, TheRecordStartsShrinkingWithoutAModelAtARandomEntry) {
    run([&] {
        start();
        call_v0(func_80003B90, {777});
        const std::uint32_t record = call_v0(ovl1_func_800BC468, {});
        ASSERT_NE(record, 0u);
        EXPECT_EQ(read_u8(record + G::state), G::shrinking);
        EXPECT_LT(read_u8(record + G::index), GalleryModel::count);
        EXPECT_EQ(read_u32(record + G::instance), 0u);
        EXPECT_EQ(read_float(record + G::level), 0.0f);
        EXPECT_EQ(read_float(record + G::shown_time), 0.0f);
        EXPECT_EQ(read_u32(record + G::companion), 0u) << "cleared when made";
        EXPECT_NE(entry_of("abc"), ModelRegistry::none) << "the table's file loaded";
    });
}

}  // namespace
