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
#include "sky/tests/sky_world.h"

namespace {

using namespace translated::records;
using translated::testing::float_datum;

constexpr std::uint32_t data = 0x80400000, block = 0x80420000, view = 0x80430000, frame = 0x80431000;
constexpr std::uint32_t centre = 0x80431100, head_word = 0x80431200;
using V = sky_test::CloudValues;
constexpr float T = V::tile, first_offset = V::first_offset;
constexpr const float* heights = V::heights;
constexpr const float* layer_tilts = V::layer_tilts;
constexpr float tilt_base = V::tilt_base, tilt_span = V::tilt_span, tilt_rate = V::tilt_rate, pitch_scale = V::pitch_scale;

class CloudTest : public vantor::testing::RdramTest {
protected:
    void SetUp() override {
        RdramTest::SetUp();
        sky_test::plant_sky_world(rdram);
        sky_test::place_view(rdram, view);
        ctx.r[mips::sp] = mips::addr(0x80300000);
        sky_test::place_cloud_layers(rdram, data, block);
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
        const double height = V::layer_height(l);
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
