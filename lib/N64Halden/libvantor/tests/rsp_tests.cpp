#include <gtest/gtest.h>

#include <cstring>

#include "aesk_testing/veskor/game_thread_fixture.h"
#include "aesk_testing/veskor/service_fakes.h"
#include "halden/games.h"
#include "vantor/rsp.h"
#include "aesk_testing/vantor/rdram_fixture.h"
#include "veskor/events.h"

namespace {

// Shared by the tests: finish returns it, and 1 is the reason that counts as a normal end. A test
// that changes it must put 1 back.
std::uint32_t exit_reason = 1;
std::uint32_t seen_ucode = 0;
std::uint32_t finish(std::uint8_t*, std::uint32_t ucode) {
    seen_ucode = ucode;
    return exit_reason;
}
veskor::RspUcodeFunction* audio_only(const OSTask* task) {
    return task->type == 2 ? finish : nullptr;
}

class RspTasks : public vantor::testing::RdramTest {
protected:
    static constexpr std::uint32_t task_address = 0x80200000u;
    static constexpr std::uint32_t data_address = 0x80300008u;

    void SetUp() override {
        RdramTest::SetUp();
        vantor::store_microcode_lookup({audio_only});
        // The OR sets the low three bits, making the data address 0x8030000F. Only a runner that
        // clears them, along with the segment bits, finds the data at 0x00300008.
        write_words(task_address, {2, 0, 0, 0, 0x80001000u, 0x1000, data_address | 0x80000007u, 0x800});
        write_bytes(data_address, std::vector<std::uint8_t>{0xDE, 0xAD, 0xBE, 0xEF, 0x01, 0x02});
        // A known filling shows whether a run wrote to DMEM at all.
        std::memset(vantor::rsp_dmem(), 0x55, vantor::dmem_size);
    }
    const OSTask* task() { return reinterpret_cast<const OSTask*>(mips::host_address(rdram, mips::addr(task_address))); }
};

TEST_F(RspTasks, RunLoadsTheTaskAndItsDataIntoDmem) {
    EXPECT_TRUE(vantor::run_rsp_task(rdram, task()));
    EXPECT_EQ(seen_ucode, 0x80001000u);
    std::uint32_t first_word;
    // The 0x40-byte task record takes the end of the 0x1000 bytes of DMEM, so it starts at 0xFC0.
    std::memcpy(&first_word, vantor::rsp_dmem() + 0xFC0, 4);
    EXPECT_EQ(first_word, 2u) << "the task's type, in RDRAM's word order";
    // The data address is masked to a physical, 8-byte aligned offset.
    const std::uint8_t expected[] = {0xDE, 0xAD, 0xBE, 0xEF, 0x01, 0x02};
    for (std::uint32_t j = 0; j < sizeof(expected); ++j) {
        // Bytes lie reversed within each host word, so byte 0 is found at index 3 and byte 5 at
        // index 6.
        EXPECT_EQ(vantor::rsp_dmem()[j ^ 3], expected[j]) << j;
    }
}

TEST_F(RspTasks, TaskWithoutMicrocodeCountsAsDoneAndIsReportedOncePerType) {
    write_u32(task_address, 7);
    testing::internal::CaptureStderr();
    EXPECT_TRUE(vantor::run_rsp_task(rdram, task()));
    EXPECT_TRUE(vantor::run_rsp_task(rdram, task()));
    write_u32(task_address, 9);
    EXPECT_TRUE(vantor::run_rsp_task(rdram, task()));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "No registered RSP ucode for 7 (returned `nullptr`)\nNo registered RSP ucode for 9 (returned `nullptr`)\n");
    EXPECT_EQ(vantor::rsp_dmem()[0xFC0], 0x55) << "nothing ran, so DMEM is untouched";
}

TEST_F(RspTasks, UnexpectedExitReasonFails) {
    exit_reason = 3;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(vantor::run_rsp_task(rdram, task()));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "RSP ucode 2 exited unexpectedly. exit_reason: 3\n");
    // Later tests expect finish to end normally again.
    exit_reason = 1;
}

// The runtime's task routines in the console OS services, with a picker that
// knows no microcode yet: the game's audio tasks still complete.
class TasksWithoutMicrocode : public veskor::testing::GameThreadTest {};

TEST_F(TasksWithoutMicrocode, CompleteAsIfRunSoTheGameGoesOn) {
    veskor::testing::RecordedContext::install();
    vantor::store_microcode_lookup({[](const OSTask*) -> veskor::RspUcodeFunction* { return nullptr; }});
    veskor::store_rsp_routines(vantor::rsp_routine_set());
    std::int32_t queue = make_queue(0, 8);
    // The message 0x51 is 81 in decimal, which is how it appears in the trace.
    veskor::bind_event_queue(veskor::event_sp, queue, 0x51);
    constexpr std::uint32_t tasks[] = {0x80400000u, 0x80400040u};
    for (std::uint32_t t : tasks) write_words(t, {2, 0, 0, 0, 0x80001000u, 0x1000, 0x80300000u, 0x800});
    testing::internal::CaptureStderr();
    veskor::start_event_threads(rdram, {});
    // The receiver must take one message per task; otherwise wait_finished fails.
    receive_in_background(queue, 2);
    for (std::uint32_t t : tasks) veskor::dispatch_rsp_task(rdram, static_cast<std::int32_t>(t));
    ASSERT_TRUE(wait_finished()) << "the game saw no completion";
    vantor::request_exit();
    veskor::signal_runtime_exit();
    // Joining before the captured text is read makes sure no service thread is still writing to
    // it.
    veskor::join_service_threads();
    const std::string report = testing::internal::GetCapturedStderr();
    EXPECT_EQ(trace, (std::vector<std::string>{"81", "81"})) << "one SP completion per task";
    const std::string line = "No registered RSP ucode for 2 (returned `nullptr`)\n";
    ASSERT_NE(report.find(line), std::string::npos) << report;
    EXPECT_EQ(report.find(line, report.find(line) + 1), std::string::npos) << "reported once: " << report;
}

}  // namespace
