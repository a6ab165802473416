#pragma once
// The records of the game's float math: the SDK's 4x4 float and fixed-point
// matrices, the engine's 4x3 matrix, vectors and quaternions, the view
// record, the lighting records and cache, and the spline record.
#include <cstdint>

namespace translated::records {

// The SDK's 4x4 float matrix: row-major, points are row vectors.
namespace mtx44f {
inline constexpr int size = 64;
constexpr int element(int row, int column) { return 16 * row + 4 * column; }
}  // namespace mtx44f

// The console's s15.16 matrix: the word at integer_word(i, k) holds the
// integer halves of elements (i, 2k) and (i, 2k + 1), fraction_word the
// fractions in the same arrangement.
namespace mtx_fixed {
inline constexpr int size = 64;
constexpr int integer_word(int row, int pair) { return 8 * row + 4 * pair; }
constexpr int fraction_word(int row, int pair) { return 0x20 + 8 * row + 4 * pair; }
}  // namespace mtx_fixed

// The engine's 4x3 float matrix: Rij is element 3i + j, the translation is
// elements 9 to 11; a point p maps to p'i = Ri0 p0 + Ri1 p1 + Ri2 p2 + Ti.
namespace mtx43 {
inline constexpr int size = 48;
constexpr int element(int k) { return 4 * k; }
constexpr int rotation(int i, int j) { return 4 * (3 * i + j); }
constexpr int translation(int i) { return 4 * (9 + i); }
}  // namespace mtx43

namespace vec3 {
inline constexpr int size = 12;
inline constexpr int x = 0x0, y = 0x4, z = 0x8;
constexpr int component(int i) { return 4 * i; }
}  // namespace vec3

// (w, x, y, z), w the scalar part.
namespace quat {
inline constexpr int size = 16;
inline constexpr int w = 0x0, x = 0x4, y = 0x8, z = 0xC;
}  // namespace quat

// SceneView: the record one 3D view draws.
namespace view_record {
inline constexpr int root = 0x00;              // ModelNode, 0 = none
inline constexpr int lights = 0x04;            // first SceneLight of the view
inline constexpr int selector1_objects = 0x08;  // object list drawn after the depth bins
inline constexpr int selector0_objects = 0x0C;  // object list drawn before the meshes
inline constexpr int aspect_numerator = 0x10;    // s32 viewport width
inline constexpr int aspect_denominator = 0x14;  // s32 viewport height
inline constexpr int centre_x = 0x18;            // s32, its low 16 bits used
inline constexpr int centre_y = 0x1C;
inline constexpr int field_of_view = 0x20;
inline constexpr int near_limit = 0x24;
inline constexpr int far_limit = 0x28;
inline constexpr int matrix = 0x2C;  // 4x3 float matrix
}  // namespace view_record

// The visibility test's cotangent cache and the probe that measures a matrix's scale.
namespace visibility_cache {
inline constexpr std::uint32_t field_of_view = 0x8002E7D4u;
inline constexpr std::uint32_t cotangent = 0x8002E7D8u;
inline constexpr std::uint32_t probe = 0x8002E7DCu;
}  // namespace visibility_cache

// The 16-byte material descriptor of the lighting: per texture slot at
// slot_descriptor_copies, or the image's default. The lit mesh and its
// lights are ModelMesh and SceneLight (records/model_mesh.h).
namespace lighting_material {
inline constexpr int ka = 0x00, kd = 0x04, ks = 0x08;
inline constexpr int shininess = 0x0C;  // byte
inline constexpr int size = 16;
inline constexpr std::uint32_t default_descriptor = 0x8002E5D0;
}  // namespace lighting_material

namespace light_cache {
inline constexpr std::uint32_t entries = 0x8010F860u;
inline constexpr std::uint32_t validity = 0x80105EF0u;  // 32 words, one bit per entry
inline constexpr int entry_count = 1024;
inline constexpr int entry_size = 44;
inline constexpr int diffuse = 0x00, ambient = 0x0C, specular = 0x18;  // r, g, b floats each
inline constexpr int shininess = 0x24;
inline constexpr int normal_index = 0x28;  // u16
}  // namespace light_cache

// Per-vertex lighting flags (the fifth argument).
namespace lighting_flags {
inline constexpr std::uint32_t quad = 0x08, per_vertex_colour = 0x10, per_vertex_normal = 0x20;
}

namespace spline_record {
inline constexpr int count = 0x00;   // s32 control points
inline constexpr int points = 0x04;  // 12-byte (x, y, z) entries
inline constexpr int knots = 0x08;   // count - 2 floats
}  // namespace spline_record

}  // namespace translated::records
