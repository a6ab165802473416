/*
 * Builds a small terrain world directly in the emulated memory and wraps the routines under test
 * in plain calls. SetUp plants only the constants; a test then plants a map and a pool, and may
 * change single cells, descriptors or texture slots before it calls get, touch or age. Planting
 * the pool also resets the texture slots, so a test that wants more of them adds them afterwards.
 * Lists are linked by 16-bit indices, and the planted ends must agree in both directions because
 * the routines relink them in place.
 */
#pragma once
// What the tile cache, footprint and cell selection tests share: a map of a
// few descriptors with varied heights, a tile pool laid out as the pool
// set-up leaves it, a link table, texture slots, the work array and the game
// image's constants of these routines.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <memory>
#include <vector>

#include "aesk_testing/translated/game_data.h"
#include "aesk_testing/vantor/rdram_fixture.h"
#include "records/game_progress.h"
#include "records/level.h"
#include "records/terrain.h"
#include "terrain/terrain.h"

namespace terrain_visibility_test {

using namespace translated::records;
using translated::testing::double_datum;
using translated::testing::float_datum;

// Above the game heap's arena of the game-thread tests.
struct Plan {
    // Each table has a fixed region of its own, so a test can work out the address of any entry
    // without reading the pointers back. A larger table must still end before the next region
    // begins.
    static constexpr std::uint32_t tile_types = 0x80500000u;
    static constexpr std::uint32_t descriptors = 0x80510000u;
    static constexpr std::uint32_t heads = 0x80520000u;
    static constexpr std::uint32_t nodes = 0x80530000u;
    static constexpr std::uint32_t refs = 0x80540000u;
    static constexpr std::uint32_t pool = 0x80600000u;
    static constexpr std::uint32_t stack = 0x80690000u;
    static constexpr std::uint32_t slots = 0x806A0000u;
    static constexpr std::uint32_t work = 0x806B0000u;
    static constexpr std::uint32_t origin = 0x806F0000u;
    // Not a region chosen here: the view points stay at the address the record definitions give
    // them.
    static constexpr std::uint32_t points = TerrainFootprint::view_points;
    static constexpr std::uint32_t scratch = 0x80590000u;
    // Room for 3000 records, 3000 nodes and 3000 work entries.
    static constexpr std::uint32_t most_records = 3000;
};

// The constants of the footprint, the selection and the cache.
struct Constants {
    // These two are doubles while the rest are floats; they must be planted at that width, or the
    // routine would read a wrong value.
    double flat_high = 0.02, flat_low = -0.02;  // |n.y| below 0.02: near vertical
    float area_high = 0.5f, area_low = 0.0f;    // projected areas below half a cell are tiny
    float high_upper = 126.0f, high_lower = -127.0f;
    float low_upper = 126.0f, low_lower = -127.0f;
    float height_units = 8.0f;  // over the vertical scale 2: four height units a grid unit
    float centre_z = 0.5f, centre_x = 0.5f, drawing_scale = 16.0f, column_step = 1.0f, row_step = 1.0f;
    float k1 = 0.5f, k2 = 2.0f, t1 = 0.5f, t2 = 0.5f;
    float vertical_scale = 2.0f;
};

// The base supplies memory access, argument passing and the call itself, so the same world can be
// planted under different fixtures. The using lines are needed because names from a base that
// depends on a template parameter are not found by plain lookup.
template <class Base>
class VisibilityFixture : public Base {
protected:
    using Base::rdram;
    using Base::read_bytes;
    using Base::read_float;
    using Base::read_u16;
    using Base::read_u32;
    using Base::read_u8;
    using Base::set_args;
    using Base::v0;
    using Base::write_float;
    using Base::write_u16;
    using Base::write_u32;
    using Base::write_u8;

    // The base goes first so that nothing in its set-up can overwrite the constants.
    void SetUp() override {
        Base::SetUp();
        plant_constants(Constants{});
    }

    void call(GeneratedFunction* fn) { Base::call(fn); }

