// The walker's animation change on a block of its own, with real players
// of the keyframe slots: each request's mode, base, rate and new player,
// the old player released once, the footsteps reset; a request outside
// 1..3 changes nothing.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <vector>

#include "aesk_testing/translated/call_recorder.h"
#include "animation/tests/animation_fixture.h"
#include "mission_object_kinds/mission_object_kinds.h"
#include "records/assets.h"
#include "records/mission_object_kinds.h"
#include "records/mission_objects.h"

namespace {

using namespace translated::records;
using translated::testing::CallRecorder;
using translated::testing::RecordedCall;
using animation_test::plain_track;
using animation_test::SetKeys;
using B = WalkerBlock;
using D = WalkerData;

// Each test starts from a zeroed block that SetUp turns into a walker standing in mode 0 with a
// live player. The two players the tests care about are linked by the block itself: a change reads
// the old handles from it and leaves the new ones there, so one test can run several changes in a
// row.
class WalkerAnimation : public animation_test::AnimationTest {
protected:
    static constexpr std::uint32_t block = 0x80680000u, instance = 0x80681000u, third_set_at = 0x80630000u;
    static constexpr float scale = 2.0f;

    void SetUp() override {
        AnimationTest::SetUp();
        // A fatal failure in the base SetUp only leaves that function, so it has to be checked for
        // here before memory is written.
        if (HasFatalFailure()) return;
        for (std::uint32_t a = 0; a < B::size; a += 4) write_u32(block + a, 0);
        // One part under the instance's root; a one-track set per mode.
        for (std::uint32_t a = 0; a < ModelNode::size; a += 4) write_u32(parts_at + a, 0);
        write_u32(instance + ModelInstance::parts + ModelNode::first_child, parts_at);
        write_u32(block + ObjectBlockPrefix::model, instance);
        const std::uint32_t sets[3] = {set_at, second_set_at, third_set_at};
        for (std::uint32_t m = 0; m < 3; ++m) {
            SetKeys keys;
            keys.animations.push_back({{plain_track(2)}, false});
            write_u32(block + B::animation_of(m), load_set(keys, sets[m]));
        }
        // Every mode gets its own rate and base, so a value taken from the wrong mode's entry
        // shows up in the checks.
        const float rates[3] = {3.0f, 5.0f, 7.0f}, bases[3] = {4.0f, 6.0f, 8.0f};
        for (std::uint32_t m = 0; m < 3; ++m) {
            write_float(D::mode_rate[m], rates[m]);
            write_float(D::mode_base[m], bases[m]);
        }
        write_float(D::change_rate, 12.0f);
        write_float(D::step_reset, 1.0f);
        write_float(D::step_times[0], 0.5f);
        write_float(D::step_times[1], 0.6f);
        write_float(D::step_times[2], 0.7f);
        write_float(block + B::scale, scale);
        write_float(block + B::rate, 1.5f);
        write_float(block + B::base, 2.5f);
        write_float(block + B::phase, 0.25f);
        // Starts away from 0 so that the reset of the index can be seen.
        write_u8(block + B::step_index, 2);
        // The live player of mode 0.
        const std::uint32_t h = create_from_tree(parts_at, set_at);
        ASSERT_NE(h, 0u);
        // Both handles are kept, because a change releases the element and the player separately.
        write_u32(block + B::player, h);
        write_u32(block + B::element, enable(h, 0));
    }

