#pragma once
// The records of a game asset: the texture file with its image table, the
// model file with its model records, part tree, index blocks, levels of
// detail, mesh names, part names and named points; the model registry that
// finds a model by name; model instances with their parts and mesh entries,
// the pool that holds the single-part ones and the slots they borrow; the
// orientation frame objects are placed by, the walk over named points and
// the view depths of the levels; and the game-image data the loader, the
// colour walkers, the draw queue and the frame routines read. An instance's parts are
// ModelNodes and its meshes ModelMeshes (records/model_mesh.h); a tree node
// of a model file is a ModelNode with its transform behind it.
#include <cstdint>

#include "records/model_mesh.h"

namespace translated::records {

// ---- the asset files --------------------------------------------------------------------

// A texture file: its descriptors (TextureDescriptor) from +0x08.
struct TextureFile {
    static constexpr std::uint32_t count = 0x00;        // u16 N
    static constexpr std::uint32_t image_table = 0x04;  // u32 offset, relocated when non-zero
    static constexpr std::uint32_t descriptors = 0x08;
    // Bit of TextureDescriptor::flags: the texture takes an image of the
    // image table, TextureDescriptor::record its index there.
    static constexpr std::uint32_t uses_image = 0x1;
};

// The image table of a texture file: TextureSourceHeaders from +0x04.
struct TextureImageTable {
    static constexpr std::uint32_t count = 0x00;  // u16 M
    static constexpr std::uint32_t headers = 0x04;
    // The header words the loader relocates when non-zero: the eight level
    // words, the palette source and the name.
    static constexpr std::uint32_t relocated_words = 10;
};

// A model file: its model records from +0x08, then their data.
struct ModelFile {
    static constexpr std::uint32_t count = 0x00;          // u16 C
    static constexpr std::uint32_t resident_size = 0x04;  // u32 L: the first L + 4 bytes stay with a resident load
    static constexpr std::uint32_t records = 0x08;
    static constexpr std::uint32_t resident_extra = 4;
};

// A model of a model file; the registry holds its address.
struct ModelRecord {
    static constexpr std::uint32_t name = 0x00;        // char[16], NUL-padded: the registry key
    static constexpr std::uint32_t root = 0x10;        // first ModelTreeNode, 0 = none
    static constexpr std::uint32_t node_index = 0x14;  // NodeIndexBlock, 0 = none
    static constexpr std::uint32_t levels = 0x18;      // LodBlock of levels 0..3, 0 = none
    static constexpr std::uint32_t level_count = 4;
    static constexpr std::uint32_t part_names = 0x28;    // part-name table
    static constexpr std::uint32_t mesh_names = 0x2C;    // first MeshNameEntry
    static constexpr std::uint32_t named_points = 0x30;  // named-point table
    static constexpr std::uint32_t extent = 0x34;        // float: a placed model's size unit
    static constexpr std::uint32_t flags = 0x38;           // u16, bits below
    static constexpr std::uint32_t instance_count = 0x3A;  // u16
    static constexpr std::uint32_t toggle_stamp = 0x3C;    // u32: frame of the drawing's mesh-flag toggle
    static constexpr std::uint32_t radius_scale = 0x44;    // float
    // The local bounding sphere: its radius, then its centre, which is also
    // the model's reference point.
    static constexpr std::uint32_t bounds = 0x48;           // float radius, 3 floats centre
    static constexpr std::uint32_t reference_point = 0x4C;  // 3 floats
    static constexpr std::uint32_t collision_parts = 0x58;  // first CollisionPart: u32 offset, relocated always
    // The model-space bounding box: minimum and maximum corners.
    static constexpr std::uint32_t box_min = 0x5C;  // 3 floats
    static constexpr std::uint32_t box_max = 0x68;  // 3 floats
    static constexpr std::uint32_t size = 116;
    static constexpr std::uint32_t name_size = 16;
    static constexpr std::uint32_t level(std::uint32_t l) { return levels + 4 * l; }