    // A test that needs other limits calls this again with a changed Constants; every value is
    // rewritten, so fields left alone return to their defaults.
    void plant_constants(const Constants& k) {
        const translated::testing::GameDatum data[] = {
            double_datum(TerrainVisibilityData::flat_normal_high, k.flat_high, "faces within about a degree of vertical"),
            double_datum(TerrainVisibilityData::flat_normal_low, k.flat_low, "the same below"),
            float_datum(TerrainVisibilityData::area_high, k.area_high, "half a cell of projected area"),
            float_datum(TerrainVisibilityData::area_low, k.area_low, "any area at all"),
            float_datum(TerrainVisibilityData::high_upper, k.high_upper, "the s8 range above the marks"),
            float_datum(TerrainVisibilityData::high_lower, k.high_lower, "the s8 range without -128"),
            float_datum(TerrainVisibilityData::low_upper, k.low_upper, "as the upper grid"),
            float_datum(TerrainVisibilityData::low_lower, k.low_lower, "as the upper grid"),
            float_datum(TerrainVisibilityData::height_units, k.height_units, "four height units a grid unit"),
            float_datum(TerrainVisibilityData::centre_z, k.centre_z, "the cell centre"),
            float_datum(TerrainVisibilityData::centre_x, k.centre_x, "the cell centre, and half a unit"),
            float_datum(TerrainVisibilityData::drawing_scale, k.drawing_scale, "16 drawing units a world unit"),
            float_datum(TerrainVisibilityData::column_step, k.column_step, "one cell"),
            float_datum(TerrainVisibilityData::row_step, k.row_step, "one cell"),
            float_datum(TerrainVisibilityData::height_k1, k.k1, "the middle of the range"),
            float_datum(TerrainVisibilityData::height_k2, k.k2, "twice"),
            float_datum(TerrainVisibilityData::touch_t1, k.t1, "below every priority passed"),
            float_datum(TerrainVisibilityData::touch_t2, k.t2, "as the first"),
        };
        translated::testing::plant(rdram, data);
        // The vertical scale is a field of the map record, not one of the routines' constants, so
        // it is written apart from the list. plant_map leaves it alone, so the two may be called
        // in either order.
        write_float(TerrainMap::at(TerrainMap::vertical_scale), k.vertical_scale);
    }

    // A W x H map of four descriptors with varied heights, cell (x, y)
    // naming descriptor (x + 2y) mod 4, every chain empty; descriptor d has
    // heights lowest[d]..highest[d] and no texture.
    void plant_map(std::uint32_t W, std::uint32_t H) {
        // The width must be stored before the loop below, because set_cell uses it to find the
        // row.
        W_ = W;
        H_ = H;
        write_u32(TerrainMap::at(TerrainMap::tile_types), Plan::tile_types);
        write_u32(TerrainMap::at(TerrainMap::descriptors), Plan::descriptors);
        write_u32(TerrainMap::at(TerrainMap::chain_heads), Plan::heads);
        write_u32(TerrainMap::at(TerrainMap::texture_refs), Plan::refs);
        write_u16(TerrainMap::at(TerrainMap::width), static_cast<std::uint16_t>(W));
        write_u16(TerrainMap::at(TerrainMap::height), static_cast<std::uint16_t>(H));
        // The map's corner is away from zero and differs between the axes, so leaving out the
        // offset or swapping x and z leads to another cell.
        write_float(TerrainMap::at(TerrainMap::min_x), -96.0f);
        write_float(TerrainMap::at(TerrainMap::min_z), -64.0f);
        for (std::uint32_t y = 0; y < H; ++y) {
            for (std::uint32_t x = 0; x < W; ++x) {
                // Cell (3, 1) gets (3 + 2) mod 4 = 1, heights 0 to 30. A step in x changes the
                // descriptor by one and a step in y by two, so cells sharing an edge never share a
                // descriptor.
                set_cell(x, y, (x + 2 * y) % descriptor_count);
                write_u16(Plan::heads + 2 * (y * W + x), GridLinkNode::none);
            }
        }
        for (std::uint32_t d = 0; d < descriptor_count; ++d) set_descriptor(d, lowest[d], highest[d]);
    }
    // Needs plant_map first: with the width still zero, every row would land on the first. The
    // coordinates are not checked, so x must stay below the width.
    void set_cell(std::uint32_t x, std::uint32_t y, std::uint32_t entry) {
        write_u16(Plan::tile_types + 2 * (y * W_ + x), static_cast<std::uint16_t>(entry));
    }
    // The default texture 0xFFFF stands for none. Calling this after plant_map replaces the
    // descriptor for every cell that names it, about a quarter of the map.
    void set_descriptor(std::uint32_t d, std::int8_t h0, std::int8_t h1, std::uint16_t texture = 0xFFFF,
                        std::uint8_t flags = 0) {
        const std::uint32_t at = Plan::descriptors + TerrainTileDescriptor::size * d;
        write_u16(at + TerrainTileDescriptor::texture, texture);
        write_u8(at + TerrainTileDescriptor::flags, flags);
        // The cast keeps the bit pattern, so -20 is stored as 0xEC and -128 as 0x80; the reader
        // must sign-extend the byte.
        write_u8(at + TerrainTileDescriptor::lowest, static_cast<std::uint8_t>(h0));
        write_u8(at + TerrainTileDescriptor::highest, static_cast<std::uint8_t>(h1));
    }

