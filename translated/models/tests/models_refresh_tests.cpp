// The refresh of a cached mesh: over frames of changing vertices and
// colours its load commands point at the same bytes a fresh build would
// write; in-place refreshes limited by the mesh's marks; the slot
// assignment replayed; and what a refresh without records still does.
#include <gtest/gtest.h>

#include "models/tests/models_fixture.h"

using namespace models_test;

namespace {

// Builds cached meshes with func_8000FD2C and checks how func_8000C48C renews the vertex and
// colour data behind their load commands. The mesh keeps two copies of that data and refreshes
// alternate between them, so a test must know which copy the next refresh writes. Results are
// checked in two ways: by comparing the loaded bytes with those of a fresh build of the same
// input, or by reading one copy directly. Requests and marks are passed as bits in the mesh's
// flags. The slot replay is tested alone through func_8000C260.
class Refresh : public ModelTest {
protected:
    // The bytes that the vertex and colour loads of a mesh's two lists point at, in list order.
    struct Loaded {
        std::vector<std::uint8_t> vertices, colours;
    };
    // Joins the bytes in list order, material list first. Two meshes whose data lie at different
    // addresses can then be compared directly.
    Loaded loaded(std::uint32_t mesh) const {
        Loaded out;
        for (std::uint32_t field : {ModelMesh::material_list, ModelMesh::depth_list}) {
            // A part without primitives has list address 0, and there is nothing to walk.
            if (read_u32(mesh + field) == 0) continue;
            for (const Command& c : list_at(read_u32(mesh + field))) {
                if (c.opcode() == 0x04) {
                    // Bits 10 to 15 of the first word hold the vertex count, at 8 bytes a vertex:
                    // a load of 3 reads 24 bytes.
                    const std::vector<std::uint8_t> b = read_bytes(c.words[1], 8 * ((c.words[0] >> 10) & 0x3F));
                    out.vertices.insert(out.vertices.end(), b.begin(), b.end());
                } else if (c.opcode() == 0x02) {
                    // The low half of the first word holds the byte length less one, so three
                    // colours, 12 bytes, are stored as 11.
                    const std::vector<std::uint8_t> b = read_bytes(c.words[1], (c.words[0] & 0xFFFF) + 1);
                    out.colours.insert(out.colours.end(), b.begin(), b.end());
                }
            }
        }
        return out;
    }

    // Decodes four big-endian signed half words; bytes FF FE give -2. The index i is a byte offset
    // into b, not a vertex number.
    static std::vector<int> read_vertex(const std::vector<std::uint8_t>& b, std::size_t i) {
        std::vector<int> out;
        for (std::size_t k = 0; k < 8; k += 2) out.push_back(static_cast<std::int16_t>(b[i + k] << 8 | b[i + k + 1]));
        return out;
    }

    void refresh(std::uint32_t mesh, std::uint32_t requests) {
        // The requests are added to the flags already there, so request bits still set from an
        // earlier call count as well.
        write_u32(mesh + ModelMesh::flags, read_u32(mesh + ModelMesh::flags) | requests);
        const std::uint32_t F = matrix_at(0);
        set_args({F, F, mesh, 0});
        call(func_8000C48C);
        EXPECT_EQ(v0(), 1u);
    }

    void build_kept(std::uint32_t mesh) {
        set_args({mesh, 0, 0});
        call(func_8000FD2C);
        // A failed ASSERT leaves only this helper; the calling test carries on with a mesh that
        // was not built.
        ASSERT_EQ(v0(), 1u);
    }

