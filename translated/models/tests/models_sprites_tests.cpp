// Sprite meshes: the material-sorted and depth-sorted lists, the fixed
// matrix of the oriented parts, the depth order, the sprite command's size
// and texture words, the vertex batch's limit and the oriented quads built
// on the CPU.
#include <gtest/gtest.h>

#include <cmath>

#include "models/tests/models_fixture.h"

using namespace models_test;

namespace {

// Fixture for building whole sprite meshes: a test describes its sprites in C++, build_sprites
// writes them to emulated memory and runs the translated builder, and the other helpers decode the
// display lists that the mesh then points to.
class Sprites : public ModelTest {
protected:
    // The base fixture must be ready before the sprite data is planted on top of it. Table-driven
    // tests call this again at the start of each case, so counts and lists left by one case do not
    // reach the next.
    void SetUp() override {
        ModelTest::SetUp();
        plant_sprite_data();
    }
    // The same matrix address goes in as both the first and second argument. The check on the
    // result is non-fatal, so the mesh address is returned even when the builder fails, and the
    // caller's own checks still run.
    std::uint32_t build_sprites(const std::vector<Sprite>& sprites, float tz = 0.0f) {
        const std::uint32_t mesh = write_mesh(ModelMesh::sprite_mesh, write_sprites(sprites), 0);
        const std::uint32_t F = matrix_at(tz);
        set_args({F, F, mesh, 0});
        call(func_8000EAB0);
        EXPECT_EQ(v0(), 1u);
        return mesh;
    }
    // A zero in the field means that the mesh has no such list, which is given back as an empty
    // vector, so address 0 is not walked as if it were a block.
    std::vector<Command> list_of(std::uint32_t mesh, std::uint32_t field) const {
        const std::uint32_t first = read_u32(mesh + field);
        return first == 0 ? std::vector<Command>{} : list_at(first);
    }
    // Compares both words, so loads of other modelview matrices are not counted.
    static std::size_t fixed_matrices(const std::vector<Command>& list) {
        std::size_t n = 0;
        for (const Command& c : list) n += c.first_two() == cmd::modelview_matrix(SpriteData::fixed_matrix) ? 1 : 0;
        return n;
    }
    // The vertex each sprite command of the list names, in list order: the
    // load before it gives the data block.
    std::vector<std::uint32_t> sprite_vertices(const std::vector<Command>& list) const {
        std::vector<std::uint32_t> out;
        std::uint32_t data = 0;
        for (const Command& c : list) {
            // Slots are relative to the latest load, so the data address has to be replaced at
            // each 0x04 command; a list with several loads would otherwise give vertices from the
            // wrong batch.
            if (c.opcode() == 0x04) data = c.words[1];
            // Bits 8 to 15 of word 0 hold the slot times 5, and a vertex takes 8 bytes: a field of
            // 10 is slot 2, which lies 16 bytes into the loaded data.
            if (c.opcode() == 0xBD) out.push_back(data + 8 * (((c.words[0] >> 8) & 0xFF) / 5));
        }
        return out;
    }
};

constexpr std::uint16_t oriented_kind = MeshSprite::rotate;

// The matrix is expected once for a list holding at least one oriented sprite, however many there
// are, and not at all for a list of plain ones. Two oriented opaque sprites therefore still give
// 1.
TEST_F(Sprites, TheFixedMatrixIsWrittenOncePerPartWithOrientedSprites) {
    struct Case {
        const char* name;
        std::vector<std::uint16_t> flags;
        // Expected number of fixed matrix loads in the material list and in the depth list.
        std::size_t material, depth;
    };
    const Case cases[] = {
        {"kind 0 only", {0, 0}, 0, 0},
        {"oriented opaque", {0, oriented_kind, oriented_kind}, 1, 0},
        {"oriented in both", {oriented_kind, oriented_kind | MeshSprite::depth_sorted, MeshSprite::depth_sorted}, 1, 1},
        {"kind 0 depth-sorted", {MeshSprite::depth_sorted}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        std::vector<Sprite> sprites;
        for (std::uint16_t f : c.flags) {
            Sprite e;
            e.flags = f;
            // The size is read before the push, so the sprites get z 0, 10, 20 and no two share a
            // depth.
            e.z = static_cast<std::int16_t>(10 * sprites.size());
            sprites.push_back(e);
        }
        const std::uint32_t mesh = build_sprites(sprites);
        const std::vector<Command> material = list_of(mesh, ModelMesh::material_list);
        const std::vector<Command> depth = list_of(mesh, ModelMesh::depth_list);
        EXPECT_EQ(fixed_matrices(material), c.material);
        EXPECT_EQ(fixed_matrices(depth), c.depth);
        for (const std::vector<Command>* list : {&material, &depth}) {
            // Before the first quad, after the last sprite command.
            std::size_t matrix = list->size(), quad = list->size(), sprite = 0;
            // The list size serves as "not found" for the matrix and the quad. The position of the
            // last sprite command starts at 0, so in a list without any the later check only asks
            // that the matrix is not the very first command.
            for (std::size_t i = 0; i < list->size(); ++i) {
                const Command& k = (*list)[i];
                if (k.first_two() == cmd::modelview_matrix(SpriteData::fixed_matrix)) matrix = i;
                // Only the first quad is kept, while the sprite position below is overwritten each
                // time and ends at the last one.
                if (k.opcode() == 0xB4 && quad == list->size()) quad = i;
                if (k.opcode() == 0xBD) sprite = i;
            }
            // A list without quads has no oriented part, so there is no order to check. Otherwise
            // the matrix must stand between the two parts: any earlier and it would apply to plain
            // sprites, any later and the first quad would miss it.
            if (quad < list->size()) {
                EXPECT_LT(matrix, quad);
                EXPECT_GT(matrix, sprite);
            }
        }
        // Both lists are always queued; the depth node knows whether a material list goes before it.
        const bool has_material = read_u32(mesh + ModelMesh::material_list) != 0;
        // A mesh with only depth-sorted sprites leaves this queue empty.
        EXPECT_EQ(read_u32(MeshDeferredList::count), has_material ? 1u : 0u);
        if (read_u32(mesh + ModelMesh::depth_list) != 0) {
            EXPECT_EQ(read_u32(DepthBinNode::count), 1u);
            // The flag is 1 only when the depth list stands alone; with a material list before it
            // the flag is 0.
            EXPECT_EQ(read_u8(DepthBinNode::nodes + DepthBinNode::flag), has_material ? 0u : 1u);
        }
        expect_every_block_accounted();
    }
}

TEST_F(Sprites, TheDepthPartRunsFromTheHighestBucketDownWithinTheOccupiedRange) {
    // A stale chain in bucket 400, above the highest, carries the stamp the
    // sort is about to use: it must not be visited; nor one in bucket 2.
    const std::uint32_t next_stamp = read_u8(MeshBuckets::pass_stamp) + 1;
    const std::uint32_t stray = write_sprite(Sprite{});
    // One bucket lies above the occupied range and one below it, so both ends of the walk are
    // tested. The stamps match, which leaves the range itself as the only thing that keeps these
    // chains out.
    for (std::uint32_t bucket : {400u, 2u}) {
        const std::uint32_t slot = take(8);
        // A zero link ends the chain after this one slot.
        write_u32(slot + MeshBuckets::slot_previous, 0);
        write_u32(slot + MeshBuckets::slot_primitive, stray);
        write_u32(MeshBuckets::depth_heads + 4 * bucket, slot);
        write_u8(MeshBuckets::depth_stamps + bucket, static_cast<std::uint8_t>(next_stamp));
    }
    std::vector<Sprite> sprites;
    // The depths are given in an order that is neither the expected one nor its reverse, so a list
    // that merely kept or reversed the input order would fail.
    for (std::int16_t z : {5, 300, 100}) {
        Sprite e;
        e.flags = MeshSprite::depth_sorted;
        e.z = z;
        sprites.push_back(e);
    }
    const std::uint32_t mesh = build_sprites(sprites);
    std::vector<std::int32_t> order;
    for (std::uint32_t v : sprite_vertices(list_of(mesh, ModelMesh::depth_list))) {
        // The z of a vertex record is at offset 4, a signed 16-bit value.
        order.push_back(static_cast<std::int16_t>(read_u16(v + 4)));
    }
    // The whole vector is compared, so a visited stray sprite would show up as an extra entry.
    EXPECT_EQ(order, (std::vector<std::int32_t>{300, 100, 5}));
}

TEST_F(Sprites, TheSizeWordFollowsEachListsOwnScaleAndTheUnsignedRule) {
    load_slot(1, 3, 32, 16);
    struct Case {
        float width, height;
    };
    // Below 2^31 in both lists; at or past it in the depth list; in both.
    const Case cases[] = {{8, 4}, {2.5f, 0.1f}, {3.0e8f, 3.0f}, {5.0e8f, 1.0e8f}, {1.0e8f, 5.0e8f}};
    // The fraction is dropped and the low 16 bits are kept. Going through 64 bits holds products
    // past the signed 32-bit range, such as 3.0e8 * 8 = 2.4e9, without overflow.
    const auto rule = [](float v) {
        const double d = static_cast<double>(v);
        return static_cast<std::uint32_t>(static_cast<std::uint64_t>(d) & 0xFFFF);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        SetUp();
        // The slot is loaded after SetUp, so the texture size expected below does not depend on
        // what the reset leaves in the slot.
        load_slot(1, 3, 32, 16);
        Sprite opaque, sorted;
        opaque.width = sorted.width = c.width;
        opaque.height = sorted.height = c.height;
        opaque.material = sorted.material = 1;
        sorted.flags = MeshSprite::depth_sorted;
        // The two sprites differ only in the depth flag, so each list gets exactly one and the two
        // size words can be compared directly.
        const std::uint32_t mesh = build_sprites({opaque, sorted});
        const std::vector<Command> m = with_opcode(list_of(mesh, ModelMesh::material_list), 0xBD);
        const std::vector<Command> d = with_opcode(list_of(mesh, ModelMesh::depth_list), 0xBD);
        ASSERT_EQ(m.size(), 1u);
        ASSERT_EQ(d.size(), 1u);
        // Width is in the high half and height in the low. For 2.5 by 0.1 this list gives 10 and
        // 0, the word 0x000A0000.
        EXPECT_EQ(m[0].words[3], rule(c.width * 4.0f) << 16 | rule(c.height * 4.0f));
        // The depth list scales by 8 instead of 4, so the same 2.5 by 0.1 gives 20 and 0.
        EXPECT_EQ(d[0].words[3], rule(c.width * 8.0f) << 16 | rule(c.height * 8.0f));
        // Each texture size is multiplied by 32 within its half: 32 by 16 becomes 0x0400 and
        // 0x0200. It does not change with the list's scale.
        EXPECT_EQ(m[0].words[4], 32u << 21 | 16u << 5);
        EXPECT_EQ(d[0].words[4], 32u << 21 | 16u << 5);
    }
}

TEST_F(Sprites, TheSpriteCommandCarriesSlotModeColourAndFog) {
    write_u8(RenderState::at(RenderState::fog_colour), 0x12);
    write_u8(RenderState::at(RenderState::fog_colour) + 1, 0x34);
    write_u8(RenderState::at(RenderState::fog_colour) + 2, 0x56);
    Sprite white, coloured;
    // The mode expected below is the flag bits from 0x400 upwards moved down by ten: 0x1400 gives
    // 5, and the 0x800 of the other sprite gives 2.
    white.flags = 0x400 | 0x1000;
    coloured.flags = MeshSprite::own_colour | 0x800;
    const std::uint32_t mesh = build_sprites({white, coloured});
    const std::vector<Command> s = with_opcode(list_of(mesh, ModelMesh::material_list), 0xBD);
    ASSERT_EQ(s.size(), 2u);
    // Newest first within a bucket: the later sprite takes slot 0.
    EXPECT_EQ(s[0].words[0], cmd::sprite_word0(0, 2));
    // This sprite has own_colour set and shows its own colour; the one without the flag is
    // expected in white.
    EXPECT_EQ(s[0].words[1], 0x11223344u);
    EXPECT_EQ(s[1].words[0], cmd::sprite_word0(1, 5));
    EXPECT_EQ(s[1].words[1], 0xFFFFFFFFu);
    // The three fog bytes fill the word from the top, and the lowest byte stays zero.
    EXPECT_EQ(s[1].words[2], 0x12345600u);
    EXPECT_EQ(s[1].words[5], 0u);
    // The vertex record is copied as it is.
    const std::vector<std::uint32_t> v = sprite_vertices(list_of(mesh, ModelMesh::material_list));
    EXPECT_EQ(read_u16(v[0] + 6), 0x77u);
}

// One load holds at most 32 vertices. The chain runs backwards, so sprites 32 down to 1 fill the
// first load and sprite 0 is left alone in the second.
TEST_F(Sprites, TheThirtyThirdVertexClosesTheLoadBeforeItsOwnVertex) {
    std::vector<Sprite> sprites(33);
    // The x coordinate carries the sprite's index, so a vertex found through the list tells which
    // sprite it came from.
    for (std::size_t i = 0; i < sprites.size(); ++i) sprites[i].x = static_cast<std::int16_t>(i);
    const std::uint32_t mesh = build_sprites(sprites);
    const std::vector<Command> list = list_of(mesh, ModelMesh::material_list);
    std::vector<std::uint32_t> loads;
    std::size_t second_load = 0, last_sprite = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i].opcode() == 0x04) {
            loads.push_back(list[i].words[0]);
            // Ends at the last load of the list, which is the second one once the count below has
            // been confirmed.
            second_load = i;
        }
        if (list[i].opcode() == 0xBD) last_sprite = i;
    }
    ASSERT_EQ(loads.size(), 2u);
    // Only the first word, with count and first slot, is compared, because the second holds an
    // address chosen during the build.
    EXPECT_EQ(loads[0], cmd::vertex_load(32, 0).w0);
    EXPECT_EQ(loads[1], cmd::vertex_load(1, 0).w0);
    EXPECT_LT(second_load, last_sprite);
    // Slots start again at 0 after the new load; a slot of 32 would lie outside the batch.
    EXPECT_EQ(list[last_sprite].words[0], cmd::sprite_word0(0, 0));
    const std::vector<std::uint32_t> v = sprite_vertices(list);
    EXPECT_EQ(read_u16(v.back()), 0u) << "the chain runs newest first: the last command is the first sprite";
    expect_every_block_accounted();
}

