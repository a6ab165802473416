/*
 * Keeps the registered games by id and tracks one shared state word for the game's start and quit.
 * begin_game claims an idle state by compare and swap, waiters sleep on the word until it changes,
 * and request_exit raises a separate flag that refuses later starts. The registry and the running
 * id have a mutex each, while state and flag are atomics.
 */
#include "halden/games.h"
#include "halden/idle_after_quit.h"

#include <atomic>
#include <cstdio>
#include <map>
#include <mutex>

#include "halden/fatal.h"

namespace vantor {

namespace {

std::mutex registry_mutex;
// Built on first use, so a registration made by another file's static initializer still finds a
// constructed map.
std::map<std::string, GameRegistration>& registry() {
    static std::map<std::string, GameRegistration> games;
    return games;
}

std::mutex runtime_mutex;
std::optional<std::string> current_game_id;
std::atomic<std::uint32_t> state{game_state_idle};
std::atomic<std::uint8_t> exit_flag{0};

}  // namespace

bool store_game_registration(const GameRegistration& registration) {
    std::lock_guard lock(registry_mutex);
    // emplace keeps an entry that is already there, so a second registration under the same id
    // changes nothing and returns false.
    return registry().emplace(registration.game_id, registration).second;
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

bool begin_game(const std::string& game_id) {
    std::lock_guard lock(runtime_mutex);
    if (exit_requested()) {
        return false;
    }
    std::uint32_t expected = game_state_idle;
    if (!state.compare_exchange_strong(expected, game_state_start_requested)) {
        return false;
    }
    // The state already reads as start requested here, but running_game_id waits for the mutex and
    // so sees the new id.
    current_game_id = game_id;
    state.notify_all();
    return true;
}

void request_exit() {
    exit_flag.fetch_or(1);
    std::uint32_t expected = game_state_idle;
    // Succeeds only from idle, which releases threads waiting for a start. A started game keeps
    // its state and learns of the request from the flag.
    state.compare_exchange_strong(expected, game_state_quit_before_start);
    state.notify_all();
}

std::string running_game_id() {
    std::lock_guard lock(runtime_mutex);
    if (!current_game_id) {
        std::fputs("No game is running\n", stderr);
        fatal_exit(__FILE__, __LINE__, __func__, 1);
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

void return_to_idle_after_quit() {
    std::lock_guard lock(runtime_mutex);
    // Every thread of the quit game has ended: none asks for its id again,
    // and until the next choice no game is running.
    current_game_id.reset();
    // Cleared before the state turns idle, so a thread woken by that change no longer sees the old
    // exit request.
    exit_flag.store(0);
    state.store(game_state_idle);
    state.notify_all();
}

bool exit_requested() {
    return (exit_flag.load() & 1) != 0;
}

}  // namespace vantor
