// The walk of a view's model tree: matrices down the tree, node matrices
// only for nodes with meshes, lights into model space, the continue flag,
// shared meshes built once a view, cached meshes only queued, the depth
// bins, and the build of a loaded mesh outside the walk.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "aesk_testing/translated/game_data.h"
#include "models/tests/models_fixture.h"

using namespace models_test;

namespace {

// Each test drives translated routines on models planted in the emulated memory, then reads the
// results back from that same memory: the queue, the matrix area and the display lists.
class Walk : public ModelTest {
protected:
    // The base set-up runs first because the sprite constants are planted into the memory it
    // prepares. Some tests call SetUp again in mid-body to begin a new case with empty queues.
    void SetUp() override {
        ModelTest::SetUp();
        plant_sprite_data();
    }

    // A plain opaque mesh of one triangle.
    std::uint32_t plain_mesh(std::uint32_t flags = 0) {
        // The three indices match the three vertices of the run, so no index points past it. C++
        // leaves the order of the two inner writes open, so a test must not count on which of them
        // lies lower in memory.
        return write_mesh(flags, write_group({triangle(0, 1, 2)}), write_vertex_run(3));
    }

    // Runs the walk as a view's draw would start it: from the root node, with the address of the
    // view's matrix as the parent matrix. The view is passed as well, since the walk takes its
    // lights from there. The walk's result is then in v0().
    void walk(std::uint32_t view) {
        set_args({read_u32(view + view_record::root), view + view_record::matrix, 0, view});
        call(func_80010234);
    }

    struct Entry {
        std::uint32_t list, matrix, mesh;
        friend bool operator==(const Entry&, const Entry&) = default;
    };
    // Reads the queue in the order in which the walk filled it, so comparing with a literal vector
    // also checks the drawing order. The matrix column tells which node queued the mesh.
    std::vector<Entry> deferred() const {
        std::vector<Entry> out;
        for (std::uint32_t i = 0; i < read_u32(MeshDeferredList::count); ++i) {
            const std::uint32_t e = MeshDeferredList::at(i);
            out.push_back({read_u32(e + MeshDeferredList::list), read_u32(e + MeshDeferredList::matrix),
                           read_u32(e + MeshDeferredList::mesh)});
        }
        return out;
    }
    // The integer part of the translation z of the fixed-point matrix at m.
    std::int32_t fixed_z(std::uint32_t m) const {
        // The word packs two 16-bit integer parts with z in the upper half, so 0x00550001 gives
        // 0x55 = 85. The cast to a signed half keeps negative depths negative.
        return static_cast<std::int16_t>(read_u32(m + mtx_fixed::integer_word(3, 1)) >> 16);
    }
};

TEST_F(Walk, ANodeWithoutMeshesWritesNoMatrixButItsChildrenSeeIt) {
    const std::uint32_t mesh = plain_mesh();
    const std::uint32_t child = write_node(mesh, 0, 0, 0, 0, 25);
    const std::uint32_t root = write_node(0, child, 0, 0, 0, 50);
    const std::uint32_t view = write_view(root);
    // The three translations differ so that a lost one shows: 10 + 50 + 25 = 85, against 75
    // without the view, 35 without the root and 60 without the child.
    write_float(view + view_record::matrix + mtx43::translation(2), 10);
    walk(view);
    EXPECT_EQ(v0(), 1u);
    EXPECT_EQ(read_u32(matrix_write_ptr), matrix_area + 64) << "one matrix, for the node with a mesh";
    EXPECT_EQ(fixed_z(matrix_area), 85) << "view, root and child translations composed";
    EXPECT_EQ(deferred(), (std::vector<Entry>{{read_u32(mesh + ModelMesh::material_list), matrix_area, mesh}}));
    // The walk clears its current-mesh pointer when it is done, so nothing later can mistake the
    // last mesh for one still being built.
    EXPECT_EQ(read_u32(ModelWalk::current_mesh), 0u);
    EXPECT_EQ(read_u32(mesh + ModelMesh::frame_stamp), 7u);
}

TEST_F(Walk, EveryMeshOfANodeSharesItsMatrixAndSiblingsTakeTheNext) {
    // The second mesh is written first because the first one's link needs its address.
    const std::uint32_t second = plain_mesh();
    const std::uint32_t first = plain_mesh();
    write_u32(first + ModelMesh::next, second);
    const std::uint32_t sibling_mesh = plain_mesh();
    const std::uint32_t sibling = write_node(sibling_mesh, 0, 0, 0, 0, 7);
    const std::uint32_t root = write_node(first, 0, sibling, 0, 0, 3);
    walk(write_view(root));
    const std::vector<Entry> got = deferred();
    // A fatal check, since the lines below index three entries and would read past a shorter
    // vector.
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].matrix, matrix_area);
    EXPECT_EQ(got[1].matrix, matrix_area);
    EXPECT_EQ(got[2].matrix, matrix_area + 64);
    EXPECT_EQ((std::vector<std::uint32_t>{got[0].mesh, got[1].mesh, got[2].mesh}),
              (std::vector<std::uint32_t>{first, second, sibling_mesh}));
    // 7 and not 3 + 7 = 10: a sibling composes with the parent's matrix, not with that of the node
    // before it.
    EXPECT_EQ(fixed_z(matrix_area + 64), 7);
}

