#pragma once
// The terrain map file as loaded (the file is used in place: its two table
// offsets become addresses), its light and volume records, the light slots
// built from them, the texture references and the animated textures. The
// map record itself is TerrainMap (records/level.h).
#include <cstdint>

#include "records/camera.h"
#include "records/math_records.h"

namespace translated::records {

struct TerrainFile {
    static constexpr std::uint32_t loaded = 0x80127B94;  // u32: the loaded file
    static constexpr std::uint32_t min_x = 0x00;         // float
    static constexpr std::uint32_t base_height = 0x04;   // float
    static constexpr std::uint32_t min_z = 0x08;         // float
    static constexpr std::uint32_t vertical_scale = 0x10;  // float
    static constexpr std::uint32_t descriptor_count = 0x18;  // u16
    static constexpr std::uint32_t texture_count = 0x1A;     // u16
    static constexpr std::uint32_t descriptors = 0x1C;   // u32 offset, then address
    static constexpr std::uint32_t light_block = 0x20;   // u32 offset, then address
    static constexpr std::uint32_t width = 0x24;         // u16
    static constexpr std::uint32_t height = 0x26;        // u16
    static constexpr std::uint32_t tile_types = 0x28;    // W x H u16
};

// The light and volume block: a count, two colour triples, the records.
struct TerrainLightBlock {
    static constexpr std::uint32_t count = 0x00;    // u32
    static constexpr std::uint32_t ambient = 0x04;  // 3 bytes
    static constexpr std::uint32_t colour = 0x08;   // 3 bytes
    static constexpr std::uint32_t records = 0x0C;  // TerrainVolumeRecord[count]
};

struct TerrainVolumeRecord {
    static constexpr std::uint32_t vector_a = 0x00;  // 3 floats: colour
    static constexpr std::uint32_t type = 0x0C;      // byte, kinds below
    static constexpr std::uint32_t negate = 0x0D;    // byte
    static constexpr std::uint32_t whole_square = 0x0E;  // byte
    static constexpr std::uint32_t needs_expansion = 0x0F;  // byte
    static constexpr std::uint32_t vector_b = 0x10;  // 3 floats: light direction, or the centre
    static constexpr std::uint32_t x = 0x10, y = 0x14, z = 0x18;
    static constexpr std::uint32_t radius = 0x1C;    // float
    static constexpr std::uint32_t size = 32;
    static constexpr std::uint32_t type_light = 0;
    static constexpr std::uint32_t type_volume = 1;
};

// The four light slots, laid out as SceneLight (records/model_mesh.h); the
// list they make is view 0's light list.
struct TerrainLightSlots {
    static constexpr std::uint32_t address = 0x801279F0;
    static constexpr std::uint32_t stride = 88;
    static constexpr std::uint32_t count = 4;
    static constexpr std::uint32_t at(std::uint32_t k) { return address + stride * k; }
    // View 0's light list.
    static constexpr std::uint32_t list_head = CameraViewRecord::at(0) + CameraViewRecord::scene + view_record::lights;
    static constexpr std::uint32_t kind_file = 1, kind_default = 0;
};

// A texture index's reference: the source word (alias bit, in-use bit,
// slot) and the resident slot word.
struct TerrainTextureRef {
    static constexpr std::uint32_t source = 0x0;  // u16
    static constexpr std::uint32_t slot = 0x2;    // u16, not_resident = none
    static constexpr std::uint32_t size = 4;
    static constexpr std::uint32_t alias_bit = 0x8000;
    static constexpr std::uint32_t in_use_bit = 0x4000;
    static constexpr std::uint32_t alias_mask = 0x3FFF;
    static constexpr std::uint32_t not_resident = 0xFFFF;
};

// An animation record in the reference file: a header three references
// long, then its frames as references.
struct TerrainAnimationRecord {
    static constexpr std::uint32_t texture = 0x0;  // u16, end = last record
    static constexpr std::uint32_t frames = 0x4;   // u16
    static constexpr std::uint32_t speed = 0x8;    // u16, 0 = the default
    static constexpr std::uint32_t header = 12;
    static constexpr std::uint32_t header_refs = 3;
    static constexpr std::uint32_t end = 0xFFFF;
};

struct AnimatedTexture {
    static constexpr std::uint32_t table = 0x80127BC0;
    static constexpr std::uint32_t size = 20;
    static constexpr std::uint32_t limit = 16;
    static constexpr std::uint32_t at(std::uint32_t k) { return table + size * k; }
    static constexpr std::uint32_t record = 0x00;      // u32
    static constexpr std::uint32_t first_frame = 0x04;  // u16 reference slot
    static constexpr std::uint32_t frames = 0x06;      // u16
    static constexpr std::uint32_t texture = 0x08;     // u16
    static constexpr std::uint32_t phase = 0x0C;       // float
    static constexpr std::uint32_t speed = 0x10;       // float
    static constexpr std::uint32_t order = 0x80127D00;  // 16 bytes of record numbers
    static constexpr std::uint32_t count = 0x80127D10;  // u32
    static constexpr std::uint32_t changes_per_update = 4;
};

// A terrain cell's working record; the surface plane's four tiles use the
// fields below, the tile cache the rest.
struct TerrainTileRecord {
    static constexpr std::uint32_t previous = 0x00;         // u16: in its age or least-recently-used list
    static constexpr std::uint32_t next = 0x02;             // u16, none ends an age list
    static constexpr std::uint32_t family_previous = 0x04;  // u16
    static constexpr std::uint32_t family_next = 0x06;      // u16: a root's first child, a child's next
    static constexpr std::uint32_t parent = 0x08;           // u16, none for a root
    static constexpr std::uint32_t block_ids = 0x0A;  // 5 u16, 0 = none
    static constexpr std::uint32_t block_id_count = 5;
    static constexpr std::uint32_t flags = 0x14;      // u16
    static constexpr std::uint32_t own_index = 0x16;  // u16: its number in the pool
    static constexpr std::uint32_t cell_x = 0x18;     // s16
    static constexpr std::uint32_t cell_y = 0x1A;     // s16
    static constexpr std::uint32_t texture = 0x1C;    // u16 texture id, none = no texture
    static constexpr std::uint32_t link_node = 0x1E;  // u16, GridLinkNode::none = not attached
    static constexpr std::uint32_t draw_entry = 0x20;  // TerrainDrawEntry
    static constexpr std::uint32_t draw_state = 0x30; // 5 bytes: the draw entry's steps
    static constexpr std::uint32_t draw_state_bytes = 5;
    static constexpr std::uint32_t draw_byte = 0x35;  // byte, 0 from the pool set-up
    static constexpr std::uint32_t morph_state = 0x36;  // 5 u16: the draw entry's morph values
    static constexpr std::uint32_t morph_state_count = 5;
    static constexpr std::uint32_t pool_value_a = 0x40;  // u16, pool_value_a_start from the set-up
    static constexpr std::uint32_t pool_value_b = 0x42;  // u16, pool_value_b_start from the set-up
    static constexpr std::uint32_t heights = 0x44;       // u32: the 25 s8 heights drawn and lit with
    static constexpr std::uint32_t colour_words = 0x48;  // u32: the 25 colour words drawn with
    static constexpr std::uint32_t texture_handle = 0x4C;  // u16, 0 until the texture is resident
    static constexpr std::uint32_t handle_extra = 0x4E;  // u16, 0 from the set-up
    static constexpr std::uint32_t height_value = 0x50;  // float
    static constexpr std::uint32_t colours = 0x54;       // 25 words r, g, b, a
    static constexpr std::uint32_t built = 0x57;         // byte: the a byte of vertex 0, 1 once built
    static constexpr std::uint32_t colour_count = 25;
    static constexpr std::uint32_t colour_alpha = 3;     // the a byte of each word, 0xFF from the set-up
    static constexpr std::uint32_t size = 184;
    static constexpr std::uint32_t none = 0xFFFF;
    // Flags: the build state in bits 0-1, then the marks of the cell and
    // of its descriptor.
    static constexpr std::uint32_t state_mask = 0x03;
    static constexpr std::uint32_t state_fresh = 0x03;
    static constexpr std::uint32_t flag_coarse = 0x04;        // TERRAIN_FLAG_COARSE: the cell's bit 15
    static constexpr std::uint32_t flag_medium = 0x08;        // TERRAIN_FLAG_MEDIUM: the cell's bit 14
    static constexpr std::uint32_t flag_placeholder = 0x20;   // a child standing for a cell outside the map
    static constexpr std::uint32_t flag_surface_full = 0x40;  // TERRAIN_FLAG_SURFACE_FULL: block ids stay taken
    static constexpr std::uint32_t flag_surface_cross = 0x80; // TERRAIN_FLAG_SURFACE_CROSS
    static constexpr std::uint32_t pool_value_a_start = 5;
    static constexpr std::uint32_t pool_value_b_start = 128;
};

// The level's pool of tile records and what the tile builder takes blocks
// from. Records 0-2 head the three age lists; record 3 heads and record 4
// ends the least-recently-used list of the members 5 .. n - 1.
struct TerrainTilePool {
    static constexpr std::uint32_t pool = 0x8012862C;         // u32: n TerrainTileRecord
    static constexpr std::uint32_t count = 0x801281E0;        // u32 n
    static constexpr std::uint32_t block_id_total = 0x80128640;  // u32 2n
    static constexpr std::uint32_t normal_pool = 0x80128624;  // u32: 2n blocks of 60 bytes and 12 more
    static constexpr std::uint32_t free_stack = 0x8012861C;   // u32: terrain_block_free_stack, 2n u16
    static constexpr std::uint32_t free_count = 0x80128628;   // u16: entries on the stack
    static constexpr std::uint32_t lit_capacity = 0x80128630;  // u32 n / 5: entries per lit-colour buffer
    static constexpr std::uint32_t lit_colours = 0x80128638;  // u32: both lit-colour buffers
    static constexpr std::uint32_t lit_colours_second = 0x8012863C;  // u32: the second buffer
    static constexpr std::uint32_t record(std::uint32_t pool_address, std::uint32_t i) {
        return pool_address + TerrainTileRecord::size * i;
    }
    static constexpr std::uint32_t age_heads = 3;  // records 0, 1, 2
    static constexpr std::uint32_t lru_head = 3;
    static constexpr std::uint32_t lru_tail = 4;
    static constexpr std::uint32_t first_member = 5;
    static constexpr std::uint32_t fewest_records = 6;  // one member at least
    static constexpr std::uint32_t normal_block_size = 60;
    static constexpr std::uint32_t normal_pool_extra = 12;
    static constexpr std::uint32_t lit_entry_size = 100;  // 25 colour words
    static constexpr std::uint32_t records_per_lit_entry = 5;
    static constexpr std::uint32_t first_block_id = 1;
    static constexpr std::uint32_t block_id_step = 5;
};

// A cache slot of a streamed terrain texture: slots 0-4 are list heads as in
// the tile pool.
struct TerrainTextureSlot {
    static constexpr std::uint32_t previous = 0x0;  // u16
    static constexpr std::uint32_t next = 0x2;      // u16
    static constexpr std::uint32_t texture = 0x4;   // u16: its texture slot in the texture manager
    static constexpr std::uint32_t palette = 0x6;   // u16: that texture's palette id
    static constexpr std::uint32_t owner = 0x8;     // u16 reference index, none = no terrain texture
    static constexpr std::uint32_t ready = 0xA;     // byte: 1 once the picture is in
    static constexpr std::uint32_t size = 12;
    static constexpr std::uint32_t none = 0xFFFF;
};

// A request to the streaming job: a job message whose header the sending
// routine writes, then the slot and the picture.
struct TerrainTextureRequest {
    static constexpr std::uint32_t slot = 20;     // u32 TerrainTextureSlot address
    static constexpr std::uint32_t picture = 24;  // u32: index in the terrain texture file
    static constexpr std::uint32_t number = 28;   // byte: the request's own number
    static constexpr std::uint32_t size = 32;
};

// The slot table, the requests and the job that fills the slots from the
// terrain texture file.
struct TerrainStreaming {
    static constexpr std::uint32_t slots = 0x801281E4;       // u32: m TerrainTextureSlot
    static constexpr std::uint32_t slot_count = 0x80128614;  // u32 m
    static constexpr std::uint32_t file_handle = 0x80128618;  // u32, no_handle = no file open
    static constexpr std::uint32_t job = 0x80128610;          // u32: the streaming job's id
    static constexpr std::uint32_t requests = 0x801281F0;     // 32 TerrainTextureRequest
    static constexpr std::uint32_t busy = 0x801285F0;         // 32 bytes, one a request
    static constexpr std::uint32_t request_count = 32;
    static constexpr std::uint32_t request(std::uint32_t r) { return requests + TerrainTextureRequest::size * r; }
    static constexpr std::uint32_t slot(std::uint32_t table, std::uint32_t k) { return table + TerrainTextureSlot::size * k; }
    static constexpr std::uint32_t first_member = 5;
    static constexpr std::uint32_t no_handle = 0xFFFFFFFFu;
    // A picture of the file: 64 x 64 texels of 4 bits, then 16 colours.
    static constexpr std::uint32_t picture_size = 2080;
    static constexpr std::uint32_t texel_bytes = 2048;
    static constexpr std::uint32_t palette_bytes = 32;
    // Texture memory one slot takes: the picture and its palette.
    static constexpr std::uint32_t slot_memory = 2112;
    // The job's queue, stack and priority.
    static constexpr std::uint32_t queue_capacity = 66;
    static constexpr std::uint32_t stack_size = 2048;
    static constexpr std::uint32_t priority = 10;
    static constexpr std::uint32_t entry = 0x800409CC;
};

// The temporary block the slots' placeholder picture is registered from:
// a source header, its descriptor (whose name is the header's), 64 x 64
// texels and 256 colours of three bytes.
struct TerrainPlaceholder {
    static constexpr std::uint32_t header = 0;      // TextureSourceHeader
    static constexpr std::uint32_t descriptor = 52;  // TextureDescriptor
    static constexpr std::uint32_t name = 72;       // the descriptor's name
    static constexpr std::uint32_t texels = 88;
    static constexpr std::uint32_t palette = 4184;
    static constexpr std::uint32_t size = 4972;
    static constexpr std::uint32_t side = 64;
    static constexpr std::uint32_t texel_count = side * side;
    static constexpr std::uint32_t colours = 256;
    static constexpr std::uint32_t colour_size = 3;
    static constexpr std::uint32_t colour_step = 16;
};

// What a tile's record hands the mesh drawer: its place in the chain of
// tiles, far to near, its drawing position and its steps of detail.
struct TerrainDrawEntry {
    static constexpr std::uint32_t next = 0x00;      // u32: the nearer entry, 0 at the end
    static constexpr std::uint32_t previous = 0x04;  // u32: the farther entry, 0 for the first
    static constexpr std::uint32_t x = 0x08;         // s16, drawing units from the terrain origin
    static constexpr std::uint32_t y = 0x0A;         // s16, always 0
    static constexpr std::uint32_t z = 0x0C;         // s16
    static constexpr std::uint32_t step = 0x10;      // byte: 0 all vertices, 1 every second, 2 the corners
    static constexpr std::uint32_t edge_steps = 0x11;  // 4 bytes: column - 1, column + 1, row - 1, row + 1
    static constexpr std::uint32_t morph = 0x16;     // 5 u16, the same order as the steps
    static constexpr std::uint32_t size = 32;
};

// A visible cell of this frame, in the list sorted by distance.
struct TerrainWorkEntry {
    static constexpr std::uint32_t next = 0x00;      // u32: the next farther entry, 0 = none
    static constexpr std::uint32_t previous = 0x04;  // u32: the next nearer entry, 0 = none
    static constexpr std::uint32_t distance = 0x08;  // float: squared, grid units, to the cell centre
    static constexpr std::uint32_t column = 0x0C;    // s32 within the view rectangle
    static constexpr std::uint32_t row = 0x10;       // s32
    static constexpr std::uint32_t tile = 0x14;      // u32 TerrainTileRecord
    static constexpr std::uint32_t size = 24;
    // Of the n entries, one is never handed out in a frame.
    static constexpr std::uint32_t spare = 1;
};

// The terrain task's data block: the terrain's model part and its far and
// near meshes, the sky task and the view direction of the last frame.
struct TerrainTaskData {
    static constexpr std::uint32_t part = 0x000;       // model_part, 76 bytes
    static constexpr std::uint32_t part_matrix = 0x01C;  // 4 x 3 floats
    static constexpr std::uint32_t far_mesh = 0x04C;   // model_mesh, 92 bytes
    static constexpr std::uint32_t near_mesh = 0x0A8;  // model_mesh, 92 bytes
    static constexpr std::uint32_t mesh_render = 0x0C;  // within a mesh: u32 render word
    static constexpr std::uint32_t mesh_entries = 0x20; // within a mesh: u32 first TerrainDrawEntry
    static constexpr std::uint32_t sky_task = 0x104;   // u16 task handle
    static constexpr std::uint32_t frames = 0x108;     // s32
    static constexpr std::uint32_t last_direction = 0x10C;  // 3 floats, a unit vector
    static constexpr std::uint32_t size = 280;
};

// The view's footprint in the cell grid: the pyramid's points, the spans of
// the triangle being rasterised, the two height bound grids, the bounding
// rectangle and the work entry of each of its cells. The grids and the
// cell table have room for 64 x 64 cells, the spans for 80 rows.
struct TerrainFootprint {
    static constexpr std::uint32_t view_points = 0x801217E0;  // 5 x 3 floats: the eye, then four far corners
    static constexpr std::uint32_t point_count = 5;
    static constexpr std::uint32_t span_left = 0x80121840;    // span_rows s16
    static constexpr std::uint32_t span_right = 0x801218E0;   // span_rows s16
    static constexpr std::uint32_t span_rows = 80;
    static constexpr std::uint32_t bound_high = 0x80121980;   // side x side s8: faces whose normal has y <= 0
    static constexpr std::uint32_t bound_low = 0x80122980;    // side x side s8: faces whose normal has y > 0
    static constexpr std::uint32_t view_rect = 0x80123980;    // 4 s32, below
    static constexpr std::uint32_t rect_x0 = 0x0, rect_columns = 0x4, rect_z0 = 0x8, rect_rows = 0xC;
    static constexpr std::uint32_t cell_table = 0x80123990;   // side x side u32 TerrainWorkEntry, 0 = none
    static constexpr std::uint32_t side = 64;
    static constexpr std::uint32_t cell_count = side * side;
    // Bound values beside the heights.
    static constexpr std::int8_t uncovered = -128;
    static constexpr std::uint8_t rejected = 0x7F;
    static constexpr std::uint8_t no_record = 0x7E;
};

// The lit colours of the tiles, a buffer per frame parity (the buffers,
// their capacity and the normal pool are TerrainTilePool's), and the
// normals the block ids name: block id b names normals b .. b + 4.
struct TerrainLighting {
    static constexpr std::uint32_t current = 0x80128620;      // u32: this frame's lit-colour buffer
    static constexpr std::uint32_t entries_left = 0x80128644; // u32 this frame
    static constexpr std::uint32_t normal_size = 12;          // nx, ny, nz
    static constexpr std::uint32_t normals_per_block = 5;
};

// The vertices of a tile that each detail step needs, and where their
// normals live: a set's vertices take the entries first_entry .. of the
// normal block of block id slot `block` (0 = +0x0A .. 4 = +0x12), and every
// detail step at or below `coarsest_step` needs the set. The order is the
// one in which the builders, the colour pass and the lit copies visit the
// vertices.
struct TerrainVertexSet {
    std::uint8_t block;
    std::uint8_t first_entry;
    std::uint8_t coarsest_step;
    std::uint8_t count;
    std::uint8_t vertices[5];
};
inline constexpr TerrainVertexSet terrain_vertex_sets[] = {
    {0, 0, 2, 4, {0, 4, 20, 24}},
    {1, 0, 1, 5, {2, 10, 12, 14, 22}},
    {2, 0, 0, 5, {5, 6, 7, 8, 9}},
    {3, 0, 0, 5, {15, 16, 17, 18, 19}},
    {4, 0, 0, 5, {1, 3, 11, 13, 21}},
    {0, 4, 0, 1, {23}},
};

// The game image's constants of the normals, the static vertex colours,
// the lit copies and the lights' cells.
struct TerrainLightingData {
    // Over the vertical scale, the normal's y for the corner, step-1 and
    // step-0 builders.
    static constexpr std::uint32_t normal_y_corners = 0x80031920;
    static constexpr std::uint32_t normal_y_step1 = 0x80031924;
    static constexpr std::uint32_t normal_y_step0 = 0x80031928;
    // A colour pass: the volumes' factor, the sphere's dot floor and the
    // squared distance below which it gives its whole colour, the channel
    // limits and the unsigned conversions' split values (r, g, b), the
    // height scale and the vertex offsets along a row or column.
    struct Pass {
        std::uint32_t k, dot_floor, near, limit[3], split[3], y_first, y_second, offset[5];
    };
    static constexpr Pass statics{0x8003192C,
                                  0x80031930,
                                  0x80031934,
                                  {0x80031938, 0x80031940, 0x80031948},
                                  {0x8003193C, 0x80031944, 0x8003194C},
                                  0x80031950,
                                  0x80031954,
                                  {0, 0x8003195C, 0x80031954, 0x80031960, 0x80031958}};
    // The lit copies': y = h x ((y_first x scale) x y_second).
    static constexpr Pass lit{0x80031978,
                              0x80031970,
                              0x80031974,
                              {0x8003197C, 0x80031984, 0x8003198C},
                              {0x80031980, 0x80031988, 0x80031990},
                              0x80031994,
                              0x80031998,
                              {0, 0x800319A0, 0x80031998, 0x800319A4, 0x8003199C}};
    // The lights' cells: the height factor (with the vertical scale and
    // the half below), the half a cell past which a distance is taken from
    // the next cell, the one cell taken off, and the world-to-grid factor.
    static constexpr std::uint32_t light_height = 0x800319A8;
    static constexpr std::uint32_t light_half = 0x800319AC;
    static constexpr std::uint32_t light_one = 0x800319B0;
    static constexpr std::uint32_t light_grid = 0x800319B4;
};

// A light task's data block: a coloured sphere in grid units, fixed or
// animated from a colour table, registered in the cells it reaches as
// kind-1 link nodes.
struct LightTaskData {
    static constexpr std::uint32_t colour = 0x00;   // 3 floats r, g, b (byte values)
    static constexpr std::uint32_t started = 0x0C;  // byte, 1 after the start
    static constexpr std::uint32_t cleared = 0x0E;  // byte, 0 after the start
    static constexpr std::uint32_t x = 0x10, y = 0x14, z = 0x18;  // floats, grid units
    static constexpr std::uint32_t radius = 0x1C;   // float, grid units
    static constexpr std::uint32_t nodes = 0x20;    // most_nodes u16, none ends fewer
    static constexpr std::uint32_t most_nodes = 64;
    static constexpr std::uint32_t flags = 0xA0;    // u32, bits below
    static constexpr std::uint32_t table = 0xA4;    // u32: 4 bytes an entry, r, g, b
    static constexpr std::uint32_t first = 0xA8;    // byte
    static constexpr std::uint32_t end = 0xA9;      // byte: the first index not shown
    static constexpr std::uint32_t speed = 0xAC;    // float, entries per unit of the step
    static constexpr std::uint32_t position = 0xB0; // float, an index with its fraction
    static constexpr std::uint32_t size = 0xB4;
    static constexpr std::uint32_t moved = 0x1;          // re-insert on the next step
    static constexpr std::uint32_t animated = 0x100;
    static constexpr std::uint32_t one_shot = 0x200;     // the animation's end ends the task
    static constexpr std::uint32_t bare_start = 0x10000;  // started without parameters
    static constexpr std::uint32_t table_entry = 4;
    static constexpr std::uint32_t handler = 0x80043A9C;
    static constexpr std::uint32_t list_index = 27;  // of ObjectListHeads
    static constexpr std::uint32_t parameters_message = 0x1000;  // task_msg_get_object's number, read as new parameters
};

// What the light's creators hand it: the place in world units and the
// colour, each given or not.
struct LightParameters {
    static constexpr std::uint32_t x = 0x00, y = 0x04, z = 0x08;  // floats, world
    static constexpr std::uint32_t radius = 0x0C;  // float, world units
    static constexpr std::uint32_t flags = 0x10;   // u16, bits below
    static constexpr std::uint32_t colour = 0x14;  // 3 bytes, or u32 the colour table when animated
    static constexpr std::uint32_t first = 0x18;   // byte
    static constexpr std::uint32_t end = 0x19;     // byte
    static constexpr std::uint32_t speed = 0x1C;   // float
    static constexpr std::uint32_t size = 0x20;
    static constexpr std::uint32_t has_place = 0x1;
    static constexpr std::uint32_t has_colour = 0x2;
    static constexpr std::uint32_t animated = 0x100;
    static constexpr std::uint32_t one_shot = 0x200;
};

// The squared distances where the detail steps change (decreasing, from
// the first), and the distance words of the terrain pass.
struct TerrainDistances {
    static constexpr std::uint32_t lod_thresholds = 0x80091F64;  // float T[k] at + 4k, k >= 1
    static constexpr std::uint32_t far_extent = 0x80091F80;      // float
    static constexpr std::uint32_t near_split = 0x80091F84;      // float
};

// The game image's constants of the detail steps, the per-frame pass, the
// view distance and the terrain task.
struct TerrainPassData {
    static constexpr std::uint32_t morph_scale = 0x80031610;   // float: a morph fraction of 1 in morph units
    static constexpr std::uint32_t morph_split = 0x80031614;   // float 2^31: the unsigned conversion's split
    static constexpr std::uint32_t corner_x = 0x8003161C;      // float: over the range setting
    static constexpr std::uint32_t angle_offset = 0x80031620;  // float: added to the view angle
    static constexpr std::uint32_t angle_scale = 0x80031624;   // float
    static constexpr std::uint32_t angle_divisor = 0x80031628; // float
    static constexpr std::uint32_t corner_y = 0x8003162C;      // float
    static constexpr std::uint32_t far_angle = 0x80031630;     // float: less the scaled angle, the far edge's
    static constexpr std::uint32_t corner_z = 0x80031634;      // float: over the tangent
    static constexpr std::uint32_t origin_scale = 0x80031638;  // float J
    static constexpr std::uint32_t created_height = 0x80031664;  // float: over the vertical scale
    static constexpr std::uint32_t created_scale = 0x80031668;   // float
    static constexpr std::uint32_t bare_distance = 0x8003166C;   // float: the view distance without terrain
    static constexpr std::uint32_t shading_span = 0x80031670;    // float: over the shaded depth
    static constexpr std::uint32_t steady_view = 0x80031674;     // float: the least cosine of a steady view
    static constexpr std::uint32_t drawn_height = 0x80031678;    // float: over the vertical scale
    static constexpr std::uint32_t drawn_scale = 0x8003167C;     // float
    static constexpr std::uint32_t bare_far_distance = 0x800316C0;  // float
    static constexpr std::uint32_t split_fraction = 0x800316C4;  // float
    static constexpr std::uint32_t far_factor = 0x800316C8;      // float K
    static constexpr std::uint32_t far_margin = 0x800316CC;      // float C
    static constexpr std::uint32_t task_handler = 0x8003BAB4;
    // The sky task it creates.
    static constexpr std::uint32_t sky_flags = 4;
    static constexpr std::uint32_t sky_priority = 100;
    // The missions drawn without terrain, with no near mesh, and with
    // the sky left out of their cutscenes.
    static constexpr std::uint32_t bare_mission = 10;
    static constexpr std::uint32_t far_only_missions[2] = {2, 19};
    static constexpr std::uint32_t skyless_cutscene_mission = 19;
    // The render words of the two meshes, and the steady view's bits.
    static constexpr std::uint32_t far_mesh_bits = 0x80040000;
    static constexpr std::uint32_t near_mesh_bits = 0x80050000;
    static constexpr std::uint32_t steady_render_bits = 0x30000000;
    static constexpr std::uint32_t steady_option_bits = 0x11;
    // Frames drawn before the view's turning is looked at.
    static constexpr std::int32_t settling_frames = 5;
};

// The game image's constants of the footprint, the cell selection and the
// tile cache.
struct TerrainVisibilityData {
    static constexpr std::uint32_t flat_normal_high = 0x800315D0;  // double: n.y below it (and above the next) is near vertical
    static constexpr std::uint32_t flat_normal_low = 0x800315D8;   // double
    static constexpr std::uint32_t area_high = 0x800315E0;         // float: a projected area below it is tiny
    static constexpr std::uint32_t area_low = 0x800315E4;          // float
    static constexpr std::uint32_t low_upper = 0x800315E8;         // float: limits of the lower grid's values
    static constexpr std::uint32_t low_lower = 0x800315EC;
    static constexpr std::uint32_t high_upper = 0x800315F0;        // float: limits of the upper grid's values
    static constexpr std::uint32_t high_lower = 0x800315F4;
    static constexpr std::uint32_t height_units = 0x800315F8;      // float: over the vertical scale, the multiplier
    static constexpr std::uint32_t centre_z = 0x800315FC;          // float: to the cell centre
    static constexpr std::uint32_t centre_x = 0x80031600;          // float, also the drawing scale I
    static constexpr std::uint32_t drawing_scale = 0x80031604;     // float J
    static constexpr std::uint32_t column_step = 0x80031608;       // float
    static constexpr std::uint32_t row_step = 0x8003160C;          // float
    static constexpr std::uint32_t grid_scale = 0x80031618;        // float K_grid
    static constexpr std::uint32_t height_k1 = 0x80031904;         // float
    static constexpr std::uint32_t height_k2 = 0x80031908;         // float
    static constexpr std::uint32_t touch_t1 = 0x8003190C;          // float
    static constexpr std::uint32_t touch_t2 = 0x80031910;          // float
    static constexpr std::uint32_t request_count = 0x80091FA0;     // u32 terrain_texture_request_count
};

// The terrain drawing's view settings, set when a level loads.
struct TerrainView {
    static constexpr std::uint32_t range_setting = 0x80121820;    // float terrain_range_setting
    static constexpr std::uint32_t distance_upper = 0x80121824;   // float view_distance_upper
    static constexpr std::uint32_t distance_lower = 0x80121828;   // float view_distance_lower
    static constexpr std::uint32_t altitude_upper = 0x8012182C;   // float view_altitude_upper
    static constexpr std::uint32_t altitude_lower = 0x80121830;   // float view_altitude_lower
    static constexpr std::uint32_t distance = 0x80091F7C;         // float view_distance
    static constexpr std::uint32_t near_fraction = 0x80127B8C;    // float
    static constexpr std::uint32_t level_setting = 0x80127B7C;    // float, also the cutscene overlay's
    static constexpr std::uint32_t work_entries = 0x801279EC;     // u32: n terrain_work_entry
    static constexpr std::uint32_t work_entry_size = 24;
};

// The two flag words the terrain task hands the graphics code each frame.
inline constexpr std::uint32_t video_option_flags_a = 0x80129468;  // u32
inline constexpr std::uint32_t video_option_flags_b = 0x801294F8;  // u32

// The level's surface plane: the level record that describes it, and what
// is built from it for the drawing.
struct SurfaceEntry {
    static constexpr std::uint32_t value = 96;       // u32 V, 0 = no plane
    static constexpr std::uint32_t half_band = 100;  // u32 T, height units
    static constexpr std::uint32_t first = 104;      // float
    static constexpr std::uint32_t second = 108;     // float
};

struct SurfaceGlobals {
    static constexpr std::uint32_t level = 0x80128190;        // u32 surface_level: 127 - V
    static constexpr std::uint32_t half_band = 0x80127D34;    // float T
    static constexpr std::uint32_t first = 0x80127D2C;        // float
    static constexpr std::uint32_t second = 0x80127D30;       // float
    static constexpr std::uint32_t world_half_band = 0x80127B78;  // float
    static constexpr std::uint32_t present = 0x80127D20;      // byte: a tile reaches the plane
    static constexpr std::uint32_t blocks = 0x80127D18;       // 2 words: 25 bytes per crossing cell each
    static constexpr std::uint32_t cleared_byte = 0x80127D21;
    static constexpr std::uint32_t cleared_word = 0x80127D38;
    static constexpr std::uint32_t cleared_floats = 0x80127D24;  // 2 floats
    static constexpr std::uint32_t terrain = 0x80128020;      // surface_terrain: a TerrainMap
    static constexpr std::uint32_t map = 0x80128080;          // surface_map: 4 x 4 u16
    static constexpr std::uint32_t descriptors = 0x801280A0;
    static constexpr std::uint32_t tiles = 0x80127D40;        // 4 TerrainTileRecord
    static constexpr std::uint32_t tile(std::uint32_t k) { return tiles + TerrainTileRecord::size * k; }
    // What the per-frame wave makes of them: the load's values are the
    // wave's amplitude (half_band), its speeds (first, second) and the
    // switch (present); the cleared words are the buffer index, the mixed
    // count and the two phases.
    static constexpr std::uint32_t amplitude = half_band;
    static constexpr std::uint32_t speed_x = first;
    static constexpr std::uint32_t speed_z = second;
    static constexpr std::uint32_t enabled = present;
    static constexpr std::uint32_t buffer_index = cleared_byte;   // byte: the wave buffer of this frame
    static constexpr std::uint32_t mixed_count = cleared_word;    // u32: mixed entries handed out this frame
    static constexpr std::uint32_t phase_x = cleared_floats;      // float
    static constexpr std::uint32_t phase_z = cleared_floats + 4;  // float
    static constexpr std::uint32_t sine_row = 0x80127BA0;         // 8 floats
    static constexpr std::uint32_t sine_count = 8;
    static constexpr std::uint32_t mixed_peak = 0x80091F90;       // u32: the most mixed entries of a frame
    // The two wave buffers of four descriptors each, at `descriptors`.
    static constexpr std::uint32_t wave_buffer_size = 120;
    static constexpr std::uint32_t wave_buffer(std::uint32_t b) { return descriptors + wave_buffer_size * b; }
    // The game image's constants of the wave: the speeds' factor, the
    // phase step along a row and down the two halves of the field.
    static constexpr std::uint32_t speed_factor = 0x800316EC;  // float
    static constexpr std::uint32_t phase_step_x = 0x800316F0;  // float
    static constexpr std::uint32_t phase_step_z = 0x800316F4;  // float
    static constexpr std::uint32_t phase_step_z_second = 0x800316F8;  // float
    static constexpr std::uint32_t side = 4;
    static constexpr std::uint32_t tile_count = 4;
    static constexpr std::uint32_t block_bytes_per_cell = 25;
    static constexpr std::uint32_t level_base = 127;
    static constexpr std::uint32_t map_bit = 0x2000;
};

// The game image's data the terrain routines read.
struct TerrainData {
    static constexpr std::uint32_t map_name_format = 0x80031644;
    static constexpr std::uint32_t texture_name_format = 0x8003164C;
    static constexpr std::uint32_t vertical_scale = 0x80031654;  // float
    static constexpr std::uint32_t light_divisor = 0x80031658;   // float
    static constexpr std::uint32_t colour_divisor = 0x8003165C;  // float
    static constexpr std::uint32_t default_light = 0x80031660;   // float
    static constexpr std::uint32_t speed_limit = 0x800316FC;     // float
    static constexpr std::uint32_t phase_step = 0x80031700;      // float
    static constexpr std::uint32_t default_speed = 0x80031704;   // float
    static constexpr std::uint32_t volume_scale = 0x80031964;    // float: cells per unit
    static constexpr std::uint32_t volume_vertical = 0x80031968; // float
    static constexpr std::uint32_t volume_offset = 0x8003196C;   // float
    static constexpr std::uint32_t tile_count = 0x8012181C;      // u16: terrain tile records
    static constexpr std::uint32_t surface_name = 0x800316D0;    // the surface entry's name
    static constexpr std::uint32_t surface_band_scale = 0x800316E8;  // float
    static constexpr std::uint32_t flat_limit = 20;
    static constexpr std::uint32_t animations_off_feature = 7;
    static constexpr std::uint32_t slot_name_format = 0x800318E0;  // a slot's placeholder name from its number
    static constexpr std::uint32_t streamed_file_name = 0x800318F0;  // the terrain texture file
    static constexpr std::uint32_t placeholder_parameters = 0x800318FC;  // 2 floats of its descriptor
};

}  // namespace translated::records
