#pragma once
// The game controllers this program has open. The main thread's event pump
// opens and closes them as SDL reports them; the game thread's reads and the
// VI thread's rumble walk the active list.
#include <SDL.h>

#include <mutex>
#include <unordered_map>
#include <vector>

namespace tollan64 {

// Guards both containers below.
extern std::mutex input_mutex;
extern std::unordered_map<SDL_JoystickID, SDL_GameController*> controllers_by_instance;
// What the readers walk, rebuilt from the map by refresh_active_controllers.
extern std::vector<SDL_GameController*> active_controllers;

// Opens the controller at an SDL device index and files it under its
// joystick's instance id; prints the hot-plug lines.
void add_controller(int device_index);
// Closes a controller SDL reports as gone and drops it from both containers
// at once, so no reader touches the closed handle.
void remove_controller(SDL_JoystickID instance_id);
// Rebuilds active_controllers from the map.
void refresh_active_controllers();
// Calls `visit` for each active controller while holding input_mutex. The
// visitor is taken as it is, not as a std::function: a controller read walks
// the list dozens of times and must not allocate.
template <typename Visit>
void for_each_active_controller(Visit&& visit) {
    std::lock_guard lock(input_mutex);
    for (SDL_GameController* controller : active_controllers) {
        visit(controller);
    }
}

}  // namespace tollan64