    bool in_use(std::uint32_t h) const { return read_u8(AnimSlot::at(h) + AnimSlot::in_use) != 0; }
};

struct RequestRow {
    std::uint8_t request;
    std::uint16_t mode;
    float phase;
};

TEST_F(WalkerAnimation, EachRequestInstallsItsModesPlayerBaseAndRate) {
    // Mode is 3 minus the request, and only request 2 sends the phase back to 0. The block starts
    // in mode 0, so the rows go 0 to 2 to 1 to 0 and each one really changes the mode.
    const RequestRow rows[] = {{1, 2, 0.25f}, {2, 1, 0.0f}, {3, 0, 0.25f}};
    const float rates[3] = {3.0f, 5.0f, 7.0f}, bases[3] = {4.0f, 6.0f, 8.0f};
    for (const RequestRow& row : rows) {
        SCOPED_TRACE(static_cast<int>(row.request));
        // The previous row's change overwrote these fields, so they are set again to give each row
        // the same starting rate, base and phase.
        write_float(block + B::rate, 1.5f);
        write_float(block + B::base, 2.5f);
        write_float(block + B::phase, 0.25f);
        write_float(block + B::step_clock, 0.0f);
        write_u8(block + B::step_index, 2);
        // The old handles must be read before the run, which replaces them in the block.
        const std::uint32_t old_player = read_u32(block + B::player), old_element = read_u32(block + B::element);
        const float r0 = read_float(block + B::rate), b0 = read_float(block + B::base);
        write_u8(block + B::request, row.request);
        std::vector<RecordedCall> released;
        {
            CallRecorder calls(rdram, ctx);
            calls.trace(true);
            run(ovl0_func_800C1670, {block});
            released = calls.named({"func_8007A8E0", "func_8007A73C"});
        }
        // Two calls are expected in all, one for the element and one for the player, with the
        // element first.
        ASSERT_EQ(released.size(), 2u) << "the old player released once";
        EXPECT_EQ(released[0].a[0], old_element);
        EXPECT_EQ(released[1].a[0], old_player);
        EXPECT_EQ(read_u16(block + B::mode), row.mode);
        EXPECT_FLOAT_EQ(read_float(block + B::phase), row.phase);
        const float base = bases[row.mode] / scale;
        EXPECT_FLOAT_EQ(read_float(block + B::base), base);
        // The old rate and base carry over as their product, 1.5 * 2.5 = 3.75. For request 2 the
        // base is 6 / 2 = 3, the ratio 5 / 3.75 = 1.333, and the new rate 12 / (3 * 1.333) = 3.
        EXPECT_FLOAT_EQ(read_float(block + B::rate), 12.0f / (base * (rates[row.mode] / (r0 * b0))));
        const std::uint32_t h = read_u32(block + B::player);
        ASSERT_NE(h, 0u);
        EXPECT_TRUE(in_use(h));
        EXPECT_EQ(read_u32(AnimSlot::at(h) + AnimSlot::set), read_u32(block + B::animation_of(row.mode)));
        EXPECT_EQ(read_u8(block + B::request), 0u);
        // The footsteps start over, quietly, at the phase.
        EXPECT_EQ(read_u8(block + B::step_index), 0u);
        EXPECT_FLOAT_EQ(read_float(block + B::step_clock), row.phase);
        // The address of a mode's table is also that of its first time, so this expects 0.5, 0.6
        // or 0.7 for modes 0, 1 and 2.
        EXPECT_FLOAT_EQ(read_float(block + B::next_step), read_float(D::step_times[row.mode]));
    }
}

// A request outside 1..3 leaves the player installed and live: the end's
// release and the update's pose find it.
TEST_F(WalkerAnimation, ARequestOutsideOneToThreeChangesNothing) {
    // The values are the two neighbours of the valid range and the largest byte.
    for (std::uint8_t request : {0, 4, 255}) {
        SCOPED_TRACE(static_cast<int>(request));
        write_u8(block + B::request, request);
        // Taken after the request is written, so the comparison also shows that a refused request
        // stays in its field and is not cleared to 0.
        const std::vector<std::uint8_t> before = read_bytes(block, B::size);
        run(ovl0_func_800C1670, {block});
        EXPECT_EQ(read_bytes(block, B::size), before);
        // Equal bytes in the block only prove that the handle is the same; the slot's own flag
        // shows that the player behind it was not released.
        EXPECT_TRUE(in_use(read_u32(block + B::player)));
    }
}

}  // namespace
