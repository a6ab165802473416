// The sky's sector chain around the view heading, the fill rectangles'
// count and bounds of writing, the handler's quiet messages, and the draw:
// dome, billboards and, where there are cloud layers, their update.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "aesk_testing/translated/camera_world.h"
#include "aesk_testing/translated/game_data.h"
#include "aesk_testing/vantor/rdram_fixture.h"
#include "math/math.h"
#include "records/addresses.h"
#include "records/assets.h"
#include "records/boot_config.h"
#include "records/camera.h"
#include "records/frame_lists.h"
#include "records/game_progress.h"
#include "records/game_tasks.h"
#include "records/math_constants.h"
#include "records/math_records.h"
#include "records/model_mesh.h"
#include "records/sky.h"
#include "sky/sky.h"
#include "sky/tests/sky_world.h"

namespace {

using namespace translated::records;
using translated::testing::float_datum;
using translated::testing::double_datum;

// Three fixtures build on one another over these guest addresses: SkyTest plants the sky's
// constants, HorizonTest adds a view and a rectangle list, and DrawTest adds a camera and a draw
// list. A change to a base set-up therefore reaches the tests of the fixtures derived from it.
constexpr std::uint32_t data = 0x80400000;
constexpr std::uint32_t dome = 0x80410000;
constexpr std::uint32_t frame = 0x80411000;
constexpr std::uint32_t view = 0x80412000;
constexpr std::uint32_t context = 0x80413000;
constexpr std::uint32_t rect_list = 0x80414000;
constexpr std::uint32_t rects = 0x80414100;
constexpr std::uint32_t task = 0x80415000;
constexpr float sector_width = 0.78539816f;  // an eighth of a turn in radians
constexpr double steep_limit = 0.9;

class SkyTest : public vantor::testing::RdramTest {
protected:
    void SetUp() override {
        RdramTest::SetUp();
        translated::testing::plant_camera_game_data(rdram);
        const translated::testing::GameDatum sky[] = {
            double_datum(SkyData::steep_limit, steep_limit, "steeper than this every sector is drawn"),
            float_datum(SkyData::draw_sector_width, sector_width, "eight sectors around the turn"),
            float_datum(SkyData::shortest_forward, 0.01f, "a forward this short in the plane has no horizon"),
            float_datum(SkyData::fov_scale, 0.5f * 3.14159265f / 180.0f, "half the field of view, degrees to radians"),
            float_datum(SkyData::left_turn, -30.0f, "the rim point left of straight ahead"),
            float_datum(SkyData::right_turn, 30.0f, "the rim point right of straight ahead"),
            float_datum(SkyData::aspect, 0.75f, "the view's height over its width"),
        };
        translated::testing::plant(rdram, sky);
        ctx.r[mips::sp] = mips::addr(0x80300000);
        write_u32(data + SkyTaskData::dome, dome);
    }

    void set_forward(float x, float y, float z) {
        write_float(frame + OrientationFrame::forward + 0, x);
        write_float(frame + OrientationFrame::forward + 4, y);
        write_float(frame + OrientationFrame::forward + 8, z);
    }

    // The mesh chain from the dome's root part, as sector numbers: sector
    // meshes k, rim meshes 8 + k.
    std::vector<std::uint32_t> chain() {
        // There are sixteen meshes, so a proper chain ends well before 40; the cap stops a looped
        // one from hanging the test. Each step also checks that the mesh points back to the one
        // before it, with 0 for the first.
        std::vector<std::uint32_t> out;
        std::uint32_t previous = 0;
        for (std::uint32_t m = read_u32(dome + ModelInstance::parts + ModelNode::meshes); m != 0 && out.size() < 40;
             m = read_u32(m + ModelMesh::next)) {
            EXPECT_EQ(read_u32(m + ModelMesh::previous), previous);
            // The distance from the start of the mesh array over the record size gives the index,
            // so the mesh 9 records in comes out as 9, the rim of sector 1.
            out.push_back((m - data - SkyTaskData::meshes) / ModelMesh::size);
            previous = m;
        }
        return out;
    }

