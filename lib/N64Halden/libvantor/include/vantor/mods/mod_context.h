#pragma once
// The mod manager. This is its outline: it knows the mod list file, the mod
// configuration folder and the games announced to it, finds no mods in a scan
// and loads none, so the runtime's mod access works end to end before the
// mod system is filled in behind these same operations.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "vantor/game_registry.h"
#include "vantor/mods/errors.h"

namespace vantor::mods {

// A mod that could not be opened by a scan.
struct ModOpenErrorDetails {
    std::filesystem::path mod_path;
    ModOpenError error = ModOpenError::Good;
    std::string error_param;
};

// A mod that could not be loaded at game start.
struct ModLoadErrorDetails {
    std::string mod_id;
    ModLoadError error = ModLoadError::Good;
    std::string error_param;
};

class ModContext;
class ModHandle;

// A kind of mod content, marked by a file inside the mod.
struct ModContentType {
    std::string content_filename;
    bool allow_runtime_toggle = false;
    std::function<void(ModContext&, const ModHandle&)> on_enabled;
    std::function<void(ModContext&, const ModHandle&)> on_disabled;
    std::function<void(ModContext&)> on_reordered;
};

// What a mod file of one extension may hold.
struct ModContainerType {
    std::vector<std::size_t> supported_content_types;  // empty: every registered type
    bool requires_manifest = false;
};

class ModContext {
public:
    // Registers the code content ("mod_syms.bin", id 0) and the ".vtm" container.
    ModContext();

    // Appends a content type; its id is its position.
    std::size_t register_content_type(const ModContentType& type);
    // False, storing nothing, for an unknown content type id, an extension
    // holding a "." or one registered already.
    bool register_container_type(const std::string& extension, const std::vector<std::size_t>& content_types,
                                 bool requires_manifest);
    const std::vector<ModContentType>& content_types() const { return content_types_; }
    // Keyed by the extension with its leading ".".
    const std::map<std::string, ModContainerType>& container_types() const { return container_types_; }

    void set_mods_config_path(const std::filesystem::path& path);
    void set_mod_config_directory(const std::filesystem::path& path);
    const std::filesystem::path& mods_config_path() const { return mods_config_path_; }
    const std::filesystem::path& mod_config_directory() const { return mod_config_directory_; }

    // Forgets the opened mods and opens every mod in the folder.
    std::vector<ModOpenErrorDetails> scan_mod_folder(const std::filesystem::path& mods_folder);
    // Applies "mods.json" to the opened mods.
    void load_mods_config();
    void register_game(const std::string& mod_game_id);
    const std::vector<std::string>& registered_games() const { return games_; }

    // Places the enabled mods of the game in RDRAM from `ram_start`; adds the
    // bytes placed to `ram_used` (set to 0 first). Empty: success.
    std::vector<ModLoadErrorDetails> load_mods(const GameRegistration& game, std::uint8_t* rdram,
                                               std::uint32_t ram_start, std::uint32_t& ram_used);

    void close_mods();
    void enable_mod(const std::string& mod_id, bool enabled, bool save);
    bool is_mod_enabled(const std::string& mod_id) const;
    bool is_mod_auto_enabled(const std::string& mod_id) const;
    std::string get_mod_id_from_filename(const std::filesystem::path& path) const;
    std::filesystem::path get_mod_path_by_id(const std::string& mod_id) const;
    std::size_t get_mod_order_index(const std::string& mod_id) const;
    void set_mod_index(const std::string& game_id, const std::string& mod_id, std::size_t index);

private:
    std::vector<ModContentType> content_types_;
    std::map<std::string, ModContainerType> container_types_;
    std::filesystem::path mods_config_path_;
    std::filesystem::path mod_config_directory_;
    std::vector<std::string> games_;
};

// The mod system's functions exported to mods by name (configuration, save
// file, version, path and dependency functions; the hook return-value
// getters). None exists yet, so nothing is registered.
void register_mod_config_exports();
void register_hook_return_exports();

}  // namespace vantor::mods
