/*
 * Gives the rest of the program plain functions for the mod system. Nearly all of them hand a
 * lambda to with_mod_context, which supplies the ModContext, and pass __func__ along as the
 * caller's name. The context, the mutex and the per-thread flag that belong to these calls live
 * here as function statics. prepare_mod_folders comes before rescan_mod_folder: it makes the
 * folders, sets the configuration paths and decides whether scanning happens at all. It also
 * starts the configuration save thread that end_mod_config_writer ends.
 */
#include "vantor/mod_access.h"

#include <cstdio>

#include "N64Vantor/live_translator.h"
#include "hostos/process.h"
#include "veskor/errors.h"

namespace vantor {

namespace fs = std::filesystem;

namespace {

// False after the mod folders could not be made: the run goes on without
// mods rather than scanning a folder that is not there.
bool mods_available = true;

}  // namespace

namespace detail {

mods::ModContext& mod_context_instance() {
    // Allocated and never deleted, so no destructor runs at exit while another thread or a static
    // destructor may still be using it.
    static mods::ModContext* manager = new mods::ModContext();  // lives until the process ends
    return *manager;
}

std::mutex& mod_mutex() {
    static std::mutex mutex;
    return mutex;
}

bool& inside_mod_call() {
    // One flag for each thread, so a call on one thread does not look like re-entry on another.
    // The reference lets the caller set and clear it.
    thread_local bool inside = false;
    return inside;
}

// A std::mutex must not be locked twice by the same thread, which would usually hang without a
// word. Ending the process here names the function that tried it.
void mod_system_reentered(const char* caller) {
    std::fprintf(stderr, "%s was called from inside another call into the mod system on the same thread\n", caller);
    hostos::quick_exit(1);
}

}  // namespace detail

fs::path mods_folder_path() {
    return user_config_folder() / "mods";
}

void prepare_mod_folders() {
    // Started before the folders are tried, so the thread runs even when this function returns
    // early, and end_mod_config_writer has one to end in either case.
    with_mod_context(__func__, [](mods::ModContext& m) { m.start_config_save_thread(); });
    N64Vantor::live_translator_init();
    for (const fs::path& folder : {mods_folder_path(), user_config_folder() / "mod_config"}) {
        std::error_code ec;
        // A folder that already exists is not an error here. The error code form reports a failure
        // without throwing, so the player can be told and the game can start.
        fs::create_directories(folder, ec);
        if (ec) {
            const std::string text = "Could not create the folder " + folder.string() + ": " + ec.message() +
                                     ". The game starts without mods.";
            veskor::show_error_message(text.c_str());
            // The first folder that fails ends the setup: the configuration paths below stay unset
            // and rescan_mod_folder returns at once.
            mods_available = false;
            return;
        }
    }
    // Set again on success, so that a later call that works undoes an earlier failure.
    mods_available = true;
    with_mod_context(__func__, [](mods::ModContext& m) {
        m.set_mods_config_path(user_config_folder() / "mods.json");
        m.set_mod_config_directory(user_config_folder() / "mod_config");
    });
}

void end_mod_config_writer() {
    with_mod_context(__func__, [](mods::ModContext& m) { m.end_config_save_thread(); });
}

void rescan_mod_folder() {
    if (!mods_available) {
        return;
    }
    // The errors are returned by value and printed after the call into the mod system has ended.
    std::vector<mods::ModOpenErrorDetails> errors =
        with_mod_context(__func__, [](mods::ModContext& m) { return m.scan_mod_folder(mods_folder_path()); });
    for (const mods::ModOpenErrorDetails& e : errors) {
        std::printf("Error opening mod %s: %s (%s)\n", e.mod_path.c_str(), mods::mod_open_error_to_string(e.error).c_str(),
                    e.error_param.c_str());
    }
    // Runs after the scan even when some mods could not be opened, so one bad file does not keep
    // the others from their settings.
    with_mod_context(__func__, [](mods::ModContext& m) { m.load_mods_config(); });
}

void announce_game_to_mods(const std::string& mod_game_id) {
    with_mod_context(__func__, [&](mods::ModContext& m) { m.register_game(mod_game_id); });
}

// ram_used is an output: the lambda captures it by reference, so what load_mods writes to it
// reaches the caller.
std::vector<mods::ModLoadFailure> load_mods_for_game(const GameRegistration& game, std::uint8_t* rdram,
                                                          std::uint32_t ram_start, std::uint32_t& ram_used) {
    return with_mod_context(__func__, [&](mods::ModContext& m) { return m.load_mods(game, rdram, ram_start, ram_used); });
}

void unload_mods_of_ended_game() {
    with_mod_context(__func__, [](mods::ModContext& m) { m.unload_all_mods(); });
}

void forget_scanned_mods() {
    with_mod_context(__func__, [](mods::ModContext& m) { m.close_mods(); });
}

std::size_t add_mod_content_type(const mods::ModContentType& type) {
    return with_mod_context(__func__, [&](mods::ModContext& m) { return m.register_content_type(type); });
}

// content_types takes numbers as returned by add_mod_content_type, so the content types have to be
// registered first.
bool add_mod_container_type(const std::string& extension, const std::vector<std::size_t>& content_types,
                            bool requires_manifest) {
    return with_mod_context(__func__, [&](mods::ModContext& m) {
        return m.register_container_type(extension, content_types, requires_manifest);
    });
}

// Returned by value, so the caller's string stays valid whatever happens to the mod afterwards.
std::string mod_name_by_index(std::size_t mod_index) {
    return with_mod_context(__func__, [&](mods::ModContext& m) { return m.get_mod_display_name(mod_index); });
}

fs::path mod_path_by_index(std::size_t mod_index) {
    return with_mod_context(__func__, [&](mods::ModContext& m) { return m.get_mod_path(mod_index); });
}

std::pair<std::string, std::string> mod_import_names(std::size_t mod_index, std::size_t import_index) {
    return with_mod_context(__func__,
                            [&](mods::ModContext& m) { return m.get_mod_import_info(mod_index, import_index); });
}

std::int32_t mod_dependency_present(std::size_t mod_index, const std::string& dependency_id) {
    return with_mod_context(__func__, [&](mods::ModContext& m) {
        return static_cast<std::int32_t>(m.is_dependency_met(mod_index, dependency_id));
    });
}

void set_mod_enabled(const std::string& mod_id, bool enabled) {
    with_mod_context(__func__, [&](mods::ModContext& m) { m.enable_mod(mod_id, enabled, true); });
}

bool mod_enabled(const std::string& mod_id) {
    return with_mod_context(__func__, [&](mods::ModContext& m) { return m.is_mod_enabled(mod_id); });
}

bool mod_auto_enabled(const std::string& mod_id) {
    return with_mod_context(__func__, [&](mods::ModContext& m) { return m.is_mod_auto_enabled(mod_id); });
}

const mods::ConfigSchema& mod_config_schema(const std::string& mod_id) {
    // The return type must be spelled out: a lambda left to deduce it would return a copy, and the
    // reference handed on would point to a temporary that is gone. The caller uses the reference
    // after the call has ended, so the schema must still exist then.
    return with_mod_context(__func__, [&](mods::ModContext& m) -> const mods::ConfigSchema& {
        return m.get_mod_config_schema(mod_id);
    });
}

const std::vector<char>& mod_thumbnail(const std::string& mod_id) {
    // Hands out a reference into the mod system's own data, with the return type spelled out for
    // the same reason as in mod_config_schema.
    return with_mod_context(__func__,
                            [&](mods::ModContext& m) -> const std::vector<char>& { return m.get_mod_thumbnail(mod_id); });
}

void store_mod_option(const std::string& mod_id, const std::string& option_id, const mods::ModConfigValue& value) {
    with_mod_context(__func__, [&](mods::ModContext& m) { m.set_mod_config_value(mod_id, option_id, value); });
}

mods::ModConfigValue mod_option_value(std::size_t mod_index, const std::string& option_id) {
    return with_mod_context(__func__, [&](mods::ModContext& m) { return m.get_mod_config_value(mod_index, option_id); });
}

// The same lookup as mod_option_value for callers that know the mod by its id and not by its
// index.
mods::ModConfigValue mod_option_value_by_id(const std::string& mod_id, const std::string& option_id) {
    return with_mod_context(__func__,
                            [&](mods::ModContext& m) { return m.get_mod_config_value_by_id(mod_id, option_id); });
}

std::string mod_id_for_file(const fs::path& path) {
    return with_mod_context(__func__, [&](mods::ModContext& m) { return m.get_mod_id_from_filename(path); });
}

fs::path mod_file_name(const std::string& mod_id) {
    return with_mod_context(__func__, [&](mods::ModContext& m) { return m.get_mod_path_by_id(mod_id); });
}

std::size_t mod_load_position(const std::string& mod_id) {
    return with_mod_context(__func__, [&](mods::ModContext& m) { return m.get_mod_order_index(mod_id); });
}

std::optional<mods::ModDetails> mod_details(const std::string& mod_id) {
    return with_mod_context(__func__, [&](mods::ModContext& m) { return m.get_details_for_mod(mod_id); });
}

// The list is the caller's own, so it can be walked without holding up other calls, but it does
// not follow later changes.
std::vector<mods::ModDetails> all_mod_details(const std::string& game_id) {
    return with_mod_context(__func__, [&](mods::ModContext& m) { return m.get_mod_details(game_id); });
}

Version mod_version_by_index(std::size_t mod_index) {
    return with_mod_context(__func__, [&](mods::ModContext& m) { return m.get_mod_version(mod_index); });
}

std::string mod_id_by_index(std::size_t mod_index) {
    return with_mod_context(__func__, [&](mods::ModContext& m) { return m.get_mod_id(mod_index); });
}

void move_mod_in_order(const std::string& game_id, const std::string& mod_id, std::size_t position) {
    with_mod_context(__func__, [&](mods::ModContext& m) { m.set_mod_index(game_id, mod_id, position); });
}

}  // namespace vantor
