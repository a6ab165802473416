// Models as asset files and mods can bring them: records outside RDRAM stop
// with one line naming the routine; primitives whose lists leave their
// record or whose material names no slot are left undrawn; links that loop
// and trees nested past the walk's depth end the walk. Run under
// AddressSanitizer and UndefinedBehaviorSanitizer too.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>

#include "models/tests/models_fixture.h"

using namespace models_test;

namespace {

// Fixture shared by the tests below. The using declarations make the helpers public in this class,
// because the cases are lambdas outside it that work on a BadModels reference. A helper missing
// from the list cannot be used in a case if the base class protects it.
class BadModels : public ModelTest {
public:
    using ModelTest::build;
    using ModelTest::call;
    using ModelTest::read_u32;
    using ModelTest::set_args;
    using ModelTest::take;
    using ModelTest::write_mesh;
    using ModelTest::write_node;
    using ModelTest::write_u16;
    using ModelTest::write_u32;
    using ModelTest::write_patches;
    using ModelTest::write_sprites;
    using ModelTest::write_object;
    using ModelTest::write_float;
    using ModelTest::plant_sprite_data;
    using ModelTest::write_matrix;
    using ModelTest::matrix_at;
    using ModelTest::load_slot;
    using ModelTest::write_view;
    using ModelTest::Patch;
    using ModelTest::Sprite;
    using ModelTest::ScreenObject;
    using ModelTest::v0;
    using ModelTest::kept_chains;
    using ModelTest::list_at;

