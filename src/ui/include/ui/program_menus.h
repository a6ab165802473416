#pragma once
// The program's two menus, the launcher and the settings menu, as the UI
// host drives them; the program installs them with `set_ui_menus`.
#include "ui/menu_controller.h"

namespace vantorui {

UiMenus& program_menus();

}  // namespace vantorui