    // Arguments travel in f12 and f14 and the result returns in f0, as MIPS passes single floats.
    // Calling the routine itself means the tests follow its angle convention instead of fixing one
    // of their own.
    float heading(float x, float z) {
        mips::set_fpr_s(&ctx, 12, x);
        mips::set_fpr_s(&ctx, 14, z);
        call(func_80016E8C);
        return mips::fpr_s(&ctx, 0);
    }
};

TEST_F(SkyTest, SteepViewChainsEverySectorPair) {
    for (float y : {0.95f, -0.95f}) {
        set_forward(0.1f, y, 0.3f);
        set_args({frame, data});
        call(func_80052BE4);
        std::vector<std::uint32_t> expected;
        // Each sector is followed at once by its rim: 0, 8, 1, 9, up to 7, 15. Both signs of y
        // must give this order, so a steep look up and a steep look down count alike.
        for (std::uint32_t k = 0; k < 8; ++k) expected.insert(expected.end(), {k, 8 + k});
        EXPECT_EQ(chain(), expected) << y;
    }
}

TEST_F(SkyTest, FlatViewChainsFivePairsAroundTheHeading) {
    for (int step = 0; step < 16; ++step) {
        // Sixteen headings a sixteenth of a turn apart, shifted by half a step. Each thus lies pi
        // / 16 from the nearest multiple of pi / 4, where rounding could tip the quotient into
        // either sector.
        const double a = (step + 0.5) * 3.14159265358979 / 8 - 3.14159265358979;
        const float x = static_cast<float>(std::sin(a)), z = static_cast<float>(std::cos(a));
        set_forward(x, 0.2f, z);
        const float q = heading(x, z) / sector_width;
        // The quotient is cut toward zero before the mask, so -0.75 gives sector 0, and -1.25
        // gives -1, which & 7 turns into 7. A floor would move negative headings down by one
        // sector.
        const std::int32_t h = static_cast<std::int32_t>(std::trunc(q)) & 7;
        set_args({frame, data});
        call(func_80052BE4);
        std::vector<std::uint32_t> expected;
        // The order counts as well as the set: with h = 7 the sectors are 5, 6, 7, 0, 1, as the
        // mask folds 8 and 9.
        for (std::int32_t s = h - 2; s <= h + 2; ++s) {
            expected.insert(expected.end(), {static_cast<std::uint32_t>(s & 7), 8 + static_cast<std::uint32_t>(s & 7)});
        }
        EXPECT_EQ(chain(), expected) << "step " << step << " quotient " << q;
    }
}

TEST_F(SkyTest, HeadingSectorZeroWrapsToSixAndSeven) {
    // Straight ahead along +z lies in sector 0 of the landed angle routine's turn.
    const float q = heading(0.05f, 1.0f) / sector_width;
    ASSERT_EQ(static_cast<std::int32_t>(std::trunc(q)) & 7, 0) << q;
    set_forward(0.05f, 0.0f, 1.0f);
    set_args({frame, data});
    call(func_80052BE4);
    EXPECT_EQ(chain(), (std::vector<std::uint32_t>{6, 14, 7, 15, 0, 8, 1, 9, 2, 10}));
}

class HorizonTest : public SkyTest {
protected:
    static constexpr std::uint32_t canary = 0x5A5A5A5A;
    void SetUp() override {
        SkyTest::SetUp();
        write_u16(BootConfig::address + BootConfig::width, 320);
        write_u16(BootConfig::address + BootConfig::height, 224);
        write_float(data + SkyTaskData::dome_scale, 1.0f);
        write_float(data + SkyTaskData::rim_height, -100.0f);
        write_float(data + SkyTaskData::rim_reach, 5000.0f);
        // The view: 320 x 224 centred on row 112, 60 degrees, an unturned view matrix.
        write_u32(view + view_record::aspect_numerator, 320);
        write_u32(view + view_record::aspect_denominator, 224);
        write_u32(view + view_record::centre_y, 112);
        write_float(view + view_record::field_of_view, 60.0f);
        for (int k : {0, 4, 8}) write_float(view + view_record::matrix + 4 * k, 1.0f);
        for (int k : {0, 4, 8}) write_float(dome + ModelInstance::parts + ModelNode::matrix + 4 * k, 1.0f);
        write_u32(context + ViewDrawContext::view, view);
        write_u32(context + ViewDrawContext::rect_list, rect_list);
        // Starting at 1 stands for an entry already in the list; new ones must land at index 1 and
        // leave entry 0 as it is.
        write_u32(rect_list + ClearRectangles::count, 1);
        write_u32(rect_list + ClearRectangles::rectangles, rects);
        // Eight words cover four entries of 8 bytes: one already counted, two for the fill and one
        // past its end.
        for (std::uint32_t k = 0; k < 8; ++k) write_u32(rects + 4 * k, canary);
    }
};

TEST_F(HorizonTest, ShortForwardAddsNothing) {
    // The length in the x-z plane is about 0.0014, under the planted 0.01, though the whole vector
    // is long.
    set_forward(0.001f, 1.0f, 0.001f);
    set_args({context, data, frame});
    call(func_80052D5C);
    EXPECT_EQ(read_u32(rect_list + ClearRectangles::count), 1u);
    for (std::uint32_t k = 0; k < 8; ++k) EXPECT_EQ(read_u32(rects + 4 * k), canary) << k;
}

TEST_F(HorizonTest, EveryOtherCallAddsTwoEntriesAndNoMore) {
    for (float x : {0.0f, 0.3f, -0.7f}) {
        write_u32(rect_list + ClearRectangles::count, 1);
        for (std::uint32_t k = 0; k < 8; ++k) write_u32(rects + 4 * k, canary);
        set_forward(x, 0.1f, 1.0f);
        set_args({context, data, frame});
        call(func_80052D5C);
        EXPECT_EQ(read_u32(rect_list + ClearRectangles::count), 3u) << x;
        // Bytes 0 to 7 are the earlier entry and 24 to 31 the one after the pair; only bytes 8 to
        // 23 may change.
        EXPECT_EQ(read_u32(rects + 0), canary);
        EXPECT_EQ(read_u32(rects + 4), canary);
        EXPECT_EQ(read_u32(rects + 24), canary);
        EXPECT_EQ(read_u32(rects + 28), canary);
        // Every bound lies on the screen or one short of it.
        for (std::uint32_t k = 0; k < 8; ++k) {
            const std::int16_t v = static_cast<std::int16_t>(read_u16(rects + 8 + 2 * k));
            // An inclusive end is one less than its limit, so an empty span that stops before
            // column 0 ends at -1, while a column rounded up to a multiple of 4 can reach 320.
            EXPECT_GE(v, -1) << k;
            EXPECT_LE(v, 320) << k;
        }
    }
}

TEST_F(HorizonTest, PointsAtTheEyeGiveTheConversionsRectangles) {
    // A dome of scale 0 centred on the eye: every rim point projects to
    // 0/0. The truncations give 0x80000000, whose sums wrap, and the bounds
    // keep their low 16 bits.
    write_float(data + SkyTaskData::dome_scale, 0.0f);
    set_forward(0.3f, 0.1f, 1.0f);
    set_args({context, data, frame});
    call(func_80052D5C);
    ASSERT_EQ(read_u32(rect_list + ClearRectangles::count), 3u);
    // Traced by the formulas of the horizon reference: the unturned view is not steep, and a
    // comparison with NaN is false, which leads to the fill along the bottom. There 0x80000000 - 7
    // wraps to a large positive row, clamps to 223 and gives way to the limit 224 - 22 = 202. The
    // column's low 16 bits are 0, so the right part spans 0 to 319 and the left part ends at -1.
    const std::int16_t expected[8] = {0, 202, 319, 223, 0, 202, -1, 223};
    for (std::uint32_t k = 0; k < 8; ++k) EXPECT_EQ(static_cast<std::int16_t>(read_u16(rects + 8 + 2 * k)), expected[k]) << k;
}

TEST_F(SkyTest, QuietMessagesChangeNothingAndReturnOne) {
    write_u32(task + GameTaskRecord::data, data);
    const std::vector<std::uint8_t> before = read_bytes(data, SkyTaskData::size);
    // 3 and 5 stand right beside 4, the message that draws, and 0x20003 has a bit above the low
    // 16. Comparing the whole task data catches a write to a field the test does not name.
    for (std::uint32_t message : {0u, 3u, 5u, 0x1000u, 0x20003u}) {
        set_args({task, message, 0});
        call(func_80053510);
        EXPECT_EQ(v0(), 1u) << message;
        EXPECT_EQ(read_bytes(data, SkyTaskData::size), before) << message;
    }
}


class DrawTest : public HorizonTest {
protected:
    static constexpr std::uint32_t camera = 0x80416000, billboard = 0x80417000, head = 0x80418000;
    static constexpr float base = 300.0f, parallax = 4.0f, scale = 2.5f, far = 9000.0f, bias = 100.0f;

