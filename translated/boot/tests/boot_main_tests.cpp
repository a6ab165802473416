#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <vector>

#include "system/tests/system_cart_support.h"
#include "boot/boot.h"
#include "memory_plan/memory_plan.h"
#include "system/system_jobs.h"
#include "veskor/threads.h"

using namespace translated::records;

namespace {

constexpr std::uint32_t rec = BootConfig::address;
constexpr std::uint32_t main_record = main_thread_record;
constexpr std::uint32_t game_main = 0x80100F00u;

// What the stand-in of the graphics set-up received: a0..a3, then the
// fourteen words from sp+16.
std::vector<std::uint32_t> graphics_args;
std::vector<std::uint32_t> jobs_entered;
moodycamel::LightweightSemaphore graphics_reached, job_reached;

void graphics_setup(std::uint8_t* rdram, RegisterContext* ctx) {
    graphics_args.clear();
    for (int r = mips::a0; r <= mips::a3; ++r) graphics_args.push_back(static_cast<std::uint32_t>(ctx->r[r]));
    for (std::uint32_t i = 0; i < 14; ++i) graphics_args.push_back(mips::load_u32(rdram, ctx->r[mips::sp] + 16 + 4 * i));
    ctx->r[mips::v0] = 1;
    graphics_reached.signal();
}

void game_job(std::uint8_t*, RegisterContext* ctx) {
    jobs_entered.push_back(static_cast<std::uint32_t>(ctx->r[mips::a0]));
    job_reached.signal();
}

class MainThreadTest : public system_test::CartTest {
protected:
    void SetUp() override {
        CartTest::SetUp();
        graphics_args.clear();
        jobs_entered.clear();
        vantor::bind_function_address(first_graphics_setup_routine, graphics_setup);
        vantor::bind_function_address(game_job_entry, game_job);
        // What the runtime leaves before the entry: NTSC, 8 MiB.
        write_u32(tv_standard, 1);
        write_u32(memory_size_word, 0x00800000u);
        write_record(16);
    }

    void write_record(std::uint16_t bits) {
        write_bytes(rec, std::vector<std::uint8_t>(0x48, 0));
        write_u32(rec + 0x04, game_main);
        write_u16(rec + 0x12, 320);
        write_u16(rec + 0x14, 240);
        write_u16(rec + 0x16, bits);
        write_u8(rec + 0x18, 2);
        write_u8(rec + 0x19, 1);
        write_u32(rec + 0x2C, 4);
        write_u32(rec + 0x30, 0x1001);
        write_u32(rec + 0x34, 0x2002);
        write_u32(rec + 0x38, 0x3003);
        write_u16(rec + 0x3C, 0x1234);
        write_u16(rec + 0x3E, 0xFFFE);
        write_u16(rec + 0x40, 8);
        write_u16(rec + 0x42, 6);
        write_u32(rec + 0x44, 0x0000001C);
    }

    // The main thread runs from its start up to the graphics set-up, and on
    // to the game job when one is expected. A parked thread keeps the
    // processor, so the scenario ends by stopping every game thread; the main
    // thread has nothing left to block on after the graphics set-up.
    void run_main(bool job_expected) {
        veskor::make_thread(rdram, static_cast<std::int32_t>(main_record), 0, main_thread_entry, 0, main_thread_stack, 9);
        start(static_cast<std::int32_t>(main_record));
        ASSERT_TRUE(graphics_reached.wait(10'000'000));
        if (job_expected) {
            ASSERT_TRUE(job_reached.wait(10'000'000));
        }
        ASSERT_TRUE(veskor::stop_game_threads(std::chrono::seconds(10)));
    }

