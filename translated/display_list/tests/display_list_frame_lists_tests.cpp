// The frame's top-level list: the first and later flushes, the order of a
// view's lists, matrices before the meshes that have one, empty ranges, the
// bin reset and the close with the overlays, full sync and end.
#include <gtest/gtest.h>

#include <algorithm>

#include "display_list/display_list_writer.h"
#include "display_list/tests/display_list_support.h"
#include "halden/sections.h"
#include "records/debug_overlay.h"
#include "records/frame_lists.h"

using namespace display_list_test;
namespace dl = translated::display_list;

namespace {

class FrameListTest : public DisplayListTest {
protected:
    static constexpr std::uint32_t lists = 0x80520000u;
    static constexpr std::uint32_t matrices = 0x80530000u;
    static constexpr std::uint32_t nodes = 0x80540000u;

    void SetUp() override {
        DisplayListTest::SetUp();
        // The overlays: the time bars off unless a test wants them, a tick
        // a nanosecond, no text queued.
        write_u8(DebugOverlay::bars_on, 0);
        write_u32(elapsed_divisor, 0);
        write_u32(elapsed_divisor + 4, 1000000000u);
        write_u16(DebugOverlay::count, 0);
        thread_pool(64);
        // The game image's list called first in every frame.
        write_words(frame_setup_list + 8, {0xE7000000u, 0, 0xB8000000u, 0});
        for (std::uint32_t k = 0; k < 32; ++k) write_words(list(k), {0xFA008000u, k, 0xB8000000u, 0});
        write_u32(dl_placeholder, 0);
        write_u32(view_count, 0);
        write_u16(RenderState::at(RenderState::scissor) + 6, 239);
        write_u32(callbacks_ticks, 5000000);  // 48 pixels
        write_u32(audio_duration, 10000000);  // 96 pixels
    }

    // A small list of its own: one primitive colour k, then the end.
    static constexpr std::uint32_t list(std::uint32_t k) { return lists + 0x10 * k; }
    static constexpr std::uint32_t matrix(std::uint32_t k) { return matrices + 0x40 * k; }

    void mesh_entry(std::uint32_t index, std::uint32_t list_address, std::uint32_t matrix_address) {
        write_words(MeshDeferredList::at(index), {list_address, matrix_address, 0});
    }
    void ranges(std::uint32_t view, std::initializer_list<std::uint16_t> six) {
        std::uint32_t at = ViewDrawRanges::at(view);
        for (std::uint16_t v : six) {
            write_u16(at, v);
            at += 2;
        }
    }
    std::uint32_t node_at = nodes;
    // A bin's nodes, newest first as the drawing pushes them.
    void depth_bin(std::uint32_t view, std::uint32_t bin, std::vector<std::pair<std::uint32_t, std::uint32_t>> lists_matrices) {
        std::uint32_t next = 0;
        for (auto it = lists_matrices.rbegin(); it != lists_matrices.rend(); ++it) {
            write_words(node_at, {next, it->first, it->second, 0, 0});
            next = node_at;
            node_at += DepthBinNode::size;
        }
        write_u32(ViewBins::depth(view, bin), next);
    }
    void layer_bin(std::uint32_t view, std::uint32_t bin, std::vector<std::uint32_t> node_lists) {
        std::uint32_t next = 0;
        for (auto it = node_lists.rbegin(); it != node_lists.rend(); ++it) {
            write_words(node_at, {next, *it});
            next = node_at;
            node_at += LayerBinNode::size;
        }
        write_u32(ViewBins::layer(view, bin), next);
    }

