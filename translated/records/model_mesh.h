#pragma once
// The records a 3D view draws from: the model node tree, the mesh header
// with the chains of its kept display lists, the runs of primitives and the
// primitive record with its layout word, the lights of a view or a mesh, the
// bucket tables a mesh build sorts its primitives in, the walk's globals and
// the game-image constants of model drawing.
#include <cstdint>

#include "records/addresses.h"
#include "records/frame_cycle.h"
#include "records/frame_lists.h"
#include "records/graphics_setup.h"

namespace translated::records {

// A node of a model tree: a local matrix and a list of meshes.
struct ModelNode {
    static constexpr std::uint32_t next = 0x00;         // next sibling
    static constexpr std::uint32_t previous = 0x04;     // previous sibling; of a root, its draw list's
    static constexpr std::uint32_t parent = 0x08;       // 0 for the root
    static constexpr std::uint32_t first_child = 0x0C;  // u32, 0 = none
    static constexpr std::uint32_t meshes = 0x10;       // first ModelMesh, linked through ModelMesh::next
    static constexpr std::uint32_t mesh_word = 0x14;    // u32 after the meshes' head, cleared by a text block's layout and with a view's frame node
    static constexpr std::uint32_t matrix = 0x1C;       // 4x3 float matrix, local
    static constexpr std::uint32_t size = 0x4C;
};

// ModelMesh: one mesh of a model node, with the chains of its kept display
// lists.
struct ModelMesh {
    static constexpr std::uint32_t next = 0x00;
    static constexpr std::uint32_t previous = 0x04;  // of an instance's mesh entry; 0 = first
    // The mesh whose lists this one draws (a shared mesh), also queued for a
    // user whose lists another user built in this view.
    static constexpr std::uint32_t shared = 0x08;
    static constexpr std::uint32_t flags = 0x0C;  // u32, bits below
    static constexpr std::uint32_t lights = 0x10;  // first SceneLight of the mesh's own list
    static constexpr std::uint32_t vertex_count = 0x14;  // u32, of a mesh the sky builds
    static constexpr std::uint32_t word_18 = 0x18;  // u32, cleared with a view's projection block
    static constexpr std::uint32_t depth_reference = 0x1C;  // float, for constant_depth meshes
    static constexpr std::uint32_t geometry = 0x20;  // first PrimitiveGroup of a standard mesh
    static constexpr std::uint32_t vertices = 0x24;  // vertex array: 8-byte s16 records, or 3 floats
    static constexpr std::uint32_t normals = 0x28;   // normal array of the lighting
    static constexpr std::uint32_t state = 0x2C;  // u32, bits below
    static constexpr std::uint32_t frame_stamp = 0x30;  // u32: the view stamp when last built or refreshed
    static constexpr std::uint32_t material_list = 0x34;  // first command of the opaque list, 0 = none
    static constexpr std::uint32_t depth_list = 0x38;     // first command of the translucent list, 0 = none
    // The chains of a cached mesh's kept lists: commands, vertex data and
    // colour data (one chain for each of the two copies), primitive records
    // and position records.
    static constexpr std::uint32_t command_head = 0x3C;
    static constexpr std::uint32_t command_tail = 0x40;
    static constexpr std::uint32_t vertex_chains = 0x44;  // two words: copy 0, copy 1
    static constexpr std::uint32_t colour_chains = 0x4C;  // two words: copy 0, copy 1
    static constexpr std::uint32_t primitive_records = 0x54;
    static constexpr std::uint32_t position_records = 0x58;
    static constexpr std::uint32_t size = 0x5C;

