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
// and the texture, ImageMagick. The cycle's service threads start once per
// process, so every run of a case is a child process of its own.
#include <benchmark/benchmark.h>

#include "aesk_testing/bench/in_child.h"
#include "aesk_testing/host_probes.h"
#include "aesk_testing/temp_folder.h"
#include "frame_cycle_models.h"
#include "frame_cycle_overlays.h"

namespace {

using namespace frame_cycle_fixture;

enum class Scene { bordered, text, cube, cube_and_grid, whole };

// Frames of the cycle the fixture starts; with the text the time bars'
// spans and the text are queued before each.
void frames_end_to_end(aesk_bench::ChildCase& state, Scene scene) {
    const bool overlays = scene == Scene::text;
    if (!aesk_testing::display_missing().empty()) {
        state.skip("needs an X server (DISPLAY)");
        return;
    }
    aesk_testing::TempFolder data_home("port_frame_cycle_bench");
    CycleSession session;
    const std::string missing = session.open("frame cycle benchmark", width, height, data_home.path());
    if (!missing.empty()) {
        state.skip(missing.c_str());
        return;
    }
    if (overlays) {
        if (!frame_cycle_overlays::prepare_font(data_home.path())) {
            state.skip("the font's cartridge could not be stored");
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
            state.skip("the font's cartridge could not be stored");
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
        state.skip("a frame never ended (no Vulkan device?)");
    } else {
        state.time(frame, "a frame never ended");
        if (state.seconds() > 0) state.counters["frames_per_s"] = double(state.iterations()) / state.seconds();
    }
    session.close();
}

void in_child(benchmark::State& state, Scene scene) {
    aesk_bench::run_case_in_child(state, [scene](aesk_bench::ChildCase& child) { frames_end_to_end(child, scene); });
}

void BM_BorderedFrameEndToEnd(benchmark::State& state) { in_child(state, Scene::bordered); }
void BM_TextFrameEndToEnd(benchmark::State& state) { in_child(state, Scene::text); }
void BM_CubeFrameEndToEnd(benchmark::State& state) { in_child(state, Scene::cube); }
void BM_CubeAndScreenSpritesFrameEndToEnd(benchmark::State& state) { in_child(state, Scene::cube_and_grid); }
void BM_WholeSceneFrameEndToEnd(benchmark::State& state) { in_child(state, Scene::whole); }
BENCHMARK(BM_BorderedFrameEndToEnd)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_TextFrameEndToEnd)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_CubeFrameEndToEnd)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_CubeAndScreenSpritesFrameEndToEnd)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_WholeSceneFrameEndToEnd)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace
