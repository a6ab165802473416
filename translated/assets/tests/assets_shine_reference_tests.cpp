// The shine's texture coordinates, speed term and amplitude against their C
// transcriptions built for the console's processor and run under qemu (the
// same inputs must give the same bits), the directions against GLM in double
// precision, and the 16-slot caches of the view-direction coordinates.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

#include "aesk_testing/program_folder.h"
#include "aesk_testing/mips_reference.h"
#include "aesk_testing/vantor/rdram_fixture.h"
#include "assets/tests/assets_shine_fixture.h"

using namespace shine_test;

namespace {

// Runs the game's translated shine routines on a mesh, a matrix and an eye placed at fixed RDRAM
// addresses, and compares the halfwords they write with words looked up by name or with values
// computed here. The fixture plants constant set 0 before each test and rebuilds the mesh for each
// coordinate call. The looked-up words are numbered by set, matrix, eye, polygon and corner, so
// the numbering here must stay that of the reference program. Tests that need those words skip
// when the program was not built.
constexpr std::uint32_t mesh_at = 0x80300000u;
constexpr std::uint32_t matrix_at = 0x80310000u;
// The matrix takes 12 words, 0x30 bytes, so an eye 0x40 past its start does not overlap it.
constexpr std::uint32_t eye_at = 0x80310040u;

class ShineReference : public vantor::testing::RdramTest {
protected:
    // The base set-up comes first because planting writes through rdram.
    void SetUp() override {
        RdramTest::SetUp();
        plant_shine_game_data(rdram);
    }
    // GTEST_SKIP returns from this helper only, not from the test that called it, so each caller
    // checks IsSkipped() itself. A program that was built but gave no results is a failure, not a
    // skip.
    void require_reference() {
        if (std::string(SHINE_REFERENCE_ELF).empty()) GTEST_SKIP() << "built without the MIPS cross compiler or qemu";
        ASSERT_FALSE(results().empty()) << "the shine's reference program did not run under qemu";
    }
    static const std::map<std::string, std::uint32_t>& results() {
        return aesk_testing::cached_mips_program_results(QEMU_MIPS, SHINE_REFERENCE_ELF);
    }
    std::uint32_t ref(const std::string& name) const { return aesk_testing::reference_word(results(), name); }

    // Both tables are copied as raw words, so no float conversion can change a bit of the input.
    void place_view(std::uint32_t matrix, std::uint32_t eye) {
        for (int i = 0; i < 12; ++i) write_u32(matrix_at + 4 * i, shine_matrices[matrix][i]);
        for (int i = 0; i < 3; ++i) write_u32(eye_at + 4 * i, shine_eyes[eye][i]);
    }
    // Each call rebuilds the mesh at the same address, which puts 0xDEAD back in the coordinates
    // and wipes the previous call's results. The returned CaseMesh holds addresses, not values, so
    // coordinates must be read before the next call.
    CaseMesh coordinates_of(GeneratedFunction* fn) {
        const CaseMesh m = build_case_mesh(Rdram{rdram}, mesh_at);
        set_args({m.mesh, matrix_at, eye_at});
        call(fn);
        return m;
    }
    // The eye varies fastest, then the matrix, then the set: matrix 1, eye 1, set 0 is case
    // SHINE_EYE_COUNT + 1.
    static std::uint32_t view_case(std::uint32_t matrix, std::uint32_t eye, std::uint32_t set) {
        return (set * SHINE_MATRIX_COUNT + matrix) * SHINE_EYE_COUNT + eye;
    }

