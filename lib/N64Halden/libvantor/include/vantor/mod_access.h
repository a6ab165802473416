#pragma once
// The runtime's door to the mod manager. Every call takes the mod mutex for
// its whole length, so the manager only ever serves one thread at a time. A
// call made while the same thread is already inside one (a native mod's
// initialiser calling back during loading) would deadlock on that mutex: it
// ends the program with a message naming the call instead.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "vantor/game_registry.h"
#include "vantor/mods/mod_context.h"

namespace vantor {

namespace detail {
mods::ModContext& mod_context_instance();
std::mutex& mod_mutex();
bool& inside_mod_call();  // of the calling thread
[[noreturn]] void mod_system_reentered(const char* caller);
}  // namespace detail

// Runs `call` with the manager under the mod mutex; `caller` names the call
// in the message of a re-entry.
template <typename Call>
decltype(auto) with_mod_context(const char* caller, Call&& call) {
    if (detail::inside_mod_call()) {
        detail::mod_system_reentered(caller);
    }
    std::lock_guard lock(detail::mod_mutex());
    struct Mark {
        Mark() { detail::inside_mod_call() = true; }
        ~Mark() { detail::inside_mod_call() = false; }
    } mark;
    return call(detail::mod_context_instance());
}

// Start-up, in this order: starts the manager's save thread (again, after an
// earlier run of the runtime in this process ended it), lets the live
// translator reset its decoder,
// creates "mods" and "mod_config" in the user folder and hands the manager its
// "mods.json" and configuration folder. A folder that cannot be made is shown
// to the player (naming it and the system's reason) and the run goes on
// without mods: rescan_mod_folder then scans nothing.
void prepare_mod_folders();
// Scans the mods folder, prints one line per mod that could not be opened and
// applies "mods.json".
void rescan_mod_folder();
std::filesystem::path mods_folder_path();

// Announces a game's mod game id (from add_game_entry).
void announce_game_to_mods(const std::string& mod_game_id);
// Loads the game's enabled mods into RDRAM from `ram_start` (game start).
std::vector<mods::ModLoadFailure> load_mods_for_game(const GameRegistration& game, std::uint8_t* rdram,
                                                          std::uint32_t ram_start, std::uint32_t& ram_used);
// Once every thread of a game has ended: the functions its mods replaced are
// the game's own again and their hooks, events and thunks are gone, so that
// the next game in this process loads its mods into its own RDRAM.
void unload_mods_of_ended_game();

// Shutdown: the manager's save thread writes what is still waiting and ends.
void end_mod_config_writer();

// Forwarding to the manager. References stay valid until the next scan.
void forget_scanned_mods();
std::size_t add_mod_content_type(const mods::ModContentType& type);
bool add_mod_container_type(const std::string& extension, const std::vector<std::size_t>& content_types,
                            bool requires_manifest);
std::string mod_name_by_index(std::size_t mod_index);
std::filesystem::path mod_path_by_index(std::size_t mod_index);
std::pair<std::string, std::string> mod_import_names(std::size_t mod_index, std::size_t import_index);
// A mods::DependencyStatus.
std::int32_t mod_dependency_present(std::size_t mod_index, const std::string& dependency_id);
void set_mod_enabled(const std::string& mod_id, bool enabled);
bool mod_enabled(const std::string& mod_id);
bool mod_auto_enabled(const std::string& mod_id);
const mods::ConfigSchema& mod_config_schema(const std::string& mod_id);
const std::vector<char>& mod_thumbnail(const std::string& mod_id);
void store_mod_option(const std::string& mod_id, const std::string& option_id, const mods::ModConfigValue& value);
mods::ModConfigValue mod_option_value(std::size_t mod_index, const std::string& option_id);
mods::ModConfigValue mod_option_value_by_id(const std::string& mod_id, const std::string& option_id);
std::string mod_id_for_file(const std::filesystem::path& path);
std::filesystem::path mod_file_name(const std::string& mod_id);
std::size_t mod_load_position(const std::string& mod_id);
std::optional<mods::ModDetails> mod_details(const std::string& mod_id);
std::vector<mods::ModDetails> all_mod_details(const std::string& game_id);
Version mod_version_by_index(std::size_t mod_index);
std::string mod_id_by_index(std::size_t mod_index);
void move_mod_in_order(const std::string& game_id, const std::string& mod_id, std::size_t position);

}  // namespace vantor
