// The game's audio from its start-up entry point to the sound device: the
// driver started at 32000 Hz with the engine's own callbacks, its tasks
// handed to the game's scheduler and run by the translated microcode, its
// buffers fed by the audio interface to the shell's output on SDL's disk
// driver. sox reads what the device played.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "aesk_testing/host_guards.h"
#include "aesk_testing/shell_output.h"
#include "aesk_testing/temp_folder.h"
#include "aesk_testing/wait.h"
#include "aesk_testing/translated/audio_game_data.h"
#include "aesk_testing/translated/game_thread_runner.h"
#include "aesk_testing/veskor/service_fakes.h"
#include "audio_driver/audio_driver.h"
#include "halden/games.h"
#include "port/audio_tasks.h"
#include "shell/audio_output.h"
#include "ui/settings.h"
#include "veskor/audio.h"
#include "veskor/callbacks.h"
#include "veskor/events.h"
#include "veskor/threads.h"
#include "veskor/timers.h"
#include "vantor/rsp.h"

using namespace translated::records;

namespace {

constexpr std::uint32_t game_rate = 32000, device_rate = 48000;
constexpr std::int32_t left_offset = 1000, right_offset = -1000;
// The device's float for a game sample of 1.
constexpr double device_unit = 1.0 / 65536.0;

std::atomic<bool> feeding{true};
std::atomic<std::uint64_t> samples_fed{0};

// The shell's output as the runtime calls it, counting what the game fed it
// until the test stops the feed, from the first buffer that carries sound
// on: the ring's buffers start silent.
void push_samples(const std::int16_t* samples, std::size_t count) {
    if (!feeding.load()) return;
    if (samples_fed != 0 || std::any_of(samples, samples + count, [](std::int16_t v) { return v != 0; })) {
        samples_fed += count;
    }
    tollan64::queue_audio_samples(samples, count);
}

struct IdleContextMaker {
    static void create(std::unique_ptr<veskor::renderer::RendererContext>& out, std::uint8_t*, veskor::HostWindowRef,
                       std::uint8_t) {
        out = std::make_unique<veskor::testing::IdleContext>();
    }
};

class GameAudioPcm : public translated::testing::GameThreadRunner {
protected:
    void SetUp() override {
        GameThreadRunner::SetUp();
        translated::testing::plant_audio_sizing(rdram);
        // The callback table as the boot leaves it: the scheduler's submission
        // and the wait for the audio task, then words that name no routine,
        // which start-up binds to the driver's own bodies.
        write_u32(AudioDriver::callbacks + AudioCallbackTable::slot(0), 0x80016BA0u);
        write_u32(AudioDriver::callbacks + AudioCallbackTable::slot(1), 0x80001E68u);
        for (std::uint32_t k = 2; k < AudioCallbackTable::slots; ++k)
            write_u32(AudioDriver::callbacks + AudioCallbackTable::slot(k), 0x8002E5A0u + 4 * k);
        // The microcode's data: the slot stage's two multipliers, 0x7FFF.
        write_u16(AudioDriver::microcode_data + 0x230, 0x7FFF);
        write_u16(AudioDriver::microcode_data + 0x232, 0x7FFF);

        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", device_file.c_str(), 1);
        // The device plays a 512-frame chunk (10.7 ms) every 16 ms: slower
        // than the clock, so that a busy machine never lets the game fall
        // behind it, and the audio interface, which feeds the device as it
        // drains, paces the game to it.
        setenv("SDL_DISKAUDIODELAY", "16", 1);
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
        tollan64::set_main_volume(100);
        tollan64::open_audio_device(device_rate);
        ASSERT_NE(tollan64::audio_device_id(), 0u);
        // Held until the game's first buffers wait, so that the device does
        // not run dry while the driver's first frames come.
        SDL_PauseAudioDevice(tollan64::audio_device_id(), 1);

        veskor::store_renderer_callbacks({.create_render_context = IdleContextMaker::create});
        veskor::store_rsp_routines(vantor::rsp_routine_set());
        vantor::store_microcode_lookup({.get_rsp_microcode = tollan64::get_rsp_microcode});
        veskor::store_audio_callbacks({.push_samples = push_samples,
                                       .host_frames_queued = tollan64::get_audio_frames_remaining,
                                       .change_sample_rate = tollan64::set_audio_frequency});
        veskor::mark_game_side_thread();
        veskor::start_event_threads(rdram, {});
        veskor::launch_timer_thread(rdram);
    }