    // Every corner's pair against the reference, and the second block kept.
    void expect_reference_bits(GeneratedFunction* fn, const std::string& s_name, const std::string& t_name) {
        for (std::uint32_t set = 0; set < SHINE_CONSTANT_SETS; ++set) {
            plant_constants(rdram, set);
            for (std::uint32_t mi = 0; mi < SHINE_MATRIX_COUNT; ++mi) {
                for (std::uint32_t ei = 0; ei < SHINE_EYE_COUNT; ++ei) {
                    place_view(mi, ei);
                    const CaseMesh m = coordinates_of(fn);
                    // Each case owns 64 numbers, four per polygon, so the scheme has room for 16
                    // polygons; a triangle leaves its fourth number unused. In case 2, corner 1 of
                    // polygon 3 is 128 + 12 + 1 = 141.
                    const std::uint32_t base = view_case(mi, ei, set) * 64;
                    for (std::uint32_t p = 0; p < SHINE_POLYGON_COUNT; ++p) {
                        for (std::uint32_t i = 0; i < shine_polygons[p][0]; ++i) {
                            const std::string n = std::to_string(base + 4 * p + i);
                            EXPECT_EQ(read_u16(m.coordinates[p] + 4 * i), ref(s_name + n) & 0xFFFF)
                                << "set " << set << " matrix " << mi << " eye " << ei << " polygon " << p << " corner " << i;
                            EXPECT_EQ(read_u16(m.coordinates[p] + 4 * i + 2), ref(t_name + n) & 0xFFFF)
                                << "set " << set << " matrix " << mi << " eye " << ei << " polygon " << p << " corner " << i;
                        }
                    }
                    // The routines must stop after the first block, so the second block's triangle
                    // still holds the marker.
                    for (std::uint32_t i = 0; i < 3; ++i) {
                        EXPECT_EQ(read_u16(m.second_block_coordinates + 4 * i), unset_coordinate);
                        EXPECT_EQ(read_u16(m.second_block_coordinates + 4 * i + 2), unset_coordinate);
                    }
                }
            }
        }
    }
};

TEST_F(ShineReference, ViewDirectionCoordinatesGiveTheTranscriptionsBits) {
    require_reference();
    if (IsSkipped()) return;
    expect_reference_bits(func_8004ADA0, "shine_s", "shine_t");
}

TEST_F(ShineReference, ReflectionCoordinatesGiveTheTranscriptionsBits) {
    require_reference();
    if (IsSkipped()) return;
    expect_reference_bits(func_8004B0F4, "reflect_s", "reflect_t");
}

// With the first constant set (threshold 2^31) s and t are the scaled
// direction components; a float pipeline is within one unit of GLM's.
TEST_F(ShineReference, CoordinatesFollowTheDirectionsGlmComputes) {
    // The index follows the order in plant_constants: 0 is the vertex scale, 1 the offset, 3 and 4
    // the s factors, 5 and 6 the t factors, 7 and 8 the reflection's vertex scale and scale. Both
    // sides are computed in this process, so the test runs without the reference program.
    const auto c = [](int i) { return static_cast<double>(from_bits(shine_constants[0][i])); };
    for (std::uint32_t mi = 0; mi < SHINE_MATRIX_COUNT; ++mi) {
        for (std::uint32_t ei = 0; ei < SHINE_EYE_COUNT; ++ei) {
            place_view(mi, ei);
            const Matrix43 m = matrix_of(shine_matrices[mi]);
            const glm::dvec3 eye{from_bits(shine_eyes[ei][0]), from_bits(shine_eyes[ei][1]), from_bits(shine_eyes[ei][2])};
            const CaseMesh shine = coordinates_of(func_8004ADA0);
            // Copied out now because the next coordinates_of call overwrites the mesh. Eight
            // halfwords are taken per polygon to keep the stride fixed; for a triangle the last
            // two lie past its pairs, and the loop below never compares them.
            std::vector<std::uint32_t> shine_pairs;
            for (std::uint32_t p = 0; p < SHINE_POLYGON_COUNT; ++p)
                for (std::uint32_t i = 0; i < 8; ++i) shine_pairs.push_back(read_u16(shine.coordinates[p] + 2 * i));
            const CaseMesh mirror = coordinates_of(func_8004B0F4);
            for (std::uint32_t p = 0; p < SHINE_POLYGON_COUNT; ++p) {
                for (std::uint32_t i = 0; i < shine_polygons[p][0]; ++i) {
                    // After the corner count a polygon lists vertex and normal indexes in turn, so
                    // corner i has its vertex at 1 + 2i and its normal at 2 + 2i.
                    const short* v = shine_vertices[shine_polygons[p][1 + 2 * i]];
                    const short* n = shine_normals[shine_polygons[p][2 + 2 * i]];
                    const glm::dvec3 vertex{v[0], v[1], v[2]}, normal{n[0], n[1], n[2]};
                    const glm::dvec3 D = eye_direction(m, vertex, c(0), eye);
                    // s comes from the direction's x and t from its z; y has no part except
                    // through the normalizing.
                    EXPECT_NEAR(shine_pairs[8 * p + 2 * i], c(4) * (c(3) * (c(1) - D.x)), 1.0) << p << " " << i;
                    EXPECT_NEAR(shine_pairs[8 * p + 2 * i + 1], c(6) * (c(5) * (c(1) - D.z)), 1.0) << p << " " << i;
                    const glm::dvec3 r = reflection(m, vertex, c(7), eye, normal);
                    // A reflected component can be negative and has no offset added, so the
                    // halfword is read as signed: 0xFFFF counts as -1, not 65535.
                    const auto s16 = [&](std::uint32_t a) { return static_cast<double>(static_cast<std::int16_t>(read_u16(a))); };
                    EXPECT_NEAR(s16(mirror.coordinates[p] + 4 * i), c(8) * r.x, 1.0) << p << " " << i;
                    EXPECT_NEAR(s16(mirror.coordinates[p] + 4 * i + 2), c(8) * r.z, 1.0) << p << " " << i;
                }
            }
        }
    }
}

// What a previous call left in the caches is never used: their tags are
// emptied first. Vertex 17 evicts vertex 1 from slot 1, and vertex 1 is
// computed again when it comes back (the pairs equal the reference, which
// computes every corner on its own).
TEST_F(ShineReference, TheCachesStartEmptyAndSlotsHoldTheLastIndex) {
    require_reference();
    if (IsSkipped()) return;
    place_view(1, 1);
    // Each slot gets a tag that looks valid for index s and a wrong vector. A routine that trusted
    // them would take 0.5 for the low vertices and miss the reference pairs.
    for (std::uint32_t s = 0; s < EnvDirectionCache::count; ++s) {
        write_u16(EnvDirectionCache::tag(s), s);
        write_u16(EnvNormalCache::tag(s), s);
        for (int c = 0; c < 3; ++c) {
            write_float(EnvDirectionCache::slot(s) + 4 * c, 0.5f);
            write_float(EnvNormalCache::slot(s) + 4 * c, 0.5f);
        }
    }
    const CaseMesh m = coordinates_of(func_8004ADA0);
    const std::uint32_t base = view_case(1, 1, 0) * 64;
    for (std::uint32_t p = 0; p < SHINE_POLYGON_COUNT; ++p) {
        for (std::uint32_t i = 0; i < shine_polygons[p][0]; ++i) {
            const std::string n = std::to_string(base + 4 * p + i);
            EXPECT_EQ(read_u16(m.coordinates[p] + 4 * i), ref("shine_s" + n) & 0xFFFF) << p << " " << i;
            EXPECT_EQ(read_u16(m.coordinates[p] + 4 * i + 2), ref("shine_t" + n) & 0xFFFF) << p << " " << i;
        }
    }
    // The last polygon's corners: vertices 1, 17, 1, 5 and normals 1, 3, 17, 0.
    EXPECT_EQ(read_u16(EnvDirectionCache::tag(1)), 1u);
    // Normals 1, 3, 17 and 0 fall in slots 1, 3, 1 and 0, so slot 1 ends with 17. For the vertices
    // the order 1, 17, 1 leaves 1 there.
    EXPECT_EQ(read_u16(EnvNormalCache::tag(1)), 17u);
    EXPECT_EQ(read_u16(EnvDirectionCache::tag(5)), 5u);
    // This tag was planted as 15, so finding it empty proves the clearing even for a slot the mesh
    // never uses.
    EXPECT_EQ(read_u16(EnvDirectionCache::tag(15)), EnvDirectionCache::empty) << "no vertex 15 or 31";
    const Matrix43 x = matrix_of(shine_matrices[1]);
    const glm::dvec3 eye{from_bits(shine_eyes[1][0]), from_bits(shine_eyes[1][1]), from_bits(shine_eyes[1][2])};
    const glm::dvec3 D = eye_direction(x, {shine_vertices[1][0], shine_vertices[1][1], shine_vertices[1][2]},
                                       from_bits(shine_constants[0][0]), eye);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(read_float(EnvDirectionCache::slot(1) + 4 * c), D[c], 1e-6);
    // The normal slots hold the normals turned by the rotation rows, made unit.
    const glm::dvec3 n17{shine_normals[17][0], shine_normals[17][1], shine_normals[17][2]};
    // Only the rows are applied, without the translation, since a normal is a direction.
    const glm::dvec3 N = glm::normalize(glm::dvec3{glm::dot(x.rows[0], n17), glm::dot(x.rows[1], n17), glm::dot(x.rows[2], n17)});
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(read_float(EnvNormalCache::slot(1) + 4 * c), N[c], 1e-6);
}

// The speed term and the amplitude, seen through the flicker of mesh 'b'
// (an even frame) whose copy's vertex 1 lies 16 above vertex 0: vertex 0 is
// lowered by the draw modulo n, or not at all when n is 0.
TEST_F(ShineReference, TheAmplitudeIsTheTranscriptionsN) {
    require_reference();
    if (IsSkipped()) return;
    // The record reaches the drawn vertices V through entry and mesh, and the untouched copy C
    // directly. The blocks lie 0x100 apart.
    constexpr std::uint32_t R = 0x80320000u, I = 0x80320100u, entry = 0x80320200u, mesh = 0x80320300u;
    constexpr std::uint32_t V = 0x80320400u, C = 0x80320500u;
    write_u32(game_frame_counter, 6);
    for (std::uint32_t i = 0; i < SPEED_CASE_COUNT; ++i) {
        const unsigned int* k = speed_cases[i];
        // Cleared for each case, so that nothing the previous call stored in the record carries
        // over.
        for (std::uint32_t o = 0; o < ModelEffectRecord::size; o += 4) write_u32(R + o, 0);
        write_u16(R + ModelEffectRecord::kind, 0);
        write_u32(R + ModelEffectRecord::instance, I);
        write_u32(R + ModelEffectRecord::flicker_b, entry);
        write_u32(R + ModelEffectRecord::copy_b, C);
        write_u32(R + ModelEffectRecord::speed_low, k[1]);
        write_u32(R + ModelEffectRecord::speed_high, k[2]);
        write_u32(entry + MeshNameEntry::mesh, mesh);
        write_u32(mesh + ModelMesh::vertices, V);
        // Offset 4 is a vertex's third coordinate. The 0x7777 in V marks what the routine did not
        // write.
        for (std::uint32_t j = 0; j < ModelEffectRecord::copy_vertices; ++j) {
            write_u16(C + 8 * j + 4, j == 0 ? 500 : 516);
            write_u16(V + 8 * j + 4, 0x7777);
        }
        // The offset is a double given as two words, the high one first.
        write_u32(ModelShineData::speed_offset, k[3]);
        write_u32(ModelShineData::speed_offset + 4, k[4]);
        write_u32(ModelShineData::amplitude_scale, k[5]);
        write_u32(ModelShineData::amplitude_offset, k[6]);
        write_u32(ModelShineData::amplitude_threshold, k[7]);
        const std::uint32_t seed = 0x1234567u + 77u * i;
        write_u32(random_seed, seed);
        set_args({R, eye_at, k[0]});
        call(func_8004B780);
        const std::int32_t n = static_cast<std::int32_t>(ref("n" + std::to_string(i)));
        // Handled apart because r % n is undefined for zero. The unchanged seed shows that no
        // number was drawn either.
        if (n == 0) {
            EXPECT_EQ(read_u16(V + 4), 0x7777u) << "case " << i << ": no flicker without an amplitude";
            EXPECT_EQ(read_u32(random_seed), seed) << "case " << i;
            continue;
        }
        const std::int32_t r = static_cast<std::int32_t>(replay_draws(rdram, seed, 1)[0]);
        // With r = 47 and n = 40 the vertex goes to 500 - 7 = 493. The mask covers a drop of more
        // than 500: -100 is stored as 65436.
        EXPECT_EQ(read_u16(V + 4), static_cast<std::uint32_t>(500 - r % n) & 0xFFFF) << "case " << i << " n " << n;
        EXPECT_EQ(read_u16(V + 12), 0x7777u) << "case " << i << ": vertex 1 lies 16 above vertex 0";
    }
}

}  // namespace
