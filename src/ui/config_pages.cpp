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
    // The setter keeps also_mark as a bare pointer, so callers must pass a string literal or
    // something else that outlives the model.
    model.bind_function(
        name,
        [get](uiengine::Variant& out) {
            // The enumeration goes through its JSON form to get its name, and the setter takes the
            // same way back. The page and the configuration files thus share one table of names.
            const E value = get();
            const std::string text = nlohmann::json(value).template get<std::string>();
            // An empty name would leave the page with no choice selected, so it is treated as an
            // error and the number is reported.
            if (text.empty()) throw std::runtime_error("Invalid value :" + std::to_string(static_cast<int>(value)));
            out = text;
        },
        [set, also_mark](const uiengine::Variant& value) {
            set(nlohmann::json(value.to_string()).template get<E>());
            // Marked for options of every page, since this helper cannot tell a graphics field
            // from another. For an option outside the graphics copy the getters give the same
            // answers as before.
            mark_menu_variable(MenuModel::graphics, "options_changed");
            mark_menu_variable(MenuModel::graphics, "ds_info");
            if (also_mark != nullptr) mark_menu_variable(MenuModel::graphics, also_mark);
        });
}

// An option of the graphics copy, by its field.
template <typename E>
void bind_graphics_option(uiengine::DataModel& model, const char* name, E GraphicsConfig::*field,
                          const char* also_mark = nullptr) {
    // Only the member pointer is captured and the copy is looked up at each call. Replacing the
    // whole edit_copy, as a discard does, therefore needs no new binding.
    bind_option<E>(
        model, name, [field] { return config_state().edit_copy.*field; },
        [field](E value) { config_state().edit_copy.*field = value; }, also_mark);
}

// A whole-number option read and written as an int; what does not read as
// one stores 0.
template <typename Get, typename Set>
void bind_int(uiengine::DataModel& model, const char* name, Get get, Set set) {
    // Marks nothing after a write. An option that others depend on has to do so in its own setter,
    // as the graphics page's two whole numbers do.
    model.bind_function(
        name, [get](uiengine::Variant& out) { out = static_cast<int>(get()); },
        [set](const uiengine::Variant& value) { set(value.to_int()); });
}

// A sound setting: one atomic word the audio thread reads while the page
// writes it.
template <typename T>
void bind_atomic(uiengine::DataModel& model, const char* name, std::atomic<T>* word) {
    // An owned copy of the name, because the setter runs long after this call has returned.
    std::string marked(name);
    model.bind_function(
        name, [word](uiengine::Variant& out) { out = static_cast<int>(word->load()); },
        [word, marked, model_ptr = &model](const uiengine::Variant& value) {
            // Takes effect at once, as the word itself is the setting: the sound page has no copy
            // to apply or discard.
            word->exchange(static_cast<T>(value.to_int()));
            // Marked through the model directly, so other views of the same value on the page
            // follow the control that changed it.
            model_ptr->dirty_variable(marked);
        });
}

std::string downsampling_info(const GraphicsConfig& config) {
    // Asked first, because the downsampling factor says nothing at other resolutions, whatever is
    // stored in it.
    if (config.res_option != Resolution::Original && config.res_option != Resolution::Original2x) {
        return "Downsampling is not available at auto resolution";
    }
    const bool doubled = config.res_option == Resolution::Original2x;
    // The factor multiplies the output height: 240 lines with factor 4 are rendered as 960.
    // Doubled resolution starts from 480. A factor without a case, such as 1, gives an empty text.
    switch (config.ds_option) {
        case 2: return doubled ? "Rendered in 960p and scaled to 480p" : "Rendered in 480p and scaled to 240p";
        case 4: return doubled ? "Rendered in 4K and scaled to 480p" : "Rendered in 960p and scaled to 240p";
        default: return {};
    }
}

