#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "aesk_testing/translated/stand_ins.h"
#include "aesk_testing/veskor/game_thread_fixture.h"
#include "boot/boot.h"
#include "halden/sections.h"
#include "aesk_testing/vantor/rdram_fixture.h"
#include "veskor/threads.h"
#include "veskor/vi.h"

namespace {

using namespace translated::records;

constexpr std::uint32_t area = 0x80400000u;

using ClearMemTest = vantor::testing::RdramTest;

// Lengths round up to the next multiple of 16: 17 clears 32 bytes and 0x21 clears 48, while 0
// clears none. The 0xAA fill is renewed for each case, so a byte cleared too far shows up.
TEST_F(ClearMemTest, ClearsWholeSixteenByteStepsAndNothingBeyond) {
    struct Case {
        std::uint32_t length, cleared;
    };
    for (const Case& c : {Case{0, 0}, Case{1, 16}, Case{15, 16}, Case{16, 16}, Case{17, 32}, Case{0x21, 48}}) {
        SCOPED_TRACE(c.length);
        write_bytes(area, std::vector<std::uint8_t>(64, 0xAA));
        set_args({area, c.length});
        call(clear_mem);
        const std::vector<std::uint8_t> bytes = read_bytes(area, 64);
        for (std::uint32_t i = 0; i < 64; ++i) EXPECT_EQ(bytes[i], i < c.cleared ? 0 : 0xAA) << "byte " << i;
    }
}

// 17 bytes round up to 32, so the range would run from 0x9FFFFFF0 to 0xA0000010, across the end of
// KSEG0. EXPECT_EXIT runs the call in a child process and matches the text against its stderr.
TEST_F(ClearMemTest, ARangeLeavingRdramStopsWithItsPlace) {
    EXPECT_EXIT(
        {
            vantor::testing::send_stdout_to_stderr();
            set_args({0x9FFFFFF0u, 17});
            call(clear_mem);
        },
        ::testing::ExitedWithCode(1), "clear_mem: record outside RDRAM at 0x9FFFFFF0");
}

TEST_F(ClearMemTest, SmallAnswers) {
    call(func_80001440);
    EXPECT_EQ(ctx.r[mips::v0], mips::addr(BootConfig::address));
    call(func_80001E60);
    EXPECT_EQ(ctx.r[mips::v0], 0);
    call(func_80003AB0);
    EXPECT_EQ(v0(), 1u);
    EXPECT_EQ(read_u32(step_done), 1u);
}

// ---- entry, boot and the idle thread, on real game threads ----------------------

constexpr std::uint32_t idle_record = idle_thread_record;
constexpr std::uint32_t main_record = main_thread_record;

struct Seen {
    std::uint32_t sp = 0;
    std::int32_t own_priority = -1;
    std::int32_t idle_priority = -1;
    std::uint32_t vi_flags = 0;
};

class BootTest : public veskor::testing::GameThreadTest {
protected:
    void SetUp() override {
        GameThreadTest::SetUp();
        active = this;
        seen = {};
    }

    // Stands in for the next thread of the chain: notes what it finds and
    // ends the scenario.
    static void next_thread(std::uint8_t* rdram, RegisterContext* ctx) {
        seen.sp = static_cast<std::uint32_t>(ctx->r[mips::sp]);
        seen.own_priority = veskor::os_thread::priority(rdram, veskor::current_thread_record());
        seen.idle_priority = veskor::os_thread::priority(rdram, static_cast<std::int32_t>(idle_record));
        seen.vi_flags = veskor::pending_vi_state().state_flags;
        // Comes last, since it releases the wait in enter() and the test then reads seen.
        active->finish();
    }

    // Runs the entry on this host thread, as the Game Start Thread does.
    void enter() {
        // Zeroed so that the check after the call shows the entry set the stack pointer itself.
        ctx.r[mips::sp] = 0;
        call(vantor_entrypoint);
        EXPECT_EQ(ctx.r[mips::sp], mips::addr(initial_stack)) << "the entry's stack after boot returned";
        ASSERT_TRUE(wait_finished());
    }

    static inline BootTest* active = nullptr;
    static inline Seen seen;
};

TEST_F(BootTest, EntryClearsTheZeroDataAndStartsTheIdleThread) {
    translated::testing::bind_in_place_of_landed(idle_thread_entry, next_thread, "the boot is tested up to the idle thread it starts");
    // The markers go into the first and last words of the zero data and into words outside it, so
    // clearing too little and clearing too much both fail.
    write_u32(zero_data, 0x11111111u);
    write_u8(reset_pending, 1);                 // the reset-pending byte
    write_u32(0x80145D8Cu, 0x22222222u);      // last zero-data word
    write_u32(heap_start, 0x33333333u);      // the heap's first word is not data
    write_u32(0x800FEDECu, 0x44444444u);
    enter();
    EXPECT_EQ(read_u32(zero_data), 0u);
    EXPECT_EQ(read_u8(reset_pending), 0u);
    EXPECT_EQ(read_u32(0x80145D8Cu), 0u);
    EXPECT_EQ(read_u32(heap_start), 0x33333333u);
    EXPECT_EQ(read_u32(0x800FEDECu), 0x44444444u);
    EXPECT_EQ(seen.own_priority, 10);
    EXPECT_EQ(seen.sp, idle_thread_stack - 16) << "a thread starts 16 bytes below its stack top";
    EXPECT_EQ(veskor::os_thread::id(rdram, static_cast<std::int32_t>(idle_record)), 0);
}

TEST_F(BootTest, IdleThreadBlacksTheScreenStartsMainAndDropsToZero) {
    vantor::bind_function_address(idle_thread_entry, idle_thread);
    translated::testing::bind_in_place_of_landed(main_thread_entry, next_thread, "the idle thread is tested up to the main thread it starts");
    enter();
    EXPECT_EQ(seen.own_priority, 9);
    // Main has priority 9 and the idle thread starts at 10, so main gets the processor after the
    // idle thread has lowered itself.
    EXPECT_EQ(seen.idle_priority, 0) << "main runs only once the idle thread has dropped";
    EXPECT_EQ(seen.sp, 0x80107FA0u - 16) << "the main thread's stack top, less 16";
    EXPECT_NE(seen.vi_flags & veskor::vi_state_black, 0u);
    EXPECT_EQ(veskor::os_thread::id(rdram, static_cast<std::int32_t>(main_record)), 0);
}

}  // namespace
