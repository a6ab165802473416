// The character wheel over the real heap, planted fonts and the SDK's
// trigonometry: the record the build leaves, both meshes' quads, and every
// character's vertices and normal against the placement's formulas in
// double precision.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "aesk_testing/mips_reference.h"
#include "aesk_testing/program_folder.h"
#include "aesk_testing/translated/call_recorder.h"
#include "aesk_testing/translated/math_game_data.h"
#include "heap/heap.h"
#include "main_menu/main_menu.h"
#include "main_menu/main_menu_screen.h"
#include "main_menu/tests/float_distance.h"
#include "math/math.h"
#include "menu_text/menu_text.h"
#include "main_menu/tests/mips/alpha_reference_cases.h"
#include "main_menu/tests/mips/wheel_reference_cases.h"
#include "main_menu/tests/wheel_record_image.h"
#include "menu_text/tests/menu_text_fixture.h"
#include "records/controller.h"
#include "records/frontend.h"
#include "records/game_progress.h"
#include "records/main_menu.h"
#include "records/math_constants.h"
#include "records/math_records.h"
#include "records/menu_support.h"
#include "records/model_mesh.h"
#include "records/pictures.h"
#include "records/save_data.h"

namespace {

using namespace translated::records;
using C = CharacterWheel;

// Guest address of the planted code table, one byte per character; C::codes is pointed here during
// SetUp, and the stop cases repoint it to make the read fail.
constexpr std::uint32_t codes_at = 0x80570000u;
// All twelve colour bytes differ, so a swapped channel, corner or side shows up as a wrong value
// instead of passing by coincidence.
constexpr std::uint8_t front_top[4] = {1, 2, 3, 4}, front_bottom[4] = {5, 6, 7, 8}, back[4] = {9, 10, 11, 12};
// Planted placement constants: a full turn over the 29 characters from a
// quarter turn back.
constexpr float spacing = 6.2831855f, divisor = 29.0f, phase = 1.5707964f, up = 1.25f, width_divisor = 24.0f,
                row_offset = -0.5f, row_scale = 0.25f, reset_angle = 0.375f;
// A code the fonts lack: glyph 0xFFFF, width 0.
constexpr char missing = 'Z';

// Fixture that plants what the wheel's build reads and frees the wheels a test makes. SetUp does
// not build one itself, so a derived fixture or a test can plant more constants first.
class WheelTest : public menu_text_test::MenuTextTest {
protected:
    // The order matters: the base fixture comes first, then the stock trigonometry data, then the
    // values that replace part of it. Constants that the build reads must be in memory before
    // build() is called.
    void SetUp() override {
        MenuTextTest::SetUp();
        translated::testing::plant_trig_game_data(rdram);
        // The sine's series fitted over the quarter turn (the MIPS
        // reference's) in place of the plain Taylor terms: the game's sine
        // and cosine are then as good as a float holds them.
        std::vector<translated::testing::GameDatum> series;
        // Sine and cosine keep separate constant records, so both receive the same four series
        // terms; changing one alone would leave the two disagreeing about the same angle.
        for (const auto* k : {&cosine_constants, &sine_constants}) {
            series.push_back(translated::testing::double_datum(k->p1, SERIES_P1, "the fitted series"));
            series.push_back(translated::testing::double_datum(k->p2, SERIES_P2, "the fitted series"));
            series.push_back(translated::testing::double_datum(k->p3, SERIES_P3, "the fitted series"));
            series.push_back(translated::testing::double_datum(k->p4, SERIES_P4, "the fitted series"));
        }
        // This must follow plant_trig_game_data, which writes the plain terms at the same
        // addresses; in the other order the fitted ones would be overwritten and the tight
        // tolerances in expect_placed would no longer be justified.
        translated::testing::plant(rdram, series);
        using translated::testing::float_datum;
        // Values marked "distinct" differ from one another, so a formula that reads the wrong
        // constant gives a visibly different result. wheel_angle is what the reset copies into the
        // record, checked by the build test.
        translated::testing::plant(
            rdram, {float_datum(C::spacing, spacing, "a full turn"), float_datum(C::divisor, divisor, "29 characters"),
                    float_datum(C::phase, phase, "a quarter turn"), float_datum(C::up, up, "distinct"),
                    float_datum(C::width_divisor, width_divisor, "distinct"),
                    float_datum(C::row_offset, row_offset, "distinct"), float_datum(C::row_scale, row_scale, "distinct"),
                    float_datum(MainMenuImageData::wheel_angle, reset_angle, "distinct")});
        // Colours are four single bytes each, written one at a time so their order in guest memory
        // is the order of the arrays.
        for (std::uint32_t b = 0; b < 4; ++b) {
            write_u8(C::front_top + b, front_top[b]);
            write_u8(C::front_bottom + b, front_bottom[b]);
            write_u8(C::back_colour + b, back[b]);
        }
        // The 29 codes cycle through eight proportional ones: character 8 reuses entry 0 and
        // character 15 entry 7. Character 7 alone gets the code without a glyph, so each test that
        // walks the ring also covers a zero-width character.
        for (std::uint32_t i = 0; i < C::characters; ++i)
            write_u8(codes_at + i, i == 7 ? missing : static_cast<std::uint8_t>(proportional_codes[i % 8]));
        // The game reaches the table through this pointer, so a test can redirect it without
        // moving the codes.
        write_u32(C::codes, codes_at);
    }
    // The wheels go back to the heap before the base fixture's own teardown runs, while the memory
    // they live in is still set up.
    void TearDown() override {
        for (std::uint32_t w : built_) call_v0(func_8000227C, {w});
        MenuTextTest::TearDown();
    }
    // A wheel freed when the test ends.
    std::uint32_t build() {
        // A zero result means no record was made; it is not remembered, so TearDown has no null to
        // free. The caller still gets the zero and has to check it before using any offset from
        // it.
        const std::uint32_t w = call_v0(ovl1_func_800B4514, {});
        if (w != 0) built_.push_back(w);
        return w;
    }
    // Guest addresses of the wheels that TearDown has to free, in the order they were built.
    std::vector<std::uint32_t> built_;
    std::uint32_t code(std::uint32_t i) { return read_u8(codes_at + i); }

