// The light beams: every field of the seven triangles as the set-up leaves
// them, their colours by beam number, their vertices from the image's
// floats, and the matrix left to the frame step.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "entry_screen/tests/entry_screen_fixture.h"

namespace {

using namespace entry_screen_test;
using T = TriangleObject;
using Colour = std::array<std::uint8_t, 4>;

// All three are exact in binary and differ from each other, so plain equality works and a swapped
// read shows.
constexpr float beam_y = 140.5f, beam_x0 = -23.25f, beam_x1 = 31.75f;

// Runs the set-up routine at 0x800A2520 before each test, after planting the floats it reads. The
// tests then only read the seven records it leaves.
class Beams : public EntryScreenTest {
protected:
    void SetUp() override {
        EntryScreenTest::SetUp();
        write_float(EntryScreenData::beam_y, beam_y);
        write_float(EntryScreenData::beam_x0, beam_x0);
        write_float(EntryScreenData::beam_x1, beam_x1);
        // Has to come before the call: a field the routine skips then reads as 0xA5 bytes and
        // cannot pass for a zero it wrote.
        poison(EntryScreen::beams, T::size * EntryScreen::beam_count);
        call_at(0x800A2520, {});
    }
    Colour colour(std::uint32_t k, std::uint32_t v) const {
        Colour c{};
        for (std::uint32_t b = 0; b < 4; ++b) c[b] = read_u8(T::at(k) + T::colour(v) + b);
        return c;
    }
};

struct BeamCase {
    std::uint32_t beam;
    Colour colours[3];
};
// Names the beam in a failure's message, where gtest would otherwise print the case's raw bytes.
void PrintTo(const BeamCase& c, std::ostream* os) { *os << "beam " << c.beam; }

class BeamColours : public Beams, public ::testing::WithParamInterface<BeamCase> {};

TEST_P(BeamColours, FollowTheBeamsNumber) {
    const BeamCase& c = GetParam();
    // All four bytes are compared, the fourth included, which the frame step later rewrites on the
    // third vertex of beams 0 and 4 to 6.
    for (std::uint32_t v = 0; v < 3; ++v) EXPECT_EQ(colour(c.beam, v), c.colours[v]) << "vertex " << v;
}

// Three kinds of beam: 0 alone, 1 to 3 alike, 4 to 6 alike. Every beam still has its own case, so
// a wrong boundary between the kinds fails by number.
INSTANTIATE_TEST_SUITE_P(
    Table, BeamColours,
    ::testing::Values(BeamCase{0, {{180, 180, 245, 0}, {180, 180, 245, 0}, {0, 0, 160, 0}}},
                      BeamCase{1, {{255, 255, 255, 0}, {255, 255, 255, 0}, {80, 80, 255, 200}}},
                      BeamCase{2, {{255, 255, 255, 0}, {255, 255, 255, 0}, {80, 80, 255, 200}}},
                      BeamCase{3, {{255, 255, 255, 0}, {255, 255, 255, 0}, {80, 80, 255, 200}}},
                      BeamCase{4, {{0, 0, 55, 0}, {0, 0, 55, 0}, {30, 30, 225, 155}}},
                      BeamCase{5, {{0, 0, 55, 0}, {0, 0, 55, 0}, {30, 30, 225, 155}}},
                      BeamCase{6, {{0, 0, 55, 0}, {0, 0, 55, 0}, {30, 30, 225, 155}}}));

TEST_F(Beams, EachIsANodeWithOneMeshOfOneTriangleInsideItsRecord) {
    for (std::uint32_t k = 0; k < EntryScreen::beam_count; ++k) {
        SCOPED_TRACE(k);
        // Every pointer below is checked against an address worked from this beam's own record, so
        // one that leads into a neighbour's record fails.
        const std::uint32_t o = T::at(k), m = o + T::mesh, g = o + T::group, p = o + T::primitive;
        // The set-up links no beam to another; the list is made by the frame step.
        for (std::uint32_t f : {ModelNode::next, ModelNode::previous, ModelNode::parent, ModelNode::first_child})
            EXPECT_EQ(read_u32(o + f), 0u);
        EXPECT_EQ(read_u32(o + ModelNode::meshes), m);
        EXPECT_EQ(read_u32(o + T::node_unused), 0u);
        for (std::uint32_t f : {ModelMesh::next, ModelMesh::previous, ModelMesh::shared, ModelMesh::lights,
                                ModelMesh::depth_reference, ModelMesh::normals, ModelMesh::state, ModelMesh::frame_stamp})
            EXPECT_EQ(read_u32(m + f), 0u) << std::hex << f;
        EXPECT_EQ(read_u32(o + T::mesh_unused), 0u);
        // The flags before any frame: the bit 0x20 is not set yet.
        EXPECT_EQ(read_u32(m + ModelMesh::flags), 0x09000009u);
        EXPECT_EQ(read_u32(m + ModelMesh::vertex_count), 3u);
        EXPECT_EQ(read_u32(m + ModelMesh::geometry), g);
        EXPECT_EQ(read_u32(m + ModelMesh::vertices), o + T::vertices);
        EXPECT_EQ(read_u32(g + PrimitiveGroup::next), 0u);
        EXPECT_EQ(read_u32(o + T::group_unused), 0u);
        EXPECT_EQ(read_u32(g + PrimitiveGroup::first), p);
        EXPECT_EQ(read_u32(g + PrimitiveGroup::count), 1u);
        EXPECT_EQ(read_u32(p + MeshPrimitive::flags), 0x92u);
        EXPECT_EQ(read_u32(p + MeshPrimitive::layout), 0x080C5000u);
        EXPECT_EQ(read_u16(p + MeshPrimitive::material), 0u);
        EXPECT_EQ(read_u16(p + MeshPrimitive::coordinate_kind), 0u);
        // The layout word places the index list right after the header and
        // the colour list where the record keeps its colours.
        EXPECT_EQ(p + MeshPrimitive::index_list(0x080C5000u), o + T::indexes);
        EXPECT_EQ(p + MeshPrimitive::colour_list(0x080C5000u), o + T::colours);
        // The indexes are 16 bits each and name the vertices in order: 0, 1, 2.
        for (std::uint32_t v = 0; v < 3; ++v) EXPECT_EQ(read_u16(o + T::indexes + 2 * v), v);
    }
}

TEST_F(Beams, VerticesComeFromTheImagesFloats) {
    // The first two vertices share a height and make the far edge. The third is the origin, which
    // scaling and turning leave in place, so a beam's translation alone says where that corner
    // lies.
    const float expected[3][3] = {{beam_x0, beam_y, 0.0f}, {beam_x1, beam_y, 0.0f}, {0.0f, 0.0f, 0.0f}};
    for (std::uint32_t k = 0; k < EntryScreen::beam_count; ++k)
        for (std::uint32_t v = 0; v < 3; ++v)
            for (std::uint32_t a = 0; a < 3; ++a)
                EXPECT_EQ(read_float(T::at(k) + T::vertex(v) + 4 * a), expected[v][a]) << k << " " << v << " " << a;
}

TEST_F(Beams, TheMatrixIsLeftToTheFrameStep) {
    // Runs from the matrix to the end of the node, where each byte must still hold the poison. The
    // set-up may therefore not clear the node as a whole, and a beam has no usable matrix until
    // the first frame step writes one.
    for (std::uint32_t k = 0; k < EntryScreen::beam_count; ++k)
        for (std::uint32_t b = ModelNode::matrix; b < ModelNode::size; ++b) EXPECT_EQ(read_u8(T::at(k) + b), 0xA5) << k << " " << b;
}

}  // namespace
