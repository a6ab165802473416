// The audio task runner's bookkeeping and waits on a clock the tests move,
// over records in a real RDRAM window and the runtime's DMEM.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <semaphore>
#include <thread>
#include <vector>

#include "aesk_testing/own_process.h"
#include "aesk_testing/temp_folder.h"
#include "port/audio_tasks.h"
#include "records/audio.h"
#include "vantor/rsp.h"
#include "aesk_testing/vantor/rdram_fixture.h"
#include "veskor/threads.h"

namespace {

using tollan64::AudioTaskRunner;
using translated::records::AudioVoiceRecord;

constexpr std::int64_t ms = 1'000'000;
constexpr std::uint32_t records_address = 0x80200000;

// Moves only when told; a wait either lets the test act (a task arriving
// meanwhile) and then moves 1 ms, or moves by the whole time-out.
class FakeClock final : public tollan64::AudioClock {
public:
    std::int64_t now = 1000 * ms;
    int waits = 0;
    std::int64_t waited = 0;
    std::function<void()> meanwhile;
    int time_outs_first = 0;  // waits that run out before `meanwhile` acts

    std::int64_t now_ns() override { return now; }
    void wait(std::condition_variable&, std::unique_lock<std::mutex>& lock, std::int64_t timeout_ms) override {
        ++waits;
        if (meanwhile && time_outs_first-- <= 0) {
            auto act = std::move(meanwhile);
            meanwhile = nullptr;
            lock.unlock();
            act();
            lock.lock();
            now += ms;
            waited += ms;
        } else {
            now += timeout_ms * ms;
            waited += timeout_ms * ms;
        }
    }
};

int microcode_runs = 0;
std::uint32_t counting_microcode(std::uint8_t*, std::uint32_t) {
    ++microcode_runs;
    return 7;
}

void set_dmem_task(std::uint32_t data_address, std::uint32_t record_count) {
    std::memcpy(vantor::rsp_dmem() + 0xFF0, &data_address, 4);
    std::memcpy(vantor::rsp_dmem() + 0xFF4, &record_count, 4);
}

class AudioTasks : public vantor::testing::RdramTest {
protected:
    void SetUp() override {
        RdramTest::SetUp();
        microcode_runs = 0;
    }

    // Record i with n entries naming `buffer` as its output.
    void write_record(std::uint32_t i, std::uint32_t n, std::uint32_t buffer) {
        const std::uint32_t record = records_address + AudioVoiceRecord::size * i;
        write_u16(record + AudioVoiceRecord::entry_count, static_cast<std::uint16_t>(n));
        if (n >= 1 && n <= 32) write_u32(record + AudioVoiceRecord::output_buffer(n), buffer);
    }

    const void* host(std::uint32_t address) const { return rdram + (address - 0x80000000u); }

    void run_task(std::uint32_t data_address, std::uint32_t record_count) {
        set_dmem_task(data_address, record_count);
        EXPECT_EQ(runner.run_audio_task(rdram, 0x1234), 7u);
    }