    // Bits of flags.
    static constexpr std::uint32_t single_part = 0x1;
    static constexpr std::uint32_t resident = 0x2;
    static constexpr std::uint32_t toggled = 0x10;
};

// A node of a model file's part tree: the ModelNode layout, then the
// transform its matrix is built from.
struct ModelTreeNode : ModelNode {
    static constexpr std::uint32_t transform_flags = 0x4C;  // u32, bits below
    static constexpr std::uint32_t pivot = 0x50;            // 3 floats
    static constexpr std::uint32_t scale = 0x5C;            // 3 floats
    static constexpr std::uint32_t rotation = 0x68;         // 4 floats, a quaternion
    static constexpr std::uint32_t translation = 0x78;      // 3 floats
    static constexpr std::uint32_t size = 0x84;

    static constexpr std::uint32_t has_pivot = 0x1;
    static constexpr std::uint32_t has_scale = 0x2;
    static constexpr std::uint32_t has_rotation = 0x4;
    static constexpr std::uint32_t has_translation = 0x8;
};

// The parts of an instance: N entries {packed links, tree node} from +0x04.
struct NodeIndexBlock {
    static constexpr std::uint32_t part_count = 0x00;  // u16 N
    static constexpr std::uint32_t mesh_count = 0x02;  // u16 P: the mesh entries an instance holds
    static constexpr std::uint32_t entries = 0x04;
    static constexpr std::uint32_t entry_size = 8;
    static constexpr std::uint32_t links = 0x0;  // u32, fields below: 1-based part numbers, 0 = none
    static constexpr std::uint32_t node = 0x4;   // u32 ModelTreeNode, relocated always
    // The first word of a block of one part with one mesh entry.
    static constexpr std::uint32_t one_part_one_mesh = 0x00010001;
    static constexpr std::uint32_t next_shift = 24, previous_shift = 18, parent_shift = 12, child_shift = 6;
    static constexpr std::uint32_t link_mask = 0x3F;
    static constexpr std::uint32_t entry(std::uint32_t i) { return entries + entry_size * i; }
};

// A level of detail: G groups from +0x04, each a run of ModelMesh words
// ended by a zero word.
struct LodBlock {
    static constexpr std::uint32_t group_count = 0x00;  // u16 G, one group per part
    static constexpr std::uint32_t mesh_count = 0x02;   // u16: the mesh entries the level needs
    static constexpr std::uint32_t groups = 0x04;
};

// An entry of a model's mesh-name list, ended by an entry whose mesh is 0.
struct MeshNameEntry {
    static constexpr std::uint32_t mesh = 0x0;  // u32 ModelMesh
    static constexpr std::uint32_t name = 0x4;  // char[8]
    static constexpr std::uint32_t size = 12;
};

// The word before a ModelMesh of a model file: the file offset of the end
// of the mesh's data, the mesh record's length with its data after load.
inline constexpr std::uint32_t mesh_length_word = 4;
// Flags every loaded mesh carries: keep_lists and unlit.
inline constexpr std::uint32_t loaded_mesh_flags = 0x00100008;
// What a loaded model with a level 1 sets on every mesh of its tree.
inline constexpr std::uint32_t lod_mesh_flag = ModelMesh::no_mesh_mode;

// ---- the model registry ---------------------------------------------------------------------

struct ModelRegistry {
    static constexpr std::uint32_t entries = 0x80129BF0;  // 96 entries of 12 bytes
    static constexpr std::uint32_t entry_count = 96;
    static constexpr std::uint32_t entry_size = 12;
    static constexpr std::uint32_t next = 0x0;        // u16 entry index, none = end; bucket chain or free list
    static constexpr std::uint32_t record = 0x4;      // u32 ModelRecord
    static constexpr std::uint32_t file_block = 0x8;  // u32: the file's heap block, on its first record only
    static constexpr std::uint32_t free_head = 0x8012A070;  // u16
    static constexpr std::uint32_t buckets = 0x8012A080;    // 25 u16
    static constexpr std::uint32_t bucket_count = 25;
    static constexpr std::uint32_t none = 0xFFFF;
    // Name compares stop here: 16 name bytes and the first byte after them.
    static constexpr std::uint32_t compared_bytes = 17;
    static constexpr std::uint32_t entry(std::uint32_t i) { return entries + entry_size * i; }
    static constexpr std::uint32_t bucket(std::uint32_t h) { return buckets + 2 * h; }
};

// ---- model instances --------------------------------------------------------------------------

// A model instance: its parts (ModelNodes, part 0 the root) from +0x0C,
// then its mesh entries (ModelMeshes that name a mesh of the model).
struct ModelInstance {
    static constexpr std::uint32_t model = 0x00;         // u32 ModelRecord
    static constexpr std::uint32_t lod_distances = 0x04;  // u32, 0 = the default table
    static constexpr std::uint32_t flags = 0x08;         // u16, bits below
    static constexpr std::uint32_t level = 0x0A;         // byte 0..3
    static constexpr std::uint32_t slot = 0x0B;          // byte: borrowed instance slot 1..128, 0 = none
    static constexpr std::uint32_t parts = 0x0C;
    static constexpr std::uint32_t head_size = 0x0C;
    static constexpr std::uint32_t part(std::uint32_t i) { return parts + ModelNode::size * i; }
    // The instance's matrix: its root part's.
    static constexpr std::uint32_t matrix = parts + ModelNode::matrix;
    // One part and one mesh entry: a pool block, or a caller's memory.
    static constexpr std::uint32_t one_part_size = head_size + ModelNode::size + ModelMesh::size;
    // The first mesh entry of a one-part instance, and the mesh copy of a
    // private-copy instance.
    static constexpr std::uint32_t one_part_mesh = head_size + ModelNode::size;
    static constexpr std::uint32_t size(std::uint32_t parts, std::uint32_t meshes) {
        return head_size + ModelNode::size * parts + ModelMesh::size * meshes;
    }
    // The flags word of a mesh entry.
    static constexpr std::uint32_t entry_flags = ModelMesh::shared_mesh;

