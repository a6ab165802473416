#pragma once
// What the asset group's routines share: the blocks of the asset being
// loaded (so that every offset it relocates is held to its own block), the
// stop that names the routine and the asset, the model registry's name hash
// and lookup, and the bounds of chain and tree walks over data that asset
// files and mods bring.
#include <cstdint>
#include <functional>
#include <string>

#include "halden/context.h"
#include "halden/translated.h"

namespace translated::assets {

// A heap block of an asset file: its first byte and its size.
struct FileBlock {
    mips::gpr start = 0;
    std::uint32_t size = 0;
    bool holds(mips::gpr address, std::uint32_t bytes) const {
        const std::uint64_t a = mips::lo32(address), s = mips::lo32(start);
        return a >= s && a + bytes <= s + size;
    }
};

// The asset the current game thread is loading: set for the load's
// length, so that the relocation routines it calls check against its
// blocks. Outside a load (a routine called on its own) offsets are held to
// RDRAM only.
class LoadScope {
public:
    explicit LoadScope(std::string name);
    ~LoadScope();
    LoadScope(const LoadScope&) = delete;
    LoadScope& operator=(const LoadScope&) = delete;
    void set_blocks(FileBlock fresh, FileBlock old);
    // The texture file's descriptor count: what a polygon's index must stay below.
    void set_texture_count(std::uint32_t count);
};

// The descriptor count of the load under way; no_texture_count outside one.
inline constexpr std::uint32_t no_texture_count = 0xFFFFFFFFu;
std::uint32_t texture_count();

// The asset's name for messages, "" outside a load.
const std::string& current_asset();

// Stops with one line naming the routine, the asset when a load is under
// way, and what was wrong.
[[noreturn]] void asset_stop(const char* routine, const char* what, std::uint32_t value);

// The word at `at` holds an offset: it becomes base + offset, when non-zero
// or `always`. An offset that leaves the base's block stops.
void relocate(std::uint8_t* rdram, const char* routine, mips::gpr at, mips::gpr base, bool always);
// The same check for an address already relocated: `bytes` at address lie in
// the block of `base` (or in RDRAM outside a load).
void require_in_block(const char* routine, const char* what, mips::gpr base, mips::gpr address, std::uint32_t bytes);
// Whether the load knows the block that starts at base.
bool known_block(mips::gpr base);

// The registry's bucket of a name being registered (at most 16 bytes,
// to its NUL) and of a name being looked up (to its NUL).
std::uint32_t registered_hash(std::uint8_t* rdram, mips::gpr name);
std::uint32_t lookup_hash(std::uint8_t* rdram, const char* routine, mips::gpr name);
// The registry entry whose model matches name, or ModelRegistry::none.
std::uint32_t find_model(std::uint8_t* rdram, const char* routine, mips::gpr name);
// Walks the registry chain from entry e: visit(entry, its record, checked)
// for each until visit answers true; the entry it stopped at, or
// ModelRegistry::none. A chain that leaves the registry or loops stops.
std::uint32_t walk_chain(std::uint8_t* rdram, const char* routine, std::uint32_t e,
                         const std::function<bool(std::uint32_t, mips::gpr)>& visit);
// Every registered model's record, bucket by bucket along each chain.
void for_each_model(std::uint8_t* rdram, const char* routine, const std::function<void(mips::gpr)>& visit);
// Whether mesh is the first word of an entry of the mesh-name list.
bool named_mesh(std::uint8_t* rdram, const char* routine, mips::gpr list, mips::gpr mesh);

// Every cached display list of the model record R's meshes handed to the
// deferred release, up to its first missing level; each mesh is marked to
// build its lists again at its next drawing.
void release_sweep(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, mips::gpr R);

// The most records a chain walk visits before it is taken for a loop: the
// block's size in 4-byte words during a load, RDRAM's outside one.
std::uint32_t walk_limit();
// The deepest tree a walk descends.
inline constexpr std::uint32_t tree_depth_limit = 64;
// Counts one more record of a walk; stops the walk's routine when the limit
// is passed.
class WalkCount {
public:
    explicit WalkCount(const char* routine) : routine_(routine), limit_(walk_limit()) {}
    void step() {
        if (++count_ > limit_) asset_stop(routine_, "a chain or tree that does not end, after records", count_ - 1);
    }

private:
    const char* routine_;
    std::uint32_t limit_;
    std::uint32_t count_ = 0;
};

// The depth of the tree walk of the calling thread, for the recursive ones.
class TreeDepth {
public:
    explicit TreeDepth(const char* routine);
    ~TreeDepth();
    TreeDepth(const TreeDepth&) = delete;
    TreeDepth& operator=(const TreeDepth&) = delete;
};

// Gives a borrowed instance slot back to the slot stack; a full stack stops.
void give_slot_back(std::uint8_t* rdram, const char* routine, std::uint32_t slot);
// Instance B's borrowed slot given back and its byte cleared, unless it
// keeps its slot.
void return_borrowed_slot(std::uint8_t* rdram, const char* routine, mips::gpr B);

// The groups of a level's LodBlock (0: none) made into the mesh entries of
// instance B with N parts and P entries, part by part from its first entry,
// as creation and a level switch both make them; with_flags also writes
// each entry's flag word.
void fill_mesh_entries(std::uint8_t* rdram, const char* routine, mips::gpr B, std::uint32_t N, std::uint32_t P,
                       mips::gpr level, bool with_flags);

// Step 9 of an asset's load: every model record of the model file in
// `fresh` (fresh_size bytes; `old` the block it was read into) relocated,
// its meshes made and walked, and registered. The file block goes with the
// first record registered.
void load_model_records(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, mips::gpr fresh,
                        std::uint32_t fresh_size, mips::gpr old, mips::gpr index, mips::gpr colours, std::uint32_t options,
                        mips::gpr mesh_bits);

}  // namespace translated::assets
