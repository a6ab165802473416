#pragma once
// The render context that the Gfx Thread drives, implemented by the game port.
#include <cstdint>

#include "veskor/os_task.h"

namespace veskor::renderer {

// The graphics settings record; defined by the application shell. The console
// OS services only copy it whole and read its first field, the developer flag.
class GraphicsConfig;

// The set-up result of a renderer that stopped because the program quits:
// not a failure, and nothing to tell the player.
inline constexpr std::int32_t setup_stopped_at_quit = 5;

class RendererContext {
public:
    virtual ~RendererContext() = default;
    virtual bool valid() = 0;
    // Why the renderer did not come up: 1 libraries missing, 2 API not
    // supported, 3 API failed to initialise, 4 no compatible device,
    // setup_stopped_at_quit when the program began to quit meanwhile.
    virtual std::int32_t setup_result() = 0;
    virtual std::int32_t chosen_api() = 0;
    // False when the two are equal in every field; otherwise applies `next`.
    virtual bool update_config(const GraphicsConfig& old_config, const GraphicsConfig& next) = 0;
    virtual void on_game_started() = 0;
    // Processes one graphics task (a 64-byte copy of its OSTask record) to completion.
    virtual void send_dl(const OSTask* task) = 0;
    virtual void update_screen() = 0;
    virtual void shutdown() = 0;
    virtual std::int32_t display_refresh_rate() = 0;
    virtual float resolution_scale() = 0;
};

}  // namespace veskor::renderer
