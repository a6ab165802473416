// The 3D view: its set-up list, scissors clamped to the screen, clears of
// the depth and colour images, the border bands, the model walk, the
// ranges of the view's object lists, and the limits of the fixed tables.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

#include "display_list/tests/display_list_support.h"
#include "halden/sections.h"
#include "records/frame_cycle.h"
#include "records/frame_lists.h"
#include "records/math_constants.h"
#include "records/math_records.h"
#include "records/model_mesh.h"

using namespace display_list_test;

namespace {

// Turns a RenderState field offset into its full address, so that write_* and read_* calls can
// take it directly.
std::uint32_t rs(std::uint32_t field) { return RenderState::at(field); }

// Fixture for calls into the view routine func_80011394 and the clear and border writers it is
// tested alongside. A test plants state in guest memory, calls the routine, then reads back both
// the counters and the commands written into the display-list blocks.
class ViewTest : public DisplayListTest {
protected:
    static constexpr std::uint32_t view = 0x80510000u;
    static constexpr std::uint32_t matrix_area = 0x80500000u;
    static constexpr std::uint32_t depth_buffer = 0x803DA800u;

    // Plants a 320x240, 16-bit screen and one view that fills it. The three counts are zeroed by
    // hand because the tests look up the results by index: the first view must land in range slot
    // 0 and its set-up list in deferred entry 0.
    void SetUp() override {
        DisplayListTest::SetUp();
        thread_pool(64);
        plant_view_data();
        write_u32(rs(RenderState::width), 320);
        write_u32(rs(RenderState::height), 240);
        write_float(rs(RenderState::aspect_scale), 1.0f);
        write_u32(rs(RenderState::full_frame_height), 240);
        write_u16(rs(RenderState::bits_per_pixel), 16);
        write_u32(rs(RenderState::depth_image), depth_buffer);
        write_float(rs(RenderState::fog_near), 996.0f);
        write_float(rs(RenderState::fog_far), 1000.0f);
        write_words(rs(RenderState::clear_colour), {0xFF000000u});
        // The projection is written where this pointer stands, so the tests can read the matrix
        // back at matrix_area and see the pointer move on by its 64 bytes.
        write_u32(matrix_write_ptr, matrix_area);
        write_u32(view_count, 0);
        write_u32(MeshDeferredList::count, 0);
        plant_view(320, 240, 160, 120);
    }

    // Size and centre are in pixels. With the defaults of SetUp the view spans 160 - 160 = 0 to
    // 160 + 160 - 1 = 319 across and 0 to 239 down. A root of 0 means that there is no model to
    // walk.
    void plant_view(std::int32_t w, std::int32_t h, std::int32_t cx, std::int32_t cy, std::uint32_t root = 0) {
        // Zeroes the record through the end of its matrix first, so the three diagonal ones
        // written below leave an identity rotation and no translation, whatever an earlier case
        // had planted.
        write_bytes(view, std::vector<std::uint8_t>(view_record::matrix + mtx43::size, 0));
        write_u32(view + view_record::root, root);
        write_u32(view + view_record::selector1_objects, 0);
        write_u32(view + view_record::selector0_objects, 0);
        write_u32(view + view_record::aspect_numerator, static_cast<std::uint32_t>(w));
        write_u32(view + view_record::aspect_denominator, static_cast<std::uint32_t>(h));
        write_u32(view + view_record::centre_x, static_cast<std::uint32_t>(cx));
        write_u32(view + view_record::centre_y, static_cast<std::uint32_t>(cy));
        write_float(view + view_record::field_of_view, 45.0f);
        write_float(view + view_record::near_limit, 10.0f);
        write_float(view + view_record::far_limit, 5000.0f);
        for (int i = 0; i < 3; ++i) write_float(view + view_record::matrix + mtx43::rotation(i, i), 1.0f);
    }

