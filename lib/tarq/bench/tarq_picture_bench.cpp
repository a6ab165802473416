// The game's four-quadrant frame from Application::processDisplayLists to the
// swap chain, 320x240 in a 320x240 SDL window on the host's Vulkan device
// (lavapipe), vsync off (IMMEDIATE where the device has it): frames per
// second (goal: 60 at least). Needs an X server (DISPLAY).
#include <SDL.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "aesk_testing/tarq/game_picture_support.h"
#include "tarq/application_impl.h"
#include "tarq/interpreter.h"
#include "tarq/raster_shader_cache.h"
#include "tarq/present_queue.h"
#include "tarq/rsp.h"
#include "tarq/state.h"
#include "tarq/workload_queue.h"

namespace {

using namespace game_picture;

// The display registers and the display list both get this address, so the picture shown is the
// one just drawn. It has to lie, with room for a whole frame, inside the 4 MiB of Console::rdram.
constexpr std::uint32_t Image = 0x100000;

// Owns the memory and registers that the Application works on. The core holds bare pointers into
// this object, so it must outlive the Application, and it must not be moved nor its vectors
// resized meanwhile.
struct Console {
    std::array<std::uint8_t, 64> romHeader = {};
    // Parentheses matter here: in braces, 4 << 20 would be taken as the value of one element, not
    // as a size.
    std::vector<std::uint8_t> rdram = std::vector<std::uint8_t>(4 << 20);
    std::vector<std::uint8_t> dmem = std::vector<std::uint8_t>(4096);
    std::vector<std::uint8_t> imem = std::vector<std::uint8_t>(4096);
    std::uint32_t miIntrReg = 0;
    std::array<std::uint32_t, 8> dpcRegs = {};
    std::array<std::uint32_t, 14> viRegs = {};

    Tarq::Application::Core core(SDL_Window *window) {
        Tarq::Application::Core c;
        c.windowHandle = window;
        c.romHeader = romHeader.data();
        c.rdram = rdram.data();
        c.rdramSize = std::uint32_t(rdram.size());
        c.dmem = dmem.data();
        c.imem = imem.data();
        c.miIntrReg = &miIntrReg;
        // The order of this table decides which register each element of dpcRegs stands for; it
        // needs an entry for each of the 8.
        std::uint32_t **dpc[] = {&c.dpcStartReg, &c.dpcEndReg, &c.dpcCurrentReg, &c.dpcStatusReg,
                                 &c.dpcClockReg, &c.dpcBufBusyReg, &c.dpcPipeBusyReg, &c.dpcTmemReg};
        for (std::size_t i = 0; i < dpcRegs.size(); i++) {
            *dpc[i] = &dpcRegs[i];
        }
        // Same pairing by index for the 14 VI registers. Index 4 is viVCurrentReg, which the frame
        // loop below changes through viRegs[4].
        std::uint32_t **vi[] = {&c.viStatusReg, &c.viOriginReg, &c.viWidthReg,  &c.viIntrReg,  &c.viVCurrentReg,
                                &c.viTimingReg, &c.viVSyncReg,  &c.viHSyncReg,  &c.viLeapReg,  &c.viHStartReg,
                                &c.viVStartReg, &c.viVBurstReg, &c.viXScaleReg, &c.viYScaleReg};
        for (std::size_t i = 0; i < viRegs.size(); i++) {
            *vi[i] = &viRegs[i];
        }
        return c;
    }
};

// Frames drawn before the measured ones.
constexpr int WarmUpFrames = 30;

void BM_QuadrantFrameToPresent(benchmark::State &state) {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    SDL_Window *window = SDL_CreateWindow("tarq picture bench", 0, 0, int(Width), int(Height), SDL_WINDOW_SHOWN);
    if (window == nullptr) {
        state.SkipWithError(SDL_GetError());
        SDL_Quit();
        return;
    }
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "tarq_picture_bench";
    Console console;
    writeMicrocode(console.rdram.data());
    registerMicrocode();
    writeVIRegisters(console.viRegs.data(), Image);
    Tarq::ApplicationConfiguration config;
    config.appDataPath = folder;
    config.detectDataPath = false;
    config.useConfigurationFile = false;
    auto app = std::make_unique<Tarq::ApplicationImpl>(console.core(window), config);
    app->userConfig.refreshRate = Tarq::UserConfiguration::RefreshRate::Original;
    if (app->setup(0) != Tarq::Application::SetupResult::Success) {
        state.SkipWithError("the Application could not be set up");
    } else {
        // The swap chain is changed only after the present queue has gone idle, so that no present
        // is using it at that moment.
        app->presentQueue->waitForIdle();
        app->swapChain->setVsyncEnabled(false);
        // One whole frame, from writing the list to the end of its present. The list, the RSP
        // state and the microcode are set up anew each time, so every frame starts alike.
        const auto frame = [&] {
            writeQuadrantList(console.rdram.data(), Image);
            app->state->rsp->reset();
            app->interpreter->loadUCodeGBI(TextAddress, DataAddress, true);
            app->processDisplayLists(console.rdram.data(), ListAddress, 0, true);
            // A new current line is a VI change: every frame is presented.
            console.viRegs[4] = (console.viRegs[4] + 2) & 0x3FF;
            // The step of 2 wraps within ten bits: 0x3FE + 2 = 0x400, which the mask turns into 0.
            app->updateScreen();
            // Both ids are read after the calls that queue the work. Without the two waits the
            // loop would time only the queueing.
            app->workloadQueue->waitForWorkloadId(app->state->lastWorkloadId);
            app->presentQueue->waitForPresentId(app->state->lastPresentId);
        };
        // Steady frames, not the first ones: those wait on pipeline
        // compilation, which is what a single iteration used to measure.
        for (int i = 0; i < WarmUpFrames || (app->rasterShaderCache->queuedCount() > 0 && i < 10 * WarmUpFrames); i++) {
            // Runs at least 30 times, then goes on while shaders are still queued, but stops at
            // 300 even if the queue has not emptied.
            frame();
        }
        for (auto _ : state) {
            frame();
        }
        state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
        // Read back rather than assumed: where vsync stayed on, the display's refresh rate limits
        // the fps figure.
        state.counters["vsync"] = app->swapChain->isVsyncEnabled() ? 1 : 0;
    }
    // The Application goes first, while the window and the console memory it points to still
    // exist.
    app.reset();
    SDL_DestroyWindow(window);
    SDL_Quit();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}
BENCHMARK(BM_QuadrantFrameToPresent)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

} // namespace
