#pragma once
// The mod system's files in the user data folder: "mods.json" (the enabled
// mods and the mod order) and "mod_config/<id>.json" (one mod's option
// values). Written pretty-printed (4 spaces, keys in byte order, UTF-8 kept,
// no final newline) through the safe-file commit; read with a fallback to
// the ".bak" copy, treating missing or mistyped members as absent.
#include <filesystem>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "vantor/mods/manifest.h"
#include "vantor/version.h"

namespace vantor::mods {

using ModConfigStorage = std::unordered_map<std::string, ModConfigValue>;

// False when neither the file nor its backup parses; the outputs then stay
// empty. A member that is not an array of strings contributes nothing.
bool read_mods_config(const std::filesystem::path& path, std::unordered_set<std::string>& enabled_mods,
                      std::vector<std::string>& mod_order);
// True when the new file was committed.
bool write_mods_config(const std::filesystem::path& path, const std::unordered_set<std::string>& enabled_mods,
                       const std::vector<std::string>& mod_order);

// The option file of a mod inside `directory`; empty for an id that would
// lead out of it ("/", "\\" or ":" in the id).
std::filesystem::path mod_config_file_path(const std::filesystem::path& directory, const std::string& mod_id);

// Values of options the schema does not declare are left out.
bool write_mod_config_storage(const std::filesystem::path& path, const std::string& mod_id, const Version& mod_version,
                              const Version& program_version, const ModConfigStorage& storage,
                              const ConfigSchema& schema);
// True when the file (or its backup) names `mod_id` and holds a "storage"
// object; each declared option whose stored value fits its kind is added.
bool read_mod_config_storage(const std::filesystem::path& path, const std::string& mod_id, ModConfigStorage& storage,
                             const ConfigSchema& schema);

}  // namespace vantor::mods