    // Bits of flags.
    static constexpr std::uint32_t caller_memory = 0x0001;
    static constexpr std::uint32_t pooled = 0x0004;
    static constexpr std::uint32_t toggles_meshes = 0x0008;
    static constexpr std::uint32_t keeps_slot = 0x0020;
    static constexpr std::uint32_t doubled_bounds = 0x0040;  // the bounding sphere's radius counts twice
    static constexpr std::uint32_t test_even = 0x0080;
    static constexpr std::uint32_t test_odd = 0x0100;
    static constexpr std::uint32_t seen = 0x0200;
    static constexpr std::uint32_t largest_scale_y = 0x0400;  // placed objects: the y scale is the largest
    static constexpr std::uint32_t largest_scale_z = 0x0800;  // and the z scale
    static constexpr std::uint32_t private_copy = 0x1000;
    static constexpr std::uint32_t private_copy_flags = private_copy | caller_memory;
};

// Drawing data a part copies from its tree node.
struct ModelPartWords {
    static constexpr std::uint32_t first = 0x14;
    static constexpr std::uint32_t second = 0x18;
};

// The pool of one-part instance blocks, set up with the registry.
struct InstancePool {
    static constexpr std::uint32_t block = 0x8012A0B8;       // u32: 96 blocks of 180 bytes
    static constexpr std::uint32_t free_stack = 0x8012A0C0;  // 96 bytes of free block numbers
    static constexpr std::uint32_t free_count = 0x8012A120;  // byte
    static constexpr std::uint32_t used_count = 0x8012A124;  // u32
    static constexpr std::uint32_t block_count = 96;
    static constexpr std::uint32_t block_size = ModelInstance::one_part_size;
    static constexpr std::uint32_t size = block_count * block_size;
};

// The 16-byte slots that instances borrow, numbered 1..128: the world-space
// bounding sphere of the instance.
struct InstanceSlots {
    static constexpr std::uint32_t table = 0x8012A820;
    static constexpr std::uint32_t slot_size = 16;
    static constexpr std::uint32_t centre = 0x00;          // 3 floats
    static constexpr std::uint32_t squared_radius = 0x0C;  // float
    // Where the sphere goes while every slot is taken; the instance keeps
    // slot number 0 then.
    static constexpr std::uint32_t overflow = 0x8005F888;
    static constexpr std::uint32_t slot(std::uint32_t k) { return table + slot_size * k; }
    static constexpr std::uint32_t free_stack = 0x8012B038;  // 128 bytes of slot numbers
    static constexpr std::uint32_t free_top = 0x8012B030;    // s16: index of the top, -1 = empty
    static constexpr std::uint32_t slot_count = 128;
};

// The instances in the drawing's even and odd visibility groups.
struct DrawGroupCounts {
    static constexpr std::uint32_t even = 0x8012A0B2;  // u16
    static constexpr std::uint32_t odd = 0x8012A0B4;   // u16
};

// The tables lie one after another as the game places them.
static_assert(ModelRegistry::entry(ModelRegistry::entry_count) == ModelRegistry::free_head);
static_assert(ModelRegistry::bucket(ModelRegistry::bucket_count) == DrawGroupCounts::even);
static_assert(InstancePool::block_size == 180 && InstancePool::size == 0x4380);
static_assert(InstancePool::free_stack + InstancePool::block_count == InstancePool::free_count);

// ---- named points, part names and frames ------------------------------------------------

// A position with forward and up directions, 36 bytes; the side direction
// is up x forward.
struct OrientationFrame {
    static constexpr std::uint32_t position = 0x00;  // 3 floats
    static constexpr std::uint32_t forward = 0x0C;   // 3 floats
    static constexpr std::uint32_t up = 0x18;        // 3 floats
    static constexpr std::uint32_t size = 36;
};

// A place on a part, in the part's space: an OrientationFrame's layout.
struct NamedPoint {
    static constexpr std::uint32_t size = OrientationFrame::size;
};

// An entry of a model's named-point table, ended by an entry whose first
// byte is 0: its variants follow the head.
struct NamedPointEntry {
    static constexpr std::uint32_t name = 0x00;  // 6 bytes, NUL-padded
    static constexpr std::uint32_t part = 0x06;  // byte: the instance part that carries it
    static constexpr std::uint32_t count = 0x07;  // byte: variants
    static constexpr std::uint32_t variants = 0x08;
    static constexpr std::uint32_t name_size = 6;
    static constexpr std::uint32_t variant(std::uint32_t i) { return variants + NamedPoint::size * i; }
    static constexpr std::uint32_t size(std::uint32_t count) { return variant(count); }
};

// An entry of a model's part-name table, ended by an entry whose first byte is 0.
struct PartNameEntry {
    static constexpr std::uint32_t name = 0x0;  // 9 bytes: at most 8 characters and their NUL
    static constexpr std::uint32_t part = 0x9;  // byte
    static constexpr std::uint32_t name_size = 9;
    static constexpr std::uint32_t size = 10;
};

// Where a walk over a named-point table stands.
struct NamedPointCursor {
    static constexpr std::uint32_t name = 0x00;   // the entry's name and a NUL, 7 bytes
    static constexpr std::uint32_t count = 0x06;  // u16: the entry's variants
    static constexpr std::uint32_t next = 0x08;   // u32: the following entry, 0 when the walk is over
    static constexpr std::uint32_t size = 12;
};

// Four view depths T0..T3: a depth at or past T(k) chooses level k + 1.
struct LodDistanceTable {
    static constexpr std::uint32_t depths = 0x00;  // 4 floats
    static constexpr std::uint32_t count = 4;
    static constexpr std::uint32_t depth(std::uint32_t k) { return depths + 4 * k; }
    static constexpr std::uint32_t default_table = 0x80092D80;
};

// ---- game-image data --------------------------------------------------------------------------

struct AssetData {
    // Formats of the texture file's and the model file's names from an
    // asset name, 8 bytes apart.
    static constexpr std::uint32_t texture_name_format = 0x80031EF0;
    static constexpr std::uint32_t model_name_format = 0x80031EF8;
    // The colour walkers' limits: a product at or above the first is 255,
    // the second is 2^31 of the unsigned conversion.
    static constexpr std::uint32_t colour_limit = 0x80031F04;
    static constexpr std::uint32_t colour_threshold = 0x80031F08;
    // The buffer a file name is formatted into.
    static constexpr std::uint32_t name_buffer_size = 80;
    // The character of variant n is '0' + n.
    static constexpr std::uint32_t variant_base = 48;
};

// What the draw queue and the frame routines read of the game image.
struct ModelDrawData {
    // Past this view depth over the view's depth divisor, a sized instance
    // grows by its whole growth.
    static constexpr std::uint32_t depth_limit = 0x80031F00;  // float
};
struct FrameData {
    static constexpr std::uint32_t angle_scale = 0x80031F10;  // float K: the angle routine's unit to the rotations'
    static constexpr std::uint32_t roll = 0x80031F14;         // float R: the roll of an upside-down frame
    static constexpr std::uint32_t flush_limit = 0x80031F18;  // double E: smaller components become 0
};

}  // namespace translated::records
