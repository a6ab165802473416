#pragma once
// The renderer the game's render context drives: Tarq's Application over the
// console's RDRAM and the VI registers. The render context's tests put in an
// Application of their own that records the calls.
#include <cstdint>
#include <memory>

#include "tarq/application.h"
#include "veskor/callbacks.h"

namespace tollan64::renderer {

// The renderer over RDRAM at `rdram`, drawing into the host's window, whose
// window operations `window_host` carries out (null: the renderer calls SDL
// itself). Not set up. The renderer's user folder is "tarq" in the host's
// application data folder; it neither reads nor writes its own "tarq.json".
std::unique_ptr<Tarq::Application> make_tarq_renderer(std::uint8_t* rdram, veskor::HostWindowRef window,
                                                      Tarq::ApplicationWindow::Host* window_host);

}  // namespace tollan64::renderer
