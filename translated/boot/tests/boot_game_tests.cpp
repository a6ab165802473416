// From the game's entry to frames on the screen: the boot chain on real game
// threads over the console OS services, through the real graphics set-up
// and font load, with the game's main routine as a stand-in. The main
// routine draws frames as the game's frame code does: it takes a
// framebuffer, sends a graphics task to the RSP scheduler, waits for it and
// hands the frame to the framebuffer ring, which flips it at a retrace.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

#include "aesk_testing/translated/boot_values.h"
#include "aesk_testing/translated/game_data.h"
#include "aesk_testing/wait.h"
#include "boot/boot.h"
#include "frame/frame_controllers.h"
#include "memory_plan/memory_plan.h"
#include "records/frame_cycle.h"
#include "records/scheduler_message.h"
#include "retrace/retrace.h"
#include "video/video.h"
#include "vantor/os_routines.h"
#include "veskor/threads.h"
#include "video/tests/video_service_fixture.h"

using namespace translated::records;

namespace {

using mips::addr;
using mips::gpr;

constexpr std::uint32_t game_main = 0x80100F00u;
constexpr std::uint32_t pad_area = 0x80500000u;
constexpr std::uint32_t display_lists = 0x80510000u;
constexpr int frame_count = 6;
constexpr std::uint16_t pressed = 0x9000;  // A and start
// The waits on the game's threads: the shared limit, which no loaded machine
// reaches.
constexpr std::int64_t wait_limit_us =
    std::chrono::duration_cast<std::chrono::microseconds>(aesk_testing::default_wait_limit).count();

namespace rt = translated::records;
using RingStates = std::array<std::uint8_t, rt::FramebufferRing::slots>;

struct Drawn {
    std::vector<std::uint32_t> framebuffers;
    // The ring's slot states just after each framebuffer was taken.
    std::vector<RingStates> states;
    std::vector<std::uint32_t> buttons;
};
Drawn drawn;
moodycamel::LightweightSemaphore frames_done;

// Work the test hands the main routine once its frames are drawn, to read
// game memory on the game side rather than while game threads write it.
std::atomic<const std::function<void()>*> game_side_work{nullptr};
moodycamel::LightweightSemaphore game_side_done;

gpr call(std::uint8_t* rdram, RegisterContext* ctx, GeneratedFunction* fn, std::initializer_list<gpr> args) {
    int reg = mips::a0;
    for (gpr a : args) ctx->r[reg++] = a;
    fn(rdram, ctx);
    return ctx->r[mips::v0];
}


void draw_frames(std::uint8_t* rdram, RegisterContext* ctx) {
    call(rdram, ctx, func_80003834, {1, addr(pad_area)});
    for (int i = 0; i < frame_count; ++i) {
        const gpr fb = call(rdram, ctx, func_8001649C, {0});
        drawn.framebuffers.push_back(mips::lo32(fb));
        RingStates states{};
        for (std::uint32_t slot = 0; slot < states.size(); ++slot) {
            states[slot] = mips::lbu(rdram, addr(rt::FramebufferRing::address + rt::FramebufferRing::states + slot));
        }
        drawn.states.push_back(states);
        const std::uint32_t dl = display_lists + 0x100u * static_cast<std::uint32_t>(i) + 8;
        mips::store_u32(rdram, addr(frame_list_first), dl);
        mips::store_u32(rdram, addr(gfx_task + TaskRecord::ucode_boot), boot_microcode);
        mips::store_u32(rdram, addr(gfx_task + TaskRecord::ucode_boot_size), 0xD0);
        mips::store_u32(rdram, addr(gfx_task + TaskRecord::ucode), mips::load_u32(rdram, addr(gfx_ucode_text)));
        mips::store_u32(rdram, addr(gfx_task + TaskRecord::ucode_data), mips::load_u32(rdram, addr(gfx_ucode_data)));
        mips::store_u32(rdram, addr(gfx_task + TaskRecord::data_ptr), dl - 8);
        mips::store_u32(rdram, addr(gfx_task + TaskRecord::data_size), 0);
        mips::sb(rdram, addr(RenderState::at(RenderState::task_submitted)), 1);
        mips::sb(rdram, addr(RenderState::at(RenderState::display_done_pending)), 1);
        mips::sb(rdram, addr(frame_gfx_message + SchedulerMessage::kind), SchedulerMessage::kind_gfx);
        mips::store_u32(rdram, addr(frame_gfx_message + SchedulerMessage::task), gfx_task);
        call(rdram, ctx, osSendMesg_vantor, {addr(scheduler_queue), addr(frame_gfx_message), 0});
        call(rdram, ctx, osRecvMesg_vantor, {addr(gfx_done_queue), 0, 1});
        mips::sb(rdram, addr(RenderState::at(RenderState::task_submitted)), 0);
        mips::sb(rdram, addr(RenderState::at(RenderState::display_done_pending)), 0);
        call(rdram, ctx, func_800167B8, {});
        call(rdram, ctx, func_80016340, {});
        call(rdram, ctx, func_80003724, {});
        drawn.buttons.push_back(mips::load_u16(rdram, addr(pad_area)));
    }
    frames_done.signal();
    // The game goes on; retraces keep coming.
    for (;;) {
        call(rdram, ctx, func_80016770, {});
        if (const std::function<void()>* work = game_side_work.exchange(nullptr)) {
            (*work)();
            game_side_done.signal();
        }
    }
}

bool read_controller(int port, std::uint16_t* buttons, float* x, float* y) {
    if (port != 0) return false;
    *buttons = pressed;
    *x = 0.5f;
    *y = -0.5f;
    return true;
}

std::uint64_t describe_port(int port) { return port == 0 ? 1 : 0; }

class BootGameTest : public video_test::VideoServiceTest {
protected:
    void SetUp() override {
        VideoServiceTest::SetUp();
        drawn = {};
        veskor::InputCallbacks input;
        input.read_controller = read_controller;
        input.describe_port = describe_port;
        veskor::store_input_callbacks(input);
        vantor::bind_function_address(game_main, draw_frames);
        plant_boot_record();
        // The graphics task of the game image: a graphics task with its microcode.
        write_bytes(gfx_task, std::vector<std::uint8_t>(TaskRecord::size, 0));
        translated::testing::plant(rdram, translated::testing::graphics_task_values(0x80080000u, 0x80088000u));
    }

