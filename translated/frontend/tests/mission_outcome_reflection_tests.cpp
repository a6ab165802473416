// The award model's reflection mapping over a planted mesh: every S and T
// against GLM's reflection of the normalised view direction about the
// turned, normalised normal (in double), the cache slots shared by normal
// numbers equal modulo 64 (the turns counted through the trace hook),
// commands left alone, the walk bounded by the count, and what bad meshes
// do.
#include <gtest/gtest.h>

#include <glm/glm.hpp>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "aesk_testing/translated/call_recorder.h"
#include "aesk_testing/translated/math_game_data.h"
#include "aesk_testing/translated/sdk_format_image.h"
#include "aesk_testing/vantor/rdram_fixture.h"
#include "frontend/mission_outcome.h"
#include "frontend/tests/engine_constants.h"
#include "frontend/tests/frontend_fixture.h"
#include "records/assets.h"
#include "records/collision.h"
#include "records/main_menu.h"
#include "records/math_constants.h"
#include "records/math_records.h"
#include "records/mission_outcome.h"
#include "records/model_mesh.h"

namespace {

using namespace frontend_test;
using P = MeshPrimitive;
using translated::testing::CallRecorder;

// The planted mesh is a chain of records at fixed places: the mesh points to a primitive group,
// the group to the commands, and the commands number entries of the position and normal arrays.
constexpr std::uint32_t mesh_at = 0x80400000u, group_at = 0x80400100u, commands_at = 0x80400200u;
constexpr std::uint32_t positions_at = 0x80402000u, normals_at = 0x80404000u;
constexpr std::uint32_t matrix_at = 0x80406000u, eye_at = 0x80406040u;
constexpr float position_scale = 0.0625f, centre = 1.0f, coordinate_scale = 1500.0f;
// Planted in the S and T halves before a mapping, so a coordinate that was never written can be
// told from one that was. As a number it is 48879, far above what the mapping yields here.
constexpr std::uint16_t untouched = 0xBEEF;

// One corner of a polygon, given as entry numbers in the normal and position arrays and not as
// coordinates.
struct Corner {
    std::uint16_t normal, position;
};

// A test's description of one command, which plant_commands turns into its words in memory.
// Padding lengthens the command beyond its lists, so the next one is found only through the length
// in the layout word.
struct Command {
    bool mapped = true;
    std::vector<Corner> corners;  // 3, or 4 for a quad
    std::uint32_t padding = 0;    // words after the lists
};

struct Vertex {
    std::int16_t x, y, z;
};

// Plants the constants, the mesh's pointers, the matrix and the eye once for each test. A test
// then adds its vertices and commands, calls map, and compares s_of and t_of with expected, which
// computes the same quantity independently in double precision.
class Reflection : public FrontendTest {
protected:
    void SetUp() override {
        FrontendTest::SetUp();
        write_float(AwardReflection::position_scale, position_scale);
        write_float(AwardReflection::centre, centre);
        write_float(AwardReflection::coordinate_scale, coordinate_scale);
        write_float(AwardReflection::threshold, 2147483648.0f);
        write_u32(mesh_at + ModelMesh::geometry, group_at);
        write_u32(mesh_at + ModelMesh::vertices, positions_at);
        write_u32(mesh_at + ModelMesh::normals, normals_at);
        write_u32(group_at + PrimitiveGroup::first, commands_at);
        // A turn about a slanted axis with a scale, and a translation.
        const glm::dmat3 r = turn();
        // Rows are stored one after another as floats: row 1, column 2 is word 5, at byte 20. The
        // nine floats take 36 bytes, which is why the translation starts at offset 36.
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 3; ++col) write_float(matrix_at + 4 * (3 * row + col), static_cast<float>(r[row][col]));
        write_float(matrix_at + 36, 3.0f);
        write_float(matrix_at + 40, -2.0f);
        write_float(matrix_at + 44, 15.0f);
        // Kept as a member as well as in memory, because expected needs the same eye that the
        // routine reads.
        eye = {1.5f, -0.75f, -4.0f};
        for (int i = 0; i < 3; ++i) write_float(eye_at + 4 * i, eye[i]);
    }

