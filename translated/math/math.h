#pragma once
// The game's float math: the console SDK's trigonometry and matrix routines it
// carries, and its own 4x3 matrix, vector, quaternion, visibility, lighting
// and spline routines. The records they work on are named here.
#include <cstdint>
#include <span>

#include "sections/code_sections.h"
#include "vantor/context.h"

// Cosine, sine, square root and the two wrappers.
GeneratedFunction func_80025000, func_80025130, func_8002B2E0, osExit, func_8002BAD0;
// Console SDK matrices (4x4 float and fixed-point).
GeneratedFunction guMtxIdent, guMtxIdentF, guMtxF2L, func_80027104, func_80026DC0, guMtxCatL, guMtxXFMF,
    guMtxXFML, guPerspectiveF, guPerspective, guTranslate, guScaleF;
// 4x3 matrices.
GeneratedFunction func_80013C14, func_80013E38, func_80013EF4, func_8001700C, func_80017E0C, func_800180F0,
    func_800180B0, func_80017E4C, func_80017E80, func_80018128, func_800181B4, func_80018240, func_80017EDC,
    func_80017F78, func_80018014, func_8001863C, func_80018768, func_800137D0, func_800138B0;
// Vectors and quaternions.
GeneratedFunction func_800188A4, func_800188D0, func_80018918, func_80018960, func_80013F98, func_80018990,
    func_8001853C, func_8001721C, func_800182CC, func_800183D4, func_800184C0, func_80017578;
// Arcsine, arccosine, two-argument angle, remainder.
GeneratedFunction func_80016CE0, func_80017DE4, func_80016E8C, func_80017DC0;
// Visibility, lighting and its register-interface helpers, spline.
GeneratedFunction func_8001780C, func_80013268, func_80013164, func_800131C8, func_80013238, func_800139E8;

namespace translated {

std::span<const FunctionEntry> math_functions();

namespace math {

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

namespace view_record {
inline constexpr int aspect_numerator = 0x10;    // s32
inline constexpr int aspect_denominator = 0x14;  // s32
inline constexpr int field_of_view = 0x20;
inline constexpr int near_limit = 0x24;
inline constexpr int far_limit = 0x28;
inline constexpr int matrix = 0x2C;              // 4x3 float matrix
}  // namespace view_record

namespace game_render_state {
inline constexpr std::uint32_t address = 0x8010C430u;
inline constexpr int width = 0x00;                // u32
inline constexpr int horizontal_limit = 0x08;     // float
inline constexpr int horizontal_scale_num = 0x0C; // u32, over +0x00
}  // namespace game_render_state

// The visibility test's cotangent cache and the probe that measures a matrix's scale.
namespace visibility_cache {
inline constexpr std::uint32_t field_of_view = 0x8002E7D4u;
inline constexpr std::uint32_t cotangent = 0x8002E7D8u;
inline constexpr std::uint32_t probe = 0x8002E7DCu;
}  // namespace visibility_cache

namespace lit_mesh_record {
inline constexpr int flags = 0x0C;          // bit 0 float positions, bit 1 float normals
inline constexpr int second_lights = 0x10;
inline constexpr int positions = 0x24;
inline constexpr int normals = 0x28;
inline constexpr std::uint32_t float_positions = 1u, float_normals = 2u;
}  // namespace lit_mesh_record

namespace lighting_material {
inline constexpr int ka = 0x00, kd = 0x04, ks = 0x08;
inline constexpr int shininess = 0x0C;  // byte
}  // namespace lighting_material

// The record whose word +4 heads the first light list.
namespace light_list_holder {
inline constexpr int head = 0x04;
}

namespace light_record {
inline constexpr int next = 0x00;
inline constexpr int kind = 0x08;  // byte
inline constexpr int colour = 0x24;  // r, g, b floats
inline constexpr int range_switch = 0x30;
inline constexpr int position = 0x38;
inline constexpr int direction = 0x44;
inline constexpr int range = 0x50;
inline constexpr std::uint32_t ambient = 0, directional = 1, point = 2;
}  // namespace light_record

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

}  // namespace math
}  // namespace translated
