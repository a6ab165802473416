// The bordered frame end to end, as a screen loop makes it: from the frame
// reset through the landed scheduler, the Gfx Thread's send_dl and Render to
// RAM, 320 x 240 on the host's Vulkan device (lavapipe) in a real window,
// to the display the frame owes; and the same frame with the debug overlays
// over it (the time bars and 22 characters of text in the font's cached
// list); and the model scene (the textured, partly translucent cube under
// its two-level tree, walked, built, flushed and drawn each frame), alone,
// with the screen sprite object of 3 x 2 tiles beside it, and as the whole
// scene (with the flat terrain of 2 x 2 patches, the sprite mesh of a
// screen-aligned and a turned sprite, and the debug text). Each
// iteration is one frame; the rate is the frame rate (goal: 60 frames a
// second or more). Needs DISPLAY (Xvfb), a Vulkan device and, for the text
// and the texture, ImageMagick.
#include <benchmark/benchmark.h>

#include "aesk_testing/host_probes.h"
#include "aesk_testing/temp_folder.h"
#include "frame_cycle_models.h"
#include "frame_cycle_overlays.h"

namespace {

using namespace frame_cycle_fixture;

enum class Scene { bordered, text, cube, cube_and_grid, whole };

// Frames of the cycle the fixture starts; with the text the time bars'
// spans and the text are queued before each.
void frames_end_to_end(benchmark::State& state, Scene scene) {
    const bool overlays = scene == Scene::text;
    if (!aesk_testing::display_missing().empty()) {
        state.SkipWithError("needs an X server (DISPLAY)");
        return;
    }
    aesk_testing::TempFolder data_home("port_frame_cycle_bench");
    CycleSession session;
    const std::string missing = session.open("frame cycle benchmark", width, height, data_home.path());
    if (!missing.empty()) {
        state.SkipWithError(missing.c_str());
        return;
    }
    if (overlays) {
        if (!frame_cycle_overlays::prepare_font(data_home.path())) {
            state.SkipWithError("the font's cartridge could not be stored");
            return;
        }
        before_frames = frame_cycle_overlays::set_up_graphics;
    }
    const bool models = scene == Scene::cube || scene == Scene::cube_and_grid || scene == Scene::whole;
    frame_cycle_models::SceneParts parts;
    if (scene == Scene::cube_and_grid) parts.grid = true;
    if (scene == Scene::whole) parts = frame_cycle_models::whole_scene;
    frame_cycle_models::Pictures pictures;
    if (models) {
        if (!frame_cycle_models::draw_pictures(data_home.path(), parts, pictures)) {
            state.SkipWithError("the font's cartridge could not be stored");
            return;
        }
        before_frames = [&pictures, parts](std::uint8_t* r, RegisterContext* ctx) {
            frame_cycle_models::set_up_scene(r, ctx, pictures, parts);
        };
    }
    session.start(models ? frame_cycle_models::bits : 16);
    std::uint8_t* rdram = session.rdram;
    const auto frame = [&] {
        if (overlays) frame_cycle_overlays::queue_overlays(rdram);
        if (models) frame_cycle_models::queue_frame(rdram, parts);
        return one_frame();
    };
    // The first frames wait for the renderer's pipelines.
    bool warm = true;
    for (int i = 0; i < 30 && warm; ++i) warm = frame();
    if (!warm) {
        state.SkipWithError("a frame never ended (no Vulkan device?)");
    } else {
        for (auto _ : state) {
            if (!frame()) {
                state.SkipWithError("a frame never ended");
                break;
            }
        }
        state.counters["frames_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    }
    session.close();
}

void BM_BorderedFrameEndToEnd(benchmark::State& state) { frames_end_to_end(state, Scene::bordered); }
void BM_TextFrameEndToEnd(benchmark::State& state) { frames_end_to_end(state, Scene::text); }
void BM_CubeFrameEndToEnd(benchmark::State& state) { frames_end_to_end(state, Scene::cube); }
void BM_CubeAndScreenSpritesFrameEndToEnd(benchmark::State& state) { frames_end_to_end(state, Scene::cube_and_grid); }
void BM_WholeSceneFrameEndToEnd(benchmark::State& state) { frames_end_to_end(state, Scene::whole); }
// One run per process: the service threads start once. Pick one with
// --benchmark_filter.
BENCHMARK(BM_BorderedFrameEndToEnd)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(300);
BENCHMARK(BM_TextFrameEndToEnd)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(300);
BENCHMARK(BM_CubeFrameEndToEnd)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(300);
BENCHMARK(BM_CubeAndScreenSpritesFrameEndToEnd)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(300);
BENCHMARK(BM_WholeSceneFrameEndToEnd)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(300);

}  // namespace