    // Bits of flags.
    static constexpr std::uint32_t float_positions = 0x01;  // 3 floats a vertex instead of 8-byte s16 records
    static constexpr std::uint32_t float_normals = 0x02;
    static constexpr std::uint32_t shared_mesh = 0x04;
    static constexpr std::uint32_t keep_lists = 0x08;
    static constexpr std::uint32_t kept_lists = 0x10;
    static constexpr std::uint32_t refresh_colours = 0x20;
    static constexpr std::uint32_t refresh_positions = 0x40;
    static constexpr std::uint32_t refresh_patches = 0x200;
    static constexpr std::uint32_t refresh_requests = refresh_colours | refresh_positions | refresh_patches;
    // An in-place refresh limited to the primitives flagged 0x400 (0x200).
    static constexpr std::uint32_t refresh_marked_a = 0x80;
    static constexpr std::uint32_t refresh_marked_b = 0x100;
    static constexpr std::uint32_t render_mode_c = 0x8000;  // clear: R gains 0x2000
    static constexpr std::uint32_t no_mesh_mode = 0x10000;  // keeps the render state's mesh mode out
    // Two bits of the texture-mode index.
    static constexpr std::uint32_t render_mode_a = 0x20000;
    static constexpr std::uint32_t render_mode_b = 0x40000;
    static constexpr std::uint32_t constant_depth = 0x80000;
    static constexpr std::uint32_t unlit = 0x100000;
    static constexpr std::uint32_t render_mode_d = 0x200000;
    static constexpr std::uint32_t blend_a_shift = 22, blend_b_shift = 25, blend_index_mask = 7;
    static constexpr std::uint32_t variant_shift = 28, variant_mask = 3;
    static constexpr std::uint32_t sprite_mesh = 0x40000000;
    static constexpr std::uint32_t terrain_mesh = 1u << 31;
    // The whole flags word of the far terrain mesh, without the mission's bits.
    static constexpr std::uint32_t far_terrain_flags = 0x80040000;
    // Bits of state.
    static constexpr std::uint32_t queued_this_walk = 0x20000000;
    static constexpr std::uint32_t record_mode = 0x40000000;
    static constexpr std::uint32_t second_copy_current = 1u << 31;
};

// A run of primitives that lie one after another.
struct PrimitiveGroup {
    static constexpr std::uint32_t next = 0x00;
    static constexpr std::uint32_t previous = 0x04;  // of a list built by appending; 0 = first
    static constexpr std::uint32_t first = 0x08;  // first MeshPrimitive
    static constexpr std::uint32_t count = 0x0C;  // u32
    static constexpr std::uint32_t size = 0x10;
};

// A triangle or quad; its layout word places its lists within the record.
struct MeshPrimitive {
    static constexpr std::uint32_t flags = 0x00;
    static constexpr std::uint32_t layout = 0x04;
    static constexpr std::uint32_t material = 0x08;        // u16 texture-slot index
    static constexpr std::uint32_t coordinate_kind = 0x0A;  // u16, bit 0: float texture coordinates
    static constexpr std::uint32_t header_size = 0x0C;

    static constexpr std::uint32_t words(std::uint32_t layout_word) { return (layout_word >> 24) & 0x3F; }
    static constexpr std::uint32_t index_list(std::uint32_t layout_word) { return (layout_word >> 16) & 0xFC; }
    static constexpr std::uint32_t colour_list(std::uint32_t layout_word) { return (layout_word >> 10) & 0xFC; }
    static constexpr std::uint32_t normal_list(std::uint32_t layout_word) { return (layout_word >> 4) & 0xFC; }
    static constexpr std::uint32_t coordinate_list(std::uint32_t layout_word) { return 4 * (layout_word & 0x3F); }
    static constexpr std::uint32_t layout_word(std::uint32_t words, std::uint32_t indices, std::uint32_t colours,
                                               std::uint32_t normals, std::uint32_t coordinates) {
        return (words & 0x3F) << 24 | (indices & 0xFC) << 16 | (colours & 0xFC) << 10 | (normals & 0xFC) << 4 |
               ((coordinates / 4) & 0x3F);
    }

