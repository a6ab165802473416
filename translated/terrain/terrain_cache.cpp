// The cache of terrain tile records. A record stays attached to its cell
// (through the cell's terrain link node, always the head of the cell's
// chain) while it is touched, ages out over three frames once it is not,
// and is recycled least recently used first. Cells outside the map are
// drawn as copies of the nearest edge cell: their placeholder records hang
// as children under the edge cell's record. A touch also keeps the tile's
// texture resident, posting a request to the streaming job when its slot
// is gone.
#include "common/routine_support.h"
#include "records/game_progress.h"
#include "records/level.h"
#include "records/terrain.h"
#include "system/system_jobs.h"
#include "terrain/terrain.h"
#include "terrain/terrain_lists.h"

using namespace translated::records;
using translated::support::call;
using translated::support::float_gpr;
using translated::support::image_float;
using mips::addr;
using mips::gpr;

namespace {

// Ends the family links, and also stands in link_node for a record attached to no cell and in
// texture for a tile without one. Link nodes and texture slots have their own end marks.
constexpr std::uint32_t none = TerrainTileRecord::none;
constexpr float full_priority = 1.0f;

// The map as the cache reads it.
struct Map {
    // Addresses of four tables: tile_types and heads hold one halfword per cell, descriptors is
    // indexed by the masked tile type, and refs by texture number.
    gpr tile_types, descriptors, heads, refs;
    // Signed, so the range tests see a negative x or y as below 0 and not as a large unsigned
    // number.
    std::int32_t W, H;
    float scale;
};

Map read_map(std::uint8_t* rdram) {
    Map m;
    m.tile_types = mips::lw(rdram, addr(TerrainMap::at(TerrainMap::tile_types)));
    m.descriptors = mips::lw(rdram, addr(TerrainMap::at(TerrainMap::descriptors)));
    m.heads = mips::lw(rdram, addr(TerrainMap::at(TerrainMap::chain_heads)));
    m.refs = mips::lw(rdram, addr(TerrainMap::at(TerrainMap::texture_refs)));
    m.W = static_cast<std::int32_t>(mips::load_u16(rdram, addr(TerrainMap::at(TerrainMap::width))));
    m.H = static_cast<std::int32_t>(mips::load_u16(rdram, addr(TerrainMap::at(TerrainMap::height))));
    m.scale = translated::support::load_float(rdram, addr(TerrainMap::at(TerrainMap::vertical_scale)));
    return m;
}

gpr head_address(const Map& m, std::uint32_t cell) { return mips::addu(m.heads, 2 * cell); }

// A tile-type entry carries mark bits beside the descriptor index, so the index is masked before
// it is scaled. A caller that needs the marks passes entry and gets the unmasked halfword.
gpr descriptor_of(std::uint8_t* rdram, const Map& m, std::uint32_t cell, std::uint32_t* entry = nullptr) {
    const std::uint32_t e = mips::load_u16(rdram, mips::addu(m.tile_types, 2 * cell));
    if (entry != nullptr) *entry = e;
    return mips::addu(m.descriptors, TerrainTileDescriptor::size * (e & TerrainMap::descriptor_mask));
}

// The link node of an index read from the chains: one past the table's
// place in RDRAM stops the routine there.
gpr node_address(const char* routine, std::uint8_t* rdram, std::uint32_t k) {
    const gpr table = mips::lw(rdram, addr(GridLinkTable::nodes));
    return translated::support::checked(routine, mips::addu(table, GridLinkNode::size * k), GridLinkNode::size);
}

// The halfword comes back zero-extended. Cell coordinates are signed, so their readers cast to
// int16_t first: a stored -1 reads as 0xFFFF here.
std::uint32_t u16(std::uint8_t* rdram, gpr at) { return mips::load_u16(rdram, at); }

// Pushes the block ids of a recycled record back on the free stack, in
// order up to the first 0, unless the record keeps them taken; clears them
// either way.
void return_block_ids(std::uint8_t* rdram, gpr r, bool push) {
    const gpr stack = mips::lw(rdram, addr(TerrainTilePool::free_stack));
    const std::uint32_t total = mips::load_u32(rdram, addr(TerrainTilePool::block_id_total));
    // The whole stack is checked once, for every id it can hold, so the pushes below need no check
    // of their own.
    if (push) translated::support::checked("func_8003F8D8", stack, 2 * total);
    bool pushing = push;
    for (std::uint32_t i = 0; i < TerrainTileRecord::block_id_count; ++i) {
        const gpr at = r + TerrainTileRecord::block_ids + 2 * i;
        const std::uint32_t id = u16(rdram, at);
        // A 0 ends the pushing but not the loop: ids 5, 9, 0 push 5 and then 9, while every entry
        // of the array is still cleared.
        if (id == 0) pushing = false;
        if (pushing) {
            // Read again for each id, because the push before it has just raised the count in
            // memory.
            const std::uint32_t count = u16(rdram, addr(TerrainTilePool::free_count));
            // The stack holds every id there is: one more is an id pushed twice.
            if (count >= total) translated::support::stop("func_8003F8D8", "a block id pushed on a full stack:", id);
            mips::sh(rdram, mips::addu(stack, 2 * count), id);
            mips::sh(rdram, addr(TerrainTilePool::free_count), count + 1);
        }
        mips::sh(rdram, at, 0);
    }
}

// Detaches a recycled record from its cell or its family.
void detach(std::uint8_t* rdram, const terrain::RecordList& pool, const Map& m, gpr r) {
    constexpr const char* routine = "func_8003F8D8";
    const std::uint32_t flags = u16(rdram, r + TerrainTileRecord::flags);
    if ((flags & TerrainTileRecord::flag_placeholder) != 0) {
        // The first child's family_previous is its parent's index, so the one write through fp
        // mends either the elder sibling or the parent's own link to its first child.
        const std::uint32_t fp = u16(rdram, r + TerrainTileRecord::family_previous);
        const std::uint32_t fn = u16(rdram, r + TerrainTileRecord::family_next);
        if (fp != none) mips::sh(rdram, pool.at(routine, fp) + TerrainTileRecord::family_next, fn);
        if (fn != none) mips::sh(rdram, pool.at(routine, fn) + TerrainTileRecord::family_previous, fp);
        // A placeholder's ids are only cleared; nothing goes back on the free stack for it. Its
        // cell chain is left alone too, since the link node it names belongs to its parent.
        return_block_ids(rdram, r, false);
    } else {
        const std::uint32_t k = u16(rdram, r + TerrainTileRecord::link_node);
        const gpr node = node_address(routine, rdram, k);
        const std::uint32_t previous = u16(rdram, node + GridLinkNode::previous);
        const std::uint32_t next = u16(rdram, node + GridLinkNode::next);
        // No previous node means this one heads the cell's chain, so the head word itself takes
        // the next link. The cell is worked out from the record's coordinates, which must
        // therefore still be the old ones when detach runs.
        if (previous == GridLinkNode::none) {
            const std::int32_t x = static_cast<std::int16_t>(u16(rdram, r + TerrainTileRecord::cell_x));
            const std::int32_t y = static_cast<std::int16_t>(u16(rdram, r + TerrainTileRecord::cell_y));
            if (x < 0 || x >= m.W || y < 0 || y >= m.H) translated::support::stop(routine, "an attached record outside the map at x", static_cast<std::uint32_t>(x));
            mips::sh(rdram, head_address(m, static_cast<std::uint32_t>(y * m.W + x)), next);
        } else {
            mips::sh(rdram, node_address(routine, rdram, previous) + GridLinkNode::next, next);
        }
        if (next != GridLinkNode::none) mips::sh(rdram, node_address(routine, rdram, next) + GridLinkNode::previous, previous);
        // The node goes to the front of the free list. A node that headed its chain already has
        // none as its previous link, which is what func_8003FF7C looks for when it takes the free
        // head.
        const std::uint32_t free_head = u16(rdram, addr(GridLinkTable::free_head));
        if (free_head != GridLinkNode::none) {
            mips::sh(rdram, node_address(routine, rdram, free_head) + GridLinkNode::previous, k);
        }
        mips::sh(rdram, node + GridLinkNode::next, free_head);
        mips::sh(rdram, addr(GridLinkTable::free_head), k);
        // Records flagged surface_full do not return their ids. The flag is set at attachment from
        // the descriptor, so the old flags have to survive until this point.
        return_block_ids(rdram, r, (flags & TerrainTileRecord::flag_surface_full) == 0);
    }
    // This is the mark of an unattached record: func_8003F8D8 skips the detach when it sees it,
    // and func_8003FF7C attaches the record at its next touch.
    mips::sh(rdram, r + TerrainTileRecord::link_node, none);
}

// The cell's terrain node when its chain begins with one.
bool terrain_head(std::uint8_t* rdram, const Map& m, std::uint32_t cell, std::uint32_t* node) {
    // The top bit of a head word tells a terrain node from other kinds that may begin the chain,
    // and the low 15 bits are the node index: 0x8005 is terrain node 5. Only the head is looked
    // at, which is enough because a terrain node is put in front when it is attached.
    const std::uint32_t h = u16(rdram, head_address(m, cell));
    if (h == GridLinkNode::none || (h & 0x8000) == 0) return false;
    *node = h & 0x7FFF;
    return true;
}

// Touches at priority 1.0, passed as raw float bits in an integer register. func_8003FF7C calls
// back through here for a placeholder's parent.
void touch(std::uint8_t* rdram, RegisterContext* ctx, gpr record) {
    call(rdram, ctx, func_8003FF7C, {record, float_gpr(full_priority)});
}

// With reuse 0 a cell that already has a record still gets another one, which is how placeholders
// are made. The result is 0 when no record or no link node can be had.
gpr get(std::uint8_t* rdram, RegisterContext* ctx, std::int32_t x, std::int32_t y, std::uint32_t reuse) {
    return call(rdram, ctx, func_8003F8D8, {x, y, reuse});
}

// Moves a texture slot to the head of age list 0.
void refresh_slot(const terrain::RecordList& slots, std::uint32_t s) {
    slots.unlink(s);
    slots.push_front(0, s);
}

// Follows an alias to the reference that owns the picture, then either refreshes the slot and
// copies its texture handle into the record, or claims the oldest slot and posts a load. The
// handle is filled in by a later touch, once the slot is ready.
void keep_texture(std::uint8_t* rdram, RegisterContext* ctx, const Map& m, gpr r) {
    constexpr const char* routine = "func_8003FF7C";
    const std::uint32_t t = u16(rdram, r + TerrainTileRecord::texture);
    if (t == none) return;
    const auto source = [&](std::uint32_t id) { return mips::addu(m.refs, TerrainTextureRef::size * id + TerrainTextureRef::source); };
    const auto slot_word = [&](std::uint32_t id) { return mips::addu(m.refs, TerrainTextureRef::size * id + TerrainTextureRef::slot); };
    const terrain::RecordList slots = terrain::RecordList::slots(rdram, routine);
    std::uint32_t u = t;
    const std::uint32_t src = u16(rdram, source(t));
    // An alias names another reference in its low bits. The in-use bit goes on the alias t, while
    // residency and loading below are decided on its target u, so aliases of one target share one
    // slot.
    if ((src & TerrainTextureRef::alias_bit) != 0) {
        mips::sh(rdram, source(t), src | TerrainTextureRef::in_use_bit);
        u = src & TerrainTextureRef::alias_mask;
        const std::uint32_t aliased = u16(rdram, slot_word(u));
        if (aliased != TerrainTextureRef::not_resident) {
            const gpr slot = slots.at(routine, aliased & TerrainTextureRef::alias_mask);
            if (mips::lbu(rdram, slot + TerrainTextureSlot::ready) != 0) {
                // For an alias the slot word holds the texture handle itself, not a slot index. It
                // changes only when the target is ready, so until then the alias keeps the handle
                // it had.
                mips::sh(rdram, slot_word(t), u16(rdram, slot + TerrainTextureSlot::texture));
            }
        }
    }
    const std::uint32_t s = u16(rdram, slot_word(u));
    if (s != TerrainTextureRef::not_resident) {
        const std::uint32_t k = s & TerrainTextureRef::alias_mask;
        const gpr slot = slots.at(routine, k);
        // A slot that is assigned but not ready has a load pending. Returning here avoids a second
        // request for the same picture and leaves the record's handle as it was.
        if (mips::lbu(rdram, slot + TerrainTextureSlot::ready) == 0) return;
        refresh_slot(slots, k);
        mips::sh(rdram, r + TerrainTileRecord::texture_handle, u16(rdram, slot + TerrainTextureSlot::texture));
        return;
    }
    // The value request_count means that no request record is free; the loop replaces it with the
    // first one whose busy byte is 0.
    std::uint32_t request = TerrainStreaming::request_count;
    for (std::uint32_t i = 0; i < TerrainStreaming::request_count; ++i) {
        if (mips::lbu(rdram, addr(TerrainStreaming::busy + i)) == 0) {
            request = i;
            break;
        }
    }
    const std::uint32_t v = u16(rdram, slots.at(routine, TerrainTilePool::lru_head) + TerrainTextureSlot::next);
    // Both an old slot and a free request are needed before anything is changed. If either is
    // lacking, the reference stays not resident and a later touch tries again.
    if (v == TerrainTilePool::lru_tail || request == TerrainStreaming::request_count) return;
    const gpr slot = slots.at(routine, v);
    mips::sh(rdram, slot_word(u), v);
    const std::uint32_t owner = u16(rdram, slot + TerrainTextureSlot::owner);
    // The slot's former owner loses its residency, or it would go on using a slot that is about to
    // hold another picture. The owner is stored as twice the reference number, the halfword index
    // of its first word: reference 7 is kept as 14, and 14 | 1 = 15 is its slot word, at byte 30.
    if (owner != TerrainTextureSlot::none) mips::sh(rdram, mips::addu(m.refs, 2 * (owner | 1)), TerrainTextureRef::not_resident);
    refresh_slot(slots, v);
    mips::sh(rdram, slot + TerrainTextureSlot::owner, 2 * u);
    // Cleared before the request is posted, so touches made while the load is pending stop at the
    // ready test above.
    mips::sb(rdram, slot + TerrainTextureSlot::ready, 0);
    // The request record lives in fixed memory and is passed by address. Its busy byte keeps later
    // touches from overwriting it, so it is set before the message is filled and sent.
    mips::sb(rdram, addr(TerrainStreaming::busy + request), 1);
    const gpr message = addr(TerrainStreaming::request(request));
    mips::sw(rdram, message + TerrainTextureRequest::slot, slot);
    // The picture number is read from the target u, since an alias's own source word holds a
    // reference number and flag bits.
    mips::sw(rdram, message + TerrainTextureRequest::picture, u16(rdram, source(u)));
    call(rdram, ctx, func_800076A8,
         {mips::lw(rdram, addr(main_job_id)), mips::lw(rdram, addr(TerrainStreaming::job)), message, 0});
    // This is a running tally of requests posted, separate from TerrainStreaming::request_count,
    // which is the number of request records.
    const gpr count = addr(TerrainVisibilityData::request_count);
    mips::sw(rdram, count, mips::addu(mips::lw(rdram, count), 1));
}

}  // namespace

