// What screens and mods may hand the shared routines: records, texts and
// tables outside RDRAM stop with one line naming the routine, never a host
// fault; a sequence the heap never gave is left alone by the heap's free.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "frontend_shared/tests/frontend_shared_fixture.h"

namespace {

using namespace frontend_shared_test;

// Hands the shared routines addresses at or near the end of RDRAM and expects the process to exit
// with code 1 and a message naming the routine and the address. Each table row holds a function
// that makes one bad call; the test runs it inside an exit test, so the exit ends a child process
// and the other rows still run.
constexpr std::uint32_t outside = 0x80800000u;  // the first byte past the console's 8 MiB
constexpr std::uint32_t last_byte = 0x807FFFFFu;

struct StopCase {
    const char* name;
    // The function takes the base fixture because SharedStops, which is parameterised by this
    // type, is declared after it.
    std::function<void(SharedRoutinesTest&)> run;
    const char* message;
};

void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

// The using declarations make the fixture's protected helpers public, so that the table's lambdas,
// which stand outside the class, can call them.
class SharedStops : public SharedRoutinesTest, public ::testing::WithParamInterface<StopCase> {
public:
    using SharedRoutinesTest::call_at;
    using SharedRoutinesTest::plant_table;
    using SharedRoutinesTest::write_u32;
    using SharedRoutinesTest::write_u8;
};

TEST_P(SharedStops, WithOneLineNamingTheRoutine) {
    const StopCase& c = GetParam();
    // EXPECT_EXIT matches the message against the child's stderr, so stdout is redirected there
    // before the call.
    EXPECT_EXIT(
        {
            vantor::testing::send_stdout_to_stderr();
            c.run(*this);
        },
        ::testing::ExitedWithCode(1), c.message);
}

// The downcast holds because the test body passes its own SharedStops object to run.
SharedStops& as(SharedRoutinesTest& t) { return static_cast<SharedStops&>(t); }

// Some rows start inside RDRAM and run out of it: the grades begin 18 bytes before the end, so the
// nineteenth would lie at 0x80800000, and the message names the start, 0x807FFFEE. The statistics
// row uses index 16, which needs no grade table, so the statistics pointer is what stops it.
INSTANTIATE_TEST_SUITE_P(
    Frontend, SharedStops,
    ::testing::Values(
        StopCase{"advance_outside", [](auto& t) { as(t).call_at(0x800AAD70u, {outside, 0}); },
                 "ovl1_func_800AAD70: record outside RDRAM at 0x80800000"},
        StopCase{"stop_outside", [](auto& t) { as(t).call_at(0x800AAF9Cu, {outside - 4}); },
                 "ovl1_func_800AAF9C: record outside RDRAM at 0x807FFFFC"},
        StopCase{"text_running_out_of_rdram",
                 [](auto& t) {
                     // The text fills the last two bytes and has no terminator, so looking for the
                     // third character reaches 0x80800000.
                     as(t).write_u8(last_byte - 1, 'x');
                     as(t).write_u8(last_byte, 'A');
                     as(t).call_at(0x8009F838u, {last_byte - 1});
                 },
                 "ovl1_func_8009F838: record outside RDRAM at 0x80800000"},
        StopCase{"part_outside", [](auto& t) { as(t).call_at(0x8009F89Cu, {outside, outside, 0x80300000u, 0x80300000u}); },
                 "ovl1_func_8009F89C: record outside RDRAM at 0x80800000"},
        StopCase{"node_outside",
                 [](auto& t) { as(t).call_at(0x8009F89Cu, {0x80300000u, 0x80300100u, outside, 0x80300000u}); },
                 "ovl1_func_8009F89C: record outside RDRAM at 0x80800000"},
        StopCase{"statistics_outside", [](auto& t) { as(t).call_at(0x800AAFE0u, {16, outside}); },
                 "ovl1_func_800AAFE0: record outside RDRAM at 0x80800000"},
        StopCase{"thresholds_outside",
                 [](auto& t) { as(t).call_at(0x800AB220u, {outside, mission_statistics_record}); },
                 "ovl1_func_800AB220: record outside RDRAM at 0x80800000"},
        StopCase{"percentage_outside", [](auto& t) { as(t).call_at(0x800AB2E4u, {outside}); },
                 "ovl1_func_800AB2E4: record outside RDRAM at 0x80800000"},
        StopCase{"grades_running_out_of_rdram", [](auto& t) { as(t).call_at(0x800AB118u, {outside - 18}); },
                 "ovl1_func_800AB118: record outside RDRAM at 0x807FFFEE"},
        StopCase{"table_outside",
                 [](auto& t) {
                     // The expected address is 0x10 below the table, where the block's header
                     // begins: the header is checked before any entry.
                     as(t).write_u32(grade_table_block, outside + 0x10);
                     as(t).call_at(0x800AB170u, {0, 1});
                 },
                 "ovl1_func_800AB170: record outside RDRAM at 0x80800000"}),
    [](const ::testing::TestParamInfo<StopCase>& i) { return std::string(i.param.name); });

}  // namespace
