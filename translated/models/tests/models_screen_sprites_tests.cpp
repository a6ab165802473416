// Screen sprite objects: the clipped texture rectangle, the tiles of a
// uniform grid and of placed cells grouped by texture, the object-list
// entries and layer bins, the views' ranges and the tables' limits.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "models/tests/models_fixture.h"

using namespace models_test;

namespace {

// Draws screen sprite objects and reads the texture rectangles back out of the finished lists. The
// tests go from the single rectangle written by func_800103C4 to whole objects through
// func_80010588 and to chains of objects for a view through func_8001121C. A finished list is
// noted either in the object entries or, for layered objects, as a node in a layer bin, and the
// tests fetch it from there. Corners are compared in quarter pixels and texture coordinates in
// whole texels.
struct Rect {
    std::uint32_t ulx, uly, lrx, lry, s, t;
    friend bool operator==(const Rect&, const Rect&) = default;
};
// Lets gtest print a rectangle in a failed comparison. It has to stand in the same namespace as
// Rect to be found.
std::ostream& operator<<(std::ostream& o, const Rect& r) {
    return o << "{" << r.ulx << "," << r.uly << "," << r.lrx << "," << r.lry << " s " << r.s << " t " << r.t << "}";
}

class ScreenSprites : public ModelTest {
protected:
    static constexpr std::uint32_t out = 0x80571000u;
    std::uint32_t view = 0;

    void SetUp() override {
        ModelTest::SetUp();
        plant_sprite_data();
        view = write_view(0);
        // The view centre is the middle of the 320 x 240 screen. Object positions count from it,
        // so x -150 lies 10 pixels from the left edge.
        write_u32(view + view_record::centre_x, 160);
        write_u32(view + view_record::centre_y, 120);
        write_u32(ObjectListEntries::count, 0);
        write_u32(LayerBinNode::count, 0);
        // The base SetUp empties only the depth bins of view 0. New layer nodes are linked in
        // front of a bin's old head, so the layer bins must start at 0 for every view.
        for (std::uint32_t v = 0; v < view_capacity; ++v) {
            for (std::uint32_t b = 0; b < ViewBins::layer_bins; ++b) write_u32(ViewBins::layer(v, b), 0);
        }
    }