    // GLM's columns of the turn are the 4x3 matrix's rows.
    static glm::dmat3 turn() {
        // GLM's constructor takes its nine numbers column by column. The factor 1.25 makes the
        // matrix more than a pure rotation, so a turned unit normal has length 1.25 and the
        // results are right only if it is normalised again.
        const double a = 0.7, b = -0.4;
        const glm::dmat3 x(1, 0, 0, 0, std::cos(a), std::sin(a), 0, -std::sin(a), std::cos(a));
        const glm::dmat3 y(std::cos(b), 0, -std::sin(b), 0, 1, 0, std::sin(b), 0, std::cos(b));
        return 1.25 * (x * y);
    }

    // Entries are ReflectionVertex::size bytes apart. The cast to unsigned keeps the bits, so -48
    // is stored as 0xFFD0 and reads back as -48 when taken as signed.
    void plant_vertices(std::uint32_t at, const std::vector<Vertex>& v) {
        for (std::size_t i = 0; i < v.size(); ++i) {
            const std::uint32_t e = at + ReflectionVertex::size * static_cast<std::uint32_t>(i);
            write_u16(e + ReflectionVertex::x, static_cast<std::uint16_t>(v[i].x));
            write_u16(e + ReflectionVertex::y, static_cast<std::uint16_t>(v[i].y));
            write_u16(e + ReflectionVertex::z, static_cast<std::uint16_t>(v[i].z));
        }
    }

    // The commands one after another; their addresses back.
    std::vector<std::uint32_t> plant_commands(const std::vector<Command>& commands, std::uint32_t count) {
        std::vector<std::uint32_t> at;
        std::uint32_t c = commands_at;
        for (const Command& k : commands) {
            const std::uint32_t n = static_cast<std::uint32_t>(k.corners.size());
            // Offsets run from the command's start: the header, 4 bytes of S and T for each
            // corner, then the normal numbers and the position numbers. Both number lists get 8
            // bytes, room for four halves, so a triangle leaves one half of each unused. With
            // three corners the normals start 12 bytes after the header and the positions 20 bytes
            // after it.
            const std::uint32_t coordinates = P::header_size, normals = coordinates + 4 * n, positions = normals + 8;
            const std::uint32_t words = (positions + 8) / 4 + k.padding;
            // The textured flag alone separates a mapped command from one to be left alone; the
            // lit flag is set on both kinds. A command has either three corners or four, so
            // anything other than four is marked as a triangle.
            write_u32(c + P::flags, (k.mapped ? P::textured : 0) | (n == 4 ? P::quad : 0) | P::lit);
            write_u32(c + P::layout, P::layout_word(words, positions, 0, normals, coordinates));
            for (std::uint32_t i = 0; i < n; ++i) {
                write_u16(c + normals + 2 * i, k.corners[i].normal);
                write_u16(c + positions + 2 * i, k.corners[i].position);
                // Resets both halves on every planting, so results of an earlier mapping cannot be
                // taken for new ones.
                write_u16(c + coordinates + 4 * i, untouched);
                write_u16(c + coordinates + 4 * i + 2, untouched);
            }
            at.push_back(c);
            // The length in words includes the padding, so this step lands where the layout word
            // says the next command begins.
            c += 4 * words;
        }
        // The count is given apart from the list, so a test can plant more commands than the group
        // admits to and check that the rest are not reached.
        write_u32(group_at + PrimitiveGroup::count, count);
        return at;
    }

    // The scale goes in as its bit pattern, since the arguments are set as words.
    void map(float scale) {
        set_args({mesh_at, matrix_at, eye_at, std::bit_cast<std::uint32_t>(scale)});
        call(ovl1_func_800B92F0);
    }

    // S is the first half of a corner's 4 bytes and T the second: corner 2 has its S 8 bytes after
    // the header and its T 10 bytes after it.
    std::uint16_t s_of(std::uint32_t command, std::uint32_t corner) const {
        return read_u16(command + P::header_size + 4 * corner);
    }
    std::uint16_t t_of(std::uint32_t command, std::uint32_t corner) const {
        return read_u16(command + P::header_size + 4 * corner + 2);
    }