    std::uint32_t jobs_with_entry(std::uint32_t entry) const {
        std::uint32_t count = 0;
        for (std::uint32_t job = read_u32(job_list_head); job != 0;
             job = read_u32(job + GameJob::next)) {
            if (read_u32(job + GameJob::entry) == entry) ++count;
        }
        return count;
    }
};

struct BitsCase {
    std::uint16_t in_record;
    std::uint32_t passed;
    std::uint32_t bytes_per_pixel;
};

void PrintTo(const BitsCase& c, std::ostream* os) { *os << c.in_record << " bits"; }

class BitsPerPixel : public MainThreadTest, public ::testing::WithParamInterface<BitsCase> {};

TEST_P(BitsPerPixel, ReachPlanAndGraphicsSetUp) {
    write_record(GetParam().in_record);
    run_main(true);
    namespace plan = translated::memory_plan;
    const std::uint32_t fb0 = read_u32(MemoryPlanTable::framebuffer0), fb1 = read_u32(MemoryPlanTable::framebuffer1);
    EXPECT_EQ(fb0 - fb1, 320u * 240u * GetParam().bytes_per_pixel) << "framebuffer size of the plan";
    ASSERT_EQ(graphics_args.size(), 18u);
    EXPECT_EQ(graphics_args[4], GetParam().passed);
}

INSTANTIATE_TEST_SUITE_P(Record, BitsPerPixel,
                         ::testing::Values(BitsCase{16, 16, 2}, BitsCase{24, 32, 4}, BitsCase{32, 32, 4}));

TEST_F(MainThreadTest, GraphicsSetUpGetsTheRecordAndThePlan) {
    run_main(true);
    namespace plan = translated::memory_plan;
    EXPECT_EQ(read_u32(boot_config_pointer), rec);
    const std::vector<std::uint32_t> expected = {
        320, 240, 8, 6, 16, MemoryPlanTable::address,
        read_u32(MemoryPlanTable::depth_buffer), read_u32(MemoryPlanTable::buffer_c), 0x1010, MemoryPlanTable::buffer_a,
        read_u32(MemoryPlanTable::buffer_d), 0x3010, read_u32(MemoryPlanTable::buffer_e), 0x2010,
        0x1C, 2, 0x1234, 0xFFFE,
    };
    EXPECT_EQ(graphics_args, expected);
    EXPECT_NE(read_u32(MemoryPlanTable::depth_buffer), 0u) << "bit 0x200 clear: a depth buffer is planned";
    EXPECT_EQ(read_u32(step_done), 1u);
    EXPECT_EQ(veskor::os_thread::priority(rdram, static_cast<std::int32_t>(0x800FF990u)), 127) << "reset watcher";
    EXPECT_EQ(read_u32(main_queue + 0x10), 1u) << "the main queue holds one message";
    EXPECT_EQ(read_u32(main_queue + 0x14), main_queue_buffer);
}

TEST_F(MainThreadTest, TheGameJobStartsWithItsRecord) {
    run_main(true);
    EXPECT_EQ(jobs_with_entry(game_job_entry), 1u);
    ASSERT_EQ(jobs_entered.size(), 1u);
    const std::uint32_t job = jobs_entered[0];
    EXPECT_EQ(read_u32(job + GameJob::entry), game_job_entry);
    EXPECT_EQ(read_u8(job + GameJob::priority), 10u);
    EXPECT_EQ(read_u16(job + GameJob::capacity), 8u);
    EXPECT_EQ(read_u32(job + GameJob::stack_size), 0x2000u);
}

TEST_F(MainThreadTest, NoMainRoutineMeansNoGameJob) {
    write_u32(rec + 0x04, 0);
    run_main(false);
    ASSERT_EQ(graphics_args.size(), 18u) << "start-up still reaches the graphics set-up";
    EXPECT_EQ(jobs_with_entry(game_job_entry), 0u);
    EXPECT_TRUE(jobs_entered.empty());
}

TEST_F(MainThreadTest, ARecordWithoutDisplayValuesPassesZeros) {
    write_u32(rec + 0x00, 1);
    write_u32(rec + 0x44, 0x200);  // and no depth buffer
    run_main(true);
    ASSERT_EQ(graphics_args.size(), 18u);
    EXPECT_EQ(std::vector<std::uint32_t>(graphics_args.begin(), graphics_args.begin() + 5),
              (std::vector<std::uint32_t>{0, 0, 0, 0, 0}));
    namespace plan = translated::memory_plan;
    EXPECT_EQ(read_u32(MemoryPlanTable::depth_buffer), 0x80800000u) << "no depth buffer: it sits at the top, size 0";
}

}  // namespace
