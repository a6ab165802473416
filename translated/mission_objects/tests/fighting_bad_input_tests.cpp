// The fighting objects' routines as handlers and mods may call them: a
// block, frame, query, list or sub-record outside RDRAM stops with one line
// naming the routine, a fire routine's address without a function is the
// lookup's miss, and a group list that loops ends its walk with one line.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "aesk_testing/vantor/rdram_fixture.h"
#include "mission_objects/tests/fighting_fixture.h"

namespace {

using namespace mission_objects_testing;
using W = WeaponRecord;

// The first address after 8 MB of RDRAM, 0x80000000 + 0x800000. Cases that subtract a little from
// it start inside RDRAM and run over its end: past_rdram - 8 is 0x807FFFF8, with eight bytes left.
constexpr std::uint32_t past_rdram = 0x80800000u;
// A valid scratch address for the arguments that must pass, so that the stop comes from the one
// bad argument.
constexpr std::uint32_t frame_at = MissionTest::scratch_start + 0x2000;

// Declared ahead because the case type takes a reference to the fixture, while the fixture's base
// is parameterised on the case type.
class FightBadInput;

// The run function makes the bad call on the fixture it is handed. The message is a regular
// expression, which is why its square brackets are escaped.
struct FightBadCase {
    const char* name;
    std::function<void(FightBadInput&)> run;
    const char* message;
};

// GoogleTest prints a parameter through this operator; without it a failing case would show as raw
// bytes.
std::ostream& operator<<(std::ostream& out, const FightBadCase& b) { return out << b.name; }

// The using lines make the inherited helpers public here, because the case lambdas are not members
// and can call only what is public.
class FightBadInput : public FightTest, public ::testing::WithParamInterface<FightBadCase> {
public:
    using FightTest::candidate;
    using TaskTest::record_of;
    using RdramTest::write_cstring;
    using RdramTest::write_u32;
    using RdramTest::write_u8;
    // Sets the register arguments first, then the words passed on the stack, numbered from 0, and
    // then calls. Floats have to be handed over as their bit patterns, since every argument is a
    // 32-bit word.
    void go(GeneratedFunction* fn, std::initializer_list<std::uint32_t> args, std::initializer_list<std::uint32_t> stack = {}) {
        set_args(args);
        std::size_t i = 0;
        for (std::uint32_t w : stack) set_stack_arg(i++, w);
        call(fn);
    }
    std::uint32_t block() const { return block_; }
    // Makes weapon 0 ready to fire at once: both timers are zero and one shot is left in a burst
    // already begun. The fire address is stored unchecked, so a case can plant one that has no
    // function.
    void arm_weapon(std::uint32_t fire) {
        const std::uint32_t w = block_ + B::weapon(0);
        write_u32(w + W::fire_handler, fire);
        write_float(w + W::cooldown, 0.0f);
        write_float(w + W::salvo_timer, 0.0f);
        write_u8(w + W::in_burst, 1);
        write_u16(w + W::burst_count, 1);
    }
    // Switches targeting on with the retarget timer run out, so that the selection looks at the
    // candidates in this very call.
    void arm_selection() {
        write_u8(link_ + TargetLink::targeting_on, 1);
        write_float(link_ + TargetLink::retarget_timer, 0.0f);
    }
};

// The threadsafe style starts the test program again for the child, which sets up its own fixture
// before it reaches the statement. EXPECT_EXIT matches only stderr, so stdout is sent there first.
// A call that returns instead of exiting with code 1 fails the case.
TEST_P(FightBadInput, StopsWithOneLine) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const FightBadCase& b = GetParam();
    EXPECT_EXIT(
        {
            vantor::testing::send_stdout_to_stderr();
            b.run(*this);
        },
        ::testing::ExitedWithCode(1), b.message);
}

// The bits of a float as an argument word: 1.0f becomes 0x3F800000 and 0.5f becomes 0x3F000000.
const auto f = [](float v) {
    std::uint32_t u;
    std::memcpy(&u, &v, 4);
    return u;
};

// With no name generator given, the tests are numbered by their place in this list, so inserting a
// case renumbers those after it. The address in a message need not be the argument passed:
// name_list_past_rdram passes the last byte of RDRAM and expects the stop at the byte after it.
INSTANTIATE_TEST_SUITE_P(
    Records, FightBadInput,
    ::testing::Values(
        FightBadCase{"selection_block_past_rdram", [](FightBadInput& t) { t.go(ovl0_func_800E18A0, {past_rdram, 0, 6, f(1)}); },
                     "\\[aesk\\] ovl0_func_800E18A0: record outside RDRAM at 0x80800000"},
        FightBadCase{"candidate_without_body",
                     [](FightBadInput& t) {
                         t.arm_selection();
                         const std::uint32_t c = t.candidate(1, {0, 0, 10});
                         // The block is good and the candidate is listed; only its object pointer
                         // is cleared, so the address reported is zero.
                         t.write_u32(t.record_of(c) + GameTaskRecord::object, 0);
                         t.go(ovl0_func_800E18A0, {t.block(), 0, 6, f(1)});
                     },
                     "\\[aesk\\] ovl0_func_800E18A0: record outside RDRAM at 0x00000000"},
        FightBadCase{"set_up_block_past_rdram", [](FightBadInput& t) { t.go(ovl0_func_800E4374, {past_rdram - 0x100, 0, 0, 0}, {0}); },
                     "\\[aesk\\] ovl0_func_800E4374: record outside RDRAM at 0x807FFF00"},
        FightBadCase{"weapon_past_rdram", [](FightBadInput& t) { t.go(ovl0_func_800E2884, {t.block(), past_rdram - 8, f(1)}); },
                     "\\[aesk\\] ovl0_func_800E2884: record outside RDRAM at 0x807FFFF8"},
        FightBadCase{"own_weapon_past_rdram",
                     [](FightBadInput& t) { t.go(ovl0_func_800E4758, {past_rdram, 0, 0, 0}, {0, 0, 0, 0, 0}); },
                     "\\[aesk\\] ovl0_func_800E4758: record outside RDRAM at 0x80800000"},
        FightBadCase{"fire_routine_without_a_function",
                     [](FightBadInput& t) {
                         // This address lies inside RDRAM, below 0x80800000, so no range check
                         // applies and the expected line is the lookup's own, without the
                         // routine's prefix.
                         t.arm_weapon(0x80777770u);
                         t.go(ovl0_func_800E4824, {t.block(), f(0.5f), 0, 0});
                     },
                     "Failed to find function at 0x80777770"},
        FightBadCase{"ray_query_past_rdram", [](FightBadInput& t) { t.go(ovl0_func_800E2DE0, {frame_at, 0xFFFF, past_rdram - 0x20}); },
                     "\\[aesk\\] ovl0_func_800E2DE0: record outside RDRAM at 0x807FFFE0"},
        FightBadCase{"sensor_past_rdram", [](FightBadInput& t) { t.go(ovl0_func_800E3088, {past_rdram}); },
                     "\\[aesk\\] ovl0_func_800E3088: record outside RDRAM at 0x80800000"},
        FightBadCase{"sensor_groups_past_rdram",
                     [](FightBadInput& t) {
                         // The query record itself is valid and only the groups pointer in it is
                         // bad, unlike the case before, although both expect the same message.
                         const std::uint32_t s = MissionTest::scratch_start + 0x3000;
                         t.write_u32(s + SensorQuery::groups, past_rdram);
                         t.go(ovl0_func_800E3088, {s});
                     },
                     "\\[aesk\\] ovl0_func_800E3088: record outside RDRAM at 0x80800000"},
        FightBadCase{"line_of_fire_selector_past_rdram",
                     [](FightBadInput& t) { t.go(ovl0_func_800E3340, {t.block(), frame_at, past_rdram - 4, 0}); },
                     "\\[aesk\\] ovl0_func_800E3340: record outside RDRAM at 0x807FFFFC"},
        FightBadCase{"muzzle_frame_past_rdram",
                     [](FightBadInput& t) { t.go(ovl0_func_800E49FC, {t.block(), past_rdram - 0x10, 0, 0}, {0}); },
                     "\\[aesk\\] ovl0_func_800E49FC: record outside RDRAM at 0x807FFFF0"},
        FightBadCase{"lead_point_out_past_rdram", [](FightBadInput& t) { t.go(ovl0_func_800E45B0, {frame_at, frame_at, 0, past_rdram}); },
                     "\\[aesk\\] ovl0_func_800E45B0: record outside RDRAM at 0x80800000"},
        FightBadCase{"name_list_past_rdram", [](FightBadInput& t) { t.go(ovl0_func_800E4B98, {past_rdram - 1, 0, frame_at}); },
                     "\\[aesk\\] ovl0_func_800E4B98: record outside RDRAM at 0x80800000"},
        FightBadCase{"name_buffer_past_rdram",
                     [](FightBadInput& t) {
                         // A readable list, so that the stop comes from the output buffer: two
                         // bytes remain there, while "abc" with its terminator needs four.
                         t.write_u8(frame_at, 1);
                         t.write_cstring(frame_at + 1, "abc");
                         t.go(ovl0_func_800E4B98, {frame_at, 0, past_rdram - 2});
                     },
                     "\\[aesk\\] ovl0_func_800E4B98: record outside RDRAM at 0x807FFFFE"},
        FightBadCase{"sort_range_past_its_arrays",
                     [](FightBadInput& t) { t.go(ovl0_func_800E2C68, {past_rdram - 0x40, frame_at, 0, 31}); },
                     "\\[aesk\\] ovl0_func_800E2C68: record outside RDRAM at 0x807FFFC0"},
        FightBadCase{"launch_block_past_rdram", [](FightBadInput& t) { t.go(ovl0_func_800E4AB8, {past_rdram, 3, frame_at, 0}, {0, 0, 0}); },
                     "\\[aesk\\] ovl0_func_800E4AB8: record outside RDRAM at 0x80800000"},
        FightBadCase{"turn_point_past_rdram", [](FightBadInput& t) { t.go(ovl0_func_800E402C, {frame_at, past_rdram - 8, frame_at}); },
                     "\\[aesk\\] ovl0_func_800E402C: record outside RDRAM at 0x807FFFF8"}));