    // Bits of flags.
    static constexpr std::uint32_t translucent = 0x2;
    static constexpr std::uint32_t textured = 0x4;
    static constexpr std::uint32_t quad = 0x8;
    static constexpr std::uint32_t vertex_colours = 0x10;
    static constexpr std::uint32_t copied_colour = 0x20;
    static constexpr std::uint32_t lit = 0x40;
    static constexpr std::uint32_t no_culling = 0x80;
    static constexpr std::uint32_t hidden = 0x100;
    static constexpr std::uint32_t refresh_mark_b = 0x200;  // refreshed under ModelMesh::refresh_marked_b
    static constexpr std::uint32_t refresh_mark_a = 0x400;  // refreshed under ModelMesh::refresh_marked_a
    static constexpr std::uint32_t float_coordinates = 0x1;  // bit of coordinate_kind
};

// A light of a view's list or a mesh's own list.
struct SceneLight {
    static constexpr std::uint32_t next = 0x00;
    static constexpr std::uint32_t previous = 0x04;  // 0 = first
    static constexpr std::uint32_t kind = 0x08;  // byte
    static constexpr std::uint32_t world_position = 0x0C;   // 3 floats
    static constexpr std::uint32_t world_direction = 0x18;  // 3 floats
    static constexpr std::uint32_t colour = 0x24;           // r, g, b floats
    static constexpr std::uint32_t range_switch = 0x30;     // float world range, 0 = no model-space range
    static constexpr std::uint32_t cone_angle = 0x34;       // float
    // Written for each node's model space.
    static constexpr std::uint32_t position = 0x38;
    static constexpr std::uint32_t direction = 0x44;  // unit
    static constexpr std::uint32_t range = 0x50;
    static constexpr std::uint32_t cone_cosine = 0x54;
    static constexpr std::uint32_t size = 0x58;
    static constexpr std::uint32_t ambient = 0, directional = 1, point = 2, spot = 3;
};

// The per-build bucket tables: a bucket counts while its stamp byte equals
// the pass stamp. The material tables are heap blocks of the graphics
// set-up, named by their address words.
struct MeshBuckets {
    static constexpr std::uint32_t material_heads = GraphicsSetup::material_buckets;  // u32 address
    static constexpr std::uint32_t material_stamps = GraphicsSetup::material_stamps;  // u32 address
    static constexpr std::uint32_t material_sweep = GraphicsSetup::material_word;     // u32 position
    static constexpr std::uint32_t depth_heads = 0x801004A0;  // 1024 words
    static constexpr std::uint32_t depth_stamps = GraphicsSetup::depth_stamps;
    static constexpr std::uint32_t depth_count = GraphicsSetup::depth_stamp_count;
    static constexpr std::uint32_t depth_sweep = GraphicsSetup::depth_word;
    static constexpr std::uint32_t pass_stamp = GraphicsSetup::pass_stamp;  // byte, never 0
    // One slot per primitive {previous slot of the bucket, primitive}; the
    // area ends where the free-block head word lies.
    static constexpr std::uint32_t slots = 0x80105FA0;
    static constexpr std::uint32_t slot_size = 8;
    static constexpr std::uint32_t slot_capacity = 1024;
    static constexpr std::uint32_t slot_previous = 0x0, slot_primitive = 0x4;
    // The smooth class's half of the depth buckets.
    static constexpr std::uint32_t smooth_depths = 512;
};

// What the walk and the drawers keep between calls.
struct ModelWalk {
    static constexpr std::uint32_t current_mesh = 0x80104710;   // u32, 0 after a node's list
    static constexpr std::uint32_t current_light = 0x80104714;  // u32, 0 after the list
    static constexpr std::uint32_t inverse_scratch = 0x801046E0;  // 4x3 float matrix
    static constexpr std::uint32_t primitive_depth = 0x8010EC80;  // float, 0-65535
    // The queues' room: the shared-mesh list ends at the material buckets'
    // address word, the deferred-list table at the view count, the depth-bin
    // nodes at the display queue.
    static constexpr std::uint32_t shared_mesh_capacity =
        (GraphicsSetup::material_buckets - FrameCycle::shared_meshes) / 4;
    static constexpr std::uint32_t deferred_capacity = MeshDeferredList::capacity;
    static constexpr std::uint32_t bin_node_capacity = (dp_queue - DepthBinNode::nodes) / DepthBinNode::size;
    // Nested children deeper than this are a cycle or a broken tree.
    static constexpr std::uint32_t depth_limit = 64;
    // The render-mode state bytes of one list build.
    static constexpr std::uint32_t first_mode_state = 127, first_texture_kind = 255;
};

// A terrain patch of a terrain mesh's list (from ModelMesh::geometry): a
// piece of height and colour grid that the microcode expands; its fields
// are the command's words, placed as the patch command takes them.
struct TerrainPatch {
    static constexpr std::uint32_t next = 0x00;
    static constexpr std::uint32_t word8_high = 0x08, word8_low = 0x0A;  // u16 each
    static constexpr std::uint32_t word9_high = 0x0C;                     // u16
    static constexpr std::uint32_t shift = 0x10;        // byte g: the texture step's and +0x22's shift
    static constexpr std::uint32_t word1 = 0x11;        // 4 bytes, one big-endian word
    static constexpr std::uint32_t step_shift = 0x15;   // byte q: its low 4 bits shift s - 1
    static constexpr std::uint32_t word5_high = 0x16;   // s16
    static constexpr std::uint32_t word5_low = 0x18;    // then word 6 high, low and word 7 high (u16 each)
    static constexpr std::uint32_t word6_high = 0x1A, word6_low = 0x1C, word7_high = 0x1E;
    static constexpr std::uint32_t grid_size = 0x20;    // u16 s; its low byte +0x21 goes to word 0
    static constexpr std::uint32_t grid_size_low = 0x21;
    static constexpr std::uint32_t word9_low = 0x22;    // s16, shifted left by g
    static constexpr std::uint32_t heights = 0x24;      // u32 height grid: 4-byte entries, first byte signed
    static constexpr std::uint32_t colours = 0x28;      // u32 colour grid: 16-byte entries, first word the colour
    static constexpr std::uint32_t material = 0x2C;     // u16 texture-slot index
    static constexpr std::uint32_t bits = 0x2E;         // u16, below
    static constexpr std::uint32_t size = 0x30;

