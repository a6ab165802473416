#pragma once
// What the shine tests share: the game-image data the effects read (the
// nine effect models' names, the mesh names, the speed ranges and the
// constants, those of the reference program's first set), a mesh built in
// RDRAM from the reference cases, the generator replayed from a planted
// seed, and the directions GLM computes in double precision.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "aesk_testing/translated/game_data.h"
#include "halden/context.h"
#include "halden/translated.h"
#include "assets/assets_shine.h"
#include "assets/tests/mips/shine_reference_cases.h"
#include "frame/frame_services.h"
#include "records/addresses.h"
#include "records/assets.h"
#include "records/game_progress.h"
#include "records/model_effects.h"
#include "records/model_mesh.h"
#include "records/texture_files.h"

namespace shine_test {

using namespace translated::records;
using translated::testing::GameDatum;
using mips::gpr;

// The names the asset writer's shine models carry, in the order compared.
inline const char* const effect_model_names[ModelEffectRecord::kind_count] = {
    "skiff", "glider", "hauler", "rover", "strider1", "pod", "warbird2", "racer", "orb"};

inline float from_bits(std::uint32_t b) { return std::bit_cast<float>(b); }

// Low and high of speed range k (kinds 0..6, then 7 and 8 together).
inline float range_low(std::uint32_t k) { return 10.0f * static_cast<float>(k) + 100.0f; }
inline float range_high(std::uint32_t k) { return 10.0f * static_cast<float>(k) + 200.0f; }

inline constexpr float amplitude_scale = 40.0f;
inline constexpr float amplitude_offset = 3.0f;
inline constexpr float eye_pull = 0.25f;
inline constexpr std::uint32_t environment_texture = 2;

// Constant set `set` of the reference cases planted where the routines read them.
inline void plant_constants(std::uint8_t* rdram, std::uint32_t set) {
    const unsigned int* k = shine_constants[set];
    const std::uint32_t at[10] = {ModelShineData::shine_vertex_scale, ModelShineData::shine_offset,
                                  ModelShineData::shine_threshold,    ModelShineData::shine_s_inner,
                                  ModelShineData::shine_s_outer,      ModelShineData::shine_t_inner,
                                  ModelShineData::shine_t_outer,      ModelShineData::reflection_vertex_scale,
                                  ModelShineData::reflection_scale,   ModelShineData::reflection_threshold};
    std::vector<GameDatum> data;
    for (int i = 0; i < 10; ++i) data.push_back({at[i], k[i], 4, "a constant of the reference program's cases"});
    translated::testing::plant(rdram, data);
}

inline void plant_shine_game_data(std::uint8_t* rdram) {
    for (std::uint32_t k = 0; k < ModelEffectRecord::kind_count; ++k) {
        translated::testing::plant_name(rdram, ModelShineData::model_names[k], effect_model_names[k]);
    }
    translated::testing::plant_name(rdram, ModelShineData::shine_mesh_name, "shine");
    translated::testing::plant_name(rdram, ModelShineData::flicker_name_format, "fl_%c");
    translated::testing::plant_name(rdram, ModelShineData::reflective_name_a, "mirl");
    translated::testing::plant_name(rdram, ModelShineData::reflective_name_b, "mirr");
    std::vector<GameDatum> data;
    for (std::uint32_t k = 0; k < 8; ++k) {
        data.push_back(translated::testing::float_datum(ModelShineData::speed_ranges + 8 * k, range_low(k),
                                                        "a speed range's low end, a different one per kind"));
        data.push_back(translated::testing::float_datum(ModelShineData::speed_ranges + 8 * k + 4, range_high(k),
                                                        "its high end"));
    }
    data.push_back(translated::testing::double_datum(ModelShineData::speed_offset, 0.0, "no speed offset"));
    data.push_back(translated::testing::float_datum(ModelShineData::amplitude_scale, amplitude_scale,
                                                    "the amplitude that t = 1 adds"));
    data.push_back(translated::testing::float_datum(ModelShineData::amplitude_offset, amplitude_offset,
                                                    "the amplitude at t = 0"));
    data.push_back(translated::testing::float_datum(ModelShineData::amplitude_threshold, 2147483648.0f,
                                                    "2^31: the unsigned conversion's threshold"));
    data.push_back(translated::testing::float_datum(ModelShineData::eye_pull, eye_pull,
                                                    "the share of the eye's offset the reflective meshes see"));
    data.push_back({env_map_texture, environment_texture, 2, "the environment texture's index"});
    translated::testing::plant(rdram, data);
    plant_constants(rdram, 0);
}

// The draws the generator makes from seed on, replayed with the game's own
// generator and the seed put back.
inline std::vector<std::uint32_t> replay_draws(std::uint8_t* rdram, std::uint32_t seed, std::size_t count) {
    const gpr kept = mips::lw(rdram, mips::addr(random_seed));
    mips::sw(rdram, mips::addr(random_seed), seed);
    std::vector<std::uint32_t> out;
    RegisterContext ctx{};
    for (std::size_t i = 0; i < count; ++i) {
        func_80003B60(rdram, &ctx);
        out.push_back(mips::lo32(ctx.r[mips::v0]));
    }
    mips::sw(rdram, mips::addr(random_seed), kept);
    return out;
}

// The reference cases' mesh in RDRAM at `at`: one block of the cases'
// polygons, each {flags, layout, texture word, normal indexes (2 words),
// vertex indexes (2 words), coordinate pairs}, and a second block of one
// triangle; the vertex and normal records after them.
struct CaseMesh {
    std::uint32_t mesh = 0;
    std::vector<std::uint32_t> coordinates;  // of each polygon of the first block
    std::uint32_t second_block_coordinates = 0;
};

inline constexpr std::uint32_t unset_coordinate = 0xDEAD;

// Words and halfwords of RDRAM by literal address.
struct Rdram {
    std::uint8_t* rdram;
    void write_u32(std::uint32_t a, std::uint32_t v) const { mips::sw(rdram, mips::addr(a), v); }
    void write_u16(std::uint32_t a, std::uint32_t v) const { mips::sh(rdram, mips::addr(a), v); }
};

inline std::uint32_t put_polygon(Rdram t, std::uint32_t at, const unsigned short* p) {
    const std::uint32_t c = p[0];
    const std::uint32_t words = 7 + c;
    t.write_u32(at + MeshPrimitive::flags, c == 4 ? MeshPrimitive::quad : 0);
    t.write_u32(at + MeshPrimitive::layout, MeshPrimitive::layout_word(words, 20, 0, 12, 28));
    t.write_u32(at + MeshPrimitive::material, 0x00031234);
    for (std::uint32_t i = 0; i < 4; ++i) {
        t.write_u16(at + 12 + 2 * i, i < c ? p[2 + 2 * i] : 0);
        t.write_u16(at + 20 + 2 * i, i < c ? p[1 + 2 * i] : 0);
    }
    for (std::uint32_t i = 0; i < c; ++i) {
        t.write_u16(at + 28 + 4 * i, unset_coordinate);
        t.write_u16(at + 30 + 4 * i, unset_coordinate);
    }
    return at + 4 * words;
}

inline CaseMesh build_case_mesh(Rdram t, std::uint32_t at) {
    CaseMesh m;
    m.mesh = at;
    for (std::uint32_t o = 0; o < ModelMesh::size; o += 4) t.write_u32(at + o, 0);
    const std::uint32_t block = at + ModelMesh::size;
    const std::uint32_t second = block + PrimitiveGroup::size;
    std::uint32_t p = second + PrimitiveGroup::size;
    t.write_u32(at + ModelMesh::flags, ModelMesh::keep_lists);
    t.write_u32(at + ModelMesh::geometry, block);
    t.write_u32(block + PrimitiveGroup::next, second);
    t.write_u32(block + PrimitiveGroup::first, p);
    t.write_u32(block + PrimitiveGroup::count, SHINE_POLYGON_COUNT);
    for (std::uint32_t i = 0; i < SHINE_POLYGON_COUNT; ++i) {
        m.coordinates.push_back(p + 28);
        p = put_polygon(t, p, shine_polygons[i]);
    }
    t.write_u32(second + PrimitiveGroup::next, 0);
    t.write_u32(second + PrimitiveGroup::first, p);
    t.write_u32(second + PrimitiveGroup::count, 1);
    m.second_block_coordinates = p + 28;
    p = put_polygon(t, p, shine_polygons[0]);
    t.write_u32(at + ModelMesh::vertices, p);
    for (std::uint32_t i = 0; i < SHINE_VERTEX_COUNT; ++i, p += 8) {
        for (int c = 0; c < 3; ++c) t.write_u16(p + 2 * c, static_cast<std::uint16_t>(shine_vertices[i][c]));
        t.write_u16(p + 6, 0x5555);
    }
    t.write_u32(at + ModelMesh::normals, p);
    for (std::uint32_t i = 0; i < SHINE_NORMAL_COUNT; ++i, p += 8) {
        for (int c = 0; c < 3; ++c) t.write_u16(p + 2 * c, static_cast<std::uint16_t>(shine_normals[i][c]));
        t.write_u16(p + 6, 0x5555);
    }
    return m;
}

// A 4x3 matrix of the game (three rows, then the translation) and a point
// through it, in double precision.
struct Matrix43 {
    glm::dmat3 rows;  // rows[i][j]: row i, column j
    glm::dvec3 translation;
};
inline Matrix43 matrix_of(const unsigned int* m) {
    Matrix43 r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) r.rows[i][j] = from_bits(m[3 * i + j]);
    r.translation = {from_bits(m[9]), from_bits(m[10]), from_bits(m[11])};
    return r;
}
inline glm::dvec3 through(const Matrix43& m, glm::dvec3 p) {
    glm::dvec3 out;
    for (int i = 0; i < 3; ++i) out[i] = glm::dot(m.rows[i], p) + m.translation[i];
    return out;
}
// The eye-to-vertex direction, and the eye direction reflected about a normal.
inline glm::dvec3 eye_direction(const Matrix43& m, glm::dvec3 vertex, double scale, glm::dvec3 eye) {
    return glm::normalize(through(m, vertex * scale) - eye);
}
inline glm::dvec3 reflection(const Matrix43& m, glm::dvec3 vertex, double scale, glm::dvec3 eye, glm::dvec3 normal) {
    return glm::normalize(glm::reflect(eye_direction(m, vertex, scale, eye), glm::normalize(normal)));
}

}  // namespace shine_test