// Returns the cell's attached record if the caller accepts it, or else recycles the oldest
// eligible one and fills in its coordinates, height value and flags. The new record is neither
// attached nor moved in its list: the caller must touch it before asking for another, or the same
// record can be handed out twice.
[[gnu::noinline]] void func_8003F8D8(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8003F8D8");
    constexpr const char* routine = "func_8003F8D8";
    const std::int32_t x = static_cast<std::int32_t>(mips::lo32(ctx->r[mips::a0]));
    const std::int32_t y = static_cast<std::int32_t>(mips::lo32(ctx->r[mips::a1]));
    const std::uint32_t reuse = mips::lo32(ctx->r[mips::a2]);
    const Map m = read_map(rdram);
    // func_8003FD18 calls back into this routine, but with coordinates clamped to the map, so the
    // recursion ends after one turn.
    if (x < 0 || x >= m.W || y < 0 || y >= m.H) {
        const translated::support::Frame frame(rdram, ctx, 24, 20);
        ctx->r[mips::v0] = call(rdram, ctx, func_8003FD18, {x, y});
        return;
    }
    const std::uint32_t c = static_cast<std::uint32_t>(y * m.W + x);
    std::uint32_t k = 0;
    if (reuse != 0 && terrain_head(rdram, m, c, &k)) {
        ctx->r[mips::v0] = mips::lw(rdram, node_address(routine, rdram, k) + GridLinkNode::payload);
        return;
    }
    const terrain::RecordList pool = terrain::RecordList::tiles(rdram, routine);
    // Roots with children are never recycled: their placeholders would be
    // left without the node they share.
    std::uint32_t v = u16(rdram, pool.at(routine, TerrainTilePool::lru_head) + TerrainTileRecord::next);
    // Passes over roots that have children; a placeholder may be taken even when it has siblings.
    // The tail sentinel goes through the same test, and the step limit stops the walk if the links
    // form a ring.
    for (std::uint32_t steps = 0;; ++steps) {
        if (steps > pool.count()) translated::support::stop(routine, "the least-recently-used list does not end:", v);
        const gpr r = pool.at(routine, v);
        if (u16(rdram, r + TerrainTileRecord::family_next) == none || u16(rdram, r + TerrainTileRecord::parent) != none) break;
        v = u16(rdram, r + TerrainTileRecord::next);
    }
    // The free node is asked for before the chosen record gives up its own, and for placeholders
    // as well, although they attach without one. Nothing has been changed yet when 0 is returned.
    if (v == TerrainTilePool::lru_tail || u16(rdram, addr(GridLinkTable::free_head)) == GridLinkNode::none) {
        ctx->r[mips::v0] = 0;
        return;
    }
    const gpr r = pool.at(routine, v);
    // Must come before the new coordinates and flags are written: detach finds the old cell by the
    // old coordinates and picks its branch by the old flags.
    if (u16(rdram, r + TerrainTileRecord::link_node) != none) detach(rdram, pool, m, r);
    mips::sh(rdram, r + TerrainTileRecord::cell_x, static_cast<std::uint32_t>(x));
    mips::sh(rdram, r + TerrainTileRecord::cell_y, static_cast<std::uint32_t>(y));
    const gpr d = descriptor_of(rdram, m, c);
    // The bounds are signed bytes, hence the cast before the conversion. The value lies between
    // them at fraction k1: lowest -10 and highest 30 give -10 + 40 * k1. The products keep their
    // order because float rounding depends on it.
    const float h0 = static_cast<float>(static_cast<std::int8_t>(mips::lbu(rdram, d + TerrainTileDescriptor::lowest)));
    const float h1 = static_cast<float>(static_cast<std::int8_t>(mips::lbu(rdram, d + TerrainTileDescriptor::highest)));
    const float k1 = image_float(rdram, TerrainVisibilityData::height_k1);
    const float k2 = image_float(rdram, TerrainVisibilityData::height_k2);
    const float value = h0 + (h1 - h0) * k1;
    translated::support::store_float(rdram, r + TerrainTileRecord::height_value, ((m.scale * value) * k2) * k1);
    // Overwrites the whole word, dropping the placeholder and surface flags of the record's last
    // use. Those that apply are added again by func_8003FD18 and at attachment.
    mips::sh(rdram, r + TerrainTileRecord::flags, TerrainTileRecord::state_fresh);
    ctx->r[mips::v0] = r;
}

