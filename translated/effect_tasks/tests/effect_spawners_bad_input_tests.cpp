// Points, bases, hit records, viewers and output vectors from game code or
// mods that lie outside RDRAM stop the spawners, recipes and set-up
// routines with one line naming the routine, never a host fault; NaN sizes
// convert by the console's rules.
#include <bit>
#include <functional>
#include <limits>

#include "effect_tasks/tests/effect_tasks_fixture.h"
#include "records/effects.h"

namespace {

using namespace effect_tasks_test;

// RDRAM reaches at most 8 MiB on the console, so cached addresses end below 0x80800000 and
// 0x80900000 lies a full MiB past the end. The stop messages below quote this address, so changing
// it means changing the expected text too.
constexpr std::uint32_t outside = 0x80900000u, viewer = 0x80595000u, report = 0x80595100u;
constexpr std::uint32_t basis = 0x80595200u, vector = 0x80595300u;

// Plants enough valid data for a spawner to get as far as the one input a test spoils. The helpers
// are public because the lambdas in the case table are no members of the fixture and reach it
// through a reference.
class SpawnerInputs : public EffectTasksTest {
public:
    void SetUp() override {
        EffectTasksTest::SetUp();
        write_u32(AimPointData::current_viewer, viewer);
        // Ones at words 0, 4 and 8 of the twelve make the identity rotation, and words 9 to 11
        // stay zero.
        for (int k = 0; k < 12; ++k) write_float(viewer + AimPointData::viewer_matrix + 4 * k, k % 4 == 0 ? 1.0f : 0.0f);
        for (int k = 0; k < 12; ++k) write_float(basis + 4 * k, k == 5 || k == 7 ? 1.0f : 0.0f);
        for (std::uint32_t b : {EffectSpawnerData::birth_bound, EffectSpawnerData::death_bound, EmitterRecipeData::trail_birth_bound,
                                EmitterRecipeData::trail_death_bound, EmitterRecipeData::trail_budget_bound}) {
            write_float(b, 2147483648.0f);
        }
        // Factors and divisors of one leave a size unscaled on its way to the conversion, so a NaN
        // argument arrives there as NaN.
        for (std::uint32_t a : {EffectSpawnerData::birth_a, EffectSpawnerData::birth_b, EffectSpawnerData::death_divisor,
                                EffectSpawnerData::death_b, EmitterRecipeData::trail_rate}) {
            write_float(a, 1.0f);
        }
    }
    // Arguments go to the registers and the further words to the stack slots from 0 up. The result
    // is cut to its low half because task handles are 16 bits wide, which makes it comparable with
    // none.
    std::uint32_t run(GeneratedFunction* fn, std::initializer_list<std::uint32_t> args, std::initializer_list<std::uint32_t> stack = {}) {
        set_args(args);
        std::size_t i = 0;
        for (std::uint32_t w : stack) set_stack_arg(i++, w);
        call(fn);
        return v0() & 0xFFFF;
    }
    static std::uint32_t bits(float f) { return std::bit_cast<std::uint32_t>(f); }
    // The memory guard lets every model effect through.
    void expanded() { write_u8(expanded_memory_flag, 1); }
    using EffectTasksTest::block;
    using EffectTasksTest::point;
    using EffectTasksTest::write_u32;
    using EffectTasksTest::write_u16;
    using EffectTasksTest::create;
};

// One bad input: its name, the call that must stop, and a regular expression searched for in the
// child process's error output.
struct StopCase {
    const char* name;
    std::function<void(SpawnerInputs&)> act;
    const char* message;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of the
// struct's raw bytes.
void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

class SpawnerStops : public SpawnerInputs, public ::testing::WithParamInterface<StopCase> {};

TEST_P(SpawnerStops, WithOneLineNamingTheRoutine) {
    const StopCase& k = GetParam();
    // The block runs in a child process, so its writes to RDRAM do not reach the parent. Exit code
    // 1 is required: a child killed by a signal, as by a segmentation fault, fails the test even
    // if the message was printed.
    EXPECT_EXIT(
        {
            vantor::testing::send_stdout_to_stderr();
            k.act(*this);
        },
        ::testing::ExitedWithCode(1), k.message);
}

// Float arguments travel as bit patterns, here 0x3F800000. At namespace scope the lambdas can use
// it without a capture.
const std::uint32_t one = std::bit_cast<std::uint32_t>(1.0f);

INSTANTIATE_TEST_SUITE_P(
    Inputs, SpawnerStops,
    ::testing::Values(
        StopCase{"view cone point", [](SpawnerInputs& t) { t.run(func_8006894C, {outside, one, one}); },
                 "func_8006894C.*record outside RDRAM at 0x80900000"},
        StopCase{"distance emitter point", [](SpawnerInputs& t) { t.run(func_800684A4, {outside, one, one}); },
                 "func_800684A4.*record outside RDRAM at 0x80900000"},
        StopCase{"following emitter point",
                 [](SpawnerInputs& t) { t.run(func_80068250, {outside, 0xFFFF, one, one}, {one, one}); },
                 "func_80068250.*record outside RDRAM at 0x80900000"},
        StopCase{"flash emitter point",
                 [](SpawnerInputs& t) { t.run(func_800686D8, {outside, t.create(5), one, one}, {one, one}); },
                 "func_800686D8.*record outside RDRAM at 0x80900000"},
        StopCase{"viewer",
                 [](SpawnerInputs& t) {
                     // Replaces the good pointer from SetUp. The point passed next is valid, so
                     // the address in the message can come only from the viewer word.
                     t.write_u32(AimPointData::current_viewer, outside);
                     t.run(func_8006C124, {t.point(0, 1, 2, 3)});
                 },
                 "func_8006C124.*record outside RDRAM at 0x80900000"},
        StopCase{"hit record", [](SpawnerInputs& t) { t.run(func_8006AD68, {outside}); },
                 "func_8006AD68.*record outside RDRAM at 0x80900000"},
        StopCase{"hitter's motion",
                 [](SpawnerInputs& t) {
                     // The hit record itself lies inside RDRAM; the bad address is one step
                     // further, in the pointer it holds.
                     t.write_u32(report + HitRecord::motion, outside);
                     t.run(func_8006AD68, {report});
                 },
                 "func_8006AD68.*record outside RDRAM at 0x80900000"},
        StopCase{"model effect position",
                 [](SpawnerInputs& t) { t.expanded(); t.run(func_80066F18, {outside, 0, 0, one}, {one}); },
                 "func_80066F18.*record outside RDRAM at 0x80900000"},
        StopCase{"model effect direction",
                 [](SpawnerInputs& t) { t.expanded(); t.run(func_80067050, {t.point(0, 1, 2, 3), outside, 0, one}, {one, one}); },
                 "func_80067050.*record outside RDRAM at 0x80900000"},
        StopCase{"model position",
                 [](SpawnerInputs& t) { t.expanded(); t.run(func_80067184, {1, outside, 0, 0}, {one, one, one, one}); },
                 "func_80067184.*record outside RDRAM at 0x80900000"},
        StopCase{"debris emitter basis",
                 [](SpawnerInputs& t) { t.run(func_80063F90, {0xFFFF, outside, one, one}, {one}); },
                 "func_80063F90.*record outside RDRAM at 0x80900000"},
        StopCase{"cone direction's output", [](SpawnerInputs& t) { t.run(func_8006E760, {outside, 10}); },
                 "func_8006E760.*record outside RDRAM at 0x80900000"}));

// The runtime's conversion of NaN gives 0x80000000, whose low 16 bits the
// fields keep: 0.
TEST_F(SpawnerInputs, NaNSizesConvertByTheConsolesRules) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // 0xFFFF stands for no owner, and the NaN is the single stack word, the size from which both
    // the birth and the death size are worked out.
    const std::uint32_t e = run(func_80063F90, {0xFFFF, basis, one, one}, {bits(nan)});
    ASSERT_NE(e, none);
    EXPECT_EQ(read_u16(block(e) + ParticleEmitterBlock::size_birth), 0u);
    EXPECT_EQ(read_u16(block(e) + ParticleEmitterBlock::size_death), 0u);
    // Here the NaNs go in the last two registers, while the stack words stay at 1.0.
    const std::uint32_t f = run(func_80068250, {point(0, 1, 2, 3), 0xFFFF, bits(nan), bits(nan)}, {one, one});
    ASSERT_NE(f, none);
    EXPECT_EQ(read_u16(block(f) + ParticleEmitterBlock::size_birth), 0u);
    EXPECT_EQ(read_u16(block(f) + ParticleEmitterBlock::budget), 0u);
}

// Handles that name no task make nothing and send nothing.
TEST_F(SpawnerInputs, HandlesOfEndedTasksMakeNothing) {
    // The number is kept after the task has ended, so the calls below get a handle that was once
    // good rather than none.
    const std::uint32_t ended = create(5);
    end(ended);
    // Drops whatever was delivered during create and end, so the check sees just what the fade-out
    // call sends.
    deliveries.clear();
    run(func_800675CC, {ended});
    EXPECT_TRUE(deliveries.empty());
    EXPECT_EQ(run(func_80067370, {ended, one, 1, 0}, {0, 0, 0}), none);
    EXPECT_EQ(run(func_80067488, {ended, one, 1, point(0, 0, 0, 0)}, {0, 0, 0}), none);
}

}  // namespace