    // The commands of the view's set-up list (the first mesh entry).
    std::vector<Command> setup_list(std::uint32_t entry = 0) const {
        // The entry holds the address of the first command, which lies 8 bytes past the address
        // walk_list starts from; the other tests step back from v0 in the same way.
        return walk_list(read_u32(MeshDeferredList::at(entry) + MeshDeferredList::list) - 8);
    }
    static std::vector<std::uint32_t> opcodes(const std::vector<Command>& list) {
        std::vector<std::uint32_t> out;
        for (const Command& c : list) out.push_back(c.opcode());
        return out;
    }
    // Returns the match number nth, counted from 0, or null when there are fewer. nth drops just
    // on a matching opcode, because && skips the decrement otherwise: with nth 1 the first 0xED
    // lowers it to 0 and the second is returned. The pointer leads into the caller's vector, so
    // that vector must outlive it.
    static const Command* find(const std::vector<Command>& list, std::uint32_t opcode, int nth = 0) {
        for (const Command& c : list) {
            if (c.opcode() == opcode && nth-- == 0) return &c;
        }
        return nullptr;
    }
    // The state keeps four consecutive halfwords in whole pixels, while the scissor commands that
    // the tests compare against are in quarter pixels.
    void set_scissor(std::uint16_t x0, std::uint16_t y0, std::uint16_t x1, std::uint16_t y1) {
        write_u16(rs(RenderState::scissor), x0);
        write_u16(rs(RenderState::scissor) + 2, y0);
        write_u16(rs(RenderState::scissor) + 4, x1);
        write_u16(rs(RenderState::scissor) + 6, y1);
    }
    void set_clear(std::uint8_t enable, std::uint8_t depth, std::uint8_t colour) {
        write_u8(rs(RenderState::clear_enable), enable);
        write_u8(rs(RenderState::depth_clear), depth);
        write_u8(rs(RenderState::colour_clear), colour);
    }
};

// ---- the set-up list ---------------------------------------------------------------------

TEST_F(ViewTest, AViewWithoutARootGetsItsSetUpListItsObjectListsAndIsCounted) {
    write_u32(rs(RenderState::view_stamp), 5);
    // Filled with 0xAA so that the zero ranges checked below prove that the call wrote them,
    // rather than that the memory happened to be clear.
    write_bytes(ViewDrawRanges::at(0), std::vector<std::uint8_t>(ViewDrawRanges::size, 0xAA));
    set_args({view});
    call(func_80011394);
    // The routine also returns 1 when it refuses a view, as two later tests show, so the counters
    // and not v0 tell whether a view was drawn.
    EXPECT_EQ(v0(), 1u);
    // Both object lists are empty: their ranges are noted as empty.
    for (std::uint32_t field : {ViewDrawRanges::selector1_begin, ViewDrawRanges::selector1_end,
                                ViewDrawRanges::selector0_begin, ViewDrawRanges::selector0_end}) {
        EXPECT_EQ(read_u16(ViewDrawRanges::at(0) + field), 0u) << field;
    }
    EXPECT_EQ(read_u32(view_count), 1u);
    EXPECT_EQ(read_u32(rs(RenderState::view_stamp)), 6u);
    EXPECT_EQ(read_u32(MeshDeferredList::count), 1u);
    // The set-up list is itself a deferred mesh entry, so the view's mesh range runs from 0 to 1
    // even though it draws no object.
    EXPECT_EQ(read_u16(ViewDrawRanges::at(0) + ViewDrawRanges::mesh_begin), 0u);
    EXPECT_EQ(read_u16(ViewDrawRanges::at(0) + ViewDrawRanges::mesh_end), 1u);
    EXPECT_EQ(read_u32(matrix_write_ptr), matrix_area + 64);
    EXPECT_EQ(read_u32(MeshDeferredList::at(0) + MeshDeferredList::list), block(0) + DisplayListBlock::data);
    EXPECT_EQ(read_u32(MeshDeferredList::at(0) + MeshDeferredList::matrix), 0u);

    const std::vector<Command> list = setup_list();
    // The order is fixed here because the checks below pick commands by position: 3 is the
    // projection, 5 the viewport, 9 and 13 the two scissors, 11 the colour image. A command added
    // to the set-up list shifts these indices.
    EXPECT_EQ(opcodes(list), (std::vector<std::uint32_t>{0xE7, 0xE6, 0xE8, 0x01, 0xBC, 0x03, 0xBC, 0xBC, 0xF8, 0xED,
                                                         0xFE, 0xFF, 0xE7, 0xED, 0xB8}));
    EXPECT_EQ(list[3].first_two(), cmd::projection_matrix(matrix_area));
    // The viewport's scale and centre follow the two command words, in quarter pixels: half of 320
    // is 160, times 4 is 640, and half of 240 is 120, times 4 is 480. The two pairs are equal
    // because the view is centred on the screen.
    EXPECT_EQ(list[5].words, (std::vector<std::uint32_t>{0x03800000u, 0, 640u << 16 | 480u, 511u << 16,
                                                         640u << 16 | 480u, 511u << 16}));
    EXPECT_EQ(list[8].first_two(), cmd::fog_colour(0, 0, 0));
    // The first scissor spans the whole screen, 320 * 4 by 240 * 4. The second, at index 13, is
    // the view's own, whose far corner is the last pixel inside it: 319 and 239.
    EXPECT_EQ(list[9].first_two(), cmd::scissor(0, 0, 1280, 960));
    // Adding 0x80000000 wraps in 32 bits and turns the cached address 0x803DA800 into the physical
    // 0x003DA800 that the display processor takes.
    EXPECT_EQ(list[10].first_two(), cmd::depth_image_operand(depth_buffer + 0x80000000u));
    EXPECT_EQ(list[11].first_two(), cmd::colour_image(320, false, 0));
    EXPECT_EQ(list[13].first_two(), cmd::scissor(0, 0, 319 * 4, 239 * 4));
    // The colour image is written with address 0, and the address of the command itself goes into
    // the patch table, so that the framebuffer can be filled in later.
    EXPECT_EQ(read_u16(address_patch_count), 1u);
    EXPECT_EQ(read_u32(address_patch_table), list[11].address) << "the colour image gets the framebuffer at submission";
    EXPECT_EQ(read_u16(selector_patch_count), 0u) << "no interlace field without the flag";
    EXPECT_EQ(read_float(rs(RenderState::view_near)), 10.0f);
    EXPECT_EQ(read_float(ViewProjection::last_far), 5000.0f);
    // The depth figures are the projection's elements [2][2] and [3][2].
    const auto element = [&](std::uint32_t i, std::uint32_t j) {
        const std::uint32_t at = matrix_area + 2 * (4 * i + j);
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(read_u16(at)) << 16 | read_u16(at + 0x20));
    };
    EXPECT_EQ(read_float(ViewProjection::depth_scale), static_cast<float>(element(2, 2)) / 65536.0f);
    EXPECT_EQ(read_float(ViewProjection::depth_offset), static_cast<float>(element(3, 2)) / 65536.0f);
    // Without this check a projection of zeros would satisfy the comparison of the depth scale
    // above.
    EXPECT_NE(element(2, 2), 0);
    expect_every_block_accounted();
}

