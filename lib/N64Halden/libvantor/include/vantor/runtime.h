#pragma once
// The runtime's top level: start_runtime takes the application's callback
// sets, opens the window, prepares the mods, reserves RDRAM and starts the
// "Game Start Thread", then pumps the window's events on the calling thread
// until the program is asked to quit. The Game Start Thread starts the console
// OS services and, once a game is chosen (begin_game), prepares RDRAM, code,
// mods, heap and save file and runs the game's entry function on itself.
#include <cstdint>
#include <string>
#include <vector>

#include "halden/context.h"
#include "vantor/game_registry.h"
#include "vantor/mods/mod_context.h"
#include "vantor/version.h"
#include "veskor/callbacks.h"

namespace vantor {

// Runs the program; returns when it quits, idle again: begin_game and another
// start_runtime may start the next game in this process. When a game thread
// does not stop at the quit the process ends instead (exit status 0, saves
// written, the stuck threads named). A null callback-set pointer stands
// for a set with no members. `window` holds {null, -1} when there is no
// window yet; the window the runtime opens is stored through it. Mod folders
// that cannot be made are reported and the program runs without mods.
void start_runtime(const Version& version, veskor::HostWindowRef* window, const veskor::RspCallbacks* rsp,
                   const veskor::RendererCallbacks* renderer, const veskor::AudioCallbacks* audio,
                   const veskor::InputCallbacks* input, const veskor::GfxCallbacks* gfx,
                   const veskor::EventsCallbacks* events, const veskor::ErrorHandlingCallbacks* errors,
                   const veskor::ThreadCallbacks* threads);

// The application's version as start_runtime received it.
Version runtime_project_version();

// Body of the Game Start Thread.
void game_start_thread(std::uint8_t* rdram, veskor::HostWindowRef window);

// How a game start loads the game's mods; load_mods_for_game in the program.
using ModLoader = std::vector<mods::ModLoadFailure> (*)(const GameRegistration& game, std::uint8_t* rdram,
                                                              std::uint32_t ram_start, std::uint32_t& ram_used);

// Waits for a game choice and starts the game on the calling thread. True
// when the thread is done (the game's entry function returned, or the program
// quits); false when the start failed and the next choice is awaited.
bool play_selected_game(std::uint8_t* rdram, RegisterContext* ctx, ModLoader load_mods);
bool play_selected_game(std::uint8_t* rdram, RegisterContext* ctx);

// The text shown when mods failed to load: a heading, a blank line, then one
// line per error.
std::string mod_load_error_text(const std::vector<mods::ModLoadFailure>& errors);

}  // namespace vantor
