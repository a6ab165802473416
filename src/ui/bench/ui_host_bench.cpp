// The UI host's costs on the device the tests use (lavapipe here): the draw
// hook's CPU time with nothing shown and with a long document (recorded,
// not submitted, so the GPU is left out), the main thread's wait for the UI
// mutex while frames draw, buffer regrowths once warm, the frame that
// uploads fifty thumbnails, and how soon a queued event is on screen.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "aesk_testing/strov/offscreen_frame.h"
#include "bench_shell.h"
#include "strov/render_interface.h"
#include "ui/prompt.h"
#include "tarq/render_hooks.h"
#include "ui/ui_host.h"
#include "ui/ui_shell.h"
#include "ui_context.h"
#include "uiengine/document.h"
#include "uiengine/event.h"
#include "vantor/game_registry.h"

namespace {

using namespace strov;

// The UI on a device, drawing into a target of the given size.
struct Rig {
    Rig(uint32_t width, uint32_t height) {
        render_interface = createInterface(Api::Vulkan);
        if (render_interface == nullptr) return;
        device = render_interface->createDevice("");
        if (device == nullptr) return;
        target = std::make_unique<aesk_testing::OffscreenFrame>(device.get(), width, height);
        vantorui::set_ui_shell_services(&shell);
        vantorui::init_hook(render_interface.get(), device.get());
        vantor::begin_game("bench");
    }
    ~Rig() {
        if (device != nullptr) vantorui::deinit_hook();
        vantorui::set_ui_shell_services(nullptr);
        vantor::reset_game_state_to_idle();
    }
    bool ready() const { return target != nullptr && target->framebuffer != nullptr; }

    // One frame recorded; submitted and waited for only when asked.
    void frame(bool submit) {
        target->record({0.1f, 0.2f, 0.3f, 1.0f},
                       [](RenderCommandList* list, RenderFramebuffer* framebuffer) { vantorui::draw_hook(list, framebuffer); },
                       false);
        if (submit) target->submit();
    }

    vantorui::ContextId show(const std::string& rml) {
        const std::filesystem::path path = std::filesystem::temp_directory_path() / "aesk_ui_host_bench.rml";
        std::ofstream(path) << rml;
        const vantorui::ContextId id = vantorui::create_context_from_file(path);
        std::filesystem::remove(path);
        vantorui::show_context(id);
        return id;
    }

    ui_bench::BenchShell shell;
    std::unique_ptr<RenderInterface> render_interface;
    std::unique_ptr<RenderDevice> device;
    std::unique_ptr<aesk_testing::OffscreenFrame> target;
};

std::string rows_document(int rows) {
    std::string rml = "<rml><body style=\"font-family: Lato; font-size: 18dp\">";
    for (int i = 0; i < rows; ++i) {
        rml += "<div style=\"height: 24dp; background-color: #20304080; border-bottom: 1dp #ffffff40\">Row " +
               std::to_string(i) + " of the list</div>";
    }
    return rml + "</body></rml>";
}

// Goal: at most 1 µs a frame.
void BM_DrawHookNothingShown(benchmark::State& state) {
    Rig rig(1920, 1080);
    if (!rig.ready()) {
        state.SkipWithError("no Vulkan device");
        return;
    }
    // The record a frame needs around the hook is timed apart from it.
    rig.target->list->begin();
    for (auto _ : state) vantorui::draw_hook(rig.target->list.get(), rig.target->framebuffer.get());
    rig.target->list->end();
}
BENCHMARK(BM_DrawHookNothingShown);

// Goal: at most 2 ms a frame at 1080 rows, the GPU left out.
void BM_DrawHook200Rows(benchmark::State& state) {
    const uint32_t height = uint32_t(state.range(0));
    Rig rig(height * 16 / 9, height);
    if (!rig.ready()) {
        state.SkipWithError("no Vulkan device");
        return;
    }
    rig.show(rows_document(200));
    for (int i = 0; i < 3; ++i) rig.frame(true);
    for (auto _ : state) {
        rig.frame(false);
        state.PauseTiming();
        // What the renderer does between frames: the list runs to its end.
        rig.target->submit();
        state.ResumeTiming();
    }
}
// A fixed count: the untimed submit costs a hundred times the timed draw at
// 2160 rows, and a run sized by the timed part alone took minutes.
BENCHMARK(BM_DrawHook200Rows)->Arg(1080)->Arg(2160)->Iterations(100)->Unit(benchmark::kMillisecond);

// Goal: p99 at most 1 ms for the query the main thread asks every pump.
void BM_MainThreadWaitPerPump(benchmark::State& state) {
    Rig rig(1280, 720);
    if (!rig.ready()) {
        state.SkipWithError("no Vulkan device");
        return;
    }
    rig.show(rows_document(60));
    std::atomic<bool> drawing{true};
    std::thread present([&] {
        while (drawing.load()) rig.frame(true);
    });
    std::vector<double> waits;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(vantorui::is_context_capturing_input());
        waits.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    drawing.store(false);
    present.join();
    std::sort(waits.begin(), waits.end());
    if (!waits.empty()) state.counters["p99_us"] = waits[std::min(waits.size() - 1, waits.size() * 99 / 100)];
}
BENCHMARK(BM_MainThreadWaitPerPump)->Iterations(2000);

// Goal: no regrowth once the first frames have sized the buffers.
void BM_BufferRegrowthsAfterWarmUp(benchmark::State& state) {
    Rig rig(1920, 1080);
    if (!rig.ready()) {
        state.SkipWithError("no Vulkan device");
        return;
    }
    rig.show(rows_document(200));
    for (int i = 0; i < 3; ++i) rig.frame(true);
    const std::uint64_t before = vantorui::ui_buffer_regrowths();
    for (auto _ : state) rig.frame(true);
    state.counters["regrowths"] = double(vantorui::ui_buffer_regrowths() - before);
}
BENCHMARK(BM_BufferRegrowthsAfterWarmUp)->Iterations(50)->Unit(benchmark::kMillisecond);

// The frame that uploads fifty 128 x 128 thumbnails, submitted and waited for.
void BM_FiftyThumbnailUploads(benchmark::State& state) {
    Rig rig(1920, 1080);
    if (!rig.ready()) {
        state.SkipWithError("no Vulkan device");
        return;
    }
    std::string rml = "<rml><body>";
    for (int i = 0; i < 50; ++i) rml += "<img src=\"thumb" + std::to_string(i) + "\" style=\"width: 32px; height: 32px\"/>";
    const vantorui::ContextId id = rig.show(rml + "</body></rml>");
    std::vector<std::uint8_t> pixels(128 * 128 * 4, 0x80);
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < 50; ++i) {
            vantorui::release_image("thumb" + std::to_string(i));
            vantorui::queue_image_from_pixels("thumb" + std::to_string(i), pixels, 128, 128);
        }
        state.ResumeTiming();
        rig.frame(true);
    }
    vantorui::hide_context(id);
}
BENCHMARK(BM_FiftyThumbnailUploads)->Unit(benchmark::kMillisecond);