// The key or buttons that apply the graphics. With the keyboard in use it is a fixed glyph; with a
// controller it is the name of each bound slot followed by a space, or an empty text when neither
// slot is bound.
std::string apply_help() {
    if (!config_state().controller_navigation) return " \uFF26";
    std::string out;
    for (unsigned slot = 0; slot < 2; ++slot) {
        const std::string text = ui_shell().binding_display_name(ui_shell().controller_binding(apply_menu_input, slot));
        if (!text.empty()) out += text + " ";
    }
    return out;
}

// Turns a refused model into an exception carrying the page's own message, so the callers can work
// with a reference. The context keeps ownership.
uiengine::DataModel& make_model(uiengine::Context& context, const char* name, const char* failure) {
    uiengine::DataModel* model = context.create_data_model(name);
    if (model == nullptr) throw std::runtime_error(failure);
    return *model;
}

}  // namespace

// Only these four fields are set here; the others keep what GraphicsConfig gives them when default
// constructed.
GraphicsConfig ConfigMenuState::zero_config() {
    GraphicsConfig zero;
    zero.res_option = {};
    zero.msaa_option = {};
    zero.rr_manual_value = 0;
    zero.ds_option = 0;
    return zero;
}

// Built on first use, so the reference that the menu's source takes during static initialization
// is valid in whatever order the sources are initialized. It lives until the program ends, which
// lets models bind addresses inside it.
ConfigMenuState& config_state() {
    static ConfigMenuState state;
    return state;
}

// Compares afresh each time instead of keeping a flag. Changing an option and then changing it
// back therefore counts as no change, and closing the menu asks nothing.
bool graphics_options_changed() {
    return !(veskor::read_graphics_config() == config_state().edit_copy);
}

// Gives a page its row highlight. General, graphics, sound and debug bind the same index, so there
// is one highlighted row for all of them, and which names the model that has to be told.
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
    // The getters and setters of this page go straight to the option store, with no copy in
    // between, so changes need no apply step.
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
    // The resolution also decides which downsampling value is shown, so that variable is marked
    // along with it.
    bind_graphics_option(model, "res_option", &GraphicsConfig::res_option, "ds_option");
    bind_graphics_option(model, "wm_option", &GraphicsConfig::wm_option);
    bind_graphics_option(model, "ar_option", &GraphicsConfig::ar_option);
    bind_graphics_option(model, "hr_option", &GraphicsConfig::hr_option);
    bind_graphics_option(model, "msaa_option", &GraphicsConfig::msaa_option);
    bind_graphics_option(model, "rr_option", &GraphicsConfig::rr_option);
    // A plain number cannot use the enumeration helper, so its setter marks the change marker
    // itself.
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
            // At automatic resolution the page shows factor 1 while the stored one is kept: with 4
            // stored, switching to Auto shows 1 and switching back to Original shows 4 again.
            return copy.res_option == Resolution::Auto ? 1 : copy.ds_option;
        },
        [](int value) {
            config_state().edit_copy.ds_option = value;
            mark_menu_variable(MenuModel::graphics, "options_changed");
            // The explanatory text is derived from the factor, so it is read again with it.
            mark_menu_variable(MenuModel::graphics, "ds_info");
        });
    model.bind_function("display_refresh_rate", [](uiengine::Variant& out) {
        // Narrowed to 32 unsigned bits before widening, so that a signed value is not
        // sign-extended over the upper half.
        out = static_cast<std::uint64_t>(static_cast<std::uint32_t>(veskor::get_display_refresh_rate()));
    });
    // This and the next two are computed and cannot be written by the page. They are only as fresh
    // as the last mark, so code that changes what they read must mark them.
    model.bind_function("options_changed", [](uiengine::Variant& out) { out = graphics_options_changed(); });
    model.bind_function("ds_info", [](uiengine::Variant& out) { out = downsampling_info(config_state().edit_copy); });
    model.bind_function("gfx_help__apply", [](uiengine::Variant& out) { out = apply_help(); });
    // Bound by address into the static state. The values are filled in when the renderer reports
    // its support, and that call marks the whole model.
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
    // The model keeps the address of the word, so the reference returned must be to an object that
    // outlives the model.
    bind_atomic(model, "main_volume", &tollan64::main_volume_word());
    bind_atomic(model, "bgm_volume", &tollan64::bgm_volume_word());
    bind_atomic(model, "low_health_beeps_enabled", &tollan64::low_health_beeps_word());
}

}  // namespace vantorui

