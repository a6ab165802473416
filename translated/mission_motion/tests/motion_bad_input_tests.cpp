// Handlers and level data pass anything: a block, node, event list, world
// vector or body outside RDRAM stops with one line naming the routine,
// never a host fault.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>

#include "aesk_testing/vantor/rdram_fixture.h"
#include "mission_motion/tests/motion_fixture.h"

namespace {

using namespace mission_motion_testing;

constexpr std::uint32_t past_rdram = 0x80800000u;

class MotionBadInput;

struct BadCase {
    const char* name;
    // Plants the case and calls the routine.
    std::function<void(MotionBadInput&)> run;
    const char* message;
};
void PrintTo(const BadCase& b, std::ostream* os) { *os << b.name; }

class MotionBadInput : public MotionTest, public ::testing::WithParamInterface<BadCase> {
public:
    void go(GeneratedFunction* fn, std::initializer_list<std::uint32_t> args) {
        set_args(args);
        for (int i = 0; i < 3; ++i) set_stack_arg(i, 0);
        call_game(fn);
    }
    void node_with_events_at(std::uint32_t list) {
        make_node({0, 0, 0}, {0, 0, 30}, 30.0f);
        write_u32(node + PathRecord::event_count, 1);
        write_u32(node + PathRecord::events, list);
    }
    void without_body() { write_u32(record_of(owner_) + GameTaskRecord::object, 0); }
    using MotionTest::block;
    using MotionTest::make_node;
    using MotionTest::node;
    using MotionTest::set_mode;
    using MotionTest::field;
    using MotionTest::write_u32;
};

TEST_P(MotionBadInput, StopsWithOneLine) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const BadCase& b = GetParam();
    EXPECT_EXIT(
        {
            vantor::testing::send_stdout_to_stderr();
            b.run(*this);
        },
        ::testing::ExitedWithCode(1), b.message);
}

INSTANTIATE_TEST_SUITE_P(
    Records, MotionBadInput,
    ::testing::Values(
        BadCase{"dispatch_block_past_rdram", [](MotionBadInput& t) { t.go(ovl0_func_800EB59C, {past_rdram, 0}); },
                "\\[aesk\\] ovl0_func_800EB59C: record outside RDRAM at 0x80800000"},
        BadCase{"setter_block_past_rdram", [](MotionBadInput& t) { t.go(ovl0_func_800EB67C, {past_rdram - 8, 1, 0}); },
                "\\[aesk\\] ovl0_func_800EB67C: record outside RDRAM at 0x807FFFF8"},
        BadCase{"node_past_rdram",
                [](MotionBadInput& t) { t.go(ovl0_func_800EB004, {MotionBadInput::block, past_rdram - 0x10, 0, 0}); },
                "\\[aesk\\] ovl0_func_800EB004: record outside RDRAM at 0x807FFFF0"},
        BadCase{"node_at_zero", [](MotionBadInput& t) { t.go(ovl0_func_800EB1FC, {MotionBadInput::block, 0, 0, 0}); },
                "\\[aesk\\] ovl0_func_800EB1FC: record outside RDRAM at 0x00000000"},
        BadCase{"event_list_outside_rdram",
                [](MotionBadInput& t) {
                    t.node_with_events_at(MissionTest::poison_word);
                    t.go(ovl0_func_800EB004, {MotionBadInput::block, MotionBadInput::node, 0, 0});
                },
                "\\[aesk\\] ovl0_func_800EB004: record outside RDRAM at 0x7FBADBAD"},
        BadCase{"entry_without_a_body",
                [](MotionBadInput& t) {
                    t.make_node({0, 0, 0}, {0, 0, 30}, 30.0f);
                    t.without_body();
                    t.go(ovl0_func_800EB1FC, {MotionBadInput::block, MotionBadInput::node, 0, 0});
                },
                "\\[aesk\\] ovl0_func_800EB1FC: record outside RDRAM at 0x00000000"},
        BadCase{"wander_entry_without_a_body",
                [](MotionBadInput& t) {
                    t.without_body();
                    t.go(ovl0_func_800EB4A0, {MotionBadInput::block, 0, 0, 0});
                },
                "\\[aesk\\] ovl0_func_800EB4A0: record outside RDRAM at 0x00000000"},
        BadCase{"speed_change_without_a_node",
                [](MotionBadInput& t) {
                    t.set_mode(1);
                    t.write_u32(t.field(PM::speed), 0);
                    t.write_u32(t.field(PM::path), 0);
                    t.go(ovl0_func_800EB6BC, {MotionBadInput::block, fbits(5.0f), 0, 0});
                },
                "\\[aesk\\] ovl0_func_800EB6BC: record outside RDRAM at 0x00000000"},
        BadCase{"kick_vector_past_rdram",
                [](MotionBadInput& t) {
                    t.set_mode(1);
                    t.write_u32(t.field(PM::kick_strength), 0);
                    t.go(ovl0_func_800EB7B8, {MotionBadInput::block, past_rdram - 4});
                },
                "\\[aesk\\] ovl0_func_800EB7B8: record outside RDRAM at 0x807FFFFC"},
        BadCase{"sweep_without_a_body",
                [](MotionBadInput& t) {
                    t.without_body();
                    t.go(ovl0_func_800EB8F0, {MotionBadInput::block, fbits(1.0f), 0});
                },
                "\\[aesk\\] ovl0_func_800EB8F0: record outside RDRAM at 0x00000000"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
