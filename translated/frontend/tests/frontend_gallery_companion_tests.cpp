// The model gallery with a model that has one of the companion's effects
// (the shine fixture's "racer"): its companion record is kept, and while
// the model is shown the companion's point swings with the screen's angle.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "aesk_testing/translated/call_recorder.h"
#include "assets/tests/assets_shine_fixture.h"
#include "frontend/tests/gallery_fixture.h"
#include "records/extras.h"
#include "records/main_menu.h"

namespace {

using namespace translated::records;
using translated::testing::RecordedCall;
using gallery_test::Gallery;
using gallery_test::names_at;
using G = GalleryRecord;
using D = GalleryData;

// Gives each gallery entry the one model name "racer", so the random step of one or two entries
// still lands on a model that has an effect.
class GalleryCompanion : public Gallery {
protected:
    // Extends the base's list rather than replacing it, so the gallery's own fixture models stay
    // loadable beside the shine pair.
    std::vector<system_test::FixtureFile> files() override {
        std::vector<system_test::FixtureFile> f = Gallery::files();
        f.push_back({"ships/shine.txf", assets_test::fixture_file("shine.txf")});
        f.push_back({"ships/shine.mdf", assets_test::fixture_file("shine.mdf")});
        return f;
    }
    void SetUp() override {
        Gallery::SetUp();
        shine_test::plant_shine_game_data(rdram);
        translated::testing::plant_name(rdram, names_at + 0xA0, "racer");
        for (std::uint32_t i = 0; i < GalleryModel::count; ++i)
            write_u32(GalleryModel::at(i) + GalleryModel::model_name, names_at + 0xA0);
        using translated::testing::float_datum;
        // kDC / kE0 is 1.5 / 0.75 = 2, exact in single precision, so the angles below come out as
        // round numbers.
        translated::testing::plant(
            rdram, {float_datum(D::kD8, 1.0f, "plain"), float_datum(D::kDC, 1.5f, "distinct"), float_datum(D::kE0, 0.75f, "distinct"),
                    float_datum(D::kE4, 2.0f, "distinct"), float_datum(D::kE8, 3.0f, "distinct"),
                    float_datum(D::kEC, 0.5f, "distinct"), float_datum(D::kF0, 4.0f, "distinct")});
    }
};

TEST_F(GalleryCompanion, WhileShownTheCompanionsPointSwingsWithTheAngle) {
    run([&] {
        const std::uint32_t record = make();
        load("ships/shine");
        // The first frame brings the model in with its level at 0; the 0.625 step then carries it
        // past 0.5, since a model exactly at that level is still growing.
        frame(record, 1.0f, 0.125f);
        frame(record, 1.0f, 0.625f);
        ASSERT_EQ(state(record), G::shown);
        const std::uint32_t companion = read_u32(record + G::companion);
        ASSERT_NE(companion, 0u) << "the racer has an effect: its record is kept";
        // Written after the growing frames and followed by a frame of step 0, so the expected
        // angles rest on 0.25 alone.
        write_float(FrontendScene::screen_time, 0.25f);
        std::vector<RecordedCall> point;
        {
            translated::testing::CallRecorder recorder(rdram, ctx);
            recorder.trace(true);
            frame(record, 1.0f, 0.0f);
            recorder.trace(false);
            for (const RecordedCall& c : recorder.calls)
                if (c.name == "func_8004B780") point.push_back(c);
        }
        // Must hold before point[0] is read; a failed assertion leaves the lambda here.
        ASSERT_EQ(point.size(), 1u);
        EXPECT_EQ(point[0].a[0], companion);
        EXPECT_EQ(point[0].a[2], std::bit_cast<std::uint32_t>(3.0f));
        // a x kD8 x kDC / kE0 = 0.5; a x kE4 x kDC / kE0 = 1; a x kDC / kE0 = 0.5.
        EXPECT_NEAR(point[0].at_a1[0], 3.0f * std::cos(0.5f), 1e-4f);
        // With kE4 at 2 this angle runs twice as fast as the first: 0.25 x 2 x 2 = 1, giving about
        // 2.524.
        EXPECT_NEAR(point[0].at_a1[1], 3.0f * std::sin(1.0f), 1e-4f);
        // Swings around 4 by at most 0.5, here about 4.240.
        EXPECT_NEAR(point[0].at_a1[2], 4.0f + 0.5f * std::sin(0.5f), 1e-4f);
    });
}

}  // namespace
