// The picture quads: a slot quad's alpha computed again only when its
// entry's height changes (a first frame, with the set-up's NaN pattern,
// computes all of them), and a ground quad's matrix against glm's
// composition, entered at the chain's head only when the box test sees it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "carousel/carousel_support.h"
#include "carousel/tests/carousel_draw_fixture.h"
#include "records/ground_sprites.h"

namespace {

using namespace carousel_test;
using E = CarouselElement;

// Runs the quad routine over planted entries. State passes from one quads() call to the next
// through the stored heights S::quad_height(code - 1), which decide whether an entry's alpha is
// worked out again. Ground and Build reuse this set-up.
class Quads : public CarouselDrawTest {
protected:
    void SetUp() override {
        CarouselDrawTest::SetUp();
        plant_quads();
    }
    void quads() { call_at(0x8009C21C); }
    // The alpha every primitive of a code's quad holds, or -1 when they differ.
    int alpha(std::uint32_t code) const {
        // Primitive 0 gives the reference value and the loop compares the others with it. A byte
        // read is 0 to 255, so -1 cannot be mistaken for an alpha.
        const std::uint32_t first = element(code) + E::quad + PictureQuad::primitives;
        const int a = read_u8(first + PictureQuad::primitive_alpha);
        for (std::uint32_t v = 1; v < PictureQuad::primitive_count; ++v)
            if (read_u8(first + PictureQuad::primitive_size * v + PictureQuad::primitive_alpha) != a) return -1;
        return a;
    }
    // Zero marks a quad as not recomputed: at the planted heights codes 1 to 8 give 60 to 130, so
    // a 0 read after quads() means the entry was skipped.
    void clear_alpha() {
        for (std::uint32_t code = 1; code <= 8; ++code)
            for (std::uint32_t v = 0; v < PictureQuad::primitive_count; ++v)
                write_u8(element(code) + E::quad + PictureQuad::primitives + PictureQuad::primitive_size * v +
                             PictureQuad::primitive_alpha,
                         0);
    }
};

TEST_F(Quads, TheFirstFrameComputesEverySlotsAlphaAndLaterOnlyAChangedHeights) {
    quads();
    for (std::uint32_t code = 1; code <= 8; ++code) {
        // The planted height is 10 + code and the alpha is 50 + 200 * (height - 10) / 20, so code
        // 3 at 13.0 gives 80.
        EXPECT_EQ(alpha(code), static_cast<int>(50 + 10 * code)) << "code " << code;
        EXPECT_EQ(read_float(S::quad_height(code - 1)), 10.0f + static_cast<float>(code));
    }
    clear_alpha();
    // Offset 4 in the position is y, the height. Moving code 3 from 13.0 to 16.0 gives 50 + 200 *
    // 6 / 20 = 110, while the other seven keep the cleared 0.
    write_float(element(3) + E::position + 4, 16.0f);
    quads();
    for (std::uint32_t code = 1; code <= 8; ++code) EXPECT_EQ(alpha(code), code == 3 ? 110 : 0) << "code " << code;
}

TEST_F(Quads, AnEntryAtHeightZeroIsComputedFromTheNaNPatternNotFromZero) {
    write_float(element(4) + E::position + 4, 0.0f);
    // Heights are indexed from 0 and codes from 1, so code 4 has its stored height at index 3.
    write_float(S::quad_height(3), 0.0f);
    clear_alpha();
    quads();
    EXPECT_EQ(alpha(4), 0) << "a stored 0 matches the height: nothing computed";
    // NaN compares unequal to every number, 0.0 included, so the entry counts as changed whatever
    // its height.
    write_float(S::quad_height(3), std::numeric_limits<float>::quiet_NaN());
    quads();
    // Height 0 gives 50 - 100 = -50, and the low byte of that is 206. The mask is needed because
    // the alpha is stored as one byte.
    EXPECT_EQ(alpha(4), static_cast<int>(std::trunc(50.0f + 200.0f * (0.0f - 10.0f) / 20.0f)) & 0xFF);
}

// As the set-up leaves them: every entry's quad built afresh and its
// height unset, so that the first frame computes every alpha, for an entry
// standing at 0.0 as well.
TEST_F(Quads, AfterTheSetUpsQuadsTheFirstFrameComputesEveryAlphaAnEntryAtZeroIncluded) {
    write_float(element(4) + E::position + 4, 0.0f);
    // Stored zeros would match code 4's height and hide its alpha, so the test depends on
    // build_entry_quads replacing them.
    for (std::uint32_t s = 0; s < S::slot_count; ++s) write_float(S::quad_height(s), 0.0f);
    translated::carousel::build_entry_quads(rdram, &ctx);
    // The pattern is compared as an integer because a NaN is not equal even to itself as a float.
    for (std::uint32_t s = 0; s < S::slot_count; ++s) EXPECT_EQ(read_u32(S::quad_height(s)), R::unset_quad_height) << s;
    clear_alpha();
    quads();
    for (std::uint32_t code = 1; code <= 8; ++code) {
        const float height = code == 4 ? 0.0f : 10.0f + static_cast<float>(code);
        EXPECT_EQ(alpha(code), static_cast<int>(std::trunc(50.0f + 200.0f * (height - 10.0f) / 20.0f)) & 0xFF) << "code " << code;
    }
}

// The scale is the factor expected from the flags, not an input to the routine; in_view decides
// whether the test raises the view before the call.
struct GroundCase {
    std::uint32_t flags;
    float scale;
    bool in_view;
};
// GoogleTest finds this overload by argument type and uses it to describe a failing case; the
// flags are printed in hex to show their bits.
void PrintTo(const GroundCase& c, std::ostream* os) { *os << std::hex << c.flags << (c.in_view ? " in view" : " out of view"); }

class Ground : public Quads, public ::testing::WithParamInterface<GroundCase> {};

TEST_P(Ground, QuadIsGlmsCompositionAndEnteredWhenSeen) {
    const GroundCase& c = GetParam();
    constexpr std::uint32_t i = 9;
    write_u32(element(i) + E::model, instance(2));
    write_u32(element(i) + E::flags, c.flags);
    // The y of 2.0 must not reach the matrix: the expected translation has ground_quad_height
    // there and takes only x and z from the entry.
    put_vec(element(i) + E::position, {1.0f, 2.0f, 12.0f});
    put_vec(element(i) + E::rotation, {0.2f, 0.4f, 0.6f});
    // The view raised to the quads' height sees them.
    if (c.in_view) write_float(S::view + view_record::matrix + mtx43::translation(1), -R::ground_quad_height);
    write_u32(S::view + view_record::root, 0);
    quads();
    const float side = 2.0f * c.scale;
    // The product acts on a point from right to left: scale, then the turns about x, y and z, then
    // the move. Changing the order changes the matrix. Only x and z are scaled, since the quad
    // lies flat.
    const glm::mat4 expected = glm::translate(glm::mat4(1.0f), glm::vec3(1.0f, R::ground_quad_height, 12.0f)) *
                               glm::rotate(glm::mat4(1.0f), 0.6f, glm::vec3(0, 0, 1)) *
                               glm::rotate(glm::mat4(1.0f), 0.4f, glm::vec3(0, 1, 0)) *
                               glm::rotate(glm::mat4(1.0f), 0.2f, glm::vec3(1, 0, 0)) *
                               glm::scale(glm::mat4(1.0f), glm::vec3(side, 1.0f, side));
    const std::uint32_t q = element(i) + E::quad_matrix;
    for (int r = 0; r < 3; ++r) {
        // glm indexes the column first and mtx43::rotation takes the row first, hence the swapped
        // [k][r]; glm's column 3 holds the translation.
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(read_float(q + mtx43::rotation(r, k)), expected[k][r], 1e-5f) << r << "," << k;
        EXPECT_NEAR(read_float(q + mtx43::translation(r)), expected[3][r], 1e-5f) << "translation " << r;
    }
    const std::vector<std::uint32_t> c_chain = chain();
    // The emptiness check comes first because front() on an empty vector is undefined.
    const bool entered = !c_chain.empty() && c_chain.front() == element(i) + E::quad;
    EXPECT_EQ(entered, c.in_view);
}

// With both scale flags set the factors multiply: 1.5 * 0.5 = 0.75, a side of 1.5. The case out of
// view still has its matrix checked.
INSTANTIATE_TEST_SUITE_P(Carousel, Ground,
                         ::testing::Values(GroundCase{0x00400000, 1.0f, true}, GroundCase{0x00800000, 1.0f, false},
                                           GroundCase{0x00400000 | E::ground_scale_a, 1.5f, true},
                                           GroundCase{0x00400000 | E::ground_scale_b, 0.5f, true},
                                           GroundCase{0x00400000 | E::ground_scale_a | E::ground_scale_b, 0.75f, true}));

}  // namespace

