// The walker's footsteps on a block of its own: the clock run by the rate,
// each step's sound by its kind, quiet calls, the reset to the phase, the
// modes without steps, and the index held at the table's end.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <vector>

#include "aesk_testing/translated/call_recorder.h"
#include "aesk_testing/translated/mission_bench.h"
#include "mission_object_kinds/mission_object_kinds.h"
#include "records/mission_object_kinds.h"
#include "records/mission_objects.h"

namespace {

using namespace translated::records;
using translated::testing::CallRecorder;
using translated::testing::RecordedCall;
using B = WalkerBlock;
using D = WalkerData;

class WalkerFootsteps : public translated::testing::MissionTest {
protected:
    static constexpr std::uint32_t block = scratch_start + 0x1000;
    static constexpr float reset = 1.0f;

    void SetUp() override {
        MissionTest::SetUp();
        if (HasFatalFailure()) return;
        for (std::uint32_t a = 0; a < B::size; a += 4) write_u32(block + a, 0);
        write_float(D::step_reset, reset);
        write_float(D::step_shape, 2.0f);
        write_float(D::heavy_step_shape, 3.0f);
        // Mode 0: four steps, light and heavy by turns, then a time no
        // clock below the reset reaches.
        const float times[5] = {0.1f, 0.2f, 0.3f, 0.4f, 9.0f};
        for (std::uint32_t i = 0; i < 5; ++i) write_float(D::step_times[0] + 4 * i, times[i]);
        for (std::uint32_t i = 0; i < 4; ++i) write_u8(D::step_kinds[0] + i, i % 2);
        write_float(block + B::rate, 2.0f);
        write_float(block + B::next_step, 0.1f);
    }

    // One call; the sounds it played as (id, distance).
    std::vector<std::pair<std::uint32_t, float>> steps(float x, bool quiet = false) {
        CallRecorder calls(rdram, ctx);
        calls.trace(true);
        set_args({block, std::bit_cast<std::uint32_t>(x), quiet ? 1u : 0u});
        call_game(ovl0_func_800C0870);
        std::vector<std::pair<std::uint32_t, float>> out;
        for (const RecordedCall& c : calls.named({"func_800864BC"})) {
            EXPECT_EQ(c.a[0], 0u) << "no emitter";
            EXPECT_EQ(c.a[1], block);
            EXPECT_EQ(c.a[2], block + ObjectBody::velocity);
            out.emplace_back(c.words[2], std::bit_cast<float>(c.a[3]));
        }
        return out;
    }
    float clock() const { return read_float(block + B::step_clock); }
    std::uint32_t index() const { return read_u8(block + B::step_index); }
};

TEST_F(WalkerFootsteps, EachStepSoundsByItsKindAsTheClockPassesItsTime) {
    using S = std::vector<std::pair<std::uint32_t, float>>;
    // x 0.1 at rate 2: the clock goes by 0.05.
    const S want[] = {{}, {{4, 18.0f}}, {}, {{5, 16.0f}}, {}, {{4, 18.0f}}, {}, {{5, 16.0f}}, {}, {}};
    for (const S& w : want) EXPECT_EQ(steps(0.1f), w) << "clock " << clock();
    EXPECT_EQ(index(), 4u);
    EXPECT_NEAR(clock(), 0.5f, 1e-6f);
    EXPECT_FLOAT_EQ(read_float(block + B::next_step), 9.0f);
}

TEST_F(WalkerFootsteps, AQuietCallRunsTheClockButSoundsNothing) {
    EXPECT_TRUE(steps(0.4f, true).empty());
    EXPECT_NEAR(clock(), 0.2f, 1e-6f);
    EXPECT_EQ(index(), 0u);
    EXPECT_EQ(steps(0.0f).size(), 1u) << "the next loud call takes the step";
}

// Past the reset time the clock starts again from the animation's phase,
// not from 0, and the same call can take the first step.
TEST_F(WalkerFootsteps, PastTheResetTheClockStartsAgainAtThePhase) {
    write_float(block + B::phase, 0.25f);
    write_u8(block + B::step_index, 3);
    write_float(block + B::step_clock, 0.95f);
    const auto s = steps(0.2f);
    EXPECT_FLOAT_EQ(clock(), 0.25f);
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].first, 4u) << "step 0 is light";
    EXPECT_EQ(index(), 1u);
    EXPECT_FLOAT_EQ(read_float(block + B::next_step), 0.2f);
}

TEST_F(WalkerFootsteps, ModesWithoutStepTablesChangeNothing) {
    for (std::uint16_t mode : {3, 7, 0xFFFF}) {
        write_u16(block + B::mode, mode);
        const std::vector<std::uint8_t> before = read_bytes(block, B::size);
        EXPECT_TRUE(steps(0.5f).empty());
        EXPECT_EQ(read_bytes(block, B::size), before) << mode;
    }
}

// A step table whose time after the last step lies below the reset (level
// data a mod can change): the index stays at the table's end and no step
// past it sounds, until the reset.
TEST_F(WalkerFootsteps, TheIndexStopsAtTheTablesEnd) {
    write_float(D::step_times[0] + 4 * 4, 0.0f);
    std::size_t sounds = 0;
    for (int i = 0; i < 18; ++i) sounds += steps(0.1f).size();  // the clock to 0.9
    EXPECT_EQ(sounds, 4u);
    EXPECT_EQ(index(), 4u);
    write_float(block + B::phase, 0.0f);
    steps(0.4f);  // past the reset
    EXPECT_EQ(index(), 0u);
}

}  // namespace