    // The top-level list as the microcode runs it: the jumps between the
    // pieces are followed and left out.
    std::vector<cmd::Words> frame_list() const {
        std::vector<cmd::Words> out;
        for (const Command& c : walk_list(read_u32(frame_list_first) - 8)) {
            if (c.opcode() != cmd::op_jump) out.push_back(c.first_two());
        }
        return out;
    }
    static cmd::Words calls(std::uint32_t first_command) { return cmd::call_list(first_command - 8); }
    static cmd::Words loads(std::uint32_t m) { return cmd::modelview_matrix(m); }
};

const cmd::Words setup_call = cmd::call_list(frame_setup_list);

// Each time bar is 11 commands; its fill colour and its bar come last.
TEST_F(FrameListTest, AFrameWithNoViewCallsTheSetUpListThenTheOverlaysSyncAndEnd) {
    write_u8(DebugOverlay::bars_on, 1);
    call(func_80009E3C);
    EXPECT_EQ(v0(), 1u);
    const std::vector<cmd::Words> words = frame_list();
    ASSERT_EQ(words.size(), 1u + 11 + 11 + 2);
    EXPECT_EQ(words[0], setup_call);
    // White over rows 193 to 196, 48 pixels; magenta over 201, 96 pixels.
    EXPECT_EQ(words[10], cmd::fill_colour(0xFFFFFFFF));
    EXPECT_EQ(words[11], (cmd::Words{0xF6000000u | 48u << 14 | (4 * 193 + 12), 193u << 2}));
    EXPECT_EQ(words[21], cmd::fill_colour(0xF83FF83F));
    EXPECT_EQ(words[22], (cmd::Words{0xF6000000u | 96u << 14 | (4 * 201 + 12), 201u << 2}));
    EXPECT_EQ(words[23], cmd::full_sync());
    EXPECT_EQ(words[24], cmd::end_list());
    EXPECT_EQ(read_u32(frame_list_first), block(0) + DisplayListBlock::data);
    expect_every_block_accounted();
}

TEST_F(FrameListTest, TheTimeBarRowsAreSignedSixteenBitRows) {
    write_u16(RenderState::at(RenderState::scissor) + 6, 20);
    write_u8(DebugOverlay::bars_on, 1);
    call(func_80009E3C);
    const std::vector<cmd::Words> words = frame_list();
    ASSERT_EQ(words.size(), 25u);
    EXPECT_EQ(words[11].w1, static_cast<std::uint32_t>((20 - 46) * 4) & 0xFFC) << "sign-extended";
    EXPECT_EQ(words[22].w1, static_cast<std::uint32_t>((20 - 38) * 4) & 0xFFC);
}

TEST_F(FrameListTest, ALaterFlushJumpsFromTheReservedSlotAndCallsNoSetUpAgain) {
    call(func_8000993C);
    const std::uint32_t slot = read_u32(dl_placeholder);
    EXPECT_EQ(slot, block(0) + DisplayListBlock::data + 8);
    EXPECT_EQ(read_u32(dl_write_ptr), slot + 8);
    // A model list written between the two flushes, in the same chain.
    for (std::uint32_t k = 0; k < 40; ++k) dl::write_at_dl_write_ptr(rdram, &ctx, "test", {0xFA008000u, 100 + k});
    dl::write_at_dl_write_ptr(rdram, &ctx, "test", cmd::end_list());
    call(func_8000993C);
    const std::uint32_t second = read_u32(dl_main_tails) + DisplayListBlock::data;
    EXPECT_EQ(read_u32(slot), 0x07000000u);
    EXPECT_EQ(read_u32(slot + 4), second - 8) << "the jump names the new piece";
    EXPECT_EQ(read_u32(dl_placeholder), second) << "with no view the new piece is only its reserved slot";
    call(func_80009E3C);
    const std::vector<cmd::Words> top = frame_list();
    EXPECT_EQ(std::count(top.begin(), top.end(), setup_call), 1);
    EXPECT_EQ(top.front(), setup_call);
    EXPECT_EQ(top.back(), cmd::end_list());
    expect_every_block_accounted();
}

TEST_F(FrameListTest, AViewsListsComeOutInTheirFixedOrder) {
    // View 0: its set-up list, two meshes (one with a matrix), two
    // selector-0 objects, one selector-1 object, depth bins 63 and 5, layer
    // bins 31 and 0.
    mesh_entry(0, list(0), 0);
    mesh_entry(1, list(1), matrix(1));
    mesh_entry(2, list(2), 0);
    write_words(ObjectListEntries::table, {list(10), list(11), list(12)});
    ranges(0, {0, 3, 2, 3, 0, 2});
    depth_bin(0, 63, {{list(20), matrix(2)}, {list(21), 0}});
    depth_bin(0, 5, {{list(22), 0}});
    layer_bin(0, 31, {list(25)});
    layer_bin(0, 0, {list(26), list(27)});
    // View 1: only its set-up list; every other range is empty or reversed.
    mesh_entry(3, list(3), matrix(3));
    ranges(1, {3, 4, 3, 3, 5, 2});
    write_u32(view_count, 2);
    call(func_80009E3C);
    EXPECT_EQ(frame_list(), (std::vector<cmd::Words>{
                                setup_call,
                                calls(list(0)), calls(list(10)), calls(list(11)),
                                loads(matrix(1)), calls(list(1)), calls(list(2)),
                                loads(matrix(2)), calls(list(20)), calls(list(21)), calls(list(22)),
                                calls(list(12)),
                                calls(list(25)), calls(list(26)), calls(list(27)),
                                calls(list(3)) /* no matrix for the set-up entry */,
                                cmd::full_sync(), cmd::end_list()}));
    expect_every_block_accounted();
}

TEST_F(FrameListTest, TheBinResetFlushesThenStartsANewGroupOfViews) {
    mesh_entry(0, list(0), 0);
    ranges(0, {0, 1, 0, 0, 0, 0});
    depth_bin(0, 1, {{list(20), 0}});
    write_u32(view_count, 1);
    for (std::uint32_t word : {MeshDeferredList::count, DepthBinNode::count, ObjectListEntries::count, LayerBinNode::count}) {
        write_u32(word, 3);
    }
    call(func_800127AC);
    EXPECT_EQ(v0(), 1u);
    for (std::uint32_t word :
         {MeshDeferredList::count, DepthBinNode::count, ObjectListEntries::count, LayerBinNode::count, view_count}) {
        EXPECT_EQ(read_u32(word), 0u) << hex(word);
    }
    EXPECT_EQ(read_u32(ViewBins::depth(0, 1)), 0u);
    // The next group starts afresh at view 0.
    mesh_entry(0, list(5), 0);
    ranges(0, {0, 1, 0, 0, 0, 0});
    write_u32(view_count, 1);
    call(func_80009E3C);
    EXPECT_EQ(frame_list(), (std::vector<cmd::Words>{setup_call, calls(list(0)), calls(list(20)), calls(list(5)),
                                                     cmd::full_sync(), cmd::end_list()}));
}

TEST_F(FrameListTest, AFullBlockLinksBeforeTheReservedSlot) {
    // Thirty selector-0 objects fill the first block up to its last slot.
    std::vector<cmd::Words> expected{setup_call, calls(list(0))};
    for (std::uint32_t i = 0; i < 29; ++i) {
        write_u32(ObjectListEntries::table + 4 * i, list(i % 32));
        expected.push_back(calls(list(i % 32)));
    }
    mesh_entry(0, list(0), 0);
    ranges(0, {0, 1, 0, 0, 0, 29});
    write_u32(view_count, 1);
    call(func_8000993C);
    EXPECT_EQ(read_u32(dl_placeholder), block(1) + DisplayListBlock::data) << "the slot went to a new block";
    EXPECT_EQ(read_u32(block(0) + DisplayListBlock::end), cmd::op_link << 24);
    write_words(read_u32(dl_placeholder), {0xB8000000u, 0});
    expected.push_back(cmd::end_list());
    EXPECT_EQ(frame_list(), expected);
    expect_every_block_accounted();
}

TEST_F(FrameListTest, AViewCountBeyondTheFourBinSetsEmitsOnlyTheFour) {
    for (std::uint32_t v = 0; v < 4; ++v) {
        mesh_entry(v, list(v), 0);
        ranges(v, {static_cast<std::uint16_t>(v), static_cast<std::uint16_t>(v + 1), 0, 0, 0, 0});
    }
    write_u32(view_count, 6);
    call(func_80009E3C);
    const std::vector<cmd::Words> top = frame_list();
    ASSERT_GE(top.size(), 5u);
    EXPECT_EQ(std::vector<cmd::Words>(top.begin(), top.begin() + 5),
              (std::vector<cmd::Words>{setup_call, calls(list(0)), calls(list(1)), calls(list(2)), calls(list(3))}));
    EXPECT_EQ(top[5], cmd::full_sync());
}

}  // namespace
