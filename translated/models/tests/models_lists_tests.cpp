// The two lists of a standard mesh: which part each primitive goes to, the
// material buckets and the depth buckets with their pass stamp and sweep,
// the order primitives are drawn in, the queues, and the slot area's and
// key count's limits.
#include <gtest/gtest.h>

#include <string>

#include "models/tests/models_fixture.h"

using namespace models_test;

namespace {

// Builds meshes in emulated memory and checks the two command lists that func_8000CAB4 makes of
// them. A test writes primitives and vertices, runs the build, then reads the list addresses back
// from the mesh and walks the commands, so it sees drawing order and not only counts. Opaque
// primitives come out in the material list and translucent ones in the depth list, while hidden
// ones reach neither. Buckets, stamps, queue counts and the block pool live in the same memory and
// carry over from build to build, so a test that loops over cases runs SetUp again for each one.
class Lists : public ModelTest {
protected:
    // The group and the vertex run are written as arguments of one call, and C++ leaves their
    // order open. A test that needs the group's address therefore reads it from the mesh, as the
    // cached build test does.
    std::uint32_t mesh_of(const std::vector<Prim>& prims, std::uint32_t vertices = 4, std::uint32_t flags = 0) {
        return write_mesh(flags, write_group(prims), write_vertex_run(vertices));
    }
    // Where the vertex of slot 0 in the first vertex load came from: its x.
    std::uint32_t first_loaded_x(const std::vector<Command>& list) const {
        for (const Command& c : list) {
            if (c.opcode() == 0x04) return read_u16(c.words[1]);
        }
        // A list without a vertex load gives 0xFFFF, which is also what an x of -1 reads as.
        return 0xFFFF;
    }
};

TEST_F(Lists, EachPartIsBuiltAndQueuedOnlyWhenItHasPrimitives) {
    struct Case {
        const char* name;
        std::vector<Prim> prims;
        bool material, depth;
    };
    // The flags alone pick the part. The four cases give each combination of the two parts, the
    // hidden triangle standing for neither.
    const Case cases[] = {
        {"opaque only", {triangle(0, 1, 2)}, true, false},
        {"translucent only", {triangle(0, 1, 2, MeshPrimitive::translucent)}, false, true},
        {"both", {triangle(0, 1, 2), triangle(0, 1, 2, MeshPrimitive::translucent)}, true, true},
        {"hidden only", {triangle(0, 1, 2, MeshPrimitive::hidden)}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the queue counts and bins that the previous case filled; the counts of 0 or 1
        // expected below hold only from a fresh start.
        SetUp();
        const std::uint32_t mesh = mesh_of(c.prims);
        // At depth 2000 the bin is 2000 / 512 = 3.9, cut to 3, so the depth node is expected in a
        // bin other than the first.
        build(mesh, 2000.0f);
        const std::uint32_t material = read_u32(mesh + ModelMesh::material_list);
        const std::uint32_t depth = read_u32(mesh + ModelMesh::depth_list);
        EXPECT_EQ(material != 0, c.material);
        EXPECT_EQ(depth != 0, c.depth);
        // The two parts queue in different places: the material list in the deferred list, the
        // depth list as a node in a depth bin of the view.
        EXPECT_EQ(read_u32(MeshDeferredList::count), c.material ? 1u : 0u);
        if (c.material) {
            EXPECT_EQ(read_u32(MeshDeferredList::at(0) + MeshDeferredList::list), material);
            // SetUp points the matrix write pointer at matrix_area, so the first matrix the build
            // writes lands exactly there.
            EXPECT_EQ(read_u32(MeshDeferredList::at(0) + MeshDeferredList::matrix), matrix_area);
            EXPECT_EQ(read_u32(MeshDeferredList::at(0) + MeshDeferredList::mesh), mesh);
            EXPECT_EQ(primitives_of(list_at(material)).size(), 1u);
        }
        EXPECT_EQ(read_u32(DepthBinNode::count), c.depth ? 1u : 0u);
        if (c.depth) {
            // 2000 / 512 with the planted scales.
            EXPECT_EQ(read_u32(ViewBins::depth(0, 3)), DepthBinNode::nodes);
            EXPECT_EQ(read_u32(DepthBinNode::nodes + DepthBinNode::list), depth);
            // The node's flag is 1 when the mesh has no material list and 0 when it has one.
            EXPECT_EQ(read_u8(DepthBinNode::nodes + DepthBinNode::flag), c.material ? 0u : 1u);
            EXPECT_EQ(primitives_of(list_at(depth)).size(), 1u);
        }
        // SetUp sets the view stamp to 7. The mesh takes it even when the only primitive is hidden
        // and no list is made.
        EXPECT_EQ(read_u32(mesh + ModelMesh::frame_stamp), 7u);
        expect_every_block_accounted();
    }
}

TEST_F(Lists, ABuildWithoutTheQueueFlagQueuesNothing) {
    const std::uint32_t mesh = mesh_of({triangle(0, 1, 2), triangle(0, 1, 2, MeshPrimitive::translucent)});
    // With the queue argument 0 both lists are still built and stored in the mesh; just the queue
    // counts stay at 0. Other tests here use this to look at the lists alone.
    build(mesh, 100.0f, 0);
    EXPECT_NE(read_u32(mesh + ModelMesh::material_list), 0u);
    EXPECT_NE(read_u32(mesh + ModelMesh::depth_list), 0u);
    EXPECT_EQ(read_u32(MeshDeferredList::count), 0u);
    EXPECT_EQ(read_u32(DepthBinNode::count), 0u);
}

TEST_F(Lists, TwoMaterialsOfOneTextureShareABucketAndItsOneSetUp) {
    plant_record(3, RecordSpec{});
    // Slots 1 and 2 name the same image record. The bucket key comes from the record, 2 x (3 + 1)
    // = 8, so materials 1 and 2 meet in one bucket.
    write_u32(slot_table + 4 * 1, TextureSlot::loaded << 16 | 3);
    write_u32(slot_table + 4 * 2, TextureSlot::loaded << 16 | 3);
    Prim a = triangle(0, 1, 2, MeshPrimitive::textured), b = triangle(1, 2, 3, MeshPrimitive::textured);
    a.material = 1;
    b.material = 2;
    a.coordinates = b.coordinates = {0, 0, 0};
    Prim plain = triangle(0, 2, 3);
    // The untextured triangle stands between the textured ones in the mesh, so a list drawn in
    // mesh order would need the texture set up twice and fail the sequence below.
    const std::uint32_t mesh = mesh_of({a, plain, b});
    build(mesh);
    const std::vector<Command> list = list_at(read_u32(mesh + ModelMesh::material_list));
    // Key 0 (untextured) first, then key 2 x (3 + 1) with both textured ones.
    std::vector<std::uint32_t> ops;
    // Keeps just the commands that show where a set-up ends and drawing begins, so vertex loads in
    // between do not matter to the comparison.
    for (const Command& c : list) {
        if (c.opcode() == cmd::op_call || c.opcode() == 0xBF || c.opcode() == 0xBB) ops.push_back(c.opcode());
    }
    EXPECT_EQ(ops, (std::vector<std::uint32_t>{0xBB, 0xBF, cmd::op_call, 0xBF, 0xBF}))
        << "texturing off and the plain one, one call of the texture's load list, both textured ones";
    const std::vector<Command> drawn = primitives_of(list);
    ASSERT_EQ(drawn.size(), 3u);
    // The newest (b) first: its vertices 1, 2, 3 take fresh slots after the plain one's 0, 2, 3.
    EXPECT_EQ(drawn[1].words[1], cmd::triangle(3, 1, 2, 0, true).words[1]);
    // The plain triangle put vertices 0, 2, 3 in slots 0, 1, 2, and b added vertex 1 in slot 3.
    // Triangle a (0, 1, 2) finds its vertices loaded and uses slots 0, 3, 1.
    EXPECT_EQ(drawn[2].words[1], cmd::triangle(0, 3, 1, 0, true).words[1]);
}

TEST_F(Lists, TranslucentPrimitivesAreDrawnFarFirstAndEqualDepthsInReverseMeshOrder) {
    // Triangles whose first vertex lies at z 0, 50, 50, 50, 10 (vertex i at z 3i in the run).
    std::vector<Prim> prims;
    // Each x equals the vertex's index, so an x read back from the loaded data names the primitive
    // that was drawn.
    std::vector<Vertex> v = {{0, 0, 0}, {1, 0, 50}, {2, 0, 50}, {3, 0, 50}, {4, 0, 10}, {5, 0, 0}, {6, 0, 0}};
    // Vertices 5 and 6 are shared by the five triangles, which therefore differ only in their
    // first vertex and its z.
    for (std::uint16_t first : {0, 1, 2, 3, 4}) prims.push_back(triangle(first, 5, 6, MeshPrimitive::translucent));
    const std::uint32_t mesh = write_mesh(0, write_group(prims), write_vertices(v));
    const std::uint32_t F = matrix_at(0);
    set_args({F, F, mesh, 0, 0});
    call(func_8000CAB4);
    const std::vector<Command> list = list_at(read_u32(mesh + ModelMesh::depth_list));
    // Each primitive's first vertex is new when drawn; the vertex data tells the order.
    const std::vector<Command> drawn = primitives_of(list);
    ASSERT_EQ(drawn.size(), 5u);
    std::uint32_t load = 0;
    for (const Command& c : list) {
        // Seven distinct vertices fit in one load, so a single address is enough to turn slot
        // numbers into vertex data.
        if (c.opcode() == 0x04) load = c.words[1];
    }
    std::vector<std::uint32_t> order;
    // Bits 16 to 23 of the second word hold the first corner's slot times 5. A value of 10 means
    // slot 2, whose vertex starts at load + 16, with x as its first half word.
    for (const Command& c : drawn) order.push_back(read_u16(load + 8 * ((c.words[1] >> 16 & 0xFF) / 5)));
    // The three at z 50 come first, the last of them in the mesh leading, then z 10 and then z 0.
    EXPECT_EQ(order, (std::vector<std::uint32_t>{3, 2, 1, 4, 0}));
}

TEST_F(Lists, TheSmoothClassHasItsOwnBucketsAndShading) {
    // Opaque: flat (key 0) before smooth (key 1); translucent: smooth depths above 512 first.
    Prim smooth_lit = triangle(0, 1, 2, MeshPrimitive::translucent | MeshPrimitive::copied_colour | MeshPrimitive::lit);
    smooth_lit.normals = {0, 1, 2};
    // The smooth opaque triangle is written before the flat one, so the flat-first order expected
    // below can come only from the bucket keys.
    const std::uint32_t mesh = mesh_of({per_vertex(triangle(0, 1, 2)), triangle(0, 1, 2), smooth_lit,
                                        triangle(0, 1, 2, MeshPrimitive::translucent)},
                                       4, ModelMesh::unlit);
    write_u32(RenderState::at(RenderState::mesh_mode), 0);
    build(mesh, 100.0f, 0);
    const auto shading_of = [&](std::uint32_t list) {
        std::vector<cmd::Words> out;
        for (const Command& c : list_at(list)) {
            // 0xB6 clears and 0xB7 sets geometry mode bits. Only commands whose bits are exactly
            // 0x200, the smooth shading bit, are collected.
            if ((c.opcode() == 0xB6 || c.opcode() == 0xB7) && c.words[1] == 0x200) out.push_back(c.first_two());
        }
        return out;
    };
    EXPECT_EQ(shading_of(read_u32(mesh + ModelMesh::material_list)),
              (std::vector<cmd::Words>{cmd::clear_geometry_mode(0x200), cmd::set_geometry_mode(0x200)}));
    // The two translucent ones at one depth: the smooth one's bucket (612)
    // first; the shading goes with the material set-up, which one material
    // needs only once.
    EXPECT_EQ(shading_of(read_u32(mesh + ModelMesh::depth_list)), (std::vector<cmd::Words>{cmd::set_geometry_mode(0x200)}));
}

TEST_F(Lists, ThePassStampSkipsZeroAndTheSweepClearsStampsAsItGoes) {
    // One step on from 255 would wrap to 0. Swept entries hold 0, so a pass stamped 0 would take
    // them for buckets in use; the stamp goes on to 1.
    write_u8(MeshBuckets::pass_stamp, 255);
    // Starting both sweeps on their last entry makes the two steps cross the end: keys - 1 then 0,
    // and 1023 then 0, leaving both positions at 1.
    write_u32(MeshBuckets::material_sweep, keys - 1);
    write_u32(MeshBuckets::depth_sweep, 1023);
    write_u8(material_stamps + keys - 1, 9);
    write_u8(material_stamps, 9);
    write_u8(MeshBuckets::depth_stamps + 1023, 9);
    write_u8(MeshBuckets::depth_stamps, 9);
    // The entry just after the swept pair must keep its 9, which shows that one build clears two
    // entries and no more.
    write_u8(material_stamps + 1, 9);
    call(func_8000BE18);
    EXPECT_EQ(v0(), MeshBuckets::slots);
    EXPECT_EQ(read_u8(MeshBuckets::pass_stamp), 1u);
    // Two a build, wrapping at the key count and at 1024.
    EXPECT_EQ(read_u8(material_stamps + keys - 1), 0u);
    EXPECT_EQ(read_u8(material_stamps), 0u);
    EXPECT_EQ(read_u8(material_stamps + 1), 9u);
    EXPECT_EQ(read_u8(MeshBuckets::depth_stamps + 1023), 0u);
    EXPECT_EQ(read_u8(MeshBuckets::depth_stamps), 0u);
    EXPECT_EQ(read_u32(MeshBuckets::material_sweep), 1u);
    EXPECT_EQ(read_u32(MeshBuckets::depth_sweep), 1u);
}

TEST_F(Lists, BucketsFromAnEarlierBuildDoNotLeakIntoTheNext) {
    const std::uint32_t first = mesh_of({triangle(0, 1, 2), triangle(0, 1, 2, MeshPrimitive::translucent)});
    build(first, 100.0f, 0);
    // A per-vertex colour puts this triangle under key 1, while the first mesh filled key 0 and a
    // depth bucket. A leftover bucket would show as a second primitive or as a depth list.
    const std::uint32_t second = mesh_of({per_vertex(triangle(0, 1, 2))});
    build(second, 100.0f, 0);
    EXPECT_EQ(read_u32(second + ModelMesh::depth_list), 0u);
    EXPECT_EQ(primitives_of(list_at(read_u32(second + ModelMesh::material_list))).size(), 1u);
}

TEST_F(Lists, ACachedBuildKeepsItsBlocksAndRecordsWhereItsVerticesAndColoursGo) {
    const std::uint32_t mesh = mesh_of({triangle(0, 1, 2), quad(0, 1, 2, 3), triangle(0, 1, 2, MeshPrimitive::translucent)},
                                       4, ModelMesh::keep_lists);
    // The frame's chain heads are noted before the build, because a cached mesh must take its
    // blocks into chains of its own and leave these as they were.
    std::vector<std::uint32_t> frame_heads;
    for (std::uint32_t heads : chain_heads()) frame_heads.push_back(read_u32(heads));
    build(mesh, 100.0f, 0);
    EXPECT_EQ(read_u32(mesh + ModelMesh::flags), ModelMesh::keep_lists | ModelMesh::kept_lists);
    EXPECT_EQ(read_u32(mesh + ModelMesh::state), ModelMesh::record_mode | ModelMesh::second_copy_current);
    std::vector<std::uint32_t> after;
    for (std::uint32_t heads : chain_heads()) after.push_back(read_u32(heads));
    EXPECT_EQ(after, frame_heads) << "nothing in the frame's chains";
    EXPECT_EQ(read_u32(dl_head_slot), dl_main_heads);
    expect_every_block_accounted(kept_chains(mesh));
    // Primitive records: both opaque ones newest first, the separator, the translucent one, the end.
    const std::uint32_t records = read_u32(mesh + ModelMesh::primitive_records) + DisplayListBlock::data;
    const std::uint32_t first = read_u32(read_u32(mesh + ModelMesh::geometry) + PrimitiveGroup::first);
    // Both primitives take 24 bytes: a 12-byte header, 8 bytes of vertex indices and one colour
    // word. The triangle's three 2-byte indices are padded to the same 8 bytes as the quad's four.
    const std::uint32_t sizes[] = {4 * 3 + 4 * 2 + 4, 4 * 3 + 4 * 2 + 4};
    const std::uint32_t p0 = first, p1 = p0 + sizes[0], p2 = p1 + sizes[1];
    EXPECT_EQ(read_u32(records + 0), p1);
    EXPECT_EQ(read_u32(records + 4), p0);
    EXPECT_EQ(read_u32(records + 8), 0xFFFFFFFFu);
    EXPECT_EQ(read_u32(records + 12), p2);
    EXPECT_EQ(read_u32(records + 16), 0u);
    // Position records: vertex and colour loads of both parts, at their commands.
    const std::uint32_t positions = read_u32(mesh + ModelMesh::position_records) + DisplayListBlock::data;
    const std::vector<Command> material = list_at(read_u32(mesh + ModelMesh::material_list));
    const std::vector<Command> depth = list_at(read_u32(mesh + ModelMesh::depth_list));
    // Gives the low 24 bits of the address of the first command with this opcode, or 0 if the list
    // has none.
    const auto at_of = [](const std::vector<Command>& list, std::uint32_t op) {
        for (const Command& c : list) {
            if (c.opcode() == op) return c.address & 0xFFFFFF;
        }
        return 0u;
    };
    EXPECT_EQ(read_u32(positions + 0), at_of(material, 0x04));
    // The top byte tells the record's kind, 0 for a vertex load and 1 for a colour load: a colour
    // load at 0x80123458 is recorded as 0x01123458.
    EXPECT_EQ(read_u32(positions + 4), at_of(material, 0x02) | 0x01000000u);
    EXPECT_EQ(read_u32(positions + 8), at_of(depth, 0x04));
    EXPECT_EQ(read_u32(positions + 12), at_of(depth, 0x02) | 0x01000000u);
}

TEST_F(Lists, PrimitivesPastTheSlotAreaAreNotDrawnWithOneWarningAMesh) {
    // Five primitives more than the slot area holds; exactly slot_capacity of them are expected in
    // the list.
    std::vector<Prim> prims(MeshBuckets::slot_capacity + 5, triangle(0, 1, 2));
    const std::uint32_t mesh = mesh_of(prims);
    const std::uint32_t free_head = read_u32(free_blocks);
    testing::internal::CaptureStdout();
    build(mesh, 100.0f, 0);
    // The same mesh is built twice and overflows both times, yet the output may hold only one
    // warning.
    build(mesh, 100.0f, 0);
    const std::string said = testing::internal::GetCapturedStdout();
    EXPECT_EQ(primitives_of(list_at(read_u32(mesh + ModelMesh::material_list))).size(), MeshBuckets::slot_capacity);
    const std::string line = "has more than 1024 primitives";
    ASSERT_NE(said.find(line), std::string::npos) << said;
    // Searching again from one character past the first match finds nothing, so the warning was
    // printed once.
    EXPECT_EQ(said.find(line, said.find(line) + 1), std::string::npos) << said;
    EXPECT_NE(read_u32(free_blocks), free_head);
    expect_every_block_accounted();
}

TEST_F(Lists, APrimitiveWhoseMaterialKeyIsPastTheKeyCountIsDroppedBeforeTheTables) {
    // Slot 5 holds a loaded texture of record 15: key 32, past a key count of 20.
    write_u32(RenderState::at(RenderState::material_keys), 20);
    write_u32(slot_table + 4 * 5, TextureSlot::loaded << 16 | 15);
    Prim far = triangle(0, 1, 2, MeshPrimitive::textured);
    far.material = 5;
    far.coordinates = {0, 0, 0};
    Prim past_slots = triangle(0, 1, 2);
    // Index 11 is past the 8 texture slots. The triangle is dropped although it is not flagged as
    // textured, so the slot limit holds for plain primitives too.
    past_slots.material = slot_count + 3;
    // Read before the build, since whatever the memory past the lowered key count holds must still
    // be there afterwards.
    const std::uint32_t heads_past = read_u32(material_heads + 4 * 32);
    const std::uint32_t mesh = mesh_of({far, triangle(0, 1, 2), past_slots});
    testing::internal::CaptureStdout();
    build(mesh, 100.0f, 0);
    const std::string said = testing::internal::GetCapturedStdout();
    EXPECT_EQ(primitives_of(list_at(read_u32(mesh + ModelMesh::material_list))).size(), 1u);
    EXPECT_EQ(read_u32(material_heads + 4 * 32), heads_past) << "the table past the keys is left alone";
    EXPECT_EQ(read_u8(material_stamps + 32), 0u);
    EXPECT_NE(said.find("past the texture slots or the key count"), std::string::npos) << said;
}

}  // namespace
