// The mesh flag and colour walkers, through the loader's colour and flag
// options over every mesh of the writer's file and on chains of their own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "assets/tests/assets_fixture.h"

using namespace assets_test;

namespace {

// Checks what the walkers do to guest memory: scaling polygon colours by three multipliers and
// changing mesh flag bits. Each test sets up or loads meshes inside run(), calls the loader or a
// walker there, and copies results into locals that are compared after run() returns. Two tests
// load "ships/abc" after start() and find its meshes and colours through manifest offsets added to
// the block address. The other two build small chains by hand in the memory at area, which also
// holds the multipliers passed to the walker or loader.
class Walkers : public AssetTest {
protected:
    static constexpr std::uint32_t area = 0x80540000u;
    // A mesh at `at` with the given polygon blocks {first polygon, count}.
    void write_mesh(std::uint32_t at, std::uint32_t next, std::vector<std::pair<std::uint32_t, std::uint32_t>> blocks) {
        // Blocks start 0x100 past the mesh and lie 16 bytes apart, so a caller placing anything at
        // `at` + 0x200 can pass at most sixteen. An empty list leaves the geometry pointer 0.
        write_u32(at + ModelMesh::next, next);
        write_u32(at + ModelMesh::flags, 0);
        std::uint32_t block = at + 0x100;
        write_u32(at + ModelMesh::geometry, blocks.empty() ? 0 : block);
        for (std::size_t i = 0; i < blocks.size(); ++i, block += 16) {
            write_u32(block + PrimitiveGroup::next, i + 1 < blocks.size() ? block + 16 : 0);
            write_u32(block + PrimitiveGroup::first, blocks[i].first);
            write_u32(block + PrimitiveGroup::count, blocks[i].second);
        }
    }
    // A flat polygon of 5 words with its colour at word 3.
    void write_flat(std::uint32_t at, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
        write_u32(at, 0);
        // The top byte holds the length, 5 words, and the field at bit 12 the colour's word index,
        // 3, which is why the colour goes to byte 12 below. Its fourth byte, 77, is a marker that
        // scaling must leave alone.
        write_u32(at + 4, 5u << 24 | 3u << 12);
        write_bytes(at + 12, std::vector<std::uint8_t>{r, g, b, 77});
    }
};

// f of the walker: 0 below zero, 255 at or above 255, else truncated.
std::uint32_t limited(std::uint32_t byte, float m) {
    const float x = static_cast<float>(byte) * m;
    // A zero byte times a negative multiplier gives -0.0, which is not below zero; it passes on to
    // the truncation and still yields 0.
    if (x < 0) return 0;
    if (x >= 255.0f) return 255;
    return static_cast<std::uint32_t>(std::trunc(x));
}

struct ColourCase {
    const char* name;
    float m[3];
};
// googletest finds this by argument lookup and prints the case's name in place of the struct's raw
// bytes.
void PrintTo(const ColourCase& c, std::ostream* os) { *os << c.name; }

class Colours : public Walkers, public ::testing::WithParamInterface<ColourCase> {};

// A second scaling would show: 200 halved once is 100, twice 50.
TEST_P(Colours, EveryPolygonColourOfTheFileIsScaledOnce) {
    std::uint32_t block = 0;
    std::vector<std::uint32_t> flags;
    run([&] {
        start();
        const ColourCase& c = GetParam();
        for (int i = 0; i < 3; ++i) write_float(area + 4 * i, c.m[i]);
        load("ships/abc", 0, area, 0x40000000u);
        block = block_of("abc");
        for (const Json& m : manifest()["abc"]["model"]["meshes"]) {
            flags.push_back(read_u32(block + m["at"].get<std::uint32_t>() + ModelMesh::flags));
        }
    });
    const ColourCase& c = GetParam();
    std::size_t seen = 0;
    for (const Json& colour : manifest()["abc"]["model"]["colours"]) {
        const std::uint32_t at = colour["at"];
        // Manifest offsets count from the start of the loaded block, hence the address saved
        // during the run.
        const std::vector<std::uint8_t> got = read_bytes(block + at, 4);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(got[i], limited(colour["rgba"][i].get<std::uint32_t>(), c.m[i])) << "colour at +" << at << " byte " << i;
        }
        EXPECT_EQ(got[3], colour["rgba"][3].get<std::uint32_t>()) << "the fourth byte stays";
        ++seen;
    }
    // Keeps the test from passing on a manifest with few or no colours, where the loop would check
    // next to nothing.
    EXPECT_GT(seen, 20u);
    for (std::uint32_t f : flags) EXPECT_NE(f & 0x40000000u, 0u) << "the load's mesh bits reach every mesh";
}

