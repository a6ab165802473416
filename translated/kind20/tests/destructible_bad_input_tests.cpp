// Placements come from level data and mods: a placement, model name, impact
// record, setting or answer record outside RDRAM stops with one line
// naming the routine, never a host fault.
#include <functional>
#include <string>

#include "aesk_testing/vantor/rdram_fixture.h"
#include "kind20/tests/kind20_fixture.h"

namespace {

using namespace kind20_test;

// One bad input: what to do to the fixture, and the regular expression its line must match, hence
// the escaped brackets.
struct Bad {
    const char* name;
    std::function<void(Kind20Test&)> act;
    const char* message;
};

// The public wrappers let the captureless lambdas below reach the fixture's helpers after casting
// it back to this class.
class DestructibleStop : public Kind20Test, public ::testing::WithParamInterface<Bad> {
public:
    void poke(std::uint32_t a, std::uint32_t v) { write_u32(a, v); }
    std::uint32_t make() { return spawn20(); }
    void deliver(std::uint32_t h, std::uint32_t message, std::uint32_t argument) { send(h, message, argument); }
    // The hit is built without an impact and its pointer is then written by hand, so only that
    // address is bad.
    void strike(std::uint32_t impact_address) {
        const std::uint32_t h = spawn20();
        hit20(none, 9, 0, 1, false);
        write_u32(hit + HitRecord::motion, impact_address);
        send(h, task_msg_hit, hit);
    }
    std::uint32_t spawn_at(std::uint32_t placement) {
        return call_v0(func_800373BC, {translated::level_objects::KindHandlers::destructible, placement, 0xC1, 40});
    }
};

TEST_P(DestructibleStop, StopsWithOneLineNamingTheRoutine) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child must exit with code 1; a host fault would end it by a signal and fail. Death tests
    // match stderr only, hence the redirection of stdout.
    EXPECT_EXIT(
        {
            vantor::testing::send_stdout_to_stderr();
            GetParam().act(*this);
        },
        ::testing::ExitedWithCode(1), GetParam().message);
}

using S = DestructibleStop;
using P = LevelObjectRecord;

INSTANTIATE_TEST_SUITE_P(
    Placements, DestructibleStop,
    ::testing::Values(
        Bad{"placement_past_rdram", [](Kind20Test& t) { static_cast<S&>(t).spawn_at(0x807FFFC0u); },
            "\\[aesk\\] func_800615E0: record outside RDRAM at 0x807FFFC0"},
        Bad{"impact_outside_rdram", [](Kind20Test& t) { static_cast<S&>(t).strike(0x9F000000u); },
            "\\[aesk\\] func_800615E0: record outside RDRAM at 0x9F000000"},
        Bad{"setting_past_the_placement",
            [](Kind20Test& t) {
                // The setting indexes words: 0x10000000 times 4 is 0x40000000, which added to
                // 0x8059806C gives the 0xC059806C in the message.
                static_cast<S&>(t).poke(mission_setting_index, 0x10000000u);
                static_cast<S&>(t).make();
            },
            "\\[aesk\\] func_800615E0: record outside RDRAM at 0xC059806C"},
        Bad{"model_name_outside_rdram",
            [](Kind20Test& t) {
                static_cast<S&>(t).poke(0x80598000u + P::model_name, 0x9F000000u);
                static_cast<S&>(t).make();
            },
            "\\[aesk\\] func_8004E714: .*0x9F000000"},
        Bad{"answer_outside_rdram",
            [](Kind20Test& t) {
                auto& s = static_cast<S&>(t);
                // 0x807FFFFC is the last word of 8 MB of RDRAM, so the answer record starts inside
                // and runs past the end.
                s.deliver(s.make(), 11, 0x807FFFFCu);
            },
            "\\[aesk\\] func_800615E0: record outside RDRAM at 0x807FFFFC"}),
    [](const ::testing::TestParamInfo<Bad>& info) { return std::string(info.param.name); });

}  // namespace