    // The data of the oldest block of a kept chain.
    std::uint32_t oldest_data(std::uint32_t chain) const {
        // The next links run from the newest block to the oldest, where the data begins. The chain
        // must be a block address, not 0.
        std::uint32_t b = chain;
        while (read_u32(b + DisplayListBlock::next) != 0) b = read_u32(b + DisplayListBlock::next);
        return b + DisplayListBlock::data;
    }
};

TEST_F(Refresh, OverTenFramesTheLoadsPointAtWhatAFreshBuildWouldWrite) {
    // A 6 x 6 grid of quads over 49 vertices, per-vertex colours, every
    // fifth quad translucent; the vertices move in x and y only, so the
    // depth order stays the build's.
    constexpr std::uint16_t side = 7;
    std::vector<Vertex> grid;
    for (std::int16_t j = 0; j < side; ++j) {
        for (std::int16_t i = 0; i < side; ++i) grid.push_back({static_cast<std::int16_t>(10 * i), static_cast<std::int16_t>(10 * j), static_cast<std::int16_t>(i + j)});
    }
    std::vector<Prim> prims;
    for (std::uint16_t j = 0; j + 1 < side; ++j) {
        for (std::uint16_t i = 0; i + 1 < side; ++i) {
            // The quad's upper left vertex; the others follow from the row length of 7. Row 1,
            // column 2 gives vertices 9, 10, 17, 16.
            const std::uint16_t a = j * side + i;
            Prim q = per_vertex(quad(a, a + 1, a + side + 1, a + side));
            // The size before the push is the quad's own index, so quads 4, 9, 14 and so on up to
            // 34 are translucent, seven of the 36.
            if (prims.size() % 5 == 4) q.flags |= MeshPrimitive::translucent;
            prims.push_back(q);
        }
    }
    std::vector<std::uint32_t> at;
    const std::uint32_t group = write_group(prims, &at);
    const std::uint32_t vertices = write_vertices(grid);
    const std::uint32_t mesh = write_mesh(ModelMesh::unlit, group, vertices);
    // The second mesh shares the group and vertices of the first, so both see the same changes in
    // each frame and differ only in how their lists are made.
    const std::uint32_t fresh = write_mesh(ModelMesh::unlit, group, vertices);
    build_kept(mesh);
    for (std::uint32_t frame = 1; frame <= 10; ++frame) {
        SCOPED_TRACE(frame);
        for (std::uint32_t v = 0; v < grid.size(); ++v) {
            // Adding v moves each vertex by a different amount, so a vertex loaded in the wrong
            // place shows up. z is left alone because a refresh does not sort again.
            write_u16(vertices + 8 * v, static_cast<std::uint16_t>(grid[v].x + 3 * frame + v));
            write_u16(vertices + 8 * v + 2, static_cast<std::uint16_t>(grid[v].y - 7 * frame));
        }
        for (std::size_t p = 0; p < at.size(); ++p) {
            for (std::uint32_t c = 0; c < 4; ++c) {
                // The colour names its frame, primitive and corner: frame 2, quad 5, corner 3 is
                // 0x02000503. Stale or misplaced colours cannot match by chance.
                write_u32(at[p] + MeshPrimitive::header_size + 8 + 4 * c, frame << 24 | static_cast<std::uint32_t>(p) << 8 | c);
            }
        }
        refresh(mesh, ModelMesh::refresh_colours | ModelMesh::refresh_positions);
        // The top bit of the state flips with each refresh. The build leaves it set, so odd frames
        // end with 0 and even ones with 1.
        EXPECT_EQ(read_u32(mesh + ModelMesh::state) >> 31, frame % 2 == 1 ? 0u : 1u);
        set_args({mesh});
        call(func_80008890);
        // Uses depth 0, the same matrix depth as the refresh, and does not queue, since only the
        // data behind the lists is compared.
        build(fresh, 0.0f, 0);
        const Loaded got = loaded(mesh), expected = loaded(fresh);
        // The fresh build follows the refresh in the same frame: it must not
        // take the refresh's slots for its own vertices.
        ASSERT_EQ(got.vertices.size(), expected.vertices.size());
        for (std::size_t i = 0; i < got.vertices.size(); i += 8) {
            ASSERT_EQ(read_vertex(got.vertices, i), read_vertex(expected.vertices, i)) << "vertex " << i / 8;
        }
        EXPECT_EQ(got.colours, expected.colours);
        // The kept blocks belong to the mesh and not to the frame, so their chains are handed to
        // the block check separately.
        expect_every_block_accounted(kept_chains(mesh));
    }
}

TEST_F(Refresh, WithoutPrimitiveRecordsOnlyTheStampTheLitSetTheLightsAndTheCopyBitChange) {
    const std::uint32_t light = take(SceneLight::size);
    write_u8(light + SceneLight::kind, SceneLight::point);
    write_float(light + SceneLight::world_position, 5);
    const std::uint32_t mesh = write_mesh(ModelMesh::keep_lists | ModelMesh::kept_lists | 0x60, 0x80579000u, 0x8057A000u);
    write_u32(mesh + ModelMesh::lights, light);
    write_u32(mesh + ModelMesh::vertex_chains, 0x8057B000u);
    write_u32(mesh + ModelMesh::state, ModelMesh::second_copy_current | 5);
    // Filled with ones beforehand, so that the clearing of the 32 words can be seen.
    for (std::uint32_t i = 0; i < 32; ++i) write_u32(light_cache::validity + 4 * i, 0xFFFFFFFFu);
    const std::uint32_t counter = read_u16(BatchState::vertex_load_counter);
    // Taken after planting and before the refresh, so it holds the old frame stamp and the copy
    // bit still set.
    std::vector<std::uint8_t> expected = read_bytes(mesh, ModelMesh::size);
    refresh(mesh, 0);
    for (std::uint32_t i = 0; i < 32; ++i) EXPECT_EQ(read_u32(light_cache::validity + 4 * i), 0u);
    EXPECT_FLOAT_EQ(read_float(light + SceneLight::position), 5.0f);
    EXPECT_EQ(read_u32(mesh + ModelMesh::frame_stamp), 7u);
    // The copy bit flips even with nothing to rewrite, while the low bits keep their 5.
    EXPECT_EQ(read_u32(mesh + ModelMesh::state), 5u);
    // Puts back the two words that were meant to change, so that the byte comparison proves the
    // rest of the mesh untouched, its flags included.
    write_u32(mesh + ModelMesh::frame_stamp, 0);
    write_u32(mesh + ModelMesh::state, ModelMesh::second_copy_current | 5);
    EXPECT_EQ(read_bytes(mesh, ModelMesh::size), expected);
    EXPECT_EQ(read_u16(BatchState::vertex_load_counter), counter);
}

// Holds one mesh whose source data have already changed while copy 0 still has the built values.
// What a refresh rewrites and what it skips can then be told apart word by word.
class InPlace : public Refresh {
protected:
    // Three flat triangles over distinct vertices, the middle one marked
    // 0x200; built, then refreshed once from copy 0 into copy 1, so that
    // the next refresh is in place on copy 0.
    void SetUp() override {
        Refresh::SetUp();
        // A test may run SetUp again on the same object, so the addresses of the earlier group are
        // removed first.
        at.clear();
        std::vector<Prim> prims = {triangle(0, 1, 2, 0, 0xA0A0A0A0u), triangle(3, 4, 5, MeshPrimitive::refresh_mark_b, 0xB0B0B0B0u),
                                   triangle(6, 7, 8, 0, 0xC0C0C0C0u)};
        group = write_group(prims, &at);
        vertices = write_vertex_run(9);
        mesh = write_mesh(ModelMesh::unlit, group, vertices);
        build_kept(mesh);
        refresh(mesh, ModelMesh::refresh_colours | ModelMesh::refresh_positions);
        // Takes the request bits 0x60 off again, so that each test's next refresh asks only for
        // what it names.
        write_u32(mesh + ModelMesh::flags, read_u32(mesh + ModelMesh::flags) & ~0x60u);
        // Copy 0 hangs on the first word of each pair of chains; copy 1 is the word 4 bytes
        // further on.
        copy0_colours = oldest_data(read_u32(mesh + ModelMesh::colour_chains));
        copy0_vertices = oldest_data(read_u32(mesh + ModelMesh::vertex_chains));
        // The new colours are 0x11000000, 0x22000000 and 0x33000000 in mesh order. They are
        // written after the first refresh, so neither copy holds them yet.
        for (std::size_t p = 0; p < at.size(); ++p) write_u32(at[p] + MeshPrimitive::header_size + 8, 0x11000000u * (p + 1));
        for (std::uint32_t v = 0; v < 9; ++v) write_u16(vertices + 8 * v, static_cast<std::uint16_t>(1000 + v));
    }
    std::vector<std::uint32_t> colours() const {
        return {read_u32(copy0_colours), read_u32(copy0_colours + 4), read_u32(copy0_colours + 8)};
    }

