// The extras screen's loader job on a real game job: each request is
// answered in its order (sound set, data file, reply, the request freed)
// and the job ended while it waits leaves nothing of the requests behind.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "heap/heap.h"
#include "main_menu/main_menu.h"
#include "main_menu/tests/main_menu_fixture.h"
#include "pictures/tests/pictures_job_fixture.h"
#include "records/main_menu.h"
#include "records/speech_queue.h"
#include "system/system_jobs.h"

namespace {

using namespace translated::records;
using Q = LoaderRequest;

class LoaderJob : public main_menu_test::MainMenuOn<pictures_test::Job> {
protected:
    static constexpr std::uint32_t loader_priority = 10;  // the requester's: turns alternate

    // The request the extras screen sends: bank, file, whom to answer.
    std::uint32_t request(std::uint32_t set, std::uint32_t file, std::uint32_t reply_to) {
        const std::uint32_t q = call_v0(func_800020C0, {0x20, 0});
        EXPECT_NE(q, 0u);
        write_u32(q + Q::sound_set, set);
        write_u32(q + Q::data_file, file);
        write_u32(q + Q::reply_to, reply_to);
        return q;
    }
    // The reply to the requester, or 0 after the turns.
    std::uint32_t wait_reply(std::uint32_t requester, std::uint32_t turns = 200) {
        for (std::uint32_t i = 0; i < turns; ++i) {
            if (call_v0(func_800075F4, {requester}) != 0) return 1;
            call_v0(func_800079DC, {});
        }
        return 0;
    }
    std::vector<std::string> names_in_log() const {
        std::vector<std::string> out;
        for (const auto& c : stand_ins.log()) out.push_back(c.name);
        return out;
    }
};

TEST_F(LoaderJob, AnswersEachRequestInOrderAndFreesIt) {
    run([&] {
        // Every data slot already holds a file: the load is found at once.
        for (std::uint32_t i = 0; i < DataSlot::count; ++i) write_u32(DataSlot::at(i) + DataSlot::key, 40 + i);
        const std::uint32_t requester = create_job(8, 512, 10, 0x80100F00u);
        const std::uint32_t loader = create_job(4, 2048, loader_priority, loader_job_entry);
        call_v0(func_800074CC, {loader});
        call_v0(func_800079DC, {});  // the loader takes its first turn and waits
        const auto before = heap();
        for (std::uint32_t n = 0; n < 3; ++n) {
            SCOPED_TRACE("request " + std::to_string(n));
            stand_ins.clear();
            const std::uint32_t q = request(2 + n, 40 + n, requester);
            watching({"func_8005B368", "func_8005AFCC", "func_800076A8", "func_8000227C"}, [&] {
                call_v0(func_800076A8, {requester, loader, q, 0});
                EXPECT_EQ(wait_reply(requester), 1u);
            });
            EXPECT_EQ(names_in_log(),
                      (std::vector<std::string>{"func_800076A8", "func_8005B368", "func_8005AFCC", "func_800076A8", "func_8000227C"}))
                << "the test's send, then the loader's turn";
            EXPECT_EQ(heap().blocks, before.blocks) << "the request went back";
        }
        call_v0(func_800077EC, {loader});
        EXPECT_LT(heap().blocks, before.blocks) << "the job's own block went back, no request stays";
    });
}

}  // namespace

namespace {

// The tear-down three times over: without the flag (the low byte 0), with
// it over speech loaded whole, and with it over streamed speech. Each time
// the picture job runs first and is gone after.
TEST_F(LoaderJob, TheTearDownStopsThePictureJobAndReleasesTheSoundDataOnlyWithTheFlag) {
    run_with_files([&] {
        const std::uint32_t bank_bytes = 0x40;
        const auto tear_down = [&](std::uint32_t flag, bool whole) {
            start_job();
            EXPECT_NE(read_u32(PictureGlobals::job_id), 0xFFFFFFFFu);
            const std::uint32_t bank = call_v0(func_800020C0, {bank_bytes, 0});
            write_u32(SpeechState::address + SpeechState::bank, whole ? bank : 0);
            write_u32(SpeechState::address + SpeechState::stream_handle, 0);
            const auto before = heap();
            stand_ins.clear();
            watching({"ovl1_func_800A5030", "func_8005C334", "func_800053A0"}, [&] { call_v0(ovl1_func_800BB4A0, {flag}); });
            EXPECT_EQ(read_u32(PictureGlobals::job_id), 0xFFFFFFFFu) << "the picture job is gone";
            const std::uint32_t gone = before.bytes - heap().bytes;
            // What stays is given back here, so that each phase starts alike.
            if (!(flag & 0xFF) || !whole) call_v0(func_8000227C, {bank});
            return std::make_pair(names_in_log(), gone);
        };
        const auto [kept_calls, job_bytes] = tear_down(0x100, true);
        EXPECT_EQ(kept_calls, (std::vector<std::string>{"ovl1_func_800A5030"}));
        const auto [whole_calls, whole_bytes] = tear_down(1, true);
        EXPECT_EQ(whole_calls, (std::vector<std::string>{"ovl1_func_800A5030", "func_8005C334"}));
        EXPECT_EQ(whole_bytes, job_bytes + bank_bytes) << "the bank's block went back";
        const auto [stream_calls, stream_bytes] = tear_down(1, false);
        EXPECT_EQ(stream_calls, (std::vector<std::string>{"ovl1_func_800A5030", "func_8005C334", "func_800053A0"}));
        EXPECT_EQ(stream_bytes, job_bytes) << "streamed speech is released through the file queue";
    });
}

}  // namespace