TEST_F(Walk, TheDrawerIsChosenByTheMeshFlags) {
    // Bit 31 wins over bit 30: the terrain drawer reads patches, the sprite
    // drawer sprites, the standard build primitive groups.
    const std::uint32_t terrain = write_mesh(ModelMesh::terrain_mesh | ModelMesh::sprite_mesh, write_patches({Patch{}}), 0);
    const std::uint32_t sprites = write_mesh(ModelMesh::sprite_mesh, write_sprites({Sprite{}}), 0);
    const std::uint32_t standard = plain_mesh();
    // All three meshes hang on one node, so a single walk has to choose the drawer afresh for each
    // mesh of the chain.
    write_u32(terrain + ModelMesh::next, sprites);
    write_u32(sprites + ModelMesh::next, standard);
    walk(write_view(write_node(terrain)));
    EXPECT_EQ(v0(), 1u);
    // Each list must hold exactly one mark of its own drawer for its one element: one 0x05 command
    // for the patch, one 0xBD command for the sprite, one primitive for the triangle. A mesh sent
    // to another drawer would fail its line.
    EXPECT_EQ(with_opcode(list_at(read_u32(terrain + ModelMesh::material_list)), 0x05).size(), 1u);
    EXPECT_EQ(with_opcode(list_at(read_u32(sprites + ModelMesh::material_list)), 0xBD).size(), 1u);
    EXPECT_EQ(primitives_of(list_at(read_u32(standard + ModelMesh::material_list))).size(), 1u);
    EXPECT_EQ(read_u32(MeshDeferredList::count), 3u);
}

TEST_F(Walk, TwoUsersOfASharedMeshInOneViewBuildItOnceAndQueueItTwice) {
    const std::uint32_t shared = plain_mesh();
    // A user mesh has no geometry or vertices of its own, only the address of the shared mesh, so
    // whatever is queued for it must come from there.
    const auto user = [&] {
        const std::uint32_t u = write_mesh(ModelMesh::shared_mesh, 0, 0);
        write_u32(u + ModelMesh::shared, shared);
        return u;
    };
    const std::uint32_t a = user(), b = user();
    // The second user sits on a sibling node and so gets the second matrix, 64 bytes on. That lets
    // the two queue entries be told apart although they name the same list.
    const std::uint32_t root = write_node(a, 0, write_node(b));
    walk(write_view(root));
    const std::uint32_t list = read_u32(shared + ModelMesh::material_list);
    EXPECT_EQ(deferred(), (std::vector<Entry>{{list, matrix_area, shared}, {list, matrix_area + 64, b}}))
        << "the first user's build queues the mesh itself, the second queues it for itself";
    EXPECT_EQ(read_u16(FrameCycle::shared_mesh_count), 1u);
    EXPECT_EQ(read_u32(FrameCycle::shared_meshes), shared);
    // This bit on the shared mesh records that the current walk has already queued it.
    EXPECT_NE(read_u32(shared + ModelMesh::state) & ModelMesh::queued_this_walk, 0u);

    // A cached shared mesh without refresh requests is listed at every visit.
    SetUp();
    // The flags say that the lists are already built, and the geometry is 0, so the queued list
    // can only be the address planted below.
    const std::uint32_t kept = write_mesh(ModelMesh::keep_lists | ModelMesh::kept_lists, 0, 0);
    write_u32(kept + ModelMesh::material_list, 0x80577000u);
    const std::uint32_t c = write_mesh(ModelMesh::shared_mesh, 0, 0), d = write_mesh(ModelMesh::shared_mesh, 0, 0);
    write_u32(c + ModelMesh::shared, kept);
    write_u32(d + ModelMesh::shared, kept);
    walk(write_view(write_node(c, 0, write_node(d))));
    // The mesh built above was listed once for two visits; the cached one is listed twice for two.
    // Its queue entries also name the users c and d, never the kept mesh itself.
    EXPECT_EQ(read_u16(FrameCycle::shared_mesh_count), 2u);
    EXPECT_EQ(deferred(), (std::vector<Entry>{{0x80577000u, matrix_area, c}, {0x80577000u, matrix_area + 64, d}}));
}