    std::vector<std::uint32_t> at;
    // The two copy0 values are data addresses found by SetUp, and they hold until SetUp runs
    // again.
    std::uint32_t group = 0, vertices = 0, mesh = 0, copy0_colours = 0, copy0_vertices = 0;
};

TEST_F(InPlace, TheMeshMarksLimitWhichPrimitivesAreRewrittenButThePositionsAdvanceOverAll) {
    struct Case {
        const char* name;
        std::uint32_t marks;
        std::vector<std::uint32_t> colours;  // slots in drawing order: the newest primitive first
    };
    // A skipped primitive still uses up its slot: with only the middle one rewritten, 0x22000000
    // lands in the second word and its neighbours keep theirs.
    const Case cases[] = {
        {"0x100 alone: only the 0x200 primitive", ModelMesh::refresh_marked_b, {0xC0C0C0C0u, 0x22000000u, 0xA0A0A0A0u}},
        {"0x80 alone: only 0x400 primitives, none here", ModelMesh::refresh_marked_a, {0xC0C0C0C0u, 0xB0B0B0B0u, 0xA0A0A0A0u}},
        {"both: every primitive", ModelMesh::refresh_marked_a | ModelMesh::refresh_marked_b, {0x33000000u, 0x22000000u, 0x11000000u}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        // Checks that the old colours are in place, since otherwise a skipped slot could not be
        // told from a rewritten one.
        ASSERT_EQ(colours(), (std::vector<std::uint32_t>{0xC0C0C0C0u, 0xB0B0B0B0u, 0xA0A0A0A0u}));
        refresh(mesh, ModelMesh::refresh_colours | c.marks);
        EXPECT_EQ(colours(), c.colours);
    }
}

TEST_F(InPlace, AColourOnlyRefreshLeavesTheVertexDataAndTheLoadCounterAlone) {
    const std::vector<std::uint8_t> before = read_bytes(copy0_vertices, 9 * 8);
    const std::uint32_t counter = read_u16(BatchState::vertex_load_counter);
    refresh(mesh, ModelMesh::refresh_colours);
    // The mesh's x values are already 1000 and up, so unchanged bytes mean the positions were
    // really not copied.
    EXPECT_EQ(read_bytes(copy0_vertices, 9 * 8), before);
    EXPECT_EQ(read_u16(BatchState::vertex_load_counter), counter);
    EXPECT_EQ(colours(), (std::vector<std::uint32_t>{0x33000000u, 0x22000000u, 0x11000000u}));

    // A position refresh rewrites them in drawing order: the newest triangle's first.
    refresh(mesh, ModelMesh::refresh_positions);
    // The copies take turns: the colour refresh wrote copy 0, the first position refresh copy 1,
    // and this one reaches copy 0 again.
    refresh(mesh, ModelMesh::refresh_positions);
    EXPECT_EQ(read_u16(copy0_vertices), 1006u);
    // The triangles are laid out as 6 7 8, 3 4 5, 0 1 2, so slot 0 holds vertex 6 and slot 8 holds
    // vertex 2.
    EXPECT_EQ(read_u16(copy0_vertices + 8 * 8), 1002u);
}

TEST_F(Refresh, TheSlotReplayTakesNoSlotForVerticesAlreadyInTheBlock) {
    write_u16(BatchState::vertex_load_counter, 5);
    // Fills both directions of the map: the vertex's slot, and the slot's vertex with the batch
    // counter it was loaded under. An entry with another counter than the current one no longer
    // counts as loaded.
    const auto place = [&](std::uint32_t v, std::uint32_t slot, std::uint32_t counter) {
        write_u8(VertexSlotMap::slot_of_vertex + v, static_cast<std::uint8_t>(slot));
        write_u16(VertexSlotMap::entry(slot) + VertexSlotMap::entry_vertex, static_cast<std::uint16_t>(v));
        write_u16(VertexSlotMap::entry(slot) + VertexSlotMap::entry_counter, static_cast<std::uint16_t>(counter));
    };
    place(10, 3, 5);
    place(11, 4, 5);
    place(12, 5, 5);
    place(13, 6, 4);  // an older batch's
    std::vector<std::uint32_t> at;
    write_group({triangle(10, 11, 12), triangle(12, 13, 10), triangle(13, 14, 15)}, &at);
    constexpr std::uint32_t mask = 0x80583010u;
    struct Case {
        const char* name;
        std::uint32_t primitive, used;
        std::uint32_t result, mask, counter;
        std::vector<std::uint32_t> new_slots;  // slot of each new vertex, by vertex index 13..15
    };
    // The cases build on each other and must stay in this order. The second loads vertex 13 into
    // slot 30, so the third lacks only 14 and 15; but 31 + 2 is more than 32, so a new batch
    // starts and the three vertices are loaded from slot 0.
    const Case cases[] = {
        {"all in the block, also when it is full", at[0], 32, 0, 0, 5, {}},
        {"one new vertex after the used slots", at[1], 30, 1, 0x2, 5, {30}},
        {"too many new: a new batch from slot 0", at[2], 31, 3, 0xF, 6, {0, 1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A value that no case expects, so that a mask left unwritten is noticed, also where the
        // result should be 0.
        write_u8(mask, 0xEE);
        set_args({c.primitive, mask, c.used});
        call(func_8000C260);
        EXPECT_EQ(v0(), c.result);
        EXPECT_EQ(read_u8(mask), c.mask);
        EXPECT_EQ(read_u16(BatchState::vertex_load_counter), c.counter);
        for (std::size_t i = 0; i < c.new_slots.size(); ++i) {
            const std::uint32_t v = 13 + static_cast<std::uint32_t>(i);
            EXPECT_EQ(read_u8(VertexSlotMap::slot_of_vertex + v), c.new_slots[i]) << v;
            EXPECT_EQ(read_u16(VertexSlotMap::entry(c.new_slots[i]) + VertexSlotMap::entry_counter), c.counter) << v;
        }
    }
}

}  // namespace
