// Requests, colours, positions and draw contexts from game code or mods
// that point outside RDRAM stop with one line naming the routine, never a
// host fault; the handlers are found by their addresses.
#include <functional>

#include "effect_tasks/tests/effect_tasks_fixture.h"
#include "halden/sections.h"

namespace {

using namespace effect_tasks_test;

// One input and the stop it must cause. The act takes the base fixture because this type must be
// complete before the parameterised class below can name it; the lambdas reach the derived class
// through as(). The message is a regular expression, so its ".*" skips whatever stands between the
// routine's name and the record error.
struct StopCase {
    const char* name;
    std::function<void(EffectTasksTest&)> act;
    const char* message;
};

// The test framework finds this by argument-dependent lookup and prints the case's name in place
// of the struct's raw bytes.
void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

// The using-declarations make the fixture's protected helpers public, since the lambdas in the
// table stand outside the class. A new case that needs another helper must add it here.
class EffectTaskStops : public EffectTasksTest, public ::testing::WithParamInterface<StopCase> {
public:
    using EffectTasksTest::block;
    using EffectTasksTest::colour;
    using EffectTasksTest::context;
    using EffectTasksTest::fade;
    using EffectTasksTest::flash;
    using EffectTasksTest::point;
    using EffectTasksTest::puff;
    using EffectTasksTest::record_of;
    using EffectTasksTest::send;
    using EffectTasksTest::write_u32;
    using EffectTasksTest::set_args;
    using EffectTasksTest::call;
    using EffectTasksTest::create;
};

// The statement runs in a child process, so the exit does not end the test program. The death test
// matches stderr only, hence the redirection before the act. A host fault would end the child by a
// signal, which is not exit code 1 and fails the case.
TEST_P(EffectTaskStops, WithOneLineNamingTheRoutine) {
    const StopCase& k = GetParam();
    EXPECT_EXIT(
        {
            vantor::testing::send_stdout_to_stderr();
            k.act(*this);
        },
        ::testing::ExitedWithCode(1), k.message);
}

// Valid only because TEST_P hands its own object, an EffectTaskStops, to the act as the base type.
EffectTaskStops& as(EffectTasksTest& t) { return static_cast<EffectTaskStops&>(t); }
// 9 MiB above 0x80000000, past the 8 MiB of a fully expanded console.
constexpr std::uint32_t outside = 0x80900000u;
constexpr std::uint32_t scratch_vector = 0x80593000u;

INSTANTIATE_TEST_SUITE_P(
    Inputs, EffectTaskStops,
    ::testing::Values(
        StopCase{"flash position", [](EffectTasksTest& t) { as(t).flash(outside, 1.0f); },
                 "func_80057F80.*record outside RDRAM at 0x80900000"},
        StopCase{"puff colour",
                 [](EffectTasksTest& t) { as(t).puff(as(t).point(0, 1, 2, 500), 1.0f, 1.0f, outside); },
                 "func_800581F0.*record outside RDRAM at 0x80900000"},
        StopCase{"fade colour", [](EffectTasksTest& t) { as(t).fade(as(t).point(0, 1, 2, 500), 1.0f, outside); },
                 "func_80058688.*record outside RDRAM at 0x80900000"},
        StopCase{"fade without colour", [](EffectTasksTest& t) { as(t).fade(as(t).point(0, 1, 2, 500), 1.0f, 0); },
                 "func_80058688.*record outside RDRAM at 0x00000000"},
        StopCase{"draw context",
                 [](EffectTasksTest& t) {
                     // The flash is made with a good position, so the stop can come only from the
                     // draw message; the name expected is the task handler's, not the spawner's.
                     const std::uint32_t h = as(t).flash(as(t).point(0, 1, 2, 500), 1.0f);
                     as(t).send(h, task_msg_draw, outside);
                 },
                 "func_80057F80.*record outside RDRAM at 0x80900000"},
        StopCase{"sprite chain record",
                 [](EffectTasksTest& t) {
                     const std::uint32_t h = as(t).fade(as(t).point(0, 1, 2, 500), 1.0f, as(t).colour(0, 0xFFFFFFFFu));
                     // The context itself is readable here and just its chain pointer is bad, so
                     // the handler has to follow the pointer before it stops.
                     as(t).write_u32(EffectTaskStops::context + ViewDrawContext::point_sprites, outside);
                     as(t).send(h, task_msg_draw, EffectTaskStops::context);
                 },
                 "func_80058688.*record outside RDRAM at 0x80900000"},
        StopCase{"time step",
                 [](EffectTasksTest& t) {
                     // A colour address of 0 is accepted for a puff, whereas the fade case above
                     // stops on it.
                     const std::uint32_t h = as(t).puff(as(t).point(0, 1, 2, 500), 1.0f, 1.0f, 0);
                     as(t).send(h, task_msg_step, outside);
                 },
                 "func_800581F0.*record outside RDRAM at 0x80900000"},
        StopCase{"cone direction",
                 [](EffectTasksTest& t) {
                     // 0x3F800000 is 1.0f as a word; the first vector is a valid address, so the
                     // second is the one reported.
                     as(t).set_args({scratch_vector, outside, 0x3F800000u, 10});
                     as(t).call(func_80066B2C);
                 },
                 "func_80066B2C.*record outside RDRAM at 0x80900000"},
        StopCase{"multiplied vector",
                 [](EffectTasksTest& t) {
                     as(t).set_args({outside, 0x3F800000u, 0x40000000u});
                     as(t).call(func_80066E00);
                 },
                 "func_80066E00.*record outside RDRAM at 0x80900000"},
        StopCase{"box size",
                 [](EffectTasksTest& t) {
                     // A real task's handle comes first, so the lookup of the task succeeds and
                     // the size's address is what fails.
                     as(t).set_args({as(t).create(20), outside, 0});
                     as(t).call(func_80069674);
                 },
                 "func_80069674.*record outside RDRAM at 0x80900000"},
        StopCase{"view direction",
                 [](EffectTasksTest& t) {
                     as(t).set_args({0, outside, 0x3F800000u, 0});
                     as(t).call(func_80069D30);
                 },
                 "func_80069D30.*record outside RDRAM at 0x80900000"}));

TEST(EffectTasksLookup, TheHandlersAreFoundByTheirAddresses) {
    // This test has no fixture, so it must bind the segment itself before any lookup.
    translated::testing::bind_main_segment();
    EXPECT_EQ(vantor::get_function(SpriteParticleData::flash_handler), &func_80057F80);
    EXPECT_EQ(vantor::get_function(SpriteParticleData::puff_handler), &func_800581F0);
    EXPECT_EQ(vantor::get_function(SpriteParticleData::fade_handler), &func_80058688);
    EXPECT_EQ(vantor::get_function(EffectSpawnerData::ribbon_handler), &func_80064B88);
}

}  // namespace