TEST_F(Walk, TheViewDepthOfANodeChoosesItsBin) {
    struct Case {
        float z;
        std::uint32_t bin;
    };
    // Bins are 512 deep: 1023.9 / 512 is just under 2 and gives bin 1, and 32767 / 512 gives 63.
    // Depths below 512, negative ones included, stay in bin 0, and 32768 / 512 = 64 is held at the
    // last bin, 63.
    const Case cases[] = {{-511, 0}, {511, 0}, {-5000, 0}, {512, 1}, {1023.9f, 1}, {32767, 63}, {32768, 63}, {1e6f, 63}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.z);
        // Starts each case with an empty node table. Otherwise the count would grow past 1 and the
        // bin would not point at the first node.
        SetUp();
        // A cached mesh needs no geometry. Only its depth list is set and its material list stays
        // 0, which is why the deferred queue must remain empty.
        const std::uint32_t mesh = write_mesh(ModelMesh::keep_lists | ModelMesh::kept_lists, 0, 0);
        write_u32(mesh + ModelMesh::depth_list, 0x80578000u);
        const std::uint32_t F = matrix_at(c.z);
        set_args({F, F, mesh, 0});
        call(func_8000FEE8);
        EXPECT_EQ(v0(), 1u);
        ASSERT_EQ(read_u32(DepthBinNode::count), 1u);
        EXPECT_EQ(read_u32(ViewBins::depth(0, c.bin)), DepthBinNode::nodes);
        EXPECT_EQ(read_u32(DepthBinNode::nodes + DepthBinNode::list), 0x80578000u);
        EXPECT_EQ(read_u8(DepthBinNode::nodes + DepthBinNode::flag), 1u) << "no material-sorted list";
        EXPECT_EQ(read_u32(MeshDeferredList::count), 0u);
    }
}

// The matrix doubles and then adds 1 in x, so a position of 10 becomes 10 * 2 + 1 = 21. A
// direction takes no translation and is brought to length 1, so 3 gives 1. A range is scaled only:
// 5 becomes 10 and 4 becomes 8. The cone's cosine is that of half the angle, 30 degrees of 60.
TEST_F(Walk, LightsComeIntoModelSpaceByKind) {
    // I: scale 2 and a translation, so positions, directions and ranges all tell.
    const std::uint32_t I = take(mtx43::size);
    write_matrix(I, 1, 2, 3, 2.0f);
    struct Case {
        const char* name;
        std::uint8_t kind;
        float range;
        float position_x, direction_x, model_range, cone;
    };
    // Marks a field that the call must leave alone. No case can compute -99, so finding it again
    // proves that the field was not written.
    constexpr float kept = -99.0f;
    const Case cases[] = {
        {"directional", 1, 5, kept, 1.0f, kept, kept},
        {"point", 2, 5, 21, kept, 10, kept},
        {"point of range 0", 2, 0, 21, kept, kept, kept},
        {"spot of range -0", 3, -0.0f, 21, 1.0f, kept, std::cos(60.0f * 3.14159265f / 180 * 0.5f)},
        {"spot", 3, 4, 21, 1.0f, 8, std::cos(60.0f * 3.14159265f / 180 * 0.5f)},
        {"another kind", 7, 5, kept, kept, kept, kept},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::uint32_t light = take(SceneLight::size);
        write_u8(light + SceneLight::kind, c.kind);
        write_float(light + SceneLight::world_position, 10);
        write_float(light + SceneLight::world_direction, 3);
        write_float(light + SceneLight::range_switch, c.range);
        write_float(light + SceneLight::cone_angle, 60);
        // The sentinel goes into the four result fields before each call. For position and
        // direction it covers x alone, the one component checked below.
        for (std::uint32_t f : {SceneLight::position, SceneLight::direction, SceneLight::range, SceneLight::cone_cosine}) {
            write_float(light + f, kept);
        }
        set_args({light, I});
        call(func_8000B4C8);
        EXPECT_FLOAT_EQ(read_float(light + SceneLight::position), c.position_x);
        EXPECT_FLOAT_EQ(read_float(light + SceneLight::direction), c.direction_x);
        EXPECT_FLOAT_EQ(read_float(light + SceneLight::range), c.model_range);
        EXPECT_NEAR(read_float(light + SceneLight::cone_cosine), c.cone, 1e-5);
    }
}

