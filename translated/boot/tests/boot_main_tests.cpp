#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <vector>

#include "video/video.h"
#include "video/tests/video_service_fixture.h"
#include "aesk_testing/translated/stand_ins.h"
#include "boot/boot.h"
#include "records/frame_cycle.h"
#include "records/textures.h"
#include "memory_plan/memory_plan.h"
#include "system/system_jobs.h"
#include "veskor/threads.h"

using namespace translated::records;

namespace {

constexpr std::uint32_t rec = BootConfig::address;
constexpr std::uint32_t main_record = main_thread_record;
constexpr std::uint32_t game_main = 0x80100F00u;

std::vector<std::uint32_t> jobs_entered;
moodycamel::LightweightSemaphore job_reached;

// The argument is stored before the signal, so a host woken by the semaphore finds it in
// jobs_entered.
void game_job(std::uint8_t*, RegisterContext* ctx) {
    jobs_entered.push_back(static_cast<std::uint32_t>(ctx->r[mips::a0]));
    job_reached.signal();
}

class MainThreadTest : public video_test::VideoServiceTest {
protected:
    void SetUp() override {
        VideoServiceTest::SetUp();
        jobs_entered.clear();
        translated::testing::bind_in_place_of_landed(game_job_entry, game_job, "the main thread's start-up is tested up to the game job it starts");
        write_record(16);
    }

    // Zeroes all 0x48 bytes first, so a field not written here is 0 and edits made before the call
    // are lost. The sizes 0x1001, 0x2002 and 0x3003 are not multiples of 16, which makes the
    // rounding visible: the tests expect 0x1010, 0x2010 and 0x3010.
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
        write_u16(rec + 0x3C, 24);  // texture slots
        write_u16(rec + 0x3E, 20);  // image records
        write_u16(rec + 0x40, 8);
        write_u16(rec + 0x42, 6);
        write_u32(rec + 0x44, 0x0000001C);
    }

    // The main thread runs from its start through the graphics set-up, and
    // on to the game job when one is expected. A parked thread keeps the
    // processor, so the scenario ends by stopping every game thread; the main
    // thread has nothing left to block on after the graphics set-up, whose
    // last step is the graphics task's yield buffer.
    void run_main(bool job_expected) {
        start_services();
        // The end of the graphics set-up is read from this word turning non-zero, so a value left
        // in it would end the wait too early.
        write_u32(gfx_task + TaskRecord::yield_data, 0);
        // The idle thread starts the main thread, with the VI manager the
        // graphics set-up waits on, and stays as the thread that runs when
        // nothing else can.
        veskor::make_thread(rdram, static_cast<std::int32_t>(idle_thread_record), 0, idle_thread_entry, 0,
                            idle_thread_stack, 10);
        if (job_expected) {
            start(static_cast<std::int32_t>(idle_thread_record));
            // The timeout is in microseconds, ten seconds in all. A failed ASSERT leaves run_main
            // but not the calling test, whose own checks still run.
            ASSERT_TRUE(job_reached.wait(10'000'000));
        } else {
            // The game threads write the task record while they run: it is
            // read on the game side, between their steps.
            ASSERT_TRUE(start_and_watch(static_cast<std::int32_t>(idle_thread_record),
                                        [&] { return read_u32(gfx_task + TaskRecord::yield_data) != 0; }));
        }
        ASSERT_TRUE(veskor::stop_game_threads(std::chrono::seconds(10)));
        ASSERT_NE(read_u32(gfx_task + TaskRecord::yield_data), 0u) << "the set-up ran to its end";
    }

    std::uint32_t state(std::uint32_t field) const { return read_u32(RenderState::at(field)); }

    // Follows the next links from the list head to a 0 link. An empty list gives 0, and two jobs
    // with the same entry count twice.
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
    // Framebuffer 0 lies above framebuffer 1, and their distance is the size of one: 320 * 240 * 2
    // = 153600 bytes at 16 bits, 307200 at 32. The subtraction is unsigned, so the reverse order
    // would give a huge number and fail.
    const std::uint32_t fb0 = read_u32(MemoryPlanTable::framebuffer0), fb1 = read_u32(MemoryPlanTable::framebuffer1);
    EXPECT_EQ(fb0 - fb1, 320u * 240u * GetParam().bytes_per_pixel) << "framebuffer size of the plan";
    EXPECT_EQ(read_u16(RenderState::at(RenderState::bits_per_pixel)), GetParam().passed);
}

// A record of 24 bits is passed on as 32 and takes 4 bytes per pixel.
INSTANTIATE_TEST_SUITE_P(Record, BitsPerPixel,
                         ::testing::Values(BitsCase{16, 16, 2}, BitsCase{24, 32, 4}, BitsCase{32, 32, 4}));

