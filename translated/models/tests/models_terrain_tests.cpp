// Terrain meshes: the compact and general patch commands, the texture step
// of word 7, the material set-ups, the queueing, the records of a cached
// build and the refresh of changed patches in place.
#include <gtest/gtest.h>

#include "common/game_hooks.h"
#include "models/tests/models_fixture.h"

using namespace models_test;

namespace {

// Fixture that writes a chain of patches, runs the terrain builder on a mesh and picks the patch
// commands out of the resulting material list, so tests can compare them word by word.
class Terrain : public ModelTest {
protected:
    // The extra flags let the cached tests ask for kept lists with the same builder call. Its
    // result is checked here without stopping the test.
    std::uint32_t build_terrain(std::uint32_t first_patch, std::uint32_t extra_flags = 0) {
        const std::uint32_t mesh = write_mesh(ModelMesh::terrain_mesh | extra_flags, first_patch, 0);
        const std::uint32_t F = matrix_at(100.0f);
        set_args({F, F, mesh, 0});
        call(func_8000D58C);
        EXPECT_EQ(v0(), 1u);
        return mesh;
    }
    std::vector<Command> patches_of(std::uint32_t mesh) const {
        return with_opcode(list_at(read_u32(mesh + ModelMesh::material_list)), 0x05);
    }
    // A missing patch gives an empty vector: a comparison with the expected words then fails, and
    // .at() throws instead of reading past the end.
    std::vector<std::uint32_t> words_of(std::uint32_t mesh, std::size_t i = 0) const {
        const std::vector<Command> p = patches_of(mesh);
        if (p.size() <= i) return {};
        return p[i].words;
    }
};

// Negative values become their two's complement pattern before being shifted into a word: u(-3) <<
// 20 is 0xFFD00000.
std::uint32_t u(std::int32_t v) { return static_cast<std::uint32_t>(v); }

// The compact command carries the four corner heights and colours itself, so the grid size changes
// only the byte at bit 16 of word 0, even for sizes 0 and 1.
TEST_F(Terrain, TheCompactShapeCarriesItsCornerSamplesWhateverItsGridSize) {
    load_slot(1, 3, 32);
    for (std::uint16_t s : {0, 1, 2, 5, 9}) {
        SCOPED_TRACE(s);
        SetUp();
        // Loaded again after the reset, since the width in word 7 comes from this slot.
        load_slot(1, 3, 32);
        Patch p;
        p.grid_size = s;
        p.material = 1;
        p.bits = 1;
        const std::uint32_t mesh = build_terrain(write_patches({p}));
        // Heights (0,0) -3, (0,1) -2, (1,0) 7, (1,1) 8; colours 0xC0000000 | 16 r + c.
        const std::vector<std::uint32_t> expected = {0x05000300u | (s & 0xFFu) << 16,
                                                     u(-3) << 20 | (u(-2) & 0xFFF) << 4,
                                                     7u << 20 | 8u << 4,
                                                     0xC0000000u,
                                                     0xC0000001u,
                                                     0xC0000010u,
                                                     0xC0000011u,
                                                     (32u * 32 - 32) & 0xFFFF,
                                                     0x11112222u,
                                                     0x33330000u + (0x444u << 2)};
        // Heights sit in 12-bit fields at bits 20 and 4, so -3 and -2 pack to 0xFFD0FFE0. Word 7
        // is (width - 1) * 32, here 31 * 32 = 0x3E0, and the low half of word 9 is 0x444 shifted
        // left by 2, 0x1110.
        EXPECT_EQ(words_of(mesh), expected);
    }
}

// Each case moves a single field away from the default patch, and that alone must switch the
// command to the form that holds the addresses of the height and colour grids instead of samples.
TEST_F(Terrain, ChangingAnyCompactFieldGivesTheGeneralFormWithTheGridAddresses) {
    struct Case {
        const char* name;
        void (*change)(Patch&);
    };
    const Case cases[] = {
        {"shift", [](Patch& p) { p.shift = 3; }},
        {"a byte of word 1", [](Patch& p) { p.word1[2] = 1; }},
        {"the high half of word 5", [](Patch& p) { p.word5_high = -1; }},
        {"the low half of word 5", [](Patch& p) { p.low_words[0] = 1; }},
        {"word 6", [](Patch& p) { p.low_words[2] = 0x8000; }},
        {"word 7", [](Patch& p) { p.low_words[3] = 4; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        load_slot(1, 3, 64);
        Patch p;
        p.material = 1;
        p.grid_size = 5;
        p.step_shift = 0x21;  // only the low 4 bits count
        // Applied after the common fields so that nothing overwrites it; the expected words below
        // are then computed from the changed patch.
        c.change(p);
        std::vector<std::uint32_t> at;
        const std::uint32_t first = write_patches({p}, &at);
        const std::uint32_t mesh = build_terrain(first);
        const std::uint32_t g = p.shift;
        // Samples left on a side after stepping by a power of two. The low 4 bits of 0x21 give a
        // shift of 1, so 5 samples become (4 >> 1) + 1 = 3, and word 4 carries 3 * 3 = 9 beside
        // the full 25.
        const std::uint32_t m = ((5u - 1) >> 1) + 1;
        // The texture span divided by the 4 intervals between 5 samples. For shift 3 it is 63 << 8
        // = 16128, and a quarter of that is 4032.
        const std::int32_t step = static_cast<std::int32_t>((64u - 1) << (g + 5)) / 4;
        const std::vector<std::uint32_t> expected = {
            0x05000000u | 5u << 16 | 1u << 12 | g,
            u(p.word1[0]) << 24 | u(p.word1[1]) << 16 | u(p.word1[2]) << 8 | p.word1[3],
            read_u32(at[0] + TerrainPatch::heights),
            read_u32(at[0] + TerrainPatch::colours),
            25u << 16 | (m * m) << 2,
            u(p.word5_high) << 16 | p.low_words[0],
            u(p.low_words[1]) << 16 | p.low_words[2],
            u(p.low_words[3]) << 16 | (u(step) & 0xFFFF),
            0x11112222u,
            0x33330000u | ((u(p.word9_low) << g) & 0xFFFF),
        };
        EXPECT_EQ(words_of(mesh), expected);
    }
}

// An empty slot and a slot number beyond the table both count as width 0, so width - 1 becomes -1
// and the step turns negative.
TEST_F(Terrain, WithoutALoadedTextureTheWidthIsZero) {
    // Slot 0 holds no texture; slot 9 lies past the slot table.
    struct Case {
        std::uint16_t material, s;
        std::uint8_t g;
    };
    const Case cases[] = {{0, 3, 0}, {0, 4, 3}, {9, 5, 2}, {0, 2, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.s * 100 + c.g);
        SetUp();
        Patch compact;
        compact.material = c.material;
        Patch general = compact;
        general.shift = c.g;
        general.grid_size = c.s;
        const std::uint32_t mesh = build_terrain(write_patches({compact, general}));
        // (0 - 1) * 32 = -32, of which the low half is 0xFFE0.
        EXPECT_EQ(words_of(mesh, 0).at(7), 0xFFE0u);
        // The division is signed and rounds towards zero. Size 4 with shift 3 gives -256 / 3 =
        // -85, seen as 0xFFAB; an unsigned division would give a different low half. Every size in
        // the table is at least 2, so the divisor is never zero.
        const std::int32_t quotient = static_cast<std::int32_t>(0xFFFFFFFFu << (c.g + 5)) / (c.s - 1);
        EXPECT_EQ(words_of(mesh, 1).at(7) & 0xFFFF, u(quotient) & 0xFFFF);
    }
}

TEST_F(Terrain, TheGridTermOfWord4) {
    struct Case {
        std::uint16_t s;
        std::uint8_t q;
        std::uint32_t word4;
    };
    // The low half is the square of ((s - 1) >> q) + 1, moved up by 2. Size 5 with q 2 gives (4 >>
    // 2) + 1 = 2, so 4. For q 0x13 only the 3 counts: 2 >> 3 is 0, leaving a single sample.
    const Case cases[] = {{4, 1, 16u << 16 | 4u << 2}, {5, 0, 25u << 16 | 25u << 2}, {5, 2, 25u << 16 | 4u << 2},
                          {3, 0x13, 9u << 16 | 1u << 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.s * 100 + c.q);
        SetUp();
        Patch p;
        // A shift of 1 selects the general form, since the compact one has a colour in word 4.
        p.shift = 1;
        p.grid_size = c.s;
        p.step_shift = c.q;
        EXPECT_EQ(words_of(build_terrain(write_patches({p}))).at(4), c.word4);
    }
}

// The step divides by the size minus one, which is 0 for size 1 and -1 for size 0. Both sizes must
// give a step of zero instead.
TEST_F(Terrain, AGeneralPatchOfFewerThanTwoSamplesASideHasNoTextureStep) {
    for (std::uint16_t s : {0, 1}) {
        SCOPED_TRACE(s);
        SetUp();
        load_slot(1, 3, 32);
        Patch p;
        p.shift = 0;
        p.material = 1;
        p.grid_size = s;
        // A recognisable high half: word 7 must keep it while the low half, the step, is zero.
        p.low_words[3] = 0xABCD;
        // The second, default patch shows that the build goes on after the degenerate one.
        const std::uint32_t mesh = build_terrain(write_patches({p, Patch{}}));
        ASSERT_EQ(patches_of(mesh).size(), 2u) << "the patch and the next are drawn";
        EXPECT_EQ(words_of(mesh).at(7), 0xABCD0000u);
    }
}

TEST_F(Terrain, TheListIsAlwaysQueuedNeverBinnedAndSetsUpEachNewMaterial) {
    load_slot(1, 3, 32);
    load_slot(2, 4, 64);
    Patch a, b, c;
    a.material = 1;
    b.material = 1;
    c.material = 2;
    // The first two patches share a material and the third brings a new one, so the width has to
    // change in the middle of the list.
    const std::uint32_t mesh = build_terrain(write_patches({a, b, c}));
    EXPECT_EQ(read_u32(MeshDeferredList::count), 1u);
    EXPECT_EQ(read_u32(MeshDeferredList::at(0) + MeshDeferredList::list), read_u32(mesh + ModelMesh::material_list));
    EXPECT_EQ(read_u32(MeshDeferredList::at(0) + MeshDeferredList::mesh), mesh);
    // Terrain leaves the depth bins alone even though its mesh is placed at a depth of 100.
    EXPECT_EQ(read_u32(DepthBinNode::count), 0u);
    EXPECT_EQ(read_u32(mesh + ModelMesh::depth_list), 0u);
    EXPECT_EQ(read_u32(mesh + ModelMesh::frame_stamp), 7u);
    const std::vector<Command> list = list_at(read_u32(mesh + ModelMesh::material_list));
    ASSERT_GE(list.size(), 2u);
    EXPECT_EQ(list.back().first_two(), cmd::end_list());
    bool geometry = false;
    // The mode may come anywhere in the list; the check asks only that it is set at least once.
    for (const Command& k : list) geometry = geometry || (k.first_two() == cmd::set_geometry_mode(0x2200));
    EXPECT_TRUE(geometry);
    // Each patch's width is its own material's.
    EXPECT_EQ(words_of(mesh, 0).at(7), 0x3E0u);
    EXPECT_EQ(words_of(mesh, 1).at(7), 0x3E0u);
    // (64 - 1) * 32 = 0x7E0, against 31 * 32 = 0x3E0 for the two patches of width 32.
    EXPECT_EQ(words_of(mesh, 2).at(7), 0x7E0u);
    expect_every_block_accounted();
}

// Forty commands of 40 bytes make 1600 bytes. Each patch is numbered in the low half of word 8, so
// a command lost, repeated or moved where one block continues in another is found by its number.
TEST_F(Terrain, ManyPatchesRunAcrossBlocks) {
    std::vector<Patch> patches(40);
    for (std::size_t i = 0; i < patches.size(); ++i) patches[i].word8_low = static_cast<std::uint16_t>(i);
    const std::uint32_t mesh = build_terrain(write_patches(patches));
    const std::vector<Command> p = patches_of(mesh);
    ASSERT_EQ(p.size(), patches.size());
    for (std::size_t i = 0; i < p.size(); ++i) EXPECT_EQ(p[i].words[8] & 0xFFFF, i);
    expect_every_block_accounted();
}

// ---- cached terrain --------------------------------------------------------------------------

class CachedTerrain : public Terrain {
protected:
    // Addresses of the three patches in emulated memory, kept so that tests can edit them between
    // build and refresh.
    std::vector<std::uint32_t> at;
    std::uint32_t mesh = 0;

    // The general patch sits between two compact ones, so index 1 is the only command that holds
    // grid addresses instead of samples.
    void build_three() {
        Patch p;
        p.grid_size = 3;
        Patch general = p;
        general.shift = 1;
        mesh = build_terrain(write_patches({p, general, p}, &at), ModelMesh::keep_lists);
    }
    void refresh() {
        const std::uint32_t F = matrix_at(100.0f);
        // The view stamp changes before the call, so a mesh stamped by the refresh can be told
        // from one that still carries the stamp of its build.
        write_u32(RenderState::at(RenderState::view_stamp), 9);
        set_args({F, F, mesh, 0});
        call(func_8000DC54);
        EXPECT_EQ(v0(), 1u);
    }
    // Joins the 40 bytes, ten words, of each patch command, so a single comparison covers them
    // all.
    std::vector<std::uint8_t> list_bytes() const {
        std::vector<std::uint8_t> out;
        for (const Command& c : patches_of(mesh)) {
            const std::vector<std::uint8_t> b = read_bytes(c.address, 40);
            out.insert(out.end(), b.begin(), b.end());
        }
        return out;
    }
};

TEST_F(CachedTerrain, TheBuildRecordsEachPatchCommand) {
    build_three();
    EXPECT_NE(read_u32(mesh + ModelMesh::flags) & ModelMesh::kept_lists, 0u);
    std::vector<std::uint32_t> records;
    const std::uint32_t chain = read_u32(mesh + ModelMesh::primitive_records);
    ASSERT_NE(chain, 0u);
    // Entries run until the first zero word; the bound stops the scan at the end of the block if
    // it is completely full.
    for (std::uint32_t i = 0; i < DisplayListBlock::words; ++i) {
        const std::uint32_t r = read_u32(chain + DisplayListBlock::data + 4 * i);
        if (r == 0) break;
        records.push_back(r);
    }
    std::vector<std::uint32_t> commands;
    for (const Command& c : patches_of(mesh)) commands.push_back(c.address);
    // Records and commands must agree in order as well as in value, because a refresh has to find
    // the command that belongs to each patch.
    EXPECT_EQ(records, commands);
    EXPECT_EQ(read_u32(MeshDeferredList::count), 1u);
}

TEST_F(CachedTerrain, ARefreshWithoutChangesOnlyStampsAndClearsTheRequest) {
    build_three();
    write_u32(mesh + ModelMesh::flags, read_u32(mesh + ModelMesh::flags) | ModelMesh::refresh_patches);
    // The source data is altered without setting the change bit, so a refresh that rewrote every
    // patch would alter the list bytes and fail below.
    for (std::uint32_t p : at) write_u8(p + TerrainPatch::word8_low + 1, 0x99);  // no change bit
    const std::vector<std::uint8_t> before = list_bytes();
    // The build has already queued the list once, so the count is compared with its value before
    // the refresh and not with zero.
    const std::uint32_t deferred = read_u32(MeshDeferredList::count);
    refresh();
    EXPECT_EQ(list_bytes(), before);
    EXPECT_EQ(read_u32(mesh + ModelMesh::frame_stamp), 9u);
    EXPECT_EQ(read_u32(mesh + ModelMesh::flags) & ModelMesh::refresh_patches, 0u);
    EXPECT_EQ(read_u32(MeshDeferredList::count), deferred) << "nothing queued";
}

// Runs once for each position in the chain, because the first, middle and last patch must each be
// matched with their own command.
TEST_F(CachedTerrain, OneChangedPatchRewritesOnlyItsCommand) {
    for (std::uint32_t changed = 0; changed < 3; ++changed) {
        SCOPED_TRACE(changed);
        SetUp();
        build_three();
        write_u32(mesh + ModelMesh::flags, read_u32(mesh + ModelMesh::flags) | ModelMesh::refresh_patches);
        const std::vector<Command> old = patches_of(mesh);
        // All three patches get new data but only one gets the change bit, so an unwanted rewrite
        // of a neighbour becomes visible.
        for (std::uint32_t p : at) write_u16(p + TerrainPatch::word8_low, 0x5A5A);
        // Heights are one byte per sample, so this changes only sample (0,0).
        write_u8(read_u32(at[changed] + TerrainPatch::heights), 0x40);
        write_u16(at[changed] + TerrainPatch::bits, TerrainPatch::changed | TerrainPatch::command_bit);
        refresh();
        const std::vector<Command> now = patches_of(mesh);
        ASSERT_EQ(now.size(), 3u);
        for (std::uint32_t i = 0; i < 3; ++i) {
            // The commands must stay where they were, since the refresh writes over them in place.
            EXPECT_EQ(now[i].address, old[i].address);
            if (i != changed) {
                EXPECT_EQ(now[i].words, old[i].words) << i;
                continue;
            }
            // The high half is still the 0x1111 of the build, and the low half is the value
            // written above.
            EXPECT_EQ(now[i].words[8], 0x11115A5Au);
            EXPECT_EQ(now[i].words[0] & 0x100, 0x100u);
            // The general command at index 1 is left out: its word 1 holds bytes of the patch, and
            // its heights are reached through an address.
            if (i != 1) { EXPECT_EQ(now[i].words[1] >> 20, 0x040u) << "the new height (0,0)"; }
        }
        // The change bit is cleared once the patch has been handled, while the command bit stays.
        EXPECT_EQ(read_u16(at[changed] + TerrainPatch::bits), TerrainPatch::command_bit);
        EXPECT_EQ(read_u32(mesh + ModelMesh::flags) & ModelMesh::refresh_patches, 0u);
    }
}

// ---- the port's hook -------------------------------------------------------------------------------

std::vector<std::uint32_t> hooked;
// Register a2 holds the third argument, which is the mesh address in the builder's call.
void note_terrain(std::uint8_t*, RegisterContext* ctx) { hooked.push_back(mips::lo32(ctx->r[mips::a2])); }

TEST_F(Terrain, TheHookSeesEachBuildsMeshAndChangesNothingDrawn) {
    const std::uint32_t first = write_patches({Patch{}, Patch{}});
    const std::uint32_t plain = build_terrain(first);
    // Words of the second patch, from a build made before the test installs its own hook, to
    // compare with the hooked build of the same patches.
    const std::vector<std::uint32_t> without = words_of(plain, 1);
    hooked.clear();
    translated::support::GameHooks& hooks = translated::support::game_hooks();
    // The hook table is reached by reference and outlives the test, so the previous hook is put
    // back after the build; otherwise later tests would go on filling the vector.
    translated::support::GameHook* const saved = hooks.terrain_build;
    hooks.terrain_build = note_terrain;
    const std::uint32_t mesh = build_terrain(first);
    hooks.terrain_build = saved;
    // Exactly one entry: the hook runs once for the build and receives that build's mesh.
    EXPECT_EQ(hooked, (std::vector<std::uint32_t>{mesh}));
    EXPECT_EQ(words_of(mesh, 1), without);
}

}  // namespace