namespace {

// ---- building a picture quad ---------------------------------------------------------------

constexpr std::uint32_t colour_at = 0x80360000u;

struct BuildCase {
    std::uint32_t picture;  // whose handle the quad takes
    bool widened;
};
void PrintTo(const BuildCase& c, std::ostream* os) { *os << "picture " << c.picture; }

class Build : public Quads, public ::testing::WithParamInterface<BuildCase> {
protected:
    void SetUp() override {
        Quads::SetUp();
        // Each picture gets its own handle, so picture 11 is 0x30B. The build call receives a
        // handle rather than a picture number, and this table links the two.
        for (std::uint32_t n = 0; n < GroundSpriteData::texture_count; ++n)
            write_u16(GroundSpriteData::texture_table + 2 * n, 0x300 + n);
        // The bytes run from 0x40 to 0xBF and repeat after 128, so neighbouring bytes differ and a
        // copy shifted by a few bytes shows up.
        for (std::uint32_t b = 0; b < PictureQuad::primitive_count * PictureQuad::primitive_size; ++b)
            write_u8(T::quad_template + b, 0x40 + b % 0x80);
        write_u32(colour_at, 0x11223344u);
        write_float(K::quad_grid_step, 6.5f);
    }
};

TEST_P(Build, LaysOutTheQuadAndWidensOnlyTheLargerPictures) {
    const BuildCase& c = GetParam();
    const std::uint32_t q = element(5) + E::quad, handle = 0x300 + c.picture;
    // Filling the quad with 0xA5 first makes a field the routine fails to write show up, above all
    // those expected to be 0.
    for (std::uint32_t b = 0; b < PictureQuad::size; ++b) write_u8(q + b, 0xA5);
    // The upper half of the handle argument is set on purpose: only the low 16 bits may reach the
    // texture word, so 0xFFFF030B must give 0x030B0000.
    call_at(0x8009F110, {q, 0xFFFF0000u | handle, colour_at});
    const std::uint32_t mesh = q + PictureQuad::mesh, group = q + PictureQuad::group;
    EXPECT_EQ(read_u32(q + ModelNode::next), 0u);
    EXPECT_EQ(read_u32(q + ModelNode::first_child), 0u);
    EXPECT_EQ(read_u32(q + ModelNode::meshes), mesh);
    EXPECT_EQ(read_u32(mesh + ModelMesh::flags), PictureQuad::mesh_flags);
    EXPECT_EQ(read_u32(mesh + ModelMesh::vertex_count), 9u);
    EXPECT_EQ(read_u32(mesh + ModelMesh::geometry), group);
    EXPECT_EQ(read_u32(mesh + ModelMesh::vertices), q + PictureQuad::points);
    EXPECT_EQ(read_u32(mesh + ModelMesh::state), 0u) << "cleared by the mesh reset";
    EXPECT_EQ(read_u32(mesh + ModelMesh::frame_stamp), 0u);
    EXPECT_EQ(read_u32(group + PrimitiveGroup::first), q + PictureQuad::primitives);
    EXPECT_EQ(read_u32(group + PrimitiveGroup::count), 4u);
    for (std::uint32_t v = 0; v < 4; ++v) {
        const std::uint32_t p = q + PictureQuad::primitives + PictureQuad::primitive_size * v;
        for (std::uint32_t b = 0; b < PictureQuad::primitive_size; ++b) {
            // Clearing the low bit maps both bytes of a halfword to its even offset, so 0x1D is
            // treated as part of 0x1C.
            const std::uint32_t f = b & ~1u;
            const bool texture = b >= 8 && b < 12;
            const bool colour = b >= PictureQuad::primitive_colour;
            // Widening rewrites the halfwords at 0x1C and 0x20 in all four primitives, and those
            // at 0x14 and 0x18 only in the odd ones. These bytes are left out of the template
            // comparison and checked by value below.
            const bool coordinate = c.widened && (f == 0x1C || f == 0x20 || ((v & 1) != 0 && (f == 0x14 || f == 0x18)));
            if (texture || colour || coordinate) continue;
            EXPECT_EQ(read_u8(p + b), 0x40 + (PictureQuad::primitive_size * v + b) % 0x80) << "template byte " << b;
        }
        EXPECT_EQ(read_u32(p + PictureQuad::primitive_texture), handle << 16);
        EXPECT_EQ(read_u32(p + PictureQuad::primitive_colour), 0x00000044u) << "black, the colour's alpha byte";
        if (c.widened) {
            const std::uint32_t near = (v & 1) != 0 ? PictureQuad::wider : PictureQuad::wide;
            EXPECT_EQ(read_u16(p + 0x1C), near);
            EXPECT_EQ(read_u16(p + 0x20), near);
            if ((v & 1) != 0) {
                EXPECT_EQ(read_u16(p + 0x14), PictureQuad::wide);
                EXPECT_EQ(read_u16(p + 0x18), PictureQuad::wide);
            }
        }
    }
    // The nine points form a 3 by 3 grid centred on the origin, with k stepping along x and r
    // along z. Point 5 (r = 1, k = 2) is at (6.5, 0, 0).
    for (std::uint32_t r = 0; r < 3; ++r)
        for (std::uint32_t k = 0; k < 3; ++k)
            EXPECT_EQ(vec(q + PictureQuad::points + 12 * (3 * r + k)),
                      (Vec{6.5f * (static_cast<float>(k) - 1.0f), 0.0f, 6.5f * (static_cast<float>(r) - 1.0f)}))
                << r << "," << k;
}

// Pictures 11 and 0 are the controls: their coordinate bytes must stay exactly as in the template.
INSTANTIATE_TEST_SUITE_P(Carousel, Build,
                         ::testing::Values(BuildCase{GroundSpriteData::large_a, true}, BuildCase{GroundSpriteData::large_b, true},
                                           BuildCase{11, false}, BuildCase{0, false}));

}  // namespace
