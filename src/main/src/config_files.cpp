/*
 * Moves the player's settings between JSON files in one folder and the live values kept behind
 * setters and getters elsewhere; no setting is stored here. Loading reads a document, checks and
 * clamps each value, and hands it to a setter; saving goes the other way through the getters under
 * the same keys. Start-up loading treats the four files separately, so an unreadable one is
 * replaced by defaults while the others keep their contents. Input bindings have two slots per
 * input and device, and the reset functions share the default tables with loading.
 */
#include "shell/config_files.h"

#include <algorithm>
#include <limits>
#include <system_error>

#include "hostos/paths.h"
#include "shell/audio_output.h"
#include "shell/config_enums.h"
#include "shell/graphics_config_file.h"
#include "shell/program_folder.h"
#include "ui/settings.h"

namespace tollan64 {

namespace fs = std::filesystem;

namespace {

// These names are used for both reading and writing; renaming one makes the next start miss the
// player's existing file and write defaults under the new name.
constexpr const char* general_file = "general.json";
constexpr const char* graphics_file = "graphics.json";
constexpr const char* controls_file = "controls.json";
constexpr const char* sound_file = "sound.json";

// The error_code overload keeps a failed query, such as a folder without access rights, from
// throwing: it counts as "not there".
bool file_exists(const fs::path& path) {
    std::error_code ec;
    return fs::exists(path, ec);
}

// An existing folder is no error, and a failure is dropped here: the writes that follow then fail
// on their own.
void create_folder(const fs::path& folder) {
    std::error_code ec;
    fs::create_directories(folder, ec);
}

// A hand-edited value outside what the option means is pulled back into range
// (a rumble strength of 200 would overflow the motor level, a negative volume
// would invert the signal).
int int_option(const json& document, const char* key, int fallback, int low, int high) {
    // The fallback stands in before the clamp, so it is held to the range too. For
    // joystick_deadzone (fallback 5, range 0 to 100) a missing key gives 5, -3 gives 0 and 250
    // gives 100.
    return std::clamp(json_int32(find_member(document, key)).value_or(fallback), low, high);
}

constexpr int percent_max = 100;
// The largest 32-bit value, so the clamp can only raise negative numbers to the lower bound.
constexpr int no_upper_limit = std::numeric_limits<std::int32_t>::max();

const DefaultBindings& defaults_of(InputDevice device) {
    return device == InputDevice::Keyboard ? default_keyboard_bindings : default_controller_bindings;
}

// A binding element whose fields are missing, of the wrong type or outside
// 32 bits is no binding: the slot is treated as absent from the file. Ids are
// kept off INT32_MIN so that their magnitude is always representable.
std::optional<InputField> binding_from_json(const json& element) {
    // The type is read as signed and negatives are refused before the cast, since -1 would
    // otherwise become 4294967295. The id keeps its sign: type 2 with id -5 is accepted.
    std::optional<std::int32_t> type = json_int32(find_member(element, "input_type"));
    std::optional<std::int32_t> id = json_int32(find_member(element, "input_id"));
    if (!type || !id || *type < 0 || *id == std::numeric_limits<std::int32_t>::min()) {
        return std::nullopt;
    }
    return InputField{static_cast<std::uint32_t>(*type), *id};
}

// Writes only when the default list reaches this slot. With a one-entry list, slot 1 keeps the
// binding it had, whereas assign_input_defaults would put empty_binding there.
void set_default_slot(InputDevice device, int input, std::size_t slot) {
    const std::vector<InputField>& list = defaults_of(device)[static_cast<std::size_t>(input)];
    if (slot < list.size()) {
        set_input_binding(static_cast<unsigned>(input), slot, device, list[slot]);
    }
}

// Slot 0 and slot 1 from the list, empty where the list has no entry.
void assign_input_defaults(InputDevice device, int input, const std::vector<InputField>& list) {
    for (std::size_t slot = 0; slot < 2; ++slot) {
        set_input_binding(static_cast<unsigned>(input), slot, device, slot < list.size() ? list[slot] : empty_binding);
    }
}

// The nested braces build a JSON object, as each inner pair starts with a string. The keys must
// stay those that binding_from_json looks up, or saved bindings are refused on loading.
json binding_to_json(InputField field) {
    return json{{"input_type", field.input_type}, {"input_id", field.input_id}};
}

}  // namespace

// Gives the program folder for a portable installation, else a folder under the user's data
// folder, else an empty path when the host names neither. Callers test for the empty path before
// creating anything.
fs::path get_app_folder_path() {
    // Beside the program, never the working directory: a "portable.txt"
    // planted in a download folder must not turn that folder into the place
    // from which settings and native mod libraries are loaded.
    fs::path program_directory = get_program_directory();
    // The empty test comes first because an empty path joined with "portable.txt" is a relative
    // name, which would be looked up in the working directory.
    if (!program_directory.empty() && file_exists(program_directory / "portable.txt")) {
        return program_directory;
    }
    fs::path data = hostos::local_app_data_folder();
    // Joining the name to an empty path would give a relative folder, so emptiness is passed on
    // instead.
    if (data.empty()) {
        return {};
    }
    return data / "AeskyraVantored";
}

// Each block loads one file and, when neither it nor its backup can be read, sets that group's
// defaults and writes them out. Defaults are applied before saving because the save functions
// write whatever the live settings hold.
void load_config() {
    const fs::path folder = get_app_folder_path();
    if (!folder.empty()) {
        create_folder(folder);
    }
    if (!load_general_config_file(folder / general_file)) {
        // A blank document has no members, so every option takes its fallback; the general
        // defaults are therefore written down once, in load_general_config.
        load_general_config(json());
        save_general_config(folder / general_file);
    }
    if (!load_graphics_config_file(folder / graphics_file)) {
        veskor::apply_graphics_config(veskor::renderer::GraphicsConfig{});
        save_graphics_config_file(folder / graphics_file);
    }
    if (!load_controls_config_file(folder / controls_file)) {
        assign_default_bindings(InputDevice::Keyboard, default_keyboard_bindings);
        assign_default_bindings(InputDevice::Controller, default_controller_bindings);
        save_controls_config(folder / controls_file);
    }
    if (!load_sound_config(folder / sound_file)) {
        reset_sound_settings();
        save_sound_config(folder / sound_file);
    }
}

// The result of each write is ignored, so one file that cannot be written does not stop the rest
// from being saved.
void save_config() {
    const fs::path folder = get_app_folder_path();
    if (folder.empty()) {
        return;
    }
    create_folder(folder);
    save_general_config(folder / general_file);
    save_graphics_config_file(folder / graphics_file);
    save_controls_config(folder / controls_file);
    save_sound_config(folder / sound_file);
}

// On false no setting has been touched; load_config relies on that result to apply and store
// defaults.
bool load_general_config_file(const fs::path& path) {
    json document;
    if (!read_json_file_or_backup(path, document)) {
        return false;
    }
    load_general_config(document);
    return true;
}

// Sets every general option, not just those present: a key that is missing or unusable returns its
// option to the fallback rather than keeping the current value.
void load_general_config(const json& document) {
    auto member = [&](const char* key) { return find_member(document, key); };
    set_targeting_mode(json_enum(member("targeting_mode"), TargetingMode::Switch));
    set_background_input_mode(json_enum(member("background_input_mode"), vantor::BackgroundInputMode::On));
    set_rumble_strength(int_option(document, "rumble_strength", 25, 0, percent_max));
    set_gyro_sensitivity(int_option(document, "gyro_sensitivity", 50, 0, no_upper_limit));
    set_mouse_sensitivity(int_option(document, "mouse_sensitivity", 0, 0, no_upper_limit));
    set_joystick_deadzone(int_option(document, "joystick_deadzone", 5, 0, percent_max));
    set_autosave_mode(json_enum(member("autosave_mode"), AutosaveMode::On));
    set_camera_invert_mode(json_enum(member("camera_invert_mode"), CameraInvertMode::InvertY));
    set_analog_cam_mode(json_enum(member("analog_cam_mode"), AnalogCamMode::Off));
    set_analog_camera_invert_mode(json_enum(member("analog_camera_invert_mode"), CameraInvertMode::InvertNone));
    set_debug_enabled(json_bool(member("debug_mode")).value_or(false));
}

// Keys must match those read by load_general_config; one that differs would silently return its
// option to the fallback at the next load.
bool save_general_config(const fs::path& path) {
    json document = json::object();
    document["targeting_mode"] = get_targeting_mode();
    document["background_input_mode"] = get_background_input_mode();
    document["rumble_strength"] = get_rumble_strength();
    document["gyro_sensitivity"] = get_gyro_sensitivity();
    document["mouse_sensitivity"] = get_mouse_sensitivity();
    document["joystick_deadzone"] = get_joystick_deadzone();
    document["autosave_mode"] = get_autosave_mode();
    document["camera_invert_mode"] = get_camera_invert_mode();
    document["analog_cam_mode"] = get_analog_cam_mode();
    document["analog_camera_invert_mode"] = get_analog_camera_invert_mode();
    document["debug_mode"] = get_debug_enabled();
    return save_json_file(path, document);
}

// Once the document is read the result is true, even if a device's section is missing. That device
// gets its defaults, the other keeps its bindings from the file, and load_config does not rewrite
// the file.
bool load_controls_config_file(const fs::path& path) {
    json document;
    if (!read_json_file_or_backup(path, document)) {
        return false;
    }
    if (!load_controls_config(document, InputDevice::Keyboard, "keyboard")) {
        assign_default_bindings(InputDevice::Keyboard, default_keyboard_bindings);
    }
    if (!load_controls_config(document, InputDevice::Controller, "controller")) {
        assign_default_bindings(InputDevice::Controller, default_controller_bindings);
    }
    return true;
}

// Returns false before changing any binding when the device has no section, leaving the defaults
// to the caller. Otherwise it settles each input by itself, so one damaged entry does not cost the
// player the others.
bool load_controls_config(const json& document, InputDevice device, const char* key) {
    const json* device_object = find_member(document, key);
    if (device_object == nullptr) {
        return false;
    }
    for (int input = 0; input < get_input_count(); ++input) {
        const json* slots = find_member(*device_object, get_input_enum_name(input).c_str());
        if (slots == nullptr || !slots->is_array()) {
            set_default_slot(device, input, 0);
            set_default_slot(device, input, 1);
            continue;
        }
        // Entries past the second are ignored. A bad element affects its own slot only: with a
        // valid first and a malformed second element, slot 0 comes from the file and slot 1 from
        // the defaults.
        for (std::size_t slot = 0; slot < 2 && slot < slots->size(); ++slot) {
            if (std::optional<InputField> binding = binding_from_json((*slots)[slot])) {
                set_input_binding(static_cast<unsigned>(input), slot, device, *binding);
            } else {
                set_default_slot(device, input, slot);
            }
        }
    }
    return true;
}

// Both slots are written, unbound ones included, because the position in the array is what tells
// the loader which slot an element belongs to.
void save_input_bindings_json(json& device_object, int input, InputDevice device) {
    const unsigned index = static_cast<unsigned>(input);
    device_object[get_input_enum_name(input)] =
        json::array({binding_to_json(get_input_binding(index, 0, device)),
                     binding_to_json(get_input_binding(index, 1, device))});
}

bool save_controls_config(const fs::path& path) {
    json keyboard = json::object();
    json controller = json::object();
    for (int input = 0; input < get_input_count(); ++input) {
        save_input_bindings_json(keyboard, input, InputDevice::Keyboard);
        save_input_bindings_json(controller, input, InputDevice::Controller);
    }
    return save_json_file(path, json{{"keyboard", keyboard}, {"controller", controller}});
}

bool load_sound_config(const fs::path& path) {
    json document;
    if (!read_json_file_or_backup(path, document)) {
        return false;
    }
    // Resetting first makes the getters below return defaults, so a missing key falls back to the
    // default and not to the value in use before. It waits until the file has been read, so a
    // failed read changes nothing.
    reset_sound_settings();
    set_main_volume(int_option(document, "main_volume", get_main_volume(), 0, percent_max));
    set_bgm_volume(int_option(document, "bgm_volume", get_bgm_volume(), 0, percent_max));
    set_low_health_beeps_enabled(json_bool(find_member(document, "low_health_beeps")).value_or(get_low_health_beeps_enabled()));
    // A missing key gives "", which leaves the choice to SDL. Before the device has been opened
    // the name is just recorded; afterwards a different name reopens the output at once.
    set_audio_driver(json_string(find_member(document, "audio_driver")).value_or(""));
    return true;
}

bool save_sound_config(const fs::path& path) {
    json document = json::object();
    document["main_volume"] = get_main_volume();
    document["bgm_volume"] = get_bgm_volume();
    document["low_health_beeps"] = get_low_health_beeps_enabled();
    // Only a driver that was asked for is written: without one SDL chooses.
    if (const std::string driver = audio_driver(); !driver.empty()) {
        document["audio_driver"] = driver;
    }
    return save_json_file(path, document);
}

// Overwrites both slots of every input, so the player's own bindings for this device are lost,
// including a second one where the default list has a single entry.
void assign_default_bindings(InputDevice device, const DefaultBindings& defaults) {
    for (int input = 0; input < get_input_count(); ++input) {
        assign_input_defaults(device, input, defaults[static_cast<std::size_t>(input)]);
    }
}

void reset_controller_bindings_to_defaults() {
    assign_default_bindings(InputDevice::Controller, default_controller_bindings);
}

void reset_keyboard_bindings_to_defaults() {
    assign_default_bindings(InputDevice::Keyboard, default_keyboard_bindings);
}

// Unlike the loops above, the index comes from the caller, so at() checks it: a bad one, such as
// -1, raises an exception before any slot is changed.
void reset_single_input_binding_to_default(InputDevice device, int input) {
    assign_input_defaults(device, input, defaults_of(device).at(static_cast<std::size_t>(input)));
}

}  // namespace tollan64
