// The marker map over the real heap, planted fonts, a string table of
// numbered texts and planted marker, key and item tables: the markers'
// models against the formulas in double precision, the labels of an
// assignment and their merge into one element, and the frames' fades.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "aesk_testing/mips_reference.h"
#include "aesk_testing/program_folder.h"
#include "aesk_testing/translated/call_recorder.h"
#include "collision/collision.h"
#include "heap/heap.h"
#include "main_menu/main_menu.h"
#include "main_menu/tests/main_menu_fixture.h"
#include "main_menu/tests/marker_block_image.h"
#include "main_menu/tests/mips/alpha_reference_cases.h"
#include "main_menu/tests/mips/marker_reference_cases.h"
#include "menu_text/tests/menu_text_fixture.h"
#include "records/game_progress.h"
#include "records/main_menu.h"
#include "records/menu_text.h"
#include "records/model_mesh.h"

namespace {

using namespace translated::records;
using M = MarkerMap;
using E = MenuTextElement;
using translated::testing::CallRecorder;

// The word at this address is the head of the node list that a frame links the markers into. SetUp
// zeroes it, so a test that still reads 0 after a frame knows that nothing was linked.
constexpr std::uint32_t view = 0x80590000u;

struct Constant {
    std::uint32_t address;
    float value;
};
// The values are binary fractions or whole numbers, so a float holds them exactly and the
// double-precision formulas start from the same numbers as the game. The leader-line test repeats
// several of them as literals (4 and 1 for the label, 3 and 2 for the square, 0.625 and 0.375 for
// the line's width), so a change here has to be made there too.
constexpr Constant constants[] = {
    {M::unit_y, 1.25f},       {M::unit_z, 0.5f},        {M::normal_scale, 1.5f}, {M::half_width, 3.0f},
    {M::half_height, 2.0f},   {M::label_drop, 4.0f},    {M::label_rise, 1.0f},   {M::reach_x, 0.25f},
    {M::reach_y, 0.125f},     {M::aspect_x, 0.75f},     {M::offset_x, 0.625f},   {M::offset_y, 0.375f},
    {M::label_lift, 7.5f},    {M::shown_from, 0.125f},  {M::faded_at, 0.75f},    {M::line_alpha, 2.0f},
    {M::line_alpha_scale, 100.0f}, {M::square_alpha, 1.5f}, {M::square_alpha_scale, 150.0f},
    {M::linked_from, 0.5f},   {M::label_alpha, 250.0f},
};
// Item e's text, in the planted fonts' letters.
std::string name(std::uint32_t e) { return {"BCDEF"[e % 5], "BCDEF"[e / 5 % 5]}; }

// The fixture plants the tables first and leaves building the block to each test, through build().
// The planted tables are guest memory, so a test may overwrite an entry after SetUp and before the
// call that reads it.
class MarkerMapTest : public main_menu_test::WithProfileTexts<menu_text_test::MenuTextTest> {
protected:
    void SetUp() override {
        WithProfileTexts::SetUp();
        for (const Constant& c : constants) write_float(c.address, c.value);
        for (std::uint32_t i = 0; i < M::count; ++i) {
            const std::uint32_t t = M::table + M::table_entry * i;
            const float v[6] = {-150.0f + 20.0f * i, 90.0f - 11.0f * i, 10.0f * i - 40.0f, 5.0f - 3.0f * i,
                                -60.0f + 9.0f * i, 30.0f - 4.0f * i};
            // The six words are three x, y pairs: the label's place at 0x00, the line's far end at
            // 0x08 before the label's share is added, and the square's centre at 0x10. Marker 0
            // reads (-150, 90), (-40, 5), (-60, 30).
            for (std::uint32_t w = 0; w < 6; ++w) write_float(t + 4 * w, v[w]);
            // Keys 100 + i, held by markers in reverse order.
            write_u16(M::keys + M::key_entry * i + M::key_marker, static_cast<std::uint16_t>(M::count - 1 - i));
            // With fourteen markers, key 100 belongs to marker 13 and key 113 to marker 0. Because
            // the order is reversed, a lookup that returned the key's position instead of its
            // marker would name the wrong one.
            write_u32(M::keys + M::key_entry * i + M::key_word, 100 + i);
        }
        // The four bytes 0x20 to 0x23 become the colour of each quad corner; the last, 0x23, is
        // the alpha a marker has before its first fade.
        for (std::uint32_t b = 0; b < 4; ++b) write_u8(FrontendScene::group8_rgb + b, 0x20 + b);
        std::vector<std::pair<std::uint32_t, std::string>> texts;
        for (std::uint32_t e = 0; e < 16; ++e) {
            // Text ids start at 200, apart from the item numbers and from the keys at 100, so that
            // mixing up the three kinds of number gives no valid result.
            write_u16(M::item_texts + 2 * e, static_cast<std::uint16_t>(200 + e));
            texts.push_back({200 + e, name(e)});
        }
        main_menu_test::plant_string_table(rdram, 300, texts);
        write_u32(M::assignments + 4 * 2, keys_at);
        write_u32(view, 0);
    }
    // Assignment 2 gives item e the marker markers[e] (by key), and the list the given items.
    void assign(const std::vector<std::uint32_t>& markers, const std::vector<std::uint32_t>& list) {
        // This inverts the reversed key table: marker 3 needs key 100 + (13 - 3) = 110, which
        // SetUp gave to marker 13 - 10 = 3. Keys are written just for the items the vector covers,
        // so a listed item has to be below markers.size().
        for (std::uint32_t e = 0; e < markers.size(); ++e)
            write_u16(keys_at + 2 * e, static_cast<std::uint16_t>(100 + (M::count - 1 - markers[e])));
        for (std::uint32_t n = 0; n < list.size(); ++n) write_u16(M::items + 2 * n, static_cast<std::uint16_t>(list[n]));
        // The list carries no length; 0xFFFF after the last item ends it.
        write_u16(M::items + 2 * static_cast<std::uint32_t>(list.size()), 0xFFFF);
    }
    // The block is remembered for TearDown, which frees one block. A test should therefore build
    // once, as a second call would overwrite the first address.
    std::uint32_t build() { return block_ = run(ovl1_func_800B3B14, {}); }
    void TearDown() override {
        // The block goes back to the heap while the base fixture is still up, so this must come
        // before the base's TearDown. A test that never built has block_ at 0 and frees nothing.
        if (block_ != 0) run(func_8000227C, {block_});
        WithProfileTexts::TearDown();
    }
    std::uint32_t block_ = 0;
    static constexpr std::uint32_t keys_at = 0x80591000u;
};

TEST_F(MarkerMapTest, EachMarkerIsItsModelWithTheSquareAndTheLeaderLine) {
    const std::uint32_t block = build();
    ASSERT_NE(block, 0u);
    for (std::uint32_t i = 0; i < M::count; ++i) {
        SCOPED_TRACE(i);
        const std::uint32_t r = M::at(block, i), t = M::table + M::table_entry * i;
        EXPECT_EQ(read_u8(r + M::label), 0u);
        // The node and the mesh lie inside the marker's own record, and the pointers between them
        // are absolute guest addresses into the same block.
        const std::uint32_t node = r + M::node, mesh = r + M::mesh;
        EXPECT_EQ(read_u32(node + ModelNode::meshes), mesh);
        EXPECT_EQ(read_u32(mesh + ModelMesh::flags), M::mesh_flags);
        EXPECT_EQ(read_u32(mesh + ModelMesh::vertex_count), 8u);
        EXPECT_EQ(read_u32(mesh + ModelMesh::geometry), r + M::primitives);
        EXPECT_EQ(read_u32(mesh + ModelMesh::vertices), r + M::vertices);
        EXPECT_EQ(read_u32(r + M::primitives + PrimitiveGroup::first), r + M::quads);
        EXPECT_EQ(read_u32(r + M::primitives + PrimitiveGroup::count), 2u);
        for (std::uint32_t q = 0; q < 2; ++q) {
            const std::uint32_t p = r + M::quads + M::quad_size * q;
            EXPECT_EQ(read_u32(p + MeshPrimitive::flags), 138u);
            EXPECT_EQ(read_u32(p + MeshPrimitive::layout), 0x0D0C9005u);
            // The corners are stored row by row (left, right, then left, right), so the last two
            // indices are swapped to go round the outline: 0, 1, 3, 2 for the square and 4, 5, 7,
            // 6 for the line.
            const std::uint32_t expected_index[4] = {4 * q, 4 * q + 1, 4 * q + 3, 4 * q + 2};
            for (std::uint32_t c = 0; c < 4; ++c) EXPECT_EQ(read_u16(p + 12 + 2 * c), expected_index[c]);
            // Four corners of four bytes each, all with the same planted colour, hence the
            // remainder by 4.
            for (std::uint32_t c = 0; c < 16; ++c) EXPECT_EQ(read_u8(p + M::quad_colours + c), 0x20 + c % 4);
        }
        // The formulas in double precision.
        const double ax = read_float(t + 0x10), ay = read_float(t + 0x14);
        // The label's y is lowered by the drop and raised by the rise: 90 - 4 + 1 = 87 for marker
        // 0. The line's far end is computed from this moved value, not from the table's.
        const double lx = read_float(t + 0x00), ly = double(read_float(t + 0x04)) - 4.0 + 1.0;
        EXPECT_EQ(read_float(r + M::label_y), static_cast<float>(ly));
        // For marker 0 the far end is (-40 + 0.25 * -150, 5 + 0.125 * 87) = (-77.5, 15.875).
        const double bx = read_float(t + 0x08) + 0.25 * lx, by = read_float(t + 0x0C) + 0.125 * ly;
        // The direction is stretched by the aspect before it is made unit, so its length is
        // measured in the stretched space. The planted markers keep the two ends apart, which
        // keeps the division by len valid.
        double dx = 0.75 * (bx - ax), dy = 1.25 * (by - ay);
        const double len = std::sqrt(dx * dx + dy * dy);
        dx /= len;
        dy /= len;
        // (dy, -dx) is the direction turned by a right angle. Scaled, it is half the line's width,
        // and it is taken off and added at both ends to make the quad's four corners.
        const double ox = 0.625 * (dy * 0.5 * 1.5), oy = 0.375 * (-dx * 0.5 * 1.5);
        const double want[8][2] = {{ax - 3, ay - 2}, {ax + 3, ay - 2}, {ax - 3, ay + 2}, {ax + 3, ay + 2},
                                   {ax - ox, ay - oy}, {ax + ox, ay + oy}, {bx - ox, by - oy}, {bx + ox, by + oy}};
        for (std::uint32_t v = 0; v < 8; ++v) {
            EXPECT_NEAR(read_float(r + M::vertices + 12 * v), want[v][0], 1e-4) << v;
            EXPECT_NEAR(read_float(r + M::vertices + 12 * v + 4), want[v][1], 1e-4) << v;
            EXPECT_EQ(read_float(r + M::vertices + 12 * v + 8), 0.0f);
        }
        // Scale, then the translation row.
        const std::uint32_t m = node + ModelNode::matrix;
        // The matrix is four rows of three floats, so bytes 0, 16 and 32 are the diagonal and
        // bytes 40 and 44 the y and z of the translation. The 1.25 and 0.5 are the planted unit_y
        // and unit_z.
        EXPECT_NEAR(read_float(m + 0), 0.35664f, 1e-6);
        EXPECT_NEAR(read_float(m + 16), 1.25f, 1e-6);
        EXPECT_NEAR(read_float(m + 32), 0.5f, 1e-6);
        EXPECT_NEAR(read_float(m + 40), 0.083333f, 1e-6);
        EXPECT_NEAR(read_float(m + 44), 2.41421f, 1e-6);
    }
}

TEST_F(MarkerMapTest, LabelsNameEachItemOnceInListOrder) {
    const std::uint32_t block = build();
    ASSERT_NE(block, 0u);
    // Items 2 and 5 to marker 3, item 4 twice to marker 6, items 9..11 to marker 8, 0 to 1.
    assign({1, 7, 3, 7, 6, 3, 7, 7, 7, 8, 8, 8}, {0, 5, 2, 4, 4, 11, 9, 10});
    // The second argument picks the entry of the assignment table, here the one SetUp pointed at
    // keys_at. Marker 3 reads "BC/DB", since item 5 comes before item 2 in the list. Items 9, 10
    // and 11 share marker 8, yet just the first one listed, 11, is named.
    run(ovl1_func_800B3F5C, {block, 2});
    EXPECT_EQ(read_cstring(M::at(block, 3) + M::label), name(5) + "/" + name(2));
    EXPECT_EQ(read_cstring(M::at(block, 6) + M::label), name(4));
    EXPECT_EQ(read_cstring(M::at(block, 8) + M::label), name(11));
    EXPECT_EQ(read_cstring(M::at(block, 1) + M::label), name(0));
    EXPECT_EQ(read_cstring(M::at(block, 0) + M::label), "");
}

TEST_F(MarkerMapTest, AnAssignmentOfNoMeaningReadsAsTheFirst) {
    const std::uint32_t block = build();
    // Entry 0 must hold a key table too, because the value 0x17 falls back to it; SetUp fills
    // entry 2 alone.
    write_u32(M::assignments, keys_at);
    assign({2}, {0});
    run(ovl1_func_800B3F5C, {block, 0x17});
    EXPECT_EQ(read_cstring(M::at(block, 2) + M::label), name(0));
}

TEST_F(MarkerMapTest, ALabelStopsAtThirtyOneCharacters) {
    const std::uint32_t block = build();
    // Thirteen names of two letters with twelve slashes make 38 characters, enough to overflow the
    // label. Items 9 to 11 are left out because they would be named once between them.
    assign(std::vector<std::uint32_t>(16, 4), {0, 1, 2, 3, 4, 5, 6, 7, 8, 12, 13, 14, 15});
    write_u8(M::at(block, 5) + M::label, 0x5A);
    run(ovl1_func_800B3F5C, {block, 2});
    const std::string label = read_cstring(M::at(block, 4) + M::label);
    std::string all;
    for (std::uint32_t e : {0, 1, 2, 3, 4, 5, 6, 7, 8, 12, 13, 14, 15}) all += (all.empty() ? "" : "/") + name(e);
    // Ten names with their slashes fill 30 characters, so the 31st is the first letter of item 13,
    // "E", and the cut falls inside a name.
    EXPECT_EQ(label, all.substr(0, 31));
    EXPECT_EQ(read_u8(M::at(block, 4) + M::label + 31), 0u);
}

TEST_F(MarkerMapTest, AKeyNoMarkerHoldsNamesTheItemNowhere) {
    const std::uint32_t block = build();
    assign({2, 3}, {0, 1});
    // The keys in use are 100 to 113, so no marker answers to 999. It replaces the key assign()
    // wrote for marker 3, whose label must now stay empty while item 0 is still named.
    write_u16(keys_at + 2 * 1, 999);
    testing::internal::CaptureStderr();
    run(ovl1_func_800B3F5C, {block, 2});
    EXPECT_NE(testing::internal::GetCapturedStderr().find("[aesk] ovl1_func_800B3F5C"), std::string::npos);
    EXPECT_EQ(read_cstring(M::at(block, 2) + M::label), name(0));
    for (std::uint32_t i = 0; i < M::count; ++i)
        if (i != 2) {
            EXPECT_EQ(read_cstring(M::at(block, i) + M::label), "") << i;
        }
}

TEST_F(MarkerMapTest, TheMergeGathersEveryLabelsGlyphsIntoEntryZero) {
    const std::uint32_t block = build();
    assign({0, 1, 2, 3}, {0, 1, 2, 3});
    // Before the merge: each label's own element.
    run(ovl1_func_800B3F5C, {block, 2});
    // The merged text takes over entry 0: its glyph count and its two pointers now describe the
    // merge buffers, with its own glyphs first. Entries 1 to 3 keep their own arrays, which is
    // what the loop compares against.
    const std::uint32_t e0 = run(func_800799B0, {M::label_group, 0});
    std::uint32_t total = read_u16(e0 + E::glyph_count);
    EXPECT_EQ(read_u32(e0 + E::handles), M::glyph_codes);
    EXPECT_EQ(read_u32(e0 + E::positions), M::glyph_positions);
    EXPECT_EQ(total, 4u * 2u) << "four labels of two glyphs each";
    // Entry i's glyphs follow, shifted by its place from entry 0's.
    const float x0 = read_float(e0 + E::x), y0 = read_float(e0 + E::y);
    for (std::uint32_t i = 1; i < 4; ++i) {
        const std::uint32_t ei = run(func_800799B0, {M::label_group, i});
        for (std::uint32_t g = 0; g < 2; ++g) {
            // A position is two signed 16-bit numbers, four bytes for each glyph, while a code
            // takes two. With two glyphs to a label, glyph g of entry i is at 2 * i + g in the
            // merge.
            const std::uint32_t own = read_u32(ei + E::positions) + 4 * g;
            const std::uint32_t merged = M::glyph_positions + 4 * (2 * i + g);
            const auto ox = static_cast<std::int16_t>(read_u16(own)), oy = static_cast<std::int16_t>(read_u16(own + 2));
            // The shift is added as a float and then cut towards zero, not rounded: 25.7 becomes
            // 25 and -3.7 becomes -3.
            EXPECT_EQ(static_cast<std::int16_t>(read_u16(merged)),
                      static_cast<std::int16_t>(std::trunc(float(ox) + read_float(ei + E::x) - x0)));
            EXPECT_EQ(static_cast<std::int16_t>(read_u16(merged + 2)),
                      static_cast<std::int16_t>(std::trunc(float(oy) + read_float(ei + E::y) - y0)));
            EXPECT_EQ(read_u16(M::glyph_codes + 2 * (2 * i + g)), read_u16(read_u32(ei + E::handles) + 2 * g));
        }
    }
}

TEST_F(MarkerMapTest, FramesFadeLinkAndSetTheLabelOpacity) {
    const std::uint32_t block = build();
    const auto frame = [&](float f) { run(ovl1_func_800B42F4, {view, block, std::bit_cast<std::uint32_t>(f)}); };
    // Quad 0 is the square and quad 1 the line; the byte read is the alpha of the quad's first
    // corner.
    const auto alpha = [&](std::uint32_t i, std::uint32_t q) {
        return read_u8(M::at(block, i) + M::quads + M::quad_size * q + M::quad_colours + 3);
    };
    CallRecorder recorder(rdram, ctx);
    recorder.trace(true);
    frame(0.125f);
    recorder.trace(false);
    EXPECT_EQ(read_u32(view), 0u) << "nothing linked at the lower threshold";
    EXPECT_EQ(alpha(0, 0), 0x23u);
    auto opacity = recorder.named({"func_800779E4"});
    ASSERT_EQ(opacity.size(), 1u);
    // The label opacity is set even when the markers are not shown: 0.125 * 250 = 31.25, passed as
    // 31.
    EXPECT_EQ(opacity[0].a[2], std::uint32_t(0.125f * 250.0f));

    write_u32(game_frame_counter, 6);
    frame(0.375f);
    // The game's own ease gives the expected value, called with its float argument in f12 and its
    // result in f0. The alphas then use the low byte of the product, so a value above 255 wraps.
    mips::set_fpr_s(&ctx, 12, 0.375f);
    call_game(func_8005AD34);
    const float e = mips::fpr_s(&ctx, 0);
    EXPECT_EQ(alpha(3, 1), std::uint32_t(100.0f * (2.0f * e)) & 0xFF);
    EXPECT_EQ(alpha(3, 0), std::uint32_t(150.0f * (1.5f * e)) & 0xFF);
    for (std::uint32_t i = 0; i < M::count; ++i)
        EXPECT_EQ(read_u32(M::at(block, i) + M::mesh + ModelMesh::flags) & M::alternate, i % 2 == 1 ? M::alternate : 0u) << i;
    EXPECT_EQ(read_u32(view), 0u) << "below the linking threshold";

    const std::uint8_t kept = alpha(3, 1);
    frame(0.875f);
    EXPECT_EQ(alpha(3, 1), kept) << "at the upper threshold the alphas stay";
    // Markers are pushed at the head in rising order, so the last one, 13, ends up first.
    EXPECT_EQ(read_u32(view), M::at(block, 13) + M::node) << "marker 13 at the head";
    std::uint32_t n = 0;
    // The bound of 20 ends the walk if the list loops back on itself; the count check then fails
    // instead of the test hanging.
    for (std::uint32_t at = read_u32(view); at != 0 && n < 20; at = read_u32(at + ModelNode::next)) ++n;
    EXPECT_EQ(n, M::count);
}

// The whole block against Python's packing of the record's table with the
// planted marker table; the vertices are held to the formulas above.
TEST_F(MarkerMapTest, TheBlockIsThePackedImageOfItsTable) {
    const std::uint32_t block = build();
    ASSERT_NE(block, 0u);
    std::vector<std::uint8_t> got = read_bytes(block, M::block_size);
    for (std::uint32_t i = 0; i < M::count; ++i) {
        const std::uint32_t at = M::size * i;
        // The vertices are cleared here because the image holds none to compare with.
        for (std::uint32_t b = 0; b < marker_block_vertex_bytes; ++b) got[at + marker_block_vertices + b] = 0;
        for (const std::uint32_t p : marker_block_pointers) {
            // The heap decides where the block lies, so each pointer is replaced by its offset
            // from the block before the comparison. The bytes are written highest first, the
            // guest's order: offset 0x1234 becomes 00 00 12 34.
            const std::uint32_t offset = read_u32(block + at + p) - block;
            for (std::uint32_t b = 0; b < 4; ++b) got[at + p + b] = static_cast<std::uint8_t>(offset >> (24 - 8 * b));
        }
    }
    EXPECT_EQ(got, std::vector<std::uint8_t>(marker_block_image, marker_block_image + M::block_size));
}

// Fourteen labels of 31 glyphs are more than the merge buffers' 256: the
// merge stops there with one line, and nothing is written past them.
TEST_F(MarkerMapTest, TheMergeStopsAtTheBuffersGlyphs) {
    const std::uint32_t block = build();
    std::vector<std::pair<std::uint32_t, std::string>> texts;
    std::vector<std::uint32_t> markers, list;
    for (std::uint32_t e = 0; e < M::count; ++e) {
        std::string long_name;
        // Each name starts one letter later than the one before, so a glyph taken from a
        // neighbouring label shows up as a difference.
        for (std::uint32_t c = 0; c < 31; ++c) long_name += "ABCDEF"[(c + e) % 6];
        texts.push_back({200 + e, long_name});
        markers.push_back(e);
        list.push_back(e);
    }
    main_menu_test::plant_string_table(rdram, 300, texts);
    assign(markers, list);
    write_u16(font_at(M::label_group) + MenuFontRecord::capacity, 31);  // room for a whole label
    // The first word after the positions buffer, at four bytes a glyph; the planted pattern there
    // must survive the merge.
    constexpr std::uint32_t past = M::glyph_positions + 4 * M::merged_room;
    write_u32(past, 0x5A5A5A5Au);
    testing::internal::CaptureStderr();
    run(ovl1_func_800B3F5C, {block, 2});
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("[aesk] ovl1_func_800B3F5C"), std::string::npos);
    EXPECT_EQ(err.find("[aesk]"), err.rfind("[aesk]")) << "one line";
    EXPECT_EQ(read_u32(past), 0x5A5A5A5Au);
    const std::uint32_t e0 = run(func_800799B0, {M::label_group, 0});
    EXPECT_EQ(read_u16(e0 + E::glyph_count), M::merged_room);
    // Eight whole labels, then the first eight glyphs of the ninth.
    const std::uint32_t e8 = run(func_800799B0, {M::label_group, 8});
    ASSERT_EQ(read_u16(e8 + E::glyph_count), 31u);
    // Eight labels of 31 are 248 glyphs, which leaves 256 - 248 = 8 places, filled from the ninth
    // label. Its own element still holds all 31.
    for (std::uint32_t g = 0; g < 8; ++g)
        EXPECT_EQ(read_u16(M::glyph_codes + 2 * (8 * 31 + g)), read_u16(read_u32(e8 + E::handles) + 2 * g)) << g;
}

