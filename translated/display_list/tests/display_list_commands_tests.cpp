// The encoders of the microcode's commands against the words the format
// gives for the cases that matter, and lists the checker reads back.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <vector>

#include "display_list/display_list_writer.h"
#include "display_list/tests/display_list_support.h"

using namespace display_list_test;
namespace dl = translated::display_list;

namespace {

// Checks the command encoders in two ways: against literal words, and by writing lists into the
// emulated memory and walking them. A table holds each encoder's output beside the words expected
// of it, and a second test reads a command's size from its first word. The list tests share the
// display list fixture: they set up a pool of blocks with thread_pool, fill blocks through
// write_command or with raw words, then hand a start address to walk_list. The last test turns
// that walker and the block accounting on lists broken on purpose, so that a checker which accepts
// everything cannot pass.
struct EncoderCase {
    const char* name;
    std::vector<std::uint32_t> encoded;
    std::vector<std::uint32_t> expected;
};

// The overloads flatten the encoders' three return types into one vector type, so that commands of
// two, four and six words fit the same table. Comparing vectors also compares their lengths, so a
// command with a word too many or too few fails as well.
std::vector<std::uint32_t> words(cmd::Words w) { return {w.w0, w.w1}; }
std::vector<std::uint32_t> words(const cmd::Long2& w) { return {std::begin(w.words), std::end(w.words)}; }
std::vector<std::uint32_t> words(const cmd::Long3& w) { return {std::begin(w.words), std::end(w.words)}; }

// Vertices are 8 bytes and colours 4. Three vertices take 24 bytes, rounded up to 32, so the
// length field is 0x1F; with the count, 3 << 10 = 0xC00, the low half is 0x0C1F. Colour loads
// carry the length without a count. For the 200-wide texture, 199/128 is 1 and 0x8E00/65536.
// Several rows pin down limits: a block load stops at 2048 texels, a fog component of 0x156 keeps
// its low byte 0x56, and the depth image's address loses its top bit where the colour image's
// keeps it.
const EncoderCase encoder_cases[] = {
    // list structure
    {"link", words(cmd::link()), {0xB5000000, 0}},
    {"end", words(cmd::end_list()), {0xB8000000, 0}},
    {"call", words(cmd::call_list(0x80201230)), {0x06000000, 0x80201230}},
    {"jump", words(cmd::jump_list(0x80201230)), {0x07000000, 0x80201230}},
    // loads: bits 10-15 the count, bits 0-9 the length rounded up to 16, minus 1
    {"vertex load of 32", words(cmd::vertex_load(32, 0x80300008)), {0x040080FF, 0x80300008}},
    {"vertex load of 1", words(cmd::vertex_load(1, 0x80300008)), {0x0400040F, 0x80300008}},
    {"vertex load of 3", words(cmd::vertex_load(3, 0x80300008)), {0x04000C1F, 0x80300008}},
    {"colour load of 64", words(cmd::colour_load(64, 0x80300108)), {0x020000FF, 0x80300108}},
    {"colour load of 5", words(cmd::colour_load(5, 0x80300108)), {0x0200001F, 0x80300108}},
    {"model-view matrix", words(cmd::modelview_matrix(0x80250000)), {0x01020040, 0x80250000}},
    {"projection matrix", words(cmd::projection_matrix(0x80250040)), {0x01030040, 0x80250040}},
    // texture size: (w-1)/128 and (h-1)/128 as 16.16, integers twice then fractions twice
    {"texture size 32x32", words(cmd::texture_size(32, 32)), {0x03820000, 0, 0, 0, 0x3E003E00, 0x3E003E00}},
    {"texture size 200x100", words(cmd::texture_size(200, 100)),
     {0x03820000, 0, 0x00010000, 0x00010000, 0x8E00C600, 0x8E00C600}},
    {"viewport 320x240", words(cmd::viewport(640, 480, 640, 480)),
     {0x03800000, 0, 0x028001E0, 0x01FF0000, 0x028001E0, 0x01FF0000}},
    // terrain word 0: general and compact forms
    {"general terrain word 0", {cmd::terrain_patch_word0(0x12, 0xF7, 0x34, 0xFFFF)}, {0x05347112}},
    {"compact terrain word 0", {cmd::compact_terrain_word0(0x34, 0x0002)}, {0x05340200}},
    // primitives: slots times 5, the first (triangle) or fourth (quad) in the top byte
    {"triangle 1 2 3", words(cmd::triangle(1, 2, 3, 0x0C000408, false)), {0xBF000000, 0x05050A0F, 0x0C000408, 0}},
    {"textured triangle 31 0 7", words(cmd::triangle(31, 0, 7, 0, true)), {0xBF000002, 0x9B9B0023, 0, 0}},
    {"quad 0 1 2 3", words(cmd::quad(0, 1, 2, 3, cmd::colour_offsets(0, 4, 8, 12), false)),
     {0xB4000004, 0x0F00050A, 0x0C000408, 0}},
    {"textured quad", words(cmd::quad(4, 5, 6, 7, 0, true)), {0xB4000006, 0x2314191E, 0, 0}},
    {"sprite at slot 3 mode 5", {cmd::sprite_word0(3, 0xD)}, {0xBD000F05}},
    // modes
    {"clear geometry", words(cmd::clear_geometry_mode(0x2200)), {0xB6000000, 0x2200}},
    {"set geometry", words(cmd::set_geometry_mode(0x10000)), {0xB7000000, 0x10000}},
    {"merge render mode", words(cmd::merge_render_mode(0x00552078)), {0xBE000000, 0x00552078, 0xFFF7CF0F, 0}},
    {"texture off", words(cmd::texture_off()), {0xBB000000, 0}},
    {"texture on, 3 levels", words(cmd::texture_on(3)), {0xBB001001, 0}},
    {"perspective normalisation", words(cmd::perspective_normalisation(0x1234)), {0xBC00000E, 0x1234}},
    {"fog multiplier", words(cmd::fog_multiplier(0xFFFFFF00)), {0xBC000008, 0xFFFFFF00}},
    {"fog offset", words(cmd::fog_offset(0x100)), {0xBC00000A, 0x100}},
    {"render mode", words(cmd::render_mode(cmd::fill_render_mode)), {0xB900031D, 0x0F0A4000}},
    {"alpha compare", words(cmd::alpha_compare(1)), {0xB9000002, 1}},
    {"depth source", words(cmd::depth_source(4)), {0xB9000201, 4}},
    {"cycle type", words(cmd::cycle_type(cmd::fill_cycle)), {0xBA001402, 0x00300000}},
    {"texture filter", words(cmd::texture_filter(0)), {0xBA000C02, 0}},
    {"texture perspective", words(cmd::texture_perspective(0)), {0xBA001301, 0}},
    {"texture palette mode", words(cmd::texture_palette_mode(0x8000)), {0xBA000E02, 0x8000}},
    {"texture level of detail", words(cmd::texture_level_of_detail(0x10000)), {0xBA001001, 0x10000}},
    // rasteriser commands
    {"texture rectangle", words(cmd::texture_rectangle(4, 8, 1280, 960, 1, 0x20, 0xFFE0, 0x400, 0x400)),
     {0xE45003C0, 0x01004008, 0x0020FFE0, 0x04000400}},
    {"load sync", words(cmd::load_sync()), {0xE6000000, 0}},
    {"pipe sync", words(cmd::pipe_sync()), {0xE7000000, 0}},
    {"tile sync", words(cmd::tile_sync()), {0xE8000000, 0}},
    {"full sync", words(cmd::full_sync()), {0xE9000000, 0}},
    {"scissor", words(cmd::scissor(0, 0, 1280, 960)), {0xED000000, 0x005003C0}},
    {"primitive depth", words(cmd::primitive_depth(0x7FFF)), {0xEE000000, 0x7FFF0000}},
    {"load palette of 256", words(cmd::load_palette(256)), {0xF0000000, 0x073FC000}},
    {"load palette of 16", words(cmd::load_palette(16)), {0xF0000000, 0x0703C000}},
    {"tile size", words(cmd::tile_size(0, 124, 124)), {0xF2000000, 0x0007C07C}},
    {"load block of 2048", words(cmd::load_block(2048)), {0xF3000000, 0x077FF000}},
    {"load block of 5000 is capped", words(cmd::load_block(5000)), {0xF3000000, 0x077FF000}},
    {"set tile", words(cmd::set_tile(2, 1, 4, 0x100, 0x00090200)), {0xF5480900, 0x00090200}},
    {"fill rectangle", words(cmd::fill_rectangle(0, 0, 1276, 956)), {0xF64FC3BC, 0}},
    {"fill colour", words(cmd::fill_colour(0x00010001)), {0xF7000000, 0x00010001}},
    {"fog colour", words(cmd::fog_colour(0x12, 0x34, 0x156)), {0xF8000000, 0x123456FF}},
    {"blend colour", words(cmd::blend_colour(0)), {0xF9000000, 0}},
    {"primitive colour", words(cmd::primitive_colour(0xFF8040C0)), {0xFA008000, 0xFF8040C0}},
    {"shade combine", words(cmd::combine(cmd::shade_combine)), {0xFCFFFFFF, 0xFFFE793C}},
    {"texture image", words(cmd::texture_image(2, 1, 0x80300000)), {0xFD480000, 0x80300000}},
    {"depth image", words(cmd::depth_image(0x80380000)), {0xFE000000, 0x00380000}},
    {"colour image 320, 16-bit", words(cmd::colour_image(320, false, 0x80390000)), {0xFF10013F, 0x80390000}},
    {"colour image 640, 32-bit", words(cmd::colour_image(640, true, 0x80390000)), {0xFF18027F, 0x80390000}},
};

// EXPECT lets the loop run on after a mismatch, so one run names every wrong encoder.
TEST(DisplayListCommands, EncodersGiveTheFormatsWords) {
    for (const EncoderCase& c : encoder_cases) EXPECT_EQ(c.encoded, c.expected) << c.name;
}

TEST(DisplayListCommands, SizesFollowTheOpcode) {
    struct Case {
        std::uint32_t w0;
        // In bytes, counting the first word and all that follow it.
        std::uint32_t size;
    };
    // The top byte alone does not settle the size: for triangles (0xBF) and quads (0xB4), bit 1 of
    // the first word marks a textured command and doubles it from 16 bytes to 32. The other rows
    // need that byte to give one size whatever the low bits hold, as with the two 0x03 commands of
    // 24 bytes.
    const Case cases[] = {{0xBF000000, 16}, {0xBF000002, 32}, {0xB4000004, 16}, {0xB4000006, 32}, {0x03800000, 24},
                          {0x03820000, 24}, {0x05000200, 40}, {0xBD000F05, 24}, {0xBE000000, 16}, {0xE4000000, 16},
                          {0xE7000000, 8},  {0x04000C1F, 8},  {0xB5000000, 8},  {0xF5480900, 8}};
    for (const Case& c : cases) EXPECT_EQ(cmd::command_size(c.w0), c.size) << std::hex << c.w0;
}

// Adds nothing to the shared fixture; it gives the list tests here a suite name of their own.
class CommandListsTest : public DisplayListTest {};

// A list written after others in a block is named by its first command - 8:
// an address inside the block, not a block's.
TEST_F(CommandListsTest, CallOfAListStartingMidBlockCarriesTheFirstCommandLessEight) {
    thread_pool(4);
    call(func_80008338);
    // The call returns the new chain's write position in v0, here block 0 + 8. Each write_command
    // returns the next position, which has to be carried forward because a write may move on to
    // another block.
    mips::gpr wp = ctx.r[mips::v0];
    for (int i = 0; i < 5; ++i) wp = dl::write_command(rdram, &ctx, "test", wp, cmd::pipe_sync());
    // Five 8-byte commands from offset 8 put this at block 0 + 0x30, so its reference is block 0 +
    // 0x28.
    const std::uint32_t first = mips::lo32(wp);
    // A different sync from the five before it, so a walk that starts too early shows up in the
    // opcode as well as in the count.
    wp = dl::write_command(rdram, &ctx, "test", wp, cmd::tile_sync());
    wp = dl::write_command(rdram, &ctx, "test", wp, cmd::end_list());
    // The calling list in a second chain's block.
    const std::uint32_t caller = mips::lo32(wp);
    // wp runs straight on, so the calling list sits directly behind the called list's end command.
    wp = dl::write_command(rdram, &ctx, "test", wp, cmd::call_list(cmd::list_reference(first)));
    wp = dl::write_command(rdram, &ctx, "test", wp, cmd::end_list());
    EXPECT_EQ(cmd::list_reference(first), block(0) + 5 * 8);
    const std::vector<Command> called = walk_list(cmd::list_reference(first));
    // Two commands mean that the walk began at the tile sync, not among the pipe syncs, and
    // stopped at the end command before reaching the caller. The assertion also guards the
    // indexing below.
    ASSERT_EQ(called.size(), 2u);
    EXPECT_EQ(called[0].first_two(), cmd::tile_sync());
    const std::vector<Command> calling = walk_list(cmd::list_reference(caller));
    // The walk reports a call as a single command and does not splice in the called list, hence
    // the call and the end only.
    ASSERT_EQ(calling.size(), 2u);
    EXPECT_EQ(calling[0].first_two(), cmd::call_list(block(0) + 40));
}

// The checker itself: each fault it exists for, planted by hand.
TEST_F(CommandListsTest, CheckerFailsOnEachFault) {
    struct Case {
        const char* name;
        // Each pair is a byte offset into block 0 and the words laid down from there, over a list
        // that was sound until then.
        std::vector<std::pair<std::uint32_t, std::vector<std::uint32_t>>> plant;  // block-relative words
    };
    // The 16-byte command planted at 0xF8 covers 0xF8 to 0x107 and so runs over the link slot at
    // 0x100. The stray call is followed by an end command, which keeps the rest of that walk
    // short.
    const Case cases[] = {
        {"a link before the last slot where an 8-byte command fits", {{0x08, {0xB5000000, 0}}}},
        {"a 16-byte command across the link slot", {{0x08, {0xE7000000, 0}}, {0xF8, {0xBE000000, 0, 0, 0}}}},
        {"a call outside RDRAM", {{0x08, {0x06000000, 0x00001000}}, {0x10, {0xB8000000, 0}}}},
        {"an ordinary command in the link slot", {{0x100, {0xE7000000, 0}}}},
    };
    // The pool and both blocks are rebuilt for each case, so one plant cannot cause the next
    // case's failure.
    for (const Case& c : cases) {
        thread_pool(2);
        // Fills all 32 slots, 0x08 to 0x100, with pipe syncs. The link written below then replaces
        // the last one, so the plants must come after both.
        for (std::uint32_t slot = 0x08; slot <= 0x100; slot += 8) write_words(block(0) + slot, {0xE7000000, 0});
        write_words(block(1) + 0x08, {0xB8000000, 0});
        write_words(block(0) + 0x100, {0xB5000000, 0});
        // The link command carries no address; the block that follows is named in this header
        // field.
        write_u32(block(0) + DisplayListBlock::next, block(1));
        for (const auto& [offset, ws] : c.plant) {
            for (std::size_t i = 0; i < ws.size(); ++i) write_u32(block(0) + offset + 4 * static_cast<std::uint32_t>(i), ws[i]);
        }
        ::testing::TestPartResultArray failures;
        {
            ::testing::ScopedFakeTestPartResultReporter reporter(::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD,
                                                                 &failures);
            // While the reporter is in scope, failures raised by the walk go into the array
            // instead of failing this test. The scope must close before the check below, or that
            // check's own failure would be swallowed too.
            walk_list(block(0));
        }
        // At least one, since a single fault may trip several of the walker's checks.
        EXPECT_GE(failures.size(), 1) << c.name;
    }
    // And a block in two places, and one in none.
    thread_pool(3);
    // The three free blocks are chained, so naming the first as a main head makes all three
    // reachable from both lists.
    write_u32(dl_main_heads, block(0));  // also still the free list's head
    ::testing::TestPartResultArray failures;
    {
        ::testing::ScopedFakeTestPartResultReporter reporter(::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD,
                                                             &failures);
        expect_every_block_accounted();
        // Emptying the main head ends the double membership; moving the free list's head to block
        // 1 then leaves block 0 in no list.
        write_u32(dl_main_heads, 0);
        write_u32(free_blocks, block(1));
        // Block 1 is now the head, so it must have no predecessor; otherwise a second fault could
        // blur the count.
        write_u32(block(1) + DisplayListBlock::previous, 0);
        expect_every_block_accounted();
    }
    // The array gathers both passes: 3 + 1 = 4. The exact count also rules out extra reports about
    // blocks that are in order.
    ASSERT_EQ(failures.size(), 4) << "three blocks in two places, then block 0 in none";
}

}  // namespace