    static constexpr std::uint32_t height_pitch = 0x14, height_entry = 4;
    static constexpr std::uint32_t colour_pitch = 0x50, colour_entry = 16;
    static constexpr std::uint32_t grid_columns = 5;  // rows of both grids hold five entries
    // Bits of bits.
    static constexpr std::uint32_t command_bit = 0x1;  // bit 8 of word 0
    static constexpr std::uint32_t changed = 0x2;
    static constexpr std::uint32_t compact_shift = 2;  // g and each byte of word 1 in the compact form
};

// A sprite of a sprite mesh's list (from ModelMesh::geometry).
struct MeshSprite {
    static constexpr std::uint32_t next = 0x00;
    static constexpr std::uint32_t vertex = 0x08;     // 8 bytes: s16 x, y, z and one more halfword
    static constexpr std::uint32_t flags = 0x10;      // u16, below
    static constexpr std::uint32_t material = 0x12;   // u16 texture-slot index
    static constexpr std::uint32_t direction = 0x14;  // 3 x s16, with align
    static constexpr std::uint32_t angle = 0x1C;      // float, with rotate
    static constexpr std::uint32_t width = 0x20;      // float
    static constexpr std::uint32_t height = 0x24;     // float
    static constexpr std::uint32_t anchor_x = 0x28, anchor_y = 0x2A;  // u16 each
    static constexpr std::uint32_t colour = 0x2C;     // R, G, B, A
    static constexpr std::uint32_t size = 0x30;

    // Bits of flags: the kind in bits 0-1 (0 a screen-aligned sprite at one
    // vertex, else an oriented quad).
    static constexpr std::uint32_t kind_mask = 0x3;
    static constexpr std::uint32_t rotate = 0x1;
    static constexpr std::uint32_t align = 0x2;
    static constexpr std::uint32_t depth_sorted = 0x100;
    static constexpr std::uint32_t own_colour = 0x200;
    static constexpr std::uint32_t mode_shift = 10;  // bits 10-12: the sprite mode
    static constexpr std::uint32_t turned = 0x400;   // the extra fixed rotation of an oriented sprite
};

// A flat image of texture tiles placed in screen coordinates.
struct SpriteObject {
    static constexpr std::uint32_t next = 0x00;
    static constexpr std::uint32_t previous = 0x04;  // u32: the draw chain's link back
    static constexpr std::uint32_t columns = 0x08;  // u16
    static constexpr std::uint32_t rows = 0x0A;     // u16
    static constexpr std::uint32_t cells = 0x0C;    // u32: one u16 material per cell, row by row
    static constexpr std::uint32_t offsets = 0x10;  // u32: s16 dx, dy per cell (own_cells)
    static constexpr std::uint32_t flags = 0x14;    // u32, below
    static constexpr std::uint32_t x = 0x18, y = 0x1C;  // floats, from the viewport centre
    static constexpr std::uint32_t depth = 0x20;        // float
    static constexpr std::uint32_t scale_x = 0x24, scale_y = 0x28;
    static constexpr std::uint32_t colour = 0x2C;  // R, G, B, A
    static constexpr std::uint32_t size = 0x30;