// The last case takes a different path for each channel: 2.5 reaches the 255 limit from byte 102
// up, -1 gives 0, and 0.3 leaves fractions to truncate, such as 255 to 76.
INSTANTIATE_TEST_SUITE_P(Multipliers, Colours,
                         ::testing::Values(ColourCase{"unchanged", {1.0f, 1.0f, 1.0f}}, ColourCase{"halved", {0.5f, 0.5f, 0.5f}},
                                           ColourCase{"limited", {2.5f, -1.0f, 0.3f}}));

// The block to scale comes last, so a walk that ended at either empty block would leave its colour
// at 100, 200, 50.
TEST_F(Walkers, BlocksWithoutPolygonsAreSkippedAndTheWalkGoesOn) {
    std::vector<std::uint8_t> first, last;
    run([&] {
        const std::uint32_t mesh = area, polygon = area + 0x400, other = area + 0x800;
        write_flat(polygon, 100, 200, 50);
        write_flat(other, 10, 20, 30);
        // A block of count 0 holding a polygon, one with no polygon pointer,
        // then one to scale.
        write_mesh(mesh, 0, {{other, 0}, {0, 3}, {polygon, 1}});
        for (int i = 0; i < 3; ++i) write_float(area + 0x300 + 4 * i, 0.5f);
        call_v0(func_800503A4, {mesh, area + 0x300});
        first = read_bytes(other + 12, 4);
        last = read_bytes(polygon + 12, 4);
    });
    EXPECT_EQ(first, (std::vector<std::uint8_t>{10, 20, 30, 77}));
    EXPECT_EQ(last, (std::vector<std::uint8_t>{50, 100, 25, 77}));
}

TEST_F(Walkers, FlagBitsAreClearedThenSet) {
    std::vector<std::uint32_t> got;
    run([&] {
        const std::uint32_t a = area, b = area + 0x200;
        write_mesh(a, b, {});
        write_mesh(b, 0, {});
        write_u32(a + ModelMesh::flags, 0xF0);
        write_u32(b + ModelMesh::flags, 0x0F);
        // Equal masks reveal the order: 0xF0 cleared of 0x11 is 0xE0, then set gives 0xF1. Setting
        // first and clearing after would end at 0xE0.
        call_v0(func_80051224, {a, 0x11, 0x11});
        got = {read_u32(a + ModelMesh::flags), read_u32(b + ModelMesh::flags)};
        // Through func_80050DC0 without an instance: the chain given.
        set_args({0, a, 0x100, 0xF0});
        call(func_80050DC0);
        got.push_back(read_u32(a + ModelMesh::flags));
        got.push_back(read_u32(b + ModelMesh::flags));
    });
    // The second call starts from the first one's results: 0xF1 loses 0xF0 and gains 0x100, making
    // 0x101, and 0x1F becomes 0x10F. Mesh b changes both times though only a is passed, so the
    // next link is followed.
    EXPECT_EQ(got, (std::vector<std::uint32_t>{0xF1, 0x1F, 0x101, 0x10F}));
}

TEST_F(Walkers, AnInstanceReachesEveryMeshOfItsModelsTree) {
    std::vector<std::uint32_t> tree_flags, level_flags;
    run([&] {
        start();
        load("ships/abc");
        const std::uint32_t instance = name_call(func_8004E714, "abc");
        // The chain argument is 0 here, so the meshes can only be reached through the instance.
        // Nothing is cleared, and bit 0x200 is set.
        set_args({instance, 0, 0x200, 0});
        call(func_80050DC0);
        const std::uint32_t block = block_of("abc");
        for (const Json& m : manifest()["abc"]["model"]["meshes"]) {
            // Masking with 0x200 leaves each entry either 0 or 0x200, whatever other flags the
            // file gave the mesh.
            const std::uint32_t flags = read_u32(block + m["at"].get<std::uint32_t>() + ModelMesh::flags);
            (m["level"].get<int>() == 0 ? tree_flags : level_flags).push_back(flags & 0x200);
        }
    });
    // abc's tree holds four meshes.
    EXPECT_EQ(std::count(tree_flags.begin(), tree_flags.end(), 0x200u), 4);
    for (std::uint32_t f : level_flags) EXPECT_EQ(f, 0u) << "levels 1-3 are not in the tree";
}

}  // namespace