    // A pool of n records as the set-up leaves it, 2n block ids on the
    // stack, and a link table of `nodes` free nodes.
    void plant_pool(std::uint32_t n, std::uint32_t nodes) {
        // Replaces the whole pool state, so records handed out earlier must not be used after a
        // second call.
        write_u32(TerrainTilePool::pool, Plan::pool);
        write_u32(TerrainTilePool::count, n);
        for (std::uint32_t i = 0; i < n; ++i) {
            const std::uint32_t r = record(i);
            write_u16(r + TerrainTileRecord::own_index, static_cast<std::uint16_t>(i));
            // Records below the first member are list heads and start unlinked. Members are
            // chained to their neighbours by index, which leaves wrong values at both ends until
            // the lines after the loop join them to the heads.
            const bool member = i >= TerrainTilePool::first_member;
            write_u16(r + TerrainTileRecord::previous, member ? static_cast<std::uint16_t>(i - 1) : 0xFFFF);
            write_u16(r + TerrainTileRecord::next, member ? static_cast<std::uint16_t>(i + 1) : 0xFFFF);
            write_u16(r + TerrainTileRecord::family_previous, 0xFFFF);
            write_u16(r + TerrainTileRecord::family_next, 0xFFFF);
            write_u16(r + TerrainTileRecord::parent, 0xFFFF);
            write_u16(r + TerrainTileRecord::link_node, 0xFFFF);
            for (std::uint32_t k = 0; k < 5; ++k) write_u16(r + TerrainTileRecord::block_ids + 2 * k, 0);
        }
        write_u16(record(TerrainTilePool::first_member) + TerrainTileRecord::previous, TerrainTilePool::lru_head);
        write_u16(record(n - 1) + TerrainTileRecord::next, TerrainTilePool::lru_tail);
        // With n = 8 the list runs head, 5, 6, 7, tail. Without members the head and the tail
        // point at each other, which is the empty list.
        write_u16(record(TerrainTilePool::lru_head) + TerrainTileRecord::next, n > 5 ? 5 : TerrainTilePool::lru_tail);
        write_u16(record(TerrainTilePool::lru_tail) + TerrainTileRecord::previous, n > 5 ? static_cast<std::uint16_t>(n - 1) : TerrainTilePool::lru_head);
        write_u32(TerrainTilePool::free_stack, Plan::stack);
        write_u32(TerrainTilePool::block_id_total, 2 * n);
        // The ids run 1, 6, 11 and so on, so none is 0, the value the records' own block ids start
        // with. For 3000 records the last is 1 + 5 * 5999 = 29996, which still fits 16 bits.
        for (std::uint32_t k = 0; k < 2 * n; ++k) write_u16(Plan::stack + 2 * k, static_cast<std::uint16_t>(1 + 5 * k));
        // All ids start free, so the count equals the total; the two have to agree with what was
        // put on the stack.
        write_u16(TerrainTilePool::free_count, static_cast<std::uint16_t>(2 * n));
        write_u32(GridLinkTable::nodes, Plan::nodes);
        for (std::uint32_t i = 0; i < nodes; ++i) {
            const std::uint32_t node = Plan::nodes + GridLinkNode::size * i;
            // The free nodes form one doubly linked list in index order, closed by none at both
            // ends. A single node gets none on both sides.
            write_u16(node + GridLinkNode::previous, i == 0 ? GridLinkNode::none : static_cast<std::uint16_t>(i - 1));
            write_u16(node + GridLinkNode::next, i + 1 == nodes ? GridLinkNode::none : static_cast<std::uint16_t>(i + 1));
        }
        // With no nodes the list is empty from the start, which lets a test see what happens when
        // links run out.
        write_u16(GridLinkTable::free_head, nodes == 0 ? GridLinkNode::none : 0);
        // No slots beyond the heads: nothing is streamed unless a test adds them.
        plant_slots(5);
        write_u32(TerrainView::work_entries, Plan::work);
        write_u16(TerrainData::tile_count, static_cast<std::uint16_t>(n));
    }