    void TearDown() override {
        // The game's threads read the callbacks until the base stops them.
        VideoServiceTest::TearDown();
        veskor::store_input_callbacks({});
    }

    // The image's record, with this test's main routine in it.
    void plant_boot_record() { translated::testing::plant(rdram, translated::testing::boot_config_values(game_main)); }

    std::uint32_t physical(std::uint32_t address) const { return address & 0x1FFFFFFFu; }

    // Runs work on the game's main thread between two of its retrace waits.
    bool on_game_side(const std::function<void()>& work) {
        game_side_work.store(&work);
        if (game_side_done.wait(wait_limit_us)) return true;
        // Not taken in time: withdraw it, unless it is running already.
        if (game_side_work.exchange(nullptr) != nullptr) return false;
        game_side_done.wait();
        return true;
    }
};

struct ThreadCheck {
    const char* name;
    std::uint32_t record;
    std::int32_t priority;
    bool stopped;
};

const ThreadCheck game_threads[] = {
    {"idle", 0x800FEE08u, 0, false},          {"main", 0x800FEFC0u, 9, true},
    {"reset watcher", 0x800FF990u, 127, false}, {"controller", 0x80101B60u, 118, false},
    {"scheduler", 0x8010F690u, 0x7A, false},  {"retrace", 0x8010E920u, 0x75, false},
    {"DP", 0x8010EAD0u, 0x7A, false},
};

TEST_F(BootGameTest, FramesFlowFromTheEntryToTheScreen) {
    start_services();
    // The Game Start Thread runs the entry and returns once boot has started
    // the idle thread.
    RegisterContext start_ctx{};
    start_ctx.f_odd = reinterpret_cast<std::uint8_t*>(&start_ctx) + 260;
    vantor_entrypoint(rdram, &start_ctx);
    ASSERT_TRUE(frames_done.wait(wait_limit_us)) << "the game's frames did not get through";

    namespace plan = translated::memory_plan;
    const std::uint32_t fb[3] = {read_u32(MemoryPlanTable::framebuffer0), read_u32(MemoryPlanTable::framebuffer1),
                                 read_u32(MemoryPlanTable::framebuffer2)};
    ASSERT_NE(fb[2], 0u);
    // The cleared first frame holds slot 0 on screen, so the first frame goes
    // to slot 1. Which slot is free after that depends on how many retraces
    // each frame took: a frame drawn within its two retraces waits behind the
    // one on screen and the next frame takes the third slot, a slower one is
    // shown at once and frees the slot before it. What holds either way is the
    // ring's rule: each frame takes the lowest free slot, never one that is on
    // screen or waits to be.
    ASSERT_EQ(drawn.framebuffers.size(), static_cast<std::size_t>(frame_count));
    ASSERT_EQ(drawn.states.size(), static_cast<std::size_t>(frame_count));
    EXPECT_EQ(drawn.framebuffers[0], fb[1]);
    for (int i = 0; i < frame_count; ++i) {
        SCOPED_TRACE(::testing::Message() << "frame " << i);
        const auto slot = static_cast<std::size_t>(std::find(fb, fb + 3, drawn.framebuffers[i]) - fb);
        ASSERT_LT(slot, 3u) << "not a framebuffer of the plan";
        const RingStates& states = drawn.states[i];
        EXPECT_EQ(states[slot], rt::slot_acquired);
        for (std::size_t other = 0; other < states.size(); ++other) {
            if (other == slot) continue;
            EXPECT_NE(states[other], rt::slot_acquired) << "slot " << other;
            if (other < slot) {
                EXPECT_NE(states[other], rt::slot_free) << "a lower slot was free: " << other;
            }
        }
        if (i > 0) {
            EXPECT_NE(drawn.framebuffers[i], drawn.framebuffers[i - 1]) << "the frame before still holds its slot";
        }
    }
    const std::vector<std::uint32_t>& cycle = drawn.framebuffers;

    // Every task reached the render context, in order, with its display list.
    // The SP event goes out before the render context is done with a task, so
    // the last one may still be on its way.
    ASSERT_TRUE(video_test::wait_until([] { return video_test::tasks().size() >= frame_count; }));
    std::vector<std::uint32_t> lists;
    for (int i = 0; i < frame_count; ++i) lists.push_back(display_lists + 0x100u * static_cast<std::uint32_t>(i));
    EXPECT_EQ(video_test::tasks(), lists);

    // The VI shows each frame in turn, the last one included, and nothing
    // before the cleared frame: a screen update an earlier game's VI queued
    // after its Gfx Thread had stopped would come first here.
    auto shown = [](const std::vector<veskor::ViRegisters>& updates) {
        std::vector<std::uint32_t> origins;
        for (const veskor::ViRegisters& r : updates) {
            if (r.origin != 0 && (origins.empty() || origins.back() != r.origin)) origins.push_back(r.origin);
        }
        return origins;
    };
    std::vector<std::uint32_t> frames;
    for (std::uint32_t f : cycle) frames.push_back(physical(f));
    auto all_shown = [&](const std::vector<veskor::ViRegisters>& updates) {
        const std::vector<std::uint32_t> origins = shown(updates);
        return origins.size() >= frames.size() &&
               std::equal(frames.begin(), frames.end(), origins.end() - static_cast<std::ptrdiff_t>(frames.size()));
    };
    ASSERT_TRUE(video_test::wait_for_screen(all_shown))
        << "the frames never all reached the screen: drawn " << ::testing::PrintToString(frames) << ", shown "
        << ::testing::PrintToString(shown(video_test::updates())) << " in " << video_test::updates().size()
        << " updates";
    std::vector<std::uint32_t> expected = frames;
    expected.insert(expected.begin(), physical(fb[0]));
    const std::vector<std::uint32_t> origins = shown(video_test::updates());
    if (origins.size() < expected.size()) expected.erase(expected.begin());
    EXPECT_EQ(origins, expected) << "only the cleared frame may have gone before the mode was set";

    const veskor::ViRegisters screen = video_test::updates().back();
    EXPECT_EQ(screen.width, 320u);
    EXPECT_EQ(screen.x_scale, 512u);
    EXPECT_EQ(screen.y_scale, 1024u);
    EXPECT_EQ(screen.h_start, 0x006C02ECu) << "the mode ends the idle thread's black";
    // 0x311E with the dither filter on (0x10300 cleared, 0x10000 set), divot
    // off (0x10 cleared) and gamma on (0x08).
    EXPECT_EQ(screen.status, 0x1300Eu);

    // The controller thread polled the host's controller for the frames.
    EXPECT_EQ(drawn.buttons.back(), pressed);

    // The game threads go on writing their records, the DP timing and the
    // job list: those are read on the game side.
    std::uint32_t dp_time = 0, job = 0, job_id = 0, kept_id = 0;
    std::vector<std::int32_t> priorities;
    std::vector<bool> stopped;
    ASSERT_TRUE(on_game_side([&] {
        dp_time = read_u32(gfx_duration);
        for (const ThreadCheck& t : game_threads) {
            const auto thread = static_cast<std::int32_t>(t.record);
            priorities.push_back(veskor::os_thread::priority(rdram, thread));
            stopped.push_back(veskor::os_thread::state(rdram, thread) == veskor::os_thread::state_stopped);
        }
        job = read_u32(job_list_head);
        while (job != 0 && read_u32(job + GameJob::entry) != game_job_entry) {
            job = read_u32(job + GameJob::next);
        }
        if (job != 0) job_id = read_u32(job);
        kept_id = read_u32(game_job_id);
    })) << "the main routine stopped waiting for retraces";

    // Each task's DP event reached the DP thread, which timed it.
    EXPECT_NE(dp_time, 0xFFFFFFFFu);

    for (std::size_t i = 0; i < std::size(game_threads); ++i) {
        SCOPED_TRACE(game_threads[i].name);
        EXPECT_EQ(priorities[i], game_threads[i].priority);
        EXPECT_EQ(stopped[i], game_threads[i].stopped);
    }
    ASSERT_NE(job, 0u);
    EXPECT_EQ(kept_id, job_id) << "the game job keeps its id";
}

}  // namespace