    void SetUp() override {
        HorizonTest::SetUp();
        std::vector<translated::testing::GameDatum> d = {
            float_datum(SkyData::dome_scale, scale, "the dome's scale"),
            float_datum(SkyData::depth_bias, bias, "the sky's depth short of the far plane"),
            float_datum(SkyData::billboard_up, 1.0f, "the world's vertical of a billboard"),
        };
        for (const auto& c : set_rotation_constants) {
            d.push_back(float_datum(c.degrees_to_radians, float(M_PI / 180), "rotations take degrees"));
            d.push_back(float_datum(c.diagonal_one, 1.0f, "the rotation axis's own one"));
        }
        translated::testing::plant(rdram, d);
        write_u32(task + GameTaskRecord::data, data);
        write_float(data + SkyTaskData::base_height, base);
        write_float(data + SkyTaskData::parallax, parallax);
        write_float(view + view_record::far_limit, far);
        write_u32(context + ViewDrawContext::sky_list, head);
        write_u32(head, 0);
        // The current camera at (40, 80, -60), turned a quarter about y.
        write_u32(CameraViewRecord::address + CameraViewRecord::current_camera, camera);
        // Stored by rows, the third column is the forward, here (-1, 0, 0), so the view is level
        // and well under the steep limit. The last three floats are the position.
        const float m[12] = {0, 0, -1, 0, 1, 0, 1, 0, 0, 40.0f, 80.0f, -60.0f};
        for (int k = 0; k < 12; ++k) write_float(camera + CameraRecord::matrix + 4 * k, m[k]);
    }