// A NaN visibility fades and links nothing; the labels take the
// conversion rule's byte for a NaN, 0.
TEST_F(MarkerMapTest, ANaNVisibilityLinksNothing) {
    const std::uint32_t block = build();
    const std::vector<std::uint8_t> before = read_bytes(block, M::block_size);
    CallRecorder recorder(rdram, ctx);
    recorder.trace(true);
    run(ovl1_func_800B42F4, {view, block, 0x7FC00000u});
    recorder.trace(false);
    EXPECT_EQ(read_bytes(block, M::block_size), before);
    EXPECT_EQ(read_u32(view), 0u);
    const auto opacity = recorder.named({"func_800779E4"});
    ASSERT_EQ(opacity.size(), 1u);
    EXPECT_EQ(opacity[0].a[2], 0u);
}

// The fixture keeps the marker tables and adds ref(name), which supplies the expected byte for a
// case from the reference program.
class MarkerAlphaReference : public aesk_testing::MipsReferenceTest<MarkerMapTest> {
protected:
    MarkerAlphaReference() : MipsReferenceTest(QEMU_MIPS, ALPHA_REFERENCE_ELF, "the main menu's alphas") {}
};

// The merged labels' opacity, visibility x the image's multiplier, past 2^31
// included; the markers themselves stay hidden.
TEST_F(MarkerAlphaReference, TheLabelOpacityIsTheCompilersByte) {
    const std::uint32_t block = build();
    // With this threshold so high the marker path is skipped, and the label opacity is the single
    // result under test.
    write_float(M::shown_from, 1e30f);
    for (int c = 0; c < ALPHA_CASE_COUNT; ++c) {
        SCOPED_TRACE(c);
        // The cases are bit patterns of floats and are written as words, so no conversion can
        // alter them.
        write_u32(M::label_alpha, alpha_cases[c][0]);
        CallRecorder recorder(rdram, ctx);
        recorder.trace(true);
        run(ovl1_func_800B42F4, {view, block, alpha_cases[c][1]});
        recorder.trace(false);
        const auto opacity = recorder.named({"func_800779E4"});
        ASSERT_EQ(opacity.size(), 1u);
        EXPECT_EQ(opacity[0].a[2], ref("alpha" + std::to_string(c)));
    }
}