// From a prompt request to the end of its first drawn frame, submitted and
// waited for; the prompt is closed again outside the timing.
void BM_PromptRequestToFirstFrame(benchmark::State& state) {
    Rig rig(1920, 1080);
    if (!rig.ready()) {
        state.SkipWithError("no device");
        return;
    }
    rig.frame(true);
    for (auto _ : state) {
        vantorui::open_choice_prompt("Are you sure you want to quit?", "Any progress since your last save will be lost.",
                                     "Quit", "Cancel", nullptr, nullptr, vantorui::ButtonStyle::Danger,
                                     vantorui::ButtonStyle::Tertiary, 1);
        rig.frame(true);
        state.PauseTiming();
        vantorui::close_prompt();
        rig.frame(true);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PromptRequestToFirstFrame)->Unit(benchmark::kMillisecond);
// Goal: a queued event is shown by the next frame drawn. Frames come at a
// 60 Hz tick and, as the renderer's screen update does, only when the UI
// asked for one (nothing else changes here); the event is queued at a random
// point between ticks. Per event: the time from queue_event to the end of
// the frame whose input phase took it (that frame's paint shows it), and
// which frame begun after the queueing that was (1: the next one).
void BM_InputToScreenLatency(benchmark::State& state) {
    Rig rig(1280, 720);
    if (!rig.ready()) {
        state.SkipWithError("no Vulkan device");
        return;
    }
    const vantorui::ContextId id = rig.show(rows_document(60));
    std::mutex mutex;
    std::uint64_t frames_begun = 0;
    std::uint64_t frames_drawn = 0;
    std::uint64_t taken_in = 0;
    std::chrono::steady_clock::time_point frame_end;
    {
        std::lock_guard lock(vantorui::ui_mutex());
        // Runs inside the frame's input phase, on the drawing thread.
        id.get_document()->add_event_listener("keydown", [&](uiengine::Event&) {
            std::lock_guard hold(mutex);
            taken_in = frames_begun;
        }, true);
    }
    std::atomic<bool> running{true};
    std::thread ticks([&] {
        auto next = std::chrono::steady_clock::now();
        while (running.load()) {
            next += std::chrono::microseconds(16667);
            std::this_thread::sleep_until(next);
            if (!Tarq::takeRepaintRequest()) continue;
            {
                std::lock_guard lock(mutex);
                ++frames_begun;
            }
            rig.frame(true);
            std::lock_guard lock(mutex);
            ++frames_drawn;
            frame_end = std::chrono::steady_clock::now();
        }
    });
    // Settled: the show's own frame is drawn.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::mt19937 random(7);
    std::vector<double> latencies;
    double most_frames = 0;
    for (auto _ : state) {
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 16667));
        std::uint64_t before = 0;
        {
            std::lock_guard lock(mutex);
            before = frames_begun;
            taken_in = 0;
        }
        SDL_Event event{};
        event.type = SDL_KEYDOWN;
        event.key.keysym.scancode = SDL_SCANCODE_LSHIFT;
        event.key.keysym.sym = SDLK_LSHIFT;
        const auto queued = std::chrono::steady_clock::now();
        vantorui::queue_event(event);
        for (;;) {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            std::lock_guard lock(mutex);
            if (taken_in != 0 && frames_drawn >= taken_in) {
                latencies.push_back(std::chrono::duration<double, std::milli>(frame_end - queued).count());
                most_frames = std::max(most_frames, double(taken_in - before));
                break;
            }
        }
    }
    running.store(false);
    ticks.join();
    vantorui::hide_context(id);
    std::sort(latencies.begin(), latencies.end());
    if (!latencies.empty()) {
        state.counters["p50_ms"] = latencies[latencies.size() / 2];
        state.counters["p99_ms"] = latencies[std::min(latencies.size() - 1, latencies.size() * 99 / 100)];
    }
    state.counters["frame_at_most"] = most_frames;
}
BENCHMARK(BM_InputToScreenLatency)->Iterations(200)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