// The sprite is still drawn, only with a zero size word, so a missing texture does not drop the
// command.
TEST_F(Sprites, AScreenSpriteWithoutALoadedTextureHasNoTextureSize) {
    Sprite e;
    e.material = 0;  // slot 0 holds no texture
    const std::uint32_t mesh = build_sprites({e});
    const std::vector<Command> s = with_opcode(list_of(mesh, ModelMesh::material_list), 0xBD);
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].words[4], 0u);
}

// ---- oriented quads --------------------------------------------------------------------------------

class OrientedQuad : public Sprites {
protected:
    static constexpr std::uint32_t batch = 0x80570000u;
    static constexpr std::uint32_t out = 0x80571000u;
    // The quad routine is called directly here, so the batch and output state that it uses has to
    // be set up by hand. The 64 zeroed bytes also let a test prove that nothing was written.
    void SetUp() override {
        Sprites::SetUp();
        write_u32(BatchState::vertex_data, batch);
        write_u8(BatchState::vertex_count, 0);
        write_bytes(out, std::vector<std::uint8_t>(64, 0));
        // Makes the output look like a block that begins at out.
        write_u32(dl_block_end, out + DisplayListBlock::end);
    }
    // Returns the low 32 bits of the result register, the address following the last command
    // written; if it equals out, nothing was emitted.
    std::uint32_t quad(const Sprite& e, float tz = 100.0f) {
        const std::uint32_t sprite = write_sprite(e);
        const std::uint32_t F = matrix_at(tz);
        set_args({out, sprite, F});
        call(func_8000E334);
        return mips::lo32(v0());
    }
};

