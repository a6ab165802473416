// The commands of mesh lists: the render mode at a list's head, the
// material set-ups, and each triangle or quad with its vertex slots, colour
// offsets and the batches it closes, read back from built lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <tuple>

#include "models/tests/models_fixture.h"

using namespace models_test;

namespace {

// Checks display-list commands by running the translated routines on emulated memory and decoding
// what they leave there. Some tests build a whole mesh and read back the list stored in it; others
// set a write pointer and state bytes, call one set-up routine by address and decode the words
// between the old and new pointer. Expected values are raw command words, so bit positions and
// packing matter. State planted in memory stays between the cases of a loop unless the case writes
// it again or reruns the set-up. The constant below is a primitive's flag word with no bits set.
constexpr std::uint32_t flat = 0;

// Adds list building and command picking to the shared model fixture. The direct-call tests at the
// end use the fixture's own helpers instead.
class Commands : public ModelTest {
protected:
    // The list of a plain opaque mesh of `prims` over `vertices` vertices.
    // One bucket lists its primitives newest first, so the mesh holds them
    // in reverse and they are drawn in the order given.
    std::vector<Command> opaque_list(std::vector<Prim> prims, std::uint32_t vertices, std::uint32_t* mesh_out = nullptr) {
        // The vector is taken by value, so the caller's order is kept and only this copy is
        // reversed.
        std::reverse(prims.begin(), prims.end());
        const std::uint32_t mesh = write_mesh(0, write_group(prims), write_vertex_run(vertices));
        build(mesh);
        if (mesh_out != nullptr) *mesh_out = mesh;
        // The list address is read from the mesh only after the build. This field heads the opaque
        // list; the translucent test reads depth_list instead.
        return list_at(read_u32(mesh + ModelMesh::material_list));
    }
    // Keeps the commands in list order, so an index into the result is also the order in which the
    // loads happen.
    static std::vector<Command> with_opcode(const std::vector<Command>& list, std::uint32_t op) {
        std::vector<Command> out;
        for (const Command& c : list) {
            if (c.opcode() == op) out.push_back(c);
        }
        return out;
    }
    // The count is a six-bit field starting at bit 10. Five bits would stop at 31, one short of a
    // full batch of 32.
    static std::uint32_t loaded_vertices(const Command& c) { return (c.words[0] >> 10) & 0x3F; }
};

// ---- slots and batches ---------------------------------------------------------------------

TEST_F(Commands, AQuadWithThreeNewVerticesAtThirtyUsedClosesTheBatchAndTakesSlotsZeroToThree) {
    // Ten triangles with no shared vertex use 0 to 29, which is 30 of the 32 places. The quad
    // shares vertex 29 but brings 30, 31 and 32, and 30 + 3 = 33 does not fit.
    std::vector<Prim> prims;
    for (std::uint16_t i = 0; i < 10; ++i) prims.push_back(triangle(3 * i, 3 * i + 1, 3 * i + 2));
    prims.push_back(quad(29, 30, 31, 32));
    const std::vector<Command> list = opaque_list(prims, 33);
    const std::vector<Command> loads = with_opcode(list, 0x04);
    ASSERT_EQ(loads.size(), 2u);
    EXPECT_EQ(loaded_vertices(loads[0]), 30u);
    EXPECT_EQ(loaded_vertices(loads[1]), 4u) << "the quad's old vertex is loaded again in the new batch";
    const std::vector<Command> drawn = primitives_of(list);
    ASSERT_EQ(drawn.size(), 11u);
    // Slots restart at 0 in the new batch, so vertex 29 is named by slot 0 here although it held
    // slot 29 in the batch before.
    EXPECT_EQ(drawn[10].words[1], cmd::quad(0, 1, 2, 3, 0, false).words[1]);
    // The new batch holds vertex 29 first, as the array has it.
    EXPECT_EQ(read_u16(loads[1].words[1]), 29u);
    // Entries are 8 bytes apart, so this looks 4 bytes into the fourth one, which is vertex 29 + 3
    // = 32. The expected 96 is three times that vertex's number.
    EXPECT_EQ(read_u16(loads[1].words[1] + 8 * 3 + 4), 3u * 32);
}

TEST_F(Commands, VerticesLoadedWhenABatchClosesAreFoundByThePrimitivesAfter) {
    std::vector<Prim> prims;
    for (std::uint16_t i = 0; i < 10; ++i) prims.push_back(triangle(3 * i, 3 * i + 1, 3 * i + 2));
    // Four new vertices after 30 would make 34, so this quad closes the first batch. Its vertices
    // must then be registered in the new batch: if they were not, the triangle over 31, 32 and 33
    // would load them again and the second count would be 7 instead of 4.
    prims.push_back(quad(30, 31, 32, 33));
    prims.push_back(triangle(31, 32, 33));
    const std::vector<Command> loads = with_opcode(opaque_list(prims, 34), 0x04);
    ASSERT_EQ(loads.size(), 2u);
    EXPECT_EQ(loaded_vertices(loads[1]), 4u);
}

TEST_F(Commands, SlotsColourOffsetsAndColourCopiesByPrimitiveKind) {
    struct Case {
        const char* name;
        Prim prim;
        // One byte per corner, each holding slot * 5, with the fourth corner in the top byte.
        // Slots 0, 1, 2, 3 give 00, 05, 0A and 0F, packed as 0x0F00050A. A triangle has no fourth
        // corner, so its top byte is that of slot 0.
        std::uint32_t slots_word;
        // Packed like the slots, but each byte is a byte offset into the loaded colours, index *
        // 4. Four separate colours give 0x0C000408; a single shared colour gives 0 in all four
        // bytes.
        std::uint32_t offsets;
        std::vector<std::uint32_t> colours;  // the colour data it leaves
    };
    Prim per_vertex = quad(0, 1, 2, 3, MeshPrimitive::vertex_colours | MeshPrimitive::copied_colour);
    per_vertex.colours = {0x11111111u, 0x22222222u, 0x33333333u, 0x44444444u};
    // The single colour is written three times, once per corner, so the offsets advance as they do
    // for per-vertex colours although the values are equal.
    Prim copied = triangle(0, 1, 2, MeshPrimitive::copied_colour, 0x55667788u);
    const Case cases[] = {
        {"a triangle repeats its first slot on top", triangle(2, 0, 1, flat), 0x0000050Au, 0, {0x102030FFu}},
        {"a flat quad names its one colour four times", quad(0, 1, 2, 3, flat), 0x0F00050Au, 0, {0x102030FFu}},
        {"0x10 and 0x20 both: the per-vertex colours win", per_vertex, 0x0F00050Au, 0x0C000408u,
         {0x11111111u, 0x22222222u, 0x33333333u, 0x44444444u}},
        {"0x20 alone copies the first colour", copied, 0x0000050Au, 0x00000408u, {0x55667788u, 0x55667788u, 0x55667788u}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // gtest runs this once before the test body, so it is called again by hand to start each
        // case from the fixture's initial state.
        SetUp();
        const std::vector<Command> list = opaque_list({c.prim}, 4);
        const std::vector<Command> drawn = primitives_of(list);
        // A failed ASSERT returns from the whole test, so later cases are not run; an EXPECT
        // failure lets them go on.
        ASSERT_EQ(drawn.size(), 1u);
        // Slots are numbered by first appearance, so the triangle (2, 0, 1) has slots 0, 1, 2.
        EXPECT_EQ(drawn[0].words[1], c.slots_word);
        EXPECT_EQ(drawn[0].words[2], c.offsets);
        const std::vector<Command> colour_loads = with_opcode(list, 0x02);
        ASSERT_EQ(colour_loads.size(), 1u);
        // The low half of the first word holds the encoded length. It follows the number of
        // colours left, at 4 bytes each, and not the number of corners: the flat quad loads one
        // colour, the per-vertex quad four.
        EXPECT_EQ(colour_loads[0].words[0] & 0xFFFF, cmd::load_length_field(4 * static_cast<std::uint32_t>(c.colours.size())));
        for (std::size_t i = 0; i < c.colours.size(); ++i) {
            EXPECT_EQ(read_u32(colour_loads[0].words[1] + 4 * static_cast<std::uint32_t>(i)), c.colours[i]) << i;
        }
    }
}

TEST_F(Commands, SixtyTwoColoursAndAPerVertexQuadOpenANewColourBlockWhileFlatOnesFillItToSixtyFour) {
    // A block holds at most 64 colours, and one primitive's colours are not split over two blocks.
    // 62 + 4 = 66 is too many, so the quad starts a new block at offset 0. 63 + 1 = 64 just fits,
    // and the last colour is at 63 * 4 = 252, or 0xFC, in all four bytes.
    struct Case {
        std::uint32_t flats;
        Prim last;
        std::vector<std::uint32_t> blocks;  // colours in each load
        std::uint32_t last_offsets;
    };
    const Prim four = per_vertex(quad(0, 1, 2, 3));
    const Case cases[] = {
        {62, four, {62, 4}, 0x0C000408u},
        {63, triangle(0, 1, 2, flat), {64}, 0xFCFCFCFCu},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flats);
        SetUp();
        // The flat triangles are identical, yet each takes a colour entry of its own; equal
        // colours are not merged.
        std::vector<Prim> prims(c.flats, triangle(0, 1, 2, flat));
        prims.push_back(c.last);
        const std::vector<Command> list = opaque_list(prims, 4);
        const std::vector<Command> loads = with_opcode(list, 0x02);
        ASSERT_EQ(loads.size(), c.blocks.size());
        for (std::size_t i = 0; i < loads.size(); ++i) {
            // The length field is rounded to 16 bytes.
            EXPECT_EQ(loads[i].words[0] & 0xFFFF, cmd::load_length_field(4 * c.blocks[i])) << i;
        }
        // The last primitive's offsets show where its colours landed: back at the start of a new
        // block, or at the very end of the full one.
        EXPECT_EQ(primitives_of(list).back().words[2], c.last_offsets);
    }
}

TEST_F(Commands, AFiveHundredPrimitiveMeshLoadsEachVertexOnceAVertexBlockOfThirtyTwo) {
    std::vector<Prim> prims;
    // Quad i uses vertices 4i to 4i + 3, so none are shared and eight quads fill a batch exactly.
    // The highest number is 4 * 499 + 3 = 1999.
    for (std::uint16_t i = 0; i < 500; ++i) prims.push_back(quad(4 * i, 4 * i + 1, 4 * i + 2, 4 * i + 3));
    // Each quad's fourth vertex again in a triangle after it: no new load.
    std::uint32_t mesh = 0;
    const std::vector<Command> list = opaque_list(prims, 2000, &mesh);
    const std::vector<Command> loads = with_opcode(list, 0x04);
    std::uint32_t loaded = 0;
    for (const Command& c : loads) loaded += loaded_vertices(c);
    EXPECT_EQ(loaded, 2000u);
    // 2000 / 32 is 62 in integer division with 16 vertices over, so there are 62 full loads and a
    // shorter one. The loop below leaves out that last load.
    EXPECT_EQ(loads.size(), 2000u / 32 + 1);
    for (std::size_t i = 0; i + 1 < loads.size(); ++i) EXPECT_EQ(loaded_vertices(loads[i]), 32u) << i;
    EXPECT_EQ(primitives_of(list).size(), 500u);
    expect_every_block_accounted();
}

TEST_F(Commands, SharedVerticesInOneBlockAreLoadedOnce) {
    // A strip: triangle i over vertices i, i+1, i+2.
    std::vector<Prim> prims;
    // The last triangle covers 19, 20 and 21, so 60 corners name just 22 different vertices and
    // all fit in one batch.
    for (std::uint16_t i = 0; i < 20; ++i) prims.push_back(triangle(i, i + 1, i + 2));
    const std::vector<Command> loads = with_opcode(opaque_list(prims, 22), 0x04);
    ASSERT_EQ(loads.size(), 1u);
    EXPECT_EQ(loaded_vertices(loads[0]), 22u);
}

// ---- the render mode ---------------------------------------------------------------------

struct ModeCase {
    const char* name;
    std::uint32_t flags;
    // Planted in the render state before the call. It has an effect only when the flags lack
    // no_mesh_mode.
    std::uint8_t mesh_mode;
    std::vector<cmd::Words> expected;  // after the sync, the 16-byte merge last (its first two words)
    // The byte the routine leaves in mesh_render_mode: 0x82 when the mesh mode is in effect,
    // otherwise 1.
    std::uint32_t render_mode_state;
    // The flag field at bit 28 chooses it: 1, 2 and 3 give 0, 2 and 1, while 0 takes the saved
    // copy.
    std::uint32_t variant;
};

TEST_F(Commands, TheRenderModeFollowsTheMeshFlags) {
    // These two words are used when the blend index fields in the flags are zero: 0x100 and 0x2
    // merge with 0x82000 into the plain case's 0x82102. A nonzero index n takes table entry n - 1,
    // so 2 at bit 22 gives 0x40 << 1 = 0x80 and 3 at bit 25 gives 0x1002.
    write_u32(RenderState::at(RenderState::blend_word_a), 0x00000100u);
    write_u32(RenderState::at(RenderState::blend_word_b), 0x00000002u);
    // The value 9 is none of the results the variant field gives by itself, so finding it
    // afterwards shows that the copy was used.
    write_u8(RenderState::at(RenderState::render_mode_variant_copy), 9);
    // With flag 0x80000 this depth is sent as an integer in the upper half of the 0xEE command's
    // word, 300 << 16. Bit 0 then moves from the set command to the clear command, and a set
    // command with no bits left is not written.
    write_float(ModelWalk::primitive_depth, 300.0f);
    // The planted blend tables: A entry i = 0x40 << i, B entry i = 0x1000 + i.
    const std::vector<ModeCase> cases = {
        {"plain", 0, 0, {{0xB9000201, 0}, {0xB7000000, 1}, {0xB6000000, 0x11000}, {0xBE000000, 0x82102}}, 1, 9},
        {"0x200000 and 0x8000", 0x208000, 0, {{0xB9000201, 0}, {0xB7000000, 0x1001}, {0xB6000000, 0x10000}, {0xBE000000, 0x102}}, 1, 9},
        {"constant depth", 0x80000, 0,
         {{0xB9000201, 4}, {0xEE000000, 300u << 16}, {0xB6000000, 0x11001}, {0xBE000000, 0x82102}}, 1, 9},
        {"the mesh mode on", 0, 1, {{0xB9000201, 0}, {0xB7000000, 0x10001}, {0xB6000000, 0x1000}, {0xBE000000, 0x82102}}, 0x82, 9},
        {"the mesh mode kept out", ModelMesh::no_mesh_mode, 1,
         {{0xB9000201, 0}, {0xB7000000, 1}, {0xB6000000, 0x11000}, {0xBE000000, 0x82102}}, 1, 9},
        {"blend words by index", (2u << 22) | (3u << 25), 0,
         {{0xB9000201, 0}, {0xB7000000, 1}, {0xB6000000, 0x11000}, {0xBE000000, 0x82000 | 0x80 | 0x1002}}, 1, 9},
        {"variant 1", 1u << 28, 0, {{0xB9000201, 0}, {0xB7000000, 1}, {0xB6000000, 0x11000}, {0xBE000000, 0x82102}}, 1, 0},
        {"variant 2", 2u << 28, 0, {{0xB9000201, 0}, {0xB7000000, 1}, {0xB6000000, 0x11000}, {0xBE000000, 0x82102}}, 1, 2},
        {"variant 3", 3u << 28, 0, {{0xB9000201, 0}, {0xB7000000, 1}, {0xB6000000, 0x11000}, {0xBE000000, 0x82102}}, 1, 1},
    };
    constexpr std::uint32_t kind = 0x80583000u, id = 0x80583001u;
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(c.name);
        write_u8(RenderState::at(RenderState::mesh_mode), c.mesh_mode);
        const std::uint32_t wp = open_main();
        // This routine takes its write pointer as the first argument and returns the advanced one
        // in v0, unlike the material set-ups below, which go through dl_write_ptr.
        set_args({wp, c.flags, kind, id});
        call(func_8000B63C);
        std::vector<cmd::Words> got;
        // The walk starts 8 bytes in, past the sync, which is checked separately. Commands are 8
        // bytes apart except the 0xBE merge, which takes 16: its third word is the keep mask, and
        // the extra step stops its second half from being read as a command.
        for (std::uint32_t at = wp + 8; at < v0(); at += 8) {
            got.push_back(read_words_at(at));
            if (got.back().w0 == 0xBE000000u) {
                EXPECT_EQ(read_u32(at + 8), cmd::render_mode_keep_mask);
                at += 8;
            }
        }
        EXPECT_EQ(read_words_at(wp), cmd::pipe_sync());
        EXPECT_EQ(got, c.expected);
        EXPECT_EQ(read_u8(RenderState::at(RenderState::mesh_render_mode)), c.render_mode_state);
        EXPECT_EQ(read_u8(RenderState::at(RenderState::render_mode_variant)), c.variant);
        // Both bytes end up at values that differ from the 1 and 0 an untextured set-up leaves, so
        // such a set-up does not find them unchanged.
        EXPECT_EQ(read_u8(id), 127u);
        EXPECT_EQ(read_u8(kind), 255u);
    }
}

