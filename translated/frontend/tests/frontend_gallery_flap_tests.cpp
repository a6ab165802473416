// The gallery's model whose two parts turn, over the asset writer's model
// "award" (parts "0".."2"): each part looked up by its name with its tree
// node, then the pair rebuilt from their nodes turned about Z in opposite
// senses by the gallery's part turn; a model of another name is left as
// its file made it.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "aesk_testing/translated/call_recorder.h"
#include "aesk_testing/translated/game_data.h"
#include "assets/tests/assets_fixture.h"
#include "frontend/tests/gallery_fixture.h"
#include "frontend_shared/frontend_shared.h"
#include "records/extras.h"
#include "records/math_records.h"
#include "records/model_mesh.h"

namespace {

using namespace translated::records;
using G = GalleryRecord;
using D = GalleryData;
using translated::testing::RecordedCall;

constexpr float part_turn = 30.0f;

class GalleryFlaps : public gallery_test::Gallery {
protected:
    std::vector<system_test::FixtureFile> files() override {
        auto f = Gallery::files();
        f.push_back({"ships/award.txf", assets_test::fixture_file("award.txf")});
        f.push_back({"ships/award.mdf", assets_test::fixture_file("award.mdf")});
        return f;
    }
    void SetUp() override {
        Gallery::SetUp();
        using translated::testing::plant_name;
        // Every entry the award model, so whichever step the gallery takes
        // brings it.
        plant_name(rdram, award_file, "ships/award");
        plant_name(rdram, award_file + 0x20, "award");
        for (std::uint32_t i = 0; i < GalleryModel::count; ++i) {
            write_u32(GalleryModel::at(i) + GalleryModel::file_name, award_file);
            write_u32(GalleryModel::at(i) + GalleryModel::model_name, award_file + 0x20);
        }
        plant_name(rdram, D::first_part, "1");
        plant_name(rdram, D::second_part, "2");
        write_float(D::part_turn, part_turn);
    }
    // The first frame over the award model, its calls kept.
    std::uint32_t first_frame() {
        const std::uint32_t record = make();
        load("ships/award");
        translated::testing::CallRecorder recorder(rdram, ctx);
        recorder.trace(true);
        frame(record, 1.0f, 0.125f);
        recorder.trace(false);
        calls = recorder.calls;
        return record;
    }
    std::uint32_t part(std::uint32_t instance, const char* name) {
        write_cstring(text + 0x180, name);
        return call_v0(func_80050C98, {instance, text + 0x180, 0});
    }
    // The tree node of the part named `name`.
    std::uint32_t node(std::uint32_t instance, const char* name) {
        write_cstring(text + 0x180, name);
        write_u32(text + 0x1C0, 0);
        call_v0(func_80050C98, {instance, text + 0x180, text + 0x1C0});
        return read_u32(text + 0x1C0);
    }
    float m(std::uint32_t part, int i, int j) const { return read_float(part + ModelNode::matrix + mtx43::rotation(i, j)); }
    std::vector<RecordedCall> calls;
    static constexpr std::uint32_t award_file = 0x80577000u;
};

TEST_F(GalleryFlaps, TheNamedModelsTwoPartsTurnInOppositeSenses) {
    run([&] {
        translated::testing::plant_name(rdram, D::flapped_model, "award");
        const std::uint32_t record = first_frame();
        const std::uint32_t instance = read_u32(record + G::instance);
        ASSERT_NE(instance, 0u);
        const std::uint32_t first = part(instance, "1"), second = part(instance, "2");
        ASSERT_NE(first, 0u);
        ASSERT_NE(second, 0u);

        std::vector<RecordedCall> lookups, turns;
        for (const RecordedCall& c : calls) {
            if (c.name == "func_80050C98" && c.a[0] == instance) lookups.push_back(c);
            if (c.name == "ovl1_func_8009F89C") turns.push_back(c);
        }
        ASSERT_EQ(lookups.size(), 2u);
        EXPECT_EQ(lookups[0].a[1], D::first_part);
        EXPECT_EQ(lookups[1].a[1], D::second_part);
        EXPECT_EQ(lookups[1].a[2], lookups[0].a[2] + 4) << "the two nodes side by side";
        ASSERT_EQ(turns.size(), 1u);
        EXPECT_EQ(turns[0].a[0], first);
        EXPECT_EQ(turns[0].a[1], second);
        EXPECT_EQ(turns[0].a[2], node(instance, "1"));
        EXPECT_EQ(turns[0].a[3], node(instance, "2"));
        EXPECT_NE(turns[0].a[2], turns[0].a[3]) << "each part its own node";
        EXPECT_EQ(std::bit_cast<float>(turns[0].stack[0]), part_turn);

        // Both parts' nodes have no turn of their own: each matrix is the
        // Z turn alone, one way for the first part and the other way for
        // the second.
        const float c = std::cos(part_turn * static_cast<float>(M_PI / 180)), s = std::sin(part_turn * static_cast<float>(M_PI / 180));
        EXPECT_NEAR(m(first, 0, 0), c, 1e-5f);
        EXPECT_NEAR(m(second, 0, 0), c, 1e-5f);
        EXPECT_NEAR(std::fabs(m(first, 0, 1)), s, 1e-5f);
        EXPECT_NEAR(m(first, 0, 1), -m(second, 0, 1), 1e-5f);
        EXPECT_NEAR(m(first, 1, 0), -m(second, 1, 0), 1e-5f);
        EXPECT_NEAR(m(first, 2, 2), 1.0f, 1e-5f);
    });
}

TEST_F(GalleryFlaps, AModelOfAnotherNameKeepsItsParts) {
    run([&] {
        translated::testing::plant_name(rdram, D::flapped_model, "awards");
        const std::uint32_t record = first_frame();
        ASSERT_NE(read_u32(record + G::instance), 0u);
        for (const RecordedCall& c : calls) {
            EXPECT_NE(c.name, "ovl1_func_8009F89C");
            if (c.name == "func_80050C98") { EXPECT_NE(c.a[1], D::first_part); }
        }
    });
}

}  // namespace
