// The driver's own bodies of the engine callbacks: bound where the game's
// table names no routine, the heap's blocks at the alignment asked for,
// and the address mapping.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "aesk_testing/vantor/rdram_fixture.h"
#include "aesk_testing/veskor/game_thread_fixture.h"
#include "aesk_testing/wait.h"
#include "veskor/timers.h"
#include "audio_driver/audio_driver.h"
#include "audio_driver/audio_driver_support.h"
#include "heap/heap.h"
#include "heap/tests/heap_test_support.h"
#include "halden/sections.h"
#include "halden/translated.h"
#include "vantor/os_routines.h"

using namespace translated::records;
namespace ad = translated::audio_driver;

namespace {

constexpr std::uint32_t heap_start = 0x80400000u, heap_end = 0x80440000u;

void bound_stand_in(std::uint8_t*, RegisterContext* ctx) { ctx->r[mips::v0] = 77; }

class AudioCallbacks : public vantor::testing::RdramTest {
protected:
    void SetUp() override {
        RdramTest::SetUp();
        heap_test::use_game_side_queues();
        set_args({0, 0, heap_start, heap_end});
        call(func_80002550);
    }
    std::uint32_t allocate(std::uint32_t size, std::uint32_t alignment) {
        set_args({size, alignment});
        call(ad::allocate_block);
        return v0();
    }
};

TEST_F(AudioCallbacks, BlocksComeFromTheHeapAtTheirAlignmentAndGoBack) {
    struct Row {
        std::uint32_t size, alignment;
    };
    std::vector<std::pair<std::uint32_t, std::uint32_t>> blocks;
    for (const Row row : {Row{16 * 768, 128}, Row{1024, 128}, Row{100, 0}, Row{664, 0}, Row{72, 0}, Row{1, 128}}) {
        const std::uint32_t block = allocate(row.size, row.alignment);
        EXPECT_EQ(block % std::max(16u, row.alignment), 0u) << row.size;
        EXPECT_GE(block, heap_start);
        EXPECT_LE(block + row.size, heap_end);
        for (const auto& [other, other_size] : blocks)
            EXPECT_TRUE(block + row.size <= other || other + other_size <= block) << row.size << " overlaps";
        blocks.emplace_back(block, row.size);
    }
    for (const auto& [block, size] : blocks) {
        set_args({block});
        call(ad::release_block);
    }
    // Everything went back: nearly the whole heap is one block again.
    EXPECT_NE(allocate(heap_end - heap_start - 0x400, 0), 0u);
}

TEST_F(AudioCallbacks, AHeapThatCannotServeStopsWithTheSize) {
    EXPECT_EXIT(
        {
            vantor::testing::send_stdout_to_stderr();
            allocate(0x100000, 128);
        },
        ::testing::ExitedWithCode(1), "the audio allocation callback: the game heap has no block of the size 0x00100000");
}

TEST_F(AudioCallbacks, PhysicalAddressesGetTheirCachedAndUncachedForms) {
    struct Row {
        std::uint32_t in, out;
    };
    for (const Row row : {Row{0x00001000, 0x80001000}, Row{0x003FFFF8, 0x803FFFF8}, Row{0x10000000, 0xB0000000},
                          Row{0x1FC00000, 0xBFC00000}, Row{0x80001000, 0x80001000}, Row{0xB0000400, 0xB0000400},
                          Row{0x05000000, 0x05000000}}) {
        set_args({row.in});
        call(ad::map_address);
        EXPECT_EQ(v0(), row.out) << std::hex << row.in;
    }
}

TEST_F(AudioCallbacks, TableWordsThatNameNoRoutineGetTheDriversOwn) {
    for (std::uint32_t k = 0; k < 8; ++k) write_u32(AudioDriver::callbacks + 4 * k, 0x80990000u + 0x10 * k);
    vantor::bind_function_address(0x80990030u, bound_stand_in);  // slot 3 names a routine
    testing::internal::CaptureStdout();
    ad::bind_missing_callbacks(rdram);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 7) << printed;
    EXPECT_NE(printed.find("[aesk] audio callback slot 5 names 0x80990050, where no routine lies"), std::string::npos)
        << printed;
    EXPECT_EQ(printed.find("slot 3"), std::string::npos) << printed;
    // Slot 5 now maps, slot 3 is still the game's.
    set_args({0x00002000});
    call(vantor::get_function(0x80990050u));
    EXPECT_EQ(v0(), 0x80002000u);
    call(vantor::get_function(0x80990030u));
    EXPECT_EQ(v0(), 77u);
    // A second start binds nothing more.
    testing::internal::CaptureStdout();
    ad::bind_missing_callbacks(rdram);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST_F(AudioCallbacks, ASlotNamingZeroOrAnotherSlotsWordIsRefusedWithOneLine) {
    struct Case {
        const char* what;
        std::uint32_t slot, word;  // the one slot whose word is bad
        const char* line;
    };
    const Case cases[] = {
        {"two slots name one word", 6, 0x80970020u,
         "[aesk] audio callback slot 6 names 0x80970020, where slot 2's routine is bound: the slot is refused\n"},
        {"a slot names address 0", 4, 0,
         "[aesk] audio callback slot 4 names 0x00000000, where no routine may be bound: the slot is refused\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        vantor::reset_section_tables();
        // Every other slot names a routine of the game's; in the first case
        // slot 2 names the same unbound word as the bad slot.
        for (std::uint32_t k = 0; k < 8; ++k) {
            const std::uint32_t game_routine = 0x80980000u + 0x10 * k;
            const bool shares = c.word != 0 && k == 2;
            write_u32(AudioDriver::callbacks + 4 * k, k == c.slot || shares ? c.word : game_routine);
            if (k != c.slot && !shares) vantor::bind_function_address(game_routine, bound_stand_in);
        }
        testing::internal::CaptureStdout();
        ad::bind_missing_callbacks(rdram);
        const std::string printed = testing::internal::GetCapturedStdout();
        const std::string bound_line =
            c.word == 0 ? "" : "[aesk] audio callback slot 2 names 0x80970020, where no routine lies: the driver's own is bound there\n";
        EXPECT_EQ(printed, bound_line + c.line);
        if (c.word == 0) {
            EXPECT_FALSE(vantor::function_bound(0)) << "a routine was bound at address 0";
        } else {
            // The word keeps the first slot's routine: slot 2 registers.
            EXPECT_EQ(vantor::get_function(c.word), ad::register_frame_function);
        }
        // A second start refuses the slot again, and binds nothing.
        testing::internal::CaptureStdout();
        ad::bind_missing_callbacks(rdram);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.line);
    }
}

std::atomic<int> frame_calls{0};
void counting_frame(std::uint8_t*, RegisterContext*) { ++frame_calls; }

class AudioFrameThread : public veskor::testing::GameThreadTest {};

// Slot 2 runs the registered routine again and again on a thread of the
// driver's own; slot 3 stops the calls.
TEST_F(AudioFrameThread, TheRegisteredRoutineRunsUntilItIsUnregistered) {
    constexpr std::uint32_t routine = 0x80720000u;
    vantor::bind_function_address(routine, counting_frame);
    heap_test::use_game_side_queues();
    veskor::launch_timer_thread(rdram);
    frame_calls = 0;
    int seen_after_stop = -1;
    start(make(1, 10, [&] {
        set_args({0, 0, heap_start, heap_end});
        call(func_80002550);
        set_args({routine});
        call(ad::register_frame_function);
        // Let the frame thread run until it has called the routine a few times.
        while (frame_calls < 3) call(yield_to_peers_vantor);
        set_args({routine});
        call(ad::unregister_frame_function);
        seen_after_stop = frame_calls;
        finish();
    }));
    ASSERT_TRUE(wait_finished(std::chrono::seconds(20)));
    EXPECT_GE(seen_after_stop, 3);
}

}  // namespace