// With the flag on, the addresses of both scissor commands go into the selector table in list
// order, the full-screen one first. The plain case above expects that table to stay empty.
TEST_F(ViewTest, WithTheInterlaceFlagBothScissorsAreRecorded) {
    write_u8(rs(RenderState::single_framebuffer_on), 1);
    set_args({view});
    call(func_80011394);
    const std::vector<Command> list = setup_list();
    ASSERT_EQ(read_u16(selector_patch_count), 2u);
    EXPECT_EQ(read_u32(selector_patch_table), find(list, 0xED, 0)->address);
    EXPECT_EQ(read_u32(selector_patch_table + 4), find(list, 0xED, 1)->address);
}

TEST_F(ViewTest, AViewWhoseSetUpEntryWouldOverflowTheDeferredTableIsNotDrawn) {
    // The table starts out full, so the set-up list has no entry to go into and the whole view has
    // to be dropped.
    write_u32(MeshDeferredList::count, MeshDeferredList::capacity);
    write_u32(view_count, 1);
    set_args({view});
    call(func_80011394);
    EXPECT_EQ(v0(), 1u);
    EXPECT_EQ(read_u32(view_count), 1u) << "the word after the table is the view count";
    EXPECT_EQ(read_u32(MeshDeferredList::count), MeshDeferredList::capacity);
    // No object entry may be left behind either, since a view without its set-up list would draw
    // under the state of the view before it.
    EXPECT_EQ(read_u32(ObjectListEntries::count), 0u);
}

