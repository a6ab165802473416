#include "shell/rumble.h"

#include <algorithm>
#include <atomic>
#include <cstdint>

#include "shell/input_devices.h"
#include "ui/settings.h"

namespace tollan64 {

namespace {

std::atomic<bool> rumble_target{false};
// Touched by the VI thread alone.
float rumble_level = 0.0f;

constexpr float rise_per_tick = 0.17f;
constexpr float decay_factor = 0.92f;
constexpr float decay_step = 0.01f;
// Renewed every tick, so it never runs out while the game runs.
constexpr Uint32 rumble_duration_ms = 1000000;

}  // namespace

void set_rumble(int port, bool on) {
    if (port == 0) {
        rumble_target.store(on);
    }
}

void vi_tick_callback() {
    if (rumble_target.load()) {
        rumble_level = std::min(rumble_level + rise_per_tick, 1.0f);
    } else {
        rumble_level = std::max(rumble_level * decay_factor - decay_step, 0.0f);
    }
    const float smooth = rumble_level * rumble_level * (3.0f - 2.0f * rumble_level);
    // The setter takes any number; outside 0..100 percent the amplitude would
    // not fit the motor's 16 bits.
    const std::int64_t strength = std::clamp(get_rumble_strength(), 0, 100);
    const std::int64_t full = strength * 65535 / 100;
    const auto amplitude = static_cast<Uint16>(static_cast<float>(full) * smooth);
    for_each_active_controller([&](SDL_GameController* controller) {
        SDL_GameControllerRumble(controller, 0, amplitude, rumble_duration_ms);
    });
}

}  // namespace tollan64
