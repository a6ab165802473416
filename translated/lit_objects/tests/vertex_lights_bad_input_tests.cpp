// Models come from the image and from mods: a command length of 0 still
// ends after the command count, records outside RDRAM stop with one line
// naming the routine, oversized counts stop before any size wraps, and a
// light state whose lists could not be built colours nothing.
#include <functional>

#include "aesk_testing/translated/write_set.h"
#include "aesk_testing/vantor/rdram_fixture.h"
#include "lit_objects/tests/lit_objects_fixture.h"

namespace {

using namespace lit_objects_test;

// Good models are built first and then spoiled in one place, so a failure points to one field. Two
// tests run in process and inspect the lists or the write set; the parameterised ones call a
// routine in a child process that must exit with code 1 and print the expected line. Each row of
// the table supplies the spoiling function, the routine and the message. When colouring is the
// routine under test, preparing has to succeed before the model is spoiled.
class VertexLightsBadInput : public LitTest {};

TEST_F(VertexLightsBadInput, ACommandOfNoLengthIsWalkedCountTimes) {
    std::vector<Command> list = {model_commands()[0]};
    // With no length the walk stays on the first command for all three counts. Vertex 0 therefore
    // gets the same colour word three times, and vertex 1, named twice by the command, gets its
    // pair three times in order. Vertex 4 is named only by a command that is no longer there.
    list[0].words = 0;
    const auto at = build(list, model_vertices(), 3);
    prepare();
    const std::uint32_t c = at[0] + list[0].colour_at;
    const auto l = lists(6);
    EXPECT_EQ(l[0], (std::vector<std::uint32_t>{c, c, c}));
    EXPECT_EQ(l[1], (std::vector<std::uint32_t>{c + 4, c + 8, c + 4, c + 8, c + 4, c + 8}));
    EXPECT_TRUE(l[4].empty());
}

TEST_F(VertexLightsBadInput, ListsThatCouldNotBeBuiltColourNothing) {
    build(model_commands(), model_vertices());
    // More vertices than the test heap holds words for.
    write_u32(mesh + ModelMesh::vertex_count, 0x00100000u);
    // Four bytes for each of 0x00100000 vertices is 4 MiB, which passes the size limit, so it is
    // the allocation that fails and leaves a zero list pointer.
    prepare();
    EXPECT_EQ(read_u32(state + VertexLightState::lists), 0u);
    // The slots are on and the threshold is negative, so even a vertex at x = 0 would be lit with
    // 5000 to spare. Only the missing lists keep the colours from being written.
    SlotSetUp s{{10, 10, 10, 10}, {1, 1, 1, 1}, -5000.0f, {256, 0, 0}, 1};
    for (std::uint32_t i = 0; i < 4; ++i) set_slot(i, s);
    const translated::testing::RdramSnapshot before(rdram);
    colour();
    EXPECT_TRUE(before.changed_outside(rdram, {}).empty());
}

// One row of the table. The spoiling function gets the address of the first command, and the
// message is a regular expression, which is why its brackets are escaped.
struct Bad {
    const char* name;
    std::function<void(LitTest&, std::uint32_t first_command)> spoil;
    GeneratedFunction* fn;
    const char* message;
};

class VertexLightsStop : public LitTest, public ::testing::WithParamInterface<Bad> {
public:
    // Public because the spoiling functions are plain lambdas outside the class: they receive the
    // base fixture, cast it down and write through this.
    void poke(std::uint32_t a, std::uint32_t v) { write_u32(a, v); }
};

TEST_P(VertexLightsStop, StopsWithOneLineNamingTheRoutine) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The matcher reads stderr, so stdout is sent there first. Colouring returns at once without
    // lists, hence the preparation for that routine alone, and it comes before the spoiling so
    // that it does not stop on the bad field itself.
    EXPECT_EXIT(
        {
            vantor::testing::send_stdout_to_stderr();
            const auto at = build(model_commands(), model_vertices());
            if (GetParam().fn == func_8006F518) prepare();
            GetParam().spoil(*this, at[0]);
            call_v0(GetParam().fn, {state, instance});
        },
        ::testing::ExitedWithCode(1), GetParam().message);
}