TEST_F(OrientedQuad, CornersTurnByTheAngleAboutTheAnchor) {
    struct Case {
        float angle;
        std::uint16_t flags, anchor_x, anchor_y;
    };
    // The anchor is a fraction of the size over 65535: for 40 by 20, the pair 32768 and 65535 puts
    // the turning point about 20 across and exactly 20 down.
    const Case cases[] = {{30, MeshSprite::rotate, 0, 0},
                          {-45, MeshSprite::rotate, 32768, 65535},
                          {30, MeshSprite::rotate | MeshSprite::turned, 0, 0},
                          {0, 0x3000 /* kind bits clear of rotate */, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        SetUp();
        Sprite e;
        e.x = 10;
        e.y = 20;
        e.z = 5;
        e.width = 40;
        e.height = 20;
        e.angle = c.angle;
        e.flags = c.flags;
        e.anchor_x = c.anchor_x;
        e.anchor_y = c.anchor_y;
        const std::uint32_t next = quad(e);
        // Two commands of 8 bytes and a quad of 32 make 48 bytes.
        EXPECT_EQ(next, out + 8 + 8 + 32);
        const double pi = 3.14159265358979323846;
        // The angle counts only with the rotate bit, and the turned bit adds a quarter turn to it.
        double angle = (c.flags & MeshSprite::rotate) != 0 ? c.angle * pi / 180 : 0.0;
        if ((c.flags & MeshSprite::turned) != 0) angle += pi / 2;
        const double cs = std::cos(angle), sn = std::sin(angle);
        const double a = 40.0 * (c.anchor_x / 65535.0), b = 20.0 * (c.anchor_y / 65535.0);
        const double corners[4][2] = {{-a, -b}, {40 - a, -b}, {40 - a, 20 - b}, {-a, 20 - b}};
        for (std::uint32_t k = 0; k < 4; ++k) {
            // With 30 degrees and anchor 0, corner (40, 0) goes to x = 10 + 34.64, cut to 44, and
            // y = 20 - 20 = 0.
            const double x = 10 + corners[k][0] * cs + corners[k][1] * sn;
            const double y = 20 - corners[k][0] * sn + corners[k][1] * cs;
            // One unit of tolerance is allowed because a tiny rounding difference near a whole
            // number changes the truncated result by 1.
            EXPECT_NEAR(static_cast<std::int16_t>(read_u16(batch + 8 * k)), std::trunc(x), 1.0) << k;
            EXPECT_NEAR(static_cast<std::int16_t>(read_u16(batch + 8 * k + 2)), std::trunc(y), 1.0) << k;
            // The sprite's z of 5 plus the matrix translation of 100.
            EXPECT_EQ(read_u16(batch + 8 * k + 4), 105u);
        }
        EXPECT_EQ(read_u8(BatchState::vertex_count), 4u);
        EXPECT_EQ(read_u32(out), 0xFA008000u);
        EXPECT_EQ(read_u32(out + 4), 0xFFFFFFFFu);
        EXPECT_EQ(read_u32(out + 8), 0xEE000000u);
        // The index bytes are vertex numbers times 5, so 15, 0, 5, 10 name vertices 3, 0, 1, 2 of
        // the batch.
        const std::uint32_t expected_quad[8] = {0xB4000006u, 15u << 24 | 0u << 16 | 5u << 8 | 10u, 0, 0, 0,
                                                0x10000000u, 0x10001000u, 0x1000u};
        for (std::uint32_t i = 0; i < 8; ++i) EXPECT_EQ(read_u32(out + 16 + 4 * i), expected_quad[i]) << i;
    }
}

TEST_F(OrientedQuad, AlignedSpritesFollowTheirProjectedDirection) {
    struct Case {
        std::int16_t dx, dy;
    };
    // The up vector (0, 1, 0): a direction up leaves the quad as it is; one
    // to the right turns it a quarter.
    const Case cases[] = {{0, 10}, {10, 0}, {-7, -7}, {3, -4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dx * 100 + c.dy);
        SetUp();
        Sprite e;
        e.flags = MeshSprite::align;
        e.direction[0] = c.dx;
        e.direction[1] = c.dy;
        // The depth component is non-zero but does not enter the expected angle, which uses the
        // projected x and y alone.
        e.direction[2] = 9;
        e.width = 16;
        e.height = 8;
        quad(e);
        const double n = std::hypot(c.dx, c.dy);
        // Cosine of the angle between the projected direction and up. For (3, -4) the length is 5,
        // giving -0.8.
        const double cs = c.dy / n;
        // The root gives only the size of the sine, and the sign has to come from dx. Direction
        // (10, 0) gives cosine 0 and sine -1, so corner (16, 0) lands on (0, 16).
        double sn = std::sqrt(1 - cs * cs);
        if (c.dx > 0) sn = -sn;  // the cross product of d and up is dx
        const double corners[4][2] = {{0, 0}, {16, 0}, {16, 8}, {0, 8}};
        for (std::uint32_t k = 0; k < 4; ++k) {
            const double x = corners[k][0] * cs + corners[k][1] * sn;
            const double y = -corners[k][0] * sn + corners[k][1] * cs;
            EXPECT_NEAR(static_cast<std::int16_t>(read_u16(batch + 8 * k)), std::trunc(x), 1.0) << k;
            EXPECT_NEAR(static_cast<std::int16_t>(read_u16(batch + 8 * k + 2)), std::trunc(y), 1.0) << k;
        }
    }
}

// With only z set, the projected direction has length zero and no angle can be derived from it.
// The output address, the vertex count and the buffer must all stay as they were.
TEST_F(OrientedQuad, ADirectionAlongTheLineOfSightWritesNothing) {
    Sprite e;
    e.flags = MeshSprite::align;
    e.direction[2] = 50;
    EXPECT_EQ(quad(e), out);
    EXPECT_EQ(read_u8(BatchState::vertex_count), 0u);
    EXPECT_EQ(read_bytes(out, 64), std::vector<std::uint8_t>(64, 0));
}

}  // namespace
