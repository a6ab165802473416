/*
 * Keeps a per-thread note of the asset being loaded and uses it to check the file's offsets and
 * walks. LoadScope opens the note and set_blocks adds the address ranges of the two file blocks;
 * from then on relocate, require_in_block and walk_limit hold data to those blocks, and otherwise
 * to console RDRAM. Failures go through asset_stop, which can name the asset while a scope is
 * open. The rest serves models and instances: hashing and walking the registry's chains, returning
 * instance slots, and linking an instance's mesh entries to a level's meshes.
 */
#include "assets/assets_support.h"

#include <cstdio>

#include "common/routine_support.h"
#include "halden/fatal.h"
#include "records/assets.h"
#include "halden/console_rdram.h"

namespace translated::assets {

using mips::gpr;
using namespace translated::records;

namespace {

// Until blocks is set, the two ranges are empty placeholders and block_of ignores them, so a base
// of 0 can't match by accident.
struct Load {
    std::string name;
    FileBlock fresh, old;
    bool blocks = false;
    std::uint32_t textures = no_texture_count;
};

thread_local Load* current = nullptr;
thread_local std::uint32_t tree_depth = 0;
// Gives current_asset something to refer to when no load is open. A reference to a real asset's
// name lasts only as long as its LoadScope.
const std::string no_asset;

// Matches the low 32 bits of a block's start exactly; an address further inside a block isn't
// recognised as its base.
const FileBlock* block_of(gpr base) {
    if (current == nullptr || !current->blocks) return nullptr;
    if (mips::lo32(base) == mips::lo32(current->fresh.start)) return &current->fresh;
    if (mips::lo32(base) == mips::lo32(current->old.start)) return &current->old;
    return nullptr;
}

}  // namespace

// One scope at a time per thread: a nested one would replace the outer note, and its end would
// leave none.
LoadScope::LoadScope(std::string name) {
    current = new Load{std::move(name), {}, {}, false, no_texture_count};
}

LoadScope::~LoadScope() {
    delete current;
    current = nullptr;
}

// Needs an open LoadScope, as does set_texture_count; both write through current without testing
// it.
void LoadScope::set_blocks(FileBlock fresh, FileBlock old) {
    current->fresh = fresh;
    current->old = old;
    current->blocks = true;
}

void LoadScope::set_texture_count(std::uint32_t count) { current->textures = count; }

std::uint32_t texture_count() { return current != nullptr ? current->textures : no_texture_count; }

const std::string& current_asset() { return current != nullptr ? current->name : no_asset; }

void asset_stop(const char* routine, const char* what, std::uint32_t value) {
    if (current != nullptr) {
        std::printf("[aesk] %s: asset \"%s\": %s 0x%08X\n", routine, current->name.c_str(), what, value);
        // Flushed first so that the message isn't left in the output buffer when the program ends.
        std::fflush(stdout);
        vantor::fatal_end(1);
    }
    support::stop(routine, what, value);
}

bool known_block(gpr base) { return block_of(base) != nullptr; }

// A base that starts a known block holds the range to that block; any other base only requires the
// range to lie in RDRAM.
void require_in_block(const char* routine, const char* what, gpr base, gpr address, std::uint32_t bytes) {
    if (const FileBlock* block = block_of(base)) {
        if (!block->holds(address, bytes)) asset_stop(routine, what, mips::lo32(address));
        return;
    }
    if (!vantor::in_console_rdram(address, bytes)) asset_stop(routine, what, mips::lo32(address));
}

// Replaces a file offset with an address in place: 0x40 with base 0x80200000 becomes 0x80200040.
// Each word may go through once only, since a second pass would treat the address as an offset.
void relocate(std::uint8_t* rdram, const char* routine, gpr at, gpr base, bool always) {
    support::checked(routine, at, 4);
    const std::uint32_t offset = mips::load_u32(rdram, at);
    // Zero stands for no pointer and stays zero, unless always is set; then it becomes the base
    // itself.
    if (offset == 0 && !always) return;
    if (const FileBlock* block = block_of(base)) {
        // In a block of 0x100 bytes, 0xFC passes and 0x100 stops.
        if (offset >= block->size) asset_stop(routine, "an offset past the end of its file", offset);
    }
    const gpr address = mips::addu(base, mips::sx32(offset));
    if (block_of(base) == nullptr && !vantor::in_console_rdram(address, 1)) {
        asset_stop(routine, "an offset that leaves RDRAM", offset);
    }
    mips::sw(rdram, at, address);
}

// Adds the name's bytes, stopping at name_size because a name filling its field has no NUL.
// Reordered letters give the same bucket: "AB" and "BA" both sum to 131.
std::uint32_t registered_hash(std::uint8_t* rdram, gpr name) {
    std::uint32_t sum = 0;
    for (std::uint32_t i = 0; i < ModelRecord::name_size; ++i) {
        const std::uint32_t c = mips::lbu(rdram, name + i);
        if (c == 0) break;
        sum += c;
    }
    return sum % ModelRegistry::bucket_count;
}

// Reads on to the NUL, checking each byte. It agrees with registered_hash when the NUL comes
// within name_size bytes.
std::uint32_t lookup_hash(std::uint8_t* rdram, const char* routine, gpr name) {
    std::uint32_t sum = 0;
    for (std::uint32_t i = 0;; ++i) {
        support::checked(routine, name + i, 1);
        const std::uint32_t c = mips::lbu(rdram, name + i);
        if (c == 0) break;
        sum += c;
    }
    return sum % ModelRegistry::bucket_count;
}

namespace {

// Positions 0 up to the looked-up name's NUL agree, at most 17 of them.
bool same_name(std::uint8_t* rdram, gpr name, gpr record) {
    for (std::uint32_t i = 0; i < ModelRegistry::compared_bytes; ++i) {
        const std::uint32_t a = mips::lbu(rdram, name + i);
        if (a != mips::lbu(rdram, record + i)) return false;
        // The bytes are already known to be equal, so both names end here.
        if (a == 0) return true;
    }
    return true;
}

}  // namespace

std::uint32_t walk_chain(std::uint8_t* rdram, const char* routine, std::uint32_t e,
                         const std::function<bool(std::uint32_t, gpr)>& visit) {
    for (std::uint32_t steps = 0; e != ModelRegistry::none; ++steps) {
        // A chain without repeats has at most entry_count entries, so reaching that many steps
        // means it loops.
        if (e >= ModelRegistry::entry_count || steps >= ModelRegistry::entry_count) {
            support::stop(routine, "a model registry chain that leaves the registry at entry", e);
        }
        const gpr record = mips::lw(rdram, mips::addr(ModelRegistry::entry(e) + ModelRegistry::record));
        if (visit(e, support::checked(routine, record, ModelRecord::size))) return e;
        // The link is read after the visit, so a visitor that goes on must leave this entry's link
        // intact.
        e = mips::load_u16(rdram, mips::addr(ModelRegistry::entry(e) + ModelRegistry::next));
    }
    return ModelRegistry::none;
}

void for_each_model(std::uint8_t* rdram, const char* routine, const std::function<void(gpr)>& visit) {
    for (std::uint32_t h = 0; h < ModelRegistry::bucket_count; ++h) {
        walk_chain(rdram, routine, mips::load_u16(rdram, mips::addr(ModelRegistry::bucket(h))), [&](std::uint32_t, gpr record) {
            visit(record);
            // Returning false keeps walk_chain going to the end of the bucket.
            return false;
        });
    }
}

std::uint32_t find_model(std::uint8_t* rdram, const char* routine, gpr name) {
    const std::uint32_t h = lookup_hash(rdram, routine, name);
    return walk_chain(rdram, routine, mips::load_u16(rdram, mips::addr(ModelRegistry::bucket(h))),
                      [&](std::uint32_t, gpr record) { return same_name(rdram, name, record); });
}

bool named_mesh(std::uint8_t* rdram, const char* routine, gpr list, gpr mesh) {
    if (list == 0) return false;
    WalkCount count(routine);
    for (gpr entry = list;; entry += MeshNameEntry::size) {
        support::checked(routine, entry, MeshNameEntry::size);
        const std::uint32_t word = mips::load_u32(rdram, entry + MeshNameEntry::mesh);
        // The closing zero is tested first, so a mesh of 0 is never reported as named.
        if (word == 0) return false;
        if (word == mips::lo32(mesh)) return true;
        count.step();
    }
}

std::uint32_t walk_limit() {
    // One step for each word of both blocks, plus one: blocks of 0x1000 and 0x800 bytes allow 1024
    // + 512 + 1 = 1537.
    if (current != nullptr && current->blocks) return current->fresh.size / 4 + current->old.size / 4 + 1;
    return vantor::console_rdram_size / 4;
}

void give_slot_back(std::uint8_t* rdram, const char* routine, std::uint32_t slot) {
    // free_top is the index of the top entry, so an empty stack holds -1, stored as 0xFFFF; adding
    // one and narrowing to 16 bits gives 0.
    const auto top = static_cast<std::int16_t>(mips::load_u16(rdram, mips::addr(InstanceSlots::free_top)) + 1);
    if (top < 0 || top >= static_cast<std::int32_t>(InstanceSlots::slot_count)) {
        support::stop(routine, "an instance slot given back to a full slot stack, top", static_cast<std::uint16_t>(top));
    }
    mips::sh(rdram, mips::addr(InstanceSlots::free_top), static_cast<std::uint16_t>(top));
    mips::sb(rdram, mips::addr(InstanceSlots::free_stack + static_cast<std::uint32_t>(top)), slot);
}

void return_borrowed_slot(std::uint8_t* rdram, const char* routine, gpr B) {
    const std::uint32_t slot = mips::lbu(rdram, B + ModelInstance::slot);
    // Slot 0 means the instance has none. Clearing the field below makes a second call harmless to
    // the stack.
    if (slot == 0 || (mips::load_u16(rdram, B + ModelInstance::flags) & ModelInstance::keeps_slot) != 0) return;
    give_slot_back(rdram, routine, slot);
    mips::sb(rdram, B + ModelInstance::slot, 0);
}

// A level's groups are zero-terminated pointer lists, one per part. Lists {m1, m2, 0}, {0}, {m3,
// 0} give part 0 entries 0 and 1, part 1 none and part 2 entry 2.
void fill_mesh_entries(std::uint8_t* rdram, const char* routine, gpr B, std::uint32_t N, std::uint32_t P, gpr level,
                       bool with_flags) {
    const gpr entries = B + ModelInstance::part(N);
    // Without a level the count is 0, so every part gets an empty list and the group pointer is
    // never read.
    const std::uint32_t groups = level != 0 ? mips::load_u16(rdram, level + LodBlock::group_count) : 0;
    gpr group = level + LodBlock::groups;
    std::uint32_t used = 0;
    for (std::uint32_t i = 0; i < N; ++i) {
        const gpr Q = B + ModelInstance::part(i);
        if (i >= groups) {
            mips::sw(rdram, Q + ModelNode::meshes, 0);
            continue;
        }
        support::checked(routine, group, 4);
        if (mips::load_u32(rdram, group) == 0) {
            mips::sw(rdram, Q + ModelNode::meshes, 0);
            group += 4;
            continue;
        }
        mips::sw(rdram, Q + ModelNode::meshes, entries + ModelMesh::size * used);
        gpr previous = 0;
        for (;; group += 4) {
            // The word after the present one is checked as well, because it decides whether this
            // entry links to a next.
            support::checked(routine, group + 4, 4);
            const gpr m = mips::lw(rdram, group);
            if (m == 0) break;
            if (used >= P) support::stop(routine, "a level with more meshes than the instance's entries:", P);
            const gpr e_at = entries + ModelMesh::size * used++;
            const bool more = mips::load_u32(rdram, group + 4) != 0;
            mips::sw(rdram, e_at + ModelMesh::next, more ? e_at + ModelMesh::size : 0);
            mips::sw(rdram, e_at + ModelMesh::previous, previous);
            mips::sw(rdram, e_at + ModelMesh::shared, m);
            if (with_flags) mips::sw(rdram, e_at + ModelMesh::flags, ModelInstance::entry_flags);
            previous = e_at;
        }
        // Steps over the closing zero to the next part's list.
        group += 4;
    }
}

// One object per level of recursion, counted for as long as it lives. A depth equal to the limit
// is accepted; one more stops.
TreeDepth::TreeDepth(const char* routine) {
    if (++tree_depth > tree_depth_limit) {
        tree_depth = 0;
        asset_stop(routine, "a tree nested deeper than its records allow, depth", tree_depth_limit + 1);
    }
}

TreeDepth::~TreeDepth() { --tree_depth; }

}  // namespace translated::assets
