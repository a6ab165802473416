// One game frame through the render context at 320 x 240 on the host's
// Vulkan device (lavapipe) in a real window: a graphics task of four
// fill-mode rectangles in the game's microcode, then the VI update that shows
// it. The benchmark's thread stands where the Gfx Thread does. The workload
// ring is bounded, so once it is full each iteration waits for the render
// threads and the rate is the frame rate (goal: 60 frames a second or more).
// Needs DISPLAY (Xvfb) and a Vulkan device.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "aesk_testing/host_probes.h"
#include "aesk_testing/temp_folder.h"
#include "aesk_testing/tarq/game_picture_support.h"
#include "hostos/thread.h"
#include "port/port_state.h"
#include "port/tarq_context.h"
#include "halden/rdram.h"
#include "veskor/graphics_config.h"
#include "veskor/vi.h"

namespace {

using namespace game_picture;
constexpr std::uint32_t image_address = 0x100000;

void BM_GameFrameThroughTheRenderContext(benchmark::State& state) {
    if (!aesk_testing::display_missing().empty() || SDL_Init(SDL_INIT_VIDEO) != 0) {
        state.SkipWithError("needs an X server (DISPLAY)");
        return;
    }
    aesk_testing::TempFolder data_home("port_frame_bench");
    setenv("XDG_DATA_HOME", data_home.path().c_str(), 1);
    setenv("AESK_DEV_DIR", data_home.path().c_str(), 1);
    SDL_Window* window = SDL_CreateWindow("frame benchmark", 0, 0, Width, Height, SDL_WINDOW_SHOWN);
    std::uint8_t* rdram = vantor::reserve_rdram();
    if (window == nullptr || rdram == nullptr) {
        state.SkipWithError("no window or no RDRAM");
        return;
    }
    registerMicrocode();
    writeMicrocode(rdram);
    writeQuadrantList(rdram, image_address);

    veskor::apply_graphics_config(veskor::renderer::GraphicsConfig{});
    std::unique_ptr<veskor::renderer::RendererContext> context;
    tollan64::renderer::create_tarq_context(context, rdram, {.window = window, .thread_id = hostos::current_thread_id()},
                                            0, nullptr, nullptr);
    if (!context->valid()) {
        state.SkipWithError("the renderer did not come up (no Vulkan device?)");
    } else {
        tollan64::set_frontend_overlay_flag(false);
        veskor::ViRegisters& vi = *veskor::current_vi_registers();
        writeVIRegisters(&vi.status, image_address);
        OSTask task{};
        task.type = 1;
        task.ucode = 0x80000000 | TextAddress;
        task.ucode_data = 0x80000000 | DataAddress;
        task.data_ptr = 0x80000000 | ListAddress;
        const auto frame = [&] {
            context->send_dl(&task);
            // A new current line makes every update a change to show.
            vi.v_current = (vi.v_current + 2) & 0x3FF;
            context->update_screen();
        };
        // Steady frames, not the first ones: those wait on pipeline
        // compilation, which is what a single iteration used to measure.
        for (int i = 0; i < 60; i++) {
            frame();
        }
        for (auto _ : state) {
            frame();
        }
        state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    }
    context->shutdown();
    context.reset();
    SDL_DestroyWindow(window);
    SDL_Quit();
    vantor::release_rdram(rdram);
}
BENCHMARK(BM_GameFrameThroughTheRenderContext)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace
