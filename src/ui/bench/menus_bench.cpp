// The settings menu's costs on the device the tests use (lavapipe here): the
// draw hook's CPU time for each tab at 1080p and 2160p (recorded, not
// submitted, so the GPU is left out), layout passes in frames where nothing
// changed, and the frame after the controls page's bindings were marked.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

#include "aesk_testing/strov/offscreen_frame.h"
#include "bench_shell.h"
#include "config_menu.h"
#include "menu_models.h"
#include "strov/render_interface.h"
#include "ui/program_menus.h"
#include "ui/ui_host.h"
#include "ui/ui_shell.h"
#include "uiengine/document.h"
#include "vantor/game_registry.h"

namespace {

using namespace strov;

// The program's menus on a device, the settings menu shown on one tab.
struct Rig {
    Rig(uint32_t width, uint32_t height, int tab) {
        render_interface = createInterface(Api::Vulkan);
        if (render_interface == nullptr) return;
        device = render_interface->createDevice("");
        if (device == nullptr) return;
        target = std::make_unique<aesk_testing::OffscreenFrame>(device.get(), width, height);
        vantorui::set_ui_shell_services(&shell);
        vantorui::set_ui_menus(&vantorui::program_menus());
        vantorui::init_hook(render_interface.get(), device.get());
        vantor::begin_game("bench");
        vantorui::hide_all_contexts();
        vantorui::set_config_menu_tab(tab);
        vantorui::show_context(vantorui::get_config_menu_context_id());
        for (int i = 0; i < 3; ++i) frame();
    }
    ~Rig() {
        if (device != nullptr) vantorui::deinit_hook();
        vantorui::set_ui_menus(nullptr);
        vantorui::set_ui_shell_services(nullptr);
        vantor::reset_game_state_to_idle();
    }
    bool ready() const { return target != nullptr && target->framebuffer != nullptr; }
    void frame() {
        target->record({0.1f, 0.2f, 0.3f, 1.0f},
                       [](RenderCommandList* list, RenderFramebuffer* framebuffer) { vantorui::draw_hook(list, framebuffer); },
                       false);
    }
    std::uint64_t layout_passes() {
        std::lock_guard lock(vantorui::ui_mutex());
        return vantorui::get_config_menu_context_id().get_document()->layout_passes();
    }

    ui_bench::BenchShell shell;
    std::unique_ptr<RenderInterface> render_interface;
    std::unique_ptr<RenderDevice> device;
    std::unique_ptr<aesk_testing::OffscreenFrame> target;
};

// Goal: at most 2 ms per frame at 1080p.
void BM_SettingsTabDraw(benchmark::State& state) {
    Rig rig(uint32_t(state.range(1)) * 16 / 9, uint32_t(state.range(1)), int(state.range(0)));
    if (!rig.ready()) {
        state.SkipWithError("no Vulkan device");
        return;
    }
    for (auto _ : state) rig.frame();
}
BENCHMARK(BM_SettingsTabDraw)
    ->ArgsProduct({{0, 1, 2, 3, 4, 5}, {1080, 2160}})
    ->ArgNames({"tab", "height"})
    ->Unit(benchmark::kMillisecond);

// Goal: no layout pass in a frame where nothing changed.
void BM_IdleMenuLayoutPasses(benchmark::State& state) {
    Rig rig(1920, 1080, 2);
    if (!rig.ready()) {
        state.SkipWithError("no Vulkan device");
        return;
    }
    const std::uint64_t before = rig.layout_passes();
    std::uint64_t frames = 0;
    for (auto _ : state) {
        rig.frame();
        ++frames;
    }
    state.counters["layout_passes_per_frame"] = double(rig.layout_passes() - before) / double(frames);
}
BENCHMARK(BM_IdleMenuLayoutPasses)->Unit(benchmark::kMillisecond);

// The controls page brought up to date after its bindings changed.
void BM_ControlsRefreshAfterMarkingInputs(benchmark::State& state) {
    Rig rig(1920, 1080, 1);
    if (!rig.ready()) {
        state.SkipWithError("no Vulkan device");
        return;
    }
    for (auto _ : state) {
        vantorui::mark_menu_variable(vantorui::MenuModel::controls, "inputs");
        rig.frame();
    }
}
BENCHMARK(BM_ControlsRefreshAfterMarkingInputs)->Unit(benchmark::kMillisecond);

}  // namespace
