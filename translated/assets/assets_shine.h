#pragma once
// The shine and flicker effects of a few named models, the mesh lookup by
// name and the polygon texture setter they use.
#include <cstdint>

#include "halden/context.h"

// a0 instance, a1 name: v0 = its MeshNameEntry, 0 when none; a0 = the
// characters compared in the match (1..7), 0 when none.
[[gnu::noinline]] void func_80050D5C(std::uint8_t* rdram, RegisterContext* ctx);
// a0 mesh, a1 texture index to replace (0xFFFF: every polygon), a2 the new one.
[[gnu::noinline]] void func_80050E04(std::uint8_t* rdram, RegisterContext* ctx);

// a0 instance: v0 = a new effect record, 0 when the heap has none.
[[gnu::noinline]] void func_8004BD04(std::uint8_t* rdram, RegisterContext* ctx);
// a0 instance, a1 effect record: fills the record for the instance's model.
[[gnu::noinline]] void func_8004B408(std::uint8_t* rdram, RegisterContext* ctx);
// a0 effect record, a1 eye position, a2 the object's speed (float bits):
// the frame's coordinates and flicker.
[[gnu::noinline]] void func_8004B780(std::uint8_t* rdram, RegisterContext* ctx);
// The effect task's handler: a0 task record, a1 message, a2 argument; v0 = 1.
[[gnu::noinline]] void func_8004BA80(std::uint8_t* rdram, RegisterContext* ctx);
// a0 mesh, a1 4x3 matrix, a2 eye: view-direction texture coordinates.
[[gnu::noinline]] void func_8004ADA0(std::uint8_t* rdram, RegisterContext* ctx);
// a0 mesh, a1 4x3 matrix, a2 eye: reflection texture coordinates.
[[gnu::noinline]] void func_8004B0F4(std::uint8_t* rdram, RegisterContext* ctx);
// a0 vertex array, a1 its copy, a2 amplitude: one flicker.
[[gnu::noinline]] void func_8004BD54(std::uint8_t* rdram, RegisterContext* ctx);
// a0 effect record: frees its two vertex copies.
[[gnu::noinline]] void func_8004BE04(std::uint8_t* rdram, RegisterContext* ctx);