    // Slots 0 to 4 are list heads and the rest are members, so m must be at least 5. Each call
    // rewrites the list from the start, which is why extra slots have to be planted after the
    // pool.
    void plant_slots(std::uint32_t m) {
        write_u32(TerrainStreaming::slots, Plan::slots);
        write_u32(TerrainStreaming::slot_count, m);
        const auto slot = [](std::uint32_t k) { return Plan::slots + TerrainTextureSlot::size * k; };
        for (std::uint32_t k = 0; k < m; ++k) {
            const bool member = k >= 5;
            write_u16(slot(k) + TerrainTextureSlot::previous, member ? static_cast<std::uint16_t>(k - 1) : 0xFFFF);
            write_u16(slot(k) + TerrainTextureSlot::next, member ? static_cast<std::uint16_t>(k + 1) : 0xFFFF);
            // Every slot gets a texture number of its own, 0x105 for the first member, so a test
            // can tell which slot was taken.
            write_u16(slot(k) + TerrainTextureSlot::texture, static_cast<std::uint16_t>(0x100 + k));
            write_u16(slot(k) + TerrainTextureSlot::owner, 0xFFFF);
            write_u8(slot(k) + TerrainTextureSlot::ready, 0);
        }
        // Only a list with members has ends to fix; with m = 5 the last slot is the tail head
        // itself and must not be linked to itself.
        if (m > 5) {
            write_u16(slot(5) + TerrainTextureSlot::previous, 3);
            write_u16(slot(m - 1) + TerrainTextureSlot::next, 4);
        }
        // With m = 8 the chain is 3, 5, 6, 7, 4, and with m = 5 it is just 3 and 4.
        write_u16(slot(3) + TerrainTextureSlot::next, m > 5 ? 5 : 4);
        write_u16(slot(4) + TerrainTextureSlot::previous, m > 5 ? static_cast<std::uint16_t>(m - 1) : 3);
    }

    static std::uint32_t record(std::uint32_t i) { return Plan::pool + TerrainTileRecord::size * i; }
    // The inverse of record. The division drops any remainder, so an address inside a record gives
    // that record's index too.
    static std::uint32_t index_of(std::uint32_t address) { return (address - Plan::pool) / TerrainTileRecord::size; }

    // Negative coordinates are passed as their 32-bit pattern, -1 as 0xFFFFFFFF, so a test can ask
    // for cells off the map.
    std::uint32_t get(std::int32_t x, std::int32_t y, std::uint32_t reuse) {
        set_args({static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y), reuse});
        call(func_8003F8D8);
        return v0();
    }
    // The priority travels as raw bits in the second integer argument, 1.0f as 0x3F800000; a
    // numeric conversion would pass 1 instead. The default lies above both planted thresholds of
    // 0.5.
    void touch(std::uint32_t r, float priority = 1.0f) {
        set_args({r, std::bit_cast<std::uint32_t>(priority)});
        call(func_8003FF7C);
    }
    void age() { call(func_800406D4); }
    // Takes the record's address, as record gives it, not its index.
    std::uint16_t flags(std::uint32_t r) const { return read_u16(r + TerrainTileRecord::flags); }

    static constexpr std::uint32_t descriptor_count = 4;
    // Read in pairs with the next array: descriptor 0 spans zero, 1 starts at it, 2 lies wholly
    // above and 3 wholly below, starting at the smallest signed byte.
    static constexpr std::int8_t lowest[descriptor_count] = {-20, 0, 10, -128};
    static constexpr std::int8_t highest[descriptor_count] = {5, 30, 60, -100};

private:
    // Set by plant_map and kept here so that set_cell can address cells without reading the map
    // record.
    std::uint32_t W_ = 0, H_ = 0;
};

using VisibilityTest = VisibilityFixture<vantor::testing::RdramTest>;

}  // namespace terrain_visibility_test