// Finds the root record of the nearest edge cell, making it if needed, and looks for a child with
// exactly these coordinates. If there is none, a newly recycled record is linked in as the first
// child.
[[gnu::noinline]] void func_8003FD18(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8003FD18");
    constexpr const char* routine = "func_8003FD18";
    const std::int32_t x = static_cast<std::int32_t>(mips::lo32(ctx->r[mips::a0]));
    const std::int32_t y = static_cast<std::int32_t>(mips::lo32(ctx->r[mips::a1]));
    const translated::support::Frame frame(rdram, ctx, 40, 36);
    const Map m = read_map(rdram);
    // Clamps to the map: with a width of 10, x = -3 becomes 0 and x = 12 becomes 9. A corner
    // outside in both directions maps to the corner cell.
    const std::int32_t xc = x < 0 ? 0 : (x > m.W - 1 ? m.W - 1 : x);
    const std::int32_t yc = y < 0 ? 0 : (y > m.H - 1 ? m.H - 1 : y);
    const std::uint32_t cell = static_cast<std::uint32_t>(yc * m.W + xc);
    const terrain::RecordList pool = terrain::RecordList::tiles(rdram, routine);
    // The edge cell's record is made and touched until it is attached; a
    // touch that leaves it unattached (the touch threshold skipping it, or
    // no link node free) would do so every time, so two tries are all.
    constexpr int tries = 2;
    // The attachment is looked for before the limit is tested, so the third pass only checks
    // whether the second touch worked.
    for (int attempt = 0;; ++attempt) {
        std::uint32_t k = 0;
        if (terrain_head(rdram, m, cell, &k)) {
            const gpr p = mips::lw(rdram, node_address(routine, rdram, k) + GridLinkNode::payload);
            const std::uint32_t p_index = u16(rdram, translated::support::checked(routine, p, TerrainTileRecord::size) +
                                                        TerrainTileRecord::own_index);
            std::uint32_t child = u16(rdram, p + TerrainTileRecord::family_next);
            for (std::uint32_t steps = 0; child != none; ++steps) {
                if (steps > pool.count()) translated::support::stop(routine, "a family of placeholders does not end:", child);
                const gpr cr = pool.at(routine, child);
                // A family holds the placeholders of every outside cell that shares this edge
                // cell, so both unclamped coordinates have to match. They are compared as signed
                // values because they can be negative.
                if (static_cast<std::int16_t>(u16(rdram, cr + TerrainTileRecord::cell_x)) == x &&
                    static_cast<std::int16_t>(u16(rdram, cr + TerrainTileRecord::cell_y)) == y) {
                    ctx->r[mips::v0] = cr;
                    return;
                }
                child = u16(rdram, cr + TerrainTileRecord::family_next);
            }
            // A root without children may be recycled, so it is touched first; otherwise the
            // request on the next line could take the very record the child is to hang under.
            touch(rdram, ctx, p);
            // The clamped coordinates give the new record the edge tile's height value, and reuse
            // 0 keeps it from being the root itself. The real, outside coordinates replace them
            // just below.
            const gpr c = get(rdram, ctx, xc, yc, 0);
            if (c == 0) {
                ctx->r[mips::v0] = 0;
                return;
            }
            const std::uint32_t c_index = u16(rdram, c + TerrainTileRecord::own_index);
            mips::sh(rdram, c + TerrainTileRecord::cell_x, static_cast<std::uint32_t>(x));
            mips::sh(rdram, c + TerrainTileRecord::cell_y, static_cast<std::uint32_t>(y));
            mips::sh(rdram, c + TerrainTileRecord::flags, u16(rdram, c + TerrainTileRecord::flags) | TerrainTileRecord::flag_placeholder);
            const std::uint32_t first = u16(rdram, p + TerrainTileRecord::family_next);
            // Links the child in at the front. With root 4, first child 9 and new record 12, the
            // family becomes 4, 12, 9: record 9 points back to 12, and 12 points back to 4 through
            // both parent and family_previous.
            mips::sh(rdram, c + TerrainTileRecord::family_next, first);
            if (first != none) mips::sh(rdram, pool.at(routine, first) + TerrainTileRecord::family_previous, c_index);
            mips::sh(rdram, c + TerrainTileRecord::parent, p_index);
            mips::sh(rdram, c + TerrainTileRecord::family_previous, p_index);
            mips::sh(rdram, p + TerrainTileRecord::family_next, c_index);
            // The child is in the family but its link_node is still none, so the caller's touch
            // has to follow to complete the attachment.
            ctx->r[mips::v0] = c;
            return;
        }
        if (attempt == tries) break;
        const gpr q = get(rdram, ctx, xc, yc, 1);
        if (q == 0) break;
        touch(rdram, ctx, q);
    }
    ctx->r[mips::v0] = 0;
}