TEST_F(MainThreadTest, GraphicsSetUpGetsTheRecordAndThePlan) {
    run_main(true);
    namespace plan = translated::memory_plan;
    EXPECT_EQ(read_u32(boot_config_pointer), rec);
    // The screen, the plan's buffers and the options as the set-up took them.
    EXPECT_EQ(state(RenderState::width), 320u);
    EXPECT_EQ(state(RenderState::height), 240u);
    EXPECT_EQ(state(RenderState::full_frame_height), 240u + 8 + 6);
    EXPECT_EQ(read_u16(RenderState::at(RenderState::bits_per_pixel)), 16u);
    EXPECT_EQ(state(RenderState::depth_image), read_u32(MemoryPlanTable::depth_buffer));
    const std::uint32_t pool = read_u32(MemoryPlanTable::buffer_c);
    EXPECT_EQ(read_u32(free_blocks), pool) << "the pool of 0x1010 bytes threaded";
    // 0x1010 is 4112 bytes, room for 15 whole blocks of 264. The last starts at 14 * 264 = 3696; a
    // sixteenth would end at 4224, past the pool.
    EXPECT_EQ(read_u32(pool + 14 * 264), 0u) << "15 blocks, the last one ending the list";
    EXPECT_EQ(state(RenderState::matrix_areas), read_u32(MemoryPlanTable::buffer_a));
    EXPECT_EQ(state(RenderState::matrix_areas + 4), read_u32(MemoryPlanTable::buffer_a + 4));
    EXPECT_EQ(state(RenderState::texture_memory), read_u32(MemoryPlanTable::buffer_d));
    EXPECT_EQ(state(RenderState::texture_memory_end), read_u32(MemoryPlanTable::buffer_d) + 0x3010);
    EXPECT_EQ(read_u32(gfx_task + TaskRecord::output_buffer), read_u32(MemoryPlanTable::buffer_e));
    EXPECT_EQ(read_u32(gfx_task + TaskRecord::output_buffer_end), read_u32(MemoryPlanTable::buffer_e) + 0x2010 - 16);
    EXPECT_EQ(read_u8(RenderState::at(RenderState::mode_variant_on)), 1u) << "flag bit 2";
    EXPECT_EQ(read_u8(RenderState::at(RenderState::dither_filter_on)), 1u) << "flag bit 3";
    EXPECT_EQ(read_u8(RenderState::at(RenderState::divot_on)), 1u) << "flag bit 4";
    EXPECT_EQ(read_u8(RenderState::at(RenderState::gamma_on)), 0u);
    EXPECT_EQ(read_u16(RenderState::at(RenderState::texture_slot_count)), 24u);
    EXPECT_EQ(read_u16(texture_image_count), 20u);
    EXPECT_NE(read_u32(MemoryPlanTable::depth_buffer), 0u) << "bit 0x200 clear: a depth buffer is planned";
    EXPECT_EQ(read_u32(step_done), 1u);
    EXPECT_EQ(veskor::os_thread::priority(rdram, static_cast<std::int32_t>(0x800FF990u)), 127) << "reset watcher";
    // In libultra's queue layout, offset 0x10 is the capacity and 0x14 the pointer to the message
    // buffer.
    EXPECT_EQ(read_u32(main_queue + 0x10), 1u) << "the main queue holds one message";
    EXPECT_EQ(read_u32(main_queue + 0x14), main_queue_buffer);
}

TEST_F(MainThreadTest, TheGameJobStartsWithItsRecord) {
    run_main(true);
    EXPECT_EQ(jobs_with_entry(game_job_entry), 1u);
    ASSERT_EQ(jobs_entered.size(), 1u);
    const std::uint32_t job = jobs_entered[0];
    EXPECT_EQ(read_u32(job + GameJob::entry), game_job_entry);
    // Priority 10, capacity 8 and stack 0x2000 are also what boot_job_tests.cpp passes when it
    // makes this job itself, so the two files must change together.
    EXPECT_EQ(read_u8(job + GameJob::priority), 10u);
    EXPECT_EQ(read_u16(job + GameJob::capacity), 8u);
    EXPECT_EQ(read_u32(job + GameJob::stack_size), 0x2000u);
}

TEST_F(MainThreadTest, NoMainRoutineMeansNoGameJob) {
    write_u32(rec + 0x04, 0);
    // With no job to signal the semaphore, the run has to end on the yield data instead.
    run_main(false);
    EXPECT_EQ(jobs_with_entry(game_job_entry), 0u);
    EXPECT_TRUE(jobs_entered.empty());
}

TEST_F(MainThreadTest, ARecordWithoutDisplayValuesPassesZeros) {
    write_u32(rec + 0x00, 1);
    write_u32(rec + 0x44, 0x200);  // and no depth buffer
    run_main(true);
    EXPECT_EQ(state(RenderState::width), 0u);
    EXPECT_EQ(state(RenderState::height), 0u);
    // The record still holds the extra heights 8 and 6, yet the full frame height is 0 as well.
    EXPECT_EQ(state(RenderState::full_frame_height), 0u);
    EXPECT_EQ(read_u16(RenderState::at(RenderState::bits_per_pixel)), 0u);
    EXPECT_EQ(state(RenderState::depth_image), 0u) << "flag 0x200";
    namespace plan = translated::memory_plan;
    // 0x80800000 is the end of 8 MB of RDRAM.
    EXPECT_EQ(read_u32(MemoryPlanTable::depth_buffer), 0x80800000u) << "no depth buffer: it sits at the top, size 0";
}

}  // namespace
