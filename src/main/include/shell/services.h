#pragma once
// The neighbours' services that the shell calls: the UI with its menus, and
// the game port layer. `run_program` installs the ones it is given; until
// then, and for the shell's parts used on their own, the default UI and port
// layer serve, with no menus.
#include "port/port_services.h"
#include "ui/ui_services.h"

namespace vantorui {
class UiMenus;
}

namespace tollan64 {

struct ShellServices {
    vantorui::UiServices* ui = nullptr;
    PortServices* port = nullptr;
    // The menus the UI draws; null: no launcher and no settings menu.
    vantorui::UiMenus* menus = nullptr;
};

// The UI with the program's menus (the launcher and the settings menu) and
// the game's port layer, wired to this shell's window and input scan; they
// live as long as the process.
ShellServices default_shell_services();

// `ui` and `port` must be set; the services must outlive every caller, the
// runtime's threads among them.
void install_shell_services(const ShellServices& services);

// The services in use.
vantorui::UiServices& shell_ui();
PortServices& shell_port();

}  // namespace tollan64