    // The reference: the view direction from the eye to the transformed
    // position, reflected about the turned normal, then scaled.
    glm::dvec2 expected(const Vertex& position, const Vertex& normal, double scale) const {
        // Element i of the turned vector is the dot product of the matrix's
        // row i, GLM's column i of turn(), with the vector.
        const glm::dmat3 r = turn();
        // A vector on the left of a GLM matrix is dotted with each column, which matches the
        // stored rows. The normal must be made unit after the turn, because glm::reflect assumes a
        // unit normal.
        const glm::dvec3 n = glm::normalize(glm::dvec3(normal.x, normal.y, normal.z) * r);
        // Positions are scaled before they are turned: (16, 32, -48) * 0.0625 gives (1, 2, -3).
        // The translation repeats the one SetUp writes and must change with it; normals get
        // neither the position scale nor the translation.
        const glm::dvec3 p = glm::dvec3(position.x, position.y, position.z) * double{position_scale} * r +
                             glm::dvec3(3.0, -2.0, 15.0);
        const glm::dvec3 d = glm::normalize(p - glm::dvec3(eye));
        const glm::dvec3 reflected = glm::reflect(d, n);
        // S comes from the reflected x and T from the reflected z; y is not used. A unit vector's
        // components lie in -1..1, so centre minus one lies in 0..2 and the result in 0..3000 at
        // scale 1, or 0..5250 at 1.75. That fits an unsigned half without wrapping, so the tests
        // can compare the stored halves directly.
        return {(centre - reflected.x) * scale * coordinate_scale, (centre - reflected.z) * scale * coordinate_scale};
    }

    glm::vec3 eye;
};

// The entry (0, 0, 0) is a valid position: the translation moves it to (0, -2, 15), away from the
// eye, so its view direction still has a length.
const std::vector<Vertex> positions = {{16, 32, -48}, {-160, 8, 96}, {200, -120, 40}, {0, 0, 0},
                                       {-64, -64, 320}, {512, 16, -8}, {33, -77, 5}};
// Seventy entries let numbers go past 63: 67 shares slot 3 with number 3, and 69 shares slot 5
// with number 5. Each such pair holds different vectors, so a wrongly shared result shows up in
// the coordinates. Entries not set below stay at (0, 0, 1), never at zero length.
std::vector<Vertex> some_normals() {
    std::vector<Vertex> n(70, Vertex{0, 0, 1});
    n[0] = {0, 1, 0};
    n[1] = {100, 0, 0};
    n[2] = {-3, 4, 12};
    n[3] = {7, -7, 7};
    n[5] = {-1000, 300, 200};
    n[67] = {0, -5, 1};
    n[69] = {2, 9, -6};
    return n;
}

// Covers triangles, a quad and padded commands at three scales. The quad uses normals 3, 5, 69 and
// 67, so two slots are taken over within one command, and the last triangle comes back to normals
// that the first one used.
TEST_F(Reflection, EveryCoordinateFollowsTheReflectedViewDirection) {
    const std::vector<Vertex> normals = some_normals();
    plant_vertices(positions_at, positions);
    plant_vertices(normals_at, normals);
    const std::vector<Command> commands = {
        {true, {{0, 0}, {1, 1}, {2, 2}}, 0},
        {true, {{3, 3}, {5, 4}, {69, 5}, {67, 6}}, 2},
        {true, {{2, 6}, {1, 0}, {0, 3}}, 1},
    };
    // The commands are planted again for each scale, which puts the untouched marks back before
    // the next mapping.
    for (const float scale : {1.0f, 0.5f, 1.75f}) {
        SCOPED_TRACE(scale);
        const std::vector<std::uint32_t> at = plant_commands(commands, 3);
        map(scale);
        for (std::size_t c = 0; c < commands.size(); ++c)
            for (std::uint32_t k = 0; k < commands[c].corners.size(); ++k) {
                const Corner corner = commands[c].corners[k];
                const glm::dvec2 want = expected(positions[corner.position], normals[corner.normal], scale);
                // One unit of tolerance covers the routine's single precision and its conversion
                // to a whole number, against the reference in double.
                EXPECT_NEAR(s_of(at[c], k), want.x, 1.0) << c << " " << k;
                EXPECT_NEAR(t_of(at[c], k), want.y, 1.0) << c << " " << k;
            }
    }
}

