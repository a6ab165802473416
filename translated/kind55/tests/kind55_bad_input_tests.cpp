// Blocks, points and pieces come through handles and placements that level
// data and mods supply: one outside RDRAM stops with one line naming the
// routine, never a host fault.
#include <functional>
#include <string>

#include "aesk_testing/vantor/rdram_fixture.h"
#include "kind55/tests/kind55_fixture.h"
#include "records/game_progress.h"
#include "records/level.h"

namespace {

using namespace kind55_test;

// One case of the suite: `name` becomes the end of the test's name, `run` gets the fixture and
// makes the bad call, and `message` is a regular expression matched against the child's stderr, so
// the brackets of the tag are escaped in each entry.
struct Bad {
    const char* name;
    std::function<void(Kind55Test&)> run;
    const char* message;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of `Bad`.
void PrintTo(const Bad& b, std::ostream* os) { *os << b.name; }

// The using-declarations make the two helpers public here, because the lambdas in the table are
// not members and reach them through a cast to this class.
class Kind55Stop : public Kind55Test, public ::testing::WithParamInterface<Bad> {
public:
    using Kind55Test::call_v0;
    using Kind55Test::write_u32;
};

TEST_P(Kind55Stop, StopsWithOneLineNamingTheRoutine) {
    // In this style the child process runs the test again from its start, so it gets its own SetUp
    // before the statement is reached.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Only an exit with code 1 passes; a host fault ends the child by a signal and fails. The
    // matcher reads stderr alone, so stdout is sent there before the routine runs.
    EXPECT_EXIT(
        {
            vantor::testing::send_stdout_to_stderr();
            GetParam().run(*this);
        },
        ::testing::ExitedWithCode(1), GetParam().message);
}

constexpr std::uint32_t block_at = 0x80600000u, outside = 0x9F000000u;

INSTANTIATE_TEST_SUITE_P(
    Records, Kind55Stop,
    ::testing::Values(
        Bad{"fitting_name_leaving_rdram",
            [](Kind55Test& t) {
                // The downcast holds because the one caller of `run` passes a `Kind55Stop` as
                // `*this`.
                auto& s = static_cast<Kind55Stop&>(t);
                constexpr std::uint32_t placement = 0x80601800u;
                for (std::uint32_t o = 0; o < LevelObjectRecord::kind55_record_size; o += 4) s.write_u32(placement + o, 0);
                s.write_u32(block_at + Kind55Block::placement, placement);
                // The name word is an offset from the placement: 0x9F000000 - 0x80601800 =
                // 0x1E9FE800, which added back to the placement gives the address in the message.
                s.write_u32(placement + LevelObjectRecord::kind55_fitting_names, outside - placement);
                s.call_v0(func_80071D0C, {block_at});
            },
            "\\[aesk\\] func_80071D0C: record outside RDRAM at 0x9F000000"},
        Bad{"fitting_entry_outside_rdram",
            [](Kind55Test& t) {
                auto& s = static_cast<Kind55Stop&>(t);
                constexpr std::uint32_t task = 0x80601000u, fitting = 0x80601100u;
                s.write_u32(task + GameTaskRecord::data, fitting);
                // The task and its fitting block are both inside RDRAM; only the entry the block
                // names is not.
                s.write_u32(fitting + FittingBlock::entry, outside);
                s.call_v0(func_80070DF0, {task});
            },
            "\\[aesk\\] func_80070DF0: record outside RDRAM at 0x9F000000"},
        Bad{"tilt_block_outside_rdram", [](Kind55Test& t) { static_cast<Kind55Stop&>(t).call_v0(func_8007236C, {outside, 0}); },
            "\\[aesk\\] func_8007236C: record outside RDRAM at 0x9F000000"},
        Bad{"block_ending_past_rdram", [](Kind55Test& t) { static_cast<Kind55Stop&>(t).call_v0(func_80072EB0, {0x807FFF00u, 0}); },
            "\\[aesk\\] func_80072EB0: record outside RDRAM at 0x807FFF00"},
        Bad{"ground_point_outside_rdram", [](Kind55Test& t) { static_cast<Kind55Stop&>(t).call_v0(func_800728E4, {outside}); },
            "\\[aesk\\] func_800728E4: record outside RDRAM at 0x9F000000"},
        Bad{"owner_body_outside_rdram",
            [](Kind55Test& t) {
                auto& s = static_cast<Kind55Stop&>(t);
                s.write_u32(block_at + Kind55Block::body, outside);
                s.call_v0(func_80072AB0, {block_at});
            },
            "\\[aesk\\] func_80072AB0: record outside RDRAM at 0x9F000000"},
        Bad{"piece_outside_rdram",
            [](Kind55Test& t) {
                auto& s = static_cast<Kind55Stop&>(t);
                s.write_u32(0x80601000u + TumblingParticle::piece, outside);
                s.call_v0(func_80073054, {0x80601000u, 4, 0x80601100u});
            },
            "\\[aesk\\] func_80073054: record outside RDRAM at 0x9F000000"},
        Bad{"event_record_outside_rdram",
            [](Kind55Test& t) {
                auto& s = static_cast<Kind55Stop&>(t);
                // The piece is good here, so the third argument is the only bad address.
                s.write_u32(0x80601000u + TumblingParticle::piece, 0x80601200u);
                s.call_v0(func_80073054, {0x80601000u, 4, outside});
            },
            "\\[aesk\\] func_80073054: record outside RDRAM at 0x9F000000"},
        Bad{"emitter_outside_rdram",
            [](Kind55Test& t) {
                auto& s = static_cast<Kind55Stop&>(t);
                s.write_u32(0x80601000u + TumblingParticle::piece, 0x80601200u);
                // Piece and argument record are both good; the bad address is the group word read
                // out of the argument.
                s.write_u32(0x80601100u + ParticleTaskArgument::group, outside);
                s.call_v0(func_80073054, {0x80601000u, 4, 0x80601100u});
            },
            "\\[aesk\\] func_80073054: record outside RDRAM at 0x9F000000"}),
    [](const ::testing::TestParamInfo<Bad>& info) { return std::string(info.param.name); });

}  // namespace
