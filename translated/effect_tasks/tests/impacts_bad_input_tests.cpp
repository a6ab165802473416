// Impacts, pieces, random impacts and pairs given records outside RDRAM
// stop with one line naming the routine, never a host fault; points and
// velocities that are not numbers take the ground queries' outside answers
// and trap nowhere.
#include <cmath>
#include <functional>
#include <limits>

#include "aesk_testing/vantor/rdram_fixture.h"
#include "aesk_testing/translated/bind_main_segment.h"
#include "effect_tasks/effect_tasks.h"
#include "effect_tasks/tests/impacts_fixture.h"
#include "records/effect_tasks.h"
#include "records/game_progress.h"
#include "records/game_tasks.h"
#include "records/level.h"

namespace {

using namespace translated::records;

// RDRAM ends at 0x80800000 even at its full 8 MB, so this address lies past it. The stop message
// repeats the address, which lets the patterns below check which pointer was caught.
constexpr std::uint32_t outside = 0x80900000u;
// These all lie inside RDRAM, so in each case the one pointer set to `outside` is the only one
// that can cause the stop.
constexpr std::uint32_t record = 0x80590000u, data = 0x80590100u, args = 0x80590200u, point = 0x80590300u;
constexpr std::uint32_t level = 0x80590400u, viewer = 0x80590500u;

class RoutineStops : public vantor::testing::RdramTest {
public:
    void SetUp() override {
        RdramTest::SetUp();
        translated::testing::bind_main_segment();
        write_u32(record + GameTaskRecord::data, data);
        write_u16(record + GameTaskRecord::own, 5);
        write_u8(expanded_memory_flag, 1);
        // The argument block and the point start as zeros, so a case fills in only the field it is
        // about.
        for (std::uint32_t w = 0; w < 0x40; w += 4) write_u32(args + w, 0);
        for (std::uint32_t w = 0; w < 12; w += 4) write_u32(point + w, 0);
    }
    // Calls a task handler in its usual form: the task's record, the message, then the message's
    // argument.
    void send(GeneratedFunction* handler, std::uint32_t message, std::uint32_t argument) {
        set_args({record, message, argument});
        call(handler);
    }
    // The first list goes into the argument registers and the second onto the stack, numbered from
    // 0. Float arguments are given as their bits, so a plain 0 also stands for 0.0f.
    void run(GeneratedFunction* fn, std::initializer_list<std::uint32_t> a, std::initializer_list<std::uint32_t> stack = {}) {
        set_args(a);
        std::size_t i = 0;
        for (std::uint32_t w : stack) set_stack_arg(i++, w);
        call(fn);
    }
    using RdramTest::write_float;
    using RdramTest::write_u32;
    using RdramTest::write_u8;
};

// One way to reach a stop. `act` runs on the fixture inside the death test, and `message` is a
// regular expression searched for in the error output.
struct StopCase {
    const char* name;
    std::function<void(RoutineStops&)> act;
    const char* message;
};

// Makes the test framework show the case's name in place of the struct's raw bytes.
void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

class ImpactStops : public RoutineStops, public ::testing::WithParamInterface<StopCase> {};

TEST_P(ImpactStops, WithOneLineNamingTheRoutine) {
    const StopCase& k = GetParam();
    // The action runs in a child process, so the exit and its writes to memory do not touch the
    // other cases. Only stderr is matched, which is why stdout is sent there first. Exit code 1
    // also tells an orderly stop from a crash by signal, which would fail the test.
    EXPECT_EXIT(
        {
            vantor::testing::send_stdout_to_stderr();
            k.act(*this);
        },
        ::testing::ExitedWithCode(1), k.message);
}

// Each case spoils a single pointer, either an argument itself or one stored in a record the
// routine reads, and expects that routine's own name in the message.
INSTANTIATE_TEST_SUITE_P(
    Inputs, ImpactStops,
    ::testing::Values(
        StopCase{"ground hit point", [](RoutineStops& t) { t.run(func_8006933C, {outside, point, 1, 0}); },
                 "func_8006933C.*record outside RDRAM at 0x80900000"},
        StopCase{"spray point", [](RoutineStops& t) { t.run(func_80069100, {outside, 0}); },
                 "func_80069100.*record outside RDRAM at 0x80900000"},
        StopCase{"spray viewer",
                 [](RoutineStops& t) {
                     // The point passed in is good, so the stop has to come from the viewer that
                     // the routine looks up for itself.
                     t.write_u32(AimPointData::current_viewer, outside);
                     t.run(func_80069100, {point, 0});
                 },
                 "func_80069100.*record outside RDRAM at 0x80900000"},
        StopCase{"explosion point", [](RoutineStops& t) { t.run(func_8006A0B4, {outside, 0}); },
                 "func_8006A0B4.*record outside RDRAM at 0x80900000"},
        StopCase{"piece argument", [](RoutineStops& t) { t.send(func_80064180, task_msg_create, outside); },
                 "func_80064180.*record outside RDRAM at 0x80900000"},
        StopCase{"piece position",
                 [](RoutineStops& t) {
                     // The argument block can be read but the position pointer inside it cannot,
                     // which tests the second step of the lookup.
                     t.write_u32(args + DebrisArgs::position, outside);
                     t.send(func_80064180, task_msg_create, args);
                 },
                 "func_80064180.*record outside RDRAM at 0x80900000"},
        StopCase{"piece time step", [](RoutineStops& t) { t.send(func_80064180, task_msg_step, outside); },
                 "func_80064180.*record outside RDRAM at 0x80900000"},
        StopCase{"piece block",
                 [](RoutineStops& t) {
                     // Replaces the good data pointer from SetUp, so the task's own block is what
                     // fails when the draw message arrives.
                     t.write_u32(record + GameTaskRecord::data, outside);
                     t.send(func_80064180, task_msg_draw, args);
                 },
                 "func_80064180.*record outside RDRAM at 0x80900000"},
        StopCase{"random impacts' level",
                 [](RoutineStops& t) {
                     // The mission number and clock let the routine get as far as the level; with
                     // a good viewer in place, the level pointer is the first bad one it meets.
                     t.write_u32(mission_number, 13);
                     t.write_float(game_clock, 5.0f);
                     t.write_u32(AimPointData::current_viewer, viewer);
                     t.write_u32(ObjectGrid::address + ObjectGrid::level, outside);
                     t.run(func_8006AE84, {});
                 },
                 "func_8006AE84.*record outside RDRAM at 0x80900000"},
        StopCase{"random impacts' entries",
                 [](RoutineStops& t) {
                     t.write_u32(mission_number, 13);
                     t.write_float(game_clock, 5.0f);
                     t.write_u32(AimPointData::current_viewer, viewer);
                     t.write_u32(ObjectGrid::address + ObjectGrid::level, level);
                     // The level is readable this time and claims three points. The count must not
                     // be zero, or the bad table behind it would have no entry to read.
                     t.write_u32(level + LevelFile::section_count(LevelFile::points), 3);
                     t.write_u32(level + LevelFile::section_table(LevelFile::points), outside);
                     t.run(func_8006AE84, {});
                 },
                 "func_8006AE84.*record outside RDRAM at 0x80900000"},
        StopCase{"pair argument", [](RoutineStops& t) { t.send(func_8006B714, task_msg_create, outside); },
                 "func_8006B714.*record outside RDRAM at 0x80900000"},
        StopCase{"pair time step", [](RoutineStops& t) { t.send(func_8006B714, task_msg_step, outside); },
                 "func_8006B714.*record outside RDRAM at 0x80900000"},
        StopCase{"pair emitter position", [](RoutineStops& t) { t.run(func_8006B4C8, {5, outside, 0, 0}, {0, 0}); },
                 "func_8006B4C8.*record outside RDRAM at 0x80900000"},
        StopCase{"throttled pair frame",
                 [](RoutineStops& t) {
                     // With the switch byte at 1 the routine goes on to read the frame, its second
                     // argument, which is the bad pointer here.
                     t.write_u8(EffectSceneData::effect_switch_byte, 1);
                     t.run(func_8006BD80, {5, outside, 0, 0}, {0, 0, 0, 0, 0});
                 },
                 "func_8006BD80.*record outside RDRAM at 0x80900000"},
        StopCase{"plain pair frame",
                 [](RoutineStops& t) {
                     t.write_u8(EffectSceneData::effect_switch_byte, 1);
                     t.run(func_8006C4E4, {5, outside, 0, 0}, {0, 0, 0, 0, 0});
                 },
                 "func_8006C4E4.*record outside RDRAM at 0x80900000"}));

// Not numbers: the scene's routines go on with the ground's outside answers.
class NotNumbers : public effect_tasks_test::ImpactsTest {
protected:
    // Every ordered comparison with a NaN is false, so a value like this passes neither a "below"
    // nor an "above" test. These tests settle which way each routine then goes.
    static constexpr float nan = std::numeric_limits<float>::quiet_NaN();
};

TEST_F(NotNumbers, TheImpactsTakeTheOrdinaryPathAndTheSprayOneSprite) {
    const std::uint32_t P = vec(0, nan, nan, nan);
    // The hit point is wholly NaN and the second vector only partly, and the routine still returns
    // 0.
    EXPECT_EQ(run(func_8006933C, {P, vec(1, nan, 0, nan), player_task, 0}), 0u);
    // Clears the record of what was made, so the next check counts only what the next routine
    // makes.
    forget();
    run(func_80069100, {P, bits(1.0f)});
    EXPECT_EQ(made_by("sprite").size(), 1u) << "no distance gives the one sprite";
    forget();
    run(func_8006A0B4, {P, bits(1.0f)});
    EXPECT_TRUE(made_by("light").empty());
}

TEST_F(NotNumbers, APieceThrownWithNoNumbersFliesWithoutATrap) {
    const std::uint32_t a = 0x80598C00u;
    // Only the height is NaN here, while x and z stay ordinary numbers; the velocity and the
    // piece's size are NaN throughout.
    write_u32(a + DebrisArgs::position, vec(2, 8.0f, nan, 12.0f));
    write_u32(a + DebrisArgs::velocity, vec(3, nan, nan, nan));
    write_float(a + DebrisArgs::life, 0.5f);
    write_float(a + DebrisArgs::rate, 1.0f);
    write_float(a + DebrisArgs::piece_size, nan);
    write_float(DebrisData::lifetime, 1.0f);
    // The piece is made through the task system, so the create message passes through the real
    // handler before any step is sent.
    const std::uint32_t h = call_v0(func_800373BC, {DebrisData::handler, a, 1, 15});
    const std::uint32_t step = 0x80598C40u;
    write_float(step, 0.1f);
    // Five steps of 0.1 add up to the piece's life of 0.5, so the NaN position and velocity are
    // carried through the whole flight before the draw.
    for (int t = 0; t < 5; ++t) send(h, task_msg_step, step);
    send(h, task_msg_draw, context);
    // There is no value to compare: getting here without a trap or a stop is the result being
    // tested.
    SUCCEED();
}

TEST_F(NotNumbers, APairFromAStillNumberlessSourceIsNone) {
    write_u8(EffectSceneData::effect_switch_byte, 1);
    const std::uint32_t F = 0x80598D00u;
    // All 12 floats of the frame are NaN, its axes as well as its position, so no part of it gives
    // a usable distance or speed.
    for (int k = 0; k < 12; ++k) write_float(F + 4 * k, nan);
    run(func_8006C4E4, {5, F, bits(1.0f), 0}, {0, bits(1.0f), bits(1.0f), 0, bits(1.0f)});
    run(func_8006BD80, {5, F, bits(1.0f), 0}, {0, bits(1.0f), bits(1.0f), 0, bits(1.0f)});
    // One check covers both routines, because nothing is cleared between the two calls.
    EXPECT_TRUE(made_by("pair").empty());
}

TEST_F(NotNumbers, ANumberlessPointIsNoCandidate) {
    const std::uint32_t L = 0x80599000u, E = 0x8059A000u, P = 0x8059B000u;
    write_u32(mission_number, 13);
    write_float(game_clock, 5.0f);
    write_u32(ObjectGrid::address + ObjectGrid::level, L);
    write_u32(L + LevelFile::section_count(LevelFile::points), 1);
    write_u32(L + LevelFile::section_table(LevelFile::points), E);
    // The table holds addresses of points, not the points themselves, so E's first entry leads to
    // P.
    write_u32(E, P);
    for (int k = 0; k < 3; ++k) write_float(P + LevelPointRecord::position + 4 * k, nan);
    // The range is made huge so that an ordinary point would hardly be too far away; the NaN
    // distance is then what rules this one out.
    write_float(RandomImpactData::range, 1.0e6f);
    call(func_8006AE84);
    EXPECT_TRUE(made.empty());
    // The mark has taken the clock's 5.0, which shows that the routine ran its turn. The empty
    // list therefore comes from rejecting the point, not from an early return.
    EXPECT_EQ(read_float(EffectClockMarks::random_impact), 5.0f);
}

}  // namespace
