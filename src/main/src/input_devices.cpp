/*
 * Tracks the open SDL game controllers. The map owns one SDL reference per joystick instance,
 * while active_controllers only borrows handles from it, and input_mutex guards both. Adding a
 * controller does not make it active: refresh_active_controllers has to run afterwards to rebuild
 * the list.
 */
#include "shell/input_devices.h"

#include <algorithm>
#include <cstdio>

namespace tollan64 {

std::mutex input_mutex;
std::unordered_map<SDL_JoystickID, SDL_GameController*> controllers_by_instance;
std::vector<SDL_GameController*> active_controllers;

void add_controller(int device_index) {
    SDL_GameController* controller = SDL_GameControllerOpen(device_index);
    std::printf("Controller added: %d\n", device_index);
    if (controller == nullptr) {
        return;
    }
    // The device index shifts as devices come and go, so the map is keyed by the instance ID,
    // which stays the same while the device is connected.
    const SDL_JoystickID instance_id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
    std::printf("  Instance ID: %d\n", instance_id);
    std::lock_guard lock(input_mutex);
    SDL_GameController*& slot = controllers_by_instance[instance_id];
    // A second open of the same device hands back the same handle with one
    // more reference; either way the map keeps exactly one reference.
    if (slot != nullptr) {
        if (slot != controller) {
            std::erase(active_controllers, slot);
        }
        SDL_GameControllerClose(slot);
    }
    slot = controller;
}

void remove_controller(SDL_JoystickID instance_id) {
    std::printf("Controller removed: %d\n", instance_id);
    std::lock_guard lock(input_mutex);
    const auto found = controllers_by_instance.find(instance_id);
    if (found == controllers_by_instance.end()) {
        return;
    }
    // The borrowed handle leaves the active list before the close, and under the same lock, so
    // nobody holding the lock can find a closed controller there.
    std::erase(active_controllers, found->second);
    SDL_GameControllerClose(found->second);
    controllers_by_instance.erase(found);
}

void refresh_active_controllers() {
    std::lock_guard lock(input_mutex);
    active_controllers.clear();
    for (const auto& [instance_id, controller] : controllers_by_instance) {
        if (controller != nullptr) {
            active_controllers.push_back(controller);
        }
    }
}

}  // namespace tollan64
