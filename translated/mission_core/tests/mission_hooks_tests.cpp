// The offset along an object's frame against GLM's cross product and sums
// in the routine's order, and the four per-mission routine calls: each
// reaches its slot of the current mission's entry with the caller's
// registers, and an address without a routine is the lookup's failure.
#include <gtest/gtest.h>

#include <glm/glm.hpp>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "aesk_testing/translated/mission_bench.h"
#include "aesk_testing/vantor/rdram_fixture.h"
#include "mission_core/mission_core.h"
#include "records/game_progress.h"
#include "records/mission_core.h"

namespace {

using namespace translated::records;
using translated::section_overlay0;
using translated::testing::MissionTest;
using translated::testing::StandInContract;
using translated::testing::StandIns;
using translated::testing::StandInRegisters;

// Three separate places in RDRAM: the position and the offset take 12 bytes each and lie 16 apart,
// so a write past either vector does not land in the other's components.
constexpr std::uint32_t position_at = 0x80600000u, offset_at = 0x80600010u, frame_at = 0x80600100u;

// Plants the vectors in game memory, runs the routine and reads the position back, which the
// routine updates in place.
class FrameOffset : public MissionTest {
protected:
    // Writes x, y and z as consecutive floats, four bytes apart; get reads the same arrangement.
    void put(std::uint32_t at, glm::vec3 v) {
        for (int k = 0; k < 3; ++k) write_float(at + 4 * k, v[k]);
    }
    glm::vec3 get(std::uint32_t at) const { return {read_float(at), read_float(at + 4), read_float(at + 8)}; }
    // Each call plants all four vectors again, since the previous one has overwritten the
    // position. The offset is compared afterwards because the routine receives it by address and
    // could have changed it.
    glm::vec3 run(glm::vec3 position, glm::vec3 offset, glm::vec3 forward, glm::vec3 up) {
        put(position_at, position);
        put(offset_at, offset);
        put(frame_at + OffsetFrame::forward, forward);
        put(frame_at + OffsetFrame::up, up);
        set_args({position_at, offset_at, frame_at});
        call_game(ovl0_func_800B8A04);
        EXPECT_EQ(get(offset_at), offset) << "the offset is read only";
        return get(position_at);
    }
};

// The routine's sums, one rounding each, in its order.
glm::vec3 expected(glm::vec3 p, glm::vec3 o, glm::vec3 forward, glm::vec3 up) {
    // The order of the factors sets the sign: up (0, 1, 0) crossed with forward (0, 0, 1) gives
    // (1, 0, 0), and the other way round gives (-1, 0, 0).
    const glm::vec3 right = glm::cross(up, forward);
    glm::vec3 out;
    for (int k = 0; k < 3; ++k) {
        // Storing each step in a volatile float forces a rounding to single precision there.
        // Otherwise the compiler could fuse a product with the following sum, and the last bit
        // could differ from the routine's.
        volatile float a = o.y * up[k];
        volatile float b = o.x * right[k];
        volatile float c = a + b;
        volatile float d = o.z * forward[k];
        volatile float e = c + d;
        // The position is added last, to the finished sum. Float addition is not associative, so
        // adding it earlier could change the result.
        out[k] = p[k] + e;
    }
    return out;
}

TEST_F(FrameOffset, TheUnitOffsetsAddTheFramesAxes) {
    // Small whole numbers make all sums exact, so this test checks the axes and their signs
    // without any rounding.
    const glm::vec3 p{10, -20, 30}, forward{0, 0, 1}, up{0, 1, 0};
    EXPECT_EQ(run(p, {0, 0, 0}, forward, up), p);
    EXPECT_EQ(run(p, {0, 0, 1}, forward, up), p + forward);
    EXPECT_EQ(run(p, {0, 1, 0}, forward, up), p + up);
    EXPECT_EQ(run(p, {1, 0, 0}, forward, up), p + glm::vec3(1, 0, 0)) << "right is up x forward";
}

TEST_F(FrameOffset, AnyFrameGivesTheSumsInTheRoutinesOrderBitForBit) {
    // A tilted frame with no zero components in forward, so that the products round. Up is built
    // from a cross product with forward and is therefore perpendicular to it, apart from rounding.
    const glm::vec3 forward = glm::normalize(glm::vec3(0.3f, -0.2f, 0.9f));
    const glm::vec3 up = glm::normalize(glm::cross(forward, glm::vec3(1, 0, 0)));
    for (const glm::vec3 o : {glm::vec3(0, 0, 0), glm::vec3(0, 0, 1), glm::vec3(0, 1, 0), glm::vec3(1, 0, 0),
                              glm::vec3(1.5f, -2.25f, 7.125f), glm::vec3(-1e3f, 3e-3f, 0.1f)}) {
        // Components of very different size, from -0.001 to 9876.5, make a wrong order of
        // additions more likely to show in the last bits.
        const glm::vec3 p{123.456f, -0.001f, 9876.5f};
        const glm::vec3 got = run(p, o, forward, up);
        const glm::vec3 want = expected(p, o, forward, up);
        // Bits are compared because a float compare takes 0.0 and -0.0 for equal.
        for (int k = 0; k < 3; ++k) EXPECT_EQ(std::bit_cast<std::uint32_t>(got[k]), std::bit_cast<std::uint32_t>(want[k])) << k;
    }
}

// A hook at each slot of mission 3's entry, recording what it was called with.
constexpr std::uint32_t mission = 3;
// Gives each slot its own address, 0x40 apart: slot 2 is at 0x800F7080.
constexpr std::uint32_t hook_at(std::uint32_t slot) { return 0x800F7000u + 0x40 * slot; }
constexpr translated::testing::RegisterUse hook_reads[] = {
    {translated::testing::reg_a0, "as the caller left it"}, {translated::testing::reg_a1, "as the caller left it"},
    {translated::testing::reg_a2, "as the caller left it"}, {translated::testing::reg_a3, "as the caller left it"},
    {translated::testing::reg_f12, "as the caller left it"}};
constexpr translated::testing::RegisterUse hook_sets[] = {{translated::testing::reg_v0, "the hook's result"}};

class Hooks : public MissionTest {
protected:
    void add_stand_ins(StandIns& s) override {
        for (std::uint32_t slot = 0; slot < MissionRoutineTable::slots; ++slot) {
            // The contract names the registers a hook may look at and the one it sets. Each hook
            // returns 0xC0DE0000 plus its slot, so the result also tells which one ran.
            contracts_[slot] = StandInContract{hook_at(slot), "a mission's routine", section_overlay0, hook_reads, 0, hook_sets};
            s.add({"HOOK" + std::to_string(slot), hook_at(slot), section_overlay0, 0, {}, {0xC0DE0000u + slot}, {}, {}},
                  contracts_[slot]);
        }
    }
    void SetUp() override {
        MissionTest::SetUp();
        if (HasFatalFailure()) return;
        write_u32(mission_number, mission);
        for (std::uint32_t m = 0; m < 8; ++m) {
            for (std::uint32_t slot = 0; slot < MissionRoutineTable::slots; ++slot) {
                // The other missions get an address with no routine behind it, so reading the
                // wrong entry ends in a failed lookup instead of a plausible call.
                write_u32(MissionRoutineTable::at(m, slot), m == mission ? hook_at(slot) : 0x80777770u);
            }
        }
    }
    StandInContract contracts_[MissionRoutineTable::slots];
};

// Indexed by slot: the order here is the claim that each routine serves the slot at its position.
GeneratedFunction* const callers[MissionRoutineTable::slots] = {ovl0_func_800B8B80, ovl0_func_800B8BB8, ovl0_func_800B8BF0,
                                                                 ovl0_func_800B8C28};

TEST_F(Hooks, EachCallerReachesItsSlotWithTheCallersRegisters) {
    for (std::uint32_t slot = 0; slot < MissionRoutineTable::slots; ++slot) {
        stand_ins.clear();
        // The first argument changes with the slot, so a value left from the previous turn would
        // not pass.
        set_args({0x11111111u + slot, 3, 0x80600000u, 0xFFFFFFFFu});
        mips::set_fpr_s(&ctx, 12, 0.0333f);
        call_game(callers[slot]);
        ASSERT_EQ(stand_ins.log().size(), 1u) << slot;
        const auto& c = stand_ins.log()[0];
        EXPECT_EQ(c.name, "HOOK" + std::to_string(slot));
        EXPECT_EQ(c.a[0], 0x11111111u + slot);
        EXPECT_EQ(c.a[1], 3u);
        EXPECT_EQ(c.a[2], 0x80600000u);
        EXPECT_EQ(c.a[3], 0xFFFFFFFFu);
        EXPECT_EQ(c.f12, 0.0333f);
        EXPECT_EQ(v0(), 0xC0DE0000u + slot) << "the hook's result comes back";
    }
}

TEST_F(Hooks, AnAddressWithoutARoutineIsTheLookupsFailure) {
    // In this style the child process starts the test program afresh and runs this test up to the
    // dying statement, instead of carrying on from a fork of the current process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Mission 5's entry holds the address without a routine. The child's output is sent to stderr
    // because the death test matches its pattern only there.
    write_u32(mission_number, 5);
    EXPECT_EXIT(
        {
            vantor::testing::send_stdout_to_stderr();
            call_game(ovl0_func_800B8BF0);
        },
        ::testing::ExitedWithCode(1), "Failed to find function at 0x80777770");
}

TEST_F(Hooks, AMissionNumberPastRdramStopsNamingTheCaller) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The number is used as a table index without an upper limit. Even at one byte per entry it
    // would lie 16 MB past the table, which is more than RDRAM holds.
    write_u32(mission_number, 0x01000000u);
    EXPECT_EXIT(
        {
            vantor::testing::send_stdout_to_stderr();
            call_game(ovl0_func_800B8C28);
        },
        ::testing::ExitedWithCode(1), "\\[aesk\\] ovl0_func_800B8C28: record outside RDRAM");
}

}  // namespace