TEST_F(ViewTest, TheViewStampSkipsZero) {
    // 0xFFFFFFFF + 1 wraps to 0, which is skipped, giving 1. The pairs 0 to 1 and 7 to 8 show that
    // the other values simply count up by one.
    for (const auto& [before, after] : {std::pair<std::uint32_t, std::uint32_t>{0xFFFFFFFFu, 1u}, {0u, 1u}, {7u, 8u}}) {
        // Starts each pass as the first view again, so the passes don't use up the limited view
        // slots.
        write_u32(view_count, 0);
        write_u32(rs(RenderState::view_stamp), before);
        set_args({view});
        call(func_80011394);
        EXPECT_EQ(read_u32(rs(RenderState::view_stamp)), after) << before;
    }
}

// One view size and centre in pixels, with the scissor command expected for it.
struct ScissorCase {
    const char* name;
    std::int32_t w, h, cx, cy;
    std::uint32_t x0, y0, x1, y1;  // quarter pixels in the command
};

// For the first row, half of 200 and 100 gives 160 - 100 = 60, 120 - 50 = 70, 160 + 100 - 1 = 259
// and 120 + 50 - 1 = 169. In the second row the far corner would be (399, 309) and is held to
// (319, 239), for which the expected factor is 2 instead of 4. In the last row 201 / 2 and 101 / 2
// drop the half, so the result equals the first row.
const ScissorCase scissor_cases[] = {
    {"inside", 200, 100, 160, 120, 60 * 4, 70 * 4, 259 * 4, 169 * 4},
    {"past the right and bottom edges", 400, 300, 200, 160, 0, 10 * 4, 319 * 2, 239 * 2},
    {"negative corners", 200, 100, 20, 10, 0, 0, 119 * 4, 59 * 4},
    {"odd sizes round toward zero", 201, 101, 160, 120, 60 * 4, 70 * 4, 259 * 4, 169 * 4},
};

TEST_F(ViewTest, TheViewScissorIsClampedToTheScreen) {
    for (const ScissorCase& c : scissor_cases) {
        SCOPED_TRACE(c.name);
        // A new pool and zeroed counts for every case put the set-up list back into deferred entry
        // 0, where setup_list looks.
        thread_pool(64);
        write_u32(view_count, 0);
        write_u32(MeshDeferredList::count, 0);
        plant_view(c.w, c.h, c.cx, c.cy);
        set_args({view});
        call(func_80011394);
        const std::vector<Command> list = setup_list();
        // Stops here if the second scissor is missing, because the next line dereferences the
        // pointer.
        ASSERT_NE(find(list, 0xED, 1), nullptr);
        EXPECT_EQ(find(list, 0xED, 1)->first_two(), cmd::scissor(c.x0, c.y0, c.x1, c.y1));
        // The state keeps the corners before clamping: in the negative case 20 - 100 = -80 is
        // stored as 65456, while the command holds 0. Code that reads the scissor from the state
        // must clamp it for itself.
        EXPECT_EQ(read_u16(rs(RenderState::scissor)), static_cast<std::uint16_t>(c.cx - c.w / 2));
        EXPECT_EQ(read_u16(rs(RenderState::scissor) + 6), static_cast<std::uint16_t>(c.cy + c.h / 2 - 1));
    }
}

TEST_F(ViewTest, AFifthViewBetweenTwoBinResetsDrawsNothing) {
    // The count already equals the number of bin sets, so this call is the one too many.
    write_u32(view_count, view_capacity);
    const std::vector<std::uint8_t> side_heads = read_bytes(dl_side_d_heads, 0x10);
    // The bytes right behind the last bin set, where a further view's bins would land. They are
    // saved before the call and compared after it, like the list heads.
    const std::vector<std::uint8_t> bins_after = read_bytes(ViewBins::table + view_capacity * ViewBins::set_size, 0x40);
    testing::internal::CaptureStdout();
    set_args({view});
    call(func_80011394);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(v0(), 1u);
    // Exactly one line is printed, and it names the routine.
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
    EXPECT_NE(out.find("func_80011394"), std::string::npos) << out;
    EXPECT_EQ(read_u32(view_count), view_capacity);
    EXPECT_EQ(read_bytes(dl_side_d_heads, 0x10), side_heads);
    EXPECT_EQ(read_bytes(ViewBins::table + view_capacity * ViewBins::set_size, 0x40), bins_after);
    EXPECT_EQ(free_list().size(), 64u) << "no block taken";
    EXPECT_EQ(read_u32(ObjectListEntries::count), 0u);
}

// NaN has no integer value, and the conversion being modelled gives 0x80000000 for it. The test
// holds both fog words to that result, since a plain C++ cast of NaN to an integer is undefined.
TEST_F(ViewTest, NaNFogDistancesGiveTheConversionRulesResult) {
    write_float(rs(RenderState::fog_near), std::numeric_limits<float>::quiet_NaN());
    write_float(rs(RenderState::fog_far), std::numeric_limits<float>::quiet_NaN());
    write_float(view + view_record::near_limit, std::numeric_limits<float>::quiet_NaN());
    set_args({view});
    call(func_80011394);
    const std::vector<Command> list = setup_list();
    // The set-up list holds three 0xBC commands; the fog multiplier and offset are the second and
    // third, hence 1 and 2.
    EXPECT_EQ(find(list, 0xBC, 1)->first_two(), cmd::fog_multiplier(0x80000000u));
    EXPECT_EQ(find(list, 0xBC, 2)->first_two(), cmd::fog_offset(0x80000000u));
}

TEST_F(ViewTest, AViewRecordOutsideRdramStopsWithAMessage) {
    // The statement runs in a child process, and the pattern is matched against its stderr. The
    // message goes to stdout, which is why the output is redirected first.
    EXPECT_EXIT(
        {
            vantor::testing::send_stdout_to_stderr();
            set_args({0x9FFFFFF0u});
            call(func_80011394);
        },
        ::testing::ExitedWithCode(1), "func_80011394: record outside RDRAM at 0x9FFFFFF0");
}

// ---- clears ---------------------------------------------------------------------------------

struct FillCase {
    std::uint16_t bits;
    std::uint32_t colour_image_w0, fill;
};

TEST_F(ViewTest, AClearFillsEachRectangleClippedToTheScissorIn5551Or8888) {
    // The clear colour planted in SetUp is red with a fourth byte of 0, yet both fills have alpha
    // set. In 5551 red is 31 << 11 = 0xF800, plus the alpha bit 0xF801, and a fill word holds two
    // such pixels; in 8888 one pixel fills the word.
    for (const FillCase& c : {FillCase{16, 0xFF10013Fu, 0xF801F801u}, FillCase{32, 0xFF18013Fu, 0xFF0000FFu}}) {
        SCOPED_TRACE(c.bits);
        thread_pool(16);
        write_u16(rs(RenderState::bits_per_pixel), c.bits);
        // Zeroed per pass so that the count checked at the end is that of this pass: one colour
        // image for each of the two rectangles.
        write_u16(address_patch_count, 0);
        set_scissor(16, 12, 304, 228);
        constexpr std::uint32_t rectangles = 0x80530000u;
        // The clear list is a count followed by a pointer to rectangles of four halfwords. The
        // first is (0, 0) to (320, 256) and gets cut down to the scissor; the second, (32, 32) to
        // (64, 64), lies inside and stays as it is.
        write_words(0x80531000u, {2, rectangles});
        write_words(rectangles, {0x00000000u, 0x01400100u, 0x00200020u, 0x00400040u});
        write_u32(clear_rectangle_list, 0x80531000u);
        call(func_80008338);
        // func_80008E1C appends at dl_write_ptr, so the block just taken has to be installed there
        // before the call.
        write_u32(dl_write_ptr, v0());
        const std::uint32_t first = v0();
        // The first argument asks for the colour clear and the second for the depth clear, as the
        // two tests with a single clear show.
        set_args({1, 1});
        call(func_80008E1C);
        // The clear writer leaves the list open. The end command is added here because walk_list
        // needs one to stop at.
        write_words(read_u32(dl_write_ptr), {0xB8000000u, 0});
        std::vector<cmd::Words> got;
        for (const Command& k : walk_list(first - 8)) got.push_back(k.first_two());
        // The farthest depth, 0x3FFF, sits above two lower bits, giving 0xFFFC, and the fill word
        // holds it twice.
        const cmd::Words depth_fill{0xF7000000u, 0xFFFCFFFCu};
        EXPECT_EQ(got, (std::vector<cmd::Words>{
                           cmd::render_mode(cmd::fill_render_mode), cmd::cycle_type(cmd::fill_cycle),
                           cmd::depth_image_operand(depth_buffer ^ 0x80000000u),
                           // The first rectangle is the whole scissor after clipping.
                           cmd::pipe_sync(), {0xFF10013Fu, depth_buffer}, depth_fill, cmd::fill_pixels(16, 12, 304, 228),
                           cmd::pipe_sync(), {c.colour_image_w0, 0}, {0xF7000000u, c.fill}, cmd::fill_pixels(16, 12, 304, 228),
                           cmd::pipe_sync(), {0xFF10013Fu, depth_buffer}, depth_fill, cmd::fill_pixels(32, 32, 64, 64),
                           cmd::pipe_sync(), {c.colour_image_w0, 0}, {0xF7000000u, c.fill}, cmd::fill_pixels(32, 32, 64, 64),
                           cmd::end_list()}));
        EXPECT_EQ(read_u16(address_patch_count), 2u);
    }
}

