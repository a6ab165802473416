#pragma once
// The model group: the walk of a view's model tree with its lights brought
// into each node's model space and its meshes queued for the frame's flush,
// the build of a standard mesh's material-sorted and depth-sorted lists, the
// render-mode, material and primitive commands those lists are made of, and
// the refresh of a cached mesh's vertex and colour data in place of a
// rebuild.
#include <cstdint>
#include <span>

#include "records/model_mesh.h"
#include "sections/code_sections.h"
#include "halden/context.h"

// ---- the walk ----------------------------------------------------------------------------

// a0 first ModelNode of a sibling chain, a1 parent 4x3 matrix, a2 parent
// world-to-model matrix or 0, a3 SceneView: v0 = 1 go on, 0 stop.
[[gnu::noinline]] void func_80010234(std::uint8_t* rdram, RegisterContext* ctx);
// a0 model-view matrix, a1 world-to-model matrix, a2 ModelMesh, a3
// SceneView: one mesh built, refreshed or queued; v0 byte = 1 go on.
[[gnu::noinline]] void func_8000FEE8(std::uint8_t* rdram, RegisterContext* ctx);
// The same arguments: the primitive depth of a constant-depth mesh, then
// the drawer its flags choose; v0 byte = the drawer's result.
[[gnu::noinline]] void func_8000FC04(std::uint8_t* rdram, RegisterContext* ctx);
// a0 SceneLight, a1 world-to-model matrix: the light's model-space fields.
[[gnu::noinline]] void func_8000B4C8(std::uint8_t* rdram, RegisterContext* ctx);
// a0 ModelMesh, a1 model matrix or 0, a2 SceneView: the kept lists of a
// standard mesh built, nothing queued; v0 = 1, or 0 for a terrain or sprite mesh.
[[gnu::noinline]] void func_8000FD2C(std::uint8_t* rdram, RegisterContext* ctx);

// ---- standard mesh lists -------------------------------------------------------------------

// a0 model-view matrix, a1 world-to-model matrix, a2 ModelMesh, a3
// SceneView, sp+16 queue flag: the mesh's lists built (and queued); v0 = 1.
[[gnu::noinline]] void func_8000CAB4(std::uint8_t* rdram, RegisterContext* ctx);
// a0 ModelMesh, a1 model-view matrix, a2 world-to-model matrix, a3 and
// sp+16 addresses of the material-part and depth-part bytes: the buckets.
[[gnu::noinline]] void func_8000BED0(std::uint8_t* rdram, RegisterContext* ctx);
// The pass stamp advanced, stale stamps swept; v0 = the first bucket slot.
[[gnu::noinline]] void func_8000BE18(std::uint8_t* rdram, RegisterContext* ctx);

// ---- primitive and material commands ---------------------------------------------------------

// a0 write address, a1 mesh flags, a2 and a3 addresses of the last texture
// kind and last mode state bytes: the render mode; v0 = the next address.
[[gnu::noinline]] void func_8000B63C(std::uint8_t* rdram, RegisterContext* ctx);
// a0 material, a1 mesh flags, a2 set-up flags (8: untextured), a3 the
// last-mode-state byte, sp+16 the last-texture-kind byte: the material
// set-up of opaque primitives at the list's write pointer.
[[gnu::noinline]] void func_8000B8A4(std::uint8_t* rdram, RegisterContext* ctx);
// The same without the texture-kind byte, for translucent primitives.
[[gnu::noinline]] void func_8000BB50(std::uint8_t* rdram, RegisterContext* ctx);
// a0 MeshPrimitive, a1 ModelMesh, a2 the previous primitive's flags, a3
// SceneView: one triangle or quad; v0 = its flags.
[[gnu::noinline]] void func_8000AAE8(std::uint8_t* rdram, RegisterContext* ctx);

// ---- cached mesh refresh -----------------------------------------------------------------------

// a0 model-view matrix, a1 world-to-model matrix, a2 ModelMesh, a3
// SceneView: the mesh's vertex and colour data rewritten; v0 = 1.
[[gnu::noinline]] void func_8000C48C(std::uint8_t* rdram, RegisterContext* ctx);
// a0 MeshPrimitive, a1 mask byte out, a2 slots in use: the build's slot
// assignment repeated; v0 = the slots the primitive takes.
[[gnu::noinline]] void func_8000C260(std::uint8_t* rdram, RegisterContext* ctx);
// a0 MeshPrimitive, a1 colour destination, a2 colour source or 0, a3
// vertex destination, sp+16 vertex source or 0, sp+20 SceneView, sp+24
// ModelMesh, sp+28 vertex mask, sp+32 vertex count: one primitive's data.
[[gnu::noinline]] void func_8000B1B4(std::uint8_t* rdram, RegisterContext* ctx);

// ---- terrain meshes ----------------------------------------------------------------------------

// a0 model-view matrix, a1 world-to-model matrix, a2 terrain ModelMesh, a3
// SceneView: one patch command per patch, the list queued; v0 = 1.
[[gnu::noinline]] void func_8000D58C(std::uint8_t* rdram, RegisterContext* ctx);
// The same arguments: the commands of changed patches rewritten in place; v0 = 1.
[[gnu::noinline]] void func_8000DC54(std::uint8_t* rdram, RegisterContext* ctx);

// ---- sprite meshes -------------------------------------------------------------------------------

// a0 model-view matrix, a1 world-to-model matrix, a2 sprite ModelMesh, a3
// SceneView: the material-sorted and depth-sorted lists, both queued; v0 = 1.
[[gnu::noinline]] void func_8000EAB0(std::uint8_t* rdram, RegisterContext* ctx);
// a0 ModelMesh, a1 model-view matrix, a2, a3, sp+16, sp+20 the four
// presence bytes (material kind 0, material oriented, depth kind 0, depth
// oriented), sp+24, sp+28 the lowest and highest depth bucket (u16): the
// sprites sorted into buckets.
[[gnu::noinline]] void func_8000E0A0(std::uint8_t* rdram, RegisterContext* ctx);
// a0 write address, a1 MeshSprite, a2 model-view matrix: one oriented
// sprite as a quad in view space; v0 = the next write address.
[[gnu::noinline]] void func_8000E334(std::uint8_t* rdram, RegisterContext* ctx);

// ---- screen sprite objects -------------------------------------------------------------------

// a0 first SpriteObject or 0, a1 SceneView, a2 selector byte: one object
// list of the current view drawn and its range noted.
[[gnu::noinline]] void func_8001121C(std::uint8_t* rdram, RegisterContext* ctx);
// a0 SpriteObject, a1 SceneView: the object's own list, entered in the
// object-list entries or a layer bin.
[[gnu::noinline]] void func_80010588(std::uint8_t* rdram, RegisterContext* ctx);
// a0 unused, a1 ulx, a2 uly, a3 lrx, sp+16 lry (quarter pixels), sp+20
// dsdx, sp+24 dtdy: one texture rectangle clipped at the screen's edges.
[[gnu::noinline]] void func_800103C4(std::uint8_t* rdram, RegisterContext* ctx);

namespace translated {

std::span<const FunctionEntry> models_functions();

}  // namespace translated