    static constexpr std::uint32_t empty_cell = 0xFFFF;
    // Bits of flags.
    static constexpr std::uint32_t layered = 0x1;  // through the layer bins, not the object-list entries
    static constexpr std::uint32_t own_colour = 0x2;
    static constexpr std::uint32_t depth_a = 0x4, depth_b = 0x8;
    static constexpr std::uint32_t own_cells = 0x10;  // cells placed by their offsets and sized by their textures
    static constexpr std::uint32_t render_bit = 0x20;
    static constexpr std::uint32_t render_bits = 0xFC00000;
};

// The slot of a sprite-object bucket {previous slot, u16 column, u16 row}.
struct SpriteCellSlot {
    static constexpr std::uint32_t previous = 0x0, column = 0x4, row = 0x6;
};

// Game-image constants of the sprite mesh drawing.
struct SpriteData {
    static constexpr std::uint32_t depth_position_scale = 0x8000063C;
    static constexpr std::uint32_t depth_bucket_scale_a = 0x80000640;
    static constexpr std::uint32_t depth_bucket_scale_b = 0x80000644;
    static constexpr std::uint32_t position_scale = 0x80000648;  // centre and direction
    static constexpr std::uint32_t up = 0x8000064C;              // y of the up vector
    static constexpr std::uint32_t one = 0x80000650;
    static constexpr std::uint32_t angle_scale = 0x80000654;
    static constexpr std::uint32_t turn_angle = 0x80000658;
    static constexpr std::uint32_t corner_scale = 0x8000065C;
    static constexpr std::uint32_t anchor_scale = 0x80000660;
    static constexpr std::uint32_t anchor_offset = 0x80000664;
    // The primitive depth: k at or behind the reference, k in front, c, the
    // scale and the threshold of the unsigned conversion.
    static constexpr std::uint32_t depth = 0x80000668;
    static constexpr std::uint32_t material_size_scale = 0x8000067C;  // k1, then k2 the threshold
    static constexpr std::uint32_t bin_scale_a = 0x80000684;
    static constexpr std::uint32_t bin_scale_b = 0x80000688;
    static constexpr std::uint32_t depth_size_scale = 0x8000068C;     // k1, then k2
    // The matrix the oriented sprites are drawn under: view space as it is.
    static constexpr std::uint32_t fixed_matrix = 0x8002E710;
    static constexpr std::uint32_t vertex_slots = 32;
};

// Game-image constants of the screen sprite objects.
struct ScreenSpriteData {
    static constexpr std::uint32_t depth = 0x800006C0;  // k, k, c, scale, threshold as SpriteData::depth
    static constexpr std::uint32_t position_scale = 0x800006D4;
    static constexpr std::uint32_t step_x = 0x800006D8, step_x_limit = 0x800006DC;
    static constexpr std::uint32_t step_y = 0x800006E0, step_y_limit = 0x800006E4;
    static constexpr std::uint32_t cell_width_scale = 0x800006E8, cell_width_limit = 0x800006EC;
    static constexpr std::uint32_t cell_height_scale = 0x800006F0, cell_height_limit = 0x800006F4;
    static constexpr std::uint32_t own_cell_scale = 0x800006F8, own_cell_limit = 0x800006FC;
    static constexpr std::uint32_t bin_scale_a = 0x80000700, bin_scale_b = 0x80000704;
    static constexpr std::uint32_t layered_cell_scale = 0x80000708, layered_cell_limit = 0x8000070C;
};

// Game-image constants of model drawing, read where they lie.
struct ModelData {
    static constexpr std::uint32_t vertex_scale = 0x80000610;     // float positions to s16
    static constexpr std::uint32_t coordinate_scale = 0x80000614;  // float texture coordinates to s16
    static constexpr std::uint32_t refresh_vertex_scale = 0x80000618;
    static constexpr std::uint32_t cone_scale_a = 0x8000061C;
    static constexpr std::uint32_t cone_scale_b = 0x80000620;
    static constexpr std::uint32_t depth_threshold = 0x80000624;  // unsigned conversion of the primitive depth
    static constexpr std::uint32_t depth_position_scale = 0x80000628;
    static constexpr std::uint32_t depth_bucket_scale_a = 0x8000062C;
    static constexpr std::uint32_t depth_bucket_scale_b = 0x80000630;
    static constexpr std::uint32_t build_bin_scale_a = 0x80000634;
    static constexpr std::uint32_t build_bin_scale_b = 0x80000638;
    // The primitive depth of the walk, then of a build outside it: the k
    // for near >= reference and for near < reference, c, the scale and the
    // threshold of the unsigned conversion.
    static constexpr std::uint32_t walk_depth = 0x80000694;
    static constexpr std::uint32_t loader_depth = 0x800006A8;
    static constexpr std::uint32_t queue_bin_scale = 0x800006BC;
};

}  // namespace translated::records