    // Character i's vertices and normal at scale s, from the formulas in double
    // precision, within the float rounding of the angle and the products.
    void expect_placed(std::uint32_t w, std::uint32_t i, double s, double width) {
        // The helper runs in loops over the ring, so a failure has to name the character and scale
        // it came from.
        SCOPED_TRACE(testing::Message() << "character " << i << " scale " << s);
        // Character 0 sits at theta = -pi/2, that is at x = 0, z = -2 on a ring of radius 2. Each
        // further character adds 2*pi/29, about 0.217 radians, so the 29 fill one turn without the
        // last meeting the first.
        const double theta = i * static_cast<double>(spacing) / divisor - phase;
        const double px = 2 * std::cos(theta), pz = 2 * std::sin(theta);
        const double len = std::hypot(px, pz);
        // (-pz, px) / len is the unit tangent, at right angles to the radius, so the quad lies
        // along the ring. For character 0 the tangent is (1, 0), and a glyph of width 24 would
        // reach 1.25 to either side of its centre.
        const double sx = -(pz / len) * up * width / width_divisor, sz = (px / len) * up * width / width_divisor;
        // Row r picks the height and k the side: vertex 4*i + 2*r + k. With the planted offset and
        // scale, row 0 is at (0 - 0.5) * 0.25 = -0.125 and row 1 at +0.125, both times the scale.
        // The scale widens the quad too, but its centre stays on the ring.
        for (std::uint32_t r = 0; r < 2; ++r) {
            for (std::uint32_t k = 0; k < 2; ++k) {
                const std::uint32_t v = w + C::vertices + (4 * i + 2 * r + k) * C::vector_size;
                const double sign = k == 0 ? -1 : 1;
                EXPECT_NEAR(read_float(v), px + sign * sx * s, 2e-6) << r << k;
                EXPECT_NEAR(read_float(v + 4), (r + row_offset) * row_scale * s, 2e-6) << r << k;
                EXPECT_NEAR(read_float(v + 8), pz + sign * sz * s, 2e-6) << r << k;
            }
        }
        // There is one normal per character, not per vertex: the unit radius with its sign turned.
        // The scale does not enter it, so it must be the same after a pulse. Its y is compared
        // exactly since no rounding is involved there.
        const std::uint32_t n = w + C::normals + i * C::vector_size;
        EXPECT_NEAR(read_float(n), -px / len, 1e-6);
        EXPECT_EQ(read_float(n + 4), 0.0f);
        EXPECT_NEAR(read_float(n + 8), -pz / len, 1e-6);
    }
};

// Pointers inside the record are checked as the record's address plus an offset, since the heap
// decides where the wheel lands.
TEST_F(WheelTest, TheBuildLeavesTheTwoNodesMeshesAndHeadersOfTheModel) {
    const std::uint32_t w = build();
    ASSERT_NE(w, 0u);
    EXPECT_EQ(read_u32(w + C::node_a + ModelNode::meshes), w + C::mesh_a);
    EXPECT_EQ(read_u32(w + C::node_b + ModelNode::meshes), w + C::mesh_b);
    // Both nodes start with an identity matrix: of the twelve floats, 0, 4 and 8 are the diagonal,
    // and 9 to 11 are the translation, which is zero. The next link is null because the nodes are
    // not chained until a frame draws them.
    for (std::uint32_t node : {C::node_a, C::node_b}) {
        for (std::uint32_t e = 0; e < 12; ++e)
            EXPECT_EQ(read_float(w + node + ModelNode::matrix + 4 * e), e % 4 == 0 ? 1.0f : 0.0f) << e;
        EXPECT_EQ(read_u32(w + node + ModelNode::next), 0u);
    }
    struct Mesh {
        std::uint32_t mesh, flags, group, quads;
    };
    // Mesh A carries the placed flag after the build because each placement marks that mesh; mesh
    // B keeps its table flags.
    for (const Mesh& m : {Mesh{C::mesh_a, C::mesh_a_flags | C::placed, C::group_a, C::quads_a},
                          Mesh{C::mesh_b, C::mesh_b_flags, C::group_b, C::quads_b}}) {
        EXPECT_EQ(read_u32(w + m.mesh + ModelMesh::flags), m.flags);
        // Four vertices for each of the 29 characters: 4 * 29 = 116.
        EXPECT_EQ(read_u32(w + m.mesh + ModelMesh::vertex_count), 116u);
        EXPECT_EQ(read_u32(w + m.mesh + ModelMesh::word_18), 29u);
        EXPECT_EQ(read_u32(w + m.mesh + ModelMesh::geometry), w + m.group);
        // Both meshes point at the same vertex and normal arrays, so one placement moves the front
        // and the back of a character together.
        EXPECT_EQ(read_u32(w + m.mesh + ModelMesh::vertices), w + C::vertices);
        EXPECT_EQ(read_u32(w + m.mesh + ModelMesh::normals), w + C::normals);
        EXPECT_EQ(read_u32(w + m.group + PrimitiveGroup::first), w + m.quads);
        EXPECT_EQ(read_u32(w + m.group + PrimitiveGroup::count), 29u);
    }
    // The reset the build ends with.
    EXPECT_EQ(read_float(w + C::speed), 0.0f);
    // The start angle comes from the planted constant, while the height and tilt below are
    // compared with fixed values that the test does not plant.
    EXPECT_EQ(read_float(w + C::angle), reset_angle);
    EXPECT_EQ(read_float(w + C::height), 0.65f);
    EXPECT_EQ(read_float(w + C::tilt), -14.0f);
    EXPECT_EQ(read_float(w + C::pulse), 0.0f);
    EXPECT_EQ(read_u8(w + C::selected), 0u);
}

// Compares the record's leading bytes with a stored image. Two kinds of field depend on the run
// and are normalised first: pointers, which depend on the heap address, and glyph numbers, which
// depend on the planted fonts.
TEST_F(WheelTest, TheModelPartOfTheRecordIsTheTablesImage) {
    const std::uint32_t w = build();
    ASSERT_NE(w, 0u);
    std::vector<std::uint8_t> got(sizeof wheel_record_image);
    for (std::uint32_t i = 0; i < got.size(); ++i) got[i] = read_u8(w + i);
    // Writes a word with its highest byte first, the console's byte order, which is how read_u8
    // delivered the rest of the array.
    auto put = [&](std::uint32_t at, std::uint32_t word) {
        for (int b = 0; b < 4; ++b) got[at + b] = static_cast<std::uint8_t>(word >> (24 - 8 * b));
    };
    // Each pointer becomes an offset from the record's start, so a record at any heap address
    // gives the same bytes. A pointer to outside the record would leave a wrong offset and fail
    // the comparison.
    for (std::uint32_t p : wheel_record_pointers) put(p, read_u32(w + p) - w);
    for (std::uint32_t i = 0; i < C::characters; ++i) {
        // The glyph is looked up again through the game's own font routine; the low 16 bits are
        // kept because the material word holds it in its upper half.
        const std::uint32_t glyph = run(func_80079D9C, {C::font_group, code(i)}) & 0xFFFF;
        for (std::uint32_t quads : {C::quads_a, C::quads_b}) {
            const std::uint32_t at = quads + i * C::quad_size + MeshPrimitive::material;
            EXPECT_EQ(read_u32(w + at), glyph << 16) << i;
            // The material was checked just above, so it is cleared in the copy to match the
            // image, which holds no glyphs.
            put(at, 0);
        }
    }
    EXPECT_EQ(got, std::vector<std::uint8_t>(wheel_record_image, wheel_record_image + sizeof wheel_record_image));
}

// Walks both quad arrays and checks header, corner indices, texture coordinates and colours, slot
// by slot.
TEST_F(WheelTest, EachCharacterHasAFrontAndABackQuadWithItsGlyph) {
    const std::uint32_t w = build();
    ASSERT_NE(w, 0u);
    const std::uint32_t L = C::quad_layout;
    // What one side's quads should hold: where they start in the record, the vertex each slot
    // uses, and the texture coordinate and colour of that slot.
    struct Side {
        std::uint32_t quads, order[4], st[4][2];
        const std::uint8_t* colours[4];
    };
    // The two orders are the same loop walked in opposite directions, 0-2-3-1 against 0-1-3-2,
    // which makes the sides face opposite ways over shared vertices. A vertex keeps its texture
    // coordinate on both sides: vertex 2 has (0, 4096) in slot 1 of the front and in slot 3 of the
    // back.
    const Side sides[2] = {{C::quads_a, {0, 2, 3, 1}, {{0, 0}, {0, 4096}, {4096, 4096}, {4096, 0}}, {front_top, front_bottom, front_bottom, front_top}},
                           {C::quads_b, {0, 1, 3, 2}, {{0, 0}, {4096, 0}, {4096, 4096}, {0, 4096}}, {back, back, back, back}}};
    for (std::uint32_t i = 0; i < C::characters; ++i) {
        const std::uint32_t glyph = run(func_80079D9C, {C::font_group, code(i)}) & 0xFFFF;
        // The missing code still yields a glyph number, 0xFFFF, and its quad is checked below like
        // the others, with material 0xFFFF0000.
        if (i == 7) { EXPECT_EQ(glyph, 0xFFFFu); }
        for (const Side& side : sides) {
            SCOPED_TRACE(testing::Message() << "character " << i << (side.quads == C::quads_a ? " front" : " back"));
            const std::uint32_t q = w + side.quads + i * C::quad_size;
            EXPECT_EQ(read_u32(q + MeshPrimitive::flags), 94u);
            EXPECT_EQ(read_u32(q + MeshPrimitive::layout), 0x0E0C9345u);
            EXPECT_EQ(read_u32(q + MeshPrimitive::material), glyph << 16);
            // The quad also records which character it belongs to, and its front and back carry
            // the same number.
            EXPECT_EQ(read_u16(q + C::number), i);
            for (std::uint32_t slot = 0; slot < 4; ++slot) {
                // Indices count through the whole shared vertex array, so character 2's front uses
                // 8, 10, 11 and 9.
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
    // The expected width comes from the game's font routine for that code. Character 7 reports 0,
    // so its side offsets vanish and both its columns fall on the ring point.
    for (std::uint32_t i = 0; i < C::characters; ++i)
        expect_placed(w, i, 1.0, static_cast<double>(run(func_80079E58, {C::font_group, code(i)})));
}

TEST_F(WheelTest, APlacementAtAnotherScaleMovesOnlyThatCharacter) {
    const std::uint32_t w = build();
    ASSERT_NE(w, 0u);
    // Cleared so that the placed bit read back later can only come from the call under test, not
    // from the build.
    write_u32(w + C::mesh_a + ModelMesh::flags, 0);
    // Raw words of the whole vertex array, 29 * 4 * 3 = 348, kept as bits so the later comparison
    // is exact.
    std::vector<std::uint32_t> before(C::characters * 4 * 3);
    for (std::uint32_t k = 0; k < before.size(); ++k) before[k] = read_u32(w + C::vertices + 4 * k);
    // Only the low byte of the index counts.
    call_v0(ovl1_func_800B47D4, {w, 0x300 + 12, std::bit_cast<std::uint32_t>(1.75f)});
    expect_placed(w, 12, 1.75, static_cast<double>(run(func_80079E58, {C::font_group, code(12)})));
    EXPECT_EQ(read_u32(w + C::mesh_a + ModelMesh::flags), C::placed);
    // A character owns twelve words, four vertices of three floats, so k / 12 is its index.
    // Character 12 covers words 144 to 155; a change outside that range means the placement wrote
    // into a neighbour.
    for (std::uint32_t k = 0; k < before.size(); ++k)
        if (k / 12 != 12) { ASSERT_EQ(read_u32(w + C::vertices + 4 * k), before[k]) << k; }
}

TEST_F(WheelTest, ACodeTheFontLacksStillPlacesAQuadOfNoWidth) {
    const std::uint32_t w = build();
    ASSERT_NE(w, 0u);
    EXPECT_EQ(run(func_80079E58, {C::font_group, static_cast<std::uint32_t>(missing)}), 0u);
    // Character 7's first vertex, number 28 in the array. Its partner on the other side of the
    // same row follows directly, and with no width the two must agree in x and z bit for bit, as
    // both are the centre plus or minus zero.
    const std::uint32_t v = w + C::vertices + 4 * 7 * C::vector_size;
    EXPECT_EQ(read_float(v), read_float(v + C::vector_size));
    EXPECT_EQ(read_float(v + 8), read_float(v + C::vector_size + 8));
}

// One call that must end the program: the character index, the address the codes pointer is set
// to, and the message expected.
struct WheelStop {
    const char* name;
    std::uint32_t index, codes;
    const char* message;
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name; without it the
// failure text would be a dump of the struct's bytes.
void PrintTo(const WheelStop& c, std::ostream* os) { *os << c.name; }

// Adds the parameter to the wheel fixture, so each case gets freshly planted memory and its own
// wheel.
class WheelStops : public WheelTest, public ::testing::WithParamInterface<WheelStop> {};

TEST_P(WheelStops, WithOneLineNamingTheRoutine) {
    const WheelStop& c = GetParam();
    // Built with the good code table, before the death test, so a failure to build is not mistaken
    // for the expected exit.
    const std::uint32_t w = build();
    ASSERT_NE(w, 0u);
    // The statement runs in a child process, so the spoiled codes pointer does not reach this one
    // and TearDown can still free the wheel. Death tests match their message against stderr, which
    // is why the program's stdout is sent there first.
    EXPECT_EXIT(
        {
            vantor::testing::send_stdout_to_stderr();
            write_u32(C::codes, c.codes);
            call_v0(ovl1_func_800B47D4, {w, c.index, std::bit_cast<std::uint32_t>(1.0f)});
        },
        ::testing::ExitedWithCode(1), c.message);
}

// Index 29 is the first one past the ring and 255 the largest that fits in a byte. In the third
// case the index is valid but the table is not in RDRAM, and the message gives the table's own
// address, not the address of entry 3.
INSTANTIATE_TEST_SUITE_P(
    Cases, WheelStops,
    ::testing::Values(WheelStop{"TheTwentyNinthCharacter", 29, codes_at, "ovl1_func_800B47D4: a character beyond the wheel's 29"},
                      WheelStop{"NoSelection", 255, codes_at, "ovl1_func_800B47D4: a character beyond the wheel's 29"},
                      WheelStop{"CodesOutside", 3, 0x00001000u, "ovl1_func_800B47D4: record outside RDRAM at 0x00001000"}),
    [](const ::testing::TestParamInfo<WheelStop>& i) { return std::string(i.param.name); });

}  // namespace

namespace {

using translated::testing::CallRecorder;

// Guest address of a planted view; its first word heads the list of nodes to draw, so a zero there
// after a frame means that nothing was linked.
constexpr std::uint32_t view_at = 0x80578000u;

// The frame with planted constants that read plainly: one unit of angle per
// character, a turn of 29, coasting halves the speed, and the character
// under the pointer is the whole part of the angle.
class WheelFrameTest : public WheelTest {
protected:
    // The frame constants are added on top of the wheel's, then one wheel is built for the test. A
    // test may still replace a constant afterwards, as the frame reads them when it runs.
    void SetUp() override {
        WheelTest::SetUp();
        using translated::testing::double_datum;
        using translated::testing::float_datum;
        // The swings are zero, which removes the sine terms and leaves each light colour at 0.75,
        // the range at 6 and the pulse at its base; the tests can then expect plain numbers
        // whatever the time. One unit of angle is one character, with centres at the halves:
        // character 3 is centred at 3.5.
        translated::testing::plant(
            rdram,
            {double_datum(C::back_drag, 0.5, "halves"), double_datum(C::back_drag_divisor, 1.0, "halves"),
             float_datum(C::back_least, -0.01f, "slowest backwards"), double_datum(C::ahead_drag, 0.5, "halves"),
             double_datum(C::ahead_drag_divisor, 1.0, "halves"), float_datum(C::ahead_least, 0.01f, "slowest"),
             float_datum(C::step, 1.0f, "a character"), float_datum(C::step_offset, 0.5f, "its centre"),
             double_datum(C::snap_speed, 0.1, "slow enough"), float_datum(C::snap_below, 0.25f, "distinct"),
             float_datum(C::snap_above, 0.125f, "distinct"), float_datum(C::wrap_add, 29.0f, "a turn"),
             float_datum(C::turn, 29.0f, "a turn"), float_datum(C::shown_above, 0.0f, "shown"),
             float_datum(C::draw_scale, 2.0f, "distinct"), float_datum(C::time_divisor, 1.0f, "plain"),
             float_datum(C::light_rate, 1.0f, "plain"), float_datum(C::full, 1.0f, "fully shown"),
             float_datum(C::fade_turn, 3.0f, "distinct"), float_datum(C::fade_depth, 4.0f, "distinct"),
             float_datum(C::depth, -10.0f, "distinct"), float_datum(C::light_z, 5.0f, "distinct"),
             float_datum(C::red_swing, 0.0f, "steady"), float_datum(C::green_swing, 0.0f, "steady"),
             float_datum(C::blue_swing, 0.0f, "steady"), float_datum(C::colour_base, 0.75f, "distinct"),
             float_datum(C::range_rate, 1.0f, "plain"), float_datum(C::range_swing, 0.0f, "steady"),
             float_datum(C::range_base, 6.0f, "distinct"), float_datum(C::alpha_scale, 200.0f, "distinct"),
             float_datum(C::select_offset, 0.0f, "none"), float_datum(C::select_offset2, 0.0f, "none"),
             float_datum(C::select_turn, 29.0f, "a turn"), float_datum(C::select_count, 29.0f, "characters"),
             float_datum(C::select_round, 0.0f, "whole part"), float_datum(C::pulse_rate, 1.0f, "plain"),
             float_datum(C::pulse_swing, 0.0f, "steady"), float_datum(C::pulse_base, 1.0f, "plain"),
             float_datum(C::pulse_least, 0.5f, "distinct"), float_datum(C::still_scale, 0.75f, "distinct")});
        // An empty view: a node address found in its first word later must have been put there by
        // the frame.
        write_u32(view_at, 0);
        write_u32(view_at + 4, 0);
        wheel = build();
        ASSERT_NE(wheel, 0u);
    }
    // Runs one frame of the wheel and returns the selected index. v is how far the wheel is shown,
    // from 0 for hidden to 1 for fully, and dt the frame time. The default sub-state is 7, the one
    // the name entry uses.
    std::uint32_t frame(float v, float dt, bool pulsing = false, std::uint32_t sub_state = 7) {
        // In this calling convention a float that follows integer arguments travels in an integer
        // register, so v goes over as its bits; arguments from the fifth on go on the stack,
        // numbered from 0 here.
        set_args({view_at, wheel, 0, std::bit_cast<std::uint32_t>(v)});
        set_stack_arg(0, std::bit_cast<std::uint32_t>(dt));
        set_stack_arg(1, 0);  // input off: the controller is never read
        set_stack_arg(2, sub_state);
        set_stack_arg(3, pulsing ? 1 : 0);
        call_game(ovl1_func_800B49E0);
        return v0();
    }
    // Writes the motion state directly. The selection and the vertices do not follow until the
    // next frame.
    void set(float speed, float angle) {
        write_float(wheel + C::speed, speed);
        write_float(wheel + C::angle, angle);
    }
    // y of character i's top vertices: row 1 at scale s.
    float top(std::uint32_t i) { return read_float(wheel + C::vertices + (4 * i + 2) * C::vector_size + 4); }
    // The wheel that SetUp built. It is also in built_, so the base fixture frees it and a test
    // must not.
    std::uint32_t wheel = 0;
};

// One frame of free turning: the speed, angle and frame time going in, and the speed and angle
// expected after it.
struct Coast {
    float speed, angle, dt, want_speed, want_angle;
    const char* why;
};

// The speed is halved first and the angle then moves by the new speed times dt: 0.4 becomes 0.2,
// and 3.3 becomes 3.5. A drag that would fall below 0.01 is held there, so 0.015 gives 0.01 and,
// over dt = 2, moves 3.9 to 3.92.
TEST_F(WheelFrameTest, CoastingSnappingAndTheWrap) {
    const Coast cases[] = {
        {0.0f, 3.3f, 1.0f, 0.0f, 3.3f, "still: no coasting, no snap, off the centre"},
        {0.4f, 3.3f, 1.0f, 0.2f, 3.5f, "halved, too fast to snap"},
        {0.1f, 3.3f, 1.0f, 0.0f, 3.5f, "slow and near below the centre: snapped"},
        {0.1f, 3.7f, 1.0f, 0.05f, 3.75f, "slow but not near enough above it"},
        {-0.1f, 3.6f, 1.0f, 0.0f, 3.5f, "backwards, near above: snapped"},
        {0.015f, 3.9f, 2.0f, 0.01f, 3.92f, "held at the slowest"},
        {-0.015f, 3.9f, 2.0f, -0.01f, 3.88f, "held at the slowest backwards"},
        {1.0f, 28.9f, 1.0f, 0.5f, 0.4f, "past a turn"},
        {-1.0f, 0.2f, 1.0f, -0.5f, 28.7f, "below zero"},
    };
    // Snapping needs a slow wheel close to a centre. From 0.1 at 3.3 the wheel reaches 3.35 at
    // speed 0.05, which is 0.15 below 3.5 and within 0.25, so it stops at 3.5. From 3.7 it reaches
    // 3.75, which is 0.25 above and beyond the 0.125 allowed, so it keeps turning.
    for (const Coast& c : cases) {
        SCOPED_TRACE(c.why);
        set(c.speed, c.angle);
        frame(0.0f, c.dt);
        EXPECT_NEAR(read_float(wheel + C::speed), c.want_speed, 1e-6);
        EXPECT_NEAR(read_float(wheel + C::angle), c.want_angle, 1e-5);
        // The range is half open because the whole part of the angle picks the character: an angle
        // of exactly 29 would name one past the ring. Hence 29.4 comes back as 0.4 and -0.3 as
        // 28.7.
        const float a = read_float(wheel + C::angle);
        EXPECT_TRUE(a >= 0.0f && a < 29.0f) << a;
    }
}

TEST_F(WheelFrameTest, HiddenFramesSelectWithoutAClick) {
    // The recorder notes calls while its trace is on; the absence of a sound can be tested only
    // over frames run inside the trace.
    CallRecorder recorder(rdram, ctx);
    recorder.trace(true);
    for (float angle : {4.5f, 9.5f, 4.5f}) {
        set(0.0f, angle);
        // With these constants the selection is the whole part of the angle, so 4.5 gives 4. Going
        // 4, 9, 4 makes each of the three frames a change, the first one from the 0 left by the
        // reset.
        EXPECT_EQ(frame(0.0f, 0.25f), static_cast<std::uint32_t>(angle));
        EXPECT_EQ(read_u8(wheel + C::selected), static_cast<std::uint32_t>(angle));
        // A change sets the pulse time back to 0 and the same frame then adds dt. Without the
        // reset the second frame would read 0.5.
        EXPECT_EQ(read_float(wheel + C::pulse), 0.25f) << "reset, then one frame";
    }
    recorder.trace(false);
    EXPECT_TRUE(recorder.named({"func_8008DB88"}).empty());
    EXPECT_EQ(read_u32(view_at), 0u) << "nothing drawn";
}

TEST_F(WheelFrameTest, ShownAChangeClicksOnceAndTheOldCharacterGoesBackToScaleOne) {
    set(0.0f, 4.5f);
    // Brings the selection from 0 to 4 before recording starts, so the click of that change is not
    // counted below.
    frame(1.0f, 0.25f);
    EXPECT_NEAR(top(4), (1 + row_offset) * row_scale * 0.75f, 1e-6) << "the still scale";
    CallRecorder recorder(rdram, ctx);
    recorder.trace(true);
    set(0.0f, 9.5f);  // several characters passed in one frame: one click
    EXPECT_EQ(frame(1.0f, 0.25f, true), 9u);
    recorder.trace(false);
    // Sounds are found by the routine that plays them; its first three arguments are the sound,
    // the volume and the pan.
    const auto sounds = recorder.named({"func_8008DB88"});
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_EQ(sounds[0].a[0], C::click);
    EXPECT_EQ(sounds[0].a[1], C::click_volume);
    EXPECT_EQ(sounds[0].a[2], FrontendSound::pan);
    // The frame has to place two characters on a change: the old one again at scale 1, giving (1 -
    // 0.5) * 0.25 = 0.125, and the new one at its pulse. Without the first, character 4 would stay
    // at the still scale of 0.75.
    EXPECT_NEAR(top(4), (1 + row_offset) * row_scale, 1e-6);
    // Pulse at time 0: (1 + 0) * v + 0.5.
    EXPECT_NEAR(top(9), (1 + row_offset) * row_scale * 1.5f, 1e-6);
    EXPECT_EQ(read_float(wheel + C::pulse), 0.25f);
    recorder.trace(true);
    frame(1.0f, 0.25f, true);
    recorder.trace(false);
    // The recorder keeps what it noted before the trace was switched off, so the count staying at
    // 1 means this second frame added no sound.
    EXPECT_EQ(recorder.named({"func_8008DB88"}).size(), 1u) << "no click without a change";
}

// Checks what a half-shown frame leaves behind for the renderer: the node chain, the light, the
// shared matrix, the mesh flags and the alpha of the quads.
TEST_F(WheelFrameTest, DrawingLinksANodeAheadOfBAndLightsTheRing) {
    set(0.0f, 2.5f);
    write_float(wheel + C::height, 0.125f);
    frame(0.5f, 0.25f);
    // The view points at node A and node A at node B, so the front mesh comes before the back mesh
    // in the list.
    EXPECT_EQ(read_u32(view_at), wheel + C::node_a);
    EXPECT_EQ(read_u32(wheel + C::node_a + ModelNode::next), wheel + C::node_b);
    EXPECT_EQ(read_u32(view_at + view_record::lights), C::light);
    // The two sides are one object, so node B must carry the same twelve matrix words; a
    // difference would pull the backs away from the fronts.
    for (std::uint32_t e = 0; e < 12; ++e)
        EXPECT_EQ(read_u32(wheel + C::node_b + ModelNode::matrix + 4 * e), read_u32(wheel + C::node_a + ModelNode::matrix + 4 * e));
    // The rotations leave the scale's zero translation, so it is the move alone.
    EXPECT_EQ(read_float(wheel + C::node_a + ModelNode::matrix + mtx43::translation(0)), 0.0f);
    EXPECT_EQ(read_float(wheel + C::node_a + ModelNode::matrix + mtx43::translation(1)), 0.125f);
    // The fade pushes the ring away: the depth of -10 less 4 for the hidden half, -10 - 4 * 0.5 =
    // -12. Fully shown it would stand at -10.
    EXPECT_EQ(read_float(wheel + C::node_a + ModelNode::matrix + mtx43::translation(2)), -10.0f - 4.0f * 0.5f);
    EXPECT_EQ(read_float(C::light + SceneLight::world_position + 4), 0.125f);
    EXPECT_EQ(read_float(C::light + SceneLight::world_position + 8), 5.0f);
    // With its swing planted as zero, the colour is the base alone; the same goes for the range
    // below.
    EXPECT_EQ(read_float(C::light + SceneLight::colour), 0.75f);
    EXPECT_EQ(read_float(C::light + SceneLight::range_switch), 6.0f);
    EXPECT_EQ(read_u32(wheel + C::mesh_a + ModelMesh::flags) & C::lit_and_placed, C::lit_and_placed)
        << "lit, and placed again by the selection after the drawing";
    EXPECT_EQ(read_u32(wheel + C::mesh_b + ModelMesh::flags) & C::lit_and_placed, C::lit) << "half shown";
    // The alpha is the fourth byte of each corner's colour: 200 * 0.5 = 100. It is read on
    // character 5, which is not the selected one, on both sides.
    const std::uint32_t colours = MeshPrimitive::colour_list(C::quad_layout);
    for (std::uint32_t quads : {C::quads_a, C::quads_b})
        for (std::uint32_t corner = 0; corner < 4; ++corner)
            EXPECT_EQ(read_u8(wheel + quads + 5 * C::quad_size + colours + 4 * corner + 3), 100u);
}

}  // namespace

namespace {

// A computed index past the ring is brought back by one subtraction of 29, which is enough up to
// 57.
TEST_F(WheelFrameTest, AnIndexOfTwentyNineToFiftySevenWrapsToTheRing) {
    // Two indices per unit of angle: the second half of the turn computes 29..57.
    translated::testing::plant(rdram, {translated::testing::float_datum(C::select_count, 58.0f, "twice the ring")});
    // Angle / 29 * 58 is twice the angle: 3.25 gives 6 with no wrap, 14.5 gives 29 and so 0, 20.25
    // gives 40 and so 11, and 28.75 gives 57 and so 28. Together they cover both ends of the
    // wrapped range.
    const std::pair<float, std::uint32_t> cases[] = {{3.25f, 6}, {14.5f, 0}, {20.25f, 11}, {28.75f, 28}};
    for (const auto& [angle, want] : cases) {
        set(0.0f, angle);
        EXPECT_EQ(frame(0.0f, 0.25f), want) << angle;
        EXPECT_EQ(read_u8(wheel + C::selected), want) << angle;
    }
}

}  // namespace

namespace {

// Steering through the controller's held word, planted in pad 0's copy.
TEST_F(WheelFrameTest, SteeringSpeedsUpToItsCapsAndRightWinsOverLeft) {
    using translated::testing::float_datum;
    // The steps and limits differ for the two directions, so taking the left's constants for the
    // right would be noticed. They are exact binary fractions, which is why the speeds can be
    // compared with EXPECT_EQ.
    translated::testing::plant(rdram, {float_datum(C::right_step, 0.25f, "distinct"), float_datum(C::right_cap, 0.5f, "distinct"),
                                       float_datum(C::left_step, 0.125f, "distinct"),
                                       float_datum(C::left_floor, -0.375f, "distinct")});
    const std::uint32_t pad = controller_state_block;
    // Marks the copy of the pad as valid, so that the buttons word planted beside it counts.
    write_u8(pad + PadCopy::valid, 1);
    // Like frame(), but with the input argument on and the given buttons held; it returns the
    // speed after the frame. 0x0100 steers right and 0x0200 left.
    auto steer = [&](std::uint32_t buttons) {
        write_u16(pad + PadCopy::buttons, buttons);
        set_args({view_at, wheel, 0, std::bit_cast<std::uint32_t>(0.0f)});
        set_stack_arg(0, std::bit_cast<std::uint32_t>(0.0f));  // dt 0: the angle stays
        set_stack_arg(1, 1);
        set_stack_arg(2, 7);
        set_stack_arg(3, 0);
        call_game(ovl1_func_800B49E0);
        return read_float(wheel + C::speed);
    };
    set(0.0f, 4.5f);
    EXPECT_EQ(steer(0x0100), 0.25f);
    EXPECT_EQ(steer(0x0100), 0.5f);
    EXPECT_EQ(steer(0x0100), 0.5f) << "capped";
    // If left also counted, the speed would be 0.375, and if the wheel coasted it would be 0.25;
    // staying at the cap rules out both.
    EXPECT_EQ(steer(0x0300), 0.5f) << "both held: right, no coasting";
    set(0.0f, 4.5f);
    EXPECT_EQ(steer(0x0200), -0.125f);
    // Five frames in all: -0.125, -0.25, -0.375, then two more that stay at the floor.
    for (int k = 0; k < 4; ++k) steer(0x0200);
    EXPECT_EQ(read_float(wheel + C::speed), -0.375f) << "floored";
    // The frame time is 0 here, yet the speed still halves: the angle depends on dt, but this drag
    // is applied once per frame.
    EXPECT_EQ(steer(0), -0.1875f) << "released: coasting halves it";
}

}  // namespace

namespace {

// A computed index still past the ring after its one wrap would place a
// character the wheel lacks.
TEST_F(WheelFrameTest, AnIndexPastTheWrapStopsWithOneLine) {
    // At angle 28.5 the index comes out as 85, and one turn less leaves 56, still past the last
    // character, 28. The frame must stop there, because placing character 56 would write beyond
    // the vertex array.
    translated::testing::plant(rdram, {translated::testing::float_datum(C::select_count, 87.0f, "three times the ring")});
    set(0.0f, 28.5f);
    EXPECT_EXIT(
        {
            vantor::testing::send_stdout_to_stderr();
            frame(0.0f, 0.25f);
        },
        ::testing::ExitedWithCode(1), "ovl1_func_800B49E0: a selection beyond the wheel's 29");
}

}  // namespace

namespace {

using main_menu_test::ulps;

// Node A's matrix with the rotations taking degrees: the uniform scale, the
// turn about y by the angle and the fade, the tilt about x, then the move;
// glm composes the game's sines and cosines in single precision.
TEST_F(WheelFrameTest, TheRingsMatrixIsTheScaleThenTheTurnThenTheTiltAgainstGlm) {
    // Plants true degree-to-radian factors and ones on the diagonal for each of the rotation
    // records, since a real matrix is compared here and not just its translation.
    std::vector<translated::testing::GameDatum> d;
    for (const auto& r : apply_rotation_constants) {
        d.push_back(translated::testing::float_datum(r.degrees_to_radians, static_cast<float>(M_PI / 180), "degrees"));
        d.push_back(translated::testing::float_datum(r.diagonal_one, 1.0f, "the rotation's one on its axis"));
    }
    translated::testing::plant(rdram, d);
    // Calls one of the game's single-argument float routines: the argument goes in f12 and the
    // result comes back in f0. Using the game's own sine and cosine for the expected matrix leaves
    // only the composition to be tested, not the accuracy of the series.
    const auto game = [&](GeneratedFunction* fn, float x) {
        mips::set_fpr_s(&ctx, 12, x);
        call(fn);
        return mips::fpr_s(&ctx, 0);
    };
    const float d2r = static_cast<float>(M_PI / 180);
    struct Case {
        float angle, tilt, v;
    };
    // The cases vary the angle, the sign of the tilt and the visibility together, so a swapped
    // axis or a missing fade term changes the result.
    for (const Case c : {Case{2.5f, -14.0f, 0.5f}, Case{17.25f, -2.7f, 1.0f}, Case{28.5f, 33.0f, 0.125f}}) {
        SCOPED_TRACE(c.angle);
        set(0.0f, c.angle);
        write_float(wheel + C::tilt, c.tilt);
        write_float(wheel + C::height, 0.14f);
        // Each case starts with an empty view, so its frame does not link the nodes onto the list
        // left by the case before.
        write_u32(view_at, 0);
        frame(c.v, 0.0f);
        // The fade adds up to three degrees to the turn: in the first case 2.5 + 0.5 * 3 = 4
        // degrees. The frame runs with dt = 0 and no speed, so the angle itself is still the one
        // just set.
        const float ay = (c.angle + (1.0f - c.v) * 3.0f) * d2r, ax = c.tilt * d2r;
        const float sy = game(func_8002B2E0, ay), cy = game(func_80025000, ay);
        const float sx = game(func_8002B2E0, ax), cx = game(func_80025000, ax);
        // glm is column-major: G[column][row].
        glm::mat3 rx(1.0f), ry(1.0f), scale(2.0f);
        rx[1][1] = cx, rx[2][1] = -sx, rx[1][2] = sx, rx[2][2] = cx;
        ry[0][0] = cy, ry[2][0] = sy, ry[0][2] = -sy, ry[2][2] = cy;
        // glm applies the rightmost factor first, so this is the scale of 2, then the turn about
        // y, then the tilt about x. Swapping the two rotations would tilt the ring about an axis
        // that turns with it.
        const glm::mat3 g = rx * ry * scale;
        // The game keeps the matrix as three rows of three floats followed by the translation, so
        // element (i, j) is float 3 * i + j and is compared with glm's g[j][i]. Two units in the
        // last place are allowed for a different order of the single-precision products.
        const std::uint32_t m = wheel + C::node_a + ModelNode::matrix;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                EXPECT_LE(ulps(read_float(m + 4 * (3 * i + j)), g[j][i]), 2.0f) << "row " << i << " column " << j;
        EXPECT_EQ(read_float(m + mtx43::translation(0)), 0.0f);
        EXPECT_EQ(read_float(m + mtx43::translation(1)), 0.14f);
        EXPECT_EQ(read_float(m + mtx43::translation(2)), -10.0f - 4.0f * (1.0f - c.v));
    }
}

// The coasting's double-precision steps and the light's sine terms against
// their C transcription built for the console's processor and run under
// qemu.
class WheelReference : public aesk_testing::MipsReferenceTest<WheelFrameTest> {
protected:
    // Names the emulator and the program to run; the tests then fetch each expected word from it
    // by name through ref().
    WheelReference() : MipsReferenceTest(QEMU_MIPS, ALPHA_REFERENCE_ELF, "the main menu's alphas") {}
};

TEST_F(WheelReference, CoastingIsTheCompilersBits) {
    using translated::testing::double_datum;
    using translated::testing::float_datum;
    // The single-precision reference constants are given as bit patterns, so they reach memory
    // without passing through decimal rounding.
    const auto bits = [](std::uint32_t u) { return std::bit_cast<float>(u); };
    // The wheel has to use the very constants the reference program was built with, or the bits
    // could not agree. The wrap and the turn are two separate fields but take the same value.
    translated::testing::plant(
        rdram, {double_datum(C::back_drag, COAST_BACK_DRAG, "the reference's"),
                double_datum(C::back_drag_divisor, COAST_BACK_DIVISOR, "the reference's"),
                float_datum(C::back_least, bits(COAST_BACK_LEAST), "the reference's"),
                double_datum(C::ahead_drag, COAST_AHEAD_DRAG, "the reference's"),
                double_datum(C::ahead_drag_divisor, COAST_AHEAD_DIVISOR, "the reference's"),
                float_datum(C::ahead_least, bits(COAST_AHEAD_LEAST), "the reference's"),
                float_datum(C::step, bits(COAST_STEP), "the reference's"),
                float_datum(C::step_offset, bits(COAST_STEP_OFFSET), "the reference's"),
                double_datum(C::snap_speed, COAST_SNAP_SPEED, "the reference's"),
                float_datum(C::snap_below, bits(COAST_SNAP_BELOW), "the reference's"),
                float_datum(C::snap_above, bits(COAST_SNAP_ABOVE), "the reference's"),
                float_datum(C::wrap_add, bits(COAST_TURN), "the reference's"),
                float_datum(C::turn, bits(COAST_TURN), "the reference's")});
    // Each case holds the speed, the angle and the frame time as words. The inputs are written and
    // the results read as bits, so a last-place difference, or a zero of the wrong sign, fails
    // where a tolerance would hide it.
    for (int c = 0; c < COAST_CASE_COUNT; ++c) {
        SCOPED_TRACE(c);
        write_u32(wheel + C::speed, coast_cases[c][0]);
        write_u32(wheel + C::angle, coast_cases[c][1]);
        frame(0.0f, bits(coast_cases[c][2]));
        EXPECT_EQ(read_u32(wheel + C::speed), ref("coast_speed" + std::to_string(c)));
        EXPECT_EQ(read_u32(wheel + C::angle), ref("coast_angle" + std::to_string(c)));
    }
}

TEST_F(WheelReference, TheLightsSineTermsAreTheCompilersBits) {
    using translated::testing::float_datum;
    const auto f = [](std::uint32_t address, std::uint32_t value) {
        return float_datum(address, std::bit_cast<float>(value), "the reference's");
    };
    // Real swings replace the zeros planted by WheelFrameTest; with those, the sine terms would
    // drop out and there would be nothing to compare.
    translated::testing::plant(rdram, {f(C::time_divisor, LIGHT_TIME_DIVISOR), f(C::light_rate, LIGHT_RATE),
                                       f(C::red_swing, LIGHT_RED_SWING), f(C::green_swing, LIGHT_GREEN_SWING),
                                       f(C::blue_swing, LIGHT_BLUE_SWING), f(C::colour_base, LIGHT_COLOUR_BASE),
                                       f(C::range_rate, LIGHT_RANGE_RATE), f(C::range_swing, LIGHT_RANGE_SWING),
                                       f(C::range_base, LIGHT_RANGE_BASE)});
    const std::uint32_t light = C::light;
    for (int c = 0; c < LIGHT_CASE_COUNT; ++c) {
        SCOPED_TRACE(c);
        // The light's sines are driven by the scene's screen time, not by the frame's dt, which is
        // why the frame below can run with a dt of 0.
        write_u32(FrontendScene::screen_time, light_cases[c]);
        set(0.0f, 4.5f);
        write_u32(view_at, 0);
        // The wheel is fully shown so that the frame takes its drawing path, where the light is
        // set up.
        frame(1.0f, 0.0f);
        const std::string n = std::to_string(c);
        EXPECT_EQ(read_u32(light + SceneLight::colour), ref("light_red" + n));
        EXPECT_EQ(read_u32(light + SceneLight::colour + 4), ref("light_green" + n));
        EXPECT_EQ(read_u32(light + SceneLight::colour + 8), ref("light_blue" + n));
        EXPECT_EQ(read_u32(light + SceneLight::range_switch), ref("light_range" + n));
    }
}

}  // namespace

// The code entry page over a real wheel: A and Start write the character
// under the pointer into the code line, B takes the last one back.
namespace {

using translated::main_menu::MenuScreen;
using P = MenuPanel;
using M = MainMenuScreen;

// Start of the planted texts. The code line comes first, and the other items' texts follow at
// steps of 16 bytes, which leaves room for its eight letters and the terminator.
constexpr std::uint32_t code_line_at = 0x80579000u;

// Builds by hand the panel and screen state of the code entry page, then runs the page one frame
// at a time. The letter count and the timers live in the screen state, so successive presses build
// on one another.
class CodeEntryTest : public WheelFrameTest {
protected:
    void SetUp() override {
        WheelFrameTest::SetUp();
        write_u32(M::wheel, wheel);
        // Empties the scene's own view; the page works with this one and not with the one planted
        // at view_at.
        write_u32(FrontendScene::view, 0);
        write_u32(FrontendScene::view + 4, 0);
        // The whole panel is zeroed first, so fields not set below have a known value; in
        // particular the cursor starts on item 0, the code line.
        for (std::uint32_t b = 0; b < P::size; ++b) write_u8(P::address + b, 0);
        write_cstring(code_line_at, "--------");
        // The page's items: the code line, a gap, the submit item and the back item.
        const std::uint8_t kinds[4] = {20, 0, 18, 19};
        // The null entry marks the item whose text is the code line itself, already planted above;
        // the loop leaves its pointer alone.
        const char* texts[4] = {nullptr, "", "OK", "BACK"};
        write_u32(P::address + P::text(0), code_line_at);
        for (std::uint32_t i = 0; i < 4; ++i) {
            if (texts[i] != nullptr) {
                write_cstring(code_line_at + 0x10 * (i + 1), texts[i]);
                write_u32(P::address + P::text(i), code_line_at + 0x10 * (i + 1));
            }
            write_u8(P::address + P::kind(i), kinds[i]);
            write_float(P::address + P::scale(i), 1.0f);
        }
        write_u32(P::address + P::text(0), code_line_at);
        write_u8(P::address + P::page, M::wheel_page);
        write_u8(P::address + P::count, 4);
        // One bit per item, 0xD being binary 1101: items 0, 2 and 3, without the gap at 1.
        write_u16(P::address + P::mask, 0xD);
        write_u8(ProgressRecord::address + ProgressRecord::input_off, 0);
        set(0.0f, 3.5f);  // still, on character 3
        s.panel = mips::addr(P::address);
        s.one = 1.0f;
        s.step = 0.5f;
        s.visibility = 1.0f;
        // Sub-state 13 is the code entry; the tests expect it to become 14 when the wheel is to
        // fade out.
        s.sub_state = 13;
        s.wheel_timer = 1.0f;
    }
    // Runs one frame of the page with the given buttons newly pressed and none held, and returns
    // the sounds it played as pairs of sound and volume. The recorder is local, so a result covers
    // this frame alone.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> press(std::uint32_t pressed) {
        write_u32(PadButtonWords::pressed, pressed);
        write_u32(PadButtonWords::held, 0);
        CallRecorder rec(rdram, ctx);
        rec.trace(true);
        translated::main_menu::run_code_entry(rdram, &ctx, s);
        rec.trace(false);
        std::vector<std::pair<std::uint32_t, std::uint32_t>> out;
        for (const auto& c : rec.named({"func_8008DB88"})) out.emplace_back(c.a[0], c.a[1]);
        return out;
    }
    // Carried from one press to the next within a test; a new fixture starts it afresh.
    MenuScreen s;
};

using Sounds = std::vector<std::pair<std::uint32_t, std::uint32_t>>;

TEST_F(CodeEntryTest, ACodeKeepsEightLettersAndTheLineShowsDashesForTheRest) {
    // The wheel stands still at 3.5, so character 3 is under the pointer and each press should
    // enter the same letter.
    const char letter = static_cast<char>(code(3));
    for (std::uint32_t n = 1; n <= 8; ++n) {
        // Odd presses use A and even ones Start, so both buttons are shown to enter a letter.
        // After three presses the line reads three letters and five dashes.
        EXPECT_EQ(press(n % 2 ? 0x8000 : 0x1000), (Sounds{{M::letter_sound, M::letter_volume}})) << n;
        EXPECT_EQ(s.code_letters, n);
        EXPECT_EQ(read_cstring(code_line_at), std::string(n, letter) + std::string(8 - n, '-'));
    }
    EXPECT_EQ(press(0x8000), (Sounds{{M::refuse_sound, M::plain_volume}})) << "a ninth letter";
    EXPECT_EQ(s.code_letters, 8u);
    // The refused ninth letter must not land on byte 8, which is the terminator; overwriting it
    // would run the line into whatever follows.
    EXPECT_EQ(read_u8(code_line_at + 8), 0u) << "the line's end stays";
    EXPECT_EQ(press(0x4000), (Sounds{{M::unletter_sound, M::unletter_volume}}));
    EXPECT_EQ(read_cstring(code_line_at), std::string(7, letter) + "-");
    EXPECT_EQ(s.sub_state, 13u) << "B on the code line takes a letter back, it does not leave";
}

TEST_F(CodeEntryTest, BOnAnEmptyCodeIsRefusedAndATurningWheelTakesNoLetter) {
    // With no letter to take back, B gives the refusal sound instead of lowering the count below
    // zero.
    EXPECT_EQ(press(0x4000), (Sounds{{M::refuse_sound, M::plain_volume}}));
    set(0.5f, 3.5f);
    // A moving wheel has no settled character, so A does nothing at all, not even a refusal sound.
    EXPECT_TRUE(press(0x8000).empty());
    EXPECT_EQ(s.code_letters, 0u);
    EXPECT_EQ(read_cstring(code_line_at), "--------");
}

TEST_F(CodeEntryTest, OnTheOtherItemTheWheelTakesNoInputAndItsPulseRests) {
    // Puts the cursor on the back item, away from the code line.
    write_u8(P::address + P::cursor, 3);
    write_float(wheel + C::pulse, 0.75f);
    // A and the steering bit together: A must act on the item under the cursor, and neither may
    // reach the wheel.
    press(0x8000 | 0x100);
    EXPECT_EQ(s.code_letters, 0u);
    EXPECT_EQ(read_float(wheel + C::pulse), 0.0f);
    EXPECT_EQ(s.sub_state, 14u) << "A on the back item fades the wheel out";
}

// The name entry for an empty slot: three letters on the same wheel.
class NameEntryTest : public CodeEntryTest {
protected:
    // Takes over the code page's state and changes what differs for a name: a line of three
    // dashes, the current slot and the sub-state. The base has to run first, because it writes the
    // eight-dash line that is replaced here.
    void SetUp() override {
        CodeEntryTest::SetUp();
        write_cstring(code_line_at, "---");
        write_u8(ProfileCarousel::current_slot, 1);
        write_float(MainMenuScreenRecord::address + MainMenuScreenRecord::profile_timer, 0.0f);
        write_float(M::wheel_fade, 1.0f);
        s.sub_state = 7;
        s.name_step = 1;  // the empty picture still loading: only the wheel acts
        write_u8(FrontendSlot::at(1) + FrontendSlot::ready, 0);
    }
    // The counterpart of press() for the name page: one frame, with the sounds it played.
    Sounds name(std::uint32_t pressed) {
        write_u32(PadButtonWords::pressed, pressed);
        CallRecorder rec(rdram, ctx);
        rec.trace(true);
        translated::main_menu::run_name_entry(rdram, &ctx, s);
        rec.trace(false);
        Sounds out;
        for (const auto& c : rec.named({"func_8008DB88"})) out.emplace_back(c.a[0], c.a[1]);
        return out;
    }
};

TEST_F(NameEntryTest, ANameTakesExactlyThreeLetters) {
    const char letter = static_cast<char>(code(3));
    EXPECT_EQ(name(0x4000), (Sounds{{M::refuse_sound, M::plain_volume}})) << "B on an empty name";
    // The loop fills the name to its limit of three, and the dashes shrink with each letter, so
    // the line keeps its length of three.
    for (std::uint32_t n = 1; n <= 3; ++n) {
        EXPECT_EQ(name(0x8000), (Sounds{{M::letter_sound, M::letter_volume}}));
        EXPECT_EQ(read_cstring(code_line_at), std::string(n, letter) + std::string(3 - n, '-'));
    }
    EXPECT_EQ(name(0x8000), (Sounds{{M::refuse_sound, M::plain_volume}})) << "a fourth letter";
    EXPECT_EQ(s.name_letters, 3u);
    // Byte 3 ends the line; the refused fourth letter must leave it zero.
    EXPECT_EQ(read_u8(code_line_at + 3), 0u);
    EXPECT_EQ(name(0x4000), (Sounds{{M::unletter_sound, M::unletter_volume}}));
    EXPECT_EQ(read_cstring(code_line_at), std::string(2, letter) + "-");
    // Still the name entry: taking a letter back does not leave the page.
    EXPECT_EQ(s.sub_state, 7u);
}

TEST_F(NameEntryTest, TheEnteredNameIsSavedToTheCurrentSlotByTheSaveItem) {
    write_cstring(code_line_at, "ABC");
    // The cursor is at 0 from the zeroed panel, so the item there is turned into the save item for
    // A to act on.
    write_u8(P::address + P::kind(0), 11);  // the page's save item, under the cursor
    s.sub_state = 8;
    // With a step of 0.25 the timer goes from 0.5 through 0.75 to 1. These are exact in binary, so
    // the loop can compare them for equality.
    s.step = 0.25f;
    write_float(MainMenuScreenRecord::address + MainMenuScreenRecord::profile_timer, 0.5f);
    write_u32(save_writer_handle, 0xFFFFFFFFu);
    // One frame of the page with A pressed, returning only the save and wheel calls, in the order
    // they were made.
    const auto end = [&] {
        write_u32(PadButtonWords::pressed, 0x8000);
        CallRecorder rec(rdram, ctx);
        rec.trace(true);
        translated::main_menu::run_name_end(rdram, &ctx, s);
        rec.trace(false);
        return rec.named({"func_80063358", "ovl1_func_800B49E0"});
    };
    // The wheel goes while the slots come back; the panel takes no input meanwhile.
    for (float t : {0.75f, 1.0f}) {
        // A is pressed in these frames too, but the single call is the wheel's, so the press has
        // not triggered a save while the timer was still running.
        const auto calls = end();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].name, "ovl1_func_800B49E0");
        EXPECT_EQ(read_float(MainMenuScreenRecord::address + MainMenuScreenRecord::profile_timer), t);
        EXPECT_EQ(s.sub_state, 8u);
    }
    // The timer already stands at 1 when this frame begins, so the panel takes the press: one save
    // call and no more wheel frames.
    const auto saves = end();
    ASSERT_EQ(saves.size(), 1u);
    // The recorder keeps the text the first argument pointed to at the time of the call, so the
    // name itself can be compared and not just its address.
    EXPECT_EQ(saves[0].text_a0, "ABC");
    EXPECT_EQ(saves[0].a[1], 1u) << "the current slot";
    EXPECT_EQ(s.sub_state, 10u);
    EXPECT_TRUE(s.profile_chosen);
}

// Follows the first step of the name entry over two frames: the old picture's fade, then the
// hand-over to the empty picture and the wheel.
TEST_F(NameEntryTest, StepZeroFadesTheSlotsPictureOutThenAsksForTheEmptyOne) {
    // Slot 1's picture: a descriptor and sprite, in the front list.
    constexpr std::uint32_t widget_at = 0x8057A000u, sprite_at = widget_at + 0x100, name_at = widget_at + 0x400;
    // Clears 0x200 bytes, which covers the descriptor and the sprite 0x100 after it; the name at
    // 0x400 lies beyond them.
    for (std::uint32_t b = 0; b < 0x200; b += 4) write_u32(widget_at + b, 0);
    write_u32(widget_at + PictureDescriptor::sprite, sprite_at);
    write_u32(FrontendSlot::at(1) + FrontendSlot::widget, widget_at);
    // The picture has to be a real member of the front list, because the second frame is expected
    // to take it off again.
    write_u32(FrontendScene::list, call_v0(func_80058FEC, {8}));
    call_v0(func_80058CC0, {read_u32(FrontendScene::list), sprite_at, 20});
    write_cstring(name_at, "new");
    translated::testing::plant_name(rdram, M::name_picture, "new");
    write_float(M::name_slot_alpha, 200.0f);
    write_float(M::name_fade_floor, 0.25f);
    // The step of 0.5 comes from the code page's SetUp, so the timer goes from 0.75 to 0.25 in the
    // first frame and reaches 0 in the second.
    write_float(MainMenuScreenRecord::address + MainMenuScreenRecord::profile_timer, 0.75f);
    write_float(M::wheel_fade, 0.0f);
    s.name_step = 0;
    // Runs one frame with nothing pressed and returns three kinds of call in order: the removal
    // from the list, the request for a picture and the wheel's frame.
    const auto step = [&] {
        write_u32(PadButtonWords::pressed, 0);
        CallRecorder rec(rdram, ctx);
        rec.trace(true);
        translated::main_menu::run_name_entry(rdram, &ctx, s);
        rec.trace(false);
        return rec.named({"func_800590CC", "ovl1_func_800BC448", "ovl1_func_800B49E0"});
    };
    // Half a second: the picture's alpha follows the timer, nothing else yet.
    EXPECT_TRUE(step().empty());
    // The full alpha of 200 times the timer's 0.25 is 50.
    EXPECT_EQ(read_u8(sprite_at + PictureSprite::alpha), 50u);
    EXPECT_NE(read_u32(sprite_at + PictureSprite::draw_flags) & 0x1, 0u);
    EXPECT_EQ(s.name_step, 0u);
    // At 0: the picture taken off the list, the empty one asked for the slot,
    // the wheel's frame from then on.
    const auto calls = step();
    // The first two calls are read by index below, so there must be at least two; the wheel's own
    // frame may follow them.
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[0].name, "func_800590CC");
    // The removal names this sprite, so no other picture on the list is touched.
    EXPECT_EQ(calls[0].a[1], sprite_at);
    EXPECT_EQ(calls[0].a[2], 0u);
    EXPECT_EQ(calls[1].name, "ovl1_func_800BC448");
    EXPECT_EQ(calls[1].a[0], 1u);
    EXPECT_EQ(calls[1].text_a1, "new");
    EXPECT_EQ(read_u8(sprite_at + PictureSprite::alpha), 0u);
    EXPECT_EQ(s.name_step, 1u);
    EXPECT_EQ(read_float(M::wheel_fade), 0.5f) << "the wheel starts fading in the same frame";
    // The list made with func_80058FEC is still on the heap when the test ends, so the fixture is
    // told to accept it.
    keep_heap_use();  // the front list
}

// Two frames of the fade: the wheel is drawn at half, then the timer reaches zero and the same
// frame starts the change of page.
TEST_F(CodeEntryTest, TheWheelFadesOutThenThePageGoesToItsBackTarget) {
    constexpr std::uint32_t name_at = 0x8057B000u;
    // A value other than zero, so that finding it in s.target later shows it was copied and not
    // just left cleared.
    write_u8(P::address + P::back_target, 2);
    write_u8(M::keep_background, 1);  // no picture job here
    translated::testing::plant_name(rdram, M::background_format, "bg%d");
    // The buffer that the background's name is formatted into, kept clear of the planted texts.
    s.picture_name = mips::addr(name_at);
    s.sub_state = 14;
    s.wheel_timer = 1.0f;
    // Within this test the name frame means one run of the page's fade, hiding the fixture's
    // frame(), which runs the wheel alone.
    const auto frame = [&] {
        CallRecorder rec(rdram, ctx);
        rec.trace(true);
        translated::main_menu::run_wheel_out(rdram, &ctx, s);
        rec.trace(false);
        return rec.named({"ovl1_func_800B49E0", "sprintf_vantor"});
    };
    auto calls = frame();
    // The timer falls by the step of 0.5 per frame, so it takes two frames from 1; until it
    // reaches zero the sub-state stays at 14.
    EXPECT_EQ(s.wheel_timer, 0.5f);
    EXPECT_EQ(s.sub_state, 14u);
    ASSERT_EQ(calls.size(), 1u) << "the wheel drawn at its fade";
    EXPECT_EQ(calls[0].name, "ovl1_func_800B49E0");
    calls = frame();
    EXPECT_EQ(s.wheel_timer, 0.0f);
    EXPECT_EQ(s.sub_state, 1u) << "the transition";
    EXPECT_EQ(s.target, 2u);
    // The second recorded call is the formatting of the background's name, which the first frame
    // did not make.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].name, "sprintf_vantor");
}

}  // namespace
