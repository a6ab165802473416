#pragma once
// The registered games, which one runs, and whether the program is quitting:
// what a game thread's start and every service thread's loop look up. The
// runtime's registration call (add_game_entry) stores through here and also
// tells the mod system.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "halden/context.h"

namespace vantor {

// The image hash of a registration that knows no image (a build made without
// the image's hash): it accepts no image, and a stored one is left in place,
// since nothing can tell whether it is the right one.
inline constexpr std::uint64_t no_rom_hash = 0;

struct GameRegistration {
    std::uint64_t rom_hash = no_rom_hash;  // XXH3-64 of the whole byte-order-normalised image
    std::string internal_name;        // compared with the image header's name field
    std::string game_id;              // registry key; names the stored image and the default save
    std::string mod_game_id;          // empty: no mods, no announcement to the mod system
    std::uint32_t save_type = 0;
    std::uint8_t reserved_flag = 0;
    void* mod_image_source = nullptr;
    std::uint8_t mod_image_source_enabled = 0;
    std::int64_t entry_address = 0;   // sign-extended emulated address
    GeneratedFunction* entry_function = nullptr;
    GeneratedFunction* thread_hook = nullptr;  // run in every fresh thread context
    GeneratedFunction* start_hook = nullptr;   // run once per game start
};

// Copies a registration into the registry unless its game id is there
// already; true when it was added.
bool store_game_registration(const GameRegistration& registration);

// The registration of a game id, if any.
std::optional<GameRegistration> find_game_registration(const std::string& game_id);

// The ids of all registered games, in id order.
std::vector<std::string> registered_game_ids();

// Game state values.
inline constexpr std::uint32_t game_state_idle = 0;
inline constexpr std::uint32_t game_state_start_requested = 1;
inline constexpr std::uint32_t game_state_quit_before_start = 2;

// Chooses the game to start and wakes whoever waits for the choice. Only an
// idle runtime moves: a quit (even one racing a delayed automatic start) or a
// game already under way is never revived or replaced. True when the start
// was requested.
bool begin_game(const std::string& game_id);

// Asks the program to quit. The chosen game id stays set: game threads may
// still run and look it up until the process ends.
void request_exit();

// The chosen game id. Calling it while none is set ends the process.
std::string running_game_id();

// True once a game was chosen or a quit was asked for.
bool game_has_started();

std::uint32_t game_state();

// Blocks while the game state is `state`.
void wait_while_game_state(std::uint32_t state);

// Moves a requested start back to idle (a failed start); a quit stays final.
void reset_game_state_to_idle();

// True once request_exit was called.
bool exit_requested();

}  // namespace vantor