TEST_F(Walk, TheWalkBringsEachViewLightIntoEachNodesSpace) {
    const std::uint32_t light = take(SceneLight::size);
    write_u8(light + SceneLight::kind, SceneLight::point);
    // Offset 8 is the z component. The node stands at z 15 under an identity view matrix, so the
    // light comes out at 40 - 15 = 25; applying the node's matrix instead of its inverse would
    // give 55.
    write_float(light + SceneLight::world_position + 8, 40);
    const std::uint32_t root = write_node(plain_mesh(), 0, 0, 0, 0, 15);
    walk(write_view(root, light));
    EXPECT_FLOAT_EQ(read_float(light + SceneLight::position + 8), 25.0f);
    EXPECT_EQ(read_u32(ModelWalk::current_light), 0u);
}

TEST_F(Walk, ABuildOutsideTheWalkKeepsTheListsAndQueuesNothing) {
    const std::uint32_t mesh = plain_mesh(ModelMesh::kept_lists | ModelMesh::shared_mesh);
    set_args({mesh, 0, 0});
    call(func_8000FD2C);
    EXPECT_EQ(v0(), 1u);
    // Compares the whole flags word: the build adds keep_lists to the two flags given and changes
    // no other bit.
    EXPECT_EQ(read_u32(mesh + ModelMesh::flags), ModelMesh::keep_lists | ModelMesh::kept_lists | ModelMesh::shared_mesh);
    EXPECT_NE(read_u32(mesh + ModelMesh::material_list), 0u);
    EXPECT_EQ(read_u32(MeshDeferredList::count), 0u);
    EXPECT_EQ(read_u32(matrix_write_ptr), matrix_area);
    // The mesh keeps its lists after the build, so their blocks are passed in as chains still in
    // use.
    expect_every_block_accounted(kept_chains(mesh));

    // Later walks only queue it.
    const std::uint32_t list = read_u32(mesh + ModelMesh::material_list);
    // The shared_mesh bit is dropped because the walk would take such a mesh for a user and look
    // for its geometry at ModelMesh::shared, which is 0 here.
    write_u32(mesh + ModelMesh::flags, ModelMesh::keep_lists | ModelMesh::kept_lists);
    walk(write_view(write_node(mesh)));
    EXPECT_EQ(deferred(), (std::vector<Entry>{{list, matrix_area, mesh}}));
    // An unchanged address shows that the walk reused the list and did not build another.
    EXPECT_EQ(read_u32(mesh + ModelMesh::material_list), list);
}

