#pragma once
// Display-list blocks, the chains they form (one main and four side chains
// per frame parity), the table of cached chains whose release waits for the
// graphics task, and the batch state of the vertex and colour loads written
// into the lists.
#include <cstdint>

#include "records/addresses.h"

namespace translated::records {

// A block of the one pool: two links, 31 command slots from +0x08, and the
// link slot at +0x100. For scratch data (side chains) the 256 bytes from
// +0x08 are the caller's.
struct DisplayListBlock {
    static constexpr std::uint32_t next = 0x00;
    static constexpr std::uint32_t previous = 0x04;
    static constexpr std::uint32_t data = 0x08;
    static constexpr std::uint32_t words = 64;
    static constexpr std::uint32_t size = 264;
    // The block end of a main-chain block: the write pointer reaches it after
    // 31 commands, and the link takes the 8 bytes there.
    static constexpr std::uint32_t end = 0x100;
    static constexpr std::uint32_t command_slots = 31;
};

// The head of the free list is free_blocks; every other chain word is a
// block address or 0.
inline constexpr std::uint32_t dl_write_ptr = 0x8010F850;  // next free command slot
inline constexpr std::uint32_t dl_block_end = 0x80107FC4;  // block + 0x100 of the block holding dl_write_ptr
inline constexpr std::uint32_t dl_head_slot = 0x80107FEC;  // address of the head word main allocations append to
inline constexpr std::uint32_t dl_tail_slot = 0x8010C3D4;  // address of that chain's tail word
// Heads (and the main chain's tails) by frame parity, two words each.
inline constexpr std::uint32_t dl_main_heads = 0x80107FB8;
inline constexpr std::uint32_t dl_main_tails = 0x8010C3D8;
inline constexpr std::uint32_t dl_side_a_heads = 0x8010C0A0;  // vertex batch data
inline constexpr std::uint32_t dl_side_b_heads = 0x8010C048;  // colour batch data
inline constexpr std::uint32_t dl_side_c_heads = 0x8010C058;  // primitive records
inline constexpr std::uint32_t dl_side_d_heads = 0x8010C090;  // position records
// Address of the current parity's head word of each side chain.
inline constexpr std::uint32_t dl_side_a_slot = 0x8010C0B4;
inline constexpr std::uint32_t dl_side_b_slot = 0x8010C09C;
inline constexpr std::uint32_t dl_side_c_slot = 0x8010C0A8;
inline constexpr std::uint32_t dl_side_d_slot = 0x8010C0AC;

// The current block of a side chain that holds 64 records of one word, and
// the records in it (a byte; at 64 the next record takes a new block).
struct RecordBlock {
    std::uint32_t block;
    std::uint32_t count;
};
inline constexpr RecordBlock primitive_records{0x80107FA8, 0x80107FAC};  // side chain C
inline constexpr RecordBlock position_records{0x8010EC88, 0x8010EC8C};   // side chain D

// Cached chains of meshes queued for release once the graphics task that may
// still read them is done: records of seven chain words.
struct DeferredRelease {
    static constexpr std::uint32_t table = 0x80104720;
    static constexpr std::uint32_t count = 0x80104E20;  // u16, at most capacity
    static constexpr std::uint32_t capacity = 64;
    static constexpr std::uint32_t record_size = 28;
    static constexpr std::uint32_t words = 7;
    static constexpr std::uint32_t at(std::uint32_t index) { return table + record_size * index; }
};

// The open vertex batch (data in a side-chain A block) and colour batch (in a
// side-chain B block), each with the command slot reserved for its load.
struct BatchState {
    static constexpr std::uint32_t pending_vertex_load = 0x8010C038;  // u32
    static constexpr std::uint32_t vertex_data = 0x8010C03C;          // u32: 32 slots of 8 bytes
    static constexpr std::uint32_t vertex_count = 0x8010C040;         // byte, 0 to 32
    static constexpr std::uint32_t pending_colour_load = 0x8010C028;  // u32
    static constexpr std::uint32_t colour_data = 0x8010C02C;          // u32: 64 colours of 4 bytes
    static constexpr std::uint32_t colour_count = 0x8010C030;         // byte, 0 to 64
    // u16, advanced at every vertex-batch close and never 0, so that a slot
    // entry with counter 0 never matches.
    static constexpr std::uint32_t vertex_load_counter = 0x80105EB0;
    static constexpr std::uint32_t vertex_slots = 32;
    static constexpr std::uint32_t colour_slots = 64;
    static constexpr std::uint32_t vertex_size = 8;
    static constexpr std::uint32_t colour_size = 4;
};

// Which slot of the open vertex batch holds a vertex: the slot last given to
// each vertex index, and per slot the vertex and the counter it was given at.
struct VertexSlotMap {
    static constexpr std::uint32_t slot_of_vertex = 0x80104EB0;  // byte per vertex index
    static constexpr std::uint32_t vertex_indices = 4096;        // the byte table covers no more
    static constexpr std::uint32_t entries = 0x80104E30;         // 32 entries
    static constexpr std::uint32_t entry_size = 4;
    static constexpr std::uint32_t entry_vertex = 0x00;   // u16
    static constexpr std::uint32_t entry_counter = 0x02;  // u16
    static constexpr std::uint32_t entry(std::uint32_t slot) { return entries + entry_size * slot; }
};

}  // namespace translated::records