// Looks at the cache from three sides: the number of normals turned, the number left in each slot,
// and the coordinates, which must be right whether or not a turn was reused.
TEST_F(Reflection, NumbersEqualModulo64ShareASlotAndAreTurnedAgain) {
    const std::vector<Vertex> normals = some_normals();
    plant_vertices(positions_at, positions);
    plant_vertices(normals_at, normals);
    struct Case {
        const char* what;
        std::vector<Corner> corners;
        std::uint32_t turns;
        std::vector<std::pair<std::uint32_t, std::uint16_t>> slots;  // slot, number kept
    };
    // Slots are the number modulo 64. With 3, 67, 3 the numbers are 3, 67 - 64 = 3 and 3, so each
    // corner displaces the one before and three turns are needed, leaving 3 in the slot. With 3,
    // 3, 67 the second corner reuses the first turn, so two suffice and 67 remains.
    const Case cases[] = {
        {"one number thrice", {{3, 0}, {3, 1}, {3, 2}}, 1, {{3, 3}}},
        {"3 and 67 in turn", {{3, 0}, {67, 1}, {3, 2}}, 3, {{3, 3}}},
        {"67 last", {{3, 0}, {3, 1}, {67, 2}}, 2, {{3, 67}}},
        {"apart", {{1, 0}, {2, 1}, {69, 2}}, 3, {{1, 1}, {2, 2}, {5, 69}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::uint32_t> at = plant_commands({{true, c.corners, 0}}, 1);
        // A new recorder for each case keeps the counts from adding up across cases.
        CallRecorder recorder(rdram, ctx);
        recorder.trace(true);
        map(1.0f);
        recorder.trace(false);
        EXPECT_EQ(recorder.named({"func_80013EF4"}).size(), c.turns);
        EXPECT_EQ(recorder.named({"func_80013E38"}).size(), 3u) << "every position is transformed";
        // All slots are checked, not just those named: one without a listed number must read as
        // empty, which also shows that nothing is left over from the case before.
        for (std::uint32_t s = 0; s < ReflectionCache::slots; ++s) {
            std::uint16_t want = ReflectionCache::empty;
            for (const auto& [slot, number] : c.slots)
                if (slot == s) want = number;
            EXPECT_EQ(read_u16(ReflectionCache::numbers + 2 * s), want) << s;
        }
        for (std::uint32_t k = 0; k < 3; ++k) {
            const glm::dvec2 want = expected(positions[c.corners[k].position], normals[c.corners[k].normal], 1.0);
            EXPECT_NEAR(s_of(at[0], k), want.x, 1.0) << k;
            EXPECT_NEAR(t_of(at[0], k), want.y, 1.0) << k;
        }
    }
}

// Normal 3 is changed between two mappings of the same commands. Its number still matches the one
// the first call left in the slot, so only a fresh start of the cache gives the right result.
TEST_F(Reflection, TheCacheStartsEmptyOnEveryCall) {
    plant_vertices(positions_at, positions);
    plant_vertices(normals_at, some_normals());
    plant_commands({{true, {{3, 0}, {3, 1}, {3, 2}}, 0}}, 1);
    map(1.0f);
    // A second mesh's normal 3 differs: the first call's cache is not reused.
    plant_vertices(normals_at + ReflectionVertex::size * 3, {{-9, 2, 1}});
    // Recording starts after the first mapping, so the one turn counted below belongs to the
    // second. A cache carried over would give none.
    CallRecorder recorder(rdram, ctx);
    recorder.trace(true);
    map(1.0f);
    recorder.trace(false);
    EXPECT_EQ(recorder.named({"func_80013EF4"}).size(), 1u);
    const glm::dvec2 want = expected(positions[0], {-9, 2, 1}, 1.0);
    EXPECT_NEAR(s_of(commands_at, 0), want.x, 1.0);
}

// Four commands are planted with a count of 3. The first and third lack the textured flag, the
// fourth has it but lies past the count, and so only the second may change.
TEST_F(Reflection, CommandsNotMappedAndCommandsPastTheCountKeepTheirCoordinates) {
    plant_vertices(positions_at, positions);
    plant_vertices(normals_at, some_normals());
    const std::vector<std::uint32_t> at = plant_commands({{false, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}, 3},
                                                          {true, {{0, 0}, {1, 1}, {2, 2}}, 0},
                                                          {false, {{0, 0}, {1, 1}, {2, 2}}, 0},
                                                          {true, {{0, 4}, {1, 5}, {2, 6}}, 0}},
                                                         3);
    map(1.0f);
    for (std::uint32_t c : {0u, 2u, 3u})
        for (std::uint32_t k = 0; k < 3; ++k) {
            EXPECT_EQ(s_of(at[c], k), untouched) << c << " " << k;
            EXPECT_EQ(t_of(at[c], k), untouched) << c << " " << k;
        }
    // The first command is a quad, and the loop above stops at three corners, so its fourth is
    // checked here.
    EXPECT_EQ(s_of(at[0], 3), untouched);
    // A mapped value is at most about 3000 at scale 1, so it cannot equal the mark 48879 by
    // chance.
    for (std::uint32_t k = 0; k < 3; ++k) EXPECT_NE(s_of(at[1], k), untouched) << "the length word leads to it";
}

// A normal of zero length has no direction, and normalising it leads to NaN. The mapping is
// expected to carry on with the other corners and not to stop.
TEST_F(Reflection, AZeroNormalGivesTheConversionsValue) {
    std::vector<Vertex> normals = some_normals();
    normals[4] = {0, 0, 0};
    plant_vertices(positions_at, positions);
    plant_vertices(normals_at, normals);
    // Two corners share the zero normal, so the result is seen both when it is first turned and
    // when it is taken from the cache. The third corner uses a sound normal, to show that the NaN
    // does not spread.
    const std::vector<std::uint32_t> at = plant_commands({{true, {{4, 0}, {4, 1}, {0, 2}}, 0}}, 1);
    map(1.0f);
    // The NaN converts to 0x80000000, whose low half is stored.
    for (std::uint32_t k = 0; k < 2; ++k) {
        EXPECT_EQ(s_of(at[0], k), 0u);
        EXPECT_EQ(t_of(at[0], k), 0u);
    }
    const glm::dvec2 want = expected(positions[2], normals[0], 1.0);
    EXPECT_NEAR(s_of(at[0], 2), want.x, 1.0);
}

// Each death statement runs in a child process, so its writes to the mesh never reach the parent,
// and every case starts from the same intact records. In the last check the command starts at
// 0x807FFFF0 with its coordinates 0x10 further on, which is exactly 0x80800000, the first address
// past the end.
TEST_F(Reflection, ListsAndRecordsOutsideRdramStopNamingTheRoutine) {
    plant_vertices(positions_at, positions);
    plant_vertices(normals_at, some_normals());
    struct Case {
        const char* what;
        std::uint32_t field, value;
    };
    // The corners use normals 4, 5 and 6 for the sake of the third case. The array starts 16 bytes
    // before the end, and as an entry holds three halves, or at least 6 bytes, normal 4 begins at
    // least 24 bytes in and is already outside.
    const Case cases[] = {
        {"a geometry block past the end", mesh_at + ModelMesh::geometry, 0x80900000u},
        {"a first command past the end", group_at + PrimitiveGroup::first, 0x807FFFF8u},
        {"a normal array past the end", mesh_at + ModelMesh::normals, 0x807FFFF0u},
        {"a position array past the end", mesh_at + ModelMesh::vertices, 0x80A00000u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_DEATH(
            {
                vantor::testing::send_stdout_to_stderr();
                plant_commands({{true, {{4, 0}, {5, 1}, {6, 2}}, 0}}, 1);
                write_u32(c.field, c.value);
                map(1.0f);
            },
            "ovl1_func_800B92F0");
    }
    // A command whose lists lie past the end of RDRAM.
    EXPECT_DEATH(
        {
            vantor::testing::send_stdout_to_stderr();
            write_u32(group_at + PrimitiveGroup::first, 0x807FFFF0u);
            write_u32(group_at + PrimitiveGroup::count, 1);
            write_u32(0x807FFFF0u + P::flags, P::textured | P::quad);
            write_u32(0x807FFFF0u + P::layout, P::layout_word(20, 0x40, 0, 0x30, 0x10));
            map(1.0f);
        },
        "ovl1_func_800B92F0");
}

// The fade must be greater than the threshold for anything to happen. Equality is tried first,
// then two lower values, then NaN, which compares false with everything and so must end on the
// same side.
TEST_F(Reflection, AFadeAtOrBelowItsThresholdLeavesTheLightAndTheChainAlone) {
    constexpr float threshold = 0.125f;
    write_float(AwardModel::k50, threshold);
    const std::uint32_t view = FrontendScene::view;
    write_u32(view + view_record::root, 0x80401234u);
    write_u32(view + view_record::lights, 0x80405678u);
    // Fills both lights of the set with a pattern, so that a write to any of their words would
    // show afterwards.
    for (std::uint32_t off = 0; off < 2 * SceneLight::size; off += 4) write_u32(FrontendLightSet::other + off, 0x7FBADBADu);
    write_u32(AwardModel::instance, 0);  // no model: nothing may reach it
    for (const float e : {threshold, 0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()}) {
        SCOPED_TRACE(e);
        set_args({view, std::bit_cast<std::uint32_t>(e), std::bit_cast<std::uint32_t>(2.0f), 0});
        call(ovl1_func_800B6E28);
        EXPECT_EQ(read_u32(view + view_record::root), 0x80401234u);
        EXPECT_EQ(read_u32(view + view_record::lights), 0x80405678u);
        for (std::uint32_t off = 0; off < 2 * SceneLight::size; off += 4)
            EXPECT_EQ(read_u32(FrontendLightSet::other + off), 0x7FBADBADu) << off;
    }
}

// The award model's frame over a hand-made three-part instance whose parts
// are named "0", "1" and "2": the light turned and normalised, the eye the
// mapping sees, the three meshes mapped with their scales, one matrix in
// every part and the parts pushed so that the chain lists 0, 1, 2.
struct AwardConstants {
    // The values are chosen by the test, and most differ from one another, so that using one
    // constant in place of another changes a result. They must stay in step with the list that
    // SetUp writes to memory.
    float k50 = 0.05f, k54 = 3.0f, k58 = 1.0f, k5C = 0.75f, k60 = 2.0f, k64 = 90.0f, k68 = 1.25f, k6C = 0.5f;
    float k70 = 0.25f, k74 = -3.0f, k78 = 0.125f, k7C = 1.5f, k80 = 0.8f, k84 = 4.0f, k88 = 5.0f, k8C = 6.0f;
    float k90 = 30.0f;
};
constexpr AwardConstants k{};

// Builds by hand the records the award model's load would leave: an instance, a name table, mesh
// entries and the kept mesh slots. The meshes have no commands, so the tests look at the arguments
// given to the mapping and not at coordinates.
class AwardTurn : public FrontendTest {
protected:
    static constexpr std::uint32_t instance = 0x80480000u, model = 0x80481000u, names = 0x80481100u;
    static constexpr std::uint32_t index = 0x80481200u, entries = 0x80482000u, meshes = 0x80483000u;
    static constexpr std::uint32_t empty_group = 0x80484000u, old_head = 0x80485000u;

    void SetUp() override {
        FrontendTest::SetUp();
        bind();
        using A = AwardModel;
        const float values[] = {k.k50, k.k54, k.k58, k.k5C, k.k60, k.k64, k.k68, k.k6C, k.k70,
                                k.k74, k.k78, k.k7C, k.k80, k.k84, k.k88, k.k8C, k.k90};
        // The seventeen floats are consecutive words, so values[i] lands at A::k50 + 4 * i and the
        // last, index 16, 0x40 bytes after the first. The order of the list above therefore
        // matters.
        for (std::uint32_t i = 0; i < 17; ++i) write_float(A::k50 + 4 * i, values[i]);
        translated::testing::plant_trig_game_data(rdram);
        frontend_test::plant_engine_constants(rdram);
        sdk_test::plant_format_image(rdram);
        translated::testing::plant_name(rdram, A::part_name_format, "%d");
        // The instance: three parts, each with a mesh entry whose shared mesh
        // has an empty geometry block.
        write_u32(instance + ModelInstance::model, model);
        write_u32(model + ModelRecord::root, 0);
        write_u32(model + ModelRecord::part_names, names);
        write_u32(model + ModelRecord::node_index, index);
        write_u16(index + NodeIndexBlock::part_count, 3);
        write_u32(group_at + PrimitiveGroup::count, 0);
        for (std::uint32_t p = 0; p < 3; ++p) {
            // A name table entry holds the name and the number of the part it stands for. Here
            // entry p names part p, so finding "2" leads to part 2.
            write_cstring(names + PartNameEntry::size * p, std::to_string(p));
            write_u8(names + PartNameEntry::size * p + PartNameEntry::part, static_cast<std::uint8_t>(p));
            // A mesh is reached from its part in two steps, through the part's mesh entry and then
            // the entry's shared pointer. The same mesh also goes into the slot A::mesh(p), as the
            // load keeps it.
            const std::uint32_t part = instance + ModelInstance::part(p), entry = entries + 0x100 * p, mesh = meshes + 0x100 * p;
            write_u32(part + ModelNode::meshes, entry);
            write_u32(entry + ModelMesh::shared, mesh);
            write_u32(mesh + ModelMesh::geometry, empty_group);
            write_u32(A::mesh(p), mesh);
        }
        // The entry after the third name begins with a zero byte, so it reads as an empty name.
        write_u8(names + PartNameEntry::size * 3, 0);
        write_u32(empty_group + PrimitiveGroup::count, 0);
        write_u32(A::instance, instance);
        // The chain already has a node before the frame, so the test can see that new parts go in
        // front of it and that its back link is updated.
        write_u32(FrontendScene::view + view_record::root, old_head);
        write_u32(old_head + ModelNode::previous, 0);
        // A direction of x = 3 and y = 4 is not yet unit; the frame supplies z and normalises it.
        write_float(FrontendLightSet::other + SceneLight::world_direction, 3.0f);
        write_float(FrontendLightSet::other + SceneLight::world_direction + 4, 4.0f);
    }
    void turn(float e, float angle) {
        set_args({FrontendScene::view, std::bit_cast<std::uint32_t>(e), std::bit_cast<std::uint32_t>(angle), 0});
        call(ovl1_func_800B6E28);
    }
};

TEST_F(AwardTurn, TurnsTheLightMapsTheMeshesAndChainsThePartsInOrder) {
    const float e = 0.75f, angle = 40.0f;
    CallRecorder recorder(rdram, ctx);
    std::vector<std::array<float, 3>> eyes;
    // The eye is read at the moment the mapping is entered, because the argument is just an
    // address and what lies there may have changed by the time the frame returns.
    recorder.entered = [&](std::string_view name) {
        if (name != "ovl1_func_800B92F0") return;
        const std::uint32_t at = recorder.calls.back().a[2];
        eyes.push_back({read_float(at), read_float(at + 4), read_float(at + 8)});
    };
    recorder.trace(true);
    turn(e, angle);
    recorder.trace(false);

    // The light: the first direction's z set, the second turned, both unit.
    const double a = angle / k.k54;
    // With z = 1 the length is the root of 9 + 16 + 1 = 26, about 5.099, giving roughly (0.588,
    // 0.784, 0.196).
    const glm::dvec3 first = glm::normalize(glm::dvec3(3.0, 4.0, k.k58));
    // The game's sine and cosine take radians.
    const glm::dvec3 second = glm::normalize(glm::dvec3(std::sin(a), std::cos(a), k.k58));
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(read_float(FrontendLightSet::other + SceneLight::world_direction + 4 * i), first[i], 1e-5) << i;
        EXPECT_NEAR(read_float(FrontendLightSet::other + FrontendLightSet::second + SceneLight::world_direction + 4 * i),
                    second[i], 1e-5)
            << i;
    }
    EXPECT_EQ(read_u32(FrontendScene::view + view_record::lights), FrontendLightSet::other);

    // The three mappings, with the eye the Part's formulas give.
    const auto mapped = recorder.named({"ovl1_func_800B92F0"});
    // Must hold before the loop below, which indexes the recorded calls and eyes by part.
    ASSERT_EQ(mapped.size(), 3u);
    // The mapping scale belongs to the part: 1 for part 0, 0.125 for part 1 and 1.5 for part 2.
    const float scales[3] = {k.k58, k.k78, k.k7C};
    const double turn = k.k60 / k.k64, rad = 1.0;
    // The eye moves with the angle, at a different rate on each axis. The turn factor is 2 / 90,
    // so at angle 40 the arguments are about 0.667, 1.111 and 0.889 radians, and the eye is near
    // (0.393, 0.224, -2.224).
    const double eye[3] = {k.k6C * std::cos(angle * k.k5C * turn * rad), k.k70 * std::sin(angle * k.k68 * turn * rad),
                           k.k74 + k.k58 * std::sin(angle * turn * rad)};
    for (std::uint32_t p = 0; p < 3; ++p) {
        SCOPED_TRACE(p);
        EXPECT_EQ(mapped[p].a[0], meshes + 0x100 * p);
        EXPECT_EQ(mapped[p].a[1], instance + ModelInstance::matrix);
        EXPECT_EQ(std::bit_cast<float>(mapped[p].a[3]), scales[p]);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(eyes[p][i], eye[i], 1e-5) << i;
    }

    // One matrix for all three, its translation (0, 0, 15); the chain 0, 1, 2
    // before the old head.
    std::vector<std::uint32_t> chain;
    // Stops after six nodes although four are expected, so a chain that loops back fails the
    // comparison and does not hang the test.
    for (std::uint32_t n = read_u32(FrontendScene::view + view_record::root); n != 0 && chain.size() < 6;
         n = read_u32(n + ModelNode::next))
        chain.push_back(n);
    const std::uint32_t part0 = instance + ModelInstance::part(0), part1 = instance + ModelInstance::part(1),
                        part2 = instance + ModelInstance::part(2);
    EXPECT_EQ(chain, (std::vector<std::uint32_t>{part0, part1, part2, old_head}));
    // The back links are checked separately, since a chain can read correctly forwards with a
    // wrong link behind. The head's must be zero and the old head's must now name part 2.
    EXPECT_EQ(read_u32(part0 + ModelNode::previous), 0u);
    EXPECT_EQ(read_u32(part1 + ModelNode::previous), part0);
    EXPECT_EQ(read_u32(part2 + ModelNode::previous), part1);
    EXPECT_EQ(read_u32(old_head + ModelNode::previous), part2);
    // Compares the matrices as words, so the parts must hold the same bits and not merely close
    // values.
    for (std::uint32_t i = 0; i < mtx43::size; i += 4) {
        EXPECT_EQ(read_u32(part1 + ModelNode::matrix + i), read_u32(part0 + ModelNode::matrix + i)) << i;
        EXPECT_EQ(read_u32(part2 + ModelNode::matrix + i), read_u32(part0 + ModelNode::matrix + i)) << i;
    }
    EXPECT_EQ(read_float(part0 + ModelNode::matrix + 36), 0.0f);
    EXPECT_EQ(read_float(part0 + ModelNode::matrix + 40), 0.0f);
    EXPECT_EQ(read_float(part0 + ModelNode::matrix + 44), 15.0f);
    // The turns keep the scale: every row's length is e k80 (k7C - 0).
    const double s = e * k.k80 * k.k7C;
    for (std::uint32_t row = 0; row < 3; ++row) {
        glm::dvec3 r;
        for (int c = 0; c < 3; ++c) r[c] = read_float(part0 + ModelNode::matrix + 4 * (3 * row + c));
        EXPECT_NEAR(glm::length(r), s, 1e-4) << row;
    }
}

TEST_F(AwardTurn, AMissingPartStopsNamingIt) {
    // With entry 1 renamed, a search for "1" finds nothing. The change is made before the child
    // process starts, so the child sees it too.
    write_cstring(names + PartNameEntry::size * 1, "x");
    EXPECT_DEATH(
        {
            vantor::testing::send_stdout_to_stderr();
            turn(0.75f, 40.0f);
        },
        "ovl1_func_800B6E28: no part named \"2\"|ovl1_func_800B6E28: no part named \"1\"");
}

}  // namespace
