// The vertex and colour batches: the closes, the slot assignment and the
// re-pointing of a cached mesh's loads.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <tuple>
#include <vector>

#include "display_list/tests/display_list_support.h"

using namespace display_list_test;

namespace {

class BatchesTest : public DisplayListTest {
protected:
    void SetUp() override {
        DisplayListTest::SetUp();
        thread_pool(400);
        write_u16(BatchState::vertex_load_counter, 1);
        // A main block with both loads' slots reserved and both batches open,
        // as a mesh builder leaves them when it begins a list.
        call(func_80008338);
        wp = v0();
        write_u32(BatchState::pending_vertex_load, wp);
        write_u32(BatchState::pending_colour_load, wp + 8);
        wp += 16;
        call(func_80008418);
        write_u32(BatchState::vertex_data, v0());
        call(func_800084CC);
        write_u32(BatchState::colour_data, v0());
    }

    // Slot assignment for the vertices; returns v0 and fills slots and dests.
    std::uint32_t assign(const std::vector<std::uint16_t>& vertices, std::uint32_t flags = 0) {
        for (std::size_t i = 0; i < vertices.size(); ++i) write_u16(index_list + 2 * static_cast<std::uint32_t>(i), vertices[i]);
        set_args({wp, dest, slots, static_cast<std::uint32_t>(vertices.size())});
        set_stack_arg(0, index_list);
        set_stack_arg(1, flags);
        call(func_80008AF4);
        result_slots = read_bytes(slots, vertices.size());
        return v0();
    }

    std::vector<std::uint8_t> slot_list(std::initializer_list<int> s) { return {s.begin(), s.end()}; }

