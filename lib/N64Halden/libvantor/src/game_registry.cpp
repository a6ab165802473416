#include "vantor/game_registry.h"

#include <atomic>
#include <cstdio>
#include <map>
#include <mutex>

#include "veskor/errors.h"

namespace vantor {

namespace {

std::mutex registry_mutex;
std::map<std::string, GameRegistration>& registry() {
    static std::map<std::string, GameRegistration> games;
    return games;
}

std::mutex runtime_mutex;
std::optional<std::string> current_game_id;
std::atomic<std::uint32_t> state{game_state_idle};
std::atomic<std::uint8_t> exit_flag{0};

}  // namespace

bool add_game_entry(const GameRegistration& registration) {
    std::lock_guard lock(registry_mutex);
    registry().emplace(registration.game_id, registration);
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

void begin_game(const std::string& game_id) {
    std::lock_guard lock(runtime_mutex);
    current_game_id = game_id;
    state.store(game_state_start_requested);
    state.notify_all();
}

void request_exit() {
    exit_flag.fetch_or(1);
    std::uint32_t expected = game_state_idle;
    state.compare_exchange_strong(expected, game_state_quit_before_start);
    state.notify_all();
    std::lock_guard lock(runtime_mutex);
    current_game_id.reset();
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
    state.store(game_state_idle);
    state.notify_all();
}

bool exit_requested() {
    return (exit_flag.load() & 1) != 0;
}

}  // namespace vantor