// Attaches the record if it has no link node, or else just makes it young again, and then sees to
// its texture. Touching a placeholder also touches its root, so the root is kept as long as its
// children are drawn.
[[gnu::noinline]] void func_8003FF7C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8003FF7C");
    constexpr const char* routine = "func_8003FF7C";
    const gpr r = translated::support::checked(routine, ctx->r[mips::a0], TerrainTileRecord::size);
    const float f = translated::support::gpr_float(ctx->r[mips::a1]);
    // A priority of at least touch_t1 goes straight on. Below it, the record next in line for
    // recycling is left there, and any other record needs at least touch_t2.
    if (f < image_float(rdram, TerrainVisibilityData::touch_t1)) {
        if (u16(rdram, r + TerrainTileRecord::previous) == TerrainTilePool::lru_head) return;
        if (f < image_float(rdram, TerrainVisibilityData::touch_t2)) return;
    }
    const translated::support::Frame frame(rdram, ctx, 32, 28);
    const Map m = read_map(rdram);
    const terrain::RecordList pool = terrain::RecordList::tiles(rdram, routine);
    const std::uint32_t index = u16(rdram, r + TerrainTileRecord::own_index);
    const std::uint32_t flags = u16(rdram, r + TerrainTileRecord::flags);
    const bool placeholder = (flags & TerrainTileRecord::flag_placeholder) != 0;
    if (u16(rdram, r + TerrainTileRecord::link_node) == none) {
        const std::uint32_t k = u16(rdram, addr(GridLinkTable::free_head));
        // With no node free the record cannot be attached: it stays where it
        // is, to be made again at the next draw.
        if (!placeholder && k == GridLinkNode::none) return;
        // Taken out of its present list before it is put in age list 0, since the same pair of
        // links serves both lists.
        pool.unlink(index);
        pool.push_front(0, index);
        std::uint32_t cell = 0;
        if (!placeholder) {
            // Takes node k off the free list. As the list's head it has no previous node, so
            // normally free_head simply moves on to the next one.
            const gpr node = node_address(routine, rdram, k);
            const std::uint32_t previous = u16(rdram, node + GridLinkNode::previous);
            const std::uint32_t next = u16(rdram, node + GridLinkNode::next);
            if (next != GridLinkNode::none) mips::sh(rdram, node_address(routine, rdram, next) + GridLinkNode::previous, previous);
            if (previous == GridLinkNode::none) {
                mips::sh(rdram, addr(GridLinkTable::free_head), next);
            } else {
                mips::sh(rdram, node_address(routine, rdram, previous) + GridLinkNode::next, next);
            }
            // Recycling leaves the old family links in the record. A root has to start without
            // them, or it would appear to have children and be passed over when records are
            // recycled.
            mips::sh(rdram, r + TerrainTileRecord::parent, none);
            mips::sh(rdram, r + TerrainTileRecord::family_next, none);
            mips::sh(rdram, r + TerrainTileRecord::family_previous, none);
            const std::int32_t x = static_cast<std::int16_t>(u16(rdram, r + TerrainTileRecord::cell_x));
            const std::int32_t y = static_cast<std::int16_t>(u16(rdram, r + TerrainTileRecord::cell_y));
            if (x < 0 || x >= m.W || y < 0 || y >= m.H) translated::support::stop(routine, "a root record outside the map at x", static_cast<std::uint32_t>(x));
            cell = static_cast<std::uint32_t>(y * m.W + x);
            const std::uint32_t chain = u16(rdram, head_address(m, cell));
            // The raw head word is kept as the next link, with its top bit, so detach can put it
            // back as the head unchanged. The bit is masked off only where the word is used as an
            // index.
            mips::sh(rdram, node + GridLinkNode::next, chain);
            if (chain != GridLinkNode::none) mips::sh(rdram, node_address(routine, rdram, chain & 0x7FFF) + GridLinkNode::previous, k);
            mips::sh(rdram, node + GridLinkNode::previous, GridLinkNode::none);
            mips::sh(rdram, node + GridLinkNode::kind, 0);
            mips::sh(rdram, node + GridLinkNode::cell, cell);
            // The top bit marks the chain as beginning with a terrain node, for terrain_head to
            // test: node 5 is stored as 0x8005. Node indices therefore have to stay below 0x8000.
            mips::sh(rdram, head_address(m, cell), k | 0x8000);
            mips::sw(rdram, node + GridLinkNode::payload, r);
            mips::sh(rdram, r + TerrainTileRecord::link_node, k);
        } else {
            // A placeholder takes no node of its own but copies its parent's index. That stays
            // valid because a root with children is not recycled. The cell also comes from the
            // parent, as the placeholder's own coordinates lie outside the map and have no tile
            // type.
            const gpr parent = pool.at(routine, u16(rdram, r + TerrainTileRecord::parent));
            mips::sh(rdram, r + TerrainTileRecord::link_node, u16(rdram, parent + TerrainTileRecord::link_node));
            const std::int32_t x = static_cast<std::int16_t>(u16(rdram, parent + TerrainTileRecord::cell_x));
            const std::int32_t y = static_cast<std::int16_t>(u16(rdram, parent + TerrainTileRecord::cell_y));
            if (x < 0 || x >= m.W || y < 0 || y >= m.H) translated::support::stop(routine, "a parent record outside the map at x", static_cast<std::uint32_t>(x));
            cell = static_cast<std::uint32_t>(y * m.W + x);
            // Goes one level deep only, because the parent is a root and takes the other branch.
            touch(rdram, ctx, parent);
        }
        std::uint32_t e = 0;
        const gpr d = descriptor_of(rdram, m, cell, &e);
        const std::uint32_t dflags = mips::lbu(rdram, d + TerrainTileDescriptor::flags);
        std::uint32_t added = 0;
        if ((e & TerrainMap::high_mark_bit) != 0) added |= TerrainTileRecord::flag_coarse;
        if ((e & TerrainMap::low_mark_bit) != 0) added |= TerrainTileRecord::flag_medium;
        if ((dflags & TerrainTileDescriptor::reaches_surface) != 0) added |= TerrainTileRecord::flag_surface_full;
        if ((dflags & TerrainTileDescriptor::crosses_surface) != 0) added |= TerrainTileRecord::flag_surface_cross;
        // Added to the flags, not stored over them: the fresh state and the placeholder bit set
        // earlier must remain.
        mips::sh(rdram, r + TerrainTileRecord::flags, u16(rdram, r + TerrainTileRecord::flags) | added);
        // Points into the shared descriptor instead of copying it, so a write through this address
        // would change every cell that uses the same descriptor.
        mips::sw(rdram, r + TerrainTileRecord::heights, d + TerrainTileDescriptor::heights);
        for (std::uint32_t i = 0; i < TerrainTileRecord::draw_state_bytes; ++i) mips::sb(rdram, r + TerrainTileRecord::draw_state + i, 0);
        for (std::uint32_t i = 0; i < TerrainTileRecord::morph_state_count; ++i) mips::sh(rdram, r + TerrainTileRecord::morph_state + 2 * i, 0);
        mips::sb(rdram, r + TerrainTileRecord::built, 1);
        // Stays 0 until keep_texture finds a ready slot. It has to be cleared here, or the record
        // would be drawn with the texture of the tile it held before.
        mips::sh(rdram, r + TerrainTileRecord::texture_handle, 0);
        mips::sh(rdram, r + TerrainTileRecord::texture, u16(rdram, d + TerrainTileDescriptor::texture));
    } else {
        pool.unlink(index);
        pool.push_front(0, index);
        if (placeholder) touch(rdram, ctx, pool.at(routine, u16(rdram, r + TerrainTileRecord::parent)));
    }
    // Comes last because a new attachment has only just set the record's texture number. The early
    // returns above skip it, so those touches do not refresh the texture either.
    keep_texture(rdram, ctx, m, r);
}

[[gnu::noinline]] void func_800406D4(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_800406D4");
    (void)ctx;
    terrain::RecordList::tiles(rdram, "func_800406D4").age();
    // The slots exist only while streaming is set up; with a zero address there is no slot list to
    // age.
    if (mips::lw(rdram, addr(TerrainStreaming::slots)) != 0) terrain::RecordList::slots(rdram, "func_800406D4").age();
}
