#pragma once
// The mod menu as the program has it: the UI host on lavapipe with the
// program's own menus and documents, the runtime's real mod registry over
// a temporary user folder, and the archives of mod_archives.h. The shell's
// dialog hands over the paths a test chose, and texture-pack switches go to
// the port's own queue.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "aesk_testing/program_folder.h"
#include "aesk_testing/shell_output.h"
#include "aesk_testing/temp_folder.h"
#include "config_menu.h"
#include "halden/games.h"
#include "host_fixture.h"
#include "mod_archives.h"
#include "mod_menu.h"
#include "port/texture_packs.h"
#include "ui/program_menus.h"
#include "ui_context.h"
#include "uiengine/context.h"
#include "vantor/mod_access.h"
#include "veskor/graphics_config.h"

namespace mod_menu_test {

namespace fs = std::filesystem;

// The ids of "mods.json"'s list in its order, and which are enabled, read
// by Python's json module.
inline std::string mods_json_summary(const fs::path& user) {
    return aesk_testing::shell_run(
               "python3 -c 'import json, sys\n"
               "d = json.load(open(sys.argv[1]))\n"
               "g = d[\"games\"][\"aesk\"] if \"games\" in d else d\n"
               "print(\" \".join(g.get(\"mod_order\", [])))\n"
               "print(\" \".join(sorted(g.get(\"enabled_mods\", []))))\n"
               "' " +
               quoted((user / "mods.json").string()))
        .output;
}

class ModShell final : public vantorui::UiShellServices {
public:
    std::filesystem::path asset_path(const std::string& name) override {
        return std::filesystem::path(UI_TEST_ASSETS) / name;
    }
    SDL_Window* window() override { return shown_window; }
    void set_cursor_visible(bool) override {}
    vantorui::UiInputBinding controller_binding(unsigned, unsigned) override { return {}; }
    std::uint32_t controller_button_type() override { return 0; }
    bool input_scan_running() override { return false; }
    std::uint64_t take_scanned_input() override { return 0; }
    void open_file_dialog_multiple(const MultipleFileDialogCallback& callback) override {
        dialog_thread = std::this_thread::get_id();
        ++dialogs;
        callback(!chosen.empty(), chosen);
    }
    bool is_texture_pack_enable_option(const vantor::mods::ConfigOption& option) override {
        return tollan64::renderer::is_texture_pack_enable_option(option, true, vantorui::message_box);
    }
    void queue_secondary_texture_pack_enable(const std::string& mod_id) override {
        tollan64::renderer::queue_secondary_texture_pack_enable(mod_id);
    }
    void queue_secondary_texture_pack_disable(const std::string& mod_id) override {
        tollan64::renderer::queue_secondary_texture_pack_disable(mod_id);
    }

    // The window the UI is sized to; none by default.
    SDL_Window* shown_window = nullptr;
    std::vector<std::filesystem::path> chosen;
    std::atomic<int> dialogs{0};
    std::thread::id dialog_thread;
};

class ModMenuHost : public ui_host_test::UiHost {
protected:
    // Sets the user folder and the game up; the menus come with `start`.
    void SetUp() override {
        UiHost::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        veskor::apply_graphics_config(veskor::renderer::GraphicsConfig{});
        mod_menu_test::prepare_mods_of_fixture_game(user.path());
        vantorui::set_ui_shell_services(&mod_shell);
        vantorui::set_ui_menus(&vantorui::program_menus());
    }

    void TearDown() override {
        vantorui::try_close_current_context();
        UiHost::TearDown();
        vantor::reset_game_state_to_idle();
        vantor::forget_scanned_mods();
    }

    // Packs the mods, scans them, brings the UI up and shows the mods tab.
    void start(const std::vector<FixtureMod>& mods, std::uint32_t width = 1280, std::uint32_t height = 720) {
        ASSERT_TRUE(write_mods(scratch.path(), vantor::mods_folder_path(), mods));
        ::testing::internal::CaptureStdout();
        vantor::rescan_mod_folder();
        scan_output = ::testing::internal::GetCapturedStdout();
        for (const std::string& id : enabled_at_start) vantor::set_mod_enabled(id, true);
        makeTarget(width, height);
        init();
        vantorui::set_config_menu_tab(4);
        vantorui::show_context(vantorui::get_config_menu_context_id());
        frames(3);
        ASSERT_NE(menu(), nullptr);
    }

    void frames(int count) {
        for (int i = 0; i < count; ++i) frame();
    }

    vantorui::ModMenu* menu() { return vantorui::get_mod_menu(); }

    // Runs `body` on the menu as its own thread would: the UI mutex held
    // and the settings context open.
    template <typename F>
    void on_menu(F body) {
        std::lock_guard lock(vantorui::ui_mutex());
        const vantorui::ContextId settings = vantorui::get_config_menu_context_id();
        settings.open();
        body(*menu());
        settings.close();
    }

    std::vector<std::string> listed_ids() {
        std::vector<std::string> ids;
        for (const auto& d : vantor::all_mod_details("aesk")) ids.push_back(d.mod_id);
        return ids;
    }

    std::string text_of(vantorui::Element& element) {
        std::lock_guard lock(vantorui::ui_mutex());
        return element.base->inner_rml();
    }

    // The frame's pixel at window coordinates, RGBA.
    std::array<int, 4> pixel(int x, int y) const {
        const std::size_t at = (static_cast<std::size_t>(y) * targetWidth + static_cast<std::size_t>(x)) * 4;
        return {pixels[at], pixels[at + 1], pixels[at + 2], pixels[at + 3]};
    }

    aesk_testing::TempFolder user{"mod_menu_user"};
    aesk_testing::TempFolder scratch{"mod_menu_scratch"};
    ModShell mod_shell;
    std::vector<std::string> enabled_at_start;
    std::string scan_output;
};

}  // namespace mod_menu_test
