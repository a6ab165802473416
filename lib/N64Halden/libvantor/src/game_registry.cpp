/*
 * Passes newly stored games on to the mod system and holds the user's configuration folder, which
 * a mutex guards because threads may set and read it at once.
 */
#include "vantor/game_registry.h"

#include <mutex>

#include "vantor/mod_access.h"

namespace vantor {

namespace {

std::mutex folder_mutex;
std::filesystem::path& config_folder() {
    static std::filesystem::path folder;
    return folder;
}

}  // namespace

bool add_game_entry(const GameRegistration& registration) {
    // Outside the registry's mutex: no two of the runtime's locks are ever held together.
    if (store_game_registration(registration) && !registration.mod_game_id.empty()) {
        announce_game_to_mods(registration.mod_game_id);
    }
    return true;
}

void set_user_config_folder(const std::filesystem::path& folder) {
    std::lock_guard lock(folder_mutex);
    config_folder() = folder;
}

std::filesystem::path user_config_folder() {
    std::lock_guard lock(folder_mutex);
    return config_folder();
}

std::filesystem::path path_from_utf8(std::string_view text) {
    // A path built from char8_t text is read as UTF-8 on all platforms; plain char would use the
    // native encoding.
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

}  // namespace vantor
