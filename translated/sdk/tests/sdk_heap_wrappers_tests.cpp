/*
 * Tests the allocation wrappers over a small heap that func_80002550 sets up in SetUp. The
 * wrappers are checked through the heap's own routines: a direct request shows which block they
 * should have got, and the largest free size shows that a release gave everything back.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "heap/tests/heap_test_support.h"
#include "heap/heap.h"
#include "sdk/sdk_routines.h"
#include "aesk_testing/vantor/rdram_fixture.h"

using namespace translated::records;

namespace {

using namespace translated::heap;

constexpr std::uint32_t arena_start = 0x80200000u;
constexpr std::uint32_t arena_end = 0x80210000u;
constexpr std::uint32_t boot_config = BootConfig::address;

// A main list over [arena_start, arena_end) with the framebuffer arena refused,
// so that the wrappers' first request fails and the second one decides.
class SdkHeapWrapperTest : public vantor::testing::RdramTest {
protected:
    void SetUp() override {
        RdramTest::SetUp();
        heap_test::bind_lock_stand_ins();
        write_u32(boot_config_pointer, boot_config);
        write_u32(boot_config + BootConfig::flags, BootConfig::flag_single_framebuffer);
        // The garbage goes in before the heap is set up, which writes its own records into this
        // range; afterwards a zero in a block shows that it was cleared.
        std::vector<std::uint8_t> garbage(arena_end - arena_start, 0xA5);
        write_bytes(arena_start, garbage);
        set_args({0, 0, arena_start, arena_end});
        call(func_80002550);
    }

    std::uint32_t largest_free() {
        call(func_80002A48);
        return v0();
    }

    std::uint32_t lock_tokens() const { return read_u32(heap_lock_queue + heap_test::queue_valid); }
};

TEST_F(SdkHeapWrapperTest, AllocationFallsBackToTheLastFitOfTheMainList) {
    set_args({0x40});
    call(func_80005954);
    const std::uint32_t block = v0();
    ASSERT_NE(block, 0u);
    // The block is released first, so the direct last-fit request meets the same free space and
    // must give the same address.
    set_args({block});
    call(func_8000598C);
    set_args({0x40, option_last_fit});
    call(func_800020C0);
    EXPECT_EQ(v0(), block);
    EXPECT_EQ(ctx.r[mips::sp], mips::addr(default_stack_top));
}

TEST_F(SdkHeapWrapperTest, ZeroFilledAllocationAndRelease) {
    const std::uint32_t free_at_start = largest_free();
    set_args({10, 12});
    call(func_800059AC);
    const std::uint32_t block = v0();
    ASSERT_NE(block, 0u);
    EXPECT_EQ(read_bytes(block, 120), std::vector<std::uint8_t>(120, 0));
    EXPECT_EQ(read_u8(block + 120), 0xA5) << "only count x size bytes are cleared";
    EXPECT_LT(largest_free(), free_at_start);
    set_args({block});
    call(func_8000598C);
    EXPECT_EQ(largest_free(), free_at_start);

    set_args({0x10000, 0x10000});  // the 32-bit product is 0
    call(func_800059AC);
    EXPECT_EQ(v0(), 0u) << "a request for 0 bytes gives what the heap gives";
    set_args({0});
    call(func_8000598C);
    // One token in the queue means the lock was given back, also after releasing address 0.
    EXPECT_EQ(lock_tokens(), 1u);
    EXPECT_EQ(largest_free(), free_at_start);
}

}  // namespace