TEST_F(Walk, ALitMeshBuiltWithoutAViewIsLitByItsOwnLightsAlone) {
    // An ambient light of the mesh's own; no view, so no view lights.
    translated::testing::plant(
        rdram, {translated::testing::float_datum(s16_scale, 1.0f / 4096, "s16 positions and normals in 4.12"),
                translated::testing::float_datum(light_limit, 1.0f, "a channel's light saturates at 1"),
                translated::testing::float_datum(colour_maximum, 255.0f, "a full channel byte"),
                translated::testing::float_datum(lighting_material::default_descriptor + lighting_material::ka, 1.0f,
                                                 "the default material takes all of the ambient light")});
    const std::uint32_t light = take(SceneLight::size);
    write_u8(light + SceneLight::kind, SceneLight::ambient);
    for (int c = 0; c < 3; ++c) write_float(light + SceneLight::colour + 4 * c, 0.5f);
    Prim lit = triangle(0, 1, 2, MeshPrimitive::lit, 0x804020FFu);
    // One normal index, 0. It selects the run's first entry, which is all zeros; that will do
    // because ambient light has no direction.
    lit.normals = {0};
    const std::uint32_t mesh = write_mesh(0, write_group({lit}), write_vertex_run(3));
    write_u32(mesh + ModelMesh::normals, write_vertex_run(3));
    write_u32(mesh + ModelMesh::lights, light);
    set_args({mesh, 0, 0});
    call(func_8000FD2C);
    EXPECT_EQ(v0(), 1u);
    const std::vector<Command> list = list_at(read_u32(mesh + ModelMesh::material_list));
    std::uint32_t colours = 0;
    for (const Command& c : list) {
        // Keeps the operand of the last 0x02 command, the address of the colours. It stays 0 if
        // the list has no such command, which the check below turns into a failure before the
        // address is read.
        if (c.opcode() == 0x02) colours = c.words[1];
    }
    ASSERT_NE(colours, 0u);
    EXPECT_NE(read_u32(colours), 0x804020FFu) << "the colour was lit, not copied";
}

TEST_F(Walk, ABuildOutsideTheWalkRefusesTerrainAndSpriteMeshes) {
    // The last value adds other flag bits to the terrain bit, to show that the refusal tests the
    // bit and not the whole word.
    for (std::uint32_t flags : {ModelMesh::terrain_mesh, ModelMesh::sprite_mesh, ModelMesh::terrain_mesh | 0x18u}) {
        const std::uint32_t mesh = write_mesh(flags, 0x80579000u, 0);
        // The whole record is compared afterwards, so a refusal that had already touched a flag, a
        // stamp or a list pointer would show.
        const std::vector<std::uint8_t> before = read_bytes(mesh, ModelMesh::size);
        set_args({mesh, 0, 0});
        call(func_8000FD2C);
        EXPECT_EQ(v0(), 0u);
        EXPECT_EQ(read_bytes(mesh, ModelMesh::size), before);
    }
}

TEST_F(Walk, ConstantDepthMeshesGetTheirPrimitiveDepthFromTheNearDistance) {
    // k 1, c 0.5, scale 32768: z = (s f + o) / f; m = (z c + c) * scale.
    write_float(ViewProjection::depth_scale, 1.0f);
    write_float(ViewProjection::depth_offset, -10.0f);
    struct Case {
        float near, reference, depth;
    };
    // f = max(near, reference) times k 1: 20 gives z 0.5, 40 gives 0.75.
    const Case cases[] = {{20, 5, 24576}, {5, 40, 28672}};
    // Each distance wins once. For 20: z = (20 - 10) / 20 = 0.5 and m = (0.25 + 0.5) * 32768 =
    // 24576. For 40: z = 30 / 40 = 0.75 and m = 0.875 * 32768 = 28672.
    for (const Case& c : cases) {
        write_float(RenderState::at(RenderState::view_near), c.near);
        // The sprite list is empty, so nothing is drawn and only the depth computation has an
        // effect.
        const std::uint32_t mesh = write_mesh(ModelMesh::constant_depth | ModelMesh::sprite_mesh, 0, 0);
        write_float(mesh + ModelMesh::depth_reference, c.reference);
        const std::uint32_t F = matrix_at(1);
        set_args({F, F, mesh, 0});
        call(func_8000FC04);
        EXPECT_FLOAT_EQ(read_float(ModelWalk::primitive_depth), c.depth) << c.near;
    }
}

