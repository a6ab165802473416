#include "vantor/game_registry.h"

#include <atomic>
#include <cstdio>
#include <map>
#include <mutex>

#include "vantor/mod_access.h"
#include "veskor/errors.h"

namespace vantor {

namespace {

std::mutex registry_mutex;
std::map<std::string, GameRegistration>& registry() {
    static std::map<std::string, GameRegistration> games;
    return games;
}

std::mutex folder_mutex;
std::filesystem::path& config_folder() {
    static std::filesystem::path folder;
    return folder;
}

std::mutex runtime_mutex;
std::optional<std::string> current_game_id;
std::atomic<std::uint32_t> state{game_state_idle};
std::atomic<std::uint8_t> exit_flag{0};

}  // namespace

bool add_game_entry(const GameRegistration& registration) {
    bool added = false;
    {
        std::lock_guard lock(registry_mutex);
        added = registry().emplace(registration.game_id, registration).second;
    }
    // Outside the registry mutex: no two of the runtime's locks are ever held together.
    if (added && !registration.mod_game_id.empty()) {
        announce_game_to_mods(registration.mod_game_id);
    }
    return true;
}

std::optional<GameRegistration> find_game_registration(const std::string& game_id) {
    std::lock_guard lock(registry_mutex);
    auto it = registry().find(game_id);
    if (it == registry().end()) {
        return std::nullopt;
    }
    return it->second;
}

std::vector<std::string> registered_game_ids() {
    std::lock_guard lock(registry_mutex);
    std::vector<std::string> ids;
    for (const auto& [id, game] : registry()) {
        ids.push_back(id);
    }
    return ids;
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
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

bool begin_game(const std::string& game_id) {
    std::lock_guard lock(runtime_mutex);
    if (exit_requested()) {
        return false;
    }
    std::uint32_t expected = game_state_idle;
    if (!state.compare_exchange_strong(expected, game_state_start_requested)) {
        return false;
    }
    current_game_id = game_id;
    state.notify_all();
    return true;
}

void request_exit() {
    exit_flag.fetch_or(1);
    std::uint32_t expected = game_state_idle;
    state.compare_exchange_strong(expected, game_state_quit_before_start);
    state.notify_all();
}

std::string running_game_id() {
    std::lock_guard lock(runtime_mutex);
    if (!current_game_id) {
        std::fputs("No game is running\n", stderr);
        veskor::error_exit(__FILE__, __LINE__, __func__, 1);
    }
    return *current_game_id;
}

bool game_has_started() {
    return state.load() != game_state_idle;
}

std::uint32_t game_state() {
    return state.load();
}

void wait_while_game_state(std::uint32_t value) {
    state.wait(value);
    while (state.load() == value) {
        state.wait(value);
    }
}

void reset_game_state_to_idle() {
    std::uint32_t expected = game_state_start_requested;
    state.compare_exchange_strong(expected, game_state_idle);
    state.notify_all();
}

bool exit_requested() {
    return (exit_flag.load() & 1) != 0;
}

}  // namespace vantor
