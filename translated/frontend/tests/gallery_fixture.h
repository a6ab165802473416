/*
 * Prepares game memory for tests that step the gallery one frame at a time. SetUp plants the
 * constants and fills the gallery's table before a test body runs, so a test may still change an
 * entry. On the game thread a test calls make for a record, drives it with frame, and reads the
 * outcome back through state, index, instance and linked. The shared scene view ties these
 * together: frame empties its chain, and linked then tells whether the record's model was put
 * there.
 */
#pragma once
// The model gallery's tests over the asset writer's fixture models loaded
// on the game thread: the gallery's table over the file's two models, its
// constants, and a record as the gallery's creation leaves it.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "aesk_testing/translated/game_data.h"
#include "aesk_testing/translated/math_game_data.h"
#include "assets/tests/assets_fixture.h"
#include "frontend/frontend_extras.h"
#include "frontend/tests/engine_constants.h"
#include "heap/heap.h"
#include "records/collision.h"
#include "records/extras.h"
#include "records/main_menu.h"
#include "records/math_constants.h"
#include "records/math_records.h"
#include "records/menu_support.h"
#include "records/model_mesh.h"

namespace gallery_test {

using namespace translated::records;
using G = GalleryRecord;
using D = GalleryData;

// Five names lie here, 0x20 bytes apart: two file names, two model names and, at 0x80, one that
// the table set up below does not point to.
inline constexpr std::uint32_t names_at = 0x80576000u;
inline constexpr std::uint32_t view = FrontendScene::view;
inline constexpr float grown = 0.5f, show_time = 0.75f, visible = 0.25f;

class Gallery : public assets_test::AssetTest {
protected:
    std::vector<system_test::FixtureFile> files() override {
        return {{"ships/abc.txf", assets_test::fixture_file("abc.txf")}, {"ships/abc.mdf", assets_test::fixture_file("abc.mdf")}};
    }
    void SetUp() override {
        AssetTest::SetUp();
        using translated::testing::float_datum;
        translated::testing::plant_trig_game_data(rdram);
        frontend_test::plant_engine_constants(rdram);
        translated::testing::plant(
            rdram, {float_datum(D::grown, grown, "distinct"), float_datum(D::show_time, show_time, "distinct"),
                    float_datum(D::visible, visible, "distinct"), float_datum(D::turn_rate, 2.0f, "distinct"),
                    float_datum(D::scale, 1.0f, "plain"), float_datum(D::sway, 0.0f, "no sway"),
                    float_datum(D::tilt, 0.0f, "no tilt"), float_datum(D::roll, 0.0f, "no roll"),
                    float_datum(D::roll_rate, 1.0f, "plain"), float_datum(D::lift, 0.0f, "no lift"),
                    float_datum(PathData::ease_clamp, 1.0f, "the ease runs over 0..1"),
                    float_datum(PathData::ease_knee, 0.5f, "the ease turns at its middle"),
                    float_datum(PathData::ease_end, 1.0f, "the ease ends at 1")});
        // Even entries the file's first model, odd ones its second.
        translated::testing::plant_name(rdram, names_at, "ships/abc");
        translated::testing::plant_name(rdram, names_at + 0x20, "ships/abc");
        translated::testing::plant_name(rdram, names_at + 0x40, "abc");
        translated::testing::plant_name(rdram, names_at + 0x60, "cab");
        translated::testing::plant_name(rdram, names_at + 0x80, "none such");
        // Entry 5 is odd, so it gets the file name at names_at + 0x20 and the model name at
        // names_at + 0x60, "cab", with scale 6. Scales differ from entry to entry, so a scale read
        // back tells which entry was used.
        for (std::uint32_t i = 0; i < GalleryModel::count; ++i) {
            const std::uint32_t e = GalleryModel::at(i);
            write_u32(e + GalleryModel::file_name, names_at + 0x20 * (i % 2));
            write_u32(e + GalleryModel::model_name, names_at + 0x40 + 0x20 * (i % 2));
            write_float(e + GalleryModel::scale, 1.0f + static_cast<float>(i));
            write_float(e + GalleryModel::height, 0.0f);
        }
        translated::testing::plant_name(rdram, D::flapped_model, "not in the table");
        write_float(FrontendScene::screen_time, 0.0f);
        write_u32(PadButtonWords::pressed, 0);
    }
    // The record as the gallery's creation leaves it, over the two models
    // loaded: shrinking, no model, at entry `first`.
    std::uint32_t make(std::uint32_t first = 5) {
        start();
        load("ships/abc");
        const std::uint32_t record = call_v0(func_800020C0, {G::size, 0});
        EXPECT_NE(record, 0u);
        // Nothing is assumed about the allocated block's contents. It is cleared a word at a time,
        // which needs a size divisible by four, and the state and index bytes are written
        // afterwards so that they survive.
        for (std::uint32_t b = 0; b < G::size; b += 4) write_u32(record + b, 0);
        write_u8(record + G::state, G::shrinking);
        write_u8(record + G::index, first);
        return record;
    }
    // Empties the view's chain first, so what linked sees comes from this frame alone. The two
    // floats travel as bit patterns because the call takes words.
    void frame(std::uint32_t record, float level, float dt) {
        write_u32(view + view_record::root, 0);
        call_v0(ovl1_func_800BAF08, {view, record, std::bit_cast<std::uint32_t>(level), std::bit_cast<std::uint32_t>(dt)});
    }
    std::uint32_t state(std::uint32_t record) const { return read_u8(record + G::state); }
    std::uint32_t index(std::uint32_t record) const { return read_u8(record + G::index); }
    std::uint32_t instance(std::uint32_t record) const { return read_u32(record + G::instance); }
    // Tests for an instance first, as without one the sum would be a bare offset. The instance's
    // parts must be the chain's head, so a model further down does not count.
    bool linked(std::uint32_t record) const {
        return instance(record) != 0 && read_u32(view + view_record::root) == instance(record) + ModelInstance::parts;
    }
};

}  // namespace gallery_test
