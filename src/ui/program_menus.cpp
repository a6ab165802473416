/*
 * Connects the UI host's menu interface to the launcher, the settings menu and its mod sub-menu by
 * forwarding each call to a function of those menus. It holds no state of its own.
 */
#include "ui/program_menus.h"

#include "config_menu.h"
#include "launcher_menu.h"
#include "mod_menu.h"

namespace vantorui {

namespace {

class ProgramMenus final : public UiMenus {
public:
    std::unique_ptr<MenuController> create_launcher() override { return LauncherMenu::create(); }
    std::unique_ptr<MenuController> create_config_menu() override { return ConfigMenu::create(); }
    ContextId launcher_context_id() override { return get_launcher_context_id(); }
    ContextId config_menu_context_id() override { return get_config_menu_context_id(); }
    ContextId config_sub_menu_context_id() override { return get_config_sub_menu_context_id(); }
    // The `vantorui::` is needed: without it the name would find this member, which would call
    // itself without end.
    void set_nav_help_focus_state(bool controller) override { vantorui::set_nav_help_focus_state(controller); }
    void finish_input_binding_scan(std::uint64_t scanned) override { vantorui::finish_input_binding_scan(scanned); }
};

}  // namespace

UiMenus& program_menus() {
    static ProgramMenus menus;
    return menus;
}

}  // namespace vantorui
