// The character wheel over the real heap, planted fonts and the SDK's
// trigonometry: the record the build leaves, both meshes' quads, and every
// character's vertices and normal against the placement's formulas in
// double precision.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "aesk_testing/translated/math_game_data.h"
#include "heap/heap.h"
#include "main_menu/main_menu.h"
#include "menu_text/menu_text.h"
#include "main_menu/tests/wheel_record_image.h"
#include "menu_text/tests/menu_text_fixture.h"
#include "records/main_menu.h"
#include "records/model_mesh.h"

namespace {

using namespace translated::records;
using C = CharacterWheel;

constexpr std::uint32_t codes_at = 0x80570000u;
constexpr std::uint8_t front_top[4] = {1, 2, 3, 4}, front_bottom[4] = {5, 6, 7, 8}, back[4] = {9, 10, 11, 12};
// Planted placement constants: a full turn over the 29 characters from a
// quarter turn back.
constexpr float spacing = 6.2831855f, divisor = 29.0f, phase = 1.5707964f, up = 1.25f, width_divisor = 24.0f,
                row_offset = -0.5f, row_scale = 0.25f, reset_angle = 0.375f;
// A code the fonts lack: glyph 0xFFFF, width 0.
constexpr char missing = 'Z';

class WheelTest : public menu_text_test::MenuTextTest {
protected:
    void SetUp() override {
        MenuTextTest::SetUp();
        translated::testing::plant_trig_game_data(rdram);
        using translated::testing::float_datum;
        translated::testing::plant(
            rdram, {float_datum(C::spacing, spacing, "a full turn"), float_datum(C::divisor, divisor, "29 characters"),
                    float_datum(C::phase, phase, "a quarter turn"), float_datum(C::up, up, "distinct"),
                    float_datum(C::width_divisor, width_divisor, "distinct"),
                    float_datum(C::row_offset, row_offset, "distinct"), float_datum(C::row_scale, row_scale, "distinct"),
                    float_datum(MainMenuImageData::wheel_angle, reset_angle, "distinct")});
        for (std::uint32_t b = 0; b < 4; ++b) {
            write_u8(C::front_top + b, front_top[b]);
            write_u8(C::front_bottom + b, front_bottom[b]);
            write_u8(C::back_colour + b, back[b]);
        }
        for (std::uint32_t i = 0; i < C::characters; ++i)
            write_u8(codes_at + i, i == 7 ? missing : static_cast<std::uint8_t>(proportional_codes[i % 8]));
        write_u32(C::codes, codes_at);
    }
    void TearDown() override {
        for (std::uint32_t w : built_) call_v0(func_8000227C, {w});
        MenuTextTest::TearDown();
    }
    // A wheel freed when the test ends.
    std::uint32_t build() {
        const std::uint32_t w = call_v0(ovl1_func_800B4514, {});
        if (w != 0) built_.push_back(w);
        return w;
    }
    std::vector<std::uint32_t> built_;
    std::uint32_t code(std::uint32_t i) { return read_u8(codes_at + i); }

