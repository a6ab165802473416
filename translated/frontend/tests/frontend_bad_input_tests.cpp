// What mods and a damaged save may hand the front end's routines: every
// byte value as mission, option and group, argument words with high bits
// set and record addresses outside RDRAM.
// Each call either runs clean (also under the address and undefined
// behaviour sanitizers) or stops with a message naming the routine.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "frontend/tests/frontend_fixture.h"

namespace {

using namespace frontend_test;

class BadInput : public FrontendTest {
protected:
    // Every group byte a save may hold, one per mission slot of the table and
    // the 237 the bytes above 18 read beyond it.
    void plant_all_groups() {
        for (std::uint32_t m = 0; m < 256; ++m) set_group(m, static_cast<std::uint8_t>(m * 7 + 3));
    }
};

TEST_F(BadInput, EveryByteValueRunsCleanThroughTheSmallRoutines) {
    plant_all_groups();
    for (std::uint32_t i = 0; i < 19; ++i) write_u8(grades + i, static_cast<std::uint8_t>(0xF0 + i));
    write_u8(reached, 0xFF);
    write_u32(result_word, 0xFFFFFFFFu);
    write_u32(code_word, 0xFFFFFFFFu);
    write_u32(unlock_word, 0xFFFFFFFFu);
    for (std::uint32_t b = 0; b < 256; ++b) {
        // High bits above the byte a routine reads are ignored.
        const std::uint32_t word = 0xABCDEF00u | b;
        run(ovl1_func_800BCFB8, {word});
        run(ovl1_func_800BD158, {word});
        const std::uint32_t opening = run(ovl1_func_800BD6B8, {word});
        EXPECT_TRUE(opening <= 3 || opening == 255) << "mission " << b;
        const std::uint32_t code = run(ovl1_func_800BD4CC, {word, word, 0});
        EXPECT_TRUE(code <= 9 || code == 255) << "option " << b;
    }
    run(ovl1_func_800BD26C, {grades});
    EXPECT_EQ(read_u32(unlock_word), 0xFFFFFFFFu);
}

class BadInputStops;

struct StopCase {
    const char* name;
    void (*call)(BadInputStops&);
    const char* message;  // what the stop names
};

void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

class BadInputStops : public FrontendTest, public ::testing::WithParamInterface<StopCase> {
public:
    using FrontendTest::run;
};
using BadInputStopsDeathTest = BadInputStops;

TEST_P(BadInputStopsDeathTest, StopsWithAMessageNamingTheRoutine) {
    const StopCase& c = GetParam();
    EXPECT_EXIT(
        {
            vantor::testing::send_stdout_to_stderr();
            c.call(*this);
        },
        ::testing::ExitedWithCode(1), c.message);
}

void option_flags_far_away(BadInputStops& t) { t.run(ovl1_func_800BD4CC, {0, 0, 0x20000000u}); }
void grades_outside(BadInputStops& t) { t.run(ovl1_func_800BD26C, {0x7FFFFFF0u}); }

INSTANTIATE_TEST_SUITE_P(
    Frontend, BadInputStopsDeathTest,
    ::testing::Values(StopCase{"option_flags_past_rdram", option_flags_far_away, "ovl1_func_800BD4CC"},
                      StopCase{"grades_outside_rdram", grades_outside, "ovl1_func_800BD26C"}),
    [](const ::testing::TestParamInfo<StopCase>& i) { return std::string(i.param.name); });

}  // namespace