    // Corners are 12 bits each. The third word holds s and t with 5 fraction bits, which the
    // shifts drop: s of 5 texels is stored as 160 in the upper half, and the shift by 21 gives 5
    // again.
    static Rect rect_of(const Command& c) {
        return {(c.words[0] >> 12) & 0xFFF, c.words[0] & 0xFFF, (c.words[1] >> 12) & 0xFFF,
                c.words[1] & 0xFFF, c.words[2] >> 21, (c.words[2] >> 5) & 0x7FF};
    }
    // In the command the lower-right corner comes first: swap to ul, lr.
    static Rect corners(const Command& c) {
        const Rect r = rect_of(c);
        return {r.lrx, r.lry, r.ulx, r.uly, r.s, r.t};
    }
    // Keeps the order of the list, so comparisons with it also check the order of drawing.
    std::vector<Rect> rectangles(std::uint32_t list) const {
        std::vector<Rect> out_rects;
        for (const Command& c : with_opcode(list_at(list), 0xE4)) out_rects.push_back(corners(c));
        return out_rects;
    }
    void draw(std::uint32_t object) {
        set_args({object, view});
        call(func_80010588);
    }
    std::uint32_t entry(std::uint32_t i) const { return read_u32(ObjectListEntries::at(i)); }
};

// ---- one rectangle -------------------------------------------------------------------------------

TEST_F(ScreenSprites, ARectangleIsCutAtTheScreenEdgesAndItsTextureAdvancesByHalfTheCut) {
    // Cuts at the left and top move the texture on by half the quarter pixels cut: 10 gives 5, 33
    // gives 16 and 7 gives 3 in whole texels. Cuts at the right and bottom leave s and t alone. A
    // rectangle ending at -1 or starting at 1280 or 960 writes nothing, but the one at 0, 0, 0, 0
    // is written.
    struct Case {
        std::int32_t ulx, uly, lrx, lry;
        bool written;
        Rect expected;
    };
    // 320 x 240 pixels: 1280 x 960 quarter pixels.
    const Case cases[] = {
        {40, 80, 168, 208, true, {40, 80, 168, 208, 0, 0}},
        {-10, 8, 100, 50, true, {0, 8, 100, 50, 5, 0}},
        {4, -7, 100, 50, true, {4, 0, 100, 50, 0, 3}},
        {-64, -33, 20, 20, true, {0, 0, 20, 20, 32, 16}},
        {1200, 900, 2000, 1500, true, {1200, 900, 1280, 960, 0, 0}},
        {-100, 10, -1, 50, false, {}},
        {10, -100, 50, -1, false, {}},
        {10, 960, 50, 1000, false, {}},
        {1280, 10, 1300, 50, false, {}},
        {0, 0, 0, 0, true, {0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ulx * 10000 + c.uly);
        // Zeroed for each case, so that a rejected rectangle can be shown to leave no partial
        // command behind.
        write_bytes(out, std::vector<std::uint8_t>(32, 0));
        write_u32(dl_write_ptr, out);
        // Gives the write pointer a whole block at this address, so the command fits without
        // another block being fetched.
        write_u32(dl_block_end, out + DisplayListBlock::end);
        // Corners are passed as 16-bit halves, -10 as 0xFFF6, so the routine has to restore the
        // sign itself.
        const auto half = [](std::int32_t v) { return static_cast<std::uint32_t>(v) & 0xFFFF; };
        // The two steps are wider than 16 bits on purpose; just their low halves, 0x2345 and
        // 0xBCDE, may reach the fourth word.
        set_args({0, half(c.ulx), half(c.uly), half(c.lrx), half(c.lry), 0x12345, 0xABCDE});
        call(func_800103C4);
        if (!c.written) {
            EXPECT_EQ(read_u32(dl_write_ptr), out);
            EXPECT_EQ(read_bytes(out, 32), std::vector<std::uint8_t>(32, 0));
            continue;
        }
        // A written rectangle takes four words, so the write pointer moves on by 16 bytes.
        EXPECT_EQ(read_u32(dl_write_ptr), out + 16);
        const Command k{out, {read_u32(out), read_u32(out + 4), read_u32(out + 8), read_u32(out + 12)}};
        EXPECT_EQ(k.opcode(), 0xE4u);
        EXPECT_EQ(corners(k), c.expected);
        EXPECT_EQ(k.words[3], 0x2345BCDEu);
    }
}

// ---- one object ------------------------------------------------------------------------------------

TEST_F(ScreenSprites, AUniformGridDrawsOneTileACellGroupedByTexture) {
    // Slots 1 and 3 hold the same record, so cells of either number belong in one group.
    load_slot(1, 3, 32, 16);
    load_slot(2, 4, 32, 16);
    load_slot(3, 3, 32, 16);  // the texture of slot 1 again
    ScreenObject o;
    o.columns = 3;
    o.rows = 2;
    // The cells run row by row, and 0xFFFF is an empty one. The middle cell of the second row
    // therefore gets no tile.
    o.cells = {1, 3, 2, 2, 0xFFFF, 1};
    o.x = -150;  // 10 pixels right of the screen's left edge
    o.y = -100;
    o.colour = 0x01020304u;
    o.flags = SpriteObject::own_colour;
    const std::uint32_t object = write_object(o);
    draw(object);
    ASSERT_EQ(read_u32(ObjectListEntries::count), 1u);
    const std::uint32_t list = entry(0);
    // Without the layered flag the object takes an entry and no layer node.
    EXPECT_EQ(read_u32(LayerBinNode::count), 0u);
    // Tiles of 128 x 64 quarter pixels from (40, 80); record 3 before record 4,
    // each bucket newest first.
    const auto tile = [](std::uint32_t column, std::uint32_t row) {
        // A tile is 32 x 4 = 128 wide and 16 x 4 = 64 high. The origin is (160 - 150) x 4 = 40 and
        // (120 - 100) x 4 = 80.
        return Rect{40 + 128 * column, 80 + 64 * row, 168 + 128 * column, 144 + 64 * row, 0, 0};
    };
    // Record 3 was met at (0,0), (1,0) and (2,1) and record 4 at (2,0) and (0,1); each group comes
    // out in reverse.
    EXPECT_EQ(rectangles(list), (std::vector<Rect>{tile(2, 1), tile(1, 0), tile(0, 0), tile(0, 1), tile(2, 0)}));
    const std::vector<Command> all = list_at(list);
    EXPECT_EQ(with_opcode(all, 0xFA).at(0).words[1], 0x01020304u);
    EXPECT_EQ(all.back().first_two(), cmd::end_list());
    // 1024 is a step of one texel a pixel, as the object is drawn at its own size.
    for (const Command& c : with_opcode(all, 0xE4)) EXPECT_EQ(c.words[3], 1024u << 16 | 1024u);
}

TEST_F(ScreenSprites, PlacedCellsTakeTheirOwnOffsetsAndSizes) {
    load_slot(1, 3, 32, 16);
    load_slot(2, 4, 8, 8);
    ScreenObject o;
    o.columns = 2;
    o.rows = 1;
    o.cells = {1, 2};
    // One x and y pair a cell, in pixels before scaling, so the second cell lies 5 to the right
    // and 3 up.
    o.offsets = {0, 0, 5, -3};
    o.flags = SpriteObject::own_cells;
    o.scale_x = 2;
    o.scale_y = 1;
    draw(write_object(o));
    // Base (160, 120) pixels; sizes and offsets times scale times 4.
    const std::uint32_t bx = 640, by = 480;
    EXPECT_EQ(rectangles(entry(0)), (std::vector<Rect>{{bx, by, bx + 256, by + 64, 0, 0},
                                                        {bx + 40, by - 12, bx + 40 + 64, by - 12 + 32, 0, 0}}));
    // The step shrinks as the size grows: at twice the width it is 1024 / 2 = 512, and at normal
    // height it stays 1024.
    for (const Command& c : with_opcode(list_at(entry(0)), 0xE4)) EXPECT_EQ(c.words[3], 512u << 16 | 1024u);
}

TEST_F(ScreenSprites, AnObjectWithoutTilesStillGetsItsListAndItsPlace) {
    struct Case {
        const char* name;
        std::uint32_t flags;
        std::vector<std::uint16_t> cells;
    };
    const Case cases[] = {
        {"placed cells, all empty", SpriteObject::own_cells, {0xFFFF, 0xFFFF}},
        {"uniform grid, all empty", 0, {0xFFFF, 0xFFFF}},
        {"uniform grid, no cells", 0, {}},
        {"layered, all empty", SpriteObject::layered | SpriteObject::own_cells, {0xFFFF, 0xFFFF}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        ScreenObject o;
        // The case without cells gives a grid of zero columns, which must end in a proper list
        // just like a grid of empty cells.
        o.columns = static_cast<std::uint16_t>(c.cells.size());
        o.cells = c.cells;
        o.flags = c.flags;
        draw(write_object(o));
        const bool layered = (c.flags & SpriteObject::layered) != 0;
        EXPECT_EQ(read_u32(ObjectListEntries::count), layered ? 0u : 1u);
        EXPECT_EQ(read_u32(LayerBinNode::count), layered ? 1u : 0u);
        // The list is looked up where the flag sends it: the first layer node or the first entry.
        const std::uint32_t list = layered ? read_u32(LayerBinNode::nodes + LayerBinNode::list) : entry(0);
        const std::vector<Command> all = list_at(list);
        EXPECT_TRUE(with_opcode(all, 0xE4).empty());
        ASSERT_EQ(with_opcode(all, 0xFA).size(), 1u);
        // None of the cases sets own_colour, and the colour is then full white.
        EXPECT_EQ(with_opcode(all, 0xFA)[0].words[1], 0xFFFFFFFFu);
        EXPECT_EQ(all.back().first_two(), cmd::end_list());
        expect_every_block_accounted();
    }
}

TEST_F(ScreenSprites, LayeredObjectsGoToTheBinOfTheirDepth) {
    load_slot(1, 3);
    struct Case {
        std::uint32_t flags;
        float depth;
        // Depth 100 gives 6.25, cut to 6, and 1000 gives 62, held at 31. A negative depth ends in
        // the last bin, 31, and not in bin 0.
        std::uint32_t bin;
    };
    // bin = depth / 16, limited to 31; without a depth flag bin 0.
    const Case cases[] = {{SpriteObject::depth_a, 100, 6}, {SpriteObject::depth_b, 1000, 31}, {0, 100, 0},
                          {SpriteObject::depth_a, -20, 31}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.depth);
        SetUp();
        // SetUp empties the texture slots again, so the image has to be loaded anew for each case.
        load_slot(1, 3);
        ScreenObject o;
        o.cells = {1};
        o.flags = SpriteObject::layered | c.flags;
        o.depth = c.depth;
        const std::uint32_t first = write_object(o);
        // A second object with the same depth shows how a bin grows: its node becomes the head and
        // links to the first one.
        const std::uint32_t second = write_object(o);
        draw(first);
        draw(second);
        EXPECT_EQ(read_u32(ObjectListEntries::count), 0u);
        ASSERT_EQ(read_u32(LayerBinNode::count), 2u);
        const std::uint32_t head = read_u32(ViewBins::layer(0, c.bin));
        EXPECT_EQ(head, LayerBinNode::at(1)) << "the newest node first";
        EXPECT_EQ(read_u32(head + LayerBinNode::next), LayerBinNode::at(0));
        EXPECT_EQ(rectangles(read_u32(head + LayerBinNode::list)).size(), 1u);
    }
}

// ---- the lists of a view --------------------------------------------------------------------------

TEST_F(ScreenSprites, EachViewNotesItsOwnRangesWhileTheEntriesGrow) {
    load_slot(1, 3);
    ScreenObject list_drawn, layered;
    list_drawn.cells = layered.cells = {1};
    layered.flags = SpriteObject::layered;
    // The second argument is the next object, so this chain runs drawn, layered, drawn. It adds
    // two entries, because the layered one goes to a bin.
    const std::uint32_t a = write_object(list_drawn, write_object(layered, write_object(list_drawn)));
    const std::uint32_t b = write_object(list_drawn);
    const auto lists = [&](std::uint32_t first, std::uint32_t selector) {
        set_args({first, view, selector});
        call(func_8001121C);
    };
    lists(a, 0);
    lists(b, 1);
    // The view count is the index of the view whose ranges are written next; from here on they
    // belong to view 1.
    write_u32(view_count, 1);
    lists(b, 0);
    // An empty chain, first object 0, for selector 1 of view 1. Its range reads 0 to 0 below, not
    // 4 to 4.
    lists(0, 1);
    const auto range = [&](std::uint32_t v, std::uint32_t field) { return read_u16(ViewDrawRanges::at(v) + field); };
    EXPECT_EQ(range(0, ViewDrawRanges::selector0_begin), 0u);
    EXPECT_EQ(range(0, ViewDrawRanges::selector0_end), 2u);
    EXPECT_EQ(range(0, ViewDrawRanges::selector1_begin), 2u);
    EXPECT_EQ(range(0, ViewDrawRanges::selector1_end), 3u);
    EXPECT_EQ(range(1, ViewDrawRanges::selector0_begin), 3u);
    EXPECT_EQ(range(1, ViewDrawRanges::selector0_end), 4u);
    EXPECT_EQ(range(1, ViewDrawRanges::selector1_begin), 0u);
    EXPECT_EQ(range(1, ViewDrawRanges::selector1_end), 0u);
    EXPECT_EQ(read_u32(ObjectListEntries::count), 4u);
    // The layered object is in view 0's bin 0 and in no entry; no entry's
    // list is in a bin.
    ASSERT_EQ(read_u32(LayerBinNode::count), 1u);
    const std::uint32_t binned = read_u32(LayerBinNode::nodes + LayerBinNode::list);
    EXPECT_EQ(read_u32(ViewBins::layer(0, 0)), LayerBinNode::nodes);
    for (std::uint32_t i = 0; i < 4; ++i) EXPECT_NE(entry(i), binned);
    std::vector<std::uint32_t> entries;
    for (std::uint32_t i = 0; i < 4; ++i) entries.push_back(entry(i));
    std::sort(entries.begin(), entries.end());
    // After sorting, equal list addresses would be neighbours, so unique removing nothing means
    // the four differ.
    EXPECT_EQ(std::unique(entries.begin(), entries.end()), entries.end()) << "each object its own list";
}

TEST_F(ScreenSprites, AnObjectPastTheTablesIsNotDrawnWithOneWarningAFrame) {
    for (const bool layered : {false, true}) {
        SCOPED_TRACE(layered);
        SetUp();
        load_slot(1, 3);
        // Starts with the table already full at 64, so the first object drawn is one too many.
        write_u32(layered ? LayerBinNode::count : ObjectListEntries::count, 64);
        const std::uint32_t next_word = layered ? LayerBinNode::nodes + 64 * LayerBinNode::size : ObjectListEntries::at(64);
        // A marker in the first place past the table; it must survive the three draws.
        write_u32(next_word, 0x5A5A5A5Au);
        ScreenObject o;
        o.cells = {1};
        o.flags = layered ? SpriteObject::layered : 0;
        const std::uint32_t object = write_object(o);
        const std::uint32_t free_before = static_cast<std::uint32_t>(free_list().size());
        // The two passes use different frame numbers, so neither meets a frame that was already
        // warned about.
        write_u32(RenderState::at(RenderState::frame_number), layered ? 40 : 30);
        testing::internal::CaptureStdout();
        draw(object);
        draw(object);
        write_u32(RenderState::at(RenderState::frame_number), layered ? 41 : 31);
        draw(object);
        const std::string printed = testing::internal::GetCapturedStdout();
        // Two draws in one frame print one line and the draw in the next frame prints another,
        // which makes two.
        EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 2) << printed;
        EXPECT_EQ(read_u32(next_word), 0x5A5A5A5Au);
        EXPECT_EQ(read_u32(layered ? LayerBinNode::count : ObjectListEntries::count), 64u);
        // The number of free blocks is the same as before, so the refused objects used up none of
        // them.
        EXPECT_EQ(free_list().size(), free_before) << "no list built";
    }
}

}  // namespace