    void TearDown() override {
        running = false;
        vantor::request_exit();
        veskor::signal_runtime_exit();
        veskor::join_service_threads();
        GameThreadRunner::TearDown();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    aesk_testing::TempFolder folder{"game-audio"};
    const std::filesystem::path device_file = folder / "device.raw";
    std::atomic<bool> running{true};
};

TEST_F(GameAudioPcm, TheMixersOffsetsReachTheDeviceForAsLongAsTheGameFedIt) {
    AESK_NEEDS_PROGRAM("sox", "sox");
    moodycamel::LightweightSemaphore started;
    start(make(1, 10, [&] {
        set_args({0, 0, arena_start, arena_end});
        call(func_80002550);
        veskor::make_thread(rdram, scheduler_thread, 0, scheduler_thread_entry, 0, scheduler_thread_stack, 0x7A);
        veskor::launch_thread(rdram, scheduler_thread);
        veskor::make_thread(rdram, dp_thread, 0, dp_thread_entry, 0, dp_thread_stack, 0x7A);
        veskor::launch_thread(rdram, dp_thread);
        set_args({game_rate, 16, 8, 8});
        set_stack_arg(0, 0);  // no delay effect
        set_stack_arg(1, 0);
        call(func_80087100);
        EXPECT_EQ(v0(), 0u);
        // No voice sounds: what the final stage adds to the empty mix is
        // what the device plays. The first task reads them in the second
        // frame at the earliest, after this thread waits again.
        const std::uint32_t mixer = read_u32(AudioDriver::state_block) + AudioSlotArea::mixer_state;
        write_u16(mixer + 0, static_cast<std::uint16_t>(static_cast<std::uint32_t>(left_offset) >> 16));
        write_u16(mixer + 8, static_cast<std::uint16_t>(left_offset));
        write_u16(mixer + 2, static_cast<std::uint16_t>(static_cast<std::uint32_t>(right_offset) >> 16));
        write_u16(mixer + 10, static_cast<std::uint16_t>(right_offset));
        started.signal();
        while (running) call(yield_to_peers_vantor);
        finish();
    }));
    ASSERT_TRUE(started.wait(std::chrono::microseconds(std::chrono::seconds(10)).count()));
    ASSERT_TRUE(aesk_testing::wait_until([] { return tollan64::queued_output_bytes() >= device_rate * 8 / 40; }));
    SDL_PauseAudioDevice(tollan64::audio_device_id(), 0);
    std::this_thread::sleep_for(std::chrono::seconds(2));
    feeding = false;
    const double fed_seconds = static_cast<double>(samples_fed.load() / 2) / game_rate;
    // What was queued plays out; the driver then writes silence.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    SDL_CloseAudioDevice(tollan64::audio_device_id());

    const tollan64::AudioTaskRunner& runner = tollan64::audio_task_runner();
    EXPECT_GT(runner.audio_task_count.load(), 50u);
    EXPECT_EQ(runner.late_buffer_waits.load(), 0u);
    EXPECT_EQ(runner.late_buffer_timeouts.load(), 0u);

    const std::uint32_t ring_frames = read_u16(AudioDriver::ring_count) * 192u;
    ASSERT_EQ(ring_frames, 16u * 192);
    // The silence before the game's first sound and after its last is the
    // device's own. The mean is taken from 0.25 s on: the driver's first
    // call renders nothing, so the buffers played before it come round
    // silent once more, and the device may run dry while the first frames
    // come.
    const auto stat = [&](int channel, const char* from) {
        return aesk_testing::shell_output("sox -t raw -r " + std::to_string(device_rate) +
                                          " -e floating-point -b 32 -c 2 -L '" + device_file.string() + "' -n remix " +
                                          std::to_string(channel) + " silence 1 1s 0.1% trim " + from +
                                          " reverse silence 1 1s 0.1% reverse stat 2>&1");
    };
    const auto value_of = [](const std::string& text, const char* label) {
        const std::size_t at = text.find(label);
        EXPECT_NE(at, std::string::npos) << text;
        return at == std::string::npos ? 0.0 : std::atof(text.c_str() + text.find(':', at) + 1);
    };
    const std::string whole = stat(1, "0");
    EXPECT_NEAR(value_of(whole, "Length (seconds)"), fed_seconds, static_cast<double>(ring_frames) / game_rate) << whole;
    for (const auto& [channel, offset] : {std::pair{1, left_offset}, std::pair{2, right_offset}}) {
        const std::string steady = stat(channel, "0.25");
        EXPECT_NEAR(value_of(steady, "Mean    amplitude") / device_unit, offset, 1.0) << "channel " << channel << "\n"
                                                                                       << steady;
        // Not one sample of the steady part lost its offset.
        const double nearest_zero = value_of(steady, offset > 0 ? "Minimum amplitude" : "Maximum amplitude") / device_unit;
        EXPECT_GT(nearest_zero * offset, 0.0) << "channel " << channel << "\n" << steady;
    }
}

}  // namespace
