#pragma once
// The settings menu's state and its option pages' data models, shared by
// the menu and its pages; used under the UI mutex.
#include "menu_models.h"
#include "veskor/graphics_config.h"

#include <string>
#include <vector>

namespace uiengine {
class Context;
class DataModel;
}  // namespace uiengine

namespace vantorui {

struct ConfigMenuState {
    // Every field zero until the renderer's configuration is copied in.
    veskor::renderer::GraphicsConfig edit_copy = zero_config();
    bool msaa2x_supported = false;
    bool msaa4x_supported = false;
    bool msaa8x_supported = false;
    bool sample_positions_supported = false;
    // The scanned game input and slot, -1 when no scan runs.
    int active_binding_input = -1;
    int active_binding_slot = -1;
    bool keyboard_device = false;
    bool controller_navigation = true;
    // The option row under the pointer or focus, shared by the pages.
    int cur_config_index = -1;
    // The controls page's row, -1 for none.
    int cur_input_row = -1;
    // The debug page's warp and time choice.
    int area_index = 0;
    int scene_index = 0;
    int entrance_index = 0;
    std::vector<std::string> area_names;
    std::vector<std::string> scene_names;
    std::vector<std::string> entrance_names;
    int debug_time_day = 1;
    int debug_time_hour = 12;
    int debug_time_minute = 0;

    static veskor::renderer::GraphicsConfig zero_config();
};

ConfigMenuState& config_state();

// "cur_config_index" and its event "set_cur_config_index" in the model.
void bind_config_list_events(uiengine::DataModel& model, MenuModel which);

void make_general_bindings(uiengine::Context& context);
void make_graphics_bindings(uiengine::Context& context);
void make_sound_bindings(uiengine::Context& context);
void make_controls_bindings(uiengine::Context& context);
void make_debug_bindings(uiengine::Context& context);

// The debug page's events: `value` is the chosen index, absent when the
// event carried none.
void area_index_changed(const int* value);
void scene_index_changed(const int* value);
void do_warp();
void set_time();

// Whether any of the eleven fields differs from the live configuration.
bool graphics_options_changed();

}  // namespace vantorui