    static constexpr std::uint32_t dest = 0x80170000u, slots = 0x80170010u, index_list = 0x80170020u;
    std::uint32_t wp = 0;
    std::vector<std::uint8_t> result_slots;
};

TEST_F(BatchesTest, VerticesAlreadyInTheBatchReuseTheirSlots) {
    EXPECT_EQ(assign({10, 11, 12}), wp);
    EXPECT_EQ(result_slots, slot_list({0, 1, 2}));
    EXPECT_EQ(assign({12, 11, 10, 11}), wp) << "no close";
    EXPECT_EQ(result_slots, slot_list({2, 1, 0, 1}));
    EXPECT_EQ(read_u8(BatchState::vertex_count), 3u);
    const std::uint32_t data = read_u32(BatchState::vertex_data);
    EXPECT_EQ(read_u32(dest), data + 16);
    EXPECT_EQ(read_u32(dest + 12), data + 8);
    EXPECT_EQ(read_u16(BatchState::vertex_load_counter), 1u);
}

TEST_F(BatchesTest, QuadWithThreeNewVerticesAtThirtyUsedClosesTheBatch) {
    for (std::uint16_t v = 0; v < 30; v += 3) assign({static_cast<std::uint16_t>(100 + v), static_cast<std::uint16_t>(101 + v), static_cast<std::uint16_t>(102 + v)});
    ASSERT_EQ(read_u8(BatchState::vertex_count), 30u);
    const std::uint32_t old_data = read_u32(BatchState::vertex_data);
    const std::uint32_t pending = read_u32(BatchState::pending_vertex_load);
    // 100 is in the batch; 7, 8, 9 are new and do not fit in the two slots left.
    const std::uint32_t after = assign({7, 100, 8, 9});
    EXPECT_EQ(after, wp + 8) << "the next load's slot reserved at the write position";
    EXPECT_EQ(result_slots, slot_list({0, 1, 2, 3}));
    EXPECT_EQ(read_words_at(pending), cmd::vertex_load(30, old_data));
    EXPECT_EQ(read_u32(BatchState::pending_vertex_load), wp);
    EXPECT_EQ(read_u8(BatchState::vertex_count), 4u);
    EXPECT_NE(read_u32(BatchState::vertex_data), old_data);
    EXPECT_EQ(read_u32(dest + 4), read_u32(BatchState::vertex_data) + 8);
    EXPECT_EQ(read_u16(BatchState::vertex_load_counter), 2u);
}

TEST_F(BatchesTest, NewVerticesExactlyFillingTheBatchDoNotClose) {
    for (std::uint16_t v = 0; v < 28; v += 4) assign({v, static_cast<std::uint16_t>(v + 1), static_cast<std::uint16_t>(v + 2), static_cast<std::uint16_t>(v + 3)});
    ASSERT_EQ(read_u8(BatchState::vertex_count), 28u);
    EXPECT_EQ(assign({3, 40, 41, 42}), wp) << "three new vertices in four free slots";
    EXPECT_EQ(read_u8(BatchState::vertex_count), 31u);
    EXPECT_EQ(assign({40, 43, 41}), wp) << "one new vertex in the last slot";
    EXPECT_EQ(read_u8(BatchState::vertex_count), 32u);
    EXPECT_EQ(assign({43, 42, 41}), wp) << "all in a full batch: no close";
    EXPECT_EQ(assign({43, 46, 42}), wp + 8) << "one new vertex in a full batch closes it";
    EXPECT_EQ(result_slots, slot_list({0, 1, 2}));
}

TEST_F(BatchesTest, CounterSkipsZero) {
    write_u16(BatchState::vertex_load_counter, 0xFFFF);
    set_args({wp, 0});
    call(func_800089B4);
    EXPECT_EQ(read_u16(BatchState::vertex_load_counter), 1u);
    set_args({v0(), 0});
    call(func_800089B4);
    EXPECT_EQ(read_u16(BatchState::vertex_load_counter), 2u);
}

// A closed batch's entries are stale: the same vertex takes a new slot.
TEST_F(BatchesTest, AfterACloseNoOldEntryMatches) {
    assign({5, 6, 7});
    set_args({wp, 0});
    call(func_800089B4);
    wp = v0();
    EXPECT_EQ(assign({7, 6, 5}), wp);
    EXPECT_EQ(result_slots, slot_list({0, 1, 2}));
    EXPECT_EQ(read_u8(BatchState::vertex_count), 3u);
}

TEST_F(BatchesTest, ColourCloseLeavesTheVertexCounter) {
    write_u8(BatchState::colour_count, 64);
    const std::uint32_t data = read_u32(BatchState::colour_data);
    const std::uint32_t pending = read_u32(BatchState::pending_colour_load);
    set_args({wp, 0});
    call(func_8000A9D0);
    EXPECT_EQ(v0(), wp + 8);
    EXPECT_EQ(read_words_at(pending), (cmd::Words{0x020000FF, data}));
    EXPECT_EQ(read_u16(BatchState::vertex_load_counter), 1u);
    EXPECT_EQ(read_u8(BatchState::colour_count), 0u);
    EXPECT_EQ(read_u32(BatchState::pending_colour_load), wp);
    EXPECT_EQ(chain_of(read_u32(dl_side_b_heads))[0] + DisplayListBlock::data, read_u32(BatchState::colour_data))
        << "the new colour block is side chain B's newest";
}

TEST_F(BatchesTest, CloseAtTheBlockEndLinksFirstAndRecordsThePosition) {
    write_u8(position_records.count, 64);  // the first record takes a block
    const std::uint32_t end = read_u32(dl_block_end);
    write_u8(BatchState::vertex_count, 1);
    set_args({end, ModelMesh::record_mode});
    call(func_800089B4);
    const std::uint32_t next_first = read_u32(dl_main_tails) + DisplayListBlock::data;
    EXPECT_EQ(read_words_at(end), cmd::link());
    EXPECT_EQ(v0(), next_first + 8);
    EXPECT_EQ(read_u32(BatchState::pending_vertex_load), next_first);
    EXPECT_EQ(read_u32(read_u32(position_records.block)), next_first & 0xFFFFFF);
    set_args({v0(), ModelMesh::record_mode});
    call(func_8000A9D0);
    EXPECT_EQ(read_u32(read_u32(position_records.block) + 4), ((next_first + 8) & 0xFFFFFF) | 0x01000000);
    EXPECT_EQ(read_u8(position_records.count), 2u);
}

// Vertex indices from 4096 up lie past the slot map: the map used to be read
// and written there, over the vertex-load counter. Such a vertex now always
// takes a new slot and is never stored in the map.
TEST_F(BatchesTest, VertexIndexPastTheMapAlwaysTakesANewSlot) {
    // The map's byte for 4096 would be the counter's high byte, 3, and slot
    // 3's entry would then seem to hold vertex 4096.
    const std::uint16_t counter = 0x0305;
    write_u16(BatchState::vertex_load_counter, counter);
    write_u16(VertexSlotMap::entry(3) + VertexSlotMap::entry_vertex, 4096);
    write_u16(VertexSlotMap::entry(3) + VertexSlotMap::entry_counter, counter);
    EXPECT_EQ(assign({4096, 5000, 4095}), wp);
    EXPECT_EQ(result_slots, slot_list({0, 1, 2}));
    EXPECT_EQ(read_u16(BatchState::vertex_load_counter), counter) << "the counter is not the map";
    EXPECT_EQ(assign({4096, 4095}), wp);
    EXPECT_EQ(result_slots, slot_list({3, 2})) << "4096 loaded once more, 4095 found";
}

// A primitive names at most 4 vertices and the caller's arrays hold 4: a
// larger count (from a mod) takes the first 4, leaves what lies after the
// arrays alone and says so once. The line is said once per process, so each
// case runs in a child whose status says whether the slots were right.
TEST_F(BatchesTest, MoreThanFourVerticesTakeTheFirstFour) {
    for (const std::uint32_t n : {5u, 40u, 255u}) {
        SCOPED_TRACE(n);
        const std::string message = "^\\[aesk\\] func_80008AF4: " + std::to_string(n) +
                                    " vertices for one primitive, more than 4: the first 4 taken\n$";
        EXPECT_EXIT(
            {
                vantor::testing::send_stdout_to_stderr();
                constexpr std::uint32_t after = 0x80171000u;
                for (std::uint32_t i = 0; i < n; ++i) write_u16(after + 2 * i, static_cast<std::uint16_t>(200 + i));
                for (std::uint32_t i = 0; i < 4 * n; i += 4) write_u32(after + 0x400 + i, 0xEEEEEEEEu);
                set_args({wp, after + 0x400, after + 0x800, n});
                set_stack_arg(0, after);
                set_stack_arg(1, 0);
                call(func_80008AF4);
                bool right = v0() == wp && read_u8(BatchState::vertex_count) == 4;
                for (std::uint32_t i = 0; i < 4; ++i) right = right && read_u8(after + 0x800 + i) == i;
                for (std::uint32_t i = 4; i < n; ++i) right = right && read_u32(after + 0x400 + 4 * i) == 0xEEEEEEEEu;
                // The fixture's game thread is not in the forked child, so the leak
                // checker's exit scan would add a line of its own to the message.
                std::fflush(nullptr);
                std::_Exit(right ? 0 : 2);
            },
            ::testing::ExitedWithCode(0), message);
    }
}

// ---- re-pointing a cached mesh -----------------------------------------------------------------

TEST_F(BatchesTest, RepointingNamesTheCurrentCopyOldestFirst) {
    constexpr std::uint32_t mesh = 0x80190000u;
    // Record mode builds one list with 71 vertex loads and 2 colour loads
    // into the mesh's own chains: position records then fill two blocks.
    write_u32(dl_side_a_slot, mesh + ModelMesh::vertex_chains);
    write_u32(dl_side_b_slot, mesh + ModelMesh::colour_chains);
    write_u32(dl_side_d_slot, mesh + ModelMesh::position_records);
    write_u8(position_records.count, 64);
    std::vector<std::uint32_t> vertex_loads, colour_loads;
    for (int k = 0; k < 73; ++k) {
        const bool colour = k % 25 == 24;
        // The next load's slot: wp, or the next block's first after a link.
        if (colour) {
            set_args({wp, ModelMesh::record_mode});
            call(func_8000A9D0);
            colour_loads.push_back(read_u32(BatchState::pending_colour_load));
        } else {
            set_args({wp, ModelMesh::record_mode});
            call(func_800089B4);
            vertex_loads.push_back(read_u32(BatchState::pending_vertex_load));
        }
        wp = v0();
    }
    const std::vector<std::uint32_t> copy0_vertices = chain_of(read_u32(mesh + ModelMesh::vertex_chains));
    const std::vector<std::uint32_t> copy0_colours = chain_of(read_u32(mesh + ModelMesh::colour_chains));
    ASSERT_EQ(copy0_vertices.size(), 71u);
    ASSERT_EQ(copy0_colours.size(), 2u);
    ASSERT_EQ(chain_of(read_u32(mesh + ModelMesh::position_records)).size(), 2u);
    // A second copy of the data, block for block, and the flags of a refresh
    // that made it current.
    write_u32(dl_side_a_slot, mesh + ModelMesh::vertex_chains + 4);
    write_u32(dl_side_b_slot, mesh + ModelMesh::colour_chains + 4);
    for (std::size_t i = 0; i < copy0_vertices.size(); ++i) call(func_80008418);
    for (std::size_t i = 0; i < copy0_colours.size(); ++i) call(func_800084CC);
    const std::vector<std::uint32_t> copy1_vertices = chain_of(read_u32(mesh + ModelMesh::vertex_chains + 4));
    const std::vector<std::uint32_t> copy1_colours = chain_of(read_u32(mesh + ModelMesh::colour_chains + 4));
    for (const auto& [copy_bit, vertices, colours] :
         {std::tuple{0x80000000u, copy0_vertices, copy0_colours}, std::tuple{0u, copy1_vertices, copy1_colours}}) {
        SCOPED_TRACE(::testing::Message() << "state bit 31 " << (copy_bit != 0));
        write_u32(mesh + ModelMesh::flags, ModelMesh::kept_lists | ModelMesh::refresh_positions | 0x100);
        write_u32(mesh + ModelMesh::state, ModelMesh::record_mode | copy_bit);
        set_args({mesh});
        call(func_80008890);
        EXPECT_EQ(read_u32(mesh + ModelMesh::flags), ModelMesh::kept_lists | 0x100u);
        // The loads in list order name the copy's blocks from the oldest.
        for (std::size_t i = 0; i < vertex_loads.size(); ++i) {
            EXPECT_EQ(read_u32(vertex_loads[i] + 4), vertices[vertices.size() - 1 - i] + DisplayListBlock::data) << "vertex load " << i;
        }
        for (std::size_t i = 0; i < colour_loads.size(); ++i) {
            EXPECT_EQ(read_u32(colour_loads[i] + 4), colours[colours.size() - 1 - i] + DisplayListBlock::data) << "colour load " << i;
        }
    }
}

TEST_F(BatchesTest, RepointingNeedsKeptListsAndARefreshRequest) {
    constexpr std::uint32_t mesh = 0x80190000u;
    for (std::uint32_t flags : {ModelMesh::refresh_colours | ModelMesh::refresh_positions, ModelMesh::kept_lists, 0u}) {
        write_u32(mesh + ModelMesh::flags, flags);
        write_u32(mesh + ModelMesh::vertex_chains, 0x12345678u);  // never followed
        const std::vector<std::uint8_t> before = read_bytes(0x80000000u, 0x300000);
        set_args({mesh});
        call(func_80008890);
        EXPECT_EQ(read_bytes(0x80000000u, 0x300000), before) << std::hex << flags;
    }
}

}  // namespace