// A loop in a group's list ends the walk after the slot table's size, with
// one line; the selection then goes on with what it found.
TEST_F(FightTest, ALoopedGroupListEndsWithOneLine) {
    // Settings under which both candidates qualify: they stand at distances 30 and 20, within the
    // range of 100.
    write_u8(link_ + TargetLink::targeting_on, 1);
    write_float(link_ + TargetLink::retarget_timer, 0.0f);
    write_float(link_ + TargetLink::acquire_cos, 0.5f);
    write_float(link_ + TargetLink::acquire_range, 100.0f);
    const std::uint32_t a = candidate(1, {0, 0, 30});
    const std::uint32_t b = candidate(1, {0, 0, 20});
    // b's slot leads back to a's.
    const std::uint32_t table = read_u32(GameTaskGlobals::slot_table);
    // The list runs from the head to a and then to b. Linking b back to a leaves the head outside
    // the loop, so a walk from it goes a, b, a, b and never meets the end mark.
    const std::uint32_t slot_a = next_of(heads_[1]), slot_b = next_of(slot_a);
    write_u16(table + GameTaskSlot::size * slot_b + GameTaskSlot::next, static_cast<std::uint16_t>(slot_a));
    testing::internal::CaptureStdout();
    EXPECT_EQ(select(0, 6), 1u);
    const std::string out = testing::internal::GetCapturedStdout();
    // The nearer candidate, at 20 against 30, is still chosen although the walk was cut short.
    EXPECT_EQ(target(), b);
    // The slot named is the group's head, in four hex digits, not the slot where the loop closes.
    // Comparing the whole output also proves that nothing else was printed.
    EXPECT_EQ(out, "[aesk] ovl0_func_800E18A0: a group list longer than the slot table, ended at slot 0x" +
                       [&] { char h[8]; std::snprintf(h, sizeof h, "%04X", heads_[1]); return std::string(h); }() + "\n");
    // Ends the list after b again, so that no loop stays in the slot table once the test body is
    // done.
    write_u16(table + GameTaskSlot::size * slot_b + GameTaskSlot::next, static_cast<std::uint16_t>(none));
    (void)a;
}

}  // namespace
