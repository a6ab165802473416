// The selection screen's tear-down run whole on a game thread over the real
// frame cycle, with the display thread answering below it: the sound
// stopped and polled idle, the frame handed over, the fade ended on the
// screen's draw list, the picture job stopped and the speech player
// released; of the heap, only the speech bank goes back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "aesk_testing/translated/call_recorder.h"
#include "aesk_testing/translated/fixture_memory.h"
#include "entry_screen/entry_screen.h"
#include "frontend/tests/frontend_frame_fixture.h"
#include "heap/heap.h"
#include "menu_support/menu_support.h"
#include "pictures/pictures.h"
#include "records/entry_screen.h"
#include "records/game_job.h"
#include "records/menu_support.h"
#include "records/pictures.h"
#include "records/speech.h"
#include "records/speech_queue.h"
#include "speech/speech.h"
#include "system/system_functions.h"

namespace {

using namespace translated::records;

// The game heap where the cartridge fixtures put it, clear of the frame
// cycle's block pool.
using translated::testing::fixture_memory::arena_end;
using translated::testing::fixture_memory::arena_start;
constexpr std::uint32_t bank_bytes = 0x400;

class TearDownScreen : public frontend_test::FrontendFrameTest {};

TEST_F(TearDownScreen, StopsTheSoundHandsTheFrameOverAndReleasesThePictureJobAndSpeech) {
    std::vector<std::string> order;
    std::uint32_t list_argument = 0, job = 0, job_after = 0, bank = 0, ready_after = 1;
    std::vector<std::uint32_t> freed;
    std::uint32_t list = 0, entries = 0;
    run([&] {
        set_args({0, 0, arena_start, arena_end});
        call(func_80002550);
        call(func_80007330);
        set_args({8, 512, 10, 0x80100F00u});
        call(func_80007358);
        write_u32(main_job_id, static_cast<std::uint32_t>(v0()));
        // What the set-up leaves: the speech player with a bank loaded
        // whole, the picture job running, the screen's draw list.
        call(func_8008FB70);
        set_args({bank_bytes, 0});
        call(func_800020C0);
        bank = static_cast<std::uint32_t>(v0());
        write_u32(SpeechState::address + SpeechState::bank, bank);
        set_args({5});
        call(ovl1_func_800A4FE8);
        job = read_u32(PictureGlobals::job_id);
        set_args({8});
        call(func_80058FEC);
        list = static_cast<std::uint32_t>(v0());
        entries = read_u32(list + SortedElementList::entries);
        write_u32(EntryScreen::draw_list, list);

        translated::testing::CallRecorder recorder(rdram, ctx);
        recorder.trace(true);
        call(ovl1_func_800A35F4);
        recorder.trace(false);
        for (const auto& c : recorder.named({"func_8008DA98", "func_8008DAE0", "func_8000A2A4", "ovl1_func_800A53C8",
                                             "ovl1_func_800A5030", "func_8005C334"})) {
            if (order.empty() || order.back() != c.name) order.push_back(c.name);
            if (c.name == "ovl1_func_800A53C8") list_argument = c.a[0];
        }
        for (const auto& c : recorder.named({"func_8000227C"})) freed.push_back(c.a[0]);
        job_after = read_u32(PictureGlobals::job_id);
        ready_after = read_u8(SpeechPlayer::ready);
    });
    EXPECT_EQ(order, (std::vector<std::string>{"func_8008DA98", "func_8008DAE0", "func_8000A2A4", "ovl1_func_800A53C8",
                                               "ovl1_func_800A5030", "func_8005C334"}));
    EXPECT_EQ(list_argument, read_u32(EntryScreen::draw_list));
    EXPECT_NE(job, 0u);
    EXPECT_EQ(job_after, 0xFFFFFFFFu) << "the picture job stopped";
    EXPECT_EQ(ready_after, 0u) << "the speech player released";
    ASSERT_NE(bank, 0u);
    // The bank goes back through the speech release; the screen's own
    // list is kept.
    EXPECT_NE(std::find(freed.begin(), freed.end(), bank), freed.end());
    EXPECT_EQ(std::find(freed.begin(), freed.end(), list), freed.end());
    EXPECT_EQ(std::find(freed.begin(), freed.end(), entries), freed.end());
}

}  // namespace
