// The cloud layers' scrolling, their tiles' shapes, the cap on queued tiles
// and the tilt of a layer.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <vector>

#include "aesk_testing/translated/camera_world.h"
#include "aesk_testing/translated/game_data.h"
#include "aesk_testing/vantor/rdram_fixture.h"
#include "common/game_hooks.h"
#include "frame/frame_services.h"
#include "records/assets.h"
#include "records/math_constants.h"
#include "records/math_records.h"
#include "records/model_mesh.h"
#include "records/render_state.h"
#include "records/sky.h"
#include "sky/sky.h"

namespace {

using namespace translated::records;
using translated::testing::float_datum;

constexpr std::uint32_t data = 0x80400000, block = 0x80420000, view = 0x80430000, frame = 0x80431000;
constexpr std::uint32_t centre = 0x80431100, head_word = 0x80431200;
constexpr float T = 100.0f, first_offset = -150.0f, pitch_limit = 0.9f;
constexpr float heights[4] = {10.0f, 20.0f, 30.0f, 40.0f};  // C+0x00..C+0x0C
constexpr float layer_tilts[4] = {1.0f, 0.5f, 0.25f, 0.125f};
constexpr float tilt_base = 1.0f, tilt_span = 0.5f, tilt_rate = 2.0f, pitch_scale = 1.0f;

class CloudTest : public vantor::testing::RdramTest {
protected:
    void SetUp() override {
        RdramTest::SetUp();
        translated::testing::plant_camera_game_data(rdram);
        std::vector<translated::testing::GameDatum> d;
        translated::testing::add_floats(d, SkyData::cloud_constants,
                                        {heights[0], heights[1], heights[2], heights[3], 1.0f, 0.5f, T, pitch_limit,
                                         pitch_scale, tilt_base, tilt_span, tilt_rate, first_offset, first_offset},
                                        "the layers' heights, parallax, tile size, tilt and first offsets");
        translated::testing::add_floats(d, SkyData::layer_tilts, {layer_tilts[0], layer_tilts[1], layer_tilts[2], layer_tilts[3]},
                                        "each layer's share of the tilt");
        for (const auto& k : {sphere_constants, point_constants}) {
            d.push_back(float_datum(k.box_low, -30000.0f, "the view box"));
            d.push_back(float_datum(k.box_high, 30000.0f, "the view box"));
            d.push_back(float_datum(k.fov_multiplier, float(M_PI / 360), "half the field of view in radians"));
            d.push_back(translated::testing::double_datum(k.unsigned_fix_u, 4294967296.0, "2^32"));
            d.push_back(translated::testing::double_datum(k.unsigned_fix_w, 4294967296.0, "2^32"));
        }
        d.push_back(float_datum(unit_axis_half_angle, 0.5f, "a rotation about an axis takes radians, halved"));
        d.push_back(float_datum(sphere_screen_bottom, -1.0f, "the screen's bottom"));
        d.push_back(float_datum(sphere_screen_top, 1.0f, "the screen's top"));
        translated::testing::add_floats(d, visibility_cache::probe, {1.0f, 0.0f, 0.0f}, "the scale probe");
        translated::testing::plant(rdram, d);
        write_u32(RenderState::at(RenderState::width), 320);
        write_u32(RenderState::at(RenderState::full_frame_height), 320);
        write_float(RenderState::at(RenderState::aspect_scale), 1.0f);
        write_u32(view + view_record::aspect_numerator, 1);
        write_u32(view + view_record::aspect_denominator, 1);
        write_float(view + view_record::field_of_view, 60.0f);
        write_float(view + view_record::near_limit, 1.0f);
        write_float(view + view_record::far_limit, 100000.0f);
        for (int k : {0, 4, 8}) write_float(view + view_record::matrix + 4 * k, 1.0f);
        ctx.r[mips::sp] = mips::addr(0x80300000);
        write_u32(data + SkyTaskData::clouds, block);
        for (std::uint32_t l = 0; l < 4; ++l) {
            const std::uint32_t y = block + SkyCloudBlock::layer(l);
            write_float(y + SkyCloudLayer::height, heights[(l == 0) ? 3 : (l == 1) ? 2 : (l == 2) ? 0 : 1]);
            write_float(y + SkyCloudLayer::parallax, l < 2 ? 1.0f : 0.5f);
            for (std::uint32_t c = 0; c < 16; ++c) write_u8(y + SkyCloudLayer::grid + c, 0xFF);
        }
        // Steep by default: no tilt.
        set_forward(0.0f, 0.95f, 0.31f);
        seed(12345);
    }
    void TearDown() override {
        translated::support::game_hooks().cull_limit = translated::support::no_game_hook;
        RdramTest::TearDown();
    }

