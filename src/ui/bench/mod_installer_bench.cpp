// The main thread's time per drop (goal: at most 1 ms): only handing the
// request to the installer thread. The installation itself (here a request
// of files that are no mods, which ends in the error notice) runs outside
// the timing, on the program's menus on the device the tests use.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "aesk_testing/strov/offscreen_frame.h"
#include "aesk_testing/temp_folder.h"
#include "aesk_testing/wait.h"
#include "bench_shell.h"
#include "mod_installer.h"
#include "strov/render_interface.h"
#include "ui/program_menus.h"
#include "ui/prompt.h"
#include "ui/ui_host.h"
#include "ui/ui_shell.h"
#include "vantor/game_registry.h"
#include "vantor/mod_access.h"

namespace {

namespace fs = std::filesystem;
using namespace strov;

struct Rig {
    Rig() {
        render_interface = createInterface(Api::Vulkan);
        if (render_interface == nullptr) return;
        device = render_interface->createDevice("");
        if (device == nullptr) return;
        vantorui::set_ui_shell_services(&shell);
        vantorui::set_ui_menus(&vantorui::program_menus());
        vantorui::init_hook(render_interface.get(), device.get());
        vantor::set_user_config_folder(folder.path());
        vantor::prepare_mod_folders();
        ready = true;
    }
    ~Rig() {
        if (device != nullptr) vantorui::deinit_hook();
        vantorui::set_ui_menus(nullptr);
        vantorui::set_ui_shell_services(nullptr);
    }

    aesk_testing::TempFolder folder{"mod_installer_bench"};
    ui_bench::BenchShell shell;
    std::unique_ptr<RenderInterface> render_interface;
    std::unique_ptr<RenderDevice> device;
    bool ready = false;
};

void BM_DropHandOver(benchmark::State& state) {
    Rig rig;
    if (!rig.ready) {
        state.SkipWithError("no Vulkan device");
        return;
    }
    std::vector<fs::path> paths;
    for (int i = 0; i < state.range(0); ++i) {
        paths.push_back(rig.folder / ("dropped_" + std::to_string(i) + ".vtm"));
        std::ofstream(paths.back()) << "not a zip";
    }
    for (auto _ : state) {
        vantorui::drop_files(paths);
        state.PauseTiming();
        if (!aesk_testing::wait_until(vantorui::mod_installer_idle)) {
            state.SkipWithError("the installer did not finish");
            return;
        }
        vantorui::close_prompt();
        state.ResumeTiming();
    }
}

BENCHMARK(BM_DropHandOver)->Arg(1)->Arg(64)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
