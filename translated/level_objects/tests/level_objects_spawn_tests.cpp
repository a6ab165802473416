/*
 * Checks the two spawners, func_80059DD4 for a placed record and func_8005A0D4 for a generator's
 * request, with the real task system and logged handlers. A spawn is followed through its whole
 * course: the task is made, its handler gets a create or spawn message, the handle goes into the
 * placed record, and one step follows. The expected kind table is written out here apart from the
 * code under test, and both spawner tests use it. The last two tests need no tasks and check that
 * handlers and routines are found at their addresses.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <set>

#include "level_objects/tests/level_objects_fixture.h"
#include "aesk_testing/translated/stand_in_contracts.h"
#include "level/level.h"
#include "halden/sections.h"

namespace {

using namespace level_objects_test;
using H = KindHandlers;

// The handler's address and the flags and priority that the task record must hold after an
// ordinary spawn.
struct Expected {
    std::uint32_t handler, flags, priority;
};

// The kind table as the game has it, kind by kind.
Expected expected(std::uint32_t k) {
    // These kinds share all three values within a set, so they are looked up before the switch. A
    // kind found in neither falls to the plain handler with flags 1 and priority 40.
    const std::set<std::uint32_t> craft{12, 18, 19, 41, 67}, ground{13, 30, 40, 65, 66}, turret{36, 44, 72, 77},
        k43{43, 45, 46}, k47{47, 48, 49, 52, 53}, scenery{51, 54, 68, 75, 79}, k59{59, 60, 61, 80};
    if (craft.count(k)) return {H::craft, 2, 85};
    if (ground.count(k)) return {H::ground_unit, 2, 80};
    if (turret.count(k)) return {H::turret, 2, 85};
    if (k43.count(k)) return {H::kind43, 2, 90};
    if (k47.count(k)) return {H::kind47, 2, 100};
    if (scenery.count(k)) return {H::scenery, 1, 40};
    if (k59.count(k)) return {H::kind59, 2, 85};
    switch (k) {
    case 14: return {H::kind14, 4, 85};
    case 15: return {H::kind15, 2, 85};
    case 16: return {H::kind16, 1, 100};
    // Bit 0 plus bits 6 and 7, which is what side 0 gives; the side test below covers the other
    // values.
    case 20: return {H::destructible, 0xC1, 40};
    case 25: return {H::generator, 1, 100};
    case 31: return {H::kind31, 2, 85};
    case 33: return {H::kind33, 4, 85};
    case 37: return {H::kind37, 2, 85};
    case 39: return {H::kind39, 2, 90};
    case 42: return {H::kind42, 2, 90};
    case 50: return {H::lit, 4, 100};
    case 55: return {H::large, 4, 85};
    case 62: return {H::kind62, 4, 85};
    // Same handler as kind 62 but priority 90 instead of 85, so the handler alone does not settle
    // a kind's priority.
    case 64: return {H::kind62, 4, 90};
    case 70: return {H::kind70, 2, 40};
    case 71: return {H::kind71, 2, 85};
    case 74: return {H::spinner, 4, 100};
    case 76: return {H::kind76, 1, 100};
    default: return {H::plain, 1, 40};
    }
}

TEST_F(SpawnTest, EveryKindGetsItsHandlerFlagsAndPriority) {
    for (std::uint32_t k = 0; k <= 90; ++k) {
        SCOPED_TRACE("kind " + std::to_string(k));
        const std::uint32_t R = placed(k, k);
        const std::uint32_t h = call_v0(func_80059DD4, {R});
        // An assertion that stops the test, since the record looked up next would mean nothing for
        // a handle of none.
        ASSERT_NE(h, none);
        const std::uint32_t task = record_of(h);
        const Expected e = expected(k);
        EXPECT_EQ(read_u32(task + GameTaskRecord::handler), e.handler);
        EXPECT_EQ(read_u16(task + GameTaskRecord::flags), e.flags);
        EXPECT_EQ(read_u8(task + GameTaskRecord::priority), e.priority);
        EXPECT_EQ(read_u16(R + LevelRecord::task), h);
        // Ending the task gives its record back, so the 91 kinds do not use up the task system's
        // supply.
        end(h);
    }
}

TEST_F(SpawnTest, TheDestructibleKindsSideBecomesFlagBitsSixAndSeven) {
    // Sides past 3 keep their two bits: the task system's own flag bits stay clear.
    const std::uint32_t sides[] = {0, 1, 2, 3, 4, 5, 0xFFFF};
    // The side's low two bits go in inverted, above bit 0: side 1 is 01, inverted 10, which gives
    // 0x80 + 1 = 0x81, and side 3 leaves just 0x01. 0xFFFF has the same low bits as 3 and gives
    // the same flags.
    const std::uint32_t flags[] = {0xC1, 0x81, 0x41, 0x01, 0xC1, 0x81, 0x01};
    for (std::size_t i = 0; i < std::size(sides); ++i) {
        SCOPED_TRACE("side " + std::to_string(sides[i]));
        const std::uint32_t R = placed(0, LevelObjectRecord::kind_destructible);
        write_u16(R + LevelObjectRecord::side, static_cast<std::uint16_t>(sides[i]));
        const std::uint32_t h = call_v0(func_80059DD4, {R});
        ASSERT_NE(h, none);
        EXPECT_EQ(read_u16(record_of(h) + GameTaskRecord::flags), flags[i]);
        end(h);
    }
}

TEST_F(SpawnTest, TheTaskMakesItselfBeforeItsHandleIsStoredAndThenTakesOneStepAlone) {
    const std::uint32_t other = create(120);
    // Drops what the other task was sent while it was made, so that anything logged later comes
    // from the spawn.
    deliveries.clear();
    const std::uint32_t R = placed(0, 31);
    // Taken before the call, because the step's argument is checked as an address in the spawner's
    // 32-byte frame: sp - 32 + 16, that is 16 bytes below this value.
    const std::uint32_t sp = static_cast<std::uint32_t>(ctx.r[mips::sp]);
    const std::uint32_t h = call_v0(func_80059DD4, {R});
    ASSERT_NE(h, none);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].handler, "ovl0_func_800C17E0");
    EXPECT_EQ(calls[0].task, h);
    EXPECT_EQ(calls[0].message, task_msg_create);
    EXPECT_EQ(calls[0].argument, R);
    EXPECT_EQ(calls[0].record_task, none) << "the handle is stored after the task made itself";
    EXPECT_EQ(calls[1].task, h);
    EXPECT_EQ(calls[1].message, task_msg_step);
    EXPECT_EQ(calls[1].argument, sp - 32 + 16) << "the slot 16 bytes above the spawner's stack pointer";
    EXPECT_EQ(calls[1].step_bits, std::bit_cast<std::uint32_t>(spawn_step));
    EXPECT_TRUE(deliveries.empty()) << "another task of the run list is not stepped";
    EXPECT_EQ(read_u16(R + LevelRecord::task), h);
    // The spawner has to give back its whole frame.
    EXPECT_EQ(static_cast<std::uint32_t>(ctx.r[mips::sp]), sp);
    (void)other;
}

TEST_F(SpawnTest, NoTaskLeavesTheRecordAsItWasAndSendsNoStep) {
    // Takes tasks until none is left, so the spawner's own attempt must fail.
    while (call_v0(func_800359C8, {0}) != none) {
    }
    const std::uint32_t R = placed(0, 31);
    EXPECT_EQ(call_v0(func_80059DD4, {R}), none);
    EXPECT_EQ(read_u16(R + LevelRecord::task), none);
    // Not even a create message is sent, as there is no task to receive it.
    EXPECT_TRUE(calls.empty());
}

TEST_F(SpawnTest, AGeneratorMakesItsFiveGroupsOfKindsWithTheRequestFirst) {
    constexpr std::uint32_t request = 0x80610000u;
    for (std::uint32_t k = 0; k <= 90; ++k) {
        SCOPED_TRACE("kind " + std::to_string(k));
        // The log grows over the whole test, and the counts below are for one kind.
        calls.clear();
        const std::uint32_t R = placed(0, k);
        write_u32(request + ObjectSpawnRequest::placement, R);
        // Noted before the call to show that a refused kind takes no task record at all, not one
        // that is taken and then given back in another state.
        const std::int32_t top = free_record_top();
        const std::uint32_t h = call_v0(func_8005A0D4, {request});
        const std::uint32_t handler = translated::level_objects::generator_handler(k);
        const Expected e = expected(k);
        // The five groups are picked by handler from the table above, so generator_handler is
        // checked against a separate list of kinds.
        const bool makes = (e.handler == H::craft || e.handler == H::kind31 || e.handler == H::kind33 ||
                            e.handler == H::turret || e.handler == H::kind59);
        ASSERT_EQ(handler != 0, makes);
        if (!makes) {
            EXPECT_EQ(h, none);
            EXPECT_TRUE(calls.empty());
            EXPECT_EQ(free_record_top(), top) << "no task";
            EXPECT_EQ(read_u16(R + LevelRecord::task), none);
            continue;
        }
        ASSERT_NE(h, none);
        const std::uint32_t task = record_of(h);
        EXPECT_EQ(read_u32(task + GameTaskRecord::handler), e.handler);
        // Flags and priority are the same for all five groups and do not come from the kind table:
        // kind 33 has flags 4 when spawned from a placed record, but 0x22 here.
        EXPECT_EQ(read_u16(task + GameTaskRecord::flags), 0x22u);
        EXPECT_EQ(read_u8(task + GameTaskRecord::priority), 85u);
        ASSERT_EQ(calls.size(), 2u);
        EXPECT_EQ(calls[0].message, task_msg_spawn);
        EXPECT_EQ(calls[0].argument, request);
        // Read through the request's placement pointer while the spawn message was handled, so the
        // handle is stored after the task made itself, as with the other spawner.
        EXPECT_EQ(calls[0].record_task, none);
        EXPECT_EQ(calls[1].message, task_msg_step);
        EXPECT_EQ(calls[1].task, h);
        // The two steps were planted with different values, so this fails if the generator's
        // spawner uses the other one's step.
        EXPECT_EQ(calls[1].step_bits, std::bit_cast<std::uint32_t>(generator_step));
        EXPECT_EQ(read_u16(R + LevelRecord::task), h);
        end(h);
    }
}

// Every handler the spawners name resolves through the lookup: to its
// routine where one has landed, else to a stand-in made from its contract.
TEST(KindHandlerTable, EachAddressFindsItsRoutineOrItsContract) {
    translated::testing::CodeBinder binder;
    binder.install();
    binder.bind_overlay(translated::records::missions_overlay);
    for (const NamedHandler& h : kind_handlers()) {
        SCOPED_TRACE(h.name);
        if (translated::testing::routine_has_landed(h.vram, h.section)) {
            EXPECT_TRUE(vantor::function_bound(h.vram));
            if (h.vram == KindHandlers::plain) { EXPECT_EQ(vantor::get_function(h.vram), &func_8003EB30); }
        } else {
            const translated::testing::StandInContract* c = translated::testing::stand_in_contract(h.vram, h.section);
            ASSERT_NE(c, nullptr);
            EXPECT_STREQ(c->routine, h.name);
        }
    }
    // Every kind's handler is one of these.
    for (std::uint32_t k = 0; k <= 90; ++k) {
        // Ties the kind table to the handler list: a handler given to a kind but not listed would
        // get no logging in the fixture.
        const std::uint32_t vram = translated::level_objects::kind_spawn(k).handler;
        bool named = false;
        for (const NamedHandler& h : kind_handlers()) named = named || h.vram == vram;
        EXPECT_TRUE(named) << "kind " << k;
    }
}

// The game's calls through addresses and the mods' hooks find every routine
// of the group where the game has it, the spawner the level's loader and
// sweep call among them.
TEST(LevelObjectsFunctions, EveryRoutineAnswersAtItsAddressWithinItsSpan) {
    translated::testing::CodeBinder binder;
    binder.install();
    // Named outright, because the loop further down sees just what the group's list holds and
    // would pass over a spawner dropped from it.
    for (const std::uint32_t spawner : {0x80059DD4u, 0x8005A0D4u}) {
        ASSERT_TRUE(vantor::function_bound(spawner)) << std::hex << spawner;
    }
    EXPECT_EQ(vantor::get_function(0x80059DD4u), &func_80059DD4);
    EXPECT_EQ(vantor::get_function(0x8005A0D4u), &func_8005A0D4);
    std::vector<vantor::SectionFunctionRecord> sorted;
    for (const auto& f : translated::level_objects_functions()) {
        EXPECT_EQ(vantor::get_function(f.vram), f.function) << std::hex << f.vram;
        EXPECT_EQ(f.section, translated::section_main);
        // Spans are held as offsets from 0x80000000, so 0x80059DD4 becomes 0x59DD4.
        sorted.push_back({f.function, f.vram - 0x80000000u, f.size});
    }
    // A routine added to or taken from the group has to change this count too.
    EXPECT_EQ(translated::level_objects_functions().size(), 29u);
    std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.offset < b.offset; });
    // The result is -1 when the spans are in order, otherwise an index into the sorted list, which
    // the message uses to print the offending offset.
    const std::ptrdiff_t bad = translated::first_bad_span(sorted);
    EXPECT_EQ(bad, -1) << std::hex << (bad >= 0 ? sorted[static_cast<std::size_t>(bad)].offset : 0);
}

}  // namespace
