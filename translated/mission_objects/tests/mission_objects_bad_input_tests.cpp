// Handlers of other groups and mods pass anything: a slot word, group
// record, spawn record, block or page outside RDRAM stops with one line
// naming the routine, an initialisation address without a routine is the
// lookup's miss, and a page list that loops stops once.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "aesk_testing/vantor/rdram_fixture.h"
#include "mission_objects/tests/mission_objects_fixture.h"
#include "records/level.h"

namespace {

using namespace mission_objects_testing;

// Runs the block routines with one damaged input per case and expects the process to end with exit
// code 1 and a given message. A case is a name, a closure that plants the damage and makes the
// call, and the text to look for; one parameterised test runs them all. Several closures first
// make a sound block through the creation routine and then spoil words of it, so that the check
// reached is the one for those words.
constexpr std::uint32_t past_rdram = 0x80800000u;
constexpr std::uint32_t slot_word = MissionTest::scratch_start;
constexpr std::uint32_t spawn = MissionTest::scratch_start + 0x400;

// Declared ahead because the two types need each other: a case's closure takes the fixture, and
// the fixture's base class takes the case type as its parameter.
class BadInput;

struct BadCase {
    const char* name;
    // Plants the case and calls the routine.
    std::function<void(BadInput&)> run;
    // A regular expression searched for in the child's output, hence the escaped brackets; text
    // before or after the match does not matter.
    const char* message;
};

// Lets the test framework print a case by its name in failure texts.
std::ostream& operator<<(std::ostream& out, const BadCase& b) { return out << b.name; }

// The closures are not members, so they cannot reach the protected helpers of the base fixtures.
// These public wrappers open what they need.
class BadInput : public BlockTest, public ::testing::WithParamInterface<BadCase> {
public:
    std::uint32_t owner() { return record_of(create(5)); }
    // Makes a standalone block: no payload, no initialisation routine and no group record.
    std::uint32_t block() {
        set_args({slot_word, 0, owner(), 0});
        set_stack_arg(0, 0);
        call_game(ovl0_func_800DE048);
        return read_u32(slot_word);
    }
    // stack0 is the fifth argument, which the MIPS calling convention passes on the stack.
    // Creation reads it as the group record, and 0 means none.
    void go(GeneratedFunction* fn, std::initializer_list<std::uint32_t> args, std::uint32_t stack0 = 0) {
        set_args(args);
        set_stack_arg(0, stack0);
        call(fn);
    }
    void put(std::uint32_t a, std::uint32_t v) { write_u32(a, v); }
    void put8(std::uint32_t a, std::uint8_t v) { write_u8(a, v); }
};

// The threadsafe style starts the test binary again for the child, which repeats the fixture's
// set-up before it reaches the statement, so the damage is planted in the child's memory. A death
// test matches stderr, so stdout is sent there first; a line printed to stdout would otherwise not
// be found.
TEST_P(BadInput, StopsWithOneLine) {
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
    Records, BadInput,
    ::testing::Values(
        BadCase{"slot_word_past_rdram", [](BadInput& t) { t.go(ovl0_func_800DE048, {past_rdram, 0, t.owner(), 0}); },
                "\\[aesk\\] ovl0_func_800DE048: record outside RDRAM at 0x80800000"},
        BadCase{"owner_past_rdram", [](BadInput& t) { t.go(ovl0_func_800DE048, {slot_word, 0, past_rdram - 8, 0}); },
                "\\[aesk\\] ovl0_func_800DE048: record outside RDRAM at 0x807FFFF8"},
        BadCase{"group_record_past_rdram",
                [](BadInput& t) { t.go(ovl0_func_800DE048, {slot_word, 0, t.owner(), 0}, past_rdram - 4); },
                "\\[aesk\\] ovl0_func_800DE048: record outside RDRAM at 0x807FFFFC"},
        BadCase{"initialisation_without_a_routine",
                [](BadInput& t) { t.go(ovl0_func_800DE048, {slot_word, 0, t.owner(), 0x80777770u}); },
                "Failed to find function at 0x80777770"},
        BadCase{"released_slot_holds_no_block", [](BadInput& t) {
                    t.put(slot_word, MissionTest::poison_word);
                    t.go(ovl0_func_800DE144, {slot_word});
                }, "\\[aesk\\] ovl0_func_800DE144: record outside RDRAM at 0x7FBADBAD"},
        BadCase{"block_page_past_rdram", [](BadInput& t) {
                    const std::uint32_t b = t.block();
                    t.put(b + B::pool_page, past_rdram);
                    t.go(ovl0_func_800DDE48, {b});
                }, "\\[aesk\\] ovl0_func_800DDE48: record outside RDRAM at 0x80800000"},
        BadCase{"block_naming_no_units", [](BadInput& t) {
                    const std::uint32_t b = t.block();
                    // A page has four units, numbered 0 to 3, so three units from unit 3 on would
                    // run to unit 5.
                    t.put8(b + B::pool_units, 3);
                    t.put8(b + B::pool_first_unit, 3);
                    t.go(ovl0_func_800DDE48, {b});
                }, "\\[aesk\\] ovl0_func_800DDE48: a block whose pool fields name no units"},
        BadCase{"open_list_page_past_rdram", [](BadInput& t) {
                    // The page starts inside RDRAM but has just 0x100 bytes left there, fewer than
                    // a page needs, so a check of its first address alone would miss it.
                    t.put(ObjectBlockPool::open_pages, past_rdram - 0x100);
                    t.go(ovl0_func_800DDBD0, {B::size});
                }, "\\[aesk\\] ovl0_func_800DDBD0: record outside RDRAM at 0x807FFF00"},
        BadCase{"open_list_loops", [](BadInput& t) {
                    // Two full-looking pages that name each other.
                    const std::uint32_t a = MissionTest::scratch_start + 0x1000, b = a + P::size;
                    // With no free unit in either page the request cannot be met, and the search
                    // has to follow next_page from a to b and back to a.
                    t.put(a + P::free_units, 0);
                    t.put(b + P::free_units, 0);
                    t.put(a + P::next_page, b);
                    t.put(b + P::next_page, a);
                    t.put(ObjectBlockPool::open_pages, a);
                    t.go(ovl0_func_800DDBD0, {B::size});
                }, "\\[aesk\\] ovl0_func_800DDBD0: a loop in the open page list"},
        BadCase{"tear_down_list_loops", [](BadInput& t) {
                    // A page that names itself, not in the heap: the walk stops before freeing it twice.
                    const std::uint32_t a = MissionTest::scratch_start + 0x1000;
                    t.put(a + P::next_page, a);
                    t.put(ObjectBlockPool::full_pages, a);
                    t.put(ObjectBlockPool::open_pages, 0);
                    t.go(ovl0_func_800DDFD4, {});
                }, "\\[aesk\\] ovl0_func_800DDFD4: a loop in a page list|func_8000227C"},
        BadCase{"removal_spawn_record_past_rdram",
                [](BadInput& t) { t.go(ovl0_func_800E3968, {t.block(), 0, past_rdram - 0x10, 0}); },
                "\\[aesk\\] ovl0_func_800E3968: record outside RDRAM at 0x807FFFF0"},
        BadCase{"removal_counter_past_rdram", [](BadInput& t) {
                    const std::uint32_t b = t.block();
                    // A block made without a group record has this flag at 0 and no counter
                    // addresses, so both are planted for the removal to reach the counter.
                    t.put8(b + B::hp_is_local, 1);
                    t.put(b + B::group_live_counter, past_rdram);
                    t.go(ovl0_func_800E3968, {b, 0, spawn, 0});
                }, "\\[aesk\\] ovl0_func_800E3968: record outside RDRAM at 0x80800000"},
        BadCase{"hit_points_array_past_rdram", [](BadInput& t) {
                    const std::uint32_t b = t.block();
                    // The word is followed as an address here, not read as a number. The expected
                    // text stops one hex digit short, so it matches 0x80800000 up to 0x8080000F.
                    t.put(b + B::hit_points, past_rdram);
                    t.go(ovl0_func_800E3C0C, {b, 1});
                }, "\\[aesk\\] ovl0_func_800E3C0C: record outside RDRAM at 0x8080000"},
        BadCase{"set_up_spawn_record_past_rdram", [](BadInput& t) {
                    const std::uint32_t b = t.block();
                    t.go(ovl0_func_800E3B5C, {b, MissionTest::scratch_start + 0x800, past_rdram});
                }, "\\[aesk\\] ovl0_func_800E3B5C: record outside RDRAM at 0x80800000"},
        BadCase{"hit_order_past_rdram", [](BadInput& t) { t.go(ovl0_func_800E1840, {0, past_rdram - 4}); },
                "\\[aesk\\] ovl0_func_800E1840: record outside RDRAM at 0x807FFFFC"},
        BadCase{"file_name_runs_out_of_rdram", [](BadInput& t) {
                    // Fills the last eight bytes of RDRAM with letters and no terminating zero, so
                    // reading the name runs on to 0x80800000.
                    for (std::uint32_t a = past_rdram - 8; a < past_rdram; a += 4) t.put(a, 0x41414141u);
                    t.go(ovl0_func_800EBA00, {past_rdram - 8});
                }, "\\[aesk\\] ovl0_func_800EBA00: record outside RDRAM at 0x80800000"}),
    [](const ::testing::TestParamInfo<BadCase>& info) { return std::string(info.param.name); });

}  // namespace