TEST_F(Walk, AViewDrawsItsTreeThroughTheFrameFlush) {
    plant_view_data();
    write_u32(RenderState::at(RenderState::width), 320);
    write_u32(RenderState::at(RenderState::height), 240);
    write_u32(RenderState::at(RenderState::full_frame_height), 240);
    write_float(RenderState::at(RenderState::aspect_scale), 1.0f);
    write_u16(RenderState::at(RenderState::bits_per_pixel), 16);
    const std::uint32_t opaque = plain_mesh();
    const std::uint32_t translucent =
        write_mesh(0, write_group({triangle(0, 1, 2, MeshPrimitive::translucent)}), write_vertex_run(3));
    // The translucent mesh lies 1500 deep, and 1500 / 512 = 2.9 puts it in bin 2. The opaque one
    // stays at depth 0 and goes through the deferred queue, which the flush draws first.
    const std::uint32_t child = write_node(translucent, 0, 0, 0, 0, 1500);
    const std::uint32_t view = write_view(write_node(opaque, child));
    write_u32(view + view_record::aspect_numerator, 320);
    write_u32(view + view_record::aspect_denominator, 240);
    write_u32(view + view_record::centre_x, 160);
    write_u32(view + view_record::centre_y, 120);
    write_float(view + view_record::field_of_view, 45.0f);
    write_float(view + view_record::near_limit, 10.0f);
    write_float(view + view_record::far_limit, 5000.0f);
    set_args({view});
    call(func_80011394);
    ASSERT_EQ(v0(), 1u);
    // The flush must follow the view's draw: it is what turns the queue and the bins into matrix
    // and call commands in the frame list.
    call(func_8000993C);
    // The slot the next flush or the frame's close fills.
    write_words(read_u32(dl_placeholder), {cmd::end_list().w0, cmd::end_list().w1});
    std::vector<cmd::Words> got;
    for (const Command& c : walk_list(read_u32(frame_list_first) - 8)) {
        // Keeps matrix loads and list calls alone, so the indices below do not depend on the state
        // commands in between.
        if (c.opcode() == 0x01 || c.opcode() == cmd::op_call) got.push_back(c.first_two());
    }
    // The frame's set-up list, the view's, then each mesh under its node's
    // matrix: the projection took the first matrix of the area.
    ASSERT_GE(got.size(), 6u);
    EXPECT_EQ(got[2], cmd::modelview_matrix(matrix_area + 64));
    EXPECT_EQ(got[3], cmd::call_list(cmd::list_reference(read_u32(opaque + ModelMesh::material_list))));
    EXPECT_EQ(got[4], cmd::modelview_matrix(matrix_area + 128));
    // The translucent mesh is called through its depth list, the opaque one above through its
    // material list.
    EXPECT_EQ(got[5], cmd::call_list(cmd::list_reference(read_u32(translucent + ModelMesh::depth_list))));
    EXPECT_EQ(read_u32(ViewBins::depth(0, 2)), DepthBinNode::nodes) << "1500 deep: bin 2";
    expect_every_block_accounted();
}

TEST_F(Walk, AFullQueueLeavesTheMeshUndrawnWithOneWarningAFrame) {
    // Only the count is planted. The walk sees a full table at once, and both meshes of the tree
    // are turned away.
    write_u32(MeshDeferredList::count, ModelWalk::deferred_capacity);
    const std::uint32_t root = write_node(plain_mesh(), 0, write_node(plain_mesh()));
    testing::internal::CaptureStdout();
    walk(write_view(root));
    const std::string said = testing::internal::GetCapturedStdout();
    EXPECT_EQ(v0(), 1u);
    EXPECT_EQ(read_u32(MeshDeferredList::count), ModelWalk::deferred_capacity);
    const std::string line = "the mesh deferred-list table is full";
    ASSERT_NE(said.find(line), std::string::npos) << said;
    // Searches on from one character past the first match, so a second copy of the line would be
    // found.
    EXPECT_EQ(said.find(line, said.find(line) + 1), std::string::npos) << "one line a frame: " << said;

    // No new set-up comes between, so the frame is the same one that has already warned of the
    // full queue: each table has its own warning. The queue's count goes back to 0 to leave the
    // bins as the only full table.
    write_u32(DepthBinNode::count, ModelWalk::bin_node_capacity);
    write_u32(MeshDeferredList::count, 0);
    const std::uint32_t translucent = write_mesh(0, write_group({triangle(0, 1, 2, MeshPrimitive::translucent)}), write_vertex_run(3));
    testing::internal::CaptureStdout();
    walk(write_view(write_node(translucent)));
    EXPECT_NE(testing::internal::GetCapturedStdout().find("the depth-bin nodes is full"), std::string::npos);
    EXPECT_EQ(read_u32(DepthBinNode::count), ModelWalk::bin_node_capacity);
}

}  // namespace
