// Cost of one read of the game's controller state, with the default bindings
// and 0, 1 or 4 of SDL's virtual game controllers open, and the heap calls
// (malloc, calloc, realloc, free) a read makes: expected 0.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <memory>
#include <vector>

#include "../tests/virtual_controller.h"
#include "aesk_testing/allocation_count.h"
#include "shell/config_files.h"
#include "shell/controller_state.h"
#include "shell/graphics_host.h"

namespace {

void ReadControllerState(benchmark::State& state) {
    if (SDL_Init(SDL_INIT_GAMECONTROLLER) != 0) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    tollan64::reset_keyboard_bindings_to_defaults();
    tollan64::reset_controller_bindings_to_defaults();
    std::vector<std::unique_ptr<input_testing::VirtualController>> pads;
    for (int i = 0; i < state.range(0); ++i) {
        pads.push_back(std::make_unique<input_testing::VirtualController>());
        pads.back()->set_axis(SDL_CONTROLLER_AXIS_LEFTX, 20000);
    }
    tollan64::pump_sdl_events_impl();
    tollan64::poll_input();

    std::uint16_t buttons = 0;
    float x = 0.0f;
    float y = 0.0f;
    const std::uint64_t before = aesk::testing::allocation_calls();
    for (auto _ : state) {
        benchmark::DoNotOptimize(tollan64::get_n64_input(0, &buttons, &x, &y));
        benchmark::DoNotOptimize(x);
    }
    state.counters["heap_calls_per_read"] =
        double(aesk::testing::allocation_calls() - before) / double(state.iterations());
    if (!aesk::testing::allocation_calls_counted()) {
        state.SetLabel("heap calls not counted in this build");
    }
    pads.clear();
    tollan64::pump_sdl_events_impl();
    SDL_Quit();
}
BENCHMARK(ReadControllerState)->Arg(0)->Arg(1)->Arg(4);

}  // namespace
