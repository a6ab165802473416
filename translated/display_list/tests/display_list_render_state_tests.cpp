// The render state's setters and the two render-mode writers.
#include <gtest/gtest.h>

#include <bit>
#include <vector>

#include "display_list/tests/display_list_support.h"
#include "halden/sections.h"

using namespace display_list_test;

namespace {

// Calls the translated routines that fill the render state and checks v0 and the RDRAM they
// change. SetUp plants the image data first, because the fog, blend-word and render-mode
// expectations are read from the same planted memory that the routines use. The two render-mode
// writers also need a threaded block pool and a write pointer from func_80008338. Their output is
// closed with an end command and walked as a display list.
class RenderStateTest : public DisplayListTest {
protected:
    void SetUp() override {
        DisplayListTest::SetUp();
        plant_game_data();
    }

    static constexpr std::uint32_t rs(std::uint32_t field) { return RenderState::at(field); }
};

TEST_F(RenderStateTest, FogFarIsNearPlusTheImageConstantOverDensity) {
    for (float density : {0.5f, 3.0f, 1e-3f, 7.25f}) {
        const float near_distance = 12.5f;
        // Each colour argument has bits above its low byte, so 0x1AB has to arrive as 0xAB. The
        // near distance travels as raw float bits, and the density follows on the stack.
        set_args({0x1AB, 0x2CD, 0x3EF, std::bit_cast<std::uint32_t>(near_distance)});
        set_stack_arg(0, std::bit_cast<std::uint32_t>(density));
        call(func_80012930);
        EXPECT_EQ(v0(), 1u);
        EXPECT_EQ(read_bytes(rs(RenderState::fog_colour), 3), (std::vector<std::uint8_t>{0xAB, 0xCD, 0xEF}));
        EXPECT_EQ(read_float(rs(RenderState::fog_near)), near_distance);
        const float k = read_float(RenderStateData::fog_distance_scale);
        // Comparing bits demands the same single-precision rounding, which matters where the
        // quotient is inexact, as for density 3. With the planted scale of 500, density 0.5 gives
        // 12.5 + 1000 = 1012.5.
        EXPECT_EQ(std::bit_cast<std::uint32_t>(read_float(rs(RenderState::fog_far))),
                  std::bit_cast<std::uint32_t>(near_distance + k / density))
            << density;
    }
}

TEST_F(RenderStateTest, ByteSettersTakeTheLowByte) {
    struct Case {
        const char* name;
        GeneratedFunction* fn;
        std::uint32_t field;
        std::uint32_t bytes;
    };
    const Case cases[] = {
        {"fog colour", func_8001296C, RenderState::fog_colour, 3},
        {"clear colour", func_80012998, RenderState::clear_colour, 3},
        {"mesh mode", func_80012988, RenderState::mesh_mode, 1},
        {"clear enable", func_800129B4, RenderState::clear_enable, 1},
        {"depth clear", func_800129C4, RenderState::depth_clear, 1},
        {"colour clear", func_800129D4, RenderState::colour_clear, 1},
    };
    for (const Case& c : cases) {
        // Taken anew for each case because earlier cases leave their values behind. Comparing the
        // whole range afterwards also catches a setter that writes beside its own field.
        const std::vector<std::uint8_t> before = read_bytes(RenderState::address, 0xEC);
        set_args({0xFFFFFF11u, 0x122u, 0x7733u});
        call(c.fn);
        EXPECT_EQ(v0(), 1u) << c.name;
        std::vector<std::uint8_t> expected = before;
        const std::uint8_t values[3] = {0x11, 0x22, 0x33};
        // The field is a plain offset here, not an address from rs(), since the snapshot starts at
        // the render state's base. A one-byte setter expects 0x11 alone.
        for (std::uint32_t i = 0; i < c.bytes; ++i) expected[c.field + i] = values[i];
        EXPECT_EQ(read_bytes(RenderState::address, 0xEC), expected) << c.name;
    }
}

TEST_F(RenderStateTest, BorderOnResetsTheCountAlsoWhenAlreadyOn) {
    for (std::uint8_t already_on : {0, 1}) {
        write_u8(rs(RenderState::border_enable), already_on);
        // Planted as 2 in both passes, so the zero read later must come from the call.
        write_u8(rs(RenderState::borders_drawn), 2);
        set_args({0x101, 8, 16, 312});
        set_stack_arg(0, 232);
        set_stack_arg(1, 0x10);
        set_stack_arg(2, 0x20);
        set_stack_arg(3, 0x130);
        call(func_800129F4);
        EXPECT_EQ(v0(), 1u);
        EXPECT_EQ(read_u8(rs(RenderState::border_enable)), 1u);
        EXPECT_EQ(read_u8(rs(RenderState::borders_drawn)), 0u) << "already on: " << int(already_on);
        EXPECT_EQ(read_u8(rs(RenderState::border_mode)), 1u);
        EXPECT_EQ(read_u16(rs(RenderState::view_rectangle)), 8u);
        EXPECT_EQ(read_u16(rs(RenderState::view_rectangle + 2)), 16u);
        EXPECT_EQ(read_u16(rs(RenderState::view_rectangle + 4)), 312u);
        EXPECT_EQ(read_u16(rs(RenderState::view_rectangle + 6)), 232u);
        EXPECT_EQ(read_bytes(rs(RenderState::border_colour), 3), (std::vector<std::uint8_t>{0x10, 0x20, 0x30}));
    }
    call(func_80012A40);
    EXPECT_EQ(read_u8(rs(RenderState::border_enable)), 0u);
    EXPECT_EQ(read_u8(rs(RenderState::borders_drawn)), 0u);
}

TEST_F(RenderStateTest, BlendWordsComeFromTheImageTablesByTheLowByte) {
    // The low byte of 0x302 is 2, which selects the word at byte offset 2 * 4 = 8; 0xFF01 likewise
    // selects offset 4. The planted words differ, so a wrong index shows.
    set_args({0x302});
    call(func_80012A50);
    EXPECT_EQ(read_u32(rs(RenderState::blend_word_a)), read_u32(RenderStateData::blend_words_a + 8));
    set_args({0xFF01});
    call(func_80012A78);
    EXPECT_EQ(read_u32(rs(RenderState::blend_word_b)), read_u32(RenderStateData::blend_words_b + 4));
}

TEST_F(RenderStateTest, SmallSetters) {
    const std::uint32_t mesh = 0x80190000u;
    write_words(mesh + ModelMesh::state, {0xC0000000u, 77});
    set_args({mesh});
    call(func_80012900);
    EXPECT_EQ(read_u32(mesh + ModelMesh::state), 0u);
    EXPECT_EQ(read_u32(mesh + ModelMesh::frame_stamp), 0u);
    set_args({0x80250000u});
    call(func_800129E4);
    EXPECT_EQ(read_u32(clear_rectangle_list), 0x80250000u);
    // The entries carry block 0, so no display-list blocks hang from them. The pool word then
    // names the same area, and the reset has to thread its free list over entries that are still
    // linked into the two lists.
    plant_load_cache({{{3, 0}}, {{5, 0}, {0, 0}}});
    write_u32(load_cache_pool, entry_area);
    call(func_80012910);
    EXPECT_EQ(v0(), 1u);
    EXPECT_TRUE(cache_list(0).empty());
    EXPECT_TRUE(cache_list(1).empty());
    EXPECT_EQ(entries_from(read_u32(load_cache_free)).size(), 512u) << "the whole pool free again";
}

// ---- the render-mode writers -----------------------------------------------------------

struct ModeCase {
    const char* name;
    std::uint32_t f;        // mesh flags
    std::uint32_t g;        // mode bits
    std::uint8_t mesh_mode;  // RS +0x60
    std::uint8_t variant;    // RS +0x29
    std::uint8_t render;     // RS +0xD0
    std::uint8_t alpha;      // 0x80105F98
    // Expected table index, a sum of 1 for flag 0x20000, 2 for flag 0x40000, 4 for mode bit 4
    // without 0x10, 8 for mesh mode without flag 0x10000, 0x10 for two cycles and 0x20 for variant
    // 1 or 2.
    std::uint32_t index;
    bool two_cycles;
};

// The row "everything, variant 2" gives 0x20 + 0x10 + 4 + 2 + 1 = 0x37, as flag 0x10000 suppresses
// the 8. Two cycles needs the low 7 bits to equal 2: 0x82 qualifies, 3 does not.
const ModeCase mode_cases[] = {
    {"nothing set", 0, 0, 0, 0, 0, 0, 0, false},
    {"mesh mode", 0, 0, 1, 0, 0, 0, 8, false},
    {"mesh mode kept off by the mesh", 0x10000, 0, 1, 0, 0, 0, 0, false},
    {"mode bits 4", 0, 4, 0, 0, 0, 0, 4, false},
    {"mode bits 0x14", 0, 0x14, 0, 0, 0, 0, 0, false},
    {"mode bits 0x10", 0, 0x10, 0, 0, 0, 0, 0, false},
    {"mode bits 5", 0, 5, 0, 0, 0, 0, 4, false},
    {"variant 1", 0, 0, 0, 1, 0, 0, 0x20, false},
    {"variant 2", 0, 0, 0, 2, 0, 0, 0x20, false},
    {"variant 3", 0, 0, 0, 3, 0, 0, 0, false},
    {"flag 0x20000", 0x20000, 0, 0, 0, 0, 0, 1, false},
    {"flag 0x40000", 0x40000, 0, 0, 0, 0, 0, 2, false},
    {"two cycles with mesh mode", 0, 0, 1, 0, 2, 0, 0x18, true},
    {"two cycles in the low 7 bits", 0x10000, 0, 1, 0, 0x82, 0, 0x10, true},
    {"two cycles without mesh mode", 0, 0, 0, 0, 2, 0, 0x10, true},
    {"render state 3 is one cycle", 0, 0, 1, 0, 3, 0, 8, false},
    {"textured alpha compare", 0, 0, 0, 0, 0, 1, 0, false},
    {"everything, variant 2", 0x70000, 4, 1, 2, 2, 1, 0x37, true},
    {"the largest index", 0x60000, 4, 1, 1, 2, 1, 63, true},
    {"other flag bits count for nothing", 0xFFF8FFFFu, 0xFFFFFFEBu, 1, 0, 0, 0, 8, false},
};

struct Writer {
    const char* name;
    GeneratedFunction* fn;
    std::uint32_t table;
    bool masked;
};

const Writer writers[] = {
    {"func_8001DBE0", func_8001DBE0, RenderModeTable::first, true},
    {"func_8001DDA4", func_8001DDA4, RenderModeTable::second, false},
};

TEST_F(RenderStateTest, RenderModeIndexAndMasks) {
    for (const Writer& w : writers) {
        for (const ModeCase& c : mode_cases) {
            SCOPED_TRACE(::testing::Message() << w.name << ": " << c.name);
            thread_pool(4);
            call(func_80008338);
            write_u8(rs(RenderState::mesh_mode), c.mesh_mode);
            write_u8(rs(RenderState::render_mode_variant), c.variant);
            write_u8(rs(RenderState::mesh_render_mode), c.render);
            write_u8(texture_alpha_compare, c.alpha);
            const std::uint32_t wp = v0();
            set_args({wp, c.f, c.g});
            call(w.fn);
            EXPECT_EQ(v0(), wp + 16);
            // The writers leave the list open, so the test adds the end command that stops
            // walk_list. The reference below is wp - 8 because commands start 8 bytes after the
            // address that names a list.
            write_words(v0(), {0xB8000000u, 0});
            const std::vector<Command> list = walk_list(wp - 8);
            ASSERT_EQ(list.size(), 3u);
            EXPECT_EQ(list[0].first_two(), cmd::cycle_type(c.two_cycles ? cmd::two_cycles : cmd::one_cycle));
            std::uint32_t mask = 0xFFFFFFFFu;
            // For index 0x37 the first table's planted words combine to 0x37542078; alpha compare
            // clears bit 13 and variant 2 clears bit 6, which leaves 0x37540038.
            if (w.masked && c.alpha != 0) mask &= ~0x2000u;
            if (w.masked && c.variant == 2) mask &= ~0x40u;
            const std::uint32_t entry = w.table + RenderModeTable::entry_size * c.index;
            EXPECT_EQ(list[1].first_two(), cmd::render_mode((read_u32(entry) | read_u32(entry + 4)) & mask));
            EXPECT_EQ((list[1].words[1] >> 24) & 0x3F, c.index);
        }
    }
}

TEST_F(RenderStateTest, RenderModeCommandsSwitchBlocksAtTheEnd) {
    for (const Writer& w : writers) {
        thread_pool(3);
        call(func_80008338);
        const std::uint32_t first = v0();
        write_words(first, {0xE7000000u, 0});  // so that the list has a head
        // The first command takes the last slot, the second the next block's first.
        set_args({block(0) + DisplayListBlock::end - 8, 0, 0});
        for (std::uint32_t slot = first; slot < block(0) + DisplayListBlock::end - 8; slot += 8) write_words(slot, {0xE7000000u, 0});
        call(w.fn);
        EXPECT_EQ(v0(), block(1) + DisplayListBlock::data + 8) << w.name;
        write_words(v0(), {0xB8000000u, 0});
        const std::vector<Command> list = walk_list(block(0));
        // Thirty fillers, the writer's two commands and the end command make 33; walk_list follows
        // the link between the blocks without returning it.
        ASSERT_EQ(list.size(), 33u) << w.name;
        EXPECT_EQ(list[30].opcode(), 0xBAu);
        EXPECT_EQ(list[31].address, block(1) + DisplayListBlock::data);
        EXPECT_EQ(list[31].opcode(), 0xB9u);
    }
}

}  // namespace
