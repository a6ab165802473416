#pragma once
// The menus' data models as the rest of the UI reaches them: each is set
// once the settings menu or the launcher made it, and marking a variable of
// a model that does not exist yet does nothing, so the configuration reader
// can fill the option store before the UI is up.
#include <string_view>

namespace uiengine {
class DataModel;
}

namespace vantorui {

enum class MenuModel { launcher, nav_help, general, controls, graphics, sound, debug, count };

void set_menu_model(MenuModel which, uiengine::DataModel* model);
// Null until made.
uiengine::DataModel* menu_model(MenuModel which);
// Under the UI mutex, since the frame reads what is marked.
void mark_menu_variable(MenuModel which, std::string_view name);
void mark_all_menu_variables(MenuModel which);

}  // namespace vantorui