// The line and square alphas of a fading frame, the game's ease of the
// visibility, past 2^31 included.
TEST_F(MarkerAlphaReference, TheFadingAlphasAreTheCompilersBytes) {
    const std::uint32_t block = build();
    main_menu_test::plant_ease_curve(rdram);
    // The three thresholds go together: fading starts at 0 and, like linking, would change at 2.
    // The cases therefore run through the fade without any node being linked, which the last check
    // confirms.
    write_float(M::shown_from, 0.0f);
    write_float(M::faded_at, 2.0f);  // every case fades
    write_float(M::linked_from, 2.0f);
    for (int c = 0; c < MARKER_CASE_COUNT; ++c) {
        SCOPED_TRACE(c);
        write_u32(M::line_alpha, marker_cases[c][1]);
        write_u32(M::line_alpha_scale, marker_cases[c][2]);
        write_u32(M::square_alpha, marker_cases[c][3]);
        write_u32(M::square_alpha_scale, marker_cases[c][4]);
        run(ovl1_func_800B42F4, {view, block, marker_cases[c][0]});
        for (std::uint32_t i = 0; i < M::count; ++i)
            for (std::uint32_t v = 0; v < 4; ++v) {
                // This is the alpha of corner v of the square; adding quad_size reaches the same
                // corner of the line.
                const std::uint32_t colours = M::at(block, i) + M::quads + M::quad_colours + 4 * v + 3;
                ASSERT_EQ(read_u8(colours), ref("marker_square" + std::to_string(c))) << "marker " << i;
                ASSERT_EQ(read_u8(colours + M::quad_size), ref("marker_line" + std::to_string(c))) << "marker " << i;
            }
    }
    EXPECT_EQ(read_u32(view), 0u);
}

}  // namespace