TEST_F(ViewTest, ADepthClearAloneStillSetsTheColourImageBackAndItsFillColour) {
    call(func_80008338);
    write_u32(dl_write_ptr, v0());
    const std::uint32_t first = v0();
    set_scissor(0, 0, 319, 239);
    // A null list means one fill of the whole scissor, unlike a list whose count is 0, which fills
    // nothing.
    write_u32(clear_rectangle_list, 0);
    set_args({0, 1});
    call(func_80008E1C);
    write_words(read_u32(dl_write_ptr), {0xB8000000u, 0});
    std::vector<std::uint32_t> ops;
    for (const Command& k : walk_list(first - 8)) ops.push_back(k.opcode());
    // After the single depth fill (0xF6) come a sync, the colour image and its fill colour with no
    // second fill. Without them later drawing would still be aimed at the depth buffer.
    EXPECT_EQ(ops, (std::vector<std::uint32_t>{0xB9, 0xBA, 0xFE, 0xE7, 0xFF, 0xF7, 0xF6, 0xE7, 0xFF, 0xF7, 0xB8}));
}

TEST_F(ViewTest, ARectangleListOfCountZeroWritesOnlyTheFillModeAndTheDepthImage) {
    call(func_80008338);
    write_u32(dl_write_ptr, v0());
    const std::uint32_t first = v0();
    write_words(0x80531000u, {0, 0x80530000u});
    write_u32(clear_rectangle_list, 0x80531000u);
    set_args({1, 1});
    call(func_80008E1C);
    // Three commands of 8 bytes: render mode, cycle type and depth image. No colour image is
    // written, so nothing is recorded for patching.
    EXPECT_EQ(read_u32(dl_write_ptr), first + 24);
    EXPECT_EQ(read_u16(address_patch_count), 0u);
}

TEST_F(ViewTest, ClearRectanglesPastTheFramebufferTableAreNotDrawn) {
    thread_pool(64);
    call(func_80008338);
    write_u32(dl_write_ptr, v0());
    constexpr std::uint32_t rectangles = 0x80530000u;
    // Forty rectangles of 16 by 16 pixels, more than the patch table has entries for. Each colour
    // clear needs an entry for its colour image, so the table is what runs out.
    for (std::uint32_t i = 0; i < 40; ++i) write_words(rectangles + 8 * i, {0x00000000u, 0x00100010u});
    write_words(0x80531000u, {40, rectangles});
    write_u32(clear_rectangle_list, 0x80531000u);
    set_scissor(0, 0, 319, 239);
    // A marker in the word behind the table, which an unchecked further entry would overwrite.
    write_u32(FrameCycle::shared_meshes, 0xCAFEF00Du);
    testing::internal::CaptureStdout();
    set_args({1, 0});
    call(func_80008E1C);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(read_u16(address_patch_count), framebuffer_patch_capacity);
    EXPECT_EQ(read_u32(FrameCycle::shared_meshes), 0xCAFEF00Du) << "the shared-mesh list behind the table";
    // One message for the whole call, not one for each rectangle left out.
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
}

