// The console OS services keep the live graphics configuration; until their
// copy exists this one stands in. Weak, so theirs takes over when it is linked.
#include <mutex>

#include "veskor/graphics_config.h"

namespace veskor {

namespace {
std::mutex live_config_mutex;
renderer::GraphicsConfig live_config;
}  // namespace

[[gnu::weak]] void apply_graphics_config(const renderer::GraphicsConfig& config) {
    std::lock_guard lock(live_config_mutex);
    live_config = config;
}

[[gnu::weak]] renderer::GraphicsConfig read_graphics_config() {
    std::lock_guard lock(live_config_mutex);
    return live_config;
}

}  // namespace veskor