    FakeClock clock;
    aesk_testing::TempFolder folder{"audio-tasks"};
    AudioTaskRunner runner{clock, counting_microcode, folder / "dump.raw"};
};

constexpr std::uint32_t buffer_a = 0x80300000;
constexpr std::uint32_t buffer_b = 0x80301000;

TEST_F(AudioTasks, DoNotWaitBeforeAnyTaskNorForABufferSeenTheFirstTime) {
    runner.wait_for_audio_buffer(host(buffer_a));
    write_record(0, 1, buffer_b);
    run_task(records_address, 1);
    clock.now += 20 * ms;
    // No queue time was kept before the first task, so this is a first time too.
    runner.wait_for_audio_buffer(host(buffer_a));
    EXPECT_EQ(clock.waits, 0);
    EXPECT_EQ(runner.late_buffer_waits.load(), 0u);
}

TEST_F(AudioTasks, WaitForAStaleBufferUntilItsTaskProducesIt) {
    write_record(0, 1, buffer_b);
    run_task(records_address, 1);
    runner.wait_for_audio_buffer(host(buffer_a));
    clock.now += 20 * ms;
    write_record(0, 1, buffer_a);
    clock.meanwhile = [&] { run_task(records_address, 1); };
    runner.wait_for_audio_buffer(host(buffer_a));
    EXPECT_EQ(clock.waits, 1);
    EXPECT_LT(clock.waited, 6 * ms);
    EXPECT_EQ(runner.late_buffer_waits.load(), 1u);
    EXPECT_EQ(runner.late_buffer_timeouts.load(), 0u);
}

TEST_F(AudioTasks, GiveUpOnABufferAfterOneTimeoutUntilATaskProducesIt) {
    write_record(0, 1, buffer_b);
    run_task(records_address, 1);
    runner.wait_for_audio_buffer(host(buffer_a));
    clock.now += 20 * ms;
    runner.wait_for_audio_buffer(host(buffer_a));
    EXPECT_EQ(clock.waited, 6 * ms);
    EXPECT_EQ(runner.late_buffer_waits.load(), 1u);
    EXPECT_EQ(runner.late_buffer_timeouts.load(), 1u);

    runner.wait_for_audio_buffer(host(buffer_a));
    EXPECT_EQ(clock.waits, 1) << "a given-up buffer was waited for";

    write_record(0, 1, buffer_a);
    clock.now += ms;
    run_task(records_address, 1);
    runner.wait_for_audio_buffer(host(buffer_a));  // fresh: produced since last queued
    EXPECT_EQ(clock.waits, 1);
    clock.now += 20 * ms;
    runner.wait_for_audio_buffer(host(buffer_a));  // stale again
    EXPECT_EQ(clock.waits, 2);
    EXPECT_EQ(runner.late_buffer_waits.load(), 2u);
}

TEST_F(AudioTasks, DoNotWaitForBuffersQueuedLongAgoOrWhileNoTaskRuns) {
    write_record(0, 1, buffer_b);
    run_task(records_address, 1);
    runner.wait_for_audio_buffer(host(buffer_a));
    clock.now += 600 * ms;
    run_task(records_address, 1);
    runner.wait_for_audio_buffer(host(buffer_a));  // queued more than 500 ms ago
    clock.now += 50 * ms;
    runner.wait_for_audio_buffer(host(buffer_a));  // no task in the last 50 ms
    EXPECT_EQ(clock.waits, 0);
    EXPECT_EQ(runner.late_buffer_waits.load(), 0u);
}

// A microcode that writes its output buffer in two halves and lets the
// test act in between, as a task caught in the middle by the audio
// interface's clock.
constexpr std::uint32_t torn_buffer = 0x80300000, torn_bytes = 768;
std::uint8_t* torn_rdram = nullptr;
std::binary_semaphore half_written{0}, finish_writing{0};
void fill(std::uint32_t from, std::uint32_t to, std::uint8_t value) {
    std::memset(torn_rdram + (torn_buffer - 0x80000000u) + from, value, to - from);
}
std::uint32_t halting_microcode(std::uint8_t*, std::uint32_t) {
    fill(0, torn_bytes / 2, 0x22);
    half_written.release();
    finish_writing.acquire();
    fill(torn_bytes / 2, torn_bytes, 0x22);
    return 7;
}

// The output reads a buffer that a task is writing only once the task
// ended, whatever made its short wait for a stale buffer not apply.
TEST_F(AudioTasks, ABufferBeingWrittenIsReadOnlyWhole) {
    enum Why { after_a_stall, given_up, task_slower_than_the_wait };
    for (const Why why : {after_a_stall, given_up, task_slower_than_the_wait}) {
        SCOPED_TRACE(why);
        AudioTaskRunner halting{clock, halting_microcode, folder / "dump.raw"};
        torn_rdram = rdram;
        fill(0, torn_bytes, 0x11);
        write_record(0, 1, torn_buffer);
        set_dmem_task(records_address, 1);
        finish_writing.release();  // the first run goes through
        halting.run_audio_task(rdram, 0);
        half_written.acquire();
        fill(0, torn_bytes, 0x11);
        halting.wait_for_audio_buffer(host(torn_buffer));  // played once: queued
        clock.now += 20 * ms;
        if (why == after_a_stall) clock.now += 40 * ms;  // no task ended for 60 ms
        if (why == given_up) halting.wait_for_audio_buffer(host(torn_buffer));  // times out
        ASSERT_EQ(halting.late_buffer_timeouts.load(), why == given_up ? 1u : 0u);
        clock.time_outs_first = why == task_slower_than_the_wait ? 1 : 0;

        std::thread task([&] { halting.run_audio_task(rdram, 0); });
        half_written.acquire();
        bool finished = false;
        clock.meanwhile = [&] {
            finish_writing.release();
            task.join();
            finished = true;
        };
        halting.wait_for_audio_buffer(host(torn_buffer));
        std::vector<std::uint8_t> read(torn_bytes);
        std::memcpy(read.data(), host(torn_buffer), torn_bytes);
        if (!finished) clock.meanwhile();
        clock.meanwhile = nullptr;
        EXPECT_EQ(std::count(read.begin(), read.end(), 0x22), torn_bytes) << "read half-written";
    }
}

TEST_F(AudioTasks, RecordCountsOutOfRangeRunTheMicrocodeAndMarkNothing) {
    for (std::uint32_t i = 0; i < 9; ++i) write_record(i, 1, buffer_a + 0x100 * i);
    for (const std::uint32_t count : {0u, 9u}) {
        run_task(records_address, count);
        for (std::uint32_t i = 0; i < 9; ++i) EXPECT_EQ(runner.produced_at(buffer_a + 0x100 * i), -1) << count;
    }
    EXPECT_EQ(microcode_runs, 2);
    EXPECT_EQ(runner.audio_task_count.load(), 2u);
    // The task still counts as the latest: a stale buffer is waited for.
    runner.wait_for_audio_buffer(host(buffer_b));
    clock.now += 20 * ms;
    runner.wait_for_audio_buffer(host(buffer_b));
    EXPECT_EQ(clock.waits, 1);
}

TEST_F(AudioTasks, AnEntryCountOutOfRangeLeavesOnlyItsOwnRecordUntracked) {
    for (const std::uint32_t bad : {0u, 33u}) {
        write_record(0, 3, buffer_a);
        write_record(1, bad, buffer_b);
        write_record(2, 32, buffer_b + 0x100);
        write_u32(records_address + AudioVoiceRecord::size + AudioVoiceRecord::output_buffer(1), buffer_b);
        clock.now += ms;
        run_task(records_address, 3);
        EXPECT_EQ(runner.produced_at(buffer_a), clock.now) << bad;
        EXPECT_EQ(runner.produced_at(buffer_b), -1) << bad;
        EXPECT_EQ(runner.produced_at(buffer_b + 0x100), clock.now) << bad;
    }
}

// A bad task names records past RDRAM or an address of no segment: records
// are read at the physical address and only when they lie in RDRAM.
TEST_F(AudioTasks, ReadOnlyRecordsThatLieInRdram) {
    write_record(0, 1, buffer_a);
    run_task(records_address & 0x00FFFFFFu, 1);  // the same records through a physical address
    EXPECT_EQ(runner.produced_at(buffer_a), clock.now);
    const std::uint32_t last_record = 0x80000000u + static_cast<std::uint32_t>(vantor::rdram_usable_size) - 2576;
    write_u16(last_record, 1);
    write_u32(last_record + AudioVoiceRecord::output_buffer(1), buffer_b);
    clock.now += ms;
    run_task(last_record, 8);  // the first record fits, the other seven pass the end
    EXPECT_EQ(runner.produced_at(buffer_b), clock.now);
    run_task(0xFFFFFFFFu, 8);
    run_task(0x7FFFFFF0u, 2);
    EXPECT_EQ(microcode_runs, 4);
}

// The switch is read once per process: a process of its own.
TEST_F(AudioTasks, DumpEachTasksRecordsInTheConsolesByteOrder) {
    AESK_ALONE_WITH("AESK_AUDIO_TASK_DUMP", "");
    std::vector<std::uint8_t> records(2 * AudioVoiceRecord::size);
    for (std::size_t k = 0; k < records.size(); ++k) records[k] = static_cast<std::uint8_t>(k * 7 + 3);
    write_bytes(records_address, records);
    {
        AudioTaskRunner dumping(clock, counting_microcode, folder / "tasks.raw");
        set_dmem_task(records_address, 2);
        dumping.run_audio_task(rdram, 0);
        set_dmem_task(records_address, 9);  // no entry for a bad count
        dumping.run_audio_task(rdram, 0);
    }
    std::ifstream in(folder / "tasks.raw", std::ios::binary);
    std::vector<std::uint8_t> dump((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(dump.size(), 8 + records.size());
    const std::uint8_t header[8] = {0x00, 0x00, 0x20, 0x80, 2, 0, 0, 0};
    EXPECT_TRUE(std::equal(header, header + 8, dump.begin()));
    EXPECT_TRUE(std::equal(records.begin(), records.end(), dump.begin() + 8));
}

TEST(RspTaskDispatch, GivesTheAudioRoutineForAudioTasksAndNamesTheRest) {
    for (const std::uint32_t type : {1u, 2u, 3u, 4u}) {
        OSTask task{};
        task.type = type;
        testing::internal::CaptureStderr();
        veskor::RspUcodeFunction* routine = tollan64::get_rsp_microcode(&task);
        const std::string printed = testing::internal::GetCapturedStderr();
        if (type == 2) {
            EXPECT_EQ(routine, &tollan64::run_audio_task);
            EXPECT_EQ(printed, "");
        } else {
            EXPECT_EQ(routine, nullptr);
            EXPECT_EQ(printed, "[aesk] unknown RSP task type: " + std::to_string(type) + "\n");
        }
    }
}

TEST(GameThreadNames, CarryTheIdWithItsSignAndThePriority) {
    std::uint8_t record[0x40];
    std::memset(record, 0xA5, sizeof(record));
    const std::int32_t id = -5, priority = 10;
    std::memcpy(record + veskor::os_thread::id_offset, &id, 4);
    std::memcpy(record + veskor::os_thread::priority_offset, &priority, 4);
    std::string name;
    tollan64::get_game_thread_name(name, reinterpret_cast<const OSThread*>(record));
    EXPECT_EQ(name, "[Game] -5 pri 10");
}

}  // namespace
