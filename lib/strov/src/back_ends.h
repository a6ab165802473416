#pragma once
// Each back end's own entry, defined in the back end's sources. Only the
// registry (back_ends.cpp) calls them, and only for the back ends the build
// contains.
#include <memory>

#include "strov/render_interface.h"

namespace strov {

std::unique_ptr<RenderInterface> createVulkanInterface();
std::unique_ptr<RenderInterface> createD3D12Interface();

} // namespace strov
