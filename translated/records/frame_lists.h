#pragma once
// The tables from which the frame's top-level list is assembled: per view
// the ranges of its entries, the mesh deferred-list table, the depth and
// layer bins and the object-list entries, and the words of the 3D view's
// set-up (matrix area, projection depth figures, the command tables patched
// at submission).
#include <cstdint>

#include "records/addresses.h"

namespace translated::records {

// The reserved command slot at the end of the last flushed piece, 0 before
// the first flush of the frame.
inline constexpr std::uint32_t dl_placeholder = 0x8010F848;
// Next free 64-byte fixed-point matrix of the frame's matrix area.
inline constexpr std::uint32_t matrix_write_ptr = 0x8010F854;
// A display list of the game image, called first in every frame.
inline constexpr std::uint32_t frame_setup_list = 0x8002E5E8;

// Views set up since the last bin reset, and the index of the next.
inline constexpr std::uint32_t view_count = 0x801097F0;
// The bin table holds four view sets; so do the ranges.
inline constexpr std::uint32_t view_capacity = 4;

// Six u16 indexes per view into the tables below.
struct ViewDrawRanges {
    static constexpr std::uint32_t table = 0x8010C060;
    static constexpr std::uint32_t size = 12;
    static constexpr std::uint32_t mesh_begin = 0;  // the entry of the view's set-up list
    static constexpr std::uint32_t mesh_end = 2;
    static constexpr std::uint32_t selector1_begin = 4;  // SceneView +0x08's objects
    static constexpr std::uint32_t selector1_end = 6;
    static constexpr std::uint32_t selector0_begin = 8;  // SceneView +0x0C's objects
    static constexpr std::uint32_t selector0_end = 10;
    static constexpr std::uint32_t at(std::uint32_t view) { return table + size * view; }
};

// {list (its first command), matrix or 0, ModelMesh}.
struct MeshDeferredList {
    static constexpr std::uint32_t table = 0x80107FF0;
    static constexpr std::uint32_t count = 0x8011A864;  // u32
    static constexpr std::uint32_t size = 12;
    static constexpr std::uint32_t list = 0x00;
    static constexpr std::uint32_t matrix = 0x04;
    static constexpr std::uint32_t mesh = 0x08;
    // The table ends where the view count lies.
    static constexpr std::uint32_t capacity = (view_count - table) / size;
    static constexpr std::uint32_t at(std::uint32_t entry) { return table + size * entry; }
};

struct DepthBinNode {
    static constexpr std::uint32_t nodes = 0x801097F8;
    static constexpr std::uint32_t count = 0x80105F90;  // u32
    static constexpr std::uint32_t size = 20;
    static constexpr std::uint32_t next = 0x00;
    static constexpr std::uint32_t list = 0x04;
    static constexpr std::uint32_t matrix = 0x08;  // 0 = none
    static constexpr std::uint32_t mesh = 0x0C;
    static constexpr std::uint32_t flag = 0x10;  // byte
};

struct LayerBinNode {
    static constexpr std::uint32_t nodes = 0x8010C1C8;
    static constexpr std::uint32_t count = 0x8010C098;  // u32
    static constexpr std::uint32_t size = 8;
    static constexpr std::uint32_t next = 0x00;
    static constexpr std::uint32_t list = 0x04;
    // The nodes end where the palette cursor lies.
    static constexpr std::uint32_t capacity = 64;
    static constexpr std::uint32_t at(std::uint32_t node) { return nodes + size * node; }
};

// List addresses queued by the object-list drawing.
struct ObjectListEntries {
    static constexpr std::uint32_t table = 0x8010C0C8;
    static constexpr std::uint32_t count = 0x8010C050;  // u32
    static constexpr std::uint32_t count_low = 0x8010C052;  // u16: what the ranges store
    // The entries end where the layer-bin nodes begin.
    static constexpr std::uint32_t capacity = (LayerBinNode::nodes - table) / 4;
    static constexpr std::uint32_t at(std::uint32_t entry) { return table + 4 * entry; }
};

// Per view 64 depth-bin heads, then 32 layer-bin heads; bin 63 is the farthest.
struct ViewBins {
    // The scheduler thread's stack grows down from the table's first word.
    static constexpr std::uint32_t table = scheduler_thread_stack;
    static constexpr std::uint32_t set_size = 0x180;
    static constexpr std::uint32_t depth_bins = 64;
    static constexpr std::uint32_t layer_bins = 32;
    static constexpr std::uint32_t words = depth_bins + layer_bins;
    static constexpr std::uint32_t depth(std::uint32_t view, std::uint32_t bin) { return table + set_size * view + 4 * bin; }
    static constexpr std::uint32_t layer(std::uint32_t view, std::uint32_t bin) {
        return table + set_size * view + 4 * (depth_bins + bin);
    }
};

// Commands whose second word the submission fills: the colour images get
// the framebuffer, the scissors the interlace field. Each table is as long
// as the space before the next record.
inline constexpr std::uint32_t framebuffer_patch_capacity = 32;
inline constexpr std::uint32_t interlace_patch_capacity = 48;

// What the 3D view keeps of its projection and camera.
struct ViewProjection {
    static constexpr std::uint32_t depth_scale = 0x8010C3CC;   // float
    static constexpr std::uint32_t depth_offset = 0x80107FB0;  // float
    static constexpr std::uint32_t last_far = 0x8010C0B8;      // float
    static constexpr std::uint32_t inverse_camera = 0x80105EC0;  // 4x3 float matrix
};

// The clear-rectangle list a view's clear walks: {u32 count, u32 address of
// count rectangles of four u16 x0, y0, x1, y1}.
struct ClearRectangles {
    static constexpr std::uint32_t count = 0x00;
    static constexpr std::uint32_t rectangles = 0x04;
    static constexpr std::uint32_t rectangle_size = 8;
};

// Game-image constants of the 3D view.
struct ViewData {
    static constexpr std::uint32_t height_correction = 0x80000710;  // double, u32 full-frame height
    static constexpr std::uint32_t width_correction = 0x80000718;   // double, u32 width
    static constexpr std::uint32_t distance_scale = 0x80000720;     // float K
    static constexpr std::uint32_t perspective_scale = 0x80000724;  // float: also the x, y of the translation
    static constexpr std::uint32_t depth_figure_scale = 0x80000728;
    static constexpr std::uint32_t fog_near_floor = 0x8000072C;
    static constexpr std::uint32_t fog_near_bias = 0x80000730;
    static constexpr std::uint32_t fog_near_scale = 0x80000734;
    static constexpr std::uint32_t fog_far_scale_behind = 0x80000738;  // when near is not below the fog's far
    static constexpr std::uint32_t fog_far_scale = 0x8000073C;
    static constexpr std::uint32_t fog_far_floor = 0x80000740;
    static constexpr std::uint32_t fog_far_bias = 0x80000744;
    static constexpr std::uint32_t fog_far_scale_2 = 0x80000748;
    static constexpr std::uint32_t fog_gap = 0x80000750;  // double
    static constexpr std::uint32_t fog_range = 0x80000758;
    static constexpr std::uint32_t fog_factor = 0x8000075C;
    static constexpr std::uint32_t full_scissor_scale = 0x80000768;
    static constexpr std::uint32_t scissor_x0_scale = 0x80000778;
    static constexpr std::uint32_t scissor_y0_scale = 0x8000077C;
    static constexpr std::uint32_t scissor_x1_scale = 0x80000780;
    static constexpr std::uint32_t scissor_x1_edge_scale = 0x80000790;  // for W - 1
    static constexpr std::uint32_t scissor_y1_scale = 0x80000794;
    static constexpr std::uint32_t scissor_y1_edge_scale = 0x800007A0;  // for H - 1
};

}  // namespace translated::records
