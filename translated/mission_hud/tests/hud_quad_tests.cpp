// Binding a quad to a named part (the corner choice with its ties, the
// part's flags and draw word, the quad's words) and showing, hiding and
// painting it.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "aesk_testing/vantor/rdram_fixture.h"
#include "mission_hud/mission_hud.h"
#include "records/mission_hud.h"
#include "records/model_mesh.h"

namespace {

using namespace translated::records;
using Points = std::array<std::array<std::int16_t, 2>, 4>;

constexpr std::uint32_t quad = 0x80400000, entry = 0x80401000, part = 0x80402000;
constexpr std::uint32_t points = 0x80403000, group = 0x80404000, colours = 0x80405000;

class HudQuadTest : public vantor::testing::RdramTest {
protected:
    void SetUp() override {
        RdramTest::SetUp();
        write_u32(entry, part);
        write_u32(part + ModelMesh::flags, 0x00000F0F);
        write_u32(part + ModelMesh::vertices, points);
        write_u32(part + ModelMesh::geometry, group);
        write_u32(group + PrimitiveGroup::first, 0x12345678);
        for (std::uint32_t b = 0; b < HudQuad::size; b += 4) write_u32(quad + b, 0xDEADBEEF);
    }
    void place(const Points& p) {
        for (std::uint32_t k = 0; k < 4; ++k) {
            write_u16(points + HudQuad::point_size * k, std::uint16_t(p[k][0]));
            write_u16(points + HudQuad::point_size * k + 2, std::uint16_t(p[k][1]));
        }
    }
    void bind(std::uint32_t translucent) {
        set_args({quad, entry, translucent});
        call(ovl0_func_800B1540);
    }
    std::array<std::uint16_t, 4> corners() const {
        std::array<std::uint16_t, 4> c{};
        for (std::uint32_t k = 0; k < 4; ++k) c[k] = read_u16(quad + HudQuad::corners + 2 * k);
        return c;
    }
};

struct CornerCase {
    const char* what;
    Points p;
    std::array<std::uint16_t, 4> expected;  // (least x, least y), (most x, least y), (most, most), (least x, most y)
};

// Brute force over the same rule: start at 0, take each later point that
// is at least as far on both axes as the choice so far.
std::array<std::uint16_t, 4> reference(const Points& p) {
    std::array<std::uint16_t, 4> out{};
    const int sx[4] = {-1, 1, 1, -1}, sy[4] = {-1, -1, 1, 1};
    for (int c = 0; c < 4; ++c) {
        int best = 0;
        for (int k = 1; k < 4; ++k)
            if (sx[c] * p[k][0] >= sx[c] * p[best][0] && sy[c] * p[k][1] >= sy[c] * p[best][1]) best = k;
        out[c] = std::uint16_t(best);
    }
    return out;
}

TEST_F(HudQuadTest, CornersFollowThePointsAndTheLaterPointWinsATie) {
    const CornerCase cases[] = {
        {"square in order", {{{-8, -8}, {8, -8}, {8, 8}, {-8, 8}}}, {0, 1, 2, 3}},
        {"square rotated", {{{8, 8}, {-8, 8}, {-8, -8}, {8, -8}}}, {2, 3, 0, 1}},
        {"tie on x", {{{-8, -8}, {-8, -4}, {8, 8}, {-8, 8}}}, {0, 0, 2, 3}},
        {"tie on y", {{{-8, -8}, {-4, -8}, {8, 8}, {-8, 8}}}, {0, 1, 2, 3}},
        {"tie on both", {{{-8, -8}, {-8, -8}, {8, 8}, {8, 8}}}, {1, 1, 3, 1}},
        {"one point four times", {{{3, 3}, {3, 3}, {3, 3}, {3, 3}}}, {3, 3, 3, 3}},
        {"negative extremes", {{{-32768, 32767}, {32767, -32768}, {0, 0}, {-1, -1}}}, {0, 1, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(reference(c.p), c.expected);
        place(c.p);
        bind(0);
        EXPECT_EQ(corners(), c.expected);
    }
}

TEST_F(HudQuadTest, BindingWritesTheQuadAndPointsThePartAtIt) {
    place({{{-8, -8}, {8, -8}, {8, 8}, {-8, 8}}});
    for (const std::uint32_t translucent : {0u, 1u, 0x100u}) {
        SCOPED_TRACE(translucent);
        write_u32(part + ModelMesh::flags, 0x00000F0F);
        bind(translucent);
        // Only the low byte of a2 counts.
        const bool t = (translucent & 0xFF) != 0;
        EXPECT_EQ(read_u32(quad + HudQuad::flags), t ? 0x18Eu : 0x18Cu);
        EXPECT_EQ(read_u32(quad + HudQuad::layout), 0x0A0C9005u);
        EXPECT_EQ(read_u32(quad + HudQuad::material), 0u);
        EXPECT_EQ(read_u32(part + ModelMesh::flags), 0x00020F07u);
        EXPECT_EQ(read_u32(group + PrimitiveGroup::first), quad + HudQuad::primitive);
        const std::uint16_t st[8] = {0, 0, 0x1000, 0, 0x1000, 0x1000, 0, 0x1000};
        for (std::uint32_t k = 0; k < 8; ++k) EXPECT_EQ(read_u16(quad + HudQuad::coordinates + 2 * k), st[k]) << k;
        // The bytes before the primitive belong to the quad's owner.
        EXPECT_EQ(read_u32(quad), 0xDEADBEEFu);
        EXPECT_EQ(read_u32(quad + 0x1C), 0xDEADBEEFu);
    }
    // The layout word places the lists where the quad keeps them.
    EXPECT_EQ(HudQuad::primitive + MeshPrimitive::index_list(HudQuad::layout_word), HudQuad::corners);
    EXPECT_EQ(HudQuad::primitive + MeshPrimitive::colour_list(HudQuad::layout_word), HudQuad::colour);
    EXPECT_EQ(HudQuad::primitive + MeshPrimitive::coordinate_list(HudQuad::layout_word), HudQuad::coordinates);
}

TEST_F(HudQuadTest, HidingKeepsPictureAndColourAndALaterHandleShowsAgain) {
    write_u32(quad + HudQuad::flags, 0x18C);
    const std::uint8_t rgba[] = {0x11, 0x22, 0x33, 0x44, 0x55};
    write_bytes(colours, rgba, sizeof rgba);
    // From an unaligned pointer.
    set_args({quad, 0x0007, colours + 1});
    call(ovl0_func_800B58EC);
    EXPECT_EQ(read_u32(quad + HudQuad::flags), 0x08Cu);
    EXPECT_EQ(read_u32(quad + HudQuad::material), 0x00070000u);
    EXPECT_EQ(read_u32(quad + HudQuad::colour), 0x22334455u);

    // The colour pointer of a hide is never read.
    set_args({quad, 0xFFFF, 0});
    call(ovl0_func_800B58EC);
    EXPECT_EQ(read_u32(quad + HudQuad::flags), 0x18Cu);
    EXPECT_EQ(read_u32(quad + HudQuad::material), 0x00070000u);
    EXPECT_EQ(read_u32(quad + HudQuad::colour), 0x22334455u);

    set_args({quad, 0x1FFFE, colours});  // only the low half is the handle
    call(ovl0_func_800B58EC);
    EXPECT_EQ(read_u32(quad + HudQuad::flags), 0x08Cu);
    EXPECT_EQ(read_u32(quad + HudQuad::material), 0xFFFE0000u);
    EXPECT_EQ(read_u32(quad + HudQuad::colour), 0x11223344u);
}

TEST_F(HudQuadTest, APartOutsideRdramStopsNamingTheRoutine) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto stops = [&] {
        vantor::testing::send_stdout_to_stderr();
        bind(0);
    };
    write_u32(entry, 0x80900000);
    EXPECT_EXIT(stops(), testing::ExitedWithCode(1), "ovl0_func_800B1540: record outside RDRAM at 0x80900000");
    write_u32(entry, part);
    write_u32(part + ModelMesh::vertices, 0x81000000);
    EXPECT_EXIT(stops(), testing::ExitedWithCode(1), "ovl0_func_800B1540: record outside RDRAM at 0x81000000");
}

}  // namespace