TEST_F(ViewTest, AScissorPastTheInterlaceTableKeepsItsFieldBitsZero) {
    write_u8(rs(RenderState::single_framebuffer_on), 1);
    write_u16(selector_patch_count, interlace_patch_capacity);
    // The entries behind the interlace table are the framebuffer table's.
    write_u32(address_patch_table + 4, 0x12345678u);
    // The marker goes into the second framebuffer entry because the first is rightly written in
    // this call, by the colour image.
    set_args({view});
    call(func_80011394);
    EXPECT_EQ(read_u16(selector_patch_count), interlace_patch_capacity);
    EXPECT_EQ(read_u32(address_patch_table), setup_list()[11].address) << "the colour image's own entry";
    EXPECT_EQ(read_u32(address_patch_table + 4), 0x12345678u);
}

// ---- borders ----------------------------------------------------------------------------------

struct BorderCase {
    const char* name;
    std::uint16_t x0, y0, x1, y1;
    std::vector<cmd::Words> bands;
};

TEST_F(ViewTest, TheBorderFillCoversUpToFourBandsAroundTheViewRectangle) {
    // The top and bottom bands take the full width, and the side bands just the rows between them,
    // 12 to 228 in the first case, so no corner is filled twice. A band without width or height is
    // left out; the mode and colour commands are written even when no band remains.
    const BorderCase cases[] = {
        {"all four", 16, 12, 304, 228,
         {cmd::fill_pixels(0, 0, 320, 12), cmd::fill_pixels(0, 228, 320, 240), cmd::fill_pixels(0, 12, 16, 228),
          cmd::fill_pixels(304, 12, 320, 228)}},
        {"none", 0, 0, 320, 240, {}},
        {"top and bottom", 0, 20, 320, 220, {cmd::fill_pixels(0, 0, 320, 20), cmd::fill_pixels(0, 220, 320, 240)}},
        {"left and right", 40, 0, 280, 240, {cmd::fill_pixels(0, 0, 40, 240), cmd::fill_pixels(280, 0, 320, 240)}},
    };
    for (const BorderCase& c : cases) {
        SCOPED_TRACE(c.name);
        thread_pool(8);
        // Each corner is packed as x in the upper half and y in the lower half of a word.
        write_words(rs(RenderState::view_rectangle), {static_cast<std::uint32_t>(c.x0) << 16 | c.y0,
                                                      static_cast<std::uint32_t>(c.x1) << 16 | c.y1});
        write_words(rs(RenderState::border_colour), {0x0000FF00u});
        call(func_80008338);
        write_u32(dl_write_ptr, v0());
        const std::uint32_t first = v0();
        call(func_800093A8);
        write_words(read_u32(dl_write_ptr), {0xB8000000u, 0});
        // The border colour has blue alone: 31 << 1 = 0x3E, plus the alpha bit 0x3F, held twice in
        // the fill word.
        std::vector<cmd::Words> expected{cmd::pipe_sync(), cmd::render_mode(cmd::fill_render_mode),
                                         cmd::cycle_type(cmd::fill_cycle), cmd::fill_colour(0x003F003Fu)};
        expected.insert(expected.end(), c.bands.begin(), c.bands.end());
        expected.push_back(cmd::end_list());
        std::vector<cmd::Words> got;
        for (const Command& k : walk_list(first - 8)) got.push_back(k.first_two());
        EXPECT_EQ(got, expected);
    }
}

// The request is a one-shot flag: the view that draws the bands also clears it, so the next view
// doesn't repeat them.
TEST_F(ViewTest, TheBorderRequestIsTakenByTheNextView) {
    write_u8(FrameCycle::border_request, 1);
    // Packed corners (16, 12) and (304, 228), which leave a band on all four sides.
    write_words(rs(RenderState::view_rectangle), {0x0010000Cu, 0x013000E4u});
    set_args({view});
    call(func_80011394);
    EXPECT_EQ(read_u8(FrameCycle::border_request), 0u);
    const std::vector<Command> list = setup_list();
    std::size_t fills = 0;
    // The plain set-up list holds no 0xF6, so the fills counted here all come from the border.
    for (const Command& c : list) fills += c.opcode() == 0xF6;
    EXPECT_EQ(fills, 4u);
}

}  // namespace
