// Models as asset files and mods can bring them: records outside RDRAM stop
// with one line naming the routine; primitives whose lists leave their
// record or whose material names no slot are left undrawn; links that loop
// and trees nested past the walk's depth end the walk. Run under
// AddressSanitizer and UndefinedBehaviorSanitizer too.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "models/tests/models_fixture.h"

using namespace models_test;

namespace {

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

    std::uint32_t plain_mesh(const std::vector<Prim>& prims = {triangle(0, 1, 2)}) {
        return write_mesh(0, write_group(prims), write_vertex_run(3));
    }
    void walk(std::uint32_t root) {
        const std::uint32_t view = write_view(root);
        set_args({root, view + view_record::matrix, 0, view});
        call(func_80010234);
    }
    std::uint32_t drawn(std::uint32_t mesh) {
        const std::uint32_t list = read_u32(mesh + ModelMesh::material_list);
        return list == 0 ? 0 : static_cast<std::uint32_t>(primitives_of(list_at(list)).size());
    }
};

struct StopCase {
    const char* name;
    std::function<void(BadModels&)> run;
    const char* message;
};
void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

class Stops : public BadModels, public ::testing::WithParamInterface<StopCase> {};

TEST_P(Stops, WithOneLineNamingTheRoutine) {
    const StopCase& c = GetParam();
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
                     const std::uint32_t mesh = t.plain_mesh({triangle(0, 1, 60000)});
                     t.write_u32(mesh + ModelMesh::vertices, 0x9FFFFFF8u);
                     t.build(mesh);
                 },
                 "^\\[aesk\\] func_8000AAE8: record outside RDRAM at 0xA0000000\n$"},
        StopCase{"translucent_vertex_past_rdram",
                 [](BadModels& t) {
                     const std::uint32_t mesh = t.plain_mesh({triangle(65535, 1, 2, MeshPrimitive::translucent)});
                     t.write_u32(mesh + ModelMesh::vertices, 0x9FFFFFF8u);
                     t.build(mesh);
                 },
                 "^\\[aesk\\] func_8000BED0: record outside RDRAM at 0xA007FFF0\n$"},
        StopCase{"lit_normals_past_rdram",
                 [](BadModels& t) {
                     Prim p = triangle(0, 1, 2, MeshPrimitive::lit);
                     p.normals = {1000};
                     const std::uint32_t mesh = t.plain_mesh({p});
                     t.write_u32(mesh + ModelMesh::normals, 0x9FFFF000u);
                     t.build(mesh);
                 },
                 "^\\[aesk\\] func_8000AAE8: record outside RDRAM at 0xA0000F40\n$"},
        StopCase{"group_outside_rdram",
                 [](BadModels& t) { t.build(t.write_mesh(0, 0x12345678u, 0)); },
                 "^\\[aesk\\] func_8000BED0: record outside RDRAM at 0x12345678\n$"},
        StopCase{"node_outside_rdram", [](BadModels& t) { t.walk(0x00000040u); },
                 "^\\[aesk\\] func_80010234: record outside RDRAM at 0x00000040\n$"},
        StopCase{"mesh_light_outside_rdram",
                 [](BadModels& t) {
                     const std::uint32_t mesh = t.plain_mesh();
                     t.write_u32(mesh + ModelMesh::lights, 0x7FFFFFF0u);
                     t.build(mesh);
                 },
                 "^\\[aesk\\] func_8000BED0: record outside RDRAM at 0x7FFFFFF0\n$"},
        StopCase{"primitive_lists_leave_the_record_when_drawn_directly",
                 [](BadModels& t) {
                     const std::uint32_t mesh = t.plain_mesh();
                     const std::uint32_t p = t.read_u32(t.read_u32(mesh + ModelMesh::geometry) + PrimitiveGroup::first);
                     t.write_u32(p + MeshPrimitive::layout, MeshPrimitive::layout_word(4, 12, 40, 0, 0));
                     t.set_args({p, mesh, 0, 0});
                     t.call(func_8000AAE8);
                 },
                 "^\\[aesk\\] func_8000AAE8: primitive whose lists leave its record or the lighting's cache at 0x80[0-9A-F]{6}\n$"}),
    [](const ::testing::TestParamInfo<StopCase>& info) { return std::string(info.param.name); });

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
        SetUp();
        // The bad primitive first in the mesh: drawn last, or left out.
        Prim bad = c.make();
        const bool breaks_group = std::string(c.said) == "lists leave its record";
        const std::uint32_t good = write_group({triangle(0, 1, 2)});
        const std::uint32_t group = write_group({bad, triangle(0, 1, 2)});
        if (breaks_group && bad.indices.size() == 1) {
            // Name three indices in a record of one index word.
            const std::uint32_t p = read_u32(group + PrimitiveGroup::first);
            write_u32(p + MeshPrimitive::layout, MeshPrimitive::layout_word(4, 12, 12, 0, 0));
        }
        write_u32(group + PrimitiveGroup::next, good);
        const std::uint32_t mesh = write_mesh(0, group, write_vertex_run(3));
        testing::internal::CaptureStdout();
        build(mesh);
        testing::internal::GetCapturedStdout();
        // A record that cannot be sized ends its group; the next group is drawn.
        EXPECT_EQ(drawn(mesh), breaks_group ? 1u : 2u);
    }
}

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
             const std::uint32_t c = t.write_node(t.plain_mesh());
             const std::uint32_t b = t.write_node(t.plain_mesh(), 0, c);
             const std::uint32_t a = t.write_node(0, 0, b);
             t.write_u32(c + ModelNode::next, a);
             return a;
         }},
        {"a node that is its own child",
         [](BadModels& t) {
             const std::uint32_t n = t.write_node(t.plain_mesh());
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
             t.write_u32(t.read_u32(m + ModelMesh::geometry) + PrimitiveGroup::next, t.read_u32(m + ModelMesh::geometry));
             return t.write_node(m);
         }},
        {"a light list that loops",
         [](BadModels& t) {
             const std::uint32_t m = t.plain_mesh();
             const std::uint32_t light = t.take(SceneLight::size);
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
        EXPECT_EQ(v0(), 1u);
        EXPECT_LE(read_u32(MeshDeferredList::count), 200u);
        (void)said;
        expect_every_block_accounted();
    }
}

TEST_F(BadModels, TheWalkDepthIsBounded) {
    // A chain of 100 nested nodes, each with a mesh: the first 65 levels are drawn.
    std::uint32_t child = 0;
    for (int i = 0; i < 100; ++i) child = write_node(plain_mesh(), child);
    testing::internal::CaptureStdout();
    walk(child);
    const std::string said = testing::internal::GetCapturedStdout();
    EXPECT_EQ(v0(), 1u);
    EXPECT_EQ(read_u32(MeshDeferredList::count), ModelWalk::depth_limit + 1);
    (void)said;
}

}  // namespace