    void draw() {
        set_args({task, 4, context});
        call(func_80053510);
        EXPECT_EQ(v0(), 1u);
    }
};

TEST_F(DrawTest, DomeAroundTheCameraWithParallaxQueuedLast) {
    // Of these two, mission 10 adds no fill rectangles; the other results must come out the same.
    // The count and the list head are cleared for each pass because the same records are drawn
    // again.
    for (std::uint32_t mission : {3u, 10u}) {
        write_u32(mission_number, mission);
        write_u32(rect_list + ClearRectangles::count, 0);
        write_u32(head, 0);
        draw();
        const std::uint32_t root = dome + ModelInstance::parts;
        EXPECT_EQ(read_u32(head), root);
        EXPECT_EQ(read_u32(root + ModelNode::previous), 0u);
        // The set-up left 1 here, so reading 2.5 shows that the draw stores the planted scale in
        // the task data.
        EXPECT_EQ(read_float(data + SkyTaskData::dome_scale), scale);
        // The centre follows the camera fully in x and z but only by a quarter in height: 300 + 80
        // / 4 is 320.
        const float expected[12] = {scale, 0, 0, 0, scale, 0, 0, 0, scale, 40.0f, base + 80.0f / parallax, -60.0f};
        for (int k = 0; k < 12; ++k) EXPECT_FLOAT_EQ(read_float(root + ModelNode::matrix + 4 * k), expected[k]) << k;
        // All 16 meshes get the depth 9000 - 100 = 8900, including the six that are not chained
        // for this heading.
        for (std::uint32_t m = 0; m < 16; ++m) EXPECT_EQ(read_float(data + SkyTaskData::mesh(m) + ModelMesh::depth_reference), far - bias);
        // The camera looks along x: its heading's sectors are chained.
        EXPECT_EQ(chain().size(), 10u);
        EXPECT_EQ(read_u32(rect_list + ClearRectangles::count), mission == 10 ? 0u : 2u) << mission;
    }
}

TEST_F(DrawTest, BillboardFacesTheCameraFromItsOffset) {
    write_u32(mission_number, 1);
    write_u32(data + SkyTaskData::billboard_count, 1);
    write_u32(data + SkyTaskData::billboards, billboard);
    write_float(data + SkyTaskData::billboard_scales, 3.0f);
    const float offset[3] = {500.0f, 200.0f, -100.0f};
    for (int k = 0; k < 3; ++k) write_float(data + SkyTaskData::billboard_offsets + 4 * k, offset[k]);
    draw();
    const std::uint32_t part = billboard + ModelInstance::parts;
    // Queued before the dome.
    EXPECT_EQ(read_u32(head), dome + ModelInstance::parts);
    // The list grows at its head, so the dome, queued last, comes first and the billboard is its
    // next.
    EXPECT_EQ(read_u32(dome + ModelInstance::parts + ModelNode::next), part);
    EXPECT_EQ(read_u32(part + ModelNode::previous), dome + ModelInstance::parts);
    const float b[3] = {40.0f, base + 80.0f / parallax, -60.0f};
    const float eye[3] = {40.0f, 80.0f, -60.0f};
    float forward[3], length = 0;
    for (int k = 0; k < 3; ++k) {
        // Offsets count from the dome centre, not from the camera: the part lands at (540, 520,
        // -160).
        EXPECT_FLOAT_EQ(read_float(part + ModelNode::matrix + mtx43::translation(k)), b[k] + offset[k]) << k;
        forward[k] = eye[k] - (b[k] + offset[k]);
        length += forward[k] * forward[k];
    }
    length = std::sqrt(length);
    // The forward column, scaled, points back at the camera.
    for (int k = 0; k < 3; ++k) {
        // The direction from the part to the eye is (-500, -440, 100) with length 673.5, so at
        // scale 3 the column is about (-2.23, -1.96, 0.45).
        EXPECT_NEAR(read_float(part + ModelNode::matrix + mtx43::rotation(k, 2)), 3.0f * forward[k] / length, 1e-4) << k;
    }
}

TEST_F(DrawTest, MissionZeroBillboardsTakeTheCamerasUp) {
    // The camera rolled by 30 degrees: its up leans along x.
    const float c = std::cos(0.5235988f), sn = std::sin(0.5235988f);
    const float m[12] = {c, -sn, 0, sn, c, 0, 0, 0, 1, 40.0f, 80.0f, -60.0f};
    for (int k = 0; k < 12; ++k) write_float(camera + CameraRecord::matrix + 4 * k, m[k]);
    const float camera_up[3] = {-sn, c, 0};
    const float world_up[3] = {0, 1, 0};
    write_u32(data + SkyTaskData::billboard_count, 1);
    write_u32(data + SkyTaskData::billboards, billboard);
    write_float(data + SkyTaskData::billboard_scales, 1.0f);
    const float offset[3] = {300.0f, 100.0f, 2000.0f};
    for (int k = 0; k < 3; ++k) write_float(data + SkyTaskData::billboard_offsets + 4 * k, offset[k]);
    for (std::uint32_t mission : {0u, 1u}) {
        write_u32(mission_number, mission);
        write_u32(head, 0);
        draw();
        // The part's up lies in the plane of the forward and the up it was given.
        const float* up = mission == 0 ? camera_up : world_up;
        const std::uint32_t part = billboard + ModelInstance::parts + ModelNode::matrix;
        float f[3], u[3];
        for (int k = 0; k < 3; ++k) {
            f[k] = read_float(part + mtx43::rotation(k, 2));
            u[k] = read_float(part + mtx43::rotation(k, 1));
        }
        // The cross product of forward and up is normal to the plane they span, so a dot product
        // of 0 puts the part's up in that plane. A flipped up would pass that too, which is why
        // the last check asks for a clearly positive dot product with the given up.
        const float normal[3] = {f[1] * up[2] - f[2] * up[1], f[2] * up[0] - f[0] * up[2], f[0] * up[1] - f[1] * up[0]};
        EXPECT_NEAR(u[0] * normal[0] + u[1] * normal[1] + u[2] * normal[2], 0.0f, 1e-4) << mission;
        EXPECT_GT(u[0] * up[0] + u[1] * up[1] + u[2] * up[2], 0.5f) << mission;
    }
}

// The cloud layers follow the dome centre from the draw: each layer's last
// centre is the dome centre times its parallax, and every cell of the 4 x 4
// grid around it has taken a shape, seen or not.
TEST_F(DrawTest, TheDrawUpdatesTheCloudLayersOnMissionTen) {
    constexpr std::uint32_t block = 0x80420000;
    sky_test::plant_sky_world(rdram);
    sky_test::place_view(rdram, view);
    // This comes after place_view, so the far limit in force for the draw is this one, whatever
    // that helper wrote to the view.
    write_float(view + view_record::far_limit, far);
    sky_test::place_cloud_layers(rdram, data, block);
    write_u32(mission_number, 10);
    write_u32(rect_list + ClearRectangles::count, 0);
    draw();
    const float centre[3] = {40.0f, base + 80.0f / parallax, -60.0f};
    for (std::uint32_t l = 0; l < SkyCloudBlock::layer_count; ++l) {
        const std::uint32_t y = block + SkyCloudBlock::layer(l);
        const float p = read_float(y + SkyCloudLayer::parallax);
        // Exact equality is asked for because the expected value is a single-precision product of
        // the parallax read back from the layer.
        EXPECT_EQ(read_float(y + SkyCloudLayer::previous_x), p * centre[0]) << l;
        EXPECT_EQ(read_float(y + SkyCloudLayer::previous_z), p * centre[2]) << l;
        // The grid takes one byte per cell, 16 in all, and 0xFF stands for a cell without a shape.
        for (std::uint8_t shape : read_bytes(y + SkyCloudLayer::grid, 16)) EXPECT_NE(shape, 0xFF) << l;
    }
    // The dome is queued last, over whatever the clouds queued; no fill
    // rectangles on mission 10.
    EXPECT_EQ(read_u32(head), dome + ModelInstance::parts);
    EXPECT_EQ(read_u32(rect_list + ClearRectangles::count), 0u);
}

}  // namespace