// ---- material set-ups -----------------------------------------------------------------------

TEST_F(Commands, AnUntexturedSetUpWithNothingChangedWritesOnlySyncCombineAndTextureOff) {
    constexpr std::uint32_t id = 0x80583001u, kind = 0x80583000u;
    struct Case {
        const char* name;
        std::uint8_t id, kind;
        // Empty stands for the longer path, where the mode commands are written again and only the
        // start and end of the output are checked.
        std::vector<std::uint32_t> opcodes;
    };
    // The id byte is compared with this one. An id of 1 matches and keeps the output short; 0x82
    // does not match and brings the mode commands back.
    write_u8(RenderState::at(RenderState::mesh_render_mode), 1);
    const Case cases[] = {
        {"unchanged", 1, 0, {0xE7, 0xFC, 0xBB}},
        {"the mode changed", 0x82, 0, {}},
        {"the texture kind changed", 1, 3, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write_u8(id, c.id);
        write_u8(kind, c.kind);
        const std::uint32_t wp = open_main();
        write_u32(dl_write_ptr, wp);
        // The id address comes before the kind address here, the reverse of the render mode
        // routine's order.
        set_args({0, 0, 0, id, kind});
        call(func_8000B8A4);
        const std::vector<Command> out = written(wp, read_u32(dl_write_ptr));
        ASSERT_GE(out.size(), 3u);
        if (!c.opcodes.empty()) {
            EXPECT_EQ(opcodes(out), c.opcodes);
        } else {
            // The alpha-compare reset, then the mode commands of the render state.
            ASSERT_GT(out.size(), 4u);
            EXPECT_EQ(out[1].first_two(), cmd::alpha_compare(0));
        }
        EXPECT_EQ(out.front().first_two(), cmd::pipe_sync());
        EXPECT_EQ(out.back().first_two(), cmd::texture_off());
        EXPECT_EQ(out[out.size() - 2].first_two(), cmd::combine(cmd::shade_combine));
        // Whichever path ran, the id now equals the current render mode and the kind is 0, so a
        // second untextured set-up would take the short path.
        EXPECT_EQ(read_u8(id), 1u);
        EXPECT_EQ(read_u8(kind), 0u);
    }
}

TEST_F(Commands, TheTranslucentSetUpTakesItsAlphaFromThePrimitiveColourOnlyInTheMeshMode) {
    constexpr std::uint32_t id = 0x80583001u;
    // Only the first element spells out its tuple type. The loop deduces the list's type from it,
    // and the bare braces after it convert to that type, so the first must keep its full form.
    for (const auto& [mesh_mode, flags, combine] :
         {std::tuple<std::uint8_t, std::uint32_t, std::uint32_t>{1, 0, cmd::shade_primitive_alpha_combine},
          {1, ModelMesh::no_mesh_mode, cmd::shade_combine},
          {0, 0, cmd::shade_combine}}) {
        write_u8(RenderState::at(RenderState::mesh_mode), mesh_mode);
        write_u8(RenderState::at(RenderState::mesh_render_mode), 1);
        // Matching the id to the render mode keeps the mode commands out, which leaves exactly
        // three commands and puts the combine at index 1.
        write_u8(id, 1);
        const std::uint32_t wp = open_main();
        write_u32(dl_write_ptr, wp);
        set_args({0, flags, 0, id});
        call(func_8000BB50);
        const std::vector<Command> out = written(wp, read_u32(dl_write_ptr));
        EXPECT_EQ(opcodes(out), (std::vector<std::uint32_t>{0xB9, 0xFC, 0xBB}));
        EXPECT_EQ(out[1].first_two(), cmd::combine(combine));
    }
}

TEST_F(Commands, TranslucentPrimitivesCarryTheirAlphaAndCullingChangesOnlyBetweenPrimitives) {
    write_u8(RenderState::at(RenderState::mesh_mode), 1);
    std::vector<Prim> prims = {triangle(0, 1, 2, MeshPrimitive::translucent, 0x10203080u),
                               triangle(0, 1, 2, MeshPrimitive::translucent | MeshPrimitive::no_culling, 0x10203040u),
                               triangle(0, 1, 2, MeshPrimitive::translucent | MeshPrimitive::no_culling, 0x10203020u)};
    // The primitives are not reversed here as opaque_list does, so they are drawn last to first
    // and the alphas come out as 0x20, 0x40, 0x80.
    const std::uint32_t mesh = write_mesh(0, write_group(prims), write_vertex_run(3));
    build(mesh);
    std::vector<cmd::Words> got;
    for (const Command& c : list_at(read_u32(mesh + ModelMesh::depth_list))) {
        // 0xB6 clears geometry mode bits and 0xB7 sets them. Requiring the word to be exactly
        // 0x2000, the culling bit, drops the mode commands that touch other bits.
        if (c.opcode() == 0xFA || ((c.opcode() == 0xB6 || c.opcode() == 0xB7) && c.words[1] == 0x2000)) got.push_back(c.first_two());
    }
    // The newest first at one depth; the first primitive's flags are
    // compared with their own complement.
    EXPECT_EQ(got, (std::vector<cmd::Words>{{0xB6000000, 0x2000}, {0xFA008000, 0x20}, {0xFA008000, 0x40},
                                            {0xB7000000, 0x2000}, {0xFA008000, 0x80}}));
}

TEST_F(Commands, TexturedPrimitivesCarryTheirCoordinatesAsWordsOrScaledFloats) {
    // Each corner takes one coordinate word, which is copied into the command unchanged.
    Prim words = triangle(0, 1, 2, MeshPrimitive::textured);
    words.coordinates = {0x00010002u, 0x00030004u, 0xFFFF0005u};
    Prim floats = quad(0, 1, 2, 3, MeshPrimitive::textured);
    floats.coordinate_kind = 1;
    // Coordinates are stored as raw 32-bit words, so each float goes in by its bit pattern, two
    // per corner. A plain conversion would store the integer value instead.
    for (float f : {1.0f, 2.0f, 3.5f, -4.0f, 0.25f, 0.5f, 8.0f, 9.0f}) floats.coordinates.push_back(std::bit_cast<std::uint32_t>(f));
    const std::vector<Command> drawn = primitives_of(opaque_list({words, floats}, 4));
    ASSERT_EQ(drawn.size(), 2u);
    ASSERT_EQ(drawn[0].words.size(), 8u);
    EXPECT_EQ(drawn[0].words[0], 0xBF000002u);
    // The coordinates follow the first four words. A triangle fills three of the last four, so its
    // eighth word is not compared.
    EXPECT_EQ(std::vector<std::uint32_t>(drawn[0].words.begin() + 4, drawn[0].words.begin() + 7), words.coordinates);
    EXPECT_EQ(drawn[1].words[0], 0xB4000006u);
    // Scale 32.
    EXPECT_EQ(std::vector<std::uint32_t>(drawn[1].words.begin() + 4, drawn[1].words.end()),
              (std::vector<std::uint32_t>{0x00200040u, 0x0070FF80u, 0x00080010u, 0x01000120u}));
}

}  // namespace