constexpr std::uint32_t mesh_at = 0x80600200u, group_at = 0x80600300u;

// Both oversized counts are chosen to wrap: 0x40000000 list words of 4 bytes and 0x20000000
// vertices of 8 bytes each come to 2^32, which is zero in 32 bits.
INSTANTIATE_TEST_SUITE_P(
    Models, VertexLightsStop,
    ::testing::Values(
        Bad{"commands_outside_rdram",
            [](LitTest& t, std::uint32_t) { static_cast<VertexLightsStop&>(t).poke(group_at + PrimitiveGroup::first, 0x9F000000u); },
            func_8006F3C0, "\\[aesk\\] func_8006F3C0: record outside RDRAM at 0x9F000000"},
        Bad{"walk_leaving_rdram",
            [](LitTest& t, std::uint32_t c) {
                // A last command 63 words long at the end of RDRAM.
                auto& s = static_cast<VertexLightsStop&>(t);
                // The eight bytes read from this command end exactly at the end of RDRAM, so the
                // first check passes. Its step of 63 words is 0xFC bytes, which leads to
                // 0x808000F4; a count of 2 is needed for that address to be checked.
                s.poke(group_at + PrimitiveGroup::first, 0x807FFFF8u);
                s.poke(group_at + PrimitiveGroup::count, 2);
                s.poke(0x807FFFF8u, 0);
                s.poke(0x807FFFFCu, MeshPrimitive::layout_word(63, 0, 0, 0, 0));
                (void)c;
            },
            func_8006F3C0, "\\[aesk\\] func_8006F3C0: record outside RDRAM at 0x808000F4"},
        Bad{"colour_list_outside_rdram",
            [](LitTest& t, std::uint32_t c) {
                // The command has to be a coloured one for its lists to be looked at. The indexes
                // at +0x0C fit, but sixteen bytes of colours at +0x14 start at 0x807FFFF4 and run
                // four bytes past the end.
                auto& s = static_cast<VertexLightsStop&>(t);
                s.poke(group_at + PrimitiveGroup::first, 0x807FFFE0u);
                s.poke(group_at + PrimitiveGroup::count, 1);
                s.poke(0x807FFFE0u, VertexLightState::coloured_command);
                s.poke(0x807FFFE4u, MeshPrimitive::layout_word(8, 0x0C, 0x14, 0, 0));
                (void)c;
            },
            func_8006F3C0, "\\[aesk\\] func_8006F3C0: record outside RDRAM at 0x807FFFF4"},
        Bad{"oversized_vertex_count",
            [](LitTest& t, std::uint32_t) { static_cast<VertexLightsStop&>(t).poke(mesh_at + ModelMesh::vertex_count, 0x40000000u); },
            func_8006F3C0, "\\[aesk\\] func_8006F3C0: address lists larger than RDRAM, vertices 0x40000000"},
        Bad{"mesh_outside_rdram",
            [](LitTest& t, std::uint32_t) { static_cast<VertexLightsStop&>(t).poke(0x80600100u + ModelMesh::shared, 0x00001000u); },
            func_8006F3C0, "\\[aesk\\] func_8006F3C0: record outside RDRAM at 0x00001000"},
        Bad{"vertices_outside_rdram",
            [](LitTest& t, std::uint32_t) { static_cast<VertexLightsStop&>(t).poke(mesh_at + ModelMesh::vertices, 0x807FFFF8u); },
            func_8006F518, "\\[aesk\\] func_8006F518: record outside RDRAM at 0x807FFFF8"},
        Bad{"vertex_count_past_rdram",
            [](LitTest& t, std::uint32_t) { static_cast<VertexLightsStop&>(t).poke(mesh_at + ModelMesh::vertex_count, 0x20000000u); },
            func_8006F518, "\\[aesk\\] func_8006F518: array larger than RDRAM, count 0x20000000"}),
    [](const ::testing::TestParamInfo<Bad>& info) { return std::string(info.param.name); });

}  // namespace
