#pragma once
// The mission outcome screen of front-end state 3: its set-up routines, the
// results texts with the grade evaluation, and the turning award model with
// its reflection-mapped parts.
#include <cstdint>

#include "halden/context.h"
#include "sections/code_sections.h"

// a0 view record (not read): loads the award model and its three part meshes.
[[gnu::noinline]] void ovl1_func_800B6D0C(std::uint8_t* rdram, RegisterContext* ctx);
// a0 view record, a1 fade, a2 angle, a3 swing (float bits): turns the light,
// maps and places the three parts and pushes them on the view's chain.
[[gnu::noinline]] void ovl1_func_800B6E28(std::uint8_t* rdram, RegisterContext* ctx);
// a0 mesh record, a1 4x3 matrix, a2 eye (three floats), a3 scale (float
// bits): reflection-mapped texture coordinates for the mesh.
[[gnu::noinline]] void ovl1_func_800B92F0(std::uint8_t* rdram, RegisterContext* ctx);
