#pragma once
// The mission outcome screen of front-end state 3: its set-up routines, the
// results texts with the grade evaluation, and the turning award model with
// its reflection-mapped parts.
#include <cstdint>

#include "halden/context.h"
#include "sections/code_sections.h"

// a0 controller, a1 mission statistics, a2 mission, a3 outcome code (0
// completed, 1..3 the others): the screen, until its curtain has closed.
[[gnu::noinline]] void ovl1_func_800B6588(std::uint8_t* rdram, RegisterContext* ctx);
// a0 view record (not read): loads the award model and its three part meshes.
[[gnu::noinline]] void ovl1_func_800B6D0C(std::uint8_t* rdram, RegisterContext* ctx);
// a0 view record, a1 fade, a2 angle, a3 swing (float bits): turns the light,
// maps and places the three parts and pushes them on the view's chain.
[[gnu::noinline]] void ovl1_func_800B6E28(std::uint8_t* rdram, RegisterContext* ctx);
// a0 instance (not read), a1 grade: the light colours of the grade.
[[gnu::noinline]] void ovl1_func_800B71B0(std::uint8_t* rdram, RegisterContext* ctx);
// a0 1 for the emblem's panel (grade 0): the panel and the closing curtain.
[[gnu::noinline]] void ovl1_func_800B72F0(std::uint8_t* rdram, RegisterContext* ctx);
// a0 outcome code: the title picture, in the language's variant.
[[gnu::noinline]] void ovl1_func_800B7420(std::uint8_t* rdram, RegisterContext* ctx);
// a0 mission statistics, a1 mission, a2 outcome code (bytes): evaluates the
// grade, has the progress saved and lays out the results texts; v0 the
// mission's best grade.
[[gnu::noinline]] void ovl1_func_800B75EC(std::uint8_t* rdram, RegisterContext* ctx);
// a0 mesh record, a1 4x3 matrix, a2 eye (three floats), a3 scale (float
// bits): reflection-mapped texture coordinates for the mesh.
[[gnu::noinline]] void ovl1_func_800B92F0(std::uint8_t* rdram, RegisterContext* ctx);
// The sound banks, the four music pieces and the two channel levels.
[[gnu::noinline]] void ovl1_func_800BB57C(std::uint8_t* rdram, RegisterContext* ctx);
// f12 level, f14 step (not read): every results text gets the level's alpha.
[[gnu::noinline]] void ovl1_func_800BBFC8(std::uint8_t* rdram, RegisterContext* ctx);
// f12 fade, a1 1 for the emblem's panel: the panel grows, shown past its threshold.
[[gnu::noinline]] void ovl1_func_800BC268(std::uint8_t* rdram, RegisterContext* ctx);
