// The mod menu's costs over the runtime's mod registry in a temporary user
// folder, on the device the tests use (lavapipe here): one drag move over
// 500 rows (and what it allocates), the list rebuilt for 200 mods with
// their thumbnails queued, the draw hook's CPU time with 200 rows at 1080p
// (recorded, not submitted, so the GPU is left out) and one frame of the
// spacers' animation. A rig (device, UI, mods) is built once per shape and
// kept while the cases that share it run: libbenchmark calls a case several
// times, and building one costs seconds on lavapipe.
#include <benchmark/benchmark.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "aesk_testing/allocation_count.h"
#include "aesk_testing/strov/offscreen_frame.h"
#include "aesk_testing/temp_folder.h"
#include "bench_shell.h"
#include "config_menu.h"
#include "halden/games.h"
#include "mod_menu.h"
#include "strov/render_interface.h"
#include "tests/mod_archives.h"
#include "ui/program_menus.h"
#include "ui/ui_host.h"
#include "ui_context.h"
#include "vantor/mod_access.h"

namespace {

using namespace strov;

// The program's menus on a device, the mods tab shown with `mods` mods.
struct Rig {
    Rig(int mods, bool thumbnails) {
        render_interface = createInterface(Api::Vulkan);
        if (render_interface == nullptr) return;
        device = render_interface->createDevice("");
        if (device == nullptr) return;
        mod_menu_test::prepare_mods_of_fixture_game(user.path());
        std::vector<mod_menu_test::FixtureMod> list;
        for (int i = 0; i < mods; ++i) {
            mod_menu_test::FixtureMod m;
            m.id = "m" + std::to_string(1000 + i);
            m.name = "Mod " + std::to_string(i);
            m.short_description = "A mod of the benchmark";
            m.thumbnail = thumbnails;
            list.push_back(m);
        }
        if (!mod_menu_test::write_mods(scratch.path(), vantor::mods_folder_path(), list)) return;
        vantor::rescan_mod_folder();
        target = std::make_unique<aesk_testing::OffscreenFrame>(device.get(), 1920, 1080);
        vantorui::set_ui_shell_services(&shell);
        vantorui::set_ui_menus(&vantorui::program_menus());
        vantorui::init_hook(render_interface.get(), device.get());
        vantorui::hide_all_contexts();
        vantorui::set_config_menu_tab(4);
        vantorui::show_context(vantorui::get_config_menu_context_id());
        for (int i = 0; i < 3; ++i) frame();
    }
    ~Rig() {
        if (device != nullptr) vantorui::deinit_hook();
        vantorui::set_ui_menus(nullptr);
        vantorui::set_ui_shell_services(nullptr);
        vantor::forget_scanned_mods();
    }
    bool ready() const { return target != nullptr && target->framebuffer != nullptr && vantorui::get_mod_menu(); }
    void frame() {
        target->record({0.1f, 0.2f, 0.3f, 1.0f},
                       [](RenderCommandList* list, RenderFramebuffer* framebuffer) { vantorui::draw_hook(list, framebuffer); },
                       false);
    }
    template <typename F>
    void on_menu(F body) {
        std::lock_guard lock(vantorui::ui_mutex());
        const vantorui::ContextId settings = vantorui::get_config_menu_context_id();
        settings.open();
        body(*vantorui::get_mod_menu());
        settings.close();
    }

    aesk_testing::TempFolder user{"mod_menu_bench"};
    aesk_testing::TempFolder scratch{"mod_menu_bench_files"};
    ui_bench::BenchShell shell;
    std::unique_ptr<RenderInterface> render_interface;
    std::unique_ptr<RenderDevice> device;
    std::unique_ptr<aesk_testing::OffscreenFrame> target;
    int mods = 0;
    bool thumbnails = false;
};

// The rig of `mods` mods, the one kept when it has that shape; the UI is
// one per process, so a rig of another shape goes first.
Rig& rig_of(int mods, bool thumbnails) {
    static std::unique_ptr<Rig> kept;
    if (kept == nullptr || kept->mods != mods || kept->thumbnails != thumbnails) {
        kept.reset();
        kept = std::make_unique<Rig>(mods, thumbnails);
        kept->mods = mods;
        kept->thumbnails = thumbnails;
    }
    return *kept;
}

// Goal: at most 1 µs and no allocation per move.
void BM_DragMoveOver500Rows(benchmark::State& state) {
    Rig& rig = rig_of(500, false);
    if (!rig.ready()) {
        state.SkipWithError("no Vulkan device or no mods");
        return;
    }
    rig.on_menu([&](vantorui::ModMenu& menu) {
        menu.mod_dragged(250, {100, 100, vantorui::DragPhase::Begin});
        const float top = menu.mod_entry_middles.front();
        const float span = menu.mod_entry_middles.back() - top;
        std::uint64_t allocations = 0;
        std::uint64_t moves = 0;
        float y = top;
        for (auto _ : state) {
            y += 97.0f;
            if (y > top + span) y = top;
            const std::uint64_t before = aesk::testing::allocations_on_this_thread();
            menu.mod_dragged(250, {100, y, vantorui::DragPhase::Move});
            allocations += aesk::testing::allocations_on_this_thread() - before;
            ++moves;
        }
        state.counters["allocations_per_move"] = double(allocations) / double(moves);
        menu.mod_dragged(250, {100, menu.mod_entry_middles[250], vantorui::DragPhase::End});
    });
}
BENCHMARK(BM_DragMoveOver500Rows);

// The list taken down and built again for 200 mods, thumbnails queued.
void BM_ListRebuildWith200Mods(benchmark::State& state) {
    Rig& rig = rig_of(200, true);
    if (!rig.ready()) {
        state.SkipWithError("no Vulkan device or no mods");
        return;
    }
    for (auto _ : state) rig.on_menu([](vantorui::ModMenu& menu) { menu.refresh_mods(false); });
}
BENCHMARK(BM_ListRebuildWith200Mods)->Unit(benchmark::kMillisecond);

// Goal: at most 2 ms per frame at 1080p.
void BM_DrawWith200Rows(benchmark::State& state) {
    Rig& rig = rig_of(200, true);
    if (!rig.ready()) {
        state.SkipWithError("no Vulkan device or no mods");
        return;
    }
    for (auto _ : state) rig.frame();
}
BENCHMARK(BM_DrawWith200Rows)->Unit(benchmark::kMillisecond);

// One animation step of a spacer, as each frame runs it while it moves.
void BM_SpacerUpdate(benchmark::State& state) {
    Rig& rig = rig_of(200, true);
    if (!rig.ready()) {
        state.SkipWithError("no Vulkan device or no mods");
        return;
    }
    rig.on_menu([&](vantorui::ModMenu& menu) {
        vantorui::ModEntrySpacer& spacer = *menu.mod_entry_spacers[1];
        const vantorui::Event update{vantorui::EventType::Update, std::monostate{}};
        for (auto _ : state) {
            spacer.target_height = spacer.height < 64.0f ? 128.0f : 0.0f;
            spacer.process_event(update);
        }
    });
}
BENCHMARK(BM_SpacerUpdate);

}  // namespace
