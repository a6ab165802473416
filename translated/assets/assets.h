#pragma once
// The asset group: loading an asset's texture and model files into linked
// records and entering its models in the model registry; the registry's
// queries and emptying; model instances (by name into heap or pool blocks,
// into a caller's memory, with a private tintable mesh copy), their release
// with the display-list release sweep, and their borrowed slots; the mesh
// flag and colour walkers; and the resets before a scene is set up.
#include <cstdint>
#include <span>

#include "halden/context.h"
#include "sections/code_sections.h"

// ---- loading and the registry -----------------------------------------------------------

// a0 asset name, a1 three float colour multipliers or 0, a2 option bits
// (0x1 resident, 0x2 the image step, 0x4 with 0x2 twice), a3 mesh flag bits
// to set or 0.
[[gnu::noinline]] void func_8004DCEC(std::uint8_t* rdram, RegisterContext* ctx);
// a0 model name: v0 = 1 when registered, else 0.
[[gnu::noinline]] void func_8004E608(std::uint8_t* rdram, RegisterContext* ctx);
// a0 model name: v0 = the model record when registered and single-part, else 0.
[[gnu::noinline]] void func_8004F3B0(std::uint8_t* rdram, RegisterContext* ctx);
// Empties the registry's buckets and frees the model files' blocks.
[[gnu::noinline]] void func_80050A38(std::uint8_t* rdram, RegisterContext* ctx);
// a0 first mesh of a chain, a1 new base, a2 old base, a3 texture index
// array or 0, sp+16 mesh-name list: relocates the chain's meshes.
[[gnu::noinline]] void func_80050054(std::uint8_t* rdram, RegisterContext* ctx);
// a0 tree node, a1 new base, a2 old base, a3 texture index array, sp+16
// mesh-name list: relocates the tree and builds its node matrices.
[[gnu::noinline]] void func_800501AC(std::uint8_t* rdram, RegisterContext* ctx);
// a0 tree node, a1 mesh-name list: builds the lists of the tree's meshes
// that the list does not name.
[[gnu::noinline]] void func_800512E4(std::uint8_t* rdram, RegisterContext* ctx);

// ---- instances --------------------------------------------------------------------------

// a0 model name: v0 = a new instance, 0 when none is made.
[[gnu::noinline]] void func_8004E714(std::uint8_t* rdram, RegisterContext* ctx);
// a0 model record, a1 180 bytes for the instance or 0: v0 = the instance.
[[gnu::noinline]] void func_80050AF8(std::uint8_t* rdram, RegisterContext* ctx);
// a0 model name: v0 = a new instance with a private copy of the first mesh, or 0.
[[gnu::noinline]] void func_8004EB9C(std::uint8_t* rdram, RegisterContext* ctx);
// a0 private-copy instance, a1 four multiplier bytes: tints the copy.
[[gnu::noinline]] void func_8004EDAC(std::uint8_t* rdram, RegisterContext* ctx);
// a0 instance: releases it.
[[gnu::noinline]] void func_8004F000(std::uint8_t* rdram, RegisterContext* ctx);
// a0 instance: gives its borrowed slot back unless it keeps it.
[[gnu::noinline]] void func_800511D4(std::uint8_t* rdram, RegisterContext* ctx);
// a0 instance: the release sweep on its model; 0: on every model not resident.
[[gnu::noinline]] void func_8004F1DC(std::uint8_t* rdram, RegisterContext* ctx);
// a0 instance: func_80050E9C on its model's tree.
[[gnu::noinline]] void func_80050E78(std::uint8_t* rdram, RegisterContext* ctx);
// a0 tree node: hands back the cached lists of every mesh of the tree.
[[gnu::noinline]] void func_80050E9C(std::uint8_t* rdram, RegisterContext* ctx);

// ---- the draw queue -----------------------------------------------------------------------

// a0 view record, a1 instance, a2 bounding-sphere centre, a3 radius (float
// bits): v0 = 1 when queued on the view's draw list, 0 when not in view.
[[gnu::noinline]] void func_8004F4F0(std::uint8_t* rdram, RegisterContext* ctx);
// a0 view record, a1 instance, a2 frame placing it, a3 base scale, sp+16
// growth (float bits): v0 = 1 when queued, 0 when not in view.
[[gnu::noinline]] void func_8004F8CC(std::uint8_t* rdram, RegisterContext* ctx);
// a0 view record, a2 centre, a3 radius (float bits): v0 = 1 in view, else 0.
[[gnu::noinline]] void func_80050C70(std::uint8_t* rdram, RegisterContext* ctx);

// ---- named points and parts ---------------------------------------------------------------

// a0 instance, a1 point name, a2 variant, a3 frame out, sp+16 matrix buffer
// or 0, sp+20 buffer already holds the part's world matrix: v0 = 1 found.
[[gnu::noinline]] void func_8004FBC4(std::uint8_t* rdram, RegisterContext* ctx);
// a0 instance, a1 point name or 0 (then by the entry number at a3), a2
// variant, a3 entry number word, sp+16 frame out, sp+20 buffer, sp+24 buffer
// valid: v0 = 1 found.
[[gnu::noinline]] void func_8004FDE0(std::uint8_t* rdram, RegisterContext* ctx);
// a0 instance, a1 point name, a2 entry number word or 0: v0 = the variant count, 0 absent.
[[gnu::noinline]] void func_80050F8C(std::uint8_t* rdram, RegisterContext* ctx);
// a0 instance, a1 cursor: v0 = 1 when the cursor is on the table's first entry.
[[gnu::noinline]] void func_800510CC(std::uint8_t* rdram, RegisterContext* ctx);
// a0 cursor: v0 = 1 when it moved to the next entry, 0 (emptied) at the end.
[[gnu::noinline]] void func_80051154(std::uint8_t* rdram, RegisterContext* ctx);
// a0 instance, a1 part name, a2 word for the part's tree node or 0: v0 = the part, 0 absent.
[[gnu::noinline]] void func_80050C98(std::uint8_t* rdram, RegisterContext* ctx);

// ---- frames --------------------------------------------------------------------------------

// a0 matrix out, a1 frame, a2 scale (float bits).
[[gnu::noinline]] void func_800513B0(std::uint8_t* rdram, RegisterContext* ctx);
// a0 matrix out, a1 frame, a2 three column scales.
[[gnu::noinline]] void func_80051484(std::uint8_t* rdram, RegisterContext* ctx);
// a0 frame out, a1 matrix: the frame of the matrix, orthonormal.
[[gnu::noinline]] void func_80051578(std::uint8_t* rdram, RegisterContext* ctx);
// a0 frame: its directions made orthonormal.
[[gnu::noinline]] void func_80051770(std::uint8_t* rdram, RegisterContext* ctx);
// a0 frame: as func_80051770, then tiny components made 0.
[[gnu::noinline]] void func_800517D0(std::uint8_t* rdram, RegisterContext* ctx);
// a0 frame, a1..a3 angles about x, y, z (float bits): its directions.
[[gnu::noinline]] void func_800515D8(std::uint8_t* rdram, RegisterContext* ctx);
// a0 frame, a1 three floats out: its angles about x, y, z.
[[gnu::noinline]] void func_80051660(std::uint8_t* rdram, RegisterContext* ctx);

// ---- walkers ------------------------------------------------------------------------------

// a0 first mesh of a chain, a1 bits to set, a2 bits to clear.
[[gnu::noinline]] void func_80051224(std::uint8_t* rdram, RegisterContext* ctx);
// a0 tree node, a1 bits to set, a2 bits to clear: every mesh of the tree.
[[gnu::noinline]] void func_80051250(std::uint8_t* rdram, RegisterContext* ctx);
// a0 instance or 0, a1 mesh chain, a2 bits to set, a3 bits to clear.
[[gnu::noinline]] void func_80050DC0(std::uint8_t* rdram, RegisterContext* ctx);
// a0 first mesh of a chain, a1 three float multipliers: scales the colours.
[[gnu::noinline]] void func_800503A4(std::uint8_t* rdram, RegisterContext* ctx);
// a0 tree node, a1 three float multipliers: every mesh chain of the tree.
[[gnu::noinline]] void func_80050F28(std::uint8_t* rdram, RegisterContext* ctx);

// ---- scene set-up ---------------------------------------------------------------------------

// Empties the registry and sets up the instance pool and slots.
[[gnu::noinline]] void func_8004DBE0(std::uint8_t* rdram, RegisterContext* ctx);
// Resets the player state of the single view and the camera's set-up flags.
[[gnu::noinline]] void func_8004CDF0(std::uint8_t* rdram, RegisterContext* ctx);

namespace translated {
std::span<const FunctionEntry> assets_functions();
}  // namespace translated
