#pragma once
// The user data folder and the four configuration files in it:
// "general.json", "graphics.json", "controls.json" and "sound.json".
#include <filesystem>

#include "shell/input_bindings.h"
#include "shell/json_file.h"

namespace tollan64 {

// The program's own folder when "portable.txt" lies beside the program, else
// the user's data folder joined with "AeskyraVantored"; empty when the host
// has no user data folder. Decided anew at each call.
std::filesystem::path get_app_folder_path();

// Loads all four files; a file that neither it nor its backup can give is
// replaced by the defaults, which are written.
void load_config();

// Writes all four files; nothing when there is no user data folder.
void save_config();

bool load_general_config_file(const std::filesystem::path& path);
// Sets every general option from the document, or its default.
void load_general_config(const json& document);
bool save_general_config(const std::filesystem::path& path);

bool load_controls_config_file(const std::filesystem::path& path);
// False when the document has no member `key`; otherwise loads that device.
bool load_controls_config(const json& document, InputDevice device, const char* key);
bool save_controls_config(const std::filesystem::path& path);
void save_input_bindings_json(json& device_object, int input, InputDevice device);

bool load_sound_config(const std::filesystem::path& path);
bool save_sound_config(const std::filesystem::path& path);

void assign_default_bindings(InputDevice device, const DefaultBindings& defaults);
void reset_controller_bindings_to_defaults();
void reset_keyboard_bindings_to_defaults();
void reset_single_input_binding_to_default(InputDevice device, int input);

}  // namespace tollan64
