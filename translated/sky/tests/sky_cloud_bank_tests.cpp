// The cloud block's creation with the game file writer's banks: its tiles,
// shapes and layers as made, its release with the task's end, and a bank
// too small for the shapes.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "aesk_testing/translated/heap_probe.h"
#include "heap/heap.h"
#include "records/game_tasks.h"
#include "records/model_mesh.h"
#include "records/sky.h"
#include "records/texture_files.h"
#include "sky/sky.h"
#include "sky/tests/sky_world.h"
#include "texture_files/tests/texture_files_fixture.h"

using namespace texture_files_test;

namespace {

// Fixed places for the task record and the sky's data, which the tests fill by hand instead of
// running the creation message.
constexpr std::uint32_t task = 0x80700000, data = 0x80701000;

// Adds the sky's world to the texture file fixture, so the cloud routine can run alone against a
// chosen bank.
class CloudBank : public TextureFilesTest {
protected:
    void SetUp() override {
        TextureFilesTest::SetUp();
        sky_test::plant_sky_world(rdram);
    }
    // Plants the path where the routine looks up its bank, so it must be called before the routine
    // runs.
    void use_bank(const std::string& file) { translated::testing::plant_name(rdram, SkyData::cloud_bank_name, "tex/" + file); }
};

TEST_F(CloudBank, BuildsTilesShapesAndLayers) {
    use_bank("bank7.tex");
    std::uint32_t block = 0;
    translated::testing::HeapUse before, after;
    run([&] {
        start();
        // Measured after start and before the cloud routine, so that the comparison covers what
        // the routine itself takes.
        before = translated::testing::heap_use(rdram);
        call_v0(func_800519A0, {data});
        block = read_u32(data + SkyTaskData::clouds);
        write_u32(task + GameTaskRecord::data, data);
        if (block != 0) {
            // Released with the task's end, the bank's pictures kept.
            const std::vector<std::uint8_t> kept = read_bytes(block, SkyCloudBlock::size);
            // Message 2 reaches the release through the handler, as the task's end would.
            call_v0(func_80053510, {task, 2, 0});
            after = translated::testing::heap_use(rdram);
            // The release may overwrite the freed block, so its bytes are put back for the checks
            // below.
            write_bytes(block, kept);
        }
    });
    // Stops here if no block was made, since after was then never measured.
    ASSERT_NE(block, 0u);
    EXPECT_EQ(after, before);
    const std::uint32_t indexes = read_u32(block + SkyCloudBlock::texture_indexes);
    for (std::uint32_t i = 0; i < SkyCloudBlock::tile_limit; ++i) {
        const std::uint32_t part = block + SkyCloudBlock::part(i), mesh = block + SkyCloudBlock::tile_mesh(i);
        // Each tile's part leads to its own mesh, while all the tiles share one set of quad
        // vertices.
        EXPECT_EQ(read_u32(part + ModelNode::meshes), mesh);
        EXPECT_EQ(read_u32(mesh + ModelMesh::flags), 4u);
        EXPECT_EQ(read_u32(mesh + ModelMesh::vertex_count), 4u);
        EXPECT_EQ(read_u32(mesh + ModelMesh::vertices), SkyData::quad_vertices);
        EXPECT_EQ(read_u8(block + SkyCloudBlock::tile_numbers + i), i);
        EXPECT_EQ(read_u8(block + SkyCloudBlock::tile_marks + i), 0xFF);
    }
    EXPECT_EQ(read_u8(block + SkyCloudBlock::last_tile), 49u);
    for (std::uint32_t k = 0; k < SkyCloudBlock::shape_count; ++k) {
        const std::uint32_t mesh = block + SkyCloudBlock::shape(k), q = block + SkyCloudBlock::shape_block(k);
        const std::uint32_t p = block + SkyCloudBlock::shape_polygon(k);
        EXPECT_EQ(read_u32(mesh + ModelMesh::flags), 0x02970008u);
        // Follows the chain by which a shape is drawn: mesh to group, group to its single polygon.
        EXPECT_EQ(read_u32(mesh + ModelMesh::geometry), q);
        EXPECT_EQ(read_u32(q + PrimitiveGroup::first), p);
        EXPECT_EQ(read_u32(q + PrimitiveGroup::count), 1u);
        EXPECT_EQ(read_u32(p + SkyCloudPolygon::flags), 0x8Eu);
        EXPECT_EQ(read_u32(p + SkyCloudPolygon::layout), 0x0A0C9005u);
        // The shapes reuse seven pictures in turn: shape 9 takes index 9 % 7 = 2.
        EXPECT_EQ(read_u16(p + SkyCloudPolygon::texture), read_u16(indexes + 2 * (k % 7))) << k;
        EXPECT_EQ(u16s(p + SkyCloudPolygon::indices, 4), (std::vector<std::uint32_t>{0, 3, 2, 1}));
        EXPECT_EQ(u16s(p + SkyCloudPolygon::coordinates, 8), (std::vector<std::uint32_t>{0, 0, 0, 4096, 4096, 4096, 4096, 0}));
        // The first seven shapes have one colour and the later ones another, which sets apart
        // shapes that share a picture.
        EXPECT_EQ(read_u32(p + SkyCloudPolygon::colour), k < 7 ? 0xC3A377FFu : 0xB68C57FFu);
    }
    for (std::uint32_t l = 0; l < 4; ++l) {
        const std::uint32_t y = block + SkyCloudBlock::layer(l);
        EXPECT_EQ(read_float(y + SkyCloudLayer::height), sky_test::CloudValues::layer_height(l));
        // The first two layers have a parallax of 1, the other two half of that.
        EXPECT_EQ(read_float(y + SkyCloudLayer::parallax), l < 2 ? 1.0f : 0.5f);
        EXPECT_EQ(read_bytes(y + SkyCloudLayer::grid, 16), std::vector<std::uint8_t>(16, 0xFF));
    }
}

TEST_F(CloudBank, NoMemoryForTheBlockLeavesNoClouds) {
    use_bank("bank7.tex");
    write_u32(data + SkyTaskData::clouds, 0);
    run([&] {
        start();
        // Room for the bank, none for the block.
        for (int k = 0; k < 64; ++k) {
            const std::uint32_t largest = call_v0(func_80002A48, {});
            if (largest < SkyCloudBlock::size) break;
            // Takes all but 0x100 bytes less than a block from the largest free piece: if that is
            // the block's size plus 0x1000, 0x1100 bytes go and the rest is too small. The loop
            // repeats because another free piece may still be large enough.
            call_v0(func_800020C0, {largest - SkyCloudBlock::size + 0x100, 0});
        }
        call_v0(func_800519A0, {data});
    });
    // The word was cleared before the run, so this shows that the routine stored no address.
    EXPECT_EQ(read_u32(data + SkyTaskData::clouds), 0u);
}

TEST_F(CloudBank, BankOfFewerThanSevenStops) {
    // This style runs the test binary again for the child process instead of continuing from a
    // bare fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    use_bank("bank3.tex");
    EXPECT_EXIT(
        {
            vantor::testing::send_stdout_to_stderr();
            run([&] {
                start();
                call_v0(func_800519A0, {data});
            });
        },
        ::testing::ExitedWithCode(1),
        "\\[aesk\\] func_800519A0: the cloud bank \"tex/bank3.tex\" has fewer than 7 images: 0x00000003");
}

}  // namespace
