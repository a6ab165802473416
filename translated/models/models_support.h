#pragma once
// What the model group's routines share: a primitive record read with its
// lists checked against its own size, the colours and vertex data of one
// primitive, the lights brought into model space, the mesh queues with
// their room, and the stops and warnings for models that asset files and
// mods bring.
#include <cstdint>

#include "halden/context.h"
#include "halden/translated.h"

namespace translated::models {

// A MeshPrimitive with its lists found through its layout word.
struct Primitive {
    mips::gpr at = 0;
    std::uint32_t flags = 0;
    std::uint32_t layout = 0;
    std::uint32_t material = 0;
    std::uint32_t vertices = 3;   // 3, or 4 for a quad
    std::uint32_t colours = 1;    // colour slots it takes: 1 when flat, else one per vertex
    std::uint32_t bytes = 0;      // record size
    mips::gpr indices = 0, colour_list = 0, normal_list = 0, coordinates = 0;
};

// The record's fields, or false when its size or a list it uses leaves the
// record or RDRAM, or a lit one names a normal past the lighting's cache.
bool read_primitive(std::uint8_t* rdram, mips::gpr at, Primitive& out);
// The same, stopping with a message naming the routine on a bad record.
Primitive primitive_at(std::uint8_t* rdram, const char* routine, mips::gpr at);

// Colour slots of a primitive with these flags: one for a flat primitive.
std::uint32_t colour_slots(std::uint32_t flags);

// The primitive's colours at dest: lit through the lighting for a lit
// primitive of a lit mesh, else copied from its colour list.
void write_colours(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, const Primitive& p, mips::gpr dest,
                   mips::gpr mesh, mips::gpr view);

// The 8 bytes of vertex v at dest: the record as it is, or with float
// positions the three floats times the image's scale as s16.
void write_vertex(std::uint8_t* rdram, const char* routine, mips::gpr mesh, std::uint32_t v, mips::gpr dest,
                  std::uint32_t scale_address);

// Each light of the list from `first` into the model space of I; the
// walk also names the light it is at (track).
void transform_lights(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, mips::gpr first, mips::gpr inverse,
                      bool track);

// The lighting's bit set of known vertices, emptied.
void clear_lit_vertices(std::uint8_t* rdram);

// The vertex-load counter advanced, skipping 0.
void advance_load_counter(std::uint8_t* rdram);

// Whether the frame's queues have room for one more mesh: a deferred-list
// entry when `material`, a depth-bin node of the current view when
// `depth`, a shared-mesh entry when `shared`. When not, one warning per
// frame names the queue and the mesh is not queued.
bool queues_have_room(std::uint8_t* rdram, const char* routine, bool material, bool depth, bool shared);
// The primitive depth (0-65535) of a reference depth e seen from the view's
// near distance, with one of the image's sets of constants {k at or behind
// the reference, k in front, c, scale, threshold of the unsigned conversion}.
std::uint32_t primitive_depth_of(std::uint8_t* rdram, float e, std::uint32_t constants);

// A bucket slot put at the head of its bucket: it links to the bucket's
// previous head while the bucket's stamp is this pass's, else it starts the
// bucket and the stamp is set.
void push_slot(std::uint8_t* rdram, mips::gpr slot, mips::gpr head, mips::gpr stamp_at, std::uint32_t stamp);

// The set-up of a mesh build: a plain mesh leaves record mode; a cached one
// points the allocators at its own chains, emptied, and enters record mode.
// Returns the mesh flags as the build uses them.
std::uint32_t start_build(std::uint8_t* rdram, mips::gpr mesh);

// Whether an object list has room for one more screen sprite object: a
// layer-bin node of the current view when `layered`, else an object-list
// entry. When not, one warning per frame and the object is not drawn.
bool object_has_room(std::uint8_t* rdram, const char* routine, bool layered);

// The image record of a material's texture slot in `record`; true when the
// slot holds a loaded texture. A material past the slot table has none.
bool texture_of_material(std::uint8_t* rdram, std::uint32_t material, std::uint32_t& record);
// Whether the material names a slot of the slot table.
bool material_in_table(std::uint8_t* rdram, std::uint32_t material);

// The records a cached build noted in a side chain, read from its oldest
// block on towards its head, one at a time.
class RecordReader {
public:
    RecordReader(std::uint8_t* rdram, const char* routine, mips::gpr chain);
    // false at the record 0, or when the chain ends without one.
    bool next(std::uint32_t& record);

private:
    std::uint8_t* rdram_;
    const char* routine_;
    mips::gpr block_;
    std::uint32_t index_ = 0;
};

// An entry {list, matrix in force, mesh} of the deferred-list table.
void queue_deferred(std::uint8_t* rdram, mips::gpr list, mips::gpr mesh);
// A node {head, list, matrix in force, mesh, flag} at the front of depth bin
// `bin` of the current view.
void queue_bin(std::uint8_t* rdram, std::uint32_t bin, mips::gpr list, mips::gpr mesh, std::uint32_t flag);

// A line for a model that cannot be drawn as it is, once per routine and
// reason for the process.
void warn_once(const char* routine, const char* what, std::uint32_t value);

// Records linked through a word at next_offset, which asset files and mods
// can make loop: a second position follows at half speed and meets the
// first only when they do.
class LoopGuard {
public:
    LoopGuard(mips::gpr first, std::uint32_t next_offset) : follower_(first), next_(next_offset) {}
    // After moving on to `at`: true when the links have come round.
    bool looped(std::uint8_t* rdram, mips::gpr at) {
        if ((++steps_ & 1) == 0) follower_ = mips::lw(rdram, follower_ + next_);
        return at != 0 && at == follower_;
    }

private:
    mips::gpr follower_;
    std::uint32_t next_;
    std::uint32_t steps_ = 0;
};

}  // namespace translated::models
