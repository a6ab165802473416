// The settings menu's general, graphics and sound pages: their data models
// over the option store and the menu's copy of the graphics configuration.
#include "config_pages.h"

#include <cstdio>
#include <stdexcept>
#include <string>

#include "option_words.h"
#include "ui/option_names.h"
#include "ui/settings.h"
#include "ui/ui_shell.h"
#include "uiengine/context.h"
#include "uiengine/data_model.h"
#include "uiengine/event.h"
#include "veskor/events.h"

namespace vantorui {

namespace {

using veskor::renderer::GraphicsConfig;
using veskor::renderer::Resolution;

// An enumeration shown by its name from the configuration files' table;
// every change re-evaluates the graphics page's change marker.
template <typename E, typename Get, typename Set>
void bind_option(uiengine::DataModel& model, const char* name, Get get, Set set, const char* also_mark = nullptr) {
    model.bind_function(
        name,
        [get](uiengine::Variant& out) {
            const E value = get();
            const std::string text = nlohmann::json(value).template get<std::string>();
            if (text.empty()) throw std::runtime_error("Invalid value :" + std::to_string(static_cast<int>(value)));
            out = text;
        },
        [set, also_mark](const uiengine::Variant& value) {
            set(nlohmann::json(value.to_string()).template get<E>());
            mark_menu_variable(MenuModel::graphics, "options_changed");
            mark_menu_variable(MenuModel::graphics, "ds_info");
            if (also_mark != nullptr) mark_menu_variable(MenuModel::graphics, also_mark);
        });
}

// An option of the graphics copy, by its field.
template <typename E>
void bind_graphics_option(uiengine::DataModel& model, const char* name, E GraphicsConfig::*field,
                          const char* also_mark = nullptr) {
    bind_option<E>(
        model, name, [field] { return config_state().edit_copy.*field; },
        [field](E value) { config_state().edit_copy.*field = value; }, also_mark);
}

// A whole-number option read and written as an int; what does not read as
// one stores 0.
template <typename Get, typename Set>
void bind_int(uiengine::DataModel& model, const char* name, Get get, Set set) {
    model.bind_function(
        name, [get](uiengine::Variant& out) { out = static_cast<int>(get()); },
        [set](const uiengine::Variant& value) { set(value.to_int()); });
}

// A sound setting: one atomic word the audio thread reads while the page
// writes it.
template <typename T>
void bind_atomic(uiengine::DataModel& model, const char* name, std::atomic<T>* word) {
    std::string marked(name);
    model.bind_function(
        name, [word](uiengine::Variant& out) { out = static_cast<int>(word->load()); },
        [word, marked, model_ptr = &model](const uiengine::Variant& value) {
            word->exchange(static_cast<T>(value.to_int()));
            model_ptr->dirty_variable(marked);
        });
}

std::string downsampling_info(const GraphicsConfig& config) {
    if (config.res_option != Resolution::Original && config.res_option != Resolution::Original2x) {
        return "Downsampling is not available at auto resolution";
    }
    const bool doubled = config.res_option == Resolution::Original2x;
    switch (config.ds_option) {
        case 2: return doubled ? "Rendered in 960p and scaled to 480p" : "Rendered in 480p and scaled to 240p";
        case 4: return doubled ? "Rendered in 4K and scaled to 480p" : "Rendered in 960p and scaled to 240p";
        default: return {};
    }
}

std::string apply_help() {
    if (!config_state().controller_navigation) return " \uFF26";
    std::string out;
    for (unsigned slot = 0; slot < 2; ++slot) {
        const std::string text = ui_shell().binding_display_name(ui_shell().controller_binding(apply_menu_input, slot));
        if (!text.empty()) out += text + " ";
    }
    return out;
}

uiengine::DataModel& make_model(uiengine::Context& context, const char* name, const char* failure) {
    uiengine::DataModel* model = context.create_data_model(name);
    if (model == nullptr) throw std::runtime_error(failure);
    return *model;
}

}  // namespace

GraphicsConfig ConfigMenuState::zero_config() {
    GraphicsConfig zero;
    zero.res_option = {};
    zero.msaa_option = {};
    zero.rr_manual_value = 0;
    zero.ds_option = 0;
    return zero;
}

ConfigMenuState& config_state() {
    static ConfigMenuState state;
    return state;
}

bool graphics_options_changed() {
    return !(veskor::read_graphics_config() == config_state().edit_copy);
}

void bind_config_list_events(uiengine::DataModel& model, MenuModel which) {
    model.bind(std::string_view("cur_config_index"), &config_state().cur_config_index);
    model.bind_event_callback("set_cur_config_index", [which](uiengine::Element&, const uiengine::DataArguments& args) {
        if (args.size() < 1) return;  // the engine has already named the missing argument
        const int index = args[0].to_int();
        const uiengine::Event* event = uiengine::event_at_data_bindings();
        // The pointer leaving a child of the row bubbles up as the row's
        // own mouseout: the row is still under the pointer.
        if (index == -1 && event != nullptr && event->type() == "mouseout" && event->current_element() != event->target()) {
            return;
        }
        config_state().cur_config_index = index;
        mark_menu_variable(which, "cur_config_index");
    });
}

void make_general_bindings(uiengine::Context& context) {
    using namespace tollan64;
    uiengine::DataModel& model = make_model(context, "general_model", "Failed to make RmlUi data model for the control options menu");
    bind_config_list_events(model, MenuModel::general);
    bind_int(model, "rumble_strength", get_rumble_strength, set_rumble_strength);
    bind_int(model, "gyro_sensitivity", get_gyro_sensitivity, set_gyro_sensitivity);
    bind_int(model, "mouse_sensitivity", get_mouse_sensitivity, set_mouse_sensitivity);
    bind_int(model, "joystick_deadzone", get_joystick_deadzone, set_joystick_deadzone);
    bind_option<TargetingMode>(model, "targeting_mode", get_targeting_mode, set_targeting_mode);
    bind_option<vantor::BackgroundInputMode>(model, "background_input_mode", get_background_input_mode,
                                             set_background_input_mode);
    bind_option<AutosaveMode>(model, "autosave_mode", get_autosave_mode, set_autosave_mode);
    bind_option<CameraInvertMode>(model, "camera_invert_mode", get_camera_invert_mode, set_camera_invert_mode);
    bind_option<AnalogCamMode>(model, "analog_cam_mode", get_analog_cam_mode, set_analog_cam_mode);
    bind_option<CameraInvertMode>(model, "analog_camera_invert_mode", get_analog_camera_invert_mode,
                                  set_analog_camera_invert_mode);
    set_menu_model(MenuModel::general, &model);
}

void make_graphics_bindings(uiengine::Context& context) {
    uiengine::DataModel& model = make_model(context, "graphics_model", "Failed to make RmlUi data model for the graphics config menu");
    ConfigMenuState& state = config_state();
    // No wait for the renderer: it copies the configuration in again once
    // it is up.
    state.edit_copy = veskor::read_graphics_config();
    bind_config_list_events(model, MenuModel::graphics);
    bind_graphics_option(model, "res_option", &GraphicsConfig::res_option, "ds_option");
    bind_graphics_option(model, "wm_option", &GraphicsConfig::wm_option);
    bind_graphics_option(model, "ar_option", &GraphicsConfig::ar_option);
    bind_graphics_option(model, "hr_option", &GraphicsConfig::hr_option);
    bind_graphics_option(model, "msaa_option", &GraphicsConfig::msaa_option);
    bind_graphics_option(model, "rr_option", &GraphicsConfig::rr_option);
    bind_int(
        model, "rr_manual_value", [] { return config_state().edit_copy.rr_manual_value; },
        [](int value) {
            config_state().edit_copy.rr_manual_value = value;
            mark_menu_variable(MenuModel::graphics, "options_changed");
        });
    bind_int(
        model, "ds_option",
        [] {
            const GraphicsConfig& copy = config_state().edit_copy;
            return copy.res_option == Resolution::Auto ? 1 : copy.ds_option;
        },
        [](int value) {
            config_state().edit_copy.ds_option = value;
            mark_menu_variable(MenuModel::graphics, "options_changed");
            mark_menu_variable(MenuModel::graphics, "ds_info");
        });
    model.bind_function("display_refresh_rate", [](uiengine::Variant& out) {
        out = static_cast<std::uint64_t>(static_cast<std::uint32_t>(veskor::get_display_refresh_rate()));
    });
    model.bind_function("options_changed", [](uiengine::Variant& out) { out = graphics_options_changed(); });
    model.bind_function("ds_info", [](uiengine::Variant& out) { out = downsampling_info(config_state().edit_copy); });
    model.bind_function("gfx_help__apply", [](uiengine::Variant& out) { out = apply_help(); });
    model.bind("msaa2x_supported", &state.msaa2x_supported);
    model.bind("msaa4x_supported", &state.msaa4x_supported);
    model.bind("msaa8x_supported", &state.msaa8x_supported);
    model.bind("sample_positions_supported", &state.sample_positions_supported);
    set_menu_model(MenuModel::graphics, &model);
}

void make_sound_bindings(uiengine::Context& context) {
    uiengine::DataModel& model = make_model(context, "sound_options_model", "Failed to make RmlUi data model for the sound options menu");
    bind_config_list_events(model, MenuModel::sound);
    set_menu_model(MenuModel::sound, &model);
    bind_atomic(model, "main_volume", &tollan64::main_volume_word());
    bind_atomic(model, "bgm_volume", &tollan64::bgm_volume_word());
    bind_atomic(model, "low_health_beeps_enabled", &tollan64::low_health_beeps_word());
}

}  // namespace vantorui
