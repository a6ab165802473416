// The resets before a scene: the registry, pool and slot tables as set-up
// leaves them, the pool's heap block, and the single view's player state
// with the camera's set-up flags.
#include <gtest/gtest.h>

#include <vector>

#include "assets/tests/assets_fixture.h"
#include "records/camera.h"
#include "records/object_state_record.h"

using namespace assets_test;

namespace {

// Each test first dirties the memory, then runs the game's set-up routine through call_v0 and
// compares what it left with fixed values. Work on the emulated memory happens inside run(), which
// hands results out through locals declared before it; the expectations come after it. Because of
// the dirty fill, a zero or a link that matches must have been written by the set-up and cannot be
// left-over clean memory.
class Resets : public AssetTest {};

TEST_F(Resets, TheRegistryPoolAndSlotTablesStartEmpty) {
    translated::testing::HeapUse before, after, again;
    std::uint32_t pool = 0, second_pool = 0;
    run([&] {
        // Tables holding left-overs of a previous scene.
        for (std::uint32_t a = ModelRegistry::entries; a < InstancePool::used_count + 4; ++a) write_u8(a, 0xA5);
        for (std::uint32_t a = InstanceSlots::free_top; a < InstanceSlots::free_stack + 128; ++a) write_u8(a, 0xA5);
        set_up_slots();
        // Measured after set_up_slots(), so that whatever that call does to the heap is not
        // counted with the pool's block.
        before = translated::testing::heap_use(rdram);
        call_v0(func_8004DBE0, {});
        after = translated::testing::heap_use(rdram);
        pool = read_u32(InstancePool::block);
        call_v0(func_8004DBE0, {});
        again = translated::testing::heap_use(rdram);
        second_pool = read_u32(InstancePool::block);
    });
    // The 96 registry entries form one free list by index: entry 0 holds 1, entry 94 holds 95, and
    // entry 95 ends the list with 0xFFFF. The pool's stack has no links; byte i simply holds i.
    for (std::uint32_t i = 0; i < 96; ++i) {
        EXPECT_EQ(read_u16(ModelRegistry::entry(i)), i < 95 ? i + 1 : 0xFFFFu) << "entry " << i;
        EXPECT_EQ(read_u8(InstancePool::free_stack + i), i);
    }
    for (std::uint32_t h = 0; h < 25; ++h) EXPECT_EQ(read_u16(ModelRegistry::bucket(h)), 0xFFFFu);
    // Numbers on this stack start at 1, unlike the pool's, which start at 0: byte 0 holds 1 and
    // byte 127 holds 128.
    for (std::uint32_t i = 0; i < 128; ++i) EXPECT_EQ(read_u8(InstanceSlots::free_stack + i), i + 1);
    EXPECT_EQ(read_u16(ModelRegistry::free_head), 0u);
    EXPECT_EQ(read_u16(DrawGroupCounts::even), 0u);
    EXPECT_EQ(read_u16(DrawGroupCounts::odd), 0u);
    EXPECT_EQ(read_u8(InstancePool::free_count), 96u);
    EXPECT_EQ(read_u32(InstancePool::used_count), 0u);
    // free_top is the index of the last filled byte, 127 for 128 slots, while the pool's
    // free_count is a true count, 96 for 96 instances.
    EXPECT_EQ(read_u16(InstanceSlots::free_top), 127u);
    EXPECT_EQ(read_u8(InstanceSlots::free_stack + 127), 128u);
    EXPECT_EQ(read_u8(InstancePool::free_stack + 95), 95u);
    // Each set-up takes a new pool and keeps the old one.
    EXPECT_EQ(after.blocks, before.blocks + 1);
    // Only a lower bound, because an allocator may add a header or round the size up.
    EXPECT_GE(after.bytes - before.bytes, InstancePool::size);
    EXPECT_EQ(again.blocks, after.blocks + 1);
    EXPECT_NE(second_pool, pool);
}

TEST_F(Resets, MissionSetUpLeavesPlayerZeroActive) {
    std::vector<std::uint32_t> got;
    std::vector<float> matrix;
    run([&] {
        const std::uint32_t player = ObjectStateRecord::at(0);
        // Four bytes of 0x3C read as a float near 0.0115, so no matrix element can pass as 0 or 1
        // unless it was written.
        for (std::uint32_t a = player; a < player + ObjectStateRecord::size; ++a) write_u8(a, 0x3C);
        // free_camera_flag is read back as a halfword, so both its bytes are set here: 0x0101 has
        // to become 0.
        for (std::uint32_t a : {CameraGlobals::camera_hold_flag, CameraGlobals::free_camera_flag, CameraGlobals::free_camera_flag + 1,
                                CameraGlobals::free_camera_bytes, CameraGlobals::free_camera_bytes + 1, MissionSetUpBytes::first,
                                MissionSetUpBytes::second, MissionSetUpBytes::third}) {
            write_u8(a, 1);
        }
        call_v0(func_8004CDF0, {});
        for (int k = 0; k < 12; ++k) matrix.push_back(read_float(player + ObjectStateRecord::matrix + 4 * k));
        // The record's byte 1 is included because it must keep 0x3C, which shows that the reset
        // writes chosen fields and does not clear the whole record. The order must match the
        // expected list below.
        got = {read_u8(player + ObjectStateRecord::active), read_u32(player + ObjectStateRecord::set_up_words),
               read_u32(player + ObjectStateRecord::set_up_words + 4), read_u8(player + 1),
               read_u8(CameraGlobals::camera_hold_flag), read_u16(CameraGlobals::free_camera_flag),
               read_u8(CameraGlobals::free_camera_bytes), read_u8(CameraGlobals::free_camera_bytes + 1),
               read_u8(MissionSetUpBytes::first), read_u8(MissionSetUpBytes::second), read_u8(MissionSetUpBytes::third)};
    });
    EXPECT_EQ(matrix, (std::vector<float>{1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}));
    // Only the first of the free camera's two bytes is cleared here.
    EXPECT_EQ(got, (std::vector<std::uint32_t>{1, 0, 0, 0x3C, 0, 0, 0, 1, 0, 0, 0}));
}

}  // namespace