    // One group over three vertices, so indices 0 to 2 are good and a case can spoil a single
    // field of an otherwise drawable mesh.
    std::uint32_t plain_mesh(const std::vector<Prim>& prims = {triangle(0, 1, 2)}) {
        return write_mesh(0, write_group(prims), write_vertex_run(3));
    }
    // Starts the walk at the top of a tree: the view's matrix is the parent, and the 0 says there
    // is no parent inverse yet.
    void walk(std::uint32_t root) {
        const std::uint32_t view = write_view(root);
        set_args({root, view + view_record::matrix, 0, view});
        call(func_80010234);
    }
    // Counts the primitives in the material-sorted list; a mesh without that list counts as 0, and
    // the depth-sorted list is not looked at.
    std::uint32_t drawn(std::uint32_t mesh) {
        const std::uint32_t list = read_u32(mesh + ModelMesh::material_list);
        return list == 0 ? 0 : static_cast<std::uint32_t>(primitives_of(list_at(list)).size());
    }
};

// One way to stop the program. The message is a regular expression, so brackets are escaped and
// the anchors demand that the line is all that was printed.
struct StopCase {
    const char* name;
    std::function<void(BadModels&)> run;
    const char* message;
};
// GoogleTest finds this overload by its argument type and prints a failing case by name instead of
// as raw bytes.
void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

// Joins the fixture's helpers with the case parameter, which TEST_P needs in a single class.
class Stops : public BadModels, public ::testing::WithParamInterface<StopCase> {};

TEST_P(Stops, WithOneLineNamingTheRoutine) {
    const StopCase& c = GetParam();
    // The statement runs in a child process, so the exit does not end the test run. The expression
    // is matched against the child's stderr, which is why stdout is redirected before the case
    // runs.
    EXPECT_EXIT(
        {
            vantor::testing::send_stdout_to_stderr();
            c.run(*this);
        },
        ::testing::ExitedWithCode(1), c.message);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Stops,
    ::testing::Values(
        StopCase{"vertex_past_rdram",
                 [](BadModels& t) {
                     // Vertices are 8 bytes apart. Vertex 0 just fits in the last 8 bytes of RDRAM
                     // and vertex 1 starts at 0x80800000, the first address outside, so the stop
                     // comes before index 60000 is reached.
                     const std::uint32_t mesh = t.plain_mesh({triangle(0, 1, 60000)});
                     t.write_u32(mesh + ModelMesh::vertices, 0x807FFFF8u);
                     t.build(mesh);
                 },
                 "^\\[aesk\\] func_8000AAE8: record outside RDRAM at 0x80800000\n$"},
        StopCase{"translucent_vertex_past_rdram",
                 [](BadModels& t) {
                     // Here the first index is the bad one: 65535 * 8 = 0x7FFF8, and 0x807FFFF8 +
                     // 0x7FFF8 = 0x8087FFF0, the address in the message. For a translucent
                     // primitive the line names func_8000BED0.
                     const std::uint32_t mesh = t.plain_mesh({triangle(65535, 1, 2, MeshPrimitive::translucent)});
                     t.write_u32(mesh + ModelMesh::vertices, 0x807FFFF8u);
                     t.build(mesh);
                 },
                 "^\\[aesk\\] func_8000BED0: record outside RDRAM at 0x8087FFF0\n$"},
        StopCase{"lit_normals_past_rdram",
                 [](BadModels& t) {
                     Prim p = triangle(0, 1, 2, MeshPrimitive::lit);
                     // Normal 1000 lies 8000 = 0x1F40 bytes into the list, and 0x807FF000 + 0x1F40
                     // = 0x80800F40. The number stays below 1024, which another test uses as a
                     // normal past the lighting's cache, so the address is what stops this case.
                     p.normals = {1000};
                     const std::uint32_t mesh = t.plain_mesh({p});
                     t.write_u32(mesh + ModelMesh::normals, 0x807FF000u);
                     t.build(mesh);
                 },
                 "^\\[aesk\\] func_8000AAE8: record outside RDRAM at 0x80800F40\n$"},
        StopCase{"group_outside_rdram",
                 [](BadModels& t) { t.build(t.write_mesh(0, 0x12345678u, 0)); },
                 "^\\[aesk\\] func_8000BED0: record outside RDRAM at 0x12345678\n$"},
        StopCase{"node_outside_rdram", [](BadModels& t) { t.walk(0x00000040u); },
                 "^\\[aesk\\] func_80010234: record outside RDRAM at 0x00000040\n$"},
        StopCase{"mesh_light_outside_rdram",
                 [](BadModels& t) {
                     const std::uint32_t mesh = t.plain_mesh();
                     // Sixteen bytes below the start of RDRAM, so the lower bound is tried as well
                     // as the upper one.
                     t.write_u32(mesh + ModelMesh::lights, 0x7FFFFFF0u);
                     t.build(mesh);
                 },
                 "^\\[aesk\\] func_8000BED0: record outside RDRAM at 0x7FFFFFF0\n$"},
        StopCase{"primitive_lists_leave_the_record_when_drawn_directly",
                 [](BadModels& t) {
                     const std::uint32_t mesh = t.plain_mesh();
                     // The primitive is reached through the mesh's group, and its layout word is
                     // then overwritten in place, so the record keeps its size while the lists it
                     // names grow past it.
                     const std::uint32_t p = t.read_u32(t.read_u32(mesh + ModelMesh::geometry) + PrimitiveGroup::first);
                     t.write_u32(p + MeshPrimitive::layout, MeshPrimitive::layout_word(4, 12, 40, 0, 0));
                     // Calling func_8000AAE8 directly goes round the mesh build, which would leave
                     // such a primitive undrawn. The address in the message depends on where the
                     // fixture placed the record, so the pattern fixes just its first two digits.
                     t.set_args({p, mesh, 0, 0});
                     t.call(func_8000AAE8);
                 },
                 "^\\[aesk\\] func_8000AAE8: primitive whose lists leave its record or the lighting's cache at 0x80[0-9A-F]{6}\n$"},
        StopCase{"terrain_patch_past_rdram",
                 [](BadModels& t) {
                     // The address is taken as the mesh's first patch, so the build has already
                     // begun its list when the check on the patch stops it.
                     const std::uint32_t mesh = t.write_mesh(ModelMesh::terrain_mesh, 0x9FFFFFE0u, 0);
                     t.set_args({0x80590000u, 0x80590000u, mesh, 0});
                     t.call(func_8000D58C);
                 },
                 "^\\[aesk\\] func_8000D58C: record outside RDRAM at 0x9FFFFFE0\n$"},
        StopCase{"sprite_past_rdram",
                 [](BadModels& t) {
                     t.plant_sprite_data();
                     const std::uint32_t mesh = t.write_mesh(ModelMesh::sprite_mesh, 0x9FFFFFF0u, 0);
                     // Unlike the terrain case, this one puts a matrix at the address passed as F
                     // before the sprites are drawn.
                     t.write_matrix(0x80590000u, 0, 0, 0);
                     t.set_args({0x80590000u, 0x80590000u, mesh, 0});
                     t.call(func_8000EAB0);
                 },
                 "^\\[aesk\\] func_8000E0A0: record outside RDRAM at 0x9FFFFFF0\n$"},
        StopCase{"cell_offsets_past_rdram",
                 [](BadModels& t) {
                     t.plant_sprite_data();
                     // Slot 1 is loaded so that the cell names a real texture, and the stop comes
                     // from the offsets and not from the material.
                     t.load_slot(1, 3);
                     BadModels::ScreenObject o;
                     o.cells = {1};
                     o.flags = SpriteObject::own_cells;
                     const std::uint32_t object = t.write_object(o);
                     t.write_u32(object + SpriteObject::offsets, 0xA0000000u);
                     t.set_args({object, t.write_view(0)});
                     t.call(func_80010588);
                 },
                 "^\\[aesk\\] func_80010588: record outside RDRAM at 0xA0000000\n$"}),
    [](const ::testing::TestParamInfo<StopCase>& info) { return std::string(info.param.name); });

// A primitive the mesh build must leave out. The text in said also tells the test which of two
// outcomes to expect: the rest of the group lost, or just the one primitive.
struct UndrawnCase {
    const char* name;
    std::function<Prim()> make;
    const char* said;
};

TEST_F(BadModels, PrimitivesThatCannotBeDrawnAreLeftOutAndTheRestDrawn) {
    const UndrawnCase cases[] = {
        {"an index list past the record",
         [] {
             Prim p = triangle(0, 1, 2);
             p.indices.resize(1);  // the layout names three indices where the record holds one word less
             return p;
         },
         "lists leave its record"},
        {"a per-vertex colour list of one colour", [] { return triangle(0, 1, 2, MeshPrimitive::vertex_colours); },
         "lists leave its record"},
        {"a lit primitive without normals", [] { return triangle(0, 1, 2, MeshPrimitive::lit | MeshPrimitive::copied_colour); },
         "lists leave its record"},
        {"textured without coordinates", [] { return triangle(0, 1, 2, MeshPrimitive::textured); }, "lists leave its record"},
        {"a lit normal past the lighting's cache",
         [] {
             Prim p = triangle(0, 1, 2, MeshPrimitive::lit);
             p.normals = {1024};
             return p;
         },
         "lists leave its record"},
        {"a material past the slot table",
         [] {
             Prim p = triangle(0, 1, 2);
             p.material = 200;
             return p;
         },
         "past the texture slots"},
    };
    for (const UndrawnCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from fresh memory, so lists and queue entries of the case before cannot
        // be counted in this one.
        SetUp();
        // The bad primitive first in the mesh: drawn last, or left out.
        Prim bad = c.make();
        // Compared as strings, since comparing the two pointers would not compare the text.
        const bool breaks_group = std::string(c.said) == "lists leave its record";
        const std::uint32_t good = write_group({triangle(0, 1, 2)});
        const std::uint32_t group = write_group({bad, triangle(0, 1, 2)});
        // Applies to the first case alone, the one whose index list was cut to a single word. The
        // other cases are bad as written.
        if (breaks_group && bad.indices.size() == 1) {
            // Name three indices in a record of one index word.
            const std::uint32_t p = read_u32(group + PrimitiveGroup::first);
            write_u32(p + MeshPrimitive::layout, MeshPrimitive::layout_word(4, 12, 12, 0, 0));
        }
        // The mesh now has two groups: the bad primitive with a good triangle, then a good
        // triangle by itself. A broken record loses its whole group and leaves 1 drawn; a bad
        // material loses itself alone and leaves 2.
        write_u32(group + PrimitiveGroup::next, good);
        const std::uint32_t mesh = write_mesh(0, group, write_vertex_run(3));
        testing::internal::CaptureStdout();
        build(mesh);
        testing::internal::GetCapturedStdout();
        // A record that cannot be sized ends its group; the next group is drawn.
        EXPECT_EQ(drawn(mesh), breaks_group ? 1u : 2u);
    }
}

// Each case closes a different link into a loop, and the walk has to return, report success and
// leave the display list blocks in order. The case functions write their records after SetUp,
// since the loop calls them at the walk itself.
TEST_F(BadModels, LinksThatLoopAndTreesTooDeepEndTheWalk) {
    struct Case {
        const char* name;
        std::function<std::uint32_t(BadModels&)> root;
    };
    const Case cases[] = {
        {"a node that is its own sibling",
         [](BadModels& t) {
             const std::uint32_t n = t.write_node(t.plain_mesh());
             t.write_u32(n + ModelNode::next, n);
             return n;
         }},
        {"three siblings in a ring",
         [](BadModels& t) {
             // Written from the back, because each node is given the address of its next sibling.
             // That makes a, b, c in a row, and the last write turns it into a ring. Node a has no
             // mesh.
             const std::uint32_t c = t.write_node(t.plain_mesh());
             const std::uint32_t b = t.write_node(t.plain_mesh(), 0, c);
             const std::uint32_t a = t.write_node(0, 0, b);
             t.write_u32(c + ModelNode::next, a);
             return a;
         }},
        {"a node that is its own child",
         [](BadModels& t) {
             const std::uint32_t n = t.write_node(t.plain_mesh());
             // The sibling guard does not see this loop, since a child's walk starts with a guard
             // of its own. The depth limit ends it.
             t.write_u32(n + ModelNode::first_child, n);
             return n;
         }},
        {"a mesh that is its own next",
         [](BadModels& t) {
             const std::uint32_t m = t.plain_mesh();
             t.write_u32(m + ModelMesh::next, m);
             return t.write_node(m);
         }},
        {"a group that is its own next",
         [](BadModels& t) {
             const std::uint32_t m = t.plain_mesh();
             // The group's own address is written into its next field, a loop inside the mesh and
             // not in the lists the walk itself follows.
             t.write_u32(t.read_u32(m + ModelMesh::geometry) + PrimitiveGroup::next, t.read_u32(m + ModelMesh::geometry));
             return t.write_node(m);
         }},
        {"a light list that loops",
         [](BadModels& t) {
             const std::uint32_t m = t.plain_mesh();
             const std::uint32_t light = t.take(SceneLight::size);
             // The light needs no other field for this case: the link back to itself is what is
             // being tried.
             t.write_u32(light + SceneLight::next, light);
             t.write_u32(m + ModelMesh::lights, light);
             return t.write_node(m);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        testing::internal::CaptureStdout();
        walk(c.root(*this));
        const std::string said = testing::internal::GetCapturedStdout();
        // Cutting a loop is not a stop: the walk still returns 1.
        EXPECT_EQ(v0(), 1u);
        // A bound and not an exact count, since the cases draw different numbers of meshes; the
        // node that is its own child is drawn again at each level down to the depth limit.
        EXPECT_LE(read_u32(MeshDeferredList::count), 200u);
        (void)said;
        expect_every_block_accounted();
    }
}

TEST_F(BadModels, TheWalkDepthIsBounded) {
    // A chain of 100 nested nodes, each with a mesh: the first 65 levels are drawn.
    std::uint32_t child = 0;
    // Built from the deepest node upwards, each new node taking the last one as its child, so
    // child ends up as the root.
    for (int i = 0; i < 100; ++i) child = write_node(plain_mesh(), child);
    testing::internal::CaptureStdout();
    walk(child);
    const std::string said = testing::internal::GetCapturedStdout();
    EXPECT_EQ(v0(), 1u);
    // The top node is walked at depth 0 and a child is entered while the depth is below the limit,
    // which makes limit + 1 levels with one queued mesh each.
    EXPECT_EQ(read_u32(MeshDeferredList::count), ModelWalk::depth_limit + 1);
    (void)said;
}

// Terrain patches, sprites and screen sprite objects as asset files and
// mods bring them: each is drawn by the game's rules or left out with a
// line, and the call returns.
TEST_F(BadModels, TerrainSpritesAndObjectsFromBadRecordsDrawOrAreLeftOut) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Still finite, but close to the largest float, so that doubling it already gives infinity.
    const float huge = 3.0e38f;
    struct Case {
        const char* name;
        std::function<void(BadModels&)> run;
        // Texts that must appear in the output. Left empty, the case asks just that the calls
        // return, with the checks made in its helper and the block accounting.
        std::vector<const char*> said = {};
    };
    // The kept chains of the cached terrain meshes, for the block accounting.
    std::vector<std::uint32_t> kept;
    // Builds a terrain mesh and then refreshes it, so the same bad patches pass through both
    // routines. The edit gets the first patch alone and runs before the mesh is built.
    const auto terrain = [&kept](BadModels& t, std::vector<BadModels::Patch> patches,
                                 std::function<void(std::uint32_t)> edit = {}) {
        std::vector<std::uint32_t> at;
        const std::uint32_t first = t.write_patches(patches, &at);
        if (edit) edit(at[0]);
        // keep_lists is set because the refresh works on what a build has kept.
        const std::uint32_t mesh = t.write_mesh(ModelMesh::terrain_mesh | ModelMesh::keep_lists, first, 0);
        const std::uint32_t F = t.matrix_at(10);
        t.set_args({F, F, mesh, 0});
        t.call(func_8000D58C);
        EXPECT_EQ(t.v0(), 1u);
        // Overwrites the whole halfword, so each patch is marked changed and no other bit stays
        // set for the refresh.
        for (std::uint32_t p : at) t.write_u16(p + TerrainPatch::bits, TerrainPatch::changed);
        t.set_args({F, F, mesh, 0});
        t.call(func_8000DC54);
        EXPECT_EQ(t.v0(), 1u);
        // The chains outlive this call in the outer vector, which the loop at the end passes to
        // the accounting.
        for (std::uint32_t chain : t.kept_chains(mesh)) kept.push_back(chain);
    };
    // These meshes do not keep their lists, so nothing is added to kept. As with terrain, the edit
    // gets the first record alone.
    const auto sprites = [](BadModels& t, std::vector<BadModels::Sprite> list, std::function<void(std::uint32_t)> edit = {}) {
        const std::uint32_t first = t.write_sprites(list);
        if (edit) edit(first);
        const std::uint32_t mesh = t.write_mesh(ModelMesh::sprite_mesh, first, 0);
        const std::uint32_t F = t.matrix_at(10);
        t.set_args({F, F, mesh, 0});
        t.call(func_8000EAB0);
        EXPECT_EQ(t.v0(), 1u);
    };
    // Draws a screen object under a view with no model tree. No result is checked here: returning
    // at all is what counts.
    const auto objects = [](BadModels& t, BadModels::ScreenObject o, std::function<void(std::uint32_t)> edit = {}) {
        const std::uint32_t object = t.write_object(o);
        if (edit) edit(object);
        t.set_args({object, t.write_view(0), 0});
        t.call(func_8001121C);
    };
    // Starts from a default patch and lets the case change the fields it cares about, so the list
    // in each case shows what is bad about it.
    const auto patch = [](auto change) {
        BadModels::Patch p;
        change(p);
        return p;
    };
    const auto sprite = [](auto change) {
        BadModels::Sprite e;
        change(e);
        return e;
    };
    const Case cases[] = {
        {"grids outside RDRAM",
         [&](BadModels& t) {
             // The edit spoils the first patch alone. Its two grids lie on opposite sides of
             // RDRAM, heights above the end and colours below the start.
             terrain(t, {BadModels::Patch{}, patch([](auto& p) { p.shift = 0; })}, [&](std::uint32_t p) {
                 t.write_u32(p + TerrainPatch::heights, 0xBFFFFFF0u);
                 t.write_u32(p + TerrainPatch::colours, 0x7FFFFFF0u);
             });
         }},
        {"grid sizes outside 1-5",
         [&](BadModels& t) {
             std::vector<BadModels::Patch> list;
             // Sizes 0 and 1 have no step to divide by, 6 is just past the usual range, and the
             // last two are negative when read as signed 16-bit numbers.
             for (std::uint16_t s : {0, 1, 6, 0x8000, 0xFFFF}) {
                 list.push_back(patch([s](auto& p) {
                     // Both shifts are meant to go past 31 in the arithmetic: for the general form
                     // g + 5 = 36 is used as 4, and 0xFF as 31.
                     p.shift = 31;
                     p.step_shift = 0xFF;
                     p.grid_size = s;
                 }));
             }
             terrain(t, list);
         }},
        {"terrain material past the slots",
         [&](BadModels& t) { terrain(t, {patch([](auto& p) { p.material = 0xFFFE; })}); }},
        {"terrain patches that loop",
         [&](BadModels& t) {
             // Links the second patch back to the first, a ring of two, so the loop is closed by a
             // patch other than the one that meets it.
             terrain(t, {BadModels::Patch{}, BadModels::Patch{}},
                     [&](std::uint32_t p) { t.write_u32(t.read_u32(p + TerrainPatch::next) + TerrainPatch::next, p); });
         }},
        {"sprite material past the slots",
         [&](BadModels& t) {
             // Two numbers past the table, with the second sprite depth-sorted so that a bad
             // material is tried on that path too.
             sprites(t, {sprite([](auto& e) { e.material = 0x4000; }),
                         sprite([](auto& e) { e.material = 0xFFFF; e.flags = MeshSprite::depth_sorted; })});
         }},
        {"NaN and huge sizes and angles",
         [&](BadModels& t) {
             std::vector<BadModels::Sprite> list;
             // Each value goes into three sprites: as both sizes, as width and angle of a rotated
             // one, and as the height of an aligned one, which makes twelve in a single mesh.
             for (float v : {nan, huge, -huge, std::numeric_limits<float>::infinity()}) {
                 list.push_back(sprite([v](auto& e) { e.width = e.height = v; }));
                 list.push_back(sprite([v](auto& e) {
                     e.width = v;
                     e.angle = v;
                     e.flags = MeshSprite::rotate | MeshSprite::depth_sorted;
                 }));
                 list.push_back(sprite([v](auto& e) {
                     e.height = v;
                     e.flags = MeshSprite::align;
                     // The two ends of the signed 16-bit range; -32768 has no positive counterpart
                     // in 16 bits.
                     e.direction[0] = 32767;
                     e.direction[1] = -32768;
                 }));
             }
             sprites(t, list);
         }},
        {"sprites that loop",
         [&](BadModels& t) {
             sprites(t, {BadModels::Sprite{}, BadModels::Sprite{}},
                     [&](std::uint32_t e) { t.write_u32(t.read_u32(e + MeshSprite::next) + MeshSprite::next, e); });
         }},
        {"cells outside RDRAM",
         [&](BadModels& t) {
             BadModels::ScreenObject o;
             // The largest counts the fields hold, over four thousand million cells, while the
             // cell list starts 16 bytes before the end of RDRAM. Going on through the whole grid
             // would keep the call from returning in useful time.
             o.columns = 0xFFFF;
             o.rows = 0xFFFF;
             objects(t, o, [&](std::uint32_t at) { t.write_u32(at + SpriteObject::cells, 0x807FFFF0u); });
         }},
        {"cells naming free slots and slots past the table",
         [&](BadModels& t) {
             BadModels::ScreenObject o;
             o.columns = 3;
             // No slot was loaded in this case, so 5 names a free one, and the other two numbers
             // lie past the table. Each cell has two offsets, six in all.
             o.cells = {5, 0x7FFF, 0xFFFE};
             o.flags = SpriteObject::own_cells;
             o.offsets = {0, 0, 0, 0, 0, 0};
             objects(t, o);
             // The free slot's tile is drawn untextured.
             EXPECT_EQ(with_opcode(t.list_at(t.read_u32(ObjectListEntries::at(0))), 0xE4).size(), 1u);
         },
         {"free texture slot", "past the texture slots"}},
        {"NaN and huge scales and positions",
         [&](BadModels& t) {
             // A loaded texture keeps the cell drawable, so the bad numbers reach the arithmetic.
             t.load_slot(1, 3);
             // Zero is in the list for the scales: it is an ordinary number, but a division by it
             // is not.
             for (float v : {nan, huge, -huge, 0.0f}) {
                 BadModels::ScreenObject o;
                 o.cells = {1};
                 o.scale_x = o.scale_y = o.x = o.y = o.depth = v;
                 o.flags = SpriteObject::layered | SpriteObject::depth_a;
                 objects(t, o);
             }
         }},
        {"objects that loop",
         [&](BadModels& t) {
             BadModels::ScreenObject o;
             o.cells = {0xFFFF};
             // The object names itself as next, the shortest ring there is.
             objects(t, o, [&](std::uint32_t at) { t.write_u32(at + SpriteObject::next, at); });
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        // Planted again for each case, since SetUp has just started the memory afresh.
        plant_sprite_data();
        // Chains noted by an earlier case belong to memory that SetUp has replaced, so they must
        // not be counted here.
        kept.clear();
        testing::internal::CaptureStdout();
        c.run(*this);
        const std::string said = testing::internal::GetCapturedStdout();
        // The texts may stand anywhere in the output and in any order; on a failure the whole
        // output is shown.
        for (const char* line : c.said) EXPECT_NE(said.find(line), std::string::npos) << said;
        // The cached terrain lists still hold their blocks after the calls, so their chains are
        // named here to be counted as in use.
        expect_every_block_accounted(kept);
    }
}

}  // namespace