    void seed(std::uint32_t s) {
        const mips::gpr sp = ctx.r[mips::sp];
        set_args({s});
        call(func_80003B90);
        ctx.r[mips::sp] = sp;
    }
    std::uint32_t random() {
        const mips::gpr sp = ctx.r[mips::sp];
        call(func_80003B60);
        ctx.r[mips::sp] = sp;
        return v0();
    }
    void set_forward(float x, float y, float z) {
        write_float(frame + OrientationFrame::forward + 0, x);
        write_float(frame + OrientationFrame::forward + 4, y);
        write_float(frame + OrientationFrame::forward + 8, z);
    }
    std::uint32_t layer(std::uint32_t l) const { return block + SkyCloudBlock::layer(l); }

    // One frame with the dome centre at (x, y, z).
    void step(float x, float y, float z) {
        write_float(centre + 0, x);
        write_float(centre + 4, y);
        write_float(centre + 8, z);
        write_u32(head_word, 0);
        set_args({head_word, view, data, frame});
        set_stack_arg(0, centre);
        call(func_80051D34);
    }
    std::vector<std::uint32_t> queued() {
        std::vector<std::uint32_t> out;
        for (std::uint32_t p = read_u32(head_word); p != 0 && out.size() < 100; p = read_u32(p + ModelNode::next)) out.push_back(p);
        return out;
    }
    std::vector<std::uint8_t> grid(std::uint32_t l) { return read_bytes(layer(l) + SkyCloudLayer::grid, 16); }
};

// In front of the view: every tile of every layer is seen.
constexpr float ahead = 5000.0f;

TEST_F(CloudTest, OffsetsOnTheEdgesShiftNothingAndOutsideShiftOnce) {
    struct Case {
        float dx;
        float offset;
        int shift;  // columns toward higher (1), lower (-1), none (0)
    };
    const Case cases[] = {{0.0f, 0.0f, 0}, {T, T, 0}, {30.0f, 30.0f, 0}, {T + 20.0f, 20.0f, -1},
                          {-20.0f, T - 20.0f, 1}, {3 * T + 20.0f, 20.0f, -1}, {-(2 * T + 30.0f), T - 30.0f, 1}};
    for (const Case& c : cases) {
        SetUp();
        step(0.0f, 0.0f, -ahead);  // behind the view: shapes chosen, nothing queued
        const std::vector<std::uint8_t> before = grid(0);
        step(c.dx, 0.0f, -ahead);
        EXPECT_FLOAT_EQ(read_float(layer(0) + SkyCloudLayer::offset_x), c.offset) << c.dx;
        EXPECT_EQ(read_float(layer(0) + SkyCloudLayer::previous_x), c.dx);
        const std::vector<std::uint8_t> after = grid(0);
        for (std::uint32_t r = 0; r < 4; ++r) {
            for (std::uint32_t k = 0; k < 4; ++k) {
                const int from = static_cast<int>(k) - c.shift;
                if (from < 0 || from > 3) continue;  // an entering cell, chosen anew
                EXPECT_EQ(after[4 * r + k], before[4 * r + from]) << c.dx << " row " << r << " column " << k;
            }
        }
        TearDown();
    }
}

TEST_F(CloudTest, RowsShiftWithTheDepthOffset) {
    step(0.0f, 0.0f, -ahead);
    const std::vector<std::uint8_t> before = grid(1);
    step(0.0f, 0.0f, -ahead + T + 10.0f);
    const std::vector<std::uint8_t> after = grid(1);
    for (std::uint32_t r = 0; r < 3; ++r) {
        for (std::uint32_t k = 0; k < 4; ++k) EXPECT_EQ(after[4 * r + k], before[4 * (r + 1) + k]);
    }
    EXPECT_NEAR(read_float(layer(1) + SkyCloudLayer::offset_z), 10.0f, 1e-3);
}

TEST_F(CloudTest, EnteringCellsTakeTheRandomRoutinesShapesUnseenToo) {
    step(0.0f, 0.0f, -ahead);
    EXPECT_TRUE(queued().empty());
    seed(12345);
    for (std::uint32_t l = 0; l < 4; ++l) {
        for (std::uint32_t c = 0; c < 16; ++c) EXPECT_EQ(grid(l)[c], random() % 7) << l << " " << c;
    }
    // Cells that stay keep their shapes: a second frame draws nothing new.
    const std::uint32_t next = random();
    seed(12345);
    for (int k = 0; k < 64; ++k) random();
    step(0.0f, 0.0f, -ahead);
    EXPECT_EQ(random(), next);
}

TEST_F(CloudTest, AtMostFiftyTilesWithLayerThreeShapesFromSeven) {
    step(0.0f, 0.0f, ahead);
    const std::vector<std::uint32_t> parts = queued();
    ASSERT_EQ(parts.size(), SkyCloudBlock::tile_limit);
    // Most recent first: tile 49 heads the list.
    for (std::uint32_t n = 0; n < 50; ++n) EXPECT_EQ(parts[49 - n], block + SkyCloudBlock::part(n));
    // Tiles 48 and 49 are the first two of layer 3.
    for (std::uint32_t n : {48u, 49u}) {
        const std::uint32_t shape = grid(3)[n - 48] + 7u;
        EXPECT_EQ(read_u32(block + SkyCloudBlock::tile_mesh(n) + ModelMesh::shared), block + SkyCloudBlock::shape(shape));
    }
    EXPECT_EQ(read_u32(block + SkyCloudBlock::tile_mesh(0) + ModelMesh::shared), block + SkyCloudBlock::shape(grid(0)[0]));
    // The later layer still scrolls.
    step(20.0f, 0.0f, ahead);
    EXPECT_FLOAT_EQ(read_float(layer(3) + SkyCloudLayer::offset_x), 10.0f);
    EXPECT_EQ(queued().size(), SkyCloudBlock::tile_limit);
}

TEST_F(CloudTest, SteepViewPlacesTilesUntilted) {
    step(0.0f, 0.0f, ahead);
    // Tile 5: layer 0, row 1, column 1.
    const std::uint32_t m = block + SkyCloudBlock::part(5) + ModelNode::matrix;
    const float expected[12] = {T, 0, 0, 0, 1, 0, 0, 0, T, first_offset + T, heights[3], ahead + first_offset + T};
    for (int k = 0; k < 12; ++k) EXPECT_FLOAT_EQ(read_float(m + 4 * k), expected[k]) << k;
}

TEST_F(CloudTest, TiltMatchesTheReference) {
    const glm::dvec3 f{0.3, -0.2, 0.9};
    set_forward(float(f.x), float(f.y), float(f.z));
    const glm::dvec3 eye{5.0, 7.0, -11.0};
    for (int k = 0; k < 3; ++k) write_float(frame + OrientationFrame::position + 4 * k, float(eye[k]));
    step(0.0f, 0.0f, ahead);
    const double g = std::asin(std::fabs(f.y));
    const double a = tilt_base - pitch_scale * g;
    const double tilt = (tilt_base - std::sin((tilt_span - a) * tilt_rate)) * tilt_span;
    const glm::dvec3 h = glm::normalize(glm::dvec3(f.x, 0, f.z));
    const glm::dvec3 axis{h.z, 0, -h.x};
    for (std::uint32_t n : {0u, 6u, 17u}) {
        const std::uint32_t l = n / 16, cell = n % 16;
        const double height = heights[(l == 0) ? 3 : (l == 1) ? 2 : (l == 2) ? 0 : 1];
        const glm::dvec3 p{first_offset + T * (cell % 4), height, ahead + first_offset + T * (cell / 4)};
        const glm::dmat4 r = glm::rotate(glm::dmat4(1.0), tilt * layer_tilts[l], axis);
        const glm::dmat4 expected = glm::translate(glm::dmat4(1.0), eye) * r * glm::translate(glm::dmat4(1.0), p - eye) *
                                    glm::scale(glm::dmat4(1.0), glm::dvec3(T, 1.0, T));
        const std::uint32_t m = block + SkyCloudBlock::part(n) + ModelNode::matrix;
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) {
                EXPECT_NEAR(read_float(m + mtx43::rotation(i, j)), expected[j][i], 1e-3 * T) << n << " " << i << j;
            }
            EXPECT_NEAR(read_float(m + mtx43::translation(i)), expected[3][i], 1e-2) << n << " " << i;
        }
    }
}

}  // namespace
