#pragma once
// The game's float math: the console SDK's trigonometry and matrix routines it
// carries, and its own 4x3 matrix, vector, quaternion, visibility, lighting
// and spline routines. The records they work on are named here.
#include <cstdint>
#include <span>

#include "records/math_constants.h"
#include "records/math_records.h"
#include "records/render_state.h"
#include "sections/code_sections.h"
#include "halden/context.h"

// Cosine, sine, square root and the two wrappers: osExit is no exit but the
// sine of f12 (its wrapper), func_8002BAD0 the square root.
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

}  // namespace translated