namespace vantorui {

namespace {

// Asked each time instead of stored, so all range checks here use the shell's current count.
int input_total() {
    return ui_shell().input_count();
}

// The binding a page reads: the keyboard's or the controller's, as the page shows.
UiInputBinding shown_binding(int input, int slot) {
    return ui_shell().input_binding(static_cast<unsigned>(input), static_cast<unsigned>(slot), config_state().keyboard_device);
}

// Pointers carry the input and slot, never a record: the values are read
// from the input layer each time.
void* encode(int value) {
    // Shifted by one so that input 0 does not turn into a null pointer: 0 is stored as 1 and 6 as
    // 7. The result is a number in disguise and must never be dereferenced.
    return reinterpret_cast<void*>(static_cast<std::intptr_t>(value) + 1);
}
// Undoes the shift of encode. It is meant only for pointers made there; a null pointer would give
// -1.
int decode(void* pointer) {
    return static_cast<int>(reinterpret_cast<std::intptr_t>(pointer) - 1);
}

// The end of the path: the display name of one binding. Its pointer holds input * 2 + slot, so
// code 7 is input 3, slot 1.
class InputFieldVariableDefinition final : public uiengine::VariableDefinition {
public:
    InputFieldVariableDefinition() : VariableDefinition(Kind::Scalar) {}
    bool get(void* pointer, uiengine::Variant& out) override {
        const int code = decode(pointer);
        out = ui_shell().binding_display_name(shown_binding(code / 2, code % 2));
        return true;
    }
    // Read-only to the document. A binding is changed through the model's event callbacks, which
    // also tell the shell.
    bool set(void*, const uiengine::Variant&) override { return false; }
};

// The two slots of one input. Its pointer holds the input number alone.
class BindingContainerVariableDefinition final : public uiengine::VariableDefinition {
public:
    BindingContainerVariableDefinition() : VariableDefinition(Kind::Array) {}
    bool get(void*, uiengine::Variant&) override { return false; }
    bool set(void*, const uiengine::Variant&) override { return false; }
    int size(void*) override { return 2; }
    uiengine::DataVariable child(void* pointer, const uiengine::DataAddressEntry& entry) override;
};

// All inputs by number. It needs no pointer, because the index in the address says everything.
class BindingArrayContainerVariableDefinition final : public uiengine::VariableDefinition {
public:
    BindingArrayContainerVariableDefinition() : VariableDefinition(Kind::Array) {}
    bool get(void*, uiengine::Variant&) override { return false; }
    bool set(void*, const uiengine::Variant&) override { return false; }
    int size(void*) override { return input_total(); }
    uiengine::DataVariable child(void*, const uiengine::DataAddressEntry& entry) override;
};

// The root of "inputs", reached in two ways: inputs.array[3][1] goes by number, and a member named
// after an input's enum name leads to the same pair definition, followed by the slot.
class InputContainerVariableDefinition final : public uiengine::VariableDefinition {
public:
    InputContainerVariableDefinition() : VariableDefinition(Kind::Struct) {}
    bool get(void*, uiengine::Variant&) override { return true; }
    bool set(void*, const uiengine::Variant&) override { return false; }
    int size(void*) override { return input_total(); }
    uiengine::DataVariable child(void*, const uiengine::DataAddressEntry& entry) override;
};

// One object of each kind serves all inputs, as the definitions hold no input of their own. They
// have static lifetime because the variables handed to the engine point at them.
InputFieldVariableDefinition field_definition;
BindingContainerVariableDefinition pair_definition;
BindingArrayContainerVariableDefinition array_definition;

uiengine::DataVariable BindingContainerVariableDefinition::child(void* pointer, const uiengine::DataAddressEntry& entry) {
    // An empty variable tells the engine that the address does not exist. A named member or a slot
    // other than 0 and 1 ends here, before it could be encoded as part of the neighbouring input.
    if (!entry.name.empty() || entry.index < 0 || entry.index > 1) return {};
    // Input 3 with slot 1 becomes 3 * 2 + 1 = 7, which the field definition takes apart again.
    return uiengine::DataVariable(&field_definition, encode(decode(pointer) * 2 + entry.index));
}

uiengine::DataVariable BindingArrayContainerVariableDefinition::child(void*, const uiengine::DataAddressEntry& entry) {
    // The upper bound is needed because the shell is later asked for this input without another
    // check.
    if (!entry.name.empty() || entry.index < 0 || entry.index >= input_total()) return {};
    return uiengine::DataVariable(&pair_definition, encode(entry.index));
}

uiengine::DataVariable InputContainerVariableDefinition::child(void*, const uiengine::DataAddressEntry& entry) {
    // Tested before the enum names, so the word "array" is reserved and cannot name an input.
    if (entry.name == "array") return uiengine::DataVariable(&array_definition, nullptr);
    if (entry.name.empty()) return {};
    const int input = ui_shell().input_from_enum_name(entry.name);
    // A name the shell does not know must not reach encode, so the number it returns is held to
    // the same range as an index.
    if (input < 0 || input >= input_total()) return {};
    return uiengine::DataVariable(&pair_definition, encode(input));
}

// Documents always pass the arguments; one that does not gets the engine's
// one line naming the call (from reading the missing one) and no effect.
bool has_arguments(const uiengine::DataArguments& args, std::size_t count) {
    // A count of 0 returns here at the latest, so count - 1 below cannot wrap around.
    if (args.size() >= count) return true;
    (void)args[count - 1];
    return false;
}

// Run before an input number is cast to unsigned, where -1 would become a huge index.
bool valid_input(int input) {
    return input >= 0 && input < input_total();
}

void mark_nav_help_prompts() {
    mark_menu_variable(MenuModel::nav_help, "nav_help__accept");
    mark_menu_variable(MenuModel::nav_help, "nav_help__exit");
}

// -1 from a mouseout that bubbled up from a child of the row is no leaving.
bool pointer_left_a_child(int index) {
    // Null when no event is being handled, and then the index is taken as given.
    const uiengine::Event* event = uiengine::event_at_data_bindings();
    return index == -1 && event != nullptr && event->type() == "mouseout" && event->current_element() != event->target();
}

// The document compares names, not numbers, and -1 stands for no row or no scan.
std::string enum_name_or_none(int input) {
    return input == -1 ? std::string("NONE") : ui_shell().input_enum_name(input);
}

// Rebuilds the scene and entrance lists from the chosen area and scene. It changes only the lists:
// callers set the indices beforehand and mark the variables afterwards.
void refresh_warp_lists() {
    ConfigMenuState& state = config_state();
    state.scene_names.clear();
    const std::vector<UiWarpArea> table = ui_shell().debug_warp_table();
    if (table.empty()) {
        state.entrance_names.clear();
        return;
    }
    // Not checked here: the index is 0 from the building of the model, or was tested against the
    // table when the area was changed.
    const UiWarpArea& area = table[static_cast<std::size_t>(state.area_index)];
    for (const UiWarpScene& scene : area.scenes) state.scene_names.push_back(scene.name);
    // An area without scenes fails this test even at scene 0, and the entrance list is then
    // emptied instead of keeping that of the area before.
    if (static_cast<std::size_t>(state.scene_index) < area.scenes.size()) {
        state.entrance_names = area.scenes[static_cast<std::size_t>(state.scene_index)].entrance_names;
    } else {
        state.entrance_names.clear();
    }
}

}  // namespace

void make_controls_bindings(uiengine::Context& context) {
    uiengine::DataModel& model = make_model(context, "controls_model", "Failed to make RmlUi data model for the controls config menu");
    model.bind_function("input_count", [](uiengine::Variant& out) { out = static_cast<std::uint64_t>(input_total()); });
    model.bind_function("input_device_is_keyboard", [](uiengine::Variant& out) { out = config_state().keyboard_device; });
    model.register_transform("get_input_name", [](const uiengine::Variant& value, const uiengine::DataArguments&) {
        return uiengine::Variant(ui_shell().input_name(value.to_int()));
    });
    model.register_transform("get_input_enum_name", [](const uiengine::Variant& value, const uiengine::DataArguments&) {
        return uiengine::Variant(ui_shell().input_enum_name(value.to_int()));
    });
    model.bind_event_callback("set_input_binding", [](uiengine::Element&, const uiengine::DataArguments& args) {
        // Both arguments are required; the checks below keep a bad input or slot from starting a
        // scan.
        if (!has_arguments(args, 2)) return;
        const int input = args[0].to_int();
        const int slot = args[1].to_int();
        if (!valid_input(input) || slot < 0 || slot > 1) return;
        ConfigMenuState& state = config_state();
        // The target is recorded before the scan starts. The scan result carries only the binding,
        // so these two fields are what says where it goes.
        state.active_binding_input = input;
        state.active_binding_slot = slot;
        ui_shell().start_input_scan(state.keyboard_device);
        mark_menu_variable(MenuModel::controls, "active_binding_input");
        mark_menu_variable(MenuModel::controls, "active_binding_slot");
    });
    model.bind_event_callback("reset_input_bindings_to_defaults", [](uiengine::Element&, const uiengine::DataArguments&) {
        ui_shell().reset_bindings_to_defaults(config_state().keyboard_device);
        // Every row may have changed, so the whole model is marked, together with the hints in
        // other models that print controller bindings.
        mark_all_menu_variables(MenuModel::controls);
        mark_nav_help_prompts();
        mark_menu_variable(MenuModel::graphics, "gfx_help__apply");
    });
    model.bind_event_callback("clear_input_bindings", [](uiengine::Element&, const uiengine::DataArguments& args) {
        if (!has_arguments(args, 1)) return;
        const int input = args[0].to_int();
        if (!valid_input(input)) return;
        for (unsigned slot = 0; slot < 2; ++slot) {
            // An empty binding in both slots leaves the input unbound on the device shown; the
            // other device keeps its own.
            ui_shell().set_input_binding(static_cast<unsigned>(input), slot, config_state().keyboard_device, {});
        }
        mark_menu_variable(MenuModel::controls, "inputs");
        mark_menu_variable(MenuModel::graphics, "gfx_help__apply");
    });
    model.bind_event_callback("reset_single_input_binding_to_default", [](uiengine::Element&, const uiengine::DataArguments& args) {
        if (!has_arguments(args, 1)) return;
        const int input = args[0].to_int();
        if (!valid_input(input)) return;
        ui_shell().reset_input_binding_to_default(static_cast<unsigned>(input), config_state().keyboard_device);
        mark_menu_variable(MenuModel::controls, "inputs");
        mark_nav_help_prompts();
    });
    model.bind_event_callback("set_input_row_focus", [](uiengine::Element&, const uiengine::DataArguments& args) {
        if (!has_arguments(args, 1)) return;
        const int row = args[0].to_int();
        // Without this, moving the pointer over the parts of one row would drop its highlight
        // again and again.
        if (pointer_left_a_child(row)) return;
        config_state().cur_input_row = row;
        mark_menu_variable(MenuModel::controls, "cur_input_row");
    });
    // Static because the model stores the pointer and uses it long after this function has
    // returned. The null passed with it is never decoded, as the root ignores its pointer.
    static InputContainerVariableDefinition inputs_definition;
    model.bind_custom("inputs", &inputs_definition, nullptr);
    model.bind_function("cur_input_row", [](uiengine::Variant& out) { out = enum_name_or_none(config_state().cur_input_row); });
    model.bind_function("active_binding_input",
                        [](uiengine::Variant& out) { out = enum_name_or_none(config_state().active_binding_input); });
    // Bound as the plain number, -1 when a scan has ended, while the input beside it is shown by
    // name.
    model.bind("active_binding_slot", &config_state().active_binding_slot);
    set_menu_model(MenuModel::controls, &model);
}

void make_debug_bindings(uiengine::Context& context) {
    uiengine::DataModel& model = make_model(context, "debug_model", "Failed to make RmlUi data model for the debug menu");
    ConfigMenuState& state = config_state();
    bind_config_list_events(model, MenuModel::debug);
    model.bind_function(
        "debug_enabled", [](uiengine::Variant& out) { out = tollan64::get_debug_enabled(); },
        [](const uiengine::Variant& value) { tollan64::set_debug_enabled(value.to_bool()); });
    // The state outlives the models, so building them a second time would otherwise append every
    // area name again.
    state.area_names.clear();
    for (const UiWarpArea& area : ui_shell().debug_warp_table()) state.area_names.push_back(area.name);
    // Reset before the lists are built, because refresh_warp_lists uses the area to index the
    // table, and an index left from an earlier run need not fit it.
    state.area_index = 0;
    state.scene_index = 0;
    refresh_warp_lists();
    model.bind("area_index", &state.area_index);
    model.bind("scene_index", &state.scene_index);
    model.bind("entrance_index", &state.entrance_index);
    model.bind("area_names", &state.area_names);
    model.bind("scene_names", &state.scene_names);
    model.bind("entrance_names", &state.entrance_names);
    model.bind("debug_time_day", &state.debug_time_day);
    model.bind("debug_time_hour", &state.debug_time_hour);
    model.bind("debug_time_minute", &state.debug_time_minute);
    set_menu_model(MenuModel::debug, &model);
}

// Switches the warp page to another area. Null means the event had no value and counts as area 0.
// An area outside the table changes nothing, and with an empty table only 0 is accepted.
void area_index_changed(const int* value) {
    ConfigMenuState& state = config_state();
    const int area = value != nullptr ? *value : 0;
    const std::vector<UiWarpArea> table = ui_shell().debug_warp_table();
    // Only an area of the table; the document offers nothing else.
    if (area < 0 || (!table.empty() && static_cast<std::size_t>(area) >= table.size()) || (table.empty() && area != 0)) return;
    state.area_index = area;
    // Scene and entrance numbers mean something only within their area. Going from area 2, scene 5
    // to area 1 therefore starts at scene 0, entrance 0, and both must be set before the lists are
    // rebuilt.
    state.scene_index = 0;
    state.entrance_index = 0;
    refresh_warp_lists();
    for (const char* name : {"scene_index", "entrance_index", "scene_names", "entrance_names"}) {
        mark_menu_variable(MenuModel::debug, name);
    }
}

void scene_index_changed(const int* value) {
    ConfigMenuState& state = config_state();
    const int scene = value != nullptr ? *value : 0;
    const std::vector<UiWarpArea> table = ui_shell().debug_warp_table();
    // The order matters: a negative number is refused before the cast makes it large, and an empty
    // table before it is indexed. The scene is held to the scenes of the current area.
    if (scene < 0 || table.empty() || static_cast<std::size_t>(scene) >= table[static_cast<std::size_t>(state.area_index)].scenes.size()) {
        return;
    }
    state.scene_index = scene;
    state.entrance_index = 0;
    // The area is the same, so the scene names come out as they were and only the entrance
    // variables are marked below.
    refresh_warp_lists();
    mark_menu_variable(MenuModel::debug, "entrance_index");
    mark_menu_variable(MenuModel::debug, "entrance_names");
}

// Sends the three indices, not the names, so they refer to the table the shell gave out for these
// lists. Nothing is read back here.
void do_warp() {
    const ConfigMenuState& state = config_state();
    ui_shell().post_debug_warp_request(static_cast<std::uint32_t>(state.area_index), static_cast<std::uint32_t>(state.scene_index),
                                       static_cast<std::uint32_t>(state.entrance_index));
}

// Each value is narrowed to eight bits on the way, so only 0 to 255 arrive unchanged.
void set_time() {
    const ConfigMenuState& state = config_state();
    ui_shell().post_debug_time_request(static_cast<std::uint8_t>(state.debug_time_day), static_cast<std::uint8_t>(state.debug_time_hour),
                                       static_cast<std::uint8_t>(state.debug_time_minute));
}

}  // namespace vantorui