    // Character i's vertices and normal at scale s, from the formulas in double
    // precision; the SDK's single-precision sine and cosine are good to a few
    // millionths.
    void expect_placed(std::uint32_t w, std::uint32_t i, double s, double width) {
        SCOPED_TRACE(testing::Message() << "character " << i << " scale " << s);
        const double theta = i * static_cast<double>(spacing) / divisor - phase;
        const double px = 2 * std::cos(theta), pz = 2 * std::sin(theta);
        const double len = std::hypot(px, pz);
        const double sx = -(pz / len) * up * width / width_divisor, sz = (px / len) * up * width / width_divisor;
        for (std::uint32_t r = 0; r < 2; ++r) {
            for (std::uint32_t k = 0; k < 2; ++k) {
                const std::uint32_t v = w + C::vertices + (4 * i + 2 * r + k) * C::vector_size;
                const double sign = k == 0 ? -1 : 1;
                EXPECT_NEAR(read_float(v), px + sign * sx * s, 1e-5) << r << k;
                EXPECT_NEAR(read_float(v + 4), (r + row_offset) * row_scale * s, 1e-5) << r << k;
                EXPECT_NEAR(read_float(v + 8), pz + sign * sz * s, 1e-5) << r << k;
            }
        }
        const std::uint32_t n = w + C::normals + i * C::vector_size;
        EXPECT_NEAR(read_float(n), -px / len, 1e-5);
        EXPECT_EQ(read_float(n + 4), 0.0f);
        EXPECT_NEAR(read_float(n + 8), -pz / len, 1e-5);
    }
};

TEST_F(WheelTest, TheBuildLeavesTheTwoNodesMeshesAndHeadersOfTheModel) {
    const std::uint32_t w = build();
    ASSERT_NE(w, 0u);
    EXPECT_EQ(read_u32(w + C::node_a + ModelNode::meshes), w + C::mesh_a);
    EXPECT_EQ(read_u32(w + C::node_b + ModelNode::meshes), w + C::mesh_b);
    for (std::uint32_t node : {C::node_a, C::node_b}) {
        for (std::uint32_t e = 0; e < 12; ++e)
            EXPECT_EQ(read_float(w + node + ModelNode::matrix + 4 * e), e % 4 == 0 ? 1.0f : 0.0f) << e;
        EXPECT_EQ(read_u32(w + node + ModelNode::next), 0u);
    }
    struct Mesh {
        std::uint32_t mesh, flags, group, quads;
    };
    for (const Mesh& m : {Mesh{C::mesh_a, C::mesh_a_flags | C::placed, C::group_a, C::quads_a},
                          Mesh{C::mesh_b, C::mesh_b_flags, C::group_b, C::quads_b}}) {
        EXPECT_EQ(read_u32(w + m.mesh + ModelMesh::flags), m.flags);
        EXPECT_EQ(read_u32(w + m.mesh + ModelMesh::vertex_count), 116u);
        EXPECT_EQ(read_u32(w + m.mesh + ModelMesh::word_18), 29u);
        EXPECT_EQ(read_u32(w + m.mesh + ModelMesh::geometry), w + m.group);
        EXPECT_EQ(read_u32(w + m.mesh + ModelMesh::vertices), w + C::vertices);
        EXPECT_EQ(read_u32(w + m.mesh + ModelMesh::normals), w + C::normals);
        EXPECT_EQ(read_u32(w + m.group + PrimitiveGroup::first), w + m.quads);
        EXPECT_EQ(read_u32(w + m.group + PrimitiveGroup::count), 29u);
    }
    // The reset the build ends with.
    EXPECT_EQ(read_float(w + C::speed), 0.0f);
    EXPECT_EQ(read_float(w + C::angle), reset_angle);
    EXPECT_EQ(read_float(w + C::height), 0.65f);
    EXPECT_EQ(read_float(w + C::tilt), -14.0f);
    EXPECT_EQ(read_float(w + C::pulse), 0.0f);
    EXPECT_EQ(read_u8(w + C::selected), 0u);
}

TEST_F(WheelTest, TheModelPartOfTheRecordIsTheTablesImage) {
    const std::uint32_t w = build();
    ASSERT_NE(w, 0u);
    std::vector<std::uint8_t> got(sizeof wheel_record_image);
    for (std::uint32_t i = 0; i < got.size(); ++i) got[i] = read_u8(w + i);
    auto put = [&](std::uint32_t at, std::uint32_t word) {
        for (int b = 0; b < 4; ++b) got[at + b] = static_cast<std::uint8_t>(word >> (24 - 8 * b));
    };
    for (std::uint32_t p : wheel_record_pointers) put(p, read_u32(w + p) - w);
    for (std::uint32_t i = 0; i < C::characters; ++i) {
        const std::uint32_t glyph = run(func_80079D9C, {C::font_group, code(i)}) & 0xFFFF;
        for (std::uint32_t quads : {C::quads_a, C::quads_b}) {
            const std::uint32_t at = quads + i * C::quad_size + MeshPrimitive::material;
            EXPECT_EQ(read_u32(w + at), glyph << 16) << i;
            put(at, 0);
        }
    }
    EXPECT_EQ(got, std::vector<std::uint8_t>(wheel_record_image, wheel_record_image + sizeof wheel_record_image));
}

TEST_F(WheelTest, EachCharacterHasAFrontAndABackQuadWithItsGlyph) {
    const std::uint32_t w = build();
    ASSERT_NE(w, 0u);
    const std::uint32_t L = C::quad_layout;
    struct Side {
        std::uint32_t quads, order[4], st[4][2];
        const std::uint8_t* colours[4];
    };
    const Side sides[2] = {{C::quads_a, {0, 2, 3, 1}, {{0, 0}, {0, 4096}, {4096, 4096}, {4096, 0}}, {front_top, front_bottom, front_bottom, front_top}},
                           {C::quads_b, {0, 1, 3, 2}, {{0, 0}, {4096, 0}, {4096, 4096}, {0, 4096}}, {back, back, back, back}}};
    for (std::uint32_t i = 0; i < C::characters; ++i) {
        const std::uint32_t glyph = run(func_80079D9C, {C::font_group, code(i)}) & 0xFFFF;
        if (i == 7) EXPECT_EQ(glyph, 0xFFFFu);
        for (const Side& side : sides) {
            SCOPED_TRACE(testing::Message() << "character " << i << (side.quads == C::quads_a ? " front" : " back"));
            const std::uint32_t q = w + side.quads + i * C::quad_size;
            EXPECT_EQ(read_u32(q + MeshPrimitive::flags), 94u);
            EXPECT_EQ(read_u32(q + MeshPrimitive::layout), 0x0E0C9345u);
            EXPECT_EQ(read_u32(q + MeshPrimitive::material), glyph << 16);
            EXPECT_EQ(read_u16(q + C::number), i);
            for (std::uint32_t slot = 0; slot < 4; ++slot) {
                EXPECT_EQ(read_u16(q + MeshPrimitive::index_list(L) + 2 * slot), 4 * i + side.order[slot]);
                EXPECT_EQ(read_u16(q + MeshPrimitive::coordinate_list(L) + 4 * slot), side.st[slot][0]);
                EXPECT_EQ(read_u16(q + MeshPrimitive::coordinate_list(L) + 4 * slot + 2), side.st[slot][1]);
                for (std::uint32_t b = 0; b < 4; ++b)
                    EXPECT_EQ(read_u8(q + MeshPrimitive::colour_list(L) + 4 * slot + b), side.colours[slot][b]);
            }
        }
    }
}

TEST_F(WheelTest, TheBuildPlacesEveryCharacterOnTheRingFacingOutwards) {
    const std::uint32_t w = build();
    ASSERT_NE(w, 0u);
    for (std::uint32_t i = 0; i < C::characters; ++i)
        expect_placed(w, i, 1.0, static_cast<double>(run(func_80079E58, {C::font_group, code(i)})));
}

TEST_F(WheelTest, APlacementAtAnotherScaleMovesOnlyThatCharacter) {
    const std::uint32_t w = build();
    ASSERT_NE(w, 0u);
    write_u32(w + C::mesh_a + ModelMesh::flags, 0);
    std::vector<std::uint32_t> before(C::characters * 4 * 3);
    for (std::uint32_t k = 0; k < before.size(); ++k) before[k] = read_u32(w + C::vertices + 4 * k);
    // Only the low byte of the index counts.
    call_v0(ovl1_func_800B47D4, {w, 0x300 + 12, std::bit_cast<std::uint32_t>(1.75f)});
    expect_placed(w, 12, 1.75, static_cast<double>(run(func_80079E58, {C::font_group, code(12)})));
    EXPECT_EQ(read_u32(w + C::mesh_a + ModelMesh::flags), C::placed);
    for (std::uint32_t k = 0; k < before.size(); ++k)
        if (k / 12 != 12) ASSERT_EQ(read_u32(w + C::vertices + 4 * k), before[k]) << k;
}

TEST_F(WheelTest, ACodeTheFontLacksStillPlacesAQuadOfNoWidth) {
    const std::uint32_t w = build();
    ASSERT_NE(w, 0u);
    EXPECT_EQ(run(func_80079E58, {C::font_group, static_cast<std::uint32_t>(missing)}), 0u);
    const std::uint32_t v = w + C::vertices + 4 * 7 * C::vector_size;
    EXPECT_EQ(read_float(v), read_float(v + C::vector_size));
    EXPECT_EQ(read_float(v + 8), read_float(v + C::vector_size + 8));
}

struct WheelStop {
    const char* name;
    std::uint32_t index, codes;
    const char* message;
};
void PrintTo(const WheelStop& c, std::ostream* os) { *os << c.name; }

class WheelStops : public WheelTest, public ::testing::WithParamInterface<WheelStop> {};

TEST_P(WheelStops, WithOneLineNamingTheRoutine) {
    const WheelStop& c = GetParam();
    const std::uint32_t w = build();
    ASSERT_NE(w, 0u);
    EXPECT_EXIT(
        {
            vantor::testing::send_stdout_to_stderr();
            write_u32(C::codes, c.codes);
            call_v0(ovl1_func_800B47D4, {w, c.index, std::bit_cast<std::uint32_t>(1.0f)});
        },
        ::testing::ExitedWithCode(1), c.message);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WheelStops,
    ::testing::Values(WheelStop{"TheTwentyNinthCharacter", 29, codes_at, "ovl1_func_800B47D4: a character beyond the wheel's 29"},
                      WheelStop{"NoSelection", 255, codes_at, "ovl1_func_800B47D4: a character beyond the wheel's 29"},
                      WheelStop{"CodesOutside", 3, 0x00001000u, "ovl1_func_800B47D4: record outside RDRAM at 0x00001000"}),
    [](const ::testing::TestParamInfo<WheelStop>& i) { return std::string(i.param.name); });

}  // namespace
